// The pull-out tool tray of a treatment step: the tray slides in at the right edge; a finger
// drawn out of one of its rows gets a picture of that row's item, which the scene tries on its
// target at the release (or at every move); an unused picture glides back into the tray and goes.
// Closing slides the tray out and then offers the high five.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "engine/stage.hpp"
#include "patients/lib_items.hpp"

namespace treatments {

class TreatmentScene;

struct TrayOptions {
    std::vector<lib_items::TrayItem> rows;
    std::string prefix;  // key prefix of pulled-out images ("cotton_")
    // Tried on the release (and, with try_on_move, on every move); true: the image was used.
    std::function<bool(const std::string& key, const eng::Obj& image)> try_drop;
    bool try_on_move = false;
    // The scene's own pull-out in place of pullout() (which it may call itself).
    std::function<void(eng::TouchEvent&)> pullout;
    std::function<void()> on_shown;  // the slide in has ended, the tray is enabled
};

// Held by its scene, which it serves: the tray is the game object's item "side_menu", the
// pulled-out pictures its items prefix + 1, 2, ...
class TrayHost {
  public:
    explicit TrayHost(TreatmentScene& scene) : scene_(scene) {}
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    void open(TrayOptions options);
    // The tray slides out and then the high five is offered (at once without a tray); hints stop.
    void close();
    // Makes the picture of the row under the touch and hands the touch to it.
    void pullout(eng::TouchEvent& event);
    int pulled = 0;  // pictures pulled out so far

  private:
    TreatmentScene& scene_;
    TrayOptions options_;
    void pulled_out(eng::TouchEvent& event);  // the scene's pull-out, or pullout()
    bool picture_touch(const std::string& key, eng::TouchEvent& event);
};

}  // namespace treatments
