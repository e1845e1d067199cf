// Tweens on the virtual clock: where an object is at chosen times under each curve, and what cancel,
// pause, resume, a time of 0 and a removed object do to a running tween.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/display.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"

using namespace eng;

namespace {

// Starts tweens on small boxes, moves the virtual clock by hand and compares fields and completion
// times with plain arithmetic. The clock, the frame count and the running tweens are global state,
// so the fixture resets the runtime before and after each test. Completions write into locals
// captured by reference, so those locals have to outlive every advance that can still fire them.
// Many checks fall on whole frames of 1000/60 ms, such as 150 ms for 9 frames, so that an update
// lands on the time being checked.
struct Tween : ::testing::Test {
    void SetUp() override { Runtime::reset(); }
    void TearDown() override { Runtime::reset(); }
    std::shared_ptr<RectObject> box() { return new_rect(0, 0, 10, 10); }
};

// ---------------------------------------------------------------------------------------------
// Curves as pure functions

TEST_F(Tween, CurvesGiveKnownValuesAndEveryFormRunsFromZeroToOne) {
    struct Case {
        const char* name;
        double t, want;
    };
    // The wanted values come from the closed formulas. For inOutQuad at 0.25 that is 2 * 0.25 *
    // 0.25 = 0.125. For outInQuad the first half is a complete out curve at half height, so 0.25
    // becomes outQuad(0.5) / 2 = 0.375.
    const Case cases[] = {
        {"linear", 0.25, 0.25},
        {"inQuad", 0.5, 0.25},
        {"outQuad", 0.5, 0.75},
        {"inOutQuad", 0.25, 0.125},
        {"outInQuad", 0.25, 0.375},
        {"inCubic", 0.5, 0.125},
        {"outQuart", 0.5, 0.9375},
        {"inQuint", 0.5, 0.03125},
        {"inSine", 0.5, 1 - std::cos(M_PI / 4)},
        {"outSine", 0.5, std::sin(M_PI / 4)},
        {"inOutSine", 0.25, (1 - std::cos(M_PI / 4)) / 2},
        {"inExpo", 0.5, 0.03125},
        {"inCirc", 0.5, 1 - std::sqrt(0.75)},
        {"inBack", 0.5, 2.70158 * 0.125 - 1.70158 * 0.25},  // dips below 0 before it goes
        {"inElastic", 0.5, -0.015625},
        {"outElastic", 0.5, 1.015625},  // overshoots
        {"outBounce", 0.5, 0.765625},
        {"inBounce", 0.5, 1 - 0.765625},
        // The spellings the game's callers use, and what is no curve at all.
        {"easing.outSine", 0.5, std::sin(M_PI / 4)},
        {"in-sine", 0.5, 1 - std::cos(M_PI / 4)},
        {"out-sine", 0.5, std::sin(M_PI / 4)},
        {"in-out-sine", 0.25, (1 - std::cos(M_PI / 4)) / 2},
        {"sineInOut", 0.25, (1 - std::cos(M_PI / 4)) / 2},
        {"", 0.3, 0.3},
        {"wobbly", 0.3, 0.3},
        {"inSquare", 0.3, 0.3},
    };
    // An empty or unknown name runs as linear, 0.3 in and 0.3 out, so a misspelt curve shows no
    // error here; only is_easing_name tells it apart.
    for (const Case& c : cases) EXPECT_NEAR(tween::ease(c.name, c.t), c.want, 1e-9) << c.name;
    EXPECT_FALSE(tween::is_easing_name("wobbly"));
    EXPECT_TRUE(tween::is_easing_name("easing.inOutBack"));

    for (const char* fam : {"Sine", "Quad", "Cubic", "Quart", "Quint", "Expo", "Circ", "Back", "Elastic", "Bounce"}) {
        for (const char* mode : {"in", "out", "inOut", "outIn"}) {
            std::string n = std::string(mode) + fam;
            ASSERT_TRUE(tween::is_easing_name(n)) << n;
            EXPECT_NEAR(tween::ease(n, 0), 0, 1e-9) << n;
            EXPECT_NEAR(tween::ease(n, 1), 1, 1e-9) << n;
        }
        // out is in played backwards.
        std::string in = std::string("in") + fam, out = std::string("out") + fam;
        // For Quad at t = 0.3, out gives 1 - 0.7 * 0.7 = 0.51, and 1 - in(0.7) is 1 - 0.49, the
        // same.
        for (double t : {0.1, 0.3, 0.7}) EXPECT_NEAR(tween::ease(out, t), 1 - tween::ease(in, 1 - t), 1e-9) << fam;
    }
}

// ---------------------------------------------------------------------------------------------
// Time keeping

TEST_F(Tween, ObjectIsWhereItsCurveSaysAtChosenTimes) {
    // 600 ms from x = 0 to 100: at 150 ms (frame 9) a quarter of the time has gone.
    struct Case {
        const char* easing;
        double at_150, at_300;
    };
    // At 150 of 600 ms t is 0.25, so inQuad gives 100 * 0.0625 = 6.25 and outQuad 100 * (1 -
    // 0.5625) = 43.75.
    const Case cases[] = {
        {"", 25, 50},
        {"inQuad", 6.25, 25},
        {"outQuad", 43.75, 75},
        {"inOutSine", 100 * (1 - std::cos(M_PI / 4)) / 2, 50},
        {"easing.outSine", 100 * std::sin(M_PI / 8), 100 * std::sin(M_PI / 4)},
    };
    for (const Case& c : cases) {
        // The previous case stops halfway through its 600 ms, so without this reset its tween and
        // its clock would carry over into the next one.
        Runtime::reset();
        auto o = box();
        tween::to(o, {{"x", 100}}, 600, 0, c.easing);
        rt().advance(150);
        EXPECT_NEAR(o->x, c.at_150, 1e-6) << c.easing;
        rt().advance(150);
        EXPECT_NEAR(o->x, c.at_300, 1e-6) << c.easing;
    }
}

TEST_F(Tween, LastUpdateSetsTheExactTargetsThenCallsTheCompletionFromTheFrame) {
    auto o = box();
    o->x = 3;
    o->alpha = 0.2;
    double done_at = -1, x_seen = 0;
    int calls = 0;
    uint64_t frame_seen = 0;
    // 100 ms is exactly six frames. The fractional target 100.0 / 3 makes the later equality
    // checks strict: the last update has to store the target itself, not a start plus eased
    // distance that may be off by a rounding error.
    tween::to(o, {{"x", 100.0 / 3}, {"alpha", 0.9}}, 100, 0, "inOutBack", [&] {
        ++calls;
        done_at = rt().now_ms();
        // Reading x inside the completion shows that the targets are written before the callback
        // runs, so a callback may rely on the final state.
        x_seen = o->x;
        frame_seen = rt().frame_count();
    });
    rt().advance(5 * Runtime::kFrameMs);
    EXPECT_EQ(calls, 0);
    // At five sixths of the time inOutBack stands at about 1.08, beyond its target.
    EXPECT_NE(o->x, 100.0 / 3);
    rt().advance(400);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(done_at, 100, 1e-6);
    EXPECT_EQ(frame_seen, 6u);  // the sixth frame of 1000/60 ms
    EXPECT_EQ(x_seen, 100.0 / 3);
    EXPECT_EQ(o->alpha, 0.9);
    EXPECT_EQ(tween::tween_count(), 0u);
}

TEST_F(Tween, ZeroTimeCompletesOnTheNextUpdateNeverInsideTheCall) {
    auto o = box();
    bool done = false;
    tween::to(o, {{"y", 40}}, 0, 0, "", [&] { done = true; });
    EXPECT_FALSE(done);
    EXPECT_EQ(o->y, 0);
    rt().advance(Runtime::kFrameMs);
    EXPECT_TRUE(done);
    EXPECT_EQ(o->y, 40);

    // A chain whose steps start from completions moves one step per frame, never all at once.
    int steps = 0;
    // The function names itself through a reference, so the copy handed to each tween still calls
    // this variable, which must stay alive until the chain ends. The frames set y to 40, 41 and
    // 42; on the third, steps reaches 3 and nothing new starts.
    std::function<void()> next = [&] {
        if (++steps < 3) tween::to(o, {{"y", 40.0 + steps}}, 0, 0, "", next);
    };
    tween::to(o, {{"y", 40}}, 0, 0, "", next);
    rt().advance(Runtime::kFrameMs);
    EXPECT_EQ(steps, 1);
    rt().advance(2 * Runtime::kFrameMs);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(o->y, 42);
}

TEST_F(Tween, StartValuesAreReadWhenTheDelayIsOver) {
    auto o = box();
    // The tween runs from 200 to 300 ms. Had it stored x = 0 at the call, it would pull the object
    // back to 0 at 200 ms and stand at 50, not 75, at 250 ms.
    tween::to(o, {{"x", 100}}, 100, 200);
    rt().advance(100);
    EXPECT_EQ(o->x, 0);  // waiting
    o->x = 50;           // moved by someone else before the tween starts
    rt().advance(100);   // starts at 200 ms, from 50
    EXPECT_NEAR(o->x, 50, 1e-9);
    rt().advance(50);
    EXPECT_NEAR(o->x, 75, 1e-6);
}

TEST_F(Tween, CancelStopsWhereItIsAndNeverCompletes) {
    auto o = box();
    bool done = false;
    TweenId id = tween::to(o, {{"x", 100}}, 600, 0, "", [&] { done = true; });
    rt().advance(300);
    // Cancel returns true only while the tween exists, and leaves x at the 50 reached after 300 of
    // 600 ms instead of jumping to the target or back.
    EXPECT_TRUE(tween::cancel(id));
    rt().advance(1000);
    EXPECT_NEAR(o->x, 50, 1e-6);
    EXPECT_FALSE(done);
    // Every call on a finished or unknown handle does nothing.
    EXPECT_FALSE(tween::cancel(id));
    EXPECT_FALSE(tween::pause(id));
    EXPECT_FALSE(tween::resume(id));
    // 0 is also what tween::to returns when it starts nothing, so a caller can pass its stored id
    // on without checking it first.
    EXPECT_FALSE(tween::cancel(0));
    EXPECT_FALSE(tween::pause(12345));
}

TEST_F(Tween, PauseAndResumeKeepTheRemainingTimeDelayIncluded) {
    auto a = box(), b = box();
    double a_done = -1, b_done = -1;
    TweenId ta = tween::to(a, {{"x", 60}}, 600, 0, "", [&] { a_done = rt().now_ms(); });
    // Both end at 1600 ms. The pause lasts from 200 to 1200 ms; a then has 400 ms to run, and b
    // has 100 ms of delay plus its full 300 ms.
    TweenId tb = tween::to(b, {{"x", 60}}, 300, 300, "", [&] { b_done = rt().now_ms(); });
    rt().advance(200);
    EXPECT_TRUE(tween::pause(ta));
    EXPECT_TRUE(tween::pause(tb));  // 100 ms of its delay left
    EXPECT_FALSE(tween::pause(ta));
    EXPECT_TRUE(tween::tween_paused(ta));
    rt().advance(1000);
    EXPECT_NEAR(a->x, 20, 1e-6);
    EXPECT_EQ(b->x, 0);
    EXPECT_TRUE(tween::resume(ta));
    EXPECT_TRUE(tween::resume(tb));
    EXPECT_FALSE(tween::resume(ta));
    rt().advance(250);  // a: 450 of 600 ms run; b: 150 of 300 ms past its delay
    EXPECT_NEAR(a->x, 45, 1e-6);
    EXPECT_NEAR(b->x, 30, 1e-6);
    rt().advance(1000);
    EXPECT_NEAR(a_done, 1600, 1e-6);
    EXPECT_NEAR(b_done, 1600, 1e-6);
}

TEST_F(Tween, FieldsOfOneObjectRunSideBySide) {
    auto o = box();
    double x_done = -1, alpha_done = -1;
    tween::to(o, {{"x", 100}}, 300, 0, "", [&] { x_done = rt().now_ms(); });
    // A field the object does not have is skipped without stopping alpha or the completion, which
    // still comes at 600 ms.
    tween::to(o, {{"alpha", 0}, {"noSuchField", 5}}, 600, 0, "", [&] { alpha_done = rt().now_ms(); });
    // Starts at 300 ms, so at 450 ms a quarter has run: rotation is 90 / 4 = 22.5, and xScale,
    // going from 1 to 2, is 1.25.
    tween::to(o, {{"rotation", 90}, {"xScale", 2}}, 600, 300);
    rt().advance(150);
    EXPECT_NEAR(o->x, 50, 1e-6);
    EXPECT_NEAR(o->alpha, 0.75, 1e-6);
    rt().advance(300);
    EXPECT_EQ(o->x, 100);
    EXPECT_NEAR(o->alpha, 0.25, 1e-6);
    EXPECT_NEAR(o->rotation, 22.5, 1e-6);
    EXPECT_NEAR(o->xScale, 1.25, 1e-6);
    rt().advance(1000);
    EXPECT_NEAR(x_done, 300, 1e-6);
    EXPECT_NEAR(alpha_done, 600, 1e-6);
    EXPECT_EQ(o->rotation, 90);
    EXPECT_EQ(o->xScale, 2);
}

TEST_F(Tween, RemovedObjectsDropTheirTweensSilently) {
    auto group = new_group();
    auto child = new_rect(0, 0, 5, 5, group.get());
    auto other = box();
    int completions = 0;
    auto count = [&] { ++completions; };
    tween::to(child, {{"x", 100}}, 600, 0, "", count);
    tween::to(group, {{"y", 100}}, 600, 0, "", count);
    // A tween of another object kept in the group's slot goes with the group too.
    group->tween_slots["transition"] = tween::to(other, {{"x", 100}}, 600, 0, "", count);
    // Belongs to the same object as the slotted tween but sits in no slot, so it outlives the
    // group and gives the single completion counted below.
    TweenId survivor = tween::to(other, {{"y", 100}}, 600, 0, "", count);
    rt().advance(300);
    group->remove_self();
    EXPECT_EQ(tween::tween_count(), 1u);
    EXPECT_TRUE(tween::tween_alive(survivor));
    rt().advance(600);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(child->x, 50, 1e-6);
    EXPECT_NEAR(other->x, 50, 1e-6);
    // Nothing starts on a removed object.
    EXPECT_EQ(tween::to(child, {{"x", 0}}, 100), 0u);
}

TEST_F(Tween, ObjectRemovedByACompletionStopsItsOtherTweensInTheSameFrame) {
    auto o = box();
    bool second = false;
    tween::to(o, {{"x", 10}}, 100, 0, "", [&] { o->remove_self(); });
    // Both tweens are due in the same frame and this one was started later, so the update has to
    // notice the removal between two completions, not just at the start of a frame.
    tween::to(o, {{"y", 10}}, 100, 0, "", [&] { second = true; });
    rt().advance(500);
    EXPECT_FALSE(second);
    EXPECT_EQ(tween::tween_count(), 0u);
}

}  // namespace
