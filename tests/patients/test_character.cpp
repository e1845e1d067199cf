// The patient character: its layers and parts, eyes, mouths, blinking, healing methods and the
// head-only copy; and a contact sheet of all sixteen pets on a tall and a wide screen.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/audio.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/ui_effects.hpp"
#include "patients/lib_pets.hpp"
#include "tests/support/runtime.hpp"
#include "tests/support/shots.hpp"

using namespace lib_pets;
using patients::PatientRecord;

namespace {

// Pets are built from small patient records through new_character, then inspected: their display
// tree, mouth and eye state, timers, sounds and listeners. Most tests fill a record with record(),
// let the character build itself from it, and then drive it by its own methods, by stage touches
// or by advancing the runtime, so time passes only where a test moves it. The record is shared
// with the character, and some results, such as the throat germs, are read back from it. This
// fixture starts each test with a new runtime and the sound on; a second fixture, further down,
// opens screens of chosen sizes and checks screenshots of the pets.
struct CharacterTest : support::RuntimeTest {
    void SetUp() override {
        fresh({});
        frame::session() = eng::Value::record({{"sound", true}, {"music", false}});
    }
};

std::shared_ptr<PatientRecord> record(int id, int disease) {
    auto r = std::make_shared<PatientRecord>();
    r->id = id;
    r->disease_id = disease;
    return r;
}

// Gives the children in their order in the group, which is also the drawing order from bottom to
// top. Comparing the whole list therefore catches a missing part, an extra one and a wrong
// stacking at once.
std::vector<std::string> child_names(const eng::GroupPtr& g) {
    std::vector<std::string> out;
    for (auto& c : g->children()) out.push_back(c->name);
    return out;
}

// Taking the log also empties it, so each call counts only the plays since the call before. Events
// for other keys are thrown away with it, so two keys cannot be counted one after the other over
// the same stretch.
int plays_of(const std::string& key) {
    int n = 0;
    for (auto& e : eng::audio().take_log())
        if (e["event"].as_text() == "play" && e["key"].as_text() == key) ++n;
    return n;
}

TEST_F(CharacterTest, FullPetIsBuiltInItsLayersBottomToTop) {
    auto c = new_character(record(1, 5));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, "cat");
    EXPECT_EQ(child_names(c->view), (std::vector<std::string>{"back", "front", "overlay"}));
    EXPECT_EQ(child_names(c->layers["back"]),
              (std::vector<std::string>{"paw_hi5_arm", "head_shadow", "tail", "paw_left", "paw_right", "body"}));
    EXPECT_EQ(child_names(c->layers["front"]), (std::vector<std::string>{"head", "paw_hi5"}));
    EXPECT_EQ(child_names(c->groups["head"]),
              (std::vector<std::string>{"head", "eyebrows", "eye_left", "eye_right", "mouth"}));
    // The paws turn about their shoulders: the group stands at the paw's x, the paw at 0.
    EXPECT_DOUBLE_EQ(c->groups["paw_left"]->x, -13);
    EXPECT_DOUBLE_EQ(c->items["paw_left"]->x, 0);
    EXPECT_DOUBLE_EQ(c->items["paw_left"]->y, -7);
    EXPECT_DOUBLE_EQ(c->groups["paw_right"]->x, 15);
    // The anchor is a fraction of the picture's height: 168.0 / 173 is about 0.97, so the head
    // hangs from a point just above its lower edge. The .0 matters, because 168 / 173 in integers
    // would be 0.
    EXPECT_DOUBLE_EQ(c->items["head"]->anchorY, 168.0 / 173);
    EXPECT_DOUBLE_EQ(c->items["tail"]->y, 94);
    EXPECT_DOUBLE_EQ(c->items["eye_left"]->x, -36);
    EXPECT_DOUBLE_EQ(c->items["eye_right"]->y, -71);
    EXPECT_DOUBLE_EQ(c->items["mouth"]->y, -50);
    // The high-five paw and its arm are built with the pet and sit in the layers checked above,
    // but they start hidden.
    EXPECT_FALSE(c->items["paw_hi5"]->isVisible);
    EXPECT_FALSE(c->items["paw_hi5_arm"]->isVisible);
}

