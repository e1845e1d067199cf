// Web requests and downloads against the stand-in of the maker's servers (tools/standin), over
// real loopback HTTP with libcurl: what arrives, when, and what is kept on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/crypto.hpp"
#include "engine/files.hpp"
#include "engine/net.hpp"
#include "engine/runtime.hpp"
#include "engine/url.hpp"
#include "engine/value.hpp"

// Runs each test against a Python server started as a child process, whose first output line gives
// the address in base that requests are built on. Answers come back through completions, which
// append to got, or to a local list in the timeline test, while the test steps the runtime's
// virtual clock. Requests therefore have to be queued first, the clock advanced next, and the
// results examined last. Teardown resets the runtime before stopping the server and deleting the
// folder they both use.
extern char** environ;

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Given to the server as --adid and used as the key in the encryption test; the two must agree or
// the deciphered ids won't match.
const std::string kAdid = "6f1c2d3e-4b5a-4c7d-8e9f-0a1b2c3d4e5f";

// The rules every test here relies on.
const char* kRules = R"([
  {"path": "/go", "status": 302, "location": "http://{{HOST}}/c/kavuro_rc.php"},
  {"path": "/loop", "status": 302, "location": "/loop"},
  {"path": "/ftp", "status": 302, "location": "ftp://{{HOST}}/x"},
  {"path": "/slow", "delay_ms": 20000},
  {"path": "/delayed", "delay_ms": 500, "body": "{\"late\": true}"},
  {"path": "/drop", "drop": true},
  {"path": "/cut.png", "short": true},
  {"path": "/gone.png", "status": 404},
  {"path": "/big.png", "preset": "big"},
  {"path": "/typed", "content_type": "image/png; charset=binary", "headers": {"X-Extra": "yes"}}
])";

struct StandIn : ::testing::Test {
    // The process id keeps test processes running side by side apart. Tests within one process
    // share the path, so SetUp empties it first.
    fs::path dir = fs::path(MIVORIA_BINARY_DIR) / "test-out" / ("standin-" + std::to_string(::getpid()));
    // Zero means no child was started. TearDown checks this because kill with pid 0 would signal
    // the test's whole process group.
    pid_t pid = 0;
    std::string base;  // "http://127.0.0.1:PORT"

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The temporary stream closes at the end of this statement, so the rules are on disk
        // before the server starts.
        std::ofstream(dir / "rules.json") << kRules;
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::string script = std::string(MIVORIA_SOURCE_DIR) + "/tools/standin/standin.py";
        std::string rules = (dir / "rules.json").string(), log = (dir / "requests.log").string();
        std::vector<std::string> args = {"python3", script,  "--port", "0",      "--script",
                                         rules,     "--log", log,      "--adid", kAdid};
        // These pointers lead into the strings of args, so args must stay alive and unchanged
        // until the spawn. The null pointer marks the end of the list.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawnp(&pid, "python3", &fa, nullptr, argv.data(), environ), 0);
        // The parent's write end is closed next: while it stayed open, a child that died would
        // give no end of file and the read below would block.
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        // Its first line names the port; reading blocks until it listens (or dies: end of file).
        std::string line;
        char c;
        while (line.size() < 200 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const std::string prefix = "standin: ";
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. Cutting its nine characters leaves the address.
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        base = line.substr(prefix.size());
        RuntimeConfig cfg;
        cfg.docs_dir = (dir / "docs").string();
        Runtime::reset(cfg);
    }
    // Runs even when an assertion in SetUp failed. Waiting for the child reaps it and ensures it
    // no longer writes its log when the folder is removed.
    void TearDown() override {
        Runtime::reset();
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int st = 0;
            ::waitpid(pid, &st, 0);
        }
        fs::remove_all(dir);
    }

    struct Got {
        double at;
        Response r;
    };
    std::vector<Got> got;
    // Entries are in order of answering, not of sending; tests that index got after several
    // requests rely on the two agreeing.
    Completion keep() {
        return [this](const Response& r) { got.push_back({rt().now_ms(), r}); };
    }
    // Advances the loop clock until every request has been answered (or the clock ran out).
    void run_until_done(double max_ms = 30000) {
        // With the default limit this is at most 300 steps of 100 ms. Running out raises no
        // failure here, so callers check the size of got.
        for (double t = 0; t < max_ms && requests_in_flight() > 0; t += 100) rt().advance(100);
    }
};

