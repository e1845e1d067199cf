// The headless driver against a small scene: every command answers one JSON line.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/driver.hpp"
#include "engine/display.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"

using namespace eng;

namespace {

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
            if (e.phase == eng::TouchPhase::Began) stage().set_focus(button);
            if (e.phase == eng::TouchPhase::Ended) ++taps;
            return true;
        });
        d = std::make_unique<app::Driver>(Screen::headless());
    }
    void TearDown() override {
        d.reset();
        button.reset();
        Runtime::reset();
    }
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
    EXPECT_DOUBLE_EQ(rt().now_ms(), 50);
    phases.clear();
    run("drag 100 100 300 300 100");
    EXPECT_EQ(phases.front(), "began");
    EXPECT_EQ(phases.back(), "ended");
    EXPECT_EQ(std::count(phases.begin(), phases.end(), "moved"), 6);  // one a frame for 100 ms
    run("wait 1000");
    EXPECT_DOUBLE_EQ(rt().now_ms(), 1150);
}

TEST_F(DriverTest, FindAndTreeReportNamesBoundsAndKinds) {
    Value f = run("find button");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f.at(0)["path"].as_text(), "stage/view/button");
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
    EXPECT_EQ(d->execute("   # a comment", quit), "");
}

TEST_F(DriverTest, KeysAnswerWhetherTheyWereConsumedAndLogDrains) {
    rt().events.add_key([](const KeyEvent& e) { return e.keyName == "q"; });
    EXPECT_TRUE(run("key q")["consumed"].is_true());
    EXPECT_FALSE(run("key a down")["consumed"].as_bool(true));
    print("hello");
    EXPECT_EQ(run("log"), Value::list({"hello"}));
    EXPECT_EQ(run("log"), Value::list());
}

TEST_F(DriverTest, ScreenshotWritesAPng) {
    auto file = (std::filesystem::temp_directory_path() / "mivoria_driver_test.png").string();
    std::filesystem::remove(file);
    Value a = run("screenshot " + file);
    ASSERT_FALSE(a.has("error")) << to_json(a);
    EXPECT_GT(std::filesystem::file_size(file), 100u);
}

}  // namespace
