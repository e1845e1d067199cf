// The cross-promotion against the stand-in of the maker's servers (tools/standin, real loopback
// HTTP): the list stored and refreshed daily, the "new" marks and their event, icons fetched one
// at a time in list order from "/new_icons/", failed downloads, the fallback list at the 20th
// tick, hostile names and types in replies, the button's prefetch; then the panel (grid
// measures, badges, taps through the gate, the drag take-over, the back key) and the button.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/files.hpp"
#include "engine/native.hpp"
#include "engine/net.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/settings.hpp"
#include "frame/utils.hpp"
#include "services/lib_crosspromo_v3.hpp"
#include "services/parental_gate.hpp"

// The child process gets this whole environment, so python3 is looked up on the same PATH and runs
// with the same variables as the test program.
extern char** environ;

namespace fs = std::filesystem;
using eng::Value;
namespace cp = lib_crosspromo_v3;

namespace {

// The order matters: it is the order of the fixture list, so the expected icon requests are built
// by walking this array, and index 0 is the first icon asked for.
const char* kStems[] = {"pet_bakery", "tiny_dentist", "bubble_farm", "star_chef"};

// Each test calls start() first: it launches the server, reads its address and calls boot(), which
// makes a runtime pointed at that address. A later boot() alone keeps the server and the documents
// folder, which is how a test plays a second run of the game on stored files. Time passes only
// through run(), while the replies come over a real socket.
struct CrossPromo : ::testing::Test {
    // The test name and the process id both go into the path, so tests running in parallel
    // processes do not share or delete each other's files.
    fs::path dir = fs::path(MIVORIA_BINARY_DIR) / "test-out" /
                   ("crosspromo-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                    std::to_string(::getpid()));
    // Zero means no server is running. stop_standin() must not signal in that state, because
    // kill() with pid 0 would reach the whole process group of the test itself.
    pid_t pid = 0;
    std::string host;  // "127.0.0.1:PORT"
    std::vector<Value> apps_events;
    // boot() copies these two into the configuration, so a test that wants another platform sets
    // them before start(); changing them afterwards has no effect until the next boot.
    std::string platform = "Linux", env = "simulator";

    void TearDown() override {
        // The runtime is replaced first, while the server and the documents folder it was using
        // still exist; only then are those two taken away.
        eng::Runtime::reset();
        stop_standin();
        fs::remove_all(dir);
    }

    void stop_standin() {
        // Calling this twice is harmless: the pid is cleared after the first stop. The wait after
        // the signal reaps the child, so a test that starts several servers leaves no zombies and
        // has only one running at a time.
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int st = 0;
            ::waitpid(pid, &st, 0);
        }
        pid = 0;
    }

    // Starts the stand-in with these rules, and a fresh runtime on "play" pointed at it.
    void start(const std::string& rules = "[]", int w = 320, int h = 480, bool keep_docs = false) {
        stop_standin();
        // Without this, a second start() in the same test, as in the loops over cases, would find
        // the list, version and icons stored by the previous round and ask for less.
        if (!keep_docs) fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "rules.json") << rules;
        // The server's standard output comes back through this pipe, since its port is known only
        // once it is running.
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // In the child the write end becomes descriptor 1, so whatever the script prints lands in
        // the pipe; the read end is of no use there and is closed.
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::string script = std::string(MIVORIA_SOURCE_DIR) + "/tools/standin/standin.py";
        std::string rules_file = (dir / "rules.json").string();
        // Port 0 is the usual way to let the system pick a free port, so parallel tests do not
        // collide. The real number is read back from the printed line.
        std::vector<std::string> args = {"python3", script, "--port", "0", "--script", rules_file};
        // These pointers lead into the strings of args, so args must stay alive and unchanged
        // until the spawn call; the null pointer added last marks the end of the array.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawnp(&pid, "python3", &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        // The blocking read also serves as the wait for the server to be up. Our copy of the write
        // end is closed above, so a script that dies at once gives end of file here instead of a
        // hang, and the prefix check below then fails with whatever was read.
        std::string line;
        char c;
        while (line.size() < 200 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const std::string prefix = "standin: http://";
        // An ASSERT leaves only the function it stands in: on a failure here boot() is skipped,
        // but the test body that called start() still goes on.
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        host = line.substr(prefix.size());
        boot(w, h);
    }
    // A fresh runtime (a new run of the game) on the same documents folder.
    void boot(int w = 320, int h = 480) {
        eng::RuntimeConfig cfg;
        cfg.docs_dir = (dir / "docs").string();
        cfg.screen_w = w;
        cfg.screen_h = h;
        cfg.platform.platform = platform;
        cfg.platform.environment = env;
        // Everything below depends on this reset having happened: the settings, the stage metrics
        // and the listener all belong to the new runtime. A setting changed by a test therefore
        // has to be set after start() or boot(), or it is replaced here.
        eng::Runtime::reset(cfg);
        Value& s = frame::kavuro_settings();
        s = frame::load_settings("play");
        s.set("web_host", host);
        s.set("network_mode", "http://");
        // With the gate off, a tap leads straight to the store; the tests of the gate switch it on
        // again after starting.
        s.set("parental_gate", false);
        frame::globals().suffix = eng::stage().metrics().wants_hd() ? "-hd" : "";
        apps_events.clear();
        // The listener is in place before the module is loaded, so no event is missed. It holds a
        // pointer to the fixture, which outlives the runtime because TearDown resets that first.
        eng::rt().events.add("new_crosspromo_apps", [this](const Value& e) { apps_events.push_back(e); });
        cp::require();
    }

