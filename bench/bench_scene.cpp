// A 300 ms fade between two full-screen scenes of 50 objects each (a background, 24 images, 25 rounded
// rectangles), as the game changes scenes: the new scene is built inside go_to, the old one removes
// itself when hidden. Every frame of the change is timed (update and render, read back so the GPU work
// is inside the timing); the counter worst_frame_ms is the slowest frame over all changes run,
// worst_update_ms the slowest loop part alone (building the scene in go_to counts in the frame's part),
// steady_frame_ms a settled frame of one scene for comparison.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "engine/display.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"

namespace {

std::string make_picture_png() {
    auto path = (std::filesystem::temp_directory_path() / "mivoria_bench_scene_picture.png").string();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 128, 128, 32, SDL_PIXELFORMAT_ABGR8888);
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) px[y * 128 + x] = ((x / 16 + y / 16) % 2) ? 0xff3080e0u : 0xe0f0c020u;
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

// A full-screen scene like the reception: background, pictures, buttons, one idle tween per picture.
struct BusyScene : eng::Scene {
    std::string png;
    float tint = 0.5f;
    void create(eng::Group& v) override {
        auto bg = eng::new_rect(160, 240, 360, 704, &v);
        bg->fill = {tint, 0.8f, 0.9f, 1};
        for (int i = 0; i < 24; ++i) {
            auto img = eng::new_image(png, 64, 64, &v);
            if (!img) continue;
            img->x = -10 + 56 * (i % 6);
            img->y = -80 + 150 * (i / 6);
            img->rotation = i * 7;
            eng::tween::to(img, {{"rotation", i * 7 + 30.0}, {"xScale", 1.2}}, 2000, 0, "inOutSine");
        }
        for (int i = 0; i < 25; ++i) {
            auto r = eng::new_rounded_rect(-20 + 64 * (i % 5), -60 + 130 * (i / 5), 58, 40, 10, &v);
            r->fill = {1, 0.5f, tint, 0.9f};
            r->stroke = {1, 1, 1, 1};
            r->strokeWidth = 3;
            r->add_touch_listener([](eng::TouchEvent&) { return true; });
        }
    }
    void hide(eng::ScenePhase phase) override {
        if (phase == eng::ScenePhase::Did) eng::scenes().remove(name());
    }
};

void BM_SceneChangeFade(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    eng::RuntimeConfig cfg;
    cfg.screen_w = w;
    cfg.screen_h = h;
    eng::Runtime::reset(cfg);
    const std::string png = make_picture_png();
    auto screen = eng::Screen::headless();
    if (!screen->ready()) {
        state.SkipWithError("no GL renderer");
        return;
    }
    SDL_Renderer* sdl = screen->renderer()->sdl();
    SDL_Texture* target = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_SetRenderTarget(sdl, target);

    for (const char* n : {"scene_a", "scene_b"}) {
        eng::scenes().register_scene(n, [png, n] {
            auto s = std::make_shared<BusyScene>();
            s->png = png;
            s->tint = n[6] == 'a' ? 0.3f : 0.7f;
            return s;
        });
    }
    auto& rt = eng::rt();
    using clock = std::chrono::steady_clock;
    double worst_update = 0;  // the loop's part of a frame (go_to, hooks, tweens), without drawing
    auto frame = [&] {
        auto u0 = clock::now();
        rt.run_frame(rt.now_ms() + eng::Runtime::kFrameMs);
        worst_update = std::max(worst_update, std::chrono::duration<double, std::milli>(clock::now() - u0).count());
        screen->renderer()->render(eng::stage());
        Uint32 px;
        SDL_Rect r{0, 0, 1, 1};
        SDL_RenderReadPixels(sdl, &r, SDL_PIXELFORMAT_ABGR8888, &px, 4);
        benchmark::DoNotOptimize(px);
    };
    eng::scenes().go_to("scene_a");
    for (int i = 0; i < 10; ++i) frame();  // textures loaded, first scene settled
    // A settled frame of one scene, for comparison.
    double steady = 0;
    for (int i = 0; i < 30; ++i) {
        auto t0 = clock::now();
        frame();
        steady += std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    }
    steady /= 30;

    worst_update = 0;
    double worst = 0, total = 0;
    long frames = 0;
    std::vector<double> worst_at(24, 0);  // worst time per frame index of a change
    bool to_b = true;
    for (auto _ : state) {
        // The change starts inside a frame's handler: build the next scene, then draw that frame.
        auto t0 = clock::now();
        eng::scenes().go_to(to_b ? "scene_b" : "scene_a", "fade", 300);
        worst_update = std::max(worst_update, std::chrono::duration<double, std::milli>(clock::now() - t0).count());
        frame();
        double ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
        worst = std::max(worst, ms);
        worst_at[0] = std::max(worst_at[0], ms);
        total += ms;
        ++frames;
        for (size_t k = 1; eng::scenes().changing(); ++k) {
            t0 = clock::now();
            frame();
            ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
            worst = std::max(worst, ms);
            if (k < worst_at.size()) worst_at[k] = std::max(worst_at[k], ms);
            total += ms;
            ++frames;
        }
        to_b = !to_b;
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["worst_frame_index"] = double(std::max_element(worst_at.begin(), worst_at.end()) - worst_at.begin());
    state.counters["steady_frame_ms"] = steady;
    state.counters["worst_update_ms"] = worst_update;
    state.counters["mean_frame_ms"] = frames ? total / frames : 0;
    state.counters["frames_per_change"] = double(frames) / double(std::max<int64_t>(1, state.iterations()));

    SDL_SetRenderTarget(sdl, nullptr);
    SDL_DestroyTexture(target);
    screen.reset();
    eng::Runtime::reset();
}
BENCHMARK(BM_SceneChangeFade)->Args({360, 704})->Args({720, 1408})->Unit(benchmark::kMillisecond);

}  // namespace
