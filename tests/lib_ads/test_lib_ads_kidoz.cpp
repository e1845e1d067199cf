// The Kidoz adapter: its own status table through the contract suite (failures, "displayed",
// "reward", banner and panel-view phases), events taken whatever their provider, init once with
// the ids only when both are given, the rewarded show's answer, and the panel phases reaching the
// core's panel unit.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_kidoz.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/panel_presses.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;
using lib_ads_kidoz::KidozAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::functions;
using adapter_contract::take_logs;

// The one spelling of the plug-in's name for these tests; make() uses it unless a test asks to do
// without the plug-in.
const std::string kPlugin = "plugin.kavuro.lib_ads.kidoz";

// Kidoz has its own words for some phases, and the rows translate them: "failed" is logged as a
// "noads" action and "reward" becomes "playback_ended" with success true. A banner answer goes out
// with the action "show", where the other formats use "preload".
adapter_contract::Network kidoz_network() {
    adapter_contract::Network n;
    n.name = "Kidoz";
    // The contract suite runs for "itunes" while the fixture below starts on "play" by default, so
    // the adapter is exercised on both targets.
    n.target = "itunes";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_kidoz::make()); };
    // Both ids are given because this adapter makes no native init call with just one of them.
    n.init_params = Value::record({{"pid", "publisher-1"}, {"sid", "token-1"}});
    n.event_name = "KidozEvent";
    n.provider = "kidoz";
    n.rows = {
        {"interstitial", "loaded", "interstitial_loaded", "interstitial_event", "preload", true},
        {"interstitial", "failed", "interstitial_noads", "interstitial_event", "preload", false},
        {"interstitial", "displayed", "interstitial_displayed", "interstitial_event", "displayed"},
        {"interstitial", "closed", "interstitial_closed", "interstitial_event", "closed"},
        {"rewardedVideo", "loaded", "rewarded_loaded", "video_event", "preload", true},
        {"rewardedVideo", "failed", "rewarded_noads", "video_event", "preload", false},
        {"rewardedVideo", "displayed", "rewarded_displayed", "video_event", "displayed"},
        {"rewardedVideo", "reward", "rewarded_finished", "video_event", "playback_ended", true},
        {"rewardedVideo", "closed", "rewarded_closed", "video_event", "closed"},
        {"banner", "loaded", "banner_loaded", "banner_event", "show", true},
        {"banner", "failed", "banner_noads", "banner_event", "show", false},
        {"panelView", "loaded", "panel_loaded", "panel_event", "preload", true},
        {"panelView", "failed", "panel_noads", "panel_event", "preload", false},
        {"panelView", "displayed", "panel_displayed", "panel_event", "displayed"},
        {"panelView", "closed", "panel_closed", "panel_event", "closed"},
    };
    // The base table's statuses Kidoz does not use, and its "clicked" phases.
    n.ignored = {{"interstitial", "noads"},
                 {"interstitial", "opened"},
                 {"interstitial", "clicked"},
                 {"rewardedVideo", "noads"},
                 {"rewardedVideo", "show_video_started"},
                 {"rewardedVideo", "show_video_finished"},
                 {"rewardedVideo", "show_video_error"},
                 {"rewardedVideo", "clicked"},
                 {"banner", "noads"},
                 {"banner", "clicked"},
                 {"panelView", "noads"},
                 {"native_ad", "loaded"}};
    return n;
}

// Each row above is checked by the suite with a fresh adapter record; the tests further down cover
// what a status table cannot express.
INSTANTIATE_TEST_SUITE_P(Kidoz, AdapterContract, ::testing::Values(kidoz_network()), adapter_contract::network_name);

// Holds the adapter by its concrete type, so the tests can look at initialized and use the boolean
// answer of show_rewarded_video().
struct Kidoz : adapter_contract::NetworkTest {
    std::shared_ptr<KidozAdapter> a;

