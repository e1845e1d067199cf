/*
 * Keeps the list of promoted apps and their icons on the device and decides when to ask the server
 * again. A load step either fills the current list from the kept file or sends a request and
 * starts a check timer. The reply is compared with the kept list and saved, and its icons are then
 * fetched in a chain. Timer ticks reread the files and tell a waiting panel to build its grid, so
 * both sides meet through the files and one shared state on the runtime. The module load must come
 * first, because it sets the density and the grid measures.
 */
#include "services/lib_crosspromo_v3.hpp"

#include <algorithm>
#include <charconv>
#include <map>

#include "engine/files.hpp"
#include "engine/net.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "frame/lib_loading.hpp"
#include "frame/servers.hpp"
#include "frame/utils.hpp"
#include "services/server_requests.hpp"

namespace lib_crosspromo_v3 {

using eng::Value;

namespace {

void log(const std::string& m) { utils::debug_log("MORE KAVURO GAMES:", m); }

// A nil value becomes an empty query parameter; numbers, such as a version, are printed.
std::string text_of(const Value& v) { return v.is_text() ? v.as_text() : v.is_nil() ? std::string() : v.to_string(); }

// A list file key that reads as a position: "1", "2", ... (nothing else, so "from_web" stays).
std::optional<long long> position(std::string_view key) {
    long long n = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
    // Parsing stops at the first character that is no digit, so the end test is what rejects
    // "12a": it yields 12 but stops one character early.
    if (ec != std::errc() || end != key.data() + key.size() || key.empty()) return std::nullopt;
    return n;
}

// An entry without a usable address or file name must count as present, or a panel would wait for
// it until the last tick.
bool icon_present(const Value& entry) {
    auto address = icon_address(entry);
    if (!address) return true;  // nothing to fetch
    auto file = icon_file(*address);
    return !file || eng::file_exists(*file);
}

void dispatch_new_apps(bool status) {
    eng::rt().events.dispatch("new_crosspromo_apps", Value::record({{"status", status}}));
}

}  // namespace

State& state() { return eng::rt().module<State>(); }

// --- Module --------------------------------------------------------------------------------------

void require() {
    State& s = state();
    if (s.loaded) return;
    s.loaded = true;
    s.density = frame::globals().suffix;
    init();
}

bool loaded() { return state().loaded; }

// Works from the visible area, which is wider than the content when the screen origin is negative.
// For a portrait screen with vw and the safe width both 320: 4 columns, column_w (320 - 60 - 20) /
// 4 = 60, row_h 81.25, icon_scale 0.625, column_step 75 and x0 37.5 + 10 = 47.5, the centre of the
// first cell.
Metrics grid_metrics() {
    const auto& st = eng::stage();
    const auto& m = st.metrics();
    const double vw = m.content_w - 2 * st.screen_origin_x();
    const double vh = m.content_h - 2 * st.screen_origin_y();
    Metrics g;
    g.columns = vh > vw ? 4 : 6;
    g.usable_w = std::min(vw, utils::get_safe_width());
    g.column_w = (g.usable_w - g.columns * 15 - 20) / g.columns;
    g.row_h = g.column_w * 130 / 96;
    g.icon_scale = std::min(1.0, g.column_w / 96);
    g.column_step = g.column_w + 15;
    g.row_step = g.row_h + 10;
    // The last term centres the grid when the safe width is smaller than the visible width.
    g.x0 = g.column_step / 2 + 10 + (vw - g.usable_w) / 2;
    g.y0 = g.row_step / 2 + 60;
    return g;
}

void init() { state().metrics = grid_metrics(); }

void destroy() {
    // The local copy keeps the panel alive while its closing handler clears the pointer in the
    // state.
    if (auto p = state().crosspromo_obj) p->destroy();
    stop_check_timer();
}

// --- Entries -------------------------------------------------------------------------------------

std::optional<std::string> icon_address(const Value& entry) {
    const std::string& d = state().density;
    const char* key = d == "-xhd" ? "url_icon_xhd" : d == "-hd" ? "url_icon_hd" : "url_icon";
    const Value& v = entry[key];
    if (v.is_text() && !v.as_text().empty()) return v.as_text();
    const Value& base = entry["url_icon"];
    if (base.is_text() && !base.as_text().empty()) return base.as_text();
    return std::nullopt;
}

// The name comes from the address as listed, before the "/new_icons/" change, so the download, the
// presence check and the panel agree on one file.
std::optional<std::string> icon_file(std::string_view address) {
    auto name = eng::sanitize_file_name(address);
    if (!name) return std::nullopt;
    return std::string(kIconDir) + "/" + *name;
}

std::string icon_download_url(std::string_view address) {
    std::string a(address);
    const std::string from = "/icons/", to = "/new_icons/";
    // The search resumes behind the inserted text, so the loop moves forward with each
    // replacement.
    for (size_t at = a.find(from); at != std::string::npos; at = a.find(from, at + to.size()))
        a.replace(at, from.size(), to);
    return servers::with_scheme(a);
}

std::optional<std::string> store_url(const Value& entry) {
    const Value& v = entry["url_store"];
    if (!v.is_text() || v.as_text().empty()) return std::nullopt;
    return "https://" + v.as_text();
}

std::vector<Value> games_of(const Value& games) {
    std::vector<Value> out;
    for (const Value& g : games.items())
        if (g.is_record()) out.push_back(g);
    return out;
}

// --- Version and list files ----------------------------------------------------------------------

void save_version(const Value& version) {
    Value v = Value::record();
    if (!version.is_nil()) v.set("version", version);
    // Saving a version also restarts the one-day clock, whatever the version is.
    v.set("last_update", double(eng::rt().wall_seconds()));
    utils::saveTable(v, kVersionFile);
}

Value get_version() {
    Value v = utils::loadTable(kVersionFile);
    const Value& version = v["version"];
    // The version goes into the query as a single value, so a missing, record or list version is
    // replaced by 0 on disk as well.
    if (!v.is_record() || version.is_nil() || version.is_record() || version.is_list()) {
        save_version(0);
        return 0;
    }
    return version;
}

void store_list(const GameList& list) {
    State& s = state();
    Value file = Value::record();
    for (size_t i = 0; i < list.games.size(); ++i) file.set(std::to_string(i + 1), list.games[i]);
    if (list.from_web) file.set("from_web", true);
    utils::saveTable(file, kListFile);
    // From here on this run has a list in memory, and askForDownload(0) resumes its icons instead
    // of sending another request.
    s.data = list;
    if (!s.prefetch) {
        download_next_icon();
        return;
    }
    s.prefetch = false;
    // A panel opened while the button's request was out waits for this very list.
    if (s.downloadCheckTimer && s.downloadCheckTimer->serves_panel())
        download_next_icon();
    else
        stop_check_timer();
}

GameList load_list() {
    GameList out;
    Value file = utils::loadTable(kListFile);
    if (file.is_list()) {
        out.games = games_of(file);
        return out;
    }
    // Sorting by number keeps "10" behind "2", which a sort of the keys as text would not; gaps in
    // the numbering close up.
    std::map<long long, Value> by_position;
    for (const auto& [key, v] : file.fields()) {
        if (key == "from_web") {
            out.from_web = v.is_true();
        } else if (auto n = position(key); n && v.is_record()) {
            by_position[*n] = v;
        }
    }
    for (auto& [n, v] : by_position) out.games.push_back(std::move(v));
    return out;
}

// --- Requests ------------------------------------------------------------------------------------

void request_list() {
    const Value& s = frame::kavuro_settings();
    const std::string address = servers::url(servers::Host::Web, kListPath,
                                             {{"store", text_of(s["targetPlatform"])},
                                              {"app", text_of(s["more_games_app_id"])},
                                              {"version", text_of(get_version())}});
    server_requests::get(address, [](const server_requests::Reply& r) { on_list_reply(r.is_error, r.status, r.body); });
}

void on_list_reply(bool is_error, int status, const std::string& body) {
    State& s = state();
    if (is_error) {
        log("Network error!");
        s.prefetch = false;
        return;
    }
    log("Success: " + std::string(kListPath));
    bool ok = false;
    Value reply = status == 200 ? eng::parse_json(body, &ok) : Value();
    if (!ok || !reply.is_record()) {  // a refused request is no list either
        s.prefetch = false;
        return;
    }
    // Saved before the games are looked at, so a reply with no games still counts as today's check
    // and leaves the kept list alone.
    save_version(reply["version"]);
    GameList fresh;
    fresh.games = games_of(reply["games"]);
    if (fresh.games.empty()) {
        s.prefetch = false;
        return;
    }
    s.current = load_list();
    // Marks need an earlier server list to compare with. If apps 1 and 2 were kept and the reply
    // has 2 and 3, app 3 alone is marked; after a first list nothing is marked. An entry without
    // app_id matches nothing and counts as new.
    if (s.current.from_web) {
        bool any = false;
        for (Value& g : fresh.games) {
            const Value& id = g["app_id"];
            bool known = std::any_of(s.current.games.begin(), s.current.games.end(),
                                     [&](const Value& old) { return !id.is_nil() && old["app_id"] == id; });
            if (!known) {
                g.set("new", true);
                any = true;
            } else {
                g.erase("new");
            }
        }
        log(std::string("CHECK NEW APPS ") + (any ? "true" : "false"));
        if (any) dispatch_new_apps(true);
    } else {
        for (Value& g : fresh.games) g.erase("new");
    }
    fresh.from_web = true;
    store_list(fresh);
}

void download_next_icon() {
    State& s = state();
    if (!s.data || s.download) return;  // one download at a time: the one in flight goes on
    // Each call scans from the start and skips files that exist, so the chain needs no stored
    // position.
    for (const Value& entry : s.data->games) {
        auto address = icon_address(entry);
        if (!address) continue;
        auto file = icon_file(*address);
        if (!file || eng::file_exists(*file)) continue;
        eng::make_folder(kIconDir);
        const std::string url = icon_download_url(*address);
        s.download = eng::download(url, *file, [url](const eng::Response& r) {
            State& st = state();
            // Cleared first, or the call below would take this finished download for one still
            // running and stop.
            st.download = 0;
            // Only a whole 200 reply is kept; anything else ends the chain like a lost network,
            // and the next load step starts it again from the first missing icon.
            if (r.file.empty()) return;
            log("Download success: " + url);
            download_next_icon();
        });
        return;
    }
}

bool all_icons_present() {
    GameList list = load_list();
    // Needed because all_of is true for an empty list, which would pass for a complete one.
    if (list.games.empty()) return false;
    return std::all_of(list.games.begin(), list.games.end(), icon_present);
}

// --- Load step and check timer -------------------------------------------------------------------

void load_crosspromo(const PanelPtr& panel, bool prefetch) {
    State& s = state();
    // Only the branch that finds every icon fills this again at once. In the others it stays
    // empty, so a panel that draws right after this call keeps its loading dots.
    s.current = {};
    if (!eng::file_exists(kListFile)) {
        log("Load from web because file doesnt exist");
        askForDownload(0, panel, prefetch);
        return;
    }
    log("New version?");
    Value v = utils::loadTable(kVersionFile);
    const double last = v["last_update"].as_number(0);
    // A missing last_update reads as 0 and is due. A list saved at 1,000,000 is due from 1,086,400
    // on. Once the refreshes of a run are used up, an old list is treated like a recent one.
    if (last + double(kRefreshAge) <= double(eng::rt().wall_seconds()) && s.refreshes < kMaxRefreshes) {
        log("Refresh datafile after 1 day: " + std::to_string(s.refreshes));
        ++s.refreshes;
        askForDownload(1, panel, prefetch);
    } else if (all_icons_present()) {
        log("Load existing datafile");
        s.current = load_list();
        bool any = std::any_of(s.current.games.begin(), s.current.games.end(),
                               [](const Value& g) { return g["new"].truthy(); });
        if (any) dispatch_new_apps(true);
    } else {
        log("Download from web because we are missing some images");
        askForDownload(0, panel, prefetch);
    }
}

void askForDownload(int mode, const PanelPtr& panel, bool prefetch) {
    State& s = state();
    bool send = true;
    if (mode == 0) {
        // Only a reply of this run fills data; a list kept from an earlier run has to be requested
        // anew before its missing icons can be fetched.
        if (s.data) {
            send = false;
            download_next_icon();
        } else {
            save_version(0);
        }
    }
    if (send) {
        if (prefetch) s.prefetch = true;  // before the request goes out
        request_list();
    }
    if (panel && !panel->items.has("loading_image") && panel->scroll) {
        const Metrics& g = s.metrics;
        auto dots = lib_loading::new_loading_dots();
        // Centres the dots over the first row: with 4 columns, x0 47.5 and column_step 75 this is
        // 47.5 + 75 * 1.5 = 160.
        dots->view->x = g.x0 + g.column_step * (g.columns / 2.0 - 0.5);
        dots->view->y = g.y0;
        panel->scroll->content()->insert(dots->view);
        panel->items["loading_image"] = dots;
    }
    s.ticks = 0;
    // The old timer must be cancelled before its id is overwritten, or two timers would advance
    // the same tick count.
    stop_check_timer();
    CheckTimer t;
    // Held weakly, so a waiting timer does not keep a closed panel alive.
    t.obj = panel;
    t.id = eng::rt().timers.after(
        kCheckMs, [](const eng::TimerEvent&) { check_tick(); }, kCheckTicks);
    s.downloadCheckTimer = t;
    log("askForDownload " + std::to_string(mode));
}

void stop_check_timer() {
    State& s = state();
    if (s.downloadCheckTimer) eng::rt().timers.cancel(s.downloadCheckTimer->id);
    s.downloadCheckTimer.reset();
}

// The target goes in before the extension: target "x" gives "cross_v3/crosspromo_v3_x.json".
// from_web stays false, which keeps the grid from saving this list over the server's.
std::optional<GameList> fallback_list() {
    const std::string target = text_of(frame::kavuro_settings()["targetPlatform"]);
    std::string name = kListFile;
    name.insert(name.rfind(".json"), "_" + target);
    const std::string file = std::string(kResDir) + name;
    if (!eng::file_exists(file, eng::Dir::Resources)) return std::nullopt;
    GameList list;
    list.games = games_of(utils::loadTable(file, eng::Dir::Resources));
    return list;
}

void check_tick() {
    State& s = state();
    if (!s.downloadCheckTimer) return;
    PanelPtr panel = s.downloadCheckTimer->obj.lock();
    const bool present = all_icons_present();
    log(std::string("downloaded: ") + (present ? "true" : "false"));
    log("checkRetries: " + std::to_string(kCheckTicks));
    log("currentCheck: " + std::to_string(s.ticks));
    ++s.ticks;
    // Tested before the icons, so the 20th tick, about 10 seconds after the start, takes the
    // built-in list even if the last icon has just arrived.
    if (s.ticks >= kCheckTicks) {
        stop_check_timer();
        if (auto fb = fallback_list()) {
            s.current = *fb;
            if (panel) panel->create_cross_slider(true);
        }
    } else if (present) {
        // Stopped before generate, which may start a new timer through the load step; stopping
        // afterwards would cancel that one.
        stop_check_timer();
        if (panel) panel->generate();
    }
}

}  // namespace lib_crosspromo_v3
