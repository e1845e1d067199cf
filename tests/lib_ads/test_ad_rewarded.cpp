// Rewarded videos on the virtual clock: readiness and its reasons, the per-place day and hour
// caps, the playback events the game hears, and the game's say on loading.
#include <gtest/gtest.h>

#include "tests/lib_ads/schedule_test.hpp"

using eng::Value;
using lib_ads::is_video_ready;
using lib_ads::Unit;
using schedule_test::json;

namespace {

const char* kVideoFills =
    R"({"offers": ["init", "load_rewarded_video", "show_rewarded_video", "is_rewarded_video_ready"],
    "load_rewarded_video": [{"action": "preload", "success": true, "inside": true}],
    "show_rewarded_video": [{"action": "displayed", "inside": true},
                            {"action": "playback_ended", "success": true, "delay": 1000},
                            {"action": "closed", "delay": 1100}],
    "is_rewarded_video_ready": true})";

// One rewarded hook with place caps: "shop" 3 a day, "level" 5 a day and 2 an hour, "bonus"
// switched off, and a record under a key of the data file itself.
const char* kVideoDoc = R"([{"p": "vungle", "pid": "v", "ty": "rewarded_video", "pr": 1,
    "par": "{\"shop\": {\"shows_per_day\": 3}, \"level\": {\"shows_per_day\": 5, \"shows_per_hour\": 2}, \"bonus\": {\"shows_per_hour\": 0}, \"last_suspend\": {\"shows_per_hour\": 0}}"}])";

struct Rewarded : schedule_test::ScheduleTest {
    std::shared_ptr<lib_ads::ScriptedAdapter> vungle;
    // One adapter: the video walk first runs at 1 + 5 = 6 s.
    void go(const char* script = kVideoFills) {
        begin("play");
        vungle = net("vungle", script);
        boot(doc(kVideoDoc));
    }
    std::vector<Value> playbacks() const {
        std::vector<Value> out;
        for (const auto& e : heard)
            if (e["action"] == Value("playback_ended")) out.push_back(e["success"]);
        return out;
    }
};

using Ready = std::pair<bool, std::string>;
Ready ready(const Value& place = {}, bool check_only = true) {
    auto r = is_video_ready(place, check_only);
    return {r.ready, r.reason};
}

TEST_F(Rewarded, ReadinessReasonsAlongTheTimeline) {
    go();
    EXPECT_EQ(ready(), Ready(false, "not_initialized"));
    run_to(6);
    EXPECT_EQ(calls(vungle, "load_rewarded_video"), 1u);
    // Ready; with show_rewarded off the reason says so, and carries no meaning.
    EXPECT_EQ(ready("shop"), Ready(true, "videos_disabled"));

    lib_ads::show_video("shop");
    EXPECT_EQ(calls(vungle, "show_rewarded_video"), 1u);
    EXPECT_EQ(ready(), Ready(false, "bad_hook_settings_0"));
    EXPECT_EQ(utils::loadTable("lib_ads_data.json")["shop"], Value::list({Value(wall_at(6))}));

    // Ended at 7 s; the reload at 7.1 s finds the hook capped and resets; it loads at 7.2 s.
    run_to(7.19);
    EXPECT_EQ(calls(vungle, "load_rewarded_video"), 1u);
    run_to(7.2);
    EXPECT_EQ(calls(vungle, "load_rewarded_video"), 2u);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0]["name"], Value("rewarded_video_event"));
    EXPECT_EQ(heard[0]["action"], Value("preload"));
    EXPECT_EQ(heard[0]["success"], Value(true));
    EXPECT_EQ(heard[0]["t"], Value(6));
    EXPECT_EQ(heard[1]["action"], Value("playback_ended"));
    EXPECT_EQ(heard[1]["t"], Value(7));
    EXPECT_EQ(heard[2]["action"], Value("preload"));

    // The network has nothing now: no_fill. Only a full check asks for a new load, 1 s later.
    vungle->set_script(json(R"({"load_rewarded_video": [{"action": "preload", "success": true, "inside": true}],
                                 "is_rewarded_video_ready": false})"));
    EXPECT_EQ(ready("shop"), Ready(false, "no_fill"));
    run_to(9);
    EXPECT_EQ(calls(vungle, "load_rewarded_video"), 2u);
    EXPECT_EQ(ready("shop", false), Ready(false, "no_fill"));
    run_to(9.99);
    EXPECT_EQ(calls(vungle, "load_rewarded_video"), 2u);
    run_to(10);
    EXPECT_EQ(calls(vungle, "load_rewarded_video"), 3u);

    // The provider no longer ready.
    lib_ads::provider_record("vungle")->initialized = false;
    EXPECT_EQ(ready(), Ready(false, "bad_provider"));
}