    // The paths (and queries) asked for since the last call.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (auto& u : eng::take_sent_requests()) out.push_back(u.substr(u.find(host) + host.size()));
        return out;
    }
    void run(double ms) { eng::rt().advance(ms); }
    bool file(const std::string& name) { return eng::file_exists(name); }
    Value version_file() { return utils::loadTable(cp::kVersionFile); }
    // The version is the one in the version file, or "0" when the full list is wanted, so
    // comparing this path also checks what the client believes it has stored.
    std::string list_path(const std::string& query_version) {
        return "/cooking_games/list.php?store=play&app=mivoria&version=" + query_version;
    }
    // The list entries name their icons under "/icons/", yet the requests go to "/new_icons/":
    // only the file name of the address is used.
    static std::string icon(const char* stem) { return std::string("/cooking_games/new_icons/") + stem + ".png"; }
    std::vector<std::string> cell_badges() {
        std::vector<std::string> out;
        if (!cp::state().crosspromo_obj) return out;
        auto& items = cp::state().crosspromo_obj->items;
        // The walk stops at the first number without a badge, so the size of the result is the
        // number of cells as long as they are numbered from 1 without gaps. It is empty both
        // without a panel and before the grid is built.
        for (int i = 1; auto* b = items.find("icon_download_" + std::to_string(i)); ++i)
            out.push_back(b->as<eng::ImageObject>()->file);
        return out;
    }
    bool has_item(const std::string& name) {
        auto p = cp::state().crosspromo_obj;
        return p && p->items.has(name);
    }
    // Replaces the whole version file. Passing now() - 86400 makes the stored list exactly one day
    // old, which is enough for it to be asked for again.
    void write_version(const Value& version, long long last_update) {
        utils::saveTable(Value::record({{"version", version}, {"last_update", double(last_update)}}), cp::kVersionFile);
    }
    long long now() { return eng::rt().wall_seconds(); }
    eng::Point centre(const eng::Obj& o) {
        // EXPECT rather than ASSERT, as ASSERT cannot be used in a function that returns a value.
        // A missing object is reported and gives the origin, so the test goes on without touching
        // a null pointer.
        EXPECT_TRUE(o);
        if (!o) return {};
        auto b = o->content_bounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    // Cells count from 1, while the games of the list count from 0: cell 5 shows games[4]. Null
    // when there is no panel or no such cell yet.
    eng::Obj cell(int i) {
        auto p = cp::state().crosspromo_obj;
        auto* g = p ? p->groups.find("icon_" + std::to_string(i)) : nullptr;
        return g ? eng::Obj(g->get()) : nullptr;
    }
    eng::Obj part(const std::string& name) {
        auto p = cp::state().crosspromo_obj;
        auto* it = p ? p->items.find(name) : nullptr;
        return it ? it->display() : nullptr;
    }
    void touch(eng::TouchPhase ph, eng::Point p) { eng::stage().touch(ph, p.x, p.y); }
    void tap(eng::Point p) {
        touch(eng::TouchPhase::Began, p);
        touch(eng::TouchPhase::Ended, p);
    }
    // A vertical drag of dy units from p, then the release.
    void drag(eng::Point p, double dy) {
        touch(eng::TouchPhase::Began, p);
        // The way is cut into four equal moves, which decides where a take-over happens: dy = -60
        // gives offsets -15, -30, -45 and -60, while dy = -11 passes ten units only on its last
        // move.
        for (int k = 1; k <= 4; ++k) touch(eng::TouchPhase::Moved, {p.x, p.y + dy * k / 4});
        touch(eng::TouchPhase::Ended, {p.x, p.y + dy});
    }
    // A panel with its grid built from the fixture list.
    cp::PanelPtr open_grid() {
        auto panel = cp::new_crosspromo();
        // The check timer ticks every 500 ms, so this covers two ticks: time for the list and the
        // icons to arrive, and a tick that finds them all and builds the grid.
        run(1000);
        EXPECT_TRUE(cell(1));
        return panel;
    }
    // A list reply of n games, the fixture's four icons over and over.
    std::string long_list(int n) {
        std::string g;
        // The quotes are escaped because this text ends up inside the "body" string of a rule,
        // JSON within JSON. Icon names repeat after four games, so a list of 24 still needs only
        // four different files.
        for (int i = 0; i < n; ++i)
            g += std::string(i ? "," : "") + R"({\"app_id\": \"app)" + std::to_string(i) +
                 R"(\", \"app_name\": \"App )" + std::to_string(i) +
                 R"(\", \"url_icon\": \"{{HOST}}/cooking_games/icons/)" + kStems[i % 4] +
                 R"(.png\", \"url_store\": \"store.example/app)" + std::to_string(i) + R"(\"})";
        return R"([{"path": "/cooking_games/list.php", "body": "{\"version\": 2, \"games\": [)" + g + R"(]}"}])";
    }
    // The fixture list's ids: "com.kavuro.petbakery" for "pet_bakery".
    static std::string app_id(std::string stem) {
        // Takes out every underscore, not just the first.
        std::erase(stem, '_');
        return stem;
    }
    std::string fixture_games(size_t n) {
        std::string g;
        for (size_t i = 0; i < n; ++i)
            g += std::string(i ? "," : "") + R"({"app_id": "com.kavuro.)" + app_id(kStems[i]) + R"(", "app_name": ")" +
                 kStems[i] + R"(", "url_icon": "{{HOST}}/cooking_games/icons/)" + kStems[i] +
                 R"(.png", "url_store": "play.example/)" + kStems[i] + R"("})";
        // The text goes straight to on_list_reply() in most uses and does not pass through the
        // server, so the marker is filled in here. 8 is the length of "{{HOST}}"; the loop ends
        // because the address put in does not contain the marker.
        for (size_t at; (at = g.find("{{HOST}}")) != std::string::npos;) g.replace(at, 8, host);
        return "[" + g + "]";
    }
};