TEST_F(CharacterTest, HeadOnlyCopyHasNoBody) {
    // The full pet is built while head_only is still unset. The flag is read when a character is
    // built, so setting it afterwards on the shared record affects only the second one.
    auto r = record(13, 4);
    auto full = new_character(r);
    r->head_only = true;
    auto head = new_character(r);
    ASSERT_NE(head, nullptr);
    for (const char* k : {"body", "tail", "paw_left", "paw_right", "head_shadow", "paw_hi5_arm", "paw_hi5"})
        EXPECT_FALSE(head->items.has(k)) << k;
    EXPECT_FALSE(head->groups.has("paw_left"));
    // The back layer still exists in a head-only copy and is merely empty, so code that looks it
    // up needs no special case.
    EXPECT_TRUE(head->layers["back"]->num_children() == 0);
    EXPECT_EQ(child_names(head->groups["head"]), child_names(full->groups["head"]));
    // The same throat germs as the full pet, from the record.
    EXPECT_EQ(head->mouth_expression, std::optional<std::string>("sore_throat"));
    // Stops the test here if the record holds no germs, since the next line dereferences them.
    ASSERT_TRUE(r->throat_germs);
    EXPECT_EQ(r->throat_germs->size(), 2u);
}

// Each refusal has a single cause: the first record has a usable id and no disease, the others
// have a disease and an id outside 1 to 16. Both neighbours of the range, 0 and 17, are tried as
// well as the distant 99.
TEST_F(CharacterTest, MissingDiseaseOrPetGivesNothing) {
    auto none = std::make_shared<PatientRecord>();
    none->id = 3;
    EXPECT_EQ(new_character(none), nullptr);
    EXPECT_EQ(new_character(record(17, 1)), nullptr);
    EXPECT_EQ(new_character(record(0, 1)), nullptr);
    // Counted just before the last refused call, so the comparison shows whether that call alone
    // left a half-built group on the stage.
    size_t before = eng::stage().num_children();
    EXPECT_EQ(new_character(record(99, 1)), nullptr);
    EXPECT_EQ(eng::stage().num_children(), before);  // nothing left behind
    // Without an id the pet is drawn and not written back.
    auto r = std::make_shared<PatientRecord>();
    r->disease_id = 5;
    auto c = new_character(r);
    ASSERT_NE(c, nullptr);
    EXPECT_GE(c->id, 1);
    EXPECT_LE(c->id, 16);
    EXPECT_FALSE(r->id);
}

TEST_F(CharacterTest, RightEyeIsTheLeftMirrored) {
    auto c = new_character(record(3, 5));
    auto l = c->eye("eye_left");
    auto r = c->eye("eye_right");
    for (const char* part : {"white", "red", "line", "eyelid_half", "eyelid_closed"}) {
        EXPECT_DOUBLE_EQ(l->items[part]->xScale, 1) << part;
        EXPECT_DOUBLE_EQ(r->items[part]->xScale, -1) << part;
    }
    // Each eye shows its row's own lid pictures; the right ones are drawn as left lids and mirrored.
    auto file = [](const lib_object::Item& i) {
        // The cast gives null for an item that is not an image, and then only the folder is
        // returned, so a failed comparison prints a readable path instead of crashing.
        auto img = i.as<eng::ImageObject>();
        return img ? img->file : std::string("images/expressions/");
    };
    // The file names are compared only if the lid really is an image; with any other kind of
    // display object there is no file to check.
    if (l->items["eyelid_half"].as<eng::ImageObject>()) {
        EXPECT_EQ(file(l->items["eyelid_half"]), "images/expressions/c13-eyelid11.png");
        EXPECT_EQ(file(r->items["eyelid_half"]), "images/expressions/c13-eyelid12.png");
        EXPECT_EQ(file(r->items["eyelid_closed"]), "images/expressions/c13-eyelid22.png");
    }
    // Only x is mirrored: the pupils rest 4 units to opposite sides of their eyes' centres, and y
    // keeps its sign because mirroring does not touch the height.
    EXPECT_DOUBLE_EQ(l->pupil->x, 4);
    EXPECT_DOUBLE_EQ(r->pupil->x, -4);
    EXPECT_DOUBLE_EQ(r->pupil->y, 1);
    EXPECT_DOUBLE_EQ(l->pupil->follow_distance, 5);
    EXPECT_FALSE(l->pupil->white->isVisible);
    auto back_l = l->layers["back"];
    auto back_r = r->layers["back"];
    EXPECT_EQ(child_names(back_l), (std::vector<std::string>{"white", "red", "pupil"}));
    EXPECT_EQ(child_names(l->layers["front"]), (std::vector<std::string>{"line", "eyelid_half", "eyelid_closed"}));
    // A mask has its own scale and offset, so it has to be mirrored as well: x goes from 0.5 to
    // -0.5 and the scale from 1 to -1, while y stays. Otherwise the cut-out would not line up with
    // the mirrored white.
    if (back_l->mask) {
        EXPECT_DOUBLE_EQ(back_l->maskScaleX, 1);
        EXPECT_DOUBLE_EQ(back_r->maskScaleX, -1);
        EXPECT_DOUBLE_EQ(back_l->maskX, 0.5);
        EXPECT_DOUBLE_EQ(back_r->maskX, -0.5);
        EXPECT_DOUBLE_EQ(back_r->maskY, 1);
    }
    EXPECT_FALSE(l->items["red"]->isVisible);
    EXPECT_FALSE(l->items["eyelid_half"]->isVisible);
}

