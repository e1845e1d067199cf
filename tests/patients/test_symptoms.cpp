// The symptom layout: the spot tables, the lists drawn into the patient record and kept there.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "engine/runtime.hpp"
#include "engine/screen.hpp"
#include "engine/sprite.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "tests/support/shots.hpp"
#include "patients/lib_pets.hpp"
#include "patients/lib_pets_gestures.hpp"
#include "patients/symptoms.hpp"
#include "tests/support/runtime.hpp"

using namespace symptoms;
using patients::CaterpillarEntry;
using patients::PatientRecord;
using patients::StickEntry;

namespace {

// Draws symptom layouts into patient records, then builds whole characters from such records and
// compares what they show. The layout tests need only the random source: a list not yet in the
// record is drawn and stored, while one already there is returned as it stands. The character
// tests share a record with the pet, so the first build fills it and later builds must reproduce
// it. For that comparison the display tree is dumped as lines of text, with or without the parts
// that are drawn anew each time.
struct SymptomLayoutTest : support::RuntimeTest {
    void SetUp() override { fresh({}); }
};

TEST_F(SymptomLayoutTest, SpotTables) {
    EXPECT_EQ(stick_positions("branch").size(), 5u);
    EXPECT_EQ(stick_positions("thorn").size(), 10u);
    EXPECT_TRUE(stick_positions("glass").empty());
    EXPECT_EQ(caterpillar_positions().size(), 8u);
    EXPECT_EQ(tick_positions().size(), 7u);
    EXPECT_EQ(rash_positions().size(), 13u);

    // Spots are counted from 1, so this is the table's second row; 0 and anything past the end
    // give null, as checked below.
    const Spot* s = spot_at(stick_positions("thorn"), 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->x, -67);
    EXPECT_EQ(s->y, 43);
    EXPECT_EQ(s->r, -70);
    EXPECT_EQ(s->group, "paw_left");
    s = spot_at(caterpillar_positions(), 1);
    EXPECT_EQ(s->group, "head");
    EXPECT_EQ(s->r, 40);
    // An empty group means the spot belongs to no body part; a prop there goes into the front
    // layer.
    EXPECT_EQ(spot_at(caterpillar_positions(), 8)->group, "");
    EXPECT_EQ(spot_at(rash_positions(), 10)->group, "head");
    EXPECT_EQ(spot_at(rash_positions(), 11)->group, "");
    EXPECT_EQ(spot_at(tick_positions(), 0), nullptr);
    EXPECT_EQ(spot_at(tick_positions(), 8), nullptr);
}

// Every new list has the asked length (cut to the spots), distinct spots inside the table, and
// a second call on the same record gives the same list whatever count it asks.
TEST_F(SymptomLayoutTest, NewListsAreDistinctClampedAndKept) {
    struct Case {
        std::string what;
        // No count asks for the whole table, a negative one gives an empty list, and one above the
        // table is cut to its size.
        std::optional<int> n;
        size_t want;
    };
    const Case cases[] = {
        {"branch", 3, 3},       {"branch", 9, 5},        {"branch", std::nullopt, 5},
        {"branch", -2, 0},      {"thorn", 4, 4},         {"thorn", 30, 10},
        {"caterpillars", 2, 2}, {"caterpillars", 12, 8}, {"caterpillars", std::nullopt, 8},
        {"ticks", 3, 3},        {"ticks", 20, 7},        {"ticks", std::nullopt, 7},
        {"rash", 8, 8},         {"rash", 99, 13},        {"rash", 0, 0},
    };
    for (int seed = 1; seed <= 20; ++seed) {
        for (const Case& c : cases) {
            // Seeding before every case makes its result independent of the cases run before it.
            eng::rt().random.seed(uint32_t(seed));
            PatientRecord rec;
            std::vector<int> spots;
            size_t table = 0;
            if (c.what == "branch" || c.what == "thorn") {
                auto* l = layout_sticks(rec, c.what, c.n);
                ASSERT_NE(l, nullptr);
                for (const StickEntry& e : *l) {
                    spots.push_back(e.pos_id);
                    EXPECT_EQ(e.t, c.what);
                    EXPECT_TRUE(usable(e));
                    ASSERT_TRUE(e.x_scale.has_value());
                    EXPECT_TRUE(*e.x_scale == 1 || *e.x_scale == -1);
                }
                table = stick_positions(c.what).size();
                // Copied because the second call returns the record's own list; compared with
                // itself, a change made in place would go unseen.
                auto copy = *l;
                EXPECT_EQ(*layout_sticks(rec, c.what, 1), copy);
                EXPECT_EQ(*rec.sticks(c.what), copy);
            } else if (c.what == "caterpillars") {
                auto& l = layout_caterpillars(rec, c.n);
                for (const CaterpillarEntry& e : l) {
                    // For caterpillars the entry's id is the spot, not the colour.
                    spots.push_back(e.id);
                    EXPECT_TRUE(usable(e));
                    ASSERT_TRUE(e.x_scale.has_value());
                }
                table = 8;
                auto copy = l;
                EXPECT_EQ(layout_caterpillars(rec, 1), copy);
            } else {
                // Ticks and rash need no more than spot numbers, so one branch serves both.
                auto& l = c.what == "ticks" ? layout_ticks(rec, c.n) : layout_rash(rec, c.n);
                spots = l;
                table = c.what == "ticks" ? 7 : 13;
                auto copy = l;
                EXPECT_EQ(c.what == "ticks" ? layout_ticks(rec, 2) : layout_rash(rec, 2), copy);
            }
            EXPECT_EQ(spots.size(), c.want) << c.what;
            // The set drops repeats, so equal sizes mean that no spot was used twice.
            std::set<int> distinct(spots.begin(), spots.end());
            EXPECT_EQ(distinct.size(), spots.size()) << c.what;
            for (int s : spots) {
                EXPECT_GE(s, 1);
                EXPECT_LE(size_t(s), table);
            }
        }
    }
}

TEST_F(SymptomLayoutTest, ARecordListIsTheLayoutOnlyMissingFlipsAreDrawn) {
    PatientRecord rec;
    // The second entry has no flip and the third no type. The call fills both in, taking the type
    // from the list's name, and keeps all three entries although two were asked for.
    rec.branch = std::vector<StickEntry>{{1, 2, "branch", -1}, {4, 1, "branch", std::nullopt}, {5, 1, "", 1}};
    auto* l = layout_sticks(rec, "branch", 2);
    ASSERT_EQ(l->size(), 3u);
    EXPECT_EQ((*l)[0], (StickEntry{1, 2, "branch", -1}));
    EXPECT_EQ((*l)[1].pos_id, 4);
    ASSERT_TRUE((*l)[1].x_scale.has_value());
    EXPECT_EQ((*l)[2].t, "branch");
    // An unknown type has no list in the record, hence null rather than an empty list.
    EXPECT_EQ(layout_sticks(rec, "glass"), nullptr);

    rec.caterpillars = std::vector<CaterpillarEntry>{{3, 2, std::nullopt}};
    auto& c = layout_caterpillars(rec, 3);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].id, 3);
    EXPECT_TRUE(c[0].x_scale.has_value());

    rec.ticks = std::vector<int>{};
    EXPECT_TRUE(layout_ticks(rec, 3).empty());  // an empty list is a layout of no ticks
}

