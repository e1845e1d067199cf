// Analytics wrappers on the recording clients, the text limits, the secret keys, the global
// error handler (release and debug) and the on-screen console.
#include <gtest/gtest.h>

#include <map>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "engine/text.hpp"
#include "engine/native.hpp"
#include "frame/analytics.hpp"
#include "frame/console.hpp"
#include "frame/globals.hpp"
#include "frame/main.hpp"
#include "frame/settings.hpp"
#include "frame/toggle.hpp"
#include "frame/utils.hpp"
#include "patients/menu.hpp"
#include "tests/frame/value_print.hpp"
#include "tests/support/runtime.hpp"

using eng::Value;

namespace {

// Each start() builds a new runtime for one target, so a test can walk through several targets in
// one body. sent() is the shared record that the recording clients write to. Tests clear a list
// just before the call they check, because starting a client already leaves entries there.
struct Analytics : support::RuntimeTest {
    // A device build (the Firebase client only starts outside the simulator).
    void start(const std::string& target, bool device = true, bool debug = false) {
        // The device field is filled in only for a device build. Left at its default the run
        // counts as the simulator, where the play target starts no client at all.
        support::RuntimeOptions o;
        o.target = target;
        o.debug = debug;
        if (device) o.device = "Android";
        fresh(o);
    }
    static analytics::Sent& sent() { return analytics::sent(); }
    // The texts are copied out, so the result stays usable after the console drops the lines it
    // came from.
    static std::vector<std::string> console_texts() {
        std::vector<std::string> out;
        for (auto& l : console::state().lines) out.push_back(l->text());
        return out;
    }
};

// The return value of each init call and the matching accessor must agree: true goes with a
// non-null client, false with none. The play target appears twice to show that the device flag
// alone decides whether Firebase starts there.
TEST_F(Analytics, ClientsStartOnlyWhereTheSettingsStartThem) {
    struct Case {
        const char* target;
        bool device;
        bool google, firebase;
    };
    const Case cases[] = {
        {"play", true, false, true},    {"itunes", true, false, true},   {"play", false, false, false},
        {"amazon", true, false, false}, {"windows", true, false, false}, {"calvina", true, false, false},
    };
    for (const auto& c : cases) {
        start(c.target, c.device);
        EXPECT_EQ(utils::init_google_analytics(), c.google) << c.target;
        EXPECT_EQ(utils::init_firebase_analytics(), c.firebase) << c.target;
        EXPECT_EQ(utils::google_analytics() != nullptr, c.google) << c.target;
        EXPECT_EQ(utils::firebaseAnalytics() != nullptr, c.firebase) << c.target;
        // The whole list is compared, so a start must begin with an empty record and the client
        // must make exactly these two calls in this order. The debug mode value is false because
        // start() was called without debug.
        if (c.firebase) {
            EXPECT_EQ(sent().firebase,
                      (std::vector<Value>{Value::record({{"call", "init"}}),
                                          Value::record({{"call", "setDebugMode"}, {"value", false}})}));
        }
        // This holds for every row: where the client runs, a second start is refused, and where it
        // was refused before, it is refused again.
        EXPECT_FALSE(utils::init_firebase_analytics()) << "started once";
    }
    // The Google client with a tracking id and its switch on (no target sets both).
    start("play");
    // Settings are changed after start() and before the init call, which reads them at that
    // moment. The second start below has to turn the switch on again.
    frame::kavuro_settings().set("google_analytics", true);
    frame::kavuro_settings().set("gaId", "UA-SECRET-1");
    EXPECT_TRUE(utils::init_google_analytics());
    // The record holds only a flag that an id was given, not the id itself. The secrets test
    // further down depends on that.
    EXPECT_EQ(sent().google.at(0),
              Value::record({{"call", "init"}, {"app_name", "Mivoria"}, {"tracking_id_given", true}}));
    start("play");
    frame::kavuro_settings().set("google_analytics", true);
    frame::kavuro_settings().set("gaId", "");
    EXPECT_FALSE(utils::init_google_analytics()) << "no tracking id";
}

TEST_F(Analytics, LogEventByTargetAndByKindOfAction) {
    // On these targets the wrappers answer false even though an init call was made first, so the
    // answer depends on the target and not on the order of calls.
    for (const char* t : {"calvina", "amazon", "windows"}) {
        start(t);
        utils::init_firebase_analytics();
        EXPECT_FALSE(utils::logEvent("x", "y")) << t;
        EXPECT_FALSE(utils::logScreen("menu")) << t;
    }
    // True does not mean that something was sent: on play without a device there is no client, and
    // logEvent still answers true. False is kept for a target without analytics or for a missing
    // category or action.
    start("play", false);
    EXPECT_TRUE(utils::logEvent("x", "y")) << "no client started";
    EXPECT_FALSE(utils::logEvent(Value(), "y"));
    EXPECT_FALSE(utils::logEvent("x", Value()));

    start("play");
    ASSERT_TRUE(utils::init_firebase_analytics());
    sent().firebase.clear();
    // Fifty characters exceed the 40 allowed for a parameter name, so the expected names below
    // have exactly 40. Values have their own limit of 100, which the 120-character text tests.
    const std::string long_key(50, 'k');
    struct Case {
        Value category, action, label;
        Value expected;
    };
    // A text action becomes the name of a single parameter with the label as its value, or
    // "not_set" when there is no label. A record action supplies the parameters itself: numbers
    // and booleans keep their type, while texts are cut and their line breaks become spaces. The
    // category "errors" goes to logError instead, with action and label joined by one space.
    const Case cases[] = {
        {"ad", "shown", Value(),
         Value::record({{"call", "logEvent"}, {"name", "ad"}, {"params", Value::record({{"shown", "not_set"}})}})},
        {"ad", "shown", "menu",
         Value::record({{"call", "logEvent"}, {"name", "ad"}, {"params", Value::record({{"shown", "menu"}})}})},
        {"c", long_key, "two\nlines",
         Value::record(
             {{"call", "logEvent"}, {"name", "c"}, {"params", Value::record({{std::string(40, 'k'), "two lines"}})}})},
        {"c", Value::record({{"n", 3}, {"b", true}, {"t", "a\nb"}, {long_key, std::string(120, 'v')}}), Value(),
         Value::record(
             {{"call", "logEvent"},
              {"name", "c"},
              {"params",
               Value::record({{"n", 3}, {"b", true}, {"t", "a b"}, {std::string(40, 'k'), std::string(100, 'v')}})}})},
        {"c", Value::record(), Value(),
         Value::record({{"call", "logEvent"}, {"name", "c"}, {"params", Value::record()}})},
        {"errors", "errorMessage: boom", "stackTrace: here",
         Value::record({{"call", "logError"}, {"text", "errorMessage: boom stackTrace: here"}})},
        {"errors", "only this", Value(), Value::record({{"call", "logError"}, {"text", "only this"}})},
    };
    for (const auto& c : cases) {
        // Clearing before each case lets the size check prove that one logEvent makes exactly one
        // client call.
        sent().firebase.clear();
        EXPECT_TRUE(utils::logEvent(c.category, c.action, c.label));
        ASSERT_EQ(sent().firebase.size(), 1u);
        EXPECT_EQ(sent().firebase[0], c.expected);
    }
    sent().firebase.clear();
    // The empty screen name is refused without leaving an entry, which is why the list compared
    // afterwards holds only the first call.
    EXPECT_TRUE(utils::logScreen("scene_fever"));
    EXPECT_FALSE(utils::logScreen(""));
    EXPECT_EQ(sent().firebase,
              std::vector<Value>{Value::record({{"call", "setCurrentScreen"}, {"name", "scene_fever"}})});
}

// The limit counts bytes, but a character is never split. With 39 letters and a two-byte é the
// text is 41 bytes long; cutting at 40 would leave half of the é, so the whole character goes and
// 39 bytes remain. With 38 letters the é ends exactly at 40 and stays.
TEST_F(Analytics, TextsAreCutAtAWholeCharacter) {
    start("play");
    const std::string e = "\xC3\xA9", pet = "\xF0\x9F\x90\xB6";  // é (2 bytes), dog face (4 bytes)
    const std::tuple<std::string, size_t, std::string> cases[] = {
        {std::string(50, 'a'), 40, std::string(40, 'a')},
        {std::string(39, 'a') + e, 40, std::string(39, 'a')},
        {std::string(38, 'a') + e, 40, std::string(38, 'a') + e},
        {std::string(37, 'a') + pet, 40, std::string(37, 'a')},
        {std::string(36, 'a') + pet + "b", 40, std::string(36, 'a') + pet},
        {"short", 40, "short"},
        {"", 40, ""},
        {"line\nbreak\r", 100, "line break "},
    };
    // The last row stays well below its limit and shows that a newline and a carriage return each
    // turn into one space, even when nothing is cut.
    for (const auto& [in, n, out] : cases) EXPECT_EQ(analytics::firebase_prep_string(in, n), out) << in;
}

TEST_F(Analytics, GameAnalyticsNeedsBothKeysAndNeverShowsThem) {
    // The debug flag matters twice here: it gives debugMode its true value in the options, and it
    // makes the wrappers print to the console that is searched at the end.
    start("itunes", true, true);
    EXPECT_FALSE(utils::log(Value::record({{"event_id", "x"}}))) << "never started";
    EXPECT_FALSE(utils::init_gameanalytics("composer")) << "no target defines the keys";
    frame::kavuro_settings().set("gameanalytics_game_key", "GAMEKEY-123");
    EXPECT_FALSE(utils::init_gameanalytics("composer")) << "one key alone";
    frame::kavuro_settings().set("gameanalytics_secret_key", "SECRET-456");
    // This switch is what turns useIdentifierForVendor on in the options checked below.
    frame::kavuro_settings().set("ios_use_vendor_identifier_for_gameanalytics", true);
    // The Google client is started as well, so that its tracking id also passes through the
    // logging and can be searched for.
    frame::kavuro_settings().set("gaId", "UA-TRACK-789");
    frame::kavuro_settings().set("google_analytics", true);
    ASSERT_TRUE(utils::init_gameanalytics("composer"));
    ASSERT_TRUE(utils::init_google_analytics());
    // The options are recorded before the init entry, so they sit at index 0 and init at index 1.
    // The init entry says only that keys were given.
    EXPECT_EQ(sent().gameanalytics.at(0)["options"], Value::record({{"debugMode", true},
                                                                    {"runInSimulator", true},
                                                                    {"automaticSceneEvents", "composer"},
                                                                    {"submitSystemInfo", true},
                                                                    {"submitUnhandledErrors", true},
                                                                    {"useIdentifierForVendor", true}}));
    EXPECT_EQ(sent().gameanalytics.at(1), Value::record({{"call", "init"}, {"keys_given", true}, {"build", "1.34"}}));
    // An event without event_id is refused even though the client is running. The one with an id
    // is accepted and filed under "design", although the caller names no category.
    EXPECT_FALSE(utils::log(Value::record({{"value", 1}})));
    EXPECT_TRUE(utils::log(Value::record({{"event_id", "level:1"}})));
    EXPECT_EQ(sent().gameanalytics.back()["category"].as_text(), "design");
    utils::logEvent("game", Value::record({{"k", 1}}));  // a debug dump of an event

    // All output is joined into one text: the console lines and the three client records as JSON.
    // A key that appeared in any of them would be found by the searches below.
    std::string everything;
    for (auto& l : eng::console().take()) everything += l + "\n";
    for (auto* list : {&sent().google, &sent().firebase, &sent().gameanalytics})
        for (auto& v : *list) everything += eng::to_json(v);
    // This proves that the debug output was really captured. Without it the searches for the keys
    // would also pass on an empty text.
    EXPECT_NE(everything.find("init_google_analytics"), std::string::npos);
    for (const char* secret : {"GAMEKEY-123", "SECRET-456", "UA-TRACK-789"})
        EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
}

// Errors are raised in five ways: directly in a timer, by two library calls with missing
// arguments, in an event listener and in a touch listener. Each must reach the handler exactly
// once and must not stop the timers that follow.
TEST_F(Analytics, ErrorsFromTimersTouchesAndEventsReachTheHandlerInRelease) {
    start("play");
    utils::handleErrors();
    ASSERT_TRUE(utils::init_firebase_analytics());
    sent().firebase.clear();
    int later = 0;
    auto& r = eng::rt();
    r.timers.after(10, [] { throw std::runtime_error("from a timer"); });
    r.timers.after(20, [] { utils::fileExists(""); });
    r.timers.after(25, [] { toggle::new_toggle(std::nullopt); });
    // The listener is added on the next line, which is early enough because no timer runs before
    // advance(). Its error is thrown inside a dispatch that itself runs inside a timer, yet only
    // one report is expected.
    r.timers.after(30, [&] { r.events.dispatch("my_event"); });
    r.events.add("my_event", [](const Value&) { throw std::runtime_error("from an event"); });
    // Set later than every throwing timer, so it counts only if the timer queue survived all of
    // them.
    r.timers.after(40, [&] { ++later; });
    auto box = eng::new_rect(100, 100, 50, 50);
    box->add_touch_listener([](eng::TouchEvent&) -> bool { throw std::runtime_error("from a touch"); });
    // All timers fire within these 50 ms and the touch comes afterwards, which fixes the order of
    // the five texts. The touch point is the centre of the box.
    r.advance(50);
    eng::stage().touch(eng::TouchPhase::Began, 100, 100);
    EXPECT_EQ(later, 1) << "the app carries on";
    std::vector<std::string> texts;
    for (auto& v : sent().firebase) texts.push_back(v["text"].as_text());
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "errorMessage: from a timer stackTrace: ", "errorMessage: fileName is missing stackTrace: ",
                         "errorMessage: You must supply parameters to make a new Toggle stackTrace: ",
                         "errorMessage: from an event stackTrace: ", "errorMessage: from a touch stackTrace: "}));
    EXPECT_TRUE(console_texts().empty()) << "the console is written in debug builds only";
    // Five errors have been handled and the countdown still reads 9, the number in the first debug
    // heading. Release runs therefore do not use it up, and the 20 further calls below are all
    // handled too.
    EXPECT_EQ(utils::error_countdown(), 9);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(utils::onError("again", "")) << "release handles every error";
}

