// The test panels' kit: the column's layout, the debug parameter module (its ids never printed)
// and the adapters' rule for a target without parameters.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/text.hpp"
#include "lib_ads/lib_ads_settings_test.hpp"
#include "lib_ads/test_panel.hpp"
#include "tests/lib_ads/ads_test.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

namespace {

using eng::Value;
using panel_kit::Label;

// Checks the column builder, the lookup of debug parameters and the rule for a target that has
// none. SetUp starts a debug run for "play"; tests that need another state call start() again. A
// parameter file is written with use_params() after start(), because it works by changing a
// setting of the running game. Output is read from the console or through the line callback a test
// passes in.
struct TestPanelTest : ads_test::AdsTest {
    void SetUp() override { start("play", true); }
    static std::string console_text() {
        std::string all;
        for (auto& l : eng::console().take()) all += l + "\n";
        return all;
    }
};

TEST_F(TestPanelTest, ColumnStepsAndGapsFromTheLayoutAndPressRunsTheRelease) {
    std::vector<std::string> pressed;
    // The second and third layout numbers are the step and the extra gap: A stands at 0, B at 25
    // and C at 25 + 25 + 10 = 60.
    lib_ads::TestPanel p(40, 70, {0, 25, 10, 0});
    p.button("A", [&] { pressed.push_back("A"); });
    p.button("B", [&] { pressed.push_back("B"); });
    p.gap();
    auto& c = p.button("C", [&] { pressed.push_back("C"); });
    EXPECT_EQ(p.group()->x, 40);
    EXPECT_EQ(p.group()->y, 70);
    // The places are relative to the group, so its own position of 40, 70 does not show in them.
    EXPECT_EQ(panel_kit::labels(p.group()), (std::vector<Label>{{"A", 0, 0}, {"B", 0, 25}, {"C", 0, 60}}));
    EXPECT_EQ(c.face_rect->width(), 150);
    EXPECT_EQ(c.face_rect->height(), 30);
    ASSERT_TRUE(c.label);
    EXPECT_EQ(c.label->size(), 12);

    EXPECT_TRUE(panel_kit::press(p.group(), "C"));
    EXPECT_TRUE(panel_kit::press(p.group(), "A"));
    // The order of the presses, not of the column; B was not pressed and must be absent.
    EXPECT_EQ(pressed, (std::vector<std::string>{"C", "A"}));
    // A relabelled button is found by its new label only.
    lib_ads::set_label(c, "C2");
    EXPECT_TRUE(panel_kit::press(p.group(), "C2"));
    // press() reports a missing button as a test failure. The macro catches that failure and
    // passes if its text contains the given words.
    EXPECT_NONFATAL_FAILURE(panel_kit::press(p.group(), "C"), "no button labelled \"C\"");
}

TEST_F(TestPanelTest, TheAdaptersColumnByDefault) {
    lib_ads::TestPanel p(0, 0);
    p.button("Init", {});
    p.gap();
    p.button("Load", {});
    // The default centres: one step and one gap together move the second button 50 down, from 15
    // to 65.
    EXPECT_EQ(panel_kit::labels(p.group()), (std::vector<Label>{{"Init", 75, 15}, {"Load", 75, 65}}));
}

TEST_F(TestPanelTest, EntryOfTheTargetAndProvider) {
    panel_kit::use_params();
    auto e = lib_ads::settings_test::entry("admob");
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, panel_kit::sample_entry("play", "admob"));
    // Guards the comparison above, which would also pass if the sample lacked the provider and
    // both sides were empty.
    EXPECT_TRUE((*e)["interstitial_params"]["pid"].is_text());
    // Only the provider missing: an empty record, and the panel can still be built.
    auto none = lib_ads::settings_test::entry("no_such_network");
    // The result must hold a value before it is read: an empty record differs from no entry at
    // all, which stands for missing parameters.
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, Value::record());
}

// Every way the module can come up empty, each with a debug line that names what is missing and
// never a value of the file.
TEST_F(TestPanelTest, MissingParametersGiveNoEntryAndPrintNoIds) {
    // Placed in the files of two cases, the broken JSON and the wrong target, so that a message
    // quoting the file would show it.
    const std::string secret = "ca-app-pub-0000000000000000/1234567890";
    struct Case {
        const char* name;
        std::string file_text;  // "" : the setting is not set
        bool readable = true;
        const char* line;
    } cases[] = {
        {"no setting", "", true, "the setting ads_test_params is not set"},
        {"no file", "x", false, "cannot be read"},
        {"no JSON", "{\"play\": {\"admob\": \"" + secret + "\"", true, "is no JSON record"},
        {"no record for the target", "{\"itunes\": {\"admob\": {\"pid\": \"" + secret + "\"}}}", true,
         "no test parameters for target play"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new start for each case, so that the setting made for the case before does not carry
        // over.
        start("play", true);
        if (!c.file_text.empty()) {
            // Writes a valid file first, because this also points the setting at its path; the
            // file is then overwritten with the case's text or removed.
            const std::string path = panel_kit::use_params(Value::record());
            if (c.readable)
                std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file_text;
            else
                std::filesystem::remove(path);
        }
        EXPECT_FALSE(lib_ads::settings_test::entry("admob"));
        // Kept in a string because taking the console's lines empties it, and three searches
        // follow.
        const std::string log = console_text();
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(log.find(secret), std::string::npos) << log;
        EXPECT_EQ(log.find("test-docs"), std::string::npos) << log;
    }
}

TEST_F(TestPanelTest, AnAdaptersPanelWithoutATargetRecordSaysSo) {
    panel_kit::use_params(Value::record({{"itunes", Value::record()}}));
    std::vector<std::string> lines;
    EXPECT_FALSE(lib_ads::panel_params("admob", [&](std::string_view l) { lines.emplace_back(l); }));
    EXPECT_EQ(lines, (std::vector<std::string>{"no test parameters for play"}));
    // Now the target has a record and just the provider is missing: the result is an empty record
    // and no line is written.
    start("itunes", true);
    panel_kit::use_params(Value::record({{"itunes", Value::record()}}));
    lines.clear();
    EXPECT_EQ(lib_ads::panel_params("admob", [&](std::string_view l) { lines.emplace_back(l); }), Value::record());
    EXPECT_TRUE(lines.empty());
}

}  // namespace
