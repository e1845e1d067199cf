// The pet catalogue, the disease table and the prop measures, against each other and against the
// built art.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "patients/caterpillar_image_sheet.hpp"
#include "patients/lib_pets.hpp"
#include "tests/support/runtime.hpp"

using namespace lib_pets;

namespace {

// The pixel size of a PNG file from its header; {0, 0} when it cannot be read.
std::pair<int, int> png_size(const std::filesystem::path& p) {
    // Binary mode keeps the bytes as they are on platforms that translate line ends.
    std::ifstream f(p, std::ios::binary);
    unsigned char h[24] = {};
    // A missing file and one shorter than 24 bytes both end here. The {0, 0} then fails the size
    // checks of the callers.
    if (!f.read(reinterpret_cast<char*>(h), 24)) return {0, 0};
    // PNG stores its numbers with the highest byte first: the bytes 0, 0, 1, 4 give 256 + 4 = 260.
    // The casts come before the shifts because a byte of 128 or more, shifted by 24 as a signed
    // int, would not fit.
    auto be = [&](int i) {
        return int(uint32_t(h[i]) << 24 | uint32_t(h[i + 1]) << 16 | uint32_t(h[i + 2]) << 8 | h[i + 3]);
    };
    // After the 8 bytes of signature and the 8 of the first chunk's length and type come the width
    // at 16 and the height at 20.
    return {be(16), be(20)};
}

// The tables need no runtime; the art's folder is read from a fresh one.
struct Catalogue : support::RuntimeTest {
    std::filesystem::path res_root() {
        // The runtime must be started before the stage is asked for its folder.
        fresh({});
        return eng::stage().resource_root();
    }
};

TEST_F(Catalogue, SizesAndFixedRows) {
    EXPECT_EQ(cnt_characters, 16);
    EXPECT_EQ(cnt_diseases, 5);
    ASSERT_EQ(pet_catalogue().size(), 16u);
    ASSERT_EQ(disease_table().size(), 5u);
    // Ids count from 1, so 0 and the number after the last one give null instead of a row.
    EXPECT_EQ(pet_row(0), nullptr);
    EXPECT_EQ(pet_row(17), nullptr);
    EXPECT_EQ(disease_row(6), nullptr);

    const PetRow& c1 = *pet_row(1);
    EXPECT_EQ(c1.name, "cat_1");
    EXPECT_EQ(c1.images_dir, "images/c_cat/");
    EXPECT_EQ(c1.head.image, "c11-head.png");
    // Anchors are fractions of the picture's size, written here as pixels over the full length: 92
    // of 195 across, 168 of 173 down.
    EXPECT_DOUBLE_EQ(c1.head.anchor_x, 92.0 / 195);
    EXPECT_DOUBLE_EQ(c1.head.anchor_y, 168.0 / 173);
    EXPECT_EQ(c1.head_shadow.image, "c1-head-shadow.png");
    EXPECT_DOUBLE_EQ(c1.body.x, -2);
    EXPECT_DOUBLE_EQ(c1.body.y, 55);
    EXPECT_DOUBLE_EQ(c1.tail.anchor_x, 55.0 / 70);
    EXPECT_DOUBLE_EQ(c1.paw_left.x, -13);
    EXPECT_DOUBLE_EQ(c1.paw_right.anchor_y, 6.0 / 86);
    EXPECT_EQ(c1.eyelid_half_right.image, "c11-eyelid12.png");
    EXPECT_EQ(c1.eyelid_closed_right.image, "c11-eyelid22.png");
    EXPECT_DOUBLE_EQ(c1.paw_hi5.x, -87);
    EXPECT_DOUBLE_EQ(c1.mouth.y, -50);

    const PetRow& c2 = *pet_row(2);
    EXPECT_EQ(c2.name, "cat_2");
    EXPECT_EQ(c2.head.image, "c12-head.png");
    // The shadow's name carries the kind alone, "c1", so both cats use one file, while the head's
    // name carries the pet's number too.
    EXPECT_EQ(c2.head_shadow.image, "c1-head-shadow.png");
    EXPECT_EQ(c2.eyelid_half_right.image, "c12-eyelid11.png");  // left lids on both eyes
    EXPECT_EQ(c2.eyelid_closed_right.image, "c12-eyelid21.png");
    EXPECT_EQ(c2.pupil.image, "c1-eye.png");
}

TEST_F(Catalogue, RowsFollowTheKindOrderAndNaming) {
    const char* kinds[] = {"cat", "dog", "monkey", "rabbit"};
    std::set<std::string> names;
    for (const PetRow& r : pet_catalogue()) {
        // Ids run in blocks of four per kind. Id 6 gives k = 5 / 4 + 1 = 2 and n = 5 % 4 + 1 = 2,
        // so it is "dog_2" and its own files begin with "c22-".
        int k = (r.id - 1) / 4 + 1, n = (r.id - 1) % 4 + 1;
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.kind, kinds[k - 1]);
        EXPECT_EQ(r.name, r.kind + "_" + std::to_string(n));
        EXPECT_EQ(r.images_dir, "images/c_" + r.kind + "/");
        std::string own = "c" + std::to_string(k) + std::to_string(n) + "-";
        EXPECT_EQ(r.body.image, own + "body.png");
        EXPECT_EQ(r.paw_hi5_arm.image, own + "hi5-1.png");
        EXPECT_EQ(r.pupil.image, "c" + std::to_string(k) + "-eye.png");
        // The head shadow shares the head's measures.
        EXPECT_EQ(r.head_shadow.width, r.head.width);
        EXPECT_EQ(r.head_shadow.height, r.head.height);
        EXPECT_EQ(r.head_shadow.anchor_x, r.head.anchor_x);
        EXPECT_EQ(r.head_shadow.anchor_y, r.head.anchor_y);
        // The cat's proportions everywhere below the head.
        EXPECT_EQ(r.body.x, pet_row(1)->body.x);
        EXPECT_EQ(r.eye_left.x, -36);
        EXPECT_EQ(r.eye_right.x, 36);
        // A set drops duplicates, so the count of 16 after the loop proves that no two pets share
        // a name.
        names.insert(r.name);
    }
    EXPECT_EQ(names.size(), 16u);
}

