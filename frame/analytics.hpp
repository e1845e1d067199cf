// Analytics wrappers and the global error handler (members of the game's toolbox).
#pragma once
#include <string>

namespace utils {

// Installs the one handler of run-time errors that escape a loop callback.
void handleErrors();
// The analytics clients of the targets with ads (no client is built into the desktop game yet).
void init_google_analytics();
void init_firebase_analytics();

}  // namespace utils
