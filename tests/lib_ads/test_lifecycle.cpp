// The ad core's life on the virtual clock: the disabled exits, the first start, the settings
// cache and its refresh age, the server's replies, the adapters' staggered start, the preload
// timers, suspends, exit, remove_ads and the debug parameters. Every request goes to the
// in-process transport (addresses on 127.0.0.1); the networks are scripted adapters.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/log.hpp"
#include "engine/native.hpp"
#include "engine/net.hpp"
#include "engine/plugins.hpp"
#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/utils.hpp"
#include "engine/url.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "lib_ads/scripted_adapter.hpp"
#include "tests/lib_ads/ads_test.hpp"

using eng::Value;
using lib_ads::state;
using lib_ads::Unit;

namespace {

// Stored as web_host by begin() and built into kSettingsUrl below, so the address the core asks
// and the address the transport has a script for stay the same.
constexpr const char* kHost = "127.0.0.1:8765";
// The bare address without a query. Replies are scripted under it, while a sent request has
// "?app=...&as=0" appended.
const std::string kSettingsUrl = std::string("https://") + kHost + "/ads/get_settings_v3.php";

// A server document for the "play" store: AdMob first, then a house ad, version 31.
Value server_doc(const char* uh = "6") {
    // The priorities differ in type on purpose: AdMob's is the text "1", the house ad's the number
    // 2, so the caching test can see the text turned into a number. The text "90" in tba ends up
    // as 90 in MIN_TIME_BETWEEN_ADS.
    Value d = eng::parse_json(R"({"a": "mivoria", "h": "new_patient", "tba": "90", "s": {"play": [
        {"p": "admob", "pid": "unit-1", "sid": "app-1", "ty": "interstitial", "pr": "1", "v": "31"},
        {"p": "kavuro", "pid": "17", "sid": "17", "ty": "interstitial", "pr": 2, "v": "31"}]}})");
    // A null uh leaves the field out altogether, which the refresh test uses for a document that
    // gives no refresh age.
    if (uh) d.set("uh", uh);
    return d;
}

// Shared set-up for the tests below. A test calls begin(), then prepares files, settings and
// replies, then calls lib_ads::load() and moves the virtual clock with run_to(). A test with
// several cases calls begin() again for each one.
struct Lifecycle : ads_test::AdsTest {
    // Filled together with event_ms by the listener in begin(), so index i in one belongs to index
    // i in the other.
    std::vector<Value> events;  // lib_ads_v2_event, in order
    std::vector<double> event_ms;
    // Not owned, and null until begin() has run, so reply() must come after begin().
    eng::ScriptedTransport* net = nullptr;
    std::map<std::string, std::shared_ptr<lib_ads::ScriptedAdapter>> adapters;
    // Tests read this with operator[], so an adapter that was never started shows up as an empty
    // list.
    std::map<std::string, std::vector<double>> init_ms;  // when each adapter's init was called

    // A target's run before the core loads: the settings, the scripted networks and transport.
    void begin(const std::string& target = "play", bool debug = false, bool device = true) {
        // Tests with case tables call begin() once per case, and their counts and times must not
        // carry over from the case before.
        events.clear();
        event_ms.clear();
        init_ms.clear();
        adapters.clear();
        // The tests give run_to() times counted from zero after each begin(), so they rely on
        // start() putting the virtual clock back. Changes to the settings follow it, here and in
        // the tests.
        start(target, debug, device);
        settings().set("web_host", kHost);
        net = &eng::use_scripted_transport();
        // An adid_removed flag left from an earlier round would make the core keep its stored id,
        // so each round begins with an empty session.
        frame::session() = Value::record();
        // Registered before the test calls load(), so the first event is caught too. The time is
        // taken inside the listener, which makes it the moment of dispatch and not the moment the
        // test looks.
        eng::rt().events.add("lib_ads_v2_event", [this](const Value& e) {
            events.push_back(e);
            event_ms.push_back(eng::rt().now_ms());
        });
        // Both networks get a scripted adapter whose init is wrapped: the wrapper notes the time
        // and then passes the parameters on, so the adapter still behaves as scripted.
        for (const char* id : {"kavuro", "admob"}) {
            auto h = lib_ads::install_scripted_adapter(id, Value::record());
            auto a = h->adapter();
            // The original init is copied out before the member is replaced. The wrapper would
            // call itself without end if it went through a->init.
            auto inner = a->init;
            std::string p = id;
            a->init = [this, inner, p](const Value& params) {
                init_ms[p].push_back(eng::rt().now_ms());
                inner(params);
            };
            adapters[id] = h;
        }
    }
    void reply(const Value& doc, int status = 200) {
        eng::ScriptedTransport::Reply r;
        r.status = status;
        // A text value goes out as it stands, which allows bodies that are no settings document,
        // such as an HTML page. Anything else is written as JSON.
        r.body = doc.is_text() ? doc.as_text() : eng::to_json(doc);
        net->script(kSettingsUrl, r);
    }
    // Writes the cache file directly, as if an earlier run had stored it. No stamp is written with
    // it, so a test that wants the cache to count as fresh also calls last_update().
    static void cache(const Value& doc) { utils::saveTable(doc, lib_ads::kSettingsFile); }
    // A stamp that is `ago` seconds old when the auto-init reads it, one second from now.
    static void last_update(double ago) {
        // The added second is the wait between load() and the auto-init. With the wall clock at W,
        // last_update(21600) stores W + 1 - 21600, and the init at W + 1 finds an age of exactly
        // 21600. A negative value gives a stamp in the future.
        const double at_init = double(eng::rt().wall_seconds() + 1);
        utils::saveTable(Value::record({{"last_update", at_init - ago}}), lib_ads::kDataFile);
    }
    // Takes an absolute time on the virtual clock, while advance() takes a distance: at 1000,
    // run_to(1100) advances by 100. The times within one round must therefore rise.
    static void run_to(double ms) { eng::rt().advance(ms - eng::rt().now_ms()); }
    static std::vector<std::string> settings_requests() {
        std::vector<std::string> out;
        // Requests to other addresses are left out, so a test that redirects the download has to
        // look at take_sent_requests() itself.
        for (auto& u : eng::take_sent_requests())
            if (u.find("/ads/get_settings_v3.php") != std::string::npos) out.push_back(u);
        return out;
    }
    // Without a result, events of the phase count whatever their result is. The phase "init" needs
    // the distinction, as it reports both "initialized" and "ads_disabled".
    int count(const char* phase, const char* result = nullptr) const {
        return int(std::count_if(events.begin(), events.end(), [&](const Value& e) {
            return e["phase"].as_text() == phase && (!result || e["result"].as_text() == result);
        }));
    }
    // When the document was last applied (its "initialized" event); -1 when never.
    double applied_ms() const {
        // Walks backwards to find the latest application. The index is unsigned, so it is compared
        // before it is lowered: two events give i = 1, then 0, then the end, and an empty list
        // ends at once.
        for (size_t i = events.size(); i-- > 0;)
            if (events[i]["result"].as_text() == "initialized") return event_ms[i];
        return -1;
    }
    // Writes the interstitial hooks in the order the core would walk them, for example
    // "admob/unit-1 kavuro/17". The word "none" means the unit has no entry at all.
    static std::string road() {
        std::string out;
        auto it = state().road_map.find(Unit::interstitial);
        if (it == state().road_map.end()) return "none";
        for (const auto& h : it->second.hooks)
            out += (out.empty() ? "" : " ") + h["p"].as_text() + "/" + h["pid"].as_text();
        return out;
    }
    // Looks at the core's own set, which stays unset until a document has been applied, hence the
    // first check. lib_ads::can_serve() is the public question and is tested beside it.
    static bool servable(Unit u) { return state().can_serve_ads && state().can_serve_ads->count(u); }
};

