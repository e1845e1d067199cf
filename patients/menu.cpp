#include "patients/menu.hpp"

#include "engine/scene.hpp"

namespace menu {

namespace {
// The title scene's own content comes with the game flow; until then it is an empty scene.
class MenuScene : public eng::Scene {};
}  // namespace

void register_scene() {
    eng::scenes().register_scene("menu", [] { return std::make_shared<MenuScene>(); });
}

}  // namespace menu
