// The patient's gestures on the virtual clock: shakes and their callbacks, idle timers, the high
// five, chewing, the speech bubble's timings and the tap that pops it.
#include <gtest/gtest.h>

#include <set>

#include "engine/audio.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"
#include "frame/globals.hpp"
#include "frame/lib_object.hpp"
#include "frame/settings.hpp"
#include "frame/sounds.hpp"
#include "patients/lib_pets_gestures.hpp"
#include "tests/support/runtime.hpp"

using eng::rt;
using eng::Value;

namespace {

// A stand-in pet with the character's layers, groups and items as plain rectangles, so the
// gestures are tested apart from the pictures.
class TestPet : public lib_object::Object, public lib_pets::PetGestures {
  public:
    patients::PatientRecord record;
    // Set this before build(), which leaves out the body, tail and paws when it is true. Changed
    // later, it would only alter the answer of pet_head_only() and not the parts that exist.
    bool head_only = false;
    std::vector<std::pair<std::string, bool>> mouths;  // set_mouth calls (expression, silent)

    lib_object::Object& pet_object() override { return *this; }
    patients::PatientRecord& pet_record() override { return record; }
    std::string pet_kind() const override { return "cat"; }
    std::optional<int> pet_disease_id() const override { return record.disease_id; }
    bool pet_head_only() const override { return head_only; }
    void pet_set_mouth(const std::string& e, bool silent) override { mouths.push_back({e, silent}); }
    void pet_set_red_eyes(bool) override {}

