// The AppLovin adapter: its status table through the contract suite (AppLovin's "displayed" and
// "show_video_cancelled", no readiness record), init without ids, and the zone of every call.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_applovin.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "tests/lib_ads/adapter_contract.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;
using lib_ads_applovin::ApplovinAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::functions;
using adapter_contract::take_logs;

const std::string kPlugin = "plugin.kavuro.lib_ads.applovin";

adapter_contract::Network applovin_network() {
    adapter_contract::Network n;
    n.name = "Applovin";
    n.target = "itunes";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_applovin::make()); };
    n.init_params = Value::record();
    n.event_name = "ApplovinEvent";
    n.provider = "applovin";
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
    // AdMob's statuses for the same moments, and the types AppLovin has none of.
    n.ignored = {{"interstitial", "opened"}, {"rewardedVideo", "show_video_aborted"},
                 {"banner", "loaded"},       {"native_ad", "loaded"},
                 {"init", "success"},        {"rewardedVideo", "closed"}};
    return n;
}

INSTANTIATE_TEST_SUITE_P(Applovin, AdapterContract, ::testing::Values(applovin_network()),
                         adapter_contract::network_name);

struct Applovin : adapter_contract::NetworkTest {
    std::shared_ptr<ApplovinAdapter> a;

    void make(const std::string& target = "play", bool plugin = true) {
        a = made_on(target, plugin ? kPlugin : "", lib_ads_applovin::make);
    }
};

TEST_F(Applovin, IsTheRegistrysApplovinAdapter) {
    start("play");
    auto rec = lib_ads::load_adapter("applovin");
    ASSERT_TRUE(rec);
    for (auto m : {"init", "load_interstitial", "show_interstitial", "load_rewarded_video", "show_rewarded_video",
                   "is_rewarded_video_ready"})
        EXPECT_TRUE(lib_ads::offers(*rec, m)) << m;
    for (auto m : {"onSystemEvent", "load_video", "show_video", "load_banner", "hide_banner", "load_panel"})
        EXPECT_FALSE(lib_ads::offers(*rec, m)) << m;
}

TEST_F(Applovin, InitTakesNoIdsAndSetsTheTestModeOnEveryTarget) {
    for (const char* target : {"play", "itunes"}) {
        make(target);
        settings().set("ads_test_mode", true);
        lib_ads_utils::state().gdpr_request = true;
        a->init();
        EXPECT_EQ(functions(*plug), (std::vector<std::string>{"SetDebugMode", "init", "set_test_mode"})) << target;
        EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({false, true})});
        EXPECT_EQ(args_of(*plug, "set_test_mode"), std::vector<Value>{Value::list({true})});
        EXPECT_EQ(eng::rt().events.count("ApplovinEvent"), 1u);
    }
    make();
    a->init(Value::record({{"pid", "x"}}));
    EXPECT_EQ(args_of(*plug, "set_test_mode"), std::vector<Value>{Value::list({false})}) << "unset counts as false";
}

TEST_F(Applovin, EveryCallNamesTheHooksZoneOrAnEmptyOne) {
    struct Case {
        const char* name;
        Value hook;
        Value zone;
    };
    const Case cases[] = {
        {"a hook with its zone", Value::record({{"p", "applovin"}, {"sid", "zone-7"}}), Value("zone-7")},
        {"a hook without sid", Value::record({{"p", "applovin"}, {"pid", "app"}}), Value("")},
        {"no hook", Value(), Value("")},
    };
    for (const Case& c : cases) {
        make();
        plug->set_result("is_video_loaded", true);
        a->load_interstitial(c.hook);
        a->show_interstitial(c.hook);
        a->load_rewarded_video(c.hook);
        EXPECT_TRUE(a->is_rewarded_video_ready(c.hook));
        a->show_rewarded_video(c.hook);
        for (auto fn : {"load_interstitial", "show_interstitial", "load_video", "show_video"})
            EXPECT_EQ(args_of(*plug, fn), std::vector<Value>{Value::list({c.zone})}) << c.name << " " << fn;
        EXPECT_EQ(args_of(*plug, "is_video_loaded").front(), Value::list({c.zone})) << c.name;
        EXPECT_EQ(
            take_logs("", "applovin").analytics,
            (std::vector<std::string>{"interstitial_load", "interstitial_show", "rewarded_load", "rewarded_show"}))
            << c.name;
    }
}

TEST_F(Applovin, ARewardedShowWithNothingReadyIsALogLine) {
    make();
    a->show_rewarded_video(Value::record({{"sid", "zone-7"}}));
    EXPECT_TRUE(args_of(*plug, "show_video").empty());
    auto logs = take_logs("LIB_ADS_APPLOVIN", "applovin");
    EXPECT_TRUE(logs.wrote("Rewarded not ready"));
    EXPECT_TRUE(logs.wrote("is_rewarded_video_ready: false"));
    // The readiness is the plug-in's alone: a loaded answer sets no record.
    a->init();
    emit("ApplovinEvent", "applovin", "rewardedVideo", "loaded");
    EXPECT_FALSE(a->rewarded_video_preloaded.has_value());
    EXPECT_FALSE(a->is_rewarded_video_ready());
}

TEST_F(Applovin, WithoutAPluginOnlyLogsAndMaxIsReadOnce) {
    make("calvina", false);
    EXPECT_EQ(a->native_side(), NetworkAdapter::Side::none);
    EXPECT_FALSE(a->max());
    a->init();
    a->load_interstitial(Value::record({{"sid", "z"}}));
    a->show_rewarded_video(Value::record({{"sid", "z"}}));
    EXPECT_TRUE(plug->calls().empty());
    EXPECT_EQ(eng::rt().events.count("ApplovinEvent"), 1u);
    settings().set("applovin_max", true);
    EXPECT_FALSE(a->max());
    EXPECT_TRUE(lib_ads_applovin::make()->max());
}

}  // namespace
