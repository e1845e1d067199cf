/*
 * Composes the built-in ad settings as JSON text, with one list of hooks for each store. The
 * account ids are looked up in the build settings on every call and nothing is kept between calls,
 * so the text follows the settings record of the moment.
 */
#include "lib_ads/lib_ads_settings.hpp"

#include "frame/globals.hpp"

namespace lib_ads_settings {

using eng::Value;

namespace {

// Only what differs between hooks is passed in; the rest is the same for all. For "chartboost"
// `pid` is the app id and `sid` the signature, while for "admob" `pid` is the interstitial id and
// `sid` the app id, so the order of the two arguments matters.
Value hook(const char* p, const std::string& pid, const std::string& sid, const char* tid, int pr, const char* cap,
           const char* v, const char* we) {
    return Value::record({{"p", p},
                          {"pid", pid},
                          {"sid", sid},
                          {"tid", tid},
                          {"ty", "interstitial"},
                          {"pr", pr},
                          {"cap", cap},
                          {"t", "60"},
                          {"s", 0},
                          {"f", 0},
                          {"par", ""},
                          {"mid", 0},
                          {"fpe", 0},
                          {"v", v},
                          {"we", we}});
}

std::string account(const std::string& key) { return frame::kavuro_settings()[key].as_text(); }

}  // namespace

// Both Chartboost hooks carry a tid, so the parse turns them into house-ad hooks and their
// Chartboost ids are never used.
std::string text() {
    Value play = Value::list({
        hook("chartboost", account("ads_chartboost_app_id_play"), account("ads_chartboost_app_signature_play"), "17", 1,
             "1", "22", "3"),
        hook("admob", account("ads_admob_interstitial_id_play"), account("ads_admob_app_id_play"), "", 2, "1", "22",
             "1"),
    });
    // The same pair as for "play", in the same order and with the same `pr`, but with its own
    // account keys and `v`; the first hook's `tid`, `cap` and `we` differ too.
    Value itunes = Value::list({
        hook("chartboost", account("ads_chartboost_app_id_itunes"), account("ads_chartboost_app_signature_itunes"),
             "97", 1, "2", "4", "1"),
        hook("admob", account("ads_admob_interstitial_id_itunes"), account("ads_admob_app_id_itunes"), "", 2, "1", "4",
             "1"),
    });
    // The store names under "s" are the keys of the hook lists; a store other than these two has
    // no list here.
    Value doc = Value::record({{"c", "-- Default Country --"},
                               {"cc", "00"},
                               {"eu", "0"},
                               {"d", "2024-05-14"},
                               {"ts", "2024-05-14 09:30:00"},
                               {"a", "mivoria"},
                               {"u", "1"},
                               {"uh", "6"},
                               {"h", "new_patient"},
                               {"tba", "120"},
                               {"s", Value::record({{"play", play}, {"itunes", itunes}})}});
    return eng::to_json(doc, true);
}

}  // namespace lib_ads_settings
