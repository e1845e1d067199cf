/*
 * Keeps the open alerts, the opened addresses and the system bar calls in one NativeState per
 * runtime, which the functions here share. An alert enters the list through engine_alert, unless a
 * replacement function handles it, and leaves through finish, which closing, answering and
 * cancelling all reach. An address must pass a scheme and byte check before an opener process gets
 * it, and that process's id is kept until a later reap collects it. Platform facts come straight
 * from the runtime's configuration.
 */
#include "engine/native.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "engine/runtime.hpp"

extern char** environ;

namespace eng {

namespace {

NativeState& state() { return rt().module<NativeState>(); }

// WNOHANG keeps this from blocking: waitpid gives 0 for a child still running, which stays listed,
// and its pid or -1 otherwise, which drops it.
void reap(std::vector<int>& pids) {
    std::erase_if(pids, [](int pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;  // finished (or not ours any more)
    });
}

// Takes the alert out of the open list first, then tells its listener.
bool finish(AlertHandle handle, Value event) {
    auto& st = state();
    auto it = std::find_if(st.alerts.begin(), st.alerts.end(),
                           [&](const NativeState::Open& a) { return a.info.handle == handle; });
    if (it == st.alerts.end()) return false;
    // The listener is moved out before the erase destroys its entry. With the entry gone, a
    // listener may open or close alerts itself, and a second finish on this handle returns false.
    AlertListener listener = std::move(it->listener);
    st.alerts.erase(it);
    ++st.alert_revision;
    if (listener) rt().guarded([&] { listener(event); });
    return true;
}

Value completion(std::string_view action) { return Value::record({{"name", "completion"}, {"action", action}}); }

bool allowed_scheme(std::string_view url) {
    static const std::string_view kSchemes[] = {"http",      "https", "mailto",           "market", "itms",
                                                "itms-apps", "amzn",  "ms-windows-store", "zune"};
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string scheme;
    for (char c : url.substr(0, colon)) scheme += char(std::tolower(static_cast<unsigned char>(c)));
    return std::find(std::begin(kSchemes), std::end(kSchemes), scheme) != std::end(kSchemes);
}

bool spawn_opener(const std::string& url) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    // The opener must not read our input or write into our output (the driver's answers).
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // The program is looked up on PATH and gets the address as a single argument, with no shell to
    // split or expand it.
    int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    state().openers.push_back(pid);
    return true;
}

}  // namespace

// Collects only openers that have already finished; one still running is neither waited for nor
// stopped.
NativeState::~NativeState() { reap(openers); }

// ---------------------------------------------------------------------------------------------
// Alerts

AlertHandle engine_alert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                         AlertListener listener) {
    auto& st = state();
    AlertHandle h = st.next_alert++;
    st.alerts.push_back({AlertInfo{h, title, message, buttons}, std::move(listener)});
    // The revision moves on every opening and closing, so comparing two readings shows whether the
    // list changed.
    ++st.alert_revision;
    return h;
}

AlertHandle show_alert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                       AlertListener listener) {
    AlertFunction fn = alert_function();  // a copy: the function may replace itself while it runs
    return fn(title, message, buttons, std::move(listener));
}

AlertFunction alert_function() {
    auto& st = state();
    if (st.alert_fn) return st.alert_fn;
    return engine_alert;
}

// An empty function brings engine_alert back. A replacement may call engine_alert itself without
// looping, since that one never consults alert_fn.
void set_alert_function(AlertFunction fn) { state().alert_fn = std::move(fn); }

bool close_alert(AlertHandle handle) { return finish(handle, completion("cancelled")); }

std::optional<AlertInfo> open_alert() {
    auto& st = state();
    if (st.alerts.empty()) return std::nullopt;
    // The newest alert is the one shown, and so the one that answer_alert and cancel_alert act on.
    return st.alerts.back().info;
}

std::vector<AlertInfo> open_alerts() {
    std::vector<AlertInfo> out;
    for (const auto& a : state().alerts) out.push_back(a.info);
    return out;
}

Value open_alert_value() {
    auto a = open_alert();
    if (!a) return Value();
    Value buttons = Value::list();
    for (const auto& b : a->buttons) buttons.push(b);
    return Value::record({{"title", a->title}, {"message", a->message}, {"buttons", buttons}});
}

bool answer_alert(int n) {
    auto a = open_alert();
    // Buttons count from 1: with two buttons, 1 and 2 pass while 0 and 3 are refused. The size
    // check alone would let 0 through.
    if (!a || n < 1 || size_t(n) > a->buttons.size()) return false;
    Value ev = completion("clicked");
    ev.set("index", n);
    return finish(a->handle, std::move(ev));
}

bool cancel_alert() {
    auto a = open_alert();
    return a && close_alert(a->handle);
}

uint64_t alert_revision() { return state().alert_revision; }

// ---------------------------------------------------------------------------------------------
// Addresses

bool open_url(std::string_view url) {
    if (url.empty() || url.size() > 8192 || !allowed_scheme(url)) return false;
    // Read as unsigned, bytes from 0x80 up pass; as signed char they would be negative and fall
    // below 0x20.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    auto& st = state();
    // Finished openers are collected before another starts, so they don't pile up as zombies.
    reap(st.openers);
    std::string u(url);
    // Headless runs start no process and just record the address; a failed start records nothing.
    if (!rt().headless() && !spawn_opener(u)) return false;
    st.opened_urls.push_back(std::move(u));
    return true;
}

std::vector<std::string> take_opened_urls() {
    std::vector<std::string> out;
    // The swap empties the stored list, so each address is handed out once.
    out.swap(state().opened_urls);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Platform information

const std::string& platform_name() { return rt().config().platform.platform; }
const std::string& environment() { return rt().config().platform.environment; }
bool is_simulator() { return environment() == "simulator"; }
Value android_api() { return rt().config().platform.android_api; }
const std::string& app_version() { return rt().config().platform.app_version; }
const std::string& engine_build() { return rt().config().platform.engine_build; }
const std::string& model() { return rt().config().platform.model; }
const std::string& bundle_id() { return rt().config().platform.bundle_id; }

// ---------------------------------------------------------------------------------------------
// Status bar and system bars

void set_status_bar_hidden(bool hidden) {
    auto& st = state();
    st.status_bar_hidden = hidden;
    st.system_ui_calls.push_back(Value::record({{"call", "set_status_bar_hidden"}, {"value", hidden}}));
}

bool status_bar_hidden() { return state().status_bar_hidden; }

void set_android_system_ui_visibility(const std::string& mode) {
    state().system_ui_calls.push_back(Value::record({{"call", "set_android_system_ui_visibility"}, {"value", mode}}));
}

const std::vector<Value>& system_ui_calls() { return state().system_ui_calls; }

}  // namespace eng
