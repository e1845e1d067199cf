// The global event dispatcher: named custom events with open fields, system events and keys.
// Dispatch is synchronous and re-entrant, in registration order, without de-duplication;
// listeners may be added or removed during a dispatch (a removed one is not called again,
// one added during a dispatch first hears the next dispatch).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.hpp"

namespace eng {

using ListenerId = uint64_t;  // 0 = none

// A listener answers true (consumed / handled), false, or nil (takes no part).
using EventListener = std::function<Value(const Value& event)>;

class Events {
  public:
    ListenerId add(std::string_view name, EventListener fn);
    ListenerId add(std::string_view name, std::function<void(const Value&)> fn);
    bool remove(ListenerId id);
    // The event's "name" field is set to name. Answers whether any listener answered true.
    bool dispatch(std::string_view name, Value event = Value::record());
    size_t count(std::string_view name) const;

    // System events: "applicationStart", "applicationSuspend", "applicationResume",
    // "applicationExit", sent as the event "system" with the field "type".
    bool system(std::string_view type) { return dispatch("system", Value::record({{"type", type}})); }
    // Key events: "key" with "keyName" and "phase" ("down" or "up"); consumed when any listener
    // answers true.
    bool key(std::string_view key_name, std::string_view phase) {
        return dispatch("key", Value::record({{"keyName", key_name}, {"phase", phase}}));
    }

    // The unhandled-error hook (message, trace) the game's error handler installs. Every loop
    // callback runs through Runtime::guarded, which sends escaping exceptions here.
    std::function<void(const std::string& message, const std::string& trace)> on_error;
    void report_error(const std::string& message, const std::string& trace = "");

  private:
    struct Entry {
        ListenerId id;
        std::string name;
        EventListener fn;
        bool live;
    };
    std::vector<Entry> entries_;
    ListenerId next_ = 1;
    int depth_ = 0;
};

}  // namespace eng
