// The Windows host bridge: the events the host hears, and the native library's face that maps
// the adapters' commands onto them.
#include <gtest/gtest.h>

#include "engine/runtime.hpp"
#include "lib_ads/lib_kavuro_win.hpp"
#include "tests/lib_ads/ads_test.hpp"

using eng::Value;

namespace {

struct KavuroWin : ads_test::AdsTest {
    std::vector<Value> host;  // {name, fields} of every event sent, in order
    void SetUp() override {
        start("windows", true);
        eng::rt().events.observer = [this](std::string_view name, const Value& e) {
            Value fields = e;
            fields.erase("name");
            host.push_back(Value::list({Value(name), fields}));
        };
    }
    std::vector<Value> take() { return std::exchange(host, {}); }
    static Value sent(const char* name, Value fields = Value::record()) { return Value::list({name, fields}); }
};

TEST_F(KavuroWin, EachRequestIsOneEventForTheHost) {
    struct Case {
        std::function<void()> call;
        std::vector<Value> events;
    };
    const Case cases[] = {
        {[] { lib_kavuro_win::loadAdmob("unit-1", "test"); },
         {sent("showAdMobBanner", Value::record({{"ad_unit_id", "unit-1"}, {"ad_mode", "test"}}))}},
        {[] { lib_kavuro_win::loadAdmob("show", "test"); }, {sent("unhideAdMobBanner")}},
        {[] { lib_kavuro_win::loadAdmob("hide"); }, {sent("hideAdMobBanner")}},
        {[] { lib_kavuro_win::loadAdmob("destroy"); }, {sent("removeAdMobBanner")}},
        {[] { lib_kavuro_win::remove_banner(); }, {sent("removeAdMobBanner")}},
        {[] { lib_kavuro_win::loadAdmob("on_pause", "test"); }, {}},
        {[] { lib_kavuro_win::loadAdmob("on_resume"); }, {}},
        {[] { lib_kavuro_win::loadChartboost(); }, {}},
        {[] { lib_kavuro_win::loadAdmobInterstitial("unit-2", "production"); },
         {sent("showAdMobInterstitial", Value::record({{"ad_unit_id", "unit-2"}, {"ad_mode", "production"}}))}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        cases[i].call();
        EXPECT_EQ(take(), cases[i].events) << i;
    }
}

TEST_F(KavuroWin, TheNativeLibraryMapsTheAdaptersCommands) {
    auto lib = lib_kavuro_win::native_library();
    for (auto entry : {"Admob", "Chartboost", "Fyber"}) EXPECT_TRUE(lib->offers(entry)) << entry;
    EXPECT_FALSE(lib->offers("loadAdmob"));
    std::vector<Value> answers;
    auto ask = [&](const char* entry, const char* command) {
        lib->call(entry, {command, "", "", "", "", [&](const Value& v) { answers.push_back(v); }});
    };

    lib->call("Admob", {"load_banner", "banner-1", "test", "no", "", "", "top"});
    lib->call("Admob", {"hide_banner"});
    lib->call("Admob", {"show_banner"});
    lib->call("Admob", {"on_pause"});
    lib->call("Admob", {"on_destroy"});
    EXPECT_EQ(take(), (std::vector<Value>{
                          sent("showAdMobBanner", Value::record({{"ad_unit_id", "banner-1"}, {"ad_mode", "test"}})),
                          sent("hideAdMobBanner"), sent("unhideAdMobBanner"), sent("removeAdMobBanner")}));

    // Nothing loaded yet: not loaded, and a show asks the host for nothing.
    ask("Admob", "isLoaded");
    lib->call("Admob", {"show_interstitial"});
    EXPECT_TRUE(take().empty());
    // The host loads and shows in one request: a load is answered as loaded at once, and the show
    // sends the request for that unit, once.
    lib->call("Admob", {"load_interstitial", "unit-2", "production", "child_directed", ""});
    EXPECT_EQ(take(), std::vector<Value>{sent(
                          "AdmobEvent",
                          Value::record({{"provider", "admob"}, {"type", "interstitial"}, {"status", "loaded"}}))});
    ask("Admob", "isLoaded");
    lib->call("Admob", {"show_interstitial"});
    lib->call("Admob", {"show_interstitial"});
    EXPECT_EQ(take(), std::vector<Value>{sent("showAdMobInterstitial",
                                              Value::record({{"ad_unit_id", "unit-2"}, {"ad_mode", "production"}}))});
    // The host has no rewarded videos, no Chartboost and no Fyber: answers are false, nothing is sent.
    ask("Admob", "isVideoLoaded");
    lib->call("Admob", {"load_video", "unit-3", "test", "", ""});
    lib->call("Admob", {"show_video"});
    EXPECT_EQ(lib->call("Chartboost", {"isLoaded"}), Value(false));
    for (auto c : {"load", "show", "on_pause", "on_resume", "destroy"}) lib->call("Chartboost", {c});
    for (auto c : {"init", "load_interstitial", "create_banner", "load_video", "destroy_banner"})
        lib->call("Fyber", {c});
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(answers, (std::vector<Value>{Value(false), Value(true), Value(false)}));
}

}  // namespace
