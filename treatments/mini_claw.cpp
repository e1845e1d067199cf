/*
 * Runs a claw game: a hook swings over scattered candies, drops on a tap, and crushes what it
 * catches. ClawGame owns the candies and the swing, while Claw owns the drop, the catch and the
 * return; both work on the same target list. A tap stops the swing and starts Claw::stretch, whose
 * frame listener looks for a candy until the jaws close. The hook then returns, crushes any catch
 * and calls park_callback, which restarts the swing and checks for a win. The crush emitter and
 * its particle types are made and deleted by separate functions, and without the emitter the game
 * plays on with no burst.
 */
#include "treatments/mini_claw.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio.hpp"
#include "engine/particles.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"
#include "frame/mathlib.hpp"
#include "frame/sounds.hpp"
#include "frame/utils.hpp"

namespace mini_claw {

namespace {

const std::string kDir = "images/stomach/";
const std::string kEmitter = "e_crush";
// Must match the number of images in make_crush_particles, which is indexed up to this value, and
// bound the particle numbers in candy_kinds.
constexpr int kCrushTypes = 7;

// Callers count on both ends being included: rnd(1, 2) decides the mirroring and rnd(1, 8) picks a
// candy kind.
long long rnd(long long lo, long long hi) { return eng::rt().random.range(lo, hi); }

void log(const std::string& m) { utils::debug_log("STOMACH", m); }

eng::Obj jaw(eng::Group* hook, const std::string& file) {
    auto j = eng::new_image(kDir + file, 41, 80, hook);
    if (j) {
        // The anchor is the pivot, 20 units from the left and 14 from the top of the 41 by 80
        // picture, so a jaw turns about its joint and not its middle.
        j->anchorX = 20.0 / 41;
        j->anchorY = 14.0 / 80;
    }
    return j;
}

}  // namespace

// The last field lists the crush particle types of a candy: {1, 4} bursts into p_crush_1 and
// p_crush_4. spawn_candy draws a kind from 1 to 8, so adding or removing a row means changing that
// range too.
const std::vector<CandyKind>& candy_kinds() {
    static const std::vector<CandyKind> kinds = {
        {"candy1-1.png", 73, 45, {1, 4}}, {"candy1-2.png", 73, 45, {6}}, {"candy1-3.png", 73, 45, {1, 3}},
        {"candy1-4.png", 73, 45, {2, 6}}, {"candy2-1.png", 43, 54, {4}}, {"candy2-2.png", 43, 54, {3}},
        {"candy2-3.png", 43, 54, {7}},    {"candy2-4.png", 43, 54, {5}},
    };
    return kinds;
}

// Two spots sit higher than the rest of the bottom row would put them, at the sides: lower down a
// candy there reaches under Back or Next (mirrored, under the other) once the screen is no wider
// than the content, and a tap on it would take the button's way.
const std::vector<eng::Point>& candy_spots() {
    static const std::vector<eng::Point> spots = {
        {-130, 6},  {8, 2},    {119, 29}, {52, 67}, {-66, 49},  {-119, 99},
        {-42, 127}, {79, 127}, {124, 90}, {1, 198}, {-124, 52},
    };
    return spots;
}

// --- The claw ----------------------------------------------------------------------------------

eng::GroupPtr Claw::hook() const {
    const lib_object::GroupEntry* g = groups.find("hook");
    return g ? g->get() : nullptr;
}

void Claw::create() {
    // The rope first, so that it is drawn behind the pin and the hook.
    auto rope = eng::new_line({{0, 0}, {0, initial_length}}, view.get());
    auto c = utils::rgb2unit(eng::Value::list({251, 176, 64}));
    rope->stroke = {float(c[0]), float(c[1]), float(c[2]), float(c[3])};
    rope->strokeWidth = 5;
    items["rope"] = rope;
    items["pin"] = eng::new_image(kDir + "hand1.png", 23, 23, view.get());
    auto h = add_group("hook");
    h->y = initial_length;
    items["hook_left"] = jaw(h.get(), "hand4.png");
    items["hook_right"] = jaw(h.get(), "hand3.png");
    items["bearing"] = jaw(h.get(), "hand2.png");

    // The frame listener is registered with the runtime and not with the view, so it has to be
    // removed when the claw goes away.
    on_destroy = [](lib_object::Object& me) { static_cast<Claw&>(me).detach_step(); };
    open(true);
}

// Turns the jaws by opposite angles: 45 degrees for the drop, 25 at rest, 0 when closed. `opened`
// changes at once, before the 100 ms turn is over, and step() looks for candy only while it is
// set.
void Claw::open(bool on, bool wide) {
    if (destroyed()) return;
    cancel_transition("opening_left");
    cancel_transition("opening_right");
    const double angle = on ? (wide ? 45 : 25) : 0;
    if (const lib_object::Item* l = items.find("hook_left"))
        transitions["opening_left"] = eng::tween::to(l->display(), {{"rotation", angle}}, 100);
    if (const lib_object::Item* r = items.find("hook_right"))
        transitions["opening_right"] = eng::tween::to(r->display(), {{"rotation", -angle}}, 100);
    opened = on;
}

// Closes the jaws to 10 degrees around the candy and starts the way back once the right jaw has
// turned. A null candy is allowed: the hook then returns with nothing to crush.
void Claw::grab(const eng::Obj& candy) {
    if (destroyed()) return;
    sounds::play_sound("hook_grab");
    cancel_transition("opening_left");
    cancel_transition("opening_right");
    if (const lib_object::Item* l = items.find("hook_left"))
        transitions["opening_left"] = eng::tween::to(l->display(), {{"rotation", 10}}, 50);
    if (const lib_object::Item* r = items.find("hook_right"))
        transitions["opening_right"] =
            eng::tween::to(r->display(), {{"rotation", -10}}, 50, 0, "", later([](Claw& c) { c.stretch(false); }));
    // Cleared at once so that the following frames cannot catch a second candy while the jaws
    // close.
    opened = false;
    if (candy) {
        catched_item = candy;
        // As a child of the hook the candy rides up with it, so its position is now in the hook's
        // coordinates, 15 below the working point.
        hook()->insert(0, candy);  // beneath the jaws
        candy->x = pinpoint_x;
        candy->y = pinpoint_y + 15;
    }
}

// Squeezes the held candy and runs the callback when the jaws have met. With nothing held the
// callback runs immediately, so an empty return still reaches the parking step.
void Claw::crush(std::function<void()> callback) {
    if (destroyed()) return;
    if (!catched_item) {
        if (callback) callback();
        return;
    }
    cancel_transition("opening_left");
    cancel_transition("opening_right");
    sounds::play_sound("hook_crush");
    // The jaws turn 15 degrees past closed, each to the side opposite to its opening.
    if (const lib_object::Item* l = items.find("hook_left"))
        transitions["opening_left"] = eng::tween::to(l->display(), {{"rotation", -15}}, 100);
    if (const lib_object::Item* r = items.find("hook_right"))
        transitions["opening_right"] =
            eng::tween::to(r->display(), {{"rotation", 15}}, 100, 0, "", later([callback](Claw&) {
                               if (callback) callback();
                           }));

    eng::Obj candy = catched_item;
    // Let go before the animation, so that the candy cannot be crushed a second time. From here
    // the tween removes it from the display.
    catched_item = nullptr;
    // The tween's callback is tied to the candy itself, so it holds only a weak pointer and does
    // not keep the candy alive.
    std::weak_ptr<eng::DisplayObject> weak = candy;
    candy->tween_slots[lib_object::kTransition] =
        eng::tween::to(candy, {{"xScale", 0.01}, {"yScale", 0.02}}, 100, 0, "", [weak]() {
            if (auto o = weak.lock()) o->remove_self();
        });
    if (params.crush_callback) {
        CrushInfo info;
        // This is the list spawn_candy stored in the candy's "data" field.
        const eng::Value& list = candy->fields["data"]["particles"];
        for (size_t i = 0; i < list.size(); ++i) info.particles.push_back(list.at(i).as_int());
        // The same point where grab() placed the candy, turned into content coordinates because
        // the receiver has its own layer. The burst is reported as the squeeze starts, not when it
        // ends.
        eng::Point p = hook()->local_to_content({pinpoint_x, pinpoint_y + 15});
        info.x = p.x;
        info.y = p.y;
        params.crush_callback(info);
    }
}

void Claw::update_rope() {
    const lib_object::Item* rope = items.find("rope");
    auto h = hook();
    // The rope is drawn initial_length long, so the hook's y divided by that length is its scale:
    // a hook at twice the length gives 2. initial_length must not be zero.
    if (rope && h) (*rope)->yScale = h->y / initial_length;
}

void Claw::check_catch() {
    if (!params.targets || destroyed()) return;
    // The claw is tilted by the swing while the targets are in the game view's coordinates, so
    // both are compared in content coordinates.
    const eng::Point point = hook()->local_to_content({pinpoint_x, pinpoint_y});
    const eng::Group* game = view->parent();
    auto& list = *params.targets;
    for (size_t i = 0; i < list.size(); ++i) {
        eng::Point at{list[i].x, list[i].y};
        if (game) at = game->local_to_content(at);
        if (mathlib::lengthOf(point, at) < kCatchRadius) {
            const std::string idx = list[i].idx;
            eng::Obj candy = params.catch_callback ? params.catch_callback(idx) : nullptr;
            // Erasing shifts the later entries, which is harmless only because the loop is left
            // right after. The first target within the radius wins, even if another is nearer.
            list.erase(list.begin() + long(i));
            grab(candy);
            return;
        }
    }
}

// true drops the hook, false brings it back, and an empty value just stops the movement where it
// is. Each call first cancels the previous movement, so a catch in mid-drop turns the hook round
// from its current height.
void Claw::stretch(std::optional<bool> down) {
    if (destroyed()) return;
    cancel_transition("stretch");
    if (!down) return;
    auto h = hook();
    if (*down) {
        sounds::play_sound("hook_start");
        attach_step();
        open(true, true);
        // The hook moves along the claw's own y axis, so it drops in the direction the swing was
        // stopped at. This ending is the miss: the full length was reached, the jaws close and the
        // hook returns.
        transitions["stretch"] = eng::tween::to(h, {{"y", initial_length + kDropLength}},
                                                1000 * kDropLength / kDropSpeed, 0, "", later([](Claw& c) {
                                                    c.open(false);
                                                    c.stretch(false);
                                                    sounds::play_sound("hook_empty");
                                                }));
    } else {
        // The time follows the distance left, so the speed is the same from any height: a hook
        // caught halfway down needs half the time of a full return.
        const double ms = 1000 * (h->y - initial_length) / kDropSpeed;
        transitions["stretch"] = eng::tween::to(h, {{"y", initial_length}}, ms, 0, "", later([](Claw& c) {
                                                    c.detach_step();
                                                    // The last frame's rope would hang past the parked hook.
                                                    c.update_rope();
                                                    // Parking waits for the crush. Only then do the jaws
                                                    // reopen to the resting angle and the game hear that
                                                    // it may take taps again.
                                                    c.crush(c.later([](Claw& c2) {
                                                        c2.open(true);
                                                        if (c2.params.park_callback) c2.params.park_callback();
                                                    }));
                                                }));
    }
}

void Claw::attach_step() {
    // A second listener would run step() twice a frame, and only one id is kept for removal.
    if (frame_listener_) return;
    frame_listener_ = eng::rt().events.add("enterFrame", later([](Claw& c, const eng::Value&) { c.step(); }));
}

void Claw::detach_step() {
    if (frame_listener_) eng::rt().events.remove(frame_listener_);
    frame_listener_ = 0;
}

void Claw::step() {
    update_rope();
    // Starts the sound again whenever its channel has fallen silent, so it lasts as long as the
    // hook moves.
    if (!sound_channel || !eng::audio().is_playing(sound_channel)) play_sound("hook_stretch");
    if (opened) check_catch();
}

ClawPtr new_claw(const Claw::Params& params) {
    auto c = lib_object::new_object<Claw>();
    c->params = params;
    c->create();
    return c;
}

// --- The game ----------------------------------------------------------------------------------

ClawPtr ClawGame::claw() const {
    const lib_object::Item* h = items.find("hook");
    return h ? h->as<Claw>() : nullptr;
}

void ClawGame::create() {
    // The listener belongs to the background, which the game holds, so a strong pointer here would
    // keep the game alive through its own child.
    std::weak_ptr<ClawGame> self = handle<ClawGame>();

    // 1. The background is the touch surface; only ever mirrored sideways.
    auto bg = eng::new_image(kDir + "bg-stomach.png", 360, 704, view.get());
    items["bg"] = bg;
    const bool mirrored = rnd(1, 2) == 2;
    if (bg) {
        if (mirrored) bg->xScale = -1;
        bg->add_touch_listener([self](eng::TouchEvent& e) {
            auto g = self.lock();
            if (g && !g->destroyed() && g->enabled && e.phase == eng::TouchPhase::Began) g->stretch();
            return true;
        });
    }

    // 2.
    spawn_candy(6);

    // 3. The claw.
    Claw::Params cp;
    // The list is shared, not copied: the claw's erasures are seen by the game, and spawn_candy
    // must refill this same list.
    cp.targets = targets;
    cp.catch_callback = later([](ClawGame& g, const std::string& idx) -> eng::Obj {
        const lib_object::Item* it = g.items.find(idx);
        if (!it) return nullptr;
        // Taken before the erase, so the candy stays alive while it passes from the game's items
        // to the claw. The count drops at the catch, but the win is checked only at parking.
        eng::Obj candy = it->display();
        g.items.erase(idx);  // the claw holds it from now on
        --g.candy_left;
        log("caught: " + idx);
        return candy;
    });
    cp.crush_callback = later([](ClawGame& g, const CrushInfo& info) {
        auto em = eng::particles::get_emitter(kEmitter);
        const lib_object::GroupEntry* layer = g.layers.find("particles");
        if (!em || !layer) return;
        if (em->parent() != layer->get().get()) (*layer)->insert(em);
        eng::Point p = (*layer)->content_to_local({info.x.value_or(0), info.y.value_or(0)});
        em->x = p.x;
        em->y = p.y;
        // Otherwise the particle types of the previous candy would burst along with the new ones.
        em->detach_all();
        // The total is shared out: {1, 4} gives 50 to each type and {6} gives 100 to its one type.
        const double rate = info.particles.empty() ? 0 : 100.0 / double(info.particles.size());
        for (int n : info.particles)
            eng::particles::attach_particle_type(kEmitter, "p_crush_" + std::to_string(n), rate, 100, 0);
        em->start();
    });
    cp.park_callback = later([](ClawGame& g) {
        // Must come before check_win(), which switches taps off again when the last candy is gone.
        g.enabled = true;
        g.swing(true);
        g.check_win();
    });
    auto c = new_claw(cp);
    items["hook"] = c;
    insert(c);
    c->view->x = 0;
    c->view->y = -170;

    // 4. The crush emitter lives in its own layer while the game does.
    auto layer = add_layer("particles");
    if (auto em = eng::particles::get_emitter(kEmitter)) layer->insert(em);

    emitter = kEmitter;
    stop_emitter_on_destroy = true;
    keep_emitter_alive();

    // 5. It swings from the start; taps count once the scene sets `enabled`.
    swing(true);
}

void ClawGame::spawn_candy(int cnt) {
    targets->clear();
    std::vector<eng::Point> spots = candy_spots();
    // Each candy uses up a spot, so there cannot be more candies than spots; with 6 candies, 5 of
    // the 11 spots stay empty.
    cnt = std::min(cnt, int(spots.size()));
    candy_left = cnt;
    double sx = 1;
    // Spots are given for the unmirrored picture, so their x follows the background's sign: -130
    // becomes 130 and then shifts by up to 10 either way.
    if (const lib_object::Item* bg = items.find("bg")) sx = (*bg)->xScale < 0 ? -1 : 1;
    for (int i = 1; i <= cnt; ++i) {
        const int kind = int(rnd(1, 8));
        const CandyKind& k = candy_kinds()[size_t(kind - 1)];
        const std::string key = "candy_" + std::to_string(i);
        auto candy = eng::new_image(kDir + k.image, k.width, k.height, view.get());
        eng::Obj shown = candy;
        if (!shown) shown = eng::new_rect(0, 0, k.width, k.height, view.get());  // art missing
        eng::Value particles = eng::Value::list();
        for (int n : k.particles) particles.push(double(n));
        shown->fields.set("idx", key);
        shown->fields.set("data", eng::Value::record({{"image", k.image},
                                                      {"width", k.width},
                                                      {"height", k.height},
                                                      {"particles", particles},
                                                      {"kind", double(kind)}}));
        items[key] = shown;
        size_t pick = size_t(rnd(1, (long long)spots.size()) - 1);
        eng::Point spot = spots[pick];
        spots.erase(spots.begin() + long(pick));
        shown->x = spot.x * sx + double(rnd(-10, 10));
        shown->y = spot.y + double(rnd(-5, 10));
        shown->rotation = double(rnd(-10, 10));
        // Records the final, shifted position in the game view's coordinates. The key is the one
        // in `items`, which lets the catch callback find the candy.
        targets->push_back({key, shown->x, shown->y});
    }
}

// Sweeps to one side and calls itself at the end, so it goes on until it is cancelled.
void ClawGame::swing(bool on) {
    if (destroyed()) return;
    cancel_transition("swing");
    if (!on) return;
    ClawPtr c = claw();
    if (!c) return;
    const double r = c->view->rotation;
    // From the centre it goes to the positive side, otherwise to the side opposite the current
    // tilt.
    direction = r == 0 ? 1 : (r > 0 ? -1 : 1);
    const double target = kSwingAngle * direction;
    // kSweepMs is the time from one extreme to the other. From the centre the distance is half of
    // that, so the sweep takes half the time; from half the angle on one side it takes three
    // quarters.
    const double ms = kSweepMs * std::fabs(r - target) / (2 * kSwingAngle);
    transitions["swing"] =
        eng::tween::to(c->view, {{"rotation", target}}, ms, 0, "inOutSine", later([](ClawGame& g) { g.swing(true); }));
}

void ClawGame::stretch() {
    // Taps stay off until park_callback, so a second tap cannot restart a drop under way.
    enabled = false;
    swing(false);
    if (ClawPtr c = claw()) c->stretch(true);
}

void ClawGame::check_win() {
    // `won` lets the report be scheduled only once, even if the claw parks again.
    if (won || destroyed() || candy_left > 0) return;
    won = true;
    enabled = false;
    log("STOMACH GAME WON");
    timer() = eng::rt().timers.after(kWinDelayMs, later([](ClawGame& g) { g.report_win(); }));
}

ClawGamePtr new_claw_game() {
    auto g = lib_object::new_object<ClawGame>();
    g->create();
    return g;
}

void make_crush_particles() {
    static const std::vector<eng::ParticleImage> images = {
        {kDir + "candy_particle1.png", 21, 24}, {kDir + "candy_particle2.png", 25, 21},
        {kDir + "candy_particle3.png", 21, 20}, {kDir + "candy_particle4.png", 20, 28},
        {kDir + "candy_particle5.png", 20, 20}, {kDir + "candy_particle6.png", 18, 18},
        {kDir + "candy_particle7.png", 19, 19},
    };
    for (int n = 1; n <= kCrushTypes; ++n) {
        eng::particles::create_particle_type("p_crush_" + std::to_string(n), {.images = {images[size_t(n - 1)]},
                                                                              .weight = 0.5,
                                                                              .speed = 100,
                                                                              .speed_variation = 100,
                                                                              .direction_spread = 360,
                                                                              .rotation_variation = 360,
                                                                              .fade_out_speed = -0.25,
                                                                              .fade_out_delay = 100,
                                                                              .scale = 0.1,
                                                                              .scale_variation = 0.9,
                                                                              .max_scale = 1,
                                                                              .emission_radius = 10,
                                                                              .kill_off_screen = true});
    }
    eng::particles::create_emitter(kEmitter, 0, 0, 0, false, false);
}

// The emitter goes first, with its particles, so that it is not left using types that have been
// deleted.
void delete_crush_particles() {
    if (eng::particles::get_emitter(kEmitter)) {
        eng::particles::stop_emitter(kEmitter);
        eng::particles::clear_particles(kEmitter);
        eng::particles::delete_emitter(kEmitter);
    }
    for (int n = 1; n <= kCrushTypes; ++n) eng::particles::delete_particle_type("p_crush_" + std::to_string(n));
}

}  // namespace mini_claw
