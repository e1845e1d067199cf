// Widgets as the tool tray, the cross-promotion grid and the debug panels use them: buttons through
// every touch phase, disabled buttons, and a scroll view that takes over a touch from a child.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "engine/text.hpp"
#include "engine/widgets.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Sends made-up touches to the stage and compares the order in which handlers ran with a list of
// short texts. The fixture writes two small pictures into a temporary directory named after the
// process and makes it the resource directory, so image buttons load from real files. Button
// handlers append to the fixture's log, while the scroll view tests build a column with a log of
// its own. The stage's focus tells who holds a touch, and the tests check that it passes from
// child to view and is given up at the end.
struct Widgets : ::testing::Test {
    fs::path dir;
    std::vector<std::string> log;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("mivoria_widgets_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        RuntimeConfig cfg;
        cfg.res_dir = dir.string();
        // The resource directory is part of the configuration and is handed over here; the
        // pictures may follow, since no button is made before SetUp has ended.
        Runtime::reset(cfg);
        for (const char* n : {"up1.png", "up2.png"}) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 39, 35, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 0, 255));
            IMG_SavePNG(s, (dir / n).c_str());
            SDL_FreeSurface(s);
        }
        log.clear();
    }
    void TearDown() override {
        Runtime::reset();
        std::error_code ec;
        // The error_code form does not throw, so a directory that cannot be removed, or is already
        // gone after a TearDown called by hand, does not fail the test.
        fs::remove_all(dir, ec);
    }
    ButtonHandler note(std::string what) {
        // The text is captured by value because the handler outlives this call; the fixture is
        // captured by pointer and lives until the test ends. A press logs as "press began".
        return [this, what](const ButtonEvent& e) { log.push_back(what + " " + phase_name(e.phase)); };
    }
    std::shared_ptr<ImageButton> up_button() {
        ImageButtonOptions o;
        o.default_file = "up1.png";
        o.over_file = "up2.png";
        o.x = 100;
        o.y = 100;
        o.name = "button_up";
        // All three handlers are set so that the log also shows their order: the press or release
        // entry comes before the general event of the same touch.
        o.on_press = note("press");
        o.on_release = note("release");
        o.on_event = note("event");
        return new_image_button(o);
    }
};

// The button is 39 x 35 about (100, 100): x from 80.5 to 119.5.
TEST_F(Widgets, AnImageButtonShowsItsPressedPictureAndReleasesOnlyWhenEndedOnIt) {
    struct Step {
        TouchPhase phase;
        double x, y;
        // The look expected after the step, not before it. At x = 200 the finger is off the button
        // and the normal picture returns; at 110 it is on it again.
        bool pressed_look;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"tap",
         {{TouchPhase::Began, 100, 100, true}, {TouchPhase::Ended, 101, 99, false}},
         {"press began", "event began", "release ended", "event ended"}},
        {"slide off and back",
         {{TouchPhase::Began, 100, 100, true},
          {TouchPhase::Moved, 200, 100, false},
          {TouchPhase::Moved, 110, 100, true},
          {TouchPhase::Ended, 110, 100, false}},
         {"press began", "event began", "event moved", "event moved", "release ended", "event ended"}},
        {"let go outside",
         {{TouchPhase::Began, 100, 100, true},
          {TouchPhase::Moved, 200, 100, false},
          {TouchPhase::Ended, 200, 100, false}},
         {"press began", "event began", "event moved", "event ended"}},
        {"cancelled",
         {{TouchPhase::Began, 100, 100, true}, {TouchPhase::Cancelled, 100, 100, false}},
         {"press began", "event began", "event cancelled"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already called SetUp once; calling it for each case gives a new stage,
        // an empty log and the pictures again, which the TearDown at the end of the previous case
        // deleted.
        SetUp();
        auto b = up_button();
        for (const auto& s : c.steps) {
            // Even a move at x = 200, far outside the button, counts as handled, because the focus
            // taken at the start keeps sending the touch to it.
            EXPECT_TRUE(stage().touch(s.phase, s.x, s.y));
            EXPECT_EQ(b->over->isVisible, s.pressed_look) << phase_name(s.phase);
            EXPECT_EQ(b->normal->isVisible, !s.pressed_look) << phase_name(s.phase);
            if (s.phase == TouchPhase::Began) {
                EXPECT_EQ(stage().focus(), b);
            }
        }
        EXPECT_EQ(stage().focus(), nullptr);
        EXPECT_EQ(log, c.log);
        TearDown();
    }
}

TEST_F(Widgets, ADisabledButtonLetsTouchesGoOnAndOneDisabledWhileHeldReleasesNothing) {
    auto below = new_rect(100, 100, 200, 200);
    int below_got = 0;
    // Counts the touch and then returns true through the comma operator, so the touch counts as
    // handled.
    below->add_touch_listener([&](TouchEvent&) { return ++below_got, true; });
    auto b = up_button();
    b->enabled = false;
    stage().touch(eng::TouchPhase::Began, 100, 100);
    stage().touch(eng::TouchPhase::Ended, 100, 100);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(b->over->isVisible);
    EXPECT_EQ(below_got, 2);

    b->enabled = true;
    stage().touch(eng::TouchPhase::Began, 100, 100);
    // Disabling during a hold drops both the release and the general event of the ending touch,
    // yet the pressed picture and the focus must still be cleared, or the button would stay lit
    // and keep later touches.
    b->enabled = false;
    stage().touch(eng::TouchPhase::Ended, 100, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"press began", "event began"}));
    EXPECT_FALSE(b->over->isVisible);
    EXPECT_EQ(stage().focus(), nullptr);
}

