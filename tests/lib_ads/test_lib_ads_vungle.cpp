// The Vungle adapter: its table through the contract suite, the placement list at init, the sid
// on every call, and on "itunes" the 15 s loaded checks on the virtual clock (answered loads,
// silent loads, a replaced check, exit) which "play" never arms.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_vungle.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/panel_presses.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;
using lib_ads_vungle::VungleAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::take_logs;

// Runs the adapter against a scripted plug-in: calls go in through the adapter, answers come back
// as VungleEvent, and the tests read the plug-in's recorded arguments, the events the app heard
// and the logs. A table feeds the shared contract suite, and the fixtures after it cover what is
// particular to this network. Time moves only through advance(), so a check due after 15 s can be
// looked at just before and just after that point. The last part presses the debug panel's buttons
// and compares the plug-in calls behind them.
const std::string kPlugin = "plugin.kavuro.lib_ads.vungle";

adapter_contract::Network vungle_network() {
    adapter_contract::Network n;
    n.name = "Vungle";
    n.target = "itunes";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_vungle::make()); };
    // At init sid is the list of placements, while the load and show calls later take a single
    // sid.
    n.init_params = Value::record({{"pid", "app-1"}, {"sid", Value::list({"INTER-1", "REWARD-1"})}});
    n.event_name = "VungleEvent";
    n.provider = "vungle";
    // Each row pairs a type and status from the plug-in with what should come of it. The three
    // ways a rewarded video ends share the action playback_ended, and success alone tells finished
    // from error and aborted. Clicks have an empty event name.
    n.rows = {
        {"interstitial", "loaded", "interstitial_loaded", "interstitial_event", "preload", true},
        {"interstitial", "noads", "interstitial_noads", "interstitial_event", "preload", false, true},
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
    // These pairs look plausible but are not in the table above: an interstitial reports its
    // display as opened, not displayed, and closed belongs to interstitials, not to rewarded
    // videos.
    n.ignored = {{"interstitial", "displayed"}, {"interstitial", "finished"}, {"rewardedVideo", "closed"},
                 {"banner", "loaded"},          {"banner", "noads"},          {"native_ad", "loaded"}};
    return n;
}

INSTANTIATE_TEST_SUITE_P(Vungle, AdapterContract, ::testing::Values(vungle_network()), adapter_contract::network_name);

// The records have the shape of an ad document's entries. Mind the two spellings: an entry's ty is
// rewarded_video, while the plug-in's events, and so answer(), say rewardedVideo.
struct Vungle : adapter_contract::NetworkTest {
    std::shared_ptr<VungleAdapter> a;
    const Value inter = Value::record({{"p", "vungle"}, {"pid", "app-1"}, {"sid", "INTER-1"}, {"ty", "interstitial"}});
    const Value reward =
        Value::record({{"p", "vungle"}, {"pid", "app-1"}, {"sid", "REWARD-1"}, {"ty", "rewarded_video"}});

    // The plug-in has to be in place before the adapter is made and initialised. The logs up to
    // here are taken and dropped, so a test reads just its own. The target is itunes by default
    // because that is where loads arm a check.
    void make(const std::string& target = "itunes") {
        with_plugin(target, kPlugin);
        a = lib_ads_vungle::make();
        a->init(Value::record({{"pid", "app-1"}, {"sid", Value::list({"INTER-1", "REWARD-1"})}}));
        listen();
        take_logs("", "");
    }
    static void answer(const std::string& type, const std::string& status) {
        emit("VungleEvent", "vungle", type, status);
    }
};

// The adapter's method is load_rewarded_video, although the plug-in function behind it is
// load_video. The second loop makes sure the plug-in's name is not offered as an adapter method.
TEST_F(Vungle, IsTheRegistrysVungleAdapter) {
    start("play");
    auto rec = lib_ads::load_adapter("vungle");
    ASSERT_TRUE(rec);
    for (auto m : {"init", "load_interstitial", "show_interstitial", "load_rewarded_video", "show_rewarded_video",
                   "is_rewarded_video_ready", "onSystemEvent"})
        EXPECT_TRUE(lib_ads::offers(*rec, m)) << m;
    for (auto m : {"load_video", "show_video", "load_banner", "load_panel"})
        EXPECT_FALSE(lib_ads::offers(*rec, m)) << m;
}

