// The parents' question: its sums, the keypad, right and wrong answers, Cancel and close, the back
// key, one panel at a time, the overlay count and the keys over another overlay, and the switched-off gate letting
// requests through.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/screen.hpp"
#include "engine/sprite.hpp"
#include "engine/stage.hpp"
#include "engine/text.hpp"
#include "engine/tween.hpp"
#include "frame/globals.hpp"
#include "tests/support/shots.hpp"
#include "services/parental_gate.hpp"

using eng::Value;
namespace pg = parental_gate;

namespace {

// Fixture for the gate: each test gets a fresh runtime, and the two callbacks in opts do nothing
// but count. Tests act by touching named objects on the stage and read the result from the texts
// shown, so they follow the same path as a person using the panel.
struct Gate : ::testing::Test {
    int successes = 0, fails = 0;
    pg::gate_options opts;

    void SetUp() override { start(); }
    void TearDown() override { eng::Runtime::reset(); }

    // Can be called again in the middle of a test to begin afresh. It zeroes the counters and
    // rebuilds opts, so a test that changes opts has to do it after this call.
    void start(uint32_t seed = 7, bool on = true, std::string platform = "Linux", std::string env = "simulator",
               int w = 360, int h = 640) {
        eng::RuntimeConfig cfg;
        cfg.seed = seed;
        cfg.platform.platform = platform;
        cfg.platform.environment = env;
        cfg.screen_w = w;
        cfg.screen_h = h;
        eng::Runtime::reset(cfg);
        // The switch has to be in place before the first request, because the gate keeps the value
        // it read first until the runtime is reset.
        frame::kavuro_settings() = Value::record({{"parental_gate", on}});
        successes = fails = 0;
        opts = {};
        opts.success_callback = [this] { ++successes; };
        opts.fail_callback = [this] { ++fails; };
    }

