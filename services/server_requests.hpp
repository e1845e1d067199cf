// The services' one road to the maker's servers: the address of an endpoint (scheme from the
// setting network_mode, the host of its role, the path and the query pairs) and a plain GET whose
// reply comes back on the loop. Every request of the privacy notice and the remote configuration
// goes through here, so the form of the addresses lives in one place.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server_requests {

// Which of the maker's hosts serves an endpoint.
enum class Host { Web, Privacy };

using Query = std::vector<std::pair<std::string, std::string>>;

// The bare host[:port] of a role.
std::string host(Host h);
// The full address of an endpoint on the maker's servers.
std::string url(Host host, std::string_view path, const Query& query = {});
// The same with an explicit scheme and host ("http://", "localhost:8000"), for the debug servers.
std::string url_at(std::string_view scheme, std::string_view host, std::string_view path, const Query& query = {});

struct Reply {
    bool is_error = false;  // transport error: no status, no body
    std::string error;      // the transport's text
    int status = 0;
    std::string body;
};
using ReplyFn = std::function<void(const Reply&)>;
using RequestId = uint64_t;  // 0 = none

// Sends a GET; the reply comes on a later turn of the loop, never inside this call. After
// cancel the callback never runs.
RequestId get(const std::string& address, ReplyFn on_reply);
void cancel(RequestId id);

}  // namespace server_requests
