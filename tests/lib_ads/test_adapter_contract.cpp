// The contract suite of the adapter template (the networks instantiate it in their own files).
#include "tests/lib_ads/adapter_contract.hpp"

#include "engine/log.hpp"
#include "engine/net.hpp"
#include "engine/runtime.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"

using eng::Value;

namespace adapter_contract {

// The simulated plug-in is installed before make() builds the adapter, so the adapter finds it
// from the start. The listeners come after init, and the closing take_analytics() empties the
// console, so a test body begins without log lines left by init. A failed ASSERT here ends SetUp,
// and GoogleTest then skips the test body.
void AdapterContract::SetUp() {
    const Network& n = GetParam();
    start(n.target, /*debug=*/true);
    plugin = std::make_shared<eng::SimulatedPlugin>();
    eng::install_plugin(n.plugin, plugin);
    adapter = n.make();
    ASSERT_EQ(adapter->native_side(), lib_ads::NetworkAdapter::Side::plugin);
    ASSERT_TRUE(adapter->init);
    adapter->init(n.init_params);
    // All five ad events are heard, not just the one a row names, so an event sent under a second
    // name as well shows up as one too many.
    for (auto name : {"interstitial_event", "video_event", "banner_event", "panel_event", "native_ad_event"})
        eng::rt().events.add(name, std::function<void(const Value&)>([this](const Value& e) { events_.push_back(e); }));
    take_analytics();
}

// An empty provider stands for the network's own. The info text is "no fill" for each event, so
// the row test can tell rows that pass info on from rows that must drop it.
void AdapterContract::emit(const std::string& type, const std::string& status, const std::string& provider) {
    eng::Plugin::emit(GetParam().event_name,
                      Value::record({{"provider", provider.empty() ? GetParam().provider : provider},
                                     {"type", type},
                                     {"status", status},
                                     {"info", "no fill"}}));
}

// Hands over what was heard so far and leaves an empty list, so the next row sees only its own
// events.
std::vector<Value> AdapterContract::take_events() { return std::exchange(events_, {}); }

// The empty tag switches off the collection of debug messages. The whole console is consumed all
// the same, so a test that also needs the debug lines must call take_logs() itself, once, and read
// both lists from it.
std::vector<std::string> AdapterContract::take_analytics() { return take_logs("", GetParam().provider).analytics; }

std::vector<Value> args_of(const eng::SimulatedPlugin& p, std::string_view fn) {
    std::vector<Value> out;
    for (const auto& c : p.calls_of(fn)) out.push_back(c["args"]);
    return out;
}

std::vector<std::string> functions(const eng::SimulatedPlugin& p) {
    std::vector<std::string> out;
    for (const auto& c : p.calls()) out.push_back(c["function"].as_text());
    return out;
}

// Compares the whole message after the tag, not a part of it.
bool Logs::wrote(std::string_view message) const {
    for (const auto& d : debug)
        if (d == message) return true;
    return false;
}

// Sorts one reading of the console into two lists: debug messages under the given tag, and
// analytics actions of the given provider. A line is tested for both, so with the tag
// "LIB_ADS_UTILS" an analytics line lands in each list.
Logs take_logs(std::string_view tag, std::string_view provider) {
    // The analytics filter writes every action it is given to the debug log as JSON.
    Logs logs;
    // For the provider "kidoz" the category is "ads_kidoz"; analytics of other categories are
    // passed over below.
    const std::string mark = "): log: ", category = "ads_" + std::string(provider);
    for (const auto& line : eng::console().take()) {
        // The " (" after the tag keeps a tag from matching a longer one: "LIB_ADS" does not take
        // lines that begin "LIB_ADS_KIDOZ (".
        if (!tag.empty() && line.rfind(std::string(tag) + " (", 0) == 0) {
            auto at = line.find("): ");
            // Skips the three characters of "): ", so "LIB_ADS_KIDOZ (x): after loaded" gives
            // "after loaded".
            if (at != std::string::npos) logs.debug.push_back(line.substr(at + 3));
        }
        auto at = line.find(mark);
        if (line.rfind("LIB_ADS_UTILS", 0) != 0 || at == std::string::npos) continue;
        Value r = eng::parse_json(line.substr(at + mark.size()));
        if (r["category"] == Value(category)) logs.analytics.push_back(r["action"].as_text());
    }
    return logs;
}

// A nil script gives a plug-in with default behaviour. With an empty name the plug-in is still
// created, so plug is usable, but it is not installed, which lets a test run a network whose
// plug-in is absent.
void NetworkTest::with_plugin(const std::string& target, const std::string& plugin_name, const Value& script) {
    start(target, /*debug=*/true);
    plug = script.is_nil() ? std::make_shared<eng::SimulatedPlugin>() : std::make_shared<eng::SimulatedPlugin>(script);
    if (!plugin_name.empty()) eng::install_plugin(plugin_name, plug);
    heard.clear();
}

void NetworkTest::listen() {
    for (auto name : {"interstitial_event", "video_event", "banner_event", "panel_event", "native_ad_event"})
        eng::rt().events.add(name, std::function<void(const Value&)>([this](const Value& e) { heard.push_back(e); }));
}

// Runs the ad core from saved files: the settings and data files are written first, because
// lib_ads::load() comes right after them. The after_load callback runs between the load and the
// first step of the clock, which is the place to change state before timed work begins.
void NetworkTest::run_core(const Value& doc, double ms, const std::function<void()>& after_load) {
    settings().set("web_host", "127.0.0.1:8765");
    eng::use_scripted_transport();
    frame::session() = Value::record();
    Value d = doc;
    // A document that brings its own "uh" keeps it; the default only fills a gap.
    if (!d.has("uh")) d.set("uh", "6");
    utils::saveTable(d, lib_ads::kSettingsFile);
    // The stored time lies nine seconds in the past: at a wall clock of 1000 it is 1000 + 1 - 10 =
    // 991.
    utils::saveTable(Value::record({{"last_update", double(eng::rt().wall_seconds() + 1) - 10}}), lib_ads::kDataFile);
    lib_ads::load();
    if (after_load) after_load();
    eng::rt().advance(ms);
}

void NetworkTest::emit(std::string_view event_name, std::string_view provider, std::string_view type,
                       std::string_view status, const Value& info) {
    Value e = Value::record({{"provider", provider}, {"type", type}, {"status", status}});
    if (!info.is_nil()) e.set("info", info);
    eng::Plugin::emit(event_name, e);
}

namespace {

std::string label(const Row& r) { return std::string(r.type) + "/" + r.status; }

}  // namespace

// Sends each listed row once and checks its three results separately: the analytics action, the ad
// event and the preloaded flag. An empty string in a row's analytics or event means that nothing
// of that kind may appear.
TEST_P(AdapterContract, EveryRowGivesItsAnalyticsActionAdEventAndFlag) {
    for (const Row& r : GetParam().rows) {
        // Cleared for each row, so that a row which leaves the flag alone is told apart from one
        // that sets it to false.
        adapter->rewarded_video_preloaded.reset();
        emit(r.type, r.status);
        auto analytics = take_analytics();
        if (*r.analytics)
            EXPECT_EQ(analytics, std::vector<std::string>{r.analytics}) << label(r);
        else
            EXPECT_TRUE(analytics.empty()) << label(r);
        auto events = take_events();
        if (!*r.event) {
            EXPECT_TRUE(events.empty()) << label(r);
        } else {
            // Fatal on purpose, since events[0] is read below.
            ASSERT_EQ(events.size(), 1u) << label(r);
            Value want = Value::record({{"name", r.event}, {"action", r.action}});
            // A row without a success value expects the field to be missing altogether, not false.
            if (r.success) want.set("success", *r.success);
            if (r.info) want.set("info", "no fill");
            want.set("provider", GetParam().provider);
            Value got = events[0];
            EXPECT_EQ(got["_event"]["status"], Value(r.status)) << label(r);
            // The ad event carries the plug-in's event in "_event". Once its status is checked it
            // is removed, and the rest is compared as a whole, so an unexpected extra field fails
            // too.
            got.erase("_event");
            EXPECT_EQ(got, want) << label(r);
        }
        EXPECT_EQ(adapter->rewarded_video_preloaded, r.flag) << label(r);
    }
}

// The reverse of the row test, which walks the expected list and cannot notice a surplus row in
// the adapter. This one walks the adapter's own table.
TEST_P(AdapterContract, TheTableHoldsNoOtherRow) {
    for (const auto& row : adapter->spec().mapping.rows()) {
        bool listed = false;
        for (const Row& r : GetParam().rows) listed = listed || (row.type == r.type && row.status == r.status);
        EXPECT_TRUE(listed) << row.type << "/" << row.status;
    }
}

TEST_P(AdapterContract, OtherStatusesTypesAndProvidersGiveNothing) {
    auto pairs = GetParam().ignored;
    pairs.insert(pairs.end(), {{"interstitial", "exploded"}, {"unknown", "loaded"}, {"", ""}});
    for (const auto& [type, status] : pairs) emit(type, status);
    // Only a network that checks the event's provider must ignore a foreign one; with check_event
    // off such an event is taken as its own.
    if (adapter->spec().check_event) emit("interstitial", "loaded", "other_network");
    EXPECT_TRUE(take_events().empty());
    EXPECT_TRUE(take_analytics().empty());
    EXPECT_FALSE(adapter->rewarded_video_preloaded.has_value());
}

TEST_P(AdapterContract, InitOnceRegistersTheListenerOnce) {
    EXPECT_EQ(adapter->initialized, std::optional<bool>(true));
    // Counted after the init in SetUp and compared later, instead of expecting a fixed number, as
    // networks may differ in how they call the plug-in.
    const auto inits = plugin->calls_of("init").size();
    Value other = GetParam().init_params;
    // Changed ids must not bring about a second start either; the call after it repeats the first
    // parameters.
    other.set("pid", "another");
    other.set("sid", "another");
    adapter->init(other);
    adapter->init(GetParam().init_params);
    EXPECT_EQ(plugin->calls_of("init").size(), inits);
    EXPECT_EQ(eng::rt().events.count(GetParam().event_name), 1u);
    // One listener: one ad event per plug-in event.
    emit("interstitial", "closed");
    // At most one, not exactly one: a network whose table has no row for interstitial/closed gives
    // none, while a second listener would give two.
    EXPECT_LE(take_events().size(), 1u);
}

}  // namespace adapter_contract

