// The template every ad network adapter is built on (all but Appodeal's, which drives a vendor's
// own plug-in and only meets the contract). What is common is written here once; a network is a
// small module of its own that fills in a `NetworkSpec` (names, where its native side comes from,
// its table of plug-in statuses) and binds the contract members it serves to its calls.
//
// What the template gives every network:
//  - The native side, chosen once when the adapter is made (`NativeRules`): the network's plug-in
//    ("plugin.kavuro.lib_ads." + id, or a name of its own), the native library `kavuroLib`, or
//    none. Each call then takes the plug-in when one was loaded, else `kavuroLib` when the global
//    is set at the time of the call, else it only logs (a load is then never answered).
//  - Presence-tested calls: every plug-in function and every `kavuroLib` entry goes through
//    `call`/`ask`/`lib`; a missing one writes a debug line and does nothing, and a readiness
//    query answers false. A plug-in without a function never crashes the adapter.
//  - The two logs: debug lines "TAG (seconds): message" (debug builds only) and the ad analytics
//    filter with category "ads_" + provider id.
//  - Init once: `begin_init` and `register_listener` (removed, then added: registered exactly
//    once, for the rest of the process).
//  - The event mapping: `on_adsRequest` dumps the plug-in event, starts a fresh ad event with the
//    provider and `_event`, accepts the event only under the network's name and provider id,
//    looks (type, status) up in the network's `Mapping` and applies the row: analytics action,
//    flag change, ad event dispatched (before `on_adsRequest` returns).
//
// The adapter is itself the contract record (`Adapter`): the core holds it through the registry
// and finds exactly the members the network bound. It is never copied.
//
// Adding a network (lib_ads/adapters/lib_ads_<id>.hpp/.cpp; lib_ads_admob is the full example):
//  1. A class deriving from NetworkAdapter, made from a NetworkSpec: provider id, debug tag,
//     plug-in event name, dump title, NativeRules (which of the rules hold, the plug-in's name
//     when it is not "plugin.kavuro.lib_ads." + id, extra SetDebugMode values) and its Mapping:
//     Mapping::base() edited (only_types, rename, drop, without_info, without_flags, add with a
//     mapping_row, before/after for the network's own steps).
//  2. Its members as methods; the constructor binds only the contract members the network
//     serves (`Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };`),
//     so the core's presence test finds exactly those.
//  3. Every native call through call/ask/lib; ids tested on the hook before a load.
//  4. One line in lib_ads/adapter_registry.cpp's table.
//  5. Tests: INSTANTIATE the contract suite (tests/lib_ads/adapter_contract.hpp) with the
//     network's table written out as literals, plus its own calls and edge cases on the same
//     header's NetworkTest (the plug-in's call log, the network's debug and analytics lines,
//     the real core run on a document holding the network's hooks).
// Inits that do not spend the one initialisation on a call without ids (ironSource, OneMobile)
// or write more than "init" use begin_init(line) and their own steps instead of init_once.
#pragma once
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events.hpp"
#include "engine/plugins.hpp"
#include "engine/value.hpp"
#include "lib_ads/ad_contract.hpp"

namespace lib_ads {

// One row of a network's table: a plug-in (type, status) and what the adapter does with it.
struct MappingRow {
    enum class Flag { keep, set_true, set_false };  // the change of rewarded_video_preloaded

    std::string type, status;
    std::string analytics;             // the analytics action; empty: none
    std::optional<AdEventName> event;  // none: the row dispatches nothing
    AdAction action = AdAction::preload;
    std::optional<bool> success;  // with "preload", "show" and "playback_ended"
    bool info = false;            // the ad event carries the plug-in event's info
    Flag flag = Flag::keep;
    // A network's own step around the row (a timer cancelled before, a call made after).
    std::function<void(class NetworkAdapter&, const PluginEvent&)> before, after;
};

// A row in one line: mapping_row("interstitial", "show_interstitial_error", "interstitial_error",
// AdEventName::interstitial, AdAction::closed). A row without an ad event gives std::nullopt.
MappingRow mapping_row(std::string type, std::string status, std::string analytics, std::optional<AdEventName> event,
                       AdAction action = AdAction::preload, std::optional<bool> success = std::nullopt,
                       bool info = false, MappingRow::Flag flag = MappingRow::Flag::keep);

// A network's table. `base()` is the full table most networks start from; a network states its
// differences with the edits, each of which acts on the rows it names and ignores the others.
class Mapping {
  public:
    static Mapping base();
    Mapping() = default;
    Mapping(std::initializer_list<MappingRow> rows) : rows_(rows) {}

    const MappingRow* find(std::string_view type, std::string_view status) const;
    const std::vector<MappingRow>& rows() const { return rows_; }

    // Keeps only the rows of these plug-in types.
    Mapping& only_types(std::initializer_list<std::string_view> types);
    Mapping& drop(std::string_view type, std::string_view status);
    // The network reports the row under another status (and, when given, another analytics action).
    Mapping& rename(std::string_view type, std::string_view from, std::string_view to, std::string_view analytics = "");
    Mapping& without_info(std::string_view type, std::string_view status);
    // The rows of the type leave rewarded_video_preloaded alone.
    Mapping& without_flags(std::string_view type);
    // Adds a row, or replaces the row of the same (type, status).
    Mapping& add(MappingRow row);
    Mapping& before(std::string_view type, std::string_view status,
                    std::function<void(NetworkAdapter&, const PluginEvent&)> fn);
    Mapping& after(std::string_view type, std::string_view status,
                   std::function<void(NetworkAdapter&, const PluginEvent&)> fn);

