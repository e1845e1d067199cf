/*
 * Binds the ad contract to the AdColony plug-in for interstitials and rewarded videos. Init runs
 * once: it turns the zone ids into a list, passes them on with the consent values and, depending
 * on the target, sets the test mode. Loads and shows are thin calls that log, check the hook's ids
 * and go to the plug-in; their outcome comes back later as plug-in events through the mapping
 * table built here. The debug panel drives the same methods by hand.
 */
#include "lib_ads/adapters/lib_ads_adcolony.hpp"

#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/test_panel.hpp"

namespace lib_ads_adcolony {

using eng::Value;
using lib_ads::NetworkAdapter;

namespace {

lib_ads::NetworkSpec adcolony_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "adcolony";
    s.tag = "LIB_ADS_ADCOLONY";
    s.event_name = "AdColonyEvent";
    s.dump_title = "ADCOLONY ADS EVENT:";
    // The restriction to two types comes first, because only_types would otherwise remove the
    // "init" row added next.
    s.mapping = lib_ads::Mapping::base().only_types({"interstitial", "rewardedVideo"});
    // The plug-in reports its own start; the test mode is set again then, also on "itunes".
    s.mapping.add(lib_ads::mapping_row("init", "success", "", std::nullopt));
    // The row has to be in the table before a step can be attached to it. The cast holds because
    // this spec is used only by AdcolonyAdapter's constructor.
    s.mapping.after("init", "success", [](NetworkAdapter& a, const lib_ads::PluginEvent&) {
        static_cast<AdcolonyAdapter&>(a).set_test_mode(NetworkAdapter::setting_or("ads_test_mode", false));
    });
    return s;
}

}  // namespace

// Empty pieces are skipped and spaces are kept. For "z1,,z2" the piece from 0 to 2 gives "z1", the
// one at 3 is empty and is dropped, and the one from 4 to 6 gives "z2"; `from` then becomes 7,
// past the size of 6, and the loop ends.
Value split_zones(const std::string& text) {
    Value zones = Value::list();
    size_t from = 0;
    while (from <= text.size()) {
        size_t comma = text.find(',', from);
        if (comma == std::string::npos) comma = text.size();
        if (comma > from) zones.push(Value(text.substr(from, comma - from)));
        from = comma + 1;
    }
    return zones;
}

AdcolonyAdapter::AdcolonyAdapter() : NetworkAdapter(adcolony_spec()) {
    // The methods hide the contract fields of the same name, so each field is named through
    // Adapter:: to be assigned.
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
    Adapter::onSystemEvent = [this](const Value& e) { onSystemEvent(e); };
    Adapter::test = [this](double x, double y) { return test_panel(x, y); };
}

std::shared_ptr<AdcolonyAdapter> make() { return std::make_shared<AdcolonyAdapter>(); }

void AdcolonyAdapter::init(const Value& init_params) {
    init_once([&] {
        init_params_ = init_params;
        // Leaves only this inner step: the adapter already counts as initialised and still gets
        // its listener, so a later init with both ids does nothing.
        if (!init_params.has("pid") || !init_params.has("sid")) return;
        if (init_params["sid"].is_text()) {
            debug("Convert zones to table");
            init_params_.set("sid", split_zones(init_params["sid"].as_text()));
        }
        // Read from the stored parameters and not from the argument, as the split list was set
        // there. A sid that was not text arrives here unchanged.
        const Value& zones = init_params_["sid"];
        dump(zones, "adcolony zones");
        if (!has_plugin()) return;
        const auto& gdpr = lib_ads_utils::state();
        call("init", {init_params["pid"], zones, gdpr.gdpr_consent, gdpr.gdpr_request});
        // On "itunes" the mode waits for the plug-in's own success event; elsewhere it is set now
        // and once more on that event.
        if (target() != "itunes") test_mode_from_settings();
    });
}

void AdcolonyAdapter::test_mode_from_settings() { set_test_mode(setting_or("ads_test_mode", false)); }

void AdcolonyAdapter::set_test_mode(const Value& on) {
    debug("set_test_mode " + on.to_string());
    if (has_plugin()) call("set_test_mode", {on});
}

void AdcolonyAdapter::load_interstitial(const Value& hook) {
    debug("load_interstitial");
    // A hook without a sid stops before the analytics line, so only loads that could be tried are
    // counted.
    if (!hook.has("sid")) return;
    analytics("interstitial_load");
    call("load_interstitial", {hook["sid"], hook["pid"]});
}

void AdcolonyAdapter::show_interstitial(const Value&) {
    debug("show_interstitial");
    analytics("interstitial_show");
    // The core shows only after a successful preload; the plug-in is not asked again.
    call("show_interstitial");
}

void AdcolonyAdapter::load_rewarded_video(const Value& hook) {
    debug("load_rewarded_video");
    if (!hook.has("sid")) return;
    analytics("rewarded_load");
    call("load_video", {hook["sid"], hook["pid"]});
}

void AdcolonyAdapter::show_rewarded_video(const Value& hook) {
    debug("show_rewarded_video");
    // Logged before the checks below, so it counts attempts to show, including those that end
    // because no video is ready.
    analytics("rewarded_show");
    if (!has_plugin() || !hook.has("sid") || !is_rewarded_video_ready(hook)) return;
    // Cleared before the call, so a "loaded" event that arrives while the plug-in is showing can
    // set it to true again without being overwritten.
    rewarded_video_preloaded = false;
    call("show_video", {hook["sid"]});
}

// The hook is ignored: the plug-in is asked without a zone, and rewarded_video_preloaded is not
// consulted. Without a plug-in the answer is false.
bool AdcolonyAdapter::is_rewarded_video_ready(const Value&) {
    const bool ready = ask("is_video_loaded");
    debug("is_rewarded_video_ready: " + lib_ads::bool_text(ready));
    return ready;
}

void AdcolonyAdapter::onSystemEvent(const Value& event) { note_system_event(event); }

eng::GroupPtr AdcolonyAdapter::test_panel(double x, double y) {
    const auto params = test_panel_params();
    if (!params) return nullptr;
    const Value init_params = (*params)["init_params"];
    const Value interstitial = (*params)["interstitial_params"];
    const Value rewarded = (*params)["rewarded_video_params"];

    lib_ads::TestPanel panel(x, y);
    // The buttons capture their parameters by value because they are pressed after this method has
    // returned. Pressing Init again has no effect once the adapter is initialised.
    panel.button("Init", [this, init_params] { init(init_params); });
    panel.gap();
    panel.button("Load interstitial", [this, interstitial] { load_interstitial(interstitial); });
    // An empty value is enough, since show_interstitial does not read its hook.
    panel.button("Show interstitial", [this] { show_interstitial(Value()); });
    panel.button("Interstitial ready",
                 [this] { debug("Interstitial ready: " + lib_ads::bool_text(ask("is_interstitial_loaded"))); });
    panel.gap();
    panel.button("Load Rewarded", [this, rewarded] { load_rewarded_video(rewarded); });
    panel.button("Show Rewarded", [this, rewarded] { show_rewarded_video(rewarded); });
    panel.button("Rewarded Ready",
                 [this, rewarded] { debug("video ready: " + lib_ads::bool_text(is_rewarded_video_ready(rewarded))); });
    panel.gap();
    panel.button("Test mode ON", [this] { set_test_mode(true); });
    panel.button("Test mode OFF", [this] { set_test_mode(false); });
    return panel.group();
}

}  // namespace lib_ads_adcolony
