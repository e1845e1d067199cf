// The game on "play" against a hostile server, in-process (tools/fuzz/replies.hpp): the start,
// the privacy banner, the cross-promotion panel and the house ad at the waiting room, with
// every endpoint's replies mangled from a seed (invalid JSON, wrong types, hostile names and
// addresses, huge bodies, odd statuses and content types, dropped and slow connections), and
// the reply fuzzer's seed corpus (where its minimised finds land) replayed. Each round must end
// with no error escaped, no address opened past the closed parental gate, no file outside its
// folder, no house ad that its close area does not close, and a game that still plays.
//   MIVORIA_HOSTILE_SEEDS  the seeds of the mangled rounds, "1-200" (CI default below)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/runtime.hpp"
#include "tools/fuzz/replies.hpp"

namespace fs = std::filesystem;
using fuzzkit::Endpoint;

namespace {

struct HostileReplies : ::testing::Test {
    fs::path dir = support::test_docs_dir();
    fuzzkit::RoundOptions options() {
        fuzzkit::RoundOptions o;
        o.docs = (dir / "docs").string();
        o.source = MIVORIA_SOURCE_DIR;
        return o;
    }
    void TearDown() override {
        eng::Runtime::reset();
        fs::remove_all(dir);
    }
};

std::pair<uint32_t, uint32_t> seed_range() {
    const char* e = std::getenv("MIVORIA_HOSTILE_SEEDS");
    std::string s = e ? e : "1-24";
    const size_t d = s.find('-');
    const uint32_t a = uint32_t(std::stoul(s.substr(0, d)));
    return {a, d == std::string::npos ? a : uint32_t(std::stoul(s.substr(d + 1)))};
}

int count(const fuzzkit::RoundResult& r, Endpoint e) {
    int n = 0;
    for (const auto& [endpoint, url] : r.requests) n += endpoint == e;
    return n;
}

// The honest server first: the round reaches every place a reply can (so the hostile rounds
// below exercise them).
TEST_F(HostileReplies, TheFixturesReachEveryPlace) {
    const auto r = fuzzkit::play_round(options());
    EXPECT_EQ(r.failure, "");
    EXPECT_TRUE(r.banner_shown);
    EXPECT_TRUE(r.panel_shown);
    EXPECT_TRUE(r.house_ad_shown);
    for (Endpoint e : {Endpoint::Settings, Endpoint::Config, Endpoint::Privacy, Endpoint::List, Endpoint::Icon,
                       Endpoint::Creative, Endpoint::Template, Endpoint::Ping, Endpoint::Picture})
        EXPECT_GT(count(r, e), 0) << fuzzkit::endpoint_name(e);
}

// Templates whose one close area a child cannot use: far outside the view, or under a later
// touch area covering the whole view. The creative is refused before it shows, and the round
// (the waiting room, the treatment) goes on.
TEST_F(HostileReplies, AHouseAdWithoutAUsableCloseAreaIsNeverShown) {
    const char* close = R"({"z": 2, "type": "image", "asset": "close", "w": 20, "h": 20, "touch_id": "close", )";
    const std::string cases[] = {
        std::string(close) + R"("x": 5000, "y": 5000})",
        std::string(close) + R"("x": 0, "y": 0}, {"z": 3, "type": "rect", "w": 2000, "h": 2000, "x": 0, "y": 0,
            "color": [0, 0, 0, 0.5], "touch_id": "block"})",
    };
    for (const auto& items : cases) {
        auto o = options();
        o.fixtures[Endpoint::Template] = R"({"success": true, "template": {"version": 3, "layout": {"type": "portrait",
            "blocks": [{"h": "rest"}], "items": [{"z": 1, "type": "rect", "color": [0, 0, 0, 1]}, )" +
                                         items + "]}}}";
        const auto r = fuzzkit::play_round(o);
        EXPECT_EQ(r.failure, "") << items;
        EXPECT_FALSE(r.house_ad_shown) << items;
        EXPECT_GT(count(r, Endpoint::Template), 0) << items;
    }
}

TEST_F(HostileReplies, AHostileServerNeverBreaksTheGame) {
    const auto [first, last] = seed_range();
    std::map<std::string, int> used;
    int house = 0, panel = 0, banner = 0;
    for (uint32_t seed = first; seed <= last; ++seed) {
        auto hostile = std::make_shared<fuzzkit::Hostile>(seed, 0.3);
        auto o = options();
        o.seed = seed;
        o.hook = [hostile](Endpoint e, const std::string& url, fuzzkit::Reply& r) { (*hostile)(e, url, r); };
        const auto r = fuzzkit::play_round(o);
        EXPECT_EQ(r.failure, "") << "seed " << seed;
        house += r.house_ad_shown, panel += r.panel_shown, banner += r.banner_shown;
        for (const auto& [way, n] : hostile->used) used[way] += n;
    }
    std::string ways;
    for (const auto& [way, n] : used) ways += way + "=" + std::to_string(n) + " ";
    std::printf("hostile seeds %u-%u: house ads %d, panels %d, banners %d; replies %s\n", first, last, house, panel,
                banner, ways.c_str());
}

TEST_F(HostileReplies, TheReplyFuzzersCorpusPlaysThrough) {
    const fs::path corpus = fs::path(MIVORIA_SOURCE_DIR) / "tools/fuzz/corpus/replies";
    ASSERT_TRUE(fs::is_directory(corpus));
    int n = 0;
    for (const auto& e : fs::directory_iterator(corpus)) {
        auto o = options();
        o.hook = fuzzkit::reply_from_bytes(fuzzkit::read_bytes(e.path()));
        EXPECT_EQ(fuzzkit::play_round(o).failure, "") << e.path().filename();
        ++n;
    }
    EXPECT_GT(n, 10);
}

}  // namespace
