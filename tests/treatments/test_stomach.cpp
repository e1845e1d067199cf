// The stomach treatment on the virtual clock: the probe sliding in, its 4000 ms hold on the belly
// (within 45 px, looping bubbling, a beep at each arrival, the bar filling) with moves off and
// lifts, the claw crane it opens (fade-in, taps only after it, every candy caught and crushed,
// the win, the fade-out, the sparkles), then the food tray: each kind eats its foods and refuses
// the others with a head shake, a busy patient sends foods back, the mouth opens for a held
// food, the bar counts thirds, and after three eaten the tray leaves and the high five leads to
// the reception, also when a second food is dropped during a glide; leaving at any moment.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/log.hpp"
#include "engine/particles.hpp"
#include "engine/tween.hpp"
#include "frame/mathlib.hpp"
#include "patients/lib_game.hpp"
#include "tests/support/treatment.hpp"
#include "treatments/mini_claw.hpp"
#include "treatments/scene_stomach.hpp"

using namespace support;
using namespace scene_stomach;

namespace {

constexpr int kCat = 1, kDog = 5, kMonkey = 9, kRabbit = 13;

struct Stomach : TreatmentTest<StomachScene> {
    eng::Point finger;

    void begin(int pet = kCat, uint32_t seed = 1, bool debug = false) {
        Patient p;
        p.pet = pet;
        p.disease = 5;
        enter_treatment(p, seed, debug);
    }
    void SetUp() override { begin(); }

    std::shared_ptr<StomachScene> scn() const { return eng::scenes().get_as<StomachScene>("scene_stomach"); }
    lib_game::GamePtr game() const { return scn()->game; }
    lib_items::ProgressBarPtr bar() const { return game()->progress_bar(); }
    std::shared_ptr<lib_pets::Character> pet() const { return game()->patient(); }
    std::string mouth() const { return pet()->mouth_expression.value_or(""); }
    // The bar's fill, 0..100, from where it stands now.
    double fill() const { return (bar()->fill()->x - 7) / ((174 - 7) / 100.0); }

    template <class F>
    bool until(F done, double ms) {
        for (double t = 0; t < ms && !done(); t += eng::Runtime::kFrameMs) wait(eng::Runtime::kFrameMs);
        return done();
    }
    void until_probe() {
        ASSERT_TRUE(until([&] { return scn()->probe() && scn()->probe()->enabled; }, 3000));
    }
    void grab(const treatments::DragTool& tool) {
        finger = tool.view->local_to_content({0, 0});
        touch(eng::TouchPhase::Began, finger.x, finger.y);
    }
    // One move of the finger that puts the probe's working point on target.
    void point_to(const treatments::DragTool& tool, eng::Point target) {
        const eng::Point p = tool.point();
        // Where the finger stands on the tool now (a clamp at an edge leaves it behind).
        const eng::Point held =
            tool.view->parent()->local_to_content({tool.view->x + tool.x_start, tool.view->y + tool.y_start});
        finger = {held.x + target.x - p.x, held.y + target.y - p.y};
        touch(eng::TouchPhase::Moved, finger.x, finger.y);
    }
    void lift() { touch(eng::TouchPhase::Ended, finger.x, finger.y); }
    bool probe_sounding() const {
        auto p = scn()->probe();
        return p && p->sound_channel && eng::audio().is_playing(p->sound_channel);
    }

    // The hold done: the claw crane faded in and taking taps.
    void open_claw() {
        until_probe();
        grab(*scn()->probe());
        point_to(*scn()->probe(), scn()->belly_point);
        wait(kHoldMs + kFadeMs + 20);
        lift();
        ASSERT_TRUE(scn()->stomach_game() && scn()->stomach_game()->enabled);
    }

