// The ad library's core, reached by the game through the global `lib_ads`. Loading it fixes the
// provider set and arms a 1000 ms auto-init timer. On targets without ads (and in the desktop
// simulator unless simulated ads are asked for) `init` only announces that ads are disabled and
// every public member refuses without side effects.
//
// Where ads are on, `init` prepares the advertising id, reads the data file "lib_ads_data.json"
// and the ad settings document (the cached "lib_ads_settings.json", else the built-in default of
// lib_ads_settings), asks the ad server for a fresh one when the last reply is older than the
// document's `uh` hours, and applies it (`on_settings_updated`): it validates and parses it into
// the core's working state (the places that may show interstitials, `hook_names`; one record per
// used network with its adapter, `providers_data`; and per ad unit a road map: that unit's hooks
// in priority order with the walking state the schedulers move), starts the adapters one second
// apart and arms each unit's first preload timer, whose firing makes the unit servable and
// starts its walk. Only the networks of the provider set, fixed when the module loads from the
// setting ads_provider_mode and the enabled-networks document, are ever loaded. After a suspend
// longer than SUSPEND_REINIT_TIME the core initialises again; at exit it cancels its timers.
//
// The core's sources, by concern:
//   lib_ads_v2.cpp               loading, the old names of the banner and panel calls
//   lib_ads_v2_lifecycle.cpp     init, the data file, the settings cache and request, applying
//                                a document, the adapters' start, the preload timer slots,
//                                system events, remove_ads, the debug parameters
//   lib_ads_v2_settings.cpp      the document: validation, provider set, parse, road maps
//   lib_ads_v2_interstitial.cpp  the interstitial walk, the timing rule, the show at a place,
//                                the ad events, the milestones, change_scene
//   lib_ads_v2_video.cpp         the rewarded-video walk, show, readiness and place caps
//   lib_ads_v2_banners.cpp       the banner rotation, its frame and the house banner, the panel
//                                walk, the ad loading screen and the ad audio on iOS
//   lib_ads_v2_panel.cpp         the debug test panel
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
#include "engine/plugins.hpp"
#include "engine/timers.hpp"
#include "engine/value.hpp"
#include "lib_ads/ad_contract.hpp"

namespace lib_object {
class Object;
}

