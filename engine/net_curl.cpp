// The libcurl transport of engine/net.hpp: one multi handle, driven without threads by the loop's
// polls (and, headless, by settle()).
//
// libcurl is opened on the first transfer rather than linked: the game's start to its title's first
// frame makes none, and the library with the thirty-odd libraries it needs would cost every start
// their mapping and relocation.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <type_traits>

#include "engine/net.hpp"

namespace eng {

namespace {

// The libcurl calls the transport makes, looked up once; ok is false when the library is missing.
struct Curl {
    bool ok = false;
    // decltype takes the signature from curl's own header without evaluating the name, so these
    // pointers stay type-checked while nothing has to be linked.
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
};

// The static is initialised once, on the first call, and a failed load is remembered rather than
// tried again.
const Curl& curl() {
    static const Curl c = [] {
        Curl k;
        // Kept open for the process: curl_global_cleanup is never called, as before.
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return k;
        bool all = true;
        auto get = [&](auto& fn, const char* name) {
            // One missing symbol leaves all false for good, even if later lookups succeed. The
            // reference is removed because fn is a reference parameter and the cast needs the
            // plain pointer type.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            all = all && fn;
        };
        get(k.global_init, "curl_global_init");
        get(k.easy_init, "curl_easy_init");
        get(k.easy_setopt, "curl_easy_setopt");
        get(k.easy_getinfo, "curl_easy_getinfo");
        get(k.easy_cleanup, "curl_easy_cleanup");
        get(k.easy_strerror, "curl_easy_strerror");
        get(k.multi_init, "curl_multi_init");
        get(k.multi_add_handle, "curl_multi_add_handle");
        get(k.multi_remove_handle, "curl_multi_remove_handle");
        get(k.multi_perform, "curl_multi_perform");
        get(k.multi_info_read, "curl_multi_info_read");
        get(k.multi_poll, "curl_multi_poll");
        get(k.multi_cleanup, "curl_multi_cleanup");
        // global_init is called only when every symbol was found. Code that uses the pointers
        // relies on ok, directly or through a non-null multi handle.
        k.ok = all && k.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        return k;
    }();
    return c;
}

// libcurl holds this object's address as callback data, private pointer and error buffer, so it
// must not move while the easy handle lives. That is why active_ stores unique_ptrs: growing or
// erasing the vector moves only the pointers.
struct Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    size_t max_body = 0;
    bool too_large = false;
    bool given_up = false;  // not waited for again by settle()
    Headers headers;
    std::string body;
    char error[CURL_ERROR_SIZE] = {0};
};

size_t on_body(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * n;
    // Checked before appending, so the body never exceeds the cap: with a cap of 10 and 8 bytes
    // held, a chunk of 3 is refused whole. This covers replies whose length was not announced in
    // advance.
    if (t->body.size() + len > t->max_body) {
        t->too_large = true;
        return 0;  // stops the transfer with a write error
    }
    t->body.append(data, len);
    return len;
}

size_t on_header(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * n;
    // The data is not null-terminated, so the length must be given.
    std::string line(data, len);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        t->headers.list.clear();  // a new response (after a redirect): only the last one counts
    } else if (auto colon = line.find(':'); colon != std::string::npos && colon > 0) {
        // "X-A:  5" is stored as name "X-A" and value "5", and "X-A:" gets an empty value. The
        // blank line that ends the headers has no colon and is skipped.
        std::string name = line.substr(0, colon);
        size_t v = line.find_first_not_of(" \t", colon + 1);
        t->headers.list.emplace_back(name, v == std::string::npos ? "" : line.substr(v));
    }
    return len;
}

