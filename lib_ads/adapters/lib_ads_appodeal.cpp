/*
 * Puts the Appodeal plug-in, which caches ads by itself, behind the ad adapter record. Loads fetch
 * nothing: they ask isLoaded and answer at once through lib_ads::send. What happens later, such as
 * a display or a close, arrives at on_adsRequest through the listener that init registers once;
 * kPhases turns it into an analytics action and, for some phases, an ad event. Plug-in functions
 * are reached through call, which yields nil when there is no plug-in or no such function. The
 * listener and the panel buttons check alive_ first and do nothing once the adapter is gone.
 */
#include "lib_ads/adapters/lib_ads_appodeal.hpp"

#include <string>

#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_settings_test.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/test_panel.hpp"

namespace lib_ads_appodeal {

using eng::Value;
using lib_ads::AdAction;
using lib_ads::AdEvent;
using lib_ads::AdEventName;

namespace {

// What each (type, phase) of the plug-in's listener gives: an analytics action, and for displays,
// closes and a finished rewarded video an ad event. Loads are answered by the loads themselves.
struct PhaseRow {
    std::string_view type, phase, analytics;
    std::optional<AdEventName> event;
    AdAction action = AdAction::displayed;
};
// A pair not listed here, such as banner with "closed", gets neither analytics nor an ad event.
// For example, rewardedVideo with "playbackBegan" is counted as rewarded_displayed and sent as a
// video event with the action displayed.
constexpr PhaseRow kPhases[] = {
    {"interstitial", "loaded", "interstitial_loaded", std::nullopt},
    {"interstitial", "failed", "interstitial_noads", std::nullopt},
    {"interstitial", "displayed", "interstitial_displayed", AdEventName::interstitial, AdAction::displayed},
    {"interstitial", "closed", "interstitial_closed", AdEventName::interstitial, AdAction::closed},
    {"interstitial", "clicked", "interstitial_clicked", std::nullopt},
    {"rewardedVideo", "loaded", "rewarded_loaded", std::nullopt},
    {"rewardedVideo", "failed", "rewarded_noads", std::nullopt},
    {"rewardedVideo", "playbackBegan", "rewarded_displayed", AdEventName::video, AdAction::displayed},
    {"rewardedVideo", "playbackEnded", "rewarded_finished", AdEventName::video, AdAction::playback_ended},
    {"rewardedVideo", "clicked", "rewarded_clicked", std::nullopt},
    {"banner", "loaded", "banner_loaded", std::nullopt},
    {"banner", "failed", "banner_noads", std::nullopt},
    {"banner", "clicked", "banner_clicked", std::nullopt},
};

const PhaseRow* phase_row(std::string_view type, std::string_view phase) {
    for (const auto& r : kPhases)
        if (r.type == type && r.phase == phase) return &r;
    return nullptr;
}

// The parentheses matter: braces would make a text of two characters, the one with code 38 and a
// dash, instead of 38 dashes.
const std::string kRule(38, '-');

// A missing type or phase becomes an empty text, which matches no row of kPhases.
std::string text_of(const Value& v) { return lib_ads::text_form(v).value_or(""); }

// The banner's options: the hook's yAlign, "top" when it names none.
Value banner_options(const Value& hook) {
    const Value& y = hook["yAlign"];
    return Value::record({{"yAlign", y.is_nil() ? Value("top") : y}});
}

// A load's answer, made by the adapter itself (no plug-in event behind it, so no _event).
void answer(AdEventName name, AdAction action, bool success) {
    AdEvent e;
    e.name = name;
    e.action = action;
    e.success = success;
    e.provider = std::string(kProvider);
    lib_ads::send(e);
}

std::string bool_text(bool b) { return b ? "true" : "false"; }

// Exactly 48 characters, each 0-9 or a-f: 47 digits fail, and so does a single capital F. The text
// check comes first, since size and characters are read through as_text.
bool is_app_key(const Value& v) {
    if (!v.is_text() || v.as_text().size() != 48) return false;
    for (char c : v.as_text())
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

constexpr const char* kKeySetting = "ads_appodeal_debug_app_key";

}  // namespace

AppodealAdapter::AppodealAdapter() {
    provider = std::string(kProvider);
    // The vendor's plug-in is asked for on every platform; without it every call only logs.
    plugin_ = eng::require_plugin(eng::plugin_names::kAppodeal);
    if (!plugin_) debug("no Appodeal plug-in");
    // These hold a bare this, without the alive_ check that the listener and the panel buttons
    // have, so the record's functions must not be called once the adapter is destroyed.
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_banner = [this](const Value& h) { load_banner(h); };
    Adapter::hide_banner = [this](const Value& h) { hide_banner(h); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
    Adapter::test = [this](double x, double y) { return test_panel(x, y); };
}

AppodealAdapter::~AppodealAdapter() = default;

std::shared_ptr<AppodealAdapter> make() { return std::make_shared<AppodealAdapter>(); }

void AppodealAdapter::debug(std::string_view message) const { utils::debug_log(kTag, message); }

void AppodealAdapter::analytics(std::string_view action) const {
    lib_ads_utils::log(Value::record({{"category", "ads_" + std::string(kProvider)}, {"action", action}}));
}

Value AppodealAdapter::call(std::string_view fn, const eng::PluginArgs& args) {
    // A missing plug-in or function gives nil, which is_loaded reads as not loaded, so callers
    // need no check of their own.
    if (!plugin_) return Value();
    if (!plugin_->offers(fn)) {
        debug("plug-in has no " + std::string(fn));
        return Value();
    }
    return plugin_->call(fn, args);
}

bool AppodealAdapter::is_loaded(std::string_view type, const Value& options) {
    eng::PluginArgs args{Value(type)};
    if (!options.is_nil()) args.emplace_back(options);
    return call("isLoaded", args).is_true();
}

void AppodealAdapter::show(std::string_view type, const Value& options) {
    eng::PluginArgs args{Value(type)};
    if (!options.is_nil()) args.emplace_back(options);
    call("show", args);
}

Value AppodealAdapter::supported_ad_types(const Value& init_params) {
    Value types = Value::list();
    if (init_params["banner"].is_true()) types.push("banner");
    if (init_params["interstitial"].is_true()) types.push("interstitial");
    if (init_params["rewarded_video"].is_true()) types.push("rewardedVideo");
    // Nil instead of an empty list tells init to leave supportedAdTypes out. With just
    // interstitial and rewarded_video true the result is ["interstitial", "rewardedVideo"], the
    // latter in the spelling that isLoaded and show also use.
    return types.size() == 0 ? Value() : types;
}

void AppodealAdapter::init(const Value& init_params) {
    debug("init");
    if (initialized.value_or(false)) return;
    // Spent by the first call, with or without a key: a later parse's init cannot repair it.
    initialized = true;
    if (!init_params.has("pid")) return;
    analytics("init");
    const Value types = supported_ad_types(init_params);
    utils::print_r(types, "supported ad types:");
    const Value& test_mode = frame::kavuro_settings()["ads_test_mode"];
    // An unset test mode goes out as false. autoCacheAds leaves the fetching to the plug-in, which
    // is why the load methods here request nothing and merely ask isLoaded.
    Value options = Value::record({{"appKey", init_params["pid"]},
                                   {"testMode", test_mode.is_nil() ? Value(false) : test_mode},
                                   {"autoCacheAds", true}});
    if (!types.is_nil()) options.set("supportedAdTypes", types);
    // Holds alive_ weakly: a strong reference would keep the flag alive and let an event that
    // comes after the adapter's end reach a dangling this.
    eng::PluginArg listener([this, alive = std::weak_ptr<bool>(alive_)](const Value& e) {
        if (alive.lock()) on_adsRequest(e);
    });
    call("init", {listener, options});
}

void AppodealAdapter::load_interstitial(const Value&) {
    debug("load_interstitial");
    analytics("interstitial_load");
    // The plug-in caches by itself: the answer is whether it holds one now, given before the
    // core's load call returns.
    answer(AdEventName::interstitial, AdAction::preload, is_loaded("interstitial"));
}

void AppodealAdapter::show_interstitial(const Value&) {
    debug("show_interstitial");
    analytics("interstitial_show");
    // An ad that is not there gives no event, only the log line; for one that is shown, the
    // displayed event comes from the listener.
    if (is_loaded("interstitial"))
        show("interstitial");
    else
        debug("interstitial not available");
}

void AppodealAdapter::load_rewarded_video(const Value&) {
    debug("load_rewarded_video");
    analytics("rewarded_load");
    answer(AdEventName::video, AdAction::preload, is_loaded("rewardedVideo"));
}

void AppodealAdapter::show_rewarded_video(const Value&) {
    debug("show_rewarded_video");
    analytics("rewarded_show");
    if (is_loaded("rewardedVideo"))
        show("rewardedVideo");
    else
        debug("rewardedVideo not available");
}

bool AppodealAdapter::is_rewarded_video_ready(const Value&) {
    const bool ready = is_loaded("rewardedVideo");
    debug("is_rewarded_video_ready: " + bool_text(ready));
    return ready;
}

void AppodealAdapter::load_banner(const Value& hook) {
    debug("load_banner");
    analytics("banner_load");
    // A banner load also shows the banner, so its answer carries the action show. loaded is read
    // before the show and reports what was available then, not whether the show succeeded.
    const bool loaded = is_loaded("banner", banner_options(hook));
    if (loaded)
        show_banner(hook);
    else
        debug("banner not available - load");
    answer(AdEventName::banner, AdAction::show, loaded);
}

void AppodealAdapter::show_banner(const Value& hook) {
    debug("show_banner");
    if (is_loaded("banner"))
        show("banner", banner_options(hook));
    else
        debug("banner not available - show");
}

void AppodealAdapter::hide_banner(const Value&) {
    debug("hide_banner");
    call("hide", {Value("banner")});
}

void AppodealAdapter::on_adsRequest(const Value& event) {
    debug(kRule);
    utils::print_r(event, "APPODEAL ADS EVENT:");
    debug(kRule);
    AdEvent ad;
    ad.provider = std::string(kProvider);
    ad._event = event;
    const std::string type = text_of(event["type"]), phase = text_of(event["phase"]);
    if (phase == "init") return;
    const PhaseRow* row = phase_row(type, phase);
    if (!row) return;
    // Comes before the event test, so loads, failures and clicks are counted though they send no
    // ad event.
    analytics(row->analytics);
    if (!row->event) return;
    ad.name = *row->event;
    ad.action = row->action;
    Value record;
    if (ad.action == AdAction::playback_ended) {
        // Only a finished video is reported: the plug-in tells no unsuccessful end apart.
        ad.success = true;
        // Turned into a value only now, so the record holds the success flag; data is then set on
        // the record itself, and only if the plug-in sent some.
        record = ad.to_value();
        if (event.has("data")) record.set("data", event["data"]);
    } else {
        record = ad.to_value();
    }
    eng::rt().events.dispatch(lib_ads::event_name(ad.name), record);
}

// --- The debug panel -------------------------------------------------------------------------------

std::string AppodealAdapter::debug_app_key() {
    // A record key of the wrong form is passed over and the setting tried, so the result is a
    // well-formed key or an empty text.
    if (auto e = lib_ads::settings_test::entry(kProvider); e && is_app_key((*e)["app_key"]))
        return (*e)["app_key"].as_text();
    const Value& set = frame::kavuro_settings()[kKeySetting];
    return is_app_key(set) ? set.as_text() : std::string();
}

// The alive_ check happens at the press, not when the panel is built, so buttons that outlive the
// adapter do nothing. fn receives the adapter as an argument and need not capture it.
std::function<void()> AppodealAdapter::guarded(std::function<void(AppodealAdapter&)> fn) {
    return [this, alive = std::weak_ptr<bool>(alive_), fn = std::move(fn)] {
        if (alive.lock()) fn(*this);
    };
}

eng::GroupPtr AppodealAdapter::test_panel(double x, double y) {
    debug("Generate test buttons");
    lib_ads::TestPanel panel(x, y);
    panel.button("Init", guarded([](AppodealAdapter& a) {
                     // Without a key the one initialisation is not spent, so a later one can still be made.
                     const std::string key = debug_app_key();
                     if (key.empty()) {
                         a.debug(std::string("no debug app key: the appodeal record's app_key or the setting ") +
                                 kKeySetting + " (48 lower-case hexadecimal digits)");
                         return;
                     }
                     // With just a pid in the record, supported_ad_types gives nil and
                     // supportedAdTypes is not sent.
                     a.init(Value::record({{"pid", key}}));
                 }));
    panel.gap();
    panel.button("Load banner", guarded([](AppodealAdapter& a) { a.load_banner(); }));
    panel.button("Show banner", guarded([](AppodealAdapter& a) { a.show_banner(); }));
    panel.button("Hide banner", guarded([](AppodealAdapter& a) { a.hide_banner(); }));
    panel.button("Banner ready",
                 guarded([](AppodealAdapter& a) { a.debug("banner ready: " + bool_text(a.is_loaded("banner"))); }));
    panel.gap();
    panel.button("Load interstitial", guarded([](AppodealAdapter& a) { a.load_interstitial(); }));
    panel.button("Show interstitial", guarded([](AppodealAdapter& a) { a.show_interstitial(); }));
    panel.button("Interstitial ready", guarded([](AppodealAdapter& a) {
                     a.debug("interstitial ready: " + bool_text(a.is_loaded("interstitial")));
                 }));
    panel.gap();
    panel.button("Load rewarded", guarded([](AppodealAdapter& a) { a.load_rewarded_video(); }));
    panel.button("Show rewarded", guarded([](AppodealAdapter& a) { a.show_rewarded_video(); }));
    // The method logs its own answer, so the result is dropped.
    panel.button("Rewarded ready", guarded([](AppodealAdapter& a) { a.is_rewarded_video_ready(); }));
    return panel.group();
}

}  // namespace lib_ads_appodeal
