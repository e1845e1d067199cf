/*
 * Serves AdMob ads over two routes: the plug-in, reached through call and ask, and the native
 * library, reached through lib with a command word first. The constructor binds the methods into
 * the adapter record, and the route is chosen anew at each call. The plug-in answers readiness at
 * once, while the library answers through a callback. For rewarded videos the library's answer is
 * therefore kept in rewarded_video_preloaded, which a load or show on that route clears and the
 * refresh on resume fills again. A load without a pid ends before anything is counted or sent.
 */
#include "lib_ads/adapters/lib_ads_admob.hpp"

#include <cmath>

#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "lib_ads/test_panel.hpp"
#include "frame/utils.hpp"

namespace lib_ads_admob {

using eng::PluginArgs;
using eng::Value;
using lib_ads::NetworkAdapter;

namespace {

lib_ads::NetworkSpec admob_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "admob";
    s.tag = "LIB_ADS_ADMOB";
    s.event_name = "AdmobEvent";
    s.dump_title = "ADMOB ADS EVENT:";
    s.native.windows_bridge = true;
    s.native.library_path = true;
    s.mapping = lib_ads::Mapping::base();
    return s;
}

// The native library's words for the settings.
std::string mode() { return NetworkAdapter::setting("ads_test_mode").is_true() ? "test" : "production"; }
bool child_directed() { return NetworkAdapter::setting("child_directed").is_true(); }
std::string child_flag() { return child_directed() ? "child_directed" : ""; }
// Banner calls send the word "no" where child_flag leaves the argument blank for the other loads,
// so the two are not interchangeable.
std::string child_text() { return child_directed() ? "child_directed" : "no"; }
std::string dff_flag() { return NetworkAdapter::setting("dff").is_true() ? "dff" : ""; }

// Only nil is replaced: a present value, even false or an empty text, passes through as it is.
Value or_default(const Value& v, const char* fallback) { return v.is_nil() ? Value(fallback) : v; }
std::string yes_no(bool b) { return b ? "true" : "false"; }

}  // namespace

double top_inset_pixels(double safe_top, double content_scale_y) {
    // The negated test also turns away NaN, which a plain "<= 0" would let through to the
    // division.
    if (!(content_scale_y > 0)) return 0;
    // With safe_top 20.3 and a scale of 0.5 the quotient is 40.6 and becomes 41. A quotient of
    // 132.00000001 is first cut to 132, where ceil alone would give 133.
    const double pixels = std::round(safe_top / content_scale_y * 1e6) / 1e6;
    return std::ceil(pixels);
}

