// The treatment-scene skeleton on a small scene of its own: the first step 600 ms after create,
// step order through Next, the mini-game and the tray, a tool's slide in and its exit, joined
// exits, drags with their grab offset and margins, one finger, the hold with lifts, Back and the
// back key, and a visit without a patient.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween.hpp"
#include "engine/widgets.hpp"
#include "tests/support/treatment.hpp"
#include "treatments/scene_template.hpp"

using namespace support;
using treatments::DragTool;

namespace {

class FixtureMini : public treatments::MiniGame {
  public:
    int starts = 0;
    void start() override { ++starts; }
};

std::shared_ptr<DragTool> new_block(double w = 40, double h = 40) {
    auto t = lib_object::new_object<DragTool>();
    auto r = eng::new_rect(0, 0, w, h, t->view.get());
    t->items["block"] = r;
    t->margins = {20, 20, 20, 20};
    return t;
}

class FixtureScene : public treatments::TreatmentScene {
  public:
    FixtureScene()
        : TreatmentScene({"scene_fixture",
                          "images/ears/",
                          "FIXTURE",
                          {{"button_one", "tweezers", "tweezers"},
                           {"button_two", "magnifier", "magnifier"},
                           {"button_three", "ear-cotton", "side_menu"}},
                          true}) {}
    std::vector<std::string> calls;
    treatments::HoldCheck hold;
    std::shared_ptr<FixtureMini> mini;
    eng::Point target() const { return {scr.cx, scr.cy}; }
    int leavings = 0, before_backs = 0;
    void on_leaving() override { ++leavings; }
    void before_back() override { ++before_backs; }
    double entry_x = 0, created_at = 0;

