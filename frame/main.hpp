// The game's entry: loads the settings, prepares the display, starts the start function 250 ms
// later (session, services, ad library, sound bank, overlay, first scene) and routes the back key
// for the whole run.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/events.hpp"
#include "engine/value.hpp"

namespace frame {

struct MainOptions {
    std::string target;  // "calvina" when empty
    // Settings overrides for this run (tests and the driver's --set): key, JSON value.
    std::vector<std::pair<std::string, eng::Value>> settings_overrides;
};

// What the engine runs first (the load of the entry script).
void main_load(const MainOptions& o);
// The back-key listener: whether it consumed the key event.
bool main_key_listener(const eng::KeyEvent& event);
// The start banner line.
std::string start_banner();

}  // namespace frame
