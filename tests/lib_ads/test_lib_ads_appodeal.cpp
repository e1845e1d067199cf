// The Appodeal adapter: not on the template, so not through the contract suite, but its listener's
// table of phases is checked row by row the same way. Init once, with the listener and the options
// (the supported types from init_params' flags, in the plug-in's names and order); loads answered
// inside the load call with whether the plug-in holds an ad (no _event, no info), so the real core
// takes the answer and walks on re-entrantly; shows that ask readiness first; events by phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "engine/runtime.hpp"
#include "frame/utils.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_appodeal.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using lib_ads_appodeal::AppodealAdapter;

namespace {

using adapter_contract::args_of;
using adapter_contract::functions;
using adapter_contract::Row;
using adapter_contract::take_logs;

const std::string kPlugin = "plugin.appodeal";

// Tests steer the adapter from two sides: `cached` decides what the plug-in answers when asked for
// an ad, and phase() plays the events the plug-in sends by itself. The ad events that come out are
// collected by the base class in `heard`.
struct Appodeal : adapter_contract::NetworkTest {
    std::shared_ptr<AppodealAdapter> a;
    // The ad types the simulated plug-in holds now.
    std::set<std::string> cached;

    // `script` describes the simulated plug-in's functions; nil leaves it at its default.
    void make(const std::string& target = "play", const Value& script = Value()) {
        a = made_on(target, kPlugin, lib_ads_appodeal::make, script);
        cached.clear();
        // Looks at `cached` on each question, not once, so a test can add or remove ads after
        // make(). Only the first argument, the ad type, counts; the options of a banner question
        // are not looked at.
        plug->set_handler("isLoaded", [this](const eng::PluginArgs& args) {
            return Value(cached.count(args.at(0).value.as_text()) != 0);
        });
    }
    // The plug-in's listener, handed over by the latest init.
    void listener(const Value& event) {
        // There is no listener before an init that reached the plug-in, so tests call inited()
        // first.
        auto cbs = plug->last_callbacks("init");
        // A failed ASSERT leaves only this helper, not the test that called it; it stops the next
        // line from indexing an empty vector.
        ASSERT_EQ(cbs.size(), 1u);
        cbs[0](event);
    }
    void phase(const std::string& type, const std::string& phase, const Value& data = Value()) {
        Value e = Value::record({{"type", type}, {"phase", phase}});
        // The key is left out when there is no data, as an event without data would have it,
        // instead of being present with nil.
        if (!data.is_nil()) e.set("data", data);
        listener(e);
    }
    // Gives the adapter its one init, which most tests need before anything else. The at(0) throws
    // when no init reached the plug-in, so a broken init stops the test here instead of showing up
    // as a missing event later.
    Value inited() {
        a->init(Value::record({{"pid", "0123456789abcdef0123456789abcdef0123456789abcdef"}, {"interstitial", true}}));
        return args_of(*plug, "init").at(0);
    }
};

TEST_F(Appodeal, IsTheRegistrysAppodealAdapter) {
    with_plugin("play", kPlugin);
    auto rec = lib_ads::load_adapter("appodeal");
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->provider, "appodeal");
    // Called through the registry's record, so the call on `plug` proves that the record leads to
    // this plug-in and not just that the provider's name matches.
    rec->init(Value::record({{"pid", "app-key-1"}}));
    EXPECT_EQ(plug->calls_of("init").size(), 1u) << "the vendor's plug-in";
    for (auto m : {"init", "load_interstitial", "show_interstitial", "load_banner", "hide_banner",
                   "load_rewarded_video", "show_rewarded_video", "is_rewarded_video_ready"})
        EXPECT_TRUE(lib_ads::offers(*rec, m)) << m;
    // The core's destroying hide falls back to hide_banner; no skippable video, panel or system events.
    for (auto m :
         {"destroy_banner", "load_video", "show_video", "load_panel", "show_panel", "hide_panel", "onSystemEvent"})
        EXPECT_FALSE(lib_ads::offers(*rec, m)) << m;
}

// --- Init ------------------------------------------------------------------------------------------

struct TypesCase {
    const char* flags;  // init_params beside the pid
    const char* types;  // supportedAdTypes as JSON, "" when none is given
};

// GoogleTest prints a parameter through this, so a failing case shows its flags instead of raw
// bytes.
void PrintTo(const TypesCase& c, std::ostream* os) { *os << c.flags; }

struct AppodealTypes : Appodeal, ::testing::WithParamInterface<TypesCase> {};

// The flags become a list of ad types in a fixed order, whatever order they were given in:
// {rewarded_video, interstitial} gives ["interstitial", "rewardedVideo"]. When no flag counts, the
// key is left out of the options altogether, not set to an empty list.
TEST_P(AppodealTypes, InitGivesTheListenerAndTheOptions) {
    make();
    Value params = eng::parse_json(GetParam().flags);
    // Added here so that the table holds nothing but the flags under test.
    params.set("pid", "app-key-1");
    a->init(params);
    const auto calls = plug->calls_of("init");
    ASSERT_EQ(calls.size(), 1u);
    const Value args = calls[0]["args"];
    ASSERT_EQ(args.size(), 2u);
    // The simulated plug-in records a function argument as this text; the function itself is
    // fetched with last_callbacks().
    EXPECT_EQ(args.at(0), Value("<callback>"));
    Value want = Value::record({{"appKey", "app-key-1"}, {"testMode", false}, {"autoCacheAds", true}});
    // Compares whole records, so an unexpected supportedAdTypes fails just as a missing one does.
    if (*GetParam().types) want.set("supportedAdTypes", eng::parse_json(GetParam().types));
    EXPECT_EQ(args.at(1), want);
    EXPECT_EQ(take_logs("", "appodeal").analytics, std::vector<std::string>{"init"});
}

