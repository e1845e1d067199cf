/*
 * Turns a network's spec into a working adapter. The constructor picks the native side once from
 * the build settings and switches its debug mode; later calls go through small wrappers that test
 * for a function before using it. In the other direction, init registers a listener, and each
 * plug-in event is looked up by type and status in the spec's mapping table, whose row decides the
 * analytics action, the change of the preloaded flag and the ad event that is sent. The table is
 * edited while the spec is being built and only read afterwards. A shared token, alive_, turns the
 * listener and handed-out callbacks into no-ops once the adapter is destroyed.
 */
#include "lib_ads/adapters/adapter_template.hpp"

#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/lib_kavuro_win.hpp"
#include "lib_ads/test_panel.hpp"

namespace lib_ads {

using eng::PluginArgs;
using eng::Value;
using Flag = MappingRow::Flag;

// --- Mapping -----------------------------------------------------------------------------------

MappingRow mapping_row(std::string type, std::string status, std::string analytics, std::optional<AdEventName> event,
                       AdAction action, std::optional<bool> success, bool info, Flag flag) {
    MappingRow r;
    r.type = std::move(type);
    r.status = std::move(status);
    r.analytics = std::move(analytics);
    r.event = event;
    r.action = action;
    r.success = success;
    r.info = info;
    r.flag = flag;
    return r;
}

Mapping Mapping::base() {
    using N = AdEventName;
    using A = AdAction;

    // Rows with std::nullopt as event, the clicks, only write analytics; their action is a
    // placeholder that apply never reads. Native ad rows have an empty analytics text, so they
    // write none, and their "clicked" row does nothing until a network adds a step of its own.
    return Mapping{
        mapping_row("interstitial", "loaded", "interstitial_loaded", N::interstitial, A::preload, true),
        mapping_row("interstitial", "noads", "interstitial_noads", N::interstitial, A::preload, false, true),
        mapping_row("interstitial", "opened", "interstitial_displayed", N::interstitial, A::displayed),
        mapping_row("interstitial", "closed", "interstitial_closed", N::interstitial, A::closed),
        mapping_row("interstitial", "clicked", "interstitial_clicked", std::nullopt, A::preload),
        mapping_row("banner", "loaded", "banner_loaded", N::banner, A::show, true),
        mapping_row("banner", "noads", "banner_noads", N::banner, A::show, false),
        mapping_row("banner", "clicked", "banner_clicked", std::nullopt, A::preload),
        mapping_row("rewardedVideo", "loaded", "rewarded_loaded", N::video, A::preload, true, false, Flag::set_true),
        mapping_row("rewardedVideo", "noads", "rewarded_noads", N::video, A::preload, false, false, Flag::set_false),
        mapping_row("rewardedVideo", "show_video_started", "rewarded_displayed", N::video, A::displayed),
        mapping_row("rewardedVideo", "show_video_finished", "rewarded_finished", N::video, A::playback_ended, true),
        mapping_row("rewardedVideo", "show_video_error", "rewarded_error", N::video, A::playback_ended, false),
        mapping_row("rewardedVideo", "show_video_aborted", "rewarded_aborted", N::video, A::playback_ended, false),
        mapping_row("rewardedVideo", "clicked", "rewarded_clicked", std::nullopt, A::preload),
        mapping_row("native_ad", "loaded", "", N::native_ad, A::preload, true),
        mapping_row("native_ad", "noads", "", N::native_ad, A::preload, false, true),
        mapping_row("native_ad", "opened", "", N::native_ad, A::displayed),
        mapping_row("native_ad", "closed", "", N::native_ad, A::closed),
        mapping_row("native_ad", "clicked", "", std::nullopt, A::preload),
    };
}

// A linear search where the first match wins. The pointer goes into rows_, so it holds only until
// the table is next edited.
const MappingRow* Mapping::find(std::string_view type, std::string_view status) const {
    for (const auto& r : rows_)
        if (r.type == type && r.status == status) return &r;
    return nullptr;
}

MappingRow* Mapping::row(std::string_view type, std::string_view status) {
    for (auto& r : rows_)
        if (r.type == type && r.status == status) return &r;
    return nullptr;
}

// Types that are not listed lose their rows, including rows added earlier, so a network adds rows
// of a new type after this call. An empty list clears the table.
Mapping& Mapping::only_types(std::initializer_list<std::string_view> types) {
    std::erase_if(rows_, [&](const MappingRow& r) {
        for (auto t : types)
            if (r.type == t) return false;
        return true;
    });
    return *this;
}

Mapping& Mapping::drop(std::string_view type, std::string_view status) {
    std::erase_if(rows_, [&](const MappingRow& r) { return r.type == type && r.status == status; });
    return *this;
}

// An empty `analytics` keeps the old action: renaming interstitial "opened" to "shown" still logs
// "interstitial_displayed". Later edits must use the new status, since the old one no longer finds
// the row.
Mapping& Mapping::rename(std::string_view type, std::string_view from, std::string_view to,
                         std::string_view analytics) {
    if (MappingRow* r = row(type, from)) {
        r->status = std::string(to);
        if (!analytics.empty()) r->analytics = std::string(analytics);
    }
    return *this;
}

Mapping& Mapping::without_info(std::string_view type, std::string_view status) {
    if (MappingRow* r = row(type, status)) r->info = false;
    return *this;
}

Mapping& Mapping::without_flags(std::string_view type) {
    for (auto& r : rows_)
        if (r.type == type) r.flag = Flag::keep;
    return *this;
}

// Replacing overwrites the whole row, its before and after steps included, so those have to be
// attached after this call.
Mapping& Mapping::add(MappingRow r) {
    if (MappingRow* old = row(r.type, r.status))
        *old = std::move(r);
    else
        rows_.push_back(std::move(r));
    return *this;
}

// The row must exist already, otherwise the function is silently dropped. A second call for the
// same row replaces the first function instead of chaining to it.
Mapping& Mapping::before(std::string_view type, std::string_view status,
                         std::function<void(NetworkAdapter&, const PluginEvent&)> fn) {
    if (MappingRow* r = row(type, status)) r->before = std::move(fn);
    return *this;
}

Mapping& Mapping::after(std::string_view type, std::string_view status,
                        std::function<void(NetworkAdapter&, const PluginEvent&)> fn) {
    if (MappingRow* r = row(type, status)) r->after = std::move(fn);
    return *this;
}

// --- The adapter -------------------------------------------------------------------------------

Value or_default(const Value& v, Value fallback) { return v.is_nil() ? std::move(fallback) : v; }
std::string bool_text(bool b) { return b ? "true" : "false"; }

const Value& NetworkAdapter::setting(std::string_view key) { return frame::kavuro_settings()[key]; }
// Only nil gives way to the fallback; a setting that is explicitly false stays false.
Value NetworkAdapter::setting_or(std::string_view key, Value fallback) { return or_default(setting(key), fallback); }
std::string NetworkAdapter::target() { return setting("targetPlatform").as_text(); }

NetworkAdapter::NetworkAdapter(NetworkSpec spec) : spec_(std::move(spec)) {
    provider = spec_.provider;
    const NativeRules& rules = spec_.native;
    const bool enterprise = setting("velmoEnterprise").is_true();
    // The shared ads state has to be loaded before the rules below read use_android_plugins from
    // it.
    if (!lib_ads_utils::state().loaded) lib_ads_utils::load();
    const std::string plugin_name =
        rules.plugin_name.empty() ? eng::plugin_names::ads(spec_.provider) : rules.plugin_name;
    // The first branch that matches ends the choice, even when it picks nothing: with on_itunes
    // set to none, neither the Windows nor the Android rule is tried.
    if (enterprise && target() == "itunes") {
        if (rules.on_itunes == NativeRules::Itunes::plugin) {
            plugin_ = eng::require_plugin(plugin_name);
        } else if (rules.on_itunes == NativeRules::Itunes::kavuro_lib) {
            side_ = Side::kavuro_lib;
        }
    } else if (rules.windows_bridge && target() == "windows") {
        // The bridge is installed under the global library name, so kavuro_lib() finds it by the
        // same lookup as a library set by the platform.
        eng::install_plugin(eng::plugin_names::kKavuroLib, lib_kavuro_win::native_library());
        side_ = Side::kavuro_lib;
    } else if (enterprise && lib_ads_utils::state().use_android_plugins && rules.on_android) {
        plugin_ = eng::require_plugin(plugin_name);
    }
    // Tests the pointer and not the rule that was taken: a plug-in that could not be loaded leaves
    // side_ at none, and the adapter may still fall back to the native library below.
    if (plugin_) {
        side_ = Side::plugin;
        // The debug flag comes first and the network's extra values follow in order: with debug on
        // and one extra value "x", the plug-in gets (true, "x").
        PluginArgs args{setting("debug").is_true()};
        for (const auto& v : rules.debug_mode_extra) args.emplace_back(v);
        if (plugin_->offers("SetDebugMode")) plugin_->call("SetDebugMode", args);
    } else if (side_ == Side::none && rules.library_path && kavuro_lib()) {
        // A native library the platform set up itself is taken at each call as well.
        side_ = Side::kavuro_lib;
    }
}

NetworkAdapter::~NetworkAdapter() = default;

eng::PluginCallback NetworkAdapter::callback(std::function<void(const Value&)> fn) const {
    // The callback holds the token weakly and not the adapter, so it does not prolong the
    // adapter's life. The token is tested before fn runs because fn usually reaches the adapter
    // through a raw pointer.
    return [alive = std::weak_ptr<bool>(alive_), fn = std::move(fn)](const Value& v) {
        if (alive.lock()) fn(v);
        return Value();
    };
}

bool NetworkAdapter::plugin_offers(std::string_view fn) const { return plugin_ && plugin_->offers(fn); }

// Without a plug-in this returns nil and writes nothing; the debug line appears only when a
// plug-in is there but lacks the function.
Value NetworkAdapter::call(std::string_view fn, const PluginArgs& args) {
    if (!plugin_) return Value();
    if (!plugin_->offers(fn)) {
        debug("plug-in has no " + std::string(fn));
        return Value();
    }
    return plugin_->call(fn, args);
}

bool NetworkAdapter::ask(std::string_view fn, const PluginArgs& args) { return call(fn, args).truthy(); }

eng::PluginPtr NetworkAdapter::kavuro_lib() { return eng::require_plugin(eng::plugin_names::kKavuroLib); }

Value NetworkAdapter::lib(std::string_view entry, const PluginArgs& args) {
    auto l = kavuro_lib();
    // A library that is not set gives nil silently, as in call; only a missing entry is logged.
    if (!l) return Value();
    if (!l->offers(entry)) {
        debug("kavuroLib has no " + std::string(entry));
        return Value();
    }
    return l->call(entry, args);
}

void NetworkAdapter::debug(std::string_view message) const { utils::debug_log(spec_.tag, message); }

void NetworkAdapter::analytics(std::string_view action) const {
    // For provider "adcolony" and action "init" the record is category "ads_adcolony", action
    // "init".
    lib_ads_utils::log(Value::record({{"category", "ads_" + spec_.provider}, {"action", action}}));
}

void NetworkAdapter::dump(const Value& v, std::string_view title) const { utils::print_r(v, title); }

bool NetworkAdapter::begin_init(std::string_view line) {
    debug(line);
    // An unset flag counts as not initialised. Nothing is marked here, so a network that uses
    // begin_init directly must set `initialized` itself or every later call passes again.
    return !initialized.value_or(false);
}

std::optional<eng::Value> NetworkAdapter::test_panel_params() const {
    debug("Generate test buttons");
    return lib_ads::panel_params(spec_.provider, [this](std::string_view line) { debug(line); });
}

bool NetworkAdapter::init_once(const std::function<void()>& native) {
    if (!begin_init()) return false;
    analytics("init");
    // Spent before any id is looked at: a first call without ids is the one initialisation.
    initialized = true;
    // May be empty, and may return early: the listener is registered either way. Because
    // `initialized` is already true, a nested init_once from inside it does nothing. On the first
    // init the listener is added only after this returns.
    if (native) native();
    register_listener();
    return true;
}

std::string NetworkAdapter::note_system_event(const Value& event) const {
    std::string type = event["type"].as_text();
    debug("onSystemEvent: " + type);
    return type;
}

void NetworkAdapter::register_listener() {
    auto& events = eng::rt().events;
    // An id of 0 means no listener yet. Removing the old one first keeps a repeated call from
    // handling every plug-in event twice.
    if (listener_) events.remove(listener_);
    listener_ =
        events.add(spec_.event_name,
                   std::function<void(const Value&)>([this, alive = std::weak_ptr<bool>(alive_)](const Value& e) {
                       if (alive.lock()) on_adsRequest(e);
                   }));
}

void NetworkAdapter::on_adsRequest(const Value& event) {
    // Dumped before any check, so events that are refused or have no row still show up in the
    // debug log.
    dump(event, spec_.dump_title);
    const PluginEvent pe = PluginEvent::from_value(event);
    AdEvent ad;
    ad.provider = spec_.provider;
    ad._event = event;
    if (spec_.check_event && (pe.name != spec_.event_name || pe.provider != spec_.provider)) return;
    // A (type, status) pair without a row is ignored without a message of its own.
    if (const MappingRow* row = spec_.mapping.find(pe.type, pe.status)) apply(*row, pe, std::move(ad));
}

// The order matters: the flag changes before the ad event goes out, so whoever handles the event
// reads the new value, and the after step runs once dispatch has returned. For rewardedVideo
// "noads" in the base table this logs "rewarded_noads", sets rewarded_video_preloaded to false and
// sends a video event with action preload and success false.
void NetworkAdapter::apply(const MappingRow& row, const PluginEvent& pe, AdEvent ad) {
    if (row.before) row.before(*this, pe);
    if (!row.analytics.empty()) analytics(row.analytics);
    if (row.flag == Flag::set_true) rewarded_video_preloaded = true;
    if (row.flag == Flag::set_false) rewarded_video_preloaded = false;
    if (row.event) {
        ad.name = *row.event;
        ad.action = row.action;
        ad.success = row.success;
        if (row.info) ad.info = pe.info;
        send(ad);
    }
    if (row.after) row.after(*this, pe);
}

}  // namespace lib_ads
