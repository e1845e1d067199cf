// The ears treatment on the virtual clock: the torch's entry, its lean toward the middle and its
// lit lamp held 1500 ms over an infected ear; the germ hunt per ear with the banner hidden, the
// bar counting the germs and the heal after the fade-out; then cottons pulled from the tray and
// snapped into each healed ear (mirrored in the right one), the high five 500 ms after the last
// one plus the tray's slide, and the ways out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/log.hpp"
#include "engine/particles.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"
#include "engine/widgets.hpp"
#include "frame/globals.hpp"
#include "frame/mathlib.hpp"
#include "frame/settings.hpp"
#include "frame/sounds.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "patients/game_data.hpp"
#include "tests/support/treatment.hpp"
#include "treatments/scene_ears.hpp"

namespace fs = std::filesystem;
using namespace scene_ears;

namespace {

int pet_of_kind(const std::string& kind) {
    for (const auto& row : lib_pets::pet_catalogue())
        if (row.kind == kind) return row.id;
    return 1;
}

void wait(double ms) { eng::rt().advance(ms); }
void touch(eng::TouchPhase phase, eng::Point p, int id = 1) { eng::stage().touch(phase, p.x, p.y, id); }

using support::count;
using support::played;
using support::plays;

std::string shots_dir() {
    const char* d = std::getenv("EARS_SHOTS");
    return d ? d : "";
}

struct Ears : support::TreatmentTest<EarsScene> {
    std::shared_ptr<EarsScene>& s = treatment;

    void start(const std::string& kind, std::vector<std::string> ears, uint32_t seed = 1) {
        support::Patient p;
        p.pet = pet_of_kind(kind);
        p.disease = 3;
        p.infected_ears = std::move(ears);
        prepare(p, seed, true);
        lib_ads::load();
        wait(1000);
        go_in();
    }

    lib_items::ProgressBarPtr bar() const { return s->game->progress_bar(); }
    lib_items::StepsDisplayPtr steps() const { return s->game->steps_display(); }
    eng::Point target(size_t i) const { return {s->targets[i].x, s->targets[i].y}; }

