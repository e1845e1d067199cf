// The native alert that asks the player to rate the game, shown when it is due: a day after the
// options file was made or last answered, or once per install on the first day's trigger (a day
// after the first run), never again after "Rate".
#pragma once

namespace utils {

// Opens the gate for the dialog (the reception sets it from the second patient of a run on).
// False at load; lives for the run.
bool& showRateDialog();
// Makes "options.data" when missing (every call, every build), then shows the alert when it is
// due and both gates are open; true when it showed the alert.
bool rateDialog();

}  // namespace utils
