// The remote configuration: the request's address and query, the rd / mg rule, what each kind of
// reply does to the settings and the event remote_config_event.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <string>
#include <vector>

#include "engine/net.hpp"
#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/main.hpp"
#include "frame/settings.hpp"
#include "services/lib_remote_config.hpp"

using eng::Value;
namespace rc = lib_remote_config;

namespace {

// Fixture that collects each remote_config_event in a list. Replies are mostly handed straight to
// the handler, without a network; the tests that need the request itself use the scripted
// transport.
struct RemoteConfig : ::testing::Test {
    std::vector<Value> events;

    void SetUp() override { start("play"); }
    void TearDown() override { eng::Runtime::reset(); }

    // Loads the settings of the target anew, so changes made by an earlier reply are gone. The
    // listener is added again on every start because the reset drops the old one, and a test may
    // start many times.
    void start(const std::string& target, bool debug = false) {
        eng::Runtime::reset();
        frame::kavuro_settings() = frame::load_settings(target, debug);
        frame::session() = Value::record({{"music", true}, {"sound", true}});
        events.clear();
        eng::rt().events.add("remote_config_event",
                             std::function<void(const Value&)>([this](const Value& e) { events.push_back(e); }));
    }
    // Calls the handler directly on a new configuration object, so no request, mode or address is
    // involved.
    void reply(int status, const std::string& body) {
        server_requests::Reply r;
        r.status = status;
        r.body = body;
        rc::new_config()->on_config_request(r);
    }
    const Value& setting(const char* k) { return frame::kavuro_settings()[k]; }
};

TEST_F(RemoteConfig, SwitchValueIsOneAsText) {
    struct Case {
        Value v;
        bool want;
    } cases[] = {{1, true},  {"1", true},     {1.0, true},      {true, false}, {0, false},   {"0", false},
                 {2, false}, {"true", false}, {Value(), false}, {" 1", false}, {1.5, false}, {Value::list({1}), false}};
    for (const auto& c : cases) EXPECT_EQ(rc::switch_value(c.v), c.want) << c.v.to_string();
}

TEST_F(RemoteConfig, AddressAndQuery) {
    frame::kavuro_settings().set("web_host", "rc.test:81");
    auto c = rc::new_config();
    EXPECT_EQ(c->get_url().value_or(""),
              "https://rc.test:81/c/kavuro_rc.php?a=mivoria&s=play&v=1.34&vs=1.34&b=2026.1&as=0");
    // The session's coppa read as text: only "false" asks for "as=1".
    for (auto [coppa, as] : std::vector<std::pair<Value, std::string>>{
             {false, "1"}, {"false", "1"}, {true, "0"}, {Value(), "0"}, {0, "0"}}) {
        frame::session().set("coppa", coppa);
        // The last four characters are "as=" and its digit, which works because as is the final
        // field of the query.
        std::string url = c->get_url().value_or("");
        EXPECT_EQ(url.substr(url.size() - 4), "as=" + as) << coppa.to_string();
    }
    // An unknown mode gives no address at all, rather than falling back to the remote one.
    c->mode = "other";
    EXPECT_FALSE(c->get_url());
}

// In a release build the request for local mode is ignored without an error and the mode stays as
// it was. In a debug build it switches to plain http on localhost, and the web_host setting is not
// used.
TEST_F(RemoteConfig, LocalModeOnlyInDebugBuilds) {
    auto c = rc::new_config();
    c->set_mode("local");
    EXPECT_EQ(c->mode, "remote");
    start("play", true);
    auto d = rc::new_config();
    d->set_mode("local");
    EXPECT_EQ(d->mode, "local");
    EXPECT_EQ(d->get_url().value_or("").rfind("http://localhost:8000/c/kavuro_rc.php?a=mivoria&s=play", 0), 0u);
    d->set_mode("remote");
    EXPECT_EQ(d->mode, "remote");
}

// A reply counts when its status is 200, its body is a record and its success field is neither
// false nor missing nor null; "yes" will do. Then rd sets rateDialog and mg sets
// more_kavuro_games. An absent mg leaves its setting unset, whereas "0" or true makes it false.
// Ignored replies send no event. The body with a trailing comma is accepted too.
TEST_F(RemoteConfig, RepliesAndWhatTheyChange) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        Value rate, more;  // the settings after the reply
        bool event;
    } cases[] = {
        {"both", 200, R"({"success": true, "rd": 1, "mg": "0"})", true, false, true},
        {"none", 200, R"({"success": true})", false, Value(), true},
        {"json true is not one", 200, R"({"success": true, "mg": true, "rd": "1"})", true, false, true},
        {"any success value", 200, R"({"success": "yes", "rd": "1",})", true, Value(), true},
        {"unsuccessful", 200, R"({"success": false, "rd": "1"})", false, Value(), false},
        {"success null", 200, R"({"success": null, "rd": "1"})", false, Value(), false},
        {"no success", 200, R"({"rd": "1"})", false, Value(), false},
        {"not modified", 304, "", false, Value(), false},
        {"server error", 500, R"({"success": true, "rd": 1})", false, Value(), false},
        {"not json", 200, "<html>", false, Value(), false},
        {"a list", 200, R"([1, 2])", false, Value(), false},
    };
    for (const auto& c : cases) {
        // Restores the loaded settings and clears the events, so a case can't pass on what the one
        // before it left.
        start("play");
        reply(c.status, c.body);
        EXPECT_EQ(setting("rateDialog"), c.rate) << c.name;
        EXPECT_EQ(setting("more_kavuro_games"), c.more) << c.name;
        // Has to be an ASSERT, because the first event is read just below and there may be none.
        ASSERT_EQ(events.size(), c.event ? 1u : 0u) << c.name;
        if (!c.event) continue;
        const Value& e = events[0];
        EXPECT_EQ(e["name"], Value("remote_config_event")) << c.name;
        EXPECT_EQ(e["status"], Value("refresh")) << c.name;
        EXPECT_EQ(e["rateDialog"], c.rate) << c.name;
        // An unset setting gives no field.
        EXPECT_EQ(e.has("more_kavuro_games"), !c.more.is_nil()) << c.name;
        // Holds for the missing field as well, since reading it gives nil, which is what the table
        // expects there.
        EXPECT_EQ(e["more_kavuro_games"], c.more) << c.name;
    }
}

