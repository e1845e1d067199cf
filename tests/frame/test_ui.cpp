// The debug button and label and the touch ripple.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"
#include "frame/touch_module.hpp"
#include "frame/ui.hpp"
#include "tests/frame/value_print.hpp"
#include "tests/support/runtime.hpp"

using eng::Value;

namespace {

namespace fs = std::filesystem;

// Exercises buttons, labels and the touch ripple on a fresh runtime per test, with touches sent
// straight to the stage and time moved by the virtual clock. The fixture first writes two 40 by 20
// pictures to a folder and makes it the runtime's resource directory, so the names in the options
// resolve there. A test then builds a widget, drives it by touches, setters or clock steps, and
// reads its public parts back. The stage is shared by all that a test creates, so touch positions
// and child counts depend on what is still on it.
struct Widgets : support::RuntimeTest {
    std::string res;
    void SetUp() override {
        // Two plain pictures in an art folder of the test's own, beside its documents.
        res = support::test_docs_dir().string() + "-art";
        fs::remove_all(res);
        fs::create_directories(res);
        for (const char* n : {"rest.png", "over.png"}) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_FillRect(s, nullptr, 0xFF00FF00);
            IMG_SavePNG(s, (res + "/" + n).c_str());
            SDL_FreeSurface(s);
        }
        support::RuntimeOptions o;
        o.res_dir = res;
        fresh(o);
    }
    void TearDown() override {
        // The base class is torn down while the pictures still exist; the folder goes last.
        RuntimeTest::TearDown();
        fs::remove_all(res);
    }
    static bool touch(eng::TouchPhase phase, double x, double y) { return eng::stage().touch(phase, x, y); }
};

// Three presses at one spot tell a button that stays armed from one that answers once: the
// releases heard are 3 or 1.
TEST_F(Widgets, ButtonPressAndReleaseByKindOfCallback) {
    struct Case {
        const char* what;
        bool on_event, multi, over;
        int releases_heard;  // of three presses released inside
    };
    const Case cases[] = {
        {"onEvent keeps listening", true, false, true, 3},
        {"onRelease answers one release", false, false, true, 1},
        {"onRelease with multiClick", false, true, true, 3},
        {"no pressed picture", false, true, false, 3},
    };
    for (const auto& c : cases) {
        std::vector<std::string> heard;
        ui::ButtonOptions o;
        o.defaultSrc = "rest.png";
        // Without overSrc there is no picture to swap in, so the rest picture must stay visible
        // during the press.
        if (c.over) o.overSrc = "over.png";
        o.text = "Go";
        o.x = 100;
        o.y = 100;
        o.id = "b1";
        o.multiClick = c.multi;
        if (c.on_event)
            o.onEvent = [&](const Value& e) {
                heard.push_back(e["phase"].as_text() + ":" + e["id"].as_text());
                return true;
            };
        // onPress and onRelease are set in every case, even beside onEvent, so the record shows
        // which of them the button chose.
        o.onPress = [&](eng::TouchEvent&) {
            heard.push_back("press");
            return true;
        };
        o.onRelease = [&](eng::TouchEvent&) {
            heard.push_back("release");
            return true;
        };
        auto b = ui::newButton(o);
        ASSERT_TRUE(b) << c.what;
        for (int i = 0; i < 3; ++i) {
            touch(eng::TouchPhase::Began, 100, 100);
            // The first press is heard in every case. Later ones are heard only where 3 releases
            // are expected; a button that has used up its one answer must keep showing the rest
            // picture.
            const bool listening = i == 0 || c.releases_heard == 3;
            if (c.over && listening) {
                EXPECT_FALSE(b->defaultImage->isVisible) << c.what;
                EXPECT_TRUE(b->overImage->isVisible) << c.what;
            } else {
                EXPECT_TRUE(b->defaultImage->isVisible) << c.what;
            }
            // One shadow, eight outline copies and the text itself make ten; a press must hide
            // none of them.
            EXPECT_EQ(b->caption.size(), 10u);
            for (auto& t : b->caption) EXPECT_TRUE(t->isVisible);
            touch(eng::TouchPhase::Ended, 100, 100);
            EXPECT_TRUE(b->defaultImage->isVisible) << c.what;
        }
        // onEvent records "release:b1" and onRelease plain "release", so both forms count.
        int releases = 0;
        for (auto& h : heard)
            if (h == "release" || h == "release:b1") ++releases;
        EXPECT_EQ(b->has_touch_listeners(), c.releases_heard == 3) << c.what;
        EXPECT_EQ(releases, c.releases_heard) << c.what;
        if (c.on_event) {
            EXPECT_EQ(heard[0], "press:b1") << "onEvent is called in place of onPress";
        }
        // The next case puts its button at this same point, so this one leaves the stage first.
        b->remove_self();
    }
}

