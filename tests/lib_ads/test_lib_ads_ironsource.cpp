// The ironSource adapter: its status table through the contract suite (the rewarded "opened" and
// "closed"), the init that retries until a call brings a pid while the plug-in is there, the
// demand-only mode, every call by the hook's sid, and the debug panel.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_ironsource.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/panel_presses.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;
using lib_ads_ironsource::IronsourceAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::functions;
using adapter_contract::take_logs;

// Both halves of the tests use this name: the contract suite through the network record, and the
// fixture's make(), which swaps it for an empty name when a test wants no plug-in.
const std::string kPlugin = "plugin.kavuro.lib_ads.ironsource";

// Describes the adapter to the shared contract suite as data. A row gives the type and status the
// plug-in reports, then the analytics action, the event name, its action and, where there is one,
// its success. So ("rewardedVideo", "show_video_aborted") is logged as "rewarded_aborted" and
// heard as a "video_event" with action "playback_ended" and success false.
adapter_contract::Network ironsource_network() {
    adapter_contract::Network n;
    n.name = "Ironsource";
    n.target = "play";
    n.plugin = kPlugin;
    // A factory and not an instance: gtest asks for this record while it registers the tests,
    // before any fixture has run, so the adapter has to be built later, inside the test that uses
    // it.
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_ironsource::make()); };
    // The pid is essential here. Without one this adapter adds no listener for its event, and a
    // status sent by the plug-in would reach nobody.
    n.init_params = Value::record({{"pid", "app-key-1"}, {"sid", "0"}});
    n.event_name = "IronsourceEvent";
    n.provider = "ironsource";
    // The plug-in's "opened" goes out as the action "displayed" for both formats. The three
    // rewarded endings share the action "playback_ended" and differ in success and in the
    // analytics action, so an aborted video can be told from a failed one by the analytics action
    // alone.
    n.rows = {
        {"interstitial", "loaded", "interstitial_loaded", "interstitial_event", "preload", true},
        {"interstitial", "noads", "interstitial_noads", "interstitial_event", "preload", false, true},
        {"interstitial", "opened", "interstitial_displayed", "interstitial_event", "displayed"},
        {"interstitial", "closed", "interstitial_closed", "interstitial_event", "closed"},
        {"interstitial", "clicked", "interstitial_clicked", ""},
        {"rewardedVideo", "loaded", "rewarded_loaded", "video_event", "preload", true},
        {"rewardedVideo", "noads", "rewarded_noads", "video_event", "preload", false},
        {"rewardedVideo", "opened", "rewarded_displayed", "video_event", "displayed"},
        {"rewardedVideo", "show_video_finished", "rewarded_finished", "video_event", "playback_ended", true},
        {"rewardedVideo", "show_video_error", "rewarded_error", "video_event", "playback_ended", false},
        {"rewardedVideo", "show_video_aborted", "rewarded_aborted", "video_event", "playback_ended", false},
        {"rewardedVideo", "closed", "rewarded_closed", "video_event", "closed"},
        {"rewardedVideo", "clicked", "rewarded_clicked", ""},
    };
    // Pairs that must have no effect. "displayed" stands here because it is the adapter's outgoing
    // action, while the plug-in's own word for it is "opened"; a table that accepted both would go
    // unnoticed without this entry.
    n.ignored = {{"rewardedVideo", "show_video_started"}, {"banner", "loaded"}, {"native_ad", "loaded"},
                 {"interstitial", "displayed"},           {"init", "success"},  {"panelView", "loaded"}};
    return n;
}

// Runs the whole contract suite once with the record above, so a new status belongs in its rows or
// its ignored pairs and needs no test of its own here.
INSTANTIATE_TEST_SUITE_P(Ironsource, AdapterContract, ::testing::Values(ironsource_network()),
                         adapter_contract::network_name);

// Adds the adapter to the common network fixture. It is held by its concrete type because the
// tests read initialized and call demand_only_mode() on it directly.
struct Ironsource : adapter_contract::NetworkTest {
    std::shared_ptr<IronsourceAdapter> a;
    // The sid "3" differs from the "0" of the contract record, so an expected argument list of
    // {"3"} shows that the value came from the hook of this very call.
    const Value hook = Value::record({{"p", "ironsource"}, {"pid", "app-key-1"}, {"sid", "3"}, {"ty", "interstitial"}});