    // Step 1 ready: the torch slid in and enabled.
    FlashlightPtr step_1() {
        wait(600 + 350 + 320);  // the first icon's pop-in, then the torch's slide
        auto t = s->light();
        EXPECT_TRUE(t && t->enabled) << "game " << bool(s->game) << " step "
                                     << (s->game && steps() ? steps()->current_step : -1) << " pet "
                                     << bool(s->patient()) << " light " << bool(t);
        return t;
    }
    // Grabs the torch at its origin and brings its lamp to within a pixel of a content point.
    eng::Point aim(Flashlight& t, eng::Point to, bool grab = true) {
        eng::Point finger = t.view->local_to_content({0, 0});
        if (grab) touch(eng::TouchPhase::Began, finger);
        for (int i = 0; i < 40; ++i) {
            eng::Point off{t.point().x - t.view->local_to_content({0, 0}).x,
                           t.point().y - t.view->local_to_content({0, 0}).y};
            finger = {to.x - off.x, to.y - off.y};
            touch(eng::TouchPhase::Moved, finger);
            wait(eng::Runtime::kFrameMs);
            if (mathlib::lengthOf(t.point(), to) < 1 && !eng::tween::tween_alive(t.transitions["rotate"])) break;
        }
        return finger;
    }
    // Lights an ear and holds until the hunt opens and has faded in.
    void open_hunt(size_t i) {
        auto t = s->light();
        ASSERT_TRUE(t);
        aim(*t, target(i));
        wait(1500 + 520);
        ASSERT_TRUE(s->germs_game());
    }
    std::shared_ptr<lib_pets::EarGerm> germ(int n) const {
        auto h = s->germs_game();
        const lib_object::Item* it = h ? h->items.find("ear_germ_" + std::to_string(n)) : nullptr;
        return it ? it->as<lib_pets::EarGerm>() : nullptr;
    }
    // Taps every germ of the running hunt (putting the torch over it first).
    std::vector<double> squish_all() {
        std::vector<double> values;
        auto h = s->germs_game();
        for (int n = 1; n <= h->cnt; ++n) {
            auto g = germ(n);
            if (!g) continue;
            eng::Point p = g->view->local_to_content({0, 0});
            h->masked()->maskX = g->view->x;
            h->masked()->maskY = g->view->y;
            h->go_to();
            touch(eng::TouchPhase::Began, p, 2);
            touch(eng::TouchPhase::Ended, p, 2);
            if (n == 1) {
                wait(60);
                shot("ears_hunt_splash");
                wait(190);
            } else {
                wait(250);
            }
            values.push_back(bar()->value);
        }
        return values;
    }
    void heal(size_t i) {
        open_hunt(i);
        squish_all();
        wait(1000 + 520);  // the last death animation, then the fade-out
    }
    // Pulls a cotton out of the tray's first icon; the finger stays down at the returned point.
    eng::Point pull_cotton() {
        auto tray = s->item_as<lib_items::SideMenu>("side_menu");
        eng::Point p = tray->icon(1)->local_to_content({0, 0});
        touch(eng::TouchPhase::Began, p, 3);
        eng::Point q{p.x - 30, p.y};
        touch(eng::TouchPhase::Moved, q, 3);
        return q;
    }
    void shot(const std::string& name) {
        if (shots_dir().empty()) return;
        fs::create_directories(shots_dir());
        auto screen = eng::Screen::headless();
        screen->screenshot(shots_dir() + "/" + name + ".png");
    }
};

// Every kind and side: a cotton snapped into a healed ear goes into the ear prop and sits in its
// opening, mirrored in the right ear; the tray has its eight rows.
TEST_F(Ears, ACottonSnapsIntoEachKindsEarsMirroredOnTheRight) {
    for (const char* kind : {"cat", "dog", "monkey", "rabbit"}) {
        SCOPED_TRACE(kind);
        start(kind, {"left", "right"});
        ASSERT_TRUE(step_1());
        for (auto& t : s->targets) t.healed = true;  // the hunts are played elsewhere
        s->next_step();
        std::shared_ptr<lib_items::SideMenu> tray;
        for (int i = 0; i < 300 && !(tray && tray->enabled); ++i) {
            wait(10);
            tray = s->item_as<lib_items::SideMenu>("side_menu");
        }
        ASSERT_TRUE(tray && tray->enabled);
        for (int row = 1; row <= 8; ++row) EXPECT_TRUE(tray->icon(row)) << row;
        for (size_t i = 0; i < s->targets.size(); ++i) {
            auto e = s->ear(s->targets[i].name);
            ASSERT_TRUE(e);
            pull_cotton();
            const std::string key = "cotton_" + std::to_string(s->cotton_id);
            eng::Obj cotton = s->game->items[key].display();
            ASSERT_TRUE(cotton);
            touch(eng::TouchPhase::Moved, e->view->local_to_content({0, 0}), 3);
            touch(eng::TouchPhase::Ended, e->view->local_to_content({0, 0}), 3);
            wait(200);
            EXPECT_TRUE(s->targets[i].cottoned);
            EXPECT_EQ(cotton->parent(), e->view.get()) << e->which;
            // In the ear's opening, a little off the prop's origin, never beside the ear.
            const eng::Point at = cotton->local_to_content({0, 0});
            EXPECT_LT(mathlib::lengthOf(at, e->view->local_to_content({0, 0})), 35) << e->which;
            EXPECT_EQ(cotton->xScale < 0, e->which == "right") << e->which;
        }
        TearDown();
    }
}

TEST_F(Ears, TheTorchEntersOffAndDisabledAndTheTargetsAreTheInfectedEars) {
    struct Case {
        const char* kind;
        std::vector<std::string> ears;
        std::vector<std::string> names;
    } cases[] = {{"cat", {"left"}, {"infected_ear_left"}},
                 {"dog", {"right"}, {"infected_ear_right"}},
                 {"rabbit", {"right", "left"}, {"infected_ear_left", "infected_ear_right"}},
                 {"monkey", {"left", "right"}, {"infected_ear_left", "infected_ear_right"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        start(c.kind, c.ears);
        const auto scr = treatments::screen_edges();
        wait(940);  // 600 ms, then the first icon pops in for 350 ms
        EXPECT_FALSE(s->light());
        EXPECT_EQ(steps()->current_step, 1);
        wait(20);
        auto t = s->light();
        ASSERT_TRUE(t);
        EXPECT_TRUE(played(plays(), "woosh_in"));
        EXPECT_FALSE(t->enabled);
        EXPECT_FALSE(*t->is_on);
        EXPECT_TRUE(t->light_off()->isVisible);
        EXPECT_FALSE(t->lit()->isVisible);
        EXPECT_EQ(t->pinpoint_y, -35);
        EXPECT_EQ(t->border, scr.cx);
        EXPECT_EQ(steps()->current_step, 1);
        EXPECT_EQ(steps()->icon(1)->name, "button_light");
        ASSERT_EQ(s->targets.size(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(s->targets[i].name, c.names[i]);
            eng::Point o = s->ear(c.names[i])->view->local_to_content({0, 0});
            EXPECT_DOUBLE_EQ(s->targets[i].x, o.x);
            EXPECT_DOUBLE_EQ(s->targets[i].y, o.y - 15);
        }
        wait(310);
        EXPECT_DOUBLE_EQ(t->view->x, 250);
        EXPECT_DOUBLE_EQ(t->view->y, scr.cy + 70);
        EXPECT_TRUE(t->enabled);
        EXPECT_TRUE(bar()->view->isVisible);
        EXPECT_EQ(bar()->value, 0);
        TearDown();
    }
}

TEST_F(Ears, TheTorchLeansTowardTheMiddleAndStraightensOnRelease) {
    start("cat", {"left"});
    auto t = step_1();
    const auto scr = treatments::screen_edges();
    eng::Point at = t->view->local_to_content({0, 0});
    touch(eng::TouchPhase::Began, at);
    wait(160);
    EXPECT_DOUBLE_EQ(t->view->rotation, -45);  // right of the middle
    EXPECT_EQ(t->rotating, -1);
    touch(eng::TouchPhase::Moved, {scr.cx - 60, at.y});
    wait(160);
    EXPECT_DOUBLE_EQ(t->view->rotation, 45);
    EXPECT_EQ(t->rotating, 1);
    // Dragged toward the edges it stops at its margins.
    touch(eng::TouchPhase::Moved, {-100, 2000});
    EXPECT_DOUBLE_EQ(t->view->x, scr.L + 32);
    EXPECT_DOUBLE_EQ(t->view->y, scr.B - 44);
    touch(eng::TouchPhase::Moved, {1000, -500});
    EXPECT_DOUBLE_EQ(t->view->x, scr.R - 32);
    EXPECT_DOUBLE_EQ(t->view->y, scr.T + 28);
    touch(eng::TouchPhase::Ended, {1000, -500});
    wait(160);
    EXPECT_DOUBLE_EQ(t->view->rotation, 0);
    EXPECT_EQ(t->rotating, 0);
}

TEST_F(Ears, TheLampHeld1500MsOverAnEarOpensTheHuntLeavingEarlyStartsOver) {
    start("dog", {"left"});
    auto t = step_1();
    eng::Point ear = target(0);
    auto prop = s->ear("infected_ear_left");
    // Near but not on the ear: nothing.
    aim(*t, {ear.x + 40, ear.y});
    EXPECT_FALSE(*t->is_on);
    plays();
    aim(*t, ear, false);
    auto p = plays();
    EXPECT_EQ(count(p, "light_switch"), 1);
    EXPECT_EQ(count(p, "ear_evils"), 1);
    EXPECT_TRUE(*t->is_on && t->lit()->isVisible && !t->light_off()->isVisible);
    EXPECT_TRUE(s->on_ear);
    EXPECT_EQ(t->tgt, 0);
    EXPECT_EQ(prop->panic_mode, true);
    EXPECT_EQ(bar()->value, 100);  // filling over the hold
    wait(700);
    shot("ears_torch_lit");
    wait(300);
    // Off the ear before the time: the switch again, the germs calm down, the bar empties.
    aim(*t, {ear.x + 45, ear.y}, false);
    p = plays();
    EXPECT_EQ(count(p, "light_switch"), 1);
    EXPECT_FALSE(*t->is_on);
    EXPECT_EQ(prop->panic_mode, false);
    EXPECT_EQ(bar()->value, 0);
    EXPECT_FALSE(s->on_ear);
    wait(1000);
    EXPECT_FALSE(s->germs_game());
    // Back on: a fresh 1500 ms, and wandering within 30 px keeps the hold going.
    aim(*t, ear, false);
    const double lit_at = eng::rt().now_ms();
    touch(eng::TouchPhase::Moved, {t->view->local_to_content({0, 0}).x + 12, t->view->local_to_content({0, 0}).y + 8});
    wait(1400 - (eng::rt().now_ms() - lit_at));
    EXPECT_TRUE(*t->is_on);
    EXPECT_FALSE(s->germs_game());
    EXPECT_FALSE(lib_ads::state().keep_banner_hidden);
    plays();
    wait(120);
    // The hunt: torch off with its switch and disabled, bar and icons hidden, the banner kept hidden.
    auto h = s->germs_game();
    ASSERT_TRUE(h);
    EXPECT_TRUE(played(plays(), "light_switch"));
    EXPECT_FALSE(*t->is_on);
    EXPECT_FALSE(t->enabled);
    EXPECT_FALSE(bar()->view->isVisible);
    EXPECT_TRUE(lib_ads::state().keep_banner_hidden);
    EXPECT_EQ(h->cnt, 5);
    EXPECT_EQ(h->view->parent(), s->game->layers.find("front")->get().get());
    EXPECT_LT(h->view->alpha, 0.5);
    wait(520);
    EXPECT_DOUBLE_EQ(h->view->alpha, 1);
    EXPECT_TRUE(bar()->view->isVisible);
    EXPECT_FALSE(steps()->view->isVisible);
    // The finger that lit the ear is still down: it does not steer the torch of the hunt.
    eng::Point torch = h->torch();
    touch(eng::TouchPhase::Moved, {40, 40});
    wait(300);
    EXPECT_EQ(h->torch().x, torch.x);
    touch(eng::TouchPhase::Ended, {40, 40});
    shot("ears_hunt_dark");
}

TEST_F(Ears, OneEarOneHuntThenTheCottonAndTheHighFive) {
    start("cat", {"right"});
    auto t = step_1();
    open_hunt(0);
    auto h = s->germs_game();
    // The finger steers the torch of the hunt; each germ squished counts on the bar.
    eng::Point c = h->view->local_to_content({0, 0});
    touch(eng::TouchPhase::Began, {c.x + 80, c.y + 80}, 4);
    wait(1000);
    EXPECT_GT(h->torch().x, 50);
    touch(eng::TouchPhase::Ended, {c.x + 80, c.y + 80}, 4);
    shot("ears_hunt_light");
    auto p0 = plays();
    auto values = squish_all();
    auto p = plays();
    EXPECT_EQ(values, (std::vector<double>{20, 40, 60, 80, 100}));
    int squish = 0;
    for (int k = 1; k <= 3; ++k) squish += count(p, "ear_germ_squish_" + std::to_string(k));
    EXPECT_EQ(squish, 5);
    // The last tap was 250 ms ago: its death animation (a 150 ms splash, a 500 ms fade) ends
    // 400 ms later, and the win comes with it.
    wait(390);
    ASSERT_TRUE(s->germs_game());
    EXPECT_FALSE(s->germs_game()->won);
    EXPECT_GT(s->ear("infected_ear_right")->items.size(), 0u);
    wait(20);
    EXPECT_TRUE(s->germs_game()->won);
    EXPECT_EQ(s->ear("infected_ear_right")->items.size(), 0u) << "germs left in the ear";
    EXPECT_FALSE(bar()->view->isVisible);
    // The fade-out of 500 ms, then the sparkles at the ear and the heal.
    wait(480);
    ASSERT_TRUE(s->germs_game());
    EXPECT_FALSE(s->targets[0].healed);
    plays();
    wait(30);
    EXPECT_FALSE(s->germs_game());
    EXPECT_TRUE(s->targets[0].healed);
    EXPECT_TRUE(played(plays(), "step_complete"));
    EXPECT_FALSE(eng::particles::get_emitter("e_splash") == nullptr) << "the splash emitter outlives the hunt";
    // The last ear healed: the torch leaves (100 ms, then woosh_out and 250 ms) and step 2 comes.
    wait(110);
    EXPECT_TRUE(played(plays(), "woosh_out"));
    wait(300);
    EXPECT_FALSE(s->light());
    wait(400);
    EXPECT_EQ(steps()->current_step, 2);
    EXPECT_TRUE(steps()->view->isVisible);
    auto tray = s->item_as<lib_items::SideMenu>("side_menu");
    ASSERT_TRUE(tray);
    EXPECT_TRUE(played(plays(), "shelf"));
    EXPECT_TRUE(eng::particles::emitter_is_active("e_infected_ear_right"));
    auto fur = eng::particles::get_emitter("e_infected_ear_right");
    eng::Point ear_origin = s->ear("infected_ear_right")->view->local_to_content({0, 0});
    EXPECT_NEAR(fur->local_to_content({0, 0}).x, ear_origin.x, 1e-6);
    EXPECT_NEAR(fur->local_to_content({0, 0}).y, ear_origin.y, 1e-6);
    wait(600);
    EXPECT_TRUE(tray->enabled);

    // A cotton let go away from the ear flies back and is gone.
    eng::Point q = pull_cotton();
    EXPECT_TRUE(played(plays(), "button_sound"));
    auto cotton = s->game->items.find("cotton_1");
    ASSERT_TRUE(cotton);
    EXPECT_DOUBLE_EQ((*cotton)->xScale, 0.7);
    EXPECT_EQ(s->cotton_id, 1);
    touch(eng::TouchPhase::Moved, {q.x - 60, q.y + 100}, 3);
    touch(eng::TouchPhase::Ended, {q.x - 60, q.y + 100}, 3);
    wait(260);
    EXPECT_FALSE(s->game->items.find("cotton_1"));
    EXPECT_FALSE(s->targets[0].cottoned);

    // The next one snaps in on the move, without the finger being lifted.
    q = pull_cotton();
    shot("ears_cotton_drag");
    touch(eng::TouchPhase::Moved, {ear_origin.x + 30, ear_origin.y + 20}, 3);
    EXPECT_TRUE(s->targets[0].cottoned);
    EXPECT_FALSE(eng::particles::emitter_is_active("e_infected_ear_right"));
    plays();
    wait(160);
    EXPECT_TRUE(played(plays(), "cotton_snap"));
    auto pet = s->patient();
    auto in_ear = pet->items.find("cotton_2");
    ASSERT_TRUE(in_ear);
    EXPECT_FALSE(s->game->items.find("cotton_2"));
    eng::Obj co = in_ear->display();
    EXPECT_EQ(co->parent(), s->ear("infected_ear_right")->view.get());
    EXPECT_DOUBLE_EQ(co->x, -15);
    EXPECT_DOUBLE_EQ(co->y, 5);
    EXPECT_DOUBLE_EQ(co->xScale, -0.7);
    EXPECT_DOUBLE_EQ(co->yScale, 0.7);
    EXPECT_FALSE(tray->enabled);
    touch(eng::TouchPhase::Ended, {ear_origin.x + 30, ear_origin.y + 20}, 3);

    // 500 ms, the tray's slide out, then the high five; Next never shows.
    wait(480);
    EXPECT_FALSE(s->game_won);
    wait(40);
    EXPECT_TRUE(s->game_won);
    EXPECT_EQ(pet->mouth_expression, "happy");
    wait(520 + 150);
    EXPECT_FALSE(steps()->view->isVisible);
    auto paw = pet->items.find("paw_hi5");
    ASSERT_TRUE(paw);
    EXPECT_TRUE((*paw)->isVisible);
    EXPECT_FALSE(s->game->button("button_next")->isVisible);
    shot("ears_hi5");
    std::vector<std::string> logged;
    for (const auto& line : eng::console().take())
        if (line.rfind("EARS", 0) == 0) logged.push_back(line.substr(line.find("): ") + 3));
    for (const char* want : {"loaded...", "light finished at ear: infected_ear_right", "germs game won",
                             "healed: infected_ear_right", "item pulled out: 1", "STEP 2 FINISHED"})
        EXPECT_NE(std::find(logged.begin(), logged.end(), want), logged.end()) << want;
    eng::Point pp = (*paw)->local_to_content({0, 0});
    touch(eng::TouchPhase::Began, pp);
    touch(eng::TouchPhase::Ended, pp);
    wait(1000);
    EXPECT_EQ(eng::scenes().current_name(), "scene_reception");
    EXPECT_FALSE(eng::scenes().get("scene_ears"));
    for (const char* e : {"e_splash", "e_infected_ear_left", "e_infected_ear_right"})
        EXPECT_FALSE(eng::particles::get_emitter(e)) << e;
}

TEST_F(Ears, TwoEarsTwoHuntsInThePlayersOrderAndTwoCottons) {
    start("rabbit", {"left", "right"});
    auto t = step_1();
    // A jump from the lit right ear straight onto the left one in a single move: the right ear's
    // hold ends and the left one's begins.
    aim(*t, target(1));
    ASSERT_TRUE(*t->is_on);
    ASSERT_EQ(t->tgt, 1);
    plays();
    eng::Point off{t->point().x - t->view->local_to_content({0, 0}).x,
                   t->point().y - t->view->local_to_content({0, 0}).y};
    touch(eng::TouchPhase::Moved, {target(0).x - off.x, target(0).y - off.y});
    EXPECT_EQ(t->tgt, 0);
    EXPECT_TRUE(*t->is_on);
    EXPECT_EQ(s->ear("infected_ear_right")->panic_mode, false);
    EXPECT_EQ(s->ear("infected_ear_left")->panic_mode, true);
    EXPECT_EQ(count(plays(), "light_switch"), 2);  // off, then on again
    touch(eng::TouchPhase::Ended, t->view->local_to_content({0, 0}));
    wait(200);
    heal(1);  // the right ear first
    EXPECT_TRUE(s->targets[1].healed);
    EXPECT_FALSE(s->targets[0].healed);
    // The torch is back where it stood, enabled, with the icon and the bar.
    EXPECT_EQ(s->light(), t);
    EXPECT_TRUE(t->enabled);
    EXPECT_TRUE(steps()->view->isVisible);
    EXPECT_EQ(steps()->current_step, 1);
    EXPECT_TRUE(bar()->view->isVisible);
    EXPECT_EQ(bar()->value, 0);
    // The healed ear does nothing under the lamp.
    touch(eng::TouchPhase::Ended, t->view->local_to_content({0, 0}));
    aim(*t, target(1));
    EXPECT_FALSE(*t->is_on);
    wait(1600);
    EXPECT_FALSE(s->germs_game());
    touch(eng::TouchPhase::Ended, t->view->local_to_content({0, 0}));
    heal(0);
    wait(1000);
    EXPECT_EQ(steps()->current_step, 2);
    EXPECT_FALSE(s->light());
    EXPECT_TRUE(eng::particles::emitter_is_active("e_infected_ear_left"));
    EXPECT_TRUE(eng::particles::emitter_is_active("e_infected_ear_right"));
    wait(200);
    for (const char* side : {"left", "right"}) {
        SCOPED_TRACE(side);
        const std::string name = std::string("infected_ear_") + side;
        eng::Point o = s->ear(name)->view->local_to_content({0, 0});
        pull_cotton();
        touch(eng::TouchPhase::Moved, {o.x, o.y + 40}, 3);
        touch(eng::TouchPhase::Ended, {o.x, o.y + 40}, 3);
        wait(200);
        auto fit = *cotton_fit("rabbit", side);
        auto in_ear = s->patient()->items.find("cotton_" + std::to_string(s->cotton_id));
        ASSERT_TRUE(in_ear);
        EXPECT_DOUBLE_EQ(in_ear->display()->x, fit.x);
        EXPECT_DOUBLE_EQ(in_ear->display()->xScale, 0.7 * fit.x_scale);
        EXPECT_FALSE(eng::particles::emitter_is_active("e_" + name));
    }
    EXPECT_FALSE(s->game_won);
    wait(520);
    EXPECT_TRUE(s->game_won);
}

TEST_F(Ears, BackAndTheBackKeyLeaveAtAnyMomentAlsoDuringAHunt) {
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        start("monkey", {"left"});
        step_1();
        open_hunt(0);
        ASSERT_TRUE(lib_ads::state().keep_banner_hidden);
        if (way == 0) {
            eng::Obj back = s->game->button("button_back");
            eng::Point b = back->local_to_content({0, 0});
            touch(eng::TouchPhase::Began, b, 5);
            touch(eng::TouchPhase::Ended, b, 5);
            wait(250);
            EXPECT_EQ(eng::scenes().current_name(), "scene_ears") << "Back leaves when its bounce ends";
            wait(100);
        } else {
            EXPECT_TRUE(eng::scenes().back_button_pressed());
            EXPECT_FALSE(s->is_loaded);
        }
        EXPECT_EQ(eng::scenes().current_name(), "scene_reception");
        wait(1000);
        EXPECT_FALSE(eng::scenes().get("scene_ears"));
        for (const char* e : {"e_splash", "e_infected_ear_left", "e_infected_ear_right"})
            EXPECT_FALSE(eng::particles::get_emitter(e)) << e;
        TearDown();
    }
}

// The lamp lights an ear only strictly within 30 px of its target point.
TEST_F(Ears, TheLampLightsAnEarJustInside30PxAndNotJustOutside) {
    start("dog", {"left"});
    auto t = step_1();
    ASSERT_TRUE(t);
    struct Case {
        double dx, dy;
        bool lit;
    };
    const Case cases[] = {{29.5, 0, true}, {0, 29.5, true}, {30.5, 0, false}, {0, -30.5, false}, {22, 22, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
        support::moved_to(*t, {target(0).x + 100, target(0).y});
        ASSERT_FALSE(s->on_ear);
        support::moved_to(*t, {target(0).x + c.dx, target(0).y + c.dy});
        EXPECT_EQ(s->on_ear, c.lit);
        EXPECT_EQ(t->is_on.value_or(false), c.lit);
    }
}

// A cotton snaps into a healed ear only strictly within 50 px of the ear's origin.
TEST_F(Ears, ACottonSnapsInJustInside50PxOfAHealedEarAndNotJustOutside) {
    struct Case {
        double dx, dy;
        bool fitted;
    };
    const Case cases[] = {{49.5, 0, true}, {0, -49.5, true}, {50.5, 0, false}, {-36, 36, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
        start("cat", {"left"});
        ASSERT_TRUE(step_1());
        s->targets[0].healed = true;  // the hunt itself is played elsewhere
        s->next_step();
        std::shared_ptr<lib_items::SideMenu> tray;
        for (int i = 0; i < 300 && !(tray && tray->enabled); ++i) {
            wait(10);
            tray = s->item_as<lib_items::SideMenu>("side_menu");
        }
        ASSERT_TRUE(tray && tray->enabled);
        pull_cotton();
        eng::Obj cotton = s->game->items["cotton_1"].display();
        ASSERT_TRUE(cotton);
        auto e = s->ear(s->targets[0].name);
        eng::Group* layer = cotton->parent();
        const eng::Point ear = layer->content_to_local(e->view->local_to_content({0, 0}));
        const eng::Point at = layer->local_to_content({ear.x + c.dx, ear.y + c.dy});
        touch(eng::TouchPhase::Moved, at, 3);
        EXPECT_EQ(s->targets[0].cottoned, c.fitted);
        TearDown();
    }
}

}  // namespace
