// The native plug-ins the services and the ad library ask for by name, and the local
// notifications of iOS, as the desktop stands in for them.
#include <gtest/gtest.h>

#include "engine/notifications.hpp"
#include "engine/plugins.hpp"
#include "engine/runtime.hpp"

using namespace eng;

namespace {

// Checks how plug-ins are found by name, how a simulated one answers from a JSON script or from
// test code, and how local notifications are recorded. A test installs a SimulatedPlugin or calls
// it directly; a call is recorded, may run callbacks or send events through the runtime's
// dispatcher, and returns its scripted result or nil. Installed plug-ins and recorded
// notifications belong to the runtime, so it is reset before and after each test to keep one
// test's leftovers from the next.
struct Plugins : ::testing::Test {
    void SetUp() override { Runtime::reset(); }
    void TearDown() override { Runtime::reset(); }
};

TEST_F(Plugins, EveryNameTheGameAsksForIsAbsentUntilInstalled) {
    const std::string names[] = {plugin_names::ads("admob"),
                                 std::string(plugin_names::kHuaweiAds),
                                 std::string(plugin_names::kNativeUtils),
                                 std::string(plugin_names::kAdQuality),
                                 std::string(plugin_names::kNotifications),
                                 std::string(plugin_names::kKavuroLib),
                                 std::string(plugin_names::kAppodeal),
                                 std::string(plugin_names::kNotificationSmart),
                                 std::string(plugin_names::kAdsSettingsTest)};
    // Absence is a null pointer rather than a failure, so callers can probe for a plug-in and go
    // on without it.
    for (const auto& n : names) EXPECT_EQ(require_plugin(n), nullptr) << n;
    EXPECT_EQ(plugin_names::ads("vungle"), "plugin.kavuro.lib_ads.vungle");

    auto p = std::make_shared<SimulatedPlugin>();
    install_plugin(plugin_names::kNativeUtils, p);
    // Installed through the constant but looked up by its literal text, which pins the spelling.
    // The same object comes back, so a test can keep p and inspect its calls later.
    EXPECT_EQ(require_plugin("plugin.kavuro.nativeutils"), p);
    EXPECT_EQ(installed_plugins(), std::vector<std::string>{"plugin.kavuro.nativeutils"});
    uninstall_plugin(plugin_names::kNativeUtils);
    EXPECT_EQ(require_plugin(plugin_names::kNativeUtils), nullptr);

    // The test still holds p across the reset, so the lookup fails because the registration is
    // gone, not because the object died.
    install_plugin(plugin_names::kKavuroLib, p);
    Runtime::reset();  // a fresh runtime has none
    EXPECT_EQ(require_plugin(plugin_names::kKavuroLib), nullptr);
}

TEST_F(Plugins, AScriptedPluginAnswersOffersAndRecordsItsCalls) {
    // A function listed with an empty entry is offered and answers nil; one left out of the list
    // is not offered at all.
    Value script = parse_json(R"({
        "functions": {
            "get_random_UUID": {"result": "6f1c2d3e-0000-4000-8000-000000000001"},
            "SetDebugMode": {}
        },
        "fields": {"admob": {"interstitial_params": {"pid": "ca-app-1"}}}
    })");
    SimulatedPlugin p(script);
    EXPECT_TRUE(p.offers("get_random_UUID"));
    EXPECT_TRUE(p.offers("SetDebugMode"));
    EXPECT_FALSE(p.offers("show"));
    EXPECT_EQ(p.call("get_random_UUID", {}), Value("6f1c2d3e-0000-4000-8000-000000000001"));
    EXPECT_TRUE(p.call("SetDebugMode", {true}).is_nil());
    EXPECT_TRUE(p.call("show", {"interstitial"}).is_nil());  // not offered: nil, but recorded
    EXPECT_EQ(p.field("admob")["interstitial_params"]["pid"], Value("ca-app-1"));
    EXPECT_TRUE(p.field("missing").is_nil());

    // The three calls are the UUID, the debug mode and show. Asking offers() or reading field()
    // adds no record.
    ASSERT_EQ(p.calls().size(), 3u);
    EXPECT_EQ(to_json(p.calls()[1]), R"({"function":"SetDebugMode","args":[true]})");
    EXPECT_EQ(to_json(p.calls()[2]), R"({"function":"show","args":["interstitial"]})");
    EXPECT_EQ(p.calls_of("show").size(), 1u);

    SimulatedPlugin open;  // no script: every function offered, answering nil
    EXPECT_TRUE(open.offers("anything"));
    EXPECT_TRUE(open.call("anything", {1, "two"}).is_nil());
}

