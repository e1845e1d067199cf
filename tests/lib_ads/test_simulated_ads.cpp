// The simulated ad networks of debug runs in the simulator: which adapter each network gets, the
// stubs' load answers, the simulated full-screen ad (countdown, close mark, the back key held
// out) and the override mode for rewarded videos.
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "engine/stage.hpp"
#include "frame/main.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/lib_ads_simulated.hpp"
#include "tests/lib_ads/schedule_test.hpp"

using eng::Value;
using schedule_test::json;

namespace {

// Drives the simulated networks on the test runtime's clock and checks what they announce. sim()
// has to come first: it starts the runtime, hangs listeners on the ad events and loads the
// simulated module. The listeners put what they hear into one list, so a test advances the clock,
// reads the list and empties it before the next step. Ads on screen are read from the module's own
// list of open ads, which the tests compare with the stage and with the counter that blocks keys.
struct SimulatedAds : schedule_test::ScheduleTest {
    std::vector<Value> events;  // every ad event and announcement, with the second "t"

    // A debug run in the simulator (force_simulated_ads), the simulated networks loaded.
    void sim(bool debug = true) {
        start("play", debug, /*device=*/false);
        // As a debug run is started: --set debug=true --set force_simulated_ads=true.
        settings().set("force_simulated_ads", debug);
        // Listeners are added on each sim() call, after start(). The list itself is not emptied
        // here, so a test that calls sim() more than once relies on take_event_names() for that.
        for (const char* name : {"interstitial_event", "video_event", "rewarded_video_event", "interstitialClose"})
            eng::rt().events.add(name, std::function<void(const Value&)>([this, name](const Value& e) {
                                     // The name and the time go into the record because one list
                                     // serves four event names; the order of arrival across them
                                     // stays visible.
                                     Value r = e;
                                     r.set("event", name);
                                     r.set("t", now());
                                     events.push_back(r);
                                 }));
        simulated_ads::load();
    }
    // Gives "event:action" for each record in order of arrival, then empties the list, so that the
    // next call shows just what came in between.
    std::vector<std::string> take_event_names() {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e["event"].as_text() + ":" + e["action"].as_text());
        events.clear();
        return out;
    }
    static std::shared_ptr<lib_ads::Adapter> stub(const char* provider) {
        return simulated_ads::get_lib_ads_simulated_plugin(Value::record({{"provider", provider}}));
    }
    static size_t open_ads() { return simulated_ads::module().open.size(); }
    // Searches for a part of a line, not the whole of it. The lines are taken from the console, so
    // a later call looks at newer output.
    static bool printed(const std::string& line) {
        for (const auto& l : eng::console().take())
            if (l.find(line) != std::string::npos) return true;
        return false;
    }
};

TEST_F(SimulatedAds, HouseAdsKeepTheirModuleEveryOtherNetworkGetsAStub) {
    sim();
    // Pointers are compared here: the house ads must get the very adapter the registry holds,
    // while "admob" below must get another object under the same provider name.
    EXPECT_EQ(stub("kavuro"), lib_ads::load_adapter("kavuro"));
    auto admob = stub("admob");
    EXPECT_EQ(admob->provider, "admob");
    EXPECT_NE(admob, lib_ads::load_adapter("admob"));
    // A stub serves no banners or panels.
    EXPECT_FALSE(admob->load_banner);
    EXPECT_FALSE(admob->load_panel);
    EXPECT_EQ(simulated_ads::get_lib_ads_simulated_plugin(Value::record())->provider, "SimulatedAds");
}

TEST_F(SimulatedAds, TheCoreTakesTheSimulatedNetworksInADebugRun) {
    sim();
    boot(doc(R"([{"p": "admob", "pid": "a", "ty": "interstitial", "pr": 1, "s": 1},
                 {"p": "kavuro", "pid": "k", "ty": "interstitial", "pr": 2},
                 {"p": "vungle", "pid": "v", "ty": "rewarded_video", "pr": 1}])",
             "60", "play_button, new_patient"));
    // Stops the test here if a row was dropped, since the next lines index the list. The rows keep
    // the document's order: 0 is admob, 1 is kavuro, 2 is vungle.
    ASSERT_EQ(core().providers_data.size(), 3u);
    EXPECT_EQ(core().providers_data[1].lib, lib_ads::load_adapter("kavuro"));
    EXPECT_FALSE(core().providers_data[0].lib->load_banner);  // the stub, not AdMob's adapter
    // The interstitial walk loads the stub once its preload timer fires; 2 s later it has answered.
    run_to(15);
    EXPECT_TRUE(lib_ads::is_interstitial_available());
    ASSERT_TRUE(lib_ads::show_interstitial("play_button"));
    // Has to hold before open[0] is read. Of the two interstitial rows it is admob's, with "pr" 1,
    // that opens, not kavuro's with "pr" 2.
    ASSERT_EQ(open_ads(), 1u);
    EXPECT_EQ(simulated_ads::module().open[0]->ad_type, "interstitial");
    EXPECT_EQ(simulated_ads::module().open[0]->provider, "admob");
}

