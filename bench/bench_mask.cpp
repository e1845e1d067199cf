// The germ hunt's frame: a full-screen group of 360 x 704 (the background and five germs) under a
// torch mask that moves every frame, against the same group unmasked. Two masks: a torch of
// 256 x 256 and one as large as the screen (the worst case: the offscreen target is the screen).
// Screens: 320 x 480 (content scale 1) and 360 x 704 (scale 1.125, every pixel covered).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/display.hpp"
#include "engine/mask.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"

namespace {

namespace fs = std::filesystem;

std::string write_png(const std::string& name, int w, int h, const std::function<Uint32(int, int)>& px) {
    auto path = (fs::temp_directory_path() / name).string();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    auto* p = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[y * (s->pitch / 4) + x] = px(x, y);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

// A soft white disc filling most of a size x size mask.
std::string torch_png(int w, int h) {
    return write_png("mivoria_bench_torch_" + std::to_string(w) + "x" + std::to_string(h) + ".png", w, h,
                     [w, h](int x, int y) {
                         double r = std::min(w, h) * 0.45, d = std::hypot(x - w / 2.0, y - h / 2.0);
                         Uint32 v = Uint32(std::clamp((r - d) / 12.0, 0.0, 1.0) * 255);
                         return 0xff000000u | v << 16 | v << 8 | v;
                     });
}

struct Hunt {
    std::unique_ptr<eng::Screen> screen;
    SDL_Texture* target = nullptr;
    eng::GroupPtr masked;
    std::vector<std::shared_ptr<eng::ImageObject>> germs;
    int w, h;

    explicit Hunt(int screen_kind) {
        w = screen_kind == 0 ? 320 : 360;
        h = screen_kind == 0 ? 480 : 704;
        eng::RuntimeConfig cfg;
        cfg.screen_w = w;
        cfg.screen_h = h;
        eng::Runtime::reset(cfg);
        screen = eng::Screen::headless();
        screen->ready();
        target = SDL_CreateTexture(screen->renderer()->sdl(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
        SDL_SetRenderTarget(screen->renderer()->sdl(), target);

        auto bg = write_png("mivoria_bench_bg.png", 360, 704, [](int x, int y) {
            return 0xff000000u | Uint32((x * 7) & 255) << 16 | Uint32((y * 3) & 255) << 8 | 0x60u;
        });
        auto germ = write_png("mivoria_bench_germ.png", 64, 64,
                              [](int x, int y) { return std::hypot(x - 32, y - 32) < 28 ? 0xff40c060u : 0u; });
        const auto& m = eng::stage().metrics();
        auto darkness = eng::new_rect(m.center_x(), m.center_y(), 360, 704);
        darkness->fill = {0, 0, 0, 1};
        masked = eng::new_group();
        masked->x = m.center_x();
        masked->y = m.center_y();
        eng::new_image(bg, 360, 704, masked.get());
        for (int i = 0; i < 5; ++i) {
            auto g = eng::new_image(germ, 64, 64, masked.get());
            g->x = -120 + 60 * i;
            g->y = -200 + 90 * i;
            germs.push_back(g);
        }
    }
    ~Hunt() {
        SDL_DestroyTexture(target);
        screen.reset();
        eng::Runtime::reset();
    }
    void frame(double t) {
        // The torch drifts about the screen; the germs wander.
        masked->maskX = 140 * std::sin(t * 0.0021);
        masked->maskY = 260 * std::sin(t * 0.0013);
        for (size_t i = 0; i < germs.size(); ++i) germs[i]->rotation = t * 0.05 + double(i) * 40;
        screen->renderer()->render(eng::stage());
        // Read one pixel back so the GPU work is really done inside the timing.
        Uint32 px;
        SDL_Rect r{0, 0, 1, 1};
        SDL_RenderReadPixels(screen->renderer()->sdl(), &r, SDL_PIXELFORMAT_ABGR8888, &px, 4);
        benchmark::DoNotOptimize(px);
    }
};

void run(benchmark::State& state, int mask_w, int mask_h) {
    Hunt hunt(int(state.range(0)));
    if (mask_w > 0) eng::set_mask(*hunt.masked, eng::new_mask(torch_png(mask_w, mask_h)));
    double t = 0;
    for (auto _ : state) {
        t += 1000.0 / 60;
        hunt.frame(t);
    }
    state.SetLabel(std::to_string(hunt.w) + "x" + std::to_string(hunt.h));
}

void BM_HuntGroupUnmasked(benchmark::State& state) { run(state, 0, 0); }
void BM_HuntGroupTorchMask256(benchmark::State& state) { run(state, 256, 256); }
void BM_HuntGroupScreenSizedMask(benchmark::State& state) { run(state, 360, 704); }

BENCHMARK(BM_HuntGroupUnmasked)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HuntGroupTorchMask256)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HuntGroupScreenSizedMask)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