TEST_F(Widgets, APlainButtonCarriesItsLabelAndLightsUpWhilePressed) {
    ButtonOptions o;
    o.label = "Show banner";
    o.x = 75;
    o.y = 15;
    o.on_release = note("release");
    auto b = new_button(o);
    ASSERT_NE(b->label, nullptr);
    EXPECT_EQ(b->label->text(), "Show banner");
    // No size is given, so 150 x 30 is the default. Centred on (75, 15) it covers x from 0 to 150
    // and y from 0 to 30, which puts the touch at (20, 10) on it.
    EXPECT_EQ(b->face_rect->width(), 150);
    EXPECT_EQ(b->face_rect->height(), 30);
    stage().touch(eng::TouchPhase::Began, 20, 10);
    EXPECT_EQ(b->face_rect->fill, b->fill_pressed);
    stage().touch(eng::TouchPhase::Ended, 20, 10);
    EXPECT_EQ(b->face_rect->fill, b->fill_normal);
    EXPECT_EQ(log, (std::vector<std::string>{"release ended"}));
}

// A tray-like column: ten icons 50 high in a view of 100 x 200 at (50, 200) (top edge at y 100).
struct Tray {
    std::shared_ptr<ScrollView> view;
    std::vector<std::shared_ptr<RectObject>> icons;
    std::vector<std::string> log;
    // Vertical distance a finger must exceed before an icon gives its touch away; a move of
    // exactly this length stays with the icon.
    double hand_over_after = 20;
    Tray() {
        view = new_scroll_view(50, 200, 100, 200);
        // This listener and those of the icons keep a pointer to the Tray, so it must stay where
        // it was built and not be copied or moved while touches arrive.
        view->listener = [this](const ScrollEvent& e) { log.push_back(std::string("view ") + phase_name(e.phase)); };
        for (int i = 0; i < 10; ++i) {
            // Positions are centres inside the content: icon 3 covers 100 to 150 there, which is
            // 200 to 250 on the stage while the list is at the top.
            auto icon = new_rect(50, 25 + 50 * i, 60, 50, view->content().get());
            icon->name = "icon" + std::to_string(i + 1);
            // Captures the plain pointer, since a shared one held by the icon's own listener would
            // keep the icon alive forever.
            icon->add_touch_listener([this, icon = icon.get()](TouchEvent& e) {
                log.push_back(icon->name + " " + phase_name(e.phase));
                if (e.phase == eng::TouchPhase::Began)
                    stage().set_focus(icon->shared_from_this(), e.id);
                else if (e.phase == eng::TouchPhase::Moved && std::abs(e.y - e.yStart) > hand_over_after)
                    view->take_focus(e);
                else if (e.phase == eng::TouchPhase::Ended || e.phase == eng::TouchPhase::Cancelled)
                    stage().set_focus(nullptr, e.id);
                return true;
            });
            icons.push_back(icon);
        }
    }
};

