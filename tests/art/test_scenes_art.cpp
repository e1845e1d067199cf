// The scene art the frame and the patients' game flow load: every file is there at its design size
// (and its "-hd" twin at twice the pixels), masks are greyscale with a black rim, and the two image
// sheets keep their frames where the sheet readers look for them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/art/art_files.hpp"

namespace {

using namespace art_files;

// How far a picture fills its rectangle: sprites leave every corner transparent, ground pieces (the
// bush, the title's bottom strip) reach down over the bottom edge, full pictures cover everything.
enum class Fill { kSprite, kGround, kFull };

// Sizes are those of the plain file; the twin is expected at double. Fill defaults to kSprite, so
// only rows for ground pieces and full pictures name one.
struct Art {
    std::string path;
    int w, h;
    Fill fill = Fill::kSprite;
};

std::vector<Art> inventory() {
    std::vector<Art> v = {
        {"cross_v3/loading.png", 206, 934},
        {"kavuro_banner-vertical.png", 360, 50, Fill::kFull},
        {"images/fever/fever-redness.png", 105, 45},
        {"images/ears/ear-germ1.png", 44, 44},
        {"images/ears/ear-germ2.png", 45, 45},
        {"images/ears/ear-germ-splash1.png", 42, 43},
        {"images/ears/ear-germ-splash2.png", 44, 47},
        {"images/throat/throat-germ1.png", 37, 48},
        {"images/throat/throat-germ2.png", 38, 43},
        {"images/throat/throat-germ3.png", 38, 46},
        {"images/throat/throat-germ4.png", 37, 43},
        {"images/throat/throat-germ5.png", 37, 48},
        {"images/throat/throat-germ6.png", 38, 43},
        {"images/throat/throat-germ1-splash.png", 54, 50},
        {"images/throat/throat-germ2-splash.png", 37, 42},
        {"images/throat/throat-germ3-splash.png", 58, 35},
        {"images/throat/throat-germ4-splash.png", 39, 34},
        {"images/throat/throat-germ5-splash.png", 39, 42},
        {"images/throat/throat-germ6-splash.png", 41, 34},
        {"images/fall/branch1.png", 34, 26},
        {"images/fall/branch2.png", 38, 23},
        {"images/fall/leaf1.png", 24, 33},
        {"images/fall/leaf2.png", 24, 24},
        {"images/fall/leaf3.png", 32, 31},
        {"images/fall/dirt.png", 35, 30},
        {"images/fall/rash.png", 22, 19},
        {"images/fall/balm-drop.png", 22, 19},
        {"images/fall/tick1.png", 14, 15},
        {"images/fall/tick2.png", 14, 15},
        {"images/fall/tick3.png", 14, 15},
        {"images/fall/caterpillar_image_sheet.png", 21, 178},
        {"images/reception/bg1.png", 360, 704, Fill::kFull},
        {"images/reception/bush.png", 360, 302, Fill::kGround},
        {"images/reception/leaves1.png", 23, 46},
        {"images/reception/leaves2.png", 23, 46},
        {"images/reception/leaves3.png", 23, 46},
        {"images/scene/bg_grass2.png", 360, 704, Fill::kFull},
        {"images/scene/bed.png", 310, 422},
        {"images/scene/finish-particle1.png", 42, 42},
        {"images/scene/finish-particle2.png", 42, 42},
        {"images/scene/finish-particle3.png", 42, 42},
        {"images/interface/bar_fill.png", 180, 32, Fill::kFull},
        {"images/interface/bar_glass.png", 183, 33},
        {"images/interface/bar_mask.png", 184, 36, Fill::kFull},
        {"images/interface/side_menu.png", 89, 286},
        {"images/interface/side_menu_up1.png", 39, 35},
        {"images/interface/side_menu_up2.png", 39, 35},
        {"menu/bg.png", 360, 716, Fill::kFull},
        {"menu/crosspromotion_bg.png", 360, 217, Fill::kGround},
        {"menu/crosspromotion_bg_2.png", 107, 37},
        {"menu/privacy.png", 93, 27},
        {"menu/button_start.png", 97, 97},
        {"menu/button_sound_11.png", 55, 55},
        {"menu/button_sound_12.png", 55, 55},
    };
    // Six names in two states give twelve files, from button_home11.png to button_stomach12.png,
    // all of one size.
    for (const char* name : {"home", "fever", "fall", "ears", "throat", "stomach"})
        for (const char* state : {"11", "12"})
            v.push_back({std::string("images/reception/button_") + name + state + ".png", 61, 62});
    for (const char* name : {"fever", "fall", "ears", "throat", "stomach"})
        v.push_back({std::string("images/reception/cloud_") + name + ".png", 113, 94});
    for (const char* name : {"back", "next"})
        for (const char* state : {"11", "12"})
            v.push_back({std::string("images/interface/button_") + name + state + ".png", 65, 59});
    for (const char* stem : {"magnifier", "spray-throat", "thermometer", "ice-pack", "eye-drops", "syrup", "tweezers",
                             "spray", "balm", "cotton-stick", "flashlight", "ear-cotton", "ultrasound", "food"})
        for (const char* state : {"11", "12"})
            v.push_back({std::string("images/interface/button_") + stem + state + ".png", 61, 62});
    return v;
}

// The search stops at the first pixel with alpha above zero, so even a faint one counts. The
// rectangle must lie inside the picture, and an empty one gives false.
bool any_opaque(const Picture& s, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (s.px(x, y)[3] > 0) return true;
    return false;
}

TEST(SceneArt, EveryFileAndItsHdTwinHaveTheirSizeAndShowSomething) {
    for (const Art& a : inventory()) {
        for (int k : {1, 2}) {
            const std::string rel = k == 1 ? a.path : hd(a.path);
            SCOPED_TRACE(rel);
            Picture s = load(rel);
            // A fatal check leaves the whole test, so after one unreadable file the rest of the
            // inventory goes unchecked in that run. The size checks below only record a failure
            // and let the loop go on.
            ASSERT_TRUE(s) << IMG_GetError();
            EXPECT_EQ(s.w(), a.w * k);
            EXPECT_EQ(s.h(), a.h * k);
            EXPECT_TRUE(any_opaque(s, 0, 0, s.w(), s.h())) << "the picture is empty";
            // Full pictures skip this block, so they may be stored without an alpha channel.
            if (a.fill != Fill::kFull) {
                ASSERT_TRUE(s.has_alpha) << "sprites need an alpha channel";
                std::vector<std::pair<int, int>> corners = {{0, 0}, {s.w() - 1, 0}};
                // Both kinds have their top corners tested, and sprites their bottom ones too. For
                // bed.png at 310 x 422 these are (0,0), (309,0), (0,421) and (309,421). A ground
                // piece is drawn down over its bottom edge, so those two corners are left out for
                // it.
                if (a.fill == Fill::kSprite) corners.insert(corners.end(), {{0, s.h() - 1}, {s.w() - 1, s.h() - 1}});
                for (auto [x, y] : corners)
                    EXPECT_EQ(s.px(x, y)[3], 0) << "corner " << x << "," << y << " should be transparent";
            }
        }
    }
}

TEST(SceneArt, BarMaskIsGreyscaleWithABlackRimAndAWhiteWindow) {
    for (int k : {1, 2}) {
        const std::string rel = k == 1 ? "images/interface/bar_mask.png" : "images/interface/bar_mask-hd.png";
        SCOPED_TRACE(rel);
        Picture s = load(rel);
        ASSERT_TRUE(s);
        for (int y = 0; y < s.h(); ++y)
            for (int x = 0; x < s.w(); ++x) {
                const Uint8* p = s.px(x, y);
                ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << "colour at " << x << "," << y;
                ASSERT_EQ(p[3], 255) << "masks are opaque";
                // The rim is two design pixels wide, so it doubles with the twin. At 184 x 36 it
                // is x below 2 or from 182, and y below 2 or from 34; at 368 x 72 it is four
                // pixels on each side.
                const bool rim = x < 2 * k || y < 2 * k || x >= s.w() - 2 * k || y >= s.h() - 2 * k;
                if (rim) {
                    // The three channels were found equal above, so testing red alone proves the
                    // pixel black.
                    ASSERT_EQ(p[0], 0) << "rim at " << x << "," << y;
                }
            }
        // the middle of the glass window shows the fill
        EXPECT_EQ(s.px(s.w() / 2, s.h() / 2)[0], 255);
    }
}

// Frame rectangles are in pixels of the plain sheet; the test multiplies them by k for the twin.
struct Sheet {
    std::string path;
    int w, h;
    std::vector<SDL_Rect> frames;
};

std::vector<Sheet> sheets() {
    Sheet loading{"cross_v3/loading.png", 206, 934, {}};
    // Frames run left to right in two columns, 100 pixels square with gaps of 4. Frame 18 lands at
    // x = 2 + 104 * 1 = 106 and y = 2 + 104 * 8 = 834, so it ends exactly at the sheet's 206 x 934
    // corner.
    for (int k = 1; k <= 18; ++k)
        loading.frames.push_back({2 + 104 * ((k - 1) % 2), 2 + 104 * ((k - 1) / 2), 100, 100});
    Sheet caterpillar{"images/fall/caterpillar_image_sheet.png", 21, 178, {}};
    // One column of six frames with a step of 30, which leaves 4 rows between them. The last
    // starts at 2 + 30 * 5 = 152 and ends at 178, the sheet's full height.
    for (int i = 0; i < 6; ++i) caterpillar.frames.push_back({2, 2 + 30 * i, 19, 26});
    return {loading, caterpillar};
}

TEST(SceneArt, SheetsDrawEveryFrameInsideItsCellAndNothingBetween) {
    for (const Sheet& sh : sheets()) {
        for (int k : {1, 2}) {
            const std::string rel = k == 1 ? sh.path : hd(sh.path);
            SCOPED_TRACE(rel);
            Picture s = load(rel);
            ASSERT_TRUE(s);
            // The size must be right before any pixel is read, because the last frames touch the
            // right and bottom edges and a smaller picture would be read past its end.
            ASSERT_EQ(s.w(), sh.w * k);
            ASSERT_EQ(s.h(), sh.h * k);
            // One flag for each pixel, row after row, marks what belongs to some frame. It is
            // filled while the frames are visited and read afterwards to find what lies outside
            // them all.
            std::vector<bool> inside(static_cast<size_t>(s.w() * s.h()), false);
            for (size_t f = 0; f < sh.frames.size(); ++f) {
                const SDL_Rect r{sh.frames[f].x * k, sh.frames[f].y * k, sh.frames[f].w * k, sh.frames[f].h * k};
                EXPECT_TRUE(any_opaque(s, r.x, r.y, r.w, r.h)) << "frame " << f + 1 << " is empty";
                for (int y = r.y; y < r.y + r.h; ++y)
                    for (int x = r.x; x < r.x + r.w; ++x) inside[static_cast<size_t>(y * s.w() + x)] = true;
            }
            int stray = 0;
            // This can only run once every frame is marked. The limit is strict: a single pixel
            // with alpha 1 in a margin or gap fails the sheet.
            for (int y = 0; y < s.h(); ++y)
                for (int x = 0; x < s.w(); ++x)
                    if (!inside[static_cast<size_t>(y * s.w() + x)] && s.px(x, y)[3] != 0) ++stray;
            EXPECT_EQ(stray, 0) << "pixels drawn in the margins or gaps would bleed into neighbouring frames";
        }
    }
}

TEST(SceneArt, CaterpillarFramesOfOneColourDifferFromEachOther) {
    // stretched, middle and bunched poses must differ, or the crawl shows no motion
    Picture s = load("images/fall/caterpillar_image_sheet.png");
    ASSERT_TRUE(s);
    // Frame numbers count from 0 here, and frame a starts at row 2 + 30 * a. All four bytes are
    // compared, so a change of colour alone already makes two frames differ.
    auto same = [&](int a, int b) {
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 19; ++x)
                if (SDL_memcmp(s.px(2 + x, 2 + 30 * a + y), s.px(2 + x, 2 + 30 * b + y), 4) != 0) return false;
        return true;
    };
    // Frames 0 to 2 are one colour and 3 to 5 the other. All three pairs are tested because being
    // different does not carry over: the first and third could match although both differ from the
    // second.
    for (int first : {0, 3}) {
        EXPECT_FALSE(same(first, first + 1));
        EXPECT_FALSE(same(first + 1, first + 2));
        EXPECT_FALSE(same(first, first + 2));
    }
    EXPECT_FALSE(same(0, 3)) << "the two colours look alike";
}

