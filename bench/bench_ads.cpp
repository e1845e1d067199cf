// The game with its ad library running (bench/ads.hpp: "play", a debug run with the simulated
// networks and the settings document cached) against the same run with the library off, in one
// run: the start, and a frame at the reception with the core initialised, its timers and
// adapters live. The memory of a hundred patients with ads is in bench_process.cpp
// (BM_PatientsMemoryAds). The target shows no banner (banners_disabled), so none is drawn.
//
//   mivoria_bench --benchmark_filter=BM_AdsStart
//   mivoria_bench --benchmark_filter=BM_AdsFrame --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "bench/ads.hpp"
#include "bench/boot.hpp"
#include "bench/play.hpp"
#include "engine/audio.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/stage.hpp"
#include "lib_ads/lib_ads_simulated.hpp"
#include "lib_ads/lib_ads_v2.hpp"

bool bench_dummy_audio();  // bench_process.cpp

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench_boot::Canvas;

fs::path docs_dir() { return bench_boot::scratch("ads"); }

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A fresh runtime (the mixer, a fresh renderer) over a documents folder holding the cached
// settings, the game started on "play" with the library on or off.
struct Start {
    std::unique_ptr<Canvas> canvas;
    Start(bool ads, int w, int h) {
        fs::remove_all(docs_dir());
        eng::RuntimeConfig cfg = bench_boot::simulator(docs_dir(), w, h);
        cfg.mixer = true;
        eng::Runtime::reset(cfg);
        bench_ads::cache_settings();
        canvas = std::make_unique<Canvas>(w, h);
        app::start_game(bench_ads::play_options(ads));
        bench_ads::use_cached_settings();
    }
    void frame() {
        eng::rt().advance(eng::Runtime::kFrameMs);
        canvas->draw();
    }
};

// The start on "play" with the settings cached, the library off then on in each iteration (a
// fresh runtime each): the wall time from the game's start call to the title's first frame drawn
// (the start timer and the title's fade on the virtual clock, as BM_StartToTitleFirstFrame), and
// to the frame after the core applied the cached document and started its adapter (1.4 s of
// virtual time from the start, every frame drawn; the same frames with the library off). The
// figure is the on side's time to the core's start; the counters are medians of both sides,
// their ratios, and init_frame_ms, the slowest frame after the title's (the core's init and
// the document's application fall into one).
void BM_AdsStart(benchmark::State& state) {
    state.counters["dummy_audio"] = bench_dummy_audio();
    constexpr double kTitleMs = 250 + 300 + eng::Runtime::kFrameMs;
    constexpr double kReadyMs = 1400;
    std::vector<double> title[2], ready[2], slowest[2];
    for (auto _ : state) {
        for (int ads = 0; ads < 2; ++ads) {
            auto t0 = Clock::now();
            Start s(ads == 1, 360, 640);
            eng::rt().advance(kTitleMs);
            s.canvas->draw();
            title[ads].push_back(ms_since(t0));
            if (eng::scenes().current_name() != "menu") state.SkipWithError("no title");
            double worst = 0;
            for (double t = kTitleMs; t < kReadyMs; t += eng::Runtime::kFrameMs) {
                auto f0 = Clock::now();
                s.frame();
                worst = std::max(worst, ms_since(f0));
            }
            ready[ads].push_back(ms_since(t0));
            slowest[ads].push_back(worst);
            if (ads == 1 && !lib_ads::is_provider_ready("admob")) state.SkipWithError("the core did not start AdMob");
            if (ads == 0 && lib_ads::state().initialized) state.SkipWithError("the library ran while off");
            eng::console().take();
            s.canvas.reset();
            eng::Runtime::reset();
        }
        state.SetIterationTime(ready[1].back() / 1000);
    }
    auto put = [&](const char* name, std::vector<double>* v) {
        const double off = median(v[0]), on = median(v[1]);
        state.counters[std::string(name) + "_off"] = off;
        state.counters[std::string(name) + "_on"] = on;
        state.counters[std::string(name) + "_ratio"] = off > 0 ? on / off : 0;
    };
    put("title_ms", title);
    put("ready_ms", ready);
    put("init_frame_ms", slowest);
    fs::remove_all(docs_dir());
}
BENCHMARK(BM_AdsStart)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// A frame (update and draw) at the reception with the library on or off. The title is left after
// the first interstitial has loaded (12 s), so that its play_button shows AdMob's stub over the
// reception; the ad is closed by its close mark and the core preloads the next. Timed from 3 s
// after the close: the core's preload timers, the stub's answer and the event listeners live.
// Counters: update_us, the update's share of a frame (the loop's turn, no drawing); shown, the
// ads shown before the timing. Args: the library (0 off, 1 on) and the pixel scale.
void BM_AdsFrame(benchmark::State& state) {
    state.counters["dummy_audio"] = bench_dummy_audio();
    const bool ads = state.range(0) == 1;
    const int w = 360 * int(state.range(1)), h = 640 * int(state.range(1));
    {
        Start s(ads, w, h);
        int n = 0;
        play::frame_hook() = [&] {
            if (n++ % 8 == 0) s.canvas->draw();
        };
        play::frames(12000);
        eng::Obj start = eng::stage().find("button_start");
        if (!start) {
            state.SkipWithError("no Start button");
        } else {
            eng::Bounds b = start->content_bounds();
            const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
            eng::stage().touch(eng::TouchPhase::Began, x, y);
            play::frames(50);
            eng::stage().touch(eng::TouchPhase::Ended, x, y);
            play::frames(1000);
        }
        const int shown = bench_ads::close_ads();
        play::frames(3000);
        play::frame_hook() = nullptr;
        if (eng::scenes().current_name() != "scene_reception") state.SkipWithError("not at the reception");
        if (ads && shown != 1) state.SkipWithError("no interstitial at play_button");
        s.canvas->draw();
        double upd = 0;
        long frames = 0;
        for (auto _ : state) {
            auto t0 = Clock::now();
            eng::rt().advance(eng::Runtime::kFrameMs);
            upd += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            s.canvas->draw();
            if (++frames % 256 == 0) eng::console().take();
        }
        state.counters["update_us"] = upd / double(std::max<int64_t>(1, state.iterations()));
        state.counters["shown"] = shown;
        eng::console().take();
    }
    eng::Runtime::reset();
    fs::remove_all(docs_dir());
}
BENCHMARK(BM_AdsFrame)
    ->ArgNames({"ads", "x"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
