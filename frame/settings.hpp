// The build settings record: one flat record of flags, numbers and texts chosen by the target
// store ("play", "amazon", "itunes", "windows" or "calvina"). A key a target leaves unset is
// absent from the record (readers treat it as false or as their own default).
#pragma once
#include <string>

#include "engine/runtime.hpp"
#include "engine/value.hpp"

namespace frame {

// What the device tells when the record is built (the keys that depend on it are decided then).
struct SettingsDevice {
    bool simulator = true;
    std::string platform = "Linux";  // the platform name, e.g. "Android"
    eng::Value android_api;          // may be no number
    double actual_content_height = 480;
    double safe_actual_content_height = 480;
    std::string app_version = eng::PlatformInfo().app_version;  // the installed game's, as the platform tells it
};

// The record for a target, built in its fixed order (a later step overrides an earlier one).
// debug is the value of the key `debug`, which the keys derived from it follow (a debug run
// asked for on the command line must get the debug values of those keys too).
// In this order: the base record, `debug`, then the keys derived from it (derive_debug_keys).
eng::Value build_settings(const std::string& target, const SettingsDevice& device, bool debug = false);
// force_simulated_ads (a debug run in the simulator), ads_test_mode, push_notifications_delay
// ("itunes"), fast_forward, any_disease and simulateAds, from the record's `debug`.
void derive_debug_keys(eng::Value& settings, const SettingsDevice& device);

// The record as the running game sees it, for the target given on the command line ("calvina"
// when none), with the device read from the engine.
eng::Value load_settings(const std::string& target, bool debug = false);

}  // namespace frame
