// The AppLovin adapter: its status table through the contract suite (AppLovin's "displayed" and
// "show_video_cancelled", no readiness record), init without ids, the zone of every call, and its
// debug panel.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_applovin.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/panel_presses.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;
using lib_ads_applovin::ApplovinAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::functions;
using adapter_contract::take_logs;

// Passing an empty string where this name is expected gives a test its device without the plug-in;
// see make() in the fixture below.
const std::string kPlugin = "plugin.kavuro.lib_ads.applovin";

// Describes the network to the shared contract suite as data, so the suite needs no AppLovin code
// of its own. A new status means a new row here; a status the adapter must drop belongs in
// `ignored`, where it is checked to stay silent.
adapter_contract::Network applovin_network() {
    adapter_contract::Network n;
    n.name = "Applovin";
    n.target = "itunes";
    n.plugin = kPlugin;
    // Converts the concrete pointer to the base type the suite works with, and builds a new
    // adapter on each call, so no state passes from one case to the next.
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_applovin::make()); };
    // Empty on purpose: this network's init takes no ids from its parameters.
    n.init_params = Value::record();
    n.event_name = "ApplovinEvent";
    n.provider = "applovin";
    // Each row reads: ad type, plug-in status, analytics name, ad event, action, then the success
    // flag where there is one. For example rewardedVideo/show_video_cancelled logs
    // "rewarded_cancelled" and sends "video_event" with action "playback_ended" and success false.
    // Finished, error and cancelled share that action, so success alone tells a rewarded ending
    // from the other two. An empty event name, as for the clicks, means analytics only.
    n.rows = {
        {"interstitial", "loaded", "interstitial_loaded", "interstitial_event", "preload", true},
        {"interstitial", "noads", "interstitial_noads", "interstitial_event", "preload", false, true},
        {"interstitial", "displayed", "interstitial_displayed", "interstitial_event", "displayed"},
        {"interstitial", "closed", "interstitial_closed", "interstitial_event", "closed"},
        {"interstitial", "clicked", "interstitial_clicked", ""},
        {"rewardedVideo", "loaded", "rewarded_loaded", "video_event", "preload", true},
        {"rewardedVideo", "noads", "rewarded_noads", "video_event", "preload", false},
        {"rewardedVideo", "show_video_started", "rewarded_displayed", "video_event", "displayed"},
        {"rewardedVideo", "show_video_finished", "rewarded_finished", "video_event", "playback_ended", true},
        {"rewardedVideo", "show_video_error", "rewarded_error", "video_event", "playback_ended", false},
        {"rewardedVideo", "show_video_cancelled", "rewarded_cancelled", "video_event", "playback_ended", false},
        {"rewardedVideo", "clicked", "rewarded_clicked", ""},
    };
    // AdMob's statuses for the same moments, and the types AppLovin has none of.
    n.ignored = {{"interstitial", "opened"}, {"rewardedVideo", "show_video_aborted"},
                 {"banner", "loaded"},       {"native_ad", "loaded"},
                 {"init", "success"},        {"rewardedVideo", "closed"}};
    return n;
}

INSTANTIATE_TEST_SUITE_P(Applovin, AdapterContract, ::testing::Values(applovin_network()),
                         adapter_contract::network_name);

// Fixture for what the contract suite does not cover. The base class owns the simulated plug-in
// `plug`; `a` is the concrete adapter, so tests can reach members that the base type lacks, such
// as max().
struct Applovin : adapter_contract::NetworkTest {
    std::shared_ptr<ApplovinAdapter> a;

    // Starts over with a new adapter and an empty call record, which is why tests may call it in a
    // loop and still compare the complete list of plug-in calls.
    void make(const std::string& target = "play", bool plugin = true) {
        a = made_on(target, plugin ? kPlugin : "", lib_ads_applovin::make);
    }
};

