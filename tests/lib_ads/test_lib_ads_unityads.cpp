// The Unity Ads adapter: its table through the contract suite (the skippable video under type
// "interstitial", ended by "finished"), no interstitial members (so an "interstitial" hook of
// Unity Ads is never loaded), init open until a game id comes, the sid on every call and the
// shows behind the plug-in's readiness.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_unityads.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/panel_presses.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;
using lib_ads_unityads::UnityAdsAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::functions;
using adapter_contract::take_logs;

// Tests the Unity Ads adapter through the shared contract suite, through direct calls and through
// the core. A hook's pid is used for init and its sid goes with the load, ready and show calls, so
// the tests give the two different values and look at which one the plug-in double recorded.
// Readiness answers are scripted on the double before a show that is meant to succeed. The
// consent, the test mode and the panel parameters are shared state, set before the init or panel
// that reads them.
const std::string kPlugin = "plugin.kavuro.lib_ads.unityads";

adapter_contract::Network unityads_network() {
    adapter_contract::Network n;
    n.name = "UnityAds";
    n.target = "itunes";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_unityads::make()); };
    n.init_params = Value::record({{"pid", "game-1"}, {"sid", "video"}});
    n.event_name = "UnityAdsEvent";
    n.provider = "unityads";
    // The skippable video arrives under "interstitial", and its "finished" becomes the action
    // "closed". A rewarded video ends instead with "playback_ended", true when finished and false
    // when aborted.
    n.rows = {
        {"interstitial", "loaded", "interstitial_loaded", "interstitial_event", "preload", true},
        {"interstitial", "noads", "interstitial_noads", "interstitial_event", "preload", false},
        {"interstitial", "displayed", "interstitial_displayed", "interstitial_event", "displayed"},
        {"interstitial", "finished", "interstitial_closed", "interstitial_event", "closed"},
        {"rewardedVideo", "loaded", "rewarded_loaded", "video_event", "preload", true, false, true},
        {"rewardedVideo", "noads", "rewarded_noads", "video_event", "preload", false, false, false},
        {"rewardedVideo", "show_video_started", "rewarded_displayed", "video_event", "displayed"},
        {"rewardedVideo", "show_video_finished", "rewarded_finished", "video_event", "playback_ended", true},
        {"rewardedVideo", "show_video_aborted", "rewarded_aborted", "video_event", "playback_ended", false},
    };
    // The plug-in's own "closed" is in this list for both types, as the table takes the end of an
    // ad from the finished and aborted events.
    n.ignored = {{"interstitial", "opened"},   {"interstitial", "closed"},
                 {"interstitial", "clicked"},  {"rewardedVideo", "show_video_error"},
                 {"rewardedVideo", "clicked"}, {"rewardedVideo", "closed"},
                 {"banner", "loaded"},         {"native_ad", "loaded"}};
    return n;
}

INSTANTIATE_TEST_SUITE_P(UnityAds, AdapterContract, ::testing::Values(unityads_network()),
                         adapter_contract::network_name);

// Passing false for plugin gives made_on an empty plug-in name, which is how a test gets an
// adapter with nothing behind it.
struct UnityAds : adapter_contract::NetworkTest {
    std::shared_ptr<UnityAdsAdapter> a;
    const Value hook = Value::record({{"p", "unityads"}, {"pid", "game-1"}, {"sid", "video"}});

    void make(const std::string& target = "play", bool plugin = true) {
        a = made_on(target, plugin ? kPlugin : "", lib_ads_unityads::make);
    }
};

TEST_F(UnityAds, IsTheRegistrysAdapterWithoutInterstitialMembers) {
    start("play");
    auto rec = lib_ads::load_adapter("unityads");
    ASSERT_TRUE(rec);
    for (auto m :
         {"init", "load_video", "show_video", "load_rewarded_video", "show_rewarded_video", "is_rewarded_video_ready"})
        EXPECT_TRUE(lib_ads::offers(*rec, m)) << m;
    // The core tests each member first: an "interstitial" hook of Unity Ads gets no load.
    for (auto m : {"load_interstitial", "show_interstitial", "load_banner", "hide_banner", "onSystemEvent"})
        EXPECT_FALSE(lib_ads::offers(*rec, m)) << m;
}

