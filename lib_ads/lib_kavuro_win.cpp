/*
 * Turns AdMob banner and interstitial calls into named events on the engine's dispatcher. The
 * plug-in class takes a function name and a command word, picks a handler, and the handler calls
 * the free functions further down, which send the events. Its one piece of state is the remembered
 * interstitial, which a load fills and a show empties, so a show does nothing but log unless a
 * load came before it.
 */
#include "lib_ads/lib_kavuro_win.hpp"

#include <optional>
#include <string>

#include "engine/runtime.hpp"
#include "frame/utils.hpp"

namespace lib_kavuro_win {

using eng::PluginArgs;
using eng::Value;

namespace {

void send(std::string_view name, Value fields = Value::record()) { eng::rt().events.dispatch(name, std::move(fields)); }

void debug(const std::string& m) { utils::debug_log("LIB_KAVURO_WIN", m); }

// Returns a reference, so the nil for a missing argument has to be static; a local one would be
// gone when the caller reads it. Commands may therefore come with fewer arguments than they use.
const Value& arg(const PluginArgs& args, size_t i) {
    static const Value nil;
    return i < args.size() ? args[i].value : nil;
}

// The first callback among the arguments (a query's answer), if any.
const eng::PluginCallback* callback_of(const PluginArgs& args) {
    for (const auto& a : args)
        if (a.is_callback()) return &a.callback;
    return nullptr;
}

class NativeLibrary : public eng::Plugin {
  public:
    bool offers(std::string_view fn) const override { return fn == "Admob" || fn == "Chartboost" || fn == "Fyber"; }

    Value call(std::string_view fn, const PluginArgs& args) override {
        const std::string command = arg(args, 0).as_text();
        if (fn == "Admob") return admob(command, args);
        if (fn == "Chartboost") return chartboost(command);
        if (fn == "Fyber") debug("Fyber " + command + ": the Windows host has no Fyber");
        return Value();
    }

  private:
    struct Unit {
        Value id, mode;
    };
    // Empty means nothing is loaded. A second load before a show replaces the first unit.
    std::optional<Unit> interstitial_;

    Value admob(const std::string& command, const PluginArgs& args) {
        if (command == "load_banner") {
            loadAdmob(arg(args, 1), arg(args, 2));
        } else if (command == "show_banner") {
            loadAdmob("show");
        } else if (command == "hide_banner") {
            loadAdmob("hide");
        } else if (command == "on_destroy") {
            loadAdmob("destroy");
        } else if (command == "on_pause" || command == "on_resume") {
            loadAdmob(command);
        } else if (command == "load_interstitial") {
            interstitial_ = Unit{arg(args, 1), arg(args, 2)};
            eng::Plugin::emit("AdmobEvent",
                              Value::record({{"provider", "admob"}, {"type", "interstitial"}, {"status", "loaded"}}));
        } else if (command == "isLoaded" || command == "isVideoLoaded") {
            // A remembered interstitial does not count as a video, so isVideoLoaded gives false
            // even after a load. The answer goes through the callback alone; without one the
            // caller just gets nil.
            const bool loaded = command == "isLoaded" && interstitial_.has_value();
            if (auto* cb = callback_of(args)) (*cb)(Value(loaded));
        } else if (command == "show_interstitial") {
            if (interstitial_) {
                // Copied and cleared before the event goes out: if a listener loads a new unit
                // during the dispatch, that unit is kept rather than wiped.
                Unit u = *interstitial_;
                interstitial_.reset();
                loadAdmobInterstitial(u.id, u.mode);
            } else {
                debug("Admob show_interstitial: nothing loaded");
            }
        } else {
            debug("Admob " + command + ": the Windows host has no such request");
        }
        return Value();
    }

    Value chartboost(const std::string& command) {
        if (command == "load") {
            loadChartboost();
        } else if (command == "isLoaded") {
            return Value(false);
        } else {
            debug("Chartboost " + command + ": the Windows host has no such request");
        }
        return Value();
    }
};

}  // namespace

void remove_banner() { send("removeAdMobBanner"); }

void loadAdmob(const Value& command, const Value& mode) {
    // A command that is not text becomes an empty string, matches no command word and is sent on
    // as a banner unit. The command words are thus reserved: a unit id spelled "hide" would go out
    // as hideAdMobBanner.
    const std::string c = command.is_text() ? command.as_text() : "";
    if (c == "destroy")
        send("removeAdMobBanner");
    else if (c == "show")
        send("unhideAdMobBanner");
    else if (c == "hide")
        send("hideAdMobBanner");
    else if (c == "on_pause" || c == "on_resume")
        return;
    else
        send("showAdMobBanner", Value::record({{"ad_unit_id", command}, {"ad_mode", mode}}));
}

void loadAdmobInterstitial(const Value& unit_id, const Value& mode) {
    send("showAdMobInterstitial", Value::record({{"ad_unit_id", unit_id}, {"ad_mode", mode}}));
}

void loadChartboost() {}

eng::PluginPtr native_library() { return std::make_shared<NativeLibrary>(); }

}  // namespace lib_kavuro_win
