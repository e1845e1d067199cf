// The house ads' debug test panel: its column, each button reaching the module with the test
// parameters' "kavuro" interstitial_params, and no panel without a record for the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/net.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/lib_ads_kavuro.hpp"
#include "tests/lib_ads/house_ads_test.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using panel_kit::Label;

namespace {

// Presses the panel's buttons by label and reads the outcome from three places: the events in
// heard, the module's console lines and the requests sent. open() needs its order: start the
// session with debug on, install the test parameters, then build the panel. Reading the console or
// the requests also empties them, so a test drains them, and clears heard, before the press it
// wants to judge.
struct HouseAdsPanel : house_ads_test::HouseAdsTest {
    eng::GroupPtr open() {
        Options o;
        o.debug = true;
        start(o);
        panel_kit::use_params();
        return lib_ads_kavuro::test(0, 0);
    }
    // A line counts when it starts with the module's tag, and the text after the first "): " is
    // kept, so "LIB_ADS_KAVURO (x): show_interstitial" gives "show_interstitial". Other modules'
    // lines are taken off the console too and are lost.
    static std::vector<std::string> debug_lines() {
        std::vector<std::string> out;
        for (const auto& l : eng::console().take())
            if (l.rfind("LIB_ADS_KAVURO (", 0) == 0) out.push_back(l.substr(l.find("): ") + 3));
        return out;
    }
    static bool has(const std::vector<std::string>& lines, const std::string& l) {
        return std::find(lines.begin(), lines.end(), l) != lines.end();
    }
};

TEST_F(HouseAdsPanel, TheColumnAndTheRegistrysRecord) {
    auto g = open();
    ASSERT_TRUE(g);
    EXPECT_EQ(panel_kit::labels(g), (std::vector<Label>{{"Init", 75, 15},
                                                        {"Load interstitial", 75, 65},
                                                        {"Show interstitial", 75, 90},
                                                        {"Interstitial ready", 75, 115}}));
    auto rec = lib_ads::load_adapter("kavuro");
    ASSERT_TRUE(rec && rec->test);
    EXPECT_EQ(panel_kit::labels(rec->test(0, 0)), panel_kit::labels(g));
}

TEST_F(HouseAdsPanel, EachButtonReachesTheModule) {
    auto g = open();
    ASSERT_TRUE(g);
    debug_lines();
    heard.clear();
    // Before init a load answers "not initialized".
    ASSERT_TRUE(panel_kit::press(g, "Load interstitial"));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back()["info"], Value("not initialized"));

    ASSERT_TRUE(panel_kit::press(g, "Init"));
    EXPECT_TRUE(lib_ads_kavuro::module().initialized.value_or(false));
    bool initialised = false;
    // Init may raise several events, so the match may stand anywhere in heard.
    for (const auto& e : heard) initialised = initialised || e["action"] == Value("initialize");
    EXPECT_TRUE(initialised);

    // Drops what Init sent, so a request found below belongs to the load.
    eng::take_sent_requests();
    ASSERT_TRUE(panel_kit::press(g, "Load interstitial"));
    ASSERT_TRUE(lib_ads_kavuro::module().interstitial);
    bool asked = false;
    for (const auto& u : eng::take_sent_requests()) asked = asked || u.find("/kavuro_xp.php") != std::string::npos;
    EXPECT_TRUE(asked);

    debug_lines();
    ASSERT_TRUE(panel_kit::press(g, "Show interstitial"));  // nothing loaded yet: nothing shown
    EXPECT_TRUE(has(debug_lines(), "show_interstitial"));
    heard.clear();
    ASSERT_TRUE(panel_kit::press(g, "Interstitial ready"));
    // Kept in a variable because a second call would find the console already emptied.
    const auto lines = debug_lines();
    EXPECT_TRUE(has(lines, "interstitial ready: false"));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["action"], Value("is_loaded"));
}

TEST_F(HouseAdsPanel, NoRecordForTheTarget) {
    Options o;
    o.debug = true;
    start(o);
    // The parameters hold an itunes record alone while the session's target is play.
    panel_kit::use_params(Value::record({{"itunes", Value::record()}}));
    EXPECT_EQ(lib_ads_kavuro::test(0, 0), nullptr);
    EXPECT_TRUE(has(debug_lines(), "no test parameters for play"));
}

}  // namespace