TEST_F(Analytics, DebugRunsPrintTheErrorAndHandleTheFirstTen) {
    start("calvina", false, true);
    utils::handleErrors();
    // Eleven errors are one more than the ten that a debug run handles, so the countdown passes 0
    // and stops at -1.
    for (int i = 0; i < 11; ++i)
        eng::rt().timers.after(1, [i] { throw std::runtime_error("error " + std::to_string(i + 1)); });
    eng::rt().advance(20);
    EXPECT_EQ(utils::error_countdown(), -1);
    EXPECT_FALSE(utils::onError("twelfth", "trace")) << "every later error is passed on";
    // The console keeps only what fits its window, so this part looks at the last four lines
    // alone. Each error writes a heading, the message, the trace and a closing rule.
    auto lines = console_texts();
    ASSERT_GE(lines.size(), 4u);
    // The newest error is the last four lines; the heading counts down 9 .. 0, then -1.
    EXPECT_EQ(lines[lines.size() - 4], "> -- RUNTIME ERROR ( -1 ) -------------------------------------------");
    EXPECT_EQ(lines[lines.size() - 3], "> twelfth");
    EXPECT_EQ(lines[lines.size() - 2], "> trace");
    EXPECT_EQ(lines[lines.size() - 1], "> ---------------------------------------------------------------");
    EXPECT_EQ(console::state().lines.back()->fill, (eng::Color{1, 0, 0, 1}));
    // Ads are off on this target: nothing was sent, the errors were still counted.
    EXPECT_TRUE(sent().firebase.empty());

    // The whole run in a fresh console tall enough for all of it.
    start("calvina", false, true);
    // The new start has reset the countdown: the headings checked below begin at 9 again.
    utils::handleErrors();
    console::start(Value::record({{"height", 100000}}));
    for (int i = 0; i < 11; ++i) utils::onError("e" + std::to_string(i), "t");
    lines = console_texts();
    ASSERT_EQ(lines.size(), 44u);
    // Each error takes four lines, so its heading is at index 4 * i. The number runs from 9 at i =
    // 0 to 0 at i = 9, and the eleventh error at i = 10 shows -1.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(lines[size_t(4 * i)], "> -- RUNTIME ERROR ( " + std::to_string(i < 10 ? 9 - i : -1) +
                                            " ) -------------------------------------------");
}

