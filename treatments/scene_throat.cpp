/*
 * Plays the sore throat treatment in two steps: a magnifier held near the mouth opens a germ game,
 * then a spray has to be kept on the mouth for long enough. The magnifier carries an enlarged copy
 * of the patient's head and shifts it on each move to match the point under the lens. In step 1
 * the tool's callbacks feed the hold check, whose completion opens the mini-game, and closing that
 * calls next_step. In step 2 each stretch of spraying is added to spraying_time; reaching the goal
 * sets game_won, and the next lift of the finger ends the treatment.
 */
#include "treatments/scene_throat.hpp"

#include "engine/mask.hpp"
#include "engine/particles.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/tween.hpp"
#include "frame/globals.hpp"
#include "frame/mathlib.hpp"
#include "frame/sounds.hpp"
#include "frame/utils.hpp"
#include "treatments/splash.hpp"
#include "patients/game_data.hpp"

namespace scene_throat {

using treatments::DragTool;

namespace {

const std::string kDir = "images/throat/";
// These names are also listed in scene_emitters by the constructor. An emitter or type added
// without an entry there would be left behind by clear_scene_particles.
const std::string kSplashEmitter = "e_gsplash";
const std::string kSprayEmitter = "e_spray";
const std::string kSprayType = "p_spray";

// The constructor and create_scene_particles both count kinds from 1 to 6 through this, so the
// names match; kind 3 gives "p_gsplash_3".
std::string splash_type(int kind) { return "p_gsplash_" + std::to_string(kind); }

void log(const std::string& m) { utils::debug_log("THROAT", m); }

std::string flag(bool b) { return b ? "true" : "false"; }

// Looks among the groups first, then the layers, and gives null when neither has the key, so
// callers have to check.
eng::GroupPtr group_of(const lib_object::Object& o, const std::string& key) {
    const lib_object::GroupEntry* g = o.groups.find(key);
    if (!g) g = o.layers.find(key);
    return g ? g->get() : nullptr;
}

}  // namespace

// --- Magnifier ------------------------------------------------------------------------------------

eng::GroupPtr Magnifier::throat() const {
    const lib_object::GroupEntry* l = layers.find("throat");
    return l ? l->get() : nullptr;
}

eng::GroupPtr Magnifier::sore_throat_group() const { return group_of(*this, "sore_throat_group"); }

// Null when there was no patient record at create; calc_zoom then works without the copy.
std::shared_ptr<lib_pets::Character> Magnifier::head() const {
    const lib_object::Item* it = items.find("head");
    return it ? it->as<lib_pets::Character>() : nullptr;
}

void Magnifier::create() {
    auto layer = add_layer("throat");
    // The larger mask is shown at half scale, so both cover the same area only if the -hd picture
    // has twice the pixels each way. Without a mask the layer stays unclipped.
    const bool hd = frame::globals().suffix == "-hd";
    if (auto m = eng::new_mask(kDir + (hd ? "mask-magnifier-hd.png" : "mask-magnifier.png"))) {
        eng::set_mask(*layer, m);
        layer->maskScaleX = layer->maskScaleY = hd ? 0.5 : 1;
    }

    auto glass = utils::picture(kDir + "magnifier.png", 79, 121, view.get());
    glass->rotation = 30;
    items["glass"] = glass;
    // The lens centre turns with the glass.
    const eng::Point p = mathlib::rotateTo({0, -20}, 30);
    // The centre lies 20 from the picture's middle; turned by 30 degrees that becomes about 10
    // sideways and 17.3 up.
    pinpoint_x = p.x;
    pinpoint_y = p.y;
    margins = {44, 50, 58, 56};

    // The layer's origin is put on the lens centre, which lets calc_zoom bring a point of the head
    // there by a plain negative offset.
    layer->x = pinpoint_x;
    layer->y = pinpoint_y;
    auto group = add_group("sore_throat_group", "throat");

    if (auto& gd = game_data::game_data(); gd && gd->patient) {
        // The same patient once more, head only: the record's layout gives it the same germs.
        // The copy gets a record of its own, so that it stays head-only (its gestures ask) and
        // its expressions never write into the real patient's record.
        auto record = std::make_shared<patients::PatientRecord>(*gd->patient);
        record->head_only = true;
        auto copy = lib_pets::new_character(record);
        if (copy) {
            group->insert(copy->view);
            items["head"] = copy;
        }
    }
    group->xScale = group->yScale = zoom_scale;
    // Touches stay off until enter_tool enables the tool on arrival, and the copy of the head
    // stays hidden until the lens comes near the mouth.
    enable(false);
    zoom(false);
}

// Measures the glass alone, because the enlarged head inside the view would give a far wider
// figure. Without a glass picture the base tool's width is used.
double Magnifier::entry_width() const {
    const lib_object::Item* glass = items.find("glass");
    return glass && glass->display() ? glass->display()->content_bounds().width() : DragTool::entry_width();
}

void Magnifier::zoom(bool on) {
    // Moves call this constantly, so an unchanged state returns early. The state starts empty
    // rather than false, which lets the first zoom(false) in create get through and hide the
    // group.
    if (zoom_state_ && *zoom_state_ == on) return;
    log("zoom " + flag(on));
    zoom_state_ = on;
    zoomed = on;
    if (auto g = sore_throat_group()) g->isVisible = on;
    calc_zoom();
}

// Finds the point of the real head under the lens, then shifts the group so that the same point of
// the copy lies at the lens centre. It does nothing while the zoom is off, and zoom(true) calls it
// so that the picture is right from the first moment.
void Magnifier::calc_zoom() {
    if (!zoomed || destroyed()) return;
    auto pet = patient ? patient() : nullptr;
    if (!pet) return;
    eng::GroupPtr real_head = group_of(*pet, "head");
    eng::GroupPtr group = sore_throat_group();
    if (!real_head || !group) return;
    const eng::Point h = real_head->content_to_local(point());
    // The same point of the copy's head, in the copy's own coordinates (its head group stands at
    // its origin, so this is h itself unless the head has moved).
    eng::Point q = h;
    // Going through content coordinates and back cancels the group's own position and scale, so
    // the previous placement does not affect the result.
    if (auto copy = head()) {
        if (eng::GroupPtr copy_head = group_of(*copy, "head"))
            q = copy->view->content_to_local(copy_head->local_to_content(h));
    }
    // The group is scaled, so the offset is too: at a scale of 2, the point (10, -5) puts the
    // group at (-20, 10), and the point lands at -20 + 2 * 10 = 0 and 10 - 2 * 5 = 0.
    group->x = -q.x * zoom_scale;
    group->y = -q.y * zoom_scale;
}

// The patient comes as a function that is asked at each calc_zoom, so the magnifier keeps no
// pointer to a patient that may be gone.
MagnifierPtr new_magnifier(ToolCallbacks cb, std::function<std::shared_ptr<lib_pets::Character>()> patient) {
    auto m = lib_object::new_object<Magnifier>();
    m->began_callback = std::move(cb.began_callback);
    m->ended_callback = std::move(cb.ended_callback);
    // The view follows every move before the scene hears of it.
    m->moved_callback = [moved = std::move(cb.moved_callback)](DragTool& d) {
        // The cast holds because this callback is set only on the Magnifier made here.
        static_cast<Magnifier&>(d).calc_zoom();
        if (moved) moved(d);
    };
    m->patient = std::move(patient);
    m->create();
    return m;
}

// --- Throat spray ---------------------------------------------------------------------------------

void ThroatSpray::create() {
    items["spray"] = utils::picture(kDir + "spray-throat.png", 85, 100, view.get());
    // This offset from the picture's middle is also where create_step_2 lets the particle emitter
    // follow the spray.
    pinpoint_x = -39;
    pinpoint_y = -24;
    margins = {43, 43, 50, 50};
    enable(false);
}

// Returns nothing if the state does not change, 0 on a start, and the length of the stretch on a
// stop: on at 1000 and off at 2500 gives 1500. A stretch is thus reported once, however often
// spray(false) is called. A disabled spray can still be stopped but not started.
std::optional<double> ThroatSpray::spray(bool on) {
    if (!enabled) on = false;
    if (spraying == on) return std::nullopt;
    log("spraying " + flag(on));
    double result = 0;
    if (on) {
        spraying_start = eng::rt().now_ms();
        if (auto em = eng::particles::get_emitter(kSprayEmitter); em && !em->is_active()) em->start();
        lib_object::SoundOptions o;
        // The sound loops until cancel_sound ends it on the stop.
        o.loops = -1;
        play_sound("mouth_spray", o);
    } else {
        if (auto em = eng::particles::get_emitter(kSprayEmitter); em && em->is_active()) em->stop();
        if (spraying_start) {
            cancel_sound();
            result = eng::rt().now_ms() - *spraying_start;
            spraying_start.reset();
        }
    }
    spraying = on;
    return result;
}

ThroatSprayPtr new_throat_spray(ToolCallbacks cb) {
    auto s = lib_object::new_object<ThroatSpray>();
    s->began_callback = std::move(cb.began_callback);
    s->moved_callback = std::move(cb.moved_callback);
    s->ended_callback = std::move(cb.ended_callback);
    s->create();
    return s;
}

// --- The scene ------------------------------------------------------------------------------------

ThroatScene::ThroatScene()
    : TreatmentScene({"scene_throat",
                      kDir,
                      "THROAT",
                      {{"button_magnify", "magnifier", "magnifier"}, {"button_spray", "spray-throat", "spray"}},
                      true}) {
    // One emitter serves all six splash types, so they are listed together under it for deletion.
    std::vector<std::string> splashes;
    for (int n = 1; n <= 6; ++n) splashes.push_back(splash_type(n));
    scene_emitters = {{kSplashEmitter, splashes}, {kSprayEmitter, {kSprayType}}};
}

void ThroatScene::set_mouth(const std::string& m) {
    if (auto pet = patient()) pet->set_mouth(m);
}

// Turns an offset in the mouth picture's own coordinates into a content point. In the fallback the
// offset is simply added: with cx 240 and cy 160, {5, 0} gives (230, 120).
eng::Point ThroatScene::mouth_content(eng::Point local) const {
    auto pet = patient();
    const lib_object::Item* mo = pet ? pet->items.find("mouth") : nullptr;
    // Without a patient the tools still work, aimed at where its mouth would be.
    if (!mo || !mo->display()) return {scr.cx - 15 + local.x, scr.cy - 40 + local.y};
    return mo->display()->local_to_content(local);
}

// Runs from build_game once the slot is filled, so set_mouth already finds the patient.
void ThroatScene::setup_game() { set_mouth("sad"); }

void ThroatScene::create_scene_particles() {
    namespace P = eng::particles;
    for (int n = 1; n <= 6; ++n) {
        P::create_particle_type(
            splash_type(n),
            treatments::germ_splash({kDir + "throat-germ" + std::to_string(n) + "-drop.png", 14, 18}, 0.5, 400));
    }
    P::create_particle_type(kSprayType,
                            {.images = {{kDir + "spray_particle.png", 32, 32}, {kDir + "water_particle.png", 32, 32}},
                             .speed = 200,
                             .speed_variation = 15,
                             .speed_change = -0.7,
                             .direction_spread = 30,
                             .rotation_variation = 360,
                             .rotation_change = 100,
                             .fade_out_speed = -4.5,
                             .scale = 0.5,
                             .scale_in_speed = 1,
                             .max_scale = 3,
                             .kill_off_screen = true});
    // The splash emitter gets its germ's type at each tap; the spray leaves the nozzle towards
    // the left, where the mouth is (0 is up in the particle library, turning clockwise).
    P::create_emitter(kSplashEmitter, 0, 0, 0, false, false);
    P::create_emitter(kSprayEmitter, 0, 0, 260, false, true);
    P::attach_particle_type(kSprayEmitter, kSprayType, 200, 200, 0);
}

void ThroatScene::create_step(int step) {
    if (step == 1)
        create_step_1();
    else if (step == 2)
        create_step_2();
}

// --- Step 1: the magnifier and the germ game -------------------------------------------------------

void ThroatScene::create_step_1() {
    // Both points are taken once, at the start of the step. The mouth point decides when the lens
    // shows the enlarged head, while the spot, shifted by kSpotOffset, is the target of the hold.
    mouth_point = mouth_content({0, 0});
    spot_point = {mouth_point.x, mouth_point.y + kSpotOffset};

    ToolCallbacks cb;
    cb.began_callback = [this](DragTool& d) {
        tool_began(d);
        set_mouth("sore_throat");
        // A hold can go on after the finger has left, so picking the magnifier up again must not
        // empty a bar that is still filling.
        if (!hold.running)
            if (auto bar = game->progress_bar()) bar->reset();
    };
    cb.moved_callback = [this](DragTool& d) {
        auto& m = static_cast<Magnifier&>(d);
        m.zoom(mathlib::lengthOf(m.point(), mouth_point) <= kZoomRadius);
        hold.moved();
    };
    cb.ended_callback = [this](DragTool& d) {
        auto& m = static_cast<Magnifier&>(d);
        game->look_at(nullptr);
        // Let go away from the mouth, the magnifier goes dark and the hints return; let go near
        // it, the enlarged view stays open. The hold check hears of the lift in both cases and
        // after the zoom is settled.
        if (mathlib::lengthOf(m.point(), mouth_point) > kZoomRadius) {
            m.zoom(false);
            set_mouth("sad");
            game->start_hints(true);
        }
        hold.ended();
    };
    // The magnifier is an item of the scene's own game, so a strong pointer in its callback would
    // form an ownership cycle.
    std::weak_ptr<TreatmentScene> ws = weak_from_this();
    auto mag = new_magnifier(std::move(cb), [ws]() -> std::shared_ptr<lib_pets::Character> {
        auto s = ws.lock();
        return s ? s->patient() : nullptr;
    });

    // Starts from a blank check, so nothing from an earlier run of the step carries over.
    hold = {};
    hold.tool = mag;
    hold.spot = spot_point;
    hold.radius = kSpotRadius;
    hold.inclusive = true;
    hold.hold_ms = kHoldMs;
    hold.keep_on_lift = true;  // let go on the spot, the hold goes on without the finger
    hold.entry_sound = "magnifier";
    hold.log_tag = "THROAT";
    hold.bar = game->progress_bar();
    hold.completion = guard([this] { magnifier_done(); });

    if (auto bar = game->progress_bar()) bar->reset();
    treatments::EntryOptions o;
    o.on_arrival = [this] {
        if (auto bar = game->progress_bar()) bar->show(true);
    };
    enter_tool("magnifier", mag, o);
}

void ThroatScene::magnifier_done() {
    log("zoom finished");
    game->look_at(nullptr);
    open_germs_game();
}

void ThroatScene::open_germs_game() {
    MiniGameOptions o;
    // The magnifier stays in place under the mini-game and is destroyed on the win, without an
    // exit movement.
    o.opening_tool = "magnifier";
    o.heal = [this] {
        log("healed");
        if (auto bar = game->progress_bar()) bar->reset();
        if (auto pet = patient()) pet->heal_sore_throat();
    };
    // Replaces the default continuation of open_minigame, so the call to next_step has to be made
    // here.
    o.closed = [this] {
        set_mouth("normal");
        next_step();
    };
    open_minigame("germs_game", mini_germs::new_throat_germs_game(), o);
}

// --- Step 2: the spray -----------------------------------------------------------------------------

void ThroatScene::create_step_2() {
    // Half the mouth's height moves the target down from the mouth's origin: a mouth 30 high gives
    // the offset {5, 15}. Without a patient it stays 0.
    double half = 0;
    if (auto pet = patient())
        if (const lib_object::Item* mo = pet->items.find("mouth"); mo && mo->display())
            half = mo->display()->content_bounds().height() / 2;
    spray_point = mouth_content({5, half});
    spraying_time = 0;
    step2_running = false;

    // Lets the bar run to full in just the time still owed. If kSprayMs were 3000 and 1200 were
    // already sprayed, the rest of the bar would take 1800 ms, starting from where it last
    // stopped.
    auto full_in = [this] {
        if (auto bar = game->progress_bar()) {
            lib_items::BarSetOptions o;
            o.time = kSprayMs - spraying_time;
            bar->set(100, o);
        }
    };
    ToolCallbacks cb;
    cb.began_callback = [this, full_in](DragTool& d) {
        tool_began(d);
        set_mouth("sore_throat");
        step2_running = false;
        // A press that begins on the mouth counts at once, without waiting for a move.
        if (d.within(spray_point, kSprayRadius, true)) {
            static_cast<ThroatSpray&>(d).spray(true);
            step2_running = true;
            full_in();
        }
    };
    cb.moved_callback = [this, full_in](DragTool& d) {
        auto& s = static_cast<ThroatSpray&>(d);
        if (s.within(spray_point, kSprayRadius, true)) {
            s.spray(true);
            // Moves within the radius arrive again and again; the flag keeps them from restarting
            // the bar's run each time.
            if (!step2_running) {
                step2_running = true;
                full_in();
            }
            return;
        }
        // Off the mouth the stretch ends. The result is empty if nothing was being sprayed, so
        // repeated moves outside add no time.
        std::optional<double> t = s.spray(false);
        if (step2_running) {
            if (auto bar = game->progress_bar()) bar->stop();
            step2_running = false;
        }
        if (t) check_step_2_win(*t);
    };
    cb.ended_callback = [this](DragTool& d) {
        std::optional<double> t = static_cast<ThroatSpray&>(d).spray(false);
        // Comes before the win check on purpose of order: on a win, check_step_2_win turns the
        // hints off again.
        game->start_hints(true);
        if (step2_running) {
            if (auto bar = game->progress_bar()) bar->stop();
            step2_running = false;
        }
        if (t) check_step_2_win(*t);
        game->look_at(nullptr);
        // Set before game_ended, whose cheer_patient gives the patient its happy mouth on a win;
        // the other way round the normal mouth would replace it.
        set_mouth("normal");
        game_ended();
    };
    auto spray = new_throat_spray(std::move(cb));

    treatments::EntryOptions o;
    o.on_arrival = [this] {
        if (auto bar = game->progress_bar()) {
            bar->reset();
            bar->show(true);
        }
    };
    enter_tool("spray", spray, o);

    // The particles leave from the nozzle wherever the spray goes.
    if (auto em = eng::particles::get_emitter(kSprayEmitter)) {
        // enter_tool has already put the spray into the front layer, so the emitter and the view
        // it follows share a parent.
        if (lib_object::GroupEntry* front = game->layers.find("front")) front->get()->insert(em);
        em->follow(spray->view, spray->pinpoint_x, spray->pinpoint_y);
    }
}

// Time is added only when a stretch ends, so passing the goal in the middle of one shows at the
// next move off the mouth or lift. If kSprayMs were 3000, stretches of 1200 and 1900 would make
// 3100 and win. Further stretches after the win do not repeat the sparkles.
void ThroatScene::check_step_2_win(double ms) {
    spraying_time += ms;
    if (spraying_time < kSprayMs) return;
    if (!game_won) game->start_finish_particles();
    game_won = true;
    log("STEP 2 FINISHED");
    game->start_hints(false);
}

// Runs on each lift of the finger and does nothing until the goal is reached, so a win scored by
// sliding off the mouth still waits for the release.
void ThroatScene::game_ended() {
    if (!game_won) return;
    if (auto bar = game->progress_bar()) bar->show(false);
    if (auto s = item_as<ThroatSpray>("spray")) s->enable(false);
    // The treatment finishes only after the spray has left and been destroyed, while the patient
    // cheers at once.
    remove_spray(guard([this] { game->finish_treatment(); }));
    cheer_patient();
}

void ThroatScene::remove_spray(std::function<void()> continuation) {
    treatments::ExitPlan p;
    // A small move of 5 to the right comes first, then the sweep away to the left.
    p.nudge = eng::Point{5, 0};
    remove_tool("spray", p, std::move(continuation));
}

void register_scene() {
    // The scene has to be owned by a shared pointer, because guard and the step callbacks rely on
    // weak_from_this.
    eng::scenes().register_scene("scene_throat", [] { return std::make_shared<ThroatScene>(); });
}

}  // namespace scene_throat
