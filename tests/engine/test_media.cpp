// Text, image sheets and sprites, bitmap masks and paints, as the game's screens use them: read
// back from real frames drawn headless.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/bitmap_font.hpp"
#include "engine/display.hpp"
#include "engine/mask.hpp"
#include "engine/paint.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/screen.hpp"
#include "engine/sprite.hpp"
#include "engine/stage.hpp"
#include "engine/text.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

struct Media : ::testing::Test {
    fs::path dir;
    std::unique_ptr<Screen> screen;

    void SetUp() override { start(320, 480); }
    void TearDown() override {
        screen.reset();
        Runtime::reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void start(int w, int h) {
        screen.reset();
        if (dir.empty()) {
            dir = fs::temp_directory_path() / ("mivoria_media_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
            fs::create_directories(dir);
        }
        RuntimeConfig cfg;
        cfg.screen_w = w;
        cfg.screen_h = h;
        cfg.res_dir = dir.string();
        Runtime::reset(cfg);
        screen = Screen::headless();
    }
    // A PNG in the resource root, pixel by pixel (RGBA).
    std::string png(const std::string& name, int w, int h, const std::function<Rgba(int, int)>& px) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Rgba c = px(x, y);
                auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + 4 * x;
                p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = uint8_t(c.a);
            }
        IMG_SavePNG(s, (dir / name).c_str());
        SDL_FreeSurface(s);
        return name;
    }
    // A white disc of radius r on black, in a size x size mask.
    std::string disc_mask(const std::string& name, int size, double r) {
        return png(name, size, size, [&](int x, int y) {
            double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0);
            int v = d <= r ? 255 : 0;
            return Rgba{v, v, v, 255};
        });
    }
    std::string checker(const std::string& name, int size) {
        return png(name, size, size, [](int x, int y) {
            return ((x / 10 + y / 10) % 2) ? Rgba{255, 255, 0, 255} : Rgba{0, 200, 0, 255};
        });
    }
    // The frame as the player sees it.
    struct Shot {
        SDL_Surface* s = nullptr;
        ~Shot() { SDL_FreeSurface(s); }
        Rgba at(int x, int y) const {
            auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + 4 * x;
            return {p[0], p[1], p[2], p[3]};
        }
    };
    std::unique_ptr<Shot> shot() {
        auto file = (dir / "shot.png").string();
        EXPECT_TRUE(screen->screenshot(file));
        if (const char* keep = std::getenv("MIVORIA_MEDIA_SHOTS")) {
            static int n = 0;
            fs::copy_file(file, fs::path(keep) / ("shot" + std::to_string(++n) + ".png"),
                          fs::copy_options::overwrite_existing);
        }
        SDL_Surface* raw = IMG_Load(file.c_str());
        auto out = std::make_unique<Shot>();
        out->s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        SDL_FreeSurface(raw);
        EXPECT_NE(out->s, nullptr);
        return out;
    }
};

bool near(Rgba a, Rgba b, int tol = 8) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
const Rgba kBlack{0, 0, 0, 255};
// The checkerboard's yellow or green, or a blend of the two where it was resampled.
bool is_checker(Rgba c) { return c.g > 150 && c.b < 80; }

// ---------------------------------------------------------------------------------------------
// Text

TEST_F(Media, EveryMappedFontNameFindsAFileAndUnknownNamesFallBackToTheSystemFont) {
    for (auto name :
         {std::string(kSystemFont), std::string(kSystemFontBold), std::string("FredokaOne-Regular"),
          std::string("FredokaOne-Regular.ttf"), std::string("OpenSans-Bold"), std::string("OpenSans-Bold.ttf")}) {
        std::string f = font_file(name);
        EXPECT_TRUE(fs::is_regular_file(f)) << name << " -> " << f;
    }
    EXPECT_NE(font_file(kSystemFont), font_file(kSystemFontBold));
    EXPECT_EQ(font_file("NoSuchFont"), font_file(kSystemFont));
}

