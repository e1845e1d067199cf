// Whole processes, against the bare SDL program (bench/bare): the game started headless with the
// real audio back-end up to its title's first frame, and the memory of a hundred patients played
// (each into its mini-game or its second step) at 1x and 2x with the mixer, the game's own share
// being its peak minus the bare program's at the same screen size.
//
//   mivoria_bench --benchmark_filter=BM_ProcessToTitleFirstFrame
//   mivoria_bench --benchmark_filter=BM_PatientsMemory/1/   (alone: its peak is the process's)
//   mivoria_bench --benchmark_filter=BM_PatientsMemory/2/
//
// Without an audio device (SDL_AUDIODRIVER unset and SDL opening none) both sides open SDL's
// "dummy" driver; the counter dummy_audio says so.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "app/options.hpp"
#include "bench/ads.hpp"
#include "bench/boot.hpp"
#include "bench/play.hpp"
#include "engine/audio.hpp"
#include "engine/events.hpp"
#include "engine/log.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"
#include "lib_ads/lib_ads_simulated.hpp"
#include "patients/game_data.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path work_dir() { return bench_boot::scratch("process"); }

// Runs a program to its end with its standard output in a file; the wall time in ms from the
// spawn to the first output line holding `mark` (to the end when mark is empty), or -1.
double run_ms(const std::vector<std::string>& args, const fs::path& out, const std::string& mark = "") {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fd[2];
    if (pipe(fd) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fd[1], 1);
    posix_spawn_file_actions_addclose(&fa, fd[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    auto t0 = Clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fd[1]);
    if (rc != 0) {
        close(fd[0]);
        return -1;
    }
    std::string text;
    double at = -1;
    char buf[4096];
    for (ssize_t n; (n = read(fd[0], buf, sizeof buf)) > 0;) {
        text.append(buf, size_t(n));
        if (at < 0 && !mark.empty() && text.find(mark) != std::string::npos)
            at = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (mark.empty()) at = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::ofstream(out) << text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? at : -1;
}

std::string read_all(const fs::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

long json_number(const std::string& s, const std::string& key) {
    auto at = s.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::atol(s.c_str() + at + key.size() + 3);
}

// The bare program at a screen size: its output ({"VmHWM_kb", "VmRSS_kb", "audio"}).
std::string run_bare(int w, int h, double* ms = nullptr) {
    fs::create_directories(work_dir());
    fs::path out = work_dir() / "bare.json";
    double t = run_ms({MIVORIA_BARE_EXE, "--screen", std::to_string(w) + "x" + std::to_string(h), "--png",
                       (work_dir() / "bare.png").string()},
                      out, "VmHWM_kb");
    if (ms) *ms = t;
    return t < 0 ? "" : read_all(out);
}

}  // namespace

// Without a device, SDL's dummy audio driver for every side (set once, before SDL opens audio).
bool bench_dummy_audio() {
    static const bool dummy = [] {
        if (std::getenv("SDL_AUDIODRIVER")) return false;
        if (run_bare(36, 64).find("\"audio\": \"none\"") == std::string::npos) return false;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        return true;
    }();
    return dummy;
}

namespace {

bool dummy_audio() { return bench_dummy_audio(); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The game's process to the title's first frame (the start timer and the fade on the virtual
// clock, the frame drawn, read back and saved: the driver's answer to "screenshot") beside the
// bare program to its frame saved (its answer line), one after the other in each iteration; the
// figure is the game's time, the counters both medians and their ratio. The time to exit is
// left out: shutting the audio device down waits for its thread either way.
void BM_ProcessToTitleFirstFrame(benchmark::State& state) {
    bool dummy = dummy_audio();
    fs::create_directories(work_dir());
    fs::path script = work_dir() / "title.txt", out = work_dir() / "game.json";
    std::ofstream(script) << "wait " << 250 + 300 + 17 << "\nscreenshot " << (work_dir() / "title.png").string()
                          << "\nscene\nquit\n";
    std::vector<double> game, bare;
    for (auto _ : state) {
        double b = 0;
        if (run_bare(360, 640, &b).empty()) {
            state.SkipWithError("the bare program failed");
            break;
        }
        fs::remove_all(work_dir() / "docs");
        double g = run_ms({MIVORIA_EXE, "--headless", "--audio", "mixer", "--docs", (work_dir() / "docs").string(),
                           "--script", script.string()},
                          out, "\"screenshot\"");
        if (g < 0 || read_all(out).find("\"menu\"") == std::string::npos) {
            state.SkipWithError("the game did not reach its title");
            break;
        }
        state.SetIterationTime(g / 1000);
        game.push_back(g);
        bare.push_back(b);
    }
    state.counters["game_ms"] = median(game);
    state.counters["bare_ms"] = median(bare);
    state.counters["ratio"] = median(bare) > 0 ? median(game) / median(bare) : 0;
    state.counters["dummy_audio"] = dummy;
    fs::remove_all(work_dir());
}
BENCHMARK(BM_ProcessToTitleFirstFrame)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

double status_mb(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024;
    return 0;
}

using bench_boot::Canvas;

void tap_object(const char* name) {
    eng::Obj o = eng::stage().find(name);
    if (!o) return;
    eng::Bounds b = o->content_bounds();
    double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    eng::stage().touch(eng::TouchPhase::Began, x, y);
    play::frames(50);
    eng::stage().touch(eng::TouchPhase::Ended, x, y);
}

// A hundred patients, as a child plays them: the right ailment button at the reception, the
// treatment played into its mini-game (throat, ears, stomach) or its second step (fever, fall),
// the back key to the reception and its next patient. Every fourth frame is drawn, and every
// frame from the tap on the button to the treatment's first frame drawn. Arg: the pixel scale.
//
// Counters: the peak (VmHWM) and resident memory after 10 and 100 patients, the bare program's
// peak at the same screen size and the game's own share; change_ms: the tap to the treatment's
// first frame drawn (the scene built, its pictures decoded and uploaded), first_frame_ms: the
// draw of that frame alone, worst_frame_ms: the slowest frame of the changes; medians over the
// patients.
//
// With `ads` the game runs as bench/ads.hpp starts it ("play", debug, the simulated networks,
// the settings cached; ads 0 the library off, 1 on), and every simulated ad open when a patient
// waits at the reception (the new_patient interstitial after a treatment, the play_button one
// at the first visit) is closed by its close mark first; the counter interstitials counts them.
void patients_memory(benchmark::State& state, std::optional<bool> ads) {
    static const char* kButtons[] = {
        "", "button_fever", "button_fall", "button_ears", "button_throat", "button_stomach"};
    static const char* kScenes[] = {"", "scene_fever", "scene_fall", "scene_ears", "scene_throat", "scene_stomach"};
    const int w = 360 * int(state.range(0)), h = 640 * int(state.range(0));
    bool dummy = dummy_audio();
    fs::path docs = work_dir() / "docs";
    for (auto _ : state) {
        fs::remove_all(docs);
        eng::RuntimeConfig cfg = bench_boot::simulator(docs, w, h);
        cfg.mixer = true;
        eng::Runtime::reset(cfg);
        if (ads) bench_ads::cache_settings();
        Canvas canvas(w, h);
        int n = 0;
        play::frame_hook() = [&] {
            if (n++ % 4 == 0) canvas.draw();
        };
        app::start_game(ads ? bench_ads::play_options(*ads) : app::Options{});
        if (ads) bench_ads::use_cached_settings();
        play::frames(1500);
        tap_object("button_start");
        play::frames(2500);
        std::vector<double> change, first, worst;
        double rss10 = 0, hwm10 = 0;
        bool mixer = !eng::audio().recording();
        int visits = 0, shown = 0;
        while (visits < 100) {
            if (ads && !simulated_ads::module().open.empty()) {
                shown += bench_ads::close_ads();
                play::frames(500);
            }
            auto gd = game_data::game_data();
            if (eng::scenes().current_name() != "scene_reception" || !gd || !gd->patient) {
                state.SkipWithError("not at the reception with a patient");
                break;
            }
            int disease = gd->patient->disease_id.value_or(1);
            // The change, every frame drawn and timed until the treatment has drawn one.
            auto t0 = Clock::now();
            tap_object(kButtons[disease]);
            double slowest = 0, first_draw = 0;
            for (int f = 0; f < 60; ++f) {
                auto a = Clock::now();
                eng::rt().advance(eng::Runtime::kFrameMs);
                auto b = Clock::now();
                canvas.draw();
                auto c = Clock::now();
                slowest = std::max(slowest, std::chrono::duration<double, std::milli>(c - a).count());
                if (first_draw == 0 && eng::scenes().get(kScenes[disease])) {
                    first_draw = std::chrono::duration<double, std::milli>(c - b).count();
                    change.push_back(std::chrono::duration<double, std::milli>(c - t0).count());
                }
            }
            first.push_back(first_draw);
            worst.push_back(slowest);
            if (!play::into_play(kScenes[disease])) {
                state.SkipWithError((std::string("could not play ") + kScenes[disease]).c_str());
                break;
            }
            eng::rt().guarded([] { eng::rt().events.key("q", eng::KeyPhase::Down); });
            eng::rt().guarded([] { eng::rt().events.key("q", eng::KeyPhase::Up); });
            play::frames(2500);
            eng::console().take();
            eng::audio().take_log();
            if (++visits == 10) {
                rss10 = status_mb("VmRSS:");
                hwm10 = status_mb("VmHWM:");
            }
        }
        play::frame_hook() = nullptr;
        double rss100 = status_mb("VmRSS:"), hwm = status_mb("VmHWM:");
        std::string bare = run_bare(w, h);
        double bare_hwm = double(json_number(bare, "VmHWM_kb")) / 1024;
        state.counters["rss_mb_10"] = rss10;
        state.counters["peak_mb_10"] = hwm10;
        state.counters["rss_mb_100"] = rss100;
        state.counters["growth_mb"] = rss100 - rss10;
        state.counters["peak_mb_100"] = hwm;
        state.counters["bare_peak_mb"] = bare_hwm;
        state.counters["own_peak_mb"] = hwm - bare_hwm;
        state.counters["texture_mb"] = double(canvas.screen->renderer()->texture_bytes()) / 1e6;
        state.counters["change_ms"] = median(change);
        state.counters["first_frame_ms"] = median(first);
        state.counters["worst_frame_ms"] = median(worst);
        state.counters["mixer"] = mixer;
        state.counters["dummy_audio"] = dummy;
        if (ads) state.counters["interstitials"] = shown;
        eng::console().take();
    }
    eng::Runtime::reset();
    fs::remove_all(work_dir());
}

void BM_PatientsMemory(benchmark::State& state) { patients_memory(state, std::nullopt); }
BENCHMARK(BM_PatientsMemory)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

// The same with the ad library: Args the pixel scale and the library (0 off, 1 on), each alone
// in a fresh process:
//   mivoria_bench --benchmark_filter=BM_PatientsMemoryAds/1/1
void BM_PatientsMemoryAds(benchmark::State& state) { patients_memory(state, state.range(1) == 1); }
BENCHMARK(BM_PatientsMemoryAds)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
