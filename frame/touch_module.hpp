// A short coloured ripple where a touch landed: a fading disc and two widening rings.
#pragma once
#include <array>
#include <optional>

namespace touch_module {

// x, y default to the content area's centre, size to 30, colour to (1, 130/255, 1).
void start(std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt, double size = 30,
           std::optional<std::array<double, 3>> colour = std::nullopt);

}  // namespace touch_module
