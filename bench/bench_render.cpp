// One frame of update and render of 200 images (rotated, scaled, half transparent, nested in
// turned groups) through our tree, against the same 200 quads drawn with raw SDL_RenderGeometry
// calls (bench/render_twin.hpp; tests/engine/test_render_twin.cpp checks they draw the same
// pixels).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/render_twin.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"

namespace {

using namespace render_twin;

struct Fixture {
    std::unique_ptr<eng::Screen> screen;
    SDL_Texture* target = nullptr;
    std::string png;
    Fixture() {
        eng::RuntimeConfig cfg;
        cfg.screen_w = kW;
        cfg.screen_h = kH;
        eng::Runtime::reset(cfg);
        png = make_sprite_png(std::filesystem::temp_directory_path());
        screen = eng::Screen::headless();
        screen->ready();
        target =
            SDL_CreateTexture(screen->renderer()->sdl(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, kW, kH);
        SDL_SetRenderTarget(screen->renderer()->sdl(), target);
    }
    ~Fixture() {
        SDL_DestroyTexture(target);
        screen.reset();
        eng::Runtime::reset();
    }
    void finish_frame() {
        // Read one pixel back so the GPU work is really done inside the timing.
        Uint32 px;
        SDL_Rect r{0, 0, 1, 1};
        SDL_RenderReadPixels(screen->renderer()->sdl(), &r, SDL_PIXELFORMAT_ABGR8888, &px, 4);
        benchmark::DoNotOptimize(px);
    }
};

void BM_TreeFrame200Images(benchmark::State& state) {
    Fixture f;
    Tree tree(f.png);
    double t = 0;
    for (auto _ : state) {
        t += 16.7;
        tree.pose(t);
        f.screen->renderer()->render(eng::stage());
        f.finish_frame();
    }
}
BENCHMARK(BM_TreeFrame200Images)->Unit(benchmark::kMillisecond);

void BM_RawGeometry200Quads(benchmark::State& state) {
    Fixture f;
    SDL_Renderer* r = f.screen->renderer()->sdl();
    SDL_Texture* tex = f.screen->renderer()->texture_for(eng::stage().resolve_image(f.png));
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    double t = 0;
    for (auto _ : state) {
        t += 16.7;
        draw_raw(r, tex, t);
        f.finish_frame();
    }
}
BENCHMARK(BM_RawGeometry200Quads)->Unit(benchmark::kMillisecond);

}  // namespace
