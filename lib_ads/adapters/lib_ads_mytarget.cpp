/*
 * Turns the core's ad requests into calls by name on the myTarget plug-in. The constructor puts a
 * wrapper for each request into a function slot inherited from Adapter, and the wrapper forwards
 * to a method of this class. A load stops when its hook has no sid; otherwise it is reported to
 * analytics and then sent on. The plug-in's answers come in through onSystemEvent, and
 * rewarded_video_preloaded carries the rewarded state from one call to the next.
 */
#include "lib_ads/adapters/lib_ads_mytarget.hpp"

#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/test_panel.hpp"

namespace lib_ads_mytarget {

using eng::Value;

namespace {

lib_ads::NetworkSpec mytarget_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "mytarget";
    s.tag = "LIB_ADS_MYTARGET";
    s.event_name = "MyTargetEvent";
    s.dump_title = "MYTARGET ADS EVENT:";
    s.mapping = lib_ads::Mapping::base().only_types({"interstitial", "banner", "rewardedVideo"});
    return s;
}

}  // namespace

// The methods hide the inherited slots of the same names, so each assignment has to name Adapter::
// to reach the slot. The wrappers hold a bare this and are valid only while this object lives at
// its address. show_banner gets no slot here.
MytargetAdapter::MytargetAdapter() : NetworkAdapter(mytarget_spec()) {
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_banner = [this](const Value& h) { load_banner(h); };
    Adapter::hide_banner = [this](const Value&) { hide_banner(); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
    Adapter::onSystemEvent = [this](const Value& e) { onSystemEvent(e); };
    Adapter::test = [this](double x, double y) { return test_panel(x, y); };
}

std::shared_ptr<MytargetAdapter> make() { return std::make_shared<MytargetAdapter>(); }

// The parameters are ignored. The consent values are read inside the init_once body, so they must
// be in lib_ads_utils::state() by the time that body runs, not when the adapter is made.
void MytargetAdapter::init(const Value&) {
    init_once([&] {
        if (!has_plugin()) return;
        const auto& gdpr = lib_ads_utils::state();
        call("init", {gdpr.gdpr_consent, gdpr.gdpr_request});
    });
}

void MytargetAdapter::load_interstitial(const Value& hook) {
    debug("load_interstitial");
    if (!hook.has("sid")) return;
    analytics("interstitial_load");
    call("load_interstitial", {hook["sid"]});
}

void MytargetAdapter::show_interstitial(const Value&) {
    debug("show_interstitial");
    analytics("interstitial_show");
    call("show_interstitial");
}

void MytargetAdapter::load_banner(const Value& hook) {
    debug("load_banner");
    if (!hook.has("sid")) return;
    analytics("banner_load");
    // The load is already in analytics when the plug-in turns out to lack the function. A hook
    // with a sid but no yAlign goes out as the sid and "top".
    if (plugin_offers("load_banner"))
        call("load_banner", {hook["sid"], lib_ads::or_default(hook["yAlign"], "top")});
    else
        debug("load_banner not implemented");
}

void MytargetAdapter::show_banner(const Value&) {
    debug("show_banner");
    if (plugin_offers("show_banner"))
        call("show_banner");
    else
        debug("show_banner not implemented");
}

void MytargetAdapter::hide_banner() {
    debug("hide_banner");
    if (plugin_offers("hide_banner"))
        call("hide_banner");
    else
        debug("hide_banner not implemented");
}

void MytargetAdapter::load_rewarded_video(const Value& hook) {
    debug("load_rewarded_video");
    if (!hook.has("sid")) return;
    analytics("rewarded_load");
    // On the plug-in, plain load_video and show_video mean the rewarded video.
    call("load_video", {hook["sid"]});
}

// Reports the request before checking it, so a show refused for want of a plug-in or a loaded
// video still counts as rewarded_show. The flag is cleared before the plug-in is called: the first
// show finds true and goes through, a second finds false and stops until the flag is set again.
void MytargetAdapter::show_rewarded_video(const Value&) {
    debug("show_rewarded_video");
    analytics("rewarded_show");
    if (!has_plugin() || !is_rewarded_video_ready()) return;
    rewarded_video_preloaded = false;
    call("show_video");
}

// A flag that has not been set yet counts as not ready, as value_or then gives false.
bool MytargetAdapter::is_rewarded_video_ready(const Value&) {
    const bool ready = rewarded_video_preloaded.value_or(false);
    debug("is_rewarded_video_ready: " + lib_ads::bool_text(ready));
    return ready;
}

void MytargetAdapter::onSystemEvent(const Value& event) { note_system_event(event); }

eng::GroupPtr MytargetAdapter::test_panel(double x, double y) {
    const auto entry = test_panel_params();
    if (!entry) return nullptr;
    // The buttons capture their own Values, because entry ends with this function while the
    // presses come later.
    const Value banner = (*entry)["banner_params"], interstitial = (*entry)["interstitial_params"],
                rewarded = (*entry)["rewarded_video_params"];
    lib_ads::TestPanel panel(x, y);
    // The plug-in's init takes no ids.
    panel.button("Init", [this] { init(); });
    panel.gap();
    panel.button("Show banner", [this, banner] { load_banner(banner); });
    panel.button("Hide banner", [this] { hide_banner(); });
    panel.gap();
    panel.button("Load interstitial", [this, interstitial] { load_interstitial(interstitial); });
    panel.button("Show interstitial", [this] { show_interstitial(); });
    panel.gap();
    panel.button("Load Rewarded", [this, rewarded] { load_rewarded_video(rewarded); });
    panel.button("Show Rewarded", [this, rewarded] { show_rewarded_video(rewarded); });
    panel.button("Rewarded Ready",
                 [this, rewarded] { debug("video ready: " + lib_ads::bool_text(is_rewarded_video_ready(rewarded))); });
    return panel.group();
}

}  // namespace lib_ads_mytarget
