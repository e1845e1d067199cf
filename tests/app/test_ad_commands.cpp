// The driver's scripted ad networks: installed from a script file, loaded by the ad library from
// its adapter table, and their calls read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/driver.hpp"
#include "tests/app/driver_commands_fixture.hpp"
#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/lib_ads_v2.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Runs the driver's "adapter" and "ads" commands and compares their JSON answers with what the ad
// library itself sees. A test installs an adapter under a provider name, fetches it through
// lib_ads::load_adapter, calls its members directly and reads the recorded calls back with
// "adapter calls". Installing has to come before loading, because a provider that is already
// loaded refuses another install. The lifecycle test uses no adapter: it writes into the library's
// shared state and checks how "ads" reports it.
struct AdCommands : DriverCommandsTest {
    AdCommands() : DriverCommandsTest("ad-commands") {}
};

TEST_F(AdCommands, AScriptedAdapterAnswersAndLogsItsCalls) {
    const std::string script = file("admob.json", R"({"load_interstitial": [{"action": "preload", "success": true,
                                                      "delay": 500}]})");
    EXPECT_TRUE(run("adapter install admob " + script)["ok"].is_true());
    Value heard = Value::list();
    // Registered before the adapter is called, so the scripted answer has a listener when it comes
    // due.
    rt().events.add("interstitial_event", std::function<void(const Value&)>([&](const Value& e) { heard.push(e); }));
    auto a = lib_ads::load_adapter("admob");
    // The script names load_interstitial alone, yet init is present as well. A member that is
    // neither scripted nor built in, such as show_interstitial, stays empty and tests false.
    ASSERT_TRUE(a && a->load_interstitial && a->init);
    EXPECT_FALSE(a->show_interstitial);
    a->init(Value::record({{"pid", "unit"}}));
    a->load_interstitial(Value::record({{"pid", "unit"}}));
    // Equal to the script's delay of 500 ms, so the answer is due by the end of this wait.
    run("wait 500");
    EXPECT_EQ(to_json(heard),
              R"([{"name":"interstitial_event","action":"preload","success":true,"provider":"admob"}])");
    EXPECT_EQ(to_json(run("adapter calls admob")),
              R"([{"member":"init","arg":{"pid":"unit"}},{"member":"load_interstitial","arg":{"pid":"unit"}}])");
}

TEST_F(AdCommands, RefusalsAnswerAnError) {
    const std::string bad = file("bad.json", "{not json");
    const std::string list = file("list.json", "[1]");
    // The order matters for "adapter calls vungle": it is an error here because vungle is not
    // installed yet, while after the install below the same line answers an empty list.
    const std::vector<std::string> lines = {"adapter install nowhere",
                                            "adapter install lib_ads.lib_ads_admob",
                                            "adapter install admob " + bad,
                                            "adapter install admob " + list,
                                            "adapter install admob " + (dir / "missing.json").string(),
                                            "adapter calls vungle",
                                            "adapter",
                                            "adapter install"};
    for (const auto& line : lines) EXPECT_TRUE(run(line).has("error")) << line;
    // Without a script: only init and onSystemEvent; once loaded, no second install.
    EXPECT_TRUE(run("adapter install vungle")["ok"].is_true());
    auto a = lib_ads::load_adapter("vungle");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->init && a->onSystemEvent);
    EXPECT_FALSE(a->load_interstitial);
    EXPECT_TRUE(run("adapter install vungle").has("error"));
    EXPECT_EQ(to_json(run("adapter calls vungle")), "[]");
}

TEST_F(AdCommands, TheCoresLifecycleState) {
    EXPECT_EQ(to_json(run("ads")), R"({"initialized":false,"servable":null,"preload_timers":{},"adapter_starts":{},)"
                                   R"("preload_after_time":{},"road_map":{},"providers_ready":{},)"
                                   R"("scheduling":{"xp_position":1,"backfill":false,"was_tried_before":false,)"
                                   R"("last_ad_shown":0,"walks":{}}})");
    // A reference to the library's own state, so each write below shows up in the next "ads"
    // answer.
    auto& s = lib_ads::state();
    s.initialized = true;
    s.can_serve_ads.emplace({lib_ads::Unit::video});
    // The answer gives the time left after the 500 ms wait: 8000 - 500 = 7500 here and 1000 - 500
    // = 500 for admob, while the 100 ms timer is past and reads "fired".
    s.preload_timers[lib_ads::Unit::interstitial] = rt().timers.after(8000, [] {});
    s.preload_timers[lib_ads::Unit::video] = rt().timers.after(100, [] {});
    s.provider_init_timers["admob"] = rt().timers.after(1000, [] {});
    run("wait 500");
    const Value st = run("ads");
    EXPECT_EQ(to_json(st["preload_timers"]), R"({"interstitial":7500,"video":"fired"})");
    EXPECT_EQ(to_json(st["adapter_starts"]), R"({"admob":500})");
    EXPECT_EQ(to_json(st["servable"]), R"(["video"])");
    // A walk as it stands: its fields, and each hook's run-time keys.
    lib_ads::RoadMap& rm = s.road_map[lib_ads::Unit::interstitial];
    // The pid values set here are left out of the answer; p, displayed and success are reported.
    rm.hooks = {Value::record({{"p", "kavuro"}, {"pid", "17"}, {"displayed", 1}, {"success", true}}),
                Value::record({{"p", "admob"}, {"pid", "u"}})};
    rm.counter = 2;
    rm.listen_to = "admob";
    // Reported one higher than stored: 1 here reads as xp_position 2, just as the untouched state
    // read 1.
    s.xp_position_counter = 1;
    EXPECT_EQ(to_json(run("ads")["scheduling"]),
              R"({"xp_position":2,"backfill":false,"was_tried_before":false,"last_ad_shown":0,)"
              R"("walks":{"interstitial":{"hooks":[{"p":"kavuro","displayed":1,"success":true},{"p":"admob"}],)"
              R"("counter":2,"listen_to":"admob"}}})");
}

}  // namespace
