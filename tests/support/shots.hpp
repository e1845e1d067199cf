// Pictures a test renders of the game: written into the test's own folder of the build (never a
// shared temporary path), read back, and checked where a broken picture would show: a region of
// the screen that should hold art holds many colours and little of the background.
#pragma once
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/display.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"

namespace support {

// build/test-shots/<Suite>.<Test>/, made on first use.
inline std::filesystem::path shot_dir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
    std::replace(name.begin(), name.end(), '/', '_');
    auto dir = std::filesystem::path(MIVORIA_BINARY_DIR) / "test-shots" / name;
    std::filesystem::create_directories(dir);
    return dir;
}

struct Shot {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s{nullptr, SDL_FreeSurface};
    std::string file;
    explicit operator bool() const { return s != nullptr; }
    // The pixel (RGBA) under a content point; nullptr outside the picture.
    const Uint8* at(eng::Point content) const {
        const auto& m = eng::stage().metrics();
        const int x = int((content.x - m.origin_x) * m.scale), y = int((content.y - m.origin_y) * m.scale);
        if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return nullptr;
        return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    }
};

// Renders the current frame into the test's folder as name.png and reads it back.
inline Shot take_shot(const std::string& name) {
    Shot out;
    out.file = (shot_dir() / (name + ".png")).string();
    auto screen = eng::Screen::headless();
    if (!screen->screenshot(out.file)) return out;
    SDL_Surface* raw = IMG_Load(out.file.c_str());
    if (!raw) return out;
    out.s.reset(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(raw);
    return out;
}

struct RegionLook {
    int colours = 0;        // distinct colours (4 bits a channel) on a grid of samples
    double background = 0;  // the share of samples showing the stage's background
};

// Samples a content rectangle of the shot on a 24 x 24 grid.
inline RegionLook look(const Shot& shot, const eng::Bounds& b) {
    RegionLook out;
    const eng::Color bg = eng::stage().background;
    const int bg_r = int(bg.r * 255), bg_g = int(bg.g * 255), bg_b = int(bg.b * 255);
    std::set<int> colours;
    int samples = 0, on_bg = 0;
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j) {
            const Uint8* p =
                shot.at({b.xMin + (b.xMax - b.xMin) * (i + 0.5) / 24, b.yMin + (b.yMax - b.yMin) * (j + 0.5) / 24});
            if (!p) continue;
            ++samples;
            colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
            if (std::abs(p[0] - bg_r) < 6 && std::abs(p[1] - bg_g) < 6 && std::abs(p[2] - bg_b) < 6) ++on_bg;
        }
    out.colours = int(colours.size());
    out.background = samples ? double(on_bg) / samples : 1;
    return out;
}

// What a region that holds a drawn picture looks like: several colours, mostly not background.
// A missing picture (the stand-in box, or nothing) fails it.
inline ::testing::AssertionResult shows_art(const Shot& shot, const eng::Bounds& b, int min_colours = 12) {
    if (!shot) return ::testing::AssertionFailure() << "no picture written at " << shot.file;
    const RegionLook l = look(shot, b);
    if (l.colours < min_colours || l.background > 0.6)
        return ::testing::AssertionFailure()
               << shot.file << ": region " << b.xMin << "," << b.yMin << " - " << b.xMax << "," << b.yMax << " shows "
               << l.colours << " colours, " << int(l.background * 100) << "% background";
    return ::testing::AssertionSuccess();
}

// The whole visible content.
inline eng::Bounds visible_content() {
    const auto& m = eng::stage().metrics();
    eng::Bounds b;
    b.xMin = m.origin_x;
    b.yMin = m.origin_y;
    b.xMax = m.origin_x + m.actual_w;
    b.yMax = m.origin_y + m.actual_h;
    b.empty = false;
    return b;
}

}  // namespace support
