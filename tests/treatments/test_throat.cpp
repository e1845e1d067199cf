// The throat treatment on the virtual clock: the magnifier sliding in, its zoom that shows the
// real patient's head under the lens 2.2 times larger, the 2000 ms hold with lifts and exits, the
// germ game it opens (the bar following the patches, the small hanging piece taking taps, the win
// after 21 to 30 bursts and 1500 ms, the fades), the spray counted in pieces up to 4000 ms with
// the bar following them, the exit, the high five and the way back; leaving in the middle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/log.hpp"
#include "engine/particles.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/mathlib.hpp"
#include "frame/settings.hpp"
#include "frame/sounds.hpp"
#include "patients/game_data.hpp"
#include "patients/lib_game.hpp"
#include "treatments/mini_germs.hpp"
#include "tests/support/treatment.hpp"
#include "treatments/scene_throat.hpp"

namespace fs = std::filesystem;
using namespace scene_throat;

namespace {

// Position of a child in its group, -1 when it is not there.
long index_in(const eng::Group& g, const eng::Obj& o) {
    for (size_t i = 0; i < g.num_children(); ++i)
        if (g.child(i) == o) return long(i);
    return -1;
}

void wait(double ms) { eng::rt().advance(ms); }
double now() { return eng::rt().now_ms(); }
bool touch(eng::TouchPhase phase, eng::Point p) { return eng::stage().touch(phase, p.x, p.y, 1); }

using support::count;
using support::plays;

struct Throat : support::TreatmentTest<ThroatScene> {
    eng::Point finger;

    void start(uint32_t seed = 1, int pet = 1, bool with_patient = true) {
        support::Patient p;
        p.pet = pet;
        p.disease = 4;
        p.eyes = std::nullopt;
        p.present = with_patient;
        enter_treatment(p, seed);
    }
    void SetUp() override {
        start();
        // Touches land on the pictures: without the built art nothing here can be played.
        ASSERT_TRUE(fs::exists(fs::path(eng::stage().resource_root()) / "images" / "throat"))
            << "the built art is missing";
    }

    std::shared_ptr<ThroatScene> scene() const { return eng::scenes().get_as<ThroatScene>("scene_throat"); }
    lib_game::GamePtr game() const { return scene()->game; }
    lib_items::ProgressBarPtr bar() const { return game()->progress_bar(); }
    MagnifierPtr magnifier() const { return scene()->item_as<Magnifier>("magnifier"); }
    ThroatSprayPtr spray() const { return scene()->item_as<ThroatSpray>("spray"); }
    std::shared_ptr<mini_germs::ThroatGermsGame> germs() const {
        return scene()->item_as<mini_germs::ThroatGermsGame>("germs_game");
    }
    std::string mouth() const { return game()->patient()->mouth_expression.value_or(""); }
    double bar_fill() const { return (bar()->fill()->x - 7) / ((174 - 7) / 100.0); }

    // Step 1 ready: the icon is in, the glass has slid in and takes touches.
    void until_magnifier() {
        for (int i = 0; i < 200 && !(magnifier() && magnifier()->enabled); ++i) wait(eng::Runtime::kFrameMs);
        ASSERT_TRUE(magnifier() && magnifier()->enabled);
    }
    void until_spray() {
        for (int i = 0; i < 300 && !(spray() && spray()->enabled); ++i) wait(eng::Runtime::kFrameMs);
        ASSERT_TRUE(spray() && spray()->enabled);
    }
    // A finger on the tool's origin.
    void grab(const treatments::DragTool& tool) {
        finger = tool.view->local_to_content({0, 0});
        touch(eng::TouchPhase::Began, finger);
    }
    // One move of the finger that puts the tool's working point on target.
    void point_to(const treatments::DragTool& tool, eng::Point target) {
        eng::Point p = tool.point();
        finger = {finger.x + target.x - p.x, finger.y + target.y - p.y};
        touch(eng::TouchPhase::Moved, finger);
    }
    void lift() { touch(eng::TouchPhase::Ended, finger); }
    void tap_at(eng::Point p) {
        touch(eng::TouchPhase::Began, p);
        touch(eng::TouchPhase::Ended, p);
    }

