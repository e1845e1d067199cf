// The Chartboost adapter (provider id "chartboost"): interstitials and rewarded videos, without
// ids on any call (the app id and signature go to init only). The native side is the plug-in
// plugin.kavuro.lib_ads.chartboost on iOS and Android, or on "windows" the native library
// (kavuroLib, the Windows host bridge) through its one entry `Chartboost(command)`, which has no
// rewarded commands. A rewarded load that finds no plug-in `load_video` is answered by the
// adapter itself with a "noads" of its own, so the core's rewarded walk moves on at once.
#pragma once
#include <memory>

#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_chartboost {

class ChartboostAdapter : public lib_ads::NetworkAdapter {
  public:
    ChartboostAdapter();

    void init(const eng::Value& init_params = eng::Value());
    void load_interstitial(const eng::Value& hook = eng::Value());
    // Whether an interstitial is loaded: the plug-in's isLoaded(), or Chartboost("isLoaded").
    bool isLoaded();
    void show_interstitial(const eng::Value& hook = eng::Value());
    void load_rewarded_video(const eng::Value& hook = eng::Value());
    void show_rewarded_video(const eng::Value& hook = eng::Value());
    bool is_rewarded_video_ready(const eng::Value& hook = eng::Value());
    void onSystemEvent(const eng::Value& event);
    // A missing argument counts as false. Commands go only to the native library (not on iOS).
    void on_pause(const eng::Value& paused = eng::Value());
    void on_destroy();
    // The debug panel: a column of buttons over these calls, with the ids of the debug parameter
    // module (none when it has no record for the target).
    eng::GroupPtr test_panel(double x = 0, double y = 0);

    // Changed only by a debug panel; nothing in the game reads it.
    std::optional<bool> sdk_logging;
};

std::shared_ptr<ChartboostAdapter> make();

}  // namespace lib_ads_chartboost
