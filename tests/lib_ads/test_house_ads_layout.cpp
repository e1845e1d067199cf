// The house ads' layout arithmetic as tables: the bands of a template, the build order of its
// items, "fixed" and "relative" placement, keep_inside, the rating widget's stars and count, and
// the cache names a server's addresses may give.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/value.hpp"
#include "lib_ads/lib_ads_kavuro.hpp"
#include "lib_ads/lib_ads_kavuro_layout.hpp"

using eng::Value;
using namespace lib_ads_kavuro;

namespace {

Value json(const char* text) { return eng::parse_json(text); }

constexpr double kNone = 1e300;  // a limit the band does not set
double lim(const std::optional<double>& v) { return v.value_or(kNone); }

TEST(HouseAdsLayout, BandsOfPortraitAndLandscapeLayouts) {
    struct Case {
        const char* layout;
        double W, H;
        std::vector<std::array<double, 4>> bands;  // x_min, x_max, y_min, y_max
    };
    const double N = kNone;
    const Case cases[] = {
        // h 100, none, 50: the second takes the rest and the walk stops.
        {R"({"type": "portrait", "blocks": [{"h": 100}, {}, {"h": 50}]})",
         320,
         480,
         {{N, N, -240, -140}, {N, N, -140, 240}}},
        // the default type is portrait; zero, negative and text sizes take the rest
        {R"({"blocks": [{"h": 60}, {"h": 0}, {"h": 90}]})", 320, 480, {{N, N, -240, -180}, {N, N, -180, 240}}},
        {R"({"blocks": [{"h": -5}]})", 320, 480, {{N, N, -240, 240}}},
        {R"({"blocks": [{"h": "rest"}, {"h": 10}]})", 320, 480, {{N, N, -240, 240}}},
        // bands that cover the view exactly stop the walk
        {R"({"blocks": [{"h": 200}, {"h": 280}, {"h": 10}]})", 320, 480, {{N, N, -240, -40}, {N, N, -40, 240}}},
        // a block larger than the view is cut at its edge
        {R"({"blocks": [{"h": 1000}, {"h": 10}]})", 320, 480, {{N, N, -240, 240}}},
        // bands that cover less leave the rest without a band
        {R"({"blocks": [{"h": 100}, {"h": 100}]})", 320, 480, {{N, N, -240, -140}, {N, N, -140, -40}}},
        // landscape: w 200 and none; a third block is ignored
        {R"({"type": "landscape", "blocks": [{"w": 200}, {"w": -1}, {"w": 50}]})",
         640,
         360,
         {{-320, -120, N, N}, {-120, 320, N, N}}},
        // landscape reads w only
        {R"({"type": "landscape", "blocks": [{"h": 100}]})", 640, 360, {{-320, 320, N, N}}},
        // no blocks: one band over the whole view
        {R"({"type": "portrait"})", 320, 480, {{N, N, N, N}}},
        {R"({"type": "landscape", "blocks": []})", 320, 480, {{N, N, N, N}}},
        // another type: no band at all
        {R"({"type": "diagonal", "blocks": [{"h": 100}]})", 320, 480, {}},
    };
    for (const auto& c : cases) {
        auto bands = layout_bands(json(c.layout), c.W, c.H);
        ASSERT_EQ(bands.size(), c.bands.size()) << c.layout;
        for (size_t i = 0; i < bands.size(); ++i) {
            const std::array<double, 4> got = {lim(bands[i].x_min), lim(bands[i].x_max), lim(bands[i].y_min),
                                               lim(bands[i].y_max)};
            EXPECT_EQ(got, c.bands[i]) << c.layout << " band " << i + 1;
        }
    }
}

TEST(HouseAdsLayout, ItemsAreBuiltInAscendingZ) {
    struct Case {
        const char* items;
        std::vector<std::string> order;  // by the items' "n"
    };
    const Case cases[] = {
        // z 2, 1 and a missing z: the two counting as 1 first (in the given order), z 2 last
        {R"({"a": {"n": "a", "z": 2}, "b": {"n": "b", "z": 1}, "c": {"n": "c"}})", {"b", "c", "a"}},
        {R"([{"n": "a", "z": 3}, {"n": "b", "z": "2"}, {"n": "c", "z": -1}, {"n": "d", "z": "top"}])",
         {"c", "d", "b", "a"}},
        {R"([{"n": "a", "z": 1.5}, 7, "x", {"n": "b", "z": 1}])", {"b", "a"}},
        {R"("not items")", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const Value& v : sorted_items(json(c.items))) got.push_back(v["n"].as_text());
        EXPECT_EQ(got, c.order) << c.items;
    }
}

TEST(HouseAdsLayout, FixedPlacement) {
    auto p = place_fixed(json(R"({"x": 12, "y": "-30", "anchor_x": 0})"));
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, -30);
    EXPECT_EQ(p.anchor_x, 0);
    EXPECT_EQ(p.anchor_y, 0.5);
    p = place_fixed(json("{}"));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.anchor_x, 0.5);
    EXPECT_EQ(p.anchor_y, 0.5);
}

