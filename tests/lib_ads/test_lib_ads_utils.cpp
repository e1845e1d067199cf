// The ad utilities: the advertising id file, the flags per target, the test devices and the
// analytics filter through which the adapters report.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "engine/files.hpp"
#include "frame/analytics.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "tests/lib_ads/ads_test.hpp"

using eng::Value;
namespace u = lib_ads_utils;

namespace {

// Starts a target, calls a utility and then compares three places it may have touched: the
// returned value, the shared u::state() and the file on disk. These can differ on purpose, so the
// tests look at them apart; the id in the state, for one, outlives its file. Settings go in after
// start() and before the call that reads them. The analytics half uses its own fixture, which
// starts analytics first and then turns the raw list of sent calls into plain name and params
// records.
struct AdsUtils : ads_test::AdsTest {};

TEST_F(AdsUtils, AdvertisingIdIsWrittenOnceAndReadBack) {
    start("play");
    EXPECT_FALSE(u::load_adid());
    EXPECT_FALSE(u::state().ADID);
    u::save_adid("0f8e3c52-6a1d-4b7e-9c2a-5d4e3f2a1b0c", true);
    // The whole table is compared, so a further key in the file would fail here as well.
    EXPECT_EQ(utils::loadTable(u::ADID_FILENAME),
              Value::record({{"adid", "0f8e3c52-6a1d-4b7e-9c2a-5d4e3f2a1b0c"}, {"uuid", true}}));
    // A later run (a fresh runtime on the same documents) finds the same id.
    eng::RuntimeConfig cfg;
    // Reusing the documents directory keeps the file while the reset drops everything in memory.
    // That is why ADID is empty below until load_adid() both returns the id and puts it back into
    // the state.
    cfg.docs_dir = docs;
    eng::Runtime::reset(cfg);
    EXPECT_FALSE(u::state().ADID);
    EXPECT_EQ(u::load_adid().value_or("none"), "0f8e3c52-6a1d-4b7e-9c2a-5d4e3f2a1b0c");
    EXPECT_EQ(u::state().ADID.value_or("none"), "0f8e3c52-6a1d-4b7e-9c2a-5d4e3f2a1b0c");
    u::delete_adid();
    EXPECT_FALSE(eng::file_exists(u::ADID_FILENAME));
    u::delete_adid();  // a missing file is no error
    EXPECT_FALSE(u::load_adid());
    // ADID stays as it was when no file is found.
    EXPECT_EQ(u::state().ADID.value_or("none"), "0f8e3c52-6a1d-4b7e-9c2a-5d4e3f2a1b0c");
}

// Nil, false, an empty string, a record and a list do not count as an id: neither the file nor the
// state changes. The number 42 comes last because it does create the file, which would spoil the
// file_exists check for an id tried after it.
TEST_F(AdsUtils, SaveWithoutAnIdWritesNothing) {
    start("play");
    for (const Value& id : {Value(), Value(false), Value(""), Value::record({{"a", 1}}), Value::list({"x"})}) {
        u::save_adid(id, true);
        EXPECT_FALSE(eng::file_exists(u::ADID_FILENAME)) << eng::to_json(id);
        EXPECT_FALSE(u::state().ADID);
    }
    u::save_adid(42);  // a number is written in its text form; uuid false when not given
    EXPECT_EQ(utils::loadTable(u::ADID_FILENAME), Value::record({{"adid", "42"}, {"uuid", false}}));
}

// The first five texts give no id: an empty file, JSON cut off before its closing brace, a list, a
// record without adid, and an adid that is a record. A number is read back as text, 7 as "7", and
// a uuid of the wrong type does not cost the id beside it.
TEST_F(AdsUtils, DamagedOrForeignAdidFiles) {
    struct Case {
        const char* text;
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"{\"adid\": \"abc\"", std::nullopt},
        {"[1, 2]", std::nullopt},
        {"{\"uuid\": true}", std::nullopt},
        {"{\"adid\": {\"x\": 1}}", std::nullopt},
        {"{\"adid\": 7}", "7"},
        {"{\"adid\": \"abc\", \"uuid\": \"yes\"}", "abc"},
    };
    for (const auto& c : cases) {
        start("play");
        ASSERT_TRUE(eng::write_file(u::ADID_FILENAME, c.text));
        EXPECT_EQ(u::load_adid(), c.id) << c.text;
    }
}