    // Builds the adapter for a target, with or without the plug-in. The target matters beyond the
    // name: with no setting, "play" gives demand-only mode and "itunes" does not. A test may call
    // this again to go on with a new adapter.
    void make(const std::string& target = "play", bool plugin = true) {
        a = made_on(target, plugin ? kPlugin : "", lib_ads_ironsource::make);
    }
};

// The adapter is fetched by name through the registry here, not built directly, so a missing or
// misnamed registration fails at the ASSERT before the method checks.
TEST_F(Ironsource, IsTheRegistrysIronsourceAdapter) {
    start("play");
    auto rec = lib_ads::load_adapter("ironsource");
    ASSERT_TRUE(rec);
    for (auto m : {"init", "load_interstitial", "show_interstitial", "load_rewarded_video", "show_rewarded_video",
                   "is_rewarded_video_ready", "onSystemEvent"})
        EXPECT_TRUE(lib_ads::offers(*rec, m)) << m;
    // The refusals are part of the contract too: this network serves interstitials and rewarded
    // videos, so an adapter that began to claim a plain video, banner or panel method would fail
    // here.
    for (auto m : {"load_video", "show_video", "load_banner", "hide_banner", "load_panel"})
        EXPECT_FALSE(lib_ads::offers(*rec, m)) << m;
}

// The call is made while the adapter is built, before init. This is why later tests that list the
// plug-in's functions find "SetDebugMode" first, even when they have asked for nothing.
TEST_F(Ironsource, TheDebugModeTakesASecondValue) {
    make();
    EXPECT_EQ(args_of(*plug, "SetDebugMode"), std::vector<Value>{Value::list({true, false})});
}

TEST_F(Ironsource, InitWithoutPidRetriesOnEveryCallUntilOneBringsIt) {
    make();
    // Several rounds are needed to tell a retry from a single failed attempt. take_logs empties
    // what was gathered, so the one "init" action expected in a round belongs to that round.
    for (int i = 0; i < 3; ++i) {
        a->init(Value::record({{"sid", "3"}}));
        auto logs = take_logs("LIB_ADS_IRONSOURCE", "ironsource");
        // The log line and the analytics action come before the pid is checked, so they appear for
        // a failed attempt as well.
        EXPECT_TRUE(logs.wrote("init (demandOnly_mode = true)")) << i;
        EXPECT_EQ(logs.analytics, std::vector<std::string>{"init"}) << i;
        // The optional stays empty and is not set to false. An empty value is what lets the next
        // call try again; a stored value would end the attempts.
        EXPECT_FALSE(a->initialized.has_value());
        EXPECT_EQ(eng::rt().events.count("IronsourceEvent"), 0u);
    }
    // No listener yet: the plug-in's answers reach nobody.
    emit("IronsourceEvent", "ironsource", "interstitial", "loaded");
    EXPECT_TRUE(heard.empty());
    // Consent is given after the adapter was built and after three failed attempts, so the value
    // passed on must be read at the moment of the successful init.
    lib_ads_utils::state().gdpr_consent = true;
    a->init(Value::record({{"pid", "app-key-1"}, {"sid", "3"}}));
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    // The argument order is fixed by the plug-in. The second value follows the consent just set,
    // the fourth the mediation setting and the sixth the demand-only mode; here they are true,
    // false and true.
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({"app-key-1", true, false, false, true, true})});
    EXPECT_EQ(eng::rt().events.count("IronsourceEvent"), 1u);
    take_logs("", "");
    // A later call with another pid changes nothing: the plug-in still has one init on record, and
    // the call leaves no analytics action, unlike the failed attempts above.
    a->init(Value::record({{"pid", "app-key-2"}}));
    EXPECT_EQ(args_of(*plug, "init").size(), 1u);
    EXPECT_TRUE(take_logs("", "ironsource").analytics.empty());
    emit("IronsourceEvent", "ironsource", "interstitial", "loaded");
    // One event proves two things: the answer sent before the init was not kept for later, and the
    // repeated init did not add a second listener, which would have doubled it.
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(Ironsource, WithoutAPluginAPidDoesNotInitialiseEither) {
    make("play", false);
    // Two calls, because one could not show whether the attempt had been used up. Both leave an
    // "init" action below, so the second was not stopped as a repeat.
    for (int i = 0; i < 2; ++i) a->init(Value::record({{"pid", "app-key-1"}}));
    EXPECT_FALSE(a->initialized.has_value());
    EXPECT_EQ(eng::rt().events.count("IronsourceEvent"), 0u);
    EXPECT_EQ(take_logs("", "ironsource").analytics, (std::vector<std::string>{"init", "init"}));
}