TEST_F(Media, TextSizesGrowWithTheTextTheSizeAndTheWrap) {
    auto one = new_text("Hello", 160, 100, kSystemFontBold, 20);
    auto longer = new_text("Hello there, doctor", 160, 100, kSystemFontBold, 20);
    auto bigger = new_text("Hello", 160, 100, kSystemFontBold, 40);
    ASSERT_GT(one->width(), 20);
    EXPECT_GT(longer->width(), one->width() * 2.5);
    EXPECT_NEAR(bigger->width(), one->width() * 2, one->width() * 0.1);
    EXPECT_NEAR(bigger->height(), one->height() * 2, one->height() * 0.1);
    Value d;
    one->describe(d);
    EXPECT_EQ(d.get("text").as_text(), "Hello");

    // Wrapped: the box is the wrap width, the lines stack up, no line is wider than the box.
    auto wrapped = new_text("Hello there, doctor, my cat has a fever", 160, 100, "OpenSans-Bold", 20, 120, "center");
    EXPECT_EQ(wrapped->width(), 120);
    EXPECT_GE(wrapped->lines().size(), 3u);
    EXPECT_GT(wrapped->height(), one->height() * 2.5);
    for (auto& l : wrapped->lines()) EXPECT_LE(measure_text(l, "OpenSans-Bold", 20).x, 120.0 + 1e-9) << l;
    // A line break counts as a line; the same text measures the same on a larger screen.
    auto two_lines = new_text("Hello\nthere", 0, 0, kSystemFont, 20);
    EXPECT_EQ(two_lines->lines().size(), 2u);
    Point before = measure_text("Loading...", "FredokaOne-Regular", 22);
    start(720, 1280);
    Point after = measure_text("Loading...", "FredokaOne-Regular", 22);
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.y, after.y);
}

TEST_F(Media, TextDrawsInItsFillColourInsideItsBox) {
    auto t = new_text("MMMM", 160, 240, kSystemFontBold, 40);
    t->fill = {1, 0, 0, 1};
    auto s = shot();
    Bounds b = t->content_bounds();
    int red = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 320; ++x) {
            Rgba c = s->at(x, y);
            if (c.r < 128) continue;
            EXPECT_LT(c.g, 60);
            bool in = x >= b.xMin - 1 && x <= b.xMax + 1 && y >= b.yMin - 1 && y <= b.yMax + 1;
            (in ? red : outside)++;
        }
    EXPECT_GT(red, 200);
    EXPECT_EQ(outside, 0);
}

// ---------------------------------------------------------------------------------------------
// Sheets and sprites

