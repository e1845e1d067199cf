#include "frame/lib_overlay.hpp"

#include "engine/display.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"

namespace lib_overlay {

DesignArea design_area() {
    const auto& m = eng::stage().metrics();
    return design_area_for(m.content_w, m.content_h, frame::kavuro_settings());
}

DesignArea design_area_for(double cw, double ch, const eng::Value& s) {
    double gw = s["design_game_width"].is_number() ? s["design_game_width"].as_number() : 360;
    double gh = s["design_game_height"].is_number() ? s["design_game_height"].as_number() : 570;
    DesignArea a{};
    // In landscape the design area turns with the content.
    a.W = cw <= ch ? gw : gh;
    a.H = cw <= ch ? gh : gw;
    a.L = -(a.W - cw) / 2;
    a.T = -(a.H - ch) / 2;
    a.R = a.L + a.W;
    a.B = a.T + a.H;
    return a;
}

namespace {
struct Loaded {
    bool done = false;
};
void bar(double x, double y, double w, double h) {
    auto r = eng::new_rect(x, y, w, h);
    r->name = "letterbox_bar";
    r->fill = {0, 0, 0, 1};
}
}  // namespace

void load() {
    auto& once = eng::rt().module<Loaded>();
    if (once.done) return;
    once.done = true;
    DesignArea a = design_area();
    auto& st = eng::stage();
    double ox = st.screen_origin_x(), oy = st.screen_origin_y();
    st.override_screen_origin(ox < a.L ? a.L : ox, oy < a.T ? a.T : oy);
    const auto& m = st.metrics();
    double cx = m.center_x(), cy = m.center_y();
    double bw = (m.actual_w - a.W) / 2;
    if (bw > 0) {
        bar(a.L - bw / 2, cy, bw, m.actual_h);
        bar(a.R + bw / 2, cy, bw, m.actual_h);
    }
    double bh = (m.actual_h - a.H) / 2;
    if (bh > 0) {
        bar(cx, a.B + bh / 2, m.actual_w, bh);
        bar(cx, a.T - bh / 2, m.actual_w, bh);
    }
}

}  // namespace lib_overlay
