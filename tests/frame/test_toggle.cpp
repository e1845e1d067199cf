// The toggle button: its starting state, flips on touch, setState, the text pictures' hit area,
// and the error for a missing parameter record.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "engine/text.hpp"
#include "frame/toggle.hpp"
#include "tests/support/runtime.hpp"

using eng::Value;

namespace {

struct ToggleButton : support::RuntimeTest {
    // Each test starts on a new runtime, so no button or listener is left on the stage from
    // another.
    void SetUp() override { fresh({}); }
    // Common parameters for a text button. State and callback stay unset, so a test that adds
    // neither gets a button that starts on.
    static toggle::Params texts() {
        toggle::Params p;
        p.onText = "Music ON";
        p.offText = "Music OFF";
        p.textSize = 20;
        return p;
    }
    // Both pictures are checked, so a button showing both or neither fails this test and shows_off
    // alike.
    static bool shows_on(const toggle::Toggle& t) { return t.on_picture->isVisible && !t.off_picture->isVisible; }
    static bool shows_off(const toggle::Toggle& t) { return !t.on_picture->isVisible && t.off_picture->isVisible; }
};

TEST_F(ToggleButton, StartingState) {
    struct Case {
        Value state;
        // Only the boolean false and the text "false" start the button off. Null, numbers and
        // other texts, even "off", start it on.
        bool on;
    } cases[] = {{Value(), true}, {true, true},     {"true", true}, {1, true},
                 {false, false},  {"false", false}, {"off", true}};
    for (const auto& c : cases) {
        auto p = texts();
        p.state = c.state;
        auto t = toggle::new_toggle(p);
        EXPECT_EQ(t->state, c.on) << c.state.to_string();
        EXPECT_TRUE(c.on ? shows_on(*t) : shows_off(*t)) << c.state.to_string();
        // The child order is part of the contract: on picture, off picture, then the hit area.
        EXPECT_EQ(t->child(0), t->on_picture);
        EXPECT_EQ(t->child(1), t->off_picture);
        EXPECT_EQ(t->child(2), t->hit_group);
    }
}

TEST_F(ToggleButton, SetStateFiresOnlyWhenAsked) {
    auto p = texts();
    int calls = 0;
    bool seen = false;
    p.callback = [&](toggle::Toggle& t) {
        ++calls;
        // Reads the flag from inside the callback, which shows that the state is already changed
        // when the callback runs.
        seen = t.state;
    };
    auto t = toggle::new_toggle(p);
    // Without the second argument the state and pictures change but the callback stays silent.
    t->setState(false);
    EXPECT_FALSE(t->state);
    EXPECT_TRUE(shows_off(*t));
    EXPECT_EQ(calls, 0);
    // Starting from off, a null value ends on, and true as the second argument asks for the
    // callback.
    t->setState(Value(), true);
    EXPECT_TRUE(t->state);
    EXPECT_TRUE(shows_on(*t));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(seen);
    t->setState("false", true);
    EXPECT_FALSE(t->state);
    EXPECT_EQ(calls, 2);
}

TEST_F(ToggleButton, TextHitAreaIsWiderFlatterAndLower) {
    auto p = texts();
    int calls = 0;
    p.callback = [&](toggle::Toggle&) { ++calls; };
    auto t = toggle::new_toggle(p);
    t->x = 160;
    t->y = 240;
    // What lies below still hears every phase: the button never claims a touch.
    auto below = eng::new_rect(160, 240, 400, 400);
    // Moves the rectangle under the button, so a touch meets the button first and reaches the
    // listener only if the button lets it pass.
    below->to_back();
    std::vector<std::string> heard;
    below->add_touch_listener([&](eng::TouchEvent& e) {
        heard.push_back(eng::phase_name(e.phase));
        return true;
    });
    const double w = t->on_picture->width(), h = t->on_picture->height();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // A text button must have a hit group; asserting it protects the child access that follows.
    ASSERT_TRUE(t->hit_group);
    auto r = t->hit_group->child(0);
    EXPECT_DOUBLE_EQ(r->width(), 1.25 * w);
    EXPECT_DOUBLE_EQ(r->height(), 0.6 * h);
    // The group is as high as its rectangle, 0.6 h, so it sits 0.2 * 0.6 h = 0.12 h below the
    // button's centre.
    EXPECT_DOUBLE_EQ(t->hit_group->y, 0.2 * t->hit_group->height());

    auto& st = eng::stage();
    // Aims at the middle of the lowered area. The flip is checked before any other phase is sent,
    // which ties it to began.
    st.touch(eng::TouchPhase::Began, 160, 240 + 0.2 * 0.6 * h);
    EXPECT_FALSE(t->state) << "flipped at began";
    EXPECT_TRUE(shows_off(*t));
    st.touch(eng::TouchPhase::Moved, 162, 240);
    st.touch(eng::TouchPhase::Ended, 162, 240);
    EXPECT_FALSE(t->state) << "moved and ended change nothing";
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"began", "moved", "ended"}));
    // Past the text's end but inside the wider area.
    st.touch(eng::TouchPhase::Began, 160 + 0.6 * w, 240 + 0.1 * h);
    // The text reaches 0.5 w from its centre and the hit area 0.625 w, so 0.6 w lies between the
    // two.
    st.touch(eng::TouchPhase::Ended, 160 + 0.6 * w, 240 + 0.1 * h);
    EXPECT_TRUE(t->state);
    EXPECT_EQ(calls, 2);
    // On the text's top edge, above the lowered area: nothing.
    st.touch(eng::TouchPhase::Began, 160, 240 - 0.45 * h);
    // The area's top edge is at 0.12 h - 0.3 h = -0.18 h, so -0.45 h is over the text but above
    // the area.
    st.touch(eng::TouchPhase::Ended, 160, 240 - 0.45 * h);
    EXPECT_TRUE(t->state);
    EXPECT_EQ(calls, 2);
}