    // One drop aimed at the first candy left: the swing stopped, the claw turned toward it, a tap.
    void drop_at_first_candy() {
        auto g = scn()->stomach_game();
        auto c = g->claw();
        ASSERT_FALSE(g->targets->empty());
        const mini_claw::Target t = g->targets->front();
        g->swing(false);
        // The working point hangs below the pin along the claw's turned down axis.
        c->view->rotation = -std::atan2(t.x - c->view->x, t.y - c->view->y) * 180 / M_PI;
        const eng::Point tap = {scr_cx(), scr_cy() + 250};
        touch(eng::TouchPhase::Began, tap.x, tap.y, 3);
        touch(eng::TouchPhase::Ended, tap.x, tap.y, 3);
        ASSERT_FALSE(g->enabled);
        ASSERT_TRUE(until([&] { return g->enabled || (g->candy_left == 0 && g->won); }, 2500));
    }
    double scr_cx() const { return eng::stage().metrics().center_x(); }
    double scr_cy() const { return eng::stage().metrics().center_y(); }

    // The step machine on to the foods, without the claw crane, the tray in and enabled.
    void to_feeding() {
        until_probe();
        scn()->next_step();
        ASSERT_TRUE(until([&] { return scn()->tray() && scn()->tray()->enabled; }, 3000));
        plays();
    }
    // A food pulled out of row k by the finger id, left held where it was made.
    eng::Obj pull(int k, int id = 1) {
        auto t = scn()->tray();
        auto icon = t->icon(k);
        // Scroll the row to the top of the view first.
        t->menu->scroll_to(-(icon->y - 30));
        eng::Point p = icon->local_to_content({0, 0});
        touch(eng::TouchPhase::Began, p.x, p.y, id);
        touch(eng::TouchPhase::Moved, p.x - 15, p.y, id);
        const lib_object::Item* it = game()->items.find("item_" + std::to_string(scn()->item_id));
        return it ? it->display() : nullptr;
    }
    // The held food carried onto a content point and let go there.
    void drop(eng::Point at, int id = 1) {
        touch(eng::TouchPhase::Moved, at.x, at.y, id);
        touch(eng::TouchPhase::Ended, at.x, at.y, id);
    }
    void feed(int k, int id = 1) {
        ASSERT_TRUE(pull(k, id));
        drop(scn()->mouth_point, id);
    }
};

// --- Step 1 ------------------------------------------------------------------------------------------

TEST_F(Stomach, ProbeSlidesInWithTheBarShownAndNotEmptied) {
    until_probe();
    auto p = scn()->probe();
    EXPECT_EQ(count(plays(), "woosh_in"), 1);
    EXPECT_NEAR(p->view->x, 250, 1e-6);
    EXPECT_NEAR(p->view->y, scr_cy() + 70, 1e-6);
    EXPECT_TRUE(bar()->view->isVisible);
    EXPECT_EQ(game()->steps_display()->icon(1)->name, "button_ultrasound");
    // The picture's head at the origin, its cable to the right; the working point at the tip.
    auto img = p->items["ultrasound"].display();
    EXPECT_NEAR(img->anchorX, 23.0 / 375, 1e-9);
    EXPECT_DOUBLE_EQ(p->pinpoint_y, 50);
    // The belly: the patient's point (0, 50).
    const eng::Point b = pet()->view->local_to_content({0, 50});
    EXPECT_NEAR(scn()->belly_point.x, b.x, 1e-9);
    EXPECT_NEAR(scn()->belly_point.y, b.y, 1e-9);
    // Dragged toward the top-left corner it stops at its margins.
    grab(*p);
    touch(eng::TouchPhase::Moved, -500, -500);
    const auto edges = treatments::screen_edges();
    EXPECT_NEAR(p->view->x, edges.L + 23, 1e-6);
    EXPECT_NEAR(p->view->y, edges.T + 43, 1e-6);
    touch(eng::TouchPhase::Moved, 5000, 5000);
    EXPECT_NEAR(p->view->x, edges.R - 26, 1e-6);
    EXPECT_NEAR(p->view->y, edges.B - 53, 1e-6);
    lift();
}

TEST_F(Stomach, BellyCountsWithin45PxInclusive) {
    struct Case {
        double dx;
        bool on;
    } cases[] = {{0, true}, {30, true}, {45, true}, {45.5, false}, {80, false}};
    until_probe();
    auto p = scn()->probe();
    grab(*p);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        point_to(*p, {scn()->belly_point.x + c.dx, scn()->belly_point.y});
        EXPECT_EQ(scn()->hold.running, c.on);
        EXPECT_EQ(scn()->hold.counting(), c.on);
        EXPECT_EQ(probe_sounding(), c.on);
        point_to(*p, {scn()->belly_point.x + 200, scn()->belly_point.y});
    }
    lift();
}

