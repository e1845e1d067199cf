/*
 * Keeps one list of listeners for named, key and touch events, and turns phases into names and
 * back. Each add function appends an entry under the next id, so list order is registration order.
 * The three senders go through one loop, which picks entries by name and by listener type. A depth
 * counter shared with removal puts off erasing while a dispatch runs.
 */
#include "engine/events.hpp"

#include <cstdio>

namespace eng {

const char* phase_name(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    return "";
}

std::optional<TouchPhase> touch_phase_from_name(std::string_view name) {
    for (TouchPhase p : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled})
        if (name == phase_name(p)) return p;
    return std::nullopt;
}

const char* phase_name(KeyPhase phase) { return phase == KeyPhase::Down ? "down" : "up"; }

std::optional<KeyPhase> key_phase_from_name(std::string_view name) {
    if (name == "down") return KeyPhase::Down;
    if (name == "up") return KeyPhase::Up;
    return std::nullopt;
}

ListenerId Events::add_entry(std::string_view name, decltype(Entry::fn) fn) {
    ListenerId id = next_++;
    entries_.push_back(Entry{id, std::string(name), std::move(fn), true});
    return id;
}

ListenerId Events::add(std::string_view name, EventListener fn) { return add_entry(name, std::move(fn)); }
ListenerId Events::add_key(KeyListener fn) { return add_entry("key", std::move(fn)); }
ListenerId Events::add_touch(ScreenTouchListener fn) { return add_entry("touch", std::move(fn)); }

ListenerId Events::add(std::string_view name, std::function<void(const Value&)> fn) {
    // The explicit EventListener picks the other overload; a bare lambda would convert to either
    // function type.
    return add(name, EventListener([f = std::move(fn)](const Value& e) -> Value {
                   f(e);
                   return Value();
               }));
}

bool Events::remove(ListenerId id) {
    for (auto& e : entries_)
        if (e.id == id && e.live) {
            e.live = false;
            // Inside a dispatch the entry is only marked, since erasing would shift the indexes
            // the running loops use.
            if (depth_ == 0) std::erase_if(entries_, [](const Entry& x) { return !x.live; });
            return true;
        }
    return false;
}

template <class Listener, class Call>
bool Events::run(std::string_view name, const Call& call) {
    // Listeners added during the dispatch are not called by it: take the id bound first.
    const ListenerId bound = next_;
    // With ids 1 to 3 registered, bound is 4, so a listener added meanwhile gets id 4 and is
    // skipped.
    bool consumed = false;
    ++depth_;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].live || entries_[i].id >= bound || entries_[i].name != name) continue;
        // A listener added by name as "key" shares that name with key listeners, so the stored
        // type decides who is called.
        const Listener* held = std::get_if<Listener>(&entries_[i].fn);
        if (!held) continue;
        Listener fn = *held;  // the vector may grow while it runs
        // A claim does not end the loop; later listeners still hear the event.
        if (call(fn)) consumed = true;
    }
    if (--depth_ == 0) std::erase_if(entries_, [](const Entry& x) { return !x.live; });
    return consumed;
}

bool Events::dispatch(std::string_view name, Value event) {
    event.set("name", name);
    if (observer) observer(name, event);
    return run<EventListener>(name, [&](const EventListener& fn) { return fn(event).is_true(); });
}

bool Events::key(std::string_view key_name, KeyPhase phase) {
    const KeyEvent event{std::string(key_name), phase};
    return run<KeyListener>("key", [&](const KeyListener& fn) { return fn(event); });
}

bool Events::touch(const TouchEvent& event) {
    return run<ScreenTouchListener>("touch", [&](const ScreenTouchListener& fn) { return fn(event); });
}

// Counts listeners of all three types, leaving out removed ones that still await erasure.
size_t Events::count(std::string_view name) const {
    size_t n = 0;
    for (const auto& e : entries_)
        if (e.live && e.name == name) ++n;
    return n;
}

void Events::report_error(const std::string& message, const std::string& trace) {
    if (on_error) {
        // Called through a copy, so a hook that replaces on_error does not destroy itself while
        // running.
        auto hook = on_error;
        hook(message, trace);
    } else {
        std::fprintf(stderr, "error: %s\n", message.c_str());
    }
}

}  // namespace eng
