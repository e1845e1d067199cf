// The global event dispatcher: named custom events with open fields, system events, and the two
// events the engine carries as records: keys and the touches no object claimed.
// Dispatch is synchronous and re-entrant, in registration order, without de-duplication;
// listeners may be added or removed during a dispatch (a removed one is not called again,
// one added during a dispatch first hears the next dispatch).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/value.hpp"

namespace eng {

class DisplayObject;

using ListenerId = uint64_t;  // 0 = none

// A listener answers true (consumed / handled), false, or nil (takes no part).
using EventListener = std::function<Value(const Value& event)>;

// The phases of a touch. Their names are what the driver reads and the logs print.
enum class TouchPhase { Began, Moved, Ended, Cancelled };
const char* phase_name(TouchPhase phase);
std::optional<TouchPhase> touch_phase_from_name(std::string_view name);
// Ended or cancelled: the touch is over either way.
inline bool touch_over(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Cancelled; }

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    double x = 0, y = 0, xStart = 0, yStart = 0;  // content coordinates
    int id = 1;
    double time = 0;
    std::weak_ptr<DisplayObject> target;  // the object being asked
};

enum class KeyPhase { Down, Up };
const char* phase_name(KeyPhase phase);
std::optional<KeyPhase> key_phase_from_name(std::string_view name);

struct KeyEvent {
    std::string keyName;  // the platform's name ("back", "q")
    KeyPhase phase = KeyPhase::Down;
};

// Listeners of the record events answer whether they consumed the event.
using KeyListener = std::function<bool(const KeyEvent& event)>;
using ScreenTouchListener = std::function<bool(const TouchEvent& event)>;

class Events {
  public:
    ListenerId add(std::string_view name, EventListener fn);
    ListenerId add(std::string_view name, std::function<void(const Value&)> fn);
    // Keys and unclaimed touches (counted under the names "key" and "touch").
    ListenerId add_key(KeyListener fn);
    ListenerId add_touch(ScreenTouchListener fn);
    bool remove(ListenerId id);
    // The event's "name" field is set to name. Answers whether any listener answered true.
    bool dispatch(std::string_view name, Value event = Value::record());
    size_t count(std::string_view name) const;

    // System events: "applicationStart", "applicationSuspend", "applicationResume",
    // "applicationExit", sent as the event "system" with the field "type".
    bool system(std::string_view type) { return dispatch("system", Value::record({{"type", type}})); }
    // A key event; consumed when any key listener answers true.
    bool key(std::string_view key_name, KeyPhase phase);
    // A touch no object claimed (the stage sends it); claimed when any listener answers true.
    bool touch(const TouchEvent& event);

    // The unhandled-error hook (message, trace) the game's error handler installs. Every loop
    // callback runs through Runtime::guarded, which sends escaping exceptions here.
    std::function<void(const std::string& message, const std::string& trace)> on_error;
    void report_error(const std::string& message, const std::string& trace = "");

    // Hears every named event before its listeners (the driver's `events` record).
    std::function<void(std::string_view name, const Value& event)> observer;

  private:
    struct Entry {
        ListenerId id;
        std::string name;
        std::variant<EventListener, KeyListener, ScreenTouchListener> fn;
        bool live;
    };
    ListenerId add_entry(std::string_view name, decltype(Entry::fn) fn);
    template <class Listener, class Call>
    bool run(std::string_view name, const Call& call);
    std::vector<Entry> entries_;
    ListenerId next_ = 1;
    int depth_ = 0;
};

}  // namespace eng
