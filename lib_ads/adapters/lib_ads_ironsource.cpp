/*
 * Sends interstitial and rewarded requests to the ironSource plug-in, with the hook's sid as the
 * one value when it has one. The constructor settles the demand-only mode once; init later tells
 * the plug-in of it, and the debug panel lays out its instance groups by it. Requests come in
 * through the base's slots, filled with lambdas over the methods here. Both shows ask the plug-in
 * whether that same sid is loaded and do nothing more if it is not. The listener is registered
 * only by an init that reached the plug-in call.
 */
#include "lib_ads/adapters/lib_ads_ironsource.hpp"

#include "engine/runtime.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/test_panel.hpp"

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
    // A rewarded "opened" takes the row that the base table keeps for "show_video_started".
    // "closed" gets a row of its own, passed on as "rewarded_closed" and told to the core as the
    // video's closed action.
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
    // A missing sid shortens the argument list instead of filling the place with a nil, so the
    // plug-in sees a call without an instance.
    if (!hook.has("sid")) return {};
    return {hook["sid"]};
}

}  // namespace

IronsourceAdapter::IronsourceAdapter() : NetworkAdapter(ironsource_spec()) {
    const Value& setting_do = setting("ironsource_demandOnly");
    // Unset must be told from false, hence the nil test beside truthy: on "play", unset gives true
    // and false gives false. Any other target gives false, even with the setting true.
    demand_only_ = target() == "play" && (setting_do.is_nil() || setting_do.truthy());
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
    Adapter::onSystemEvent = [this](const Value& e) { onSystemEvent(e); };
    Adapter::test = [this](double x, double y) { return test_panel(x, y); };
}

std::shared_ptr<IronsourceAdapter> make() { return std::make_shared<IronsourceAdapter>(); }

void IronsourceAdapter::init(const Value& init_params) {
    if (!begin_init("init (demandOnly_mode = " + lib_ads::bool_text(demand_only_) + ")")) return;
    // Written before the pid is looked at, so an attempt that goes no further is counted, and so
    // is the later one that succeeds.
    analytics("init");
    if (!init_params.has("pid") || !has_plugin()) return;
    // Raised only past the checks; moved above them, a first call without a pid would use up the
    // init.
    initialized = true;
    const auto& gdpr = lib_ads_utils::state();
    // The values go by position: pid, consent, consent request, mediation (false when unset), a
    // constant true, and the demand-only mode.
    call("init", {init_params["pid"], gdpr.gdpr_consent, gdpr.gdpr_request, setting_or("ironsource_mediation", false),
                  true, demand_only_});
    register_listener();
}

void IronsourceAdapter::load_interstitial(const Value& hook) {
    debug("load_interstitial");
    // Only a nil hook stops the load. A hook without a sid goes on, and the plug-in is called with
    // no value.
    if (hook.is_nil()) return;
    analytics("interstitial_load");
    call("load_interstitial", sid_of(hook));
}

void IronsourceAdapter::show_interstitial(const Value& hook) {
    debug("show_interstitial");
    analytics("interstitial_show");
    // Question and show take the same sid, so in demand-only mode the instance shown is the one
    // that was asked about.
    if (ask("is_interstitial_loaded", sid_of(hook))) call("show_interstitial", sid_of(hook));
}

void IronsourceAdapter::load_rewarded_video(const Value& hook) {
    debug("load_rewarded_video");
    analytics("rewarded_load");
    // Unlike the interstitial load, this one accepts a nil hook, the header's default, and then
    // goes out without a sid.
    call("load_video", sid_of(hook));
}

void IronsourceAdapter::show_rewarded_video(const Value& hook) {
    debug("show_rewarded_video");
    analytics("rewarded_show");
    // The plug-in test comes first, so without a plug-in no readiness line is logged.
    if (has_plugin() && is_rewarded_video_ready(hook)) call("show_video", sid_of(hook));
}

bool IronsourceAdapter::is_rewarded_video_ready(const Value& hook) {
    const bool ready = ask("is_video_loaded", sid_of(hook));
    debug("is_rewarded_video_ready: " + lib_ads::bool_text(ready));
    return ready;
}

void IronsourceAdapter::onSystemEvent(const Value& event) { note_system_event(event); }

eng::GroupPtr IronsourceAdapter::test_panel(double x, double y) {
    const auto entry = test_panel_params();
    if (!entry) return nullptr;
    const Value interstitial = (*entry)["interstitial_params"], rewarded = (*entry)["rewarded_video_params"];
    // The readiness buttons also tell whoever listens (nothing in the game does) what they found.
    auto tell = [this](std::string_view key, bool ready) {
        // The answer travels as text, not as a bool, under the key the button gives, next to the
        // provider id.
        eng::rt().events.dispatch("info_event", Value::record({{"provider", spec().provider},
                                                               {std::string(key), lib_ads::bool_text(ready)}}));
    };
    // Shared by the main group and the instance groups. It holds tell by value, and the buttons
    // hold copies of it, so nothing refers back to this function's locals.
    auto interstitial_ready = [this, tell](const Value& hook) {
        const bool ready = ask("is_interstitial_loaded", sid_of(hook));
        debug("interstitial ready: " + lib_ads::bool_text(ready));
        tell("interstitial_ready", ready);
    };

    lib_ads::TestPanel panel(x, y);
    // The interstitial record serves init as well, so the pid must stand in it.
    panel.button("Init", [this, interstitial] { init(interstitial); });
    panel.gap();
    panel.button("Load interstitial", [this, interstitial] { load_interstitial(interstitial); });
    panel.button("Show interstitial", [this, interstitial] { show_interstitial(interstitial); });
    panel.button("Interstitial Ready", [interstitial_ready, interstitial] { interstitial_ready(interstitial); });
    panel.gap();
    panel.button("Load Rewarded", [this, rewarded] { load_rewarded_video(rewarded); });
    panel.button("Show Rewarded", [this, rewarded] { show_rewarded_video(rewarded); });
    panel.button("Rewarded Ready", [this, tell, rewarded] {
        // The query logs its answer itself, so one press writes two lines:
        // "is_rewarded_video_ready: ..." and "video ready: ...".
        const bool ready = is_rewarded_video_ready(rewarded);
        debug("video ready: " + lib_ads::bool_text(ready));
        tell("rewarded_ready", ready);
    });
    panel.gap();
    panel.button("Check integration", [this] { call("check_integration"); });
    // Demand-only instances, one group each: {name, sid}.
    if (demand_only_) {
        for (const Value& instance : (*entry)["interstitial_params_do"].items()) {
            // An instance whose name has no text form keeps its buttons, with nothing after the
            // colon of the label.
            const std::string name = lib_ads::text_form(instance["name"]).value_or("");
            panel.gap();
            panel.button("Int Load: " + name, [this, instance] { load_interstitial(instance); });
            panel.button("Int Show: " + name, [this, instance] { show_interstitial(instance); });
            panel.button("Int Ready: " + name, [interstitial_ready, instance] { interstitial_ready(instance); });
        }
    }
    return panel.group();
}

}  // namespace lib_ads_ironsource
