// The engine's one run-time state: loop, clocks, timers, events, random source, stage and the
// subsystems that update every frame. A test builds a fresh one with Runtime::reset() and throws
// it away; nothing of the engine lives outside it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/events.hpp"
#include "engine/random.hpp"
#include "engine/timers.hpp"
#include "engine/value.hpp"

namespace eng {

class Stage;

// What the platform tells about itself (the desktop build is the simulator environment).
struct PlatformInfo {
    std::string platform = "Linux";         // "Android", "iPhone OS", "WinPhone", "Win", "Linux"...
    std::string environment = "simulator";  // "simulator" or "device"
    Value android_api;                      // the platform's answer; may be no number
    std::string app_version = "1.34";       // the game's version, kept here alone (the settings read it)
    std::string engine_build = "2026.1";
    std::string model = "desktop";
    std::string bundle_id = "com.kavuro.mivoria";  // the app's bundle (package) identifier
};

struct RuntimeConfig {
    bool headless = true;
    // Headless runs record sounds without a device; with this they open the mixer as the window
    // does (its completions then come on the device's clock, not the virtual one).
    bool mixer = false;
    int screen_w = 360;  // pixels (headless: the simulated screen; window: the initial size)
    int screen_h = 640;
    uint32_t seed = 1;
    double safe_top = 0, safe_bottom = 0, safe_left = 0, safe_right = 0;  // content units
    std::string docs_dir;                                                 // documents directory; made when missing
    std::string res_dir;  // resource root (art, sounds, fonts); empty = the build's own
    PlatformInfo platform;
    long long wall_start = 1798761600;  // virtual wall clock at start (seconds), headless only
};

using UpdaterId = uint64_t;

class Runtime {
  public:
    static Runtime& reset(const RuntimeConfig& cfg = {});  // a fresh state (the old one is dropped)
    static Runtime& get();                                 // the current state (made on first use)
    static bool exists();
    ~Runtime();

    const RuntimeConfig& config() const { return cfg_; }
    bool headless() const { return cfg_.headless; }

    // Clocks: milliseconds for timers and tweens, whole wall-clock seconds for stored times.
    double now_ms() const { return now_ms_; }
    long long wall_seconds() const;
    void move_wall_clock(long long seconds);  // headless: may go backwards

    // Runs fn on a later turn of the loop (audio and web completions arrive this way).
    // Thread-safe: the only call other threads may make.
    void post(std::function<void()> fn);

    // Per-frame engine work (tweens, sprites, particles...), in ascending order, after the
    // frame's timers and before the game's enterFrame listeners.
    UpdaterId add_updater(std::function<void(double now_ms)> fn, int order = 0);
    void remove_updater(UpdaterId id);

    // Headless: run frames of 1000/60 ms until the clock has moved by ms (timers fire at their
    // exact due times in between). Window: unused, the real loop calls run_frame itself.
    void advance(double ms);
    // One loop turn ending at time t: posted work, timers due up to t, updaters, enterFrame.
    void run_frame(double t);
    uint64_t frame_count() const { return frames_; }
    static constexpr double kFrameMs = 1000.0 / 60.0;

    // Runs fn, sending anything it throws to the unhandled-error hook.
    void guarded(const std::function<void()>& fn);

    Timers timers;
    Events events;
    Random random;    // the game's source
    Random cosmetic;  // particles and other looks, so that a seed fixes the game's draws
    std::unique_ptr<Stage> stage;

    // Subsystems that other engine modules hang on the runtime (audio, scenes, particles...),
    // made on first use and dropped with the runtime.
    template <class T>
    T& module() {
        for (auto& m : modules_)
            if (auto* p = dynamic_cast<Holder<T>*>(m.get())) return p->value;
        modules_.push_back(std::make_unique<Holder<T>>());
        return static_cast<Holder<T>*>(modules_.back().get())->value;
    }

  private:
    explicit Runtime(const RuntimeConfig& cfg);
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T>
    struct Holder : HolderBase {
        T value;
    };

    RuntimeConfig cfg_;
    double now_ms_ = 0;
    long long wall_offset_ = 0;
    uint64_t frames_ = 0;
    struct Updater {
        UpdaterId id;
        int order;
        std::function<void(double)> fn;
    };
    std::vector<Updater> updaters_;
    UpdaterId next_updater_ = 1;
    struct Posted;
    std::unique_ptr<Posted> posted_;
    std::vector<std::unique_ptr<HolderBase>> modules_;
    friend class Timers;
};

inline Runtime& rt() { return Runtime::get(); }

}  // namespace eng