// Every way out of the hold before 4000 ms empties the bar, stops the bubbling and the countdown;
// coming back beeps again and starts a fresh 4000 ms.
TEST_F(Stomach, HoldStartsOverAfterAMoveOffOrALift) {
    for (const char* way : {"move off", "lift"}) {
        SCOPED_TRACE(way);
        TearDown();
        begin();
        until_probe();
        auto p = scn()->probe();
        grab(*p);
        point_to(*p, scn()->belly_point);
        auto heard = plays();
        EXPECT_EQ(count(heard, "ultrasound_on"), 1);
        EXPECT_EQ(count(heard, "ultrasound"), 1);
        EXPECT_TRUE(bar()->view->isVisible);
        EXPECT_DOUBLE_EQ(bar()->value, 100);
        wait(2000);
        EXPECT_NEAR(fill(), 100 * std::sin(M_PI / 4), 0.5);  // eased out over the whole 4000 ms
        // Still moves on the belly neither beep again nor restart anything.
        point_to(*p, {scn()->belly_point.x + 10, scn()->belly_point.y});
        EXPECT_TRUE(plays().empty());
        wait(1000);
        if (std::string(way) == "lift")
            lift();
        else
            point_to(*p, {scn()->belly_point.x + 100, scn()->belly_point.y});
        EXPECT_FALSE(scn()->hold.running);
        EXPECT_FALSE(scn()->hold.counting());
        EXPECT_FALSE(probe_sounding());
        EXPECT_DOUBLE_EQ(bar()->value, 0);
        EXPECT_NEAR(fill(), 0, 1e-9);
        wait(2000);
        EXPECT_FALSE(scn()->stomach_game());
        // Back on the belly: a new beep and the whole 4000 ms again.
        if (std::string(way) == "lift") grab(*p);
        point_to(*p, scn()->belly_point);
        EXPECT_EQ(count(plays(), "ultrasound_on"), 1);
        wait(kHoldMs - 20);
        EXPECT_FALSE(scn()->stomach_game());
        wait(20);
        EXPECT_TRUE(scn()->stomach_game());
    }
}

TEST_F(Stomach, HoldOpensTheClawCraneThatTakesOnlyFreshTapsAfterItsFadeIn) {
    until_probe();
    auto p = scn()->probe();
    grab(*p);
    point_to(*p, scn()->belly_point);
    plays();
    wait(kHoldMs);
    auto g = scn()->stomach_game();
    ASSERT_TRUE(g);
    EXPECT_TRUE(scn()->hold.done);
    EXPECT_FALSE(p->enabled);
    EXPECT_FALSE(p->is_focus);
    EXPECT_FALSE(probe_sounding());
    EXPECT_FALSE(eng::stage().focus(1));
    EXPECT_FALSE(bar()->view->isVisible);
    EXPECT_DOUBLE_EQ(bar()->value, 0);
    EXPECT_NEAR(g->view->alpha, 0, 1e-9);
    EXPECT_FALSE(g->enabled);
    const eng::Point c = g->view->local_to_content({0, 0});
    EXPECT_NEAR(c.x, scr_cx(), 1e-6);
    EXPECT_NEAR(c.y, scr_cy(), 1e-6);
    // The probe stays, though the game covers it.
    EXPECT_TRUE(scn()->probe());
    // The finger still down from the probe, and a tap during the fade-in, drop nothing.
    touch(eng::TouchPhase::Moved, finger.x + 30, finger.y);
    lift();
    touch(eng::TouchPhase::Began, scr_cx(), scr_cy() + 200, 2);
    touch(eng::TouchPhase::Ended, scr_cx(), scr_cy() + 200, 2);
    wait(250);
    EXPECT_NEAR(g->claw()->hook()->y, mini_claw::kInitialLength, 1e-9);
    wait(kFadeMs - 250);
    EXPECT_NEAR(g->view->alpha, 1, 1e-9);
    EXPECT_TRUE(g->enabled);
    wait(200);
    EXPECT_FALSE(game()->steps_display()->view->isVisible);
    // The claw already swings; a fresh tap now drops it.
    EXPECT_NE(g->claw()->view->rotation, 0);
    touch(eng::TouchPhase::Began, scr_cx(), scr_cy() + 200, 2);
    EXPECT_TRUE(played(plays(), "hook_start"));
    wait(200);
    EXPECT_GT(g->claw()->hook()->y, mini_claw::kInitialLength + 30);
}

