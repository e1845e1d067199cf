// The tracking eye: where the pupil goes for a finger or a followed object, how it comes home,
// and that every listener it registers goes away with it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"
#include "patients/eyes.hpp"
#include "tests/support/runtime.hpp"

using namespace eng;

namespace {

struct EyesTest : support::RuntimeTest {
    void SetUp() override { fresh({}); }
};

// An eye at (100, 200) on the stage with the pet's settings: follow distance 5.
std::shared_ptr<eyes::TrackingEye> pet_pupil(const eyes::EyeOptions& extra = {}) {
    eyes::EyeOptions o = extra;
    o.follow_distance = 5;
    o.white_size = 50;
    auto e = eyes::new_eye(o);
    e->x = 100;
    e->y = 200;
    return e;
}

TEST_F(EyesTest, PupilGoesTowardTheFingerWithinItsDistance) {
    struct Case {
        double dx, dy, want_x, want_y;
    };
    const Case cases[] = {
        {3, 0, 3, 0},                      // nearer than the distance: exactly on the point
        {0, -2, 0, -2},   {100, 0, 5, 0},  // farther: 5 units toward it
        {-30, 40, -3, 4}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        fresh({});  // each case from the same world as the fixture
        auto e = pet_pupil();
        stage().touch(eng::TouchPhase::Began, 100 + c.dx, 200 + c.dy);
        EXPECT_NEAR(e->black->x, c.want_x, 1e-9) << c.dx << "," << c.dy;
        EXPECT_NEAR(e->black->y, c.want_y, 1e-9) << c.dx << "," << c.dy;
        stage().touch(eng::TouchPhase::Ended, 100 + c.dx, 200 + c.dy);
    }
}

TEST_F(EyesTest, LiftingTheFingerGlidesHomeIn100Ms) {
    auto e = pet_pupil();
    stage().touch(eng::TouchPhase::Began, 300, 200);
    stage().touch(eng::TouchPhase::Moved, 100, 400);
    EXPECT_NEAR(e->black->y, 5, 1e-9);
    stage().touch(eng::TouchPhase::Ended, 100, 400);
    EXPECT_TRUE(e->gliding());
    rt().advance(50);
    EXPECT_GT(e->black->y, 0);
    EXPECT_LT(e->black->y, 5);
    rt().advance(60);
    EXPECT_DOUBLE_EQ(e->black->y, 0);
    EXPECT_DOUBLE_EQ(e->black->x, 0);
}

TEST_F(EyesTest, PointIsTakenInTheEyesOwnCoordinates) {
    // A turned, scaled parent: a touch 3 of the eye's own units away still lands exactly.
    auto parent = new_group();
    parent->x = 50;
    parent->y = 50;
    parent->rotation = 90;
    parent->xScale = parent->yScale = 2;
    auto e = pet_pupil();
    parent->insert(e);
    e->x = 10;
    e->y = 0;
    Point p = e->local_to_content({3, 0});
    stage().touch(eng::TouchPhase::Began, p.x, p.y);
    EXPECT_NEAR(e->black->x, 3, 1e-9);
    EXPECT_NEAR(e->black->y, 0, 1e-9);
}

TEST_F(EyesTest, ScreenTouchesAreFollowedOnlyWhenNobodyClaimsThem) {
    auto e = pet_pupil();
    auto button = new_rect(200, 200, 40, 40);
    button->add_touch_listener([](TouchEvent&) { return true; });
    EXPECT_TRUE(e->listens_to_screen());
    EXPECT_TRUE(stage().touch(eng::TouchPhase::Began, 200, 200));  // claimed by the button
    EXPECT_DOUBLE_EQ(e->black->x, 0);
    EXPECT_FALSE(stage().touch(eng::TouchPhase::Began, 300, 300));  // the eye never claims
    EXPECT_GT(e->black->x, 0);
}

TEST_F(EyesTest, TouchTargetTouchesAreFollowedAndPassOn) {
    auto below = new_rect(160, 240, 320, 480);
    int below_got = 0;
    below->add_touch_listener([&](TouchEvent&) {
        ++below_got;
        return true;
    });
    auto cover = new_rect(160, 240, 320, 480);
    cover->isHitTestable = true;
    cover->alpha = 0;
    eyes::EyeOptions o;
    o.touch_target = cover;
    auto e = pet_pupil(o);
    EXPECT_TRUE(e->listens_to_target());
    EXPECT_FALSE(e->listens_to_screen());
    stage().touch(eng::TouchPhase::Began, 100, 300);
    EXPECT_NEAR(e->black->y, 5, 1e-9);
    EXPECT_EQ(below_got, 1);  // the same touch went on below
}

TEST_F(EyesTest, FollowsATargetEveryFrameAndSwapsBack) {
    auto cover = new_rect(160, 240, 320, 480);
    cover->isHitTestable = true;
    eyes::EyeOptions o;
    o.touch_target = cover;
    auto e = pet_pupil(o);
    auto tool = new_rect(0, 0, 10, 10);
    tool->x = 100;
    tool->y = 0;
    e->swap_target(eyes::Follow::Target, tool);
    EXPECT_TRUE(e->listens_to_frames());
    EXPECT_FALSE(e->listens_to_target());
    rt().advance(20);
    EXPECT_NEAR(e->black->y, -5, 1e-9);
    tool->x = 200;
    tool->y = 200;
    rt().advance(20);
    EXPECT_NEAR(e->black->x, 5, 1e-9);
    EXPECT_NEAR(e->black->y, 0, 1e-9);

    e->swap_target(eyes::Follow::Touch, cover);
    e->center_eye();
    EXPECT_FALSE(e->listens_to_frames());
    EXPECT_TRUE(e->listens_to_target());
    rt().advance(120);
    EXPECT_DOUBLE_EQ(e->black->x, 0);
    stage().touch(eng::TouchPhase::Began, 100, 100);
    EXPECT_NEAR(e->black->y, -5, 1e-9);

    // Anything else: the pupil stays and listens to nothing.
    e->swap_target(eyes::Follow::None, cover);
    EXPECT_FALSE(e->listens_to_frames() || e->listens_to_target() || e->listens_to_screen());
    stage().touch(eng::TouchPhase::Began, 100, 300);
    EXPECT_NEAR(e->black->y, -5, 1e-9);
}

TEST_F(EyesTest, DestroyReleasesEveryListenerWhateverGoesFirst) {
    // Eye first: the frame, screen and target registrations all go.
    size_t touch_listeners = rt().events.count("touch");
    size_t frame_listeners = rt().events.count("enterFrame");
    auto cover = new_rect(160, 240, 320, 480);
    auto a = pet_pupil();
    eyes::EyeOptions o;
    o.touch_target = cover;
    auto b = pet_pupil(o);
    auto c = pet_pupil();
    c->swap_target(eyes::Follow::Target, cover);
    EXPECT_EQ(rt().events.count("touch"), touch_listeners + 1);
    EXPECT_EQ(rt().events.count("enterFrame"), frame_listeners + 1);
    EXPECT_TRUE(cover->has_touch_listeners());
    a->destroy();
    b->destroy();
    c->destroy();
    EXPECT_EQ(rt().events.count("touch"), touch_listeners);
    EXPECT_EQ(rt().events.count("enterFrame"), frame_listeners);
    EXPECT_FALSE(cover->has_touch_listeners());
    EXPECT_TRUE(a->removed());
    EXPECT_EQ(b->num_children(), 0u);

    // Target first: the eye's destroy still finds nothing to trip on.
    auto cover2 = new_rect(160, 240, 320, 480);
    o.touch_target = cover2;
    auto d = pet_pupil(o);
    auto f = pet_pupil();
    f->swap_target(eyes::Follow::Target, cover2);
    cover2->remove_self();
    cover2.reset();
    rt().advance(40);  // following a gone target does nothing
    d->destroy();
    f->destroy();
    EXPECT_EQ(rt().events.count("enterFrame"), frame_listeners);

    // An eye dropped without destroy: its listener leaves at the next event.
    {
        auto g = pet_pupil();
        g->remove_self();
    }
    stage().touch(eng::TouchPhase::Began, 10, 10);
    stage().touch(eng::TouchPhase::Ended, 10, 10);
    EXPECT_EQ(rt().events.count("touch"), touch_listeners);
}

TEST_F(EyesTest, WhiteAndBlackFromOptions) {
    eyes::EyeOptions o;
    o.center_x = 4;
    o.center_y = 1;
    auto plain = eyes::new_eye(o);
    EXPECT_EQ(plain->white, nullptr);  // neither option: no white
    ASSERT_NE(plain->black, nullptr);
    EXPECT_EQ(plain->black->kind(), DisplayObject::Kind::Circle);
    EXPECT_DOUBLE_EQ(plain->black->width(), 50);
    EXPECT_DOUBLE_EQ(plain->black->x, 4);
    EXPECT_DOUBLE_EQ(plain->follow_distance, 20);
    o.white_size = 30;
    o.stroke = 3;
    auto circled = eyes::new_eye(o);
    ASSERT_NE(circled->white, nullptr);
    EXPECT_DOUBLE_EQ(circled->white->width(), 60);
    EXPECT_DOUBLE_EQ(circled->white->strokeWidth, 3);
    EXPECT_DOUBLE_EQ(circled->white->x, 0);
}

}  // namespace