    eng::Obj find(const std::string& name) { return eng::stage().find(name); }
    std::shared_ptr<eng::TextObject> text(const char* name) {
        return std::dynamic_pointer_cast<eng::TextObject>(find(name));
    }
    // A missing object is recorded as a failure and a default point comes back, so the test
    // carries on instead of reading through a null pointer.
    eng::Point centre(const std::string& name) {
        auto o = find(name);
        EXPECT_TRUE(o) << name;
        if (!o) return {};
        eng::Bounds b = o->content_bounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    // Press and release land on the same point with no time passing between them. Timed checks can
    // therefore count from the last advance, however many taps came in between.
    void tap(const std::string& name) {
        auto p = centre(name);
        eng::stage().touch(eng::TouchPhase::Began, p.x, p.y);
        eng::stage().touch(eng::TouchPhase::Ended, p.x, p.y);
    }
    // Each character is one tap, with '<' standing for the back key: "12<" taps button_1, button_2
    // and button_back. An empty string taps nothing.
    void type(const std::string& keys) {
        for (char c : keys) tap(c == '<' ? "button_back" : std::string("button_") + c);
    }
    // Needs an open panel, since the question text is read without a null check. For "23 + 45 = "
    // it gives a = 23, b = 45 and s = 68.
    pg::Sum shown_sum() {
        // The question reads "A + B = "; the test answers from what is on the screen.
        auto q = text(pg::kQuestionName);
        pg::Sum s;
        std::sscanf(q->text().c_str(), "%d + %d =", &s.a, &s.b);
        s.s = s.a + s.b;
        return s;
    }
    std::string input() { return text(pg::kInputName)->text(); }
    // The question's fill tells which state the panel is in: dark grey while it accepts input,
    // green after a right answer, red after a wrong one.
    eng::Color question_colour() { return text(pg::kQuestionName)->fill; }
};

eng::Color rgb(int r, int g, int b) { return {r / 255.f, g / 255.f, b / 255.f, 1}; }

// The sum has to be easy for an adult: no carry, a two-digit first number and a total of two
// digits. 11 + 4 = 15 is the smallest that passes: the units give 1 + 4 = 5 and the tens 1 + 0 =
// 1. ASSERT stops at the first bad seed, and the trace prints its question.
TEST(GateSum, StaysWithinItsRulesOverManySeeds) {
    for (uint32_t seed = 1; seed <= 5000; ++seed) {
        eng::Random r(seed);
        pg::Sum s = pg::draw_sum(r);
        SCOPED_TRACE(pg::question_text(s));
        ASSERT_GE(s.s, 15);
        ASSERT_LE(s.s, 99);
        // Both numbers must end in a digit from 1 up and the units may not carry, so the units of
        // the total are at least 1 + 1 = 2.
        ASSERT_GE(s.s % 10, 2);
        ASSERT_EQ(s.a + s.b, s.s);
        ASSERT_GE(s.a, 11);
        ASSERT_LE(s.a, 99);
        ASSERT_NE(s.a % 10, 0);
        ASSERT_GE(s.b % 10, 1);
        ASSERT_EQ(s.a % 10 + s.b % 10, s.s % 10) << "no carry";
        // Follows from having no carry: in 23 + 45 = 68 the tens are just 2 + 4 = 6. With a carry,
        // as in 28 + 45 = 73, they would be one higher than 2 + 4.
        ASSERT_EQ(s.a / 10 + s.b / 10, s.s / 10);
        ASSERT_EQ(pg::question_text(s), std::to_string(s.a) + " + " + std::to_string(s.b) + " = ");
    }
}

TEST_F(Gate, ShowsTheSeededSumOnAPanelAboveEverythingAndBlocksTheBackKey) {
    start(42);
    int below_touches = 0;
    // Covers the whole 320 x 480 content area and takes any touch that reaches it, so a touch the
    // panel lets through is sure to be counted.
    auto below = eng::new_rect(160, 240, 320, 480);
    below->add_touch_listener([&](eng::TouchEvent&) { return ++below_touches, true; });

    pg::show_dialog(opts);
    ASSERT_TRUE(pg::dialog_open());
    EXPECT_TRUE(frame::globals().KEY_EVENT_BLOCKED);
    // A second generator with the same seed repeats the gate's draw. They agree as long as the
    // gate's sum is the first thing drawn after the start; an earlier draw elsewhere would shift
    // the sequence.
    eng::Random same(42);
    EXPECT_EQ(text(pg::kQuestionName)->text(), pg::question_text(pg::draw_sum(same)));
    EXPECT_EQ(question_colour(), rgb(59, 59, 59));
    EXPECT_EQ(text(pg::kInputName)->fill, rgb(161, 161, 161));
    EXPECT_EQ(input(), "");
    auto heading = text("heading");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text(), "FOR\nPARENTS");
    auto fig = std::dynamic_pointer_cast<eng::SpriteObject>(find("parents_animation"));
    ASSERT_TRUE(fig);
    EXPECT_TRUE(fig->is_playing());
    EXPECT_EQ(fig->sequence(), "age_gate");
    EXPECT_EQ(fig->num_frames(), 85);
    // The panel is the top-level group at the centre, on top; a touch anywhere stays on it.
    auto view = find(pg::kDialogName);
    EXPECT_EQ(view->parent(), &eng::stage());
    EXPECT_EQ(eng::stage().children().back(), view);
    EXPECT_DOUBLE_EQ(view->x, 160);
    EXPECT_DOUBLE_EQ(view->y, 240);
    // This point is in the far corner, away from the keypad, but inside the rectangle below. The
    // zero count shows that the panel takes touches beside its buttons too.
    eng::stage().touch(eng::TouchPhase::Began, 5, 5);
    eng::stage().touch(eng::TouchPhase::Ended, 5, 5);
    EXPECT_EQ(below_touches, 0);
    // Keys sit on their grid about the centre; the bottom-left cell has none.
    EXPECT_DOUBLE_EQ(centre("button_1").x - 160, -58);
    EXPECT_DOUBLE_EQ(centre("button_1").y - 240, -14);
    EXPECT_DOUBLE_EQ(centre("button_back").x - 160, 58);
    EXPECT_DOUBLE_EQ(centre("button_back").y - 240, 76);
    // A key's name is "button_" plus its value, so a key built by mistake for the empty cell would
    // carry this bare name.
    EXPECT_EQ(find("button_"), nullptr);
}

// The input is kept as text, not as a number, which is why "05" keeps its zero. A third digit is
// dropped rather than pushing out an older one ("123" shows 12), and the back key on an empty
// input leaves it empty. After "1<" the freed place can be used again, so "1<9" shows 9.
TEST_F(Gate, KeypadTypesAtMostTwoDigitsAndBackRemovesTheLast) {
    struct Case {
        std::string keys, shown;
    };
    const std::vector<Case> cases = {
        {"", ""},     {"<", ""},     {"7", "7"},   {"12", "12"}, {"123", "12"},
        {"12<", "1"}, {"12<<<", ""}, {"1<9", "9"}, {"05", "05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The panel of the previous case is still open here. Without a restart the next request
        // would be ignored and the digits would add up from case to case.
        start();
        pg::show_dialog(opts);
        type(c.keys);
        EXPECT_EQ(input(), c.shown);
        EXPECT_EQ(find("button_1")->fields["value"].as_text(), "1");
    }
}

// The answer is accepted at once, shown by the colour, but the callback comes 1000 ms later. The
// panel stays open and deaf to its keys in between, and then closes and gives back its overlay
// count.
TEST_F(Gate, RightAnswerTurnsGreenAndLetsTheRequestThroughASecondLater) {
    for (uint32_t seed : {1u, 2u, 3u, 99u}) {
        start(seed);
        pg::show_dialog(opts);
        pg::Sum s = shown_sum();
        type(std::to_string(s.s));
        tap(pg::kContinueName);
        EXPECT_EQ(question_colour(), rgb(150, 216, 126));
        EXPECT_EQ(text(pg::kInputName)->fill, rgb(150, 216, 126));
        type("<");  // disabled while it waits
        EXPECT_EQ(input(), std::to_string(s.s));
        // Checks both sides of the limit: at 999 ms nothing has run, and the one millisecond after
        // it completes the wait.
        eng::rt().advance(999);
        EXPECT_EQ(successes, 0);
        EXPECT_TRUE(pg::dialog_open());
        eng::rt().advance(1);
        EXPECT_EQ(successes, 1);
        EXPECT_EQ(fails, 0);
        EXPECT_FALSE(pg::dialog_open());
        EXPECT_EQ(find(pg::kDialogName), nullptr);
        EXPECT_FALSE(frame::globals().KEY_EVENT_BLOCKED);
    }
}

TEST_F(Gate, WrongAnswerTurnsRedShakesAndLetsTheGrownUpTryAgain) {
    pg::show_dialog(opts);
    pg::Sum s = shown_sum();
    // An empty input, a single digit and a near miss. A single digit can't be right because sums
    // start at 15. Were the sum 99, typing 100 would leave 10 in the input, which is wrong as
    // well.
    const std::vector<std::string> wrongs = {"", std::to_string(s.s % 10), std::to_string(s.s + 1)};
    for (const std::string& w : wrongs) {
        SCOPED_TRACE(w);
        type(w);
        tap(pg::kContinueName);
        EXPECT_EQ(question_colour(), rgb(255, 0, 0));
        EXPECT_EQ(text(pg::kInputName)->fill, rgb(255, 0, 0));
        auto view = find(pg::kDialogName);
        // Both start at the resting place, so they end up holding the furthest left and right the
        // panel went.
        double lo = 160, hi = 160;
        for (int f = 0; f < 20; ++f) {  // the shake's 380 ms, frame by frame
            eng::rt().advance(eng::Runtime::kFrameMs);
            lo = std::min(lo, view->x);
            hi = std::max(hi, view->x);
            // The last two frames are left out, because a digit typed once the shake is over would
            // count as input and spoil the check for an empty field below.
            if (f < 18) {
                type("1");  // no input while it shakes
                EXPECT_EQ(question_colour(), rgb(255, 0, 0));
            }
        }
        // The swing is 5 to either side of 160. The position is sampled at frame ends, which can
        // miss the exact peak, hence the half-unit tolerance.
        EXPECT_NEAR(lo, 155, 0.5);
        EXPECT_NEAR(hi, 165, 0.5);
        // Goes well past the end of the shake, after which the panel must be back exactly at its
        // place with its colours restored and the input cleared.
        eng::rt().advance(200);
        EXPECT_DOUBLE_EQ(view->x, 160);
        EXPECT_EQ(question_colour(), rgb(59, 59, 59));
        EXPECT_EQ(text(pg::kInputName)->fill, rgb(161, 161, 161));
        EXPECT_EQ(input(), "");
        EXPECT_EQ(shown_sum().s, s.s) << "the same question stays";
        EXPECT_TRUE(pg::dialog_open());
    }
    // A wrong answer isn't a refusal: it runs neither callback, however often it happens. The fail
    // callback belongs to Cancel and close.
    EXPECT_EQ(successes + fails, 0);
    type(std::to_string(s.s));
    tap(pg::kContinueName);
    eng::rt().advance(1000);
    EXPECT_EQ(successes, 1);
}

// Both buttons decline at once, even with a digit already typed, and the callback has run by the
// time the tap returns.
TEST_F(Gate, CancelAndCloseDeclineWithTheFailCallback) {
    for (const char* button : {pg::kCancelName, pg::kCloseName}) {
        SCOPED_TRACE(button);
        start();
        pg::show_dialog(opts);
        type("4");
        tap(button);
        EXPECT_EQ(fails, 1);
        EXPECT_EQ(successes, 0);
        EXPECT_FALSE(pg::dialog_open());
        EXPECT_EQ(find(pg::kDialogName), nullptr);
        EXPECT_FALSE(frame::globals().KEY_EVENT_BLOCKED);
        // Longer than the one-second wait of a right answer, so a callback left on a timer would
        // show up as a second count.
        eng::rt().advance(2000);
        EXPECT_EQ(successes + fails, 1);
    }
    // Without callbacks the buttons still close it.
    start();
    pg::show_dialog({});
    tap(pg::kCloseName);
    EXPECT_FALSE(pg::dialog_open());
}

// A press counts if it is released on its button without having left it. Leaving ends the press
// for good, so coming back before the release types nothing, although the finger lifts on the key.
TEST_F(Gate, PressesDraggedOffOrReleasedOutsideDoNothing) {
    pg::show_dialog(opts);
    auto k = centre("button_5");
    auto& st = eng::stage();
    st.touch(eng::TouchPhase::Began, k.x, k.y);
    EXPECT_TRUE(find("button_5")->isVisible);
    // Searched inside the key itself, so the picture found is the one belonging to button_5.
    auto pressed = std::static_pointer_cast<eng::Group>(find("button_5"))->find("pressed");
    EXPECT_TRUE(pressed->isVisible);
    st.touch(eng::TouchPhase::Moved, k.x + 40, k.y);
    EXPECT_FALSE(pressed->isVisible);
    st.touch(eng::TouchPhase::Moved, k.x, k.y);
    st.touch(eng::TouchPhase::Ended, k.x, k.y);
    EXPECT_EQ(input(), "");

    auto c = centre(pg::kCancelName);
    st.touch(eng::TouchPhase::Began, c.x, c.y);
    st.touch(eng::TouchPhase::Moved, c.x, c.y + 100);
    st.touch(eng::TouchPhase::Ended, c.x, c.y + 100);
    EXPECT_TRUE(pg::dialog_open());
    EXPECT_EQ(fails, 0);
    // Shows that the two abandoned presses left nothing behind that holds back the next touch.
    type("3");  // still accepting input
    EXPECT_EQ(input(), "3");
}

// Which key counts as back depends on the platform: "back" on an Android device, "q" in the
// simulator, and neither of the tried keys elsewhere. A key that isn't taken leaves the panel
// open. Closing this way is neither a yes nor a no, so both counters stay at zero.
TEST_F(Gate, BackKeyClosesWithoutEitherCallback) {
    struct Case {
        std::string platform, env, key;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"Android", "device", "back", true},   {"Linux", "simulator", "q", true},
        {"Linux", "simulator", "back", false}, {"iPhone OS", "device", "back", false},
        {"Android", "device", "q", false},     {"Android", "device", "volumeUp", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform + " " + c.key);
        start(7, true, c.platform, c.env);
        pg::show_dialog(opts);
        EXPECT_EQ(eng::rt().events.key(c.key, eng::KeyPhase::Up), c.taken);  // handled, but only "down" closes
        EXPECT_TRUE(pg::dialog_open());
        EXPECT_EQ(eng::rt().events.key(c.key, eng::KeyPhase::Down), c.taken);
        EXPECT_EQ(pg::dialog_open(), !c.taken);
        EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, c.taken ? 0 : 1);
        EXPECT_EQ(successes + fails, 0);
    }
    // During the second after a right answer, the back key cancels the request.
    start(7, true, "Android", "device");
    pg::show_dialog(opts);
    type(std::to_string(shown_sum().s));
    tap(pg::kContinueName);
    // Halfway through the 1000 ms wait, with the success callback still pending. The 2000 ms after
    // the key would be ample for it to run if closing had left it in place.
    eng::rt().advance(500);
    EXPECT_TRUE(eng::rt().events.key("back", eng::KeyPhase::Down));
    eng::rt().advance(2000);
    EXPECT_EQ(successes, 0);
    EXPECT_FALSE(pg::dialog_open());
}

