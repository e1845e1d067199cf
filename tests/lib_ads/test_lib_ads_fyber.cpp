// The Fyber adapter: its own interstitial statuses through the contract suite, the listener
// registered before the native init, the native library's commands on iOS, the banner's
// defaults, the readiness that follows the adapter's own flag, and the banner destroyed on exit.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_fyber.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/panel_presses.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;
using lib_ads_fyber::FyberAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::take_logs;

// Checks the Fyber adapter in both directions against a simulated plug-in: adapter calls become
// plug-in commands, and plug-in statuses become engine events. The status table from
// fyber_network() drives the shared contract suite, and the fixture's tests cover call order,
// arguments, flags and the debug panel. The fixture's makers come first, because they set the
// adapter and the recorder that the assertions read. Listeners, settings and logs are shared
// through the engine runtime, so several tests drain the log before the step they measure.
const std::string kPlugin = "plugin.kavuro.lib_ads.fyber";

// Describes the adapter as data for the contract suite. In a row the first two cells are the ad
// type and the status the plug-in reports; the later cells are what the adapter must make of them,
// such as the event name, its phase and its success flag.
adapter_contract::Network fyber_network() {
    adapter_contract::Network n;
    n.name = "Fyber";
    n.target = "play";
    n.plugin = kPlugin;
    // A factory and not a ready adapter: the parameter is built before the tests run, while an
    // adapter has to be made inside a test, after the engine is set up. The cast to the base
    // pointer lets one suite hold adapters of different classes.
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_fyber::make()); };
    // Both ids are needed here: with one missing the adapter skips the native init, as
    // InitWithoutBothIdsRegistersTheListenerOnly shows.
    n.init_params = Value::record({{"pid", "app-1"}, {"sid", "token-1"}});
    n.event_name = "FyberEvent";
    n.provider = "fyber";
    // Fyber reports the end of a show with prefixed statuses. An interstitial error maps to the
    // same closed phase as a real close, so a caller waiting for the end still gets one. Of the
    // rewarded endings, finished alone carries true: show_video_finished gives playback_ended with
    // true, show_video_aborted gives playback_ended with false.
    n.rows = {
        {"interstitial", "loaded", "interstitial_loaded", "interstitial_event", "preload", true},
        {"interstitial", "noads", "interstitial_noads", "interstitial_event", "preload", false, true},
        {"interstitial", "displayed", "interstitial_displayed", "interstitial_event", "displayed"},
        {"interstitial", "show_interstitial_closed", "interstitial_closed", "interstitial_event", "closed"},
        {"interstitial", "show_interstitial_error", "interstitial_error", "interstitial_event", "closed"},
        {"interstitial", "show_interstitial_clicked", "interstitial_clicked", ""},
        {"banner", "loaded", "banner_loaded", "banner_event", "show", true},
        {"banner", "noads", "banner_noads", "banner_event", "show", false},
        {"banner", "clicked", "banner_clicked", ""},
        {"rewardedVideo", "loaded", "rewarded_loaded", "video_event", "preload", true, false, true},
        {"rewardedVideo", "noads", "rewarded_noads", "video_event", "preload", false, false, false},
        {"rewardedVideo", "show_video_started", "rewarded_displayed", "video_event", "displayed"},
        {"rewardedVideo", "show_video_finished", "rewarded_finished", "video_event", "playback_ended", true},
        {"rewardedVideo", "show_video_error", "rewarded_error", "video_event", "playback_ended", false},
        {"rewardedVideo", "show_video_aborted", "rewarded_aborted", "video_event", "playback_ended", false},
    };
    // Pairs that must produce nothing. Plain closed and clicked are listed because Fyber has
    // show_interstitial_closed and show_interstitial_clicked for them; accepting both spellings
    // could report one close or click twice.
    n.ignored = {{"interstitial", "opened"},
                 {"interstitial", "closed"},
                 {"interstitial", "clicked"},
                 {"rewardedVideo", "clicked"},
                 {"rewardedVideo", "show_video_cancelled"},
                 {"native_ad", "loaded"}};
    return n;
}

// Runs the contract tests once with this network as their parameter; network_name supplies that
// part of the test names.
INSTANTIATE_TEST_SUITE_P(Fyber, AdapterContract, ::testing::Values(fyber_network()), adapter_contract::network_name);

struct Fyber : adapter_contract::NetworkTest {
    // Kept as the concrete type because the tests read and set its own fields, such as
    // rewarded_video_preloaded.
    std::shared_ptr<FyberAdapter> a;
    // Null until make_ios() has run, so a test may look into it only after that call.
    std::shared_ptr<eng::SimulatedPlugin> lib;