TEST(SceneArt, ReceptionSignIsWholeOnEveryScreenShape) {
    // The 360 x 704 background stands centred on the 320 x 480 content: every screen shows its
    // middle 320 x 480 (x 20..340, y 112..592), taller and wider screens more of its rim, each by
    // a different amount. The clinic's sign (its red cross) must lie in the middle, or some shape
    // shows a sliver of it at the screen's edge.
    Picture s = load("images/reception/bg1.png");
    ASSERT_TRUE(s);
    // The window below is worked out from this size: (360 - 320) / 2 = 20 and (704 - 480) / 2 =
    // 112. A background of another size would need new limits.
    ASSERT_EQ(s.w(), 360);
    ASSERT_EQ(s.h(), 704);
    // Each channel may be up to 11 away from the sign's colour: red from 244, green 79 to 101,
    // blue 99 to 121. Other art on this background must keep out of that range in the rim, or it
    // is counted as part of the sign.
    auto cross_red = [&](int x, int y) {
        const Uint8* p = s.px(x, y);
        return std::abs(p[0] - 0xff) < 12 && std::abs(p[1] - 0x5a) < 12 && std::abs(p[2] - 0x6e) < 12;
    };
    int inside = 0, rim = 0;
    // Each matching pixel raises exactly one of the two counters, chosen by whether it lies in the
    // middle window. Column 339 is still inside and column 340 is rim.
    for (int y = 0; y < s.h(); ++y)
        for (int x = 0; x < s.w(); ++x)
            if (cross_red(x, y)) ++(x >= 20 && x < 340 && y >= 112 && y < 592 ? inside : rim);
    EXPECT_EQ(rim, 0) << "the sign reaches into the rim that only some screens show";
    EXPECT_GT(inside, 300) << "the sign is missing";
}

}  // namespace
