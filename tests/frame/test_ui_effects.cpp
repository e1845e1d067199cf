// Tween effects on the virtual clock: step chains (bounce, bouncexy, bounce_alpha), the slot
// rule, "stop", the 0 ms final callbacks, and both wobbles (timer-driven shake, tween-driven
// start_shake).
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"
#include "frame/globals.hpp"
#include "frame/lib_object.hpp"
#include "frame/settings.hpp"
#include "frame/ui_effects.hpp"
#include "tests/support/runtime.hpp"

using eng::Value;
using ui_effects::Params;
using ui_effects::ShakeParams;

namespace {

// Runs the tween and shake effects on a 40 by 40 box at (100, 100) and compares its scale,
// position, alpha and rotation at chosen moments of the virtual clock. An effect is started with a
// parameter set and recorded on the object under a slot name, in tween_slots or timer_slots; a
// present entry means a run goes on, and the name decides which run a newer effect or a stop
// reaches. Callbacks bump local counters, which tell a direct call from one that waits for a
// timer. Nothing moves between calls to advance, so values read right after a start are the start
// state.
struct TweenEffects : support::RuntimeTest {
    std::shared_ptr<eng::RectObject> box;
    void SetUp() override {
        fresh(support::target_options("calvina"));
        box = eng::new_rect(100, 100, 40, 40);
    }
    void advance(double ms) { eng::rt().advance(ms); }
};

// Follows one press bounce through its five steps, with both axes moving together, up to the end
// of its slot and its single final callback.
TEST_F(TweenEffects, PressBounceStepValues) {
    int called = 0;
    ui_effects::bounce(box, ui_effects::press_bounce("transition", [&] { ++called; }));
    ASSERT_TRUE(box->tween_slots.count("transition"));
    advance(50);
    EXPECT_NEAR(box->xScale, 1.1, 1e-9) << "half way to 1.2";
    advance(50);
    // Each step ends exactly on its target: 100, 50, 50, 50, 50 ms.
    const double targets[] = {1.2, 0.9, 1.1, 0.95, 1};
    for (size_t i = 0; i < 5; ++i) {
        // The first target was reached by the two advances above, so the clock moves only from the
        // second step on.
        if (i > 0) advance(50);
        EXPECT_DOUBLE_EQ(box->xScale, targets[i]) << "step " << i + 1;
        EXPECT_DOUBLE_EQ(box->yScale, targets[i]) << "step " << i + 1;
    }
    EXPECT_FALSE(box->tween_slots.count("transition")) << "the slot is cleared at the end";
    EXPECT_EQ(called, 0) << "the final callback comes from a 0 ms timer, after this turn";
    advance(1);
    EXPECT_EQ(called, 1);
    // A long further run shows that the callback does not repeat.
    advance(1000);
    EXPECT_EQ(called, 1);
}

TEST_F(TweenEffects, NewerEffectInTheSameSlotEndsTheOlderSilently) {
    int old_steps = 0, old_done = 0, new_done = 0, side_done = 0;
    Params older = ui_effects::press_bounce("transition", [&] { ++old_done; });
    // Two callbacks for five steps: the list may be shorter than the times.
    older.step_callbacks = {[&] { ++old_steps; }, [&] { ++old_steps; }};
    ui_effects::bounce(box, older);
    // At 120 ms the 100 ms step has ended and the second is 20 ms in, so one step callback has run
    // when the newer effect takes the slot.
    advance(120);
    EXPECT_EQ(old_steps, 1);
    ui_effects::bounce(box, ui_effects::press_bounce("transition", [&] { ++new_done; }));
    // A slide under another name runs beside it.
    Params slide;
    slide.name = "slide";
    slide.times = {300};
    slide.offsets_x = {50};
    slide.offsets_y = {0};
    slide.callback = [&] { ++side_done; };
    ui_effects::bouncexy(box, slide);
    advance(1000);
    EXPECT_EQ(old_steps, 1);
    EXPECT_EQ(old_done, 0);
    EXPECT_EQ(new_done, 1);
    EXPECT_EQ(side_done, 1);
    // The slide adds its offset to the start, 100 + 50, while the bounce brings the scale back to
    // 1; neither disturbs the other.
    EXPECT_DOUBLE_EQ(box->x, 150);
    EXPECT_DOUBLE_EQ(box->xScale, 1);
}

TEST_F(TweenEffects, StopEndsTheEffectAndCallsBackLater) {
    box->xScale = -1;  // mirrored
    Params pulse = ui_effects::waiting_pulse(1000);
    pulse.flipped = -1;
    ui_effects::bounce(box, pulse);
    advance(1100);
    EXPECT_LT(box->xScale, 0) << "flipped keeps the mirror";
    int called = 0;
    // The stop leaves its name at the default, so it looks in the slot the pulse runs in. An
    // effect started under another name has to be stopped by that name.
    Params stop;
    stop.action = "stop";
    stop.callback = [&] { ++called; };
    ui_effects::bounce(box, stop);
    EXPECT_FALSE(box->tween_slots.count("bounce"));
    EXPECT_DOUBLE_EQ(box->xScale, 1) << "stop without end_scale_x leaves it unmirrored";
    EXPECT_EQ(called, 0);
    advance(1);
    EXPECT_EQ(called, 1);
    // Long enough for further pulses, had the loop survived the stop.
    advance(3000);
    EXPECT_DOUBLE_EQ(box->xScale, 1) << "the loop is over";
}

// The final callback must not depend on the object's life once its timer is armed: code that waits
// for the end of an effect would otherwise never go on.
TEST_F(TweenEffects, ArmedFinalCallbackRunsAfterTheObjectIsDestroyed) {
    auto obj = lib_object::new_object();
    int called = 0;
    Params p = ui_effects::press_bounce("transition");
    p.times = {0};
    p.scales = {1};
    // The callback holds its own reference to the object, so the memory stays valid even though
    // the object is destroyed before the call.
    p.callback = [&, keep = obj] { ++called; };
    ui_effects::bounce(obj, p);
    advance(1000.0 / 60);  // the 0 ms step ends in this frame and arms the callback
    ASSERT_EQ(called, 0);
    obj->destroy();
    advance(1);
    EXPECT_EQ(called, 1);
    // A stop's callback likewise.
    Params stop;
    stop.action = "stop";
    stop.name = "transition";
    stop.callback = [&] { ++called; };
    // The object is already destroyed here; stop must cope with that and still arm its callback.
    ui_effects::bounce(obj, stop);
    advance(1);
    EXPECT_EQ(called, 2);
}

// Counts step and final callbacks for a single step, a chain and a loop. In the looping case steps
// end every 100 ms; those at 100, 200, 400 and 500 call back, while 300 and 600 end a pass and do
// not, which gives 4 by 650 ms.
TEST_F(TweenEffects, LoopsAndStepCallbacks) {
    struct Case {
        std::vector<double> times;
        bool loop;
        double run;
        int steps, finals;
    } cases[] = {
        {{100}, false, 500, 0, 1},            // one step: no step callback
        {{100, 100, 100}, false, 500, 2, 1},  // never for the last step
        {{100, 100, 100}, true, 650, 4, 0},   // every pass, never a final callback
    };
    for (const auto& c : cases) {
        // Each case gets a new runtime, and with it its own rectangle in place of the fixture's
        // box, so an endless loop cannot run on into the next case.
        fresh(support::target_options("calvina"));
        auto o = eng::new_rect(0, 0, 10, 10);
        int steps = 0, finals = 0;
        Params p;
        p.times = c.times;
        p.scales.assign(c.times.size(), 1.5);
        p.loop = c.loop;
        // Every step gets a callback, the last one included, so a wrong call at the end of a pass
        // would show in the count.
        p.step_callbacks.assign(c.times.size(), [&] { ++steps; });
        p.callback = [&] { ++finals; };
        ui_effects::bounce(o, p);
        eng::rt().advance(c.run);
        EXPECT_EQ(steps, c.steps) << c.times.size() << " steps, loop " << c.loop;
        EXPECT_EQ(finals, c.finals) << c.times.size() << " steps, loop " << c.loop;
    }
}

TEST_F(TweenEffects, MovesAlphaAndVisibility) {
    box->isVisible = false;
    Params move;
    move.name = "transition";
    move.times = {100, 100};
    move.offsets_x = {0, 0};
    // Offsets are relative by default: y goes from 100 to 80, then back to 100.
    move.offsets_y = {-20, 20};
    ui_effects::bouncexy(box, move);
    EXPECT_FALSE(box->isVisible) << "bouncexy leaves visibility alone";
    advance(100);
    EXPECT_DOUBLE_EQ(box->y, 80);
    // The second step needs 100 ms; the rest is margin.
    advance(200);
    EXPECT_DOUBLE_EQ(box->y, 100) << "movements add up";
    // With fixed set the same tables hold positions, not distances. The box ends at (30, 40);
    // added up, the offsets would have led to (140, 150).
    move.fixed = true;
    move.offsets_x = {10, 30};
    move.offsets_y = {10, 40};
    ui_effects::bouncexy(box, move);
    advance(400);
    EXPECT_DOUBLE_EQ(box->x, 30);
    EXPECT_DOUBLE_EQ(box->y, 40);
    // The box is still hidden here, and a fade must leave it so; of the three effects only bounce
    // shows its object.
    Params fade;
    fade.times = {100};
    fade.values = {0.25};
    ui_effects::bounce_alpha(box, fade);
    advance(200);
    EXPECT_DOUBLE_EQ(box->alpha, 0.25);
    EXPECT_FALSE(box->isVisible);
    Params grow;
    grow.times = {100};
    grow.scales = {2};
    grow.start_scale_x = 0.5;
    grow.start_scale_y = 0.5;
    ui_effects::bounce(box, grow);
    EXPECT_TRUE(box->isVisible) << "bounce shows the object";
    // The start scale applies at once, before the clock moves.
    EXPECT_DOUBLE_EQ(box->xScale, 0.5);
    grow.y_fixed = true;
    // y is set to 1 so that the start scale is seen to be applied again; x then grows to 2 while y
    // keeps 0.5. The second bounce replaces the first in their common slot.
    box->yScale = 1;
    ui_effects::bounce(box, grow);
    advance(200);
    EXPECT_DOUBLE_EQ(box->xScale, 2);
    EXPECT_DOUBLE_EQ(box->yScale, 0.5) << "y_fixed leaves that axis at its start scale";
}

// Feeds each effect incomplete or mismatched parameters. Each must be refused with one console
// line before the box is touched.
TEST_F(TweenEffects, BadParametersChangeNothing) {
    // The messages are written only while this setting is on, so it has to come before the cases.
    frame::kavuro_settings().set("debug", true);
    box->isVisible = false;
    // Builds a parameter set in place: the function fills a default one, which is then returned.
    auto with = [](auto fn) {
        Params p;
        fn(p);
        return p;
    };
    struct Case {
        int fn;  // 0 bounce, 1 bouncexy, 2 bounce_alpha
        std::optional<Params> p;
        std::string message;
    } cases[] = {
        {0, std::nullopt, "No parameters provided!"},
        {0, Params{}, "Times table not provided!"},
        {0, with([](Params& p) {
             p.times = {1};
             p.scales_y = {1};
         }),
         "Scales table (x) not provided!"},
        {0, with([](Params& p) {
             p.times = {1};
             p.scales_x = {1};
         }),
         "Scales table (y) not provided!"},
        {0, with([](Params& p) {
             p.times = {1, 2};
             p.scales = {1};
         }),
         "Lenghts of times and scales tables must match!"},
        {0, with([](Params& p) { p.action = "spin"; }), "Undefined action specified"},
        {1, with([](Params& p) {
             p.times = {1};
             p.offsets_y = {1};
         }),
         "Offsets x table not provided!"},
        {1, with([](Params& p) {
             p.times = {1};
             p.offsets_x = {1};
         }),
         "Offsets y table not provided!"},
        {1, with([](Params& p) {
             p.times = {1};
             p.offsets_x = {1, 2};
             p.offsets_y = {1};
         }),
         "Lenghts of times and x offsets tables must match!"},
        {1, with([](Params& p) {
             p.times = {1};
             p.offsets_x = {1};
             p.offsets_y = {1, 2};
         }),
         "Lenghts of times and y offsets tables must match!"},
        {2, with([](Params& p) { p.times = {1}; }), "Scales table not provided!"},
        {2, with([](Params& p) {
             p.times = {1};
             p.values = {1, 2};
         }),
         "Lenghts of times and scales tables must match!"},
    };
    for (const auto& c : cases) {
        // Empties the console first, so that the lines taken below come from this call alone.
        eng::console().take();
        if (c.fn == 0) ui_effects::bounce(box, c.p);
        if (c.fn == 1) ui_effects::bouncexy(box, c.p);
        if (c.fn == 2) ui_effects::bounce_alpha(box, c.p);
        auto lines = eng::console().take();
        // The first failed check ends the call: an empty parameter set lacks both times and
        // scales, yet only the times are reported.
        ASSERT_EQ(lines.size(), 1u) << c.message;
        EXPECT_EQ(lines[0], "UI EFFECTS: " + c.message);
        // Bounce shows its object when it starts, so a box still hidden proves that the call ended
        // before that.
        EXPECT_FALSE(box->isVisible);
        EXPECT_TRUE(box->tween_slots.empty());
    }
    // The object is checked ahead of the parameters, as this empty set would otherwise give the
    // message about times.
    ui_effects::bounce(nullptr, Params{});
    EXPECT_EQ(eng::console().take(), std::vector<std::string>{"UI EFFECTS: No object!"});
    frame::kavuro_settings().set("debug", false);
    ui_effects::bounce(box, Params{});
    EXPECT_TRUE(eng::console().take().empty()) << "release builds stay silent";
}

// One cycle is a quarter, a half and a quarter of time_min: 62.5, 125 and 62.5 ms for 250. Two
// loops make six swings and 500 ms, with no rounding to whole milliseconds.
TEST_F(TweenEffects, ShakeRunsOnFractionalTimers) {
    // A rest angle other than 0 shows that the shake returns to where it began and not to zero.
    box->rotation = 5;
    int called = 0;
    ShakeParams p;
    p.loops = 2;
    p.time_min = 250;
    p.xReference_offset = 10;
    p.callback = [&] { ++called; };
    ui_effects::shake(box, p);
    EXPECT_DOUBLE_EQ(box->anchorX, 0.5 + 10.0 / 40) << "the pivot moves to the offset";
    EXPECT_DOUBLE_EQ(box->x, 110) << "and the picture stays where it was";
    auto& timers = eng::rt().timers;
    const double swings[] = {62.5, 125, 62.5, 62.5, 125, 62.5};
    for (double s : swings) {
        ASSERT_TRUE(box->timer_slots.count("shake_timer"));
        EXPECT_DOUBLE_EQ(timers.remaining(box->timer_slots["shake_timer"]), s);
        EXPECT_EQ(called, 0);
        // Advancing by exactly the remaining time fires the timer, and the next swing must be
        // armed in the same slot by the time the loop looks again.
        advance(s);
    }
    EXPECT_EQ(called, 1) << "called back directly at the end of the last cycle";
    EXPECT_DOUBLE_EQ(eng::rt().now_ms(), 500);
    EXPECT_DOUBLE_EQ(box->rotation, 5);
    EXPECT_DOUBLE_EQ(box->anchorX, 0.5);
    EXPECT_DOUBLE_EQ(box->x, 100);
    EXPECT_TRUE(box->timer_slots.empty());
    EXPECT_TRUE(box->tween_slots.empty());
}

TEST_F(TweenEffects, ShakeAmplitudeDecays) {
    ShakeParams p;
    p.time_min = 4000;  // swings of 1000, 2000 and 1000 ms
    p.angle_decrease_factor = 0.5;
    ui_effects::shake(box, p);
    // The first peak is 10 and each later one is the last times -0.5: 10, -5, then 2.5 and -1.25
    // in the second cycle. Each cycle ends at 0. Samples lie 1 ms before the end of a swing, hence
    // the tolerance.
    const std::pair<double, double> peaks[] = {{999, 10}, {2999, -5}, {3999, 0}, {4999, 2.5}, {6999, -1.25}, {7999, 0}};
    double at = 0;
    for (auto [t, angle] : peaks) {
        advance(t - at);
        at = t;
        EXPECT_NEAR(box->rotation, angle, 0.05) << "at " << t;
    }
    ShakeParams stop;
    stop.action = "stop";
    int called = 0;
    stop.callback = [&] { ++called; };
    // The clock now stands at 8299 ms, past the second cycle. The stop takes the rotation it finds
    // as the state to restore, so the box stays at that angle.
    advance(300);
    double r = box->rotation;
    ui_effects::shake(box, stop);
    EXPECT_DOUBLE_EQ(box->rotation, r) << "a stop call restores the state read at that call";
    EXPECT_TRUE(box->timer_slots.empty());
    advance(2000);
    EXPECT_DOUBLE_EQ(box->rotation, r);
    EXPECT_EQ(called, 1);
}

// A half shake has two swings of half the time each, 1000 ms out to 10 and 1000 ms back to rest,
// and none to the other side.
TEST_F(TweenEffects, HalfShakeSwingsToOneSide) {
    ShakeParams p;
    p.time_min = 2000;
    p.half_shake = true;
    p.loops = 1;
    ui_effects::shake(box, p);
    EXPECT_DOUBLE_EQ(eng::rt().timers.remaining(box->timer_slots["shake_timer"]), 1000);
    advance(999);
    EXPECT_NEAR(box->rotation, 10, 0.05);
    advance(1);
    EXPECT_DOUBLE_EQ(eng::rt().timers.remaining(box->timer_slots["shake_timer"]), 1000);
    advance(1000);
    EXPECT_DOUBLE_EQ(box->rotation, 0);
    EXPECT_TRUE(box->timer_slots.empty());
}

// With zero loops the two shakes differ: the timer-driven one calls back inside the call itself,
// the tween-driven one makes its first swing and then ends.
TEST_F(TweenEffects, ZeroLoops) {
    int called = 0;
    ShakeParams p;
    p.loops = 0;
    p.callback = [&] { ++called; };
    ui_effects::shake(box, p);
    EXPECT_EQ(called, 1) << "shake ends at its first call";
    EXPECT_TRUE(box->timer_slots.empty());
    // Adding the effect only stores its parameters on the box; start_shake begins the run.
    ui_effects::add_shake_effect(box, p);
    ui_effects::start_shake(box);
    EXPECT_EQ(called, 1);
    ASSERT_TRUE(box->tween_slots.count("shake"));
    // The extra 20 ms leave room for the frame in which the swing ends.
    advance(125 + 20);  // one outward swing
    EXPECT_EQ(called, 2);
    EXPECT_DOUBLE_EQ(box->rotation, 0);
    EXPECT_FALSE(box->tween_slots.count("shake"));
}

TEST_F(TweenEffects, ShakeEffectRunsAndStops) {
    box->rotation = 0;
    int called = 0;
    ShakeParams p;
    p.name = "transition";
    p.time_min = 400;
    p.loops = 1;
    p.yReference_offset = 8;
    p.callback = [&] { ++called; };
    ui_effects::add_shake_effect(box, p);
    // This points at the record kept on the box, not at a copy, so changes made through it apply
    // to the next start.
    auto* rec = ui_effects::shake_params(box);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->shake_effect_name, "transition");
    // loop_cnt is empty while no run goes on and becomes 0 when one starts, which keeps "not
    // running" apart from "no loop finished yet".
    EXPECT_FALSE(rec->loop_cnt);
    ui_effects::start_shake(box);
    // The pivot moves down by 8, and the box moves with it so that the picture stays in place; the
    // end of the run takes both back.
    EXPECT_DOUBLE_EQ(box->y, 108);
    EXPECT_EQ(rec->loop_cnt, 0);
    advance(2000);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(rec->loop_cnt) << "no run goes on";
    EXPECT_DOUBLE_EQ(box->y, 100);
    EXPECT_DOUBLE_EQ(box->rotation, 0);
    EXPECT_FALSE(box->tween_slots.count("transition")) << "callers read an empty slot as no run";
    // Endless run, stopped from outside; a second stop does not move the object again.
    rec->loops.reset();
    ui_effects::start_shake(box);
    advance(150);
    EXPECT_NE(box->rotation, 0);
    ui_effects::stop_shake(box);
    // Taking the pivot offset back twice would put the box at y 92 instead of 100.
    ui_effects::stop_shake(box);
    EXPECT_DOUBLE_EQ(box->rotation, 0);
    EXPECT_DOUBLE_EQ(box->y, 100);
    // The step is back at 1, so a later start begins with the first swing.
    EXPECT_EQ(rec->step, 1);
    advance(1000);
    EXPECT_DOUBLE_EQ(box->rotation, 0);
    // keep leaves the pose.
    ui_effects::start_shake(box);
    advance(50);
    double r = box->rotation;
    // With keep set the tween is ended but the angle is not restored; the unchanged value 100 ms
    // later shows that no swing is left running.
    ui_effects::stop_shake(box, true);
    advance(100);
    EXPECT_DOUBLE_EQ(box->rotation, r);
}

}  // namespace
