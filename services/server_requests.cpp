#include "services/server_requests.hpp"

#include <map>

#include "engine/runtime.hpp"
#include "frame/globals.hpp"

namespace server_requests {

namespace {

struct State {
    RequestId next = 1;
    std::map<RequestId, ReplyFn> pending;
};
State& state() { return eng::rt().module<State>(); }

std::string join(std::string address, const Query& query) {
    char sep = '?';
    for (const auto& [k, v] : query) {
        address += sep;
        address += k + "=" + v;
        sep = '&';
    }
    return address;
}

}  // namespace

std::string host(Host h) {
    const eng::Value& s = frame::kavuro_settings();
    const eng::Value& v = h == Host::Privacy ? s["privacy_host"] : s["web_host"];
    return v.is_text() ? v.as_text() : std::string("www.kavuro.com");
}

std::string url_at(std::string_view scheme, std::string_view host, std::string_view path, const Query& query) {
    return join(std::string(scheme) + std::string(host) + std::string(path), query);
}

std::string url(Host host, std::string_view path, const Query& query) {
    const eng::Value& mode = frame::kavuro_settings()["network_mode"];
    return url_at(mode.is_text() ? mode.as_text() : "https://", server_requests::host(host), path, query);
}

RequestId get(const std::string& address, ReplyFn on_reply) {
    (void)address;
    State& s = state();
    RequestId id = s.next++;
    s.pending[id] = std::move(on_reply);
    eng::rt().post([id] {
        State& st = state();
        auto it = st.pending.find(id);
        if (it == st.pending.end()) return;
        ReplyFn fn = std::move(it->second);
        st.pending.erase(it);
        Reply r;
        r.is_error = true;
        r.error = "no web transport in this build";
        if (fn) fn(r);
    });
    return id;
}

void cancel(RequestId id) { state().pending.erase(id); }

}  // namespace server_requests
