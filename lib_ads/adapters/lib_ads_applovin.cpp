/*
 * Passes interstitial and rewarded video calls to the AppLovin plug-in, the one route used here.
 * The constructor binds the methods into the record; each load, show and readiness question then
 * turns its hook into a zone and sends it along, with no readiness kept between calls. init hands
 * over the consent values and the test mode. Rewarded videos are shown only after a readiness
 * check, interstitials without one. The debug panel drives the same methods and also sends
 * readiness answers out as info_event.
 */
#include "lib_ads/adapters/lib_ads_applovin.hpp"

#include "engine/runtime.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/test_panel.hpp"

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
    // Read once here; it decides which buttons test_panel adds and changes none of the ad calls.
    max_ = setting("applovin_max").is_true();
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
    Adapter::test = [this](double x, double y) { return test_panel(x, y); };
}

std::shared_ptr<ApplovinAdapter> make() { return std::make_shared<ApplovinAdapter>(); }

void ApplovinAdapter::init(const Value&) {
    init_once([&] {
        if (!has_plugin()) return;
        const auto& gdpr = lib_ads_utils::state();
        // Consent is read at this moment, so it has to be recorded before init to be part of the
        // call.
        call("init", {gdpr.gdpr_consent, gdpr.gdpr_request});
        // An unset ads_test_mode goes out as false, so the plug-in gets a plain answer instead of
        // nil.
        call("set_test_mode", {setting_or("ads_test_mode", false)});
    });
}

void ApplovinAdapter::load_interstitial(const Value& hook) {
    debug("load_interstitial");
    analytics("interstitial_load");
    // A hook without a sid is not turned away: the call goes out with an empty zone, which the
    // panel's "NO zone" buttons rely on.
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
    // Ends here without a plug-in, so "Rewarded not ready" is logged only when a plug-in was there
    // to be asked.
    if (!has_plugin()) return;
    if (is_rewarded_video_ready(hook))
        call("show_video", {zone(hook)});
    else
        debug("Rewarded not ready");
}

bool ApplovinAdapter::is_rewarded_video_ready(const Value& hook) {
    // Asked anew for the hook's zone at each call, so an answer for one zone says nothing about
    // another.
    const bool ready = ask("is_video_loaded", {zone(hook)});
    debug("is_rewarded_video_ready: " + lib_ads::bool_text(ready));
    return ready;
}

eng::GroupPtr ApplovinAdapter::test_panel(double x, double y) {
    const auto params = test_panel_params();
    if (!params) return nullptr;
    const Value interstitial = (*params)["interstitial_params"];
    const Value rewarded = (*params)["rewarded_video_params"];
    // The answers also go out as an event of their own, for a tool that watches the run.
    const auto info = [](std::string_view key, const std::string& answer) {
        // For a loaded interstitial the record reads provider "applovin", interstitial_ready
        // "true"; the key names the question, and the answer is text, not a boolean.
        eng::rt().events.dispatch("info_event", Value::record({{"provider", "applovin"}, {std::string(key), answer}}));
    };

    lib_ads::PanelLayout layout;
    layout.first_y = 0;
    lib_ads::TestPanel panel(x, y, layout);
    panel.button("Init", [this] { init(); });
    panel.gap();
    panel.button("Load interstitial", [this, interstitial] { load_interstitial(interstitial); });
    panel.button("Show interstitial", [this, interstitial] { show_interstitial(interstitial); });
    panel.button("is Interstitial Ready", [this, interstitial, info] {
        // Without a plug-in there is no answer at all, not a false one.
        const std::string ready =
            has_plugin() ? lib_ads::bool_text(ask("is_interstitial_loaded", {zone(interstitial)})) : "";
        debug("interstitial ready: " + ready);
        info("interstitial_ready", ready);
    });
    // This whole group, gap included, is left out for MAX, while the last group exists in both
    // builds with a different button.
    if (!max_) {
        panel.gap();
        panel.button("Load interstitial NO zone", [this] { load_interstitial(); });
    }
    panel.gap();
    panel.button("Load Rewarded", [this, rewarded] { load_rewarded_video(rewarded); });
    panel.button("Show Rewarded", [this, rewarded] { show_rewarded_video(rewarded); });
    panel.button("is Rewarded Ready", [this, rewarded, info] {
        const std::string ready = lib_ads::bool_text(is_rewarded_video_ready(rewarded));
        debug("video ready: " + ready);
        info("rewarded_ready", ready);
    });
    panel.gap();
    if (!max_) {
        panel.button("Load Rewarded NO zone", [this] { load_rewarded_video(); });
    } else {
        panel.button("Mediation Debugger", [this] { call("show_mediation_debugger"); });
    }
    return panel.group();
}

}  // namespace lib_ads_applovin
