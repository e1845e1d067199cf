/*
 * Moves numeric fields of display objects toward target values, a step on each frame update, and
 * turns easing names into curve functions. to() stores a tween in the runtime's TweenState and
 * hooks update() in once. From then on update() adds the clock time passed to each tween's run,
 * reads the start values once the delay is over, writes the eased values and at the end calls the
 * completion. pause() and resume() work on the same run and last figures, so paused time never
 * counts.
 */
#include "engine/tween.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>

#include "engine/runtime.hpp"

namespace eng {
namespace tween {

// ---------------------------------------------------------------------------------------------
// Easing curves. Each family is written once as its "in" curve; the other three forms follow from it.

namespace {

constexpr double kPi = 3.14159265358979323846;

double linear(double t) { return t; }
double sine_in(double t) { return 1 - std::cos(t * kPi / 2); }
double quad_in(double t) { return t * t; }
double cubic_in(double t) { return t * t * t; }
double quart_in(double t) { return t * t * t * t; }
double quint_in(double t) { return t * t * t * t * t; }
// The power alone would give 2^-10, about 0.001, at t = 0, so the start is pinned to 0.
double expo_in(double t) { return t <= 0 ? 0 : std::pow(2, 10 * t - 10); }
double circ_in(double t) { return 1 - std::sqrt(std::max(0.0, 1 - t * t)); }
// Dips below 0 before it rises: at t = 0.5 it gives about 0.338 - 0.425 = -0.088.
double back_in(double t) {
    const double c1 = 1.70158, c3 = c1 + 1;
    return c3 * t * t * t - c1 * t * t;
}
double elastic_in(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const double c4 = 2 * kPi / 3;
    return -std::pow(2, 10 * t - 10) * std::sin((10 * t - 10.75) * c4);
}
// Four parabola arcs, each with t shifted to its own lowest point. At t = 0.5 the second arc
// applies: t becomes about -0.045, and 7.5625 * t * t + 0.75 is about 0.766.
double bounce_out(double t) {
    const double n1 = 7.5625, d1 = 2.75;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5 / d1;
        return n1 * t * t + 0.75;
    }
    if (t < 2.5 / d1) {
        t -= 2.25 / d1;
        return n1 * t * t + 0.9375;
    }
    t -= 2.625 / d1;
    return n1 * t * t + 0.984375;
}
double bounce_in(double t) { return 1 - bounce_out(1 - t); }

// The curve is a template argument, not a captured value, so each form is a plain function that
// fits the Easing pointer.
template <Easing In>
double out_of(double t) {
    return 1 - In(1 - t);
}
template <Easing In>
double in_out_of(double t) {
    // The second half is the first one turned about the middle: quad at 0.75 gives 1 - 0.25 / 2 =
    // 0.875.
    return t < 0.5 ? In(2 * t) / 2 : 1 - In(2 - 2 * t) / 2;
}
template <Easing In>
double out_in_of(double t) {
    return t < 0.5 ? out_of<In>(2 * t) / 2 : 0.5 + In(2 * t - 1) / 2;
}

struct Family {
    const char* name;
    Easing in, out, in_out, out_in;
};
template <Easing In>
constexpr Family family(const char* n) {
    return {n, In, out_of<In>, in_out_of<In>, out_in_of<In>};
}
const Family kFamilies[] = {
    family<sine_in>("sine"),       family<quad_in>("quad"),     family<cubic_in>("cubic"), family<quart_in>("quart"),
    family<quint_in>("quint"),     family<expo_in>("expo"),     family<circ_in>("circ"),   family<back_in>("back"),
    family<elastic_in>("elastic"), family<bounce_in>("bounce"),
};

// "easing.inOutSine", "in-out-sine", "Sine In Out" -> "inoutsine" / "sineinout".
std::string squash(std::string_view name) {
    if (name.substr(0, 7) == "easing.") name.remove_prefix(7);
    std::string s;
    for (char c : name)
        if (std::isalnum((unsigned char)c)) s += (char)std::tolower((unsigned char)c);
    return s;
}

Easing by_mode(const Family& f, std::string_view mode) {
    if (mode == "in") return f.in;
    if (mode == "out") return f.out;
    if (mode == "inout") return f.in_out;
    if (mode == "outin") return f.out_in;
    return nullptr;
}

// The family name may stand at either end, and what is left is the mode. In "inoutsine", sine is
// found at 5, and 5 + 4 is the whole length 9, so the mode is "inout". A bare "sine" leaves an
// empty mode and names no curve.
Easing lookup(std::string_view name) {
    std::string s = squash(name);
    if (s.empty()) return nullptr;
    if (s == "linear") return linear;
    std::string_view v = s;
    for (const Family& f : kFamilies) {
        std::string_view fam = f.name;
        auto pos = v.find(fam);
        if (pos == std::string_view::npos) continue;
        if (pos + fam.size() == v.size()) return by_mode(f, v.substr(0, pos));  // "inoutsine"
        if (pos == 0) return by_mode(f, v.substr(fam.size()));                  // "sineinout"
    }
    return nullptr;
}

}  // namespace

Easing easing_by_name(std::string_view name) {
    Easing e = lookup(name);
    return e ? e : linear;
}

bool is_easing_name(std::string_view name) { return lookup(name) != nullptr; }

// ---------------------------------------------------------------------------------------------
// Time keeping

namespace {

// Frame times are sums of 1000/60: allow for the rounding when a step ends "exactly" on a frame.
constexpr double kEps = 1e-6;

struct Field {
    std::string name;
    double from = 0, to = 0;
};

struct Tween {
    std::weak_ptr<DisplayObject> target;
    const DisplayObject* raw = nullptr;  // for cancel_object_tweens; not owning
    TweenProps props;                    // asked targets, read into fields when the tween starts
    std::vector<Field> fields;
    double time = 0, delay = 0;
    Easing easing = linear;
    std::function<void()> on_complete;
    double run = 0;   // running time so far (paused time left out)
    double last = 0;  // clock reading the run was last brought up to
    bool started = false, paused = false;
};

struct TweenState {
    std::map<TweenId, Tween> live;
    TweenId next = 1;
    bool hooked = false;
};

TweenState& state() { return rt().module<TweenState>(); }

// Fields the object cannot report are dropped here. A tween left without fields still runs its
// full time and calls its completion.
void start(Tween& t, DisplayObject& o) {
    t.started = true;
    for (auto& [name, target] : t.props) {
        double v;
        if (o.get_number(name, v)) t.fields.push_back({name, v, target});
    }
    t.props.clear();
}

// Adds the clock time since last to the run. last moves on even when nothing is added, so no
// stretch of time is counted twice.
void bring_up(Tween& t, double now) {
    if (!t.paused && now > t.last) t.run += now - t.last;
    t.last = now;
}

void update(double now) {
    auto& st = state();
    if (st.live.empty()) return;
    // Tweens made during this pass (by completions) first move on the next frame.
    const TweenId newest = st.next - 1;
    // The handles are copied first, because completions may add or cancel tweens while the pass is
    // under way, and an iterator to an erased entry would be invalid.
    std::vector<TweenId> ids;
    ids.reserve(st.live.size());
    for (auto& [id, t] : st.live)
        if (id <= newest) ids.push_back(id);
    for (TweenId id : ids) {
        auto it = st.live.find(id);  // a completion may have cancelled it
        if (it == st.live.end()) continue;
        Tween& t = it->second;
        Obj o = t.target.lock();
        if (!o || o->removed()) {
            st.live.erase(it);
            continue;
        }
        if (t.paused) continue;
        bring_up(t, now);
        if (!t.started) {
            // The run goes on counting from to(), delay included. With a delay of 100 and a run of
            // 116, the tween starts 16 ms into its movement and loses no time to the frame grid.
            if (t.run + kEps < t.delay) continue;
            start(t, *o);
        }
        double into = t.run - t.delay;
        if (into + kEps >= t.time) {
            // The targets are written as given, since from + (to - from) * e may miss them by a
            // rounding error.
            for (auto& f : t.fields) o->set_number(f.name, f.to);
            // The completion is moved out before the erase destroys t. By the time it runs the
            // handle is already dead, so it may start or cancel tweens freely.
            auto done = std::move(t.on_complete);
            st.live.erase(it);
            if (done) rt().guarded(done);
            continue;
        }
        // time is above 0 here, as a zero time has completed above, so the division holds. The
        // clamp takes up an into that is below 0 by less than kEps.
        double e = t.easing(std::clamp(into / t.time, 0.0, 1.0));
        for (auto& f : t.fields) o->set_number(f.name, f.from + (f.to - f.from) * e);
    }
}

}  // namespace

TweenId to(const Obj& target, TweenParams p) {
    if (!target || target->removed()) return 0;
    auto& st = state();
    if (!st.hooked) {
        // One updater serves all tweens of this state; a second one would only repeat the pass.
        st.hooked = true;
        rt().add_updater([](double now) { update(now); }, 0);
    }
    Tween t;
    t.target = target;
    t.raw = target.get();
    t.props = std::move(p.props);
    // Negative times and delays count as 0, and so does NaN, because std::max keeps its first
    // argument when the comparison fails.
    t.time = std::max(0.0, p.time);
    t.delay = std::max(0.0, p.delay);
    t.easing = easing_by_name(p.easing);
    t.on_complete = std::move(p.on_complete);
    t.last = rt().now_ms();
    // Without a delay the start values are those of this moment, not those the next frame finds.
    if (t.delay <= 0) start(t, *target);
    TweenId id = st.next++;
    st.live.emplace(id, std::move(t));
    return id;
}

bool cancel(TweenId id) { return Runtime::exists() && state().live.erase(id) > 0; }

bool pause(TweenId id) {
    if (!Runtime::exists()) return false;
    auto& st = state();
    auto it = st.live.find(id);
    if (it == st.live.end() || it->second.paused) return false;
    // Books the time up to now before the flag is set; afterwards bring_up would leave it out.
    bring_up(it->second, rt().now_ms());
    it->second.paused = true;
    return true;
}

bool resume(TweenId id) {
    if (!Runtime::exists()) return false;
    auto& st = state();
    auto it = st.live.find(id);
    if (it == st.live.end() || !it->second.paused) return false;
    it->second.paused = false;
    // Moves the clock mark past the pause, or the next update would add the whole paused time to
    // the run.
    it->second.last = rt().now_ms();
    return true;
}

bool tween_alive(TweenId id) { return Runtime::exists() && state().live.count(id) != 0; }

bool tween_paused(TweenId id) {
    if (!Runtime::exists()) return false;
    auto& st = state();
    auto it = st.live.find(id);
    return it != st.live.end() && it->second.paused;
}

size_t tween_count() { return Runtime::exists() ? state().live.size() : 0; }

void cancel_slot(DisplayObject& o, const std::string& slot) {
    auto it = o.tween_slots.find(slot);
    if (it == o.tween_slots.end()) return;
    cancel(it->second);
    o.tween_slots.erase(it);
}

}  // namespace tween

void cancel_object_tweens(DisplayObject* o) {
    if (!o || !Runtime::exists()) return;
    auto& st = tween::state();
    // A slot may hold any handle, so these go by id. The sweep after it finds the tweens started
    // outside the slots by comparing raw, which needs no live shared pointer to the object.
    for (auto& [slot, id] : o->tween_slots) st.live.erase(id);
    std::erase_if(st.live, [o](const auto& kv) { return kv.second.raw == o; });
}

}  // namespace eng