// A load member by its name in kHookMembers, and the events its answer must bring, in order. Note
// that load_video answers as an interstitial_event, and load_rewarded_video answers twice.
struct LoadCase {
    const char* member;
    std::vector<std::string> events;
};

TEST_F(SimulatedAds, EveryLoadIsAnsweredTwoSecondsLaterWithSuccessAndTheProvider) {
    const LoadCase cases[] = {
        {"load_interstitial", {"interstitial_event:preload"}},
        {"load_video", {"interstitial_event:preload"}},
        {"load_rewarded_video", {"rewarded_video_event:preload", "video_event:preload"}},
    };
    for (const auto& c : cases) {
        // A new run for each case, so that timers and loaded ads of the case before cannot answer
        // in this one.
        sim();
        auto a = stub("applovin");
        // The member is found by name and called through its pointer to member. Were no name to
        // match, nothing would be loaded and the comparison of event names below would fail.
        for (const auto& m : lib_ads::kHookMembers)
            if (m.name == c.member) (*a.*m.member)(Value());
        // Pins the delay to the millisecond: nothing at 1999 ms, the answer at 2000 ms.
        eng::rt().advance(1999);
        EXPECT_TRUE(events.empty()) << c.member;
        eng::rt().advance(1);
        for (const auto& e : events) {
            EXPECT_EQ(e["success"], Value(true)) << c.member;
            EXPECT_EQ(e["provider"], Value("applovin")) << c.member;
        }
        // Comes last because it empties the list the loop above reads. It also catches an empty
        // list, which that loop would pass.
        EXPECT_EQ(take_event_names(), c.events) << c.member;
    }
}

TEST_F(SimulatedAds, ARewardedAdEndsWithSuccessAfterItsCountdown) {
    sim();
    auto a = stub("vungle");
    a->load_rewarded_video(Value());
    eng::rt().advance(2000);
    EXPECT_TRUE(a->is_rewarded_video_ready(Value()));
    // Drops the load's answers, so that the next check sees the show's own event.
    events.clear();
    a->show_rewarded_video(Value());
    // Showing uses up the loaded ad; another load is needed before it is ready again.
    EXPECT_FALSE(a->is_rewarded_video_ready(Value()));
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 1);
    ASSERT_TRUE(eng::stage().find("simulated_ad"));
    EXPECT_EQ(take_event_names(), std::vector<std::string>{"video_event:displayed"});
    // The countdown runs 3 s. At 2999 ms two whole seconds have been counted off and play_time is
    // 1; one more millisecond ends the ad.
    eng::rt().advance(2999);
    EXPECT_EQ(open_ads(), 1u);
    EXPECT_EQ(simulated_ads::module().open[0]->play_time, 1);
    eng::rt().advance(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["action"], Value("playback_ended"));
    EXPECT_EQ(events[0]["success"], Value(true));
    EXPECT_EQ(open_ads(), 0u);
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 0);
    EXPECT_FALSE(eng::stage().find("simulated_ad"));
    // The moving shapes go with it: nothing of the ad runs on.
    const size_t timers = eng::rt().timers.count();
    // The timer count taken right after the end must not grow in the next 5 s, as it would if an
    // animation kept starting new timers.
    eng::rt().advance(5000);
    EXPECT_LE(eng::rt().timers.count(), timers);
}