    // Holds the glass on the spot until the germ game opens.
    void open_game() {
        until_magnifier();
        grab(*magnifier());
        point_to(*magnifier(), scene()->spot_point);
        wait(kHoldMs + 50);
        lift();
        ASSERT_TRUE(germs());
        wait(520);
        germs()->spawn(false);  // the taps below place their own germs
    }
    // A germ made for the tap, standing still at a point of the game, in a germ layer.
    std::shared_ptr<lib_pets::ThroatGerm> still_germ(eng::Point at, const std::string& layer) {
        auto g = germs();
        g->spawn_germ();
        auto germ = g->items["throat_germ_" + std::to_string(g->germ_counter)].as<lib_pets::ThroatGerm>();
        germ->jump(false);
        g->cancel_transition();
        eng::tween::cancel_slot(*germ->view, "transition");
        g->layers[layer]->insert(germ->view);
        germ->view->x = at.x;
        germ->view->y = at.y;
        return germ;
    }
    // Bursts germs until the game is won; the number of taps.
    int win_game() {
        auto g = germs();
        int taps = 0;
        while (!g->game_won && taps < 100) {
            auto germ = still_germ({-100, -150}, "germs_2");
            tap_at(germ->view->local_to_content({0, 0}));
            ++taps;
            wait(eng::Runtime::kFrameMs);
            EXPECT_NEAR(bar()->value, g->fraction() * 100, 1e-9);
        }
        return taps;
    }
    void to_step_2() {
        open_game();
        win_game();
        wait(1500 + 500 + 50);
        until_spray();
    }
    void shot(const std::string& name) {
        const char* dir = std::getenv("THROAT_SHOTS");
        if (!dir) return;
        auto screen = eng::Screen::headless();
        EXPECT_TRUE(screen->screenshot(std::string(dir) + "/" + name + ".png"));
    }
};

TEST_F(Throat, MagnifierSlidesInAndBuildsItsZoomedHead) {
    // The patient is sad from the start, with the sore throat under it.
    EXPECT_EQ(mouth(), "sad");
    wait(590);
    EXPECT_FALSE(magnifier());
    EXPECT_EQ(game()->steps_display()->current_step, 0);
    wait(20);
    EXPECT_EQ(game()->steps_display()->current_step, 1);
    for (int i = 0; i < 100 && !magnifier(); ++i) wait(eng::Runtime::kFrameMs);
    auto m = magnifier();
    ASSERT_TRUE(m);
    const double first_x = m->view->x;  // at most a frame into its slide
    EXPECT_EQ(count(plays(), "woosh_in"), 1);
    EXPECT_FALSE(m->enabled);
    EXPECT_FALSE(bar()->view->isVisible);
    // Working point turned with the glass; the view under it, masked and 2.2 times larger.
    EXPECT_NEAR(m->pinpoint_x, 10, 1e-9);
    EXPECT_NEAR(m->pinpoint_y, -17.3205, 1e-4);
    auto glass = m->items["glass"].display();
    ASSERT_TRUE(glass) << "the art is not built";
    // The slide starts just off the right edge by the glass's width: the hidden enlarged head
    // under it is far wider and does not count.
    EXPECT_GT(first_x, scene()->scr.R);
    EXPECT_LE(first_x, scene()->scr.R + glass->content_bounds().width() + 1e-9);
    EXPECT_DOUBLE_EQ(glass->rotation, 30);
    EXPECT_DOUBLE_EQ(glass->width(), 79);
    EXPECT_DOUBLE_EQ(glass->height(), 121);
    ASSERT_TRUE(m->throat()->mask);
    EXPECT_EQ(m->throat()->mask->file, "images/throat/mask-magnifier.png");
    EXPECT_DOUBLE_EQ(m->throat()->x, m->pinpoint_x);
    EXPECT_DOUBLE_EQ(m->throat()->y, m->pinpoint_y);
    EXPECT_LT(index_in(*m->view, m->throat()), index_in(*m->view, glass));
    EXPECT_DOUBLE_EQ(m->sore_throat_group()->xScale, 2.2);
    EXPECT_FALSE(m->sore_throat_group()->isVisible);
    auto copy = m->head();
    ASSERT_TRUE(copy);
    // The copy keeps its own head-only mark after the build; the shared record is left as it was.
    EXPECT_TRUE(copy->params->head_only);
    EXPECT_TRUE(copy->pet_head_only());
    EXPECT_FALSE(copy->items.has("body"));
    EXPECT_FALSE(game_data::game_data()->patient->head_only);
    EXPECT_EQ(copy->id, game()->patient()->id);
    EXPECT_EQ(copy->mouth()->shown(), "sore_throat");
    // The slide: x - 6 in 200 ms, x + 3 in 50, x in 50; then it takes touches and the bar shows.
    until_magnifier();
    EXPECT_DOUBLE_EQ(m->view->x, 250);
    EXPECT_DOUBLE_EQ(m->view->y, eng::stage().metrics().center_y() + 70);
    EXPECT_TRUE(bar()->view->isVisible);
    EXPECT_DOUBLE_EQ(bar()->value, 0);
    EXPECT_TRUE(game()->timers.count("hint"));
    // The targets: the mouth item's origin, the spot 20 px below.
    auto mo = game()->patient()->items["mouth"].display();
    eng::Point M = mo->local_to_content({0, 0});
    EXPECT_DOUBLE_EQ(scene()->mouth_point.x, M.x);
    EXPECT_DOUBLE_EQ(scene()->spot_point.y, M.y + 20);
}

TEST_F(Throat, ZoomShowsThePatientUnderTheLensWithin55Px) {
    until_magnifier();
    auto m = magnifier();
    grab(*m);
    EXPECT_EQ(mouth(), "sore_throat");
    EXPECT_FALSE(game()->timers.count("hint"));
    const eng::Point M = scene()->mouth_point;
    auto real_head = game()->patient()->groups["head"].get();
    auto copy_head = m->head()->groups["head"].get();
    struct Case {
        double dx, dy;
        bool zoomed;
    };
    const Case cases[] = {{0, 0, true},      {30, -20, true}, {-54, 0, true}, {0, 55, true},  {56, 0, false},
                          {-40, -40, false}, {10, 30, true},  {0, 20, true},  {80, 80, false}};
    for (const Case& c : cases) {
        point_to(*m, {M.x + c.dx, M.y + c.dy});
        EXPECT_EQ(m->zoomed, c.zoomed) << c.dx << "," << c.dy;
        EXPECT_EQ(m->sore_throat_group()->isVisible, c.zoomed);
        if (!c.zoomed) continue;
        // The point of the real head under the working point shows right at the working point.
        const eng::Point P = m->point();
        const eng::Point h = real_head->content_to_local(P);
        const eng::Point shown = copy_head->local_to_content(h);
        EXPECT_NEAR(shown.x, P.x, 1e-6);
        EXPECT_NEAR(shown.y, P.y, 1e-6);
        // ... 2.2 times larger: one unit of the real head spans 2.2 of its own on the screen.
        const eng::Point a = real_head->local_to_content(h), b = real_head->local_to_content({h.x + 1, h.y});
        const eng::Point sa = copy_head->local_to_content(h), sb = copy_head->local_to_content({h.x + 1, h.y});
        EXPECT_NEAR(mathlib::lengthOf(sa, sb), 2.2 * mathlib::lengthOf(a, b), 1e-6);
        if (c.dx == 0 && c.dy == 20) shot("throat_zoom");
    }
    // Let go far from the mouth: zoom off, sad again, hints back.
    point_to(*m, {M.x + 90, M.y + 60});
    lift();
    EXPECT_FALSE(m->zoomed);
    EXPECT_EQ(mouth(), "sad");
    EXPECT_TRUE(game()->timers.count("hint"));
    // Let go within 55 px but off the spot: zoom and open mouth stay, hints stay off.
    grab(*m);
    point_to(*m, {M.x + 30, M.y});
    lift();
    EXPECT_TRUE(m->zoomed);
    EXPECT_EQ(mouth(), "sore_throat");
    EXPECT_FALSE(game()->timers.count("hint"));
    EXPECT_FALSE(scene()->hold.counting());
}

// The hold on the spot: one case per way of doing it; `at` is when the mini-game must open,
// counted from the first touch of the spot.
TEST_F(Throat, HoldOnTheSpotOpensTheGermGame) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, std::string>> script;  // at ms, action
        double opens_at;
        int magnifier_sounds;
    };
    const Case cases[] = {
        {"held", {}, 2000, 1},
        {"lifted on the spot", {{500, "lift"}}, 2000, 1},
        {"off and back shortly before the end", {{1800, "off"}, {1850, "on"}}, 1850 + 2000, 2},
        {"off the spot and lifted within 55 px",
         {{700, "off"}, {750, "lift"}, {900, "grab"}, {1000, "on"}},
         1000 + 2000,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        start();
        until_magnifier();
        auto m = magnifier();
        grab(*m);
        point_to(*m, scene()->spot_point);
        const double t0 = now();
        auto log = plays();
        EXPECT_EQ(count(log, "magnifier"), 1);
        int sounds = 1;
        for (const auto& [at, action] : c.script) {
            wait(t0 + at - now());
            if (action == "lift")
                lift();
            else if (action == "grab")
                grab(*m);
            else if (action == "off") {
                point_to(*m, {scene()->spot_point.x + 16, scene()->spot_point.y});
                EXPECT_FALSE(scene()->hold.counting());
                EXPECT_DOUBLE_EQ(bar_fill(), 0);  // emptied at once
            } else if (action == "on") {
                point_to(*m, scene()->spot_point);
            }
            sounds += count(plays(), "magnifier");
            if (action == "lift" || action == "grab") continue;
        }
        // The bar fills over the hold (with its own easing) and is full when the time is up.
        wait(t0 + c.opens_at - 1000 - now());
        EXPECT_GT(bar_fill(), 30);
        EXPECT_LT(bar_fill(), 90);
        wait(t0 + c.opens_at - 20 - now());
        EXPECT_GT(bar_fill(), 99);
        EXPECT_FALSE(germs());
        EXPECT_TRUE(m->enabled);
        wait(40);
        ASSERT_TRUE(germs());
        sounds += count(plays(), "magnifier");
        EXPECT_EQ(sounds, c.magnifier_sounds);
        EXPECT_TRUE(scene()->hold.done);
        EXPECT_FALSE(m->enabled);
        EXPECT_FALSE(m->is_focus);
        EXPECT_FALSE(bar()->view->isVisible);
        EXPECT_DOUBLE_EQ(bar_fill(), 0);
    }
}

