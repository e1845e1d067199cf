// The InMobi adapter: exactly the base table through the contract suite, init with the account id
// of the build settings (none: no native init and a debug line), the pid on every call that needs
// one, and the banner functions the plug-in may lack.
#include <gtest/gtest.h>

#include <tuple>

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_inmobi.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/panel_presses.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;
using lib_ads_inmobi::InMobiAdapter;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::args_of;
using adapter_contract::functions;
using adapter_contract::take_logs;

// Checks the InMobi adapter against a simulated plug-in: what init sends, which calls carry a
// unit's pid, and what happens when an id or a plug-in function is absent. The status table runs
// through the shared contract suite, and the remaining tests use a fixture with one ready-made
// unit record. Two sources of ids meet here: the account id comes from the build settings at init,
// the pid from the record given to each load or show. Recorded calls add up within a test, so the
// order of calls and assertions matters.
const std::string kPlugin = "plugin.kavuro.lib_ads.inmobi";

// Supplies the contract suite with the table, the plug-in's name and the parameters for init.
adapter_contract::Network inmobi_network() {
    adapter_contract::Network n;
    n.name = "InMobi";
    n.target = "play";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_inmobi::make()); };
    n.init_params = Value::record({{"pid", "1500000001"}});
    n.event_name = "InMobiEvent";
    n.provider = "inmobi";
    // The plug-in's opened is what this network reports when an interstitial appears, and it comes
    // out as interstitial_displayed in the displayed phase. A rewarded ending other than finished
    // carries false.
    n.rows = {
        {"interstitial", "loaded", "interstitial_loaded", "interstitial_event", "preload", true},
        {"interstitial", "noads", "interstitial_noads", "interstitial_event", "preload", false, true},
        {"interstitial", "opened", "interstitial_displayed", "interstitial_event", "displayed"},
        {"interstitial", "closed", "interstitial_closed", "interstitial_event", "closed"},
        {"interstitial", "clicked", "interstitial_clicked", ""},
        {"banner", "loaded", "banner_loaded", "banner_event", "show", true},
        {"banner", "noads", "banner_noads", "banner_event", "show", false},
        {"banner", "clicked", "banner_clicked", ""},
        {"rewardedVideo", "loaded", "rewarded_loaded", "video_event", "preload", true, false, true},
        {"rewardedVideo", "noads", "rewarded_noads", "video_event", "preload", false, false, false},
        {"rewardedVideo", "show_video_started", "rewarded_displayed", "video_event", "displayed"},
        {"rewardedVideo", "show_video_finished", "rewarded_finished", "video_event", "playback_ended", true},
        {"rewardedVideo", "show_video_error", "rewarded_error", "video_event", "playback_ended", false},
        {"rewardedVideo", "show_video_aborted", "rewarded_aborted", "video_event", "playback_ended", false},
        {"rewardedVideo", "clicked", "rewarded_clicked", ""},
    };
    // Since opened already stands for the display, a status displayed must be dropped, or one show
    // could be reported twice. A rewarded video ends by finished, error or aborted, so cancelled
    // and closed are dropped as well.
    n.ignored = {{"interstitial", "displayed"},
                 {"rewardedVideo", "show_video_cancelled"},
                 {"rewardedVideo", "closed"},
                 {"native_ad", "loaded"}};
    return n;
}

// One parameter, so the contract tests run once for InMobi.
INSTANTIATE_TEST_SUITE_P(InMobi, AdapterContract, ::testing::Values(inmobi_network()), adapter_contract::network_name);

struct InMobi : adapter_contract::NetworkTest {
    std::shared_ptr<InMobiAdapter> a;
    // The record a caller passes to loads and shows; pid names the ad unit. It is const because
    // the tests share its value and build a separate record for the case without pid.
    const Value hook = Value::record({{"p", "inmobi"}, {"pid", "1500000001"}});

