// The debug parameter module of the test panels: the ids the panels' buttons pass to the ad
// networks (hook-like records with pid, sid, yAlign and the like), per target and per provider id.
//
// The ids are real accounts' test ids in a developer's hands, so they are never compiled in and
// never printed: the module reads them from the JSON file named by the setting "ads_test_params"
// (a path, absolute or relative to the working folder) at each call. Its debug lines name what is
// missing (the setting, the file, the target's record), never a value.
//
// The file's record: targetPlatform -> provider id -> parameter records (`init_params`,
// `interstitial_params`, `banner_params`, `rewarded_video_params`, `video_params`, ... and the
// records some panels read instead: "avocarrot" {banner, interstitial, rewarded}, "fyber" {init},
// "startapp" {app_id}, "appodeal" {app_key}). tests/fixtures/ads_test_params.json is a sample with
// made-up ids of the right shapes.
#pragma once
#include <optional>
#include <string_view>

#include "engine/value.hpp"

namespace lib_ads::settings_test {

inline constexpr const char* kSetting = "ads_test_params";

// The whole record; nil when the setting is absent or the file cannot be read or decoded.
eng::Value load();
// The entry for the current targetPlatform and that provider: nullopt when there is no record for
// the target (no panel can be built); an empty record when only the provider's entry is missing.
std::optional<eng::Value> entry(std::string_view provider);

}  // namespace lib_ads::settings_test
