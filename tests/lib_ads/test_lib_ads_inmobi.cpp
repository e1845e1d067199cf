// The InMobi adapter: exactly the base table through the contract suite, init with the account id
// of the build settings (none: no native init and a debug line), the pid on every call that needs
// one, and the banner functions the plug-in may lack.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_inmobi.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "tests/lib_ads/adapter_contract.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;
using lib_ads_inmobi::InMobiAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::functions;
using adapter_contract::take_logs;

const std::string kPlugin = "plugin.kavuro.lib_ads.inmobi";

adapter_contract::Network inmobi_network() {
    adapter_contract::Network n;
    n.name = "InMobi";
    n.target = "play";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_inmobi::make()); };
    n.init_params = Value::record({{"pid", "1500000001"}});
    n.event_name = "InMobiEvent";
    n.provider = "inmobi";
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
    n.ignored = {{"interstitial", "displayed"},
                 {"rewardedVideo", "show_video_cancelled"},
                 {"rewardedVideo", "closed"},
                 {"native_ad", "loaded"}};
    return n;
}

INSTANTIATE_TEST_SUITE_P(InMobi, AdapterContract, ::testing::Values(inmobi_network()), adapter_contract::network_name);

struct InMobi : adapter_contract::NetworkTest {
    std::shared_ptr<InMobiAdapter> a;
    const Value hook = Value::record({{"p", "inmobi"}, {"pid", "1500000001"}});

    void make(const std::string& target = "play", const Value& script = Value()) {
        a = made_on(target, kPlugin, lib_ads_inmobi::make, script);
    }
};

TEST_F(InMobi, IsTheRegistrysInMobiAdapter) {
    start("itunes");
    auto rec = lib_ads::load_adapter("inmobi");
    ASSERT_TRUE(rec);
    for (auto m : {"init", "load_interstitial", "show_interstitial", "load_banner", "hide_banner",
                   "load_rewarded_video", "show_rewarded_video", "is_rewarded_video_ready", "onSystemEvent"})
        EXPECT_TRUE(lib_ads::offers(*rec, m)) << m;
    for (auto m : {"destroy_banner", "load_video", "show_video"}) EXPECT_FALSE(lib_ads::offers(*rec, m)) << m;
}

struct InMobiGdpr : InMobi, ::testing::WithParamInterface<bool> {};

TEST_P(InMobiGdpr, InitPassesTheAccountTheConsentAndTheRequestAsANumber) {
    make("itunes");
    lib_ads_utils::state().gdpr_request = GetParam();
    lib_ads_utils::state().gdpr_consent = true;
    a->init(Value::record());
    a->init(Value::record());
    const Value account = settings()["inmobi_account_id"];
    ASSERT_EQ(account.as_text().size(), 32u);
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({account, true, GetParam() ? 1 : 0, true})});
    auto logs = take_logs("LIB_ADS_INMOBI", "inmobi");
    EXPECT_TRUE(logs.wrote(GetParam() ? "gdpr: 1" : "gdpr: 0"));
    EXPECT_TRUE(logs.wrote("age restricted: true"));
    EXPECT_EQ(logs.analytics, std::vector<std::string>{"init"});
}

INSTANTIATE_TEST_SUITE_P(Request, InMobiGdpr, ::testing::Bool());

TEST_F(InMobi, WithoutAnAccountIdThereIsNoNativeInit) {
    make();
    settings().erase("inmobi_account_id");
    a->init(Value::record());
    EXPECT_TRUE(args_of(*plug, "init").empty());
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    EXPECT_EQ(eng::rt().events.count("InMobiEvent"), 1u);
    EXPECT_TRUE(
        take_logs("LIB_ADS_INMOBI", "").wrote("no inmobi_account_id in the build settings: InMobi is not initialised"));
}

TEST_F(InMobi, ThePidGoesOnLoadsShowsAndReadiness) {
    make();
    a->load_interstitial(hook);
    a->show_interstitial(hook);
    a->load_banner(hook);
    a->show_banner();
    a->hide_banner();
    a->load_rewarded_video(hook);
    a->show_rewarded_video(hook);
    EXPECT_EQ(args_of(*plug, "show_interstitial"), std::vector<Value>{Value::list({"1500000001"})})
        << "handed on with nothing loaded";
    EXPECT_EQ(args_of(*plug, "load_banner"), std::vector<Value>{Value::list({"1500000001", "top"})});
    EXPECT_EQ(args_of(*plug, "is_video_loaded"), std::vector<Value>{Value::list({"1500000001"})});
    EXPECT_TRUE(args_of(*plug, "show_video").empty());
    plug->set_result("is_video_loaded", true);
    a->show_rewarded_video(hook);
    EXPECT_EQ(args_of(*plug, "show_video"), std::vector<Value>{Value::list({"1500000001"})});
    // Without pid nothing reaches the plug-in, and the loads log nothing.
    const size_t calls = plug->calls().size();
    take_logs("", "");
    const Value bare = Value::record({{"p", "inmobi"}});
    a->load_interstitial(bare);
    a->load_banner(bare);
    a->load_rewarded_video(bare);
    a->show_interstitial(bare);
    EXPECT_FALSE(a->is_rewarded_video_ready(bare));
    EXPECT_EQ(plug->calls().size(), calls);
    EXPECT_EQ(take_logs("", "inmobi").analytics, std::vector<std::string>{"interstitial_show"});
}

TEST_F(InMobi, BannerFunctionsThePluginLacksAreNoted) {
    make("play", eng::parse_json(R"({"functions": {"init": {}}})"));
    a->load_banner(hook);
    a->show_banner();
    a->hide_banner();
    auto logs = take_logs("LIB_ADS_INMOBI", "");
    for (auto line : {"load_banner not implemented", "show_banner not implemented", "hide_banner not implemented"})
        EXPECT_TRUE(logs.wrote(line)) << line;
    EXPECT_TRUE(heard.empty());
}

}  // namespace
