// The Smaato adapter: its table through the contract suite, and its own calls.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_smaato.hpp"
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

// The fixture installs this plug-in on every target it is given, so on iTunes the adapter has one
// within reach and must decline it.
const std::string kPlugin = "plugin.kavuro.lib_ads.smaato";

// Describes the network to the shared contract suite. There are no rows for the skippable video,
// because its answers arrive as interstitial statuses.
adapter_contract::Network smaato_network() {
    adapter_contract::Network n;
    n.name = "Smaato";
    n.target = "play";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_smaato::make()); };
    // The contract suite needs a pid here, as init registers the SmaatoEvent listener once it has
    // one.
    n.init_params = Value::record({{"pid", "1100000001"}, {"sid", "130000001"}});
    n.event_name = "SmaatoEvent";
    n.provider = "smaato";
    // The ad type and status come first, then the expected results by position; clicks have an
    // empty event name, so the game hears nothing of them. In the rewarded loaded and noads rows
    // the eighth field is the readiness afterwards, and the seventh is written out just to reach
    // it.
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
    // Names close to handled ones are picked on purpose: the table knows "opened" and
    // "show_video_aborted", not "displayed" and "show_video_cancelled".
    n.ignored = {{"interstitial", "displayed"},
                 {"rewardedVideo", "closed"},
                 {"rewardedVideo", "show_video_cancelled"},
                 {"native_ad", "loaded"}};
    return n;
}

// Runs each contract test once with this network.
INSTANTIATE_TEST_SUITE_P(Smaato, AdapterContract, ::testing::Values(smaato_network()), adapter_contract::network_name);

// Fixture for the init, readiness and video rules, with the adapter held by its concrete type so
// its own methods can be called.
struct Smaato : adapter_contract::NetworkTest {
    std::shared_ptr<lib_ads_smaato::SmaatoAdapter> a;

    void make(const std::string& target = "play") { a = made_on(target, kPlugin, lib_ads_smaato::make); }
};

// The second half makes the adapter for iTunes with the plug-in installed. It must report no
// native side and send nothing, not even at creation.
TEST_F(Smaato, IsTheRegistrysAdapterAndHasNoPluginOnItunes) {
    start("play");
    ASSERT_TRUE(lib_ads::load_adapter("smaato"));
    make("itunes");
    EXPECT_EQ(a->native_side(), NetworkAdapter::Side::none);
    EXPECT_TRUE(plug->calls().empty());
}

// A record with just a sid leaves init open, with no listener. The first pid completes it, and the
// later "1100000002" is ignored.
TEST_F(Smaato, InitStaysOpenUntilAPidComes) {
    make();
    a->init(Value::record({{"sid", "130000001"}}));
    EXPECT_FALSE(a->initialized.has_value());
    EXPECT_EQ(eng::rt().events.count("SmaatoEvent"), 0u);
    a->init(Value::record({{"pid", "1100000001"}}));
    a->init(Value::record({{"pid", "1100000002"}}));
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({"1100000001"})});
    EXPECT_EQ(eng::rt().events.count("SmaatoEvent"), 1u);
    // Three calls give two entries: the incomplete attempt and the completing one are counted, the
    // call after that is not.
    EXPECT_EQ(take_logs("", "smaato").analytics, (std::vector<std::string>{"init", "init"}));
}

// Follows two kinds of video through one adapter: the rewarded one, with a flag that loaded raises
// and a show lowers, and the skippable one, which has no events of its own.
TEST_F(Smaato, ReadinessIsItsOwnFlagAndTheSkippableVideoAnswersAsInterstitial) {
    make();
    // Needed before any emit(): without a pid there would be no listener and the loaded event
    // would go unheard.
    a->init(Value::record({{"pid", "1100000001"}}));
    EXPECT_FALSE(a->is_rewarded_video_ready());
    emit("SmaatoEvent", "smaato", "rewardedVideo", "loaded");
    EXPECT_TRUE(a->is_rewarded_video_ready());
    a->show_rewarded_video();
    // Passing the show on spends the flag, so a second show would need a new loaded event.
    EXPECT_FALSE(a->is_rewarded_video_ready());
    EXPECT_EQ(args_of(*plug, "show_video"), std::vector<Value>{Value::list()});
    const Value hook = Value::record({{"p", "smaato"}, {"pid", "1100000001"}, {"sid", "130000002"}});
    a->load_video(hook);
    // The names cross over: the adapter's load_video becomes load_skippable_video, while the
    // plug-in's own load_video serves rewarded videos, as the panel's Load Rewarded button shows.
    EXPECT_EQ(args_of(*plug, "load_skippable_video"), std::vector<Value>{Value::list({"1100000001", "130000002"})});
    // The rewarded loaded event above was heard as well, so the list is cleared to let the size
    // check count the next event alone.
    heard.clear();
    emit("SmaatoEvent", "smaato", "interstitial", "loaded");
    ASSERT_EQ(heard.size(), 1u);
    // The game cannot tell a skippable video from an interstitial by this event, as both arrive as
    // interstitial_event.
    EXPECT_EQ(heard[0]["name"], Value("interstitial_event"));
    EXPECT_EQ(heard[0]["provider"], Value("smaato"));
    a->load_banner(hook);
    // The hook sets no position or size, so the banner falls back to "top" and "small".
    EXPECT_EQ(args_of(*plug, "load_banner"),
              std::vector<Value>{Value::list({"1100000001", "130000002", "top", "small"})});
    // The pid alone is not enough, even though it was enough for init.
    a->load_interstitial(Value::record({{"p", "smaato"}, {"pid", "1100000001"}}));
    EXPECT_TRUE(args_of(*plug, "load_interstitial").empty()) << "a load needs both ids";
}

