// The adapter contract: ad events and plug-in events as the dispatcher carries them, the table
// of compiled-in adapters, and the scripted adapters that play a network for the core's tests.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/ad_contract.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/scripted_adapter.hpp"
#include "tests/lib_ads/ads_test.hpp"

using eng::Value;
using namespace lib_ads;

namespace {

// Covers three layers in turn: turning event records into typed events and back, the per-run table
// of adapters, and scripted adapters whose answers return through the dispatcher. Each test starts
// in a fresh "play" run, and a test that reads heard must call listen() before the step whose
// events it expects. Timed answers arrive only while the test moves the clock with advance().
// Calling start() again inside a test replaces the runtime, so loaded adapters and pending timers
// do not carry over.
struct AdContract : ads_test::AdsTest {
    void SetUp() override { start("play"); }
    // Every ad event the dispatcher carries, in order.
    std::vector<Value> heard;
    // Handlers are added to the current runtime's events, so a test that starts a second run has
    // to listen after it. They append to heard, which is not emptied between steps unless the test
    // clears it.
    void listen() {
        for (auto n : {"interstitial_event", "video_event", "banner_event", "panel_event"})
            eng::rt().events.add(n, std::function<void(const Value&)>([this](const Value& e) { heard.push_back(e); }));
    }
};

// The name and the action decide whether a record is an ad event: both must be known texts. Wrong
// types in the other fields never reject it; they are converted or dropped.
TEST_F(AdContract, AdEventsReadBackWithCheckedAccessors) {
    struct Case {
        Value record;
        std::optional<Value> read;  // the event written back, none when it is no ad event
    };
    // A plug-in event nested under "_event" has to survive the round trip whole.
    const Value plug = Value::record({{"name", "AdmobEvent"}, {"status", "noads"}});
    // Each row pairs an input with what to_value() writes after from_value(). A success of 0 comes
    // back as true because 0 is a true value here, and info 404 becomes "404". An info holding a
    // record is left out, while a provider of the wrong type is still written, as "".
    const Case cases[] = {
        {Value::record({{"name", "interstitial_event"},
                        {"action", "preload"},
                        {"success", false},
                        {"info", "no fill"},
                        {"provider", "admob"},
                        {"_event", plug}}),
         Value::record({{"name", "interstitial_event"},
                        {"action", "preload"},
                        {"success", false},
                        {"info", "no fill"},
                        {"provider", "admob"},
                        {"_event", plug}})},
        {Value::record({{"name", "video_event"}, {"action", "displayed"}, {"provider", "vungle"}}),
         Value::record({{"name", "video_event"}, {"action", "displayed"}, {"provider", "vungle"}})},
        // Wrong types: a success by its truth, numbers in their text form, the rest absent.
        {Value::record({{"name", "banner_event"},
                        {"action", "show"},
                        {"success", 0},
                        {"info", 404},
                        {"provider", Value::list({"admob"})}}),
         Value::record(
             {{"name", "banner_event"}, {"action", "show"}, {"success", true}, {"info", "404"}, {"provider", ""}})},
        {Value::record({{"name", "panel_event"}, {"action", "closed"}, {"info", Value::record()}, {"provider", 7}}),
         Value::record({{"name", "panel_event"}, {"action", "closed"}, {"provider", "7"}})},
        {Value::record({{"name", "AdmobEvent"}, {"action", "preload"}}), std::nullopt},
        {Value::record({{"name", "interstitial_event"}, {"action", "exploded"}}), std::nullopt},
        {Value::record({{"name", "interstitial_event"}, {"action", 1}}), std::nullopt},
        {Value::record({{"action", "preload"}}), std::nullopt},
        {Value("interstitial_event"), std::nullopt},
        {Value(), std::nullopt},
    };
    for (const auto& c : cases) {
        auto e = AdEvent::from_value(c.record);
        // Stops the test on a mismatch, so *c.read below is dereferenced only when it holds a
        // value.
        ASSERT_EQ(e.has_value(), c.read.has_value()) << eng::to_json(c.record);
        if (e) {
            EXPECT_EQ(e->to_value(), *c.read) << eng::to_json(c.record);
        }
    }
}

TEST_F(AdContract, SendDispatchesUnderTheEventsName) {
    listen();
    AdEvent e;
    e.name = AdEventName::video;
    e.action = AdAction::playback_ended;
    e.success = true;
    e.provider = "unityads";
    send(e);
    // Dispatch happens inside send(), with no advance() needed, and just one of the four listened
    // names fires. The unset info and plug-in event leave no keys in the record.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(
        heard[0],
        Value::record(
            {{"name", "video_event"}, {"action", "playback_ended"}, {"success", true}, {"provider", "unityads"}}));
}

