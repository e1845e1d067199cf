// The Mobvista adapter: its status table through the contract suite, the network key at init,
// the skippable video answered under type "interstitial", the rewarded show by tid and sid, and
// the documents' "mobvista3" served by this adapter.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "frame/utils.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_mobvista.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/panel_presses.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;
using lib_ads_mobvista::MobvistaAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::functions;
using adapter_contract::take_logs;

// Used for the contract record and by make(). The test that removes the network key uses it
// directly, since it must change the settings before the adapter is built.
const std::string kPlugin = "plugin.kavuro.lib_ads.mobvista";

// The rewarded video's "displayed" comes from "show_video_started" here, not from "opened", and no
// rewarded "closed" is passed on. A listener therefore gets "playback_ended" as the last event of
// a rewarded video and must not wait for a close.
adapter_contract::Network mobvista_network() {
    adapter_contract::Network n;
    n.name = "Mobvista";
    n.target = "play";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_mobvista::make()); };
    // Three ids, unlike the networks that do with two: the pid goes to the init, the sid to the
    // loads, and the rewarded show needs the tid as well.
    n.init_params = Value::record({{"pid", "app-1"}, {"sid", "unit-1"}, {"tid", "placement-1"}});
    n.event_name = "MobvistaEvent";
    n.provider = "mobvista";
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
    // "skippableVideo" and "interstitial_video" are ignored as types because the skippable video
    // is answered under "interstitial". Mapping them too would open a second way for the same
    // unit.
    n.ignored = {{"rewardedVideo", "closed"},      {"banner", "loaded"},
                 {"native_ad", "loaded"},          {"skippableVideo", "loaded"},
                 {"interstitial_video", "loaded"}, {"rewardedVideo", "opened"}};
    return n;
}

// Puts the table through the shared suite. What depends on ids, settings or time has its own tests
// below.
INSTANTIATE_TEST_SUITE_P(Mobvista, AdapterContract, ::testing::Values(mobvista_network()),
                         adapter_contract::network_name);

// The concrete type gives the tests access to rewarded_video_preloaded, network_key() and
// native_side().
struct Mobvista : adapter_contract::NetworkTest {
    std::shared_ptr<MobvistaAdapter> a;
    // A complete hook. Tests that examine a missing id build their own shorter record, so that
    // this one can serve for the init and the good case.
    const Value hook = Value::record({{"p", "mobvista"}, {"pid", "app-1"}, {"sid", "unit-1"}, {"tid", "placement-1"}});

    // The optional script tells the plug-in what to answer by itself and when. Without one, the
    // tests send the statuses by hand or set single results.
    void make(const std::string& target = "play", bool plugin = true, const Value& script = Value()) {
        a = made_on(target, plugin ? kPlugin : "", lib_ads_mobvista::make, script);
    }
};

TEST_F(Mobvista, IsTheRegistrysMobvistaAdapter) {
    start("play");
    auto rec = lib_ads::load_adapter("mobvista");
    ASSERT_TRUE(rec);
    // The list has both the plain video and the rewarded one. They are separate units to the core,
    // and their plug-in calls are easy to confuse: load_video() here is not the plug-in's
    // "load_video".
    for (auto m : {"init", "load_interstitial", "show_interstitial", "load_video", "show_video", "load_rewarded_video",
                   "show_rewarded_video", "is_rewarded_video_ready", "onSystemEvent"})
        EXPECT_TRUE(lib_ads::offers(*rec, m)) << m;
    for (auto m : {"load_banner", "hide_banner", "load_panel"}) EXPECT_FALSE(lib_ads::offers(*rec, m)) << m;
}