TEST_F(CharacterTest, HdScreensTakeTheHdMasksAtHalfScale) {
    // The suffix has to be set before the pet is built, since the mask file is chosen during
    // building.
    frame::globals().suffix = "-hd";
    auto c = new_character(record(2, 5));
    auto back = c->eye("eye_right")->layers["back"];
    ASSERT_TRUE(back->mask) << "the built art is missing";
    EXPECT_NE(back->mask->file.find("mask-eye-hd.png"), std::string::npos);
    // Two factors meet in this number: 0.5 brings the HD mask back to the normal size and -1
    // mirrors the right eye. The height takes only the first, so it stays positive.
    EXPECT_DOUBLE_EQ(back->maskScaleX, -0.5);
    EXPECT_DOUBLE_EQ(back->maskScaleY, 0.5);
}

TEST_F(CharacterTest, StartStateFromTheRecord) {
    struct Case {
        const char* eyes;
        bool half, closed;
    };
    // At most one lid shows at a time, and opened shows neither. Both eyes are checked because the
    // record has one setting for the pair.
    for (Case k : {Case{"half", true, false}, Case{"closed", false, true}, Case{"opened", false, false}}) {
        auto r = record(6, 5);
        r->eyes = k.eyes;
        r->mouth = "sad";
        auto c = new_character(r);
        for (const char* side : {"eye_left", "eye_right"}) {
            EXPECT_EQ(c->eye(side)->items["eyelid_half"]->isVisible, k.half) << k.eyes;
            EXPECT_EQ(c->eye(side)->items["eyelid_closed"]->isVisible, k.closed) << k.eyes;
        }
        EXPECT_EQ(c->mouth()->shown(), "sad");
        EXPECT_EQ(c->mouth_expression, std::optional<std::string>("sad"));
        c->destroy();
    }
    // With no mouth in the record the normal mouth is shown, yet the expression stays empty. What
    // is shown and what was asked for are separate pieces of state.
    auto plain = new_character(record(6, 5));
    EXPECT_EQ(plain->mouth()->shown(), "normal");
    EXPECT_FALSE(plain->mouth_expression);
}