TEST_F(StandIn, StatusHeadersAndBodyOfTheFixtures) {
    http_get(base + "/c/kavuro_rc.php?a=mivoria&s=play&v=1.34", keep());
    http_get(base + "/nowhere.php", keep());
    http_get(base + "/typed", keep());
    run_until_done();
    ASSERT_EQ(got.size(), 3u);
    const Response& rc = got[0].r;
    EXPECT_FALSE(rc.is_error) << rc.error;
    EXPECT_EQ(rc.status, 200);
    EXPECT_EQ(rc.headers.get("content-type"), "application/json");
    EXPECT_EQ(parse_json(rc.body)["success"], Value(true));
    EXPECT_EQ(got[1].r.status, 404);
    EXPECT_EQ(got[2].r.headers.get("Content-Type"), "image/png; charset=binary");
    EXPECT_EQ(got[2].r.headers.get("x-extra"), "yes");
}

TEST_F(StandIn, RedirectsAreFollowedOnlyToHttpAndOnlyAFewTimes) {
    http_get(base + "/go", keep());
    http_get(base + "/loop", keep());
    http_get(base + "/ftp", keep());
    run_until_done();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_FALSE(got[0].r.is_error) << got[0].r.error;
    EXPECT_EQ(got[0].r.status, 200);
    // The answer carries both addresses: final_url is where the redirect led, url is what was
    // asked for.
    EXPECT_EQ(got[0].r.final_url, base + "/c/kavuro_rc.php");
    EXPECT_EQ(got[0].r.url, base + "/go");
    EXPECT_TRUE(got[1].r.is_error);  // too many redirects
    EXPECT_TRUE(got[2].r.is_error);  // not to ftp
}

TEST_F(StandIn, DelaysAndTimeOutsCountInVirtualTime) {
    http_get(base + "/delayed", keep());
    http_get(base + "/slow", keep());  // held longer than the 15 s time-out
    run_until_done();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].r.body, R"({"late": true})");
    // The server's delay sets the lower bound; the upper one leaves room for two 100 ms clock
    // steps.
    EXPECT_GE(got[0].at, 500);
    EXPECT_LT(got[0].at, 700);
    EXPECT_TRUE(got[1].r.is_error);
    EXPECT_EQ(got[1].r.error, "timed out after 15000 ms");
    EXPECT_GE(got[1].at, 15000);
    EXPECT_LT(got[1].at, 15200);
}

TEST_F(StandIn, ACancelledRequestAndADroppedConnection) {
    RequestId id = http_get(base + "/c/kavuro_rc.php", keep());
    EXPECT_TRUE(cancel_request(id));
    http_get(base + "/drop", keep());
    run_until_done();
    // No request is in flight by now; the extra second gives a wrongly delivered answer from the
    // cancelled one time to show up.
    rt().advance(1000);
    ASSERT_EQ(got.size(), 1u);  // the cancelled one never answers
    EXPECT_TRUE(got[0].r.is_error);
    EXPECT_FALSE(got[0].r.error.empty());
}

TEST_F(StandIn, OnlyACompleteDownloadWithStatus200IsKept) {
    ASSERT_TRUE(make_folder("xpcache"));
    NetConfig c = net_config();
    // 1 << 20 is 1048576, the number expected in the error text below. It must be set before the
    // downloads start.
    c.max_body_bytes = 1 << 20;  // the "big" preset is 9 MB
    set_net_config(c);
    download(base + "/xp/assets/star.png", "xpcache/star.png", keep());
    download(base + "/cut.png", "xpcache/cut.png", keep());
    download(base + "/gone.png", "xpcache/gone.png", keep());
    download(base + "/big.png", "xpcache/big.png", keep());
    download(base + "/drop", "xpcache/drop.png", keep());
    run_until_done();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].r.file, "xpcache/star.png");
    // A PNG begins with one non-text byte followed by these three letters, hence the offset of 1.
    EXPECT_EQ(read_file("xpcache/star.png")->substr(1, 3), "PNG");
    EXPECT_TRUE(got[1].r.is_error);  // a body cut short
    EXPECT_EQ(got[2].r.status, 404);
    EXPECT_TRUE(got[3].r.is_error);
    EXPECT_EQ(got[3].r.error, "reply larger than 1048576 bytes");
    EXPECT_TRUE(got[4].r.is_error);
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(got[i].r.file, "");
    // The whole listing is compared, so a partial or temporary file left by a failed download
    // would fail the test too.
    EXPECT_EQ(list_folder("xpcache"), std::vector<std::string>{"star.png"});
}

