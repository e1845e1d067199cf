// The StartApp adapter: its table through the contract suite, and its own calls.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_startapp.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "tests/lib_ads/adapter_contract.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::functions;
using adapter_contract::take_logs;

const std::string kPlugin = "plugin.kavuro.lib_ads.startapp";

adapter_contract::Network startapp_network() {
    adapter_contract::Network n;
    n.name = "StartApp";
    n.target = "play";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_startapp::make()); };
    n.init_params = Value::record({{"pid", "200000001"}});
    n.event_name = "StartAppEvent";
    n.provider = "startapp";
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

struct StartApp : adapter_contract::NetworkTest {
    std::shared_ptr<lib_ads_startapp::StartAppAdapter> a;

    void make(const std::string& target = "play") { a = made_on(target, kPlugin, lib_ads_startapp::make); }
};

TEST_F(StartApp, IsTheRegistrysAdapterAndHasNoPluginOnItunes) {
    start("play");
    ASSERT_TRUE(lib_ads::load_adapter("startapp"));
    make("itunes");
    EXPECT_EQ(a->native_side(), NetworkAdapter::Side::none);
    EXPECT_TRUE(plug->calls().empty());
}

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
    EXPECT_EQ(functions(*plug), (std::vector<std::string>{"SetDebugMode", "load_banner", "load_interstitial",
                                                          "load_video", "is_video_loaded"}));
    plug->set_result("is_video_loaded", true);
    a->rewarded_video_preloaded = true;
    a->show_rewarded_video();
    EXPECT_EQ(args_of(*plug, "show_video").size(), 1u);
    EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false));
}

}  // namespace
