// The SuperAwesome adapter: its table through the contract suite ("displayed", a rewarded
// "closed", no "show_video_aborted"), the network's own parental gate following the app's
// setting, the pid on every call, and the document's "superawesome2" hooks reaching it through
// the core while plain "superawesome" hooks never do.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_superawesome.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/panel_presses.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;
using lib_ads_superawesome::SuperAwesomeAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::functions;
using adapter_contract::take_logs;

// Checks how the SuperAwesome adapter turns hooks, settings and plug-in events into plug-in calls,
// analytics and app events. The contract suite takes the event table, and the fixture tests build
// an adapter with make and compare the calls recorded by a plug-in double. Settings are shared
// state that init reads, so a test changes them after make and before init. One test goes through
// the core instead, to see which provider name in the document leads to this adapter.
const std::string kPlugin = "plugin.kavuro.lib_ads.superawesome";

adapter_contract::Network superawesome_network() {
    adapter_contract::Network n;
    n.name = "SuperAwesome";
    n.target = "itunes";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_superawesome::make()); };
    n.init_params = Value::record({{"pid", "30001"}});
    n.event_name = "SuperawesomeEvent";
    n.provider = "superawesome";
    // A rewarded video has two separate endings here: "show_video_finished" or "show_video_error"
    // gives "playback_ended" with true or false, and "closed" gives an action of its own. The
    // interstitial is reported as "displayed" under the same word the plug-in uses.
    n.rows = {
        {"interstitial", "loaded", "interstitial_loaded", "interstitial_event", "preload", true},
        {"interstitial", "noads", "interstitial_noads", "interstitial_event", "preload", false, true},
        {"interstitial", "displayed", "interstitial_displayed", "interstitial_event", "displayed"},
        {"interstitial", "closed", "interstitial_closed", "interstitial_event", "closed"},
        {"interstitial", "clicked", "interstitial_clicked", ""},
        {"rewardedVideo", "loaded", "rewarded_loaded", "video_event", "preload", true},
        {"rewardedVideo", "noads", "rewarded_noads", "video_event", "preload", false},
        {"rewardedVideo", "show_video_started", "rewarded_displayed", "video_event", "displayed"},
        {"rewardedVideo", "show_video_finished", "rewarded_finished", "video_event", "playback_ended", true},
        {"rewardedVideo", "show_video_error", "rewarded_error", "video_event", "playback_ended", false},
        {"rewardedVideo", "closed", "rewarded_closed", "video_event", "closed"},
        {"rewardedVideo", "clicked", "rewarded_clicked", ""},
    };
    // These pairs have no row above. The banner ones fit an adapter that offers no banner methods,
    // and "show_video_aborted" is absent because this table ends a playback only by finishing or
    // by an error.
    n.ignored = {{"interstitial", "opened"}, {"interstitial", "finished"}, {"rewardedVideo", "show_video_aborted"},
                 {"banner", "loaded"},       {"banner", "noads"},          {"native_ad", "loaded"}};
    return n;
}

INSTANTIATE_TEST_SUITE_P(SuperAwesome, AdapterContract, ::testing::Values(superawesome_network()),
                         adapter_contract::network_name);

// Tests reach the plug-in double through plug and the adapter through a, both ready only after
// make. The script argument limits which functions the plug-in has, which lets a test check that a
// lacking function is left alone.
struct SuperAwesome : adapter_contract::NetworkTest {
    std::shared_ptr<SuperAwesomeAdapter> a;
    const Value hook = Value::record({{"p", "superawesome"}, {"pid", "30001"}});

    void make(const std::string& target = "play", const Value& script = Value()) {
        a = made_on(target, kPlugin, lib_ads_superawesome::make, script);
    }
};

