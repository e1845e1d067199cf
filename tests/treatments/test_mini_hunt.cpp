// The germ hunt on the virtual clock: the dark, the masked layer and five germs on five of the
// sixteen spots (mirrored with the background), the torch drifting toward the finger at 90 px per
// second and stopping within 10 px or where the finger lifts, germs squished with their splash,
// and the win after the last death animation, once.
#include <cmath>
#include <set>

#include "engine/mask.hpp"
#include "engine/particles.hpp"
#include "frame/mathlib.hpp"
#include "mini_kit.hpp"
#include "tests/support/shots.hpp"
#include "treatments/mini_hunt.hpp"

using namespace mini_hunt;
using mini_kit::frames;

namespace {

struct Hunt : mini_kit::MiniGameTest {
    int wins = 0;
    std::vector<double> counts;  // the progress told at each tap, in percent
    GermHuntPtr make(uint32_t seed = 0) {
        if (seed) eng::rt().random.seed(seed);
        auto h = new_germ_hunt();
        h->win_callback = [this] { ++wins; };
        h->progress_callback = [this](double percent) { counts.push_back(percent); };
        mini_kit::place_at_centre(h->view);
        return h;
    }
    static std::shared_ptr<lib_pets::EarGerm> germ(const GermHuntPtr& h, int n) {
        const lib_object::Item* it = h->items.find("ear_germ_" + std::to_string(n));
        return it ? it->as<lib_pets::EarGerm>() : nullptr;
    }
    // Brings the torch over a point of the hunt and leaves it there.
    static void torch_to(const GermHuntPtr& h, eng::Point p) {
        h->masked()->maskX = p.x;
        h->masked()->maskY = p.y;
        h->go_to();
    }
    static void touch(const GermHuntPtr& h, eng::TouchPhase phase, eng::Point local) {
        eng::Point c = h->view->local_to_content(local);
        eng::stage().touch(phase, c.x, c.y);
    }
};

TEST_F(Hunt, TheDarkTheMaskedLayerAndFiveGermsOnTheirOwnSpots) {
    std::set<std::pair<int, int>> mirrors;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        auto h = make(seed);
        const auto& st = eng::stage();
        auto dark = h->darkness();
        ASSERT_TRUE(dark);
        EXPECT_EQ(h->view->child(0), dark);
        EXPECT_DOUBLE_EQ(dark->width(), st.metrics().content_w - 2 * st.screen_origin_x());
        EXPECT_DOUBLE_EQ(dark->height(), st.metrics().content_h - 2 * st.screen_origin_y());
        EXPECT_EQ(dark->fill, (eng::Color{0, 0, 0, 1}));
        auto layer = h->masked();
        ASSERT_TRUE(layer && layer->mask);
        EXPECT_EQ(layer->mask->file, "images/ears/mask-ear-germ.png");
        EXPECT_DOUBLE_EQ(layer->maskScaleX, 1);
        EXPECT_EQ(layer->child(0), h->groups["bg"].get());
        EXPECT_EQ(layer->child(1), h->groups["germs"].get());
        auto bg = h->items["bg"].display();
        mirrors.insert({int(bg->xScale), int(bg->yScale)});
        EXPECT_EQ(h->torch().x, 0);
        EXPECT_EQ(h->torch().y, 0);
        // Five germs, five different spots, jittered by -10..10 and -5..10 after the mirroring.
        EXPECT_EQ(h->germs_left, 5);
        EXPECT_FALSE(germ(h, 6));
        std::set<int> used;
        for (int n = 1; n <= 5; ++n) {
            auto g = germ(h, n);
            ASSERT_TRUE(g);
            EXPECT_EQ(g->idx, "ear_germ_" + std::to_string(n));
            EXPECT_EQ(g->view->parent(), h->groups["germs"].get().get());
            ASSERT_TRUE(g->germ_scale);
            EXPECT_TRUE(*g->germ_scale == 0.8 || *g->germ_scale == 0.9 || *g->germ_scale == 1.0);
            int found = 0;
            for (int s = 0; s < kSpotCount; ++s) {
                double dx = g->view->x - germ_spots()[size_t(s)].x * bg->xScale;
                double dy = g->view->y - germ_spots()[size_t(s)].y * bg->yScale;
                if (dx >= -10 && dx <= 10 && dy >= -5 && dy <= 10 && !used.count(s)) {
                    used.insert(s);
                    ++found;
                    break;
                }
            }
            EXPECT_EQ(found, 1) << "germ " << n << " at " << g->view->x << ", " << g->view->y;
        }
        // They pulse but never wander.
        double x = germ(h, 1)->view->x;
        frames(3000);
        EXPECT_DOUBLE_EQ(germ(h, 1)->view->x, x);
        EXPECT_NE(germ(h, 1)->view->xScale, 1);
        h->destroy();
    }
    EXPECT_EQ(mirrors.size(), 4u) << "both mirrorings, each either way";
}

