// Playing a treatment scene as a child would, far enough for a benchmark or a test to stand where
// the player stands: the tool dragged onto its spot and held until the mini-game opens and has
// faded in (throat, ears, stomach), or the first step passed (fever, fall). The scene must be the
// current one, its fade-in done.
#pragma once
#include <functional>
#include <string>

#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/stage.hpp"
#include "treatments/scene_ears.hpp"
#include "treatments/scene_stomach.hpp"
#include "treatments/scene_template.hpp"
#include "treatments/scene_throat.hpp"

namespace play {

// Called after every frame the play runs (a benchmark draws some of them); empty: none.
inline std::function<void()>& frame_hook() {
    static std::function<void()> hook;
    return hook;
}

inline void step() {
    eng::rt().advance(eng::Runtime::kFrameMs);
    if (frame_hook()) frame_hook()();
}

inline void frames(double ms) {
    for (double t = 0; t < ms; t += eng::Runtime::kFrameMs) step();
}

// Frames until done() (at most ms of them); whether it came true.
inline bool until(const std::function<bool()>& done, double ms) {
    for (double t = 0; t < ms && !done(); t += eng::Runtime::kFrameMs) step();
    return done();
}

// The finger takes the tool at its origin and brings its working point onto target, a move a
// frame, as far as the tool follows; the finger stays down. Answers the finger.
inline eng::Point drag_onto(treatments::DragTool& tool, eng::Point target) {
    eng::Point finger = tool.view->local_to_content({0, 0});
    eng::stage().touch(eng::TouchPhase::Began, finger.x, finger.y);
    for (int i = 0; i < 40; ++i) {
        const eng::Point p = tool.point();
        const eng::Point held =
            tool.view->parent()->local_to_content({tool.view->x + tool.x_start, tool.view->y + tool.y_start});
        finger = {held.x + target.x - p.x, held.y + target.y - p.y};
        eng::stage().touch(eng::TouchPhase::Moved, finger.x, finger.y);
        step();
        const eng::Point q = tool.point();
        if (std::abs(q.x - target.x) < 1 && std::abs(q.y - target.y) < 1) break;
    }
    return finger;
}

inline bool into_throat_game(scene_throat::ThroatScene& s) {
    auto glass = [&] { return s.item_as<scene_throat::Magnifier>("magnifier"); };
    if (!until([&] { return glass() && glass()->enabled; }, 4000)) return false;
    eng::Point f = drag_onto(*glass(), s.spot_point);
    frames(scene_throat::kHoldMs + 50);
    eng::stage().touch(eng::TouchPhase::Ended, f.x, f.y);
    bool open = until([&] { return s.game && s.game->items.find("germs_game"); }, 1000);
    frames(520);
    return open;
}

inline bool into_ears_hunt(scene_ears::EarsScene& s) {
    if (!until([&] { return s.light() && s.light()->enabled; }, 4000) || s.targets.empty()) return false;
    eng::Point f = drag_onto(*s.light(), {s.targets[0].x, s.targets[0].y});
    bool open = until([&] { return bool(s.germs_game()); }, scene_ears::kHoldMs + 1000);
    frames(520);
    eng::stage().touch(eng::TouchPhase::Ended, f.x, f.y);
    return open;
}

inline bool into_stomach_claw(scene_stomach::StomachScene& s) {
    if (!until([&] { return s.probe() && s.probe()->enabled; }, 4000)) return false;
    eng::Point f = drag_onto(*s.probe(), s.belly_point);
    bool open = until([&] { return s.stomach_game() && s.stomach_game()->enabled; },
                      scene_stomach::kHoldMs + scene_stomach::kFadeMs + 1000);
    eng::stage().touch(eng::TouchPhase::Ended, f.x, f.y);
    return open;
}

// The mini-game of the current treatment scene open and faded in (throat, ears, stomach), or the
// scene's second step built (fever, fall: the first step passed by the scene's own step change,
// as its win would). Whether it got there.
inline bool into_play(const std::string& scene) {
    auto& m = eng::scenes();
    if (scene == "scene_throat") {
        auto s = m.get_as<scene_throat::ThroatScene>(scene);
        return s && into_throat_game(*s);
    }
    if (scene == "scene_ears") {
        auto s = m.get_as<scene_ears::EarsScene>(scene);
        return s && into_ears_hunt(*s);
    }
    if (scene == "scene_stomach") {
        auto s = m.get_as<scene_stomach::StomachScene>(scene);
        return s && into_stomach_claw(*s);
    }
    auto s = m.get_as<treatments::TreatmentScene>(scene);
    if (!s) return false;
    frames(1500);  // the first step's tool in
    s->next_step();
    frames(1500);  // the second step's tools in
    return true;
}

}  // namespace play
