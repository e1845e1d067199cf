// A frame with 1000 live particles (three images, turning, growing, half transparent): the
// update alone, and the update with the frame drawn headless and one pixel read back.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "engine/particles.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"

namespace {

constexpr int kW = 320, kH = 480;  // 1x
constexpr int kLive = 1000;

// Writes a 32 x 32 disc that fades to transparent at its rim and returns the file's path. The name
// depends on n alone, so every fixture overwrites the same three files in the temp directory.
std::string make_particle_png(int n) {
    auto path =
        (std::filesystem::temp_directory_path() / ("mivoria_bench_particle" + std::to_string(n) + ".png")).string();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Rows are stepped by pitch, in bytes, because SDL may pad a row beyond 32 * 4.
            Uint8* p = px + y * s->pitch + 4 * x;
            // 15.5 is the midpoint of pixels 0 to 31: pixel (15, 15) gives d = 0.044 and alpha
            // 243, while a corner gives 1.37 and alpha 0.
            double d = std::hypot(x - 15.5, y - 15.5) / 16;
            // The red byte holds up to n = 3 (240); at n = 4 it would be 320 and wrap.
            p[0] = Uint8(80 * n), p[1] = 200, p[2] = Uint8(255 - 60 * n), p[3] = d < 1 ? Uint8(255 * (1 - d)) : 0;
        }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

struct Fixture {
    std::unique_ptr<eng::Screen> screen;
    SDL_Texture* target = nullptr;
    eng::EmitterPtr emitter;
    explicit Fixture(double size = 24) {
        eng::RuntimeConfig cfg;
        cfg.screen_w = kW;
        cfg.screen_h = kH;
        eng::Runtime::reset(cfg);
        eng::ParticleParams p;
        // The size only sets how large the picture is laid out; the PNG stays 32 x 32 whatever the
        // benchmark's argument.
        for (int i = 0; i < 3; ++i) p.images.push_back({make_particle_png(i), size, size});
        p.speed = 20;
        p.speed_variation = 40;
        p.direction_spread = 360;
        p.rotation_variation = 360;
        p.rotation_change = 40;
        p.alpha = 0.6;
        p.scale = 0.5;
        p.scale_variation = 0.5;
        p.scale_in_speed = 0.1;
        p.max_scale = 1.5;
        p.shape = eng::EmissionShape::Disc;
        p.emission_radius = 120;
        p.life = 1e12;  // the count stays at kLive for the whole run
        eng::particles::create_particle_type("bench", p);
        emitter = eng::particles::create_emitter("bench", kW / 2.0, kH / 2.0, 0, false, false);
        eng::particles::attach_particle_type("bench", "bench", kLive, 1000);
        emitter->start(true);
    }
    // The texture belongs to the screen's renderer, so it goes first: destroying a renderer frees
    // its textures too. It is null when open_screen was not called.
    ~Fixture() {
        if (target) SDL_DestroyTexture(target);
        screen.reset();
        eng::Runtime::reset();
    }
    // Call it after the constructor, which resets the runtime to kW x kH, and before the timed
    // loop, so that creating the renderer is not measured.
    void open_screen() {
        screen = eng::Screen::headless();
        screen->ready();
        target =
            SDL_CreateTexture(screen->renderer()->sdl(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, kW, kH);
        SDL_SetRenderTarget(screen->renderer()->sdl(), target);
    }
    // Reading back makes SDL flush its queued draws and wait for them, so their cost falls inside
    // the iteration. The last argument, 4, is the pitch of a one-pixel row.
    void finish_frame() {
        Uint32 px;
        SDL_Rect r{kW / 2, kH / 2, 1, 1};
        SDL_RenderReadPixels(screen->renderer()->sdl(), &r, SDL_PIXELFORMAT_ABGR8888, &px, 4);
        benchmark::DoNotOptimize(px);
    }
};

void BM_Particles1000Update(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        eng::rt().advance(eng::Runtime::kFrameMs);
        benchmark::DoNotOptimize(f.emitter->particles().data());
    }
    // Read after the loop, untimed, to show how many particles the figure really stands for.
    state.counters["live"] = double(f.emitter->particle_count());
}
BENCHMARK(BM_Particles1000Update)->Unit(benchmark::kMillisecond);

// The argument is the particles' image size in content units (they are drawn at 0.5 to 1.5 times it).
void BM_Particles1000UpdateAndDraw(benchmark::State& state) {
    Fixture f(double(state.range(0)));
    f.open_screen();
    for (auto _ : state) {
        eng::rt().advance(eng::Runtime::kFrameMs);
        f.screen->renderer()->render(eng::stage());
        f.finish_frame();
    }
    state.counters["live"] = double(f.emitter->particle_count());
}
// 24 matches the fixture's default size, as used by the update-only run.
BENCHMARK(BM_Particles1000UpdateAndDraw)->Arg(8)->Arg(24)->Arg(42)->Unit(benchmark::kMillisecond);

// The same frame without particles: what clearing, the tree walk and the read-back cost alone.
void BM_ParticlesNoneDrawnBaseline(benchmark::State& state) {
    Fixture f;
    f.emitter->clear();
    f.open_screen();
    for (auto _ : state) {
        eng::rt().advance(eng::Runtime::kFrameMs);
        f.screen->renderer()->render(eng::stage());
        f.finish_frame();
    }
}
BENCHMARK(BM_ParticlesNoneDrawnBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
