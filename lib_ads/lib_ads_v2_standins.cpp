// Stand-ins of the scheduling's entry points: every show refuses and the walks do nothing, so the
// lifecycle (init, the preload timers, the ad-event listeners) runs whole before the walks
// exist. The interstitial and rewarded-video sources replace these one by one; remove each from
// here as its real one lands.
#include "frame/globals.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"

namespace lib_ads {

bool show_interstitial(const std::string& place, bool, bool) {
    utils::debug_log("LIB_ADS_V2", "show_interstitial: " + place + " refused, no interstitial walk");
    return false;
}

bool ad_unit_enabled(Unit unit) {
    const State& s = state();
    const bool on = frame::setting_true("showAds") || (unit == Unit::video && s.show_rewarded);
    auto it = s.road_map.find(unit);
    return on && it != s.road_map.end() && !it->second.hooks.empty();
}

void preload_interstitial() {}
void preload_video() {}
void on_interstitial_event(const eng::Value&) {}
void on_video_event(const eng::Value&) {}

}  // namespace lib_ads
