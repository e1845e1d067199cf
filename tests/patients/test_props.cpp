// The symptom props on the virtual clock: germs wander, hop, squash and die with their splash;
// the infected ear keeps its germs inside its mask; sticks, caterpillar, rash and tick.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "engine/sprite.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "patients/lib_pets.hpp"
#include "tests/support/runtime.hpp"

using namespace lib_pets;

namespace {

// Makes the symptom props through their factory functions, moves the virtual clock by hand and
// reads positions, scales and callback counts at chosen moments. A fresh runtime per test keeps
// tweens and listeners of one prop out of the next test. Touches enter through the stage at
// content coordinates, so a prop is placed before it is pressed. Where a prop draws something at
// random, the tests check its range or a loose frequency, while fixed timings are checked just
// before and just after they end.
struct PropsTest : support::RuntimeTest {
    void SetUp() override { fresh({}); }
};

// Takes milliseconds, not a number of frames; one frame is eng::Runtime::kFrameMs.
void frames(double ms) { eng::rt().advance(ms); }

TEST_F(PropsTest, ThroatGermWandersInItsBoxAndHops) {
    auto g = new_throat_germ();
    EXPECT_EQ(g->name, "throat_germ");
    EXPECT_GE(g->id, 1);
    EXPECT_LE(g->id, 6);
    EXPECT_FALSE(g->items.has("splash"));
    EXPECT_FALSE(g->listening());
    // The scale lands on the inner drawing and leaves the view at 1, so positions read from the
    // view are not scaled with it.
    g->set_scale(0.35);
    EXPECT_DOUBLE_EQ(g->items["germ"]->xScale, 0.35);
    EXPECT_DOUBLE_EQ(g->view->xScale, 1);
    g->move(true);
    double min_y = 1e9;
    for (int i = 0; i < 600; ++i) {  // ten seconds
        frames(eng::Runtime::kFrameMs);
        EXPECT_GE(g->view->x, -15 - 1e-9);
        EXPECT_LE(g->view->x, 15 + 1e-9);
        EXPECT_LE(g->view->y, 12 + 1e-9);
        min_y = std::min(min_y, g->view->y);
    }
    EXPECT_LT(min_y, 7);  // it hopped up on the way (to 0..12)
    EXPECT_GE(min_y, 0 - 1e-9);

    // A hop: up to an absolute y, back, then the callback; twice the time.
    g->move(false);
    // Wandering and hopping both have to be off before y is set by hand, or either could move the
    // germ away from 40 during the timed hop.
    g->jump(false);
    g->view->y = 40;
    int done = 0;
    ThroatGerm::JumpOptions o;
    o.jump_y_min = -50;
    o.jump_y_max = 20;
    // The time counts for one leg: 300 ms up and 300 ms back. So the callback is still due at 580
    // ms and has come by 620 ms.
    o.time = 300;
    o.callback = [&] { ++done; };
    g->jump(true, o);
    frames(300);
    EXPECT_GE(g->view->y, -50);
    EXPECT_LE(g->view->y, 20);
    frames(280);
    EXPECT_EQ(done, 0);
    frames(40);
    EXPECT_EQ(done, 1);
    EXPECT_DOUBLE_EQ(g->view->y, 40);
    // Upside down limits are read the right way up.
    o.jump_y_min = 5;
    o.jump_y_max = -5;
    // The germ starts at 40 and must be within -5..5 after one leg. Limits taken as offsets from
    // 40 would leave it between 35 and 45.
    g->jump(true, o);
    frames(300);
    EXPECT_GE(g->view->y, -5);
    EXPECT_LE(g->view->y, 5);
}

TEST_F(PropsTest, ThroatGermTouchesAndDeath) {
    int began = 0;
    ThroatGerm::Params p;
    p.id = 3;
    // A killable germ also gets the "splash" item, hidden until it dies; the default germ in the
    // test above has none.
    p.killable = true;
    p.began_callback = [&](ThroatGerm& g) {
        EXPECT_EQ(g.id, 3);
        ++began;
    };
    auto g = new_throat_germ(p);
    g->view->x = 100;
    g->view->y = 100;
    g->set_scale(0.5);
    EXPECT_FALSE(g->items["splash"]->isVisible);
    EXPECT_TRUE(eng::stage().touch(eng::TouchPhase::Began, 100, 100));
    EXPECT_TRUE(eng::stage().touch(eng::TouchPhase::Ended, 100, 100));  // every phase stops at the germ
    // The germ stopped both phases, yet the callback ran for the press alone.
    EXPECT_EQ(began, 1);

    int died = 0;
    g->die([&] { ++died; });
    EXPECT_FALSE(g->listening());
    EXPECT_FALSE(g->items["germ"]->isVisible);
    auto splash = g->items["splash"].display();
    EXPECT_TRUE(splash->isVisible);
    // The splash starts at 0.3, overshoots to about 0.55 and settles on 0.5, the value given to
    // set_scale before.
    EXPECT_DOUBLE_EQ(splash->xScale, 0.3);
    frames(100);
    EXPECT_NEAR(splash->xScale, 0.55, 0.02);
    frames(60);
    EXPECT_DOUBLE_EQ(splash->xScale, 0.5);
    frames(240);  // 400 ms: the 300 ms fade started after the 150 ms bounce and a tick
    EXPECT_EQ(died, 0);
    EXPECT_GT(splash->alpha, 0);
    // Now 500 ms have passed. The fade ends near 150 + 17 + 300 = 467 ms, so the callback has
    // come.
    frames(100);
    EXPECT_EQ(died, 1);
    EXPECT_DOUBLE_EQ(splash->alpha, 0);
    EXPECT_FALSE(eng::stage().touch(eng::TouchPhase::Began, 100, 100));

    // Not killable: the callback before die returns.
    auto plain = new_throat_germ();
    bool now = false;
    plain->die([&] { now = true; });
    EXPECT_TRUE(now);
    // Destroyed during the fade: never called.
    p.began_callback = nullptr;
    auto doomed = new_throat_germ(p);
    int called = 0;
    doomed->die([&] { ++called; });
    // 250 ms falls inside the fade, which runs from about 167 to 467 ms; the long wait after
    // destroy would show a late callback.
    frames(250);
    doomed->destroy();
    frames(1000);
    EXPECT_EQ(called, 0);
}

TEST_F(PropsTest, EarGermRunsSquashesAndPanics) {
    auto g = new_ear_germ();
    EXPECT_EQ(g->name, "ear_germ");
    ASSERT_NE(g->row, nullptr);
    g->view->x = 100;
    g->view->y = 100;
    // A touch without a callback makes it run and goes on.
    EXPECT_FALSE(eng::stage().touch(eng::TouchPhase::Began, 100, 100));
    EXPECT_EQ(g->speed, 5.0);
    EXPECT_EQ(g->squeeze_speed, 3.0);
    frames(3100);  // a running wander takes 2..3 s, then it calms down
    EXPECT_EQ(g->speed, 1.0);

    // Squeeze halves of 500 ms: x 0.9 / y 1.1 first, then 1.1 / 0.9.
    g->move(false);
    g->squeeze(true);
    // The extra 17 ms are about one frame, enough for the first half to reach its end before it is
    // read.
    frames(500 + 17);
    EXPECT_NEAR(g->view->xScale, 0.9, 0.01);
    EXPECT_NEAR(g->view->yScale, 1.1, 0.01);
    frames(500);
    EXPECT_NEAR(g->view->xScale, 1.1, 0.01);

    g->panic(true);
    frames(3100);
    EXPECT_EQ(g->speed, 5.0);  // panic survives the end of a wander
    // Switching panic off does not slow the wander already under way; the speed drops to 1 when
    // that one ends.
    g->panic(false);
    EXPECT_EQ(g->speed, 5.0);  // one more fast wander
    frames(3100);
    EXPECT_EQ(g->speed, 1.0);

    EarGerm::Params kp;
    kp.killable = true;
    int began = 0;
    kp.began_callback = [&](EarGerm&) { ++began; };
    auto k = new_ear_germ(kp);
    k->view->x = 200;
    k->view->y = 200;
    // With a began_callback the press is taken and returns true; without one, as above, it went on
    // and returned false.
    EXPECT_TRUE(eng::stage().touch(eng::TouchPhase::Began, 200, 200));
    EXPECT_EQ(began, 1);
    EXPECT_FALSE(eng::stage().touch(eng::TouchPhase::Ended, 200, 200));  // other phases go on
    int died = 0;
    k->shake(true);
    k->die([&] { ++died; });
    // Dying clears the running transitions, including the shake started just before.
    EXPECT_TRUE(k->transitions.empty());
    frames(150 + 17 + 500 + 20);
    EXPECT_EQ(died, 1);
}

TEST_F(PropsTest, EarGermWanderBoxIsTurnedOnTheRabbit) {
    EarGerm::Params p;
    p.x_move_from = 10;
    p.x_move_to = 30;
    p.y_move_from = -15;
    p.y_move_to = 15;
    p.rotation = 30;
    auto g = new_ear_germ(p);
    // Panic keeps each wander within 2..3 s, so every 3100 ms step below sees a different leg of
    // the walk.
    g->panic(true);
    // Turning back by the same angle undoes the rotation. For example (17.32, 10) gives ux = 17.32
    // * 0.866 + 10 * 0.5 = 20 and uy = -17.32 * 0.5 + 10 * 0.866 = 0, a point inside the box.
    const double c = std::cos(30 * M_PI / 180), s = std::sin(30 * M_PI / 180);
    for (int i = 0; i < 20; ++i) {
        frames(3100);
        // Turn the point back: it lies in the unturned box.
        double ux = g->view->x * c + g->view->y * s, uy = -g->view->x * s + g->view->y * c;
        EXPECT_GE(ux, 10 - 1e-6);
        EXPECT_LE(ux, 30 + 1e-6);
        EXPECT_GE(uy, -15 - 1e-6);
        EXPECT_LE(uy, 15 + 1e-6);
    }
}

TEST_F(PropsTest, InfectedEarHoldsItsGermsInsideItsMask) {
    // An ear needs both its kind and its side; with either one empty the factory returns null.
    EXPECT_EQ(new_infected_ear({"", "left"}), nullptr);
    EXPECT_EQ(new_infected_ear({"cat", ""}), nullptr);
    struct Case {
        const char* kind;
        const char* which;
    };
    for (Case k : {Case{"cat", "left"}, Case{"dog", "right"}, Case{"monkey", "left"}, Case{"rabbit", "right"}}) {
        SCOPED_TRACE(std::string(k.kind) + " " + k.which);
        auto ear = new_infected_ear({k.kind, k.which});
        ASSERT_NE(ear, nullptr);
        EXPECT_EQ(ear->which, k.which);
        ear->infect(3);
        EXPECT_EQ(ear->items.size(), 3u);
        for (int i = 1; i <= 3; ++i) {
            auto g = ear->items["ear_germ_" + std::to_string(i)].as<EarGerm>();
            ASSERT_NE(g, nullptr);
            double sc = *g->germ_scale;
            EXPECT_TRUE(sc > 0.29 && sc < 0.51);
            EXPECT_TRUE(g->transitions.count("move") && g->transitions.count("squeeze"));
        }
        // The germs are children of the masked ear, so they show only where its mask shows.
        for (auto& [key, item] : ear->items) EXPECT_EQ(item->parent(), ear->view.get()) << key;
        if (ear->view->mask) {
            EXPECT_DOUBLE_EQ(ear->view->maskX, 0);
            EXPECT_DOUBLE_EQ(ear->view->maskScaleX, 1);
            // A sum above 0.5 means that at least one of the two points is covered by more than
            // 0.25.
            EXPECT_GT(eng::mask_coverage(*ear->view, {0, 0}) + eng::mask_coverage(*ear->view, {5, -5}), 0.5);
        }
        // Panic: once per change, and the first call acts whatever its value.
        ear->germs_panic(false);
        for (auto& [key, item] : ear->items) EXPECT_EQ(item.as<EarGerm>()->speed, 5.0);
        EXPECT_EQ(ear->panic_mode, std::optional<bool>(false));
        ear->kill_germs();
        EXPECT_TRUE(ear->items.empty());
    }
    // The suffix is set before the ear is made, because it decides which mask file is loaded; the
    // -hd mask is then drawn at half scale.
    frame::globals().suffix = "-hd";
    auto hd = new_infected_ear({"rabbit", "left"});
    if (hd->view->mask) {
        EXPECT_NE(hd->view->mask->file.find("mask-left-ear-c4-hd.png"), std::string::npos);
        EXPECT_DOUBLE_EQ(hd->view->maskScaleX, 0.5);
    }
}

TEST_F(PropsTest, Sticks) {
    struct Case {
        const char* t;
        int id;
        bool made;
        int rows;
    };
    // A thorn with id 0 has its kind drawn from the table's rows, so only the range is checked for
    // it. Unknown types give no stick at all.
    for (Case k : {Case{"branch", 2, true, 2}, Case{"thorn", 3, true, 3}, Case{"thorn", 0, true, 3},
                   Case{"glass", 1, false, 0}, Case{"", 1, false, 0}}) {
        patients::StickEntry e;
        e.t = k.t;
        e.id = k.id;
        auto s = new_stick(e);
        ASSERT_EQ(bool(s), k.made) << k.t;
        if (!s) continue;
        EXPECT_EQ(s->name, k.t);
        if (k.id) {
            EXPECT_EQ(s->kind_id, k.id);
        }
        EXPECT_GE(s->kind_id, 1);
        EXPECT_LE(s->kind_id, k.rows);
        EXPECT_FALSE(s->pinpoint_x);
        EXPECT_TRUE(s->items["in"]->isVisible);
        EXPECT_FALSE(s->items["out"]->isVisible);
        s->pull_out();
        EXPECT_FALSE(s->items["in"]->isVisible);
        EXPECT_TRUE(s->items["out"]->isVisible);
        EXPECT_EQ(e.id, k.id);  // the record is not changed
    }
}

TEST_F(PropsTest, CaterpillarPlaysItsFramesAndKeepsItsFlip) {
    for (int colour : {1, 2}) {
        Caterpillar::Params p;
        p.color_id = colour;
        auto c = new_caterpillar(p);
        // The factory writes the flip it drew back into the params, which is how a later
        // caterpillar can be made the same way round.
        ASSERT_TRUE(p.x_scale);
        EXPECT_EQ(c->name, "caterpillar");
        auto sprite = c->items["caterpillar"].as<eng::SpriteObject>();
        ASSERT_TRUE(sprite) << "the built art is missing";
        EXPECT_DOUBLE_EQ(sprite->xScale, *p.x_scale);
        std::vector<int> seen;
        for (int i = 0; i < 8; ++i) {  // two cycles at 125 ms a frame
            seen.push_back(sprite->sheet_frame());
            frames(125);
        }
        // Colour 1 plays sheet frames 1, 2, 3, 2 and colour 2 plays 4, 5, 6, 5, so the second set
        // is the first plus 3.
        int o = colour == 1 ? 0 : 3;
        EXPECT_EQ(seen, (std::vector<int>{1 + o, 2 + o, 3 + o, 2 + o, 1 + o, 2 + o, 3 + o, 2 + o}));
        // Made again from what it left: the same way round.
        Caterpillar::Params again = p;
        auto c2 = new_caterpillar(again);
        EXPECT_DOUBLE_EQ(c2->items["caterpillar"]->xScale, *p.x_scale);
    }
    int flipped = 0;
    for (int i = 0; i < 40; ++i) {
        Caterpillar::Params p;
        new_caterpillar(p)->destroy();
        flipped += *p.x_scale == -1;
    }
    // These wide bounds only rule out a flip that comes out nearly always the same.
    EXPECT_GT(flipped, 5);
    EXPECT_LT(flipped, 35);
}

TEST_F(PropsTest, BalmCoversTheRashThenItFades) {
    auto r = new_rash();
    EXPECT_EQ(r->name, "rash");
    auto drop = r->items["balm"].display();
    EXPECT_FALSE(drop->isVisible);
    int first = 0, second = 0;
    r->balm([&](Rash& x) {
        EXPECT_EQ(&x, r.get());
        ++first;
    });
    r->balm([&](Rash&) { ++second; });  // neither restarts nor replaces
    EXPECT_TRUE(drop->isVisible);
    EXPECT_DOUBLE_EQ(drop->xScale, 0.01);
    frames(300 + 17);
    EXPECT_DOUBLE_EQ(drop->xScale, 1);
    // The drop grows for 300 ms, then the rash fades over 1000 ms. At 817 ms about half of the
    // fade has run, so alpha is near 0.5; at 1337 ms it is over.
    frames(500);
    EXPECT_NEAR(r->view->alpha, 0.5, 0.05);
    frames(520);
    EXPECT_DOUBLE_EQ(r->view->alpha, 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(r->balmed);

    auto quiet = new_rash();
    quiet->balm();
    frames(1400);
    EXPECT_DOUBLE_EQ(quiet->view->alpha, 0);
    auto gone = new_rash();
    int called = 0;
    gone->balm([&](Rash&) { ++called; });
    // Destroyed at 600 ms, while the fade is still running, so its end never reaches the callback.
    frames(600);
    gone->destroy();
    frames(1000);
    EXPECT_EQ(called, 0);
}

TEST_F(PropsTest, TickSwellsThenBounces) {
    auto t = new_tick();
    EXPECT_EQ(t->name, "tick");
    auto body = t->items["body"].display();
    EXPECT_DOUBLE_EQ(body->anchorY, 0.2);
    EXPECT_DOUBLE_EQ(body->y, -5);
    EXPECT_DOUBLE_EQ(body->xScale, 0.5);
    t->suck_blood(true);
    // The body grows evenly from 0.5 to 1 in 5000 ms: 0.5 + 0.5 * 2500 / 5000 = 0.75.
    frames(2500);
    EXPECT_NEAR(body->xScale, 0.75, 0.01);
    // Stops about a frame short of 5000 ms, so the bounce beyond 1 has not begun.
    frames(2500 - 17);
    EXPECT_LE(body->xScale, 1);
    double peak = 0;
    for (int i = 0; i < 12; ++i) {  // then the press bounce, up to 1.2
        frames(eng::Runtime::kFrameMs);
        peak = std::max(peak, body->xScale);
    }
    EXPECT_GT(peak, 1.1);
    // Stopping freezes the size where it is, even in the middle of the bounce.
    t->suck_blood(false);
    double frozen = body->xScale;
    frames(500);
    EXPECT_DOUBLE_EQ(body->xScale, frozen);

    auto u = new_tick();
    u->suck_blood(true);
    frames(1000);
    // After 1000 ms the size is 0.5 + 0.5 * 1000 / 5000 = 0.6, and it must stay there although the
    // wait below is long enough for the whole growth.
    u->suck_blood(false);
    double stop = u->items["body"]->xScale;
    frames(5000);
    EXPECT_DOUBLE_EQ(u->items["body"]->xScale, stop);
    EXPECT_NEAR(stop, 0.6, 0.01);
}

}  // namespace
