// The core's life: init (advertising id, ad quality, data file, settings cache or default, the
// refresh request), applying a document (listeners, adapters started one step apart, the first
// preload timers), the timer slots, the system events, remove_ads and the debug parameters.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/log.hpp"
#include "engine/native.hpp"
#include "engine/net.hpp"
#include "engine/runtime.hpp"
#include "engine/url.hpp"
#include "frame/globals.hpp"
#include "frame/servers.hpp"
#include "frame/utils.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/lib_ads_settings.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"

namespace lib_ads {

using eng::Value;

namespace {

void log(const std::string& m) { utils::debug_log("LIB_ADS_V2", m); }

long long now() { return eng::rt().wall_seconds(); }

// Wide enough for rewarded videos alone: adapters start and a resume can initialise again even
// when showAds is off.
bool ads_on() { return frame::setting_true("showAds") || state().show_rewarded; }

void announce(Value event) { eng::rt().events.dispatch("lib_ads_v2_event", std::move(event)); }

void announce_disabled(const char* info) {
    announce(Value::record({{"phase", "init"}, {"result", "ads_disabled"}, {"info", info}}));
}

// Once per run, whoever comes first: the auto-init timer or an earlier init. Without it exit
// would not cancel the timers and a resume would never initialise again.
void listen_to_system_events() {
    State& s = state();
    if (s.system_listener) return;
    s.system_listener = eng::rt().events.add("system", std::function<void(const Value&)>(on_system_event));
}

// The first init of an install whose session lacks adid_removed drops any stored id; an install
// without an id gets a fresh one from the native utilities, where they exist.
void prepare_adid() {
    Value& session = frame::session();
    if (!session.is_record()) session = Value::record();
    if (!session["adid_removed"].truthy()) {
        lib_ads_utils::delete_adid();
        // The flag is saved at once, so later inits with this session keep the id that is created
        // below.
        session.set("adid_removed", true);
        utils::saveSession();
    }
    const eng::PluginPtr& nu = state().nativeutils;
    if (lib_ads_utils::load_adid() || !nu || !nu->offers("get_random_UUID")) return;
    Value id = nu->call("get_random_UUID", {});
    if (id.truthy()) lib_ads_utils::save_adid(id, true);
}

// The ad-quality plug-in, where a build asks for it: init goes on once it has answered. A
// plug-in that offers no init is not waited for.
void init_ad_quality(std::function<void()> next) {
    const Value& set = frame::kavuro_settings();
    const bool allowed =
        set["ironsource_adquality"].truthy() && set["velmoEnterprise"].is_true() && !eng::is_simulator();
    eng::PluginPtr p = allowed ? eng::require_plugin(eng::plugin_names::kAdQuality) : nullptr;
    if (!p) return next();
    state().ad_quality = p;
    if (p->offers("SetDebugMode")) p->call("SetDebugMode", {Value(frame::debug_on())});
    if ((p->offers("is_initialized") && p->call("is_initialized", {}).is_true()) || !p->offers("init")) return next();
    Value params = Value::record({{"app_key", set["ironsource_adquality_app_key"]}});
    if (frame::debug_on()) params.set("log_level", "VERBOSE");
    // The flag is shared by all copies of the callback, so next runs once even if the plug-in
    // answers repeatedly. A second run would cancel the timers and load the settings anew.
    auto done = std::make_shared<bool>(false);
    p->call("init", {params, [next, done](const Value& e) {
                         log("ad quality: " + text_form(e["result"]).value_or(""));
                         if (std::exchange(*done, true)) return;
                         next();
                     }});
}

// Init after the advertising id and ad-quality steps.
void init_settings() {
    // Runs in this order for a reason: the data file holds last_update and the settings hold uh,
    // and should_update_settings needs both.
    State& s = state();
    s.last_suspended = now();
    // Counting from init as if an ad had just been shown makes the timing rule wait a full gap
    // before an ad that is not the first try of the run.
    s.global_last_ad_shown = now();
    cancel_timers();
    // Without the set, can_serve refuses every unit until on_settings_updated creates it again and
    // the unit's own timer has fired.
    s.can_serve_ads.reset();
    load_data_file();
    load_settings();
    if (should_update_settings())
        get_remote_settings();
    else
        on_settings_updated();
}

// Continues init once the server has answered. Whatever the outcome, it ends by applying the
// settings held in the state, so a failed refresh falls back on what load_settings found earlier.
void on_settings_reply(const eng::Response& r) {
    State& s = state();
    s.settings_request = 0;
    if (r.is_error) {
        // A transport error leaves last_update as it is, so the next init may ask again without
        // waiting out the uh hours.
        log("Remote settings download error! " + r.error);
    } else {
        // Any answer counts as asked: an error page is not asked for again for uh hours.
        set_data("last_update", Value(double(now())));
        save_data();
        // Only a 200 is parsed. For other statuses an empty value goes into the validation, so the
        // body of an error page does not reach the cache.
        Value doc = r.status == 200 ? eng::parse_json(r.body) : Value();
        if (validate_settings(doc)) {
            utils::saveTable(doc, kSettingsFile);
            // Read back from the file just written, so that this run uses the same document the
            // next start will find.
            load_settings();
        } else {
            log("remote settings not valid (status " + std::to_string(r.status) + ")");
        }
    }
    on_settings_updated();
}

// Entry point of the preload timers. Banners have no separate preload here; their walk is the show
// call itself.
void run_walk(Unit unit) {
    switch (unit) {
        case Unit::interstitial:
            preload_interstitial();
            break;
        case Unit::video:
            preload_video();
            break;
        case Unit::panel:
            preload_panel();
            break;
        case Unit::banner:
            show_banner(false, true);
            break;
    }
}

using Handler = void (*)(const Value&);
Handler handler_of(Unit unit) {
    switch (unit) {
        case Unit::banner:
            return on_banner_event;
        case Unit::interstitial:
            return on_interstitial_event;
        case Unit::video:
            return on_video_event;
        case Unit::panel:
            return on_panel_event;
    }
    return nullptr;
}

AdEventName event_of(Unit unit) {
    switch (unit) {
        case Unit::banner:
            return AdEventName::banner;
        case Unit::interstitial:
            return AdEventName::interstitial;
        case Unit::video:
            return AdEventName::video;
        case Unit::panel:
            return AdEventName::panel;
    }
    return AdEventName::interstitial;
}

// The four ad events are heard only for units that have a road map.
void listen_to_ad_events() {
    State& s = state();
    auto& events = eng::rt().events;
    for (Unit u : kUnits) {
        // The old listener goes first, so applying a second document does not make an event count
        // twice. A unit missing from the new road map ends up with no listener.
        if (auto it = s.ad_event_listeners.find(u); it != s.ad_event_listeners.end()) {
            events.remove(it->second);
            s.ad_event_listeners.erase(it);
        }
        if (s.road_map.count(u))
            s.ad_event_listeners[u] =
                events.add(event_name(event_of(u)), std::function<void(const Value&)>(handler_of(u)));
    }
}

void listen_to_ads_response() {
    // Nothing sends ads_response any more; its listener only shows an event that would come.
    State& s = state();
    auto& events = eng::rt().events;
    if (s.ads_response_listener) events.remove(s.ads_response_listener);
    s.ads_response_listener = events.add("ads_response", std::function<void(const Value&)>([](const Value& e) {
                                             if (frame::debug_on()) utils::print_r(e, "ADS RESPONSE:");
                                         }));
}

// Joins the pairs in their given order: a with 1 and b with 2 give a=1&b=2. Only values are
// encoded, so keys must already be fit for a query.
std::string query_text(const eng::QueryPairs& q) {
    std::string out;
    for (const auto& [k, v] : q) out += (out.empty() ? "" : "&") + k + "=" + eng::percent_encode(v);
    return out;
}

}  // namespace

// --- init -----------------------------------------------------------------------------------------

void init() {
    State& s = state();
    listen_to_system_events();
    if (!frame::setting_true("showAds") && !s.show_rewarded) {
        announce_disabled("ads_disabled");
        return;
    }
    // In debug, skip_simulator_check makes the code treat a simulator as a device. Otherwise only
    // force_simulated_ads lets init continue there.
    const bool simulator = eng::is_simulator() && !(frame::debug_on() && s.skip_simulator_check);
    if (simulator && !frame::setting_true("force_simulated_ads")) {
        eng::print("WARNING: LIB_ADS NOT AVAILABLE ON SIMULATOR! EXITING ...");
        announce_disabled("is_simulator");
        return;
    }
    if (s.provider_mode.empty()) {
        announce_disabled("no_provider_mode");
        return;
    }
    if (s.initialized) {
        log("lib_ads already initialized");
        return;
    }
    // Set before the steps that may wait for an answer, so a second init call in the meantime
    // stops at the check above instead of starting a parallel run.
    s.initialized = true;
    announce(Value::record({{"phase", "pre_init"}}));
    prepare_adid();
    init_ad_quality(init_settings);
}

// --- The data record ------------------------------------------------------------------------------

void set_data(const std::string& key, const Value& value, const std::string& category) {
    Value& data = state().data;
    if (category.empty()) {
        data.set(key, value);
        return;
    }
    Value rec = data[category];
    // Anything stored under the category that is not a record is replaced by a new record and
    // lost.
    if (!rec.is_record()) rec = Value::record();
    rec.set(key, value);
    data.set(category, rec);
}

Value get_data(const std::string& key, const std::string& category) {
    const Value& data = state().data;
    return category.empty() ? data[key] : data[category][key];
}

void save_data() { utils::saveTable(state().data, kDataFile); }

void load_data_file() {
    // A missing file leaves the data in memory as it is, which matters when init runs again in the
    // same process. A file that holds no record empties it.
    if (!utils::fileExists(kDataFile)) return;
    Value v = utils::loadTable(kDataFile);
    state().data = v.is_record() ? v : Value::record();
}

// --- The settings document: cache, default, refresh -------------------------------------------

void load_settings() {
    State& s = state();
    if (utils::fileExists(kSettingsFile)) {
        Value doc = utils::loadTable(kSettingsFile);
        // The checked copy is the one kept, because validation may change the document it reads.
        if (validate_settings(doc)) {
            s.settings = doc;
            return;
        }
    }
    s.settings = eng::parse_json(lib_ads_settings::text());
}

bool should_update_settings() {
    const State& s = state();
    const bool debug = frame::debug_on();
    // Debug builds ask at each init, whatever the age of the settings, unless this switch forbids
    // it.
    if (debug && s.get_remote_settings_disabled) return false;
    const Value& last = s.data["last_update"];
    if (!last.is_number() || debug) return true;
    const double uh = number_of(s.settings["uh"]).value_or(0);
    // With uh at 12 the limit is 43200 seconds: an age of 43199 asks nothing, 43200 asks. A
    // missing uh counts as 0 and asks each time. The absolute value also brings a request when the
    // clock was set back by more than the limit.
    return !(std::fabs(double(now()) - last.as_number()) < 3600 * uh);
}

Value get_settings_version() {
    Value doc = state().settings;  // validation changes what it reads; the loaded one stays as it is
    if (!validate_settings(doc)) return Value(0);
    // The version is read from the first hook of the current store's list; an unusable document,
    // an empty list or a missing v gives 0.
    const Value& hooks = doc["s"][frame::kavuro_settings()["targetPlatform"].as_text()];
    if (hooks.size() == 0 || hooks.at(0)["v"].is_nil()) return Value(0);
    return hooks.at(0)["v"];
}

// Builds the query from app settings, the version of the loaded document and platform facts, so
// settings must be loaded before it is called.
std::string settings_request_url() {
    const Value& set = frame::kavuro_settings();
    eng::QueryPairs q = {
        {"app", text_form(set["more_games_app_id"]).value_or("")},
        {"store", text_form(set["targetPlatform"]).value_or("")},
        {"version", text_form(get_settings_version()).value_or("0")},
        {"app_version", text_form(set["app_version"]).value_or("")},
        {"app_version_string", eng::app_version()},
        {"build", eng::engine_build()},
    };
    if (eng::platform_name() == "Android") q.emplace_back("api", text_form(eng::android_api()).value_or(""));
    // Only a session that says in so many words that the player is not a child under COPPA.
    const Value& coppa = frame::session()["coppa"];
    const bool not_coppa = (coppa.is_bool() && !coppa.as_bool()) || coppa.as_text() == "false";
    q.emplace_back("as", not_coppa ? "1" : "0");
    const State& s = state();
    // The debug address replaces host and path but receives the same query, so a test server sees
    // what the real one would.
    if (frame::debug_on() && !s.download_settings_url.empty()) return s.download_settings_url + "?" + query_text(q);
    return servers::url(servers::Host::Web, kSettingsPath, q);
}

// Returns at once; the answer comes to on_settings_reply, which then applies the settings.
void get_remote_settings() {
    const Value& set = frame::kavuro_settings();
    if (!set["targetPlatform"].truthy() || !set["more_games_app_id"].truthy()) {
        log("get_remote_settings: no store or app id, nothing asked");
        return;
    }
    const std::string url = settings_request_url();
    log("get_remote_settings: " + url);
    state().settings_request = eng::http_get(url, on_settings_reply);
}

// --- Applying a document --------------------------------------------------------------------------

void on_settings_updated() {
    State& s = state();
    if (!validate_settings(s.settings)) {
        log("on_settings_updated: settings not valid");
        return;
    }
    auto tba = number_of(s.settings["tba"]);
    // A missing, zero or negative tba gives 60 seconds. This replaces a value that
    // set_debug_params stored before the document was applied.
    s.MIN_TIME_BETWEEN_ADS = tba && *tba > 0 ? *tba : 60;
    parse_settings();
    // Comes after parse_settings, because the road map decides which units get a listener.
    listen_to_ad_events();
    if (auto it = s.road_map.find(Unit::banner); it != s.road_map.end()) {
        show_banner_border(true, it->second.hooks.front());
        show_kavuro_banner(true);
    }
    listen_to_ads_response();
    if (ads_on()) {
        const ProvidersStart start = init_providers();
        // Moves the first walks back until the last adapter has had its turn to start: a last
        // delay of 2000 ms adds 2 seconds to each unit's wait.
        for (auto& [unit, seconds] : s.PRELOAD_AFTER_TIME) seconds += start.last_delay_ms / 1000;
    }
    // Starts as an empty set: ads are set up, but no unit may serve yet. Each timer adds its own
    // unit when it fires, and it does nothing if the set is missing.
    s.can_serve_ads.emplace();
    for (Unit u : kUnits) set_preload_timer(u, s.PRELOAD_AFTER_TIME[u]);
    announce(Value::record({{"phase", "init"}, {"result", "initialized"}}));
}

// Schedules the adapters one step apart, so they don't all start in the same moment, and reports
// how many were planned and when the last one begins.
ProvidersStart init_providers() {
    State& s = state();
    cancel_provider_init_timers();
    ProvidersStart r;
    for (const ProviderRecord& rec : s.providers_data) {
        if (rec.initialized) continue;
        if (!rec.lib || rec.init_params.is_nil() || !rec.lib->init) {
            log("provider initialization failed: " + rec.provider);
            continue;
        }
        // Only adapters that can start take a slot. With step_ms at 1000, three of them get 0,
        // 1000 and 2000, and last_delay_ms ends at 2000.
        const double delay = r.count * r.step_ms;
        r.last_delay_ms = delay;
        ++r.count;
        const std::string p = rec.provider;
        // The callback keeps the provider's name, not its record, since the records may have been
        // rebuilt by the time it runs. The name is then looked up afresh.
        s.provider_init_timers[p] = eng::rt().timers.after(delay, [p] {
            state().provider_init_timers.erase(p);
            ProviderRecord* rec = provider_record(p);
            if (!rec || !rec->lib || !rec->lib->init) return;
            auto lib = rec->lib;  // the record may be rebuilt while the adapter starts
            lib->init(rec->init_params);
            // Looked up again because the start may have replaced the record. The flag makes a
            // later init_providers pass over this adapter.
            if (ProviderRecord* again = provider_record(p)) again->initialized = true;
        });
    }
    return r;
}

// Adapters whose start is cancelled keep initialized at false, so the next init_providers plans
// them again.
void cancel_provider_init_timers() {
    State& s = state();
    for (const auto& [p, id] : s.provider_init_timers) eng::rt().timers.cancel(id);
    s.provider_init_timers.clear();
}

// --- Timers ---------------------------------------------------------------------------------------

void set_preload_timer(Unit unit, std::optional<double> seconds) {
    State& s = state();
    if (auto it = s.preload_timers.find(unit); it != s.preload_timers.end()) {
        eng::rt().timers.cancel(it->second);
        s.preload_timers.erase(it);
    }
    if (!seconds || !ad_unit_enabled(unit)) return;
    s.preload_timers[unit] = eng::rt().timers.after(1000 * *seconds, [unit] {
        State& st = state();
        // Tested again on firing, since ads may have been stopped or the road map changed while
        // the timer ran.
        if (!st.initialized || !st.road_map.count(unit) || !st.can_serve_ads) return;
        // Has to precede the walk, which asks can_serve first and would otherwise return without
        // doing anything. The unit stays admitted until init_settings clears the set.
        st.can_serve_ads->insert(unit);
        run_walk(unit);
    });
}

// Three gates in order: init has begun, ads are on for this unit, and its first timer has fired.
// The rewarded switch opens the second gate for videos only.
bool can_serve(Unit unit) {
    const State& s = state();
    if (!s.initialized) {
        log("Not initialized - cant serve ads!");
        return false;
    }
    if (!frame::setting_true("showAds") && !(s.show_rewarded && unit == Unit::video)) {
        log("Ads disabled - cant serve ads!");
        return false;
    }
    if (!s.can_serve_ads || !s.can_serve_ads->count(unit)) {
        log(std::string(unit_name(unit)) + " not ready yet - cant serve ads!");
        return false;
    }
    return true;
}

void cancel_timers() {
    State& s = state();
    auto& timers = eng::rt().timers;
    // The id is set to 0 while cancelling, so a second call does not cancel it again.
    if (s.autoinit_timer) timers.cancel(std::exchange(s.autoinit_timer, 0));
    cancel_provider_init_timers();
    for (const auto& [unit, id] : s.preload_timers) timers.cancel(id);
    s.preload_timers.clear();
}

// --- System events ----------------------------------------------------------------------------

void on_system_event(const Value& event) {
    State& s = state();
    // Every adapter the run has made, and the simulated ones the records hold.
    std::vector<std::shared_ptr<Adapter>> adapters = loaded_adapters();
    for (const auto& rec : s.providers_data)
        if (rec.lib && std::find(adapters.begin(), adapters.end(), rec.lib) == adapters.end())
            adapters.push_back(rec.lib);
    for (const auto& a : adapters)
        if (a->onSystemEvent) a->onSystemEvent(event);

    const std::string type = event["type"].as_text();
    if (type == "applicationExit") {
        cancel_timers();
    } else if (type == "applicationSuspend") {
        s.last_suspended = now();
    } else if (type == "applicationResume" && ads_on()) {
        // init_settings also sets last_suspended, so a resume without a suspend before it is
        // measured from init. With no value at all, the time away counts from the epoch and leads
        // to a new init.
        const long long away = now() - s.last_suspended.value_or(0);
        if (away > s.SUSPEND_REINIT_TIME) {
            log("resume after " + std::to_string(away) + " s: init again");
            cancel_timers();
            hide_banner(true, true);
            hide_panel(true);
            // Without this, init would take the core for running and return. The timers are
            // cancelled first, so no old walk fires into the new run.
            s.initialized = false;
            init();
        }
    }
}

// --- Stopping, debug ------------------------------------------------------------------------------

void remove_ads() {
    State& s = state();
    cancel_timers();
    hide_banner(true);
    hide_panel();
    // Closes can_serve for every unit and lets the init at the end pass its own check.
    s.initialized = false;
    // Must happen before that init, so that it finds only the rewarded switch and does not bring
    // the other units back.
    frame::kavuro_settings().set("showAds", false);
    for (auto& rec : s.providers_data) {
        // The records let go of their adapters, and the cleared flag means they must be started
        // again before use.
        rec.lib = nullptr;
        rec.initialized = false;
    }
    announce(Value::record({{"phase", "ads_removed"}}));
    if (s.show_rewarded) init();
}

void remove_banner() { remove_ads(); }

// Has an effect only in debug and with a record. All fields go into debug_params, where other code
// reads them on demand; those below are also copied into state of their own.
void set_debug_params(const Value& params) {
    if (!frame::debug_on() || !params.is_record()) return;
    State& s = state();
    for (const auto& [k, v] : params.fields()) s.debug_params.set(k, v);
    if (params.has("download_settings_url")) s.download_settings_url = params["download_settings_url"].as_text();
    if (params.has("get_remote_settings_disabled"))
        s.get_remote_settings_disabled = params["get_remote_settings_disabled"].truthy();
    if (params.has("skip_simulator_check")) s.skip_simulator_check = params["skip_simulator_check"].truthy();
    // Affects timers set from now on, not one already running. A value that does not read as a
    // number leaves the old one in place.
    if (auto v = number_of(params["interstitial_preload_after_time"])) s.PRELOAD_AFTER_TIME[Unit::interstitial] = *v;
    if (auto v = number_of(params["video_preload_after_time"])) s.PRELOAD_AFTER_TIME[Unit::video] = *v;
    if (auto v = number_of(params["min_time_between_ads"])) s.MIN_TIME_BETWEEN_ADS = *v;
}

}  // namespace lib_ads
