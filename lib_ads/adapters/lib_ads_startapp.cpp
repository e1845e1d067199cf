/*
 * Drives the StartApp plug-in, where the app id given at init serves all later ad calls. Requests
 * come in through the Adapter slots, leave a debug line and, for loads and shows of full-screen
 * ads and for banner loads, an analytics record, and then go to the plug-in by name. Rewarded
 * readiness is asked of the plug-in each time instead of being read from the adapter's flag.
 * Events are handed to note_system_event, under a mapping limited to the three ad types.
 */
#include "lib_ads/adapters/lib_ads_startapp.hpp"

#include "lib_ads/test_panel.hpp"

namespace lib_ads_startapp {

using eng::Value;

namespace {

lib_ads::NetworkSpec startapp_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "startapp";
    s.tag = "LIB_ADS_STARTAPP";
    s.event_name = "StartAppEvent";
    s.dump_title = "STARTAPP ADS EVENT:";
    s.native.on_itunes = lib_ads::NativeRules::Itunes::none;
    s.mapping = lib_ads::Mapping::base();
    s.mapping.only_types({"interstitial", "banner", "rewardedVideo"});
    return s;
}

}  // namespace

// The methods hide the slots they fill, hence the Adapter:: prefix. The wrappers hold a bare this
// and depend on the adapter staying alive. show_banner is left without a slot.
StartAppAdapter::StartAppAdapter() : NetworkAdapter(startapp_spec()) {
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

std::shared_ptr<StartAppAdapter> make() { return std::make_shared<StartAppAdapter>(); }

void StartAppAdapter::init(const Value& init_params) {
    if (!begin_init()) return;
    analytics("init");
    // Spent whatever the record holds: without the app id the plug-in stays uninitialised.
    initialized = true;
    // A first init without a pid is therefore final: this call is skipped, yet initialized is
    // already true and the listener is still registered.
    if (has_plugin() && init_params.has("pid")) call("init", {init_params["pid"]});
    register_listener();
}

// The hook is ignored, so no id has to be present and no load is refused here.
void StartAppAdapter::load_interstitial(const Value&) {
    debug("load_interstitial");
    analytics("interstitial_load");
    call("load_interstitial");
}

void StartAppAdapter::show_interstitial(const Value&) {
    debug("show_interstitial");
    analytics("interstitial_show");
    call("show_interstitial");
}

void StartAppAdapter::load_banner(const Value& hook) {
    debug("load_banner");
    analytics("banner_load");
    // The alignment is the one option read from the hook. The panel's button passes no hook and so
    // gets "top".
    call("load_banner", {lib_ads::or_default(hook["yAlign"], "top")});
}

void StartAppAdapter::show_banner(const Value&) {
    debug("show_banner");
    call("show_banner");
}

void StartAppAdapter::hide_banner(const Value&) {
    debug("hide_banner");
    call("hide_banner");
}

void StartAppAdapter::load_rewarded_video(const Value&) {
    debug("load_rewarded_video");
    analytics("rewarded_load");
    call("load_video");
}

// Puts the question to the plug-in, so the answer reflects its state at this moment.
bool StartAppAdapter::is_rewarded_video_ready(const Value&) {
    debug("is_rewarded_video_ready");
    return ask("is_video_loaded");
}

// Analytics gets the request before the readiness check, so a show refused for lack of a video is
// counted too. The plug-in's show_video is the rewarded one.
void StartAppAdapter::show_rewarded_video(const Value& hook) {
    debug("show_rewarded_video");
    analytics("rewarded_show");
    if (!is_rewarded_video_ready(hook)) return;
    // Clears the inherited flag for the video about to be used up; the check above does not depend
    // on it.
    rewarded_video_preloaded = false;
    call("show_video");
}

void StartAppAdapter::onSystemEvent(const Value& event) { note_system_event(event); }

eng::GroupPtr StartAppAdapter::test_panel(double x, double y) {
    const auto entry = test_panel_params();
    if (!entry) return nullptr;
    // The init record holds the app id alone; no ad call carries an id.
    Value init_params = Value::record();
    // The debug record calls the id app_id while init looks for pid, so it is copied under the
    // other name. Without an app_id the record stays empty, and pressing Init spends the init
    // without initialising the plug-in.
    if (entry->has("app_id")) init_params.set("pid", (*entry)["app_id"]);
    lib_ads::TestPanel panel(x, y);
    panel.button("Init", [this, init_params] { init(init_params); });
    panel.gap();
    panel.button("Show banner", [this] { load_banner(); });
    panel.button("Hide banner", [this] { hide_banner(); });
    panel.gap();
    panel.button("Load interstitial", [this] { load_interstitial(); });
    panel.button("Show interstitial", [this] { show_interstitial(); });
    // Interstitial readiness is asked straight from the plug-in, as the adapter has no method for
    // it; show_interstitial itself does not check it.
    panel.button("Interstitial ready",
                 [this] { debug("interstitial ready: " + lib_ads::bool_text(ask("is_interstitial_loaded"))); });
    panel.gap();
    panel.button("Load Rewarded", [this] { load_rewarded_video(); });
    panel.button("Show Rewarded", [this] { show_rewarded_video(); });
    panel.button("Rewarded Ready", [this] { debug("video ready: " + lib_ads::bool_text(is_rewarded_video_ready())); });
    return panel.group();
}

}  // namespace lib_ads_startapp
