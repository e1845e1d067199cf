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
#include <string_view>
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

// --- What every network's own tests share ------------------------------------------------------

// The arguments of every call of fn, in order; the functions called, in order.
std::vector<eng::Value> args_of(const eng::SimulatedPlugin& p, std::string_view fn);
std::vector<std::string> functions(const eng::SimulatedPlugin& p);

// The console's lines since the last take: the messages of the network's debug lines (after
// "TAG (seconds): ") and the actions its analytics category was given.
struct Logs {
    std::vector<std::string> debug, analytics;
    bool wrote(std::string_view message) const;
};
Logs take_logs(std::string_view tag, std::string_view provider);

// A fresh runtime for one network: its plug-in (every function offered unless a script is given),
// and every ad event heard.
struct NetworkTest : ads_test::AdsTest {
    std::shared_ptr<eng::SimulatedPlugin> plug;
    std::vector<eng::Value> heard;

    // A debug run of the target with the plug-in installed under its name (none when null).
    void with_plugin(const std::string& target, const std::string& plugin_name,
                     const eng::Value& script = eng::Value());
    // Records every ad event from now on.
    void listen();
    // The network's adapter made on a debug run of the target with its plug-in installed (none
    // when empty), every ad event recorded from then on and the lines logged so far dropped.
    template <class Make>
    auto made_on(const std::string& target, const std::string& plugin_name, Make make,
                 const eng::Value& script = eng::Value()) {
        with_plugin(target, plugin_name, script);
        auto adapter = make();
        listen();
        take_logs("", "");
        return adapter;
    }
    // The real ad core on this run with the document as its fresh cached settings (uh 6 hours, 10 s
    // old; no request), loaded (then after_load, before the core starts itself) and run for ms on
    // the virtual clock.
    static void run_core(const eng::Value& doc, double ms, const std::function<void()>& after_load = {});
    // Sends a plug-in event.
    static void emit(std::string_view event_name, std::string_view provider, std::string_view type,
                     std::string_view status, const eng::Value& info = eng::Value());
};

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