INSTANTIATE_TEST_SUITE_P(
    Flags, AppodealTypes,
    ::testing::Values(TypesCase{R"({"rewarded_video": true, "interstitial": true, "banner": true})",
                                R"(["banner", "interstitial", "rewardedVideo"])"},
                      TypesCase{R"({"rewarded_video": true, "interstitial": true})",
                                R"(["interstitial", "rewardedVideo"])"},
                      TypesCase{R"({})", ""},
                      // Types the core may flag but this network does not serve, and flags that are
                      // not the boolean true.
                      TypesCase{R"({"interstitial_video": true, "panel": true, "banner": "yes"})", ""}));

TEST_F(Appodeal, TheTypesAreDumpedAndTestModeFollowsTheSetting) {
    make();
    settings().set("ads_test_mode", true);
    // Throws away earlier output, so the dump searched for below can only come from this init.
    eng::console().take();
    a->init(Value::record({{"pid", "k"}, {"banner", true}}));
    EXPECT_EQ(args_of(*plug, "init").at(0).at(1)["testMode"], Value(true));
    const auto lines = eng::console().take();
    bool dumped = false;
    // The list is printed with positions from 1, so a single type appears as [1]. The loop
    // searches all lines, since the dump need not be the last thing written.
    for (const auto& l : lines) dumped = dumped || l.find("supported ad types:    [1] => banner") != std::string::npos;
    EXPECT_TRUE(dumped);
}

// Init counts as done even when it had no key to give: `initialized` becomes true, the plug-in is
// not called and no analytics are sent. A later init with a good key is then ignored, so a caller
// has just one chance to pass it.
TEST_F(Appodeal, AFirstInitWithoutAKeyIsTheOnlyOne) {
    make();
    a->init(Value::record({{"interstitial", true}}));
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    a->init(Value::record({{"pid", "app-key-1"}, {"interstitial", true}}));
    EXPECT_TRUE(args_of(*plug, "init").empty()) << "no later init repairs it";
    EXPECT_TRUE(take_logs("", "appodeal").analytics.empty());
    // Loads still ask the plug-in.
    cached = {"interstitial"};
    // Init is no precondition for a load: the adapter asks the plug-in and passes on its yes.
    a->load_interstitial();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["success"], Value(true));

    // The usual case, a good init followed by one with another key. The plug-in and the analytics
    // see the first only.
    make();
    inited();
    a->init(Value::record({{"pid", "another"}, {"banner", true}}));
    EXPECT_EQ(args_of(*plug, "init").size(), 1u);
    auto logs = take_logs("LIB_ADS_APPODEAL", "appodeal");
    EXPECT_EQ(logs.analytics, std::vector<std::string>{"init"});
    // Both calls write this line, so it shows that init was called, not that it took effect.
    EXPECT_EQ(std::count(logs.debug.begin(), logs.debug.end(), "init"), 2);
}

// --- Loads: answered inside the call ---------------------------------------------------------------

struct LoadCase {
    const char* member;
    const char* type;  // the plug-in's name of the ad type
    const char* event;
    // A load answers with "preload" for the two full-screen types but with "show" for a banner,
    // because loading a banner also puts it on screen.
    const char* action;
    const char* analytics;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.member; }

// Combined with the Boolean below: three members, each with and without an ad held, make six runs.
struct AppodealLoad : Appodeal, ::testing::WithParamInterface<std::tuple<LoadCase, bool>> {
    // Each parameter names its member as text, which is turned into a call here. A name not in
    // this list would load nothing and fail at the count of events heard.
    void load() {
        const std::string m = std::get<0>(GetParam()).member;
        const Value hook = Value::record({{"p", "appodeal"}, {"pid", "app-key-1"}});
        if (m == "load_interstitial") a->load_interstitial(hook);
        if (m == "load_rewarded_video") a->load_rewarded_video(hook);
        if (m == "load_banner") a->load_banner(hook);
    }
};

// The answer must arrive while the load is still on the stack. Callers depend on this: the core's
// walk can move on to the next network inside the call, so an answer put off to a later tick would
// change that order.
TEST_P(AppodealLoad, TheAnswerIsDispatchedBeforeTheLoadReturns) {
    const auto& [c, held] = GetParam();
    make();
    inited();
    take_logs("", "");
    if (held) cached = {c.type};
    // True just while load() runs. The listener notes its value at each event, so {true} means one
    // answer and inside the call; a late answer would leave the list empty at the check or note
    // false.
    bool inside = false;
    std::vector<bool> heard_inside;
    eng::rt().events.add(c.event,
                         std::function<void(const Value&)>([&](const Value&) { heard_inside.push_back(inside); }));
    inside = true;
    load();
    inside = false;
    EXPECT_EQ(heard_inside, std::vector<bool>{true});
    ASSERT_EQ(heard.size(), 1u);
    // Made by the adapter itself: no plug-in event behind it, no info.
    EXPECT_EQ(heard[0],
              Value::record({{"name", c.event}, {"action", c.action}, {"success", held}, {"provider", "appodeal"}}));
    // Only the first question is checked, as a banner that is held is asked about a second time by
    // its show.
    EXPECT_EQ(plug->calls_of("isLoaded").at(0)["args"].at(0), Value(c.type));
    EXPECT_TRUE(plug->calls_of("load").empty()) << "the plug-in caches by itself";
    EXPECT_EQ(take_logs("", "appodeal").analytics, std::vector<std::string>{c.analytics});
}

