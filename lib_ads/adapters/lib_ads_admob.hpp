// The AdMob adapter (provider id "admob"): interstitials, banners, rewarded videos and native
// ads, through the maker's plug-in plugin.kavuro.lib_ads.admob, or through the native library's
// entry `Admob(command, ...)` (on "windows" the host bridge of lib_kavuro_win), or through
// nothing (then every member only logs, and a load is never answered).
//
// Beside the contract members the record offers, AdMob has members nothing in the core calls
// (the banner show, native ads, the pause and destroy steps, the asynchronous readiness
// refresh); they are methods here.
#pragma once
#include <memory>

#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_admob {

class AdmobAdapter : public lib_ads::NetworkAdapter {
  public:
    AdmobAdapter();

    // Contract members (bound into the record).
    void init(const eng::Value& init_params);
    void load_interstitial(const eng::Value& hook);
    void show_interstitial(const eng::Value& hook);
    void load_banner(const eng::Value& hook);
    void hide_banner();
    void destroy_banner();
    void load_rewarded_video(const eng::Value& hook);
    void show_rewarded_video(const eng::Value& hook);
    bool is_rewarded_video_ready(const eng::Value& hook = eng::Value());
    void onSystemEvent(const eng::Value& event);

    // Members only the debug tools would call.
    void show_banner();
    void is_rewarded_video_ready_check_async();
    void load_native_ad(const eng::Value& hook);
    void show_native_ad();
    void pause_admob(const eng::Value& paused = eng::Value());
    void destroy_admob();

    // The debug test panel (bound as the record's test): the ids of the test parameters' "admob"
    // entry; none without a record for the target.
    eng::GroupPtr test_panel(double x = 0, double y = 0);

    // The current target's test devices, taken when the adapter was made.
    const eng::Value& test_devices() const { return test_devices_; }

  private:
    eng::Value test_devices_;
};

std::shared_ptr<AdmobAdapter> make();

// The banner's top inset in device pixels: the safe-area inset (content units) divided by the
// vertical content scale (content units per pixel), rounded up. The quotient is first rounded
// to a millionth, so a quotient a hair above a whole number does not add a pixel.
double top_inset_pixels(double safe_top, double content_scale_y);

}  // namespace lib_ads_admob
