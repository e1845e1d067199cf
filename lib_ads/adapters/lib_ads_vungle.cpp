/*
 * Drives interstitials and rewarded videos through the plug-in and makes up for loads that get no
 * answer. A load on "itunes" arms a timer in timers_, keyed by ad type; a "loaded" or "noads"
 * event cancels it through the mapping, and otherwise it asks the plug-in and sends the core a
 * preload event itself. init runs first and registers the listener that brings those events in.
 * Pending timers are cancelled on application exit and in the destructor.
 */
#include "lib_ads/adapters/lib_ads_vungle.hpp"

#include "engine/runtime.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/test_panel.hpp"

namespace lib_ads_vungle {

using eng::Value;

// Adds a step to the base rows for four pairs of type and status. For example, "noads" for
// "rewardedVideo" cancels the rewarded check and leaves a pending interstitial check running.
lib_ads::Mapping vungle_mapping() {
    lib_ads::Mapping m = lib_ads::Mapping::base();
    m.only_types({"interstitial", "rewardedVideo"});
    // An answer ends its type's pending loaded check before the core hears it.
    for (auto type : {"interstitial", "rewardedVideo"})
        for (auto status : {"loaded", "noads"})
            m.before(type, status, [type = std::string(type)](lib_ads::NetworkAdapter& a, const lib_ads::PluginEvent&) {
                // The cast relies on this mapping being used by a VungleAdapter alone; with
                // another adapter it would be undefined behaviour.
                static_cast<VungleAdapter&>(a).set_loaded_check_timer(false, type);
            });
    return m;
}

namespace {

lib_ads::NetworkSpec vungle_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "vungle";
    s.tag = "LIB_ADS_VUNGLE";
    s.event_name = "VungleEvent";
    s.dump_title = "VUNGLE ADS EVENT:";
    s.mapping = vungle_mapping();
    return s;
}

}  // namespace

// The slots for load_video and show_video stay unfilled here, as interstitials come through their
// own members. As the lambdas hold a plain this, they must not be called after the adapter is
// destroyed.
VungleAdapter::VungleAdapter() : NetworkAdapter(vungle_spec()) {
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
    Adapter::onSystemEvent = [this](const Value& e) { onSystemEvent(e); };
    Adapter::test = [this](double x, double y) { return test_panel(x, y); };
}

// A pending check must not fire into an adapter that is gone.
VungleAdapter::~VungleAdapter() {
    for (const auto& [type, id] : timers_) eng::rt().timers.cancel(id);
}

std::shared_ptr<VungleAdapter> make() { return std::make_shared<VungleAdapter>(); }

void VungleAdapter::init(const Value& init_params) {
    if (!begin_init()) return;
    analytics("init");
    initialized = true;
    dump(init_params["sid"], "vungle placements");
    // The plug-in needs both the pid and the placement list. If either is missing it is not
    // started, yet the adapter still counts as initialized and registers its listener.
    if (has_plugin() && init_params.has("pid") && init_params.has("sid")) {
        const auto& u = lib_ads_utils::state();
        // A record that carries restrict_device_id decides for itself, even with false; the
        // app-wide setting counts only when the field is absent.
        const Value restrict = init_params.has("restrict_device_id") ? init_params["restrict_device_id"]
                                                                     : Value(u.vungle_restrict_device_id);
        call("init", {init_params["pid"], init_params["sid"], u.gdpr_consent, u.gdpr_request, restrict, true});
    }
    register_listener();
}

void VungleAdapter::load_interstitial(const Value& hook) {
    debug("load_interstitial");
    analytics("interstitial_load");
    if (!has_plugin() || !hook.has("sid")) return;
    // Armed before the load call, so that an answer given during that call finds the check and
    // cancels it. Armed afterwards, the check would outlive such an answer and the core would hear
    // a second one.
    if (target() == "itunes") set_loaded_check_timer(true, "interstitial", hook["sid"]);
    call("load_interstitial", {hook["sid"]});
}

void VungleAdapter::show_interstitial(const Value& hook) {
    debug("show_interstitial");
    analytics("interstitial_show");
    if (!has_plugin() || !hook.has("sid")) return;
    call("show_interstitial", {hook["sid"]});
}

void VungleAdapter::load_rewarded_video(const Value& hook) {
    debug("load_rewarded_video");
    analytics("rewarded_load");
    if (!has_plugin() || !hook.has("sid")) return;
    if (target() == "itunes") set_loaded_check_timer(true, "rewardedVideo", hook["sid"]);
    call("load_video", {hook["sid"]});
}

bool VungleAdapter::is_rewarded_video_ready(const Value& hook) {
    debug("is_rewarded_video_ready");
    const bool ready = has_plugin() && hook.has("sid") && ask("is_video_loaded", {hook["sid"]});
    debug("is_rewarded_video_ready: " + lib_ads::bool_text(ready));
    return ready;
}

void VungleAdapter::show_rewarded_video(const Value& hook) {
    debug("show_rewarded_video");
    analytics("rewarded_show");
    // The readiness question is repeated here, so a show that comes too early ends without a
    // plug-in call and leaves rewarded_video_preloaded as it was.
    if (!has_plugin() || !hook.has("sid") || !is_rewarded_video_ready(hook)) return;
    rewarded_video_preloaded = false;
    call("show_video", {hook["sid"]});
}

void VungleAdapter::onSystemEvent(const Value& event) {
    // With no type given, the call below cancels the checks of both ad types.
    if (note_system_event(event) == "applicationExit") set_loaded_check_timer(false);
}

// The type passed in may be the map's own key, as it is when the checks are cancelled together.
// The erase destroys that key, so it has to stay the last use of the argument.
void VungleAdapter::cancel_check(const std::string& type) {
    auto it = timers_.find(type);
    if (it == timers_.end()) return;
    debug("cancel timer " + type);
    eng::rt().timers.cancel(it->second);
    timers_.erase(it);
}

