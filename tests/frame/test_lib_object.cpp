// The composite object: what it owns, how it lets go of it (destroy, destroy_item), pause, its
// own sound, layers and groups, image definitions, and the loading dots.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio.hpp"
#include "engine/paint.hpp"
#include "engine/runtime.hpp"
#include "engine/sprite.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"
#include "frame/globals.hpp"
#include "frame/lib_loading.hpp"
#include "frame/lib_object.hpp"
#include "frame/settings.hpp"
#include "frame/sounds.hpp"
#include "frame/ui_effects.hpp"
#include "tests/support/runtime.hpp"

using eng::Value;
using lib_object::Object;
using lib_object::ObjectPtr;

namespace {

namespace fs = std::filesystem;

// Builds the options for play_sound. Loops of 0 asks for no repeat and -1 for an endless sound. An
// empty volume leaves the level to play_sound: germ_jump_2 played without options comes out at
// 0.3, while so(0, 0.5) gives 0.5.
lib_object::SoundOptions so(int loops, std::optional<double> volume = std::nullopt,
                            std::function<void()> callback = {}) {
    lib_object::SoundOptions o;
    o.loops = loops;
    o.volume = volume;
    o.callback = std::move(callback);
    return o;
}

// The tests compare timer and tween totals for the whole runtime, not for one object, so every
// test begins with fresh() and depends on nothing being left running from an earlier one.
struct CompositeObject : support::RuntimeTest {
    void SetUp() override {
        support::RuntimeOptions o = support::play_options();
        o.music = true;
        fresh(o);
    }
    // Keeps just the play events, so that other entries in the audio log cannot upset the counts.
    // Callers pass in take_log(), which has to empty the log: the tests expect to see only what
    // was played since the last call.
    static std::vector<Value> plays(const std::vector<Value>& log) {
        std::vector<Value> out;
        for (const auto& e : log)
            if (e["event"].as_text() == "play") out.push_back(e);
        return out;
    }
    // Looks for a built art file under the resource root, so that tests which load real images can
    // skip themselves where the art was not built.
    static bool res_has(const std::string& file) { return fs::exists(eng::stage().resource_root() + "/" + file); }
};

// A Container needs the leading flag and both sizes. The rows take away one of the three at a
// time, and each time the object falls back to a plain Group, as it does with default options.
TEST_F(CompositeObject, ContainerOnlyWithBothSizes) {
    struct Case {
        lib_object::Options o;
        eng::DisplayObject::Kind kind;
    } cases[] = {
        {{true, 100, 50}, eng::DisplayObject::Kind::Container},
        {{true, 100, std::nullopt}, eng::DisplayObject::Kind::Group},
        {{true, std::nullopt, 50}, eng::DisplayObject::Kind::Group},
        {{false, 100, 50}, eng::DisplayObject::Kind::Group},
        {{}, eng::DisplayObject::Kind::Group},
    };
    for (const auto& c : cases) {
        auto obj = lib_object::new_object(c.o);
        EXPECT_EQ(obj->view->kind(), c.kind);
        EXPECT_EQ(obj->view->parent(), &eng::stage()) << "a new object stands on the stage";
        EXPECT_TRUE(obj->items.empty() && obj->groups.empty() && obj->layers.empty());
        EXPECT_EQ(obj->sound_channel, 0);
    }
}

// Gives the object one of each thing it can own: unnamed and named timers and tweens, a plain item
// with its own timer, a nested object, a layer, and a group with its own tween. One destroy must
// release them all.
TEST_F(CompositeObject, DestroyTwiceRunsTheHookTwiceAndReleasesOnce) {
    auto obj = lib_object::new_object();
    int hooks = 0, nested_hooks = 0;
    obj->on_destroy = [&](Object&) { ++hooks; };
    bool fired = false;
    // The unnamed slot behind timer() and the named timers table are separate places, so destroy
    // has to clear both. The same goes for transition() and transitions below.
    obj->timer() = eng::rt().timers.after(100, [&] { fired = true; });
    obj->timers["later"] = eng::rt().timers.after(100, [&] { fired = true; });
    obj->transition() = eng::tween::to(obj->view, {{"x", 100}}, 500);
    obj->transitions["fade"] = eng::tween::to(obj->view, {{"alpha", 0}}, 500);
    auto rect = eng::new_rect(0, 0, 10, 10, obj->view.get());
    obj->items["rect"] = rect;
    // This timer hangs on the item and not on the object, so it is cancelled only if destroy goes
    // down into the slots of its items.
    rect->timer_slots["timer"] = eng::rt().timers.after(100, [&] { fired = true; });
    auto nested = lib_object::new_object();
    nested->on_destroy = [&](Object&) { ++nested_hooks; };
    // The nested object can be reached in two ways, through the view it is inserted into and
    // through the items table. Its hook must still run just once.
    obj->insert(nested);
    obj->items["nested"] = nested;
    auto layer = obj->add_layer("front");
    auto group = obj->add_group("parts", "front");
    group->tween_slots["transition"] = eng::tween::to(group, {{"y", 50}}, 500);
    // Puts something in data first, so that finding it nil after destroy shows that it was cleared
    // and not merely never used.
    obj->data.set("kept", 1);

    obj->destroy();
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(nested_hooks, 1);
    // Three timers and three tweens were started above. These totals cover the whole runtime, so
    // zero means that those held by the rect and the group are gone as well.
    EXPECT_EQ(eng::rt().timers.count(), 0u);
    EXPECT_EQ(eng::tween::tween_count(), 0u);
    EXPECT_TRUE(obj->view->removed() && rect->removed() && layer->removed() && group->removed());
    EXPECT_TRUE(nested->destroyed());
    EXPECT_TRUE(obj->items.empty() && obj->groups.empty() && obj->layers.empty());
    EXPECT_TRUE(obj->data.is_nil() && obj->params.is_nil() && obj->channels.is_nil());

    // The hook itself survives the first destroy, so code placed in on_destroy must bear being run
    // again. The items table is already empty by now, which is why the nested hook is not reached
    // a second time.
    obj->destroy();
    EXPECT_EQ(hooks, 2) << "the hook runs on every call";
    EXPECT_EQ(nested_hooks, 1) << "parts are released once";
    // 600 ms goes past the 100 ms timers and the 500 ms tweens, so a timer that had been missed
    // would set fired here.
    eng::rt().advance(600);
    EXPECT_FALSE(fired);
    // After destroy the object answers nothing.
    EXPECT_EQ(obj->add_layer("again"), nullptr);
    // Callers that may run after destroy must check for null, since no group is made. The pause
    // below is ignored too, and is_paused stays false.
    EXPECT_EQ(obj->add_group("again"), nullptr);
    obj->pause(true);
    EXPECT_FALSE(obj->is_paused);
}

// A callback that outlives its object: a touch listener on a plain rect, held elsewhere, and a
// timer nobody cancels. They reach the object while it lives and stay silent once it is destroyed
// or freed, answering the empty result.
TEST_F(CompositeObject, LaterCallbacksReachTheObjectOnlyWhileItLives) {
    // A derived type, to show that later() hands the callback the object as its own type, with
    // heard in reach and no cast.
    struct Counter : Object {
        int heard = 0;
    };
    auto obj = lib_object::new_object<Counter>();
    auto pad = eng::new_rect(0, 0, 10, 10);
    // The wrapped callback takes the object first and then the arguments of the call itself. Its
    // return value says whether the touch is claimed: here Began is claimed and Ended is only
    // counted.
    pad->add_touch_listener(obj->later([](Counter& c, eng::TouchEvent& e) {
        ++c.heard;
        return e.phase == eng::TouchPhase::Began;
    }));
    // The wrappers also carry results back. Once the object is gone they return the empty value of
    // their result type, 0 for the int and null for the pointer, without running the body.
    std::function<int()> count = obj->later([](Counter& c) { return c.heard; });
    std::function<ObjectPtr()> me = obj->later([](Counter& c) { return c.handle(); });

    // The pad is 10 by 10 and centred on its position, so a touch at 0,0 lands on it.
    EXPECT_TRUE(eng::stage().touch(eng::TouchPhase::Began, 0, 0));
    EXPECT_FALSE(eng::stage().touch(eng::TouchPhase::Ended, 0, 0)) << "heard, not claimed";
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(me(), obj);

    // The pad is neither in items nor inside the view, so destroy leaves it and its listener
    // alone. The touch still arrives there, and it is the wrapper that answers false. heard stays
    // at 2 because the body no longer runs, although obj still holds the memory.
    obj->destroy();
    EXPECT_FALSE(eng::stage().touch(eng::TouchPhase::Began, 0, 0)) << "a destroyed object claims nothing";
    EXPECT_EQ(obj->heard, 2);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(me(), nullptr);

    auto other = lib_object::new_object<Counter>();
    int fired = 0;
    // This timer is kept in none of the object's slots, so nothing cancels it and it does come due
    // at 100 ms. The wrapper must then find out for itself that its object is gone.
    eng::rt().timers.after(100, other->later([&](Counter&) { ++fired; }));
    // The weak pointer expires as soon as other lets go, which shows that the wrapper waiting in
    // the timer does not keep the object alive. If it did, a forgotten timer would hold on to its
    // object.
    std::weak_ptr<Counter> gone = other;
    other.reset();
    EXPECT_TRUE(gone.expired());
    eng::rt().advance(200);
    EXPECT_EQ(fired, 0) << "a freed object is never reached";
}

TEST_F(CompositeObject, DestroyItemStopsThePressBounceFirst) {
    auto obj = lib_object::new_object();
    auto button = eng::new_rect(0, 0, 40, 40, obj->view.get());
    // Storing a part under a key also sets its name, and view->find() looks it up by that name.
    obj->items["button"] = button;
    EXPECT_EQ(button->name, "button") << "items carry their key as their name";
    EXPECT_EQ(obj->view->find("button"), button);
    ui_effects::bounce(button, ui_effects::waiting_pulse(0));  // a looping pulse under "bounce"
    // Lets the pulse move the scale away from 1. Without the check below, the later test for a
    // scale of 1 could pass with no bounce having run at all.
    eng::rt().advance(60);
    ASSERT_NE(button->xScale, 1.0);
    // Stopping the bounce puts both scales back to 1, and the item is removed and its key erased.
    // The local pointer keeps the button alive, so its final state can still be read.
    obj->destroy_item("button");
    EXPECT_EQ(button->xScale, 1.0);
    EXPECT_EQ(button->yScale, 1.0);
    EXPECT_TRUE(button->removed());
    EXPECT_FALSE(obj->items.has("button"));
    EXPECT_EQ(eng::tween::tween_count(), 0u);
    obj->destroy_item("button");  // nothing there any more
    obj->destroy_item("never");
}

// Items may hold whole objects as well as plain display objects. Such an item must go through its
// virtual destroy, or the clean-up of a derived type would be skipped.
TEST_F(CompositeObject, NestedObjectsAreDestroyedThroughTheirOwnDestroy) {
    struct Prop : Object {
        int destroyed_calls = 0;
        // An override has to call Object::destroy itself, since that is what releases the view and
        // the parts.
        void destroy() override {
            ++destroyed_calls;
            Object::destroy();
        }
    };
    auto owner = lib_object::new_object();
    auto prop = lib_object::new_object<Prop>();
    owner->insert(prop);
    // For an object, the key becomes the name of its view. The entry remembers the object, so
    // as<Prop>() gives back the same pointer and not just the view.
    owner->items["germ"] = prop;
    EXPECT_EQ(prop->view->name, "germ");
    EXPECT_EQ(owner->items["germ"].as<Prop>(), prop);
    // A prop that takes itself out of its owner's table while the owner is destroyed.
    prop->on_destroy = [&](Object&) { owner->items.erase("germ"); };
    // The hook erases an entry from the very table that destroy is emptying. The release must cope
    // with entries that vanish on the way and still call destroy on the prop exactly once.
    owner->destroy();
    EXPECT_EQ(prop->destroyed_calls, 1);
    EXPECT_TRUE(prop->view->removed());
}

// play_sound returns what the sound_channel slot holds after the call, not whether this call
// started anything. A non-zero result is therefore no proof that the named sound is playing.
TEST_F(CompositeObject, PlaySoundResultFollowsTheSlot) {
    auto obj = lib_object::new_object();
    auto& a = eng::audio();
    EXPECT_EQ(obj->play_sound("no_such_sound"), 0) << "nothing for an object that never played";
    int ch = obj->play_sound("germ_jump_2");
    ASSERT_GT(ch, 2) << "the two reserved channels are never chosen";
    auto log = plays(a.take_log());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["key"].as_text(), "germ_jump_2");
    EXPECT_DOUBLE_EQ(log[0]["volume"].as_number(), 0.3);
    EXPECT_EQ(obj->play_sound("no_such_sound"), ch) << "the slot's earlier value";

