#include "frame/settings.hpp"

#include <algorithm>
#include <cctype>

#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"

namespace frame {

using eng::Value;

namespace {

// Store addresses. The hosts, store numbers and identifiers are ours to choose.
const char* kMakerSite = "https://www.kavuro.com";
// The maker's servers, each a bare host[:port] on the domain of kMakerSite; one host may serve
// every role (the driver's --server points all three at the local stand-in).
const char* kWebHost = "kavuro.com";
const char* kPrivacyHost = "gdpr.kavuro.com";
const char* kHouseAdsHost = "xp.kavuro.com";
const char* kPlayPage = "https://play.google.com/store/apps/details?id=com.kavuro.mivoria";
const char* kAmazonPage = "https://www.amazon.com/Kavuro-Mivoria/dp/B0MIVORIA1";
const char* kIosPage = "https://apps.apple.com/us/app/mivoria/id1634000001?ls=1&mt=8";
const char* kIosAdsFreePage = "https://apps.apple.com/us/app/mivoria-ads-free/id1634000002?ls=1&mt=8";
const char* kWindowsGuid = "6b1d2f3a-4c5e-4f70-8a9b-0c1d2e3f4a5b";
const char* kGaId = "UA-00000000-1";

// Our ad network accounts of the built-in ad settings document, per store: Chartboost app ids (24
// hex digits) and signatures (40), AdMob interstitial units and app ids in AdMob's own forms.
void ad_accounts(Value& s) {
    s.set("ads_chartboost_app_id_play", "64f1c2a9e83b5d7016a4c9e2");
    s.set("ads_chartboost_app_signature_play", "3b9e0d7a51c84f26e9a03b7d5c1f84e620ad97b3");
    s.set("ads_admob_interstitial_id_play", "ca-app-pub-7318264059172836/4095718263");
    s.set("ads_admob_app_id_play", "ca-app-pub-7318264059172836~1862093574");
    s.set("ads_chartboost_app_id_itunes", "64f1c2b7d25e8a9c3f0b6e14");
    s.set("ads_chartboost_app_signature_itunes", "c5a81e3f97d204b6a8e15c3d9f7b20e4a6c1d8f3");
    s.set("ads_admob_interstitial_id_itunes", "ca-app-pub-7318264059172836/6520941837");
    s.set("ads_admob_app_id_itunes", "ca-app-pub-7318264059172836~9273518406");
    // Mobvista's network key, which its plug-in's init takes after the app id (32 hex digits).
    s.set("ads_mobvista_network_key", "5e0c7a93d14b86f2a09e3d5c71b84f26");
}

Value notification(const std::string& alert) {
    return Value::record(
        {{"alert", alert}, {"badge", 1}, {"custom", Value::record({{"msg", "bar"}})}, {"category", 1}});
}

Value notifications() {
    Value list = Value::list();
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
    for (const char* t : texts) list.push(notification(t));
    return list;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The record for the target with `debug` false and without the keys derived from it.
Value base_settings(const std::string& target, const SettingsDevice& dev) {
    const bool debug = false;
    Value s = Value::record();
    // 1. Fixed keys.
    s.set("design_game_width", 360);
    s.set("design_game_height", 704);
    s.set("app_version", dev.app_version);
    s.set("targetPlatform", target);
    s.set("velmoEnterprise", true);
    s.set("debug", debug);

    // 2. Ads by target ("windows" and unknown targets leave it unset).
    if (target == "amazon")
        s.set("showAds", false);
    else if (target == "play" || target == "itunes")
        s.set("showAds", true);

    // 3. Derived and fixed keys.
    s.set("child_directed", true);
    s.set("dff", false);
    s.set("ads_free", !s["showAds"].is_true());
    s.set("hide_crosspromo", false);
    s.set("show_ad_loading_screen", dev.safe_actual_content_height < dev.actual_content_height);
    s.set("orientation", "portrait");
    s.set("lib_system_ui_min_api", 19);
    s.set("push_notifications", true);
    bool api19 = dev.android_api.is_number() && dev.android_api.as_number() == 19;
    s.set("network_mode", lower(dev.platform) == "android" && api19 ? "http://" : "https://");
    s.set("rateDialog", false);
    s.set("rate_after_days", 1);
    s.set("rate_after_first_run", 86400);

    // 4. Ads and analytics by target.
    const bool ads_free = s["ads_free"].is_true();
    if (target == "amazon" || target == "play" || target == "itunes") {
        s.set("ads_provider_mode", "config");
        s.set("ads_offset", 0);
        s.set("banners_disabled", true);
        s.set("google_analytics", target == "amazon");
        s.set("google_firebase", target != "amazon");
        if (target == "itunes") {
            if (ads_free) s.set("parental_gate", true);
        }
    }
    // 5. Ads-free builds have no provider.
    if (ads_free) {
        s.erase("ads_provider_mode");
        s.set("ads_offset", 0);
    }

    // 6. File names, identity and store addresses.
    s.set("session_data_file", "session.dat");
    s.set("credits_data_file", "credits.dat");
    s.set("minigame_data_file", "minigame.dat");
    s.set("appName", "Mivoria");
    s.set("appLongName", "Mivoria");
    s.set("appURL", kMakerSite);
    s.set("web_host", kWebHost);
    s.set("privacy_host", kPrivacyHost);
    s.set("house_ads_host", kHouseAdsHost);
    // The advertising id the house ads encipher their ids with when the install has none.
    s.set("house_ads_fallback_adid", "00000000-0000-0000-0000-000000000000");
    // Web requests: the time-out of one request (loop clock) and the largest reply body or
    // download kept; a larger one ends as a transport error.
    s.set("net_timeout_ms", 15000);
    s.set("net_max_body_bytes", 8 * 1024 * 1024);
    s.set("more_games_app_id", "mivoria");
    // The remote configuration's own test server ("local" mode, debug builds only).
    s.set("remote_config_local_host", "localhost:8000");
    ad_accounts(s);
    s.set("sku", "com.kavuro.mivoria");
    s.set("AndroidURL", kPlayPage);
    s.set("AmazonURL", kAmazonPage);
    s.set("IOSURL", ads_free ? kIosAdsFreePage : kIosPage);
    s.set("WindowsURL", std::string("zune:navigate?appid=") + kWindowsGuid);
    s.set("WindowsReviewURL", std::string("zune:reviewapp?appid=") + kWindowsGuid);
    for (const char* k : {"Android", "IOS", "Amazon", "Windows"})
        s.set(std::string("short") + k + "URL", s[std::string(k) + "URL"]);
    s.set("attachment_filename", "image.jpg");
    const std::string app = s["appName"].as_text();
    s.set("email_subject", app);
    s.set("email_message", "iPad and iPhone game download URL:\n" + s["IOSURL"].as_text() +
                               "\n\nAndroid game download URL:\n" + s["AndroidURL"].as_text() +
                               "\n\nAmazon Kindle Fire game download URL:\n" + s["AmazonURL"].as_text());
    s.set("gallery_save_message", "Image was saved to Photo library");
    s.set("rate_dialog_title", "Rate " + app);
    s.set("rate_dialog_message", "If you enjoy using " + app +
                                     ", would you mind taking a moment to rate it? It wouldn't take more than a "
                                     "minute. Thanks for your support!");

    // 7. Store pages by target.
    s.set("BuyURL", "");
    s.set("shortURL", "");
    auto store = [&](const char* buy, const char* review, const char* shrt, Value ga) {
        s.set("BuyURL", s[buy]);
        s.set("ReviewURL", s[review]);
        s.set("shortURL", s[shrt]);
        s.set("gaId", ga);
    };
    if (target == "play")
        store("AndroidURL", "AndroidURL", "shortAndroidURL", kGaId);
    else if (target == "amazon")
        store("AmazonURL", "AmazonURL", "shortAmazonURL", kGaId);
    else if (target == "itunes")
        store("IOSURL", "IOSURL", "shortIOSURL", kGaId);
    else if (target == "windows")
        store("WindowsURL", "WindowsReviewURL", "shortWindowsURL", "");

    // 8. The reminder texts.
    s.set("notifications", notifications());

    // 9. The premium build for a firm: none of the outside services.
    if (target == "calvina") {
        s.set("sku", "com.kavuro.premium.mivoria");
        s.set("premium_version", true);
        s.set("velmoEnterprise", false);
        s.set("showAds", false);
        s.set("force_show_rewarded", false);
        s.set("ads_free", true);
        s.erase("ads_provider_mode");
        s.set("ads_offset", 0);
        s.set("banners_disabled", true);
        s.set("push_notifications", false);
        s.set("game_services_enabled", false);
        s.set("google_analytics", false);
        s.set("google_firebase", false);
        s.set("rateDialog", false);
        s.set("hide_crosspromo", true);
        s.set("hide_gdpr_notice", true);
        s.set("hide_privacy_button", true);
        s.set("ReviewURL", "");
        s.set("disable_remote_config", true);
    }

    // This is a children's game: every link that leaves the app asks a parent first, on every target.
    s.set("parental_gate", true);
    // The maker's InMobi account (32 lower-case hex digits); without it InMobi is not initialised.
    s.set("inmobi_account_id", "4b1d0e3c9a7f42e6b8d15c0a2f6e9b73");
    return s;
}

}  // namespace

// The keys that follow `debug`, from the record's own value once it is final (a debug run asked
// for on the command line included); the other overrides come after, so an explicit value of one
// of these still wins.
void derive_debug_keys(Value& s, const SettingsDevice& dev) {
    const bool debug = s["debug"].is_true();
    s.set("force_simulated_ads", debug && dev.simulator);
    s.set("ads_test_mode", debug);
    if (s["targetPlatform"].as_text() == "itunes") s.set("push_notifications_delay", debug ? 60 * 1 : 60 * 3);
    s.set("fast_forward", debug && false);
    s.set("any_disease", debug && false);
    s.set("simulateAds", debug && false);
}

Value build_settings(const std::string& target, const SettingsDevice& dev, bool debug) {
    Value s = base_settings(target, dev);
    s.set("debug", debug);
    derive_debug_keys(s, dev);
    return s;
}

}  // namespace frame

namespace frame {

eng::Value load_settings(const std::string& target, bool debug) {
    SettingsDevice d;
    d.simulator = eng::is_simulator();
    d.platform = eng::platform_name();
    d.android_api = eng::android_api();
    d.app_version = eng::app_version();
    const auto& st = eng::stage();
    d.actual_content_height = st.metrics().actual_h;
    d.safe_actual_content_height = st.metrics().actual_h - st.safe_top() - st.safe_bottom();
    return build_settings(target.empty() ? "calvina" : target, d, debug);
}

}  // namespace frame
