// Local reminder notifications. Once per run, at the first new patient, everything scheduled
// before is cancelled and up to 16 reminders are scheduled at fixed delays from now (1 hour to
// 49 days), each with a text of the setting `notifications` drawn without repetition. A player
// who comes back after more than 30 minutes away gets them all again from that moment.
//
// The back-end is chosen when the module loads: the maker's Android plug-in
// "plugin.kavuro.notifications_v2" on "play" and "amazon", the iOS facility on "itunes" (taken at
// the first successful init), none on "windows" and in the simulator (the steps run, nothing is
// scheduled). On "itunes" the first set-up of an install waits push_notifications_delay seconds
// and never comes with the rate dialog or an interstitial (notifications_init_blocked).
//
// All state lives on the runtime: a test starts with the module not loaded.
#pragma once
#include <array>
#include <optional>
#include <string>

#include "engine/timers.hpp"
#include "engine/value.hpp"

namespace lib_notification {

struct InitOptions {
    bool dont_register = false;            // set up without scheduling
    std::optional<double> register_delay;  // ms before the first registration
};

enum class Backend { None, AndroidPlugin, Platform };

// Loads the module (once per run; later calls do nothing): picks the back-end and the delay
// table. Every member below loads it first.
void load();
bool loaded();

// The reception calls it after each new patient. Answers `initialized` after the call, and
// always clears notifications_init_blocked.
bool init(const InitOptions& options = {});
bool notifications_enabled(bool need_init = false);
// false when refused; nothing otherwise.
std::optional<bool> register_notifications();
void cancel_notifications();
// A value that reads as a number above 0 becomes the stagger between the slots' schedules.
void set_schedule_delay(const eng::Value& ms);
// The back-end's id, nothing, or false when refused. Options: text, delay (s), group, tag.
eng::Value set_notification(const eng::Value& options);
void clear_notifications(const eng::Value& argument = {});
void set_smart_notifications(const std::string& kind, const eng::Value& argument = {});

// The 16 delay slots in seconds (20 x slot in a debug build).
const std::array<double, 16>& time_def();
bool initialized();
std::optional<long long> first_run();
eng::TimerId register_timer();
Backend backend();
// The smart module's function is kept once loaded.
bool smart_notifications_loaded();

inline constexpr const char* kPluginName = "plugin.kavuro.notifications_v2";
inline constexpr const char* kSmartModuleName = "lib_notification_smart";
inline constexpr const char* kTimerTag = "schedule_notification_timer_tag";
inline constexpr long long kAwaySeconds = 1800;

}  // namespace lib_notification
