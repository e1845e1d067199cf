// The Vungle adapter: its table through the contract suite, the placement list at init, the sid
// on every call, and on "itunes" the 15 s loaded checks on the virtual clock (answered loads,
// silent loads, a replaced check, exit) which "play" never arms.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_vungle.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "tests/lib_ads/adapter_contract.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;
using lib_ads_vungle::VungleAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::take_logs;

const std::string kPlugin = "plugin.kavuro.lib_ads.vungle";

adapter_contract::Network vungle_network() {
    adapter_contract::Network n;
    n.name = "Vungle";
    n.target = "itunes";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_vungle::make()); };
    n.init_params = Value::record({{"pid", "app-1"}, {"sid", Value::list({"INTER-1", "REWARD-1"})}});
    n.event_name = "VungleEvent";
    n.provider = "vungle";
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
    n.ignored = {{"interstitial", "displayed"}, {"interstitial", "finished"}, {"rewardedVideo", "closed"},
                 {"banner", "loaded"},          {"banner", "noads"},          {"native_ad", "loaded"}};
    return n;
}

INSTANTIATE_TEST_SUITE_P(Vungle, AdapterContract, ::testing::Values(vungle_network()), adapter_contract::network_name);

struct Vungle : adapter_contract::NetworkTest {
    std::shared_ptr<VungleAdapter> a;
    const Value inter = Value::record({{"p", "vungle"}, {"pid", "app-1"}, {"sid", "INTER-1"}, {"ty", "interstitial"}});
    const Value reward =
        Value::record({{"p", "vungle"}, {"pid", "app-1"}, {"sid", "REWARD-1"}, {"ty", "rewarded_video"}});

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
    EXPECT_EQ(args_of(*plug, "init")[0].at(1), Value::list({"INTER-1", "REWARD-1", "INTER-1"}));
}

TEST_F(Vungle, AnAnswerWithinTheDelayIsTheOnlyPreload) {
    make();
    a->load_interstitial(inter);
    eng::rt().advance(5000);
    answer("interstitial", "loaded");
    eng::rt().advance(20000);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["success"], Value(true));
    EXPECT_TRUE(heard[0].has("_event"));
    EXPECT_EQ(a->pending_checks(), 0u);
}

TEST_F(Vungle, ASilentLoadIsAnsweredByTheCheckAfter15s) {
    make();
    plug->set_result("is_video_loaded", true);
    a->load_rewarded_video(reward);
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

TEST_F(Vungle, TheExitCancelsEveryPendingCheck) {
    make();
    a->load_interstitial(inter);
    a->load_rewarded_video(reward);
    a->onSystemEvent(Value::record({{"type", "applicationExit"}}));
    eng::rt().advance(30000);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(take_logs("LIB_ADS_VUNGLE", "").wrote("cancel all check timers"));
}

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

TEST_F(Vungle, AStartWithoutANameOnlyNotes) {
    make();
    a->set_loaded_check_timer(true);
    EXPECT_TRUE(take_logs("LIB_ADS_VUNGLE", "").wrote("timer name not specified"));
    EXPECT_EQ(a->pending_checks(), 0u);
}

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

}  // namespace
