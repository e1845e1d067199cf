/*
 * Turns touches into button presses and into the dragging of a clipped list. Each maker builds its
 * object, calls hook() and then places it in the parent; a scroll view has no content_ before
 * hook(), and the scrolling methods use it unchecked. Both kinds of widget remember the id of the
 * touch they hold, take the stage's focus for it and give it back at the end, and decline moves
 * and ends of other touches. Scrolling is a change of content_->y, by the finger or by a tween.
 */
#include "engine/widgets.hpp"

#include <algorithm>

#include "engine/stage.hpp"
#include "engine/text.hpp"
#include "engine/tween.hpp"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Buttons

void Button::hook() {
    // The listener lives in the object itself, so it cannot outlive it.
    add_touch_listener([this](TouchEvent& e) { return touch(e); });
}

bool Button::contains(double x, double y) const {
    const DisplayObject* f = face();
    return f && f->hit_local(f->content_to_local({x, y}));
}

bool Button::touch(TouchEvent& e) {
    auto fire = [&](const ButtonHandler& h, bool inside) {
        if (!h) return;
        ButtonEvent be{e.phase, e, inside};
        h(be);
    };
    if (e.phase == eng::TouchPhase::Began) {
        if (!enabled || removed()) return false;
        held_ = true;
        inside_ = true;
        touch_id_ = e.id;
        stage().set_focus(shared_from_this(), e.id);
        show_pressed(true);
        fire(on_press, true);
        fire(on_event, true);
        return true;
    }
    if (!held_ || e.id != touch_id_) return false;
    bool inside = contains(e.x, e.y);
    if (e.phase == eng::TouchPhase::Moved) {
        inside_ = inside;
        show_pressed(inside);
        if (enabled) fire(on_event, inside);
        return true;
    }
    // "ended" or "cancelled": the touch is over for the button either way.
    held_ = false;
    // State, focus and look are reset before the handlers run, so pressed() is already false
    // inside on_release.
    inside_ = false;
    stage().set_focus(nullptr, e.id);
    show_pressed(false);
    if (!enabled) return true;
    // The position is measured afresh at the end, so a finger that slid off and came back before
    // lifting still counts as a release.
    if (e.phase == eng::TouchPhase::Ended && inside) fire(on_release, true);
    fire(on_event, inside);
    return true;
}

// face() stays normal even while over is shown in its place, so contains() goes on measuring
// against the hidden picture.
void ImageButton::show_pressed(bool on) {
    if (over) {
        if (normal) normal->isVisible = !on;
        over->isVisible = on;
    } else if (normal) {
        // Without a pressed picture the button darkens a little.
        normal->fill = on ? Color{0.75f, 0.75f, 0.75f, 1} : Color{};
    }
}

std::shared_ptr<ImageButton> new_image_button(const ImageButtonOptions& o, Group* parent) {
    auto b = std::make_shared<ImageButton>();
    b->name = o.name;
    b->x = o.x;
    b->y = o.y;
    b->normal = new_image(o.default_file, o.width, o.height, b.get());
    if (!o.over_file.empty()) b->over = new_image(o.over_file, o.width, o.height, b.get());
    if (b->over) b->over->isVisible = false;
    b->on_press = o.on_press;
    b->on_release = o.on_release;
    b->on_event = o.on_event;
    b->hook();
    place(b, parent);
    return b;
}

void LabelButton::show_pressed(bool on) {
    if (face_rect) face_rect->fill = on ? fill_pressed : fill_normal;
}

std::shared_ptr<LabelButton> new_button(const ButtonOptions& o, Group* parent) {
    auto b = std::make_shared<LabelButton>();
    b->name = o.name;
    b->x = o.x;
    b->y = o.y;
    // The corner radius is a quarter of the height but at most 6: height 30 gives 6, height 16
    // gives 4.
    b->face_rect = new_rounded_rect(0, 0, o.width, o.height, std::min(6.0, o.height / 4), b.get());
    b->face_rect->fill = b->fill_normal;
    b->face_rect->stroke = Color{0.55f, 0.55f, 0.58f, 1};
    b->face_rect->strokeWidth = 1;
    b->label = new_text(o.label, 0, 0, o.font.empty() ? kSystemFont : std::string_view(o.font), o.font_size, 0,
                        "center", b.get());
    if (b->label) b->label->fill = Color{0.13f, 0.13f, 0.15f, 1};
    b->on_press = o.on_press;
    b->on_release = o.on_release;
    b->on_event = o.on_event;
    b->hook();
    place(b, parent);
    return b;
}

