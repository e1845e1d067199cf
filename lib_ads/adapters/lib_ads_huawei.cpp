/*
 * Turns the core's ad requests into calls of the Huawei plug-in. The constructor hands the base
 * class a spec (plug-in name, event name, status table) and fills the base's callable slots with
 * lambdas, through which a request reaches the methods here. Loads carry the hook's pid; shows
 * carry none and go on only after the plug-in has said that an ad is loaded. Consent comes from
 * the state shared through lib_ads_utils, read when the body of init runs.
 */
#include "lib_ads/adapters/lib_ads_huawei.hpp"

#include "engine/runtime.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/test_panel.hpp"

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
    // The renames tie the plug-in's words to rows of the base table: an interstitial's "displayed"
    // stands for "opened", and a rewarded video's "show_video_cancelled" for "show_video_aborted",
    // passed on as "rewarded_cancelled".
    s.mapping.only_types({"interstitial", "rewardedVideo"})
        .rename("interstitial", "opened", "displayed")
        .rename("rewardedVideo", "show_video_aborted", "show_video_cancelled", "rewarded_cancelled")
        .without_flags("rewardedVideo");
    return s;
}

}  // namespace

HuaweiAdapter::HuaweiAdapter() : NetworkAdapter(huawei_spec()) {
    // The methods here hide the base's slots of the same names, hence the Adapter:: in front. Each
    // lambda holds a bare this, so a copied adapter would carry slots that still call the first
    // one; make() builds the object in place.
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
    Adapter::test = [this](double x, double y) { return test_panel(x, y); };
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
    // Written after the pid check: a hook without a pid leaves no load in the analytics.
    analytics("interstitial_load");
    call("load_interstitial", {hook["pid"]});
}

void HuaweiAdapter::show_interstitial(const Value&) {
    debug("show_interstitial");
    // Counts attempts, not ads shown: it comes before the plug-in and readiness checks. The hook
    // goes unused, so one show call serves both the image and the video loads.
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
    // The query writes its own debug line, so a refused show logs the answer first and then
    // "rewarded not ready".
    if (is_rewarded_video_ready(hook))
        call("show_video");
    else
        debug("rewarded not ready");
}

eng::GroupPtr HuaweiAdapter::test_panel(double x, double y) {
    const auto params = test_panel_params();
    if (!params) return nullptr;
    // Values of their own, which the buttons' lambdas copy again: they run after params is gone.
    // The lambdas also hold this, so the adapter must outlive the panel.
    const Value image = (*params)["interstitial_params_i"];
    const Value video = (*params)["interstitial_params_v"];
    const Value rewarded = (*params)["rewarded_video_params"];
    // The answers also go out as an event of their own, for a tool that watches the run.
    const auto info = [](std::string_view key, bool answer) {
        eng::rt().events.dispatch("info_event", Value::record({{"provider", "huawei"}, {std::string(key), answer}}));
    };

    // This column's groups stand one and a half steps and two steps apart: gaps of half a step.
    lib_ads::PanelLayout layout;
    layout.first_y = 0;
    // With a step of 40 the gap is 20: gap(3) below makes three of them, 60, and gap(4) makes 80.
    layout.gap = layout.step / 2;
    lib_ads::TestPanel panel(x, y, layout);
    const auto gap = [&panel](int halves) {
        for (int i = 0; i < halves; ++i) panel.gap();
    };
    panel.button("Init", [this] { init(); });
    gap(3);
    panel.button("Load interstitial image", [this, image] { load_interstitial(image); });
    panel.button("Load interstitial video", [this, video] { load_interstitial(video); });
    panel.button("Show interstitial", [this] { show_interstitial(); });
    panel.button("is Interstitial Ready", [this, info] {
        const bool ready = ask("is_interstitial_loaded");
        debug("interstitial ready: " + lib_ads::bool_text(ready));
        info("interstitial_ready", ready);
    });
    gap(3);
    panel.button("Load Rewarded", [this, rewarded] { load_rewarded_video(rewarded); });
    panel.button("Show Rewarded", [this, rewarded] { show_rewarded_video(rewarded); });
    panel.button("is Rewarded Ready", [this, info] { info("rewarded_ready", is_rewarded_video_ready()); });
    gap(4);
    // The lambda keeps only the pointer, which stays good because the codes are string literals.
    for (const char* code : {"W", "PI", "J", "A"}) {
        panel.button(std::string("Set Content ") + code, [this, code] {
            debug(std::string("Set ad content rating: ") + code);
            call("set_content_rating", {code});
        });
    }
    panel.button("Clear Content Rating", [this] {
        debug("Set ad content rating: UNKNOWN");
        // Sent without a value, which tells it from the four settings above; "UNKNOWN" stands only
        // in the debug line.
        call("set_content_rating");
    });
    return panel.group();
}

}  // namespace lib_ads_huawei
