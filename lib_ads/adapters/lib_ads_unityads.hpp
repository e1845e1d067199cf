// The Unity Ads adapter (provider id "unityads"): the interstitial unit only as a skippable video
// (hooks of ty "interstitial_video"; it has no interstitial members, so an "interstitial" hook of
// Unity Ads is never loaded) and rewarded videos, through plugin.kavuro.lib_ads.unityads on iOS
// and Android. Every call passes the hook's sid, the network's placement.
#pragma once
#include <memory>

#include "engine/display.hpp"

#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_unityads {

class UnityAdsAdapter : public lib_ads::NetworkAdapter {
  public:
    UnityAdsAdapter();

    void init(const eng::Value& init_params = eng::Value());
    void load_video(const eng::Value& hook = eng::Value());
    void show_video(const eng::Value& hook = eng::Value());
    void load_rewarded_video(const eng::Value& hook = eng::Value());
    bool show_rewarded_video(const eng::Value& hook = eng::Value());
    bool is_rewarded_video_ready(const eng::Value& hook = eng::Value());
    // The debug panel: a column of buttons driving the calls above with the debug parameter
    // module's "unityads" records; null when that module has nothing for the target.
    eng::GroupPtr test_panel(double x, double y);

    // The second value of SetDebugMode; only a debug panel changes it.
    bool api_debug = false;

    // Unity Ads' events of a type it does not serve are dropped with a debug note.
    void on_adsRequest(const eng::Value& event) override;
};

std::shared_ptr<UnityAdsAdapter> make();

lib_ads::Mapping unityads_mapping();

}  // namespace lib_ads_unityads
