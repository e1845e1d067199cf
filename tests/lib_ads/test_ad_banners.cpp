// The banner rotation, its frame, the house banner, the panel walk, the ad loading screen and
// the ad audio on iOS, on the virtual clock with scripted networks. Banners are disabled on every
// target of the game, so the banner cases clear banners_disabled first; the house banner further
// needs kavuro_banner_disabled cleared, as a game would.
#include <fstream>
#include <iterator>

#include "engine/audio.hpp"
#include "engine/files.hpp"
#include "engine/native.hpp"
#include "engine/net.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"
#include "frame/lib_object.hpp"
#include "frame/sounds.hpp"
#include "services/parental_gate.hpp"
#include "tests/support/shots.hpp"
#include "tests/lib_ads/schedule_test.hpp"

using eng::Value;
using lib_ads::Unit;
using schedule_test::json;

namespace {

// The tests put this host into web_host, and the expected URLs are built from it too, so what the
// core asks for can be compared as whole strings.
constexpr const char* kHost = "127.0.0.1:8765";
// The data request of a portrait play build with nothing after suffix=. The scripted reply is
// filed under this exact text and the sent request is compared with it, so the order of the
// parameters matters; the landscape test builds its own.
const std::string kBannersUrl =
    std::string("https://") + kHost + "/cooking_games/banners.php?app=mivoria&store=play&orientation=portrait&suffix=";

// A banner network whose load answers inside the call, with the given success.
std::string banner_net(bool fills) {
    // The show answer comes back before load_banner returns, so a walk that meets a no-fill can go
    // on to the next hook at the same virtual moment. With two failing networks, one walk
    // therefore leaves a call on both.
    return std::string(R"({"offers": ["init", "load_banner", "hide_banner", "destroy_banner"],
        "load_banner": [{"action": "show", "success": )") +
           (fills ? "true" : "false") + R"(, "inside": true}]})";
}

// The position also makes the pid, so pr 2 gives "b2". par is pasted as it stands inside a JSON
// string: its quotes must arrive already escaped, as in {\"yAlign\": \"bottom\"}, or the whole
// hook list fails to parse.
std::string banner_hook(const char* p, int pr, const char* par = "") {
    return std::string(R"({"p": ")") + p + R"(", "pid": "b)" + std::to_string(pr) +
           R"(", "sid": "s", "ty": "banner", "pr": )" + std::to_string(pr) + R"(, "par": ")" + par + R"("})";
}

// Fixture for banners that are allowed to run. transport stays null until begin_banners sets it,
// so a test must call that before reply(), and a test that starts over within a loop gets its
// transport anew.
struct Banners : schedule_test::ScheduleTest {
    eng::ScriptedTransport* transport = nullptr;