TEST_F(CharacterTest, BlinksOnItsTimersAndABlinkTakes150Ms) {
    auto r = record(9, 5);
    r->blinking = true;
    r->eyes = "half";
    auto c = new_character(r);
    auto lid = c->eye("eye_left")->items["eyelid_closed"].display();
    auto half = c->eye("eye_left")->items["eyelid_half"].display();
    // The timer is kept under this key only while blinking is on, so the presence of the key tells
    // whether it runs. The first wait is random between 2000 and 3000 ms.
    EXPECT_TRUE(c->timers.count("blinking"));
    double first = eng::rt().timers.remaining(c->timers["blinking"]);
    EXPECT_GE(first, 2000);
    EXPECT_LE(first, 3000);
    // Watch three blinks: each shows the closed lid for 150 ms, 2..3 s apart.
    int blinks = 0;
    bool was = false;
    double shown_at = 0, last_start = -1;
    // At sixty frames a second this covers 10 s. The slowest case needs 3000 ms to the first blink
    // and twice 3150 ms to the third, 9300 ms in all, so three blinks always fit.
    for (int f = 0; f < 60 * 10; ++f) {
        eng::rt().advance(eng::Runtime::kFrameMs);
        // A blink's start and end are found by comparing the lid with the frame before, so both
        // times are known only to about one frame. The tolerances of 17 and 20 ms allow for that.
        if (lid->isVisible && !was) {
            ++blinks;
            shown_at = eng::rt().now_ms();
            // The first blink has no earlier start to measure from; -1 marks that.
            if (last_start >= 0) {
                EXPECT_GE(shown_at - last_start, 2000 - 20);
                EXPECT_LE(shown_at - last_start, 3150 + 20);
            }
            last_start = shown_at;
        }
        if (!lid->isVisible && was) {
            EXPECT_NEAR(eng::rt().now_ms() - shown_at, 150, 17);
        }
        was = lid->isVisible;
        EXPECT_TRUE(half->isVisible);  // the half lid stays under the blinks
    }
    EXPECT_GE(blinks, 3);
    // Turned off before the hand-made blinks below, so that the timer starts none of its own among
    // them.
    c->start_blinking(false);
    EXPECT_FALSE(c->timers.count("blinking"));

    // A blink during a blink changes nothing.
    auto eye = c->eye("eye_right");
    eye->blink();
    eng::rt().advance(100);
    eye->blink();
    // 160 ms have now passed since the first blink and only 60 since the second. The lid is open
    // again, so the second call did not restart the 150 ms; if it had, the lid would stay closed
    // until 250 ms.
    eng::rt().advance(60);
    EXPECT_FALSE(eye->items["eyelid_closed"]->isVisible);
    EXPECT_FALSE(eye->is_blinking);
}

TEST_F(CharacterTest, MouthsByName) {
    auto c = new_character(record(5, 5));
    struct Case {
        std::optional<std::string> expr;
        std::string shown;
    };
    // The last two rows are the edge cases. An unknown name is stored as the expression but shows
    // no mouth at all, while no name shows the normal mouth and leaves the expression empty.
    const Case cases[] = {{"sad", "sad"},       {"happy", "happy"},      {"opened", "opened"},
                          {"throat", "throat"}, {"normal", "normal"},    {"sore_throat", "sore_throat"},
                          {"grumpy", ""},       {std::nullopt, "normal"}};
    for (const Case& k : cases) {
        c->set_mouth(k.expr, true);
        EXPECT_EQ(c->mouth()->shown(), k.shown) << k.expr.value_or("(none)");
        EXPECT_EQ(c->mouth_expression, k.expr);
    }
    // The pictures hang from their top edge and share one width, so mouths of different heights
    // keep the same upper line when swapped. The sore throat is left out because it is an object
    // with layers of its own.
    for (auto& [key, item] : c->mouth()->items) {
        if (key == "sore_throat") continue;
        EXPECT_DOUBLE_EQ(item->anchorY, 0) << key;
        EXPECT_DOUBLE_EQ(item->width(), 40) << key;
    }
}

