// The OneMobile adapter (provider id "onemobile"): interstitials and banners through the maker's
// plug-in plugin.kavuro.lib_ads.onemobile, which exists on Android only. Loads need both the
// hook's pid and sid. Like ironSource, an init without a pid spends nothing and the next one
// tries again.
#pragma once
#include <memory>

#include "engine/display.hpp"

#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_onemobile {

class OnemobileAdapter : public lib_ads::NetworkAdapter {
  public:
    OnemobileAdapter();

    void init(const eng::Value& init_params);
    void load_interstitial(const eng::Value& hook);
    void show_interstitial(const eng::Value& hook = eng::Value());
    void load_banner(const eng::Value& hook);
    void show_banner(const eng::Value& hook = eng::Value());
    void hide_banner();
    void onSystemEvent(const eng::Value& event);
    // The debug panel: a column of buttons driving the calls above with the debug parameter
    // module's "onemobile" records; the record is dumped
    // (secrets masked); null when that module has nothing for the target.
    eng::GroupPtr test_panel(double x, double y);
};

std::shared_ptr<OnemobileAdapter> make();

}  // namespace lib_ads_onemobile