    // A store target with banners allowed and the settings a test gives, before the core loads.
    void begin_banners(const std::string& target = "play", const Value& tweak = Value::record()) {
        // The order counts: begin comes first because it makes a fresh runtime, and the settings
        // must be in place before boot, since applying a document while banners_disabled is set
        // leaves the banner hooks out. tweak is applied last and can override the two settings
        // above it.
        begin(target);
        settings().set("banners_disabled", false);
        settings().set("web_host", kHost);
        for (const auto& [k, v] : tweak.fields()) settings().set(k, v);
        transport = &eng::use_scripted_transport();
    }
    // at() throws when the applied document gave no banner hooks, so a test of refused banners has
    // to use count() on the road map instead.
    static const lib_ads::RoadMap& banners() { return core().road_map.at(Unit::banner); }
    static std::vector<std::string> pids(const std::shared_ptr<lib_ads::ScriptedAdapter>& a, const char* member) {
        std::vector<std::string> out;
        for (const auto& c : a->calls_of(member)) out.push_back(c["arg"]["pid"].as_text());
        return out;
    }
    // The two networks' load_banner calls, in order, as "p/pid".
    static eng::DisplayObject* frame() { return core().banner_bg.get(); }
    // Null while no house banner is up, which is how the tests tell that it was removed or has not
    // been made yet.
    static eng::DisplayObject* house() { return core().kavuro_banner.get(); }
    void reply(const std::string& url, const std::string& body, int status = 200) {
        eng::ScriptedTransport::Reply r;
        r.status = status;
        r.body = body;
        transport->script(url, r);
    }
    // Taking the requests empties the record, including those that do not match part. A later call
    // therefore sees what was sent since, and two different parts cannot be looked for in the same
    // batch.
    static std::vector<std::string> sent(const std::string& part) {
        std::vector<std::string> out;
        for (auto& u : eng::take_sent_requests())
            if (u.find(part) != std::string::npos) out.push_back(u);
        return out;
    }
};

// --- Refusals ----------------------------------------------------------------------------------

TEST_F(Banners, EveryTargetRefusesBannersWithItsOwnFlags) {
    struct Case {
        const char* target;
        Value banners_disabled;  // the setting as the target leaves it
        Value show_ads;
    };
    // The windows row expects both settings to be nil, not false, and still expects the same
    // refusals below, so a refusal does not depend on the flag being present.
    for (const Case& c : {Case{"play", Value(true), Value(true)}, Case{"amazon", Value(true), Value(false)},
                          Case{"itunes", Value(true), Value(true)}, Case{"calvina", Value(true), Value(false)},
                          Case{"windows", Value(), Value()}}) {
        // Plain start, not begin_banners, because the latter would clear the very flag under test.
        start(c.target);
        EXPECT_EQ(settings()["banners_disabled"], c.banners_disabled) << c.target;
        EXPECT_EQ(settings()["showAds"], c.show_ads) << c.target;
        lib_ads::load();
        // Two seconds take the run past the auto-init at 1 s, so the refusals are those of a core
        // that had its chance to start.
        run_to(2);
        // False means the show was refused; a show that goes ahead returns nil, which is what the
        // later tests check with is_nil().
        EXPECT_EQ(lib_ads::show_banner(), Value(false)) << c.target;
        EXPECT_FALSE(core().keep_banner_hidden) << c.target << ": a refused show leaves the flag";
        EXPECT_TRUE(core().keep_panel_hidden) << c.target << ": the panel waits for the game's first show";
        EXPECT_FALSE(lib_ads::show_kavuro_banner(true)) << c.target;
        EXPECT_EQ(frame(), nullptr) << c.target;
    }
}

TEST_F(Banners, BannerHooksStayOutWhileBannersAreDisabled) {
    begin("play");
    net("admob", banner_net(true).c_str());
    boot(doc("[" + banner_hook("admob", 1) + "]"));
    // The hook is valid and its network would fill, so the missing road map entry comes from the
    // disabled setting alone.
    EXPECT_EQ(core().road_map.count(Unit::banner), 0u);
    EXPECT_EQ(lib_ads::show_banner(), Value(false));
}

// --- The rotation ------------------------------------------------------------------------------

TEST_F(Banners, TwoFailingHooksPauseTwiceThenTheLastTriedLoadsAgain) {
    begin_banners();
    auto a = net("admob", banner_net(false).c_str());
    auto b = net("adcolony", banner_net(false).c_str());
    boot(doc("[" + banner_hook("admob", 1) + "," + banner_hook("adcolony", 2) + "]"));
    // Two adapters: the banner walk first runs at 1 + 1 + 1 = 3 s.
    run_to(3.1);
    EXPECT_EQ(pids(a, "load_banner").size(), 1u);
    EXPECT_EQ(pids(b, "load_banner").size(), 1u);
    EXPECT_EQ(banners().counter, 2) << "the last position tried stays current";
    // An empty starting_id means the walk is over: it went round from position 1 through 2 and
    // found no hook left to try.
    EXPECT_FALSE(banners().starting_id);
    // At 48.1 s the first pause has run out, yet the sum stays at the two loads made at 3 s. The
    // second pause ends at 93 s, where both networks are asked once more.
    run_to(3 + 45 + 0.1);  // both still held back by their no-fill
    EXPECT_EQ(a->calls_of("load_banner").size() + b->calls_of("load_banner").size(), 2u);
    run_to(3 + 90 + 0.1);
    EXPECT_EQ(b->calls_of("load_banner").size(), 2u) << "the hook tried last loads again";
    // The second network's new no-fill hands the walk on to the first, so both counts stand at two
    // by 93.1 s.
    EXPECT_EQ(a->calls_of("load_banner").size(), 2u);
}

TEST_F(Banners, ASuccessfulBannerEndsTheRotationInPlace) {
    begin_banners();
    auto a = net("admob", banner_net(false).c_str());
    auto b = net("adcolony", banner_net(true).c_str());
    boot(doc("[" + banner_hook("admob", 1) + "," + banner_hook("adcolony", 2) + "]"));
    // Cleared by hand so that the true expected after the walk has to come from the network's
    // success and not from the starting state.
    core().kavuro_banner_disabled = false;
    run_to(3.1);
    EXPECT_EQ(banners().counter, 2);
    EXPECT_FALSE(banners().starting_id);
    EXPECT_TRUE(core().kavuro_banner_disabled) << "a network banner turns the house banner off again";
    EXPECT_EQ(core().PRELOAD_AFTER_TIME[Unit::banner], 5);
    EXPECT_EQ(core().preload_timers.count(Unit::banner), 0u) << "the pass wait was cancelled";
    // A public show loads the current hook afresh in place.
    EXPECT_TRUE(lib_ads::show_banner().is_nil());
    // One load from the walk and one from the show. The first network stays at one, which shows
    // that a public show does not restart at position 1.
    EXPECT_EQ(b->calls_of("load_banner").size(), 2u);
    EXPECT_EQ(a->calls_of("load_banner").size(), 1u);
}

TEST_F(Banners, APublicHideHoldsEveryInternalShowBack) {
    begin_banners();
    auto a = net("admob", banner_net(true).c_str());
    boot(doc("[" + banner_hook("admob", 1) + "]"));
    // With one adapter the banner walk first runs at 1 + 1 + 0 = 2 s, a second earlier than in the
    // tests with two.
    run_to(2.1);
    ASSERT_EQ(a->calls_of("load_banner").size(), 1u);
    lib_ads::hide_banner();
    EXPECT_TRUE(core().keep_banner_hidden);
    EXPECT_EQ(a->calls_of("hide_banner").size(), 1u);
    ASSERT_NE(frame(), nullptr);
    EXPECT_FALSE(frame()->isVisible);
    // The second argument marks a show as the core's own. Such a show respects keep_banner_hidden,
    // while the game's plain show_banner() clears it.
    EXPECT_EQ(lib_ads::show_banner(false, true), Value(false));
    lib_ads::set_preload_timer(Unit::banner, 1);  // as an interstitial close does
    // The timer set at 2.1 s is due at 3.1 s, so by 3.5 s it has had its turn; the load count
    // staying at one shows that the hold stopped it.
    run_to(3.5);
    EXPECT_EQ(a->calls_of("load_banner").size(), 1u);
    EXPECT_TRUE(lib_ads::show_banner().is_nil());
    EXPECT_TRUE(frame()->isVisible);
    EXPECT_EQ(a->calls_of("load_banner").size(), 2u);
    // The first true destroys the banner instead of hiding it, and the second marks the hide as
    // the core's own, so the flag cleared by the show above stays cleared.
    lib_ads::hide_banner(true, true);
    EXPECT_EQ(a->calls_of("destroy_banner").size(), 1u);
    EXPECT_EQ(frame(), nullptr) << "destroyed";
    EXPECT_FALSE(core().keep_banner_hidden) << "the core's own hide leaves the game's choice";
}

TEST_F(Banners, ApplyingADocumentLeavesAFrameTheGameHidHidden) {
    // The frame is shown whenever a document with banners is applied, but not over the game's
    // own hide, neither a frame already made nor one made for the first time.
    for (bool made_before : {true, false}) {
        SCOPED_TRACE(made_before);
        begin_banners();
        net("admob", banner_net(true).c_str());
        // Set after begin_banners, which starts the core's state afresh, and before boot, which
        // applies the document.
        if (!made_before) core().keep_banner_hidden = true;  // as the privacy notice does, early
        boot(doc("[" + banner_hook("admob", 1) + "]"));
        if (made_before) {
            ASSERT_NE(frame(), nullptr);
            EXPECT_TRUE(frame()->isVisible);
            lib_ads::hide_banner();
            // Applies the settings again, the step that would show the frame if the game had not
            // hidden it.
            lib_ads::on_settings_updated();
            ASSERT_NE(frame(), nullptr);
            EXPECT_FALSE(frame()->isVisible);
        } else {
            // Both outcomes keep the screen clear: the core may put off making the frame, or make
            // it hidden.
            EXPECT_TRUE(frame() == nullptr || !frame()->isVisible);
        }
        EXPECT_TRUE(lib_ads::show_banner().is_nil());
        ASSERT_NE(frame(), nullptr);
        EXPECT_TRUE(frame()->isVisible) << "the game's own show brings it back";
    }
}

// --- The frame ---------------------------------------------------------------------------------

TEST_F(Banners, TheFrameStandsAtTheEdgeItsHookAsksFor) {
    struct Case {
        const char* par;
        const char* orientation;
        bool bottom;
        double out;  // how far it reaches beyond the screen's edge
    };
    for (const Case& c : {Case{"", "portrait", false, 0}, Case{R"({\"yAlign\": \"bottom\"})", "portrait", true, 0},
                          Case{"", "landscape", false, 8}, Case{R"({\"yAlign\": \"bottom\"})", "landscape", true, 8}}) {
        begin_banners("play", Value::record({{"orientation", c.orientation}}));
        net("admob", banner_net(true).c_str());
        boot(doc("[" + banner_hook("admob", 1, c.par) + "]"));
        ASSERT_NE(frame(), nullptr) << c.par;
        const eng::Stage& st = eng::stage();
        // The margins above and below the content are taken as equal. With an origin of -44 and
        // content 480 high, the screen would run from -44 to 524.
        const double top = st.screen_origin_y(), bottom = st.metrics().content_h - top;
        const std::string what = std::string(c.par) + " " + c.orientation;
        // The frame is placed by its outer edge. Turning it by 180 degrees at the bottom makes it
        // reach upwards from that edge, so y equals yMax of the bounds there and yMin at the top.
        EXPECT_EQ(frame()->rotation, c.bottom ? 180 : 0) << what;
        EXPECT_DOUBLE_EQ(frame()->y, c.bottom ? bottom + c.out : top - c.out) << what;
        EXPECT_EQ(frame()->x, 160);
        EXPECT_EQ(frame()->width(), 570);
        EXPECT_EQ(frame()->height(), 60);
        EXPECT_TRUE(frame()->isVisible);
        const eng::Bounds b = frame()->content_bounds();
        EXPECT_DOUBLE_EQ(c.bottom ? b.yMax : b.yMin, c.bottom ? bottom + c.out : top - c.out) << what;
        // Compared with a tolerance because the bounds of a turned object come from rotation
        // arithmetic, which can leave a tiny rounding error.
        EXPECT_NEAR(b.height(), 60, 1e-9) << what;
        // Ten units inside the screen's edge is well within the 60-unit frame, even in landscape,
        // where 8 of its units lie outside and the touch lands 18 units in.
        const double inside = c.bottom ? bottom - 10 : top + 10;
        EXPECT_TRUE(eng::stage().touch(eng::TouchPhase::Began, 160, inside)) << what << ": the frame swallows touches";
    }
}

// --- The house banner --------------------------------------------------------------------------

TEST_F(Banners, TheHouseBannerIsFetchedStoredAndShownAtTheTop) {
    begin_banners();
    net("admob", banner_net(false).c_str());
    boot(doc("[" + banner_hook("admob", 1) + "]"));
    reply(kBannersUrl, R"({"name": "kavuro_games", "url": "play.google.com/store/apps/details?id=x"})");
    // Drops what the start of the core sent, so the comparison below sees just the requests of the
    // show.
    eng::take_sent_requests();
    core().kavuro_banner_disabled = false;
    EXPECT_TRUE(lib_ads::show_kavuro_banner(true));
    EXPECT_EQ(sent("banners.php"), std::vector<std::string>{kBannersUrl}) << "no data stamp: a fetch is due";
    run_to(2);
    ASSERT_NE(house(), nullptr);
    EXPECT_EQ(house()->width(), 360);
    EXPECT_EQ(house()->height(), 50);
    EXPECT_DOUBLE_EQ(house()->content_bounds().yMin, eng::stage().screen_origin_y());
    // The show is asked for at 1 s and the clock now stands at 2 s, so the stamp must be one
    // second behind wall().
    EXPECT_DOUBLE_EQ(lib_ads::get_data("last_banner_update").as_number(), double(wall() - 1)) << "when it answered";
    EXPECT_EQ(utils::loadTable(lib_ads::kHouseBannerFile)["name"], Value("kavuro_games"));

    // The tap: the analytics event, then the store page only past the parents' question.
    eng::take_opened_urls();
    // Twenty units below the screen's top edge falls inside the 50-unit banner.
    ASSERT_TRUE(eng::stage().touch(eng::TouchPhase::Began, 160, eng::stage().screen_origin_y() + 20));
    bool logged = false;
    // Looks through the whole log because other events may have been sent before the tap. The
    // action carries the store and the label the app.
    for (const auto& c : analytics::sent().logged)
        if (c["category"] == Value("crosspromo_banner") && c["action"] == Value("play") &&
            c["label"] == Value("mivoria"))
            logged = true;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(parental_gate::dialog_open());
    EXPECT_TRUE(eng::take_opened_urls().empty());
    parental_gate::close_dialog();

    // Within the day the stored data is shown without asking.
    lib_ads::show_kavuro_banner(true);
    // The earlier sent() emptied the record, so an empty list here means that no new request was
    // made.
    EXPECT_TRUE(sent("banners.php").empty());
    EXPECT_NE(house(), nullptr);
    // A network banner's success removes it and turns it off.
    lib_ads::on_banner_event(Value::record({{"name", "banner_event"}, {"action", "show"}, {"success", true}}));
    EXPECT_EQ(house(), nullptr);
    EXPECT_TRUE(core().kavuro_banner_disabled);
}

// A picture of the built-in house banner (the data request fails, so the target's own data is
// shown) over its frame at the top, in the test's folder as house_banner.png.
TEST_F(Banners, ScreenshotOfTheHouseBannerOverItsFrame) {
    begin_banners();
    // The red channel of this background is low and its blue high, which is what lets the pixel
    // checks at the end tell it from grey.
    eng::stage().background = {79 / 255.f, 198 / 255.f, 226 / 255.f, 1};
    net("admob", banner_net(false).c_str());
    boot(doc("[" + banner_hook("admob", 1) + "]"));
    core().kavuro_banner_disabled = false;
    lib_ads::show_kavuro_banner(true);
    run_to(3);
    ASSERT_NE(house(), nullptr);
    ASSERT_NE(frame(), nullptr);
    // Comes after the two pointer checks, so a machine without a renderer still tests that the
    // banner and its frame were made.
    if (!eng::Screen::headless()->ready()) GTEST_SKIP() << "no offscreen renderer";
    const support::Shot shot = support::take_shot("house_banner");
    EXPECT_TRUE(support::shows_art(shot, house()->content_bounds()));
    // The frame's strip shows below the house banner, which is 10 units shorter.
    const eng::Bounds b = frame()->content_bounds();
    // The house banner covers the first 50 units and the frame reaches to 60, so 55 is in the
    // uncovered strip.
    const Uint8* strip = shot.at({40, b.yMin + 55});
    ASSERT_NE(strip, nullptr);
    EXPECT_GT(strip[0], 150) << "the frame's light grey, not the background";
    EXPECT_GT(strip[2], 150);
    // Grey has nearly equal channels. The background's 79 and 226 differ by 147, so it fails here
    // and on red, although its blue alone would pass.
    EXPECT_LT(std::abs(strip[0] - strip[2]), 30);
}

TEST_F(Banners, AnInvalidReplyLeavesTheStoredDataAndItsStamp) {
    // The name becomes a file name and part of a download path.
    for (const char* body : {R"({"name": "kavuro_games", "url": ""})", R"({"name": "../kavuro_games", "url": "a"})",
                             R"({"name": "a/b", "url": "a"})", R"({"url": "a"})", "not json"}) {
        begin_banners();
        net("admob", banner_net(false).c_str());
        boot(doc("[" + banner_hook("admob", 1) + "]"));
        // These replies carry status 200, so it is their content that gets them refused.
        reply(kBannersUrl, body);
        core().kavuro_banner_disabled = false;
        lib_ads::show_kavuro_banner(true);
        run_to(2);
        EXPECT_TRUE(lib_ads::get_data("last_banner_update").is_nil()) << body;
        EXPECT_FALSE(utils::fileExists(lib_ads::kHouseBannerFile)) << body;
        EXPECT_NE(house(), nullptr) << body << ": the built-in data is shown";
    }
    // The name may have up to 64 characters: 65 is refused and 64 accepted, with the same valid
    // url in both.
    EXPECT_FALSE(lib_ads::valid_house_banner_data(Value::record({{"name", std::string(65, 'a')}, {"url", "u"}})));
    EXPECT_TRUE(lib_ads::valid_house_banner_data(Value::record({{"name", std::string(64, 'a')}, {"url", "u"}})));
}

TEST_F(Banners, AMissingImageIsDownloadedOnceAndShownFromTheDocuments) {
    begin_banners("play", Value::record({{"orientation", "landscape"}}));
    net("admob", banner_net(false).c_str());
    boot(doc("[" + banner_hook("admob", 1, R"({\"yAlign\": \"bottom\"})") + "]"));
    const std::string data = std::string("https://") + kHost +
                             "/cooking_games/banners.php?app=mivoria&store=play&orientation=landscape&suffix=";
    // The picture's file name is the name from the data, an underscore and the orientation, with
    // .png; the same name is looked for in the documents at the end.
    const std::string image = std::string("https://") + kHost + "/cooking_games/banners/summer_landscape.png";
    reply(data, R"({"name": "summer", "url": "example.com/summer"})");
    core().kavuro_banner_disabled = false;
    eng::take_sent_requests();
    lib_ads::show_kavuro_banner(true);
    run_to(2);
    // The data arrived but no reply is scripted for its picture yet, so there is nothing to show.
    EXPECT_EQ(house(), nullptr);
    EXPECT_EQ(sent("/cooking_games/banners/"), std::vector<std::string>{image}) << "one download per cycle";
    lib_ads::show_kavuro_banner(true);  // not due now: the image is not asked for again
    run_to(3);
    EXPECT_TRUE(sent("/cooking_games/banners/").empty());

    // The next day's fetch cycle tries again, and this time the server has the picture.
    std::ifstream png(eng::dir_path(eng::Dir::Resources) + "/lib_ads/kavuro_games_landscape.png", std::ios::binary);
    reply(image, std::string(std::istreambuf_iterator<char>(png), {}));
    // 86401 seconds is one more than a day, just enough to make the next fetch due without running
    // the clock that far.
    lib_ads::set_data("last_banner_update", Value(double(wall() - 86401)));
    lib_ads::show_kavuro_banner(true);
    run_to(4);
    ASSERT_NE(house(), nullptr);
    EXPECT_EQ(house()->width(), 570);
    EXPECT_EQ(house()->height(), 42);
    // The frame reaches 8 units past the edge in landscape, but the house banner ends exactly on
    // it.
    EXPECT_DOUBLE_EQ(house()->content_bounds().yMax, 480 - eng::stage().screen_origin_y()) << "on the bottom edge";
    EXPECT_TRUE(utils::fileExists("summer_landscape.png"));
}

// --- The panel ---------------------------------------------------------------------------------

TEST_F(Banners, ThePanelWalksWithoutAnAdapterThatOffersOne) {
    begin("play");
    auto a = net("admob", R"({"offers": ["init", "load_interstitial"]})");
    boot(doc(R"([{"p": "admob", "pid": "p1", "sid": "s", "ty": "panel", "pr": 1}])"));
    // The panel's first walk comes at 1 + 5 + 0 = 6 s with one adapter.
    run_to(1 + 5 + 0.1);
    const auto& panel = core().road_map.at(Unit::panel);
    EXPECT_EQ(panel.counter, 1);
    EXPECT_EQ(panel.starting_id, 1) << "a hook whose network lacks load_panel stops the walk there";
    EXPECT_TRUE(lib_ads::show_panel().is_nil());
    EXPECT_FALSE(core().keep_panel_hidden);
    EXPECT_FALSE(panel.starting_id) << "back at its start: the rotation ends without a timer";
    EXPECT_EQ(core().preload_timers.count(Unit::panel), 1u) << "the slot of the fired first timer";
    // A first argument of true makes the call a hide: it returns false and sets the hold again.
    EXPECT_EQ(lib_ads::show_panel(true), Value(false));
    EXPECT_TRUE(core().keep_panel_hidden);
    EXPECT_EQ(lib_ads::show_panel(false, true), Value(false)) << "an internal show leaves the hold";
    // A one-time flag: the next show is refused and uses it up, so the one after goes ahead.
    core().panel_disabled_on_next_show = true;
    EXPECT_EQ(lib_ads::show_panel(), Value(false)) << "refused once";
    EXPECT_TRUE(lib_ads::show_panel().is_nil());
    EXPECT_EQ(a->calls().size(), 1u) << "only init";
}

TEST_F(Banners, APanelThatLoadsIsShownUnlessHeldHidden) {
    begin("play");
    auto a = net("kidoz", R"({"offers": ["init", "load_panel", "show_panel", "hide_panel"],
        "load_panel": [{"action": "preload", "success": true, "inside": true}]})");
    boot(doc(R"([{"p": "kidoz", "pid": "p1", "sid": "s", "ty": "panel", "pr": 1}])"));
    run_to(1 + 5 + 0.1);
    EXPECT_EQ(a->calls_of("load_panel").size(), 1u);
    // Loading does not wait for the game's permission, but showing does: the panel is fetched at 6
    // s and kept back until show_panel().
    EXPECT_EQ(a->calls_of("show_panel").size(), 0u) << "held hidden from the start";
    lib_ads::show_panel();
    EXPECT_EQ(a->calls_of("show_panel").size(), 1u);
    lib_ads::hide_panel();
    EXPECT_EQ(a->calls_of("hide_panel").size(), 1u);
    EXPECT_TRUE(core().keep_panel_hidden);
    // An answer at position 0 is ignored.
    core().road_map.at(Unit::panel).counter = 0;
    lib_ads::on_panel_event(Value::record({{"name", "panel_event"}, {"action", "preload"}, {"success", false}}));
    EXPECT_EQ(a->calls_of("load_panel").size(), 1u);
}

