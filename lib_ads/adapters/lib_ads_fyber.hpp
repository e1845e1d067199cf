// The Fyber adapter (provider id "fyber"): interstitials, banners and rewarded videos, without ids
// on any call (the app id and security token go to init only). The native side is the plug-in
// plugin.kavuro.lib_ads.fyber on Android, or the native library (kavuroLib) on iOS and on
// "windows" through its entry `Fyber(command, ...)`; the answers come as FyberEvent on every
// path. Fyber reports its interstitial's end, failed show and click under statuses of its own,
// and its rewarded readiness is the adapter's own flag, which no show asks before it goes on.
#pragma once
#include <memory>

#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_fyber {

class FyberAdapter : public lib_ads::NetworkAdapter {
  public:
    FyberAdapter();

    void init(const eng::Value& init_params = eng::Value());
    void load_interstitial(const eng::Value& hook = eng::Value());
    void show_interstitial(const eng::Value& hook = eng::Value());
    void load_banner(const eng::Value& hook = eng::Value());
    void show_banner(const eng::Value& hook = eng::Value());
    void hide_banner(const eng::Value& hook = eng::Value());
    void destroy_banner(const eng::Value& hook = eng::Value());
    void load_rewarded_video(const eng::Value& hook = eng::Value());
    void show_rewarded_video(const eng::Value& hook = eng::Value());
    bool is_rewarded_video_ready(const eng::Value& hook = eng::Value());
    void onSystemEvent(const eng::Value& event);
    // The debug panel: a column of buttons over these calls, with the panel's own init record of
    // the debug parameter module (none when it has no record for the target).
    eng::GroupPtr test_panel(double x = 0, double y = 0);

  private:
    // The plug-in's function, else the native library's Fyber(command, values...).
    void native(std::string_view fn, std::string_view command, const eng::PluginArgs& values = {});
};

std::shared_ptr<FyberAdapter> make();

lib_ads::Mapping fyber_mapping();

}  // namespace lib_ads_fyber