// Placements go to the plug-in as given, with the repeated A kept. The second init, with app-2,
// does nothing: there is one init call, still for app-1, and one listener for VungleEvent.
TEST_F(Vungle, InitPassesThePlacementListAndTheDeviceIdRestriction) {
    with_plugin("play", kPlugin);
    a = lib_ads_vungle::make();
    lib_ads_utils::state().gdpr_request = true;
    const Value placements = Value::list({"A", "B", "A"});
    a->init(Value::record({{"pid", "app-1"}, {"sid", placements}}));
    a->init(Value::record({{"pid", "app-2"}, {"sid", placements}}));
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({"app-1", placements, false, true, true, true})});
    EXPECT_EQ(eng::rt().events.count("VungleEvent"), 1u);
    // A debug panel's record may lift the restriction.
    with_plugin("play", kPlugin);
    // A new adapter is needed, as one that has been initialised ignores a further init. The
    // restriction is the init argument at index 4, counted from 0: true above, false here.
    a = lib_ads_vungle::make();
    a->init(Value::record({{"pid", "app-1"}, {"sid", placements}, {"restrict_device_id", false}}));
    EXPECT_EQ(args_of(*plug, "init")[0].at(4), Value(false));
}

TEST_F(Vungle, TheCorePassesEveryVunglePlacementInDocumentOrder) {
    with_plugin("play", kPlugin);
    run_core(eng::parse_json(R"({"a": "mivoria", "h": "new_patient", "s": {"play": [
        {"p": "vungle", "pid": "app-1", "sid": "INTER-1", "ty": "interstitial", "pr": 1, "v": "3"},
        {"p": "vungle", "pid": "app-1", "sid": "REWARD-1", "ty": "rewarded_video", "pr": 2, "v": "3"},
        {"p": "vungle", "pid": "app-1", "sid": "INTER-1", "ty": "interstitial", "pr": 3, "v": "3"}]}})"),
             3000);
    ASSERT_EQ(args_of(*plug, "init").size(), 1u);
    // Three entries lead to one init whose list joins interstitial and rewarded sids. INTER-1
    // appears twice because it stands twice in the document.
    EXPECT_EQ(args_of(*plug, "init")[0].at(1), Value::list({"INTER-1", "REWARD-1", "INTER-1"}));
}

TEST_F(Vungle, AnAnswerWithinTheDelayIsTheOnlyPreload) {
    make();
    a->load_interstitial(inter);
    eng::rt().advance(5000);
    answer("interstitial", "loaded");
    // The clock ends at 25 s, well past the 15 s at which the check would have run. One event in
    // total means that the answer at 5 s called the check off.
    eng::rt().advance(20000);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["success"], Value(true));
    // The _event field marks a preload that came from a plug-in event; one sent by a check has
    // none.
    EXPECT_TRUE(heard[0].has("_event"));
    EXPECT_EQ(a->pending_checks(), 0u);
}

TEST_F(Vungle, ASilentLoadIsAnsweredByTheCheckAfter15s) {
    make();
    plug->set_result("is_video_loaded", true);
    a->load_rewarded_video(reward);
    // 14.9 s is just short of the delay and nothing is heard; 200 ms more makes 15.1 s and the
    // check has run. It asks the plug-in whether the sid is loaded and sends the app the preload
    // event with that answer as success.
    eng::rt().advance(14900);
    EXPECT_TRUE(heard.empty());
    eng::rt().advance(200);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["name"], Value("video_event"));
    EXPECT_EQ(heard[0]["action"], Value("preload"));
    EXPECT_EQ(heard[0]["provider"], Value("vungle"));
    EXPECT_EQ(heard[0]["success"], Value(true));
    EXPECT_FALSE(heard[0].has("_event"));
    EXPECT_EQ(args_of(*plug, "is_video_loaded").back(), Value::list({"REWARD-1"}));
    EXPECT_FALSE(a->rewarded_video_preloaded.has_value()) << "the check leaves the flag alone";
    auto logs = take_logs("LIB_ADS_VUNGLE", "");
    EXPECT_TRUE(logs.wrote("start timer rewardedVideo REWARD-1"));
    EXPECT_TRUE(logs.wrote("execute timer rewardedVideo REWARD-1"));
}

// The first interstitial check would be due at 15 s, but the second load at 10 s moves it to 25 s.
// At 24.9 s nothing has been heard. The noads answer then ends the rewarded check alone, and at
// 25.1 s the interstitial check reports success false, because the plug-in was not set to say
// loaded. One is_interstitial_loaded call shows that the replaced check did not run.
TEST_F(Vungle, ASecondLoadReplacesTheCheckAndTypesRunApart) {
    make();
    a->load_interstitial(inter);
    eng::rt().advance(10000);
    a->load_interstitial(inter);
    a->load_rewarded_video(reward);
    eng::rt().advance(14900);
    EXPECT_TRUE(heard.empty()) << "the first check was replaced";
    answer("rewardedVideo", "noads");
    eng::rt().advance(200);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0]["name"], Value("video_event"));
    EXPECT_EQ(heard[1]["name"], Value("interstitial_event"));
    EXPECT_EQ(heard[1]["success"], Value(false));
    EXPECT_EQ(args_of(*plug, "is_interstitial_loaded"), std::vector<Value>{Value::list({"INTER-1"})});
}

