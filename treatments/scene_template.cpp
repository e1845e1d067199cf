/*
 * Takes a treatment from its start to the return to the reception: it builds a game object with
 * buttons and step icons, slides tools in and out, and hosts mini-games. Control runs in a loop:
 * the first timer or a press on Next calls next_step, which has the old step's tool removed,
 * advances the steps display and then calls the scene's create_step. Deferred work is wrapped by
 * guard, which drops it once the game object it was made for has been replaced. The flags
 * stepping_ and leaving_ and the map exits_ keep a step change, a departure or a tool's exit from
 * starting twice.
 */
#include "treatments/scene_template.hpp"

#include "engine/particles.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"
#include "engine/widgets.hpp"
#include "frame/analytics.hpp"
#include "frame/globals.hpp"
#include "frame/mathlib.hpp"
#include "frame/sounds.hpp"
#include "frame/ui_effects.hpp"
#include "frame/utils.hpp"
#include "patients/game_data.hpp"

namespace treatments {

void shake_tail(lib_object::Object* patient) {
    auto* c = dynamic_cast<lib_pets::Character*>(patient);
    if (c) c->shake_tail();
}

// --- The scene -----------------------------------------------------------------------------------

TreatmentScene::TreatmentScene(SceneInfo i) : info(std::move(i)) {}

void TreatmentScene::cheer_patient() {
    auto pet = patient();
    if (!pet) return;
    pet->set_mouth("happy");
    pet->set_eyes("opened");
    pet->set_tears(false);
    shake_tail(pet.get());
}

void TreatmentScene::log(const std::string& message) const { utils::debug_log(info.tag, message); }

// The result is bound to the game object in the slot at the time of this call, so game must be set
// first; with an empty slot the result does nothing. When it runs, it checks again that the scene
// lives and still holds that same game, so work left over from before a restart cannot touch the
// new game.
std::function<void()> TreatmentScene::guard(std::function<void()> fn) {
    if (!game) return [] {};
    return game->later([ws = weak_from_this(), fn = std::move(fn)](lib_game::Game& g) {
        auto s = ws.lock();
        if (s && s->game.get() == &g && fn) fn();
    });
}

void TreatmentScene::create(eng::Group& v) {
    (void)v;
    // Both values must be set before start_scene, because build_game places the buttons and step
    // icons with them.
    scr = screen_edges();
    steps_y = utils::calcY(45);
    log("loaded...");
    start_scene();
}

// Can run again on a live scene: the old emitters and the old game go first, then every flag
// returns to its starting value. The particles are made before build_game, so the emitters already
// exist when setup_game runs.
void TreatmentScene::start_scene() {
    clear_scene_particles();
    if (game) {
        game->destroy();
        game.reset();
    }
    // Continuations still waiting for a tool of the old game are dropped here, not run.
    exits_.clear();
    stepping_ = false;
    leaving_ = false;
    game_won = false;
    tray_host.pulled = 0;
    create_scene_particles();
    game = build_game();
    if (view) view->insert(game->view);
    // The first step waits for twice the scene change time. The guard is taken after build_game
    // has filled the slot, so it is bound to the new game.
    game->timer() = eng::rt().timers.after(2 * frame::globals().effect_time, guard([this] { next_step(); }));
}

lib_game::GamePtr TreatmentScene::build_game() {
    lib_game::GameOptions o;
    const std::string ui = "images/interface/";
    lib_items::ControlTable table;
    auto control = [&](const std::string& stem, double x, double y) {
        lib_items::ControlDef d;
        d.image_off = ui + stem + "11.png";
        d.image_on = ui + stem + "12.png";
        d.width = 65;
        d.height = 59;
        d.x = x;
        d.y = y;
        return d;
    };
    table["button_back"] = control("button_back", scr.L + 35, scr.B - 35);
    table["button_next"] = control("button_next", scr.R - 35, scr.B - 35);
    o.interface_def = table;
    std::vector<lib_items::StepDef> steps;
    int n = 0;
    for (const StepInfo& s : info.steps) {
        lib_items::StepDef d;
        d.id = ++n;
        d.name = s.name;
        d.image_off = ui + "button_" + s.image_stem + "11.png";
        d.image_on = ui + "button_" + s.image_stem + "12.png";
        d.width = 61;
        d.height = 62;
        // The first icon is placed at the screen's centre and each further one 76 to the right:
        // with cx at 240, three steps get 240, 316 and 392.
        d.x = scr.cx + 76 * (n - 1);
        d.y = steps_y;
        steps.push_back(d);
    }
    o.steps_def = steps;
    // The scene owns the game, so a strong pointer in the game's own handler would make the two
    // keep each other alive.
    std::weak_ptr<TreatmentScene> ws = weak_from_this();
    o.button_handler = [ws](lib_items::ControlEvent& e) {
        auto s = ws.lock();
        return s ? s->button_handler(e) : false;
    };
    o.steps_y = steps_y;
    o.progress_bar = info.progress_bar;
    auto g = lib_game::new_game(o);
    game = g;  // guard() below binds to this object
    g->next_step = guard([this] { next_step(); });
    // Called with the slot already filled, so the override can use game and patient(); the game's
    // view joins the scene only afterwards, in start_scene.
    setup_game();
    return g;
}

void TreatmentScene::show(eng::ScenePhase phase) {
    if (phase != eng::ScenePhase::Did) return;
    // Until this is set the back key is swallowed without effect; leave clears it again.
    is_loaded = true;
    utils::logScreen(eng::scenes().current_name());
    if (game) game->on_scene_show();
}

void TreatmentScene::hide(eng::ScenePhase phase) {
    if (phase == eng::ScenePhase::Will) {
        if (game) game->on_scene_hide();
    } else if (phase == eng::ScenePhase::Did) {
        // The scene takes itself out of the scene manager once fully hidden, so info.name has to
        // be the name it is registered under.
        eng::scenes().remove(info.name);
    }
}

// The emitters go first, since place_emitter may have moved them into layers of the game. With the
// slot empty afterwards, pending guards do nothing and patient() and item_as return null.
void TreatmentScene::destroy() {
    clear_scene_particles();
    if (game) game->destroy();
    game.reset();
    exits_.clear();
}

bool TreatmentScene::on_back_button_pressed() {
    if (is_loaded) leave(true);
    return true;
}

void TreatmentScene::leave(bool by_player) {
    if (leaving_) return;
    // Set before on_leaving runs, so an override that calls leave again changes nothing.
    leaving_ = true;
    is_loaded = false;
    if (by_player) on_leaving();
    go_reception();
}

void TreatmentScene::go_reception() {
    const auto& g = frame::globals();
    eng::scenes().go_to("scene_reception", g.effect_next, g.effect_time);
}

// --- Particles -----------------------------------------------------------------------------------

void TreatmentScene::clear_scene_particles() {
    namespace P = eng::particles;
    // Goes by the names in scene_emitters. A missing emitter is skipped together with its types,
    // as on the first start, when nothing has been made yet. Types are deleted only after the
    // emitter that uses them.
    for (const auto& [emitter, types] : scene_emitters) {
        if (!P::get_emitter(emitter)) continue;
        P::stop_emitter(emitter);
        P::clear_particles(emitter);
        P::delete_emitter(emitter);
        for (const std::string& t : types) P::delete_particle_type(t);
    }
}

eng::Obj TreatmentScene::place_emitter(const std::string& name, const std::string& layer, eng::Point at) {
    auto em = eng::particles::get_emitter(name);
    if (!em || !game) return nullptr;
    lib_object::GroupEntry* l = game->layers.find(layer);
    if (!l) return nullptr;
    // The emitter changes its parent here, so the content point is converted to this layer's
    // coordinates before it is assigned.
    l->get()->insert(em);
    eng::Point p = l->get()->content_to_local(at);
    em->x = p.x;
    em->y = p.y;
    return em;
}

// --- Buttons -------------------------------------------------------------------------------------

bool TreatmentScene::finger_busy(int id) const {
    if (!game) return false;
    // Items that are not drag tools are passed over. With a tool held by touch 1, the answer is
    // true for touch 2 and false for touch 1.
    for (const auto& [key, item] : game->items) {
        auto t = item ? item.as<DragTool>() : nullptr;
        if (t && t->is_focus && t->touch_id != id) return true;
    }
    return false;
}

// Began takes the focus for this touch, and only Ended on a focused button acts; Cancelled just
// gives the focus back. It returns true on every path, so the event counts as handled even when it
// is ignored.
bool TreatmentScene::button_handler(lib_items::ControlEvent& e) {
    eng::Obj t = e.target;
    if (!t) return true;
    auto& st = eng::stage();
    if (e.phase == eng::TouchPhase::Began) {
        if (finger_busy(e.touch.id)) return true;
        st.set_focus(t, e.touch.id);
        t->isFocus = true;
        return true;
    }
    if (!t->isFocus || e.phase == eng::TouchPhase::Moved) return true;
    if (e.phase != eng::TouchPhase::Ended && e.phase != eng::TouchPhase::Cancelled) return true;
    st.set_focus(nullptr, e.touch.id);
    t->isFocus = false;
    if (auto pet = patient()) pet->release_eyes();
    if (e.phase != eng::TouchPhase::Ended) return true;

    sounds::buttonSound();
    log("pressed: " + t->name);
    // A disabled Back or Next cannot be pressed again while its bounce and what follows are still
    // running.
    auto disable = [&] {
        if (auto b = std::dynamic_pointer_cast<eng::Button>(t)) b->enabled = false;
    };
    if (t->name == "button_back") {
        disable();
        // Leaving is a chain: the bounce ends, before_back runs, the patient plays its sad
        // gesture, and then leave(true) is called. Without a patient the gesture is skipped. Each
        // link has its own guard, so the chain breaks off if the game goes.
        ui_effects::bounce(t, ui_effects::press_bounce(lib_object::kTransition, guard([this] {
                                                           if (leaving_) return;  // the back key was faster
                                                           before_back();
                                                           auto pet = patient();
                                                           if (!pet) return leave(true);
                                                           lib_game::gestures::be_sad(*pet,
                                                                                      guard([this] { leave(true); }));
                                                       })));
    } else if (t->name == "button_next") {
        disable();
        ui_effects::bounce(t, ui_effects::press_bounce(lib_object::kTransition, guard([this] { next_step(); })));
    } else {
        for (const StepInfo& s : info.steps)
            if (s.name == t->name) {
                if (game) game->hint(s.tool_key);
                break;
            }
    }
    return true;
}

// --- Step machine --------------------------------------------------------------------------------

void TreatmentScene::next_step() {
    // The local copy keeps the game object alive to the end of this call, whatever the calls below
    // do to the slot.
    auto g = game;
    if (!g || g->destroyed()) return;
    auto sd = g->steps_display();
    if (!sd) return;
    // A second call while the last one is still taking its tool away would skip a step.
    if (stepping_) return;
    const int left = sd->current_step;
    g->on_next_step(left);
    g->show_buttons(!game_won, false);
    // With two steps, leaving 0 or 1 goes on to the next step and leaving 2 ends the scene.
    // leave(false) means that on_leaving does not run on this way out.
    if (left >= sd->total_steps) {
        leave(false);
        return;
    }
    stepping_ = true;
    // Asked now, while the number of the step being left is at hand; advance may run much later,
    // after the tool's exit.
    const bool hide = next_hides_display(left);
    auto advance = guard([this, hide] {
        auto g = game;
        auto sd = g->steps_display();
        // A joined exit may have run a continuation that brought Next back meanwhile.
        g->show_buttons(!game_won, false);
        sd->next(guard([this] {
                     // Cleared before create_step, so that a new step can itself call next_step.
                     stepping_ = false;
                     if (auto sd = game->steps_display()) create_step(sd->current_step);
                 }),
                 hide);
    });
    // Step 0 is the state before the first step and has no tool to remove.
    if (left == 0)
        advance();
    else
        remove_step(left, advance);
}

// --- Tools ---------------------------------------------------------------------------------------

void TreatmentScene::enter_tool(const std::string& key, const ToolPtr& tool, EntryOptions o) {
    if (!game || !tool) return;
    game->items[key] = tool;
    lib_object::GroupEntry* front = game->layers.find("front");
    if (front) front->get()->insert(tool->view);
    const double y = o.y.value_or(scr.cy + 70);
    // Starts beyond the right edge by the tool's own entry width: with R at 480 and a width of 100
    // the slide begins at x 580.
    tool->view->x = scr.R + tool->entry_width();
    tool->view->y = y;
    sounds::play_sound("woosh_in");
    lib_game::Game::SlideOptions so;
    so.x = o.x;
    so.y = y;
    // Bound to both the scene's game and the tool. A tool whose removal began during its slide is
    // marked leaving, and without the check below the arrival would enable it again.
    so.callback = guard(tool->later([this, arrival = o.on_arrival, hints = o.hints](ToolObject& t) {
        if (t.leaving) return;
        t.enable(true);
        if (arrival) arrival();
        if (hints) game->start_hints(true);
    }));
    game->slide_tool(key, so);
}

// True from the start of remove_tool until the exit's finish drops the entry, so it is still true
// while the plan's at_once, between and after run.
bool TreatmentScene::tool_leaving(const std::string& key) const { return exits_.count(key) != 0; }

// Calls then exactly when the tool is gone: at once if there is no such item, otherwise after the
// exit movement. If an exit is already running, only the new continuation is kept and the new plan
// is ignored.
void TreatmentScene::remove_tool(const std::string& key, ExitPlan plan, std::function<void()> then) {
    if (!game || !game->items.has(key)) {
        if (then) then();
        return;
    }
    // An exit under way is not started again: the continuation waits for it.
    auto running = exits_.find(key);
    if (running != exits_.end()) {
        running->second.push_back(std::move(then));
        return;
    }
    // The entry is made even for an empty continuation, because its presence marks the exit as
    // under way.
    exits_[key].push_back(std::move(then));
    lib_object::Item item = *game->items.find(key);
    if (auto t = item.as<ToolObject>()) {
        t->enable(false);
        t->leaving = true;
    }
    eng::Obj v = item.display();
    if (plan.at_once) plan.at_once();
    auto between = plan.between ? plan.between : [] { sounds::play_sound("woosh_out"); };
    auto finish = guard([this, key, after = plan.after] {
        game->destroy_item(key);
        if (after) after();
        // The list is moved out and its entry erased before anything runs, so a continuation may
        // enter or remove a tool under the same key without disturbing this loop.
        auto waiting = std::move(exits_[key]);
        exits_.erase(key);
        for (auto& fn : waiting)
            if (fn) fn();
    });
    ui_effects::Params p;
    p.name = lib_object::kTransition;
    const double away = plan.away_dx.value_or(-scr.W);
    // With a nudge the exit takes 100 + 250 = 350 ms and between runs after the first movement;
    // the default nudge of {0, 0} still costs its 100 ms. Without one, between runs at once and
    // the exit takes 250 ms.
    if (plan.nudge) {
        p.times = {100, 250};
        p.offsets_x = {plan.nudge->x, away};
        p.offsets_y = {plan.nudge->y, 0};
        p.step_callbacks = {guard(between)};
    } else {
        between();
        p.times = {250};
        p.offsets_x = {away};
        p.offsets_y = {0};
    }
    p.callback = finish;
    ui_effects::bouncexy(v, p);
}

void TreatmentScene::tool_began(DragTool& tool) {
    if (!game) return;
    game->look_at(tool.view);
    game->start_hints(false);
}

void TreatmentScene::tool_ended(bool step_done) {
    if (!game) return;
    game->look_at(nullptr);
    // Hints come back only if the step still has something to do.
    if (!step_done) game->start_hints(true);
}

// --- Mini-game host ------------------------------------------------------------------------------

void TreatmentScene::open_minigame(const std::string& key, const MiniGamePtr& mini, MiniGameOptions o) {
    if (!game || !mini) return;
    if (auto sd = game->steps_display()) sd->hide();
    if (o.call_on_next_step) game->on_next_step(1);
    // Progress from the mini-game only moves the bar; the link is cut when either the game or the
    // scene is gone.
    mini->progress_callback = game->later([ws = weak_from_this()](lib_game::Game& g, double v) {
        if (ws.expired()) return;
        if (auto bar = g.progress_bar()) bar->set(v);
    });
    // The order matters: the bar and the opening tool go and the patient is healed while the
    // mini-game is still opaque, so the fade-out uncovers the cured patient.
    mini->win_callback = guard(mini->later([this, key, o](MiniGame& m) {
        if (o.show_bar)
            if (auto bar = game->progress_bar()) bar->show(false);
        if (!o.opening_tool.empty()) game->destroy_item(o.opening_tool);
        if (o.heal) o.heal();
        // A fade-in still under way would otherwise work on the same alpha as the fade-out.
        m.cancel_transition();
        m.transition() = eng::tween::to(m.view, {{"alpha", 0}}, kMiniGameFadeMs, 0, "", guard([this, key, o] {
                                            game->destroy_item(key);
                                            game->start_finish_particles(o.sparkles_at);
                                            shake_tail(patient().get());
                                            // A given closed replaces next_step, so it has to move
                                            // the scene on itself.
                                            if (o.closed)
                                                o.closed();
                                            else
                                                next_step();
                                        }));
    }));
    game->items[key] = mini;
    if (lib_object::GroupEntry* front = game->layers.find("front")) {
        front->get()->insert(mini->view);
        const eng::Point c = front->get()->content_to_local({scr.cx, scr.cy});
        mini->view->x = c.x;
        mini->view->y = c.y;
    }
    // Starts invisible; start is called only after the 500 ms fade-in, when the bar has been
    // shown.
    mini->view->alpha = 0;
    mini->transition() =
        eng::tween::to(mini->view, {{"alpha", 1}}, kMiniGameFadeMs, 0, "", guard(mini->later([this, o](MiniGame& m) {
                           if (o.show_bar)
                               if (auto bar = game->progress_bar()) bar->show(true);
                           m.start();
                       })));
}

}  // namespace treatments