INSTANTIATE_TEST_SUITE_P(
    Types, AppodealLoad,
    ::testing::Combine(::testing::Values(LoadCase{"load_interstitial", "interstitial", "interstitial_event", "preload",
                                                  "interstitial_load"},
                                         LoadCase{"load_rewarded_video", "rewardedVideo", "video_event", "preload",
                                                  "rewarded_load"},
                                         LoadCase{"load_banner", "banner", "banner_event", "show", "banner_load"}),
                       ::testing::Bool()));

// Follows load_banner through: ask with the options, then show_banner, which asks again and shows,
// and only then the answer. Whoever hears success may therefore take the banner as already shown.
TEST_F(Appodeal, ALoadedBannerIsShownBeforeTheAnswer) {
    make();
    inited();
    cached = {"banner"};
    // Notes how many shows had been made when the event arrived: "1" means the show came first,
    // "0" would mean the answer did.
    std::vector<std::string> shows_at_answer;
    eng::rt().events.add("banner_event", std::function<void(const Value&)>([&](const Value&) {
                             shows_at_answer.push_back(std::to_string(plug->calls_of("show").size()));
                         }));
    // Only yAlign goes on into the options; the provider entry of the hook stays behind.
    a->load_banner(Value::record({{"p", "appodeal"}, {"yAlign", "bottom"}}));
    EXPECT_EQ(shows_at_answer, std::vector<std::string>{"1"});
    // The load asks with the options, the show's own question without them.
    EXPECT_EQ(
        args_of(*plug, "isLoaded"),
        (std::vector<Value>{Value::list({"banner", Value::record({{"yAlign", "bottom"}})}), Value::list({"banner"})}));
    EXPECT_EQ(args_of(*plug, "show"),
              std::vector<Value>{Value::list({"banner", Value::record({{"yAlign", "bottom"}})})});

    // No hook, or none naming yAlign: "top"; nothing cached: no show, a debug line.
    a->show_banner();
    EXPECT_EQ(args_of(*plug, "show").back(), Value::list({"banner", Value::record({{"yAlign", "top"}})}));
    cached.clear();
    take_logs("", "");
    a->load_banner();
    EXPECT_EQ(args_of(*plug, "isLoaded").back(), Value::list({"banner", Value::record({{"yAlign", "top"}})}));
    // One show from the load and one from the direct call above; the failed load adds none.
    EXPECT_EQ(args_of(*plug, "show").size(), 2u);
    EXPECT_TRUE(take_logs("LIB_ADS_APPODEAL", "").wrote("banner not available - load"));
    EXPECT_EQ(heard.back()["success"], Value(false));
}

// --- Shows ------------------------------------------------------------------------------------------

TEST_F(Appodeal, ShowsAskReadinessFirst) {
    // With nothing cached each show ends after its question: a debug line, no plug-in show and no
    // ad event. A caller therefore hears nothing back from a show that did not happen.
    make();
    inited();
    take_logs("", "");
    a->show_interstitial();
    a->show_rewarded_video();
    a->show_banner();
    EXPECT_TRUE(plug->calls_of("show").empty());
    EXPECT_TRUE(heard.empty());
    auto logs = take_logs("LIB_ADS_APPODEAL", "appodeal");
    for (auto line : {"interstitial not available", "rewardedVideo not available", "banner not available - show"})
        EXPECT_TRUE(logs.wrote(line)) << line;
    // The attempt is what is counted, since both entries appear although nothing was shown. A
    // banner show leaves none.
    EXPECT_EQ(logs.analytics, (std::vector<std::string>{"interstitial_show", "rewarded_show"}));

    cached = {"interstitial", "rewardedVideo"};
    a->show_interstitial();
    a->show_rewarded_video();
    // Hiding asks nothing first, and the hook given to it is not passed on.
    a->hide_banner(Value::record({{"p", "appodeal"}}));
    EXPECT_EQ(args_of(*plug, "show"),
              (std::vector<Value>{Value::list({"interstitial"}), Value::list({"rewardedVideo"})}));
    EXPECT_EQ(args_of(*plug, "hide"), std::vector<Value>{Value::list({"banner"})});
    EXPECT_TRUE(heard.empty()) << "the displays come from the plug-in's listener";
}

