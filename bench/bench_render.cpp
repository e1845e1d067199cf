// One frame of update and render of 200 images (rotated, scaled, half transparent, nested in
// groups) through our tree, against the same 200 quads drawn with raw SDL_RenderGeometry calls.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "engine/display.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"

namespace {

constexpr int kCount = 200;
constexpr int kW = 360, kH = 704;

std::string make_sprite_png() {
    auto path = (std::filesystem::temp_directory_path() / "mivoria_bench_sprite.png").string();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 48, 48, 32, SDL_PIXELFORMAT_ABGR8888);
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) px[y * 48 + x] = ((x / 8 + y / 8) % 2) ? 0xff3080e0u : 0xc0f0c020u;
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

struct Fixture {
    std::unique_ptr<eng::Screen> screen;
    SDL_Texture* target = nullptr;
    std::string png;
    Fixture() {
        eng::RuntimeConfig cfg;
        cfg.screen_w = kW;
        cfg.screen_h = kH;
        eng::Runtime::reset(cfg);
        png = make_sprite_png();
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
    std::vector<std::shared_ptr<eng::ImageObject>> images;
    std::vector<eng::GroupPtr> groups;
    // The same pixels as the raw quads: 40 px images whatever the content scale of the screen.
    const double px = 40 / eng::stage().metrics().scale;
    for (int g = 0; g < 10; ++g) {
        auto grp = eng::new_group();
        grp->x = (30 + 30 * g) / eng::stage().metrics().scale + eng::stage().metrics().origin_x;
        grp->y = 60 / eng::stage().metrics().scale + eng::stage().metrics().origin_y;
        grp->rotation = g * 3;
        groups.push_back(grp);
        for (int i = 0; i < kCount / 10; ++i) {
            auto img = eng::new_image(f.png, px, px, grp.get());
            img->y = 30 * i / eng::stage().metrics().scale;
            img->alpha = 0.5;
            images.push_back(img);
        }
    }
    double t = 0;
    for (auto _ : state) {
        t += 16.7;
        for (size_t i = 0; i < images.size(); ++i) {
            images[i]->rotation = t * 0.1 + double(i);
            images[i]->xScale = images[i]->yScale = 0.8 + 0.2 * std::sin(t * 0.01 + double(i));
        }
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
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (int i = 0; i < kCount; ++i) {
            double a = (t * 0.1 + i) * M_PI / 180, s = 20 * (0.8 + 0.2 * std::sin(t * 0.01 + i));
            double cx = 30 + 30 * (i / 20), cy = 60 + 30 * (i % 20), cs = std::cos(a) * s, sn = std::sin(a) * s;
            SDL_Color c{255, 255, 255, 128};
            SDL_Vertex v[4] = {{{float(cx - cs + sn), float(cy - sn - cs)}, c, {0, 0}},
                               {{float(cx + cs + sn), float(cy + sn - cs)}, c, {1, 0}},
                               {{float(cx + cs - sn), float(cy + sn + cs)}, c, {1, 1}},
                               {{float(cx - cs - sn), float(cy - sn + cs)}, c, {0, 1}}};
            const int idx[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(r, tex, v, 4, idx, 6);
        }
        f.finish_frame();
    }
}
BENCHMARK(BM_RawGeometry200Quads)->Unit(benchmark::kMillisecond);

}  // namespace
