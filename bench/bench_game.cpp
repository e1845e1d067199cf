// The whole game's figures: the start up to the title's first frame, one frame of the busiest
// mini-games (the torch-lit germ hunt, the claw crane with its crush particles) updated headless
// (their frames drawn inside the scenes: bench_play.cpp), and the process's memory over ten and a
// hundred patients.
// Run the memory one alone (its peak is the process's): --benchmark_filter=BM_Patients
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game.hpp"
#include "app/options.hpp"
#include "engine/audio.hpp"
#include "engine/log.hpp"
#include "engine/native.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/settings.hpp"
#include "frame/sounds.hpp"
#include "patients/game_data.hpp"
#include "treatments/mini_claw.hpp"
#include "treatments/mini_hunt.hpp"

namespace {

namespace fs = std::filesystem;

fs::path docs_dir() { return fs::temp_directory_path() / ("mivoria-bench-" + std::to_string(::getpid())); }

eng::RuntimeConfig config(int w, int h) {
    eng::RuntimeConfig cfg;
    cfg.docs_dir = docs_dir().string();
    cfg.screen_w = w;
    cfg.screen_h = h;
    cfg.platform.platform = "Linux";
    cfg.platform.environment = "simulator";
    return cfg;
}

// The offscreen screen, drawing into a target texture as the window would into its back buffer.
struct Canvas {
    std::unique_ptr<eng::Screen> screen = eng::Screen::headless();
    SDL_Texture* target = nullptr;
    Canvas(int w, int h) {
        screen->ready();
        target = SDL_CreateTexture(screen->renderer()->sdl(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
        SDL_SetRenderTarget(screen->renderer()->sdl(), target);
    }
    ~Canvas() { SDL_DestroyTexture(target); }
    void draw() {
        screen->renderer()->render(eng::stage());
        Uint32 px;  // one pixel read back: the drawing is done inside the timing
        SDL_Rect r{0, 0, 1, 1};
        SDL_RenderReadPixels(screen->renderer()->sdl(), &r, SDL_PIXELFORMAT_ABGR8888, &px, 4);
        benchmark::DoNotOptimize(px);
    }
};

// The start: a fresh runtime, the game's entry, the clock past the start timer (250 ms) and the
// title's fade (300 ms) and one frame, then that frame drawn. The virtual clock costs nothing,
// so the wall time is the start's own work.
void BM_StartToTitleFirstFrame(benchmark::State& state) {
    eng::Runtime::reset(config(360, 640));
    Canvas canvas(360, 640);
    for (auto _ : state) {
        fs::remove_all(docs_dir());
        eng::Runtime::reset(config(360, 640));
        app::start_game(app::Options{});
        eng::rt().advance(250 + 300 + eng::Runtime::kFrameMs);
        canvas.draw();
        if (eng::scenes().current_name() != "menu") state.SkipWithError("no title");
    }
    eng::Runtime::reset();
    fs::remove_all(docs_dir());
}
BENCHMARK(BM_StartToTitleFirstFrame)->Unit(benchmark::kMillisecond);

void mini_runtime(int w, int h) {
    fs::create_directories(docs_dir());
    eng::Runtime::reset(config(w, h));
    frame::globals().kavuro_settings = frame::load_settings("calvina");
    frame::globals().session = eng::Value::record({{"music", false}, {"sound", true}});
    sounds::load();
    eng::rt().advance(1000);
}

void centre(const eng::Obj& view) {
    view->x = eng::stage().metrics().content_w / 2;
    view->y = eng::stage().metrics().content_h / 2;
}

// The hunt with the torch swept around the dark by a held finger, every frame a move.
struct HuntPlay {
    mini_hunt::GermHuntPtr hunt;
    double t = 0;
    HuntPlay() {
        hunt = mini_hunt::new_germ_hunt();
        centre(hunt->view);
        eng::stage().touch(eng::TouchPhase::Began, 160, 240);
    }
    void frame() {
        t += eng::Runtime::kFrameMs;
        eng::stage().touch(eng::TouchPhase::Moved, 160 + 110 * std::cos(t / 700), 240 + 160 * std::sin(t / 900));
        eng::rt().advance(eng::Runtime::kFrameMs);
    }
};

// The claw crane swinging, its catches crushed into particles; a new game two seconds after
// every candy is taken.
struct ClawPlay {
    mini_claw::ClawGamePtr game;
    int n = 0, games = 0;
    int taken() const { return games * 6 + (6 - game->candy_left) - 6; }
    ClawPlay() {
        mini_claw::make_crush_particles();
        make();
    }
    void make() {
        if (game) game->view->remove_self();
        game = mini_claw::new_claw_game();
        ++games;
        centre(game->view);
        game->enabled = true;
    }
    // Dropped when the swinging claw points at a candy (its line from the pin, 170 above the
    // game's centre, through the candy), as a child waiting for the moment would.
    bool aimed() const {
        double r = game->claw()->view->rotation;
        for (const auto& t : *game->targets)
            if (std::abs(r - std::atan2(-t.x, t.y + 170) * 180 / M_PI) < 1.0) return true;
        return false;
    }
    void frame() {
        ++n;
        if (game->enabled && !game->claw()->moving() && aimed()) {
            eng::Point c = game->view->local_to_content({0, 320});
            eng::stage().touch(eng::TouchPhase::Began, c.x, c.y);
            eng::stage().touch(eng::TouchPhase::Ended, c.x, c.y);
        }
        eng::rt().advance(eng::Runtime::kFrameMs);
        if (game->candy_left == 0 && ++after_win > 120) {
            after_win = 0;
            make();
        }
    }
    int after_win = 0;
};

// What the play did, so a figure of a game that stood still shows as such.
void report(benchmark::State& state, const ClawPlay& p) { state.counters["candies"] = p.taken(); }
void report(benchmark::State&, const HuntPlay&) {}

template <class Play>
void update_only(benchmark::State& state) {
    mini_runtime(360, 640);
    {
        Play p;
        for (int i = 0; i < 120; ++i) p.frame();
        for (auto _ : state) p.frame();
        report(state, p);
    }
    eng::Runtime::reset();
    fs::remove_all(docs_dir());
}

void BM_GermHuntUpdate(benchmark::State& s) { update_only<HuntPlay>(s); }
void BM_ClawCraneUpdate(benchmark::State& s) { update_only<ClawPlay>(s); }
BENCHMARK(BM_GermHuntUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClawCraneUpdate)->Unit(benchmark::kMicrosecond);

// Resident and peak memory of the process, MB.
double status_mb(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024;
    return 0;
}

void tap_object(const char* name) {
    eng::Obj o = eng::stage().find(name);
    if (!o) return;
    eng::Bounds b = o->content_bounds();
    double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    eng::stage().touch(eng::TouchPhase::Began, x, y);
    eng::rt().advance(50);
    eng::stage().touch(eng::TouchPhase::Ended, x, y);
}

// Patients one after the other: the right ailment button at the reception, the treatment scene
// built, the back key to the reception and its next patient; every fourth frame drawn (enough to
// load every picture shown, a quarter of the drawing time).
void BM_PatientsMemory(benchmark::State& state) {
    static const char* kButtons[] = {
        "", "button_fever", "button_fall", "button_ears", "button_throat", "button_stomach"};
    for (auto _ : state) {
        fs::remove_all(docs_dir());
        eng::Runtime::reset(config(360, 640));
        Canvas canvas(360, 640);
        app::start_game(app::Options{});
        eng::rt().advance(1500);
        tap_object("button_start");
        eng::rt().advance(2500);
        auto frames = [&](double ms) {
            int n = 0;
            for (double t = 0; t < ms; t += eng::Runtime::kFrameMs) {
                eng::rt().advance(eng::Runtime::kFrameMs);
                if (n++ % 4 == 0) canvas.draw();
            }
        };
        double rss10 = 0, hwm10 = 0, rss50 = 0;
        int visits = 0;
        while (visits < 100) {
            auto gd = game_data::game_data();
            if (eng::scenes().current_name() != "scene_reception" || !gd || !gd->patient) {
                state.SkipWithError("not at the reception with a patient");
                break;
            }
            tap_object(kButtons[gd->patient->disease_id.value_or(1)]);
            frames(1600);
            eng::rt().guarded([] { eng::rt().events.key("q", eng::KeyPhase::Down); });
            eng::rt().guarded([] { eng::rt().events.key("q", eng::KeyPhase::Up); });
            frames(2500);
            eng::console().take();
            eng::audio().take_log();
            if (++visits == 10) {
                rss10 = status_mb("VmRSS:");
                hwm10 = status_mb("VmHWM:");
            }
            if (visits == 50) rss50 = status_mb("VmRSS:");
        }
        state.counters["rss_mb_10"] = rss10;
        state.counters["peak_mb_10"] = hwm10;
        state.counters["rss_mb_50"] = rss50;
        state.counters["rss_mb_100"] = status_mb("VmRSS:");
        state.counters["growth_mb"] = status_mb("VmRSS:") - rss10;
        state.counters["peak_mb_100"] = status_mb("VmHWM:");
    }
    eng::Runtime::reset();
    fs::remove_all(docs_dir());
}
BENCHMARK(BM_PatientsMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
