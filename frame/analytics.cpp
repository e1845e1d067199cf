#include "frame/analytics.hpp"

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "frame/utils.hpp"

namespace utils {

void handleErrors() {
    eng::rt().events.on_error = [](const std::string& message, const std::string& trace) {
        utils::debug_log("ERROR", message + (trace.empty() ? "" : "\n" + trace));
    };
}

void init_google_analytics() { utils::debug_log("ANALYTICS", "google analytics: no client in this build"); }
void init_firebase_analytics() { utils::debug_log("ANALYTICS", "firebase: no client in this build"); }

}  // namespace utils
