// The process-wide globals of the game, kept on the runtime so that a test starts from fresh ones.
#pragma once
#include <string>

#include "engine/value.hpp"

namespace frame {

struct Globals {
    eng::Value kavuro_settings;  // the build settings record
    eng::Value session;          // the player's persisted state (nil until loaded)
    bool utils_loaded = false;
    bool particles_loaded = false;
    bool lib_ads_loaded = false;
    bool sounds_loaded = false;
    std::string suffix;  // "-hd" or ""
    double sizeMultiply = 1;
    double scale = 1;
    std::string effect_next, effect_back;
    double effect_time = 0;
    double text_y_offset = 0;
    bool KEY_EVENT_BLOCKED = false;  // a full-screen overlay handles the back key itself
    bool notifications_init_blocked = false;
    bool started = false;        // the start function has run
    bool loading_shown = false;  // the loading text is on the screen (the back key waits)
};

Globals& globals();

// Shorthands for the two records nearly every module reads.
inline eng::Value& kavuro_settings() { return globals().kavuro_settings; }
inline eng::Value& session() { return globals().session; }
// A setting read as the game's modules read it: only true counts as true.
inline bool setting_true(std::string_view key) { return kavuro_settings()[key].is_true(); }
inline bool debug_on() { return setting_true("debug"); }

}  // namespace frame