TEST_F(Stomach, ClawCatchesAndCrushesEveryCandyThenTheWinLeadsToTheFoods) {
    open_claw();
    auto g = scn()->stomach_game();
    std::weak_ptr<mini_claw::ClawGame> wg = g;
    plays();
    int drops = 0, grabs = 0, crushes = 0;
    while (g->candy_left > 0 && drops < 20) {
        const int before = g->candy_left;
        drop_at_first_candy();
        ++drops;
        auto heard = plays();
        grabs += count(heard, "hook_grab");
        crushes += count(heard, "hook_crush");
        if (g->candy_left < before) {
            // The candy went to bits: the crush emitter burst in the game's particle layer.
            auto em = eng::particles::get_emitter("e_crush");
            ASSERT_TRUE(em);
            EXPECT_EQ(em->parent(), g->layers.find("particles")->get().get());
        }
    }
    EXPECT_EQ(g->candy_left, 0);
    EXPECT_EQ(grabs, 6);
    EXPECT_EQ(crushes, 6);
    // The win 1000 ms after the last park: the probe goes, the mouth is normal, the fade starts.
    ASSERT_TRUE(scn()->probe());
    wait(mini_claw::kWinDelayMs - 20);
    EXPECT_TRUE(scn()->probe());
    wait(40);
    EXPECT_FALSE(scn()->probe());
    EXPECT_EQ(mouth(), "normal");
    EXPECT_LT(g->view->alpha, 1);
    wait(kFadeMs);
    EXPECT_TRUE(wg.expired() || g->destroyed());
    EXPECT_FALSE(scn()->stomach_game());
    auto heard = plays();
    EXPECT_EQ(count(heard, "step_complete"), 1);
    // The emitter is the scene's still, handed back to the front layer.
    auto em = eng::particles::get_emitter("e_crush");
    ASSERT_TRUE(em);
    EXPECT_EQ(em->parent(), game()->layers.find("front")->get().get());
    // Step 2: its icon, and the tray sliding in with the bar emptied and shown.
    EXPECT_TRUE(until([&] { return scn()->tray() && scn()->tray()->enabled; }, 2000));
    EXPECT_EQ(game()->steps_display()->current_step, 2);
    EXPECT_EQ(game()->steps_display()->icon(2)->name, "button_food");
    EXPECT_TRUE(played(plays(), "shelf"));
    EXPECT_TRUE(bar()->view->isVisible);
    EXPECT_DOUBLE_EQ(bar()->value, 0);
    EXPECT_FALSE(game()->button("button_next")->isVisible);
}

// --- Step 2 ------------------------------------------------------------------------------------------

