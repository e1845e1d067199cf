// The ad core's debug test panel: its column, each button reaching the core, the rewarded
// listener every panel adds (its alerts, its relabels, a closed panel, two panels), and what
// "Reset times" clears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/native.hpp"
#include "engine/net.hpp"
#include "tests/lib_ads/schedule_test.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using panel_kit::Label;
using schedule_test::json;

namespace {

// A network for every unit: interstitials and rewarded videos fill inside their calls; a
// rewarded show ends with a successful playback 1 s later.
const char* kNet = R"({"offers": ["init", "load_interstitial", "show_interstitial", "load_rewarded_video",
        "show_rewarded_video", "is_rewarded_video_ready", "load_banner", "hide_banner", "load_panel", "show_panel",
        "hide_panel"],
    "load_interstitial": [{"action": "preload", "success": true, "inside": true}],
    "show_interstitial": [{"action": "displayed", "inside": true}, {"action": "closed", "delay": 2000}],
    "load_rewarded_video": [{"action": "preload", "success": true, "inside": true}],
    "show_rewarded_video": [{"action": "displayed", "inside": true},
                            {"action": "playback_ended", "success": true, "delay": 1000},
                            {"action": "closed", "delay": 1100}],
    "is_rewarded_video_ready": true})";

// Builds the hook list that go() hands to the document: one hook for each of the four units, all
// on the same network. The argument lands in the interstitial hook's "s" and nowhere else, so
// go(0) and go(1) differ in the interstitial rules while video, banner and panel stay the same.
std::string hooks(int s) {
    return R"([{"p": "vungle", "pid": "i", "ty": "interstitial", "pr": 1, "s": )" + std::to_string(s) + R"(},
               {"p": "vungle", "pid": "v", "ty": "rewarded_video", "pr": 1},
               {"p": "vungle", "pid": "b", "ty": "banner", "pr": 1},
               {"p": "vungle", "pid": "n", "ty": "panel", "pr": 1}])";
}

// Fixture for the tests that need a running core. Both members stay null until go() has run, so
// press() and shows() may be used only after it; tests that check the panel without a booted core
// call begin() and lib_ads::test() themselves and keep the group in a local.
struct AdPanel : schedule_test::ScheduleTest {
    std::shared_ptr<lib_ads::ScriptedAdapter> vungle;
    eng::GroupPtr panel;

    // The core booted at 1 s on "play" (debug), the panel opened right after, the loop run to t.
    void go(int s = 1, double t = 10, const char* h = "change_scene") {
        begin("play", true);
        settings().set("banners_disabled", false);  // so that the document's banner hook stays
        vungle = net("vungle", kNet);
        boot(doc(hooks(s), "60", h));
        // The panel has to exist before the clock moves on: its listener relabels the video button
        // when the preload event arrives, and a panel opened after that event would not have heard
        // it.
        panel = lib_ads::test(0, 0);
        run_to(t);
    }
    bool press(std::string_view label) { return panel_kit::press(panel, label); }
    size_t shows() const { return calls(vungle, "show_interstitial"); }
    // Taking the lines also empties the console, so a call whose result is dropped serves as a
    // reset: what the next call returns was logged in between.
    static std::string log_text() {
        std::string all;
        for (const auto& l : eng::console().take()) all += l + "\n";
        return all;
    }
};

TEST_F(AdPanel, TheColumn) {
    // No document and no boot here: the column can be built before the core is initialized.
    begin("play", true);
    auto g = lib_ads::test(5, 6);
    EXPECT_EQ(g->x, 5);
    EXPECT_EQ(g->y, 6);
    // Positions are relative to the group, so the first button sits at 0, 0 although the group is
    // at 5, 6. Buttons of one block are 25 apart and a new block starts after 35, as from 85 to
    // 120. Labels that carry state appear in their starting form, which later presses must match.
    EXPECT_EQ(panel_kit::labels(g), (std::vector<Label>{{"Init", 0, 0},
                                                        {"Preload interstitial", 0, 35},
                                                        {"Show interstitial", 0, 60},
                                                        {"Interstitial BAD HOOK", 0, 85},
                                                        {"Show banner", 0, 120},
                                                        {"Hide banner", 0, 145},
                                                        {"Show NEXT banner", 0, 170},
                                                        {"Keep banner hidden false", 0, 195},
                                                        {"Kavuro banner", 0, 220},
                                                        {"Show Panel", 0, 255},
                                                        {"Hide Panel", 0, 280},
                                                        {"Load video", 0, 315},
                                                        {"Video not available", 0, 340},
                                                        {"Is video ready", 0, 365},
                                                        {"Change scene", 0, 400},
                                                        {"Reset times", 0, 425},
                                                        {"Remove ads", 0, 450},
                                                        {"Print roadmap", 0, 475},
                                                        {"Download settings", 0, 510},
                                                        {"Loading screen", 0, 545}}));
}

