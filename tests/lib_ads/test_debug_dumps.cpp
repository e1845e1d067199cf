// The ad core's debug dumps keep the networks' secrets out of the console: Chartboost's app
// signature and Fyber's security token travel as hook sids.
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "tests/lib_ads/ads_test.hpp"

using eng::Value;

namespace {

struct DebugDumps : ads_test::AdsTest {
    // The console after applying the document, and whether any line holds the text.
    std::vector<std::string> apply(const Value& doc) {
        eng::console().take();
        lib_ads::state().settings = doc;
        lib_ads::on_settings_updated();
        return eng::console().take();
    }
    static bool holds(const std::vector<std::string>& lines, const std::string& text) {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(DebugDumps, TheRoadMapDumpMasksChartboostAndFyberSids) {
    start("play", /*debug=*/true);
    settings().set("ads_provider_mode", "fyber");
    lib_ads::load();
    const Value doc = eng::parse_json(R"({"a": "mivoria", "h": "new_patient", "s": {"play": [
        {"p": "fyber", "pid": "12345", "sid": "fyber-token-0123", "ty": "interstitial", "pr": 1},
        {"p": "admob", "pid": "unit-1", "sid": "admob-app-1", "ty": "interstitial", "pr": 2}]}})");
    const auto lines = apply(doc);
    ASSERT_TRUE(holds(lines, "ROAD MAP:"));
    EXPECT_FALSE(holds(lines, "fyber-token-0123"));
    EXPECT_TRUE(holds(lines, "[sid] => ***"));
    EXPECT_TRUE(holds(lines, "admob-app-1"));  // another network's sid is a plain id
}

TEST_F(DebugDumps, TheRoadMapDumpMasksAChartboostSignature) {
    // A Chartboost hook without tid stays Chartboost's (one with a tid becomes a house-ad hook
    // whose ids are the tid).
    start("play", /*debug=*/true);
    settings().set("ads_provider_mode", "appodeal");
    lib_ads::load();
    const Value doc = eng::parse_json(R"({"a": "mivoria", "h": "new_patient", "s": {"play": [
        {"p": "chartboost", "pid": "cb-app", "sid": "cb-signature-0123", "ty": "interstitial", "pr": 1}]}})");
    const auto lines = apply(doc);
    ASSERT_TRUE(holds(lines, "cb-app"));
    EXPECT_FALSE(holds(lines, "cb-signature-0123"));
}

}  // namespace
