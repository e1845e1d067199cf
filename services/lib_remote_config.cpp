/*
 * Builds an address from the settings and the session, sends one GET and takes the reply through
 * transport, status and JSON checks before two switches reach the settings. get_config leaves the
 * reply to on_config_request, which hands only a successful one to parse_config, and that ends in
 * the event. A step that fails is logged and dispatches nothing, so a listener can't count on
 * hearing about a failure. download_request is nonzero only while a reply is awaited.
 */
#include "services/lib_remote_config.hpp"

#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/utils.hpp"
#include "lib_ads/test_panel.hpp"

namespace lib_remote_config {

namespace {

using eng::Value;

void log(const std::string& m) { utils::debug_log("LIB_REMOTE_CONFIG", m); }

constexpr const char* kPath = "/c/kavuro_rc.php";

// Reply key -> setting.
constexpr std::pair<const char*, const char*> kMappings[] = {{"rd", "rateDialog"}, {"mg", "more_kavuro_games"}};

}  // namespace

bool switch_value(const Value& v) { return !v.is_nil() && (v.is_text() ? v.as_text() : v.to_string()) == "1"; }

std::shared_ptr<Config> new_config() {
    auto c = std::make_shared<Config>();
    c->app_id = frame::kavuro_settings()["more_games_app_id"];
    return c;
}

std::optional<std::string> Config::get_url() const {
    const Value& s = frame::kavuro_settings();
    const Value& session = frame::session();
    const Value& coppa = session["coppa"];
    // The parameter `as` becomes "1" only when the session's coppa value reads as the text
    // "false"; any other text sends "0".
    const std::string coppa_text = coppa.is_text() ? coppa.as_text() : coppa.to_string();
    server_requests::Query q = {
        {"a", app_id.is_nil() ? std::string() : (app_id.is_text() ? app_id.as_text() : app_id.to_string())},
        {"s", s["targetPlatform"].as_text()},
        {"v", s["app_version"].is_text() ? s["app_version"].as_text() : s["app_version"].to_string()},
        {"vs", eng::app_version()},
        {"b", eng::engine_build()},
        {"as", coppa_text == "false" ? "1" : "0"},
    };
    if (mode == "remote") return server_requests::url(server_requests::Host::Web, kPath, q);
    if (mode == "local") {
        // The debug test server is a setting, so a developer points it at their own machine.
        const Value& host = s["remote_config_local_host"];
        return server_requests::url_at("http://", host.is_text() ? host.as_text() : "localhost:8000", kPath, q);
    }
    log("FATAL ERROR: bad mode");
    return std::nullopt;
}

void Config::set_mode(std::string_view m) {
    mode = frame::debug_on() && m == "local" ? "local" : "remote";
    log("mode set to: " + mode);
}

void Config::get_config() {
    auto address = get_url();
    if (!address) {
        log("get_config: missing url");
        return;
    }
    log("Download url: " + *address);
    // One request at a time: a newer call replaces the pending one. A missing address returns
    // earlier and leaves a pending request running.
    cancel_request();
    // shared_from_this needs an object already owned by a shared_ptr, which is what new_config
    // returns.
    auto self = shared_from_this();
    download_request =
        server_requests::get(*address, [self](const server_requests::Reply& r) { self->on_config_request(r); });
}

void Config::on_config_request(const server_requests::Reply& reply) {
    // Cleared before any check, so the early returns below also leave no finished id behind for
    // cancel_request.
    download_request = 0;
    if (reply.is_error) {
        log("on_config_request error: " + reply.error);
        return;
    }
    // A 304 passes here, but its body must still parse and carry a truthy `success`.
    if (reply.status != 200 && reply.status != 304) {
        log("on_config_request bad response code: " + std::to_string(reply.status));
        return;
    }
    bool ok = false;
    Value data = eng::parse_json(reply.body, &ok);
    utils::print_r(data, "on_config_request config_data:");
    if (!ok || !data["success"].truthy()) {
        log("on_config_request: unsuccessful config response");
        return;
    }
    parse_config(data);
}

void Config::parse_config(const Value& data) {
    if (!data.is_record()) {
        log("parse_config: bad config data");
        return;
    }
    Value& s = frame::kavuro_settings();
    Value fields = Value::record();
    for (const auto& [key, setting] : kMappings) {
        if (data.has(key)) {
            bool v = switch_value(data[key]);
            s.set(setting, v);
            log(std::string("parse_config: new setting for ") + setting + " = " + (v ? "true" : "false"));
        } else {
            log(std::string("parse_config: no setting for ") + setting);
        }
        // The event carries the setting's current value even when the reply lacks its key. With
        // {"rd": 1}, rateDialog is set to true and announced, while more_kavuro_games keeps its
        // value and is announced too unless it is nil.
        if (!s[setting].is_nil()) fields.set(setting, s[setting]);
    }
    notify("refresh", fields);
}

void Config::notify(std::string_view status, const Value& fields) {
    Value event = Value::record({{"name", "remote_config_event"}, {"status", status}});
    for (const auto& [k, v] : fields.fields())
        if (!event.has(k)) event.set(k, v);
    eng::rt().events.dispatch("remote_config_event", event);
}

void Config::cancel_request() {
    if (download_request) server_requests::cancel(download_request);
    download_request = 0;
}

eng::GroupPtr test(double x, double y) {
    // The panel's own object, held by its buttons: the game's configuration is left alone.
    auto config = new_config();
    lib_ads::TestPanel p(x, y, lib_ads::PanelLayout{15, 30, 0, 75});
    p.button("Get config", [config] { config->get_config(); });
    auto& mode = p.button("Mode: " + config->mode, {});
    // Attached after the button exists, because the handler needs its address to relabel it. The
    // label is read back from config->mode, as set_mode may refuse "local".
    mode.on_release = [config, b = &mode](const eng::ButtonEvent&) {
        config->set_mode(config->mode == "local" ? "remote" : "local");
        lib_ads::set_label(*b, "Mode: " + config->mode);
    };
    return p.group();
}

}  // namespace lib_remote_config
