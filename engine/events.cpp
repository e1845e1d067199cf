#include "engine/events.hpp"

#include <cstdio>

namespace eng {

ListenerId Events::add(std::string_view name, EventListener fn) {
    ListenerId id = next_++;
    entries_.push_back(Entry{id, std::string(name), std::move(fn), true});
    return id;
}

ListenerId Events::add(std::string_view name, std::function<void(const Value&)> fn) {
    return add(name, EventListener([f = std::move(fn)](const Value& e) -> Value {
                   f(e);
                   return Value();
               }));
}

bool Events::remove(ListenerId id) {
    for (auto& e : entries_)
        if (e.id == id && e.live) {
            e.live = false;
            if (depth_ == 0) std::erase_if(entries_, [](const Entry& x) { return !x.live; });
            return true;
        }
    return false;
}

bool Events::dispatch(std::string_view name, Value event) {
    event.set("name", name);
    // Listeners added during the dispatch are not called by it: take the id bound first.
    const ListenerId bound = next_;
    bool consumed = false;
    ++depth_;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].live || entries_[i].id >= bound || entries_[i].name != name) continue;
        EventListener fn = entries_[i].fn;  // the vector may grow while it runs
        Value r = fn(event);
        if (r.is_true()) consumed = true;
    }
    if (--depth_ == 0) std::erase_if(entries_, [](const Entry& x) { return !x.live; });
    return consumed;
}

size_t Events::count(std::string_view name) const {
    size_t n = 0;
    for (const auto& e : entries_)
        if (e.live && e.name == name) ++n;
    return n;
}

void Events::report_error(const std::string& message, const std::string& trace) {
    if (on_error) {
        auto hook = on_error;
        hook(message, trace);
    } else {
        std::fprintf(stderr, "error: %s\n", message.c_str());
    }
}

}  // namespace eng
