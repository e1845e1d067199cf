/*
 * Puts request addresses together and takes the host out of existing ones. build_url escapes each
 * key and value in full through percent_encode, but raw text only where a byte may not stand in a
 * query. url_host returns the host in lower case and without brackets, a form is_loopback_host can
 * take directly.
 */
#include "engine/url.hpp"

#include <cctype>

namespace eng {

namespace {

const char* kHex = "0123456789ABCDEF";

bool unreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

void put_escaped(std::string& out, unsigned char c) {
    // High four bits first: '+' is 0x2B and becomes %2B.
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// Bytes that must not stand unencoded anywhere in a query.
bool never_in_query(unsigned char c) {
    // '%' is not among these bytes, so an escape already in raw text, such as %20, is not encoded
    // a second time.
    if (c <= 0x20 || c >= 0x7f) return true;
    switch (c) {
        case '"':
        case '#':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
            return true;
        default:
            return false;
    }
}

std::string lower(std::string_view s) {
    std::string o(s);
    for (auto& c : o) c = char(std::tolower(static_cast<unsigned char>(c)));
    return o;
}

}  // namespace

std::string percent_encode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (unreserved(c))
            out += char(c);
        else
            put_escaped(out, c);
    }
    return out;
}

std::string build_url(std::string_view scheme, std::string_view host, std::string_view path, const QueryPairs& query,
                      std::string_view raw) {
    std::string url(scheme.empty() ? std::string_view("https://") : scheme);
    url += host;
    url += path;
    bool first = true;
    for (const auto& [k, v] : query) {
        url += first ? '?' : '&';
        first = false;
        url += percent_encode(k);
        url += '=';
        url += percent_encode(v);
    }
    if (!raw.empty()) {
        // The joiner is chosen below, so a leading '&' goes first: "&x=1" becomes "?x=1" without
        // pairs and "&x=1" after some. A lone '&' adds nothing.
        if (raw.front() == '&') raw.remove_prefix(1);
        if (!raw.empty()) {
            url += first ? '?' : '&';
            for (unsigned char c : raw) {
                if (never_in_query(c))
                    put_escaped(url, c);
                else
                    url += char(c);
            }
        }
    }
    return url;
}

std::string url_host(std::string_view url) {
    size_t p = url.find("://");
    if (p == std::string_view::npos) return "";
    std::string_view rest = url.substr(p + 3);
    size_t end = rest.find_first_of("/?#");
    std::string_view auth = rest.substr(0, end);
    // User details go before the port is cut, or "a:b@host" would give "a".
    if (size_t at = auth.rfind('@'); at != std::string_view::npos) auth = auth.substr(at + 1);
    // A bracketed IPv6 host has colons of its own: "[::1]:80" must give "::1", not stop at the
    // first colon.
    if (!auth.empty() && auth.front() == '[') {
        size_t close = auth.find(']');
        return close == std::string_view::npos ? "" : lower(auth.substr(1, close - 1));
    }
    return lower(auth.substr(0, auth.find(':')));
}

bool is_loopback_host(std::string_view host) {
    std::string h = lower(host);
    if (h == "localhost" || h == "::1") return true;
    // 127.x.y.z, digits and dots only
    if (h.rfind("127.", 0) != 0) return false;
    int dots = 0;
    for (char c : h) {
        if (c == '.')
            ++dots;
        else if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return dots == 3;
}

}  // namespace eng
