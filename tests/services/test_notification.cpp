// The reminders: the back-end by target, ten texts in their slots once per run, the session's
// switch, re-registration after a long absence, the "itunes" first-permission delay, the stagger,
// duplicates, the debug slots and the calls offered to the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/notifications.hpp"
#include "engine/plugins.hpp"
#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/settings.hpp"
#include "services/lib_notification.hpp"

using eng::Value;
namespace ln = lib_notification;

namespace {

// Delays in seconds, one per slot: 3600 is an hour, 86400 a day, and the last, 604800, is seven
// days.
const std::vector<double> kTenSlots = {3600, 21600, 43200, 86400, 172800, 259200, 345600, 432000, 518400, 604800};

// A test calls start() for a target, lets init() choose the back-end and register the reminders,
// then moves the clock and reads what was scheduled. On Android targets that is the call log of a
// simulated plug-in; on "itunes" it is the engine's own record of notifications. Registration is
// deferred, so the clock must move before the first schedules show up.
struct Reminders : ::testing::Test {
    std::shared_ptr<eng::SimulatedPlugin> plugin;

    void TearDown() override { eng::Runtime::reset(); }

    // Must run before anything else in a test, and may run again for a new case. Settings are
    // loaded after the platform is set, and the session starts with notifications switched on.
    void start(const std::string& target, bool debug = false, std::string env = "device") {
        eng::RuntimeConfig cfg;
        cfg.platform.environment = env;
        cfg.platform.platform = target == "itunes" ? "iPhone OS" : "Android";
        // A fixed seed makes random choices repeat from run to run. The checks still compare texts
        // as a set, so they do not lean on a particular order.
        cfg.seed = 11;
        eng::Runtime::reset(cfg);
        frame::kavuro_settings() = frame::load_settings(target, debug);
        frame::session() = Value::record({{"music", true}, {"sound", true}, {"notifications", true}});
        // A new plug-in for each start() means an empty call log. The id counter belongs to the
        // fixture and runs on across starts within one test.
        plugin = std::make_shared<eng::SimulatedPlugin>();
        plugin->set_handler("schedule_notification", [this](const eng::PluginArgs&) { return Value(++ids); });
        eng::install_plugin(eng::plugin_names::kNotifications, plugin);
    }
    int ids = 0;

