// The AppLovin adapter (provider id "applovin"): interstitials and rewarded videos through the
// maker's plug-in plugin.kavuro.lib_ads.applovin. It passes no ids at init (the plug-in holds its
// own account); each load, readiness and show names the hook's zone, its sid (empty without one).
#pragma once
#include <memory>

#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_applovin {

class ApplovinAdapter : public lib_ads::NetworkAdapter {
  public:
    ApplovinAdapter();

    void init(const eng::Value& init_params = eng::Value());
    void load_interstitial(const eng::Value& hook = eng::Value());
    void show_interstitial(const eng::Value& hook = eng::Value());
    void load_rewarded_video(const eng::Value& hook = eng::Value());
    void show_rewarded_video(const eng::Value& hook = eng::Value());
    bool is_rewarded_video_ready(const eng::Value& hook = eng::Value());

    // AppLovin MAX (the setting applovin_max, read when the adapter was made; unset is false).
    bool max() const { return max_; }
    // The debug panel: a column of buttons over these calls, with the ids of the debug parameter
    // module (none when it has no record for the target). MAX builds get the mediation debugger
    // in place of the loads without a zone.
    eng::GroupPtr test_panel(double x = 0, double y = 0);

  private:
    bool max_ = false;
};

std::shared_ptr<ApplovinAdapter> make();

}  // namespace lib_ads_applovin
