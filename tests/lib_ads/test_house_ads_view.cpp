// The house ads' creative view: templates of tests/fixtures/house_ads built from the cache
// folder, what lands where, the touch areas, the back key and what a hostile template cannot do.
#include <gtest/gtest.h>

#include "engine/bitmap_font.hpp"
#include "engine/native.hpp"
#include "engine/paint.hpp"
#include "engine/sprite.hpp"
#include "lib_ads/lib_ads_kavuro.hpp"
#include "lib_ads/lib_ads_kavuro_view.hpp"
#include "services/parental_gate.hpp"
#include "tests/lib_ads/house_ads_test.hpp"
#include "tests/support/art.hpp"
#include "tests/support/shots.hpp"

using eng::Value;
using namespace lib_ads_kavuro;

namespace {

struct HouseAdsView : house_ads_test::HouseAdsTest {
    std::shared_ptr<CreativeView> view;
    std::vector<bool> closes;  // on_close's flags

    void SetUp() override {
        start();
        cache_fixture_images();
    }
    // The rating widget draws the module's own star sheet and font, from the built art.
    static void need_art() {
        const std::string root = eng::stage().resource_root();
        ASSERT_TRUE(support::art_built(root)) << support::no_art_message(root);
    }
    // The view of a fixture creative and template (or given records), at the content centre.
    std::shared_ptr<CreativeView> build(const Value& creative, const Value& tpl, double W = 320, double H = 480) {
        view = new_creative_view(Value::record({{"assets_data", creative}, {"template_data", tpl}}), W, H);
        if (view) {
            view->on_close = [this](bool clicked) { closes.push_back(clicked); };
            view->view->x = 160;
            view->view->y = 240;
        }
        return view;
    }
    std::shared_ptr<CreativeView> build(const std::string& name) {
        return build(house_ads_test::fixture_json("creatives/" + name + ".json")["assets"],
                     house_ads_test::fixture_json("templates/" + name + ".json"));
    }
    eng::DisplayObject* item(int index) {
        auto* it = view->items.find(std::to_string(index));
        return it ? it->display().get() : nullptr;
    }
    // An item's bounds in view coordinates.
    eng::Bounds vb(eng::DisplayObject* o) {
        eng::Bounds b = o->content_bounds();
        b.xMin -= 160, b.xMax -= 160, b.yMin -= 240, b.yMax -= 240;
        return b;
    }
    void touch(eng::TouchPhase phase, eng::DisplayObject* o) {
        eng::Bounds b = o->content_bounds();
        eng::stage().touch(phase, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    void tap(eng::DisplayObject* o) {
        touch(eng::TouchPhase::Began, o);
        touch(eng::TouchPhase::Ended, o);
    }
    static Value tpl(const char* items) {
        return Value::record({{"version", 1}, {"layout", eng::parse_json(std::string("{\"items\": ") + items + "}")}});
    }
    static Value creative() { return house_ads_test::fixture_json("creatives/portrait_bands.json")["assets"]; }
};

#define EXPECT_BOUNDS(b, x0, y0, x1, y1) \
    do {                                 \
        EXPECT_NEAR((b).xMin, x0, 1e-6); \
        EXPECT_NEAR((b).yMin, y0, 1e-6); \
        EXPECT_NEAR((b).xMax, x1, 1e-6); \
        EXPECT_NEAR((b).yMax, y1, 1e-6); \
    } while (0)

TEST_F(HouseAdsView, PortraitBandsPlaceEachItemInItsBand) {
    ASSERT_TRUE(build("portrait_bands"));
    // The clipping container and its three layers in order.
    EXPECT_EQ(view->view->kind(), eng::DisplayObject::Kind::Container);
    EXPECT_EQ(view->view->width(), 322);
    EXPECT_EQ(view->view->height(), 482);
    ASSERT_EQ(view->view->num_children(), 3u);
    EXPECT_EQ(view->view->child(0), view->layers.find("back")->get());
    EXPECT_EQ(view->view->child(2), view->layers.find("front")->get());
    // z order: backdrop 1, shade 2, close 3, icon 4, play 5.
    auto* backdrop = item(1);
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->kind(), eng::DisplayObject::Kind::Image);
    EXPECT_BOUNDS(vb(backdrop), -160, -240, 160, 240);
    ASSERT_TRUE(backdrop->paint);
    EXPECT_EQ(backdrop->paint->effect, "filter.blurGaussian");
    EXPECT_EQ(backdrop->paint->effect_params["horizontal"]["blurSize"], Value(8));
    EXPECT_EQ(backdrop->paint->effect_params["vertical"]["blurSize"], Value(8));
    EXPECT_EQ(item(2)->fill, (eng::Color{0, 0, 0, 0.3f}));
    // The close area: right and top of band 1 (-240 .. -180).
    EXPECT_BOUNDS(vb(item(3)), 144, -240, 160, -224);
    // The icon aligned in band 2 (-180 .. 240, the rest) at 0.4 of its height.
    EXPECT_BOUNDS(vb(item(4)), -48, -12 - 48, 48, -12 + 48);
    // Block 3 names no band (band 2 covered the view): the play button in the whole view's space.
    EXPECT_BOUNDS(vb(item(5)), -72, -27, 72, 27);
    EXPECT_EQ(view->bands.size(), 2u);
}

TEST_F(HouseAdsView, LandscapeBandsSideBySide) {
    ASSERT_TRUE(build(house_ads_test::fixture_json("creatives/landscape_bands.json")["assets"],
                      house_ads_test::fixture_json("templates/landscape_bands.json"), 480, 320));
    ASSERT_EQ(view->bands.size(), 2u);
    // The icon aligned in the left band (-240 .. -40), the play button at the left and bottom of
    // the right one, the close at the view's top right.
    EXPECT_BOUNDS(vb(item(2)), -200, -60, -80, 60);
    EXPECT_BOUNDS(vb(item(3)), -40, 100, 120, 160);
    EXPECT_BOUNDS(vb(item(4)), 216, -160, 240, -136);
}

TEST_F(HouseAdsView, ControlsMoveGroupsLayersAndEarlierItems) {
    ASSERT_TRUE(build("controls"));
    // The group "card" (icon at -30, play at 40 inside it) aligned in band 2 (-140 .. 240) at 0.3.
    auto card = view->groups.find("card")->get();
    ASSERT_TRUE(card);
    const eng::Bounds cb = vb(card.get());
    EXPECT_NEAR((cb.xMin + cb.xMax) / 2, 0, 1e-6);
    EXPECT_NEAR((cb.yMin + cb.yMax) / 2, -140 + 380 * 0.3, 1e-6);
    // The front layer's alpha from the control's custom parameters.
    EXPECT_NEAR(view->layers.find("front")->get()->alpha, 0.9, 1e-6);
    // Item 6 (the close) was put at the left of band 1, then moved to its right by control 7.
    EXPECT_BOUNDS(vb(item(6)), 140, -240, 160, -220);
    // Controls are not items; the layer "glow" came last, above every other.
    EXPECT_FALSE(view->items.has("4"));
    EXPECT_FALSE(view->items.has("5"));
    EXPECT_FALSE(view->items.has("7"));
    EXPECT_EQ(view->view->child(view->view->num_children() - 1), view->layers.find("glow")->get());
    // An effect our drawing does not know is left out.
    auto* glow = item(8);
    ASSERT_TRUE(glow);
    EXPECT_TRUE(!glow->paint || glow->paint->effect.empty());
    // The blocking backdrop swallows a touch; nothing closes.
    tap(item(1));
    EXPECT_TRUE(closes.empty());
}

TEST_F(HouseAdsView, RatingWidgetShowsStarsAndTheGroupedCount) {
    need_art();
    ASSERT_TRUE(build("rating"));
    auto* widget = view->items.find("3");
    ASSERT_TRUE(widget && widget->object());
    auto& w = *widget->object();
    // 4.6: four full stars and the fifth at six tenths.
    const int frames[] = {11, 11, 11, 11, 7};
    const double centres[] = {-89.94, -75.97, -62, -48.03, -34.06};
    for (int i = 1; i <= 5; ++i) {
        auto star = w.items.find("star_" + std::to_string(i));
        ASSERT_TRUE(star) << i;
        auto sprite = star->as<eng::SpriteObject>();
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->sheet_frame(), frames[i - 1]) << i;
        EXPECT_NEAR(sprite->x, centres[i - 1], 1e-9);
        EXPECT_NEAR(sprite->y, -5.56, 1e-9);
        EXPECT_NEAR(sprite->width(), 13.9, 1e-9);
    }
    auto icon = w.items.find("users_icon");
    ASSERT_TRUE(icon);
    EXPECT_NEAR((*icon)->x, -21.5, 1e-9);
    auto cnt = w.items.find("users_cnt");
    ASSERT_TRUE(cnt);
    auto text = cnt->as<eng::BitmapText>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "1 234 567");
    EXPECT_NEAR(text->x, -7.5, 1e-9);
    EXPECT_NEAR(text->y, 3, 1e-9);
    EXPECT_EQ(text->fill, (eng::Color{0.75f, 0.75f, 0.75f, 1}));
    // Aligned as a group in band 2 (-120 .. -60).
    const eng::Bounds b = vb(w.view.get());
    EXPECT_NEAR((b.yMin + b.yMax) / 2, -90, 1e-6);
}

