// The two built-in documents of the ad library: which networks each store may use, and the
// default ad settings with our accounts' ids from the build settings record.
#include <gtest/gtest.h>

#include <regex>

#include "lib_ads/lib_ads_config.hpp"
#include "lib_ads/lib_ads_settings.hpp"
#include "tests/lib_ads/ads_test.hpp"

using eng::Value;

namespace {

struct BuiltInDocuments : ads_test::AdsTest {};

// Requires the parser to accept the text as it stands, then compares the ids whose value is true,
// in the order the document yields them.
TEST_F(BuiltInDocuments, EnabledNetworksDecodeDespiteTheTrailingComma) {
    bool ok = false;
    Value doc = eng::parse_json(lib_ads_config::text(), &ok);
    ASSERT_TRUE(ok);
    auto enabled = [&](const char* store) {
        std::vector<std::string> out;
        for (const auto& [id, on] : doc[store].fields())
            if (on.is_true()) out.push_back(id);
        return out;
    };
    using L = std::vector<std::string>;
    EXPECT_EQ(enabled("play"), (L{"kavuro", "adcolony", "admob", "applovin", "inmobi", "ironsource", "kidoz",
                                  "superawesome", "unityads", "vungle"}));
    EXPECT_EQ(enabled("amazon"), (L{"kavuro", "adcolony", "admob"}));
    EXPECT_EQ(enabled("itunes"),
              (L{"kavuro", "admob", "applovin", "inmobi", "kidoz", "superawesome", "unityads", "vungle"}));
    // The sizes count all entries, enabled or not: "play" lists 18 networks, of which 10 are
    // enabled.
    EXPECT_EQ(doc["play"].size(), 18u);
    EXPECT_EQ(doc["amazon"].size(), 18u);
    EXPECT_EQ(doc["itunes"].size(), 13u);
    for (const char* store : {"windows", "calvina"}) EXPECT_TRUE(doc[store].is_nil());
    for (const char* id : {"appodeal", "huawei"})
        for (const char* store : {"play", "amazon", "itunes"}) EXPECT_TRUE(doc[store][id].is_nil()) << id;
}

// The target changes, but the document must carry both stores' lists each time, even for
// "calvina", which has no list of its own.
TEST_F(BuiltInDocuments, DefaultSettingsCarryTheAccountsOfTheSettingsRecord) {
    for (const char* target : {"play", "itunes", "calvina"}) {
        start(target);
        bool ok = false;
        Value doc = eng::parse_json(lib_ads_settings::text(), &ok);
        ASSERT_TRUE(ok) << target;
        for (const char* store : {"play", "itunes"}) {
            const Value& list = doc["s"][store];
            ASSERT_EQ(list.size(), 2u);
            // Order matters: the Chartboost entry comes first and the AdMob entry second.
            const Value &cb = list.at(0), &admob = list.at(1);
            const std::string sfx = std::string("_") + store;
            EXPECT_EQ(cb["pid"], settings()["ads_chartboost_app_id" + sfx]);
            EXPECT_EQ(cb["sid"], settings()["ads_chartboost_app_signature" + sfx]);
            // For AdMob, pid is the ad unit and sid the app. The patterns below tell them apart by
            // the separator, "/" for a unit and "~" for an app, so swapped ids fail.
            EXPECT_EQ(admob["pid"], settings()["ads_admob_interstitial_id" + sfx]);
            EXPECT_EQ(admob["sid"], settings()["ads_admob_app_id" + sfx]);
            // regex_match needs the whole text to fit, so an empty or longer id fails.
            EXPECT_TRUE(std::regex_match(cb["pid"].as_text(), std::regex("[0-9a-f]{24}")));
            EXPECT_TRUE(std::regex_match(cb["sid"].as_text(), std::regex("[0-9a-f]{40}")));
            EXPECT_TRUE(std::regex_match(admob["pid"].as_text(), std::regex(R"(ca-app-pub-\d{16}/\d{10})")));
            EXPECT_TRUE(std::regex_match(admob["sid"].as_text(), std::regex(R"(ca-app-pub-\d{16}~\d{10})")));
        }
        // Two stores and no third, whatever the target.
        EXPECT_EQ(doc["s"].size(), 2u);
    }
}

}  // namespace
