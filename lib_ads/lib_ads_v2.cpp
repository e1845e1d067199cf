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

void log(const std::string& m) { utils::debug_log("LIB_ADS_V2", m); }

void announce_disabled(const char* info) {
    eng::rt().events.dispatch("lib_ads_v2_event",
                              Value::record({{"phase", "init"}, {"result", "ads_disabled"}, {"info", info}}));
}

void on_system_event(const Value& e) { log("system event: " + e["type"].as_text()); }

}  // namespace

void load() {
    State& s = state();
    if (s.loaded) return;
    s.loaded = true;
    const Value& set = frame::kavuro_settings();
    s.provider_mode = set["ads_provider_mode"].as_text();
    s.show_rewarded = set["force_show_rewarded"].is_true();
    s.banners_disabled = set["banners_disabled"].is_true();
    lib_ads_utils::load();
    s.provider_set = provider_set_for(set);
    if (frame::debug_on()) {
        Value providers = Value::record();
        for (const auto& [id, path] : s.provider_set) providers.set(id, path);
        utils::print_r(providers, "PROVIDERS:");
    }
    s.autoinit_timer = eng::rt().timers.after(1000, [] {
        State& st = state();
        st.autoinit_timer = 0;
        if (st.system_listener) eng::rt().events.remove(st.system_listener);
        st.system_listener = eng::rt().events.add("system", std::function<void(const Value&)>(on_system_event));
        init();
    });
}

bool loaded() { return state().loaded; }

void init() {
    State& s = state();
    if (!frame::setting_true("showAds") && !s.show_rewarded) {
        announce_disabled("ads_disabled");
        return;
    }
    if (eng::is_simulator() && !frame::setting_true("force_simulated_ads")) {
        eng::print("WARNING: LIB_ADS NOT AVAILABLE ON SIMULATOR! EXITING ...");
        announce_disabled("is_simulator");
        return;
    }
    if (s.provider_mode.empty()) {
        announce_disabled("no_provider_mode");
        return;
    }
    if (s.initialized) {
        log("lib_ads already initialized");
        return;
    }
    // The networks themselves come with the ad scheduling; until then nothing is set up.
    log("init: no ad networks in this build");
}

bool show_interstitial(const std::string& place, bool, bool) {
    log("show_interstitial: " + place + " refused, ads not set up");
    return false;
}

bool show_banner() { return false; }

void hide_banner() { state().keep_banner_hidden = true; }

Value show_panel() {
    state().keep_panel_hidden = false;
    return Value(false);
}

void hide_panel() { state().keep_panel_hidden = true; }

}  // namespace lib_ads