    // The rows cover sound switched off and a name that does not exist. In both cases nothing is
    // played and the slot is left as it was.
    struct Case {
        bool sound;
        std::string name;
        bool plays;
    } cases[] = {{false, "tick", false}, {true, "tick", true}, {false, "bush", false}, {true, "nope", false}};
    for (const auto& c : cases) {
        frame::session().set("sound", c.sound);  // read at each call
        // No time passes in this loop, so no completion empties the slot. The first row returns
        // the channel of germ_jump_2, the second puts the channel of tick in its place, and the
        // last two return that one again.
        int before = obj->sound_channel;
        int got = obj->play_sound(c.name, so(0, 0.5));
        auto p = plays(a.take_log());
        EXPECT_EQ(p.size(), c.plays ? 1u : 0u) << c.name << " sound=" << c.sound;
        if (c.plays) {
            EXPECT_EQ(got, p[0]["channel"].as_int());
            EXPECT_DOUBLE_EQ(p[0]["volume"].as_number(), 0.5);
        } else {
            EXPECT_EQ(got, before);
        }
    }
}

TEST_F(CompositeObject, EndlessSoundCancelledThenTheCompletionRuns) {
    auto obj = lib_object::new_object();
    int called = 0;
    int ch = obj->play_sound("ear_ambient", so(-1, std::nullopt, [&] { ++called; }));
    ASSERT_GT(ch, 0);
    // Moves the clock on by five seconds to show that the loop goes on by itself. From here only
    // the cancel ends it.
    eng::rt().advance(5000);
    EXPECT_TRUE(eng::audio().is_playing(ch)) << "loops -1 plays on";
    // The slot is emptied and the channel freed at once, but the callback waits for the runtime to
    // advance. Code that cancels a sound must not expect its callback to have run when
    // cancel_sound returns.
    obj->cancel_sound();
    EXPECT_EQ(obj->sound_channel, 0);
    EXPECT_FALSE(eng::audio().is_busy(ch));
    EXPECT_EQ(called, 0) << "completions come on a later turn";
    eng::rt().advance(20);
    EXPECT_EQ(called, 1);
}