TEST_F(SymptomLayoutTest, EntriesWithoutARowAreNotUsable) {
    // The fields are spot, kind, type and flip: branches allow spots 1..5 with kinds 1..2, and
    // thorns accept spot 10 with kind 3.
    EXPECT_TRUE(usable(StickEntry{5, 2, "branch", 1}));
    EXPECT_FALSE(usable(StickEntry{6, 1, "branch", 1}));  // no 6th branch position
    EXPECT_FALSE(usable(StickEntry{2, 3, "branch", 1}));  // two branch kinds only
    EXPECT_TRUE(usable(StickEntry{10, 3, "thorn", 1}));
    EXPECT_FALSE(usable(StickEntry{0, 1, "thorn", 1}));
    EXPECT_FALSE(usable(StickEntry{1, 1, "glass", 1}));
    // Here the fields are spot, colour and flip, with spots up to 8 and colours 1 and 2.
    EXPECT_TRUE(usable(CaterpillarEntry{8, 2, 1}));
    EXPECT_FALSE(usable(CaterpillarEntry{9, 1, 1}));
    EXPECT_FALSE(usable(CaterpillarEntry{1, 3, 1}));
    EXPECT_TRUE(usable_side("right"));
    EXPECT_FALSE(usable_side("middle"));
}

TEST_F(SymptomLayoutTest, InfectedEarsOneOrBothAboutTwentyNineInAHundred) {
    int both = 0, left_first = 0;
    const int n = 4000;
    for (int k = 0; k < n; ++k) {
        PatientRecord rec;
        auto& sides = layout_infected_ears(rec);
        ASSERT_GE(sides.size(), 1u);
        ASSERT_LE(sides.size(), 2u);
        if (sides.size() == 2) {
            ++both;
            EXPECT_NE(sides[0], sides[1]);
        }
        if (sides[0] == "left") ++left_first;
        // The second call must return the stored sides without drawing again.
        EXPECT_EQ(layout_infected_ears(rec), sides);
    }
    // With 4000 records the standard deviation of this share is about sqrt(0.29 * 0.71 / 4000) =
    // 0.007, so the tolerance of 0.03 is some four of them.
    EXPECT_NEAR(double(both) / n, 0.29, 0.03);
    EXPECT_NEAR(double(left_first) / n, 0.5, 0.03);
}

