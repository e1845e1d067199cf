// The fall treatment on the virtual clock: the tools and the plate on their own, then the scene
// step by step: every stick, thorn and caterpillar pulled and dropped on the plate, five pumps
// per tick, the rash balmed and faded, fourteen rubs per dirt patch, the high five and the way
// back; Next pressed at once after the last drop; Back in the middle of a step.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/log.hpp"
#include "engine/particles.hpp"
#include "engine/tween.hpp"
#include "tests/support/treatment.hpp"
#include "treatments/scene_fall.hpp"

using namespace support;
using namespace scene_fall;
using treatments::DragTool;

namespace {

// More rounds than any step has targets: each round of a target loop clears one.
constexpr int kRounds = 40;

// `fall` is a reference to the base fixture's pointer and no copy, so it follows along when a test
// enters a new scene. The helpers expect `enter` to have run first; the step helpers then have to
// be called in order, since one step's Next brings the next step's tool.
struct FallTest : TreatmentTest<FallScene> {
    std::shared_ptr<FallScene>& fall = treatment;
    // Returns once the tweezers take touches, which can be before the plate has finished sliding
    // in; tests that need the plate at rest wait some 250 ms more.
    void enter(uint32_t seed = 5, int pet = 1, bool debug = false) {
        Patient p;
        p.pet = pet;
        p.disease = 2;
        enter_treatment(p, seed, debug);
        wait_enabled("tweezers");
    }
    // The finger goes down exactly on the tool's origin, and `point_at` relies on that. A failed
    // ASSERT here leaves this helper only, and the calling test runs on.
    void grab(const std::shared_ptr<DragTool>& t) {
        eng::Point o = origin(*t->view);
        ASSERT_TRUE(touch(eng::TouchPhase::Began, o.x, o.y));
    }
    // One move of the held tool that puts its working point on a content point.
    void point_at(const std::shared_ptr<DragTool>& t, eng::Point at) {
        // The finger holds the tool by its origin, so the touch has to be the origin plus what the
        // working point still lacks. With the origin at (250, 300), the point at (237, 373) and
        // the aim (100, 100), the finger goes to (250 + 100 - 237, 300 + 100 - 373) = (113, 27).
        eng::Point o = origin(*t->view);
        eng::Point p = t->point();
        // A frame passes between moves, so that two calls in a row are two moves at different
        // times of the virtual clock.
        wait(eng::Runtime::kFrameMs);
        touch(eng::TouchPhase::Moved, o.x + at.x - p.x, o.y + at.y - p.y);
    }
    void let_go(const std::shared_ptr<DragTool>& t) {
        eng::Point o = origin(*t->view);
        touch(eng::TouchPhase::Ended, o.x, o.y);
    }
    std::shared_ptr<lib_pets::Character> pet() const { return fall->patient(); }
    // Counts by name and not by key, as the keys are unique ("stick_wound_1") while several items
    // share a name.
    size_t pet_items_named(const std::string& name) const {
        size_t n = 0;
        for (const auto& [k, it] : pet()->items) {
            if (!it) continue;
            auto p = it.as<lib_pets::Prop>();
            // An item is either a prop with a name of its own or a bare display object that
            // carries the name in its fields; both kinds have to be counted.
            const std::string nm = p ? p->name : it.display()->fields["name"].as_text();
            n += nm == name ? 1 : 0;
        }
        return n;
    }

