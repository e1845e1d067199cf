// The device's own dialogs, the browser and what the platform says about itself, as the rate
// dialog, the privacy alert and the system-UI module use them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/native.hpp"
#include "engine/runtime.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Drives the engine's alerts, address opener, platform queries and system-bar calls through free
// functions whose state belongs to the Runtime. Alerts form a stack: show_alert puts one on top
// and returns its handle, answer_alert and cancel_alert act on the top one, and close_alert takes
// out the one with a given handle; the outcome reaches the alert's listener as an event. Each test
// runs between two resets, so open alerts, recorded addresses and a replaced alert function don't
// leak into the next. A test that needs another platform or a non-headless runtime resets again
// with its own RuntimeConfig before making its calls.
struct Native : ::testing::Test {
    void SetUp() override { Runtime::reset(); }
    void TearDown() override { Runtime::reset(); }
};

// Every listener call, as the event it got.
struct Heard {
    std::vector<Value> events;
    AlertListener listener() {
        // The lambda holds this, so the Heard object must stay alive and in place for as long as
        // an alert can still call its listener.
        return [this](const Value& e) { events.push_back(e); };
    }
};

// The index counts buttons from 1, as answer_alert does: answering 2 on {"Rate", "Remind me
// later"} yields index 2, the second button. A cancelled event carries no index at all.
Value clicked(int n) { return Value::record({{"name", "completion"}, {"action", "clicked"}, {"index", n}}); }
Value cancelled() { return Value::record({{"name", "completion"}, {"action", "cancelled"}}); }

TEST_F(Native, AnAlertIsShownAndAnsweredByItsButtons) {
    EXPECT_FALSE(open_alert());
    EXPECT_TRUE(open_alert_value().is_nil());
    Heard heard;
    AlertHandle h = show_alert("Rate us", "Do you like the game?", {"Rate", "Remind me later"}, heard.listener());
    EXPECT_NE(h, 0u);
    auto a = open_alert();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->handle, h);
    EXPECT_EQ(a->title, "Rate us");
    EXPECT_EQ(a->message, "Do you like the game?");
    EXPECT_EQ(a->buttons, (std::vector<std::string>{"Rate", "Remind me later"}));
    EXPECT_EQ(to_json(open_alert_value()),
              R"({"title":"Rate us","message":"Do you like the game?","buttons":["Rate","Remind me later"]})");

    // a button that is not there changes nothing
    EXPECT_FALSE(answer_alert(0));
    // With two buttons the valid numbers are 1 and 2, so 0 and 3 test just outside both ends. A
    // refused answer neither calls the listener nor closes the alert.
    EXPECT_FALSE(answer_alert(3));
    EXPECT_TRUE(heard.events.empty());
    ASSERT_TRUE(open_alert());

    EXPECT_TRUE(answer_alert(2));
    EXPECT_EQ(heard.events, std::vector<Value>{clicked(2)});
    EXPECT_FALSE(open_alert());
    // answered once only
    EXPECT_FALSE(answer_alert(1));
    // With no alert open, answering and cancelling return false, and so does closing by the old
    // handle. The event count stays at 1, so none of them reached the listener again.
    EXPECT_FALSE(cancel_alert());
    EXPECT_FALSE(close_alert(h));
    EXPECT_EQ(heard.events.size(), 1u);
}

TEST_F(Native, ClosingAnotherWayIsCancelledAndTheNewestAlertIsOnTop) {
    Heard first, second;
    uint64_t rev = alert_revision();
    AlertHandle a = show_alert("Notice", "EU text", {"Close message", "See details"}, first.listener());
    AlertHandle b =
        show_alert("Confirm", "Would you like to visit our Privacy Policy webpage?", {"No", "Yes"}, second.listener());
    // Only growth is checked, not the step: opening and closing alerts must both raise the
    // revision, so that a change can be noticed by comparing two readings.
    EXPECT_GT(alert_revision(), rev);
    ASSERT_EQ(open_alerts().size(), 2u);
    // The list runs from oldest to newest, so the alert on top is its last element.
    EXPECT_EQ(open_alerts()[0].handle, a);
    EXPECT_EQ(open_alert()->handle, b);

    // code closes the one underneath; the top stays
    rev = alert_revision();
    EXPECT_TRUE(close_alert(a));
    EXPECT_GT(alert_revision(), rev);
    EXPECT_EQ(first.events, std::vector<Value>{cancelled()});
    EXPECT_EQ(open_alert()->handle, b);
    // the player closes the top one another way
    EXPECT_TRUE(cancel_alert());
    EXPECT_EQ(second.events, std::vector<Value>{cancelled()});
    EXPECT_FALSE(open_alert());

    // an alert without a listener can be answered too
    show_alert("Info", "No listener", {"OK"});
    EXPECT_TRUE(answer_alert(1));
    EXPECT_FALSE(open_alert());
}