TEST_F(CrossPromo, FirstOpeningOnlineFetchesTheWholeListThenEachIconInOrderThenBuildsTheGrid) {
    start();
    auto panel = cp::new_crosspromo();
    EXPECT_TRUE(has_item("loading_image"));
    EXPECT_EQ(version_file()["version"], Value(0)) << "version 0 is saved before a full request";
    // Still before the first tick at 500 ms. The icons are all requested by then because each
    // finished download starts the next one, without waiting for the timer.
    run(400);
    // The first tick after the last icon has arrived builds the grid.
    EXPECT_TRUE(cell_badges().empty());
    std::vector<std::string> want = {list_path("0")};
    for (const char* s : kStems) want.push_back(icon(s));
    EXPECT_EQ(sent(), want) << "one at a time, in list order, from /new_icons/";
    run(500);
    EXPECT_EQ(cell_badges().size(), 4u);
    EXPECT_FALSE(has_item("loading_image"));
    for (const char* s : kStems) EXPECT_TRUE(file(std::string(cp::kIconDir) + "/" + s + ".png")) << s;
    EXPECT_EQ(version_file()["version"], Value(7));
    // Stored as a record of positions with from_web beside them; nothing marked new on a first list.
    Value stored = utils::loadTable(cp::kListFile);
    EXPECT_TRUE(stored["from_web"].is_true());
    EXPECT_EQ(stored["1"]["app_id"], Value("com.kavuro.petbakery"));
    EXPECT_EQ(stored["4"]["app_id"], Value("com.kavuro.starchef"));
    cp::GameList back = cp::load_list();
    ASSERT_EQ(back.games.size(), 4u);
    EXPECT_EQ(back.games[1]["app_id"], Value("com.kavuro.tinydentist"));
    // An event may be sent, but none of them may switch the badge on.
    for (const Value& e : apps_events) EXPECT_FALSE(e["status"].is_true());
    EXPECT_FALSE(cp::state().downloadCheckTimer);
    // Every icon there: a later opening asks for nothing.
    panel->destroy();
    cp::new_crosspromo();
    run(1000);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(cell_badges().size(), 4u);
}

TEST_F(CrossPromo, ADayOldListIsAskedForAgainAndNewAppsAreMarkedUntilShown) {
    // A run a day ago stored the first three games from the server.
    start();
    std::string three = fixture_games(3);
    // Store the old list as a reply would have.
    cp::on_list_reply(false, 200, R"({"version": 6, "games": )" + std::string(three) + "}");
    // Gives the three icons time to arrive, so that on the next day only the fourth is missing;
    // their requests are then discarded.
    run(2000);
    sent();
    boot();  // the next day's run
    // Has to come after the reply above, which stamps the version file with the current time.
    write_version(6, now() - 86400);
    cp::new_crosspromo();
    run(100);
    auto got = sent();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], list_path("6")) << "the refresh carries the stored version";
    run(1500);
    // The fixture's fourth game was missing from the stored list.
    EXPECT_TRUE(std::any_of(apps_events.begin(), apps_events.end(), [](const Value& e) {
        return e["status"].is_true();
    })) << "the button hears of the new app";
    // The first three cells were in the stored list and carry the ordinary badge; only the fourth,
    // absent from it, gets the "new" picture.
    EXPECT_EQ(cell_badges(), (std::vector<std::string>{"cross_v3/download_button.png", "cross_v3/download_button.png",
                                                       "cross_v3/download_button.png", "cross_v3/new_big.png"}));
    EXPECT_FALSE(apps_events.back()["status"].is_true()) << "the grid clears the button's badge";
    for (const Value& g : cp::load_list().games) EXPECT_FALSE(g.has("new")) << "the marks are saved as cleared";
    EXPECT_EQ(version_file()["version"], Value(7));
    EXPECT_GE(version_file()["last_update"].as_number(), double(now() - 2));
}

