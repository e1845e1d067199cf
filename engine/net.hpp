// Web requests and downloads, polled from the loop (no threads of ours).
//
// Contract:
//  - http_get(url, done) sends a plain GET; download(url, name, done) does the same and keeps the
//    body as the file `name` of the documents folder (or a folder of it: "xpcache/star.png";
//    the folder must exist). Both answer a RequestId (never 0) at once; `done` runs later, on
//    the loop, exactly once, unless the request is cancelled first: after cancel_request(id) no
//    callback ever comes, and Runtime::reset cancels every request in flight the same way.
//  - Response: is_error with the transport's error text (callers pass it on as their `info`),
//    else the final status, the final response's headers (names looked up case-insensitively),
//    the body, the address asked for (`url`) and the one answered after redirects (`final_url`).
//    A status other than 200 is not an error: the caller decides what it accepts.
//  - A download keeps its file only when the transfer completed with status 200: the body is
//    written by the atomic eng::write_file rule (a temporary file renamed over the old one) and
//    `file` names what was written. Any other end (transport error, time-out, cancel, another
//    status, a body cut short, a write that fails) leaves no new file and an empty `file`; an
//    older file of that name stays as it was.
//  - Reply bodies and downloads are capped (NetConfig::max_body_bytes, the setting
//    "net_max_body_bytes"): a larger one stops as a transport error. Redirects are followed
//    (at most max_redirects), only to http and https. TLS certificates and host names are
//    always verified.
//  - Each request times out after NetConfig::timeout_ms ("net_timeout_ms") counted on the loop
//    clock (virtual milliseconds headless): then it ends as the error "timed out after N ms".
//  - Timing: a reply is delivered at the first loop turn after it arrived. Headless, every
//    frame first waits (real time, at most settle_cap_ms per transfer) for transfers already in
//    flight to arrive, so that a run's timeline does not depend on the machine's speed; a
//    transfer that has not arrived within the cap is not waited for again. A loopback peer may
//    hold its reply back in virtual time with the header "X-Standin-Delay-Ms: N": the reply is
//    delivered once the loop clock is N ms past the request (the time-out still counts).
//  - Headless runs reach loopback peers only (NetConfig::loopback_only): any other host ends
//    at once as a transport error, and so does a redirect to one.
//
// The transport underneath is libcurl's multi interface; unit tests put the in-process
// ScriptedTransport in its place (set_transport) and script status, headers, body, error and a
// virtual delay per address.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/files.hpp"

namespace eng {

struct Headers {
    std::vector<std::pair<std::string, std::string>> list;  // as received, in order
    // The value of the first header of that name (any case), or "" when there is none.
    std::string get(std::string_view name) const;
    bool has(std::string_view name) const;
};

struct Response {
    bool is_error = false;
    std::string error;  // the transport's error text when is_error
    int status = 0;     // 0 when no response arrived
    Headers headers;
    std::string body;
    std::string url;        // as requested
    std::string final_url;  // after redirects
    std::string file;       // a download: the name written ("" when nothing was kept)
};

using RequestId = uint64_t;
using Completion = std::function<void(const Response&)>;

RequestId http_get(std::string_view url, Completion done);
RequestId download(std::string_view url, std::string_view name, Completion done, Dir dir = Dir::Documents);
// True when the request was still pending (its callback will never come).
bool cancel_request(RequestId id);
size_t requests_in_flight();
// Every address asked for since the last call, in order (the driver's `requests`).
std::vector<std::string> take_sent_requests();

struct NetConfig {
    double timeout_ms = 15000;
    size_t max_body_bytes = size_t(8) << 20;
    int max_redirects = 5;
    bool loopback_only = false;  // on by default in headless runtimes
    double settle_cap_ms = 3000;
};
NetConfig net_config();
void set_net_config(const NetConfig& c);

inline constexpr std::string_view kDelayHeader = "X-Standin-Delay-Ms";

// ---------------------------------------------------------------------------------------------
// Transports

struct TransferRequest {
    uint64_t id = 0;
    std::string url;
    size_t max_body_bytes = 0;
    int max_redirects = 0;
    bool loopback_only = false;
};

struct TransferResult {
    uint64_t id = 0;
    bool is_error = false;
    std::string error;
    int status = 0;
    Headers headers;
    std::string body;
    std::string final_url;
    double delay_ms = 0;  // virtual delay asked by the peer (scripted, or the delay header)
};

class Transport {
  public:
    virtual ~Transport() = default;
    virtual void start(const TransferRequest& r) = 0;
    virtual void cancel(uint64_t id) = 0;
    // Moves the transfers that have finished into out (does not block).
    virtual void poll(std::vector<TransferResult>& out) = 0;
    // Blocks until the transfers in flight have finished, at most cap_ms of real time for each.
    virtual void settle(double cap_ms) { (void)cap_ms; }
};

// The transport of this runtime's requests (libcurl unless replaced; replace it before the
// first request).
void set_transport(std::unique_ptr<Transport> t);
std::unique_ptr<Transport> make_curl_transport();

// The in-process transport of unit tests. An address is answered by the reply scripted for it:
// the exact address, else the one scripted for its part before "?" (so a test need not spell
// every query). Unscripted addresses end as the transport error "nothing scripted for URL".
// Replies arrive at the next poll; `delay_ms` holds them back in virtual time.
class ScriptedTransport : public Transport {
  public:
    struct Reply {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::string error;  // non-empty: a transport error with this text
        double delay_ms = 0;
    };
    void script(std::string url, Reply reply);
    // What was started and cancelled, in order.
    const std::vector<std::string>& started() const { return started_; }
    const std::vector<uint64_t>& cancelled() const { return cancelled_; }

    void start(const TransferRequest& r) override;
    void cancel(uint64_t id) override;
    void poll(std::vector<TransferResult>& out) override;

  private:
    std::vector<std::pair<std::string, Reply>> replies_;
    std::vector<TransferRequest> pending_;
    std::vector<std::string> started_;
    std::vector<uint64_t> cancelled_;
};

// Installs a fresh ScriptedTransport on this runtime and answers it (owned by the runtime).
ScriptedTransport& use_scripted_transport();

}  // namespace eng