// --- Targets without ads -----------------------------------------------------------------------------

TEST_F(Lifecycle, TargetsWithoutAdsOnlyAnnounceItOnceAfterOneSecond) {
    // The last flag erases ads_provider_mode before load(), which gives the third reason for
    // staying off.
    struct Case {
        const char* target;
        bool device;
        bool drop_provider_mode;
        const char* info;
    };
    // Three separate reasons lead to the same result "ads_disabled", and info tells them apart: a
    // target without ads, the simulator, and a missing provider mode.
    const Case cases[] = {
        {"calvina", true, false, "ads_disabled"},   {"amazon", true, false, "ads_disabled"},
        {"windows", true, false, "ads_disabled"},   {"play", false, false, "is_simulator"},
        {"itunes", false, false, "is_simulator"},   {"play", true, true, "no_provider_mode"},
        {"itunes", true, true, "no_provider_mode"},
    };
    for (const auto& c : cases) {
        begin(c.target, false, c.device);
        if (c.drop_provider_mode) settings().erase("ads_provider_mode");
        lib_ads::load();
        // One millisecond before the auto-init is due, to pin the delay at exactly one second.
        run_to(999);
        EXPECT_TRUE(events.empty()) << c.target;
        run_to(1000);
        ASSERT_EQ(events.size(), 1u) << c.target << " " << c.info;
        // The whole record is compared, so an additional or missing field in the event fails the
        // test as well.
        EXPECT_EQ(events[0],
                  Value::record(
                      {{"phase", "init"}, {"result", "ads_disabled"}, {"info", c.info}, {"name", "lib_ads_v2_event"}}))
            << c.target;
        const auto lines = eng::console().take();
        const bool warned = std::find(lines.begin(), lines.end(),
                                      "WARNING: LIB_ADS NOT AVAILABLE ON SIMULATOR! EXITING ...") != lines.end();
        EXPECT_EQ(warned, !c.device) << c.target;
        // Two minutes is far beyond the preload delays, so a late retry, request or timer would
        // have shown itself by now.
        run_to(120000);
        EXPECT_EQ(events.size(), 1u) << c.target;
        EXPECT_TRUE(settings_requests().empty()) << c.target;
        EXPECT_FALSE(state().initialized) << c.target;
        EXPECT_TRUE(state().preload_timers.empty()) << c.target;
        EXPECT_FALSE(utils::fileExists(lib_ads::kDataFile)) << c.target;
        EXPECT_FALSE(frame::session().has("adid_removed")) << c.target;
        // A later init tries again, with the same answer.
        lib_ads::init();
        EXPECT_EQ(events.size(), 2u) << c.target;
        EXPECT_EQ(events[1]["info"].as_text(), c.info) << c.target;
    }
}

// --- The first start ---------------------------------------------------------------------------

