// A fresh runtime for a test: a documents folder of its own inside the build folder (named after
// the test, emptied first), a screen, its safe area and seed, a device or the simulator, an art
// folder, and, when asked, a target's settings, the session the treatment tests play with and the
// sound bank.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/audio.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/settings.hpp"
#include "frame/sounds.hpp"

namespace support {

// build/test-docs/<Suite>.<Test>-<pid>/: parallel runs and parallel tests never share it.
inline std::filesystem::path test_docs_dir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
    std::replace(name.begin(), name.end(), '/', '_');
    return std::filesystem::path(MIVORIA_BINARY_DIR) / "test-docs" / (name + "-" + std::to_string(::getpid()));
}

// The documents folder and the temporary and caches folders the files module keeps beside it.
inline void remove_test_folders(const std::filesystem::path& docs) {
    std::error_code ec;
    for (const char* suffix : {"", "-tmp", "-caches"}) std::filesystem::remove_all(docs.string() + suffix, ec);
}

struct RuntimeOptions {
    std::string target;                      // the settings of this target; "" none
    std::optional<bool> debug;               // written over the target's "debug"
    std::optional<std::string> device;       // a device of this platform ("Android", "iPhone OS"); none: the simulator
    std::optional<std::string> environment;  // written over the "simulator" or "device" above
    std::optional<eng::Value> android_api;   // written over the device's level (30) or the simulator's none
    bool sounds = false;                     // the session {music, sound on} and the sound bank loaded
    bool music = false;                      // the session's music when the bank is loaded (the bank reads it)
    int screen_w = 360, screen_h = 640;
    double safe_top = 0, safe_bottom = 0;  // the screen's safe area (content units)
    std::string res_dir;                   // an art folder of the test's own; "" the build's
    uint32_t seed = 1;
};

// A target's settings and nothing more.
inline RuntimeOptions target_options(const std::string& target) {
    RuntimeOptions o;
    o.target = target;
    return o;
}

// What the scene and mini-game tests play in: the "calvina" settings, the session and the sounds,
// on a screen and a seed.
inline RuntimeOptions play_options(int screen_w = 360, int screen_h = 640, uint32_t seed = 1) {
    RuntimeOptions o;
    o.target = "calvina";
    o.sounds = true;
    o.screen_w = screen_w;
    o.screen_h = screen_h;
    o.seed = seed;
    return o;
}

// Resets the runtime as asked and returns the documents folder (made, and empty).
inline std::string fresh_runtime(const RuntimeOptions& o) {
    const std::filesystem::path docs = test_docs_dir();
    remove_test_folders(docs);
    std::filesystem::create_directories(docs);
    eng::RuntimeConfig cfg;
    cfg.docs_dir = docs.string();
    cfg.screen_w = o.screen_w;
    cfg.screen_h = o.screen_h;
    cfg.seed = o.seed;
    cfg.safe_top = o.safe_top;
    cfg.safe_bottom = o.safe_bottom;
    cfg.res_dir = o.res_dir;
    if (o.device) {
        cfg.platform.platform = *o.device;
        cfg.platform.environment = "device";
        cfg.platform.android_api = 30;
    }
    if (o.environment) cfg.platform.environment = *o.environment;
    if (o.android_api) cfg.platform.android_api = *o.android_api;
    eng::Runtime::reset(cfg);
    auto& g = frame::globals();
    if (!o.target.empty()) g.kavuro_settings = frame::load_settings(o.target);
    if (o.debug) frame::kavuro_settings().set("debug", *o.debug);
    if (o.sounds) {
        g.session = eng::Value::record({{"music", o.music}, {"sound", true}});
        sounds::load();
        eng::audio().take_log();
    }
    eng::console().take();
    return docs.string();
}

// The fixture: fresh(...) as often as a test likes; the runtime and the folders go at the end.
struct RuntimeTest : ::testing::Test {
    std::string docs;
    void fresh(const RuntimeOptions& o) { docs = fresh_runtime(o); }
    void TearDown() override {
        eng::Runtime::reset();
        if (!docs.empty()) remove_test_folders(docs);
    }
};

}  // namespace support
