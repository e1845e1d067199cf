// The AdMob adapter: its status table through the contract suite, its three native paths, init
// once, banners, rewarded readiness, native ads and system events.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/adapters/lib_ads_admob.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "tests/lib_ads/adapter_contract.hpp"

using eng::Value;
using lib_ads::NetworkAdapter;
using lib_ads_admob::AdmobAdapter;
using Side = NetworkAdapter::Side;

namespace {

using adapter_contract::AdapterContract;
using adapter_contract::Row;

// The contract suite and the fixture below both use this name: the simulated plug-in is installed
// under it, and the adapter has to look it up under the same name for a call to be recorded.
const std::string kPlugin = "plugin.kavuro.lib_ads.admob";

// Describes AdMob to the shared contract suite. A row starts with the type and status of an
// "AdmobEvent" answer and later gives the event that must come out, its action and its success
// value. An empty event name, as in the "clicked" rows, means the status sends no event. The
// ignored pairs must not be handled like rows, so a status added to the adapter needs a row here.
adapter_contract::Network admob_network() {
    adapter_contract::Network n;
    n.name = "Admob";
    n.target = "play";
    n.plugin = kPlugin;
    n.make = [] { return std::shared_ptr<NetworkAdapter>(lib_ads_admob::make()); };
    n.init_params = Value::record({{"pid", "ca-app-pub-1/2"}, {"sid", "ca-app-pub-1~3"}, {"tid", ""}});
    n.event_name = "AdmobEvent";
    n.provider = "admob";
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
        {"native_ad", "loaded", "", "native_ad_event", "preload", true},
        {"native_ad", "noads", "", "native_ad_event", "preload", false, true},
        {"native_ad", "opened", "", "native_ad_event", "displayed"},
        {"native_ad", "closed", "", "native_ad_event", "closed"},
        {"native_ad", "clicked", "", ""},
    };
    // Statuses other networks use for the same moments.
    n.ignored = {{"interstitial", "displayed"}, {"rewardedVideo", "show_video_cancelled"},
                 {"rewardedVideo", "opened"},   {"rewardedVideo", "closed"},
                 {"init", "success"},           {"panelView", "loaded"}};
    return n;
}

// One network value runs the whole contract once; network_name supplies the readable suffix of the
// test names.
INSTANTIATE_TEST_SUITE_P(Admob, AdapterContract, ::testing::Values(admob_network()), adapter_contract::network_name);

// The arguments of every call of fn, in order.
std::vector<Value> args_of(const eng::SimulatedPlugin& p, std::string_view fn) {
    // One element per call, so a comparison with a vector checks the number of calls, their order
    // and their arguments at once. An empty result means that fn was not called.
    std::vector<Value> out;
    for (const auto& c : p.calls_of(fn)) out.push_back(c["args"]);
    return out;
}
// Names of all calls in order, whatever the function. Used where a test must show that nothing
// else reached the plug-in.
std::vector<std::string> functions(const eng::SimulatedPlugin& p) {
    std::vector<std::string> out;
    for (const auto& c : p.calls()) out.push_back(c["function"].as_text());
    return out;
}

// Fixture for one adapter on one native path. A test calls with_plugin or with_lib first, or start
// and then make, because `a` is empty until make runs. hook carries a pid, which the loads need,
// and serves for rewarded and native ads too. heard collects the events the adapter sends out and
// is not cleared when a test switches path.
struct Admob : ads_test::AdsTest {
    std::shared_ptr<eng::SimulatedPlugin> plug, lib;
    std::shared_ptr<AdmobAdapter> a;
    std::vector<Value> heard;
    const Value hook = Value::record({{"p", "admob"}, {"pid", "unit-1"}, {"ty", "interstitial"}});

