// The interstitial scheduler on the virtual clock: the walk's cycle with and without fill, the
// no-fill wait, caps and shared-count groups, deferred hooks, the xp position and backfill, the
// timing rule, the show's force, and the scene-change trigger. Each expected time is worked out
// in the comment above it from the schedule's rules (see schedule_test.hpp for the start).
#include <gtest/gtest.h>

#include "lib_ads/lib_ads_settings.hpp"
#include "tests/lib_ads/schedule_test.hpp"

using eng::Value;
using lib_ads::show_interstitial;
using lib_ads::Unit;
using schedule_test::json;

namespace {

struct Interstitials : schedule_test::ScheduleTest {};

const char* kNoFillLater = R"({"offers": ["init", "load_interstitial", "show_interstitial"],
    "load_interstitial": [{"action": "preload", "success": false, "delay": 500}]})";
const char* kNoFillSooner = R"({"offers": ["init", "load_interstitial", "show_interstitial"],
    "load_interstitial": [{"action": "preload", "success": false, "delay": 300}]})";

// --- The built-in document's cycle ----------------------------------------------------------------

TEST_F(Interstitials, BuiltInCycleWithFillAlternatesHouseAndNetworkAds) {
    begin("play");
    auto house = net("kavuro", schedule_test::kFills);
    auto admob = net("admob", schedule_test::kFills);
    boot(json(lib_ads_settings::text()));

    // Two adapters: the walk first runs at 1 + 7 + 1 = 9 s and loads the house ad at xp position 1.
    run_to(8.99);
    EXPECT_EQ(calls(house, "load_interstitial"), 0u);
    EXPECT_FALSE(show_interstitial("new_patient"));  // not servable yet
    run_to(9);
    EXPECT_EQ(calls(house, "load_interstitial"), 1u);
    EXPECT_EQ(calls(admob, "load_interstitial"), 0u);
    run_to(9.5);  // answered 500 ms later
    EXPECT_TRUE(lib_ads::is_interstitial_available());

    // "play_button" is not in h; the first request of the run is refused (s 0), and so is every
    // request until 120 s (tba) after init at 1 s: 121 s. The loaded ad waits.
    EXPECT_FALSE(show_interstitial("play_button"));
    EXPECT_FALSE(show_interstitial("new_patient"));
    run_to(120);
    EXPECT_FALSE(show_interstitial("new_patient"));
    EXPECT_EQ(calls(house, "show_interstitial"), 0u);
    run_to(121);
    EXPECT_TRUE(show_interstitial("new_patient"));
    EXPECT_EQ(calls(house, "show_interstitial"), 1u);
    EXPECT_EQ(calls(house, "load_interstitial"), 1u);  // shown without a new load
    EXPECT_FALSE(lib_ads::is_interstitial_available());

    // Closed at 121 + 5 = 126 s; one second later the walk finds the house hook capped at the xp
    // position (xp position 2), passes it over in the new pass and loads AdMob.
    run_to(126);
    EXPECT_EQ(heard_names(), std::vector<std::string>{"interstitialClose"});
    EXPECT_EQ(heard[0]["t"], Value(126));
    run_to(126.99);
    EXPECT_EQ(calls(admob, "load_interstitial"), 0u);
    run_to(127);
    EXPECT_EQ(calls(admob, "load_interstitial"), 1u);
    EXPECT_EQ(calls(house, "load_interstitial"), 1u);
    EXPECT_EQ(core().xp_position_counter, 1);

    // The next show 120 s after the close: 246 s. AdMob is displayed: the first milestone.
    run_to(245);
    EXPECT_FALSE(show_interstitial("new_patient"));
    run_to(246);
    EXPECT_TRUE(show_interstitial("new_patient"));
    EXPECT_EQ(calls(admob, "show_interstitial"), 1u);
    EXPECT_EQ(core().xp_position_counter, 2);
    EXPECT_EQ(milestones(), std::vector<std::string>{"ads_displayed_01"});

    // Closed at 251 s; the walk at 252 s passes over both (the house hook off its xp position,
    // AdMob capped): a hook is capped, so the road map is reset and the house ad loads at 253 s.
    run_to(252);
    EXPECT_EQ(calls(house, "load_interstitial"), 1u);
    EXPECT_EQ(core().xp_position_counter, 0);
    EXPECT_EQ(hook(1)["displayed"], Value(0));
    EXPECT_EQ(hook(2)["displayed"], Value(0));
    run_to(253);
    EXPECT_EQ(calls(house, "load_interstitial"), 2u);
    EXPECT_EQ(calls(admob, "load_interstitial"), 1u);

    // What the data file holds: the last allowed request and the displayed network ads.
    const Value data = utils::loadTable("lib_ads_data.json");
    EXPECT_EQ(data["last_suspend"], Value(wall_at(246)));
    EXPECT_EQ(data["ads_counter"], Value::record({{"cnt", 1}, {"ads_displayed_01", true}}));
}

