/*
 * Moves each web request through a map on the runtime, where an entry exists from the call until
 * its completion is about to run. start() checks the address, then either hands the request to the
 * transport or stores the refusal as a finished result. poll_now(), run as an early frame updater,
 * takes in finished transfers, decides between reply and time-out, and posts deliver(), which
 * removes the entry and calls the completion. Refusals take the same route, so a callback does not
 * run inside http_get or download. Cancelling just erases the entry, and the later steps ignore
 * ids they no longer find.
 */
#include "engine/net.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "engine/runtime.hpp"
#include "engine/url.hpp"
#include "engine/value.hpp"

namespace eng {

namespace {

// The casts matter: std::tolower is undefined for negative char values, which bytes above 127 can
// be.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct Pending {
    std::string url;
    bool is_download = false;
    std::string file;
    Dir dir = Dir::Documents;
    Completion done;
    double deadline = 0;
    double sent_ms = 0;
    bool started = false;     // handed to the transport (not refused up front)
    bool arrived = false;     // the transport has finished it
    bool delivering = false;  // its completion is posted
    TransferResult result;
    // Earliest loop time for delivery, counted from sending and not from arrival: sent at 1000
    // with a delay of 250 gives 1250, even when the transfer finished at 1100.
    double release_ms = 0;
};

struct Net {
    NetConfig config;
    std::unique_ptr<Transport> transport;
    std::map<RequestId, Pending> pending;  // by id: delivery keeps request order
    RequestId next = 1;
    UpdaterId updater = 0;
    std::vector<std::string> sent;

    Net() { config.loopback_only = rt().headless(); }

