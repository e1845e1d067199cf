// The AdColony adapter: its status table through the contract suite (with the plug-in's own
// "init" row), zones at init (a list from the core, a text split at commas), the test mode after
// init and after the plug-in's start, loads by zone and the rewarded show; its debug panel.
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_adcolony.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/panel_presses.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;
using lib_ads_adcolony::AdcolonyAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::functions;
using adapter_contract::take_logs;

// Runs the AdColony adapter against a simulated plug-in and compares the calls it records, the
// analytics and the log lines with what is expected. The contract suite works from the table built
// by adcolony_network(); the Adcolony fixture covers what is particular to this network. In the
// fixture make() comes first, then calls on the adapter show up in plug, while answer() sends the
// plug-in's events the other way. Taking logs empties them, so a test takes them once before the
// step it wants to judge alone.
const std::string kPlugin = "plugin.kavuro.lib_ads.adcolony";

// Each row starts with the type and status the plug-in sends, followed by what the adapter should
// make of them. The plug-in's words differ from the resulting names: an interstitial's "opened"
// becomes "interstitial_displayed".
adapter_contract::Network adcolony_network() {
    adapter_contract::Network n;
    n.name = "Adcolony";
    n.target = "play";
    n.plugin = kPlugin;
    // The suite knows adapters by their base class, hence the conversion from the concrete
    // pointer.
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_adcolony::make()); };
    // The zone is already a list here, so the suite does not go through the splitting of text;
    // ZonesGoToThePluginAsAList does.
    n.init_params = Value::record({{"pid", "app-1"}, {"sid", Value::list({"zone-1"})}});
    n.event_name = "AdColonyEvent";
    n.provider = "adcolony";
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
        {"init", "success", "", ""},
    };
    // Pairs close to real rows but not among them: "displayed" is the outcome's word, not the
    // plug-in's, and "show_video_cancelled" is not the "show_video_aborted" that has a row.
    n.ignored = {{"banner", "loaded"},
                 {"banner", "noads"},
                 {"native_ad", "loaded"},
                 {"interstitial", "displayed"},
                 {"rewardedVideo", "show_video_cancelled"},
                 {"init", "failed"}};
    return n;
}

INSTANTIATE_TEST_SUITE_P(Adcolony, AdapterContract, ::testing::Values(adcolony_network()),
                         adapter_contract::network_name);

struct Adcolony : adapter_contract::NetworkTest {
    std::shared_ptr<AdcolonyAdapter> a;
    // Also passed to the rewarded calls although its "ty" says interstitial: the method called
    // decides the kind of ad, not this field.
    const Value hook = Value::record({{"p", "adcolony"}, {"pid", "app-1"}, {"sid", "zone-1"}, {"ty", "interstitial"}});

    // Called again inside loops to begin each case with a new adapter and no earlier plug-in
    // calls. With plugin false the name is empty and the adapter finds no native side.
    void make(const std::string& target = "play", bool plugin = true) {
        a = made_on(target, plugin ? kPlugin : "", lib_ads_adcolony::make);
    }
    void answer(const std::string& type, const std::string& status) { emit("AdColonyEvent", "adcolony", type, status); }
};

TEST_F(Adcolony, IsTheRegistrysAdcolonyAdapter) {
    start("play");
    auto rec = lib_ads::load_adapter("adcolony");
    ASSERT_TRUE(rec);
    for (auto m : {"init", "load_interstitial", "show_interstitial", "load_rewarded_video", "show_rewarded_video",
                   "is_rewarded_video_ready", "onSystemEvent", "test"})
        EXPECT_TRUE(lib_ads::offers(*rec, m)) << m;
    // "load_video" and "show_video" are names of plug-in functions; the adapter reaches them
    // through its rewarded methods and does not offer them under these names.
    for (auto m : {"load_video", "show_video", "load_banner", "hide_banner", "destroy_banner", "load_panel"})
        EXPECT_FALSE(lib_ads::offers(*rec, m)) << m;
}

