#include "lib_ads/adapters/lib_ads_kidoz.hpp"

#include "lib_ads/test_panel.hpp"

namespace lib_ads_kidoz {

using eng::Value;

lib_ads::Mapping kidoz_mapping() {
    using N = lib_ads::AdEventName;
    using A = lib_ads::AdAction;
    using lib_ads::mapping_row;
    // Failures carry no info; a rewarded video without its reward ends only in "closed", which
    // the core counts as an unsuccessful end. A banner is never asked for, so a banner answer
    // is passed on as it comes and nothing more is done with it.
    return lib_ads::Mapping{
        mapping_row("interstitial", "loaded", "interstitial_loaded", N::interstitial, A::preload, true),
        mapping_row("interstitial", "failed", "interstitial_noads", N::interstitial, A::preload, false),
        mapping_row("interstitial", "displayed", "interstitial_displayed", N::interstitial, A::displayed),
        mapping_row("interstitial", "closed", "interstitial_closed", N::interstitial, A::closed),
        mapping_row("banner", "loaded", "banner_loaded", N::banner, A::show, true),
        mapping_row("banner", "failed", "banner_noads", N::banner, A::show, false),
        mapping_row("panelView", "loaded", "panel_loaded", N::panel, A::preload, true),
        mapping_row("panelView", "failed", "panel_noads", N::panel, A::preload, false),
        mapping_row("panelView", "displayed", "panel_displayed", N::panel, A::displayed),
        mapping_row("panelView", "closed", "panel_closed", N::panel, A::closed),
        mapping_row("rewardedVideo", "loaded", "rewarded_loaded", N::video, A::preload, true),
        mapping_row("rewardedVideo", "failed", "rewarded_noads", N::video, A::preload, false),
        mapping_row("rewardedVideo", "displayed", "rewarded_displayed", N::video, A::displayed),
        mapping_row("rewardedVideo", "reward", "rewarded_finished", N::video, A::playback_ended, true),
        mapping_row("rewardedVideo", "closed", "rewarded_closed", N::video, A::closed),
    };
}

namespace {

lib_ads::NetworkSpec kidoz_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "kidoz";
    s.tag = "LIB_ADS_KIDOZ";
    s.event_name = "KidozEvent";
    s.dump_title = "KIDOZ ADS EVENT:";
    // The plug-in's events are taken whatever name or provider they carry.
    s.check_event = false;
    s.mapping = kidoz_mapping();
    return s;
}

}  // namespace

KidozAdapter::KidozAdapter() : NetworkAdapter(kidoz_spec()) {
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
    Adapter::test = [this](double x, double y) { return test_panel(x, y); };
}

std::shared_ptr<KidozAdapter> make() { return std::make_shared<KidozAdapter>(); }

void KidozAdapter::init(const Value& init_params) {
    if (!begin_init()) return;
    // Spent before the ids are looked at: a first call without both leaves the plug-in
    // uninitialised for the run.
    initialized = true;
    if (init_params.has("pid") && init_params.has("sid")) {
        analytics("init");
        call("init", {init_params["pid"], init_params["sid"]});
    }
    register_listener();
}

void KidozAdapter::load_interstitial(const Value&) {
    debug("load_interstitial");
    analytics("interstitial_load");
    call("load_interstitial");
}

void KidozAdapter::show_interstitial(const Value&) {
    debug("show_interstitial");
    analytics("interstitial_show");
    call("show_interstitial");
}

void KidozAdapter::load_rewarded_video(const Value&) {
    debug("load_rewarded_video");
    analytics("rewarded_load");
    call("load_video");
}

bool KidozAdapter::show_rewarded_video(const Value&) {
    debug("show_rewarded_video");
    analytics("rewarded_show");
    if (!has_plugin()) return false;
    if (ask("is_video_loaded")) call("show_video");
    return true;
}

bool KidozAdapter::is_rewarded_video_ready(const Value&) {
    const bool ready = ask("is_video_loaded");
    debug("is_rewarded_video_ready: " + lib_ads::bool_text(ready));
    return ready;
}

eng::GroupPtr KidozAdapter::test_panel(double x, double y) {
    const auto entry = test_panel_params();
    if (!entry) return nullptr;
    const Value init_params = (*entry)["init_params"];
    // Kidoz's groups stand a step and a half apart.
    lib_ads::PanelLayout layout;
    layout.gap = layout.step / 2;
    lib_ads::TestPanel panel(x, y, layout);
    panel.button("Kidoz Init", [this, init_params] { init(init_params); });
    panel.gap();
    // The plug-in takes its ids at init only: every other call goes without a hook.
    panel.button("Load interstitial", [this] { load_interstitial(); });
    panel.button("Show interstitial", [this] { show_interstitial(); });
    panel.button("Interstitial ready",
                 [this] { debug("interstitial ready: " + lib_ads::bool_text(ask("is_interstitial_loaded"))); });
    panel.gap();
    panel.button("Load Rewarded", [this] { load_rewarded_video(); });
    panel.button("Show Rewarded", [this] { show_rewarded_video(); });
    // is_rewarded_video_ready writes its own line.
    panel.button("is Rewarded Ready", [this] { is_rewarded_video_ready(); });
    return panel.group();
}

}  // namespace lib_ads_kidoz