// Each kind on the scene: a liked food glides into the mouth in 250 ms and is chewed five times;
// any other is refused with "no_no" and a head shake and flies back to the tray.
TEST_F(Stomach, EachKindEatsItsFoodsAndRefusesTheOthers) {
    struct Case {
        int pet;
        std::set<int> eats;
    } cases[] = {{kCat, {1, 5}}, {kDog, {1, 5, 7}}, {kMonkey, {2, 3, 6}}, {kRabbit, {2, 6}}};
    for (const Case& c : cases) {
        TearDown();
        begin(c.pet);
        to_feeding();
        for (int k = 1; k <= 8; ++k) {
            SCOPED_TRACE(pet()->kind + " food " + std::to_string(k));
            scn()->items_eaten = 0;  // never the third, so the tray stays
            eng::Obj food = pull(k);
            ASSERT_TRUE(food);
            const std::string key = "item_" + std::to_string(scn()->item_id);
            EXPECT_EQ(food->fields["idx"].as_text(), key);
            EXPECT_NEAR(food->xScale, 1, 1e-9);
            EXPECT_TRUE(scn()->holding_food);
            EXPECT_EQ(mouth(), "opened");
            EXPECT_EQ(count(plays(), "button_sound"), 0);
            drop(scn()->mouth_point);
            EXPECT_FALSE(scn()->holding_food);
            if (c.eats.count(k)) {
                EXPECT_TRUE(scn()->eating);  // busy from the start of the glide
                wait(kGlideMs - 20);
                EXPECT_TRUE(game()->items.has(key));
                EXPECT_LT(food->xScale, 0.2);
                wait(40);
                EXPECT_FALSE(game()->items.has(key));
                EXPECT_TRUE(scn()->eating);
                EXPECT_TRUE(pet()->tail_shaking()) << "a thank-you wag for the food";
                EXPECT_EQ(scn()->items_eaten, 1);
                EXPECT_EQ(count(plays(), "njam_njam"), 1);
                EXPECT_TRUE(pet()->eat_cnt.has_value());
                wait(5 * 300 + 20);
                EXPECT_FALSE(scn()->eating);
                EXPECT_EQ(mouth(), "normal");
            } else {
                EXPECT_EQ(count(plays(), "no_no"), 1);
                EXPECT_TRUE(scn()->eating);
                EXPECT_EQ(mouth(), "normal");
                EXPECT_TRUE(pet()->head_shaking());
                wait(kGlideMs + 20);
                EXPECT_FALSE(game()->items.has(key));  // flown back and gone
                EXPECT_EQ(scn()->items_eaten, 0);
                wait(2 * 500 + 50);
                EXPECT_FALSE(scn()->eating);
                EXPECT_FALSE(pet()->head_shaking());
            }
            plays();
        }
        EXPECT_FALSE(scn()->game_won);
    }
}

TEST_F(Stomach, FoodsAwayFromTheMouthOrAtABusyPatientGoBackWithoutAReaction) {
    begin(kDog);
    to_feeding();
    // Dropped 40 px from the mouth: too far (strictly less counts).
    pull(1);
    plays();
    drop({scn()->mouth_point.x + 40, scn()->mouth_point.y});
    EXPECT_EQ(mouth(), "normal");
    EXPECT_TRUE(plays().empty());
    wait(kGlideMs + 20);
    EXPECT_EQ(scn()->items_eaten, 0);
    EXPECT_FALSE(game()->items.has("item_1"));
    // Eaten at 39 px.
    pull(1);
    drop({scn()->mouth_point.x + 39, scn()->mouth_point.y});
    wait(kGlideMs + 220);  // and the bar's own 200 ms
    EXPECT_EQ(scn()->items_eaten, 1);
    EXPECT_NEAR(fill(), 100.0 / 3, 1.0);
    // While it chews: a pulled food leaves the mouth as it is, and dropped on the mouth it goes back.
    plays();
    pull(5);
    EXPECT_TRUE(scn()->holding_food);
    drop(scn()->mouth_point);
    wait(kGlideMs + 20);
    auto busy = plays();
    EXPECT_EQ(count(busy, "njam_njam") + count(busy, "no_no"), 0);
    EXPECT_FALSE(game()->items.has("item_3"));
    EXPECT_EQ(scn()->items_eaten, 1);
    // A food held when the chewing ends keeps the mouth open.
    pull(5);
    ASSERT_TRUE(until([&] { return !scn()->eating; }, 2000));
    EXPECT_EQ(mouth(), "opened");
    drop(scn()->mouth_point);
    wait(kGlideMs + 220);
    EXPECT_EQ(scn()->items_eaten, 2);
    EXPECT_NEAR(fill(), 200.0 / 3, 1.0);
    // The same food again and again: the tray never runs out.
    ASSERT_TRUE(until([&] { return !scn()->eating; }, 2000));
    EXPECT_EQ(mouth(), "normal");
    feed(5);
    wait(kGlideMs + 20);
    EXPECT_EQ(scn()->items_eaten, 3);
}

