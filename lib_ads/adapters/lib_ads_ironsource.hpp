// The ironSource adapter (provider id "ironsource"): interstitials and rewarded videos through
// the maker's plug-in plugin.kavuro.lib_ads.ironsource, every call by the hook's sid (the
// instance, in demand-only mode). Unlike the template's init, a call that cannot initialise (no
// pid, or no plug-in) spends nothing: the next init, after the core's next parse, tries again.
#pragma once
#include <memory>

#include "engine/display.hpp"

#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_ironsource {

class IronsourceAdapter : public lib_ads::NetworkAdapter {
  public:
    IronsourceAdapter();

    void init(const eng::Value& init_params);
    void load_interstitial(const eng::Value& hook);
    void show_interstitial(const eng::Value& hook);
    void load_rewarded_video(const eng::Value& hook = eng::Value());
    void show_rewarded_video(const eng::Value& hook);
    bool is_rewarded_video_ready(const eng::Value& hook);
    void onSystemEvent(const eng::Value& event);
    // The debug panel: a column of buttons driving the calls above with the debug parameter
    // module's "ironsource" records; null when that module has nothing for the target.
    eng::GroupPtr test_panel(double x, double y);

    // Fixed when the adapter is made: on "play" the setting ironsource_demandOnly (true when
    // unset), false on every other target.
    bool demand_only_mode() const { return demand_only_; }

  private:
    bool demand_only_ = false;
};

std::shared_ptr<IronsourceAdapter> make();

}  // namespace lib_ads_ironsource
