// The claw crane on the virtual clock: six candies on six of the eleven spots (mirrored sideways
// only), the swing's sweep times, taps ignored until `enabled` and while the claw is out, a drop of
// 300 px at 300 px a second, a catch within 25 px, the crush with its particles, an empty drop,
// and the win 1000 ms after the last candy, once.
#include <cmath>
#include <set>

#include "engine/particles.hpp"
#include "frame/mathlib.hpp"
#include "mini_kit.hpp"
#include "tests/support/shots.hpp"
#include "treatments/mini_claw.hpp"

using namespace mini_claw;
using mini_kit::frames;
using mini_kit::now;

namespace {

struct ClawCrane : mini_kit::MiniGameTest {
    int wins = 0;
    ClawGamePtr make(uint32_t seed = 0) {
        if (seed) eng::rt().random.seed(seed);
        auto g = new_claw_game();
        g->win_callback = [this] { ++wins; };
        mini_kit::place_at_centre(g->view);
        return g;
    }
    static void tap(const ClawGamePtr& g) {
        eng::Point c = g->view->local_to_content({0, 320});  // low on the background
        eng::stage().touch(eng::TouchPhase::Began, c.x, c.y);
        eng::stage().touch(eng::TouchPhase::Ended, c.x, c.y);
    }
    // The claw's angle whose line from the pin passes through a point of the game.
    static double aim_at(eng::Point p) { return mathlib::convertRadiansToDegrees(std::atan2(-p.x, p.y + 170)); }
    // Stops the swing and turns the claw (as if the swing had stopped there).
    static void hold_at(const ClawGamePtr& g, double angle) {
        g->swing(false);
        g->claw()->view->rotation = angle;
    }
};

TEST_F(ClawCrane, SixCandiesOnSixSpotsMirroredSidewaysOnly) {
    std::set<int> mirrors;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        auto g = make(seed);
        auto bg = g->items["bg"].display();
        EXPECT_EQ(bg->yScale, 1);
        mirrors.insert(int(bg->xScale));
        EXPECT_EQ(g->candy_left, 6);
        ASSERT_EQ(g->targets->size(), 6u);
        std::set<size_t> used;
        for (int i = 1; i <= 6; ++i) {
            auto c = g->items["candy_" + std::to_string(i)].display();
            ASSERT_TRUE(c);
            const Target& t = (*g->targets)[size_t(i - 1)];
            EXPECT_EQ(t.idx, "candy_" + std::to_string(i));
            EXPECT_EQ(t.x, c->x);
            EXPECT_EQ(t.y, c->y);
            EXPECT_GE(c->rotation, -10);
            EXPECT_LE(c->rotation, 10);
            int kind = c->fields["data"]["kind"].as_int();
            ASSERT_GE(kind, 1);
            ASSERT_LE(kind, 8);
            EXPECT_DOUBLE_EQ(c->width(), candy_kinds()[size_t(kind - 1)].width);
            int found = 0;
            for (size_t s = 0; s < candy_spots().size(); ++s) {
                double dx = c->x - candy_spots()[s].x * bg->xScale, dy = c->y - candy_spots()[s].y;
                if (dx >= -10 && dx <= 10 && dy >= -5 && dy <= 10 && !used.count(s)) {
                    used.insert(s);
                    ++found;
                    break;
                }
            }
            EXPECT_EQ(found, 1) << "candy " << i;
        }
        // The claw: pin at (0, -170), hook 100 below it, jaws opening to 25 degrees.
        auto claw = g->claw();
        ASSERT_TRUE(claw);
        EXPECT_EQ(claw->view->x, 0);
        EXPECT_EQ(claw->view->y, -170);
        EXPECT_EQ(claw->hook()->y, kInitialLength);
        EXPECT_EQ(claw->view->child(0), claw->items["rope"].display()) << "the rope behind everything";
        EXPECT_TRUE(claw->opened);
        frames(100);
        EXPECT_DOUBLE_EQ(claw->items["hook_left"]->rotation, 25);
        EXPECT_DOUBLE_EQ(claw->items["hook_right"]->rotation, -25);
        EXPECT_DOUBLE_EQ(claw->items["bearing"]->anchorX, 20.0 / 41);
        EXPECT_DOUBLE_EQ(claw->items["bearing"]->anchorY, 14.0 / 80);
        g->destroy();
    }
    EXPECT_EQ(mirrors, (std::set<int>{-1, 1}));
}

