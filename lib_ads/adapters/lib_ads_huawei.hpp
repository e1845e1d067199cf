// The Huawei Ads adapter (provider id "huawei"): interstitials and rewarded videos through the
// maker's plug-in plugin.kavuro.huawei.ads on Android, with the hook's pid on every load. It
// keeps no rewarded flag and hears no system event; its rewarded video's abandoned end arrives
// as "show_video_cancelled".
#pragma once
#include <memory>

#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_huawei {

class HuaweiAdapter : public lib_ads::NetworkAdapter {
  public:
    HuaweiAdapter();

    void init(const eng::Value& init_params = eng::Value());
    void load_interstitial(const eng::Value& hook = eng::Value());
    void show_interstitial(const eng::Value& hook = eng::Value());
    void load_rewarded_video(const eng::Value& hook = eng::Value());
    void show_rewarded_video(const eng::Value& hook = eng::Value());
    bool is_rewarded_video_ready(const eng::Value& hook = eng::Value());
    // The debug panel: a column of buttons over these calls and the plug-in's content rating,
    // with the ids of the debug parameter module (none when it has no record for the target).
    eng::GroupPtr test_panel(double x = 0, double y = 0);
};

std::shared_ptr<HuaweiAdapter> make();

}  // namespace lib_ads_huawei