    // Hangs each part under the key by which the tests find it again. Call it once, after
    // head_only is set.
    void build() {
        auto back = add_layer("back");
        auto front = add_layer("front");
        add_layer("overlay");
        auto rect = [](double x, double y, double w, double h) { return eng::new_rect(x, y, w, h); };
        if (!head_only) {
            items["paw_hi5_arm"] = rect(-56, 10, 65, 45);
            back->insert(items["paw_hi5_arm"].display());
            items["head_shadow"] = rect(0, -80, 195, 173);
            back->insert(items["head_shadow"].display());
            items["tail"] = rect(0, 94, 70, 93);
            back->insert(items["tail"].display());
            for (const char* side : {"paw_left", "paw_right"}) {
                auto g = add_group(side, "back");
                // The picture lies 30 below the group's origin, so turning the group swings the
                // whole paw about a point above the picture's middle.
                g->x = std::string(side) == "paw_left" ? -13 : 15;
                items[side] = rect(0, 30, 80, 85);
                g->insert(items[side].display());
            }
            items["body"] = rect(-2, 55, 142, 165);
            back->insert(items["body"].display());
        }
        // The head is in the front layer and its shadow in the back one, so turning this group
        // does not carry the shadow along. The shake test compares the two rotations for that
        // reason.
        auto head = add_group("head", "front");
        items["head"] = rect(0, -80, 195, 173);
        head->insert(items["head"].display());
        items["mouth"] = rect(0, -50, 30, 20);
        head->insert(items["mouth"].display());
        if (!head_only) {
            items["paw_hi5"] = rect(-87, -18, 85, 80);
            front->insert(items["paw_hi5"].display());
            items["paw_hi5_arm"]->isVisible = false;
            items["paw_hi5"]->isVisible = false;
        }
        // Puts the parts where a touch can reach them: the high-five paw at (-87, -18) comes to
        // (73, 282) and the body at (-2, 55) to (158, 355).
        view->x = 160;
        view->y = 300;
    }
};

std::shared_ptr<TestPet> new_test_pet(int disease = 1, bool head_only = false) {
    auto p = lib_object::new_object<TestPet>();
    p->record.disease_id = disease;
    p->head_only = head_only;
    p->build();
    return p;
}

struct GesturesTest : support::RuntimeTest {
    void SetUp() override {
        support::RuntimeOptions o = support::play_options();
        o.music = true;
        fresh(o);
    }
    // The sound keys played since the last call.
    static std::vector<std::string> played() {
        // Entries of other kinds are taken from the log along with the sounds and dropped, so a
        // test can't look for them afterwards.
        std::vector<std::string> out;
        for (const auto& e : eng::audio().take_log())
            if (e["event"].as_text() == "play") out.push_back(e["key"].as_text());
        return out;
    }
    // Advances frame by frame until pred holds or limit ms have passed; answers the time it took.
    template <class F>
    static double until(F pred, double limit) {
        // Answers 0 when pred already holds, and at least limit when it never did, so a caller can
        // tell a timeout by the time alone. The answer is rounded up to a whole frame.
        double start = rt().now_ms();
        while (!pred() && rt().now_ms() - start < limit) rt().advance(eng::Runtime::kFrameMs);
        return rt().now_ms() - start;
    }
};

TEST_F(GesturesTest, ShakesRunTheirLoopsAndDropACallWhileRunning) {
    struct Case {
        std::string gesture;
        double loop_ms;
        int loops;
        double angle;
    };
    // A shake lasts loop_ms times loops: 1000 ms for the head, 500 ms for the tail and for a paw.
    // The shakes get nullopt below, so these are the loops they run when none are asked for.
    const Case cases[] = {{"head", 500, 2, 3}, {"tail", 250, 2, 3}, {"paw", 500, 1, 1}};
    for (const Case& c : cases) {
        auto pet = new_test_pet();
        int first = 0, second = 0;
        auto shake = [&](std::function<void()> cb) {
            if (c.gesture == "head")
                pet->shake_head(std::nullopt, cb);
            else if (c.gesture == "tail")
                pet->shake_tail(std::nullopt, cb);
            else
                pet->shake_paw(std::nullopt, "right", cb);
        };
        // The head and the paw turn as groups, the tail as a single item, so the rotation is read
        // from a different kind of object in each case.
        eng::Obj moving = c.gesture == "head"   ? eng::Obj(pet->groups["head"].get())
                          : c.gesture == "tail" ? pet->items["tail"].display()
                                                : eng::Obj(pet->groups["paw_right"].get());
        shake([&] { ++first; });
        double max_turn = 0;
        double t0 = rt().now_ms();
        // Ends about 20 ms early, which leaves the last frame room to overrun without reaching the
        // callback. For the head that is 980 of 1000 ms, and the 60 ms after the loop carry it
        // past the end.
        while (rt().now_ms() - t0 < c.loop_ms * c.loops - 20) {
            rt().advance(eng::Runtime::kFrameMs);
            max_turn = std::max(max_turn, std::abs(moving->rotation));
            if (c.gesture == "head") {
                EXPECT_DOUBLE_EQ(pet->items["head_shadow"]->rotation, moving->rotation) << "the shadow swings along";
            }
            // A dropped call never raises second, so the condition stays true and the call is made
            // again on every later frame. Were one of them to restart the shake, the end would
            // come too late for the checks below.
            if (rt().now_ms() - t0 > 100 && second == 0) shake([&] { ++second; });  // dropped
        }
        // The turn is sampled once a frame and can miss the exact peak, hence the tolerance.
        EXPECT_NEAR(max_turn, c.angle, 0.2) << c.gesture;
        EXPECT_EQ(first, 0) << c.gesture;
        rt().advance(60);
        EXPECT_EQ(first, 1) << c.gesture;
        EXPECT_EQ(second, 0) << c.gesture << ": a call while it ran is dropped with its callback";
        EXPECT_DOUBLE_EQ(moving->rotation, 0);
        // One more second at rest shows that the callback isn't repeated.
        rt().advance(1000);
        EXPECT_EQ(first, 1);
        // Rested, it starts again with the new call's callback.
        shake([&] { ++second; });
        rt().advance(c.loop_ms * c.loops + 50);
        EXPECT_EQ(second, 1) << c.gesture;
        EXPECT_TRUE(played().empty()) << "shakes are silent; the reception plays its own no_no";
        pet->destroy();
    }
}

TEST_F(GesturesTest, AHeadOnlyCopyNeverShakesNorHighFives) {
    auto pet = new_test_pet(1, true);
    int called = 0;
    pet->shake_head(2, [&] { ++called; });
    pet->shake_tail();
    pet->shake_paw();
    pet->give_hi5([&] { ++called; });
    // Looks in while a shake would be under way, since the head alone would take 1000 ms. The 2000
    // ms further on then cover the time in which a callback could still come.
    rt().advance(100);
    EXPECT_EQ(pet->groups["head"]->rotation, 0);
    EXPECT_FALSE(pet->head_shaking());
    EXPECT_FALSE(pet->offering_hi5());
    rt().advance(2000);
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(played().empty());
}

TEST_F(GesturesTest, PawShakeOfNoSideTakesEitherPaw) {
    auto pet = new_test_pet();
    std::set<std::string> seen;
    for (int k = 0; k < 40; ++k) {
        // Neither an empty side nor "middle" names a paw, so both leave the choice to the gesture.
        // Were the choice even, 40 calls would all but surely hit each side at least once.
        pet->shake_paw(std::nullopt, k % 2 ? "" : "middle");
        for (const char* s : {"left", "right"})
            if (pet->paw_shaking(s)) seen.insert(s);
        EXPECT_NE(pet->paw_shaking("left"), pet->paw_shaking("right"));
        // Longer than the 500 ms of one paw shake, so the next call finds the paws at rest and
        // isn't dropped.
        rt().advance(550);
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(GesturesTest, IdleTimersShakeWithinTheirIntervalsUntilSwitchedOff) {
    struct Case {
        bool tail;
        double lo, hi;
    };
    for (const Case& c : {Case{true, 4000, 7000}, Case{false, 3000, 5000}}) {
        auto pet = new_test_pet();
        auto shaking = [&] {
            return c.tail ? pet->tail_shaking() : (pet->paw_shaking("left") || pet->paw_shaking("right"));
        };
        if (c.tail)
            pet->start_shaking_tail(true);
        else
            pet->start_shaking_paws(true);
        // Each shake starts its interval after the one before (the first after the call).
        double last = rt().now_ms();
        for (int round = 0; round < 4; ++round) {
            // The limit lies above the longest interval of 7000 ms, so a shake that never comes
            // gives about 8000 and fails the upper bound below.
            until(shaking, 8000);
            double waited = rt().now_ms() - last;
            // Taken as the shake begins, so the next wait is measured from start to start and
            // includes the shake's own length.
            last = rt().now_ms();
            EXPECT_GE(waited, c.lo - 20) << (c.tail ? "tail" : "paw");
            EXPECT_LE(waited, c.hi + 20) << (c.tail ? "tail" : "paw");
            // Without waiting for rest, the next round would find the same shake still running and
            // measure almost nothing.
            until([&] { return !shaking(); }, 1000);
        }
        EXPECT_TRUE(pet->timers.count(c.tail ? "shaking_tail" : "shaking_paws"));
        if (c.tail)
            pet->start_shaking_tail(false);
        else
            pet->start_shaking_paws(false);
        EXPECT_FALSE(pet->timers.count(c.tail ? "shaking_tail" : "shaking_paws"));
        // 9000 ms is more than either interval, so a timer left running would fire within it and
        // make the answer smaller.
        EXPECT_GE(until(shaking, 9000), 9000) << "switched off, it stays still";
        pet->destroy();
    }
}

TEST_F(GesturesTest, HighFivePulsesUntilTappedThenCallsBackOnce) {
    auto pet = new_test_pet();
    int called = 0;
    pet->give_hi5([&] { ++called; });
    // Taking the log here also clears it, so the check after the tap sees only the tap's own
    // sound.
    auto calls = played();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0] == "give_hi5_1" || calls[0] == "give_hi5_2" || calls[0] == "give_hi5_3");
    auto paw = pet->items["paw_hi5"].display();
    // The raised arm and paw stand in for the left paw, which stays hidden until the high five is
    // over.
    EXPECT_FALSE(pet->groups["paw_left"]->isVisible);
    EXPECT_TRUE(pet->items["paw_hi5_arm"]->isVisible);
    EXPECT_TRUE(paw->isVisible);

    // Two seconds of rest, then two pulses, again and again.
    rt().advance(1900);
    EXPECT_DOUBLE_EQ(paw->xScale, 1);
    rt().advance(300);
    EXPECT_GT(paw->xScale, 1.0);
    rt().advance(2700);
    EXPECT_GT(paw->xScale, 1.0) << "the pulse repeats";
    EXPECT_EQ(called, 0);

    // The paw's own origin stays on the paw however large the pulse has made it. The hit test
    // first makes sure that no other part would catch the touch there.
    eng::Point at = paw->local_to_content({0, 0});
    EXPECT_EQ(eng::stage().hit_test(at.x, at.y), paw) << at.x << "," << at.y;
    EXPECT_TRUE(eng::stage().touch(eng::TouchPhase::Began, at.x, at.y));
    EXPECT_EQ(played(), std::vector<std::string>{"hi5"});
    EXPECT_TRUE(pet->tail_shaking());
    // The offer ends at the touch itself, while the callback and the return of the left paw follow
    // between 500 and 600 ms later.
    EXPECT_FALSE(pet->offering_hi5());
    eng::stage().touch(eng::TouchPhase::Ended, at.x, at.y);  // the paw stopped listening at "began"
    rt().advance(500);
    EXPECT_EQ(called, 0);
    rt().advance(100);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(pet->groups["paw_left"]->isVisible);
    EXPECT_FALSE(pet->items["paw_hi5_arm"]->isVisible);
    EXPECT_FALSE(paw->isVisible);
    // The tap came in mid-pulse with the scale above 1, so this shows that the size is put back
    // too.
    EXPECT_DOUBLE_EQ(paw->xScale, 1);
    // The same spot is touched again with the paw hidden: no sound and no second callback may
    // follow.
    eng::stage().touch(eng::TouchPhase::Began, at.x, at.y);
    eng::stage().touch(eng::TouchPhase::Ended, at.x, at.y);
    rt().advance(1000);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(played().empty());
}

TEST_F(GesturesTest, ChewingTiltsTheMouthFiveTimesThenCallsBack) {
    auto pet = new_test_pet(5);
    auto mouth = pet->items["mouth"].display();
    int called = 0;
    pet->eat(true, [&] { ++called; });
    std::vector<double> tilts;
    for (int chew = 0; chew < 5; ++chew) {
        // Read before the clock moves, just as the mouth opens. The first chew is upright and the
        // later ones tip to -5 and 5 in turn.
        tilts.push_back(mouth->rotation);
        EXPECT_EQ(pet->mouths.back(), (std::pair<std::string, bool>{"opened", true}));
        rt().advance(150);
        EXPECT_EQ(pet->mouths.back().first, "normal");
        EXPECT_DOUBLE_EQ(mouth->rotation, 0);
        // Each chew is 150 ms open and 150 ms closed. The last closed half is left out here, so
        // the loop ends at 1350 ms and the callback, due at about 1500, can be closed in on with
        // 140 and then 20 ms.
        if (chew < 4) rt().advance(150);
    }
    EXPECT_EQ(tilts, (std::vector<double>{0, -5, 5, -5, 5}));
    EXPECT_EQ(called, 0);
    rt().advance(140);  // 1490 ms
    EXPECT_EQ(called, 0);
    rt().advance(20);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(pet->eat_cnt.has_value());
    EXPECT_TRUE(played().empty()) << "the chewing mouth opens silently";

    // Stopped halfway: mouth normal and upright, no callback ever.
    pet->eat(true, [&] { ++called; });
    // The second chew opened at 300 ms, so at 350 the mouth is open and tilted, and stopping has
    // something to undo.
    rt().advance(350);
    EXPECT_DOUBLE_EQ(mouth->rotation, -5);
    pet->eat(false);
    EXPECT_EQ(pet->mouths.back().first, "normal");
    EXPECT_DOUBLE_EQ(mouth->rotation, 0);
    EXPECT_FALSE(pet->eat_cnt.has_value());
    rt().advance(3000);
    EXPECT_EQ(called, 1);
}

TEST_F(GesturesTest, SpeechBubblePopsAfterItsDelayRestsAndVanishes) {
    auto pet = new_test_pet(3);
    pet->show_dialog();
    auto* item = pet->items.find("dialog");
    ASSERT_NE(item, nullptr);
    auto bubble = item->as<lib_pets::SpeechBubble>();
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->view->parent(), pet->layers["overlay"].get().get());
    EXPECT_DOUBLE_EQ(bubble->view->x, 70);
    EXPECT_DOUBLE_EQ(bubble->view->y, -195);
    auto pic = bubble->items.find("bubble");
    ASSERT_NE(pic, nullptr) << "the ailment's cloud is built";
    EXPECT_EQ(std::static_pointer_cast<eng::ImageObject>(pic->display())->file, "images/reception/cloud_ears.png");

