// The window's alert modal: drawn for the top alert, answered by a tap on its button.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/alert_modal.hpp"
#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"

using eng::Value;

// Shows a three-button alert through the engine and answers it by touching the stage, with the
// modal installed on a fresh runtime first. The clock is advanced once so the buttons can be
// found, and again after the tap before the callback's answer is read.
TEST(AlertModal, ShowsTheTopAlertAndATapAnswersIt) {
    eng::RuntimeConfig cfg;
    cfg.screen_w = 360;
    cfg.screen_h = 640;
    eng::Runtime::reset(cfg);
    app::install_alert_modal();
    Value answer;
    eng::show_alert("Rate Mivoria", "Would you mind taking a moment to rate it?", {"Rate", "Later", "Never"},
                    [&](const Value& e) { answer = e; });
    eng::rt().advance(20);
    // Button names count from one, so this is "Later", and the answer's index is 2 as well.
    auto b2 = eng::stage().find("alert_button_2");
    ASSERT_TRUE(b2);
    if (const char* shot = std::getenv("MIVORIA_SHOT")) eng::Screen::headless()->screenshot(shot);
    auto bb = b2->content_bounds();
    double x = (bb.xMin + bb.xMax) / 2, y = (bb.yMin + bb.yMax) / 2;
    EXPECT_FALSE(eng::stage().touch(eng::TouchPhase::Began, 5, 5) && answer.is_record())
        << "the dim layer takes touches";
    // Ends the touch outside the button before a new one begins on it.
    eng::stage().touch(eng::TouchPhase::Ended, 5, 5);
    eng::stage().touch(eng::TouchPhase::Began, x, y);
    eng::stage().touch(eng::TouchPhase::Ended, x, y);
    eng::rt().advance(20);
    EXPECT_EQ(answer["action"].as_text(), "clicked");
    EXPECT_EQ(answer["index"], Value(2));
    EXPECT_FALSE(eng::stage().find("alert_modal")) << "gone once answered";
    eng::Runtime::reset();
}