TEST_F(CrossPromo, AReplyWithoutGamesOnlyRefreshesTheVersionFile) {
    start(R"([{"path": "/cooking_games/list.php", "body": "{\"version\": 9, \"games\": []}"}])");
    cp::on_list_reply(false, 200, R"({"version": 6, "games": )" + fixture_games(2) + "}");
    run(1000);
    sent();
    write_version(6, now() - 86400);
    // Read after the icons are in and before the panel opens, so the comparison below, byte for
    // byte, shows that the empty reply did not rewrite the list.
    const std::string before = *eng::read_file(cp::kListFile);
    cp::new_crosspromo();
    run(100);
    EXPECT_EQ(sent().front(), list_path("6"));
    run(600);  // the reply, then a tick that finds the stored list's icons all there
    EXPECT_EQ(*eng::read_file(cp::kListFile), before);
    EXPECT_EQ(version_file()["version"], Value(9));
    EXPECT_GE(version_file()["last_update"].as_number(), double(now() - 1));
    EXPECT_EQ(cell_badges().size(), 2u);
}

TEST_F(CrossPromo, OfflineADayOldListIsAskedForAtMostTwentyTimesARunThenShown) {
    start(R"([{"path": "/cooking_games/list.php", "drop": true}])");
    // The server drops each list request in this test, so the stored list is put in place by
    // calling the reply handler directly.
    cp::on_list_reply(false, 200, R"({"version": 6, "games": )" + fixture_games(4) + "}");
    run(1000);
    ASSERT_TRUE(cp::all_icons_present());
    boot();
    write_version(6, now() - 86400);
    cp::new_crosspromo();
    // Long enough for 60 ticks, so a count of 20 shows a limit and not just the end of the time.
    run(30000);
    auto got = sent();
    EXPECT_EQ(std::count(got.begin(), got.end(), list_path("6")), 20) << "each tick asks again, 20 times a run";
    // The total equals the count of list requests, so no icon was asked for again either.
    EXPECT_EQ(got.size(), 20u);
    EXPECT_EQ(cell_badges().size(), 4u) << "then the stored list is shown however old";
    EXPECT_FALSE(cp::state().downloadCheckTimer);
}

TEST_F(CrossPromo, OfflineTheTwentiethTickShowsTheTargetsBuiltInList) {
    struct Case {
        const char* target;
        bool has_fallback;
    };
    for (const Case& c : {Case{"play", true}, Case{"amazon", false}}) {
        SCOPED_TRACE(c.target);
        start(R"([{"path": "/cooking_games/list.php", "drop": true}])");
        // The target decides whether there is a built-in list. It is set after start(), which
        // loads the settings anew.
        frame::kavuro_settings().set("targetPlatform", c.target);
        cp::new_crosspromo();
        // Ticks fall at 500, 1000 and so on to 9500 ms, which makes 19. The 20 ms run below
        // crosses 10000 ms and brings the twentieth.
        run(9990);  // 19 ticks
        EXPECT_TRUE(has_item("loading_image"));
        EXPECT_TRUE(cell_badges().empty());
        run(20);
        EXPECT_FALSE(cp::state().downloadCheckTimer);
        if (c.has_fallback) {
            EXPECT_FALSE(has_item("loading_image"));
            EXPECT_EQ(cell_badges().size(), 4u);
            auto img = cp::state().crosspromo_obj->items.find("icon_1");
            ASSERT_TRUE(img);
            EXPECT_EQ(img->as<eng::ImageObject>()->file, "cross_v3/pet_bakery.png") << "icons from the resources";
        } else {
            EXPECT_TRUE(has_item("loading_image")) << "without a built-in list the dots stay";
        }
        // The built-in list is only shown: it is not stored, so it cannot pass for a list from the
        // server on a later run.
        EXPECT_FALSE(file(cp::kListFile));
        // Ends this round's runtime before the next start() stops its server and deletes its
        // folder.
        eng::Runtime::reset();
    }
}

TEST_F(CrossPromo, IconsCompleteAtTheTwentiethTickStillGiveTheBuiltInList) {
    // The list arrives at once; the last icon only just before the 20th tick.
    start(R"([{"path": "/cooking_games/new_icons/star_chef.png", "delay_ms": 9850}])");
    frame::kavuro_settings().set("targetPlatform", "play");
    cp::new_crosspromo();
    // The icon arrives after the tick at 9500 ms, so no tick sees the set complete before the
    // twentieth at 10000 ms, and that one goes by its count and not by the icons.
    run(10000);
    EXPECT_TRUE(cp::all_icons_present());
    auto img = cp::state().crosspromo_obj->items.find("icon_1");
    ASSERT_TRUE(img);
    // The path within the resources tells the two lists apart, since the same game comes first in
    // both.
    EXPECT_EQ(img->as<eng::ImageObject>()->file, "cross_v3/pet_bakery.png");
}

