// The ad settings document: validation, the provider set, and the parse into road maps and
// provider records, as tables of documents and the road maps they give.
#include <gtest/gtest.h>

#include <regex>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/lib_ads_settings.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "lib_ads/scripted_adapter.hpp"
#include "tests/lib_ads/ads_test.hpp"

using eng::Value;
using lib_ads::state;
using lib_ads::Unit;

namespace {

using Tweak = std::function<void(Value& settings)>;

// The fixture for the whole suite. A test calls begin to set up a target, apply to hand in a
// document, and then compares the short texts from roads, places and providers, so that one string
// comparison covers order, count and content at once. The helpers read the shared lib_ads state,
// so they show the outcome of the latest parse that was accepted.
struct AdSettings : ads_test::AdsTest {
    // A target's core, loaded (provider set fixed) after the settings tweak.
    void begin(const std::string& target = "play", const Tweak& tweak = {}) {
        // The order matters: start provides the target's settings, the tweak changes them, and
        // load fixes the provider set from them. A provider mode set after load would come too
        // late to change which networks the parse accepts.
        start(target);
        if (tweak) tweak(settings());
        lib_ads::load();
    }
    // A document for this app with the hooks (a JSON list) for the store.
    static Value doc(const std::string& hooks, Value h = "new_patient", const std::string& store = "play") {
        // A hook list that is not valid JSON is reported here with its text, so a typing error in
        // a table is not mistaken for a parse that removed the hooks. EXPECT is used because the
        // ASSERT macros need a function returning void.
        bool ok = false;
        Value list = eng::parse_json(hooks, &ok);
        EXPECT_TRUE(ok) << hooks;
        // The app id "mivoria" is the one validation accepts in these tests; a different or
        // missing one rejects the whole document. "tba" is given as text, which the parse converts
        // to a number of seconds.
        Value d = Value::record({{"a", "mivoria"}, {"h", std::move(h)}, {"tba", "90"}});
        d.set("s", Value::record({{store, list}}));
        return d;
    }
    // on_settings_updated takes no argument and works from state().settings, so the document has
    // to be stored first. It also means that a test can call on_settings_updated on its own to
    // parse the stored document again.
    static void apply(Value d) {
        state().settings = std::move(d);
        lib_ads::on_settings_updated();
    }
    // The road maps in one line: "unit: p/pid p/pid; unit: ...", units in their fixed order.
    static std::string roads() {
        // The unit's name is written even when its hook list is empty, so an expected "" proves
        // that no unit has a road map, not merely that the road maps have no hooks. A single admob
        // hook with pid "i" gives "interstitial: admob/i".
        std::string out;
        for (const auto& [unit, rm] : state().road_map) {
            if (!out.empty()) out += "; ";
            out += std::string(lib_ads::unit_name(unit)) + ":";
            for (const auto& h : rm.hooks) out += " " + h["p"].as_text() + "/" + h["pid"].as_text();
        }
        return out;
    }
    // The place names that the parse took from the document's "h", joined by single blanks in
    // their stored order. An empty result goes with interstitials being disabled.
    static std::string places() {
        std::string out;
        for (const auto& n : state().hook_names) out += (out.empty() ? "" : " ") + n;
        return out;
    }
    // The networks that have a provider record, in record order. A network appears once however
    // many hooks name it, so a doubled record would show up as a repeated id.
    static std::string providers() {
        std::string out;
        for (const auto& r : state().providers_data) out += (out.empty() ? "" : " ") + r.provider;
        return out;
    }
    // A network without a record gives the text "no record", so a comparison fails with a readable
    // message where a null pointer would have been dereferenced.
    static Value init_params(const char* p) {
        auto* r = lib_ads::provider_record(p);
        return r ? r->init_params : Value("no record");
    }
};

// --- The built-in default --------------------------------------------------------------------------

TEST_F(AdSettings, BuiltInDefaultOnEachStoreTarget) {
    struct Case {
        const char* target;
        const char* house_id;
        const char* cap;
    };
    for (const Case& c : {Case{"play", "17", "1"}, Case{"itunes", "97", "2"}}) {
        begin(c.target);
        // Both adapters are installed before the document is applied because the parse looks up
        // each network's adapter and keeps it in the provider record. Their call logs are checked
        // at the end of the pass.
        auto house = lib_ads::install_scripted_adapter("kavuro", Value::record());
        auto admob = lib_ads::install_scripted_adapter("admob", Value::record());
        apply(eng::parse_json(lib_ads_settings::text()));
        const std::string store = c.target;
        // The expected ids are read from the build's own settings under a key ending in the store
        // name, such as "ads_admob_interstitial_id_play". The test therefore checks that document
        // and settings agree, without repeating the ids here.
        const std::string unit = settings()["ads_admob_interstitial_id_" + store].as_text();
        const std::string app = settings()["ads_admob_app_id_" + store].as_text();
        EXPECT_EQ(places(), "new_patient");
        EXPECT_FALSE(state().interstitials_disabled);
        // The house hook stands in the document as a chartboost hook. Its tid turns it into a
        // kavuro hook, and the tid then serves as its pid, which is why the house id follows the
        // slash.
        EXPECT_EQ(roads(), "interstitial: kavuro/" + std::string(c.house_id) + " admob/" + unit) << c.target;
        const auto& hooks = state().road_map.at(Unit::interstitial).hooks;
        EXPECT_EQ(hooks[0]["sid"], Value(c.house_id));
        EXPECT_EQ(hooks[0]["cap"], Value(c.cap));
        EXPECT_EQ(hooks[0]["pr"], Value(1));
        EXPECT_EQ(hooks[1]["pr"], Value(2));
        // The parse adds this count to the hooks it puts in a road map; it starts at zero for each
        // fresh parse.
        EXPECT_EQ(hooks[0]["displayed"], Value(0));
        EXPECT_EQ(providers(), "kavuro admob");
        EXPECT_EQ(lib_ads::provider_record("kavuro")->lib, lib_ads::load_adapter("kavuro"));
        EXPECT_EQ(lib_ads::provider_record("admob")->lib, lib_ads::load_adapter("admob"));
        // The record is filled after the rename, so pid, sid and tid all carry the house id and
        // nothing of the original chartboost ids reaches the adapter.
        EXPECT_EQ(init_params("kavuro"),
                  Value::record({{"pid", c.house_id}, {"sid", c.house_id}, {"tid", c.house_id}}));
        // An empty tid is still a text and is passed on as "", whereas a missing id leaves its key
        // out of the record altogether.
        EXPECT_EQ(init_params("admob"), Value::record({{"pid", unit}, {"sid", app}, {"tid", ""}}));
        EXPECT_FALSE(lib_ads_utils::state().gdpr_request);
        EXPECT_EQ(state().MIN_TIME_BETWEEN_ADS, 120);
        // Nothing has started the adapters yet.
        EXPECT_FALSE(lib_ads::is_provider_ready("admob"));
        EXPECT_TRUE(house->calls().empty());
        EXPECT_TRUE(admob->calls().empty());
        // The loaded document keeps its own ids.
        EXPECT_EQ(state().settings["s"][store].at(0)["p"], Value("chartboost"));
    }
}

// The built-in document has no hook list for these stores, so validation refuses it and the parse
// leaves no trace: no road maps, no provider records and no event listener.
TEST_F(AdSettings, BuiltInDefaultIsNoDocumentForTheOtherStores) {
    for (const char* target : {"amazon", "windows", "calvina"}) {
        // With the "config" mode amazon has a provider set that is not empty, so its empty result
        // comes from the refused document and not from a lack of networks.
        begin(target, [](Value& s) { s.set("ads_provider_mode", "config"); });
        Value d = eng::parse_json(lib_ads_settings::text());
        EXPECT_FALSE(lib_ads::validate_settings(d)) << target;
        apply(d);
        EXPECT_TRUE(state().road_map.empty());
        EXPECT_TRUE(state().providers_data.empty());
        // Zero stands for no registered listener. Registration belongs to a successful parse, so a
        // refused document must not get that far.
        EXPECT_EQ(state().ads_response_listener, 0u);
    }
}

// --- Provider set ----------------------------------------------------------------------------------

TEST_F(AdSettings, ProviderSetByModeAndStore) {
    struct Case {
        const char* target;
        Value mode;  // nil: the target's own
        const char* ids;
    };
    // The expected ids are in alphabetical order, which is the order the provider set is walked
    // in. The same mode can give different sets per store: "config" gives three networks on amazon
    // and none on windows. An unknown mode or one that is not a text, here "mediation" and 1,
    // gives an empty set and no error.
    const Case cases[] = {
        {"play", Value(), "adcolony admob applovin inmobi ironsource kavuro kidoz superawesome unityads vungle"},
        {"itunes", Value(), "admob applovin inmobi kavuro kidoz superawesome unityads vungle"},
        {"amazon", Value(), ""},
        {"windows", Value(), ""},
        {"calvina", Value(), ""},
        {"amazon", "config", "adcolony admob kavuro"},
        {"windows", "config", ""},
        {"play", "fyber", "admob fyber"},
        {"calvina", "appodeal", "appodeal chartboost"},
        {"play", "mediation", ""},
        {"play", 1, ""},
    };
    for (const auto& c : cases) {
        begin(c.target, [&](Value& s) {
            // A nil mode must leave the setting untouched, so that the target's own mode is what
            // gets tested.
            if (!c.mode.is_nil()) s.set("ads_provider_mode", c.mode);
        });
        std::string ids;
        for (const auto& [id, path] : state().provider_set) {
            ids += (ids.empty() ? "" : " ") + id;
            EXPECT_EQ(path, "lib_ads.lib_ads_" + id);
        }
        EXPECT_EQ(ids, c.ids) << c.target << " " << c.mode.to_string();
    }
}

// The second argument of start asks for a debug build. The first line names adcolony because it
// comes first alphabetically among the networks of "play".
TEST_F(AdSettings, ProviderSetIsLoggedInDebugBuilds) {
    start("play", true);
    lib_ads::load();
    auto lines = eng::console().take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "PROVIDERS:    [adcolony] => lib_ads.lib_ads_adcolony");
}

