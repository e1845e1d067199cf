// The visible side of the cross-promotion: the full-screen panel with its grid and the title's
// more-games button.
#include <algorithm>
#include <cmath>

#include "engine/display.hpp"
#include "engine/files.hpp"
#include "engine/native.hpp"
#include "engine/paint.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "engine/text.hpp"
#include "engine/tween.hpp"
#include "frame/analytics.hpp"
#include "frame/lib_loading.hpp"
#include "frame/sounds.hpp"
#include "frame/ui_effects.hpp"
#include "frame/utils.hpp"
#include "services/lib_crosspromo_v3.hpp"
#include "services/parental_gate.hpp"

namespace lib_crosspromo_v3 {

using eng::Value;

namespace {

void log(const std::string& m) { utils::debug_log("MORE KAVURO GAMES:", m); }

std::string image(const char* name) { return std::string(kResDir) + name; }

constexpr double kFadeMs = 200;
constexpr double kDragTakeOver = 10;  // units of vertical travel before the grid scrolls

// The visible area in content units: its edges, size and centre. left and top can be negative
// where the screen reaches beyond the content area.
struct Screen {
    double left, right, top, bottom, vw, vh, cx, cy;
};
Screen screen() {
    const auto& st = eng::stage();
    const auto& m = st.metrics();
    Screen s;
    s.left = st.screen_origin_x();
    s.top = st.screen_origin_y();
    // Takes the border to be equal on both sides: content 320 wide with left at -20 gives right
    // 340 and vw 360.
    s.right = m.content_w - s.left;
    s.bottom = m.content_h - s.top;
    s.vw = s.right - s.left;
    s.vh = s.bottom - s.top;
    s.cx = m.center_x();
    s.cy = m.center_y();
    return s;
}

// Inside an object's bounds, edges included; bounds that cannot be read count as inside.
bool hit_test(const eng::DisplayObject& o, double x, double y) {
    eng::Bounds b = o.content_bounds();
    // Coordinates that are not finite count as inside too.
    if (b.empty || !std::isfinite(x) || !std::isfinite(y)) return true;
    return x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax;
}

// The three lists run in parallel, one entry per step: times {80, 100, 80} with scales {0.9, 1.05,
// 1} shrink, overshoot and settle. done runs the caller's follow-up once the bounce is over.
ui_effects::Params steps(std::vector<double> times, std::vector<double> sx, std::vector<double> sy,
                         std::function<void()> done) {
    ui_effects::Params p;
    p.name = lib_object::kTransition;
    p.times = std::move(times);
    p.scales_x = std::move(sx);
    p.scales_y = std::move(sy);
    p.callback = std::move(done);
    return p;
}

// The "q" key stands in for the back key in the simulator only.
bool is_back_key(const eng::KeyEvent& e) {
    return (e.keyName == "back" && eng::platform_name() == "Android") || (e.keyName == "q" && eng::is_simulator());
}

}  // namespace

// --- Panel ---------------------------------------------------------------------------------------

PanelPtr new_crosspromo() {
    auto p = lib_object::new_object<Panel>();
    // The state holds the open panel, and the button looks here before it opens another.
    // Panel::closing lets it go.
    state().crosspromo_obj = p;
    p->create();
    return p;
}

// Builds the fixed parts first and the grid last: the load step hangs its loading dots into the
// scroll view, and create_cross_slider gives up without one. Touches on the cells and the close
// button are ignored until the fade in has ended and set enabled.
void Panel::create() {
    log("Creating crosspromo");
    // While held, this passes key events to key(); closing releases it.
    overlay_ = frame::OverlayHold(later([](Panel& p, const eng::KeyEvent& e) { return p.key(e); }));
    on_destroy = &Panel::closing;
    const Screen sc = screen();
    const Metrics& g = state().metrics;
    view->name = kPanelName;
    view->to_front();

    eng::Group* back = add_layer("back").get();
    eng::Group* middle = add_layer("middle").get();
    eng::Group* front = add_layer("front").get();

    // The tiled background swallows every touch, so nothing below the panel hears one.
    auto bg = eng::new_rect(sc.cx, sc.cy, sc.vw, sc.vh, back);
    bg->fill = {1, 1, 1, 1};
    if (eng::set_image_fill(*bg, image("pattern.png"), true)) {
        // The scale is the tile's share of the rectangle, so a tile stays 128 units whatever the
        // screen: at vw 320 it is 0.4.
        eng::paint_of(*bg).scaleX = 128 / sc.vw;
        eng::paint_of(*bg).scaleY = 128 / sc.vh;
    } else {
        // Without the pattern image a plain colour stands in, and the rectangle still blocks
        // touches.
        bg->fill = {0.42f, 0.29f, 0.85f, 1};
    }
    bg->add_touch_listener([](eng::TouchEvent&) { return true; });
    items["bg"] = bg;

    if (auto top = utils::picture(image("white_bg.png"), sc.vw, 53, front)) {
        top->x = sc.cx;
        top->y = sc.top + 26.5;
        items["top_bg"] = top;
    }
    if (auto logo = utils::picture(image("kavuro.png"), 70, 40, front)) {
        // x0 less half a step is the left edge of the first column; 6 is the inset and 35 half the
        // logo's width. With x0 47.5 and column_step 75 the centre lies 51 units from the screen's
        // left edge.
        logo->x = sc.left + g.x0 - g.column_step / 2 + 6 + 35;
        logo->y = sc.top + 20;
        items["top_img"] = logo;
    }
    if (auto close = utils::picture(image("close_button.png"), 38, 38, front)) {
        // 19 is half the picture's width, which leaves 10 units to the right edge.
        close->x = sc.right - 10 - 19;
        close->y = sc.top + 26.5 - 3;
        close->add_touch_listener(later([](Panel& p, eng::TouchEvent& e) { return p.on_close_touch(e); }));
        items["top_close"] = close;
    }

    // The height is cut by 48 and the centre moved down by 24, so the view starts 48 units below
    // the top, just under the 53 unit bar, and still ends at the bottom edge.
    scroll = eng::new_scroll_view(sc.cx, sc.cy + 24, sc.vw, sc.vh - 48, middle);
    scroll->set_scroll_height(sc.vh);
    groups["crosspromo_group"] = scroll;
    scroll->name = kScrollName;

    const double icon_x = g.x0 - g.column_step / 2 + 23;
    if (auto icon = utils::picture(image("console_icon.png"), 30, 28, scroll->content().get())) {
        icon->x = icon_x;
        icon->y = 40;
        items["console_icon"] = icon;
    }
    auto header = eng::new_text("More Kavuro games!", icon_x + 20, 40, "FredokaOne-Regular", 13, 0, "left",
                                scroll->content().get());
    header->anchorX = 0;
    header->fill = {53 / 255.f, 40 / 255.f, 92 / 255.f, 1};  // the art's ink, readable on the light tiles
    items["download_more"] = header;

    generate();

    view->alpha = 0.01f;
    transition() =
        eng::tween::to(view, {{"alpha", 1}}, kFadeMs, 0, "inSine", later([](Panel& p) { p.enabled = true; }));
}

// Runs when the panel opens and again from the check timer once the icons are there. The load step
// either fills the current list or leaves it empty and starts waiting, so the draw that follows
// builds the full grid or nothing.
void Panel::generate() {
    if (destroyed()) return;
    load_crosspromo(handle<Panel>());
    create_cross_slider();
}

// Turns the current list into cells, row by row, then fits the scroll height. With an empty list
// the existing content, such as the loading dots, stays.
void Panel::create_cross_slider(bool resources) {
    if (!scroll || destroyed()) {
        log("exiting - group missing");
        return;
    }
    State& s = state();
    const Metrics& g = s.metrics;
    log("#games:" + std::to_string(s.current.games.size()));
    if (!s.current.games.empty()) {
        destroy_item("loading_image");
        // A grid built again (a later check tick) replaces the one shown.
        for (const std::string& key : items.keys())
            if (key.rfind("icon_", 0) == 0) destroy_item(key);
        for (const std::string& key : groups.keys())
            if (key.rfind("icon_", 0) == 0) {
                if (auto* e = groups.find(key)) e->get()->remove_self();
                groups.erase(key);
            }
        cells_.clear();

        double x = g.x0, y = g.y0;
        for (size_t n = 0; n < s.current.games.size(); ++n) {
            // A reference, because the new mark is erased in the current list itself further down.
            Value& entry = s.current.games[n];
            const std::string i = std::to_string(n + 1);
            const std::string name = "icon_" + i;
            auto cell = eng::new_group(scroll->content().get());
            cell->x = x;
            cell->y = y;
            // The cell is laid out at 96 by 130 and scaled as a whole, so picture, badge and tap
            // area shrink together.
            cell->xScale = cell->yScale = g.icon_scale;
            groups[name] = cell;
            // The whole cell takes the tap, also when its picture is missing.
            auto area = eng::new_rect(0, 0, 96, 130, cell.get());
            // Invisible but still hit testable, so it takes touches without being drawn.
            area->isVisible = false;
            area->isHitTestable = true;
            cells_[name] = Cell{n + 1, entry["app_name"].is_text() ? entry["app_name"].as_text() : "", store_url(entry),
                                g.icon_scale};
            cell->add_touch_listener(later([name](Panel& p, eng::TouchEvent& e) { return p.cell_touch(name, e); }));

            std::optional<std::string> file;
            // Built-in icons exist under the plain url_icon name, so the density is not consulted
            // here.
            if (resources) {
                const Value& base = entry["url_icon"];
                if (auto plain = base.is_text() ? eng::sanitize_file_name(base.as_text()) : std::nullopt)
                    file = std::string(kResDir) + *plain;
            } else if (auto address = icon_address(entry)) {
                // The image is opened by its full path, while the presence checks use the relative
                // name.
                if (auto f = icon_file(*address)) file = eng::path_for(*f);
            }
            if (file) {
                if (auto img = eng::new_image(*file, 96, 130, cell.get())) items[name] = img;
            }
            const bool fresh = entry["new"].truthy();
            auto badge = fresh ? eng::new_image(image("new_big.png"), 36, 36, cell.get())
                               : eng::new_image(image("download_button.png"), 30, 30, cell.get());
            if (badge) {
                // Puts the badge's centre at (43.2, -58.5), just inside the cell's top right
                // corner at (48, -65).
                badge->x = 96 * 0.45;
                badge->y = -130 * 0.45;
                items["icon_download_" + i] = badge;
            }
            x += g.column_step;
            // With 4 columns the cells n = 3, 7 and so on end a row; the next cell starts at x0,
            // one row_step lower.
            if ((n + 1) % size_t(g.columns) == 0) {
                x = g.x0;
                y += g.row_step;
            }
            entry.erase("new");
        }
        // Saves the list without its marks, so the same apps are not announced again at the next
        // load. A built-in list is not saved, as it would replace the server's.
        if (s.current.from_web) store_list(s.current);
    }
    // Cleared before measuring, so the height set earlier is not what gets measured; 35 units are
    // then left free below the last row. A grid lower than the screen is locked in place.
    scroll->set_scroll_height(0);
    const double height = scroll->content_height() + 35;
    scroll->set_scroll_height(height);
    scroll->set_locked(height < screen().vh);
    // The title's button listens to this event and takes its badge down.
    eng::rt().events.dispatch("new_crosspromo_apps", Value::record({{"status", false}}));
}

// Handles a tap or a drag that starts on a cell. The touch is reported as handled in every case,
// also when the panel is not enabled or the cell is gone.
bool Panel::cell_touch(const std::string& name, eng::TouchEvent& e) {
    if (!enabled) return true;
    auto it = cells_.find(name);
    auto* group = groups.find(name);
    if (it == cells_.end() || !group) return true;
    // A copy, because the grid can be built again and clear cells_ before the bounce has ended.
    const Cell cell = it->second;
    switch (e.phase) {
        case eng::TouchPhase::Moved:
            // Past 10 units of vertical travel the scroll view takes the touch over, so a drag
            // scrolls instead of opening a store page.
            if (std::abs(e.y - e.yStart) > kDragTakeOver && scroll) scroll->take_focus(e);
            break;
        case eng::TouchPhase::Ended: {
            // Blocks further taps on any cell for the 260 ms of the bounce; the callback clears
            // it.
            if (game_selected) break;
            game_selected = true;
            sounds::play_sound("button_sound");
            const double s = cell.scale;
            ui_effects::bounce(
                group->get(),
                steps({80, 100, 80}, {0.9 * s, 1.05 * s, s}, {0.9 * s, 1.05 * s, s}, later([cell](Panel& p) {
                          utils::logEvent("crosspromo_v3", Value::record({{"app_name", cell.app_name}}));
                          p.open_store_page(cell.store);
                          p.game_selected = false;
                      })));
            break;
        }
        default:
            break;
    }
    return true;
}

// The gate is shown even when the entry has no store address; passing it then opens nothing. The
// address is captured by value because the dialog answers after this call has returned.
void Panel::open_store_page(const std::optional<std::string>& url) {
    parental_gate::gate_options o;
    o.success_callback = [url] {
        if (url) eng::open_url(*url);
    };
    parental_gate::show_dialog(o);
}

bool Panel::on_close_touch(eng::TouchEvent& e) {
    if (!enabled) return true;
    auto* close = items.find("top_close");
    if (!close) return true;
    eng::Obj button = close->display();
    auto& st = eng::stage();
    if (e.phase == eng::TouchPhase::Began) {
        // With the focus set, the release arrives here even if the finger has slid off the button;
        // hit_test then decides whether it counts.
        st.set_focus(button, e.id);
    } else if (e.phase == eng::TouchPhase::Ended || e.phase == eng::TouchPhase::Cancelled) {
        st.set_focus(nullptr, e.id);
        if (hit_test(*button, e.x, e.y)) {
            // Turned off before the bounce of about 427 ms, so a second tap cannot start another
            // one.
            enabled = false;
            sounds::play_sound("button_sound");
            ui_effects::bounce(
                button, steps({100, 280.0 / 3, 260.0 / 3, 80, 200.0 / 3}, {1.1025, 0.9142857, 1.0815, 0.9333333, 1},
                              {0.9047619, 1.092, 0.9238095, 1.071, 1}, later([](Panel& p) { p.close(); })));
        }
    }
    return true;
}

void Panel::close() {
    // The back key can arrive during the close button's bounce or the fade out; the flag lets the
    // first call through and drops the rest.
    if (destroyed() || closing_) return;
    closing_ = true;
    enabled = false;
    // Stops a fade in that is still running, whose end would set enabled again during the fade
    // out.
    cancel_transition();
    transition() = eng::tween::to(view, {{"alpha", 0}}, kFadeMs, 0, "inSine", later([](Panel& p) {
                                      eng::stage().set_focus(nullptr);
                                      // Tells closing that the focus has already been released on
                                      // the line above.
                                      p.enabled = true;
                                      p.destroy();
                                  }));
}

bool Panel::key(const eng::KeyEvent& event) {
    log(std::string("key pressed - phase: ") + eng::phase_name(event.phase) + ", keyName: " + event.keyName);
    if (!is_back_key(event)) return false;
    // Both phases of the back key are consumed, but only the press closes the panel; other keys
    // are passed on.
    if (event.phase == eng::KeyPhase::Down) close();
    return true;
}

// Runs on destruction, whether after the fade out or directly from the module's destroy.
void Panel::closing(lib_object::Object& o) {
    auto& p = static_cast<Panel&>(o);
    log("Destroying crosspromo");
    State& s = state();
    // Clears the pointer only if it still means this panel, so a newer one would be left in place.
    if (s.crosspromo_obj.get() == &p) s.crosspromo_obj.reset();
    stop_check_timer();
    p.overlay_.release();
    // Not enabled means the panel was destroyed during a fade or bounce, when a touch may still
    // hold the focus.
    if (!p.enabled) eng::stage().set_focus(nullptr);
    p.scroll.reset();
}

// --- Button --------------------------------------------------------------------------------------

ButtonPtr new_crosspromo_button(const ButtonOptions& options) {
    auto b = lib_object::new_object<Button>();
    // Set before create, which takes the button's size, picture and badge position from it.
    b->mini = options.mini;
    b->create();
    return b;
}

void Button::create() {
    log("Creating crosspromo button");
    on_destroy = &Button::closing;
    const Screen sc = screen();
    const double w = mini ? 55 : 88, h = mini ? 33 : 83;
    if (auto pic = utils::picture(image(mini ? "more_kavuro_mini.png" : "more_kavuro_games.png"), w, h, view.get())) {
        pic->add_touch_listener(later([](Button& b, eng::TouchEvent& e) { return b.touch(e); }));
        items["button"] = pic;
    }
    // The margin to the right edge is 5 units in portrait and 10 in landscape.
    view->x = sc.right - w / 2 - (sc.vh > sc.vw ? 5 : 10);
    // The picture's lower edge lies 12 units below the visible bottom.
    view->y = sc.bottom - h / 2 + 12;
    enabled = true;
    // Sets the starting visibility without animation or request; those belong to a later change of
    // the setting.
    remote_config_event(false);
    auto& ev = eng::rt().events;
    // Old listeners are removed first, so a second create does not leave two of each behind.
    if (rc_listener_) ev.remove(rc_listener_);
    if (apps_listener_) ev.remove(apps_listener_);
    rc_listener_ = ev.add("remote_config_event", later([](Button& b, const Value&) { b.remote_config_event(true); }));
    apps_listener_ = ev.add("new_crosspromo_apps", later([](Button& b, const Value& e) { b.new_crosspromo_apps(e); }));
}

bool Button::touch(eng::TouchEvent& e) {
    if (!enabled) return true;
    auto* pic = items.find("button");
    if (!pic) return true;
    auto& st = eng::stage();
    if (e.phase == eng::TouchPhase::Began) {
        st.set_focus(pic->display(), e.id);
    } else if (e.phase == eng::TouchPhase::Ended || e.phase == eng::TouchPhase::Cancelled) {
        st.set_focus(nullptr, e.id);
        // A release outside the picture does nothing beyond giving the focus back.
        if (hit_test(*pic->display(), e.x, e.y)) {
            enabled = false;
            sounds::play_sound("button_sound");
            ui_effects::bounce(view, steps({100, 90, 80, 70, 60}, {1.1, 0.91, 1.08, 0.93, 1},
                                           {0.9, 1.09, 0.92, 1.07, 1}, later([](Button& b) {
                                               // Checked when the bounce ends, since a panel may
                                               // have been opened in the meantime.
                                               if (!state().crosspromo_obj) new_crosspromo();
                                               eng::stage().set_focus(nullptr);
                                               b.enabled = true;
                                           })));
        }
    }
    return true;
}

// Acts on changes only: an event that leaves the setting as the button already shows it does
// nothing.
void Button::remote_config_event(bool from_event) {
    const bool on = frame::setting_true("more_kavuro_games");
    if (!from_event) {
        view->isVisible = on;
        return;
    }
    if (on && !view->isVisible) {
        cancel_transition();
        view->isVisible = true;
        // Starts almost at nothing, so the bounce grows the button into view.
        view->xScale = view->yScale = 0.01;
        ui_effects::bounce(view, steps({150, 70, 60}, {1.1, 0.9, 1}, {1.1, 0.9, 1}, nullptr));
        // The list is fetched and kept now; its icons wait until a panel asks for them.
        load_crosspromo(nullptr, true);
        // No panel waits for this load, so no ticks are needed; cancelling the timer leaves the
        // request running.
        stop_check_timer();
    } else if (!on && view->isVisible) {
        cancel_transition();
        // The button is hidden only after it has shrunk, so the change can be seen.
        transition() = eng::tween::to(view, {{"xScale", 0.01}, {"yScale", 0.01}}, 150, 0, "linear",
                                      later([](Button& b) { b.view->isVisible = false; }));
    }
}

void Button::new_crosspromo_apps(const Value& event) {
    if (event["status"].is_true()) {
        // A repeated event keeps the badge already there instead of stacking a second one.
        if (items.has("exclamation")) return;
        if (auto badge = eng::new_image(image("new_mini.png"), mini ? 15 : 25, mini ? 15 : 25, view.get())) {
            badge->x = mini ? 21 : 35;
            badge->y = mini ? -13 : -12;
            items["exclamation"] = badge;
        }
    } else {
        destroy_item("exclamation");
    }
}

// Removes the listeners so that later events do not reach a destroyed button, and releases the
// focus if it was destroyed in mid-bounce.
void Button::closing(lib_object::Object& o) {
    auto& b = static_cast<Button&>(o);
    log("Destroying crosspromo button");
    auto& ev = eng::rt().events;
    if (b.rc_listener_) ev.remove(b.rc_listener_);
    if (b.apps_listener_) ev.remove(b.apps_listener_);
    b.rc_listener_ = b.apps_listener_ = 0;
    if (!b.enabled) eng::stage().set_focus(nullptr);
}

}  // namespace lib_crosspromo_v3
