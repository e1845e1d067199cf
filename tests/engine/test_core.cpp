// The engine core as the game leans on it: timers, events, the display tree, touch and metrics.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/display.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"

using namespace eng;

namespace {

// Drives one process-wide runtime, reached through rt() and stage(), and checks what it does as
// simulated time and input are fed in by hand. Timer callbacks run inside advance(), while events,
// keys and touches are delivered during the dispatch, key or touch call itself, so a test arms its
// listeners first, then drives, then compares a log or counter. Because that runtime is shared
// state, the fixture resets it on both sides of each test. The metrics tests at the end stand
// outside the fixture: one calls a plain function, the other does its own resets.
struct Core : ::testing::Test {
    void SetUp() override { Runtime::reset(); }
    void TearDown() override { Runtime::reset(); }
};

// ---------------------------------------------------------------------------------------------
// Timers

TEST_F(Core, TimersFireInDueOrderAtExactTimesTiesByCreation) {
    std::vector<std::pair<std::string, double>> fired;
    // The returned callback keeps its own copy of n, since it runs long after rec has returned;
    // only the log is shared by reference.
    auto rec = [&](std::string n) { return [&, n] { fired.push_back({n, rt().now_ms()}); }; };
    rt().timers.after(62.5, rec("b"));
    rt().timers.after(20, rec("a"));
    rt().timers.after(62.5, rec("c"));  // same due time as b, made later
    // A single 100 ms step covers all three due times, yet now_ms() inside a callback must read
    // that timer's own due time, 20 or 62.5, and not the end of the step. Both values are exact in
    // binary, so the checks can compare doubles for equality.
    rt().advance(100);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], (std::pair<std::string, double>{"a", 20}));
    EXPECT_EQ(fired[1], (std::pair<std::string, double>{"b", 62.5}));
    EXPECT_EQ(fired[2], (std::pair<std::string, double>{"c", 62.5}));
}

TEST_F(Core, ZeroMsTimerRunsOnALaterTurnNeverInsideItsArmingHandler) {
    std::vector<std::string> order;
    rt().timers.after(10, [&] {
        // Armed at 10 ms with no delay, this timer is already due within the frame being run. It
        // still has to wait for the next advance, or a handler that re-arms itself with 0 could
        // keep one frame going forever.
        rt().timers.after(0, [&] { order.push_back("zero"); });
        order.push_back("armer done");
    });
    rt().advance(Runtime::kFrameMs);  // first frame: the armer runs at 10 ms
    EXPECT_EQ(order, (std::vector<std::string>{"armer done"}));
    rt().advance(Runtime::kFrameMs);
    EXPECT_EQ(order, (std::vector<std::string>{"armer done", "zero"}));
}

TEST_F(Core, RepeatingTimersCountAndEndlessOnesGoOn) {
    int three = 0, endless = 0;
    rt().timers.after(
        100, [&](const TimerEvent&) { ++three; }, 3);
    // The last argument is the number of firings, and 0 means no limit. Over 1000 ms the limited
    // timer fires at 100, 200 and 300, while this one fires ten times, the tenth exactly at the
    // end of the step.
    TimerId e = rt().timers.after(
        100, [&](const TimerEvent&) { ++endless; }, 0);
    rt().advance(1000);
    EXPECT_EQ(three, 3);
    EXPECT_EQ(endless, 10);
    EXPECT_TRUE(rt().timers.alive(e));
}

TEST_F(Core, PauseKeepsTheRemainingTimeAndResumeGoesOn) {
    double at = -1;
    TimerId t = rt().timers.after(300, [&] { at = rt().now_ms(); });
    rt().advance(100);
    EXPECT_TRUE(rt().timers.pause(t));
    EXPECT_FALSE(rt().timers.pause(t));  // already paused
    // Time spent paused must not count. The timer had used 100 of its 300 ms, so 200 stay left
    // through this second; resumed at 1100, it fires at 1300, well before the clock stops at 1600.
    rt().advance(1000);
    EXPECT_EQ(at, -1);
    EXPECT_DOUBLE_EQ(rt().timers.remaining(t), 200);
    EXPECT_TRUE(rt().timers.resume(t));
    rt().advance(500);
    EXPECT_NEAR(at, 1300, 1e-6);
}