// Unlike AdEvent::from_value, this reader returns an event for every input here, even a plain
// text. The number 3 becomes "3", but the boolean true becomes an empty text.
TEST_F(AdContract, PluginEventsReadWrongTypesAsEmptyTexts) {
    const Value raw = Value::record({{"name", "AdmobEvent"},
                                     {"provider", Value::record()},
                                     {"type", 3},
                                     {"status", true},
                                     {"info", Value::list()},
                                     {"extra", "kept"}});
    PluginEvent e = PluginEvent::from_value(raw);
    EXPECT_EQ(e.name, "AdmobEvent");
    EXPECT_EQ(e.provider, "");
    EXPECT_EQ(e.type, "3");
    EXPECT_EQ(e.status, "");
    EXPECT_FALSE(e.info);
    // The untouched input stays in raw, so a key without a field of its own, such as "extra", is
    // still reachable.
    EXPECT_EQ(e.raw, raw);
    EXPECT_EQ(PluginEvent::from_value(Value("x")).to_value(),
              Value::record({{"name", ""}, {"provider", ""}, {"type", ""}, {"status", ""}}));
}

TEST_F(AdContract, TheTableHoldsTheNetworksAndTheHouseAds) {
    for (auto id : {"kavuro", "admob", "appodeal", "huawei", "chartboost", "fyber", "vungle", "mobvista"})
        EXPECT_TRUE(is_adapter_id(id)) << id;
    // Remapped and disabled names, module paths and the like name no adapter.
    for (auto id :
         {"mobvista3", "mobvista_disabled", "superawesome2", "lib_ads.lib_ads_admob", "../admob", "", "Admob"})
        EXPECT_FALSE(is_adapter_id(id)) << id;
    // Pins the size of the table: adding or removing a compiled-in adapter means changing this
    // number too.
    EXPECT_EQ(adapter_ids().size(), 20u);
    // An id outside the table is refused at installation, so the load that follows has no factory
    // to run and gives null.
    EXPECT_FALSE(install_adapter("lib_ads_admob", [] { return std::make_shared<Adapter>(); }));
    EXPECT_EQ(load_adapter("lib_ads_admob"), nullptr);
}

TEST_F(AdContract, AnAdapterIsMadeOncePerRun) {
    int made = 0;
    // The factory counts its runs through a captured reference. It must be installed before the
    // first load, since that load fixes the adapter for the rest of the run.
    ASSERT_TRUE(install_adapter("inmobi", [&] {
        ++made;
        return std::make_shared<Adapter>();
    }));
    auto a = load_adapter("inmobi");
    ASSERT_NE(a, nullptr);
    // The factory returned a bare Adapter, so the provider was filled in from the id.
    EXPECT_EQ(a->provider, "inmobi");
    EXPECT_EQ(load_adapter("inmobi"), a);
    EXPECT_EQ(made, 1);
    // Too late to replace it in this run.
    EXPECT_FALSE(install_adapter("inmobi", [] { return std::make_shared<Adapter>(); }));
    // A fresh run makes a fresh one.
    start("play");
    EXPECT_FALSE(adapter_loaded("inmobi"));
}

