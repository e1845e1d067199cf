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
// The four bars live for the run; each resize lays them out anew (a bar not needed on this
// screen shape is hidden), so they keep their place above the scenes.
struct Overlay {
    bool done = false;
    eng::ListenerId resize = 0;
    std::vector<std::shared_ptr<eng::RectObject>> bars;  // left, right, bottom, top
};

void place(eng::RectObject& r, bool shown, double x, double y, double w, double h) {
    r.isVisible = shown;
    r.x = x;
    r.y = y;
    r.set_width(shown ? w : 0);
    r.set_height(shown ? h : 0);
}

// The bars cover what lies beyond the design area on the current screen.
void lay_out(Overlay& o) {
    DesignArea a = design_area();
    const auto& m = eng::stage().metrics();
    double cx = m.center_x(), cy = m.center_y();
    double bw = (m.actual_w - a.W) / 2;
    place(*o.bars[0], bw > 0, a.L - bw / 2, cy, bw, m.actual_h);
    place(*o.bars[1], bw > 0, a.R + bw / 2, cy, bw, m.actual_h);
    double bh = (m.actual_h - a.H) / 2;
    place(*o.bars[2], bh > 0, cx, a.B + bh / 2, m.actual_w, bh);
    place(*o.bars[3], bh > 0, cx, a.T - bh / 2, m.actual_w, bh);
}
}  // namespace

void load() {
    auto& o = eng::rt().module<Overlay>();
    if (o.done) return;
    o.done = true;
    // The origin is raised to the design area's top-left corner on screens larger than it; the
    // stage applies this floor to every screen size, so it follows each resize.
    DesignArea a = design_area();
    eng::stage().set_origin_floor(a.L, a.T);
    for (int i = 0; i < 4; ++i) {
        auto r = eng::new_rect(0, 0, 0, 0);
        r->name = "letterbox_bar";
        r->fill = {0, 0, 0, 1};
        o.bars.push_back(r);
    }
    lay_out(o);
    o.resize = eng::rt().events.add("resize", [](const eng::Value&) {
        auto& ov = eng::rt().module<Overlay>();
        if (!ov.bars.empty()) lay_out(ov);
    });
}

}  // namespace lib_overlay