TEST_F(Interstitials, BuiltInCycleOnItunesShowsTheHouseAdTwiceFirst) {
    begin("itunes");
    auto house = net("kavuro", schedule_test::kFills);
    auto admob = net("admob", schedule_test::kFills);
    boot(json(lib_ads_settings::text()));
    run_to(10);
    EXPECT_FALSE(show_interstitial("new_patient"));  // the first request of the run
    run_to(121);
    EXPECT_TRUE(show_interstitial("new_patient"));
    // Closed at 126 s; the house hook (cap 2) is not capped: it loads again at 127 s.
    run_to(127);
    EXPECT_EQ(calls(house, "load_interstitial"), 2u);
    run_to(246);
    EXPECT_TRUE(show_interstitial("new_patient"));
    // Closed at 251 s: capped now, AdMob at 252 s.
    run_to(251.99);
    EXPECT_EQ(calls(admob, "load_interstitial"), 0u);
    run_to(252);
    EXPECT_EQ(calls(admob, "load_interstitial"), 1u);
    EXPECT_EQ(calls(house, "show_interstitial"), 2u);
}

TEST_F(Interstitials, BuiltInCycleWithoutFillTriesEachHookAboutEvery90Seconds) {
    // The same timeline with xp counted mode on and off: without it the failed house load does
    // not move the xp position, but the walk goes on to AdMob all the same, and a fruitless pass
    // is still followed by one backfill pass before the wait.
    for (bool xp : {true, false}) {
        SCOPED_TRACE(xp ? "xp counted" : "xp off");
        begin("play");
        auto house = net("kavuro", kNoFillLater);
        auto admob = net("admob", kNoFillSooner);
        boot(json(lib_ads_settings::text()));
        lib_ads::set_xp_counted_mode(xp);

        // 9 s: the house load; its failure at 9.5 s starts a new pass that loads AdMob at once.
        run_to(9.49);
        EXPECT_EQ(calls(admob, "load_interstitial"), 0u);
        run_to(9.5);
        EXPECT_EQ(calls(house, "load_interstitial"), 1u);
        EXPECT_EQ(calls(admob, "load_interstitial"), 1u);
        // 9.8 s: AdMob fails; no hook is capped, so a backfill pass runs at once, finds both
        // held by their no-fill wait, and the reset arms the walk for 9.8 + 45 = 54.8 s.
        run_to(9.8);
        EXPECT_FALSE(core().xp_backfill_mode);
        EXPECT_EQ(core().xp_position_counter, 0);
        EXPECT_EQ(hook(1)["success"], Value(false));
        EXPECT_EQ(hook(1)["last_try"], Value(wall_at(9)));
        // 54.8 s: both still within 60 s of their answers at wall second 9: another 45 s.
        run_to(99.79);
        EXPECT_EQ(calls(house, "load_interstitial"), 1u);
        EXPECT_EQ(calls(admob, "load_interstitial"), 1u);
        // 99.8 s: 90 s after the answers, the house ad is tried again, and AdMob after it.
        run_to(99.8);
        EXPECT_EQ(calls(house, "load_interstitial"), 2u);
        run_to(100.3);
        EXPECT_EQ(calls(admob, "load_interstitial"), 2u);
    }
}

// --- The no-fill wait -----------------------------------------------------------------------------

