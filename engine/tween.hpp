// Tweens: a display object's numeric fields (x, y, xScale, yScale, rotation, alpha, width, height,
// mask offsets... whatever set_number knows) moved to target values over a time, on the loop clock.
//
// - Start values are read when the tween starts: at to() without a delay, else once the delay is over.
// - Every update happens in the frame update (updater order 0). The last update sets the exact target
//   values and then calls the completion; a time of 0 completes on the next update.
// - cancel() stops a tween where it is and never calls its completion; pause() keeps the remaining
//   time (delay included) until resume(). All three are no-ops on finished or unknown handles.
// - Tweens of different fields of one object run side by side. A tween whose object is removed (or
//   gone) is dropped silently; removing an object also cancels the tweens held in its tween slots.
// - A tween made during a frame update (a completion chaining the next step) first moves on the
//   next frame, so a chain of zero-time steps takes one frame per step instead of spinning.
//
// Easing curves are pure functions of t in [0, 1], looked up by name; the time keeping is apart.
// Everything sits in eng::tween (tween::to, tween::cancel...) so that the audio and timer calls of the
// same names stay apart from these.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/display.hpp"

namespace eng {

using TweenId = uint64_t;  // 0 = none

namespace tween {

// An easing curve: progress in [0, 1] -> eased progress (0 -> 0, 1 -> 1; back and elastic overshoot).
using Easing = double (*)(double t);

// "linear", or in/out/inOut/outIn + Sine, Quad, Cubic, Quart, Quint, Expo, Circ, Back, Elastic,
// Bounce. Spellings are loose: "outSine", "easing.outSine", "out-sine", "out sine", "sineOut" and
// "inOutQuad", "in-out-quad" all work, case-insensitively. A missing or unknown name gives linear.
Easing easing_by_name(std::string_view name);
bool is_easing_name(std::string_view name);  // whether a name names a curve (else linear is used)
inline double ease(std::string_view name, double t) { return easing_by_name(name)(t); }

using TweenProps = std::vector<std::pair<std::string, double>>;

struct TweenParams {
    TweenProps props;    // field name -> target value
    double time = 500;   // ms
    double delay = 0;    // ms
    std::string easing;  // curve name; "" = linear
    std::function<void()> on_complete;
};

// Starts a tween; 0 when there is nothing to tween (no object, an object already removed).
// Fields the object does not know are left out.
TweenId to(const Obj& target, TweenParams p);
inline TweenId to(const Obj& target, TweenProps props, double time_ms, double delay_ms = 0, std::string easing = "",
                  std::function<void()> on_complete = {}) {
    return to(target, TweenParams{std::move(props), time_ms, delay_ms, std::move(easing), std::move(on_complete)});
}

bool cancel(TweenId id);  // true when a live tween was cancelled
bool pause(TweenId id);   // true when it was running
bool resume(TweenId id);  // true when it was paused
bool tween_alive(TweenId id);
bool tween_paused(TweenId id);
size_t tween_count();  // live tweens, for tests and the driver

// Cancels (and clears) the tween held in an object's slot; no-op on an empty slot.
void cancel_slot(DisplayObject& o, const std::string& slot);

}  // namespace tween
}  // namespace eng
