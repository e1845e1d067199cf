/*
 * Runs a tapping game as a chain of timers and callbacks. The stream arms a random timer, whose
 * firing spawns one germ and arms the next without waiting for earlier germs to land. A germ
 * leaves through destroy_item, either from its landing callback or at the end of its death after a
 * tap. A tap also runs heal, which weakens one patch, and then check_win, which ends the stream
 * and arms the delayed report. create must come before start, because it makes the layers that
 * germs are put into.
 */
#include "treatments/mini_germs.hpp"

#include <algorithm>
#include <cmath>

#include "engine/particles.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"
#include "frame/sounds.hpp"
#include "frame/ui_effects.hpp"
#include "frame/utils.hpp"

namespace mini_germs {

namespace {

const std::string kDir = "images/throat/";
const std::string kEmitter = "e_gsplash";

long long rnd(long long lo, long long hi) { return eng::rt().random.range(lo, hi); }

void log(const std::string& m) { utils::debug_log("THROAT", m); }

// The visible width of the screen in content units.
double visible_width() {
    // The origin is subtracted once for each side, so a content width of 360 with an origin of -20
    // gives 400.
    const eng::Stage& s = eng::stage();
    return s.metrics().content_w - 2 * s.screen_origin_x();
}

// An entry in the map is not enough, since a slot may still hold a tween that has ended; the tween
// itself must be alive.
bool slot_busy(const eng::DisplayObject& o, const std::string& slot) {
    auto it = o.tween_slots.find(slot);
    return it != o.tween_slots.end() && eng::tween::tween_alive(it->second);
}

}  // namespace

eng::Obj ThroatGermsGame::angina(int n) const {
    const lib_object::Item* a = items.find("angina_" + std::to_string(n));
    return a ? a->display() : nullptr;
}

// Strengths of 100, 60 and 20 sum to 180, which gives 1 - 180 / 300 = 0.4.
double ThroatGermsGame::fraction() const {
    int sum = strength[0] + strength[1] + strength[2];
    return 1.0 - double(sum) / 300.0;
}

void ThroatGermsGame::create() {
    germ_counter = 0;
    items["bg"] = eng::new_image(kDir + "throat-bg.png", 360, 704, view.get());

    // The order of creation sets the depth: germs_1 lies behind the uvula and germs_2 in front of
    // it, while the tongue, added later, covers both.
    auto angina_layer = add_layer("angina");
    add_layer("germs_1");
    auto uvula_layer = add_layer("uvula");
    add_layer("germs_2");
    for (int n = 1; n <= 3; ++n)
        items["angina_" + std::to_string(n)] =
            eng::new_image(kDir + "angina" + std::to_string(n) + ".png", 360, 272, angina_layer.get());

    auto piece = eng::new_image(kDir + "uvula-tongue.png", 59, 73, uvula_layer.get());
    if (piece) {
        piece->x = 1;
        piece->y = -17;
        piece->anchorY = 0.1;
    }
    items["uvula_tongue"] = piece;
    items["uvula"] = eng::new_image(kDir + "throat-uvula.png", 360, 272, uvula_layer.get());

    auto tongue = eng::new_image(kDir + "throat-tongue.png", 381, 296, view.get());
    if (tongue) {
        // Anchored at its bottom edge, the tongue meets the lower edge of the background (704 / 2
        // = 352) and keeps that edge in place while it bounces.
        tongue->anchorY = 1;
        tongue->y = 352;
    }
    items["tongue"] = tongue;

    // The small hanging piece wobbles when touched, and swallows the touch.
    if (piece) {
        // The listener belongs to the piece itself, so a shared pointer captured here would keep
        // the piece alive for good.
        std::weak_ptr<eng::DisplayObject> weak = piece;
        piece->add_touch_listener([weak](eng::TouchEvent& e) {
            auto o = weak.lock();
            // A touch during a running shake is swallowed without starting a second one.
            if (o && e.phase == eng::TouchPhase::Began && !slot_busy(*o, lib_object::kTransition)) {
                sounds::play_sound("tongue_small");
                ui_effects::ShakeParams p;
                p.name = lib_object::kTransition;
                p.loop_timer_name = lib_object::kTimer;
                p.loops = 2;
                p.time_min = 250;
                ui_effects::shake(o, p);
            }
            return true;
        });
    }
    // The tongue bounces, and keeps touches on its area from the germs behind it.
    if (tongue) {
        std::weak_ptr<eng::DisplayObject> weak = tongue;
        tongue->add_touch_listener([weak](eng::TouchEvent& e) {
            auto o = weak.lock();
            if (o && e.phase == eng::TouchPhase::Began && !slot_busy(*o, lib_object::kTransition)) {
                sounds::play_sound("tongue");
                ui_effects::Params p;
                p.name = lib_object::kTransition;
                p.times = {100, 50, 50, 50, 50};
                // The last scale is 1, so the tongue ends at its normal size however often it is
                // tapped.
                p.scales = {1.03, 0.97, 1.015, 0.99, 1};
                ui_effects::bounce(o, p);
            }
            return true;
        });
    }

    anginas = {1, 2, 3};
    strength = {100, 100, 100};

    // The emitter belongs to the scene: taken out of the tree that is about to go.
    emitter = kEmitter;
    keep_emitter_alive();
}

void ThroatGermsGame::spawn(bool on) {
    if (destroyed()) return;
    // Cancelling first keeps one stream at most, even when spawn(true) is called twice.
    cancel_timer("germ_spawn");
    if (!on) return;
    timers["germ_spawn"] = eng::rt().timers.after(double(rnd(200, 800)), later([](ThroatGermsGame& g) {
                                                      // The fired timer's entry goes before spawn(true)
                                                      // runs, so that cancel_timer does not meet a timer
                                                      // that is already spent.
                                                      g.timers.erase("germ_spawn");
                                                      g.spawn_germ();
                                                      g.spawn(true);
                                                  }));
}

void ThroatGermsGame::spawn_germ() {
    if (destroyed()) return;
    ++germ_counter;
    const std::string key = "throat_germ_" + std::to_string(germ_counter);
    std::weak_ptr<ThroatGermsGame> self = handle<ThroatGermsGame>();

    lib_pets::ThroatGerm::Params p;
    p.killable = true;
    p.began_callback = later([](ThroatGermsGame& g, lib_pets::ThroatGerm& germ) { g.germ_tapped(germ); });
    auto germ = lib_pets::new_throat_germ(p);
    germ->idx = key;
    items[key] = germ;

    // Keeps germs 25 units from the sides: a visible width of 360 gives 155, so x falls between
    // -155 and 155.
    long long half = (long long)std::floor(visible_width() / 2 - 25);
    germ->view->x = double(rnd(-half, half));
    germ->view->y = kGermStartY;
    const char* layer = rnd(1, 2) == 1 ? "germs_1" : "germs_2";
    if (lib_object::GroupEntry* l = layers.find(layer)) (*l)->insert(germ->view);

    double half_jump;
    // Germs 5, 10, 15 and so on get a longer jump time and are easier to hit.
    if (germ_counter % 5 == 0) {
        log("slow_germ");
        half_jump = double(rnd(800, 1100));
    } else {
        half_jump = double(rnd(500, 700));
    }

    sounds::play_sound("germ_jump_" + std::to_string(rnd(2, 4)));

    lib_pets::ThroatGerm::JumpOptions o;
    o.jump_y_min = kJumpYMin;
    o.jump_y_max = kJumpYMax;
    o.time = half_jump;
    // A germ that lands untouched is simply gone.
    o.callback = [self, key]() {
        if (auto g = self.lock()) g->destroy_item(key);
    };
    germ->jump(true, o);
}

// Germs still in the air after the win can be tapped too: they burst and report 100 again, while
// heal returns early.
void ThroatGermsGame::germ_tapped(lib_pets::ThroatGerm& germ) {
    log("touch returned " + std::to_string(germ.id));
    sounds::play_sound("mouth_germ_splash_" + std::to_string(rnd(2, 5)));

    if (auto em = eng::particles::get_emitter(kEmitter)) {
        // In the germ's own layer the germ's x and y can be used unchanged, and the splash appears
        // at the same depth.
        if (eng::Group* layer = germ.view->parent()) layer->insert(em);
        em->x = germ.view->x;
        em->y = germ.view->y;
        // Drops the type left by the previous germ, or this splash would mix both.
        em->detach_all();
        eng::particles::attach_particle_type(kEmitter, "p_gsplash_" + std::to_string(germ.id), 10, 100, 0);
        em->start(true);
    }

    std::weak_ptr<ThroatGermsGame> self = handle<ThroatGermsGame>();
    // The key is copied because the callback may run after the germ reference has ended.
    const std::string key = germ.idx;
    germ.die([self, key]() {
        if (auto g = self.lock()) g->destroy_item(key);
    });
    heal();
    report_progress(fraction() * 100);
}

void ThroatGermsGame::heal() {
    if (game_won || destroyed()) return;
    if (!anginas.empty()) {
        // The pick is an index into the remaining patches, not a patch number: with {1, 3} left,
        // index 1 means patch 3 and strength[2].
        size_t pick = size_t(rnd(1, (long long)anginas.size()) - 1);
        int n = anginas[pick];
        int& s = strength[size_t(n - 1)];
        // The clamp keeps the alpha from going negative and makes the zero test below exact: 12
        // less a draw of 14 becomes 0. A patch thus takes 7 to 10 bursts, the whole game 21 to 30.
        s = std::max(0, s - int(rnd(10, 15)));
        if (eng::Obj a = angina(n)) a->alpha = double(s) / 100.0;
        if (s == 0) anginas.erase(anginas.begin() + long(pick));
    }
    check_win();
}

void ThroatGermsGame::check_win() {
    if (game_won || destroyed()) return;
    log("anginas left: " + std::to_string(anginas.size()));
    if (!anginas.empty()) return;
    log("germs game won");
    // Set before anything else, so that later bursts cannot arm a second report.
    game_won = true;
    spawn(false);
    // The callback is looked at now, so a host that sets it after the last patch has gone gets no
    // report.
    if (win_callback) {
        timers["end_game"] = eng::rt().timers.after(kWinDelayMs, later([](ThroatGermsGame& g) {
                                                        g.timers.erase("end_game");
                                                        g.report_win();
                                                    }));
    }
}

ThroatGermsGamePtr new_throat_germs_game() {
    auto g = lib_object::new_object<ThroatGermsGame>();
    g->create();
    return g;
}

}  // namespace mini_germs
