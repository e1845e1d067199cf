// The StartApp adapter (provider id "startapp"): interstitials, banners and rewarded videos
// through plugin.kavuro.lib_ads.startapp on Android. Only init takes an id (the app id as pid);
// no ad call carries one.
#pragma once
#include <memory>

#include "engine/display.hpp"

#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_startapp {

class StartAppAdapter : public lib_ads::NetworkAdapter {
  public:
    StartAppAdapter();

    void init(const eng::Value& init_params = eng::Value());
    void load_interstitial(const eng::Value& hook = eng::Value());
    void show_interstitial(const eng::Value& hook = eng::Value());
    void load_banner(const eng::Value& hook = eng::Value());
    void show_banner(const eng::Value& hook = eng::Value());
    void hide_banner(const eng::Value& hook = eng::Value());
    void load_rewarded_video(const eng::Value& hook = eng::Value());
    void show_rewarded_video(const eng::Value& hook = eng::Value());
    bool is_rewarded_video_ready(const eng::Value& hook = eng::Value());
    void onSystemEvent(const eng::Value& event);
    // The debug panel: a column of buttons driving the calls above; its init takes the app id of
    // the debug parameter module's "startapp" record. Null when that module has nothing for the
    // target.
    eng::GroupPtr test_panel(double x, double y);
};

std::shared_ptr<StartAppAdapter> make();

}  // namespace lib_ads_startapp