TEST_F(Throat, GermGameFadesInHealsByBurstsAndLeadsToTheSpray) {
    until_magnifier();
    grab(*magnifier());
    point_to(*magnifier(), scene()->spot_point);
    wait(kHoldMs + 20);
    auto g = germs();
    ASSERT_TRUE(g);
    // In the front layer at the centre, fading in over 500 ms; the steps display goes.
    const auto& mtr = eng::stage().metrics();
    EXPECT_DOUBLE_EQ(g->view->x, mtr.center_x());
    EXPECT_DOUBLE_EQ(g->view->y, mtr.center_y());
    EXPECT_EQ(g->view->parent(), game()->layers["front"].get().get());
    wait(250);
    EXPECT_NEAR(g->view->alpha, 0.5, 0.08);
    EXPECT_FALSE(bar()->view->isVisible);
    EXPECT_EQ(g->germ_counter, 0);
    wait(300);
    EXPECT_DOUBLE_EQ(g->view->alpha, 1);
    EXPECT_TRUE(bar()->view->isVisible);
    EXPECT_FALSE(game()->steps_display()->view->isVisible);
    wait(900);
    EXPECT_GE(g->germ_counter, 1);  // the stream runs
    shot("throat_germs");
    g->spawn(false);
    for (const std::string& k : g->items.keys())
        if (k.rfind("throat_germ_", 0) == 0) g->destroy_item(k);
    lift();

    // A germ behind the small hanging piece: the piece takes the tap.
    auto hidden = still_germ({1, 10}, "germs_1");
    plays();
    tap_at(hidden->view->local_to_content({0, 0}));
    auto log = plays();
    EXPECT_EQ(count(log, "tongue_small"), 1);
    EXPECT_FALSE(hidden->destroyed());
    EXPECT_DOUBLE_EQ(g->fraction(), 0);
    // The same spot in front of the piece bursts the germ.
    auto front = still_germ({1, 10}, "germs_2");
    tap_at(front->view->local_to_content({0, 0}));
    log = plays();
    EXPECT_EQ(count(log, "tongue_small"), 0);
    int splashes = 0;
    for (auto& k : log) splashes += k.rfind("mouth_germ_splash_", 0) == 0;
    EXPECT_EQ(splashes, 1);
    EXPECT_GT(g->fraction(), 0);
    EXPECT_NEAR(bar()->value, g->fraction() * 100, 1e-9);
    hidden->jump(false);

    // Every burst moves the bar; the three patches go after 21 to 30 of them.
    int taps = 1 + win_game();
    EXPECT_GE(taps, 21);
    EXPECT_LE(taps, 30);
    EXPECT_TRUE(g->anginas.empty());
    EXPECT_DOUBLE_EQ(g->fraction(), 1);
    EXPECT_DOUBLE_EQ(bar()->value, 100);
    // The win comes 1500 ms later, once: the glass goes, the bar hides, the throat heals.
    wait(1400);
    EXPECT_TRUE(magnifier());
    EXPECT_TRUE(bar()->view->isVisible);
    wait(120);
    EXPECT_FALSE(magnifier());
    EXPECT_FALSE(bar()->view->isVisible);
    auto st = game()->patient()->mouth()->items["sore_throat"].as<lib_pets::SoreThroat>();
    ASSERT_TRUE(st);
    for (const std::string& k : st->items.keys())
        EXPECT_NE(st->items[k].as<lib_pets::Prop>() ? st->items[k].as<lib_pets::Prop>()->name : "", "throat_germ");
    plays();
    wait(250);
    EXPECT_NEAR(g->view->alpha, 0.5, 0.08);
    wait(280);
    EXPECT_FALSE(germs());
    log = plays();
    EXPECT_EQ(count(log, "step_complete"), 1);
    EXPECT_EQ(mouth(), "normal");
    // The emitter of the bursts is the scene's still, back in the front layer.
    auto em = eng::particles::get_emitter("e_gsplash");
    ASSERT_TRUE(em);
    EXPECT_EQ(em->parent(), game()->layers["front"].get().get());
    // Step 2 follows at once: its icon, then the spray.
    until_spray();
    EXPECT_EQ(game()->steps_display()->current_step, 2);
    EXPECT_TRUE(game()->steps_display()->view->isVisible);
    EXPECT_FALSE(game()->button("button_next")->isVisible);
    EXPECT_TRUE(game()->button("button_back")->isVisible);
}