// A timer or tween that outlived the panel would later act on an object no longer on the stage, or
// run the callback of a cancelled request. Closing has to end both.
TEST_F(Gate, ClosingReleasesItsWaitAndItsShake) {
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "during the wait" : "during the shake");
        start(7, true, "Linux", "simulator");
        // Counted before the panel opens, since the runtime may hold timers of its own. Closing
        // must bring the count back to this number, not to zero.
        const size_t timers = eng::rt().timers.count();
        pg::show_dialog(opts);
        pg::Sum s = shown_sum();
        type(std::to_string(right ? s.s : s.s + 1));
        tap(pg::kContinueName);
        // 100 ms is inside both the 1000 ms wait and the 380 ms shake, so one step serves both
        // cases.
        eng::rt().advance(100);
        // The two counts are added so that the check holds whether the pending work is a timer or
        // a tween.
        EXPECT_GT(eng::rt().timers.count() + eng::tween::tween_count(), timers);
        EXPECT_TRUE(eng::rt().events.key("q", eng::KeyPhase::Down));
        EXPECT_EQ(eng::tween::tween_count(), 0u);
        EXPECT_EQ(eng::rt().timers.count(), timers);
        eng::rt().advance(2000);
        EXPECT_EQ(successes + fails, 0);
        EXPECT_EQ(find(pg::kDialogName), nullptr);
    }
}

