// The Chartboost adapter: its table through the contract suite (interstitial and rewarded only,
// a failed interstitial load without info), init once with both ids, the interstitial show
// behind isLoaded, the rewarded load it answers itself (before the call returns) where no
// plug-in can load one, and the system events that reach only the native library.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_chartboost.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/panel_presses.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;
using lib_ads_chartboost::ChartboostAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::functions;
using adapter_contract::take_logs;

const std::string kPlugin = "plugin.kavuro.lib_ads.chartboost";

// Describes the network for the contract suite, from the incoming type and action to the logged
// name and the core event. A shown interstitial arrives as "opened" and leaves as "displayed".
// Three different endings of a rewarded video all become "playback_ended", and success is true for
// "show_video_finished" alone, so an error or an abort never counts as a completed view.
adapter_contract::Network chartboost_network() {
    adapter_contract::Network n;
    n.name = "Chartboost";
    n.target = "play";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_chartboost::make()); };
    // Both ids are needed, because init makes no plug-in call when either the sid or the pid is
    // absent.
    n.init_params = Value::record({{"pid", "app-1"}, {"sid", "signature-1"}});
    n.event_name = "ChartboostEvent";
    n.provider = "chartboost";
    n.rows = {
        {"interstitial", "loaded", "interstitial_loaded", "interstitial_event", "preload", true},
        {"interstitial", "noads", "interstitial_noads", "interstitial_event", "preload", false},
        {"interstitial", "opened", "interstitial_displayed", "interstitial_event", "displayed"},
        {"interstitial", "closed", "interstitial_closed", "interstitial_event", "closed"},
        {"interstitial", "clicked", "interstitial_clicked", ""},
        {"rewardedVideo", "loaded", "rewarded_loaded", "video_event", "preload", true, false, true},
        {"rewardedVideo", "noads", "rewarded_noads", "video_event", "preload", false, false, false},
        {"rewardedVideo", "show_video_started", "rewarded_displayed", "video_event", "displayed"},
        {"rewardedVideo", "show_video_finished", "rewarded_finished", "video_event", "playback_ended", true},
        {"rewardedVideo", "show_video_error", "rewarded_error", "video_event", "playback_ended", false},
        {"rewardedVideo", "show_video_aborted", "rewarded_aborted", "video_event", "playback_ended", false},
        {"rewardedVideo", "clicked", "rewarded_clicked", ""},
    };
    // Pairs that must be dropped. The banner ones are here because the adapter offers no banner
    // calls, and "displayed" because "opened" already reports the shown interstitial; translating
    // both would announce it twice.
    n.ignored = {{"banner", "loaded"},
                 {"banner", "noads"},
                 {"banner", "clicked"},
                 {"interstitial", "displayed"},
                 {"interstitial", "show_interstitial_closed"},
                 {"rewardedVideo", "show_video_cancelled"},
                 {"native_ad", "loaded"}};
    return n;
}

INSTANTIATE_TEST_SUITE_P(Chartboost, AdapterContract, ::testing::Values(chartboost_network()),
                         adapter_contract::network_name);

struct Chartboost : adapter_contract::NetworkTest {
    std::shared_ptr<ChartboostAdapter> a;
    std::shared_ptr<eng::SimulatedPlugin> lib;

    // The script limits which functions the simulated plug-in offers; left empty, the usual set is
    // available. Calling this again gives a new adapter, whose one initialisation is still unused.
    void make(const std::string& target = "play", const Value& script = Value()) {
        a = made_on(target, kPlugin, lib_ads_chartboost::make, script);
    }
    // No plug-in; the native library set as the platform would.
    void make_with_lib(const std::string& target) {
        // The empty plug-in name leaves this target without a plug-in, which is what sends the
        // adapter to the native library.
        with_plugin(target, "");
        lib = std::make_shared<eng::SimulatedPlugin>();
        eng::install_plugin(eng::plugin_names::kKavuroLib, lib);
        a = lib_ads_chartboost::make();
        // This path does not use made_on, so it starts filling heard itself and then discards the
        // logs of the setup.
        listen();
        take_logs("", "");
    }
};

