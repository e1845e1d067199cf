#include "services/server_requests.hpp"

#include "engine/net.hpp"
#include "engine/runtime.hpp"
#include "engine/url.hpp"
#include "frame/globals.hpp"

namespace server_requests {

std::string host(Host h) {
    const eng::Value& s = frame::kavuro_settings();
    const eng::Value& v = h == Host::Privacy ? s["privacy_host"] : s["web_host"];
    return v.is_text() ? v.as_text() : std::string("www.kavuro.com");
}

std::string url_at(std::string_view scheme, std::string_view host, std::string_view path, const Query& query) {
    // The engine's one builder: every value percent-encoded, so none can change the request.
    return eng::build_url(scheme, host, path, query);
}

std::string url(Host host, std::string_view path, const Query& query) {
    const eng::Value& mode = frame::kavuro_settings()["network_mode"];
    return url_at(mode.is_text() ? mode.as_text() : "https://", server_requests::host(host), path, query);
}

RequestId get(const std::string& address, ReplyFn on_reply) {
    // The engine's web requests: the reply comes on a later turn, never after cancel.
    return eng::http_get(address, [fn = std::move(on_reply)](const eng::Response& resp) {
        Reply r;
        r.is_error = resp.is_error;
        r.error = resp.error;
        r.status = resp.status;
        r.body = resp.body;
        if (fn) fn(r);
    });
}

void cancel(RequestId id) { eng::cancel_request(id); }

}  // namespace server_requests