TEST_F(Core, CancelNeverCallsAndIsSafeInsideTheTimersOwnCallbackAndOnStaleHandles) {
    int calls = 0;
    // Declared ahead of the call that fills it, because the callback captures it by reference and
    // reads the handle only when it fires, by which time after() has returned.
    TimerId self = 0;
    self = rt().timers.after(
        50,
        [&](const TimerEvent&) {
            ++calls;
            rt().timers.cancel(self);  // a repeating timer stopping itself
        },
        0);
    // Adds 100 rather than 1, so a cancelled timer that fired anyway would show up as 101 and
    // could not be mistaken for a second run of the repeating one.
    TimerId never = rt().timers.after(60, [&] { calls += 100; });
    EXPECT_TRUE(rt().timers.cancel(never));
    // Long enough for ten firings at 50 ms each; the count stays at 1 only if cancelling from
    // inside the callback also stops the re-arming.
    rt().advance(500);
    EXPECT_EQ(calls, 1);
    // Finished and unknown handles are no-ops.
    EXPECT_FALSE(rt().timers.cancel(self));
    EXPECT_FALSE(rt().timers.pause(12345));
    EXPECT_FALSE(rt().timers.resume(never));
}

TEST_F(Core, AnEscapingExceptionReachesTheErrorHookAndTheLoopGoesOn) {
    std::string seen;
    // The hook sits on the event system but also receives what a timer callback throws; its first
    // argument is the exception's what() text.
    rt().events.on_error = [&](const std::string& m, const std::string&) { seen = m; };
    bool later = false;
    rt().timers.after(10, [] { throw std::runtime_error("boom"); });
    // Due after the throwing timer but within the same advance, so it runs only if the exception
    // is caught per callback and does not end the whole step.
    rt().timers.after(20, [&] { later = true; });
    rt().advance(50);
    EXPECT_EQ(seen, "boom");
    EXPECT_TRUE(later);
}

TEST_F(Core, WallClockMovesBothWaysWithoutRunningFrames) {
    long long start = rt().wall_seconds();
    // The shift is in seconds and touches the wall clock alone: no frame is counted. Later
    // advances add to the shifted value, so 2000 ms on it reads start - 3598.
    rt().move_wall_clock(-3600);
    EXPECT_EQ(rt().wall_seconds(), start - 3600);
    EXPECT_EQ(rt().frame_count(), 0u);
    rt().advance(2000);
    EXPECT_EQ(rt().wall_seconds(), start - 3600 + 2);
}

// ---------------------------------------------------------------------------------------------
// Events

TEST_F(Core, DispatchIsReentrantInOrderAndSurvivesRemovalDuringDispatch) {
    std::vector<std::string> log;
    // Filled in only after the first listener is added, hence captured by reference; that listener
    // needs the id to remove a neighbour registered after itself.
    ListenerId second = 0;
    rt().events.add("ping", [&](const Value& e) {
        log.push_back("first " + e["n"].to_string());
        // Only the outer event, n = 1, dispatches again, which bounds the recursion. The inner
        // dispatch runs to its end first, giving "first 2" and "third 2", and then the outer one
        // carries on with "third 1".
        if (e["n"].as_int() == 1) {
            rt().events.remove(second);  // removed while the dispatch runs: not called again
            rt().events.dispatch("ping", Value::record({{"n", 2}}));
        }
    });
    second = rt().events.add("ping", [&](const Value&) { log.push_back("second"); });
    rt().events.add("ping", [&](const Value& e) { log.push_back("third " + e["n"].to_string()); });
    rt().events.dispatch("ping", Value::record({{"n", 1}}));
    EXPECT_EQ(log, (std::vector<std::string>{"first 1", "first 2", "third 2", "third 1"}));
}

TEST_F(Core, SameListenerTwiceIsCalledTwiceAndLateAddsWaitForTheNextDispatch) {
    int n = 0;
    auto fn = [&](const Value&) {
        ++n;
        // Runs just once, when n first reaches 1. The first dispatch ends at 2 because the new
        // listener is left out of it; the second goes 3, 4, then 14. Both registered copies of fn
        // share the same n through the reference.
        if (n == 1) rt().events.add("e", std::function<void(const Value&)>([&](const Value&) { n += 10; }));
    };
    rt().events.add("e", std::function<void(const Value&)>(fn));
    rt().events.add("e", std::function<void(const Value&)>(fn));
    rt().events.dispatch("e");
    EXPECT_EQ(n, 2);
    rt().events.dispatch("e");
    EXPECT_EQ(n, 14);
}

