/*
 * Turns the words of a command into calls on the ad library and answers with a Value, where a
 * failure is a record holding "error". ad_command picks the branch by the first words. The state
 * reports read the library and the simulated networks afresh for each request; installing an
 * adapter, loading the simulated networks and opening or closing a panel change something.
 * Installed adapters and the open panel live in one runtime module, so a later command finds what
 * an earlier one made.
 */
#include "app/ad_commands.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/lib_ads_simulated.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "lib_ads/scripted_adapter.hpp"
#include "lib_ads/test_panel.hpp"
#include "services/lib_remote_config.hpp"

namespace app {

using eng::Value;

namespace {

// The shared pointers keep an adapter readable for "adapter calls", and the panel within reach of
// the next close, after the command that made them has ended.
struct Installed {
    std::map<std::string, std::shared_ptr<lib_ads::ScriptedAdapter>> adapters;
    eng::GroupPtr panel;  // the test panel open now
};
Installed& installed() { return eng::rt().module<Installed>(); }

Value error(const std::string& text) { return Value::record({{"error", text}}); }

// A null file means an empty record as the script. Reading and parsing finish before the registry
// is touched, so a bad file installs nothing. The map is written last, so a refused second install
// leaves the first adapter's entry and its calls in place.
Value install(const std::string& id, const std::string* file) {
    Value script = Value::record();
    if (file) {
        std::ifstream f(*file, std::ios::binary);
        if (!f) return error("cannot read adapter script " + *file);
        std::stringstream ss;
        ss << f.rdbuf();
        bool ok = false;
        script = eng::parse_json(ss.str(), &ok);
        if (!ok || !script.is_record()) return error("adapter script is no JSON record: " + *file);
    }
    auto a = lib_ads::install_scripted_adapter(id, script);
    if (!a) return error("no adapter id " + id + ", or its adapter is loaded already");
    installed().adapters[id] = a;
    return Value::record({{"ok", true}});
}

// Where the walks stand: the xp position, backfill, the timing rule's state (the wall second of
// the last ad), and per unit the walk's fields with each hook's run-time keys.
Value scheduling_state() {
    const lib_ads::State& s = lib_ads::state();
    // The stored counter is reported one higher: a counter of 0 reads as position 1.
    Value v = Value::record({{"xp_position", s.xp_position_counter + 1},
                             {"backfill", s.xp_backfill_mode},
                             {"was_tried_before", s.was_tried_before},
                             {"last_ad_shown", s.global_last_ad_shown}});
    Value walks = Value::record();
    for (const auto& [u, rm] : s.road_map) {
        // The unit's whole record is taken first, then its hooks are replaced below by shorter
        // ones; a run-time key that a hook lacks is left out, not set to nil.
        Value w = rm.to_value();
        Value hooks = Value::list();
        for (const auto& h : rm.hooks) {
            Value brief = Value::record({{"p", h["p"]}});
            for (const char* k : {"displayed", "success", "last_try"})
                if (h.has(k)) brief.set(k, h[k]);
            hooks.push(brief);
        }
        w.set("hooks", hooks);
        walks.set(lib_ads::unit_name(u), w);
    }
    v.set("walks", walks);
    return v;
}

// The core's lifecycle as a run sees it: whether it is initialised, which units are servable,
// its pending timers (ms left on the loop clock; "fired" for a preload slot whose timer ran),
// the road maps' providers and which providers are ready.
Value core_state() {
    const lib_ads::State& s = lib_ads::state();
    const auto& timers = eng::rt().timers;
    Value v = Value::record({{"initialized", s.initialized}});
    // Unset and empty differ: without a set of units the answer is an empty Value, while a set
    // with no units gives an empty list.
    if (s.can_serve_ads) {
        Value units = Value::list();
        for (auto u : *s.can_serve_ads) units.push(lib_ads::unit_name(u));
        v.set("servable", units);
    } else {
        v.set("servable", Value());
    }
    Value preload = Value::record();
    for (const auto& [u, id] : s.preload_timers)
        preload.set(lib_ads::unit_name(u), timers.alive(id) ? Value(timers.remaining(id)) : Value("fired"));
    v.set("preload_timers", preload);
    Value starts = Value::record();
    for (const auto& [p, id] : s.provider_init_timers) starts.set(p, timers.remaining(id));
    v.set("adapter_starts", starts);
    Value after = Value::record();
    for (const auto& [u, secs] : s.PRELOAD_AFTER_TIME) after.set(lib_ads::unit_name(u), secs);
    v.set("preload_after_time", after);
    Value roads = Value::record();
    for (const auto& [u, rm] : s.road_map) {
        Value list = Value::list();
        for (const auto& h : rm.hooks) list.push(h["p"]);
        roads.set(lib_ads::unit_name(u), list);
    }
    v.set("road_map", roads);
    Value ready = Value::record();
    for (const auto& r : s.providers_data) ready.set(r.provider, lib_ads::is_provider_ready(r.provider));
    v.set("providers_ready", ready);
    v.set("scheduling", scheduling_state());
    return v;
}

// The simulated networks: their flags, readiness and the simulated ads open now.
Value simulated_state() {
    const auto& m = simulated_ads::module();
    Value ready = Value::record();
    for (const auto& [type, on] : m.ready) ready.set(type, on);
    Value open = Value::list();
    for (const auto& ad : m.open) {
        Value a = Value::record({{"ad_type", ad->ad_type}, {"provider", ad->provider}});
        if (ad->is_video) a.set("play_time", ad->play_time);
        open.push(a);
    }
    return Value::record({{"is_simulator", m.is_simulator},
                          {"allow_simulated_ads", m.allow_simulated_ads},
                          {"override", m.loaded},
                          {"ready", ready},
                          {"open", open}});
}

// A word of the load command: "true", "false", or "nil" (left out).
bool flag_word(const std::string& w, Value& out) {
    // An unknown word returns false and leaves out as it was, so the caller can answer with its
    // usage text.
    if (w == "true" || w == "false") {
        out = w == "true";
        return true;
    }
    if (w == "nil") {
        out = Value();
        return true;
    }
    return false;
}

Value simulated_command(const std::vector<std::string>& w) {
    if (w.size() == 2) return simulated_state();
    Value force, enable;
    // The length is tested before each optional word is read, and a word left out keeps its empty
    // Value, the same as nil. In "ads simulated load true" force becomes true and enable stays
    // nil; a sixth word, or one such as "yes", falls through to the usage text.
    if (w[2] == "load" && w.size() <= 5 && (w.size() < 4 || flag_word(w[3], force)) &&
        (w.size() < 5 || flag_word(w[4], enable)))
        return Value::record({{"result", simulated_ads::load_simulated_ads(force, enable)}});
    return error("usage: ads simulated [load [FORCE] [ENABLE]] (true, false or nil)");
}

// --- Test panels --------------------------------------------------------------------------------

const char* const kPanelUsage =
    "usage: panel NAME [X Y] | panel close (NAME: ads, remote_config or an adapter's provider id)";

void close_panel() {
    auto& open = installed().panel;
    if (open) open->remove_self();
    open.reset();
}

// The panel's test(x, y) by its name: the core's, the remote configuration's, and the adapters'
// (the house ads' too) through the registry.
std::function<eng::GroupPtr(double, double)> panel_maker(const std::string& name) {
    if (name == "ads") return [](double x, double y) { return lib_ads::test(x, y); };
    if (name == "remote_config") return [](double x, double y) { return lib_remote_config::test(x, y); };
    // The two fixed names above win over an adapter id spelt the same. Asking for an adapter's
    // panel loads that adapter, so a scripted one for the same id has to be installed earlier.
    if (!lib_ads::is_adapter_id(name)) return nullptr;
    auto adapter = lib_ads::load_adapter(name);
    if (!adapter || !adapter->test) return nullptr;
    return [adapter](double x, double y) { return adapter->test(x, y); };
}

// Opens the panel on top of everything and answers each button's label and centre (content
// units, as tap takes them), top to bottom.
Value panel_command(const std::vector<std::string>& w) {
    // Tested before the debug check and the name lookup, so closing works without debug on, and
    // "close" can't name a panel. The flag is read first because close_panel clears the pointer.
    if (w.size() == 2 && w[1] == "close") {
        const bool was_open = bool(installed().panel);
        close_panel();
        return Value::record({{"closed", was_open}});
    }
    if (w.size() != 2 && w.size() != 4) return error(kPanelUsage);
    double x = 0, y = 0;
    if (w.size() == 4) {
        char *ex = nullptr, *ey = nullptr;
        // strtod leaves the end pointer at the first character it can't read, so "20x" stops at
        // the x and is refused. isfinite then refuses "inf" and "nan", which strtod accepts as
        // numbers.
        x = std::strtod(w[2].c_str(), &ex);
        y = std::strtod(w[3].c_str(), &ey);
        if (*ex || *ey || !std::isfinite(x) || !std::isfinite(y)) return error(kPanelUsage);
    }
    // The panels drive real networks with a developer's test ids: debug runs only.
    if (!frame::debug_on()) return error("panel: test panels are for debug runs (--set debug=true)");
    auto make = panel_maker(w[1]);
    if (!make) return error("no test panel for " + w[1]);
    // The old panel goes once the new name has a maker, so a mistyped name leaves the open one
    // alone. If the maker then builds nothing, no panel is open afterwards.
    close_panel();
    eng::GroupPtr group;
    eng::rt().guarded([&] { group = make(x, y); });
    if (!group) return error("no test panel built for " + w[1] + " (see the debug log)");
    group->to_front();
    installed().panel = group;
    Value buttons = Value::list();
    for (const auto& b : lib_ads::panel_buttons(group)) {
        const eng::Point c = b->local_to_content({0, 0});
        buttons.push(Value::record({{"label", lib_ads::label_of(*b)}, {"x", c.x}, {"y", c.y}}));
    }
    return Value::record({{"panel", w[1]}, {"buttons", buttons}});
}

}  // namespace

// True means the words were taken, even when the answer is an error; false leaves answer
// untouched. An adapter or panel line in a wrong form is taken and gets an error, but "ads"
// followed by an unknown word returns false.
bool ad_command(const std::vector<std::string>& w, Value& answer) {
    if (w.size() == 1 && w[0] == "ads") {
        answer = core_state();
        return true;
    }
    if (w.size() >= 2 && w[0] == "ads" && w[1] == "simulated") {
        answer = simulated_command(w);
        return true;
    }
    if (!w.empty() && w[0] == "panel") {
        answer = panel_command(w);
        return true;
    }
    if (w.empty() || w[0] != "adapter") return false;
    if (w.size() >= 3 && w.size() <= 4 && w[1] == "install") {
        answer = install(w[2], w.size() == 4 ? &w[3] : nullptr);
    } else if (w.size() == 3 && w[1] == "calls") {
        auto it = installed().adapters.find(w[2]);
        if (it == installed().adapters.end()) {
            answer = error("no scripted adapter installed as " + w[2]);
        } else {
            answer = Value::list();
            for (const auto& c : it->second->calls()) answer.push(c);
        }
    } else {
        answer = error("usage: adapter install ID [SCRIPT-FILE] | adapter calls ID");
    }
    return true;
}

}  // namespace app