TEST_F(Media, SpriteFramesFollowTheSequenceTimeLoopCountAndPause) {
    // Four 10 x 10 frames in a row, each a different grey.
    png("sheet.png", 40, 10, [](int x, int) { return Rgba{60 * (x / 10), 0, 0, 255}; });
    auto sheet = new_image_sheet_grid("sheet.png", 10, 10);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->frames.size(), 4u);
    SpriteSequence wiggle{"wiggle", 1, 4, {1, 2, 3, 2}, 500, 0};
    SpriteSequence twice{"twice", 1, 4, {}, 400, 2};
    auto sp = new_sprite(sheet, {wiggle, twice});
    std::vector<std::string> events;
    sp->listener = [&](const SpriteEvent& e) { events.push_back(e.phase + ":" + std::to_string(e.frame)); };
    EXPECT_EQ(sp->sequence(), "wiggle");
    EXPECT_EQ(sp->width(), 10);
    sp->play();
    struct Step {
        double advance;
        int frame;
        int sheet_frame;
        bool playing;
    };
    // 125 ms a frame, round and round.
    for (Step s : {Step{100, 1, 1, true}, Step{50, 2, 2, true}, Step{125, 3, 3, true}, Step{125, 4, 2, true},
                   Step{125, 1, 1, true}, Step{1000, 1, 1, true}}) {
        rt().advance(s.advance);
        EXPECT_EQ(sp->frame(), s.frame) << rt().now_ms();
        EXPECT_EQ(sp->sheet_frame(), s.sheet_frame) << rt().now_ms();
        EXPECT_EQ(sp->is_playing(), s.playing);
    }
    // Paused, it keeps its frame; played again, it goes on from there.
    rt().advance(130);
    EXPECT_EQ(sp->frame(), 2);
    sp->pause();
    rt().advance(1000);
    EXPECT_EQ(sp->frame(), 2);
    EXPECT_FALSE(sp->is_playing());
    sp->play();
    rt().advance(125);
    EXPECT_EQ(sp->frame(), 3);

    // Two loops of 400 ms, then it stops on the last frame and says so once.
    ASSERT_TRUE(sp->set_sequence("twice"));
    EXPECT_FALSE(sp->is_playing());
    EXPECT_EQ(sp->frame(), 1);
    events.clear();
    sp->play();
    rt().advance(450);
    EXPECT_EQ(sp->frame(), 1);
    EXPECT_TRUE(sp->is_playing());
    rt().advance(400);
    EXPECT_EQ(sp->frame(), 4);
    EXPECT_FALSE(sp->is_playing());
    EXPECT_EQ(std::count(events.begin(), events.end(), "ended:4"), 1);
    EXPECT_EQ(events.front(), "began:1");
    EXPECT_EQ(std::count(events.begin(), events.end(), "loop:1"), 1);
    EXPECT_FALSE(sp->set_sequence("nope"));
    // A removed sprite moves no more.
    sp->set_sequence("wiggle");
    sp->play();
    sp->remove_self();
    rt().advance(500);
    EXPECT_EQ(sp->frame(), 1);
}

TEST_F(Media, AnHdSheetUsesTheSameFrameRectanglesScaledToItsPixels) {
    // A 21 x 178 sheet of six 19 x 26 frames in a column, and its "-hd" twin of twice the pixels.
    auto paint = [](int scale) { return [scale](int, int y) { return Rgba{(y / scale - 2) / 30 * 40, 100, 0, 255}; }; };
    png("cat_sheet.png", 21, 178, paint(1));
    png("cat_sheet-hd.png", 42, 356, paint(2));
    // The options as a sheet data module gives them.
    Value frames = Value::list();
    for (int k = 0; k < 6; ++k)
        frames.push(Value::record({{"x", 2}, {"y", 2 + 30 * k}, {"width", 19}, {"height", 26}}));
    Value options = Value::record({{"frames", frames}, {"sheetContentWidth", 21}, {"sheetContentHeight", 178}});
    start(640, 960);  // content scale 2: the "-hd" file is read
    auto sheet = new_image_sheet("cat_sheet.png", options);
    ASSERT_TRUE(sheet);
    EXPECT_NE(sheet->resolved.find("-hd.png"), std::string::npos);
    EXPECT_EQ(sheet->pixel_w, 42);
    float uv[4];
    sheet->uv(3, uv);
    // Frame 3 at (2, 62) 19 x 26, less half a file pixel (a quarter unit) on each side.
    EXPECT_FLOAT_EQ(uv[0], 2.25f / 21);
    EXPECT_FLOAT_EQ(uv[1], 62.25f / 178);
    EXPECT_FLOAT_EQ(uv[2], 20.75f / 21);
    EXPECT_FLOAT_EQ(uv[3], 87.75f / 178);
    auto seqs = sprite_sequences(
        Value::record({{"name", "candies"}, {"frames", Value::list({4, 5, 6, 5})}, {"time", 500}, {"loopCount", 0}}));
    ASSERT_EQ(seqs.size(), 1u);
    EXPECT_EQ(seqs[0].length(), 4);
    auto sp = new_sprite(sheet, seqs);
    EXPECT_EQ(sp->width(), 19);
    EXPECT_EQ(sp->height(), 26);
    EXPECT_EQ(sp->sheet_frame(), 4);
    // Drawn at (100, 100) content = (200, 200) pixels: frame 4's colour, sampled from the hd file.
    sp->x = 100;
    sp->y = 100;
    auto s = shot();
    EXPECT_TRUE(near(s->at(200, 200), Rgba{120, 100, 0, 255}, 10));
}

