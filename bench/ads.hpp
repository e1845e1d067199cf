// The ad library as the benchmarks run it: a debug run on "play" in the simulator with the
// simulated networks (force_simulated_ads: AdMob's adapter a stub that answers each load 2 s
// later and shows a simulated full-screen ad), its settings document already cached in the
// documents folder, every maker's host on a closed loopback port (nothing leaves the machine;
// the services' requests fail at once, alike with the library on and off). The library off is
// the same run with showAds false, so that the two differ by the ad library alone.
#pragma once
#include <string>

#include "app/options.hpp"
#include "engine/display.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "engine/value.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_simulated.hpp"
#include "lib_ads/lib_ads_v2.hpp"

namespace bench_ads {

// Interstitials at both places of the game, from AdMob's stub alone (s 1: the run's first
// request may show), a second between two ads (tba) and a cap no run reaches, so that every
// patient can be followed by one; refreshed every six hours (uh).
inline constexpr const char* kSettings = R"({
  "c": "bench", "cc": "00", "eu": "0", "d": "2026-12-27", "ts": "2026-12-27 00:00:00", "a": "mivoria", "u": "1",
  "uh": "6", "h": "play_button, new_patient", "tba": "1",
  "s": {"play": [
    {"p": "admob", "pid": "ca-app-pub-0000000000000000~0000000001", "sid": "ca-app-pub-0000000000000000/0000000001",
     "tid": "", "ty": "interstitial", "pr": 1, "cap": 1000, "v": "3", "t": "60", "s": 1, "f": 0, "par": "", "mid": 0,
     "fpe": 0, "we": ""}
  ]}
})";

// The document cached and the data file saying it was fetched this second, in the documents
// folder of the runtime now current (before the game starts).
inline void cache_settings() {
    utils::saveTable(eng::parse_json(kSettings), lib_ads::kSettingsFile);
    utils::saveTable(eng::Value::record({{"last_update", double(eng::rt().wall_seconds())}}), lib_ads::kDataFile);
}

// The game's options: "play", a debug run with the simulated networks, the hosts on loopback
// port 1 (closed), the ad library on or off.
inline app::Options play_options(bool ads) {
    app::Options o;
    o.target = "play";
    o.server_scheme = "http://";
    o.server_host = "127.0.0.1:1";
    o.sets = {{"debug", "true"}, {"force_simulated_ads", "true"}, {"showAds", ads ? "true" : "false"}};
    return o;
}

// Right after the game's start call, before the core's init: a debug run asks for the document
// at every start whatever the data file says; with the refresh rule off it starts from the cache
// alone, as a release run with a fresh data file does.
inline void use_cached_settings() {
    lib_ads::set_debug_params(eng::Value::record({{"get_remote_settings_disabled", true}}));
}

// Every simulated ad open closed by a tap on its close mark, as a player closes it; how many.
inline int close_ads() {
    int closed = 0;
    while (!simulated_ads::module().open.empty()) {
        auto ad = simulated_ads::module().open.back();
        if (!ad->close_mark) break;
        eng::Bounds b = ad->close_mark->content_bounds();
        const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        eng::stage().touch(eng::TouchPhase::Began, x, y, 7);
        eng::stage().touch(eng::TouchPhase::Ended, x, y, 7);
        if (!ad->ended) break;
        ++closed;
    }
    return closed;
}

}  // namespace bench_ads
