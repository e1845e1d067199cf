// The ad library's tests start from a fresh runtime: a target's settings, a device or the
// simulator, and a documents folder inside the build folder that goes with the test.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/settings.hpp"
#include "tests/frame/value_print.hpp"

namespace ads_test {

struct AdsTest : ::testing::Test {
    std::string docs;

    void start(const std::string& target, bool debug = false, bool device = true) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        docs = (std::filesystem::path(MIVORIA_BINARY_DIR) / "test-docs" / (name + "-" + std::to_string(::getpid())))
                   .string();
        std::filesystem::remove_all(docs);
        eng::RuntimeConfig cfg;
        cfg.docs_dir = docs;
        if (device) {
            cfg.platform.platform = target == "itunes" ? "iPhone OS" : "Android";
            cfg.platform.environment = "device";
            cfg.platform.android_api = 30;
        }
        eng::Runtime::reset(cfg);
        frame::globals().kavuro_settings = frame::load_settings(target);
        frame::kavuro_settings().set("debug", debug);
        eng::console().take();
    }
    void TearDown() override {
        eng::Runtime::reset();
        if (!docs.empty()) std::filesystem::remove_all(docs);
    }
    static eng::Value& settings() { return frame::kavuro_settings(); }
};

}  // namespace ads_test
