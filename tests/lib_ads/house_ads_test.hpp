// What the house-ads tests share: a fresh runtime on a target (an Android device by default, a
// 320 x 480 screen), a documents folder of the test's own inside the build folder, the fixtures
// of tests/fixtures/house_ads, and the events the module sends.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/settings.hpp"
#include "tests/frame/value_print.hpp"

namespace house_ads_test {

namespace fs = std::filesystem;

inline std::string fixture_path(const std::string& rel) {
    return std::string(MIVORIA_SOURCE_DIR) + "/tests/fixtures/house_ads/" + rel;
}
inline std::string read_fixture(const std::string& rel) {
    std::ifstream f(fixture_path(rel), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
inline eng::Value fixture_json(const std::string& rel) { return eng::parse_json(read_fixture(rel)); }

struct HouseAdsTest : ::testing::Test {
    std::string docs;
    std::vector<eng::Value> heard;  // ad events, KavuroAdsEvent and lib_ads_event, in order

    struct Options {
        std::string target = "play";
        std::string platform = "Android";
        std::string env = "device";
        int screen_w = 320, screen_h = 480;
        bool debug = false;
    };

    void start(const Options& o) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        docs = (fs::path(MIVORIA_BINARY_DIR) / "test-docs" / (name + "-" + std::to_string(::getpid()))).string();
        fs::remove_all(docs);
        eng::RuntimeConfig cfg;
        cfg.docs_dir = docs;
        cfg.platform.platform = o.platform;
        cfg.platform.environment = o.env;
        cfg.platform.android_api = 30;
        cfg.screen_w = o.screen_w;
        cfg.screen_h = o.screen_h;
        eng::Runtime::reset(cfg);
        frame::globals().kavuro_settings = frame::load_settings(o.target);
        frame::kavuro_settings().set("debug", o.debug);
        eng::console().take();
        heard.clear();
        for (auto n : {"interstitial_event", "KavuroAdsEvent", "lib_ads_event"})
            eng::rt().events.add(
                n, std::function<void(const eng::Value&)>([this](const eng::Value& e) { heard.push_back(e); }));
    }
    void start() { start(Options{}); }
    void TearDown() override {
        eng::Runtime::reset();
        if (!docs.empty()) fs::remove_all(docs);
    }

    // The fixture pictures (and their "-hd" twins) copied into the cache folder.
    void cache_fixture_images() {
        eng::make_folder("xpcache");
        for (const auto& e : fs::directory_iterator(fixture_path("images")))
            fs::copy_file(e.path(), fs::path(docs) / "xpcache" / e.path().filename(),
                          fs::copy_options::overwrite_existing);
    }
    // The events of one name.
    std::vector<eng::Value> of(const std::string& name) const {
        std::vector<eng::Value> out;
        for (const auto& e : heard)
            if (e["name"].as_text() == name) out.push_back(e);
        return out;
    }
    // The statuses of the module's own events, in order.
    std::vector<std::string> statuses() const {
        std::vector<std::string> out;
        for (const auto& e : of("KavuroAdsEvent")) out.push_back(e["status"].as_text());
        return out;
    }
};

}  // namespace house_ads_test