    // The tool let go, the step's end waited out, and with press Next pressed until the next
    // step's tool takes touches.
    void end_step(const std::shared_ptr<DragTool>& t, double settle_ms, bool press, const std::string& next) {
        // `settle_ms` has to cover all that must happen between the release and Next being shown.
        // With `press` false nothing is checked and the scene stays at the end of this step.
        let_go(t);
        wait(settle_ms);
        if (!press) return;
        EXPECT_TRUE(next_shown());
        press_next();
        wait_enabled(next);
    }
    // The paw the pet offers tapped, and after the high five the way back to the reception.
    void high_five() {
        auto p = pet();
        // The paw can be looked up only while the pet offers it, so this stops the helper before
        // the lookup when the game is not yet won or the offer has not begun.
        ASSERT_TRUE(p->offering_hi5());
        eng::Point paw = origin(*p->items["paw_hi5"].display());
        touch(eng::TouchPhase::Began, paw.x, paw.y);
        touch(eng::TouchPhase::Ended, paw.x, paw.y);
        wait(1500);
        EXPECT_EQ(scene(), "scene_reception");
    }
    // Whole steps, for the later ones.
    void step1_all(bool press = true) {
        auto t = item<Tweezers>("tweezers");
        grab(t);
        // A gripped target leaves the list at once, so the first entry is a new one every round.
        // The plate's point is read afresh each time because the plate may still be sliding in
        // during the first rounds.
        ASSERT_TRUE(repeat_while([&] { return !fall->targets.empty(); },
                                 [&] {
                                     point_at(t, {fall->targets[0].x, fall->targets[0].y});
                                     point_at(t, item<Plate>("plate")->point());
                                 },
                                 kRounds, "the sticks, thorns and caterpillars"));
        // 600 ms covers the plate sliding out and the tweezers leaving after it, which takes up to
        // about 560 ms.
        end_step(t, 600, press, "spray");
    }
    void step2_all(bool press = true) {
        auto s = item<TickSpray>("spray");
        grab(s);
        ASSERT_TRUE(repeat_while([&] { return !fall->targets.empty(); },
                                 [&] {
                                     // 15 px to the right is the middle of the nozzle's reach,
                                     // which runs from 0 to 30 px right of the tick.
                                     point_at(s, {fall->targets[0].x + 15, fall->targets[0].y});
                                     // The first pump comes on arrival and the other four at 500
                                     // ms intervals, so the fifth falls at 2000 ms; 10 ms are to
                                     // spare.
                                     wait(2010);
                                 },
                                 kRounds, "the ticks"));
        end_step(s, 400, press, "balm");
    }
    void step3_all(bool press = true) {
        auto b = item<BalmTube>("balm");
        grab(b);
        // Balmed rashes stay in the list while they fade, so this walks the list by index; a loop
        // waiting for it to empty, as in the steps before, would balm the first rash again and
        // again.
        for (size_t i = 0; i < fall->targets.size(); ++i) point_at(b, {fall->targets[i].x, fall->targets[i].y});
        // The last rash needs 1300 ms from its touch to be healed, and Next comes only then.
        end_step(b, 1400, press, "cotton");
    }
};

// --- The pieces on their own ---------------------------------------------------------------------

struct PieceTest : SceneTest {
    void SetUp() override { start(); }
};

TEST_F(PieceTest, ToolsHaveTheirPicturesTurnAndWorkingPoint) {
    struct Case {
        const char* name;
        // A factory and not a finished tool, so that one tool at a time exists, made and destroyed
        // within its own round.
        std::function<std::shared_ptr<DragTool>()> make;
        std::vector<std::string> pictures;
        double rotation, px, py;
    };
    const std::vector<Case> cases = {
        {"tweezers", [] { return new_tweezers(); }, {"back", "front"}, 120, -13, 73},
        {"spray", [] { return new_tick_spray(); }, {"up", "down"}, 0, -25, -49},
        {"balm", [] { return new_balm_tube(); }, {"image"}, 30, 0, 44},
        {"cotton", [] { return new_cotton_stick(); }, {"clean", "bloody"}, -30, 0, -35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = c.make();
        for (const std::string& p : c.pictures) EXPECT_TRUE(t->items.has(p)) << p;
        EXPECT_DOUBLE_EQ(t->view->rotation, c.rotation);
        EXPECT_DOUBLE_EQ(t->pinpoint_x, c.px);
        EXPECT_DOUBLE_EQ(t->pinpoint_y, c.py);
        // A new tool ignores touches until somebody enables it; the scene does so when the tool
        // has come in, and a test that drags a bare tool must do it itself.
        EXPECT_FALSE(t->enabled);
        t->destroy();
    }
}

// A tool dragged far past each edge of the screen stops at that edge: its working point still on
// the screen, at least a third of the tool in sight, and the tool come up to the edge (within a few
// pixels, or over it).
TEST_F(PieceTest, ToolsDraggedPastAnEdgeStopThereWithTheirPointOnScreenAndInSight) {
    const std::vector<std::pair<const char*, std::function<std::shared_ptr<DragTool>()>>> tools = {
        {"tweezers", [] { return new_tweezers(); }},
        {"spray", [] { return new_tick_spray(); }},
        {"balm", [] { return new_balm_tube(); }},
        {"cotton", [] { return new_cotton_stick(); }},
    };
    const treatments::ScreenEdges e = treatments::screen_edges();
    // 1000 px is meant to carry the finger well beyond the edge from the middle of the screen.
    // Each push runs along one axis, so that one edge at a time is tried.
    const std::vector<std::pair<const char*, eng::Point>> pushes = {
        {"left", {-1000, 0}}, {"right", {1000, 0}}, {"up", {0, -1000}}, {"down", {0, 1000}}};
    for (const auto& [name, make] : tools) {
        for (const auto& [edge, push] : pushes) {
            SCOPED_TRACE(std::string(name) + " " + edge);
            auto t = make();
            // The scene is not there to put the tool on the stage, so the test does it, then
            // centres and enables it before the touch.
            eng::stage().insert(t->view);
            t->view->x = e.cx;
            t->view->y = e.cy;
            t->enable(true);
            const eng::Point from = origin(*t->view);
            ASSERT_TRUE(touch(eng::TouchPhase::Began, from.x, from.y));
            move(from, {from.x + push.x, from.y + push.y});
            const eng::Point p = t->point();
            EXPECT_GE(p.x, e.L);
            EXPECT_LE(p.x, e.R);
            EXPECT_GE(p.y, e.T);
            EXPECT_LE(p.y, e.B);
            const eng::Bounds b = t->view->content_bounds();
            // The overlap of the tool's box with the screen. With a screen from 0 to 480 and a
            // tool from -40 to 80, min(80, 480) - max(-40, 0) = 80 of its 120 px are seen, two
            // thirds, which is enough when the full height shows.
            const double seen_w = std::min(b.xMax, e.R) - std::max(b.xMin, e.L);
            const double seen_h = std::min(b.yMax, e.B) - std::max(b.yMin, e.T);
            EXPECT_GE(seen_w * seen_h, b.width() * b.height() / 3);
            // How far the tool stopped short of the edge it was pushed to. A tool reaching over
            // the edge gives a negative gap, which passes: a left side at -40 against an edge at 0
            // makes -40. What fails is a tool halted more than 5 px before the edge.
            const double gap = push.x < 0   ? b.xMin - e.L
                               : push.x > 0 ? e.R - b.xMax
                               : push.y < 0 ? b.yMin - e.T
                                            : e.B - b.yMax;
            EXPECT_LE(gap, 5);
            // The touch is ended before the tool goes, so that the next round's touch begins with
            // no finger down.
            touch(eng::TouchPhase::Ended, p.x, p.y);
            t->destroy();
        }
    }
}

TEST_F(PieceTest, TweezersOpenWiderMarginsAndGripAnItemBetweenTheHalvesAtThirtyDegrees) {
    auto t = new_tweezers();
    auto back = t->half("back"), front = t->half("front");
    EXPECT_NEAR(back->anchorX, 0.775, 1e-9);
    EXPECT_NEAR(back->anchorY, 6.0 / 85, 1e-9);
    t->open(true);
    EXPECT_TRUE(t->opened);
    // The margins are larger while the tweezers stand open and shrink again with the grip, from 69
    // to 62 on the left.
    EXPECT_DOUBLE_EQ(t->margins.left, 69);
    EXPECT_DOUBLE_EQ(t->margins.top, 62);
    auto cat = lib_pets::new_caterpillar();
    cat->name = "caterpillar";
    // `plays` hands out the sounds heard since its last call and clears them. Called bare like
    // this, it drops what came before, so that the next call holds just the sounds of the step
    // under test.
    plays();
    t->grab(cat);
    EXPECT_EQ(plays(), (std::vector<std::string>{"tweezers"}));
    EXPECT_TRUE(t->holding);
    EXPECT_FALSE(t->opened);
    EXPECT_DOUBLE_EQ(t->margins.left, 62);
    // The flags and margins change at once, but the halves take time to close, so their angles are
    // read after the wait.
    wait(100);
    EXPECT_DOUBLE_EQ(back->rotation, -5);
    EXPECT_DOUBLE_EQ(front->rotation, 10);
    EXPECT_EQ(t->held(), cat);
    EXPECT_EQ(cat->view->parent(), t->layers["grab"].get().get());
    EXPECT_DOUBLE_EQ(cat->view->x, -18);
    EXPECT_DOUBLE_EQ(cat->view->y, 73);
    // The item hangs in the turned tweezers, so the two angles add up: 120 - 90 = 30.
    EXPECT_DOUBLE_EQ(cat->view->rotation, -90);  // 30 on screen
    // Between the halves.
    const auto& kids = t->view->children();
    // The place of an object among the children. One that is not a child at all would give the
    // number of children, so a missing layer would fail the first comparison or the second.
    auto at = [&](const eng::Obj& o) { return std::find(kids.begin(), kids.end(), o) - kids.begin(); };
    EXPECT_LT(at(back), at(t->layers["grab"].get()));
    EXPECT_LT(at(t->layers["grab"].get()), at(front));
    // Handed out, it is no longer the tweezers' own: their destroy leaves it alone.
    EXPECT_EQ(t->release_item(), cat);
    t->open(true);
    EXPECT_FALSE(t->holding);
    t->destroy();
    EXPECT_FALSE(cat->destroyed());
}

TEST_F(PieceTest, SprayPumpsAtOnceThenEveryHalfSecondAndStopsOnTheUpPicture) {
    auto s = new_tick_spray();
    std::vector<double> pumps;
    // Notes the virtual time of each pump, so that both their number and their spacing can be
    // checked.
    s->pump_callback = [&](TickSpray&) { pumps.push_back(now()); };
    const double t0 = now();
    s->pump(true);
    EXPECT_TRUE(s->pumping);
    EXPECT_TRUE(s->pump_down());
    s->pump(true);  // already pumping: no second timer
    // Pumps at 0, 500, 1000 and 1500 ms make four; a second timer from the repeated call would
    // show up as extra entries. The 20 ms further down step over the fifth at 2000 ms.
    wait(1990);
    ASSERT_EQ(pumps.size(), 4u);
    for (size_t i = 0; i < pumps.size(); ++i) EXPECT_NEAR(pumps[i] - t0, 500.0 * double(i), 1);
    wait(20);
    EXPECT_EQ(pumps.size(), 5u);
    s->pump(false);
    EXPECT_FALSE(s->pumping);
    EXPECT_FALSE(s->pump_down());
    // Long enough for four more pumps, had the timer outlived the stop.
    wait(2000);
    EXPECT_EQ(pumps.size(), 5u);
    // A callback that ends the pumping at the very first pump leaves no timer behind.
    s->pump_callback = [&](TickSpray& me) {
        pumps.push_back(now());
        // This runs inside the first pump, while `pump(true)` has not yet returned. The repeat
        // must not be started, or left running, after that.
        me.pump(false);
    };
    s->pump(true);
    EXPECT_FALSE(s->pumping);
    wait(1000);
    EXPECT_EQ(pumps.size(), 6u);
    s->destroy();
}

TEST_F(PieceTest, CottonBleedsInFiftiethsUpToFull) {
    auto c = new_cotton_stick();
    EXPECT_DOUBLE_EQ(c->blood(), 0);
    // 49 times 0.02 is 0.98, still short of full.
    for (int i = 0; i < 49; ++i) c->bleed();
    EXPECT_LT(c->blood(), 1);
    c->bleed();
    // The fiftieth brings it to 1, give or take rounding, and the fifty-first would make 1.02: the
    // exact 1 shows the cap.
    c->bleed();
    EXPECT_DOUBLE_EQ(c->blood(), 1);
    c->destroy();
}

TEST_F(PieceTest, PlateSlidesWithItsSoundsAndTakesItemsOntoItsPoint) {
    // The first pair is the plate's place when shown, the second its place when hidden, here 100
    // px further right.
    auto p = new_plate({300, 200, 400, 200});
    EXPECT_DOUBLE_EQ(p->view->x, 400);  // made hidden, silently
    EXPECT_FALSE(p->shown);
    EXPECT_TRUE(plays().empty());
    EXPECT_DOUBLE_EQ(p->items["image"]->anchorX, 1);
    bool arrived = false;
    p->show(true, false, [&] { arrived = true; });
    EXPECT_EQ(plays(), (std::vector<std::string>{"plate_in"}));
    EXPECT_TRUE(p->shown);
    wait(100);
    // An even slide would stand at exactly 350 after 100 of its 200 ms.
    EXPECT_LT(p->view->x, 350);  // eased out: past half way at half time
    EXPECT_FALSE(arrived);
    wait(110);
    EXPECT_DOUBLE_EQ(p->view->x, 300);
    EXPECT_TRUE(arrived);
    // The second argument skips the slide: the plate is at its place when the call returns and
    // makes no sound. The same call with true then brings it back for the drops below.
    p->show(false, true);
    EXPECT_TRUE(plays().empty());
    EXPECT_DOUBLE_EQ(p->view->x, 400);
    p->show(true, true);

    struct Case {
        std::string name, sound;
    };
    const std::vector<Case> cases = {
        {"branch", "drop_branch"}, {"thorn", "drop_thorn"}, {"caterpillar", "drop_caterpillar"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto prop = c.name == "caterpillar" ? lib_pets::PropPtr(lib_pets::new_caterpillar())
                                            : lib_pets::PropPtr(lib_pets::new_stick({0, 1, c.name, 1}));
        ASSERT_TRUE(prop);
        // `pick_up` renames the prop to "stick", so the expected sound has to come from the case
        // and cannot be read off the prop afterwards.
        prop->name = c.name;
        prop->view->x = 50;
        prop->view->y = 60;
        bool done = false;
        p->pick_up(prop, [&] { done = true; });
        ++n;
        // The count goes up before the key is made, so the first item is "item_1" and no two items
        // on the plate share a key.
        const std::string key = "item_" + std::to_string(n);
        EXPECT_EQ(p->items_cnt, n);
        EXPECT_EQ(prop->idx, key);
        EXPECT_EQ(prop->name, "stick");
        EXPECT_DOUBLE_EQ(prop->view->rotation, 30);
        // The prop changes its parent here, so its coordinates have to be converted for it to stay
        // where it was seen; without that it would jump before its flight begins.
        EXPECT_NEAR(origin(*prop->view).x, 50, 1e-6);  // keeps its screen place at first
        EXPECT_TRUE(plays().empty());
        wait(210);
        EXPECT_TRUE(done);
        EXPECT_EQ(plays(), (std::vector<std::string>{c.sound}));
        EXPECT_EQ(p->items.find(key)->as<lib_pets::Prop>(), prop);
        // In the plate's own coordinates: the landing place is within 10 px of (-60, 20) on either
        // axis, on a whole pixel. The test allows for that spread and asks for no exact spot.
        EXPECT_LE(std::fabs(prop->view->x - -60), 10);
        EXPECT_LE(std::fabs(prop->view->y - 20), 10);
        EXPECT_DOUBLE_EQ(prop->view->x, std::round(prop->view->x));
    }
    bool empty_done = false;
    // With nothing to take, the callback still runs, and before the call returns, so whoever waits
    // for the landing is not left hanging. The count stays at 3.
    p->pick_up(nullptr, [&] { empty_done = true; });
    EXPECT_TRUE(empty_done);
    EXPECT_EQ(p->items_cnt, 3);
    p->destroy();
}

// --- The scene ------------------------------------------------------------------------------------

TEST_F(FallTest, StepsHaveTheirIconsAndNoBarAndTheSprayEmitterWaits) {
    enter();
    auto sd = game()->steps_display();
    ASSERT_TRUE(sd);
    // One step for each tool, in the order tweezers, spray, balm, cotton.
    EXPECT_EQ(sd->total_steps, 4);
    EXPECT_EQ(sd->current_step, 1);
    EXPECT_FALSE(game()->progress_bar());
    EXPECT_TRUE(eng::particles::get_emitter("e_spray"));
    EXPECT_TRUE(eng::particles::get_particle_type("p_spray"));
    EXPECT_EQ(eng::particles::get_emitter("e_spray")->direction, 270);
    // The patient brought its whole fall: sticks with dirt, caterpillars, ticks and rash.
    EXPECT_GE(pet_items_named("stick_wound"), 4u);
    EXPECT_GE(pet_items_named("tick"), 2u);
    EXPECT_GE(pet_items_named("rash"), 6u);
    EXPECT_GE(pet_items_named("caterpillar"), 2u);
}

TEST_F(FallTest, TweezersPullEveryStickThornAndCaterpillarOntoThePlate) {
    enter();
    auto t = item<Tweezers>("tweezers");
    auto plate = item<Plate>("plate");
    ASSERT_TRUE(t && plate);
    // In at 250 with the plate out at the right edge, below the tools and above the patient.
    EXPECT_NEAR(t->view->x, 250, 1e-6);
    EXPECT_NEAR(t->view->y, fall->scr.cy + 70, 1e-6);
    EXPECT_EQ(plate->view->parent(), game()->layers["middle"].get().get());
    // The plate slides in on its own time and may still be moving when the tweezers are enabled.
    wait(250);
    EXPECT_TRUE(plate->shown);
    EXPECT_NEAR(plate->view->x, fall->scr.R + 5, 1e-6);
    const size_t total = fall->targets.size();
    EXPECT_EQ(total, pet_items_named("branch") + pet_items_named("thorn") + pet_items_named("caterpillar"));
    EXPECT_GE(total, 6u);
    grab(t);
    EXPECT_TRUE(t->opened);
    int dropped = 0;
    bool released_once = false;
    plays();
    // One round: grip the first target and get it onto the plate, one way or the other. A failed
    // ASSERT ends this round only, not the test.
    const auto pull_one = [&] {
        // A copy, because the grip erases the entry and a reference would then show another target
        // or none. The name is read before the grip for a like reason: the item leaves the
        // patient, and the plate renames it.
        const Target first = fall->targets[0];
        const std::string name = pet()->items.find(first.idx)->as<lib_pets::Prop>()->name;
        SCOPED_TRACE(first.idx);
        // 10 px off: nothing; 9.9 px off: gripped.
        point_at(t, {first.x + 10.01, first.y});
        EXPECT_FALSE(t->holding);
        point_at(t, {first.x + 9.9, first.y});
        ASSERT_TRUE(t->holding);
        EXPECT_EQ(plays(), (std::vector<std::string>{"tweezers"}));
        // The gripped item is out of the patient's items at once, not when it lands.
        EXPECT_FALSE(pet()->items.has(first.idx));
        // Holding, it passes over the others.
        const size_t left = fall->targets.size();
        if (left > 0) {
            point_at(t, {fall->targets[0].x, fall->targets[0].y});
            EXPECT_EQ(fall->targets.size(), left);
        }
        // Taken once, and not for the last item: the last has to be dropped by reaching the plate,
        // so that the step ends with the finger still down.
        if (!released_once && !fall->targets.empty()) {
            // A release anywhere still sends it to the plate.
            released_once = true;
            let_go(t);
            EXPECT_FALSE(t->holding);
            // The item's flight takes about 200 ms, and its sound comes on landing.
            wait(210);
            EXPECT_EQ(plays(), (std::vector<std::string>{"drop_" + name}));
            EXPECT_FALSE(next_shown());
            // The release ended the touch, so the tweezers must be taken hold of again for the
            // next round.
            grab(t);
        } else {
            // Over the plate it lets go at once.
            point_at(t, plate->point());
            EXPECT_FALSE(t->holding);
            EXPECT_TRUE(t->opened);
            wait(210);
            auto got = plays();
            // Looks for the sound among others, as the last drop brings the sounds of the step's
            // end as well.
            EXPECT_TRUE(played(got, "drop_" + name));
        }
        ++dropped;
        EXPECT_EQ(plate->items_cnt, dropped);
    };
    ASSERT_TRUE(
        repeat_while([&] { return !fall->targets.empty(); }, pull_one, kRounds, "the sticks, thorns and caterpillars"));
    // The last drop over the plate ends the step: Next and the burst, the tweezers inert.
    EXPECT_TRUE(next_shown());
    EXPECT_FALSE(t->enabled);
    // The tool is disabled though the finger is still down; this move and the release must do no
    // harm.
    point_at(t, {100, 100});
    let_go(t);
    auto got = plays();
    EXPECT_TRUE(played(got, "plate_out"));
    // The tweezers' leaving is heard within 300 ms of the release, and 260 ms later they are out
    // of the game's items.
    wait(200 + 100);
    EXPECT_TRUE(played(plays(), "woosh_out"));
    wait(260);
    EXPECT_FALSE(game()->items.has("tweezers"));
    EXPECT_FALSE(plate->shown);
    EXPECT_NEAR(plate->view->x, fall->scr.R + 120, 1e-6);
    // Everything dropped lies on the plate, alive.
    EXPECT_EQ(plate->items.size(), total + 1);  // and its picture
    // The keys run from 1 without gaps, so a missing number means a lost item.
    for (int n = 1; n <= int(total); ++n) {
        auto p = plate->items.find("item_" + std::to_string(n));
        ASSERT_TRUE(p);
        EXPECT_FALSE(p->as<lib_pets::Prop>()->destroyed());
    }
    EXPECT_EQ(pet_items_named("branch") + pet_items_named("thorn") + pet_items_named("caterpillar"), 0u);
}

TEST_F(FallTest, TheBurstComesOnceAtTheFirstCheckAfterTheLastItem) {
    enter();
    wait(250);
    auto t = item<Tweezers>("tweezers");
    grab(t);
    ASSERT_TRUE(repeat_while([&] { return fall->targets.size() > 1; },
                             [&] {
                                 point_at(t, {fall->targets[0].x, fall->targets[0].y});
                                 point_at(t, item<Plate>("plate")->point());
                             },
                             kRounds, "all but the last item"));
    // This grip already empties the target list, but the step is not over while the tweezers hold
    // the item.
    point_at(t, {fall->targets[0].x, fall->targets[0].y});
    plays();
    let_go(t);  // the release sends the last item: the check at once, and again when it lands
    auto got = plays();
    EXPECT_EQ(std::count(got.begin(), got.end(), "step_complete"), 1);
    EXPECT_TRUE(next_shown());
    wait(210);
    // The landing makes its own check, and must not set off a second burst; it does send the plate
    // away.
    got = plays();
    EXPECT_EQ(std::count(got.begin(), got.end(), "step_complete"), 0);
    EXPECT_TRUE(played(got, "plate_out"));
}

// However soon Next is pressed after the last release, the tweezers leave and step 2 begins.
TEST_F(FallTest, NextPressedAtOnceAfterTheLastReleaseStillBringsTheSpray) {
    // Release to Next with the item just leaving, halfway through its flight of about 200 ms, just
    // landed, and with the plate gone too after its own 200 ms slide.
    for (double delay : {0.0, 100.0, 210.0, 420.0}) {
        SCOPED_TRACE(delay);
        enter();
        wait(250);
        auto t = item<Tweezers>("tweezers");
        auto plate = item<Plate>("plate");
        grab(t);
        const size_t total = fall->targets.size();
        ASSERT_TRUE(repeat_while([&] { return fall->targets.size() > 1; },
                                 [&] {
                                     point_at(t, {fall->targets[0].x, fall->targets[0].y});
                                     point_at(t, plate->point());
                                 },
                                 kRounds, "all but the last item"));
        point_at(t, {fall->targets[0].x, fall->targets[0].y});
        let_go(t);
        wait(delay);
        ASSERT_TRUE(next_shown());
        press_next();
        wait_enabled("spray");
        EXPECT_EQ(game()->steps_display()->current_step, 2);
        EXPECT_FALSE(game()->items.has("tweezers"));
        EXPECT_FALSE(next_shown());
        EXPECT_FALSE(plate->shown);
        // Time for whatever step 1 still had running to finish; none of it may bring Next back in
        // the middle of step 2.
        wait(500);
        EXPECT_FALSE(next_shown());
        EXPECT_NEAR(plate->view->x, fall->scr.R + 120, 1e-6);
        EXPECT_EQ(plate->items_cnt, int(total));
        for (int n = 1; n <= int(total); ++n) {
            auto p = plate->items.find("item_" + std::to_string(n));
            ASSERT_TRUE(p);
            EXPECT_FALSE(p->as<lib_pets::Prop>()->destroyed());
        }
        // Each round enters a fresh scene, so the old one is taken down by hand. gtest calls
        // `TearDown` once more after the test, so it has to bear being run twice.
        TearDown();
    }
}

TEST_F(FallTest, EachTickLetsGoAtTheFifthPumpAndFalls) {
    enter();
    // A fatal failure inside a helper returns from the helper alone; this wrapper stops the test
    // too, so it does not go on in the wrong step.
    ASSERT_NO_FATAL_FAILURE(step1_all());
    auto s = item<TickSpray>("spray");
    ASSERT_TRUE(s);
    const size_t ticks = fall->targets.size();
    EXPECT_EQ(ticks, pet_items_named("tick"));
    grab(s);
    // Out of reach: the nozzle 0 or 30 px right of the tick, or 10 px off in height.
    const Target first = fall->targets[0];
    // Both ends of the sideways reach are shut: at 0 px and beyond 30 px nothing happens, nor at
    // 10.01 px of height. The 9 px of height tried next, 15 px to the right, are inside.
    for (eng::Point off : {eng::Point{0, 0}, eng::Point{30.01, 0}, eng::Point{15, 10.01}, eng::Point{-5, 0}}) {
        point_at(s, {first.x + off.x, first.y + off.y});
        EXPECT_FALSE(s->pumping) << off.x << "," << off.y;
    }
    plays();
    point_at(s, {first.x + 15, first.y + 9});
    EXPECT_TRUE(s->pumping);
    // Arriving counts as the first pump, with no wait before it.
    EXPECT_EQ(fall->targets[0].cnt, 1);
    auto got = plays();
    EXPECT_TRUE(played(got, "bug_spray"));
    auto em = eng::particles::get_emitter("e_spray");
    ASSERT_TRUE(em);
    EXPECT_TRUE(em->is_active());
    EXPECT_EQ(em->parent(), game()->layers["front"].get().get());
    // The spray is not turned, so its working point adds straight onto its position; the emitter
    // sits 5 px left of that.
    EXPECT_NEAR(em->x, s->view->x + s->pinpoint_x - 5, 1e-6);
    EXPECT_NEAR(em->y, s->view->y + s->pinpoint_y, 1e-6);
    wait(1010);
    // One pump on arrival, then those at 500 and 1000 ms.
    EXPECT_EQ(fall->targets[0].cnt, 3);
    // Away: the pumping stops at once; back: the count goes on where it stopped.
    point_at(s, {first.x + 60, first.y});
    EXPECT_FALSE(s->pumping);
    EXPECT_FALSE(s->tgt);
    wait(1000);
    EXPECT_EQ(fall->targets[0].cnt, 3);
    point_at(s, {first.x + 15, first.y});
    // Coming back pumps at once again, so the count goes from 3 to 4 without waiting out half a
    // second.
    EXPECT_EQ(fall->targets[0].cnt, 4);
    // The test keeps its own hold on the tick, to look at it after the patient and then the game
    // have let it go.
    auto tick = pet()->items.find(first.idx)->as<lib_pets::Tick>();
    plays();
    wait(500);
    // The fifth pump: off the patient into the game's front, falling for 300 ms.
    EXPECT_TRUE(fall->targets.empty() || fall->targets[0].idx != first.idx);
    EXPECT_FALSE(pet()->items.has(first.idx));
    EXPECT_TRUE(game()->items.has(first.idx));
    EXPECT_FALSE(s->pumping);
    got = plays();
    ASSERT_GE(got.size(), 2u);
    // The tick is heard before the very pump that shook it off.
    EXPECT_EQ(got.front(), "tick");
    EXPECT_EQ(got.back(), "bug_spray");
    const double y0 = tick->view->y;
    wait(150);
    EXPECT_GT(tick->view->y, y0);
    EXPECT_LT(tick->view->y - y0, fall->scr.H / 2);  // eased in
    // 150 + 160 = 310 ms, just past the end of the fall, when the tick is removed and destroyed.
    wait(160);
    EXPECT_FALSE(game()->items.has(first.idx));
    EXPECT_TRUE(tick->destroyed());
    // The rest, each held still: 2000 ms from reaching it to its fall.
    const auto spray_one = [&] {
        EXPECT_FALSE(next_shown());
        const Target tg = fall->targets[0];
        point_at(s, {tg.x + 15, tg.y});
        // Four pumps, at 0, 500, 1000 and 1500 ms, are not enough; the next 20 ms take in the
        // fifth at 2000 ms.
        wait(1990);
        EXPECT_EQ(fall->targets[0].idx, tg.idx);
        wait(20);
        EXPECT_TRUE(fall->targets.empty() || fall->targets[0].idx != tg.idx);
    };
    ASSERT_TRUE(repeat_while([&] { return !fall->targets.empty(); }, spray_one, kRounds, "the ticks"));
    EXPECT_TRUE(next_shown());
    // The finished tool is marked and disabled but stays in the hand; it starts to leave when it
    // is let go.
    EXPECT_TRUE(s->remove_me);
    EXPECT_FALSE(s->enabled);
    EXPECT_EQ(pet_items_named("tick"), 0u);
    let_go(s);
    EXPECT_TRUE(s->leaving);
    wait(400);
    EXPECT_FALSE(game()->items.has("spray"));
}

TEST_F(FallTest, BalmTouchesEachRashOnceAndTheStepEndsWhenTheLastHasFaded) {
    enter();
    ASSERT_NO_FATAL_FAILURE(step1_all());
    ASSERT_NO_FATAL_FAILURE(step2_all());
    auto b = item<BalmTube>("balm");
    const size_t rashes = fall->targets.size();
    EXPECT_EQ(rashes, pet_items_named("rash"));
    grab(b);
    plays();
    const Target first = fall->targets[0];
    point_at(b, {first.x + 10.01, first.y});
    EXPECT_FALSE(fall->targets[0].balmed);
    point_at(b, {first.x + 9.9, first.y});
    // Balmed and healed are two states: the first is set at the touch, the second when the rash
    // has faded, and the step waits for the second on all targets.
    EXPECT_TRUE(fall->targets[0].balmed);
    EXPECT_EQ(plays(), (std::vector<std::string>{"balm"}));
    // Touched already: passed over while it fades.
    point_at(b, {first.x, first.y});
    EXPECT_TRUE(plays().empty());
    for (size_t i = 1; i < fall->targets.size(); ++i) {
        point_at(b, {fall->targets[i].x, fall->targets[i].y});
        EXPECT_TRUE(fall->targets[i].balmed);
    }
    EXPECT_TRUE(b->remove_me);
    // The balm may leave before the last rash has faded; the step ends when it has.
    let_go(b);
    EXPECT_TRUE(b->leaving);
    wait(400);
    EXPECT_FALSE(game()->items.has("balm"));
    EXPECT_FALSE(next_shown());
    // The fade is over 1300 ms after the last touch, of which 400 have passed; 20 ms are to spare.
    wait(300 + 1000 - 400 + 20);
    EXPECT_TRUE(next_shown());
    for (const Target& t : fall->targets) EXPECT_TRUE(t.healed);
}

TEST_F(FallTest, EachPatchIsCleanAtTheFourteenthRubAndTheLastBringsTheHighFive) {
    // The debug flag is on because the end of this test reads the scene's log.
    enter(5, 1, true);
    // Taken now, while the first target is still in the list; step 1 will remove it.
    const std::string first_grab = "grab item " + fall->targets[0].idx;
    ASSERT_NO_FATAL_FAILURE(step1_all());
    ASSERT_NO_FATAL_FAILURE(step2_all());
    // Counted before the balm step heals them, to be held against the number of log lines at the
    // end.
    const size_t pet_rash = pet_items_named("rash");
    ASSERT_NO_FATAL_FAILURE(step3_all());
    auto c = item<CottonStick>("cotton");
    const size_t patches = fall->targets.size();
    EXPECT_EQ(patches, pet_items_named("stick_wound"));
    grab(c);
    plays();
    // Runs on over all patches, since the one cotton stick keeps its blood from patch to patch.
    int counted = 0;
    const auto rub_one = [&] {
        const Target tg = fall->targets[0];
        SCOPED_TRACE(tg.idx);
        // Held by the test, so that its alpha and its mark can still be read when the patch is no
        // longer a target.
        eng::Obj patch = pet()->items.find(tg.idx)->display();
        EXPECT_DOUBLE_EQ(patch->alpha, 1);
        for (int rub = 1; rub <= 14; ++rub) {
            // To and fro, 7 px to either side, which keeps every move within the 15 px reach and
            // makes each one a rub.
            point_at(c, {tg.x + (rub % 2 ? 7 : -7), tg.y});
            ++counted;
            if (rub < 14) {
                ASSERT_FALSE(fall->targets.empty() || fall->targets[0].idx != tg.idx) << rub;
            }
        }
        EXPECT_TRUE(fall->targets.empty() || fall->targets[0].idx != tg.idx);
        EXPECT_DOUBLE_EQ(patch->alpha, 0);
        EXPECT_TRUE(patch->fields["cleaned"].is_true());
        // 14 rubs give 0.28 after the first patch and 42 give 0.84 after the third; the fourth
        // would make 1.12 and is held at 1.
        EXPECT_NEAR(c->blood(), std::min(1.0, 0.02 * counted), 1e-9);
        if (!fall->targets.empty()) {
            EXPECT_FALSE(fall->game_won);
        }
    };
    ASSERT_TRUE(repeat_while([&] { return !fall->targets.empty(); }, rub_one, kRounds, "the dirt patches"));
    auto got = plays();
    EXPECT_TRUE(played(got, "cotton_stick"));
    EXPECT_TRUE(fall->game_won);
    EXPECT_FALSE(c->enabled);
    EXPECT_EQ(pet()->mouth_expression.value_or(""), "happy");
    EXPECT_FALSE(next_shown());
    let_go(c);
    EXPECT_TRUE(c->leaving);
    // Time for the cotton to leave; the patient then needs the further 300 ms before it offers its
    // paw.
    wait(100 + 250 + 50);
    EXPECT_FALSE(game()->items.has("cotton"));
    wait(300);
    ASSERT_NO_FATAL_FAILURE(high_five());
    EXPECT_FALSE(eng::particles::get_emitter("e_spray"));
    std::vector<std::string> logged;
    // Keeps the lines of this scene and cuts off their prefix, up to and including the "): ", so
    // that the bare messages can be compared.
    for (const auto& line : eng::console().take())
        if (line.rfind("FALL", 0) == 0) logged.push_back(line.substr(line.find("): ") + 3));
    for (const std::string& want : {std::string("loaded..."), std::string("pressed: button_next"), first_grab,
                                    std::string("rash balmed"), std::string("cleaned stick_wound_1")})
        EXPECT_NE(std::find(logged.begin(), logged.end(), want), logged.end()) << want;
    // One line per rash: more would mean that a rash was balmed twice while fading.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "rash balmed"), long(pet_rash));
}

TEST_F(FallTest, EveryPetKindIsCuredFromTheTweezersToTheHighFive) {
    for (int pet_id : {1, 5, 9, 13}) {
        SCOPED_TRACE(pet_id);
        enter(11, pet_id);
        ASSERT_NO_FATAL_FAILURE(step1_all());
        ASSERT_NO_FATAL_FAILURE(step2_all());
        ASSERT_NO_FATAL_FAILURE(step3_all());
        auto c = item<CottonStick>("cotton");
        grab(c);
        // The limit keeps a patch that never comes clean from hanging the test. At 14 rubs each,
        // 400 are enough for 28 patches; if they run out, the check for the won game fails.
        for (int guard = 0; guard < 400 && !fall->targets.empty(); ++guard)
            point_at(c, {fall->targets[0].x + (guard % 2 ? 5 : -5), fall->targets[0].y});
        EXPECT_TRUE(fall->game_won);
        let_go(c);
        wait(800);
        ASSERT_NO_FATAL_FAILURE(high_five());
        TearDown();
    }
}

TEST_F(FallTest, BackInTheMiddleOfTheSprayingLeavesWithNothingLeftRunning) {
    enter();
    ASSERT_NO_FATAL_FAILURE(step1_all());
    auto s = item<TickSpray>("spray");
    grab(s);
    // One pump is done here and the tick is still on the patient, so the step is left half
    // finished.
    point_at(s, {fall->targets[0].x + 15, fall->targets[0].y});
    EXPECT_TRUE(s->pumping);
    let_go(s);
    EXPECT_FALSE(s->pumping);
    eng::Point b = origin(*game()->button("button_back"));
    touch(eng::TouchPhase::Began, b.x, b.y);
    touch(eng::TouchPhase::Ended, b.x, b.y);
    wait(1200);
    EXPECT_EQ(scene(), "scene_reception");
    EXPECT_FALSE(eng::particles::get_emitter("e_spray"));
    EXPECT_FALSE(eng::particles::get_particle_type("p_spray"));
    // The test's own pointer keeps the object readable, so it can ask whether the scene destroyed
    // the tool on its way out.
    EXPECT_TRUE(s->destroyed());
}

// The tweezers drop what they hold onto the plate within 50 px of its point; the cotton rubs a
// dirt patch within 15 px of it.
TEST_F(FallTest, ThePlateTakesAnItemJustInside50PxAndTheCottonRubsJustInside15Px) {
    struct Case {
        double dx, dy;
        bool inside;
    };
    // The last pair shows that the reach is round and not square: 36 px on both axes is inside 50
    // on each, but about 50.9 px away.
    const Case plate_cases[] = {{49.5, 0, true}, {0, -49.5, true}, {50.5, 0, false}, {-36, 36, false}};
    for (const Case& c : plate_cases) {
        SCOPED_TRACE(::testing::Message() << "plate " << c.dx << "," << c.dy);
        // A drop changes the plate and the target list, so each case gets its own scene.
        enter();
        auto t = item<Tweezers>("tweezers");
        auto plate = item<Plate>("plate");
        moved_to(*t, {fall->targets[0].x, fall->targets[0].y});
        ASSERT_TRUE(t->held());
        // The plate has to be at rest before its point is read, or the distances would be off by
        // what it still slides.
        wait(600);  // the plate in
        const eng::Point p = plate->point();
        moved_to(*t, {p.x + c.dx, p.y + c.dy});
        EXPECT_EQ(!t->held(), c.inside);
        EXPECT_EQ(plate->items_cnt, c.inside ? 1 : 0);
        TearDown();
    }
    // Again the last one is out by distance alone: 11 px on both axes is about 15.6 px.
    const Case cotton_cases[] = {{14.5, 0, true}, {0, 14.5, true}, {15.5, 0, false}, {11, -11, false}};
    enter();
    ASSERT_NO_FATAL_FAILURE(step1_all());
    ASSERT_NO_FATAL_FAILURE(step2_all());
    ASSERT_NO_FATAL_FAILURE(step3_all());
    auto cotton = item<CottonStick>("cotton");
    ASSERT_TRUE(cotton);
    ASSERT_FALSE(fall->targets.empty());
    const std::string idx = fall->targets[0].idx;
    const eng::Point dirt{fall->targets[0].x, fall->targets[0].y};
    eng::Obj patch = pet()->items[idx].display();
    // One scene does for all four cases: the two inside make two rubs of the fourteen, so the
    // patch remains a target throughout.
    for (const Case& c : cotton_cases) {
        SCOPED_TRACE(::testing::Message() << "cotton " << c.dx << "," << c.dy);
        // A rub fades the patch a little, so the alpha is compared with that just before this case
        // and not with 1.
        const double before = patch->alpha;
        moved_to(*cotton, {dirt.x + c.dx, dirt.y + c.dy});
        EXPECT_EQ(patch->alpha < before, c.inside);
    }
}

}  // namespace