    // The script describes the simulated plug-in, for example which functions it has. Left out, it
    // is an empty value and made_on() uses its ordinary plug-in.
    void make(const std::string& target = "play", const Value& script = Value()) {
        a = made_on(target, kPlugin, lib_ads_inmobi::make, script);
    }
};

TEST_F(InMobi, IsTheRegistrysInMobiAdapter) {
    start("itunes");
    auto rec = lib_ads::load_adapter("inmobi");
    ASSERT_TRUE(rec);
    for (auto m : {"init", "load_interstitial", "show_interstitial", "load_banner", "hide_banner",
                   "load_rewarded_video", "show_rewarded_video", "is_rewarded_video_ready", "onSystemEvent", "test"})
        EXPECT_TRUE(lib_ads::offers(*rec, m)) << m;
    // destroy_banner is absent, so code that works on several networks has to ask offers() before
    // calling it. The other two are plug-in command names and not adapter functions.
    for (auto m : {"destroy_banner", "load_video", "show_video"}) EXPECT_FALSE(lib_ads::offers(*rec, m)) << m;
}

// Adds a bool parameter to the fixture, which TEST_P needs for GetParam(). Tests written for
// InMobi itself are not repeated for it.
struct InMobiGdpr : InMobi, ::testing::WithParamInterface<bool> {};

TEST_P(InMobiGdpr, InitPassesTheAccountTheConsentAndTheRequestAsANumber) {
    make("itunes");
    // Both consent values are set before init(), which reads them from the shared state.
    lib_ads_utils::state().gdpr_request = GetParam();
    lib_ads_utils::state().gdpr_consent = true;
    a->init(Value::record());
    a->init(Value::record());
    const Value account = settings()["inmobi_account_id"];
    // Stops the test if the settings hold no full account id, as the comparisons after it would
    // then say little about init.
    ASSERT_EQ(account.as_text().size(), 32u);
    // The request goes as a number and the consent as a boolean: with the parameter true the list
    // is the account, true, 1, true; with false the third value is 0. Two init() calls leave one
    // entry.
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({account, true, GetParam() ? 1 : 0, true})});
    auto logs = take_logs("LIB_ADS_INMOBI", "inmobi");
    EXPECT_TRUE(logs.wrote(GetParam() ? "gdpr: 1" : "gdpr: 0"));
    EXPECT_TRUE(logs.wrote("age restricted: true"));
    // The repeated init() is not counted either: analytics has a single init.
    EXPECT_EQ(logs.analytics, std::vector<std::string>{"init"});
}

// Bool() yields false and true, so the request is tested as 0 and as 1.
INSTANTIATE_TEST_SUITE_P(Request, InMobiGdpr, ::testing::Bool());

TEST_F(InMobi, WithoutAnAccountIdThereIsNoNativeInit) {
    make();
    // Erased after make(), which brings the settings in, and before init(), which looks for the
    // id.
    settings().erase("inmobi_account_id");
    a->init(Value::record());
    EXPECT_TRUE(args_of(*plug, "init").empty());
    // The adapter still counts as initialised and listens for events; the native call alone is
    // left out.
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    EXPECT_EQ(eng::rt().events.count("InMobiEvent"), 1u);
    EXPECT_TRUE(
        take_logs("LIB_ADS_INMOBI", "").wrote("no inmobi_account_id in the build settings: InMobi is not initialised"));
}