TEST_F(ToggleButton, ImagePicturesTakeTouchesThemselves) {
    const std::string file = "cross_v3/loading.png";
    // The test needs a real picture file and is skipped when the art is not there.
    if (!std::filesystem::exists(eng::stage().resource_root() + "/" + file)) GTEST_SKIP() << "no built art";
    toggle::Params p;
    p.on = file;
    p.off = file;
    p.onWidth = 60;
    p.onHeight = 40;
    p.offWidth = 30;  // without offHeight: the natural size
    // With the reference point at the top left, a button at 100, 100 spans 100 to 160 across and
    // 100 to 140 down while on. The touch at 130, 120 then hits its middle.
    p.referencePoint = eng::Point{0, 0};
    auto t = toggle::new_toggle(p);
    EXPECT_FALSE(t->hit_group);
    EXPECT_DOUBLE_EQ(t->on_picture->width(), 60);
    // A width without a height is ignored, so the off picture is 206 wide and not 30.
    EXPECT_DOUBLE_EQ(t->off_picture->width(), 206);
    EXPECT_DOUBLE_EQ(t->on_picture->anchorX, 0);
    t->x = 100;
    t->y = 100;
    eng::stage().touch(eng::TouchPhase::Began, 130, 120);
    eng::stage().touch(eng::TouchPhase::Ended, 130, 120);
    EXPECT_FALSE(t->state);
    eng::stage().touch(eng::TouchPhase::Began, 90, 90);  // outside both pictures
    EXPECT_FALSE(t->state);
}

TEST_F(ToggleButton, MissingParametersRaise) {
    try {
        toggle::new_toggle(std::nullopt);
        // Reached only if nothing was thrown; it marks the failure and leaves the test.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "You must supply parameters to make a new Toggle");
    }
    std::string reported;
    eng::rt().events.on_error = [&](const std::string& m, const std::string&) { reported = m; };
    // The same error raised inside guarded does not escape but arrives at on_error with its
    // message unchanged. The handler must be set first to receive it.
    eng::rt().guarded([] { toggle::new_toggle(std::nullopt); });
    EXPECT_EQ(reported, "You must supply parameters to make a new Toggle");
}

}  // namespace
