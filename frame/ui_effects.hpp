// Small animated reactions of screen elements: the press bounce, the waiting pulse, short slides
// and the wobble of a pet's head, tail and paws. An effect is a chain of steps, one tween each,
// and the running tween is kept in the object's tween slot named by the effect's `name`
// (callers mostly pass "transition", the composite object's slot, so destroying the object
// cancels its effect). A newer effect under the same name ends the older chain silently.
//
// Composite objects (anything with a `view`) are animated through their view.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.hpp"

namespace ui_effects {

// One record for bounce, bouncexy and bounce_alpha. Per-step lists hold step i at index i - 1;
// `easings` and `step_callbacks` may have gaps ("" and empty functions).
struct Params {
    std::string name = "bounce";
    std::string action = "start";  // "start" or "stop"
    std::vector<double> times;
    // bounce
    std::vector<double> scales, scales_x, scales_y;  // per axis, else `scales`
    double flipped = 1;                              // the sign of the object's horizontal scale
    bool x_fixed = false, y_fixed = false;
    std::optional<double> start_scale_x, start_scale_y;  // default: the object's current scale
    std::optional<double> end_scale_x, end_scale_y;      // set by "stop"; default 1
    // bouncexy
    std::vector<double> offsets_x, offsets_y;
    bool fixed = false;  // offsets as absolute positions instead of movements
    // bounce_alpha
    std::vector<double> values;
    // all three
    std::vector<std::string> easings;
    std::vector<std::function<void()>> step_callbacks;  // never for the last step
    bool loop = false;
    std::function<void()> callback;  // once, from a 0 ms timer, when the chain ends or is stopped
};

struct ShakeParams {
    std::string name = "shake";
    std::optional<std::string> loop_timer_name;  // default name + "_timer"
    double angle = 10;
    double time_min = 500;
    std::optional<double> time_max;  // default time_min
    std::optional<int> loops;        // none: endless
    bool half_shake = false;
    double angle_decrease_factor = 0;
    double xReference_offset = 0, yReference_offset = 0;
    std::string action = "start";
    std::function<void()> callback;
};

// The record add_shake_effect keeps for an object; callers change `loops` and `callback`
// between runs.
struct ShakeRecord {
    double angle = 10;
    double time_min = 500, time_max = 500;
    std::optional<int> loops;
    std::function<void()> callback;
    double orig_angle = 0;
    double orig_xReference = 0.5, orig_yReference = 0.5;
    double xReference_offset = 0, yReference_offset = 0;
    int step = 1;
    double time = 0;
    std::optional<int> loop_cnt;  // none while no run goes on
    std::string shake_effect_name = "shake";
    bool pivot_moved = false;  // the pivot offsets are applied to the object now
};

// A missing object prints "No object!", missing parameters "No parameters provided!" (debug
// builds only); nothing on the object changes then.
void bounce(const eng::Obj& obj, const std::optional<Params>& params);
void bouncexy(const eng::Obj& obj, const std::optional<Params>& params);
void bounce_alpha(const eng::Obj& obj, const std::optional<Params>& params);
void shake(const eng::Obj& obj, const std::optional<ShakeParams>& params);
void add_shake_effect(const eng::Obj& obj, const std::optional<ShakeParams>& params);
// The two methods add_shake_effect installs, as functions of the object.
void start_shake(const eng::Obj& obj);
void stop_shake(const eng::Obj& obj, bool keep = false);
ShakeRecord* shake_params(const eng::Obj& obj);  // nullptr before add_shake_effect

template <class T>
concept HasView = requires(T& t) {
    t.view;
};

template <HasView T>
void bounce(const std::shared_ptr<T>& o, const std::optional<Params>& p) {
    bounce(o ? eng::Obj(o->view) : nullptr, p);
}
template <HasView T>
void bouncexy(const std::shared_ptr<T>& o, const std::optional<Params>& p) {
    bouncexy(o ? eng::Obj(o->view) : nullptr, p);
}
template <HasView T>
void bounce_alpha(const std::shared_ptr<T>& o, const std::optional<Params>& p) {
    bounce_alpha(o ? eng::Obj(o->view) : nullptr, p);
}
template <HasView T>
void shake(const std::shared_ptr<T>& o, const std::optional<ShakeParams>& p) {
    shake(o ? eng::Obj(o->view) : nullptr, p);
}
template <HasView T>
void add_shake_effect(const std::shared_ptr<T>& o, const std::optional<ShakeParams>& p) {
    add_shake_effect(o ? eng::Obj(o->view) : nullptr, p);
}
template <HasView T>
void start_shake(const std::shared_ptr<T>& o) {
    start_shake(o ? eng::Obj(o->view) : nullptr);
}
template <HasView T>
void stop_shake(const std::shared_ptr<T>& o, bool keep = false) {
    stop_shake(o ? eng::Obj(o->view) : nullptr, keep);
}
template <HasView T>
ShakeRecord* shake_params(const std::shared_ptr<T>& o) {
    return shake_params(o ? eng::Obj(o->view) : nullptr);
}

// The shared parameter sets: the press bounce and the waiting pulse (2000 ms for Start, 1000 ms
// for Next).
Params press_bounce(std::string name = "transition", std::function<void()> callback = {});
Params waiting_pulse(double wait_ms);

}  // namespace ui_effects
