// What the executable runs: the game's entry on the current runtime (or the engine demo).
#include "app/game.hpp"

#include "app/ad_commands.hpp"
#include "app/net_commands.hpp"
#include "engine/audio.hpp"
#include "engine/log.hpp"
#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "frame/main.hpp"
#include "patients/menu.hpp"
#include "patients/scene_reception.hpp"
#include "treatments/scene_ears.hpp"
#include "treatments/scene_fall.hpp"
#include "treatments/scene_fever.hpp"
#include "treatments/scene_stomach.hpp"
#include "treatments/scene_throat.hpp"

namespace app {

// Needs the runtime to be current already. The demo branch returns before recorders, settings or
// scenes are set up, so --server and --set have no effect on a demo run.
void start_game(const Options& o) {
    if (o.demo) {
        start_demo();
        return;
    }
    install_net_recorders();
    frame::MainOptions m;
    m.target = o.target;
    // --server first, so that a --set of one of its keys still wins.
    for (const auto& [k, v] : server_settings(o)) m.settings_overrides.emplace_back(k, eng::parse_json(v));
    // Server values arrive already quoted as JSON text, so parse_json is enough for them. A --set
    // value may be bare text, which set_value keeps as it is.
    for (const auto& [k, v] : o.sets) m.settings_overrides.emplace_back(k, set_value(v));
    // The registrations stand before main_load, so the start-up code runs with these scenes
    // already known.
    menu::register_scene();
    scene_ears::register_scene();
    scene_fall::register_scene();
    scene_fever::register_scene();
    scene_stomach::register_scene();
    scene_throat::register_scene();
    scene_reception::register_scene();
    frame::main_load(m);
}

std::string current_scene_name() { return eng::scenes().current_name(); }

// Tries the net commands, then the ad commands, then its own words; the first to recognise the
// words wins. True means recognised, not successful: a usage error also returns true, so failure
// shows only in answer.
bool extra_command(const std::vector<std::string>& words, eng::Value& answer) {
    if (net_command(words, answer)) return true;
    if (ad_command(words, answer)) return true;
    if (!words.empty() && words[0] == "sounds") {
        if (words.size() != 1) {
            answer = eng::Value::record({{"error", "usage: sounds"}});
            return true;
        }
        // The word count is checked before take_log is called, so a malformed command leaves the
        // sound log untouched.
        eng::Value list = eng::Value::list();
        for (auto& r : eng::audio().take_log()) list.push(std::move(r));
        answer = eng::Value::record({{"sounds", list}, {"music", eng::audio().music_state()}});
        return true;
    }
    if (!words.empty() && words[0] == "alert") {
        answer = words.size() == 1 ? eng::open_alert_value() : eng::Value::record({{"error", "usage: alert"}});
        return true;
    }
    if (!words.empty() && words[0] == "answer") {
        bool ok = false;
        if (words.size() == 2 && words[1] == "cancel")
            ok = eng::cancel_alert();
        else if (words.size() == 2) {
            char* end = nullptr;
            long n = std::strtol(words[1].c_str(), &end, 10);
            // The number must reach the end of the word: for "1x" end stops at the x, ok stays
            // false and answer_alert is not called.
            ok = end && *end == 0 && eng::answer_alert(int(n));
        }
        answer = ok ? eng::Value::record({{"ok", true}})
                    : eng::Value::record({{"error", "usage: answer N|cancel, with an alert open that has button N"}});
        return true;
    }
    if (!words.empty() && words[0] == "urls") {
        eng::Value list = eng::Value::list();
        for (auto& u : eng::take_opened_urls()) list.push(u);
        answer = words.size() == 1 ? list : eng::Value::record({{"error", "usage: urls"}});
        return true;
    }
    return false;
}

}  // namespace app