    // The plug-in path (a plug-in offering every function unless a script is given).
    void with_plugin(const std::string& target, const Value& script = Value(), eng::RuntimeConfig cfg = {}) {
        start(target, true);
        // The configuration is applied only when it has a top inset; a test that changes just the
        // screen size must set safe_top as well.
        if (cfg.safe_top != 0) restart(cfg);
        settings().set("ads_test_mode", false);
        plug =
            script.is_nil() ? std::make_shared<eng::SimulatedPlugin>() : std::make_shared<eng::SimulatedPlugin>(script);
        eng::install_plugin(kPlugin, plug);
        // The adapter comes last: it picks its native side and may already call SetDebugMode while
        // it is made, so the plug-in and the settings have to be in place.
        make();
    }
    // The native library's path: the premium build has no plug-in, the library is set.
    void with_lib(const std::string& target, bool enterprise = false) {
        // The plug-in is not installed here, so the library is what the adapter finds. Test mode
        // is on, which is why the expected commands below carry "test" rather than "production".
        start(target, true);
        settings().set("velmoEnterprise", enterprise);
        settings().set("ads_test_mode", true);
        lib = std::make_shared<eng::SimulatedPlugin>();
        eng::install_plugin(eng::plugin_names::kKavuroLib, lib);
        make();
    }
    // Restarts the runtime with another configuration in the middle of a set-up. The settings are
    // held across the reset and put back, the documents directory stays the test's own, and the
    // console is emptied so that later log checks do not see the lines of the restart.
    void restart(eng::RuntimeConfig cfg) {
        Value keep = settings();
        cfg.docs_dir = docs;
        eng::Runtime::reset(cfg);
        frame::globals().kavuro_settings = keep;
        eng::console().take();
    }
    // Makes the adapter and listens for its four outgoing events. All four feed the one list, so
    // heard keeps the order across ad types.
    void make() {
        a = lib_ads_admob::make();
        for (auto n : {"interstitial_event", "video_event", "banner_event", "native_ad_event"})
            eng::rt().events.add(n, std::function<void(const Value&)>([this](const Value& e) { heard.push_back(e); }));
    }
    // Plays the native side's answer. It carries no "info" field; a test that needs one emits the
    // event itself. The adapter registers its listener in init, so call that first.
    void answer(const std::string& type, const std::string& status) {
        eng::Plugin::emit("AdmobEvent", Value::record({{"provider", "admob"}, {"type", type}, {"status", status}}));
    }
    // Takes the console's lines, so a second call sees only what was logged since the first, even
    // when the first one found its text.
    bool logged(const std::string& text) {
        for (const auto& l : eng::console().take())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

// No plug-in is installed by this test, so what the record offers comes from the adapter and not
// from the plug-in's functions. Plain videos and panels must be reported as not offered.
TEST_F(Admob, IsTheRegistrysAdmobAdapter) {
    start("play");
    auto rec = lib_ads::load_adapter("admob");
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->provider, "admob");
    for (auto m : {"init", "load_interstitial", "show_interstitial", "load_banner", "hide_banner", "destroy_banner",
                   "load_rewarded_video", "show_rewarded_video", "is_rewarded_video_ready", "onSystemEvent", "test"})
        EXPECT_TRUE(lib_ads::offers(*rec, m)) << m;
    for (auto m : {"load_video", "show_video", "load_panel", "show_panel", "hide_panel"})
        EXPECT_FALSE(lib_ads::offers(*rec, m)) << m;
}

// --- The native side -----------------------------------------------------------------------------

struct NativePath {
    const char* target;
    // The three inputs of the rule: the velmoEnterprise setting and which of the two native
    // modules is installed.
    bool enterprise, plugin_installed, lib_installed;
    // The side alone does not tell where a load goes: Side::kavuro_lib stands for both the library
    // and the Windows bridge, so the destination is a field of its own.
    Side side;
    const char* load_goes_to;  // "plugin", "lib", "bridge" or "nothing"
};

struct AdmobNative : Admob, ::testing::WithParamInterface<NativePath> {};

// Sets the scene by hand instead of through with_plugin or with_lib, since a case may install both
// modules, one or neither. Everything is in place before make, then one init, load and show run on
// whichever side was picked.
TEST_P(AdmobNative, TheFirstRuleThatHoldsPicksTheSide) {
    const NativePath& c = GetParam();
    start(c.target, true);
    settings().set("velmoEnterprise", c.enterprise);
    settings().set("ads_test_mode", true);
    // Both objects exist even when they are not installed, so the checks below can query them in
    // every case; one that is not installed simply has no calls.
    plug = std::make_shared<eng::SimulatedPlugin>();
    lib = std::make_shared<eng::SimulatedPlugin>();
    if (c.plugin_installed) eng::install_plugin(kPlugin, plug);
    if (c.lib_installed) eng::install_plugin(eng::plugin_names::kKavuroLib, lib);
    std::vector<Value> host;
    // The observer sees events by name and keeps the requests to the host. The search is
    // case-sensitive: "showAdMobInterstitial" matches, while the plug-in's own "AdmobEvent" does
    // not.
    eng::rt().events.observer = [&](std::string_view name, const Value&) {
        if (name.find("AdMob") != std::string_view::npos) host.push_back(Value(name));
    };
    make();
    EXPECT_EQ(a->native_side(), c.side);
    a->init(Value::record({{"pid", "unit-1"}, {"sid", "app-1"}}));
    a->load_interstitial(hook);
    a->show_interstitial(hook);
    const std::string to = c.load_goes_to;
    EXPECT_EQ(args_of(*plug, "load_interstitial").size(), to == "plugin" ? 1u : 0u);
    // The library gets the load as a command and then only the isLoaded question from the show.
    // Nobody answers the callback here, so no show command follows.
    const std::vector<Value> want_lib =
        to == "lib" ? std::vector<Value>{Value::list({"load_interstitial", "unit-1", "test", "child_directed", ""}),
                                         Value::list({"isLoaded", "", "", "", "", "<callback>"})}
                    : std::vector<Value>{};
    EXPECT_EQ(args_of(*lib, "Admob"), want_lib);
    if (to == "bridge") {
        // The host loads and shows in one request: the unit counts as loaded, the show asks for it.
        EXPECT_EQ(host, std::vector<Value>{Value("showAdMobInterstitial")});
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0]["action"], Value("preload"));
        EXPECT_EQ(heard[0]["success"], Value(true));
    } else {
        // Elsewhere a load sends no event by itself; events come from native answers, and this
        // test gives none.
        EXPECT_TRUE(host.empty());
        EXPECT_TRUE(heard.empty());
    }
    // Holds on every side, because no rewarded video was loaded or reported.
    EXPECT_FALSE(a->is_rewarded_video_ready());
}