TEST(HouseAdsLayout, RelativePlacement) {
    const double W = 320, H = 480;
    // Bands of {h 100}, {h 200}, {rest} and a landscape side band.
    const auto bands = layout_bands(json(R"({"blocks": [{"h": 100}, {"h": 200}, {}]})"), W, H);
    const auto side = layout_bands(json(R"({"type": "landscape", "blocks": [{"w": 100}, {}]})"), W, H);
    struct Case {
        const char* item;
        bool side_bands;
        Shape shape;
        double x, y;
        std::optional<double> ax, ay;
    };
    const Shape img{false, 40, 20, {0, 0}};
    const Shape wide{false, 400, 20, {0, 0}};
    const Shape group{true, 100, 30, {5, -2}};
    const Case cases[] = {
        // left wins over right, top over bottom; anchors default to the edge's
        {R"({"block": 2, "left": true, "right": true, "top": 1, "bottom": 1})", false, img, -160, -140, 0, 0},
        {R"({"block": 2, "right": 1, "bottom": 1})", false, img, 160, 60, 1, 1},
        {R"({"block": 2, "right": 1, "bottom": 1, "anchor_x": 0.25, "anchor_y": 0})", false, img, 160, 60, 0.25, 0},
        // neither: the centre line, whatever the band (also a side band)
        {R"({"block": 1})", true, img, 0, 0, 0.5, 0.5},
        {R"({"block": 1, "left": false})", true, img, 0, 0, 0.5, 0.5},
        // block_align: the fractions of the band's span, the anchor left alone
        {R"({"block": 1, "block_align": true})", false, img, 0, -190, std::nullopt, std::nullopt},
        {R"({"block": 2, "block_align": true, "align_x": 0.25, "align_y": 1})", false, img, -80, 60, std::nullopt,
         std::nullopt},
        {R"({"block": 1, "block_align": true})", true, img, -110, 0, std::nullopt, std::nullopt},
        // groups (the rating widget) are always aligned, their bounds' centre by center_offset
        {R"({"block": 3, "left": true})", false, group, 5, 148, std::nullopt, std::nullopt},
        // "space": the left edge at the fraction of the free space
        {R"({"block": 2, "block_align": 1, "align_mode": "space", "align_x": 0, "align_y": 1})", false, img, -140, 50,
         std::nullopt, std::nullopt},
        {R"({"block": 2, "block_align": 1, "align_mode": "space", "align_x": 1})", false, img, 140, -40, std::nullopt,
         std::nullopt},
        // an object wider than its band: no free space, its left edge on the band's
        {R"({"block_align": 1, "align_mode": "space", "align_x": 1})", false, wide, 40, 0, std::nullopt, std::nullopt},
        // a block that names no band, or none: the whole view
        {R"({"block": 9, "left": 1, "top": 1})", false, img, -160, -240, 0, 0},
        {R"({"block": 0, "right": 1, "bottom": 1})", false, img, 160, 240, 1, 1},
        {R"({"block": 1.5, "right": 1, "bottom": 1})", false, img, 160, 240, 1, 1},
    };
    for (const auto& c : cases) {
        const Placement p = place_relative(json(c.item), c.side_bands ? side : bands, c.shape, W, H);
        EXPECT_DOUBLE_EQ(p.x, c.x) << c.item;
        EXPECT_DOUBLE_EQ(p.y, c.y) << c.item;
        EXPECT_EQ(p.anchor_x, c.ax) << c.item;
        EXPECT_EQ(p.anchor_y, c.ay) << c.item;
    }
}

TEST(HouseAdsLayout, KeepInsideMovesBackByTheOvershoot) {
    struct Case {
        eng::Bounds b;
        eng::Point d;
    };
    const Case cases[] = {
        {{-170, -10, -130, 10, false}, {10, 0}},    // left of the view
        {{150, -10, 175, 10, false}, {-15, 0}},     // right of it
        {{-10, -250, 10, -230, false}, {0, 10}},    // above
        {{-10, 230, 10, 260, false}, {0, -20}},     // below
        {{-200, -300, 200, 300, false}, {40, 60}},  // larger: the left and top edges win
        {{-160, -240, 160, 240, false}, {0, 0}},    // exactly inside
        {{}, {0, 0}},                               // nothing to measure
    };
    for (const auto& c : cases) {
        const eng::Point d = keep_inside(c.b, 320, 480);
        EXPECT_DOUBLE_EQ(d.x, c.d.x) << c.b.xMin << "," << c.b.yMin;
        EXPECT_DOUBLE_EQ(d.y, c.d.y) << c.b.xMin << "," << c.b.yMin;
    }
}

