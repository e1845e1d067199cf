// The myTarget adapter: its status table through the contract suite, init without ids, loads by
// sid, the optional banner functions, and the rewarded readiness kept by the adapter itself.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_mytarget.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/panel_presses.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;
using lib_ads_mytarget::MytargetAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::functions;
using adapter_contract::take_logs;

// Both the contract description and the fixture take the plug-in name from here, so the two sets
// of tests run against the same simulated plug-in.
const std::string kPlugin = "plugin.kavuro.lib_ads.mytarget";

// Describes the network to the shared contract suite: how to build the adapter, which plug-in
// event it listens to, and what each event must turn into. A status added to the adapter needs a
// row here, or the suite has nothing to check it against.
adapter_contract::Network mytarget_network() {
    adapter_contract::Network n;
    n.name = "Mytarget";
    n.target = "play";
    n.plugin = kPlugin;
    // The return type is spelled out as the base pointer because the suite holds every network's
    // adapter through NetworkAdapter, while lib_ads_mytarget::make() yields the concrete type.
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_mytarget::make()); };
    n.init_params = Value::record({{"pid", "1"}, {"sid", "2"}});
    n.event_name = "MyTargetEvent";
    n.provider = "mytarget";
    // Each row opens with the ad type and the status, in the order emit() takes them, and its
    // fourth field names the event the game hears, empty for clicks. Fields are positional and
    // trailing ones fall back to defaults, so the rewarded loaded row must write out a false in
    // seventh place to reach the eighth. That eighth field follows readiness: true after loaded,
    // false after noads.
    n.rows = {
        {"interstitial", "loaded", "interstitial_loaded", "interstitial_event", "preload", true},
        {"interstitial", "noads", "interstitial_noads", "interstitial_event", "preload", false, true},
        {"interstitial", "opened", "interstitial_displayed", "interstitial_event", "displayed"},
        {"interstitial", "closed", "interstitial_closed", "interstitial_event", "closed"},
        {"interstitial", "clicked", "interstitial_clicked", ""},
        {"banner", "loaded", "banner_loaded", "banner_event", "show", true},
        {"banner", "noads", "banner_noads", "banner_event", "show", false},
        {"banner", "clicked", "banner_clicked", ""},
        {"rewardedVideo", "loaded", "rewarded_loaded", "video_event", "preload", true, false, true},
        {"rewardedVideo", "noads", "rewarded_noads", "video_event", "preload", false, false, false},
        {"rewardedVideo", "show_video_started", "rewarded_displayed", "video_event", "displayed"},
        {"rewardedVideo", "show_video_finished", "rewarded_finished", "video_event", "playback_ended", true},
        {"rewardedVideo", "show_video_error", "rewarded_error", "video_event", "playback_ended", false},
        {"rewardedVideo", "show_video_aborted", "rewarded_aborted", "video_event", "playback_ended", false},
        {"rewardedVideo", "clicked", "rewarded_clicked", ""},
    };
    // These pairs have no row above. Some are near misses: an interstitial reports "opened", not
    // "displayed", and "closed" belongs to interstitials but not to rewarded videos.
    n.ignored = {{"native_ad", "loaded"},
                 {"rewardedVideo", "closed"},
                 {"panelView", "loaded"},
                 {"init", "success"},
                 {"interstitial", "displayed"}};
    return n;
}

// Runs each contract test once with the description above, and network_name supplies the suffix of
// the test names.
INSTANTIATE_TEST_SUITE_P(Mytarget, AdapterContract, ::testing::Values(mytarget_network()),
                         adapter_contract::network_name);

// Fixture for what the contract suite does not cover. It keeps the adapter by its concrete type,
// while the simulated plug-in, the heard events and emit() come from NetworkTest.
struct Mytarget : adapter_contract::NetworkTest {
    std::shared_ptr<MytargetAdapter> a;
    // The pid is there as in a real record, but no myTarget call receives it: the loads expect
    // just "slot-5" in their arguments.
    const Value hook = Value::record({{"p", "mytarget"}, {"pid", "1"}, {"sid", "slot-5"}});

