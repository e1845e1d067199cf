// The Mobvista adapter (provider id "mobvista"; the settings documents name it "mobvista3", which
// the core's parse maps onto this id): interstitials, skippable interstitial videos and rewarded
// videos through the maker's plug-in plugin.kavuro.lib_ads.mobvista. The plug-in's init takes
// our network key, the build setting "ads_mobvista_network_key"; without it the plug-in is not
// initialised. The skippable video has no plug-in type of its own: its answers come as
// "interstitial" events, which is how the core hears the answer to load_video.
#pragma once
#include <memory>
#include <string>

#include "engine/display.hpp"
#include "lib_ads/adapters/adapter_template.hpp"

namespace lib_ads_mobvista {

// The build setting holding the network key (32 lower-case hexadecimal digits).
inline constexpr const char* kNetworkKeySetting = "ads_mobvista_network_key";

class MobvistaAdapter : public lib_ads::NetworkAdapter {
  public:
    MobvistaAdapter();

    void init(const eng::Value& init_params);
    void load_interstitial(const eng::Value& hook);
    void show_interstitial(const eng::Value& hook = eng::Value());
    void load_video(const eng::Value& hook);
    // True when a plug-in is loaded (nothing reads it).
    bool show_video(const eng::Value& hook = eng::Value());
    void load_rewarded_video(const eng::Value& hook);
    void show_rewarded_video(const eng::Value& hook);
    bool is_rewarded_video_ready(const eng::Value& hook);
    void onSystemEvent(const eng::Value& event);
    // The debug panel: a column of buttons driving the calls above with the debug parameter
    // module's "mobvista" records; the record is dumped
    // (secrets masked); null when that module has nothing for the target.
    eng::GroupPtr test_panel(double x, double y);

    // The network key read when the adapter was made; empty without one.
    const std::string& network_key() const { return network_key_; }

  private:
    std::string network_key_;
};

std::shared_ptr<MobvistaAdapter> make();

}  // namespace lib_ads_mobvista