TEST_F(Adcolony, ZonesGoToThePluginAsAList) {
    struct Case {
        const char* name;
        Value sid;
        Value zones;
        bool converted;
    };
    // Splitting "z1,,z2,z3," at the commas gives z1, an empty piece, z2, z3 and another empty
    // piece; dropping the empty ones leaves three zones.
    const Case cases[] = {
        {"a text of three zones and an empty piece", Value("z1,,z2,z3,"), Value::list({"z1", "z2", "z3"}), true},
        {"one zone as text", Value("z1"), Value::list({"z1"}), true},
        {"a list from the core, as it is", Value::list({"z1", "z2"}), Value::list({"z1", "z2"}), false},
    };
    for (const Case& c : cases) {
        make();
        // Set before init, which passes it on as the third argument: true here, false in the tests
        // that leave the consent alone.
        lib_ads_utils::state().gdpr_consent = true;
        a->init(Value::record({{"pid", "app-1"}, {"sid", c.sid}}));
        EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({"app-1", c.zones, true, false})}) << c.name;
        // The list also replaces the text in the stored parameters, so later readers of
        // init_params() see one form.
        EXPECT_EQ(a->init_params()["sid"], c.zones) << c.name;
        auto logs = take_logs("LIB_ADS_ADCOLONY", "adcolony");
        EXPECT_EQ(logs.wrote("Convert zones to table"), c.converted) << c.name;
        EXPECT_EQ(logs.analytics, std::vector<std::string>{"init"}) << c.name;
    }
}

TEST_F(Adcolony, TheZoneListIsDumpedUnderItsTitle) {
    make();
    a->init(Value::record({{"pid", "app-1"}, {"sid", "z1,z2"}}));
    bool dumped = false;
    // Looks for the title at the start of a line and leaves the layout of the dump open.
    for (const auto& l : eng::console().take()) dumped = dumped || l.rfind("adcolony zones", 0) == 0;
    EXPECT_TRUE(dumped);
}

TEST_F(Adcolony, TheCoreGivesEveryAdcolonyHookZoneInTheDocumentsOrder) {
    make();
    run_core(eng::parse_json(R"({"a": "mivoria", "h": "new_patient", "s": {"play": [
        {"p": "adcolony", "pid": "app-1", "sid": "zone-b", "ty": "rewarded_video", "pr": 1, "v": "3"},
        {"p": "adcolony", "pid": "app-2", "sid": "zone-a", "ty": "interstitial", "pr": 2, "v": "3"}]}})"),
             2000);
    // Both hooks add their zone whatever their ad type, and zone-b stays ahead of zone-a, so the
    // list is not sorted. The app id is the first hook's; app-2 is not sent.
    EXPECT_EQ(args_of(*plug, "init"),
              std::vector<Value>{Value::list({"app-1", Value::list({"zone-b", "zone-a"}), false, false})});
}

TEST_F(Adcolony, WithoutPidOrSidTheOneInitialisationIsSpentAndTheListenerRegistered) {
    for (const Value& params : {Value::record({{"pid", "app-1"}}), Value::record({{"sid", "z1"}}), Value::record()}) {
        make();
        a->init(params);
        // The flag is set even though the parameters were incomplete, so a caller must have both
        // pid and sid at the first init.
        EXPECT_EQ(a->initialized, std::optional<bool>(true));
        // SetDebugMode comes from making the adapter; init itself called nothing.
        EXPECT_EQ(functions(*plug), std::vector<std::string>{"SetDebugMode"});
        EXPECT_EQ(eng::rt().events.count("AdColonyEvent"), 1u);
        // A complete second init is turned away by the flag and does not reach the plug-in.
        a->init(Value::record({{"pid", "app-1"}, {"sid", "z1"}}));
        EXPECT_TRUE(args_of(*plug, "init").empty());
    }
}

TEST_F(Adcolony, TheTestModeAfterInitExceptOnItunesAndAgainWhenThePluginHasStarted) {
    struct Case {
        const char* target;
        Value test_mode;  // the setting; nil: unset
        // Both lists are running totals of the calls since make(), so after_start repeats what
        // after_init held. On play that is one call, then two; on itunes none, then one.
        std::vector<Value> after_init, after_start;
    };
    const Case cases[] = {
        {"play", Value(), {Value::list({false})}, {Value::list({false}), Value::list({false})}},
        {"play", Value(true), {Value::list({true})}, {Value::list({true}), Value::list({true})}},
        {"itunes", Value(true), {}, {Value::list({true})}},
    };
    for (const Case& c : cases) {
        make(c.target);
        // Has to precede init, which reads the setting on play. An unset one is sent as false.
        settings().set("ads_test_mode", c.test_mode);
        a->init(Value::record({{"pid", "app-1"}, {"sid", "z1"}}));
        EXPECT_EQ(args_of(*plug, "set_test_mode"), c.after_init) << c.target;
        answer("init", "success");
        EXPECT_EQ(args_of(*plug, "set_test_mode"), c.after_start) << c.target;
        // The plug-in's start is handled inside the adapter and is not passed on to listeners.
        EXPECT_TRUE(heard.empty());
    }
}

