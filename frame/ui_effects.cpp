/*
 * Animates display objects by scale, position, alpha and rotation. The bounce functions check
 * their lists and run them as a chain of tweens, each one starting the next when it completes. The
 * rotation wobble exists in two forms: shake steps itself with a timer and keeps its progress in a
 * ShakeRun, while add_shake_effect only stores a record that start_shake and stop_shake work from.
 * Running tweens and timers are kept under names in the object's own slots, so starting or
 * stopping an effect has to use the same name to reach the earlier one.
 */
#include "frame/ui_effects.hpp"

#include <map>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/tween.hpp"
#include "frame/globals.hpp"

namespace ui_effects {

namespace {

using eng::Obj;

// This module prints without the time stamp of the other modules' debug lines.
void say(const std::string& m) {
    if (frame::debug_on()) eng::print("UI EFFECTS: " + m);
}

bool check(const Obj& obj, bool has_params) {
    if (!obj) {
        say("No object!");
        return false;
    }
    if (!has_params) {
        say("No parameters provided!");
        return false;
    }
    return true;
}

// Goes through a zero-delay timer, so the callback runs after the calling code has returned. An
// empty function schedules nothing.
void later(const std::function<void()>& fn) {
    if (fn) eng::rt().timers.after(0, fn);
}

// Cancels the tween and forgets its id; a name that is not in use is ignored.
void cancel_tween_slot(eng::DisplayObject& o, const std::string& name) {
    auto it = o.tween_slots.find(name);
    if (it == o.tween_slots.end()) return;
    eng::tween::cancel(it->second);
    o.tween_slots.erase(it);
}

void cancel_timer_slot(eng::DisplayObject& o, const std::string& name) {
    auto it = o.timer_slots.find(name);
    if (it == o.timer_slots.end()) return;
    eng::rt().timers.cancel(it->second);
    o.timer_slots.erase(it);
}

// --- Step chains ---------------------------------------------------------------------------------

enum class ChainKind { Scale, Move, Alpha };

struct Chain {
    ChainKind kind;
    Params p;
    // Held weakly, so the chain by itself does not keep the object alive; each step locks it again
    // and the chain ends when it is gone.
    std::weak_ptr<eng::DisplayObject> obj;
    std::vector<double> sx, sy;  // bounce: the scale lists per axis
};

void run_step(const std::shared_ptr<Chain>& c, size_t i);

// Runs when the tween of step i completes. Step callbacks fire between steps, directly and before
// the next tween starts, so the last step has none. A looping chain returns to step 0 and does not
// reach the final callback here.
void step_done(const std::shared_ptr<Chain>& c, size_t i, eng::TweenId id) {
    Obj o = c->obj.lock();
    if (!o) return;
    const size_t n = c->p.times.size();
    if (i + 1 < n) {
        if (i < c->p.step_callbacks.size() && c->p.step_callbacks[i]) c->p.step_callbacks[i]();
        run_step(c, i + 1);
    } else if (c->p.loop) {
        run_step(c, 0);
    } else {
        // Leave a slot that someone refilled meanwhile to its new owner.
        auto it = o->tween_slots.find(c->p.name);
        if (it != o->tween_slots.end() && it->second == id) o->tween_slots.erase(it);
        later(c->p.callback);
    }
}

void run_step(const std::shared_ptr<Chain>& c, size_t i) {
    Obj o = c->obj.lock();
    if (!o) return;
    const Params& p = c->p;
    // A chain started under a name already in use takes the place of the older tween, so two
    // tweens do not pull at the same property.
    cancel_tween_slot(*o, p.name);
    eng::tween::TweenProps props;
    switch (c->kind) {
        case ChainKind::Scale:
            // The factor applies to x alone: with flipped at -1 a step of 1.2 becomes -1.2, and a
            // mirrored object stays mirrored.
            if (!p.x_fixed) props.push_back({"xScale", c->sx[i] * p.flipped});
            if (!p.y_fixed) props.push_back({"yScale", c->sy[i]});
            break;
        case ChainKind::Move:
            if (p.fixed) {
                props.push_back({"x", p.offsets_x[i]});
                props.push_back({"y", p.offsets_y[i]});
            } else {
                // Offsets build on where the previous step ended: from x = 100, offsets 10 and -10
                // lead to 110 and back to 100. With fixed set, the lists hold the positions
                // themselves.
                props.push_back({"x", o->x + p.offsets_x[i]});
                props.push_back({"y", o->y + p.offsets_y[i]});
            }
            break;
        case ChainKind::Alpha:
            props.push_back({"alpha", p.values[i]});
            break;
    }
    // The easing list may be shorter than the times; steps past its end use an empty name.
    std::string easing = i < p.easings.size() ? p.easings[i] : std::string();
    // The completion handler needs the tween's id, which is known only once to() has returned, so
    // both share this cell.
    auto id = std::make_shared<eng::TweenId>(0);
    *id = eng::tween::to(o, std::move(props), p.times[i], 0, easing, [c, i, id] { step_done(c, i, *id); });
    if (*id) o->tween_slots[p.name] = *id;
}

// Only a scale chain is put into a defined end state, 1 unless given; a stopped move or fade stays
// where it was. The callback comes from the parameters of the stop call, not from those the chain
// was started with.
void stop_chain(const Obj& obj, const Params& p, ChainKind kind) {
    cancel_tween_slot(*obj, p.name);
    if (kind == ChainKind::Scale) {
        obj->xScale = p.end_scale_x.value_or(1);
        obj->yScale = p.end_scale_y.value_or(1);
    }
    later(p.callback);
}

void chain(const Obj& obj, const std::optional<Params>& params, ChainKind kind) {
    if (!check(obj, params.has_value())) return;
    const Params& p = *params;
    if (p.action == "stop") {
        stop_chain(obj, p, kind);
        return;
    }
    if (p.action != "start") {
        say("Undefined action specified");
        return;
    }
    auto c = std::make_shared<Chain>(Chain{kind, p, obj, {}, {}});
    // One entry of times is one step. run_step indexes the other lists without checking, so every
    // length is compared with n before the first step.
    const size_t n = p.times.size();
    if (n == 0) {
        say("Times table not provided!");
        return;
    }
    switch (kind) {
        case ChainKind::Scale:
            // A list for one axis wins over the common scales list, which serves whichever axis
            // has none.
            c->sx = p.scales_x.empty() ? p.scales : p.scales_x;
            c->sy = p.scales_y.empty() ? p.scales : p.scales_y;
            if (c->sx.empty()) return say("Scales table (x) not provided!");
            if (c->sy.empty()) return say("Scales table (y) not provided!");
            if (c->sx.size() != n || c->sy.size() != n) return say("Lenghts of times and scales tables must match!");
            // Start values are applied only after the checks, so a rejected call leaves the object
            // unchanged.
            obj->xScale = p.start_scale_x.value_or(obj->xScale);
            obj->yScale = p.start_scale_y.value_or(obj->yScale);
            obj->isVisible = true;
            break;
        case ChainKind::Move:
            if (p.offsets_x.empty()) return say("Offsets x table not provided!");
            if (p.offsets_y.empty()) return say("Offsets y table not provided!");
            if (p.offsets_x.size() != n) return say("Lenghts of times and x offsets tables must match!");
            if (p.offsets_y.size() != n) return say("Lenghts of times and y offsets tables must match!");
            break;
        case ChainKind::Alpha:
            if (p.values.empty()) return say("Scales table not provided!");
            if (p.values.size() != n) return say("Lenghts of times and scales tables must match!");
            break;
    }
    run_step(c, 0);
}

// --- The timer-driven wobble ---------------------------------------------------------------------

struct ShakeRun {
    ShakeParams p;
    std::weak_ptr<eng::DisplayObject> obj;
    std::string timer_name;
    double rest_rotation = 0, rest_ax = 0.5, rest_ay = 0.5;
    double amplitude = 10;
    // Phase of the wobble: 1 swings out, 2 swings to the other side, 3 returns to rest; 0 is
    // before the first swing.
    int s = 0;
    // Completed wobbles; empty means that the pivot has not been shifted yet.
    std::optional<int> c;
    double t = 0;
};

// Turns a distance into a fraction of the size, as anchors need: 10 on a width of 50 is 0.2. A
// size of 0 gives 0 instead of a division by zero.
double anchor_step(double offset, double size) { return size != 0 ? offset / size : 0; }

// Timer and tween are cancelled first, so neither changes the rotation after it is put back. A
// removed object is only cleared of them.
void restore(ShakeRun& r, eng::DisplayObject& o) {
    cancel_timer_slot(o, r.timer_name);
    cancel_tween_slot(o, r.p.name);
    if (o.removed()) return;
    o.rotation = r.rest_rotation;
    r.s = 1;
    o.anchorX = r.rest_ax;
    o.anchorY = r.rest_ay;
    o.x -= r.p.xReference_offset;
    o.y -= r.p.yReference_offset;
}

// Equal limits skip the random draw and keep a fractional time; otherwise the fractions of both
// limits are cut off.
double draw_time(double lo, double hi) {
    if (lo == hi) return lo;
    return double(eng::rt().random.range((long long)lo, (long long)hi));
}

// Performs one phase and sets a timer for the next, until the loops are used up or the object is
// gone.
void swing(std::shared_ptr<ShakeRun> r) {  // by value: the firing timer owned the caller's copy
    Obj o = r->obj.lock();
    if (!o) return;
    const ShakeParams& p = r->p;
    if (!r->c) {
        r->c = 0;
        // Turn about a point shifted from the anchor without moving the picture.
        o->anchorX += anchor_step(p.xReference_offset, o->width());
        o->anchorY += anchor_step(p.yReference_offset, o->height());
        o->x += p.xReference_offset;
        o->y += p.yReference_offset;
    }
    if (r->s < 3) {
        ++r->s;
    } else {
        r->s = 1;
        ++*r->c;
    }
    // The count rises on the call after a finished wobble: with loops = 2 a full shake swings on
    // calls 1 to 6 and ends on call 7. Without loops it goes on until stopped.
    if (p.loops && *r->c >= *p.loops) {
        restore(*r, *o);
        r->c.reset();
        if (p.callback) p.callback();
        return;
    }
    cancel_timer_slot(*o, r->timer_name);
    cancel_tween_slot(*o, p.name);
    double target, duration;
    // The time is drawn once per wobble and shared by its phases: 400 ms splits into 100, 200 and
    // 100, or into 200 and 200 for a half shake.
    if (r->s == 1) {
        r->t = draw_time(p.time_min, p.time_max.value_or(p.time_min));
        target = r->amplitude;
        // The decrease applies after every swing, not every wobble: angle 10 with factor 0.1 gives
        // 10, -9, then 8.1.
        r->amplitude *= 1 - p.angle_decrease_factor;
        duration = p.half_shake ? r->t / 2 : r->t / 4;
    } else if (r->s == 2 && !p.half_shake) {
        target = -r->amplitude;
        r->amplitude *= 1 - p.angle_decrease_factor;
        duration = r->t / 2;
    } else {
        target = r->rest_rotation;
        duration = p.half_shake ? r->t / 2 : r->t / 4;
        // A half shake arrives here in phase 2; marking it as 3 makes the next call begin a new
        // wobble.
        r->s = 3;
    }
    eng::TweenId tw = eng::tween::to(o, {{"rotation", target}}, duration);
    if (tw) o->tween_slots[p.name] = tw;
    // The timer's function holds the run, so the run lives as long as a next phase is pending. The
    // delay equals the tween's duration, which makes the phases follow on from each other.
    o->timer_slots[r->timer_name] = eng::rt().timers.after(duration, [r] { swing(r); });
}

// --- The tween-driven wobble of add_shake_effect -------------------------------------------------

struct ShakeTable {
    // Keyed by weak pointers, so a record does not keep its object alive. owner_less orders them
    // by ownership, which stays stable even after the object has expired.
    std::map<std::weak_ptr<eng::DisplayObject>, std::shared_ptr<ShakeRecord>,
             std::owner_less<std::weak_ptr<eng::DisplayObject>>>
        records;
};
ShakeTable& shake_table() { return eng::rt().module<ShakeTable>(); }

std::shared_ptr<ShakeRecord> record_of(const Obj& obj) {
    if (!obj) return nullptr;
    auto& t = shake_table().records;
    auto it = t.find(std::weak_ptr<eng::DisplayObject>(obj));
    return it == t.end() ? nullptr : it->second;
}

}  // namespace

void bounce(const Obj& obj, const std::optional<Params>& params) { chain(obj, params, ChainKind::Scale); }
void bouncexy(const Obj& obj, const std::optional<Params>& params) { chain(obj, params, ChainKind::Move); }
void bounce_alpha(const Obj& obj, const std::optional<Params>& params) { chain(obj, params, ChainKind::Alpha); }

void shake(const Obj& obj, const std::optional<ShakeParams>& params) {
    if (!check(obj, params.has_value())) return;
    auto r = std::make_shared<ShakeRun>();
    r->p = *params;
    r->obj = obj;
    r->timer_name = params->loop_timer_name.value_or(params->name + "_timer");
    // The rest state is read at each call.
    r->rest_rotation = obj->rotation;
    r->rest_ax = obj->anchorX;
    r->rest_ay = obj->anchorY;
    r->amplitude = params->angle;
    if (r->p.time_max && *r->p.time_max < r->p.time_min) r->p.time_max = r->p.time_min;
    // This call has a fresh ShakeRun and finds the running shake only through the slot names, so
    // name and loop_timer_name must match those of the start.
    if (params->action == "stop") {
        restore(*r, *obj);
        later(params->callback);
        return;
    }
    if (params->action != "start") {
        say("Undefined action specified");
        return;
    }
    swing(r);
}

// Starts nothing; it stores the settings and the present rotation and anchors as the rest state
// for start_shake. A second call for the same object replaces its record.
void add_shake_effect(const Obj& obj, const std::optional<ShakeParams>& params) {
    if (!check(obj, params.has_value())) return;
    const ShakeParams& p = *params;
    auto rec = std::make_shared<ShakeRecord>();
    rec->angle = p.angle;
    rec->time_min = p.time_min;
    rec->time_max = std::max(p.time_min, p.time_max.value_or(p.time_min));
    rec->loops = p.loops;
    rec->callback = p.callback;
    rec->orig_angle = obj->rotation;
    rec->orig_xReference = obj->anchorX;
    rec->orig_yReference = obj->anchorY;
    rec->xReference_offset = p.xReference_offset;
    rec->yReference_offset = p.yReference_offset;
    rec->shake_effect_name = p.name;
    auto& t = shake_table().records;
    // Records of objects that no longer exist are dropped here, which keeps the table from
    // growing.
    for (auto it = t.begin(); it != t.end();) it = it->first.expired() ? t.erase(it) : std::next(it);
    t[std::weak_ptr<eng::DisplayObject>(obj)] = rec;
}

// The table keeps ownership, so the pointer should not be held past a later add_shake_effect for
// the object. It is null when the object has no record.
ShakeRecord* shake_params(const Obj& obj) { return record_of(obj).get(); }

// With keep only the tween is cancelled, and rotation, step and pivot stay; start_shake uses this
// between phases. Without it the object returns to the recorded rest state.
void stop_shake(const Obj& obj, bool keep) {
    auto rec = record_of(obj);
    if (!rec) return;
    cancel_tween_slot(*obj, rec->shake_effect_name);
    if (keep || obj->removed()) return;
    obj->rotation = rec->orig_angle;
    rec->step = 1;
    obj->anchorX = rec->orig_xReference;
    obj->anchorY = rec->orig_yReference;
    // Only a pivot that was moved goes back, so a second stop does not shift the object.
    if (rec->pivot_moved) {
        obj->x -= rec->xReference_offset;
        obj->y -= rec->yReference_offset;
        rec->pivot_moved = false;
    }
}

// Plays the record's current step as one tween, whose completion advances the step and calls this
// again. The time is drawn at step 1 only, so the three phases of a wobble share it.
void start_shake(const Obj& obj) {
    auto rec = record_of(obj);
    if (!rec) return;
    if (!rec->loop_cnt) rec->loop_cnt = 0;
    if (!rec->pivot_moved) {
        obj->anchorX += anchor_step(rec->xReference_offset, obj->width());
        obj->anchorY += anchor_step(rec->yReference_offset, obj->height());
        obj->x += rec->xReference_offset;
        obj->y += rec->yReference_offset;
        rec->pivot_moved = true;
    }
    stop_shake(obj, true);
    double target, duration;
    if (rec->step == 1) {
        rec->time = draw_time(rec->time_min, rec->time_max);
        target = rec->angle;
        duration = rec->time / 4;
    } else if (rec->step == 2) {
        target = -rec->angle;
        duration = rec->time / 2;
    } else {
        target = rec->orig_angle;
        duration = rec->time / 4;
    }
    std::weak_ptr<eng::DisplayObject> weak = obj;
    eng::TweenId tw = eng::tween::to(obj, {{"rotation", target}}, duration, 0, "", [weak, rec] {
        Obj o = weak.lock();
        if (!o) return;
        if (rec->step < 3) {
            ++rec->step;
        } else {
            rec->step = 1;
            rec->loop_cnt = rec->loop_cnt.value_or(0) + 1;
        }
        // With loops = 1 this is reached after the third tween. The count is cleared before the
        // callback, so a callback that starts the shake again begins from zero.
        if (rec->loops && rec->loop_cnt.value_or(0) >= *rec->loops) {
            stop_shake(o);
            rec->loop_cnt.reset();
            if (rec->callback) rec->callback();
        } else {
            start_shake(o);
        }
    });
    if (tw) obj->tween_slots[rec->shake_effect_name] = tw;
}

// Five steps lasting 300 ms together; the last scale is 1, so the object ends at its normal size.
Params press_bounce(std::string name, std::function<void()> callback) {
    Params p;
    p.name = std::move(name);
    p.times = {100, 50, 50, 50, 50};
    p.scales = {1.2, 0.9, 1.1, 0.95, 1};
    p.callback = std::move(callback);
    return p;
}

// The first step holds scale 1 for wait_ms and serves as the pause, followed by a 650 ms pulse in
// which x and y stretch in opposition. With wait_ms 2000 a cycle takes 2650 ms and repeats until
// stopped.
Params waiting_pulse(double wait_ms) {
    Params p;
    p.times = {wait_ms, 150, 150, 125, 125, 100};
    p.scales_x = {1, 1.2, 0.9, 1.1, 0.95, 1};
    p.scales_y = {1, 0.9, 1.2, 0.95, 1.1, 1};
    p.loop = true;
    return p;
}

}  // namespace ui_effects