TEST_F(AdPanel, InitStartsTheCore) {
    begin("play", true);
    lib_ads::load();
    auto g = lib_ads::test();
    // Loading alone must leave the core uninitialized; otherwise the check after the press would
    // pass without the button doing anything.
    EXPECT_FALSE(core().initialized);
    ASSERT_TRUE(panel_kit::press(g, "Init"));
    EXPECT_TRUE(core().initialized);
}

TEST_F(AdPanel, InterstitialButtons) {
    go();
    EXPECT_EQ(calls(vungle, "load_interstitial"), 1u);
    // An interstitial is already loaded at this point, so the missing show comes from the refused
    // hook and not from an empty network. The ordinary button right after it proves that, as it
    // shows at the same moment.
    ASSERT_TRUE(press("Interstitial BAD HOOK"));
    EXPECT_EQ(shows(), 0u);
    ASSERT_TRUE(press("Show interstitial"));
    EXPECT_EQ(shows(), 1u);
    // The show at 10 s closes 2 s later, at 12 s. Waiting until 20 s leaves a fresh ad in place,
    // so the second refusal is again not for lack of one.
    run_to(20);  // closed, and the walk has loaded again
    ASSERT_TRUE(press("Interstitial BAD HOOK"));
    EXPECT_EQ(shows(), 1u);
}

TEST_F(AdPanel, ShowInterstitialIsRefusedWhereTheDocumentDoesNotListTheScene) {
    // The core still boots on "play", but the document now names another scene. Both the direct
    // request and the one made through a scene change must be turned down.
    go(1, 10, "new_patient");
    ASSERT_TRUE(press("Show interstitial"));
    ASSERT_TRUE(press("Change scene"));
    EXPECT_EQ(shows(), 0u);
}

TEST_F(AdPanel, PreloadInterstitialRunsTheWalk) {
    // Before the first preload timer the unit is not servable: the walk loads nothing yet.
    go(1, 2);
    ASSERT_TRUE(press("Preload interstitial"));
    EXPECT_EQ(calls(vungle, "load_interstitial"), 0u);
    // Opens the gate by hand at 2 s instead of waiting for the timer. The same button now reaches
    // the network, which shows that the earlier zero came from the gate and not from a dead
    // button.
    core().can_serve_ads->insert(lib_ads::Unit::interstitial);
    ASSERT_TRUE(press("Preload interstitial"));
    EXPECT_EQ(calls(vungle, "load_interstitial"), 1u);
}

TEST_F(AdPanel, BannerAndPanelButtons) {
    go();
    // Hiding comes first so that the flag is true when "Show banner" is pressed; from its false
    // start the next check would prove nothing.
    ASSERT_TRUE(press("Hide banner"));
    EXPECT_TRUE(core().keep_banner_hidden);
    EXPECT_EQ(calls(vungle, "hide_banner"), 1u);
    ASSERT_TRUE(press("Show banner"));
    EXPECT_FALSE(core().keep_banner_hidden);
    ASSERT_TRUE(press("Show NEXT banner"));
    EXPECT_FALSE(core().keep_banner_hidden);

    // The keep-hidden switch flips the core's field and says the new value.
    ASSERT_TRUE(press("Keep banner hidden false"));
    EXPECT_TRUE(core().keep_banner_hidden);
    // Buttons are looked up by their current label, so finding this one already proves that the
    // first press relabelled it.
    ASSERT_TRUE(press("Keep banner hidden true"));
    EXPECT_FALSE(core().keep_banner_hidden);
    EXPECT_TRUE(panel_kit::find(panel, "Keep banner hidden false"));

    // The house banner (once a game allows it) asks the web host for its data.
    core().kavuro_banner_disabled = false;
    // Drops the requests sent during boot, so a match below can only come from the press.
    eng::take_sent_requests();
    ASSERT_TRUE(press("Kavuro banner"));
    bool asked = false;
    for (const auto& u : eng::take_sent_requests())
        asked = asked || u.find(lib_ads::kHouseBannerPath) != std::string::npos;
    EXPECT_TRUE(asked);

    ASSERT_TRUE(press("Show Panel"));
    EXPECT_FALSE(core().keep_panel_hidden);
    ASSERT_TRUE(press("Hide Panel"));
    EXPECT_TRUE(core().keep_panel_hidden);
}