// Walks through the settings that decide the mode and checks it in three places: the adapter's own
// answer, the log line and the last argument of the native init. The three must agree, or the log
// would mislead whoever reads it.
TEST_F(Ironsource, DemandOnlyModeByTargetAndSettingAndTheMediationValue) {
    struct Case {
        const char* target;
        Value demand_only, mediation;  // the settings; nil: unset
        bool mode;
        Value mediation_passed;
    };
    // On "play" the mode is on unless the setting is an explicit false: unset gives true, false
    // gives false. On "itunes" it stays off even when the setting is true, so the target outranks
    // the setting.
    const Case cases[] = {
        {"play", Value(), Value(), true, Value(false)},        {"play", Value(false), Value(true), false, Value(true)},
        {"play", Value(true), Value(), true, Value(false)},    {"itunes", Value(), Value(), false, Value(false)},
        {"itunes", Value(true), Value(), false, Value(false)},
    };
    for (const Case& c : cases) {
        // The order counts: first the target and plug-in, then the settings, then the adapter.
        // Built last, the adapter sees the settings of its own case whether it reads them when
        // made or at init.
        with_plugin(c.target, kPlugin);
        settings().set("ironsource_demandOnly", c.demand_only);
        settings().set("ironsource_mediation", c.mediation);
        a = lib_ads_ironsource::make();
        const std::string label = std::string(c.target) + " " + c.demand_only.to_string();
        EXPECT_EQ(a->demand_only_mode(), c.mode) << label;
        a->init(Value::record({{"pid", "k"}}));
        EXPECT_TRUE(take_logs("LIB_ADS_IRONSOURCE", "")
                        .wrote(std::string("init (demandOnly_mode = ") + (c.mode ? "true" : "false") + ")"))
            << label;
        // An unset mediation setting is passed as false and not left out, which keeps the mode in
        // sixth place. The second value is false because no consent is given in this test.
        EXPECT_EQ(args_of(*plug, "init"),
                  std::vector<Value>{Value::list({"k", false, false, c.mediation_passed, true, c.mode})})
            << label;
    }
}

TEST_F(Ironsource, InterstitialsByTheHooksSidAndShownOnlyWhenLoaded) {
    make();
    // The init puts the listener in place. Without it the later check that nothing was heard would
    // pass for the wrong reason.
    a->init(Value::record({{"pid", "app-key-1"}}));
    take_logs("", "");
    a->load_interstitial(Value());  // no hook: nothing at all
    EXPECT_TRUE(take_logs("", "ironsource").analytics.empty());
    a->load_interstitial(Value::record({{"p", "ironsource"}}));  // no sid: the call without a value
    a->load_interstitial(hook);
    // args_of gives one argument list per call. A hook without a sid still loads, with an empty
    // list and not a nil in the sid's place; a call with no hook at all adds no entry.
    EXPECT_EQ(args_of(*plug, "load_interstitial"), (std::vector<Value>{Value::list(), Value::list({"3"})}));
    a->show_interstitial(hook);
    // The show first asks the plug-in about this sid. As long as the answer is not true, the
    // question is the last thing that reaches the plug-in.
    EXPECT_EQ(args_of(*plug, "is_interstitial_loaded"), std::vector<Value>{Value::list({"3"})});
    EXPECT_TRUE(args_of(*plug, "show_interstitial").empty());
    plug->set_result("is_interstitial_loaded", true);
    a->show_interstitial(hook);
    EXPECT_EQ(args_of(*plug, "show_interstitial"), std::vector<Value>{Value::list({"3"})});
    EXPECT_TRUE(heard.empty()) << "the adapter sends no event of its own";
    // Both shows are logged though one reached the plug-in. The analytics action counts the
    // request, so it must not be read as the number of interstitials displayed.
    EXPECT_EQ(
        take_logs("", "ironsource").analytics,
        (std::vector<std::string>{"interstitial_load", "interstitial_load", "interstitial_show", "interstitial_show"}));
}

