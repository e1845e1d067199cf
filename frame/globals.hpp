// The process-wide globals of the game, kept on the runtime so that a test starts from fresh ones.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/events.hpp"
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
    // How many full-screen overlays that handle the back key themselves are open (see
    // OverlayHold); while it is above 0 the frame's back key stays out.
    int KEY_EVENT_BLOCKED = 0;
    // Those overlays in the order they opened, each with its key handler; the last one alone
    // hears the keys.
    struct Overlay {
        uint64_t id;
        eng::KeyListener on_key;
    };
    std::vector<Overlay> overlays;
    eng::ListenerId overlay_key_listener = 0;
    bool notifications_init_blocked = false;
    bool started = false;        // the start function has run
    bool loading_shown = false;  // the loading text is on the screen (the back key waits)
};

Globals& globals();

// One open full-screen overlay that takes the keys itself, held for as long as the overlay lives
// (a member of it, released when it is destroyed). Overlays stack: the gate opens over the
// cross-promotion panel or a house ad, and closing the top one leaves the others counted. A key
// goes only to the overlay opened last that is still held, never to the ones below, and to the
// frame's back key only while none is held. Tying the count to the holds' lives means an
// overlay that leaks cannot take the back key away for the rest of the run.
class OverlayHold {
  public:
    OverlayHold() = default;
    // Raises KEY_EVENT_BLOCKED and puts on_key on top of the overlays.
    explicit OverlayHold(eng::KeyListener on_key);
    OverlayHold(OverlayHold&& other) noexcept;
    OverlayHold& operator=(OverlayHold&& other) noexcept;
    OverlayHold(const OverlayHold&) = delete;
    OverlayHold& operator=(const OverlayHold&) = delete;
    ~OverlayHold() { release(); }
    // Lowers the count and takes the overlay off the stack; no-op when not held. A hold from an
    // earlier runtime (a test's) matches nothing of the current one.
    void release();
    bool held() const { return id_ != 0; }

  private:
    uint64_t id_ = 0;
};

// Shorthands for the two records nearly every module reads.
inline eng::Value& kavuro_settings() { return globals().kavuro_settings; }
inline eng::Value& session() { return globals().session; }
// A setting read as the game's modules read it: only true counts as true.
inline bool setting_true(std::string_view key) { return kavuro_settings()[key].is_true(); }
inline bool debug_on() { return setting_true("debug"); }

}  // namespace frame
