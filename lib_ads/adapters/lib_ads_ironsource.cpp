#include "lib_ads/adapters/lib_ads_ironsource.hpp"

#include "lib_ads/lib_ads_utils.hpp"

namespace lib_ads_ironsource {

using eng::PluginArgs;
using eng::Value;

namespace {

lib_ads::NetworkSpec ironsource_spec() {
    using N = lib_ads::AdEventName;
    using A = lib_ads::AdAction;
    lib_ads::NetworkSpec s;
    s.provider = "ironsource";
    s.tag = "LIB_ADS_IRONSOURCE";
    s.event_name = "IronsourceEvent";
    s.dump_title = "IRONSOURCE ADS EVENT:";
    s.native.debug_mode_extra = {Value(false)};
    s.mapping = lib_ads::Mapping::base()
                    .only_types({"interstitial", "rewardedVideo"})
                    .rename("rewardedVideo", "show_video_started", "opened")
                    // Readiness is the plug-in's alone.
                    .without_flags("rewardedVideo")
                    .add(lib_ads::mapping_row("rewardedVideo", "closed", "rewarded_closed", N::video, A::closed));
    return s;
}

// The hook's sid as the call's one value; no value when the hook has none.
PluginArgs sid_of(const Value& hook) {
    if (!hook.has("sid")) return {};
    return {hook["sid"]};
}

}  // namespace

IronsourceAdapter::IronsourceAdapter() : NetworkAdapter(ironsource_spec()) {
    const Value& setting_do = setting("ironsource_demandOnly");
    demand_only_ = target() == "play" && (setting_do.is_nil() || setting_do.truthy());
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
    Adapter::onSystemEvent = [this](const Value& e) { onSystemEvent(e); };
}

std::shared_ptr<IronsourceAdapter> make() { return std::make_shared<IronsourceAdapter>(); }

void IronsourceAdapter::init(const Value& init_params) {
    if (!begin_init("init (demandOnly_mode = " + lib_ads::bool_text(demand_only_) + ")")) return;
    analytics("init");
    if (!init_params.has("pid") || !has_plugin()) return;
    initialized = true;
    const auto& gdpr = lib_ads_utils::state();
    call("init", {init_params["pid"], gdpr.gdpr_consent, gdpr.gdpr_request, setting_or("ironsource_mediation", false),
                  true, demand_only_});
    register_listener();
}

void IronsourceAdapter::load_interstitial(const Value& hook) {
    debug("load_interstitial");
    if (hook.is_nil()) return;
    analytics("interstitial_load");
    call("load_interstitial", sid_of(hook));
}

void IronsourceAdapter::show_interstitial(const Value& hook) {
    debug("show_interstitial");
    analytics("interstitial_show");
    if (ask("is_interstitial_loaded", sid_of(hook))) call("show_interstitial", sid_of(hook));
}

void IronsourceAdapter::load_rewarded_video(const Value& hook) {
    debug("load_rewarded_video");
    analytics("rewarded_load");
    call("load_video", sid_of(hook));
}

void IronsourceAdapter::show_rewarded_video(const Value& hook) {
    debug("show_rewarded_video");
    analytics("rewarded_show");
    if (has_plugin() && is_rewarded_video_ready(hook)) call("show_video", sid_of(hook));
}

bool IronsourceAdapter::is_rewarded_video_ready(const Value& hook) {
    const bool ready = ask("is_video_loaded", sid_of(hook));
    debug("is_rewarded_video_ready: " + lib_ads::bool_text(ready));
    return ready;
}

void IronsourceAdapter::onSystemEvent(const Value& event) { note_system_event(event); }

}  // namespace lib_ads_ironsource