TEST_F(Mobvista, InitPassesTheNetworkKeyAfterTheAppId) {
    make();
    // The key is read from the settings the adapter uses, so the expected call follows a change of
    // the setting. The checks after it concern its shape alone, 32 lowercase hexadecimal digits.
    const std::string key = settings()[lib_ads_mobvista::kNetworkKeySetting].as_text();
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    lib_ads_utils::state().gdpr_request = true;
    a->init(hook);
    // The key comes directly after the app id. The last value follows the gdpr_request set above;
    // the third stays false because no consent was given.
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({"app-1", key, false, true})});
    EXPECT_EQ(take_logs("", "mobvista").analytics, std::vector<std::string>{"init"});
    // The key is a secret of ours: a debug dump of the settings masks it.
    bool masked = false;
    // The line is compared whole, so it proves both that the setting is listed under its name and
    // that its value is replaced by the mask.
    for (const auto& l : utils::print_r_lines(settings())) masked = masked || l == "[ads_mobvista_network_key] => ***";
    EXPECT_TRUE(masked);
}

TEST_F(Mobvista, WithoutTheNetworkKeyThereIsNoNativeInitAndALine) {
    // make() is not used here because it would build the adapter while the key is still set. The
    // key is erased first, and the adapter is made afterwards.
    with_plugin("play", kPlugin);
    settings().erase(lib_ads_mobvista::kNetworkKeySetting);
    a = lib_ads_mobvista::make();
    a->init(hook);
    EXPECT_TRUE(args_of(*plug, "init").empty());
    EXPECT_TRUE(take_logs("LIB_ADS_MOBVISTA", "")
                    .wrote("init: no network key (setting ads_mobvista_network_key), the plug-in is not initialised"));
    // The missing key stops the native call and nothing else: the initialisation counts as done
    // and the listener is in place. Supplying the key later to this adapter would not bring the
    // call back.
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    EXPECT_EQ(eng::rt().events.count("MobvistaEvent"), 1u);
}

TEST_F(Mobvista, InitWithoutPidSpendsTheOneInitialisation) {
    make();
    // The first call has no pid and still uses up the initialisation, so the complete hook after
    // it has no effect. Whoever calls init must have the pid at the first attempt.
    a->init(Value::record({{"sid", "unit-1"}}));
    a->init(hook);
    EXPECT_TRUE(args_of(*plug, "init").empty());
    EXPECT_EQ(eng::rt().events.count("MobvistaEvent"), 1u);
}

TEST_F(Mobvista, LoadsNeedASidAndShowsPassNoIds) {
    make();
    // The pid and tid are present, so the missing sid is the single reason for the refusal.
    const Value no_sid = Value::record({{"p", "mobvista"}, {"pid", "app-1"}, {"tid", "placement-1"}});
    a->load_interstitial(no_sid);
    a->load_video(no_sid);
    a->load_rewarded_video(no_sid);
    EXPECT_EQ(functions(*plug), std::vector<std::string>{"SetDebugMode"});
    // A load without a sid leaves no analytics action either. It ends before the action is logged,
    // unlike a refused rewarded show, which is logged.
    EXPECT_TRUE(take_logs("", "mobvista").analytics.empty());
    a->load_interstitial(hook);
    a->load_video(hook);
    a->load_rewarded_video(hook);
    a->show_interstitial(hook);
    EXPECT_TRUE(a->show_video(hook));
    // Shows how the names shift on the way to the plug-in: load_video() calls
    // "load_skippable_video", and load_rewarded_video() calls "load_video". No readiness question
    // stands between the loads and the two shows.
    EXPECT_EQ(functions(*plug), (std::vector<std::string>{"SetDebugMode", "load_interstitial", "load_skippable_video",
                                                          "load_video", "show_interstitial", "show_skippable_video"}));
    // The loads pass the sid alone, though the hook also has a pid and a tid.
    for (auto fn : {"load_interstitial", "load_skippable_video", "load_video"})
        EXPECT_EQ(args_of(*plug, fn), std::vector<Value>{Value::list({"unit-1"})}) << fn;
    for (auto fn : {"show_interstitial", "show_skippable_video"})
        EXPECT_EQ(args_of(*plug, fn), std::vector<Value>{Value::list()}) << fn;
    EXPECT_EQ(take_logs("", "mobvista").analytics,
              (std::vector<std::string>{"interstitial_load", "video_load", "rewarded_load", "interstitial_show",
                                        "video_show"}));
}