TEST_F(CharacterTest, OpenMouthSoundRule) {
    auto c = new_character(record(7, 5));
    // Drops whatever was logged while the pet was being built, so the first count starts from
    // zero.
    eng::audio().take_log();
    c->set_mouth("opened");
    EXPECT_EQ(plays_of("open_mouth"), 1);
    c->set_mouth("opened");
    EXPECT_EQ(plays_of("open_mouth"), 0);  // the same expression: nothing
    // Leaving the expression and coming back rules out the same-expression case, so only the sound
    // that is still running can hold back a second play.
    c->set_mouth("normal");
    c->set_mouth("opened");
    EXPECT_EQ(plays_of("open_mouth"), 0);  // its own sound still plays
    // Gives the earlier sound time to end. After that only the silent flag can explain the missing
    // play.
    eng::rt().advance(5000);
    c->set_mouth("normal");
    c->set_mouth("opened", true);
    EXPECT_EQ(plays_of("open_mouth"), 0);  // silent
    // The silent opening must leave nothing behind that blocks the next audible one.
    c->set_mouth("happy");
    c->set_mouth("opened");
    EXPECT_EQ(plays_of("open_mouth"), 1);
    frame::session().set("sound", false);
    // The wait again removes the still-playing case, leaving the session's sound setting as the
    // only reason for silence.
    eng::rt().advance(5000);
    c->set_mouth("happy");
    c->set_mouth("opened");
    EXPECT_EQ(plays_of("open_mouth"), 0);  // sound off
}

TEST_F(CharacterTest, SoreThroatMouthHoldsItsGermsAndKeepsTheirKinds) {
    auto r = record(10, 4);
    frame::globals().kavuro_settings = eng::Value::record({{"debug", true}});
    // Empties the console just before building, so the search below sees only lines written while
    // this pet was made.
    eng::console().take();
    auto c = new_character(r);
    // Built without complaint: its germ layer is made once.
    for (const std::string& line : eng::console().take())
        EXPECT_EQ(line.find("already exists"), std::string::npos) << line;
    ASSERT_TRUE(r->throat_germs);
    // A copy, not a reference: it is compared with the record again after the second build, and a
    // reference would always equal itself.
    auto kinds = *r->throat_germs;
    ASSERT_EQ(kinds.size(), 2u);
    auto st = c->mouth()->items["sore_throat"].as<SoreThroat>();
    ASSERT_NE(st, nullptr);
    auto germs = st->layers["germs"];
    EXPECT_DOUBLE_EQ(germs->y, 17.5);
    ASSERT_EQ(germs->num_children(), 2u);
    // Germ names count from 1 and the stored kinds from 0, so throat_germ_1 belongs to kinds[0].
    for (int i = 1; i <= 2; ++i) {
        auto g = st->items["throat_germ_" + std::to_string(i)].as<ThroatGerm>();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->id, kinds[size_t(i - 1)]);
        EXPECT_EQ(g->germ_scale, 0.35);
        EXPECT_FALSE(g->listening());
        EXPECT_GE(g->view->x, -15);
        EXPECT_LE(g->view->x, 15);
    }
    // A rebuild shows germs of the same kinds.
    auto again = new_character(r);
    auto st2 = again->mouth()->items["sore_throat"].as<SoreThroat>();
    for (int i = 1; i <= 2; ++i)
        EXPECT_EQ(st2->items["throat_germ_" + std::to_string(i)].as<ThroatGerm>()->id, kinds[size_t(i - 1)]);
    EXPECT_EQ(*r->throat_germs, kinds);
    // Healing removes them at once and keeps the throat.
    c->heal_sore_throat();
    EXPECT_EQ(germs->num_children(), 0u);
    EXPECT_TRUE(st->items.has("throat"));
    EXPECT_EQ(c->mouth()->shown(), "sore_throat");
    EXPECT_EQ(c->mouth_expression, std::optional<std::string>("sore_throat"));
}

