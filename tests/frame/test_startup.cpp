// The game's start: settings, session record, services by target, the back key and the letterbox.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/lib_overlay.hpp"
#include "frame/main.hpp"
#include "frame/utils.hpp"
#include "patients/menu.hpp"
#include "tests/support/runtime.hpp"

using eng::Value;

namespace {

// The inputs of one boot. The defaults describe target calvina in the desktop simulator on a 9:16
// screen, so a test names just the fields it varies.
struct Start {
    std::string target = "calvina";
    std::string platform = "Linux";
    std::string env = "simulator";
    Value api;
    int w = 1080, h = 1920;
    // Handed to main as settings_overrides, in this order. The derived-keys test relies on the
    // list keeping both its order and its explicit values.
    std::vector<std::pair<std::string, Value>> sets;
    std::string session_text;  // written into session.dat before the start, when not empty
    double safe_top = 0, safe_bottom = 0;
};

struct StartUp : support::RuntimeTest {
    // Neither this list nor ad_events is emptied by boot, so a test that boots more than once and
    // checks them clears them in between.
    std::vector<std::string> writes;  // session.dat contents, in order
    std::vector<Value> ad_events;
    // Starts the game the way each test needs it. The order matters: fresh makes the new runtime,
    // then the session file and both observers must be in place before main_load, or the start
    // would miss the record and the first writes would go unseen. The menu is registered before
    // main_load too, because the start ends there. Time moves only by the final advance, so run_ms
    // decides how far the start gets.
    void boot(const Start& s, double run_ms = 300) {
        support::RuntimeOptions r;
        r.screen_w = s.w;
        r.screen_h = s.h;
        r.safe_top = s.safe_top;
        r.safe_bottom = s.safe_bottom;
        if (s.platform != "Linux") r.device = s.platform;  // Linux is the simulator's own
        r.environment = s.env;
        r.android_api = s.api;
        fresh(r);
        if (!s.session_text.empty()) {
            FILE* f = std::fopen((docs + "/session.dat").c_str(), "w");
            std::fputs(s.session_text.c_str(), f);
            std::fclose(f);
        }
        eng::observe_writes([this](std::string_view name, std::string_view data) {
            // Other files may be written during a start, so only session.dat is kept. The data is
            // copied into a string because the view need not outlive the callback.
            if (name == "session.dat") writes.emplace_back(data);
        });
        eng::rt().events.add("lib_ads_v2_event", [this](const Value& e) { ad_events.push_back(e); });
        menu::register_scene();
        frame::MainOptions o;
        o.target = s.target;
        o.settings_overrides = s.sets;
        frame::main_load(o);
        eng::rt().advance(run_ms);
    }
    std::vector<std::string> log() { return eng::console().take(); }
};

// Compares whole lines, so a line with extra text before or after the wanted one does not count.
bool has_line(const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
}

// --- The session record --------------------------------------------------------------------------

TEST_F(StartUp, FirstStartWritesTheDefaultThenStampsTheFirstRun) {
    boot({});
    // The size is asserted, not expected, because the next line indexes both writes.
    ASSERT_EQ(writes.size(), 2u);
    Value first = eng::parse_json(writes[0]), second = eng::parse_json(writes[1]);
    EXPECT_EQ(first, Value::record({{"music", true}, {"sound", true}}));
    EXPECT_TRUE(second["music"].is_true());
    EXPECT_TRUE(second["sound"].is_true());
    // This equality holds only while the runtime's wall clock still shows the second in which the
    // record was stamped, 300 ms of run time earlier.
    EXPECT_EQ(second["first_run"].as_number(), double(eng::rt().wall_seconds()));
    // Reading the file back must give the last write observed, which ties the observer's view to
    // what is really on disk.
    EXPECT_EQ(utils::loadTable("session.dat"), second);
    // notifications follows the setting, in memory only until the next save.
    EXPECT_EQ(frame::session()["notifications"], Value(false));
    EXPECT_FALSE(second.has("notifications"));
}

TEST_F(StartUp, DamagedOrForeignSessionFilesAreReplacedAndUnknownKeysKept) {
    // The samples cover text that does not parse and valid JSON whose top level is a list, a
    // number or a string. Each must lead to the same defaults, a fresh first_run stamp and a start
    // that still reaches the menu.
    for (const char* bad : {"not json at all {", "[1, 2, 3]", "42", "\"text\"", ""}) {
        writes.clear();
        Start s;
        s.session_text = bad;
        boot(s);
        EXPECT_EQ(frame::session()["music"], Value(true)) << bad;
        EXPECT_EQ(frame::session()["sound"], Value(true)) << bad;
        EXPECT_TRUE(frame::session()["first_run"].is_number()) << bad;
        EXPECT_EQ(eng::scenes().current_name(), "menu") << bad;
    }
    writes.clear();
    Start s;
    // The comma before the closing brace is not strict JSON, yet the record has to count as whole.
    // The value "maybe" and the key "mine" must come through untouched, which shows that loading
    // neither validates nor filters the entries.
    s.session_text = R"({"music": false, "sound": true, "first_run": 5, "coppa": "maybe", "mine": [1, 2],})";
    boot(s);
    EXPECT_TRUE(writes.empty()) << "a whole record with first_run is not written again";
    EXPECT_EQ(frame::session()["coppa"].as_text(), "maybe");
    EXPECT_EQ(frame::session()["mine"], Value::list({1, 2}));
    EXPECT_EQ(frame::session()["first_run"], Value(5));
}

// --- Order of the start and the services by target ------------------------------------------------

TEST_F(StartUp, CalvinaStartsNoServicesAndTheAdLibraryOnlyReportsAdsDisabled) {
    // With 0 ms of run time main_load has returned but no timer has fired, so the banner is
    // already logged while started is still false.
    boot({}, 0);
    auto lines = log();
    EXPECT_EQ(lines.front(), "Xxxxxxxxxxxxx Mivoria 1.34.c - " + eng::engine_build() + " xxxxxxxxxxxxxX");
    EXPECT_FALSE(frame::globals().started);
    // Time adds up from here: 250 ms for the start to finish, then 999 ms without an ad event,
    // then the last 1 ms. The event thus arrives at 1250 ms and not before, a full second after
    // the 250 ms mark.
    eng::rt().advance(250);
    EXPECT_TRUE(frame::globals().started);
    EXPECT_EQ(eng::scenes().current_name(), "menu");
    EXPECT_TRUE(ad_events.empty());
    eng::rt().advance(999);
    EXPECT_TRUE(ad_events.empty());
    eng::rt().advance(1);
    ASSERT_EQ(ad_events.size(), 1u);
    EXPECT_EQ(ad_events[0]["phase"].as_text(), "init");
    EXPECT_EQ(ad_events[0]["result"].as_text(), "ads_disabled");
    EXPECT_EQ(ad_events[0]["info"].as_text(), "ads_disabled");
    EXPECT_EQ(frame::globals().effect_time, 300);
    EXPECT_EQ(frame::globals().text_y_offset, 0);
}

TEST_F(StartUp, PlayInTheSimulatorWarnsThatAdsAreNotAvailable) {
    Start s;
    s.target = "play";
    // 1250 ms is the moment at which the ad library's init event arrives in the calvina test, so a
    // shorter run would find no event.
    boot(s, 1250);
    ASSERT_EQ(ad_events.size(), 1u);
    EXPECT_EQ(ad_events[0]["info"].as_text(), "is_simulator");
    EXPECT_TRUE(has_line(log(), "WARNING: LIB_ADS NOT AVAILABLE ON SIMULATOR! EXITING ..."));
    Start d = s;
    // Only the environment changes, so a difference in the event comes from leaving the simulator
    // and not from the target.
    d.env = "device";
    ad_events.clear();
    boot(d, 1250);
    // On a device the event may be absent or carry another reason; the test excludes just the
    // simulator's answer.
    EXPECT_TRUE(ad_events.empty() || ad_events[0]["info"].as_text() != "is_simulator");
    EXPECT_EQ(frame::globals().text_y_offset, 3);
}

TEST_F(StartUp, MusicStartsAtFourTenthsAndStaysPausedWhenTheSessionSaysSo) {
    Start s;
    s.session_text = R"({"music": false, "sound": true, "first_run": 1})";
    boot(s);
    Value music = eng::audio().music_state();
    // The state is paused with a volume already set, so the music was prepared despite the
    // session's false and can be resumed later.
    EXPECT_EQ(music["state"].as_text(), "paused");
    EXPECT_EQ(music["volume"], Value(0.4));
}

// --- The back key ----------------------------------------------------------------------------------

struct BackScene : eng::Scene {
    // Points at a counter owned by the test, so the count survives the scene object. The counter
    // must outlive any key press sent to the scene.
    int* presses;
    explicit BackScene(int* p) : presses(p) {}
    // Returning true reports the key as consumed, and that is the result the tests read back from
    // events.key.
    bool on_back_button_pressed() override {
        ++*presses;
        return true;
    }
};

// The title consumes the key without acting on it. Debug gets its own pass because there a scene
// without a handler sends the player back to the menu, as a later test shows.
TEST_F(StartUp, BackKeyIsConsumedAndIgnoredOnTheTitleEvenInDebug) {
    for (bool debug : {false, true}) {
        Start s;
        s.sets = {{"debug", debug}};
        boot(s, 1000);
        EXPECT_TRUE(eng::rt().events.key("q", eng::KeyPhase::Down));
        EXPECT_TRUE(eng::rt().events.key("q", eng::KeyPhase::Up));
        // A full second gives a scene change set off by the key time to show up before the name is
        // compared.
        eng::rt().advance(1000);
        EXPECT_EQ(eng::scenes().current_name(), "menu");
    }
}

TEST_F(StartUp, BackKeyGoesToTheCurrentScenesHandlerOncePerPress) {
    boot({}, 1000);
    int presses = 0;
    eng::scenes().register_scene("scene_reception", [&] { return std::make_shared<BackScene>(&presses); });
    eng::scenes().go_to("scene_reception", "fade", 300);
    // The fade lasts 300 ms; 400 ms lets it finish, so the key meets the new scene and not the
    // transition.
    eng::rt().advance(400);
    EXPECT_TRUE(eng::rt().events.key("q", eng::KeyPhase::Down));
    EXPECT_TRUE(eng::rt().events.key("q", eng::KeyPhase::Up));
    // Down and Up were both consumed but counted once. Further down a lone Down raises the count
    // again, so the scene's handler runs at Down and Up is merely swallowed.
    EXPECT_EQ(presses, 1);
    {
        // The overlay lives to the end of this block. Its handler returns false, which separates
        // two questions: whether main acts while a hold exists, and whether anyone consumed the
        // key.
        frame::OverlayHold overlay([](const eng::KeyEvent&) { return false; });  // one that passes on every key
        EXPECT_FALSE(eng::rt().events.key("q", eng::KeyPhase::Down));  // main stays out: neither acts nor consumes
        EXPECT_EQ(presses, 1);
    }
    EXPECT_TRUE(eng::rt().events.key("q", eng::KeyPhase::Down));  // the overlay gone, the scene hears it again
    EXPECT_EQ(presses, 2);
}

TEST_F(StartUp, StackedOverlaysTheKeyGoesToTheTopOneAloneAndTheCountFollowsTheirLives) {
    boot({}, 1000);
    int presses = 0;
    eng::scenes().register_scene("scene_reception", [&] { return std::make_shared<BackScene>(&presses); });
    eng::scenes().go_to("scene_reception", "fade", 300);
    eng::rt().advance(400);
    std::vector<std::string> heard;
    // The handler copies the name because it outlives this call, but refers to heard so that all
    // holds write to one list. Its comma expression records the name first and then returns true,
    // consuming the key.
    auto overlay = [&](std::string name) {
        return frame::OverlayHold([&heard, name](const eng::KeyEvent&) { return heard.push_back(name), true; });
    };
    auto& g = frame::globals();
    // The hold returned by the factory is a temporary that dies at the end of this statement. The
    // count of 2 after both lines shows that its destruction must not lower the count that the
    // stored hold stands for.
    auto lower = std::make_unique<frame::OverlayHold>(overlay("lower"));
    auto upper = std::make_unique<frame::OverlayHold>(overlay("upper"));
    EXPECT_EQ(g.KEY_EVENT_BLOCKED, 2);
    // The lower handler would also have returned true, so the single entry "upper" proves that the
    // key is offered to the top hold alone.
    EXPECT_TRUE(eng::rt().events.key("q", eng::KeyPhase::Down));
    EXPECT_EQ(heard, std::vector<std::string>{"upper"});
    upper.reset();  // destroyed: its life ends its count
    EXPECT_EQ(g.KEY_EVENT_BLOCKED, 1);
    EXPECT_TRUE(eng::rt().events.key("q", eng::KeyPhase::Down));
    EXPECT_EQ(heard, (std::vector<std::string>{"upper", "lower"}));
    // After this explicit release the object still exists, so its destructor runs later as well.
    // Release and destruction together may lower the count only once.
    lower->release();
    lower->release();  // twice lowers once
    EXPECT_EQ(g.KEY_EVENT_BLOCKED, 0);
    EXPECT_EQ(presses, 0);
    // With the count at 0 the key reaches the scene again; heard stays at two entries because no
    // handler is left to call.
    EXPECT_TRUE(eng::rt().events.key("q", eng::KeyPhase::Down));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(heard.size(), 2u);

    // A hold left over from an earlier runtime lowers nothing of the current one.
    auto stale = std::make_unique<frame::OverlayHold>(overlay("stale"));
    // The order makes a wrong decrement visible: the stale hold belongs to the runtime replaced
    // here, the fresh hold raises the new count to 1, and only then is the stale one destroyed. If
    // it lowered the current count, the result would be 0.
    fresh({});
    frame::OverlayHold held(overlay("fresh"));
    stale.reset();
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 1);
}