TEST_F(Lifecycle, FirstStartAsksTheServerAndOnFailureAppliesTheDefault) {
    begin("play");
    auto utils_plugin = std::make_shared<eng::SimulatedPlugin>();
    // A fixed id lets the test recognise the stored one as newly made. The count at the end shows
    // it was asked for once.
    utils_plugin->set_result("get_random_UUID", "6f1c2d3e-uuid");
    eng::install_plugin(eng::plugin_names::kNativeUtils, utils_plugin);
    // An id from an earlier run. The session from begin() has no adid_removed flag, so the first
    // init must replace this one.
    utils::saveTable(Value::record({{"adid", "old-id"}}), lib_ads_utils::ADID_FILENAME);
    lib_ads::load();
    EXPECT_EQ(utils_plugin->calls_of("SetDebugMode").size(), 1u);

    run_to(1000);
    ASSERT_GE(events.size(), 1u);
    EXPECT_EQ(events[0]["phase"].as_text(), "pre_init");
    EXPECT_EQ(event_ms[0], 1000);
    EXPECT_TRUE(state().initialized);
    // The old id is gone for good and a new one stored; the session remembers it was done.
    EXPECT_EQ(utils::loadTable(lib_ads_utils::ADID_FILENAME)["adid"].as_text(), "6f1c2d3e-uuid");
    EXPECT_EQ(utils::loadTable("session.dat")["adid_removed"], Value(true));
    // Read before the clock moves on, so this is the request sent by the init at 1000.
    auto sent = settings_requests();
    ASSERT_EQ(sent.size(), 1u);
    // The full address is compared, so the order of the parameters matters too. The two version
    // texts are percent-encoded because they come from the engine and may hold characters a query
    // cannot carry as they are.
    EXPECT_EQ(sent[0], kSettingsUrl + "?app=mivoria&store=play&version=22&app_version=1.34&app_version_string=" +
                           eng::percent_encode(eng::app_version()) +
                           "&build=" + eng::percent_encode(eng::engine_build()) + "&api=30&as=0");

    // Nothing is scripted for the address: a transport error, so the default is applied.
    run_to(1100);
    // The failure arrives some time after the request, so the moment of application is taken from
    // the event and later times are counted from it.
    const double t = applied_ms();
    ASSERT_GE(t, 1000);
    // The built-in default puts the house ad first, the reverse of server_doc(), which is how the
    // tests can tell which document was applied. The AdMob id comes from the target's own
    // settings.
    EXPECT_EQ(road(), "kavuro/17 admob/" + settings()["ads_admob_interstitial_id_play"].as_text());
    EXPECT_FALSE(utils::fileExists(lib_ads::kDataFile)) << "a transport error stamps nothing";
    EXPECT_FALSE(utils::fileExists(lib_ads::kSettingsFile));
    // One millisecond short of the first preload. The house ad starts at t, AdMob one second
    // later, and that second is added to the base delay of 7 s, so the timer fires at t + 8000.
    run_to(t + 7999);
    EXPECT_EQ(init_ms["kavuro"], std::vector<double>{t});
    EXPECT_EQ(init_ms["admob"], std::vector<double>{t + 1000});
    EXPECT_FALSE(servable(Unit::interstitial));
    EXPECT_FALSE(lib_ads::can_serve(Unit::interstitial));
    run_to(t + 8000);
    EXPECT_TRUE(lib_ads::can_serve(Unit::interstitial)) << "7 s plus the one second of the second adapter";
    // Units without hooks get no timer and never become servable.
    EXPECT_EQ(state().preload_timers.size(), 1u);
    EXPECT_TRUE(state().preload_timers.count(Unit::interstitial)) << "a fired timer keeps its slot";
    // A minute later the units without hooks are checked again, so a merely late timer would be
    // noticed.
    run_to(t + 60000);
    EXPECT_FALSE(servable(Unit::video));
    EXPECT_FALSE(servable(Unit::banner));
    EXPECT_EQ(utils_plugin->calls_of("get_random_UUID").size(), 1u);
}

TEST_F(Lifecycle, TheNativeUtilitiesOnlyInTheMakersBuildsOnADevice) {
    struct Case {
        const char* what;
        bool device;
        const char* key;
        Value value;
        bool loaded;
    };
    // A null key leaves the settings as begin() made them. The row with the value false shows that
    // the switch is judged by its value and not by its presence.
    const Case cases[] = {
        {"device", true, nullptr, Value(), true},
        {"simulator", false, nullptr, Value(), false},
        {"turned off", true, "nativeutils_disabled", Value(true), false},
        {"off is false", true, "nativeutils_disabled", Value(false), true},
        {"not the maker's build", true, "velmoEnterprise", Value(false), false},
    };
    for (const auto& c : cases) {
        begin("play", false, c.device);
        if (c.key) settings().set(c.key, c.value);
        // The plug-in is installed even where it must not be loaded, so that a missing
        // SetDebugMode call comes from the core's decision and not from a missing plug-in.
        auto nu = std::make_shared<eng::SimulatedPlugin>();
        eng::install_plugin(eng::plugin_names::kNativeUtils, nu);
        lib_ads::load();
        EXPECT_EQ(bool(state().nativeutils), c.loaded) << c.what;
        EXPECT_EQ(nu->calls_of("SetDebugMode").size(), c.loaded ? 1u : 0u) << c.what;
    }
}

TEST_F(Lifecycle, AnInstallThatHasDroppedItsOldIdKeepsTheStoredOne) {
    begin("play");
    // Set after begin(), which empties the session. The flag says the old id was already dropped,
    // so the id in the file is a newer one and must survive.
    frame::session().set("adid_removed", true);
    auto nu = std::make_shared<eng::SimulatedPlugin>();
    nu->set_result("get_random_UUID", "fresh");
    eng::install_plugin(eng::plugin_names::kNativeUtils, nu);
    utils::saveTable(Value::record({{"adid", "kept-id"}}), lib_ads_utils::ADID_FILENAME);
    lib_ads::load();
    run_to(1000);
    EXPECT_EQ(utils::loadTable(lib_ads_utils::ADID_FILENAME)["adid"].as_text(), "kept-id");
    EXPECT_TRUE(nu->calls_of("get_random_UUID").empty());
    // Without the plug-in and without an id, none is made.
    begin("play");
    lib_ads::load();
    run_to(1000);
    EXPECT_FALSE(utils::fileExists(lib_ads_utils::ADID_FILENAME));
    EXPECT_FALSE(lib_ads_utils::state().ADID);
}

// Follows a good reply through its whole path: checked, stored with numbers for priorities,
// stamped with the time, read back from the file and applied.
TEST_F(Lifecycle, AValidReplyIsCachedWithNumericPrioritiesStampedAndApplied) {
    begin("play");
    reply(server_doc());
    lib_ads::load();
    run_to(1000);
    // Taken at the moment of the request. The reply is in by 1100, within the same second of the
    // wall clock, so the stamp must equal this value.
    const long long asked = eng::rt().wall_seconds();
    run_to(1100);
    ASSERT_GT(applied_ms(), 0);
    EXPECT_EQ(utils::loadTable(lib_ads::kDataFile), Value::record({{"last_update", double(asked)}}));
    const Value cached = utils::loadTable(lib_ads::kSettingsFile);
    EXPECT_EQ(cached["s"]["play"].at(0)["pr"], Value(1)) << "the text priority is stored as a number";
    EXPECT_EQ(state().settings, cached) << "the applied document is the file read back";
    // Unlike the priority, the version keeps the type it was sent with, a text.
    EXPECT_EQ(lib_ads::get_settings_version(), Value("31"));
    EXPECT_EQ(road(), "admob/unit-1 kavuro/17");
    // From "tba": "90" in the document. Without a document that sets it, the value is 60, as the
    // debug parameter test shows.
    EXPECT_EQ(state().MIN_TIME_BETWEEN_ADS, 90);
    EXPECT_EQ(count("init", "initialized"), 1);
}

