/*
 * Runs the fall treatment in four steps, with tweezers, spray, balm and cotton stick. A step scans
 * the patient's items for the kind it treats, stores their keys and content points in the shared
 * list `targets`, and brings in a tool whose began, moved and ended callbacks drive the rest.
 * Moves test the tool's working point against that list and mark or remove entries, and a
 * check_stepN_win call ends the step once nothing is left to do. The finger may still be down at
 * that moment, so the win disables the tool and leaves its removal to the ended callback.
 */
#include "treatments/scene_fall.hpp"

#include <algorithm>
#include <cmath>

#include "engine/particles.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"
#include "frame/sounds.hpp"
#include "frame/utils.hpp"

namespace scene_fall {

using treatments::DragTool;

namespace {

const std::string kDir = "images/fall/";
const std::string kPlateDir = "images/snakes/";
const std::string kSprayDir = "images/throat/";
const std::string kSprayEmitter = "e_spray";
const std::string kSprayType = "p_spray";

// Makes the picture in the object's own view unless a parent is given, and files it under the key
// by which item() finds it later. The result can be null, so callers test it before setting
// anything on it.
eng::Obj image(lib_object::Object& o, const std::string& key, const std::string& file, double w, double h,
               eng::Group* parent = nullptr) {
    auto img = utils::picture(file, w, h, parent ? parent : o.view.get());
    o.items[key] = img;
    return img;
}

eng::Obj item(const lib_object::Object& o, const std::string& key) {
    const lib_object::Item* it = o.items.find(key);
    return it ? it->display() : nullptr;
}

// A patient item's kind: a prop's own name, or the "name" field of a plain image (dirt patches).
std::string item_name(const lib_object::Item& it) {
    if (auto p = it.as<lib_pets::Prop>()) return p->name;
    return it.display() ? it.display()->fields["name"].as_text() : std::string();
}

eng::Point content_of(const eng::Obj& o, eng::Point local = {0, 0}) { return o->local_to_content(local); }

}  // namespace

// --- Tweezers ------------------------------------------------------------------------------------

void Tweezers::create() {
    // The order of insertion is the drawing order: back half, "grab" layer, front half. A held
    // prop goes into that middle layer and so appears between the jaws.
    for (const char* side : {"back", "front"}) {
        if (std::string(side) == "front") add_layer("grab");
        auto img = image(*this, side, kDir + "tweezers-" + side + ".png", 40, 85);
        if (!img) continue;
        // Both halves turn about this point in open(). In the 40 by 85 picture it lies 31 px from
        // the left and 6 px from the top.
        img->anchorX = 0.775;  // the hinge
        img->anchorY = 6.0 / 85;
    }
    view->rotation = 120;
    // The grabbing point, measured from the hinge: 79 px of the picture lie below the hinge, so 73
    // is 6 px above its lower edge.
    pinpoint_x = -13;
    pinpoint_y = 73;
    margins = {62, -10, 60, -10};
    enable(false);
}

eng::Obj Tweezers::half(const std::string& key) const { return item(*this, key); }

// Both jaws swing to their new angle in 100 ms, after any swing still under way is dropped.
// `holding` is cleared for either flag, so grab has to set it again after closing the jaws.
void Tweezers::open(bool flag) {
    cancel_transition("opening_left");
    cancel_transition("opening_right");
    transitions.erase("opening_left");
    transitions.erase("opening_right");
    if (eng::Obj b = half("back")) transitions["opening_left"] = eng::tween::to(b, {{"rotation", flag ? 0 : -5}}, 100);
    if (eng::Obj f = half("front"))
        transitions["opening_right"] = eng::tween::to(f, {{"rotation", flag ? 0 : 10}}, 100);
    opened = flag;
    holding = false;
    // Open jaws stand a little wider, so they keep a few more pixels from the left and top edges.
    margins.left = opened ? 69 : 62;
    margins.top = opened ? 62 : 60;
}

lib_pets::PropPtr Tweezers::held() const {
    const lib_object::Item* it = items.find("item");
    return it ? it->as<lib_pets::Prop>() : nullptr;
}

void Tweezers::grab(const lib_pets::PropPtr& prop) {
    if (!prop) return;
    sounds::play_sound("tweezers");
    open(false);
    items["item"] = prop;
    lib_object::GroupEntry* layer = layers.find("grab");
    if (layer) layer->get()->insert(prop->view);
    auto stick = std::dynamic_pointer_cast<lib_pets::Stick>(prop);
    prop->view->x = pinpoint_x - 5;
    // A stick hangs by its own working point where it has one; other props are held at their
    // origin.
    prop->view->y = pinpoint_y + (stick && stick->pinpoint_y ? *stick->pinpoint_y : 0);
    // Shown at 30 degrees on screen whatever the tweezers' own turn.
    prop->view->rotation = stick && stick->pickup_rotation ? *stick->pickup_rotation : 30 - view->rotation;
    // The prop is already in the jaws here, and `holding` is set last because open(false) above
    // has cleared it.
    if (stick) stick->pull_out();
    holding = true;
}

// Takes the prop out of the items alone. Its view stays in the "grab" layer until the plate
// inserts it, and `holding` stays true until the next open(), so a caller needs both steps.
lib_pets::PropPtr Tweezers::release_item() {
    auto p = held();
    items.erase("item");
    return p;
}

// --- Tick spray ------------------------------------------------------------------------------------

void TickSpray::create() {
    image(*this, "up", kDir + "spray1.png", 54, 108);
    if (auto down = image(*this, "down", kDir + "spray2.png", 54, 108)) down->isVisible = false;
    pinpoint_x = -25;  // the nozzle
    pinpoint_y = -49;
    margins = {27, 27, 54, -10};
    enable(false);
}

// The visible picture is the pump's state; no separate flag is kept for it.
bool TickSpray::pump_down() const {
    eng::Obj d = item(*this, "down");
    return d && d->isVisible;
}

void TickSpray::toggle() {
    eng::Obj up = item(*this, "up"), down = item(*this, "down");
    if (!up || !down) return;
    const bool now_down = !down->isVisible;
    down->isVisible = now_down;
    up->isVisible = !now_down;
    // The callback runs on the down stroke alone, and last: it may call pump(false), which puts
    // the pictures back, and nothing here may overwrite them afterwards.
    if (now_down && pump_callback) pump_callback(*this);
}

// Safe to repeat on every move: while the timer lives, pump(true) changes nothing, so the rhythm
// isn't disturbed.
void TickSpray::pump(bool flag) {
    auto it = timers.find("pump");
    const bool running = it != timers.end() && eng::rt().timers.alive(it->second);
    if (flag) {
        pumping = true;
        if (running) return;
        // The timer is armed before the first pump: that pump may already end the spraying.
        timers["pump"] =
            eng::rt().timers.after(250, later([](TickSpray& me, const eng::TimerEvent&) { me.toggle(); }), 0);
        // The first stroke comes at once instead of after 250 ms. With a toggle every 250 ms, the
        // down strokes fall at 0, 500, 1000 ms and so on.
        toggle();
        return;
    }
    if (running) {
        cancel_timer("pump");
        timers.erase("pump");
        // Back to the raised picture, so that the next start begins with a down stroke, which is
        // the one that counts.
        if (eng::Obj d = item(*this, "down")) d->isVisible = false;
        if (eng::Obj u = item(*this, "up")) u->isVisible = true;
    }
    pumping = false;
}

// --- Balm tube and cotton stick --------------------------------------------------------------------

void BalmTube::create() {
    image(*this, "image", kDir + "balm.png", 51, 88);
    view->rotation = 30;
    pinpoint_x = 0;  // the tip
    pinpoint_y = 44;
    margins = {31, 43, 50, 42};
    enable(false);
}

void CottonStick::create() {
    image(*this, "clean", kDir + "cotton-stick1.png", 23, 81);
    if (auto b = image(*this, "bloody", kDir + "cotton-stick2.png", 23, 81)) b->alpha = 0;
    view->rotation = -30;
    pinpoint_x = 0;  // the tip
    pinpoint_y = -35;
    margins = {28, 23, 38, 10};
    enable(false);
}

void CottonStick::bleed() {
    // Blood builds up by 0.02 a call and stops at 1, so a clean stick is fully red after 50 calls.
    if (eng::Obj b = item(*this, "bloody")) b->alpha = std::min(1.0, b->alpha + 0.02);
}

double CottonStick::blood() const {
    eng::Obj b = item(*this, "bloody");
    return b ? b->alpha : 0;
}

// --- Plate -----------------------------------------------------------------------------------------

void Plate::create() {
    // The picture's right edge sits at the view's x. With step 1's numbers the 108 px wide plate
    // spans from R - 103 to R + 5 when shown, and starts at R + 12, beyond the edge, when hidden.
    if (auto img = image(*this, "image", kPlateDir + "plate.png", 108, 130)) img->anchorX = 1;
    show(false, true);
}

eng::Point Plate::point() const { return view->local_to_content({pinpoint_x, pinpoint_y}); }

void Plate::show(bool flag, bool instant, std::function<void()> callback) {
    const double x = flag ? show_x : hide_x, y = flag ? show_y : hide_y;
    if (!instant) sounds::play_sound(flag ? "plate_in" : "plate_out");
    cancel_transition();
    // `shown` gives the state aimed at, not the one reached. It changes before the slide ends, so
    // step1_moved doesn't start the slide again at each move.
    shown = flag;
    if (instant) {
        view->x = x;
        view->y = y;
        if (callback) callback();
        return;
    }
    transition() = eng::tween::to(view, {{"x", x}, {"y", y}}, 200, 0, "outSine", later([callback](Plate&) {
                                      if (callback) callback();
                                  }));
}

// Takes over a prop from the tweezers and slides it onto the plate. With no prop the callback
// still runs at once, so whatever waits for the landing goes on.
void Plate::pick_up(const lib_pets::PropPtr& prop, std::function<void()> callback) {
    if (!prop || !prop->view) {
        if (callback) callback();
        return;
    }
    // Measured before the change of parent, in the plate's own coordinates. The prop therefore
    // keeps its place on screen when it is inserted, and lands right even if the plate is still
    // sliding in.
    const eng::Point p = view->content_to_local(content_of(prop->view));
    ++items_cnt;
    const std::string key = "item_" + std::to_string(items_cnt);
    // Built now because the name is overwritten below, and the sound depends on the old one.
    const std::string sound = "drop_" + prop->name;
    auto stick = std::dynamic_pointer_cast<lib_pets::Stick>(prop);
    items[key] = prop;
    prop->idx = key;
    prop->name = "stick";
    view->insert(prop->view);
    prop->view->x = p.x;
    prop->view->y = p.y;
    // The same 30 degrees at which the tweezers show a prop, so it doesn't turn visibly as it
    // changes hands.
    prop->view->rotation = stick && stick->pickup_rotation ? *stick->pickup_rotation : 30;
    auto& rnd = eng::rt().random;
    const double dx = double(rnd.range(-10, 10)), dy = double(rnd.range(-10, 10));
    // A slot per item lets several props slide at the same time. The random offset, up to 10 px
    // either way, keeps them from landing on one spot.
    transitions[key] = eng::tween::to(prop->view, {{"x", pinpoint_x + dx}, {"y", pinpoint_y + dy}}, 200, 0, "outSine",
                                      later([key, sound, callback](Plate& me) {
                                          me.transitions.erase(key);
                                          sounds::play_sound(sound);
                                          if (callback) callback();
                                      }));
}

// --- Constructors ----------------------------------------------------------------------------------

std::shared_ptr<Tweezers> new_tweezers() { return lib_object::new_created<Tweezers>(); }
std::shared_ptr<TickSpray> new_tick_spray() { return lib_object::new_created<TickSpray>(); }
std::shared_ptr<BalmTube> new_balm_tube() { return lib_object::new_created<BalmTube>(); }
std::shared_ptr<CottonStick> new_cotton_stick() { return lib_object::new_created<CottonStick>(); }
std::shared_ptr<Plate> new_plate(const PlateParams& params) {
    // Built without create at first: create parks the plate at its hidden position, so the four
    // coordinates have to be set before it runs.
    auto p = lib_object::new_object<Plate>();
    p->show_x = params.show_x;
    p->show_y = params.show_y;
    p->hide_x = params.hide_x;
    p->hide_y = params.hide_y;
    p->create();
    return p;
}

// --- The scene ---------------------------------------------------------------------------------------

FallScene::FallScene()
    : TreatmentScene({"scene_fall",
                      kDir,
                      "FALL",
                      {{"button_tweezers", "tweezers", "tweezers"},
                       {"button_spray", "spray", "spray"},
                       {"button_balm", "balm", "balm"},
                       {"button_cotton", "cotton-stick", "cotton"}},
                      false}) {
    scene_emitters = {{kSprayEmitter, {kSprayType}}};
}

void FallScene::create_scene_particles() {
    namespace P = eng::particles;
    P::create_particle_type(
        kSprayType, {.images = {{kSprayDir + "spray_particle.png", 32, 32}, {kSprayDir + "water_particle.png", 32, 32}},
                     .speed = 200,
                     .speed_variation = 15,
                     .speed_change = -0.7,
                     .direction_spread = 30,
                     .rotation_variation = 360,
                     .rotation_change = 100,
                     .fade_out_speed = -2.5,
                     .scale = 0.5,
                     .scale_in_speed = 1,
                     .max_scale = 3,
                     .kill_off_screen = true});
    // One puff per start, blown to the left (0 is up, turning clockwise).
    P::create_emitter(kSprayEmitter, 0, 0, 270, false, false);
    // 200 a second for 200 ms comes to about 40 particles a puff.
    P::attach_particle_type(kSprayEmitter, kSprayType, 200, 200, 0);
}

// False while a change of step is under way, even if the display still shows n, so a late callback
// can tell that its step is no longer in hand.
bool FallScene::in_step(int n) const {
    if (!game || stepping_) return false;
    auto sd = game->steps_display();
    return sd && sd->current_step == n;
}

void FallScene::create_step(int step) {
    switch (step) {
        case 1:
            return create_step_1();
        case 2:
            return create_step_2();
        case 3:
            return create_step_3();
        case 4:
            return create_step_4();
        default:
            return;
    }
}

// Steps 1 to 3 take their tool out first and hand `then` to its removal. Step 4 has no case, since
// its ended callback removes the cotton stick itself.
void FallScene::remove_step(int step, std::function<void()> then) {
    switch (step) {
        case 1:
            return remove_item("tweezers", std::move(then));
        case 2:
            return remove_item("spray", std::move(then));
        case 3:
            return remove_item("balm", std::move(then));
        default:
            return then();
    }
}

void FallScene::remove_item(const std::string& key, std::function<void()> callback) {
    treatments::ExitPlan p;
    p.at_once = [this] {
        if (game) game->look_at(nullptr);
    };
    p.nudge = eng::Point{0, 0};
    remove_tool(key, p, std::move(callback));
}

// --- Step 1: tweezers and plate ----------------------------------------------------------------------

void FallScene::collect_targets(const std::function<std::optional<eng::Point>(const lib_object::Item&)>& at) {
    // Rebuilds the one list that the steps share, so entries of the step before are gone. `at`
    // gives a point for an item the step treats and nothing for the others. The points are read
    // once and not followed afterwards. Without a patient the list stays empty.
    targets.clear();
    auto pet = patient();
    if (!pet) return;
    for (const auto& [key, it] : pet->items) {
        if (!it) continue;
        if (std::optional<eng::Point> c = at(it)) targets.push_back({key, c->x, c->y});
    }
}

// When two targets are in reach, the one earlier in the list wins.
std::optional<size_t> FallScene::target_under(const DragTool& tool, double radius) const {
    for (size_t i = 0; i < targets.size(); ++i)
        if (tool.within({targets[i].x, targets[i].y}, radius)) return i;
    return std::nullopt;
}

void FallScene::create_step_1() {
    // What the tweezers pull out, at its working point (a stick's pinpoint).
    collect_targets([](const lib_object::Item& it) -> std::optional<eng::Point> {
        auto prop = it.as<lib_pets::Prop>();
        if (!prop || prop->tool != "tweezers") return std::nullopt;
        double px = 0, py = 0;
        if (auto stick = std::dynamic_pointer_cast<lib_pets::Stick>(prop)) {
            px = stick->pinpoint_x.value_or(0);
            py = stick->pinpoint_y.value_or(0);
        }
        return content_of(prop->view, {px, py});
    });
    auto t = new_tweezers();
    t->began_callback = [this](DragTool& d) {
        tool_began(d);
        static_cast<Tweezers&>(d).open(true);
    };
    t->moved_callback = [this](DragTool& d) { step1_moved(static_cast<Tweezers&>(d)); };
    t->ended_callback = [this](DragTool& d) { step1_ended(static_cast<Tweezers&>(d)); };

    PlateParams pp;
    pp.show_x = scr.R + 5;
    pp.show_y = scr.cy - 20;
    pp.hide_x = scr.R + 120;
    pp.hide_y = scr.cy - 20;
    auto plate = new_plate(pp);
    game->items["plate"] = plate;
    if (lib_object::GroupEntry* middle = game->layers.find("middle")) middle->get()->insert(plate->view);

    treatments::EntryOptions o;
    // The plate comes in once the tweezers are in place; step1_moved shows it too if a drag is
    // quicker.
    o.on_arrival = [this] {
        if (auto p = item_as<Plate>("plate")) p->show(true);
    };
    enter_tool("tweezers", t, o);
}

// Empty tweezers look for a target within 10 px, loaded ones for the plate within 50 px. A move
// that grabs returns at once, so the plate is tested from the next move on. A prop can thus be put
// down without lifting the finger.
void FallScene::step1_moved(Tweezers& t) {
    if (!t.enabled) return;
    auto plate = item_as<Plate>("plate");
    if (plate && !plate->shown) plate->show(true);
    if (!t.holding) {
        const std::optional<size_t> i = target_under(t, 10);
        if (!i) return;
        auto pet = patient();
        // Copied, because the entry it comes from is erased before the key is used for the last
        // time.
        const std::string idx = targets[*i].idx;
        const lib_object::Item* it = pet ? pet->items.find(idx) : nullptr;
        auto prop = it ? it->as<lib_pets::Prop>() : nullptr;
        // Erased even if the patient no longer has the prop; otherwise an entry with nothing
        // behind it would keep the step from being won.
        targets.erase(targets.begin() + long(*i));
        if (!prop) return;
        log("grab item " + idx);
        t.grab(prop);
        treatments::shake_tail(pet.get());
        // The patient gives up its entry after the grab; the tweezers' items hold the prop by
        // then.
        pet->items.erase(idx);
        return;
    }
    if (plate && t.within(plate->point(), 50)) {
        auto prop = t.release_item();
        t.open(true);
        plate->pick_up(prop);
        check_step1_win();
    }
}

void FallScene::step1_ended(Tweezers& t) {
    game->look_at(nullptr);
    // Runs after the held prop has landed, or at once if there is none. Either the plate slides
    // out and the tweezers follow, or the step goes on and the hints come back.
    auto then = guard([this] {
        // A Next pressed meanwhile is leaving the step: the plate and the tweezers go all the same.
        if (check_step1_win() || !in_step(1)) {
            auto plate = item_as<Plate>("plate");
            if (plate && plate->shown)
                plate->show(false, false, guard([this] { remove_item("tweezers"); }));
            else
                remove_item("tweezers");
        } else {
            game->start_hints(true);
        }
    });
    auto plate = item_as<Plate>("plate");
    if (t.holding && plate) {
        plate->pick_up(t.release_item(), then);
        // Checked now as well as at the landing, so Next doesn't have to wait for the 200 ms
        // slide.
        check_step1_win();
    } else {
        then();
    }
    t.open(true);
}

// The list is emptied by the grab, not by the drop, so callers ask after the prop has been
// released. With two sticks, the list has one entry after the first grab and none after the
// second, and the win comes as that second stick goes to the plate.
bool FallScene::check_step1_win() {
    if (!targets.empty()) return false;
    // Only the step in hand brings Next; a late check while the step is being left must not.
    if (in_step(1)) game->finish_step();
    auto t = item_as<Tweezers>("tweezers");
    // `enabled` doubles as the mark of the first win, so a second check at the landing gives no
    // second burst.
    if (t && t->enabled) game->start_finish_particles();
    if (t) t->enabled = false;
    return true;
}

// --- Step 2: tick spray ----------------------------------------------------------------------------

void FallScene::create_step_2() {
    // The ticks, which start sucking.
    collect_targets([](const lib_object::Item& it) -> std::optional<eng::Point> {
        auto tick = it.as<lib_pets::Tick>();
        if (!tick || tick->name != "tick") return std::nullopt;
        // This filter also acts: being picked as a target sets the tick sucking, and drop_tick
        // stops it again.
        tick->suck_blood(true);
        return content_of(tick->view);
    });
    auto s = new_tick_spray();
    // The pump runs on a timer that may fire after the scene has gone, so the scene is locked
    // before its members are touched.
    s->pump_callback = [this, ws = weak_from_this()](TickSpray& sp) {
        auto me = ws.lock();
        if (me && game && !game->destroyed()) on_pump(sp);
    };
    s->began_callback = [this](DragTool& d) { tool_began(d); };
    s->moved_callback = [this](DragTool& d) { step2_moved(static_cast<TickSpray&>(d)); };
    s->ended_callback = [this](DragTool& d) {
        auto& sp = static_cast<TickSpray&>(d);
        game->look_at(nullptr);
        sp.pump(false);
        sp.tgt.reset();
        if (sp.remove_me)
            remove_item("spray");
        else
            game->start_hints(true);
    };
    treatments::EntryOptions o;
    // With no tick to spray there is nothing to wait for.
    o.on_arrival = [this] {
        if (targets.empty()) check_step2_win();
    };
    enter_tool("spray", s, o);
}

// The spray blows to the left, so the nozzle must be to the right of the tick, less than 30 px
// away and less than 10 px off in height. For a tick at (100, 50), a nozzle at (120, 55) reaches
// it and one at (95, 50) does not.
void FallScene::step2_moved(TickSpray& s) {
    if (!s.enabled) return;
    const eng::Point n = s.point();
    for (const Target& tg : targets) {
        const double dx = n.x - tg.x;
        const bool reach = dx > 0 && dx < 30 && std::fabs(n.y - tg.y) < 10;
        if (reach) {
            // The pumps count on the tick in reach.
            s.tgt = tg.idx;
            // The first stroke may be the tick's fifth and erase its entry while this loop is on
            // it, so the break must follow directly.
            if (!s.pumping) s.pump(true);
            break;
        }
        // A tick out of reach stops the pump if it is the one being sprayed, or if none is.
        // Without the test on tgt, spraying the second tick would be broken off at each move by
        // the first.
        if (!s.tgt || *s.tgt == tg.idx) {
            s.pump(false);
            s.tgt.reset();
        }
    }
}

void FallScene::on_pump(TickSpray& s) {
    if (targets.empty()) {
        s.pump(false);
        s.tgt.reset();
        return;
    }
    if (!s.tgt) return;
    auto tg = std::find_if(targets.begin(), targets.end(), [&](const Target& t) { return t.idx == *s.tgt; });
    if (tg == targets.end()) {
        s.pump(false);
        s.tgt.reset();
        return;
    }
    // The count belongs to the tick and isn't reset when the nozzle moves away, so three strokes
    // now and two later are enough.
    if (++tg->cnt >= 5) {
        // Copied before the erase, which makes tg invalid. The sound and the puff below still
        // follow for this last stroke.
        const std::string key = tg->idx;
        targets.erase(tg);
        drop_tick(key);
        s.pump(false);
        s.tgt.reset();
        check_step2_win();
    }
    sounds::play_sound("bug_spray");
    if (auto front = game->layers.find("front")) {
        const eng::Point at = front->get()->local_to_content({s.view->x + s.pinpoint_x - 5, s.view->y + s.pinpoint_y});
        if (place_emitter(kSprayEmitter, "front", at)) eng::particles::start_emitter(kSprayEmitter);
    }
}

void FallScene::drop_tick(const std::string& key) {
    auto pet = patient();
    const lib_object::Item* it = pet ? pet->items.find(key) : nullptr;
    auto tick = it ? it->as<lib_pets::Tick>() : nullptr;
    lib_object::GroupEntry* front = game->layers.find("front");
    if (!tick || !front) return;
    tick->suck_blood(false);
    // Read while the tick is still on the patient, then turned into the front layer's coordinates,
    // so the tick starts its fall from where it sat.
    const eng::Point c = content_of(tick->view);
    pet->items.erase(key);
    // The game holds the tick during the fall, and destroy_item removes it by the same key at the
    // end.
    game->items[key] = tick;
    front->get()->insert(tick->view);
    const eng::Point p = front->get()->content_to_local(c);
    tick->view->x = p.x;
    tick->view->y = p.y;
    sounds::play_sound("tick");
    tick->cancel_transition();
    // A fall of a whole screen height takes it out of sight from any starting point on the screen.
    tick->transition() = eng::tween::to(tick->view, {{"y", p.y + scr.H}}, 300, 0, "inSine",
                                        guard([this, key] { game->destroy_item(key); }));
}

bool FallScene::check_step2_win() {
    if (!targets.empty()) return false;
    game->finish_step();
    if (auto s = item_as<TickSpray>("spray")) {
        s->enabled = false;
        // Read by the ended callback, which then removes the spray instead of bringing the hints
        // back.
        s->remove_me = true;
    }
    game->start_finish_particles();
    return true;
}

// --- Step 3: balm ------------------------------------------------------------------------------------

void FallScene::create_step_3() {
    collect_targets([](const lib_object::Item& it) -> std::optional<eng::Point> {
        auto rash = it.as<lib_pets::Rash>();
        if (!rash || rash->name != "rash") return std::nullopt;
        return content_of(rash->view);
    });
    auto b = new_balm_tube();
    b->began_callback = [this](DragTool& d) { tool_began(d); };
    b->moved_callback = [this](DragTool& d) { step3_moved(static_cast<BalmTube&>(d)); };
    b->ended_callback = [this](DragTool& d) {
        game->look_at(nullptr);
        if (static_cast<BalmTube&>(d).remove_me)
            remove_item("balm");
        else
            game->start_hints(true);
    };
    treatments::EntryOptions o;
    // With no rash both checks pass at once: the first marks the tube for removal, the second
    // finishes the step.
    o.on_arrival = [this] {
        if (targets.empty()) {
            check_balm();
            check_step3_win();
        }
    };
    enter_tool("balm", b, o);
}

// A rash goes through two marks: `balmed` at the touch, `healed` when its own animation calls
// back. With two rashes, the second touch marks the tube for removal, while the win waits until
// both have healed. One rash at most is treated per move.
void FallScene::step3_moved(BalmTube& b) {
    if (!b.enabled) return;
    auto pet = patient();
    for (Target& tg : targets) {
        if (tg.balmed || !b.within({tg.x, tg.y}, 10)) continue;
        const lib_object::Item* it = pet ? pet->items.find(tg.idx) : nullptr;
        auto rash = it ? it->as<lib_pets::Rash>() : nullptr;
        sounds::play_sound("balm");
        if (rash) {
            // The key is captured rather than the entry, and looked up again when the rash
            // reports, as the loop's reference would be out of date by then.
            auto healed = guard([this, idx = tg.idx] {
                for (Target& t : targets)
                    if (t.idx == idx) t.healed = true;
                check_step3_win();
            });
            rash->balm([healed](lib_pets::Rash&) { healed(); });
        } else {
            tg.healed = true;
        }
        treatments::shake_tail(pet.get());
        tg.balmed = true;
        log("rash balmed");
        check_balm();
        // A rash with a prop reports later through its callback; without one nothing would, so the
        // win is tested here, after both marks are set.
        if (!rash) check_step3_win();
        break;
    }
}

void FallScene::check_balm() {
    for (const Target& t : targets)
        if (!t.balmed) return;
    if (auto b = item_as<BalmTube>("balm")) b->remove_me = true;
}

bool FallScene::check_step3_win() {
    for (const Target& t : targets)
        if (!t.healed) return false;
    game->finish_step();
    // The tube may be gone already: it can be lifted and removed after the last touch, before the
    // last rash has healed.
    if (auto b = item_as<BalmTube>("balm")) b->enabled = false;
    game->start_finish_particles();
    return true;
}

// --- Step 4: cotton stick ----------------------------------------------------------------------------

void FallScene::create_step_4() {
    collect_targets([](const lib_object::Item& it) -> std::optional<eng::Point> {
        if (item_name(it) != "stick_wound") return std::nullopt;
        return content_of(it.display());
    });
    auto c = new_cotton_stick();
    c->began_callback = [this](DragTool& d) { tool_began(d); };
    c->moved_callback = [this](DragTool& d) { step4_moved(static_cast<CottonStick&>(d)); };
    c->ended_callback = [this](DragTool&) {
        game->look_at(nullptr);
        // The win leaves the stick in the player's hand. Lifting it removes the stick, and the
        // treatment is finished after that.
        if (game_won)
            remove_item("cotton", guard([this] { game->finish_treatment(); }));
        else
            game->start_hints(true);
    };
    treatments::EntryOptions o;
    o.on_arrival = [this] {
        if (targets.empty()) check_step4_win();
    };
    enter_tool("cotton", c, o);
}

void FallScene::step4_moved(CottonStick& c) {
    if (!c.enabled) return;
    const std::optional<size_t> i = target_under(c, 15);
    if (!i) return;
    auto pet = patient();
    const std::string idx = targets[*i].idx;
    // Moves come in quick succession; a new sound starts only when the stick has no channel in
    // use.
    if (!c.sound_channel) c.play_sound("cotton_stick");
    c.bleed();
    const lib_object::Item* it = pet ? pet->items.find(idx) : nullptr;
    eng::Obj patch = it ? it->display() : nullptr;
    // Nothing left to wipe, so the entry goes, as it could not be cleaned and would block the win.
    if (!patch) {
        targets.erase(targets.begin() + long(*i));
        check_step4_win();
        return;
    }
    // Each move over the patch takes 0.05 off. From alpha 1 it is down to 0.25 after 15 moves,
    // below the limit of 0.3, and is then hidden at once. The patch stays among the patient's
    // items, marked "cleaned".
    patch->alpha -= 0.05;
    if (patch->alpha < 0.3) {
        patch->alpha = 0;
        patch->fields.set("cleaned", true);
        treatments::shake_tail(pet.get());
        log("cleaned " + idx);
        targets.erase(targets.begin() + long(*i));
        check_step4_win();
    }
}

// Unlike the earlier steps this one doesn't call finish_step: it sets game_won, and the ended
// callback finishes the treatment from there.
bool FallScene::check_step4_win() {
    if (!targets.empty()) return false;
    if (auto c = item_as<CottonStick>("cotton")) c->enabled = false;
    cheer_patient();
    game_won = true;
    game->start_finish_particles();
    return true;
}

void register_scene() {
    eng::scenes().register_scene("scene_fall", [] { return std::make_shared<FallScene>(); });
}

}  // namespace scene_fall