TEST_F(Mobvista, TheSkippableVideoIsAnsweredUnderTypeInterstitial) {
    // The plug-in reports the skippable video's load and show as an interstitial's.
    make("play", true, eng::parse_json(R"({"offers_all": true, "functions": {
        "load_skippable_video": {"events": [{"name": "MobvistaEvent", "provider": "mobvista",
                                             "type": "interstitial", "status": "loaded", "after_ms": 500}]},
        "show_skippable_video": {"events": [{"name": "MobvistaEvent", "provider": "mobvista",
                                             "type": "interstitial", "status": "opened"},
                                            {"name": "MobvistaEvent", "provider": "mobvista",
                                             "type": "interstitial", "status": "closed", "after_ms": 3000}]}}})"));
    // Adds the listener before the load, as the scripted answers would otherwise go unheard.
    a->init(hook);
    a->load_video(Value::record({{"p", "mobvista"}, {"sid", "video-1"}, {"ty", "interstitial_video"}}));
    // The answer is set for 500 ms after the load, so nothing may arrive until the clock is moved.
    EXPECT_TRUE(heard.empty());
    eng::rt().advance(500);
    ASSERT_EQ(heard.size(), 1u);
    // The hook was of type "interstitial_video", yet the event is an interstitial's. Code that
    // waits for the skippable video has to listen for "interstitial_event", as no type of its own
    // comes back.
    EXPECT_EQ(heard[0]["name"], Value("interstitial_event"));
    EXPECT_EQ(heard[0]["action"], Value("preload"));
    EXPECT_EQ(heard[0]["success"], Value(true));
    // No hook is needed, since this show passes no ids to the plug-in.
    a->show_video(Value());
    // "opened" has no delay and "closed" comes at 3000 ms, so this one step brings both. With the
    // load's answer that makes three events.
    eng::rt().advance(3000);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[1]["action"], Value("displayed"));
    EXPECT_EQ(heard[2]["action"], Value("closed"));
}

TEST_F(Mobvista, TheRewardedShowNeedsTidSidAndReadiness) {
    // Separates the readiness the plug-in reports from the ids in the hook, so that a case can
    // fail for one reason at a time.
    struct Case {
        const char* name;
        Value hook;
        bool ready;
        bool shown;
    };
    const Case cases[] = {
        {"ready with tid and sid", Value::record({{"tid", "placement-1"}, {"sid", "unit-1"}}), true, true},
        {"no tid", Value::record({{"sid", "unit-1"}}), true, false},
        {"an empty tid counts as given", Value::record({{"tid", ""}, {"sid", "unit-1"}}), true, true},
        {"no sid", Value::record({{"tid", "placement-1"}}), true, false},
        {"not ready", Value::record({{"tid", "placement-1"}, {"sid", "unit-1"}}), false, false},
    };
    for (const Case& c : cases) {
        // A new adapter for every case: a successful show clears the preloaded mark, and the next
        // case would otherwise start from that state.
        make();
        // The init takes the fixture's complete hook and not the case's, so a missing id affects
        // the show alone.
        a->init(hook);
        // This status sets rewarded_video_preloaded to true. In the "not ready" case the mark is
        // thus true while the plug-in says no, and the plug-in's answer decides.
        emit("MobvistaEvent", "mobvista", "rewardedVideo", "loaded");
        plug->set_result("is_video_loaded", c.ready);
        take_logs("", "");
        a->show_rewarded_video(c.hook);
        const auto shows = args_of(*plug, "show_video");
        if (c.shown) {
            // The tid goes first and the sid second, here "placement-1" before "unit-1". The
            // reverse of the usual order is easy to get wrong, as both are plain text.
            EXPECT_EQ(shows, std::vector<Value>{Value::list({c.hook["tid"], c.hook["sid"]})}) << c.name;
            EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false)) << c.name;
        } else {
            EXPECT_TRUE(shows.empty()) << c.name;
            // A refused show leaves the mark untouched, so the loaded video still counts as there
            // for a later attempt.
            EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(true)) << c.name;
        }
        // The action is logged in all cases, shown or refused, so it counts requests.
        EXPECT_EQ(take_logs("", "mobvista").analytics, std::vector<std::string>{"rewarded_show"}) << c.name;
    }
}

