// The title scene "menu".
#pragma once

namespace menu {

// Registers the scene with the scene manager.
void register_scene();

}  // namespace menu
