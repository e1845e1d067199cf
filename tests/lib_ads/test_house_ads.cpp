// The house ads' adapter and creative object on the scripted transport: the exact requests, the
// three-stage load into "xpcache/", every failure text, the pings, show and close, and what
// hostile replies cannot do.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/crypto.hpp"
#include "engine/native.hpp"
#include "engine/net.hpp"
#include "frame/analytics.hpp"
#include "frame/utils.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/lib_ads_kavuro.hpp"
#include "lib_ads/lib_ads_kavuro_view.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "services/parental_gate.hpp"
#include "tests/lib_ads/house_ads_test.hpp"

using eng::Value;
using namespace lib_ads_kavuro;
namespace fs = std::filesystem;

namespace {

// Serves both as the advertising id and as the key it is enciphered with, so the test can work out
// the expected addresses itself.
const std::string kAdid = "6f1c2d3e-4b5a-4c7d-8e9f-0a1b2c3d4e5f";
const std::string kEndpoint = "https://xp.kavuro.com/kavuro_xp.php";
const std::string kAssetBase = "https://xp.kavuro.com/creatives/";
// In alphabetical order, as the cache listing is expected. Downloads follow the creative's own
// order instead, in which "close" comes last.
const char* kImages[] = {"bg", "bg_landscape", "close", "icon", "play"};

// Fixture for the house ads. A test scripts replies with serve(), reply() or fail(), starts the
// work with init_and_load(), moves the clock with run(), and then reads the requests, the events
// and the cache folder.
struct HouseAds : house_ads_test::HouseAdsTest {
    eng::ScriptedTransport* net = nullptr;
    Value hook = Value::record({{"p", "kavuro"}, {"ty", "interstitial"}, {"pid", "mivoria_xp"}});

