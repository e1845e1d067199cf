// The patients: the symptom props and the patient character (their fixed tables are in
// lib_pets_tables.cpp).
#include <algorithm>
#include <cmath>

#include "engine/mask.hpp"
#include "engine/runtime.hpp"
#include "engine/sprite.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/mathlib.hpp"
#include "frame/ui_effects.hpp"
#include "frame/utils.hpp"
#include "patients/caterpillar_image_sheet.hpp"
#include "patients/lib_pets.hpp"

namespace lib_pets {

namespace {

// The folder names end in a slash because file names are appended to them directly.
const std::string kThroatDir = "images/throat/";
const std::string kEarsDir = "images/ears/";
const std::string kFallDir = "images/fall/";
const std::string kExpressionsDir = "images/expressions/";

// A whole number from a..b, both included; a range given upside down is read the right way up.
long long rnd(double a, double b) {
    // Both bounds are rounded to the nearest whole number, halves away from zero, before the draw:
    // 0.4 to 2.5 draws from 0 to 3.
    long long lo = (long long)std::llround(a), hi = (long long)std::llround(b);
    if (hi < lo) std::swap(lo, hi);
    return eng::rt().random.range(lo, hi);
}

bool hd() { return frame::globals().suffix == "-hd"; }

// A picture at its design size. When the file cannot be read (a build without the art) an
// empty box of the same size stands in, so the object keeps its shape and its parts.
eng::Obj picture(const std::string& file, double w, double h, eng::Group* parent = nullptr) {
    return utils::picture(file, w, h, parent);
}

// Cancels and clears one entry of an object's named tweens.
void cancel_named(lib_object::Object& o, const std::string& slot) {
    // A slot that was never filled is left alone. Methods that start a named tween call this
    // first, so that one slot never has two tweens pulling at the same property.
    auto it = o.transitions.find(slot);
    if (it == o.transitions.end()) return;
    eng::tween::cancel(it->second);
    o.transitions.erase(it);
}

// For closures that are stored on the object's own view, such as touch listeners. A shared pointer
// captured there would make the object keep itself alive.
template <class T>
std::weak_ptr<T> weak_of(T& o) {
    return o.template handle<T>();
}

// The mask of a prop, by the screen's density: the "-hd" file at half scale.
void set_density_mask(eng::DisplayObject& o, const std::string& file, const std::string& file_hd, double sx_sign = 1) {
    // The dense file is scaled by 0.5 so that it covers the same area as the standard one. sx_sign
    // -1 mirrors the mask: on a dense screen that gives -0.5 across and 0.5 down. When the mask
    // cannot be made, the object simply stays unmasked.
    bool dense = hd();
    auto m = eng::new_mask(dense ? file_hd : file);
    if (!m) return;
    eng::set_mask(o, m);
    double s = dense ? 0.5 : 1;
    o.maskScaleX = s * sx_sign;
    o.maskScaleY = s;
}

// The splash of a dying germ: bounced up from 0.6 of the germ's scale, then faded out.
void splash_and_fade(lib_object::Object& germ, const eng::Obj& splash, double scale, double fade_ms,
                     std::function<void()> callback) {
    // A germ scaled to 0.4 gets a splash that starts at 0.24, grows to 0.44 in 100 ms and settles
    // at 0.4 in 50 ms. The fade starts only after that. The callback is dropped if the germ or the
    // splash goes away in between, so a caller must not count on it after destroying the germ.
    splash->isVisible = true;
    splash->xScale = splash->yScale = 0.6 * scale;
    std::weak_ptr<eng::DisplayObject> weak_splash = splash;
    ui_effects::Params p;
    p.name = lib_object::kTransition;
    p.times = {100, 50};
    p.scales = {1.1 * scale, scale};
    // The bounce's last call comes a timer tick after its end; a germ destroyed meanwhile stays quiet.
    p.callback = germ.later([weak_splash, fade_ms, callback](lib_object::Object& g) {
        auto s = weak_splash.lock();
        if (!s || s->removed()) return;
        // Wrapped by the germ a second time, because the germ may also be destroyed while the
        // splash is fading.
        auto faded = g.later([callback](lib_object::Object&) {
            if (callback) callback();
        });
        s->tween_slots[lib_object::kTransition] =
            eng::tween::to(s, {{"alpha", 0}}, fade_ms, 0, "outQuad", [weak_splash, faded]() {
                // The finished tween leaves its slot before the callback runs, so the callback
                // finds the slot free.
                if (auto s2 = weak_splash.lock()) s2->tween_slots.erase(lib_object::kTransition);
                faded();
            });
    });
    ui_effects::bounce(splash, p);
}

}  // namespace

// --- Germs -------------------------------------------------------------------------------------

void Germ::die(std::function<void()> callback) {
    // The listener goes first, so that a dying germ takes no more touches, and its number is
    // zeroed so that a second call does not remove it again. The germ is not destroyed here; that
    // is left to the callback. Without a splash the callback runs at once, before this method
    // returns; with one it runs after the bounce and the fade.
    if (touch_listener_) view->remove_touch_listener(touch_listener_);
    touch_listener_ = 0;
    if (auto* g = items.find("germ")) (*g)->isVisible = false;
    stop_moving();
    auto* splash = items.find("splash");
    if (!splash) {
        if (callback) callback();
        return;
    }
    // set_scale() scales the germ's picture and not the view, so the splash has to be given the
    // scale separately. A germ that was never scaled counts as 1.
    splash_and_fade(*this, splash->display(), germ_scale.value_or(1), splash_fade_ms(), std::move(callback));
}

// --- Throat germ -------------------------------------------------------------------------------

void ThroatGerm::create() {
    name = "throat_germ";
    // A missing id, or one outside 1 to 6, is replaced by a random one. Ids count from 1 and the
    // table from 0, so id 6 reads row 5.
    id = params.id && *params.id >= 1 && *params.id <= 6 ? *params.id : int(rnd(1, 6));
    const GermRow& row = throat_germ_rows()[size_t(id - 1)];
    // Only a killable germ gets a splash. It is made hidden and turned at random, so that the same
    // picture does not look alike each time.
    if (params.killable) {
        auto splash = picture(kThroatDir + row.splash, row.splash_width, row.splash_height, view.get());
        splash->isVisible = false;
        splash->rotation = double(rnd(1, 360));
        items["splash"] = splash;
    }
    items["germ"] = picture(kThroatDir + row.image, row.width, row.height, view.get());
    // Without a callback no listener is added, and the germ does not intercept touches at all.
    if (params.began_callback) {
        std::weak_ptr<ThroatGerm> self = weak_of(*this);
        touch_listener_ = view->add_touch_listener([self](eng::TouchEvent& e) {
            auto g = self.lock();
            if (g && e.phase == eng::TouchPhase::Began && g->params.began_callback) g->params.began_callback(*g);
            return true;  // every touch that reaches a listening germ stops here
        });
    }
}

// The scale goes on the picture, which leaves the view free for the movement tweens. It is also
// remembered for die(), which sizes the splash by it.
void ThroatGerm::set_scale(double s) {
    if (auto* g = items.find("germ")) {
        (*g)->xScale = (*g)->yScale = s;
    }
    germ_scale = s;
}

void ThroatGerm::jump(bool on) { jump(on, JumpOptions()); }

// The view's y at the moment of the call is where the jump lands again, so call it while the germ
// is at rest. The way up slows down and the way down speeds up, each taking the full time, so a
// jump lasts twice options.time.
void ThroatGerm::jump(bool on, const JumpOptions& options) {
    cancel_named(*this, "jump");
    if (!on || destroyed()) return;
    double rest_y = view->y;
    double top = double(rnd(options.jump_y_min, options.jump_y_max));
    double time = options.time;
    auto callback = options.callback;
    transitions["jump"] =
        eng::tween::to(view, {{"y", top}}, time, 0, "outSine", later([rest_y, time, callback](ThroatGerm& g) {
                           // The fall takes over the slot of the rise, so jump(false) can stop
                           // either half.
                           g.transitions["jump"] = eng::tween::to(g.view, {{"y", rest_y}}, time, 0, "inSine",
                                                                  g.later([callback](ThroatGerm& g2) {
                                                                      // The slot is emptied before the callback. If the
                                                                      // callback started another jump, erasing afterwards
                                                                      // would drop the new tween's entry and leave it
                                                                      // beyond the reach of jump(false).
                                                                      g2.transitions.erase("jump");
                                                                      if (callback) callback();
                                                                  }));
                       }));
}

// Wanders until stopped: each leg goes to a random point with x from -15 to 15 and y from 7 to 12,
// and its end starts the next. A jump also tweens y, so it begins only after a leg has ended, and
// the next leg waits for the landing.
void ThroatGerm::move(bool on) {
    cancel_named(*this, "move");
    if (!on || destroyed()) return;
    double tx = double(rnd(-15, 15)), ty = double(rnd(7, 12));
    double time = double(rnd(500, 800));
    std::weak_ptr<ThroatGerm> self = weak_of(*this);
    transitions["move"] = eng::tween::to(view, {{"x", tx}, {"y", ty}}, time, 0, "outSine", later([self](ThroatGerm& g) {
                                             g.transitions.erase("move");
                                             // The values 1 to 49 out of 100 lead to a jump, so
                                             // just under half of the legs end in one.
                                             if (rnd(1, 100) < 50) {
                                                 JumpOptions o;
                                                 // The germ is held weakly, so a pending jump does
                                                 // not keep it alive.
                                                 o.callback = [self]() {
                                                     if (auto g2 = self.lock()) g2->move(true);
                                                 };
                                                 g.jump(true, o);
                                             } else {
                                                 g.move(true);
                                             }
                                         }));
}

// The parameters must be in place before create(), which reads them to choose the row, the splash
// and the listener. The other factories here keep the same order.
std::shared_ptr<ThroatGerm> new_throat_germ(const ThroatGerm::Params& params) {
    auto g = lib_object::new_object<ThroatGerm>();
    g->params = params;
    g->create();
    return g;
}

// --- Ear germ ----------------------------------------------------------------------------------

void EarGerm::create() {
    name = "ear_germ";
    // Only ids 1 and 2 have rows; anything else is drawn at random, as for the throat germ.
    id = params.id && *params.id >= 1 && *params.id <= 2 ? *params.id : int(rnd(1, 2));
    row = &ear_germ_rows()[size_t(id - 1)];
    if (params.killable) {
        // The splash is drawn separately from the germ's id, so either germ can leave either
        // splash.
        const ImageRef& s = ear_germ_splashes()[size_t(rnd(1, 2) - 1)];
        auto splash = picture(kEarsDir + s.image, s.width, s.height, view.get());
        splash->isVisible = false;
        splash->rotation = double(rnd(1, 360));
        items["splash"] = splash;
    }
    items["germ"] = picture(kEarsDir + row->image, row->width, row->height, view.get());
    std::weak_ptr<EarGerm> self = weak_of(*this);
    // Unlike the throat germ, this one always listens, but it reacts only to the start of a touch.
    // With a callback it claims that touch; without one it runs away.
    touch_listener_ = view->add_touch_listener([self](eng::TouchEvent& e) {
        auto g = self.lock();
        if (!g || e.phase != eng::TouchPhase::Began) return false;
        if (g->params.began_callback) {
            g->params.began_callback(*g);
            return true;
        }
        g->run();
        return false;  // the touch goes on to what lies below
    });
}

void EarGerm::set_scale(double s) {
    if (auto* g = items.find("germ")) (*g)->xScale = (*g)->yScale = s;
    germ_scale = s;
}

// Only the move restarts at once: a leg of 10 to 15 seconds takes 2 to 3 at speed 5. The squeeze
// under way finishes at its old pace, and the next one takes 500 / 3, about 167 ms.
void EarGerm::run() {
    speed = 5;
    squeeze_speed = 3;
    move(true);
}

// Turning the panic off also starts one fast leg. With keep_speed now false, the end of that leg
// sets both speeds back to 1, so the germs calm down gradually.
void EarGerm::panic(bool on) {
    keep_speed = on;
    run();
}

// Swings from side to side until stopped, choosing the side opposite to the current tilt: from 0
// it goes to -15, then to 15, then back to -15.
void EarGerm::shake(bool on) {
    cancel_named(*this, "shake");
    if (!on || destroyed()) return;
    double target = view->rotation < 0 ? 15 : -15;
    transitions["shake"] = eng::tween::to(view, {{"rotation", target}}, double(rnd(500, 1000)), 0, "",
                                          later([](EarGerm& g) { g.shake(true); }));
}

// Each end picks the opposite shape: at scale 1 the view goes to 0.9 wide and 1.1 high, then,
// being narrower than 1, to 1.1 wide and 0.9 high. This works only around a view scale of 1, which
// is why set_scale() scales the picture instead.
void EarGerm::squeeze(bool on) {
    cancel_named(*this, "squeeze");
    if (!on || destroyed()) return;
    double sx = view->xScale < 1 ? 1.1 : 0.9;
    double sy = view->xScale < 1 ? 0.9 : 1.1;
    double time = 500 / squeeze_speed.value_or(1);
    transitions["squeeze"] =
        eng::tween::to(view, {{"xScale", sx}, {"yScale", sy}}, time, 0, "", later([](EarGerm& g) { g.squeeze(true); }));
}

// Runs leg after leg until stopped. The target is drawn in the upright box of the parameters and
// then turned by rotation, so a slanting ear can be described by a plain range.
void EarGerm::move(bool on) {
    cancel_named(*this, "move");
    if (!on || destroyed()) return;
    eng::Point p{double(rnd(params.x_move_from, params.x_move_to)), double(rnd(params.y_move_from, params.y_move_to))};
    if (params.rotation != 0) p = mathlib::rotateTo(p, params.rotation);
    double time = double(rnd(10000, 15000)) / speed.value_or(1);
    transitions["move"] = eng::tween::to(view, {{"x", p.x}, {"y", p.y}}, time, 0, "outSine", later([](EarGerm& g) {
                                             g.transitions.erase("move");
                                             // A run lasts one leg only: unless a panic keeps the
                                             // speed, both speeds fall back to 1 before the next
                                             // leg is timed.
                                             if (!g.keep_speed) {
                                                 g.speed = 1;
                                                 g.squeeze_speed = 1;
                                             }
                                             g.move(true);
                                         }));
}

std::shared_ptr<EarGerm> new_ear_germ(const EarGerm::Params& params) {
    auto g = lib_object::new_object<EarGerm>();
    g->params = params;
    g->create();
    return g;
}

// --- Infected ear ------------------------------------------------------------------------------

void InfectedEar::create() {
    // The kind must have a row here, since the row is used without a test; new_infected_ear()
    // checks that first. Any side but "left" would read as the right one, which the factory also
    // rules out. The mask on the view clips the germs to the ear's shape.
    const EarRow* row = ears_by_kind(params.kind);
    data = params.which == "left" ? &row->left : &row->right;
    which = params.which;
    set_density_mask(*view, row->images_dir + data->mask, row->images_dir + data->mask_hd);
}

// The germs are kept under ear_germ_1 to ear_germ_n, and a count of zero or less adds none. They
// are given no began_callback, so a touch makes them run and still reaches what lies below.
void InfectedEar::infect(int n) {
    const EarRow* row = ears_by_kind(params.kind);
    if (!row || destroyed()) return;
    const GermBox& box = which == "left" ? row->germs_left : row->germs_right;
    for (int i = 1; i <= n; ++i) {
        EarGerm::Params p;
        p.x_move_from = box.x_move_from;
        p.x_move_to = box.x_move_to;
        p.y_move_from = box.y_move_from;
        p.y_move_to = box.y_move_to;
        p.rotation = box.rotation;
        auto germ = new_ear_germ(p);
        items["ear_germ_" + std::to_string(i)] = germ;
        insert(germ);
        // Gives one of three sizes: 0.3, 0.4 or 0.5.
        germ->set_scale(0.1 * double(rnd(3, 5)));
        germ->view->x = double(rnd(box.x_move_from, box.x_move_to));
        germ->view->y = double(rnd(box.y_move_from, box.y_move_to));
        germ->move(true);
        germ->squeeze(true);
    }
}

// Repeating the state in force does nothing, so calling this again and again does not keep
// restarting the germs' moves. The first call always acts, even with false, because panic_mode is
// still empty then.
void InfectedEar::germs_panic(bool on) {
    if (panic_mode && *panic_mode == on) return;
    for (auto& [key, item] : items)
        if (auto g = item.as<EarGerm>()) g->panic(on);
    panic_mode = on;
}

// The keys are collected first, because destroying an item while walking over items could
// invalidate the loop. Germs are recognised by their name and go without a splash.
void InfectedEar::kill_germs() {
    std::vector<std::string> keys;
    for (auto& [key, item] : items)
        if (auto p = item.as<Prop>(); p && p->name == "ear_germ") keys.push_back(key);
    for (const auto& k : keys) {
        destroy_item(k);
    }
}

// Gives nullptr for an empty or unknown kind and for any side but "left" or "right". The object
// already exists when this is checked, so it is destroyed before returning.
std::shared_ptr<InfectedEar> new_infected_ear(const InfectedEar::Params& params) {
    auto ear = lib_object::new_object<InfectedEar>();
    ear->params = params;
    if (params.kind.empty() || params.which.empty() || !ears_by_kind(params.kind) ||
        (params.which != "left" && params.which != "right")) {
        ear->destroy();
        return nullptr;
    }
    ear->create();
    return ear;
}

// --- Stick -------------------------------------------------------------------------------------

void Stick::create() {
    // Both pictures share one size and one anchor, so swapping them in pull_out() leaves the stick
    // at the same point.
    name = data->kind;
    auto in = picture(kFallDir + data->image_in, data->width, data->height, view.get());
    in->anchorX = data->anchor_x;
    in->anchorY = data->anchor_y;
    items["in"] = in;
    auto out = picture(kFallDir + data->image_out, data->width, data->height, view.get());
    out->anchorX = data->anchor_x;
    out->anchorY = data->anchor_y;
    out->isVisible = false;
    items["out"] = out;
}

void Stick::pull_out() {
    if (auto* i = items.find("in")) (*i)->isVisible = false;
    if (auto* o = items.find("out")) (*o)->isVisible = true;
}

// A kind without rows gives nullptr before any object is made.
std::shared_ptr<Stick> new_stick(const patients::StickEntry& params) {
    const auto& rows = stick_kinds(params.t);
    if (rows.empty()) return nullptr;
    auto s = lib_object::new_object<Stick>();
    // A row the kind does not have counts as none given.
    s->kind_id = params.id >= 1 && params.id <= int(rows.size()) ? params.id : int(rnd(1, double(rows.size())));
    s->data = &rows[size_t(s->kind_id - 1)];
    s->create();
    return s;
}

// --- Caterpillar -------------------------------------------------------------------------------

namespace {
// The caterpillar's sheet, read once per run of the engine.
struct CaterpillarSheet {
    bool loaded = false;
    std::shared_ptr<eng::ImageSheet> sheet;
};
// loaded is set before the attempt, so a sheet that could not be read is not tried again for each
// caterpillar; the caller then gets null and has to use a plain picture.
std::shared_ptr<eng::ImageSheet> caterpillar_sheet() {
    auto& c = eng::rt().module<CaterpillarSheet>();
    if (!c.loaded) {
        c.loaded = true;
        auto d = caterpillar_image_sheet::getSpriteSheetData();
        c.sheet = eng::new_image_sheet(kFallDir + "caterpillar_image_sheet.png", d.frames, d.sheetContentWidth,
                                       d.sheetContentHeight);
    }
    return c.sheet;
}
}  // namespace

void Caterpillar::create() {
    name = "caterpillar";
    // Only colours 1 and 2 are accepted; anything else is drawn at random.
    color_id = params.color_id && (*params.color_id == 1 || *params.color_id == 2) ? *params.color_id : int(rnd(1, 2));
    eng::Obj body;
    if (auto sheet = caterpillar_sheet()) {
        eng::SpriteSequence seq;
        seq.name = "candies";
        // Each colour has three frames, played forth and back, so the loop closes without a jump:
        // 1, 2, 3, 2 and then 1 again.
        seq.frames = color_id == 1 ? std::vector<int>{1, 2, 3, 2} : std::vector<int>{4, 5, 6, 5};
        seq.time = 500;
        seq.loop_count = 0;
        auto sprite = eng::new_sprite(sheet, {seq}, view.get());
        sprite->set_sequence("candies");
        sprite->play();
        body = sprite;
    } else {
        body = picture(kFallDir + "caterpillar_image_sheet.png", 19, 26, view.get());
    }
    if (params.x_scale)
        body->xScale = *params.x_scale;
    else if (rnd(1, 2) == 2)
        body->xScale = -1;
    // Only the direction is recorded, as 1 or -1, whether it was given or drawn.
    params.x_scale = body->xScale < 0 ? -1 : 1;
    items["caterpillar"] = body;
}

// params is changed: a second caterpillar made from the same one faces the same way. A colour that
// was left open is not written back and is drawn anew.
std::shared_ptr<Caterpillar> new_caterpillar(Caterpillar::Params& params) {
    auto c = lib_object::new_object<Caterpillar>();
    c->params = params;
    c->create();
    params.x_scale = c->params.x_scale;  // the flip in force, for the layout to keep
    return c;
}

// The drawn direction is lost with the local parameters; use the other overload to keep it.
std::shared_ptr<Caterpillar> new_caterpillar() {
    Caterpillar::Params p;
    return new_caterpillar(p);
}

// --- Rash --------------------------------------------------------------------------------------

void Rash::create() {
    name = "rash";
    items["rash"] = picture(kFallDir + "rash.png", 22, 19, view.get());
    auto drop = picture(kFallDir + "balm-drop.png", 22, 19, view.get());
    drop->isVisible = false;
    drop->rotation = double(rnd(0, 360));
    items["balm"] = drop;
}

// Works once: balmed is set before anything else, so a second call changes nothing and its
// callback is ignored. The drop grows for 300 ms, then the whole rash fades for 1000 ms, and only
// then does the callback run. The faded rash still exists at that point, and removing it is up to
// the callback.
void Rash::balm(std::function<void(Rash&)> callback) {
    if (balmed || destroyed()) return;
    balmed = true;
    if (callback) balmed_callback = std::move(callback);
    auto* d = items.find("balm");
    if (!d) return;
    eng::Obj drop = d->display();
    drop->xScale = drop->yScale = 0.01;
    drop->isVisible = true;
    drop->tween_slots[lib_object::kTransition] =
        eng::tween::to(drop, {{"xScale", 1}, {"yScale", 1}}, 300, 0, "outSine", later([](Rash& r) {
                           // This tween belongs to the rash's own slot, not the drop's, because it
                           // fades the view with both pictures in it.
                           r.transition() = eng::tween::to(r.view, {{"alpha", 0}}, 1000, 0, "", r.later([](Rash& r2) {
                               if (r2.balmed_callback) r2.balmed_callback(r2);
                           }));
                       }));
}

std::shared_ptr<Rash> new_rash() {
    auto r = lib_object::new_object<Rash>();
    r->create();
    return r;
}

// --- Tick --------------------------------------------------------------------------------------

void Tick::create() {
    name = "tick";
    // The pictures go in as legs, body, eyes, which puts the body between the other two while it
    // swells.
    items["legs"] = picture(kFallDir + "tick1.png", 14, 15, view.get());
    auto body = picture(kFallDir + "tick2.png", 14, 15, view.get());
    // Anchored near its top so that it swells mostly downward.
    body->anchorY = 0.2;
    body->y = -5;
    body->xScale = body->yScale = 0.5;
    items["body"] = body;
    items["eyes"] = picture(kFallDir + "tick3.png", 14, 15, view.get());
}

// Any swelling under way is stopped first, so switching off freezes the body at its current size,
// and switching on again continues from there. Growth to full size takes 5 seconds whatever the
// starting size, and ends in a short bounce.
void Tick::suck_blood(bool on) {
    auto* b = items.find("body");
    if (!b || destroyed()) return;
    eng::Obj body = b->display();
    eng::tween::cancel_slot(*body, lib_object::kTransition);
    if (!on) return;
    std::weak_ptr<eng::DisplayObject> weak_body = body;
    body->tween_slots[lib_object::kTransition] =
        eng::tween::to(body, {{"xScale", 1}, {"yScale", 1}}, 5000, 0, "", [weak_body]() {
            auto bd = weak_body.lock();
            if (!bd || bd->removed()) return;
            ui_effects::bounce(bd, ui_effects::press_bounce(lib_object::kTransition));
        });
}

std::shared_ptr<Tick> new_tick() {
    auto t = lib_object::new_object<Tick>();
    t->create();
    return t;
}

}  // namespace lib_pets

