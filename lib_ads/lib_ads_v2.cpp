// Loading the core, and the old names of the banner and panel calls.
#include "lib_ads/lib_ads_v2.hpp"

#include "engine/log.hpp"
#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_utils.hpp"

namespace lib_ads {

using eng::Value;

State& state() { return eng::rt().module<State>(); }

namespace {

// A number or a text that reads as one is used; a missing or unreadable setting gives the
// fallback.
double setting_or(const char* key, double fallback) {
    return number_of(frame::kavuro_settings()[key]).value_or(fallback);
}

// The native utilities exist only in the maker's own builds on a device, and a build may turn
// them off.
void load_nativeutils() {
    const Value& set = frame::kavuro_settings();
    if (!set["velmoEnterprise"].is_true() || eng::is_simulator() || set["nativeutils_disabled"].truthy()) return;
    eng::PluginPtr p = eng::require_plugin(eng::plugin_names::kNativeUtils);
    if (!p) return;
    state().nativeutils = p;
    // The plug-in is asked whether it has the call before it is made.
    if (p->offers("SetDebugMode")) p->call("SetDebugMode", {Value(frame::debug_on())});
}

}  // namespace

// Runs once; later calls return at the flag. It only prepares state and arms the timer, so a game
// has kAutoInitDelayMs to set its callbacks before `init` runs by itself.
void load() {
    State& s = state();
    if (s.loaded) return;
    s.loaded = true;
    const Value& set = frame::kavuro_settings();
    s.provider_mode = set["ads_provider_mode"].as_text();
    s.show_rewarded = set["force_show_rewarded"].is_true();
    s.banners_disabled = set["banners_disabled"].is_true();
    s.PRELOAD_AFTER_TIME = {{Unit::banner, setting_or("preload_time_banner", 1)},
                            {Unit::interstitial, setting_or("preload_time_interstitial", 7)},
                            {Unit::video, setting_or("preload_time_video", 5)},
                            {Unit::panel, setting_or("preload_time_panel", 5)}};
    // With mediation on, these two waits win even over explicit preload_time settings; banner and
    // panel keep theirs.
    if (set["ironsource_mediation"].is_true()) {
        s.PRELOAD_AFTER_TIME[Unit::interstitial] = 10;
        s.PRELOAD_AFTER_TIME[Unit::video] = 12;
    }
    s.SUSPEND_REINIT_TIME = frame::debug_on() ? 600 : 3600;
    lib_ads_utils::load();
    // Fixed here for the whole run, since the early return above keeps a second `load` from
    // reaching it.
    s.provider_set = provider_set_for(set);
    if (frame::debug_on()) {
        Value providers = Value::record();
        for (const auto& [id, path] : s.provider_set) providers.set(id, path);
        utils::print_r(providers, "PROVIDERS:");
    }
    load_nativeutils();
    s.autoinit_timer = eng::rt().timers.after(kAutoInitDelayMs, [] {
        // Cleared before `init`, so the state no longer names a timer that has already fired.
        state().autoinit_timer = 0;
        init();
    });
}

bool loaded() { return state().loaded; }

// Only the boolean true shows the banner; nil, 1 or the text "true" hide it. Both count as public
// calls, so they also change the game's keep-hidden choice.
void show_admob_banner(const Value& on) {
    if (on.is_true())
        show_banner();
    else
        hide_banner();
}

Value load_kidoz_panel() { return show_panel(); }
void hide_kidoz_panel() { hide_panel(); }

}  // namespace lib_ads
