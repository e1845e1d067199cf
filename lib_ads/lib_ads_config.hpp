// The enabled-networks document: per store, which ad networks this build may use (provider id ->
// true or false). The core reads it once, when it loads, to fix its provider set. The text keeps
// the trailing comma after its last store, which the JSON reader accepts.
#pragma once
#include <string_view>

namespace lib_ads_config {

std::string_view text();

}  // namespace lib_ads_config
