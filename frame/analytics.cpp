/*
 * Keeps analytics calls as records in memory: the clients built here append what they are given to
 * the lists in sent(). The init functions create a client when the settings allow it, and
 * logEvent, logScreen and log first note the call in sent().logged, then pass it to whichever
 * clients exist. A call made before a client is started is noted but not replayed to it later.
 * Errors take the same path through onError, which handleErrors hooks into the runtime, and in
 * debug mode they are also printed on the console. The lists and the clients are both modules of
 * the runtime.
 */
#include "frame/analytics.hpp"

#include <cstdio>

#include "engine/log.hpp"
#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "frame/console.hpp"
#include "frame/globals.hpp"
#include "frame/utils.hpp"

namespace analytics {

using eng::Value;

Sent& sent() { return eng::rt().module<Sent>(); }

namespace {

class RecordingGoogle : public GoogleAnalyticsClient {
  public:
    void init(const std::string& app_name, const std::string& tracking_id) override {
        // Only whether a tracking id was given is recorded, not the id itself; the GameAnalytics
        // init treats its two keys the same way.
        sent().google.push_back(
            Value::record({{"call", "init"}, {"app_name", app_name}, {"tracking_id_given", !tracking_id.empty()}}));
    }
    void logEvent(const std::string& category, const std::string& action, const std::string& label) override {
        sent().google.push_back(
            Value::record({{"call", "logEvent"}, {"category", category}, {"action", action}, {"label", label}}));
    }
    void logScreenName(const std::string& name) override {
        sent().google.push_back(Value::record({{"call", "logScreenName"}, {"name", name}}));
    }
};

class RecordingFirebase : public FirebaseAnalyticsClient {
  public:
    void init() override { sent().firebase.push_back(Value::record({{"call", "init"}})); }
    void setDebugMode(bool on) override {
        sent().firebase.push_back(Value::record({{"call", "setDebugMode"}, {"value", on}}));
    }
    void logEvent(const std::string& name, const Value& params) override {
        sent().firebase.push_back(Value::record({{"call", "logEvent"}, {"name", name}, {"params", params}}));
    }
    void logError(const std::string& text) override {
        sent().firebase.push_back(Value::record({{"call", "logError"}, {"text", text}}));
    }
    void setCurrentScreen(const std::string& name) override {
        sent().firebase.push_back(Value::record({{"call", "setCurrentScreen"}, {"name", name}}));
    }
};

class RecordingGameAnalytics : public GameAnalyticsClient {
  public:
    void configure(const Value& options) override {
        sent().gameanalytics.push_back(Value::record({{"call", "configure"}, {"options", options}}));
    }
    void init(const std::string& game_key, const std::string& secret_key, const std::string& build) override {
        sent().gameanalytics.push_back(Value::record(
            {{"call", "init"}, {"keys_given", !game_key.empty() && !secret_key.empty()}, {"build", build}}));
    }
    void newEvent(const std::string& category, const Value& event) override {
        sent().gameanalytics.push_back(Value::record({{"call", "newEvent"}, {"category", category}, {"event", event}}));
    }
};

}  // namespace

// The concrete client classes are chosen only in these three makers; the init functions work
// through the interfaces, so a client can be exchanged here without touching them.
std::unique_ptr<GoogleAnalyticsClient> make_google_client() { return std::make_unique<RecordingGoogle>(); }
std::unique_ptr<FirebaseAnalyticsClient> make_firebase_client() { return std::make_unique<RecordingFirebase>(); }
std::unique_ptr<GameAnalyticsClient> make_gameanalytics_client() { return std::make_unique<RecordingGameAnalytics>(); }

// Cuts to at most max_bytes without splitting a character, so the result can be shorter. "aé" is
// the bytes 61 C3 A9: with a limit of 2 the cut would fall before A9, a continuation byte, so it
// moves back to 1 and gives "a". Reading text[n] is in range because the text is longer than the
// limit here.
std::string utf8_cut(std::string_view text, size_t max_bytes) {
    if (text.size() <= max_bytes) return std::string(text);
    size_t n = max_bytes;
    // Step back over continuation bytes so the cut falls before the character they belong to.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return std::string(text.substr(0, n));
}

std::string firebase_prep_string(std::string_view text, size_t max_bytes) {
    std::string s(text);
    // Each line break character becomes one space, so the byte length is unchanged and "\r\n"
    // gives two spaces.
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    s = utf8_cut(s, max_bytes);
    utils::debug_log("UTILS", "firebase_prep_string: " + s);
    return s;
}

}  // namespace analytics