TEST_F(Chartboost, IsTheRegistrysChartboostAdapter) {
    start("play");
    auto rec = lib_ads::load_adapter("chartboost");
    ASSERT_TRUE(rec);
    for (auto m : {"init", "load_interstitial", "show_interstitial", "load_rewarded_video", "show_rewarded_video",
                   "is_rewarded_video_ready", "onSystemEvent", "test"})
        EXPECT_TRUE(lib_ads::offers(*rec, m)) << m;
    // These must not be offered. load_video and show_video are functions of the plug-in, while the
    // adapter's own methods are load_rewarded_video and show_rewarded_video.
    for (auto m : {"load_banner", "hide_banner", "destroy_banner", "load_video", "show_video", "load_panel"})
        EXPECT_FALSE(lib_ads::offers(*rec, m)) << m;
}

TEST_F(Chartboost, InitNeedsBothIdsAndOnlyTheFirstCallCounts) {
    make();
    // An init without the sid still marks the adapter initialized and adds the event listener, but
    // it calls no plug-in function and logs no analytics. The complete record that follows
    // therefore comes too late, and the listener count stays at one, so no event would be handled
    // twice.
    a->init(Value::record({{"pid", "app-1"}}));
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    EXPECT_EQ(eng::rt().events.count("ChartboostEvent"), 1u);
    EXPECT_TRUE(args_of(*plug, "init").empty());
    EXPECT_TRUE(take_logs("", "chartboost").analytics.empty());
    a->init(Value::record({{"pid", "app-1"}, {"sid", "signature-1"}}));
    EXPECT_TRUE(args_of(*plug, "init").empty()) << "the one initialisation is spent";
    EXPECT_EQ(eng::rt().events.count("ChartboostEvent"), 1u);

    // A new adapter is needed to see a successful init, since the first one has used up its only
    // chance.
    make();
    a->init(Value::record({{"pid", "app-1"}, {"sid", "signature-1"}}));
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({"app-1", "signature-1"})});
    EXPECT_EQ(take_logs("", "chartboost").analytics, std::vector<std::string>{"init"});
}

TEST_F(Chartboost, TheInterstitialShowWaitsForIsLoaded) {
    make();
    a->load_interstitial(Value::record({{"p", "chartboost"}, {"pid", "x"}}));
    // The pid given above is not passed on: load goes out with no arguments, as the ids belong to
    // init.
    EXPECT_EQ(args_of(*plug, "load"), std::vector<Value>{Value::list()});
    a->show_interstitial();
    // isLoaded has no answer set yet, so the show is held back, and the core is told nothing about
    // it.
    EXPECT_TRUE(args_of(*plug, "show").empty());
    EXPECT_TRUE(heard.empty());
    plug->set_result("isLoaded", true);
    a->show_interstitial();
    EXPECT_EQ(args_of(*plug, "show").size(), 1u);
    auto logs = take_logs("LIB_ADS_CHARTBOOST", "chartboost");
    EXPECT_TRUE(logs.wrote("show_interstitial false"));
    EXPECT_TRUE(logs.wrote("show_interstitial true"));
    // Both attempts are logged as interstitial_show, including the one held back; the debug lines
    // checked above are what tell them apart.
    EXPECT_EQ(logs.analytics,
              (std::vector<std::string>{"interstitial_load", "interstitial_show", "interstitial_show"}));
}

// The native library has one function, "Chartboost", and the command is its first argument. The
// init call leaves no command in the record.
TEST_F(Chartboost, TheNativeLibraryTakesTheInterstitialCommands) {
    make_with_lib("calvina");
    // One answer serves every command, so isLoaded reads true here.
    lib->set_result("Chartboost", true);
    a->init(Value::record({{"pid", "app-1"}, {"sid", "signature-1"}}));
    a->load_interstitial();
    EXPECT_TRUE(a->isLoaded());
    a->show_interstitial();
    // isLoaded appears twice: once from the direct call in this test and once from
    // show_interstitial, which asks again before it sends show.
    EXPECT_EQ(args_of(*lib, "Chartboost"), (std::vector<Value>{Value::list({"load"}), Value::list({"isLoaded"}),
                                                               Value::list({"isLoaded"}), Value::list({"show"})}));
}

// Where nothing can load a rewarded video the core hears the failure inside its own load call,
// and moves on along its walk before the call returns.
struct ChartboostOwnAnswer : Chartboost, ::testing::WithParamInterface<const char*> {};

