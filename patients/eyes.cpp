/*
 * Moves a pupil towards a point that comes from touches on the screen, from touches on one object,
 * or from another object's position each frame. listen_from_options and swap_target set up one
 * such source at a time; each event stores the point, and updateEye places the pupil. When a touch
 * ends, a tween brings the pupil back to its centre instead. Tween and tracking both write the
 * pupil's position, so a running glide is cancelled before either takes over.
 */
#include "patients/eyes.hpp"

#include <cmath>

#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "frame/mathlib.hpp"

namespace eyes {

// The pupil goes in the direction of the point, at most follow_distance from the eye's local
// origin. With a limit of 20, a point 50 away puts it 20 out, while a point 8 away puts it 8 out.
void TrackingEye::updateEye() {
    if (removed() || !black) return;
    double r = follow_distance;
    eng::Point p = content_to_local({touch_x, touch_y});
    double d = mathlib::lengthOf({0, 0}, p);
    if (d < r) r = d;
    double a = mathlib::convertDegreesToRadians(mathlib::angleBetweenPoints({0, 0}, p));
    black->x = r * std::cos(a);
    black->y = r * std::sin(a);
}

void TrackingEye::touch(double x, double y, eng::TouchPhase phase) {
    touch_x = x;
    touch_y = y;
    cancel_glide();
    if (phase == eng::TouchPhase::Began || phase == eng::TouchPhase::Moved)
        updateEye();
    else if (phase == eng::TouchPhase::Ended || phase == eng::TouchPhase::Cancelled)
        glide_home();
}

void TrackingEye::enterFrame() {
    auto t = target.lock();
    // An expired target leaves before the cancel, so a glide already running can finish; the frame
    // listener stays on.
    if (!t) return;
    cancel_glide();
    if (t->removed()) return;  // a removed target no longer has a place on the screen
    eng::Point p = t->local_to_content({0, 0});
    touch_x = p.x;
    touch_y = p.y;
    updateEye();
}

// While an unexpired target is followed, the next enterFrame cancels this glide again, so the
// pupil gets home only when no such target is being tracked.
void TrackingEye::center_eye() {
    cancel_glide();
    glide_home();
}

void TrackingEye::swap_target(Follow mode, const eng::Obj& obj) {
    // Must come first: the listen methods return early while an old listener id is set. A null
    // object or any other mode therefore leaves the eye following nothing.
    stop_listening();
    if (mode == Follow::Target && obj) {
        target = obj;
        listen_frames();
    } else if (mode == Follow::Touch && obj) {
        touch_target = obj;
        listen_touch_target();
    }
}

void TrackingEye::destroy() {
    stop_listening();
    target.reset();
    touch_target.reset();
    cancel_glide();
    if (black) black->remove_self();
    if (white) white->remove_self();
    remove_self();
}

bool TrackingEye::gliding() const { return glide_ && eng::tween::tween_alive(glide_); }

void TrackingEye::listen_from_options() {
    // force_target_mode starts the frame listener even without a target; enterFrame then does
    // nothing until one is set.
    if (!target.expired() || force_target_mode)
        listen_frames();
    else if (!touch_target.expired())
        listen_touch_target();
    else
        listen_screen();
}

// Every listener holds the eye weakly and drops itself once the eye is gone, so a pupil that was
// never destroyed leaves nothing behind that could reach it.
void TrackingEye::listen_frames() {
    if (frame_listener_) return;
    std::weak_ptr<TrackingEye> self = std::static_pointer_cast<TrackingEye>(shared_from_this());
    // The id is known only after add returns, yet the callback needs it to remove itself, so both
    // share this cell, which is filled in afterwards.
    auto id = std::make_shared<eng::ListenerId>(0);
    frame_listener_ = eng::rt().events.add("enterFrame", [self, id](const eng::Value&) {
        if (auto e = self.lock())
            e->enterFrame();
        else
            eng::rt().events.remove(*id);
    });
    *id = frame_listener_;
}

void TrackingEye::listen_screen() {
    if (screen_listener_) return;
    std::weak_ptr<TrackingEye> self = std::static_pointer_cast<TrackingEye>(shared_from_this());
    auto id = std::make_shared<eng::ListenerId>(0);
    screen_listener_ = eng::rt().events.add_touch([self, id](const eng::TouchEvent& ev) {
        if (auto e = self.lock())
            e->touch(ev.x, ev.y, ev.phase);
        else
            eng::rt().events.remove(*id);
        return false;  // never claims the touch
    });
    *id = screen_listener_;
}

void TrackingEye::listen_touch_target() {
    auto t = touch_target.lock();
    if (!t || target_listener_) return;
    std::weak_ptr<TrackingEye> self = std::static_pointer_cast<TrackingEye>(shared_from_this());
    target_listener_ = t->add_touch_listener([self](eng::TouchEvent& e) {
        if (auto eye = self.lock()) eye->touch(e.x, e.y, e.phase);
        return false;  // the touch goes on to whatever lies below
    });
    // Kept apart from touch_target, so the listener is removed from the object it was added to
    // even if touch_target has changed.
    listened_target_ = t;
}

void TrackingEye::stop_listening() {
    if (frame_listener_ && eng::Runtime::exists()) eng::rt().events.remove(frame_listener_);
    if (screen_listener_ && eng::Runtime::exists()) eng::rt().events.remove(screen_listener_);
    if (auto t = listened_target_.lock(); t && target_listener_) t->remove_touch_listener(target_listener_);
    frame_listener_ = screen_listener_ = 0;
    target_listener_ = 0;
    listened_target_.reset();
}

void TrackingEye::cancel_glide() {
    if (glide_) eng::tween::cancel(glide_);
    glide_ = 0;
}

void TrackingEye::glide_home() {
    if (!black || removed()) return;
    glide_ = eng::tween::to(black, {{"x", center_x}, {"y", center_y}}, 100);
}

std::shared_ptr<TrackingEye> new_eye(const EyeOptions& o) {
    // Held by a shared_ptr from the start, because the listen methods call shared_from_this, which
    // throws otherwise.
    auto eye = std::make_shared<TrackingEye>();
    eng::place(eye, nullptr);
    eye->center_x = o.center_x;
    eye->center_y = o.center_y;
    eye->follow_distance = o.follow_distance.value_or(20);

    if (!o.white_image.empty()) {
        eye->white = eng::new_image(o.white_image, o.white_width, o.white_height, eye.get());
        if (eye->white) {
            eye->white->x = o.center_x;
            eye->white->y = o.center_y;
        }
    } else if (o.white_size) {
        auto c = eng::new_circle(0, 0, *o.white_size, eye.get());
        c->fill = {1, 1, 1, 1};
        c->stroke = {0, 0, 0, 1};
        c->strokeWidth = o.stroke;
        eye->white = c;
    }

    if (!o.black_image.empty()) eye->black = eng::new_image(o.black_image, o.black_width, o.black_height, eye.get());
    if (!eye->black) {
        // Also when the pupil's picture cannot be read: an eye without a pupil would follow nothing.
        auto c = eng::new_circle(0, 0, o.black_size, eye.get());
        c->fill = {0, 0, 0, 1};
        if (!o.black_image.empty()) {
            // The circle takes the size of the picture it replaces: a black_width of 12 gives a
            // radius of 6.
            c->set_width(o.black_width);
            c->set_height(o.black_height);
            c->radius = o.black_width / 2;
        }
        eye->black = c;
    }
    eye->black->x = o.center_x;
    eye->black->y = o.center_y;

    eye->target = o.target;
    eye->touch_target = o.touch_target;
    eye->force_target_mode = o.force_target_mode;
    eye->listen_from_options();
    return eye;
}

}  // namespace eyes