// The plug-in flag follows the target alone: true for play, amazon and huawei, with debug making
// no difference to play or itunes. The GDPR flags follow debug alone, since both settings are true
// in each row, yet play without debug expects false and itunes with debug expects true.
TEST_F(AdsUtils, FlagsPerTargetAndDebug) {
    struct Case {
        const char* target;
        bool debug;
        bool android_plugins, gdpr_request, gdpr_consent;
    };
    const Case cases[] = {
        {"play", false, true, false, false},     {"amazon", false, true, false, false},
        {"huawei", false, true, false, false},   {"itunes", false, false, false, false},
        {"windows", false, false, false, false}, {"calvina", false, false, false, false},
        {"play", true, true, true, true},        {"itunes", true, false, true, true},
    };
    for (const auto& c : cases) {
        start(c.target, c.debug);
        // The two GDPR settings count only in debug builds.
        settings().set("gdpr_request", true);
        settings().set("gdpr_consent", true);
        u::load();
        EXPECT_EQ(u::state().use_android_plugins, c.android_plugins) << c.target;
        EXPECT_EQ(u::state().gdpr_request, c.gdpr_request) << c.target << c.debug;
        EXPECT_EQ(u::state().gdpr_consent, c.gdpr_consent) << c.target << c.debug;
        EXPECT_TRUE(u::state().vungle_restrict_device_id);
    }
    // gdpr_request is not set again after this start, so its false also shows that the true from
    // the loop above does not carry over.
    start("play", true);
    settings().set("gdpr_consent", "yes");  // only the boolean true counts
    u::load();
    EXPECT_FALSE(u::state().gdpr_request);
    EXPECT_FALSE(u::state().gdpr_consent);
}

TEST_F(AdsUtils, TestDevicesPerStore) {
    start("amazon");
    u::load();
    const Value play = u::get_test_devices("play");
    const Value itunes = u::get_test_devices("itunes");
    // The play list holds 128 entries but 126 distinct ids, as the set sizes below show, so
    // repeats are kept in the list. The itunes list has no repeats.
    ASSERT_EQ(play.size(), 128u);
    ASSERT_EQ(itunes.size(), 31u);
    std::set<std::string> play_ids, itunes_ids;
    for (const auto& id : play.items()) {
        // Case matters here: play ids are upper-case hex and itunes ids lower-case, 32 digits
        // each.
        EXPECT_TRUE(std::regex_match(id.as_text(), std::regex("[0-9A-F]{32}"))) << id.as_text();
        play_ids.insert(id.as_text());
    }
    for (const auto& id : itunes.items()) {
        EXPECT_TRUE(std::regex_match(id.as_text(), std::regex("[0-9a-f]{32}"))) << id.as_text();
        itunes_ids.insert(id.as_text());
    }
    EXPECT_EQ(play_ids.size(), 126u);
    EXPECT_EQ(itunes_ids.size(), 31u);
    // The target's own list by default; amazon and huawei devices are play devices.
    EXPECT_EQ(u::get_test_devices(), play);
    EXPECT_EQ(u::get_test_devices("huawei"), play);
    // A store without test devices and an unknown name both give nil, not an empty list, so
    // callers have to test for nil.
    for (const char* store : {"windows", "calvina", "nowhere"}) EXPECT_TRUE(u::get_test_devices(store).is_nil());
    start("calvina");
    u::load();
    EXPECT_TRUE(u::get_test_devices().is_nil());
}

// Starts analytics and then empties the record of sent calls, so that whatever the start itself
// sent is not taken for a test's event. A failed start ends SetUp with a fatal failure, and the
// test body is then not run.
struct AdsLog : ads_test::AdsTest {
    void SetUp() override {
        start("play");
        ASSERT_TRUE(utils::init_firebase_analytics());
        analytics::sent().firebase.clear();
    }
    // Returns the logEvent calls since the last look, in order, and clears the record. Each call
    // therefore covers just the steps since the one before, which lets a loop check its cases one
    // by one.
    static std::vector<Value> events() {
        std::vector<Value> out;
        for (const auto& c : analytics::sent().firebase)
            if (c["call"].as_text() == "logEvent")
                out.push_back(Value::record({{"name", c["name"]}, {"params", c["params"]}}));
        analytics::sent().firebase.clear();
        return out;
    }
};