// No init is made here: the question goes straight to the plug-in. It is asked anew each time,
// hence two isLoaded calls, and the second answer follows the change in `cached`.
TEST_F(Appodeal, RewardedReadinessIsThePluginsAnswer) {
    make();
    EXPECT_FALSE(a->is_rewarded_video_ready());
    cached = {"rewardedVideo"};
    EXPECT_TRUE(a->is_rewarded_video_ready());
    auto logs = take_logs("LIB_ADS_APPODEAL", "");
    EXPECT_TRUE(logs.wrote("is_rewarded_video_ready: false"));
    EXPECT_TRUE(logs.wrote("is_rewarded_video_ready: true"));
    EXPECT_EQ(args_of(*plug, "isLoaded"),
              (std::vector<Value>{Value::list({"rewardedVideo"}), Value::list({"rewardedVideo"})}));
}

TEST_F(Appodeal, WithoutThePluginLoadsAnswerNoAdAndNothingBreaks) {
    // Uses made_on directly, because make() would install the plug-in.
    a = made_on("play", "", lib_ads_appodeal::make);
    EXPECT_FALSE(a->plugin());
    a->init(Value::record({{"pid", "k"}, {"interstitial", true}}));
    a->load_interstitial();
    a->load_rewarded_video();
    a->load_banner();
    a->show_interstitial();
    a->show_rewarded_video();
    a->hide_banner();
    EXPECT_FALSE(a->is_rewarded_video_ready());
    // One answer for each of the three loads, all negative, so a walk waiting on this network can
    // move on. The shows, the hide and the readiness question send no events.
    ASSERT_EQ(heard.size(), 3u);
    for (const auto& e : heard) EXPECT_EQ(e["success"], Value(false));
    EXPECT_TRUE(plug->calls().empty());

    // A plug-in lacking a function: a debug line, and a readiness question answers false.
    a = made_on("play", kPlugin, lib_ads_appodeal::make, eng::parse_json(R"({"functions": {"init": {}}})"));
    a->load_interstitial();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["success"], Value(false));
    EXPECT_TRUE(take_logs("LIB_ADS_APPODEAL", "").wrote("plug-in has no isLoaded"));
}

// --- Events by phase --------------------------------------------------------------------------------

// The listener's table, as the network documents it ("status" is the plug-in's phase here).
const std::vector<Row> kRows = {
    {"interstitial", "loaded", "interstitial_loaded", ""},
    {"interstitial", "failed", "interstitial_noads", ""},
    {"interstitial", "displayed", "interstitial_displayed", "interstitial_event", "displayed"},
    {"interstitial", "closed", "interstitial_closed", "interstitial_event", "closed"},
    {"interstitial", "clicked", "interstitial_clicked", ""},
    {"rewardedVideo", "loaded", "rewarded_loaded", ""},
    {"rewardedVideo", "failed", "rewarded_noads", ""},
    {"rewardedVideo", "playbackBegan", "rewarded_displayed", "video_event", "displayed"},
    {"rewardedVideo", "playbackEnded", "rewarded_finished", "video_event", "playback_ended", true},
    {"rewardedVideo", "clicked", "rewarded_clicked", ""},
    {"banner", "loaded", "banner_loaded", ""},
    {"banner", "failed", "banner_noads", ""},
    {"banner", "clicked", "banner_clicked", ""},
};

// Runs each row of the table through the listener and compares complete records.
// rewardedVideo/playbackEnded, for instance, logs "rewarded_finished" and sends "video_event" with
// action "playback_ended", success true, the provider, the event as received under _event, and the
// data.
TEST_F(Appodeal, EveryPhaseGivesItsAnalyticsActionAndAdEvent) {
    make();
    inited();
    take_logs("", "");
    // Sent with each phase, so the absence of a top-level "data" in the other events means that
    // the adapter left it out, not that there was none.
    const Value data = Value::record({{"amount", 1}, {"name", "coins"}});
    for (const Row& r : kRows) {
        // Without this the events of earlier rows would add up and break the count of one.
        heard.clear();
        phase(r.type, r.status, data);
        const std::string label = std::string(r.type) + "/" + r.status;
        EXPECT_EQ(take_logs("", "appodeal").analytics, std::vector<std::string>{r.analytics}) << label;
        // Rows with an empty event name end in analytics. Loads and failures are among them
        // because each load has already answered by itself; an ad event from here would be a
        // second answer.
        if (!*r.event) {
            EXPECT_TRUE(heard.empty()) << label;
            continue;
        }
        ASSERT_EQ(heard.size(), 1u) << label;
        Value want = Value::record({{"name", r.event}, {"action", r.action}});
        // Displayed and closed have no outcome, so the key is left out for them, not set to false.
        if (r.success) want.set("success", *r.success);
        want.set("provider", "appodeal");
        want.set("_event", Value::record({{"type", r.type}, {"phase", r.status}, {"data", data}}));
        // Only a finished rewarded video passes the plug-in's data on.
        if (std::string(r.status) == "playbackEnded") want.set("data", data);
        EXPECT_EQ(heard[0], want) << label;
    }
}

