// Values print as JSON in test failures.
#pragma once
#include <ostream>

#include "engine/value.hpp"

namespace eng {
inline void PrintTo(const Value& v, std::ostream* os) { *os << to_json(v); }
}  // namespace eng
