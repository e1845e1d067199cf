#include "engine/scene.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "engine/stage.hpp"

namespace eng {

const char* phase_name(ScenePhase phase) { return phase == ScenePhase::Will ? "will" : "did"; }

namespace {
// The change's phases fall on frame times, which are sums of 1000/60.
constexpr double kEps = 1e-6;
}  // namespace

Scenes& scenes() { return rt().module<Scenes>(); }

Group& Scenes::root() {
    if (!root_ || root_->removed()) {
        root_ = new_group();
        root_->name = "scenes";
        blocker_.reset();
    }
    if (!updater_) updater_ = rt().add_updater([this](double now) { update(now); }, 10);
    return *root_;
}

Obj Scenes::blocker() {
    Group& r = root();
    if (!blocker_ || blocker_->removed()) {
        auto b = new_rect(0, 0, 1, 1, &r);
        b->name = "scene_blocker";
        b->isVisible = false;
        std::weak_ptr<DisplayObject> wb = b;
        b->add_touch_listener([wb](TouchEvent& e) {
            // Keep the whole touch: its moves and end must not reach a scene after the change.
            if (auto self = wb.lock(); self && e.phase == TouchPhase::Began) stage().set_focus(self, e.id);
            return true;
        });
        blocker_ = b;
    }
    return blocker_;
}

void Scenes::block(bool on) {
    Obj b = blocker();
    b->isHitTestable = on;
    if (!on) return;
    // Cover the whole screen whatever its shape, however the letterbox falls.
    const Metrics& m = stage().metrics();
    b->x = m.center_x();
    b->y = m.center_y();
    b->set_width(std::max(m.actual_w, m.content_w) * 3);
    b->set_height(std::max(m.actual_h, m.content_h) * 3);
    b->to_front();
    // A finger held by an object of a scene goes over to the blocker until it is lifted.
    if (Obj f = stage().focus(1)) {
        for (Group* p = f->parent(); p; p = p->parent())
            if (p == root_.get()) {
                stage().set_focus(b, 1);
                break;
            }
    }
}

void Scenes::register_scene(const std::string& name, SceneFactory factory) {
    root();
    factories_[name] = std::move(factory);
}

ScenePtr Scenes::get(const std::string& name) const {
    auto it = loaded_.find(name);
    return it == loaded_.end() ? nullptr : it->second;
}

bool Scenes::go_to(const std::string& name, std::string_view effect, double time_ms) {
    if (change_.running) {
        print("SCENES: change to " + name + " ignored, a change is running");
        return false;
    }
    if (name == current_ && get(name)) return false;
    ScenePtr next = get(name);
    if (next && (!next->view || next->view->removed())) {
        // Its view went from under it (the stage was cleared): build the scene anew.
        remove(name);
        next = nullptr;
    }
    const bool make = !next;
    if (make && !factories_.count(name)) {
        print("SCENES: no scene " + name);
        return false;
    }
    Group& r = root();
    if (make) {
        next = factories_[name]();
        if (!next) {
            print("SCENES: scene " + name + " could not be made");
            return false;
        }
        next->name_ = name;
        next->view = new_group(&r);
        next->view->name = name;
        loaded_[name] = next;
    } else {
        next->view->to_front();
    }
    next->view->isVisible = false;

    change_ = Change{};
    change_.running = true;
    change_.from = get(current_) ? current_ : "";
    change_.to = name;
    change_.start = rt().now_ms();
    change_.fade = effect == "fade" && time_ms > 0;
    change_.time = change_.fade ? time_ms : 0;
    current_ = name;
    block(true);

    if (make) {
        Group& view = *next->view;
        rt().guarded([&] { next->create(view); });
    }
    if (ScenePtr old = get(change_.from)) {
        rt().guarded([&] { old->hide(ScenePhase::Will); });
        // A hook may add another one; those first hear the next hide.
        auto hooks = old->hide_will_hooks_;
        for (auto& hook : hooks) rt().guarded([&] { hook(); });
    }
    return true;
}

void Scenes::update(double now) {
    if (!change_.running) return;
    const double elapsed = now - change_.start;
    const double half = change_.time / 2;
    if (!change_.half_done) {
        if (elapsed + kEps < half) {
            if (ScenePtr old = get(change_.from)) old->view->alpha = std::clamp(1 - elapsed / half, 0.0, 1.0);
            return;
        }
        finish_first_half();
    }
    if (elapsed + kEps < change_.time) {
        if (ScenePtr next = get(change_.to)) next->view->alpha = std::clamp((elapsed - half) / half, 0.0, 1.0);
        return;
    }
    finish_second_half();
}

void Scenes::finish_first_half() {
    change_.half_done = true;
    if (ScenePtr old = get(change_.from)) {
        old->view->isVisible = false;
        old->view->alpha = 1;
        rt().guarded([&] { old->hide(ScenePhase::Did); });  // the game's scenes remove themselves here
    }
    if (ScenePtr next = get(change_.to)) {
        next->view->isVisible = true;
        next->view->alpha = change_.fade ? 0 : 1;
        rt().guarded([&] { next->show(ScenePhase::Will); });
    }
}

void Scenes::finish_second_half() {
    ScenePtr next = get(change_.to);
    change_.running = false;
    block(false);
    if (!next) {  // removed during its own change: no scene is current
        if (current_ == change_.to) current_.clear();
        return;
    }
    next->view->isVisible = true;
    next->view->alpha = 1;
    rt().guarded([&] { next->show(ScenePhase::Did); });
}

void Scenes::remove(const std::string& name) {
    auto it = loaded_.find(name);
    if (it == loaded_.end()) return;
    ScenePtr s = it->second;  // keeps it alive while its hooks run
    loaded_.erase(it);
    rt().guarded([&] { s->destroy(); });
    if (s->view) s->view->remove_self();
    if (name == current_ && !change_.running) current_.clear();
}

bool Scenes::back_button_pressed() {
    ScenePtr s = get(current_);
    if (!s) return false;
    bool has = false;
    rt().guarded([&] { has = s->on_back_button_pressed(); });
    return has;
}

}  // namespace eng