TEST_F(Interstitials, FailedLoadHoldsTheHookForTheNoFillWait) {
    struct Case {
        bool debug;
        int wait;
    };
    for (const Case& c : {Case{false, 60}, Case{true, 10}}) {
        SCOPED_TRACE(c.debug ? "debug" : "release");
        begin("play", c.debug);
        auto admob = net("admob", schedule_test::kNoFillInside);
        boot(doc(R"([{"p": "admob", "pid": "u1", "ty": "interstitial", "pr": 1, "s": 1}])"));
        // One adapter: the walk at 1 + 7 = 8 s; the load fails inside the call (wall second 8).
        run_to(8);
        ASSERT_EQ(calls(admob, "load_interstitial"), 1u);
        // A request finding nothing loaded walks at once: one second short of the wait the hook
        // is passed over, at the wait it is loaded again.
        run_to(8 + c.wait - 1);
        EXPECT_FALSE(show_interstitial("new_patient"));
        EXPECT_EQ(calls(admob, "load_interstitial"), 1u);
        run_to(8 + c.wait);
        EXPECT_FALSE(show_interstitial("new_patient"));
        EXPECT_EQ(calls(admob, "load_interstitial"), 2u);
    }
}

// --- Caps and shared-count groups -----------------------------------------------------------------

TEST_F(Interstitials, CapsAndMidGroupsPassHooksOverUntilTheReset) {
    begin("play");
    auto admob = net("admob", schedule_test::kFillsInside);
    auto applovin = net("applovin", schedule_test::kFillsInside);
    auto unity = net("unityads", schedule_test::kFillsInside);
    // A cap that is no number counts as the default 1; mid "5" as text is not group 5.
    boot(doc(R"([{"p": "admob", "pid": "a", "ty": "interstitial", "pr": 1, "cap": "1", "mid": 5, "s": 1},
                 {"p": "applovin", "pid": "b", "ty": "interstitial", "pr": 2, "cap": 1, "mid": 5, "s": 1},
                 {"p": "unityads", "pid": "c", "ty": "interstitial", "pr": 3, "cap": "x", "mid": "5", "s": 1}])"));
    // Three adapters: the walk at 1 + 7 + 2 = 10 s loads AdMob; s 1 lets the first request show.
    run_to(10);
    ASSERT_TRUE(show_interstitial("new_patient"));
    EXPECT_EQ(hook(1)["displayed"], Value(1));
    EXPECT_EQ(hook(2)["displayed"], Value(1));  // the same group
    EXPECT_EQ(hook(3)["displayed"], Value(0));
    // Closed at 12 s; at 13 s AdMob and AppLovin are capped: Unity Ads loads.
    run_to(13);
    EXPECT_EQ(calls(applovin, "load_interstitial"), 0u);
    EXPECT_EQ(calls(unity, "load_interstitial"), 1u);
    // 60 s (tba) after the close: 72 s.
    run_to(71);
    EXPECT_FALSE(show_interstitial("new_patient"));
    run_to(72);
    EXPECT_TRUE(show_interstitial("new_patient"));
    // Closed at 74 s; at 75 s all three are capped: the reset, and AdMob again at 76 s.
    run_to(75.99);
    EXPECT_EQ(calls(admob, "load_interstitial"), 1u);
    EXPECT_EQ(hook(3)["displayed"], Value(0));
    run_to(76);
    EXPECT_EQ(calls(admob, "load_interstitial"), 2u);
    EXPECT_EQ(calls(applovin, "load_interstitial"), 0u);
}

TEST_F(Interstitials, CapZeroIsNeverLoadedAndEachFruitlessPassWaitsOneSecond) {
    begin("play", true);
    auto admob = net("admob", schedule_test::kFillsInside);
    boot(doc(R"([{"p": "admob", "pid": "a", "ty": "interstitial", "pr": 1, "cap": 0}])"));
    eng::console().take();
    // Walks at 8, 9, ... 18 s: eleven resets, no load.
    run_to(18.5);
    int resets = 0;
    for (const auto& line : eng::console().take())
        if (line.find("WARNING: reset interstitial road map") != std::string::npos) ++resets;
    EXPECT_EQ(resets, 11);
    EXPECT_EQ(calls(admob, "load_interstitial"), 0u);
}

// --- Deferred hooks -------------------------------------------------------------------------------

