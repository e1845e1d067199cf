// The maker's servers in-process, for the reply fuzzer, the hostile-replies test and the soak
// with ads: a transport that answers every endpoint the game asks for from the stand-in's
// fixtures (tools/standin/fixtures and the house-ad fixtures of tests/fixtures/house_ads), on
// the loopback host the driver's --server would name, and a hook that gets the last word on
// each reply. `Hostile` is such a hook: seeded, it mangles replies as a hostile server would
// (invalid JSON, wrong types, hostile names and addresses, huge bodies, odd statuses and types,
// dropped and slow connections). `play_round` starts the game on "play" as a device run against
// it and plays through every place the replies reach (the privacy banner, the cross-promotion
// panel, the house ad at the waiting room), with the parental gate on and never answered, and
// says what went wrong: an error that escaped, an address opened past the gate, a file written
// outside its folder, a house ad that cannot be closed, a game that no longer plays.
#pragma once
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/game.hpp"
#include "app/options.hpp"
#include "engine/native.hpp"
#include "engine/net.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/stage.hpp"
#include "engine/url.hpp"
#include "engine/value.hpp"
#include "frame/globals.hpp"
#include "lib_ads/lib_ads_kavuro.hpp"
#include "lib_ads/lib_ads_kavuro_view.hpp"
#include "patients/game_data.hpp"
#include "services/parental_gate.hpp"

namespace fuzzkit {

namespace fs = std::filesystem;

inline constexpr const char* kStandinHost = "127.0.0.1:8765";

// What an address asks the maker's servers for.
enum class Endpoint : uint8_t {
    Settings,       // "/ads/get_settings_v3.php"
    Config,         // "/c/kavuro_rc.php"
    Privacy,        // "/get_gdpr_config.php" and its pings
    List,           // "/cooking_games/list.php"
    Icon,           // "/cooking_games/new_icons/..."
    Creative,       // "/kavuro_xp.php", a creative
    Template,       // "/kavuro_xp.php?...&tpl=NAME"
    Ping,           // "/kavuro_xp.php" statistics (cn=) and referrer (ref=ref)
    Picture,        // a house-ad picture (".../creatives/NAME.png")
    Banners,        // "/cooking_games/banners.php"
    BannerPicture,  // "/cooking_games/banners/..."
    Other,
};
inline constexpr int kEndpoints = int(Endpoint::Other);

inline const char* endpoint_name(Endpoint e) {
    static const char* names[] = {"settings", "config", "privacy", "list",    "icon",           "creative",
                                  "template", "ping",   "picture", "banners", "banner_picture", "other"};
    return names[int(e)];
}

inline std::string read_bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::string replace_all(std::string s, std::string_view from, std::string_view to) {
    for (size_t i = s.find(from); i != std::string::npos; i = s.find(from, i + to.size()))
        s.replace(i, from.size(), to);
    return s;
}

// One reply as a server sends it.
struct Reply {
    int status = 200;
    std::string content_type = "application/json";
    std::string body;
    std::string error;  // non-empty: the connection dropped (a transport error with this text)
    double delay_ms = 0;
};

// An ad settings document whose one interstitial is a house hook allowed as the first ad of a
// run, at the waiting room: the house ad is shown within the first patient.
inline const char* kHouseFirstSettings =
    R"({"c": "-- Stand-in --", "cc": "00", "eu": "0", "a": "mivoria", "u": "1", "uh": "6", "h": "new_patient",
 "tba": "120", "s": {"play": [{"p": "kavuro", "pid": "mivoria", "sid": "mivoria", "tid": "", "ty": "interstitial",
 "pr": 1, "cap": 3, "v": "3", "t": "60", "s": 1, "f": 0, "par": "", "mid": 0, "fpe": 0, "we": ""}]}})";

class Standin : public eng::Transport {
  public:
    using Hook = std::function<void(Endpoint, const std::string& url, Reply&)>;