// --- On the patient character ---------------------------------------------------------------

using Patient = lib_pets::Character;

// The character shares the record and writes the drawn layout into it, so calling this again with
// the same record is a rebuild.
std::shared_ptr<Patient> build(const std::shared_ptr<PatientRecord>& rec) { return lib_pets::new_character(rec); }

// One line per display object, path first. Without `all`, only what a rebuild keeps: the germs
// inside an ear, the throat germs' places and a caterpillar's tilt are left out.
// The rash's balm drop lies at a new angle every build too.
void dump(const eng::DisplayObject& o, const std::string& path, bool all, std::vector<std::string>& out) {
    std::string p = path + "/" + (o.name.empty() ? o.kind_name() : o.name);
    bool ear_germ = o.name.rfind("ear_germ_", 0) == 0;
    bool throat_germ = o.name.rfind("throat_germ_", 0) == 0;
    bool caterpillar =
        o.name.rfind("caterpillar_", 0) == 0 || (o.name == "balm" && path.find("/rash_") != std::string::npos);
    // Returns before anything is written, so the germ's children are left out with it and the line
    // count does not depend on them.
    if (ear_germ && !all) return;
    std::ostringstream l;
    l << p << " " << o.kind_name() << " vis=" << o.isVisible << " sx=" << o.xScale << " sy=" << o.yScale;
    // A throat germ keeps its line, scale and picture in the short form; only its place is
    // dropped.
    if (all || !throat_germ) l << " x=" << o.x << " y=" << o.y;
    if (all || !caterpillar) l << " r=" << o.rotation;
    if (auto* img = dynamic_cast<const eng::ImageObject*>(&o)) l << " " << img->file;
    out.push_back(l.str());
    if (o.is_group())
        for (const auto& c : static_cast<const eng::Group&>(o).children()) dump(*c, p, all, out);
}
std::vector<std::string> tree(const std::shared_ptr<Patient>& c, bool all) {
    std::vector<std::string> out;
    dump(*c->view, "", all, out);
    return out;
}

// Sound and music are switched off in the session before any pet is built. The tests that need
// pictures assert has_art first, so absent art fails with a clear message instead of many odd
// differences.
struct SymptomPatientTest : support::RuntimeTest {
    void SetUp() override {
        fresh({});
        frame::session() = eng::Value::record({{"sound", false}, {"music", false}});
    }
    static bool has_art() {
        return std::filesystem::exists(std::filesystem::path(eng::stage().resource_root()) / "images/fall");
    }
};

// Gives the first pet of that kind in the catalogue, or pet 1 if the kind is not there.
int pet_of_kind(const std::string& kind) {
    for (const auto& r : lib_pets::pet_catalogue())
        if (r.kind == kind) return r.id;
    return 1;
}