    // A second request during the wait starts the wait again.
    rt().advance(100);
    pet->show_dialog();
    // This is 290 ms after the first request. Had its wait of 200 ms gone on, the bubble would be
    // showing by now.
    rt().advance(190);
    EXPECT_FALSE(bubble->shown());
    rt().advance(20);  // 200 ms after the second request
    EXPECT_TRUE(bubble->shown());
    EXPECT_EQ(played(), std::vector<std::string>{"dialog"});
    EXPECT_LT(bubble->view->xScale, 0.5) << "it starts small";
    // Read about 10 ms after the bubble appeared, so stayed comes out slightly short of its full
    // time. The bounds of 1790 and 1850 allow for that and for whole frames.
    double popped = rt().now_ms();

    pet->show_dialog();  // while it shows: dropped
    rt().advance(300);
    EXPECT_NEAR(bubble->view->xScale, 1, 1e-9);
    until([&] { return !bubble->shown(); }, 3000);
    double stayed = rt().now_ms() - popped;
    EXPECT_GE(stayed, 1790);
    EXPECT_LE(stayed, 1850);
    EXPECT_TRUE(played().empty()) << "the dropped request played nothing";

    pet->show_dialog();
    rt().advance(210);
    EXPECT_TRUE(bubble->shown());
    // Destroyed while the bubble shows, so the pet has to take it down without waiting for it to
    // vanish.
    pet->destroy();
    EXPECT_TRUE(bubble->destroyed());
}