namespace utils {

using eng::Value;

namespace {

// A null pointer means the client has not been started: the senders skip it, and the init
// functions use the same test to start each client once.
struct Clients {
    std::unique_ptr<analytics::GoogleAnalyticsClient> google;
    std::unique_ptr<analytics::FirebaseAnalyticsClient> firebase;
    std::unique_ptr<analytics::GameAnalyticsClient> gameanalytics;
    int countdown = 9;
};
Clients& clients() { return eng::rt().module<Clients>(); }

void log_u(const std::string& m) { debug_log("UTILS", m); }
const Value& settings() { return frame::kavuro_settings(); }
// Needs the boolean true; a number 1 or a text "true" leaves it off. It gates Google, Firebase,
// logEvent and logScreen, but neither init_gameanalytics nor log.
bool ads_on() { return settings()["showAds"].is_true(); }

// The text form of a value as the analytics calls send it; an absent value is "nil".
std::string text_of(const Value& v) { return v.is_text() ? v.as_text() : v.to_string(); }

}  // namespace

// True only for the call that starts the client; a later call gives false although the client is
// running. A gaId that is not a text reads as empty and counts as missing.
bool init_google_analytics() {
    if (!ads_on()) return false;
    const std::string id = settings()["gaId"].as_text();
    if (id.empty() || !settings()["google_analytics"].is_true()) return false;
    if (clients().google) return false;  // started once
    log_u("init_google_analytics");
    clients().google = analytics::make_google_client();
    clients().google->init(settings()["appName"].as_text(), id);
    return true;
}

bool init_firebase_analytics() {
    if (!ads_on() || !settings()["google_firebase"].is_true()) return false;
    if (eng::is_simulator() || !settings()["velmoEnterprise"].is_true()) return false;
    if (clients().firebase) return false;
    log_u("init_firebase");
    clients().firebase = analytics::make_firebase_client();
    clients().firebase->init();
    clients().firebase->setDebugMode(frame::debug_on());
    return true;
}

// The two keys are the switch here: either one missing or empty means no client.
bool init_gameanalytics(std::string_view scene_manager) {
    const std::string game_key = settings()["gameanalytics_game_key"].as_text();
    const std::string secret = settings()["gameanalytics_secret_key"].as_text();
    if (game_key.empty() || secret.empty()) return false;
    if (clients().gameanalytics) return false;
    clients().gameanalytics = analytics::make_gameanalytics_client();
    Value o = Value::record();
    o.set("debugMode", frame::debug_on());
    o.set("runInSimulator", true);
    // Any name other than "composer", an empty one included, is reported as "storyboard".
    o.set("automaticSceneEvents", scene_manager == "composer" ? "composer" : "storyboard");
    o.set("submitSystemInfo", true);
    o.set("submitUnhandledErrors", true);
    // When the condition fails the option is left out of the record, not set to false.
    if (settings()["targetPlatform"].as_text() == "itunes" &&
        settings()["ios_use_vendor_identifier_for_gameanalytics"].is_true())
        o.set("useIdentifierForVendor", true);
    clients().gameanalytics->configure(o);
    clients().gameanalytics->init(game_key, secret, settings()["app_version"].as_text());
    return true;
}

// These pointers are null until the matching init has succeeded, and the objects stay owned by
// Clients.
analytics::GoogleAnalyticsClient* google_analytics() { return clients().google.get(); }
analytics::FirebaseAnalyticsClient* firebaseAnalytics() { return clients().firebase.get(); }
analytics::GameAnalyticsClient* gameanalytics() { return clients().gameanalytics.get(); }

namespace {
// Records a call as the game made it; "sent" tells whether it went to the clients.
size_t record_call(Value call) {
    // Starting from false means a caller that returns early needs no further step to leave the
    // call marked as unsent.
    call.set("sent", false);
    auto& l = analytics::sent().logged;
    l.push_back(std::move(call));
    // An index is handed back because it stays good if the list grows before record_result uses
    // it, where a reference might not. It relies on no entry being removed in between.
    return l.size() - 1;
}
void record_result(size_t at, bool sent) { analytics::sent().logged[at].set("sent", sent); }

bool send_event(const Value& category, const Value& action, const Value& label);
}  // namespace

bool logEvent(const Value& category, const Value& action, const Value& label) {
    size_t at = record_call(
        Value::record({{"call", "logEvent"}, {"category", category}, {"action", action}, {"label", label}}));
    // All the early exits of send_event come back through here, so refused calls are recorded with
    // their result too.
    bool ok = send_event(category, action, label);
    record_result(at, ok);
    return ok;
}

namespace {
// True means the settings and arguments let the event through; it does not depend on a client
// being started. Google gets a record action as compact JSON text, while Firebase gets its fields
// as parameters.
bool send_event(const Value& category, const Value& action, const Value& label) {
    if (!ads_on()) return false;
    if (category.is_nil() || action.is_nil()) return false;
    const std::string cat = text_of(category);
    log_u("logEvent analytics category : " + cat + " " + text_of(action) + " " + text_of(label));
    if (auto* ga = clients().google.get()) ga->logEvent(cat, text_of(action), label.is_nil() ? "" : text_of(label));
    if (action.is_record()) print_r(action, "## logEvent: " + cat);
    if (auto* fb = clients().firebase.get()) {
        // Tested before the record case, so an error whose action is a record still goes out as
        // one text, and that text is not shortened.
        if (cat == "errors") {
            std::string text = text_of(action);
            if (!label.is_nil()) text += " " + text_of(label);
            fb->logError(text);
        } else if (action.is_record()) {
            Value params = Value::record();
            for (const auto& [k, v] : action.fields()) {
                // Booleans and numbers keep their type; everything else becomes a text of at most
                // 100 bytes, with nil as "nil" and lists or records as JSON.
                Value pv = (v.is_bool() || v.is_number()) ? v : Value(analytics::firebase_prep_string(text_of(v), 100));
                // Keys that become equal once cut to 40 bytes share one parameter, and the last
                // value wins because set() replaces in place.
                params.set(analytics::firebase_prep_string(k, 40), pv);
            }
            fb->logEvent(cat, params);
        } else {
            Value params = Value::record();
            // The action becomes the parameter's name and the label its value: category "menu",
            // action "open" and no label give the event "menu" with open = "not_set".
            params.set(analytics::firebase_prep_string(text_of(action), 40),
                       analytics::firebase_prep_string(label.is_nil() ? "not_set" : text_of(label), 100));
            fb->logEvent(cat, params);
        }
    }
    return true;
}

}  // namespace

bool logScreen(std::string_view name) {
    size_t at = record_call(Value::record({{"call", "logScreen"}, {"name", name}}));
    if (!ads_on() || name.empty()) return false;
    record_result(at, true);
    log_u("logScreen analytics screen_name : " + std::string(name));
    if (auto* ga = clients().google.get()) ga->logScreenName(std::string(name));
    if (auto* fb = clients().firebase.get()) fb->setCurrentScreen(std::string(name));
    return true;
}

// Goes to GameAnalytics alone. An event_id that is present but nil counts as missing, and an empty
// category is sent as "design".
bool log(const Value& event, std::string_view category) {
    size_t at = record_call(Value::record({{"call", "log"}, {"event", event}, {"category", category}}));
    auto* ga = clients().gameanalytics.get();
    if (!ga || !event.is_record() || !event.has("event_id")) return false;
    record_result(at, true);
    ga->newEvent(std::string(category.empty() ? "design" : category), event);
    return true;
}

int error_countdown() { return clients().countdown; }

// True means the error was dealt with; false leaves it to the caller's default handling. Outside
// debug mode the result is always true and the countdown is not touched.
bool onError(const std::string& message, const std::string& trace) {
    logEvent("errors", "errorMessage: " + message, "stackTrace: " + trace);
    if (!frame::debug_on()) return true;
    int& countdown = clients().countdown;
    if (console::global_set()) {
        const eng::Color red{1, 0, 0, 1};
        console::print(
            "-- RUNTIME ERROR ( " + std::to_string(countdown) + " ) -------------------------------------------", red);
        console::print(message, red);
        console::print(trace, red);
        console::print("---------------------------------------------------------------", red);
    }
    // The countdown starts at 9 and is tested before it is lowered, so ten errors (9 down to 0)
    // return true. From the eleventh on it stays at -1 and the result is false, though logging and
    // printing go on.
    if (countdown >= 0) {
        --countdown;
        return true;
    }
    return false;
}

void handleErrors(bool remove) {
    // The console is set up even when the call is there to remove the hook. The flag keeps later
    // calls from starting it again.
    if (!console::global_set()) {
        console::global_set() = true;
        console::start(Value::record({{"font_size", 6}}));
    }
    auto& hook = eng::rt().events.on_error;
    if (remove) {
        hook = nullptr;
        return;
    }
    hook = [](const std::string& message, const std::string& trace) {
        // An error left unhandled goes the platform's default way: reported on the standard
        // error stream; the desktop game carries on.
        if (!onError(message, trace)) std::fprintf(stderr, "error: %s\n", message.c_str());
    };
}

}  // namespace utils
