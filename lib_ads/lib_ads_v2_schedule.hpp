// What the interstitial and the rewarded-video schedulers share (internal to the core).
#pragma once
#include <string>

#include "engine/value.hpp"
#include "lib_ads/lib_ads_v2.hpp"

namespace lib_ads {

inline constexpr double kDefaultCap = 1;  // shows per pass of a hook without a cap

RoadMap* road_map_of(Unit unit);
// The hook at a position counted from 1; null outside the road map (0 = none chosen).
const eng::Value* hook_at(const RoadMap* rm, int position);
bool is_house_hook(const eng::Value& hook);
// Shows per pass: the hook's cap read as a number, else the default.
double cap_of(const eng::Value& hook);
double displayed_of(const eng::Value& hook);
bool capped(const eng::Value& hook);
// Its last preload failed less than the no-fill wait ago (60 s; 10 s in debug builds).
bool held_by_no_fill(const eng::Value& hook);
// The checks both walks make of a candidate after its cap: a recent no-fill, the provider shown
// last when the hook asks for another first (deferred to the pass's end), a provider not ready.
// True, with a debug line naming the unit (`what`), when the walk passes the hook over.
bool passes_over(RoadMap& rm, int candidate, const eng::Value& hook, const std::string& what);
// Seconds to the next walk after a fruitless pass (45; 5 with ironSource mediation).
double end_of_pass_wait();
// The re-arm delay after a close or a capped pass (interstitial 1 s, video 0.1 s).
double preload_delay(Unit unit);
// After a counted show: the last provider, the deferred list, displayed (and its mid group) and
// the position back to 0.
void count_show(Unit unit, int position, const std::string& provider);
// Banners and panel out of the way of a full-screen ad, leaving the game's choices alone.
void hide_for_full_screen_ad();

}  // namespace lib_ads