// Whatever does not match type and phase together is dropped without a trace in events or
// analytics. A phase known for one type is no use under another: "playbackEnded" counts for
// rewardedVideo, but not for interstitial.
TEST_F(Appodeal, InitPhasesAndPhasesOutsideTheTableGiveNothing) {
    make();
    inited();
    take_logs("", "");
    // The init phase is ignored whatever the type, including an empty or unknown one.
    for (auto type : {"interstitial", "rewardedVideo", "banner", "", "native"}) phase(type, "init");
    // Phases of the template's networks, and Appodeal's phases under the wrong type.
    for (auto [type, ph] : std::vector<std::pair<const char*, const char*>>{{"interstitial", "opened"},
                                                                            {"interstitial", "noads"},
                                                                            {"rewardedVideo", "closed"},
                                                                            {"rewardedVideo", "displayed"},
                                                                            {"banner", "displayed"},
                                                                            {"banner", "closed"},
                                                                            {"native", "loaded"},
                                                                            {"interstitial", "playbackEnded"}})
        phase(type, ph);
    // Malformed events: a plain string instead of a record, then a record whose type is a number
    // and whose phase is a list. The listener has to get through both without failing.
    listener(Value("not a record"));
    listener(Value::record({{"type", 7}, {"phase", Value::list({"loaded"})}}));
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(take_logs("", "appodeal").analytics.empty());
}

TEST_F(Appodeal, TheListenerDumpsEachEventBetweenRules) {
    make();
    inited();
    eng::console().take();
    phase("interstitial", "clicked");
    const auto lines = eng::console().take();
    // Beginning of a line the adapter wrote through its tag. The loop keeps those lines and cuts
    // each one after "): ", so only the message is left to compare.
    const std::string rule = std::string(lib_ads_appodeal::kTag) + " (";
    std::vector<std::string> debug;
    for (const auto& l : lines)
        if (l.rfind(rule, 0) == 0) debug.push_back(l.substr(l.find("): ") + 3));
    // Two at least, so that the first and the last rule are different lines; with a single line
    // both checks below would pass on the same one.
    ASSERT_GE(debug.size(), 2u);
    EXPECT_EQ(debug.front(), std::string(38, '-'));
    EXPECT_EQ(debug.back(), std::string(38, '-'));
    bool titled = false;
    // Searched for in the whole output, with or without the tag.
    for (const auto& l : lines) titled = titled || l.find("APPODEAL ADS EVENT:") != std::string::npos;
    EXPECT_TRUE(titled);
}

// The plug-in keeps the callback for as long as it likes, so the callback must not keep the
// adapter alive and must notice when it is gone.
TEST_F(Appodeal, TheListenerOutlivesNoAdapter) {
    make();
    inited();
    // Fetched before the reset, so it is a listener that worked for a live adapter.
    auto cbs = plug->last_callbacks("init");
    ASSERT_EQ(cbs.size(), 1u);
    a.reset();
    // "displayed" is chosen because a live adapter would turn it into an interstitial_event; with
    // a phase that gives analytics only, `heard` would be empty in any case.
    cbs[0](Value::record({{"type", "interstitial"}, {"phase", "displayed"}}));
    EXPECT_TRUE(heard.empty());
}

// --- The debug panel -------------------------------------------------------------------------------

const char* kKey = "e3692f09e2e8c662248b483b7ffc050fec94dbca3a0aac36";

// The column starts 15 below the group's origin. Rows are 25 apart and a new group leaves 50:
// banners at 65, 90, 115 and 140, then interstitials from 190. The group is moved to (10, 20) as a
// whole, while the labels' own coordinates do not change.
TEST_F(Appodeal, ThePanelIsOneColumnInFourGroups) {
    make();
    ASSERT_TRUE(lib_ads::offers(*a, "test"));
    auto group = a->test(10, 20);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->x, 10);
    EXPECT_EQ(group->y, 20);
    using L = panel_kit::Label;
    EXPECT_EQ(panel_kit::labels(group), (std::vector<L>{{"Init", 75, 15},
                                                        {"Load banner", 75, 65},
                                                        {"Show banner", 75, 90},
                                                        {"Hide banner", 75, 115},
                                                        {"Banner ready", 75, 140},
                                                        {"Load interstitial", 75, 190},
                                                        {"Show interstitial", 75, 215},
                                                        {"Interstitial ready", 75, 240},
                                                        {"Load rewarded", 75, 290},
                                                        {"Show rewarded", 75, 315},
                                                        {"Rewarded ready", 75, 340}}));
    EXPECT_TRUE(take_logs("LIB_ADS_APPODEAL", "").wrote("Generate test buttons"));
}

// Where Init's key comes from: the parameter file's appodeal record, else the setting; a key that
// is not 48 lower-case hexadecimal digits is none, and Init then spends nothing.
struct KeyCase {
    const char* label;
    const char* file_key;     // the appodeal record's app_key; nullptr: no parameter file at all
    const char* setting_key;  // ads_appodeal_debug_app_key; nullptr: unset
    const char* used;         // the appKey given to the plug-in; "": no init
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.label; }

struct AppodealPanelKey : Appodeal, ::testing::WithParamInterface<KeyCase> {};

