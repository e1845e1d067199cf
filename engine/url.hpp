// Request addresses: scheme, host, path, then "?" and the query pairs (key "=" value) joined by
// "&". Every key and value is percent-encoded (RFC 3986: letters, digits and "-._~" stay, every
// other byte becomes %XX), so a Base64 "+", a "&" or a blank in a device string cannot change
// the request; ordinary values ("mivoria", "1.34", "-hd", "portrait") come out unchanged.
//
// Raw query text (a house-ad hook's url_params) is appended as it stands: its "&" and "="
// keep their meaning. It must begin with "&"; one is put in front when it does not. Bytes that
// can never stand in a query (blanks, control bytes, non-ASCII, '"', '#', '<', '>', '\', '^',
// '`', '{', '|', '}') are percent-encoded even there, so it cannot cut the address short or add
// a fragment. Nothing here throws.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

std::string percent_encode(std::string_view text);

// scheme is "https://" or "http://" (the settings' network_mode form; "https://" when empty);
// host is a bare host[:port]; path begins with "/". raw is appended after the pairs.
std::string build_url(std::string_view scheme, std::string_view host, std::string_view path,
                      const QueryPairs& query = {}, std::string_view raw = {});

// The host part of an absolute http(s) address, without port or brackets ("" when none):
// "http://127.0.0.1:8000/a" gives "127.0.0.1".
std::string url_host(std::string_view url);
// True for 127.0.0.0/8, ::1 and "localhost".
bool is_loopback_host(std::string_view host);

}  // namespace eng