    void SetUp() override { begin(); }
    // May be called again inside a test to start afresh, as the tests that loop over cases do. The
    // transport pointer is fetched anew each time, so replies have to be scripted after begin(),
    // not before.
    void begin(const Options& o = {}) {
        start(o);
        net = &eng::use_scripted_transport();
        // Nothing leaves the process: the scripted transport answers every address.
        eng::NetConfig nc = eng::net_config();
        // The addresses under test are not loopback ones, so the limit has to be lifted for them
        // to reach the scripted transport.
        nc.loopback_only = false;
        eng::set_net_config(nc);
        // Has to be in place before init, which takes the id over; a test that wants no id clears
        // it between the two.
        lib_ads_utils::state().ADID = kAdid;
    }
    // The creative request's address, once the creative object exists.
    std::string creative_url() { return module().interstitial ? module().interstitial->request_url : ""; }
    std::string request_url() {
        // The same address the object builds, worked out by the test for its first load.
        return kEndpoint + "?o=portrait&s=play&aaid=" + eng::percent_encode(eng::aes_encrypt_base64(kAdid, kAdid)) +
               "&w=320&h=480&a=mivoria_xp&q=&app_version=1.34&app_version_string=" +
               eng::percent_encode(eng::app_version()) + "&build=" + eng::percent_encode(eng::engine_build()) +
               "&api=30";
    }
    // An empty type leaves the Content-Type header out altogether. Scripting an address again
    // replaces its earlier reply, so tests call serve() first and then override the one reply they
    // care about. A scripted reply keeps answering repeated requests.
    void reply(const std::string& url, int status, std::string body, std::string type = "application/json") {
        eng::ScriptedTransport::Reply r;
        r.status = status;
        r.body = std::move(body);
        if (!type.empty()) r.headers = {{"Content-Type", type}};
        net->script(url, r);
    }
    // Sets an error and no status, which stands for a transport failure as opposed to a reply with
    // a bad status.
    void fail(const std::string& url, std::string error) {
        eng::ScriptedTransport::Reply r;
        r.error = std::move(error);
        net->script(url, r);
    }
    // The fixture replies of a creative, its template and its pictures.
    void serve(const std::string& name, const std::string& suffix = "") {
        reply(request_url(), 200, house_ads_test::read_fixture("creatives/" + name + ".json"));
        Value tpl = house_ads_test::fixture_json("templates/" + name + ".json");
        // The fixture holds the bare template, while the server's reply wraps it in a record with
        // "success".
        reply(request_url() + "&tpl=" + name, 200, eng::to_json(Value::record({{"success", true}, {"template", tpl}})));
        for (const char* i : kImages)
            reply(kAssetBase + i + suffix + ".png", 200,
                  house_ads_test::read_fixture(std::string("images/") + i + suffix + ".png"), "image/png");
        // The referrer ping is answered as well, since init sends it before the first creative
        // request. Its asku is the advertising id joined to this app's package name, enciphered
        // and percent-encoded.
        reply(kEndpoint +
                  "?ref=ref&asku=" + eng::percent_encode(eng::aes_encrypt_base64(kAdid + "com.kavuro.mivoria", kAdid)),
              200, R"({"success": true})");
    }
    // Replies arrive only as this clock moves, so a test can still script or change replies
    // between a load and its run().
    void run(double ms = 1000) { eng::rt().advance(ms); }
    // Takes the list and leaves it empty. A bare sent() in a test therefore drops earlier
    // requests, so that the next check sees only new ones.
    std::vector<std::string> sent() { return eng::take_sent_requests(); }
    // The ad events' actions with their success and info.
    std::vector<std::string> ad_events() {
        // Joins the fields into one text: an action with success false and info "no fill" gives
        // "preload failed no fill", and one without success gives just "displayed".
        std::vector<std::string> out;
        for (const auto& e : of("interstitial_event"))
            out.push_back(e["action"].as_text() +
                          (e["success"].is_nil()    ? ""
                           : e["success"].is_true() ? " ok"
                                                    : " failed") +
                          (e["info"].is_text() ? " " + e["info"].as_text() : ""));
        return out;
    }
    std::string last_info() {
        auto ev = of("KavuroAdsEvent");
        // Empty when no event has been heard, so a check on the text fails instead of reading past
        // an empty list.
        return ev.empty() ? "" : ev.back()["info"].as_text();
    }
    std::vector<std::string> cached() { return eng::list_folder("xpcache"); }
    // Everything in the documents folder, outside the cache.
    std::vector<std::string> outside_cache() {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(docs)) {
            auto rel = fs::relative(e.path(), docs).string();
            if (rel.rfind("xpcache", 0) != 0) out.push_back(rel);
        }
        // A directory iterator has no fixed order, so the list is sorted before it is compared.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Init has to come first: a load before it fails at once with "not initialized".
    void init_and_load() {
        init(Value::record({{"pid", "mivoria_xp"}}));
        load_interstitial(hook);
    }
};

// Follows one load from the referrer ping to the "loaded" ping and compares the complete list of
// requests, so an extra, missing or reordered one fails.
TEST_F(HouseAds, AFullLoadAsksForCreativeTemplateAndPicturesInOrder) {
    serve("portrait_bands");
    init_and_load();
    run();
    const std::string req = request_url();
    EXPECT_EQ(creative_url(), req);
    std::vector<std::string> want = {
        kEndpoint +
            "?ref=ref&asku=" + eng::percent_encode(eng::aes_encrypt_base64(kAdid + "com.kavuro.mivoria", kAdid)),
        req, req + "&tpl=portrait_bands"};
    // The pictures in the creative's order, one after another, then the "loaded" ping.
    for (const char* i : {"bg", "bg_landscape", "icon", "play", "close"}) want.push_back(kAssetBase + i + ".png");
    want.push_back(req + "&cn=loaded&rid=4711");
    EXPECT_EQ(sent(), want);
    EXPECT_EQ(ad_events(), std::vector<std::string>{"preload ok"});
    EXPECT_TRUE(is_interstitial_loaded());
    EXPECT_EQ(cached(), (std::vector<std::string>{"bg.png", "bg_landscape.png", "close.png", "icon.png", "play.png",
                                                  "portrait_bands"}));
    // The cached file is the template itself, without the "success" wrapper of the reply.
    EXPECT_EQ(utils::loadTable("xpcache/portrait_bands"),
              house_ads_test::fixture_json("templates/portrait_bands.json"));
    EXPECT_EQ(utils::loadTable(kReferrerFile), Value::record({{"checked", true}}));
    // The enciphered id reads back with the id as its key.
    auto aaid = eng::aes_decrypt_base64(eng::aes_encrypt_base64(kAdid, kAdid), kAdid);
    EXPECT_EQ(aaid.value_or(""), kAdid);
    // Loaded: the next load answers at once.
    heard.clear();
    load_interstitial(hook);
    EXPECT_EQ(ad_events(), std::vector<std::string>{"preload ok already loaded"});
    run();
    EXPECT_TRUE(sent().empty());
}

TEST_F(HouseAds, TheCacheServesLaterLoads) {
    serve("portrait_bands");
    init_and_load();
    run();
    sent();
    // Showing uses the creative up, so after closing the next load has to ask for a creative again
    // instead of answering "already loaded".
    show_interstitial(hook);
    module().interstitial->view->close(false);
    sent();
    // Template and pictures cached: only the creative, then the ping.
    heard.clear();
    load_interstitial(hook);
    run();
    EXPECT_EQ(sent(), (std::vector<std::string>{request_url(), request_url() + "&cn=loaded&rid=4711"}));
    EXPECT_EQ(ad_events(), std::vector<std::string>{"preload ok"});

    // A cached template is used only if both versions read as numbers, whether number or text, and
    // the cached one is not older. Cached "3" against 2 is kept, and so is 3 against "3"; 2
    // against 3 is fetched, and so is any pair with a missing or unreadable version.
    struct Case {
        Value cached_version, tpl_version;
        bool fetched;
    };
    const Case cases[] = {
        {"3", 2, false},     {3, "3", false}, {2, 3, true},       {3, Value(), true},
        {3, "newest", true}, {"x", 1, true},  {Value(), 1, true},
    };
    for (const auto& c : cases) {
        Value tpl = house_ads_test::fixture_json("templates/portrait_bands.json");
        tpl.set("version", c.cached_version);
        // Written for each case, because a case that fetched has replaced the file with the
        // fixture's template.
        ASSERT_TRUE(utils::saveTable(tpl, "xpcache/portrait_bands"));
        Value creative = house_ads_test::fixture_json("creatives/portrait_bands.json");
        Value a = creative["assets"];
        a.set("tpl_version", c.tpl_version);
        creative.set("assets", a);
        reply(request_url(), 200, eng::to_json(creative));
        // Clears the ready state by hand; otherwise the load would answer "already loaded" and
        // send nothing.
        module().interstitial->_is_ready = false;
        load_interstitial(hook);
        run();
        auto s = sent();
        EXPECT_EQ(std::count(s.begin(), s.end(), request_url() + "&tpl=portrait_bands"), c.fetched ? 1 : 0)
            << eng::to_json(c.cached_version) << " / " << eng::to_json(c.tpl_version);
        EXPECT_TRUE(module().interstitial->is_ready());
    }
    // An unreadable cached template is fetched again.
    ASSERT_TRUE(eng::write_file("xpcache/portrait_bands", "{not json"));
    module().interstitial->_is_ready = false;
    load_interstitial(hook);
    run();
    auto s = sent();
    EXPECT_EQ(std::count(s.begin(), s.end(), request_url() + "&tpl=portrait_bands"), 1);
    // A missing picture is fetched again, alone; a forced load fetches all.
    ASSERT_TRUE(eng::delete_file("xpcache/icon.png"));
    module().interstitial->_is_ready = false;
    load_interstitial(hook);
    run();
    s = sent();
    // Only the pictures live under "/creatives/", so this counts picture downloads and leaves out
    // creative, template and ping.
    EXPECT_EQ(std::count_if(s.begin(), s.end(), [](const std::string& u) { return u.find("/creatives/") != u.npos; }),
              1);
    EXPECT_TRUE(eng::file_exists("xpcache/icon.png"));
    module().interstitial->_is_ready = false;
    module().interstitial->_force_reload = true;
    load_interstitial(hook);
    run();
    s = sent();
    EXPECT_EQ(std::count_if(s.begin(), s.end(), [](const std::string& u) { return u.find("/creatives/") != u.npos; }),
              5);
}

// On a dense screen the suffix goes before the extension, so "icon.png" is asked for and stored as
// "icon-hd.png". The template keeps its plain name.
TEST_F(HouseAds, HdScreensStoreAndFetchTheHdTwins) {
    begin({.screen_w = 720, .screen_h = 1280});
    ASSERT_EQ(utils::getSuffix().suffix, "-hd");
    init(Value::record());
    load_interstitial(hook);
    // W and H of a 720 x 1280 screen in content units; "q" is the suffix.
    const std::string url = creative_url();
    // The width of 720 maps to 320 units, a scale of 2.25, and 1280 / 2.25 = 568.888..., written
    // with 14 significant digits.
    EXPECT_NE(url.find("&w=320&h=568.88888888889&a=mivoria_xp&q=-hd&"), std::string::npos) << url;
    reply(url, 200, house_ads_test::read_fixture("creatives/portrait_bands.json"));
    reply(url + "&tpl=portrait_bands", 200,
          eng::to_json(Value::record(
              {{"success", true}, {"template", house_ads_test::fixture_json("templates/portrait_bands.json")}})));
    for (const char* i : kImages)
        reply(kAssetBase + i + "-hd.png", 200, house_ads_test::read_fixture(std::string("images/") + i + "-hd.png"),
              "image/png");
    eng::rt().advance(1000);
    EXPECT_TRUE(is_interstitial_loaded());
    EXPECT_EQ(cached(), (std::vector<std::string>{"bg-hd.png", "bg_landscape-hd.png", "close-hd.png", "icon-hd.png",
                                                  "play-hd.png", "portrait_bands"}));
    // The view finds the twins by the plain names.
    show_interstitial(hook);
    ASSERT_TRUE(module().interstitial->view);
}

TEST_F(HouseAds, EveryLoadFailureHasItsText) {
    // One failure: how to bring it about, the exact info text, the optional details, and whether
    // the event must carry the failing address in "url".
    struct Case {
        std::string name;
        std::function<void(HouseAds&)> script;
        std::string info;
        Value details;
        bool url = false;
    };
    // Builds a script that serves a good load and then replaces the creative by an edited one. The
    // edit receives the outer "assets" record, which holds the template name and, under a second
    // "assets", the pictures. The edited copy is put back with set() so that it reaches the reply.
    auto with_creative = [](std::function<void(Value&)> edit) {
        return [edit](HouseAds& t) {
            t.serve("portrait_bands");
            Value c = house_ads_test::fixture_json("creatives/portrait_bands.json");
            Value a = c["assets"];
            edit(a);
            c.set("assets", a);
            t.reply(t.request_url(), 200, eng::to_json(c));
        };
    };
    const std::string tpl = "&tpl=portrait_bands";
    // The first failure ends the load, and its text tells the stage. A transport failure passes
    // the transport's own text on without a url; a bad status names the stage and the number, such
    // as "template status: 404", and carries the url. The expected texts are compared exactly.
    const Case cases[] = {
        {"creative transport", [](HouseAds& t) { t.fail(t.request_url(), "connection refused"); }, "connection refused",
         Value()},
        {"creative status", [](HouseAds& t) { t.reply(t.request_url(), 500, "{}"); }, "creative status: 500", Value(),
         true},
        {"creative undecodable", [](HouseAds& t) { t.reply(t.request_url(), 200, "{\"success\": tru"); },
         "Creative request failed", Value()},
        {"no fill",
         [](HouseAds& t) { t.reply(t.request_url(), 200, house_ads_test::read_fixture("creatives/no_fill.json")); },
         "Creative request failed", "no creative for this app"},
        {"no template name", with_creative([](Value& a) { a.erase("template"); }), "Error: template failed", Value()},
        {"template with a slash", with_creative([](Value& a) { a.set("template", "../session.dat"); }),
         "Error: template failed", Value()},
        {"template with a backslash", with_creative([](Value& a) { a.set("template", "a\\b"); }),
         "Error: template failed", Value()},
        {"template named as a picture", with_creative([](Value& a) { a.set("template", "icon.png"); }),
         "Error: template failed", Value()},
        {"template transport",
         [tpl](HouseAds& t) {
             t.serve("portrait_bands");
             t.fail(t.request_url() + tpl, "timed out after 15000 ms");
         },
         "timed out after 15000 ms", Value()},
        {"template status",
         [tpl](HouseAds& t) {
             t.serve("portrait_bands");
             t.reply(t.request_url() + tpl, 404, "");
         },
         "template status: 404", Value(), true},
        {"template refused",
         [tpl](HouseAds& t) {
             t.serve("portrait_bands");
             t.reply(t.request_url() + tpl, 200, R"({"success": false, "info": "gone"})");
         },
         "Error: layout template failed", "gone"},
        {"template missing",
         [tpl](HouseAds& t) {
             t.serve("portrait_bands");
             t.reply(t.request_url() + tpl, 200, R"({"success": true})");
         },
         "Error: layout template failed", Value()},
        {"no assets record", with_creative([](Value& a) { a.set("assets", "none"); }), "Error: missing assets data",
         Value()},
        {"an asset that is no text", with_creative([](Value& a) {
             Value s = a["assets"];
             // The refused value is appended to the text without a space, hence "bad asset data7".
             s.set("icon", 7);
             a.set("assets", s);
         }),
         "Error: bad asset data7", Value()},
        {"an asset without a file name", with_creative([](Value& a) {
             Value s = a["assets"];
             // Ends in a slash, so no file name is left to store the picture under.
             s.set("icon", "xp.kavuro.com/creatives/");
             a.set("assets", s);
         }),
         "Error: bad asset dataxp.kavuro.com/creatives/", Value()},
        {"asset status",
         [](HouseAds& t) {
             t.serve("portrait_bands");
             t.reply(kAssetBase + "icon.png", 404, "", "text/html");
         },
         "asset status: 404", Value(), true},
        {"asset 304",
         [](HouseAds& t) {
             t.serve("portrait_bands");
             // Pictures need a 200. The creative request, in contrast, accepts a 304 as well.
             t.reply(kAssetBase + "icon.png", 304, "", "");
         },
         "asset status: 304", Value(), true},
        {"asset type with a parameter",
         [](HouseAds& t) {
             t.serve("portrait_bands");
             // The type is refused before the body matters: "x" is no picture either, yet the
             // error reported is the content type.
             t.reply(kAssetBase + "icon.png", 200, "x", "image/png; charset=binary");
         },
         "asset content_type error: image/png; charset=binary", Value(), true},
        {"asset without a type",
         [](HouseAds& t) {
             t.serve("portrait_bands");
             t.reply(kAssetBase + "icon.png", 200, "x", "");
         },
         "asset content_type error: ", Value(), true},
        {"asset transport",
         [](HouseAds& t) {
             t.serve("portrait_bands");
             t.fail(kAssetBase + "icon.png", "reset by peer");
         },
         "reset by peer", Value()},
        {"asset that is no picture",
         [](HouseAds& t) {
             t.serve("portrait_bands");
             // Status and type are both fine here, so only a look at the content can refuse it.
             // The file must not stay in the cache, or later loads would take it for a good
             // picture.
             t.reply(kAssetBase + "icon.png", 200, "<html>", "image/png");
         },
         "Error: bad asset dataxp.kavuro.com/creatives/icon.png", Value(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case begins afresh, because the checks below expect exactly one failure event and
        // no picture from an earlier case.
        begin();
        init(Value::record());
        c.script(*this);
        load_interstitial(hook);
        // Enough for all the cases: the "timed out after 15000 ms" text is scripted, so no such
        // time has to pass.
        run(2000);
        ASSERT_FALSE(of("KavuroAdsEvent").empty());
        const Value last = of("KavuroAdsEvent").back();
        // The same failure appears twice: as status "noads" with details in KavuroAdsEvent, and as
        // a failed "preload" with the same info in the ad event.
        EXPECT_EQ(last["status"], Value("noads"));
        EXPECT_EQ(last["info"], Value(c.info));
        EXPECT_EQ(last["details"], c.details);
        EXPECT_EQ(last["url"].is_text(), c.url);
        EXPECT_EQ(ad_events(), std::vector<std::string>{"preload failed " + c.info});
        EXPECT_FALSE(is_interstitial_loaded());
        // A refused picture leaves no file of that name behind.
        EXPECT_FALSE(eng::file_exists("xpcache/icon.png"));
        auto outside = outside_cache();
        // The referrer ping may have succeeded even though the load failed, so its flag file is
        // allowed outside the cache.
        std::erase(outside, std::string(kReferrerFile));
        EXPECT_TRUE(outside.empty()) << outside.front();
    }
}

TEST_F(HouseAds, A304ReplyCountsLikeA200) {
    serve("portrait_bands");
    reply(request_url(), 304, house_ads_test::read_fixture("creatives/portrait_bands.json"));
    init_and_load();
    run();
    EXPECT_TRUE(is_interstitial_loaded());
}

TEST_F(HouseAds, HostileRepliesChangeNothingOutsideTheCache) {
    // A file of the app outside the cache, and the target of the paths in the reply. It must be
    // unchanged at the end.
    ASSERT_TRUE(utils::saveTable(Value::record({{"music", true}}), "session.dat"));
    const std::string hostile = R"J({"success": true, "request_id": "\u0000../../x", "assets": {
        "template": "../../session.dat", "tpl_version": "x",
        "assets": {"a": "h/xp/../../session.dat", "b": "", "c": 7},
        "url": "javascript:alert(1)", "sku": "\u0000"}})J";
    reply(request_url(), 200, hostile);
    init_and_load();
    run();
    EXPECT_EQ(last_info(), "Error: template failed");
    // A template name that is fine, with picture names that are not.
    std::string tamed = hostile;
    // Replaces the 17 characters of the first match, which is the template name. The picture path
    // that also ends in "session.dat" comes later and stays as it was, so the second load gets
    // past the template and fails at the pictures.
    tamed.replace(tamed.find("../../session.dat"), 17, "fullscreen");
    reply(request_url(), 200, tamed);
    reply(request_url() + "&tpl=fullscreen", 200,
          R"({"success": true, "template": {"version": 1, "layout": {"items": []}}})");
    module().interstitial->_is_ready = false;
    load_interstitial(hook);
    run();
    // Only the beginning is compared, because the refused value follows it.
    EXPECT_EQ(last_info().rfind("Error: bad asset data", 0), 0u) << last_info();
    EXPECT_EQ(utils::loadTable("session.dat"), Value::record({{"music", true}}));
    EXPECT_EQ(outside_cache(), std::vector<std::string>{"session.dat"});
    // The template was stored before the pictures were checked, so it remains although the load
    // failed.
    EXPECT_EQ(cached(), std::vector<std::string>{"fullscreen"});
    // A template whose layout could never be shown is not cached at all.
    std::string items = "[";
    // The bound is inclusive, so this makes 257 items. The comma after the last one is then turned
    // into the closing bracket.
    for (int i = 0; i <= 256; ++i) items += R"({"type": "rect"},)";
    items.back() = ']';
    reply(request_url() + "&tpl=big", 200,
          std::string(R"({"success": true, "template": {"version": 1, "layout": {"items": )") + items + "}}}");
    tamed.replace(tamed.find("fullscreen"), 10, "big");
    reply(request_url(), 200, tamed);
    load_interstitial(hook);
    run();
    EXPECT_EQ(last_info(), "Error: layout template failed");
    EXPECT_FALSE(eng::file_exists("xpcache/big"));
}