// --- Validation ------------------------------------------------------------------------------------

TEST_F(AdSettings, Validation) {
    begin();
    struct Case {
        const char* name;
        std::string json;
        bool valid;
    };
    // The smallest hook that passes: p, pid, pr and ty are the four required keys, while sid, tid,
    // cap and par may be left out.
    const std::string ok_hook = R"({"p": "admob", "pid": "x", "pr": 1, "ty": "interstitial"})";
    // A null or false value counts as missing, but an empty pid counts as present. The priority is
    // stricter, as it must be a number or a text that reads as one: " 3 " passes, while "",
    // "first", true and {} fail. One bad entry rejects the whole document, even next to a valid
    // hook, as "hook as text" shows.
    const Case cases[] = {
        {"plain", R"({"a": "mivoria", "s": {"play": [)" + ok_hook + "]}}", true},
        {"empty list", R"({"a": "mivoria", "s": {"play": []}})", true},
        {"an empty pid is present",
         R"({"a": "mivoria", "s": {"play": [{"p": "admob", "pid": "", "pr": 1, "ty": "x"}]}})", true},
        {"numeric text priority",
         R"({"a": "mivoria", "s": {"play": [{"p": "a", "pid": "x", "pr": " 3 ", "ty": "b"}]}})", true},
        {"no object", R"(["mivoria"])", false},
        {"text", R"("mivoria")", false},
        {"another app", R"({"a": "cooking", "s": {"play": []}})", false},
        {"no app", R"({"s": {"play": []}})", false},
        {"app as number", R"({"a": 1, "s": {"play": []}})", false},
        {"no stores", R"({"a": "mivoria"})", false},
        {"stores as list", R"({"a": "mivoria", "s": [[]]})", false},
        {"another store only", R"({"a": "mivoria", "s": {"itunes": []}})", false},
        {"store null", R"({"a": "mivoria", "s": {"play": null}})", false},
        {"store as text", R"({"a": "mivoria", "s": {"play": "[]"}})", false},
        {"store as object", R"({"a": "mivoria", "s": {"play": {"1": {}}}})", false},
        {"hook as text", R"({"a": "mivoria", "s": {"play": [)" + ok_hook + R"(, "hook"]}})", false},
        {"hook as list", R"({"a": "mivoria", "s": {"play": [[1]]}})", false},
        {"no p", R"({"a": "mivoria", "s": {"play": [{"pid": "x", "pr": 1, "ty": "b"}]}})", false},
        {"no pid", R"({"a": "mivoria", "s": {"play": [{"p": "a", "pr": 1, "ty": "b"}]}})", false},
        {"no ty", R"({"a": "mivoria", "s": {"play": [{"p": "a", "pid": "x", "pr": 1}]}})", false},
        {"no pr", R"({"a": "mivoria", "s": {"play": [{"p": "a", "pid": "x", "ty": "b"}]}})", false},
        {"p null", R"({"a": "mivoria", "s": {"play": [{"p": null, "pid": "x", "pr": 1, "ty": "b"}]}})", false},
        {"pid false", R"({"a": "mivoria", "s": {"play": [{"p": "a", "pid": false, "pr": 1, "ty": "b"}]}})", false},
        {"pr false", R"({"a": "mivoria", "s": {"play": [{"p": "a", "pid": "x", "pr": false, "ty": "b"}]}})", false},
        {"pr no number", R"({"a": "mivoria", "s": {"play": [{"p": "a", "pid": "x", "pr": "first", "ty": "b"}]}})",
         false},
        {"pr empty", R"({"a": "mivoria", "s": {"play": [{"p": "a", "pid": "x", "pr": "", "ty": "b"}]}})", false},
        {"pr true", R"({"a": "mivoria", "s": {"play": [{"p": "a", "pid": "x", "pr": true, "ty": "b"}]}})", false},
        {"pr record", R"({"a": "mivoria", "s": {"play": [{"p": "a", "pid": "x", "pr": {}, "ty": "b"}]}})", false},
    };
    for (const auto& c : cases) {
        Value d = eng::parse_json(c.json);
        EXPECT_EQ(lib_ads::validate_settings(d), c.valid) << c.name;
    }
    // A build that names no app takes no document as its own.
    settings().erase("more_games_app_id");
    // Document and build both lack an app id here. A bare comparison of the two missing values
    // would find them equal and accept the document, so the check has to demand an id as well.
    Value d = eng::parse_json(R"({"s": {"play": []}})");
    EXPECT_FALSE(lib_ads::validate_settings(d));
}