AdmobAdapter::AdmobAdapter() : NetworkAdapter(admob_spec()) {
    test_devices_ = lib_ads_utils::get_test_devices();
    // Each method shares its name with a function slot of the record, so the slot needs the
    // Adapter:: prefix. The lambdas hold a bare this: a copied slot must not be called after the
    // adapter is gone.
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_banner = [this](const Value& h) { load_banner(h); };
    Adapter::hide_banner = [this](const Value&) { hide_banner(); };
    Adapter::destroy_banner = [this](const Value&) { destroy_banner(); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
    Adapter::onSystemEvent = [this](const Value& e) { onSystemEvent(e); };
    Adapter::test = [this](double x, double y) { return test_panel(x, y); };
}

std::shared_ptr<AdmobAdapter> make() { return std::make_shared<AdmobAdapter>(); }

void AdmobAdapter::init(const Value& init_params) {
    init_once([&] {
        // Without a sid the plug-in's init is left out, yet the test devices are still handed
        // over. The consent values are read at this moment, so consent recorded later is not part
        // of this call.
        if (plugin_offers("init") && init_params.has("sid")) {
            const auto& gdpr = lib_ads_utils::state();
            call("init", {init_params["sid"], gdpr.gdpr_consent, gdpr.gdpr_request});
        }
        if (plugin_offers("set_test_devices")) call("set_test_devices", {test_devices_});
    });
}

void AdmobAdapter::load_interstitial(const Value& hook) {
    debug("load_interstitial");
    // The check stands before analytics, so a load that cannot be made is not counted.
    if (!hook.has("pid")) return;
    analytics("interstitial_load");
    if (has_plugin())
        call("load_interstitial", {hook["pid"]});
    else
        lib("Admob", {"load_interstitial", hook["pid"], mode(), child_flag(), dff_flag()});
}

void AdmobAdapter::show_interstitial(const Value&) {
    debug("show_interstitial");
    analytics("interstitial_show");
    if (has_plugin()) {
        if (ask("is_interstitial_loaded")) call("show_interstitial");
    } else if (kavuro_lib()) {
        // The library does not answer in place. Its reply arrives in the callback, passed last
        // after four blank arguments, and the show command is sent from there, possibly after this
        // method has returned.
        lib("Admob", {"isLoaded", "", "", "", "", callback([this](const Value& loaded) {
                          debug("is loaded: " + loaded.to_string());
                          if (loaded.truthy()) lib("Admob", {"show_interstitial"});
                      })});
    }
}

void AdmobAdapter::load_banner(const Value& hook) {
    debug("load_banner");
    if (!hook.has("pid")) return;
    analytics("banner_load");
    const Value y_align = or_default(hook["yAlign"], "top");
    if (has_plugin()) {
        const eng::Stage& stage = eng::stage();
        const eng::Metrics& m = stage.metrics();
        // The default width spans the whole screen, not just the content area: with content_w 320
        // and a screen origin of -20 it is 320 - 2 * -20 = 360. A width in the hook overrides
        // this.
        const double width =
            lib_ads::number_of(hook["banner_width"]).value_or(m.content_w - 2 * stage.screen_origin_x());
        const double height = lib_ads::number_of(hook["banner_height"]).value_or(50);
        // m.scale is inverted because top_inset_pixels wants content units per pixel: a safe_top
        // of 44 with m.scale 3 gives 44 / (1/3) = 132. On "itunes" the plug-in gets 0 instead.
        const double top = target() == "itunes" ? 0 : top_inset_pixels(stage.safe_top(), 1 / m.scale);
        call("load_banner", {hook["pid"], setting("ads_test_mode"), setting("child_directed"), setting("dff"), y_align,
                             or_default(setting("orientation"), "portrait"),
                             or_default(hook["banner_size"], "CALCULATED"), width, height, top});
    } else if (target() == "itunes") {
        const bool landscape = setting("orientation").as_text() == "landscape";
        lib("Admob", {"load_banner", hook["pid"], mode(), child_text(), landscape ? "smart_l" : "smart_p", 0, 0});
    } else {
        lib("Admob", {"load_banner", hook["pid"], mode(), child_text(), dff_flag(), "", y_align});
    }
}

void AdmobAdapter::show_banner() {
    debug("show_banner");
    if (has_plugin())
        call("show_banner");
    else
        lib("Admob", {"show_banner"});
}

void AdmobAdapter::hide_banner() {
    debug("hide_banner");
    if (has_plugin())
        call("hide_banner");
    else
        lib("Admob", {"hide_banner"});
}

void AdmobAdapter::destroy_banner() {
    debug("destroy_banner");
    // Asks for this one function rather than for the plug-in as a whole, since a plug-in may lack
    // it. With the library alone neither branch runs and no command is sent.
    if (plugin_offers("destroy_banner"))
        call("destroy_banner");
    else if (has_plugin() || !kavuro_lib())
        debug("admob.destroy_banner not implemented");
}

void AdmobAdapter::load_rewarded_video(const Value& hook) {
    debug("load_rewarded_video");
    if (!hook.has("pid")) return;
    analytics("rewarded_load");
    if (has_plugin()) {
        call("load_video", {hook["pid"]});
    } else if (kavuro_lib()) {
        // Drops the answer for an earlier video before asking for a new one, so
        // is_rewarded_video_ready stays false until the flag is set again.
        rewarded_video_preloaded = false;
        lib("Admob", {"load_video", hook["pid"], mode(), child_flag(), dff_flag()});
    }
}

void AdmobAdapter::show_rewarded_video(const Value& hook) {
    debug("show_rewarded_video");
    analytics("rewarded_show");
    // Must come before the flag is cleared, as the library route reads that same flag. Clearing it
    // then makes a second show on that route return early until readiness is reported anew.
    if (!is_rewarded_video_ready(hook)) return;
    rewarded_video_preloaded = false;
    if (has_plugin())
        call("show_video");
    else
        lib("Admob", {"show_video"});
}

bool AdmobAdapter::is_rewarded_video_ready(const Value&) {
    const bool ready = has_plugin() ? ask("is_video_loaded") : rewarded_video_preloaded.value_or(false);
    debug("is_rewarded_video_ready: " + yes_no(ready));
    return ready;
}

void AdmobAdapter::is_rewarded_video_ready_check_async() {
    debug("is_rewarded_video_ready_check_async");
    if (has_plugin()) {
        rewarded_video_preloaded = ask("is_video_loaded");
    } else if (kavuro_lib()) {
        // The flag keeps its former value until the callback runs, so a reader in between sees the
        // old answer.
        lib("Admob", {"isVideoLoaded", "", "", "", "",
                      callback([this](const Value& loaded) { rewarded_video_preloaded = loaded.truthy(); })});
    }
}

void AdmobAdapter::load_native_ad(const Value& hook) {
    debug("load_native_ad");
    if (!hook.has("pid")) return;
    analytics("native_ad_load");
    if (plugin_offers("load_native_ad"))
        call("load_native_ad", {hook["pid"], setting("ads_test_mode"), setting("child_directed"), setting("dff"),
                                or_default(hook["yAlign"], "top"), or_default(setting("orientation"), "portrait")});
    else
        debug("load_native_ad: no native ads implementation");
}

void AdmobAdapter::show_native_ad() {
    debug("show_native_ad");
    if (plugin_offers("show_native_ad"))
        call("show_native_ad");
    else
        debug("show_native_ad: no native ads implementation");
}

void AdmobAdapter::onSystemEvent(const Value& event) {
    const std::string type = note_system_event(event);
    if (type == "applicationExit") {
        destroy_admob();
    } else if (type == "applicationSuspend") {
        pause_admob(true);
    } else if (type == "applicationResume") {
        pause_admob(false);
        is_rewarded_video_ready_check_async();
    }
}

void AdmobAdapter::pause_admob(const Value& paused) {
    // Nil reads as not paused, so a call without an argument resumes.
    const bool p = paused.is_true();
    debug("pause_admob " + yes_no(p));
    if (!has_plugin() && target() != "itunes" && kavuro_lib()) lib("Admob", {p ? "on_pause" : "on_resume"});
}

void AdmobAdapter::destroy_admob() {
    debug("destroy_admob");
    if (!has_plugin() && kavuro_lib()) lib("Admob", {"on_destroy"});
}

// --- Test panel --------------------------------------------------------------------------------

eng::GroupPtr AdmobAdapter::test_panel(double x, double y) {
    auto params = test_panel_params();
    if (!params) return nullptr;
    const Value init_params = (*params)["interstitial_params"];
    const Value banner = (*params)["banner_params"];
    const Value interstitial = (*params)["interstitial_params"];
    const Value rewarded = (*params)["rewarded_video_params"];
    lib_ads::TestPanel p(x, y);
    p.button("Init", [this, init_params] { init(init_params); });
    p.gap();
    p.button("Show banner top", [this, banner] {
        destroy_banner();
        load_banner(utils::copy_table(banner));
    });
    p.button("Show banner bot", [this, banner] {
        destroy_banner();
        // The copy keeps the captured record, which the top button uses too, from taking on the
        // bottom alignment.
        Value copy = utils::copy_table(banner);
        copy.set("yAlign", "bottom");
        load_banner(copy);
    });
    p.button("Hide banner", [this] { hide_banner(); });
    p.button("Destroy banner", [this] { destroy_banner(); });
    p.gap();
    p.button("Load interstitial", [this, interstitial] { load_interstitial(interstitial); });
    p.button("Show interstitial", [this] { show_interstitial(Value()); });
    p.button("Interstitial ready", [this] {
        debug("Interstitial ready: " + lib_ads::bool_text(has_plugin() && ask("is_interstitial_loaded")));
    });
    p.gap();
    p.button("Load Rewarded", [this, rewarded] { load_rewarded_video(rewarded); });
    p.button("Show Rewarded", [this, rewarded] { show_rewarded_video(rewarded); });
    p.button("Rewarded Ready",
             [this, rewarded] { debug("video ready: " + lib_ads::bool_text(is_rewarded_video_ready(rewarded))); });
    p.gap();
    p.button("Set Test Devices", [this] {
        if (plugin_offers("set_test_devices")) call("set_test_devices", {test_devices_});
    });
    p.button("List Test Devices", [this] {
        if (plugin_offers("list_test_devices")) call("list_test_devices");
    });
    p.button("Clear Test Devices", [this] {
        // test_devices_ itself is kept, so Set Test Devices can send the full list again.
        if (plugin_offers("set_test_devices")) call("set_test_devices", {Value::list()});
    });
    p.gap();
    p.button("Ad Inspector", [this] {
        if (plugin_offers("open_ad_inspector"))
            call("open_ad_inspector");
        else
            debug("ad inspector not available");
    });
    return p.group();
}

}  // namespace lib_ads_admob
