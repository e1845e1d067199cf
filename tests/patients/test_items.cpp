// The interface pieces on their own: controls kept clear of the safe area, the progress bar's
// clamp and its stop part-way, the step icons' next with and without hiding, hide and show
// before the first step, and the toggles cleared but one.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/toggle.hpp"
#include "frame/utils.hpp"
#include "patients/lib_items.hpp"
#include "tests/support/runtime.hpp"

using namespace lib_items;

namespace {

struct Items : support::RuntimeTest {
    void start(double safe_top = 0, double safe_bottom = 0) {
        support::RuntimeOptions o;
        o.safe_top = safe_top;
        o.safe_bottom = safe_bottom;
        fresh(o);
        frame::session() = eng::Value::record({{"sound", false}, {"music", false}});
    }
    void SetUp() override { start(); }
    static void wait(double ms) { eng::rt().advance(ms); }
};

ControlDef button_at(double y, bool fixed = false) {
    ControlDef d;
    d.image_off = "images/interface/button_back11.png";
    d.image_on = "images/interface/button_back12.png";
    d.width = 65;
    d.height = 59;
    d.x = 100;
    d.y = y;
    d.y_fixed = fixed;
    return d;
}

// A control below the middle moves up by the inset, one above it (or on it) moves down, and one
// marked fixed stays where its table puts it.
TEST_F(Items, ControlsMoveInwardByTheSafeAreaInsetUnlessFixed) {
    start(30, 30);
    const double in = utils::get_safe_offset("portrait");
    ASSERT_GT(in, 0) << "the screen has a safe-area inset";
    const double cy = eng::stage().metrics().center_y();
    ControlTable t;
    t["low"] = button_at(cy + 100);
    t["high"] = button_at(cy - 100);
    t["middle"] = button_at(cy);
    t["fixed"] = button_at(cy + 100, true);
    auto ui = new_interface(t, {});
    ASSERT_TRUE(ui);
    EXPECT_DOUBLE_EQ(ui->control("low")->y, cy + 100 - in);
    EXPECT_DOUBLE_EQ(ui->control("high")->y, cy - 100 + in);
    EXPECT_DOUBLE_EQ(ui->control("middle")->y, cy + in);
    EXPECT_DOUBLE_EQ(ui->control("fixed")->y, cy + 100);
}

TEST_F(Items, TheBarClampsItsValueAndItsFillToTheEnds) {
    auto bar = new_progress_bar();
    BarSetOptions now;
    now.no_transition = true;
    struct Case {
        double set, value, x;
    };
    const double mid = (ProgressBar::pos_min + ProgressBar::pos_max) / 2;
    const Case cases[] = {{150, 100, ProgressBar::pos_max},
                          {100, 100, ProgressBar::pos_max},
                          {50, 50, mid},
                          {0, 0, ProgressBar::pos_min},
                          {-20, 0, ProgressBar::pos_min}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        bar->set(c.set, now);
        EXPECT_DOUBLE_EQ(bar->value, c.value);
        EXPECT_DOUBLE_EQ(bar->fill()->x, c.x);
    }
}

// Stopped part-way, the fill stands where it was and the value says how far that is.
TEST_F(Items, StopLeavesTheFillWhereItStandsAndReadsItsValue) {
    auto bar = new_progress_bar();
    bar->reset();
    BarSetOptions slow;
    slow.time = 1000;
    bool ended = false;
    slow.callback = [&] { ended = true; };
    bar->set(100, slow);
    wait(400);
    bar->stop();
    const double x = bar->fill()->x;
    EXPECT_GT(x, ProgressBar::pos_min + 5);
    EXPECT_LT(x, ProgressBar::pos_max - 5);
    EXPECT_NEAR(bar->value, (x - ProgressBar::pos_min) * 100 / (ProgressBar::pos_max - ProgressBar::pos_min), 1e-9);
    EXPECT_GT(bar->value, 5);
    EXPECT_LT(bar->value, 95);
    wait(1000);
    EXPECT_DOUBLE_EQ(bar->fill()->x, x);
    EXPECT_FALSE(ended) << "a stopped fill never arrives";
}

StepsDisplayPtr three_steps() {
    std::vector<StepDef> defs;
    for (int n = 1; n <= 3; ++n) {
        StepDef d;
        d.id = n;
        d.name = "button_" + std::to_string(n);
        d.image_off = "images/interface/button_tweezers11.png";
        d.image_on = "images/interface/button_tweezers12.png";
        defs.push_back(d);
    }
    return new_steps_display(defs, {});
}

// Before the first step there is no icon to hide or show: both do nothing, callbacks included.
TEST_F(Items, HideAndShowBeforeTheFirstStepDoNothing) {
    auto sd = three_steps();
    sd->view->isVisible = true;
    int called = 0;
    sd->hide([&] { ++called; });
    wait(500);
    EXPECT_TRUE(sd->view->isVisible);
    sd->view->isVisible = false;
    sd->show([&] { ++called; });
    wait(500);
    EXPECT_FALSE(sd->view->isVisible);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(sd->current_step, 0);
}

// Next with hiding: the old icon shrinks away, the display hides and the callback runs then; the
// new icon comes only with show(). Without hiding the new icon pops in.
TEST_F(Items, NextWithHidingHidesTheDisplayAndShowBringsTheNewIcon) {
    auto sd = three_steps();
    sd->next();
    wait(400);
    ASSERT_EQ(sd->current_step, 1);
    ASSERT_TRUE(sd->icon(1)->isVisible);
    bool called = false;
    sd->next([&] { called = true; }, true);
    EXPECT_EQ(sd->current_step, 2);
    wait(200);
    EXPECT_TRUE(called);
    EXPECT_FALSE(sd->view->isVisible);
    EXPECT_FALSE(sd->icon(1)->isVisible);
    EXPECT_FALSE(sd->icon(2)->isVisible);
    sd->show();
    wait(400);
    EXPECT_TRUE(sd->view->isVisible);
    EXPECT_TRUE(sd->icon(2)->isVisible);
    EXPECT_DOUBLE_EQ(sd->icon(2)->xScale, 1);
    // And without hiding, straight on to the third.
    called = false;
    sd->next([&] { called = true; });
    wait(600);
    EXPECT_TRUE(called);
    EXPECT_TRUE(sd->view->isVisible);
    EXPECT_FALSE(sd->icon(2)->isVisible);
    EXPECT_TRUE(sd->icon(3)->isVisible);
    // Past the last step nothing happens.
    sd->next([&] { called = false; });
    EXPECT_EQ(sd->current_step, 3);
    EXPECT_TRUE(called);
}

TEST_F(Items, ClearToggleTurnsEveryOtherToggleOffWithoutItsCallback) {
    ControlTable t;
    int flips = 0;
    for (const char* key : {"a", "b", "c"}) {
        ControlDef d = button_at(100);
        d.toggle = true;
        t[key] = d;
    }
    t["plain"] = button_at(200);
    auto ui = new_interface(t, [&](ControlEvent& e) {
        if (e.toggle) ++flips;
        return true;
    });
    for (const char* key : {"a", "b", "c"}) ui->items[key].as<toggle::Toggle>()->setState(true, false);
    ui->clear_toggle("b");
    EXPECT_FALSE(ui->items["a"].as<toggle::Toggle>()->state);
    EXPECT_TRUE(ui->items["b"].as<toggle::Toggle>()->state);
    EXPECT_FALSE(ui->items["c"].as<toggle::Toggle>()->state);
    EXPECT_EQ(flips, 0);
    EXPECT_TRUE(ui->control("plain")->isVisible);
}

}  // namespace
