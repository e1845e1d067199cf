// Two-state buttons: an on and an off picture (images or texts) that flip when touched and tell
// their owner through a callback. The title scene's music button and the interface pieces'
// toggles are made here.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display.hpp"
#include "engine/value.hpp"

namespace toggle {

class Toggle;
using TogglePtr = std::shared_ptr<Toggle>;

struct Params {
    std::string on, off;                      // image files
    std::optional<double> onWidth, onHeight;  // used only when both are given
    std::optional<double> offWidth, offHeight;
    std::optional<std::string> onText, offText;  // texts shown instead of the images
    std::string font;                            // "" the platform's default
    std::optional<double> textSize;
    std::optional<std::array<double, 3>> textColorOn, textColorOff;
    std::optional<eng::Point> referencePoint;  // anchor of both pictures; centre by default
    eng::Value state;                          // only false or "false" means off
    std::function<void(Toggle&)> callback;
};

// The button: a group holding the on picture, the off picture and, for text pictures, the hit
// group that takes its touches. Exactly one picture shows.
class Toggle : public eng::Group {
  public:
    bool state = true;
    eng::Obj on_picture, off_picture;
    eng::GroupPtr hit_group;  // text pictures only
    std::function<void(Toggle&)> callback;

    // false or "false" turns it off, anything else on; the callback runs only with fire.
    void setState(const eng::Value& value = eng::Value(), bool fire = false);
    // The touch handler: flips at "began" and calls back; never claims the touch.
    bool touch(const eng::TouchEvent& e);
    void show_state();  // the picture of the current state
};

// Without parameters this is a run-time error ("You must supply parameters to make a new
// Toggle"), which reaches the global error handler.
TogglePtr new_toggle(const std::optional<Params>& params);

}  // namespace toggle
