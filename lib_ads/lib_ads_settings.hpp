// The built-in ad settings document, used whenever no valid copy of a server reply is stored: two
// interstitial hooks per store, on "play" and "itunes" only. The network ids and signatures in it
// are our accounts' values, kept as keys of the build settings record (ads_chartboost_app_id_play
// and the like) rather than written here.
#pragma once
#include <string>

namespace lib_ads_settings {

// The document as JSON text, with the ids of the current build settings record.
std::string text();

}  // namespace lib_ads_settings