// Both hooks share the game id and differ in sid, so the sid tells which one was loaded. The
// "interstitial" hook uses "image", which must never be a first argument; init is recorded with
// "game-1" there and does not disturb the check.
TEST_F(UnityAds, TheCoreLeavesItsInterstitialHookUnloaded) {
    make("play");
    run_core(eng::parse_json(R"({"a": "mivoria", "h": "new_patient", "s": {"play": [
        {"p": "unityads", "pid": "game-1", "sid": "image", "ty": "interstitial", "pr": 1, "v": "3"},
        {"p": "unityads", "pid": "game-1", "sid": "video", "ty": "interstitial_video", "pr": 2, "v": "3"}]}})"),
             60000);
    EXPECT_EQ(args_of(*plug, "init").size(), 1u);
    for (const auto& c : plug->calls()) {
        const auto& args = c["args"].items();
        EXPECT_FALSE(!args.empty() && args[0] == Value("image")) << "the interstitial hook was loaded";
    }
}

TEST_F(UnityAds, SetsTheApiDebugFlagOffWithTheDebugMode) {
    make("itunes");
    // The first flag is the debug mode and the second the API debug, which stays off until the
    // panel's toggle changes it.
    EXPECT_EQ(args_of(*plug, "SetDebugMode"), std::vector<Value>{Value::list({true, false})});
}

// An init without a game id leaves initialized unset and adds no listener, so a later call can
// still succeed. The first game id then wins: "game-2" causes neither a second plug-in init nor a
// second listener.
TEST_F(UnityAds, InitWaitsForAGameIdAndPassesTheConsent) {
    make();
    a->init(Value::record({{"sid", "video"}}));
    EXPECT_FALSE(a->initialized.has_value());
    EXPECT_EQ(eng::rt().events.count("UnityAdsEvent"), 0u);
    // Set between the two inits to show that the values are read when the plug-in is really
    // initialised. In the arguments below, the first true follows the test mode and the second the
    // consent.
    lib_ads_utils::state().gdpr_consent = true;
    settings().set("ads_test_mode", true);
    a->init(Value::record({{"pid", "game-1"}}));
    a->init(Value::record({{"pid", "game-2"}}));
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({"game-1", true, true, false})});
    EXPECT_EQ(eng::rt().events.count("UnityAdsEvent"), 1u);
}

// Having no plug-in still counts as initialised once a game id is given, but there is no event
// source, so no listener is added.
TEST_F(UnityAds, WithoutAPluginInitRegistersNoListener) {
    make("calvina", false);
    a->init(Value::record({{"pid", "game-1"}}));
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    EXPECT_EQ(eng::rt().events.count("UnityAdsEvent"), 0u);
}

TEST_F(UnityAds, EveryCallPassesTheSidAndShowsWaitForReadiness) {
    make();
    a->load_video(hook);
    a->show_video(hook);
    a->load_rewarded_video(hook);
    EXPECT_FALSE(a->show_rewarded_video(hook));
    // Both shows stop at their readiness question, since the double has no positive answer yet.
    // The plug-in's load_video belongs to the rewarded video, and the skippable one has functions
    // of its own.
    EXPECT_EQ(functions(*plug),
              (std::vector<std::string>{"SetDebugMode", "load_skippable_video", "is_skippable_video_loaded",
                                        "load_video", "is_video_loaded"}));
    plug->set_result("is_skippable_video_loaded", true);
    plug->set_result("is_video_loaded", true);
    a->show_video(hook);
    EXPECT_TRUE(a->show_rewarded_video(hook));
    EXPECT_TRUE(a->is_rewarded_video_ready(hook));
    EXPECT_EQ(args_of(*plug, "show_skippable_video"), std::vector<Value>{Value::list({"video"})});
    EXPECT_EQ(args_of(*plug, "show_video"), std::vector<Value>{Value::list({"video"})});
    // Shows are counted when requested, so the two refused ones appear as well as the two that
    // went through. Asking is_rewarded_video_ready adds no entry.
    EXPECT_EQ(take_logs("", "unityads").analytics,
              (std::vector<std::string>{"interstitial_load", "interstitial_show", "rewarded_load", "rewarded_show",
                                        "interstitial_show", "rewarded_show"}));
    // Without sid only the logs.
    const size_t calls = plug->calls().size();
    a->load_video(Value::record({{"p", "unityads"}}));
    a->load_rewarded_video(Value::record({{"p", "unityads"}}));
    // The double would answer true by now, so false shows that a missing sid ends the check before
    // the plug-in is asked.
    EXPECT_FALSE(a->is_rewarded_video_ready(Value::record({{"p", "unityads"}})));
    EXPECT_EQ(plug->calls().size(), calls);
}

