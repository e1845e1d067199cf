// The Windows host bridge: on "windows" AdMob banners and interstitials are requested from the
// Windows host, which listens on the engine's dispatcher for these events and does the work:
//   "showAdMobBanner" {ad_unit_id, ad_mode}, "hideAdMobBanner", "unhideAdMobBanner",
//   "removeAdMobBanner", "showAdMobInterstitial" {ad_unit_id, ad_mode}.
// The module keeps no state; the mode is passed on as the caller gave it.
//
// The adapters that run on "windows" (AdMob, Chartboost, Fyber) install `native_library()` as the
// global kavuroLib and call its entries `Admob`, `Chartboost` and `Fyber` with a command word, as
// they call the maker's native library elsewhere. That face maps each command onto the bridge's
// events where the bridge has one, and is a no-op with a debug line where it has none, so no
// adapter ever calls a missing entry:
//   Admob "load_banner" (unit, mode, ...)   -> loadAdmob(unit, mode)
//   Admob "show_banner" / "hide_banner"     -> loadAdmob("show") / loadAdmob("hide")
//   Admob "on_destroy"                      -> loadAdmob("destroy")
//   Admob "on_pause" / "on_resume"          -> loadAdmob(command) (nothing for the host)
//   Admob "load_interstitial" (unit, mode)  -> remembered; the host loads and shows in one
//                                              request, so the unit counts as loaded at once
//                                              (an "AdmobEvent" interstitial "loaded")
//   Admob "isLoaded" (..., callback)        -> callback(whether a unit is remembered)
//   Admob "show_interstitial"               -> loadAdmobInterstitial(unit, mode), once
//   Admob rewarded commands                 -> none ("isVideoLoaded" answers false)
//   Chartboost "load"                       -> loadChartboost(); "isLoaded" answers false
//   every other Chartboost and Fyber command: none
// The host's own answers (an interstitial shown, closed, failed) come back as "AdmobEvent"
// plug-in events of provider "admob" on the dispatcher, which the adapter hears as any plug-in's.
#pragma once
#include <string_view>

#include "engine/plugins.hpp"
#include "engine/value.hpp"

namespace lib_kavuro_win {

void remove_banner();
// "destroy", "show", "hide", "on_pause", "on_resume", or an ad unit id (then with the mode).
void loadAdmob(const eng::Value& command, const eng::Value& mode = eng::Value());
void loadAdmobInterstitial(const eng::Value& unit_id, const eng::Value& mode = eng::Value());
void loadChartboost();

// The native library's face on "windows" (a fresh one each call; what it remembers is the
// interstitial unit between its load and its show).
eng::PluginPtr native_library();

}  // namespace lib_kavuro_win