TEST_F(Hunt, TheTorchFollowsTheFingerAt90PxASecond) {
    auto h = make();
    auto plays = mini_kit::plays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0], "ear_ambient");
    EXPECT_GT(h->sound_channel, 0);
    EXPECT_TRUE(eng::audio().is_playing(h->sound_channel));

    // A touch on the dark (far from any germ would do; the dark takes it either way).
    eng::Point target{100, 200};
    touch(h, eng::TouchPhase::Began, target);
    EXPECT_EQ(h->move_to_x, target.x);
    EXPECT_EQ(h->move_to_y, target.y);
    // The first frame of the hunt counts as three thirtieths of a second: 9 px; then 1.5 px a
    // frame at 60 frames a second.
    frames(eng::Runtime::kFrameMs);
    EXPECT_NEAR(mathlib::lengthOf({0, 0}, h->torch()), 9, 1e-9);
    const double first = mini_kit::now();
    frames(1000);
    double d = mathlib::lengthOf({0, 0}, h->torch());
    EXPECT_NEAR(d, 9 + (mini_kit::now() - first) * 0.09, 1e-6) << "90 px a second";
    EXPECT_NEAR(d, 99, 1e-6);
    // Straight toward the target.
    EXPECT_NEAR(mathlib::angleBetweenPoints({0, 0}, h->torch()), mathlib::angleBetweenPoints({0, 0}, target), 1e-9);
    // The finger moves: the torch heads for the new point.
    touch(h, eng::TouchPhase::Moved, {-100, 0});
    EXPECT_EQ(h->move_to_x, -100);
    frames(500);
    // Lifting it stops the torch where it is.
    touch(h, eng::TouchPhase::Ended, {-100, 0});
    eng::Point stopped = h->torch();
    frames(2000);
    EXPECT_EQ(h->torch().x, stopped.x);
    EXPECT_EQ(h->torch().y, stopped.y);
    EXPECT_FALSE(eng::stage().focus());
    // A finger held still brings it within 10 px and it rests there.
    touch(h, eng::TouchPhase::Began, {-40, -40});
    frames(4000);
    double rest = mathlib::lengthOf(h->torch(), {-40, -40});
    EXPECT_LT(rest, kStopDistance);
    eng::Point p = h->torch();
    frames(1000);
    EXPECT_EQ(h->torch().x, p.x);
    touch(h, eng::TouchPhase::Ended, {-40, -40});
    // A long frame moves it 9 px at most.
    touch(h, eng::TouchPhase::Began, {100, 200});
    eng::Point a = h->torch();
    eng::rt().run_frame(mini_kit::now() + 250);
    EXPECT_NEAR(mathlib::lengthOf(a, h->torch()), 9, 1e-9);
    touch(h, eng::TouchPhase::Ended, {100, 200});
    // "moved" without its own "began" (a finger that was down before) steers nothing.
    eng::Point b = h->torch();
    touch(h, eng::TouchPhase::Moved, {-150, -300});
    frames(500);
    EXPECT_EQ(h->torch().x, b.x);

    // Destroying the hunt stops the sound and the per-frame step.
    size_t listeners = eng::rt().events.count("enterFrame");
    int ch = h->sound_channel;
    h->destroy();
    EXPECT_EQ(eng::rt().events.count("enterFrame"), listeners - 1);
    EXPECT_FALSE(eng::audio().is_playing(ch));
}