TEST_F(Applovin, IsTheRegistrysApplovinAdapter) {
    start("play");
    auto rec = lib_ads::load_adapter("applovin");
    ASSERT_TRUE(rec);
    for (auto m : {"init", "load_interstitial", "show_interstitial", "load_rewarded_video", "show_rewarded_video",
                   "is_rewarded_video_ready", "test"})
        EXPECT_TRUE(lib_ads::offers(*rec, m)) << m;
    // "load_video" and "show_video" are also names of plug-in functions, which the adapter reaches
    // through its rewarded members. They must not appear as members of the adapter itself, since
    // there they would announce a second kind of video.
    for (auto m : {"onSystemEvent", "load_video", "show_video", "load_banner", "hide_banner", "load_panel"})
        EXPECT_FALSE(lib_ads::offers(*rec, m)) << m;
}

// The exact list of functions fixes the order as well: debug mode before init, test mode after it.
TEST_F(Applovin, InitTakesNoIdsAndSetsTheTestModeOnEveryTarget) {
    for (const char* target : {"play", "itunes"}) {
        make(target);
        settings().set("ads_test_mode", true);
        // Ends up as the second argument of the plug-in's init, hence {false, true} below; the
        // panel's Init, pressed without a request, gives {false, false}.
        lib_ads_utils::state().gdpr_request = true;
        a->init();
        EXPECT_EQ(functions(*plug), (std::vector<std::string>{"SetDebugMode", "init", "set_test_mode"})) << target;
        EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({false, true})});
        EXPECT_EQ(args_of(*plug, "set_test_mode"), std::vector<Value>{Value::list({true})});
        EXPECT_EQ(eng::rt().events.count("ApplovinEvent"), 1u);
    }
    // The loop left ads_test_mode at true, so the false expected below also relies on make()
    // starting from clean settings.
    make();
    a->init(Value::record({{"pid", "x"}}));
    EXPECT_EQ(args_of(*plug, "set_test_mode"), std::vector<Value>{Value::list({false})}) << "unset counts as false";
}

// The zone is the hook's sid. With no sid, or no hook at all, the plug-in still gets one argument,
// an empty string, and not a shorter list.
TEST_F(Applovin, EveryCallNamesTheHooksZoneOrAnEmptyOne) {
    struct Case {
        const char* name;
        Value hook;
        Value zone;
    };
    const Case cases[] = {
        {"a hook with its zone", Value::record({{"p", "applovin"}, {"sid", "zone-7"}}), Value("zone-7")},
        {"a hook without sid", Value::record({{"p", "applovin"}, {"pid", "app"}}), Value("")},
        {"no hook", Value(), Value("")},
    };
    for (const Case& c : cases) {
        make();
        // A rewarded show asks the plug-in first, so without this answer show_video would not be
        // reached and its zone could not be checked.
        plug->set_result("is_video_loaded", true);
        a->load_interstitial(c.hook);
        a->show_interstitial(c.hook);
        a->load_rewarded_video(c.hook);
        EXPECT_TRUE(a->is_rewarded_video_ready(c.hook));
        a->show_rewarded_video(c.hook);
        for (auto fn : {"load_interstitial", "show_interstitial", "load_video", "show_video"})
            EXPECT_EQ(args_of(*plug, fn), std::vector<Value>{Value::list({c.zone})}) << c.name << " " << fn;
        // The question is put twice, by the readiness call and again inside the show; this looks
        // at the first.
        EXPECT_EQ(args_of(*plug, "is_video_loaded").front(), Value::list({c.zone})) << c.name;
        // Four entries for five calls: asking for readiness leaves no analytics.
        EXPECT_EQ(
            take_logs("", "applovin").analytics,
            (std::vector<std::string>{"interstitial_load", "interstitial_show", "rewarded_load", "rewarded_show"}))
            << c.name;
    }
}

// No answer is scripted for is_video_loaded here, and that has to count as "not ready": the show
// stops after the question and leaves only log lines.
TEST_F(Applovin, ARewardedShowWithNothingReadyIsALogLine) {
    make();
    a->show_rewarded_video(Value::record({{"sid", "zone-7"}}));
    EXPECT_TRUE(args_of(*plug, "show_video").empty());
    auto logs = take_logs("LIB_ADS_APPLOVIN", "applovin");
    EXPECT_TRUE(logs.wrote("Rewarded not ready"));
    EXPECT_TRUE(logs.wrote("is_rewarded_video_ready: false"));
    // The readiness is the plug-in's alone: a loaded answer sets no record.
    a->init();
    emit("ApplovinEvent", "applovin", "rewardedVideo", "loaded");
    EXPECT_FALSE(a->rewarded_video_preloaded.has_value());
    EXPECT_FALSE(a->is_rewarded_video_ready());
}