// Guards against a late completion wiping the slot of a newer sound. Cancelling during a fade sets
// the slot to 0 at once, while the completion of the old sound is still to come and would
// otherwise clear whatever has been put there since.
TEST_F(CompositeObject, FadeThenCancelLeavesTheNextSoundInTheSlotOnce) {
    auto obj = lib_object::new_object();
    obj->play_sound("ear_ambient", so(-1));
    obj->fade_sound(500);
    EXPECT_TRUE(obj->sound_fading);
    obj->cancel_sound();
    EXPECT_EQ(obj->sound_channel, 0);
    // The mark tells the pending completion to leave the slot alone. It holds for one completion
    // only, so it has to be down again once that has come.
    EXPECT_TRUE(obj->dont_nil_channel);
    // The new sound takes the slot before the old completion arrives, which is the order that
    // makes the mark necessary.
    int second = obj->play_sound("ultrasound", so(-1));
    ASSERT_GT(second, 0);
    eng::rt().advance(20);  // the first sound's completion
    EXPECT_EQ(obj->sound_channel, second);
    EXPECT_FALSE(obj->dont_nil_channel);
    EXPECT_FALSE(obj->sound_fading);
    // Without the mark, a completion clears the slot even when it names a later sound.
    int third = obj->play_sound("tick");
    // The slot now holds the channel of the third sound, so cancel_sound would no longer reach the
    // second. It is stopped by its own channel number instead.
    eng::audio().stop(second);
    eng::rt().advance(20);
    EXPECT_EQ(obj->sound_channel, 0);
    EXPECT_GT(third, 0);
}