TEST_F(Interstitials, FpeDefersTheLastShownProviderToTheEndOfThePass) {
    struct Case {
        Value fpe;
        bool defers;
    };
    for (const Case& c : {Case{Value(1), true}, Case{Value("1"), false}}) {
        SCOPED_TRACE(c.fpe.to_string());
        begin("play");
        auto admob = net("admob", schedule_test::kFillsInside);
        auto applovin = net("applovin", schedule_test::kNoFillInside);
        Value d = doc(R"([{"p": "admob", "pid": "a", "ty": "interstitial", "pr": 1, "cap": 2, "s": 1},
                          {"p": "applovin", "pid": "b", "ty": "interstitial", "pr": 2}])");
        Value hooks = d["s"]["play"];
        Value first = hooks.at(0);
        first.set("fpe", c.fpe);
        hooks.items_mut()[0] = first;
        Value stores = d["s"];
        stores.set("play", hooks);
        d.set("s", stores);
        boot(d);
        // Walk at 9 s loads AdMob, shown at once (s 1), closed at 11 s, walk at 12 s.
        run_to(9);
        ASSERT_TRUE(show_interstitial("new_patient"));
        run_to(12);
        if (c.defers) {
            // AdMob (shown last) is deferred; AppLovin is loaded and fails at once; the pass ends
            // and the deferred AdMob is loaded with the last provider forgotten.
            EXPECT_EQ(calls(applovin, "load_interstitial"), 1u);
            EXPECT_EQ(calls(admob, "load_interstitial"), 2u);
            EXPECT_TRUE(interstitials().mode_skipped);
            EXPECT_FALSE(interstitials().last_provider_shown);
        } else {
            EXPECT_EQ(calls(applovin, "load_interstitial"), 0u);
            EXPECT_EQ(calls(admob, "load_interstitial"), 2u);
            EXPECT_EQ(interstitials().last_provider_shown, std::optional<std::string>("admob"));
        }
        EXPECT_EQ(interstitials().counter, 1);
    }
}

// --- The xp position and backfill -----------------------------------------------------------------

TEST_F(Interstitials, HouseAdWaitsForItsXpPosition) {
    begin("play");
    auto admob = net("admob", schedule_test::kFillsInside);
    auto house = net("kavuro", schedule_test::kFillsInside);
    // AdMob's cap of 3 would let it load again next: the xp position has to pull the walk past it.
    boot(doc(R"([{"p": "admob", "pid": "a", "ty": "interstitial", "pr": 1, "cap": 3, "s": 1},
                 {"p": "kavuro", "pid": "17", "ty": "interstitial", "pr": 2}])"));
    // 9 s: the xp position 1 holds a network hook: AdMob loads, the house ad does not.
    run_to(9);
    EXPECT_EQ(calls(admob, "load_interstitial"), 1u);
    EXPECT_EQ(calls(house, "load_interstitial"), 0u);
    ASSERT_TRUE(show_interstitial("new_patient"));
    EXPECT_EQ(core().xp_position_counter, 1);
    // Closed at 11 s; at 12 s the walk is pulled to xp position 2, the house hook.
    run_to(11.99);
    EXPECT_EQ(calls(house, "load_interstitial"), 0u);
    run_to(12);
    EXPECT_EQ(calls(house, "load_interstitial"), 1u);
    EXPECT_EQ(calls(admob, "load_interstitial"), 1u);
}

TEST_F(Interstitials, BackfillServesHouseAdsUntilANetworkHookLoads) {
    begin("play");
    auto admob = net("admob", schedule_test::kNoFillInside);
    auto house = net("kavuro", schedule_test::kFillsInside);
    boot(doc(R"([{"p": "admob", "pid": "a", "ty": "interstitial", "pr": 1},
                 {"p": "kavuro", "pid": "17", "ty": "interstitial", "pr": 2, "cap": 2, "s": 1}])"));
    // 9 s: AdMob fails; the pass (house hook off its xp position) ends with nothing capped, so
    // backfill goes on and the house ad loads in the same call.
    run_to(9);
    EXPECT_EQ(calls(house, "load_interstitial"), 1u);
    EXPECT_TRUE(core().xp_backfill_mode);
    ASSERT_TRUE(show_interstitial("new_patient"));
    // Closed at 11 s; at 12 s AdMob is still held (failed at 9 s): the house ad again (cap 2).
    run_to(12);
    EXPECT_EQ(calls(house, "load_interstitial"), 2u);
    EXPECT_EQ(calls(admob, "load_interstitial"), 1u);
    admob->set_script(json(schedule_test::kFillsInside));
    // 60 s after the close: shown at 71 s, closed at 73 s, walk at 74 s: AdMob, 65 s after its
    // failure, loads, which ends backfill: every displayed back to 0, xp position 1.
    run_to(71);
    ASSERT_TRUE(show_interstitial("new_patient"));
    EXPECT_EQ(hook(2)["displayed"], Value(2));
    run_to(74);
    EXPECT_EQ(calls(admob, "load_interstitial"), 2u);
    EXPECT_FALSE(core().xp_backfill_mode);
    EXPECT_EQ(core().xp_position_counter, 0);
    EXPECT_EQ(hook(2)["displayed"], Value(0));
    EXPECT_TRUE(lib_ads::is_interstitial_available());
}

