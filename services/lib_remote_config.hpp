// The remote configuration: once per run the start-up asks the maker's server
// ("/c/kavuro_rc.php") for two switches, the rate dialog (setting rateDialog, reply key `rd`) and
// the cross-promotion button (setting more_kavuro_games, reply key `mg`), writes them into the
// settings and announces their values with the event "remote_config_event". No cache, no retry:
// any failure keeps the built-in values for the run.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/display.hpp"
#include "engine/value.hpp"
#include "services/server_requests.hpp"

namespace lib_remote_config {

class Config : public std::enable_shared_from_this<Config> {
  public:
    eng::Value app_id;            // the setting more_games_app_id
    std::string mode = "remote";  // or "local" (a test server; debug builds only)
    server_requests::RequestId download_request = 0;

    // The address for the current mode with its query; nothing for an unknown mode.
    std::optional<std::string> get_url() const;
    // "local" only in a debug build and only when asked for; anything else gives "remote".
    void set_mode(std::string_view m);
    // Sends the request (cancelling a pending one). The reply keeps the object alive until it has
    // been handled, so a caller need not keep it.
    void get_config();
    // Applies a decoded reply to the settings and announces the result.
    void parse_config(const eng::Value& data);
    // Dispatches remote_config_event with `status`; fields never replace name or status.
    void notify(std::string_view status, const eng::Value& fields);
    void cancel_request();
    void destroy() { cancel_request(); }

    // The reply of get_config (public for the module's own callback).
    void on_config_request(const server_requests::Reply& reply);
};

std::shared_ptr<Config> new_config();

// The debug test panel at (x, y): "Get config" asks the server with the panel's own configuration
// object; "Mode: " and the mode switches it between "local" and "remote" (outside debug builds it
// stays "remote") and shows the new mode. Nothing in the game builds it.
eng::GroupPtr test(double x = 0, double y = 0);

// The rule for rd and mg: true only when the value, taken as text, is "1" (the number 1 or the
// text "1"); JSON true counts as false, as the server's own documents were written that way.
bool switch_value(const eng::Value& v);

}  // namespace lib_remote_config