TEST_F(Gate, DebugBuildsLogTheSumTheAnswersAndTheKeys) {
    frame::kavuro_settings().set("debug", true);
    // Empties the console, so lines written before the panel opens can't be mistaken for the
    // gate's.
    eng::console().take();
    pg::show_dialog(opts);
    pg::Sum s = shown_sum();
    // Nothing has been typed, so this logs WRONG.
    tap(pg::kContinueName);
    eng::rt().events.key("a", eng::KeyPhase::Down);
    // Built before the clock moves: the sum, the wrong answer and the key share this time, while
    // Cancel a second later needs its own prefix.
    const std::string t = " (" + std::to_string(eng::rt().wall_seconds()) + "): ";
    // Also lets the shake finish, so that the panel takes the tap on Cancel again.
    eng::rt().advance(1000);
    tap(pg::kCancelName);
    const std::string later = " (" + std::to_string(eng::rt().wall_seconds()) + "): ";
    std::vector<std::string> want = {
        "PARENTRAL_GATE" + t + std::to_string(s.a) + " + " + std::to_string(s.b) + " = " + std::to_string(s.s),
        "PARENTRAL_GATE" + t + "WRONG",
        "PARENTRAL_GATE" + t + "key pressed - phase: down, keyName: a",
        "PARENTRAL_GATE" + later + "FAILED",
    };
    std::vector<std::string> got;
    for (auto& line : eng::console().take())
        if (line.rfind("PARENTRAL_GATE", 0) == 0) got.push_back(line);
    // Compares the whole list, so the order matters and an extra or missing gate line fails too.
    EXPECT_EQ(got, want);
}

