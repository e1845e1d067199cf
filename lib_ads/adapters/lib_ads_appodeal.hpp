// The Appodeal adapter (provider id "appodeal"): banners, interstitials and rewarded videos through
// the Appodeal network's own public plug-in ("plugin.appodeal"), not a plug-in of the maker's, so it
// is not built on the adapter template: it meets the contract of ad_contract.hpp and nothing more.
//
// The plug-in loads and caches ads by itself (autoCacheAds), so the adapter never asks it to load:
// a load only asks whether an ad of that type is cached and answers the core at once, inside the
// core's own load call (the core has noted Appodeal as the awaited provider before calling, so the
// answer counts, and the core may walk on before the load returns). The plug-in's events come to
// the listener handed over at init, not through the dispatcher, and are read by their phase; only
// displays, closes and a finished rewarded video become ad events ("loaded" and "failed" phases are
// analytics only).
//
// The plug-in, as the adapter calls it (every call presence-tested; without the plug-in or the
// function a debug line, and a readiness question answers false):
//   init(listener, {appKey, testMode, autoCacheAds = true, supportedAdTypes})
//   isLoaded(type [, {yAlign}]) -> boolean    type "banner", "interstitial" or "rewardedVideo"
//   show(type [, {yAlign}])
//   hide("banner")
// Its listener gets records with `type`, `phase` and, on a finished rewarded video, `data`.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/display.hpp"
#include "engine/plugins.hpp"
#include "engine/value.hpp"
#include "lib_ads/ad_contract.hpp"

namespace lib_ads_appodeal {

inline constexpr std::string_view kTag = "LIB_ADS_APPODEAL";
inline constexpr std::string_view kProvider = "appodeal";

class AppodealAdapter : public lib_ads::Adapter {
  public:
    AppodealAdapter();
    ~AppodealAdapter();
    AppodealAdapter(const AppodealAdapter&) = delete;
    AppodealAdapter& operator=(const AppodealAdapter&) = delete;

    // Set by the first init, with or without an app key; later calls do nothing.
    std::optional<bool> initialized;

    void init(const eng::Value& init_params = eng::Value());
    void load_interstitial(const eng::Value& hook = eng::Value());
    void show_interstitial(const eng::Value& hook = eng::Value());
    void load_banner(const eng::Value& hook = eng::Value());
    void show_banner(const eng::Value& hook = eng::Value());
    void hide_banner(const eng::Value& hook = eng::Value());
    void load_rewarded_video(const eng::Value& hook = eng::Value());
    void show_rewarded_video(const eng::Value& hook = eng::Value());
    bool is_rewarded_video_ready(const eng::Value& hook = eng::Value());
    // The listener the plug-in is given at init.
    void on_adsRequest(const eng::Value& event);
    // The debug panel (nothing in the game builds it; the driver's `panel appodeal` does). It needs
    // no parameter records: its loads, shows and readiness questions take no hook, and its Init
    // takes the debug app key, read when the button is pressed.
    eng::GroupPtr test_panel(double x, double y);

    // The plug-in required when the adapter was made (null without one).
    const eng::PluginPtr& plugin() const { return plugin_; }
    // Whether the plug-in holds an ad of the type ("banner", "interstitial", "rewardedVideo").
    bool is_loaded(std::string_view type, const eng::Value& options = eng::Value());

    // The types the plug-in is told to serve, in the plug-in's names, from init_params' flags
    // (banner, interstitial, rewarded_video); nil when none is set.
    static eng::Value supported_ad_types(const eng::Value& init_params);
    // The debug app key of the panel's Init, a value of the developer's debug configuration (never
    // compiled in, never printed): the "app_key" of the "appodeal" record of the test parameter
    // file (lib_ads_settings_test), else the setting "ads_appodeal_debug_app_key". Empty when
    // neither holds 48 lower-case hexadecimal digits, the form of Appodeal's app keys.
    static std::string debug_app_key();

  private:
    eng::Value call(std::string_view fn, const eng::PluginArgs& args);
    void show(std::string_view type, const eng::Value& options = eng::Value());
    void debug(std::string_view message) const;
    void analytics(std::string_view action) const;
    // A panel button's action, which does nothing once the adapter is gone.
    std::function<void()> guarded(std::function<void(AppodealAdapter&)> fn);

    eng::PluginPtr plugin_;
    // The listener handed to the plug-in holds this weakly: once the adapter is gone it does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

std::shared_ptr<AppodealAdapter> make();

}  // namespace lib_ads_appodeal