TEST(HouseAdsLayout, RatingStarsWithTheDefaultGeometry) {
    const RatingGeometry g = rating_geometry(Value::record());
    const Stars s = rating_stars(g, 4.34);
    EXPECT_NEAR(s.size, 13.9, 1e-9);
    EXPECT_NEAR(s.y, -5.56, 1e-9);
    const double centres[] = {-89.94, -75.97, -62, -48.03, -34.06};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(s.center_x[size_t(i)], centres[i], 1e-9) << "star " << i + 1;

    struct Case {
        double rating;
        std::array<int, 5> frames;
    };
    const Case cases[] = {
        {4.34, {11, 11, 11, 11, 4}},  // four full, the fifth at 3 tenths
        {4.35, {11, 11, 11, 11, 5}},  // halves upwards
        {7, {11, 11, 11, 11, 11}},    // held to 5
        {5, {11, 11, 11, 11, 11}},   {0, {1, 1, 1, 1, 1}},
        {-3, {1, 1, 1, 1, 1}},       {0.96, {11, 1, 1, 1, 1}},  // 1.0: one full star, the next empty
        {2.5, {11, 11, 6, 1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(rating_stars(g, c.rating).frames, c.frames) << c.rating;
}

TEST(HouseAdsLayout, RatingGeometryFromTheItem) {
    const RatingGeometry g = rating_geometry(json(
        R"({"item_width": 100, "stars_min_x": 0, "stars_max_x": 10, "stars_scale": 1, "font_size": "20",
            "font_color": [1, 0.5, "x", 0.25]})"));
    EXPECT_EQ(g.item_width, 100);
    EXPECT_EQ(g.font_size, 20);
    EXPECT_EQ(g.font_color, (eng::Color{1, 0.5f, 191 / 255.f, 0.25f}));
    // A span too narrow for five stars: no gap, the stars side by side.
    const Stars s = rating_stars(g, 3);
    EXPECT_DOUBLE_EQ(s.center_x[0], -50 + 0 + 8);
    EXPECT_DOUBLE_EQ(s.center_x[1] - s.center_x[0], 16);
}

TEST(HouseAdsLayout, CountDigitsGroupedByThrees) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"1234567", "1 234 567"},
        {"123", "123"},
        {"1000", "1 000"},
        {"-1234567", "-1 234 567"},
        {"1234.5678", "1 234.5678"},
        {"0", "0"},
        {"", ""},
        {"999999", "999 999"},
        {"12345678901234", "12 345 678 901 234"},
        {"1e+20", "1e+20"},
    };
    for (const auto& c : cases) EXPECT_EQ(group_digits(c.in), c.out) << c.in;
}

TEST(HouseAdsLayout, CacheNamesStayInsideTheCacheFolder) {
    struct Case {
        const char* address;
        const char* suffix;
        std::optional<std::string> file, download;
    };
    const Case cases[] = {
        {"xp.kavuro.com/creatives/star.png", "", "star.png", "xp.kavuro.com/creatives/star.png"},
        {"xp.kavuro.com/creatives/star.png", "-hd", "star-hd.png", "xp.kavuro.com/creatives/star-hd.png"},
        // the query names no file, so a.png?v=2 is the same file as a.png
        {"h/a.png?v=2", "", "a.png", "h/a.png?v=2"},
        {"h/a.png?v=2.png", "-hd", "a-hd.png", "h/a-hd.png?v=2.png"},
        // what leaves the folder, hides or is no picture gives no name
        {"h/xp/../../session.dat", "", std::nullopt, std::nullopt},
        {"h/..", "", std::nullopt, std::nullopt},
        {"h\\..\\..\\x.png", "", "x.png", "h\\..\\..\\x.png"},
        {"h/", "", std::nullopt, std::nullopt},
        {"", "", std::nullopt, std::nullopt},
        {"h/a b.png", "", std::nullopt, std::nullopt},
        {"h/\xc3\xa4.png", "", std::nullopt, std::nullopt},
        {"h/star.PNG", "", std::nullopt, std::nullopt},
        {"h/.png", "", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto n = asset_file_name(c.address, c.suffix);
        EXPECT_EQ(n ? std::optional<std::string>(n->file) : std::nullopt, c.file) << c.address;
        EXPECT_EQ(n ? std::optional<std::string>(n->address) : std::nullopt, c.download) << c.address;
    }
    struct T {
        const char* name;
        std::optional<std::string> file;
    };
    const T templates[] = {
        {"fullscreen", "fullscreen"}, {"portrait_v2.json", "portrait_v2.json"},
        {"a/b", std::nullopt},        {"a\\b", std::nullopt},
        {".", std::nullopt},          {"..", std::nullopt},
        {"icon.png", std::nullopt},   {"", std::nullopt},
        {"a?b", std::nullopt},
    };
    for (const auto& t : templates) EXPECT_EQ(template_file_name(t.name), t.file) << t.name;
}

TEST(HouseAdsLayout, SizesAreWrittenShortest) {
    EXPECT_EQ(size_text(320), "320");
    EXPECT_EQ(size_text(568.8888888888889), "568.88888888889");
    EXPECT_EQ(size_text(0.5), "0.5");
}

}  // namespace
