// The pet art the patient character loads: every layer of the sixteen pets, the kinds' shared
// pictures and the face parts are there at their design size with a "-hd" twin at twice the pixels;
// the masks are true greyscale PNGs (colour type 0, so every pixel reads back with R = G = B) with a
// black rim and show their centre; the anchors sit on the drawing so the layers join; and the
// right-side eyelids are the left ones, because the game mirrors them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kRes = MIVORIA_BINARY_DIR "/res/";

struct Kind {
    const char* name;
    int number;
    int head_w, head_h;
    int neck_x, neck_y;  // the head's anchor pixel
    int ear_mask_w, ear_mask_h;
};

const Kind kKinds[] = {
    {"cat", 1, 195, 173, 92, 168, 56, 84},
    {"dog", 2, 195, 173, 92, 168, 48, 48},
    {"monkey", 3, 215, 173, 107, 168, 56, 64},
    {"rabbit", 4, 215, 250, 107, 245, 92, 80},
};

// Every pet's own layers besides the head, with the anchor pixel that must lie on the drawing
// (-1 where the part is centred and has no feature to hit).
struct Part {
    const char* name;
    int w, h;
    int anchor_x, anchor_y;
};

const Part kParts[] = {
    {"body", 142, 165, -1, -1},  {"tail", 70, 93, 55, 10},  {"paw-left", 84, 85, 79, 5}, {"paw-right", 80, 86, 6, 6},
    {"eyebrow", 54, 13, -1, -1}, {"hi5-1", 65, 45, -1, -1}, {"hi5-2", 85, 80, -1, -1},
};

struct Art {
    std::string path;
    int w, h;
    bool mask = false;
    int anchor_x = -1, anchor_y = -1;
};

std::string hd(const std::string& rel) { return rel.substr(0, rel.size() - 4) + "-hd.png"; }

std::string pet_stem(const Kind& k, int n) {
    return "images/c_" + std::string(k.name) + "/c" + std::to_string(k.number) + std::to_string(n) + "-";
}

std::string eyelid(const Kind& k, int n, const char* which) {
    return "images/expressions/c" + std::to_string(k.number) + std::to_string(n) + "-eyelid" + which + ".png";
}

// cat_2 names its left eyelids for both eyes.
bool has_right_lids(const Kind& k, int n) { return !(k.number == 1 && n == 2); }

std::vector<Art> inventory() {
    std::vector<Art> v;
    for (const Kind& k : kKinds) {
        const std::string dir = "images/c_" + std::string(k.name) + "/";
        const std::string kn = std::to_string(k.number);
        for (int n = 1; n <= 4; ++n) {
            v.push_back({pet_stem(k, n) + "head.png", k.head_w, k.head_h, false, k.neck_x, k.neck_y});
            for (const Part& p : kParts)
                v.push_back({pet_stem(k, n) + p.name + ".png", p.w, p.h, false, p.anchor_x, p.anchor_y});
            for (const char* lid : {"11", "12", "21", "22"}) {
                if (lid[1] == '2' && !has_right_lids(k, n)) continue;
                v.push_back({eyelid(k, n, lid), 46, 41});
            }
        }
        v.push_back({dir + "c" + kn + "-head-shadow.png", k.head_w, k.head_h});
        v.push_back({"images/expressions/c" + kn + "-eye.png", 37, 37});
        v.push_back({dir + "mask-left-ear-c" + kn + ".png", k.ear_mask_w, k.ear_mask_h, true});
        v.push_back({dir + "mask-right-ear-c" + kn + ".png", k.ear_mask_w, k.ear_mask_h, true});
    }
    for (const char* eye : {"eye-white", "eye-red", "eye-line"})
        v.push_back({"images/expressions/" + std::string(eye) + ".png", 46, 41});
    for (int i = 1; i <= 5; ++i) v.push_back({"images/expressions/mouth" + std::to_string(i) + ".png", 40, 31});
    v.push_back({"images/expressions/mask-eye.png", 48, 44, true});
    v.push_back({"images/expressions/mask-mouth5.png", 40, 32, true});
    return v;
}

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// A PNG as byte-ordered RGBA, so pixels can be compared and read directly.
SurfacePtr load(const std::string& rel) {
    SDL_Surface* raw = IMG_Load((kRes + rel).c_str());
    if (!raw) return {nullptr, SDL_FreeSurface};
    SurfacePtr out(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    SDL_FreeSurface(raw);
    return out;
}

const Uint8* px(const SDL_Surface* s, int x, int y) {
    return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
}

// The colour type byte of the PNG header (0 = greyscale).
int png_colour_type(const std::string& rel) {
    std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen((kRes + rel).c_str(), "rb"), &std::fclose);
    if (!f) return -1;
    unsigned char head[26];
    if (std::fread(head, 1, sizeof head, f.get()) != sizeof head) return -1;
    return head[25];
}

