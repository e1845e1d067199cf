#include "lib_ads/adapters/lib_ads_avocarrot.hpp"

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
    s.mapping.only_types({"interstitial", "banner", "rewardedVideo"})
        .rename("interstitial", "opened", "displayed")
        .drop("rewardedVideo", "show_video_error");
    return s;
}

}  // namespace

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
}

std::shared_ptr<AvocarrotAdapter> make() { return std::make_shared<AvocarrotAdapter>(); }

void AvocarrotAdapter::init(const Value&) {
    init_once([this] { call("init", {setting_or("ads_test_mode", false)}); });
}

void AvocarrotAdapter::load_interstitial(const Value& hook) {
    debug("load_interstitial");
    if (!hook.has("pid")) return;
    analytics("interstitial_load");
    call("load_interstitial", {hook["pid"]});
}

void AvocarrotAdapter::show_interstitial(const Value&) {
    debug("show_interstitial");
    analytics("interstitial_show");
    if (ask("is_interstitial_ready")) call("show_interstitial");
}

void AvocarrotAdapter::load_banner(const Value& hook) {
    debug("load_banner");
    if (!hook.has("pid")) return;
    analytics("banner_load");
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
    rewarded_video_preloaded = false;
    call("show_video");
}

void AvocarrotAdapter::is_rewarded_video_ready_check_async() {
    if (!has_plugin()) return;
    call("is_video_loaded", {callback([this](const Value& loaded) {
             const bool ready = loaded.is_true();
             debug("is_rewarded_video_ready_check_native: " + lib_ads::bool_text(ready));
             rewarded_video_preloaded = ready;
         })});
}

void AvocarrotAdapter::onSystemEvent(const Value& event) { note_system_event(event); }

}  // namespace lib_ads_avocarrot
