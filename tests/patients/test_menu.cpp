// The title scene on the virtual clock: its items by settings, Start and the pet circle leading to
// the reception once, the music toggle and the session, the back key.
#include <gtest/gtest.h>

#include "engine/scene.hpp"
#include "engine/stage.hpp"
#include "engine/text.hpp"
#include "engine/widgets.hpp"
#include "frame/globals.hpp"
#include "frame/main.hpp"
#include "frame/toggle.hpp"
#include "frame/utils.hpp"
#include "patients/menu.hpp"
#include "services/lib_crosspromo_v3.hpp"
#include "tests/support/runtime.hpp"

namespace {

struct Title : support::RuntimeTest {
    // Counts how often the reception is created, which tells a single change of scene from a
    // doubled one.
    int entered = 0;
    void start(const std::string& target = "calvina") {
        fresh({});
        // Both scenes are registered before main_load, because that call leads on to the title.
        menu::register_scene();
        // An empty reception that only counts its creation, so the title is tested without the
        // real one. It writes through a pointer into the fixture.
        struct Probe : eng::Scene {
            int* n;
            explicit Probe(int* n) : n(n) {}
            void create(eng::Group&) override { ++*n; }
        };
        eng::scenes().register_scene("scene_reception", [this] { return std::make_shared<Probe>(&entered); });
        frame::MainOptions o;
        o.target = target;
        frame::main_load(o);
        // Gives the load and the first change of scene time to finish before a test looks at the
        // items.
        eng::rt().advance(1000);
    }
    // Answers null both for an unknown key and when no title is up, so a check that an item is
    // absent means something only beside one that finds an item.
    eng::Obj item(const std::string& k) {
        auto m = menu::current();
        auto* it = m ? m->items.find(k) : nullptr;
        return it ? it->display() : nullptr;
    }
    // Presses and lets go in the middle of the object without moving the clock, so two taps in a
    // row fall in the same instant. The object must not be null.
    void tap(const eng::Obj& o) {
        auto b = o->content_bounds();
        double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        eng::stage().touch(eng::TouchPhase::Began, x, y);
        eng::stage().touch(eng::TouchPhase::Ended, x, y);
    }
};

TEST_F(Title, ItemsOnThePremiumTarget) {
    start();
    ASSERT_EQ(eng::scenes().current_name(), "menu");
    for (const char* k : {"background", "crosspromo_bg", "button_start", "button_start_pet", "button_music", "version",
                          "crosspromo_txt"})
        EXPECT_TRUE(item(k)) << k;
    EXPECT_FALSE(item("privacy"));
    EXPECT_FALSE(item("crosspromo"));
    auto t = std::dynamic_pointer_cast<eng::TextObject>(item("version"));
    ASSERT_TRUE(t);
    // The last letter follows the target: c for calvina here, p for play in the next test.
    EXPECT_EQ(menu::version_text(), "1.34.c");
    EXPECT_TRUE(menu::current()->buttons_enabled);
}

TEST_F(Title, PrivacyButtonWhereTheSettingsKeepIt) {
    start("play");
    EXPECT_TRUE(item("privacy"));
    EXPECT_EQ(menu::version_text(), "1.34.p");
}

TEST_F(Title, TheCrossPromotionButtonWhereTheSettingsKeepIt) {
    struct Case {
        const char* target;
        bool full_version;
        bool button;
    };
    // Only play and itunes have the button, and the full version takes it away from play as well.
    for (const Case& c : {Case{"calvina", false, false}, Case{"play", false, true}, Case{"itunes", false, true},
                          Case{"amazon", false, false}, Case{"windows", false, false}, Case{"play", true, false}}) {
        SCOPED_TRACE(std::string(c.target) + (c.full_version ? " full version" : ""));
        // Repeats the steps of start(), which has no way to pass settings overrides. Each case
        // needs a fresh runtime so that nothing carries over from the one before.
        fresh({});
        menu::register_scene();
        struct Away : eng::Scene {};
        eng::scenes().register_scene("scene_reception", [] { return std::make_shared<Away>(); });
        frame::MainOptions o;
        o.target = c.target;
        o.settings_overrides = {{"full_version", c.full_version}, {"disable_remote_config", true}};
        frame::main_load(o);
        eng::rt().advance(1000);
        EXPECT_EQ(bool(item("crosspromo")), c.button);
        // Loading and showing are separate: amazon and windows load the module and still get no
        // button.
        EXPECT_EQ(lib_crosspromo_v3::loaded(), std::string(c.target) != "calvina") << "loaded unless hidden";
        auto layer = menu::current()->layers.find("crosspromo");
        ASSERT_TRUE(layer);
        EXPECT_TRUE(layer->get()->children().empty()) << "the crosspromo layer stays empty";
        if (!c.button) continue;
        EXPECT_EQ(item("crosspromo")->parent(), menu::current()->layers.find("interface")->get().get());
        EXPECT_FALSE(item("crosspromo")->isVisible) << "hidden until the remote configuration says so";
        // Leaving the title ends an open panel with it.
        auto panel = lib_crosspromo_v3::new_crosspromo();
        eng::scenes().go_to("scene_reception", "fade", 300);
        eng::rt().advance(1000);
        EXPECT_FALSE(lib_crosspromo_v3::state().crosspromo_obj);
        EXPECT_FALSE(panel->view->parent());
        // A listener left behind would go on answering for a button that no longer exists.
        EXPECT_EQ(eng::rt().events.count("remote_config_event"), 0u) << "the button went with the title";
    }
}

TEST_F(Title, StartAndThePetLeadToTheReceptionOnce) {
    start();
    auto startb = item("button_start");
    // The first tap switches the buttons off, so the second, with no time between them, can't
    // start another change of scene.
    tap(item("button_start_pet"));
    tap(startb);  // within the same press: nothing more
    EXPECT_FALSE(menu::current()->buttons_enabled);
    eng::rt().advance(150);
    // Start bounces although it was the tap on the pet circle that counted.
    EXPECT_NE(startb->xScale, 1.0);  // the press bounce
    eng::rt().advance(400);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(eng::scenes().current_name(), "scene_reception");
    // A second change of scene would have come through by now and raised the count to 2.
    eng::rt().advance(1000);
    EXPECT_EQ(entered, 1);
}

TEST_F(Title, MusicToggleSwitchesTheMusicAndTheSession) {
    start();
    auto music = std::dynamic_pointer_cast<toggle::Toggle>(item("button_music"));
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->state);
    tap(music);
    eng::rt().advance(500);
    EXPECT_FALSE(music->state);
    // The fallback is true, so a missing entry fails here: the toggle has to store false. The next
    // check reads the saved file for the same reason.
    EXPECT_FALSE(frame::session()["music"].as_bool(true));
    EXPECT_FALSE(utils::loadTable("session.dat")["music"].as_bool(true));
}

TEST_F(Title, BackKeyChangesNothing) {
    start();
    // Sent straight to the key listener, then given a second in which a change of scene would
    // show.
    frame::main_key_listener({"q", eng::KeyPhase::Down});
    eng::rt().advance(1000);
    EXPECT_EQ(eng::scenes().current_name(), "menu");
}

}  // namespace
