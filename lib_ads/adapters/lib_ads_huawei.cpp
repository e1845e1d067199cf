#include "lib_ads/adapters/lib_ads_huawei.hpp"

#include "lib_ads/lib_ads_utils.hpp"

namespace lib_ads_huawei {

using eng::Value;

namespace {

lib_ads::NetworkSpec huawei_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "huawei";
    s.tag = "LIB_ADS_HUAWEI";
    s.event_name = "HuaweiAdsEvent";
    s.dump_title = "HUAWEI ADS EVENT:";
    s.native.on_itunes = lib_ads::NativeRules::Itunes::none;
    s.native.plugin_name = "plugin.kavuro.huawei.ads";
    s.mapping = lib_ads::Mapping::base();
    s.mapping.only_types({"interstitial", "rewardedVideo"})
        .rename("interstitial", "opened", "displayed")
        .rename("rewardedVideo", "show_video_aborted", "show_video_cancelled", "rewarded_cancelled")
        .without_flags("rewardedVideo");
    return s;
}

}  // namespace

HuaweiAdapter::HuaweiAdapter() : NetworkAdapter(huawei_spec()) {
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
}

std::shared_ptr<HuaweiAdapter> make() { return std::make_shared<HuaweiAdapter>(); }

void HuaweiAdapter::init(const Value&) {
    init_once([this] {
        const auto& u = lib_ads_utils::state();
        call("init", {u.gdpr_consent, u.gdpr_request});
    });
}

void HuaweiAdapter::load_interstitial(const Value& hook) {
    debug("load_interstitial");
    if (!hook.has("pid")) return;
    analytics("interstitial_load");
    call("load_interstitial", {hook["pid"]});
}

void HuaweiAdapter::show_interstitial(const Value&) {
    debug("show_interstitial");
    analytics("interstitial_show");
    if (!has_plugin()) return;
    if (ask("is_interstitial_loaded"))
        call("show_interstitial");
    else
        debug("interstitial not ready");
}

void HuaweiAdapter::load_rewarded_video(const Value& hook) {
    debug("load_rewarded_video");
    if (!hook.has("pid")) return;
    analytics("rewarded_load");
    call("load_video", {hook["pid"]});
}

bool HuaweiAdapter::is_rewarded_video_ready(const Value&) {
    const bool ready = ask("is_video_loaded");
    debug("is_rewarded_video_ready: " + lib_ads::bool_text(ready));
    return ready;
}

void HuaweiAdapter::show_rewarded_video(const Value& hook) {
    debug("show_rewarded_video");
    analytics("rewarded_show");
    if (!has_plugin()) return;
    if (is_rewarded_video_ready(hook))
        call("show_video");
    else
        debug("rewarded not ready");
}

}  // namespace lib_ads_huawei