// 30 s is twice the delay, so a check that survived the exit, of either type, would have been
// heard.
TEST_F(Vungle, TheExitCancelsEveryPendingCheck) {
    make();
    a->load_interstitial(inter);
    a->load_rewarded_video(reward);
    a->onSystemEvent(Value::record({{"type", "applicationExit"}}));
    eng::rt().advance(30000);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(take_logs("LIB_ADS_VUNGLE", "").wrote("cancel all check timers"));
}

// The loads still reach the plug-in, but with no check armed a silent plug-in leaves the app
// without a preload event.
TEST_F(Vungle, PlayNeverArmsACheck) {
    make("play");
    a->load_interstitial(inter);
    a->load_rewarded_video(reward);
    EXPECT_EQ(a->pending_checks(), 0u);
    eng::rt().advance(30000);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(args_of(*plug, "load_interstitial"), std::vector<Value>{Value::list({"INTER-1"})});
    EXPECT_EQ(args_of(*plug, "load_video"), std::vector<Value>{Value::list({"REWARD-1"})});
}

// Checks are kept by name, so a start without one has nothing to file the timer under: it writes a
// note and arms nothing.
TEST_F(Vungle, AStartWithoutANameOnlyNotes) {
    make();
    a->set_loaded_check_timer(true);
    EXPECT_TRUE(take_logs("LIB_ADS_VUNGLE", "").wrote("timer name not specified"));
    EXPECT_EQ(a->pending_checks(), 0u);
}

// The calls are still logged for analytics, in the order made, though the interstitial load stops
// before the plug-in. On itunes a load with a sid would have left a pending check; these leave
// none.
TEST_F(Vungle, CallsWithoutASidOnlyLog) {
    make();
    const Value bare = Value::record({{"p", "vungle"}, {"pid", "app-1"}});
    a->load_interstitial(bare);
    a->show_interstitial(bare);
    a->load_rewarded_video(bare);
    a->show_rewarded_video(bare);
    EXPECT_EQ(a->pending_checks(), 0u);
    EXPECT_TRUE(args_of(*plug, "load_interstitial").empty());
    EXPECT_EQ(take_logs("", "vungle").analytics,
              (std::vector<std::string>{"interstitial_load", "interstitial_show", "rewarded_load", "rewarded_show"}));
}

// --- The debug panel -----------------------------------------------------------------------------

using panel_presses::call;
using panel_presses::Column;
using panel_presses::Press;

// The three groups carry different sids, so the arguments a button sends show which group it read:
// vg-i for interstitials, vg-r for rewarded videos, and both as a list for init.
const Value kPanelParams = eng::parse_json(R"({
    "init_params": {"pid": "vg-app", "sid": ["vg-i", "vg-r"]},
    "interstitial_params": {"sid": "vg-i"},
    "rewarded_video_params": {"sid": "vg-r"}})");

struct VunglePanel : adapter_contract::NetworkTest {
    std::shared_ptr<VungleAdapter> a;
    eng::GroupPtr panel;

    // An adapter not yet initialised and its panel, on a plug-in offering what the script says.
    void open(const Value& script = Value()) {
        a = made_on("itunes", kPlugin, lib_ads_vungle::make, script);
        // The params are put in place before test() builds the column.
        panel_kit::use_params(panel_presses::params_for("itunes", "vungle", kPanelParams));
        panel = a->test(10, 20);
        ASSERT_TRUE(panel);
    }
};

TEST_F(VunglePanel, TheColumnStartsAtTheTopAndShowsTheSwitchesThePluginOffers) {
    with_plugin("itunes", kPlugin);
    // Without the params that open() puts in place, test() gives no panel.
    EXPECT_EQ(lib_ads_vungle::make()->test(0, 0), nullptr);
    open();
    EXPECT_EQ(panel->x, 10);
    EXPECT_EQ(panel->y, 20);
    // The numbers are offsets from the top of the column: 25 from button to button and 50 where a
    // new group starts, as from 125 to 175.
    const Column ads{{"Init", 0},
                     {"Init - restrict ID", 25},
                     {"Load interstitial", 75},
                     {"Show interstitial", 100},
                     {"Interstitial ready", 125},
                     {"Load Rewarded", 175},
                     {"Show Rewarded", 200},
                     {"Rewarded Ready", 225}};
    Column all = ads;
    all.insert(all.end(), {{"Logging toggle", 275}, {"Get GDPR Status", 325}, {"GDPR Status Toggle", 350}});
    EXPECT_EQ(panel_kit::labels(panel), panel_presses::column(all));
    // This plug-in offers two functions, so the logging and GDPR buttons are gone. The ad buttons
    // stay, even those whose function it lacks, such as Show interstitial.
    open(eng::parse_json(R"({"functions": {"init": {}, "load_interstitial": {}}})"));
    EXPECT_EQ(panel_kit::labels(panel), panel_presses::column(ads));
}

