/*
 * Builds the shared playfield of a treatment scene and runs its buttons, hints, sparkles and
 * closing gesture. create stacks the layers and files each part in items under a string key; the
 * other methods look parts up by that key and cope with a missing one, so a scene may leave
 * options out. Animations use named tween slots on the object they move: kBounce holds the waiting
 * pulse of Next, kTransition the slides and hint bounces, and hint checks the latter before it
 * moves a target.
 */
#include "patients/lib_game.hpp"

#include "engine/particles.hpp"
#include "engine/scene.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"
#include "frame/globals.hpp"
#include "frame/sounds.hpp"
#include "frame/ui_effects.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "patients/game_data.hpp"

namespace lib_game {

namespace {

void log(const std::string& m) { utils::debug_log("GAME", m); }

eng::Obj item_display(const lib_object::Object& o, const std::string& key) {
    const lib_object::Item* it = o.items.find(key);
    return it ? it->display() : nullptr;
}

}  // namespace

// Asks in a fixed order and stops at the first that can answer: the tray's own flag, a composite
// object that is a Tool, a display that is a Tool, and last the display's field.
bool item_enabled(const lib_object::Item& item) {
    if (!item) return false;
    if (auto tray = item.as<lib_items::SideMenu>()) return tray->enabled;
    if (auto* tool = dynamic_cast<const Tool*>(item.object().get())) return tool->tool_enabled();
    if (auto* tool = dynamic_cast<const Tool*>(item.display().get())) return tool->tool_enabled();
    return item.display() && item.display()->fields["enabled"].is_true();
}

const std::vector<std::string>& hint_order() {
    static const std::vector<std::string> order = {
        "thermometer", "icepack", "eyedrops",  "spoon",     "tweezers", "spray",  "balm",   "cotton",    "light",
        "side_menu",   "tongs",   "injection", "magnifier", "shaver",   "cotton", "needle", "ultrasound"};
    return order;
}

GamePtr new_game(const GameOptions& options) {
    auto g = lib_object::new_object<Game>();
    g->create(options);
    return g;
}

// Order matters in two places: the interface must be in items before show_buttons looks for its
// buttons there, and the eyes target must exist before the character that is built to watch it.
void Game::create(const GameOptions& o) {
    const auto& st = eng::stage();
    const auto& m = st.metrics();
    const double cx = m.center_x(), cy = m.center_y();
    // The origin is the content position of the screen's top left corner, negative where the
    // screen reaches past the content: a content height of 480 with an origin y of -44 puts bottom
    // at 524.
    const double left = st.screen_origin_x(), bottom = m.content_h - st.screen_origin_y();
    const double inset = utils::get_safe_offset("portrait");

    auto back = add_layer("back");
    auto middle = add_layer("middle");
    add_layer("front");
    auto ui = add_layer("interface");

    auto room = lib_items::new_scene();
    room->view->x = cx;
    room->view->y = cy;
    back->insert(room->view);
    items["scene"] = room;

    if (o.interface_def && o.button_handler) {
        if (auto in = lib_items::new_interface(o.interface_def, o.button_handler)) {
            ui->insert(in->view);
            items["interface"] = in;
        }
    }

    auto target = lib_items::new_eyes_target();
    view->insert(target);
    items["eyes_target"] = target;

    if (auto& gd = game_data::game_data(); gd && gd->patient) {
        auto record = gd->patient;
        // The record belongs to game_data and outlives this object, so it carries the target only
        // while the character is built. Without the reset below it would go on referring to a
        // rectangle of a finished scene.
        record->eyes_target = target;
        if (auto pet = lib_pets::new_character(record)) {
            gestures::start_shaking_paws(*pet, true);
            gestures::start_shaking_tail(*pet, true);
            pet->view->x = cx - 15;
            pet->view->y = cy + 40;
            middle->insert(pet->view);
            items["patient"] = pet;
        }
        record->eyes_target.reset();
    }

    if (o.steps_def && o.button_handler) {
        if (auto sd = lib_items::new_steps_display(o.steps_def, o.button_handler)) {
            sd->view->x = left + 35;
            sd->view->y = o.steps_y.value_or(35) + inset;
            ui->insert(sd->view);
            items["steps_display"] = sd;
            show_buttons(true, false);
        }
    }

    if (o.progress_bar) {
        auto bar = lib_items::new_progress_bar();
        bar->view->x = cx;
        bar->view->y = bottom - 35 - inset;
        ui->insert(bar->view);
        items["progress_bar"] = bar;
    }

    init_particles();
    // The cast holds because the hook is set only on a Game. The emitter and particle type are
    // registered by name outside this object, so they have to be deleted explicitly.
    on_destroy = [](lib_object::Object& self) { static_cast<Game&>(self).destroy_particles(); };
}

std::shared_ptr<lib_pets::Character> Game::patient() const {
    const lib_object::Item* it = items.find("patient");
    return it ? it->as<lib_pets::Character>() : nullptr;
}
lib_items::InterfacePtr Game::interface() const {
    const lib_object::Item* it = items.find("interface");
    return it ? it->as<lib_items::Interface>() : nullptr;
}
lib_items::StepsDisplayPtr Game::steps_display() const {
    const lib_object::Item* it = items.find("steps_display");
    return it ? it->as<lib_items::StepsDisplay>() : nullptr;
}
lib_items::ProgressBarPtr Game::progress_bar() const {
    const lib_object::Item* it = items.find("progress_bar");
    return it ? it->as<lib_items::ProgressBar>() : nullptr;
}
eng::Obj Game::eyes_target() const { return item_display(*this, "eyes_target"); }
eng::Obj Game::button(const std::string& key) const {
    auto in = interface();
    return in ? in->control(key) : nullptr;
}

// --- Sparkles --------------------------------------------------------------------------------

void Game::init_particles() {
    // Stored because the emitter and particle type names derive from it: destroy_particles must
    // find the same ones even if another scene is current by then.
    scene_name = eng::scenes().current_name();
    log("create particle " + scene_name);
    namespace P = eng::particles;
    P::create_emitter(emitter_name(), 0, 0, 0, false, false);
    P::create_particle_type(particle_name(), {.images = {{"images/scene/finish-particle1.png", 42, 42},
                                                         {"images/scene/finish-particle2.png", 42, 42},
                                                         {"images/scene/finish-particle3.png", 42, 42}},
                                              .rotation_variation = 360,
                                              .rotation_change = 40,
                                              .alpha = 0.3,
                                              .fade_in_speed = 0.8,
                                              .fade_out_speed = -0.1,
                                              .fade_out_delay = 200,
                                              .scale = 0.2,
                                              .scale_variation = 0.3,
                                              .scale_in_speed = 0.1,
                                              .max_scale = 1,
                                              .life = 1500,
                                              .shape = eng::EmissionShape::Disc,
                                              .emission_radius = 300});
    P::attach_particle_type(emitter_name(), particle_name(), 18, 1000, 0);
}

void Game::destroy_particles() {
    namespace P = eng::particles;
    // No emitter means there is nothing to clean up, so a second call ends here.
    if (!P::get_emitter(emitter_name())) return;
    P::stop_emitter(emitter_name());
    P::clear_particles(emitter_name());
    P::delete_emitter(emitter_name());
    P::delete_particle_type(particle_name());
    log("destroy particle " + scene_name);
}

// The sound comes before the checks and plays even when no sparkles can. Each call sets radius and
// scales anew on the shared particle type, so a small burst at a point does not carry its radius
// over to the next one across the body.
void Game::start_finish_particles(std::optional<eng::Point> at, double radius) {
    sounds::play_sound("step_complete");
    namespace P = eng::particles;
    auto em = P::get_emitter(emitter_name());
    lib_object::GroupEntry* front = layers.find("front");
    if (!em || !front || destroyed()) return;
    const auto& m = eng::stage().metrics();
    eng::Point p;
    double r, scale, var;
    if (at) {
        // The emitter becomes a child of the front layer, so its position must be in that layer's
        // coordinates.
        p = front->get()->content_to_local(*at);
        r = radius, scale = 0.2, var = 0.3;
    } else {
        p = front->get()->content_to_local({m.center_x(), m.center_y() + 40});
        r = 300, scale = 0.5, var = 0.5;
    }
    P::set_particle_property(particle_name(), "emission_radius", r);
    P::set_particle_property(particle_name(), "scale", scale);
    P::set_particle_property(particle_name(), "scale_variation", var);
    em->x = p.x;
    em->y = p.y;
    em->start();
    front->get()->insert(em);
}

// --- Back and Next ---------------------------------------------------------------------------

void Game::next_button_bounce(bool on) {
    log(std::string("next_button_bounce ") + (on ? "true" : "false"));
    eng::Obj next = button("button_next");
    if (!next) return;
    eng::tween::cancel_slot(*next, lib_object::kBounce);
    // A cancelled pulse can leave the button at a size in between, and the next pulse would start
    // from there.
    next->xScale = next->yScale = 1;
    if (!on || !next->isVisible) return;
    ui_effects::Params p = ui_effects::waiting_pulse(1000);
    p.name = lib_object::kBounce;
    ui_effects::bounce(next, p);
}

void Game::show_buttons(bool back, bool next) {
    auto in = interface();
    if (!in) return;
    auto set = [&](const std::string& key, bool on) {
        eng::Obj b = in->control(key);
        if (!b) return;
        b->isVisible = on;
        if (auto btn = std::dynamic_pointer_cast<eng::Button>(b)) btn->enabled = on;
    };
    set("button_back", back);
    // The fast_forward setting shows Next whatever the caller asks. The pulse is set after the
    // visibility, because next_button_bounce does not start one on a hidden button.
    bool n = next || frame::setting_true("fast_forward");
    set("button_next", n);
    next_button_bounce(n);
}

void Game::finish_step(bool final) { show_buttons(!final, true); }

// --- Eyes ------------------------------------------------------------------------------------

void Game::look_at(const eng::Obj& target) {
    auto pet = patient();
    if (!pet) return;
    if (target) {
        pet->swap_eyes_target(eyes::Follow::Target, target);
    } else {
        pet->swap_eyes_target(eyes::Follow::Touch, eyes_target());
        pet->release_eyes();
    }
}

// --- Hints -----------------------------------------------------------------------------------

void Game::hint(const std::string& key) {
    if (destroyed()) return;
    log("hint: " + key);
    eng::Obj target;
    // An absent or disabled tool gets no hint itself; the hint passes to Next, and if that is
    // hidden too nothing moves.
    if (const lib_object::Item* it = items.find(key); it && item_enabled(*it)) target = it->display();
    if (!target) {
        eng::Obj next = button("button_next");
        if (next && next->isVisible) target = next;
    }
    if (!target) return;
    // A target already moving in its transition slot (Next in its press bounce, whose end runs the
    // step machine; a tool sliding in or out) is left alone: cutting that tween would stall the step.
    auto slot = target->tween_slots.find(lib_object::kTransition);
    if (slot != target->tween_slots.end() && eng::tween::tween_alive(slot->second)) {
        log("hint skipped: " + key);
        return;
    }
    eng::tween::cancel_slot(*target, lib_object::kTransition);
    ui_effects::Params p = ui_effects::press_bounce(lib_object::kTransition);
    if (key == "side_menu") p.scales = {1.1, 0.95, 1.05, 0.98, 1};
    ui_effects::bounce(target, p);
}

// Arms a one-shot timer that rearms itself, so hints come every 6 s until a call with false. A new
// call cancels the waiting timer and starts the 6 s afresh. A given key serves the first hint
// only: the repeat passes none and picks from hint_order.
void Game::start_hints(bool on, const std::string& key) {
    cancel_timer("hint");
    if (!on || destroyed()) return;
    timers["hint"] = eng::rt().timers.after(6000, later([key](Game& me) {
                                                // This timer has fired, so its entry goes before
                                                // start_hints looks for one to cancel.
                                                me.timers.erase("hint");
                                                std::string k = key;
                                                // The first listed item that is present wins even
                                                // when disabled; hint then turns to Next and does
                                                // not try further names.
                                                if (k.empty())
                                                    for (const std::string& name : hint_order())
                                                        if (me.items.has(name)) {
                                                            k = name;
                                                            break;
                                                        }
                                                me.hint(k);
                                                me.start_hints(true);
                                            }));
}

// --- High five and tools ---------------------------------------------------------------------

void Game::finish_treatment() {
    if (auto sd = steps_display()) sd->hide();
    auto pet = patient();
    if (!pet) return;
    // next_step is read when the high five ends, not when it starts, so a scene may still set or
    // replace it in between.
    gestures::give_hi5(*pet, later([](Game& me) {
        if (me.next_step) me.next_step();
    }));
}

void Game::slide_tool(const std::string& key, const SlideOptions& o) {
    eng::Obj tool = item_display(*this, key);
    if (!tool) return;
    const double x = o.x.value_or(250), y = o.y.value_or(eng::stage().metrics().center_y() + 70);
    ui_effects::Params p;
    // Using the slot that hint checks keeps a hint from cutting the slide short and losing its
    // callback.
    p.name = lib_object::kTransition;
    p.times = {200, 50, 50};
    // Goes 6 left of the goal, 3 right of it and then settles, in 300 ms altogether: the default x
    // of 250 gives 244, 253, 250.
    p.offsets_x = {x - 6, x + 3, x};
    p.offsets_y = {y, y, y};
    p.fixed = true;
    p.callback = o.callback;
    ui_effects::bouncexy(tool, p);
}

// --- Scene hooks -----------------------------------------------------------------------------

void Game::on_scene_show() { lib_ads::show_panel(); }
void Game::on_scene_hide() { lib_ads::hide_panel(); }
void Game::on_next_step(int step) {
    log("leaving step " + std::to_string(step));
    // The panel that came up with the scene is taken away once the first step is done.
    if (step == 1) lib_ads::hide_panel();
}

}  // namespace lib_game