// Validation also changes the document it is given: text priorities are replaced by numbers in
// place, "3" by 3 and "0x10" by 16, and 2.5 stays as it is. The later sort by priority relies on
// this.
TEST_F(AdSettings, ValidationTurnsPrioritiesIntoNumbers) {
    begin();
    Value d = doc(R"([{"p": "admob", "pid": "x", "pr": "3", "ty": "interstitial"},
                      {"p": "admob", "pid": "y", "pr": "0x10", "ty": "interstitial"},
                      {"p": "admob", "pid": "z", "pr": 2.5, "ty": "interstitial"}])");
    ASSERT_TRUE(lib_ads::validate_settings(d));
    const Value& hooks = d["s"]["play"];
    EXPECT_EQ(hooks.at(0)["pr"], Value(3));
    EXPECT_EQ(hooks.at(1)["pr"], Value(16));
    EXPECT_EQ(hooks.at(2)["pr"], Value(2.5));
    // Comparing the JSON text also checks that the converted priority keeps its position among the
    // keys and that no key is added.
    EXPECT_EQ(eng::to_json(hooks.at(0)), R"({"p":"admob","pid":"x","pr":3,"ty":"interstitial"})");
}

// --- The parse: removal rules -------------------------------------------------------------------

// One hook of each kind, all of networks enabled on "play".
const char* kMixed = R"([
    {"p": "admob", "pid": "i1", "pr": 1, "ty": "interstitial"},
    {"p": "vungle", "pid": "v1", "pr": 2, "ty": "interstitial_video"},
    {"p": "vungle", "pid": "r1", "pr": 3, "ty": "rewarded_video"},
    {"p": "admob", "pid": "b1", "pr": 4, "ty": "banner"},
    {"p": "kidoz", "pid": "k1", "pr": 5, "ty": "panel"},
    {"p": "unityads", "pid": "r2", "pr": 6, "ty": "rewarded_video"}])";

// The difference between none and nothing_off matters. With no callback set, switching ads off
// removes hooks by the built-in rule; a callback that answers false for each network takes the
// place of that rule and removes nothing.
enum class Callback { none, vungle_off, nothing_off };