TEST_F(CrossPromo, ALoadStepWhileAnIconIsOnItsWayStartsNoSecondDownload) {
    // The first icon takes 2 s: a panel opened again meanwhile finds it still missing, but the
    // download in flight goes on alone, so no icon is asked for twice nor written by two replies.
    start(R"([{"path": "/cooking_games/new_icons/pet_bakery.png", "delay_ms": 2000}])");
    auto panel = cp::new_crosspromo();
    run(400);
    EXPECT_EQ(sent(), (std::vector<std::string>{list_path("0"), icon("pet_bakery")}));
    ASSERT_FALSE(file(std::string(cp::kIconDir) + "/pet_bakery.png"));
    panel->destroy();
    cp::new_crosspromo();
    run(100);
    EXPECT_TRUE(sent().empty()) << "the icon in flight is not asked for again";
    run(3000);
    std::vector<std::string> rest;
    // Starts at 1 because the first icon was requested before the panel was reopened; a second
    // request for it would show up here as an extra entry.
    for (size_t i = 1; i < std::size(kStems); ++i) rest.push_back(icon(kStems[i]));
    EXPECT_EQ(sent(), rest);
    EXPECT_EQ(cell_badges().size(), 4u);
}

TEST_F(CrossPromo, AFailedRefusedOrCutDownloadKeepsNoFileAndEndsTheChain) {
    // Each text is spliced into the rule for the second icon: a dropped connection, an error page
    // with a body, an error without one, and a reply cut short. The body matters, since it must
    // not be saved as a picture.
    for (const char* how : {R"("drop": true)", R"("status": 404, "body": "<html>not here</html>")", R"("status": 500)",
                            R"("short": true)"}) {
        SCOPED_TRACE(how);
        start(std::string(R"([{"path": "/cooking_games/new_icons/tiny_dentist.png", )") + how + "}]");
        cp::new_crosspromo();
        run(1000);
        auto got = sent();
        // The third and fourth icons are absent from the requests: the failure stops the chain
        // instead of skipping to the next one. The two ticks within this second do not restart it.
        EXPECT_EQ(got, (std::vector<std::string>{list_path("0"), icon("pet_bakery"), icon("tiny_dentist")}));
        EXPECT_TRUE(file(std::string(cp::kIconDir) + "/pet_bakery.png"));
        EXPECT_FALSE(file(std::string(cp::kIconDir) + "/tiny_dentist.png"));
        // Nothing retries it; the next load step (here the next opening) starts the chain again
        // from the first missing icon.
        run(2000);
        EXPECT_TRUE(sent().empty());
        cp::destroy();
        cp::new_crosspromo();
        run(100);
        got = sent();
        ASSERT_FALSE(got.empty());
        // The first icon is already on disk, so the chain resumes at the second.
        EXPECT_EQ(got.front(), icon("tiny_dentist"));
        eng::Runtime::reset();
    }
}

TEST_F(CrossPromo, HostileNamesAndTypesInRepliesStayInsideTheIconFolder) {
    struct Case {
        const char* what;
        std::string games;                    // the reply's `games`
        std::vector<std::string> downloads;   // requests after the list's
        std::vector<std::string> icon_files;  // what the icon folder holds afterwards
        size_t cells;
    };
    auto one = [](const std::string& icon, const std::string& extra = "") {
        return R"([{"app_id": "x", "app_name": "X", "url_icon": "{{HOST}}/cooking_games/icons/)" + icon +
               R"(", "url_store": "play.example/x")" + extra + "}]";
    };
    // No downloads with one cell means the entry is kept but its icon name is unusable: "..", or
    // nothing left before the question mark. The doubled backslashes are JSON escapes for single
    // ones; the request carries the full name, but the file is saved under what follows the last
    // backslash, "session.dat", inside the icon folder. A `games` that is not an array, or entries
    // that are not records, give no cells at all.
    const std::vector<Case> cases = {
        {"dot-dot", one(".."), {}, {}, 1},
        {"backslashes",
         one(R"(a\\..\\..\\session.dat)"),
         {R"(/cooking_games/new_icons/a\..\..\session.dat)"},
         {"session.dat"},
         1},
        {"question mark", one("?x=../../gdpr_notice.json"), {}, {}, 1},
        {"state file name",
         one("gdpr_notice.json"),
         {"/cooking_games/new_icons/gdpr_notice.json"},
         {"gdpr_notice.json"},
         1},
        {"games a record", R"({"1": {"app_id": "x", "url_icon": "h/icons/a.png"}})", {}, {}, 0},
        {"games a text", R"("pet_bakery")", {}, {}, 0},
        {"entries not records", R"([7, "x", null, [1]])", {}, {}, 0},
        {"icon a number", R"([{"app_id": 1, "url_icon": 5, "url_store": 3}])", {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server answers even the hostile names with a picture.
        start(R"([{"path": "/cooking_games/new_icons/a\\..\\..\\session.dat", "body": "PNG"},
                  {"path": "/cooking_games/new_icons/gdpr_notice.json", "body": "PNG"}])");
        const std::string session = R"({"music": true})";
        // A file of the same name as one of the icons, placed in the documents root after start()
        // has emptied it. If a download escaped the icon folder, its content would change from
        // this text to "PNG".
        ASSERT_TRUE(eng::write_file("session.dat", session));
        std::string games = c.games;
        for (size_t at; (at = games.find("{{HOST}}")) != std::string::npos;) games.replace(at, 8, host);
        cp::on_list_reply(false, 200, R"({"version": 3, "games": )" + games + "}");
        run(1000);
        EXPECT_EQ(sent(), c.downloads);
        EXPECT_EQ(eng::list_folder(cp::kIconDir), c.icon_files);
        EXPECT_EQ(*eng::read_file("session.dat"), session);
        EXPECT_FALSE(file("gdpr_notice.json"));
        // Goes over the whole documents root, so a file written there under an unexpected name is
        // caught too, not only the two checked by name.
        for (const auto& name : eng::list_folder())
            EXPECT_TRUE(name == "session.dat" || name == cp::kListFile || name == cp::kVersionFile ||
                        name == cp::kIconDir)
                << name;
        EXPECT_EQ(cp::load_list().games.size(), c.cells);
        if (c.cells) {
            // A name with nothing usable counts as present, so the grid is built at once.
            cp::new_crosspromo();
            // Just past the first tick at 500 ms.
            run(600);
            EXPECT_EQ(cell_badges().size(), c.cells);
        }
        eng::Runtime::reset();
    }
}

