/*
 * Answers the commands that show what the game sent outward, and records the events they report.
 * The observer set by install_net_recorders appends events to a Recorded module of the current
 * runtime; net_command later picks a branch by the first word and builds its answer from that
 * module, the analytics lists or the engine's own records. Answering "events" empties the queue,
 * while "analytics" only moves read positions. An event dispatched before the observer is set is
 * not recorded.
 */
#include "app/net_commands.hpp"

#include <deque>
#include <fstream>
#include <sstream>

#include "engine/net.hpp"
#include "engine/notifications.hpp"
#include "engine/plugins.hpp"
#include "engine/runtime.hpp"
#include "frame/analytics.hpp"

namespace app {

using eng::Value;

namespace {

constexpr size_t kMaxEvents = 10000;  // a run that is never asked keeps only the newest

// Events are held here until asked for. The analytics entries stay in analytics::sent(), and only
// a read position per list is kept.
struct Recorded {
    std::deque<Value> events;
    size_t logged = 0, google = 0, firebase = 0, gameanalytics = 0;  // analytics already answered
};
Recorded& recorded() { return eng::rt().module<Recorded>(); }

Value usage(const char* text) { return Value::record({{"error", std::string("usage: ") + text}}); }

// Copies the entries from index seen onward, then moves seen to the end. With five entries and
// seen at 3 it answers entries 3 and 4 and sets seen to 5, so an immediate second call gives an
// empty list.
Value since(const std::vector<Value>& all, size_t& seen) {
    Value out = Value::list();
    for (size_t i = seen; i < all.size(); ++i) out.push(all[i]);
    seen = all.size();
    return out;
}

// The Android plug-in's schedules that are still standing (those after its last cancel_all).
Value android_schedules() {
    Value out = Value::list();
    auto sim = std::dynamic_pointer_cast<eng::SimulatedPlugin>(eng::require_plugin(eng::plugin_names::kNotifications));
    // Nil tells net_command to leave out the "android" key. An empty list is different: a
    // simulated plug-in is there but has nothing scheduled.
    if (!sim) return Value();
    // Replays the call log in order: schedule, cancel_all, schedule leaves only the last schedule
    // in the list.
    for (const auto& c : sim->calls()) {
        const std::string fn = c["function"].as_text();
        if (fn == "cancel_all") out = Value::list();
        if (fn == "schedule_notification") out.push(c["args"].at(0));
    }
    return out;
}

Value plugin_command(const std::vector<std::string>& w) {
    if (w.size() >= 3 && w[1] == "install" && w.size() <= 4) {
        if (w.size() == 3) {
            eng::install_plugin(w[2], std::make_shared<eng::SimulatedPlugin>());
            return Value::record({{"ok", true}});
        }
        std::ifstream f(w[3], std::ios::binary);
        if (!f) return Value::record({{"error", "cannot read plug-in script " + w[3]}});
        std::stringstream ss;
        ss << f.rdbuf();
        bool ok = false;
        Value script = eng::parse_json(ss.str(), &ok);
        // The script is checked before install_plugin is called, so an unusable file leaves
        // whatever stood under that name in place.
        if (!ok || !script.is_record()) return Value::record({{"error", "plug-in script is no JSON record: " + w[3]}});
        eng::install_plugin(w[2], std::make_shared<eng::SimulatedPlugin>(script));
        return Value::record({{"ok", true}});
    }
    if (w.size() == 3 && w[1] == "calls") {
        auto sim = std::dynamic_pointer_cast<eng::SimulatedPlugin>(eng::require_plugin(w[2]));
        if (!sim) return Value::record({{"error", "no simulated plug-in installed as " + w[2]}});
        Value out = Value::list();
        for (const auto& c : sim->calls()) out.push(c);
        return out;
    }
    if (w.size() == 3 && w[1] == "uninstall") {
        eng::uninstall_plugin(w[2]);
        return Value::record({{"ok", true}});
    }
    return usage("plugin install NAME [SCRIPT-FILE] | plugin calls NAME | plugin uninstall NAME");
}

}  // namespace

void install_net_recorders() {
    recorded();
    eng::rt().events.observer = [](std::string_view name, const Value& event) {
        // With one enterFrame a frame at 60 frames a second, the 10000 places would be full in
        // under three minutes and the custom events pushed out.
        if (name == "enterFrame" || name == "system") return;
        auto& ev = recorded().events;
        ev.push_back(event);
        // One event goes in and at most one comes out, so the queue never stays above kMaxEvents.
        if (ev.size() > kMaxEvents) ev.pop_front();
    };
}

// On false, answer is left alone, so extra_command can go on to the next group of commands.
bool net_command(const std::vector<std::string>& w, Value& answer) {
    if (w.empty()) return false;
    const std::string& cmd = w[0];
    if (cmd == "requests") {
        if (w.size() != 1) {
            answer = usage("requests");
            return true;
        }
        answer = Value::list();
        for (auto& u : eng::take_sent_requests()) answer.push(u);
    } else if (cmd == "events") {
        if (w.size() != 1) {
            answer = usage("events");
            return true;
        }
        answer = Value::list();
        for (auto& e : recorded().events) answer.push(e);
        // Cleared only after the copy, so an event is answered once. A malformed call has returned
        // above and loses nothing.
        recorded().events.clear();
    } else if (cmd == "analytics") {
        if (w.size() != 1) {
            answer = usage("analytics");
            return true;
        }
        auto& s = analytics::sent();
        auto& r = recorded();
        // Each list moves its own counter in r, so the four may grow at different rates.
        answer = Value::record({{"logged", since(s.logged, r.logged)},
                                {"google", since(s.google, r.google)},
                                {"firebase", since(s.firebase, r.firebase)},
                                {"gameanalytics", since(s.gameanalytics, r.gameanalytics)}});
    } else if (cmd == "notifications") {
        if (w.size() != 1) {
            answer = usage("notifications");
            return true;
        }
        answer = eng::recorded_notifications().describe();
        if (Value a = android_schedules(); !a.is_nil()) answer.set("android", a);
    } else if (cmd == "plugin") {
        answer = plugin_command(w);
    } else {
        return false;
    }
    return true;
}

}  // namespace app
