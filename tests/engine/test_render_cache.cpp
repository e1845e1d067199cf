// What the renderer draws and holds: objects under an opaque full-screen cover are skipped with
// the same pixels as drawing them all, a masked drawing the same as the frame before is laid on
// again from its kept texture with the same pixels as drawing it anew, a picture is held once (as its texture, not also
// as decoded pixels), textures are counted in bytes, and a picture nothing uses any more is released.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "engine/display.hpp"
#include "engine/mask.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct RenderCache : ::testing::Test {
    fs::path dir;
    std::unique_ptr<Screen> screen;
    SDL_Texture* target = nullptr;
    int w = 360, h = 640;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("mivoria_render_cache_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        RuntimeConfig cfg;
        cfg.screen_w = w;
        cfg.screen_h = h;
        cfg.res_dir = dir.string();
        Runtime::reset(cfg);
        screen = Screen::headless();
        ASSERT_TRUE(screen->ready());
        target = SDL_CreateTexture(r().sdl(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
        SDL_SetRenderTarget(r().sdl(), target);
    }
    void TearDown() override {
        if (target) SDL_DestroyTexture(target);
        screen.reset();
        Runtime::reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    Renderer& r() { return *screen->renderer(); }

    // A PNG in the resource root; px gives RGBA.
    std::string png(const std::string& name, int pw, int ph, const std::function<uint32_t(int, int)>& px) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                uint32_t c = px(x, y);
                auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + 4 * x;
                p[0] = uint8_t(c >> 24), p[1] = uint8_t(c >> 16), p[2] = uint8_t(c >> 8), p[3] = uint8_t(c);
            }
        IMG_SavePNG(s, (dir / name).c_str());
        SDL_FreeSurface(s);
        return name;
    }
    std::vector<uint32_t> frame() {
        r().render(stage());
        std::vector<uint32_t> px(size_t(w) * size_t(h));
        SDL_RenderReadPixels(r().sdl(), nullptr, SDL_PIXELFORMAT_ABGR8888, px.data(), w * 4);
        return px;
    }
    // The frame drawn with and without skipping what is covered; answers how many were skipped.
    int compare_frames() {
        r().skip_covered = false;
        auto all = frame();
        EXPECT_EQ(r().covered_last_frame(), 0);
        r().skip_covered = true;
        auto shown = frame();
        size_t diff = 0;
        for (size_t i = 0; i < all.size(); ++i) diff += all[i] != shown[i];
        EXPECT_EQ(diff, 0u) << "pixels differ";
        return r().covered_last_frame();
    }

    // A busy scene beneath (pictures, shapes, a rotated group, translucency), then the cover,
    // then what sits above it.
    std::shared_ptr<Group> cover_parent;
    void scene_beneath() {
        auto pic = png("stripes.png", 64, 64, [](int x, int) { return x % 16 < 8 ? 0xff3020c0u : 0x20a0f080u; });
        auto g = new_group();
        g->x = 160;
        g->y = 240;
        g->rotation = 17;
        for (int i = 0; i < 6; ++i) {
            auto img = new_image(pic, 0, 0, g.get());
            img->x = 30.0 * i - 80;
            img->alpha = 0.7;
        }
        auto c = new_circle(100, 100, 60);
        c->fill = {0.2f, 0.9f, 0.3f, 0.6f};
        auto box = new_rect(200, 300, 120, 90);
        box->fill = {0.9f, 0.2f, 0.1f, 1};
        cover_parent = new_group();
        cover_parent->x = 4;  // the cover's own position makes up for it
    }
    void things_above() {
        auto top = new_circle(160, 240, 50);
        top->fill = {1, 1, 0, 0.5f};
        auto line = new_line({{0, 0}, {320, 480}});
        line->strokeWidth = 3;
    }
    // A rectangle over the whole screen (the letterbox bands too), in cover_parent.
    std::shared_ptr<RectObject> full_rect() {
        const Metrics& m = stage().metrics();
        auto rect = new_rect(m.center_x() - 4, m.center_y(), m.actual_w, m.actual_h, cover_parent.get());
        rect->fill = {0.1f, 0.1f, 0.3f, 1};
        return rect;
    }
};

TEST_F(RenderCache, WhatAnOpaqueFullScreenRectangleCoversIsSkippedWithTheSamePixels) {
    scene_beneath();
    full_rect();
    things_above();
    EXPECT_EQ(compare_frames(), 3) << "the rotated group, the circle and the red box (the groups' children unvisited)";
}