// --- The refresh rule --------------------------------------------------------------------------------

TEST_F(Lifecycle, TheCachedReplyIsAskedAgainOnlyWhenUhHoursOld) {
    struct Case {
        std::optional<double> age;  // seconds since last_update; none: no stamp
        const char* uh;             // the cached document's uh; null: none
        bool debug;
        bool asks;
    };
    // The limit is uh times 3600: "6" gives 21600, where 21599 is still fresh and 21600 is not.
    // The distance counts in both directions, so a stamp 21600 s in the future asks as well. A
    // missing stamp, a missing uh or the unreadable "abc" also asks, and a debug build does so
    // even after 10 s.
    const Case cases[] = {
        {21599, "6", false, false},       {21600, "6", false, true},
        {-21599, "6", false, false},      {-21600, "6", false, true},
        {std::nullopt, "6", false, true}, {10, nullptr, false, true},
        {10, "abc", false, true},         {10, "6", true, true},
        {3599, "1", false, false},
    };
    for (const auto& c : cases) {
        begin("play", c.debug);
        cache(server_doc(c.uh));
        if (c.age) last_update(*c.age);
        lib_ads::load();
        run_to(1000);
        const std::string what =
            std::to_string(c.age.value_or(-1)) + " uh " + (c.uh ? c.uh : "-") + (c.debug ? " debug" : "");
        EXPECT_EQ(settings_requests().size(), c.asks ? 1u : 0u) << what;
        // Without a request the cached document is applied at once, inside init.
        EXPECT_EQ(applied_ms() == 1000, !c.asks) << what;
        // Where a request was sent, nothing is scripted to answer it, so the road is checked just
        // for the cases that use the cache directly.
        if (!c.asks) {
            EXPECT_EQ(road(), "admob/unit-1 kavuro/17") << what;
        }
    }
}

// --- Replies that bring no document ------------------------------------------------------------------

TEST_F(Lifecycle, ARepliesWithoutADocumentKeepTheLoadedOne) {
    // The road is a bare pointer. For the default it points into house_default, which therefore
    // has to outlive the table.
    struct Case {
        const char* what;
        bool transport_error;
        int status;
        Value body;
        bool with_cache;  // an old cached document (version 31) instead of none
        bool stamped;
        const char* road;
    };
    // Built from fresh "play" settings, because the table is made before the first begin() of this
    // test.
    const std::string house_default =
        "kavuro/17 admob/" + frame::build_settings("play", {})["ads_admob_interstitial_id_play"].as_text();
    // A valid document in all but its app name, so a rejection can be due to nothing else.
    Value other_app = server_doc();
    other_app.set("a", "another_game");
    const Case cases[] = {
        {"transport error", true, 0, Value(), false, false, house_default.c_str()},
        {"error page", false, 200, Value("<html>busy</html>"), false, true, house_default.c_str()},
        {"another app's document", false, 200, other_app, false, true, house_default.c_str()},
        {"status 500", false, 500, server_doc(), false, true, house_default.c_str()},
        {"error page over a cache", false, 200, Value("{}"), true, true, "admob/unit-1 kavuro/17"},
        {"transport error over a cache", true, 0, Value(), true, false, "admob/unit-1 kavuro/17"},
    };
    for (const auto& c : cases) {
        begin("play");
        if (c.with_cache) {
            cache(server_doc());
            // Exactly the limit for uh "6", so a request is due although a cached document exists.
            last_update(21600);
        }
        // A transport error is produced by scripting nothing for the address, as in the
        // first-start test.
        if (!c.transport_error) reply(c.body, c.status);
        lib_ads::load();
        run_to(1000);
        const long long asked = eng::rt().wall_seconds();
        run_to(1100);
        ASSERT_EQ(count("init", "initialized"), 1) << c.what;
        EXPECT_EQ(road(), c.road) << c.what;
        // Without a stamp file this compares as unequal to the time of asking, and an old stamp
        // left in place does too. Both count as not stamped.
        const Value stamp = utils::loadTable(lib_ads::kDataFile)["last_update"];
        EXPECT_EQ(stamp == Value(double(asked)), c.stamped) << c.what << " " << stamp.to_string();
        // An answer from the server counts as asked even when it is useless, so the next init does
        // not ask again at once. A transport error leaves the request due.
        EXPECT_EQ(lib_ads::should_update_settings(), !c.stamped) << c.what << ": asked again at the next init";
        // A rejected reply neither creates the cache file nor removes an existing one.
        EXPECT_EQ(utils::fileExists(lib_ads::kSettingsFile), c.with_cache) << c.what;
    }
}

TEST_F(Lifecycle, AnInvalidDefaultIsNeverApplied) {
    // The built-in default has no list for "amazon"; with ads switched on there a failed request
    // leaves the core initialised with nothing to serve.
    begin("amazon");
    // Both switches are needed to get past the disabled exits, since "amazon" otherwise stops with
    // "ads_disabled".
    settings().set("showAds", true);
    settings().set("ads_provider_mode", "config");
    lib_ads::load();
    run_to(5000);
    EXPECT_EQ(count("pre_init"), 1);
    EXPECT_EQ(count("init", "initialized"), 0);
    EXPECT_TRUE(state().initialized);
    EXPECT_TRUE(state().road_map.empty());
    EXPECT_FALSE(state().can_serve_ads);
}