// The error flag alone is enough to drop the reply: rateDialog keeps its loaded value of false and
// no event goes out.
TEST_F(RemoteConfig, TransportErrorChangesNothing) {
    server_requests::Reply r;
    r.is_error = true;
    r.error = "connection refused";
    rc::new_config()->on_config_request(r);
    EXPECT_EQ(setting("rateDialog"), Value(false));
    EXPECT_TRUE(events.empty());
}

// Passes a bare text where a record is expected; the parser has to stop before it looks up fields
// or notifies anyone.
TEST_F(RemoteConfig, ParseConfigOfANonRecordSendsNothing) {
    rc::new_config()->parse_config(Value("rd"));
    EXPECT_TRUE(events.empty());
}

// The extra fields are merged into the event, but its own name and status win: "x" and "y" are
// lost while rateDialog comes through. Listeners depend on both to recognise the event.
TEST_F(RemoteConfig, NotifyNeverReplacesNameOrStatus) {
    rc::new_config()->notify("refresh", Value::record({{"name", "x"}, {"status", "y"}, {"rateDialog", true}}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], Value("remote_config_event"));
    EXPECT_EQ(events[0]["status"], Value("refresh"));
    EXPECT_EQ(events[0]["rateDialog"], Value(true));
}

TEST_F(RemoteConfig, TheStartUpAsksOnceAndNeverOnCalvina) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::string docs = std::string(MIVORIA_BINARY_DIR) + "/test_docs/rc-" + std::to_string(::getpid());
    for (const char* target : {"play", "calvina"}) {
        // Cleared before each target too, so nothing saved by the first start-up can influence the
        // second.
        std::filesystem::remove_all(docs);
        eng::RuntimeConfig cfg;
        cfg.docs_dir = docs;
        eng::Runtime::reset(cfg);
        auto& net = eng::use_scripted_transport();
        eng::ScriptedTransport::Reply r;
        r.body = R"({"success": true, "rd": "1", "mg": 1})";
        // Scripted without the query, which the real request adds; the check below therefore looks
        // for the path followed by "?".
        net.script("https://127.0.0.1:8123/c/kavuro_rc.php", r);
        frame::MainOptions o;
        o.target = target;
        // Points the start-up at the scripted host. Both targets get the same override and reply,
        // so the difference in the result comes from the target.
        o.settings_overrides = {{"web_host", Value("127.0.0.1:8123")}};
        frame::main_load(o);
        eng::rt().advance(1000);
        const bool asks = std::string(target) != "calvina";
        std::vector<std::string> sent = eng::take_sent_requests();
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                                [](const std::string& u) { return u.find("/c/kavuro_rc.php?") != std::string::npos; }),
                  asks ? 1 : 0)
            << target;
        if (!asks) {
            EXPECT_TRUE(sent.empty()) << "calvina sends nothing at all";
        }
        // On play the scripted rd of "1" turns the setting on. On calvina nothing was asked, so it
        // stays false and the other setting stays unset.
        EXPECT_EQ(frame::kavuro_settings()["rateDialog"], Value(asks)) << target;
        EXPECT_EQ(frame::kavuro_settings()["more_kavuro_games"], asks ? Value(true) : Value()) << target;
    }
    std::filesystem::remove_all(docs);
}

TEST_F(RemoteConfig, ASecondGetConfigCancelsTheFirst) {
    auto& net = eng::use_scripted_transport();
    frame::kavuro_settings().set("web_host", "127.0.0.1:8123");
    eng::ScriptedTransport::Reply r;
    r.body = R"({"success": true, "rd": 1})";
    // The delay keeps the first request waiting when the second is made; with an immediate reply
    // there might be nothing left to cancel.
    r.delay_ms = 100;
    net.script("https://127.0.0.1:8123/c/kavuro_rc.php", r);
    auto c = rc::new_config();
    c->get_config();
    const auto first = c->download_request;
    c->get_config();
    EXPECT_NE(c->download_request, first);
    // Covers the 100 ms delay of both requests several times over, so a reply to the first would
    // have been counted by now.
    eng::rt().advance(500);
    EXPECT_EQ(events.size(), 1u) << "one reply handled";
    // Zero means that no request is under way; the handled reply must clear the number.
    EXPECT_EQ(c->download_request, 0u);
}

}  // namespace
