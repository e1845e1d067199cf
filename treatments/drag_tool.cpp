/*
 * Measures the visible screen, moves a view under one finger, and times how long that view's
 * working point stays on a spot. A touch goes through DragTool::touch, which stores the grab
 * offset, clamps each move and runs the callbacks. HoldCheck has no touch input of its own:
 * moved() starts or stops the countdown according to DragTool::within, and ended() handles the
 * lift. The timer is kept in the tool's own timer table under "countdown", and its presence there
 * is what counting() reports.
 */
#include "treatments/drag_tool.hpp"

#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "frame/mathlib.hpp"
#include "frame/utils.hpp"

namespace treatments {

ScreenEdges screen_edges() {
    const auto& st = eng::stage();
    const auto& m = st.metrics();
    ScreenEdges s;
    const double ox = st.screen_origin_x(), oy = st.screen_origin_y();
    // With an origin of -20 and a content width of 360, L is -20, R is 380 and W is 400.
    s.L = ox;
    s.R = m.content_w - ox;
    s.T = oy;
    s.B = m.content_h - oy;
    s.cx = m.center_x();
    s.cy = m.center_y();
    s.W = m.content_w - 2 * ox;
    s.H = m.content_h - 2 * oy;
    return s;
}

// --- Drag tool ---------------------------------------------------------------------------------

bool DragTool::touch(eng::TouchEvent& e) {
    auto keep = handle<DragTool>();  // a callback may take the tool away
    if (e.phase == eng::TouchPhase::Began) {
        if (is_focus) return true;  // one finger: a second touch on a held tool does nothing
        eng::stage().set_focus(view, e.id);
        is_focus = true;
        touch_id = e.id;
        view->isFocus = true;
        eng::Point f = view->parent() ? view->parent()->content_to_local({e.x, e.y}) : eng::Point{e.x, e.y};
        // The offset keeps the view from jumping to the finger: grabbed at 110 with the view at
        // 100, it stores 10, so a finger at 150 puts the view at 140.
        x_start = f.x - view->x;
        y_start = f.y - view->y;
        if (began_callback) began_callback(*this);
        return true;
    }
    // Events of other fingers are still consumed, but they change nothing.
    if (!is_focus || e.id != touch_id) return true;
    if (e.phase == eng::TouchPhase::Moved) {
        const ScreenEdges s = screen_edges();
        eng::Point f = view->parent() ? view->parent()->content_to_local({e.x, e.y}) : eng::Point{e.x, e.y};
        view->x = mathlib::clamp(f.x - x_start, s.L + margins.left, s.R - margins.right);
        view->y = mathlib::clamp(f.y - y_start, s.T + margins.top, s.B - margins.bottom);
        if (moved_callback) moved_callback(*this);
    } else if (e.phase == eng::TouchPhase::Ended || e.phase == eng::TouchPhase::Cancelled) {
        // The hold is given up before the callback, which therefore sees a released tool.
        eng::stage().set_focus(nullptr, touch_id);
        is_focus = false;
        view->isFocus = false;
        if (ended_callback) ended_callback(*this);
    }
    return true;
}

void DragTool::enable(bool flag) {
    if (flag && (leaving || destroyed())) return;
    if (flag) {
        if (!listener_) {
            listener_ = view->add_touch_listener(later([](DragTool& me, eng::TouchEvent& e) { return me.touch(e); }));
        }
    } else {
        if (listener_ && view) view->remove_touch_listener(listener_);
        listener_ = 0;
        // Disabling in mid-drag releases the finger here without running ended_callback.
        if (is_focus) {
            eng::stage().set_focus(nullptr, touch_id);
            is_focus = false;
            if (view) view->isFocus = false;
        }
    }
    enabled = flag;
}

eng::Point DragTool::point() const { return view->local_to_content({pinpoint_x, pinpoint_y}); }

bool DragTool::within(eng::Point target, double radius, bool inclusive) const {
    const double d = mathlib::lengthOf(point(), target);
    return inclusive ? d <= radius : d < radius;
}

// --- Hold-for-time -------------------------------------------------------------------------------

bool HoldCheck::counting() const {
    auto t = tool.lock();
    return t && t->timers.count("countdown") != 0;
}

void HoldCheck::start_countdown(bool on) {
    auto t = tool.lock();
    if (!t) return;
    if (!on) {
        if (counting() && !log_tag.empty()) utils::debug_log(log_tag, "stop countdown");
        t->cancel_timer("countdown");
        t->timers.erase("countdown");
        return;
    }
    // Every move on the spot asks for a start, so a running countdown must be left alone or the
    // hold would never finish.
    if (counting()) return;
    if (!log_tag.empty()) utils::debug_log(log_tag, "start countdown");
    t->timers["countdown"] = eng::rt().timers.after(hold_ms, t->later([this](DragTool& me) {
        // Erased first, because a leftover entry would make counting() stay true after the timer
        // has fired.
        me.timers.erase("countdown");
        done = true;
        running = false;
        me.enable(false);
        if (bar) {
            bar->show(false);
            bar->reset();
        }
        if (completion) completion();
    }));
}

void HoldCheck::moved() {
    auto t = tool.lock();
    if (done || !t) return;
    if (t->within(spot, radius, inclusive)) {
        start_countdown(true);
        if (on_spot) on_spot();
        // `running` separates an entry from later moves on the spot, so the sound and the bar
        // start once per visit.
        if (!running) {
            running = true;
            if (!entry_sound.empty()) t->play_sound(entry_sound);
            if (on_entry) on_entry();
            if (bar) {
                lib_items::BarSetOptions o;
                o.time = hold_ms;
                bar->set(100, o);
            }
        }
    } else {
        start_countdown(false);
        if (running) {
            t->cancel_sound();
            if (bar) bar->reset();
            running = false;
        }
    }
}

void HoldCheck::ended() {
    auto t = tool.lock();
    if (done || !t) return;
    // The countdown, the bar and `running` all stay as they are, so a new grab on the spot is not
    // a new entry.
    if (keep_on_lift && t->within(spot, radius, inclusive)) return;
    start_countdown(false);
    if (running) t->cancel_sound();
    if (bar) bar->reset();
    running = false;
}

}  // namespace treatments