    // Called twice in one test, this gives a new adapter whose single initialisation is unused
    // again; some tests below depend on that for their second half.
    void make(const std::string& target = "play", bool plugin = true) {
        a = made_on(target, plugin ? kPlugin : "", lib_ads_kidoz::make);
    }
    // Plays the part of the plug-in sending a status. Note that emit takes the provider before the
    // type. The text "no fill" goes along each time, so a test can prove that the adapter drops
    // it.
    static void answer(const std::string& type, const std::string& status, const std::string& provider = "kidoz") {
        emit("KidozEvent", provider, type, status, Value("no fill"));
    }
};

TEST_F(Kidoz, IsTheRegistrysKidozAdapter) {
    start("play");
    // The methods are asked of the registered record and not of the class, as the record decides
    // what this adapter is taken to offer.
    auto rec = lib_ads::load_adapter("kidoz");
    ASSERT_TRUE(rec);
    for (auto m : {"init", "load_interstitial", "show_interstitial", "load_rewarded_video", "show_rewarded_video",
                   "is_rewarded_video_ready"})
        EXPECT_TRUE(lib_ads::offers(*rec, m)) << m;
    // Neither banners nor the panel are asked of Kidoz, and it hears no system event.
    for (auto m : {"onSystemEvent", "load_banner", "hide_banner", "destroy_banner", "load_panel", "show_panel",
                   "hide_panel", "load_video"})
        EXPECT_FALSE(lib_ads::offers(*rec, m)) << m;
}

TEST_F(Kidoz, InitPassesBothIdsOnlyAndOnlyTheFirstCallCounts) {
    make();
    // With one id missing, the init still counts: it sets initialized and adds the listener, but
    // skips the native call and its analytics action. A caller therefore cannot tell from
    // initialized whether the plug-in was really started.
    a->init(Value::record({{"pid", "publisher-1"}}));
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    EXPECT_EQ(eng::rt().events.count("KidozEvent"), 1u);
    EXPECT_TRUE(args_of(*plug, "init").empty());
    auto logs = take_logs("LIB_ADS_KIDOZ", "kidoz");
    EXPECT_TRUE(logs.wrote("init"));
    EXPECT_TRUE(logs.analytics.empty()) << "no init action without both ids";
    a->init(Value::record({{"pid", "publisher-1"}, {"sid", "token-1"}}));
    EXPECT_TRUE(args_of(*plug, "init").empty()) << "the one initialisation is spent";

    // A new adapter is needed to see the good case, since the first has used up its one
    // initialisation. With both ids the native call is made, pid first and sid second.
    make();
    a->init(Value::record({{"pid", "publisher-1"}, {"sid", "token-1"}}));
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({"publisher-1", "token-1"})});
    EXPECT_EQ(take_logs("", "kidoz").analytics, std::vector<std::string>{"init"});
}

TEST_F(Kidoz, EventsOfAnyProviderAreMapped) {
    make();
    // An empty record is enough for the listener to be added, which is all this test needs. It
    // also leaves no "init" action, so the analytics list at the end holds just the status.
    a->init(Value::record());
    // The foreign provider is accepted, and the outgoing event names "kidoz" in its place. The
    // "clicked" that follows has no mapping, so one event is heard and not two.
    answer("interstitial", "failed", "someone_else");
    answer("interstitial", "clicked");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["provider"], Value("kidoz"));
    EXPECT_EQ(heard[0]["success"], Value(false));
    EXPECT_FALSE(heard[0].has("info")) << "Kidoz's failures carry no info";
    EXPECT_EQ(take_logs("", "kidoz").analytics, std::vector<std::string>{"interstitial_noads"});
}