// A request made while a panel is open is dropped, not queued: no second panel and neither of its
// callbacks. KEY_EVENT_BLOCKED is a count of open overlays, not a flag, so closing the gate may
// take off no more than its own one.
TEST_F(Gate, OnePanelAtATimeAndClosingLeavesTheOverlayBelowCounted) {
    int below_keys = 0;
    frame::OverlayHold below([&](const eng::KeyEvent&) { return ++below_keys, true; });  // a panel under the gate
    int second = 0, inner = 0;
    pg::gate_options other;
    other.success_callback = [&] { ++second; };
    other.fail_callback = [&] { ++second; };
    // Asks again from inside the success callback. The gate still counts as open at that moment,
    // so this request is dropped like the one made from outside.
    opts.success_callback = [&] {
        ++successes;
        pg::show_dialog(other);  // the slot is still taken while this runs
        inner += pg::dialog_open();
    };
    pg::show_dialog(opts);
    pg::show_dialog(other);
    int panels = 0;
    for (auto& c : eng::stage().children()) panels += c->name == pg::kDialogName;
    EXPECT_EQ(panels, 1);
    type(std::to_string(shown_sum().s));
    tap(pg::kContinueName);
    eng::rt().advance(1000);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(inner, 1);
    EXPECT_FALSE(pg::dialog_open());
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 1) << "the overlay below is still open";
    // Long enough for a queued request to surface; the counter shared by both callbacks of the
    // dropped requests stays at zero.
    eng::rt().advance(5000);
    EXPECT_EQ(second, 0);
    // Once closed, the next request opens a panel again.
    pg::show_dialog(other);
    EXPECT_TRUE(pg::dialog_open());
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 2);
    // Released in the opposite order to the closing above: the lower overlay goes first, then the
    // gate, and the count still falls from 2 to 0.
    below.release();
    pg::close_dialog();
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 0);
    EXPECT_EQ(below_keys, 0);
}