TEST_F(Widgets, AChildHandsItsTouchToTheScrollViewWhichThenDragsWithTheFinger) {
    Tray t;
    EXPECT_EQ(t.view->content_height(), 500);
    stage().touch(eng::TouchPhase::Began, 50, 220);  // icon 3
    stage().touch(eng::TouchPhase::Moved, 50, 210);
    EXPECT_EQ(t.view->content_y(), 0);               // 10 units: the icon keeps the touch
    stage().touch(eng::TouchPhase::Moved, 50, 195);  // 25 units: handed over
    // The icon clears the focus when it is cancelled, so the view has to end up with it after that
    // call; the log below shows the same order, icon cancelled and then view began.
    EXPECT_EQ(stage().focus(), t.view);
    EXPECT_TRUE(t.view->dragging());
    EXPECT_EQ(t.view->content_y(), 0);  // no jump at the hand-over
    // Dragging counts from the hand-over at 195, not from the first touch at 220: 135 - 195 = -60.
    stage().touch(eng::TouchPhase::Moved, 50, 135);
    EXPECT_EQ(t.view->content_y(), -60);
    stage().touch(eng::TouchPhase::Ended, 50, 135);
    EXPECT_EQ(t.log, (std::vector<std::string>{"icon3 began", "icon3 moved", "icon3 moved", "icon3 cancelled",
                                               "view began", "view moved", "view ended"}));
    EXPECT_EQ(stage().focus(), nullptr);

    // Now icon 4 stands where icon 3 did; a drag far up stops at the end of the list.
    EXPECT_EQ(stage().hit_test(50, 220), t.icons[3]);
    t.log.clear();
    stage().touch(eng::TouchPhase::Began, 50, 220);
    stage().touch(eng::TouchPhase::Moved, 50, 190);
    stage().touch(eng::TouchPhase::Moved, 50, -1900);
    // The lowest position is the view height less the content height, 200 - 500 = -300.
    EXPECT_EQ(t.view->content_y(), -300);
    stage().touch(eng::TouchPhase::Moved, 50, 3100);
    EXPECT_EQ(t.view->content_y(), 0);  // and at the top, without bounce
    stage().touch(eng::TouchPhase::Ended, 50, 3100);
}

TEST_F(Widgets, TheChildChoosesTheDistanceAndALockedViewTakesTheTouchButStays) {
    Tray t;
    t.hand_over_after = 10;
    t.view->set_locked(true);
    stage().touch(eng::TouchPhase::Began, 50, 220);
    stage().touch(eng::TouchPhase::Moved, 50, 209);  // 11 units
    EXPECT_EQ(stage().focus(), t.view);
    stage().touch(eng::TouchPhase::Moved, 50, 120);
    stage().touch(eng::TouchPhase::Ended, 50, 120);
    // The lock stops only the movement: the finger went 89 units after the hand-over and the view
    // still logged its events.
    EXPECT_EQ(t.view->content_y(), 0);
    EXPECT_EQ(t.log, (std::vector<std::string>{"icon3 began", "icon3 moved", "icon3 cancelled", "view began",
                                               "view moved", "view ended"}));
}

TEST_F(Widgets, TheEmptyPartOfTheViewDragsAndOnlyWhatShowsTakesTouches) {
    Tray t;
    for (int i = 0; i < 2; ++i) t.icons.back()->remove_self(), t.icons.pop_back();  // 400 of list
    // The height may be set larger than the 400 the eight icons fill; the list can then go down to
    // 200 - 450 = -250.
    t.view->set_scroll_height(450);
    EXPECT_EQ(t.view->content_height(), 450);
    // The icons cover x from 20 to 80 and the view 0 to 100, so this touch starts on the view
    // itself. With no hand-over distance to pass, all 100 units move the list.
    stage().touch(eng::TouchPhase::Began, 95, 250);  // right of the icons
    stage().touch(eng::TouchPhase::Moved, 95, 150);
    stage().touch(eng::TouchPhase::Ended, 95, 150);
    EXPECT_EQ(t.view->content_y(), -100);
    EXPECT_EQ(t.log.front(), "view began");
    // Icon 2 has scrolled out above the view's top edge: nothing there takes the touch.
    EXPECT_EQ(stage().hit_test(50, 75), nullptr);
}

TEST_F(Widgets, ScrollToEasesThereStopsAtTheEndsAndADragCutsItShort) {
    Tray t;
    t.view->scroll_to(-100, 300);
    rt().advance(150);
    EXPECT_LT(t.view->content_y(), -50);  // eased out: more than half the way at half the time
    EXPECT_GT(t.view->content_y(), -100);
    rt().advance(150);
    EXPECT_EQ(t.view->content_y(), -100);
    // Without a time the list jumps at once, and the target is held to the end at -300.
    t.view->scroll_to(-1000);
    EXPECT_EQ(t.view->content_y(), -300);
    t.view->scroll_to(50, 200);
    stage().touch(eng::TouchPhase::Began, 95, 200);
    // Long enough for the scroll to reach the top, so a position still below -250 shows that the
    // touch stopped it.
    rt().advance(200);
    EXPECT_LT(t.view->content_y(), -250);  // the finger holds the list where it was
    stage().touch(eng::TouchPhase::Ended, 95, 200);
}

}  // namespace
