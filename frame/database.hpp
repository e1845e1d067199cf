// The rate dialog's two values in "options.data" (key-value text format):
// rate_dialog_choice (1 ask when due, 2 rated: never ask again) and
// rate_dialog_first_show_date (wall-clock seconds from which the waiting time counts).
#pragma once
#include "engine/value.hpp"

namespace database {

inline constexpr const char* kOptionsFile = "options.data";

// Makes "options.data" with the date now and choice 1 when it does not exist. Always true.
bool new_();
// Loads the file, sets both values and saves it. Always true; a file that cannot be written
// leaves the stored state as it was.
bool setRateDialog(const eng::Value& choice, const eng::Value& date);
// Choice and date from the file; both nil when it cannot be read.
struct RateState {
    eng::Value choice;
    eng::Value date;
};
RateState getRateDialog();

}  // namespace database
