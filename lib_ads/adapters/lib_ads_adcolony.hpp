// The AdColony adapter (provider id "adcolony"): interstitials and rewarded videos through the
// maker's plug-in plugin.kavuro.lib_ads.adcolony, addressed by zone. The hook's pid is the app id
// and its sid one zone; the core's init parameters carry every AdColony hook's zone in the
// document's order (a text of zones separated by commas is accepted as well).
#pragma once
#include <memory>

#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_adcolony {

class AdcolonyAdapter : public lib_ads::NetworkAdapter {
  public:
    AdcolonyAdapter();

    void init(const eng::Value& init_params);
    void load_interstitial(const eng::Value& hook);
    void show_interstitial(const eng::Value& hook);
    void load_rewarded_video(const eng::Value& hook);
    void show_rewarded_video(const eng::Value& hook);
    bool is_rewarded_video_ready(const eng::Value& hook = eng::Value());
    void onSystemEvent(const eng::Value& event);
    // The plug-in's test mode (the debug tools' switch).
    void set_test_mode(const eng::Value& on);
    // The debug panel: a column of buttons over these calls, with the ids of the debug parameter
    // module (none when it has no record for the target).
    eng::GroupPtr test_panel(double x = 0, double y = 0);

    // The init parameters the first init used, their zones as a list.
    const eng::Value& init_params() const { return init_params_; }

  private:
    void test_mode_from_settings();
    eng::Value init_params_;
};

std::shared_ptr<AdcolonyAdapter> make();

// Zone ids from a text separated by commas, empty pieces dropped.
eng::Value split_zones(const std::string& text);

}  // namespace lib_ads_adcolony