TEST_F(AdContract, ScriptedAdapterAnswersInsideTheCallLaterOrNever) {
    listen();
    // Each key names an adapter member and lists the answers to one call of it. An answer marked
    // "inside" is sent before the call returns, the others after their delay in milliseconds. An
    // empty list offers the member but never answers.
    auto net = install_scripted_adapter("admob", eng::parse_json(R"({
        "load_interstitial": [{"action": "preload", "success": true, "inside": true}],
        "show_interstitial": [{"action": "displayed", "delay": 0}, {"action": "closed", "delay": 3000}],
        "load_rewarded_video": [],
        "load_banner": [{"action": "show", "success": false, "delay": 1000}]
    })"));
    ASSERT_TRUE(net);
    auto a = load_adapter("admob");
    ASSERT_TRUE(a);
    // With no "offers" list, init and onSystemEvent are offered although the script does not
    // mention them, along with the scripted members.
    EXPECT_TRUE(offers(*a, "init"));
    EXPECT_TRUE(offers(*a, "onSystemEvent"));
    EXPECT_TRUE(offers(*a, "load_rewarded_video"));
    EXPECT_FALSE(offers(*a, "load_video"));
    EXPECT_FALSE(offers(*a, "is_rewarded_video_ready"));
    EXPECT_FALSE(a->show_rewarded_video);

    const Value hook = Value::record({{"p", "admob"}, {"pid", "unit"}, {"ty", "interstitial"}});
    a->load_interstitial(hook);
    ASSERT_EQ(heard.size(), 1u);  // before the call returned
    // The script gave only action and success: the event name follows from the member called, and
    // the provider from the adapter's id.
    EXPECT_EQ(heard[0],
              Value::record(
                  {{"name", "interstitial_event"}, {"action", "preload"}, {"success", true}, {"provider", "admob"}}));
    heard.clear();
    a->show_interstitial(hook);
    EXPECT_TRUE(heard.empty());  // a 0 ms answer waits for a later turn
    eng::rt().advance(20);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["action"], Value("displayed"));
    // 20 + 2950 = 2970 ms after the call, still short of the 3000 ms answer; the next 50 ms pass
    // it.
    eng::rt().advance(2950);
    EXPECT_EQ(heard.size(), 1u);
    eng::rt().advance(50);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1]["action"], Value("closed"));
    heard.clear();
    a->load_rewarded_video(hook);  // offered, never answered
    a->load_banner(hook);
    eng::rt().advance(999);
    EXPECT_TRUE(heard.empty());
    eng::rt().advance(20);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0],
              Value::record({{"name", "banner_event"}, {"action", "show"}, {"success", false}, {"provider", "admob"}}));
    // calls_of() leaves the record in place, so take_calls() below still returns all four calls in
    // order and then empties it.
    EXPECT_EQ(net->calls_of("load_interstitial"), std::vector<Value>{hook});
    std::vector<std::string> order;
    for (const auto& c : net->take_calls()) order.push_back(c["member"].as_text());
    EXPECT_EQ(order, (std::vector<std::string>{"load_interstitial", "show_interstitial", "load_rewarded_video",
                                               "load_banner"}));
    EXPECT_TRUE(net->calls().empty());
}

TEST_F(AdContract, ScriptedAdapterOffersOnlyWhatItListsAndTakesNewAnswers) {
    listen();
    // An explicit "offers" list is exhaustive: even init is absent unless named. A plain value
    // instead of a list, as for is_rewarded_video_ready, is what the member returns.
    auto net = install_scripted_adapter("vungle", eng::parse_json(R"({
        "offers": ["load_rewarded_video", "is_rewarded_video_ready"],
        "load_rewarded_video": [{"action": "preload", "success": false, "inside": true, "provider": "unityads"}],
        "load_interstitial": [{"action": "preload", "inside": true}],
        "is_rewarded_video_ready": false
    })"));
    auto a = load_adapter("vungle");
    EXPECT_FALSE(a->init);
    EXPECT_FALSE(a->onSystemEvent);
    EXPECT_FALSE(a->load_interstitial);  // answered for, but not offered
    ASSERT_TRUE(a->is_rewarded_video_ready);
    EXPECT_FALSE(a->is_rewarded_video_ready(Value()));
    a->load_rewarded_video(Value());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["provider"], Value("unityads"));  // a stray answer for the core's guard
    EXPECT_EQ(heard[0]["name"], Value("video_event"));
    // A new script replaces the answers of the adapter already loaded, but not its set of members:
    // init stays absent although the new list offers it, and load_rewarded_video stays callable
    // although it now has no answers.
    net->set_script(eng::parse_json(R"({"is_rewarded_video_ready": true, "offers": ["init"]})"));
    EXPECT_TRUE(a->is_rewarded_video_ready(Value()));
    EXPECT_FALSE(a->init);
    a->load_rewarded_video(Value());  // no answers any more
    EXPECT_EQ(heard.size(), 1u);
    // An id outside the table, or one already loaded, takes no script.
    EXPECT_FALSE(install_scripted_adapter("vungle", Value::record()));
    EXPECT_FALSE(install_scripted_adapter("nowhere", Value::record()));
}

// The answer is due at 100 ms, but the run is replaced first. Listening starts in the new run and
// 500 ms pass there, so a timer that had survived would be heard.
TEST_F(AdContract, PendingAnswersDieWithTheRun) {
    auto net = install_scripted_adapter("kidoz", eng::parse_json(R"({
        "load_interstitial": [{"action": "preload", "success": true, "delay": 100}]})"));
    load_adapter("kidoz")->load_interstitial(Value());
    start("play");  // a fresh runtime: the old run's timers and adapters are gone
    listen();
    eng::rt().advance(500);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