namespace lib_pets {

// --- Pet eye -----------------------------------------------------------------------------------

void PetEye::create() {
    // m is 1 for the left eye and -1 for the right. Multiplying the horizontal scales and offsets
    // by it mirrors one set of pictures: the pupil stands at x 4 on the left and -4 on the right.
    // Any side but "right" counts as left.
    m = params.side == "right" ? -1 : 1;
    const PetRow* row = pet_row(params.id);
    // An unknown id borrows the first pet's row, so the eye can still be built.
    if (!row) row = pet_row(1);
    auto back = add_layer("back");
    auto front = add_layer("front");
    // The mask clips white, redness and pupil to the eye's shape, mirrored with the eye.
    set_density_mask(*back, kExpressionsDir + "mask-eye.png", kExpressionsDir + "mask-eye-hd.png", m);
    back->maskX = 0.5 * m;
    back->maskY = 1;

    auto white = picture(kExpressionsDir + "eye-white.png", 46, 41, back.get());
    white->xScale = m;
    items["white"] = white;
    auto red = picture(kExpressionsDir + "eye-red.png", 46, 41, back.get());
    red->xScale = m;
    items["red"] = red;

    eyes::EyeOptions o;
    o.black_image = kExpressionsDir + row->pupil.image;
    o.black_width = row->pupil.width;
    o.black_height = row->pupil.height;
    o.white_size = 50;
    o.follow_distance = 5;
    o.touch_target = params.touch_target;
    pupil = eyes::new_eye(o);
    // The pupil goes into the masked back layer, so it is cut off at the edge of the eye when it
    // looks aside. The outline and the lids are in front and are not clipped.
    back->insert(pupil);
    pupil->x = 4 * m;
    pupil->y = 1;
    // The eye widget's own white is hidden, since eye-white.png already serves as the white here.
    if (pupil->white) pupil->white->isVisible = false;
    items["pupil"] = pupil;

    auto line = picture(kExpressionsDir + "eye-line.png", 46, 41, front.get());
    line->xScale = m;
    items["line"] = line;
    // The right eye shows the left lids mirrored, also where the row names its own right ones.
    const ImageRef& half = m > 0 ? row->eyelid_half_left : row->eyelid_half_right;
    const ImageRef& closed = m > 0 ? row->eyelid_closed_left : row->eyelid_closed_right;
    auto lid_half = picture(kExpressionsDir + half.image, half.width, half.height, front.get());
    lid_half->xScale = m;
    items["eyelid_half"] = lid_half;
    auto lid_closed = picture(kExpressionsDir + closed.image, closed.width, closed.height, front.get());
    lid_closed->xScale = m;
    items["eyelid_closed"] = lid_closed;

    open();
    set_red(false);
}

void PetEye::swap_target(eyes::Follow mode, const eng::Obj& obj) {
    if (pupil) pupil->swap_target(mode, obj);
}

void PetEye::release_focus() {
    if (pupil) pupil->center_eye();
}

// Either call brings the alpha back to 1, which undoes whatever heal_red() had faded.
void PetEye::set_red(bool on) {
    if (auto* r = items.find("red")) {
        (*r)->isVisible = on;
        (*r)->alpha = 1;
    }
}

// Three calls heal an eye: the alpha goes from 1 to 0.66, 0.32 and then 0. The clamp matters,
// because the last step would give -0.02 and check_red_eyes() tests for exactly 0.
void PetEye::heal_red() {
    if (auto* r = items.find("red")) (*r)->alpha = std::max(0.0, (*r)->alpha - 0.34);
}

// Any state other than "half" or "closed" hides both lids, which leaves the eye open.
void PetEye::open(const std::string& state) {
    if (auto* h = items.find("eyelid_half")) (*h)->isVisible = state == "half";
    if (auto* c = items.find("eyelid_closed")) (*c)->isVisible = state == "closed";
}

// A blink shows the closed lid for 150 ms; calls made during that time are ignored.
void PetEye::blink() {
    if (is_blinking) return;
    auto* c = items.find("eyelid_closed");
    if (!c) return;
    is_blinking = true;
    eng::Obj lid = c->display();
    lid->isVisible = true;
    std::weak_ptr<PetEye> self = weak_of(*this);
    std::weak_ptr<eng::DisplayObject> weak_lid = lid;
    eng::rt().timers.cancel(lid->timer_slots[lib_object::kTimer]);
    lid->timer_slots[lib_object::kTimer] = eng::rt().timers.after(150, [self, weak_lid]() {
        // The lid and the eye are tested separately. The flag has to be cleared even when the lid
        // is gone, or blink() would refuse every later call.
        if (auto l = weak_lid.lock()) {
            l->isVisible = false;
            l->timer_slots.erase(lib_object::kTimer);
        }
        if (auto e = self.lock()) e->is_blinking = false;
    });
}

void PetEye::destroy() {
    // The pupil's listeners go first, whatever else is already gone.
    if (pupil) pupil->destroy();
    // Dropping the pointer lets a second destroy() skip the pupil, and swap_target() and
    // release_focus() then do nothing.
    pupil.reset();
    Object::destroy();
}

std::shared_ptr<PetEye> new_pet_eye(const PetEye::Params& params) {
    auto e = lib_object::new_object<PetEye>();
    e->params = params;
    e->create();
    return e;
}

// --- Mouth and sore throat ---------------------------------------------------------------------

namespace {
// All faces share one size and hang from the same point, so one can replace another without the
// mouth moving.
eng::Obj mouth_picture(const std::string& file, eng::Group* parent) {
    auto p = picture(kExpressionsDir + file, 40, 31, parent);
    p->anchorX = 0.5;
    p->anchorY = 0;  // hangs below its point
    return p;
}
}  // namespace

void SoreThroat::create() {
    items["throat"] = mouth_picture("mouth5.png", view.get());
    auto germs = add_layer("germs");
    // The mouth hangs from 0 to 31, so 15.5 is its middle, and 2 more puts the layer at 17.5.
    // Germs at y 7 to 12 in this layer therefore sit 24.5 to 29.5 below the top of the mouth.
    germs->y = 31.0 / 2 + 2;
    set_density_mask(*germs, kExpressionsDir + "mask-mouth5.png", kExpressionsDir + "mask-mouth5-hd.png");
    infect(2);
}

// A list in the record decides both the number and the kinds, overriding n; an empty list means no
// germs. Whatever is drawn is written back at the end, so the same patient shows the same germs
// next time. For example, a recorded 3, 0 keeps the 3, draws a new kind for the 0 and stores both.
void SoreThroat::infect(int n) {
    // Without a record a private one is made, so the code below can read and write it freely.
    if (!record) record = std::make_shared<patients::PatientRecord>();
    std::vector<int> kinds;
    if (record->throat_germs) {
        kinds = *record->throat_germs;
        n = int(kinds.size());
    }
    // create() has made the layer; an infection without it (a bare prop) makes its own.
    const lib_object::GroupEntry* layer = layers.find("germs");
    eng::GroupPtr germs = layer ? layer->get() : add_layer("germs");
    for (int i = 1; i <= n; ++i) {
        if (int(kinds.size()) < i) kinds.push_back(int(rnd(1, 6)));
        // The reference is taken after push_back, which may move the elements, and lets a redrawn
        // kind go straight into the list that is saved.
        int& kind = kinds[size_t(i - 1)];
        if (kind < 1 || kind > 6) kind = int(rnd(1, 6));  // a kind with no row is drawn anew
        ThroatGerm::Params p;
        p.id = kind;
        auto germ = new_throat_germ(p);
        items["throat_germ_" + std::to_string(i)] = germ;
        germs->insert(germ->view);
        germ->set_scale(0.35);
        // The start lies in the same range that ThroatGerm::move() uses for its targets, so the
        // first leg does not cross from outside.
        germ->view->x = double(rnd(-15, 15));
        germ->view->y = double(rnd(7, 12));
        germ->move(true);
    }
    record->throat_germs = kinds;
}

// The keys are collected before anything is destroyed, as for the ear. The record keeps its list,
// so a sore throat built from it later has its germs again.
void SoreThroat::kill_germs() {
    std::vector<std::string> keys;
    for (auto& [key, item] : items)
        if (auto p = item.as<Prop>(); p && p->name == "throat_germ") keys.push_back(key);
    for (const auto& k : keys) {
        destroy_item(k);
    }
}

// The record has to be set before create(), which already infects the throat from it.
std::shared_ptr<SoreThroat> new_sore_throat(std::shared_ptr<patients::PatientRecord> record) {
    auto s = lib_object::new_object<SoreThroat>();
    s->record = std::move(record);
    s->create();
    return s;
}

void Mouth::create() {
    const std::pair<const char*, const char*> faces[] = {{"sad", "mouth1.png"},
                                                         {"normal", "mouth2.png"},
                                                         {"happy", "mouth3.png"},
                                                         {"opened", "mouth4.png"},
                                                         {"throat", "mouth5.png"}};
    for (auto [key, file] : faces) items[key] = mouth_picture(file, view.get());
    set("normal");
}

// No expression means "normal", and a name without a picture hides every face. "throat" is the
// bare open mouth; "sore_throat" adds the germs and is built only when first asked for, since
// building it draws germs and writes them to the record.
void Mouth::set(const std::optional<std::string>& expression) {
    if (destroyed()) return;
    std::string e = expression.value_or("normal");
    if (e == "sore_throat" && !items.has("sore_throat")) {
        auto s = new_sore_throat(record);
        items["sore_throat"] = s;
        insert(s);
    }
    for (auto& [key, item] : items)
        if (item) item->isVisible = key == e;
}

// Does nothing while the sore throat has not been shown yet, because it does not exist until then.
void Mouth::heal_sore_throat() {
    if (auto* s = items.find("sore_throat"))
        if (auto st = s->as<SoreThroat>()) st->kill_germs();
}

// Gives an empty string when no face is visible, as after set() with an unknown name.
std::string Mouth::shown() const {
    for (auto& [key, item] : items)
        if (item && item->isVisible) return key;
    return "";
}

std::shared_ptr<Mouth> new_mouth(std::shared_ptr<patients::PatientRecord> record) {
    auto mo = lib_object::new_object<Mouth>();
    mo->record = std::move(record);
    mo->create();
    return mo;
}

// --- Patient character -------------------------------------------------------------------------

eng::Obj Character::add_image(const ImagePart& def, const std::string& dir) {
    // No parent is given, so the caller decides on the layer and on the place within it.
    auto o = picture(dir + def.image, def.width, def.height);
    o->anchorX = def.anchor_x;
    o->anchorY = def.anchor_y;
    o->x = def.x;
    o->y = def.y;
    o->rotation = def.rotation;
    return o;
}

// data and params must be set beforehand. With head_only the tail, paws, body, head shadow and
// raised paw are left out, so code that looks up those items must expect them to be missing.
void Character::create() {
    const PetRow& row = *data;
    const std::string& dir = row.images_dir;
    auto back = add_layer("back");
    auto front = add_layer("front");
    add_layer("overlay");
    const bool full = !params->head_only;

    auto put = [&](const std::string& key, const ImagePart& def, eng::Group* parent) {
        auto o = add_image(def, dir);
        parent->insert(o);
        items[key] = o;
        return o;
    };
    if (full) {
        put("tail", row.tail, back.get());
        for (auto [key, def] : {std::pair<const char*, const ImagePart*>{"paw_left", &row.paw_left},
                                std::pair<const char*, const ImagePart*>{"paw_right", &row.paw_right}}) {
            auto g = add_group(key, "back");
            auto paw = put(key, *def, g.get());
            // The paw turns about its shoulder: the group stands there.
            g->x = paw->x;
            // The picture's x has moved to the group, so it is zeroed to keep the paw in the same
            // place: -20 on the picture becomes -20 on the group and 0 inside it. The y stays on
            // the picture.
            paw->x = 0;
        }
        put("body", row.body, back.get());
    }
    auto head = add_group("head", "front");
    if (full) {
        auto shadow = add_image(row.head_shadow, dir);
        // Index 0 puts the shadow beneath everything already in the back layer. The raised arm is
        // inserted there later and so ends up below the shadow.
        back->insert(0, shadow);
        items["head_shadow"] = shadow;
    }
    put("head", row.head, head.get());
    put("eyebrows", row.eyebrows, head.get());
    for (auto [key, side, point] :
         {std::tuple<const char*, const char*, eng::Point>{"eye_left", "left", row.eye_left},
          std::tuple<const char*, const char*, eng::Point>{"eye_right", "right", row.eye_right}}) {
        PetEye::Params p;
        p.id = id;
        p.side = side;
        p.touch_target = params->eyes_target;
        auto eye = new_pet_eye(p);
        head->insert(eye->view);
        eye->view->x = point.x;
        eye->view->y = point.y;
        items[key] = eye;
    }
    // The mouth shares the character's record, so the throat germs it draws are stored with the
    // patient.
    auto mo = new_mouth(params);
    head->insert(mo->view);
    mo->view->x = row.mouth.x;
    mo->view->y = row.mouth.y;
    items["mouth"] = mo;
    if (full) {
        auto arm = add_image(row.paw_hi5_arm, dir);
        back->insert(0, arm);
        // Both parts of the raised paw start hidden: the arm behind the body, the paw itself in
        // the front layer.
        arm->isVisible = false;
        items["paw_hi5_arm"] = arm;
        auto paw = add_image(row.paw_hi5, dir);
        front->insert(paw);
        paw->isVisible = false;
        items["paw_hi5"] = paw;
    }
}

// Gives null both for a missing key and for an item that is not an eye, so callers have to test
// the result.
std::shared_ptr<PetEye> Character::eye(const std::string& key) {
    auto* e = items.find(key);
    return e ? e->as<PetEye>() : nullptr;
}

std::shared_ptr<Mouth> Character::mouth() {
    auto* m = items.find("mouth");
    return m ? m->as<Mouth>() : nullptr;
}

void Character::swap_eyes_target(eyes::Follow mode, const eng::Obj& obj) {
    for (const char* k : {"eye_left", "eye_right"})
        if (auto e = eye(k)) e->swap_target(mode, obj);
}

void Character::release_eyes() {
    for (const char* k : {"eye_left", "eye_right"})
        if (auto e = eye(k)) e->release_focus();
}

void Character::blink() {
    for (const char* k : {"eye_left", "eye_right"})
        if (auto e = eye(k)) e->blink();
}

// Each blink sets the timer for the next one, 2 to 3 seconds later. Cancelling first keeps a
// repeated start from running two chains side by side.
void Character::start_blinking(bool on) {
    cancel_timer("blinking");
    if (!on || destroyed()) return;
    timers["blinking"] = eng::rt().timers.after(double(rnd(2000, 3000)), later([](Character& c) {
                                                    // The fired timer is forgotten before
                                                    // start_blinking() runs again, which would otherwise
                                                    // try to cancel it.
                                                    c.timers.erase("blinking");
                                                    c.blink();
                                                    c.start_blinking(true);
                                                }));
}

void Character::set_eyes(const std::string& state) {
    for (const char* k : {"eye_left", "eye_right"})
        if (auto e = eye(k)) e->open(state);
}

// The request is compared as given, so no expression and "normal" count as different although they
// show the same face. Repeating the current one does nothing and plays no sound. The opening sound
// also needs sound_channel to be 0.
void Character::set_mouth(const std::optional<std::string>& expression, bool silent) {
    if (expression == mouth_expression || destroyed()) return;
    if (auto mo = mouth()) mo->set(expression);
    mouth_expression = expression;
    if (expression == "opened" && !silent && sound_channel == 0) play_sound("open_mouth");
}

void Character::set_tears(bool) {}

void Character::set_red_eyes(bool on) {
    for (const char* k : {"eye_left", "eye_right"})
        if (auto e = eye(k)) e->set_red(on);
}

void Character::heal_red_eyes(const std::string& eye_key) {
    if (auto e = eye(eye_key)) e->heal_red();  // any other key: nothing to heal
}

// Looks at the alpha and not at visibility: redness that is merely hidden by set_red(false) has
// alpha 1 and does not count as healed. A missing eye gives false as well.
bool Character::check_red_eyes() {
    for (const char* k : {"eye_left", "eye_right"}) {
        auto e = eye(k);
        auto* red = e ? e->items.find("red") : nullptr;
        if (!red || (*red)->alpha != 0) return false;
    }
    return true;
}

void Character::drop_fever(double ms) {
    auto* f = items.find("fever");
    if (!f) return;
    // The pulse must end before the scale is reset and the fade starts, or it would go on changing
    // the size. The glow stays among the items at alpha 0.
    eng::Obj glow = f->display();
    ui_effects::Params stop;
    stop.action = "stop";
    ui_effects::bounce(glow, stop);  // the pulse, in the glow's default slot; scales back to 1
    glow->xScale = glow->yScale = 1;
    // Clears an earlier fade from this slot, so calling this twice does not leave two tweens
    // working on the alpha.
    eng::tween::cancel_slot(*glow, lib_object::kTransition);
    glow->tween_slots[lib_object::kTransition] = eng::tween::to(glow, {{"alpha", 0}}, ms);
}

// ear is the key of the item; an item under that key that is not an infected ear is left alone.
void Character::heal_ear_infection(const std::string& ear) {
    auto* e = items.find(ear);
    if (!e) return;  // no such ear: nothing to heal
    if (auto infected = e->as<InfectedEar>()) infected->kill_germs();
}

void Character::heal_sore_throat() {
    if (auto mo = mouth()) mo->heal_sore_throat();
}

// Applies the record's starting state to the finished parts, so it has to follow create(). Unset
// eyes become an empty state, which means open.
void Character::init() {
    start_blinking(params->blinking);
    set_eyes(params->eyes.value_or(""));
    set_mouth(params->mouth);
    set_tears(params->tears);
}

// Gives nullptr when the record has no disease_id or its id has no row; a disease_id of 0 is
// accepted. A drawn id stays on the character and is not written to the record. The order at the
// end matters: create() builds the parts, init() sets their state, and the disease is applied
// last.
std::shared_ptr<Character> new_character(std::shared_ptr<patients::PatientRecord> params) {
    if (!params) params = std::make_shared<patients::PatientRecord>();
    auto c = lib_object::new_object<Character>();
    c->params = params;
    c->id = params->id ? *params->id : int(rnd(1, cnt_characters));
    c->disease_id = params->disease_id.value_or(0);
    c->data = pet_row(c->id);
    if (!c->data || !params->disease_id) {
        c->destroy();
        return nullptr;
    }
    c->kind = c->data->kind;
    c->create();
    c->init();
    c->set_disease(c->disease_id);
    return c;
}

}  // namespace lib_pets
