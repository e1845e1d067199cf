/*
 * Runs the ear treatment in two steps over one shared list, `targets`, with an entry per infected
 * ear found on the patient. Step 1 fills the list and brings in the torch; 1500 ms of unbroken
 * light over an ear opens the hunt, whose heal and close callbacks heal that ear and set its flag.
 * Once no entry is left unhealed the scene moves to step 2, which reads the same list to place the
 * fur emitters and to match cottons with ears. When all entries are healed and cottoned, a short
 * timer closes the tray and sets the win.
 */
#include "treatments/scene_ears.hpp"

#include "engine/particles.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"
#include "frame/mathlib.hpp"
#include "frame/sounds.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"

namespace scene_ears {

using treatments::DragTool;

namespace {

const std::string kDir = "images/ears/";
const std::string kUi = "images/interface/";
const std::string kFurImage = "particel-fur1.png";

// Null when the key is absent, so callers test the result before touching it.
eng::Obj item(const lib_object::Object& o, const std::string& key) {
    const lib_object::Item* it = o.items.find(key);
    return it ? it->display() : nullptr;
}

// The ear argument is the patient's item key: "infected_ear_left" gives "e_infected_ear_left". The
// constructor's list, create_scene_particles, step 2 and fit_cotton must all use these two
// helpers, or an emitter would be started or stopped under a name that was not created.
std::string fur_emitter(const std::string& ear) { return "e_" + ear; }
std::string fur_type(const std::string& ear) { return "p_" + ear; }

}  // namespace

std::optional<CottonFit> cotton_fit(const std::string& kind, const std::string& which) {
    struct Row {
        const char* kind;
        CottonFit left, right;
    };
    // The two sides are not exact mirrors, so one can't be derived from the other: the monkey's
    // left plug sits at (17, 1), its right one at (-18, 3).
    static const Row rows[] = {
        {"cat", {15, 9, 1}, {-15, 5, -1}},
        {"dog", {11, 13, 1}, {-11, 11, -1}},
        {"monkey", {17, 1, 1}, {-18, 3, -1}},
        {"rabbit", {26, 18, 1}, {-25, 18, -1}},
    };
    for (const Row& r : rows) {
        if (kind != r.kind) continue;
        if (which == "left") return r.left;
        if (which == "right") return r.right;
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<lib_items::TrayItem> cotton_rows() {
    std::vector<lib_items::TrayItem> rows;
    for (int k = 1; k <= kCottonCount; ++k) {
        lib_items::TrayItem row;
        row.menu = {kUi + "menu-ear-cotton" + std::to_string(k) + ".png", 56, 56};
        row.out_image = {"ear-cotton" + std::to_string(k) + ".png", 77, 77};
        rows.push_back(row);
    }
    return rows;
}

// --- The torch -------------------------------------------------------------------------------------

void Flashlight::create() {
    // Border and callbacks are copied from params here, so params must be filled before create
    // runs, as new_flashlight does.
    border = params.border;
    began_callback = params.began_callback;
    moved_callback = params.moved_callback;
    ended_callback = params.ended_callback;
    pinpoint_x = 0;
    pinpoint_y = -35;
    margins = {32, 32, 28, 44};
    for (auto [key, file] : {std::pair{"light_off", "flashlight1.png"}, std::pair{"light_on", "flashlight2.png"}})
        items[key] = utils::picture(kDir + file, 64, 87, view.get());
    enable(false);
    // is_on is still unset, so this call gets past the early return in switch_lamp and brings the
    // two pictures into a known state without a click.
    switch_lamp(false, true);
}

eng::Obj Flashlight::light_off() const { return item(*this, "light_off"); }
eng::Obj Flashlight::lit() const { return item(*this, "light_on"); }

void Flashlight::enable(bool on) {
    DragTool::enable(on);
    if (!on) rotate(false);
    // Written after the base call, so a torch that is already leaving stays disabled even when
    // `on` is true.
    enabled = on && !leaving;
}

// A call that asks for the present state does nothing, so it neither repeats the click nor
// restarts the hold. Turning on arms the "light_on" timer; turning off within 1500 ms cancels it,
// so a broken hold starts again from zero.
void Flashlight::switch_lamp(bool turn_on, bool silent) {
    auto show = [this](bool on) {
        if (eng::Obj l = lit()) l->isVisible = on;
        if (eng::Obj o = light_off()) o->isVisible = !on;
    };
    if (turn_on) {
        if (is_on && *is_on) return;
        show(true);
        is_on = true;
        if (!silent) sounds::play_sound("light_switch");
        cancel_timer("light_on");
        timers["light_on"] = eng::rt().timers.after(kHoldMs, later([](Flashlight& me) {
                                                        // The entry goes before the callback, because
                                                        // open_hunt calls switch_lamp(false), which cancels
                                                        // this same key; by then no spent timer is left
                                                        // under it.
                                                        me.timers.erase("light_on");
                                                        if (me.params.light_callback) me.params.light_callback(me);
                                                    }));
    } else {
        if (is_on && !*is_on) return;
        show(false);
        if (!silent) sounds::play_sound("light_switch");
        is_on = false;
        cancel_timer("light_on");
        timers.erase("light_on");
    }
}

void Flashlight::rotate(bool on) {
    if (!view) return;
    auto tilt = [this](double to, int dir) {
        cancel_transition("rotate");
        transitions["rotate"] = eng::tween::to(view, {{"rotation", to}}, 150);
        rotating = dir;
    };
    if (!on) return tilt(0, 0);
    // `rotating` remembers the last direction, so the stream of moves doesn't restart the same
    // tilt. The sign test on the angle delays a quick reversal: with the torch at -10 on its way
    // to 45, a move back across the border changes nothing until the angle has reached 0.
    if (view->x > border && view->rotation >= 0 && rotating != -1)
        tilt(-45, -1);
    else if (view->x <= border && view->rotation <= 0 && rotating != 1)
        tilt(45, 1);
}

FlashlightPtr new_flashlight(Flashlight::Params params) {
    auto t = lib_object::new_object<Flashlight>();
    t->params = std::move(params);
    t->create();
    return t;
}

// --- The scene ---------------------------------------------------------------------------------------

EarsScene::EarsScene()
    : TreatmentScene({"scene_ears",
                      kDir,
                      "EARS",
                      {{"button_light", "flashlight", "light"}, {"button_cotton", "ear-cotton", "side_menu"}},
                      true}) {
    scene_emitters = {{"e_splash", {"p_splash"}},
                      {fur_emitter("infected_ear_left"), {fur_type("infected_ear_left")}},
                      {fur_emitter("infected_ear_right"), {fur_type("infected_ear_right")}}};
}

// Looked up afresh at each call instead of being kept, since the patient owns the prop. Null
// without a patient or such an item; callers skip the ear then.
std::shared_ptr<lib_pets::InfectedEar> EarsScene::ear(const std::string& name) const {
    auto pet = patient();
    if (!pet) return nullptr;
    const lib_object::Item* it = pet->items.find(name);
    return it ? it->as<lib_pets::InfectedEar>() : nullptr;
}

void EarsScene::create_scene_particles() {
    mini_hunt::make_splash_particles();
    namespace P = eng::particles;
    // A type and an emitter per ear let fit_cotton stop the fur at one ear while it still flies at
    // the other.
    for (const char* ear : {"infected_ear_left", "infected_ear_right"}) {
        P::create_particle_type(fur_type(ear), {.images = {{kDir + kFurImage, 28, 31}},
                                                .rotation_variation = 360,
                                                .alpha = 0.5,
                                                .fade_in_speed = 0.1,
                                                .fade_out_speed = -0.1,
                                                .fade_out_delay = 200,
                                                .scale = 0.1,
                                                .scale_variation = 0.2,
                                                .scale_in_speed = 0.25,
                                                .max_scale = 0.5,
                                                .life = 1500,
                                                .shape = eng::EmissionShape::Disc,
                                                .emission_radius = 20,
                                                .kill_off_screen = true});
        // Made at the origin; create_step_2 moves it to its ear before starting it.
        P::create_emitter(fur_emitter(ear), 0, 0, 0, false, true);
        P::attach_particle_type(fur_emitter(ear), fur_type(ear), 3, 1000, 0);
    }
}

void EarsScene::create_step(int step) {
    if (step == 1)
        create_step_1();
    else if (step == 2)
        create_step_2();
}

// Both paths have to pass on or call `then`. Step 2 has nothing to take away here, as finish_test
// closes the tray itself.
void EarsScene::remove_step(int step, std::function<void()> then) {
    if (step == 1) return remove_light(std::move(then));
    then();
}

// open_hunt hides the banner until its hunt has closed; showing it here covers a scene that is
// left in between.
void EarsScene::on_leaving() { lib_ads::show_banner(); }

// --- Step 1: the torch and the hunts ---------------------------------------------------------------

void EarsScene::create_step_1() {
    targets.clear();
    on_ear = false;
    for (const char* name : {"infected_ear_left", "infected_ear_right"}) {
        auto e = ear(name);
        if (!e) continue;
        // The ears are measured once, in content coordinates, and later tests use these stored
        // points. A target lies 15 px above the prop's origin: an ear at y 200 gives 185. An ear
        // that is missing gets no entry and so doesn't hold up the step.
        eng::Point p = e->view->local_to_content({0, 0});
        targets.push_back({name, p.x, p.y - 15, false, false});
    }

    Flashlight::Params params;
    params.border = scr.cx;
    params.began_callback = [this](DragTool& d) {
        auto& torch = static_cast<Flashlight&>(d);
        if (!game) return;
        game->look_at(torch.view);
        torch.rotate(true);
        if (auto bar = game->progress_bar()) bar->reset();
        on_ear = false;
        game->start_hints(false);
    };
    params.moved_callback = [this](DragTool& d) { light_moved(static_cast<Flashlight&>(d)); };
    params.ended_callback = [this](DragTool& d) { light_ended(static_cast<Flashlight&>(d)); };
    // The hold timer can fire when the scene is already gone, so the weak pointer is locked first,
    // and the lock keeps the scene alive while the hunt opens.
    params.light_callback = [this, ws = weak_from_this()](Flashlight& torch) {
        auto s = ws.lock();
        if (s && game && !game->destroyed()) open_hunt(torch);
    };
    auto torch = new_flashlight(params);
    if (auto bar = game->progress_bar()) bar->reset();
    treatments::EntryOptions o;
    o.on_arrival = [this] {
        if (auto bar = game->progress_bar()) bar->show(true);
    };
    enter_tool("light", torch, o);
}

// The first unhealed ear within reach ends the scan. In a jump from ear 0 to ear 1, the pass for
// ear 0 calls leave_ear at the bottom of the loop and the pass for ear 1 lights the lamp again. In
// a jump from ear 1 to ear 0, ear 0 is met first, so its own branch has to leave ear 1. Either way
// the lamp goes out before it is relit, which restarts the hold.
void EarsScene::light_moved(Flashlight& torch) {
    if (!game) return;
    torch.rotate(true);
    const eng::Point p = torch.point();
    for (size_t i = 0; i < targets.size(); ++i) {
        const EarTarget& t = targets[i];
        if (t.healed) continue;
        if (mathlib::lengthOf(p, {t.x, t.y}) < kLightRadius) {
            if (on_ear && torch.tgt == int(i)) break;
            // A jump straight from the other ear in one move: that ear's hold ends first, so the
            // hunt always opens for the ear under the lamp.
            if (on_ear) leave_ear(torch);
            on_ear = true;
            torch.switch_lamp(true);
            torch.tgt = int(i);
            if (auto e = ear(t.name)) e->germs_panic(true);
            game->play_sound("ear_evils");
            if (auto bar = game->progress_bar()) {
                lib_items::BarSetOptions bo;
                // The same time as the lamp's timer, so the bar is full just as the hunt opens.
                bo.time = kHoldMs;
                bar->set(100, bo);
            }
            break;
        }
        if (torch.tgt == int(i) && on_ear) leave_ear(torch);
    }
}

// tgt keeps its index after this, and on_ear tells whether that index still counts. If on_ear
// stayed true, a return to the same ear would be taken for an unbroken hold and the lamp would
// stay dark.
void EarsScene::leave_ear(Flashlight& torch) {
    game->cancel_sound();
    torch.switch_lamp(false);
    if (torch.tgt && *torch.tgt >= 0 && size_t(*torch.tgt) < targets.size())
        if (auto e = ear(targets[size_t(*torch.tgt)].name)) e->germs_panic(false);
    if (auto bar = game->progress_bar()) bar->reset();
    on_ear = false;
}

// Lifting the finger drops the hold wherever the lamp is. tgt may be unset, or left from an
// earlier ear, hence the range check before it is used.
void EarsScene::light_ended(Flashlight& torch) {
    if (!game) return;
    game->look_at(nullptr);
    torch.rotate(false);
    torch.switch_lamp(false);
    game->cancel_sound();
    if (torch.tgt && *torch.tgt >= 0 && size_t(*torch.tgt) < targets.size())
        if (auto e = ear(targets[size_t(*torch.tgt)].name)) e->germs_panic(false);
    if (auto bar = game->progress_bar()) bar->reset();
    on_ear = false;
    game->start_hints(true);
}

void EarsScene::open_hunt(Flashlight& torch) {
    // Copied because the callbacks below run much later and must not depend on what the torch's
    // tgt holds by then.
    const int target = torch.tgt.value_or(-1);
    if (target < 0 || size_t(target) >= targets.size()) return;
    log("light finished at ear: " + targets[size_t(target)].name);
    hunt_target = target;

    game->look_at(nullptr);
    torch.switch_lamp(false);
    torch.enable(false);
    on_ear = false;
    if (auto bar = game->progress_bar()) {
        bar->show(false);
        bar->reset();
    }
    lib_ads::hide_banner();

    mini_hunt::GermHunt::Params hp;
    hp.germs_cnt = kGermsPerHunt;
    MiniGameOptions o;
    o.heal = [this, target] {
        const std::string& name = targets[size_t(target)].name;
        if (auto pet = patient()) pet->heal_ear_infection(name);
        log("healed: " + name);
    };
    o.sparkles_at = eng::Point{targets[size_t(target)].x, targets[size_t(target)].y};
    o.closed = [this, target] {
        hunt_target = -1;
        // The flag is set when the hunt has closed, not at its win. With two ears, the first close
        // still finds an unhealed entry, so torch and bar come back; the second finds none and the
        // scene moves on.
        targets[size_t(target)].healed = true;
        bool left = false;
        for (const EarTarget& e : targets) left = left || !e.healed;
        if (!left) {
            next_step();
        } else {
            game->start_hints(true);
            if (auto sd = game->steps_display()) sd->show();
            if (auto torch = light()) torch->enable(true);
            if (auto bar = game->progress_bar()) {
                bar->reset();
                bar->show(true);
            }
        }
        lib_ads::show_banner();
    };
    open_minigame("germs_game", mini_hunt::new_germ_hunt(hp), o);
}

void EarsScene::remove_light(std::function<void()> callback) {
    treatments::ExitPlan p;
    p.nudge = eng::Point{0, 0};
    remove_tool("light", p, std::move(callback));
}

// --- Step 2: the cottons ---------------------------------------------------------------------------

void EarsScene::create_step_2() {
    cotton_id = 0;
    treatments::TrayOptions o;
    o.rows = cotton_rows();
    o.prefix = "cotton_";
    o.try_on_move = true;
    o.try_drop = [this](const std::string& key, const eng::Obj& cotton) { return fit_cotton(key, cotton); };
    // This scene's pull-out sounds the button and makes the cotton smaller than its picture.
    o.pullout = [this](eng::TouchEvent& e) { cotton_pulled(e); };
    tray_host.open(std::move(o));
    for (const EarTarget& t : targets) {
        // Adding 15 undoes the lift given to the targets in step 1, so the fur comes from the
        // ear's own origin: 185 + 15 = 200.
        if (place_emitter(fur_emitter(t.name), "front", {t.x, t.y + 15}))
            eng::particles::start_emitter(fur_emitter(t.name));
    }
}

void EarsScene::cotton_pulled(eng::TouchEvent& e) {
    game->look_at(nullptr);
    sounds::buttonSound();
    if (auto icon = e.target.lock()) log("item pulled out: " + std::to_string(icon->fields["id"].as_int()));
    // The pull-out may make nothing. An unchanged `pulled` shows that, and the shrinking below is
    // then skipped.
    const int before = tray_host.pulled;
    tray_host.pullout(e);
    if (tray_host.pulled == before) return;  // nothing was made
    cotton_id = tray_host.pulled;
    if (eng::Obj c = item(*game, "cotton_" + std::to_string(cotton_id))) c->xScale = c->yScale = 0.7;
}

bool EarsScene::fit_cotton(const std::string& key, const eng::Obj& cotton) {
    if (!game || !cotton) return false;
    auto pet = patient();
    lib_object::GroupEntry* front = game->layers.find("front");
    for (size_t i = 0; i < targets.size(); ++i) {
        EarTarget& t = targets[i];
        if (!t.healed || t.cottoned) continue;
        auto e = ear(t.name);
        if (!e) continue;
        eng::Group* layer = cotton->parent() ? cotton->parent() : (front ? front->get().get() : nullptr);
        if (!layer) continue;
        // The ear's origin is brought into the cotton's own layer, so that both points of the
        // distance test share one coordinate system.
        eng::Point origin = layer->content_to_local(e->view->local_to_content({0, 0}));
        if (mathlib::lengthOf({cotton->x, cotton->y}, origin) >= kCottonRadius) continue;

        // Claimed before the 150 ms slide starts, so a second cotton can't take the same ear while
        // the first is still on its way.
        t.cottoned = true;
        const CottonFit fit = cotton_fit(pet ? pet->kind : "", e->which).value_or(CottonFit{});
        const std::string em = fur_emitter(t.name);
        if (eng::particles::emitter_is_active(em)) eng::particles::stop_emitter(em);
        // The same fit point that cotton_fitted sets inside the ear, expressed in the present
        // layer, so the change of parent at the end of the slide shows no jump.
        eng::Point to = layer->content_to_local(e->view->local_to_content({fit.x, fit.y}));
        eng::tween::cancel_slot(*cotton, lib_object::kTransition);
        cotton->tween_slots[lib_object::kTransition] =
            eng::tween::to(cotton, {{"x", to.x}, {"y", to.y}}, 150, 0, "",
                           guard([this, key, i, fit] { cotton_fitted(key, int(i), fit); }));
        return true;
    }
    game->start_hints(true);
    return false;
}

void EarsScene::cotton_fitted(const std::string& key, int target, CottonFit fit) {
    const lib_object::Item* it = game->items.find(key);
    eng::Obj cotton = it ? it->display() : nullptr;
    if (!cotton) return;
    const EarTarget& t = targets[size_t(target)];
    sounds::play_sound("cotton_snap");
    auto e = ear(t.name);
    auto pet = patient();
    if (e) game->start_finish_particles(e->view->local_to_content({0, 0}));
    if (e && pet) {
        e->view->insert(cotton);
        // Once inserted, the cotton is placed in the ear's coordinates. Its entry moves from the
        // game's items to the patient's under the same key, so it belongs to the patient from here
        // on.
        cotton->x = fit.x;
        cotton->y = fit.y;
        pet->items[key] = cotton;
        game->items.erase(key);
        // Multiplied rather than set, to keep the pulled-out size: 0.7 becomes -0.7 in a right
        // ear.
        cotton->xScale *= fit.x_scale;
    }
    game->look_at(nullptr);
    finish_test();
}

void EarsScene::finish_test() {
    for (const EarTarget& t : targets)
        if (!t.healed || !t.cottoned) return;
    log("STEP 2 FINISHED");
    auto tray = item_as<lib_items::SideMenu>("side_menu");
    if (tray) tray->enable(false);
    // Two cottons landing close together both get here; cancelling first leaves one finish timer,
    // counted from the later landing.
    game->cancel_timer("finish");
    game->timers["finish"] = eng::rt().timers.after(500, guard([this] {
                                                        game->timers.erase("finish");
                                                        tray_host.close();
                                                        cheer_patient();
                                                        game_won = true;
                                                    }));
}

void register_scene() {
    eng::scenes().register_scene("scene_ears", [] { return std::make_shared<EarsScene>(); });
}

}  // namespace scene_ears