TEST_F(HouseAdsView, RatingItemsWithoutNumbersOrSwitchesLeaveTheirPartsOut) {
    need_art();
    struct Case {
        Value rating, users, rating_show, users_show;
        bool stars, count;
    };
    const Case cases[] = {
        {4.6, 1000, true, true, true, true},          {"x", 1000, true, true, false, true},
        {4.6, "many", true, true, true, false},       {4.6, 1000, false, Value(), false, false},
        {Value(), Value(), true, true, false, false},
    };
    for (const auto& c : cases) {
        auto w = new_rating_widget(Value::record({{"rating_value", c.rating},
                                                  {"users_value", c.users},
                                                  {"rating_show", c.rating_show},
                                                  {"users_show", c.users_show}}));
        EXPECT_EQ(w->items.has("star_1"), c.stars) << eng::to_json(c.rating);
        EXPECT_EQ(w->items.has("users_cnt"), c.count) << eng::to_json(c.users);
        w->destroy();
    }
}

TEST_F(HouseAdsView, CloseAreaClosesOnceNotClicked) {
    ASSERT_TRUE(build("portrait_bands"));
    auto* close = item(3);
    tap(close);
    EXPECT_EQ(closes, std::vector<bool>{false});
    EXPECT_TRUE(view->destroyed());
    view->close(true);  // a second way out after the first does nothing
    EXPECT_EQ(closes, std::vector<bool>{false});
}

