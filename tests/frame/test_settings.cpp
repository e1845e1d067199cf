// The build settings record of every target, as the readers see it.
#include <gtest/gtest.h>

#include <iterator>

#include "frame/settings.hpp"

using eng::Value;
using frame::build_settings;
using frame::SettingsDevice;

namespace {

const Value kUnset;

TEST(Settings, KeysThatDifferByTarget) {
    struct Row {
        const char* key;
        Value play, amazon, itunes, windows, calvina;
    };
    const Row rows[] = {
        {"showAds", true, false, true, kUnset, false},
        {"ads_free", false, true, false, true, true},
        {"velmoEnterprise", true, true, true, true, false},
        {"ads_provider_mode", "config", kUnset, "config", kUnset, kUnset},
        {"banners_disabled", true, true, true, kUnset, true},
        {"google_analytics", false, true, false, kUnset, false},
        {"google_firebase", true, false, true, kUnset, false},
        {"push_notifications", true, true, true, true, false},
        {"push_notifications_delay", kUnset, kUnset, 180, kUnset, kUnset},
        {"hide_crosspromo", false, false, false, false, true},
        {"hide_gdpr_notice", kUnset, kUnset, kUnset, kUnset, true},
        {"hide_privacy_button", kUnset, kUnset, kUnset, kUnset, true},
        {"disable_remote_config", kUnset, kUnset, kUnset, kUnset, true},
        {"premium_version", kUnset, kUnset, kUnset, kUnset, true},
        {"force_show_rewarded", kUnset, kUnset, kUnset, kUnset, false},
        {"game_services_enabled", kUnset, kUnset, kUnset, kUnset, false},
        {"sku", "com.kavuro.mivoria", "com.kavuro.mivoria", "com.kavuro.mivoria", "com.kavuro.mivoria",
         "com.kavuro.premium.mivoria"},
        {"ads_offset", 0, 0, 0, 0, 0},
        // Every link that leaves the app passes a parent, on every target.
        {"parental_gate", true, true, true, true, true},
    };
    const char* targets[] = {"play", "amazon", "itunes", "windows", "calvina"};
    for (int t = 0; t < 5; ++t) {
        Value s = build_settings(targets[t], {});
        EXPECT_EQ(s["targetPlatform"].as_text(), targets[t]);
        for (const auto& r : rows) {
            const Value* want[] = {&r.play, &r.amazon, &r.itunes, &r.windows, &r.calvina};
            EXPECT_EQ(s[r.key], *want[t]) << targets[t] << " " << r.key << " = " << s[r.key].to_string();
        }
    }
}

TEST(Settings, StorePagesFollowTheTarget) {
    Value play = build_settings("play", {}), amazon = build_settings("amazon", {}),
          itunes = build_settings("itunes", {}), windows = build_settings("windows", {});
    EXPECT_EQ(play["BuyURL"], play["AndroidURL"]);
    EXPECT_EQ(play["ReviewURL"], play["AndroidURL"]);
    EXPECT_NE(play["AndroidURL"].as_text().find("id=com.kavuro.mivoria"), std::string::npos);
    EXPECT_EQ(amazon["ReviewURL"], amazon["AmazonURL"]);
    EXPECT_EQ(itunes["shortURL"], itunes["shortIOSURL"]);
    EXPECT_NE(itunes["IOSURL"].as_text().find("/us/app/mivoria/id"), std::string::npos);
    EXPECT_NE(amazon["IOSURL"].as_text().find("/us/app/mivoria-ads-free/id"), std::string::npos);
    EXPECT_EQ(windows["ReviewURL"], windows["WindowsReviewURL"]);
    EXPECT_EQ(windows["gaId"].as_text("x"), "");
    Value calvina = build_settings("calvina", {});
    for (const char* k : {"BuyURL", "ReviewURL", "shortURL"}) EXPECT_EQ(calvina[k].as_text("x"), "") << k;
    EXPECT_TRUE(calvina["gaId"].is_nil());
    EXPECT_EQ(windows["WindowsURL"].as_text().rfind("zune:navigate?appid=", 0), 0u);
    // An unknown target: as "windows" for the ads, without store pages.
    Value other = build_settings("ouya", {});
    EXPECT_TRUE(other["showAds"].is_nil());
    EXPECT_TRUE(other["ads_free"].is_true());
    EXPECT_EQ(other["BuyURL"].as_text("x"), "");
    EXPECT_TRUE(other["ReviewURL"].is_nil());
    EXPECT_TRUE(other["gaId"].is_nil());
}

TEST(Settings, FixedKeysTextsAndNotifications) {
    Value s = build_settings("calvina", {});
    EXPECT_EQ(s["design_game_width"], Value(360));
    EXPECT_EQ(s["design_game_height"], Value(704));
    EXPECT_EQ(s["app_version"].as_text(), "1.34");
    EXPECT_EQ(s["debug"], Value(false));
    EXPECT_EQ(s["session_data_file"].as_text(), "session.dat");
    EXPECT_EQ(s["rate_after_first_run"], Value(86400));
    EXPECT_EQ(s["rate_dialog_title"].as_text(), "Rate Mivoria");
    EXPECT_EQ(s["rate_dialog_message"].as_text(),
              "If you enjoy using Mivoria, would you mind taking a moment to rate it? It wouldn't take more than a "
              "minute. Thanks for your support!");
    EXPECT_EQ(s["email_message"].as_text().rfind("iPad and iPhone game download URL:\n", 0), 0u);
}

TEST(Settings, TheTenNotificationRecords) {
    // The texts as a player reads them: the emoji by their code points, one blank between the
    // parts, the apostrophes typographic.
    const char* texts[] = {
        "Help your pets in the hospital. \U0001F3E5",
        "Animals need help right now. \u26A0\uFE0F",
        "\U0001FA79 Practice to be a good vet. \u2764\uFE0F\u200D",
        "Let\u2019s play being a veterinarian. \U0001F321\uFE0F",
        "Oops! Dog\u2019s ear get injured. \U0001F436",
        "Cure a cute little kitty. \U0001F408",
        "\U0001F436\U0001F431 Try your best to help animals! \U0001F430\U0001F435",
        "Take care of adorable pets. \U0001F970",
        "Animals are in trouble! \U0001F43E",
        "Hey doctor! Start your doctor adventure. \U0001F9D1\u200D\u2695\uFE0F",
    };
    for (const char* target : {"play", "itunes", "calvina"}) {
        const Value s = build_settings(target, {});
        const Value& n = s["notifications"];
        ASSERT_EQ(n.size(), std::size(texts)) << target;
        for (size_t i = 0; i < std::size(texts); ++i) {
            const Value want = Value::record(
                {{"alert", texts[i]}, {"badge", 1}, {"custom", Value::record({{"msg", "bar"}})}, {"category", 1}});
            EXPECT_EQ(n.at(i), want) << target << " #" << i + 1 << ": " << n.at(i).to_string();
        }
    }
}

TEST(Settings, TheKeysDerivedFromDebugFollowIt) {
    struct Row {
        const char* target;
        bool simulator, debug;
        const char* key;
        Value want;
    };
    const Row rows[] = {
        {"itunes", true, false, "push_notifications_delay", 180},
        {"itunes", true, true, "push_notifications_delay", 60},
        {"play", true, true, "push_notifications_delay", kUnset},
        {"play", true, false, "ads_test_mode", false},
        {"play", true, true, "ads_test_mode", true},
        {"play", true, true, "force_simulated_ads", true},
        {"play", false, true, "force_simulated_ads", false},
        {"play", true, false, "force_simulated_ads", false},
        // "debug and false": off in every build, debug or not.
        {"play", true, true, "fast_forward", false},
        {"play", true, true, "any_disease", false},
        {"play", true, true, "simulateAds", false},
        {"calvina", true, true, "debug", true},
        {"calvina", true, false, "debug", false},
    };
    for (const auto& r : rows) {
        SettingsDevice d;
        d.simulator = r.simulator;
        EXPECT_EQ(build_settings(r.target, d, r.debug)[r.key], r.want)
            << r.target << " debug=" << r.debug << " simulator=" << r.simulator << " " << r.key;
    }
}

TEST(Settings, DeviceDependentKeys) {
    for (auto [api, scheme] : {std::pair{18, "https://"}, {19, "http://"}, {20, "https://"}}) {
        SettingsDevice d;
        d.platform = "Android";
        d.android_api = api;
        EXPECT_EQ(build_settings("play", d)["network_mode"].as_text(), scheme) << api;
    }
    SettingsDevice ios;
    ios.platform = "iPhone OS";
    ios.android_api = 19;
    EXPECT_EQ(build_settings("play", ios)["network_mode"].as_text(), "https://");
    SettingsDevice notch;
    notch.actual_content_height = 711;
    notch.safe_actual_content_height = 680;
    EXPECT_TRUE(build_settings("calvina", notch)["show_ad_loading_screen"].is_true());
    EXPECT_FALSE(build_settings("calvina", {})["show_ad_loading_screen"].is_true());
    EXPECT_FALSE(build_settings("calvina", {})["force_simulated_ads"].is_true());
}

}  // namespace