TEST_F(Mobvista, WithoutAPluginOnlyLogsAndTheSkippableShowAnswersFalse) {
    make("calvina", false);
    EXPECT_EQ(a->native_side(), NetworkAdapter::Side::none);
    a->init(hook);
    a->load_video(hook);
    // The false answer tells the caller that no event will follow; with a plug-in the same call
    // answers true.
    EXPECT_FALSE(a->show_video(hook));
    EXPECT_FALSE(a->is_rewarded_video_ready(hook));
    // Not even the debug mode was set, so the adapter looks for the plug-in before its very first
    // call.
    EXPECT_TRUE(plug->calls().empty());
    // The analytics actions do not depend on the plug-in. The readiness question adds none, which
    // leaves three for four calls after the building.
    EXPECT_EQ(take_logs("", "mobvista").analytics, (std::vector<std::string>{"init", "video_load", "video_show"}));
}

// The document names both ids with different pids, so the outcome shows which one was used.
// "app-1" belongs to "mobvista3", and that hook must be the survivor although the plain "mobvista"
// comes first.
TEST_F(Mobvista, TheDocumentsMobvista3IsServedByThisAdapterAndTheOldIdByNone) {
    make();
    run_core(eng::parse_json(R"({"a": "mivoria", "h": "new_patient", "s": {"play": [
        {"p": "mobvista", "pid": "app-0", "sid": "unit-0", "ty": "interstitial", "pr": 1, "v": "3"},
        {"p": "mobvista3", "pid": "app-1", "sid": "unit-1", "ty": "interstitial", "pr": 2, "v": "3"}]}})"),
             2000, [] {
                 // The stores keep Mobvista off; a build that turns it on gets this adapter.
                 lib_ads::state().provider_set["mobvista"] = "lib_ads.lib_ads_mobvista";
             });
    EXPECT_EQ(
        args_of(*plug, "init"),
        std::vector<Value>{Value::list({"app-1", settings()[lib_ads_mobvista::kNetworkKeySetting], false, false})});
    // The surviving hook is renamed to "mobvista". This matters because the adapter's events carry
    // that provider; under the old name the awaited provider would not match the one that answers.
    const auto& hooks = lib_ads::state().road_map[lib_ads::Unit::interstitial].hooks;
    ASSERT_EQ(hooks.size(), 1u);
    EXPECT_EQ(hooks[0]["p"], Value("mobvista"));
    EXPECT_EQ(hooks[0]["pid"], Value("app-1"));
    emit("MobvistaEvent", "mobvista", "interstitial", "loaded");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["provider"], hooks[0]["p"]) << "the answer names the awaited provider";
}

// --- The debug panel -----------------------------------------------------------------------------

using panel_presses::call;
using panel_presses::Column;
using panel_presses::Press;

// The app key stands for any secret of the record: the panel's dump masks it.
const Value kPanelParams = eng::parse_json(R"({
    "interstitial_params": {"pid": "mv-app", "sid": "mv-0", "app_key": "KEY-mv-77"},
    "video_params": {"pid": "mv-app", "sid": "mv-1"},
    "rewarded_video_params": {"pid": "mv-app", "sid": "mv-2", "tid": "mv-tid"}})");

