// Scene changes as the game's scenes live them: the order and times of their phases, the fade, the
// scene that removes itself when hidden, the second change that is ignored and the touches that do
// not reach a scene while a change runs.
#include <gtest/gtest.h>

#include <cmath>

#include "app/game.hpp"
#include "engine/display.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/stage.hpp"

using namespace eng;

namespace {

struct Entry {
    std::string what;  // "b:create", "a:hide will"...
    double at;
    bool operator==(const Entry& o) const { return what == o.what && std::fabs(at - o.at) < 1e-6; }
};
std::ostream& operator<<(std::ostream& os, const Entry& e) { return os << e.what << "@" << e.at; }

// A scene that writes down every phase it gets, with a button in the middle of the screen.
struct Recorder : Scene {
    std::vector<Entry>* log;
    bool remove_when_hidden = false;
    bool has_back = false;
    int taps = 0, back_presses = 0;
    std::string current_in_create;
    void note(const std::string& what) { log->push_back({name() + ":" + what, rt().now_ms()}); }
    void create(Group& v) override {
        current_in_create = scenes().current_name();
        note("create");
        auto button = new_rect(160, 240, 100, 60, &v);
        button->name = name() + "_button";
        button->add_touch_listener([this](TouchEvent& e) {
            if (e.phase == eng::TouchPhase::Ended) ++taps;
            return true;
        });
    }
    void show(eng::ScenePhase phase) override {
        note(std::string("show ") + phase_name(phase));
        if (phase == eng::ScenePhase::Did) is_loaded = true;
    }
    void hide(eng::ScenePhase phase) override {
        note(std::string("hide ") + phase_name(phase));
        if (phase == eng::ScenePhase::Did && remove_when_hidden) scenes().remove(name());
    }
    void destroy() override { note("destroy"); }
    bool on_back_button_pressed() override {
        if (!has_back) return false;
        if (is_loaded) ++back_presses;
        return true;
    }
};

struct SceneChange : ::testing::Test {
    std::vector<Entry> log;
    std::map<std::string, std::shared_ptr<Recorder>> made;
    void SetUp() override {
        Runtime::reset();
        for (std::string n : {"menu", "scene_reception", "scene_ears"}) {
            scenes().register_scene(n, [this, n] {
                auto s = std::make_shared<Recorder>();
                s->log = &log;
                s->remove_when_hidden = n != "scene_ears";
                s->has_back = n == "scene_reception";
                made[n] = s;
                return s;
            });
        }
    }
    void TearDown() override { Runtime::reset(); }
    void tap(double x, double y) {
        stage().touch(eng::TouchPhase::Began, x, y);
        stage().touch(eng::TouchPhase::Ended, x, y);
    }
};

TEST_F(SceneChange, PhasesComeInOrderAtTheirTimes) {
    EXPECT_EQ(scenes().current_name(), "");  // no scene yet
    ASSERT_TRUE(scenes().go_to("menu", "fade", 300));
    EXPECT_EQ(scenes().current_name(), "menu");
    rt().advance(400);
    ASSERT_TRUE(scenes().go_to("scene_reception", "fade", 300));  // at 400 ms
    EXPECT_EQ(made["scene_reception"]->current_in_create, "scene_reception");
    EXPECT_EQ(app::current_scene_name(), "scene_reception");
    rt().advance(400);
    const std::vector<Entry> want = {
        {"menu:create", 0},
        {"menu:show will", 150},
        {"menu:show did", 300},
        {"scene_reception:create", 400},
        {"menu:hide will", 400},
        {"menu:hide did", 550},
        {"menu:destroy", 550},  // the menu removes itself when hidden
        {"scene_reception:show will", 550},
        {"scene_reception:show did", 700},
    };
    EXPECT_EQ(log, want);
    EXPECT_EQ(scenes().get("menu"), nullptr);
    EXPECT_EQ(stage().find("menu"), nullptr);
    EXPECT_NE(stage().find("scene_reception"), nullptr);  // the view is named after its scene
}

TEST_F(SceneChange, OldSceneFadesOutOverTheFirstHalfAndTheNewOneInOverTheSecond) {
    scenes().go_to("menu");
    rt().advance(Runtime::kFrameMs);
    auto menu = scenes().get("menu");
    scenes().go_to("scene_reception", "fade", 600);
    auto reception = scenes().get("scene_reception");
    EXPECT_FALSE(reception->view->isVisible);
    rt().advance(150);
    EXPECT_NEAR(menu->view->alpha, 0.5, 1e-6);
    EXPECT_FALSE(reception->view->isVisible);
    rt().advance(300);
    EXPECT_TRUE(reception->view->isVisible);
    EXPECT_NEAR(reception->view->alpha, 0.5, 1e-6);
    rt().advance(150);
    EXPECT_EQ(reception->view->alpha, 1);
}

TEST_F(SceneChange, WithoutAnEffectTheChangeEndsOnTheNextFrame) {
    scenes().go_to("scene_ears");
    EXPECT_EQ(log, (std::vector<Entry>{{"scene_ears:create", 0}}));
    rt().advance(Runtime::kFrameMs);
    const double f = Runtime::kFrameMs;
    scenes().go_to("menu", "", 300);
    rt().advance(Runtime::kFrameMs);
    const std::vector<Entry> want = {
        {"scene_ears:create", 0},  {"scene_ears:show will", f}, {"scene_ears:show did", f},
        {"menu:create", f},        {"scene_ears:hide will", f}, {"scene_ears:hide did", 2 * f},
        {"menu:show will", 2 * f}, {"menu:show did", 2 * f},
    };
    EXPECT_EQ(log, want);
    // The ears scene did not remove itself: it waits hidden and comes back without a second create.
    EXPECT_FALSE(scenes().get("scene_ears")->view->isVisible);
    log.clear();
    scenes().go_to("scene_ears", "", 0);
    rt().advance(Runtime::kFrameMs);
    EXPECT_EQ(log.front().what, "menu:hide will");
    EXPECT_EQ(log.back().what, "scene_ears:show did");
    EXPECT_TRUE(scenes().get("scene_ears")->view->isVisible);
}

TEST_F(SceneChange, AChangeAskedWhileOneRunsIsIgnored) {
    scenes().go_to("menu", "fade", 300);
    rt().advance(400);
    EXPECT_TRUE(scenes().go_to("scene_reception", "fade", 300));
    rt().advance(50);
    EXPECT_FALSE(scenes().go_to("scene_ears", "fade", 300));  // a double tap
    EXPECT_FALSE(scenes().go_to("scene_reception", "fade", 300));
    rt().advance(300);
    EXPECT_EQ(made.count("scene_ears"), 0u);
    EXPECT_EQ(scenes().current_name(), "scene_reception");
    EXPECT_FALSE(scenes().go_to("scene_reception", "fade", 300));  // already there
    EXPECT_FALSE(scenes().go_to("nowhere", "fade", 300));
    EXPECT_TRUE(scenes().go_to("scene_ears", "fade", 300));  // once it is over
}

TEST_F(SceneChange, TouchesDoNotReachTheScenesWhileAChangeRuns) {
    scenes().go_to("menu", "fade", 300);
    rt().advance(100);
    tap(160, 240);  // fading in
    rt().advance(300);
    tap(160, 240);
    auto menu = made["menu"];
    EXPECT_EQ(menu->taps, 1);

    scenes().go_to("scene_reception", "fade", 300);
    rt().advance(50);
    tap(160, 240);  // the menu is still on the screen
    EXPECT_EQ(menu->taps, 1);
    rt().advance(150);
    auto reception = made["scene_reception"];
    tap(160, 240);                                    // the reception fades in
    stage().touch(eng::TouchPhase::Began, 160, 240);  // a finger that lands during the change...
    rt().advance(200);
    stage().touch(eng::TouchPhase::Ended, 160, 240);  // ...and lifts after it: it never was the reception's
    EXPECT_EQ(reception->taps, 0);
    tap(160, 240);
    EXPECT_EQ(reception->taps, 1);
}

TEST_F(SceneChange, BackKeyGoesToTheCurrentScenesHandler) {
    EXPECT_FALSE(scenes().back_button_pressed());  // no scene
    scenes().go_to("menu", "fade", 300);
    rt().advance(400);
    EXPECT_FALSE(scenes().back_button_pressed());  // the menu has none
    scenes().go_to("scene_reception", "fade", 300);
    rt().advance(100);
    EXPECT_TRUE(scenes().back_button_pressed());  // during the fade-in: taken, but not loaded yet
    rt().advance(300);
    EXPECT_TRUE(scenes().back_button_pressed());
    EXPECT_EQ(made["scene_reception"]->back_presses, 1);
}

TEST_F(SceneChange, RemovingAHiddenSceneDestroysItsViewAndTheNextVisitBuildsItAnew) {
    scenes().go_to("scene_ears");
    rt().advance(50);
    auto first = made["scene_ears"];
    std::weak_ptr<Group> view = first->view;
    scenes().go_to("menu");
    rt().advance(50);
    scenes().remove("scene_ears");
    EXPECT_TRUE(view.expired() || view.lock()->removed());
    EXPECT_EQ(log.back().what, "scene_ears:destroy");
    scenes().remove("scene_ears");  // twice: nothing more
    EXPECT_EQ(log.back().what, "scene_ears:destroy");
    scenes().go_to("scene_ears");
    rt().advance(50);
    EXPECT_NE(made["scene_ears"], first);
    EXPECT_EQ(made["scene_ears"]->current_in_create, "scene_ears");
}

}  // namespace
