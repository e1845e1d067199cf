// Web requests and downloads as the services and the ad library see them, on the in-process
// scripted transport: what arrives, when, and what is kept on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/files.hpp"
#include "engine/net.hpp"
#include "engine/runtime.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Drives http_get and download against replies scripted by address, with time moving only when a
// test advances the runtime's clock. A test scripts its replies, issues requests whose completions
// append to one shared list, advances the clock and then reads that list. Advancing comes before
// reading because no completion runs inside the call that made the request. The fixture starts a
// fresh runtime with its own documents folder before it takes the scripted transport, so settings
// and files begin from a known state.
const std::string kBase = "http://127.0.0.1:9/";

struct Net : ::testing::Test {
    // The process id keeps test processes that run side by side out of one another's folders.
    fs::path root = fs::path(MIVORIA_BINARY_DIR) / "test-out" / ("net-" + std::to_string(::getpid()));
    ScriptedTransport* tr = nullptr;
    void SetUp() override {
        fs::remove_all(root);
        RuntimeConfig c;
        c.docs_dir = (root / "docs").string();
        Runtime::reset(c);
        tr = &use_scripted_transport();
    }
    // The runtime goes first, while the fixture that pending completions point to still exists and
    // before the folder under it is deleted.
    void TearDown() override {
        Runtime::reset();
        fs::remove_all(root);
    }
    // Every completion, in order.
    std::vector<Response> got;
    // The completion captures the fixture and stores a copy of the response, so results can be
    // read long after delivery.
    Completion keep() {
        return [this](const Response& r) { got.push_back(r); };
    }
};

TEST_F(Net, AReplyCarriesStatusHeadersAndBodyOnALaterTurn) {
    // Scripted without a query, yet it answers the request below that carries one: the query plays
    // no part in the match.
    tr->script(kBase + "c/kavuro_rc.php",
               {200, {{"Content-Type", "application/json"}, {"X-Extra", "1"}}, R"({"success":true})", "", 0});
    RequestId id = http_get(kBase + "c/kavuro_rc.php?a=mivoria&s=play", keep());
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(got.empty());  // never inside the call
    EXPECT_EQ(requests_in_flight(), 1u);
    rt().advance(Runtime::kFrameMs);  // arrives in this frame...
    EXPECT_TRUE(got.empty());
    rt().advance(Runtime::kFrameMs);  // ...and is delivered at the next turn
    ASSERT_EQ(got.size(), 1u);
    const Response& r = got[0];
    EXPECT_FALSE(r.is_error);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"success":true})");
    EXPECT_EQ(r.headers.get("content-type"), "application/json");  // any case
    EXPECT_EQ(r.headers.get("CONTENT-TYPE"), "application/json");
    EXPECT_TRUE(r.headers.has("x-extra"));
    // A header that is absent reads as empty text, so has() is what tells a missing header from an
    // empty one.
    EXPECT_EQ(r.headers.get("Location"), "");
    EXPECT_EQ(r.url, kBase + "c/kavuro_rc.php?a=mivoria&s=play");
    EXPECT_EQ(requests_in_flight(), 0u);
    EXPECT_EQ(take_sent_requests(), std::vector<std::string>{kBase + "c/kavuro_rc.php?a=mivoria&s=play"});
    // Taking the list also empties it, so a second take shows only what was sent in between.
    EXPECT_TRUE(take_sent_requests().empty());
}

// An HTTP status, even 404 or 500, is not an error here. is_error means that no usable reply came,
// and then the status is 0 and the text says why.
TEST_F(Net, StatusesAndErrorsReachTheCallerAsTheyCame) {
    struct Case {
        const char* path;
        ScriptedTransport::Reply reply;
        bool is_error;
        int status;
        const char* error;
    };
    const Case cases[] = {
        {"ok", {200, {}, "{}", "", 0}, false, 200, ""},
        {"unchanged", {304, {}, "", "", 0}, false, 304, ""},
        {"missing", {404, {}, "not here", "", 0}, false, 404, ""},
        {"broken", {500, {}, "", "", 0}, false, 500, ""},
        {"dropped", {0, {}, "", "Empty reply from server", 0}, true, 0, "Empty reply from server"},
    };
    for (const auto& c : cases) tr->script(kBase + c.path, c.reply);
    // Requests go out in table order and all replies have no delay, so got[i] can be paired with
    // cases[i] below.
    for (const auto& c : cases) http_get(kBase + c.path, keep());
    // Sent last, so its failure is got.back().
    http_get(kBase + "unscripted", keep());
    rt().advance(50);
    ASSERT_EQ(got.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(got[i].is_error, cases[i].is_error) << cases[i].path;
        EXPECT_EQ(got[i].status, cases[i].status) << cases[i].path;
        EXPECT_EQ(got[i].error, cases[i].error) << cases[i].path;
    }
    EXPECT_TRUE(got.back().is_error);
    EXPECT_EQ(got.back().error, "nothing scripted for " + kBase + "unscripted");
}

