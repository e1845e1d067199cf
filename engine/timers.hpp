// Timers on the loop clock: one-shot or repeating, with cancel, pause (keeping the remaining
// time) and resume. Every call is a no-op on an unknown or finished handle; cancel never calls
// the function and is safe from inside the timer's own callback. A timer armed during a loop turn
// with 0 ms fires on a later turn, never inside the handler that armed it. Timers fire in due
// order, ties by creation order, each at its exact due time on the virtual clock.
#pragma once
#include <cstdint>
#include <functional>
#include <map>

namespace eng {

using TimerId = uint64_t;  // 0 = none

struct TimerEvent {
    TimerId id;
    int count;  // how many times this timer has fired, this one included
};

class Timers {
  public:
    // iterations: 1 once; 0 or -1 without end; n times otherwise.
    TimerId after(double ms, std::function<void(const TimerEvent&)> fn, int iterations = 1);
    TimerId after(double ms, std::function<void()> fn) {
        return after(
            ms, [f = std::move(fn)](const TimerEvent&) { f(); }, 1);
    }
    bool cancel(TimerId id);  // true when a live timer was cancelled
    bool pause(TimerId id);   // true when it was running
    bool resume(TimerId id);  // true when it was paused
    bool alive(TimerId id) const { return timers_.count(id) != 0; }
    bool paused(TimerId id) const;
    double remaining(TimerId id) const;  // ms until it fires (paused: the kept remainder)
    size_t count() const { return timers_.size(); }

    // Fires every timer due at or before t, in order, moving the clock to each due time.
    void fire_due(double t, double* clock, uint64_t turn);

  private:
    struct Timer {
        double due;
        double delay;
        int iterations;
        int fired = 0;
        bool paused = false;
        double remaining = 0;
        uint64_t seq;         // creation order, for ties
        uint64_t armed_turn;  // the loop turn it was (re)armed in
        std::function<void(const TimerEvent&)> fn;
    };
    std::map<TimerId, Timer> timers_;
    TimerId next_ = 1;
    uint64_t seq_ = 0;
    uint64_t turn_ = 0;
    bool in_turn_ = false;
    double now() const;
};

}  // namespace eng