    // Builds the adapter on a target with the plug-in installed, or with an empty plug-in name
    // when plugin is false. A script limits which functions the plug-in has. Calling make() again
    // within a test starts over with a plug-in whose call list is empty.
    void make(const std::string& target = "play", bool plugin = true, const Value& script = Value()) {
        a = made_on(target, plugin ? kPlugin : "", lib_ads_mytarget::make, script);
    }
};

// Asks for the adapter by its provider name and checks which methods it offers, since the core
// picks its calls by that answer.
TEST_F(Mytarget, IsTheRegistrysMytargetAdapter) {
    start("play");
    auto rec = lib_ads::load_adapter("mytarget");
    ASSERT_TRUE(rec);
    for (auto m : {"init", "load_interstitial", "show_interstitial", "load_banner", "hide_banner",
                   "load_rewarded_video", "show_rewarded_video", "is_rewarded_video_ready", "onSystemEvent"})
        EXPECT_TRUE(lib_ads::offers(*rec, m)) << m;
    // No destroy_banner: the core hides instead.
    for (auto m : {"destroy_banner", "load_video", "show_video", "load_panel"})
        EXPECT_FALSE(lib_ads::offers(*rec, m)) << m;
}

// An init without a record is enough here, because the plug-in takes no ids, just two flags. The
// consent set in the shared state comes out as the first flag, giving [true, false]; with no
// consent set the panel test below expects [false, false].
TEST_F(Mytarget, InitWithoutParametersInitialisesThePluginWithTheGdprFlags) {
    make();
    // Must come before init(): the flags go to the plug-in with that one call, and a later init()
    // does not send them again.
    lib_ads_utils::state().gdpr_consent = true;
    a->init();
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({true, false})});
    a->init(Value::record({{"pid", "1"}}));
    // The second init, although it carries a pid, is dropped. The count stays at one call and one
    // listener, so a plug-in event is not handled twice.
    EXPECT_EQ(args_of(*plug, "init").size(), 1u);
    EXPECT_EQ(eng::rt().events.count("MyTargetEvent"), 1u);
}

// Covers both sides of the sid rule: a load without one stops before the plug-in and before
// analytics, and a load with one passes it on alone or with the banner position.
TEST_F(Mytarget, LoadsNeedASidAndShowsPassNoIds) {
    make();
    const Value no_sid = Value::record({{"p", "mytarget"}, {"pid", "1"}});
    a->load_interstitial(no_sid);
    a->load_banner(no_sid);
    a->load_rewarded_video(no_sid);
    // SetDebugMode is the one call on record, so none of the three loads got through to the
    // plug-in.
    EXPECT_EQ(functions(*plug), std::vector<std::string>{"SetDebugMode"});
    // take_logs also empties the record, which is why the list checked at the end starts with the
    // first accepted load.
    EXPECT_TRUE(take_logs("", "mytarget").analytics.empty());
    a->load_interstitial(hook);
    a->show_interstitial(hook);
    a->load_banner(hook);
    // This record has neither "p" nor "pid" and is still accepted, as the sid is all a load
    // requires. Its yAlign replaces the default "top" that the load before it gets.
    a->load_banner(Value::record({{"sid", "slot-6"}, {"yAlign", "bottom"}}));
    a->load_rewarded_video(hook);
    EXPECT_EQ(args_of(*plug, "load_interstitial"), std::vector<Value>{Value::list({"slot-5"})});
    // The hook handed to show_interstitial stops at the adapter; the plug-in gets an empty
    // argument list.
    EXPECT_EQ(args_of(*plug, "show_interstitial"), std::vector<Value>{Value::list()});
    EXPECT_EQ(args_of(*plug, "load_banner"),
              (std::vector<Value>{Value::list({"slot-5", "top"}), Value::list({"slot-6", "bottom"})}));
    // The plug-in's name for a rewarded load is load_video, with no "rewarded" in it.
    EXPECT_EQ(args_of(*plug, "load_video"), std::vector<Value>{Value::list({"slot-5"})});
    EXPECT_EQ(take_logs("", "mytarget").analytics,
              (std::vector<std::string>{"interstitial_load", "interstitial_show", "banner_load", "banner_load",
                                        "rewarded_load"}));
}