// For every disease and kind: the first build draws and stores the layout, a rebuild from the
// record shows the same kept layout, and over a few rebuilds what is drawn anew does change.
TEST_F(SymptomPatientTest, ARebuildKeepsTheLayoutAndDrawsTheRestAnew) {
    ASSERT_TRUE(has_art()) << "the built art is missing";
    for (int disease = 1; disease <= 5; ++disease) {
        for (const char* kind : {"cat", "dog", "monkey", "rabbit"}) {
            SCOPED_TRACE(std::string(kind) + " disease " + std::to_string(disease));
            auto rec = std::make_shared<PatientRecord>();
            rec->id = pet_of_kind(kind);
            rec->disease_id = disease;
            rec->mouth = "sad";
            rec->eyes = "half";
            auto first = build(rec);
            // A copy, since later builds work on the same shared record and could change it in
            // place.
            PatientRecord stored = *rec;
            // Each list is an optional that only its own disease fills: 3 the ears, 4 the throat
            // germs, 2 the five fall lists. Diseases 1 and 5 leave them all unset.
            EXPECT_EQ(stored.infected_ears.has_value(), disease == 3);
            EXPECT_EQ(stored.throat_germs.has_value(), disease == 4);
            for (bool on : {stored.branch.has_value(), stored.thorn.has_value(), stored.rash.has_value(),
                            stored.ticks.has_value(), stored.caterpillars.has_value()})
                EXPECT_EQ(on, disease == 2);
            if (disease == 2) {
                EXPECT_GE(stored.branch->size(), 2u);
                EXPECT_LE(stored.branch->size(), 4u);
                EXPECT_GE(stored.rash->size(), 6u);
                EXPECT_LE(stored.rash->size(), 8u);
                EXPECT_GE(stored.ticks->size(), 2u);
                EXPECT_LE(stored.ticks->size(), 3u);
                EXPECT_GE(stored.caterpillars->size(), 2u);
                EXPECT_LE(stored.caterpillars->size(), 3u);
            }
            if (disease == 5) {
                for (const char* k : {"fever", "infected_ear_left", "infected_ear_right", "stick_branch_1", "tick_1"})
                    EXPECT_FALSE(first->items.has(k));
            }
            // The clock does not move in this test, so differences between dumps come from
            // building and not from animation.
            auto kept = tree(first, false);
            auto full = tree(first, true);
            // One differing rebuild out of six is enough, because a single draw may repeat the
            // earlier one by chance.
            bool anew_differs = false;
            for (int k = 0; k < 6; ++k) {
                auto again = build(rec);
                auto now = tree(again, false);
                EXPECT_EQ(now.size(), kept.size());
                // The shorter length guards the indexing when the sizes differ, which the check
                // above has already reported. The loop stops at the first differing line, as one
                // shift would make all later ones differ.
                for (size_t l = 0; l < std::min(now.size(), kept.size()); ++l)
                    if (now[l] != kept[l]) {
                        ADD_FAILURE() << now[l] << "\n  was " << kept[l];
                        break;
                    }
                EXPECT_EQ(rec->branch, stored.branch);
                EXPECT_EQ(rec->thorn, stored.thorn);
                EXPECT_EQ(rec->caterpillars, stored.caterpillars);
                EXPECT_EQ(rec->ticks, stored.ticks);
                EXPECT_EQ(rec->rash, stored.rash);
                EXPECT_EQ(rec->infected_ears, stored.infected_ears);
                EXPECT_EQ(rec->throat_germs, stored.throat_germs);
                if (tree(again, true) != full) anew_differs = true;
                again->destroy();
            }
            // Fever and stomach patients have nothing drawn anew.
            EXPECT_EQ(anew_differs, disease >= 2 && disease <= 4);
            first->destroy();
        }
    }
}

