// The OneMobile adapter: its status table through the contract suite, the Android-only plug-in,
// the init that waits for a pid, loads by pid and sid, and the banner's defaults.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_onemobile.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/panel_presses.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;
using lib_ads_onemobile::OnemobileAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::functions;
using adapter_contract::take_logs;

// The fixture installs this plug-in on iTunes too, which lets a test show that the adapter leaves
// it alone there.
const std::string kPlugin = "plugin.kavuro.lib_ads.onemobile";

// Describes the network to the shared contract suite. It has interstitials and banners but no
// rewarded video, so it has no rows with readiness.
adapter_contract::Network onemobile_network() {
    adapter_contract::Network n;
    n.name = "Onemobile";
    n.target = "play";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_onemobile::make()); };
    // The pid is required here: without one, init leaves the adapter open and registers no
    // listener, so no event could reach the rows below.
    n.init_params = Value::record({{"pid", "site-1"}, {"sid", "placement-1"}});
    n.event_name = "OnemobileEvent";
    n.provider = "onemobile";
    // A row starts with the ad type and the status as the plug-in sends them, and the fourth field
    // is the event for the game, empty for a click. Omitted trailing fields take their defaults;
    // the interstitial noads row alone sets the seventh.
    n.rows = {
        {"interstitial", "loaded", "interstitial_loaded", "interstitial_event", "preload", true},
        {"interstitial", "noads", "interstitial_noads", "interstitial_event", "preload", false, true},
        {"interstitial", "opened", "interstitial_displayed", "interstitial_event", "displayed"},
        {"interstitial", "closed", "interstitial_closed", "interstitial_event", "closed"},
        {"interstitial", "clicked", "interstitial_clicked", ""},
        {"banner", "loaded", "banner_loaded", "banner_event", "show", true},
        {"banner", "noads", "banner_noads", "banner_event", "show", false},
        {"banner", "clicked", "banner_clicked", ""},
    };
    // Rewarded statuses are listed because the adapter offers no rewarded methods and must drop
    // them even when they arrive under its own event name and provider.
    n.ignored = {{"rewardedVideo", "loaded"}, {"rewardedVideo", "show_video_finished"}, {"native_ad", "loaded"}};
    return n;
}

// Runs each contract test once with this network.
INSTANTIATE_TEST_SUITE_P(Onemobile, AdapterContract, ::testing::Values(onemobile_network()),
                         adapter_contract::network_name);

// Fixture for the adapter's own rules about ids, platform and banner defaults. The plug-in double
// and the event helpers are inherited from NetworkTest.
struct Onemobile : adapter_contract::NetworkTest {
    std::shared_ptr<OnemobileAdapter> a;
    // A complete record. Loads need both ids, while init passes on just the pid.
    const Value hook = Value::record({{"p", "onemobile"}, {"pid", "site-1"}, {"sid", "placement-1"}});

    void make(const std::string& target = "play", bool plugin = true) {
        a = made_on(target, plugin ? kPlugin : "", lib_ads_onemobile::make);
    }
};

// Looks the adapter up by its provider name and checks the methods it offers.
TEST_F(Onemobile, IsTheRegistrysOnemobileAdapter) {
    start("play");
    auto rec = lib_ads::load_adapter("onemobile");
    ASSERT_TRUE(rec);
    for (auto m : {"init", "load_interstitial", "show_interstitial", "load_banner", "hide_banner", "onSystemEvent"})
        EXPECT_TRUE(lib_ads::offers(*rec, m)) << m;
    // These must be absent, not merely idle, since offers() is how a caller learns what a network
    // can do.
    for (auto m : {"load_rewarded_video", "show_rewarded_video", "is_rewarded_video_ready", "load_video",
                   "destroy_banner", "load_panel"})
        EXPECT_FALSE(lib_ads::offers(*rec, m)) << m;
}

// An init without a pid does not fail for good: it leaves the adapter waiting, and the first call
// with a pid completes it. From then on further calls are ignored, even with another pid.
TEST_F(Onemobile, InitWaitsForACallWithAPid) {
    make();
    a->init(Value::record({{"sid", "placement-1"}}));
    a->init(Value::record());
    // No value means that init is still open, which is different from false. No listener is
    // registered in this state either.
    EXPECT_FALSE(a->initialized.has_value());
    EXPECT_EQ(eng::rt().events.count("OnemobileEvent"), 0u);
    // Both incomplete attempts are counted in analytics. Reading them clears the record, so the
    // check at the end sees just the two later calls.
    EXPECT_EQ(take_logs("", "onemobile").analytics, (std::vector<std::string>{"init", "init"}));
    a->init(hook);
    a->init(Value::record({{"pid", "site-2"}}));
    // "site-1" came first and stays; "site-2" never reaches the plug-in. The sid in the hook is
    // not passed to init.
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({"site-1"})});
    EXPECT_EQ(eng::rt().events.count("OnemobileEvent"), 1u);
    // Two calls but one entry: once initialised, the adapter returns before analytics.
    EXPECT_EQ(take_logs("", "onemobile").analytics, std::vector<std::string>{"init"});
}

// The adapter takes no plug-in on iTunes yet keeps its own state going: init completes, the
// listener is registered and loads are still counted.
TEST_F(Onemobile, OnItunesThereIsNoPluginButAPidStillInitialises) {
    make("itunes");
    EXPECT_EQ(a->native_side(), NetworkAdapter::Side::none);
    a->init(hook);
    // Comparing with a filled optional rejects both an unset value and false.
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    EXPECT_EQ(eng::rt().events.count("OnemobileEvent"), 1u);
    a->load_interstitial(hook);
    a->load_banner(hook);
    // Nothing at all is sent, SetDebugMode included.
    EXPECT_TRUE(plug->calls().empty());
    EXPECT_EQ(take_logs("", "onemobile").analytics,
              (std::vector<std::string>{"init", "interstitial_load", "banner_load"}));
}

