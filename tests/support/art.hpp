// The built art (res/ of the build) that a test program's tests touch and look at. Without it
// such a test cannot mean anything: it fails, naming what is missing, rather than skipping or
// crashing at a picture that is not there.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/runtime.hpp"
#include "engine/stage.hpp"

namespace support {

inline std::string art_root() {
    eng::Runtime::reset();
    std::string root = eng::stage().resource_root();
    eng::Runtime::reset();
    return root;
}

inline bool art_built(const std::string& root) {
    return std::filesystem::is_directory(std::filesystem::path(root) / "images");
}

inline std::string no_art_message(const std::string& root) {
    return "the built art is missing (no images/ in " + root +
           "): build the whole project (its art step renders res/) before running these tests";
}

// Registered once per test program whose tests need the art: every test of the program fails
// with the message when it is missing.
class ArtBuilt : public ::testing::Environment {
  public:
    void SetUp() override {
        const std::string root = art_root();
        ASSERT_TRUE(art_built(root)) << no_art_message(root);
    }
};

}  // namespace support