// Which key counts depends on where the game runs: q in the desktop simulator, back on Android and
// WinPhone devices, and neither of the two tried here on iPhone OS.
TEST_F(StartUp, WhichKeysCountAsTheBackKey) {
    struct Case {
        const char* platform;
        const char* env;
        const char* key;
        bool consumed;
    };
    const Case cases[] = {
        {"Linux", "simulator", "q", true},      {"Android", "device", "q", false},
        {"Android", "device", "back", true},    {"WinPhone", "device", "back", true},
        {"iPhone OS", "device", "back", false}, {"Linux", "simulator", "back", false},
        {"Linux", "simulator", "a", false},
    };
    for (const auto& c : cases) {
        Start s;
        s.platform = c.platform;
        s.env = c.env;
        boot(s, 1000);
        // The game stands on the title, where the back key is consumed without effect, so the
        // return value alone tells whether the key was recognised.
        EXPECT_EQ(eng::rt().events.key(c.key, eng::KeyPhase::Down), c.consumed)
            << c.platform << " " << c.env << " " << c.key;
    }
}

TEST_F(StartUp, InDebugASceneWithoutHandlerGoesBackToTheMenu) {
    for (bool debug : {false, true}) {
        Start s;
        s.sets = {{"debug", debug}};
        boot(s, 1000);
        // A bare scene without its own back handling is what the debug fallback needs. Without
        // debug the same press leaves the scene where it is.
        eng::scenes().register_scene("plain", [] { return std::make_shared<eng::Scene>(); });
        eng::scenes().go_to("plain", "fade", 300);
        eng::rt().advance(400);
        eng::rt().events.key("q", eng::KeyPhase::Down);
        // Another 400 ms lets a change back to the menu complete, so that the current name is
        // settled in both passes.
        eng::rt().advance(400);
        EXPECT_EQ(eng::scenes().current_name(), debug ? "menu" : "plain");
    }
}

