#include "engine/plugins.hpp"

#include <algorithm>
#include <map>

#include "engine/runtime.hpp"

namespace eng {

namespace {

struct Registry {
    // The transparent comparison lets find() take a string_view without building a string; the
    // map's order is what makes installed_plugins() sorted.
    std::map<std::string, PluginPtr, std::less<>> plugins;
};

Registry& registry() { return rt().module<Registry>(); }

Value arg_as_value(const PluginArg& a) { return a.is_callback() ? Value("<callback>") : a.value; }

}  // namespace

bool Plugin::emit(std::string_view name, Value event) { return rt().events.dispatch(name, std::move(event)); }

void install_plugin(std::string_view name, PluginPtr plugin) {
    auto& r = registry().plugins;
    if (!plugin) {
        uninstall_plugin(name);
        return;
    }
    r[std::string(name)] = std::move(plugin);
}

void uninstall_plugin(std::string_view name) {
    auto& r = registry().plugins;
    if (auto it = r.find(name); it != r.end()) r.erase(it);
}

PluginPtr require_plugin(std::string_view name) {
    auto& r = registry().plugins;
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

std::vector<std::string> installed_plugins() {
    std::vector<std::string> out;
    for (const auto& [k, v] : registry().plugins) out.push_back(k);
    return out;
}

// ---------------------------------------------------------------------------------------------
// The simulated plug-in

SimulatedPlugin::SimulatedPlugin() : script_(Value::record()), offers_all_(true), fields_(Value::record()) {}

// fields_ and offers_all_ read script_, so script_ must stay declared before them in the class. A
// script that is not a record counts as an empty one, which offers nothing until a hook is set.
SimulatedPlugin::SimulatedPlugin(const Value& script)
    : script_(script.is_record() ? script : Value::record()),
      offers_all_(script_["offers_all"].is_true()),
      fields_(script_["fields"].is_record() ? script_["fields"] : Value::record()) {}

// The pointer goes into hooks_, so a set_result() or set_handler() that adds a hook can invalidate
// it.
const SimulatedPlugin::Hook* SimulatedPlugin::hook(std::string_view fn) const {
    for (const auto& h : hooks_)
        if (h.fn == fn) return &h;
    return nullptr;
}

bool SimulatedPlugin::offers(std::string_view fn) const {
    return offers_all_ || hook(fn) || script_["functions"].has(fn);
}

// The log entry and the callbacks are stored before the offers() test, so a call of a function not
// offered is recorded too, and code run by this call already finds it in calls().
Value SimulatedPlugin::call(std::string_view fn, const PluginArgs& args) {
    Value rec = Value::record({{"function", fn}});
    Value list = Value::list();
    for (const auto& a : args) list.push(arg_as_value(a));
    rec.set("args", list);
    calls_.push_back(rec);

    std::vector<PluginCallback> cbs;
    for (const auto& a : args)
        if (a.is_callback()) cbs.push_back(a.callback);
    auto last = std::find_if(last_.begin(), last_.end(), [&](const LastCall& l) { return l.fn == fn; });
    if (last == last_.end())
        last_.push_back({std::string(fn), cbs});
    else
        last->callbacks = cbs;

    if (!offers(fn)) return Value();
    // The hook may be replaced while it runs (re-entrant calls): work on a copy.
    if (const Hook* h = hook(fn)) {
        if (h->handler) {
            auto handler = h->handler;
            return handler(args);
        }
        // Reached when the hook's handler is empty; without a stored result either, the script's
        // entry answers.
        if (h->has_result) return h->result;
    }
    const Value entry = script_["functions"][fn];
    for (const Value& cb : entry["callbacks"].items()) {
        int n = cb["arg"].as_int(0);
        // With three arguments, "arg": 2 picks args[1]; a missing "arg" reads as 0 and is skipped.
        // Testing n < 1 first keeps a negative number out of the size_t cast.
        if (n < 1 || size_t(n) > args.size() || !args[size_t(n) - 1].is_callback()) continue;
        PluginCallback f = args[size_t(n) - 1].callback;
        f(cb["value"]);
    }
    for (const Value& ev : entry["events"].items()) {
        if (!ev.is_record()) continue;
        Value e = ev;
        std::string name = e["name"].as_text();
        if (name.empty()) continue;
        double after = e["after_ms"].as_number(0);
        e.erase("after_ms");
        // An "after_ms" of 250 goes to the timer, while a missing, zero or negative one is sent
        // before call() returns. The lambda holds name and e by value and no this, as emit is
        // static, so it does not depend on the plug-in still existing.
        if (after > 0)
            rt().timers.after(after, [name, e] { emit(name, e); });
        else
            emit(name, e);
    }
    return entry["result"];
}

Value SimulatedPlugin::field(std::string_view name) const { return fields_[name]; }

void SimulatedPlugin::set_field(std::string_view name, Value v) {
    calls_.push_back(Value::record({{"function", "set_field"}, {"args", Value::list({Value(name), v})}}));
    fields_.set(name, std::move(v));
}

void SimulatedPlugin::set_result(std::string_view fn, Value result) {
    for (auto& h : hooks_)
        if (h.fn == fn) {
            // call() tries the handler first, so an old one would hide the new result.
            h.handler = nullptr;
            h.result = std::move(result);
            h.has_result = true;
            return;
        }
    hooks_.push_back({std::string(fn), nullptr, std::move(result), true});
}

void SimulatedPlugin::set_handler(std::string_view fn, std::function<Value(const PluginArgs&)> handler) {
    for (auto& h : hooks_)
        if (h.fn == fn) {
            // A stored result stays behind the handler and answers again if an empty handler is
            // set later.
            h.handler = std::move(handler);
            return;
        }
    hooks_.push_back({std::string(fn), std::move(handler), Value(), false});
}

std::vector<Value> SimulatedPlugin::calls_of(std::string_view fn) const {
    std::vector<Value> out;
    for (const auto& c : calls_)
        if (c["function"].as_text() == fn) out.push_back(c);
    return out;
}

std::vector<PluginCallback> SimulatedPlugin::last_callbacks(std::string_view fn) const {
    for (const auto& l : last_)
        if (l.fn == fn) return l.callbacks;
    return {};
}

}  // namespace eng
