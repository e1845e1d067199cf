// Timelines of the ad schedulers on the virtual clock: a store target whose core starts from a
// document (applied at 1 s, as the auto-init does with a cached document younger than its uh, so
// no settings request shifts the times), with scripted ad networks.
//
// With n adapters the document's application starts them 0, 1, ... n-1 s after it and raises
// every unit's first preload by n - 1 s: with two adapters the interstitial walk first runs at
// 1 + 7 + 1 = 9 s and the rewarded one at 1 + 5 + 1 = 7 s.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime.hpp"
#include "frame/analytics.hpp"
#include "frame/globals.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "lib_ads/scripted_adapter.hpp"
#include "tests/lib_ads/ads_test.hpp"

namespace schedule_test {

using eng::Value;

inline Value json(const std::string& text) {
    bool ok = false;
    Value v = eng::parse_json(text, &ok);
    EXPECT_TRUE(ok) << text;
    return v;
}

// A network that fills: the load answers after 500 ms, a show is displayed at once and closed
// 5 s later.
inline const char* kFills = R"({"offers": ["init", "load_interstitial", "show_interstitial"],
    "load_interstitial": [{"action": "preload", "success": true, "delay": 500}],
    "show_interstitial": [{"action": "displayed", "inside": true}, {"action": "closed", "delay": 5000}]})";
// The same network answering inside its own calls.
inline const char* kFillsInside = R"({"offers": ["init", "load_interstitial", "show_interstitial"],
    "load_interstitial": [{"action": "preload", "success": true, "inside": true}],
    "show_interstitial": [{"action": "displayed", "inside": true}, {"action": "closed", "delay": 2000}]})";
inline const char* kNoFillInside = R"({"offers": ["init", "load_interstitial", "show_interstitial"],
    "load_interstitial": [{"action": "preload", "success": false, "inside": true}]})";

struct ScheduleTest : ads_test::AdsTest {
    std::vector<Value> heard;  // interstitialClose and rewarded_video_event, with the second "t"

    static lib_ads::State& core() { return lib_ads::state(); }
    static double now() { return eng::rt().now_ms() / 1000; }
    static long long wall() { return eng::rt().wall_seconds(); }
    // The wall clock at t seconds of the run.
    static long long wall_at(long long t) { return eng::rt().config().wall_start + t; }
    // Runs the loop to t seconds of the run.
    static void run_to(double t) {
        const double ms = t * 1000 - eng::rt().now_ms();
        if (ms > 0) eng::rt().advance(ms);
    }

    void begin(const std::string& target = "play", bool debug = false) {
        start(target, debug);
        heard.clear();
        for (const char* name : {"interstitialClose", "rewarded_video_event"})
            eng::rt().events.add(name, std::function<void(const Value&)>([this](const Value& e) {
                                     Value r = e;
                                     r.set("t", now());
                                     heard.push_back(r);
                                 }));
    }
    std::shared_ptr<lib_ads::ScriptedAdapter> net(const char* id, const char* script) {
        auto a = lib_ads::install_scripted_adapter(id, json(script));
        EXPECT_TRUE(a) << id;
        return a;
    }

    // The core started from this document as its cached reply, with the last reply stamped
    // now: the auto-init at 1 s applies it without a request (debug builds, which would always
    // ask, are told not to).
    void boot(Value doc) {
        utils::saveTable(doc, "lib_ads_settings.json");
        utils::saveTable(Value::record({{"last_update", wall()}}), "lib_ads_data.json");
        lib_ads::load();
        if (frame::debug_on()) lib_ads::set_debug_params(Value::record({{"get_remote_settings_disabled", true}}));
        run_to(1);
        EXPECT_TRUE(core().initialized);
        EXPECT_EQ(core().settings["a"], Value("mivoria"));
    }

    // A document for this app with the hooks (a JSON list) for the store.
    static Value doc(const std::string& hooks, const char* tba = "60", const char* h = "new_patient") {
        Value d = Value::record({{"a", "mivoria"}, {"h", h}, {"tba", tba}, {"uh", "6"}});
        d.set("s", Value::record({{"play", json(hooks)}}));
        return d;
    }

    static size_t calls(const std::shared_ptr<lib_ads::ScriptedAdapter>& a, const char* member) {
        return a->calls_of(member).size();
    }
    static const lib_ads::RoadMap& interstitials() { return core().road_map.at(lib_ads::Unit::interstitial); }
    static const lib_ads::RoadMap& videos() { return core().road_map.at(lib_ads::Unit::video); }
    static Value hook(int position, lib_ads::Unit unit = lib_ads::Unit::interstitial) {
        return core().road_map.at(unit).hooks.at(size_t(position - 1));
    }
    std::vector<std::string> heard_names() const {
        std::vector<std::string> out;
        for (const auto& e : heard) out.push_back(e["name"].as_text());
        return out;
    }
    // The analytics events sent under the milestones' names, in order.
    static std::vector<std::string> milestones() {
        std::vector<std::string> out;
        for (const auto& c : analytics::sent().logged) {
            const std::string cat = c["category"].as_text();
            if (cat.rfind("ads_displayed_", 0) == 0) out.push_back(cat);
        }
        return out;
    }
};

}  // namespace schedule_test