TEST_F(Adcolony, LoadsNeedAZoneAndPassItWithTheAppId) {
    make();
    a->init(Value::record({{"pid", "app-1"}, {"sid", "zone-1"}}));
    // Throws away init's own entry, so the lists below hold the loads alone.
    take_logs("", "");
    const Value no_zone = Value::record({{"p", "adcolony"}, {"pid", "app-1"}});
    a->load_interstitial(no_zone);
    a->load_rewarded_video(no_zone);
    // A load without a zone stops before its analytics, so it is not counted as a request.
    EXPECT_TRUE(take_logs("", "adcolony").analytics.empty());
    EXPECT_TRUE(args_of(*plug, "load_interstitial").empty());
    EXPECT_TRUE(args_of(*plug, "load_video").empty());
    a->load_interstitial(hook);
    a->load_rewarded_video(hook);
    // The zone comes first and the app id second, the reverse of init's order.
    EXPECT_EQ(args_of(*plug, "load_interstitial"), std::vector<Value>{Value::list({"zone-1", "app-1"})});
    EXPECT_EQ(args_of(*plug, "load_video"), std::vector<Value>{Value::list({"zone-1", "app-1"})});
    EXPECT_EQ(take_logs("", "adcolony").analytics, (std::vector<std::string>{"interstitial_load", "rewarded_load"}));
}

TEST_F(Adcolony, TheInterstitialShowAsksNoReadiness) {
    make();
    a->show_interstitial(hook);
    // No is_interstitial_loaded between the two calls: the adapter leaves it to the plug-in
    // whether there is something to show. Init is not needed either.
    EXPECT_EQ(functions(*plug), (std::vector<std::string>{"SetDebugMode", "show_interstitial"}));
    EXPECT_EQ(take_logs("", "adcolony").analytics, std::vector<std::string>{"interstitial_show"});
}

TEST_F(Adcolony, TheRewardedShowClearsTheRecordBeforeTheShowWhenReady) {
    make();
    a->init(Value::record({{"pid", "app-1"}, {"sid", "zone-1"}}));
    answer("rewardedVideo", "loaded");
    ASSERT_EQ(a->rewarded_video_preloaded, std::optional<bool>(true));
    // Two sources can disagree: the record says loaded since the event, but the plug-in's own
    // answer decides. A refused show keeps the record as it was.
    a->show_rewarded_video(hook);  // the plug-in has none loaded
    EXPECT_TRUE(args_of(*plug, "show_video").empty());
    EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(true));
    // Empty until the handler runs, which tells "not shown" apart from "shown with the record
    // false".
    std::optional<bool> at_show;
    plug->set_result("is_video_loaded", true);
    // Reads the record from inside the plug-in call. A check after the show would find false
    // whichever came first, the clearing or the call.
    plug->set_handler("show_video", [&](const eng::PluginArgs&) {
        at_show = a->rewarded_video_preloaded;
        return Value();
    });
    // The plug-in reports a video by now, so the missing zone alone stops this show.
    a->show_rewarded_video(Value::record({{"pid", "app-1"}}));  // no zone: nothing
    EXPECT_FALSE(at_show.has_value());
    a->show_rewarded_video(hook);
    EXPECT_EQ(at_show, std::optional<bool>(false));
    EXPECT_EQ(args_of(*plug, "show_video"), std::vector<Value>{Value::list({"zone-1"})});
}

TEST_F(Adcolony, WithoutAPluginOnlyLogs) {
    make("calvina", false);
    EXPECT_EQ(a->native_side(), NetworkAdapter::Side::none);
    a->init(Value::record({{"pid", "app-1"}, {"sid", "z1"}}));
    a->load_interstitial(hook);
    a->show_interstitial(hook);
    a->show_rewarded_video(hook);
    EXPECT_FALSE(a->is_rewarded_video_ready(hook));
    a->set_test_mode(true);
    // Not even SetDebugMode is recorded, since there is no plug-in to receive it.
    EXPECT_TRUE(plug->calls().empty());
    auto logs = take_logs("LIB_ADS_ADCOLONY", "adcolony");
    // Init, loads and shows are counted without a plug-in too; the readiness question and the test
    // mode leave no entry.
    EXPECT_EQ(logs.analytics,
              (std::vector<std::string>{"init", "interstitial_load", "interstitial_show", "rewarded_show"}));
    EXPECT_TRUE(logs.wrote("is_rewarded_video_ready: false"));
}