TEST_F(CrossPromo, TheDensityAddressIsUsedAndAMissingOneFallsBackToTheBaseIcon) {
    start("[]", 720, 1280);  // 2.25 pixels a unit: "-hd"
    ASSERT_EQ(cp::state().density, "-hd");
    const std::string games =
        R"([{"app_id": "a", "url_icon": "H/cooking_games/icons/pet_bakery.png", "url_icon_hd": "H/cooking_games/icons/pet_bakery-hd.png"},
            {"app_id": "b", "url_icon": "H/cooking_games/icons/star_chef.png", "url_icon_hd": 12}])";
    std::string g = games;
    // Only the "H" is replaced and the slash stays, so "H/cooking_games" becomes the address
    // followed by "/cooking_games".
    for (size_t at; (at = g.find("H/")) != std::string::npos;) g.replace(at, 1, host);
    cp::on_list_reply(false, 200, R"({"version": 1, "games": )" + g + "}");
    run(1000);
    // The first game has a usable address for this density. The second has a number there, so its
    // plain url_icon is taken. The saved files keep these names, "-hd" included.
    EXPECT_EQ(sent(), (std::vector<std::string>{"/cooking_games/new_icons/pet_bakery-hd.png", icon("star_chef")}));
    EXPECT_EQ(eng::list_folder(cp::kIconDir), (std::vector<std::string>{"pet_bakery-hd.png", "star_chef.png"}));
}

TEST_F(CrossPromo, ThePrefetchStoresTheListButFetchesIconsOnlyForAWaitingPanel) {
    // Without a panel: the list is kept, no icon is fetched and no timer runs.
    start();
    cp::load_crosspromo(nullptr, true);
    // With the timer stopped, what follows is driven by the reply alone.
    cp::stop_check_timer();
    EXPECT_TRUE(cp::state().prefetch);
    run(2000);
    EXPECT_EQ(sent(), std::vector<std::string>{list_path("0")});
    EXPECT_TRUE(file(cp::kListFile));
    EXPECT_FALSE(cp::state().prefetch);
    EXPECT_FALSE(cp::state().downloadCheckTimer);
    EXPECT_TRUE(eng::list_folder(cp::kIconDir).empty());

    // A panel opened while the prefetch's reply is on its way: that list is the panel's.
    start(R"([{"path": "/cooking_games/list.php", "delay_ms": 300, "times": 1},
              {"path": "/cooking_games/list.php", "delay_ms": 5000}])");
    cp::load_crosspromo(nullptr, true);
    cp::stop_check_timer();
    run(100);
    cp::new_crosspromo();
    run(300);
    // The first entry is the prefetch's list request and the second the panel's own, held back for
    // 5 s by the second rule. The icon in third place can therefore come only from the prefetched
    // list, which arrives at 300 ms.
    auto got = sent();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[2], icon("pet_bakery")) << "the prefetched list starts the icons for the waiting panel";
    EXPECT_TRUE(cp::state().downloadCheckTimer) << "and the timer goes on";
    run(400);
    EXPECT_EQ(cell_badges().size(), 4u);
}