// The columns are target, velmoEnterprise, plug-in installed, library installed. Compare the two
// "itunes" rows, which have both modules: with velmoEnterprise true the plug-in wins, with false
// the library does. The "calvina" row with a plug-in but no library ends at none, so an installed
// plug-in is not enough by itself.
INSTANTIATE_TEST_SUITE_P(
    Rules, AdmobNative,
    ::testing::Values(NativePath{"itunes", true, true, true, Side::plugin, "plugin"},
                      NativePath{"play", true, true, false, Side::plugin, "plugin"},
                      NativePath{"amazon", true, true, false, Side::plugin, "plugin"},
                      // The Windows rule comes before the plug-in rules and ignores velmoEnterprise.
                      NativePath{"windows", true, true, false, Side::kavuro_lib, "bridge"},
                      NativePath{"windows", false, false, false, Side::kavuro_lib, "bridge"},
                      // No plug-in: the native library when it is set, else nothing.
                      NativePath{"calvina", false, true, true, Side::kavuro_lib, "lib"},
                      NativePath{"itunes", false, true, true, Side::kavuro_lib, "lib"},
                      NativePath{"play", true, false, true, Side::kavuro_lib, "lib"},
                      NativePath{"calvina", false, true, false, Side::none, "nothing"},
                      NativePath{"play", true, false, false, Side::none, "nothing"}));

// Only make has run, so the single recorded call belongs to the making of the adapter, before any
// init.
TEST_F(Admob, TheDebugModeIsSetOnceAtLoadWhenOffered) {
    with_plugin("play");
    EXPECT_EQ(functions(*plug), std::vector<std::string>{"SetDebugMode"});
    // The argument is true although with_plugin has switched ads_test_mode off.
    EXPECT_EQ(args_of(*plug, "SetDebugMode"), std::vector<Value>{Value::list({true})});
    // A plug-in without it is not asked.
    with_plugin("play", eng::parse_json(R"({"functions": {"init": {}}})"));
    // The script offers init alone, so the adapter has to look before it calls. The second
    // with_plugin made a new plug-in, and its list starts empty.
    EXPECT_TRUE(plug->calls().empty());
}

// --- Init ------------------------------------------------------------------------------------------