// --- The ad loading screen ---------------------------------------------------------------------

TEST_F(Banners, TheLoadingScreenIgnoresEarlyTouchesAndGoesByItself) {
    struct Case {
        const char* how;
        double touch_at_ms;  // < 0: none
        double gone_by_ms;
    };
    // A touch at 300 ms is too early to close the screen, one at 600 ms closes it at once, and
    // without a touch that counts the screen goes at 2000 ms.
    for (const Case& c : {Case{"touch too early, then the time limit", 300, 2000}, Case{"touch", 600, 600},
                          Case{"time limit", -1, 2000}}) {
        start("play");
        settings().set("show_ad_loading_screen", true);
        lib_ads::show_ad_loading_screen(true);
        // Held apart from the core's own pointer, which is null by the time destroyed() is read.
        auto screen = core().ad_loading_screen;
        ASSERT_NE(screen, nullptr);
        const double t0 = eng::rt().now_ms();
        if (c.touch_at_ms >= 0) {
            eng::rt().advance(c.touch_at_ms);
            // The touch is taken even when it is too early to close the screen, so it does not
            // reach what lies beneath.
            EXPECT_TRUE(eng::stage().touch(eng::TouchPhase::Began, 160, 240)) << c.how;
        }
        eng::rt().advance(t0 + c.gone_by_ms - 20 - eng::rt().now_ms());
        // Left out for the row touched at 600 ms, where the screen has already gone with the
        // touch.
        if (c.gone_by_ms > c.touch_at_ms + 1) {
            EXPECT_NE(core().ad_loading_screen, nullptr) << c.how;
        }
        // For the time limit this goes from 1980 to 2020 ms, so the screen must vanish within 20
        // ms of the 2000 expected.
        eng::rt().advance(40);
        EXPECT_EQ(core().ad_loading_screen, nullptr) << c.how;
        EXPECT_TRUE(screen->destroyed()) << c.how;
    }
}