TEST_F(SymptomPatientTest, FallPropsSitWhereTheirSpotsSayWithDirtUnderEachStick) {
    ASSERT_TRUE(has_art()) << "the built art is missing";
    auto rec = std::make_shared<PatientRecord>();
    rec->id = 1;
    rec->disease_id = 2;
    // The lists are given, so nothing about the spots is random. Item keys follow the place in the
    // list, not the spot: the branch on spot 5 becomes stick_branch_2.
    rec->branch = std::vector<StickEntry>{{1, 1, "branch", -1}, {5, 2, "branch", 1}};
    rec->thorn =
        std::vector<StickEntry>{{3, 1, "thorn", 1}, {7, 3, "thorn", -1}, {10, 2, "thorn", 1}, {11, 1, "thorn", 1}};
    rec->caterpillars = std::vector<CaterpillarEntry>{{1, 2, -1}, {8, 1, 1}, {9, 1, 1}};
    rec->ticks = std::vector<int>{2, 4, 0};
    rec->rash = std::vector<int>{13, 14};
    auto c = build(rec);
    // Entries without a row are skipped: the 11th thorn position, caterpillar spot 9, tick 0, rash 14.
    EXPECT_FALSE(c->items.has("stick_thorn_4"));
    EXPECT_FALSE(c->items.has("caterpillar_3"));
    EXPECT_FALSE(c->items.has("tick_3"));
    EXPECT_FALSE(c->items.has("rash_2"));
    // Two branches and three usable thorns make five patches; the skipped thorn does not count.
    EXPECT_EQ(c->PetSymptoms::wounds_id, 5);

    auto branch = c->items["stick_branch_1"].as<lib_pets::Stick>();
    ASSERT_TRUE(branch);
    EXPECT_EQ(branch->view->parent(), c->groups["paw_left"].get().get());
    EXPECT_EQ(branch->view->x, -58);
    EXPECT_EQ(branch->view->rotation, -15);
    // The flip of -1 comes from the record, while place and rotation come from the spot table.
    EXPECT_EQ(branch->view->xScale, -1);
    EXPECT_EQ(branch->tool, "tweezers");
    EXPECT_EQ(branch->idx, "stick_branch_1");
    EXPECT_EQ(branch->id, 1);
    EXPECT_EQ(c->items["stick_branch_2"]->parent(), c->layers["front"].get().get());
    // Patches 1, 2 under the branches, 3..5 under the thorns, each directly below its stick.
    const char* sticks[] = {"stick_branch_1", "stick_branch_2", "stick_thorn_1", "stick_thorn_2", "stick_thorn_3"};
    // The patches are numbered through both stick types, so patch n belongs to sticks[n - 1];
    // patch 3 lies under stick_thorn_1.
    for (int n = 1; n <= 5; ++n) {
        auto* w = c->items.find("stick_wound_" + std::to_string(n));
        ASSERT_NE(w, nullptr) << n;
        eng::Obj wound = w->display(), stick = c->items[sticks[n - 1]].display();
        ASSERT_EQ(wound->parent(), stick->parent());
        const auto& kids = wound->parent()->children();
        auto wi = std::find(kids.begin(), kids.end(), wound) - kids.begin();
        auto si = std::find(kids.begin(), kids.end(), stick) - kids.begin();
        // Children are drawn in order, so the index just before the stick means directly below it,
        // with nothing in between.
        EXPECT_EQ(wi + 1, si) << n;
        // The patch shares the stick's place, rotation and flip, or it would show beside a turned
        // or mirrored stick.
        EXPECT_EQ(wound->x, stick->x);
        EXPECT_EQ(wound->rotation, stick->rotation);
        EXPECT_EQ(wound->xScale, stick->xScale);
        EXPECT_EQ(wound->fields["name"].as_text(), "stick_wound");
    }
    auto cat = c->items["caterpillar_1"].as<lib_pets::Caterpillar>();
    EXPECT_EQ(cat->view->parent(), c->groups["head"].get().get());
    // Spot 1 has a rotation of 40, and the tilt drawn at each build stays within 15 of it: 25..55.
    EXPECT_GE(cat->view->rotation, 25);
    EXPECT_LE(cat->view->rotation, 55);
    EXPECT_EQ(cat->color_id, 2);
    auto tick = c->items["tick_1"].as<lib_pets::Tick>();
    EXPECT_EQ(tick->view->parent(), c->groups["head"].get().get());
    // A tick's id is its spot number, and its data carries that spot's coordinates.
    EXPECT_EQ(tick->id, 2);
    EXPECT_EQ(tick->data["x"].as_number(), -53);
    // Within the front layer, later setters lie on top: caterpillars above ticks above rash.
    const auto& front = c->layers["front"].get()->children();
    // Gives the position among the front layer's children, where a higher one is drawn later and
    // so on top.
    auto at = [&](const std::string& k) {
        return std::find(front.begin(), front.end(), c->items[k].display()) - front.begin();
    };
    EXPECT_LT(at("stick_thorn_2"), at("rash_1"));
    EXPECT_LT(at("rash_1"), at("tick_2"));
    EXPECT_LT(at("tick_2"), at("caterpillar_2"));
}

