// The title scene "menu": the title art with a pet, Start (a tap on the pet works too), the music
// button, the version text and, where the build settings keep them, the privacy button and the
// cross-promotion button. Start leads to the reception, asking the ad library for an
// interstitial on the way.
#pragma once
#include <memory>

#include "engine/display.hpp"
#include "frame/lib_object.hpp"

namespace menu {

class MenuObject : public lib_object::Object {
  public:
    bool buttons_enabled = false;  // false while a press is being handled
    // The press of Start (also from the pet circle, with the Start button). Answers true.
    bool button_press(const eng::Obj& button);
    // Start's endless wait-and-wobble.
    void button_game_bounce();
    void create();
};
using MenuObjectPtr = std::shared_ptr<MenuObject>;

// The menu object of the scene while it exists (tests and the driver read it).
MenuObjectPtr current();

// The version text: app version, a point and the first letter of the target ("1.34.p").
std::string version_text();

// Registers the scene with the scene manager.
void register_scene();

}  // namespace menu