TEST_F(StartUp, ADebugRunOnTheCommandLineGetsTheDebugValuesOfTheDerivedKeys) {
    struct Case {
        std::vector<std::pair<std::string, Value>> sets;
        // The values expected once main_load has worked out the keys that depend on debug.
        Value delay, test_mode;
    };
    // Without overrides the delay is 180 and test mode is off; debug alone turns them into 60 and
    // true. In the third row the explicit 5 replaces only the delay, while test mode still follows
    // debug. The fourth lists the derived key before debug and must still keep its false.
    const Case cases[] = {
        {{}, 180, false},
        {{{"debug", true}}, 60, true},
        // An explicit value of a derived key wins over the derivation, in either order.
        {{{"debug", true}, {"push_notifications_delay", 5}}, 5, true},
        {{{"ads_test_mode", false}, {"debug", true}}, 60, false},
    };
    for (const auto& c : cases) {
        Start s;
        s.target = "itunes";
        s.sets = c.sets;
        // No run time is needed, because the settings are final when main_load returns.
        boot(s, 0);
        const Value& k = frame::kavuro_settings();
        EXPECT_EQ(k["push_notifications_delay"], c.delay) << c.sets.size();
        EXPECT_EQ(k["ads_test_mode"], c.test_mode) << c.sets.size();
        EXPECT_EQ(k["force_simulated_ads"], k["debug"]) << "the desktop counts as the simulator";
    }
}