TEST_F(Widgets, ReleasingOutsideOnlyRestoresTheRestPicture) {
    int calls = 0;
    ui::ButtonOptions o;
    o.defaultSrc = "rest.png";
    o.overSrc = "over.png";
    o.x = 100;
    o.y = 100;
    o.onRelease = [&](eng::TouchEvent&) {
        ++calls;
        return true;
    };
    auto b = ui::newButton(o);
    // The button covers x 80 to 120 and y 90 to 110. No onPress is set, yet the press still counts
    // as handled.
    ASSERT_TRUE(touch(eng::TouchPhase::Began, 110, 100));
    touch(eng::TouchPhase::Moved, 200, 200);
    EXPECT_TRUE(b->defaultImage->isVisible);
    EXPECT_FALSE(b->overImage->isVisible);
    // The far corner is 100 + 40/2 and 100 + 20/2; coming back onto it shows the pressed picture
    // again.
    touch(eng::TouchPhase::Moved, 120, 110);  // the edge is inside
    EXPECT_TRUE(b->overImage->isVisible);
    touch(eng::TouchPhase::Ended, 200, 200);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(b->defaultImage->isVisible);
    EXPECT_FALSE(b->overImage->isVisible);
    // A release outside must also give up the touch focus, or later touches would still go to this
    // button.
    EXPECT_FALSE(eng::stage().focus());
    // The callback's answer is the button's answer.
    o.onPress = [](eng::TouchEvent&) { return false; };
    auto quiet = ui::newButton(o);
    // The first button is still on the stage at 100, so the new one moves clear of it before being
    // touched.
    quiet->x = 200;
    EXPECT_FALSE(touch(eng::TouchPhase::Began, 200, 100));
    touch(eng::TouchPhase::Ended, 200, 100);
    EXPECT_FALSE(ui::newButton(ui::ButtonOptions{})) << "no rest picture, no button";
}

TEST_F(Widgets, CaptionShadowOutlineAndText) {
    ui::ButtonOptions o;
    o.defaultSrc = "rest.png";
    o.text = "Hi";
    o.size = 12;
    o.offset = 4;
    o.textColor = {0.5f, 0.25f, 1, 1};
    auto b = ui::newButton(o);
    ASSERT_EQ(b->caption.size(), 10u);
    // The text sits at (0, offset), here (0, 4), and comes last. The shadow comes first, 3 right
    // and 2 down of it at (3, 6); the eight between go round the text at a distance of one unit
    // per axis.
    const double pos[10][2] = {{3, 6}, {1, 5}, {1, 4}, {1, 3}, {0, 3}, {-1, 3}, {-1, 4}, {-1, 5}, {0, 5}, {0, 4}};
    for (size_t i = 0; i < 10; ++i) {
        auto& t = b->caption[i];
        EXPECT_EQ(t->x, pos[i][0]) << i;
        EXPECT_EQ(t->y, pos[i][1]) << i;
        // Size 12 becomes 24 and is scaled by 0.5, so it shows at the size asked for.
        EXPECT_EQ(t->size(), 24) << "drawn at twice the size";
        EXPECT_EQ(t->xScale, 0.5);
        EXPECT_EQ(t->fill, (i < 9 ? eng::Color{0, 0, 0, 1} : eng::Color{0.5f, 0.25f, 1, 1})) << i;
    }
    EXPECT_EQ(b->caption.back().get(), b->children().back().get()) << "the text on top";
    // The copied list keeps hold of the old texts, since setText fills the caption with new
    // objects.
    auto old = b->caption;
    b->setText("Bye");
    for (auto& t : old) EXPECT_TRUE(t->removed());
    EXPECT_EQ(b->caption.back()->text(), "Bye");
    // Any outline value, false too, leaves the eight copies out; the default colour is white.
    o.outline = Value(false);
    o.textColor = {255, 255, 255, 255};
    auto plain = ui::newButton(o);
    // Only shadow and text remain, so index 1 is the text. Its components of 255 come out as 1.
    ASSERT_EQ(plain->caption.size(), 2u);
    EXPECT_EQ(plain->caption[1]->fill, (eng::Color{1, 1, 1, 1}));
}