// The callback of a sound must still run when its object has been destroyed and its owner has
// dropped it. The pending completion therefore holds the object, and lets go after calling back.
TEST_F(CompositeObject, DestroyedObjectStaysAliveForItsSoundCompletion) {
    int called = 0;
    std::weak_ptr<Object> weak;
    {
        auto obj = lib_object::new_object();
        weak = obj;
        obj->play_sound("ear_ambient", so(-1, std::nullopt, [&] { ++called; }));
        obj->destroy();
    }
    // The inner scope has given up the last handle of the test, so whatever still keeps the object
    // alive is the completion itself.
    EXPECT_FALSE(weak.expired()) << "the completion still holds it";
    eng::rt().advance(20);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(weak.expired());
}

// Pausing has to reach the tweens, timers and sound of the object itself and also those in the
// slots of its items and groups. The set-up puts a tween on an item and a timer on a group to
// cover the last two.
TEST_F(CompositeObject, PauseOnlyWhenTheStateChanges) {
    auto obj = lib_object::new_object();
    int hooks = 0;
    // The hook runs for pausing and for resuming alike, so one full round counts two.
    obj->on_pause = [&](Object&, bool) { ++hooks; };
    obj->transition() = eng::tween::to(obj->view, {{"x", 100}}, 1000);
    obj->timers["t"] = eng::rt().timers.after(1000, [] {});
    int ch = obj->play_sound("ear_ambient", so(-1));
    auto part = eng::new_rect(0, 0, 5, 5, obj->view.get());
    obj->items["part"] = part;
    part->tween_slots["transition"] = eng::tween::to(part, {{"y", 10}}, 1000);
    auto group = obj->add_group("g");
    group->timer_slots["timer"] = eng::rt().timers.after(1000, [] {});

    obj->pause(false);
    EXPECT_EQ(hooks, 0) << "resuming a running object does nothing";
    obj->pause(true);
    // The repeated call must not run the hook again. Pausing is a plain on or off state and is not
    // counted, so a single pause(false) below is enough to resume.
    obj->pause(true);
    EXPECT_EQ(hooks, 1);
    EXPECT_TRUE(obj->is_paused);
    EXPECT_TRUE(eng::tween::tween_paused(obj->transition()));
    EXPECT_TRUE(eng::rt().timers.paused(obj->timers["t"]));
    EXPECT_TRUE(eng::audio().is_paused(ch));
    EXPECT_TRUE(eng::tween::tween_paused(part->tween_slots["transition"]));
    EXPECT_TRUE(eng::rt().timers.paused(group->timer_slots["timer"]));
    obj->pause(false);
    EXPECT_EQ(hooks, 2);
    EXPECT_FALSE(eng::tween::tween_paused(obj->transition()));
    EXPECT_TRUE(eng::audio().is_playing(ch));
    EXPECT_FALSE(eng::rt().timers.paused(group->timer_slots["timer"]));
}

