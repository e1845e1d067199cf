// The Kidoz adapter (provider id "kidoz"): interstitials and rewarded videos through the maker's
// plug-in plugin.kavuro.lib_ads.kidoz, which takes its ids once, at init, and none on any call.
// Kidoz has statuses of its own ("failed", "displayed", "reward") and also reports banners and
// its panel view, which the adapter maps although it never asks for either: such an answer
// comes only from the plug-in unasked, and the panel's reach the core's panel unit.
#pragma once
#include <memory>

#include "engine/display.hpp"

#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_kidoz {

class KidozAdapter : public lib_ads::NetworkAdapter {
  public:
    KidozAdapter();

    void init(const eng::Value& init_params = eng::Value());
    void load_interstitial(const eng::Value& hook = eng::Value());
    void show_interstitial(const eng::Value& hook = eng::Value());
    void load_rewarded_video(const eng::Value& hook = eng::Value());
    // True whenever a plug-in is loaded, shown or not (nothing reads it).
    bool show_rewarded_video(const eng::Value& hook = eng::Value());
    bool is_rewarded_video_ready(const eng::Value& hook = eng::Value());
    // The debug panel: a column of buttons driving the calls above with the debug parameter
    // module's "kidoz" records; null when that module has nothing for the target.
    eng::GroupPtr test_panel(double x, double y);
};

std::shared_ptr<KidozAdapter> make();

// Kidoz's own table of (type, status).
lib_ads::Mapping kidoz_mapping();

}  // namespace lib_ads_kidoz
