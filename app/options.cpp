/*
 * Turns argv into an Options record, and that record into the engine's configuration and the
 * game's settings overrides. parse_options walks the arguments once and stops at the first bad one
 * with a message. Zero and empty fields stand for "not given"; runtime_config later picks defaults
 * for several of them, some depending on headless or window. server_settings and set_value prepare
 * the overrides that start_game applies.
 */
#include "app/options.hpp"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <ctime>

namespace app {

namespace {
// Succeeds only when strtol reads the text to its end: "12" passes, "12x" and "" fail. The sign
// and range are left to the caller, and out is written even on failure.
bool parse_int(const std::string& s, long& out) {
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && end && *end == 0;
}
}  // namespace

// The outputs are written only after every check has passed, so a refused address leaves scheme
// and host as they were.
bool parse_server(const std::string& text, std::string& scheme, std::string& host) {
    size_t sep = text.find("://");
    if (sep == std::string::npos) return false;
    std::string s = text.substr(0, sep);
    if (s != "http" && s != "https") return false;
    std::string rest = text.substr(sep + 3);
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string name = rest.substr(0, colon), port = rest.substr(colon + 1);
    // This narrow alphabet keeps out quotes and backslashes, which is why server_settings can wrap
    // the host in quotes without escaping. The cast is needed because isalnum is undefined for
    // negative char values.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    long p;
    if (port.size() > 5 || !parse_int(port, p) || p < 1 || p > 65535) return false;
    scheme = s + "://";
    // The port is written back from the number, so "0080" becomes "80".
    host = name + ":" + std::to_string(p);
    return true;
}

std::vector<std::pair<std::string, std::string>> server_settings(const Options& o) {
    // parse_server never yields an empty host, so an empty one means --server was not given.
    if (o.server_host.empty()) return {};
    auto text = [](const std::string& s) { return "\"" + s + "\""; };  // a JSON text literal
    return {{"web_host", text(o.server_host)},
            {"privacy_host", text(o.server_host)},
            {"house_ads_host", text(o.server_host)},
            {"network_mode", text(o.server_scheme)}};
}

eng::Value set_value(const std::string& text) {
    bool ok = false;
    eng::Value v = eng::parse_json(text, &ok);
    return ok ? v : eng::Value(text);
}

bool parse_options(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances i past the value it takes, so the loop's own increment lands on the next
        // option.
        auto need = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = "missing value for " + a;
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--demo")
            o.demo = true;
        else if (a == "--audio") {
            if (!need(v)) return false;
            if (v != "mixer" && v != "record") {
                error = "--audio must be mixer or record";
                return false;
            }
            o.mixer = v == "mixer";
        } else if (a == "--target") {
            if (!need(o.target)) return false;
        } else if (a == "--docs") {
            if (!need(o.docs)) return false;
        } else if (a == "--script") {
            if (!need(o.script)) return false;
        } else if (a == "--platform") {
            if (!need(o.platform)) return false;
        } else if (a == "--env") {
            if (!need(o.env)) return false;
            if (o.env != "simulator" && o.env != "device") {
                error = "--env must be simulator or device";
                return false;
            }
        } else if (a == "--api") {
            if (!need(o.api)) return false;
        } else if (a == "--seed") {
            long n;
            if (!need(v) || !parse_int(v, n) || n < 0) {
                error = "bad --seed";
                return false;
            }
            // Zero is accepted but counts as "not given" in runtime_config, which then picks the
            // default seed.
            o.seed = uint32_t(n);
        } else if (a == "--screen") {
            if (!need(v)) return false;
            auto x = v.find('x');
            long w, h;
            // The order of the tests matters: w and h are compared only after parse_int has filled
            // them. "360x" gives an empty height and is refused.
            if (x == std::string::npos || !parse_int(v.substr(0, x), w) || !parse_int(v.substr(x + 1), h) || w < 16 ||
                h < 16 || w > 8192 || h > 8192) {
                error = "bad --screen (WxH)";
                return false;
            }
            o.screen_w = int(w);
            o.screen_h = int(h);
        } else if (a == "--safe-area") {
            if (!need(v)) return false;
            std::stringstream ss(v);
            std::string part;
            int k = 0;
            while (std::getline(ss, part, ',') && k < 4) o.safe[k++] = std::atof(part.c_str());
            // Too few parts leave k short: "10,20" ends with k at 2.
            if (k != 4) {
                error = "bad --safe-area (TOP,BOTTOM,LEFT,RIGHT)";
                return false;
            }
        } else if (a == "--server") {
            if (!need(v)) return false;
            if (!parse_server(v, o.server_scheme, o.server_host)) {
                error = "bad --server (SCHEME://HOST:PORT, SCHEME http or https)";
                return false;
            }
        } else if (a == "--set") {
            if (!need(v)) return false;
            // Splits at the first equals sign, so "a=b=c" gives key "a" and value "b=c". An empty
            // value is allowed, an empty key is not.
            auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0) {
                error = "bad --set (KEY=VALUE)";
                return false;
            }
            // Repeated keys are all kept, in the order given, and reach the overrides in that
            // order.
            o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else {
            error = "unknown argument " + a;
            return false;
        }
    }
    return true;
}

eng::RuntimeConfig runtime_config(const Options& o) {
    eng::RuntimeConfig c;
    c.headless = o.headless;
    c.mixer = o.mixer;
    c.screen_w = o.screen_w ? o.screen_w : (o.headless ? 360 : 405);
    c.screen_h = o.screen_h ? o.screen_h : (o.headless ? 640 : 720);
    // Without --seed, a headless run starts from the same seed each time, while a window run takes
    // the clock.
    c.seed = o.seed ? o.seed : (o.headless ? 1u : uint32_t(std::time(nullptr)));
    c.safe_top = o.safe[0];
    c.safe_bottom = o.safe[1];
    c.safe_left = o.safe[2];
    c.safe_right = o.safe[3];
    // Headless without --docs: no documents folder named, so the file layer makes a throw-away
    // one in the system's temporary folder and removes it, and only it, with the runtime.
    if (!o.docs.empty())
        c.docs_dir = o.docs;
    else if (!o.headless) {
        // HOME may be unset, and building a string from a null pointer is undefined; the current
        // folder stands in then.
        const char* home = std::getenv("HOME");
        c.docs_dir = std::string(home ? home : ".") + "/.local/share/mivoria";
    }
    // The premium build is its own app in the stores.
    if (o.target.empty() || o.target == "calvina") c.platform.bundle_id = "com.kavuro.premium.mivoria";
    // Only fields that were given are overwritten, so the configuration's own defaults stand for
    // the rest.
    if (!o.platform.empty()) c.platform.platform = o.platform;
    if (!o.env.empty()) c.platform.environment = o.env;
    if (!o.api.empty()) {
        char* end = nullptr;
        double n = std::strtod(o.api.c_str(), &end);
        // Text that is a number to its end, such as "33", is passed as a number; "33a" stays text.
        c.platform.android_api = (end && *end == 0) ? eng::Value(n) : eng::Value(o.api);
    }
    return c;
}

}  // namespace app
