/*
 * Brings a new patient out of the bush and sends the player to the treatment scene that fits its
 * ailment. The scene object prepares the leaf emitter and then builds the reception, which lays
 * out the buttons and, after a delay, draws a pet and a disease into a patient record. That record
 * is shared through game_data, which also carries the draw state from one visit to the next. A
 * button's id is compared with the record's disease: a match changes scene, a mismatch gets a head
 * shake and the speech bubble again.
 */
#include "patients/scene_reception.hpp"

#include "engine/particles.hpp"
#include "engine/scene.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"
#include "frame/analytics.hpp"
#include "frame/globals.hpp"
#include "frame/rate_dialog.hpp"
#include "frame/sounds.hpp"
#include "frame/ui_effects.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "patients/game_data.hpp"
#include "patients/lib_game.hpp"
#include "services/lib_notification.hpp"

namespace scene_reception {

namespace {

void log(const std::string& m) { utils::debug_log("RECEPTION", m); }

// Both names are used for creating, finding and deleting, so leaves left by an earlier scene can
// be found and cleared.
const char* kEmitter = "e_leaves";
const char* kLeaves = "p_leaves";

struct State {
    ReceptionPtr reception;
};
State& state() { return eng::rt().module<State>(); }

// The reminders' module is loaded only where the setting push_notifications is on.
bool notification_module_loaded() {
    // More than a question: with the setting on, this call itself loads the module.
    if (!frame::setting_true("push_notifications")) return false;
    lib_notification::load();
    return true;
}

// Does nothing when the emitter is absent, so it can be called before creation and again on
// destroy. The emitter is stopped and its live particles cleared before it and their type are
// deleted.
void delete_leaves() {
    namespace P = eng::particles;
    if (!P::get_emitter(kEmitter)) return;
    P::stop_emitter(kEmitter);
    P::clear_particles(kEmitter);
    P::delete_emitter(kEmitter);
    P::delete_particle_type(kLeaves);
}

// Only prepares the burst; the leaves fly when new_patient() starts the emitter.
void make_leaves() {
    namespace P = eng::particles;
    P::create_emitter(kEmitter, 0, 0, 0, false, false);
    P::create_particle_type(kLeaves, {.images = {{"images/reception/leaves1.png", 23, 46},
                                                 {"images/reception/leaves2.png", 23, 46},
                                                 {"images/reception/leaves3.png", 23, 46}},
                                      .weight = 0.75,
                                      .speed = 300,
                                      .speed_variation = 200,
                                      .direction_spread = 60,
                                      .rotation_variation = 360,
                                      .scale = 0.5,
                                      .scale_variation = 0.5,
                                      .life = 2000,
                                      .kill_off_screen = true});
    P::attach_particle_type(kEmitter, kLeaves, 10, 1000, 0);
}

void go(const std::string& scene) {
    const auto& g = frame::globals();
    eng::scenes().go_to(scene, g.effect_next, g.effect_time);
}

class ReceptionScene : public eng::Scene {
  public:
    // Leftovers go first, since the emitter's name is reused. The new emitter must exist before
    // Reception::create(), which looks it up and puts it into the leaves layer.
    void create(eng::Group& v) override {
        delete_leaves();
        if (auto old = state().reception) old->destroy();
        make_leaves();
        auto r = lib_object::new_object<Reception>();
        state().reception = r;
        r->create();
        v.insert(r->view);
    }
    void show(eng::ScenePhase phase) override {
        if (phase == eng::ScenePhase::Will) {
            sounds::stop(1, true);
        } else if (phase == eng::ScenePhase::Did) {
            // From here on the back key works; before this a press is taken without effect.
            is_loaded = true;
            utils::logScreen(eng::scenes().current_name());
        }
    }
    void hide(eng::ScenePhase phase) override {
        if (phase == eng::ScenePhase::Did) eng::scenes().remove("scene_reception");
    }
    // The leaves go before the reception, whose layer holds the emitter.
    void destroy() override {
        sounds::stop(1, true);
        delete_leaves();
        if (auto r = state().reception) r->destroy();
        state().reception.reset();
    }
    // Clearing is_loaded makes a second press harmless while the scene change is under way. The
    // key is claimed in both cases.
    bool on_back_button_pressed() override {
        if (is_loaded) {
            is_loaded = false;
            go("menu");
        }
        return true;
    }
};

}  // namespace

ReceptionPtr current() { return state().reception; }

// The numbers are the disease table's ids and also the ids of the reception's buttons. Any other
// number names no scene.
const char* treatment_scene(int disease_id) {
    switch (disease_id) {
        case 1:
            return "scene_fever";
        case 2:
            return "scene_fall";
        case 3:
            return "scene_ears";
        case 4:
            return "scene_throat";
        case 5:
            return "scene_stomach";
        default:
            return "";
    }
}

// Null until the first pet has arrived, and also if the character could not be made.
std::shared_ptr<lib_pets::Character> Reception::patient() const {
    const lib_object::Item* it = items.find("patient");
    return it ? it->as<lib_pets::Character>() : nullptr;
}

// The layer order makes the entrance work: the pet goes into "middle", behind the bush in "front",
// with the leaves between them and the buttons on top.
void Reception::create() {
    const auto& st = eng::stage();
    const auto& m = st.metrics();
    const double cx = m.center_x(), cy = m.center_y();
    const double left = st.screen_origin_x(), top = st.screen_origin_y();
    const double bottom = m.content_h - st.screen_origin_y();

    auto back = add_layer("back");
    add_layer("middle");
    auto leaves = add_layer("leaves");
    auto front = add_layer("front");
    auto ui = add_layer("interface");

    if (auto bg = eng::new_image("images/reception/bg1.png", 360, 704, back.get())) {
        bg->x = cx;
        bg->y = cy;
        items["bg"] = bg;
    }
    const double bush_y = cy + 352;
    if (auto bush = eng::new_image("images/reception/bush.png", 360, 302, front.get())) {
        bush->anchorY = 1;
        bush->x = cx;
        bush->y = bush_y;
        items["bush"] = bush;
    }

    // Follows half of the extra height on tall screens. With top at -40, bottom is content_h + 40
    // and the row is content_h - 80, against content_h - 100 when there is no extra height.
    const double row = bottom - 100 + top / 2;
    const std::string dir = "images/reception/";
    // The stem gives both pictures: "button_home" becomes "button_home11.png" when off and
    // "button_home12.png" when on.
    auto def = [&](const std::string& stem, double x, double y, bool fixed, std::optional<int> id) {
        lib_items::ControlDef d;
        d.image_off = dir + stem + "11.png";
        d.image_on = dir + stem + "12.png";
        d.width = 61;
        d.height = 62;
        d.x = x;
        d.y = y;
        d.y_fixed = fixed;
        d.id = id;
        return d;
    };
    lib_items::ControlTable table;
    table["button_home"] = def("button_home", left + 35, utils::calcY(45), false, std::nullopt);
    // Three buttons stand 85 apart and two more 65 below them, shifted by half a step of 42.5 to
    // sit in the gaps. The last argument is the disease id that button_handler() reads back.
    table["button_fever"] = def("button_fever", cx - 85, row, true, 1);
    table["button_fall"] = def("button_fall", cx, row, true, 2);
    table["button_ears"] = def("button_ears", cx + 85, row, true, 3);
    table["button_throat"] = def("button_throat", cx - 42.5, row + 65, true, 4);
    table["button_stomach"] = def("button_stomach", cx + 42.5, row + 65, true, 5);
    // Weak, because the reception owns the interface that keeps this handler. Once the reception
    // is gone, touches are left unclaimed.
    std::weak_ptr<Reception> weak = handle<Reception>();
    auto in = lib_items::new_interface(table, [weak](lib_items::ControlEvent& e) {
        auto me = weak.lock();
        return me ? me->button_handler(e) : false;
    });
    ui->insert(in->view);
    items["interface"] = in;

    auto target = lib_items::new_eyes_target();
    view->insert(target);
    items["eyes_target"] = target;

    if (auto em = eng::particles::get_emitter(kEmitter)) {
        leaves->insert(em);
        em->x = cx;
        // The leaves start 60% of the bush's height above its foot: 0.6 * 302 = 181.2.
        em->y = bush_y - 0.6 * 302;
    }

    // The first visit creates the game data. A later one drops the old patient but takes over the
    // last pet and the diseases still to draw, so the draws carry on instead of starting afresh.
    auto& gd = game_data::game_data();
    if (!gd) {
        game_data::ensure();
    } else {
        gd->patient.reset();
        last_patient_id = gd->last_patient_id;
        diseases_to_select = gd->diseases_to_select;
    }

    // Waits for twice the transition time, so that the entrance is not hidden by the scene change.
    timer() = eng::rt().timers.after(2 * frame::globals().effect_time, later([](Reception& me) { me.new_patient(); }));
}

// The list is stored back after the draw, because the next reception starts from the copy in
// game_data.
int Reception::select_disease() {
    int d = game_data::draw_disease(diseases_to_select, eng::rt().random);
    game_data::ensure().diseases_to_select = diseases_to_select;
    return d;
}

// The last pet goes into the draw and is then replaced by the new one, here and in game_data for
// the next visit.
int Reception::select_patient() {
    int p = game_data::draw_pet(last_patient_id, eng::rt().random);
    last_patient_id = p;
    game_data::ensure().last_patient_id = p;
    return p;
}

// Fills the record, builds the pet from it, plays the entrance, then deals with the rating dialog,
// ads and reminders. The former pet is removed first, so one patient stands here at a time.
void Reception::new_patient() {
    if (destroyed()) return;
    destroy_item("patient");
    auto& gd = game_data::ensure();

    auto record = std::make_shared<patients::PatientRecord>();
    record->id = select_patient();
    record->disease_id = select_disease();
    record->blinking = true;
    record->mouth = "sad";
    record->eyes = "half";
    record->tears = eng::rt().random.upto(100) < 50;
    // Set just for the build and cleared near the end of this method, so later builds from the
    // same record do not follow this scene's target.
    record->eyes_target = items["eyes_target"].display();
    // Shared, not copied: the symptom layout written while the character is built reaches the
    // treatment scene through this record.
    gd.patient = record;

    const auto& m = eng::stage().metrics();
    const double cx = m.center_x(), cy = m.center_y();
    auto pet = lib_pets::new_character(record);
    // If no character comes back, the bush, the leaves and the dialogs below still run.
    if (pet) {
        pet->view->x = cx;
        // The pet starts low behind the bush, rises to 45 below the centre in 200 ms and settles
        // at 60 below it in another 50 ms. With a centre of 240 that is 480, 285, 300.
        pet->view->y = 480;
        layers["middle"]->insert(pet->view);
        items["patient"] = pet;

        sounds::play_sound("bush");
        eng::Obj v = pet->view;
        pet->transition() =
            eng::tween::to(v, {{"x", cx}, {"y", cy + 45}}, 200, 0, "", pet->later([cx, cy](lib_pets::Character& p) {
                // The second move starts from the first one's end. The bubble, the touch listener
                // and the idle paws wait for the landing.
                p.transition() =
                    eng::tween::to(p.view, {{"x", cx}, {"y", cy + 60}}, 50, 0, "", p.later([](lib_pets::Character& q) {
                        lib_game::gestures::show_dialog(q);
                        lib_game::gestures::mute(q, false);
                        lib_game::gestures::start_shaking_paws(q, true);
                    }));
            }));
    }

    if (eng::Obj bush = items["bush"].display()) {
        ui_effects::Params p;
        p.name = lib_object::kTransition;
        // The four steps take 275 ms, close to the pet's 250 ms entrance, so the bush rustles
        // while the pet comes out.
        p.times = {100, 75, 50, 50};
        p.scales = {1.05, 1, 1.02, 1};
        ui_effects::bounce(bush, p);
    }
    eng::particles::start_emitter(kEmitter, true);
    record->eyes_target.reset();

    // The first patient finds 0 and raises the count to 1; from the second on the rating request
    // is set. The count is not raised past 1 here.
    if (gd.patients_cnt >= 1) {
        utils::showRateDialog() = true;
        log("rate");
    } else {
        gd.patients_cnt += 1;
    }

    auto& g = frame::globals();
    // The rating dialog is tried first and an ad only if it did not show. Whichever shows sets the
    // flag, and while it is set neither is tried again here.
    if (!g.notifications_init_blocked) {
        if (utils::rateDialog())
            g.notifications_init_blocked = true;
        else if (lib_ads::show_interstitial("new_patient"))
            g.notifications_init_blocked = true;
    }
    if (frame::setting_true("push_notifications") && notification_module_loaded()) lib_notification::init();
}

bool Reception::button_handler(lib_items::ControlEvent& e) {
    auto pet = patient();
    // Without a pet no button works, not even home.
    if (!pet || !e.target) return false;
    eng::Obj t = e.target;
    if (e.phase == eng::TouchPhase::Began) {
        // Focus ties the rest of this touch to the button, even if the finger slides off; isFocus
        // marks that the press began here.
        eng::stage().set_focus(t, e.touch.id);
        t->isFocus = true;
        return true;
    }
    // Moves, and endings of a touch that did not begin on this button, are claimed but have no
    // effect.
    if (e.phase == eng::TouchPhase::Moved || !t->isFocus) return true;
    if (e.phase != eng::TouchPhase::Ended && e.phase != eng::TouchPhase::Cancelled) return true;
    // Focus and the pet's eyes are released for a cancelled touch too, before it returns without
    // acting.
    eng::stage().set_focus(nullptr, e.touch.id);
    t->isFocus = false;
    pet->release_eyes();
    if (e.phase != eng::TouchPhase::Ended) return true;

    sounds::buttonSound();
    log("pressed: " + t->name);
    if (t->name == "button_home") {
        // be_sad() calls back at once, so the menu is asked for right away.
        lib_game::gestures::be_sad(*pet, [] { go("menu"); });
        return true;
    }
    std::optional<int> id = lib_items::control_id(*t);
    if (!id) return true;
    auto& gd = game_data::ensure();
    // With this setting the chosen button wins: the record's disease is overwritten first, so that
    // the treatment scene finds the same one.
    if (frame::setting_true("any_disease")) {
        if (gd.patient) gd.patient->disease_id = *id;
        go(treatment_scene(*id));
        return true;
    }
    // A patient with disease 3 answers button_fever (id 1) with a head shake and then the bubble,
    // while button_ears opens "scene_ears". The setting fast_forward skips the check. A further
    // wrong tap during the shake plays the sound again, but its shake and callback are dropped.
    if (gd.patient && gd.patient->disease_id != *id && !frame::setting_true("fast_forward")) {
        sounds::play_sound("no_no");
        lib_game::gestures::shake_head(*pet, 2,
                                       pet->later([](lib_pets::Character& p) { lib_game::gestures::show_dialog(p); }));
        return true;
    }
    go(treatment_scene(*id));
    return true;
}

void register_scene() {
    eng::scenes().register_scene("scene_reception", [] { return std::make_shared<ReceptionScene>(); });
}

}  // namespace scene_reception