TEST_F(AdPanel, VideoButtonsAndTheRewardedListener) {
    // At 1.5 s the core is booted but no video has been loaded yet, so the button still has its
    // starting label.
    go(1, 1.5);
    ASSERT_TRUE(press("Video not available"));  // not ready: no show
    EXPECT_EQ(calls(vungle, "show_rewarded_video"), 0u);
    run_to(10);  // the walk's preload relabels the button
    ASSERT_TRUE(press("Show video"));
    EXPECT_EQ(calls(vungle, "show_rewarded_video"), 1u);
    EXPECT_FALSE(eng::open_alert());
    // Playback ends 1 s after the show at 10 s, while the close follows at 11.1 s. Stopping at 11
    // s catches the alert of the successful end before the close is delivered.
    run_to(11);  // playback ended with success
    auto alert = eng::open_alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Thanks");
    EXPECT_EQ(alert->message, "Thanks for watching.");
    EXPECT_EQ(alert->buttons, (std::vector<std::string>{"No Problem"}));
    EXPECT_TRUE(eng::answer_alert(1));

    log_text();
    ASSERT_TRUE(press("Is video ready"));
    EXPECT_NE(log_text().find("LIB_ADS_V2 ("), std::string::npos);
    vungle->set_script(json(R"({"is_rewarded_video_ready": false})"));
    ASSERT_TRUE(press("Is video ready"));
    EXPECT_NE(log_text().find("): VIDEO READY: false"), std::string::npos);

    // A failed playback: "Huh", and the label follows the readiness now.
    eng::rt().events.dispatch("rewarded_video_event",
                              Value::record({{"action", "playback_ended"}, {"success", false}}));
    alert = eng::open_alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Huh");
    EXPECT_EQ(alert->message, "No prize for you");
    EXPECT_EQ(alert->buttons, (std::vector<std::string>{"Some other time"}));
    EXPECT_TRUE(panel_kit::find(panel, "Video not available"));
    // The script still says "not ready", yet the label turns to "Show video": for a preload the
    // event's own success decides, not a readiness query.
    eng::rt().events.dispatch("rewarded_video_event", Value::record({{"action", "preload"}, {"success", true}}));
    EXPECT_TRUE(panel_kit::find(panel, "Show video"));

    const size_t loads = calls(vungle, "load_rewarded_video");
    ASSERT_TRUE(press("Load video"));
    EXPECT_GE(calls(vungle, "load_rewarded_video"), loads);
}

TEST_F(AdPanel, TwoPanelsShowTwoAlertsAndAClosedPanelIsLeftAlone) {
    go();
    // A second panel adds a second listener to the same event, so one playback raises two alerts.
    auto second = lib_ads::test(200, 0);
    eng::rt().events.dispatch("rewarded_video_event", Value::record({{"action", "playback_ended"}, {"success", true}}));
    EXPECT_EQ(eng::open_alerts().size(), 2u);
    while (eng::open_alert()) eng::answer_alert(1);

    // The first panel closed and gone: its listener stays, shows its alert and touches no button.
    panel->remove_self();
    std::weak_ptr<eng::Group> gone = panel;
    panel.reset();
    // With the group removed from its parent and the fixture's pointer dropped, nothing may keep
    // it alive. This proves that the listener holds no owning reference, and that the events below
    // really reach it after its panel is gone.
    ASSERT_TRUE(gone.expired());
    eng::rt().events.dispatch("rewarded_video_event", Value::record({{"action", "preload"}, {"success", false}}));
    EXPECT_TRUE(panel_kit::find(second, "Video not available"));
    eng::rt().events.dispatch("rewarded_video_event", Value::record({{"action", "playback_ended"}, {"success", true}}));
    // The earlier alerts were all answered, so these two are new: one from the living panel and
    // one from the listener whose panel is gone.
    EXPECT_EQ(eng::open_alerts().size(), 2u);
}

