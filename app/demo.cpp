// A small scene of the engine's own, for looking at the engine without the game (--demo).
#include "app/game.hpp"

#include "engine/audio.hpp"
#include "engine/display.hpp"
#include "engine/log.hpp"
#include "engine/mask.hpp"
#include "engine/particles.hpp"
#include "engine/runtime.hpp"
#include "engine/sprite.hpp"
#include "engine/stage.hpp"
#include "engine/text.hpp"
#include "engine/tween.hpp"
#include "engine/widgets.hpp"

namespace app {

namespace {
// What the demo keeps alive for the run (its tween chain).
struct DemoKeep {
    std::shared_ptr<std::function<void(bool)>> swim;
};
}  // namespace

// Builds the scene once, from back to front: later objects lie over earlier ones in the same
// group. The callbacks that move or scale an object hold weak pointers to it, so they do nothing
// once it is gone.
void start_demo() {
    auto& st = eng::stage();
    st.background = {79 / 255.f, 198 / 255.f, 226 / 255.f, 1};
    auto view = eng::new_group();
    view->name = "demo";
    auto floor = eng::new_rect(160, 420, 360, 120, view.get());
    floor->name = "floor";
    floor->fill = {0.55f, 0.8f, 0.35f, 1};
    auto sun = eng::new_circle(40, 130, 24, view.get());
    sun->name = "sun";
    sun->fill = {1, 0.85f, 0.2f, 1};
    auto button = eng::new_rounded_rect(160, 300, 160, 56, 16, view.get());
    button->name = "button";
    button->fill = {1, 0.55f, 0.2f, 1};
    button->stroke = {1, 1, 1, 1};
    button->strokeWidth = 4;
    std::weak_ptr<eng::RectObject> wb = button;
    button->add_touch_listener([wb](eng::TouchEvent& e) {
        auto b = wb.lock();
        if (!b) return false;
        if (e.phase == eng::TouchPhase::Began) {
            eng::stage().set_focus(b);
            b->xScale = b->yScale = 1.1;
        } else if (e.phase == eng::TouchPhase::Ended || e.phase == eng::TouchPhase::Cancelled) {
            eng::stage().set_focus(nullptr);
            b->xScale = b->yScale = 1;
            // A cancelled touch restores the button but plays nothing. The release isn't tested
            // against the button's outline, so it counts wherever the finger lifts.
            if (e.phase == eng::TouchPhase::Ended) {
                eng::print("DEMO: button tapped");
                // A tap plays a sound and bursts the sparkles.
                eng::audio().play(eng::audio().load("sfx/full1.caf"), eng::PlayOptions().with_key("demo"));
                // The emitter is found by its name; it is made further down, before a touch can
                // reach this listener.
                eng::particles::start_emitter("demo_sparkles", true);
            }
        }
        return true;
    });
    auto spinner = eng::new_group(view.get());
    spinner->name = "spinner";
    spinner->x = 160;
    spinner->y = 180;
    for (int i = 0; i < 6; ++i) {
        auto petal = eng::new_rect(0, -40, 16, 40, spinner.get());
        petal->name = "petal";
        petal->fill = {0.9f, 0.3f, 0.5f, 0.8f};
        petal->rotation = 0;
        // Turning the petal itself would spin it about its own centre. The holder sits at the
        // spinner's middle, so turning it by 0, 60 and so on up to 300 degrees fans the six petals
        // out around that point.
        auto holder = eng::new_group(spinner.get());
        holder->rotation = i * 60;
        holder->insert(petal);
    }
    std::weak_ptr<eng::Group> ws = spinner;
    eng::rt().add_updater([ws](double now) {
        // The angle comes from the time itself, not from a step per frame, so uneven frames don't
        // change the speed: now at 4000 gives 360, a full turn.
        if (auto s = ws.lock()) s->rotation = now * 0.09;
    });

    // Text in each of the mapped fonts.
    const char* fonts[] = {"system", "system-bold", "FredokaOne-Regular", "OpenSans-Bold"};
    for (int i = 0; i < 4; ++i) {
        auto t = eng::new_text(std::string("Mivoria ") + fonts[i], 160, 20 + 18.0 * i, fonts[i], 14, 0, "center",
                               view.get());
        t->name = "font_sample";
        t->fill = {0.1f, 0.15f, 0.35f, 1};
    }
    auto label = eng::new_text("Tap me", 160, 300, "FredokaOne-Regular", 22, 0, "center", view.get());
    label->fill = {1, 1, 1, 1};

    // A masked picture: the title art seen through the torch's round light.
    if (auto pic = eng::new_image("menu/bg.png", 120, 238, view.get())) {
        pic->name = "masked_picture";
        pic->x = 255;
        pic->y = 150;
        // Without the mask the picture is shown whole, and without the picture this block is
        // skipped, so the scene still builds.
        if (auto m = eng::new_mask("images/ears/mask-ear-germ.png")) {
            eng::set_mask(*pic, m);
            pic->maskScaleX = pic->maskScaleY = 0.6;
        }
    }

    // A sprite that plays the loading dots and swims left and right on a tween chain.
    std::vector<eng::SheetFrame> frames;
    // Two columns and nine rows of 100 by 100 cells, 104 apart, with a margin of 2; k / 2 is a
    // whole-number division and gives the row. The last frame, k = 17, starts at 106, 834 and ends
    // at 206, 934, exactly the sheet size given below.
    for (int k = 0; k < 18; ++k) frames.push_back({2.0 + 104 * (k % 2), 2.0 + 104 * (k / 2), 100, 100});
    if (auto sheet = eng::new_image_sheet("cross_v3/loading.png", frames, 206, 934)) {
        eng::SpriteSequence seq;
        seq.name = "dots";
        seq.start = 1;
        seq.count = 18;
        seq.time = 720;
        auto dots = eng::new_sprite(sheet, {seq}, view.get());
        dots->name = "sprite";
        dots->x = 70;
        dots->y = 220;
        dots->xScale = dots->yScale = 0.5;
        dots->play();
        std::weak_ptr<eng::SpriteObject> wd = dots;
        std::shared_ptr<std::function<void(bool)>> swim = std::make_shared<std::function<void(bool)>>();
        *swim = [wd, swim](bool right) {
            auto d = wd.lock();
            if (!d) return;
            std::weak_ptr<std::function<void(bool)>> again = swim;
            // The sprite starts at 70 and goes to 110, then swims between 40 and 110, as each
            // finished leg calls the function with the direction flipped. A leg takes 1200
            // whatever its length, so the short first one is slower.
            eng::tween::to(d, {{"x", right ? 110.0 : 40.0}}, 1200, 0, "inOutSine", [again, right] {
                if (auto f = again.lock()) (*f)(!right);
            });
        };
        (*swim)(true);
        dots->fields.set("swimming", true);
        eng::rt().module<DemoKeep>().swim = swim;
    }

    // Sparkles that burst from the button.
    eng::particles::create_particle_type("demo_sparkle", {.images = {{"images/scene/finish-particle1.png", 18, 18},
                                                                     {"images/scene/finish-particle3.png", 16, 16}},
                                                          .weight = 0.4,
                                                          .speed = 220,
                                                          .speed_variation = 120,
                                                          .direction_spread = 360,
                                                          .rotation_change = 180,
                                                          .fade_out_speed = 1.2,
                                                          .fade_out_delay = 300,
                                                          .life = 1200});
    // Type, emitter and attachment are tied together by name, so the attach call comes last. The
    // emitter sits at 160, 300, the button's centre.
    eng::particles::create_emitter("demo_sparkles", 160, 300, 0, false, false, view.get());
    eng::particles::attach_particle_type("demo_sparkles", "demo_sparkle", 24, 1000);

    // A list that scrolls.
    auto list = eng::new_scroll_view(160, 395, 300, 70, view.get());
    list->name = "scroll_list";
    for (int i = 0; i < 12; ++i) {
        // Rows are 34 apart and 30 high, which leaves a gap of 4. They go into the list's content,
        // not the list itself, so that they scroll.
        auto row = eng::new_rounded_rect(150, 15 + 34.0 * i, 280, 30, 8, list->content().get());
        row->fill = i % 2 ? eng::Color{1, 1, 1, 0.85f} : eng::Color{1, 0.95f, 0.7f, 0.9f};
        auto t = eng::new_text("Row " + std::to_string(i + 1), 150, 15 + 34.0 * i, "OpenSans-Bold", 13, 0, "center",
                               list->content().get());
        t->fill = {0.2f, 0.2f, 0.3f, 1};
    }
    // The last row's centre is at 15 + 34 * 11 = 389 and its lower edge at 404, so a height of 412
    // leaves 8 free below it.
    list->set_scroll_height(34 * 12 + 4);
}

}  // namespace app