// --- Design area, origin and bars -----------------------------------------------------------------

// The bars that show, by their content bounds.
std::vector<eng::Bounds> visible_bars() {
    // Hidden bars may stay on the stage as children, so visibility is checked along with the name;
    // a count of zero means that none shows, not that none exists.
    std::vector<eng::Bounds> out;
    for (auto& o : eng::stage().children())
        if (o->name == "letterbox_bar" && o->isVisible) out.push_back(o->content_bounds());
    return out;
}

struct Shape {
    // One screen and the layout expected on it. For 20:9 the content width of 320 gives 1080 / 320
    // = 3.375 pixels per unit, so 2400 pixels show 711.11 units. Centred on a content height of
    // 480, the top edge is (480 - 711.11) / 2 = -115.56. The origin is held at -112, which leaves
    // a bar of 3.56 units above and another below.
    const char* name;
    int w, h;
    double origin_x, origin_y;
    size_t bars;
    // At 1:1 the height decides the scale: 1200 / 480 = 2.5 pixels per unit, so 480 units show
    // across and the left edge is at (320 - 480) / 2 = -80. From there to the design edge at -20
    // is 60, the width of each side bar. Rows without bars never have these two fields compared.
    double bar_w, bar_h;  // each bar's size
};
// Design area L -20, T -112, R 340, B 592 (360 x 704).
const Shape kShapes[] = {
    {"9:16", 1080, 1920, 0, -44.444444, 0, 0, 0},     // nothing beyond the design area
    {"20:9", 1080, 2400, 0, -112, 2, 320, 3.555556},  // two thin bars, origin clamped
    {"19.5:9", 1080, 2340, 0, -106.666667, 0, 0, 0},  // no bars, the origin stays
    {"3:4", 1536, 2048, -20, 0, 0, 0, 0},             // visible width 360: exactly the design width
    {"1:1", 1200, 1200, -20, 0, 2, 60, 480},          // visible 480 x 480: side bars
};