TEST_F(Admob, InitOnceWithTheAppIdTheGdprFlagsAndTheTestDevices) {
    with_plugin("play");
    // Set before init, which passes the GDPR flags on as arguments after the app id.
    lib_ads_utils::state().gdpr_consent = true;
    a->init(Value::record({{"pid", "unit-1"}, {"sid", "app-1"}, {"tid", ""}}));
    // The app id is the record's sid. The pid names an ad unit and is not part of this call.
    EXPECT_EQ(args_of(*plug, "init"), std::vector<Value>{Value::list({"app-1", true, false})});
    EXPECT_EQ(args_of(*plug, "set_test_devices"), std::vector<Value>{Value::list({lib_ads_utils::get_test_devices()})});
    // Pins the length of the device list; a change to the list has to change this number too.
    EXPECT_EQ(a->test_devices().size(), 128u);
    // The second init is dropped as a whole, even with another sid. The listener count stays at
    // one, so an answer is not turned into two events.
    a->init(Value::record({{"sid", "app-2"}}));
    EXPECT_EQ(args_of(*plug, "init").size(), 1u);
    EXPECT_EQ(eng::rt().events.count("AdmobEvent"), 1u);
}

// The record has no sid, so the plug-in is not called, yet the adapter marks itself initialised.
// The later init with a valid sid is then ignored: callers must have the ids ready the first time.
TEST_F(Admob, AFirstInitWithoutIdsUsesUpTheOneInitialisation) {
    with_plugin("play");
    a->init(Value::record());
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    EXPECT_TRUE(args_of(*plug, "init").empty());
    EXPECT_EQ(eng::rt().events.count("AdmobEvent"), 1u);
    a->init(Value::record({{"sid", "app-1"}}));
    EXPECT_TRUE(args_of(*plug, "init").empty());
    // The listener works all the same.
    answer("interstitial", "loaded");
    EXPECT_EQ(heard.size(), 1u);
}

// Nothing is installed, so the side is none. The listener does not depend on it, and an answer
// still becomes an event.
TEST_F(Admob, WithoutANativeSideInitStillRegistersTheListener) {
    start("calvina", true);
    make();
    a->init(Value::record({{"sid", "app-1"}}));
    EXPECT_EQ(eng::rt().events.count("AdmobEvent"), 1u);
    answer("banner", "noads");
    ASSERT_EQ(heard.size(), 1u);
    // The answer had no info, and the event leaves the key out instead of carrying an empty one.
    EXPECT_FALSE(heard[0].has("info"));
}

// --- Interstitials ---------------------------------------------------------------------------------

TEST_F(Admob, AnInterstitialShowsOnlyWhenThePluginHasOneLoaded) {
    with_plugin("play");
    a->init(Value::record({{"sid", "app-1"}}));
    a->load_interstitial(Value::record({{"p", "admob"}}));  // no pid: nothing at all
    EXPECT_TRUE(args_of(*plug, "load_interstitial").empty());
    a->load_interstitial(hook);
    EXPECT_EQ(args_of(*plug, "load_interstitial"), std::vector<Value>{Value::list({"unit-1"})});
    // The show first asks is_interstitial_loaded. The simulated plug-in has no result set for it
    // yet, which counts as not loaded, so the show goes no further.
    a->show_interstitial(hook);
    EXPECT_TRUE(args_of(*plug, "show_interstitial").empty());
    plug->set_result("is_interstitial_loaded", true);
    a->show_interstitial(hook);
    EXPECT_EQ(args_of(*plug, "show_interstitial").size(), 1u);
    EXPECT_TRUE(heard.empty());  // the adapter sends no event of its own
}

// The library answers through a callback, so the show is split in two: the isLoaded question now,
// the show command when the answer is true. Neither a load nor an init is needed for the question.
TEST_F(Admob, OnTheNativeLibraryTheShowWaitsForTheLoadedAnswer) {
    with_lib("play");
    a->show_interstitial(hook);
    auto callbacks = lib->last_callbacks("Admob");
    ASSERT_EQ(callbacks.size(), 1u);
    // A false answer ends there: the one recorded command is still the question.
    callbacks[0](Value(false));
    EXPECT_EQ(args_of(*lib, "Admob").size(), 1u);
    // The same callback is called again with true, and only now does the show command go out.
    callbacks[0](Value(true));
    EXPECT_EQ(args_of(*lib, "Admob").back(), Value::list({"show_interstitial"}));
}