TEST_F(CrossPromo, TheGridMeasuresFollowTheScreen) {
    struct Case {
        int w, h;
        int columns;
        double column_w, row_h, scale, x0, y0, row_step;
    };
    // With 4 columns of 60, the row height is 60 * 130 / 96 = 81.25 and the icon scale 60 / 96 =
    // 0.625. The row step adds 10, giving 91.25, and the first row's centre is half a step plus
    // 60: 105.625. In both cases the first column's left edge is at 17.5, as 47.5 - 30 and 55.75 -
    // 38.25.
    for (const Case& c : {Case{320, 480, 4, 60, 81.25, 0.625, 47.5, 105.625, 91.25},
                          Case{569, 480, 6, 76.5, 76.5 * 130 / 96, 0.796875, 55.75, (76.5 * 130 / 96 + 10) / 2 + 60,
                               76.5 * 130 / 96 + 10}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        eng::RuntimeConfig cfg;
        cfg.screen_w = c.w;
        cfg.screen_h = c.h;
        // Only the screen size matters for the measures, so no server is started.
        eng::Runtime::reset(cfg);
        cp::Metrics m = cp::grid_metrics();
        EXPECT_EQ(m.columns, c.columns);
        EXPECT_DOUBLE_EQ(m.column_w, c.column_w);
        EXPECT_DOUBLE_EQ(m.row_h, c.row_h);
        EXPECT_DOUBLE_EQ(m.icon_scale, c.scale);
        EXPECT_DOUBLE_EQ(m.x0, c.x0);
        EXPECT_DOUBLE_EQ(m.y0, c.y0);
        EXPECT_DOUBLE_EQ(m.row_step, c.row_step);
    }
}

// --- The panel -------------------------------------------------------------------------------

TEST_F(CrossPromo, ATapOpensTheStoreOfTheTappedCellThroughTheGateOnce) {
    start();
    // This first panel is there to fetch the icons and is then closed; its requests and links play
    // no part in what follows.
    open_grid()->destroy();
    eng::take_opened_urls();
    // Every icon is there now: the next panel has its grid at once, but ignores taps while it fades in.
    auto panel = cp::new_crosspromo();
    tap(centre(cell(1)));
    run(400);
    EXPECT_TRUE(eng::take_opened_urls().empty());
    ASSERT_TRUE(panel->enabled);
    // The list behind the grid changes after the grid was built: the cell keeps its own app.
    cp::state().current.games[0].set("url_store", "elsewhere.example/other");
    tap(centre(cell(1)));
    tap(centre(cell(2)));  // during the first tap's bounce: ignored
    run(400);
    // Exactly one address proves three things at once: the tap during the fade opened nothing, the
    // second cell was ignored, and the edited list did not reach the finished cell.
    EXPECT_EQ(eng::take_opened_urls(),
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.kavuro.petbakery"});
    EXPECT_TRUE(panel->view->parent()) << "the panel stays open";
    // With the gate switched on, a declined gate opens nothing.
    start();
    frame::kavuro_settings().set("parental_gate", true);
    open_grid();
    tap(centre(cell(3)));
    run(400);
    ASSERT_TRUE(parental_gate::dialog_open());
    // The open panel accounts for one block and the gate on top for another, so each has to take
    // back only its own.
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 2);
    parental_gate::close_dialog();
    run(1000);
    EXPECT_TRUE(eng::take_opened_urls().empty());
    EXPECT_TRUE(cp::state().crosspromo_obj);
}

TEST_F(CrossPromo, ADragOfMoreThanTenUnitsScrollsTheGridAndOpensNothing) {
    start(long_list(24));
    open_grid();
    auto panel = cp::state().crosspromo_obj;
    ASSERT_TRUE(cell(24));
    // 24 games in 4 columns are 6 rows, and 6 * 91.25 = 547.5 is more than the height of 480.
    ASSERT_FALSE(panel->scroll->locked()) << "six rows are more than the screen";
    eng::take_opened_urls();
    // The last move reaches -11, past the limit of ten, so the scroll view takes the touch over
    // just before the release and the cell loses its tap. Nothing is left to scroll by then, so
    // the grid stays at 0.
    drag(centre(cell(5)), -11);
    run(400);
    EXPECT_TRUE(eng::take_opened_urls().empty());
    drag(centre(cell(5)), -60);
    run(400);
    EXPECT_TRUE(eng::take_opened_urls().empty());
    // The first of the four moves, -15, is already past ten and triggers the take-over there.
    // Scrolling counts from that point, so the grid moves by -60 + 15 = -45.
    EXPECT_NEAR(panel->scroll->content_y(), -45, 0.5) << "the grid scrolled from the take-over on";
    // Exactly ten units is not more than ten, so this is still a tap. The centre is worked out
    // anew because the cell has moved with the grid. Cell 5 opens "app4" because the games are
    // numbered from 0.
    drag(centre(cell(5)), -10);
    run(400);
    EXPECT_EQ(eng::take_opened_urls(), std::vector<std::string>{"https://store.example/app4"});
    // A short list does not scroll at all.
    start();
    open_grid();
    EXPECT_TRUE(cp::state().crosspromo_obj->scroll->locked());
}

TEST_F(CrossPromo, TheBackKeyClosesThePanelAtOnceAndTheGateAboveItAlone) {
    platform = "Android";
    env = "device";
    start();
    auto panel = cp::new_crosspromo();
    run(50);  // fading in
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 1);
    // True means the key was consumed. The release has to be consumed as well as the press, while
    // other keys such as the volume pass through.
    EXPECT_TRUE(eng::rt().events.key("back", eng::KeyPhase::Down));
    EXPECT_TRUE(eng::rt().events.key("back", eng::KeyPhase::Up));
    EXPECT_FALSE(eng::rt().events.key("volumeUp", eng::KeyPhase::Down));
    run(250);
    EXPECT_FALSE(cp::state().crosspromo_obj);
    EXPECT_FALSE(panel->view->parent());
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 0);
    // Only 300 ms have gone by, so no tick has built the grid and ended the timer: closing the
    // panel has to stop it.
    EXPECT_FALSE(cp::state().downloadCheckTimer);

    frame::kavuro_settings().set("parental_gate", true);
    open_grid();
    tap(centre(cell(1)));
    run(400);
    ASSERT_TRUE(parental_gate::dialog_open());
    EXPECT_TRUE(eng::rt().events.key("back", eng::KeyPhase::Down));
    EXPECT_TRUE(eng::rt().events.key("back", eng::KeyPhase::Up));
    run(500);
    EXPECT_FALSE(parental_gate::dialog_open());
    ASSERT_TRUE(cp::state().crosspromo_obj) << "the key closed the gate alone";
    // The gate has given back its block and the panel's own remains, which keeps the game behind
    // it from acting on the key.
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 1);
    // The press alone is enough to close; no release follows here.
    EXPECT_TRUE(eng::rt().events.key("back", eng::KeyPhase::Down));
    run(250);
    EXPECT_FALSE(cp::state().crosspromo_obj);
}