TEST_F(Lifecycle, WithoutStoreOrAppIdNothingIsAsked) {
    for (const char* key : {"targetPlatform", "more_games_app_id"}) {
        begin("play");
        lib_ads::load();
        // Erased after load() and before the auto-init one second later, so the lack is met when
        // the request is about to be built.
        settings().erase(key);
        run_to(5000);
        EXPECT_TRUE(settings_requests().empty()) << key;
        EXPECT_TRUE(state().initialized) << key;
        EXPECT_EQ(count("init", "initialized"), 0) << key;
        // Showing an ad on a core that is initialised but has no document must return false and
        // not fail.
        EXPECT_FALSE(lib_ads::show_interstitial("new_patient")) << key;
    }
}

// --- The query ------------------------------------------------------------------------------------

TEST_F(Lifecycle, TheQueryNamesTheAndroidApiOnlyOnAndroidAndTheAgeSwitch) {
    struct Case {
        const char* target;
        Value coppa;
        bool api;
        const char* as;
    };
    // The last parameter is "1" just for the boolean false or the text "false". An unset switch,
    // true and the text "no" all give "0".
    const Case cases[] = {
        {"play", Value(), true, "0"},        {"itunes", Value(), false, "0"},  {"play", Value(false), true, "1"},
        {"play", Value("false"), true, "1"}, {"play", Value(true), true, "0"}, {"play", Value("no"), true, "0"},
    };
    for (const auto& c : cases) {
        begin(c.target);
        lib_ads::load();
        if (!c.coppa.is_nil()) frame::session().set("coppa", c.coppa);
        // The address is built directly, without waiting for the init, so no reply or clock is
        // involved.
        const std::string url = lib_ads::settings_request_url();
        EXPECT_EQ(url.find("&api=30&") != std::string::npos, c.api) << url;
        // The age switch is the last parameter and its value has one digit, so the final five
        // characters are "&as=" and the value.
        EXPECT_EQ(url.substr(url.size() - 5), std::string("&as=") + c.as) << url;
        EXPECT_NE(url.find(std::string("store=") + c.target + "&"), std::string::npos) << url;
    }
}

// --- The adapters' stagger and the preload delays -------------------------------------------------

TEST_F(Lifecycle, EveryApplicationStartsTheAdaptersAgainAndRaisesThePreloadDelays) {
    begin("play");
    cache(server_doc());
    // Ten seconds old is fresh for uh "6", so the document is applied inside the init at 1000 and
    // the times below are exact.
    last_update(10);
    lib_ads::load();
    run_to(1000);
    ASSERT_EQ(applied_ms(), 1000);
    // The base of 7 s plus one second for the second adapter. The same second raises the video
    // delay from 5 to 6 and the banner delay from 1 to 2.
    EXPECT_EQ(state().PRELOAD_AFTER_TIME[Unit::interstitial], 8);
    EXPECT_EQ(state().PRELOAD_AFTER_TIME[Unit::video], 6);
    EXPECT_EQ(state().PRELOAD_AFTER_TIME[Unit::banner], 2);
    EXPECT_EQ(state().PRELOAD_AFTER_TIME[Unit::panel], 6);
    run_to(1500);
    // Applied again half-way through the start: the pending start is dropped and both begin anew.
    lib_ads::on_settings_updated();
    // The stagger is added to the present value and not to the base, so applying again gives 8 + 1
    // = 9.
    EXPECT_EQ(state().PRELOAD_AFTER_TIME[Unit::interstitial], 9);
    // The first application's timer would have fired at 1000 + 8000 = 9000. The new one is due at
    // 1500 + 9000 = 10500, so this point lies after the first and just before the second.
    run_to(1500 + 8999);
    EXPECT_FALSE(servable(Unit::interstitial)) << "the first application's timer is gone";
    run_to(1500 + 9000);
    EXPECT_EQ(init_ms["admob"], (std::vector<double>{1000, 1500})) << "admob first in this document";
    // The house ad was due at 2000 from the first application. That start was dropped, and the one
    // at 1500 + 1000 remains.
    EXPECT_EQ(init_ms["kavuro"], (std::vector<double>{2500}));
    EXPECT_TRUE(servable(Unit::interstitial));
    EXPECT_TRUE(lib_ads::is_provider_ready("kavuro"));
}

TEST_F(Lifecycle, APreloadTimerFiringAfterTheCoreStoppedDoesNothing) {
    // The core stops being initialised with its first preload timers pending: when they fire
    // no unit becomes servable, no walk runs and the banner frame the core had hidden for a
    // full-screen ad stays hidden.
    begin("play");
    settings().set("banners_disabled", false);
    Value doc = server_doc();
    Value hooks = doc["s"]["play"];
    // Adds a banner hook, since a unit without hooks gets no timer and the case is about the
    // banner as well. The list is then put back level by level, into the stores and those into the
    // document.
    hooks.push(eng::parse_json(R"({"p": "admob", "pid": "b-1", "ty": "banner", "pr": 3})"));
    Value stores = doc["s"];
    stores.set("play", hooks);
    doc.set("s", stores);
    cache(doc);
    last_update(10);
    lib_ads::load();
    run_to(1000);
    ASSERT_EQ(applied_ms(), 1000);
    ASSERT_TRUE(state().banner_bg);
    EXPECT_TRUE(state().banner_bg->isVisible);
    lib_ads::hide_banner(false, true);
    ASSERT_FALSE(state().banner_bg->isVisible);
    ASSERT_FALSE(state().preload_timers.empty());
    // The flag is cleared directly because remove_ads() would also cancel the timers, and here
    // they have to fire.
    state().initialized = false;
    run_to(20000);  // past every unit's first preload (banner at 3 s, interstitial at 9 s)
    for (Unit u : {Unit::banner, Unit::interstitial, Unit::video, Unit::panel})
        EXPECT_FALSE(servable(u)) << lib_ads::unit_name(u);
    EXPECT_FALSE(state().banner_bg->isVisible);
    // With the flag back, a refusal from can_serve() must come from the units never having become
    // servable, not from the core being stopped.
    state().initialized = true;
    EXPECT_FALSE(lib_ads::can_serve(Unit::interstitial));
    EXPECT_FALSE(lib_ads::can_serve(Unit::banner));
}