// With init as its only function the plug-in lacks everything else. Each call must end in a log
// line, without reaching the plug-in and without failing.
TEST_F(Admob, AMissingPluginFunctionIsALogLineAndNotReady) {
    with_plugin("play", eng::parse_json(R"({"functions": {"init": {}}})"));
    a->init(Value::record({{"sid", "app-1"}}));
    // Drops the lines of the set-up and of init, so that the lines read below come from the calls
    // under test.
    eng::console().take();
    a->load_interstitial(hook);
    a->show_interstitial(hook);
    a->load_banner(hook);
    a->destroy_banner();
    EXPECT_FALSE(a->is_rewarded_video_ready());
    a->show_rewarded_video(hook);
    a->load_native_ad(hook);
    a->show_native_ad();
    std::vector<std::string> lines;
    // Keeps the lines that begin with the adapter's tag and cuts each after its first "): ", which
    // leaves the bare message for an exact comparison.
    for (auto& l : eng::console().take())
        if (l.rfind("LIB_ADS_ADMOB", 0) == 0) lines.push_back(l.substr(l.find("): ") + 3));
    // Each message has to be present; their order and further lines do not matter.
    for (auto want :
         {"plug-in has no load_interstitial", "plug-in has no is_interstitial_loaded", "plug-in has no load_banner",
          "admob.destroy_banner not implemented", "plug-in has no is_video_loaded",
          "load_native_ad: no native ads implementation", "show_native_ad: no native ads implementation"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
    EXPECT_EQ(functions(*plug), std::vector<std::string>{"init"});
}

// --- Banners ---------------------------------------------------------------------------------------

TEST(AdmobTopInset, RoundsToAMillionthBeforeTheCeiling) {
    // The scale is 0.55 here, so an inset of 63 pixels is 34.65 content units, and dividing back
    // does not give exactly 63 in floating point.
    const double scale = 704.0 / 1280;
    // Checks the example itself: without an error above 63 the next line would prove nothing about
    // the rounding.
    EXPECT_GT(63 * scale / scale, 63.0);  // the quotient lands a hair above 63
    // A plain ceiling would turn that tiny excess into 64. Rounding to a millionth first removes
    // it, while a real fraction such as 63.5 still goes up to 64.
    EXPECT_EQ(lib_ads_admob::top_inset_pixels(63 * scale, scale), 63);
    EXPECT_EQ(lib_ads_admob::top_inset_pixels(63.5 * scale, scale), 64);
    // The inset is divided by the scale: 24 / 0.5 = 48.
    EXPECT_EQ(lib_ads_admob::top_inset_pixels(24, 0.5), 48);
    EXPECT_EQ(lib_ads_admob::top_inset_pixels(0, scale), 0);
}

TEST_F(Admob, ABannerOfAHookWithoutBannerKeysTakesTheDefaults) {
    eng::RuntimeConfig cfg;
    // 2 pixels per content unit, 400 content units of visible width.
    cfg.screen_w = 800;
    cfg.screen_h = 960;
    // Also needed to make with_plugin apply this configuration at all.
    cfg.safe_top = 20;
    with_plugin("play", Value(), cfg);
    // The width is 800 pixels / 2 = 400 content units. The inset goes the other way, into pixels:
    // 20 * 2 = 40.
    const double width = 400, top = 40;
    a->load_banner(Value::record({{"pid", "banner-1"}}));
    // Only the pid was given, so the alignment "top", the size "CALCULATED", the full visible
    // width and the height 50 are all defaults.
    EXPECT_EQ(args_of(*plug, "load_banner"),
              std::vector<Value>{
                  Value::list({"banner-1", false, true, false, "top", "portrait", "CALCULATED", width, 50, top})});
    // Numbers given as text are read; a text that reads as no number falls back.
    a->load_banner(Value::record({{"pid", "banner-1"},
                                  {"yAlign", "bottom"},
                                  {"banner_size", "BANNER"},
                                  {"banner_width", "300"},
                                  {"banner_height", "wide"}}));
    // "300" is passed on as the number 300, and "wide" becomes the default 50. The top inset is
    // sent for a bottom banner too.
    EXPECT_EQ(args_of(*plug, "load_banner").back(),
              Value::list({"banner-1", false, true, false, "bottom", "portrait", "BANNER", 300, 50, top}));
}

// The inset is 20 as in the test above, but on this target the last of the ten arguments has to be
// 0.
TEST_F(Admob, OnItunesTheTopInsetIsZero) {
    eng::RuntimeConfig cfg;
    cfg.safe_top = 20;
    with_plugin("itunes", Value(), cfg);
    a->load_banner(Value::record({{"pid", "banner-1"}}));
    ASSERT_EQ(args_of(*plug, "load_banner").size(), 1u);
    EXPECT_EQ(args_of(*plug, "load_banner")[0].at(9), Value(0));
}

TEST_F(Admob, TheNativeLibraryBannerCommandByTarget) {
    with_lib("play");
    // Set after the adapter was made and still honoured, so the setting is read when a command is
    // sent. The two commands spell false differently: "no" for the banner, an empty text for the
    // interstitial.
    settings().set("child_directed", false);
    a->load_banner(Value::record({{"pid", "banner-1"}}));
    a->load_interstitial(hook);
    EXPECT_EQ(args_of(*lib, "Admob"),
              (std::vector<Value>{Value::list({"load_banner", "banner-1", "test", "no", "", "", "top"}),
                                  Value::list({"load_interstitial", "unit-1", "test", "", ""})}));
    // Starts over with a new library object, so the list compared below holds the itunes commands
    // only.
    with_lib("itunes");
    settings().set("ads_test_mode", false);
    settings().set("orientation", "landscape");
    // Here the command has another shape: landscape gives the size "smart_l", followed by two
    // zeros, where play sends empty texts and the position "top". With test mode off the mode
    // reads "production".
    a->load_banner(Value::record({{"pid", "banner-1"}, {"yAlign", "bottom"}}));
    a->show_banner();
    a->hide_banner();
    a->destroy_banner();  // nothing on this path
    EXPECT_EQ(
        args_of(*lib, "Admob"),
        (std::vector<Value>{Value::list({"load_banner", "banner-1", "production", "child_directed", "smart_l", 0, 0}),
                            Value::list({"show_banner"}), Value::list({"hide_banner"})}));
}

// --- Rewarded videos -------------------------------------------------------------------------------

TEST_F(Admob, RewardedReadinessFromThePluginOrTheAdaptersOwnRecord) {
    // On the plug-in path readiness is asked from the plug-in each time; rewarded_video_preloaded
    // is the adapter's own record, which a "loaded" answer sets to true.
    with_plugin("play");
    a->init(Value::record({{"sid", "app-1"}}));
    a->load_rewarded_video(hook);
    EXPECT_EQ(args_of(*plug, "load_video"), std::vector<Value>{Value::list({"unit-1"})});
    answer("rewardedVideo", "loaded");
    EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(true));
    // The plug-in's answer rules: not ready, so no show and the record stays.
    a->show_rewarded_video(hook);
    EXPECT_TRUE(args_of(*plug, "show_video").empty());
    EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(true));
    plug->set_result("is_video_loaded", true);
    a->show_rewarded_video(hook);
    EXPECT_EQ(args_of(*plug, "show_video").size(), 1u);
    // A show that went out uses up the video, so the record is cleared. A later show needs another
    // load.
    EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false));

    // On the library path there is no such question to the plug-in, and the record alone decides.
    with_lib("play");
    // An init without ids is enough here, since only the listener is needed.
    a->init(Value::record());
    EXPECT_FALSE(a->is_rewarded_video_ready());  // unset counts as not ready
    answer("rewardedVideo", "loaded");
    EXPECT_TRUE(a->is_rewarded_video_ready());
    a->load_rewarded_video(hook);  // a load on this path clears it
    EXPECT_FALSE(a->is_rewarded_video_ready());
    answer("rewardedVideo", "loaded");
    a->show_rewarded_video(hook);
    // Readiness was asked several times, yet the library saw just the load and the show: the check
    // sends no command.
    EXPECT_EQ(args_of(*lib, "Admob"),
              (std::vector<Value>{Value::list({"load_video", "unit-1", "test", "child_directed", ""}),
                                  Value::list({"show_video"})}));
    EXPECT_FALSE(a->is_rewarded_video_ready());
}

