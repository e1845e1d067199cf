/*
 * Sends each request either to a plug-in function or to the native library's one Fyber entry, with
 * a single helper making that choice for all the calls. Answers come back as events, read through
 * a mapping adjusted to Fyber's own status names. Rewarded readiness is not asked of the native
 * side: it is read from the shared flag rewarded_video_preloaded, which a show clears. Init has to
 * run first, since it registers the listener.
 */
#include "lib_ads/adapters/lib_ads_fyber.hpp"

#include "lib_ads/test_panel.hpp"

namespace lib_ads_fyber {

using eng::Value;

// Fyber gives its interstitial statuses longer names, so base rows are re-keyed rather than
// rewritten: a "show_interstitial_closed" event finds the row the base table holds under "closed".
// Clicks on a rewarded video have their row dropped.
lib_ads::Mapping fyber_mapping() {
    using N = lib_ads::AdEventName;
    using A = lib_ads::AdAction;
    lib_ads::Mapping m = lib_ads::Mapping::base();
    // A failed show ends the interstitial like a close, so the core's walk goes on from there.
    m.only_types({"interstitial", "banner", "rewardedVideo"})
        .rename("interstitial", "opened", "displayed")
        .rename("interstitial", "closed", "show_interstitial_closed")
        .rename("interstitial", "clicked", "show_interstitial_clicked")
        .add(lib_ads::mapping_row("interstitial", "show_interstitial_error", "interstitial_error", N::interstitial,
                                  A::closed))
        .drop("rewardedVideo", "clicked");
    return m;
}

namespace {

lib_ads::NetworkSpec fyber_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "fyber";
    s.tag = "LIB_ADS_FYBER";
    s.event_name = "FyberEvent";
    s.dump_title = "FYBER NATIVE ADS EVENT:";
    s.native.on_itunes = lib_ads::NativeRules::Itunes::kavuro_lib;
    s.native.windows_bridge = true;
    s.native.library_path = true;
    s.mapping = fyber_mapping();
    return s;
}

}  // namespace

// The slots are qualified with Adapter:: because the methods of the same names hide them. The
// lambdas hold a raw this and must not be called once the adapter is gone.
FyberAdapter::FyberAdapter() : NetworkAdapter(fyber_spec()) {
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_banner = [this](const Value& h) { load_banner(h); };
    Adapter::hide_banner = [this](const Value& h) { hide_banner(h); };
    Adapter::destroy_banner = [this](const Value& h) { destroy_banner(h); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
    Adapter::onSystemEvent = [this](const Value& e) { onSystemEvent(e); };
    Adapter::test = [this](double x, double y) { return test_panel(x, y); };
}

std::shared_ptr<FyberAdapter> make() { return std::make_shared<FyberAdapter>(); }

// Takes two names because the sides can differ. A banner at "bottom" in portrait becomes
// load_banner("bottom", "portrait") on the plug-in, but Fyber("create_banner", "bottom",
// "portrait") on the library. With neither side present the call is dropped silently.
void FyberAdapter::native(std::string_view fn, std::string_view command, const eng::PluginArgs& values) {
    if (has_plugin()) {
        call(fn, values);
    } else if (kavuro_lib()) {
        eng::PluginArgs args{Value(std::string(command))};
        // The library tells commands apart by the first argument, so the values must follow it in
        // their given order.
        args.insert(args.end(), values.begin(), values.end());
        lib("Fyber", args);
    }
}

void FyberAdapter::init(const Value& init_params) {
    if (!begin_init()) return;
    // Set before the ids are looked at, so a first call lacking pid or sid still uses up the init:
    // the listener is registered, but no native init is sent.
    initialized = true;
    // Registered before the native init, so an answer the native side gives during it is heard.
    register_listener();
    if (init_params.has("pid") && init_params.has("sid")) {
        analytics("init");
        native("init", "init", {init_params["pid"], init_params["sid"]});
    }
}

void FyberAdapter::load_interstitial(const Value&) {
    debug("load_interstitial");
    analytics("interstitial_load");
    native("load_interstitial", "load_interstitial");
}

void FyberAdapter::show_interstitial(const Value&) {
    debug("show_interstitial");
    analytics("interstitial_show");
    native("show_interstitial", "show_interstitial");
}

void FyberAdapter::load_banner(const Value& hook) {
    debug("load_banner");
    analytics("banner_load");
    // A hook without yAlign gives "top", and an unset orientation gives "portrait", so both values
    // are always sent, in this order.
    const Value y_align = lib_ads::or_default(hook["yAlign"], "top");
    const Value orientation = setting_or("orientation", "portrait");
    native("load_banner", "create_banner", {y_align, orientation});
}

void FyberAdapter::show_banner(const Value&) {
    debug("show_banner");
    native("show_banner", "show_banner");
}

void FyberAdapter::hide_banner(const Value&) {
    debug("hide_banner");
    native("hide_banner", "hide_banner");
}

void FyberAdapter::destroy_banner(const Value&) {
    debug("destroy_fyber_banner");
    native("destroy_banner", "destroy_banner");
}

void FyberAdapter::load_rewarded_video(const Value&) {
    debug("load_rewarded_video");
    analytics("rewarded_load");
    native("load_video", "load_video");
}

bool FyberAdapter::is_rewarded_video_ready(const Value&) {
    // A flag that was never set counts as not ready.
    const bool ready = rewarded_video_preloaded.value_or(false);
    debug("is_rewarded_video_ready: " + lib_ads::bool_text(ready));
    return ready;
}

void FyberAdapter::show_rewarded_video(const Value&) {
    debug("show_rewarded_video");
    analytics("rewarded_show");
    // Leaves early so that the flag survives when there is nothing to send the show to.
    if (!has_plugin() && !kavuro_lib()) return;
    rewarded_video_preloaded = false;
    native("show_video", "show_video");
}

void FyberAdapter::onSystemEvent(const Value& event) {
    // Only the exit destroys the banner; for other system events the base class's note is all that
    // happens.
    if (note_system_event(event) == "applicationExit") destroy_banner();
}

eng::GroupPtr FyberAdapter::test_panel(double x, double y) {
    const auto params = test_panel_params();
    if (!params) return nullptr;
    // Fyber's panel has an init record of its own: the app id and the security token, which init
    // takes as pid and sid.
    const Value& own = (*params)["init"];
    // Renames the keys for init: {app_id: "a", security_token: "t"} becomes {pid: "a", sid: "t"}.
    // A missing field leaves its key out, so init's test for both ids fails and the native init is
    // skipped.
    Value init_params = Value::record();
    if (own.has("app_id")) init_params.set("pid", own["app_id"]);
    if (own.has("security_token")) init_params.set("sid", own["security_token"]);

    lib_ads::TestPanel panel(x, y);
    // The record is captured by value, since the button is pressed after this function has
    // returned.
    panel.button("Init", [this, init_params] { init(init_params); });
    panel.gap();
    panel.button("Show banner", [this] { load_banner(); });
    panel.button("Hide banner", [this] { hide_banner(); });
    panel.gap();
    panel.button("Load interstitial", [this] { load_interstitial(); });
    panel.button("Show interstitial", [this] { show_interstitial(); });
    panel.gap();
    panel.button("Load rewarded", [this] { load_rewarded_video(); });
    panel.button("Show rewarded", [this] { show_rewarded_video(); });
    panel.button("Rewarded ready",
                 [this] { debug("Rewarded ready: " + lib_ads::bool_text(is_rewarded_video_ready())); });
    return panel.group();
}

}  // namespace lib_ads_fyber
