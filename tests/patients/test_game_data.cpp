// The play state: the disease bag, the pet draw and the patient record.
#include <gtest/gtest.h>

#include <map>

#include "engine/runtime.hpp"
#include "patients/game_data.hpp"
#include "tests/support/runtime.hpp"

namespace {

// The draws need no runtime; the record that lives in one starts it fresh.
struct GameData : support::RuntimeTest {};

// game_data() only looks and may return null, while ensure() makes the state on first use. The
// order of the checks matters, since calling ensure() first would hide the empty start.
TEST_F(GameData, MadeOnceAndDroppedWithTheRuntime) {
    fresh({});
    EXPECT_EQ(game_data::game_data(), nullptr);
    auto& g = game_data::ensure();
    EXPECT_EQ(g.patients_cnt, 0);
    EXPECT_FALSE(g.patient);
    // Written through the first reference and read through a second call, which shows that both
    // reach the same object.
    g.patients_cnt = 1;
    EXPECT_EQ(game_data::ensure().patients_cnt, 1);
    // The new runtime drops the old state, so g must not be used from here on.
    fresh({});
    EXPECT_EQ(game_data::game_data(), nullptr);
}

TEST_F(GameData, EveryTenDrawsFromARefillHoldEachDiseaseTwice) {
    eng::Random random(3);
    // The bag starts without a value, and the first draw fills it. Each round then takes all ten
    // entries, diseases 1 to 5 twice each, so the next round begins with a refill.
    std::optional<std::vector<int>> bag;
    for (int round = 0; round < 20; ++round) {
        std::map<int, int> seen;
        for (int i = 0; i < 10; ++i) ++seen[game_data::draw_disease(bag, random)];
        ASSERT_EQ(seen.size(), 5u);
        for (auto& [d, n] : seen) {
            EXPECT_GE(d, 1);
            EXPECT_LE(d, 5);
            EXPECT_EQ(n, 2) << "disease " << d;
        }
        EXPECT_TRUE(bag->empty());
    }
}

TEST_F(GameData, AnEmptyBagIsRefilled) {
    eng::Random random(1);
    // An empty list is a different start from no list at all, and both must lead to a refill. Ten
    // entries less the one drawn leave 9.
    std::optional<std::vector<int>> bag = std::vector<int>{};
    int d = game_data::draw_disease(bag, random);
    EXPECT_GE(d, 1);
    EXPECT_EQ(bag->size(), 9u);
}

TEST_F(GameData, ThePetNeverRepeatsAndTheOthersComeEvenly) {
    eng::Random random(11);
    std::map<int, int> counts;
    // Fifteen pets remain when pet 7 is barred, so each is expected 400 times. The limits of 300
    // and 500 leave wide room for chance, and the fixed seed makes the run repeatable.
    const int n = 15 * 400;
    for (int i = 0; i < n; ++i) {
        int p = game_data::draw_pet(7, random);
        ASSERT_NE(p, 7);
        ASSERT_GE(p, 1);
        ASSERT_LE(p, 16);
        ++counts[p];
    }
    EXPECT_EQ(counts.size(), 15u);
    for (auto& [p, c] : counts) {
        EXPECT_GT(c, 300) << "pet " << p;
        EXPECT_LT(c, 500) << "pet " << p;
    }
    // Without a previous pet every pet can come.
    std::map<int, int> any;
    for (int i = 0; i < 2000; ++i) ++any[game_data::draw_pet(std::nullopt, random)];
    EXPECT_EQ(any.size(), 16u);
}

TEST_F(GameData, PatientRecordsChainThePreviousPet) {
    eng::Random random(5);
    std::optional<int> last;
    std::optional<std::vector<int>> bag;
    int tears = 0;
    for (int i = 0; i < 1000; ++i) {
        // Copied before the call, because new_patient_record overwrites last with the new pet.
        std::optional<int> before = last;
        auto r = game_data::new_patient_record(last, bag, random);
        ASSERT_TRUE(r.id);
        EXPECT_EQ(last, r.id);
        if (before) {
            EXPECT_NE(*r.id, *before);
        }
        ASSERT_TRUE(r.disease_id);
        EXPECT_TRUE(r.blinking);
        EXPECT_EQ(r.mouth, "sad");
        EXPECT_EQ(r.eyes, "half");
        EXPECT_FALSE(r.infected_ears);
        tears += r.tears;
    }
    // 49 chances in 100.
    EXPECT_GT(tears, 420);
    // About 490 of the 1000 records should have tears, and the limits lie 70 to either side.
    EXPECT_LT(tears, 560);
}

}  // namespace
