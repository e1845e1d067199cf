// The headless driver against a small scene: every command answers one JSON line.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>

#include "app/driver.hpp"
#include "engine/display.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"

using namespace eng;

namespace {

// Sends text commands to a headless driver and checks both the JSON answers and their effect on
// the engine. The fixture builds a view with one button whose listener records touch phases and
// counts taps, so a command can be followed from its text to the scene. Most tests go through
// run(), which also checks that the answer is a single line. Time is virtual and starts at zero
// after each reset, which is why exact clock values can be expected. The wall clock test works on
// the runtime without the driver.
struct DriverTest : ::testing::Test {
    std::unique_ptr<app::Driver> d;
    std::shared_ptr<RectObject> button;
    int taps = 0;
    std::vector<std::string> phases;
    void SetUp() override {
        Runtime::reset();
        auto view = new_group();
        view->name = "view";
        button = new_rect(100, 100, 60, 40, view.get());
        button->name = "button";
        button->add_touch_listener([this](TouchEvent& e) {
            phases.push_back(eng::phase_name(e.phase));
            // With the focus, the button goes on receiving the touch once it leaves its bounds, as
            // the drag to (300, 300) does; "ended" would otherwise not reach it.
            if (e.phase == eng::TouchPhase::Began) stage().set_focus(button);
            if (e.phase == eng::TouchPhase::Ended) ++taps;
            return true;
        });
        d = std::make_unique<app::Driver>(Screen::headless());
    }
    void TearDown() override {
        // The driver and the button are let go before the runtime they were created on is reset.
        d.reset();
        button.reset();
        Runtime::reset();
    }
    // Executes one command and parses its answer. The quit flag is dropped, so a test that needs
    // the raw text calls execute itself.
    Value run(const std::string& line) {
        bool quit = false;
        std::string out = d->execute(line, quit);
        EXPECT_EQ(out.find('\n'), std::string::npos) << "one line per answer";
        return parse_json(out);
    }
};

TEST_F(DriverTest, TapDragAndClockCommandsPlayTheScene) {
    EXPECT_TRUE(run("tap 100 100")["ok"].is_true());
    EXPECT_EQ(taps, 1);
    // A tap takes 50 ms of virtual time between its start and the answer.
    EXPECT_DOUBLE_EQ(rt().now_ms(), 50);
    phases.clear();
    run("drag 100 100 300 300 100");
    EXPECT_EQ(phases.front(), "began");
    EXPECT_EQ(phases.back(), "ended");
    EXPECT_EQ(std::count(phases.begin(), phases.end(), "moved"), 6);  // one a frame for 100 ms
    run("wait 1000");
    // The sum of the steps so far: 50 for the tap, 100 for the drag and 1000 for the wait.
    EXPECT_DOUBLE_EQ(rt().now_ms(), 1150);
}

TEST_F(DriverTest, FindAndTreeReportNamesBoundsAndKinds) {
    Value f = run("find button");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f.at(0)["path"].as_text(), "stage/view/button");
    // A rectangle is placed by its centre: 100 ± 30 across and 100 ± 20 down give 70, 80, 130,
    // 120.
    EXPECT_EQ(f.at(0)["bounds"], Value::list({70, 80, 130, 120}));
    Value t = run("tree view");
    EXPECT_EQ(t["kind"].as_text(), "group");
    EXPECT_EQ(t["children"].at(0)["kind"].as_text(), "rect");
    EXPECT_TRUE(run("tree nothing").has("error"));
}

TEST_F(DriverTest, BadCommandsAnswerAnErrorAndTheDriverGoesOn) {
    for (const char* bad : {"wait", "wait x", "touch up 1 2", "tap 1", "drag 1 2 3", "key", "system sleep", "fly"})
        EXPECT_TRUE(run(bad).has("error")) << bad;
    EXPECT_TRUE(run("wait 10")["ok"].is_true());
    bool quit = false;
    // A comment line answers with empty text rather than JSON, so it goes straight to execute.
    EXPECT_EQ(d->execute("   # a comment", quit), "");
}

TEST_F(DriverTest, NumbersMustBeFiniteAndInRangeAndNothingMovesOtherwise) {
    const char* bad[] = {
        "wait nan",         "wait -nan",  "wait inf",     "wait -1",          "wait 36000001",     "clock nan",
        "clock inf",        "clock 5e18", "clock -1e300", "drag 1 2 3 4 nan", "drag 1 2 3 4 1e12", "drag 1 2 3 4 -1",
        "drag nan 2 3 4 5", "tap nan 1",  "tap 1 inf",    "tap 1e300 1",      "touch began nan 1", "touch began 1 -1e9",
    };
    // Taken before the loop, so that a refused command which still moved the wall clock would
    // show.
    const long long wall = rt().wall_seconds();
    for (const char* line : bad) {
        Value a = run(line);
        EXPECT_TRUE(a["error"].is_text()) << line << " answered " << to_json(a);
        EXPECT_DOUBLE_EQ(rt().now_ms(), 0) << line;
        EXPECT_EQ(rt().wall_seconds(), wall) << line;
    }
    EXPECT_TRUE(phases.empty()) << "no touch reached the scene";
    // The ends of the ranges still work.
    EXPECT_TRUE(run("drag 100 100 110 110 60000")["ok"].is_true());
    EXPECT_TRUE(run("wait 0")["ok"].is_true());
    EXPECT_TRUE(run("clock -3600")["ok"].is_true());
    // The 60000 ms drag also moved the wall clock on by 60 seconds, before the clock command took
    // off 3600.
    EXPECT_EQ(rt().wall_seconds(), wall + 60 - 3600);
}