TEST_F(Throat, SprayFollowsTheNozzleAndTheBarFollowsThePieces) {
    to_step_2();
    auto s = spray();
    EXPECT_DOUBLE_EQ(s->pinpoint_x, -39);
    EXPECT_DOUBLE_EQ(s->pinpoint_y, -24);
    EXPECT_DOUBLE_EQ(s->view->x, 250);
    EXPECT_TRUE(bar()->view->isVisible);
    EXPECT_DOUBLE_EQ(bar_fill(), 0);
    // The spray point: a little right of the middle of the mouth.
    auto mo = game()->patient()->items["mouth"].display();
    eng::Point Q = mo->local_to_content({5, mo->content_bounds().height() / 2});
    EXPECT_NEAR(scene()->spray_point.x, Q.x, 1e-9);
    EXPECT_NEAR(scene()->spray_point.y, Q.y, 1e-9);

    plays();
    grab(*s);
    EXPECT_EQ(mouth(), "sore_throat");
    EXPECT_FALSE(s->spraying);
    point_to(*s, scene()->spray_point);
    EXPECT_TRUE(s->spraying);
    EXPECT_TRUE(eng::particles::emitter_is_active("e_spray"));
    EXPECT_EQ(count(plays(), "mouth_spray"), 1);
    wait(eng::Runtime::kFrameMs);
    // The emitter stands at the nozzle, in the front layer above the spray.
    auto em = eng::particles::get_emitter("e_spray");
    ASSERT_TRUE(em);
    EXPECT_EQ(em->parent(), s->view->parent());
    EXPECT_GT(index_in(*em->parent(), em), index_in(*em->parent(), s->view));
    EXPECT_NEAR(em->x, s->view->x - 39, 1e-9);
    EXPECT_NEAR(em->y, s->view->y - 24, 1e-9);
    EXPECT_DOUBLE_EQ(em->direction, 260);
    wait(1000 - eng::Runtime::kFrameMs);
    EXPECT_GT(bar_fill(), 10);
    EXPECT_LT(bar_fill(), 60);
    shot("throat_spray");
    // Off the mouth: the piece ends, the bar stops where it stands.
    const double t_off = now();
    point_to(*s, {scene()->spray_point.x + 16, scene()->spray_point.y});
    EXPECT_FALSE(s->spraying);
    EXPECT_FALSE(eng::particles::emitter_is_active("e_spray"));
    EXPECT_NEAR(scene()->spraying_time, 1000, 1e-6);
    const double stopped = bar_fill();
    wait(500);
    EXPECT_DOUBLE_EQ(bar_fill(), stopped);
    // Back on: the bar moves on towards full in the 3000 ms still missing.
    point_to(*s, scene()->spray_point);
    wait(1500);
    EXPECT_GT(bar_fill(), stopped + 5);
    EXPECT_LT(bar_fill(), 99);
    (void)t_off;
    // A lift before 4000 ms: the mouth normal, the hints back, the spray stays.
    lift();
    EXPECT_NEAR(scene()->spraying_time, 2500, 1e-6);
    EXPECT_EQ(mouth(), "normal");
    EXPECT_TRUE(game()->timers.count("hint"));
    EXPECT_FALSE(scene()->game_won);
    wait(1000);
    EXPECT_TRUE(spray());
    EXPECT_TRUE(spray()->enabled);
}