// One press closes one overlay. The gate opened last, so it gets the key first and must use it up;
// otherwise a single press would close both panels.
TEST_F(Gate, OverAnotherOverlayTheBackKeyClosesTheGateAlone) {
    start(7, true, "Android", "device");
    std::vector<std::string> below_keys;
    frame::OverlayHold below([&](const eng::KeyEvent& e) {
        below_keys.push_back(eng::phase_name(e.phase));
        return true;
    });
    pg::show_dialog(opts);
    EXPECT_TRUE(eng::rt().events.key("back", eng::KeyPhase::Down));
    EXPECT_FALSE(pg::dialog_open());
    EXPECT_TRUE(below_keys.empty()) << "the press that closed the gate reached the overlay below";
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 1);
    // The next press is the overlay's below.
    EXPECT_TRUE(eng::rt().events.key("back", eng::KeyPhase::Down));
    EXPECT_EQ(below_keys, std::vector<std::string>{"down"});
    EXPECT_EQ(successes + fails, 0);
}

// With the gate off, the success callback runs inside show_dialog itself, so callers can't rely on
// it coming later. The setting is read once and kept: changing it afterwards has no effect in
// either direction until the runtime is reset.
TEST_F(Gate, SwitchedOffItLetsEveryRequestThroughAtOnceAndTheSwitchIsReadOnce) {
    start(7, false);
    for (int i = 1; i <= 2; ++i) {
        pg::show_dialog(opts);
        EXPECT_EQ(successes, i) << "before show_dialog returned";
        EXPECT_FALSE(pg::dialog_open());
        EXPECT_EQ(find(pg::kDialogName), nullptr);
        EXPECT_FALSE(frame::globals().KEY_EVENT_BLOCKED);
    }
    pg::show_dialog({});  // no callbacks: nothing to run
    frame::kavuro_settings().set("parental_gate", true);
    pg::show_dialog(opts);
    // Two from the loop and one from the request after the setting changed; the request without
    // callbacks adds nothing.
    EXPECT_EQ(successes, 3);
    EXPECT_FALSE(pg::parental_gate_on());

    start(7, true);
    EXPECT_TRUE(pg::parental_gate_on());
    frame::kavuro_settings().set("parental_gate", false);
    pg::show_dialog(opts);
    EXPECT_TRUE(pg::dialog_open());
}