// The third food eaten: the tray leaves with "shelf", the patient smiles and raises its paw, and
// the tap on it goes to the reception.
TEST_F(Stomach, ThirdFoodEatenEndsWithTheHighFive) {
    begin(kRabbit);
    to_feeding();
    for (int k : {2, 6}) {
        feed(k);
        wait(kGlideMs + 20);
        ASSERT_TRUE(until([&] { return !scn()->eating; }, 2000));
    }
    plays();
    feed(2);
    wait(kGlideMs + 220);
    EXPECT_FALSE(scn()->game_won);
    EXPECT_NEAR(fill(), 100, 1.0);
    wait(5 * 300 - 180);
    EXPECT_TRUE(scn()->game_won);
    auto heard = plays();
    EXPECT_EQ(count(heard, "shelf"), 1);
    EXPECT_EQ(count(heard, "step_complete"), 1);
    EXPECT_FALSE(bar()->view->isVisible);
    EXPECT_FALSE(scn()->tray()->enabled);
    EXPECT_EQ(mouth(), "happy");
    EXPECT_FALSE(pet()->offering_hi5());
    wait(520);  // the tray's slide out
    EXPECT_TRUE(pet()->offering_hi5());
    EXPECT_TRUE(game()->button("button_back")->isVisible);
    auto paw = pet()->items["paw_hi5"].display();
    ASSERT_TRUE(paw && paw->isVisible);
    if (const char* dir = std::getenv("STOMACH_SHOTS")) screenshot(std::string(dir) + "/stomach_hi5.png");
    const eng::Point pp = paw->local_to_content({0, 0});
    touch(eng::TouchPhase::Began, pp.x, pp.y);
    touch(eng::TouchPhase::Ended, pp.x, pp.y);
    EXPECT_EQ(count(plays(), "hi5"), 1);
    wait(2000);
    EXPECT_EQ(scene(), "scene_reception");
}

// The patient is busy from the start of a liked food's glide: a second food dropped on the mouth
// meanwhile goes back untried (liked, it is not counted; refused, no head shake over the
// chewing), so the third food eaten ends the step with the count at three.
TEST_F(Stomach, AFoodDroppedDuringAGlideGoesBackUntried) {
    for (int second : {2, 4}) {  // liked by the monkey, liked by nobody
        SCOPED_TRACE(second);
        TearDown();
        begin(kMonkey);
        to_feeding();
        for (int k : {2, 3}) {
            feed(k);
            wait(kGlideMs + 20);
            ASSERT_TRUE(until([&] { return !scn()->eating; }, 2000));
        }
        ASSERT_EQ(scn()->items_eaten, 2);
        plays();
        ASSERT_TRUE(pull(6, 1));
        ASSERT_TRUE(pull(second, 2));
        drop(scn()->mouth_point, 1);
        wait(100);
        drop(scn()->mouth_point, 2);
        EXPECT_FALSE(pet()->head_shaking());
        wait(kGlideMs + 220);
        EXPECT_EQ(scn()->items_eaten, 3);
        auto heard = plays();
        EXPECT_EQ(count(heard, "njam_njam"), 1);
        EXPECT_EQ(count(heard, "no_no"), 0);
        EXPECT_FALSE(pet()->head_shaking());
        EXPECT_NEAR(fill(), 100, 1.0);
        ASSERT_TRUE(until([&] { return scn()->game_won; }, 3000));
        wait(600);
        EXPECT_TRUE(pet()->offering_hi5());
        EXPECT_EQ(count(plays(), "shelf"), 1);
        EXPECT_EQ(mouth(), "happy");
    }
}

TEST_F(Stomach, StepIconsHintTheProbeAndTheTray) {
    until_probe();
    auto icon = game()->steps_display()->icon(1);
    ASSERT_TRUE(icon);
    const eng::Point p = icon->local_to_content({0, 0});
    const double x0 = scn()->probe()->view->xScale;
    touch(eng::TouchPhase::Began, p.x, p.y);
    touch(eng::TouchPhase::Ended, p.x, p.y);
    wait(60);
    EXPECT_NE(scn()->probe()->view->xScale, x0);  // the probe bounces
    wait(1000);
    scn()->next_step();
    ASSERT_TRUE(until([&] { return scn()->tray() && scn()->tray()->enabled; }, 3000));
    auto icon2 = game()->steps_display()->icon(2);
    const eng::Point q = icon2->local_to_content({0, 0});
    auto t = scn()->tray();
    const double y0 = t->view->xScale;
    touch(eng::TouchPhase::Began, q.x, q.y);
    touch(eng::TouchPhase::Ended, q.x, q.y);
    wait(60);
    EXPECT_NE(t->view->xScale, y0);
}