// --- The timing rule and the show -----------------------------------------------------------------

TEST_F(Interstitials, TimingRule) {
    struct Case {
        const char* name;
        bool tried_before;
        Value s;
        long long since_last;  // now minus global_last_ad_shown
        bool allowed;
    };
    const Case cases[] = {
        {"first request, s 1", false, Value(1), 0, true},
        {"first request, s \"1\"", false, Value("1"), 0, true},
        {"first request, s 0", false, Value(0), 500, false},
        {"first request, no s", false, Value(), 500, false},
        {"first request, s \"yes\"", false, Value("yes"), 500, false},
        {"later, 119 s", true, Value(1), 119, false},
        {"later, 120 s", true, Value(0), 120, true},
        {"later, clock moved back 119 s", true, Value(0), -119, false},
        {"later, clock moved back 120 s", true, Value(0), -120, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin("play");
        lib_ads::load();
        run_to(1000);
        core().MIN_TIME_BETWEEN_ADS = 120;
        core().was_tried_before = c.tried_before;
        const long long last = wall() - c.since_last;
        core().global_last_ad_shown = last;
        Value h = Value::record({{"p", "admob"}});
        if (!c.s.is_nil()) h.set("s", c.s);
        EXPECT_EQ(lib_ads::should_show_interstitial(h), c.allowed);
        EXPECT_TRUE(core().was_tried_before);
        EXPECT_EQ(core().global_last_ad_shown, c.allowed ? wall() : last);
        EXPECT_EQ(utils::loadTable("lib_ads_data.json")["last_suspend"], c.allowed ? Value(wall()) : Value());
    }
}

TEST_F(Interstitials, ForceCountsOnlyAsTheBooleanTrue) {
    begin("play");
    auto house = net("kavuro", schedule_test::kFills);
    auto admob = net("admob", schedule_test::kFills);
    boot(json(lib_ads_settings::text()));
    run_to(9.5);
    // The first request (s 0) is refused unless forced, and the place must still be listed.
    EXPECT_FALSE(show_interstitial("new_patient", 1));
    EXPECT_FALSE(show_interstitial("new_patient", "yes"));
    EXPECT_FALSE(show_interstitial("play_button", true));
    EXPECT_FALSE(show_interstitial(Value(3), true));
    EXPECT_TRUE(show_interstitial("new_patient", true, true));
    EXPECT_EQ(calls(house, "show_interstitial"), 1u);
    EXPECT_TRUE(core().panel_disabled_on_next_show);
    // Forced, the rule has not stamped the time: it moves only at the close (14.5 s).
    EXPECT_EQ(core().global_last_ad_shown, wall_at(1));
    run_to(14.5);
    EXPECT_EQ(core().global_last_ad_shown, wall_at(14));
}

TEST_F(Interstitials, AnAnswerFromAnotherProviderIsIgnored) {
    begin("play");
    auto admob = net("admob", R"({"offers": ["init", "load_interstitial", "show_interstitial"],
        "load_interstitial": [{"action": "preload", "success": true, "delay": 100, "provider": "applovin"},
                              {"action": "preload", "success": true, "delay": 200}]})");
    boot(doc(R"([{"p": "admob", "pid": "a", "ty": "interstitial", "pr": 1, "s": 1}])"));
    run_to(8.1);
    EXPECT_FALSE(lib_ads::is_interstitial_available());
    EXPECT_EQ(interstitials().listen_to, std::optional<std::string>("admob"));
    run_to(8.2);
    EXPECT_TRUE(lib_ads::is_interstitial_available());
    EXPECT_FALSE(interstitials().listen_to);
}

// --- Milestones -----------------------------------------------------------------------------------

