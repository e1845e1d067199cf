// What the treatment-scene tests share: a fresh runtime with the settings, the session and the
// sound bank, the fade of 300 ms the start-up sets, a stand-in reception to leave to, a patient in
// game_data, a finger on the stage and the sounds played.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/settings.hpp"
#include "frame/sounds.hpp"
#include "patients/game_data.hpp"
#include "treatments/scene_template.hpp"

namespace treat_kit {

namespace fs = std::filesystem;

// The reception as far as a treatment needs it: somewhere to go.
class StandInReception : public eng::Scene {
  public:
    void hide(eng::ScenePhase phase) override {
        if (phase == eng::ScenePhase::Did) eng::scenes().remove("scene_reception");
    }
};

struct SceneTest : ::testing::Test {
    std::string docs;
    int screen_w = 360, screen_h = 640;  // the screen the next start() opens
    void start(uint32_t seed = 1, bool with_patient = true, int pet = 1) {
        docs = (fs::temp_directory_path() / ("mivoria-treat-" + std::to_string(::getpid()))).string();
        fs::create_directories(docs);
        eng::RuntimeConfig cfg;
        cfg.docs_dir = docs;
        cfg.screen_w = screen_w;
        cfg.screen_h = screen_h;
        cfg.seed = seed;
        eng::Runtime::reset(cfg);
        auto& g = frame::globals();
        g.kavuro_settings = frame::load_settings("calvina");
        g.session = eng::Value::record({{"music", false}, {"sound", true}});
        sounds::load();
        g.effect_next = g.effect_back = "fade";
        g.effect_time = 300;
        eng::scenes().register_scene("scene_reception", [] { return std::make_shared<StandInReception>(); });
        if (with_patient) {
            auto r = std::make_shared<patients::PatientRecord>();
            r->id = pet;
            r->disease_id = 1;
            r->mouth = "sad";
            r->eyes = "half";
            game_data::ensure().patient = r;
        }
        eng::audio().take_log();
    }
    void TearDown() override {
        eng::Runtime::reset();
        if (!docs.empty()) fs::remove_all(docs);
    }
};

inline void wait(double ms) { eng::rt().advance(ms); }
inline double now() { return eng::rt().now_ms(); }
inline std::string scene() { return eng::scenes().current_name(); }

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

// Keys of the plays since the last call, in order.
inline std::vector<std::string> plays() {
    std::vector<std::string> out;
    for (const auto& e : eng::audio().take_log())
        if (e["event"].as_text() == "play" && !e["key"].as_text().empty()) out.push_back(e["key"].as_text());
    return out;
}
inline bool played(const std::vector<std::string>& list, const std::string& key) {
    for (auto& k : list)
        if (k == key) return true;
    return false;
}

inline bool screenshot(const std::string& file) {
    auto screen = eng::Screen::headless();
    return screen->screenshot(file) && fs::file_size(file) > 1000;
}

}  // namespace treat_kit