// The listener is active after init, so the event does arrive; the adapter drops it because of its
// type, leaving a log note and sending nothing to the app.
TEST_F(UnityAds, EventsOfOtherTypesAreDroppedWithANote) {
    make();
    a->init(Value::record({{"pid", "game-1"}}));
    emit("UnityAdsEvent", "unityads", "banner", "loaded");
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(take_logs("LIB_ADS_UNITYADS", "").wrote("unhandled event type banner"));
}

// --- The debug panel -----------------------------------------------------------------------------

using panel_presses::call;
using panel_presses::Column;
using panel_presses::Press;

// The game id is the same for both ad types, so Init has one value to use, while the sids differ
// to show which parameters a button reads.
const Value kPanelParams = eng::parse_json(R"({
    "video_params": {"pid": "ua-game", "sid": "ua-v"},
    "rewarded_video_params": {"pid": "ua-game", "sid": "ua-r"}})");

TEST_F(UnityAds, ThePanelsColumn) {
    make();
    EXPECT_EQ(a->test(0, 0), nullptr);
    EXPECT_TRUE(take_logs("LIB_ADS_UNITYADS", "").wrote("no test parameters for play"));
    panel_kit::use_params(panel_presses::params_for("play", "unityads", kPanelParams));
    auto panel = a->test(10, 20);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->x, 10);
    EXPECT_EQ(panel->y, 20);
    // Groups start 50 below the last button of the previous one and hold buttons 25 apart, as in
    // 115 to 165 and then 190. The column has no interstitial group, matching the members the
    // adapter offers.
    EXPECT_EQ(panel_kit::labels(panel), panel_presses::column({{"Init", 15},
                                                               {"Load video", 65},
                                                               {"Show video", 90},
                                                               {"is Video Ready", 115},
                                                               {"Load Rewarded", 165},
                                                               {"Show Rewarded", 190},
                                                               {"is Rewarded Ready", 215},
                                                               {"Enable API debug", 265}}));
}

TEST_F(UnityAds, ThePanelsButtonsReachTheirPluginCalls) {
    make();
    // Init reads this when pressed, which gives the true after the game id. Consent is not set in
    // this test, and the flag after that is false.
    settings().set("ads_test_mode", true);
    panel_kit::use_params(panel_presses::params_for("play", "unityads", kPanelParams));
    auto panel = a->test(0, 0);
    ASSERT_TRUE(panel);
    // With a negative answer the show buttons would stop after the readiness call and the ready
    // buttons would log false.
    for (auto fn : {"is_skippable_video_loaded", "is_video_loaded"}) plug->set_result(fn, true);
    panel_presses::press_all(
        panel, *plug, "LIB_ADS_UNITYADS",
        {
            {"Init", {call("init", Value::list({"ua-game", true, false, false}))}},
            {"Load video", {call("load_skippable_video", Value::list({"ua-v"}))}},
            {"Show video",
             {call("is_skippable_video_loaded", Value::list({"ua-v"})),
              call("show_skippable_video", Value::list({"ua-v"}))}},
            {"is Video Ready", {call("is_skippable_video_loaded", Value::list({"ua-v"}))}, "video ready: true"},
            {"Load Rewarded", {call("load_video", Value::list({"ua-r"}))}},
            {"Show Rewarded",
             {call("is_video_loaded", Value::list({"ua-r"})), call("show_video", Value::list({"ua-r"}))}},
            {"is Rewarded Ready", {call("is_video_loaded", Value::list({"ua-r"}))}, "rewarded ready: true"},
            // The toggle names what its next press does.
            {"Enable API debug",
             {call("SetDebugMode", Value::list({true, true}))},
             "set API debug (wont work if global debug is off): true"},
            {"Disable API debug",
             {call("SetDebugMode", Value::list({true, false}))},
             "set API debug (wont work if global debug is off): false"},
            {"Enable API debug", {call("SetDebugMode", Value::list({true, true}))}},
        });
    // The toggle was pressed three times, on, off and on again, so the adapter's own flag must end
    // up true like the last argument sent.
    EXPECT_TRUE(a->api_debug);
}

}  // namespace