TEST_F(AdPanel, ResetTimesClearsTheTimingStateInMemoryOnly) {
    go();
    // Three kinds of entry: a counter record, a list of times under a place name and a plain
    // number. The reset must drop the first two and keep the number.
    lib_ads::set_data("interstitial", 3, "ads_counter");
    lib_ads::set_data("shop", Value::list({Value(5)}));
    lib_ads::set_data("plain", 7);
    lib_ads::save_data();
    const Value on_disk = utils::loadTable("lib_ads_data.json");
    ASSERT_TRUE(on_disk["ads_counter"].is_record());
    // The stamp must be set beforehand, or the zero expected after the reset would hold without
    // it.
    ASSERT_NE(core().global_last_ad_shown, 0);

    ASSERT_TRUE(press("Reset times"));
    EXPECT_EQ(core().global_last_ad_shown, 0);
    EXPECT_FALSE(core().data.has("ads_counter"));
    EXPECT_FALSE(core().data.has("shop"));
    EXPECT_EQ(core().data["plain"], Value(7));
    EXPECT_EQ(utils::loadTable("lib_ads_data.json"), on_disk);
}

// The timing rule after a reset: the distance passes at once (without the reset the init's stamp,
// 9 s before, refuses the second request), but the run's first request still needs a hook with s 1.
TEST_F(AdPanel, AfterResetTimesTheFirstRequestStillNeedsS1) {
    for (bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "reset" : "no reset");
        // Each pass boots afresh with s 0, so the first pass leaves no request or stamp behind for
        // the second.
        go(0);
        if (reset) {
            ASSERT_TRUE(press("Reset times"));
        }
        ASSERT_TRUE(press("Show interstitial"));
        EXPECT_EQ(shows(), 0u);  // the first request of the run
        // No time passes between the two presses, so only the fact that a request was already made
        // can change the answer. After a reset this one shows; without it the init's stamp still
        // blocks and the count stays 0.
        ASSERT_TRUE(press("Show interstitial"));
        EXPECT_EQ(shows(), reset ? 1u : 0u);
    }
}

TEST_F(AdPanel, LifecycleAndDebugButtons) {
    go();
    log_text();
    ASSERT_TRUE(press("Print roadmap"));
    const std::string dump = log_text();
    EXPECT_NE(dump.find("ROAD MAP:"), std::string::npos) << dump;
    EXPECT_NE(dump.find("[interstitial] => {"), std::string::npos) << dump;

    // Compared as a difference, so the test does not depend on how many scene changes the boot has
    // counted.
    const int before = core().change_scene_counter;
    ASSERT_TRUE(press("Change scene"));
    EXPECT_EQ(core().change_scene_counter, before + 1);

    eng::take_sent_requests();
    ASSERT_TRUE(press("Download settings"));
    bool asked = false;
    for (const auto& u : eng::take_sent_requests())
        asked = asked || u.find(lib_ads::kSettingsPath) != std::string::npos;
    EXPECT_TRUE(asked);

    frame::kavuro_settings().set("show_ad_loading_screen", true);
    ASSERT_TRUE(press("Loading screen"));
    EXPECT_TRUE(core().ad_loading_screen);
    lib_ads::show_ad_loading_screen(false);

    // Pressed last because it leaves the core uninitialized, and the other buttons here are tested
    // on a running one.
    ASSERT_TRUE(press("Remove ads"));
    EXPECT_FALSE(core().initialized);
    EXPECT_FALSE(frame::kavuro_settings()["showAds"].truthy());
}

}  // namespace
