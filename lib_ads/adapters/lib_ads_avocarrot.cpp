/*
 * Turns the ad core's requests into calls of the Avocarrot plug-in. The constructor gives the base
 * class a spec with the names and the event mapping, then fills the core's function slots with
 * lambdas that lead back to the methods here. Loads take their unit id from the hook, while shows
 * of an interstitial or a rewarded video first ask the plug-in whether one is ready. The flag
 * rewarded_video_preloaded is written by the asynchronous check and cleared by a show.
 */
#include "lib_ads/adapters/lib_ads_avocarrot.hpp"

#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/test_panel.hpp"

namespace lib_ads_avocarrot {

using eng::Value;

namespace {

lib_ads::NetworkSpec avocarrot_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "avocarrot";
    s.tag = "LIB_ADS_AVOCARROT";
    s.event_name = "AvocarrotEvent";
    s.dump_title = "AVOCARROT ADS EVENT:";
    s.native.on_itunes = lib_ads::NativeRules::Itunes::none;
    s.mapping = lib_ads::Mapping::base();
    // The base table is narrowed to three types before single rows change. An interstitial's
    // "displayed" then takes the row the base table keeps under "opened".
    s.mapping.only_types({"interstitial", "banner", "rewardedVideo"})
        .rename("interstitial", "opened", "displayed")
        .drop("rewardedVideo", "show_video_error");
    return s;
}

}  // namespace

// A method here hides the base slot of the same name, hence the Adapter:: on the left; the plain
// call inside the lambda reaches the method. The lambdas hold a raw this, so the slots work only
// while this object lives.
AvocarrotAdapter::AvocarrotAdapter() : NetworkAdapter(avocarrot_spec()) {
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
    test_devices_ = lib_ads_utils::get_test_devices();
}

std::shared_ptr<AvocarrotAdapter> make() { return std::make_shared<AvocarrotAdapter>(); }

// The record is ignored, since ids travel with the loads. The plug-in gets one value, the setting
// "ads_test_mode", or false when that is unset.
void AvocarrotAdapter::init(const Value&) {
    init_once([this] { call("init", {setting_or("ads_test_mode", false)}); });
}

void AvocarrotAdapter::load_interstitial(const Value& hook) {
    debug("load_interstitial");
    // A hook without an id stops before analytics, so "interstitial_load" does not count it.
    if (!hook.has("pid")) return;
    analytics("interstitial_load");
    call("load_interstitial", {hook["pid"]});
}

void AvocarrotAdapter::show_interstitial(const Value&) {
    debug("show_interstitial");
    // Counted before the readiness question, so a show that finds nothing ready is in the
    // analytics too.
    analytics("interstitial_show");
    if (ask("is_interstitial_ready")) call("show_interstitial");
}

void AvocarrotAdapter::load_banner(const Value& hook) {
    debug("load_banner");
    if (!hook.has("pid")) return;
    analytics("banner_load");
    // The order is id, position, size: a hook holding only a pid sends (pid, "top", "small").
    call("load_banner",
         {hook["pid"], lib_ads::or_default(hook["yAlign"], "top"), lib_ads::or_default(hook["size"], "small")});
}

void AvocarrotAdapter::show_banner(const Value&) {
    debug("show_banner");
    call("show_banner");
}

void AvocarrotAdapter::hide_banner(const Value&) {
    debug("hide_banner");
    call("hide_banner");
}

void AvocarrotAdapter::load_rewarded_video(const Value& hook) {
    debug("load_rewarded_video");
    if (!hook.has("pid")) return;
    analytics("rewarded_load");
    call("load_video", {hook["pid"]});
}

bool AvocarrotAdapter::is_rewarded_video_ready(const Value&) {
    const bool ready = ask("is_video_ready");
    debug("is_rewarded_video_ready: " + lib_ads::bool_text(ready));
    return ready;
}

void AvocarrotAdapter::show_rewarded_video(const Value& hook) {
    debug("show_rewarded_video");
    analytics("rewarded_show");
    if (!has_plugin() || !is_rewarded_video_ready(hook)) return;
    // Cleared before the call, so a value set while the show runs is not overwritten afterwards.
    rewarded_video_preloaded = false;
    call("show_video");
}

void AvocarrotAdapter::is_rewarded_video_ready_check_async() {
    if (!has_plugin()) return;
    // The answer comes through the callback; until then the flag keeps its earlier value.
    call("is_video_loaded", {callback([this](const Value& loaded) {
             const bool ready = loaded.is_true();
             debug("is_rewarded_video_ready_check_native: " + lib_ads::bool_text(ready));
             rewarded_video_preloaded = ready;
         })});
}

void AvocarrotAdapter::onSystemEvent(const Value& event) { note_system_event(event); }

eng::GroupPtr AvocarrotAdapter::test_panel(double x, double y) {
    const auto params = test_panel_params();
    if (!params) return nullptr;
    // Avocarrot's panel has records of its own (its unit ids are UUIDs, not the hooks' ids).
    const Value banner = (*params)["banner"];
    // Taken out of params here because the buttons run after this function, and params, have
    // ended; each lambda keeps its own Value.
    const Value interstitial = (*params)["interstitial"];
    const Value rewarded = (*params)["rewarded"];
    const auto if_offered = [this](std::string_view fn, const eng::PluginArgs& args) {
        if (plugin_offers(fn)) call(fn, args);
    };

    lib_ads::TestPanel panel(x, y);
    panel.button("Init", [this, interstitial] { init(interstitial); });
    panel.gap();
    panel.button("Show banner", [this, banner] { load_banner(banner); });
    panel.button("Hide banner", [this] { hide_banner(); });
    panel.gap();
    panel.button("Load interstitial", [this, interstitial] { load_interstitial(interstitial); });
    panel.button("Show interstitial", [this, interstitial] { show_interstitial(interstitial); });
    panel.gap();
    panel.button("Load Rewarded", [this, rewarded] { load_rewarded_video(rewarded); });
    panel.button("Show Rewarded", [this, rewarded] { show_rewarded_video(rewarded); });
    panel.button("Rewarded Ready",
                 [this, rewarded] { debug("video ready: " + lib_ads::bool_text(is_rewarded_video_ready(rewarded))); });
    panel.gap();
    panel.button("Set Test Devices", [this, if_offered] { if_offered("set_test_devices", {test_devices_}); });
    panel.button("List Test Devices", [if_offered] { if_offered("list_test_devices", {}); });
    // Clearing is the same plug-in function as setting, given an empty list.
    panel.button("Clear Test Devices", [if_offered] { if_offered("set_test_devices", {Value::list()}); });
    return panel.group();
}

}  // namespace lib_ads_avocarrot
