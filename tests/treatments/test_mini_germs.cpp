// The germ-tapping game on the virtual clock: its picture from back to front, germs jumping from
// behind the tongue (every fifth one slower), bursts fading the patches in whole hundredths, the
// win reported once 1500 ms after the last patch, the tongue and the hanging piece taking touches,
// the splash emitter moved per burst and handed back on destroy.
#include <algorithm>
#include <set>

#include "engine/particles.hpp"
#include "engine/timers.hpp"
#include "mini_kit.hpp"
#include "tests/support/shots.hpp"
#include "treatments/mini_germs.hpp"

using namespace mini_germs;
using mini_kit::frames;
using mini_kit::now;

namespace {

struct GermsGame : mini_kit::MiniGameTest {
    int wins = 0;
    std::vector<double> fractions;
    ThroatGermsGamePtr make() {
        auto g = new_throat_germs_game();
        g->win_callback = [this] { ++wins; };
        g->progress_callback = [this](double percent) { fractions.push_back(percent / 100); };
        mini_kit::place_at_centre(g->view);
        return g;
    }
    static std::shared_ptr<lib_pets::ThroatGerm> germ(const ThroatGermsGamePtr& g, int n) {
        const lib_object::Item* it = g->items.find("throat_germ_" + std::to_string(n));
        return it ? it->as<lib_pets::ThroatGerm>() : nullptr;
    }
    static void make_splash() {
        for (int n = 1; n <= 6; ++n) {
            eng::ParticleParams p;
            p.images = {{"images/throat/throat-germ" + std::to_string(n) + "-drop.png", 14, 18}};
            p.speed = 150;
            p.direction_spread = 360;
            p.life = 400;
            eng::particles::create_particle_type("p_gsplash_" + std::to_string(n), p);
        }
        eng::particles::create_emitter("e_gsplash", 0, 0, 0, false, false);
    }
};

TEST_F(GermsGame, PictureFromBackToFront) {
    auto g = make();
    // bg, the four layers in order, then the tongue in front of everything.
    const auto& kids = g->view->children();
    ASSERT_EQ(kids.size(), 6u);
    EXPECT_EQ(kids[0]->name, "bg");
    EXPECT_EQ(kids[1]->name, "angina");
    EXPECT_EQ(kids[2]->name, "germs_1");
    EXPECT_EQ(kids[3]->name, "uvula");
    EXPECT_EQ(kids[4]->name, "germs_2");
    EXPECT_EQ(kids[5]->name, "tongue");
    auto tongue = g->items["tongue"].display();
    ASSERT_TRUE(tongue);
    EXPECT_DOUBLE_EQ(tongue->anchorY, 1);
    EXPECT_DOUBLE_EQ(tongue->y, 352);
    EXPECT_DOUBLE_EQ(tongue->width(), 381);
    EXPECT_DOUBLE_EQ(tongue->height(), 296);
    auto piece = g->items["uvula_tongue"].display();
    ASSERT_TRUE(piece);
    EXPECT_DOUBLE_EQ(piece->x, 1);
    EXPECT_DOUBLE_EQ(piece->y, -17);
    EXPECT_DOUBLE_EQ(piece->anchorY, 0.1);
    // The piece sits below the big uvula picture in the same layer.
    auto uvula_layer = g->layers["uvula"].get();
    ASSERT_EQ(uvula_layer->num_children(), 2u);
    EXPECT_EQ(uvula_layer->child(0), piece);
    EXPECT_EQ(g->items["angina_1"].display()->parent(), g->layers["angina"].get().get());
    EXPECT_EQ(g->anginas, (std::vector<int>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(g->fraction(), 0);
    // Nothing comes before spawn(true).
    frames(3000);
    EXPECT_EQ(g->germ_counter, 0);
}

TEST_F(GermsGame, GermsJumpFromBehindTheTongueEveryFifthSlower) {
    auto g = make();
    g->spawn(true);
    std::set<int> counted;
    double half = eng::stage().metrics().content_w / 2 - eng::stage().screen_origin_x() - 25;
    int jumps = 0;
    for (int i = 0; i < 600; ++i) {  // ten seconds
        frames(eng::Runtime::kFrameMs);
        for (const std::string& key : g->items.keys()) {
            if (!mini_kit::starts_with(key, "throat_germ_")) continue;
            auto gm = g->items[key].as<lib_pets::ThroatGerm>();
            EXPECT_EQ(gm->idx, key);
            EXPECT_GE(gm->view->x, -half);
            EXPECT_LE(gm->view->x, half);
            EXPECT_GE(gm->view->y, kJumpYMin - 1e-9);
            EXPECT_LE(gm->view->y, kGermStartY + 1e-9);
            auto* layer = gm->view->parent();
            EXPECT_TRUE(layer == g->layers["germs_1"].get().get() || layer == g->layers["germs_2"].get().get());
        }
        for (const auto& k : mini_kit::plays())
            if (mini_kit::starts_with(k, "germ_jump_")) {
                ++jumps;
                EXPECT_TRUE(k == "germ_jump_2" || k == "germ_jump_3" || k == "germ_jump_4") << k;
            }
    }
    // One every 200 ... 800 ms.
    EXPECT_GE(g->germ_counter, 10000 / 800);
    EXPECT_LE(g->germ_counter, 10000 / 200);
    EXPECT_EQ(jumps, g->germ_counter);
    g->spawn(false);
    int spawned = g->germ_counter;
    frames(3000);
    EXPECT_EQ(g->germ_counter, spawned);
    // Untouched germs land and are gone; nothing healed.
    for (const std::string& key : g->items.keys()) EXPECT_FALSE(mini_kit::starts_with(key, "throat_germ_")) << key;
    EXPECT_DOUBLE_EQ(g->fraction(), 0);
    EXPECT_TRUE(fractions.empty());

    // Timing by hand: germs 1..4 land within 2 x 700 ms, the fifth takes 2 x 800 ms at least.
    auto h = make();
    for (int n = 1; n <= 4; ++n) h->spawn_germ();
    frames(1400 + 20);
    for (int n = 1; n <= 4; ++n) EXPECT_FALSE(germ(h, n)) << n;
    h->spawn_germ();
    frames(1600 - 20);
    EXPECT_TRUE(germ(h, 5)) << "the fifth germ is still in the air";
    frames(600 + 40);
    EXPECT_FALSE(germ(h, 5));
}

TEST_F(GermsGame, BurstsClearThePatchesInWholeHundredthsAndTheWinComesOnce) {
    make_splash();
    auto g = make();
    std::vector<std::array<int, 3>> history{g->strength};
    int taps = 0;
    double won_at = -1;
    while (wins == 0 && taps < 60) {
        g->spawn_germ();
        frames(300);  // up in the air, above the tongue
        auto gm = germ(g, g->germ_counter);
        ASSERT_TRUE(gm);
        g->germ_tapped(*gm);
        ++taps;
        // One patch, by 10 to 15 hundredths (or down to 0), the others as they were.
        const auto& before = history.back();
        int changed = 0;
        for (int n = 0; n < 3; ++n) {
            int d = before[size_t(n)] - g->strength[size_t(n)];
            if (d == 0) continue;
            ++changed;
            EXPECT_TRUE((d >= 10 && d <= 15) || g->strength[size_t(n)] == 0) << d;
            EXPECT_GE(g->strength[size_t(n)], 0);
        }
        EXPECT_EQ(changed, 1);
        for (int n = 1; n <= 3; ++n) EXPECT_DOUBLE_EQ(g->angina(n)->alpha, g->strength[size_t(n - 1)] / 100.0);
        history.push_back(g->strength);
        ASSERT_EQ(fractions.size(), size_t(taps));
        EXPECT_NEAR(fractions.back(), 1 - (g->angina(1)->alpha + g->angina(2)->alpha + g->angina(3)->alpha) / 3, 1e-12);
        if (g->game_won && won_at < 0) {
            won_at = now();
            break;
        }
    }
    ASSERT_TRUE(g->game_won);
    EXPECT_GE(taps, 21);
    EXPECT_LE(taps, 30);
    EXPECT_TRUE(g->anginas.empty());
    EXPECT_EQ(g->strength, (std::array<int, 3>{0, 0, 0}));
    EXPECT_DOUBLE_EQ(fractions.back(), 1);
    // No new germs after the win; the win call 1500 ms later, once.
    int spawned = g->germ_counter;
    frames(1500 - 20);
    EXPECT_EQ(wins, 0);
    frames(40);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(g->germ_counter, spawned);
    // A burst after the win: fraction 1, nothing healed, no second win.
    g->spawn_germ();
    frames(300);
    g->germ_tapped(*germ(g, g->germ_counter));
    EXPECT_DOUBLE_EQ(fractions.back(), 1);
    frames(3000);
    EXPECT_EQ(wins, 1);
}

TEST_F(GermsGame, ATapOnAGermInTheAirBurstsItWithItsSplash) {
    make_splash();
    auto g = make();
    mini_kit::plays();
    // A germ well off the middle, where neither the tongue nor the hanging piece lies.
    std::shared_ptr<lib_pets::ThroatGerm> gm;
    const auto spawn_one = [&] {
        g->spawn_germ();
        auto c = germ(g, g->germ_counter);
        ASSERT_TRUE(c);
        if (std::abs(c->view->x) > 60)
            gm = c;
        else
            g->destroy_item(c->idx);
    };
    ASSERT_TRUE(support::repeat_while([&] { return !gm; }, spawn_one, 50, "a germ off the middle"));
    frames(400);
    ASSERT_LT(gm->view->y, 40) << "above the tongue's top edge";
    eng::Point at = mini_kit::content_of(*gm->view);
    mini_kit::plays();
    eng::stage().touch(eng::TouchPhase::Began, at.x, at.y);
    eng::stage().touch(eng::TouchPhase::Ended, at.x, at.y);
    ASSERT_EQ(fractions.size(), 1u);
    auto p = mini_kit::plays();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(p[0] >= "mouth_germ_splash_2" && p[0] <= "mouth_germ_splash_5") << p[0];
    // The emitter moved into the germ's layer, at the germ, with that germ kind's drops.
    auto em = eng::particles::get_emitter("e_gsplash");
    ASSERT_TRUE(em);
    EXPECT_EQ(em->parent(), gm->view->parent());
    EXPECT_DOUBLE_EQ(em->x, gm->view->x);
    EXPECT_DOUBLE_EQ(em->y, gm->view->y);
    ASSERT_GT(em->particle_count(), 0u);
    EXPECT_EQ(em->particles()[0].type->name(), "p_gsplash_" + std::to_string(gm->id));
    // It stops where it is; the splash shows, fades, and the germ goes.
    double y = gm->view->y;
    EXPECT_TRUE(gm->items["splash"]->isVisible);
    frames(200);
    EXPECT_DOUBLE_EQ(gm->view->y, y);
    EXPECT_TRUE(g->items.has(gm->idx));
    frames(400);
    EXPECT_FALSE(g->items.has(gm->idx));

    // Destroying the game hands the emitter back to the game's parent.
    auto holder = eng::new_group();
    holder->insert(g->view);
    g->destroy();
    ASSERT_TRUE(eng::particles::get_emitter("e_gsplash"));
    EXPECT_EQ(em->parent(), holder.get());
    EXPECT_EQ(em->particle_count(), 0u);
}

TEST_F(GermsGame, TheTongueAndTheHangingPieceTakeTouchesOncePerAnimation) {
    auto g = make();
    struct Case {
        const char* item;
        const char* sound;
    };
    for (Case c : {Case{"tongue", "tongue"}, Case{"uvula_tongue", "tongue_small"}}) {
        SCOPED_TRACE(c.item);
        auto o = g->items[c.item].display();
        eng::Point at = o->local_to_content({0, c.item == std::string("tongue") ? -100.0 : 20.0});
        mini_kit::plays();
        EXPECT_TRUE(eng::stage().touch(eng::TouchPhase::Began, at.x, at.y));
        eng::stage().touch(eng::TouchPhase::Ended, at.x, at.y);
        EXPECT_EQ(mini_kit::plays(), std::vector<std::string>{c.sound});
        frames(50);
        eng::stage().touch(eng::TouchPhase::Began, at.x, at.y);  // while it still moves: nothing
        eng::stage().touch(eng::TouchPhase::Ended, at.x, at.y);
        EXPECT_TRUE(mini_kit::plays().empty());
        frames(1200);
        eng::stage().touch(eng::TouchPhase::Began, at.x, at.y);
        eng::stage().touch(eng::TouchPhase::Ended, at.x, at.y);
        EXPECT_EQ(mini_kit::plays(), std::vector<std::string>{c.sound});
        frames(1200);
    }
    // A germ right behind the tongue never gets the touch.
    g->spawn_germ();
    auto gm = germ(g, 1);
    eng::Point at = mini_kit::content_of(*gm->view);  // at rest, y 150: under the tongue
    eng::stage().touch(eng::TouchPhase::Began, at.x, at.y);
    EXPECT_TRUE(fractions.empty());
}

TEST_F(GermsGame, LeavingDuringTheGameOrTheWinDelayCallsNothingMore) {
    for (double leave_after : {0.0, 700.0}) {
        SCOPED_TRACE(leave_after);
        wins = 0;
        size_t timers_before = eng::rt().timers.count();
        auto g = make();
        g->spawn(true);
        frames(2000);
        if (leave_after > 0) {
            // Straight to the win: every patch gone by hand.
            for (int i = 0; i < 30 && !g->game_won; ++i) g->heal();
            ASSERT_TRUE(g->game_won);
            frames(leave_after);
        }
        g->destroy();
        frames(3000);
        EXPECT_EQ(wins, 0);
        EXPECT_EQ(eng::rt().timers.count(), timers_before);
    }
}

}  // namespace

namespace {

// A picture of the game with germs in the air and one bursting, for looking at.
TEST_F(GermsGame, Screenshot) {
    start(640, 1136);
    frame::globals().suffix = "-hd";
    ASSERT_TRUE(has_art()) << "the built art is missing";
    make_splash();
    auto g = make();
    for (int i = 0; i < 4; ++i) g->heal();
    for (int n = 0; n < 5; ++n) {
        g->spawn_germ();
        frames(90);
    }
    frames(250);
    g->germ_tapped(*germ(g, 3));
    frames(60);
    const support::Shot shot = support::take_shot("mini_germs");
    EXPECT_TRUE(support::shows_art(shot, g->view->content_bounds(), 30));
}

}  // namespace