TEST_F(Net, AfterCancelNoCallbackEverComes) {
    tr->script(kBase + "a", {200, {}, "a", "", 0});
    tr->script(kBase + "slow", {200, {}, "late", "", 400});
    RequestId a = http_get(kBase + "a", keep());
    RequestId b = http_get(kBase + "slow", keep());
    EXPECT_TRUE(cancel_request(a));  // before it was sent on
    // Far enough for the reply to arrive but short of its 400 ms delay, so it is still waiting
    // when it is cancelled.
    rt().advance(100);
    EXPECT_TRUE(cancel_request(b));  // after it arrived, while it is held back
    EXPECT_FALSE(cancel_request(b));
    // Runs well past the 400 ms mark, where a completion that survived the cancel would show
    // itself.
    rt().advance(1000);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(requests_in_flight(), 0u);
    EXPECT_EQ(tr->cancelled(), std::vector<uint64_t>{a});  // only a had not arrived

    // one cancelled between its arrival and its delivery (both in one turn)
    RequestId c = http_get(kBase + "a", keep());
    // One frame brings the reply in and the next would deliver it, so the cancel falls exactly
    // between the two.
    rt().advance(Runtime::kFrameMs);
    EXPECT_TRUE(cancel_request(c));
    rt().advance(100);
    EXPECT_TRUE(got.empty());

    // a fresh runtime drops every request in flight the same way
    http_get(kBase + "a", keep());
    Runtime::reset();
    rt().advance(100);
    EXPECT_TRUE(got.empty());
}

TEST_F(Net, DelaysAndTimeOutsCountOnTheLoopClock) {
    // The current settings are read, changed in one field and written back, which leaves the
    // others, such as the loopback restriction, as they were.
    NetConfig cfg = net_config();
    cfg.timeout_ms = 1000;
    set_net_config(cfg);
    tr->script(kBase + "delayed", {200, {}, "d", "", 500});
    tr->script(kBase + "too_slow", {200, {}, "t", "", 5000});
    tr->script(kBase + "header", {200, {{std::string(kDelayHeader), "300"}}, "h", "", 0});
    // -1 stands for not called yet, as the clock never reads below zero. The bounds further down
    // are absolute clock times, which works because the requests start before the first advance.
    double t_delayed = -1, t_slow = -1, t_header = -1;
    http_get(kBase + "delayed", [&](const Response&) { t_delayed = rt().now_ms(); });
    http_get(kBase + "header", [&](const Response&) { t_header = rt().now_ms(); });
    http_get(kBase + "too_slow", [&](const Response& r) {
        t_slow = rt().now_ms();
        got.push_back(r);
    });
    // One millisecond short of the 500 ms delay.
    rt().advance(499);
    EXPECT_LT(t_delayed, 0);
    // The clock now stands at 2499 ms: past the 1000 ms limit but short of the 5000 ms reply, so
    // the slow request can have ended only by timing out.
    rt().advance(2000);
    // held back until the clock passed the delay, delivered at the following turn
    EXPECT_GE(t_delayed, 500);
    // The upper bound allows two frames plus one millisecond, because the clock moves in frame
    // steps and delivery waits for the turn after the delay has passed.
    EXPECT_LT(t_delayed, 500 + 2 * Runtime::kFrameMs + 1);
    EXPECT_GE(t_header, 300);  // a loopback peer's own delay header
    EXPECT_LT(t_header, 300 + 2 * Runtime::kFrameMs + 1);
    EXPECT_GE(t_slow, 1000);
    EXPECT_LT(t_slow, 1000 + 2 * Runtime::kFrameMs + 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].is_error);
    EXPECT_EQ(got[0].error, "timed out after 1000 ms");
}