TEST_F(Widgets, LabelsAlignInTheirBox) {
    auto empty = ui::newLabel({});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->num_children(), 0u);
    ui::LabelOptions no_text;
    no_text.bounds = std::vector<double>{0, 0, 100, 20};
    EXPECT_FALSE(ui::newLabel(no_text)) << "bounds without text";
    for (const char* align : {"left", "right", "center", "middle"}) {
        ui::LabelOptions o;
        // Bounds are x, y, width and height: the box runs from 10 to 210 across, with its centre
        // at 110 and its top at 50.
        o.bounds = std::vector<double>{10, 50, 200, 30};
        o.text = "Label";
        o.align = align;
        auto l = ui::newLabel(o);
        ASSERT_TRUE(l);
        auto b = l->labelText->content_bounds();
        EXPECT_NEAR(b.yMin, 50, 1e-9) << align;
        // As a std::string the name is compared by its characters, not by pointer.
        const std::string a = align;
        if (a == "left")
            EXPECT_NEAR(b.xMin, 10, 1e-9);
        else if (a == "right")
            EXPECT_NEAR(b.xMax, 210, 1e-9);
        else
            EXPECT_NEAR((b.xMin + b.xMax) / 2, 110, 1e-9) << align;
        const double y = l->labelText->y;
        l->setText("A much longer label");
        b = l->labelText->content_bounds();
        if (a == "right") {
            EXPECT_NEAR(b.xMax, 210, 1e-9);
        }
        EXPECT_EQ(l->labelText->y, y) << "the height stays";
        // An absent text leaves the current one in place.
        l->setText(std::nullopt);
        EXPECT_EQ(l->labelText->text(), "A much longer label");
        l->setFillColor(0.5, std::nullopt, 0, std::nullopt);
        EXPECT_EQ(l->labelText->fill, (eng::Color{0.5f, 1, 0, 1}));
    }
}

TEST_F(Widgets, TwoQuickRipplesRunSideBySide) {
    auto count = [](const char* name) {
        size_t n = 0;
        for (auto& c : eng::stage().children())
            if (c->name == name) ++n;
        return n;
    };
    // The first ripple takes the default place, size and colour; the second brings its own, so the
    // two can be told apart.
    touch_module::start();
    eng::rt().advance(20);
    touch_module::start(50, 60, 40, std::array<double, 3>{0, 0, 1});
    EXPECT_EQ(count("ripple_disc"), 2u);
    eng::rt().advance(1);
    EXPECT_EQ(count("ripple_ring"), 2u) << "first ring of each";
    eng::rt().advance(60);
    EXPECT_EQ(count("ripple_ring"), 4u);
    // Rings and discs hang directly on the stage, not under one another, and a ring is only a
    // stroke around a transparent fill.
    for (auto& c : eng::stage().children()) {
        EXPECT_EQ(c->parent(), &eng::stage());
        if (c->name == "ripple_ring") {
            EXPECT_EQ(c->strokeWidth, 5);
            EXPECT_EQ(c->fill.a, 0);
        }
    }
    auto disc = eng::stage().children()[0];
    EXPECT_EQ(disc->x, 160);
    EXPECT_EQ(disc->y, 240);
    EXPECT_EQ(disc->fill, (eng::Color{1, float(130.0 / 255.0), 1, 1}));
    EXPECT_EQ(disc->width(), 30);
    // The clock goes from 81 to 481 ms: the rings are gone but both discs remain. At 681 ms
    // nothing may be left behind.
    eng::rt().advance(400);
    EXPECT_EQ(count("ripple_ring"), 0u);
    EXPECT_EQ(count("ripple_disc"), 2u);
    eng::rt().advance(200);
    EXPECT_EQ(eng::stage().num_children(), 0u);
}

}  // namespace
