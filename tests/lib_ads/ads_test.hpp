// The ad library's tests start from a fresh runtime: a target's settings, a device or the
// simulator, and a documents folder inside the build folder that goes with the test.
#pragma once
#include <string>

#include "frame/globals.hpp"
#include "tests/frame/value_print.hpp"
#include "tests/support/runtime.hpp"

namespace ads_test {

struct AdsTest : support::RuntimeTest {
    void start(const std::string& target, bool debug = false, bool device = true) {
        support::RuntimeOptions o;
        o.target = target;
        o.debug = debug;
        if (device) o.device = target == "itunes" ? "iPhone OS" : "Android";
        fresh(o);
    }
    static eng::Value& settings() { return frame::kavuro_settings(); }
};

}  // namespace ads_test
