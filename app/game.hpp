// What the executable starts: the game itself (its start-up module) on the current runtime.
#pragma once
#include <string>
#include <vector>

#include "app/options.hpp"
#include "engine/value.hpp"

namespace app {

void start_game(const Options& o);
void start_demo();  // the engine's own demo scene (--demo)
std::string current_scene_name();
// Driver commands that need more than the engine's display tree and clocks (sounds, alerts,
// urls): the driver hands them here; false when unknown.
bool extra_command(const std::vector<std::string>& words, eng::Value& answer);

}  // namespace app