// Neither run is a debug build, so the handler and the console are set up by main_load whatever
// the build. Passing true to handleErrors takes the handler out again.
TEST_F(Analytics, TheStartInstallsTheHandlerOnEveryTarget) {
    for (const char* t : {"calvina", "play"}) {
        start(t, false);
        menu::register_scene();
        frame::MainOptions o;
        o.target = t;
        frame::main_load(o);
        eng::rt().advance(300);
        EXPECT_TRUE(bool(eng::rt().events.on_error)) << t;
        EXPECT_TRUE(console::global_set()) << t;
        EXPECT_EQ(console::state().font_size, 6) << t;
        utils::handleErrors(true);
        EXPECT_FALSE(bool(eng::rt().events.on_error)) << t;
    }
}

TEST_F(Analytics, TheConsoleScrollsAndDropsLinesThatLeaveItsWindow) {
    start("calvina", false, true);
    // The same state object serves across start() and stop(), so one reference is enough for the
    // whole test.
    console::State& s = console::state();
    console::print("not started");
    EXPECT_TRUE(s.lines.empty());
    console::start(
        Value::record({{"height", 40}, {"font_size", 8}, {"terminal", true}, {"font_color", Value::list({0, 0, 1})}}));
    // Empties the terminal log, so that the next take() holds only what print() echoes.
    eng::console().take();
    console::print("first");
    ASSERT_EQ(s.lines.size(), 1u);
    const double h = s.lines[0]->height();
    ASSERT_GT(h, 0);
    EXPECT_EQ(s.lines[0]->fill, (eng::Color{0, 0, 1, 1}));
    EXPECT_EQ(s.lines[0]->y, s.top);
    // A line keeps its place inside the group and the group is shifted as a whole. The first line
    // stays at top, and the group's own y brings its lower edge to bottom.
    EXPECT_DOUBLE_EQ(s.group->y + s.lines[0]->y + h, s.bottom) << "the newest line sits on the bottom edge";
    auto log = eng::console().take();
    ASSERT_EQ(log.size(), 1u);
    // The terminal echo carries the time in brackets after the "> ", while the text on screen has
    // no time.
    EXPECT_EQ(log[0], "> (" + std::to_string(eng::rt().wall_seconds()) + "): first");
    // Lines stack; as many as fit in 40 units stay.
    const size_t fit = size_t(40 / h) + 1;
    // The bound is a rough upper limit: with a line height of 12, for example, 40 / 12 gives 3 and
    // one is added. The exact rule is the check that no remaining line starts above the window,
    // with a small tolerance for rounding.
    for (size_t i = 0; i < 10; ++i) console::print("line " + std::to_string(i));
    EXPECT_LE(s.lines.size(), fit);
    EXPECT_EQ(s.lines.back()->text(), "> line 9");
    for (auto& l : s.lines) EXPECT_GE(l->y + s.group->y, s.bottom - 40 - 1e-9);
    // A line as tall as the window pushes every older one out at once.
    const size_t before = s.lines.size();
    // With only one line left beforehand, the drop to a single line below would prove nothing.
    ASSERT_GT(before, 1u);
    // The text grows by one row for as long as another row would still fit in 40 units, so it ends
    // as the tallest that fits. The "> " is measured too, because print() puts it in front.
    std::string tall = "r";
    while (eng::measure_text("> " + tall + "\nr", eng::kSystemFontBold, 8, s.width).y <= 40) tall += "\nr";
    console::print(tall);
    EXPECT_EQ(s.lines.size(), 1u);
    // Dropped lines must leave the display group as well as the list, or they would stay on
    // screen.
    EXPECT_EQ(s.group->num_children(), 1u);
    EXPECT_EQ(s.lines[0]->text(), "> " + tall);
    // One taller than the window leaves the console empty.
    console::print(tall + "\nr\nr");
    EXPECT_TRUE(s.lines.empty());
    console::stop();
    EXPECT_FALSE(s.enabled);
    EXPECT_FALSE(s.group);
    console::start(Value::record({{"terminal", true}}));
    eng::console().take();
    console::info();
    EXPECT_EQ(s.lines.back()->text(), "> ---------------------------------------------------------");
    // Every line of the list, as the terminal echo has them: the frame and 26 distinct properties.
    const std::string stamp = "> (" + std::to_string(eng::rt().wall_seconds()) + "): ";
    std::vector<std::string> info;
    for (auto& l : eng::console().take()) {
        // rfind with position 0 tests for a prefix. Every echoed line must begin with the stamp
        // before it is cut off.
        ASSERT_EQ(l.rfind(stamp, 0), 0u) << l;
        info.push_back(l.substr(stamp.size()));
    }
    ASSERT_EQ(info.size(), 28u);
    EXPECT_EQ(info.front(), "-- SYS INFO ---------------------------------------------");
    EXPECT_EQ(info.back(), "---------------------------------------------------------");
    std::map<std::string, std::string> props;
    // The first and last entries are the frame and are skipped. Each other line is split at its
    // first ": ", so a value may contain one itself, and emplace reports a name that appears
    // twice.
    for (size_t i = 1; i + 1 < info.size(); ++i) {
        auto colon = info[i].find(": ");
        ASSERT_NE(colon, std::string::npos) << info[i];
        EXPECT_TRUE(props.emplace(info[i].substr(0, colon), info[i].substr(colon + 2)).second) << info[i];
    }
    EXPECT_EQ(props.size(), 26u);
    // The values are the device's as it is now.
    EXPECT_EQ(props["screenOriginY"], eng::number_to_string(eng::stage().screen_origin_y()));
    EXPECT_EQ(props["actualContentHeight"], eng::number_to_string(eng::stage().metrics().actual_h));
    EXPECT_EQ(props["pixelWidth"], std::to_string(eng::stage().metrics().pixel_w));
    EXPECT_EQ(props["appVersionString"], eng::app_version());
}

}  // namespace
