/*
 * Keeps timers in a map by handle and runs those that have come due, one at a time, in order of
 * due time. Arming, pausing and resuming only change map entries; fire_due makes the calls. While
 * it runs it marks the turn, so that entries armed by a callback carry that turn's number and 0 ms
 * ones wait.
 */
#include "engine/timers.hpp"

#include <limits>
#include <vector>

#include "engine/runtime.hpp"

namespace eng {

double Timers::now() const { return Runtime::exists() ? Runtime::get().now_ms() : 0.0; }

TimerId Timers::after(double ms, std::function<void(const TimerEvent&)> fn, int iterations) {
    if (ms < 0) ms = 0;
    TimerId id = next_++;
    Timer t;
    t.delay = ms;
    t.due = now() + ms;
    t.iterations = iterations <= 0 ? -1 : iterations;
    t.seq = seq_++;
    // 0 stands for armed outside a turn, so fire_due needs turn numbers other than 0.
    t.armed_turn = in_turn_ ? turn_ : 0;
    t.fn = std::move(fn);
    timers_.emplace(id, std::move(t));
    return id;
}

bool Timers::cancel(TimerId id) { return timers_.erase(id) != 0; }

bool Timers::pause(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end() || it->second.paused) return false;
    it->second.paused = true;
    it->second.remaining = std::max(0.0, it->second.due - now());
    return true;
}

bool Timers::resume(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end() || !it->second.paused) return false;
    it->second.paused = false;
    it->second.due = now() + it->second.remaining;
    it->second.armed_turn = in_turn_ ? turn_ : 0;
    return true;
}

bool Timers::paused(TimerId id) const {
    auto it = timers_.find(id);
    return it != timers_.end() && it->second.paused;
}

double Timers::remaining(TimerId id) const {
    auto it = timers_.find(id);
    if (it == timers_.end()) return 0;
    return it->second.paused ? it->second.remaining : std::max(0.0, it->second.due - now());
}

void Timers::fire_due(double t, double* clock, uint64_t turn) {
    turn_ = turn;
    in_turn_ = true;
    while (true) {
        // The earliest eligible timer: due by t, not paused, and not a 0 ms timer armed in this
        // very turn (those wait for the next turn).
        TimerId best = 0;
        const Timer* bt = nullptr;
        // A fresh scan for each firing, since the last callback may have added, cancelled or
        // paused timers.
        for (auto& [id, tm] : timers_) {
            if (tm.paused || tm.due > t + 1e-9) continue;
            if (tm.armed_turn == turn && tm.delay <= 0) continue;
            if (!bt || tm.due < bt->due || (tm.due == bt->due && tm.seq < bt->seq)) {
                best = id;
                bt = &tm;
            }
        }
        if (!bt) break;
        Timer& tm = timers_.at(best);
        if (tm.due > *clock) *clock = tm.due;
        ++tm.fired;
        TimerEvent ev{best, tm.fired};
        bool last = tm.iterations > 0 && tm.fired >= tm.iterations;
        std::function<void(const TimerEvent&)> fn;
        // The entry is settled and the function taken out before the call, because a callback may
        // cancel its own timer and so destroy tm.
        if (last) {
            fn = std::move(tm.fn);
            timers_.erase(best);
        } else {
            fn = tm.fn;
            // Counted from the old due time, so no drift builds up: with a delay of 10, due at 10
            // and t = 35, it fires at 10, 20 and 30 and is then due at 40.
            tm.due += tm.delay;
            tm.seq = seq_++;
            tm.armed_turn = turn;
            if (tm.delay <= 0) tm.due = t + 1;  // a 0 ms repeating timer fires once per turn
        }
        Runtime::get().guarded([&] { fn(ev); });
    }
    in_turn_ = false;
}

}  // namespace eng