TEST_F(HouseAds, TooManyAssetsAreRefused) {
    serve("portrait_bands");
    Value c = house_ads_test::fixture_json("creatives/portrait_bands.json");
    Value a = c["assets"];
    Value assets = Value::record();
    // Inclusive as well: one picture more than kMaxAssets allows, each with a valid name, so that
    // only the number can be the reason for the refusal.
    for (size_t i = 0; i <= kMaxAssets; ++i) assets.set("i" + std::to_string(i), "h/p" + std::to_string(i) + ".png");
    a.set("assets", assets);
    c.set("assets", a);
    reply(request_url(), 200, eng::to_json(c));
    init_and_load();
    run();
    // Unlike the refusal of a single picture, no value follows the text.
    EXPECT_EQ(last_info(), "Error: bad asset data");
    EXPECT_FALSE(is_interstitial_loaded());
}

TEST_F(HouseAds, ACheckedTemplateWrite) {
    serve("portrait_bands");
    init_and_load();
    eng::rt().advance(17);  // the referrer flag written, the template asked for
    ASSERT_TRUE(eng::file_exists(kReferrerFile));
    // Set only after the referrer flag has been saved, so that the fault strikes the write of the
    // template and not that of the flag. A template that could not be stored counts as a failed
    // load, even though the reply itself was good.
    eng::inject_write_fault(eng::WriteFault::MidWrite);
    run();
    EXPECT_EQ(last_info(), "Error: layout template failed");
    EXPECT_FALSE(is_interstitial_loaded());
}