TEST_F(Interstitials, MilestonesCountDisplayedNetworkAds) {
    using lib_ads::AdAction;
    using lib_ads::AdEventName;
    auto shown = [](AdEventName name, const char* provider, AdAction action = AdAction::displayed) {
        lib_ads::AdEvent e;
        e.name = name;
        e.action = action;
        e.provider = provider;
        lib_ads::log_ads_displayed(e);
    };
    begin("play");
    lib_ads::load();
    // House ads, other actions and other units never count; rewarded network videos do.
    shown(AdEventName::interstitial, "kavuro");
    shown(AdEventName::interstitial, "admob", AdAction::closed);
    shown(AdEventName::banner, "admob");
    EXPECT_TRUE(lib_ads::get_data("ads_counter").is_nil());
    shown(AdEventName::interstitial, "admob");
    EXPECT_EQ(milestones(), std::vector<std::string>{"ads_displayed_01"});
    for (int i = 2; i <= 4; ++i) shown(AdEventName::video, "vungle");
    EXPECT_EQ(milestones().size(), 1u);
    shown(AdEventName::interstitial, "admob");
    EXPECT_EQ(milestones(), (std::vector<std::string>{"ads_displayed_01", "ads_displayed_05"}));
    EXPECT_EQ(utils::loadTable("lib_ads_data.json")["ads_counter"],
              Value::record({{"cnt", 5}, {"ads_displayed_01", true}, {"ads_displayed_05", true}}));

    // A count of 9 with nothing marked: the next ad sends every milestone up to 10 at once.
    lib_ads::set_data("ads_counter", Value::record({{"cnt", 9}}));
    analytics::sent().logged.clear();
    shown(AdEventName::interstitial, "admob");
    EXPECT_EQ(milestones(), (std::vector<std::string>{"ads_displayed_01", "ads_displayed_05", "ads_displayed_10"}));
    // A counter stored as a number starts again from 0.
    lib_ads::set_data("ads_counter", Value(30));
    analytics::sent().logged.clear();
    shown(AdEventName::interstitial, "admob");
    EXPECT_EQ(milestones(), std::vector<std::string>{"ads_displayed_01"});
    EXPECT_EQ(lib_ads::get_data("ads_counter")["cnt"], Value(1));

    // The switch is on only for the boolean true; off, nothing is counted.
    lib_ads::set_ads_displayed_logging(1);
    EXPECT_FALSE(lib_ads::get_ads_displayed_logging());
    shown(AdEventName::interstitial, "admob");
    EXPECT_EQ(lib_ads::get_data("ads_counter")["cnt"], Value(1));
    lib_ads::set_ads_displayed_logging(true);
    shown(AdEventName::interstitial, "admob");
    EXPECT_EQ(lib_ads::get_data("ads_counter")["cnt"], Value(2));
}

// --- Answers that never come, and the debug hook --------------------------------------------------

TEST_F(Interstitials, ALoadThatNeverAnswersIsWalkedOnByTheNextRequest) {
    begin("play");
    auto admob = net("admob", R"({"offers": ["init", "load_interstitial", "show_interstitial"]})");
    auto applovin = net("applovin", schedule_test::kFillsInside);
    boot(doc(R"([{"p": "admob", "pid": "a", "ty": "interstitial", "pr": 1, "s": 1},
                 {"p": "applovin", "pid": "b", "ty": "interstitial", "pr": 2, "s": 1}])"));
    // 9 s: AdMob is asked and never answers; nothing is armed, the walk waits.
    run_to(60);
    EXPECT_EQ(calls(admob, "load_interstitial"), 1u);
    EXPECT_EQ(calls(applovin, "load_interstitial"), 0u);
    EXPECT_EQ(interstitials().listen_to, std::optional<std::string>("admob"));
    // A request finds nothing loaded at the current position: the walk goes on to AppLovin.
    EXPECT_FALSE(show_interstitial("new_patient"));
    EXPECT_EQ(calls(applovin, "load_interstitial"), 1u);
    EXPECT_TRUE(show_interstitial("new_patient"));
}

// A request while a load is awaited waits for its answer: walking on would start another load
// (or reset the road map) and drop the awaited network's answer as coming from the wrong
// provider, losing an ad that loaded.
struct AwaitedLoad {
    const char* name;
    bool built_in;   // the built-in document with both places, else an AdMob hook alone
    double load_at;  // when AdMob's load is asked (answered 500 ms later)
    double show_at;  // the first time the timing rule allows AdMob's show
};

class AwaitedLoads : public Interstitials, public ::testing::WithParamInterface<AwaitedLoad> {};

