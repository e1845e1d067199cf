// The ad library's core, reached by the game through the global `lib_ads`. On targets without ads
// it loads, starts itself 1000 ms later and only announces that ads are disabled; every public
// member then refuses without side effects. The ad scheduling itself builds on these members.
#pragma once
#include <string>

#include "engine/value.hpp"

namespace lib_ads {

// Loads the module (the start-up's step that sets the global): arms the 1000 ms auto-init timer.
void load();
bool loaded();
// Run by the auto-init timer (and safe to call again).
void init();

// True only when it has just asked an ad network to show an interstitial.
bool show_interstitial(const std::string& place, bool ignore_timer = false, bool force = false);
// Banners are off on every target: false, leaving the keep-hidden flag as it was.
bool show_banner();
void hide_banner();
// Clears the keep-panel-hidden flag; false when refused (no ad network here offers a panel).
eng::Value show_panel();
void hide_panel();

// What a caller may read.
struct State {
    bool loaded = false;
    bool initialized = false;
    bool keep_banner_hidden = false;
    bool keep_panel_hidden = false;
    uint64_t autoinit_timer = 0;
    uint64_t system_listener = 0;
    std::string provider_mode;
    bool show_rewarded = false;
};
State& state();

}  // namespace lib_ads