// One row of the removal table. The tweak works on the settings before load, the callback is put
// in place after it, and h and hooks make up the document; roads is the expected result in the
// form the fixture's roads gives, with "" for no road map at all.
struct RuleCase {
    const char* name;
    Tweak tweak;  // settings before the core loads
    Callback callback;
    Value h;
    const char* hooks;
    const char* roads;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RuleCase. Without it a failing case would be printed as raw bytes and not by its name.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

struct RemovalRules : AdSettings, ::testing::WithParamInterface<RuleCase> {};

TEST_P(RemovalRules, LeaveTheseRoadMaps) {
    const RuleCase& c = GetParam();
    begin("play", c.tweak);
    // The callback is set between load and apply because the parse asks it about the hooks'
    // networks. Callback::none leaves it unset, which is a case of its own.
    if (c.callback == Callback::vungle_off)
        state().check_provider_disabled = [](const std::string& p) { return p == "vungle"; };
    else if (c.callback == Callback::nothing_off)
        state().check_provider_disabled = [](const std::string&) { return false; };
    apply(doc(c.hooks, c.h));
    EXPECT_EQ(roads(), c.roads);
}

// Banners are off on "play" by default, as the first removal case shows, so tests that need a
// banner hook to survive start with this tweak.
const Tweak kBannersOn = [](Value& s) { s.set("banners_disabled", false); };
const Tweak kAdsOff = [](Value& s) { s.set("showAds", false); };
// Forcing rewarded ads keeps just the video unit alive while ads are off. Interstitials, banners
// and panels still go.
const Tweak kAdsOffRewarded = [](Value& s) {
    s.set("showAds", false);
    s.set("force_show_rewarded", true);
};

// Places in "h" govern interstitials alone: without a usable name, i1 and v1 are removed while
// video and panel stay. An "h" that is a list or a number counts as no places. Network ids must
// match an entry of the provider set exactly, so module paths, relative paths, numbers and true
// all lose their hooks.
INSTANTIATE_TEST_SUITE_P(
    Parse, RemovalRules,
    ::testing::Values(
        RuleCase{"play: banners off",
                 {},
                 Callback::none,
                 "new_patient",
                 kMixed,
                 "interstitial: admob/i1 vungle/v1; video: vungle/r1 unityads/r2; panel: kidoz/k1"},
        RuleCase{"banners on", kBannersOn, Callback::none, "new_patient", kMixed,
                 "banner: admob/b1; interstitial: admob/i1 vungle/v1; video: vungle/r1 unityads/r2; panel: kidoz/k1"},
        RuleCase{"no places", {}, Callback::none, Value(), kMixed, "video: vungle/r1 unityads/r2; panel: kidoz/k1"},
        RuleCase{"empty places", {}, Callback::none, "", kMixed, "video: vungle/r1 unityads/r2; panel: kidoz/k1"},
        RuleCase{"only commas and blanks",
                 {},
                 Callback::none,
                 " , ,\t\n",
                 kMixed,
                 "video: vungle/r1 unityads/r2; panel: kidoz/k1"},
        RuleCase{"places as a list",
                 {},
                 Callback::none,
                 Value::list({"new_patient"}),
                 kMixed,
                 "video: vungle/r1 unityads/r2; panel: kidoz/k1"},
        RuleCase{"places as a number", {}, Callback::none, 1, kMixed, "video: vungle/r1 unityads/r2; panel: kidoz/k1"},
        RuleCase{"ads off", kAdsOff, Callback::none, "new_patient", kMixed, ""},
        RuleCase{"ads off, rewarded forced", kAdsOffRewarded, Callback::none, "new_patient", kMixed,
                 "video: vungle/r1 unityads/r2"},
        RuleCase{"a game turns vungle off",
                 {},
                 Callback::vungle_off,
                 "new_patient",
                 kMixed,
                 "interstitial: admob/i1; video: unityads/r2; panel: kidoz/k1"},
        // With the game's callback set, ads off removes no further hook (interstitials still go,
        // having no place).
        RuleCase{"callback instead of the ads-off rule", kAdsOff, Callback::nothing_off, "new_patient", kMixed,
                 "video: vungle/r1 unityads/r2; panel: kidoz/k1"},
        RuleCase{"networks outside the provider set",
                 {},
                 Callback::none,
                 "new_patient",
                 R"([{"p": "chartboost", "pid": "c", "tid": "", "pr": 1, "ty": "interstitial"},
                     {"p": "appodeal", "pid": "a", "pr": 2, "ty": "interstitial"},
                     {"p": "fyber", "pid": "f", "pr": 3, "ty": "interstitial"},
                     {"p": "lib_ads.lib_ads_admob", "pid": "m", "pr": 4, "ty": "interstitial"},
                     {"p": "../admob", "pid": "m", "pr": 5, "ty": "interstitial"},
                     {"p": 7, "pid": "n", "pr": 6, "ty": "interstitial"},
                     {"p": true, "pid": "t", "pr": 7, "ty": "interstitial"},
                     {"p": "inmobi", "pid": "ok", "pr": 8, "ty": "interstitial"}])",
                 "interstitial: inmobi/ok"},
        RuleCase{"unknown types go into no unit",
                 {},
                 Callback::none,
                 "new_patient",
                 R"([{"p": "admob", "pid": "n", "pr": 1, "ty": "native"},
                     {"p": "admob", "pid": "x", "pr": 2, "ty": ["interstitial"]},
                     {"p": "admob", "pid": "i", "pr": 3, "ty": "interstitial"}])",
                 "interstitial: admob/i"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a generated name, and names
        // must be unique. "play: banners off" becomes "play__banners_off", so two cases must not
        // differ in punctuation alone.
        std::string n = info.param.name;
        // The cast to unsigned char is needed because isalnum has undefined behaviour for negative
        // char values.
        for (char& ch : n)
            if (!std::isalnum((unsigned char)ch)) ch = '_';
        return n;
    });

TEST_F(AdSettings, BannersGoWhereverTheSettingTurnsThemOff) {
    // amazon with ads and the provider mode its ads-free build clears, to see its banner rule.
    for (const std::string target : {"play", "itunes", "amazon"}) {
        begin(target, [](Value& s) {
            s.set("ads_provider_mode", "config");
            s.set("showAds", true);
        });
        // The flag is already set by load, before any document is applied, so it comes from the
        // build's settings and not from the document.
        EXPECT_TRUE(state().banners_disabled) << target;
        // The interstitial hook is the control: it uses the same network, so its survival shows
        // that the banner went because of the banner rule and not because admob was unavailable.
        apply(doc(R"([{"p": "admob", "pid": "b", "pr": 1, "ty": "banner"},
                      {"p": "admob", "pid": "i", "pr": 2, "ty": "interstitial"}])",
                  "new_patient", target));
        EXPECT_EQ(roads(), "interstitial: admob/i") << target;
    }
}

// --- The parse: renames -------------------------------------------------------------------------

TEST_F(AdSettings, RenamedNetworks) {
    struct Case {
        const char* name;
        const char* extra_provider;  // added to the provider set
        const char* hooks;
        const char* roads;
    };
    // Where a numbered id takes over a network, a hook with the plain id is dropped: mobvista3 and
    // mobvista together leave just mobvista/m3, and superawesome2 leaves superawesome/s2. A
    // chartboost hook becomes kavuro if its tid is a number or a text that is not empty; with no
    // tid, {} or "", it stays chartboost and survives only if the set has that network.
    const Case cases[] = {
        {"mobvista3 is mobvista, where the set has it", "mobvista",
         R"([{"p": "mobvista3", "pid": "m3", "pr": 1, "ty": "interstitial"},
             {"p": "mobvista", "pid": "m", "pr": 2, "ty": "interstitial"}])",
         "interstitial: mobvista/m3"},
        {"mobvista3 without mobvista in the set", nullptr,
         R"([{"p": "mobvista3", "pid": "m3", "pr": 1, "ty": "interstitial"}])", ""},
        {"superawesome2 is superawesome", nullptr,
         R"([{"p": "superawesome2", "pid": "s2", "pr": 1, "ty": "interstitial"},
             {"p": "superawesome", "pid": "s", "pr": 2, "ty": "interstitial"}])",
         "interstitial: superawesome/s2"},
        {"a Chartboost hook with a tid is a house ad", nullptr,
         R"([{"p": "chartboost", "pid": "cb", "sid": "sig", "tid": "17", "pr": 1, "ty": "interstitial"},
             {"p": "chartboost", "pid": "cb", "sid": "sig", "tid": 23, "pr": 2, "ty": "interstitial"},
             {"p": "chartboost", "pid": "cb", "sid": "sig", "pr": 3, "ty": "interstitial"},
             {"p": "chartboost", "pid": "cb", "sid": "sig", "tid": {}, "pr": 4, "ty": "interstitial"}])",
         "interstitial: kavuro/17 kavuro/23"},
        {"a Chartboost hook stays one where the set has chartboost", "chartboost",
         R"([{"p": "chartboost", "pid": "cb", "tid": "", "pr": 1, "ty": "interstitial"}])",
         "interstitial: chartboost/cb"},
    };
    for (const auto& c : cases) {
        begin();
        // The set is extended by hand after load has fixed it and before the parse reads it, which
        // lets the table test networks that the "play" set lacks. A null extra_provider adds
        // nothing.
        if (c.extra_provider)
            state().provider_set[c.extra_provider] = "lib_ads.lib_ads_" + std::string(c.extra_provider);
        Value d = doc(c.hooks);
        apply(d);
        EXPECT_EQ(roads(), c.roads) << c.name;
        // Applying the same document again gives the same road maps: the renames work on copies.
        lib_ads::on_settings_updated();
        EXPECT_EQ(roads(), c.roads) << c.name << " (again)";
    }
    // A numeric tid is checked separately because it has to become text: 23 turns into "23" and
    // replaces both the chartboost pid "cb" and the sid "sig". The stored document must still say
    // chartboost, or a second parse would start from different input.
    begin();
    apply(doc(R"([{"p": "chartboost", "pid": "cb", "sid": "sig", "tid": 23, "pr": 1, "ty": "interstitial"}])"));
    const Value& house = state().road_map.at(Unit::interstitial).hooks.at(0);
    EXPECT_EQ(house["pid"], Value("23"));
    EXPECT_EQ(house["sid"], Value("23"));
    EXPECT_EQ(house["tid"], Value("23"));
    EXPECT_EQ(state().settings["s"]["play"].at(0)["p"], Value("chartboost"));
}