TEST_F(Ironsource, RewardedVideosByTheHooksSidAndTheLoadAlsoWithoutAHook) {
    make();
    // Unlike the interstitial, a rewarded load without a hook goes through, with an empty argument
    // list. Neither load needs an init first, as this test does none.
    a->load_rewarded_video();
    a->load_rewarded_video(hook);
    EXPECT_EQ(args_of(*plug, "load_video"), (std::vector<Value>{Value::list(), Value::list({"3"})}));
    EXPECT_EQ(take_logs("", "ironsource").analytics, (std::vector<std::string>{"rewarded_load", "rewarded_load"}));
    a->show_rewarded_video(hook);
    EXPECT_TRUE(args_of(*plug, "show_video").empty());
    // The plug-in's names differ from the adapter's: readiness is "is_video_loaded" and the show
    // is "show_video". A result set under another name would leave the show blocked.
    plug->set_result("is_video_loaded", true);
    EXPECT_TRUE(a->is_rewarded_video_ready(hook));
    a->show_rewarded_video(hook);
    EXPECT_EQ(args_of(*plug, "show_video"), std::vector<Value>{Value::list({"3"})});
    // Readiness has been asked more than once by now, by the direct question and by the show, so
    // the latest call is the one compared.
    EXPECT_EQ(args_of(*plug, "is_video_loaded").back(), Value::list({"3"}));
}

TEST_F(Ironsource, TheCoreInitialisesItFromTheDocumentsFirstHook) {
    make();
    run_core(eng::parse_json(R"({"a": "mivoria", "h": "new_patient", "s": {"play": [
        {"p": "ironsource", "pid": "app-key-1", "sid": "0", "ty": "interstitial", "pr": 1, "v": "3"},
        {"p": "ironsource", "pid": "app-key-1", "sid": "1", "ty": "rewarded_video", "pr": 2, "v": "3"}]}})"),
             2000);
    // Two hooks for two units lead to one native init, as the adapter ignores further calls once
    // it has its pid. A second init for the rewarded hook would appear as a second list here.
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({"app-key-1", false, false, false, true, true})});
    EXPECT_EQ(eng::rt().events.count("IronsourceEvent"), 1u);
}

TEST_F(Ironsource, SystemEventsAreOnlyLogged) {
    make();
    a->onSystemEvent(Value::record({{"type", "applicationSuspend"}}));
    EXPECT_TRUE(take_logs("LIB_ADS_IRONSOURCE", "").wrote("onSystemEvent: applicationSuspend"));
    // The full list of functions is compared, so a suspend event forwarded to the plug-in would
    // fail. The single entry dates from the building of the adapter.
    EXPECT_EQ(functions(*plug), std::vector<std::string>{"SetDebugMode"});
}

// --- The debug panel -----------------------------------------------------------------------------

using panel_presses::call;
using panel_presses::Column;
using panel_presses::Press;

// The entries of "interstitial_params_do" each become a group of three buttons: the name ends the
// labels ("Int Load: A") and the sid goes to the plug-in ("do-a"). They carry no pid, as the init
// button takes it from elsewhere.
const Value kPanelParams = eng::parse_json(R"({
    "interstitial_params": {"pid": "is-app", "sid": "is-0"},
    "rewarded_video_params": {"pid": "is-app", "sid": "is-1"},
    "interstitial_params_do": [{"name": "A", "sid": "do-a"}, {"name": "B", "sid": "do-b"}]})");

TEST_F(Ironsource, ThePanelsColumnWithADemandOnlyGroupPerInstance) {
    make();
    // Without parameters for the running target the panel is refused with a null pointer and a log
    // line, so a caller has to check the result before it places anything.
    EXPECT_EQ(a->test(0, 0), nullptr);
    EXPECT_TRUE(take_logs("LIB_ADS_IRONSOURCE", "").wrote("no test parameters for play"));
    panel_kit::use_params(panel_presses::params_for("play", "ironsource", kPanelParams));
    auto panel = a->test(10, 20);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->x, 10);
    EXPECT_EQ(panel->y, 20);
    // Buttons stand 25 apart within a group and 50 between groups: "Init" at 15, the next group at
    // 65, 90 and 115, then 165. The positions are relative to the panel, so its own offset of 10
    // and 20 does not appear in them.
    EXPECT_EQ(panel_kit::labels(panel), panel_presses::column({{"Init", 15},
                                                               {"Load interstitial", 65},
                                                               {"Show interstitial", 90},
                                                               {"Interstitial Ready", 115},
                                                               {"Load Rewarded", 165},
                                                               {"Show Rewarded", 190},
                                                               {"Rewarded Ready", 215},
                                                               {"Check integration", 265},
                                                               {"Int Load: A", 315},
                                                               {"Int Show: A", 340},
                                                               {"Int Ready: A", 365},
                                                               {"Int Load: B", 415},
                                                               {"Int Show: B", 440},
                                                               {"Int Ready: B", 465}}));
    // Outside demand-only mode the instances get no buttons.
    make("itunes");
    // The parameters still hold both instances, so the column ends at "Check integration" because
    // of the mode and not for lack of data.
    panel_kit::use_params(panel_presses::params_for("itunes", "ironsource", kPanelParams));
    EXPECT_EQ(panel_kit::labels(a->test(0, 0)).back(), (panel_kit::Label{"Check integration", 75, 265}));
}

