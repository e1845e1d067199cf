// The patients' fixed tables: the pet catalogue, the disease table and the props' measures.
#include <map>

#include "patients/lib_pets.hpp"

namespace lib_pets {

namespace {

// Every pet keeps the first cat's face and body proportions, so that the symptom spots land on
// its fur whatever its kind; only the head differs per kind (the monkey's side ears and the
// rabbit's long ears need a wider or taller picture, shared with the kind's head shadow).
struct HeadSize {
    // Size of the head picture and its anchor point, both in picture pixels. All three sizes put
    // the anchor 5 px above the lower edge (168 of 173, 245 of 250), so a taller head grows
    // upwards from the same neck point.
    double w, h, anchor_px, anchor_py;
};
// Falls through to the cat's measures for "dog" and also for a kind not listed here.
HeadSize head_size(const std::string& kind) {
    if (kind == "monkey") return {215, 173, 107, 168};
    if (kind == "rabbit") return {215, 250, 107, 245};
    return {195, 173, 92, 168};
}

// Anchors are fractions of the picture, 0.5 being its middle, so a pivot measured in pixels must
// be divided by the picture's size before it is passed in.
ImagePart part(std::string image, double w, double h, double x = 0, double y = 0, double ax = 0.5, double ay = 0.5) {
    ImagePart p;
    p.image = std::move(image);
    p.width = w;
    p.height = h;
    p.x = x;
    p.y = y;
    p.anchor_x = ax;
    p.anchor_y = ay;
    return p;
}

// kind_no: cat 1, dog 2, monkey 3, rabbit 4; n: the pet's number within its kind.
// shared_lids: the pet shows its left eyelid pictures on both eyes.
PetRow pet(int id, const std::string& kind, int kind_no, int n, bool shared_lids = false) {
    // The two numbers are joined without a separator: cat 2 gives "c12-" for its own pictures and
    // "c1-" for those shared by all cats. The scheme stays unambiguous while both numbers are
    // single digits.
    const std::string own = "c" + std::to_string(kind_no) + std::to_string(n) + "-";
    const std::string shared = "c" + std::to_string(kind_no) + "-";
    const HeadSize hs = head_size(kind);
    PetRow r;
    r.id = id;
    r.kind = kind;
    r.images_dir = "images/c_" + kind + "/";
    r.name = kind + "_" + std::to_string(n);
    // Head and shadow take the same size and the same anchor, so they lie exactly on each other
    // and stay so when both are turned by the same angle. For a cat the anchor is 92/195 and
    // 168/173, about 0.47 and 0.97.
    r.head = part(own + "head.png", hs.w, hs.h, 0, 0, hs.anchor_px / hs.w, hs.anchor_py / hs.h);
    r.head_shadow = part(shared + "head-shadow.png", hs.w, hs.h, 0, 0, hs.anchor_px / hs.w, hs.anchor_py / hs.h);
    r.body = part(own + "body.png", 142, 165, -2, 55);
    // The pivot sits at pixel (55, 10) of the tail picture. The decimal point matters: 10 / 93 in
    // whole numbers would be 0 and move the pivot to the edge.
    r.tail = part(own + "tail.png", 70, 93, 0, 94, 55.0 / 70, 10.0 / 93);
    // The paws pivot near their upper inner corners: the left picture close to its right edge, the
    // right picture close to its left edge.
    r.paw_left = part(own + "paw-left.png", 84, 85, -13, -7, 79.0 / 84, 5.0 / 85);
    r.paw_right = part(own + "paw-right.png", 80, 86, 15, -6, 6.0 / 80, 6.0 / 86);
    r.eyebrows = part(own + "eyebrow.png", 54, 13, 0, -105);
    r.eye_left = {-36, -71};
    r.eye_right = {36, -71};
    r.pupil = {shared + "eye.png", 37, 37};
    r.eyelid_half_left = {own + "eyelid11.png", 46, 41};
    // The left lids always come from the pet's own pictures. With shared_lids the right side names
    // the left files again, so "eyelid12.png" and "eyelid22.png" are not asked for.
    r.eyelid_half_right = {own + (shared_lids ? "eyelid11.png" : "eyelid12.png"), 46, 41};
    r.eyelid_closed_left = {own + "eyelid21.png", 46, 41};
    r.eyelid_closed_right = {own + (shared_lids ? "eyelid21.png" : "eyelid22.png"), 46, 41};
    r.mouth = {0, -50};
    r.paw_hi5_arm = part(own + "hi5-1.png", 65, 45, -56, 10);
    r.paw_hi5 = part(own + "hi5-2.png", 85, 80, -87, -18);
    return r;
}

// Rows are pushed in id order, from 1 to 16, which pet_row() relies on when it takes id - 1 as the
// index. Kind 3, number 2 gets id 4 * 2 + 2 = 10 and lands at index 9. Shared lids are set for cat
// 2 alone.
std::vector<PetRow> make_catalogue() {
    std::vector<PetRow> rows;
    const char* kinds[] = {"cat", "dog", "monkey", "rabbit"};
    for (int k = 1; k <= 4; ++k)
        for (int n = 1; n <= 4; ++n) rows.push_back(pet(4 * (k - 1) + n, kinds[k - 1], k, n, k == 1 && n == 2));
    return rows;
}

// The table's name also picks the bubble picture: "ears" gives "cloud_ears.png".
DiseaseRow disease(int id, std::string name) {
    DiseaseRow d;
    d.id = id;
    d.speech_bubble = {"cloud_" + name + ".png", 113, 94};
    // Moved last, because the bubble's file name above still reads it.
    d.name = std::move(name);
    return d;
}

// Sets the symptom flags that go with each disease; stomach sets none here. The returned order
// must follow the ids, as disease_row() finds a row by id - 1.
std::vector<DiseaseRow> make_diseases() {
    std::vector<DiseaseRow> t;
    DiseaseRow fever = disease(1, "fever");
    fever.red_eyes = fever.fever = true;
    DiseaseRow fall = disease(2, "fall");
    fall.branches = fall.thorns = fall.ticks = fall.caterpillars = fall.rash = true;
    DiseaseRow ears = disease(3, "ears");
    ears.ear_infection = true;
    DiseaseRow throat = disease(4, "throat");
    throat.sore_throat = true;
    DiseaseRow stomach = disease(5, "stomach");
    return {fever, fall, ears, throat, stomach};
}

// Derives the second file name by cutting the last four characters: "mask-left-ear-c1.png" gives
// "mask-left-ear-c1-hd.png". The name passed in must therefore end in a dot and a three-letter
// extension.
EarSide ear_side(const std::string& mask, double x, double y) {
    std::string hd = mask.substr(0, mask.size() - 4) + "-hd.png";
    return {mask, hd, x, y};
}

}  // namespace

// Built on the first call and kept for the rest of the run, so the row pointers handed out by
// pet_row() stay valid.
const std::vector<PetRow>& pet_catalogue() {
    static const std::vector<PetRow> rows = make_catalogue();
    return rows;
}

const std::vector<DiseaseRow>& disease_table() {
    static const std::vector<DiseaseRow> rows = make_diseases();
    return rows;
}

// These counts are written by hand and must change together with the loops of make_catalogue() and
// the list in make_diseases().
const int cnt_characters = 16;
const int cnt_diseases = 5;

// Ids start at 1: 16 gives the last row, while 0, negative numbers and 17 give nullptr.
const PetRow* pet_row(int id) {
    const auto& rows = pet_catalogue();
    return id >= 1 && id <= int(rows.size()) ? &rows[size_t(id - 1)] : nullptr;
}

const DiseaseRow* disease_row(int id) {
    const auto& rows = disease_table();
    return id >= 1 && id <= int(rows.size()) ? &rows[size_t(id - 1)] : nullptr;
}

// Six rows for the germ kinds 1..6 kept in the patient record. The splash has its own size, since
// it differs from the germ's: kind 3 is 38 by 46 and bursts into 58 by 35.
const std::vector<GermRow>& throat_germ_rows() {
    static const std::vector<GermRow> rows = {
        {"throat-germ1.png", 37, 48, "throat-germ1-splash.png", 54, 50},
        {"throat-germ2.png", 38, 43, "throat-germ2-splash.png", 37, 42},
        {"throat-germ3.png", 38, 46, "throat-germ3-splash.png", 58, 35},
        {"throat-germ4.png", 37, 43, "throat-germ4-splash.png", 39, 34},
        {"throat-germ5.png", 37, 48, "throat-germ5-splash.png", 39, 42},
        {"throat-germ6.png", 38, 43, "throat-germ6-splash.png", 41, 34},
    };
    return rows;
}

const std::vector<GermRow>& ear_germ_rows() {
    static const std::vector<GermRow> rows = {
        {"ear-germ1.png", 44, 44, "", 0, 0},
        {"ear-germ2.png", 45, 45, "", 0, 0},
    };
    return rows;
}

// The ear splashes form a list of their own, unlike the throat's, which are paired with their
// germs row by row.
const std::vector<ImageRef>& ear_germ_splashes() {
    static const std::vector<ImageRef> rows = {
        {"ear-germ-splash1.png", 42, 43},
        {"ear-germ-splash2.png", 44, 47},
    };
    return rows;
}

// Answers nullptr for an unknown kind. The map is static, so a returned pointer stays valid. The
// digit in the mask names is the same kind number that pet() uses.
const EarRow* ears_by_kind(const std::string& kind) {
    static const std::map<std::string, EarRow> rows = {
        {"cat",
         {"images/c_cat/",
          ear_side("mask-left-ear-c1.png", -67, -123),
          ear_side("mask-right-ear-c1.png", 78, -110),
          {0, 15, -30, 30, 0},
          {-15, 0, -30, 30, 0}}},
        {"dog",
         {"images/c_dog/",
          ear_side("mask-left-ear-c2.png", -46, -126),
          ear_side("mask-right-ear-c2.png", 46.5, -126.5),
          {-10, 10, -10, 10, 0},
          {-10, 10, -10, 10, 0}}},
        {"monkey",
         {"images/c_monkey/",
          ear_side("mask-left-ear-c3.png", -88, -69),
          ear_side("mask-right-ear-c3.png", 88.5, -68.75),
          {5, 15, -20, 20, 0},
          {-15, -5, -20, 20, 0}}},
        {"rabbit",
         {"images/c_rabbit/",
          ear_side("mask-left-ear-c4.png", -83, -125.5),
          ear_side("mask-right-ear-c4.png", 84, -125.5),
          {10, 30, -15, 15, 30},
          {-30, -10, -15, 15, -30}}},
    };
    auto it = rows.find(kind);
    return it == rows.end() ? nullptr : &it->second;
}

// The list sizes match the stick ids of the patient record: two branches and three thorns. The row
// helper gives one picture to both the in and the out state, and the same wound picture to all
// sticks.
const std::vector<StickRow>& stick_kinds(const std::string& kind) {
    auto row = [](const std::string& k, const std::string& image, double w, double h) {
        StickRow r;
        r.kind = k;
        r.image_in = r.image_out = image;
        r.image_wound = "dirt.png";
        r.width = w;
        r.height = h;
        return r;
    };
    static const std::vector<StickRow> branch = {row("branch", "branch1.png", 34, 26),
                                                 row("branch", "branch2.png", 38, 23)};
    static const std::vector<StickRow> thorn = {row("thorn", "leaf1.png", 24, 33), row("thorn", "leaf2.png", 24, 24),
                                                row("thorn", "leaf3.png", 32, 31)};
    // An unknown kind gets this empty list; it is static because the function returns a reference.
    static const std::vector<StickRow> none;
    if (kind == "branch") return branch;
    if (kind == "thorn") return thorn;
    return none;
}

}  // namespace lib_pets