// Checks the stage as it stands, without booting, so it serves both a fresh start and a resize.
void expect_shape(const Shape& c) {
    // The vertical origins are repeating fractions cut off in the table, hence the tolerance; the
    // horizontal ones are whole numbers and compared more tightly.
    EXPECT_NEAR(eng::stage().screen_origin_y(), c.origin_y, 1e-5) << c.name;
    EXPECT_DOUBLE_EQ(eng::stage().screen_origin_x(), c.origin_x) << c.name;
    // Positions from calcY are measured from the clamped origin. At 9:16 the expected result is 45
    // - 44.444444 = 0.555556, at 3:4 it is 45.
    EXPECT_NEAR(utils::calcY(45), 45 + c.origin_y, 1e-5) << c.name;
    auto bars = visible_bars();
    // A wrong count ends this helper only, so the calling loop goes on with the next shape.
    ASSERT_EQ(bars.size(), c.bars) << c.name;
    for (auto& bb : bars) {
        EXPECT_NEAR(bb.width(), c.bar_w, 1e-5) << c.name;
        EXPECT_NEAR(bb.height(), c.bar_h, 1e-5) << c.name;
        // Each bar touches the design area from outside: above T, below B, left of L, right of R.
        bool touches = std::fabs(bb.yMin - 592) < 1e-6 || std::fabs(bb.yMax + 112) < 1e-6 ||
                       std::fabs(bb.xMax + 20) < 1e-6 || std::fabs(bb.xMin - 340) < 1e-6;
        EXPECT_TRUE(touches) << c.name << " " << bb.xMin << "," << bb.yMin << " " << bb.xMax << "," << bb.yMax;
    }
}

