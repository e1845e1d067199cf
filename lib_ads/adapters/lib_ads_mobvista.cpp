/*
 * Carries interstitials, skippable videos and rewarded videos to the Mobvista plug-in. The
 * constructor reads the network key and fills the base's slots with lambdas over the methods here.
 * The ids have separate places: pid goes to init, sid to the loads and the rewarded readiness
 * query, and tid, with the sid, to the rewarded show. Interstitial and skippable shows carry no id
 * and ask nothing first; the rewarded show goes on only when the plug-in reports its sid as
 * loaded.
 */
#include "lib_ads/adapters/lib_ads_mobvista.hpp"

#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/test_panel.hpp"

namespace lib_ads_mobvista {

using eng::Value;

namespace {

lib_ads::NetworkSpec mobvista_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "mobvista";
    s.tag = "LIB_ADS_MOBVISTA";
    s.event_name = "MobvistaEvent";
    s.dump_title = "MOBVISTA NATIVE ADS EVENT:";
    s.mapping = lib_ads::Mapping::base().only_types({"interstitial", "rewardedVideo"});
    return s;
}

}  // namespace

MobvistaAdapter::MobvistaAdapter() : NetworkAdapter(mobvista_spec()) {
    // Read once, when the adapter is made: a setting changed afterwards does not reach init, which
    // tests this copy for being empty.
    network_key_ = setting(kNetworkKeySetting).as_text();
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_video = [this](const Value& h) { load_video(h); };
    Adapter::show_video = [this](const Value& h) { show_video(h); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
    Adapter::onSystemEvent = [this](const Value& e) { onSystemEvent(e); };
    Adapter::test = [this](double x, double y) { return test_panel(x, y); };
}

std::shared_ptr<MobvistaAdapter> make() { return std::make_shared<MobvistaAdapter>(); }

void MobvistaAdapter::init(const Value& init_params) {
    // The body refers to init_params by reference and so must run before init returns. A return
    // inside it leaves only the body, not init_once.
    init_once([&] {
        // The key is looked at before the pid and the plug-in, so its absence is logged even where
        // no plug-in is loaded. The line names the setting, not a value.
        if (network_key_.empty()) {
            debug(std::string("init: no network key (setting ") + kNetworkKeySetting +
                  "), the plug-in is not initialised");
            return;
        }
        // Ends without a debug line, unlike the missing key.
        if (!init_params.has("pid") || !has_plugin()) return;
        const auto& gdpr = lib_ads_utils::state();
        call("init", {init_params["pid"], network_key_, gdpr.gdpr_consent, gdpr.gdpr_request});
    });
}

void MobvistaAdapter::load_interstitial(const Value& hook) {
    debug("load_interstitial");
    if (!hook.has("sid")) return;
    analytics("interstitial_load");
    call("load_interstitial", {hook["sid"]});
}

void MobvistaAdapter::show_interstitial(const Value&) {
    debug("show_interstitial");
    analytics("interstitial_show");
    // The plug-in gets no sid here: the one given at load is not repeated, and the hook is
    // ignored.
    call("show_interstitial");
}

void MobvistaAdapter::load_video(const Value& hook) {
    debug("load_video");
    if (!hook.has("sid")) return;
    analytics("video_load");
    // The names cross over: the adapter's load_video is the plug-in's "load_skippable_video",
    // while the plug-in's "load_video" is the rewarded one, used by load_rewarded_video. Swapping
    // them would load the wrong type.
    call("load_skippable_video", {hook["sid"]});
}

bool MobvistaAdapter::show_video(const Value&) {
    debug("show_video");
    analytics("video_show");
    call("show_skippable_video");
    // Tells only that a plug-in is there, not that a video came up. The slot's lambda drops the
    // answer, so only direct callers see it.
    return has_plugin();
}

void MobvistaAdapter::load_rewarded_video(const Value& hook) {
    debug("load_rewarded_video");
    if (!hook.has("sid")) return;
    analytics("rewarded_load");
    call("load_video", {hook["sid"]});
}

void MobvistaAdapter::show_rewarded_video(const Value& hook) {
    debug("show_rewarded_video");
    analytics("rewarded_show");
    // Both ids are tested before the plug-in is asked, so a hook with a sid but no tid stops here
    // without a readiness line. The analytics line above has counted the attempt by then.
    if (!has_plugin() || !hook.has("tid") || !hook.has("sid") || !is_rewarded_video_ready(hook)) return;
    rewarded_video_preloaded = false;
    // The order matters: tid first, then sid.
    call("show_video", {hook["tid"], hook["sid"]});
}

bool MobvistaAdapter::is_rewarded_video_ready(const Value& hook) {
    // Without a sid the answer is false and the plug-in is not asked, but the debug line is still
    // written.
    const bool ready = hook.has("sid") && ask("is_video_loaded", {hook["sid"]});
    debug("is_rewarded_video_ready: " + lib_ads::bool_text(ready));
    return ready;
}

void MobvistaAdapter::onSystemEvent(const Value& event) { note_system_event(event); }

eng::GroupPtr MobvistaAdapter::test_panel(double x, double y) {
    const auto entry = test_panel_params();
    if (!entry) return nullptr;
    // Through the debug dump, which masks keys and tokens.
    dump(*entry, "MOBVISTA TEST PARAMS:");
    const Value interstitial = (*entry)["interstitial_params"], video = (*entry)["video_params"],
                rewarded = (*entry)["rewarded_video_params"];
    lib_ads::TestPanel panel(x, y);
    // Init takes the interstitial record, so that one must hold the pid beside the sid its load
    // needs.
    panel.button("Init", [this, interstitial] { init(interstitial); });
    panel.gap();
    panel.button("Load interstitial", [this, interstitial] { load_interstitial(interstitial); });
    panel.button("Show interstitial", [this] { show_interstitial(); });
    panel.button("Interstitial Ready",
                 [this] { debug("interstitial ready: " + lib_ads::bool_text(ask("is_interstitial_loaded"))); });
    panel.gap();
    panel.button("Load Video", [this, video] { load_video(video); });
    panel.button("Show Video", [this, video] { show_video(video); });
    panel.button("Video Ready",
                 [this] { debug("skippable video ready: " + lib_ads::bool_text(ask("is_skippable_video_loaded"))); });
    panel.gap();
    panel.button("Load Rewarded", [this, rewarded] { load_rewarded_video(rewarded); });
    // The same record serves load, show and readiness: the sid is enough for the other two, but
    // this button does nothing visible unless the record has a tid as well.
    panel.button("Show Rewarded", [this, rewarded] { show_rewarded_video(rewarded); });
    panel.button("Rewarded Ready",
                 [this, rewarded] { debug("video ready: " + lib_ads::bool_text(is_rewarded_video_ready(rewarded))); });
    return panel.group();
}

}  // namespace lib_ads_mobvista