TEST_F(Kidoz, CallsPassNoIdsAndTheInterstitialShowAsksNoReadiness) {
    make();
    // The hook carries both ids on purpose: the empty argument lists expected below then show that
    // the adapter leaves them out, and not that there were none to pass.
    const Value hook = Value::record({{"p", "kidoz"}, {"pid", "publisher-1"}, {"sid", "token-1"}});
    a->load_interstitial(hook);
    a->show_interstitial(hook);
    a->load_rewarded_video(hook);
    // The exact sequence matters. A readiness question before the interstitial show would appear
    // as one more entry between the load and the show.
    EXPECT_EQ(functions(*plug),
              (std::vector<std::string>{"SetDebugMode", "load_interstitial", "show_interstitial", "load_video"}));
    for (auto fn : {"load_interstitial", "show_interstitial", "load_video"})
        EXPECT_EQ(args_of(*plug, fn), std::vector<Value>{Value::list()}) << fn;
    EXPECT_EQ(take_logs("", "kidoz").analytics,
              (std::vector<std::string>{"interstitial_load", "interstitial_show", "rewarded_load"}));
}

TEST_F(Kidoz, TheRewardedShowAnswersTrueWithAPluginShownOrNot) {
    make();
    // True means here that a plug-in is there, not that a video started: at this point it has not
    // been reported as loaded, and no "show_video" is called. Code that waits for the video's end
    // must not rely on this answer.
    EXPECT_TRUE(a->show_rewarded_video());
    EXPECT_TRUE(args_of(*plug, "show_video").empty());
    plug->set_result("is_video_loaded", true);
    EXPECT_TRUE(a->is_rewarded_video_ready());
    EXPECT_TRUE(a->show_rewarded_video());
    // One show in total, so the earlier request was dropped and not kept until the video became
    // ready.
    EXPECT_EQ(args_of(*plug, "show_video").size(), 1u);
    EXPECT_TRUE(take_logs("LIB_ADS_KIDOZ", "").wrote("is_rewarded_video_ready: true"));

    // Without the plug-in both answers turn to false, which gives the caller the one sign that
    // nothing can come.
    make("calvina", false);
    EXPECT_FALSE(a->show_rewarded_video());
    EXPECT_FALSE(a->is_rewarded_video_ready());
}

TEST_F(Kidoz, ARewardedCloseWithoutTheRewardIsOnlyAClose) {
    make();
    a->init(Value::record());
    // The video is opened and closed with no "reward" between. Success comes from that status
    // alone, so the close must not invent a "playback_ended", which would be a third event here.
    answer("rewardedVideo", "displayed");
    answer("rewardedVideo", "closed");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1]["name"], Value("video_event"));
    EXPECT_EQ(heard[1]["action"], Value("closed"));
    // The field is absent and not false: a close says nothing about the reward either way.
    EXPECT_FALSE(heard[1].has("success"));
}

TEST_F(Kidoz, ABannerAnswerIsPassedOnAndNothingMoreIsDone) {
    make();
    a->init(Value::record());
    // The count is taken after the init, so the calls made by the building and the init do not
    // matter. Any call that follows the banner's answer would raise it.
    const auto calls = plug->calls().size();
    answer("banner", "loaded");
    // Moves the runtime's clock on, so that work the adapter might have put off would also come to
    // light before the count is compared.
    eng::rt().advance(100);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["name"], Value("banner_event"));
    EXPECT_EQ(plug->calls().size(), calls);
}

