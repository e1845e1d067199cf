// Native plug-ins and optional modules, asked for by name.
//
// The maker's closed plug-ins (one ad plug-in per network, the native utilities, the ad-quality
// and notification plug-ins, the native library "kavuroLib", the Appodeal plug-in) and the
// optional modules the game may require do not exist on the desktop. Every one of them is reached
// through one registry on the runtime: require_plugin(name) gives the installed implementation,
// or null ("absent") when nothing was installed under that name. A fresh runtime has none; a
// test, the driver (`plugin install`) or the simulator installs them.
//
// Contract of a plug-in (one dynamic interface for all of them):
//  - offers(fn): whether the function is offered. Callers test it before every call of an
//    optional function; call() of a function not offered answers nil and does nothing.
//  - call(fn, args): runs the function with eng::Value arguments. A callback (a listener, the
//    answer of a query or readiness check) is an argument of its own, a PluginCallback; the
//    plug-in may call it inside the call (synchronously, re-entrantly) or later from the loop.
//  - field(name) / set_field(name, value): data members (an optional module's records, a flag a
//    caller hands over). field() of a missing member is nil.
//  - Plug-in events go through the engine's dispatcher: Plugin::emit(name, event) dispatches
//    the record under that name (the record's "name" becomes name) and answers whether any
//    listener answered true.
//
// SimulatedPlugin is the scriptable stand-in: it records every call, answers from a small JSON
// script (results, callbacks to call, events to send inside the call or later on the loop clock)
// and lets a test hang its own code on a function.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/value.hpp"

namespace eng {

// The names the game asks for.
namespace plugin_names {
inline constexpr std::string_view kAdsPrefix = "plugin.kavuro.lib_ads.";  // + provider id
inline constexpr std::string_view kHuaweiAds = "plugin.kavuro.huawei.ads";
inline constexpr std::string_view kNativeUtils = "plugin.kavuro.nativeutils";
inline constexpr std::string_view kAdQuality = "plugin.kavuro.ironsource.adquality";
inline constexpr std::string_view kNotifications = "plugin.kavuro.notifications_v2";  // Android
inline constexpr std::string_view kKavuroLib = "kavuroLib";                           // native library
inline constexpr std::string_view kAppodeal = "plugin.appodeal";
inline constexpr std::string_view kNotificationSmart = "lib_notification_smart";       // optional module
inline constexpr std::string_view kAdsSettingsTest = "lib_ads.lib_ads_settings_test";  // optional module
inline std::string ads(std::string_view provider) { return std::string(kAdsPrefix) + std::string(provider); }
}  // namespace plugin_names

// A function passed as an argument; answers what the plug-in's caller wants it to answer.
using PluginCallback = std::function<Value(const Value& arg)>;

// One argument: a value, or a callback.
struct PluginArg {
    Value value;
    PluginCallback callback;  // set for a callback argument
    PluginArg(Value v) : value(std::move(v)) {}
    template <class T,
              std::enable_if_t<std::is_constructible_v<Value, T> && !std::is_invocable_v<T, const Value&>, int> = 0>
    PluginArg(T v) : value(Value(std::move(v))) {}
    // Any function of one Value; one that answers nothing answers nil.
    template <class F, std::enable_if_t<std::is_invocable_v<F, const Value&>, int> = 0>
    PluginArg(F fn) {
        if constexpr (std::is_void_v<std::invoke_result_t<F, const Value&>>)
            callback = [fn = std::move(fn)](const Value& a) {
                fn(a);
                return Value();
            };
        else
            callback = PluginCallback(std::move(fn));
    }
    bool is_callback() const { return bool(callback); }
};
using PluginArgs = std::vector<PluginArg>;

class Plugin {
  public:
    virtual ~Plugin() = default;
    virtual bool offers(std::string_view fn) const = 0;
    virtual Value call(std::string_view fn, const PluginArgs& args) = 0;
    virtual Value field(std::string_view) const { return Value(); }
    virtual void set_field(std::string_view, Value) {}
    // Sends a plug-in event through the engine's dispatcher.
    static bool emit(std::string_view name, Value event);
};
using PluginPtr = std::shared_ptr<Plugin>;

// The registry (on the runtime). install replaces an earlier plug-in of the same name; null
// uninstalls. require_plugin answers null for a name nothing was installed under.
void install_plugin(std::string_view name, PluginPtr plugin);
void uninstall_plugin(std::string_view name);
PluginPtr require_plugin(std::string_view name);
std::vector<std::string> installed_plugins();  // sorted

// The scriptable simulated plug-in.
//
// Script (JSON record; every key optional):
//   {"offers_all": bool,            // offer every function (default: only the scripted ones;
//                                   //  without any script at all every function is offered)
//    "fields": {NAME: VALUE, ...},  // what field() answers
//    "functions": {FN: {
//        "result": VALUE,           // what call() answers (nil when missing)
//        "callbacks": [{"arg": N, "value": VALUE}, ...],  // call argument N (1-based) with VALUE
//        "events": [{"name": EVENT, ...fields, "after_ms": MS}, ...]  // sent inside the call,
//                                   //  or MS ms later on the loop clock (the key is not sent)
//    }}}
// Inside a call the callbacks run first, then the events, in script order; both may call back
// into the plug-in (re-entrant). A callback argument that is missing is skipped.
class SimulatedPlugin : public Plugin {
  public:
    SimulatedPlugin();  // no script: every function offered, answering nil
    explicit SimulatedPlugin(const Value& script);

    bool offers(std::string_view fn) const override;
    Value call(std::string_view fn, const PluginArgs& args) override;
    Value field(std::string_view name) const override;
    void set_field(std::string_view name, Value v) override;

    // Test hooks: a function's answer, or the test's own code for it (run in place of the
    // script's entry; it may emit events or call the callbacks itself). Either makes it offered.
    void set_result(std::string_view fn, Value result);
    void set_handler(std::string_view fn, std::function<Value(const PluginArgs&)> handler);

    // Every call so far, in order: {"function": FN, "args": [...]}, a callback argument written
    // as the text "<callback>"; set_field calls appear as {"function": "set_field", ...}.
    const std::vector<Value>& calls() const { return calls_; }
    std::vector<Value> calls_of(std::string_view fn) const;
    // The callback arguments of the latest call of fn (to answer a query later), or empty.
    std::vector<PluginCallback> last_callbacks(std::string_view fn) const;

  private:
    Value script_;
    bool offers_all_;
    Value fields_;
    std::vector<Value> calls_;
    struct Hook {
        std::string fn;
        std::function<Value(const PluginArgs&)> handler;
        Value result;
        bool has_result = false;
    };
    std::vector<Hook> hooks_;
    struct LastCall {
        std::string fn;
        std::vector<PluginCallback> callbacks;
    };
    std::vector<LastCall> last_;
    const Hook* hook(std::string_view fn) const;
};

}  // namespace eng