TEST_F(CharacterTest, HealingMethods) {
    auto c = new_character(record(11, 1));
    EXPECT_TRUE(c->eye("eye_left")->items["red"]->isVisible);  // fever: red eyes
    struct Step {
        const char* eye;
        double left, right;
        bool healed;
    };
    // The rows build on each other and must keep their order. Each call takes 0.34 off one eye: 1,
    // 0.66, 0.32, and then 0, where plain subtraction would give -0.02. A healed eye stays at 0,
    // an unknown eye changes nothing, and the check is true only once both eyes are at 0.
    const Step steps[] = {{"eye_left", 0.66, 1, false},  {"eye_left", 0.32, 1, false},  {"eye_left", 0, 1, false},
                          {"eye_left", 0, 1, false},     {"eye_right", 0, 0.66, false}, {"eye_nose", 0, 0.66, false},
                          {"eye_right", 0, 0.32, false}, {"eye_right", 0, 0, true}};
    for (const Step& s : steps) {
        c->heal_red_eyes(s.eye);
        EXPECT_NEAR(c->eye("eye_left")->items["red"]->alpha, s.left, 1e-9);
        EXPECT_NEAR(c->eye("eye_right")->items["red"]->alpha, s.right, 1e-9);
        EXPECT_EQ(c->check_red_eyes(), s.healed);
    }

    // Ears: the ear's germs go at once; an unknown ear does nothing.
    auto ear = new_infected_ear({"cat", "left"});
    // Healing finds the ear by its key in items, so the ear is stored under that name as well as
    // inserted into the head. No right ear is stored, which makes the first healing call below the
    // unknown one.
    c->items["infected_ear_left"] = ear;
    c->groups["head"]->insert(ear->view);
    ear->infect(3);
    EXPECT_EQ(ear->items.size(), 3u);
    c->heal_ear_infection("infected_ear_right");
    c->heal_ear_infection("infected_ear_left");
    EXPECT_EQ(ear->items.size(), 0u);
    EXPECT_EQ(ear->view->num_children(), 0u);

    // Fever glow: the pulse stops and the glow fades in the given time.
    auto glow = eng::new_rect(0, -120, 105, 45);
    c->groups["head"]->insert(glow);
    c->items["fever"] = glow;
    ui_effects::Params pulse;
    // Four steps of 250 ms, repeated without end. The first one stretches x toward 1.2, so 120 ms
    // in, about halfway through it, the width is visibly off 1.
    pulse.times = {250, 250, 250, 250};
    pulse.scales_x = {1.2, 1, 1, 1};
    pulse.scales_y = {1, 1, 1.3, 1};
    pulse.loop = true;
    ui_effects::bounce(glow, pulse);
    eng::rt().advance(120);
    EXPECT_NE(glow->xScale, 1);
    // The scale must return to 1 at once, while the fade takes the full 2000 ms: about half is
    // left after 1000 ms, and the last 1020 ms run a little past the end so that alpha lands on
    // exactly 0.
    c->drop_fever(2000);
    EXPECT_DOUBLE_EQ(glow->xScale, 1);
    eng::rt().advance(1000);
    EXPECT_NEAR(glow->alpha, 0.5, 0.02);
    EXPECT_DOUBLE_EQ(glow->xScale, 1);
    eng::rt().advance(1020);
    EXPECT_DOUBLE_EQ(glow->alpha, 0);
    c->set_tears(true);  // shows nothing
}

TEST_F(CharacterTest, PupilsFollowTheEyesTargetOrATool) {
    auto cover = eng::new_rect(160, 240, 320, 480);
    // The cover is fully transparent, and this flag lets it go on receiving touches all the same.
    cover->isHitTestable = true;
    cover->alpha = 0;
    auto r = record(1, 5);
    r->eyes_target = cover;
    auto c = new_character(r);
    // The record lets go of the target once the pet is built; the eyes must go on following from
    // what they took over while being built.
    r->eyes_target.reset();
    c->view->x = 160;
    c->view->y = 300;
    auto l = c->eye("eye_left")->pupil;
    auto rr = c->eye("eye_right")->pupil;
    eng::stage().touch(eng::TouchPhase::Began, 160, 0);  // far above: both pupils 5 units up, toward the middle
    EXPECT_NEAR(std::hypot(l->black->x, l->black->y), 5, 1e-9);
    EXPECT_LT(l->black->y, -4.9);
    EXPECT_GT(l->black->x, 0);
    EXPECT_LT(rr->black->y, -4.9);
    EXPECT_LT(rr->black->x, 0);
    eng::stage().touch(eng::TouchPhase::Ended, 160, 0);
    eng::rt().advance(120);
    EXPECT_DOUBLE_EQ(l->black->y, 0);

    auto tool = eng::new_rect(0, 0, 10, 10);
    // Far to the right and level with the left eye, so the direction is practically horizontal and
    // both pupils move their full 5 units along x.
    tool->x = 600;
    tool->y = l->local_to_content({0, 0}).y;
    c->swap_eyes_target(eyes::Follow::Target, tool);
    // A followed object is looked at once per frame, so at least one frame must pass before the
    // pupils move.
    eng::rt().advance(20);
    EXPECT_NEAR(l->black->x, 5, 0.01);
    EXPECT_NEAR(rr->black->x, 5, 0.01);
    // Following is switched back to touches before the eyes are released; while the tool was still
    // followed, each frame would pull the pupils toward it again.
    c->swap_eyes_target(eyes::Follow::Touch, cover);
    c->release_eyes();
    eng::rt().advance(120);
    EXPECT_DOUBLE_EQ(l->black->x, 0);
    EXPECT_DOUBLE_EQ(rr->black->x, 0);
    // Straight below the left eye, so its pupil goes down by exactly 5. This shows that touches on
    // the cover are followed again.
    eng::stage().touch(eng::TouchPhase::Began, l->local_to_content({0, 0}).x, 470);
    EXPECT_NEAR(l->black->y, 5, 1e-9);
}