// ---------------------------------------------------------------------------------------------
// Masks

TEST_F(Media, ACheckerboardThroughADiscMaskComesOutAsADisc) {
    checker("checker.png", 200);
    disc_mask("disc.png", 128, 50);
    auto img = new_image("checker.png");
    img->x = 160;
    img->y = 240;
    set_mask(*img, new_mask("disc.png"));
    ASSERT_TRUE(img->mask);
    struct Case {
        double maskX, maskScaleX;
        int px, py;
        bool shows;
    };
    const Case cases[] = {
        {0, 1, 160, 240, true},  // the centre
        {0, 1, 160 + 45, 240, true},
        {0, 1, 160 + 56, 240, false},  // past the disc's edge, still on the image
        {0, 1, 160 + 80, 240 + 80, false},
        {0, 1, 40, 240, false},        // off the image: the background
        {60, 1, 160 + 95, 240, true},  // the mask moved right by 60 (the image ends at 260)
        {60, 1, 160, 240, false},
        {60, 2, 160 + 10, 240, true},  // twice as wide, the disc reaches 60 - 100 = -40
        {60, 2, 160 - 30, 240, true},
        {60, 2, 160, 240 + 60, false},
    };
    for (const Case& c : cases) {
        img->maskX = c.maskX;
        img->maskScaleX = c.maskScaleX;
        auto s = shot();
        Rgba px = s->at(c.px, c.py);
        EXPECT_EQ(is_checker(px), c.shows) << c.maskX << " " << c.maskScaleX << " @" << c.px << "," << c.py;
        if (!c.shows) {
            EXPECT_TRUE(near(px, kBlack)) << c.px << "," << c.py;
        }
    }
}

TEST_F(Media, AMirroredMaskShowsTheOtherSideAndAMaskedGroupMovesItsMaskWithIt) {
    checker("checker.png", 200);
    // The light only on the mask's left half.
    png("half.png", 100, 100, [](int x, int) {
        int v = x < 50 ? 255 : 0;
        return Rgba{v, v, v, 255};
    });
    auto g = new_group();
    g->x = 160;
    g->y = 240;
    auto img = new_image("checker.png", 0, 0, g.get());
    set_mask(*g, new_mask("half.png"));
    auto s = shot();
    EXPECT_TRUE(is_checker(s->at(160 - 25, 240)));
    EXPECT_FALSE(is_checker(s->at(160 + 25, 240)));
    g->maskScaleX = -1;  // mirrored, as the right eye's
    s = shot();
    EXPECT_FALSE(is_checker(s->at(160 - 25, 240)));
    EXPECT_TRUE(is_checker(s->at(160 + 25, 240)));
    // The group turned by 90 degrees clockwise: the mask turns with it, so the light is now above.
    g->maskScaleX = 1;
    g->rotation = 90;
    s = shot();
    EXPECT_TRUE(is_checker(s->at(160, 240 - 25)));
    EXPECT_FALSE(is_checker(s->at(160, 240 + 25)));
    // Turned by 45: the corners of the mask's bounding box that the turned mask leaves out stay dark.
    g->rotation = 45;
    s = shot();
    EXPECT_TRUE(near(s->at(160 + 45, 240 + 45), kBlack));
    EXPECT_TRUE(near(s->at(160 - 45, 240 - 45), kBlack));
    EXPECT_TRUE(is_checker(s->at(160 - 18, 240 - 18)));  // the light's middle, turned
}