TEST_F(Core, KeyIsConsumedWhenAnyListenerAnswersTrue) {
    rt().events.add_key([](const KeyEvent&) { return false; });
    EXPECT_FALSE(rt().events.key("q", eng::KeyPhase::Down));
    // Answers by key name and ignores the phase. The earlier listener still says false to "back",
    // so one true among several answers is enough to consume the key.
    rt().events.add_key([](const KeyEvent& e) { return e.keyName == "back"; });
    EXPECT_FALSE(rt().events.key("q", eng::KeyPhase::Down));
    EXPECT_TRUE(rt().events.key("back", eng::KeyPhase::Up));
}

// ---------------------------------------------------------------------------------------------
// Display tree

TEST_F(Core, CoordinatesConvertThroughRotatedScaledAndMirroredParents) {
    auto outer = new_group();
    outer->x = 100;
    outer->y = 50;
    // With this turn an outer-local point (x, y) lands at content (100 - y, 50 + x).
    outer->rotation = 90;  // clockwise on screen: local +x points down
    auto inner = new_group(outer.get());
    // Scale applies before the parent's transform: inner-local x becomes outer-local 10 - 2x. The
    // dot at 5 gives 0, hence content (100, 50); the point at 1 gives 8, hence (100, 58). Going
    // back, 58 - 50 = 8 and (10 - 8) / 2 = 1.
    inner->xScale = -2;  // mirrored and doubled
    inner->x = 10;
    auto dot = new_rect(5, 0, 2, 2, inner.get());
    Point p = dot->local_to_content({0, 0});
    // inner origin at outer-local (10, 0) -> content (100, 60); dot at inner-local 5 -> outer-local x = 10 - 10.
    EXPECT_NEAR(p.x, 100, 1e-9);
    EXPECT_NEAR(p.y, 50, 1e-9);
    Point q = inner->local_to_content({1, 0});
    EXPECT_NEAR(q.x, 100, 1e-9);
    EXPECT_NEAR(q.y, 58, 1e-9);
    Point back = inner->content_to_local(q);
    EXPECT_NEAR(back.x, 1, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

TEST_F(Core, AnchorsPlaceGeometryAndGroupsIgnoreThem) {
    auto r = new_rect(100, 100, 40, 20);
    // The anchor says which point of the rectangle sits on its x and y. At 0 the left edge is on
    // 100, so it spans 100 to 140; anchorY 1 puts the bottom edge on 100, so it spans 80 to 100.
    r->anchorX = 0;
    r->anchorY = 1;
    Bounds b = r->content_bounds();
    EXPECT_EQ(std::vector<double>({b.xMin, b.yMin, b.xMax, b.yMax}), std::vector<double>({100, 80, 140, 100}));
    auto g = new_group();
    g->anchorX = 0;
    g->insert(r);
    EXPECT_DOUBLE_EQ(g->content_bounds().xMin, 100);
}

TEST_F(Core, RemovingDetachesMarksTheSubtreeAndCancelsItsTimerSlots) {
    auto g = new_group();
    auto child = new_rect(0, 0, 10, 10, g.get());
    bool fired = false;
    // Removal finds an object's timers through these slots. The timer hangs on the child while the
    // group is what gets removed, so the cancelling has to reach down the whole subtree.
    child->timer_slots["blink"] = rt().timers.after(100, [&] { fired = true; });
    g->remove_self();
    EXPECT_TRUE(g->removed());
    EXPECT_TRUE(child->removed());
    EXPECT_EQ(g->parent(), nullptr);
    EXPECT_EQ(stage().num_children(), 0u);
    rt().advance(200);
    EXPECT_FALSE(fired);
    g->remove_self();  // twice is harmless
}

TEST_F(Core, InsertReparentsAndOrdersChildren) {
    auto a = new_group(), b = new_group();
    auto x = new_rect(0, 0, 1, 1, a.get());
    auto y = new_rect(0, 0, 1, 1, b.get());
    // Takes x out of its old parent as well, so it is in one child list at a time. The order in b
    // is now x, y; to_front makes it y, x, since later children lie in front, and to_back restores
    // x, y.
    b->insert(0, x);
    EXPECT_EQ(a->num_children(), 0u);
    EXPECT_EQ(b->child(0), x);
    x->to_front();
    EXPECT_EQ(b->child(1), x);
    x->to_back();
    EXPECT_EQ(b->child(0), x);
    EXPECT_EQ(x->parent(), b.get());
}

// ---------------------------------------------------------------------------------------------
// Touch

struct Recorder {
    std::vector<std::string> log;
    // The listener keeps a raw pointer to this recorder, which must therefore stay in place for as
    // long as touches are delivered; the label and the answer are copied. A true answer claims the
    // touch and stops it going further.
    TouchListener make(const std::string& who, bool claim) {
        return [this, who, claim](TouchEvent& e) {
            log.push_back(who + ":" + phase_name(e.phase));
            return claim;
        };
    }
};

TEST_F(Core, TouchGoesTopmostFirstThenBubblesToParentsThenBelow) {
    Recorder r;
    auto below = new_rect(50, 50, 100, 100);
    below->add_touch_listener(r.make("below", true));
    auto group = new_group();
    group->add_touch_listener(r.make("group", false));
    auto top = new_rect(50, 50, 20, 20, group.get());
    top->add_touch_listener(r.make("top", false));
    // All three objects cover this point, and the first two decline. The parent group is asked
    // before the lower sibling, and the claim by "below" is what makes the call return true.
    EXPECT_TRUE(stage().touch(eng::TouchPhase::Began, 50, 50));
    EXPECT_EQ(r.log, (std::vector<std::string>{"top:began", "group:began", "below:began"}));
}

TEST_F(Core, HiddenObjectsTakeNoTouchUnlessHitTestable) {
    Recorder r;
    auto a = new_rect(0, 0, 10, 10);
    a->add_touch_listener(r.make("a", true));
    a->isVisible = false;
    EXPECT_FALSE(stage().touch(eng::TouchPhase::Began, 0, 0));
    // The object stays invisible; this flag alone lets it be hit. The earlier touch left nothing
    // in the log, so a single entry is expected.
    a->isHitTestable = true;
    EXPECT_TRUE(stage().touch(eng::TouchPhase::Began, 0, 0));
    EXPECT_EQ(r.log, (std::vector<std::string>{"a:began"}));
}

TEST_F(Core, UnclaimedTouchesReachTheScreenWideListener) {
    std::vector<std::string> phases;
    rt().events.add_touch([&](const TouchEvent& e) {
        phases.push_back(phase_name(e.phase));
        return false;
    });
    auto deaf = new_rect(10, 10, 10, 10);
    deaf->add_touch_listener([](TouchEvent&) { return false; });
    stage().touch(eng::TouchPhase::Began, 10, 10);
    // No object lies at this point, so the second phase shows that a touch hitting nothing also
    // reaches the screen-wide listener, just like one that was hit and declined.
    stage().touch(eng::TouchPhase::Ended, 200, 200);
    EXPECT_EQ(phases, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(Core, FocusSendsLaterPhasesToTheFocusObjectWhereverTheFingerGoes) {
    Recorder r;
    auto dragged = new_rect(20, 20, 10, 10);
    // The object owns its listener, so a shared pointer captured there would keep the object alive
    // through itself. The weak one is locked only at the moment of use.
    std::weak_ptr<RectObject> wd = dragged;
    dragged->add_touch_listener([&](TouchEvent& e) {
        r.log.push_back(std::string("drag:") + phase_name(e.phase) + "@" + std::to_string(int(e.x)) + "from" +
                        std::to_string(int(e.xStart)));
        if (e.phase == eng::TouchPhase::Began) stage().set_focus(wd.lock());
        return true;
    });
    auto other = new_rect(200, 200, 50, 50);
    other->add_touch_listener(r.make("other", true));
    stage().touch(eng::TouchPhase::Began, 20, 20);
    // This point lies on "other", yet the focused object gets the phase. Its xStart stays 20,
    // where the touch began, while x follows the finger.
    stage().touch(eng::TouchPhase::Moved, 200, 200);
    stage().touch(eng::TouchPhase::Ended, 200, 200);
    stage().touch(eng::TouchPhase::Began, 200, 200);  // focus ends with the touch
    EXPECT_EQ(r.log, (std::vector<std::string>{"drag:began@20from20", "drag:moved@200from20", "drag:ended@200from20",
                                               "other:began"}));
}

TEST_F(Core, ATouchCanBeHandedToAnotherObjectAsAFreshBegan) {
    Recorder r;
    auto tray = new_rect(50, 50, 100, 100);
    auto tool = new_rect(300, 300, 10, 10);
    tool->add_touch_listener(r.make("tool", true));
    std::weak_ptr<RectObject> wtool = tool;
    tray->add_touch_listener([&](TouchEvent& e) {
        r.log.push_back(std::string("tray:") + phase_name(e.phase));
        // The tool receives its "began" during this very call, at a point nowhere near it. The
        // next move goes straight to it, and the tray hears nothing more, not even an end.
        if (e.phase == eng::TouchPhase::Moved) stage().hand_over(wtool.lock());
        return true;
    });
    stage().touch(eng::TouchPhase::Began, 50, 50);
    stage().touch(eng::TouchPhase::Moved, 60, 50);
    stage().touch(eng::TouchPhase::Moved, 70, 50);
    EXPECT_EQ(r.log, (std::vector<std::string>{"tray:began", "tray:moved", "tool:began", "tool:moved"}));
}

TEST_F(Core, ContainersClipTheirChildrensTouches) {
    Recorder r;
    auto c = new_container(40, 40);
    c->x = 100;
    c->y = 100;
    // Wide enough to lie under both touches, so the container's 40 by 40 area is all that tells x
    // = 150 from x = 110.
    auto big = new_rect(0, 0, 200, 200, c.get());
    big->add_touch_listener(r.make("big", true));
    EXPECT_FALSE(stage().touch(eng::TouchPhase::Began, 150, 100));  // outside the container
    EXPECT_TRUE(stage().touch(eng::TouchPhase::Began, 110, 100));
}

// ---------------------------------------------------------------------------------------------
// Metrics

TEST(Metrics, LetterboxForThreeScreenShapes) {
    struct Case {
        int w, h;
        double actual_w, actual_h, origin_x, origin_y;
    };
    // The scale is the smaller of w / 320 and h / 480, and the spare length is split evenly. For
    // 1080 x 2400 it is 3.375, so the height is 711.11 and the origin -(711.11 - 480) / 2 =
    // -115.56. For 1536 x 2048 the height decides: 4.267 gives a width of 360 and an origin of
    // -20.
    const Case cases[] = {
        {1080, 1920, 320, 568.888889, 0, -44.444444},   // 9:16
        {1080, 2400, 320, 711.111111, 0, -115.555556},  // 20:9
        {1536, 2048, 360, 480, -20, 0},                 // 3:4
    };
    for (const auto& c : cases) {
        Metrics m = letterbox_metrics(c.w, c.h);
        EXPECT_NEAR(m.actual_w, c.actual_w, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(m.actual_h, c.actual_h, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(m.origin_x, c.origin_x, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(m.origin_y, c.origin_y, 1e-5) << c.w << "x" << c.h;
        EXPECT_TRUE(m.wants_hd()) << "all three are dense screens";
    }
    // The same smaller ratio decides here: 480 / 320 = 1.5 is too low, though 800 / 480 is 1.67,
    // while 560 / 320 = 1.75 is enough.
    EXPECT_FALSE(letterbox_metrics(480, 800).wants_hd());  // 1.5
    EXPECT_TRUE(letterbox_metrics(560, 1000).wants_hd());  // 1.75
}

TEST(Metrics, TheOriginFloorHoldsForEveryScreenSizeAndEachResizeIsAnnounced) {
    RuntimeConfig cfg;
    cfg.screen_w = 1080;
    cfg.screen_h = 2400;
    Runtime::reset(cfg);
    std::vector<Value> resizes;
    // Added after the reset, so only later size changes are collected.
    rt().events.add("resize", [&](const Value& e) { resizes.push_back(e); });
    EXPECT_NEAR(stage().screen_origin_y(), -115.5556, 1e-3);
    // The origin is the larger of the letterbox value and the floor, worked out anew for each
    // size: -115.56 rises to -112, while an x of 0 already lies above -20 and stays.
    stage().set_origin_floor(-20, -112);
    EXPECT_DOUBLE_EQ(stage().screen_origin_y(), -112);
    EXPECT_DOUBLE_EQ(stage().screen_origin_x(), 0) << "only raised, never lowered";
    stage().set_screen(1080, 1920);
    EXPECT_NEAR(stage().screen_origin_y(), -44.4444, 1e-3) << "a shorter screen: the letterbox's own origin";
    stage().set_screen(1536, 2048);
    EXPECT_DOUBLE_EQ(stage().screen_origin_x(), -20);
    EXPECT_DOUBLE_EQ(stage().screen_origin_y(), 0);
    // The scale is 2.5, so the width is 480 and the letterbox origin would be -80; the floor holds
    // it at -20.
    stage().set_screen(1200, 1200);
    EXPECT_DOUBLE_EQ(stage().screen_origin_x(), -20) << "a wider one: the floor again";
    stage().set_screen(1200, 1200);
    ASSERT_EQ(resizes.size(), 3u) << "the same size again is no resize";
    // The event carries its own name besides the pixel size.
    EXPECT_EQ(resizes[2], Value::record({{"pixelWidth", 1200}, {"pixelHeight", 1200}, {"name", "resize"}}));
    // There is no fixture here, so the custom screen size has to be put back by hand before
    // another test runs.
    Runtime::reset();
}

}  // namespace
