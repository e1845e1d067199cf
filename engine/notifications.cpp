/*
 * Records notification requests on the runtime instead of delivering them: schedule and cancel_all
 * change the pending list, set_badge keeps the number, and each of the three also appends to a
 * call log that cancelling leaves intact.
 */
#include "engine/notifications.hpp"

#include <cmath>

#include "engine/runtime.hpp"

namespace eng {

uint64_t RecordingNotifications::schedule(double delay_seconds, const Value& options) {
    // NaN, infinite and negative delays get 0, which no real notification has because ids start at
    // 1; nothing is logged for them.
    if (!std::isfinite(delay_seconds) || delay_seconds < 0) return 0;
    ScheduledNotification n;
    n.id = next_++;
    n.delay_s = delay_seconds;
    // Rounds to the nearest second: 2.5 gives 3 seconds from now.
    n.at = rt().wall_seconds() + (long long)std::llround(delay_seconds);
    n.options = options;
    scheduled_.push_back(n);
    calls_.push_back(
        Value::record({{"call", "schedule"}, {"id", double(n.id)}, {"delay", delay_seconds}, {"options", options}}));
    return n.id;
}

void RecordingNotifications::cancel_all() {
    scheduled_.clear();
    calls_.push_back(Value::record({{"call", "cancel_all"}}));
}

void RecordingNotifications::set_badge(int number) {
    badge_ = number;
    calls_.push_back(Value::record({{"call", "set_badge"}, {"value", number}}));
}

Value RecordingNotifications::describe() const {
    Value list = Value::list();
    for (const auto& n : scheduled_)
        list.push(
            Value::record({{"id", double(n.id)}, {"delay", n.delay_s}, {"at", double(n.at)}, {"options", n.options}}));
    return Value::record({{"scheduled", list}, {"badge", badge_}});
}

RecordingNotifications& recorded_notifications() { return rt().module<RecordingNotifications>(); }

LocalNotifications& local_notifications() { return recorded_notifications(); }

}  // namespace eng