TEST_F(Media, NestedMasksShowOnlyWhereBothShowAndClipsSurviveTheNesting) {
    checker("checker.png", 200);
    disc_mask("disc.png", 128, 50);
    auto outer = new_group();
    outer->x = 160;
    outer->y = 240;
    set_mask(*outer, new_mask("disc.png"));
    auto inner = new_group(outer.get());
    inner->x = 40;  // the inner disc is centred 40 to the right
    new_image("checker.png", 0, 0, inner.get())->x = -40;
    set_mask(*inner, new_mask("disc.png"));
    // A masked picture inside a clipping container: the clip holds for what the mask lets through.
    auto clip = new_container(40, 40);
    clip->x = 40;
    clip->y = 40;
    new_image("checker.png", 0, 0, clip.get());
    set_mask(*clip->child(0), new_mask("disc.png"));
    // A clipping container drawn after the masks: its clip is still right.
    auto box = new_container(40, 40);
    box->x = 280;
    box->y = 40;
    new_rect(0, 0, 200, 200, box.get())->fill = {0, 0, 1, 1};
    auto s = shot();
    EXPECT_TRUE(is_checker(s->at(160 + 20, 240)));   // in both discs
    EXPECT_FALSE(is_checker(s->at(160 - 30, 240)));  // in the outer disc only
    EXPECT_FALSE(is_checker(s->at(160 + 70, 240)));  // in the inner disc only
    EXPECT_TRUE(is_checker(s->at(40, 40)));
    EXPECT_TRUE(near(s->at(70, 70), kBlack));  // in the disc, out of the container
    EXPECT_TRUE(near(s->at(280, 40), Rgba{0, 0, 255, 255}));
    EXPECT_TRUE(near(s->at(280, 80), kBlack));
}

TEST_F(Media, HalfTransparentPixelsThroughAMaskBlendWithoutADarkFringe) {
    png("red.png", 100, 100, [](int, int) { return Rgba{255, 0, 0, 128}; });
    disc_mask("disc.png", 128, 60);
    stage().background = {0, 0, 1, 1};
    auto img = new_image("red.png");
    img->x = 160;
    img->y = 240;
    set_mask(*img, new_mask("disc.png"));
    auto s = shot();
    EXPECT_TRUE(near(s->at(160, 240), Rgba{128, 0, 127, 255}, 6));
    // The same image unmasked gives the same colour.
    img->mask.reset();
    auto plain = shot();
    EXPECT_TRUE(near(plain->at(160, 240), s->at(160, 240), 2));
}

TEST_F(Media, AMaskedObjectTakesTouchesOnlyWhereItsMaskShowsNestingIncluded) {
    checker("checker.png", 200);
    disc_mask("disc.png", 128, 50);
    auto img = new_image("checker.png");
    img->x = 160;
    img->y = 240;
    set_mask(*img, new_mask("disc.png"));
    EXPECT_TRUE(mask_allows(*img, {0, 0}));
    EXPECT_TRUE(mask_allows(*img, {45, 0}));
    EXPECT_FALSE(mask_allows(*img, {55, 0}));
    EXPECT_FALSE(mask_allows(*img, {90, 90}));  // on the image, off the mask's file
    img->maskX = -60;
    EXPECT_TRUE(mask_allows(*img, {-100, 0}));
    EXPECT_FALSE(mask_allows(*img, {0, 0}));
    img->maskX = 0;

    int taps = 0;
    img->add_touch_listener([&](TouchEvent& e) {
        if (e.phase == eng::TouchPhase::Began) ++taps;
        return true;
    });
    struct Tap {
        double x, y;
        bool claimed;
    };
    for (Tap t : {Tap{160, 240, true}, Tap{160 + 30, 240 + 30, true}, Tap{160 + 60, 240, false},
                  Tap{160 - 90, 240 - 90, false}}) {
        int before = taps;
        stage().touch(eng::TouchPhase::Began, t.x, t.y);
        stage().touch(eng::TouchPhase::Ended, t.x, t.y);
        EXPECT_EQ(taps - before, t.claimed ? 1 : 0) << t.x << "," << t.y;
    }

    // A germ inside a masked group: outside the group's mask the germ takes nothing.
    auto ear = new_group();
    ear->x = 80;
    ear->y = 100;
    set_mask(*ear, new_mask("disc.png"));
    auto germ = new_circle(40, 0, 20, ear.get());
    germ->add_touch_listener([](TouchEvent&) { return true; });
    EXPECT_EQ(stage().hit_test(80 + 30, 100), germ);  // inside the disc
    EXPECT_EQ(stage().hit_test(80 + 45, 100), germ);
    EXPECT_EQ(stage().hit_test(80 + 55, 100), nullptr);  // on the germ, off the light
}

