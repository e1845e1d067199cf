#include "engine/display.hpp"

namespace eng {

void cancel_object_tweens(DisplayObject*) {}

}  // namespace eng
