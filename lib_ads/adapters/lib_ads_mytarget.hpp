// The myTarget adapter (provider id "mytarget"): interstitials, banners and rewarded videos
// through the maker's plug-in plugin.kavuro.lib_ads.mytarget, loads by the hook's sid. Its
// rewarded readiness is the adapter's own record of the plug-in's answers. The banner functions
// are optional on the plug-in; the core hides instead of destroying (there is no destroy_banner).
#pragma once
#include <memory>

#include "engine/display.hpp"

#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_mytarget {

class MytargetAdapter : public lib_ads::NetworkAdapter {
  public:
    MytargetAdapter();

    void init(const eng::Value& init_params = eng::Value());
    void load_interstitial(const eng::Value& hook);
    void show_interstitial(const eng::Value& hook = eng::Value());
    void load_banner(const eng::Value& hook);
    void show_banner(const eng::Value& hook = eng::Value());
    void hide_banner();
    void load_rewarded_video(const eng::Value& hook);
    void show_rewarded_video(const eng::Value& hook = eng::Value());
    bool is_rewarded_video_ready(const eng::Value& hook = eng::Value());
    void onSystemEvent(const eng::Value& event);
    // The debug panel: a column of buttons driving the calls above with the debug parameter
    // module's "mytarget" records; null when that module has nothing for the target.
    eng::GroupPtr test_panel(double x, double y);
};

std::shared_ptr<MytargetAdapter> make();

}  // namespace lib_ads_mytarget