// ---------------------------------------------------------------------------------------------
// Paints

TEST_F(Media, ARepeatingFillTilesTheRectangleAndAPlainOneStretches) {
    // Left half red, right half blue.
    png("tile.png", 20, 20, [](int x, int) { return x < 10 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255}; });
    auto r = new_rect(160, 240, 200, 40);
    ASSERT_TRUE(set_image_fill(*r, "tile.png", true));
    Paint& p = paint_of(*r);
    p.scaleX = 0.25;  // four tiles across, one down
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    auto s = shot();
    // The rectangle spans x 60..260; each tile is 50 wide: red for 25, then blue.
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(near(s->at(60 + 50 * k + 10, 240), red, 20)) << k;
        EXPECT_TRUE(near(s->at(60 + 50 * k + 40, 240), blue, 20)) << k;
    }
    // Shifted by an eighth of the rectangle (half a tile): the colours swap.
    p.x = 0.125;
    s = shot();
    EXPECT_TRUE(near(s->at(60 + 10, 240), blue, 20));
    EXPECT_TRUE(near(s->at(60 + 40, 240), red, 20));
    // Not repeating: one stretched picture, red on the left half.
    p.repeat = false;
    p.scaleX = 1;
    p.x = 0;
    s = shot();
    EXPECT_TRUE(near(s->at(60 + 90, 240), red, 20));
    EXPECT_TRUE(near(s->at(60 + 110, 240), blue, 20));
    // Tinted by the fill colour.
    r->fill = {0.5, 0.5, 0.5, 1};
    s = shot();
    EXPECT_TRUE(near(s->at(60 + 90, 240), Rgba{128, 0, 0, 255}, 10));
}

TEST_F(Media, ADistortedRectangleMovesItsCornersAndItsBounds) {
    auto r = new_rect(160, 240, 100, 100);
    r->fill = {1, 1, 1, 1};
    Bounds plain = paint_local_bounds(*r);
    EXPECT_EQ(plain.xMin, -50);
    EXPECT_EQ(plain.yMax, 50);
    // The top edge pulled 30 up on the left and pushed in by 40 on the right.
    ASSERT_TRUE(set_path_offset(*r, "y1", -30));
    ASSERT_TRUE(set_path_offset(*r, "x4", -40));
    ASSERT_TRUE(set_path_offset(*r, "x3", 20));
    EXPECT_FALSE(set_path_offset(*r, "x5", 1));
    Bounds b = paint_local_bounds(*r);
    EXPECT_EQ(b.yMin, -80);
    EXPECT_EQ(b.xMin, -50);
    EXPECT_EQ(b.xMax, 70);
    EXPECT_EQ(b.yMax, 50);
    auto s = shot();
    EXPECT_TRUE(near(s->at(160 - 45, 240 - 70), Rgba{255, 255, 255, 255}));  // above the old top, on the left
    EXPECT_TRUE(near(s->at(160 + 45, 240 - 45), kBlack));                    // the right top corner moved in
    EXPECT_TRUE(near(s->at(160 + 65, 240 + 48), Rgba{255, 255, 255, 255}));  // the bottom right moved out
    // An image fill follows the same corners.
    png("white.png", 8, 8, [](int, int) { return Rgba{255, 255, 255, 255}; });
    ASSERT_TRUE(set_image_fill(*r, "white.png"));
    s = shot();
    EXPECT_TRUE(near(s->at(160 - 45, 240 - 70), Rgba{255, 255, 255, 255}));
    EXPECT_TRUE(near(s->at(160 + 45, 240 - 45), kBlack));
}

