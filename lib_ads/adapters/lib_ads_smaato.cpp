/*
 * Passes ad requests to the Smaato plug-in in four forms: interstitial, skippable video, banner
 * and rewarded video. Each load needs both ids in its hook and is dropped before analytics without
 * them, while shows take no ids. The plug-in's function names do not match the adapter's: its
 * load_video and show_video are the rewarded pair, and the skippable pair carries "skippable" in
 * the name. Events return through onSystemEvent, and a rewarded show depends on
 * rewarded_video_preloaded, which it clears again.
 */
#include "lib_ads/adapters/lib_ads_smaato.hpp"

#include "lib_ads/test_panel.hpp"

namespace lib_ads_smaato {

using eng::Value;

namespace {

lib_ads::NetworkSpec smaato_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "smaato";
    s.tag = "LIB_ADS_SMAATO";
    s.event_name = "SmaatoEvent";
    s.dump_title = "SMAATO ADS EVENT:";
    s.native.on_itunes = lib_ads::NativeRules::Itunes::none;
    // The skippable video reports under type "interstitial".
    s.mapping = lib_ads::Mapping::base();
    s.mapping.only_types({"interstitial", "banner", "rewardedVideo"});
    return s;
}

// Shared guard of the loads. Both ids are required because they are sent together as the first two
// arguments; a hook with a pid alone is refused.
bool has_ids(const Value& hook) { return hook.has("pid") && hook.has("sid"); }

}  // namespace

// Each assignment names Adapter:: because the method of the same name hides the slot. The wrappers
// capture a bare this, so they must not be called after the adapter is gone. The bool from
// show_video is discarded here, and show_banner is not given a slot.
SmaatoAdapter::SmaatoAdapter() : NetworkAdapter(smaato_spec()) {
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_video = [this](const Value& h) { load_video(h); };
    Adapter::show_video = [this](const Value& h) { show_video(h); };
    Adapter::load_banner = [this](const Value& h) { load_banner(h); };
    Adapter::hide_banner = [this](const Value& h) { hide_banner(h); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
    Adapter::onSystemEvent = [this](const Value& e) { onSystemEvent(e); };
    Adapter::test = [this](double x, double y) { return test_panel(x, y); };
}

std::shared_ptr<SmaatoAdapter> make() { return std::make_shared<SmaatoAdapter>(); }

void SmaatoAdapter::init(const Value& init_params) {
    if (!begin_init()) return;
    analytics("init");
    // Open until a record with the publisher id comes.
    if (!init_params.has("pid")) return;
    // Set even when no plug-in is loaded: from here on the pid is known and init counts as done.
    // The plug-in test guards the call alone, and the listener is registered either way.
    initialized = true;
    if (has_plugin()) call("init", {init_params["pid"]});
    register_listener();
}

void SmaatoAdapter::load_interstitial(const Value& hook) {
    debug("load_interstitial");
    if (!has_ids(hook)) return;
    analytics("interstitial_load");
    call("load_interstitial", {hook["pid"], hook["sid"]});
}

void SmaatoAdapter::show_interstitial(const Value&) {
    debug("show_interstitial");
    analytics("interstitial_show");
    call("show_interstitial");
}

void SmaatoAdapter::load_video(const Value& hook) {
    debug("load_video");
    if (!has_ids(hook)) return;
    analytics("video_load");
    // Not the plug-in's load_video, which loads a rewarded video; swapping the two names would
    // load the wrong kind of ad.
    call("load_skippable_video", {hook["pid"], hook["sid"]});
}

// The result tells whether there was a plug-in to call, not whether a video appeared. The show is
// reported to analytics in both cases.
bool SmaatoAdapter::show_video(const Value&) {
    debug("show_video");
    analytics("video_show");
    if (!has_plugin()) return false;
    call("show_skippable_video");
    return true;
}

void SmaatoAdapter::load_banner(const Value& hook) {
    debug("load_banner");
    if (!has_ids(hook)) return;
    analytics("banner_load");
    // The arguments go by position, so missing options are filled in: a hook with only pid and sid
    // is sent as pid, sid, "top", "small".
    call("load_banner", {hook["pid"], hook["sid"], lib_ads::or_default(hook["yAlign"], "top"),
                         lib_ads::or_default(hook["size"], "small")});
}

void SmaatoAdapter::show_banner(const Value&) {
    debug("show_banner");
    call("show_banner");
}

void SmaatoAdapter::hide_banner(const Value&) {
    debug("hide_banner");
    call("hide_banner");
}

void SmaatoAdapter::load_rewarded_video(const Value& hook) {
    debug("load_rewarded_video");
    if (!has_ids(hook)) return;
    analytics("rewarded_load");
    call("load_video", {hook["pid"], hook["sid"]});
}

// Reads the flag without asking the plug-in. A flag that is still unset gives false.
bool SmaatoAdapter::is_rewarded_video_ready(const Value&) {
    debug("is_rewarded_video_ready");
    return rewarded_video_preloaded.value_or(false);
}

// The request is reported before the checks, so a refused show also counts as rewarded_show.
// Clearing the flag before the call makes one loaded video good for one show: a second request
// finds false and returns until the flag is set again.
void SmaatoAdapter::show_rewarded_video(const Value&) {
    debug("show_rewarded_video");
    analytics("rewarded_show");
    if (!has_plugin() || !rewarded_video_preloaded.value_or(false)) return;
    rewarded_video_preloaded = false;
    call("show_video");
}

void SmaatoAdapter::onSystemEvent(const Value& event) { note_system_event(event); }

eng::GroupPtr SmaatoAdapter::test_panel(double x, double y) {
    const auto entry = test_panel_params();
    if (!entry) return nullptr;
    // Through the debug dump, which masks keys and tokens.
    dump(*entry, "SMAATO TEST PARAMS:");
    // The buttons capture these Values by copy, since entry is gone by the time one is pressed.
    const Value interstitial = (*entry)["interstitial_params"], banner = (*entry)["banner_params"],
                video = (*entry)["video_params"], rewarded = (*entry)["rewarded_video_params"];
    lib_ads::TestPanel panel(x, y);
    // Init takes its pid from the interstitial record.
    panel.button("Init", [this, interstitial] { init(interstitial); });
    panel.gap();
    // The plug-in shows a banner as soon as it has loaded.
    panel.button("Show banner", [this, banner] { load_banner(banner); });
    panel.button("Hide banner", [this, banner] { hide_banner(banner); });
    panel.gap();
    panel.button("Load interstitial", [this, interstitial] { load_interstitial(interstitial); });
    panel.button("Show interstitial", [this, interstitial] { show_interstitial(interstitial); });
    panel.gap();
    panel.button("Load video", [this, video] { load_video(video); });
    panel.button("Show video", [this, video] { show_video(video); });
    panel.gap();
    panel.button("Load Rewarded", [this, rewarded] { load_rewarded_video(rewarded); });
    panel.button("Show Rewarded", [this, rewarded] { show_rewarded_video(rewarded); });
    panel.button("Rewarded Ready",
                 [this, rewarded] { debug("video ready: " + lib_ads::bool_text(is_rewarded_video_ready(rewarded))); });
    return panel.group();
}

}  // namespace lib_ads_smaato