Value event(const char* name, Value params) { return Value::record({{"name", name}, {"params", std::move(params)}}); }

// A network's display gives two events: the action under its own name, then ad_displayed with the
// ad_type taken from it, as interstitial from interstitial_displayed. Clicks on full-screen ads
// and finished rewards give one. Loads, banner clicks, a missing category, an action that is not
// text and a record that is no table give none.
TEST_F(AdsLog, OnlyDisplaysClicksAndRewardsReachAnalytics) {
    struct Case {
        Value record;
        std::vector<Value> sent;
    };
    // The label is in each record built here but in no expected event: the category travels on as
    // network, and the label stays behind.
    auto rec = [](Value category, Value action) {
        return Value::record({{"category", std::move(category)}, {"action", std::move(action)}, {"label", "x"}});
    };
    const Case cases[] = {
        {rec("ads_admob", "interstitial_displayed"),
         {event("interstitial_displayed", Value::record({{"network", "ads_admob"}})),
          event("ad_displayed", Value::record({{"network", "ads_admob"}, {"ad_type", "interstitial"}}))}},
        {rec("ads_vungle", "rewarded_displayed"),
         {event("rewarded_displayed", Value::record({{"network", "ads_vungle"}})),
          event("ad_displayed", Value::record({{"network", "ads_vungle"}, {"ad_type", "rewarded"}}))}},
        // The house ads are no network ad.
        {rec("ads_kavuro", "interstitial_displayed"),
         {event("interstitial_displayed", Value::record({{"network", "ads_kavuro"}}))}},
        {rec("ads_admob", "rewarded_finished"),
         {event("rewarded_finished", Value::record({{"network", "ads_admob"}}))}},
        {rec("ads_admob", "interstitial_clicked"),
         {event("interstitial_clicked", Value::record({{"network", "ads_admob"}}))}},
        {rec("ads_admob", "rewarded_clicked"), {event("rewarded_clicked", Value::record({{"network", "ads_admob"}}))}},
        {rec("ads_admob", "interstitial_loaded"), {}},
        {rec("ads_admob", "banner_clicked"), {}},
        {rec("ads_admob", "init"), {}},
        {rec(Value(), "interstitial_displayed"), {}},
        {rec("ads_admob", Value()), {}},
        {rec("ads_admob", false), {}},
        {rec("ads_admob", Value::record({{"a", 1}})), {}},
        {rec("ads_admob", 5), {}},
        {Value(), {}},
        {Value("interstitial_displayed"), {}},
    };
    for (const auto& c : cases) {
        u::log(c.record);
        EXPECT_EQ(events(), c.sent) << eng::to_json(c.record);
    }
}

TEST_F(AdsLog, NothingLeavesWithoutAdsOrWithLoggingOff) {
    const Value displayed = Value::record({{"category", "ads_admob"}, {"action", "interstitial_displayed"}});
    settings().set("lib_ads_logging_disabled", true);
    u::log(displayed);
    EXPECT_TRUE(events().empty());
    // The first switch is taken back before the second is tried, so each is shown to stop the
    // events on its own. With both open again, the display gives its usual two.
    settings().erase("lib_ads_logging_disabled");
    settings().set("showAds", false);
    u::log(displayed);
    EXPECT_TRUE(events().empty());
    settings().set("showAds", true);
    u::log(displayed);
    EXPECT_EQ(events().size(), 2u);
}

TEST_F(AdsLog, DebugLinesNameTheDroppedAction) {
    settings().set("debug", true);
    // Drops what was printed so far, so that the two lines expected below come from this one log()
    // call: first the record, then the reason it was not sent.
    eng::console().take();
    u::log(Value::record({{"category", "ads_admob"}, {"action", "interstitial_loaded"}}));
    auto lines = eng::console().take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(LIB_ADS_UTILS \(\d+\): log: .*interstitial_loaded.*)")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(
        lines[1],
        std::regex(R"(LIB_ADS_UTILS \(\d+\): event not logged \(not on list\): interstitial_loaded ads_admob)")))
        << lines[1];
}

}  // namespace