TEST_F(CharacterTest, DestroyReleasesEveryListenerWhateverGoesFirst) {
    // Listeners are counted before any pet exists, and the later checks use differences, so
    // whatever the runtime registers for itself does not matter.
    size_t frames = eng::rt().events.count("enterFrame");
    size_t touches = eng::rt().events.count("touch");
    auto screen_wide = new_character(record(4, 5));
    // Without an eyes target each eye listens to the whole screen, which makes two touch listeners
    // per pet. Following a tool trades them for two frame listeners.
    EXPECT_EQ(eng::rt().events.count("touch"), touches + 2);
    auto tool = eng::new_rect(0, 0, 10, 10);
    screen_wide->swap_eyes_target(eyes::Follow::Target, tool);
    EXPECT_EQ(eng::rt().events.count("enterFrame"), frames + 2);
    EXPECT_EQ(eng::rt().events.count("touch"), touches);
    screen_wide->start_blinking(true);
    // Taken while the blink timer is running, so the smaller count after destroy shows that the
    // timer went with the pet.
    size_t timers = eng::rt().timers.count();
    screen_wide->destroy();
    EXPECT_EQ(eng::rt().events.count("enterFrame"), frames);
    EXPECT_LT(eng::rt().timers.count(), timers);
    EXPECT_TRUE(screen_wide->view->removed());

    // The eyes target destroyed first, then the pet.
    auto cover = eng::new_rect(160, 240, 320, 480);
    auto r = record(8, 4);
    r->eyes_target = cover;
    auto c = new_character(r);
    EXPECT_TRUE(cover->has_touch_listeners());
    cover->remove_self();
    cover.reset();
    eng::rt().advance(100);
    c->destroy();
    // A second destroy must do nothing, since the pet may already be gone when its owner cleans
    // up.
    c->destroy();
    EXPECT_EQ(eng::rt().events.count("touch"), touches);

    // The pet first: the target keeps no listener of it.
    auto cover2 = eng::new_rect(160, 240, 320, 480);
    r->eyes_target = cover2;
    auto d = new_character(r);
    d->destroy();
    EXPECT_FALSE(cover2->has_touch_listeners());
}

// --- Contact sheets ----------------------------------------------------------------------------

// All sixteen pets and, in the last row, head-only copies of one pet of each kind, on a screen
// of the given pixels; written as a PNG into the test's folder for looking at, and each pet's box
// checked to show its picture.
struct CharacterSheets : support::RuntimeTest {
    // Called by each test instead of a SetUp, because the screen size differs and has to be known
    // before the runtime starts.
    void open(int pw, int ph) {
        support::RuntimeOptions o;
        o.screen_w = pw;
        o.screen_h = ph;
        fresh(o);
        frame::session() = eng::Value::record({{"sound", false}});
    }
    // The sheets keep their runtime to the end of the process, as they did before the shared
    // fixture: tearing the renderer down here made the leak check at exit crash in its tracer now
    // and then under the sanitizer build on a loaded machine (always after the large sheet).
    void TearDown() override {
        if (!docs.empty()) support::remove_test_folders(docs);
    }
    void contact_sheet(int pw, int ph, const std::string& name);
};

