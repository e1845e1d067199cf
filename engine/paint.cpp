#include "engine/render.hpp"

namespace eng {

bool Renderer::draw_paint(const DisplayObject&, const Affine&, float) { return false; }

}  // namespace eng