// Ways to spray 4000 ms: `pieces` of spraying, each ended by leaving the radius ("out") or by a
// lift ("lift"); the treatment is complete when won_after pieces have ended.
TEST_F(Throat, SprayCompletesAtTheEndOfThePieceThatReaches4000Ms) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, std::string>> pieces;
        int won_after;
    };
    const Case cases[] = {
        {"four by leaving, one more, then a lift",
         {{1000, "out"}, {1000, "out"}, {1000, "out"}, {1000, "out"}, {500, "lift"}},
         4},
        {"four by lifts", {{1000, "lift"}, {1000, "lift"}, {1000, "lift"}, {1000, "lift"}}, 4},
        {"5000 ms in one piece", {{5000, "lift"}}, 1},
        {"3999 then 1", {{3999, "out"}, {1, "lift"}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        start();
        to_step_2();
        auto s = spray();
        grab(*s);
        point_to(*s, scene()->spray_point);
        const eng::Point on_finger = finger;
        int ended = 0;
        bool held = true;
        int sparkles = 0;
        plays();
        for (const auto& [ms, how] : c.pieces) {
            if (!held) {
                touch(eng::TouchPhase::Began, finger);
                held = true;
            } else if (ended > 0) {
                finger = on_finger;
                touch(eng::TouchPhase::Moved, finger);
            }
            EXPECT_TRUE(s->spraying);
            wait(ms);
            if (ended < c.won_after) {
                EXPECT_FALSE(scene()->game_won);
            }  // never before the piece ends
            if (ended == c.won_after - 1) {
                EXPECT_GT(bar_fill(), 99);
            }  // full when 4000 ms are sprayed
            if (how == "out") {
                point_to(*s, {scene()->spray_point.x - 20, scene()->spray_point.y});
            } else {
                lift();
                held = false;
            }
            ++ended;
            sparkles += count(plays(), "step_complete");
            EXPECT_EQ(scene()->game_won, ended >= c.won_after) << ended;
            if (scene()->game_won && held) {
                EXPECT_TRUE(spray()->enabled);
            }  // it leaves at the lift
            if (!held && scene()->game_won) break;
        }
        EXPECT_EQ(sparkles, 1);
        EXPECT_GE(scene()->spraying_time, 4000);
        // The lift that ends it: the bar goes, the patient smiles, the spray leaves.
        EXPECT_FALSE(bar()->view->isVisible);
        EXPECT_FALSE(s->enabled);
        EXPECT_EQ(mouth(), "happy");
        const double x0 = s->view->x;
        wait(100);
        EXPECT_NEAR(s->view->x, x0 + 5, 1e-6);
        wait(eng::Runtime::kFrameMs);
        EXPECT_EQ(count(plays(), "woosh_out"), 1);
        wait(260);
        EXPECT_FALSE(spray());
        // The high five.
        auto paw = game()->patient()->items["paw_hi5"].display();
        ASSERT_TRUE(paw);
        EXPECT_TRUE(paw->isVisible);
        wait(200);
        EXPECT_FALSE(game()->steps_display()->view->isVisible);
    }
    shot("throat_hi5");
    // Its tap leads to the reception.
    auto paw = game()->patient()->items["paw_hi5"].display();
    tap_at(paw->local_to_content({0, 0}));
    EXPECT_EQ(count(plays(), "hi5"), 1);
    wait(600);
    EXPECT_FALSE(game()->button("button_back")->isVisible);
    wait(400);
    EXPECT_EQ(eng::scenes().current_name(), "scene_reception");
}

// Leaving at any moment cancels everything; nothing fires afterwards and the emitters go.
TEST_F(Throat, LeavingDuringTheHoldTheGameOrTheWinDelayLeavesNothingBehind) {
    const char* moments[] = {"hold", "game", "win delay", "spray"};
    for (const char* at : moments) {
        SCOPED_TRACE(at);
        TearDown();
        start();
        std::string moment = at;
        if (moment == "spray") {
            to_step_2();
            grab(*spray());
            point_to(*spray(), scene()->spray_point);
        } else {
            until_magnifier();
            grab(*magnifier());
            point_to(*magnifier(), scene()->spot_point);
            if (moment != "hold") {
                wait(kHoldMs + 600);
                ASSERT_TRUE(germs());
            }
            if (moment == "win delay") {
                win_game();
                wait(700);
            }
        }
        std::weak_ptr<lib_game::Game> wg = game();
        EXPECT_TRUE(scene()->on_back_button_pressed());
        wait(400);
        EXPECT_EQ(eng::scenes().current_name(), "scene_reception");
        EXPECT_FALSE(eng::scenes().get_as<ThroatScene>("scene_throat"));
        EXPECT_FALSE(eng::particles::get_emitter("e_gsplash"));
        EXPECT_FALSE(eng::particles::get_emitter("e_spray"));
        EXPECT_FALSE(eng::particles::get_particle_type("p_gsplash_1"));
        EXPECT_FALSE(eng::particles::get_particle_type("p_spray"));
        plays();
        wait(5000);
        EXPECT_TRUE(plays().empty());
        EXPECT_EQ(eng::scenes().current_name(), "scene_reception");
    }
}

TEST_F(Throat, StepIconsHintTheirTools) {
    until_magnifier();
    auto icon = game()->steps_display()->icon(1);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->name, "button_magnify");
    tap_at(icon->local_to_content({0, 0}));
    wait(100);
    EXPECT_NE(magnifier()->view->xScale, 1);  // the press bounce on the glass
    wait(400);
    EXPECT_DOUBLE_EQ(magnifier()->view->xScale, 1);
}

}  // namespace

