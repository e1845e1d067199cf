// The developers' tools: placeholder banner, coordinate tool, loading text and the back key,
// memory and frame-rate read-outs, grid, screenshot strip and the time functions; what the
// release targets do with them (nothing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>

#include "engine/log.hpp"
#include "engine/native.hpp"
#include "engine/net.hpp"
#include "engine/render.hpp"
#include "engine/screen.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "frame/debug_tools.hpp"
#include "frame/fps.hpp"
#include "frame/globals.hpp"
#include "frame/main.hpp"
#include "frame/settings.hpp"
#include "tests/frame/value_print.hpp"
#include "tests/support/runtime.hpp"

using eng::Value;

namespace {

namespace fs = std::filesystem;

// The fixed portrait screen of 1080 by 1920 gives every test the same metrics. Positions at the
// screen's top edge are still taken from screen_origin_y() and not assumed to be 0.
struct DebugTools : support::RuntimeTest {
    void start(const std::string& target = "calvina", bool debug = false) {
        // The target's own options come first, then the debug flag and the screen size are laid
        // over them.
        support::RuntimeOptions o = support::target_options(target);
        o.debug = debug;
        o.screen_w = 1080;
        o.screen_h = 1920;
        fresh(o);
    }
};

TEST_F(DebugTools, ReleaseTargetsShowNoneOfThem) {
    for (const char* t : {"play", "amazon", "itunes", "windows", "calvina"}) {
        start(t);
        EXPECT_FALSE(frame::setting_true("debug")) << t;
        EXPECT_FALSE(frame::setting_true("simulateAds")) << t;
        // A banner is asked for explicitly, with the black variant that needs no picture, so its
        // absence is due to the settings alone.
        utils::simulateAds(nullptr, true);
        EXPECT_FALSE(utils::ad()) << t;
        auto tick = eng::new_rect(100, 100, 20, 20);
        // A refusal must also leave the object without a listener. Otherwise the tick would take
        // the touch sent two lines below.
        EXPECT_FALSE(utils::show_coords(tick)) << t;
        EXPECT_FALSE(tick->has_touch_listeners()) << t;
        EXPECT_FALSE(eng::stage().touch(eng::TouchPhase::Began, 100, 100)) << "a touch on a tick is not consumed";
        EXPECT_FALSE(utils::coords().coord_x);
    }
}

TEST_F(DebugTools, PlaceholderBannerOnlyWithSimulatedAdsAndAdsOn) {
    struct Case {
        bool simulate, ads, black;
        bool shown;
    };
    // Both switches have to be on for a banner. The black one needs nothing else, while the
    // picture banner also depends on its image file.
    const Case cases[] = {
        {false, true, true, false},
        {true, false, true, false},
        {true, true, true, true},
        {true, true, false, true},  // the picture banner, where the art build made it
    };
    for (const auto& c : cases) {
        // play is not a debug run, so the two settings are turned on by hand after the start.
        start("play");
        frame::kavuro_settings().set("simulateAds", c.simulate);
        frame::kavuro_settings().set("showAds", c.ads);
        int touches = 0;
        utils::simulateAds(
            [&](eng::TouchEvent&) {
                ++touches;
                return true;
            },
            c.black);
        // Without the picture file no banner is expected for the last row, and the loop moves on
        // instead of failing.
        bool picture = !eng::stage().resolve_image("kavuro_banner-vertical.png").empty();
        ASSERT_EQ(bool(utils::ad()), c.shown && (c.black || picture));
        if (!utils::ad()) continue;
        auto ad = utils::ad();
        const auto& m = eng::stage().metrics();
        // The black banner spans the full actual width and the picture is 360 wide. With anchorY
        // at 0, y is the banner's top edge, which therefore lies on the top of the screen.
        EXPECT_EQ(ad->width(), c.black ? m.actual_w : 360);
        EXPECT_EQ(ad->height(), 50);
        EXPECT_EQ(ad->anchorX, 0.5);
        EXPECT_EQ(ad->anchorY, 0);
        EXPECT_EQ(ad->x, m.content_w / 2);
        EXPECT_EQ(ad->y, eng::stage().screen_origin_y());
        if (c.black) {
            EXPECT_EQ(ad->fill, (eng::Color{0, 0, 0, 1}));
        }
        // Ten units below the top of the screen is inside the 50-unit banner. The touch must reach
        // the listener passed in exactly once.
        EXPECT_TRUE(eng::stage().touch(eng::TouchPhase::Began, 160, eng::stage().screen_origin_y() + 10));
        EXPECT_EQ(touches, 1);
        // Switched off again: the call still takes the old banner away.
        frame::kavuro_settings().set("simulateAds", false);
        // The old banner is taken away before the settings decide about a new one. The local ad
        // still holds the object, so it can be asked whether it was removed.
        utils::simulateAds(nullptr, true);
        EXPECT_FALSE(utils::ad());
        EXPECT_TRUE(ad->removed());
    }
}

TEST_F(DebugTools, CoordinateToolDragsInTheParentsCoordinates) {
    start("calvina", true);
    // The parent's offset separates the two coordinate systems: the tick at 100, 100 in its parent
    // lies at 150, 120 on the stage. A tool that mixed them up would be off by 50 and 20.
    auto parent = eng::new_group();
    parent->x = 50;
    parent->y = 20;
    auto tick = eng::new_rect(100, 100, 20, 20, parent.get());
    tick->fields.set("id", "tick_3");
    ASSERT_TRUE(utils::show_coords(tick));
    EXPECT_TRUE(eng::stage().touch(eng::TouchPhase::Began, 155, 125));  // 5 right of and 5 below the centre
    ASSERT_TRUE(utils::coords().coord_name);
    EXPECT_EQ(utils::coords().coord_name->text(), "id: tick_3");
    // The texts show the tick's position in its parent, not the touch point.
    EXPECT_EQ(utils::coords().coord_x->text(), "x: 100");
    EXPECT_EQ(utils::coords().coord_y->text(), "y: 100");
    EXPECT_EQ(utils::coords().coord_x->x, 300);
    EXPECT_EQ(utils::coords().coord_y->y, 70);
    EXPECT_EQ(utils::coords().coord_x->fill, (eng::Color{1, 0, 0, 1}));
    // The press gives the tick the focus, so the later phases reach it wherever the finger goes.
    // It is given back when the touch ends.
    EXPECT_EQ(eng::stage().focus(), tick);
    // The grab offset of 5, 5 is kept during the drag: 175 - 50 - 5 = 120 and 145 - 20 - 5 = 120,
    // so the tick does not jump to the finger.
    EXPECT_TRUE(eng::stage().touch(eng::TouchPhase::Moved, 175, 145));
    EXPECT_EQ(tick->x, 120);
    EXPECT_EQ(tick->y, 120);
    EXPECT_EQ(utils::coords().coord_x->text(), "x: 120");
    eng::console().take();
    // The end point would give x = 130, but only the moved phase changes the position. The end
    // prints where the tick already is.
    EXPECT_TRUE(eng::stage().touch(eng::TouchPhase::Ended, 185, 145));
    EXPECT_EQ(tick->x, 120) << "ended does not move it";
    EXPECT_EQ(eng::console().take(), std::vector<std::string>{"coords: x = 120, y = 120"});
    EXPECT_FALSE(eng::stage().focus());
    // A new press replaces the three texts.
    auto old = utils::coords().coord_x;
    // This is the centre of the moved tick on the stage, 120 + 50 and 120 + 20.
    EXPECT_TRUE(eng::stage().touch(eng::TouchPhase::Began, 170, 140));
    EXPECT_TRUE(old->removed());
    EXPECT_FALSE(utils::coords().coord_x->removed());
    // Switched off at run time: the handler lets touches through.
    eng::stage().touch(eng::TouchPhase::Ended, 170, 140);
    // The listener stays attached to the tick and looks at the setting on each touch, so turning
    // debug off works without calling show_coords again.
    frame::kavuro_settings().set("debug", false);
    EXPECT_FALSE(eng::stage().touch(eng::TouchPhase::Began, 170, 140));
}

TEST_F(DebugTools, TheBackKeyWaitsWhileTheLoadingTextIsShown) {
    start("calvina", true);
    const eng::KeyEvent q_down{"q", eng::KeyPhase::Down};
    utils::show_loading(true);
    ASSERT_TRUE(utils::loading_img());
    // The cast does not check the type. It holds because a debug run shows the loading sign as a
    // text object.
    auto txt = std::static_pointer_cast<eng::TextObject>(utils::loading_img());
    EXPECT_EQ(txt->text(), "Loading...");
    EXPECT_EQ(txt->font(), "FredokaOne-Regular");
    EXPECT_EQ(txt->size(), 22);
    EXPECT_EQ(txt->x, 160);
    EXPECT_EQ(txt->y, 240);
    EXPECT_TRUE(frame::globals().loading_shown);
    // The key is sent while the loading text is up, and true means the listener has taken it.
    EXPECT_TRUE(frame::main_key_listener(q_down));
    auto first = utils::loading_img();
    utils::show_loading(true);
    EXPECT_TRUE(first->removed()) << "shown anew, never twice";
    // Replacing the text must not clear the flag, although the old object is removed on the way.
    EXPECT_TRUE(frame::globals().loading_shown);
    utils::show_loading(false);
    EXPECT_FALSE(utils::loading_img());
    EXPECT_FALSE(frame::globals().loading_shown);
}

TEST_F(DebugTools, TheMemoryReadOutsShowTheTexturesDrawn) {
    start("calvina", true);
    // Picks the texture figure out of the text that memUsage() returns. A text without one fails
    // the check and gives -1.
    auto tex = [] {
        std::smatch m;
        std::string s = utils::memUsage();
        EXPECT_TRUE(std::regex_search(s, m, std::regex(R"(TEX: (\d+\.\d+))"))) << s;
        return m.empty() ? -1.0 : std::stod(m[1]);
    };
    // The figure from before the drawing is kept, because it need not be zero. The checks below
    // work with the difference.
    double before = tex();
    eng::stage().background = {0.2f, 0.3f, 0.4f, 1};
    auto img = eng::new_image("images/interface/bar_glass.png");
    if (!img) GTEST_SKIP() << "the art is not built";
    auto screen = eng::Screen::headless();
    // Taking a screenshot draws the stage, and drawing is what brings the image's texture into
    // memory. Creating the image alone is not relied on.
    ASSERT_TRUE(screen->screenshot((fs::path(docs) / "debug_tools_tex.png").string()));
    ASSERT_GT(screen->renderer()->texture_bytes(), 0u);
    // The figure is printed in millions of bytes with six decimals. Each of the two readings may
    // be off by a rounding step, which the tolerance of 2e-6 covers.
    EXPECT_NEAR(tex() - before, double(screen->renderer()->texture_bytes()) / 1e6, 2e-6);

    // The overlay's texture line (its seventh piece: box, four labels, the heap, the textures).
    utils::displayMemUsage();
    eng::rt().advance(100);
    auto overlay = std::dynamic_pointer_cast<eng::Group>(eng::stage().find("mem_overlay"));
    ASSERT_TRUE(overlay);
    // The index counts from 0, so 6 is the seventh piece. Adding or moving pieces in the overlay
    // changes what this line finds.
    auto value = std::dynamic_pointer_cast<eng::TextObject>(overlay->child(6));
    ASSERT_TRUE(value);
    EXPECT_NEAR(std::stod(value->text()), double(screen->renderer()->texture_bytes()) / 1e6 + before, 2e-6);
    utils::displayMemUsage(true);
}

TEST_F(DebugTools, MemoryAndFrameRateReadOuts) {
    start("calvina", true);
    // The two MEM numbers have eight decimals and the two TEX numbers have six. The prefix stands
    // directly before the first bar.
    const std::regex form(R"(^pre\| MEM: \d+\.\d{8} - high: \d+\.\d{8} \| TEX: \d+\.\d{6} - high: \d+\.\d{6} \|$)");
    std::string s = utils::memUsage("pre");
    EXPECT_TRUE(std::regex_match(s, form)) << s;
    // memUsage() prints the same line that it returns.
    EXPECT_EQ(eng::console().take(), std::vector<std::string>{s});
    EXPECT_EQ(utils::memUsage().rfind("| MEM: ", 0), 0u);

    eng::console().take();
    utils::monitorMem();
    eng::rt().advance(100);
    // At 60 frames a second, 100 ms are six frames. Calling with true stops the monitor, so the
    // same stretch of time then prints nothing.
    EXPECT_EQ(eng::console().take().size(), 6u) << "one line a frame";
    utils::monitorMem(true);
    eng::rt().advance(100);
    EXPECT_TRUE(eng::console().take().empty());

    utils::displayMemUsage();
    auto overlay = eng::stage().find("mem_overlay");
    ASSERT_TRUE(overlay);
    // new_() hands out the one meter there is, and displayMemUsage() has already put its group
    // into the overlay.
    fps::Meter& meter = fps::PerformanceOutput::new_();
    EXPECT_EQ(meter.group->parent(), overlay.get());
    EXPECT_EQ(meter.group->x, 230);
    eng::rt().advance(1000);
    // Either 59 or 60 is accepted, since a frame may fall just outside the measured second.
    EXPECT_TRUE(std::regex_match(meter.framerate->text(), std::regex(R"(FPS: (59|60) \(min: (59|60)\))")))
        << meter.framerate->text();
    EXPECT_EQ(meter.framerate->fill, (eng::Color{1, 1, 0, 1}));
    EXPECT_EQ(&fps::PerformanceOutput::new_(), &meter);
    // Kept for comparison: taking the overlay away also takes the meter's group with it, and the
    // next new_() has to build another.
    auto group = meter.group;
    EXPECT_EQ(fps::PerformanceOutput::new_().group, group) << "the same meter";
    utils::displayMemUsage(true);
    EXPECT_FALSE(eng::stage().find("mem_overlay"));
    EXPECT_NE(fps::PerformanceOutput::new_().group, group) << "made anew once its display went";
}

TEST_F(DebugTools, TheNetworkCheckAnswersTrueAtOnceAndTouchesNothing) {
    // It tests nothing by design: true at once, on every target, with nothing sent, armed or
    // printed (a check that went to the network would hang or fail on a machine without one).
    for (const char* target : {"calvina", "play"}) {
        start(target, true);
        eng::console().take();
        eng::take_sent_requests();
        // Timers and requests are compared with their counts before the call and not with zero,
        // since the start may have left some of its own.
        const size_t timers = eng::rt().timers.count(), in_flight = eng::requests_in_flight();
        const double now = eng::rt().now_ms();
        EXPECT_TRUE(utils::testNetworkConnection()) << target;
        EXPECT_EQ(eng::rt().timers.count(), timers) << target;
        EXPECT_EQ(eng::rt().now_ms(), now) << target;
        EXPECT_TRUE(eng::console().take().empty()) << target;
        EXPECT_TRUE(eng::take_opened_urls().empty()) << target;
        EXPECT_TRUE(eng::take_sent_requests().empty()) << target;
        EXPECT_EQ(eng::requests_in_flight(), in_flight) << target;
    }
}

TEST_F(DebugTools, GridScreenshotsAndTime) {
    start("calvina", true);
    utils::grid();
    auto g = eng::stage().find("grid");
    ASSERT_TRUE(g);
    size_t lines = 0, red = 0;
    // Only the line objects are counted, so other pieces in the grid group do not disturb the
    // totals.
    for (auto& c : static_cast<eng::Group&>(*g).children())
        if (c->kind() == eng::DisplayObject::Kind::Line) {
            ++lines;
            if (c->stroke == eng::Color{1, 0, 0, 1}) ++red;
        }
    const auto& m = eng::stage().metrics();
    EXPECT_GT(lines, size_t(m.actual_h / 20));
    // Six are three each way: two edges and one middle line.
    EXPECT_EQ(red, 6u) << "the content area's edges and middle lines";
    utils::grid(1, 1);
    size_t fine = 0;
    // The new grid is taken as the last child of the stage, because the name alone need not tell
    // it from the first one.
    for (auto& c : static_cast<eng::Group&>(*eng::stage().child(eng::stage().num_children() - 1)).children())
        if (c->kind() == eng::DisplayObject::Kind::Line) ++fine;
    // A spacing of 1 would need several hundred lines. The limit stops it at 100 down and 100
    // across.
    EXPECT_EQ(fine, 200u) << "at most 100 lines each way";

    std::vector<std::pair<std::string, int>> shots;
    // The recorder stands in for the real screenshot and keeps only the file name, so the test
    // does not depend on the folder. It refers to the local list and may be called only while this
    // test runs.
    utils::set_screenshot_function([&](const std::string& path, int mode) {
        shots.emplace_back(fs::path(path).filename().string(), mode);
        return true;
    });
    auto strip = utils::screenshotButton(3);
    EXPECT_DOUBLE_EQ(strip->alpha, 0.01);
    eng::console().take();
    const double y = eng::stage().screen_origin_y() + 5;
    // The strip takes touches although it is almost invisible. Three touches give two shots,
    // because only a press takes one, and the number in the name goes up with each.
    EXPECT_TRUE(eng::stage().touch(eng::TouchPhase::Began, 160, y));
    EXPECT_TRUE(eng::stage().touch(eng::TouchPhase::Ended, 160, y)) << "every phase is consumed";
    EXPECT_TRUE(eng::stage().touch(eng::TouchPhase::Began, 160, y));
    EXPECT_EQ(shots,
              (std::vector<std::pair<std::string, int>>{{"shots_android_1.jpg", 3}, {"shots_android_2.jpg", 3}}));
    EXPECT_EQ(eng::console().take(), (std::vector<std::string>{"taking screenshot: shots_android_1.jpg",
                                                               "taking screenshot: shots_android_2.jpg"}));

    // Hours have no leading zero and do not wrap at a day, so 90000 seconds read 25:00:00. 3725 is
    // 3600 + 2 * 60 + 5 and gives 1:02:05.
    const std::pair<long long, const char*> times[] = {{0, "0:00:00"},    {59, "0:00:59"},     {60, "0:01:00"},
                                                       {3725, "1:02:05"}, {86399, "23:59:59"}, {90000, "25:00:00"}};
    for (auto [s, text] : times) EXPECT_EQ(utils::formatTime(s), text) << s;

    const char* old_tz = std::getenv("TZ");
    // The text is copied at once because setenv below may invalidate the pointer that getenv
    // returned. Afterwards the pointer is only tested for null.
    std::string saved = old_tz ? old_tz : "";
    // In a TZ value the sign is the reverse of the usual one: XST-1 lies one hour east of UTC and
    // gives +3600, while YST5 lies five hours west and gives -18000. ZST-5:30 is 5 * 3600 + 30 *
    // 60 = 19800.
    const std::pair<const char*, long long> zones[] = {
        {"UTC0", 0}, {"XST-1", 3600}, {"YST5", -18000}, {"ZST-5:30", 19800}};
    for (auto [tz, offset] : zones) {
        setenv("TZ", tz, 1);
        // The C library has to read the changed variable again before the offset is asked for.
        tzset();
        EXPECT_EQ(utils::get_timezone(), offset) << tz;
    }
    // The zone belongs to the whole process, so it is put back for later tests. A variable that
    // was not set before is removed, which is not the same as leaving it empty.
    if (old_tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
