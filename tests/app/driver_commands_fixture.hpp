// A fresh runtime and a headless driver for tests of driver commands, with a folder of the test's
// own in the build tree for the script files a command reads.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/driver.hpp"
#include "engine/runtime.hpp"

class DriverCommandsTest : public ::testing::Test {
  protected:
    explicit DriverCommandsTest(const std::string& name)
        : dir(std::filesystem::path(MIVORIA_BINARY_DIR) / "test-out" / (name + "-" + std::to_string(::getpid()))) {}

    // What must be in place before the driver starts (recorders that replace the real back-ends).
    virtual void before_driver() {}

    void SetUp() override {
        std::filesystem::create_directories(dir);
        eng::Runtime::reset();
        before_driver();
        d = std::make_unique<app::Driver>(eng::Screen::headless());
    }
    void TearDown() override {
        d.reset();
        eng::Runtime::reset();
        std::filesystem::remove_all(dir);
    }
    eng::Value run(const std::string& line) {
        bool quit = false;
        return eng::parse_json(d->execute(line, quit));
    }
    std::string file(const char* name, const char* text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }

    std::filesystem::path dir;
    std::unique_ptr<app::Driver> d;
};