TEST_F(Adcolony, SystemEventsAreOnlyLogged) {
    make();
    for (auto t : {"applicationStart", "applicationSuspend", "applicationResume", "applicationExit"}) {
        a->onSystemEvent(Value::record({{"type", t}}));
        // Logs are taken inside the loop, so each line must come from its own event.
        EXPECT_TRUE(take_logs("LIB_ADS_ADCOLONY", "").wrote(std::string("onSystemEvent: ") + t));
    }
    // After all four events the plug-in has still heard nothing beyond the call from make().
    EXPECT_EQ(functions(*plug), std::vector<std::string>{"SetDebugMode"});
}

TEST_F(Adcolony, ThePanelsColumn) {
    make();
    panel_kit::use_params();
    take_logs("", "");
    const auto group = a->test(10, 20);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->x, 10);
    EXPECT_EQ(group->y, 20);
    // Labels are placed relative to the group, so the offset of 10, 20 does not show in them. Rows
    // are 25 apart within a block and 50 between blocks: 65, 90, 115, then 165.
    EXPECT_EQ(panel_kit::labels(group), (std::vector<panel_kit::Label>{{"Init", 75, 15},
                                                                       {"Load interstitial", 75, 65},
                                                                       {"Show interstitial", 75, 90},
                                                                       {"Interstitial ready", 75, 115},
                                                                       {"Load Rewarded", 75, 165},
                                                                       {"Show Rewarded", 75, 190},
                                                                       {"Rewarded Ready", 75, 215},
                                                                       {"Test mode ON", 75, 265},
                                                                       {"Test mode OFF", 75, 290}}));
    // Building the panel names no id.
    EXPECT_EQ(take_logs("LIB_ADS_ADCOLONY", "").debug, std::vector<std::string>{"Generate test buttons"});
}

TEST_F(Adcolony, ThePanelsButtonsAndThePluginCallsTheyMake) {
    using panel_presses::call;
    // Units of zones of their own, so that a button taking the other's record shows.
    const Value params = panel_presses::sample_with(
        "play", "adcolony",
        {{"interstitial_params", Value::record({{"p", "adcolony"}, {"pid", "app-7"}, {"sid", "zone-i"}})},
         {"rewarded_video_params", Value::record({{"p", "adcolony"}, {"pid", "app-7"}, {"sid", "zone-r"}})}});
    // Expected arguments are read from the same record the panel gets, so the rows follow the
    // sample's ids.
    const Value e = params["play"]["adcolony"];
    const Value init = e["init_params"], inter = e["interstitial_params"], rewarded = e["rewarded_video_params"];
    // Calls are listed in the order they are made. Init wraps the sample's zone text in a list of
    // one and then sends the test mode, as on play; Show Rewarded asks for readiness before it
    // shows. Where a third value is given, it is the line the button logs, and the two readiness
    // buttons word it differently.
    const std::vector<panel_presses::Press> rows = {
        {"Init",
         {call("init", Value::list({init["pid"], Value::list({init["sid"]}), false, false})),
          call("set_test_mode", Value::list({false}))}},
        {"Load interstitial", {call("load_interstitial", Value::list({inter["sid"], inter["pid"]}))}},
        {"Show interstitial", {call("show_interstitial")}},
        {"Interstitial ready", {call("is_interstitial_loaded")}, "Interstitial ready: true"},
        {"Load Rewarded", {call("load_video", Value::list({rewarded["sid"], rewarded["pid"]}))}},
        {"Show Rewarded", {call("is_video_loaded"), call("show_video", Value::list({rewarded["sid"]}))}},
        {"Rewarded Ready", {call("is_video_loaded")}, "video ready: true"},
        {"Test mode ON", {call("set_test_mode", Value::list({true}))}},
        {"Test mode OFF", {call("set_test_mode", Value::list({false}))}},
    };
    panel_presses::expect_presses(
        rows, "LIB_ADS_ADCOLONY",
        [&] {
            // make() goes first because it sets up the plug-in that the results below belong to.
            // Both must be true: with no video loaded, Show Rewarded would end after its question
            // and the readiness lines would not say true.
            make();
            plug->set_result("is_interstitial_loaded", true);
            plug->set_result("is_video_loaded", true);
            panel_kit::use_params(params);
            return a->test(0, 0);
        },
        [&]() -> const eng::SimulatedPlugin& { return *plug; });
}

}  // namespace