// An empty record of pictures is valid, unlike one that is missing or not a record: the creative
// is ready as soon as its template is there, without a picture request.
TEST_F(HouseAds, EmptyAssetsAreReadyAtOnce) {
    serve("portrait_bands");
    Value c = house_ads_test::fixture_json("creatives/portrait_bands.json");
    Value a = c["assets"];
    a.set("assets", Value::record());
    c.set("assets", a);
    reply(request_url(), 200, eng::to_json(c));
    init_and_load();
    run();
    EXPECT_TRUE(is_interstitial_loaded());
    auto s = sent();
    EXPECT_EQ(std::count_if(s.begin(), s.end(), [](const std::string& u) { return u.find("/creatives/") != u.npos; }),
              0);
}

TEST_F(HouseAds, InitOnceAndItsFailures) {
    // Before init: an immediate failure; without a pid: nothing at all.
    load_interstitial(hook);
    EXPECT_EQ(ad_events(), std::vector<std::string>{"preload failed not initialized"});
    // The adapter answers this one itself, before any plug-in event exists, so there is no
    // "_event" to attach.
    EXPECT_FALSE(of("interstitial_event")[0].has("_event"));
    serve("portrait_bands");
    // The numeric pid is reported as the text "12". The second init, with nil parameters, still
    // counts as a success, but reports "nil" as its AppId and sends no second referrer ping.
    init(Value::record({{"pid", 12}}));
    init(Value());
    auto ev = of("lib_ads_event");
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0]["success"], Value(true));
    EXPECT_FALSE(ev[0].has("info"));
    EXPECT_EQ(ev[0]["AppId"], Value("12"));
    EXPECT_EQ(ev[0]["ADID"], Value(kAdid));
    EXPECT_EQ(ev[0]["AAID"], Value(eng::aes_encrypt_base64(kAdid, kAdid)));
    EXPECT_EQ(ev[1]["success"], Value(true));
    EXPECT_EQ(ev[1]["info"], Value("Already inititalized"));
    EXPECT_EQ(ev[1]["AppId"], Value("nil"));
    run();
    auto s = sent();
    EXPECT_EQ(std::count_if(s.begin(), s.end(), [](const std::string& u) { return u.find("ref=ref") != u.npos; }), 1);
    heard.clear();
    // A hook without a pid is dropped silently: no failure event and no request.
    load_interstitial(Value::record({{"p", "kavuro"}}));
    run();
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(sent().empty());
    // Two hooks with different pids share the one creative, which asks with the first.
    load_interstitial(hook);
    load_interstitial(Value::record({{"pid", "other"}}));
    run();
    for (const auto& u : sent())
        if (u.rfind(kEndpoint, 0) == 0) {
            EXPECT_NE(u.find("&a=mivoria_xp&"), std::string::npos) << u;
        }
}

