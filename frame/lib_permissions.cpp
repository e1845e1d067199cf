/*
 * Decides whether the app may write to external storage, and keeps the held permissions, the
 * request history and the open flag in one state object of the runtime. When it has to ask,
 * check_storage records a request and returns none; answer_request later closes it, stores the
 * grants and hands them to on_result, which sends the event. Stored grants let a later check
 * succeed without a new request.
 */
#include "frame/lib_permissions.hpp"

#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "frame/utils.hpp"

namespace lib_permissions {

using eng::Value;

namespace {
struct Platform {
    std::vector<std::string> granted;
    std::vector<Request> requests;
    bool open = false;
};
Platform& platform() { return eng::rt().module<Platform>(); }
void log(const std::string& m) { utils::debug_log("LIB_PERMISSIONS", m); }
const char* kWrite = "android.permission.WRITE_EXTERNAL_STORAGE";

// Judges by the answer just given, not by the stored list; the event goes out only for the exact
// text "Storage".
void on_result(const std::vector<std::string>& granted) {
    log("appPermissionsListener >>>> ");
    bool got = false;
    for (const auto& p : granted)
        if (p == "Storage") got = true;
    log(std::string("gotStoragePermission : ") + (got ? "true" : "false"));
    if (got) eng::rt().events.dispatch("gotStoragePermissionEvent", Value::record({{"status", "approved"}}));
}
}  // namespace

std::optional<bool> check_storage() {
    log("check");
    if (eng::is_simulator() || eng::platform_name() != "Android") {
        log("You're in the Velmo Simulator or not Android.");
        return true;
    }
    // An API level the platform does not give as a number is taken as a new one: ask.
    Value api = eng::android_api();
    // Before API 23 Android grants permissions at install time, so there is nothing to ask: 22
    // returns here, 23 goes on to the list.
    if (api.is_number() && api.as_number() < 23) return true;
    const auto& granted = platform().granted;
    for (size_t i = 0; i < granted.size(); ++i) {
        log("grantedPermissions[" + std::to_string(i + 1) + "]" + granted[i]);
        if (granted[i] == kWrite || granted[i] == "Storage") {
            log("FOUND PERMISSION");
            return true;
        }
    }
    log("NATIVE POPUP");
    // The texts fill Request in the order its fields are declared; all are strings, so reordering
    // the fields would mix them up without a compile error.
    platform().requests.push_back({kWrite, "Critical", "Write external storage required",
                                   "This app needs to access your external storage to save image! Re-request now?",
                                   "Alert",
                                   "Without the ability to access external storage, this app can't function properly. "
                                   "Please grant write external storage within Settings."});
    platform().open = true;
    return std::nullopt;
}

std::vector<std::string>& granted_permissions() { return platform().granted; }
const std::vector<Request>& requests() { return platform().requests; }
bool request_open() { return platform().open; }

bool answer_request(const std::vector<std::string>& granted) {
    if (!platform().open) return false;
    // Closed before the event goes out: a listener that opens a new request would otherwise have
    // its open flag cleared here.
    platform().open = false;
    for (const auto& p : granted) platform().granted.push_back(p);
    eng::rt().guarded([&] { on_result(granted); });
    return true;
}

}  // namespace lib_permissions
