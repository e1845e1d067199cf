/*
 * Maps the services' host roles and replies onto the layers below, so that callers handle only
 * this module's own types.
 */
#include "services/server_requests.hpp"

#include "engine/net.hpp"
#include "engine/url.hpp"
#include "frame/servers.hpp"

namespace server_requests {

namespace {

// Anything but Privacy goes to Web, so a new role needs its own case here.
servers::Host role(Host h) { return h == Host::Privacy ? servers::Host::Privacy : servers::Host::Web; }

}  // namespace

std::string host(Host h) { return servers::host(role(h)); }

std::string url(Host h, std::string_view path, const Query& query) { return servers::url(role(h), path, query); }

std::string url_at(std::string_view scheme, std::string_view host, std::string_view path, const Query& query) {
    return eng::build_url(scheme, host, path, query);
}

RequestId get(const std::string& address, ReplyFn on_reply) {
    return eng::http_get(address, [fn = std::move(on_reply)](const eng::Response& r) {
        // This reply lives only during the callback; a receiver that needs it later must copy it.
        Reply reply;
        reply.is_error = r.is_error;
        reply.error = r.error;
        reply.status = r.status;
        reply.body = r.body;
        if (fn) fn(reply);
    });
}

void cancel(RequestId id) { eng::cancel_request(id); }

}  // namespace server_requests