TEST_F(Net, ADownloadIsKeptOnlyWhenItCompletedWithStatus200) {
    ASSERT_TRUE(make_folder("xpcache"));
    ASSERT_TRUE(write_file("xpcache/old.png", "old picture"));
    NetConfig cfg = net_config();
    // The limit is inclusive: the 101 byte body of huge.png is one byte too many.
    cfg.max_body_bytes = 100;
    set_net_config(cfg);
    // kept and is_error are separate answers: a 404 completes without an error and still leaves no
    // file.
    struct Case {
        const char* name;
        ScriptedTransport::Reply reply;
        bool kept;
        bool is_error;
    };
    const Case cases[] = {
        {"star.png", {200, {{"Content-Type", "image/png"}}, "PNG bytes", "", 0}, true, false},
        {"missing.png", {404, {}, "not found", "", 0}, false, false},
        {"unchanged.png", {304, {}, "", "", 0}, false, false},
        {"cut.png", {0, {}, "", "transfer closed with 10 bytes remaining to read", 0}, false, true},
        {"huge.png", {200, {}, std::string(101, 'x'), "", 0}, false, true},
        {"old.png", {500, {}, "", "", 0}, false, false},  // a refused download leaves the old file
    };
    for (const auto& c : cases) tr->script(kBase + "assets/" + c.name, c.reply);
    for (const auto& c : cases) download(kBase + "assets/" + c.name, std::string("xpcache/") + c.name, keep());
    download(kBase + "assets/star.png", "../outside.png", keep());     // a name that leaves the folder
    download(kBase + "assets/star.png", "nofolder/star.png", keep());  // a folder that is not there
    rt().advance(50);
    ASSERT_EQ(got.size(), std::size(cases) + 2);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const std::string name = std::string("xpcache/") + c.name;
        EXPECT_EQ(got[i].is_error, c.is_error) << c.name;
        // The response names a file only if the download was kept, so a caller can test that field
        // alone.
        EXPECT_EQ(got[i].file, c.kept ? name : "") << c.name;
        // old.png was on disk before the download, so its existence proves nothing; its content is
        // compared below instead.
        if (std::string(c.name) != "old.png") {
            EXPECT_EQ(file_exists(name), c.kept) << c.name;
        }
    }
    EXPECT_EQ(*read_file("xpcache/star.png"), "PNG bytes");
    EXPECT_EQ(*read_file("xpcache/old.png"), "old picture");
    // Index 4 is huge.png. The table fills 0 to 5, so 6 and 7 are the two downloads with bad
    // target names.
    EXPECT_EQ(got[4].error, "reply larger than 100 bytes");
    EXPECT_TRUE(got[6].is_error);
    EXPECT_TRUE(got[7].is_error);
    EXPECT_EQ(got[7].error, "cannot write nofolder/star.png");
    // Comparing the whole listing also catches partial files left behind by the cut or oversized
    // downloads.
    EXPECT_EQ(list_folder("xpcache"), (std::vector<std::string>{"old.png", "star.png"}));
    // The documents folder is root/docs, so one step up from it would have landed here.
    EXPECT_FALSE(fs::exists(root / "outside.png"));
}

TEST_F(Net, AHeadlessRunReachesLoopbackHostsOnly) {
    EXPECT_TRUE(net_config().loopback_only);
    // Three different grounds for refusal: a host that is not loopback, a scheme that is not web
    // even though its host is loopback, and text that is no address. All three still reach their
    // completion.
    http_get("https://kavuro.com/ads/get_settings_v3.php?app=mivoria", keep());
    http_get("ftp://127.0.0.1/x", keep());
    http_get("not an address", keep());
    rt().advance(50);
    ASSERT_EQ(got.size(), 3u);
    for (const auto& r : got) EXPECT_TRUE(r.is_error);
    EXPECT_EQ(got[0].error, "refused: this run reaches loopback hosts only (kavuro.com)");
    EXPECT_TRUE(tr->started().empty());  // none of them was sent
}

}  // namespace
