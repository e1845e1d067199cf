// A frame as the player gets it: update and draw of each mini-game open inside its real
// treatment scene (throat, ears, stomach; played into it, after the fades), at 1x and 2x, beside
// the same mini-game drawn alone on an empty stage with the same play. The ratio of the two, in
// one run, is the cost of the scene beneath. Counters: update_us, the update's share of a frame
// (the play and the loop's turn, no drawing); offscreen and reused, the masked drawings of the
// last frame drawn offscreen and laid on again unchanged from the frame before.
//
//   mivoria_bench --benchmark_filter='BM_Mini(Alone|InScene)' --benchmark_repetitions=3
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/boot.hpp"
#include "bench/play.hpp"
#include "engine/audio.hpp"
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
#include "treatments/mini_germs.hpp"
#include "treatments/mini_hunt.hpp"
#include "treatments/scene_ears.hpp"
#include "treatments/scene_stomach.hpp"
#include "treatments/scene_throat.hpp"

namespace {

namespace fs = std::filesystem;

fs::path docs_dir() { return bench_boot::scratch("play"); }

void game_runtime(int w, int h) {
    eng::Runtime::reset(bench_boot::simulator(docs_dir(), w, h));
    bench_boot::load_play_world();
    auto& g = frame::globals();
    g.effect_next = g.effect_back = "fade";
    g.effect_time = 300;
}

using bench_boot::Canvas;

enum Mini { Germs = 0, Hunt = 1, Claw = 2 };
const char* kScene[] = {"scene_throat", "scene_ears", "scene_stomach"};
const int kDisease[] = {4, 3, 5};

// The play of a frame, the same alone and in the scene: the germs come and go untouched, the
// torch is swept by a held finger, the claw drops whenever it points at a candy until one is
// left (so the game is never won and the scene never moves on).
struct Player {
    Mini kind;
    std::shared_ptr<lib_object::Object> game;
    double t = 0;
    void begin() {
        if (kind == Hunt) eng::stage().touch(eng::TouchPhase::Began, 160, 240, 2);
    }
    void frame() {
        t += eng::Runtime::kFrameMs;
        if (kind == Hunt)
            eng::stage().touch(eng::TouchPhase::Moved, 160 + 110 * std::cos(t / 700), 240 + 160 * std::sin(t / 900), 2);
        if (kind == Claw) {
            auto c = std::static_pointer_cast<mini_claw::ClawGame>(game);
            if (c->enabled && c->candy_left > 1 && !c->claw()->moving() && aimed(*c)) {
                eng::Point p = c->view->local_to_content({0, 320});
                eng::stage().touch(eng::TouchPhase::Began, p.x, p.y, 3);
                eng::stage().touch(eng::TouchPhase::Ended, p.x, p.y, 3);
            }
        }
        eng::rt().advance(eng::Runtime::kFrameMs);
    }
    static bool aimed(const mini_claw::ClawGame& g) {
        double r = g.claw()->view->rotation;
        for (const auto& tg : *g.targets)
            if (std::abs(r - std::atan2(-tg.x, tg.y + 170) * 180 / M_PI) < 1.0) return true;
        return false;
    }
};

std::shared_ptr<lib_object::Object> alone(Mini kind) {
    const eng::Metrics& m = eng::stage().metrics();
    std::shared_ptr<lib_object::Object> g;
    if (kind == Germs) {
        auto germs = mini_germs::new_throat_germs_game();
        germs->spawn(true);
        g = germs;
    } else if (kind == Hunt) {
        g = mini_hunt::new_germ_hunt();
    } else {
        auto claw = mini_claw::new_claw_game();
        claw->enabled = true;
        g = claw;
    }
    g->view->x = m.center_x();
    g->view->y = m.center_y();
    return g;
}

std::shared_ptr<lib_object::Object> in_scene(Mini kind) {
    scene_throat::register_scene();
    scene_ears::register_scene();
    scene_stomach::register_scene();
    auto r = std::make_shared<patients::PatientRecord>();
    r->id = 1;
    r->disease_id = kDisease[kind];
    game_data::ensure().patient = r;
    eng::scenes().go_to(kScene[kind], "fade", 300);
    eng::rt().advance(300 + 2 * eng::Runtime::kFrameMs);
    if (!play::into_play(kScene[kind])) return nullptr;
    auto s = eng::scenes().get_as<treatments::TreatmentScene>(kScene[kind]);
    if (!s || !s->game) return nullptr;
    const lib_object::Item* it = s->game->items.find(kind == Claw ? "stomach_game" : "germs_game");
    return it ? it->as<lib_object::Object>() : nullptr;
}

// Args: the mini-game (0 germs, 1 hunt, 2 claw) and the pixel scale (1: 360 x 640, 2: 720 x 1280).
void run(benchmark::State& state, bool scene) {
    Mini kind = Mini(state.range(0));
    int w = 360 * int(state.range(1)), h = 640 * int(state.range(1));
    game_runtime(w, h);
    {
        Canvas canvas(w, h);
        Player p{kind, scene ? in_scene(kind) : alone(kind)};
        if (!p.game) {
            state.SkipWithError("the mini-game did not open");
        } else {
            p.begin();
            for (int i = 0; i < 120; ++i) {
                p.frame();
                if (i % 8 == 0) canvas.draw();  // every picture uploaded before the timing
            }
            canvas.draw();
            double upd = 0;
            for (auto _ : state) {
                auto t0 = std::chrono::steady_clock::now();
                p.frame();
                upd += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
                canvas.draw();
            }
            state.counters["update_us"] = upd / double(state.iterations());
            state.counters["covered"] = canvas.screen->renderer()->covered_last_frame();
            state.counters["offscreen"] = canvas.screen->renderer()->offscreen_passes_last_frame();
            state.counters["reused"] = canvas.screen->renderer()->masked_reused_last_frame();
            if (kind == Claw)
                state.counters["candies"] = 6 - std::static_pointer_cast<mini_claw::ClawGame>(p.game)->candy_left;
        }
    }
    eng::Runtime::reset();
    fs::remove_all(docs_dir());
}

void BM_MiniAlone(benchmark::State& s) { run(s, false); }
void BM_MiniInScene(benchmark::State& s) { run(s, true); }
void args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"game", "x"});
    for (int g = 0; g < 3; ++g)
        for (int x = 1; x <= 2; ++x) b->Args({g, x});
}
BENCHMARK(BM_MiniAlone)->Apply(args)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MiniInScene)->Apply(args)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
