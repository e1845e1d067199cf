// The StartApp adapter: its table through the contract suite, and its own calls.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_startapp.hpp"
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

// Drives the StartApp adapter against a plug-in double that records calls and returns scripted
// results. A table of plug-in events goes to the shared contract suite, while the fixture tests
// build the adapter with make, call it directly and compare what the double recorded. The panel
// tests also install their parameters before they ask for a panel, because without them test
// returns null.
const std::string kPlugin = "plugin.kavuro.lib_ads.startapp";

adapter_contract::Network startapp_network() {
    adapter_contract::Network n;
    n.name = "StartApp";
    // The contract has to run on play, since the adapter has no plug-in side on itunes.
    n.target = "play";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_startapp::make()); };
    n.init_params = Value::record({{"pid", "200000001"}});
    n.event_name = "StartAppEvent";
    n.provider = "startapp";
    // The plug-in's "opened" becomes the "displayed" action for an interstitial. Finished, failed
    // and aborted rewarded playbacks share the action "playback_ended", and the flag after it
    // separates them: true for finished, false for the other two.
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
    n.ignored = {{"interstitial", "displayed"}, {"rewardedVideo", "closed"}, {"native_ad", "loaded"}};
    return n;
}

INSTANTIATE_TEST_SUITE_P(StartApp, AdapterContract, ::testing::Values(startapp_network()),
                         adapter_contract::network_name);

// The adapter is kept by its concrete type so that tests can read members such as initialized and
// rewarded_video_preloaded. It is null until make has run.
struct StartApp : adapter_contract::NetworkTest {
    std::shared_ptr<lib_ads_startapp::StartAppAdapter> a;

    void make(const std::string& target = "play") { a = made_on(target, kPlugin, lib_ads_startapp::make); }
};

TEST_F(StartApp, IsTheRegistrysAdapterAndHasNoPluginOnItunes) {
    start("play");
    ASSERT_TRUE(lib_ads::load_adapter("startapp"));
    make("itunes");
    EXPECT_EQ(a->native_side(), NetworkAdapter::Side::none);
    // Even SetDebugMode is absent, the call that building the adapter on play does produce.
    EXPECT_TRUE(plug->calls().empty());
}

// The first init counts even with no pid: it registers the listener and sets initialized. The
// second call does bring a pid, yet no init reaches the plug-in, because the adapter already takes
// itself as initialised.
TEST_F(StartApp, AFirstInitWithoutPidSpendsTheInitialisation) {
    make();
    a->init(Value::record());
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    EXPECT_EQ(eng::rt().events.count("StartAppEvent"), 1u);
    a->init(Value::record({{"pid", "200000001"}}));
    EXPECT_TRUE(args_of(*plug, "init").empty());
}

TEST_F(StartApp, NoCallCarriesAnIdAndTheBannerDefaultsToTop) {
    make();
    a->load_banner();
    a->load_interstitial();
    a->load_rewarded_video();
    a->show_rewarded_video();
    EXPECT_EQ(args_of(*plug, "load_banner"), std::vector<Value>{Value::list({"top"})});
    // The list is exact and in call order. SetDebugMode comes from make, and the rewarded show
    // ends at is_video_loaded because the double has not been told to answer true yet, so no
    // show_video follows.
    EXPECT_EQ(functions(*plug), (std::vector<std::string>{"SetDebugMode", "load_banner", "load_interstitial",
                                                          "load_video", "is_video_loaded"}));
    plug->set_result("is_video_loaded", true);
    // Set by hand because no "loaded" event is sent here. Starting from true proves that the false
    // checked below was written by the show.
    a->rewarded_video_preloaded = true;
    a->show_rewarded_video();
    EXPECT_EQ(args_of(*plug, "show_video").size(), 1u);
    EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false));
}

// --- The debug panel -----------------------------------------------------------------------------

using panel_presses::call;
using panel_presses::Column;
using panel_presses::Press;

// The panel reads the id under "app_id" and as a number, and Init hands it to the plug-in as that
// number.
const Value kPanelParams = eng::parse_json(R"({"app_id": 201234567})");

TEST_F(StartApp, ThePanelsColumn) {
    make();
    EXPECT_EQ(a->test(0, 0), nullptr);
    EXPECT_TRUE(take_logs("LIB_ADS_STARTAPP", "").wrote("no test parameters for play"));
    panel_kit::use_params(panel_presses::params_for("play", "startapp", kPanelParams));
    auto panel = a->test(10, 20);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->x, 10);
    EXPECT_EQ(panel->y, 20);
    // Offsets are relative to the panel, so they do not change with its position of 10, 20.
    // Buttons within a group are 25 apart and a new group starts 50 further down, as in 65, 90,
    // then 140.
    EXPECT_EQ(panel_kit::labels(panel), panel_presses::column({{"Init", 15},
                                                               {"Show banner", 65},
                                                               {"Hide banner", 90},
                                                               {"Load interstitial", 140},
                                                               {"Show interstitial", 165},
                                                               {"Interstitial ready", 190},
                                                               {"Load Rewarded", 240},
                                                               {"Show Rewarded", 265},
                                                               {"Rewarded Ready", 290}}));
}

TEST_F(StartApp, ThePanelsButtonsReachTheirPluginCalls) {
    make();
    panel_kit::use_params(panel_presses::params_for("play", "startapp", kPanelParams));
    auto panel = a->test(0, 0);
    ASSERT_TRUE(panel);
    // Both answers must be true before the presses: the ready buttons log them, and Show Rewarded
    // goes on to show_video only after a positive is_video_loaded.
    plug->set_result("is_interstitial_loaded", true);
    plug->set_result("is_video_loaded", true);
    panel_presses::press_all(panel, *plug, "LIB_ADS_STARTAPP",
                             {
                                 {"Init", {call("init", Value::list({201234567}))}},
                                 {"Show banner", {call("load_banner", Value::list({"top"}))}},
                                 {"Hide banner", {call("hide_banner")}},
                                 {"Load interstitial", {call("load_interstitial")}},
                                 {"Show interstitial", {call("show_interstitial")}},
                                 {"Interstitial ready", {call("is_interstitial_loaded")}, "interstitial ready: true"},
                                 {"Load Rewarded", {call("load_video")}},
                                 {"Rewarded Ready", {call("is_video_loaded")}, "video ready: true"},
                                 {"Show Rewarded", {call("is_video_loaded"), call("show_video")}},
                             });
}

TEST_F(StartApp, ThePanelNeverPrintsTheAppId) {
    make();
    panel_kit::use_params(panel_presses::params_for("play", "startapp", kPanelParams));
    auto panel = a->test(0, 0);
    ASSERT_TRUE(panel);
    for (const auto& l : panel_kit::labels(panel)) panel_kit::press(panel, l.label);
    const auto lines = eng::console().take();
    // Output must exist before its content is checked, otherwise a silent panel would pass the
    // loop without testing anything.
    EXPECT_FALSE(lines.empty());
    for (const auto& line : lines) EXPECT_EQ(line.find("201234567"), std::string::npos) << line;
}

}  // namespace
