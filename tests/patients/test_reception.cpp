// The reception, the tool tray and the game object on the virtual clock.
#include <gtest/gtest.h>

#include <map>

#include "engine/audio.hpp"
#include "engine/particles.hpp"
#include "engine/scene.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/main.hpp"
#include "frame/ui_effects.hpp"
#include "engine/tween.hpp"
#include "patients/game_data.hpp"
#include "patients/lib_game.hpp"
#include "patients/lib_items.hpp"
#include "patients/menu.hpp"
#include "patients/scene_reception.hpp"
#include "tests/support/runtime.hpp"

namespace {

// Plays the reception, the tool tray and the game object through the scene manager, stage touches
// and the audio log, all on the virtual clock. Flow starts the frame with the title and reception
// scenes and puts counting probes in place of the five treatment scenes, so a test sees which one
// was entered. GameObject builds on Flow because a game takes its patient from the play state that
// a visit to the reception fills. Tray needs no scenes and holds a lone side menu in its own
// runtime.
struct Flow : support::RuntimeTest {
    std::map<std::string, int> entered;
    // Tests call this themselves rather than through SetUp, so each can pick its seed. The fresh
    // runtime comes first, then the scenes are registered, and only then does main_load start the
    // frame.
    void start(uint32_t seed = 1) {
        support::RuntimeOptions o;
        o.seed = seed;
        fresh(o);
        menu::register_scene();
        scene_reception::register_scene();
        // Counts its creations. It removes itself once fully hidden, so another visit would create
        // it, and count it, again.
        struct Probe : eng::Scene {
            int* n;
            explicit Probe(int* n) : n(n) {}
            void create(eng::Group&) override { ++*n; }
            void hide(eng::ScenePhase p) override {
                if (p == eng::ScenePhase::Did) eng::scenes().remove(name());
            }
        };
        for (int d = 1; d <= 5; ++d) {
            std::string s = scene_reception::treatment_scene(d);
            // The name is captured by value because the loop's string is gone when the factory
            // runs. The pointer to the counter stays good, since adding keys to a std::map does
            // not move its other elements.
            eng::scenes().register_scene(s, [this, s] { return std::make_shared<Probe>(&entered[s]); });
        }
        frame::main_load({});
        eng::rt().advance(1000);
    }
    // 1000 ms cover the 300 ms fade and the patient's arrival, which the first test sees within
    // 610 ms.
    void go_reception() {
        eng::scenes().go_to("scene_reception", "fade", 300);
        eng::rt().advance(1000);
    }
    // Presses and releases at the centre of the object's current content bounds, so it hits
    // wherever the object stands at that moment. The clock does not move in between; callers
    // advance it to see the effect.
    void tap(const eng::Obj& o) {
        auto b = o->content_bounds();
        double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        eng::stage().touch(eng::TouchPhase::Began, x, y);
        eng::stage().touch(eng::TouchPhase::Ended, x, y);
    }
    // Works only while the reception is the current scene, since the interface is looked up in its
    // items.
    eng::Obj control(const std::string& k) {
        auto r = scene_reception::current();
        return r->items["interface"].as<lib_items::Interface>()->control(k);
    }
    // Takes the log on every call, so ask once per action; tests also take it beforehand to drop
    // earlier sounds.
    bool played(const std::string& key) {
        for (auto& e : eng::audio().take_log())
            if (e["key"].as_text() == key) return true;
        return false;
    }
};

TEST_F(Flow, FirstVisitMakesThePlayStateAndThePetRises) {
    start();
    EXPECT_FALSE(game_data::game_data());
    eng::scenes().go_to("scene_reception", "fade", 300);
    // The play state exists as soon as go_to returns, before the clock moves, but no patient has
    // been counted or shown yet.
    ASSERT_TRUE(game_data::game_data());
    EXPECT_EQ(game_data::game_data()->patients_cnt, 0);
    EXPECT_FALSE(scene_reception::current()->patient());
    eng::rt().advance(610);
    auto pet = scene_reception::current()->patient();
    ASSERT_TRUE(pet);
    EXPECT_EQ(game_data::game_data()->patients_cnt, 1);
    // The burst may already have stopped emitting, so leaves still in the air count as well.
    EXPECT_TRUE(eng::particles::emitter_is_active("e_leaves") ||
                eng::particles::get_emitter("e_leaves")->particle_count() > 0);
    eng::rt().advance(400);
    EXPECT_DOUBLE_EQ(pet->view->y, eng::stage().metrics().center_y() + 60);
    auto rec = game_data::game_data()->patient;
    ASSERT_TRUE(rec);
    // The record keeps only a weak link to the eyes' target, and at this point it leads nowhere.
    EXPECT_TRUE(rec->eyes_target.expired());
    EXPECT_EQ(rec->mouth, "sad");
}

TEST_F(Flow, TenPatientsBringEveryDiseaseTwiceAndNeverThePreviousPet) {
    start(9);
    std::map<int, int> diseases;
    std::optional<int> last;
    for (int i = 0; i < 10; ++i) {
        go_reception();
        auto rec = game_data::game_data()->patient;
        ASSERT_TRUE(rec);
        ++diseases[*rec->disease_id];
        // The first round has no previous pet to compare with; after that the ids of neighbouring
        // visits must differ.
        if (last) {
            EXPECT_NE(*rec->id, *last);
        }
        last = rec->id;
        // Leaving for the title makes the next go_reception a new visit with a new patient.
        eng::scenes().go_to("menu", "fade", 300);
        eng::rt().advance(1000);
    }
    for (int d = 1; d <= 5; ++d) EXPECT_EQ(diseases[d], 2) << d;
}

TEST_F(Flow, WrongButtonSaysNoAndTheRightOneOpensItsTreatment) {
    start();
    go_reception();
    int disease = *game_data::game_data()->patient->disease_id;
    // Indexed by disease id, which starts at 1, so slot 0 is a filler.
    const char* keys[] = {"", "button_fever", "button_fall", "button_ears", "button_throat", "button_stomach"};
    // Picks button 1, or button 2 when 1 is the right one.
    int wrong = disease == 1 ? 2 : 1;
    eng::audio().take_log();
    tap(control(keys[wrong]));
    EXPECT_TRUE(played("no_no"));
    // Waits as long as a real scene change would take, so a delayed one would be noticed.
    eng::rt().advance(1000);
    EXPECT_EQ(eng::scenes().current_name(), "scene_reception");
    tap(control(keys[disease]));
    eng::rt().advance(1000);
    EXPECT_EQ(eng::scenes().current_name(), scene_reception::treatment_scene(disease));
    EXPECT_EQ(entered[scene_reception::treatment_scene(disease)], 1);
}

TEST_F(Flow, HomeAndTheBackKeyReturnToTheTitle) {
    start();
    go_reception();
    tap(control("button_home"));
    eng::rt().advance(1000);
    EXPECT_EQ(eng::scenes().current_name(), "menu");
    go_reception();
    // The key goes straight to the frame's listener and must lead to the same scene as the home
    // button.
    frame::main_key_listener({"q", eng::KeyPhase::Down});
    eng::rt().advance(1000);
    EXPECT_EQ(eng::scenes().current_name(), "menu");
}

TEST_F(Flow, ButtonsBeforeThePatientAreIgnored) {
    start();
    // Without a fade and after only 100 ms the patient has not come yet, and a tap on the home
    // button must change nothing.
    eng::scenes().go_to("scene_reception", "", 0);
    eng::rt().advance(100);
    tap(control("button_home"));
    eng::rt().advance(100);
    EXPECT_EQ(eng::scenes().current_name(), "scene_reception");
}

// --- Tool tray -----------------------------------------------------------------------------

struct Tray : support::RuntimeTest {
    lib_items::SideMenuPtr tray;
    int began = 0, ended = 0, pulled = 0;
    eng::Obj taker;
    void SetUp() override {
        fresh({});
        lib_items::SideMenuOptions o;
        for (int i = 1; i <= 8; ++i)
            o.items.push_back({{"images/interface/menu-ear-cotton" + std::to_string(i) + ".png", 56, 56},
                               {"ear-cotton.png", 40, 40},
                               {}});
        o.spacing = 5;
        o.began_callback = [this](const eng::Obj&) { ++began; };
        o.ended_callback = [this](const eng::Obj&) { ++ended; };
        // Runs in the middle of a drag: a new object is made under the finger and the touch is
        // handed over by its id. The fixture keeps a reference to that object, which the tests
        // compare with the stage's focus.
        o.pullout_callback = [this](eng::TouchEvent& e) {
            ++pulled;
            taker = eng::new_circle(e.x, e.y, 20);
            taker->add_touch_listener([](eng::TouchEvent&) { return true; });
            eng::stage().hand_over(taker, e.id);
        };
        tray = lib_items::new_side_menu(o);
        tray->view->x = 320;
        tray->view->y = 270;
    }
    // The tray and the finger's taker let go while the runtime they live in is still there.
    void TearDown() override {
        taker.reset();
        tray.reset();
        RuntimeTest::TearDown();
    }
    // Centre of icon n, counted from 1, in content coordinates. It moves with the tray and its
    // scrolling, so ask after the tray is shown.
    eng::Point icon_at(int n) {
        auto b = tray->icon(n)->content_bounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
};

TEST_F(Tray, SlidesInAndComputesItsLimits) {
    // Hidden, the main layer waits 90 to the right of its shown place; show brings it to 0.
    EXPECT_EQ(tray->layers["main"]->x, 90);
    // One scroll step is an icon plus the gap: 56 + 5 = 61.
    EXPECT_DOUBLE_EQ(tray->scroll_distance, 61);
    // Scrolling down moves the content up, so content_y runs from 0 at the top to this negative
    // limit.
    EXPECT_LT(tray->bottom_limit, 0);
    bool done = false;
    tray->show(true, [&] { done = true; });
    eng::rt().advance(600);
    EXPECT_TRUE(done);
    EXPECT_EQ(tray->layers["main"]->x, 0);
}

TEST_F(Tray, ButtonsScrollBetweenTheLimits) {
    // With the third argument true the tray stands in place at once, with no need to advance the
    // clock.
    tray->show(true, {}, true);
    // Already at the top, so a step towards it leaves the content at 0.
    tray->scroll_button(true);
    EXPECT_EQ(tray->menu->content_y(), 0);
    // Ten steps are more than eight icons need; the content must end exactly on the limit and not
    // beyond it.
    for (int i = 0; i < 10; ++i) tray->scroll_button(false);
    eng::rt().advance(500);
    EXPECT_DOUBLE_EQ(tray->menu->content_y(), tray->bottom_limit);
}

TEST_F(Tray, PullOutHandsTheTouchOverOnlyWhenEnabled) {
    tray->show(true, {}, true);
    eng::Point p = icon_at(1);
    auto& st = eng::stage();
    // While the tray is not enabled the press is still reported, but a sideways drag pulls nothing
    // out and the release is not reported.
    st.touch(eng::TouchPhase::Began, p.x, p.y);
    st.touch(eng::TouchPhase::Moved, p.x - 15, p.y);
    st.touch(eng::TouchPhase::Ended, p.x - 15, p.y);
    EXPECT_EQ(pulled, 0);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 0);

