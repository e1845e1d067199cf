// AdMob's debug test panel, the example every adapter's panel follows: its column, each button's
// plug-in calls with the ids of the test parameters, a plug-in without the optional functions,
// and the missing-parameter cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_admob.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using adapter_contract::take_logs;
using eng::Value;
using panel_kit::Label;

namespace {

// The name the simulated plug-in is installed under; it has to be the one the adapter looks up.
const std::string kPlugin = "plugin.kavuro.lib_ads.admob";

// Fixture for the panel: open builds it on a target, press pushes a button and returns only the
// plug-in calls which that push caused.
struct AdmobPanel : adapter_contract::NetworkTest {
    std::shared_ptr<lib_ads_admob::AdmobAdapter> a;
    Value params;  // the sample's "admob" entry on the target

    // The test parameters are put in place before a->test, which reads them while it builds the
    // panel. The script limits what the plug-in offers; without one it is left to made_on.
    eng::GroupPtr open(const std::string& target = "play", const Value& script = Value()) {
        a = made_on(target, kPlugin, lib_ads_admob::make, script);
        panel_kit::use_params();
        params = panel_kit::sample_entry(target, "admob");
        return a->test(0, 0);
    }
    // The plug-in calls a press made: {"function", "args"}.
    std::vector<Value> press(const eng::GroupPtr& g, std::string_view label) {
        // The plug-in's call list only grows, so the length before the press marks where the new
        // calls begin. An unknown label fails the expectation instead of passing as a press
        // without calls.
        const size_t before = plug->calls().size();
        EXPECT_TRUE(panel_kit::press(g, label));
        return {plug->calls().begin() + long(before), plug->calls().end()};
    }
    static std::vector<std::string> names(const std::vector<Value>& calls) {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c["function"].as_text());
        return out;
    }
};

TEST_F(AdmobPanel, TheColumn) {
    auto g = open();
    ASSERT_TRUE(g);
    // Buttons of one group are 25 apart and a new group starts 50 further down: "Destroy banner"
    // at 140, "Load interstitial" at 190. Inserting a button moves all those below it.
    EXPECT_EQ(panel_kit::labels(g), (std::vector<Label>{{"Init", 75, 15},
                                                        {"Show banner top", 75, 65},
                                                        {"Show banner bot", 75, 90},
                                                        {"Hide banner", 75, 115},
                                                        {"Destroy banner", 75, 140},
                                                        {"Load interstitial", 75, 190},
                                                        {"Show interstitial", 75, 215},
                                                        {"Interstitial ready", 75, 240},
                                                        {"Load Rewarded", 75, 290},
                                                        {"Show Rewarded", 75, 315},
                                                        {"Rewarded Ready", 75, 340},
                                                        {"Set Test Devices", 75, 390},
                                                        {"List Test Devices", 75, 415},
                                                        {"Clear Test Devices", 75, 440},
                                                        {"Ad Inspector", 75, 490}}));
    EXPECT_TRUE(take_logs("LIB_ADS_ADMOB", "admob").wrote("Generate test buttons"));
    // The registry's record offers the same panel.
    EXPECT_TRUE(lib_ads::load_adapter("admob")->test);
}

