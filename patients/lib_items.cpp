/*
 * Builds the parts a game object is put together from: controls from a table, the room, the eyes
 * rectangle, step icons, a progress bar and a sliding tool tray. The composite ones insert their
 * children in a view and also file them in items under a key, by which their methods find them
 * later. Touches leave through the handlers and callbacks given at construction. Step icons and
 * the tray animate in the kTransition slot and report the end through a callback, so a caller can
 * chain the next action.
 */
#include "patients/lib_items.hpp"

#include <cmath>

#include "engine/mask.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"
#include "frame/globals.hpp"
#include "frame/toggle.hpp"
#include "frame/ui_effects.hpp"
#include "frame/utils.hpp"

namespace lib_items {

namespace {

void log(const std::string& m) { utils::debug_log("LIB_ITEMS", m); }

double inset() { return utils::get_safe_offset("portrait"); }

// An image button whose every phase goes to the handler. A release away from the button counts
// as a cancel: the finger slid off, and the player did not press it.
std::shared_ptr<eng::ImageButton> control_button(const std::string& name, const std::string& off, const std::string& on,
                                                 double w, double h, double x, double y,
                                                 const ControlHandler& handler) {
    eng::ImageButtonOptions o;
    o.default_file = off;
    o.over_file = on;
    o.width = w;
    o.height = h;
    o.x = x;
    o.y = y;
    o.name = name;
    auto b = eng::new_image_button(o);
    std::weak_ptr<eng::ImageButton> weak = b;
    // The button owns this closure, so it refers to itself weakly; a shared pointer would form a
    // cycle and keep the button alive for good.
    b->on_event = [weak, handler](const eng::ButtonEvent& be) {
        auto me = weak.lock();
        if (!me || !handler) return;
        ControlEvent e;
        e.phase = be.phase == eng::TouchPhase::Ended && !be.inside ? eng::TouchPhase::Cancelled : be.phase;
        e.touch = be.touch;
        // The copied touch gets the corrected phase too, so a handler sees the same outcome
        // whichever of the two it reads.
        e.touch.phase = *e.phase;
        e.target = me;
        e.touch.target = me;
        handler(e);
    };
    return b;
}

}  // namespace

std::optional<int> control_id(const eng::DisplayObject& control) {
    const eng::Value& v = control.fields["id"];
    if (!v.is_number()) return std::nullopt;
    return v.as_int();
}

// --- Interface -------------------------------------------------------------------------------

InterfacePtr new_interface(const std::optional<ControlTable>& table, ControlHandler handler) {
    if (!table) return nullptr;
    auto ui = lib_object::new_object<Interface>();
    const double cy = eng::stage().metrics().center_y();
    const double in = inset();
    for (const auto& [key, d] : *table) {
        eng::Obj control;
        if (!d.toggle) {
            double y = d.y;
            // The inset moves a control away from the nearer screen edge: with a centre of 240 and
            // an inset of 20, y 440 becomes 420 and y 40 becomes 60. A y exactly at the centre
            // moves down.
            if (!d.y_fixed) y = d.y > cy ? d.y - in : d.y + in;
            control = control_button(key, d.image_off, d.image_on, d.width, d.height, d.x, y, handler);
        } else {
            toggle::Params p;
            p.on = d.image_on;
            p.off = d.image_off;
            p.onWidth = p.offWidth = d.width;
            p.onHeight = p.offHeight = d.height;
            p.state = false;
            p.callback = [handler](toggle::Toggle& t) {
                if (!handler) return;
                // No phase or touch is filled in here, only the pointer to the toggle, so a
                // handler has to check e.toggle before it relies on the phase. The pointer does
                // not keep the toggle alive.
                ControlEvent e;
                e.toggle = &t;
                handler(e);
            };
            auto t = toggle::new_toggle(p);
            t->x = d.x;
            t->y = d.y;
            t->fields.set("is_toggle", true);
            control = t;
        }
        control->name = key;
        if (d.id) control->fields.set("id", *d.id);
        ui->view->insert(control);
        ui->items[key] = control;
    }
    return ui;
}

// Switches off the toggles other than spare, which lets a group of them behave as a single choice.
// Image buttons fail the cast and are passed over.
void Interface::clear_toggle(const std::string& spare) {
    for (const std::string& key : items.keys()) {
        if (key == spare) continue;
        if (auto t = items[key].as<toggle::Toggle>()) t->setState(false, false);
    }
}

eng::Obj Interface::control(const std::string& key) const {
    const lib_object::Item* it = items.find(key);
    return it ? it->display() : nullptr;
}

// --- Room and eyes target --------------------------------------------------------------------

lib_object::ObjectPtr new_scene() {
    auto room = lib_object::new_object();
    room->items["bg"] = utils::picture("images/scene/bg_grass2.png", 360, 704, room->view.get());
    if (auto bed = utils::picture("images/scene/bed.png", 310, 422, room->view.get())) {
        bed->x = -5;
        bed->y = 30;
        room->items["bed"] = bed;
    }
    return room;
}

std::shared_ptr<eng::RectObject> new_eyes_target() {
    const auto& s = eng::stage();
    const auto& m = s.metrics();
    // The origin is negative where the screen reaches past the content, so taking it off twice
    // covers both margins: 320 wide with an origin of -20 gives 360.
    double w = m.content_w - 2 * s.screen_origin_x(), h = m.content_h - 2 * s.screen_origin_y();
    auto r = eng::new_rect(m.center_x(), m.center_y(), w, h);
    r->isVisible = false;
    // An invisible object normally gets no touches; the hit-test flag makes it catch them all the
    // same.
    r->isHitTestable = true;
    r->name = "eyes_target";
    return r;
}

// --- Steps display ---------------------------------------------------------------------------

StepsDisplayPtr new_steps_display(const std::optional<std::vector<StepDef>>& defs, ControlHandler handler) {
    if (!defs) {
        log("no def");
        return nullptr;
    }
    // The icons lie on one another at the view's origin, hidden until their step comes, and are
    // filed as step_1, step_2 and so on. A current_step of 0 means that next has not moved yet.
    auto sd = lib_object::new_object<StepsDisplay>();
    sd->defs = *defs;
    int n = 0;
    for (const StepDef& d : *defs) {
        ++n;
        auto b = control_button(d.name, d.image_off, d.image_on, d.width, d.height, 0, 0, handler);
        b->fields.set("id", d.id);
        b->isVisible = false;
        sd->view->insert(b);
        std::string key = "step_" + std::to_string(n);
        sd->items[key] = b;
        b->name = d.name;  // the handler dispatches on the definition's name
    }
    sd->total_steps = n;
    sd->current_step = 0;
    return sd;
}

eng::Obj StepsDisplay::icon(int step) const {
    const lib_object::Item* it = items.find("step_" + std::to_string(step));
    return it ? it->display() : nullptr;
}

// Starts from a hundredth of the icon's present scale, so it grows out of a point, in 350 ms
// altogether. A missing icon still runs the callback, or the steps waiting on it would stall.
void StepsDisplay::pop_in(const eng::Obj& ic, std::function<void()> callback) {
    if (!ic) {
        if (callback) callback();
        return;
    }
    ic->xScale *= 0.01;
    ic->yScale *= 0.01;
    ic->isVisible = true;
    ui_effects::Params p;
    p.name = lib_object::kTransition;
    p.times = {150, 50, 50, 50, 50};
    p.scales = {1.2, 0.9, 1.1, 0.95, 1};
    p.callback = std::move(callback);
    ui_effects::bounce(ic, p);
}

void StepsDisplay::shrink_out(const eng::Obj& ic, std::function<void()> then) {
    if (!ic) {
        if (then) then();
        return;
    }
    ui_effects::Params p;
    p.name = lib_object::kTransition;
    p.times = {100, 50};
    p.scales = {1.2, 0.01};
    std::weak_ptr<eng::DisplayObject> weak = ic;
    p.callback = [weak, then = std::move(then)] {
        // Even at a hundredth of its size the icon could show as a speck, so it is hidden as well.
        // The weak pointer allows for an icon that is gone by then.
        if (auto o = weak.lock()) o->isVisible = false;
        if (then) then();
    };
    ui_effects::bounce(ic, p);
}

// Moves on by one icon: the old one shrinks out first and only then does the new one pop in, so
// they do not overlap. current_step changes before the animation, so a hide or show in between
// already addresses the new step. Past the last step nothing changes and callback is not run.
void StepsDisplay::next(std::function<void()> callback, bool hide_after) {
    if (destroyed()) return;
    int n = current_step + 1;
    if (n > total_steps) return;
    current_step = n;
    eng::Obj now = icon(n);
    if (n == 1) {
        view->isVisible = true;
        // hide_after counts the step but leaves its icon unseen; a later show pops it in.
        if (hide_after) {
            view->isVisible = false;
            if (callback) callback();
        } else {
            pop_in(now, std::move(callback));
        }
        return;
    }
    eng::Obj old = icon(n - 1);
    auto after_old = later([now, hide_after, callback = std::move(callback)](StepsDisplay& me) mutable {
        if (hide_after) {
            me.view->isVisible = false;
            if (callback) callback();
            return;
        }
        me.view->isVisible = true;
        me.pop_in(now, std::move(callback));
    });
    if (view->isVisible) {
        shrink_out(old, std::move(after_old));
    } else {
        if (old) old->isVisible = false;
        after_old();
    }
}

// current_step is kept, so show can bring the same icon back. The view is switched off only after
// the shrink, which could not be seen otherwise. Before the first step callback is not run.
void StepsDisplay::hide(std::function<void()> callback) {
    if (destroyed() || current_step == 0) return;
    shrink_out(icon(current_step), later([callback = std::move(callback)](StepsDisplay& me) {
                   me.view->isVisible = false;
                   if (callback) callback();
               }));
}

void StepsDisplay::show(std::function<void()> callback) {
    if (destroyed() || current_step == 0) return;
    view->isVisible = true;
    pop_in(icon(current_step), std::move(callback));
}

// --- Progress bar ----------------------------------------------------------------------------

ProgressBarPtr new_progress_bar(const eng::Value& options) {
    auto bar = lib_object::new_object<ProgressBar>();
    bar->params = options.is_nil() ? eng::Value::record() : options;
    auto layer = bar->add_layer("fill");
    if (auto fill = utils::picture("images/interface/bar_fill.png", 180, 32, layer.get())) {
        // Anchored at its right end, so x is the tip of the fill and moving it right fills more of
        // the bar.
        fill->anchorX = 1;
        bar->items["fill"] = fill;
    }
    layer->x = -90;
    if (auto glass = utils::picture("images/interface/bar_glass.png", 183, 33, bar->view.get())) {
        glass->anchorX = 0;
        glass->x = -90;
        bar->items["glass"] = glass;
    }
    bool hd = frame::globals().suffix == "-hd";
    if (auto m = eng::new_mask(hd ? "images/interface/bar_mask-hd.png" : "images/interface/bar_mask.png")) {
        eng::set_mask(*layer, m);
        // The mask is placed from the layer's origin, which lies at -90, so 90 brings it back to
        // the middle of the bar. The hd mask is halved to cover the same area as the plain one.
        layer->maskX = 90;
        layer->maskScaleX = layer->maskScaleY = hd ? 0.5 : 1;
    }
    bar->reset();
    bar->show(false);
    return bar;
}

eng::Obj ProgressBar::fill() const {
    const lib_object::Item* it = items.find("fill");
    return it ? it->display() : nullptr;
}

// v is a percentage mapped onto the fill's range: 50 lands midway between pos_min and pos_max, 120
// is cut to pos_max with value 100, and -5 to pos_min with value 0. value holds the goal at once,
// even while the fill is still gliding there.
void ProgressBar::set(double v, const BarSetOptions& options) {
    if (destroyed()) return;
    double target = pos_min + v * (pos_max - pos_min) / 100;
    value = v;
    if (target < pos_min) {
        target = pos_min;
        value = 0;
    } else if (target > pos_max) {
        target = pos_max;
        value = 100;
    }
    // A glide still under way would go on pulling the fill to its old goal.
    cancel_transition("set_val");
    log("progress value = " + eng::number_to_string(value));
    eng::Obj f = fill();
    if (options.no_transition || !f) {
        if (f) f->x = target;
        if (options.callback) options.callback();
        return;
    }
    transitions["set_val"] = eng::tween::to(f, {{"x", target}}, options.time, 0, "outSine", options.callback);
}

// Freezes the fill where it stands and works the formula of set backwards, so value matches what
// is seen: a glide towards 80 caught midway along the range gives 50.
void ProgressBar::stop() {
    if (destroyed()) return;
    cancel_transition("set_val");
    if (eng::Obj f = fill()) value = (f->x - pos_min) / ((pos_max - pos_min) / 100);
    log("progress value = " + eng::number_to_string(value));
}

void ProgressBar::reset() {
    if (destroyed()) return;
    cancel_transition("set_val");
    BarSetOptions o;
    o.no_transition = true;
    set(0, o);
}

void ProgressBar::show(bool on) {
    if (destroyed()) return;
    view->isVisible = on;
    is_active = on;
}

// --- Tool tray -------------------------------------------------------------------------------

SideMenuPtr new_side_menu(SideMenuOptions options) {
    auto tray = lib_object::new_object<SideMenu>();
    tray->options = std::move(options);
    auto main = tray->add_layer("main");
    if (auto bg = utils::picture("images/interface/side_menu.png", 89, 286, main.get())) {
        // Puts the anchor 75 of the picture's 89 units from its left edge, so 75 reach left of the
        // layer's origin and 14 right of it.
        bg->anchorX = 75.0 / 89.0;
        tray->items["bg"] = bg;
    }
    tray->menu = eng::new_scroll_view(-30, -3, 60, 240, main.get());
    tray->menu->set_scroll_height(260);
    tray->groups["menu"] = tray->menu;
    tray->menu->listener = [weak = std::weak_ptr<SideMenu>(tray)](const eng::ScrollEvent& e) {
        auto me = weak.lock();
        if (me && me->options.scroll_callback) me->options.scroll_callback(e);
    };
    for (bool up : {true, false}) {
        eng::ImageButtonOptions o;
        o.default_file = "images/interface/side_menu_up1.png";
        o.over_file = "images/interface/side_menu_up2.png";
        o.width = 39;
        o.height = 35;
        o.x = -27;
        o.y = up ? -138 : 133;
        o.name = up ? "button_up" : "button_down";
        o.on_release = [weak = std::weak_ptr<SideMenu>(tray), up](const eng::ButtonEvent&) {
            if (auto me = weak.lock()) me->scroll_button(up);
        };
        auto b = eng::new_image_button(o, main.get());
        // Both buttons share one picture; the lower one is flipped to point down.
        if (!up) b->yScale = -1;
        tray->items[o.name] = b;
    }
    tray->scroll_distance = tray->options.scroll_distance.value_or(0);
    // The icons go into the scroll view, so it must exist by now. The tray then jumps to its
    // hidden place without a glide.
    tray->load_items();
    tray->show(false, {}, true);
    return tray;
}

void SideMenu::load_items() {
    double y = 0, first_h = -1, prev_y = 0;
    int n = 0;
    for (const TrayItem& r : options.items) {
        ++n;
        auto ic = utils::picture(r.menu.image, r.menu.width, r.menu.height, menu->content().get());
        // y is the icon's centre: heights of 40 with a spacing of 10 give 20, 70 and 120, which
        // leaves 10 between neighbours.
        y = n == 1 ? r.menu.height / 2 : prev_y + r.menu.height + options.spacing;
        prev_y = y;
        if (first_h < 0) first_h = r.menu.height;
        ic->x = 30;
        ic->y = y;
        std::string key = "menu_item_" + std::to_string(n);
        ic->fields.set("idx", key);
        ic->fields.set("id", n);
        // The icon carries the description of its out_image, so a callback can build that picture
        // from the touched icon alone.
        ic->fields.set(
            "data", eng::Value::record(
                        {{"image", r.out_image.image}, {"width", r.out_image.width}, {"height", r.out_image.height}}));
        items[key] = ic;
        std::weak_ptr<SideMenu> weak = handle<SideMenu>();
        ic->add_touch_listener([weak](eng::TouchEvent& e) {
            auto me = weak.lock();
            return me ? me->touch(e) : true;
        });
    }
    // Unless told otherwise, a button press scrolls by one item, measured on the first: height 40
    // and spacing 10 give 50. An empty tray uses 60.
    if (!options.scroll_distance) scroll_distance = first_h >= 0 ? first_h + options.spacing : 60;
    // content_y runs from 0 at the top to a negative limit: content 500 high in a view of 240
    // gives -260.
    bottom_limit = -(menu->content_height() - menu->height());
    top_limit = 0;
}

eng::Obj SideMenu::icon(int number) const {
    const lib_object::Item* it = items.find("menu_item_" + std::to_string(number));
    return it ? it->display() : nullptr;
}

const TrayItem* SideMenu::record(const eng::DisplayObject& ic) const {
    int id = ic.fields["id"].as_int();
    // Ids start at 1, so id 1 is the first entry; one outside the list gives null.
    if (id < 1 || size_t(id) > options.items.size()) return nullptr;
    return &options.items[size_t(id) - 1];
}

// Holds the touch on the icon until its direction is clear: more than 10 sideways pulls the tool
// out, more than 20 up or down hands the touch to the scroll view. Both are measured from where
// the touch began. Sideways is tested first, so 12 across and 25 down is a pull-out.
bool SideMenu::touch(eng::TouchEvent& e) {
    eng::Obj ic = e.target.lock();
    if (!ic || destroyed()) return true;
    if (e.phase == eng::TouchPhase::Began) {
        eng::stage().set_focus(ic, e.id);
        ic->isFocus = true;
        if (options.began_callback) options.began_callback(ic);
        return true;
    }
    if (!ic->isFocus) return true;
    if (e.phase == eng::TouchPhase::Moved) {
        if (std::fabs(e.x - e.xStart) > 10) {
            // The focus is given up before the callback, so that a picture made there can take
            // over the same touch. With isFocus cleared, later phases reaching this icon are
            // ignored and ended_callback does not run for a pull-out.
            eng::stage().set_focus(nullptr, e.id);
            ic->isFocus = false;
            if (enabled && options.pullout_callback) options.pullout_callback(e);
        } else if (std::fabs(e.y - e.yStart) > 20) {
            // The view sends the icon a "cancelled", which ends the icon's part of the touch.
            menu->take_focus(e);
        }
    } else if (e.phase == eng::TouchPhase::Ended || e.phase == eng::TouchPhase::Cancelled) {
        eng::stage().set_focus(nullptr, e.id);
        ic->isFocus = false;
        if (options.ended_callback) options.ended_callback(ic);
    }
    return true;
}

void SideMenu::scroll_button(bool up) {
    if (destroyed()) return;
    double y = menu->content_y();
    // Up raises content_y and down lowers it, and the limits cut the last move short: from -30
    // with a distance of 50, up stops at 0 and not at 20.
    y = up ? std::min(y + scroll_distance, top_limit) : std::max(y - scroll_distance, bottom_limit);
    menu->scroll_to(y);
    if (options.button_callback) options.button_callback();
}

// Slides the main layer, so the view's own position stays free for the owner. A glide still
// running is cancelled first, or the two would fight over x. With instant the callback runs before
// the return, otherwise after the 500 ms glide. The enabled flag is not changed here.
void SideMenu::show(bool on, std::function<void()> callback, bool instant) {
    if (destroyed()) return;
    lib_object::GroupEntry* main = layers.find("main");
    if (!main) return;
    eng::GroupPtr g = main->get();
    double x = on ? 0 : hidden_offset;
    eng::tween::cancel_slot(*g, lib_object::kTransition);
    if (instant) {
        g->x = x;
        if (callback) callback();
        return;
    }
    g->tween_slots[lib_object::kTransition] = eng::tween::to(g, {{"x", x}}, 500, 0, "outQuad", std::move(callback));
}

}  // namespace lib_items
