// The Smaato adapter (provider id "smaato"): interstitials, skippable videos in the interstitial
// unit, banners and rewarded videos through plugin.kavuro.lib_ads.smaato on Android, with the
// hook's pid and sid on every load. Its init stays open until a record with a pid comes, and its
// rewarded readiness is the adapter's own flag.
#pragma once
#include <memory>

#include "engine/display.hpp"

#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_smaato {

class SmaatoAdapter : public lib_ads::NetworkAdapter {
  public:
    SmaatoAdapter();

    void init(const eng::Value& init_params = eng::Value());
    void load_interstitial(const eng::Value& hook = eng::Value());
    void show_interstitial(const eng::Value& hook = eng::Value());
    void load_video(const eng::Value& hook = eng::Value());
    // False without a plug-in (nothing reads it).
    bool show_video(const eng::Value& hook = eng::Value());
    void load_banner(const eng::Value& hook = eng::Value());
    void show_banner(const eng::Value& hook = eng::Value());
    void hide_banner(const eng::Value& hook = eng::Value());
    void load_rewarded_video(const eng::Value& hook = eng::Value());
    void show_rewarded_video(const eng::Value& hook = eng::Value());
    bool is_rewarded_video_ready(const eng::Value& hook = eng::Value());
    void onSystemEvent(const eng::Value& event);
    // The debug panel: a column of buttons driving the calls above with the debug parameter
    // module's "smaato" records (dumped, secrets masked); null when that module has nothing for the target.
    eng::GroupPtr test_panel(double x, double y);
};

std::shared_ptr<SmaatoAdapter> make();

}  // namespace lib_ads_smaato
