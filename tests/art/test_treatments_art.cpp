// The treatment scenes' art: every tool, background, overlay, particle and button the five treatments
// and their mini-games load is there at its design size, with its "-hd" twin at twice the pixels;
// masks are greyscale, black at the rim and white where they show; and each tool's working point (the
// nozzle, tip or lens the scene tests against its target) lands on the drawn tool.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/art/art_files.hpp"

namespace {

using namespace art_files;

// Sprites leave their corners transparent; views and overlays may reach every edge.
enum class Kind { kSprite, kView, kMask };

struct Art {
    std::string path;
    int w, h;
    Kind kind = Kind::kSprite;
};

std::vector<Art> inventory() {
    std::vector<Art> v = {
        // throat
        {"images/throat/magnifier.png", 79, 121},
        {"images/throat/mask-magnifier.png", 68, 68, Kind::kMask},
        {"images/throat/spray-throat.png", 85, 100},
        {"images/throat/spray_particle.png", 32, 32},
        {"images/throat/water_particle.png", 32, 32},
        {"images/throat/throat-bg.png", 360, 704, Kind::kView},
        {"images/throat/angina1.png", 360, 272, Kind::kView},
        {"images/throat/angina2.png", 360, 272, Kind::kView},
        {"images/throat/angina3.png", 360, 272, Kind::kView},
        {"images/throat/uvula-tongue.png", 59, 73, Kind::kView},
        {"images/throat/throat-uvula.png", 360, 272, Kind::kView},
        {"images/throat/throat-tongue.png", 381, 296, Kind::kView},
        // fever
        {"images/fever/thermometer21.png", 52, 85},
        {"images/fever/thermometer22.png", 52, 85},
        {"images/fever/ice-pack.png", 58, 43},
        {"images/fever/eye-drops.png", 43, 89},
        {"images/fever/eye-drop.png", 13, 19},
        {"images/fever/syrup6.png", 81, 117},
        {"images/fever/bg-syrup.png", 360, 704, Kind::kView},
        {"images/fever/thermometer11.png", 61, 288},
        {"images/fever/thermometer12.png", 61, 288},
        {"images/fever/thermometer13.png", 46, 274, Kind::kView},
        {"images/fever/mask-thermometer11.png", 48, 276, Kind::kMask},
        // fall
        {"images/fall/tweezers-back.png", 40, 85},
        {"images/fall/tweezers-front.png", 40, 85},
        {"images/fall/spray1.png", 54, 108},
        {"images/fall/spray2.png", 54, 108},
        {"images/fall/balm.png", 51, 88},
        {"images/fall/cotton-stick1.png", 23, 81},
        {"images/fall/cotton-stick2.png", 23, 81},
        {"images/snakes/plate.png", 108, 130},
        // ears
        {"images/ears/flashlight1.png", 64, 87},
        {"images/ears/flashlight2.png", 64, 87},
        {"images/ears/particel-fur1.png", 28, 31},
        {"images/ears/bg-ears.png", 360, 704, Kind::kView},
        {"images/ears/mask-ear-germ.png", 184, 184, Kind::kMask},
        {"images/ears/ear-germ-drop.png", 14, 18},
        // stomach
        {"images/stomach/ultrasound.png", 375, 111},
        {"images/stomach/bg-stomach.png", 360, 704, Kind::kView},
        {"images/stomach/hand1.png", 23, 23},
        {"images/stomach/hand2.png", 41, 80},
        {"images/stomach/hand3.png", 41, 80},
        {"images/stomach/hand4.png", 41, 80},
        {"images/stomach/candy_particle1.png", 21, 24},
        {"images/stomach/candy_particle2.png", 25, 21},
        {"images/stomach/candy_particle3.png", 21, 20},
        {"images/stomach/candy_particle4.png", 20, 28},
        {"images/stomach/candy_particle5.png", 20, 20},
        {"images/stomach/candy_particle6.png", 18, 18},
        {"images/stomach/candy_particle7.png", 19, 19},
    };
    const std::string n[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
    for (int i = 0; i < 6; ++i) v.push_back({"images/throat/throat-germ" + n[i] + "-drop.png", 14, 18});
    for (int i = 0; i < 7; ++i) v.push_back({"images/fever/spoon" + std::to_string(i) + ".png", 131, 26});
    for (int i = 0; i < 5; ++i) v.push_back({"images/fever/syrup" + n[i] + ".png", 66, 117});
    for (int i = 0; i < 8; ++i) {
        v.push_back({"images/ears/ear-cotton" + n[i] + ".png", 77, 77});
        v.push_back({"images/interface/menu-ear-cotton" + n[i] + ".png", 56, 56});
        v.push_back({"images/stomach/food" + n[i] + ".png", 62, 54});
    }
    for (int i = 0; i < 4; ++i) {
        v.push_back({"images/stomach/candy1-" + n[i] + ".png", 73, 45});
        v.push_back({"images/stomach/candy2-" + n[i] + ".png", 43, 54});
    }
    // the shared buttons: Back, Next and one icon per step, each normal (11) and pressed (12)
    for (const char* state : {"11", "12"}) {
        for (const char* b : {"back", "next"})
            v.push_back({std::string("images/interface/button_") + b + state + ".png", 65, 59, Kind::kView});
        for (const char* stem :
             {"magnifier", "spray-throat", "thermometer", "ice-pack", "eye-drops", "syrup", "tweezers", "spray", "balm",
              "cotton-stick", "flashlight", "ear-cotton", "ultrasound", "food"})
            v.push_back({std::string("images/interface/button_") + stem + state + ".png", 61, 62, Kind::kView});
    }
    return v;
}

class TreatmentArt : public ::testing::TestWithParam<Art> {};

TEST_P(TreatmentArt, IsThereAtItsSizeWithItsTwiceAsLargeTwin) {
    const Art& a = GetParam();
    for (int scale : {1, 2}) {
        const std::string rel = scale == 1 ? a.path : hd(a.path);
        Picture p = load(rel);
        ASSERT_TRUE(p.s) << rel << " is missing: " << IMG_GetError();
        EXPECT_EQ(p.s->w, a.w * scale) << rel;
        EXPECT_EQ(p.s->h, a.h * scale) << rel;
        if (a.kind == Kind::kMask) {
            // white shows, black hides: grey only, opaque, a black rim two pixels wide, light in the middle
            bool grey = true, rim_black = true;
            for (int y = 0; y < p.s->h; ++y)
                for (int x = 0; x < p.s->w; ++x) {
                    const Uint8* c = p.px(x, y);
                    if (c[0] != c[1] || c[1] != c[2] || c[3] != 255) grey = false;
                    const bool rim = x < 2 || y < 2 || x >= p.s->w - 2 || y >= p.s->h - 2;
                    if (rim && c[0] != 0) rim_black = false;
                }
            EXPECT_TRUE(grey) << rel << " is not an opaque greyscale picture";
            EXPECT_TRUE(rim_black) << rel << " has no black rim";
            EXPECT_EQ(p.px(p.s->w / 2, p.s->h / 2)[0], 255) << rel << " does not show its middle";
        }
        if (a.kind == Kind::kSprite) {
            // (fully opaque views may come as plain RGB files; sprites need their transparency)
            EXPECT_TRUE(p.has_alpha) << rel << " has no alpha channel";
            const int w = p.s->w - 1, h = p.s->h - 1;
            for (auto [x, y] : {std::pair{0, 0}, std::pair{w, 0}, std::pair{0, h}, std::pair{w, h}})
                EXPECT_EQ(p.px(x, y)[3], 0) << rel << " corner " << x << "," << y << " is not transparent";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, TreatmentArt, ::testing::ValuesIn(inventory()), [](const auto& info) {
    std::string name = info.param.path.substr(7);  // without "images/"
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// Where each tool does its work, in the picture's own pixels (from the tool's anchor and working
// point): the scenes test these points against the patient, so the drawing must be there.
struct WorkingPoint {
    std::string path;
    double x, y;
    const char* what;
};

TEST(TreatmentTools, WorkingPointsLieOnTheDrawnTool) {
    const std::vector<WorkingPoint> points = {
        {"images/fever/thermometer21.png", 26 - 18, 42.5 - 42, "thermometer bulb"},
        {"images/fever/eye-drops.png", 21.5, 0.5, "dropper tip"},
        {"images/fever/spoon1.png", 131 - (65.5 - 50), 13 - 5, "spoon bowl (picture is shown mirrored)"},
        {"images/throat/spray-throat.png", 42.5 - 39, 50 - 24, "throat spray nozzle"},
        {"images/throat/magnifier.png", 39.5, 60.5 - 20 + 31, "lens rim below the working point"},
        {"images/fall/spray1.png", 27 - 25, 54 - 49, "tick spray nozzle"},
        {"images/fall/balm.png", 25.5, 87.5, "balm tip"},
        {"images/fall/cotton-stick1.png", 11.5, 40.5 - 35, "cotton head"},
        {"images/fall/tweezers-front.png", 31, 6, "tweezers hinge"},
        {"images/ears/flashlight2.png", 32, 43.5 - 35, "torch lamp"},
        {"images/stomach/ultrasound.png", 23, 55.5 + 50 - 1, "probe face"},
        {"images/stomach/hand2.png", 20, 14, "claw hinge"},
    };
    for (const auto& wp : points) {
        Picture p = load(wp.path);
        ASSERT_TRUE(p.s) << wp.path;
        int best = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = static_cast<int>(wp.x) + dx, y = static_cast<int>(wp.y) + dy;
                if (x >= 0 && y >= 0 && x < p.s->w && y < p.s->h) best = std::max<int>(best, p.px(x, y)[3]);
            }
        EXPECT_GE(best, 200) << wp.what << " of " << wp.path << " is not drawn at " << wp.x << "," << wp.y;
    }
}

}  // namespace
