// The whole game's figures: the start up to the title's first frame, one frame of the busiest
// mini-games (the torch-lit germ hunt, the claw crane with its crush particles) updated headless.
// Their frames drawn inside the scenes are in bench_play.cpp, whole processes and the memory of a
// hundred patients in bench_process.cpp.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game.hpp"
#include "app/options.hpp"
#include "bench/boot.hpp"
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

bool bench_dummy_audio();  // bench_process.cpp

namespace {

namespace fs = std::filesystem;

fs::path docs_dir() { return bench_boot::scratch("game"); }

eng::RuntimeConfig config(int w, int h) { return bench_boot::simulator(docs_dir(), w, h); }

using bench_boot::Canvas;

// The start: a fresh runtime with the real audio back-end (SDL_mixer; SDL's dummy driver when
// SDL_AUDIODRIVER says so), a fresh renderer (so every picture of the title is decoded and
// uploaded), the game's entry, the clock past the start timer (250 ms) and the title's fade
// (300 ms) and one frame, then that frame drawn. The virtual clock costs nothing, so the wall
// time is the start's own work.
void BM_StartToTitleFirstFrame(benchmark::State& state) {
    state.counters["dummy_audio"] = bench_dummy_audio();
    for (auto _ : state) {
        fs::remove_all(docs_dir());
        eng::RuntimeConfig cfg = config(360, 640);
        cfg.mixer = true;
        eng::Runtime::reset(cfg);
        Canvas canvas(360, 640);
        app::start_game(app::Options{});
        eng::rt().advance(250 + 300 + eng::Runtime::kFrameMs);
        canvas.draw();
        if (eng::scenes().current_name() != "menu") state.SkipWithError("no title");
        state.counters["mixer"] = !eng::audio().recording();
    }
    eng::Runtime::reset();
    fs::remove_all(docs_dir());
}
BENCHMARK(BM_StartToTitleFirstFrame)->Unit(benchmark::kMillisecond);

void mini_runtime(int w, int h) {
    eng::Runtime::reset(config(w, h));
    bench_boot::load_play_world();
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

}  // namespace
