// The driver's commands for the ad library's scripted ad networks, so that a headless run can
// play the core against adapters whose answers a script gives (lib_ads/scripted_adapter.hpp):
//   adapter install ID [FILE]   installs a scripted adapter for the provider id (FILE: its JSON
//                               script; without one it offers init and onSystemEvent only);
//                               before the core first loads that id
//   adapter calls ID            the calls it was given so far: {"member", "arg"}
//   ads                         the core's lifecycle: initialised, servable units, pending
//                               preload timers and adapter starts (ms left), road maps, ready
//                               providers
//   ads simulated               the simulated networks: flags, readiness, the ads open now
//   ads simulated load [FORCE] [ENABLE]
//                               the simulated networks' override mode (true, false or nil each)
//   panel NAME [X Y]            (debug runs) opens a module's test panel at (X, Y) on top of the
//                               stage: "ads" (the core), "remote_config", or an adapter's by its
//                               provider id ("kavuro": the house ads); answers each button's
//                               label and centre, for tap
//   panel close                 removes it
#pragma once
#include <string>
#include <vector>

#include "engine/value.hpp"

namespace app {

// False when the words are none of the commands above.
bool ad_command(const std::vector<std::string>& words, eng::Value& answer);

}  // namespace app