// A picture of the open panel on a phone-sized screen (1080 x 1920, the "-hd" art), for looking it
// over; it lands in the test's folder as gate.png (with gate_pressed, gate_wrong and gate_right for
// a key held, a wrong answer shaking and a right one, and gate_1x on a 320 x 480 screen). The
// panel's keys must show their pictures.
TEST_F(Gate, ScreenshotOfTheOpenPanel) {
    start(11, true, "Linux", "simulator", 1080, 1920);
    eng::stage().background = {79 / 255.f, 198 / 255.f, 226 / 255.f, 1};
    auto screen = eng::Screen::headless();
    pg::show_dialog(opts);
    eng::rt().advance(400);
    const auto dir = support::shot_dir();
    if (!screen->ready()) GTEST_SKIP() << "no offscreen renderer";
    {
        const support::Shot shot = support::take_shot("gate");
        ASSERT_TRUE(shot) << shot.file;
        for (const char* key : {"button_1", "button_5", "button_9"})
            EXPECT_TRUE(support::shows_art(shot, find(key)->content_bounds(), 4)) << key;
    }
    type("4");
    auto k = centre("button_2");
    // Pressed and not released, so the picture shows the key held down.
    eng::stage().touch(eng::TouchPhase::Began, k.x, k.y);
    EXPECT_TRUE(screen->screenshot((dir / "gate_pressed.png").string()));
    // Cancelled instead of ended, so no 2 is typed. The input stays "4", which is wrong for any
    // sum, as they start at 15.
    eng::stage().touch(eng::TouchPhase::Cancelled, k.x, k.y);
    tap(pg::kContinueName);
    // Well inside the 380 ms shake, so the picture catches the panel red and moving.
    eng::rt().advance(50);
    EXPECT_TRUE(screen->screenshot((dir / "gate_wrong.png").string()));
    // Outlasts the shake; before that the keys would ignore the right answer typed next.
    eng::rt().advance(600);
    type(std::to_string(shown_sum().s));
    tap(pg::kContinueName);
    EXPECT_TRUE(screen->screenshot((dir / "gate_right.png").string()));
    // And on a small screen with the plain art.
    start(11, true, "Linux", "simulator", 320, 480);
    eng::stage().background = {79 / 255.f, 198 / 255.f, 226 / 255.f, 1};
    auto small = eng::Screen::headless();
    pg::show_dialog(opts);
    eng::rt().advance(400);
    EXPECT_TRUE(small->screenshot((dir / "gate_1x.png").string()));
}

}  // namespace