TEST_F(InMobi, ThePidGoesOnLoadsShowsAndReadiness) {
    make();
    // No status is emitted and no answer scripted at first, so these calls show what passes
    // without a loaded ad.
    a->load_interstitial(hook);
    a->show_interstitial(hook);
    a->load_banner(hook);
    a->show_banner();
    a->hide_banner();
    a->load_rewarded_video(hook);
    a->show_rewarded_video(hook);
    EXPECT_EQ(args_of(*plug, "show_interstitial"), std::vector<Value>{Value::list({"1500000001"})})
        << "handed on with nothing loaded";
    // The record names no position, so the banner goes to top.
    EXPECT_EQ(args_of(*plug, "load_banner"), std::vector<Value>{Value::list({"1500000001", "top"})});
    // The refused rewarded show left exactly one readiness question. This has to be checked before
    // the next show, which asks again and would add a second entry.
    EXPECT_EQ(args_of(*plug, "is_video_loaded"), std::vector<Value>{Value::list({"1500000001"})});
    EXPECT_TRUE(args_of(*plug, "show_video").empty());
    // With a positive answer the same call goes through, so a rewarded show depends on the
    // plug-in's reply while an interstitial show does not.
    plug->set_result("is_video_loaded", true);
    a->show_rewarded_video(hook);
    EXPECT_EQ(args_of(*plug, "show_video"), std::vector<Value>{Value::list({"1500000001"})});
    // Without pid nothing reaches the plug-in, and the loads log nothing.
    const size_t calls = plug->calls().size();
    take_logs("", "");
    const Value bare = Value::record({{"p", "inmobi"}});
    a->load_interstitial(bare);
    a->load_banner(bare);
    a->load_rewarded_video(bare);
    a->show_interstitial(bare);
    // Without a pid the answer is false at once; the unchanged call count below proves that the
    // plug-in was not asked.
    EXPECT_FALSE(a->is_rewarded_video_ready(bare));
    EXPECT_EQ(plug->calls().size(), calls);
    // The interstitial show is still logged, although it went no further without its pid.
    EXPECT_EQ(take_logs("", "inmobi").analytics, std::vector<std::string>{"interstitial_show"});
}

TEST_F(InMobi, BannerFunctionsThePluginLacksAreNoted) {
    // The script lists init as the one function, so the three banner functions are missing from
    // this plug-in.
    make("play", eng::parse_json(R"({"functions": {"init": {}}})"));
    a->load_banner(hook);
    a->show_banner();
    a->hide_banner();
    auto logs = take_logs("LIB_ADS_INMOBI", "");
    for (auto line : {"load_banner not implemented", "show_banner not implemented", "hide_banner not implemented"})
        EXPECT_TRUE(logs.wrote(line)) << line;
    // The missing functions leave log lines only. No event goes out, so a caller waiting for a
    // banner event hears nothing.
    EXPECT_TRUE(heard.empty());
}

// The sample parameters with a second interstitial and a second rewarded unit.
Value with_second_units() {
    // The second units use the first ones' keys with _2 added. The panel shows its second blocks
    // when these keys are present, and the pids here must match those expected in the button test.
    return panel_presses::sample_with(
        "play", "inmobi",
        {{"interstitial_params_2", Value::record({{"p", "inmobi"}, {"pid", "1500000002"}})},
         {"rewarded_video_params_2", Value::record({{"p", "inmobi"}, {"pid", "1500000004"}})}});
}