TEST_F(Ironsource, ThePanelsButtonsReachTheirPluginCalls) {
    make();
    panel_kit::use_params(panel_presses::params_for("play", "ironsource", kPanelParams));
    std::vector<Value> told;
    // The readiness buttons report their answer in two ways, a log line and this event. The log
    // lines are checked along with the presses, the events afterwards from this list.
    eng::rt().events.add("info_event", std::function<void(const Value&)>([&](const Value& e) { told.push_back(e); }));
    auto panel = a->test(0, 0);
    ASSERT_TRUE(panel);
    // Both answers must be true before the presses, otherwise the show buttons would stop at the
    // readiness question and their second expected call would be missing.
    plug->set_result("is_interstitial_loaded", true);
    plug->set_result("is_video_loaded", true);
    // Each step names a button, the calls its press must cause and, for some, a log line. The
    // second "Init" expects no call, since the first has done the initialisation. Instance buttons
    // pass their own sid: "Int Show: B" asks and shows with "do-b".
    panel_presses::press_all(
        panel, *plug, "LIB_ADS_IRONSOURCE",
        {
            {"Init", {call("init", Value::list({"is-app", false, false, false, true, true}))}},
            {"Init", {}},
            {"Load interstitial", {call("load_interstitial", Value::list({"is-0"}))}},
            {"Show interstitial",
             {call("is_interstitial_loaded", Value::list({"is-0"})), call("show_interstitial", Value::list({"is-0"}))}},
            {"Interstitial Ready", {call("is_interstitial_loaded", Value::list({"is-0"}))}, "interstitial ready: true"},
            {"Load Rewarded", {call("load_video", Value::list({"is-1"}))}},
            {"Show Rewarded",
             {call("is_video_loaded", Value::list({"is-1"})), call("show_video", Value::list({"is-1"}))}},
            {"Rewarded Ready", {call("is_video_loaded", Value::list({"is-1"}))}, "video ready: true"},
            {"Check integration", {call("check_integration")}},
            {"Int Load: A", {call("load_interstitial", Value::list({"do-a"}))}},
            {"Int Show: B",
             {call("is_interstitial_loaded", Value::list({"do-b"})), call("show_interstitial", Value::list({"do-b"}))}},
            {"Int Ready: B", {call("is_interstitial_loaded", Value::list({"do-b"}))}, "interstitial ready: true"},
        });
    // Three readiness buttons were pressed, so three events came. The show buttons ask the plug-in
    // as well but tell nobody, or there would be more. The answers are the text "true", not a
    // boolean.
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0]["provider"], Value("ironsource"));
    EXPECT_EQ(told[0]["interstitial_ready"], Value("true"));
    EXPECT_EQ(told[1]["rewarded_ready"], Value("true"));
    EXPECT_EQ(told[2]["interstitial_ready"], Value("true"));
}

TEST_F(Ironsource, WithoutAPluginThePanelsReadinessIsFalse) {
    make("play", false);
    panel_kit::use_params(panel_presses::params_for("play", "ironsource", kPanelParams));
    std::vector<Value> told;
    eng::rt().events.add("info_event", std::function<void(const Value&)>([&](const Value& e) { told.push_back(e); }));
    auto panel = a->test(0, 0);
    // Empties the log of what the building wrote, so the line checked next can come from the press
    // alone.
    take_logs("", "");
    panel_kit::press(panel, "Interstitial Ready");
    EXPECT_TRUE(take_logs("LIB_ADS_IRONSOURCE", "").wrote("interstitial ready: false"));
    ASSERT_EQ(told.size(), 1u);
    // A missing plug-in is reported as not ready and not passed over in silence: the event is
    // still sent, with the text "false".
    EXPECT_EQ(told[0]["interstitial_ready"], Value("false"));
}

}  // namespace
