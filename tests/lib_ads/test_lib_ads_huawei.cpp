// The Huawei adapter: its table through the contract suite, and its own calls.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_huawei.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "tests/lib_ads/adapter_contract.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::functions;
using adapter_contract::take_logs;

const std::string kPlugin = "plugin.kavuro.huawei.ads";

adapter_contract::Network huawei_network() {
    adapter_contract::Network n;
    n.name = "Huawei";
    n.target = "play";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_huawei::make()); };
    n.init_params = Value::record({});
    n.event_name = "HuaweiAdsEvent";
    n.provider = "huawei";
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
    n.ignored = {{"interstitial", "opened"},
                 {"rewardedVideo", "show_video_aborted"},
                 {"banner", "loaded"},
                 {"banner", "noads"},
                 {"native_ad", "loaded"}};
    return n;
}

INSTANTIATE_TEST_SUITE_P(Huawei, AdapterContract, ::testing::Values(huawei_network()), adapter_contract::network_name);

struct Huawei : adapter_contract::NetworkTest {
    std::shared_ptr<lib_ads_huawei::HuaweiAdapter> a;

    void make(const std::string& target = "play") { a = made_on(target, kPlugin, lib_ads_huawei::make); }
};

TEST_F(Huawei, IsTheRegistrysAdapterAndHasNoPluginOnItunes) {
    start("play");
    ASSERT_TRUE(lib_ads::load_adapter("huawei"));
    make("itunes");
    EXPECT_EQ(a->native_side(), NetworkAdapter::Side::none);
    EXPECT_TRUE(plug->calls().empty());
}

TEST_F(Huawei, InitPassesTheGdprFlagsThroughItsOwnPlugin) {
    make();
    lib_ads_utils::state().gdpr_consent = true;
    a->init(Value::record());
    a->init(Value::record());
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({true, false})});
    EXPECT_EQ(eng::rt().events.count("HuaweiAdsEvent"), 1u);
}

TEST_F(Huawei, ShowsWaitForReadinessAndSayWhenNotReady) {
    make();
    a->show_interstitial();
    a->show_rewarded_video();
    EXPECT_TRUE(args_of(*plug, "show_interstitial").empty());
    EXPECT_TRUE(args_of(*plug, "show_video").empty());
    auto logs = take_logs("LIB_ADS_HUAWEI", "");
    EXPECT_TRUE(logs.wrote("interstitial not ready"));
    EXPECT_TRUE(logs.wrote("rewarded not ready"));
    plug->set_result("is_interstitial_loaded", true);
    plug->set_result("is_video_loaded", true);
    a->show_interstitial();
    a->show_rewarded_video();
    EXPECT_EQ(args_of(*plug, "show_interstitial").size(), 1u);
    EXPECT_EQ(args_of(*plug, "show_video").size(), 1u);
}

}  // namespace