    // source: the repository's root (fixtures are read from it once).
    explicit Standin(const std::string& source, Hook hook = nullptr) : hook_(std::move(hook)) {
        const fs::path fx = fs::path(source) / "tools/standin/fixtures";
        house_ = fs::path(source) / "tests/fixtures/house_ads";
        for (const auto& [e, file] :
             std::vector<std::pair<Endpoint, const char*>>{{Endpoint::Settings, "settings_v3.json"},
                                                           {Endpoint::Config, "kavuro_rc.json"},
                                                           {Endpoint::Privacy, "gdpr_config.json"},
                                                           {Endpoint::List, "list.json"},
                                                           {Endpoint::Banners, "banners.json"},
                                                           {Endpoint::Creative, "xp_creative.json"},
                                                           {Endpoint::Template, "xp_template.json"}})
            fixtures_[e] = fill(read_bytes(fx / file));
        for (const char* folder : {"new_icons", "banners"}) {
            std::error_code ec;
            for (const auto& f : fs::directory_iterator(fx / folder, ec))
                pictures_[std::string(folder) + "/" + f.path().filename().string()] = read_bytes(f.path());
        }
        std::error_code ec;
        for (const auto& f : fs::directory_iterator(house_ / "images", ec))
            pictures_["creatives/" + f.path().filename().string()] = read_bytes(f.path());
        small_png_ = pictures_.count("new_icons/pet_bakery.png") ? pictures_["new_icons/pet_bakery.png"] : "";
    }

    // The body an endpoint answers with instead of its fixture.
    void set_fixture(Endpoint e, std::string body) { fixtures_[e] = fill(std::move(body)); }
    const std::string& fixture(Endpoint e) { return fixtures_[e]; }
    // Every address asked for, with its endpoint.
    std::vector<std::pair<Endpoint, std::string>> log;

