// What the benchmarks set up alike: a scratch folder of the process, the simulator's runtime
// configuration over a documents folder, the play world the treatment benchmarks run in, and an
// off-screen canvas the frames are drawn into.
#pragma once
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/settings.hpp"
#include "frame/sounds.hpp"

namespace bench_boot {

// mivoria-bench-<what>-<pid> in the system's temporary folder: one per benchmark program run.
inline std::filesystem::path scratch(const std::string& what) {
    return std::filesystem::temp_directory_path() / ("mivoria-bench-" + what + "-" + std::to_string(::getpid()));
}

// The simulator on Linux, headless, over docs (made when missing) and a screen of w x h.
inline eng::RuntimeConfig simulator(const std::filesystem::path& docs, int w, int h) {
    std::filesystem::create_directories(docs);
    eng::RuntimeConfig cfg;
    cfg.docs_dir = docs.string();
    cfg.screen_w = w;
    cfg.screen_h = h;
    cfg.platform.platform = "Linux";
    cfg.platform.environment = "simulator";
    return cfg;
}

// What a treatment plays in without the start-up: the "calvina" settings, the session (music
// off, sound on) and the sound bank.
inline void load_play_world() {
    auto& g = frame::globals();
    g.kavuro_settings = frame::load_settings("calvina");
    g.session = eng::Value::record({{"music", false}, {"sound", true}});
    sounds::load();
}

// An off-screen target of w x h the stage is drawn into; one pixel is read back after each
// drawing, so that the drawing is done inside the timing.
struct Canvas {
    std::unique_ptr<eng::Screen> screen = eng::Screen::headless();
    SDL_Texture* target = nullptr;
    Canvas(int w, int h) {
        screen->ready();
        target = SDL_CreateTexture(screen->renderer()->sdl(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
        SDL_SetRenderTarget(screen->renderer()->sdl(), target);
    }
    ~Canvas() { SDL_DestroyTexture(target); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    void draw() {
        screen->renderer()->render(eng::stage());
        Uint32 px;
        SDL_Rect r{0, 0, 1, 1};
        SDL_RenderReadPixels(screen->renderer()->sdl(), &r, SDL_PIXELFORMAT_ABGR8888, &px, 4);
        benchmark::DoNotOptimize(px);
    }
};

}  // namespace bench_boot
