// The contract suite of the adapter template (the networks instantiate it in their own files).
#include "tests/lib_ads/adapter_contract.hpp"

#include "engine/log.hpp"
#include "engine/runtime.hpp"

using eng::Value;

namespace adapter_contract {

void AdapterContract::SetUp() {
    const Network& n = GetParam();
    start(n.target, /*debug=*/true);
    plugin = std::make_shared<eng::SimulatedPlugin>();
    eng::install_plugin(n.plugin, plugin);
    adapter = n.make();
    ASSERT_EQ(adapter->native_side(), lib_ads::NetworkAdapter::Side::plugin);
    ASSERT_TRUE(adapter->init);
    adapter->init(n.init_params);
    for (auto name : {"interstitial_event", "video_event", "banner_event", "panel_event", "native_ad_event"})
        eng::rt().events.add(name, std::function<void(const Value&)>([this](const Value& e) { events_.push_back(e); }));
    take_analytics();
}

void AdapterContract::emit(const std::string& type, const std::string& status, const std::string& provider) {
    eng::Plugin::emit(GetParam().event_name,
                      Value::record({{"provider", provider.empty() ? GetParam().provider : provider},
                                     {"type", type},
                                     {"status", status},
                                     {"info", "no fill"}}));
}

std::vector<Value> AdapterContract::take_events() { return std::exchange(events_, {}); }

std::vector<std::string> AdapterContract::take_analytics() {
    // The analytics filter writes every action it is given to the debug log as JSON.
    std::vector<std::string> out;
    const std::string mark = "): log: ";
    for (const auto& line : eng::console().take()) {
        auto at = line.find(mark);
        if (line.rfind("LIB_ADS_UTILS", 0) != 0 || at == std::string::npos) continue;
        Value r = eng::parse_json(line.substr(at + mark.size()));
        if (r["category"] == Value("ads_" + GetParam().provider)) out.push_back(r["action"].as_text());
    }
    return out;
}

namespace {

std::string label(const Row& r) { return std::string(r.type) + "/" + r.status; }

}  // namespace

TEST_P(AdapterContract, EveryRowGivesItsAnalyticsActionAdEventAndFlag) {
    for (const Row& r : GetParam().rows) {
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
            ASSERT_EQ(events.size(), 1u) << label(r);
            Value want = Value::record({{"name", r.event}, {"action", r.action}});
            if (r.success) want.set("success", *r.success);
            if (r.info) want.set("info", "no fill");
            want.set("provider", GetParam().provider);
            Value got = events[0];
            EXPECT_EQ(got["_event"]["status"], Value(r.status)) << label(r);
            got.erase("_event");
            EXPECT_EQ(got, want) << label(r);
        }
        EXPECT_EQ(adapter->rewarded_video_preloaded, r.flag) << label(r);
    }
}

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
    if (adapter->spec().check_event) emit("interstitial", "loaded", "other_network");
    EXPECT_TRUE(take_events().empty());
    EXPECT_TRUE(take_analytics().empty());
    EXPECT_FALSE(adapter->rewarded_video_preloaded.has_value());
}

TEST_P(AdapterContract, InitOnceRegistersTheListenerOnce) {
    EXPECT_EQ(adapter->initialized, std::optional<bool>(true));
    const auto inits = plugin->calls_of("init").size();
    Value other = GetParam().init_params;
    other.set("pid", "another");
    other.set("sid", "another");
    adapter->init(other);
    adapter->init(GetParam().init_params);
    EXPECT_EQ(plugin->calls_of("init").size(), inits);
    EXPECT_EQ(eng::rt().events.count(GetParam().event_name), 1u);
    // One listener: one ad event per plug-in event.
    emit("interstitial", "closed");
    EXPECT_LE(take_events().size(), 1u);
}

}  // namespace adapter_contract