TEST_F(Kidoz, PanelPhasesReachTheCoresPanelUnit) {
    make();
    std::vector<Value> panel;
    // The observer is told of events by name and is no listener itself, so it does not add to the
    // listener count checked below. It sees more than panel events, hence the filter.
    eng::rt().events.observer = [&](std::string_view name, const Value& e) {
        if (name == "panel_event") panel.push_back(e);
    };
    run_core(eng::parse_json(R"({"a": "mivoria", "h": "new_patient", "s": {"play": [
        {"p": "kidoz", "pid": "publisher-1", "sid": "token-1", "ty": "interstitial", "pr": 1, "v": "3"},
        {"p": "kidoz", "pid": "publisher-1", "sid": "token-1", "ty": "panel", "pr": 1, "v": "3"}]}})"),
             2000);
    // Stops the test early if the core made no panel unit from the second hook, as the rest would
    // then check nothing of the core.
    ASSERT_TRUE(lib_ads::state().road_map.count(lib_ads::Unit::panel));
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({"publisher-1", "token-1"})});
    // The core's own listener of its panel unit, beside this test's.
    EXPECT_EQ(eng::rt().events.count("panel_event"), 2u);
    answer("panelView", "loaded");
    answer("panelView", "closed");
    // Exactly two, so starting the core sent no panel event of its own. They keep the order of the
    // answers: the load, then the close.
    ASSERT_EQ(panel.size(), 2u);
    EXPECT_EQ(panel[0]["action"], Value("preload"));
    EXPECT_EQ(panel[0]["success"], Value(true));
    EXPECT_EQ(panel[0]["provider"], Value("kidoz"));
    EXPECT_EQ(panel[1]["action"], Value("closed"));
}

// --- The debug panel -----------------------------------------------------------------------------

using panel_presses::call;
using panel_presses::Column;
using panel_presses::Press;

// One record is enough for the whole panel, as the init button is the one that uses ids here; the
// other buttons call the plug-in without arguments.
const Value kPanelParams = eng::parse_json(R"({"init_params": {"pid": "kz-pub", "sid": "kz-security"}})");

TEST_F(Kidoz, ThePanelsColumnStandsAStepAndAHalfBetweenGroups) {
    make();
    EXPECT_EQ(a->test(0, 0), nullptr);
    EXPECT_TRUE(take_logs("LIB_ADS_KIDOZ", "").wrote("no test parameters for play"));
    panel_kit::use_params(panel_presses::params_for("play", "kidoz", kPanelParams));
    auto panel = a->test(10, 20);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->x, 10);
    EXPECT_EQ(panel->y, 20);
    // The step within a group is 25 and the gap between groups 37.5. "Kidoz Init" at 15 puts the
    // next group at 15 + 37.5 = 52.5, then 77.5 and 102.5, and 102.5 + 37.5 = 140 starts the
    // rewarded group.
    EXPECT_EQ(panel_kit::labels(panel), panel_presses::column({{"Kidoz Init", 15},
                                                               {"Load interstitial", 52.5},
                                                               {"Show interstitial", 77.5},
                                                               {"Interstitial ready", 102.5},
                                                               {"Load Rewarded", 140},
                                                               {"Show Rewarded", 165},
                                                               {"is Rewarded Ready", 190}}));
}

TEST_F(Kidoz, ThePanelsButtonsReachTheirPluginCallsWithoutIds) {
    make();
    panel_kit::use_params(panel_presses::params_for("play", "kidoz", kPanelParams));
    auto panel = a->test(0, 0);
    ASSERT_TRUE(panel);
    // Set before the presses because the rewarded show asks first and would otherwise stop there.
    // The interstitial show does not depend on its answer, which serves the "Interstitial ready"
    // button.
    plug->set_result("is_interstitial_loaded", true);
    plug->set_result("is_video_loaded", true);
    // The steps are found by label and compared with the calls they cause. "Show Rewarded" expects
    // two calls and "Show interstitial" one, the same difference that the tests of the adapter's
    // methods show.
    panel_presses::press_all(panel, *plug, "LIB_ADS_KIDOZ",
                             {
                                 {"Kidoz Init", {call("init", Value::list({"kz-pub", "kz-security"}))}},
                                 {"Load interstitial", {call("load_interstitial")}},
                                 {"Show interstitial", {call("show_interstitial")}},
                                 {"Interstitial ready", {call("is_interstitial_loaded")}, "interstitial ready: true"},
                                 {"Load Rewarded", {call("load_video")}},
                                 {"Show Rewarded", {call("is_video_loaded"), call("show_video")}},
                                 {"is Rewarded Ready", {call("is_video_loaded")}, "is_rewarded_video_ready: true"},
                             });
}

}  // namespace
