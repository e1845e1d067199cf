// What the mini-game tests share: a fresh runtime with the sound bank loaded, the game placed at
// the content centre the way its scene puts it, and a look at the sounds played.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/display.hpp"
#include "engine/runtime.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/settings.hpp"
#include "frame/sounds.hpp"
#include "tests/support/runtime.hpp"
#include "tests/support/treatment.hpp"

namespace mini_kit {

namespace fs = std::filesystem;

struct MiniGameTest : support::RuntimeTest {
    void start(int screen_w = 360, int screen_h = 640, uint32_t seed = 1) {
        fresh(support::play_options(screen_w, screen_h, seed));
        // A hunt's torch counts its first frame from the clock's zero; start a while after it,
        // as a scene does.
        eng::rt().advance(1000);
        eng::audio().take_log();
    }
    void SetUp() override { start(); }
    static bool has_art() { return fs::exists(fs::path(eng::stage().resource_root()) / "images"); }
};

inline void frames(double ms) { eng::rt().advance(ms); }
using support::now;

// Where the scene puts a mini-game: the content centre.
inline void place_at_centre(const eng::Obj& view) {
    view->x = eng::stage().metrics().content_w / 2;
    view->y = eng::stage().metrics().content_h / 2;
}

inline eng::Point content_of(const eng::DisplayObject& o) { return o.local_to_content({0, 0}); }

// Keys of the plays since the last call, in order (a play without a key as "").
inline std::vector<std::string> plays() { return support::plays(true); }

inline bool starts_with(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

}  // namespace mini_kit