TEST_F(RenderCache, AnOpaquePictureCoversEvenMirroredAndAPictureWithOneClearPixelDoesNot) {
    auto solid = png("solid.png", 90, 160, [](int x, int y) { return (x * 3 + y) % 7 ? 0x306090ffu : 0xf0d040ffu; });
    auto holed = png("holed.png", 90, 160, [](int x, int y) { return x == 45 && y == 80 ? 0u : 0x306090ffu; });
    scene_beneath();
    const Metrics& m = stage().metrics();
    auto pic = new_image(solid, m.actual_w + 2, m.actual_h + 2, cover_parent.get());
    pic->x = m.center_x() - 4;
    pic->y = m.center_y();
    pic->xScale = -1;  // the mini-games mirror their backgrounds
    things_above();
    EXPECT_GT(compare_frames(), 0);
    EXPECT_TRUE(r().texture_opaque(pic->resolved));

    auto clear = new_image(holed, m.actual_w + 2, m.actual_h + 2, cover_parent.get());
    clear->x = pic->x;
    clear->y = pic->y;
    pic->isVisible = false;
    EXPECT_EQ(compare_frames(), 0) << "one clear pixel lets what is beneath show";
}

TEST_F(RenderCache, ACoverThatLetsAnythingThroughSkipsNothing) {
    scene_beneath();
    auto rect = full_rect();
    things_above();
    struct Case {
        const char* what;
        std::function<void()> set, unset;
    };
    std::vector<Case> cases = {
        {"translucent", [&] { rect->alpha = 0.99; }, [&] { rect->alpha = 1; }},
        {"translucent fill", [&] { rect->fill.a = 0.99f; }, [&] { rect->fill.a = 1; }},
        {"translucent parent", [&] { cover_parent->alpha = 0.99; }, [&] { cover_parent->alpha = 1; }},
        {"added", [&] { rect->blendMode = Blend::Add; }, [&] { rect->blendMode = Blend::Normal; }},
        {"turned", [&] { rect->rotation = 3; }, [&] { rect->rotation = 0; }},
        {"a pixel short", [&] { rect->set_width(stage().metrics().actual_w - 1.5); },
         [&] { rect->set_width(stage().metrics().actual_w); }},
        {"rounded", [&] { rect->radius = 10; }, [&] { rect->radius = 0; }},
        {"hidden", [&] { rect->isVisible = false; }, [&] { rect->isVisible = true; }},
    };
    EXPECT_GT(compare_frames(), 0);
    for (auto& c : cases) {
        c.set();
        EXPECT_EQ(compare_frames(), 0) << c.what;
        c.unset();
    }
    EXPECT_GT(compare_frames(), 0) << "every case put back";

    // Inside a clipping container smaller than the screen nothing covers it.
    auto box = new_container(300, 400);
    box->x = 160;
    box->y = 240;
    box->insert(cover_parent);
    cover_parent->x = -160 + 4;
    cover_parent->y = -240;
    things_above();
    EXPECT_EQ(compare_frames(), 0) << "clipped";
}