TEST_F(Admob, NativeAdsGoOutAsNativeAdEvents) {
    with_plugin("play");
    a->init(Value::record({{"sid", "app-1"}}));
    a->load_native_ad(hook);
    a->show_native_ad();
    // The unit id is followed by the same flags, alignment and orientation as a banner's, without
    // size, width, height or inset.
    EXPECT_EQ(args_of(*plug, "load_native_ad"),
              std::vector<Value>{Value::list({"unit-1", false, true, false, "top", "portrait"})});
    EXPECT_EQ(args_of(*plug, "show_native_ad").size(), 1u);
    // Emitted directly because answer sends no info, and the text has to reach the listener
    // unchanged.
    eng::Plugin::emit(
        "AdmobEvent",
        Value::record({{"provider", "admob"}, {"type", "native_ad"}, {"status", "noads"}, {"info", "no fill"}}));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["name"], Value("native_ad_event"));
    EXPECT_EQ(heard[0]["info"], Value("no fill"));
}

// --- System events ---------------------------------------------------------------------------------

TEST_F(Admob, SystemEventsOnThePluginOnlyRereadTheRewardedReadiness) {
    with_plugin("play");
    a->init(Value::record({{"sid", "app-1"}}));
    plug->set_result("is_video_loaded", true);
    // The making of the adapter and init have already made calls, so the test compares against
    // this count instead of zero.
    const auto before = plug->calls().size();
    for (auto t : {"applicationStart", "applicationSuspend", "applicationExit"})
        a->onSystemEvent(Value::record({{"type", t}}));
    EXPECT_EQ(plug->calls().size(), before);
    // Resume asks the plug-in again and stores the answer, so the record turns true without any
    // "loaded" event.
    a->onSystemEvent(Value::record({{"type", "applicationResume"}}));
    EXPECT_EQ(functions(*plug).back(), "is_video_loaded");
    EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(true));
}