// A network that was renamed from a numbered id keeps the document's id in "p_orig". House ads
// made from chartboost hooks get no such key, and neither do hooks that were not renamed.
TEST_F(AdSettings, RenamedNetworksKeepTheDocumentsIdInPOrig) {
    begin();
    state().provider_set["mobvista"] = "lib_ads.lib_ads_mobvista";
    apply(doc(R"([{"p": "mobvista3", "pid": "m3", "pr": 1, "ty": "interstitial"},
                  {"p": "superawesome2", "pid": "s2", "pr": 2, "ty": "interstitial"},
                  {"p": "chartboost", "pid": "cb", "tid": "17", "pr": 3, "ty": "interstitial"},
                  {"p": "admob", "pid": "a", "pr": 4, "ty": "interstitial"}])"));
    const auto& hooks = state().road_map.at(Unit::interstitial).hooks;
    // This has to be an ASSERT, since the loop below uses the hook's index for the four-entry
    // table as well. The priorities 1 to 4 keep the hooks in the table's order.
    ASSERT_EQ(hooks.size(), 4u);
    const std::pair<const char*, Value> want[] = {{"mobvista", Value("mobvista3")},
                                                  {"superawesome", Value("superawesome2")},
                                                  {"kavuro", Value()},
                                                  {"admob", Value()}};
    for (size_t i = 0; i < hooks.size(); ++i) {
        EXPECT_EQ(hooks[i]["p"], Value(want[i].first)) << i;
        EXPECT_EQ(hooks[i]["p_orig"], want[i].second) << i;
    }
}

// --- Places, GDPR, priorities --------------------------------------------------------------------

TEST_F(AdSettings, PlacesIgnoreBlanksAndEmptyNames) {
    // Blanks, tabs and line breaks are dropped wherever they stand and the rest is split at
    // commas, with empty pieces ignored. This holds inside a name too: "new _patient," gives the
    // single place "new_patient".
    begin();
    apply(doc(R"([])", " new_patient ,\tplay_button\n,,"));
    EXPECT_EQ(places(), "new_patient play_button");
    EXPECT_FALSE(state().interstitials_disabled);
    apply(doc(R"([])", "new _patient,"));
    EXPECT_EQ(places(), "new_patient");
    // With ads off the places are cleared although the document names one, and an empty list of
    // places is what marks interstitials as disabled.
    begin("play", kAdsOff);
    apply(doc(R"([])", "new_patient"));
    EXPECT_EQ(places(), "");
    EXPECT_TRUE(state().interstitials_disabled);
}

TEST_F(AdSettings, EuMarksAGdprRequest) {
    begin();
    struct Case {
        Value eu;
        bool request;
    };
    // The value is matched as text against exactly "1", and the numbers 1 and 1.0 read as that
    // too. Near misses such as "01", " 1", true or a list holding "1" make no request, and neither
    // does a missing key.
    const Case cases[] = {{"1", true},   {1, true},     {1.0, true},   {"0", false},     {0, false},
                          {"01", false}, {" 1", false}, {true, false}, {Value(), false}, {Value::list({"1"}), false}};
    for (const auto& c : cases) {
        // The flag starts as the opposite of the expected result, so a parse that leaves it alone
        // fails. This shows that the parse also clears an earlier request and does not just set
        // new ones.
        lib_ads_utils::state().gdpr_request = !c.request;
        Value d = doc("[]");
        if (!c.eu.is_nil()) d.set("eu", c.eu);
        apply(d);
        EXPECT_EQ(lib_ads_utils::state().gdpr_request, c.request) << c.eu.to_string();
    }
}

// The text "3" counts as the number 3, so a, c and f tie and keep their document order, as do b
// and g at 1. The text "1.5" falls between the two groups and -2 comes first. An unstable sort or
// a comparison of texts could break this order.
TEST_F(AdSettings, RoadMapsAscendByPriorityKeepingDocumentOrderOnTies) {
    begin();
    apply(doc(R"([{"p": "admob", "pid": "a", "pr": "3", "ty": "interstitial"},
                  {"p": "inmobi", "pid": "b", "pr": 1, "ty": "interstitial"},
                  {"p": "kidoz", "pid": "c", "pr": 3, "ty": "interstitial_video"},
                  {"p": "admob", "pid": "d", "pr": -2, "ty": "interstitial"},
                  {"p": "vungle", "pid": "e", "pr": "1.5", "ty": "interstitial"},
                  {"p": "applovin", "pid": "f", "pr": 3, "ty": "interstitial"},
                  {"p": "unityads", "pid": "g", "pr": 1, "ty": "interstitial"}])"));
    EXPECT_EQ(roads(), "interstitial: admob/d inmobi/b unityads/g vungle/e admob/a kidoz/c applovin/f");
}

// --- Provider records ------------------------------------------------------------------------------