bool loopback_address(const sockaddr* a) {
    if (a->sa_family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(a);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (a->sa_family == AF_INET6) {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(a);
        // True for ::1 only; an IPv4 loopback address mapped into IPv6 does not count.
        return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    return false;
}

// Loopback-only runs: a connection to any other address (a redirect's too) is refused.
curl_socket_t open_loopback_only(void*, curlsocktype, struct curl_sockaddr* addr) {
    // The test is on the resolved address, so a name that passed the check in start() of
    // engine/net.cpp is still refused if it resolves elsewhere.
    if (!loopback_address(&addr->addr)) return CURL_SOCKET_BAD;
    // SOCK_CLOEXEC keeps the socket from being inherited by programs this process executes.
    return ::socket(addr->family, addr->socktype | SOCK_CLOEXEC, addr->protocol);
}

// A transfer stays in active_ until collect() turns its outcome into a result in done_, which the
// next poll() hands out. Without a usable library multi_ stays null, and each start() just queues
// an error result.
class CurlTransport : public Transport {
  public:
    CurlTransport() {
        if (curl().ok) multi_ = curl().multi_init();
    }
    ~CurlTransport() override {
        // Easy handles have to be detached and freed before the multi handle they belong to is
        // cleaned up.
        for (auto& t : active_) drop(*t);
        if (multi_) curl().multi_cleanup(multi_);
    }

    void start(const TransferRequest& r) override {
        CURL* e = multi_ ? curl().easy_init() : nullptr;
        if (!e) {
            TransferResult failed;
            failed.id = r.id;
            failed.is_error = true;
            failed.error = curl().ok ? "cannot start the transfer" : "no network library (libcurl.so.4)";
            // Queued rather than reported at once, so the request fails through poll() like any
            // other transfer.
            done_.push_back(std::move(failed));
            return;
        }
        auto t = std::make_unique<Transfer>();
        t->id = r.id;
        t->max_body = r.max_body_bytes;
        t->easy = e;
        // libcurl copies the string, so the request need not outlive this call.
        curl().easy_setopt(e, CURLOPT_URL, r.url.c_str());
        // easy_setopt is variadic and converts nothing: numeric options need a real long, hence
        // the L suffixes and the long() cast, and the size limit needs a curl_off_t.
        curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl().easy_setopt(e, CURLOPT_MAXREDIRS, long(r.max_redirects));
        curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // Ends a transfer early when the announced length is over the cap; on_body counts what
        // really comes in.
        curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(r.max_body_bytes));
        curl().easy_setopt(e, CURLOPT_USERAGENT, "Mivoria");
        curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
        curl().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
        curl().easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
        // Lets collect() get from a finished easy handle back to its Transfer.
        curl().easy_setopt(e, CURLOPT_PRIVATE, t.get());
        if (r.loopback_only) curl().easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, open_loopback_only);
        curl().multi_add_handle(multi_, e);
        active_.push_back(std::move(t));
        int running = 0;
        // Starts the work now instead of at the next poll; anything that finishes here is picked
        // up by collect().
        curl().multi_perform(multi_, &running);
    }

    void cancel(uint64_t id) override {
        for (size_t i = 0; i < active_.size(); ++i)
            if (active_[i]->id == id) {
                drop(*active_[i]);
                active_.erase(active_.begin() + long(i));
                break;
            }
        // The transfer may have finished without having been polled yet, so its waiting result
        // goes too.
        std::erase_if(done_, [&](const TransferResult& r) { return r.id == id; });
    }

    void poll(std::vector<TransferResult>& out) override {
        if (multi_) collect();
        // Runs even without a multi handle, because failures from start() wait here.
        for (auto& r : done_) out.push_back(std::move(r));
        done_.clear();
    }

    // The cap is measured from the start of this call and shared by the transfers in flight. With
    // a cap of 3000, one that hangs holds up a single frame for about three seconds; it is then
    // marked given up, and later calls wait only for newer transfers. It still runs, and a late
    // result is collected as usual.
    void settle(double cap_ms) override {
        using clock = std::chrono::steady_clock;
        const auto begin = clock::now();
        while (multi_) {
            collect();
            bool waiting = false;
            for (auto& t : active_)
                if (!t->given_up) waiting = true;
            if (!waiting) return;
            double spent = std::chrono::duration<double, std::milli>(clock::now() - begin).count();
            if (spent >= cap_ms) {
                for (auto& t : active_) t->given_up = true;
                return;
            }
            // Sleeps until there is socket activity or 5 ms have passed, which avoids a busy loop
            // and keeps the overrun of the cap small.
            curl().multi_poll(multi_, nullptr, 0, 5, nullptr);
        }
    }

  private:
    CURLM* multi_ = nullptr;
    std::vector<std::unique_ptr<Transfer>> active_;
    std::vector<TransferResult> done_;

    // Detaches the handle before freeing it, the order libcurl requires. The caller then erases
    // the entry from active_.
    void drop(Transfer& t) {
        curl().multi_remove_handle(multi_, t.easy);
        curl().easy_cleanup(t.easy);
        t.easy = nullptr;
    }

    void collect() {
        int running = 0;
        curl().multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* m = curl().multi_info_read(multi_, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl().easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
            if (!t) continue;
            TransferResult r;
            r.id = t->id;
            // Read before drop(), because the message is no longer valid once its handle is
            // removed.
            CURLcode code = m->data.result;
            long status = 0;
            curl().easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
            char* final_url = nullptr;
            curl().easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &final_url);
            // The string belongs to the easy handle, so it is copied before drop() frees it.
            if (final_url) r.final_url = final_url;
            // A failed transfer passes on no status, headers or partial body, only the error and
            // the final address.
            if (code != CURLE_OK) {
                r.is_error = true;
                // A stop by on_body shows up as a plain write error, so the flag is needed to give
                // the size message. Otherwise the detailed text in the error buffer is preferred,
                // with the generic one for the code if the buffer is empty.
                if (t->too_large || code == CURLE_FILESIZE_EXCEEDED)
                    r.error = "reply larger than " + std::to_string(t->max_body) + " bytes";
                else
                    r.error = t->error[0] ? std::string(t->error) : std::string(curl().easy_strerror(code));
            } else {
                r.status = int(status);
                r.headers = std::move(t->headers);
                r.body = std::move(t->body);
            }
            uint64_t id = t->id;
            done_.push_back(std::move(r));
            for (size_t i = 0; i < active_.size(); ++i)
                if (active_[i]->id == id) {
                    drop(*active_[i]);
                    active_.erase(active_.begin() + long(i));
                    break;
                }
        }
    }
};

}  // namespace

// Constructing the first transport is what loads libcurl, so callers should put this off until a
// transfer is needed.
std::unique_ptr<Transport> make_curl_transport() { return std::make_unique<CurlTransport>(); }

}  // namespace eng