TEST_F(HouseAds, ACacheFolderThatCannotBeMadeIsRetried) {
    // A plain file under the folder's name makes creating the folder fail.
    ASSERT_TRUE(eng::write_file("xpcache", "a file in the way"));
    init(Value::record());
    auto ev = of("lib_ads_event");
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0]["success"], Value(false));
    EXPECT_EQ(ev[0]["info"], Value("Cache directory error"));
    // The failed init leaves the module uninitialized, which is what allows the later init to try
    // again instead of reporting "Already inititalized".
    EXPECT_EQ(module().initialized, false);
    load_interstitial(hook);
    EXPECT_EQ(ad_events(), std::vector<std::string>{"preload failed not initialized"});
    run();
    EXPECT_TRUE(sent().empty()) << "no referrer ping";
    ASSERT_TRUE(eng::delete_file("xpcache"));
    init(Value::record());
    EXPECT_EQ(of("lib_ads_event").back()["success"], Value(true));
    EXPECT_TRUE(eng::folder_exists("xpcache"));
}

TEST_F(HouseAds, TheReferrerFlagOnlyAfterASuccess) {
    const std::string ref = kEndpoint + "?ref=ref&asku=" +
                            eng::percent_encode(eng::aes_encrypt_base64(kAdid + "com.kavuro.mivoria", kAdid));
    // The Base64 "+" and "/" and "=" of the ids are percent-encoded.
    EXPECT_EQ(ref.find('+'), std::string::npos);
    struct Case {
        int status;
        std::string body;
        bool flag;
    };
    // The flag needs both an accepted status, 200 or 304, and a body that decodes with "success"
    // true. Either one alone leaves no file, so the ping can be sent again on a later run.
    const Case cases[] = {{200, R"({"success": true})", true},
                          {304, R"({"success": true})", true},
                          {200, R"({"success": false})", false},
                          {200, "nope", false},
                          {500, R"({"success": true})", false}};
    for (const auto& c : cases) {
        begin();
        reply(ref, c.status, c.body);
        init(Value::record());
        run();
        EXPECT_EQ(sent(), std::vector<std::string>{ref});
        EXPECT_EQ(eng::file_exists(kReferrerFile), c.flag) << c.status << " " << c.body;
    }
    // Once written, the next run sends none.
    eng::RuntimeConfig cfg;
    cfg.docs_dir = docs;
    // A reset runtime over the same documents folder stands for the next start of the app. The
    // flag is written by hand below, because the last case above ended without one.
    eng::Runtime::reset(cfg);
    frame::globals().kavuro_settings = frame::load_settings("play");
    eng::use_scripted_transport();
    ASSERT_TRUE(utils::saveTable(Value::record({{"checked", true}}), kReferrerFile));
    init(Value::record());
    eng::rt().advance(1000);
    EXPECT_TRUE(eng::take_sent_requests().empty());
}