TEST_F(Mobvista, ThePanelsColumn) {
    make();
    EXPECT_EQ(a->test(0, 0), nullptr);
    EXPECT_TRUE(take_logs("LIB_ADS_MOBVISTA", "").wrote("no test parameters for play"));
    panel_kit::use_params(panel_presses::params_for("play", "mobvista", kPanelParams));
    auto panel = a->test(10, 20);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->x, 10);
    EXPECT_EQ(panel->y, 20);
    // Steps of 25 within a group and 50 between groups: the interstitial buttons at 65, 90 and
    // 115, the video group from 115 + 50 = 165, the rewarded group from 215 + 50 = 265.
    EXPECT_EQ(panel_kit::labels(panel), panel_presses::column({{"Init", 15},
                                                               {"Load interstitial", 65},
                                                               {"Show interstitial", 90},
                                                               {"Interstitial Ready", 115},
                                                               {"Load Video", 165},
                                                               {"Show Video", 190},
                                                               {"Video Ready", 215},
                                                               {"Load Rewarded", 265},
                                                               {"Show Rewarded", 290},
                                                               {"Rewarded Ready", 315}}));
}

TEST_F(Mobvista, ThePanelsButtonsReachTheirPluginCalls) {
    make();
    panel_kit::use_params(panel_presses::params_for("play", "mobvista", kPanelParams));
    auto panel = a->test(0, 0);
    ASSERT_TRUE(panel);
    // Three separate questions, one per format. If the answer for "is_video_loaded" were missing,
    // "Show Rewarded" would end after its question.
    for (auto fn : {"is_interstitial_loaded", "is_skippable_video_loaded", "is_video_loaded"})
        plug->set_result(fn, true);
    // The presses need not follow the column's order, as buttons are found by label. The rewarded
    // calls use "mv-2" for the load and the readiness, and the show adds the tid in front:
    // {"mv-tid", "mv-2"}. The interstitial and skippable readiness calls take no ids.
    panel_presses::press_all(
        panel, *plug, "LIB_ADS_MOBVISTA",
        {
            {"Init", {call("init", Value::list({"mv-app", a->network_key(), false, false}))}},
            {"Load interstitial", {call("load_interstitial", Value::list({"mv-0"}))}},
            {"Show interstitial", {call("show_interstitial")}},
            {"Interstitial Ready", {call("is_interstitial_loaded")}, "interstitial ready: true"},
            {"Load Video", {call("load_skippable_video", Value::list({"mv-1"}))}},
            {"Show Video", {call("show_skippable_video")}},
            {"Video Ready", {call("is_skippable_video_loaded")}, "skippable video ready: true"},
            {"Load Rewarded", {call("load_video", Value::list({"mv-2"}))}},
            {"Rewarded Ready", {call("is_video_loaded", Value::list({"mv-2"}))}, "video ready: true"},
            {"Show Rewarded",
             {call("is_video_loaded", Value::list({"mv-2"})), call("show_video", Value::list({"mv-tid", "mv-2"}))}},
        });
}

TEST_F(Mobvista, ThePanelDumpsItsRecordWithTheKeyMasked) {
    make();
    panel_kit::use_params(panel_presses::params_for("play", "mobvista", kPanelParams));
    auto panel = a->test(0, 0);
    ASSERT_TRUE(panel);
    // All buttons are pressed, so a button that wrote the record or its own parameters to the
    // console would be caught as well as the dump made by the panel.
    for (const auto& l : panel_kit::labels(panel)) panel_kit::press(panel, l.label);
    bool masked = false;
    for (const auto& line : eng::console().take()) {
        // The key must be absent from all lines, not just from the one that names it.
        EXPECT_EQ(line.find("KEY-mv-77"), std::string::npos) << line;
        masked = masked || line.find("[app_key] => ***") != std::string::npos;
    }
    // Without this check the test would also pass if nothing had been dumped at all; a masked
    // entry proves that the record was printed.
    EXPECT_TRUE(masked);
}

}  // namespace