TEST_F(SuperAwesome, IsTheRegistrysSuperAwesomeAdapter) {
    start("play");
    auto rec = lib_ads::load_adapter("superawesome");
    ASSERT_TRUE(rec);
    for (auto m : {"init", "load_interstitial", "show_interstitial", "load_video", "show_video", "load_rewarded_video",
                   "show_rewarded_video", "is_rewarded_video_ready"})
        EXPECT_TRUE(lib_ads::offers(*rec, m)) << m;
    // The core can ask for a member before using it, so what is not offered matters as much as
    // what is.
    for (auto m : {"onSystemEvent", "load_banner", "hide_banner", "load_panel"})
        EXPECT_FALSE(lib_ads::offers(*rec, m)) << m;
}

// The network's gate is on exactly when the app's own gate asks its question.
struct SuperAwesomeGate : SuperAwesome, ::testing::WithParamInterface<bool> {};

// Runs for both values of the app's setting and, within each, on both targets. The calls are
// compared as an exact list, so their order is part of the rule: init first, then the test mode,
// then the gate.
TEST_P(SuperAwesomeGate, InitSetsTheTestModeThenTheGateWhenTheAppsGateIsOn) {
    for (auto target : {"play", "itunes"}) {
        make(target);
        // In the run with false, the first pass leaves the setting false. Finding true again on
        // itunes shows that make restores the default.
        EXPECT_EQ(settings()["parental_gate"], Value(true)) << "on every target";
        settings().set("parental_gate", GetParam());
        settings().set("ads_test_mode", true);
        // The pid given here must not reach the plug-in, whose init gets an empty argument list.
        // The second init must add neither a call nor another listener.
        a->init(Value::record({{"pid", "ignored"}}));
        a->init(Value::record());
        std::vector<std::string> expected{"SetDebugMode", "init", "set_test_mode"};
        // With the app's gate off the call is left out altogether; it is not made with false.
        if (GetParam()) expected.push_back("set_parental_gate_mode");
        EXPECT_EQ(functions(*plug), expected) << target;
        EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list()});
        EXPECT_EQ(args_of(*plug, "set_test_mode"), std::vector<Value>{Value::list({true})});
        if (GetParam()) {
            EXPECT_EQ(args_of(*plug, "set_parental_gate_mode"), std::vector<Value>{Value::list({true})});
        }
        EXPECT_EQ(eng::rt().events.count("SuperawesomeEvent"), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(ParentalGate, SuperAwesomeGate, ::testing::Bool());

// The setting is on by default after make, so the gate call is missing only because the scripted
// plug-in does not have that function. SetDebugMode is missing from the list for the same reason.
TEST_F(SuperAwesome, APluginWithoutTheGateFunctionIsNotAskedForIt) {
    make("play", eng::parse_json(R"({"functions": {"init": {}, "set_test_mode": {}}})"));
    a->init();
    EXPECT_EQ(functions(*plug), (std::vector<std::string>{"init", "set_test_mode"}));
}

// The names shift between adapter and plug-in: load_video becomes load_skippable_video, while
// load_rewarded_video becomes the plug-in's load_video. The skippable show goes straight to the
// plug-in, but the rewarded show asks is_video_loaded first and stops on a negative answer.
TEST_F(SuperAwesome, EveryCallPassesThePidAndNeedsIt) {
    make();
    a->load_interstitial(hook);
    a->show_interstitial(hook);
    a->load_video(hook);
    a->show_video(hook);
    a->load_rewarded_video(hook);
    a->show_rewarded_video(hook);
    EXPECT_EQ(functions(*plug), (std::vector<std::string>{"SetDebugMode", "load_interstitial", "show_interstitial",
                                                          "load_skippable_video", "show_skippable_video", "load_video",
                                                          "is_video_loaded"}));
    for (auto fn : {"load_interstitial", "show_interstitial", "load_skippable_video", "show_skippable_video",
                    "load_video", "is_video_loaded"})
        EXPECT_EQ(args_of(*plug, fn), std::vector<Value>{Value::list({"30001"})}) << fn;
    auto logs = take_logs("LIB_ADS_SUPERAWESOME", "superawesome");
    EXPECT_TRUE(logs.wrote("Rewarded not ready 30001"));
    // A skippable video is counted as an interstitial, hence the repeated pair. The rewarded show
    // is counted although it was refused, so the entry records the request and not a playback.
    EXPECT_EQ(logs.analytics, (std::vector<std::string>{"interstitial_load", "interstitial_show", "interstitial_load",
                                                        "interstitial_show", "rewarded_load", "rewarded_show"}));
    plug->set_result("is_video_loaded", true);
    a->show_rewarded_video(hook);
    EXPECT_EQ(args_of(*plug, "show_video"), std::vector<Value>{Value::list({"30001"})});
    // Drops the logs gathered so far, so that the last check sees only what the calls without a
    // pid produce.
    take_logs("", "");

    // From here the hooks carry no pid. The call count must stay at this value, which means that
    // even the readiness question is not put to the plug-in, although the double would answer
    // true.
    const size_t calls = plug->calls().size();
    const Value bare = Value::record({{"p", "superawesome"}});
    a->load_interstitial(bare);
    a->load_video(bare);
    a->show_rewarded_video(bare);
    EXPECT_FALSE(a->is_rewarded_video_ready(bare));
    EXPECT_EQ(plug->calls().size(), calls);
    EXPECT_TRUE(take_logs("", "superawesome").analytics.empty());
}

// The finished playback must not swallow the close that follows it: two plug-in events give two
// app events, in the same order.
TEST_F(SuperAwesome, ARewardedCloseIsSentAfterAFinishedPlaybackToo) {
    make();
    a->init();
    emit("SuperawesomeEvent", "superawesome", "rewardedVideo", "show_video_finished");
    emit("SuperawesomeEvent", "superawesome", "rewardedVideo", "closed");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1]["action"], Value("closed"));
}