TEST_F(Catalogue, DiseaseRowsSetTheirSymptoms) {
    struct Case {
        int id;
        const char* name;
        int symptoms;
    };
    for (Case c :
         {Case{1, "fever", 2}, Case{2, "fall", 5}, Case{3, "ears", 1}, Case{4, "throat", 1}, Case{5, "stomach", 0}}) {
        const DiseaseRow& d = *disease_row(c.id);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d.name, c.name);
        EXPECT_EQ(d.speech_bubble.image, std::string("cloud_") + c.name + ".png");
        EXPECT_EQ(d.speech_bubble.width, 113);
        EXPECT_EQ(d.speech_bubble.height, 94);
        // Each symptom that is set adds 1, so the sum is the number of symptoms in the row; fever
        // has 2 and stomach 0.
        int n = d.red_eyes + d.fever + d.ear_infection + d.sore_throat + d.branches + d.thorns + d.ticks +
                d.caterpillars + d.rash;
        EXPECT_EQ(n, c.symptoms);
    }
    // The sum does not tell which symptoms are set, so these lines name them for fever, ears and
    // throat.
    EXPECT_TRUE(disease_row(1)->red_eyes && disease_row(1)->fever);
    EXPECT_TRUE(disease_row(3)->ear_infection);
    EXPECT_TRUE(disease_row(4)->sore_throat);
}

TEST_F(Catalogue, PropTables) {
    EXPECT_EQ(throat_germ_rows().size(), 6u);
    EXPECT_EQ(ear_germ_rows().size(), 2u);
    EXPECT_EQ(stick_kinds("branch").size(), 2u);
    EXPECT_EQ(stick_kinds("thorn").size(), 3u);
    // An unknown kind of stick gives an empty list, while an unknown kind of pet gives null from
    // ears_by_kind().
    EXPECT_TRUE(stick_kinds("glass").empty());
    ASSERT_NE(ears_by_kind("rabbit"), nullptr);
    // The germs of the two ears are turned by the same angle in opposite directions.
    EXPECT_EQ(ears_by_kind("rabbit")->germs_left.rotation, 30);
    EXPECT_EQ(ears_by_kind("rabbit")->germs_right.rotation, -30);
    EXPECT_EQ(ears_by_kind("cat")->left.mask_hd, "mask-left-ear-c1-hd.png");
    EXPECT_EQ(ears_by_kind("snake"), nullptr);

    auto sheet = caterpillar_image_sheet::getSpriteSheetData();
    ASSERT_EQ(sheet.frames.size(), 6u);
    EXPECT_EQ(sheet.sheetContentWidth, 21);
    EXPECT_EQ(sheet.sheetContentHeight, 178);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(sheet.frames[i].x, 2);
        // Frames of 26 stand 30 apart, one below the other. The last begins at 2 + 150 = 152 and
        // ends at 178, the sheet's height; across, 2 + 19 = 21 is its width.
        EXPECT_EQ(sheet.frames[i].y, 2 + 30.0 * double(i));
        EXPECT_EQ(sheet.frames[i].width, 19);
        EXPECT_EQ(sheet.frames[i].height, 26);
    }
}