// A plug-in may lack the banner functions. Each call then ends in a log line instead of an error,
// and the adapter goes on working.
TEST_F(Mytarget, APluginWithoutBannerFunctionsIsALogLineEach) {
    // The script leaves out SetDebugMode as well, so unlike in the other tests the call list below
    // holds init alone.
    make("play", true, eng::parse_json(R"({"functions": {"init": {}, "load_interstitial": {}}})"));
    a->init();
    a->load_banner(hook);
    a->show_banner(hook);
    a->hide_banner();
    EXPECT_EQ(functions(*plug), std::vector<std::string>{"init"});
    // Taken once and kept, because both the log lines and the analytics are checked and a second
    // take would find them gone.
    auto logs = take_logs("LIB_ADS_MYTARGET", "mytarget");
    for (auto line : {"load_banner not implemented", "show_banner not implemented", "hide_banner not implemented"})
        EXPECT_TRUE(logs.wrote(line)) << line;
    // The load is counted before the missing function is noticed, so banner_load appears although
    // nothing was loaded. Showing and hiding add no action.
    EXPECT_EQ(logs.analytics, (std::vector<std::string>{"init", "banner_load"}));
    // No banner_event goes out for the missing function, so the game gets no failure to react to.
    EXPECT_TRUE(heard.empty());
    // With the functions the banner calls go through, without an analytics action.
    make();
    a->show_banner(hook);
    a->hide_banner();
    EXPECT_EQ(functions(*plug), (std::vector<std::string>{"SetDebugMode", "show_banner", "hide_banner"}));
    EXPECT_TRUE(take_logs("", "mytarget").analytics.empty());
}

// Walks the readiness flag through its changes: false at the start, true on loaded, false on
// noads, true on the next loaded, and false again once a show is passed on.
TEST_F(Mytarget, RewardedReadinessIsTheAdaptersOwnRecord) {
    make();
    a->init();
    // The plug-in is set to claim a loaded video, so an adapter that asked it would fail the very
    // next check.
    plug->set_result("is_video_loaded", true);  // never asked
    EXPECT_FALSE(a->is_rewarded_video_ready());
    // With the flag down, a show is held back and show_video is not called.
    a->show_rewarded_video(hook);
    EXPECT_TRUE(args_of(*plug, "show_video").empty());
    emit("MyTargetEvent", "mytarget", "rewardedVideo", "loaded");
    EXPECT_TRUE(a->is_rewarded_video_ready());
    emit("MyTargetEvent", "mytarget", "rewardedVideo", "noads");
    EXPECT_FALSE(a->is_rewarded_video_ready());
    emit("MyTargetEvent", "mytarget", "rewardedVideo", "loaded");
    // The same call now goes through because of the loaded event just before it. It also uses up
    // the flag, so another show needs another loaded event.
    a->show_rewarded_video(hook);
    EXPECT_EQ(args_of(*plug, "show_video"), std::vector<Value>{Value::list()});
    EXPECT_FALSE(a->is_rewarded_video_ready()) << "the show was handed to the plug-in";
    EXPECT_TRUE(args_of(*plug, "is_video_loaded").empty());
}

// Both the network's own plug-in and the shared native library are installed, and the adapter must
// still settle on no native side.
TEST_F(Mytarget, OnWindowsNothingIsTakenNotEvenTheNativeLibrary) {
    with_plugin("windows", kPlugin);
    // Installed before the adapter is made, so that it is already there to be found. This is why
    // the test sets things up by hand instead of calling make().
    eng::install_plugin(eng::plugin_names::kKavuroLib, std::make_shared<eng::SimulatedPlugin>());
    a = lib_ads_mytarget::make();
    EXPECT_EQ(a->native_side(), NetworkAdapter::Side::none);
    a->init();
    a->load_interstitial(hook);
    // The list is entirely empty: not even SetDebugMode is sent on this platform.
    EXPECT_TRUE(plug->calls().empty());
}