// The buttons are pressed in turn on one adapter, so the order counts: Init has used up the single
// init, and Init - restrict ID then sends nothing. Show Rewarded asks is_video_loaded first and
// goes on to show_video because the answer was set to true; Show interstitial does not ask.
TEST_F(VunglePanel, TheButtonsReachTheirPluginCalls) {
    open();
    for (auto fn : {"is_interstitial_loaded", "is_video_loaded"}) plug->set_result(fn, true);
    const Value placements = Value::list({"vg-i", "vg-r"});
    panel_presses::press_all(
        panel, *plug, "LIB_ADS_VUNGLE",
        {
            {"Init", {call("init", Value::list({"vg-app", placements, false, false, false, true}))}},
            {"Init - restrict ID", {}},
            {"Load interstitial", {call("load_interstitial", Value::list({"vg-i"}))}},
            {"Show interstitial", {call("show_interstitial", Value::list({"vg-i"}))}},
            {"Interstitial ready", {call("is_interstitial_loaded", Value::list({"vg-i"}))}, "interstitial ready: true"},
            {"Load Rewarded", {call("load_video", Value::list({"vg-r"}))}},
            {"Show Rewarded",
             {call("is_video_loaded", Value::list({"vg-r"})), call("show_video", Value::list({"vg-r"}))}},
            {"Rewarded Ready", {call("is_video_loaded", Value::list({"vg-r"}))}, "video ready: true"},
        });
    // The other init button asks the plug-in to restrict the device id.
    open();
    // open() brings a new adapter whose init is still unused. Compared with the plain Init above,
    // only the argument at index 4 changes, from false to true.
    panel_presses::press_all(
        panel, *plug, "LIB_ADS_VUNGLE",
        {{"Init - restrict ID", {call("init", Value::list({"vg-app", placements, false, false, true, true}))}}});
}

TEST_F(VunglePanel, TheTogglesRelabelThemselves) {
    open();
    // A plug-in whose status reads back what was set.
    plug->set_handler("set_gdpr_status", [this](const eng::PluginArgs& args) {
        // Feeds the value just set into the next get_gdpr_status, so each press of the toggle
        // starts from the result of the one before.
        plug->set_result("get_gdpr_status", args.at(0).value);
        return Value();
    });
    // After a press the label names what the next press will do, so each row finds its button by
    // the label the row before left. The GDPR toggle reads the status first: nil leads to 1, 1 to
    // 4 and 4 back to 1. The button labelled 0 sends 4.
    panel_presses::press_all(
        panel, *plug, "LIB_ADS_VUNGLE",
        {
            {"Logging toggle", {call("SetSDKLogging", Value::list({true}))}},
            {"Turn SDK logging OFF", {call("SetSDKLogging", Value::list({false}))}},
            {"Turn SDK logging ON", {call("SetSDKLogging", Value::list({true}))}},
            {"Get GDPR Status", {call("get_gdpr_status")}, "GDPR status: nil"},
            {"GDPR Status Toggle", {call("get_gdpr_status"), call("set_gdpr_status", Value::list({1}))}},
            {"Set GDPR Consent to 0", {call("get_gdpr_status"), call("set_gdpr_status", Value::list({4}))}},
            {"Set GDPR Consent to 1", {call("get_gdpr_status"), call("set_gdpr_status", Value::list({1}))}},
            {"Get GDPR Status", {call("get_gdpr_status")}, "GDPR status: 1"},
        });
    // The presses sent true, false and true, and the adapter keeps the last one.
    EXPECT_EQ(a->logging_enabled, std::optional<bool>(true));
}

// With no get_gdpr_status on offer the toggle makes no read call, and still alternates 1, 4, 1
// from the value it remembers.
TEST_F(VunglePanel, WithoutAStatusToReadTheGdprToggleGoesOnFromWhatItSet) {
    open(eng::parse_json(R"({"functions": {"set_gdpr_status": {}}})"));
    panel_presses::press_all(panel, *plug, "LIB_ADS_VUNGLE",
                             {
                                 {"GDPR Status Toggle", {call("set_gdpr_status", Value::list({1}))}},
                                 {"Set GDPR Consent to 0", {call("set_gdpr_status", Value::list({4}))}},
                                 {"Set GDPR Consent to 1", {call("set_gdpr_status", Value::list({1}))}},
                             });
}

}  // namespace