TEST_F(HouseAdsView, ActionOpensTheStorePageOnARealTapOnly) {
    frame::kavuro_settings().set("parental_gate", false);  // the gate lets it through at once
    ASSERT_TRUE(build("portrait_bands"));
    auto* icon = item(4);
    // A cancelled touch is no tap.
    touch(eng::TouchPhase::Began, icon);
    touch(eng::TouchPhase::Cancelled, icon);
    EXPECT_TRUE(eng::take_opened_urls().empty());
    EXPECT_TRUE(closes.empty());
    // Began on the action, released elsewhere: the action all the same (the gate is off).
    touch(eng::TouchPhase::Began, icon);
    eng::stage().touch(eng::TouchPhase::Ended, 5, 5);
    EXPECT_EQ(eng::take_opened_urls(),
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.kavuro.petbakery"});
    EXPECT_EQ(closes, std::vector<bool>{true});
}

TEST_F(HouseAdsView, ADeclinedGateKeepsTheAdOpen) {
    frame::kavuro_settings().set("parental_gate", true);
    ASSERT_TRUE(build("portrait_bands"));
    tap(item(5));
    ASSERT_TRUE(parental_gate::dialog_open());
    parental_gate::close_dialog();
    EXPECT_TRUE(eng::take_opened_urls().empty());
    EXPECT_TRUE(closes.empty());
    EXPECT_FALSE(view->destroyed());
}

TEST_F(HouseAdsView, BackKeyOnlyFromASecondAfterTheBuild) {
    ASSERT_TRUE(build("portrait_bands"));
    eng::rt().advance(500);
    EXPECT_TRUE(eng::rt().events.key("back", eng::KeyPhase::Down));  // taken and ignored
    EXPECT_TRUE(eng::rt().events.key("volumeUp", eng::KeyPhase::Down));
    EXPECT_TRUE(closes.empty());
    eng::rt().advance(1000);
    EXPECT_TRUE(view->back_button_enabled);
    EXPECT_FALSE(eng::rt().events.key("volumeUp", eng::KeyPhase::Down));
    EXPECT_TRUE(eng::rt().events.key("back", eng::KeyPhase::Up));
    EXPECT_TRUE(closes.empty());
    EXPECT_TRUE(eng::rt().events.key("back", eng::KeyPhase::Down));
    EXPECT_EQ(closes, std::vector<bool>{false});
    // Gone with its key listener and timer.
    EXPECT_FALSE(eng::rt().events.key("back", eng::KeyPhase::Down));
}

TEST_F(HouseAdsView, TheGateOverTheAdTakesTheBackKeyFirst) {
    frame::kavuro_settings().set("parental_gate", true);
    ASSERT_TRUE(build("portrait_bands"));
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 1);
    eng::rt().advance(1500);
    tap(item(5));
    ASSERT_TRUE(parental_gate::dialog_open());
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 2);
    // The back key closes the gate alone; the next one the ad.
    EXPECT_TRUE(eng::rt().events.key("back", eng::KeyPhase::Down));
    EXPECT_FALSE(parental_gate::dialog_open());
    EXPECT_TRUE(closes.empty());
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 1);
    EXPECT_TRUE(eng::rt().events.key("back", eng::KeyPhase::Down));
    EXPECT_EQ(closes, std::vector<bool>{false});
    EXPECT_EQ(frame::globals().KEY_EVENT_BLOCKED, 0);
}