// Keeps at most one pending check per ad type, because the old one is cancelled before a new one
// is armed. Example: loads of placement A at 0 s and B at 10 s, with no answer, lead to one check
// at 25 s, and it asks about B.
void VungleAdapter::set_loaded_check_timer(bool start, const Value& type, const Value& placement) {
    if (type.is_text()) {
        const std::string name = type.as_text();
        cancel_check(name);
        if (!start || placement.is_nil()) return;
        const std::string where = lib_ads::text_form(placement).value_or("");
        debug("start timer " + name + " " + where);
        timers_[name] = eng::rt().timers.after(kLoadedCheckMs, [this, name, placement, where] {
            // The timer has fired, so its entry goes first; otherwise pending_checks would still
            // count it and a later cancel would use a spent id.
            timers_.erase(name);
            debug("execute timer " + name + " " + where);
            // Without a plug-in there is nothing to ask, and the core gets no event from this
            // check.
            if (!has_plugin()) return;
            const bool rewarded = name == "rewardedVideo";
            lib_ads::AdEvent ad;
            ad.name = rewarded ? lib_ads::AdEventName::video : lib_ads::AdEventName::interstitial;
            ad.action = lib_ads::AdAction::preload;
            ad.provider = spec().provider;
            // The plug-in's no is sent as well, as a failed preload, so the core is not left
            // waiting for this load.
            ad.success = ask(rewarded ? "is_video_loaded" : "is_interstitial_loaded", {placement});
            lib_ads::send(ad);
        });
        return;
    }
    if (!start) {
        // Each pass erases the first entry, so the loop ends when the map is empty. Walking the
        // map with an iterator would break on the erase inside cancel_check.
        debug("cancel all check timers");
        while (!timers_.empty()) cancel_check(timers_.begin()->first);
        return;
    }
    debug("timer name not specified");
}

eng::GroupPtr VungleAdapter::test_panel(double x, double y) {
    const auto entry = test_panel_params();
    if (!entry) return nullptr;
    const Value interstitial = (*entry)["interstitial_params"], rewarded = (*entry)["rewarded_video_params"];
    // The init record is the panel's own: its two init buttons set restrict_device_id on it.
    auto init_params = std::make_shared<Value>((*entry)["init_params"]);
    lib_ads::PanelLayout layout;
    layout.first_y = 0;
    lib_ads::TestPanel panel(x, y, layout);
    // Both init buttons write to one shared record, so each sets the flag afresh and does not
    // depend on which was pressed before.
    panel.button("Init", [this, init_params] {
        init_params->set("restrict_device_id", false);
        init(*init_params);
    });
    panel.button("Init - restrict ID", [this, init_params] {
        init_params->set("restrict_device_id", true);
        init(*init_params);
    });
    panel.gap();
    panel.button("Load interstitial", [this, interstitial] { load_interstitial(interstitial); });
    panel.button("Show interstitial", [this, interstitial] { show_interstitial(interstitial); });
    panel.button("Interstitial ready", [this, interstitial] {
        debug("interstitial ready: " + lib_ads::bool_text(ask("is_interstitial_loaded", {interstitial["sid"]})));
    });
    panel.gap();
    panel.button("Load Rewarded", [this, rewarded] { load_rewarded_video(rewarded); });
    panel.button("Show Rewarded", [this, rewarded] { show_rewarded_video(rewarded); });
    panel.button("Rewarded Ready",
                 [this, rewarded] { debug("video ready: " + lib_ads::bool_text(is_rewarded_video_ready(rewarded))); });
    // The SDK's switches, on the plug-ins that offer them.
    if (plugin_offers("SetSDKLogging")) {
        panel.gap();
        // A holder for the button's address, filled when panel.button returns, because the action
        // has to relabel its own button.
        auto toggle = std::make_shared<eng::LabelButton*>(nullptr);
        *toggle = &panel.button("Logging toggle", [this, toggle] {
            // An unset value counts as off, so the first press switches logging on.
            logging_enabled = !logging_enabled.value_or(false);
            call("SetSDKLogging", {*logging_enabled});
            lib_ads::set_label(**toggle, *logging_enabled ? "Turn SDK logging OFF" : "Turn SDK logging ON");
        });
    }
    // One gap serves both status buttons, whichever of them the plug-in offers.
    if (plugin_offers("get_gdpr_status") || plugin_offers("set_gdpr_status")) panel.gap();
    if (plugin_offers("get_gdpr_status"))
        panel.button("Get GDPR Status",
                     [this] { debug("GDPR status: " + lib_ads::text_form(call("get_gdpr_status")).value_or("nil")); });
    if (plugin_offers("set_gdpr_status")) {
        // The status last set here stands in for a plug-in that cannot be asked.
        auto last_set = std::make_shared<Value>();
        auto toggle = std::make_shared<eng::LabelButton*>(nullptr);
        *toggle = &panel.button("GDPR Status Toggle", [this, last_set, toggle] {
            const Value current = plugin_offers("get_gdpr_status") ? call("get_gdpr_status") : *last_set;
            // Toggles between two statuses: 1 becomes 4, and anything else, nil included, becomes
            // 1. Starting from nil, presses send 1, 4, 1 and so on.
            const double status = current == Value(1.0) ? 4 : 1;
            call("set_gdpr_status", {status});
            *last_set = Value(status);
            // The label names what the next press will do, not the status just set.
            lib_ads::set_label(**toggle, status == 1 ? "Set GDPR Consent to 0" : "Set GDPR Consent to 1");
        });
    }
    return panel.group();
}

}  // namespace lib_ads_vungle
