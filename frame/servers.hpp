// The maker's servers as the services and the ad library reach them.
//
// Three hosts, each a setting of the build settings record holding a bare host[:port]:
//   "web_host"       the ad settings, house banner, cross-promotion list, remote configuration
//                    and the web pages;
//   "privacy_host"   the privacy notice and its pings;
//   "house_ads_host" the house ads (creatives, templates, statistics, referrer).
// One host may serve every role: `--server http://127.0.0.1:PORT` points all three at the local
// stand-in (tools/standin) and sets network_mode to "http://".
//
// Every request has one form: scheme (the setting network_mode, "https://" when unset), host,
// path, "?" and the pairs joined by "&", each value percent-encoded (engine/url.hpp), then any
// raw query text (a house hook's url_params, beginning with "&") as it stands.
//
// Pages opened in the browser (privacy and EU policy pages) are always "https://".
#pragma once
#include <string>
#include <string_view>

#include "engine/url.hpp"

namespace servers {

enum class Host { Web, Privacy, HouseAds };

// The host of a role: its setting, or the built-in default when the setting is unset or empty.
std::string host(Host role);
// The setting network_mode, "https://" when unset.
std::string scheme();
// A request address to a role's host.
std::string url(Host role, std::string_view path, const eng::QueryPairs& query = {}, std::string_view raw = {});
// An address the server gave without a scheme ("host/path/icon.png"), with the request scheme.
std::string with_scheme(std::string_view address);
// A page of the web host opened in the browser: "https://", the host (its "www." form when www is
// true and the host is a domain name that lacks it), then path.
std::string page_url(std::string_view path, bool www = false);

// Hands the settings' time-out and body cap to the engine's web requests (start-up).
void apply_net_settings();

}  // namespace servers