TEST_F(SimulatedAds, AnInterstitialStaysUntilItsCloseMarkAndTheBackKeyDoesNothing) {
    sim();
    auto a = stub("admob");
    a->show_interstitial(Value());
    EXPECT_EQ(take_event_names(), std::vector<std::string>{"interstitial_event:displayed"});
    auto ad = simulated_ads::module().open.at(0);
    EXPECT_FALSE(ad->countdown);
    EXPECT_EQ(ad->content->num_children(), 10u);  // the still content
    // Far longer than the 3 s of a rewarded ad, to show that time alone does not end an
    // interstitial.
    eng::rt().advance(10000);
    EXPECT_EQ(open_ads(), 1u);
    // The back key: taken by the ad's place on the overlay stack, the frame's handler held out.
    EXPECT_TRUE(eng::rt().events.key("back", eng::KeyPhase::Down));
    // Another key is taken as well, so the ad holds more than the back key.
    EXPECT_TRUE(eng::rt().events.key("q", eng::KeyPhase::Down));
    EXPECT_FALSE(frame::main_key_listener({"back", eng::KeyPhase::Down}));
    EXPECT_EQ(open_ads(), 1u);
    // A touch that begins on the close mark ends it, without success.
    auto b = ad->close_mark->content_bounds();
    // The middle of the mark's bounds, with the Began phase alone: the ad ends without waiting for
    // the finger to lift.
    eng::stage().touch(eng::TouchPhase::Began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    EXPECT_EQ(take_event_names(), std::vector<std::string>{"interstitial_event:closed"});
    EXPECT_EQ(open_ads(), 0u);
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 0);
    // With the ad gone nothing takes the back key any more.
    EXPECT_FALSE(eng::rt().events.key("back", eng::KeyPhase::Down));
}

TEST_F(SimulatedAds, TheCloseMarkEndsARewardedAdWithoutSuccess) {
    sim();
    stub("unityads")->show_rewarded_video(Value());
    // Drops the event of the show, so that the one event counted below is the end.
    events.clear();
    auto b = simulated_ads::module().open.at(0)->close_mark->content_bounds();
    eng::stage().touch(eng::TouchPhase::Began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], Value("video_event"));
    // Closed before the countdown ran out, hence no success; the same ad left to run ends with
    // true.
    EXPECT_EQ(events[0]["success"], Value(false));
}

TEST_F(SimulatedAds, TheOverrideModeIsRefusedOutsideDebug) {
    sim(/*debug=*/false);
    // Empties the console first, so that the line found below comes from the refused call.
    eng::console().take();
    EXPECT_EQ(simulated_ads::load_simulated_ads(Value(true), Value(true)), Value(false));
    EXPECT_TRUE(printed("SIMULATED ADS NOT ALLOWED IN PRODUCTION MODE"));
    EXPECT_FALSE(simulated_ads::module().loaded);
}

TEST_F(SimulatedAds, TheOverrideModeReplacesThreeMembersAndPutsThemBack) {
    sim();
    lib_ads::load();
    eng::console().take();
    // An empty second value switches the mode on; Value(false) further down switches it off.
    simulated_ads::load_simulated_ads(Value(), Value());
    EXPECT_TRUE(simulated_ads::module().loaded);
    EXPECT_TRUE(lib_ads::ad_unit_enabled(std::string_view("video")));
    // The unit is enabled at once, but the video is ready only when its load answers 2 s later.
    EXPECT_FALSE(lib_ads::is_video_ready().ready);
    eng::rt().advance(2000);
    EXPECT_TRUE(lib_ads::is_video_ready().ready);
    simulated_ads::load_simulated_ads(Value(), Value(true));
    EXPECT_TRUE(printed("simulated ads already loaded"));

    // show_video opens a simulated ad without a provider; its end announces itself and loads anew.
    lib_ads::show_video("shop");
    ASSERT_EQ(open_ads(), 1u);
    EXPECT_FALSE(eng::stage().find("simulated_ad_provider"));
    events.clear();
    eng::rt().advance(3000);
    // The end comes as a rewarded_video_event here, whereas a stub's rewarded ad ends with a
    // video_event.
    EXPECT_EQ(take_event_names(), std::vector<std::string>{"rewarded_video_event:playback_ended"});
    // The new load began when the ad ended, so its answer is due 2 s after that.
    eng::rt().advance(2000);
    EXPECT_EQ(take_event_names(), (std::vector<std::string>{"rewarded_video_event:preload", "video_event:preload"}));

    simulated_ads::load_simulated_ads(Value(), Value(false));
    EXPECT_FALSE(simulated_ads::module().loaded);
    EXPECT_FALSE(lib_ads::ad_unit_enabled(std::string_view("video")));
    EXPECT_EQ(lib_ads::is_video_ready().reason, "not_initialized");
    // A second switching off changes nothing and just prints a line.
    simulated_ads::load_simulated_ads(Value(), Value(false));
    EXPECT_TRUE(printed("simulated ads not loaded"));
}

}  // namespace
