/*
 * Drives the OneMobile plug-in for interstitials and banners by passing the hook's ids to
 * functions called by name. Requests arrive through the Adapter slots filled in the constructor,
 * and the plug-in's events go to note_system_event under a mapping narrowed to the two ad types.
 * The one state handled here is initialized, which init sets once it has a pid. Loads and shows do
 * not test it, so calling init first is up to the caller.
 */
#include "lib_ads/adapters/lib_ads_onemobile.hpp"

#include "lib_ads/test_panel.hpp"

namespace lib_ads_onemobile {

using eng::Value;

namespace {

lib_ads::NetworkSpec onemobile_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "onemobile";
    s.tag = "LIB_ADS_ONEMOBILE";
    s.event_name = "OnemobileEvent";
    s.dump_title = "ONEMOBILE ADS EVENT:";
    s.native.on_itunes = lib_ads::NativeRules::Itunes::none;
    s.mapping = lib_ads::Mapping::base().only_types({"interstitial", "banner"});
    return s;
}

}  // namespace

// The Adapter:: prefix is needed because the methods hide the slots of the same names. Each
// wrapper keeps a bare this, so the adapter must outlive any use of its slots.
OnemobileAdapter::OnemobileAdapter() : NetworkAdapter(onemobile_spec()) {
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_banner = [this](const Value& h) { load_banner(h); };
    Adapter::hide_banner = [this](const Value&) { hide_banner(); };
    Adapter::onSystemEvent = [this](const Value& e) { onSystemEvent(e); };
    Adapter::test = [this](double x, double y) { return test_panel(x, y); };
}

std::shared_ptr<OnemobileAdapter> make() { return std::make_shared<OnemobileAdapter>(); }

// The pid is tested after the analytics call and before initialized is set, so an attempt without
// a pid is still reported as "init" but leaves the adapter open for another. The listener is
// registered only on the path that has a pid.
void OnemobileAdapter::init(const Value& init_params) {
    if (!begin_init()) return;
    analytics("init");
    if (!init_params.has("pid")) return;
    initialized = true;
    call("init", {init_params["pid"]});
    register_listener();
}

void OnemobileAdapter::load_interstitial(const Value& hook) {
    debug("load_interstitial");
    if (!hook.has("pid") || !hook.has("sid")) return;
    analytics("interstitial_load");
    call("load_interstitial", {hook["pid"], hook["sid"]});
}

void OnemobileAdapter::show_interstitial(const Value&) {
    debug("show_interstitial");
    analytics("interstitial_show");
    call("show_interstitial");
}

void OnemobileAdapter::load_banner(const Value& hook) {
    debug("load_banner");
    if (!hook.has("pid") || !hook.has("sid")) return;
    analytics("banner_load");
    // The plug-in takes these by position, so the defaults keep all four in place: a hook with
    // just pid and sid is sent as pid, sid, "top", "small".
    call("load_banner", {hook["pid"], hook["sid"], lib_ads::or_default(hook["yAlign"], "top"),
                         lib_ads::or_default(hook["size"], "small")});
}

void OnemobileAdapter::show_banner(const Value&) {
    debug("show_banner");
    call("show_banner");
}

void OnemobileAdapter::hide_banner() {
    debug("hide_banner");
    call("hide_banner");
}

void OnemobileAdapter::onSystemEvent(const Value& event) { note_system_event(event); }

eng::GroupPtr OnemobileAdapter::test_panel(double x, double y) {
    const auto entry = test_panel_params();
    if (!entry) return nullptr;
    // Through the debug dump, which masks keys and tokens.
    dump(*entry, "ONEMOBILE TEST PARAMS:");
    const Value banner = (*entry)["banner_params"], interstitial = (*entry)["interstitial_params"];
    lib_ads::TestPanel panel(x, y);
    // Init borrows the interstitial record for its pid. If that record has none, the button can be
    // pressed again to no lasting effect.
    panel.button("Init", [this, interstitial] { init(interstitial); });
    panel.gap();
    panel.button("Show banner", [this, banner] { load_banner(banner); });
    panel.button("Hide banner", [this] { hide_banner(); });
    panel.gap();
    panel.button("Load interstitial", [this, interstitial] { load_interstitial(interstitial); });
    panel.button("Show interstitial", [this] { show_interstitial(); });
    return panel.group();
}

}  // namespace lib_ads_onemobile