// --- The debug panel -----------------------------------------------------------------------------

using panel_presses::call;
using panel_presses::Column;
using panel_presses::Press;

// Each section has its own sid, so a button that read the wrong section would show up in the
// call's arguments. The banner asks for "bottom" because "top" is the default and would prove
// nothing.
const Value kPanelParams = eng::parse_json(R"({
    "banner_params": {"sid": "mt-b", "yAlign": "bottom"},
    "interstitial_params": {"sid": "mt-i"},
    "rewarded_video_params": {"sid": "mt-r"}})");

// Without parameters for the target there is no panel, just a null result and a log line. With
// them, the panel sits where it was asked to and lists its buttons in a fixed order.
TEST_F(Mytarget, ThePanelsColumn) {
    make();
    EXPECT_EQ(a->test(0, 0), nullptr);
    EXPECT_TRUE(take_logs("LIB_ADS_MYTARGET", "").wrote("no test parameters for play"));
    // Has to follow the null check above, which depends on no parameters being set yet.
    panel_kit::use_params(panel_presses::params_for("play", "mytarget", kPanelParams));
    auto panel = a->test(10, 20);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->x, 10);
    EXPECT_EQ(panel->y, 20);
    // Buttons of one group are 25 apart and a new group starts 50 below the last button: 65 and 90
    // for the banner, then 140 and 165 for the interstitial.
    EXPECT_EQ(panel_kit::labels(panel), panel_presses::column({{"Init", 15},
                                                               {"Show banner", 65},
                                                               {"Hide banner", 90},
                                                               {"Load interstitial", 140},
                                                               {"Show interstitial", 165},
                                                               {"Load Rewarded", 215},
                                                               {"Show Rewarded", 240},
                                                               {"Rewarded Ready", 265}}));
}

// Presses the buttons in order and compares the plug-in calls of each press; a third entry is text
// expected in the log. Show banner is expected to load, not to call show_banner.
TEST_F(Mytarget, ThePanelsButtonsReachTheirPluginCalls) {
    make();
    panel_kit::use_params(panel_presses::params_for("play", "mytarget", kPanelParams));
    auto panel = a->test(0, 0);
    ASSERT_TRUE(panel);
    // Init comes first because the loaded event sent further down needs the listener that init
    // registers. Rewarded Ready and Show Rewarded expect no calls, as nothing has been loaded yet.
    panel_presses::press_all(panel, *plug, "LIB_ADS_MYTARGET",
                             {
                                 {"Init", {call("init", Value::list({false, false}))}},
                                 {"Show banner", {call("load_banner", Value::list({"mt-b", "bottom"}))}},
                                 {"Hide banner", {call("hide_banner")}},
                                 {"Load interstitial", {call("load_interstitial", Value::list({"mt-i"}))}},
                                 {"Show interstitial", {call("show_interstitial")}},
                                 {"Load Rewarded", {call("load_video", Value::list({"mt-r"}))}},
                                 {"Rewarded Ready", {}, "video ready: false"},
                                 {"Show Rewarded", {}},
                             });
    // The readiness is the adapter's record of the plug-in's answer.
    emit("MyTargetEvent", "mytarget", "rewardedVideo", "loaded");
    // Same panel and adapter, so the loaded event carries over: ready is true, the show reaches
    // show_video, and the second Rewarded Ready finds the flag used up.
    panel_presses::press_all(panel, *plug, "LIB_ADS_MYTARGET",
                             {
                                 {"Rewarded Ready", {}, "video ready: true"},
                                 {"Show Rewarded", {call("show_video")}},
                                 {"Rewarded Ready", {}, "video ready: false"},
                             });
}

}  // namespace
