// A small scene of the engine's own, for looking at the engine without the game (--demo).
#include "app/game.hpp"

#include "engine/display.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"

namespace app {

void start_demo() {
    auto& st = eng::stage();
    st.background = {79 / 255.f, 198 / 255.f, 226 / 255.f, 1};
    auto view = eng::new_group();
    view->name = "demo";
    auto floor = eng::new_rect(160, 420, 360, 120, view.get());
    floor->name = "floor";
    floor->fill = {0.55f, 0.8f, 0.35f, 1};
    auto sun = eng::new_circle(60, 60, 30, view.get());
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
        if (e.phase == "began") {
            eng::stage().set_focus(b);
            b->xScale = b->yScale = 1.1;
        } else if (e.phase == "ended" || e.phase == "cancelled") {
            eng::stage().set_focus(nullptr);
            b->xScale = b->yScale = 1;
            if (e.phase == "ended") eng::print("DEMO: button tapped");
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
        auto holder = eng::new_group(spinner.get());
        holder->rotation = i * 60;
        holder->insert(petal);
    }
    std::weak_ptr<eng::Group> ws = spinner;
    eng::rt().add_updater([ws](double now) {
        if (auto s = ws.lock()) s->rotation = now * 0.09;
    });
}

}  // namespace app
