// The older EU notice: a native alert shown until the player dismisses it. "Close message" keeps
// it away for good ("eu_policy.data", is_first_run = 0); "See details" opens the maker's EU policy
// page and keeps nothing, so the notice comes again next time. No screen of the game shows it.
#pragma once
#include <string>

namespace eu_policy {

void show();
// 1 while the notice is due (also when "eu_policy.data" is missing), else the stored value.
double load_eu_privacy();
// The notice text, chosen by the setting coppa.
std::string notice_text();

inline constexpr const char* kDataFile = "eu_policy.data";

}  // namespace eu_policy