// Every member must be callable on a target without the plug-in. The event listener is still
// registered by init, but nothing reaches `plug`.
TEST_F(Applovin, WithoutAPluginOnlyLogsAndMaxIsReadOnce) {
    make("calvina", false);
    EXPECT_EQ(a->native_side(), NetworkAdapter::Side::none);
    EXPECT_FALSE(a->max());
    a->init();
    a->load_interstitial(Value::record({{"sid", "z"}}));
    a->show_rewarded_video(Value::record({{"sid", "z"}}));
    EXPECT_TRUE(plug->calls().empty());
    EXPECT_EQ(eng::rt().events.count("ApplovinEvent"), 1u);
    // Changed after max() has already answered false. The existing adapter keeps that answer,
    // while one made afterwards sees true, so a setting has to be in place before the adapter is
    // made.
    settings().set("applovin_max", true);
    EXPECT_FALSE(a->max());
    EXPECT_TRUE(lib_ads_applovin::make()->max());
}

// Buttons within a group are 25 apart and groups 50 apart. MAX removes the two "NO zone" buttons,
// which moves "Load Rewarded" up from 200 to 150, and adds the mediation debugger as a last group
// at 250.
TEST_F(Applovin, ThePanelsColumnWithAndWithoutMax) {
    using L = std::vector<panel_kit::Label>;
    struct Case {
        bool max;
        L labels;
    };
    const Case cases[] = {
        {false, L{{"Init", 75, 0},
                  {"Load interstitial", 75, 50},
                  {"Show interstitial", 75, 75},
                  {"is Interstitial Ready", 75, 100},
                  {"Load interstitial NO zone", 75, 150},
                  {"Load Rewarded", 75, 200},
                  {"Show Rewarded", 75, 225},
                  {"is Rewarded Ready", 75, 250},
                  {"Load Rewarded NO zone", 75, 300}}},
        {true, L{{"Init", 75, 0},
                 {"Load interstitial", 75, 50},
                 {"Show interstitial", 75, 75},
                 {"is Interstitial Ready", 75, 100},
                 {"Load Rewarded", 75, 150},
                 {"Show Rewarded", 75, 175},
                 {"is Rewarded Ready", 75, 200},
                 {"Mediation Debugger", 75, 250}}},
    };
    for (const Case& c : cases) {
        with_plugin("play", kPlugin);
        // Has to come before make(), because the adapter reads the setting once.
        if (c.max) settings().set("applovin_max", true);
        a = lib_ads_applovin::make();
        panel_kit::use_params();
        // Empties the log, so that the check at the end of the loop sees just the lines written
        // while the panel is built.
        take_logs("", "");
        const auto group = a->test(10, 20);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->x, 10);
        EXPECT_EQ(group->y, 20);
        EXPECT_EQ(panel_kit::labels(group), c.labels) << "max " << c.max;
        // Building the panel names no id.
        EXPECT_EQ(take_logs("LIB_ADS_APPLOVIN", "").debug, std::vector<std::string>{"Generate test buttons"});
    }
}

