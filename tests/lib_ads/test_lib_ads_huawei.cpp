// The Huawei adapter: its table through the contract suite, its own calls and its debug panel.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_huawei.hpp"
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

// Checks the Huawei adapter against a simulated plug-in that records calls and gives scripted
// answers. The status table runs through the shared contract suite; the fixture's tests cover what
// is particular here: consent flags at init, shows that first ask the plug-in whether an ad is
// ready, content ratings and readiness sent out as info events. A test makes the adapter first,
// then sets consent state or scripted answers, then calls the adapter or presses a panel button.
// Those answers decide the path, since a show is handed on or refused by what the plug-in says at
// that moment.
const std::string kPlugin = "plugin.kavuro.huawei.ads";

// Gives the contract suite the statuses the adapter must translate and those it must drop.
adapter_contract::Network huawei_network() {
    adapter_contract::Network n;
    n.name = "Huawei";
    n.target = "play";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_huawei::make()); };
    // Empty, because this init takes no ids from its caller; what it passes on comes from the
    // shared consent state.
    n.init_params = Value::record({});
    n.event_name = "HuaweiAdsEvent";
    n.provider = "huawei";
    // Clicks leave the event name empty, unlike loads, shows and endings. A rewarded video has
    // three endings here, and finished is the one with true: show_video_cancelled gives
    // playback_ended with false.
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
        {"rewardedVideo", "show_video_cancelled", "rewarded_cancelled", "video_event", "playback_ended", false},
        {"rewardedVideo", "clicked", "rewarded_clicked", ""},
    };
    // The early end of a video is called cancelled on this network, so aborted must be dropped.
    // The banner statuses are dropped too, as the table has no banner rows.
    n.ignored = {{"interstitial", "opened"},
                 {"rewardedVideo", "show_video_aborted"},
                 {"banner", "loaded"},
                 {"banner", "noads"},
                 {"native_ad", "loaded"}};
    return n;
}

// The table is passed as a single parameter, so each contract test runs once for Huawei.
INSTANTIATE_TEST_SUITE_P(Huawei, AdapterContract, ::testing::Values(huawei_network()), adapter_contract::network_name);

// Holds the adapter under test; plug and the made_on() helper come from the shared base fixture.
struct Huawei : adapter_contract::NetworkTest {
    std::shared_ptr<lib_ads_huawei::HuaweiAdapter> a;

    void make(const std::string& target = "play") { a = made_on(target, kPlugin, lib_ads_huawei::make); }
};

TEST_F(Huawei, IsTheRegistrysAdapterAndHasNoPluginOnItunes) {
    start("play");
    ASSERT_TRUE(lib_ads::load_adapter("huawei"));
    // Made a second time for the other target, where the adapter must find no native side. The
    // recorder is still there, and its empty call list proves that nothing was sent on
    // construction.
    make("itunes");
    EXPECT_EQ(a->native_side(), NetworkAdapter::Side::none);
    EXPECT_TRUE(plug->calls().empty());
}

TEST_F(Huawei, InitPassesTheGdprFlagsThroughItsOwnPlugin) {
    make();
    // Set after make() and before init(), because the adapter reads the shared consent state when
    // it initialises.
    lib_ads_utils::state().gdpr_consent = true;
    a->init(Value::record());
    a->init(Value::record());
    // Consent is the first argument: it is true here, while the panel's Init, with no consent set,
    // sends false, false. The list has one entry although init() was called twice, so the repeat
    // is ignored.
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({true, false})});
    EXPECT_EQ(eng::rt().events.count("HuaweiAdsEvent"), 1u);
}

TEST_F(Huawei, ShowsWaitForReadinessAndSayWhenNotReady) {
    make();
    // No answer has been scripted yet, so the plug-in does not say ready. Both shows must stop
    // before the native call and leave a log line instead.
    a->show_interstitial();
    a->show_rewarded_video();
    EXPECT_TRUE(args_of(*plug, "show_interstitial").empty());
    EXPECT_TRUE(args_of(*plug, "show_video").empty());
    auto logs = take_logs("LIB_ADS_HUAWEI", "");
    EXPECT_TRUE(logs.wrote("interstitial not ready"));
    EXPECT_TRUE(logs.wrote("rewarded not ready"));
    // The same adapter now shows without any load or status in between: readiness is asked anew at
    // each show and not remembered from the refusal.
    plug->set_result("is_interstitial_loaded", true);
    plug->set_result("is_video_loaded", true);
    a->show_interstitial();
    a->show_rewarded_video();
    EXPECT_EQ(args_of(*plug, "show_interstitial").size(), 1u);
    EXPECT_EQ(args_of(*plug, "show_video").size(), 1u);
}

