/*
 * Supplies a fixed JSON text that switches each ad network on or off separately for each store, so
 * that one network can differ between stores: "applovin" is true under "play" and "itunes" but
 * false under "amazon".
 */
#include "lib_ads/lib_ads_config.hpp"

namespace lib_ads_config {

// No entry for "windows" or "calvina", none for "appodeal" and "huawei", and on "itunes" none for
// the networks that never had an iOS plug-in.
std::string_view text() {
    // A raw string literal lasts as long as the program, so the returned view stays valid and
    // needs no owner. Quotes inside need no escaping, but a closing parenthesis directly followed
    // by a quote would end the text early.
    return R"({
    "play": {
        "kavuro": true,
        "adcolony": true,
        "admob": true,
        "applovin": true,
        "avocarrot": false,
        "chartboost": false,
        "fyber": false,
        "inmobi": true,
        "ironsource": true,
        "kidoz": true,
        "mobvista": false,
        "mytarget": false,
        "onemobile": false,
        "smaato": false,
        "startapp": false,
        "superawesome": true,
        "unityads": true,
        "vungle": true
    },
    "amazon": {
        "kavuro": true,
        "adcolony": true,
        "admob": true,
        "applovin": false,
        "avocarrot": false,
        "chartboost": false,
        "fyber": false,
        "inmobi": false,
        "ironsource": false,
        "kidoz": false,
        "mobvista": false,
        "mytarget": false,
        "onemobile": false,
        "smaato": false,
        "startapp": false,
        "superawesome": false,
        "unityads": false,
        "vungle": false
    },
    "itunes": {
        "kavuro": true,
        "adcolony": false,
        "admob": true,
        "applovin": true,
        "chartboost": false,
        "inmobi": true,
        "ironsource": false,
        "kidoz": true,
        "mobvista": false,
        "mytarget": false,
        "superawesome": true,
        "unityads": true,
        "vungle": true
    },
})";
}

}  // namespace lib_ads_config