TEST_F(SuperAwesome, TheCoreServesItTheSuperawesome2HooksOnly) {
    make("play");
    // Both entries are interstitials and differ in provider name, pid and priority field. Only the
    // pid of the "superawesome2" entry, 30001, may arrive at the plug-in; 11111 must not.
    run_core(eng::parse_json(R"({"a": "mivoria", "h": "new_patient", "s": {"play": [
        {"p": "superawesome", "pid": "11111", "ty": "interstitial", "pr": 1, "v": "3"},
        {"p": "superawesome2", "pid": "30001", "ty": "interstitial", "pr": 2, "v": "3"}]}})"),
             30000);
    EXPECT_EQ(args_of(*plug, "init").size(), 1u);
    bool loaded_2 = false;
    for (const auto& c : plug->calls()) {
        const auto& args = c["args"].items();
        // The emptiness test has to come first, because init is recorded with no arguments and has
        // no first element to compare.
        EXPECT_FALSE(!args.empty() && args[0] == Value("11111")) << "a plain superawesome hook reached it";
        if (c["function"] == Value("load_interstitial") && args.size() == 1 && args[0] == Value("30001"))
            loaded_2 = true;
    }
    EXPECT_TRUE(loaded_2);
}

// --- The debug panel -----------------------------------------------------------------------------

using panel_presses::call;
using panel_presses::Column;
using panel_presses::Press;

// Each ad type gets its own pid, so a button wired to the wrong parameters shows up as a wrong
// argument.
const Value kPanelParams = eng::parse_json(R"({
    "interstitial_params": {"pid": "sa-i"},
    "video_params": {"pid": "sa-v"},
    "rewarded_video_params": {"pid": "sa-r"}})");

TEST_F(SuperAwesome, ThePanelsColumnStartsAtTheTop) {
    make();
    EXPECT_EQ(a->test(0, 0), nullptr);
    EXPECT_TRUE(take_logs("LIB_ADS_SUPERAWESOME", "").wrote("no test parameters for play"));
    panel_kit::use_params(panel_presses::params_for("play", "superawesome", kPanelParams));
    auto panel = a->test(10, 20);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->x, 10);
    EXPECT_EQ(panel->y, 20);
    // The first button sits at 0 with no space above it. Buttons in a group are 25 apart and
    // groups 50, for example 300 for the last rewarded button and 350 for the first gate button.
    EXPECT_EQ(panel_kit::labels(panel), panel_presses::column({{"Init", 0},
                                                               {"Load interstitial", 50},
                                                               {"Show interstitial", 75},
                                                               {"Interstitial ready", 100},
                                                               {"Load video", 150},
                                                               {"Show video", 175},
                                                               {"Video ready", 200},
                                                               {"Load rewarded", 250},
                                                               {"Show rewarded", 275},
                                                               {"Rewarded ready", 300},
                                                               {"Parental gate on", 350},
                                                               {"Parental gate off", 375},
                                                               {"Test mode on", 425},
                                                               {"Test mode off", 450},
                                                               {"Check webview", 500},
                                                               {"Enable webview chk", 525}}));
}