    void create_step(int step) override {
        calls.push_back("create " + std::to_string(step));
        if (step == 1) {
            auto t = new_block();
            t->began_callback = [this](DragTool& d) { tool_began(d); };
            t->ended_callback = [this](DragTool& d) {
                const bool hit = d.within(target(), 30);
                tool_ended(hit);
                if (hit) game->finish_step();
            };
            enter_tool("tweezers", t);
            entry_x = t->view->x;
            created_at = eng::rt().now_ms();
        } else if (step == 2) {
            auto t = new_block();
            hold = {};
            hold.tool = t;
            hold.spot = target();
            hold.radius = 30;
            hold.hold_ms = 1000;
            hold.entry_sound = "magnifier";
            hold.bar = game->progress_bar();
            hold.completion = [this] {
                game->look_at(nullptr);
                mini = lib_object::new_object<FixtureMini>();
                mini->keep_emitter_alive();
                MiniGameOptions o;
                o.opening_tool = "magnifier";
                open_minigame("mini_game", mini, o);
            };
            t->began_callback = [this](DragTool& d) { tool_began(d); };
            t->moved_callback = [this](DragTool&) { hold.moved(); };
            t->ended_callback = [this](DragTool&) {
                hold.ended();
                tool_ended(hold.done);
            };
            treatments::EntryOptions o;
            o.on_arrival = [this] {
                game->progress_bar()->reset();
                game->progress_bar()->show(true);
            };
            enter_tool("magnifier", t, o);
        } else if (step == 3) {
            treatments::TrayOptions o;
            for (int i = 1; i <= 3; ++i) {
                lib_items::TrayItem row;
                row.menu = {"images/interface/menu-ear-cotton" + std::to_string(i) + ".png", 56, 56};
                row.out_image = {"ear-cotton" + std::to_string(i) + ".png", 40, 40};
                o.rows.push_back(row);
            }
            o.prefix = "cotton_";
            o.try_drop = [this](const std::string& key, const eng::Obj& img) {
                if (std::hypot(img->x - scr.cx, img->y - scr.cy) >= 30) return false;
                calls.push_back("used " + key);
                game->destroy_item(key);
                game_won = true;
                tray_host.close();
                return true;
            };
            tray_host.open(o);
        }
    }
    void remove_step(int step, std::function<void()> then) override {
        calls.push_back("remove " + std::to_string(step));
        if (step == 1)
            remove_tool("tweezers", {}, then);
        else
            then();
    }
};

struct TemplateTest : SceneTest {
    std::shared_ptr<FixtureScene> fixture;
    double t0 = 0;
    void enter(bool with_patient = true) {
        start(1, with_patient);
        eng::scenes().register_scene("scene_fixture", [this] {
            fixture = std::make_shared<FixtureScene>();
            return fixture;
        });
        t0 = now();
        eng::scenes().go_to("scene_fixture", "fade", 300);
    }
    lib_game::GamePtr game() const { return fixture->game; }
    template <class T = DragTool>
    std::shared_ptr<T> tool(const std::string& key) const {
        return fixture->item_as<T>(key);
    }
    eng::Obj next_button() const { return game()->button("button_next"); }
    void press_button(const eng::Obj& b) {
        eng::Point p = origin(*b);
        touch(eng::TouchPhase::Began, p.x, p.y);
        wait(50);
        touch(eng::TouchPhase::Ended, p.x, p.y);
    }
    // Drags a tool by its origin to a content point and lets go.
    void drag(const std::shared_ptr<DragTool>& t, eng::Point to, bool let_go = true) {
        eng::Point from = origin(*t->view);
        ASSERT_TRUE(touch(eng::TouchPhase::Began, from.x, from.y));
        move(from, to);
        if (let_go) touch(eng::TouchPhase::Ended, to.x, to.y);
    }
    void wait_until_enabled(const std::string& key) {
        for (int i = 0; i < 200 && !(tool(key) && tool(key)->enabled); ++i) wait(10);
        ASSERT_TRUE(tool(key) && tool(key)->enabled) << key;
    }
};

TEST_F(TemplateTest, FirstStepComes600msAfterCreateAndItsToolSlidesInFromTheRight) {
    enter();
    ASSERT_TRUE(game());
    auto sd = game()->steps_display();
    wait(590);
    EXPECT_EQ(sd->current_step, 0);
    EXPECT_FALSE(game()->items.has("tweezers"));
    wait(20);
    EXPECT_EQ(sd->current_step, 1);
    // The icon pops in (350 ms), then the step is made with its tool just off the right edge.
    wait(390);
    ASSERT_TRUE(game()->items.has("tweezers")) << now() - t0;
    EXPECT_NEAR(fixture->created_at - t0, 600 + 350, 40);
    auto t = tool("tweezers");
    const auto& s = fixture->scr;
    EXPECT_NEAR(fixture->entry_x, s.R + 40, 0.01);
    EXPECT_NEAR(t->view->y, s.cy + 70, 0.01);
    EXPECT_FALSE(t->enabled);
    EXPECT_TRUE(played(plays(), "woosh_in"));
    // Through x - 6 in 200 ms, x + 3 in 50 ms and x in 50 ms.
    wait(fixture->created_at + 180 - now());
    EXPECT_GT(t->view->x, 244);
    wait(fixture->created_at + 250 - now());
    EXPECT_GE(t->view->x, 243.99);
    EXPECT_LE(t->view->x, 253.01);
    EXPECT_FALSE(t->enabled);
    wait(fixture->created_at + 340 - now());
    EXPECT_DOUBLE_EQ(t->view->x, 250);
    EXPECT_TRUE(t->enabled);
    EXPECT_EQ(fixture->calls, (std::vector<std::string>{"create 1"}));
    // Hints are armed: 6 s later the tool bounces.
    wait(6100);
    EXPECT_NE(t->view->xScale, 1.0);
}

TEST_F(TemplateTest, DragKeepsTheGrabOffsetStopsAtTheMarginsAndTakesOneFinger) {
    enter();
    wait(1400);
    auto t = tool("tweezers");
    ASSERT_TRUE(t && t->enabled);
    const auto& s = fixture->scr;
    // Grabbed 5 right and 7 below its origin: that point stays under the finger.
    ASSERT_TRUE(touch(eng::TouchPhase::Began, 255, s.cy + 77));
    EXPECT_TRUE(t->is_focus);
    move({255, s.cy + 77}, {205, s.cy + 27});
    EXPECT_DOUBLE_EQ(t->view->x, 200);
    EXPECT_DOUBLE_EQ(t->view->y, s.cy + 20);
    // A second finger does nothing: not on the tool, not on Back.
    touch(eng::TouchPhase::Began, 200, s.cy + 20, 2);
    touch(eng::TouchPhase::Moved, 100, 100, 2);
    EXPECT_DOUBLE_EQ(t->view->x, 200);
    eng::Point back = origin(*game()->button("button_back"));
    touch(eng::TouchPhase::Began, back.x, back.y, 2);
    touch(eng::TouchPhase::Ended, back.x, back.y, 2);
    wait(600);
    EXPECT_EQ(scene(), "scene_fixture");
    // Far past the edges: held at L + 20 and T + 20 (the margins).
    move({205, s.cy + 27}, {s.L - 200, s.T - 300});
    EXPECT_DOUBLE_EQ(t->view->x, s.L + 20);
    EXPECT_DOUBLE_EQ(t->view->y, s.T + 20);
    move({s.L - 200, s.T - 300}, {s.R + 300, s.B + 300});
    EXPECT_DOUBLE_EQ(t->view->x, s.R - 20);
    EXPECT_DOUBLE_EQ(t->view->y, s.B - 20);
    touch(eng::TouchPhase::Ended, s.R + 300, s.B + 300);
    EXPECT_FALSE(t->is_focus);
    // Released where it does nothing, it stays; Next is still hidden.
    wait(100);
    EXPECT_DOUBLE_EQ(t->view->x, s.R - 20);
    EXPECT_FALSE(next_button()->isVisible);
}

TEST_F(TemplateTest, StepsRunInOrderThroughNextTheMiniGameAndTheTrayToTheHighFive) {
    enter();
    wait(1400);
    auto& f = *fixture;
    // Step 1: onto the target, Next shows; Next leads to step 2 after the tool's exit.
    drag(tool("tweezers"), f.target());
    EXPECT_TRUE(next_button()->isVisible);
    press_button(next_button());
    wait(300 + 20);  // the press bounce, then the step machine
    EXPECT_FALSE(next_button()->isVisible);
    EXPECT_TRUE(game()->items.has("tweezers"));
    wait(100 + 250 + 50);
    EXPECT_FALSE(game()->items.has("tweezers"));
    wait(400);
    EXPECT_EQ(game()->steps_display()->current_step, 2);
    wait_until_enabled("magnifier");

    // Step 2: a hold of 1000 ms opens the mini-game, which fades in over 500 ms.
    drag(tool("magnifier"), f.target(), false);
    for (int i = 0; i < 1100 && !f.mini; ++i) wait(1);
    ASSERT_TRUE(f.mini);
    EXPECT_TRUE(f.hold.done);
    EXPECT_NEAR(f.mini->view->alpha, 0, 0.01);
    wait(250);
    EXPECT_NEAR(f.mini->view->alpha, 0.5, 0.06);
    EXPECT_EQ(f.mini->starts, 0);
    wait(270);
    EXPECT_DOUBLE_EQ(f.mini->view->alpha, 1);
    EXPECT_EQ(f.mini->starts, 1);
    EXPECT_FALSE(game()->steps_display()->view->isVisible);
    EXPECT_TRUE(game()->progress_bar()->view->isVisible);
    touch(eng::TouchPhase::Ended, f.target().x, f.target().y);
    // Progress goes to the bar; the win fades the game out over 500 ms and brings step 3.
    f.mini->progress_callback(50);
    wait(250);
    EXPECT_NEAR(game()->progress_bar()->value, 50, 0.01);
    f.mini->win_callback();
    EXPECT_FALSE(game()->items.has("magnifier"));
    EXPECT_FALSE(game()->progress_bar()->view->isVisible);
    wait(250);
    EXPECT_NEAR(f.mini->view->alpha, 0.5, 0.06);
    wait(270);
    EXPECT_FALSE(game()->items.has("mini_game"));
    EXPECT_TRUE(played(plays(), "step_complete"));
    wait(400);
    EXPECT_EQ(game()->steps_display()->current_step, 3);

    // Step 3: the tray slides in (500 ms) and is enabled; an icon pulled sideways becomes a free
    // cotton that takes over the same finger.
    auto tray = f.item_as<lib_items::SideMenu>("side_menu");
    ASSERT_TRUE(tray);
    EXPECT_TRUE(played(plays(), "shelf"));
    wait(520);
    EXPECT_TRUE(tray->enabled);
    eng::Point icon = origin(*tray->icon(1));
    ASSERT_TRUE(touch(eng::TouchPhase::Began, icon.x, icon.y));
    touch(eng::TouchPhase::Moved, icon.x - 15, icon.y);
    ASSERT_TRUE(game()->items.has("cotton_1"));
    eng::Obj cotton = game()->items["cotton_1"].display();
    EXPECT_EQ(eng::stage().focus(), cotton);
    move({icon.x - 15, icon.y}, {icon.x - 60, icon.y});
    EXPECT_NEAR(origin(*cotton).x, icon.x - 60, 0.01);
    // Dropped where it does nothing: back to the tray in 250 ms, then gone.
    touch(eng::TouchPhase::Ended, icon.x - 60, icon.y);
    wait(270);
    EXPECT_FALSE(game()->items.has("cotton_1"));
    // The second one goes onto the target: the tray leaves and the patient offers its paw.
    touch(eng::TouchPhase::Began, icon.x, icon.y);
    touch(eng::TouchPhase::Moved, icon.x - 15, icon.y);
    ASSERT_TRUE(game()->items.has("cotton_2"));
    move({icon.x - 15, icon.y}, f.target(), 12);
    touch(eng::TouchPhase::Ended, f.target().x, f.target().y);
    EXPECT_EQ(f.calls.back(), "used cotton_2");
    wait(520);
    auto pet = f.patient();
    ASSERT_TRUE(pet);
    EXPECT_TRUE(pet->offering_hi5());
    EXPECT_EQ(f.calls,
              (std::vector<std::string>{"create 1", "remove 1", "create 2", "remove 2", "create 3", "used cotton_2"}));
    // The tap on the paw: the step machine leaves for the reception, Back hidden.
    eng::Obj paw = pet->items["paw_hi5"].display();
    eng::Point pp = origin(*paw);
    touch(eng::TouchPhase::Began, pp.x, pp.y);
    touch(eng::TouchPhase::Ended, pp.x, pp.y);
    wait(2000);
    EXPECT_EQ(scene(), "scene_reception");
}

TEST_F(TemplateTest, ExitNudgesWooshesLeavesByTheVisibleWidthAndJoinsALaterExit) {
    enter();
    wait(1400);
    auto t = tool("tweezers");
    const double x0 = t->view->x, y0 = t->view->y;
    const double W = fixture->scr.W;
    plays();
    int first = 0, second = 0;
    treatments::ExitPlan plan;
    plan.nudge = eng::Point{10, 20};
    fixture->remove_tool("tweezers", plan, [&] { ++first; });
    // Disabled and leaving at once: hints pass it by.
    EXPECT_FALSE(t->enabled);
    EXPECT_TRUE(t->leaving);
    EXPECT_FALSE(lib_game::item_enabled(game()->items["tweezers"]));
    t->enable(true);
    EXPECT_FALSE(t->enabled);
    wait(50);
    // A second exit asked meanwhile joins the first instead of starting the movement again.
    fixture->remove_tool("tweezers", plan, [&] { ++second; });
    game()->hint("tweezers");
    wait(40);
    EXPECT_LT(t->view->y, y0 + 20);
    EXPECT_TRUE(plays().empty());
    wait(20);
    EXPECT_NEAR(t->view->y, y0 + 20, 0.01);
    EXPECT_EQ(plays(), (std::vector<std::string>{"woosh_out"}));
    wait(250);
    EXPECT_NEAR(t->view->x, x0 + 10 - W, W / 15);
    EXPECT_NEAR(t->view->y, y0 + 20, 0.01);
    wait(50);
    EXPECT_FALSE(game()->items.has("tweezers"));
    EXPECT_TRUE(t->destroyed());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // No tool at all: the continuation runs at once.
    fixture->remove_tool("tweezers", plan, [&] { ++first; });
    EXPECT_EQ(first, 2);
}

TEST_F(TemplateTest, HoldMustBeContinuousLiftsAndMovesOffEmptyTheBar) {
    enter();
    wait(1400);
    drag(tool("tweezers"), fixture->target());
    press_button(next_button());
    wait(1500);
    wait_until_enabled("magnifier");
    auto& f = *fixture;
    auto bar = game()->progress_bar();
    auto t = tool("magnifier");
    // 700 ms on the spot, then a lift: bar empty at once, countdown gone.
    drag(t, f.target(), false);
    EXPECT_TRUE(f.hold.running);
    EXPECT_TRUE(played(plays(), "magnifier"));
    wait(700);
    EXPECT_GT(bar->fill()->x, lib_items::ProgressBar::pos_min + 50);
    touch(eng::TouchPhase::Ended, f.target().x, f.target().y);
    EXPECT_FALSE(f.hold.running);
    EXPECT_FALSE(f.hold.counting());
    EXPECT_DOUBLE_EQ(bar->fill()->x, lib_items::ProgressBar::pos_min);
    wait(600);
    EXPECT_FALSE(f.hold.done);
    // Again 700 ms, then off the spot and back: it starts over from zero.
    eng::Point p = origin(*t->view);
    touch(eng::TouchPhase::Began, p.x, p.y);
    touch(eng::TouchPhase::Moved, p.x + 1, p.y);
    wait(700);
    touch(eng::TouchPhase::Moved, p.x + 80, p.y);
    EXPECT_FALSE(f.hold.running);
    EXPECT_DOUBLE_EQ(bar->fill()->x, lib_items::ProgressBar::pos_min);
    touch(eng::TouchPhase::Moved, p.x, p.y);
    wait(990);
    EXPECT_FALSE(f.hold.done);
    wait(20);
    EXPECT_TRUE(f.hold.done);
    EXPECT_FALSE(t->enabled);
    EXPECT_FALSE(bar->view->isVisible);
}

TEST_F(TemplateTest, BackLeavesAfterItsBounceAndTheBackKeyOnlyOnceShown) {
    enter();
    // During the fade-in the back key does nothing.
    wait(100);
    EXPECT_TRUE(fixture->on_back_button_pressed());
    wait(400);
    EXPECT_EQ(scene(), "scene_fixture");
    EXPECT_EQ(fixture->leavings, 0);
    EXPECT_TRUE(fixture->is_loaded);
    eng::Obj back = game()->button("button_back");
    press_button(back);
    EXPECT_FALSE(std::dynamic_pointer_cast<eng::Button>(back)->enabled);
    wait(250);
    EXPECT_EQ(scene(), "scene_fixture");
    wait(60);
    EXPECT_EQ(scene(), "scene_reception");
    EXPECT_EQ(fixture->leavings, 1);
    EXPECT_FALSE(fixture->is_loaded);
    // The back key pressed while the fade to the reception runs: taken, and the exit is not
    // taken a second time.
    EXPECT_TRUE(fixture->on_back_button_pressed());
    EXPECT_EQ(fixture->leavings, 1);
    // The scene removed itself; its game object and every timer of it are gone.
    wait(400);
    EXPECT_FALSE(eng::scenes().get("scene_fixture"));
}

TEST_F(TemplateTest, TheBackKeyDuringBacksBounceLeavesOnceAndTheBounceEndsInNothing) {
    enter();
    wait(500);
    press_button(game()->button("button_back"));
    wait(100);
    EXPECT_TRUE(fixture->on_back_button_pressed());
    EXPECT_TRUE(fixture->on_back_button_pressed());
    EXPECT_EQ(scene(), "scene_reception");
    EXPECT_EQ(fixture->leavings, 1);
    // The bounce ends while the fade runs: no second exit, no sad patient on the way out.
    wait(250);
    EXPECT_EQ(fixture->leavings, 1);
    EXPECT_EQ(fixture->before_backs, 0);
    wait(400);
    EXPECT_FALSE(eng::scenes().get("scene_fixture"));
}

TEST_F(TemplateTest, LeavingMidSlideCancelsEverythingAndAVisitWithoutPatientWorks) {
    enter(false);
    ASSERT_TRUE(game());
    EXPECT_FALSE(game()->patient());
    wait(1400);
    auto t = tool("tweezers");
    ASSERT_TRUE(t);
    drag(t, fixture->target());
    EXPECT_TRUE(next_button()->isVisible);
    press_button(next_button());
    wait(330);
    // Leave while the tool is on its way out: nothing of the scene fires afterwards.
    EXPECT_TRUE(fixture->on_back_button_pressed());
    wait(2000);
    EXPECT_EQ(scene(), "scene_reception");
    EXPECT_TRUE(t->destroyed());
    EXPECT_EQ(fixture->calls, (std::vector<std::string>{"create 1", "remove 1"}));
}

}  // namespace