TEST_F(Media, FillEffectsBlurAndDesaturateThePictureAndUnknownNamesLeaveItPlain) {
    // Sharp halves: black on the left, white on the right.
    png("edge.png", 100, 40, [](int x, int) {
        int v = x < 50 ? 0 : 255;
        return Rgba{v, v, v, 255};
    });
    auto img = new_image("edge.png");
    img->x = 160;
    img->y = 240;
    auto s = shot();
    EXPECT_LT(s->at(160 - 4, 240).r, 10);
    EXPECT_GT(s->at(160 + 4, 240).r, 245);

    ASSERT_TRUE(set_effect(*img, "filter.blurGaussian"));
    set_effect_param(*img, "horizontal.blurSize", 30);
    merge_effect_params(*img, Value::record({{"vertical", Value::record({{"blurSize", 2}})}}));
    EXPECT_EQ(img->paint->effect_params.get("horizontal").get("blurSize").as_number(), 30);
    EXPECT_EQ(img->paint->effect_params.get("vertical").get("blurSize").as_number(), 2);
    s = shot();
    Rgba l = s->at(160 - 4, 240), r = s->at(160 + 4, 240);
    EXPECT_GT(l.r, 30);
    EXPECT_LT(r.r, 225);
    EXPECT_LT(l.r, r.r);
    EXPECT_LT(s->at(160 - 45, 240).r, 10);  // far from the edge, still black

    png("red.png", 40, 40, [](int, int) { return Rgba{255, 0, 0, 255}; });
    auto red = new_image("red.png");
    red->x = 60;
    red->y = 60;
    ASSERT_TRUE(set_effect(*red, "filter.desaturate"));
    set_effect_param(*red, "intensity", 1);
    s = shot();
    Rgba grey = s->at(60, 60);
    EXPECT_NEAR(grey.r, grey.g, 2);
    EXPECT_NEAR(grey.r, 76, 4);

    EXPECT_FALSE(set_effect(*red, "filter.sparkle"));
    EXPECT_TRUE(red->paint->effect.empty());
    s = shot();
    EXPECT_TRUE(near(s->at(60, 60), Rgba{255, 0, 0, 255}));
}

TEST_F(Media, BitmapFontTextsDecodeUtf8AndMeasureByAdvance) {
    EXPECT_EQ(utf8_decode("aé€😀"), (std::vector<char32_t>{U'a', U'é', U'€', U'😀'}));
    EXPECT_EQ(utf8_decode("a\xff"
                          "b"),
              (std::vector<char32_t>{U'a', 0xFFFD, U'b'}));
    EXPECT_EQ(utf8_decode("\xe2\x82"), (std::vector<char32_t>{0xFFFD, 0xFFFD}));
    png("digits.png", 40, 20, [](int x, int) { return x < 20 ? Rgba{255, 255, 255, 255} : Rgba{255, 255, 255, 0}; });
    Value chars = Value::list();
    chars.push(Value::record({{"id", 49}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 20}, {"xadvance", 12}}));
    chars.push(Value::record({{"id", 50}, {"x", 10}, {"y", 0}, {"width", 10}, {"height", 20}, {"xadvance", 12}}));
    chars.push(Value::record({{"id", 63}, {"x", 20}, {"y", 0}, {"width", 10}, {"height", 20}, {"xadvance", 8}}));
    auto font = new_bitmap_font("digits.png", Value::record({{"size", 20}, {"lineHeight", 24}, {"chars", chars}}));
    ASSERT_TRUE(font);
    auto t = new_bitmap_text(font, "12", 100, 100, 40);
    EXPECT_EQ(t->width(), 48);
    EXPECT_EQ(t->height(), 48);
    t->set_text("1€");  // an unknown glyph shows as "?"
    EXPECT_EQ(t->width(), 40);
    t->fill = {0, 1, 0, 1};
    t->set_text("11");
    auto s = shot();
    EXPECT_TRUE(near(s->at(100 - 24 + 5, 100), Rgba{0, 255, 0, 255}));
}

