/*
 * Runs a four-step fever treatment: a thermometer put to the mouth, an ice pack laid on the
 * forehead, drops for both eyes, then a syrup picked from a shelf and drunk from a spoon. Each
 * step caches its aim point in content coordinates, makes a tool and hangs lambdas on its drag
 * callbacks; these test the distance to that point and chain the animations that end in
 * finish_step or finish_treatment. The temperature gauge outlives its step: it is made in step 1
 * under the item key "scale", and step 2 lowers it and removes it.
 */
#include "treatments/scene_fever.hpp"

#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"
#include "frame/sounds.hpp"
#include "frame/ui_effects.hpp"
#include "frame/utils.hpp"

namespace scene_fever {

using treatments::DragTool;

namespace {

// Picture names and the mask name are appended straight to this, so the trailing slash is needed.
const std::string kDir = "images/fever/";

// Files the picture under its key in the object's items even when it is drawn inside a subgroup.
// That is how item() finds "column" although its parent is the "fill" group.
eng::Obj image(lib_object::Object& o, const std::string& key, const std::string& file, double w, double h,
               eng::Group* parent = nullptr) {
    auto img = utils::picture(kDir + file, w, h, parent ? parent : o.view.get());
    o.items[key] = img;
    return img;
}

// Gives null for an unknown key, so callers test the result before touching the picture.
eng::Obj item(const lib_object::Object& o, const std::string& key) {
    const lib_object::Item* it = o.items.find(key);
    return it ? it->display() : nullptr;
}

// A move of a tool so that its working point lands on a content point.
void move_point_to(DragTool& tool, eng::Point target, double ms, std::function<void()> then) {
    // The view's x and y live in its parent's coordinates, so both points are converted there and
    // the view is shifted by their difference. With an unscaled parent, a working point at (100,
    // 200) and a target at (130, 180), the view moves by +30 and -20, wherever the working point
    // lies on the tool.
    eng::Point p = tool.point();
    eng::Point d = tool.view->parent() ? tool.view->parent()->content_to_local(target) : target;
    eng::Point q = tool.view->parent() ? tool.view->parent()->content_to_local(p) : p;
    // A move still running would go on writing x and y against the new one.
    tool.cancel_transition();
    tool.transition() = eng::tween::to(tool.view, {{"x", tool.view->x + d.x - q.x}, {"y", tool.view->y + d.y - q.y}},
                                       ms, 0, "", std::move(then));
}

}  // namespace

const std::vector<SyrupRow>& syrups_def() {
    // Row order is the syrup id: the shelf numbers its bottles from 1 in this order and
    // Spoon::create reads row id - 1, so a bottle and its spoon picture must stay in the same row.
    static const std::vector<SyrupRow> rows = {
        {"syrup1.png", 66, 117, -69, -122, "spoon1.png"}, {"syrup2.png", 66, 117, 66, -122, "spoon2.png"},
        {"syrup3.png", 66, 117, -69, 18, "spoon3.png"},   {"syrup4.png", 66, 117, 66, 18, "spoon4.png"},
        {"syrup5.png", 66, 117, -69, 158, "spoon5.png"},  {"syrup6.png", 81, 117, 59, 158, "spoon6.png"},
    };
    return rows;
}

// --- Tools -----------------------------------------------------------------------------------------

void Thermometer::create() {
    image(*this, "normal", "thermometer21.png", 52, 85);
    image(*this, "inserted", "thermometer22.png", 52, 85);
    pinpoint_x = -18;
    pinpoint_y = -42;
    margins = {26, 26, 42, 42};
    enable(false);
    set_mode(Mode::Normal);
}

// Both pictures stay loaded and exactly one is shown, so changing the mode never rebuilds the tool
// or disturbs its position.
void Thermometer::set_mode(Mode m) {
    mode = m;
    if (eng::Obj n = item(*this, "normal")) n->isVisible = mode == Mode::Normal;
    if (eng::Obj i = item(*this, "inserted")) i->isVisible = mode == Mode::Inserted;
}

void IcePack::create() {
    image(*this, "image", "ice-pack.png", 58, 43);
    margins = {29, 29, 22, 22};
    enable(false);
}

void EyeDrops::create() {
    // Anchored at an edge instead of its middle, the bottle tilts about the tool's origin. The
    // drop starts at 0,0 as well, so it leaves from the same spot however far the bottle has
    // turned.
    if (auto b = image(*this, "bottle", "eye-drops.png", 43, 89)) b->anchorY = 0;
    margins = {22, 22, 45, 45};
}

eng::Obj EyeDrops::bottle() const { return item(*this, "bottle"); }
eng::Obj EyeDrops::drop_image() const { return item(*this, "drop"); }

// Tilts the bottle on a press and rights it on a release. The finished tilt leaves its entry in
// transitions, which is why the tween is asked whether it is alive instead of the key being looked
// up. A press while the bottle is still turning back is ignored. The target and is_pouring are
// cleared once the bottle is upright again, just before the callback runs.
void EyeDrops::pour(bool on, std::function<void()> callback) {
    eng::Obj b = bottle();
    if (!b) return;
    auto it = transitions.find("pour");
    const bool turning = it != transitions.end() && eng::tween::tween_alive(it->second);
    if (on) {
        if (turning || is_pouring) return;
        is_pouring = true;
        transitions["pour"] = eng::tween::to(b, {{"rotation", -135}}, 100);
        return;
    }
    // A release during the tilt turns the bottle back from where it stands, so it never stays
    // tilted and the release is never lost.
    if (turning) eng::tween::cancel(it->second);
    transitions["pour"] = eng::tween::to(b, {{"rotation", 0}}, 100, 0, "", later([callback](EyeDrops& me) {
                                             me.transitions.erase("pour");
                                             me.tgt.reset();
                                             me.is_pouring = false;
                                             if (callback) callback();
                                         }));
}

// Called on each drag move over an eye, so a live timer means there is nothing to do. The first
// drop starts at once without waiting for the timer. One drop takes 350 + 100 = 450 ms, which fits
// into the 750 ms interval, so a drop lands before the next one reuses its picture.
void EyeDrops::start_dropping() {
    if (timers.count("drops") && eng::rt().timers.alive(timers["drops"])) return;
    drop();
    timers["drops"] = eng::rt().timers.after(750, later([](EyeDrops& me, const eng::TimerEvent&) { me.drop(); }), 0);
}

// Stops the timer and the drop in flight. A drop cut off here never reaches drop_callback, so it
// does not count for the eye.
void EyeDrops::cancel_dropping() {
    cancel_timer("drops");
    timers.erase("drops");
    cancel_transition("drop");
    transitions.erase("drop");
    if (eng::Obj d = drop_image()) d->isVisible = false;
}

// One picture serves for each drop: it is made on first use, then reset to the origin at a
// hundredth of its size. It swells for 350 ms, falls 15 units in 100 ms, is hidden, and then
// drop_callback reports the landing.
void EyeDrops::drop() {
    eng::Obj d = drop_image();
    if (!d) {
        auto img = image(*this, "drop", "eye-drop.png", 13, 19);
        if (!img) return;
        img->anchorY = 0;
        d = img;
    }
    cancel_transition("drop");
    d->x = 0;
    d->y = 0;
    d->xScale = d->yScale = 0.01;
    d->isVisible = true;
    d->to_front();
    transitions["drop"] = eng::tween::to(d, {{"xScale", 1}, {"yScale", 1}}, 350, 0, "", later([](EyeDrops& me) {
                                             me.transitions["drop"] =
                                                 eng::tween::to(me.drop_image(), {{"y", 15}}, 100, 0, "inQuad",
                                                                me.later([](EyeDrops& me2) {
                                                                    me2.transitions.erase("drop");
                                                                    if (eng::Obj d2 = me2.drop_image())
                                                                        d2->isVisible = false;
                                                                    if (me2.drop_callback) me2.drop_callback();
                                                                }));
                                         }));
}

void Spoon::create() {
    // The id must be set before create() runs, because it picks the picture here. It is clamped to
    // the table: 0 gives row 0 and 9 gives row 5.
    const SyrupRow& row = syrups_def()[size_t(std::clamp(id, 1, 6) - 1)];
    if (auto e = image(*this, "empty", "spoon0.png", 131, 26)) e->xScale = -1;
    if (auto f = image(*this, "full", row.spoon, 131, 26)) f->xScale = -1;
    pinpoint_x = -50;
    pinpoint_y = -5;
    margins = {66, 66, 13, 13};
    enable(false);
    set_full(true);
}

eng::Obj Spoon::full() const { return item(*this, "full"); }

// Refilling also restores the alpha, since drinking fades the syrup picture to 0.
void Spoon::set_full(bool on) {
    is_full = on;
    if (eng::Obj f = full()) {
        f->isVisible = is_full;
        if (is_full) f->alpha = 1;
    }
}

// Drinking can be broken off and taken up again. Stopping cancels the fade but keeps the alpha
// reached, and is_full stays true until a fade has run to its end.
void Spoon::drink(bool on, std::function<void()> callback) {
    eng::Obj f = full();
    if (!f) return;
    if (!on) {
        cancel_transition("drink");
        transitions.erase("drink");
        cancel_sound();
        is_drinking = false;
        return;
    }
    if (!is_full || is_drinking) return;
    is_drinking = true;
    play_sound("syrup");
    // The time is scaled by what is left, so the syrup sinks at an even speed: a spoon taken away
    // at alpha 0.4 needs another 400 ms, not a full second.
    transitions["drink"] = eng::tween::to(f, {{"alpha", 0}}, 1000 * f->alpha, 0, "", later([callback](Spoon& me) {
                                              me.transitions.erase("drink");
                                              me.set_full(false);
                                              me.cancel_sound();
                                              me.is_drinking = false;
                                              if (callback) callback();
                                          }));
}

void TemperatureGauge::create() {
    image(*this, "bottom", "thermometer11.png", 61, 288);
    // The group is added between the bottom and the scale pictures so that the column is drawn
    // over the one and under the other. The mask sits on the group and not on the column, so it
    // stays still while the column slides behind it.
    auto g = add_group("fill");
    if (auto c = image(*this, "column", "thermometer13.png", 46, 274, g.get())) c->y = kStart;
    utils::ThumbMaskOptions mo;
    mo.offset_x = 1;
    mo.offset_y = -2;
    utils::set_thumb_mask(*g, kDir + "mask-thermometer11", mo);
    image(*this, "scale", "thermometer12.png", 61, 288);
}

eng::Obj TemperatureGauge::column() const { return item(*this, "column"); }

namespace {
// Measuring and cooling share the "fill" transition, so a new move replaces one still running.
void column_to(TemperatureGauge& g, double y, double ms, std::function<void()> then) {
    g.cancel_transition("fill");
    g.transitions["fill"] = eng::tween::to(g.column(), {{"y", y}}, ms, 0, "outQuad", std::move(then));
}
}  // namespace

// Moves the column to a y between 50 and 70; drop_temperature uses 140 to 160. As y grows
// downwards, the smaller value is the higher reading, and the two ranges do not overlap, so
// cooling after a measurement is always a visible fall.
void TemperatureGauge::measure(std::function<void()> callback) {
    const double y = double(eng::rt().random.range(50, 70));
    column_to(*this, y, 2000, std::move(callback));
}

void TemperatureGauge::drop_temperature(double ms, std::function<void()> callback) {
    const double y = double(eng::rt().random.range(140, 160));
    column_to(*this, y, ms, std::move(callback));
}

void SyrupShelf::create() {
    // The background swallows touches so that they do not reach what lies behind the shelf,
    // including those a bottle turns down while the shelf is disabled.
    if (auto bg = image(*this, "bg", "bg-syrup.png", 360, 704))
        bg->add_touch_listener([](eng::TouchEvent&) { return true; });
    int n = 0;
    for (const SyrupRow& row : syrups_def()) {
        ++n;
        auto b = image(*this, "syrup_" + std::to_string(n), row.bottle, row.width, row.height);
        if (!b) continue;
        b->x = row.x;
        b->y = row.y;
        b->fields.set("id", n);
        // The listener is kept by the bottle itself; a shared pointer in it would make the bottle
        // own itself and never be freed.
        std::weak_ptr<eng::DisplayObject> wb = b;
        b->add_touch_listener(later([wb](SyrupShelf& me, eng::TouchEvent& e) {
            auto bottle = wb.lock();
            return bottle ? me.bottle_touch(bottle, e) : false;
        }));
    }
}

// A pick is a press and release that both belong to the same bottle: the press takes the focus for
// that touch id, and later phases without it are refused. A cancelled touch gives the focus back
// and picks nothing.
bool SyrupShelf::bottle_touch(const eng::Obj& b, eng::TouchEvent& e) {
    auto& st = eng::stage();
    if (e.phase == eng::TouchPhase::Began) {
        if (!tool_enabled()) return false;  // the background takes it
        st.set_focus(b, e.id);
        b->isFocus = true;
        return true;
    }
    if (!b->isFocus) return false;
    if (e.phase == eng::TouchPhase::Ended || e.phase == eng::TouchPhase::Cancelled) {
        st.set_focus(nullptr, e.id);
        b->isFocus = false;
        if (e.phase == eng::TouchPhase::Ended && tool_enabled()) {
            // Disabled before the bounce starts, so one syrup is picked at most. If two bottles
            // are held by two fingers, the second release finds the shelf disabled and just drops
            // its focus.
            enable(false);
            sounds::play_sound("syrup_select");
            const int id = b->fields["id"].as_int();
            ui_effects::bounce(b, ui_effects::press_bounce(lib_object::kTransition, later([id](SyrupShelf& me) {
                                                               if (me.callback) me.callback(id);
                                                           })));
        }
    }
    return true;
}

std::shared_ptr<Thermometer> new_thermometer() { return lib_object::new_created<Thermometer>(); }
std::shared_ptr<IcePack> new_ice_pack() { return lib_object::new_created<IcePack>(); }
std::shared_ptr<EyeDrops> new_eye_drops() { return lib_object::new_created<EyeDrops>(); }
// Built by hand instead of with new_created, because create() already needs the id to choose the
// spoon picture.
std::shared_ptr<Spoon> new_spoon(int id) {
    auto t = lib_object::new_object<Spoon>();
    t->id = id;
    t->create();
    return t;
}
std::shared_ptr<TemperatureGauge> new_temperature_gauge() { return lib_object::new_created<TemperatureGauge>(); }
std::shared_ptr<SyrupShelf> new_syrup_shelf(std::function<void(int)> callback) {
    auto s = lib_object::new_object<SyrupShelf>();
    s->callback = std::move(callback);
    s->create();
    return s;
}

// --- The scene ---------------------------------------------------------------------------------------

FeverScene::FeverScene()
    : TreatmentScene({"scene_fever",
                      kDir,
                      "FEVER",
                      {{"button_thermo", "thermometer", "thermometer"},
                       {"button_icepack", "ice-pack", "icepack"},
                       {"button_eyedrops", "eye-drops", "eyedrops"},
                       {"button_syrup", "syrup", "spoon"}},
                      true}) {}

// Looks the part up among the patient's groups or its items, as the flag says, and turns a local
// offset into content coordinates. The fallback also serves when a patient is there but lacks the
// part; there the offset is added unscaled, so {0, -130} lands at scr.cy - 170.
eng::Point FeverScene::pet_point(const std::string& part, bool group, eng::Point local) const {
    auto pet = patient();
    eng::Obj o;
    if (pet) {
        if (group) {
            if (lib_object::GroupEntry* g = pet->groups.find(part)) o = g->get();
        } else if (const lib_object::Item* it = pet->items.find(part)) {
            o = it->display();
        }
    }
    // Without a patient the tools still work, aimed at where its head would be.
    if (!o) return {scr.cx - 15 + local.x, scr.cy - 40 + local.y};
    return o->local_to_content(local);
}

void FeverScene::set_mouth(const std::string& m, bool silent) {
    if (auto pet = patient()) pet->set_mouth(m, silent);
}

void FeverScene::create_step(int step) {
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

// Step 4 has no case here, since its shelf and spoon are removed by their own callbacks. The
// default calls then() unchecked, so a step without a case needs a non-empty callback.
void FeverScene::remove_step(int step, std::function<void()> then) {
    switch (step) {
        case 1:
            return remove_thermomether(std::move(then));
        case 2:
            return remove_icepack(std::move(then));
        case 3:
            remove_eyedrops(std::move(then));
            if (auto bar = game->progress_bar()) bar->show(false);
            return;
        default:
            return then();
    }
}

void FeverScene::before_back() {
    if (auto t = item_as<Thermometer>("thermometer")) t->set_mode(Thermometer::Mode::Normal);
}

void FeverScene::create_step_1() {
    // Taken once as the step starts. The callbacks compare against this stored point and do not
    // follow the mouth if the pet moves later.
    mouth_point = pet_point("mouth", false, {0, 0});
    auto t = new_thermometer();
    t->began_callback = [this](DragTool& d) { tool_began(d); };
    t->moved_callback = [this](DragTool& d) { set_mouth(d.within(mouth_point, 30) ? "opened" : "sad"); };
    t->ended_callback = [this](DragTool& d) {
        auto& th = static_cast<Thermometer&>(d);
        // A miss leaves the thermometer enabled for another try. A hit disables it, so it cannot
        // be dragged off during the 150 ms move to the mouth or the measurement; the step finishes
        // when the gauge has stopped rising.
        const bool hit = th.within(mouth_point, 30);
        tool_ended(hit);
        if (!hit) return;
        th.enable(false);
        move_point_to(th, mouth_point, 150, guard(th.later([this](Thermometer& t) {
                          // The tool may have begun its exit during the 150 ms move; going on
                          // would insert it and finish the step anyway.
                          if (t.leaving) return;
                          sounds::play_sound("thermometer_in");
                          t.set_mode(Thermometer::Mode::Inserted);
                          set_mouth("sad");
                          treatments::shake_tail(patient().get());
                          measure_temp(guard([this] {
                              game->start_finish_particles(mouth_point);
                              game->finish_step();
                          }));
                      })));
    };
    enter_tool("thermometer", t);
}

// Reuses a gauge that is already there, otherwise makes one near the right edge in the front
// layer. It is shrunk to a hundredth, pops up through five bounces of 300 ms in total, and only
// then does the column rise for 2000 ms. The gauge stays afterwards because step 2 needs it.
void FeverScene::measure_temp(std::function<void()> callback) {
    auto g = item_as<TemperatureGauge>("scale");
    if (!g) {
        g = new_temperature_gauge();
        game->items["scale"] = g;
        if (lib_object::GroupEntry* front = game->layers.find("front")) front->get()->insert(g->view);
        g->view->x = scr.R - 50;
        g->view->y = scr.cy;
    }
    g->view->xScale *= 0.01;
    g->view->yScale *= 0.01;
    sounds::play_sound("temp_up");
    ui_effects::Params p;
    p.name = lib_object::kTransition;
    p.times = {100, 50, 50, 50, 50};
    p.scales = {1.1, 0.9, 1.05, 0.95, 1};
    p.callback = guard(g->later([this, callback](TemperatureGauge& gauge) {
        gauge.measure(guard([this, callback] {
            log("measure complete");
            if (callback) callback();
        }));
    }));
    ui_effects::bounce(g->view, p);
}

void FeverScene::remove_scale() {
    auto g = item_as<TemperatureGauge>("scale");
    if (!g) return;
    ui_effects::Params p;
    p.name = lib_object::kTransition;
    p.times = {300, 200, 100};
    p.scales = {1, 1.1, 0.01};
    p.callback = guard([this] {
        // The gauge is looked up again because the bounce ends later, when the item may already be
        // gone.
        if (auto g = item_as<TemperatureGauge>("scale")) g->view->isVisible = false;
        game->destroy_item("scale");
    });
    ui_effects::bounce(g->view, p);
}

void FeverScene::create_step_2() {
    // The offset is given in the head group's own coordinates, 130 units above its origin, so it
    // follows the group's scale.
    forehead_point = pet_point("head", true, {0, -130});
    auto t = new_ice_pack();
    t->began_callback = [this](DragTool& d) { tool_began(d); };
    t->ended_callback = [this](DragTool& d) {
        const bool hit = d.within(forehead_point, 30);
        tool_ended(hit);
        if (!hit) return;
        d.enable(false);
        move_point_to(d, forehead_point, 150, guard(d.later([this](DragTool& pack) {
                          if (pack.leaving) return;
                          sounds::play_sound("icepack");
                          treatments::shake_tail(patient().get());
                          // The pet's fever and the gauge both get 2000 ms, so they go down
                          // together.
                          if (auto pet = patient()) pet->drop_fever(2000);
                          sounds::play_sound("temp_down");
                          auto done = guard([this] {
                              log("drop_temperature complete");
                              game->start_finish_particles(forehead_point);
                              remove_scale();
                              game->finish_step();
                          });
                          // The ending hangs on the gauge's fall when there is one. Without a
                          // gauge it runs at once, so the step cannot get stuck.
                          if (auto g = item_as<TemperatureGauge>("scale"))
                              g->drop_temperature(2000, done);
                          else
                              done();
                      })));
    };
    treatments::EntryOptions o;
    o.x = 240;
    enter_tool("icepack", t, o);
}

void FeverScene::create_step_3() {
    eye_targets.clear();
    for (const char* name : {"eye_left", "eye_right"}) {
        eng::Point p = pet_point(name, false, {0, 0});
        // The aim is 15 above the eye, the distance a drop falls, so a drop released there comes
        // down on the eye.
        eye_targets.push_back({name, p.x, p.y - 15, 0, false});
    }
    drops_progress = 0;
    if (auto bar = game->progress_bar()) {
        bar->set(0);
        bar->show(true);
    }
    auto t = new_eye_drops();
    // The callback is stored in the tool itself, so it holds a weak pointer; a shared one would
    // keep the tool alive for ever.
    std::weak_ptr<EyeDrops> wt = t;
    t->drop_callback = guard([this, wt] {
        if (auto t = wt.lock()) on_drop(*t);
    });
    t->began_callback = [this](DragTool& d) {
        tool_began(d);
        static_cast<EyeDrops&>(d).pour(true);
    };
    t->moved_callback = [this](DragTool& d) {
        auto& e = static_cast<EyeDrops&>(d);
        // Targets are numbered from 1 in e.tgt. Coming within 20 of an eye starts the drops and
        // records its number; moving away from the recorded eye stops them. The number is set
        // after the first drop starts but well before it lands, which is when on_drop reads it.
        for (size_t i = 0; i < eye_targets.size(); ++i) {
            const int n = int(i) + 1;
            if (e.within({eye_targets[i].x, eye_targets[i].y}, 20)) {
                e.start_dropping();
                e.tgt = n;
                break;
            }
            if (e.tgt == n) e.cancel_dropping();
        }
    };
    t->ended_callback = [this](DragTool& d) {
        auto& e = static_cast<EyeDrops&>(d);
        if (game) game->look_at(nullptr);
        e.cancel_dropping();
        // Success is judged once the bottle is upright. With a patient the pet's own eyes decide;
        // without one each eye needs three counted drops. Otherwise the tool stays and the hints
        // start again.
        e.pour(false, guard([this] {
                   auto pet = patient();
                   if (pet && pet->check_red_eyes()) {
                       remove_eyedrops({});
                       game->finish_step();
                   } else if (!pet && eye_targets.size() == 2 && eye_targets[0].progress >= 3 &&
                              eye_targets[1].progress >= 3) {
                       remove_eyedrops({});
                       game->finish_step();
                   } else {
                       game->start_hints(true);
                   }
               }));
    };
    enter_tool("eyedrops", t);
}

void FeverScene::on_drop(EyeDrops& tool) {
    sounds::play_sound("drop");
    if (tool.tgt && *tool.tgt >= 1 && *tool.tgt <= int(eye_targets.size())) {
        EyeTarget& eye = eye_targets[size_t(*tool.tgt - 1)];
        if (auto pet = patient()) pet->heal_red_eyes(eye.name);
        // Three drops count for each eye, each worth a sixth of the bar. Three on the left and one
        // on the right give 50 + 16.7 = 66.7; a fourth on the left adds nothing, so the bar cannot
        // be filled from one eye.
        if (eye.progress < 3) {
            ++eye.progress;
            drops_progress += 100.0 / 6;
            if (auto bar = game->progress_bar()) bar->set(drops_progress);
            if (eye.progress == 3 && !eye.sound_played) {
                eye.sound_played = true;
                game->start_finish_particles(eng::Point{eye.x, eye.y});
            }
        }
    }
    treatments::shake_tail(patient().get());
}

void FeverScene::create_step_4() {
    spoon_point = pet_point("mouth", false, {0, 10});
    // The pick arrives after the bottle's bounce, so the scene is held weakly and the game is
    // checked before use. The spoon is made only after the shelf has left, and the chosen id
    // travels along in the lambdas.
    auto shelf = new_syrup_shelf([this, ws = weak_from_this()](int id) {
        auto s = ws.lock();
        if (!s || !game || game->destroyed()) return;
        log("selected syrup: " + std::to_string(id));
        remove_syrup_shelf(guard([this, id] { make_spoon(id); }));
    });
    treatments::EntryOptions o;
    o.x = scr.cx;
    o.y = scr.cy;
    o.hints = false;
    enter_tool("syrup_shelf", shelf, o);
}

void FeverScene::make_spoon(int id) {
    auto s = new_spoon(id);
    s->began_callback = [this](DragTool& d) { tool_began(d); };
    s->moved_callback = [this](DragTool& d) {
        auto& sp = static_cast<Spoon&>(d);
        if (!sp.is_full) return;
        const eng::Point p = sp.point();
        // The spoon has to come from below: y grows downwards, so its working point must lie under
        // the mouth point as well as within 20 of it. Repeated moves there are harmless, as
        // drink() ignores a call while it is drinking.
        if (sp.within(spoon_point, 20) && p.y > spoon_point.y) {
            set_mouth("opened");
            sp.drink(true, guard([this] {
                         log("syrup drank");
                         cheer_patient();
                         game->start_finish_particles();
                     }));
        } else {
            set_mouth("sad");
            sp.drink(false);
        }
    };
    s->ended_callback = [this](DragTool& d) {
        auto& sp = static_cast<Spoon&>(d);
        if (game) game->look_at(nullptr);
        // An empty spoon wins the treatment, but not before the player lets go. Released with
        // syrup left, it stops drinking and keeps its remaining amount for the next try.
        if (!sp.is_full) {
            remove_spoon(guard([this] {
                game_won = true;
                game->finish_treatment();
            }));
        } else {
            set_mouth("sad");
            sp.drink(false);
            game->start_hints(true);
        }
    };
    enter_tool("spoon", s);
}

// --- Tool exits --------------------------------------------------------------------------------------

void FeverScene::remove_thermomether(std::function<void()> callback) {
    treatments::ExitPlan p;
    p.at_once = [this] {
        set_mouth("opened", true);
        if (auto t = item_as<Thermometer>("thermometer")) t->set_mode(Thermometer::Mode::Normal);
        sounds::play_sound("thermometer_in");
    };
    p.nudge = eng::Point{10, 20};
    p.between = [this] {
        set_mouth("sad");
        sounds::play_sound("woosh_out");
    };
    remove_tool("thermometer", p, std::move(callback));
}

void FeverScene::remove_icepack(std::function<void()> callback) {
    treatments::ExitPlan p;
    p.nudge = eng::Point{0, -20};
    remove_tool("icepack", p, std::move(callback));
}

void FeverScene::remove_eyedrops(std::function<void()> callback) {
    treatments::ExitPlan p;
    p.nudge.reset();
    remove_tool("eyedrops", p, std::move(callback));
}

void FeverScene::remove_syrup_shelf(std::function<void()> callback) {
    treatments::ExitPlan p;
    p.nudge = eng::Point{5, 0};
    p.away_dx = -2 * scr.W;
    // The callback goes through the steps display when there is one, so the spoon waits for it to
    // show. Without a display it is called directly, if it is set.
    remove_tool("syrup_shelf", p, guard([this, callback] {
                    if (auto sd = game->steps_display())
                        sd->show(callback);
                    else if (callback)
                        callback();
                }));
}

void FeverScene::remove_spoon(std::function<void()> callback) {
    treatments::ExitPlan p;
    p.nudge = eng::Point{5, 0};
    remove_tool("spoon", p, std::move(callback));
}

void register_scene() {
    // The scene must be owned by a shared pointer: create_step_4 uses weak_from_this, which would
    // otherwise be empty and make the shelf ignore the picked syrup.
    eng::scenes().register_scene("scene_fever", [] { return std::make_shared<FeverScene>(); });
}

}  // namespace scene_fever
