// The design area inside the screen: clamps the screen origin to its top-left corner on screens
// larger than it and covers what lies beyond it with black bars.
#pragma once
#include "engine/value.hpp"

namespace lib_overlay {

struct DesignArea {
    double W, H, L, T, R, B;
};
// The design area for the current settings and content orientation.
DesignArea design_area();
// The same for a given content size and settings record (portrait when w <= h).
DesignArea design_area_for(double content_w, double content_h, const eng::Value& settings);
// Loading it does all its work, once: the origin floor and the bars (made on the stage, above
// scenes), which follow every resize of the screen.
void load();

}  // namespace lib_overlay
