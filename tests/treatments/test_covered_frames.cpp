// While a full-screen mini-game is open the scene beneath is not drawn, and the frame is the same,
// pixel for pixel, as the one drawn in full: each of the three mini-games played open in its real
// scene, at 1x and 2x.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "bench/play.hpp"
#include "engine/render.hpp"
#include "engine/screen.hpp"
#include "frame/globals.hpp"
#include "patients/game_data.hpp"
#include "tests/support/runtime.hpp"

namespace {

namespace fs = std::filesystem;

struct CoveredFrames : support::RuntimeTest, ::testing::WithParamInterface<std::tuple<std::string, int, int>> {};

TEST_P(CoveredFrames, TheSceneUnderAnOpenMiniGameIsSkippedWithTheSamePixels) {
    const auto& [scene, disease, scale] = GetParam();
    const int w = 360 * scale, h = 640 * scale;
    fresh(support::play_options(w, h, 3));
    if (!fs::exists(fs::path(eng::stage().resource_root()) / "images" / "throat")) GTEST_SKIP() << "no built art";
    auto& g = frame::globals();
    g.effect_next = g.effect_back = "fade";
    g.effect_time = 300;
    scene_throat::register_scene();
    scene_ears::register_scene();
    scene_stomach::register_scene();
    auto r = std::make_shared<patients::PatientRecord>();
    r->id = 2;
    r->disease_id = disease;
    game_data::ensure().patient = r;
    eng::scenes().go_to(scene, "fade", 300);
    eng::rt().advance(400);
    ASSERT_TRUE(play::into_play(scene));

    auto screen = eng::Screen::headless();
    ASSERT_TRUE(screen->ready());
    eng::Renderer& rd = *screen->renderer();
    SDL_Texture* target = SDL_CreateTexture(rd.sdl(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_SetRenderTarget(rd.sdl(), target);
    auto frame = [&](bool skip) {
        rd.skip_covered = skip;
        rd.render(eng::stage());
        std::vector<uint32_t> px(size_t(w) * size_t(h));
        SDL_RenderReadPixels(rd.sdl(), nullptr, SDL_PIXELFORMAT_ABGR8888, px.data(), w * 4);
        return px;
    };
    for (int i = 0; i < 3; ++i) {
        auto all = frame(false);
        auto shown = frame(true);
        EXPECT_GT(rd.covered_last_frame(), 0) << "the scene beneath is skipped";
        size_t diff = 0;
        for (size_t k = 0; k < all.size(); ++k) diff += all[k] != shown[k];
        EXPECT_EQ(diff, 0u) << "frame " << i;
        eng::rt().advance(400);  // the mini-game moves on between the frames compared
    }
    SDL_DestroyTexture(target);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, CoveredFrames,
    ::testing::Values(std::tuple{std::string("scene_throat"), 4, 1}, std::tuple{std::string("scene_ears"), 3, 1},
                      std::tuple{std::string("scene_stomach"), 5, 1}, std::tuple{std::string("scene_throat"), 4, 2},
                      std::tuple{std::string("scene_ears"), 3, 2}, std::tuple{std::string("scene_stomach"), 5, 2}));

}  // namespace
