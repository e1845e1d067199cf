// The house ads' debug test panel: init, load, show and readiness with the ids of the test
// parameters' "kavuro" entry.
#include <string>

#include "frame/utils.hpp"
#include "lib_ads/lib_ads_kavuro.hpp"
#include "lib_ads/test_panel.hpp"

namespace lib_ads_kavuro {

using eng::Value;

eng::GroupPtr test(double x, double y) {
    auto debug = [](std::string_view m) { utils::debug_log("LIB_ADS_KAVURO", m); };
    debug("Generate test buttons");
    auto params = lib_ads::panel_params("kavuro", debug);
    if (!params) return nullptr;
    const Value interstitial_params = (*params)["interstitial_params"];
    lib_ads::TestPanel p(x, y);
    p.button("Init", [interstitial_params] { init(interstitial_params); });
    p.gap();
    p.button("Load interstitial", [interstitial_params] { load_interstitial(interstitial_params); });
    p.button("Show interstitial", [interstitial_params] { show_interstitial(interstitial_params); });
    p.button("Interstitial ready", [debug] {
        const bool ready = is_interstitial_loaded();
        debug(std::string("interstitial ready: ") + (ready ? "true" : "false"));
    });
    return p.group();
}

}  // namespace lib_ads_kavuro
