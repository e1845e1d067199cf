// The Vungle adapter (provider id "vungle"): interstitials and rewarded videos through
// plugin.kavuro.lib_ads.vungle on iOS and Android, every call with the hook's sid (the
// placement). Its init takes the placement list of every Vungle hook. On "itunes" the plug-in
// may stay silent after a load, so each load there arms a loaded check: 15 s later, unless the
// plug-in has answered meanwhile, the adapter answers the core itself with the plug-in's
// readiness for that placement.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/display.hpp"
#include "engine/timers.hpp"
#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_vungle {

inline constexpr double kLoadedCheckMs = 15000;

class VungleAdapter : public lib_ads::NetworkAdapter {
  public:
    VungleAdapter();
    ~VungleAdapter() override;

    void init(const eng::Value& init_params = eng::Value());
    void load_interstitial(const eng::Value& hook = eng::Value());
    void show_interstitial(const eng::Value& hook = eng::Value());
    void load_rewarded_video(const eng::Value& hook = eng::Value());
    void show_rewarded_video(const eng::Value& hook = eng::Value());
    bool is_rewarded_video_ready(const eng::Value& hook = eng::Value());
    void onSystemEvent(const eng::Value& event);

    // The loaded check: with a type name, cancels that type's pending check and, when start and
    // a placement are given, arms a new one; without a name and start false, cancels every check.
    void set_loaded_check_timer(bool start, const eng::Value& type = eng::Value(),
                                const eng::Value& placement = eng::Value());
    size_t pending_checks() const { return timers_.size(); }
    // The debug panel: a column of buttons driving the calls above with the debug parameter
    // module's "vungle" records; null when that module has nothing for the target.
    eng::GroupPtr test_panel(double x, double y);

    // Changed only by a debug panel.
    std::optional<bool> logging_enabled;

  private:
    void cancel_check(const std::string& type);
    std::map<std::string, eng::TimerId> timers_;
};

std::shared_ptr<VungleAdapter> make();

lib_ads::Mapping vungle_mapping();

}  // namespace lib_ads_vungle