TEST_F(ClawCrane, TheSwingSweepsAndTapsWaitForEnabled) {
    auto g = make();
    auto claw = g->claw();
    // The first sweep: 0 to +45 in 1000 ms; then to -45 in 2000 ms.
    frames(500);
    EXPECT_NEAR(claw->view->rotation, 22.5, 1e-6) << "half way, eased in and out";
    frames(500);
    EXPECT_NEAR(claw->view->rotation, 45, 1e-9);
    EXPECT_EQ(g->direction, -1) << "heading back";
    frames(2000);
    EXPECT_NEAR(claw->view->rotation, -45, 1e-9);
    EXPECT_EQ(g->direction, 1);
    // A tap before the scene sets `enabled` does nothing; the claw swings on.
    tap(g);
    EXPECT_EQ(claw->hook()->y, kInitialLength);
    EXPECT_FALSE(claw->moving());
    // A drop stopped at +30 resumes toward -45 in 2000 x 75 / 90 ms.
    hold_at(g, 30);
    g->swing(true);
    EXPECT_EQ(g->direction, -1);
    frames(2000.0 * 75 / 90 - 20);
    EXPECT_GT(claw->view->rotation, -45);
    frames(40);
    EXPECT_LT(claw->view->rotation, -44);
}

TEST_F(ClawCrane, AnEmptyDropComesBackWithHookEmpty) {
    auto g = make(3);
    g->enabled = true;
    // An angle whose line passes no candy within 40 px.
    double best = 0, best_gap = -1;
    for (double a = -45; a <= 45; a += 1) {
        double gap = 1e9;
        double r = mathlib::convertDegreesToRadians(a);
        eng::Point from{0, -170}, to{-420 * std::sin(r), -170 + 420 * std::cos(r)};
        for (const Target& t : *g->targets) {
            eng::Point q = mathlib::GetClosestPoint(from, to, {t.x, t.y});
            gap = std::min(gap, mathlib::lengthOf(q, {t.x, t.y}));
        }
        if (gap > best_gap) best_gap = gap, best = a;
    }
    ASSERT_GT(best_gap, 40);
    hold_at(g, best);
    mini_kit::plays();
    tap(g);
    auto claw = g->claw();
    EXPECT_FALSE(g->enabled);
    EXPECT_TRUE(claw->moving());
    EXPECT_EQ(mini_kit::plays().front(), "hook_start");
    frames(100);
    EXPECT_DOUBLE_EQ(claw->items["hook_left"]->rotation, 45) << "wide open on the way down";
    frames(400);
    EXPECT_NEAR(claw->hook()->y, 250, 1e-6) << "300 px a second";
    EXPECT_NEAR(claw->items["rope"]->yScale, claw->hook()->y / 100, 0.1);
    EXPECT_DOUBLE_EQ(claw->view->rotation, best) << "the swing stopped";
    tap(g);  // while it is out: nothing
    frames(500 + 1);
    EXPECT_NEAR(claw->hook()->y, 400, 1);
    auto p = mini_kit::plays();
    EXPECT_NE(std::find(p.begin(), p.end(), "hook_stretch"), p.end());
    EXPECT_NE(std::find(p.begin(), p.end(), "hook_empty"), p.end());
    EXPECT_EQ(std::find(p.begin(), p.end(), "hook_grab"), p.end());
    frames(100);
    EXPECT_DOUBLE_EQ(claw->items["hook_left"]->rotation, 0);
    frames(1000);
    EXPECT_DOUBLE_EQ(claw->hook()->y, kInitialLength);
    EXPECT_DOUBLE_EQ(claw->items["rope"]->yScale, 1);
    EXPECT_FALSE(claw->moving());
    EXPECT_TRUE(g->enabled);
    EXPECT_EQ(g->candy_left, 6);
    EXPECT_EQ(g->targets->size(), 6u);
    frames(100);
    EXPECT_DOUBLE_EQ(claw->items["hook_left"]->rotation, 25);
    EXPECT_NE(claw->view->rotation, best) << "swinging again";
}

