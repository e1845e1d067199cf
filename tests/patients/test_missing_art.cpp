// A game whose art folder lacks a picture: every picture the patients and the interface draw stands
// in as a visible box of its size, nothing is dropped, and a debug run reports each miss to the
// error handler.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "frame/analytics.hpp"
#include "frame/globals.hpp"
#include "frame/utils.hpp"
#include "patients/lib_items.hpp"
#include "patients/lib_pets.hpp"
#include "patients/lib_pets_gestures.hpp"
#include "tests/support/runtime.hpp"

namespace fs = std::filesystem;

namespace {

struct MissingArt : support::RuntimeTest {
    std::string res;
    void SetUp() override { start(false); }
    void start(bool debug) {
        // An art folder of this test's own, with nothing in it.
        res = (fs::path(MIVORIA_BINARY_DIR) / "test-missing-art" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name())
                  .string();
        fs::create_directories(res);
        support::RuntimeOptions o;
        o.res_dir = res;
        fresh(o);
        frame::globals().kavuro_settings = eng::Value::record({{"debug", debug}});
        frame::session() = eng::Value::record({{"sound", false}, {"music", false}});
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        fs::remove_all(res);
    }
};

// A stand-in: a box of the picture's size that is drawn (opaque enough to be seen) and names
// the file it stands for.
void expect_stand_in(const eng::Obj& o, const std::string& file, double w, double h) {
    ASSERT_TRUE(o) << file;
    EXPECT_EQ(o->fields["missing"].as_text(), file);
    EXPECT_DOUBLE_EQ(o->width(), w) << file;
    EXPECT_DOUBLE_EQ(o->height(), h) << file;
    auto box = std::dynamic_pointer_cast<eng::RectObject>(o);
    ASSERT_TRUE(box) << file;
    EXPECT_GT(box->fill.a, 0.3f) << file;
    EXPECT_TRUE(o->isVisible) << file;
}

eng::Obj item(const lib_object::Object& o, const std::string& key) {
    const lib_object::Item* it = o.items.find(key);
    return it ? it->display() : nullptr;
}

TEST_F(MissingArt, APictureStandsInAsAVisibleBoxOfItsSize) {
    eng::Obj p = utils::picture("images/nowhere.png", 30, 20);
    expect_stand_in(p, "images/nowhere.png", 30, 20);
    // Without a size of its own the box is still big enough to be seen.
    eng::Obj q = utils::picture("images/nowhere.png", 0, 0);
    EXPECT_GT(q->width(), 10);
    EXPECT_GT(q->height(), 10);
}

TEST_F(MissingArt, ADebugRunReportsEveryMissToTheErrorHandler) {
    const int before = utils::error_countdown();
    utils::picture("images/nowhere.png", 30, 20);
    EXPECT_EQ(utils::error_countdown(), before) << "a release run stays quiet";
    TearDown();
    start(true);
    const int debug_before = utils::error_countdown();
    utils::picture("images/nowhere.png", 30, 20);
    utils::picture("images/nowhere2.png", 30, 20);
    EXPECT_EQ(utils::error_countdown(), debug_before - 2);
}

TEST_F(MissingArt, FeverGlowDirtPatchesSpeechBubbleBarRoomAndTrayIconsStandIn) {
    auto fever = std::make_shared<patients::PatientRecord>();
    fever->id = 1;
    fever->disease_id = 1;
    auto pet = lib_pets::new_character(fever);
    ASSERT_TRUE(pet);
    pet->set_fever(true);
    expect_stand_in(item(*pet, "fever"), "images/fever/fever-redness.png", 105, 45);

    auto fall = std::make_shared<patients::PatientRecord>();
    fall->id = 1;
    fall->disease_id = 2;
    fall->branch = std::vector<patients::StickEntry>{{1, 1, "branch", 1}};
    auto hurt = lib_pets::new_character(fall);
    ASSERT_TRUE(hurt);
    eng::Obj wound = item(*hurt, "stick_wound_1");
    ASSERT_TRUE(wound) << "the dirt patch under the stick is dropped";
    EXPECT_FALSE(wound->fields["missing"].as_text().empty());

    auto bubble = lib_pets::new_speech_bubble(3);
    ASSERT_TRUE(bubble);
    eng::Obj b = item(*bubble, "bubble");
    ASSERT_TRUE(b) << "the speech bubble is empty";
    EXPECT_FALSE(b->fields["missing"].as_text().empty());

    lib_items::SideMenuOptions o;
    for (int k = 1; k <= 3; ++k) {
        lib_items::TrayItem row;
        row.menu = {"images/interface/menu-ear-cotton" + std::to_string(k) + ".png", 56, 56};
        row.out_image = {"ear-cotton" + std::to_string(k) + ".png", 77, 77};
        o.items.push_back(row);
    }
    auto bar = lib_items::new_progress_bar();
    expect_stand_in(bar->fill(), "images/interface/bar_fill.png", 180, 32);
    auto room = lib_items::new_scene();
    expect_stand_in(item(*room, "bg"), "images/scene/bg_grass2.png", 360, 704);

    auto tray = lib_items::new_side_menu(o);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        expect_stand_in(tray->icon(k), "images/interface/menu-ear-cotton" + std::to_string(k) + ".png", 56, 56);
    }
}

}  // namespace