// ---------------------------------------------------------------------------------------------
// Scroll view

ScrollView::ScrollView(double w, double h) : Container(w, h) {}

void ScrollView::hook() {
    catcher_ = std::make_shared<RectObject>(w_, h_);
    catcher_->anchorX = catcher_->anchorY = 0;
    catcher_->isVisible = false;
    catcher_->isHitTestable = true;
    insert(catcher_);
    content_ = std::make_shared<Group>();
    insert(content_);
    add_touch_listener([this](TouchEvent& e) { return touch(e); });
}

// With anchors of 0.5, a 200 x 300 view shifts its children by (-100, -150), which puts their (0,
// 0) at its top-left corner.
Affine ScrollView::child_offset() const { return Affine::translate(-anchorX * w_, -anchorY * h_); }

double ScrollView::content_height() const {
    double bottom = 0;
    Bounds b = content_->content_bounds();
    // Converting the bottom edge back into the group's own coordinates takes the present scroll
    // position out of the result.
    if (!b.empty) bottom = content_->content_to_local({b.xMax, b.yMax}).y;
    return std::max(scroll_height_, bottom);
}

double ScrollView::content_y() const { return content_->y; }

// A view 300 high over 1000 of content gives -700; content shorter than the view gives 0, so it
// cannot scroll. The result is never above 0, which std::clamp needs of its lower bound.
double ScrollView::lowest() const { return std::min(0.0, h_ - content_height()); }

void ScrollView::scroll_to(double y, double ms) {
    y = std::clamp(y, lowest(), 0.0);
    // A running scroll tween would go on writing y, so it is stopped before a new position is set;
    // begin_drag does the same for the finger.
    tween::cancel_slot(*content_, "scroll");
    if (ms <= 0) {
        content_->y = y;
        return;
    }
    content_->tween_slots["scroll"] = tween::to(content_, {{"y", y}}, ms, 0, "outQuad");
}

void ScrollView::emit(TouchPhase phase, const TouchEvent& e) {
    if (!listener) return;
    ScrollEvent se{phase, e.x, e.y, e.xStart, e.yStart, content_->y};
    listener(se);
}

void ScrollView::begin_drag(const TouchEvent& e) {
    tween::cancel_slot(*content_, "scroll");
    stage().set_focus(shared_from_this(), e.id);
    dragging_ = true;
    touch_id_ = e.id;
    anchor_y_ = e.y;
    start_y_ = content_->y;
    emit(eng::TouchPhase::Began, e);
}

void ScrollView::take_focus(const TouchEvent& e) {
    if (removed()) return;
    // The target is held weakly: if the child is gone or removed, or is the view itself, no cancel
    // is sent and the drag still starts.
    Obj child = e.target.lock();
    if (child && child.get() != this && !child->removed()) {
        // The child lets go first (it may clear the focus), then the view takes it.
        TouchEvent c = e;
        c.phase = eng::TouchPhase::Cancelled;
        child->dispatch_touch(c);
    }
    begin_drag(e);
}

bool ScrollView::touch(TouchEvent& e) {
    if (e.phase == eng::TouchPhase::Began) {
        if (!dragging_) begin_drag(e);
        return true;
    }
    if (!dragging_ || e.id != touch_id_) return false;
    if (e.phase == eng::TouchPhase::Moved) {
        // Counted from where the drag began, not from the last move: start_y_ -100 with the finger
        // going from 400 to 350 gives -150. After an overshoot the finger must come back by as
        // much before the content moves again.
        if (!locked_) content_->y = std::clamp(start_y_ + (e.y - anchor_y_), lowest(), 0.0);
        emit(eng::TouchPhase::Moved, e);
        return true;
    }
    dragging_ = false;
    stage().set_focus(nullptr, e.id);
    emit(eng::TouchPhase::Ended, e);
    return true;
}

std::shared_ptr<ScrollView> new_scroll_view(double x, double y, double w, double h, Group* parent) {
    auto v = std::make_shared<ScrollView>(w, h);
    v->x = x;
    v->y = y;
    v->hook();
    place(v, parent);
    return v;
}

}  // namespace eng