// The flag sits on the nested object, and the pause of its owner passes that object by. Its
// sibling without the flag is paused along with the owner.
TEST_F(CompositeObject, IgnorePauseKeepsNestedObjectsRunning) {
    auto obj = lib_object::new_object();
    auto kept = lib_object::new_object();
    auto paused = lib_object::new_object();
    kept->ignore_pause = true;
    for (auto& [key, n] : {std::pair{"kept", kept}, std::pair{"paused", paused}}) {
        obj->insert(n);
        obj->items[key] = n;
        n->transition() = eng::tween::to(n->view, {{"x", 100}}, 1000);
    }
    obj->pause(true);
    EXPECT_FALSE(kept->is_paused);
    EXPECT_FALSE(eng::tween::tween_paused(kept->transition()));
    EXPECT_TRUE(paused->is_paused);
    EXPECT_TRUE(eng::tween::tween_paused(paused->transition()));
}

TEST_F(CompositeObject, GroupsMoveBetweenExistingLayersOnly) {
    auto obj = lib_object::new_object();
    EXPECT_EQ(obj->add_layer(""), nullptr);
    EXPECT_EQ(obj->add_group(""), nullptr);
    // A new group creates the layer it names if there is none. An existing group does not: asking
    // for a missing layer then leaves both the group and the layers unchanged, as the second call
    // shows.
    auto g = obj->add_group("tools", "front");
    ASSERT_TRUE(obj->layers.has("front")) << "the missing layer is made first";
    auto front = obj->layers["front"].get();
    EXPECT_EQ(g->parent(), front.get());
    EXPECT_EQ(front->name, "front");
    EXPECT_EQ(g->name, "tools");
    EXPECT_EQ(obj->add_group("tools", "back"), g);
    EXPECT_EQ(g->parent(), front.get()) << "no layer \"back\": the group stays";
    EXPECT_FALSE(obj->layers.has("back"));
    auto back = obj->add_layer("back");
    // Children count from 0, so front is child 0 and back is child 1. The later layer comes after
    // the earlier one.
    EXPECT_EQ(obj->view->child(1), back) << "layers stack in the order they were added";
    // The same call as before now moves the group, because back exists. It is still the same group
    // that comes back, not a new one.
    EXPECT_EQ(obj->add_group("tools", "back"), g);
    EXPECT_EQ(g->parent(), back.get());
    // With no layer named, the group goes straight into the view.
    auto plain = obj->add_group("plain");
    EXPECT_EQ(plain->parent(), obj->view.get());
    // Adding a layer under a name already in use returns the existing one, so what it holds is
    // kept.
    EXPECT_EQ(obj->add_layer("front"), front);
}