TEST_P(AwaitedLoads, ARequestDuringTheLoadKeepsItsAnswer) {
    const AwaitedLoad& c = GetParam();
    begin("play");
    std::shared_ptr<lib_ads::ScriptedAdapter> house;
    if (c.built_in) house = net("kavuro", schedule_test::kFills);
    auto admob = net("admob", schedule_test::kFills);
    if (c.built_in) {
        Value d = json(lib_ads_settings::text());
        d.set("h", "new_patient, play_button");
        boot(d);
        // The house ad loads at 9 s; the first request is refused (s 0) and the one at 121 s
        // (120 s after init) shows it; it closes at 126 s and AdMob is asked at 127 s.
        run_to(10);
        ASSERT_FALSE(show_interstitial("new_patient"));
        run_to(121);
        ASSERT_TRUE(show_interstitial("new_patient"));
    } else {
        boot(doc(R"([{"p": "admob", "pid": "a", "ty": "interstitial", "pr": 1, "s": 1}])", "60",
                 "new_patient,play_button"));
    }
    run_to(c.load_at);
    ASSERT_EQ(calls(admob, "load_interstitial"), 1u);
    ASSERT_EQ(interstitials().listen_to, std::optional<std::string>("admob"));

    run_to(c.load_at + 0.2);
    EXPECT_FALSE(show_interstitial("play_button"));
    EXPECT_FALSE(show_interstitial("new_patient"));
    EXPECT_EQ(calls(admob, "load_interstitial"), 1u);
    if (house) {
        EXPECT_EQ(calls(house, "load_interstitial"), 1u);
    }
    EXPECT_EQ(interstitials().listen_to, std::optional<std::string>("admob"));

    run_to(c.load_at + 0.5);
    EXPECT_TRUE(lib_ads::is_interstitial_available());
    EXPECT_EQ(hook(interstitials().counter)["p"], Value("admob"));
    run_to(c.show_at);
    EXPECT_TRUE(show_interstitial("play_button"));
    EXPECT_EQ(calls(admob, "show_interstitial"), 1u);
    EXPECT_EQ(calls(admob, "load_interstitial"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Interstitials, AwaitedLoads,
                         ::testing::Values(AwaitedLoad{"AfterTheHouseAd", true, 127, 246},
                                           AwaitedLoad{"AloneAtTheFirstWalk", false, 8, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// A load unanswered for 30 s counts as never answering: the next request walks on.
TEST_F(Interstitials, ALoadUnansweredFor30SecondsIsWalkedOn) {
    begin("play");
    auto admob = net("admob", R"({"offers": ["init", "load_interstitial", "show_interstitial"]})");
    auto applovin = net("applovin", schedule_test::kFillsInside);
    boot(doc(R"([{"p": "admob", "pid": "a", "ty": "interstitial", "pr": 1, "s": 1},
                 {"p": "applovin", "pid": "b", "ty": "interstitial", "pr": 2, "s": 1}])"));
    // Two adapters: AdMob is asked at 9 s.
    run_to(38.9);
    EXPECT_FALSE(show_interstitial("new_patient"));
    EXPECT_EQ(calls(applovin, "load_interstitial"), 0u);
    run_to(39);
    EXPECT_FALSE(show_interstitial("new_patient"));
    EXPECT_EQ(calls(applovin, "load_interstitial"), 1u);
    EXPECT_TRUE(show_interstitial("new_patient"));
}

TEST_F(Interstitials, TheDebugHookHearsEveryEventThatPassesTheGuards) {
    for (bool debug : {true, false}) {
        SCOPED_TRACE(debug ? "debug" : "release");
        begin("play", debug);
        net("admob", R"({"offers": ["init", "load_interstitial", "show_interstitial"],
            "load_interstitial": [{"action": "preload", "success": true, "delay": 100, "provider": "applovin"},
                                  {"action": "preload", "success": true, "delay": 200}],
            "show_interstitial": [{"action": "displayed", "inside": true}, {"action": "clicked", "inside": true},
                                  {"action": "closed", "delay": 1000}]})");
        boot(doc(R"([{"p": "admob", "pid": "a", "ty": "interstitial", "pr": 1, "s": 1}])"));
        std::vector<std::string> seen;
        core().on_interstitial_event_test = [&](const Value& e) { seen.push_back(e["action"].as_text()); };
        run_to(8.2);
        ASSERT_TRUE(show_interstitial("new_patient"));
        run_to(9.2);
        // The stray answer from another provider is not passed on.
        EXPECT_EQ(seen, debug ? (std::vector<std::string>{"preload", "displayed", "clicked", "closed"})
                              : std::vector<std::string>{});
    }
}

// --- The scene-change trigger ---------------------------------------------------------------------

TEST_F(Interstitials, ChangeSceneShowsOnTheSeventhCall) {
    begin("play");
    auto admob = net("admob", schedule_test::kFillsInside);
    boot(doc(R"([{"p": "admob", "pid": "a", "ty": "interstitial", "pr": 1, "s": 1}])"));
    // Not servable before the walk at 8 s: nothing counted.
    EXPECT_EQ(lib_ads::change_scene("new_patient"), std::optional<bool>(false));
    EXPECT_EQ(core().change_scene_counter, 0);
    run_to(8);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(lib_ads::change_scene("new_patient"), std::optional<bool>(false)) << i;
    EXPECT_EQ(calls(admob, "show_interstitial"), 0u);
    EXPECT_EQ(lib_ads::change_scene("new_patient"), std::optional<bool>(true));
    EXPECT_EQ(calls(admob, "show_interstitial"), 1u);
    EXPECT_EQ(core().change_scene_counter, 0);

    // Closed at 10 s, the cap resets the road map at 11 s and AdMob loads again at 12 s.
    run_to(20);
    for (int i = 1; i <= 6; ++i) lib_ads::change_scene("new_patient");
    // A bad place at the trigger: nothing, and the count stays.
    EXPECT_EQ(lib_ads::change_scene("nowhere"), std::nullopt);
    EXPECT_EQ(core().change_scene_counter, 7);
    // The timing rule refuses until 60 s after the close: every later call tries again.
    EXPECT_EQ(lib_ads::change_scene("new_patient"), std::optional<bool>(false));
    EXPECT_EQ(core().change_scene_counter, 8);
    run_to(70);
    EXPECT_EQ(lib_ads::change_scene("new_patient"), std::optional<bool>(true));
    EXPECT_EQ(calls(admob, "show_interstitial"), 2u);
}

TEST_F(Interstitials, DebugParametersAndIronSourceMediationChangeTheWaits) {
    {
        SCOPED_TRACE("debug parameters");
        begin("play", true);
        auto admob = net("admob", schedule_test::kFillsInside);
        boot(doc(R"([{"p": "admob", "pid": "a", "ty": "interstitial", "pr": 1, "s": 1}])"));
        lib_ads::set_debug_params(Value::record({{"interstitial_preload_delay", 3}, {"change_scene_max_counter", 2}}));
        // Loaded at 8 s; the second scene change shows it.
        run_to(8);
        EXPECT_EQ(lib_ads::change_scene("new_patient"), std::optional<bool>(false));
        EXPECT_EQ(lib_ads::change_scene("new_patient"), std::optional<bool>(true));
        // Closed at 10 s; the walk 3 s later finds the hook capped and resets, 3 s again: 16 s.
        run_to(15.99);
        EXPECT_EQ(calls(admob, "load_interstitial"), 1u);
        run_to(16);
        EXPECT_EQ(calls(admob, "load_interstitial"), 2u);
    }
    {
        SCOPED_TRACE("ironSource mediation");
        begin("play");
        settings().set("ironsource_mediation", true);
        auto admob = net("admob", schedule_test::kNoFillInside);
        boot(doc(R"([{"p": "admob", "pid": "a", "ty": "interstitial", "pr": 1}])"));
        // The first walk at 1 + 10 = 11 s fails at once; fruitless passes wait 5 s (16, 21, ...
        // 66 s), and the walk at 71 s is the first 60 s after the answer.
        run_to(11);
        EXPECT_EQ(calls(admob, "load_interstitial"), 1u);
        run_to(70.99);
        EXPECT_EQ(calls(admob, "load_interstitial"), 1u);
        run_to(71);
        EXPECT_EQ(calls(admob, "load_interstitial"), 2u);
    }
}

TEST_F(Interstitials, ChangeSceneWithInterstitialsDisabledGivesNothing) {
    begin("play");
    net("admob", schedule_test::kFillsInside);
    boot(doc(R"([{"p": "admob", "pid": "a", "ty": "interstitial", "pr": 1, "s": 1}])", "60", " , "));
    run_to(10);
    EXPECT_TRUE(core().interstitials_disabled);
    EXPECT_EQ(lib_ads::change_scene("new_patient"), std::nullopt);
    EXPECT_FALSE(show_interstitial("new_patient", true));
}

}  // namespace
