// What the adapters' panel tests share: a table of buttons against the plug-in calls each one
// makes (and the debug line it writes), every button pressed on a panel made fresh for it, so that
// no press sees what an earlier one did (a spent init, a flag).
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/plugins.hpp"
#include "engine/value.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

namespace panel_presses {

// One button: the plug-in calls its release makes, in order, and a line it writes to the adapter's
// debug log (none when empty).
struct Press {
    std::string label;
    std::vector<eng::Value> calls;
    std::string line = "";
};

// A plug-in call as the simulated plug-in records it.
inline eng::Value call(std::string_view fn, eng::Value args = eng::Value::list()) {
    return eng::Value::record({{"function", fn}, {"args", std::move(args)}});
}

// The sample parameter file with more records in one provider's entry on one target (the panels'
// optional units the sample leaves out).
inline eng::Value sample_with(std::string_view target, std::string_view provider,
                              std::initializer_list<std::pair<std::string, eng::Value>> records) {
    eng::Value all = panel_kit::sample_params();
    eng::Value for_target = all[target];
    eng::Value entry = for_target[provider];
    for (const auto& [name, record] : records) entry.set(name, record);
    for_target.set(provider, entry);
    all.set(target, for_target);
    return all;
}

// For each row: fresh() makes the adapter on a new run and gives its panel, plugin() is that run's
// plug-in; the row's button is pressed and only the calls made by the press are compared.
inline void expect_presses(const std::vector<Press>& rows, std::string_view tag,
                           const std::function<eng::GroupPtr()>& fresh,
                           const std::function<const eng::SimulatedPlugin&()>& plugin) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const eng::GroupPtr group = fresh();
        ASSERT_TRUE(group);
        const size_t before = plugin().calls().size();
        adapter_contract::take_logs("", "");
        ASSERT_TRUE(panel_kit::press(group, row.label));
        const auto& all = plugin().calls();
        EXPECT_EQ(std::vector<eng::Value>(all.begin() + long(before), all.end()), row.calls);
        if (!row.line.empty()) {
            const auto logs = adapter_contract::take_logs(tag, "");
            EXPECT_TRUE(logs.wrote(row.line)) << "no debug line \"" << row.line << "\" under " << tag;
        }
    }
}

// For panels whose presses build on each other (an init spent, a toggle relabelled, a flag an
// event set): the rows pressed in order on one panel, each compared with only the calls it made.
inline void press_all(const eng::GroupPtr& panel, const eng::SimulatedPlugin& plug, std::string_view tag,
                      const std::vector<Press>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        adapter_contract::take_logs("", "");
        const size_t before = plug.calls().size();
        if (!panel_kit::press(panel, row.label)) continue;
        const auto& all = plug.calls();
        EXPECT_EQ(std::vector<eng::Value>(all.begin() + long(before), all.end()), row.calls);
        if (!row.line.empty()) {
            const auto logs = adapter_contract::take_logs(tag, "");
            EXPECT_TRUE(logs.wrote(row.line)) << "no debug line \"" << row.line << "\" under " << tag;
        }
    }
}

// The parameter module's whole record holding one network's entry for one target.
inline eng::Value params_for(std::string_view target, std::string_view provider, const eng::Value& entry) {
    eng::Value networks = eng::Value::record();
    networks.set(provider, entry);
    eng::Value all = eng::Value::record();
    all.set(target, networks);
    return all;
}

// A column as the adapters' panels lay it out: each label with its centre's y, at x 75.
using Column = std::vector<std::pair<std::string, double>>;
inline std::vector<panel_kit::Label> column(const Column& labels) {
    std::vector<panel_kit::Label> out;
    for (const auto& [label, y] : labels) out.push_back({label, 75, y});
    return out;
}

}  // namespace panel_presses