TEST(WallClock, AMoveTooFarIsHeldRatherThanWrappingRound) {
    RuntimeConfig cfg;
    cfg.headless = true;
    Runtime::reset(cfg);
    const long long start = rt().wall_seconds();
    // Three steps of 5e18 add up to 1.5e19, past the largest signed 64-bit value of about 9.2e18,
    // so a plain sum would overflow.
    for (int i = 0; i < 3; ++i) rt().move_wall_clock(5'000'000'000'000'000'000LL);
    EXPECT_GT(rt().wall_seconds(), start) << "still in the future";
    // Six steps back make 3e19, enough to cross the whole range from the upper end and run into
    // the lower one.
    for (int i = 0; i < 6; ++i) rt().move_wall_clock(-5'000'000'000'000'000'000LL);
    EXPECT_LT(rt().wall_seconds(), start) << "still in the past";
    Runtime::reset();
}

TEST_F(DriverTest, EveryAnswerIsValidJsonEvenForBytesThatAreNotUtf8) {
    // A lone continuation byte, a cut sequence, an overlong slash, a surrogate, then good text.
    const std::string lines[] = {"fly\x80",  "fly\xE2\x82", "fly\xC0\xAF",          "fly\xED\xA0\x80",
                                 "\xFF\xFE", "find \xC3",   "tree \xF4\x90\x80\x80"};
    for (const auto& line : lines) {
        bool quit = false;
        const std::string out = d->execute(line, quit);
        // Boost.JSON rejects invalid UTF-8 by default: a strict reader of the answers.
        boost::system::error_code ec;
        boost::json::parse(out, ec);
        EXPECT_FALSE(ec) << out;
    }
    bool quit = false;
    // The literals are split before each "e" because a hex escape takes in all the hex digits that
    // follow, and "e" is one.
    const std::string kept = d->execute(
        "f\xC3\xBC\xC3\x9F"
        "e\xF0\x9F\x90\xBE",
        quit);
    EXPECT_EQ(parse_json(kept)["error"].as_text(),
              "unknown command f\xC3\xBC\xC3\x9F"
              "e\xF0\x9F\x90\xBE")
        << "good UTF-8 passes unchanged";
    // The stray byte comes back as U+FFFD, the replacement character, whose UTF-8 form is EF BF
    // BD.
    EXPECT_EQ(parse_json(d->execute("fly\x80", quit))["error"].as_text(), "unknown command fly\xEF\xBF\xBD");
}

TEST_F(DriverTest, ResizeGivesTheStageANewScreenAndAnnouncesIt) {
    int resizes = 0;
    rt().events.add("resize", [&](const Value&) { ++resizes; });
    EXPECT_TRUE(run("resize 1080 2400")["ok"].is_true());
    EXPECT_EQ(stage().metrics().pixel_h, 2400);
    // The number fits content of 320 by 480 centred on the screen: 1080 / 320 = 3.375 pixels a
    // unit, 2400 / 3.375 = 711.11 units of height, and (711.11 - 480) / 2 = 115.5556 above the
    // content.
    EXPECT_NEAR(stage().screen_origin_y(), -115.5556, 1e-3);
    EXPECT_EQ(resizes, 1);
    for (const char* bad : {"resize 15 100", "resize 100 8193", "resize 100.5 200", "resize nan 100", "resize 100"})
        EXPECT_TRUE(run(bad).has("error")) << bad;
    // The refused sizes left the last good one in place.
    EXPECT_EQ(stage().metrics().pixel_h, 2400);
}

TEST_F(DriverTest, KeysAnswerWhetherTheyWereConsumedAndLogDrains) {
    rt().events.add_key([](const KeyEvent& e) { return e.keyName == "q"; });
    EXPECT_TRUE(run("key q")["consumed"].is_true());
    // The default of true makes a missing "consumed" field fail the check instead of passing as
    // false.
    EXPECT_FALSE(run("key a down")["consumed"].as_bool(true));
    print("hello");
    EXPECT_EQ(run("log"), Value::list({"hello"}));
    EXPECT_EQ(run("log"), Value::list());
}

TEST_F(DriverTest, ScreenshotWritesAPng) {
    auto file = (std::filesystem::temp_directory_path() / "mivoria_driver_test.png").string();
    // Removes the picture of an earlier run, so the size check below can't pass on an old file.
    std::filesystem::remove(file);
    Value a = run("screenshot " + file);
    ASSERT_FALSE(a.has("error")) << to_json(a);
    EXPECT_GT(std::filesystem::file_size(file), 100u);
}

}  // namespace