TEST_F(Banners, TheLoadingScreenFollowsTheAdsCloseAndItsSetting) {
    start("play");
    lib_ads::show_ad_loading_screen(true);
    EXPECT_EQ(core().ad_loading_screen, nullptr) << "no safe-area inset: the setting is off";
    // The second argument forces the screen although the setting is off.
    lib_ads::show_ad_loading_screen(true, true);
    ASSERT_NE(core().ad_loading_screen, nullptr);
    auto* curtain = core().ad_loading_screen->items["curtain"].display().get();
    EXPECT_EQ(curtain->width(), eng::stage().metrics().actual_w);
    EXPECT_EQ(curtain->fill, (eng::Color{0, 0, 0, 1}));
    eng::rt().events.dispatch("rewarded_video_event", Value::record({{"action", "displayed"}}));
    EXPECT_NE(core().ad_loading_screen, nullptr);
    // The video's displayed event leaves the screen up, and the end of playback takes it down.
    eng::rt().events.dispatch("rewarded_video_event", Value::record({{"action", "playback_ended"}}));
    EXPECT_EQ(core().ad_loading_screen, nullptr);
    lib_ads::show_ad_loading_screen(true, true);
    auto first = core().ad_loading_screen;
    lib_ads::show_ad_loading_screen(true, true);
    EXPECT_TRUE(first->destroyed()) << "one screen at most";
    eng::rt().events.dispatch("interstitialClose");
    EXPECT_EQ(core().ad_loading_screen, nullptr);
}