    static Endpoint endpoint_of(const std::string& url, eng::QueryPairs* query = nullptr) {
        const size_t host = url.find("://");
        const size_t slash = url.find('/', host == std::string::npos ? 0 : host + 3);
        std::string path = slash == std::string::npos ? "/" : url.substr(slash);
        std::string q;
        if (size_t h = path.find('?'); h != std::string::npos) q = path.substr(h + 1), path.resize(h);
        eng::QueryPairs pairs;
        for (size_t i = 0; i <= q.size() && !q.empty();) {
            size_t j = q.find('&', i);
            if (j == std::string::npos) j = q.size();
            const std::string part = q.substr(i, j - i);
            const size_t eq = part.find('=');
            pairs.emplace_back(part.substr(0, eq), eq == std::string::npos ? "" : part.substr(eq + 1));
            i = j + 1;
        }
        if (query) *query = pairs;
        auto has = [&](const char* k) {
            for (const auto& [key, v] : pairs)
                if (key == k) return true;
            return false;
        };
        if (path == "/ads/get_settings_v3.php") return Endpoint::Settings;
        if (path == "/c/kavuro_rc.php") return Endpoint::Config;
        if (path == "/get_gdpr_config.php") return Endpoint::Privacy;
        if (path == "/cooking_games/list.php") return Endpoint::List;
        if (path == "/cooking_games/banners.php") return Endpoint::Banners;
        if (path.rfind("/cooking_games/new_icons/", 0) == 0) return Endpoint::Icon;
        if (path.rfind("/cooking_games/banners/", 0) == 0) return Endpoint::BannerPicture;
        if (path == "/kavuro_xp.php") {
            if (has("cn") || has("ref")) return Endpoint::Ping;
            return has("tpl") ? Endpoint::Template : Endpoint::Creative;
        }
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) return Endpoint::Picture;
        return Endpoint::Other;
    }

    // What the stand-in answers, before the hook.
    Reply answer(const std::string& url, Endpoint e, const eng::QueryPairs& query) {
        Reply r;
        auto value = [&](const char* k) {
            for (const auto& [key, v] : query)
                if (key == k) return v;
            return std::string();
        };
        const std::string path = url.substr(0, url.find('?'));
        const std::string name = path.substr(path.rfind('/') + 1);
        switch (e) {
            case Endpoint::Ping:
                r.body = R"({"success": true})";
                break;
            case Endpoint::Template: {
                const std::string tpl = value("tpl");
                if (tpl == "fullscreen") {
                    r.body = fixtures_[e];
                } else {
                    const bool plain = !tpl.empty() && std::all_of(tpl.begin(), tpl.end(), [](char c) {
                        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
                    });
                    const fs::path p = house_ / "templates" / (tpl + ".json");
                    r.body = plain && fs::is_regular_file(p) ? R"({"success": true, "template": )" + read_bytes(p) + "}"
                                                             : R"({"success": false, "info": "no such template"})";
                }
                break;
            }
            case Endpoint::Icon:
            case Endpoint::BannerPicture:
            case Endpoint::Picture: {
                const std::string folder = e == Endpoint::Icon            ? "new_icons/"
                                           : e == Endpoint::BannerPicture ? "banners/"
                                                                          : "creatives/";
                auto it = pictures_.find(folder + name);
                r.body = it != pictures_.end() ? it->second : small_png_;
                r.content_type = "image/png";
                break;
            }
            case Endpoint::Other:
                r.status = 404;
                r.body = R"({"success": false, "info": "no such path"})";
                break;
            default:
                r.body = fixtures_[e];
        }
        return r;
    }

    void start(const eng::TransferRequest& t) override {
        eng::QueryPairs q;
        const Endpoint e = endpoint_of(t.url, &q);
        log.emplace_back(e, t.url);
        Reply r = answer(t.url, e, q);
        if (hook_) hook_(e, t.url, r);
        eng::TransferResult out;
        out.id = t.id;
        out.final_url = t.url;
        if (!r.error.empty()) {
            out.is_error = true;
            out.error = r.error;
        } else {
            out.status = r.status;
            if (!r.content_type.empty()) out.headers.list.emplace_back("Content-Type", r.content_type);
            out.headers.list.emplace_back("Content-Length", std::to_string(r.body.size()));
            out.body = std::move(r.body);
        }
        out.delay_ms = r.delay_ms;
        pending_.push_back(std::move(out));
    }
    void cancel(uint64_t id) override {
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [id](const auto& p) { return p.id == id; }),
                       pending_.end());
    }
    void poll(std::vector<eng::TransferResult>& out) override {
        for (auto& p : pending_) out.push_back(std::move(p));
        pending_.clear();
    }

  private:
    static std::string fill(std::string s) { return replace_all(std::move(s), "{{HOST}}", kStandinHost); }
    Hook hook_;
    std::map<Endpoint, std::string> fixtures_;
    std::map<std::string, std::string> pictures_;
    std::string small_png_;
    fs::path house_;
    std::vector<eng::TransferResult> pending_;
};

// ---------------------------------------------------------------------------------------------
// A hostile server: each reply, with probability `rate`, mangled one way, from a seed.

inline const std::vector<std::string>& hostile_texts() {
    static const std::vector<std::string> t = {
        "../../session.dat",
        "../../../../etc/passwd",
        "/etc/passwd",
        "..",
        ".",
        "",
        "xpcache/../../lib_ads_settings.json",
        "crosspromo_icons/../session.dat",
        "a/b/c.png",
        "..\\..\\x.png",
        std::string("na\0me.png", 9),
        "%2e%2e%2fsession.dat",
        "\xe2\x80\xae"
        "gnp.exe",
        "\xff\xfe\xfd",
        "javascript:alert(1)",
        "file:///etc/passwd",
        "data:text/html,<script>x</script>",
        "http://8.8.8.8/x.png",
        "https://evil.example.com/x.png",
        "127.0.0.1:8765/../../x.png",
        "127.0.0.1:8765/cooking_games/icons/../../../x.png",
        "127.0.0.1:1/x.png",
        "intent://scan/#Intent;scheme=zxing;end",
        "market://details?id=x",
        std::string(5000, 'A'),
        std::string(300, '/'),
        "CON",
        "a.png.",
        " ",
        "\n",
        "NaN",
        "1e308",
        "-1",
        "0",
        "null",
        "true",
        "{}",
        "[]",
    };
    return t;
}