// SDL's video would catch SIGINT and SIGTERM to queue a quit event for a window's loop; headless
// nothing reads that queue, so the signals must keep stopping the process (a run told to stop,
// by a test runner's timeout or by hand, stops).
TEST_F(Media, AHeadlessScreenLeavesTheStopSignalsToTheProcess) {
    ASSERT_TRUE(screen->ready());
    ASSERT_TRUE(SDL_WasInit(SDL_INIT_VIDEO));
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction now {};
        ASSERT_EQ(::sigaction(sig, nullptr, &now), 0);
        EXPECT_FALSE(now.sa_flags & SA_SIGINFO) << sig;
        EXPECT_TRUE(now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN) << sig;
    }
}

// Not a check: a picture to look at. With MIVORIA_MEDIA_DEMO set to a file name, the frame goes
// there too.
TEST_F(Media, DemoPicture) {
    start(640, 960);
    stage().background = {0.85, 0.9, 0.95, 1};
    checker("checker.png", 200);
    disc_mask("disc.png", 128, 56);
    png("sheet.png", 80, 20, [](int x, int y) {
        int k = x / 20;
        double d = std::hypot(x % 20 - 9.5, y - 9.5);
        return d < 4 + 2 * k ? Rgba{220, 60 + 40 * k, 40, 255} : Rgba{0, 0, 0, 0};
    });
    png("tile.png", 20, 20, [](int x, int y) {
        return ((x < 10) != (y < 10)) ? Rgba{250, 180, 60, 255} : Rgba{90, 160, 230, 255};
    });
    auto pic = new_image("checker.png", 120, 120);
    pic->x = 90;
    pic->y = 90;
    set_mask(*pic, new_mask("disc.png"));
    auto mirrored = new_image("checker.png", 120, 120);
    mirrored->x = 230;
    mirrored->y = 90;
    set_mask(*mirrored, new_mask("disc.png"));
    mirrored->maskX = 20;
    mirrored->maskScaleX = -0.7;
    auto sheet = new_image_sheet_grid("sheet.png", 20, 20);
    auto sp = new_sprite(sheet, {SpriteSequence{"grow", 1, 4, {}, 400, 0}});
    sp->x = 60;
    sp->y = 200;
    sp->xScale = sp->yScale = 3;
    sp->play();
    rt().advance(250);
    auto tiled = new_rect(230, 200, 140, 60);
    set_image_fill(*tiled, "tile.png", true);
    paint_of(*tiled).scaleX = 1.0 / 7;
    paint_of(*tiled).scaleY = 1.0 / 3;
    paint_of(*tiled).x4 = -20;
    double y = 260;
    for (auto f : {std::string(kSystemFont), std::string(kSystemFontBold), std::string("FredokaOne-Regular"),
                   std::string("OpenSans-Bold")}) {
        // Each font name on a line of its own, in the dark blue of the game's captions.
        auto t = new_text(f + ": Vet clinic 123", 160, y, f, 16);
        t->fill = {0.1, 0.2, 0.4, 1};
        y += 26;
    }
    auto wrapped = new_text("A wrapped text, centred in a box of 200 units, over three lines or so.", 160, 400,
                            "FredokaOne-Regular", 16, 200, "center");
    wrapped->fill = {0.6, 0.1, 0.3, 1};
    auto s = shot();
    EXPECT_TRUE(is_checker(s->at(180, 180)));
    if (const char* out = std::getenv("MIVORIA_MEDIA_DEMO"))
        fs::copy_file(dir / "shot.png", out, fs::copy_options::overwrite_existing);
}

}  // namespace