// A chain of requests, each started by the answer before it, as the house ads make them.
std::vector<std::string> timeline(const std::string& base) {
    // The completions hold references to this local list, so they have to run within the clock
    // loop below, before the function returns.
    std::vector<std::string> out;
    auto note = [&out](const std::string& what, const Response& r) {
        out.push_back(number_to_string(rt().now_ms()) + " " + what + " " + std::to_string(r.status) +
                      (r.is_error ? " error" : ""));
    };
    http_get(base + "/kavuro_xp.php?o=portrait", [&, base](const Response& r) {
        note("creative", r);
        http_get(base + "/kavuro_xp.php?o=portrait&tpl=fullscreen", [&, base](const Response& t) {
            note("template", t);
            download(base + "/xp/assets/star.png", "star.png", [&](const Response& d) { note("asset", d); });
        });
    });
    http_get(base + "/delayed", [&](const Response& r) { note("delayed", r); });
    http_get(base + "/drop", [&](const Response& r) { note("drop", r); });
    // A fixed number of frames, not a wait for completion, so that both runs advance the clock in
    // identical steps.
    for (int i = 0; i < 120; ++i) rt().advance(Runtime::kFrameMs);
    return out;
}

TEST_F(StandIn, TheSameTimelineTwiceInARow) {
    auto first = timeline(base);
    RuntimeConfig cfg;
    cfg.docs_dir = (dir / "docs2").string();
    // Without the reset the second run's times would follow on from the first's and could not be
    // equal. The new docs folder also keeps the first run's star.png out of the way.
    Runtime::reset(cfg);
    auto second = timeline(base);
    // Creative, template, asset, delayed and drop make five; the count stops two equally
    // incomplete runs from passing as equal.
    EXPECT_EQ(first.size(), 5u);
    EXPECT_EQ(first, second);
}

TEST_F(StandIn, TheRequestLogAndTheDecipheredIds) {
    const std::string aaid = aes_encrypt_base64(kAdid, kAdid);
    const std::string asku = aes_encrypt_base64(kAdid + "com.kavuro.mivoria", kAdid);
    const std::string a = build_url("http://", base.substr(7), "/kavuro_xp.php", {{"o", "portrait"}, {"aaid", aaid}});
    const std::string b = build_url("http://", base.substr(7), "/kavuro_xp.php", {{"ref", "ref"}, {"asku", asku}});
    http_get(a, keep());
    // Each request finishes before the next is sent, which fixes their order in the log.
    run_until_done();
    http_get(b, keep());
    run_until_done();
    http_get(base + "/_standin/requests", keep());
    run_until_done();
    ASSERT_EQ(got.size(), 3u);
    Value log = parse_json(got[2].r.body);
    // Two entries, not three: the request that fetches the log is not listed in its own answer.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log.at(0)["line"], Value("GET " + a.substr(base.size()) + " HTTP/1.1"));  // verbatim
    EXPECT_EQ(log.at(0)["deciphered"]["aaid"], Value(kAdid));
    EXPECT_EQ(log.at(1)["deciphered"]["asku"], Value(kAdid + "com.kavuro.mivoria"));
    // The server is still running here, so this also requires each line to reach the file without
    // waiting for its exit.
    std::ifstream f(dir / "requests.log");
    std::string l1, l2;
    std::getline(f, l1);
    std::getline(f, l2);
    EXPECT_EQ(l1, "GET " + a.substr(base.size()) + " HTTP/1.1");
    EXPECT_EQ(l2, "GET " + b.substr(base.size()) + " HTTP/1.1");
}

}  // namespace