TEST_F(AdmobPanel, EachButtonReachesItsPluginCallWithTheTestIds) {
    auto g = open();
    ASSERT_TRUE(g);
    // Both results are needed for the show buttons: without them each show would stop after asking
    // whether an ad is loaded.
    plug->set_result("is_interstitial_loaded", true);
    plug->set_result("is_video_loaded", true);
    const Value devices = a->test_devices();
    // These refer into params, so open must not be called again while they are in use.
    const Value& inter = params["interstitial_params"];
    const Value& banner = params["banner_params"];
    const Value& rewarded = params["rewarded_video_params"];

    auto init = press(g, "Init");
    ASSERT_EQ(names(init), (std::vector<std::string>{"init", "set_test_devices"}));
    EXPECT_EQ(init[0]["args"].at(0), inter["sid"]);  // init takes the interstitial record

    // Both buttons first destroy the banner on screen and then load a new one, in that order. They
    // differ only in the alignment, the fifth argument.
    for (const char* label : {"Show banner top", "Show banner bot"}) {
        SCOPED_TRACE(label);
        auto calls = press(g, label);
        ASSERT_EQ(names(calls), (std::vector<std::string>{"destroy_banner", "load_banner"}));
        EXPECT_EQ(calls[1]["args"].at(0), banner["pid"]);
        EXPECT_EQ(calls[1]["args"].at(4), Value(std::string(label) == "Show banner top" ? "top" : "bottom"));
    }
    EXPECT_EQ(names(press(g, "Hide banner")), (std::vector<std::string>{"hide_banner"}));
    EXPECT_EQ(names(press(g, "Destroy banner")), (std::vector<std::string>{"destroy_banner"}));

    auto load = press(g, "Load interstitial");
    ASSERT_EQ(names(load), (std::vector<std::string>{"load_interstitial"}));
    EXPECT_EQ(load[0]["args"].at(0), inter["pid"]);
    // The show asks before it acts, so two calls are expected from one press.
    EXPECT_EQ(names(press(g, "Show interstitial")),
              (std::vector<std::string>{"is_interstitial_loaded", "show_interstitial"}));
    // Empties the log first, so that the line checked below can only come from the next press. The
    // same is done before "Rewarded Ready".
    take_logs("", "");
    EXPECT_EQ(names(press(g, "Interstitial ready")), (std::vector<std::string>{"is_interstitial_loaded"}));
    EXPECT_TRUE(take_logs("LIB_ADS_ADMOB", "admob").wrote("Interstitial ready: true"));

    auto video = press(g, "Load Rewarded");
    ASSERT_EQ(names(video), (std::vector<std::string>{"load_video"}));
    EXPECT_EQ(video[0]["args"].at(0), rewarded["pid"]);
    EXPECT_EQ(names(press(g, "Show Rewarded")), (std::vector<std::string>{"is_video_loaded", "show_video"}));
    take_logs("", "");
    EXPECT_EQ(names(press(g, "Rewarded Ready")), (std::vector<std::string>{"is_video_loaded"}));
    EXPECT_TRUE(take_logs("LIB_ADS_ADMOB", "admob").wrote("video ready: true"));

    auto set = press(g, "Set Test Devices");
    ASSERT_EQ(names(set), (std::vector<std::string>{"set_test_devices"}));
    // The button sends the adapter's whole device list, the one test_devices returns.
    EXPECT_EQ(set[0]["args"].at(0), devices);
    EXPECT_EQ(names(press(g, "List Test Devices")), (std::vector<std::string>{"list_test_devices"}));
    // Clearing has no plug-in function of its own: it is set_test_devices with an empty list.
    auto clear = press(g, "Clear Test Devices");
    ASSERT_EQ(names(clear), (std::vector<std::string>{"set_test_devices"}));
    EXPECT_EQ(clear[0]["args"].at(0), Value::list());
    EXPECT_EQ(names(press(g, "Ad Inspector")), (std::vector<std::string>{"open_ad_inspector"}));
}

// The plug-in offers init alone. The four buttons stay on the panel, but a press must check for
// the function first and make no call when it is absent.
TEST_F(AdmobPanel, APluginWithoutTheOptionalFunctionsIsNotAsked) {
    auto g = open("play", Value::record({{"functions", Value::record({{"init", Value::record()}})}}));
    ASSERT_TRUE(g);
    take_logs("", "");
    for (const char* label : {"Set Test Devices", "List Test Devices", "Clear Test Devices", "Ad Inspector"})
        EXPECT_TRUE(press(g, label).empty()) << label;
    EXPECT_TRUE(take_logs("LIB_ADS_ADMOB", "admob").wrote("ad inspector not available"));
}

// The parameters hold an "itunes" record only and the target is play, so test returns null and
// logs the reason; a caller has to expect a null group.
TEST_F(AdmobPanel, NoRecordForTheTargetBuildsNoPanel) {
    a = made_on("play", kPlugin, lib_ads_admob::make);
    panel_kit::use_params(Value::record({{"itunes", panel_kit::sample_params()["itunes"]}}));
    EXPECT_EQ(a->test(0, 0), nullptr);
    EXPECT_TRUE(take_logs("LIB_ADS_ADMOB", "admob").wrote("no test parameters for play"));
}

// Differs from the case above: the target has a record, just none for this provider. The panel is
// still built, and its loads run with parameters that have no pid.
TEST_F(AdmobPanel, AMissingProviderEntryGivesAPanelWhoseLoadsAskNothing) {
    a = made_on("play", kPlugin, lib_ads_admob::make);
    panel_kit::use_params(Value::record({{"play", Value::record({{"vungle", Value::record()}})}}));
    auto g = a->test(0, 0);
    ASSERT_TRUE(g);
    for (const char* label : {"Load interstitial", "Load Rewarded"}) {
        const size_t before = plug->calls().size();
        EXPECT_TRUE(panel_kit::press(g, label));
        EXPECT_EQ(plug->calls().size(), before) << label;  // a load without pid does nothing
    }
}

// Presses every button and then searches the whole log for each id of the four parameter records.
// A new log line that prints a pid or sid fails here.
TEST_F(AdmobPanel, TheIdsAreNeverPrinted) {
    auto g = open();
    ASSERT_TRUE(g);
    for (const auto& b : lib_ads::panel_buttons(g)) panel_kit::press(g, lib_ads::label_of(*b));
    std::string log;
    // The line break keeps the end of one line and the start of the next from forming an id
    // together.
    for (const auto& l : eng::console().take()) log += l + "\n";
    for (const char* rec : {"init_params", "interstitial_params", "banner_params", "rewarded_video_params"})
        for (const char* key : {"pid", "sid"}) {
            const std::string id = params[rec][key].as_text();
            // An empty id would be found in any text at position 0, so the search below would fail
            // without telling anything about the log.
            ASSERT_FALSE(id.empty()) << rec << "." << key;
            EXPECT_EQ(log.find(id), std::string::npos) << rec << "." << key << " printed";
        }
}

}  // namespace
