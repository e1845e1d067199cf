// The remote configuration's debug test panel: its two buttons, the request of its own
// configuration object and the mode switch (local only in debug builds).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net.hpp"
#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/settings.hpp"
#include "services/lib_remote_config.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using panel_kit::Label;

namespace {

// There is no SetUp here: each test calls start itself, because the build kind decides what the
// mode button may do.
struct RemoteConfigPanel : ::testing::Test {
    void start(bool debug) {
        eng::Runtime::reset();
        frame::kavuro_settings() = frame::load_settings("play", debug);
        frame::kavuro_settings().set("debug", debug);
        frame::kavuro_settings().set("web_host", "rc.test:81");
        frame::session() = Value::record({{"music", true}, {"sound", true}});
        // Throws away requests recorded earlier, so the counts below cover what the panel sends.
        eng::take_sent_requests();
    }
    void TearDown() override { eng::Runtime::reset(); }
};

TEST_F(RemoteConfigPanel, TwoButtonsAtTheirPlaces) {
    start(true);
    auto g = lib_remote_config::test(10, 20);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->x, 10);
    EXPECT_EQ(g->y, 20);
    // The list fixes the order as well as the places, with the second button 30 below the first.
    EXPECT_EQ(panel_kit::labels(g), (std::vector<Label>{{"Get config", 75, 15}, {"Mode: remote", 75, 45}}));
}

TEST_F(RemoteConfigPanel, ModeSwitchesOnlyInDebugBuildsAndGetConfigAsksThatMode) {
    for (bool debug : {true, false}) {
        SCOPED_TRACE(debug ? "debug" : "release");
        start(debug);
        auto g = lib_remote_config::test();
        // In a release build the press is accepted but changes nothing, so the label still reads
        // "Mode: remote" afterwards.
        ASSERT_TRUE(panel_kit::press(g, "Mode: remote"));
        const std::string mode = debug ? "local" : "remote";
        ASSERT_TRUE(panel_kit::find(g, "Mode: " + mode));
        ASSERT_TRUE(panel_kit::press(g, "Get config"));
        const auto sent = eng::take_sent_requests();
        // Taken without moving the clock: the press itself sends the request. It is an ASSERT
        // because the first entry is read next.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NE(sent[0].find("/c/kavuro_rc.php?"), std::string::npos) << sent[0];
        // Local mode must leave the web_host address alone, while a release build still has to ask
        // it.
        EXPECT_EQ(sent[0].find("rc.test:81") != std::string::npos, !debug) << sent[0];
        if (debug) {
            // Back to the remote server, and the panel's object asks it.
            ASSERT_TRUE(panel_kit::press(g, "Mode: local"));
            // The same panel is used for both requests, which shows that switching changes its own
            // configuration object and that the next request follows the new mode.
            ASSERT_TRUE(panel_kit::press(g, "Get config"));
            const auto again = eng::take_sent_requests();
            ASSERT_EQ(again.size(), 1u);
            EXPECT_NE(again[0].find("https://rc.test:81/c/kavuro_rc.php?"), std::string::npos) << again[0];
        }
    }
}

}  // namespace