// Back or the back key at any moment leaves for the reception and leaves nothing behind.
TEST_F(Stomach, LeavingAtAnyMomentLeavesNothingBehind) {
    for (const char* at : {"hold", "claw fade-in", "claw drop", "win delay", "glide", "chewing", "tray out"}) {
        SCOPED_TRACE(at);
        TearDown();
        begin(kCat);
        const std::string m = at;
        wait(400);
        if (m == "hold") {
            until_probe();
            grab(*scn()->probe());
            point_to(*scn()->probe(), scn()->belly_point);
            wait(1000);
        } else if (m == "claw fade-in") {
            until_probe();
            grab(*scn()->probe());
            point_to(*scn()->probe(), scn()->belly_point);
            wait(kHoldMs + 200);
        } else if (m == "claw drop" || m == "win delay") {
            open_claw();
            if (m == "claw drop") {
                touch(eng::TouchPhase::Began, scr_cx(), scr_cy() + 200, 2);
                wait(500);
            } else {
                ASSERT_TRUE(scn()->stomach_game());
                ASSERT_TRUE(repeat_while([&] { return scn()->stomach_game()->candy_left > 0; },
                                         [&] { drop_at_first_candy(); }, 20, "the claw's candies"));
                wait(500);
            }
        } else {
            to_feeding();
            if (m == "glide") {
                feed(1);
                wait(100);
            } else if (m == "chewing") {
                feed(1);
                wait(kGlideMs + 500);
            } else {
                scn()->items_eaten = 2;
                feed(5);
                wait(kGlideMs + 5 * 300 + 100);
                ASSERT_TRUE(scn()->game_won);
            }
        }
        EXPECT_TRUE(scn()->on_back_button_pressed());
        wait(400);
        EXPECT_EQ(scene(), "scene_reception");
        EXPECT_FALSE(eng::scenes().get_as<StomachScene>("scene_stomach"));
        EXPECT_FALSE(eng::particles::get_emitter("e_crush"));
        for (int n = 1; n <= 7; ++n) EXPECT_FALSE(eng::particles::get_particle_type("p_crush_" + std::to_string(n)));
        plays();
        wait(5000);
        EXPECT_TRUE(plays().empty());
        EXPECT_EQ(scene(), "scene_reception");
    }
}

// A candy under a corner button takes its tap: Back would leave the treatment. Every spot, with
// the widest jitter and turn the spawn gives it, the largest candy and both mirrorings, stays clear
// of Back and Next on every screen shape; 2:3 (the content's own shape) brings the bottom corners
// nearest to the candies, 3:4 shows the whole width of the background.
struct StomachOnShapes : Stomach {
    void SetUp() override {}
};

TEST_F(StomachOnShapes, CandiesStandClearOfTheCornerButtons) {
    struct Shape {
        const char* name;
        int w, h;
    };
    auto meet = [](const eng::Bounds& a, const eng::Bounds& b) {
        return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
    };
    for (Shape shape :
         {Shape{"9:16", 360, 640}, Shape{"20:9", 360, 800}, Shape{"3:4", 360, 480}, Shape{"2:3", 320, 480}}) {
        SCOPED_TRACE(shape.name);
        screen_w = shape.w;
        screen_h = shape.h;
        begin();
        open_claw();
        auto claw = scn()->stomach_game();
        ASSERT_TRUE(claw);
        for (const char* name : {"button_back", "button_next"}) {
            SCOPED_TRACE(name);
            auto button = game()->button(name);
            ASSERT_TRUE(button);
            const eng::Bounds b = button->content_bounds();
            ASSERT_FALSE(b.empty);
            for (const eng::Point& spot : mini_claw::candy_spots()) {
                for (double mirror : {1.0, -1.0}) {
                    eng::Bounds candy;
                    for (const mini_claw::CandyKind& k : mini_claw::candy_kinds())
                        for (double dx : {-10.0, 10.0})
                            for (double dy : {-5.0, 10.0})
                                for (double turn : {-10.0, 10.0}) {
                                    const double a = mathlib::convertDegreesToRadians(turn);
                                    for (double cx : {-0.5, 0.5})
                                        for (double cy : {-0.5, 0.5}) {
                                            const double x = cx * k.width, y = cy * k.height;
                                            candy.add(claw->view->local_to_content(
                                                {spot.x * mirror + dx + x * std::cos(a) - y * std::sin(a),
                                                 spot.y + dy + x * std::sin(a) + y * std::cos(a)}));
                                        }
                                }
                    EXPECT_FALSE(meet(candy, b)) << "the spot (" << spot.x << ", " << spot.y << ") mirrored by "
                                                 << mirror << " reaches under the button";
                }
            }
            // and the candies of this very game
            for (int i = 1; i <= 6; ++i) {
                auto c = claw->items["candy_" + std::to_string(i)].display();
                ASSERT_TRUE(c);
                EXPECT_FALSE(meet(c->content_bounds(), b)) << "candy_" << i;
            }
        }
        TearDown();
    }
}