TEST_F(Hunt, EachGermIsSquishedWithItsSplashAndTheWinComesAfterTheLastDeath) {
    make_splash_particles();
    auto h = make();
    auto holder = eng::new_group();
    holder->insert(h->view);
    mini_kit::plays();
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        auto g = germ(h, n);
        eng::Point at{g->view->x, g->view->y};
        torch_to(h, at);
        // Outside the light a germ takes no tap; under it, it does, and the torch stays put.
        if (n == 1) {
            h->masked()->maskX = at.x + 400;
            h->go_to();
            touch(h, eng::TouchPhase::Began, at);
            EXPECT_TRUE(counts.empty());
            EXPECT_EQ(h->move_to_x, at.x) << "the dark took it and steers the torch";
            touch(h, eng::TouchPhase::Ended, at);
            torch_to(h, at);
        }
        touch(h, eng::TouchPhase::Began, at);
        touch(h, eng::TouchPhase::Ended, at);
        ASSERT_EQ(counts.size(), size_t(n));
        EXPECT_DOUBLE_EQ(counts.back(), 20.0 * n) << "one in five germs tapped per tap";
        EXPECT_EQ(h->move_to_x, h->torch().x) << "a tap on a germ does not steer";
        auto p = mini_kit::plays();
        ASSERT_EQ(p.size(), 1u);
        EXPECT_TRUE(p[0] == "ear_germ_squish_1" || p[0] == "ear_germ_squish_2" || p[0] == "ear_germ_squish_3") << p[0];
        EXPECT_TRUE(g->items["splash"]->isVisible);
        EXPECT_FALSE(g->items["germ"]->isVisible);
        auto em = eng::particles::get_emitter("e_splash");
        ASSERT_TRUE(em);
        EXPECT_EQ(em->parent(), h->groups["germs"].get().get());
        EXPECT_DOUBLE_EQ(em->x, at.x);
        EXPECT_DOUBLE_EQ(em->y, at.y);
        EXPECT_GT(em->particle_count(), 0u);
        // A second tap on the dying germ does nothing.
        touch(h, eng::TouchPhase::Began, at);
        touch(h, eng::TouchPhase::Ended, at);
        EXPECT_EQ(counts.size(), size_t(n));
        // The death animation: 150 ms of bounce, a tick, 500 ms of fading; then the germ goes.
        EXPECT_EQ(h->germs_left, 6 - n);
        frames(600);
        EXPECT_TRUE(germ(h, n));
        EXPECT_EQ(wins, 0);
        frames(100);
        EXPECT_FALSE(germ(h, n));
        EXPECT_EQ(h->germs_left, 5 - n);
    }
    EXPECT_EQ(wins, 1) << "after the last death animation";
    // The dark is deaf now and the torch stays.
    eng::Point t = h->torch();
    touch(h, eng::TouchPhase::Began, {100, 100});
    frames(1000);
    EXPECT_EQ(h->torch().x, t.x);
    EXPECT_EQ(wins, 1);
    // Destroying hands the emitter back to the hunt's parent.
    h->destroy();
    auto em = eng::particles::get_emitter("e_splash");
    ASSERT_TRUE(em);
    EXPECT_EQ(em->parent(), holder.get());
    delete_splash_particles();
    EXPECT_FALSE(eng::particles::get_emitter("e_splash"));
}

}  // namespace

namespace {

// A picture of the hunt: the dark, the torch's light on a germ, another one squished.
TEST_F(Hunt, Screenshot) {
    start(640, 1136);
    frame::globals().suffix = "-hd";
    ASSERT_TRUE(has_art()) << "the built art is missing";
    make_splash_particles();
    auto h = make();
    EXPECT_EQ(h->masked()->mask->file, "images/ears/mask-ear-germ-hd.png");
    EXPECT_DOUBLE_EQ(h->masked()->maskScaleX, 0.5);
    auto g = germ(h, 1);
    for (int n = 2; n <= 5; ++n)
        if (std::abs(germ(h, n)->view->x) + std::abs(germ(h, n)->view->y) < std::abs(g->view->x) + std::abs(g->view->y))
            g = germ(h, n);
    torch_to(h, {g->view->x + 20, g->view->y - 10});
    // The nearest other germ, squished under the light.
    std::shared_ptr<lib_pets::EarGerm> other;
    double best = 1e9;
    for (int n = 1; n <= 5; ++n) {
        if (germ(h, n) == g) continue;
        double d = mathlib::lengthOf({g->view->x, g->view->y}, {germ(h, n)->view->x, germ(h, n)->view->y});
        if (d < best) best = d, other = germ(h, n);
    }
    if (best < 70) h->germ_tapped(*other);
    frames(120);
    // The light shows the germ it is on; the dark around it hides the art.
    const support::Shot shot = support::take_shot("mini_hunt");
    const eng::Point lit = h->view->local_to_content({g->view->x, g->view->y});
    eng::Bounds around;
    around.add(eng::Point{lit.x - 20, lit.y - 20});
    around.add(eng::Point{lit.x + 20, lit.y + 20});
    EXPECT_TRUE(support::shows_art(shot, around, 8));
}

// The torch rests once within 10 px of where the finger is: a target just inside does not move
// it, one just outside does.
TEST_F(Hunt, TheTorchRestsJustInsideTenPxOfTheFingerAndMovesJustOutside) {
    struct Case {
        double dx, dy;
        bool moves;
    };
    const Case cases[] = {{9.5, 0, false}, {0, -9.9, false}, {10.5, 0, true}, {-8, 8, true}};
    auto h = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
        torch_to(h, {30, 40});
        frames(eng::Runtime::kFrameMs);
        h->go_to(30 + c.dx, 40 + c.dy);
        frames(eng::Runtime::kFrameMs);
        EXPECT_EQ(mathlib::lengthOf(h->torch(), {30, 40}) > 0, c.moves);
    }
}

}  // namespace