TEST_F(StartUp, LetterboxBarsAndTheClampedOriginForEveryScreenShape) {
    // Each shape gets its own start, so no bar or origin carries over from the one before.
    for (const auto& c : kShapes) {
        Start s;
        s.w = c.w;
        s.h = c.h;
        boot(s);
        expect_shape(c);
    }
}

TEST_F(StartUp, TheOriginAndTheBarsFollowEveryResize) {
    boot({});  // 9:16
    eng::scenes().register_scene("plain", [] { return std::make_shared<eng::Scene>(); });
    // From every shape to every other one, as a window resized by hand goes.
    for (const auto& from : kShapes)
        for (const auto& to : kShapes) {
            // The first size is not checked; it only leaves its bars and origin behind, and the
            // second must replace both. All 25 pairs run in one runtime, including a shape
            // followed by itself.
            eng::stage().set_screen(from.w, from.h);
            eng::stage().set_screen(to.w, to.h);
            expect_shape(to);
        }
    // The bars stay above the scenes shown after a resize.
    eng::scenes().go_to("plain", "fade", 300);
    eng::rt().advance(400);
    auto& kids = eng::stage().children();
    // The child count serves as "not found" for both indexes, being one past the last valid one.
    size_t view = kids.size(), first_bar = kids.size();
    for (size_t i = 0; i < kids.size(); ++i) {
        // Keeps the lowest bar, since the scenes must lie below every one of them. The resizes
        // ended on 1:1, so two bars are showing at this point.
        if (kids[i]->name == "letterbox_bar") first_bar = std::min(first_bar, i);
        if (kids[i]->name == "scenes") view = i;
    }
    ASSERT_LT(view, kids.size()) << "the scenes stand on the stage";
    EXPECT_LT(view, first_bar);
}

// Needs no runtime, as the area follows from the content size and the settings alone. Centring 360
// on 320 gives (320 - 360) / 2 = -20 to 340, and 704 on 480 gives -112 to 592.
TEST(DesignArea, PortraitAndLandscapeValues) {
    Value s = Value::record({{"design_game_width", 360}, {"design_game_height", 704}});
    auto p = lib_overlay::design_area_for(320, 480, s);
    EXPECT_EQ(std::vector<double>({p.L, p.T, p.R, p.B}), std::vector<double>({-20, -112, 340, 592}));
    // In landscape the long side becomes the width, so the same four numbers swap axes.
    auto l = lib_overlay::design_area_for(480, 320, s);
    EXPECT_EQ(std::vector<double>({l.L, l.T, l.R, l.B}), std::vector<double>({-112, -20, 592, 340}));
    // An empty settings record falls back to 360 by 570.
    auto d = lib_overlay::design_area_for(320, 480, Value::record());
    EXPECT_EQ(std::vector<double>({d.W, d.H}), std::vector<double>({360, 570}));
}

// --- Android immersive mode -------------------------------------------------------------------------

TEST_F(StartUp, ImmersiveModeFromApi19AtStartAfterAlertsAndAfterResume) {
    // 18 and 19 lie on either side of the limit; 30 shows that later levels behave like 19.
    for (int api : {18, 19, 30}) {
        Start s;
        s.platform = "Android";
        s.env = "device";
        s.api = api;
        boot(s);
        // Counts all immersive requests recorded so far, so the three readings below add up
        // instead of standing for one step each.
        auto immersive = [] {
            int n = 0;
            for (auto& c : eng::system_ui_calls())
                if (c["value"].as_text() == "immersiveSticky") ++n;
            return n;
        };
        int at_start = immersive();
        // The alert has to be answered before the next count, since the mode is requested again
        // once it closes.
        eng::show_alert("t", "m", {"OK"});
        eng::answer_alert(1);
        int after_alert = immersive();
        eng::rt().events.system("applicationResume");
        int after_resume = immersive();
        if (api < 19) {
            // The counts only grow, so a zero at the last reading covers the start and the alert
            // too.
            EXPECT_EQ(after_resume, 0) << api;
        } else {
            EXPECT_EQ(at_start, 1) << api;
            EXPECT_EQ(after_alert, 2) << api;
            EXPECT_EQ(after_resume, 3) << api;
        }
    }
}

// --- Utilities -------------------------------------------------------------------------------------

