// The art and built-in data of the player services and the ad library: every picture at its size
// with its "-hd" twin at twice; the cross-promotion's fallback lists name icons that are there;
// the house banner data names its two pictures; the star sheet holds its eleven frames, from
// empty to full; the bitmap font's table covers its characters with glyphs on its sheet.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/value.hpp"
#include "tests/art/art_files.hpp"

namespace {

using namespace art_files;

// Whether full is set decides which pixels expect_picture tests, so a tile or strip listed without
// it would fail for its opaque corner.
struct Art {
    std::string path;
    int w, h;
    bool full = false;  // covers its whole rectangle (tiles, strips)
};

std::vector<Art> inventory() {
    return {
        {"images/gdpr_notice/cancel.png", 25, 25},
        {"cross_v3/pattern.png", 128, 128, true},
        {"cross_v3/white_bg.png", 32, 53, true},
        {"cross_v3/kavuro.png", 70, 40},
        {"cross_v3/close_button.png", 38, 38},
        {"cross_v3/console_icon.png", 30, 28},
        {"cross_v3/new_big.png", 36, 36},
        {"cross_v3/download_button.png", 30, 30},
        {"cross_v3/new_mini.png", 25, 25},
        {"cross_v3/more_kavuro_games.png", 88, 83},
        {"cross_v3/more_kavuro_mini.png", 55, 33},
        {"lib_ads/lib_ads_banner.png", 570, 60, true},
        {"lib_ads/kavuro_games_portrait.png", 360, 50, true},
        {"lib_ads/kavuro_games_landscape.png", 570, 42, true},
        {"lib_ads/lib_ads_kavuro/star_rate.png", 22, 262},
        {"lib_ads/lib_ads_kavuro/person_icon.png", 11, 11},
    };
}

// Failures here are recorded but do not stop the caller, which goes on with whatever the parser
// returned. Callers therefore check the kind of a value before they use it.
eng::Value read_json(const std::string& rel) {
    std::ifstream in(kRes + rel);
    std::stringstream text;
    text << in.rdbuf();
    bool ok = false;
    eng::Value v = eng::parse_json(text.str(), &ok);
    // A stream that could not be opened is neither good nor at its end, so a missing file is
    // reported apart from one that does not parse.
    EXPECT_TRUE(in.good() || in.eof()) << rel << " is missing";
    EXPECT_TRUE(ok) << rel << " is not JSON";
    return v;
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare file name comes back whole.
std::string last_part(const std::string& address) { return address.substr(address.rfind('/') + 1); }

// The fatal checks leave only this helper, so a caller's loop still goes on to its next picture. A
// missing plain file does mean its twin is not looked at.
void expect_picture(const std::string& rel, int w, int h, bool full) {
    for (int k : {1, 2}) {
        const std::string file = k == 1 ? rel : hd(rel);
        SCOPED_TRACE(file);
        Picture p = load(file);
        ASSERT_TRUE(p) << IMG_GetError();
        EXPECT_EQ(p.w(), w * k);
        EXPECT_EQ(p.h(), h * k);
        if (full) {
            // Two opposite corners stand for the whole rectangle of a full picture.
            EXPECT_EQ(p.px(0, 0)[3], 255);
            EXPECT_EQ(p.px(p.w() - 1, p.h() - 1)[3], 255);
        } else {
            ASSERT_TRUE(p.has_alpha) << "sprites need an alpha channel";
            EXPECT_EQ(p.px(0, 0)[3], 0) << "a sprite's corner is see-through";
            // The middle must fall on something drawn, also for a sheet. For star_rate.png at 22 x
            // 262 it is (11, 131), which lies in the sixth star's rows, 122 to 141.
            EXPECT_GT(p.px(p.w() / 2, p.h() / 2)[3], 0) << "the middle shows something";
        }
    }
}

TEST(ServicesArt, EveryPictureAtItsSizeWithItsTwinAtTwice) {
    for (const Art& a : inventory()) expect_picture(a.path, a.w, a.h, a.full);
}

TEST(ServicesArt, FallbackListsNameGamesWhoseIconsAreThere) {
    for (const char* store : {"play", "itunes"}) {
        SCOPED_TRACE(store);
        eng::Value list = read_json(std::string("cross_v3/crosspromo_v3_") + store + ".json");
        ASSERT_TRUE(list.is_list());
        EXPECT_GE(list.items().size(), 3u);
        std::set<std::string> ids;
        for (const eng::Value& game : list.items()) {
            for (const char* key : {"app_name", "url_icon", "url_icon_hd", "url_icon_xhd", "url_store"})
                EXPECT_TRUE(game.get(key).is_text() && !game.get(key).as_text().empty()) << key;
            EXPECT_TRUE(game.get("app_id").is_text() || game.get("app_id").is_number());
            EXPECT_FALSE(game.get("new").is_bool()) << "only the module marks games as new";
            // Ids that are not text all enter the set as "#", so the count below accepts at most
            // one of them in a list.
            ids.insert(game.get("app_id").is_text() ? game.get("app_id").as_text() : "#");
            const std::string url_store = game.get("url_store").as_text();
            EXPECT_EQ(url_store.find("://"), std::string::npos) << "addresses come without a scheme";
            // Only the file name of the address is used: the icon must be among the built-in
            // pictures, with its twin.
            expect_picture("cross_v3/" + last_part(game.get("url_icon").as_text()), 96, 130, false);
        }
        EXPECT_EQ(ids.size(), list.items().size()) << "every game once";
    }
    // cross-promotion runs on "play" and "itunes" only: no other store ships a list
    for (const char* store : {"amazon", "windows", "calvina"})
        EXPECT_FALSE(load("cross_v3/crosspromo_v3_" + std::string(store) + ".json"));
}

TEST(ServicesArt, HouseBannerDataNamesItsTwoPictures) {
    for (const char* store : {"play", "itunes"}) {
        SCOPED_TRACE(store);
        eng::Value banner = read_json(std::string("lib_ads/lib_ads_banner_") + store + ".json");
        ASSERT_TRUE(banner.get("name").is_text());
        ASSERT_TRUE(banner.get("url").is_text());
        EXPECT_EQ(banner.get("url").as_text().find("://"), std::string::npos);
        // The name is the stem of both files: "kavuro_games" would lead to
        // kavuro_games_portrait.png and kavuro_games_landscape.png.
        const std::string name = banner.get("name").as_text();
        expect_picture("lib_ads/" + name + "_portrait.png", 360, 50, true);
        expect_picture("lib_ads/" + name + "_landscape.png", 570, 42, true);
    }
}

// The share of a star frame's pixels drawn in gold (the filled part), and whether any pixel of the
// frame is drawn at all.
struct StarFrame {
    // A fraction from 0 to 1 of the drawn pixels, not of the whole cell, so the same limits serve
    // both scales.
    double gold = 0;
    int drawn = 0;
};

// k counts from 1 and frames step by 24 rows. Frame 11 starts at 2 + 24 * 10 = 242 and ends at
// 262, the sheet's height; at scale 2 both numbers double.
StarFrame star_frame(const Picture& p, int k, int scale) {
    StarFrame f;
    int gold = 0;
    const int x0 = 2 * scale, y0 = (2 + 24 * (k - 1)) * scale;
    for (int y = y0; y < y0 + 20 * scale; ++y)
        for (int x = x0; x < x0 + 20 * scale; ++x) {
            const Uint8* px = p.px(x, y);
            // Soft edge pixels are left out of both counts, so smoothing does not shift the share
            // of gold.
            if (px[3] < 200) continue;
            ++f.drawn;
            if (px[0] > 200 && px[1] > 120 && px[2] < 120) ++gold;  // warm yellow, not the empty grey
        }
    // A frame with nothing drawn gives 0 instead of a division by zero.
    f.gold = f.drawn ? double(gold) / f.drawn : 0;
    return f;
}

TEST(ServicesArt, StarSheetRunsFromAnEmptyToAFullStarByTenths) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        Picture p =
            load(scale == 1 ? "lib_ads/lib_ads_kavuro/star_rate.png" : hd("lib_ads/lib_ads_kavuro/star_rate.png"));
        ASSERT_TRUE(p);
        // Starting below zero lets the empty first star, with a share of 0, pass the strict
        // comparison.
        double before = -1;
        for (int k = 1; k <= 11; ++k) {
            SCOPED_TRACE(k);
            StarFrame f = star_frame(p, k, scale);
            // A cell has 20 x 20 = 400 pixels, of which more than 120 must be drawn; at scale 2 it
            // is 480 of 1600.
            EXPECT_GT(f.drawn, 120 * scale * scale) << "every frame shows a star";
            EXPECT_GT(f.gold, before) << "each frame is filled further than the one before";
            before = f.gold;
            if (k == 1) {
                EXPECT_EQ(f.gold, 0) << "the first star is empty";
            }
            if (k == 11) {
                EXPECT_GT(f.gold, 0.9) << "the last star is full";
            }
        }
        // nothing outside the frames: a scaled frame would show its neighbour's edge
        int stray = 0;
        for (int y = 0; y < p.h(); ++y)
            for (int x = 0; x < p.w(); ++x) {
                const int ux = x / scale, uy = y / scale;
                // Dividing by scale first lets one rule serve both sheets. Row 21 gives 19 and is
                // inside, rows 22 to 25 give 20 to 23 and are gap, row 26 starts the next star.
                // The test uy >= 2 is needed because row 1 would give -1, which is also below 20.
                const bool in_frame = ux >= 2 && ux < 22 && uy >= 2 && (uy - 2) % 24 < 20;
                if (!in_frame && p.px(x, y)[3] != 0) ++stray;
            }
        EXPECT_EQ(stray, 0);
    }
}