TEST_F(HouseAdsView, NoViewWithoutAVisibleCloseArea) {
    const char* close = R"({"type": "image", "asset": "close", "w": 16, "h": 16, "touch_id": "close", )";
    struct Case {
        std::string items;
        bool built;
    };
    const Case cases[] = {
        {std::string("[") + close + R"("x": 0, "y": 0}])", true},
        {R"([{"type": "image", "asset": "icon", "touch_id": "action"}])", false},
        // hidden, transparent, outside the view, or its picture missing
        {std::string("[") + close + R"("custom_params": {"visible": false}}])", false},
        {std::string("[") + close + R"("custom_params": {"alpha": 0}}])", false},
        {std::string("[") + close + R"("x": 400}])", false},
        {std::string("[") + close + R"("x": 165}])", true},  // partly inside
        {R"([{"type": "image", "asset": "nothing", "touch_id": "close"}])", false},
        // inside a hidden layer
        {std::string("[") + close + R"("layer": "top"}, {"z": 2, "type": "control", "object": "layers",
            "object_id": "top", "custom_params": {"visible": false}}])",
         false},
        // a rectangle serves as well
        {R"([{"type": "rect", "w": 40, "h": 40, "touch_id": "close"}])", true},
        // under a later touch area that covers it whole, a tap on it never reaches it
        {std::string("[") + close + R"("z": 1, "x": 0, "y": 0},
            {"z": 2, "type": "rect", "w": 400, "h": 600, "x": 0, "y": 0, "touch_id": "block"}])",
         false},
        {std::string("[") + close + R"("z": 1, "x": 0, "y": 0},
            {"z": 2, "type": "rect", "w": 30, "h": 30, "x": 0, "y": 0, "touch_id": "action"}])",
         false},
        // covered in part, under a hidden one, above an earlier one or under a picture without
        // a touch area: still reachable
        {std::string("[") + close + R"("z": 1, "x": 0, "y": 0},
            {"z": 2, "type": "rect", "w": 8, "h": 16, "x": -4, "y": 0, "touch_id": "block"}])",
         true},
        {std::string("[") + close + R"("z": 1, "x": 0, "y": 0},
            {"z": 2, "type": "rect", "w": 400, "h": 600, "x": 0, "y": 0, "touch_id": "block",
             "custom_params": {"visible": false}}])",
         true},
        {std::string(R"([{"z": 1, "type": "rect", "w": 400, "h": 600, "x": 0, "y": 0, "touch_id": "block"}, )") +
             close + R"("z": 2, "x": 0, "y": 0}])",
         true},
        {std::string("[") + close + R"("z": 1, "x": 0, "y": 0},
            {"z": 2, "type": "rect", "w": 400, "h": 600, "x": 0, "y": 0}])",
         true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(build(creative(), tpl(c.items.c_str())) != nullptr, c.built) << c.items;
        if (view) view->destroy();
    }
    // A template without a layout, or a creative without assets.
    EXPECT_FALSE(build(creative(), Value::record({{"version", 1}})));
    Value no_assets = creative();
    no_assets.erase("assets");
    EXPECT_FALSE(build(no_assets, house_ads_test::fixture_json("templates/portrait_bands.json")));
}