namespace lib_ads {

// Loads the module (the start-up's step that sets the global): fixes the provider set, loads the
// native utilities where allowed and arms the 1000 ms auto-init timer.
void load();
bool loaded();
// Run by the auto-init timer; an earlier call does it at once. A second call while initialised
// only logs. Either way the core then follows the system events.
void init();

// The banner rotation: false when refused (the unit off, banners disabled, held hidden) or at
// the end of a fruitless rotation, none otherwise. `next` moves on to the next banner hook;
// `internal` marks the core's own calls, which leave the game's keep-hidden choice alone.
eng::Value show_banner(bool next = false, bool internal = false);
// Hides every banner (destroy: destroys them), the frame and the house banner; a public call
// keeps the banner hidden until the next public show_banner.
void hide_banner(bool destroy = false, bool internal = false);
// hide true only keeps the panel hidden for later (false). Otherwise false when refused (held
// hidden, or the one refusal after an interstitial shown with disable_panel_on_next_show),
// none when the panel was shown or its walk was asked to find one.
eng::Value show_panel(bool hide = false, bool internal = false);
void hide_panel(bool internal = false);
// The panel walk (a step of it); the panel's preload timer starts it.
void preload_panel(bool next = false);
// Old names kept for games written against them.
void show_admob_banner(const eng::Value& on);  // on true: show_banner(), else hide_banner()
eng::Value load_kidoz_panel();                 // show_panel()
void hide_kidoz_panel();                       // hide_panel()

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
    double listen_since_ms = 0;                      // loop clock when that load was asked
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

// The run's scheduling state; plain fields of the core (State derives from it); the
// schedulers' functions are declared further down.
struct Scheduling {
    bool was_tried_before = false;  // the run's first request has been asked
    bool xp_counted_mode = true;
    int xp_position_counter = 0;  // network interstitials displayed in this xp cycle
    bool xp_backfill_mode = false;
    bool ads_displayed_logging = true;
    bool rewarded_video_success = false;  // the last rewarded playback ended with success
    bool auto_load_video = true;          // a game may stop the automatic rewarded re-loads
    bool panel_disabled_on_next_show = false;
    int change_scene_counter = 0;
    // A game's say on whether rewarded videos may load now.
    std::function<bool()> check_allow_video_ads;
    // Debug builds: every interstitial event that passes the guards.
    std::function<void(const eng::Value& event)> on_interstitial_event_test;
};

// What the banner and panel units keep (fields of the core).
struct BannerUnits {
    eng::Obj banner_bg;      // the frame, made once
    eng::Obj kavuro_banner;  // the house banner image, or none
    // True at load; a game may set it false to allow the house banner; every successful network
    // banner sets it true again.
    bool kavuro_banner_disabled = true;
    bool kavuro_banner_download_tried = false;              // in the current fetch cycle
    uint64_t house_banner_request = 0;                      // the data request in flight
    std::shared_ptr<lib_object::Object> ad_loading_screen;  // the current one, or none
    eng::TimerId ios_unmute_timer = 0;                      // a mute cancels it, every unmute re-arms it
};
// What a caller may read.
struct State : Scheduling, BannerUnits {
    bool loaded = false;
    // True from the moment a real init begins; false again only before a re-initialisation after
    // a long suspend and in remove_ads.
    bool initialized = false;
    bool keep_banner_hidden = false;
    bool keep_panel_hidden = true;  // the panel stays away until the game's first show_panel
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
    // The simulated networks' override mode (debug runs): while set, the public is_video_ready,
    // ad_unit_enabled by name and show_video answer through these instead of the road maps.
    struct Replaced {
        std::function<bool(const eng::Value& hook_name)> is_video_ready;
        std::function<bool(std::string_view unit)> ad_unit_enabled;
        std::function<void(const eng::Value& hook_name)> show_video;
    } replaced;

