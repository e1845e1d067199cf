// The Avocarrot adapter: its table through the contract suite, its own calls and its debug panel.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_avocarrot.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/panel_presses.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::functions;
using adapter_contract::take_logs;

const std::string kPlugin = "plugin.kavuro.lib_ads.avocarrot";

// Builds the description that the contract suite is instantiated with, so every plug-in event the
// adapter translates needs a row here. A row reads from plug-in to core: ad type and action as
// they arrive, the name logged for it, then the core event with its action and success. For
// example, a "rewardedVideo" with "show_video_aborted" becomes a "video_event" with
// "playback_ended" and success false. The clicked rows leave the core event empty, because a click
// is logged but not passed on.
adapter_contract::Network avocarrot_network() {
    adapter_contract::Network n;
    n.name = "Avocarrot";
    n.target = "play";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_avocarrot::make()); };
    // An empty record is enough here: this adapter's init takes its one argument from the
    // settings, not from the ids.
    n.init_params = Value::record({});
    n.event_name = "AvocarrotEvent";
    n.provider = "avocarrot";
    n.rows = {
        {"interstitial", "loaded", "interstitial_loaded", "interstitial_event", "preload", true},
        {"interstitial", "noads", "interstitial_noads", "interstitial_event", "preload", false, true},
        {"interstitial", "displayed", "interstitial_displayed", "interstitial_event", "displayed"},
        {"interstitial", "closed", "interstitial_closed", "interstitial_event", "closed"},
        {"interstitial", "clicked", "interstitial_clicked", ""},
        {"banner", "loaded", "banner_loaded", "banner_event", "show", true},
        {"banner", "noads", "banner_noads", "banner_event", "show", false},
        {"banner", "clicked", "banner_clicked", ""},
        {"rewardedVideo", "loaded", "rewarded_loaded", "video_event", "preload", true, false, true},
        {"rewardedVideo", "noads", "rewarded_noads", "video_event", "preload", false, false, false},
        {"rewardedVideo", "show_video_started", "rewarded_displayed", "video_event", "displayed"},
        {"rewardedVideo", "show_video_finished", "rewarded_finished", "video_event", "playback_ended", true},
        {"rewardedVideo", "show_video_aborted", "rewarded_aborted", "video_event", "playback_ended", false},
        {"rewardedVideo", "clicked", "rewarded_clicked", ""},
    };
    // Pairs that must produce nothing. "opened" is listed because "displayed" is the action that
    // reports a shown interstitial for this network; the Chartboost table has the two the other
    // way round.
    n.ignored = {{"interstitial", "opened"},
                 {"rewardedVideo", "show_video_error"},
                 {"rewardedVideo", "show_video_cancelled"},
                 {"native_ad", "loaded"}};
    return n;
}

INSTANTIATE_TEST_SUITE_P(Avocarrot, AdapterContract, ::testing::Values(avocarrot_network()),
                         adapter_contract::network_name);

struct Avocarrot : adapter_contract::NetworkTest {
    std::shared_ptr<lib_ads_avocarrot::AvocarrotAdapter> a;

    // Each call replaces the adapter and starts with an empty record of plug-in calls, so a test
    // can call it again to begin afresh.
    void make(const std::string& target = "play") { a = made_on(target, kPlugin, lib_ads_avocarrot::make); }
};

// The plug-in name is handed over on itunes too, so the side of none and the empty call list come
// from the target, not from a plug-in that was left out.
TEST_F(Avocarrot, IsTheRegistrysAdapterAndHasNoPluginOnItunes) {
    start("play");
    ASSERT_TRUE(lib_ads::load_adapter("avocarrot"));
    make("itunes");
    EXPECT_EQ(a->native_side(), NetworkAdapter::Side::none);
    EXPECT_TRUE(plug->calls().empty());
}

TEST_F(Avocarrot, InitPassesTheTestModeAndLoadsNeedThePid) {
    make();
    // The setting is changed after the adapter is built and still reaches the plug-in, so init has
    // to read it at call time.
    settings().set("ads_test_mode", true);
    a->init(Value::record({{"pid", "ignored"}}));
    // A second init must add no call: the expected list below holds a single entry, and its one
    // argument is the test mode, with the pid left out.
    a->init(Value::record());
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({true})});
    // This record has neither yAlign nor size, so "top" and "small" in the expected call are the
    // adapter's defaults.
    a->load_banner(Value::record({{"p", "avocarrot"}, {"pid", "unit-1"}}));
    EXPECT_EQ(args_of(*plug, "load_banner"), std::vector<Value>{Value::list({"unit-1", "top", "small"})});
    // Without a pid the load stops before the plug-in is called.
    a->load_interstitial(Value::record({{"p", "avocarrot"}}));
    EXPECT_TRUE(args_of(*plug, "load_interstitial").empty());
}

// The stored flag does not decide a show; the plug-in's own answer does. With the flag true but no
// readiness answer set, nothing is shown and the flag stays true. Once is_video_ready answers
// true, the show goes out and the flag drops to false, since the video has been used up.
TEST_F(Avocarrot, TheRewardedShowFollowsThePluginsReadiness) {
    make();
    a->rewarded_video_preloaded = true;
    a->show_rewarded_video();
    EXPECT_TRUE(args_of(*plug, "show_video").empty());
    EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(true));
    plug->set_result("is_video_ready", true);
    a->show_rewarded_video();
    EXPECT_EQ(args_of(*plug, "show_video").size(), 1u);
    EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false));
}

