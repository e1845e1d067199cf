// The SuperAwesome adapter (provider id "superawesome"): interstitials, skippable videos in the
// interstitial unit and rewarded videos through plugin.kavuro.lib_ads.superawesome on iOS and
// Android, with the hook's pid on every call. The ad settings document names the network
// "superawesome2"; the parse serves those hooks to this adapter under "superawesome". The
// network's own parental gate is switched on exactly when the app's gate is (`parental_gate`).
#pragma once
#include <memory>

#include "engine/display.hpp"

#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_superawesome {

class SuperAwesomeAdapter : public lib_ads::NetworkAdapter {
  public:
    SuperAwesomeAdapter();

    void init(const eng::Value& init_params = eng::Value());
    void load_interstitial(const eng::Value& hook = eng::Value());
    void show_interstitial(const eng::Value& hook = eng::Value());
    void load_video(const eng::Value& hook = eng::Value());
    void show_video(const eng::Value& hook = eng::Value());
    void load_rewarded_video(const eng::Value& hook = eng::Value());
    void show_rewarded_video(const eng::Value& hook = eng::Value());
    bool is_rewarded_video_ready(const eng::Value& hook = eng::Value());
    // The debug panel: a column of buttons driving the calls above with the debug parameter
    // module's "superawesome" records; null when that module has nothing for the target.
    eng::GroupPtr test_panel(double x, double y);

  private:
    // The call's debug line; then true when the hook has a pid (the action is then logged) and
    // a plug-in is there to take it.
    bool ready_to_call(std::string_view member, std::string_view action, const eng::Value& hook);
};

std::shared_ptr<SuperAwesomeAdapter> make();

lib_ads::Mapping superawesome_mapping();

}  // namespace lib_ads_superawesome