    std::vector<Value> calls(const char* fn) { return plugin->calls_of(fn); }
    // The plug-in's schedules: (delay, text) in order.
    std::vector<std::pair<double, std::string>> scheduled() {
        std::vector<std::pair<double, std::string>> out;
        for (const Value& c : calls("schedule_notification")) {
            const Value& r = c["args"].at(0);
            out.emplace_back(r["delay"].as_number(), r["text"].as_text());
        }
        return out;
    }
    static std::set<std::string> all_texts() {
        std::set<std::string> out;
        for (const Value& r : frame::kavuro_settings()["notifications"].items()) out.insert(r["alert"].as_text());
        return out;
    }
    // The size check leaves only this helper when it fails, not the calling test. Delays must
    // match slot by slot, while the texts may come in any order as long as none is missing.
    static void expect_ten_once(const std::vector<std::pair<double, std::string>>& s) {
        ASSERT_EQ(s.size(), 10u);
        std::set<std::string> texts;
        for (size_t i = 0; i < s.size(); ++i) {
            EXPECT_EQ(s[i].first, kTenSlots[i]) << "slot " << i + 1;
            texts.insert(s[i].second);
        }
        EXPECT_EQ(texts, all_texts()) << "every text exactly once";
    }
};

// The Android plug-in is picked at load, the platform's own facility only once init() has run.
// Windows and the simulator have no back-end, yet init() still returns true there.
TEST_F(Reminders, BackEndByTarget) {
    struct Case {
        const char* target;
        const char* env;
        ln::Backend before, after;  // at load, after the first init
    } cases[] = {{"play", "device", ln::Backend::AndroidPlugin, ln::Backend::AndroidPlugin},
                 {"amazon", "device", ln::Backend::AndroidPlugin, ln::Backend::AndroidPlugin},
                 {"itunes", "device", ln::Backend::None, ln::Backend::Platform},
                 {"windows", "device", ln::Backend::None, ln::Backend::None},
                 {"play", "simulator", ln::Backend::None, ln::Backend::None},
                 {"itunes", "simulator", ln::Backend::None, ln::Backend::None}};
    for (const auto& c : cases) {
        start(c.target, false, c.env);
        // Lets "itunes" pass init() at once instead of waiting out its first-permission delay.
        frame::session().set("notifications_alert_shown", true);
        EXPECT_EQ(ln::backend(), c.before) << c.target << " " << c.env;
        EXPECT_TRUE(ln::init()) << c.target;
        EXPECT_EQ(ln::backend(), c.after) << c.target << " " << c.env;
    }
    start("play");
    ln::load();
    EXPECT_EQ(calls("SetDebugMode").at(0)["args"], Value::list({false}));
    EXPECT_EQ(calls("SetExactMode").at(0)["args"], Value::list({false}));
}

// The first init() only queues the registration; one 17 ms step later, old notifications are
// cancelled once and the ten are scheduled. A second init() in the same run returns true but adds
// nothing.
TEST_F(Reminders, FirstPatientSchedulesTenTextsOnce) {
    start("play");
    EXPECT_TRUE(ln::init());
    EXPECT_TRUE(scheduled().empty()) << "the registration waits for a later turn";
    eng::rt().advance(17);
    EXPECT_EQ(calls("cancel_all").size(), 1u);
    expect_ten_once(scheduled());
    EXPECT_TRUE(ln::init());
    eng::rt().advance(1000);
    EXPECT_EQ(scheduled().size(), 10u) << "later patients schedule nothing";
}

// The block is meant for one attempt, so it is used up even when the session's switch is what
// refuses.
TEST_F(Reminders, SessionSwitchOffRefusesAndStillClearsTheBlock) {
    start("play");
    frame::session().set("notifications", false);
    frame::globals().notifications_init_blocked = true;
    EXPECT_FALSE(ln::init());
    EXPECT_FALSE(frame::globals().notifications_init_blocked);
    eng::rt().advance(1000);
    EXPECT_TRUE(scheduled().empty());
}

// The limit is exclusive: 1800 seconds away changes nothing, 1801 registers again. A clock set
// back by 1801 seconds also counts as a long absence. Registering again cancels first, so
// reminders do not pile up.
TEST_F(Reminders, AgainAfterMoreThanHalfAnHourAway) {
    struct Case {
        long long away;
        bool again;
    } cases[] = {{1801, true}, {1800, false}, {60, false}, {-1801, true}};
    for (const auto& c : cases) {
        start("play");
        ln::init();
        eng::rt().advance(17);
        auto first = scheduled();
        eng::rt().events.system("applicationSuspend");
        eng::rt().move_wall_clock(c.away);
        eng::rt().events.system("applicationResume");
        auto all = scheduled();
        ASSERT_EQ(all.size(), c.again ? 20u : 10u) << c.away;
        EXPECT_EQ(calls("cancel_all").size(), c.again ? 2u : 1u) << c.away;
        // The log still holds the first ten schedules, so only the second ten are checked.
        if (c.again) expect_ten_once({all.begin() + 10, all.end()});
    }
}

// The first attempt is used up by the block and the second starts the count. At 179 seconds init()
// still refuses; at 180 it passes and records in the session that the permission was asked for.
TEST_F(Reminders, ItunesWaitsForTheFirstPermission) {
    start("itunes");
    auto& g = frame::globals();
    auto& rec = eng::recorded_notifications();
    g.notifications_init_blocked = true;
    EXPECT_FALSE(ln::init()) << "blocked by the rate dialog or an interstitial";
    EXPECT_FALSE(g.notifications_init_blocked);
    EXPECT_FALSE(ln::first_run()) << "a blocked attempt does not start the count";
    EXPECT_FALSE(ln::init());
    ASSERT_TRUE(ln::first_run());
    eng::rt().move_wall_clock(179);
    EXPECT_FALSE(ln::init());
    eng::rt().move_wall_clock(1);
    EXPECT_TRUE(ln::init());
    EXPECT_TRUE(frame::session()["notifications_alert_shown"].is_true());
    EXPECT_EQ(rec.badge(), 0);
    ASSERT_FALSE(rec.calls().empty());
    EXPECT_EQ(rec.calls().back()["call"], Value("set_badge"));
    // On this target the schedules follow about a second after init(): none after 990 ms, all ten
    // after 1010.
    eng::rt().advance(990);
    EXPECT_TRUE(rec.scheduled().empty());
    eng::rt().advance(20);
    ASSERT_EQ(rec.scheduled().size(), 10u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(rec.scheduled()[i].delay_s, kTenSlots[i]);
    EXPECT_EQ(rec.scheduled()[0].options["badge"], Value(1)) << "the whole record goes to the facility";
    // The simulated plug-in is installed here too, but this back-end must not touch it.
    EXPECT_TRUE(plugin->calls().empty());
}

TEST_F(Reminders, ItunesAfterTheFirstPermissionPassesAtOnce) {
    start("itunes");
    frame::session().set("notifications_alert_shown", true);
    EXPECT_TRUE(ln::init());
}

// Debug packs the 16 slots 20 seconds apart, so the last comes at 320 seconds instead of 4233600,
// which is 49 days. It also cuts the "itunes" permission delay to 60 seconds.
TEST_F(Reminders, DebugSlots) {
    start("play", true);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(ln::time_def()[i], 20.0 * double(i + 1));
    start("play");
    EXPECT_EQ(ln::time_def()[15], 4233600);
    start("itunes", true);
    EXPECT_EQ(frame::kavuro_settings()["push_notifications_delay"], Value(60));
}

// With a stagger of 500 ms the schedules go out one at a time, the first a full 500 ms after
// registering. Registering again after two drops the eight still waiting and starts over, which
// makes 2 + 10 = 12.
TEST_F(Reminders, StaggeredSchedulesAndTheirCancel) {
    start("play");
    ln::set_schedule_delay(500);
    ln::init();
    eng::rt().advance(17);
    EXPECT_TRUE(scheduled().empty());
    eng::rt().advance(500);
    EXPECT_EQ(scheduled().size(), 1u);
    eng::rt().advance(500);
    EXPECT_EQ(scheduled().size(), 2u);
    ln::register_notifications();  // cancels the eight still waiting
    eng::rt().advance(5000);
    auto s = scheduled();
    ASSERT_EQ(s.size(), 12u);
    expect_ten_once({s.begin() + 2, s.end()});
    // Zero, negative, non-numeric and nil values are ignored. The old 500 still holds: nothing new
    // at 499 ms, the 13th schedule at 501.
    for (Value bad : {Value(0), Value("soon"), Value(-5), Value()}) {
        ln::set_schedule_delay(bad);  // the stagger stays 500
    }
    ln::register_notifications();
    eng::rt().advance(499);
    EXPECT_EQ(scheduled().size(), 12u);
    eng::rt().advance(2);
    EXPECT_EQ(scheduled().size(), 13u);
}

// The ten texts are used up once before repeats fill slots 11 to 16, and those six differ from one
// another.
TEST_F(Reminders, DuplicatesFillEverySlot) {
    start("play");
    frame::kavuro_settings().set("push_notifications_duplicates", true);
    ln::init();
    eng::rt().advance(17);
    auto s = scheduled();
    ASSERT_EQ(s.size(), 16u);
    expect_ten_once({s.begin(), s.begin() + 10});
    std::set<std::string> rest;
    for (size_t i = 10; i < 16; ++i) rest.insert(s[i].second);
    EXPECT_EQ(rest.size(), 6u);
    EXPECT_EQ(s[15].first, 4233600);
}

// Duplicates are switched on as well, because filling the spare slots from an empty list is the
// case that could go wrong.
TEST_F(Reminders, NoRecordsNoSchedules) {
    start("play");
    frame::kavuro_settings().set("notifications", Value::list());
    frame::kavuro_settings().set("push_notifications_duplicates", true);
    ln::init();
    eng::rt().advance(17);
    EXPECT_TRUE(scheduled().empty());
}

TEST_F(Reminders, OneNotificationAndClearPassThrough) {
    start("play");
    EXPECT_EQ(ln::set_notification(Value::record({{"text", "Hi"}, {"delay", 5}})), Value(false)) << "not initialised";
    // The first option keeps init() from registering the ten reminders, so the log holds just the
    // test's own call.
    ln::init(ln::InitOptions{true, std::nullopt});
    // The number 7 reaches the plug-in as the text "7", other fields pass unchanged, and the
    // plug-in's id, here its first, is handed back. Without a delay the call gives nil and
    // schedules nothing.
    EXPECT_EQ(ln::set_notification(Value::record({{"text", 7}, {"delay", 5}, {"tag", "t"}})), Value(1));
    EXPECT_EQ(calls("schedule_notification").at(0)["args"].at(0),
              Value::record({{"text", "7"}, {"delay", 5}, {"tag", "t"}}));
    EXPECT_TRUE(ln::set_notification(Value::record({{"text", "x"}})).is_nil());
    ln::clear_notifications(Value("group"));
    EXPECT_EQ(calls("clear_notifications").at(0)["args"], Value::list({"group"}));
    eng::rt().advance(1000);
    EXPECT_EQ(scheduled().size(), 1u) << "dont_register schedules nothing";
}

}  // namespace
