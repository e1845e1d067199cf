// The Avocarrot adapter (provider id "avocarrot"): interstitials, banners and rewarded videos
// through plugin.kavuro.lib_ads.avocarrot on Android, with the hook's pid on every load. Its
// interstitial reports its display as "displayed".
#pragma once
#include <memory>

#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_avocarrot {

class AvocarrotAdapter : public lib_ads::NetworkAdapter {
  public:
    AvocarrotAdapter();

    void init(const eng::Value& init_params = eng::Value());
    void load_interstitial(const eng::Value& hook = eng::Value());
    void show_interstitial(const eng::Value& hook = eng::Value());
    void load_banner(const eng::Value& hook = eng::Value());
    void show_banner(const eng::Value& hook = eng::Value());
    void hide_banner(const eng::Value& hook = eng::Value());
    void load_rewarded_video(const eng::Value& hook = eng::Value());
    void show_rewarded_video(const eng::Value& hook = eng::Value());
    bool is_rewarded_video_ready(const eng::Value& hook = eng::Value());
    // Asks the plug-in's is_video_loaded; its later answer becomes rewarded_video_preloaded.
    void is_rewarded_video_ready_check_async();
    void onSystemEvent(const eng::Value& event);
    // The debug panel: a column of buttons over these calls, with the panel's own records of the
    // debug parameter module (none when it has no record for the target).
    eng::GroupPtr test_panel(double x = 0, double y = 0);

  private:
    eng::Value test_devices_;  // the target's test devices, taken when the adapter was made
};

std::shared_ptr<AvocarrotAdapter> make();

}  // namespace lib_ads_avocarrot