// Checks the two required ids first, then the two optional banner settings.
TEST_F(Onemobile, LoadsNeedPidAndSidAndTheBannerHasDefaults) {
    make();
    // Each record lacks one of the ids, so the check fails if the adapter tests for just one of
    // them.
    for (const Value& h : {Value::record({{"pid", "site-1"}}), Value::record({{"sid", "placement-1"}})}) {
        a->load_interstitial(h);
        a->load_banner(h);
    }
    EXPECT_EQ(functions(*plug), std::vector<std::string>{"SetDebugMode"});
    EXPECT_TRUE(take_logs("", "onemobile").analytics.empty());
    a->load_interstitial(hook);
    a->load_banner(hook);
    Value placed = hook;
    // yAlign and size are the third and fourth banner arguments. The load just before leaves them
    // out and gets "top" and "small"; this one must get "bottom" and "medium".
    placed.set("yAlign", "bottom");
    placed.set("size", "medium");
    a->load_banner(placed);
    // Shows and hides take no record, as the plug-in acts on whatever was loaded last.
    a->show_interstitial();
    a->show_banner();
    a->hide_banner();
    EXPECT_EQ(args_of(*plug, "load_interstitial"), std::vector<Value>{Value::list({"site-1", "placement-1"})});
    EXPECT_EQ(args_of(*plug, "load_banner"),
              (std::vector<Value>{Value::list({"site-1", "placement-1", "top", "small"}),
                                  Value::list({"site-1", "placement-1", "bottom", "medium"})}));
    // show_banner and hide_banner are missing from this list on purpose: they reach the plug-in
    // without an analytics action.
    EXPECT_EQ(take_logs("", "onemobile").analytics,
              (std::vector<std::string>{"interstitial_load", "banner_load", "banner_load", "interstitial_show"}));
    for (auto fn : {"show_interstitial", "show_banner", "hide_banner"}) EXPECT_EQ(args_of(*plug, fn).size(), 1u) << fn;
}

// --- The debug panel -----------------------------------------------------------------------------

using panel_presses::call;
using panel_presses::Column;
using panel_presses::Press;

// The token stands for any secret of the record: the panel's dump masks it.
const Value kPanelParams = eng::parse_json(R"({
    "banner_params": {"pid": "om-pid", "sid": "om-b"},
    "interstitial_params": {"pid": "om-pid", "sid": "om-i", "app_token": "TOKEN-om-5"}})");

// The first test() call relies on no parameters being set and returns null. After use_params the
// same call builds the panel.
TEST_F(Onemobile, ThePanelsColumn) {
    make();
    EXPECT_EQ(a->test(0, 0), nullptr);
    EXPECT_TRUE(take_logs("LIB_ADS_ONEMOBILE", "").wrote("no test parameters for play"));
    panel_kit::use_params(panel_presses::params_for("play", "onemobile", kPanelParams));
    auto panel = a->test(10, 20);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->x, 10);
    EXPECT_EQ(panel->y, 20);
    // The column ends after the interstitial pair, since there is no rewarded video to offer.
    // Groups start 50 below the previous button, and buttons within one are 25 apart.
    EXPECT_EQ(panel_kit::labels(panel), panel_presses::column({{"Init", 15},
                                                               {"Show banner", 65},
                                                               {"Hide banner", 90},
                                                               {"Load interstitial", 140},
                                                               {"Show interstitial", 165}}));
}

// The banner section sets no yAlign or size, so the expected call also shows the defaults "top"
// and "small" arriving through the panel. Both sections share one pid, so Init expects "om-pid"
// whichever of them it reads.
TEST_F(Onemobile, ThePanelsButtonsReachTheirPluginCalls) {
    make();
    panel_kit::use_params(panel_presses::params_for("play", "onemobile", kPanelParams));
    auto panel = a->test(0, 0);
    ASSERT_TRUE(panel);
    panel_presses::press_all(
        panel, *plug, "LIB_ADS_ONEMOBILE",
        {
            {"Init", {call("init", Value::list({"om-pid"}))}},
            {"Show banner", {call("load_banner", Value::list({"om-pid", "om-b", "top", "small"}))}},
            {"Hide banner", {call("hide_banner")}},
            {"Load interstitial", {call("load_interstitial", Value::list({"om-pid", "om-i"}))}},
            {"Show interstitial", {call("show_interstitial")}},
        });
}

// The token must not reach the console in any line, whichever button is pressed.
TEST_F(Onemobile, ThePanelDumpsItsRecordWithTheTokenMasked) {
    make();
    panel_kit::use_params(panel_presses::params_for("play", "onemobile", kPanelParams));
    auto panel = a->test(0, 0);
    ASSERT_TRUE(panel);
    // Presses every button before the console is read, so that each handler has had its chance to
    // print the record.
    for (const auto& l : panel_kit::labels(panel)) panel_kit::press(panel, l.label);
    // Without this flag the test would also pass if nothing were dumped. It turns true once a line
    // shows the key with its value starred out.
    bool masked = false;
    for (const auto& line : eng::console().take()) {
        EXPECT_EQ(line.find("TOKEN-om-5"), std::string::npos) << line;
        masked = masked || line.find("[app_token] => ***") != std::string::npos;
    }
    EXPECT_TRUE(masked);
}

}  // namespace