TEST_F(ClawCrane, EveryCandyIsCaughtAndCrushedAndTheWinComes1000MsLater) {
    make_crush_particles();
    auto g = make(5);
    auto holder = eng::new_group();
    holder->insert(g->view);
    auto claw = g->claw();
    auto em = eng::particles::get_emitter("e_crush");
    ASSERT_TRUE(em);
    EXPECT_EQ(em->parent(), g->layers["particles"].get().get());
    g->enabled = true;
    double parked_at = -1;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const Target t = g->targets->front();
        auto candy = g->items[t.idx].display();
        ASSERT_TRUE(candy);
        hold_at(g, aim_at({t.x, t.y}));
        mini_kit::plays();
        tap(g);
        // Down, frame by frame, until the point between the jaws comes within 25 px of a candy
        // (the aimed one, or another standing in its way).
        std::vector<Target> before_drop = *g->targets;
        double prev_best = 1e9;
        while (g->candy_left == 6 - round && claw->hook()->y < 400) {
            eng::Point jaws = claw->hook()->local_to_content({0, 20});
            prev_best = 1e9;
            for (const Target& o : before_drop)
                prev_best = std::min(prev_best, mathlib::lengthOf(jaws, g->view->local_to_content({o.x, o.y})));
            frames(eng::Runtime::kFrameMs);
        }
        ASSERT_EQ(g->candy_left, 5 - round) << "caught";
        EXPECT_GE(prev_best, kCatchRadius) << "not in reach one frame earlier";
        EXPECT_EQ(g->targets->size(), size_t(5 - round));
        std::string caught;
        for (const Target& o : before_drop)
            if (!g->items.has(o.idx)) caught = o.idx;
        ASSERT_FALSE(caught.empty());
        for (const Target& o : *g->targets) EXPECT_NE(o.idx, caught);
        if (caught != t.idx) {
            candy = nullptr;
            for (auto& c : claw->hook()->children())
                if (c->name == caught) candy = c;
            ASSERT_TRUE(candy);
        }
        const eng::Value data = candy->fields["data"];
        auto p = mini_kit::plays();
        EXPECT_NE(std::find(p.begin(), p.end(), "hook_grab"), p.end());
        EXPECT_EQ(candy->parent(), claw->hook().get());
        EXPECT_EQ(claw->hook()->child(0), candy) << "beneath the jaws";
        EXPECT_EQ(candy->x, 0);
        EXPECT_EQ(candy->y, 35);
        EXPECT_FALSE(claw->opened);
        frames(60);
        EXPECT_DOUBLE_EQ(claw->items["hook_left"]->rotation, 10);
        // Up at the same speed; at the top the crush.
        double y = claw->hook()->y;
        frames(1000 * (y - 100) / 300 - 30);
        EXPECT_FALSE(candy->removed());
        em->clear();  // the last crush's particles
        size_t before = 0;
        frames(50);
        p = mini_kit::plays();
        EXPECT_NE(std::find(p.begin(), p.end(), "hook_crush"), p.end());
        // The crush burst: the candy kind's types, 100 a second shared between them, for 100 ms.
        frames(120);
        EXPECT_TRUE(candy->removed());
        std::set<std::string> types;
        for (size_t i = before; i < em->particles().size(); ++i) types.insert(em->particles()[i].type->name());
        std::set<std::string> expected;
        for (size_t i = 0; i < data["particles"].size(); ++i)
            expected.insert("p_crush_" + std::to_string(data["particles"].at(i).as_int()));
        EXPECT_EQ(types, expected);
        EXPECT_GE(em->particle_count() - before, 9u);
        EXPECT_LE(em->particle_count() - before, 11u);
        EXPECT_EQ(g->enabled, round < 5) << "parked; after the last candy taps stay off";
        EXPECT_FALSE(claw->moving());
        parked_at = now();
        if (round < 5) {
            EXPECT_EQ(wins, 0);
        }
        frames(200);
    }
    EXPECT_EQ(g->candy_left, 0);
    EXPECT_FALSE(g->enabled) << "won: taps ignored";
    // The win: 1000 ms after the last park (within the frame the park fell in).
    EXPECT_EQ(wins, 0);
    frames(1000 - (now() - parked_at) - 40);
    EXPECT_EQ(wins, 0);
    frames(80);
    EXPECT_EQ(wins, 1);
    tap(g);
    frames(3000);
    EXPECT_EQ(wins, 1);
    EXPECT_NE(claw->view->rotation, 0) << "still swinging";
    // Destroying hands the emitter back.
    g->destroy();
    em = eng::particles::get_emitter("e_crush");
    ASSERT_TRUE(em);
    EXPECT_EQ(em->parent(), holder.get());
    EXPECT_EQ(em->particle_count(), 0u);
    delete_crush_particles();
}

