// The InMobi adapter (provider id "inmobi"): interstitials, banners and rewarded videos through
// plugin.kavuro.lib_ads.inmobi on iOS and Android, with the hook's pid on loads, on the
// interstitial and rewarded shows and on the readiness query. Its init takes the maker's account
// id from the build settings ("inmobi_account_id"), not from the ad settings document.
#pragma once
#include <memory>

#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_inmobi {

class InMobiAdapter : public lib_ads::NetworkAdapter {
  public:
    InMobiAdapter();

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
    // The debug panel: a column of buttons over these calls, with the ids of the debug parameter
    // module (none when it has no record for the target); a second unit of a type gets its own
    // group when the record names one.
    eng::GroupPtr test_panel(double x = 0, double y = 0);
};

std::shared_ptr<InMobiAdapter> make();

}  // namespace lib_ads_inmobi