TEST_F(CompositeObject, ReplaceableMethods) {
    auto obj = lib_object::new_object();
    obj->set_scale(2);
    EXPECT_EQ(obj->view->xScale, 2);
    // Without an argument the scale is 1, which undoes the 2 set before.
    obj->set_scale();
    EXPECT_EQ(obj->view->yScale, 1);
    // A replacement takes over the whole call. This one sets only xScale, and negated, so
    // set_scale(3) gives -3.
    obj->set_scale_fn = [](Object& o, double s) { o.view->xScale = -s; };
    obj->set_scale(3);
    EXPECT_EQ(obj->view->xScale, -3);
    int built = 0;
    // A replacement can still use the normal builder through the free function
    // lib_object::add_image. Calling obj->add_image here instead would come straight back to this
    // function.
    obj->add_image_fn = [&](const Value& def, eng::Group* parent) {
        ++built;
        return lib_object::add_image(def, parent);
    };
    auto img = obj->add_image(Value::record({{"shape", "newCircle"}, {"shape_params", Value::list({0, 0, 5})}}),
                              obj->view.get());
    EXPECT_EQ(built, 1);
    ASSERT_TRUE(img.object);
    EXPECT_EQ(img.object->kind(), eng::DisplayObject::Kind::Circle);
}

TEST_F(CompositeObject, ImageDefinitions) {
    auto obj = lib_object::new_object();
    // The order of the steps decides the result. scale sets both axes to 2, scale_y then makes the
    // vertical one 3, and xScale in params comes last and makes the horizontal one 4. A key in
    // params that names a display property sets that property; others, like id and tool, end up in
    // fields.
    Value def = Value::record({{"shape", "newRect"},
                               {"shape_params", Value::list({0, 0, 20, 10})},
                               {"anchor_x", 0},
                               {"x", 5},
                               {"y", 6},
                               {"rotation", 30},
                               {"alpha", 0.5},
                               {"visible", false},
                               {"scale", 2},
                               {"scale_y", 3},
                               {"blend", "add"},
                               {"tint", Value::list({255, 0, 0})},
                               {"params", Value::record({{"id", 7}, {"xScale", 4}, {"tool", "tweezers"}})}});
    auto r = lib_object::add_image(def, obj->view.get());
    ASSERT_TRUE(r.object);
    const auto& o = *r.object;
    EXPECT_EQ(o.parent(), obj->view.get());
    EXPECT_EQ(o.anchorX, 0);
    // anchor_y is not in the definition, so the centre default of 0.5 stays.
    EXPECT_EQ(o.anchorY, 0.5);
    EXPECT_EQ(o.x, 5);
    EXPECT_EQ(o.y, 6);
    EXPECT_EQ(o.rotation, 30);
    EXPECT_EQ(o.alpha, 0.5);
    EXPECT_FALSE(o.isVisible);
    EXPECT_EQ(o.xScale, 4) << "params are copied last";
    EXPECT_EQ(o.yScale, 3);
    EXPECT_EQ(o.blendMode, eng::Blend::Add);
    // A tint is written on a scale of 0 to 255 and stored as 0 to 1, so 255,0,0 becomes 1,0,0. The
    // alpha here is 1, and the 0.5 from the definition stays in the object's own alpha.
    EXPECT_EQ(o.fill, (eng::Color{1, 0, 0, 1}));
    EXPECT_EQ(o.fields["id"].as_int(), 7);
    EXPECT_EQ(o.fields["tool"].as_text(), "tweezers");
    EXPECT_EQ(r.sheet, nullptr);

    // An unknown shape maker falls back to an image (none here).
    EXPECT_FALSE(lib_object::add_image(Value::record({{"shape", "newStar"}, {"image", "missing.png"}})).object);

    // The skip leaves the test at this point, so the checks above still count where no art was
    // built.
    if (!res_has("cross_v3/loading.png")) GTEST_SKIP() << "no built art";
    lib_object::SpriteData sd;
    // Two frames of 100 by 100 side by side, 104 apart: the first starts at 2 and the second at 2
    // + 104 = 106.
    sd.frames = {{2, 2, 100, 100}, {106, 2, 100, 100}};
    sd.content_w = 206;
    sd.content_h = 934;
    sd.sequences = {eng::SpriteSequence{"idle", 1, 2, {}, 200, 0}, eng::SpriteSequence{"other", 2, 1, {}, 0, 0}};
    // The frame data must be registered under a name before a definition can refer to it through
    // sprite_data.
    lib_object::register_sprite_data("test_sheet", sd);
    // A sprite starts to play as soon as it is made, with the sequence the definition names. The
    // no_autoplay key further down holds it still.
    auto s = lib_object::add_image(
        Value::record({{"sprite_data", "test_sheet"}, {"image", "cross_v3/loading.png"}, {"sequence", "other"}}));
    ASSERT_TRUE(s.object && s.sheet);
    auto sprite = std::dynamic_pointer_cast<eng::SpriteObject>(s.object);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->sequence(), "other");
    EXPECT_TRUE(sprite->is_playing());
    auto still = lib_object::add_image(
        Value::record({{"sprite_data", "test_sheet"}, {"image", "cross_v3/loading.png"}, {"no_autoplay", true}}));
    EXPECT_FALSE(std::dynamic_pointer_cast<eng::SpriteObject>(still.object)->is_playing());
    // A definition with a fill and a size gives an object painted with a repeating image. grid_x
    // is the number of tiles across, so 4 gives a scale of 1 / 4 = 0.25. grid_y is left out and
    // its scale stays 1, while offset_x is passed on as it is.
    auto fill = lib_object::add_image(
        Value::record({{"fill", Value::record({{"image", "cross_v3/loading.png"}, {"grid_x", 4}, {"offset_x", 0.5}})},
                       {"width", 100},
                       {"height", 50}}));
    ASSERT_TRUE(fill.object && fill.object->paint);
    EXPECT_TRUE(fill.object->paint->repeat);
    EXPECT_DOUBLE_EQ(fill.object->paint->scaleX, 0.25);
    EXPECT_DOUBLE_EQ(fill.object->paint->scaleY, 1);
    EXPECT_DOUBLE_EQ(fill.object->paint->x, 0.5);
}