    // Replaces the adapter with a new one for the target. Tests use plug and a only after this
    // call.
    void make(const std::string& target = "play") { a = made_on(target, kPlugin, lib_ads_fyber::make); }
    // iOS: no plug-in, the maker's native library as the global kavuroLib.
    void make_ios() {
        with_plugin("itunes", "");
        lib = std::make_shared<eng::SimulatedPlugin>();
        // The library is installed before the adapter is made, so it is found whether the adapter
        // looks for it on construction or later.
        eng::install_plugin(eng::plugin_names::kKavuroLib, lib);
        a = lib_ads_fyber::make();
        listen();
        take_logs("", "");
    }
};

// Loads the adapter by its registry name, as the engine would, and checks which functions that
// record offers.
TEST_F(Fyber, IsTheRegistrysFyberAdapter) {
    start("play");
    auto rec = lib_ads::load_adapter("fyber");
    ASSERT_TRUE(rec);
    for (auto m : {"init", "load_interstitial", "show_interstitial", "load_banner", "hide_banner", "destroy_banner",
                   "load_rewarded_video", "show_rewarded_video", "is_rewarded_video_ready", "onSystemEvent", "test"})
        EXPECT_TRUE(lib_ads::offers(*rec, m)) << m;
    // load_video and show_video are command names on the plug-in side; on the adapter the same
    // actions are load_rewarded_video and show_rewarded_video. The two sets of names must not mix.
    for (auto m : {"load_video", "show_video", "load_panel"}) EXPECT_FALSE(lib_ads::offers(*rec, m)) << m;
}

TEST_F(Fyber, TheListenerIsRegisteredBeforeTheNativeInit) {
    make();
    // The plug-in answers during its init: the answer must already be heard.
    plug->set_handler("init", [](const eng::PluginArgs&) {
        // The event is sent from inside the native init call. If the adapter registered its
        // listener after that call, this first answer would be lost and heard would stay empty.
        eng::Plugin::emit("FyberEvent",
                          Value::record({{"provider", "fyber"}, {"type", "interstitial"}, {"status", "loaded"}}));
        return Value();
    });
    a->init(Value::record({{"pid", "app-1"}, {"sid", "token-1"}}));
    // The record's named ids reach the plug-in as positional arguments, pid first and sid second.
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({"app-1", "token-1"})});
    EXPECT_EQ(heard.size(), 1u);
    // A repeated init does nothing, even with other ids: still one native call and one listener. A
    // second listener would deliver every later status twice.
    a->init(Value::record({{"pid", "app-2"}, {"sid", "token-2"}}));
    EXPECT_EQ(args_of(*plug, "init").size(), 1u);
    EXPECT_EQ(eng::rt().events.count("FyberEvent"), 1u);
}

TEST_F(Fyber, InitWithoutBothIdsRegistersTheListenerOnly) {
    make();
    a->init(Value::record({{"sid", "token-1"}}));
    // The flag is set although the native init was skipped, so it says that init() ran and not
    // that the network is up. The comparison with a filled optional also fails if the flag was
    // never set.
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    EXPECT_EQ(eng::rt().events.count("FyberEvent"), 1u);
    EXPECT_TRUE(args_of(*plug, "init").empty());
    EXPECT_TRUE(take_logs("", "fyber").analytics.empty());
}

TEST_F(Fyber, OnIosTheNativeLibraryTakesTheCommands) {
    make_ios();
    EXPECT_EQ(a->native_side(), NetworkAdapter::Side::kavuro_lib);
    // With the orientation setting blanked, the portrait in the expected banner commands has to be
    // the adapter's own default.
    settings().set("orientation", Value());
    a->init(Value::record({{"pid", "app-1"}, {"sid", "token-1"}}));
    a->load_interstitial();
    a->show_interstitial();
    // No yAlign here, so the expected command says top; the next call names bottom and gets it.
    a->load_banner(Value::record({{"p", "fyber"}}));
    a->load_banner(Value::record({{"p", "fyber"}, {"yAlign", "bottom"}}));
    a->load_rewarded_video();
    a->show_rewarded_video();
    // On this side one library function, Fyber, takes everything, with the command as its first
    // argument. The names differ from the adapter's: load_banner becomes create_banner and
    // load_rewarded_video becomes load_video.
    EXPECT_EQ(args_of(*lib, "Fyber"),
              (std::vector<Value>{Value::list({"init", "app-1", "token-1"}), Value::list({"load_interstitial"}),
                                  Value::list({"show_interstitial"}), Value::list({"create_banner", "top", "portrait"}),
                                  Value::list({"create_banner", "bottom", "portrait"}), Value::list({"load_video"}),
                                  Value::list({"show_video"})}));
}

