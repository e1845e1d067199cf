// The driver's commands for what the game sends outside itself: web requests, custom events,
// analytics, notifications and the simulated native plug-ins.
//   requests                       the addresses asked for since the last call
//   events                         the custom events dispatched since the last call (no frame
//                                  or system events; keys and touches are not events here)
//   analytics                      what the game logged through the analytics wrappers and what
//                                  the clients were given, since the last call
//   notifications                  what is scheduled (iOS facility; the Android plug-in's
//                                  schedules when a simulated one is installed)
//   plugin install NAME [FILE]     installs a simulated plug-in (FILE: its JSON script)
//   plugin calls NAME              the call log of an installed simulated plug-in
//   plugin uninstall NAME          makes NAME absent again
#pragma once
#include <string>
#include <vector>

#include "engine/value.hpp"

namespace app {

// Starts recording the custom events (before the game starts, so its first events count).
void install_net_recorders();
// False when the words are none of the commands above.
bool net_command(const std::vector<std::string>& words, eng::Value& answer);

}  // namespace app
