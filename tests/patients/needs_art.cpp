// Every test of this program plays on or looks at the built art.
#include "tests/support/art.hpp"

namespace {
[[maybe_unused]] ::testing::Environment* const art = ::testing::AddGlobalTestEnvironment(new support::ArtBuilt);
}  // namespace