// Three setups lead to the same result: a plug-in that lacks load_video, windows, and another
// target with the native library. In each, the adapter itself reports a failed preload.
TEST_P(ChartboostOwnAnswer, TheRewardedLoadIsAnsweredBeforeItReturns) {
    const std::string path = GetParam();
    // The script offers init and nothing else, so a plug-in is present but cannot load a rewarded
    // video.
    if (path == "plugin without load_video")
        make("play", eng::parse_json(R"({"functions": {"init": {}}})"));
    else if (path == "windows")
        make_with_lib("windows");
    else
        make_with_lib("calvina");
    a->init(Value::record());
    // Starting from true makes the later check meaningful: the failed load must actively set the
    // flag to false.
    a->rewarded_video_preloaded = true;
    bool inside = false;
    std::vector<bool> heard_inside;
    // The listener notes the value of inside at the moment the event arrives. It is true only
    // while load_rewarded_video runs, so an answer sent later would record false, and no answer
    // would leave the list empty.
    eng::rt().events.add("video_event",
                         std::function<void(const Value&)>([&](const Value&) { heard_inside.push_back(inside); }));
    inside = true;
    a->load_rewarded_video(Value::record({{"p", "chartboost"}}));
    inside = false;
    // Exactly one event, heard during the call. This is an assertion because the checks below read
    // heard[0].
    ASSERT_EQ(heard_inside, std::vector<bool>{true});
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["action"], Value("preload"));
    EXPECT_EQ(heard[0]["success"], Value(false));
    EXPECT_EQ(heard[0]["provider"], Value("chartboost"));
    EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false));
    EXPECT_EQ(take_logs("", "chartboost").analytics, (std::vector<std::string>{"rewarded_load", "rewarded_noads"}));
}

// The strings double as selectors in the test body: the first two are compared there word for
// word, and anything else falls through to the native library on calvina.
INSTANTIATE_TEST_SUITE_P(Paths, ChartboostOwnAnswer,
                         ::testing::Values("plugin without load_video", "windows", "native library"));

// The counterpart of the self-answered load: when the plug-in has load_video, the adapter passes
// the request on and stays silent, because success or failure is for the plug-in to report.
TEST_F(Chartboost, ARewardedLoadWithThePluginWaitsForItsAnswer) {
    make();
    a->init(Value::record());
    a->load_rewarded_video();
    EXPECT_EQ(args_of(*plug, "load_video").size(), 1u);
    EXPECT_TRUE(heard.empty());
}

TEST_F(Chartboost, TheRewardedShowNeedsTheReadinessFunctions) {
    // This plug-in can show a video but cannot say whether one is loaded. The adapter treats that
    // as not ready and never tries the show.
    make("play", eng::parse_json(R"({"functions": {"show_video": {}}})"));
    EXPECT_FALSE(a->is_rewarded_video_ready());
    a->show_rewarded_video();
    EXPECT_TRUE(args_of(*plug, "show_video").empty());

    make();
    // With the full plug-in the stored flag is still not enough: the show waits until
    // is_video_loaded answers true, and then the flag is cleared because the loaded video is
    // spent.
    a->rewarded_video_preloaded = true;
    a->show_rewarded_video();
    EXPECT_TRUE(args_of(*plug, "show_video").empty());
    plug->set_result("is_video_loaded", true);
    a->show_rewarded_video();
    EXPECT_EQ(args_of(*plug, "show_video").size(), 1u);
    EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false));
}

TEST_F(Chartboost, SystemEventsReachOnlyTheNativeLibraryOutsideItunes) {
    const auto system = [](const char* type) { return Value::record({{"type", type}}); };
    make_with_lib("calvina");
    for (auto t : {"applicationSuspend", "applicationResume", "applicationExit"}) a->onSystemEvent(system(t));
    // Suspend, resume and exit map in that order to on_pause, on_resume and destroy.
    EXPECT_EQ(args_of(*lib, "Chartboost"),
              (std::vector<Value>{Value::list({"on_pause"}), Value::list({"on_resume"}), Value::list({"destroy"})}));
    auto logs = take_logs("LIB_ADS_CHARTBOOST", "");
    EXPECT_TRUE(logs.wrote("pause_chartboost true"));
    EXPECT_TRUE(logs.wrote("destroy chartboost"));

    // The library is installed here as well, so the empty record shows that the target alone stops
    // the events.
    make_with_lib("itunes");
    for (auto t : {"applicationSuspend", "applicationResume", "applicationExit"}) a->onSystemEvent(system(t));
    EXPECT_TRUE(args_of(*lib, "Chartboost").empty()) << "not on itunes";
    make("play");
    // The library is added beside a working plug-in to show that the plug-in's presence keeps
    // events from it, not the library's absence.
    lib = std::make_shared<eng::SimulatedPlugin>();
    eng::install_plugin(eng::plugin_names::kKavuroLib, lib);
    for (auto t : {"applicationSuspend", "applicationResume", "applicationExit"}) a->onSystemEvent(system(t));
    EXPECT_TRUE(lib->calls().empty()) << "with a plug-in nothing is sent";
    // The plug-in gets no system events either; SetDebugMode was recorded when the adapter was set
    // up.
    EXPECT_EQ(functions(*plug), std::vector<std::string>{"SetDebugMode"});
}