TEST_F(Plugins, CallbacksAndEventsComeInsideTheCallThatAsked) {
    // arg counts from 1, so 2 means the function passed after "interstitial". An event without
    // after_ms goes out during the call, while the second waits 500 ms on the runtime clock.
    Value script = parse_json(R"({
        "functions": {
            "isLoaded": {"callbacks": [{"arg": 2, "value": {"ready": true}}], "result": "asked"},
            "load": {"events": [{"name": "AdmobEvent", "type": "interstitial", "status": "loaded"},
                                {"name": "AdmobEvent", "type": "interstitial", "status": "displayed",
                                 "after_ms": 500}]}
        }
    })");
    auto p = std::make_shared<SimulatedPlugin>(script);
    install_plugin(plugin_names::ads("admob"), p);

    // A readiness check: the answer reaches the callback before call() returns.
    std::vector<std::string> order;
    Value got = p->call("isLoaded", {"interstitial", [&](const Value& a) {
                                         order.push_back("callback " + to_json(a));
                                         return Value();
                                     }});
    order.push_back("returned " + got.as_text());
    EXPECT_EQ(order, (std::vector<std::string>{R"(callback {"ready":true})", "returned asked"}));
    // A function has no JSON form, so the record shows a placeholder text in its position.
    EXPECT_EQ(to_json(p->calls()[0]), R"({"function":"isLoaded","args":["interstitial","<callback>"]})");

    // Events go through the dispatcher; a listener may call the plug-in again (re-entrant).
    std::vector<std::string> heard;
    rt().events.add("AdmobEvent", [&](const Value& e) {
        heard.push_back(e["status"].as_text());
        // Only the first status triggers the call. show is not in the script, so it is recorded
        // and sends no event that could bring the listener round again.
        if (e["status"].as_text() == "loaded") require_plugin(plugin_names::ads("admob"))->call("show", {});
    });
    p->call("load", {"interstitial"});
    EXPECT_EQ(heard, std::vector<std::string>{"loaded"});
    // These are isLoaded, load and show. load stands before show because a call is recorded before
    // its events go out.
    ASSERT_EQ(p->calls().size(), 3u);
    EXPECT_EQ(p->calls()[2]["function"], Value("show"));  // made from inside load's event
    // 499 ms is one short of the event's delay; the single millisecond after it completes the 500.
    rt().advance(499);
    EXPECT_EQ(heard.size(), 1u);
    rt().advance(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"loaded", "displayed"}));
}

TEST_F(Plugins, ATestHangsItsOwnCodeOnAFunction) {
    // An empty record is still a script and offers nothing, unlike a plug-in built with no script,
    // which offers everything.
    SimulatedPlugin p(Value::record());
    EXPECT_FALSE(p.offers("init"));
    p.set_result("getState", "ready");
    EXPECT_EQ(p.call("getState", {}), Value("ready"));
    int inits = 0;
    // The handler runs inside call(), and what it returns becomes the result of init. Here that is
    // the "ready" set for getState, fetched through a nested call on the same plug-in.
    p.set_handler("init", [&](const PluginArgs& args) {
        ++inits;
        // the listener handed over is called at once, and the plug-in is asked again from inside
        args.at(0).callback(Value::record({{"phase", "init"}}));
        return p.call("getState", {});
    });
    Value phase;
    EXPECT_EQ(p.call("init", {[&](const Value& e) { phase = e["phase"]; }}), Value("ready"));
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(phase, Value("init"));
    // The functions handed to the latest init call are kept, so a test can fire them again later.
    EXPECT_EQ(p.last_callbacks("init").size(), 1u);
    p.set_field("lib_notifications", true);
    EXPECT_EQ(p.field("lib_notifications"), Value(true));
    // Setting a field is recorded like a call. Reading it on the line before left no record, or
    // this would not be the last entry.
    EXPECT_EQ(p.calls().back()["function"], Value("set_field"));
}

TEST_F(Plugins, LocalNotificationsAreRecordedWithTheirDeliveryTime) {
    auto& n = local_notifications();
    Value opts = Value::record({{"alert", "Help your pets"}, {"badge", 1}});
    // Read before scheduling, since a delivery time is this moment plus the delay in seconds.
    const long long now = rt().wall_seconds();
    uint64_t a = n.schedule(3600, opts);
    uint64_t b = n.schedule(21600, opts);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    // 0 is the answer for a refusal, which is why real ids start at 1.
    EXPECT_EQ(n.schedule(-1, opts), 0u);  // refused
    // NaN compares false with everything, so a plain check for a delay below zero would let it
    // through.
    EXPECT_EQ(n.schedule(std::numeric_limits<double>::quiet_NaN(), opts), 0u);
    n.set_badge(0);
    auto& rec = recorded_notifications();
    ASSERT_EQ(rec.scheduled().size(), 2u);
    EXPECT_EQ(rec.scheduled()[0].at, now + 3600);
    EXPECT_EQ(rec.scheduled()[1].options["alert"], Value("Help your pets"));
    EXPECT_EQ(rec.describe()["badge"], Value(0));
    n.cancel_all();
    EXPECT_TRUE(rec.scheduled().empty());
    // The id is 3 because the two refused requests used up no number and cancelling did not
    // restart the count.
    EXPECT_EQ(n.schedule(60, opts), 3u);  // ids are not reused
    // The two refused requests are not in the record either.
    EXPECT_EQ(rec.calls().size(), 5u);    // schedule, schedule, badge, cancel, schedule
    // The recorder is asked for again afterwards rather than read through rec, which was obtained
    // from the runtime before this reset.
    Runtime::reset();
    EXPECT_TRUE(recorded_notifications().scheduled().empty());
}

}  // namespace
