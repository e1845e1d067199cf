/*
 * Works out once whether immersive mode applies and then routes each reapplication through one
 * event. load stops early, with installed still false, off Android or below the minimum API;
 * otherwise it registers the listeners, wraps the alert function and calls apply directly. Later
 * triggers only dispatch the event, whose listener calls apply.
 */
#include "frame/lib_system_ui.hpp"

#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/utils.hpp"

namespace lib_system_ui {

using eng::Value;

namespace {
State& st() { return eng::rt().module<State>(); }
void log(const std::string& m) { utils::debug_log("LIB_SYSTEM_UI", m); }

// Decides from the stored state alone: with min_api 29, API 30 sets the mode, while 28 only logs.
void apply() {
    const State& s = st();
    log(std::string("setAndroidSystemUiVisibility: ") + (s.is_android ? "true" : "false"));
    if (s.is_android && s.api >= s.min_api) {
        eng::set_android_system_ui_visibility("immersiveSticky");
        log("setAndroidSystemUiVisibility: immersiveSticky (API " + std::to_string(s.api) + ")");
    } else {
        log("setAndroidSystemUiVisibility: none (API " + std::to_string(s.api) + ")");
    }
}
}  // namespace

const State& state() { return st(); }

// Call it once per run: each call that passes the checks adds both listeners and wraps the alert
// function again.
void load() {
    State& s = st();
    const Value& min = frame::kavuro_settings()["lib_system_ui_min_api"];
    s.min_api = min.is_number() ? min.as_int() : 29;
    log("min_android_api: " + std::to_string(s.min_api));
    s.is_android = eng::platform_name() == "Android";
    if (!s.is_android) {
        log("init: not setting setAndroidSystemUiVisibility listeners - not android platform: " + eng::platform_name());
        return;
    }
    Value api = eng::android_api();
    // An API level that is no number counts as 0, which is below the default minimum of 29, so
    // load stops at the next check.
    s.api = api.is_number() ? api.as_int() : 0;
    if (s.api < s.min_api) {
        log("init: not setting setAndroidSystemUiVisibility listeners - android api: " + std::to_string(s.api));
        return;
    }
    log("init: setting setAndroidSystemUiVisibility listeners - android api: " + std::to_string(s.api));
    s.installed = true;
    auto& ev = eng::rt().events;
    ev.add("setAndroidSystemUiVisibility", std::function<void(const Value&)>([](const Value&) { apply(); }));
    ev.add("system", std::function<void(const Value& e)>([](const Value& e) {
               if (e["type"].as_text() == "applicationResume")
                   eng::rt().events.dispatch("setAndroidSystemUiVisibility");
           }));
    // Answering an alert brings the system bars back: apply the mode again after every answer.
    auto inner = eng::alert_function();
    // The wrapper holds the previous function, fetched before the replacement, so it calls that
    // one and not itself. The caller's listener, if there is one, runs before the mode is applied
    // again.
    eng::set_alert_function(
        [inner](const std::string& t, const std::string& m, const std::vector<std::string>& b, eng::AlertListener l) {
            return inner(t, m, b, [l](const Value& e) {
                if (l) l(e);
                eng::rt().events.dispatch("setAndroidSystemUiVisibility");
            });
        });
    apply();
}

}  // namespace lib_system_ui