TEST_F(Fyber, ReadinessFollowsTheFlagAndNoShowWaitsForIt) {
    make();
    // An empty record gives no native init but does register the listener, which is all the
    // emitted statuses below need.
    a->init(Value::record());
    EXPECT_FALSE(a->is_rewarded_video_ready());
    emit("FyberEvent", "fyber", "rewardedVideo", "loaded");
    EXPECT_TRUE(a->is_rewarded_video_ready());
    a->show_rewarded_video();
    EXPECT_FALSE(a->is_rewarded_video_ready()) << "cleared as the show is handed on";
    emit("FyberEvent", "fyber", "rewardedVideo", "noads");
    a->show_rewarded_video();
    a->show_interstitial();
    // Two shows arrive although the flag was false for the second, and the interstitial show
    // arrives with nothing loaded: readiness informs the caller and does not block a show.
    EXPECT_EQ(args_of(*plug, "show_video").size(), 2u);
    EXPECT_EQ(args_of(*plug, "show_interstitial").size(), 1u);
    // The line comes from the readiness call made after loaded; the log has not been drained
    // since.
    EXPECT_TRUE(take_logs("LIB_ADS_FYBER", "").wrote("is_rewarded_video_ready: true"));
}

TEST_F(Fyber, TheExitDestroysTheBanner) {
    make();
    // A suspend must leave the banner alone, because the app may come back. The exit then sends
    // the destroy, here even without an init or a loaded banner.
    a->onSystemEvent(Value::record({{"type", "applicationSuspend"}}));
    EXPECT_TRUE(args_of(*plug, "destroy_banner").empty());
    a->onSystemEvent(Value::record({{"type", "applicationExit"}}));
    EXPECT_EQ(args_of(*plug, "destroy_banner").size(), 1u);
    EXPECT_TRUE(take_logs("LIB_ADS_FYBER", "").wrote("destroy_fyber_banner"));
    // The same exit on the other native side: a is replaced, and the destroy goes out as a command
    // of the library.
    make_ios();
    a->onSystemEvent(Value::record({{"type", "applicationExit"}}));
    EXPECT_EQ(args_of(*lib, "Fyber"), std::vector<Value>{Value::list({"destroy_banner"})});
}

TEST_F(Fyber, ThePanelsColumn) {
    make();
    panel_kit::use_params();
    take_logs("", "");
    const auto group = a->test(10, 20);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->x, 10);
    EXPECT_EQ(group->y, 20);
    // The group itself carries the 10, 20 offset, and the labels hold their positions inside it.
    // Buttons of one block are 25 apart and a new block starts 50 below the last button: Init at
    // 15, the banner pair at 65 and 90, the interstitials at 140.
    EXPECT_EQ(panel_kit::labels(group), (std::vector<panel_kit::Label>{{"Init", 75, 15},
                                                                       {"Show banner", 75, 65},
                                                                       {"Hide banner", 75, 90},
                                                                       {"Load interstitial", 75, 140},
                                                                       {"Show interstitial", 75, 165},
                                                                       {"Load rewarded", 75, 215},
                                                                       {"Show rewarded", 75, 240},
                                                                       {"Rewarded ready", 75, 265}}));
    // Building the panel names no id.
    EXPECT_EQ(take_logs("LIB_ADS_FYBER", "").debug, std::vector<std::string>{"Generate test buttons"});
}

TEST_F(Fyber, ThePanelsButtonsAndThePluginCallsTheyMake) {
    using panel_presses::call;
    // The panel's own init record: the app id and the security token.
    const Value own = panel_kit::sample_entry("play", "fyber")["init"];
    // A row holds the label to press, the plug-in calls expected in order and, where given, a text
    // expected in the log.
    const std::vector<panel_presses::Press> rows = {
        {"Init", {call("init", Value::list({own["app_id"], own["security_token"]}))}},
        {"Show banner", {call("load_banner", Value::list({"top", "portrait"}))}},
        {"Hide banner", {call("hide_banner")}},
        {"Load interstitial", {call("load_interstitial")}},
        {"Show interstitial", {call("show_interstitial")}},
        {"Load rewarded", {call("load_video")}},
        {"Show rewarded", {call("show_video")}},
        // Fyber's readiness is its own record: the plug-in is not asked.
        {"Rewarded ready", {}, "Rewarded ready: true"},
    };
    // The set-up goes in as a function so the helper can build the panel itself. The plug-in is
    // fetched through a second one because make() may replace it; its explicit reference return
    // type keeps the lambda from returning a copy.
    panel_presses::expect_presses(
        rows, "LIB_ADS_FYBER",
        [&] {
            make();
            // Set by hand in place of a loaded status, so that the last row can expect true.
            a->rewarded_video_preloaded = true;
            panel_kit::use_params();
            return a->test(0, 0);
        },
        [&]() -> const eng::SimulatedPlugin& { return *plug; });
}

}  // namespace
