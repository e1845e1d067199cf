// The ad library's core, reached by the game through the global `lib_ads`. On targets without ads
// it loads, starts itself 1000 ms later and only announces that ads are disabled; every public
// member then refuses without side effects. The ad scheduling itself builds on these members.
//
// The core is driven by one ad settings document (a server reply, its cached copy or the
// built-in default of lib_ads_settings). Applying it (`on_settings_updated`) validates it and
// parses it into the core's working state: the places that may show interstitials
// (`hook_names`), one record per used network with its adapter (`providers_data`) and, per ad
// unit, a road map: that unit's hooks in priority order with the walking state the schedulers
// move. Only the networks of the provider set, fixed when the module loads from the setting
// ads_provider_mode and the enabled-networks document, are ever loaded. The core's sources:
// lib_ads_v2.cpp (loading, init, the public calls) and lib_ads_v2_settings.cpp (the document).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events.hpp"
#include "engine/value.hpp"
#include "lib_ads/ad_contract.hpp"

namespace lib_ads {

// Loads the module (the start-up's step that sets the global): fixes the provider set and arms
// the 1000 ms auto-init timer.
void load();
bool loaded();
// Run by the auto-init timer (and safe to call again).
void init();

// True only when it has just asked an ad network to show an interstitial.
bool show_interstitial(const std::string& place, bool ignore_timer = false, bool force = false);
// Banners are off on every target: false, leaving the keep-hidden flag as it was.
bool show_banner();
void hide_banner();
// Clears the keep-panel-hidden flag; false when refused (no ad network here offers a panel).
eng::Value show_panel();
void hide_panel();

// --- The ad settings document and its road maps ------------------------------------------------

// The ad units. Hooks of type "interstitial" and "interstitial_video" feed the interstitial
// unit, "rewarded_video" the video unit, "banner" and "panel" their own; any other type none.
enum class Unit { banner, interstitial, video, panel };
inline constexpr Unit kUnits[] = {Unit::banner, Unit::interstitial, Unit::video, Unit::panel};
std::string_view unit_name(Unit u);  // "banner", "interstitial", "video", "panel"
std::optional<Unit> unit_from_name(std::string_view name);
std::optional<Unit> unit_of_hook_type(std::string_view ty);

// One unit's hooks and the state of the walk over them. Hooks are records of the document
// (deep copies, ids in their text form, `par` merged in) in ascending `pr`; positions count
// from 1. Run-time keys the schedulers keep in them: displayed, success, last_try.
struct RoadMap {
    std::vector<eng::Value> hooks;
    int counter = 0;                                 // the current position, 0 = none chosen yet
    std::optional<int> starting_id;                  // where the current pass began
    std::optional<std::string> listen_to;            // the provider whose preload answer is awaited
    std::optional<std::string> last_provider_shown;  // provider of the last hook shown
    std::optional<std::vector<int>> skipped;         // positions deferred in this pass
    bool mode_skipped = false;                       // mode "skipped": the deferred hooks are tried
    eng::Value to_value() const;                     // the record the debug dump shows
};

// One network used by the document, rebuilt by every parse.
struct ProviderRecord {
    std::string provider;
    std::shared_ptr<Adapter> lib;  // null when the build has no adapter for it
    eng::Value init_params;        // {pid, sid, tid} of its hooks, as the parse builds it
    bool initialized = false;      // its adapter's init has been called since the parse
};

// What a caller may read.
struct State {
    bool loaded = false;
    bool initialized = false;
    bool keep_banner_hidden = false;
    bool keep_panel_hidden = false;
    uint64_t autoinit_timer = 0;
    uint64_t system_listener = 0;
    std::string provider_mode;
    bool show_rewarded = false;
    bool banners_disabled = false;

    // Provider id -> adapter module name, fixed when the module loads.
    std::map<std::string, std::string> provider_set;
    // The loaded ad settings document (validation turns its priorities into numbers).
    eng::Value settings = eng::Value::record();
    std::set<std::string> hook_names;
    bool interstitials_disabled = false;
    std::vector<ProviderRecord> providers_data;  // in the order of each network's first hook
    std::map<Unit, RoadMap> road_map;            // only units that have hooks
    double MIN_TIME_BETWEEN_ADS = 60;            // seconds
    // Set by a game before the settings are applied: true removes that provider's hooks.
    std::function<bool(const std::string& provider)> check_provider_disabled;
    eng::ListenerId ads_response_listener = 0;
    // In debug builds with force_simulated_ads the parse takes each network's adapter from here
    // (the simulated networks: a stub, or the real adapter for the networks they keep).
    std::function<std::shared_ptr<Adapter>(const std::string& provider)> simulated_adapter;
};
State& state();

// The provider set for the build settings record (ads_provider_mode, targetPlatform).
std::map<std::string, std::string> provider_set_for(const eng::Value& build_settings);

// True when the document is an object for this app with a list of hook objects for the target's
// store, each with p, pid, pr and ty; every priority becomes a number on the way (one that reads
// as no number makes the document invalid).
bool validate_settings(eng::Value& doc);
// Builds hook_names, providers_data and road_map from `settings` (which it leaves as it is, so
// the same document parses the same way every time) and sets the GDPR request flag.
void parse_settings();
// Back to the unit's first pass: every hook's displayed 0, counter 0, no awaited or last
// provider, nothing skipped (starting_id stays).
void reset_road_map(Unit unit);
ProviderRecord* provider_record(std::string_view provider);
// The provider's record exists, has an adapter and has been initialised.
bool is_provider_ready(std::string_view provider);
// Applies `settings` when it is valid: MIN_TIME_BETWEEN_ADS from tba, the parse, the
// ads_response listener.
void on_settings_updated();

// A document's number: a number, or a text that reads as one; none otherwise.
std::optional<double> number_of(const eng::Value& v);

}  // namespace lib_ads