TEST_F(InMobi, ThePanelsColumnWithAndWithoutTheSecondUnits) {
    using L = std::vector<panel_kit::Label>;
    // Three blocks, 25 between buttons and 50 between blocks: the interstitials end at 115 and the
    // rewarded block starts at 165.
    const L one = {{"Init", 75, 15},
                   {"Load interstitial", 75, 65},
                   {"Show interstitial", 75, 90},
                   {"Interstitial ready", 75, 115},
                   {"Load Rewarded", 75, 165},
                   {"Show Rewarded", 75, 190},
                   {"Rewarded Ready", 75, 215}};
    // A second block stands directly after the first of its kind and pushes the rest down. Its
    // three buttons take 25 + 25 + 50 = 100, so Load Rewarded moves from 165 to 265.
    const L two = {{"Init", 75, 15},
                   {"Load interstitial", 75, 65},
                   {"Show interstitial", 75, 90},
                   {"Interstitial ready", 75, 115},
                   {"Load interstitial 2", 75, 165},
                   {"Show interstitial 2", 75, 190},
                   {"Interstitial ready 2", 75, 215},
                   {"Load Rewarded", 75, 265},
                   {"Show Rewarded", 75, 290},
                   {"Rewarded Ready", 75, 315},
                   {"Load Rewarded 2", 75, 365},
                   {"Show Rewarded 2", 75, 390},
                   {"Rewarded Ready 2", 75, 415}};
    const Value both = with_second_units();
    struct Case {
        Value params;
        L labels;
    };
    // Each case gets a new adapter and its own parameters before the panel is built, so the second
    // column owes nothing to the first.
    for (const Case& c : {Case{panel_kit::sample_params(), one}, Case{both, two}}) {
        make();
        panel_kit::use_params(c.params);
        take_logs("", "");
        const auto group = a->test(10, 20);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->x, 10);
        EXPECT_EQ(group->y, 20);
        EXPECT_EQ(panel_kit::labels(group), c.labels);
        // Building the panel names no id.
        EXPECT_EQ(take_logs("LIB_ADS_INMOBI", "").debug, std::vector<std::string>{"Generate test buttons"});
    }
}

TEST_F(InMobi, ThePanelsButtonsAndThePluginCallsTheyMake) {
    using panel_presses::call;
    const Value params = with_second_units();
    const Value& entry = params["play"]["inmobi"];
    // The first units' pids are read from the sample, so they follow it if it changes.
    const Value inter = entry["interstitial_params"]["pid"], rewarded = entry["rewarded_video_params"]["pid"];
    // These repeat the pids written in with_second_units() and must be changed together with them.
    const Value inter2 = "1500000002", rewarded2 = "1500000004";
    // Shorthand for a plug-in call whose one argument is a pid, the form shared by the load, show
    // and readiness calls below.
    const auto with = [](const char* fn, const Value& pid) { return call(fn, Value::list({pid})); };
    make();  // the build settings, for the account id
    // No consent or request has been set here, so init is expected with false and 0 after the
    // account id.
    std::vector<panel_presses::Press> rows = {
        {"Init", {call("init", Value::list({settings()["inmobi_account_id"], false, 0, true}))}},
    };
    // Builds the same six rows for both units; the suffix turns Load Rewarded into Load Rewarded
    // 2. It is a std::string because a literal plus a character pointer would not compile.
    for (const auto& [suffix, i, r] :
         {std::tuple{std::string(), inter, rewarded}, std::tuple{std::string(" 2"), inter2, rewarded2}}) {
        rows.push_back({"Load interstitial" + suffix, {with("load_interstitial", i)}});
        // The interstitial show goes straight to the plug-in, while the rewarded show below first
        // asks is_video_loaded for the same pid.
        rows.push_back({"Show interstitial" + suffix, {with("show_interstitial", i)}});
        rows.push_back(
            {"Interstitial ready" + suffix, {with("is_interstitial_loaded", i)}, "interstitial ready: true"});
        rows.push_back({"Load Rewarded" + suffix, {with("load_video", r)}});
        rows.push_back({"Show Rewarded" + suffix, {with("is_video_loaded", r), with("show_video", r)}});
        rows.push_back({"Rewarded Ready" + suffix, {with("is_video_loaded", r)}, "video ready: true"});
    }
    // The helper receives the set-up as a function and reads the plug-in through another, so it
    // sees the one that the latest make() left in place.
    panel_presses::expect_presses(
        rows, "LIB_ADS_INMOBI",
        [&] {
            make();
            // Both answers must be true: the readiness rows expect it in the log, and Show
            // Rewarded would otherwise stop after its question.
            plug->set_result("is_interstitial_loaded", true);
            plug->set_result("is_video_loaded", true);
            panel_kit::use_params(params);
            return a->test(0, 0);
        },
        [&]() -> const eng::SimulatedPlugin& { return *plug; });
}

}  // namespace
