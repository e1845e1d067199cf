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
#include <ctime>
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

// The main thread's CPU time in ms (llvmpipe draws on threads of its own, so this is the
// steadier side of a figure on a loaded machine).
double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The start on "play" with the settings cached, the library off and on in each iteration (a
// fresh runtime each, the order swapped every iteration): the time from the game's start call
// to the title's first frame drawn (the start timer and the title's fade on the virtual clock,
// as BM_StartToTitleFirstFrame), and to the frame after the core applied the cached document
// and started its adapter (1.4 s of virtual time from the start, every frame drawn; the same
// frames with the library off), wall and main-thread CPU; init_frame: the frame whose turn
// reaches the core's init (1 s after the start proper: the data file read, the document
// validated, parsed and applied). The figure is the on side's wall time to the core's start;
// the counters are medians of both sides and their ratios.
void BM_AdsStart(benchmark::State& state) {
    state.counters["dummy_audio"] = bench_dummy_audio();
    constexpr double kTitleMs = 250 + 300 + eng::Runtime::kFrameMs;
    constexpr double kInitMs = 250 + lib_ads::kAutoInitDelayMs;
    constexpr double kReadyMs = 1400;
    enum { Title, TitleCpu, Ready, ReadyCpu, Init, InitCpu, kFigures };
    std::vector<double> fig[kFigures][2];
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const int ads = (k + round) % 2;
            auto t0 = Clock::now();
            const double c0 = cpu_ms();
            Start s(ads == 1, 360, 640);
            eng::rt().advance(kTitleMs);
            s.canvas->draw();
            fig[Title][ads].push_back(ms_since(t0));
            fig[TitleCpu][ads].push_back(cpu_ms() - c0);
            if (eng::scenes().current_name() != "menu") state.SkipWithError("no title");
            while (eng::rt().now_ms() < kReadyMs) {
                const bool init =
                    eng::rt().now_ms() < kInitMs && eng::rt().now_ms() + eng::Runtime::kFrameMs >= kInitMs;
                auto f0 = Clock::now();
                const double fc0 = cpu_ms();
                s.frame();
                if (init) {
                    fig[Init][ads].push_back(ms_since(f0));
                    fig[InitCpu][ads].push_back(cpu_ms() - fc0);
                }
            }
            fig[Ready][ads].push_back(ms_since(t0));
            fig[ReadyCpu][ads].push_back(cpu_ms() - c0);
            if (ads == 1 && !lib_ads::is_provider_ready("admob")) state.SkipWithError("the core did not start AdMob");
            if (ads == 0 && lib_ads::state().initialized) state.SkipWithError("the library ran while off");
            eng::console().take();
            s.canvas.reset();
            eng::Runtime::reset();
        }
        ++round;
        state.SetIterationTime(fig[Ready][1].back() / 1000);
    }
    auto put = [&](const char* name, int f) {
        const double off = median(fig[f][0]), on = median(fig[f][1]);
        state.counters[std::string(name) + "_off"] = off;
        state.counters[std::string(name) + "_on"] = on;
        state.counters[std::string(name) + "_ratio"] = off > 0 ? on / off : 0;
    };
    put("title_ms", Title);
    put("title_cpu_ms", TitleCpu);
    put("ready_ms", Ready);
    put("ready_cpu_ms", ReadyCpu);
    put("init_frame_ms", Init);
    put("init_frame_cpu_ms", InitCpu);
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