// commands is the complete list expected for the event, in order; an empty list means that the
// library must not be called.
struct SystemCase {
    const char* target;
    const char* type;
    std::vector<Value> commands;
};

struct AdmobSystem : Admob, ::testing::WithParamInterface<SystemCase> {};

TEST_P(AdmobSystem, OnTheNativeLibrary) {
    const SystemCase& c = GetParam();
    with_lib(c.target);
    a->onSystemEvent(Value::record({{"type", c.type}}));
    EXPECT_EQ(args_of(*lib, "Admob"), c.commands);
}

// The readiness question is filled up with empty texts so that the callback comes sixth. A
// recorded callback shows as the text "<callback>".
const Value kAsk = Value::list({"isVideoLoaded", "", "", "", "", "<callback>"});
// Pause and resume commands go out on play only, while both targets ask for readiness on resume
// and send on_destroy on exit.
INSTANTIATE_TEST_SUITE_P(Events, AdmobSystem,
                         ::testing::Values(SystemCase{"play", "applicationStart", {}},
                                           SystemCase{"play", "applicationSuspend", {Value::list({"on_pause"})}},
                                           SystemCase{"play", "applicationResume", {Value::list({"on_resume"}), kAsk}},
                                           SystemCase{"play", "applicationExit", {Value::list({"on_destroy"})}},
                                           SystemCase{"itunes", "applicationSuspend", {}},
                                           SystemCase{"itunes", "applicationResume", {kAsk}},
                                           SystemCase{"itunes", "applicationExit", {Value::list({"on_destroy"})}}));

// The question returns nothing by itself. Until the callback runs the record stays unset, which
// differs from false: no answer has come yet.
TEST_F(Admob, TheAsynchronousReadinessStoresTheLibrarysAnswer) {
    with_lib("play");
    a->is_rewarded_video_ready_check_async();
    auto cbs = lib->last_callbacks("Admob");
    ASSERT_EQ(cbs.size(), 1u);
    EXPECT_FALSE(a->rewarded_video_preloaded.has_value());
    cbs[0](Value(true));
    EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(true));
    a->pause_admob();
    EXPECT_TRUE(logged("pause_admob false"));
}

}  // namespace

namespace {

// Leaves an isLoaded question open, lets the adapter go, and then delivers both kinds of late
// answer: the callback and the event.
TEST_F(Admob, AnswersAfterTheAdapterIsGoneAreDropped) {
    with_lib("play");
    a->init(Value::record());
    a->show_interstitial(hook);
    auto callbacks = lib->last_callbacks("Admob");
    ASSERT_EQ(callbacks.size(), 1u);
    // The test's only reference. The callback and the event listener must not keep the adapter
    // alive or use it after this point.
    a.reset();
    callbacks[0](Value(true));
    answer("interstitial", "loaded");
    EXPECT_EQ(args_of(*lib, "Admob").size(), 1u);  // no show asked for
    // The fixture's own listeners are still registered, so an empty list shows that the adapter
    // sent nothing.
    EXPECT_TRUE(heard.empty());
}

}  // namespace
