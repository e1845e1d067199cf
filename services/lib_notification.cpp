/*
 * Schedules the game's local notifications through an Android plug-in or, on "itunes", the
 * platform facility. The first use of st() reads the settings and picks the back-end; init() then
 * checks the permission rules, starts a timer for register_notifications() and listens to system
 * events. Registration cancels what was scheduled and fills the delay slots with records drawn at
 * random, at once or staggered by timers. The system events register again after a long absence
 * and tell the optional smart module about suspend, exit and resume. While the back-end is None,
 * the flow still runs but schedules nothing.
 */
#include "services/lib_notification.hpp"

#include <cmath>
#include <ctime>
#include <vector>

#include "engine/native.hpp"
#include "engine/notifications.hpp"
#include "engine/plugins.hpp"
#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/utils.hpp"

namespace lib_notification {

namespace {

using eng::Value;

// Delays in seconds, rising from one hour to 49 days (4233600 / 86400). The notification numbered
// i uses entry i - 1.
constexpr std::array<double, 16> kSlots = {3600,   21600,  43200,   86400,   172800,  259200,  345600,  432000,
                                           518400, 604800, 1209600, 1814400, 2419200, 3024000, 3628800, 4233600};

struct State {
    bool loaded = false;
    Backend backend = Backend::None;
    std::array<double, 16> time_def = kSlots;
    bool duplicates = false, smart = false;
    double first_permission_delay = 0;