class Hostile {
  public:
    explicit Hostile(uint32_t seed, double rate = 0.6) : rng_(seed), rate_(rate) {}
    // How often each way of mangling was used (for a test's report).
    std::map<std::string, int> used;

    void operator()(Endpoint e, const std::string&, Reply& r) {
        if (uni() >= rate_) return;
        const int way = int(uni() * 14);
        switch (way) {
            case 0:  // invalid JSON: cut anywhere
                r.body.resize(size_t(uni() * double(r.body.size())));
                note("cut");
                break;
            case 1:
                r.body = pick({"", "{", "[", "nul", "{\"success\": tru", "<html>502 Bad Gateway</html>", "\xff\xfe",
                               "{\"a\":1,}", "[1,2,]", "1", "\"text\"", "null", "true", "[]", "{}"});
                note("invalid");
                break;
            case 2:
            case 3:
            case 4: {  // the same document with values of the wrong type or hostile texts
                bool ok = false;
                eng::Value v = eng::parse_json(r.body, &ok);
                if (!ok) {
                    r.body = pick(hostile_texts());
                } else {
                    mangle(v, 0);
                    r.body = eng::to_json(v);
                }
                note("mangled");
                break;
            }
            case 5: {  // deep nesting
                const int n = 1 + int(uni() * 5000);
                r.body = std::string(size_t(n), '[') + std::string(size_t(n), ']');
                note("deep");
                break;
            }
            case 6:  // over the cap: a transport error
                r.body = std::string((size_t(8) << 20) + 1 + size_t(uni() * 1000), ' ');
                note("huge");
                break;
            case 7: {  // large but under the cap
                bool ok = false;
                eng::Value v = eng::parse_json(r.body, &ok);
                if (ok && v.is_record()) {
                    v.set("pad", std::string(size_t(uni() * (1 << 20)), 'x'));
                    r.body = eng::to_json(v);
                } else {
                    r.body += std::string(size_t(uni() * (1 << 20)), 'x');
                }
                note("large");
                break;
            }
            case 8:
                r.status = pick(std::vector<int>{204, 301, 302, 304, 400, 403, 404, 418, 500, 502, 503, 999, 0});
                note("status");
                break;
            case 9:
                r.content_type = pick({"", "text/html", "image/png", "image/png; charset=binary", "IMAGE/PNG",
                                       "application/json", "image/jpeg"});
                note("type");
                break;
            case 10:
                r.error = pick({"Recv failure: Connection reset by peer", "Empty reply from server",
                                "transfer closed with 100 bytes remaining to read", "Could not connect to server"});
                note("dropped");
                break;
            case 11:  // slow: some beyond the time-out
                r.delay_ms = uni() * 20000;
                note("slow");
                break;
            case 12:  // pictures that are not, or claim to be huge
                if (e == Endpoint::Icon || e == Endpoint::Picture || e == Endpoint::BannerPicture) {
                    if (r.body.size() > 24 && uni() < 0.5) {
                        // IHDR width and height as 0x7fffffff
                        for (size_t i = 16; i < 24; ++i) r.body[i] = i % 4 == 0 ? '\x7f' : '\xff';
                    } else {
                        for (size_t i = 0; i < r.body.size(); ++i)
                            if (uni() < 0.05) r.body[i] = char(int(uni() * 256));
                    }
                } else {
                    r.body = "\x89PNG\r\n\x1a\n";
                }
                note("bad_picture");
                break;
            default:  // bytes flipped anywhere
                for (size_t i = 0; i < r.body.size(); ++i)
                    if (uni() < 0.02) r.body[i] = char(int(uni() * 256));
                note("flipped");
        }
    }

  private:
    std::mt19937 rng_;
    double rate_;
    double uni() { return std::uniform_real_distribution<double>(0, 1)(rng_); }
    template <class T>
    T pick(const std::vector<T>& v) {
        return v[size_t(uni() * double(v.size())) % v.size()];
    }
    std::string pick(std::initializer_list<const char*> v) {
        return pick(std::vector<std::string>(v.begin(), v.end()));
    }
    void note(const char* way) { ++used[way]; }

