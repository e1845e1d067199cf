// What the game asks of the device itself: native alerts, opening an address in the browser,
// what the platform says about itself, and the status bar / Android system bars. All state
// lives on the runtime (NativeState), so a fresh runtime starts with no alert open and nothing
// recorded.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.hpp"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Alerts. An alert has a title, a message and button labels; its listener hears exactly once
// how it ended: {name = "completion", action = "clicked", index = N} with N the 1-based button,
// or {name = "completion", action = "cancelled"} when it was closed another way. The alert is
// gone from the open list before its listener runs, so a listener may open the next one.
// Headless nobody draws it: a test or the driver reads open_alert() and answers. In the window
// the engine draws the top alert as a modal from the same state and answers it the same way.

using AlertHandle = uint64_t;  // 0 = none
using AlertListener = std::function<void(const Value& event)>;
using AlertFunction = std::function<AlertHandle(const std::string& title, const std::string& message,
                                                const std::vector<std::string>& buttons, AlertListener listener)>;

struct AlertInfo {
    AlertHandle handle = 0;
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
};

// Shows an alert through the program's alert function (the engine's own unless replaced).
AlertHandle show_alert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                       AlertListener listener = {});
// The engine's own alert: opens it on top of any others and returns its handle.
AlertHandle engine_alert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                         AlertListener listener);
// The program's alert function, and replacing it for the whole program (an empty function puts
// the engine's own back). A wrapper takes the current one and calls it:
//   auto inner = alert_function();
//   set_alert_function([inner](auto& t, auto& m, auto& b, AlertListener l) {
//       return inner(t, m, b, [l](const Value& e) { if (l) l(e); /* then its own work */ });
//   });
AlertFunction alert_function();
void set_alert_function(AlertFunction fn);

// Closes an alert from code; its listener hears "cancelled". False when it is no longer open.
bool close_alert(AlertHandle handle);

// The alert on top (the newest), or none; and all open ones, oldest first.
std::optional<AlertInfo> open_alert();
std::vector<AlertInfo> open_alerts();
// {title, message, buttons} of the top alert, or nil (what the driver's `alert` answers).
Value open_alert_value();
// Presses button n (1-based) of the top alert. False, with nothing changed, when no alert is
// open or it has no button n.
bool answer_alert(int n);
// Closes the top alert another way (back key, tap beside it). False when none is open.
bool cancel_alert();
// Goes up whenever an alert opens or closes (the window redraws its modal then).
uint64_t alert_revision();

// ---------------------------------------------------------------------------------------------
// Addresses. open_url hands a web, mail or store address to the desktop's opener (xdg-open, as
// one argument, never through a shell); headless nothing is opened. Either way it is recorded.
// Only the schemes http, https, mailto, market, itms, itms-apps, amzn, ms-windows-store and zune
// (the Windows Phone store links) are opened, and nothing holding control characters: an address from a server must not
// open a local file or program. False for a refused address (then nothing is recorded) or a failed start of the opener.
bool open_url(std::string_view url);
// The addresses opened since the last call, in order.
std::vector<std::string> take_opened_urls();

// ---------------------------------------------------------------------------------------------
// Platform information, as the runtime was configured (the desktop build is the simulator).
const std::string& platform_name();  // "Android", "iPhone OS", "WinPhone", "Win", "Linux"...
const std::string& environment();    // "simulator" or "device"
bool is_simulator();
Value android_api();  // a number on Android; may be nil or text elsewhere
const std::string& app_version();
const std::string& engine_build();
const std::string& model();
const std::string& bundle_id();  // the app's bundle (package) identifier

// ---------------------------------------------------------------------------------------------
// Status bar and Android system bars. The desktop has neither: the calls only record, in order,
// {call = "set_status_bar_hidden", value = bool} and
// {call = "set_android_system_ui_visibility", value = mode} ("immersiveSticky"...).
void set_status_bar_hidden(bool hidden);
bool status_bar_hidden();
void set_android_system_ui_visibility(const std::string& mode);
const std::vector<Value>& system_ui_calls();

// All of the above, hung on the runtime.
struct NativeState {
    struct Open {
        AlertInfo info;
        AlertListener listener;
    };
    std::vector<Open> alerts;  // oldest first; the last one is on top
    AlertHandle next_alert = 1;
    AlertFunction alert_fn;  // empty: the engine's own
    uint64_t alert_revision = 0;
    std::vector<std::string> opened_urls;
    std::vector<Value> system_ui_calls;
    bool status_bar_hidden = false;
    std::vector<int> openers;  // opener processes not reaped yet
    ~NativeState();
};

}  // namespace eng