    // The curl transport is made on first use, so one installed earlier by set_transport is kept.
    Transport& tr() {
        if (!transport) transport = make_curl_transport();
        return *transport;
    }
};

Net& net() { return rt().module<Net>(); }

void poll_now(double now);

void ensure_updater(Net& n) {
    if (n.updater) return;
    // First among the frame's updaters: replies are taken in before anything else runs.
    n.updater = rt().add_updater([](double now) { poll_now(now); }, -1000);
}

void deliver(RequestId id) {
    auto& n = net();
    auto it = n.pending.find(id);
    if (it == n.pending.end()) return;  // cancelled after it was posted
    // The entry leaves the map before the completion runs, so the callback may start or cancel
    // requests freely, and cancelling its own id answers false.
    Pending p = std::move(it->second);
    n.pending.erase(it);

    Response r;
    r.url = p.url;
    r.final_url = p.result.final_url.empty() ? p.url : p.result.final_url;
    r.is_error = p.result.is_error;
    r.error = p.result.error;
    r.status = p.result.status;
    r.headers = std::move(p.result.headers);
    r.body = std::move(p.result.body);
    // With a status other than 200 nothing is written and file stays empty. A failed write turns
    // the response into an error but leaves its status and body in place.
    if (p.is_download && !r.is_error && r.status == 200) {
        if (write_file(p.file, r.body, p.dir))
            r.file = p.file;
        else {
            r.is_error = true;
            r.error = "cannot write " + p.file;
        }
    }
    if (p.done) p.done(r);
}

void finish(Net& n, RequestId id, Pending& p) {
    (void)n;
    p.delivering = true;
    // Only the id is captured, because the entry may be cancelled before the task runs. Posting
    // also keeps deliver() from erasing entries while poll_now() walks the map.
    rt().post([id] { deliver(id); });
}

// The larger of the transport's delay and the header's wins: 100 and "250" give 250. The header
// counts only when the requested host is loopback, and must be a number to its last character, so
// "250ms" is ignored.
double delay_of(const TransferResult& r, const std::string& url) {
    double d = r.delay_ms;
    if (is_loopback_host(url_host(url))) {
        std::string h = r.headers.get(kDelayHeader);
        if (!h.empty()) {
            char* end = nullptr;
            double v = std::strtod(h.c_str(), &end);
            if (end && *end == 0 && v > 0 && v < 1e9) d = std::max(d, v);
        }
    }
    return d;
}

void poll_now(double now) {
    auto& n = net();
    if (n.pending.empty()) return;
    if (rt().headless()) n.tr().settle(n.config.settle_cap_ms);
    std::vector<TransferResult> done;
    n.tr().poll(done);
    for (auto& r : done) {
        auto it = n.pending.find(r.id);
        // Late results are dropped here: a cancelled request has no entry, and a timed-out one is
        // already marked arrived.
        if (it == n.pending.end() || it->second.arrived) continue;
        Pending& p = it->second;
        p.arrived = true;
        // Applies the cap whatever the transport does; the scripted one does not check sizes. A
        // body of exactly the cap passes.
        if (!r.is_error && r.body.size() > n.config.max_body_bytes) {
            r.is_error = true;
            r.error = "reply larger than " + std::to_string(n.config.max_body_bytes) + " bytes";
            r.body.clear();
        }
        p.release_ms = p.sent_ms + delay_of(r, p.url);
        p.result = std::move(r);
    }
    for (auto& [id, p] : n.pending) {
        if (p.delivering) continue;
        // Tested before the deadline, so a reply due at 14990 with a deadline of 15000 is still
        // delivered by a frame at 15010. One due at 20000 fails the last condition and times out
        // at 15000 although it has arrived.
        if (p.arrived && now >= p.release_ms && p.release_ms <= p.deadline) {
            finish(n, id, p);
        } else if (now >= p.deadline) {
            if (!p.arrived && p.started) n.tr().cancel(id);
            p.arrived = true;
            p.result = TransferResult{};
            p.result.is_error = true;
            p.result.error = "timed out after " + number_to_string(n.config.timeout_ms) + " ms";
            finish(n, id, p);
        }
    }
}

RequestId start(std::string_view url, Completion done, bool is_download, std::string_view file, Dir dir) {
    auto& n = net();
    ensure_updater(n);
    RequestId id = n.next++;
    Pending p;
    p.url = std::string(url);
    p.is_download = is_download;
    p.file = std::string(file);
    p.dir = dir;
    p.done = std::move(done);
    p.sent_ms = rt().now_ms();
    p.deadline = p.sent_ms + n.config.timeout_ms;
    // Recorded before the checks, so refused addresses are listed too.
    n.sent.push_back(p.url);

    std::string refused;
    std::string scheme = p.url.substr(0, p.url.find("://"));
    for (auto& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (p.url.find("://") == std::string::npos || (scheme != "http" && scheme != "https"))
        refused = "unsupported address " + p.url;
    else if (url_host(p.url).empty())
        refused = "no host in " + p.url;
    else if (n.config.loopback_only && !is_loopback_host(url_host(p.url)))
        refused = "refused: this run reaches loopback hosts only (" + url_host(p.url) + ")";
    else if (is_download && !path_for(p.file, dir))
        refused = "bad file name " + p.file;

    if (!refused.empty()) {
        p.arrived = true;
        p.result.is_error = true;
        p.result.error = refused;
        // Due at once, so the next poll_now() posts it like a reply; started stays false, which
        // keeps the transport from being asked to cancel it.
        p.release_ms = p.sent_ms;
        n.pending.emplace(id, std::move(p));
        return id;
    }
    p.started = true;
    n.pending.emplace(id, std::move(p));
    TransferRequest tr;
    tr.id = id;
    // Taken from the parameter, since p has been moved into the map.
    tr.url = std::string(url);
    tr.max_body_bytes = n.config.max_body_bytes;
    tr.max_redirects = n.config.max_redirects;
    tr.loopback_only = n.config.loopback_only;
    n.tr().start(tr);
    return id;
}

}  // namespace

std::string Headers::get(std::string_view name) const {
    for (const auto& [k, v] : list)
        if (same_name(k, name)) return v;
    return "";
}

bool Headers::has(std::string_view name) const {
    for (const auto& [k, v] : list)
        if (same_name(k, name)) return true;
    return false;
}

RequestId http_get(std::string_view url, Completion done) {
    return start(url, std::move(done), false, "", Dir::Documents);
}

RequestId download(std::string_view url, std::string_view name, Completion done, Dir dir) {
    return start(url, std::move(done), true, name, dir);
}

bool cancel_request(RequestId id) {
    auto& n = net();
    auto it = n.pending.find(id);
    if (it == n.pending.end()) return false;
    // The transport is told only about transfers it still holds; after arrival, erasing the entry
    // is enough.
    if (it->second.started && !it->second.arrived) n.tr().cancel(id);
    n.pending.erase(it);
    return true;
}

// Also counts refused requests and replies held back or posted but not yet delivered.
size_t requests_in_flight() { return net().pending.size(); }

std::vector<std::string> take_sent_requests() {
    std::vector<std::string> out;
    out.swap(net().sent);
    return out;
}

NetConfig net_config() { return net().config; }
// Time-out, redirect limit and loopback rule are copied when a request starts, so changing them
// affects later requests only. The settle cap and poll_now()'s size check use the current values.
void set_net_config(const NetConfig& c) { net().config = c; }

void set_transport(std::unique_ptr<Transport> t) { net().transport = std::move(t); }

// ---------------------------------------------------------------------------------------------
// The scripted transport

void ScriptedTransport::script(std::string url, Reply reply) {
    for (auto& [u, r] : replies_)
        if (u == url) {
            r = std::move(reply);
            return;
        }
    replies_.emplace_back(std::move(url), std::move(reply));
}

void ScriptedTransport::start(const TransferRequest& r) {
    started_.push_back(r.url);
    pending_.push_back(r);
}

void ScriptedTransport::cancel(uint64_t id) {
    cancelled_.push_back(id);
    std::erase_if(pending_, [&](const TransferRequest& r) { return r.id == id; });
}

void ScriptedTransport::poll(std::vector<TransferResult>& out) {
    // The list is taken whole and cleared, so each request is answered by one poll.
    auto take = std::move(pending_);
    pending_.clear();
    for (const auto& req : take) {
        const Reply* reply = nullptr;
        std::string base = req.url.substr(0, req.url.find('?'));
        for (const auto& [u, r] : replies_)
            if (u == req.url) reply = &r;
        if (!reply)
            for (const auto& [u, r] : replies_)
                if (u == base) reply = &r;
        TransferResult res;
        res.id = req.id;
        res.final_url = req.url;
        if (!reply) {
            res.is_error = true;
            res.error = "nothing scripted for " + req.url;
        } else if (!reply->error.empty()) {
            res.is_error = true;
            res.error = reply->error;
            res.delay_ms = reply->delay_ms;
        } else {
            res.status = reply->status;
            res.headers.list = reply->headers;
            res.body = reply->body;
            res.delay_ms = reply->delay_ms;
        }
        out.push_back(std::move(res));
    }
}

ScriptedTransport& use_scripted_transport() {
    auto t = std::make_unique<ScriptedTransport>();
    // The reference stays valid until another transport replaces this one or its owner goes away.
    ScriptedTransport& ref = *t;
    set_transport(std::move(t));
    return ref;
}

}  // namespace eng
