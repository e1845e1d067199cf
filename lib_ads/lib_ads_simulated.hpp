// Simulated ad networks, so that the whole ad flow can run on the desktop simulator, where no
// native ad plug-in exists. In a debug run in the simulator (force_simulated_ads) the core takes
// each network's adapter from `get_lib_ads_simulated_plugin`: the house ads ("kavuro") keep their
// real module, so house creatives are fetched and drawn as on a device; every other network gets
// a stub that answers each load 2000 ms later with success and shows a simulated full-screen ad
// (a coloured screen naming the ad type and the network, a countdown for videos, a close mark).
//
// While a simulated ad is open it holds a place on the frame's overlay stack (KEY_EVENT_BLOCKED),
// and it listens to no key, so the back key does nothing until the ad ends.
//
// `load_simulated_ads` is an override mode for trying rewarded videos without any road map: it
// replaces the core's public is_video_ready, ad_unit_enabled (by name) and show_video. Nothing in
// the game calls it; the driver's `ads simulated load` does.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "engine/text.hpp"
#include "engine/timers.hpp"
#include "engine/value.hpp"
#include "frame/globals.hpp"
#include "lib_ads/ad_contract.hpp"

namespace simulated_ads {

class SimulatedAd;

struct Module {
    bool is_loaded = false;
    bool is_simulator = false;         // fixed at load
    bool allow_simulated_ads = false;  // is_simulator and debug, fixed at load
    std::set<std::string> keep_libraries{"kavuro"};
    // One per ad type: the result of its last simulated load, false once such an ad is shown.
    std::map<std::string, bool> ready;
    bool loaded = false;  // the override mode is on
    // The ads open now (several may be, when the core asks for more than one show).
    std::vector<std::shared_ptr<SimulatedAd>> open;
};
Module& module();

// Fixes the flags and hands the core its simulated adapters (State::simulated_adapter).
void load();
bool ready(const std::string& ad_type);  // the readiness flag ("rewarded_video_ready" and so on)

// options: `provider`, the provider's key. A key in keep_libraries gets its real adapter.
std::shared_ptr<lib_ads::Adapter> get_lib_ads_simulated_plugin(const eng::Value& options);

// After `delay` ms (2000 when none), once: the type's readiness flag becomes `success` and
// "<type>_event" is dispatched with action "preload", success and every field of extra; for
// "rewarded_video" the same record again as video_event.
void preload(const std::string& ad_type, bool success, std::optional<double> delay = std::nullopt,
             const eng::Value& extra = eng::Value::record());

// The override mode. False (with the refusal printed) outside debug; nil otherwise. enable nil
// counts as true.
eng::Value load_simulated_ads(const eng::Value& force, const eng::Value& enable = {});

// Opens a simulated full-screen ad of the type ("interstitial", "interstitial_video",
// "rewarded_video"); provider may be empty (the override mode's rewarded videos).
std::shared_ptr<SimulatedAd> show_simulated_ad(const std::string& ad_type, const std::string& provider);

class SimulatedAd : public std::enable_shared_from_this<SimulatedAd> {
  public:
    std::string ad_type, provider;
    bool is_video = false;
    int play_time = 3;
    eng::TimerId play_timer = 0, content_timer = 0;
    eng::GroupPtr view;     // the whole ad, at the centre of the content area
    eng::GroupPtr content;  // the layer "content" of the shapes
    std::shared_ptr<eng::TextObject> countdown, counter;
    eng::Obj close_mark;
    bool ended = false;

    // Countdown over: success true; close mark: false.
    void end(bool success);
    void open(double W, double H);

  private:
    frame::OverlayHold hold_;
    std::set<eng::TimerId> shape_timers_;
    int shape_counter_ = 0;
    double W_ = 0, H_ = 0;
    void still_content();
    void burst();
    eng::Obj new_shape(int n, double r, double x, double y, double rotation);
    void destroy();
};

}  // namespace simulated_ads