    bool initialized = false;
    // Wall time in seconds at which the first-permission delay began to count. It is kept only in
    // this state, not in the saved session.
    std::optional<long long> first_run;
    eng::TimerId register_timer = 0;
    std::vector<eng::TimerId> tagged;  // staggered schedules not made yet
    bool smart_loaded = false;
    // Milliseconds between one schedule call and the next; 0 makes them all at once.
    double stagger = 0;
    std::optional<long long> suspend_time;
    eng::ListenerId system_listener = 0;
    eng::PluginPtr plugin;        // the Android plug-in, when that is the back-end
    eng::PluginPtr smart_module;  // the smart module, once loaded
};

void load_module(State& s);

// Every access through here loads the module when needed, so no caller depends on load() having
// run.
State& st() {
    State& s = eng::rt().module<State>();
    if (!s.loaded) load_module(s);
    return s;
}

void log(const std::string& m) { utils::debug_log("LIB_NOTIFICATION", m); }

const Value& setting(std::string_view key) { return frame::kavuro_settings()[key]; }
std::string target() { return setting("targetPlatform").as_text(); }
long long now_s() { return eng::rt().wall_seconds(); }

// --- The back-ends ---------------------------------------------------------------------------
// The maker's Android plug-in and the optional smart module come from the plug-in registry, the
// iOS facility from the platform layer. No result of theirs is relied on beyond the ids logged.

eng::PluginPtr& plugin() { return eng::rt().module<State>().plugin; }

// Gives nil when there is no plug-in or it does not offer the function, so callers need no check
// of their own.
Value plugin_call(std::string_view fn, eng::PluginArgs args) {
    auto p = plugin();
    return p && p->offers(fn) ? p->call(fn, args) : Value();
}
Value platform_schedule(double delay_s, const Value& options) {
    return Value(double(eng::local_notifications().schedule(delay_s, options)));
}
void platform_cancel_all() { eng::local_notifications().cancel_all(); }
void platform_set_badge(int n) { eng::local_notifications().set_badge(n); }

// Used for the log line only: local time, with any fraction of a second in the delay dropped.
std::string delivery_time(double delay_s) {
    std::time_t t = std::time_t(now_s() + (long long)delay_s);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// The notification records of the settings (an empty or missing list counts as none).
std::vector<Value> records() {
    std::vector<Value> out;
    for (const Value& r : setting("notifications").items()) out.push_back(r);
    return out;
}

// The first-permission rule: only on "itunes" with a delay and before the first permission.
bool first_permission_allows() {
    State& s = st();
    Value& session = frame::session();
    if (target() != "itunes" || !(s.first_permission_delay > 0) || session["notifications_alert_shown"].truthy())
        return true;
    auto& g = frame::globals();
    // A blocked attempt returns before the clock below is started, so it does not count towards
    // the delay.
    if (g.notifications_init_blocked) {
        log("notifications_init_blocked");
        return false;
    }
    long long now = now_s();
    // The first attempt starts the clock and is itself refused. With a delay of 60 it sees 0 / 60;
    // an attempt 61 seconds later sees 61 / 60 and passes. No timer is set here, so passing takes
    // another call of init().
    if (!s.first_run) s.first_run = now;
    long long since = now - *s.first_run;
    std::string numbers = std::to_string(since) + " / " + eng::number_to_string(s.first_permission_delay);
    if (double(since) >= s.first_permission_delay) {
        // Kept in the session, so once the delay has been served the rule lets later calls through
        // at its first test.
        session.set("notifications_alert_shown", true);
        utils::saveSession();
        log("Init allowed: " + numbers);
        return true;
    }
    log("Init not allowed at this time: " + numbers);
    return false;
}

// Takes i from 1 to 16. It may run from a stagger timer, so the delay and the back-end are read
// when it runs, and the delay counts from then. The plug-in gets only the text and the delay, the
// platform facility the whole record.
void schedule_slot(int i, const Value& record) {
    State& s = st();
    const double delay = s.time_def[size_t(i - 1)];
    const std::string text = record["alert"].as_text();
    Value id;
    if (s.backend == Backend::AndroidPlugin)
        id = plugin_call("schedule_notification", {Value::record({{"text", text}, {"delay", delay}})});
    else if (s.backend == Backend::Platform)
        id = platform_schedule(delay, record);
    else
        return;
    log("Notification " + std::to_string(i) + " set / id: " + id.to_string() + " / time: " + delivery_time(delay) +
        " / alert: " + text);
    utils::print_r(record);
}

// The smart module keeps its function here and gets this module as its field
// lib_notifications, so it can call back; one without set_smart_notifications is ignored.
void load_smart_module(State& s) {
    // A failed load leaves smart_loaded false, and set_smart_notifications() then only logs.
    eng::PluginPtr m = eng::require_plugin(eng::plugin_names::kNotificationSmart);
    if (m && m->offers("set_smart_notifications")) {
        s.smart_module = m;
        s.smart_loaded = true;
        m->set_field("lib_notifications", Value("lib_notification"));
    } else {
        log("smart notifications not available");
    }
}

void on_system(const Value& e) {
    State& s = st();
    const std::string type = e["type"].as_text();
    if (type == "applicationSuspend") {
        s.suspend_time = now_s();
        set_smart_notifications("all");
    } else if (type == "applicationExit") {
        set_smart_notifications("all");
    } else if (type == "applicationResume") {
        if (setting("push_notifications").is_true()) {
            if (target() == "itunes" && s.backend == Backend::Platform) platform_set_badge(0);
            // The absolute difference also counts a clock set back during the absence. Registering
            // again makes all the delays start from now, so notifications do not fall due on the
            // old times.
            if (s.suspend_time && std::llabs(now_s() - *s.suspend_time) > kAwaySeconds) register_notifications();
        }
        set_smart_notifications("clear");
    }
}

void load_module(State& s) {
    // Set before the work starts, so a call of st() while loading returns the state instead of
    // loading it again.
    s.loaded = true;
    const bool debug = frame::debug_on();
    const std::string t = target();
    s.backend = Backend::None;
    // This branch leaves the back-end at None. Past it, premium_version is enough on any target,
    // while velmoEnterprise counts only on "play", "amazon" and "huawei".
    if (!setting("push_notifications").is_true() || eng::is_simulator() || t == "itunes") {
        // "itunes" takes the platform facility at the first successful init.
    } else if (setting("premium_version").is_true() ||
               ((t == "play" || t == "amazon" || t == "huawei") && setting("velmoEnterprise").is_true())) {
        // Stored in the state before the calls below, because plugin_call() takes the plug-in from
        // there.
        s.plugin = eng::require_plugin(eng::plugin_names::kNotifications);
        if (s.plugin) {
            s.backend = Backend::AndroidPlugin;
            plugin_call("SetDebugMode", {debug});
            plugin_call("SetExactMode", {false});
        } else {
            log("Native lib not available");
        }
    }
    s.time_def = kSlots;
    // Debug runs replace the table with 20, 40 and so on up to 320 seconds.
    if (debug)
        for (size_t i = 0; i < s.time_def.size(); ++i) s.time_def[i] = 20.0 * double(i + 1);
    s.duplicates = setting("push_notifications_duplicates").is_true();
    s.smart = setting("push_notifications_smart").is_true();
    s.first_permission_delay = setting("push_notifications_delay").as_number(0);
}

}  // namespace

void load() { st(); }

// Reads the state without st(), which would load the module and make the answer always true.
bool loaded() { return eng::rt().module<State>().loaded; }

// Both the setting and the player's session flag must be true. init() leaves need_init off, since
// it asks before the module is initialized.
bool notifications_enabled(bool need_init) {
    State& s = st();
    if (!setting("push_notifications").is_true()) {
        log("notifications_enabled: notifications disabled");
        return false;
    }
    if (!frame::session()["notifications"].is_true()) {
        log("notifications_enabled: notifications disabled in session");
        return false;
    }
    if (need_init && !s.initialized) {
        log("notifications_enabled: notifications not initialized");
        return false;
    }
    return true;
}

// Returns the initialized flag rather than whether this call did anything, so a repeated call
// after a success also gives true.
bool init(const InitOptions& options) {
    State& s = st();
    log("----------------------------------------");
    // The first-permission rule is asked last because asking has effects: it may start the clock
    // or save the session. Disabled or already initialized notifications never reach it.
    if (!notifications_enabled()) {
        log("Local notifications disabled.");
    } else if (s.initialized) {
        log("Already inititalized");
    } else if (!first_permission_allows()) {
        log("Can not initialize at this time");
    } else {
        s.initialized = true;
        log("Notifications initialized");
        double delay = 0;
        if (target() == "itunes" && !eng::is_simulator()) {
            s.backend = Backend::Platform;
            platform_set_badge(0);
            delay = 1000;
        }
        if (s.smart) load_smart_module(s);
        // An explicit delay, 0 included, replaces the default of 1000 ms on an "itunes" device and
        // 0 elsewhere.
        if (options.register_delay) delay = *options.register_delay;
        if (!options.dont_register) {
            // Leaves one pending registration at most.
            eng::rt().timers.cancel(s.register_timer);
            s.register_timer = eng::rt().timers.after(delay, [] {
                // The timer has fired, so its id is dropped before the work starts.
                st().register_timer = 0;
                register_notifications();
            });
        } else {
            log("init - auto register disabled");
        }
        // Without this, a second listener would handle each system event twice.
        eng::rt().events.remove(s.system_listener);
        s.system_listener = eng::rt().events.add("system", std::function<void(const Value&)>(on_system));
    }
    log("----------------------------------------");
    // Cleared on every path, so the block holds back one call of init() and the next is judged by
    // the delay.
    frame::globals().notifications_init_blocked = false;
    return s.initialized;
}

// false means refused. An empty optional means that the registration ran, even when there were no
// records to schedule.
std::optional<bool> register_notifications() {
    State& s = st();
    log("REGISTER notifications v2");
    if (!notifications_enabled()) return false;
    if (!s.initialized) {
        log("register : try to auto init");
        InitOptions o;
        // This call does the registering itself, so init() must not start a timer for a second
        // round.
        o.dont_register = true;
        if (!init(o)) {
            log("register: notifications not initialized");
            return false;
        }
    }
    // Comes before the records are read, so an empty list still clears what an earlier
    // registration left.
    cancel_notifications();
    std::vector<Value> recs = records();
    size_t count = std::min<size_t>(16, recs.size());
    // With three records, three slots are filled without duplicates and all 16 with them. An empty
    // list keeps count at 0, which keeps the loop from drawing out of an empty pool.
    if (s.duplicates && !recs.empty()) count = 16;
    log("max notifications: " + std::to_string(count));
    std::vector<size_t> pool;
    for (size_t i = 1; i <= count; ++i) {
        // The pool holds the record numbers not yet used in this round, so none repeats before all
        // have had a turn. With three records and 16 slots it is filled six times, and the last
        // round gives a single draw.
        if (pool.empty()) {
            for (size_t n = 1; n <= recs.size(); ++n) pool.push_back(n);
            log(">>> LOAD NOTIFICATION TEXTS <<<");
        }
        // The range includes both ends and starts at 1, hence the step down to an index.
        size_t pick = size_t(eng::rt().random.range(1, (long long)pool.size())) - 1;
        size_t number = pool[pick];
        pool.erase(pool.begin() + long(pick));
        Value record = recs[number - 1];
        // No language record exists in this game, so the texts are used as they stand.
        const int slot = int(i);
        if (s.stagger > 0) {
            // With a stagger of 200, slot 3 is scheduled after 600 ms. The timer id is kept so
            // that cancel_notifications() can stop it.
            double ms = double(i) * s.stagger;
            log("schedule notification " + std::to_string(i) + " with delay: " + eng::number_to_string(ms));
            s.tagged.push_back(eng::rt().timers.after(ms, [slot, record] { schedule_slot(slot, record); }));
        } else {
            schedule_slot(slot, record);
        }
    }
    return std::nullopt;
}

void cancel_notifications() {
    State& s = st();
    // Stagger timers still waiting would otherwise schedule their slots after the back-end has
    // been emptied. The registration timer of init() is left alone.
    for (eng::TimerId id : s.tagged) eng::rt().timers.cancel(id);
    s.tagged.clear();
    if (s.backend == Backend::AndroidPlugin) plugin_call("cancel_all", {});
    if (s.backend == Backend::Platform) platform_cancel_all();
}

void set_schedule_delay(const Value& ms) {
    State& s = st();
    std::optional<double> n = ms.number();
    // Text is read as JSON, so "250" counts as 250 while "250 ms" is refused.
    if (!n && ms.is_text()) {
        bool ok = false;
        Value parsed = eng::parse_json(ms.as_text(), &ok);
        if (ok) n = parsed.number();
    }
    // Zero, negative and non-finite values are refused and leave the earlier stagger in force.
    if (n && *n > 0 && std::isfinite(*n)) {
        s.stagger = *n;
        return;
    }
    log("ERROR: bad argument passed to set_schedule_delay: " + ms.to_string());
}

// Gives false when notifications are off or not initialized, nil for missing parameters or when
// the plug-in is not the back-end, and otherwise whatever the plug-in returned as id.
Value set_notification(const Value& options) {
    State& s = st();
    if (!notifications_enabled(true)) return false;
    if (options["text"].is_nil() || options["delay"].is_nil()) {
        log("set_notification - bad params");
        return Value();
    }
    if (s.backend == Backend::AndroidPlugin) {
        const Value& text = options["text"];
        // The text is always passed as a string, the delay just as given. The group and tag fields
        // are added only when the caller set them.
        Value args =
            Value::record({{"text", text.is_text() ? text.as_text() : text.to_string()}, {"delay", options["delay"]}});
        if (options.has("group")) args.set("group", options["group"]);
        if (options.has("tag")) args.set("tag", options["tag"]);
        Value id = plugin_call("schedule_notification", {args});
        log("notification id: " + id.to_string());
        return id;
    }
    if (s.backend == Backend::None) log("Native lib not available");
    return Value();
}

void clear_notifications(const Value& argument) {
    State& s = st();
    if (s.backend == Backend::AndroidPlugin)
        plugin_call("clear_notifications", {argument});
    else if (s.backend == Backend::None)
        log("Native lib not available");
}

void set_smart_notifications(const std::string& kind, const Value& argument) {
    State& s = st();
    // The setting comes first, then the module itself, which is loaded by a successful init();
    // earlier calls end in a log line.
    if (!s.smart) {
        log("smart notifications disabled");
    } else if (!s.smart_loaded) {
        log("smart notifications not available");
    } else {
        log("set smart notifications: " + kind);
        // A nil argument is left out, so the module receives one argument rather than a second
        // that is nil.
        if (argument.is_nil())
            s.smart_module->call("set_smart_notifications", {Value(kind)});
        else
            s.smart_module->call("set_smart_notifications", {Value(kind), argument});
    }
}

// These readers go through st(), so the first of them to be called can load the module, unlike
// loaded().
const std::array<double, 16>& time_def() { return st().time_def; }
bool initialized() { return st().initialized; }
std::optional<long long> first_run() { return st().first_run; }
eng::TimerId register_timer() { return st().register_timer; }
Backend backend() { return st().backend; }
bool smart_notifications_loaded() { return st().smart_loaded; }

}  // namespace lib_notification
