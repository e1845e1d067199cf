/*
 * Builds the title screen and carries a tap on Start, or on the pet, through to the reception. The
 * scene object owns the life cycle: it loads the cross-promotion module, makes the menu object,
 * keeps it in the runtime's module state and drops it again on destroy. The menu object places the
 * pictures and buttons, and both ways to start meet in one press method. A shared flag,
 * buttons_enabled, gates that press and the privacy button; it stays false until the view is in
 * the scene and again while a press is handled.
 */
#include "patients/menu.hpp"

#include "engine/native.hpp"
#include "engine/scene.hpp"
#include "engine/stage.hpp"
#include "engine/text.hpp"
#include "engine/widgets.hpp"
#include "frame/analytics.hpp"
#include "frame/globals.hpp"
#include "frame/sounds.hpp"
#include "frame/toggle.hpp"
#include "frame/ui_effects.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "services/lib_crosspromo_v3.hpp"
#include "services/lib_gdpr_notice.hpp"
#include "services/parental_gate.hpp"

namespace menu {

namespace {

struct State {
    MenuObjectPtr menu;
};
// Lives in the runtime rather than in a global variable, and is what current() reads.
State& state() { return eng::rt().module<State>(); }

// The cross-promotion module is loaded with the title unless the build hides it.
bool crosspromo_module_loaded() { return lib_crosspromo_v3::loaded(); }

// The configured address is used when it is non-empty text; a missing or non-text setting falls
// back to the built-in one. The path begins with a slash, so the setting should not end in one.
std::string privacy_url() {
    const eng::Value& site = frame::kavuro_settings()["appURL"];
    std::string host = site.is_text() && !site.as_text().empty() ? site.as_text() : "https://www.kavuro.com";
    return host + "/privacy-policy.shtml";
}

// The alert is opened from the gate's success callback, so a failed or closed gate leads nowhere.
// The address is read at that moment, not when the gate opens.
void ask_privacy() {
    parental_gate::gate_options o;
    o.success_callback = [] { lib_gdpr_notice::privacy_confirm_alert(privacy_url()); };
    parental_gate::show_dialog(o);
}

class MenuScene : public eng::Scene {
  public:
    // The order matters: MenuObject::create() asks whether the cross-promotion module is loaded,
    // so the require comes first. Presses are enabled once the view has its place in the scene.
    void create(eng::Group& v) override {
        if (!frame::setting_true("hide_crosspromo")) lib_crosspromo_v3::require();
        auto m = lib_object::new_object<MenuObject>();
        m->create();
        v.insert(m->view);
        m->buttons_enabled = true;
        state().menu = m;
    }
    void show(eng::ScenePhase phase) override {
        if (phase == eng::ScenePhase::Will) {
            // The privacy notice starts itself on its first require and goes when this scene hides.
            if (!frame::setting_true("hide_gdpr_notice")) lib_gdpr_notice::require();
        } else if (phase == eng::ScenePhase::Did) {
            // Starts the pulse after the scene change has finished, so its first wait is not spent
            // behind the transition.
            if (auto m = state().menu) m->button_game_bounce();
            utils::logScreen(eng::scenes().current_name());
        }
    }
    // Waits for the Did phase because the menu can still be seen while the transition runs.
    void hide(eng::ScenePhase phase) override {
        if (phase == eng::ScenePhase::Did) eng::scenes().remove("menu");
    }
    // The module is asked first because a build with hide_crosspromo may never have loaded it.
    // After the reset current() answers null.
    void destroy() override {
        if (crosspromo_module_loaded()) lib_crosspromo_v3::destroy();
        if (auto m = state().menu) m->destroy();
        state().menu.reset();
    }
    // No handler of its own: the back key is taken and does nothing here.
};

}  // namespace

MenuObjectPtr current() { return state().menu; }

// With version "1.34" and target "play" the text is "1.34.p"; an empty target leaves "1.34." with
// its point.
std::string version_text() {
    const eng::Value& s = frame::kavuro_settings();
    std::string target = s["targetPlatform"].as_text();
    return s["app_version"].as_text() + "." + (target.empty() ? std::string() : target.substr(0, 1));
}

// Layers are added from back to front. Placement is measured from the screen's centre and its
// visible edges, and the pictures that may fail to load are skipped without stopping the rest.
void MenuObject::create() {
    const auto& st = eng::stage();
    const auto& mt = st.metrics();
    const double cx = mt.center_x(), cy = mt.center_y();
    // The origin is negative when the screen shows more than the content area: with an origin of
    // -20 the left edge is -20 and the right edge is content_w + 20.
    const double left = st.screen_origin_x(), right = mt.content_w - st.screen_origin_x();
    const double bottom = mt.content_h - st.screen_origin_y();
    const double inset = utils::get_safe_offset("portrait");
    // Lower edge of the cross-promotion strip, which is 217 high. The buttons above it subtract
    // that height first, so Start's centre lies 25 above the strip's top.
    const double strip_y = cy + 352;

    auto bg = add_layer("bg");
    auto ui = add_layer("interface");
    add_layer("crosspromo");

    if (auto b = eng::new_image("menu/bg.png", 360, 716, bg.get())) {
        b->x = cx;
        b->y = cy;
        items["background"] = b;
    }
    if (auto b = eng::new_image("menu/crosspromotion_bg.png", 360, 217, bg.get())) {
        b->anchorY = 1;
        b->x = cx;
        b->y = strip_y;
        items["crosspromo_bg"] = b;
    }
    if (!frame::setting_true("hide_privacy_button")) {
        if (auto p = eng::new_image("menu/privacy.png", 93, 27, bg.get())) {
            p->anchorY = 1;
            p->x = cx - 110;
            p->y = strip_y - 130;
            std::weak_ptr<MenuObject> weak = handle<MenuObject>();
            // Holds the menu weakly, as the menu's items own this picture and a strong handle
            // would keep both alive for good.
            p->add_touch_listener([weak](eng::TouchEvent& e) {
                auto me = weak.lock();
                // While a press is handled the touch is left unclaimed.
                if (!me || !me->buttons_enabled) return false;
                // Later phases of the same touch are claimed but open nothing, so one tap raises
                // one gate.
                if (e.phase == eng::TouchPhase::Began) ask_privacy();
                return true;
            });
            items["privacy"] = p;
        }
    }

    std::weak_ptr<MenuObject> weak = handle<MenuObject>();
    eng::ImageButtonOptions so;
    so.default_file = "menu/button_start.png";
    so.over_file = "menu/button_start.png";
    so.width = so.height = 97;
    so.x = right - 70;
    so.y = strip_y - 217 - 25;
    // button_press() compares this name to decide whether to leave for the reception, so the two
    // must agree.
    so.name = "button_start";
    so.on_release = [weak](const eng::ButtonEvent&) {
        if (auto me = weak.lock()) me->button_press(me->items["button_start"].display());
    };
    auto start = eng::new_image_button(so, ui.get());
    items["button_start"] = start;

    // Invisible objects normally get no touches; isHitTestable keeps this one tappable over the
    // pet drawn in the background.
    auto pet = eng::new_circle(cx, cy + 20, 70, ui.get());
    pet->isVisible = false;
    pet->isHitTestable = true;
    // Runs on each phase of a touch; the first one clears buttons_enabled, so the phases that
    // follow are ignored. It passes the Start button, which therefore does the bouncing.
    pet->add_touch_listener([weak](eng::TouchEvent&) {
        if (auto me = weak.lock()) me->button_press(me->items["button_start"].display());
        return false;  // the pet circle never takes the touch
    });
    items["button_start_pet"] = pet;

    toggle::Params tp;
    tp.on = "menu/button_sound_11.png";
    tp.off = "menu/button_sound_12.png";
    tp.onWidth = tp.offWidth = tp.onHeight = tp.offHeight = 55;
    // Music counts as on when the session has no choice stored yet.
    tp.state = frame::session()["music"].is_nil() ? eng::Value(true) : frame::session()["music"];
    tp.callback = [](toggle::Toggle& t) {
        sounds::buttonSound();
        auto self = std::static_pointer_cast<toggle::Toggle>(t.shared_from_this());
        // The music switches at the end of the bounce, not on the tap. The weak handle keeps the
        // button's own animation from holding the button alive.
        ui_effects::Params p = ui_effects::press_bounce(lib_object::kBounce);
        std::weak_ptr<toggle::Toggle> w = self;
        p.callback = [w] {
            if (auto b = w.lock()) sounds::toggleMusic(*b);
        };
        ui_effects::bounce(self, p);
    };
    auto music = toggle::new_toggle(tp);
    music->x = left + 45;
    music->y = strip_y - 217 - 10;
    ui->insert(music);
    items["button_music"] = music;

    if (auto t = eng::new_text(version_text(), 0, 0, eng::kSystemFont, 8, 0, "left", view.get())) {
        t->anchorX = 0;
        t->anchorY = 1;
        // A device with a safe-area inset moves the text 25 further in, from left + 2 to left +
        // 27.
        t->x = left + 2 + (inset > 0 ? 25 : 0);
        t->y = bottom;
        items["version"] = t;
    }

    if (auto c = eng::new_image("menu/crosspromotion_bg_2.png", 107, 37, ui.get())) {
        c->x = cx;
        c->y = strip_y - 50;
        items["crosspromo_txt"] = c;
    }
    if (!frame::setting_true("hide_crosspromo") && !frame::setting_true("full_version") &&
        frame::setting_true("showAds") && crosspromo_module_loaded()) {
        auto button = lib_crosspromo_v3::new_crosspromo_button();
        ui->insert(button->view);
        items["crosspromo"] = button;
    }
}

bool MenuObject::button_press(const eng::Obj& button) {
    if (!button || !buttons_enabled || destroyed()) return true;
    // Cleared before the bounce starts, so a second tap during the animation is dropped.
    buttons_enabled = false;
    sounds::buttonSound();
    std::string name = button->name;
    ui_effects::bounce(button, ui_effects::press_bounce(lib_object::kTransition, later([name](MenuObject& me) {
                                                            if (name == "button_start") {
                                                                // The answer is not looked at: the reception is
                                                                // asked for whether or not an ad appears.
                                                                lib_ads::show_interstitial("play_button");
                                                                const auto& g = frame::globals();
                                                                eng::scenes().go_to("scene_reception", g.effect_next,
                                                                                    g.effect_time);
                                                            }
                                                            // Presses come back 300 ms after the bounce, so the
                                                            // menu is usable again if it is still there. The old
                                                            // timer is cancelled first because the slot holds
                                                            // one.
                                                            me.cancel_timer();
                                                            std::weak_ptr<MenuObject> weak = me.handle<MenuObject>();
                                                            me.timer() = eng::rt().timers.after(300, [weak] {
                                                                if (auto m = weak.lock()) m->buttons_enabled = true;
                                                            });
                                                        })));
    return true;
}

// Uses the bounce slot while a press uses the transition slot, so the two are kept under different
// names.
void MenuObject::button_game_bounce() {
    const lib_object::Item* it = items.find("button_start");
    if (!it) return;
    ui_effects::Params p = ui_effects::waiting_pulse(2000);
    p.name = lib_object::kBounce;
    ui_effects::bounce(it->display(), p);
}

void register_scene() {
    eng::scenes().register_scene("menu", [] { return std::make_shared<MenuScene>(); });
}

}  // namespace menu