TEST_F(StartUp, ScreenUtilities) {
    Start s;
    s.w = 1080;
    s.h = 2400;
    boot(s);
    // This 20:9 screen has its origin clamped at -112, so 45 becomes -67. The bottom helper shifts
    // the other way: 10 + 112 = 122.
    EXPECT_DOUBLE_EQ(utils::calcY(45), -67);
    EXPECT_DOUBLE_EQ(utils::calcYBottom(10), 122);
    // The record is changed after the start and the next calcY already reflects it, so the
    // settings are read at each call and not stored at load.
    frame::kavuro_settings().set("showAds", true);
    frame::kavuro_settings().erase("ads_offset");
    EXPECT_DOUBLE_EQ(utils::calcY(45), -17);  // 50 when the offset is not set
    EXPECT_EQ(frame::globals().suffix, "-hd");
}

// The helpers that read the screen start a runtime of their own for each case.
struct Utils : support::RuntimeTest {};

TEST_F(Utils, SuffixAtThreeScales) {
    struct Case {
        int w, h;
        std::string suffix;
        double factor;
    };
    // The scales come from 480 / 320, 560 / 320 and 640 / 320, and the heights agree with them.
    // The switch to -hd therefore lies above 1.5 and no higher than 1.75, and it halves the size
    // factor.
    const Case cases[] = {{480, 720, "", 1}, {560, 840, "-hd", 0.5}, {640, 960, "-hd", 0.5}};  // 1.5, 1.75, 2
    for (const auto& c : cases) {
        support::RuntimeOptions o;
        o.screen_w = c.w;
        o.screen_h = c.h;
        fresh(o);
        auto r = utils::getSuffix();
        EXPECT_EQ(r.suffix, c.suffix) << c.w;
        EXPECT_EQ(r.size_factor, c.factor) << c.w;
    }
}

TEST_F(Utils, SafeAreaOffsets) {
    struct Case {
        double top, bottom, want;
    };
    // Two insets give their mean, (44 + 34) / 2 = 39. When one is zero the other counts in full
    // instead of being halved, so 44 and 0 give 44 and not 22.
    const Case cases[] = {{44, 34, 39}, {44, 0, 44}, {0, 34, 34}, {0, 0, 0}};
    for (const auto& c : cases) {
        support::RuntimeOptions o;
        o.screen_w = 1170;
        o.screen_h = 2532;
        o.safe_top = c.top;
        o.safe_bottom = c.bottom;
        fresh(o);
        EXPECT_DOUBLE_EQ(utils::get_safe_offset("portrait"), c.want) << c.top << "/" << c.bottom;
        // Without an orientation the insets are ignored.
        EXPECT_DOUBLE_EQ(utils::get_safe_offset(), 0);
    }
}