TEST_F(SuperAwesome, ThePanelsButtonsReachTheirPluginCalls) {
    make();
    settings().set("ads_test_mode", true);
    // With the gate left on, Init would also send set_parental_gate_mode and no longer match its
    // two expected calls.
    settings().set("parental_gate", false);
    panel_kit::use_params(panel_presses::params_for("play", "superawesome", kPanelParams));
    auto panel = a->test(0, 0);
    ASSERT_TRUE(panel);
    // The ready buttons print these answers, and Show rewarded needs a true is_video_loaded before
    // it sends show_video.
    for (auto fn : {"is_interstitial_loaded", "is_skippable_video_loaded", "is_video_loaded"})
        plug->set_result(fn, true);
    panel_presses::press_all(
        panel, *plug, "LIB_ADS_SUPERAWESOME",
        {
            {"Init", {call("init"), call("set_test_mode", Value::list({true}))}},
            {"Load interstitial", {call("load_interstitial", Value::list({"sa-i"}))}},
            {"Show interstitial", {call("show_interstitial", Value::list({"sa-i"}))}},
            {"Interstitial ready", {call("is_interstitial_loaded", Value::list({"sa-i"}))}, "interstitial ready: true"},
            {"Load video", {call("load_skippable_video", Value::list({"sa-v"}))}},
            {"Show video", {call("show_skippable_video", Value::list({"sa-v"}))}},
            {"Video ready", {call("is_skippable_video_loaded", Value::list({"sa-v"}))}, "skippable video ready: true"},
            {"Load rewarded", {call("load_video", Value::list({"sa-r"}))}},
            {"Show rewarded",
             {call("is_video_loaded", Value::list({"sa-r"})), call("show_video", Value::list({"sa-r"}))}},
            {"Rewarded ready", {call("is_video_loaded", Value::list({"sa-r"}))}, "video ready: true"},
            {"Parental gate on", {call("set_parental_gate_mode", Value::list({true}))}},
            {"Parental gate off", {call("set_parental_gate_mode", Value::list({false}))}},
            {"Test mode on", {call("set_test_mode", Value::list({true}))}},
            {"Test mode off", {call("set_test_mode", Value::list({false}))}},
            {"Check webview", {call("check_webview")}},
            // The toggle names what its next press does.
            {"Enable webview chk", {call("set_webview_check", Value::list({true}))}},
            {"Disable webview chk", {call("set_webview_check", Value::list({false}))}},
            {"Enable webview chk", {call("set_webview_check", Value::list({true}))}},
        });
}

// The buttons are still on the panel, but this plug-in has only init and load_interstitial. An
// empty expected list means that the press sends nothing at all.
TEST_F(SuperAwesome, ThePanelsSwitchesCallNothingThePluginLacks) {
    make("play", eng::parse_json(R"({"functions": {"init": {}, "load_interstitial": {}}})"));
    panel_kit::use_params(panel_presses::params_for("play", "superawesome", kPanelParams));
    auto panel = a->test(0, 0);
    ASSERT_TRUE(panel);
    panel_presses::press_all(panel, *plug, "LIB_ADS_SUPERAWESOME",
                             {
                                 {"Parental gate on", {}},
                                 {"Test mode off", {}},
                                 {"Check webview", {}},
                                 {"Enable webview chk", {}},
                             });
}

}  // namespace