TEST_F(Rewarded, AnAdapterWithoutItsReadinessCheckIsNeverReady) {
    go(R"({"offers": ["init", "load_rewarded_video", "show_rewarded_video"],
           "load_rewarded_video": [{"action": "preload", "success": true, "inside": true}]})");
    run_to(6);
    EXPECT_EQ(ready(), Ready(false, "missing_check_function"));
}

TEST_F(Rewarded, PlaceCapsCountTheShowsOfTheLastDayAndHour) {
    struct Case {
        const char* place;
        std::vector<long long> ages;  // seconds before now of the stored show times
        Ready expected;
        size_t kept;
    };
    const Case cases[] = {
        {"shop", {86400, 100, 50}, {false, "day_cap_reached"}, 3},  // exactly a day old counts
        {"shop", {86401, 100, 50}, {true, "videos_disabled"}, 2},   // older ones are pruned
        {"shop", {}, {true, "videos_disabled"}, 0},
        {"level", {3600, 10}, {true, "videos_disabled"}, 2},  // exactly an hour old does not count
        {"level", {3599, 10}, {false, "hour_cap_reached"}, 2},
        {"level", {86000, 80000, 70000, 60000, 50000}, {false, "day_cap_reached"}, 5},
        {"level", {4000, 3000, 2000, 1000, 10}, {false, "hour_cap_reached"}, 5},  // both: the hour's
        {"bonus", {}, {false, "hookname_disabled"}, 0},
        {"nowhere", {10, 5}, {true, "videos_disabled"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.place) + " " + std::to_string(c.ages.size()));
        go();
        run_to(6);
        Value times = Value::list();
        for (long long age : c.ages) times.push(wall() - age);
        if (!c.ages.empty()) lib_ads::set_data(c.place, times);
        EXPECT_EQ(ready(c.place), c.expected);
        EXPECT_EQ(lib_ads::get_data(c.place).size(), c.kept);
    }
}

TEST_F(Rewarded, PlacesNamedLikeTheDataFilesKeysAreNeitherRecordedNorCapped) {
    go();
    run_to(6);
    lib_ads::set_data("last_suspend", wall_at(3));
    // The hook's record under "last_suspend" would switch the place off; the name is refused.
    EXPECT_EQ(ready("last_suspend"), Ready(true, "videos_disabled"));
    lib_ads::show_video("last_suspend");
    EXPECT_EQ(calls(vungle, "show_rewarded_video"), 1u);
    EXPECT_EQ(lib_ads::get_data("last_suspend"), Value(wall_at(3)));
    EXPECT_EQ(lib_ads::get_data("ads_counter")["cnt"], Value(1));  // a network's rewarded video counts
}

TEST_F(Rewarded, OnePlaybackEndedPerPlayback) {
    struct Case {
        const char* name;
        const char* answers;
        std::vector<Value> heard;
    };
    const Case cases[] = {
        {"ended with success, then closed",
         R"([{"action": "playback_ended", "success": true, "delay": 1000}, {"action": "closed", "delay": 1100}])",
         {Value(true)}},
        {"only closed", R"([{"action": "closed", "delay": 1100}])", {Value(false)}},
        {"ended without success, then closed",
         R"([{"action": "playback_ended", "success": false, "delay": 1000}, {"action": "closed", "delay": 1100}])",
         {Value(false), Value(false)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        go();
        run_to(6);
        Value script = json(kVideoFills);
        Value answers = json(c.answers);
        answers.items_mut().insert(answers.items_mut().begin(), json(R"({"action": "displayed", "inside": true})"));
        script.set("show_rewarded_video", answers);
        vungle->set_script(script);
        lib_ads::show_video("shop");
        run_to(8);
        EXPECT_EQ(playbacks(), c.heard);
        EXPECT_FALSE(core().rewarded_video_success);
    }
}

TEST_F(Rewarded, TheGameMayHoldRewardedLoadsBack) {
    go();
    bool allow = false;
    core().check_allow_video_ads = [&] { return allow; };
    // The walk at 6 s stops at the game's answer, and nothing arms it again.
    run_to(100);
    EXPECT_EQ(calls(vungle, "load_rewarded_video"), 0u);
    allow = true;
    lib_ads::preload_video();
    EXPECT_EQ(calls(vungle, "load_rewarded_video"), 1u);
}

}  // namespace