// --- The debug panel -----------------------------------------------------------------------------

using panel_presses::call;
using panel_presses::Column;
using panel_presses::Press;

// The token stands for any secret of the record: the panel's dump masks it.
const Value kPanelParams = eng::parse_json(R"({
    "interstitial_params": {"pid": "sm-pub", "sid": "sm-i", "api_token": "TOKEN-sm-3"},
    "banner_params": {"pid": "sm-pub", "sid": "sm-b", "yAlign": "bottom", "size": "medium"},
    "video_params": {"pid": "sm-pub", "sid": "sm-v"},
    "rewarded_video_params": {"pid": "sm-pub", "sid": "sm-r"}})");

// No parameters means a null panel and a log line naming the target; with parameters, the column
// includes a pair for the skippable video next to the rewarded buttons.
TEST_F(Smaato, ThePanelsColumn) {
    make();
    EXPECT_EQ(a->test(0, 0), nullptr);
    EXPECT_TRUE(take_logs("LIB_ADS_SMAATO", "").wrote("no test parameters for play"));
    panel_kit::use_params(panel_presses::params_for("play", "smaato", kPanelParams));
    auto panel = a->test(10, 20);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->x, 10);
    EXPECT_EQ(panel->y, 20);
    // The video pair at 215 and 240 moves the rewarded group down to 290.
    EXPECT_EQ(panel_kit::labels(panel), panel_presses::column({{"Init", 15},
                                                               {"Show banner", 65},
                                                               {"Hide banner", 90},
                                                               {"Load interstitial", 140},
                                                               {"Show interstitial", 165},
                                                               {"Load video", 215},
                                                               {"Show video", 240},
                                                               {"Load Rewarded", 290},
                                                               {"Show Rewarded", 315},
                                                               {"Rewarded Ready", 340}}));
}

// Each section has its own sid, so the expected arguments show which section a button reads. The
// two video groups are the easy ones to mix up: Load video calls load_skippable_video, and Load
// Rewarded calls load_video.
TEST_F(Smaato, ThePanelsButtonsReachTheirPluginCalls) {
    make();
    panel_kit::use_params(panel_presses::params_for("play", "smaato", kPanelParams));
    auto panel = a->test(0, 0);
    ASSERT_TRUE(panel);
    // The loads in this round raise no flag by themselves. Until the plug-in reports loaded,
    // Rewarded Ready answers false and Show Rewarded sends nothing.
    panel_presses::press_all(
        panel, *plug, "LIB_ADS_SMAATO",
        {
            {"Init", {call("init", Value::list({"sm-pub"}))}},
            {"Show banner", {call("load_banner", Value::list({"sm-pub", "sm-b", "bottom", "medium"}))}},
            {"Hide banner", {call("hide_banner")}},
            {"Load interstitial", {call("load_interstitial", Value::list({"sm-pub", "sm-i"}))}},
            {"Show interstitial", {call("show_interstitial")}},
            {"Load video", {call("load_skippable_video", Value::list({"sm-pub", "sm-v"}))}},
            {"Show video", {call("show_skippable_video")}},
            {"Load Rewarded", {call("load_video", Value::list({"sm-pub", "sm-r"}))}},
            {"Rewarded Ready", {}, "video ready: false"},
            {"Show Rewarded", {}},
        });
    // The readiness is the adapter's record of the plug-in's answer.
    emit("SmaatoEvent", "smaato", "rewardedVideo", "loaded");
    // Works on the same adapter, which the Init press above has already given its listener. After
    // the loaded event the show goes through.
    panel_presses::press_all(panel, *plug, "LIB_ADS_SMAATO",
                             {
                                 {"Rewarded Ready", {}, "video ready: true"},
                                 {"Show Rewarded", {call("show_video")}},
                             });
}

// The token sits in the interstitial section, and no console line may contain it.
TEST_F(Smaato, ThePanelDumpsItsRecordWithTheTokenMasked) {
    make();
    panel_kit::use_params(panel_presses::params_for("play", "smaato", kPanelParams));
    auto panel = a->test(0, 0);
    ASSERT_TRUE(panel);
    // All buttons are pressed before the console is read, so a leak from any handler would be
    // caught.
    for (const auto& l : panel_kit::labels(panel)) panel_kit::press(panel, l.label);
    // Guards against an empty pass: the masked key must really have been printed, not just the
    // token left out.
    bool masked = false;
    for (const auto& line : eng::console().take()) {
        EXPECT_EQ(line.find("TOKEN-sm-3"), std::string::npos) << line;
        masked = masked || line.find("[api_token] => ***") != std::string::npos;
    }
    EXPECT_TRUE(masked);
}

}  // namespace
