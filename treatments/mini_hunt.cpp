/*
 * Hides germs in a layer that shows only through a moving mask, the torch, above a dark sheet.
 * Touches on the dark only set a target, and the enterFrame listener has move bring the mask
 * towards it step by step. A tap on a germ lowers alive and reports progress at once, while
 * germs_left falls only when the germ's death has ended, which is also when check_win runs. The
 * splash type and emitter are made and deleted apart from the hunt; without the emitter a tap
 * simply shows no splash.
 */
#include "treatments/mini_hunt.hpp"

#include <algorithm>
#include <cmath>

#include "engine/mask.hpp"
#include "engine/particles.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/mathlib.hpp"
#include "frame/sounds.hpp"
#include "frame/utils.hpp"
#include "treatments/splash.hpp"

namespace mini_hunt {

namespace {

const std::string kDir = "images/ears/";
const std::string kEmitter = "e_splash";
const std::string kSplashType = "p_splash";

long long rnd(long long lo, long long hi) { return eng::rt().random.range(lo, hi); }

void log(const std::string& m) { utils::debug_log("EARS", m); }

}  // namespace

// The positions fit the background as drawn; spawn_germs changes their signs when it is mirrored.
const std::vector<eng::Point>& germ_spots() {
    static const std::vector<eng::Point> spots = {
        {-122, -80}, {-88, -111}, {-36, -154}, {51, -160},  {129, -116}, {-4, -60}, {64, -60},  {80, 7},
        {41, 55},    {-29, 70},   {-112, 77},  {-125, 145}, {-70, 175},  {26, 157}, {104, 165}, {131, 80},
    };
    return spots;
}

eng::GroupPtr GermHunt::masked() const {
    const lib_object::GroupEntry* l = layers.find("masked");
    return l ? l->get() : nullptr;
}

eng::Obj GermHunt::darkness() const {
    const lib_object::Item* d = items.find("darkness");
    return d ? d->display() : nullptr;
}

// The mask's own coordinates are the only record of where the torch is, so move and go_to both
// read them from here.
eng::Point GermHunt::torch() const {
    auto m = masked();
    return m ? eng::Point{m->maskX, m->maskY} : eng::Point{};
}

void GermHunt::create() {
    const eng::Stage& st = eng::stage();
    // Taking the origin off on both sides makes the dark cover the screen beyond the content area
    // too.
    const double w = st.metrics().content_w - 2 * st.screen_origin_x();
    const double h = st.metrics().content_h - 2 * st.screen_origin_y();

    // 1. The dark, then the layer that shows only under the torch.
    auto dark = eng::new_rect(0, 0, w, h, view.get());
    dark->fill = {0, 0, 0, 1};
    items["darkness"] = dark;
    auto layer = add_layer("masked");
    add_group("bg", "masked");
    add_group("germs", "masked");

    // 2. The background, mirrored either way at random.
    auto bg = eng::new_image(kDir + "bg-ears.png", 360, 704, groups["bg"].get().get());
    items["bg"] = bg;
    if (bg) {
        if (rnd(1, 2) == 2) bg->xScale = -1;
        if (rnd(1, 2) == 2) bg->yScale = -1;
    } else {
        // Without an image the two draws are still made, so the random numbers that follow stay
        // the same either way.
        rnd(1, 2);
        rnd(1, 2);
    }

    // 3. The torch.
    const bool dense = frame::globals().suffix == "-hd";
    if (auto m = eng::new_mask(kDir + (dense ? "mask-ear-germ-hd.png" : "mask-ear-germ.png"))) {
        eng::set_mask(*layer, m);
        // At half scale a dense mask 400 pixels wide covers 200 units, as a plain one of 200
        // pixels does.
        layer->maskScaleX = layer->maskScaleY = dense ? 0.5 : 1;
    }
    // go_to without arguments copies this position into the target, so the torch starts at rest in
    // the centre.
    layer->maskX = layer->maskY = 0;

    // 4, 5.
    go_to();
    // A count of zero or less becomes five here, and spawn_germs caps large ones at the number of
    // spots.
    spawn_germs(params.germs_cnt > 0 ? params.germs_cnt : 5);

    // 6. The dark steers the torch; the torch moves every frame; the ambient sound loops.
    std::weak_ptr<GermHunt> self = handle<GermHunt>();
    dark_listener_ = dark->add_touch_listener([self](eng::TouchEvent& e) {
        auto g = self.lock();
        if (!g || g->destroyed()) return true;
        eng::Obj d = g->darkness();
        // Touches arrive in content coordinates, but the torch is steered in those of the view.
        eng::Point p = g->view->content_to_local({e.x, e.y});
        if (e.phase == eng::TouchPhase::Began) {
            // With the focus on the dark, the rest of this touch keeps coming here even when the
            // finger passes over a germ.
            eng::stage().set_focus(d, e.id);
            g->focused_ = true;
            g->go_to(p.x, p.y);
        } else if (!g->focused_) {
            // A touch that began elsewhere does not steer the torch.
        } else if (e.phase == eng::TouchPhase::Moved) {
            g->go_to(p.x, p.y);
        } else if (e.phase == eng::TouchPhase::Ended || e.phase == eng::TouchPhase::Cancelled) {
            eng::stage().set_focus(nullptr, e.id);
            g->focused_ = false;
            // Lifting the finger makes the torch's present place its target, so it stops there
            // instead of travelling on.
            g->go_to();
        }
        return true;
    });
    frame_listener_ = eng::rt().events.add("enterFrame", later([](GermHunt& g, const eng::Value&) { g.move(); }));
    lib_object::SoundOptions loop;
    loop.loops = -1;
    play_sound("ear_ambient", loop);

    // This assignment must stay ahead of keep_emitter_alive, which wraps the handler it finds; the
    // other way round the hand-back would be lost.
    on_destroy = [](lib_object::Object& me) {
        auto& g = static_cast<GermHunt&>(me);
        if (g.frame_listener_) eng::rt().events.remove(g.frame_listener_);
        g.frame_listener_ = 0;
    };
    // The emitter belongs to the scene and serves its next hunt.
    emitter = kEmitter;
    keep_emitter_alive();
}

void GermHunt::spawn_germs(int n) {
    // Each germ uses up one spot, so the upper limit keeps the list from running empty in the
    // loop.
    n = std::clamp(n, 0, kSpotCount);
    cnt = n;
    germs_left = n;
    alive = n;
    std::vector<eng::Point> spots = germ_spots();
    double sx = 1, sy = 1;
    if (const lib_object::Item* bg = items.find("bg")) {
        // With the background flipped in x, the spot at -122 moves to 122 and stays on the same
        // part of the picture.
        sx = (*bg)->xScale < 0 ? -1 : 1;
        sy = (*bg)->yScale < 0 ? -1 : 1;
    }
    eng::Group* group = groups["germs"].get().get();
    for (int i = 1; i <= n; ++i) {
        const std::string key = "ear_germ_" + std::to_string(i);
        lib_pets::EarGerm::Params p;
        p.killable = true;
        p.began_callback = later([](GermHunt& g, lib_pets::EarGerm& germ) { g.germ_tapped(germ); });
        auto germ = lib_pets::new_ear_germ(p);
        germ->idx = key;
        items[key] = germ;
        group->insert(germ->view);
        germ->set_scale(0.1 * double(rnd(8, 10)));
        size_t pick = size_t(rnd(1, (long long)spots.size()) - 1);
        eng::Point spot = spots[pick];
        // A used spot is taken out, so no two germs get the same one.
        spots.erase(spots.begin() + long(pick));
        germ->view->x = spot.x * sx + double(rnd(-10, 10));
        germ->view->y = spot.y * sy + double(rnd(-5, 10));
        germ->squeeze(true);
    }
}

void GermHunt::germ_tapped(lib_pets::EarGerm& germ) {
    log("touched germ: " + germ.idx);
    --alive;
    sounds::play_sound("ear_germ_squish_" + std::to_string(rnd(1, 3)));
    // With five germs the first tap leaves alive at 4 and reports 100 * (5 - 4) / 5 = 20.
    if (cnt > 0) report_progress(100.0 * (cnt - alive) / cnt);
    if (destroyed()) return;  // the host may have closed the hunt from its callback

    // Key and position are copied before die, because the callback runs without the germ reference
    // and the splash is placed after that call.
    const std::string key = germ.idx;
    const eng::Point at{germ.view->x, germ.view->y};
    germ.die(later([key](GermHunt& g) {
        log("destroy germ: " + key);
        g.destroy_item(key);
        --g.germs_left;
        g.check_win();
    }));
    if (auto em = eng::particles::get_emitter(kEmitter)) {
        em->x = at.x;
        em->y = at.y;
        // The position was read inside this group, so the emitter has to be in it for the splash
        // to land on the germ.
        groups["germs"]->insert(em);
        em->start(true);
    }
}

void GermHunt::check_win() {
    if (won || destroyed() || germs_left > 0) return;
    won = true;
    eng::Obj d = darkness();
    if (d) {
        // Without its listener the dark no longer steers the torch while the host closes the hunt.
        if (dark_listener_) d->remove_touch_listener(dark_listener_);
        dark_listener_ = 0;
        // The focus is released only if the dark still holds it, so another object's focus is left
        // alone.
        if (focused_ && eng::stage().focus() == d) eng::stage().set_focus(nullptr);
    }
    focused_ = false;
    go_to();
    log("germs game won");
    // Told at once and as the last step, since the host may close the hunt from this callback.
    report_win();
}

// A coordinate left out takes the torch's present value, so a call without arguments means stop.
void GermHunt::go_to(std::optional<double> x, std::optional<double> y) {
    eng::Point t = torch();
    move_to_x = x.value_or(t.x);
    move_to_y = y.value_or(t.y);
}

void GermHunt::move() {
    auto layer = masked();
    if (!layer) return;
    const double now = eng::rt().now_ms();
    // Scaling by elapsed time keeps the speed the same at any frame rate, and the cap stops a long
    // pause from making the torch leap.
    const double factor = std::min(kMaxFrameFactor, (now - prev_frame_) / kFrameUnitMs);
    // Updated even when the torch is at rest, so that idle time does not count towards its next
    // step.
    prev_frame_ = now;
    const double step = speed.value_or(3) * factor;
    const eng::Point from = torch(), to{move_to_x, move_to_y};
    // Close to the target the torch rests; otherwise its fixed step would carry it back and forth
    // across the point.
    if (mathlib::lengthOf(from, to) < kStopDistance) return;
    const double a = mathlib::convertDegreesToRadians(mathlib::angleBetweenPoints(from, to));
    layer->maskX = from.x + step * std::cos(a);
    layer->maskY = from.y + step * std::sin(a);
}

GermHuntPtr new_germ_hunt(const GermHunt::Params& params) {
    auto g = lib_object::new_object<GermHunt>();
    g->params = params;
    g->create();
    return g;
}

// The type and the emitter must both exist before they are attached, and the hunt expects this to
// have been done before germs are tapped.
void make_splash_particles() {
    eng::particles::create_particle_type(kSplashType,
                                         treatments::germ_splash({kDir + "ear-germ-drop.png", 14, 18}, 0.2, 250));
    eng::particles::create_emitter(kEmitter, 0, 0, 0, false, false);
    eng::particles::attach_particle_type(kEmitter, kSplashType, 10, 100, 0);
}

void delete_splash_particles() {
    if (eng::particles::get_emitter(kEmitter)) {
        eng::particles::stop_emitter(kEmitter);
        eng::particles::clear_particles(kEmitter);
        eng::particles::delete_emitter(kEmitter);
    }
    // The type goes last, after the emitter that uses it has been stopped, cleared and deleted.
    eng::particles::delete_particle_type(kSplashType);
}

}  // namespace mini_hunt