TEST_F(Lifecycle, PreloadDelaysFromTheSettings) {
    struct Case {
        const char* key;
        Value value;
        double interstitial, video, banner;
    };
    // The first row holds the base delays of 7, 5 and 1 s. Mediation raises interstitials and
    // videos but not banners, a delay of its own changes one unit alone, and the text "4" is taken
    // as a number.
    const Case cases[] = {
        {nullptr, Value(), 7, 5, 1},
        {"ironsource_mediation", Value(true), 10, 12, 1},
        {"preload_time_interstitial", Value(3), 3, 5, 1},
        {"preload_time_banner", Value("4"), 7, 5, 4},
    };
    for (const auto& c : cases) {
        begin("play");
        if (c.key) settings().set(c.key, c.value);
        // Checked right after load(), before a document is applied, because an application would
        // add its stagger to these values.
        lib_ads::load();
        EXPECT_EQ(state().PRELOAD_AFTER_TIME[Unit::interstitial], c.interstitial) << (c.key ? c.key : "-");
        EXPECT_EQ(state().PRELOAD_AFTER_TIME[Unit::video], c.video) << (c.key ? c.key : "-");
        EXPECT_EQ(state().PRELOAD_AFTER_TIME[Unit::banner], c.banner) << (c.key ? c.key : "-");
    }
}

TEST_F(Lifecycle, AnAdapterWithoutInitIsNeverStarted) {
    begin("play");
    // Replaces the scripted adapter from begin() with a bare one whose members, init among them,
    // are unset.
    lib_ads::install_adapter("admob", [] { return std::make_shared<lib_ads::Adapter>(); });
    cache(server_doc());
    last_update(10);
    lib_ads::load();
    run_to(20000);
    EXPECT_TRUE(init_ms["admob"].empty());
    EXPECT_FALSE(lib_ads::is_provider_ready("admob"));
    ASSERT_EQ(init_ms["kavuro"].size(), 1u);
    EXPECT_DOUBLE_EQ(init_ms["kavuro"][0], 1000) << "the only adapter started begins at once";
    // One startable adapter means no stagger, so the base of 7 s stays as it is.
    EXPECT_EQ(state().PRELOAD_AFTER_TIME[Unit::interstitial], 7);
}

// --- Suspend, resume, exit --------------------------------------------------------------------------

TEST_F(Lifecycle, AResumeAfterMoreThanTheLimitInitialisesAgain) {
    struct Case {
        bool debug;
        long long away;
        bool again;
    };
    // The limit is 3600 s, or 600 s in a debug build, and it must be exceeded: 3600 does nothing,
    // 3601 initialises again.
    const Case cases[] = {{false, 3600, false}, {false, 3601, true}, {true, 600, false}, {true, 601, true}};
    for (const auto& c : cases) {
        begin("play", c.debug);
        cache(server_doc());
        last_update(10);
        reply(server_doc());  // debug builds ask at every init
        lib_ads::load();
        run_to(10000);
        const double first = applied_ms();
        ASSERT_GT(first, 0);
        EXPECT_TRUE(servable(Unit::interstitial));
        eng::rt().events.system("applicationSuspend");
        // Moves the wall clock alone. The virtual clock stands still, so no timer fires during the
        // absence and the later run_to() times stay valid.
        eng::rt().move_wall_clock(c.away);
        eng::rt().events.system("applicationResume");
        const std::string what = std::to_string(c.away) + (c.debug ? " debug" : "");
        EXPECT_EQ(count("pre_init"), c.again ? 2 : 1) << what;
        // Initialising again takes servability away at once, and the unit has to wait for a new
        // preload timer.
        EXPECT_EQ(servable(Unit::interstitial), !c.again) << what;
        if (!c.again) continue;
        EXPECT_EQ(state().keep_banner_hidden, false) << "the core's own hide leaves the game's choice";
        run_to(10200);
        const double again = applied_ms();
        ASSERT_GT(again, first) << what;
        // The second application waits one second more: 7 s plus two staggers of one second.
        run_to(again + 8999);
        EXPECT_FALSE(servable(Unit::interstitial)) << what;
        run_to(again + 9000);
        EXPECT_TRUE(servable(Unit::interstitial)) << what;
        EXPECT_EQ(init_ms["admob"].size(), 2u) << what;
    }
}

TEST_F(Lifecycle, ExitCancelsEveryTimerAlsoAfterAnEarlyInit) {
    for (bool early : {false, true}) {
        begin("play");
        cache(server_doc());
        last_update(10);
        lib_ads::load();
        // The early case calls init() by hand at 300, before the auto-init at 1000. The stamp is
        // still fresh then, so the cached document is applied at that same moment.
        const double start = early ? 300 : 1000;
        run_to(start);
        if (early) lib_ads::init();
        ASSERT_EQ(applied_ms(), start) << early;
        // Half a second in, AdMob has started, while the house ad, due one second after the
        // application, is still waiting to be cancelled.
        run_to(start + 500);
        eng::rt().events.system("applicationExit");
        EXPECT_TRUE(state().preload_timers.empty()) << early;
        EXPECT_TRUE(state().provider_init_timers.empty()) << early;
        run_to(120000);
        EXPECT_EQ(count("pre_init"), 1) << early << ": the early init took the auto-init's place";
        EXPECT_EQ(init_ms["admob"].size(), 1u) << early;
        EXPECT_TRUE(init_ms["kavuro"].empty()) << early << ": its start was cancelled";
        EXPECT_FALSE(servable(Unit::interstitial)) << early;
    }
}