TEST_F(Stomach, BackButtonLeavesDuringTheClawCrane) {
    open_claw();
    auto back = game()->button("button_back");
    ASSERT_TRUE(back && back->isVisible);
    const eng::Point b = back->local_to_content({0, 0});
    touch(eng::TouchPhase::Began, b.x, b.y, 4);
    touch(eng::TouchPhase::Ended, b.x, b.y, 4);
    wait(400 + 300 + 50);
    EXPECT_EQ(scene(), "scene_reception");
    EXPECT_FALSE(eng::particles::get_emitter("e_crush"));
}

}  // namespace

namespace {

// The scene's debug log over a whole play, the claw crane's lines among them.
TEST_F(Stomach, DebugLogTellsTheWholePlay) {
    TearDown();
    begin(kDog, 1, true);
    until_probe();
    auto p = scn()->probe();
    grab(*p);
    point_to(*p, scn()->belly_point);
    point_to(*p, {scn()->belly_point.x + 100, scn()->belly_point.y});
    point_to(*p, scn()->belly_point);
    wait(kHoldMs + kFadeMs + 20);
    lift();
    ASSERT_TRUE(scn()->stomach_game());
    ASSERT_TRUE(repeat_while([&] { return scn()->stomach_game()->candy_left > 0; }, [&] { drop_at_first_candy(); }, 20,
                             "the claw's candies"));
    ASSERT_TRUE(until([&] { return scn()->tray() && scn()->tray()->enabled; }, 4000));
    int n = 0;
    for (int k : {1, 5, 7}) {
        feed(k);
        ++n;
        ASSERT_TRUE(until([&] { return scn()->items_eaten == n && !scn()->eating; }, 3000));
    }
    ASSERT_TRUE(scn()->game_won);
    std::vector<std::string> logged;
    for (const std::string& line : eng::console().take())
        if (line.rfind("STOMACH (", 0) == 0) logged.push_back(line.substr(line.find("): ") + 3));
    auto has = [&](const std::string& m) { return std::count(logged.begin(), logged.end(), m); };
    EXPECT_EQ(has("loaded..."), 1);
    EXPECT_EQ(has("start countdown"), 2);
    EXPECT_EQ(has("stop countdown"), 1);
    EXPECT_EQ(has("STOMACH GAME WON"), 1);
    EXPECT_EQ(has("healed"), 1);
    EXPECT_EQ(has("item pulled out: menu_item_1"), 1);
    EXPECT_EQ(has("item pulled out: menu_item_7"), 1);
    EXPECT_EQ(has("eat complete"), 3);
    EXPECT_EQ(has("STEP 2 FINISHED"), 1);
    int caught = 0;
    for (const std::string& m : logged) caught += m.rfind("caught: candy_", 0) == 0;
    EXPECT_EQ(caught, 6);
    // Nothing is printed without the setting.
    TearDown();
    begin(kDog);
    until_probe();
    for (const std::string& line : eng::console().take()) EXPECT_NE(line.rfind("STOMACH", 0), 0u) << line;
}

}  // namespace