// --- The template's own pieces, for the networks that edit them ---------------------------------

namespace {

using lib_ads::AdAction;
using lib_ads::AdEventName;
using lib_ads::Mapping;
using lib_ads::MappingRow;
using lib_ads::NetworkAdapter;

TEST(AdapterMapping, EditsActOnTheRowsTheyName) {
    int after = 0;
    Mapping m = Mapping::base();
    // The edits apply in sequence and find rows by their current status, so a step that follows a
    // rename has to use the new status. The rename with a fourth argument replaces the analytics
    // action as well.
    m.only_types({"interstitial", "rewardedVideo"})
        .rename("interstitial", "opened", "displayed")
        .rename("rewardedVideo", "show_video_aborted", "show_video_cancelled", "rewarded_cancelled")
        .drop("rewardedVideo", "clicked")
        .without_info("interstitial", "noads")
        .without_flags("rewardedVideo")
        .add(lib_ads::mapping_row("interstitial", "show_interstitial_error", "interstitial_error",
                                  AdEventName::interstitial, AdAction::closed))
        .after("interstitial", "loaded", [&](NetworkAdapter&, const lib_ads::PluginEvent&) { ++after; })
        .rename("banner", "loaded", "ignored");  // a row the table no longer holds: nothing
    // The one drop and the one add cancel out, so this is also the number of rows that only_types
    // leaves.
    EXPECT_EQ(m.rows().size(), 12u);
    EXPECT_FALSE(m.find("banner", "loaded"));
    EXPECT_FALSE(m.find("native_ad", "loaded"));
    EXPECT_FALSE(m.find("interstitial", "opened"));
    ASSERT_TRUE(m.find("interstitial", "displayed"));
    EXPECT_EQ(m.find("interstitial", "displayed")->analytics, "interstitial_displayed");
    ASSERT_TRUE(m.find("rewardedVideo", "show_video_cancelled"));
    EXPECT_EQ(m.find("rewardedVideo", "show_video_cancelled")->analytics, "rewarded_cancelled");
    EXPECT_FALSE(m.find("rewardedVideo", "clicked"));
    EXPECT_FALSE(m.find("interstitial", "noads")->info);
    EXPECT_EQ(m.find("rewardedVideo", "loaded")->flag, MappingRow::Flag::keep);
    EXPECT_EQ(m.find("interstitial", "show_interstitial_error")->action, AdAction::closed);
    EXPECT_TRUE(m.find("interstitial", "loaded")->after);
    // add replaces a row of the same (type, status).
    m.add(lib_ads::mapping_row("interstitial", "loaded", "x", std::nullopt));
    EXPECT_EQ(m.rows().size(), 12u);
    // The replacing row was made with no event, so it gives the analytics action "x" and no ad
    // event.
    EXPECT_FALSE(m.find("interstitial", "loaded")->event);
}

struct Template : ads_test::AdsTest {};

// A spec with several rules set at once: events of any provider accepted, the native library on
// "itunes", an extra argument for SetDebugMode, and a step after banner/loaded that leaves a trace
// in the debug log.
lib_ads::NetworkSpec test_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "kidoz";
    s.tag = "LIB_ADS_KIDOZ";
    s.event_name = "KidozEvent";
    s.dump_title = "KIDOZ ADS EVENT:";
    s.check_event = false;
    s.native.plugin_name = "plugin.kavuro.kidoz.other";
    s.native.on_itunes = lib_ads::NativeRules::Itunes::kavuro_lib;
    s.native.debug_mode_extra = {Value(false)};
    s.mapping = Mapping::base().after(
        "banner", "loaded", [](NetworkAdapter& a, const lib_ads::PluginEvent& e) { a.debug("after " + e.status); });
    return s;
}