TEST_F(AdSettings, InitParametersPerNetwork) {
    struct Case {
        const char* name;
        const char* hooks;
        const char* provider;
        const char* init_params;
    };
    // What a record keeps depends on the network. For admob an interstitial hook replaces the ids
    // taken before it, and a later banner does not. Vungle and adcolony collect their sids into a
    // list, in document order and not by priority: priorities 9, 5 and 1 still give ["A","B"], the
    // hook without a sid adding nothing. Inmobi keeps its first hook's ids, even at priority 5
    // against 1.
    const Case cases[] = {
        {"admob: banner then interstitial", R"([
             {"p": "admob", "pid": "b", "sid": "appB", "pr": 1, "ty": "banner"},
             {"p": "admob", "pid": "i", "sid": "appI", "pr": 2, "ty": "interstitial"}])",
         "admob", R"({"pid":"i","sid":"appI"})"},
        {"admob: interstitial then banner", R"([
             {"p": "admob", "pid": "i", "sid": "appI", "tid": "t", "pr": 2, "ty": "interstitial"},
             {"p": "admob", "pid": "b", "sid": "appB", "pr": 1, "ty": "banner"}])",
         "admob", R"({"pid":"i","sid":"appI","tid":"t"})"},
        {"admob: the last interstitial wins", R"([
             {"p": "admob", "pid": "i1", "sid": "a1", "pr": 1, "ty": "interstitial"},
             {"p": "admob", "pid": "v", "sid": "av", "pr": 1, "ty": "rewarded_video"},
             {"p": "admob", "pid": "i2", "sid": "a2", "pr": 3, "ty": "interstitial"}])",
         "admob", R"({"pid":"i2","sid":"a2"})"},
        {"vungle: every sid in document order", R"([
             {"p": "vungle", "pid": "p1", "sid": "A", "pr": 9, "ty": "interstitial"},
             {"p": "vungle", "pid": "p2", "pr": 5, "ty": "rewarded_video"},
             {"p": "vungle", "pid": "p3", "sid": "B", "pr": 1, "ty": "rewarded_video"}])",
         "vungle", R"({"pid":"p1","sid":["A","B"]})"},
        {"adcolony: an empty list without a sid", R"([
             {"p": "adcolony", "pid": "app", "pr": 1, "ty": "interstitial"}])",
         "adcolony", R"({"pid":"app","sid":[]})"},
        {"adcolony: numbers as text", R"([
             {"p": "adcolony", "pid": 12, "sid": 34, "tid": 5.5, "pr": 1, "ty": "interstitial"}])",
         "adcolony", R"({"pid":"12","sid":["34"],"tid":"5.5"})"},
        {"others keep the first hook's ids", R"([
             {"p": "inmobi", "pid": "first", "sid": "s1", "pr": 5, "ty": "rewarded_video"},
             {"p": "inmobi", "pid": "second", "sid": "s2", "pr": 1, "ty": "interstitial"}])",
         "inmobi", R"({"pid":"first","sid":"s1"})"},
        {"ids of other types are absent", R"([
             {"p": "inmobi", "pid": "p", "sid": {"x": 1}, "tid": [1], "pr": 1, "ty": "interstitial"}])",
         "inmobi", R"({"pid":"p"})"},
        {"a native hook starts its adapter", R"([
             {"p": "admob", "pid": "n", "sid": "app", "pr": 1, "ty": "native"}])",
         "admob", R"({"pid":"n","sid":"app"})"},
    };
    for (const auto& c : cases) {
        begin();
        apply(doc(c.hooks));
        // Comparing JSON text covers key order and missing keys too, and tells the text "12" from
        // the number 12.
        EXPECT_EQ(eng::to_json(init_params(c.provider)), c.init_params) << c.name;
        EXPECT_EQ(providers(), c.provider) << c.name;
    }
    // Appodeal (its own provider mode) names the ad types it serves.
    begin("play", [](Value& s) { s.set("ads_provider_mode", "appodeal"); });
    apply(doc(R"([{"p": "appodeal", "pid": "key", "pr": 1, "ty": "interstitial"},
                  {"p": "appodeal", "pid": "other", "pr": 2, "ty": "rewarded_video"},
                  {"p": "appodeal", "pid": "other", "pr": 3, "ty": "native"}])"));
    // The pid comes from the first hook, and each hook adds its type as a true flag. "native" is
    // listed for the adapter although it belongs to no unit, so it is absent from the road maps
    // below.
    EXPECT_EQ(eng::to_json(init_params("appodeal")),
              R"({"pid":"key","interstitial":true,"rewarded_video":true,"native":true})");
    EXPECT_EQ(roads(), "interstitial: appodeal/key; video: appodeal/other");
}

TEST_F(AdSettings, AProviderIsReadyOnceItsAdapterIsInitialised) {
    begin();
    lib_ads::install_scripted_adapter("admob", Value::record());
    // InMobi as a build without its adapter would have it.
    lib_ads::install_adapter("inmobi", [] { return std::shared_ptr<lib_ads::Adapter>(); });
    apply(doc(R"([{"p": "admob", "pid": "i", "pr": 1, "ty": "interstitial"},
                  {"p": "inmobi", "pid": "m", "pr": 2, "ty": "interstitial"}])"));
    EXPECT_FALSE(lib_ads::is_provider_ready("admob"));
    // The test sets this flag itself because the parse does not start adapters. Readiness needs
    // the flag and an adapter together: inmobi has the flag but an empty adapter, and vungle has
    // no record, so both answer false.
    lib_ads::provider_record("admob")->initialized = true;
    lib_ads::provider_record("inmobi")->initialized = true;  // no adapter in this build
    EXPECT_TRUE(lib_ads::is_provider_ready("admob"));
    EXPECT_FALSE(lib_ads::is_provider_ready("inmobi"));
    EXPECT_FALSE(lib_ads::is_provider_ready("vungle"));
    // Every parse makes fresh records; the adapter is the same one.
    auto lib = lib_ads::provider_record("admob")->lib;
    lib_ads::on_settings_updated();
    EXPECT_FALSE(lib_ads::is_provider_ready("admob"));
    EXPECT_EQ(lib_ads::provider_record("admob")->lib, lib);
}

TEST_F(AdSettings, SimulatedNetworksStandInOnlyInDebugBuildsThatAskForThem) {
    struct Case {
        bool debug, force;
        bool simulated;
    };
    // Both conditions are needed. A debug build without the setting and a setting without a debug
    // build each use the real adapter.
    for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        start("play", c.debug);
        settings().set("force_simulated_ads", c.force);
        lib_ads::load();
        auto stub = std::make_shared<lib_ads::Adapter>();
        std::vector<std::string> asked;
        // The callback is stored in the shared state but refers to variables of this pass of the
        // loop, so it may be called only until the pass ends. It notes each network it is asked
        // about, which shows whether the parse consulted it at all.
        state().simulated_adapter = [&](const std::string& p) {
            asked.push_back(p);
            return stub;
        };
        apply(doc(R"([{"p": "admob", "pid": "i", "pr": 1, "ty": "interstitial"}])"));
        EXPECT_EQ(lib_ads::provider_record("admob")->lib == stub, c.simulated) << c.debug << c.force;
        EXPECT_EQ(asked.size(), c.simulated ? 1u : 0u);
        // A simulated network must take the place of the real adapter, not sit beside it: when the
        // stub is used, the real one is not even loaded.
        EXPECT_EQ(lib_ads::adapter_loaded("admob"), !c.simulated);
    }
}