// Each row gives a button, the plug-in calls one press must make, in order, and for the readiness
// buttons a log line. "Show Rewarded" lists two calls because the show asks is_video_loaded before
// it plays.
TEST_F(Applovin, ThePanelsButtonsAndThePluginCallsTheyMake) {
    using panel_presses::call;
    // Units of zones of their own, so that a button taking the other's record shows.
    const Value params =
        panel_presses::sample_with("play", "applovin",
                                   {{"interstitial_params", Value::record({{"p", "applovin"}, {"sid", "zone-i"}})},
                                    {"rewarded_video_params", Value::record({{"p", "applovin"}, {"sid", "zone-r"}})}});
    const Value e = params["play"]["applovin"];
    const Value inter = e["interstitial_params"]["sid"], rewarded = e["rewarded_video_params"]["sid"];
    const std::vector<panel_presses::Press> rows = {
        {"Init", {call("init", Value::list({false, false})), call("set_test_mode", Value::list({false}))}},
        {"Load interstitial", {call("load_interstitial", Value::list({inter}))}},
        {"Show interstitial", {call("show_interstitial", Value::list({inter}))}},
        {"is Interstitial Ready", {call("is_interstitial_loaded", Value::list({inter}))}, "interstitial ready: true"},
        {"Load interstitial NO zone", {call("load_interstitial", Value::list({""}))}},
        {"Load Rewarded", {call("load_video", Value::list({rewarded}))}},
        {"Show Rewarded",
         {call("is_video_loaded", Value::list({rewarded})), call("show_video", Value::list({rewarded}))}},
        {"is Rewarded Ready", {call("is_video_loaded", Value::list({rewarded}))}, "video ready: true"},
        {"Load Rewarded NO zone", {call("load_video", Value::list({""}))}},
    };
    bool max = false;
    // Builds plug-in, adapter and panel anew. The order matters: the setting before the adapter,
    // the parameters before the panel. `max` is captured by reference, so changing it below alters
    // what the next call builds.
    const auto fresh = [&] {
        with_plugin("play", kPlugin);
        if (max) settings().set("applovin_max", true);
        a = lib_ads_applovin::make();
        plug->set_result("is_interstitial_loaded", true);
        plug->set_result("is_video_loaded", true);
        panel_kit::use_params(params);
        return a->test(0, 0);
    };
    // The written return type keeps this a reference; a deduced one would return a copy of the
    // plug-in. It looks at `plug` when called, so it sees the one that `fresh` installed last.
    const auto plugin = [&]() -> const eng::SimulatedPlugin& { return *plug; };
    panel_presses::expect_presses(rows, "LIB_ADS_APPLOVIN", fresh, plugin);
    // This button exists only in the MAX panel, so it needs a second run with the setting on.
    max = true;
    panel_presses::expect_presses({{"Mediation Debugger", {call("show_mediation_debugger")}}}, "LIB_ADS_APPLOVIN",
                                  fresh, plugin);
}

// The answers travel as text, "true" or "false", not as booleans. Without the plug-in the two
// buttons differ: the interstitial gives an empty string, the rewarded video "false", because its
// question goes through the adapter's own readiness member.
TEST_F(Applovin, ThePanelsReadinessAnswersAlsoGoOutAsInfoEvents) {
    struct Case {
        bool plugin;
        const char* interstitial_ready;  // no plug-in: no answer at all
        const char* rewarded_ready;
    };
    for (const Case c : {Case{true, "true", "true"}, Case{false, "", "false"}}) {
        make("play", c.plugin);
        // Set in both cases, so that without the plug-in a "true" would show that the adapter had
        // reached it all the same.
        plug->set_result("is_interstitial_loaded", true);
        plug->set_result("is_video_loaded", true);
        std::vector<Value> info;
        eng::rt().events.add("info_event",
                             std::function<void(const Value&)>([&](const Value& v) { info.push_back(v); }));
        panel_kit::use_params();
        const auto group = a->test(0, 0);
        // Drops the lines from building the panel; those checked below come from the two presses.
        take_logs("", "");
        panel_kit::press(group, "is Interstitial Ready");
        panel_kit::press(group, "is Rewarded Ready");
        EXPECT_EQ(
            info,
            (std::vector<Value>{
                Value::record(
                    {{"provider", "applovin"}, {"interstitial_ready", c.interstitial_ready}, {"name", "info_event"}}),
                Value::record(
                    {{"provider", "applovin"}, {"rewarded_ready", c.rewarded_ready}, {"name", "info_event"}})}))
            << "plug-in " << c.plugin;
        const auto logs = take_logs("LIB_ADS_APPLOVIN", "");
        EXPECT_TRUE(logs.wrote(std::string("interstitial ready: ") + c.interstitial_ready));
        EXPECT_TRUE(logs.wrote(std::string("video ready: ") + c.rewarded_ready));
    }
}

}  // namespace