TEST_F(CompositeObject, LoadingDotsCycle18FramesEvery720ms) {
    if (!res_has("cross_v3/loading.png")) GTEST_SKIP() << "no built art";
    auto dots = lib_loading::new_loading_dots(Value("anything"));
    auto sprite = dots->items["sprite"].as<eng::SpriteObject>();
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->parent(), dots->view.get());
    EXPECT_EQ(sprite->name, "sprite");
    EXPECT_DOUBLE_EQ(sprite->width(), 100);
    EXPECT_DOUBLE_EQ(sprite->height(), 100);
    EXPECT_EQ(sprite->sheet()->frames.size(), 18u);
    // The sheet has two columns and nine rows, 104 apart. Index 17 is column 1 of row 8, so x is 2
    // + 104 = 106 and y is 2 + 8 * 104 = 834.
    const auto& f18 = sprite->sheet()->frames[17];
    EXPECT_DOUBLE_EQ(f18.x, 106);
    EXPECT_DOUBLE_EQ(f18.y, 834);
    EXPECT_TRUE(sprite->is_playing());
    // 40 ms a frame: sample in the middle of each frame over two passes.
    eng::rt().advance(20);
    // Frames count from 1. k = 17 expects frame 18 and k = 18 expects frame 1 again, so the second
    // pass also checks that the cycle wraps without a gap or a repeated frame.
    for (int k = 0; k < 36; ++k) {
        EXPECT_EQ(sprite->frame(), k % 18 + 1) << "at " << eng::rt().now_ms();
        eng::rt().advance(40);
    }
    dots->destroy();
    EXPECT_TRUE(sprite->removed());
}

}  // namespace
