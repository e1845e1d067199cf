/*
 * Draws a brief ripple at a point of the stage and cleans up after itself. The disc starts at
 * once, while two timers start the rings 0 and 50 ms later. Each part is tweened to a larger scale
 * and to alpha 0, and its completion handler holds the object until it removes it.
 */
#include "frame/touch_module.hpp"

#include "engine/display.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"

namespace touch_module {

void start(std::optional<double> x_, std::optional<double> y_, double size,
           std::optional<std::array<double, 3>> colour) {
    const auto& m = eng::stage().metrics();
    const double x = x_.value_or(m.center_x()), y = y_.value_or(m.center_y());
    const auto c = colour.value_or(std::array<double, 3>{1, 130.0 / 255.0, 1});
    const eng::Color col{float(c[0]), float(c[1]), float(c[2]), 1};

    // Straight on the stage, outside any group; each part removes itself when done.
    auto disc = eng::new_circle(x, y, size / 2);
    disc->name = "ripple_disc";
    disc->fill = col;
    // With size 30 the disc grows from radius 4.5 to 15, the first ring from 9 to 30 and the
    // second from 9 to 19.5.
    disc->xScale = disc->yScale = 0.3;
    eng::Obj d = disc;
    eng::tween::to(d, {{"xScale", 1}, {"yScale", 1}, {"alpha", 0}}, 550, 0, "", [d] { d->remove_self(); });

    auto ring = [x, y, size, col](double to_scale) {
        auto r = eng::new_circle(x, y, size);
        r->name = "ripple_ring";
        r->fill = {0, 0, 0, 0};
        r->stroke = col;
        r->strokeWidth = 5;
        r->xScale = r->yScale = 0.3;
        eng::Obj o = r;
        eng::tween::to(o, {{"xScale", to_scale}, {"yScale", to_scale}, {"alpha", 0}}, 300, 0, "",
                       [o] { o->remove_self(); });
    };
    // The rings' timers live in the disc's slots, which outlasts them (550 ms against 50).
    disc->timer_slots["ring_1"] = eng::rt().timers.after(0, [ring] { ring(1); });
    disc->timer_slots["ring_2"] = eng::rt().timers.after(50, [ring] { ring(0.65); });
}

}  // namespace touch_module