TEST_F(CrossPromo, TheCloseButtonClosesOnlyOnAReleaseInsideIt) {
    start();
    auto panel = open_grid();
    eng::Point c = centre(part("top_close"));
    touch(eng::TouchPhase::Began, c);
    touch(eng::TouchPhase::Moved, {c.x - 60, c.y + 60});
    touch(eng::TouchPhase::Ended, {c.x - 60, c.y + 60});
    run(1000);
    ASSERT_TRUE(cp::state().crosspromo_obj) << "released outside: the panel stays";
    // The button holds the touch while pressed. It must let go even on a release outside, or later
    // touches would still go to it.
    EXPECT_FALSE(eng::stage().focus());
    tap(c);
    run(400);  // the bounce
    EXPECT_TRUE(cp::state().crosspromo_obj);
    // Set at the end of the bounce, before the fade, so that no tap acts on a panel that is on its
    // way out.
    EXPECT_FALSE(panel->enabled);
    run(300);  // the fade
    EXPECT_FALSE(cp::state().crosspromo_obj);
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 0);
}

// --- The button ------------------------------------------------------------------------------

TEST_F(CrossPromo, TheButtonShowsOnlyWhileTheRemoteConfigurationSaysSoAndPrefetchesOnce) {
    start();
    auto button = cp::new_crosspromo_button();
    EXPECT_FALSE(button->view->isVisible) << "no target sets more_kavuro_games";
    // The event says only "refresh", and the answer itself is read from the settings, so the
    // setting must be changed before the event is sent.
    auto say = [](bool on) {
        frame::kavuro_settings().set("more_kavuro_games", on);
        eng::rt().events.dispatch("remote_config_event", Value::record({{"status", "refresh"}}));
    };
    say(true);
    EXPECT_TRUE(button->view->isVisible);
    EXPECT_NEAR(button->view->xScale, 0.01, 1e-9) << "it bounces up from nothing";
    run(300);
    EXPECT_DOUBLE_EQ(button->view->xScale, 1);
    say(true);  // already shown: no second prefetch
    run(2000);
    EXPECT_EQ(sent(), std::vector<std::string>{list_path("0")}) << "the list, and no icon";
    EXPECT_TRUE(file(cp::kListFile));
    say(false);
    // Hiding takes time as well: the button is still visible after 100 ms and gone by 200.
    run(100);
    EXPECT_TRUE(button->view->isVisible);
    run(100);
    EXPECT_FALSE(button->view->isVisible);
    // A button made after the answer shows at once, and asks for nothing.
    frame::kavuro_settings().set("more_kavuro_games", true);
    auto later = cp::new_crosspromo_button();
    EXPECT_TRUE(later->view->isVisible);
    EXPECT_DOUBLE_EQ(later->view->xScale, 1);
    run(1000);
    EXPECT_TRUE(sent().empty());
}

TEST_F(CrossPromo, TheButtonsBadgeFollowsNewAppsAndATapOpensOnePanel) {
    start();
    frame::kavuro_settings().set("more_kavuro_games", true);
    auto button = cp::new_crosspromo_button();
    auto badge = [&] { return button->items.has("exclamation"); };
    eng::rt().events.dispatch("new_crosspromo_apps", Value::record({{"status", true}}));
    EXPECT_TRUE(badge());
    eng::rt().events.dispatch("new_crosspromo_apps", Value::record({{"status", true}}));
    // The picture and a single badge; a repeated event must not stack a second one on top.
    EXPECT_EQ(button->view->children().size(), 2u) << "one badge";
    auto pic = button->items.find("button")->display();
    tap(centre(pic));
    tap(centre(pic));  // during the bounce: ignored
    run(450);
    ASSERT_TRUE(cp::state().crosspromo_obj);
    run(1000);
    EXPECT_FALSE(badge()) << "the grid clears the badge";
    auto first = cp::state().crosspromo_obj;
    // The state holds just one panel, so a second one opened by the other tap would not show
    // there. Counting the stage's children by name finds it.
    int panels = 0;
    for (auto& c : eng::stage().children()) panels += c->name == cp::kPanelName;
    EXPECT_EQ(panels, 1);
    button->destroy();
    // A listener left behind would call into a destroyed button at the next configuration event.
    EXPECT_EQ(eng::rt().events.count("remote_config_event"), 0u);
    cp::destroy();
    EXPECT_FALSE(cp::state().crosspromo_obj);
    EXPECT_FALSE(first->view->parent());
}

}  // namespace