// Presses Init with a key from each source. A usable key reaches the plug-in as appKey; with none
// the press has to end before the adapter's init, since that init would count as done even without
// a key.
TEST_P(AppodealPanelKey, InitTakesTheDebugAppKey) {
    const KeyCase& c = GetParam();
    make();
    // Three cases in one pointer: null installs no parameters, an empty string installs them
    // without an appodeal record, and other text becomes the record's app_key.
    if (c.file_key) {
        Value params = panel_kit::sample_params();
        Value play = params["play"];
        Value rec = play["appodeal"];
        rec.set("app_key", c.file_key);
        play.set("appodeal", rec);
        // A target without the provider's entry gives an empty record.
        if (!*c.file_key) play.erase("appodeal");
        params.set("play", play);
        panel_kit::use_params(params);
    }
    if (c.setting_key) settings().set("ads_appodeal_debug_app_key", c.setting_key);
    auto group = a->test(0, 0);
    ASSERT_TRUE(group) << "built without the parameter module";
    ASSERT_TRUE(panel_kit::press(group, "Init"));
    const auto inits = args_of(*plug, "init");
    if (!*c.used) {
        EXPECT_TRUE(inits.empty());
        // Still unset, so a later press with a usable key can initialise. Compare
        // AFirstInitWithoutAKeyIsTheOnlyOne, where a direct call uses up the chance.
        EXPECT_FALSE(a->initialized.has_value()) << "the one initialisation is not spent";
        return;
    }
    ASSERT_EQ(inits.size(), 1u);
    // No type flags: no supported types are given.
    EXPECT_EQ(inits[0].at(1), Value::record({{"appKey", c.used}, {"testMode", false}, {"autoCacheAds", true}}));
    // The key is never printed.
    for (const auto& line : eng::console().take()) EXPECT_EQ(line.find(c.used), std::string::npos) << line;
}

// The first two cases settle the order: the file's key is used with or without a setting beside
// it. The last two each break one part of the rule: the same key in upper case, and one cut to its
// first 16 digits. Both leave the plug-in without an init.
INSTANTIATE_TEST_SUITE_P(
    Sources, AppodealPanelKey,
    ::testing::Values(
        KeyCase{"the file's record", kKey, nullptr, kKey},
        KeyCase{"the file before the setting", kKey, "0123456789abcdef0123456789abcdef0123456789abcdef", kKey},
        KeyCase{"the setting without a file", nullptr, "0123456789abcdef0123456789abcdef0123456789abcdef",
                "0123456789abcdef0123456789abcdef0123456789abcdef"},
        KeyCase{"the setting when the file has no appodeal record", "",
                "0123456789abcdef0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdef0123456789abcdef"},
        KeyCase{"neither", nullptr, nullptr, ""},
        KeyCase{"upper-case digits", "E3692F09E2E8C662248B483B7FFC050FEC94DBCA3A0AAC36", nullptr, ""},
        KeyCase{"too short", "e3692f09e2e8c662", nullptr, ""}));

// Presses the buttons one after another on one panel, with nothing cached at first, so that the
// three show buttons stop at their question. No init has been made, so the buttons do not depend
// on it.
TEST_F(Appodeal, EachPanelButtonMakesItsCall) {
    struct Press {
        const char* label;
        std::vector<Value> calls;  // {function, args} of the plug-in
        const char* line;          // a debug line it writes, "" none asked for
    };
    const Value top = Value::record({{"yAlign", "top"}});
    // Puts a function name and its arguments into one value, so that expected and recorded calls
    // can be compared as lists.
    const auto call = [](const char* fn, Value args) { return Value::list({fn, std::move(args)}); };
    const std::vector<Press> presses = {
        {"Load banner", {call("isLoaded", Value::list({"banner", top}))}, "banner not available - load"},
        {"Show banner", {call("isLoaded", Value::list({"banner"}))}, "banner not available - show"},
        {"Hide banner", {call("hide", Value::list({"banner"}))}, ""},
        {"Banner ready", {call("isLoaded", Value::list({"banner"}))}, "banner ready: false"},
        {"Load interstitial", {call("isLoaded", Value::list({"interstitial"}))}, ""},
        {"Show interstitial", {call("isLoaded", Value::list({"interstitial"}))}, "interstitial not available"},
        {"Interstitial ready", {call("isLoaded", Value::list({"interstitial"}))}, "interstitial ready: false"},
        {"Load rewarded", {call("isLoaded", Value::list({"rewardedVideo"}))}, ""},
        {"Show rewarded", {call("isLoaded", Value::list({"rewardedVideo"}))}, "rewardedVideo not available"},
        {"Rewarded ready", {call("isLoaded", Value::list({"rewardedVideo"}))}, "is_rewarded_video_ready: false"},
    };
    make();
    auto group = a->test(0, 0);
    for (const auto& p : presses) {
        // Marks where the record stood before the press; the calls from there on belong to this
        // button alone.
        const size_t before = plug->calls().size();
        ASSERT_TRUE(panel_kit::press(group, p.label));
        std::vector<Value> made;
        for (size_t i = before; i < plug->calls().size(); ++i)
            made.push_back(call(plug->calls()[i]["function"].as_text().c_str(), plug->calls()[i]["args"]));
        EXPECT_EQ(made, p.calls) << p.label;
        if (*p.line) {
            EXPECT_TRUE(take_logs("LIB_ADS_APPODEAL", "").wrote(p.line)) << p.label;
        }
    }
    // The loads answer as ever; with everything cached the shows show.
    EXPECT_EQ(heard.size(), 3u);
    // The same panel again, now with ads held. The buttons work on the adapter's present state, so
    // the panel need not be rebuilt.
    cached = {"banner", "interstitial", "rewardedVideo"};
    for (auto label : {"Show banner", "Show interstitial", "Show rewarded"}) panel_kit::press(group, label);
    EXPECT_EQ(args_of(*plug, "show"), (std::vector<Value>{Value::list({"banner", top}), Value::list({"interstitial"}),
                                                          Value::list({"rewardedVideo"})}));
}