// Lays out 20 pets in 4 columns of 80 units and 5 rows that share the visible height. The ASSERT
// checks leave only this function, so it has to stay the last thing its callers do.
void CharacterSheets::contact_sheet(int pw, int ph, const std::string& name) {
    open(pw, ph);
    // Asked only after the screen is open, because the metrics depend on its pixels, and before
    // any pet is built, because building picks files by this suffix.
    frame::globals().suffix = eng::stage().metrics().wants_hd() ? "-hd" : "";
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(eng::stage().resource_root()) / "images"))
        << "the built art is missing";
    eng::stage().background = {0.31f, 0.78f, 0.89f, 1};
    const auto& m = eng::stage().metrics();
    double top = m.origin_y, height = m.actual_h;
    double cell_w = 80, cell_h = height / 5;
    // Low cells shrink the pets and tall ones do not enlarge them: a cell of 110 units gives 0.25,
    // and from 123.2 units up the limit of 0.28 holds.
    double s = std::min(0.28, cell_h / 440);
    std::vector<std::shared_ptr<Character>> pets;
    for (int i = 0; i < 20; ++i) {
        auto r = std::make_shared<PatientRecord>();
        // The first 16 places take ids 1 to 16. Places 16 to 19 take 2, 6, 10 and 14, one from
        // each run of four ids.
        r->id = i < 16 ? i + 1 : 4 * (i - 16) + 2;
        r->disease_id = 5;
        // Lids repeat every three pets and mouths every two, so all four combinations turn up
        // within any six neighbours.
        r->eyes = i % 3 == 1 ? "half" : "";
        r->mouth = i % 2 ? "happy" : "normal";
        r->head_only = i >= 16;
        auto c = new_character(r);
        // Place 6 is column 2 of row 1, so its x is 80 * 2 + 40 = 200. The pet's origin goes 62%
        // of the way down its cell, not in the middle.
        int col = i % 4, row = i / 4;
        c->view->x = cell_w * col + cell_w / 2;
        c->view->y = top + cell_h * row + cell_h * 0.62;
        c->view->xScale = c->view->yScale = s;
        pets.push_back(c);
    }
    // Both pupils of the first pet look at a point to the right.
    eng::stage().touch(eng::TouchPhase::Began, 320, top + cell_h * 0.4);
    eng::rt().advance(50);
    const support::Shot shot = support::take_shot(name);
    ASSERT_TRUE(shot) << shot.file;
    for (size_t i = 0; i < pets.size(); ++i)
        EXPECT_TRUE(support::shows_art(shot, pets[i]->view->content_bounds())) << i;
}

TEST_F(CharacterSheets, AllPetsOnATallScreen) { contact_sheet(540, 960, "pets_916"); }
TEST_F(CharacterSheets, AllPetsOnAWideScreen) { contact_sheet(432, 960, "pets_209"); }

// One pet large, for looking at the eyes, masks and mirroring.
TEST_F(CharacterSheets, OnePetClose) {
    // 640 by 960 is exactly two pixels for each unit of a 320 by 480 stage.
    open(640, 960);
    frame::globals().suffix = "-hd";
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(eng::stage().resource_root()) / "images"))
        << "the built art is missing";
    eng::stage().background = {0.31f, 0.78f, 0.89f, 1};
    auto r = std::make_shared<PatientRecord>();
    r->id = 14;
    // This disease gives red eyes, and the mouth set below adds the throat, so one picture shows
    // both.
    r->disease_id = 1;
    r->mouth = "sore_throat";
    auto c = new_character(r);
    c->view->x = 160;
    c->view->y = 300;
    c->view->xScale = c->view->yScale = 1.1;
    eng::stage().touch(eng::TouchPhase::Began, 320, 100);
    eng::rt().advance(50);
    const support::Shot shot = support::take_shot("pet_close");
    ASSERT_TRUE(shot) << shot.file;
    EXPECT_TRUE(support::shows_art(shot, c->view->content_bounds(), 30));
}

}  // namespace
