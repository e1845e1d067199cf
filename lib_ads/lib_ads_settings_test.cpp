/*
 * Reads a JSON file of test parameters named by a build setting and gives out one provider's
 * record for the current target platform. `load` logs the reason and returns nil on failure, and
 * `entry` builds on it. The file is read anew on each call, so edits count without a restart.
 */
#include "lib_ads/lib_ads_settings_test.hpp"

#include <fstream>
#include <sstream>
#include <string>

#include "frame/globals.hpp"
#include "frame/utils.hpp"

namespace lib_ads::settings_test {

using eng::Value;

namespace {
constexpr const char* kTag = "LIB_ADS_SETTINGS_TEST";
void debug(const std::string& message) { utils::debug_log(kTag, message); }
}  // namespace

Value load() {
    const Value& name = frame::kavuro_settings()[kSetting];
    if (!name.is_text() || name.as_text().empty()) {
        debug(std::string("no test parameters: the setting ") + kSetting + " is not set");
        return Value();
    }
    // The path is the developer's own, and may say whose machine it is on: it is not printed either.
    std::ifstream f(name.as_text(), std::ios::binary);
    if (!f) {
        debug(std::string("no test parameters: the file of ") + kSetting + " cannot be read");
        return Value();
    }
    std::stringstream ss;
    ss << f.rdbuf();
    bool ok = false;
    Value v = eng::parse_json(ss.str(), &ok);
    // Well-formed JSON that is a list or a plain value is refused as well, since `entry` looks
    // things up by name.
    if (!ok || !v.is_record()) {
        debug(std::string("no test parameters: the file of ") + kSetting + " is no JSON record");
        return Value();
    }
    return v;
}

// The two gaps differ: no record for the target gives nothing, while a missing provider gives an
// empty record.
std::optional<Value> entry(std::string_view provider) {
    Value all = load();
    const std::string target = frame::kavuro_settings()["targetPlatform"].as_text();
    const Value& for_target = all[target];
    if (!for_target.is_record()) {
        // When `load` failed it has already logged why, so this stays silent then.
        if (all.is_record()) debug("no test parameters for target " + target);
        return std::nullopt;
    }
    const Value& e = for_target[provider];
    if (!e.is_record()) {
        debug("no test parameters for provider " + std::string(provider) + ", using an empty record");
        return Value::record();
    }
    return e;
}

}  // namespace lib_ads::settings_test
