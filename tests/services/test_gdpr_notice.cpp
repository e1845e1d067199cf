// The privacy banner: its lines and their layout, the shape checks of a reply, the fades, the
// close button and the auto-close, the seen file written only once the banner has faded in, the
// strip through the parental gate to the confirm alert, the title's hide, and the EU notice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/net.hpp"
#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/stage.hpp"
#include "engine/text.hpp"
#include "frame/globals.hpp"
#include "frame/load_save.hpp"
#include "frame/settings.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "services/eu_policy.hpp"
#include "services/lib_gdpr_notice.hpp"
#include "services/parental_gate.hpp"

namespace fs = std::filesystem;
using eng::Value;
namespace gn = lib_gdpr_notice;

namespace {

// Each test gets a fresh engine runtime with its own documents folder and goes through start(),
// which fills settings and session and puts a "menu" scene up. Most tests then feed a JSON body
// straight to the module with reply(), move the simulated clock with advance(), and read the
// result from the banner, the stage, the alert or the seen file. Time moves only when a test
// advances it, so fades and timers can be checked between two steps. PrivacyServer reuses all this
// but lets the module send its own request.
struct Privacy : ::testing::Test {
    std::string docs;

    void SetUp() override { start(); }
    void TearDown() override {
        eng::Runtime::reset();
        fs::remove_all(docs);
    }