TEST_F(Avocarrot, TheAsyncReadinessStoresTheAnswer) {
    make();
    a->is_rewarded_video_ready_check_async();
    // The plug-in receives a callback rather than returning an answer, so the test plays the
    // plug-in's part and calls it by hand. The size check comes first because cbs[0] must exist.
    auto cbs = plug->last_callbacks("is_video_loaded");
    ASSERT_EQ(cbs.size(), 1u);
    cbs[0](Value(true));
    EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(true));
    EXPECT_TRUE(take_logs("LIB_ADS_AVOCARROT", "").wrote("is_rewarded_video_ready_check_native: true"));
}

TEST_F(Avocarrot, ThePanelsColumn) {
    make();
    panel_kit::use_params();
    // Drops what the setup logged, so the last check sees the lines written by test() alone.
    take_logs("", "");
    const auto group = a->test(10, 20);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->x, 10);
    EXPECT_EQ(group->y, 20);
    // Label positions do not include the group's offset of 10, 20. Buttons within a section are 25
    // apart and a new section starts 50 lower: 65 to 90 inside the banner section, then 140 for
    // the interstitial one.
    EXPECT_EQ(panel_kit::labels(group), (std::vector<panel_kit::Label>{{"Init", 75, 15},
                                                                       {"Show banner", 75, 65},
                                                                       {"Hide banner", 75, 90},
                                                                       {"Load interstitial", 75, 140},
                                                                       {"Show interstitial", 75, 165},
                                                                       {"Load Rewarded", 75, 215},
                                                                       {"Show Rewarded", 75, 240},
                                                                       {"Rewarded Ready", 75, 265},
                                                                       {"Set Test Devices", 75, 315},
                                                                       {"List Test Devices", 75, 340},
                                                                       {"Clear Test Devices", 75, 365}}));
    // Building the panel names no id.
    EXPECT_EQ(take_logs("LIB_ADS_AVOCARROT", "").debug, std::vector<std::string>{"Generate test buttons"});
}

TEST_F(Avocarrot, ThePanelsButtonsAndThePluginCallsTheyMake) {
    using panel_presses::call;
    // The panel's own records, not the hook-like ones of the other networks.
    const Value e = panel_kit::sample_entry("play", "avocarrot");
    const Value banner = e["banner"], inter = e["interstitial"], rewarded = e["rewarded"];
    make();
    const Value devices = lib_ads_utils::get_test_devices();
    // With an empty device list, Set Test Devices and Clear Test Devices would send the same
    // arguments and the rows could not tell them apart.
    ASSERT_GT(devices.size(), 0u);
    // Each row gives a label, the plug-in calls its press must make in order, and sometimes a text
    // to be logged. The two show buttons ask for readiness before they show. Init expects false
    // because ads_test_mode is not switched on here.
    const std::vector<panel_presses::Press> rows = {
        {"Init", {call("init", Value::list({false}))}},
        {"Show banner", {call("load_banner", Value::list({banner["pid"], banner["yAlign"], banner["size"]}))}},
        {"Hide banner", {call("hide_banner")}},
        {"Load interstitial", {call("load_interstitial", Value::list({inter["pid"]}))}},
        {"Show interstitial", {call("is_interstitial_ready"), call("show_interstitial")}},
        {"Load Rewarded", {call("load_video", Value::list({rewarded["pid"]}))}},
        {"Show Rewarded", {call("is_video_ready"), call("show_video")}},
        {"Rewarded Ready", {call("is_video_ready")}, "video ready: true"},
        {"Set Test Devices", {call("set_test_devices", Value::list({devices}))}},
        {"List Test Devices", {call("list_test_devices")}},
        {"Clear Test Devices", {call("set_test_devices", Value::list({Value::list()}))}},
    };
    // The plug-in is passed as a function because the builder calls make(), after which an earlier
    // reference would no longer be the one to inspect.
    panel_presses::expect_presses(
        rows, "LIB_ADS_AVOCARROT",
        [&] {
            make();
            // Both readiness answers must be true, or the show buttons would stop after their
            // question and the second expected call would be missing.
            plug->set_result("is_interstitial_ready", true);
            plug->set_result("is_video_ready", true);
            panel_kit::use_params();
            return a->test(0, 0);
        },
        [&]() -> const eng::SimulatedPlugin& { return *plug; });
    // The test-device buttons call nothing a plug-in does not offer.
    a = made_on("play", kPlugin, lib_ads_avocarrot::make,
                Value::record({{"functions", Value::record({{"SetDebugMode", Value::record()}})}}));
    panel_kit::use_params();
    const auto group = a->test(0, 0);
    for (auto label : {"Set Test Devices", "List Test Devices", "Clear Test Devices"}) panel_kit::press(group, label);
    // The one recorded call comes from setting the adapter up; the three presses add nothing, as
    // this plug-in's script offers no test-device function.
    EXPECT_EQ(functions(*plug), std::vector<std::string>{"SetDebugMode"});
}

}  // namespace
