#include "frame/main.hpp"

#include "engine/log.hpp"
#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/stage.hpp"
#include "frame/analytics.hpp"
#include "frame/debug_tools.hpp"
#include "frame/globals.hpp"
#include "frame/lib_overlay.hpp"
#include "frame/lib_system_ui.hpp"
#include "frame/servers.hpp"
#include "frame/settings.hpp"
#include "frame/sounds.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_simulated.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "services/lib_remote_config.hpp"

namespace frame {

using eng::Value;

namespace {

void log(const std::string& m) { utils::debug_log("MAIN", m); }

// One request per run; the configuration object keeps itself alive until its reply is handled.
void start_remote_config() { lib_remote_config::new_config()->get_config(); }

void load_session() {
    Globals& g = globals();
    const std::string file = kavuro_settings()["session_data_file"].as_text("session.dat");
    if (utils::fileExists(file)) g.session = utils::loadTable(file);
    if (!g.session.is_record()) {
        g.session = Value::record({{"music", true}, {"sound", true}});
        utils::saveSession();
    }
    if (g.session["first_run"].is_nil()) {
        g.session.set("first_run", double(eng::rt().wall_seconds()));
        utils::saveSession();
    }
    utils::print_r(g.session);
}

// The start proper, a moment after the load. Its order matters: the error handler comes before
// anything that can fail, the session before whatever reads it (the sound bank reads the sound
// and music switches), the screen's image suffix before the first picture, and the scene
// manager's root before the overlay, so that the letterbox bars stay above every scene.
void start() {
    Globals& g = globals();
    g.started = true;
    g.utils_loaded = true;
    g.particles_loaded = true;  // the particle library updates itself every frame
    utils::handleErrors();
    eng::stage().background = utils::rgb2color(Value::list({79, 198, 226}));
    load_session();
    if (!setting_true("disable_remote_config")) start_remote_config();
    if (setting_true("showAds")) {
        utils::init_google_analytics();
        utils::init_firebase_analytics();
    }
    lib_ads::load();
    simulated_ads::load();  // debug runs in the simulator take their networks from it
    g.lib_ads_loaded = true;
    sounds::load();
    g.sounds_loaded = true;
    sounds::bgMusic("bg_music", 0.4);
    auto sfx = utils::getSuffix();
    g.suffix = sfx.suffix;
    g.sizeMultiply = sfx.size_factor;
    g.scale = sfx.ratio;
    g.session.set("notifications", kavuro_settings()["push_notifications"]);
    eng::scenes().root();
    lib_overlay::load();
    // Every scene change fades, forth and back alike.
    g.effect_next = "fade";
    g.effect_back = "fade";
    g.effect_time = 300;
    eng::scenes().go_to("menu", g.effect_next, g.effect_time);
    eng::rt().events.add_key(main_key_listener);
    g.text_y_offset = eng::is_simulator() ? 0 : 3;
    utils::simulateAds(nullptr, true);  // the placeholder banner, with simulated ads only
}

}  // namespace

std::string start_banner() {
    const Value& s = kavuro_settings();
    std::string target = s["targetPlatform"].as_text();
    return "Xxxxxxxxxxxxx " + s["appName"].as_text() + " " + s["app_version"].as_text() + "." +
           (target.empty() ? std::string() : target.substr(0, 1)) + " - " + eng::engine_build() + " xxxxxxxxxxxxxX";
}

bool main_key_listener(const eng::KeyEvent& event) {
    Globals& g = globals();
    if (g.KEY_EVENT_BLOCKED > 0) {  // the top overlay hears the key (OverlayHold)
        log("KEY_EVENT_BLOCKED");
        return false;
    }
    const std::string& key = event.keyName;
    const std::string platform = eng::platform_name();
    bool back =
        (key == "back" && (platform == "Android" || platform == "WinPhone")) || (eng::is_simulator() && key == "q");
    if (!back) return false;
    if (event.phase == eng::KeyPhase::Down) {
        if (g.loading_shown) return true;
        auto& sc = eng::scenes();
        if (!sc.back_button_pressed() && sc.current_name() != "menu" && debug_on())
            sc.go_to("menu", g.effect_next, g.effect_time);
    }
    return true;
}

// The load: the settings and the start banner at once, the start proper 250 ms later on the
// loop's clock.
void main_load(const MainOptions& o) {
    eng::set_status_bar_hidden(true);
    Globals& g = globals();
    // An override of `debug` is applied before the keys derived from it are worked out, the other
    // overrides after them, so that an explicit value of a derived key still wins.
    bool debug = false;
    for (const auto& [k, v] : o.settings_overrides)
        if (k == "debug") debug = v.is_true();
    g.kavuro_settings = load_settings(o.target.empty() ? "calvina" : o.target, debug);
    for (const auto& [k, v] : o.settings_overrides) g.kavuro_settings.set(k, v);
    servers::apply_net_settings();  // the web requests' time-out and body cap
    eng::print(start_banner());
    lib_system_ui::load();
    eng::rt().timers.after(250, [] { start(); });
}

}  // namespace frame
