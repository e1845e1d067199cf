/*
 * Drives a pet's small gestures by looking its parts up by name in the pet object's items and
 * groups, then starting tweens, sounds and timers on them. Shakes and bounces run in the shared
 * transition slot of a part, and that slot is also how a running shake is recognised. Idle wagging
 * and chewing are chains of one-shot timers kept under names in the pet's timer table, so starting
 * one again first cancels the pending step. Delayed steps go through later() or a weak handle
 * because the pet may be gone when they fire.
 */
#include "patients/lib_pets_gestures.hpp"

#include "engine/runtime.hpp"
#include "engine/tween.hpp"
#include "frame/sounds.hpp"
#include "frame/ui_effects.hpp"
#include "frame/utils.hpp"
#include "patients/lib_pets.hpp"

namespace lib_pets {

using lib_object::kTimer;
using lib_object::kTransition;

namespace {

// Callers count on both ends being possible: hi5 draws 1 to 3 and subtracts 1 to index its three
// sounds.
long long draw(long long lo, long long hi) { return eng::rt().random.range(lo, hi); }

// Returns a reference, so the caller stores the new timer id under the same name that cancel_timer
// is later given.
eng::TimerId& timer_slot(lib_object::Object& o, const std::string& name) { return o.timers[name]; }

void cancel_named_timer(lib_object::Object& o, const std::string& name) { o.cancel_timer(name); }

}  // namespace

// --- Speech bubble -------------------------------------------------------------------------

std::shared_ptr<SpeechBubble> new_speech_bubble(std::optional<int> disease) {
    // No disease, or an id without a row, gives no bubble, and show_dialog then quietly does
    // nothing.
    const DiseaseRow* row = disease ? disease_row(*disease) : nullptr;
    if (!row) return nullptr;
    auto b = lib_object::new_object<SpeechBubble>();
    b->disease = *disease;
    const ImageRef& pic = row->speech_bubble;
    b->items["bubble"] = utils::picture("images/reception/" + pic.image, pic.width, pic.height);
    b->insert(b->items["bubble"]);
    b->view->isVisible = false;
    return b;
}

// A show request is dropped while the bubble is already up; otherwise the pending timer and
// transition are cancelled first, so the latest call wins. Hiding takes effect at once and ignores
// the delay.
void SpeechBubble::show(bool flag, std::optional<double> delay) {
    if (destroyed()) return;
    if (flag && shown()) return;
    cancel_timer();
    cancel_transition();
    double wait = delay.value_or(200);
    if (!flag) {
        view->isVisible = false;
        return;
    }
    // The object's single timer serves first as the delay and then as the automatic hide. With the
    // default delay the bubble appears after 200 ms, bounces, and is hidden 1500 ms after the
    // bounce reports back.
    timer() = eng::rt().timers.after(wait, later([](SpeechBubble& b) {
                                         b.timer() = 0;
                                         b.view->isVisible = true;
                                         sounds::play_sound("dialog");
                                         ui_effects::Params p =
                                             ui_effects::press_bounce(kTransition, b.later([](SpeechBubble& b) {
                                                 // The timer holds only a weak handle, so waiting to
                                                 // hide does not keep a dropped bubble alive.
                                                 std::weak_ptr<SpeechBubble> weak = b.handle<SpeechBubble>();
                                                 b.timer() = eng::rt().timers.after(1500, [weak] {
                                                     if (auto b = weak.lock()) {
                                                         b->timer() = 0;
                                                         b->show(false);
                                                     }
                                                 });
                                             }));
                                         p.start_scale_x = 0.1;
                                         p.start_scale_y = 0.1;
                                         ui_effects::bounce(b.view, p);
                                     }));
}

// --- Shakes --------------------------------------------------------------------------------

bool part_shaking(const eng::Obj& obj) {
    // Any live tween in the transition slot counts as a shake, whatever effect put it there.
    if (!obj) return false;
    auto it = obj->tween_slots.find(kTransition);
    return it != obj->tween_slots.end() && it->second && eng::tween::tween_alive(it->second);
}

// Returns true only when a shake was started. On false the callback is discarded, so a caller must
// not wait for it.
bool shake_part(const eng::Obj& obj, const ShakeMeasure& m, std::optional<int> loops, std::function<void()> callback) {
    if (!obj || obj->removed()) return false;
    if (part_shaking(obj)) return false;  // the running shake keeps its loops and callback
    int n = loops.value_or(m.loops);
    // A part shaken before keeps its effect record: only loops and callback are replaced, while
    // angle and loop time stay as first set.
    if (auto* rec = ui_effects::shake_params(obj)) {
        rec->loops = n;
        rec->callback = std::move(callback);
    } else {
        ui_effects::ShakeParams p;
        p.name = kTransition;
        p.angle = m.angle;
        p.time_min = m.loop_ms;
        p.loops = n;
        p.callback = std::move(callback);
        ui_effects::add_shake_effect(obj, p);
    }
    ui_effects::start_shake(obj);
    return true;
}

// Groups and items are separate tables, so the flag must match how the part was stored: the head
// and ordinary paws are groups, the tail and mouth items. A missing part or a destroyed pet gives
// null, which callers test.
eng::Obj PetGestures::part(const std::string& name, bool group) {
    lib_object::Object& o = pet_object();
    if (o.destroyed()) return nullptr;
    if (group) {
        auto* g = o.groups.find(name);
        return g ? eng::Obj(g->get()) : nullptr;
    }
    auto* it = o.items.find(name);
    return it ? it->display() : nullptr;
}

std::weak_ptr<lib_object::Object> PetGestures::weak_pet() { return pet_object().weak_from_this(); }

bool PetGestures::head_shaking() { return part_shaking(part("head", true)); }
bool PetGestures::tail_shaking() { return part_shaking(part("tail", false)); }
bool PetGestures::paw_shaking(const std::string& side) { return part_shaking(part("paw_" + side, true)); }

void PetGestures::shake_head(std::optional<int> loops, std::function<void()> callback) {
    if (pet_head_only()) return;
    eng::Obj head = part("head", true);
    // Tested before the shadow is touched, or the shadow could start swinging alone while the head
    // refuses.
    if (!head || part_shaking(head)) return;
    // The shadow swings with the head; the head's shake carries the callback.
    shake_part(part("head_shadow", false), kHeadShake, loops, {});
    shake_part(head, kHeadShake, loops, std::move(callback));
}

void PetGestures::shake_tail(std::optional<int> loops, std::function<void()> callback) {
    if (pet_head_only()) return;
    shake_part(part("tail", false), kTailWag, loops, std::move(callback));
}

void PetGestures::shake_paw(std::optional<int> loops, const std::string& side, std::function<void()> callback) {
    if (pet_head_only()) return;
    std::string s = side;
    // Any side other than the two known names means an even draw between them.
    if (s != "left" && s != "right") s = draw(1, 2) == 1 ? "left" : "right";
    shake_part(part("paw_" + s, true), kPawShake, loops, std::move(callback));
}

// Each firing wags once and books the next one with a freshly drawn delay. Cancelling first keeps
// a single chain however often this is called, and false ends it.
void PetGestures::start_shaking_tail(bool on) {
    lib_object::Object& o = pet_object();
    cancel_named_timer(o, "shaking_tail");
    if (!on || o.destroyed()) return;
    timer_slot(o, "shaking_tail") =
        eng::rt().timers.after(double(draw(kTailIdleMin, kTailIdleMax)), o.later([this](lib_object::Object& p) {
            p.timers.erase("shaking_tail");
            shake_tail();
            start_shaking_tail(true);
        }));
}

void PetGestures::start_shaking_paws(bool on) {
    lib_object::Object& o = pet_object();
    cancel_named_timer(o, "shaking_paws");
    if (!on || o.destroyed()) return;
    // A slot apart from the tail's lets either idle movement be stopped without the other.
    timer_slot(o, "shaking_paws") =
        eng::rt().timers.after(double(draw(kPawIdleMin, kPawIdleMax)), o.later([this](lib_object::Object& p) {
            p.timers.erase("shaking_paws");
            shake_paw();
            start_shaking_paws(true);
        }));
}

// --- High five -----------------------------------------------------------------------------

void PetGestures::hi5(bool on) {
    if (pet_head_only()) return;
    if (on) {
        static const char* calls[] = {"give_hi5_1", "give_hi5_2", "give_hi5_3"};
        sounds::play_sound(calls[draw(1, 3) - 1]);
    }
    // The ordinary left paw and the raised arm with its paw are alternatives, so their visibility
    // is switched together.
    if (auto paw = part("paw_left", true)) paw->isVisible = !on;
    if (auto arm = part("paw_hi5_arm", false)) arm->isVisible = on;
    if (auto paw = part("paw_hi5", false)) {
        paw->isVisible = on;
        // The pulse or the tap bounce may have been cut off at another size.
        paw->xScale = paw->yScale = 1;
    }
}

void PetGestures::stop_listening_hi5() {
    // The paw is held weakly; if it has already gone there is nothing to detach, but the id is
    // still cleared.
    if (auto paw = hi5_paw_.lock(); paw && hi5_listener_) paw->remove_touch_listener(hi5_listener_);
    hi5_listener_ = 0;
    hi5_paw_.reset();
}

void PetGestures::give_hi5(std::function<void()> callback) {
    if (pet_head_only()) return;
    eng::Obj paw = part("paw_hi5", false);
    if (!paw) return;
    hi5(true);
    // A repeated offer replaces the earlier listener, and with it the earlier callback, so one tap
    // cannot be answered twice.
    stop_listening_hi5();
    auto weak = weak_pet();
    std::weak_ptr<eng::DisplayObject> weak_paw = paw;
    hi5_paw_ = paw;
    hi5_listener_ = paw->add_touch_listener([this, weak, weak_paw, callback](eng::TouchEvent& e) {
        auto p = weak.lock();
        auto paw = weak_paw.lock();
        // The raw this is part of the pet object, so it may be used only after the weak pointer
        // proves the pet alive.
        if (!p || p->destroyed() || !paw) return true;
        if (e.phase != eng::TouchPhase::Began) return true;
        sounds::play_sound("hi5");
        stop_listening_hi5();
        // The endless pulse uses the same slot and must be stopped before the one-off bounce
        // starts.
        ui_effects::Params stop;
        stop.name = kTransition;
        stop.action = "stop";
        ui_effects::bounce(paw, stop);
        shake_tail();
        ui_effects::Params once;
        once.name = kTransition;
        // Swell for 75 ms, hold for 100, shrink for 75 and rest for 300: the arm is lowered about
        // 550 ms after the tap.
        once.times = {75, 100, 75, 300};
        once.scales = {1.3, 1.3, 1, 1};
        once.callback = p->later([this, callback](lib_object::Object&) {
            hi5(false);
            if (callback) callback();
        });
        ui_effects::bounce(paw, once);
        return true;
    });
    // The paw rests two seconds, then pulses twice, until it is tapped.
    ui_effects::Params pulse;
    pulse.name = kTransition;
    pulse.times = {2000, 200, 200, 200, 200};
    pulse.scales = {1, 1.1, 1, 1.1, 1};
    pulse.loop = true;
    ui_effects::bounce(paw, pulse);
}

// Shows no movement; the callback runs at once, before this returns.
void PetGestures::be_sad(std::function<void()> callback) {
    if (callback) callback();
}

// --- Chewing -------------------------------------------------------------------------------

void PetGestures::eat(bool on, std::function<void()> callback) {
    lib_object::Object& o = pet_object();
    if (o.destroyed()) return;
    // Both halves of a bite use this slot, so one cancel stops chewing at either point. Stopping
    // with false does not run the callback.
    cancel_named_timer(o, "eat");
    eng::Obj mouth = part("mouth", false);
    if (!on) {
        pet_set_mouth("normal", false);
        if (mouth) mouth->rotation = 0;
        eat_cnt.reset();
        return;
    }
    // The count is set only when unset, so a call during a meal carries on with the bites left,
    // using the new callback.
    if (!eat_cnt) eat_cnt = 5;
    if (*eat_cnt <= 0) return;
    // The first bite is straight, then the mouth tilts by turns: counts 4, 3, 2, 1 give -5, 5, -5,
    // 5 degrees.
    if (*eat_cnt != 5 && mouth) mouth->rotation = *eat_cnt % 2 == 0 ? -5 : 5;
    pet_set_mouth("opened", true);
    --*eat_cnt;
    // Open for 100 ms and closed for 200 makes 300 ms a bite, so five bites take about 1500 ms.
    timer_slot(o, "eat") = eng::rt().timers.after(100, o.later([this, callback](lib_object::Object& p) {
        pet_set_mouth("normal", false);
        if (auto m = part("mouth", false)) m->rotation = 0;
        p.timers["eat"] = eng::rt().timers.after(200, p.later([this, callback](lib_object::Object& p) {
            p.timers.erase("eat");
            if (eat_cnt && *eat_cnt > 0) {
                eat(true, callback);
            } else {
                // Cleared before the callback, so a meal started from there begins again at five
                // bites.
                eat_cnt.reset();
                if (callback) callback();
            }
        }));
    }));
}

// --- Speech bubble on the pet --------------------------------------------------------------

void PetGestures::show_dialog(std::optional<double> delay) {
    lib_object::Object& o = pet_object();
    if (o.destroyed()) return;
    std::shared_ptr<SpeechBubble> bubble;
    if (auto* it = o.items.find("dialog")) bubble = it->as<SpeechBubble>();
    // The bubble is built on first use and then kept among the items, so later calls reuse it.
    if (!bubble) {
        bubble = new_speech_bubble(pet_disease_id());
        if (!bubble) return;
        auto* overlay = o.layers.find("overlay");
        if (overlay)
            overlay->get()->insert(bubble->view);
        else
            o.view->insert(bubble->view);
        bubble->view->x = 70;
        bubble->view->y = -195;
        o.items["dialog"] = bubble;
    }
    bubble->show(true, delay);
}

// Only an explicit false makes the pet answer touches with its bubble; true or no value just
// removes the listener. The old one goes first, so repeated calls never stack listeners.
void PetGestures::mute(std::optional<bool> flag) {
    lib_object::Object& o = pet_object();
    if (mute_listener_ && o.view) o.view->remove_touch_listener(mute_listener_);
    mute_listener_ = 0;
    if (!flag || *flag || o.destroyed()) return;
    auto weak = weak_pet();
    mute_listener_ = o.view->add_touch_listener([this, weak](eng::TouchEvent& e) {
        auto p = weak.lock();
        if (!p || p->destroyed()) return true;
        if (e.phase == eng::TouchPhase::Began) show_dialog();
        return true;
    });
}

}  // namespace lib_pets
