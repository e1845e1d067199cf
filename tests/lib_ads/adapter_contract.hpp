// The contract suite every ad network adapter on the template runs: each row of the network's
// status table, written out as a literal, must give exactly that analytics action, ad event and
// change of rewarded_video_preloaded; statuses outside the table, and events of another
// provider, give nothing; a second init registers no second listener. A network joins with one
// INSTANTIATE_TEST_SUITE_P(Name, AdapterContract, ::testing::Values(network)) in its own test
// file.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/plugins.hpp"
#include "engine/value.hpp"
#include "lib_ads/adapters/adapter_template.hpp"
#include "tests/lib_ads/ads_test.hpp"

namespace adapter_contract {

inline constexpr std::optional<bool> kUnchanged = std::nullopt;

// One row of the network's table as its documentation states it.
struct Row {
    const char* type;
    const char* status;
    const char* analytics;  // "" : none
    const char* event;      // "" : no ad event
    const char* action = "";
    std::optional<bool> success = std::nullopt;
    bool info = false;                      // the ad event carries the plug-in event's info
    std::optional<bool> flag = kUnchanged;  // rewarded_video_preloaded afterwards
};

struct Network {
    std::string name;    // the instantiation's label
    std::string target;  // a store target on which the network has its plug-in
    std::string plugin;  // the plug-in's name
    std::function<std::shared_ptr<lib_ads::NetworkAdapter>()> make;
    eng::Value init_params;
    std::string event_name, provider;
    std::vector<Row> rows;
    // (type, status) pairs a neighbouring network maps but this one must not.
    std::vector<std::pair<std::string, std::string>> ignored;
};

// gtest prints a parameter by its label rather than its bytes.
inline void PrintTo(const Network& n, std::ostream* os) { *os << n.name; }

inline std::string network_name(const ::testing::TestParamInfo<Network>& info) { return info.param.name; }

class AdapterContract : public ads_test::AdsTest, public ::testing::WithParamInterface<Network> {
  public:
    void SetUp() override;
    // Sends a plug-in event of the network (status and type as given, info "no fill").
    void emit(const std::string& type, const std::string& status, const std::string& provider = "");
    // What the adapter did since the last call: ad events, and analytics actions of its category.
    std::vector<eng::Value> take_events();
    std::vector<std::string> take_analytics();

    std::shared_ptr<eng::SimulatedPlugin> plugin;
    std::shared_ptr<lib_ads::NetworkAdapter> adapter;

  private:
    std::vector<eng::Value> events_;
};

}  // namespace adapter_contract