// --- par -----------------------------------------------------------------------------------------

TEST_F(AdSettings, ParAddsWhatTheHookLacks) {
    struct Case {
        const char* name;
        const char* par;   // the hook's par, as JSON
        const char* hook;  // the road map's hook without the document's own keys
    };
    // "par" is a text that itself contains JSON, hence the doubled quoting. Its keys fill what the
    // hook lacks or holds as false: cap stays "2" against 9, fpe turns from false to 1, and sid 44
    // is taken over as the text "44". Success, displayed and last_try are dropped so that a
    // document cannot preset them. A par that is no JSON object in a text adds nothing and leaves
    // the hook valid.
    const Case cases[] = {
        {"display keys", R"("{\"yAlign\": \"bottom\", \"banner_size\": \"BANNER\"}")",
         R"({"cap":"2","fpe":false,"yAlign":"bottom","banner_size":"BANNER","displayed":0})"},
        {"the hook's own keys win, false ones are filled", R"("{\"cap\": 9, \"fpe\": 1, \"sid\": 44}")",
         R"({"cap":"2","fpe":1,"sid":"44","displayed":0})"},
        {"run-time keys are not taken", R"("{\"success\": true, \"displayed\": 5, \"last_try\": 1, \"x\": 1}")",
         R"({"cap":"2","fpe":false,"x":1,"displayed":0})"},
        {"rewarded caps per place", R"("{\"new_patient\": {\"shows_per_day\": 3}}")",
         R"({"cap":"2","fpe":false,"new_patient":{"shows_per_day":3},"displayed":0})"},
        {"not JSON", R"("{yAlign: bottom}")", R"({"cap":"2","fpe":false,"displayed":0})"},
        {"no object", R"("[1, 2]")", R"({"cap":"2","fpe":false,"displayed":0})"},
        {"empty", R"("")", R"({"cap":"2","fpe":false,"displayed":0})"},
        {"an object, not a text", R"({"yAlign": "bottom"})", R"({"cap":"2","fpe":false,"displayed":0})"},
        {"a number", "5", R"({"cap":"2","fpe":false,"displayed":0})"},
    };
    for (const auto& c : cases) {
        // Banners are switched on because the test hook is a banner and would otherwise be removed
        // before its keys could be looked at.
        begin("play", kBannersOn);
        // The par is put in as raw JSON, without quotes added here, so the table can also offer an
        // object or a number where a text is expected.
        apply(doc(
            std::string(R"([{"p": "admob", "pid": "b", "pr": 1, "ty": "banner", "cap": "2", "fpe": false, "par": )") +
            c.par + "}]"));
        ASSERT_EQ(state().road_map.count(Unit::banner), 1u) << c.name;
        Value got = state().road_map.at(Unit::banner).hooks.at(0);
        for (const char* own : {"p", "pid", "pr", "ty", "par"}) got.erase(own);
        EXPECT_EQ(eng::to_json(got), c.hook) << c.name;
    }
}

// --- Hostile documents ---------------------------------------------------------------------------

TEST_F(AdSettings, HostileDocumentsNeverCrash) {
    // These documents are well-formed JSON with unsuitable content: wrong types in nearly each
    // key, deep nesting, priorities at or beyond the range of a double, and null characters in
    // texts. The last one tries to replace p, pid and ty through par, which must fail because the
    // hook has its own.
    const char* docs[] = {
        R"({"a": "mivoria", "h": {"x": 1}, "tba": [1], "uh": {}, "eu": {"a": 1}, "s": {"play": []}})",
        R"({"a": "mivoria", "h": 5, "tba": true, "s": {"play": [{"p": {}, "pid": [], "pr": 1, "ty": {}},
            {"p": "admob", "pid": {"deep": [[[[1]]]]}, "sid": true, "tid": null, "pr": "1e400", "ty": "interstitial",
             "par": "{\"a\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}"},
            {"p": "vungle", "pid": "v", "sid": [1, 2], "pr": -1e308, "ty": "rewarded_video", "par": "\u0000"}]}})",
        R"({"a": "mivoria", "s": {"play": [{"p": "admob", "pid": "\u0000\u00ff", "pr": 1, "ty": "interstitial",
            "par": "{\"pid\": 1, \"p\": \"vungle\", \"ty\": \"banner\"}"}]}, "h": "new_patient"})",
    };
    for (const char* text : docs) {
        begin();
        bool ok = false;
        Value d = eng::parse_json(text, &ok);
        ASSERT_TRUE(ok) << text;
        apply(d);
        lib_ads::on_settings_updated();
        // Whatever survives must have a text as its network, and a pid and sid that are text or
        // missing, so code that reads the road maps can rely on those types.
        for (auto& [unit, rm] : state().road_map)
            for (const auto& h : rm.hooks) {
                EXPECT_TRUE(h["p"].is_text());
                EXPECT_TRUE(h["pid"].is_nil() || h["pid"].is_text());
                EXPECT_TRUE(h["sid"].is_nil() || h["sid"].is_text());
            }
    }
    // The state is still that of the last document. The length is given because the pid contains a
    // null character at which a plain literal would end: 20 bytes for "interstitial: admob/", one
    // for the null and two for U+00FF in UTF-8 make 23.
    EXPECT_EQ(roads(), std::string("interstitial: admob/\0\xC3\xBF", 23));
}

// A list of 20000 hooks is cut to two thirds and sorted. The index modulo 3 picks the network:
// admob and vungle get 6667 hooks each, and the 6666 of the unknown network "nowhere" are removed.
TEST_F(AdSettings, AHugeListParses) {
    begin();
    std::string hooks = "[";
    const int n = 20000;
    size_t vungle = 0;
    for (int i = 0; i < n; ++i) {
        vungle += i % 3 == 1;
        if (i) hooks += ",";
        const char* p = i % 3 == 0 ? "admob" : i % 3 == 1 ? "vungle" : "nowhere";
        // The priorities are scattered over 0 to 100, starting 0, 41, 82, 22, so the input is far
        // from sorted and full of ties. The largest product is about 158 million and fits an int.
        hooks += R"({"p": ")" + std::string(p) + R"(", "pid": "p)" + std::to_string(i) + R"(", "sid": "s", "pr": )" +
                 std::to_string((i * 7919) % 101) + R"(, "ty": "interstitial"})";
    }
    hooks += "]";
    apply(doc(hooks));
    const auto& list = state().road_map.at(Unit::interstitial).hooks;
    // The whole division matches the removed hooks: 20000 / 3 is 6666, which leaves 13334.
    EXPECT_EQ(list.size(), size_t(n - n / 3));
    // ASSERT stops at the first pair out of order, where EXPECT could print thousands of failures.
    for (size_t i = 1; i < list.size(); ++i) ASSERT_LE(list[i - 1]["pr"].as_number(), list[i]["pr"].as_number());
    EXPECT_EQ(providers(), "admob vungle");
    // Each vungle hook has the same sid "s", so the count also shows that repeated sids are kept
    // in the list.
    EXPECT_EQ(init_params("vungle")["sid"].size(), vungle);
}

