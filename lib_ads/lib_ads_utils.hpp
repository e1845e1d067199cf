// What the ad core and every ad network adapter share: the install's advertising id and its file,
// whether adapters use the Android plug-ins, the two GDPR flags handed to the networks, the test
// devices per store, and `log`, the filter through which adapters report ad activity to analytics.
// The fields are computed by `load` (the core loads the module on every target) and live on the
// runtime, so a test starts from fresh ones.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/value.hpp"

namespace lib_ads_utils {

inline constexpr const char* ADID_FILENAME = "adid.json";

struct State {
    // store -> list of device ids: "play" 128 entries (126 different ids, 32 upper-case hex
    // digits), "itunes" 31 ids (32 lower-case hex digits).
    eng::Value TEST_DEVICES;
    std::optional<std::string> ADID;  // absent until load_adid or save_adid has run
    bool use_android_plugins = false;
    bool gdpr_request = false;  // every parse of the ad settings replaces it by the document's eu
    bool gdpr_consent = false;
    bool vungle_restrict_device_id = true;
    bool loaded = false;
};
State& state();

// Computes the fields from the build settings record (again on every call; ADID is kept).
void load();

// The stored id, when "adid.json" exists and decodes; ADID becomes its `adid` (in text form;
// absent when the file has none, which also gives none).
std::optional<std::string> load_adid();
// Writes {adid, uuid} and sets ADID, only when an id (a non-empty text or a number) is given.
void save_adid(const eng::Value& id, bool uuid = false);
// Removes "adid.json"; a missing file is no error.
void delete_adid();

// The test devices of a store (the target's when none is given); "amazon" and "huawei" read as
// "play". Nil for a store without a list ("windows", "calvina").
eng::Value get_test_devices(std::string_view store = "");

// Ad activity from the adapters: {category = "ads_" + provider id, action, label}. Only the
// display, click and reward actions reach analytics, and only while the setting showAds is true.
void log(const eng::Value& record);

}  // namespace lib_ads_utils
