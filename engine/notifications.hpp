// Local notifications, as iOS offers them to an app: schedule one notification after a delay in
// seconds with an options record (the text is its "alert"; "badge", "custom", "category" ride
// along), cancel every scheduled one at once, set the app icon's badge number.
//
// The desktop has no notification centre: the one implementation records what it was asked,
// so a test or the driver (`notifications`) can read what would be delivered and when. Android
// notifications are not here: the game reaches them through the maker's plug-in
// (plugin_names::kNotifications in engine/plugins.hpp).
//
// State lives on the runtime: a fresh runtime has nothing scheduled and badge 0. Ids start at 1
// and are never reused within a run.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/value.hpp"

namespace eng {

struct ScheduledNotification {
    uint64_t id = 0;
    double delay_s = 0;  // as asked
    long long at = 0;    // wall-clock second of delivery (when it was scheduled + delay)
    Value options;       // the record as given
};

class LocalNotifications {
  public:
    virtual ~LocalNotifications() = default;
    // The notification's id (0 when refused: a delay that is no finite number >= 0).
    virtual uint64_t schedule(double delay_seconds, const Value& options) = 0;
    virtual void cancel_all() = 0;
    virtual void set_badge(int number) = 0;
};

// The recording implementation, on the runtime.
class RecordingNotifications : public LocalNotifications {
  public:
    uint64_t schedule(double delay_seconds, const Value& options) override;
    void cancel_all() override;
    void set_badge(int number) override;

    const std::vector<ScheduledNotification>& scheduled() const { return scheduled_; }
    int badge() const { return badge_; }
    // Every call in order: {"call": "schedule"|"cancel_all"|"set_badge", ...}.
    const std::vector<Value>& calls() const { return calls_; }
    // {"scheduled": [{id, delay, at, options}...], "badge": N} (the driver's answer).
    Value describe() const;

  private:
    std::vector<ScheduledNotification> scheduled_;
    std::vector<Value> calls_;
    int badge_ = 0;
    uint64_t next_ = 1;
};

// The facility the game calls, and the recording one behind it.
LocalNotifications& local_notifications();
RecordingNotifications& recorded_notifications();

}  // namespace eng