// --- Applying a document --------------------------------------------------------------------------

TEST_F(AdSettings, AnInvalidDocumentChangesNothing) {
    begin();
    apply(doc(R"([{"p": "admob", "pid": "i", "pr": 1, "ty": "interstitial"}])"));
    const std::string before = roads();
    const double min_time = state().MIN_TIME_BETWEEN_ADS;
    // The priority "soon" is no number, so the document fails as a whole and its new place
    // "play_button" is not taken either. What was derived from the earlier document stays in use,
    // although state().settings already holds the refused one.
    apply(doc(R"([{"p": "vungle", "pid": "v", "pr": "soon", "ty": "interstitial"}])", "play_button"));
    EXPECT_EQ(roads(), before);
    EXPECT_EQ(places(), "new_patient");
    EXPECT_EQ(providers(), "admob");
    EXPECT_EQ(state().MIN_TIME_BETWEEN_ADS, min_time);
}

TEST_F(AdSettings, LeastTimeBetweenInterstitials) {
    begin();
    struct Case {
        Value tba;
        double seconds;
    };
    // Any positive number counts, as text or number, down to 0.5. Zero, a negative number, a text
    // that is no number, true and a missing value all fall back to 60 seconds.
    const Case cases[] = {{"120", 120}, {30, 30},      {"0", 60},  {-5, 60},
                          {"soon", 60}, {Value(), 60}, {true, 60}, {"0.5", 0.5}};
    for (const auto& c : cases) {
        // The value 1 is none of the expected results, so a parse that left the old time in place
        // would be noticed.
        state().MIN_TIME_BETWEEN_ADS = 1;
        Value d = doc("[]");
        d.set("tba", c.tba);
        apply(d);
        EXPECT_EQ(state().MIN_TIME_BETWEEN_ADS, c.seconds) << c.tba.to_string();
    }
}

TEST_F(AdSettings, ResetStartsAPassAgain) {
    begin();
    apply(doc(R"([{"p": "admob", "pid": "i", "pr": 1, "ty": "interstitial"},
                  {"p": "inmobi", "pid": "m", "pr": 2, "ty": "interstitial"}])"));
    auto& rm = state().road_map.at(Unit::interstitial);
    // The fields get values that a pass would leave behind, so that the comparison after the reset
    // shows which are cleared and which are kept.
    rm.counter = 2;
    rm.starting_id = 1;
    rm.listen_to = "inmobi";
    rm.last_provider_shown = "admob";
    rm.skipped = std::vector<int>{1};
    rm.mode_skipped = true;
    rm.hooks[0].set("displayed", 1);
    rm.hooks[0].set("success", true);
    lib_ads::reset_road_map(Unit::interstitial);
    // The reset sets counter and each hook's displayed count to zero and drops listen_to,
    // last_provider_shown and the skipped data, whose keys vanish from the JSON. It keeps
    // starting_id and a hook's success, so the next pass still starts from the same hook.
    EXPECT_EQ(eng::to_json(rm.to_value()),
              R"({"hooks":[{"p":"admob","pid":"i","pr":1,"ty":"interstitial","displayed":0,"success":true},)"
              R"({"p":"inmobi","pid":"m","pr":2,"ty":"interstitial","displayed":0}],"counter":0,"starting_id":1})");
    lib_ads::reset_road_map(Unit::video);  // no such road map: nothing happens
    // The reset must not create an entry for a unit it does not find, since other code could take
    // an empty road map for a real one.
    EXPECT_EQ(state().road_map.count(Unit::video), 0u);
}

TEST_F(AdSettings, TheAdsResponseListenerIsRegisteredOnce) {
    start("play", true);
    lib_ads::load();
    apply(doc("[]"));
    apply(doc("[]"));
    // Two documents have been applied by now. A second listener would handle each response twice.
    EXPECT_EQ(eng::rt().events.count("ads_response"), 1u);
    // The console is emptied first, so that the lines compared below come from the dispatch alone.
    // Those lines include the event's name, which the dispatch adds to the record after the
    // sender's own keys.
    eng::console().take();
    eng::rt().events.dispatch("ads_response", Value::record({{"status", "ok"}}));
    auto lines = eng::console().take();
    EXPECT_EQ(lines,
              (std::vector<std::string>{"ADS RESPONSE:    [status] => ok", "ADS RESPONSE:    [name] => ads_response"}));
}

TEST_F(AdSettings, DebugBuildsNameEachRemovedHookAndDumpTheRoadMaps) {
    start("play", true);
    lib_ads::load();
    // Loading a debug build logs the provider set, so those lines are discarded to let the indexes
    // below start with the parse.
    eng::console().take();
    apply(doc(R"([{"p": "admob", "pid": "i", "pr": 1, "ty": "interstitial"},
                  {"p": "admob", "pid": "b", "pr": 1, "ty": "banner"},
                  {"p": "mobvista", "pid": "m", "pr": 1, "ty": "interstitial"}])"));
    std::vector<std::string> lines;
    // The log lines carry a number in brackets that changes between runs. Replacing it with "(T)"
    // makes them comparable as fixed texts.
    for (auto& l : eng::console().take()) lines.push_back(std::regex_replace(l, std::regex(R"(\(\d+\))"), "(T)"));
    ASSERT_GE(lines.size(), 4u);
    // The removals are logged against document order: the third hook's line comes before the
    // second's. The plain id mobvista appears as "mobvista_disabled", a name that the provider set
    // does not have, and that is how its hook gets removed.
    EXPECT_EQ(lines[0], "LIB_ADS_V2 (T): removing hook due to no provider lib: interstitial mobvista_disabled");
    EXPECT_EQ(lines[1], "LIB_ADS_V2 (T): removing hook due to banners disabled: banner admob");
    EXPECT_EQ(lines[2], "ROAD MAP:    [interstitial] => {");
    EXPECT_EQ(lines[3], "ROAD MAP:        [hooks] => {");
}

}  // namespace