namespace {

TEST_F(Throat, LensMaskByScreenDensity) {
    struct Case {
        std::string suffix, file;
        double scale;
    };
    const Case cases[] = {{"", "images/throat/mask-magnifier.png", 1},
                          {"-hd", "images/throat/mask-magnifier-hd.png", 0.5}};
    for (const Case& c : cases) {
        frame::globals().suffix = c.suffix;
        auto m = new_magnifier();
        ASSERT_TRUE(m->throat()->mask) << c.suffix;
        EXPECT_EQ(m->throat()->mask->file, c.file);
        EXPECT_DOUBLE_EQ(m->throat()->maskScaleX, c.scale);
        EXPECT_DOUBLE_EQ(m->throat()->maskScaleY, c.scale);
        m->destroy();
    }
    frame::globals().suffix = "";
}

// Never reached through the reception, but it must not crash: no patient, no enlarged head, and
// the steps still run.
TEST_F(Throat, WithoutAPatientTheStepsStillRun) {
    TearDown();
    start(1, 1, false);
    ASSERT_TRUE(scene());
    EXPECT_FALSE(game()->patient());
    until_magnifier();
    EXPECT_FALSE(magnifier()->head());
    grab(*magnifier());
    point_to(*magnifier(), scene()->mouth_point);
    EXPECT_TRUE(magnifier()->zoomed);
    point_to(*magnifier(), scene()->spot_point);
    wait(kHoldMs + 50);
    lift();
    ASSERT_TRUE(germs());
    wait(520);
    germs()->spawn(false);
    win_game();
    wait(1500 + 500 + 50);
    until_spray();
    grab(*spray());
    point_to(*spray(), scene()->spray_point);
    wait(kSprayMs + 100);
    lift();
    EXPECT_TRUE(scene()->game_won);
    wait(500);
    EXPECT_FALSE(spray());
}

}  // namespace

namespace {

// The scene's debug log of a whole play, in order.
TEST_F(Throat, DebugLogOfAWholePlay) {
    TearDown();
    start();
    frame::globals().kavuro_settings.set("debug", true);
    eng::console().take();
    to_step_2();
    grab(*spray());
    point_to(*spray(), scene()->spray_point);
    wait(kSprayMs + 100);
    lift();
    std::vector<std::string> logged;
    for (const auto& line : eng::console().take())
        if (line.rfind("THROAT", 0) == 0) logged.push_back(line.substr(line.find("): ") + 3));
    auto at = logged.begin();
    for (const char* want : {"start countdown", "zoom finished", "germs game won", "healed", "spraying true",
                             "spraying false", "STEP 2 FINISHED"}) {
        at = std::find(at, logged.end(), want);
        EXPECT_NE(at, logged.end()) << want;
    }
    EXPECT_NE(std::find(logged.begin(), logged.end(), "zoom true"), logged.end());
}

}  // namespace