    // --- Lifecycle (lib_ads_v2_lifecycle.cpp) ---
    std::optional<long long> last_suspended;  // wall seconds of the last suspend (and of each init)
    long long global_last_ad_shown = 0;       // wall seconds; init sets it, the schedulers move it
    // Absent from the start of each init until a document is applied; then the units whose first
    // preload timer has fired.
    std::optional<std::set<Unit>> can_serve_ads;
    eng::Value data = eng::Value::record();  // the data record of "lib_ads_data.json"
    // Each unit's preload timer. A slot stays filled after its timer has fired, until the next
    // set_preload_timer for the unit or cancel_timers (the rewarded readiness relies on that).
    std::map<Unit, eng::TimerId> preload_timers;
    std::map<std::string, eng::TimerId> provider_init_timers;  // provider id -> its adapter's start
    // Seconds from a document's application to each unit's first preload; every application
    // raises them by the adapters' start stagger, for the rest of the run.
    std::map<Unit, double> PRELOAD_AFTER_TIME;
    double SUSPEND_REINIT_TIME = 3600;                   // 600 in debug builds
    std::map<Unit, eng::ListenerId> ad_event_listeners;  // only for units that have a road map
    eng::PluginPtr nativeutils;                          // plugin.kavuro.nativeutils, when loaded
    eng::PluginPtr ad_quality;                           // plugin.kavuro.ironsource.adquality
    uint64_t settings_request = 0;                       // the settings request in flight, 0 = none
    // What set_debug_params was given (debug builds), merged; the scheduling reads its own keys
    // (change_scene_max_counter, interstitial_preload_delay, video_preload_delay) from here.
    eng::Value debug_params = eng::Value::record();
    bool get_remote_settings_disabled = false;  // debug: the refresh rule is always false
    bool skip_simulator_check = false;          // debug: the simulator counts as a device
    std::string download_settings_url;          // debug: the settings address before its query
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
// Applies `settings` when it is valid: MIN_TIME_BETWEEN_ADS from tba, the parse, the ad-event
// listeners of the units that exist, the banner frame and house banner, the ads_response
// listener; where ads are on the adapters' start (PRELOAD_AFTER_TIME raised by its stagger),
// then the preload timers and the event "initialized".
void on_settings_updated();

// --- Lifecycle (lib_ads_v2_lifecycle.cpp) ------------------------------------------------------

inline constexpr double kAutoInitDelayMs = 1000;
inline constexpr double kAdapterStartStepMs = 1000;
inline constexpr const char* kDataFile = "lib_ads_data.json";
inline constexpr const char* kSettingsFile = "lib_ads_settings.json";
inline constexpr const char* kSettingsPath = "/ads/get_settings_v3.php";

// The data record: with a category the value goes into that key's record (made when missing).
void set_data(const std::string& key, const eng::Value& value, const std::string& category = "");
eng::Value get_data(const std::string& key, const std::string& category = "");
void save_data();  // writes the record whole to "lib_ads_data.json"

void load_data_file();
// The cached document when it is valid, else the built-in default (not validated here).
void load_settings();
bool should_update_settings();
// `v` of the first hook of the store's list when the loaded document is valid, else 0.
eng::Value get_settings_version();
// The settings request's address for the loaded document.
std::string settings_request_url();
void get_remote_settings();

struct ProvidersStart {
    double last_delay_ms = 0;  // the delay of the last adapter scheduled (0 for one or none)
    int count = 0;             // adapters scheduled
    double step_ms = kAdapterStartStepMs;
};
// Starts the adapters of the provider records one step apart (the first at once).
ProvidersStart init_providers();
void cancel_provider_init_timers();

// Cancels the unit's preload timer; with seconds, and while the unit is enabled, arms a new one
// that marks the unit servable and runs its walk.
void set_preload_timer(Unit unit, std::optional<double> seconds = std::nullopt);
// Initialised, ads on for the unit and its first preload timer fired.
bool can_serve(Unit unit);
// The auto-init timer, every adapter start and every preload timer (not a settings request).
void cancel_timers();
// The engine's system events: first to every loaded adapter's onSystemEvent (also before init),
// then exit cancels the timers, suspend notes the time, a resume after a long suspend
// initialises again.
void on_system_event(const eng::Value& event);
// Stops the library for the rest of the run (with show_rewarded it comes back for rewarded
// videos only). remove_banner is its old name.
void remove_ads();
void remove_banner();
// Debug builds only: the download address, the refresh rule, the simulator check, the preload
// and timing values (see State::debug_params).
void set_debug_params(const eng::Value& params);

// --- Banners, panel, loading screen, ad audio (lib_ads_v2_banners.cpp) -------------------------

inline constexpr const char* kBannerFrameImage = "lib_ads/lib_ads_banner.png";
inline constexpr double kBannerFrameW = 570, kBannerFrameH = 60;
inline constexpr const char* kHouseBannerFile = "lib_ads_banner.json";
inline constexpr const char* kHouseBannerPath = "/cooking_games/banners.php";
inline constexpr const char* kHouseBannerImages = "/cooking_games/banners/";
inline constexpr double kHouseBannerRefresh = 86400;  // seconds between two data requests
inline constexpr double kLoadingScreenClosableMs = 500, kLoadingScreenMaxMs = 2000;
inline constexpr double kMuteVolume = 0.0001, kUnmuteDelayMs = 1000;

// The listeners of the banner and panel ad events, registered when a document is applied.
void on_banner_event(const eng::Value& event);
void on_panel_event(const eng::Value& event);
// The frame behind the banners: shown (for that hook's yAlign), hidden, or with destroy removed.
void show_banner_border(bool show, const eng::Value& hook = {}, bool destroy = false);
// The house banner: removed, then with show true its data read (and fetched when due) and shown.
// False when refused.
bool show_kavuro_banner(bool show);
// The house banner's data {name, url} when it can be used: a url that is not empty and a name
// of letters, digits, "_" and "-" (at most 64), since it becomes a file name and part of a
// download path.
bool valid_house_banner_data(const eng::Value& data);
// Shows the house banner image for the data, downloading it once per fetch cycle when missing.
void display_kavuro_banner(const eng::Value& data);

// A document's number: a number, or a text that reads as one; none otherwise.
std::optional<double> number_of(const eng::Value& v);

// --- Interstitial and rewarded-video scheduling ------------------------------------------------
//
// Out of the road maps the schedulers decide which hook to load next (the walk), whether a loaded
// interstitial may be shown at a named place (the timing rule) and what each answer of an adapter
// does. House hooks (provider "kavuro") keep a counted place in the interstitial cycle, the xp
// position: in xp counted mode a house ad is loaded only at position xp_position_counter + 1,
// which moves on with every network interstitial displayed. A pass that loads nothing turns on
// backfill (the house hooks lose their special rules) for one more pass before the wait.
// Sources: lib_ads_v2_interstitial.cpp (walk, timing rule, show, events, milestones,
// change_scene) and lib_ads_v2_video.cpp (rewarded videos).

// True when an adapter's show was called. Only a place listed in the document's h is served;
// force counts only as the boolean true (the timing rule is then not asked); a true third
// argument makes the next show_panel refuse once.
bool show_interstitial(const eng::Value& hook_name, const eng::Value& force = {},
                       const eng::Value& disable_panel_on_next_show = {});
// Interstitials on, the unit servable and the hook at the current position loaded.
bool is_interstitial_available();
// One run of the interstitial walk: at most one adapter load call.
void preload_interstitial();
// The timing rule: the run's first request only for a hook with s 1, later ones at least
// MIN_TIME_BETWEEN_ADS after the last ad. An allowed request stamps the time.
bool should_show_interstitial(const eng::Value& hook);
bool is_valid_hook_name(const eng::Value& hook_name);
// Every interstitial hook's displayed 0, xp position back to 1, backfill off.
void disable_xp_backfill_mode();
// The scene-change trigger: true when it triggered a show, false otherwise, none in its two
// refusals (interstitials disabled; a bad place at the trigger).
std::optional<bool> change_scene(const eng::Value& hook_name);

// Rewarded videos.
void preload_video();
void show_video(const eng::Value& hook_name = {});
struct VideoReadiness {
    bool ready = false;
    std::string reason;  // "unknown" or "videos_disabled" when ready
};
VideoReadiness is_video_ready(const eng::Value& hook_name = {}, bool check_only = false);
VideoReadiness check_is_video_ready(const eng::Value& hook_name = {});

// Ads on for the unit (showAds, or for videos show_rewarded) and a road map with hooks.
bool ad_unit_enabled(Unit unit);
bool ad_unit_enabled(std::string_view unit);
// On only for the boolean true.
void set_xp_counted_mode(const eng::Value& on);
bool get_xp_counted_mode();
void set_ads_displayed_logging(const eng::Value& on);
bool get_ads_displayed_logging();

// The handlers of interstitial_event and video_event (heard while the unit has a road map).
void on_interstitial_event(const eng::Value& event);
void on_video_event(const eng::Value& event);
// Counts a displayed network ad towards the milestones "ads_displayed_01".."ads_displayed_50".
void log_ads_displayed(const AdEvent& event);

// The black curtain before a full-screen ad (only with the setting show_ad_loading_screen, or
// forced): closable by a touch after 500 ms, gone at interstitialClose, a rewarded
// "playback_ended" or after 2000 ms. show false only removes the current one.
void show_ad_loading_screen(bool show, bool force = false);
// The audio guard on "itunes" (mode false: an ad covers the screen, all audio paused and muted;
// true or absent: it has gone, the audio comes back 1000 ms later).
void on_ios_ads_event(const eng::Value& event);

// --- The debug test panel (lib_ads_v2_panel.cpp) ----------------------------------------------

// A column of buttons at (x, y) that drives the core by hand; nothing in the game builds it. Each
// call also adds a listener of rewarded_video_event, never removed, that relabels the panel's
// video button (while it exists) and answers a playback's end with a native alert.
eng::GroupPtr test(double x = 0, double y = 0);
// The panel's "Reset times": the timing rule's last ad at 0 and, in memory only, every entry of
// the data record that is a record or a list (the ad counters, the rewarded show times).
void reset_times();

}  // namespace lib_ads
