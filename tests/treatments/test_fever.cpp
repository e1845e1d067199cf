// The fever treatment step by step on the virtual clock: the thermometer and the gauge, the ice
// pack, the eye drops with their bar in sixths, the syrup shelf and the spoon, the high five and
// the way back; Back with the thermometer in the mouth; a visit without a patient.
#include <gtest/gtest.h>

#include "engine/tween.hpp"
#include "tests/support/treatment.hpp"
#include "treatments/scene_fever.hpp"

using namespace support;
using namespace scene_fever;

namespace {

struct FeverTest : TreatmentTest<FeverScene> {
    std::shared_ptr<FeverScene>& fever = treatment;
    void enter(bool with_patient = true, uint32_t seed = 3) {
        Patient p;
        p.present = with_patient;
        enter_treatment(p, seed);
        wait_enabled("thermometer");
    }
    // Next is held for 50 ms, as a finger does.
    void press_next() { TreatmentTest::press_next(50); }
    // Takes a tool at its origin and moves its working point to a content point.
    void point_to(const std::shared_ptr<treatments::DragTool>& t, eng::Point at, bool began = true) {
        eng::Point o = origin(*t->view);
        eng::Point p = t->point();
        if (began) {
            ASSERT_TRUE(touch(eng::TouchPhase::Began, o.x, o.y));
        }
        move(o, {o.x + at.x - p.x, o.y + at.y - p.y});
    }
    void let_go(const std::shared_ptr<treatments::DragTool>& t) {
        eng::Point o = origin(*t->view);
        touch(eng::TouchPhase::Ended, o.x, o.y);
    }
    std::string mouth() const { return fever->patient()->mouth_expression.value_or(""); }
};

TEST_F(FeverTest, ThermometerOpensTheMouthWithinItsRadiusAndTheGaugeRisesToTheHighReading) {
    enter();
    auto th = item<Thermometer>("thermometer");
    ASSERT_TRUE(th);
    EXPECT_EQ(th->mode, Thermometer::Mode::Normal);
    const eng::Point m = fever->mouth_point;
    // 31 px off: still sad; 29 px off: opened; a release 30 or more away leaves it where it is.
    point_to(th, {m.x + 31, m.y});
    EXPECT_EQ(mouth(), "sad");
    point_to(th, {m.x + 29, m.y}, false);
    EXPECT_EQ(mouth(), "opened");
    point_to(th, {m.x + 40, m.y}, false);
    EXPECT_EQ(mouth(), "sad");
    const double x_left = th->view->x;
    let_go(th);
    wait(300);
    EXPECT_DOUBLE_EQ(th->view->x, x_left);
    EXPECT_TRUE(th->enabled);
    EXPECT_FALSE(game()->items.has("scale"));
    // Into the mouth: 150 ms onto the point, then the inserted look and the gauge.
    plays();
    point_to(th, {m.x + 10, m.y + 10});
    let_go(th);
    const double released = now();
    EXPECT_FALSE(th->enabled);
    wait(170);
    EXPECT_NEAR(th->point().x, m.x, 0.01);
    EXPECT_NEAR(th->point().y, m.y, 0.01);
    EXPECT_EQ(th->mode, Thermometer::Mode::Inserted);
    EXPECT_EQ(mouth(), "sad");
    auto sounds = plays();
    EXPECT_TRUE(played(sounds, "thermometer_in"));
    EXPECT_TRUE(played(sounds, "temp_up"));
    auto gauge = item<TemperatureGauge>("scale");
    ASSERT_TRUE(gauge);
    EXPECT_NEAR(origin(*gauge->view).x, fever->scr.R - 50, 0.01);
    EXPECT_LT(gauge->view->xScale, 0.5);
    wait(320);
    EXPECT_DOUBLE_EQ(gauge->view->xScale, 1);
    EXPECT_GT(gauge->column()->y, TemperatureGauge::kStart - 10);  // the rise has just begun
    // The column rises for 2000 ms, eased out: past three quarters of the way at half time.
    wait(1000);
    EXPECT_LT(gauge->column()->y, 219 - 0.7 * (219 - 70));
    EXPECT_FALSE(next_shown());
    wait(released + 150 + 300 + 2000 - 60 - now());
    EXPECT_FALSE(next_shown());
    wait(120);
    EXPECT_TRUE(next_shown());
    EXPECT_GE(gauge->column()->y, 50);
    EXPECT_LE(gauge->column()->y, 70);
    EXPECT_TRUE(played(plays(), "step_complete"));
}

struct AfterStep1 : FeverTest {
    void to_step(int step) {
        enter();
        auto th = item<Thermometer>("thermometer");
        point_to(th, fever->mouth_point);
        let_go(th);
        wait(2600);
        ASSERT_TRUE(next_shown());
        press_next();
        if (step == 2) return wait_enabled("icepack");
        wait_enabled("icepack");
        auto ice = item<IcePack>("icepack");
        point_to(ice, fever->forehead_point);
        let_go(ice);
        wait(2400);
        ASSERT_TRUE(next_shown());
        press_next();
        if (step == 3) return wait_enabled("eyedrops");
        wait_enabled("eyedrops");
        auto drops = item<EyeDrops>("eyedrops");
        for (auto& e : fever->eye_targets) {
            point_to(drops, {e.x, e.y}, &e == &fever->eye_targets[0]);
            wait(2000);
        }
        let_go(drops);
        wait(400);
        ASSERT_TRUE(next_shown());
        press_next();
        wait_enabled("syrup_shelf");
    }
};

TEST_F(AfterStep1, ThermometerLeavesOnNextAndTheIcePackCoolsTheGlowAndTheGauge) {
    plays();
    to_step(2);
    auto sounds = plays();
    // The thermometer's exit: normal look and its sound at once, a nudge, then "woosh_out".
    EXPECT_FALSE(game()->items.has("thermometer"));
    EXPECT_TRUE(played(sounds, "woosh_out"));
    auto ice = item<IcePack>("icepack");
    EXPECT_DOUBLE_EQ(ice->view->x, 240);
    auto gauge = item<TemperatureGauge>("scale");
    ASSERT_TRUE(gauge);
    point_to(ice, fever->forehead_point);
    let_go(ice);
    wait(170);
    sounds = plays();
    EXPECT_TRUE(played(sounds, "icepack"));
    EXPECT_TRUE(played(sounds, "temp_down"));
    EXPECT_NEAR(ice->point().y, fever->forehead_point.y, 0.01);
    eng::Obj glow = fever->patient()->items["fever"].display();
    ASSERT_TRUE(glow);
    wait(1000);
    EXPECT_GT(glow->alpha, 0.3);
    EXPECT_LT(glow->alpha, 0.7);
    EXPECT_FALSE(next_shown());
    wait(1020);
    EXPECT_DOUBLE_EQ(glow->alpha, 0);
    EXPECT_GE(gauge->column()->y, 140);
    EXPECT_LE(gauge->column()->y, 160);
    EXPECT_TRUE(next_shown());
    // The gauge shrinks out over 600 ms and goes; the pack stays on the forehead.
    wait(650);
    EXPECT_FALSE(game()->items.has("scale"));
    EXPECT_TRUE(game()->items.has("icepack"));
}

TEST_F(AfterStep1, EyeDropsFallEvery750msAndCountThreePerEyeOnTheBar) {
    to_step(3);
    auto drops = item<EyeDrops>("eyedrops");
    auto bar = game()->progress_bar();
    EXPECT_TRUE(bar->view->isVisible);
    EXPECT_DOUBLE_EQ(bar->value, 0);
    auto pet = fever->patient();
    auto red = [&](const char* eye) { return (*pet->eye(eye)->items.find("red"))->alpha; };
    const double red0 = red("eye_left");
    auto& left = fever->eye_targets[0];
    plays();
    // Over the left eye: one drop at once (it lands 450 ms later), then one every 750 ms.
    point_to(drops, {left.x, left.y});
    EXPECT_TRUE(drops->is_pouring);
    wait(460);
    EXPECT_EQ(left.progress, 1);
    EXPECT_NEAR(red("eye_left"), std::max(0.0, red0 - 0.34), 0.01);
    EXPECT_EQ(plays(), (std::vector<std::string>{"drop"}));
    wait(250);
    EXPECT_NEAR(bar->value, 100.0 / 6, 0.01);
    wait(500);
    EXPECT_EQ(left.progress, 2);
    // Away from the eye mid-drop: the drop in flight never lands.
    wait(500);  // the third drop is falling
    point_to(drops, {left.x + 60, left.y + 60}, false);
    wait(800);
    EXPECT_EQ(left.progress, 2);
    EXPECT_FALSE(drops->drop_image()->isVisible);
    // Back on it: the third drop, the sparkles once, and a fourth that counts nothing.
    point_to(drops, {left.x, left.y}, false);
    wait(460);
    EXPECT_EQ(left.progress, 3);
    EXPECT_TRUE(played(plays(), "step_complete"));
    wait(750);
    EXPECT_EQ(left.progress, 3);
    EXPECT_EQ(plays(), (std::vector<std::string>{"drop"}));
    EXPECT_NEAR(bar->value, 50, 0.01);
    // Released with the right eye still red: the step stays open.
    let_go(drops);
    wait(200);
    EXPECT_FALSE(drops->is_pouring);
    EXPECT_FALSE(next_shown());
    auto& right = fever->eye_targets[1];
    point_to(drops, {right.x, right.y});
    wait(460 + 750 + 750 + 50);
    EXPECT_EQ(right.progress, 3);
    EXPECT_NEAR(bar->value, 100, 0.01);
    EXPECT_TRUE(pet->check_red_eyes());
    EXPECT_FALSE(next_shown());  // never while the bottle is held
    let_go(drops);
    wait(120);
    EXPECT_TRUE(next_shown());
    EXPECT_TRUE(drops->leaving);
    wait(300);
    EXPECT_FALSE(game()->items.has("eyedrops"));
}

TEST_F(AfterStep1, SyrupFromTheShelfIsFedFromBelowAndTheEmptySpoonEndsInTheHighFive) {
    to_step(4);
    auto sd = game()->steps_display();
    EXPECT_EQ(sd->current_step, 4);
    EXPECT_FALSE(sd->view->isVisible);
    EXPECT_FALSE(game()->progress_bar()->view->isVisible);
    auto shelf = item<SyrupShelf>("syrup_shelf");
    EXPECT_DOUBLE_EQ(shelf->view->x, fever->scr.cx);
    EXPECT_DOUBLE_EQ(shelf->view->y, fever->scr.cy);
    plays();
    eng::Obj bottle = shelf->items["syrup_4"].display();
    eng::Point b = origin(*bottle);
    touch(eng::TouchPhase::Began, b.x, b.y);
    touch(eng::TouchPhase::Ended, b.x, b.y);
    EXPECT_EQ(plays(), (std::vector<std::string>{"syrup_select"}));
    EXPECT_FALSE(shelf->enabled);
    wait_enabled("spoon");
    EXPECT_TRUE(sd->view->isVisible);
    EXPECT_FALSE(game()->items.has("syrup_shelf"));
    auto spoon = item<Spoon>("spoon");
    EXPECT_EQ(spoon->id, 4);
    EXPECT_TRUE(spoon->is_full);
    const eng::Point m = fever->spoon_point;
    // From above never feeds.
    point_to(spoon, {m.x, m.y - 10});
    wait(300);
    EXPECT_FALSE(spoon->is_drinking);
    EXPECT_EQ(mouth(), "sad");
    // From below: the mouth opens and the syrup goes in 1000 ms; away halfway pauses it.
    plays();
    point_to(spoon, {m.x, m.y + 10}, false);
    EXPECT_EQ(mouth(), "opened");
    EXPECT_TRUE(spoon->is_drinking);
    EXPECT_TRUE(played(plays(), "syrup"));
    wait(480);
    point_to(spoon, {m.x + 60, m.y + 10}, false);
    const double left = spoon->full()->alpha;
    EXPECT_GT(left, 0.3);
    EXPECT_LT(left, 0.7);
    wait(500);
    EXPECT_DOUBLE_EQ(spoon->full()->alpha, left);
    // A release with syrup left: mouth sad, hints again.
    let_go(spoon);
    EXPECT_EQ(mouth(), "sad");
    point_to(spoon, {m.x, m.y + 10});
    wait(1000 * left + 50);
    EXPECT_FALSE(spoon->is_full);
    EXPECT_EQ(mouth(), "happy");
    EXPECT_FALSE(fever->game_won);
    let_go(spoon);
    EXPECT_TRUE(spoon->leaving);
    wait(100 + 250 + 50);
    EXPECT_FALSE(game()->items.has("spoon"));
    EXPECT_TRUE(fever->game_won);
    wait(300);
    auto pet = fever->patient();
    ASSERT_TRUE(pet->offering_hi5());
    eng::Point paw = origin(*pet->items["paw_hi5"].display());
    touch(eng::TouchPhase::Began, paw.x, paw.y);
    touch(eng::TouchPhase::Ended, paw.x, paw.y);
    wait(1500);
    EXPECT_EQ(scene(), "scene_reception");
    EXPECT_FALSE(game() && game()->button("button_back")->isVisible);
}

TEST_F(FeverTest, BackWithTheThermometerInTheMouthShowsItNormalAndLeaves) {
    enter();
    auto th = item<Thermometer>("thermometer");
    point_to(th, fever->mouth_point);
    let_go(th);
    wait(300);
    EXPECT_EQ(th->mode, Thermometer::Mode::Inserted);
    eng::Point p = origin(*game()->button("button_back"));
    touch(eng::TouchPhase::Began, p.x, p.y);
    touch(eng::TouchPhase::Ended, p.x, p.y);
    wait(320);
    EXPECT_EQ(th->mode, Thermometer::Mode::Normal);
    wait(400);
    EXPECT_EQ(scene(), "scene_reception");
}

TEST_F(FeverTest, AVisitWithoutPatientDoesNotCrash) {
    enter(false);
    EXPECT_FALSE(fever->patient());
    auto th = item<Thermometer>("thermometer");
    point_to(th, fever->mouth_point);
    let_go(th);
    wait(2600);
    EXPECT_TRUE(next_shown());
    press_next();
    wait_enabled("icepack");
    fever->on_back_button_pressed();
    wait(400);
    EXPECT_EQ(scene(), "scene_reception");
}

// The eye drops drip only within 20 px of an eye's target point (at most).
TEST_F(AfterStep1, EyeDropsDripJustInside20PxOfAnEyeAndNotJustOutside) {
    to_step(3);
    auto drops = item<EyeDrops>("eyedrops");
    ASSERT_TRUE(drops);
    const eng::Point eye{fever->eye_targets[0].x, fever->eye_targets[0].y};
    struct Case {
        double dx, dy;
        bool drips;
    };
    const Case cases[] = {{19.5, 0, true}, {0, -19.5, true}, {20.5, 0, false}, {15, 15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
        moved_to(*drops, {eye.x + 200, eye.y + 200});
        drops->cancel_dropping();
        moved_to(*drops, {eye.x + c.dx, eye.y + c.dy});
        EXPECT_EQ(drops->timers.count("drops") == 1, c.drips);
    }
}

}  // namespace
