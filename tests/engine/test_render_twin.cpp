// The renderer benchmark compares our tree with raw SDL drawing the same picture: here both draw
// one frame of it and the two images are compared pixel by pixel.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/render_twin.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/screen.hpp"

namespace {

namespace fs = std::filesystem;
using namespace render_twin;

TEST(RenderTwin, TheTreeAndTheRawQuadsDrawTheSamePixels) {
    fs::path dir = fs::temp_directory_path() / ("mivoria_render_twin_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    eng::RuntimeConfig cfg;
    cfg.screen_w = kW;
    cfg.screen_h = kH;
    eng::Runtime::reset(cfg);
    std::string png = make_sprite_png(dir);
    {
        auto screen = eng::Screen::headless();
        ASSERT_TRUE(screen->ready());
        eng::Renderer& rd = *screen->renderer();
        SDL_Texture* target = SDL_CreateTexture(rd.sdl(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, kW, kH);
        SDL_SetRenderTarget(rd.sdl(), target);
        auto read = [&] {
            std::vector<uint32_t> px(size_t(kW) * kH);
            SDL_RenderReadPixels(rd.sdl(), nullptr, SDL_PIXELFORMAT_ABGR8888, px.data(), kW * 4);
            return px;
        };
        Tree tree(png);
        for (double t : {16.7, 500.0, 2000.0}) {
            tree.pose(t);
            rd.render(eng::stage());
            auto ours = read();
            SDL_Texture* tex = rd.texture_for(eng::stage().resolve_image(png));
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            draw_raw(rd.sdl(), tex, t);
            auto raw = read();
            size_t off = 0, lit = 0;
            for (size_t i = 0; i < ours.size(); ++i) {
                lit += raw[i] != 0xff000000u;
                for (int sh = 0; sh < 32; sh += 8)
                    if (std::abs(int((ours[i] >> sh) & 0xff) - int((raw[i] >> sh) & 0xff)) > 2) {
                        ++off;
                        break;
                    }
            }
            EXPECT_GT(lit, ours.size() / 10) << "the quads are drawn";
            // The two compute the same corners along different roads (products of transforms
            // against one formula), so a pixel on an edge may fall either way; nothing more.
            EXPECT_LT(off, ours.size() / 1000) << "t " << t << ": " << off << " pixels differ";
        }
        SDL_DestroyTexture(target);
    }
    eng::Runtime::reset();
    fs::remove_all(dir);
}

}  // namespace
