// The symptom layout: the spot tables, the lists drawn into the patient record and kept there.
#include <gtest/gtest.h>

#include <set>

#include "engine/runtime.hpp"
#include "patients/symptoms.hpp"

using namespace symptoms;
using patients::CaterpillarEntry;
using patients::PatientRecord;
using patients::StickEntry;

namespace {

struct SymptomLayoutTest : ::testing::Test {
    void SetUp() override { eng::Runtime::reset(); }
    void TearDown() override { eng::Runtime::reset(); }
};

TEST_F(SymptomLayoutTest, SpotTables) {
    EXPECT_EQ(stick_positions("branch").size(), 5u);
    EXPECT_EQ(stick_positions("thorn").size(), 10u);
    EXPECT_TRUE(stick_positions("glass").empty());
    EXPECT_EQ(caterpillar_positions().size(), 8u);
    EXPECT_EQ(tick_positions().size(), 7u);
    EXPECT_EQ(rash_positions().size(), 13u);

    const Spot* s = spot_at(stick_positions("thorn"), 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->x, -67);
    EXPECT_EQ(s->y, 43);
    EXPECT_EQ(s->r, -70);
    EXPECT_EQ(s->group, "paw_left");
    s = spot_at(caterpillar_positions(), 1);
    EXPECT_EQ(s->group, "head");
    EXPECT_EQ(s->r, 40);
    EXPECT_EQ(spot_at(caterpillar_positions(), 8)->group, "");
    EXPECT_EQ(spot_at(rash_positions(), 10)->group, "head");
    EXPECT_EQ(spot_at(rash_positions(), 11)->group, "");
    EXPECT_EQ(spot_at(tick_positions(), 0), nullptr);
    EXPECT_EQ(spot_at(tick_positions(), 8), nullptr);
}

// Every new list has the asked length (cut to the spots), distinct spots inside the table, and
// a second call on the same record gives the same list whatever count it asks.
TEST_F(SymptomLayoutTest, NewListsAreDistinctClampedAndKept) {
    struct Case { std::string what; std::optional<int> n; size_t want; };
    const Case cases[] = {
        {"branch", 3, 3}, {"branch", 9, 5}, {"branch", std::nullopt, 5}, {"branch", -2, 0},
        {"thorn", 4, 4},  {"thorn", 30, 10},
        {"caterpillars", 2, 2}, {"caterpillars", 12, 8}, {"caterpillars", std::nullopt, 8},
        {"ticks", 3, 3}, {"ticks", 20, 7}, {"ticks", std::nullopt, 7},
        {"rash", 8, 8}, {"rash", 99, 13}, {"rash", 0, 0},
    };
    for (int seed = 1; seed <= 20; ++seed) {
        for (const Case& c : cases) {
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
                auto copy = *l;
                EXPECT_EQ(*layout_sticks(rec, c.what, 1), copy);
                EXPECT_EQ(*rec.sticks(c.what), copy);
            } else if (c.what == "caterpillars") {
                auto& l = layout_caterpillars(rec, c.n);
                for (const CaterpillarEntry& e : l) {
                    spots.push_back(e.id);
                    EXPECT_TRUE(usable(e));
                    ASSERT_TRUE(e.x_scale.has_value());
                }
                table = 8;
                auto copy = l;
                EXPECT_EQ(layout_caterpillars(rec, 1), copy);
            } else {
                auto& l = c.what == "ticks" ? layout_ticks(rec, c.n) : layout_rash(rec, c.n);
                spots = l;
                table = c.what == "ticks" ? 7 : 13;
                auto copy = l;
                EXPECT_EQ(c.what == "ticks" ? layout_ticks(rec, 2) : layout_rash(rec, 2), copy);
            }
            EXPECT_EQ(spots.size(), c.want) << c.what;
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
    rec.branch = std::vector<StickEntry>{{1, 2, "branch", -1}, {4, 1, "branch", std::nullopt}, {5, 1, "", 1}};
    auto* l = layout_sticks(rec, "branch", 2);
    ASSERT_EQ(l->size(), 3u);
    EXPECT_EQ((*l)[0], (StickEntry{1, 2, "branch", -1}));
    EXPECT_EQ((*l)[1].pos_id, 4);
    ASSERT_TRUE((*l)[1].x_scale.has_value());
    EXPECT_EQ((*l)[2].t, "branch");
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
    EXPECT_TRUE(usable(StickEntry{5, 2, "branch", 1}));
    EXPECT_FALSE(usable(StickEntry{6, 1, "branch", 1}));   // no 6th branch position
    EXPECT_FALSE(usable(StickEntry{2, 3, "branch", 1}));   // two branch kinds only
    EXPECT_TRUE(usable(StickEntry{10, 3, "thorn", 1}));
    EXPECT_FALSE(usable(StickEntry{0, 1, "thorn", 1}));
    EXPECT_FALSE(usable(StickEntry{1, 1, "glass", 1}));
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
        EXPECT_EQ(layout_infected_ears(rec), sides);
    }
    EXPECT_NEAR(double(both) / n, 0.29, 0.03);
    EXPECT_NEAR(double(left_first) / n, 0.5, 0.03);
}

}  // namespace