  private:
    MappingRow* row(std::string_view type, std::string_view status);
    std::vector<MappingRow> rows_;
};

// Where a network's native side comes from, when the adapter is made. The first rule that holds:
//  1. velmoEnterprise and targetPlatform "itunes": `on_itunes`;
//  2. targetPlatform "windows" and `windows_bridge`: the global kavuroLib becomes the Windows
//     host bridge (lib_kavuro_win), no plug-in;
//  3. velmoEnterprise and use_android_plugins ("play", "amazon", "huawei"): the plug-in when
//     `on_android`;
//  4. otherwise none.
struct NativeRules {
    enum class Itunes { plugin, kavuro_lib, none };
    Itunes on_itunes = Itunes::plugin;
    bool on_android = true;
    bool windows_bridge = false;
    // The network has calls on the native library (AdMob, Chartboost, Fyber): without a plug-in it
    // takes kavuroLib when the platform set it. Every other network then has no native side.
    bool library_path = false;
    std::string plugin_name;                   // empty: "plugin.kavuro.lib_ads." + provider id
    std::vector<eng::Value> debug_mode_extra;  // values after the debug flag in SetDebugMode
};

struct NetworkSpec {
    std::string provider;     // "admob"
    std::string tag;          // "LIB_ADS_ADMOB"
    std::string event_name;   // "AdmobEvent"
    std::string dump_title;   // "ADMOB ADS EVENT:"
    bool check_event = true;  // accept only events of event_name from the provider (Kidoz: any)
    NativeRules native;
    Mapping mapping;
};

// A hook's value, or the fallback when the hook has none (yAlign "top"...).
eng::Value or_default(const eng::Value& v, eng::Value fallback);
// "true" or "false", for the readiness debug lines.
std::string bool_text(bool b);

class NetworkAdapter : public Adapter {
  public:
    enum class Side { plugin, kavuro_lib, none };

    explicit NetworkAdapter(NetworkSpec spec);
    virtual ~NetworkAdapter();
    NetworkAdapter(const NetworkAdapter&) = delete;
    NetworkAdapter& operator=(const NetworkAdapter&) = delete;

    const NetworkSpec& spec() const { return spec_; }
    // The side chosen when the adapter was made.
    Side native_side() const { return side_; }

    // The adapter's own fields (unset until first set).
    std::optional<bool> initialized;
    std::optional<bool> rewarded_video_preloaded;

    // --- The native side, presence-tested ----------------------------------------------------
    // The plug-in loaded when the adapter was made (null without one).
    const eng::PluginPtr& plugin() const { return plugin_; }
    bool has_plugin() const { return bool(plugin_); }
    bool plugin_offers(std::string_view fn) const;
    // A plug-in function: nil and a debug line when there is no plug-in or it lacks fn.
    eng::Value call(std::string_view fn, const eng::PluginArgs& args = {});
    // A readiness query: the plug-in's answer by its truth; false when it cannot be asked.
    bool ask(std::string_view fn, const eng::PluginArgs& args = {});
    // The native library as it is now (the global kavuroLib), or null.
    static eng::PluginPtr kavuro_lib();
    // A callback for the native side (a query's answer) that does nothing once the adapter is gone.
    eng::PluginCallback callback(std::function<void(const eng::Value&)> fn) const;
    // An entry of the native library (`Admob`, `Chartboost`, `Fyber`): the command first, then
    // the values. Nil and a debug line when the library is not set or lacks the entry.
    eng::Value lib(std::string_view entry, const eng::PluginArgs& args);

    // --- Logs ---------------------------------------------------------------------------------
    void debug(std::string_view message) const;
    void analytics(std::string_view action) const;
    // The debug dump (print_r) under a title.
    void dump(const eng::Value& v, std::string_view title) const;
    // The head of every network's debug panel: the debug line "Generate test buttons", then the
    // network's entry of the debug parameter module (none, with the module's debug line, when the
    // target has no record: no panel can be built then).
    std::optional<eng::Value> test_panel_params() const;

    // --- Init and events ----------------------------------------------------------------------
    // The init pattern's head: the debug line ("init" unless the network writes more); false when
    // initialized is already true. The network then does its own steps (analytics "init", the
    // plug-in's init...).
    bool begin_init(std::string_view line = "init");
    // The usual whole init: begin_init; analytics "init"; initialized true (so a first call
    // without ids is the one initialisation too); native(); register_listener(). False when an
    // earlier call already did it.
    bool init_once(const std::function<void()>& native);
    // Registers on_adsRequest for the network's plug-in event exactly once (removed, then added).
    void register_listener();
    // Writes a system event's type to the debug log and gives it ("applicationSuspend"...).
    std::string note_system_event(const eng::Value& event) const;
    bool listener_registered() const { return listener_ != 0; }

    // The listener of the plug-in event: the template's mapping through the network's table.
    virtual void on_adsRequest(const eng::Value& event);
    // Applies a row to a started ad event (the analytics action, the flag, the dispatch).
    void apply(const MappingRow& row, const PluginEvent& plugin_event, AdEvent ad_event);

    // The settings of the build record the members read at each call.
    static const eng::Value& setting(std::string_view key);
    // A setting as it stands, or the fallback when it is unset ("ads_test_mode, or false").
    static eng::Value setting_or(std::string_view key, eng::Value fallback);
    static std::string target();

  private:
    NetworkSpec spec_;
    Side side_ = Side::none;
    eng::PluginPtr plugin_;
    eng::ListenerId listener_ = 0;
    // The listener and the callbacks handed out hold this weakly: once the adapter is gone they
    // do nothing (the dispatcher they sit on may belong to a runtime that is already gone).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace lib_ads