// A masked group (pictures, a shape, a clipping container), a masked picture, a masked group
// holding a masked picture, and something drawn between and above them.
TEST_F(RenderCache, AMaskedDrawingAsTheFrameBeforeIsLaidOnAgainAndAChangedOneIsDrawnAnew) {
    auto pic = png("stripes.png", 64, 64, [](int x, int y) { return (x + y) % 16 < 8 ? 0xff3020c0u : 0x20a0f080u; });
    auto other =
        png("dots.png", 64, 64, [](int x, int y) { return x % 8 == 0 && y % 8 == 0 ? 0xffffffffu : 0x102040ffu; });
    auto mask_file = png("disc.png", 128, 128, [](int x, int y) {
        int dx = x - 64, dy = y - 64;
        return dx * dx + dy * dy < 50 * 50 ? 0xffffffffu : 0x000000ffu;
    });
    auto group = new_group();
    group->x = 120;
    group->y = 200;
    auto img = new_image(pic, 0, 0, group.get());
    img->rotation = 10;
    auto shape = new_rect(20, 20, 50, 30, group.get());
    shape->fill = {0.2f, 0.8f, 0.3f, 0.7f};
    auto box = new_container(60, 40, group.get());
    box->x = -30;
    new_image(other, 0, 0, box.get());
    set_mask(*group, new_mask(mask_file));
    auto lone = new_image(other);
    lone->x = 250;
    lone->y = 300;
    set_mask(*lone, new_mask(mask_file));
    lone->maskX = 10;
    auto outer = new_group();
    outer->x = 200;
    outer->y = 450;
    set_mask(*outer, new_mask(mask_file));
    set_mask(*new_image(pic, 0, 0, outer.get()), new_mask(mask_file));
    new_circle(160, 240, 40)->fill = {1, 1, 0, 0.5f};

    // The same stage drawn anew by a second renderer that keeps no masked drawing.
    auto ref = Screen::headless();
    ASSERT_TRUE(ref->ready());
    ref->renderer()->cache_masked = false;
    SDL_Texture* ref_target =
        SDL_CreateTexture(ref->renderer()->sdl(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_SetRenderTarget(ref->renderer()->sdl(), ref_target);
    auto same_as_drawn_anew = [&](const std::vector<uint32_t>& shown, const char* what) {
        ref->renderer()->render(stage());
        std::vector<uint32_t> fresh(size_t(w) * size_t(h));
        SDL_RenderReadPixels(ref->renderer()->sdl(), nullptr, SDL_PIXELFORMAT_ABGR8888, fresh.data(), w * 4);
        EXPECT_EQ(ref->renderer()->masked_reused_last_frame(), 0);
        size_t diff = 0;
        for (size_t i = 0; i < fresh.size(); ++i) diff += fresh[i] != shown[i];
        EXPECT_EQ(diff, 0u) << what << ": pixels differ";
    };
    // Drawn offscreen twice (the second time into a texture of its own), then laid on again; the
    // group holding a mask cannot be recorded and is drawn anew every frame, its inner mask kept.
    auto settle = [&](const char* what) {
        frame();
        frame();
        auto shown = frame();
        EXPECT_EQ(r().masked_reused_last_frame(), 3) << what;
        EXPECT_EQ(r().offscreen_passes_last_frame(), 1) << what;
        same_as_drawn_anew(shown, what);
    };
    settle("at first");

    struct Case {
        const char* what;
        std::function<void()> change;
        int reused;  // masked drawings laid on again in the frame of the change
    };
    std::vector<Case> cases = {
        {"a picture inside moved by a pixel", [&] { img->x += 1; }, 2},
        {"the group's alpha", [&] { group->alpha = 0.8; }, 2},
        {"a shape's colour", [&] { shape->fill.r = 0.9f; }, 2},
        {"the container's clip", [&] { box->set_width(50); }, 2},
        {"a child hidden", [&] { shape->isVisible = false; }, 2},
        {"the mask moved", [&] { lone->maskX = 12; }, 2},
        {"the mask scaled", [&] { group->maskScaleX = 0.9; }, 2},
        {"the whole moved", [&] { lone->y += 0.5; }, 2},
        {"the inner mask's picture", [&] { outer->child(0)->xScale = 0.9; }, 2},
        {"a picture released", [&] { r().forget_texture(img->resolved); }, 0},
    };
    for (auto& c : cases) {
        c.change();
        auto shown = frame();
        EXPECT_EQ(r().masked_reused_last_frame(), c.reused) << c.what;
        same_as_drawn_anew(shown, c.what);
        settle(c.what);
    }

    // A masked object not drawn gives its texture up.
    size_t kept = r().texture_bytes();
    group->isVisible = false;
    frame();
    frame();
    EXPECT_LT(r().texture_bytes(), kept);
    SDL_DestroyTexture(ref_target);
}

TEST_F(RenderCache, APictureIsHeldOnceAndCountedInBytes) {
    auto file = png("a.png", 40, 30, [](int, int) { return 0x80808080u; });
    size_t before = Renderer::all_texture_bytes();
    auto img = new_image(file);
    ASSERT_TRUE(img);
    EXPECT_DOUBLE_EQ(img->width(), 40);
    EXPECT_DOUBLE_EQ(img->height(), 30);
    EXPECT_EQ(stage().kept_surface(img->resolved), nullptr) << "laid out from the file's header, not decoded";
    frame();
    EXPECT_TRUE(r().find_texture(img->resolved));
    EXPECT_EQ(r().texture_bytes(), 40u * 30u * 4u);
    EXPECT_EQ(Renderer::all_texture_bytes(), before + 40u * 30u * 4u);
    EXPECT_EQ(stage().kept_surface(img->resolved), nullptr) << "the decoded pixels went after the upload";

    // Pixel readers keep theirs.
    SDL_Surface* kept = stage().image_surface(img->resolved);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->w, 40);
}

TEST_F(RenderCache, APictureNothingUsesIsReleasedAndOneStillUsedIsKept) {
    auto a = new_image(png("a.png", 40, 30, [](int, int) { return 0xff0000ffu; }));
    auto b = new_image(png("b.png", 20, 20, [](int, int) { return 0x00ff00ffu; }));
    b->x = 160;
    b->y = 240;
    frame();
    ASSERT_EQ(r().texture_bytes(), (40u * 30u + 20u * 20u) * 4u);
    std::string a_path = a->resolved;
    uint64_t token = r().cache_token();

    // Hidden but alive: kept however long it is not drawn.
    b->isVisible = false;
    // Gone (removed and let go): released at the next sweep.
    a->remove_self();
    a.reset();
    for (int i = 0; i < 2 * Renderer::kSweepFrames; ++i) frame();
    EXPECT_FALSE(r().find_texture(a_path));
    EXPECT_TRUE(r().find_texture(b->resolved));
    EXPECT_EQ(r().texture_bytes(), 20u * 20u * 4u);
    EXPECT_NE(r().cache_token(), token) << "textures kept on objects are looked up again";

    // Shown again, it draws what it showed.
    b->isVisible = true;
    auto px = frame();
    const Metrics& m = stage().metrics();
    int x = int((160 - m.origin_x) * m.scale), y = int((240 - m.origin_y) * m.scale);
    EXPECT_EQ(px[size_t(y) * size_t(w) + size_t(x)], 0xff00ff00u);  // ABGR: green

    // The same picture asked for again after its release comes back.
    auto again = new_image("a.png");
    ASSERT_TRUE(again);
    frame();
    EXPECT_TRUE(r().find_texture(a_path));
    EXPECT_EQ(r().texture_bytes(), (40u * 30u + 20u * 20u) * 4u);
}

}  // namespace