TEST_F(GesturesTest, UnmutedTapOnThePetPopsTheBubble) {
    struct Case {
        std::optional<bool> flag;
        bool pops;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}, Case{std::nullopt, false}}) {
        auto pet = new_test_pet(2);
        // Makes the pet listen first, so the cases true and nullopt show that listening is taken
        // away again. A missing flag mutes just as true does.
        pet->mute(false);
        pet->mute(c.flag);
        eng::Point body = pet->items["body"]->local_to_content({0, 0});
        EXPECT_EQ(eng::stage().touch(eng::TouchPhase::Began, body.x, body.y), c.pops);
        eng::stage().touch(eng::TouchPhase::Ended, body.x, body.y);
        rt().advance(250);
        auto* item = pet->items.find("dialog");
        // A pet that was never tapped open may have no bubble item at all, which counts as not
        // shown.
        EXPECT_EQ(item && item->as<lib_pets::SpeechBubble>()->shown(), c.pops);
        pet->destroy();
    }
}

TEST_F(GesturesTest, BubbleOnlyForADiseaseWithARow) {
    EXPECT_EQ(lib_pets::new_speech_bubble(std::nullopt), nullptr);
    EXPECT_EQ(lib_pets::new_speech_bubble(6), nullptr);
    auto b = lib_pets::new_speech_bubble(1);
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->shown());
    b->show(true, 0);
    // Even with no delay the bubble needs the clock to move before it shows, whereas show(false)
    // hides it at once.
    rt().advance(20);
    EXPECT_TRUE(b->shown());
    b->show(false);
    EXPECT_FALSE(b->shown());
}

TEST_F(GesturesTest, DestroyingThePetStopsEveryGesture) {
    auto pet = new_test_pet(1);
    int called = 0;
    pet->start_shaking_paws(true);
    pet->start_shaking_tail(true);
    pet->shake_head(2, [&] { ++called; });
    pet->eat(true, [&] { ++called; });
    pet->show_dialog();
    // By now the head shake and the chewing are running, while the bubble (200 ms) and the idle
    // timers (3000 ms and more) still wait. The destroy thus meets both kinds.
    rt().advance(50);
    size_t tweens_before = eng::tween::tween_count();
    // Without running tweens here, the zero after the destroy would prove nothing.
    EXPECT_GT(tweens_before, 0u);
    pet->destroy();
    EXPECT_EQ(eng::tween::tween_count(), 0u);
    // Outlasts the longest wait, the tail's 7000 ms, so a timer that survived would have fired.
    rt().advance(10000);
    EXPECT_EQ(called, 0);
}

}  // namespace