// Buttons can stay on screen after the adapter is gone. Each press must find that out and do
// nothing; on a live adapter "Load interstitial" and "Show banner" would each have asked isLoaded.
TEST_F(Appodeal, APanelOutlivingItsAdapterDoesNothing) {
    make();
    auto group = a->test(0, 0);
    a.reset();
    for (auto label : {"Init", "Load interstitial", "Show banner"}) panel_kit::press(group, label);
    EXPECT_TRUE(plug->calls().empty());
    EXPECT_TRUE(heard.empty());
}

// --- The real core under the provider mode "appodeal" ----------------------------------------------

struct AppodealCore : Appodeal {
    // The load members' calls, each noting whether the core's call was still running when the
    // answer arrived.
    std::vector<std::string> answers;
    // Above zero while Appodeal's interstitial load is on the stack. Other handlers read it to
    // tell whether they were reached from inside that call.
    int depth = 0;
    // The loads of both networks in the order they began, with a note on those that started within
    // Appodeal's.
    std::vector<std::string> loads;

    // The registry's Appodeal adapter, its loads wrapped to see the answer arrive inside them.
    void run(const Value& doc, double ms, bool banners = false) {
        // Everything up to run_core is preparation and has to be finished before it, because the
        // loads and their answers happen while the core runs.
        with_plugin("play", kPlugin);
        settings().set("ads_provider_mode", "appodeal");
        // The banner unit is switched on only for the test that needs it; the others leave the
        // setting alone.
        if (banners) settings().set("banners_disabled", false);
        // The same answer as in make(), repeated because this path installs the plug-in without
        // going through it.
        plug->set_handler("isLoaded", [this](const eng::PluginArgs& args) {
            return Value(cached.count(args.at(0).value.as_text()) != 0);
        });
        // A second network for the walk to move on to. Its load is noted and returns nothing, and
        // no event follows, so the walk stays there waiting.
        auto cb = std::make_shared<eng::SimulatedPlugin>();
        eng::install_plugin("plugin.kavuro.lib_ads.chartboost", cb);
        cb->set_handler("load", [this](const eng::PluginArgs&) {
            loads.push_back(depth ? "chartboost inside appodeal's load" : "chartboost");
            return Value();
        });
        // The core gets a copy of the adapter's base part, in which one member is replaced. The
        // other copied members still lead to the real adapter, and the new one holds it by shared
        // pointer. `a` is kept too, so that a test can check that the factory ran.
        lib_ads::install_adapter("appodeal", [this] {
            auto real = lib_ads_appodeal::make();
            a = real;
            auto wrapped = std::make_shared<lib_ads::Adapter>(*real);
            wrapped->load_interstitial = [this, real](const Value& hook) {
                loads.push_back("appodeal");
                // Raised before the real load and lowered after it, so that whatever the core does
                // in response falls between the two.
                ++depth;
                real->load_interstitial(hook);
                --depth;
            };
            return wrapped;
        });
        // Added before the core starts, or the answers given during its first loads would be
        // missed.
        for (auto name : {"interstitial_event", "video_event"})
            eng::rt().events.add(name, std::function<void(const Value&)>([this](const Value& e) {
                                     // Leaves out displays and closings; what remains is one entry
                                     // for each load answer, such as "appodeal interstitial_event
                                     // inside".
                                     if (e["action"] == Value("preload"))
                                         answers.push_back(e["provider"].as_text() + " " + e["name"].as_text() +
                                                           (depth ? " inside" : " after"));
                                 }));
        run_core(doc, ms);
    }
    // The rewarded walk writes to the same list, so tests of the interstitial pick out their own
    // entries.
    std::vector<std::string> interstitial_answers() const {
        std::vector<std::string> out;
        for (const auto& s : answers)
            if (s.find("interstitial_event") != std::string::npos) out.push_back(s);
        return out;
    }
    // Positions count from 1, as the road map's counter does, while the vector counts from 0:
    // position 1 is hooks.at(0). The reference points into the global state, so it must not be
    // kept across another run().
    static const Value& interstitial_hook(int position) {
        return lib_ads::state().road_map.at(lib_ads::Unit::interstitial).hooks.at(size_t(position - 1));
    }
};

// Two walks in one document: interstitials go to Appodeal first and Chartboost second, and the
// rewarded video has Appodeal alone. The second Appodeal entry has a pid of its own to show that
// it is not used, since the network is initialised once with the key of the first.
const char* kDoc = R"({"a": "mivoria", "h": "new_patient", "s": {"play": [
    {"p": "appodeal", "pid": "0123456789abcdef0123456789abcdef0123456789abcdef", "ty": "interstitial", "pr": 1,
     "v": "3", "s": 1},
    {"p": "appodeal", "pid": "ignored", "ty": "rewarded_video", "pr": 1, "v": "3"},
    {"p": "chartboost", "pid": "cb-app", "sid": "cb-signature", "ty": "interstitial", "pr": 2, "v": "3"}]}})";