TEST_F(Utils, ColoursRecordsDumpsAndRandom) {
    fresh({});
    // A null colour gives opaque white, and a list of three numbers gets an alpha of 1.
    auto c = utils::rgb2unit(Value());
    EXPECT_EQ(std::vector<double>(c.begin(), c.end()), std::vector<double>({1, 1, 1, 1}));
    c = utils::rgb2unit(Value::list({0, 0, 0}));
    EXPECT_EQ(std::vector<double>(c.begin(), c.end()), std::vector<double>({0, 0, 0, 1}));
    c = utils::rgb2unit(Value::list({79, 198, 226}));
    EXPECT_DOUBLE_EQ(c[1], 198 / 255.0);

    Value inner = Value::record({{"c", true}});
    Value rec = Value::record({{"a", 1}, {"b", inner}});
    // A nested record opens a brace, indents its entries by four spaces and closes at its parent's
    // indent; a plain value prints alone without a key.
    EXPECT_EQ(utils::print_r_lines(rec), (std::vector<std::string>{"[a] => 1", "[b] => {", "    [c] => true", "}"}));
    EXPECT_EQ(utils::print_r_lines(Value(5)), (std::vector<std::string>{"5"}));
    EXPECT_EQ(utils::print_r_lines(
                  Value::record({{"gameanalytics_secret_key", "s3cr3t"}, {"ironsource_adquality_app_key", "k"}})),
              (std::vector<std::string>{"[gameanalytics_secret_key] => ***", "[ironsource_adquality_app_key] => ***"}));
    // The ad networks' app signatures sit in the settings record beside the other keys.
    EXPECT_EQ(utils::print_r_lines(Value::record({{"ads_chartboost_app_signature_play", "0123abcd"}})),
              (std::vector<std::string>{"[ads_chartboost_app_signature_play] => ***"}));
    // Appodeal's app key, and the sid of Chartboost and Fyber hooks, provider records and entries,
    // at any depth; other networks' sids are plain unit ids.
    const Value hooks = eng::parse_json(R"({"hooks": [{"p": "chartboost", "pid": "app", "sid": "sig"},
        {"p": "fyber", "sid": "tok", "par": {"sid": "x"}}, {"p": "admob", "sid": "app-id"}],
        "fyber": {"init_params": {"sid": "tok"}}, "options": {"appKey": "k"}})");
    // Lists print like records, with positions counted from 1. The record under par names no
    // provider of its own, yet its sid is masked because it lies inside a fyber record. Under
    // init_params the enclosing key fyber has the same effect.
    EXPECT_EQ(utils::print_r_lines(hooks), (std::vector<std::string>{"[hooks] => {",
                                                                     "    [1] => {",
                                                                     "        [p] => chartboost",
                                                                     "        [pid] => app",
                                                                     "        [sid] => ***",
                                                                     "    }",
                                                                     "    [2] => {",
                                                                     "        [p] => fyber",
                                                                     "        [sid] => ***",
                                                                     "        [par] => {",
                                                                     "            [sid] => ***",
                                                                     "        }",
                                                                     "    }",
                                                                     "    [3] => {",
                                                                     "        [p] => admob",
                                                                     "        [sid] => app-id",
                                                                     "    }",
                                                                     "}",
                                                                     "[fyber] => {",
                                                                     "    [init_params] => {",
                                                                     "        [sid] => ***",
                                                                     "    }",
                                                                     "}",
                                                                     "[options] => {",
                                                                     "    [appKey] => ***",
                                                                     "}"}));
    EXPECT_EQ(utils::print_r_lines(Value(5), "## x"), (std::vector<std::string>{"## x    5"}));
    // print_r writes only in debug, so with debug false the console must stay empty.
    frame::kavuro_settings() = Value::record({{"debug", false}});
    utils::print_r(rec);
    EXPECT_TRUE(eng::console().take().empty());

    // A deep copy: the same entries in the same order at every depth, lists and non-records
    // included, and a change on either side stays there.
    Value twice = Value::record({{"x", inner}, {"y", inner}});
    Value deep = Value::record(
        {{"z", 1}, {"list", Value::list({inner, Value::list({1, "two"}), Value()})}, {"twice", twice}, {"a", "text"}});
    Value copy = utils::copy_table(deep);
    // The JSON texts are compared as well as the values because the text also fixes the order of
    // the entries.
    EXPECT_EQ(eng::to_json(copy), eng::to_json(deep));
    EXPECT_EQ(copy, deep);
    EXPECT_EQ(utils::copy_table(Value(5)), Value(5));
    EXPECT_EQ(utils::copy_table(Value("t")), Value("t"));
    Value one = utils::copy_table(twice);
    // Changes the copy through its first field, x. Both y in the copy and x in the source must
    // keep true.
    one.fields_mut()[0].second.set("c", false);
    EXPECT_EQ(one["y"]["c"], Value(true)) << "the inner record held twice became two copies";
    EXPECT_EQ(twice["x"]["c"], Value(true));

    EXPECT_EQ(utils::different_random(3, 3, 3), 3) << "nothing else to draw: the excluded value at once";
    // The draws are random, so one pass could miss a wrong value; fifty make that unlikely. The
    // last argument is the excluded value in both forms.
    for (int i = 0; i < 50; ++i) {
        auto r = utils::different_random(1, 3, 2);
        EXPECT_TRUE(r == 1 || r == 3);
        EXPECT_NE(utils::different_random(2, 1), 1);
    }
    // Zero counts as the positive direction.
    EXPECT_EQ(utils::get_direction(0), 1);
    EXPECT_EQ(utils::get_direction(-0.5), -1);
    EXPECT_THROW(utils::fileExists(""), std::runtime_error);
}

}  // namespace
