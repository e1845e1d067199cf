/*
 * Drives Chartboost through its plug-in or, without one, through the native library's single
 * command entry. Interstitial calls choose between the two on every call, so no choice is stored,
 * and with neither present they do nothing. Rewarded videos go to the plug-in alone, behind a test
 * that it offers the function. Init comes first, as it also registers the listener that carries
 * answers back to the core. System events are passed on as pause, resume and destroy commands for
 * the library.
 */
#include "lib_ads/adapters/lib_ads_chartboost.hpp"

#include "engine/plugins.hpp"
#include "lib_ads/test_panel.hpp"

namespace lib_ads_chartboost {

using eng::Value;

namespace {

lib_ads::NetworkSpec chartboost_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "chartboost";
    s.tag = "LIB_ADS_CHARTBOOST";
    s.event_name = "ChartboostEvent";
    s.dump_title = "CHARTBOOST ADS EVENT:";
    s.native.windows_bridge = true;
    s.native.library_path = true;
    // No banners are asked of Chartboost; its failed interstitial load carries no text.
    s.mapping = lib_ads::Mapping::base();
    s.mapping.only_types({"interstitial", "rewardedVideo"}).without_info("interstitial", "noads");
    return s;
}

}  // namespace

// Banner slots are not filled here, in step with the mapping, which keeps only interstitials and
// rewarded videos.
ChartboostAdapter::ChartboostAdapter() : NetworkAdapter(chartboost_spec()) {
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
    Adapter::onSystemEvent = [this](const Value& e) { onSystemEvent(e); };
    Adapter::test = [this](double x, double y) { return test_panel(x, y); };
}

std::shared_ptr<ChartboostAdapter> make() { return std::make_shared<ChartboostAdapter>(); }

void ChartboostAdapter::init(const Value& init_params) {
    if (!begin_init()) return;
    // Spent whatever the record holds: a first call without both ids leaves the network
    // uninitialised for the run.
    initialized = true;
    if (init_params.has("pid") && init_params.has("sid")) {
        analytics("init");
        // The native library takes no init command.
        if (has_plugin()) call("init", {init_params["pid"], init_params["sid"]});
    }
    // Reached with or without both ids, so after any first init the adapter's own "noads" for a
    // rewarded load has a listener.
    register_listener();
}

void ChartboostAdapter::load_interstitial(const Value&) {
    debug("load_interstitial");
    analytics("interstitial_load");
    // The plug-in wins when both are there; the library is tried only without it.
    if (has_plugin())
        call("load");
    else if (kavuro_lib())
        lib("Chartboost", {"load"});
}

bool ChartboostAdapter::isLoaded() {
    if (has_plugin()) return ask("isLoaded");
    if (kavuro_lib()) return lib("Chartboost", {"isLoaded"}).is_true();
    return false;
}

void ChartboostAdapter::show_interstitial(const Value&) {
    // Asked once and kept, so the debug line and the decision to show rest on the same answer.
    const bool loaded = isLoaded();
    debug("show_interstitial " + lib_ads::bool_text(loaded));
    // Counts the request, not the display: it is sent even when nothing is loaded and the method
    // returns on the next line.
    analytics("interstitial_show");
    if (!loaded) return;
    if (has_plugin())
        call("show");
    else if (kavuro_lib())
        lib("Chartboost", {"show"});
}

void ChartboostAdapter::load_rewarded_video(const Value&) {
    debug("load_rewarded_video");
    analytics("rewarded_load");
    // The test is for the function, not just the plug-in, so a plug-in lacking "load_video" takes
    // the "noads" path below as well.
    if (plugin_offers("load_video")) {
        call("load_video");
        return;
    }
    // Nothing here can load a rewarded video: answer the core's load at once, through the same
    // listener a plug-in answer takes (before the first init no one hears it).
    eng::Plugin::emit(spec().event_name, Value::record({{"name", spec().event_name},
                                                        {"provider", spec().provider},
                                                        {"type", "rewardedVideo"},
                                                        {"status", "noads"}}));
}

bool ChartboostAdapter::is_rewarded_video_ready(const Value&) {
    // The presence test comes first and short-circuits, so the question is never put to a plug-in
    // that lacks it. With only the native library the answer is false.
    const bool ready = plugin_offers("is_video_loaded") && ask("is_video_loaded");
    debug("is_rewarded_video_ready: " + lib_ads::bool_text(ready));
    return ready;
}

void ChartboostAdapter::show_rewarded_video(const Value& hook) {
    debug("show_rewarded_video");
    analytics("rewarded_show");
    if (!plugin_offers("show_video") || !is_rewarded_video_ready(hook)) return;
    // The flag is dropped only once the show is certain to be sent; a refused show leaves it as it
    // was.
    rewarded_video_preloaded = false;
    call("show_video");
}

// The base class notes the event first and returns its type, which is then matched; other types
// need nothing more.
void ChartboostAdapter::onSystemEvent(const Value& event) {
    const std::string type = note_system_event(event);
    if (type == "applicationSuspend")
        on_pause(true);
    else if (type == "applicationResume")
        on_pause(false);
    else if (type == "applicationExit")
        on_destroy();
}

void ChartboostAdapter::on_pause(const Value& paused) {
    // Suspend passes true and sends "on_pause"; resume passes false and sends "on_resume". A call
    // without an argument therefore acts as a resume.
    const bool p = paused.is_true();
    debug("pause_chartboost " + lib_ads::bool_text(p));
    if (!has_plugin() && target() != "itunes" && kavuro_lib()) lib("Chartboost", {p ? "on_pause" : "on_resume"});
}

void ChartboostAdapter::on_destroy() {
    debug("destroy chartboost");
    // The same three conditions as in on_pause: no plug-in, not iOS, and a library to take the
    // command.
    if (!has_plugin() && target() != "itunes" && kavuro_lib()) lib("Chartboost", {"destroy"});
}

eng::GroupPtr ChartboostAdapter::test_panel(double x, double y) {
    const auto params = test_panel_params();
    if (!params) return nullptr;
    // Chartboost's calls take no ids: only init needs the record (its app id and signature).
    const Value init_params = (*params)["interstitial_params"];

    lib_ads::TestPanel panel(x, y);
    panel.button("Init", [this, init_params] { init(init_params); });
    panel.gap();
    panel.button("Load interstitial", [this] { load_interstitial(); });
    panel.button("Show interstitial", [this] { show_interstitial(); });
    panel.gap();
    panel.button("Load Rewarded", [this] { load_rewarded_video(); });
    panel.button("Show Rewarded", [this] { show_rewarded_video(); });
    panel.button("Rewarded Ready", [this] { debug("video ready: " + lib_ads::bool_text(is_rewarded_video_ready())); });
    panel.gap();
    panel.button("SDK logging", [this] {
        if (!has_plugin()) return;
        // Unset counts as off, so the first press sends true and the second false. Without the
        // plug-in the return above leaves the field untouched.
        sdk_logging = !sdk_logging.value_or(false);
        call("SetSDKLogging", {*sdk_logging});
    });
    return panel.group();
}

}  // namespace lib_ads_chartboost