// Every file the tables name exists in the built art at the size the tables give.
TEST_F(Catalogue, EveryFileExistsAtItsSize) {
    auto root = res_root();
    // Without the art folder the test stops here with one message instead of failing for each
    // file.
    ASSERT_TRUE(std::filesystem::exists(root / "images")) << "the built art is missing in " << root;
    struct File {
        std::string path;
        double w, h;
    };
    // The expected files are gathered first and checked in one loop below, so a picture added to a
    // table is covered without a change here, as long as its table is walked.
    std::vector<File> files;
    auto add = [&](const std::string& dir, const std::string& image, double w, double h) {
        files.push_back({dir + image, w, h});
    };
    for (const PetRow& r : pet_catalogue()) {
        for (const ImagePart* p : {&r.head, &r.head_shadow, &r.body, &r.tail, &r.paw_left, &r.paw_right, &r.eyebrows,
                                   &r.paw_hi5_arm, &r.paw_hi5})
            add(r.images_dir, p->image, p->width, p->height);
        for (const ImageRef* p :
             {&r.pupil, &r.eyelid_half_left, &r.eyelid_half_right, &r.eyelid_closed_left, &r.eyelid_closed_right})
            add("images/expressions/", p->image, p->width, p->height);
    }
    // The bubble's size is written out here; the test of the disease rows holds the table to the
    // same 113 by 94.
    for (const DiseaseRow& d : disease_table()) add("images/reception/", d.speech_bubble.image, 113, 94);
    for (const GermRow& g : throat_germ_rows()) {
        add("images/throat/", g.image, g.width, g.height);
        add("images/throat/", g.splash, g.splash_width, g.splash_height);
    }
    for (const GermRow& g : ear_germ_rows()) add("images/ears/", g.image, g.width, g.height);
    for (const ImageRef& s : ear_germ_splashes()) add("images/ears/", s.image, s.width, s.height);
    // These kinds must match those stick_kinds() knows: a misspelt one would give an empty list
    // and check nothing.
    for (const char* kind : {"branch", "thorn"})
        for (const StickRow& s : stick_kinds(kind)) {
            add("images/fall/", s.image_in, s.width, s.height);
            add("images/fall/", s.image_wound, s.wound_width, s.wound_height);
        }
    // rfind() from position 0 finds "eye" at the very start of the name or not at all. Names that
    // begin with it are 46 by 41, the mouths 40 by 31.
    for (const char* f : {"eye-white.png", "eye-red.png", "eye-line.png", "mouth1.png", "mouth2.png", "mouth3.png",
                          "mouth4.png", "mouth5.png"})
        add("images/expressions/", f, std::string(f).rfind("eye", 0) == 0 ? 46 : 40,
            std::string(f).rfind("eye", 0) == 0 ? 41 : 31);
    add("images/fall/", "rash.png", 22, 19);
    add("images/fall/", "balm-drop.png", 22, 19);
    for (const char* f : {"tick1.png", "tick2.png", "tick3.png"}) add("images/fall/", f, 14, 15);
    add("images/fall/", "caterpillar_image_sheet.png", 21, 178);
    add("images/fever/", "fever-redness.png", 105, 45);
    for (const File& f : files) {
        SCOPED_TRACE(f.path);
        // A file that cannot be read comes back as 0 by 0 and fails both comparisons. The loop
        // goes on, so one run reports every wrong file.
        auto size = png_size(root / f.path);
        EXPECT_EQ(size.first, int(f.w));
        EXPECT_EQ(size.second, int(f.h));
    }
    // Masks come in pairs, the "-hd" one at twice the pixels.
    std::vector<std::string> masks = {"images/expressions/mask-eye", "images/expressions/mask-mouth5"};
    for (const char* kind : {"cat", "dog", "monkey", "rabbit"}) {
        const EarRow& e = *ears_by_kind(kind);
        for (const EarSide* s : {&e.left, &e.right}) {
            // Cuts the four characters of ".png": "mask-left-ear-c1.png" becomes
            // "mask-left-ear-c1", and its partner must be "mask-left-ear-c1-hd.png".
            masks.push_back(e.images_dir + s->mask.substr(0, s->mask.size() - 4));
            EXPECT_EQ(s->mask_hd, s->mask.substr(0, s->mask.size() - 4) + "-hd.png");
        }
    }
    for (const std::string& m : masks) {
        SCOPED_TRACE(m);
        auto one = png_size(root / (m + ".png"));
        auto two = png_size(root / (m + "-hd.png"));
        // Needed because two missing files would both measure 0, and 0 is twice 0.
        EXPECT_GT(one.first, 0);
        EXPECT_EQ(two.first, 2 * one.first);
        EXPECT_EQ(two.second, 2 * one.second);
    }
}

}  // namespace