    // Called again inside loops to give each case a clean state: the folder is wiped, so a seen
    // file from the case before cannot leak in. With require = false the module is not started,
    // and the test must call gn::require() itself.
    void start(bool gate = false, bool require = true) {
        // The process id keeps test processes that run side by side out of each other's folder.
        docs = std::string(MIVORIA_BINARY_DIR) + "/test_docs/privacy-" + std::to_string(::getpid());
        fs::remove_all(docs);
        eng::RuntimeConfig cfg;
        cfg.docs_dir = docs;
        eng::Runtime::reset(cfg);
        frame::kavuro_settings() = frame::load_settings("play");
        frame::kavuro_settings().set("parental_gate", gate);
        frame::kavuro_settings().set("web_host", "web.test");
        frame::session() = Value::record({{"music", true}, {"sound", true}});
        struct Title : eng::Scene {};
        eng::scenes().register_scene("menu", [] { return std::make_shared<Title>(); });
        eng::scenes().register_scene("next", [] { return std::make_shared<Title>(); });
        eng::scenes().go_to("menu");
        // The scene must be up before require(); without a current scene the module only logs an
        // error, as NoCurrentSceneHooksNothing checks.
        eng::rt().advance(100);
        if (require) gn::require();
    }
    // Skips the network: the body goes to the module as a finished reply with status 200, so the
    // banner can be read right after the call, before any clock step.
    void reply(const std::string& body) {
        server_requests::Reply r;
        r.status = 200;
        r.body = body;
        gn::on_config_reply(r);
    }
    bool seen() { return utils::fileExists(gn::kSeenFile); }
    gn::BannerPtr banner() { return gn::notice(); }
    // Lines are counted from 1. A missing line gives null, which the tests use to find where the
    // lines end; the banner itself must exist, as it is not checked here.
    std::shared_ptr<eng::TextObject> line(int i) {
        auto* it = banner()->items.find("line_" + std::to_string(i));
        return it ? it->as<eng::TextObject>() : nullptr;
    }
    eng::Bounds strip() { return banner()->items.find(gn::kStripName)->display()->content_bounds(); }
    double middle(const eng::Obj& o) {
        auto b = o->content_bounds();
        return (b.yMin + b.yMax) / 2;
    }
    // Both phases come at the same point with no clock step between them, so a tap takes no
    // simulated time.
    void tap_at(double x, double y) {
        eng::stage().touch(eng::TouchPhase::Began, x, y);
        eng::stage().touch(eng::TouchPhase::Ended, x, y);
    }
    // Aims 40 units in from the left edge at mid-height. The banner must still exist, since
    // strip() reads its items unchecked.
    void tap_strip() {
        auto b = strip();
        tap_at(b.xMin + 40, (b.yMin + b.yMax) / 2);
    }
    void tap_close() {
        auto b = banner()->groups.find(gn::kCloseName)->get()->content_bounds();
        tap_at((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
};

// The separator is two characters, a backslash and an "n", so a real newline leaves the text
// whole. It is matched as plain text, and empty pieces at the start, middle and end are kept,
// because a blank line in the banner must still take up its row.
TEST_F(Privacy, SplitKeepsEmptyPieces) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {{"a", {"a"}}, {"a\\nb", {"a", "b"}}, {"a\\n\\nb", {"a", "", "b"}}, {"\\na\\n", {"", "a", ""}},
                 {"", {""}},   {"a\nb", {"a\nb"}},    {"a.n*b", {"a.n*b"}}};
    for (const auto& c : cases) {
        std::vector<std::string> out;
        EXPECT_EQ(gn::my_split(c.text, "\\n", out), c.pieces) << c.text;
    }
    // Pieces are appended to the list passed in, not put in its place: "x" stays in front of "y"
    // and "z".
    std::vector<std::string> list = {"x"};
    gn::my_split("y\\nz", "\\n", list);
    EXPECT_EQ(list, (std::vector<std::string>{"x", "y", "z"}));
}

// Only "t" decides whether there is a banner, and it must be a string. The other fields fall back
// one by one when their type is wrong: "5000" in quotes gives a close time of 0, and "n" as a
// string or 0 leaves notify off. A page address that does not start with https is replaced by the
// policy page on web_host.
TEST_F(Privacy, ReplyShapes) {
    struct Case {
        const char* body;
        bool shows;
        double close_time, y;
        std::string page;
        bool notify;
    } cases[] = {
        {R"({"t": "Hi"})", true, 0, 0, "https://web.test/privacy-policy.shtml", false},
        {R"({"t": "Hi", "ttc": 5000, "y": 12, "pp": "https://p.test/x", "n": 1})", true, 5000, 12, "https://p.test/x",
         true},
        {R"({"t": "Hi", "ttc": "5000", "y": "x", "n": "1"})", true, 0, 0, "https://web.test/privacy-policy.shtml",
         false},
        {R"({"t": "Hi", "pp": "http://p.test/x"})", true, 0, 0, "https://web.test/privacy-policy.shtml", false},
        {R"({"t": "Hi", "pp": "javascript:void"})", true, 0, 0, "https://web.test/privacy-policy.shtml", false},
        {R"({"t": "Hi", "n": 0})", true, 0, 0, "https://web.test/privacy-policy.shtml", false},
        {R"({"t": 5})", false, 0, 0, "", false},
        {R"({"ttc": 5})", false, 0, 0, "", false},
        {R"([1])", false, 0, 0, "", false},
    };
    for (const auto& c : cases) {
        gn::BannerParams p;
        bool ok = false;
        Value v = eng::parse_json(c.body, &ok);
        ASSERT_TRUE(ok) << c.body;
        ASSERT_EQ(gn::banner_params(v, p), c.shows) << c.body;
        // For a refused reply the parameters are not looked at, so the table's remaining columns
        // are only fillers there.
        if (!c.shows) continue;
        EXPECT_EQ(p.close_time, c.close_time) << c.body;
        EXPECT_EQ(p.y_offset, c.y) << c.body;
        EXPECT_EQ(p.privacy_url, c.page) << c.body;
        EXPECT_EQ(p.notify, c.notify) << c.body;
    }
}

// One line gives a strip of 23, and each further line adds 13, so three lines give 23 + 2 * 13 =
// 49. Centres lie 13 apart. A single line sits on the middle, while several lines sit 1.5 above it
// as a group: (-14.5 - 1.5 + 11.5) / 3 = -1.5.
TEST_F(Privacy, LinesAndStripHeight) {
    struct Case {
        std::string text;
        double height;
        std::vector<double> centres;  // from the strip's middle
    } cases[] = {{"One line", 23, {0}}, {"First\\nSecond", 36, {-8, 5}}, {"First\\n\\nThird", 49, {-14.5, -1.5, 11.5}}};
    for (const auto& c : cases) {
        start();
        reply(eng::to_json(Value::record({{"t", c.text}})));
        ASSERT_TRUE(banner()) << c.text;
        auto b = strip();
        EXPECT_NEAR(b.yMax - b.yMin, c.height, 1e-6) << c.text;
        EXPECT_NEAR(b.xMax - b.xMin, eng::stage().metrics().actual_w, 1e-6);
        EXPECT_NEAR(b.yMin, eng::stage().screen_origin_y(), 1e-6) << "the strip starts at the top of the screen";
        const double mid = (b.yMin + b.yMax) / 2;
        for (size_t i = 0; i < c.centres.size(); ++i) {
            // The table counts from 0 and the line names from 1.
            auto t = line(int(i + 1));
            ASSERT_TRUE(t) << c.text << " line " << i + 1;
            EXPECT_NEAR(t->y, c.centres[i], 1e-6) << c.text << " line " << i + 1;
            // The blank line of the third case is checked by its y alone; only lines with text
            // have their drawn bounds compared.
            if (!t->text().empty()) {
                EXPECT_NEAR(middle(t), mid + c.centres[i], 0.5);
            }
        }
        EXPECT_FALSE(line(int(c.centres.size() + 1)));
    }
    EXPECT_EQ(line(2)->text(), "");
}

// All lines share one scale factor, taken from the widest, so the text keeps an even size. The
// widest line then fills the screen width less 30, while the strip keeps the 36 of two unscaled
// lines.
TEST_F(Privacy, AWideLineShrinksEveryLine) {
    // In the raw string the two backslashes are JSON's escape for one, so the module receives a
    // backslash and an "n", its line separator.
    reply(R"({"t": "short\\n)" + std::string(120, 'W') + R"("})");
    const double w = eng::stage().metrics().actual_w;
    ASSERT_TRUE(line(2));
    const double f = line(1)->xScale;
    EXPECT_LT(f, 1);
    EXPECT_EQ(line(2)->xScale, f);
    EXPECT_EQ(line(1)->yScale, f);
    EXPECT_NEAR(line(2)->width() * f, w - 30, 1e-6);
    EXPECT_NEAR(strip().yMax - strip().yMin, 36, 1e-6);
}

// Fourteen lines are sent and the last four are dropped. The offset is clamped so that the whole
// strip stays visible: 100000 puts its lower edge on the screen's lower edge, -500 puts it at the
// top, and 20 is used as it is.
TEST_F(Privacy, AtMostTenLinesAndTheStripStaysOnScreen) {
    std::string text = "1";
    for (int i = 2; i <= 14; ++i) text += "\\n" + std::to_string(i);
    reply(eng::to_json(Value::record({{"t", text}, {"y", 100000}})));
    EXPECT_TRUE(line(10));
    EXPECT_FALSE(line(11));
    // start() makes a new runtime, and with it a new stage: read it anew each time.
    EXPECT_NEAR(strip().yMax, eng::stage().screen_origin_y() + eng::stage().metrics().actual_h, 1e-6);
    start();
    reply(R"({"t": "x", "y": -500})");
    EXPECT_NEAR(strip().yMin, eng::stage().screen_origin_y(), 1e-6);
    start();
    reply(R"({"t": "x", "y": 20})");
    EXPECT_NEAR(strip().yMin, eng::stage().screen_origin_y() + 20, 1e-6);
}

// A text of exactly "e" is the server's answer for a user outside the EU. The seen file is written
// at once, with no fade to wait for, since there is nothing to show.
TEST_F(Privacy, NotInTheEuWritesTheSeenFileAndShowsNothing) {
    reply(R"({"t": "e"})");
    EXPECT_FALSE(banner());
    EXPECT_TRUE(seen());
    EXPECT_EQ(utils::loadTable(gn::kSeenFile), Value::record({{"seen", true}}));
}

// None of these may write the seen file, because a seen file stops later requests and the banner
// would then never be shown. A bare JSON string "e" does not count as the record {"t": "e"}.
TEST_F(Privacy, NothingForARepliesWithoutText) {
    for (const char* body : {R"({"t": 1})", R"({})", "not json", R"("e")"}) {
        reply(body);
        EXPECT_FALSE(banner()) << body;
        EXPECT_FALSE(seen()) << body;
    }
    server_requests::Reply r;
    // A transport error is dropped whatever the other fields of the reply hold.
    r.is_error = true;
    gn::on_config_reply(r);
    EXPECT_FALSE(banner());
}

// The banner starts fully transparent. After 34 ms the fade is still running and nothing is
// written; after 68 ms alpha is 1 and the file exists.
TEST_F(Privacy, SeenOnlyOnceFadedIn) {
    reply(R"({"t": "Hi"})");
    EXPECT_EQ(banner()->view->alpha, 0);
    EXPECT_FALSE(seen());
    eng::rt().advance(34);
    EXPECT_FALSE(seen());
    eng::rt().advance(34);
    EXPECT_EQ(banner()->view->alpha, 1);
    EXPECT_TRUE(seen());
}

// Each case ends the banner before its fade-in is done, so the user may not have seen it and it
// must come up again on a later run. The 20 ms auto-close qualifies because the fade-in needs more
// than 34 ms.
TEST_F(Privacy, ACloseBeforeTheFadeInEndsWritesNothing) {
    struct Case {
        const char* name;
        std::string body;
        std::function<void(Privacy&)> close;
    } cases[] = {
        {"close button", R"({"t": "Hi"})",
         [](Privacy& p) {
             eng::rt().advance(17);  // fading in: from the first frame on the banner takes touches
             p.tap_close();
         }},
        {"short auto-close", R"({"t": "Hi", "ttc": 20})", [](Privacy&) {}},
        {"title hides", R"({"t": "Hi"})", [](Privacy&) { eng::scenes().go_to("next", "fade", 300); }},
    };
    for (const auto& c : cases) {
        start();
        reply(c.body);
        c.close(*this);
        // Long enough for a fade-in left running to finish and write the file, so the checks below
        // would catch one that was not cancelled.
        eng::rt().advance(500);
        EXPECT_FALSE(banner()) << c.name;
        EXPECT_FALSE(seen()) << c.name;
        EXPECT_FALSE(eng::stage().find(gn::kBannerName)) << c.name;
    }
}

// With a close time of 5000 the banner is still opaque at 4990 ms, partly faded at 5010 and gone
// at 5070. The hold on the ad banner is released only at the end of the fade-out, so the two are
// not on screen together.
TEST_F(Privacy, AutoCloseFadesOutAndGivesTheAdBannerBack) {
    reply(R"({"t": "Hi", "ttc": 5000})");
    frame::globals().lib_ads_loaded = true;
    // Set by hand after the reply, so the later change to false can only come from the banner's
    // closing.
    lib_ads::state().keep_banner_hidden = true;
    eng::rt().advance(4990);
    ASSERT_TRUE(banner());
    EXPECT_EQ(banner()->view->alpha, 1);
    eng::rt().advance(20);
    ASSERT_TRUE(banner());
    EXPECT_LT(banner()->view->alpha, 1);
    EXPECT_TRUE(lib_ads::state().keep_banner_hidden);
    eng::rt().advance(60);
    EXPECT_FALSE(banner());
    EXPECT_FALSE(eng::stage().find(gn::kBannerName));
    EXPECT_FALSE(lib_ads::state().keep_banner_hidden);
    EXPECT_TRUE(seen());
}

// The gate is off here, so a tap on the strip leads straight to the alert. Answers count the
// buttons from 1: 2 is "Yes" and opens the page, 1 is "No" and opens nothing. The file address
// shows that the https rule holds up to the point of opening.
TEST_F(Privacy, StripThroughTheGateToTheConfirmAlert) {
    struct Case {
        std::string body;
        int answer;
        std::vector<std::string> opened;
    } cases[] = {{R"({"t": "Hi", "pp": "https://p.test/x"})", 2, {"https://p.test/x"}},
                 {R"({"t": "Hi"})", 2, {"https://web.test/privacy-policy.shtml"}},
                 {R"({"t": "Hi", "pp": "file:///etc/passwd"})", 2, {"https://web.test/privacy-policy.shtml"}},
                 {R"({"t": "Hi", "pp": "https://p.test/x"})", 1, {}}};
    for (const auto& c : cases) {
        start();
        reply(c.body);
        // Gets past the fade-in, which is over within 68 ms.
        eng::rt().advance(100);
        tap_strip();
        auto a = eng::open_alert();
        ASSERT_TRUE(a) << c.body;
        EXPECT_EQ(a->title, "Confirm");
        EXPECT_EQ(a->message, "Would you like to visit our Privacy Policy webpage?");
        EXPECT_EQ(a->buttons, (std::vector<std::string>{"No", "Yes"}));
        eng::answer_alert(c.answer);
        EXPECT_EQ(eng::take_opened_urls(), c.opened) << c.body;
        EXPECT_TRUE(banner()) << "the strip leaves the banner up";
    }
}

// The clock does not move between the two taps, so the banner is still on the stage for strip() to
// measure. From the moment the close button is tapped, the strip must no longer react.
TEST_F(Privacy, AfterTheCloseButtonTheStripOpensNothing) {
    reply(R"({"t": "Hi"})");
    eng::rt().advance(100);
    tap_close();
    tap_strip();
    EXPECT_FALSE(eng::open_alert());
}

TEST_F(Privacy, TheBannerStaysAboveTheGatesDialog) {
    start(true);
    reply(R"({"t": "Hi"})");
    eng::rt().advance(100);
    tap_strip();
    ASSERT_TRUE(parental_gate::dialog_open());
    // The order is checked after a further step, so the banner has to hold its place in front, not
    // merely have it when the dialog opens.
    eng::rt().advance(20);
    const auto& kids = eng::stage().children();
    ASSERT_FALSE(kids.empty());
    EXPECT_EQ(kids.back(), eng::Obj(banner()->view));
    EXPECT_FALSE(eng::open_alert()) << "the gate asks first";
}

// No clock step follows go_to(), so the removal is immediate and does not wait for the scene's 300
// ms fade or for one of its own. The module also drops its initialised state, and this is what a
// late reply meets.
TEST_F(Privacy, TheTitlesHideRemovesTheBannerAtOnce) {
    reply(R"({"t": "Hi"})");
    eng::rt().advance(100);
    eng::scenes().go_to("next", "fade", 300);
    EXPECT_FALSE(banner());
    EXPECT_FALSE(eng::stage().find(gn::kBannerName));
    EXPECT_FALSE(gn::initialized());
    reply(R"({"t": "Again"})");
    EXPECT_FALSE(banner()) << "a late reply is dropped";
}

// The runtime is reset again without any scene. Taking the console lines before require() throws
// away older output, so the message found must come from that call.
TEST_F(Privacy, NoCurrentSceneHooksNothing) {
    eng::Runtime::reset();
    frame::kavuro_settings() = frame::load_settings("play", true);
    frame::session() = Value::record();
    eng::console().take();
    gn::require();
    auto lines = eng::console().take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "LIB_GDPR_NOTICE: ERROR NO SCENE"), lines.end());
}

// The stored value is 1 while the notice is still due. "See details" opens the page and leaves it
// at 1, so the notice returns; only "Close message" sets it to 0, after which show() does nothing.
TEST_F(Privacy, EuNotice) {
    EXPECT_EQ(eu_policy::load_eu_privacy(), 1);
    eu_policy::show();
    auto a = eng::open_alert();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->title, "Notice");
    EXPECT_EQ(a->message, eu_policy::notice_text());
    EXPECT_EQ(a->buttons, (std::vector<std::string>{"Close message", "See details"}));
    eng::answer_alert(2);
    EXPECT_EQ(eng::take_opened_urls(), (std::vector<std::string>{"https://www.kavuro.com/eu-policy.shtml"}));
    EXPECT_EQ(eu_policy::load_eu_privacy(), 1);
    eu_policy::show();
    ASSERT_TRUE(eng::open_alert());
    eng::answer_alert(1);
    EXPECT_EQ(eu_policy::load_eu_privacy(), 0);
    eu_policy::show();
    EXPECT_FALSE(eng::open_alert());
    EXPECT_TRUE(eng::take_opened_urls().empty());
}

// --- Against the scripted transport: the request, its pings and the seen file ---------------------

struct PrivacyServer : Privacy {
    eng::ScriptedTransport* net = nullptr;
    // The whole address is compared, parameter order included. The pings use the same address with
    // an action added at its end.
    const std::string ask =
        "https://127.0.0.1:8123/get_gdpr_config.php?store=play&app=mivoria&bid=com.kavuro.mivoria&fv=0";

    void SetUp() override { begin(); }
    // The order matters: start() wipes the documents folder and resets the runtime, so the host
    // setting, the transport and the seen file must all come after it. Calling begin() again also
    // renews net.
    void begin(bool seen_before = false) {
        start(false, false);
        frame::kavuro_settings().set("privacy_host", "127.0.0.1:8123");  // headless runs reach loopback only
        net = &eng::use_scripted_transport();
        if (seen_before) utils::saveTable(Value::record({{"seen", true}}), gn::kSeenFile);
    }
    // A non-empty error makes the transport itself fail; with an empty one the server has
    // answered, whatever the status.
    void serve(const std::string& url, int status, const std::string& body, const std::string& error = "") {
        eng::ScriptedTransport::Reply r;
        r.status = status;
        r.body = body;
        r.error = error;
        net->script(url, r);
    }
};

TEST_F(PrivacyServer, TheRequestAndItsAddress) {
    serve(ask, 200, R"({"t": "Hi"})");
    gn::require();
    gn::require();  // later requires do nothing
    EXPECT_EQ(eng::take_sent_requests(), std::vector<std::string>{ask});
    eng::rt().advance(34);
    EXPECT_TRUE(banner());
}

// The seen file is in place before require(), which is when the module decides whether to ask at
// all.
TEST_F(PrivacyServer, NoRequestOnceSeen) {
    begin(true);
    gn::require();
    eng::rt().advance(500);
    EXPECT_TRUE(eng::take_sent_requests().empty());
    EXPECT_FALSE(banner());
}

// With "n" at 1, the seen file waits for the open ping to be answered as well as for the fade-in.
// Even a 500 counts as an answer; only a failed connection keeps the file from being written, so
// the banner would be asked for again.
TEST_F(PrivacyServer, TheOpenPingDecidesTheSeenFile) {
    struct Case {
        const char* name;
        std::string error;
        bool seen;
    } cases[] = {{"answered", "", true}, {"failed", "connection refused", false}};
    for (const auto& c : cases) {
        begin();
        serve(ask, 200, R"({"t": "Hi", "n": 1})");
        serve(ask + "&action=open", 500, "", c.error);  // a status is no transport error
        gn::require();
        eng::rt().advance(34);  // the reply comes in on one frame and is handed over on the next
        ASSERT_TRUE(banner()) << c.name;
        // Throws away the configuration request, so the next take holds the ping alone.
        eng::take_sent_requests();
        eng::rt().advance(100);
        EXPECT_EQ(eng::take_sent_requests(), std::vector<std::string>{ask + "&action=open"}) << c.name;
        // Gives the ping's answer time to arrive, since the file depends on it.
        eng::rt().advance(100);
        EXPECT_EQ(seen(), c.seen) << c.name;
        // The title hides: the banner goes at once and says so.
        eng::scenes().go_to("next", "fade", 300);
        EXPECT_FALSE(banner()) << c.name;
        EXPECT_EQ(eng::take_sent_requests(), std::vector<std::string>{ask + "&action=close"}) << c.name;
    }
}

// Without "n" the seen file depends on the fade-in alone. The 2000 ms also cover the auto-close at
// 1000, so neither opening nor closing sends a ping.
TEST_F(PrivacyServer, NoPingsWithoutN) {
    serve(ask, 200, R"({"t": "Hi", "ttc": 1000})");
    gn::require();
    eng::rt().advance(2000);
    EXPECT_FALSE(banner());
    EXPECT_TRUE(seen());
    EXPECT_EQ(eng::take_sent_requests(), std::vector<std::string>{ask});
}

// A server error with an HTML body, a 304 without a body, JSON cut off in the middle and a lost
// connection are all dropped without a seen file, so a later run can ask again.
TEST_F(PrivacyServer, ARepliesThatShowNothing) {
    struct Case {
        int status;
        std::string body, error;
    } cases[] = {{500, "<html>", ""}, {304, "", ""}, {200, R"({"success": tru)", ""}, {200, "", "dropped"}};
    for (const auto& c : cases) {
        begin();
        serve(ask, c.status, c.body, c.error);
        gn::require();
        eng::rt().advance(200);
        EXPECT_FALSE(banner()) << c.status << c.body;
        EXPECT_FALSE(seen()) << c.status << c.body;
    }
}

TEST_F(PrivacyServer, AReplyAfterTheTitleHasGoneIsDropped) {
    eng::ScriptedTransport::Reply r;
    r.body = R"({"t": "Hi"})";
    // The reply is still under way when the scene changes, and the 2000 ms below run past its
    // arrival.
    r.delay_ms = 1000;
    net->script(ask, r);
    gn::require();
    eng::scenes().go_to("next", "fade", 300);
    eng::rt().advance(2000);
    EXPECT_FALSE(banner());
    EXPECT_FALSE(eng::stage().find(gn::kBannerName));
}

}  // namespace