TEST_F(Template, RulesNamesStepsAndAnEventOfAnyProvider) {
    start("play", true);
    auto plug = std::make_shared<eng::SimulatedPlugin>();
    eng::install_plugin("plugin.kavuro.kidoz.other", plug);
    NetworkAdapter a(test_spec());
    EXPECT_EQ(a.native_side(), NetworkAdapter::Side::plugin);
    ASSERT_EQ(plug->calls_of("SetDebugMode").size(), 1u);
    // The second argument is the spec's debug_mode_extra, appended after the debug switch.
    EXPECT_EQ(plug->calls_of("SetDebugMode")[0]["args"], Value::list({true, false}));
    bool native = false;
    EXPECT_TRUE(a.init_once([&] { native = true; }));
    // The second callback would turn native back to false, so the check below shows that it never
    // ran.
    EXPECT_FALSE(a.init_once([&] { native = false; }));
    EXPECT_TRUE(native);
    std::vector<Value> heard;
    eng::rt().events.add("banner_event",
                         std::function<void(const Value&)>([&](const Value& e) { heard.push_back(e); }));
    eng::console().take();
    eng::Plugin::emit("KidozEvent", Value::record({{"provider", "someone"}, {"type", "banner"}, {"status", "loaded"}}));
    ASSERT_EQ(heard.size(), 1u);
    // The event came from "someone", yet the ad event names the spec's own provider.
    EXPECT_EQ(heard[0]["provider"], Value("kidoz"));
    bool stepped = false;
    for (const auto& l : eng::console().take())
        stepped = stepped || (l.find("LIB_ADS_KIDOZ") == 0 && l.find("after loaded") != std::string::npos);
    EXPECT_TRUE(stepped);

    // On "itunes" this network takes the native library, which it reads at each call.
    start("itunes", true);
    // The plug-in is installed here too, so has_plugin() is false because of the spec's rule for
    // "itunes" and not because the plug-in is absent.
    eng::install_plugin("plugin.kavuro.kidoz.other", plug);
    NetworkAdapter b(test_spec());
    EXPECT_EQ(b.native_side(), NetworkAdapter::Side::kavuro_lib);
    EXPECT_FALSE(b.has_plugin());
    EXPECT_TRUE(b.lib("Kidoz", {"load"}).is_nil());  // no library set: nothing
    auto lib = std::make_shared<eng::SimulatedPlugin>(eng::parse_json(R"({"functions": {"Kidoz": {"result": 7}}})"));
    eng::install_plugin(eng::plugin_names::kKavuroLib, lib);
    EXPECT_EQ(b.lib("Kidoz", {"load"}), Value(7));
    EXPECT_TRUE(b.lib("Admob", {"load"}).is_nil());  // an entry the library lacks
    // Of the three lib() calls only the second reached a function: the first had no library and
    // the third no matching entry.
    EXPECT_EQ(lib->calls().size(), 1u);
}

}  // namespace
