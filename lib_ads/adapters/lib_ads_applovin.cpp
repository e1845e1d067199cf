#include "lib_ads/adapters/lib_ads_applovin.hpp"

#include "lib_ads/lib_ads_utils.hpp"

namespace lib_ads_applovin {

using eng::Value;

namespace {

lib_ads::NetworkSpec applovin_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "applovin";
    s.tag = "LIB_ADS_APPLOVIN";
    s.event_name = "ApplovinEvent";
    s.dump_title = "APPLOVIN ADS EVENT:";
    s.mapping = lib_ads::Mapping::base()
                    .only_types({"interstitial", "rewardedVideo"})
                    .rename("interstitial", "opened", "displayed")
                    .rename("rewardedVideo", "show_video_aborted", "show_video_cancelled", "rewarded_cancelled")
                    // Readiness is the plug-in's alone.
                    .without_flags("rewardedVideo");
    return s;
}

// The zone of a call: the hook's sid, or empty.
Value zone(const Value& hook) { return lib_ads::or_default(hook["sid"], ""); }

}  // namespace

ApplovinAdapter::ApplovinAdapter() : NetworkAdapter(applovin_spec()) {
    max_ = setting("applovin_max").is_true();
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
}

std::shared_ptr<ApplovinAdapter> make() { return std::make_shared<ApplovinAdapter>(); }

void ApplovinAdapter::init(const Value&) {
    init_once([&] {
        if (!has_plugin()) return;
        const auto& gdpr = lib_ads_utils::state();
        call("init", {gdpr.gdpr_consent, gdpr.gdpr_request});
        call("set_test_mode", {setting_or("ads_test_mode", false)});
    });
}

void ApplovinAdapter::load_interstitial(const Value& hook) {
    debug("load_interstitial");
    analytics("interstitial_load");
    call("load_interstitial", {zone(hook)});
}

void ApplovinAdapter::show_interstitial(const Value& hook) {
    debug("show_interstitial");
    analytics("interstitial_show");
    call("show_interstitial", {zone(hook)});
}

void ApplovinAdapter::load_rewarded_video(const Value& hook) {
    debug("load_rewarded_video");
    analytics("rewarded_load");
    call("load_video", {zone(hook)});
}

void ApplovinAdapter::show_rewarded_video(const Value& hook) {
    debug("show_rewarded_video");
    analytics("rewarded_show");
    if (!has_plugin()) return;
    if (is_rewarded_video_ready(hook))
        call("show_video", {zone(hook)});
    else
        debug("Rewarded not ready");
}

bool ApplovinAdapter::is_rewarded_video_ready(const Value& hook) {
    const bool ready = ask("is_video_loaded", {zone(hook)});
    debug("is_rewarded_video_ready: " + lib_ads::bool_text(ready));
    return ready;
}

}  // namespace lib_ads_applovin
