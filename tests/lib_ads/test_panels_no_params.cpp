// The adapters' debug panels without the debug parameter module's record for the target: no
// panel, and one debug line under the adapter's own tag that says why.
#include <gtest/gtest.h>

#include <string>

#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/lib_ads_settings_test.hpp"
#include "tests/lib_ads/adapter_contract.hpp"
#include "tests/lib_ads/test_panel_kit.hpp"

using eng::Value;

namespace {

struct PanelsWithoutParams : adapter_contract::NetworkTest {};

TEST_F(PanelsWithoutParams, NoGroupAndALineUnderTheAdaptersTag) {
    struct Network {
        const char* id;
        const char* tag;
    };
    const Network networks[] = {{"adcolony", "LIB_ADS_ADCOLONY"},   {"applovin", "LIB_ADS_APPLOVIN"},
                                {"avocarrot", "LIB_ADS_AVOCARROT"}, {"chartboost", "LIB_ADS_CHARTBOOST"},
                                {"fyber", "LIB_ADS_FYBER"},         {"huawei", "LIB_ADS_HUAWEI"},
                                {"inmobi", "LIB_ADS_INMOBI"}};
    // No setting, a file that is not there, and a file without a record for this target.
    Value other_target = Value::record({{"itunes", panel_kit::sample_params()["itunes"]}});
    for (const auto& missing : {std::string("no setting"), std::string("no file"), std::string("no record")}) {
        for (const Network& n : networks) {
            SCOPED_TRACE(missing + " " + n.id);
            start("play", /*debug=*/true);
            if (missing == "no file") settings().set(lib_ads::settings_test::kSetting, "no_such_params.json");
            if (missing == "no record") panel_kit::use_params(other_target);
            const auto adapter = lib_ads::load_adapter(n.id);
            ASSERT_TRUE(adapter && adapter->test);
            adapter_contract::take_logs("", "");
            EXPECT_EQ(adapter->test(0, 0), nullptr);
            EXPECT_TRUE(adapter_contract::take_logs(n.tag, "").wrote("no test parameters for play"));
        }
    }
}

}  // namespace