// --- Ad audio on iOS ---------------------------------------------------------------------------

TEST_F(Banners, OnItunesAnAdMutesTheGameUntilOneSecondAfterItsOwnClose) {
    start("itunes");
    // Set before the sounds load, so that the last check can show that unmuting does not bring
    // back music the player turned off.
    frame::session() = Value::record({{"music", false}});
    sounds::load();
    const int music = sounds::bgMusic();
    ASSERT_GT(music, 0);
    eng::Audio& audio = eng::audio();
    // A false mode marks an ad that starts and mutes at once; a true one marks its close and
    // unmutes a second later.
    lib_ads::on_ios_ads_event(Value::record({{"mode", false}}));
    EXPECT_EQ(audio.master_volume(), lib_ads::kMuteVolume);
    lib_ads::on_ios_ads_event(Value::record({{"mode", true}}));
    eng::rt().advance(500);
    lib_ads::on_ios_ads_event(Value::record({{"mode", false}}));  // the next ad, 500 ms after the close
    // The first close would have unmuted at 1000 ms. The clock now stands at 2000 ms and the sound
    // is still off, so the second ad cancelled that timer.
    eng::rt().advance(1500);
    EXPECT_EQ(audio.master_volume(), lib_ads::kMuteVolume) << "the earlier close's unmute was cancelled";
    lib_ads::on_ios_ads_event(Value());  // a missing event does nothing
    // A record without a mode counts as a close. It starts the one-second wait that ends between
    // the two checks below, at 990 and 1010 ms after it.
    lib_ads::on_ios_ads_event(Value::record());
    eng::rt().advance(990);
    EXPECT_EQ(audio.master_volume(), lib_ads::kMuteVolume);
    eng::rt().advance(20);
    EXPECT_EQ(audio.master_volume(), 1);
    EXPECT_TRUE(audio.is_paused(music)) << "music off in the session: its channel is paused again";
}

TEST_F(Banners, ElsewhereTheAudioIsLeftAlone) {
    start("play");
    // On itunes this same event mutes at once, so an unchanged volume shows that the handler
    // leaves play alone.
    lib_ads::on_ios_ads_event(Value::record({{"mode", false}}));
    EXPECT_EQ(eng::audio().master_volume(), 1);
}

}  // namespace