TEST(ServicesArt, BitmapFontCoversItsCharactersWithGlyphsOnItsSheet) {
    eng::Value table = read_json("lib_ads/lib_ads_kavuro/open_sans_regular_64.json");
    Picture sheet = load("lib_ads/lib_ads_kavuro/open_sans_regular_64.png");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(table.get("size").as_number(), 64);
    EXPECT_GT(table.get("lineHeight").as_number(), 64);
    // The glyph rectangles are pixel positions on this sheet, so table and picture must agree on
    // its size.
    EXPECT_EQ(table.get("sheetWidth").as_number(), sheet.w());
    EXPECT_EQ(table.get("sheetHeight").as_number(), sheet.h());
    std::set<char32_t> ids;
    for (const eng::Value& c : table.get("chars").items()) {
        const char32_t id = char32_t(c.get("id").as_number());
        SCOPED_TRACE(int(id));
        ids.insert(id);
        const int x = int(c.get("x").as_number()), y = int(c.get("y").as_number());
        const int w = int(c.get("width").as_number()), h = int(c.get("height").as_number());
        EXPECT_GT(c.get("xadvance").as_number(), 0);
        if (id == U' ') {
            EXPECT_EQ(w, 0) << "the blank is only an advance";
            // The blank has no rectangle to look at, and going on would fail the width check
            // below.
            continue;
        }
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        // The far edges are checked before the pixels are read, since the loops trust the table's
        // numbers.
        ASSERT_LE(x + w, sheet.w());
        ASSERT_LE(y + h, sheet.h());
        int inked = 0, coloured = 0;
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) {
                const Uint8* px = sheet.px(xx, yy);
                // Only pixels more than half opaque are judged, so the colour stored under soft
                // edges does not matter.
                if (px[3] <= 128) continue;
                ++inked;
                if (px[0] != 255 || px[1] != 255 || px[2] != 255) ++coloured;
            }
        EXPECT_GT(inked, 0) << "the glyph's rectangle holds it";
        EXPECT_EQ(coloured, 0) << "glyphs are white, so that a text's tint colours them";
        EXPECT_GE(c.get("yoffset").as_number(), 0);
        // A glyph may reach at most two pixels below the line height.
        EXPECT_LE(c.get("yoffset").as_number() + h, table.get("lineHeight").as_number() + 2);
    }
    // Digits, blank, minus, full stop and both cases of the alphabet make 65 characters. The table
    // may hold more; these must be there.
    std::string wanted = "0123456789 -.";
    for (char c = 'A'; c <= 'Z'; ++c) wanted += c;
    for (char c = 'a'; c <= 'z'; ++c) wanted += c;
    for (char c : wanted) EXPECT_TRUE(ids.count(char32_t(c))) << "missing '" << c << "'";
}

}  // namespace