TEST_F(ClawCrane, DestroyingMidDropLeavesNothingRunning) {
    size_t timers = eng::rt().timers.count();
    size_t listeners = eng::rt().events.count("enterFrame");
    auto g = make();
    g->enabled = true;
    tap(g);
    frames(50);
    EXPECT_TRUE(g->claw()->moving());
    EXPECT_EQ(eng::rt().events.count("enterFrame"), listeners + 1);
    g->destroy();
    EXPECT_EQ(eng::rt().events.count("enterFrame"), listeners);
    frames(3000);
    EXPECT_EQ(wins, 0);
    EXPECT_EQ(eng::rt().timers.count(), timers);
    EXPECT_EQ(eng::tween::tween_count(), 0u);
}

}  // namespace

namespace {

// A picture of the crane: one candy held on the way up, the others waiting, a crush burst.
TEST_F(ClawCrane, Screenshot) {
    start(640, 1136);
    frame::globals().suffix = "-hd";
    ASSERT_TRUE(has_art()) << "the built art is missing";
    make_crush_particles();
    auto g = make(5);
    g->enabled = true;
    const Target t = g->targets->back();
    hold_at(g, aim_at({t.x, t.y}));
    tap(g);
    int left = g->candy_left;
    for (int i = 0; i < 120 && g->candy_left == left; ++i) frames(eng::Runtime::kFrameMs);
    frames(300);
    EXPECT_TRUE(support::shows_art(support::take_shot("mini_claw"), g->view->content_bounds(), 30));
    // And one at the crush.
    for (int i = 0; i < 120 && g->claw()->moving(); ++i) frames(eng::Runtime::kFrameMs);
    frames(150);
    EXPECT_TRUE(support::shows_art(support::take_shot("mini_claw_crush"), g->view->content_bounds(), 30));
}

// The catch radius: a candy just inside 25 px of the jaws' point is caught, one just outside is not.
TEST_F(ClawCrane, ACandyIsCaughtJustInsideTheReachOfTheJawsAndNotJustOutside) {
    struct Case {
        double dx, dy;
        bool caught;
    };
    const Case cases[] = {{24.5, 0, true}, {0, -24.5, true}, {25.5, 0, false}, {0, 25.5, false}, {-18, -18, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
        auto g = make(3);
        auto claw = g->claw();
        const eng::Point jaws =
            g->view->content_to_local(claw->hook()->local_to_content({claw->pinpoint_x, claw->pinpoint_y}));
        const size_t before = g->targets->size();
        g->targets->front().x = jaws.x + c.dx;
        g->targets->front().y = jaws.y + c.dy;
        claw->check_catch();
        EXPECT_EQ(g->targets->size(), c.caught ? before - 1 : before);
        g->destroy();
    }
}

}  // namespace
