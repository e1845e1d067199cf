/*
 * Turns the core's calls for skippable and rewarded videos into plug-in calls. The constructor
 * gives the adapter template a NetworkSpec and fills the base class's callable slots, through
 * which the core reaches the members; the two interstitial slots are left unfilled here. init
 * comes first, with a record that has a pid: it starts the plug-in and registers the listener.
 * Answers return as events, which on_adsRequest filters by type before the template looks them up
 * in the mapping built here.
 */
#include "lib_ads/adapters/lib_ads_unityads.hpp"

#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/test_panel.hpp"

namespace lib_ads_unityads {

using eng::Value;

// Edits a copy of the base rows. After the renames the base row for "closed" answers to the status
// "finished" and the one for "opened" to "displayed"; a click has no row in either type.
lib_ads::Mapping unityads_mapping() {
    // Type "interstitial" carries the skippable video, whose end arrives as "finished".
    lib_ads::Mapping m = lib_ads::Mapping::base();
    m.only_types({"interstitial", "rewardedVideo"})
        .without_info("interstitial", "noads")
        .rename("interstitial", "opened", "displayed")
        .rename("interstitial", "closed", "finished")
        .drop("interstitial", "clicked")
        .drop("rewardedVideo", "show_video_error")
        .drop("rewardedVideo", "clicked");
    return m;
}

namespace {

lib_ads::NetworkSpec unityads_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "unityads";
    s.tag = "LIB_ADS_UNITYADS";
    s.event_name = "UnityAdsEvent";
    s.dump_title = "UNITY ADS EVENT:";
    // The API debug flag starts off.
    s.native.debug_mode_extra = {Value(false)};
    s.mapping = unityads_mapping();
    return s;
}

}  // namespace

// The lambdas hold a plain this. They sit in the adapter's own slots, so they make no ownership
// cycle, but a slot copied elsewhere must not be called after the adapter is gone.
UnityAdsAdapter::UnityAdsAdapter() : NetworkAdapter(unityads_spec()) {
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_video = [this](const Value& h) { load_video(h); };
    Adapter::show_video = [this](const Value& h) { show_video(h); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    // The slot returns nothing, so only a direct caller of the member sees its bool.
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
    Adapter::test = [this](double x, double y) { return test_panel(x, y); };
}

std::shared_ptr<UnityAdsAdapter> make() { return std::make_shared<UnityAdsAdapter>(); }

void UnityAdsAdapter::init(const Value& init_params) {
    debug("init");
    // Open until a record with the game id comes.
    if (initialized.value_or(false) || !init_params.has("pid")) return;
    analytics("init");
    // Set before the plug-in is looked for: without a plug-in the init still counts as done and is
    // not repeated.
    initialized = true;
    if (!has_plugin()) return;
    const auto& u = lib_ads_utils::state();
    call("init", {init_params["pid"], setting_or("ads_test_mode", false), u.gdpr_consent, u.gdpr_request});
    register_listener();
}

// The names cross over here: this member drives the plug-in's "load_skippable_video", while the
// plug-in's "load_video" belongs to load_rewarded_video.
void UnityAdsAdapter::load_video(const Value& hook) {
    debug("load_video");
    analytics("interstitial_load");
    if (!has_plugin() || !hook.has("sid")) return;
    call("load_skippable_video", {hook["sid"]});
}

void UnityAdsAdapter::show_video(const Value& hook) {
    debug("show_video");
    analytics("interstitial_show");
    if (!has_plugin() || !hook.has("sid")) return;
    // A video that is not loaded ends the call quietly; no event is sent from here.
    if (ask("is_skippable_video_loaded", {hook["sid"]})) call("show_skippable_video", {hook["sid"]});
}

void UnityAdsAdapter::load_rewarded_video(const Value& hook) {
    debug("load_rewarded_video");
    analytics("rewarded_load");
    if (!has_plugin() || !hook.has("sid")) return;
    call("load_video", {hook["sid"]});
}

// True means that the show was handed to the plug-in, not that a video has appeared.
bool UnityAdsAdapter::show_rewarded_video(const Value& hook) {
    debug("show_rewarded_video");
    analytics("rewarded_show");
    if (!has_plugin() || !hook.has("sid")) return false;
    if (!ask("is_video_loaded", {hook["sid"]})) return false;
    call("show_video", {hook["sid"]});
    return true;
}

bool UnityAdsAdapter::is_rewarded_video_ready(const Value& hook) {
    // The order matters: the plug-in is asked only once it is known to be there and the hook has a
    // sid.
    const bool ready = has_plugin() && hook.has("sid") && ask("is_video_loaded", {hook["sid"]});
    debug("is_rewarded_video_ready: " + lib_ads::bool_text(ready));
    return ready;
}

void UnityAdsAdapter::on_adsRequest(const Value& event) {
    const std::string type = event["type"].as_text();
    if (type != "interstitial" && type != "rewardedVideo") {
        dump(event, spec().dump_title);
        debug("unhandled event type " + type);
        return;
    }
    NetworkAdapter::on_adsRequest(event);
}

eng::GroupPtr UnityAdsAdapter::test_panel(double x, double y) {
    const auto entry = test_panel_params();
    if (!entry) return nullptr;
    const Value video = (*entry)["video_params"], rewarded = (*entry)["rewarded_video_params"];
    lib_ads::TestPanel panel(x, y);
    // The video record doubles as the init record, so it needs a pid beside its sid.
    panel.button("Init", [this, video] { init(video); });
    panel.gap();
    panel.button("Load video", [this, video] { load_video(video); });
    panel.button("Show video", [this, video] { show_video(video); });
    panel.button("is Video Ready", [this, video] {
        debug("video ready: " + lib_ads::bool_text(ask("is_skippable_video_loaded", {video["sid"]})));
    });
    panel.gap();
    panel.button("Load Rewarded", [this, rewarded] { load_rewarded_video(rewarded); });
    panel.button("Show Rewarded", [this, rewarded] { show_rewarded_video(rewarded); });
    panel.button("is Rewarded Ready", [this, rewarded] {
        debug("rewarded ready: " + lib_ads::bool_text(is_rewarded_video_ready(rewarded)));
    });
    panel.gap();
    // The button's action needs the button itself, which does not exist until panel.button
    // returns. The shared holder starts null and is filled by that return, before a press can read
    // it.
    auto toggle = std::make_shared<eng::LabelButton*>(nullptr);
    *toggle = &panel.button(api_debug ? "Disable API debug" : "Enable API debug", [this, toggle] {
        api_debug = !api_debug;
        debug("set API debug (wont work if global debug is off): " + lib_ads::bool_text(api_debug));
        call("SetDebugMode", {setting("debug").is_true(), api_debug});
        lib_ads::set_label(**toggle, api_debug ? "Disable API debug" : "Enable API debug");
    });
    return panel.group();
}

}  // namespace lib_ads_unityads