TEST_F(HouseAds, ShowAndCloseSendTheirEventsAndPings) {
    serve("portrait_bands");
    init_and_load();
    run();
    sent();
    heard.clear();
    show_interstitial(hook);
    // Holds on to the creative, so that its state can still be checked after the ad has closed.
    auto c = module().interstitial;
    ASSERT_TRUE(c->view);
    // Set while the ad is up and back at 0 once it has closed; a value left behind would keep keys
    // blocked in the app.
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 1);
    EXPECT_FALSE(c->is_ready());
    EXPECT_TRUE(c->creative_data.is_nil());
    // The backdrop under the view, both above everything on the stage, centred on the content.
    auto& st = eng::stage();
    ASSERT_GE(st.num_children(), 2u);
    // The last child of the stage is the topmost, so the view is last and the backdrop just before
    // it. The position 160, 240 is the centre of the 320 x 480 content.
    EXPECT_EQ(st.child(st.num_children() - 1), c->view->view);
    EXPECT_EQ(st.child(st.num_children() - 2), c->bg_overlay);
    EXPECT_EQ(c->bg_overlay->content_bounds().yMax - c->bg_overlay->content_bounds().yMin, 480);
    EXPECT_EQ(c->view->view->x, 160);
    EXPECT_EQ(c->view->view->y, 240);
    EXPECT_EQ(ad_events(), std::vector<std::string>{"displayed"});
    // A second show finds nothing ready and does nothing.
    show_interstitial(hook);
    EXPECT_EQ(ad_events(), std::vector<std::string>{"displayed"});
    // The action through the gate: its sum answered, then "clicked" and "closed", once each.
    frame::kavuro_settings().set("parental_gate", false);
    auto* play = c->view->items.find("5")->display().get();
    // The tap goes to the middle of the item's bounds, so the test does not depend on where the
    // template places it.
    const eng::Bounds b = play->content_bounds();
    st.touch(eng::TouchPhase::Began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    st.touch(eng::TouchPhase::Ended, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    EXPECT_EQ(ad_events(), (std::vector<std::string>{"displayed", "clicked", "closed"}));
    EXPECT_EQ(statuses(), (std::vector<std::string>{"displayed", "clicked", "closed"}));
    EXPECT_EQ(eng::take_opened_urls(),
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.kavuro.petbakery"});
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 0);
    EXPECT_FALSE(c->view);
    EXPECT_FALSE(c->bg_overlay);
    EXPECT_FALSE(st.find("kavuro_creative"));
    EXPECT_FALSE(st.find("kavuro_backdrop"));
    run();
    // The click names the advertised app's package, while the referrer ping names this app's own.
    // Closing sends an event but no ping of its own.
    const std::string click_asku = eng::percent_encode(eng::aes_encrypt_base64(kAdid + "com.kavuro.petbakery", kAdid));
    EXPECT_EQ(sent(), (std::vector<std::string>{request_url() + "&cn=displayed&rid=4711",
                                                request_url() + "&cn=clicked&rid=4711&asku=" + click_asku}));
    // Analytics hear the display and the click under the house ads' network, and no
    // "ad_displayed": only the networks' ads count as ads shown.
    std::vector<std::string> events;
    for (const auto& l : analytics::sent().logged)
        if (l["action"]["network"] == Value("ads_kavuro")) events.push_back(l["category"].as_text());
    EXPECT_EQ(events, (std::vector<std::string>{"interstitial_displayed", "interstitial_clicked"}));
}

TEST_F(HouseAds, ShowFailuresReachTheCoreAsNothing) {
    serve("portrait_bands");
    init_and_load();
    run();
    // The creative still counts as ready, since only its template file is gone; the show discovers
    // this when it reads the file.
    ASSERT_TRUE(eng::delete_file("xpcache/portrait_bands"));
    heard.clear();
    module().interstitial->show_creative();
    EXPECT_EQ(last_info(), "Creative data error");
    EXPECT_TRUE(ad_events().empty());
    // The failed show has used the creative up, so trying again gives "not ready" and not the same
    // error.
    module().interstitial->show_creative();
    EXPECT_EQ(last_info(), "Creative not ready");
    // A template that leaves no way to close: not shown.
    Value tpl = house_ads_test::fixture_json("templates/portrait_bands.json");
    Value layout = tpl["layout"];
    Value items = layout["items"];
    // Such a template still loads and counts as ready; it is refused only when the view is built.
    items.erase("close");
    layout.set("items", items);
    tpl.set("layout", layout);
    reply(request_url() + "&tpl=portrait_bands", 200,
          eng::to_json(Value::record({{"success", true}, {"template", tpl}})));
    load_interstitial(hook);
    run();
    ASSERT_TRUE(is_interstitial_loaded());
    sent();
    heard.clear();
    show_interstitial(hook);
    EXPECT_EQ(last_info(), "Creative creation error");
    EXPECT_TRUE(ad_events().empty());
    // A refused show must leave nothing behind: no blocked keys, no backdrop, and below, no
    // "displayed" ping.
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 0);
    EXPECT_FALSE(eng::stage().find("kavuro_backdrop"));
    run();
    EXPECT_TRUE(sent().empty()) << "no ping for a show that failed";
}

