// What the treatment-scene tests share: a fresh runtime with the settings, the session and the
// sound bank, the fade of 300 ms the start-up sets, a stand-in reception to leave to, a patient in
// game_data, the scene entered (`TreatmentTest<Scene>`), a finger on the stage and the sounds
// played.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "patients/game_data.hpp"
#include "patients/lib_game.hpp"
#include "tests/support/runtime.hpp"
#include "treatments/scene_template.hpp"

namespace support {

// The reception as far as a treatment needs it: somewhere to go.
class StandInReception : public eng::Scene {
  public:
    void hide(eng::ScenePhase phase) override {
        if (phase == eng::ScenePhase::Did) eng::scenes().remove("scene_reception");
    }
};

// Who comes in, and how the world around the scene is set up.
struct Patient {
    int pet = 1;  // the catalogue's id
    int disease = 1;
    std::optional<std::string> eyes = "half";
    std::vector<std::string> infected_ears;
    bool present = true;  // false: a visit without a patient
};

struct SceneTest : RuntimeTest {
    int screen_w = 360, screen_h = 640;  // the screen the next start() opens
    void start(uint32_t seed = 1, bool with_patient = true, int pet = 1) {
        Patient p;
        p.pet = pet;
        p.present = with_patient;
        start_with(p, seed);
    }
    void start_with(const Patient& p, uint32_t seed = 1) {
        fresh(play_options(screen_w, screen_h, seed));
        auto& g = frame::globals();
        g.effect_next = g.effect_back = "fade";
        g.effect_time = 300;
        eng::scenes().register_scene("scene_reception", [] { return std::make_shared<StandInReception>(); });
        if (p.present) {
            auto r = std::make_shared<patients::PatientRecord>();
            r->id = p.pet;
            r->disease_id = p.disease;
            r->mouth = "sad";
            r->eyes = p.eyes;
            r->infected_ears = p.infected_ears;
            game_data::ensure().patient = r;
        }
        eng::audio().take_log();
    }
};

inline void wait(double ms) { eng::rt().advance(ms); }
inline double now() { return eng::rt().now_ms(); }

// Repeats a step of the test (a drop, a pass of a tool) while more() holds, at most max_rounds
// times: a scene that stops answering fails the test with what was being waited for instead of
// hanging it. Stops too at a fatal failure inside the step (an ASSERT there only leaves the step).
template <class More, class Step>
bool repeat_while(More more, Step step, int max_rounds, const std::string& what) {
    for (int i = 0; i < max_rounds && more(); ++i) {
        step();
        if (::testing::Test::HasFatalFailure()) return false;
    }
    if (!more()) return true;
    ADD_FAILURE() << what << ": still not done after " << max_rounds << " rounds";
    return false;
}
inline std::string scene() { return eng::scenes().current_name(); }

// A treatment scene of type S entered through the scene manager (with the 300 ms fade) on a fresh
// world; `treatment` is the scene, `game()` its game object.
template <class S>
struct TreatmentTest : SceneTest {
    std::shared_ptr<S> treatment;

    void enter_treatment(const Patient& p, uint32_t seed = 1, bool debug = false) {
        prepare(p, seed, debug);
        go_in();
    }
    // The two halves, for a test that sets up more of the world in between.
    void prepare(const Patient& p, uint32_t seed = 1, bool debug = false) {
        start_with(p, seed);
        if (debug) frame::kavuro_settings().set("debug", true);  // the scene's log lines are checked
    }
    void go_in() {
        const std::string name = S().info.name;
        eng::scenes().register_scene(name, [] { return std::make_shared<S>(); });
        eng::console().take();
        eng::scenes().go_to(name, "fade", 300);
        treatment = eng::scenes().get_as<S>(name);
        ASSERT_TRUE(treatment) << name;
        eng::audio().take_log();
    }
    void TearDown() override {
        treatment.reset();
        SceneTest::TearDown();
    }

    lib_game::GamePtr game() const { return treatment->game; }
    template <class T>
    std::shared_ptr<T> item(const std::string& key) const {
        return treatment->template item_as<T>(key);
    }
    // Until the tool of that key has slid in and takes touches (3 s at most).
    void wait_enabled(const std::string& key) {
        for (int i = 0; i < 300; ++i) {
            auto t = item<treatments::ToolObject>(key);
            if (t && t->enabled) return;
            wait(10);
        }
        FAIL() << key << " never came";
    }
    bool next_shown() const { return game()->button("button_next")->isVisible; }
    // A tap on Next, the finger held down for hold_ms.
    void press_next(double hold_ms = 0) {
        const eng::Point p = game()->button("button_next")->local_to_content({0, 0});
        eng::stage().touch(eng::TouchPhase::Began, p.x, p.y, 1);
        if (hold_ms > 0) wait(hold_ms);
        eng::stage().touch(eng::TouchPhase::Ended, p.x, p.y, 1);
    }
};

inline bool touch(eng::TouchPhase phase, double x, double y, int id = 1) { return eng::stage().touch(phase, x, y, id); }
// A finger moved in frame steps from a to b.
inline void move(eng::Point a, eng::Point b, int steps = 8, int id = 1) {
    for (int i = 1; i <= steps; ++i) {
        wait(eng::Runtime::kFrameMs);
        touch(eng::TouchPhase::Moved, a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps, id);
    }
}
inline eng::Point origin(const eng::DisplayObject& o) { return o.local_to_content({0, 0}); }

// Moves a tool so that its working point stands exactly on a content point (for boundary cases:
// a finger's drag reaches it only to within the clamp and the grab offset).
inline void put_point(treatments::DragTool& tool, eng::Point target) {
    eng::Group* parent = tool.view->parent();
    const eng::Point here = parent ? parent->content_to_local(tool.point()) : tool.point();
    const eng::Point there = parent ? parent->content_to_local(target) : target;
    tool.view->x += there.x - here.x;
    tool.view->y += there.y - here.y;
}
// The tool's working point put on a point, then the tool told of the move, as a drag would.
inline void moved_to(treatments::DragTool& tool, eng::Point target) {
    put_point(tool, target);
    if (tool.moved_callback) tool.moved_callback(tool);
}

// Keys of the plays since the last call, in order; with_unkeyed: the plays of a file without a
// key of the sound bank too (as "").
inline std::vector<std::string> plays(bool with_unkeyed = false) {
    std::vector<std::string> out;
    for (const auto& e : eng::audio().take_log())
        if (e["event"].as_text() == "play" && (with_unkeyed || !e["key"].as_text().empty()))
            out.push_back(e["key"].as_text());
    return out;
}
inline int count(const std::vector<std::string>& list, const std::string& key) {
    int n = 0;
    for (const auto& k : list) n += k == key;
    return n;
}
inline bool played(const std::vector<std::string>& list, const std::string& key) { return count(list, key) > 0; }

// A picture of the screen kept where a developer asked for it (an environment variable names the
// folder): true when a picture of some size was written.
inline bool screenshot(const std::string& file) {
    auto screen = eng::Screen::headless();
    return screen->screenshot(file) && std::filesystem::file_size(file) > 1000;
}

}  // namespace support