// The successful path from load to close. The load is answered yes inside the call, the first hook
// takes it, and the walk stops there, so Chartboost is never loaded. The show then goes to
// Appodeal, and the plug-in's own phases report the display and the closing.
TEST_F(AppodealCore, ACachedInterstitialIsTakenInsideTheLoadAndShown) {
    cached = {"interstitial"};
    run(eng::parse_json(kDoc), 15000);
    ASSERT_TRUE(a);
    // Init with the first hook's key and the types of every Appodeal hook.
    ASSERT_EQ(args_of(*plug, "init").size(), 1u);
    EXPECT_EQ(args_of(*plug, "init")[0].at(1)["supportedAdTypes"], Value::list({"interstitial", "rewardedVideo"}));
    EXPECT_EQ(args_of(*plug, "init")[0].at(1)["appKey"], Value("0123456789abcdef0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(loads, std::vector<std::string>{"appodeal"});
    EXPECT_EQ(interstitial_answers(), std::vector<std::string>{"appodeal interstitial_event inside"});
    EXPECT_EQ(interstitial_hook(1)["success"], Value(true));

    EXPECT_TRUE(lib_ads::show_interstitial(Value("new_patient")));
    EXPECT_EQ(args_of(*plug, "show"), std::vector<Value>{Value::list({"interstitial"})});
    std::vector<Value> core;
    eng::rt().events.add("interstitialClose",
                         std::function<void(const Value&)>([&](const Value& e) { core.push_back(e); }));
    // The show itself sends no events, so the test plays the plug-in's part. "displayed" raises
    // the hook's count to 1, and "closed" gives the core's one interstitialClose.
    phase("interstitial", "displayed");
    phase("interstitial", "closed");
    EXPECT_EQ(core.size(), 1u);
    EXPECT_EQ(interstitial_hook(1)["displayed"], Value(1));
}

TEST_F(AppodealCore, NothingCachedMovesTheWalkOnBeforeTheLoadReturns) {
    run(eng::parse_json(kDoc), 15000);
    ASSERT_TRUE(a);
    // Appodeal's "no" arrives inside its load call; the core takes it, passes on to Chartboost and
    // calls its load, all before Appodeal's load call has returned.
    ASSERT_GE(loads.size(), 2u);
    EXPECT_EQ(loads[0], "appodeal");
    EXPECT_EQ(loads[1], "chartboost inside appodeal's load");
    EXPECT_EQ(interstitial_answers().at(0), "appodeal interstitial_event inside");
    EXPECT_EQ(interstitial_hook(1)["success"], Value(false));
    // The walk has moved to position 2 and waits there, as the simulated Chartboost gives no
    // answer. With one hook refused and the other still open, the show below has nothing to offer.
    EXPECT_EQ(lib_ads::state().road_map.at(lib_ads::Unit::interstitial).counter, 2);
    EXPECT_FALSE(lib_ads::show_interstitial(Value("new_patient")));
    EXPECT_TRUE(args_of(*plug, "show").empty());
}

TEST_F(AppodealCore, ARewardedVideoIsReadyFromTheInsideAnswer) {
    cached = {"rewardedVideo"};
    run(eng::parse_json(kDoc), 15000);
    ASSERT_TRUE(a);
    // The rewarded walk's own load call is not wrapped: its answer counts all the same.
    EXPECT_NE(std::find(answers.begin(), answers.end(), "appodeal video_event after"), answers.end());
    EXPECT_TRUE(lib_ads::is_video_ready().ready);
    lib_ads::show_video();
    EXPECT_EQ(args_of(*plug, "show").back(), Value::list({"rewardedVideo"}));
}

// Runs the single-hook banner walk twice, with and without an ad. The answer has to be credited to
// the hook being loaded, although it arrives before that load returns.
TEST_F(AppodealCore, ABannerAnswerIsTakenForTheCurrentBannerHook) {
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "none held");
        cached.clear();
        // Has to be set before run(), because the banner is loaded while the core runs.
        if (held) cached = {"banner"};
        // The "par" entry is JSON inside a JSON string. The last check on the arguments shows it
        // arriving unpacked: yAlign "bottom" takes the place of the default "top".
        run(eng::parse_json(R"({"a": "mivoria", "h": "new_patient", "s": {"play": [
            {"p": "appodeal", "pid": "0123456789abcdef0123456789abcdef0123456789abcdef", "ty": "banner",
             "pr": 1, "v": "3", "par": "{\"yAlign\": \"bottom\"}"}]}})"),
            5000, /*banners=*/true);
        ASSERT_TRUE(a);
        const auto& rm = lib_ads::state().road_map.at(lib_ads::Unit::banner);
        EXPECT_EQ(rm.hooks.at(0)["success"], Value(held));
        EXPECT_EQ(args_of(*plug, "show").size(), held ? 1u : 0u);
        if (held) {
            EXPECT_EQ(args_of(*plug, "show")[0], Value::list({"banner", Value::record({{"yAlign", "bottom"}})}));
        }
        // Without a banner the rotation comes back to its start inside the load and waits for the
        // next pass: one question only.
        EXPECT_EQ(args_of(*plug, "isLoaded").size(), held ? 2u : 1u);
        EXPECT_EQ(lib_ads::state().preload_timers.count(lib_ads::Unit::banner), held ? 0u : 1u);
    }
}

}  // namespace