TEST_F(HouseAds, BackKeyClosesWithClosedOnly) {
    serve("portrait_bands");
    init_and_load();
    run();
    heard.clear();
    show_interstitial(hook);
    // The back key is taken at 500 ms but does not close the ad yet; 1000 ms later, the same key
    // closes it. Both calls return true, so the early press does not pass on to the app either.
    eng::rt().advance(500);
    EXPECT_TRUE(eng::rt().events.key("back", eng::KeyPhase::Down));
    EXPECT_EQ(ad_events(), std::vector<std::string>{"displayed"});
    eng::rt().advance(1000);
    EXPECT_TRUE(eng::rt().events.key("back", eng::KeyPhase::Down));
    EXPECT_EQ(ad_events(), (std::vector<std::string>{"displayed", "closed"}));
}

TEST_F(HouseAds, ANewLoadCancelsTheRequestInFlight) {
    init(Value::record());
    load_interstitial(hook);
    // No time passes between the two loads, so the first request is still open and has to be
    // cancelled; otherwise two replies would drive one creative.
    load_interstitial(hook);
    EXPECT_EQ(net->cancelled().size(), 1u);
    // A creative made without an app id refuses to load: it returns false and reports why.
    auto c = new_creative(std::nullopt);
    heard.clear();
    EXPECT_FALSE(c->load_creative(hook));
    EXPECT_EQ(last_info(), "Error: missing app_id");
}

TEST_F(HouseAds, TheCoreFindsTheAdapterInItsTable) {
    auto a = lib_ads::load_adapter("kavuro");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->provider, "kavuro");
    EXPECT_TRUE(a->init && a->load_interstitial && a->show_interstitial && a->onSystemEvent);
    // The house ads offer interstitials only. The other load functions stay unset, which is how a
    // caller can tell that these kinds are not available.
    EXPECT_FALSE(a->load_video || a->load_rewarded_video || a->load_banner || a->load_panel);
}

TEST_F(HouseAds, WithoutAnAdvertisingIdTheBuildsFallbackIdIsUsed) {
    // Cleared before init, which then falls back to the build's id; both the module and the
    // reported event must carry it.
    lib_ads_utils::state().ADID.reset();
    init(Value::record());
    EXPECT_EQ(module().adid, "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(of("lib_ads_event")[0]["ADID"], Value("00000000-0000-0000-0000-000000000000"));
}

}  // namespace
