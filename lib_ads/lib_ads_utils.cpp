/*
 * Keeps the values the adapters share in one `State` on the runtime and passes their activity
 * reports on to analytics. `load` fills the state from the build settings, and `get_test_devices`
 * calls it when nobody has yet. The advertising id goes its own way: it moves between "adid.json"
 * and `State::ADID` only through the load and save calls. `log` stores nothing; it filters each
 * record and sends at most two analytics events.
 */
#include "lib_ads/lib_ads_utils.hpp"

#include <cstdint>

#include "engine/files.hpp"
#include "engine/runtime.hpp"
#include "frame/analytics.hpp"
#include "frame/globals.hpp"
#include "frame/utils.hpp"

namespace lib_ads_utils {

using eng::Value;

State& state() { return eng::rt().module<State>(); }

namespace {

void debug(const std::string& m) { utils::debug_log("LIB_ADS_UTILS", m); }

// Ids and numbers in their text form; anything else is no text.
std::optional<std::string> text_form(const Value& v) {
    if (v.is_text()) return v.as_text();
    if (v.is_number()) return eng::number_to_string(v.as_number());
    return std::nullopt;
}

// Our own test devices: made-up ids drawn from a fixed sequence, so the lists are the same in
// every build. The "play" list names two devices twice, as the list the networks were given
// always has.
std::string device_id(uint64_t& seed, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string id;
    // Each half is one SplitMix64 step, written as 16 hex digits, giving 32 in all. The seed is
    // advanced through the reference, so the next call continues the sequence; the unsigned
    // arithmetic wraps by design.
    for (int half = 0; half < 2; ++half) {
        uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Reads four bits at a time from the top: the shift is 60 for the first digit and 0 for
        // the last.
        for (int i = 0; i < 16; ++i) id += digits[(z >> (60 - 4 * i)) & 0xF];
    }
    return id;
}

// Both lists draw from one running seed, so the order and the counts matter: one more "play" id
// would change every "itunes" id. The two repeats bring "play" from 126 to 128 entries.
Value test_devices() {
    uint64_t seed = 0x6D69766F72696131ull;
    Value play = Value::list();
    for (int i = 0; i < 126; ++i) play.push(device_id(seed, true));
    play.push(play.at(16));
    play.push(play.at(63));
    Value itunes = Value::list();
    for (int i = 0; i < 31; ++i) itunes.push(device_id(seed, false));
    return Value::record({{"play", play}, {"itunes", itunes}});
}

bool displayed_or_clicked(const std::string& action) {
    return action == "interstitial_displayed" || action == "interstitial_clicked" || action == "rewarded_finished" ||
           action == "rewarded_displayed" || action == "rewarded_clicked";
}

}  // namespace

void load() {
    State& s = state();
    const Value& set = frame::kavuro_settings();
    const std::string target = set["targetPlatform"].as_text();
    const bool debug_build = set["debug"].is_true();
    // Built only once; a repeated `load` recomputes the flags but keeps the list.
    if (s.TEST_DEVICES.is_nil()) s.TEST_DEVICES = test_devices();
    s.use_android_plugins = target == "play" || target == "amazon" || target == "huawei";
    // Both GDPR settings count only in debug builds; elsewhere the flags start false whatever the
    // record says.
    s.gdpr_request = debug_build && set["gdpr_request"].is_true();
    s.gdpr_consent = debug_build && set["gdpr_consent"].is_true();
    s.vungle_restrict_device_id = true;
    s.loaded = true;
}

// A missing or undecodable file leaves `ADID` as it was, while a readable file without an id
// clears it.
std::optional<std::string> load_adid() {
    if (!utils::fileExists(ADID_FILENAME)) return std::nullopt;
    Value data = utils::loadTable(ADID_FILENAME);
    if (data.is_nil()) return std::nullopt;
    state().ADID = text_form(data["adid"]);
    return state().ADID;
}

// An id that is empty or neither text nor number is ignored, so neither the file nor the id in
// memory is overwritten by it.
void save_adid(const Value& id, bool uuid) {
    auto text = text_form(id);
    if (!text || text->empty()) return;
    utils::saveTable(Value::record({{"adid", *text}, {"uuid", uuid}}), ADID_FILENAME);
    state().ADID = *text;
}

// Only the file goes; the id in memory stays.
void delete_adid() { eng::delete_file(ADID_FILENAME); }

Value get_test_devices(std::string_view store) {
    std::string s = store.empty() ? frame::kavuro_settings()["targetPlatform"].as_text() : std::string(store);
    if (s == "amazon" || s == "huawei") s = "play";
    if (!state().loaded) load();
    return state().TEST_DEVICES[s];
}

void log(const Value& record) {
    if (frame::setting_true("lib_ads_logging_disabled")) return;
    if (frame::debug_on()) debug("log: " + eng::to_json(record));
    // A record needs both fields, as they become the event's network and its name.
    if (!record["category"].truthy() || !record["action"].truthy()) return;
    const std::string category = text_form(record["category"]).value_or(record["category"].to_string());
    const std::string action = text_form(record["action"]).value_or(record["action"].to_string());
    if (!displayed_or_clicked(action)) {
        debug("event not logged (not on list): " + action + " " + category);
        return;
    }
    utils::logEvent(action, Value::record({{"network", category}}));
    const std::string suffix = "_displayed";
    // Displays of outside networks are also counted under one common name: "rewarded_displayed"
    // adds "ad_displayed" with ad_type "rewarded". House ads are left out of that count. The size
    // test comes first because the subtraction would wrap on a shorter action.
    if (category != "ads_kavuro" && action.size() > suffix.size() &&
        action.compare(action.size() - suffix.size(), suffix.size(), suffix) == 0)
        utils::logEvent("ad_displayed", Value::record({{"network", category},
                                                       {"ad_type", action.substr(0, action.size() - suffix.size())}}));
}

}  // namespace lib_ads_utils