TEST(PetArt, EveryFileHasItsDesignSizeAndAnHdTwinAtTwice) {
    const auto inv = inventory();
    EXPECT_EQ(inv.size(), 16u * 8 + 62 + 4 * 4 + 3 + 5 + 2);
    for (const Art& a : inv) {
        for (int scale : {1, 2}) {
            const std::string rel = scale == 1 ? a.path : hd(a.path);
            SurfacePtr s = load(rel);
            ASSERT_TRUE(s) << rel << " is missing or unreadable: " << IMG_GetError();
            EXPECT_EQ(s->w, a.w * scale) << rel;
            EXPECT_EQ(s->h, a.h * scale) << rel;
        }
    }
}

TEST(PetArt, MasksAreGreyscaleWithABlackRimAndShowTheirCentre) {
    int masks = 0;
    for (const Art& a : inventory()) {
        if (!a.mask) continue;
        for (int scale : {1, 2}) {
            const std::string rel = scale == 1 ? a.path : hd(a.path);
            ++masks;
            EXPECT_EQ(png_colour_type(rel), 0) << rel << " is not stored as greyscale";
            SurfacePtr s = load(rel);
            ASSERT_TRUE(s) << rel;
            const int rim = 2 * scale;
            int grey_faults = 0, rim_faults = 0;
            for (int y = 0; y < s->h; ++y) {
                for (int x = 0; x < s->w; ++x) {
                    const Uint8* p = px(s.get(), x, y);
                    if (p[0] != p[1] || p[1] != p[2] || p[3] != 255) ++grey_faults;
                    const bool on_rim = x < rim || y < rim || x >= s->w - rim || y >= s->h - rim;
                    if (on_rim && p[0] != 0) ++rim_faults;
                }
            }
            EXPECT_EQ(grey_faults, 0) << rel;
            EXPECT_EQ(rim_faults, 0) << rel;
            // The centre is the ear point, the eye's middle or the throat: what the mask is there to show.
            EXPECT_EQ(px(s.get(), s->w / 2, s->h / 2)[0], 255) << rel;
        }
    }
    EXPECT_EQ(masks, 2 * 10);
}

TEST(PetArt, AnchorPixelsLieOnTheDrawnFeature) {
    // The neck, the tail root and the shoulders are where the layers turn and join.
    for (const Art& a : inventory()) {
        if (a.anchor_x < 0) continue;
        for (int scale : {1, 2}) {
            const std::string rel = scale == 1 ? a.path : hd(a.path);
            SurfacePtr s = load(rel);
            ASSERT_TRUE(s) << rel;
            EXPECT_GE(px(s.get(), a.anchor_x * scale, a.anchor_y * scale)[3], 200)
                << rel << " anchor is off the drawing";
        }
    }
}

TEST(PetArt, RightEyelidsAreDrawnAsTheLeftOnes) {
    // The right eye shows its lid mirrored, so a right-side lid drawn any other way would look wrong.
    for (const Kind& k : kKinds) {
        for (int n = 1; n <= 4; ++n) {
            if (!has_right_lids(k, n)) continue;
            for (auto [left, right] : {std::pair{"11", "12"}, std::pair{"21", "22"}}) {
                SurfacePtr l = load(eyelid(k, n, left));
                SurfacePtr r = load(eyelid(k, n, right));
                ASSERT_TRUE(l && r) << eyelid(k, n, right);
                int differ = 0;
                for (int y = 0; y < l->h; ++y)
                    for (int x = 0; x < l->w; ++x)
                        if (std::memcmp(px(l.get(), x, y), px(r.get(), x, y), 4) != 0) ++differ;
                EXPECT_EQ(differ, 0) << eyelid(k, n, right);
            }
        }
    }
}

// Whisker strokes beside the cheeks, far out from the muzzle: thin dark lines across the fur, each
// pixel darker than the fur a little above and below it. The cats wear long whiskers there; the
// rabbits have a face of their own, with short fine whiskers that stop well before.
int far_whisker_pixels(const std::string& rel, int neck_x, int neck_y) {
    SurfacePtr s = load(rel);
    if (!s) return -1;
    auto luma = [&](int x, int y) {
        const Uint8* p = px(s.get(), x, y);
        return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
    };
    int n = 0;
    for (int side : {-1, 1})
        for (int cx = 64; cx <= 76; ++cx)
            for (int cy = -52; cy <= -26; ++cy) {
                const int x = neck_x + side * cx, y = neck_y + cy;
                if (px(s.get(), x, y)[3] < 250) continue;
                const int l = luma(x, y);
                if (l + 25 < luma(x, y - 3) && l + 25 < luma(x, y + 3)) ++n;
            }
    return n;
}

TEST(PetArt, RabbitsHaveAFaceOfTheirOwnWithoutTheCatsLongWhiskers) {
    // Character plane to picture: the cat's head box starts at (-92, -168), the rabbit's at (-107, -245).
    int cats_seen = 0;  // the check sees the whiskers of the cats whose fur is lighter than ink
    for (int look = 1; look <= 4; ++look) {
        const std::string cat = "images/c_cat/c1" + std::to_string(look) + "-head.png";
        const std::string rabbit = "images/c_rabbit/c4" + std::to_string(look) + "-head.png";
        cats_seen += far_whisker_pixels(cat, 92, 168) > 10;
        EXPECT_EQ(far_whisker_pixels(rabbit, 107, 245), 0) << rabbit;
    }
    EXPECT_GE(cats_seen, 3) << "the check no longer sees the cats' whiskers";
}

}  // namespace