TEST_F(SymptomPatientTest, HeadOnlyFallPatientPutsPawPropsIntoTheFront) {
    ASSERT_TRUE(has_art()) << "the built art is missing";
    auto rec = std::make_shared<PatientRecord>();
    rec->id = 3;
    rec->disease_id = 2;
    // With only the head built there is no paw to hold the stick, so it falls back to the front
    // layer and keeps the coordinates of its spot.
    rec->head_only = true;
    rec->branch = std::vector<StickEntry>{{3, 1, "branch", 1}};
    auto c = build(rec);
    auto stick = c->items["stick_branch_1"].display();
    EXPECT_EQ(stick->parent(), c->layers["front"].get().get());
    EXPECT_EQ(stick->x, 54);
    EXPECT_EQ(stick->y, 11);
}

TEST_F(SymptomPatientTest, FeverGlowPulsesAndEarsSitOnTheirPoints) {
    ASSERT_TRUE(has_art()) << "the built art is missing";
    auto rec = std::make_shared<PatientRecord>();
    rec->id = pet_of_kind("rabbit");
    rec->disease_id = 1;
    auto c = build(rec);
    auto glow = c->items["fever"].display();
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->parent(), c->groups["head"].get().get());
    EXPECT_EQ(glow->y, -120);
    // The pulse stretches x first and y later, so the two scales are read at different times.
    eng::rt().advance(130);
    EXPECT_GT(glow->xScale, 1.05);
    eng::rt().advance(500);
    EXPECT_GT(glow->yScale, 1.05);
    // The glow is only hidden and stays in place, unlike the ears further down, which are removed
    // from the items.
    c->set_fever(false);
    EXPECT_FALSE(glow->isVisible);

    auto ears = std::make_shared<PatientRecord>();
    ears->id = pet_of_kind("rabbit");
    ears->disease_id = 3;
    // "middle" is not a usable side and is skipped; the order of the other two does not matter.
    ears->infected_ears = std::vector<std::string>{"right", "left", "middle"};
    auto e = build(ears);
    auto right = e->items["infected_ear_right"].as<lib_pets::InfectedEar>();
    ASSERT_TRUE(right);
    EXPECT_EQ(right->view->x, 84);
    EXPECT_EQ(right->view->y, -125.5);
    EXPECT_TRUE(e->items.has("infected_ear_left"));
    size_t germs = 0;
    // Each comparison adds 0 or 1, so this counts the germ keys and ignores other items in the
    // ear.
    for (auto& k : right->items.keys()) germs += k.rfind("ear_germ_", 0) == 0;
    EXPECT_GE(germs, 2u);
    EXPECT_LE(germs, 3u);
    e->set_ear_infection(false);
    EXPECT_FALSE(e->items.has("infected_ear_left"));
    EXPECT_FALSE(e->items.has("infected_ear_right"));
}

// One patient per disease on a phone-sized screen, written for looking at.
TEST_F(SymptomPatientTest, ScreenshotOfEachDisease) {
    for (int disease = 1; disease <= 5; ++disease) {
        support::RuntimeOptions o;
        o.screen_w = 540;
        o.screen_h = 960;
        // This replaces the runtime from SetUp, so the session and the picture suffix are set
        // again afterwards, and before the pet is built, since its picture files depend on the
        // suffix.
        fresh(o);
        frame::session() = eng::Value::record({{"sound", false}});
        frame::globals().suffix = eng::stage().metrics().wants_hd() ? "-hd" : "";
        ASSERT_TRUE(has_art()) << "the built art is missing";
        eng::stage().background = {0.31f, 0.78f, 0.89f, 1};
        auto rec = std::make_shared<PatientRecord>();
        // Varies the pet along with the disease: 4 * (disease - 1) % 16 gives 0, 4, 8, 12, 0, and
        // adding 1 + disease % 4 makes the ids 2, 7, 12, 13 and 2.
        rec->id = 4 * (disease - 1) % 16 + 1 + disease % 4;
        rec->disease_id = disease;
        rec->mouth = "sad";
        auto c = build(rec);
        c->view->x = 160;
        c->view->y = 290;
        c->show_dialog(0);
        eng::rt().advance(400);
        const support::Shot shot = support::take_shot("disease_" + std::to_string(disease));
        ASSERT_TRUE(shot) << shot.file;
        // Looks within the pet's own bounds, so a picture that shows nothing but background there
        // fails.
        EXPECT_TRUE(support::shows_art(shot, c->view->content_bounds())) << disease;
        c->destroy();
    }
}

}  // namespace