TEST_F(Lifecycle, AdaptersHearEverySystemEventFirstAlsoWhenTheCoreNeverInitialises) {
    // In the simulator the core stops at its warning; a loaded adapter still hears the events.
    begin("play", false, false);
    lib_ads::load();
    // The core does not get as far as starting adapters here, so the test loads one by hand to
    // have a receiver for the events.
    auto admob = lib_ads::load_adapter("admob");
    run_to(1000);
    eng::rt().events.system("applicationSuspend");
    eng::rt().events.system("applicationResume");
    auto calls = adapters["admob"]->calls_of("onSystemEvent");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]["type"].as_text(), "applicationSuspend");

    // On a device, at exit the adapters hear it before the core cancels its timers.
    begin("play");
    cache(server_doc());
    last_update(10);
    lib_ads::load();
    run_to(1200);
    size_t timers_seen = 0;
    auto a = lib_ads::load_adapter("admob");
    // The probe notes how many preload timers exist while the adapter is being told. One, the
    // interstitial's, shows that the core had not yet cleaned up.
    a->onSystemEvent = [&](const Value&) { timers_seen = state().preload_timers.size(); };
    eng::rt().events.system("applicationExit");
    EXPECT_EQ(timers_seen, 1u);
    EXPECT_TRUE(state().preload_timers.empty());
}

// --- init twice, remove_ads ----------------------------------------------------------------------------

TEST_F(Lifecycle, ASecondInitOnlyLogs) {
    begin("play", true);
    cache(server_doc());
    // Without this, a debug build would ask the server at init. The cached document is to be
    // applied instead.
    lib_ads::set_debug_params(Value::record({{"get_remote_settings_disabled", true}}));
    lib_ads::load();
    run_to(1000);
    // Throws away the lines of the first start, so the search below sees just what the second init
    // wrote.
    eng::console().take();
    lib_ads::init();
    EXPECT_EQ(count("pre_init"), 1);
    const auto lines = eng::console().take();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("LIB_ADS_V2") == 0 && l.find("lib_ads already initialized") != std::string::npos;
    }));
}

TEST_F(Lifecycle, RemoveAdsStopsTheLibraryForTheRun) {
    for (bool rewarded : {false, true}) {
        begin("play");
        settings().set("force_show_rewarded", rewarded);
        Value doc = server_doc();
        Value hooks = doc["s"]["play"];
        // The hook type "rewarded_video" is filed under Unit::video, which is the one unit left
        // when rewarded videos are kept.
        hooks.push(eng::parse_json(R"({"p": "admob", "pid": "rv-1", "ty": "rewarded_video", "pr": 3})"));
        Value s = doc["s"];
        s.set("play", hooks);
        doc.set("s", s);
        cache(doc);
        last_update(10);
        lib_ads::load();
        // Half-way through the start: AdMob began at 1000 and the house ad is still waiting for
        // 2000.
        run_to(1500);
        lib_ads::remove_ads();
        EXPECT_EQ(count("ads_removed"), 1) << rewarded;
        EXPECT_FALSE(frame::setting_true("showAds")) << rewarded;
        EXPECT_TRUE(state().keep_banner_hidden) << rewarded;
        if (!rewarded) {
            EXPECT_FALSE(state().initialized);
            for (const auto& r : state().providers_data) EXPECT_FALSE(r.lib || r.initialized) << r.provider;
            run_to(120000);
            EXPECT_EQ(init_ms["admob"].size(), 1u) << "nothing starts again";
            EXPECT_TRUE(state().preload_timers.empty());
            lib_ads::init();
            // remove_ads() turned showAds off, so a later init ends at the same exit as a target
            // without ads.
            EXPECT_EQ(events.back()["info"].as_text(), "ads_disabled");
        } else {
            // Back for rewarded videos only.
            EXPECT_EQ(count("pre_init"), 2);
            EXPECT_TRUE(state().initialized);
            ASSERT_EQ(state().road_map.size(), 1u);
            EXPECT_TRUE(state().road_map.count(Unit::video));
            // 5 s for videos, plus the first application's stagger (a single adapter adds none).
            run_to(1500 + 5999);
            EXPECT_FALSE(lib_ads::can_serve(Unit::video));
            // The video delay is 5 s plus 1 s from the application at 1000. The one at 1500 adds
            // nothing, so the unit is ready at 7500.
            run_to(1500 + 6000);
            EXPECT_TRUE(lib_ads::can_serve(Unit::video));
            EXPECT_FALSE(lib_ads::can_serve(Unit::interstitial));
        }
    }
}

TEST_F(Lifecycle, OldNamesCallTheirNewMembers) {
    begin("play");
    lib_ads::load();
    lib_ads::show_admob_banner(Value(false));
    EXPECT_TRUE(state().keep_banner_hidden);
    lib_ads::show_admob_banner(Value("yes"));
    EXPECT_TRUE(state().keep_banner_hidden) << "only true shows";
    lib_ads::hide_kidoz_panel();
    EXPECT_TRUE(state().keep_panel_hidden);
    // The call returns nil because nothing can be served yet, but it still clears the hidden flag
    // that hide_kidoz_panel() has just set.
    EXPECT_TRUE(lib_ads::load_kidoz_panel().is_nil()) << "not refused: the panel walk is not servable yet";
    EXPECT_FALSE(state().keep_panel_hidden);
    lib_ads::remove_banner();
    EXPECT_EQ(count("ads_removed"), 1);
}

// --- The ad-quality step ---------------------------------------------------------------------------

