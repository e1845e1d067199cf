/*
 * Builds request and page addresses from the build settings, which are read again on every call,
 * so a changed host or scheme takes effect at the next address. Requests join scheme and host
 * through the engine's builder, while browser pages are put together here without network_mode.
 * The time-out and body cap work differently: they are copied to the engine when
 * apply_net_settings runs.
 */
#include "frame/servers.hpp"

#include <cctype>

#include "engine/net.hpp"
#include "frame/globals.hpp"

namespace servers {

namespace {

const char* setting_key(Host role) {
    switch (role) {
        case Host::Web:
            return "web_host";
        case Host::Privacy:
            return "privacy_host";
        case Host::HouseAds:
            return "house_ads_host";
    }
    return "web_host";
}

// Used by host() when the setting is absent, is no text or is empty, so a role still gets a host
// from an incomplete record.
const char* fallback(Host role) {
    switch (role) {
        case Host::Web:
            return "kavuro.com";
        case Host::Privacy:
            return "gdpr.kavuro.com";
        case Host::HouseAds:
            return "xp.kavuro.com";
    }
    return "kavuro.com";
}

// A domain name (not an address or "localhost") that can take a "www." in front.
bool is_domain(std::string_view host) {
    std::string_view name = host.substr(0, host.find(':'));
    if (name.find('.') == std::string_view::npos) return false;
    for (char c : name)
        if (std::isalpha(static_cast<unsigned char>(c))) return true;
    return false;  // digits and dots: an IPv4 address
}

}  // namespace

std::string host(Host role) {
    const eng::Value& v = frame::kavuro_settings()[setting_key(role)];
    return v.is_text() && !v.as_text().empty() ? v.as_text() : std::string(fallback(role));
}

std::string scheme() {
    const eng::Value& v = frame::kavuro_settings()["network_mode"];
    return v.is_text() && !v.as_text().empty() ? v.as_text() : std::string("https://");
}

std::string url(Host role, std::string_view path, const eng::QueryPairs& query, std::string_view raw) {
    return eng::build_url(scheme(), host(role), path, query, raw);
}

// The scheme setting must carry its own "://", since nothing is put between the two parts.
std::string with_scheme(std::string_view address) { return scheme() + std::string(address); }

std::string page_url(std::string_view path, bool www) {
    std::string h = host(Host::Web);
    if (www && is_domain(h) && h.rfind("www.", 0) != 0) h = "www." + h;
    return "https://" + h + std::string(path);
}

void apply_net_settings() {
    const eng::Value& s = frame::kavuro_settings();
    // Starts from the engine's present values, so a setting that is missing, not a number or not
    // above 0 leaves its limit as it was.
    eng::NetConfig c = eng::net_config();
    if (auto t = s["net_timeout_ms"].number(); t && *t > 0) c.timeout_ms = *t;
    if (auto m = s["net_max_body_bytes"].number(); m && *m > 0) c.max_body_bytes = size_t(*m);
    eng::set_net_config(c);
}

}  // namespace servers
