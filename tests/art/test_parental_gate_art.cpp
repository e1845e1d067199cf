// The parents' question panel art: every picture at its design size with its "-hd" twin at twice
// the pixels, and the grown-up's sheet holding a drawn figure in each of its 85 frames with
// nothing drawn between them (so no frame bleeds into its neighbour).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>
#include <vector>

#include "services/parental_gate_anim.hpp"

namespace {

// Built pictures are read from the build tree; names are joined on directly, so the trailing slash
// has to stay.
const std::string kRes = MIVORIA_BINARY_DIR "/res/images/parental_gate/";

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr load(const std::string& name) {
    SDL_Surface* raw = IMG_Load((kRes + name).c_str());
    if (!raw) return {nullptr, SDL_FreeSurface};
    // RGBA32 puts the bytes in memory as R, G, B, A on either byte order, which alpha_at relies
    // on. A failed conversion also gives null, so callers test the result before touching pixels.
    SurfacePtr out(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    SDL_FreeSurface(raw);
    return out;
}

// Rows are stepped by pitch, since a surface may pad them beyond 4 bytes a pixel. Nothing checks
// the range; x and y must lie inside the picture.
Uint8 alpha_at(const SDL_Surface* s, int x, int y) {
    return static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3];
}

struct Art {
    std::string name;
    int w, h;
};

std::vector<Art> inventory() {
    std::vector<Art> v = {{"bg.png", 183, 265},
                          {"cancel.png", 85, 30},
                          {"continue.png", 85, 30},
                          {"cancel_big.png", 41, 41},
                          {"button_inactive.png", 58, 30},
                          {"button_back.png", 58, 30},
                          {"button_active.png", 58, 30},
                          {"back.png", 58, 30},
                          {"age_gate.png", 243, 978}};
    for (int d = 0; d <= 9; ++d) v.push_back({std::to_string(d) + ".png", 58, 30});
    return v;
}

TEST(ParentalGateArt, EveryPictureAtItsSizeWithItsTwinAtTwice) {
    for (const Art& a : inventory()) {
        SCOPED_TRACE(a.name);
        auto one = load(a.name);
        // Cutting the four characters of ".png" turns "bg.png" into "bg-hd.png".
        auto two = load(a.name.substr(0, a.name.size() - 4) + "-hd.png");
        ASSERT_TRUE(one && two) << "missing";
        EXPECT_EQ(one->w, a.w);
        EXPECT_EQ(one->h, a.h);
        EXPECT_EQ(two->w, 2 * a.w);
        EXPECT_EQ(two->h, 2 * a.h);
        // Nothing is an empty picture: something is drawn near the middle.
        int opaque = 0;
        for (int y = 0; y < one->h; ++y)
            for (int x = 0; x < one->w; ++x) opaque += alpha_at(one.get(), x, y) > 128;
        // Over two percent must be mostly opaque: an 85 x 30 button has 2550 pixels, so at least
        // 52.
        EXPECT_GT(opaque, one->w * one->h / 50);
    }
}

TEST(ParentalGateArt, SheetFramesHoldTheFigureAndNothingLiesBetweenThem) {
    auto frames = parental_gate::age_gate_frames();
    ASSERT_EQ(frames.size(), 85u);
    EXPECT_EQ(frames[0].x, 2);
    EXPECT_EQ(frames[0].y, 2);
    // Columns and rows step by 49 from 2: 2 + 4 * 49 = 198 across and 2 + 15 * 49 = 737 down.
    EXPECT_EQ(frames[79].x, 198);  // frame 80: last of 16 rows of 5
    EXPECT_EQ(frames[79].y, 737);
    EXPECT_EQ(frames[83].x, 2);  // frame 84: bottom of the short column
    EXPECT_EQ(frames[83].y, 933);
    EXPECT_EQ(frames[84].x, 51);  // frame 85
    EXPECT_EQ(frames[84].y, 786);

    for (const char* file : {"age_gate.png", "age_gate-hd.png"}) {
        SCOPED_TRACE(file);
        auto s = load(file);
        ASSERT_TRUE(s);
        const int k = s->w / 243;  // 1 or 2 pixels per sheet unit
        std::vector<bool> in_frame(size_t(s->w * s->h), false);
        for (size_t i = 0; i < frames.size(); ++i) {
            const auto& f = frames[i];
            // These bounds come first because the loops below index in_frame and the pixels
            // unchecked.
            ASSERT_LE(f.x + f.width, 243);
            ASSERT_LE(f.y + f.height, 978);
            int opaque = 0;
            for (int y = int(f.y) * k; y < int(f.y + f.height) * k; ++y)
                for (int x = int(f.x) * k; x < int(f.x + f.width) * k; ++x) {
                    in_frame[size_t(y * s->w + x)] = true;
                    opaque += alpha_at(s.get(), x, y) > 128;
                }
            // A quarter of the frame must be exceeded: for 45 x 45 that is 506 pixels at k = 1 and
            // 2025 at k = 2.
            EXPECT_GT(opaque, int(f.width * f.height) * k * k / 4) << "frame " << i + 1;
        }
        int stray = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (!in_frame[size_t(y * s->w + x)]) stray += alpha_at(s.get(), x, y) > 8;
        EXPECT_EQ(stray, 0);
    }
}

TEST(ParentalGateArt, TheFigureMovesFromFrameToFrame) {
    auto s = load("age_gate.png");
    ASSERT_TRUE(s);
    auto frames = parental_gate::age_gate_frames();
    // The 85 frames make 84 neighbouring pairs; at least 71 must differ, which leaves room for up
    // to 13 held poses. Only alpha is compared, so a change of colour inside an unchanged outline
    // does not count as movement.
    int differing_pairs = 0;
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        int diff = 0;
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 45; ++x)
                diff += alpha_at(s.get(), int(frames[i].x) + x, int(frames[i].y) + y) !=
                        alpha_at(s.get(), int(frames[i + 1].x) + x, int(frames[i + 1].y) + y);
        differing_pairs += diff > 0;
    }
    EXPECT_GT(differing_pairs, 70);
}

}  // namespace