TEST_F(Lifecycle, TheAdQualityPlugInHoldsInitUntilItsListenerAnswers) {
    for (bool already : {false, true}) {
        begin("play", true);
        settings().set("ironsource_adquality", true);
        settings().set("ironsource_adquality_app_key", "aq-key");
        auto aq = std::make_shared<eng::SimulatedPlugin>();
        // Decides the branch: a plug-in that is already initialised lets the core go straight on,
        // otherwise the core calls its init and waits.
        aq->set_result("is_initialized", already);
        aq->set_result("init", Value());
        eng::install_plugin(eng::plugin_names::kAdQuality, aq);
        lib_ads::load();
        // Far past the auto-init at 1000, so a request still missing afterwards is being held back
        // and is not just late.
        run_to(5000);
        EXPECT_EQ(aq->calls_of("SetDebugMode").size(), 1u);
        if (already) {
            EXPECT_TRUE(aq->calls_of("init").empty());
            EXPECT_EQ(settings_requests().size(), 1u);
            continue;
        }
        ASSERT_EQ(aq->calls_of("init").size(), 1u);
        EXPECT_EQ(aq->calls_of("init")[0]["args"].at(0),
                  Value::record({{"app_key", "aq-key"}, {"log_level", "VERBOSE"}}));
        EXPECT_TRUE(settings_requests().empty()) << "init waits for the listener";
        auto cb = aq->last_callbacks("init");
        ASSERT_EQ(cb.size(), 1u);
        // The second call stands for a plug-in that reports more than once. The core must go on at
        // the first answer and ignore the next.
        cb[0](Value::record({{"result", "done"}}));
        cb[0](Value::record({{"result", "again"}}));
        EXPECT_EQ(settings_requests().size(), 1u) << "once, however often the listener is called";
    }
}

// --- The data record -----------------------------------------------------------------------------

TEST_F(Lifecycle, TheDataRecordAndItsFile) {
    begin("play");
    lib_ads::load();
    // Without a category the value lies at the top level of the record; with one it goes into a
    // nested record of that name.
    lib_ads::set_data("last_suspend", 5);
    lib_ads::set_data("cnt", 2, "ads_counter");
    lib_ads::set_data("ads_displayed_01", true, "ads_counter");
    EXPECT_EQ(lib_ads::get_data("cnt", "ads_counter"), Value(2));
    EXPECT_EQ(lib_ads::get_data("last_suspend"), Value(5));
    lib_ads::save_data();
    // Memory is emptied so that what is compared next can have come from nowhere but the file.
    state().data = Value::record();
    lib_ads::load_data_file();
    EXPECT_EQ(state().data,
              eng::parse_json(R"({"last_suspend": 5, "ads_counter": {"cnt": 2, "ads_displayed_01": true}})"));
    // A category that holds no record becomes one.
    lib_ads::set_data("x", 1, "last_suspend");
    // last_suspend held the number 5 until now. Using its name as a category replaces the number
    // with a record.
    EXPECT_EQ(lib_ads::get_data("x", "last_suspend"), Value(1));

    eng::write_file(lib_ads::kDataFile, "{not json");
    lib_ads::load_data_file();
    // A file that cannot be parsed empties the record, while a missing file, tested next, leaves
    // it alone.
    EXPECT_EQ(state().data, Value::record());
    state().data.set("kept", true);
    eng::delete_file(lib_ads::kDataFile);
    lib_ads::load_data_file();
    EXPECT_EQ(state().data["kept"], Value(true)) << "a missing file leaves the record in memory";
}

// --- Debug parameters ----------------------------------------------------------------------------

TEST_F(Lifecycle, DebugParametersOnlyInDebugBuilds) {
    const Value params = Value::record({{"download_settings_url", "https://127.0.0.1:9/mine.php"},
                                        {"skip_simulator_check", true},
                                        {"interstitial_preload_after_time", 2},
                                        {"video_preload_after_time", 3},
                                        {"min_time_between_ads", 15}});
    for (bool debug : {false, true}) {
        begin("play", debug, false);  // the simulator, without simulated ads
        settings().set("force_simulated_ads", false);
        lib_ads::load();
        // Called after load(), which sets the delays, so the parameters replace the values already
        // in place. In a release build the same call changes nothing and 7, 5 and 60 remain.
        lib_ads::set_debug_params(params);
        EXPECT_EQ(state().PRELOAD_AFTER_TIME[Unit::interstitial], debug ? 2 : 7);
        EXPECT_EQ(state().PRELOAD_AFTER_TIME[Unit::video], debug ? 3 : 5);
        EXPECT_EQ(state().MIN_TIME_BETWEEN_ADS, debug ? 15 : 60);
        run_to(1000);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0]["phase"].as_text(), debug ? "pre_init" : "init") << "the simulator counts as a device";
        // Read without the filter of settings_requests(), because the redirected address does not
        // contain the usual path.
        const auto sent = eng::take_sent_requests();
        if (debug) {
            ASSERT_EQ(sent.size(), 1u);
            // A search backwards from position 0 can match only at the start, so this tests for a
            // prefix. The usual query is appended to the redirected address.
            EXPECT_EQ(sent[0].rfind("https://127.0.0.1:9/mine.php?app=mivoria&store=play&version=22&", 0), 0u)
                << sent[0];
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }
    begin("play", true);
    cache(server_doc());
    lib_ads::load();
    EXPECT_TRUE(lib_ads::should_update_settings()) << "debug builds always ask";
    // This parameter outweighs the rule that debug builds ask, so the cached document is applied
    // at 1000 although it has no stamp.
    lib_ads::set_debug_params(Value::record({{"get_remote_settings_disabled", true}}));
    EXPECT_FALSE(lib_ads::should_update_settings());
    run_to(1000);
    EXPECT_TRUE(settings_requests().empty());
    EXPECT_EQ(applied_ms(), 1000);
}

// --- The simulator with simulated ads -------------------------------------------------------------

TEST_F(Lifecycle, TheSimulatorRunsTheCoreWhenSimulatedAdsAreAskedFor) {
    begin("play", true, false);
    // Lets the core past the simulator exit without skip_simulator_check. The test before this one
    // sets it to false to keep that exit closed.
    settings().set("force_simulated_ads", true);
    reply(server_doc());
    lib_ads::load();
    // The init runs at 1000, and the extra 100 ms give the scripted reply time to arrive.
    run_to(1100);
    EXPECT_EQ(count("pre_init"), 1);
    EXPECT_EQ(count("init", "initialized"), 1);
    EXPECT_EQ(road(), "admob/unit-1 kavuro/17");
}

}  // namespace