TEST_F(Native, AListenerMayOpenTheNextAlertAndItsErrorsGoToTheHandler) {
    std::vector<std::string> errors;
    // An exception thrown by a listener ends up here as its message instead of passing through
    // answer_alert, which still returns true.
    rt().events.on_error = [&](const std::string& m, const std::string&) { errors.push_back(m); };
    Heard next;
    show_alert("Gate", "Passed?", {"Yes"}, [&](const Value&) {
        EXPECT_FALSE(open_alert());  // the answered alert is gone before its listener runs
        show_alert("Confirm", "Open the page?", {"No", "Yes"}, next.listener());
    });
    EXPECT_TRUE(answer_alert(1));
    ASSERT_TRUE(open_alert());
    EXPECT_EQ(open_alert()->title, "Confirm");

    // This one lands on top of the open "Confirm" alert, so the next answer_alert(1) goes to
    // "Broken" and not to "Confirm".
    show_alert("Broken", "", {"OK"}, [](const Value&) { throw std::runtime_error("listener failed"); });
    EXPECT_TRUE(answer_alert(1));
    EXPECT_EQ(errors, std::vector<std::string>{"listener failed"});
    EXPECT_EQ(open_alert()->title, "Confirm");  // the one underneath is untouched
}

TEST_F(Native, TheAlertFunctionCanBeWrappedForTheWholeProgram) {
    // what the Android system-UI module does: pass everything on, re-apply immersive mode after
    int reapplied = 0;
    rt().events.add("setAndroidSystemUiVisibility", [&](const Value&) { ++reapplied; });
    std::vector<std::string> seen_titles;
    // The current function is fetched before it is replaced. Looking it up inside the wrapper
    // would find the wrapper itself and recurse without end.
    AlertFunction inner = alert_function();
    set_alert_function([inner, &seen_titles](const std::string& t, const std::string& m,
                                             const std::vector<std::string>& b, AlertListener l) {
        seen_titles.push_back(t);
        // The caller's listener is copied into the new one because it runs long after the wrapper
        // has returned. It may be empty, as for "Second" below, hence the test before the call;
        // the event is dispatched either way, after the caller's listener.
        return inner(t, m, b, [l](const Value& e) {
            if (l) l(e);
            rt().events.dispatch("setAndroidSystemUiVisibility");
        });
    });
    Heard heard;
    AlertHandle h = show_alert("Rate us", "Really?", {"Rate", "Remind me later"}, heard.listener());
    EXPECT_EQ(seen_titles, std::vector<std::string>{"Rate us"});
    EXPECT_EQ(open_alert()->handle, h);  // the wrapper hands back the real alert's handle
    EXPECT_TRUE(answer_alert(1));
    EXPECT_EQ(heard.events, std::vector<Value>{clicked(1)});
    EXPECT_EQ(reapplied, 1);
    show_alert("Second", "", {"OK"});
    EXPECT_TRUE(cancel_alert());
    EXPECT_EQ(reapplied, 2);

    // an empty function puts the engine's own back; so does a fresh runtime
    set_alert_function({});
    show_alert("Plain", "", {"OK"});
    EXPECT_TRUE(answer_alert(1));
    EXPECT_EQ(reapplied, 2);
    // This replacement opens nothing and returns 0, so an open alert after the reset shows that
    // the engine's own function is back.
    set_alert_function([](auto&, auto&, auto&, AlertListener) { return AlertHandle(0); });
    Runtime::reset();
    show_alert("After reset", "", {"OK"});
    ASSERT_TRUE(open_alert());
    EXPECT_EQ(open_alert()->title, "After reset");
}

TEST_F(Native, HeadlessAddressesAreRecordedAndHostileOnesRefused) {
    EXPECT_TRUE(open_url("https://play.google.com/store/apps/details?id=com.example.vet"));
    EXPECT_TRUE(open_url("market://details?id=com.example.vet"));
    EXPECT_TRUE(open_url("mailto:support@example.com?subject=Hello%20there"));
    EXPECT_TRUE(open_url("HTTP://EXAMPLE.COM/"));
    EXPECT_TRUE(open_url("zune:navigate?appid=6b1d2f3a"));  // the Windows Phone store
    // The refused forms are an empty string, schemes that are not accepted, option-like leading
    // dashes, text without a scheme, an empty scheme and an embedded line break. The exact list
    // compared below also shows that none of them was recorded and that accepted ones keep their
    // spelling, capitals included.
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "--help", "-x", "no scheme here",
                            ":nothing", "https://example.com/\nsecond line", "sh:rm -rf /"})
        EXPECT_FALSE(open_url(bad)) << bad;
    EXPECT_EQ(take_opened_urls(),
              (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.example.vet",
                                        "market://details?id=com.example.vet",
                                        "mailto:support@example.com?subject=Hello%20there", "HTTP://EXAMPLE.COM/",
                                        "zune:navigate?appid=6b1d2f3a"}));
    EXPECT_TRUE(take_opened_urls().empty());  // taking clears the record
}

