/*
 * Passes the core's ad requests on to the InMobi plug-in, naming the ad unit by the hook's pid.
 * Requests arrive through the base's slots, which the constructor fills with lambdas over the
 * methods here; system events go straight to the base's note_system_event. Starting the network
 * needs an account from the build settings and the consent state of lib_ads_utils. Banner calls
 * first ask whether the loaded plug-in has the function at all. A rewarded show asks the plug-in
 * for readiness first, while an interstitial show does not.
 */
#include "lib_ads/adapters/lib_ads_inmobi.hpp"

#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/test_panel.hpp"

namespace lib_ads_inmobi {

using eng::Value;

namespace {

lib_ads::NetworkSpec inmobi_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "inmobi";
    s.tag = "LIB_ADS_INMOBI";
    s.event_name = "InMobiEvent";
    s.dump_title = "INMOBI ADS EVENT:";
    s.mapping = lib_ads::Mapping::base();
    s.mapping.only_types({"interstitial", "banner", "rewardedVideo"});
    return s;
}

}  // namespace

InMobiAdapter::InMobiAdapter() : NetworkAdapter(inmobi_spec()) {
    // Each lambda passes its argument on explicitly, so the default hooks declared in the header
    // serve direct calls only, such as those of the debug panel.
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_banner = [this](const Value& h) { load_banner(h); };
    Adapter::hide_banner = [this](const Value& h) { hide_banner(h); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
    Adapter::onSystemEvent = [this](const Value& e) { onSystemEvent(e); };
    Adapter::test = [this](double x, double y) { return test_panel(x, y); };
}

std::shared_ptr<InMobiAdapter> make() { return std::make_shared<InMobiAdapter>(); }

void InMobiAdapter::init(const Value&) {
    if (!begin_init()) return;
    analytics("init");
    // Set before the account is looked at: a run without a plug-in or an account counts as
    // initialised too.
    initialized = true;
    if (has_plugin()) {
        const Value account = setting("inmobi_account_id");
        // The type is tested first, so as_text is reached only for a text; an unset, non-text or
        // empty account all end in the debug line.
        if (!account.is_text() || account.as_text().empty()) {
            // The network cannot start without the account; the ads of the others go on.
            debug("no inmobi_account_id in the build settings: InMobi is not initialised");
        } else {
            const auto& u = lib_ads_utils::state();
            // The plug-in takes the request flag as a number: true goes out as 1, false as 0.
            // Consent goes out as the state holds it, and the closing true is a constant that no
            // setting changes.
            const int gdpr = u.gdpr_request ? 1 : 0;
            debug("gdpr: " + std::to_string(gdpr));
            debug("age restricted: true");
            call("init", {account, u.gdpr_consent, gdpr, true});
        }
    }
    // Reached on every path past begin_init, also when there is no plug-in or account.
    register_listener();
}

void InMobiAdapter::load_interstitial(const Value& hook) {
    debug("load_interstitial");
    if (!hook.has("pid")) return;
    analytics("interstitial_load");
    call("load_interstitial", {hook["pid"]});
}

void InMobiAdapter::show_interstitial(const Value& hook) {
    debug("show_interstitial");
    // Written before the checks, so it counts requests to show, also those that end here for want
    // of a plug-in or a pid.
    analytics("interstitial_show");
    if (has_plugin() && hook.has("pid")) call("show_interstitial", {hook["pid"]});
}

void InMobiAdapter::load_banner(const Value& hook) {
    debug("load_banner");
    if (!hook.has("pid")) return;
    analytics("banner_load");
    // A hook without yAlign asks for the top: a hook with only the pid "A" goes out as "A", "top".
    // The analytics line above is written even when the plug-in has no banners.
    if (plugin_offers("load_banner"))
        call("load_banner", {hook["pid"], lib_ads::or_default(hook["yAlign"], "top")});
    else
        debug("load_banner not implemented");
}

void InMobiAdapter::show_banner(const Value&) {
    debug("show_banner");
    // Neither this call nor hide_banner names a unit: the pid matters only at load, and the
    // plug-in knows which banner it holds.
    if (plugin_offers("show_banner"))
        call("show_banner");
    else
        debug("show_banner not implemented");
}

void InMobiAdapter::hide_banner(const Value&) {
    debug("hide_banner");
    if (plugin_offers("hide_banner"))
        call("hide_banner");
    else
        debug("hide_banner not implemented");
}

void InMobiAdapter::load_rewarded_video(const Value& hook) {
    debug("load_rewarded_video");
    if (!hook.has("pid")) return;
    analytics("rewarded_load");
    call("load_video", {hook["pid"]});
}

bool InMobiAdapter::is_rewarded_video_ready(const Value& hook) {
    debug("is_rewarded_video_ready");
    return has_plugin() && hook.has("pid") && ask("is_video_loaded", {hook["pid"]});
}

void InMobiAdapter::show_rewarded_video(const Value& hook) {
    debug("show_rewarded_video");
    analytics("rewarded_show");
    // is_rewarded_video_ready tests the plug-in and the pid itself; testing them here as well only
    // keeps its debug line out of the log when the show is hopeless anyway.
    if (!has_plugin() || !hook.has("pid") || !is_rewarded_video_ready(hook)) return;
    // Lowered only once the show is certain to be asked for; a refused show leaves the flag as it
    // was.
    rewarded_video_preloaded = false;
    call("show_video", {hook["pid"]});
}

void InMobiAdapter::onSystemEvent(const Value& event) { note_system_event(event); }

eng::GroupPtr InMobiAdapter::test_panel(double x, double y) {
    const auto params = test_panel_params();
    if (!params) return nullptr;
    const Value& p = *params;

    lib_ads::TestPanel panel(x, y);
    panel.button("Init", [this, init_params = p["interstitial_params"]] { init(init_params); });
    // A second unit of each type gets its group only when the record names one.
    const auto interstitials = [&](const Value& hook, const std::string& suffix) {
        panel.gap();
        // Capturing hook copies the Value, although the parameter is a reference, so the button
        // does not depend on the record, which goes when test_panel returns.
        panel.button("Load interstitial" + suffix, [this, hook] { load_interstitial(hook); });
        panel.button("Show interstitial" + suffix, [this, hook] { show_interstitial(hook); });
        panel.button("Interstitial ready" + suffix, [this, hook] {
            debug("interstitial ready: " + lib_ads::bool_text(ask("is_interstitial_loaded", {hook["pid"]})));
        });
    };
    const auto rewarded = [&](const Value& hook, const std::string& suffix) {
        panel.gap();
        panel.button("Load Rewarded" + suffix, [this, hook] { load_rewarded_video(hook); });
        panel.button("Show Rewarded" + suffix, [this, hook] { show_rewarded_video(hook); });
        panel.button("Rewarded Ready" + suffix,
                     [this, hook] { debug("video ready: " + lib_ads::bool_text(is_rewarded_video_ready(hook))); });
    };
    // The first unit of each type is always laid out. A record without second units gives 7
    // buttons (Init and two groups of three), one with both gives 13, the later ones labelled as
    // in "Load Rewarded 2".
    interstitials(p["interstitial_params"], "");
    if (p.has("interstitial_params_2")) interstitials(p["interstitial_params_2"], " 2");
    rewarded(p["rewarded_video_params"], "");
    if (p.has("rewarded_video_params_2")) rewarded(p["rewarded_video_params_2"], " 2");
    return panel.group();
}

}  // namespace lib_ads_inmobi