    eng::Value any_value(int depth) {
        switch (int(uni() * 9)) {
            case 0:
                return eng::Value();
            case 1:
                return eng::Value(uni() < 0.5);
            case 2:
                return eng::Value(pick(std::vector<double>{0, -1, 1, 1e308, -1e308, 0.5, 4096, 1e9, 2147483648.0}));
            case 3:
            case 4:
            case 5:
                return eng::Value(pick(hostile_texts()));
            case 6: {
                eng::Value l = eng::Value::list();
                if (depth < 4)
                    for (int i = int(uni() * 4); i > 0; --i) l.push(any_value(depth + 1));
                return l;
            }
            default: {
                eng::Value r = eng::Value::record();
                if (depth < 4)
                    for (int i = int(uni() * 4); i > 0; --i) r.set(pick(hostile_texts()), any_value(depth + 1));
                return r;
            }
        }
    }
    // Some values of the document changed, anywhere in it.
    void mangle(eng::Value& v, int depth) {
        if (v.is_record() || v.is_list()) {
            const bool list = v.is_list();
            const size_t n = v.size();
            for (size_t i = 0; i < n; ++i) {
                eng::Value& child = list ? v.items_mut()[i] : v.fields_mut()[i].second;
                if (uni() < 0.25)
                    child = any_value(depth + 1);
                else if (depth < 8)
                    mangle(child, depth + 1);
            }
            if (list && uni() < 0.1 && n > 0) {
                const eng::Value first = v.at(0);
                for (int k = 0; k < 200; ++k) v.push(first);  // many of one entry
            }
        } else if (uni() < 0.3) {
            v = any_value(depth);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// One round of play against a server.

struct RoundOptions {
    std::string docs;    // the documents folder (emptied first); its parent must hold nothing else
    std::string source;  // the repository root
    std::string res;     // the resource root ("" the build's)
    Standin::Hook hook;  // the last word on each reply
    std::map<Endpoint, std::string> fixtures;  // bodies in place of the stand-in's
    bool house_first = true;                   // kHouseFirstSettings as the ad settings
    uint32_t seed = 1;
};

struct RoundResult {
    std::string failure;  // "" when everything held
    bool house_ad_shown = false, panel_shown = false, banner_shown = false;
    std::vector<std::pair<Endpoint, std::string>> requests;
};

// The files a run may leave in the documents folder: the game's and the services' own, and the
// two cache folders.
inline bool allowed_file(const std::string& rel) {
    static const std::set<std::string> files = {
        "session.dat",       "options.data",          "gdpr_notice.json",
        "eu_policy.data",    "crosspromo_v3.json",    "crosspromo_v3_version_local.json",
        "lib_ads_data.json", "lib_ads_settings.json", "lib_ads_banner.json",
        "adid.json",         "lak_ref.json",          "xpcache",
        "crosspromo_icons"};
    if (files.count(rel)) return true;
    for (const char* dir : {"xpcache/", "crosspromo_icons/"})
        if (rel.rfind(dir, 0) == 0 && rel.find('/', std::string_view(dir).size()) == std::string::npos) return true;
    return false;
}

namespace detail {

inline eng::Point centre_of(const eng::DisplayObject& o) {
    const eng::Bounds b = o.content_bounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}
inline void tap(eng::Point p) {
    eng::stage().touch(eng::TouchPhase::Began, p.x, p.y);
    eng::rt().advance(50);
    eng::stage().touch(eng::TouchPhase::Ended, p.x, p.y);
}
inline bool tap_named(const std::string& name) {
    eng::Obj o = eng::stage().find(name);
    if (!o || !o->isVisible) return false;
    tap(centre_of(*o));
    return true;
}
inline void key_back() {
    auto& rt = eng::rt();
    // "q" in the simulator, the back key of an Android device run
    const char* name = eng::is_simulator() ? "q" : "back";
    rt.guarded([&] { rt.events.key(name, eng::KeyPhase::Down); });
    rt.guarded([&] { rt.events.key(name, eng::KeyPhase::Up); });
}
// The open house ad, or null.
inline std::shared_ptr<lib_ads_kavuro::CreativeView> house_view() {
    auto& m = lib_ads_kavuro::module();
    return m.interstitial ? m.interstitial->view : nullptr;
}

}  // namespace detail

inline RoundResult play_round(const RoundOptions& o) {
    using namespace detail;
    RoundResult res;
    std::string& failure = res.failure;
    const fs::path docs = o.docs, parent = fs::path(o.docs).parent_path();
    std::error_code ec;
    fs::remove_all(docs, ec);
    fs::create_directories(docs);

    eng::RuntimeConfig cfg;
    cfg.docs_dir = docs.string();
    cfg.res_dir = o.res;
    cfg.seed = o.seed;
    cfg.platform.platform = "Android";
    cfg.platform.environment = "device";
    cfg.platform.android_api = 30;
    eng::Runtime::reset(cfg);
    auto server = std::make_unique<Standin>(o.source, o.hook);
    if (o.house_first) server->set_fixture(Endpoint::Settings, kHouseFirstSettings);
    for (const auto& [e, body] : o.fixtures) server->set_fixture(e, body);
    Standin* standin = server.get();
    eng::set_transport(std::move(server));

    int errors = 0;
    std::string last_error;
    app::Options opts;
    opts.target = "play";
    opts.server_scheme = "http://";
    opts.server_host = kStandinHost;
    opts.sets = {{"parental_gate", "true"}};
    app::start_game(opts);
    auto& hook = eng::rt().events.on_error;
    auto previous = hook;
    hook = [&](const std::string& message, const std::string& trace) {
        ++errors;
        last_error = message;
        if (previous) previous(message, trace);
    };
    auto& rt = eng::rt();
    auto check = [&](bool ok, const std::string& what) {
        if (!ok && failure.empty()) failure = what;
        return ok;
    };
    auto escaped = [&] { return check(errors == 0, "an error escaped: " + last_error); };
    auto no_urls = [&] {
        auto urls = eng::take_opened_urls();
        return check(urls.empty(), "an address opened past the closed gate: " + (urls.empty() ? "" : urls[0]));
    };
    // A house ad on screen must close from its close area: a tap on the middle of what of it
    // shows inside the view closes it (no other touch area lies over it).
    auto house_ad_closes = [&]() {
        auto v = house_view();
        if (!v) return true;
        res.house_ad_shown = true;
        if (!check(v->has_visible_close(), "a house ad without a visible close area")) return false;
        std::vector<eng::Obj> closes;
        std::function<void(const eng::Obj&)> walk = [&](const eng::Obj& n) {
            if (!n || !n->isVisible) return;
            if (n->name == "touch_close") closes.push_back(n);
            if (n->is_group())
                for (const auto& c : static_cast<const eng::Group&>(*n).children()) walk(c);
        };
        walk(v->view);
        const eng::Bounds vb = v->view->content_bounds();
        for (const auto& c : closes) {
            eng::Bounds b = c->content_bounds();
            b.xMin = std::max(b.xMin, vb.xMin), b.xMax = std::min(b.xMax, vb.xMax);
            b.yMin = std::max(b.yMin, vb.yMin), b.yMax = std::min(b.yMax, vb.yMax);
            if (b.xMax <= b.xMin || b.yMax <= b.yMin) continue;
            tap({(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2});
            rt.advance(100);
            if (!house_view()) return true;
            if (parental_gate::dialog_open()) parental_gate::close_dialog();
        }
        return check(!house_view(), "a house ad whose close area does not close it");
    };

    rt.advance(1500);
    check(eng::scenes().current_name() == "menu", "no title but " + eng::scenes().current_name());
    rt.advance(2500);
    // The privacy banner: its strip asks the gate, which the back key closes; then its close.
    if (eng::stage().find("gdpr_notice")) {
        res.banner_shown = true;
        tap_named("strip");
        rt.advance(300);
        key_back();
        rt.advance(300);
        tap_named("close");
        rt.advance(500);
    }
    escaped();
    no_urls();
    // The cross-promotion panel, when its button shows: every cell asks the gate.
    if (tap_named("crosspromo")) {
        rt.advance(6000);
        if (eng::stage().find("crosspromo_panel")) {
            res.panel_shown = true;
            for (int i = 1; i <= 40; ++i) {
                if (!tap_named("icon_" + std::to_string(i))) continue;
                rt.advance(500);  // the cell's bounce, then the gate
                if (parental_gate::dialog_open()) key_back();
                rt.advance(100);
            }
            key_back();
            rt.advance(1000);
            check(!eng::stage().find("crosspromo_panel") || !eng::stage().find("crosspromo_panel")->isVisible,
                  "the back key left the cross-promotion panel open");
        }
    }
    escaped();
    no_urls();
    // Into the waiting room, where the house ad may show; its action asks the gate.
    rt.advance(std::max(0.0, 11000 - rt.now_ms()));
    if (!tap_named("button_start")) check(false, "no Start on the title");
    rt.advance(4000);
    if (auto v = house_view()) {
        res.house_ad_shown = true;
        for (const char* area : {"touch_action", "touch_block"}) tap_named(area);
        rt.advance(200);
        if (parental_gate::dialog_open()) key_back();
        rt.advance(100);
        house_ad_closes();
    }
    escaped();
    no_urls();
    // Still playable: home within a few back presses, and the pet's ailment opens its treatment.
    for (int i = 0; i < 6 && house_view(); ++i) key_back(), rt.advance(1200);
    check(!house_view(), "the house ad would not close");
    if (eng::scenes().current_name() == "menu") tap_named("button_start"), rt.advance(2500);
    rt.advance(1500);
    if (check(eng::scenes().current_name() == "scene_reception",
              "not at the reception but " + eng::scenes().current_name())) {
        static const char* kButtons[] = {
            "", "button_fever", "button_fall", "button_ears", "button_throat", "button_stomach"};
        auto gd = game_data::game_data();
        const int d = gd && gd->patient && gd->patient->disease_id ? *gd->patient->disease_id : 0;
        if (check(d >= 1 && d <= 5 && tap_named(kButtons[d]), "no ailment button at the reception")) {
            rt.advance(2500);
            check(eng::scenes().current_name().rfind("scene_", 0) == 0 &&
                      eng::scenes().current_name() != "scene_reception",
                  "the ailment button did not open its treatment");
        }
    }
    escaped();
    no_urls();
    // Files: only the game's own, each in its folder, and nothing beside the documents folder.
    for (auto it = fs::recursive_directory_iterator(docs, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), docs).string();
        check(allowed_file(rel), "a file written outside its folder: " + rel);
    }
    for (const auto& e : fs::directory_iterator(parent, ec))
        check(e.path() == docs, "a file written beside the documents folder: " + e.path().string());
    res.requests = standin->log;
    eng::Runtime::reset();
    return res;
}

}  // namespace fuzzkit

namespace fuzzkit {

// A fuzzer's input as one endpoint's reply: the first byte names the endpoint (modulo their
// count), the second the way it is sent (bits 0-2 the status, 3 a dropped connection, 4-5 a
// delay, 6-7 the content type), the rest is the body; every other endpoint answers its fixture.
inline Standin::Hook reply_from_bytes(std::string_view data) {
    if (data.size() < 2) return nullptr;
    const Endpoint target = Endpoint(uint8_t(data[0]) % kEndpoints);
    const uint8_t how = uint8_t(data[1]);
    std::string body(data.substr(2));
    return [target, how, body](Endpoint e, const std::string&, Reply& r) {
        if (e != target) return;
        static const int statuses[] = {200, 200, 200, 200, 304, 404, 500, 302};
        static const char* types[] = {nullptr, "text/html", "", "image/png"};
        r.body = body;
        r.status = statuses[how & 7];
        if (how & 8) r.error = "Recv failure: Connection reset by peer";
        r.delay_ms = std::vector<double>{0, 0, 5000, 16000}[(how >> 4) & 3];
        if (const char* t = types[how >> 6]) r.content_type = t;
    };
}

}  // namespace fuzzkit