TEST_F(Huawei, ThePanelsColumn) {
    make();
    // The sample has no image and video units of Huawei's: the column does not depend on them.
    panel_kit::use_params();
    // Drops the lines written by the set-up, as the debug list below is compared whole.
    take_logs("", "");
    const auto group = a->test(10, 20);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->x, 10);
    EXPECT_EQ(group->y, 20);
    // Its groups stand one and a half steps apart, the last two steps.
    EXPECT_EQ(panel_kit::labels(group), (std::vector<panel_kit::Label>{{"Init", 75, 0},
                                                                       {"Load interstitial image", 75, 62.5},
                                                                       {"Load interstitial video", 75, 87.5},
                                                                       {"Show interstitial", 75, 112.5},
                                                                       {"is Interstitial Ready", 75, 137.5},
                                                                       {"Load Rewarded", 75, 200},
                                                                       {"Show Rewarded", 75, 225},
                                                                       {"is Rewarded Ready", 75, 250},
                                                                       {"Set Content W", 75, 325},
                                                                       {"Set Content PI", 75, 350},
                                                                       {"Set Content J", 75, 375},
                                                                       {"Set Content A", 75, 400},
                                                                       {"Clear Content Rating", 75, 425}}));
    // Building the panel names no id.
    EXPECT_EQ(take_logs("LIB_ADS_HUAWEI", "").debug, std::vector<std::string>{"Generate test buttons"});
}

TEST_F(Huawei, ThePanelsButtonsAndThePluginCallsTheyMake) {
    using panel_presses::call;
    // The two interstitial units are added here because the sample lacks them. Their different
    // pids show which button used which unit.
    const Value params = panel_presses::sample_with(
        "play", "huawei",
        {{"interstitial_params_i", Value::record({{"p", "huawei"}, {"pid", "b5c7d1e9a3"}})},
         {"interstitial_params_v", Value::record({{"p", "huawei"}, {"pid", "v2f8e0c6d4"}})}});
    // Read from the parameters and not written out, so the expected pid follows the sample if that
    // changes.
    const Value rewarded = params["play"]["huawei"]["rewarded_video_params"];
    // A rating button sends its code as the single argument. The clear button sends the same call
    // with no argument, and its log line then says UNKNOWN.
    const auto rating = [](const char* code) { return call("set_content_rating", Value::list({code})); };
    // The calls of a row are in order: a show has the readiness question first and the show
    // second. The readiness buttons ask and do not show.
    const std::vector<panel_presses::Press> rows = {
        {"Init", {call("init", Value::list({false, false}))}},
        {"Load interstitial image", {call("load_interstitial", Value::list({"b5c7d1e9a3"}))}},
        {"Load interstitial video", {call("load_interstitial", Value::list({"v2f8e0c6d4"}))}},
        {"Show interstitial", {call("is_interstitial_loaded"), call("show_interstitial")}},
        {"is Interstitial Ready", {call("is_interstitial_loaded")}, "interstitial ready: true"},
        {"Load Rewarded", {call("load_video", Value::list({rewarded["pid"]}))}},
        {"Show Rewarded", {call("is_video_loaded"), call("show_video")}},
        {"is Rewarded Ready", {call("is_video_loaded")}, "is_rewarded_video_ready: true"},
        {"Set Content W", {rating("W")}, "Set ad content rating: W"},
        {"Set Content PI", {rating("PI")}, "Set ad content rating: PI"},
        {"Set Content J", {rating("J")}, "Set ad content rating: J"},
        {"Set Content A", {rating("A")}, "Set ad content rating: A"},
        {"Clear Content Rating", {call("set_content_rating")}, "Set ad content rating: UNKNOWN"},
    };
    panel_presses::expect_presses(
        rows, "LIB_ADS_HUAWEI",
        [&] {
            make();
            // With these answers the shows go through and the readiness lines say true; without
            // them the show rows would end at the question.
            plug->set_result("is_interstitial_loaded", true);
            plug->set_result("is_video_loaded", true);
            // The extended parameters must be in place before test() builds the panel, since the
            // load buttons take their pids from them.
            panel_kit::use_params(params);
            return a->test(0, 0);
        },
        [&]() -> const eng::SimulatedPlugin& { return *plug; });
}

TEST_F(Huawei, ThePanelsReadinessAnswersGoOutAsInfoEvents) {
    // Both answers are tried, because a false must be sent out as an event too and not be
    // swallowed.
    for (const bool ready : {true, false}) {
        make();
        plug->set_result("is_interstitial_loaded", ready);
        plug->set_result("is_video_loaded", ready);
        // Declared inside the loop, so each round compares just its own two events.
        std::vector<Value> info;
        eng::rt().events.add("info_event",
                             std::function<void(const Value&)>([&](const Value& v) { info.push_back(v); }));
        panel_kit::use_params();
        const auto group = a->test(0, 0);
        // The press order fixes the order of the expected records: interstitial first, rewarded
        // second.
        panel_kit::press(group, "is Interstitial Ready");
        panel_kit::press(group, "is Rewarded Ready");
        // The expected records include the event's name next to the provider and the answer. The
        // streamed value tells which round failed.
        EXPECT_EQ(info,
                  (std::vector<Value>{
                      Value::record({{"provider", "huawei"}, {"interstitial_ready", ready}, {"name", "info_event"}}),
                      Value::record({{"provider", "huawei"}, {"rewarded_ready", ready}, {"name", "info_event"}})}))
            << ready;
    }
}

}  // namespace