    tray->enable(true);
    st.touch(eng::TouchPhase::Began, p.x, p.y);
    st.touch(eng::TouchPhase::Moved, p.x - 15, p.y + 25);  // diagonal past both: a pull-out
    EXPECT_EQ(pulled, 1);
    ASSERT_TRUE(taker);
    EXPECT_EQ(st.focus(), taker);
    // The release belongs to the new object now, so the tray's ended_callback stays silent.
    st.touch(eng::TouchPhase::Ended, p.x - 40, p.y);
    EXPECT_EQ(ended, 0);
}

TEST_F(Tray, AVerticalDragScrolls) {
    tray->show(true, {}, true);
    tray->enable(true);
    eng::Point p = icon_at(3);
    auto& st = eng::stage();
    st.touch(eng::TouchPhase::Began, p.x, p.y);
    // x stays the same, so the drag can only scroll. The finger moves up, which takes content_y
    // below 0.
    st.touch(eng::TouchPhase::Moved, p.x, p.y - 30);
    st.touch(eng::TouchPhase::Moved, p.x, p.y - 80);
    st.touch(eng::TouchPhase::Ended, p.x, p.y - 80);
    EXPECT_LT(tray->menu->content_y(), 0);
    EXPECT_EQ(pulled, 0);
}

// --- Game object ---------------------------------------------------------------------------

struct GameObject : Flow {
    lib_game::GamePtr game;
    int next_steps = 0;
    // Goes through the reception first, because the game reads the patient from the play state.
    // Without steps, steps_def stays unset and the buttons keep their made visibility.
    void build(bool steps = true) {
        start();
        go_reception();
        auto rec = game_data::game_data()->patient;
        lib_game::GameOptions o;
        lib_items::ControlTable t;
        t["button_back"] = {"images/interface/button_back11.png",
                            "images/interface/button_back12.png",
                            65,
                            59,
                            35,
                            445,
                            false,
                            std::nullopt,
                            false};
        t["button_next"] = {"images/interface/button_next11.png",
                            "images/interface/button_next12.png",
                            65,
                            59,
                            285,
                            445,
                            false,
                            std::nullopt,
                            false};
        o.interface_def = t;
        if (steps)
            o.steps_def =
                std::vector<lib_items::StepDef>{{1, "button_thermo", "images/interface/button_thermometer11.png",
                                                 "images/interface/button_thermometer12.png"},
                                                {2, "button_icepack", "images/interface/button_ice-pack11.png",
                                                 "images/interface/button_ice-pack12.png"}};
        o.button_handler = [](lib_items::ControlEvent&) { return true; };
        o.progress_bar = true;
        game = lib_game::new_game(o);
        // Replaces the game's step machine with a counter, so a test sees when control is handed
        // over without any step running.
        game->next_step = [this] { ++next_steps; };
    }
};

TEST_F(GameObject, StandsReadyWithTheSamePatient) {
    build();
    for (const char* k : {"scene", "interface", "eyes_target", "patient", "steps_display", "progress_bar"})
        EXPECT_TRUE(game->items.has(k)) << k;
    EXPECT_EQ(game->patient()->id, *game_data::game_data()->patient->id);
    EXPECT_EQ(game->patient()->disease_id, *game_data::game_data()->patient->disease_id);
    EXPECT_TRUE(game_data::game_data()->patient->eyes_target.expired());
    EXPECT_TRUE(game->button("button_back")->isVisible);
    EXPECT_FALSE(game->button("button_next")->isVisible);
    EXPECT_FALSE(game->progress_bar()->view->isVisible);
    EXPECT_TRUE(eng::particles::get_emitter(game->emitter_name()));
    // The name is copied first, as it is needed after the game is destroyed to see that its
    // emitter went with it.
    std::string em = game->emitter_name();
    game->destroy();
    EXPECT_FALSE(eng::particles::get_emitter(em));
}

TEST_F(GameObject, WithoutStepsTheButtonsKeepTheirMadeState) {
    build(false);
    EXPECT_TRUE(game->button("button_next")->isVisible);
}

TEST_F(GameObject, HintAfterSixSecondsFallsToNextAndSkipsAMovingNext) {
    build();
    game->finish_step();
    auto next = game->button("button_next");
    ASSERT_TRUE(next->isVisible);
    game->start_hints(true);
    // All later times are measured from here, so small overshoots of single advances do not add
    // up.
    const double t0 = eng::rt().now_ms();
    eng::rt().advance(5990);
    // The slot is looked for before it is read, because indexing could add an empty one.
    EXPECT_FALSE(next->tween_slots.count("transition") && eng::tween::tween_alive(next->tween_slots["transition"]));
    eng::rt().advance(50);
    ASSERT_TRUE(next->tween_slots.count("transition"));
    eng::TweenId first = next->tween_slots["transition"];
    EXPECT_TRUE(eng::tween::tween_alive(first));
    // A press bounce still running when the next hint comes (12000 ms on) is left alone: its end,
    // which runs the step machine, still comes.
    eng::rt().advance(t0 + 11000 - eng::rt().now_ms());
    bool pressed_done = false;
    ui_effects::Params p = ui_effects::press_bounce("transition", [&] { pressed_done = true; });
    // The bounce lasts 500 + 500 + 50 + 50 + 50 = 1150 ms. Started at 11000 it ends at 12150, so
    // it spans the hint due at 12000 and is still running when checked at 12050.
    p.times = {500, 500, 50, 50, 50};
    ui_effects::bounce(next, p);
    const double pressed_at = eng::rt().now_ms();
    eng::rt().advance(t0 + 12000 + 50 - pressed_at);
    EXPECT_FALSE(pressed_done);
    EXPECT_TRUE(game->timers.count("hint")) << "the hint has come and is armed again";
    eng::rt().advance(1150);
    EXPECT_TRUE(pressed_done);
    game->start_hints(false);
}

TEST_F(GameObject, SparklesAndTheSlideAndTheStepIcons) {
    build();
    eng::audio().take_log();
    game->start_finish_particles(eng::Point{100, 100});
    EXPECT_TRUE(played("step_complete"));
    EXPECT_TRUE(eng::particles::emitter_is_active(game->emitter_name()));
    double r = 0;
    eng::Value v;
    eng::particles::get_particle_type(game->particle_name())->get("emission_radius", v);
    EXPECT_EQ(v.as_number(), 30);
    // Without a point the sparkles spread over a radius of 300 instead of 30.
    game->start_finish_particles();
    eng::particles::get_particle_type(game->particle_name())->get("emission_radius", v);
    EXPECT_EQ(v.as_number(), 300);
    (void)r;

    auto tool = eng::new_rect(400, 310, 40, 40);
    game->layers["front"]->insert(tool);
    // slide_tool finds the tool by this key.
    game->items["thermometer"] = tool;
    bool slid = false;
    lib_game::Game::SlideOptions slide;
    // Only y is given; x ends at 250, the slide's own default.
    slide.y = 300;
    slide.callback = [&] { slid = true; };
    game->slide_tool("thermometer", slide);
    eng::rt().advance(400);
    EXPECT_TRUE(slid);
    EXPECT_DOUBLE_EQ(tool->x, 250);
    EXPECT_DOUBLE_EQ(tool->y, 300);

    auto sd = game->steps_display();
    bool made = false;
    sd->next([&] { made = true; });
    eng::rt().advance(500);
    EXPECT_TRUE(made);
    EXPECT_EQ(sd->current_step, 1);
    EXPECT_TRUE(sd->icon(1)->isVisible);
}

TEST_F(GameObject, HighFiveHandsOverToTheStepMachine) {
    build();
    // Shows the first step, so that finish_treatment has a visible step display to hide.
    game->steps_display()->next();
    eng::rt().advance(500);
    game->finish_treatment();
    eng::rt().advance(500);
    EXPECT_FALSE(game->steps_display()->view->isVisible);
    // The tap on the raised paw comes from the player; the character calls back after it.
    auto pet = game->patient();
    ASSERT_TRUE(pet);
    ASSERT_TRUE(pet->offering_hi5());
    EXPECT_EQ(next_steps, 0);
    eng::Obj paw = pet->items["paw_hi5"].display();
    // Touches are given in content coordinates, so the paw's own origin is converted wherever the
    // pose has put it.
    const eng::Point at = paw->local_to_content({0, 0});
    eng::stage().touch(eng::TouchPhase::Began, at.x, at.y);
    eng::stage().touch(eng::TouchPhase::Ended, at.x, at.y);
    eng::rt().advance(2000);
    EXPECT_EQ(next_steps, 1);
}

}  // namespace
