#include "engine/runtime.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>

#include "engine/stage.hpp"

namespace eng {

namespace {
std::unique_ptr<Runtime>& current() {
    static std::unique_ptr<Runtime> r;
    return r;
}
}  // namespace

struct Runtime::Posted {
    std::mutex lock;
    std::vector<std::function<void()>> queue;
};

Runtime::Runtime(const RuntimeConfig& cfg)
    : random(cfg.seed), cosmetic(cfg.seed * 7919u + 17u), cfg_(cfg), posted_(std::make_unique<Posted>()) {}

Runtime::~Runtime() {
    // Modules may reach back into the runtime while they go: drop them first, newest first.
    while (!modules_.empty()) modules_.pop_back();
    stage.reset();
}

Runtime& Runtime::reset(const RuntimeConfig& cfg) {
    current().reset();
    current().reset(new Runtime(cfg));
    current()->stage = std::make_unique<Stage>(*current());
    return *current();
}

Runtime& Runtime::get() {
    if (!current()) reset();
    return *current();
}

bool Runtime::exists() { return current() != nullptr; }

long long Runtime::wall_seconds() const {
    if (cfg_.headless) return cfg_.wall_start + wall_offset_ + (long long)(now_ms_ / 1000.0);
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() + wall_offset_;
}

void Runtime::move_wall_clock(long long seconds) {
    // Held within some thirty million years either way rather than wrapping round (a signed
    // overflow): a clock moved too far is still far in the past or the future.
    constexpr long long kLimit = 1'000'000'000'000'000LL;
    seconds = std::clamp(seconds, -kLimit, kLimit);
    wall_offset_ = std::clamp(wall_offset_ + seconds, -kLimit, kLimit);
}

void Runtime::post(std::function<void()> fn) {
    std::lock_guard<std::mutex> g(posted_->lock);
    posted_->queue.push_back(std::move(fn));
}

UpdaterId Runtime::add_updater(std::function<void(double)> fn, int order) {
    UpdaterId id = next_updater_++;
    auto it = std::upper_bound(updaters_.begin(), updaters_.end(), order,
                               [](int o, const Updater& u) { return o < u.order; });
    updaters_.insert(it, Updater{id, order, std::move(fn)});
    return id;
}

void Runtime::remove_updater(UpdaterId id) {
    for (auto& u : updaters_)
        if (u.id == id) u.fn = nullptr;  // dropped at the end of the turn
}

void Runtime::guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        events.report_error(e.what());
    } catch (...) {
        events.report_error("unknown error");
    }
}

void Runtime::run_frame(double t) {
    ++frames_;
    // Work posted from callbacks and other threads since the last turn.
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> g(posted_->lock);
        work.swap(posted_->queue);
    }
    for (auto& fn : work) guarded(fn);

    timers.fire_due(t, &now_ms_, frames_);
    if (t > now_ms_) now_ms_ = t;

    // Updaters may add or remove updaters: walk by id over a snapshot of the ids.
    std::vector<UpdaterId> ids;
    ids.reserve(updaters_.size());
    for (auto& u : updaters_) ids.push_back(u.id);
    for (UpdaterId id : ids) {
        auto it = std::find_if(updaters_.begin(), updaters_.end(), [&](const Updater& u) { return u.id == id; });
        if (it == updaters_.end() || !it->fn) continue;
        auto fn = it->fn;  // the updater may remove itself while it runs
        guarded([&] { fn(now_ms_); });
    }
    std::erase_if(updaters_, [](const Updater& u) { return !u.fn; });

    guarded([&] { events.dispatch("enterFrame", Value::record({{"time", now_ms_}, {"frame", double(frames_)}})); });
}

void Runtime::advance(double ms) {
    if (ms <= 0) {
        run_frame(now_ms_);
        return;
    }
    // Frames keep to the 60 fps grid so that long runs do not drift.
    const double start = now_ms_;
    const double end = now_ms_ + ms;
    double k = 1;
    while (true) {
        double t = start + k * kFrameMs;
        if (t > end - 1e-9) t = end;
        run_frame(t);
        if (t >= end) break;
        ++k;
    }
}

}  // namespace eng
