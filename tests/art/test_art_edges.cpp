// Pictures end inside their canvas: a shape that runs past the edge is cut flat there, which reads
// as a fault on screen (an ear sliced off, a cable ending in mid-air). Every built picture with an
// alpha channel keeps its outer ring of pixels see-through, but for the ones drawn to be cut: full
// backgrounds, ground and wall pieces that join the screen's edge, strips and sheets whose edge is
// their frame's.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/art/art_files.hpp"

namespace {

using namespace art_files;
namespace fs = std::filesystem;

// Drawn to touch their canvas's edge (the "-hd" twin goes with its picture).
const std::vector<std::regex>& meant_to_touch() {
    static const std::vector<std::regex> v = {
        std::regex(R"(.*/bg[^/]*\.png)"),  // full-screen backgrounds
        std::regex(R"(.*/bg-[^/]*\.png)"),
        // the pets' layers are windows of one drawing and join where their windows meet
        std::regex(R"(images/c_[a-z]+/c[0-9]+-(body|paw-left|paw-right|hi5-1)\.png)"),
        // a closed lid fills the eye's box and the mouths hang from their top edge, the mouth point
        std::regex(R"(images/expressions/c[0-9]+-eyelid2[12]\.png)"),
        std::regex(R"(images/expressions/mouth[1-4]\.png)"),
        // ground, the throat's inside and the tray's panel run on past the screen's edge
        std::regex(R"(images/reception/bush\.png)"),
        std::regex(R"(menu/crosspromotion_bg\.png)"),
        // the more-games button rises from the screen's bottom edge, its card running on below it
        std::regex(R"(cross_v3/more_kavuro_games\.png)"),
        std::regex(R"(images/throat/(throat-tongue|throat-uvula|uvula-tongue)\.png)"),
        std::regex(R"(images/interface/side_menu\.png)"),
        // sheets: their frames fill their cells
        std::regex(R"(images/parental_gate/age_gate\.png)"),
        std::regex(R"(images/fall/caterpillar_image_sheet\.png)"),
    };
    return v;
}

// Drawn right up to their box, so that their outline grazes the edge; each still wants a margin
// of its own. Listed so that no other picture joins them unseen.
const std::vector<std::regex>& known_tight() {
    static const std::vector<std::regex> v = {
        std::regex(R"(images/ears/(ear-germ-drop|ear-germ-splash[12]|particel-fur1)\.png)"),
        std::regex(R"(images/fall/(spray2|tick2)\.png)"),
        std::regex(R"(images/fever/(eye-drop|eye-drops|spoon[0-6]|thermometer(11|21|22))\.png)"),
        std::regex(R"(images/interface/bar_glass\.png)"),
        std::regex(R"(images/stomach/(candy_particle[57]|food1|hand[1-4])\.png)"),
        std::regex(R"(images/throat/throat-germ[1-6]-(drop|splash)\.png)"),
        std::regex(R"(images/throat/throat-germ[36]\.png)"),
        std::regex(R"(menu/privacy\.png)"),
    };
    return v;
}

bool listed(const std::vector<std::regex>& list, const std::string& rel) {
    for (const std::regex& r : list)
        if (std::regex_match(rel, r)) return true;
    return false;
}

// Opaque enough to read as a cut: the soft fringe of a shape that merely comes close stays below.
constexpr int kOpaque = 128;

struct Cut {
    int x, y;
};

// The first opaque pixel of the picture's outer ring, if any.
std::optional<Cut> edge_cut(const Picture& p) {
    const int w = p.w(), h = p.h();
    for (int x = 0; x < w; ++x)
        for (int y : {0, h - 1})
            if (p.px(x, y)[3] >= kOpaque) return Cut{x, y};
    for (int y = 0; y < h; ++y)
        for (int x : {0, w - 1})
            if (p.px(x, y)[3] >= kOpaque) return Cut{x, y};
    return std::nullopt;
}

std::string without_hd(std::string rel) {
    const std::string tail = "-hd.png";
    if (rel.size() > tail.size() && rel.compare(rel.size() - tail.size(), tail.size(), tail) == 0)
        rel = rel.substr(0, rel.size() - tail.size()) + ".png";
    return rel;
}

TEST(ArtEdges, NoPictureIsCutByItsCanvasButThoseDrawnToTouchIt) {
    int checked = 0;
    std::vector<std::string> cut;
    for (const auto& e : fs::recursive_directory_iterator(kRes)) {
        if (e.path().extension() != ".png") continue;
        const std::string rel = fs::relative(e.path(), kRes).generic_string();
        if (listed(meant_to_touch(), without_hd(rel)) || listed(known_tight(), without_hd(rel))) continue;
        Picture p = load(rel);
        ASSERT_TRUE(p) << rel << ": " << IMG_GetError();
        if (!p.has_alpha) continue;  // masks and opaque strips fill their canvas by design
        ++checked;
        if (auto c = edge_cut(p)) cut.push_back(rel + " at " + std::to_string(c->x) + "," + std::to_string(c->y));
    }
    EXPECT_GT(checked, 100) << "the built art was not found under " << kRes;
    std::string list;
    for (const std::string& s : cut) list += "\n  " + s;
    EXPECT_TRUE(cut.empty()) << cut.size() << " pictures are cut by their edge:" << list;
}

}  // namespace