TEST_F(HouseAdsView, CustomParamsOnlyFromTheTypedList) {
    ASSERT_TRUE(build(creative(), tpl(R"([{"type": "rect", "w": 40, "h": 40, "touch_id": "close",
        "custom_params": {"alpha": 5, "rotation": "30", "scale_x": 100, "scale_y": 0.5, "visible": "no",
                          "color": [0, 1, 0], "name": "evil", "isHitTestable": true, "x": 999}}])")));
    auto* o = item(1);
    EXPECT_EQ(o->alpha, 1);
    EXPECT_EQ(o->rotation, 30);
    EXPECT_EQ(o->xScale, 16);
    EXPECT_EQ(o->yScale, 0.5);
    EXPECT_TRUE(o->isVisible);
    EXPECT_EQ(o->fill, (eng::Color{0, 1, 0, 1}));
    EXPECT_EQ(o->name, "touch_close");
    EXPECT_FALSE(o->isHitTestable);
    EXPECT_EQ(o->x, 0);
}

TEST_F(HouseAdsView, BoundsOfItemsAndPictures) {
    // More items than a creative may have: no view.
    std::string many = "[";
    for (size_t i = 0; i <= kMaxItems; ++i) many += R"({"type": "rect", "touch_id": "close"},)";
    many.back() = ']';
    EXPECT_FALSE(build(creative(), tpl(many.c_str())));
    // A picture larger than 4096 pixels a side is left out (its header says so).
    const unsigned char png[] = {0x89, 'P',  'N',  'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
                                 0,    0x13, 0x88, 0,   0,    0,    10,   8,    6, 0, 0, 0,  0,   0,   0,   0};
    ASSERT_TRUE(eng::write_file("xpcache/huge.png", std::string(reinterpret_cast<const char*>(png), sizeof png)));
    Value c = creative();
    Value assets = c["assets"];
    assets.set("huge", "xp.kavuro.com/creatives/huge.png");
    c.set("assets", assets);
    ASSERT_TRUE(
        build(c, tpl(R"([{"type": "image", "asset": "huge"}, {"z": 2, "type": "rect", "touch_id": "close"}])")));
    EXPECT_FALSE(item(1));
    EXPECT_TRUE(item(2));
}