TEST_F(Chartboost, ThePanelsColumn) {
    make();
    panel_kit::use_params();
    // Clears the setup's logs, so the exact debug list at the end covers the building of the panel
    // alone.
    take_logs("", "");
    const auto group = a->test(10, 20);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->x, 10);
    EXPECT_EQ(group->y, 20);
    // Positions are relative to the group, which sits at 10, 20. Buttons step by 25 within a
    // section and by 50 to the next: 165 to 190 for rewarded, then 240 for the logging switch.
    EXPECT_EQ(panel_kit::labels(group), (std::vector<panel_kit::Label>{{"Init", 75, 15},
                                                                       {"Load interstitial", 75, 65},
                                                                       {"Show interstitial", 75, 90},
                                                                       {"Load Rewarded", 75, 140},
                                                                       {"Show Rewarded", 75, 165},
                                                                       {"Rewarded Ready", 75, 190},
                                                                       {"SDK logging", 75, 240}}));
    // Building the panel names no id.
    EXPECT_EQ(take_logs("LIB_ADS_CHARTBOOST", "").debug, std::vector<std::string>{"Generate test buttons"});
}

TEST_F(Chartboost, ThePanelsButtonsAndThePluginCallsTheyMake) {
    using panel_presses::call;
    // Only init takes ids, from the entry's interstitial record.
    const Value inter = panel_kit::sample_entry("play", "chartboost")["interstitial_params"];
    // The calls in a row must come in the order given, so both show buttons ask for readiness
    // first. The ids are read from the sample entry instead of being written out, which keeps the
    // Init row in step with the sample data.
    const std::vector<panel_presses::Press> rows = {
        {"Init", {call("init", Value::list({inter["pid"], inter["sid"]}))}},
        {"Load interstitial", {call("load")}},
        {"Show interstitial", {call("isLoaded"), call("show")}},
        {"Load Rewarded", {call("load_video")}},
        {"Show Rewarded", {call("is_video_loaded"), call("show_video")}},
        {"Rewarded Ready", {call("is_video_loaded")}, "video ready: true"},
        {"SDK logging", {call("SetSDKLogging", Value::list({true}))}},
    };
    panel_presses::expect_presses(
        rows, "LIB_ADS_CHARTBOOST",
        [&] {
            make();
            // Without these two answers the show buttons would end at their readiness question.
            plug->set_result("isLoaded", true);
            plug->set_result("is_video_loaded", true);
            panel_kit::use_params();
            return a->test(0, 0);
        },
        [&]() -> const eng::SimulatedPlugin& { return *plug; });
}

TEST_F(Chartboost, ThePanelsSdkLoggingFlipsWithAPluginOnly) {
    make();
    panel_kit::use_params();
    auto group = a->test(0, 0);
    // The switch starts unset, so the first press turns logging on. Three presses send true,
    // false, true, and the stored state ends as true. The same group is pressed throughout, so the
    // state has to live beyond a single press.
    for (int i = 0; i < 3; ++i) panel_kit::press(group, "SDK logging");
    EXPECT_EQ(args_of(*plug, "SetSDKLogging"),
              (std::vector<Value>{Value::list({true}), Value::list({false}), Value::list({true})}));
    EXPECT_EQ(a->sdk_logging, true);
    // On "windows" the native library has no such switch: nothing changes.
    make_with_lib("windows");
    Value params = panel_kit::sample_params();
    // The panel needs an entry for the current target, so windows borrows the one for play.
    params.set("windows", params["play"]);
    panel_kit::use_params(params);
    group = a->test(0, 0);
    panel_kit::press(group, "SDK logging");
    // The state must remain unset, not become false: a press that reached no plug-in leaves no
    // trace in the adapter and sends nothing to the library.
    EXPECT_FALSE(a->sdk_logging.has_value());
    EXPECT_TRUE(lib->calls().empty());
}

}  // namespace