TEST_F(Native, OnTheDesktopTheOpenerGetsTheAddressAsOneArgument) {
    // a stand-in opener on the search path writes down the arguments it was given
    std::string tmpl = (fs::temp_directory_path() / "mivoria-test-opener-XXXXXX").string();
    // mkdtemp replaces the X characters inside the string itself, so the path may be read from
    // tmpl only after this call.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    fs::path dir = tmpl;
    fs::path out = dir / "args.txt";
    {
        std::ofstream s(dir / "xdg-open");
        // The script writes the argument count on one line and the first argument on the next, so
        // a split address would show up as a count above 1.
        s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << out.string() << "\"\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const char* old_path = std::getenv("PATH");
    // Copied before setenv runs, since changing the variable can invalidate the pointer getenv
    // returned.
    std::string saved = old_path ? old_path : "";
    // The temporary directory goes first so that its xdg-open is found before an installed one.
    setenv("PATH", (dir.string() + ":" + saved).c_str(), 1);

    RuntimeConfig c;
    c.headless = false;
    Runtime::reset(c);
    // The space would split the address and the rest would run commands if a shell ever
    // interpreted it. An executed touch would leave a file named pwned, which is looked for below.
    const std::string url = "https://example.com/a b?x=1&y=$(touch pwned);`id`|cat";
    bool opened = open_url(url);
    // wait for the opener to finish (a process end, not a timed sleep)
    for (int pid : rt().module<NativeState>().openers) ::waitpid(pid, nullptr, 0);
    // The processes have been reaped, so their ids must not stay in the list: the system may give
    // the same numbers to other processes.
    rt().module<NativeState>().openers.clear();
    setenv("PATH", saved.c_str(), 1);

    EXPECT_TRUE(opened);
    std::ifstream in(out);
    std::string argc_line, arg;
    std::getline(in, argc_line);
    std::getline(in, arg);
    EXPECT_EQ(argc_line, "1");
    EXPECT_EQ(arg, url);
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    // Handing the address to a real opener doesn't replace the record; it is kept here as in
    // headless mode.
    EXPECT_EQ(take_opened_urls(), std::vector<std::string>{url});
    fs::remove_all(dir);
}

TEST_F(Native, PlatformInformationIsWhatTheRuntimeWasGiven) {
    // the desktop build
    EXPECT_EQ(platform_name(), "Linux");
    EXPECT_EQ(environment(), "simulator");
    EXPECT_TRUE(is_simulator());
    EXPECT_TRUE(android_api().is_nil());
    EXPECT_EQ(app_version(), "1.34");
    EXPECT_FALSE(engine_build().empty());
    EXPECT_FALSE(model().empty());
    EXPECT_EQ(bundle_id(), "com.kavuro.mivoria");

    struct Case {
        const char* platform;
        const char* env;
        // A Value rather than an int, because the level can be a number, a text or nil, and
        // android_api must return it unchanged.
        Value api;
    };
    const Case cases[] = {
        {"Android", "device", Value(28)},
        {"Android", "device", Value("unknown")},  // may be no number at all
        {"iPhone OS", "device", Value()},
        {"Android", "simulator", Value(18)},
    };
    for (const auto& k : cases) {
        RuntimeConfig c;
        c.platform.platform = k.platform;
        c.platform.environment = k.env;
        c.platform.android_api = k.api;
        c.platform.app_version = "2.0";
        c.platform.engine_build = "2026.7";
        c.platform.model = "Pixel";
        c.platform.bundle_id = "com.example.vet";
        Runtime::reset(c);
        EXPECT_EQ(platform_name(), k.platform);
        EXPECT_EQ(environment(), k.env);
        // Follows the environment alone: the fourth case is Android and still counts as a
        // simulator.
        EXPECT_EQ(is_simulator(), std::string(k.env) == "simulator");
        EXPECT_EQ(android_api(), k.api);
        EXPECT_EQ(app_version(), "2.0");
        EXPECT_EQ(engine_build(), "2026.7");
        EXPECT_EQ(model(), "Pixel");
        EXPECT_EQ(bundle_id(), "com.example.vet");
    }
}

TEST_F(Native, StatusBarAndSystemBarCallsAreRecordedNoOps) {
    EXPECT_FALSE(status_bar_hidden());
    set_status_bar_hidden(true);
    set_android_system_ui_visibility("immersiveSticky");
    // Repeated on purpose: identical calls are not merged, so the record below holds three entries
    // in call order.
    set_android_system_ui_visibility("immersiveSticky");
    EXPECT_TRUE(status_bar_hidden());
    EXPECT_EQ(system_ui_calls(),
              (std::vector<Value>{
                  Value::record({{"call", "set_status_bar_hidden"}, {"value", true}}),
                  Value::record({{"call", "set_android_system_ui_visibility"}, {"value", "immersiveSticky"}}),
                  Value::record({{"call", "set_android_system_ui_visibility"}, {"value", "immersiveSticky"}})}));
    // a fresh runtime remembers nothing: no calls, no alert, no addresses
    show_alert("Left open", "", {"OK"});
    // The fixture's runtime is headless, so this only adds to the record that the reset must then
    // clear.
    open_url("https://example.com");
    Runtime::reset();
    EXPECT_TRUE(system_ui_calls().empty());
    EXPECT_FALSE(status_bar_hidden());
    EXPECT_FALSE(open_alert());
    EXPECT_TRUE(take_opened_urls().empty());
}

}  // namespace