TEST_F(HouseAdsView, BlurSizesAndNamedEffects) {
    ASSERT_TRUE(build(creative(), tpl(R"([
        {"z": 1, "type": "image", "asset": "bg", "blur": true},
        {"z": 2, "type": "image", "asset": "bg", "blur": "soft"},
        {"z": 3, "type": "image", "asset": "bg", "blur": false},
        {"z": 4, "type": "image", "asset": "bg", "blur": 9999},
        {"z": 5, "type": "image", "asset": "bg", "effect": {"name": "filter.brightness", "params": {"intensity": 0.4}}},
        {"z": 6, "type": "rect", "touch_id": "close", "w": 10, "h": 10}])")));
    auto blur = [&](int i) {
        return item(i)->paint ? item(i)->paint->effect_params["horizontal"]["blurSize"] : Value();
    };
    EXPECT_EQ(blur(1), Value(64));
    EXPECT_EQ(blur(2), Value(64));
    EXPECT_TRUE(!item(3)->paint || item(3)->paint->effect.empty());
    EXPECT_EQ(blur(4), Value(256));
    ASSERT_TRUE(item(5)->paint);
    EXPECT_EQ(item(5)->paint->effect, "filter.brightness");
    EXPECT_EQ(item(5)->paint->effect_params["intensity"], Value(0.4));
}

TEST_F(HouseAdsView, PicturesComeFromTheCacheByTheirAddressesName) {
    // "a.png?v=2" is the same file as "a.png"; a missing file or asset key builds nothing.
    Value c = creative();
    Value assets = c["assets"];
    assets.set("icon", "xp.kavuro.com/creatives/icon.png?v=2");
    assets.set("gone", "xp.kavuro.com/creatives/gone.png");
    c.set("assets", assets);
    ASSERT_TRUE(build(c, tpl(R"([{"z": 1, "type": "image", "asset": "icon", "w": 50, "h": 50},
        {"z": 2, "type": "image", "asset": "gone"}, {"z": 3, "type": "image", "asset": "nokey"},
        {"z": 4, "type": "widget"}, {"z": 5, "type": "rect", "touch_id": "close", "w": 10, "h": 10}])")));
    ASSERT_TRUE(item(1));
    EXPECT_EQ(std::dynamic_pointer_cast<eng::ImageObject>(view->items.find("1")->display())->file,
              *eng::path_for("xpcache/icon.png"));
    EXPECT_FALSE(item(2));
    EXPECT_FALSE(item(3));
    EXPECT_FALSE(item(4));
}

// Every fixture template drawn as a player sees it, portrait and landscape, into the test's
// shots folder: the pictures, the stars and the count show, the close area is on the screen.
TEST_F(HouseAdsView, RendersEveryFixtureTemplate) {
    need_art();
    struct Case {
        const char* name;
        int w, h;
        const char* orientation;
    };
    const Case cases[] = {{"portrait_bands", 360, 640, "portrait"},
                          {"rating", 720, 1280, "portrait"},
                          {"controls", 360, 640, "portrait"},
                          {"landscape_bands", 640, 360, "landscape"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start({.screen_w = c.w, .screen_h = c.h});
        cache_fixture_images();
        frame::kavuro_settings().set("orientation", c.orientation);
        lib_ads_kavuro::load();
        const auto& m = lib_ads_kavuro::module();
        view = new_creative_view(
            Value::record(
                {{"assets_data", house_ads_test::fixture_json("creatives/" + std::string(c.name) + ".json")["assets"]},
                 {"template_data", house_ads_test::fixture_json("templates/" + std::string(c.name) + ".json")}}),
            m.W, m.H);
        ASSERT_TRUE(view);
        view->view->x = m.centre.x;
        view->view->y = m.centre.y;
        const support::Shot shot = support::take_shot(c.name);
        EXPECT_TRUE(support::shows_art(shot, support::visible_content(), 6));
        auto close = eng::stage().find("touch_close");
        ASSERT_TRUE(close);
        EXPECT_TRUE(support::shows_art(shot, close->content_bounds(), 3));
    }
}

}  // namespace
