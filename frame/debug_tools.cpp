#include "frame/debug_tools.hpp"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/screen.hpp"
#include "engine/stage.hpp"
#include "frame/fps.hpp"
#include "frame/globals.hpp"

namespace utils {

using eng::Value;

namespace {

struct Tools {
    eng::Obj ad;
    CoordTexts coords;
    eng::Obj loading;
    double high_mem = 0, high_tex = 0;
    int screenshot_counter = 1;
    eng::ListenerId monitor = 0;
    eng::ListenerId overlay_update = 0;
    eng::GroupPtr overlay;
    std::shared_ptr<eng::TextObject> mem_value, tex_value, mem_high, tex_high;
    std::function<bool(const std::string&, int)> capture;
};
Tools& tools() { return eng::rt().module<Tools>(); }

const eng::Metrics& metrics() { return eng::stage().metrics(); }

struct Mem {
    double script, texture;
};
Mem measure() {
    // The heap in use stands for the script memory; the texture memory is what the renderers
    // hold in textures (0 headless until a frame was drawn).
    struct mallinfo2 mi = mallinfo2();
    Mem m{double(mi.uordblks) / 1000.0 / 1000.0, double(eng::Renderer::all_texture_bytes()) / 1000.0 / 1000.0};
    Tools& t = tools();
    t.high_mem = std::max(t.high_mem, m.script);
    t.high_tex = std::max(t.high_tex, m.texture);
    return m;
}

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::shared_ptr<eng::TextObject> label(eng::Group* g, const std::string& text, double x, double y, double size,
                                       eng::Color c, double anchor_x = 0) {
    auto t = eng::new_text(text, x, y, eng::kSystemFontBold, size, 0, "left", g);
    t->anchorX = anchor_x;
    t->anchorY = 0;
    t->fill = c;
    return t;
}

void set_coord_texts(const eng::Obj& obj, bool with_name) {
    CoordTexts& c = tools().coords;
    auto make = [](std::shared_ptr<eng::TextObject>& slot, const std::string& text, double y) {
        if (slot) slot->remove_self();
        slot = eng::new_text(text, 300, y, eng::kSystemFontBold, 8);
        slot->fill = {1, 0, 0, 1};
    };
    if (with_name) {
        const Value& id = obj->fields["id"];
        make(c.coord_name, "id: " + (id.is_text() ? id.as_text() : id.to_string()), 50);
    }
    make(c.coord_x, "x: " + eng::number_to_string(obj->x), 60);
    make(c.coord_y, "y: " + eng::number_to_string(obj->y), 70);
}

}  // namespace

// --- Placeholder ad banner ---------------------------------------------------------------------

void simulateAds(eng::TouchListener touch_listener, bool black) {
    removeSimulateAds();
    if (!frame::setting_true("simulateAds") || !frame::setting_true("showAds")) return;
    eng::Obj banner;
    if (black) {
        auto r = eng::new_rect(0, 0, metrics().actual_w, 50);
        r->fill = {0, 0, 0, 1};
        banner = r;
    } else {
        banner = eng::new_image("kavuro_banner-vertical.png", 360, 50);
        if (!banner) return;  // the picture is not part of this build's art
    }
    banner->name = "simulated_banner";
    banner->anchorX = 0.5;
    banner->anchorY = 0;
    banner->x = metrics().content_w / 2;
    banner->y = eng::stage().screen_origin_y();
    if (touch_listener) {
        banner->fields.set("touch_listener", true);
        banner->add_touch_listener(std::move(touch_listener));
    }
    tools().ad = banner;
}

void removeSimulateAds() {
    if (tools().ad) tools().ad->remove_self();
    tools().ad.reset();
}

eng::Obj ad() { return tools().ad; }

// --- Coordinate tool ---------------------------------------------------------------------------

bool show_coords(const eng::Obj& obj) {
    if (!frame::debug_on() || !obj) return false;
    std::weak_ptr<eng::DisplayObject> weak = obj;
    auto offset = std::make_shared<eng::Point>();
    obj->add_touch_listener([weak, offset](eng::TouchEvent& e) {
        if (!frame::debug_on()) return false;
        auto o = weak.lock();
        if (!o || o->removed()) return false;
        // The finger in the coordinates of the object's parent.
        eng::Point p{e.x, e.y};
        if (auto* parent = o->parent()) p = parent->content_to_local(p);
        if (e.phase == eng::TouchPhase::Began) {
            eng::stage().set_focus(o, e.id);
            o->isFocus = true;
            *offset = {p.x - o->x, p.y - o->y};
            set_coord_texts(o, true);
            return true;
        }
        if (!o->isFocus) return false;
        if (e.phase == eng::TouchPhase::Moved) {
            o->x = p.x - offset->x;
            o->y = p.y - offset->y;
            set_coord_texts(o, false);
            return true;
        }
        if (e.phase == eng::TouchPhase::Ended || e.phase == eng::TouchPhase::Cancelled) {
            eng::stage().set_focus(nullptr, e.id);
            o->isFocus = false;
            eng::print("coords: x = " + eng::number_to_string(o->x) + ", y = " + eng::number_to_string(o->y));
            set_coord_texts(o, false);
            return true;
        }
        return false;
    });
    return true;
}

const CoordTexts& coords() { return tools().coords; }

// --- Loading text ------------------------------------------------------------------------------

void show_loading(bool show) {
    Tools& t = tools();
    if (t.loading) t.loading->remove_self();
    t.loading.reset();
    if (show) {
        auto txt = eng::new_text("Loading...", metrics().center_x(), metrics().center_y(), "FredokaOne-Regular", 22);
        txt->name = "loading_img";
        t.loading = txt;
    }
    frame::globals().loading_shown = bool(t.loading);
}

eng::Obj loading_img() { return tools().loading; }

// --- Memory and frame rate ---------------------------------------------------------------------

std::string memUsage(std::optional<std::string> prefix) {
    malloc_trim(0);  // the nearest thing to collecting garbage
    Mem m = measure();
    Tools& t = tools();
    std::string s = "| MEM: " + fixed(m.script, 8) + " - high: " + fixed(t.high_mem, 8) +
                    " | TEX: " + fixed(m.texture, 6) + " - high: " + fixed(t.high_tex, 6) + " |";
    if (prefix) s = *prefix + s;
    eng::print(s);
    return s;
}

void monitorMem(bool stop) {
    Tools& t = tools();
    if (t.monitor) eng::rt().events.remove(t.monitor);
    t.monitor = 0;
    if (!stop) t.monitor = eng::rt().events.add("enterFrame", [](const Value&) { memUsage(); });
}

void displayMemUsage(bool remove) {
    Tools& t = tools();
    if (t.overlay) t.overlay->remove_self();
    t.overlay.reset();
    if (remove) {
        if (t.overlay_update) eng::rt().events.remove(t.overlay_update);
        t.overlay_update = 0;
        return;
    }
    t.overlay = eng::new_group();
    t.overlay->name = "mem_overlay";
    t.overlay->x = eng::stage().screen_origin_x();
    t.overlay->y = eng::stage().screen_origin_y();
    auto box = eng::new_rect(0, 0, metrics().actual_w, 26, t.overlay.get());
    box->anchorX = box->anchorY = 0;
    box->fill = {0, 0, 0, 0.5f};
    const eng::Color green{0, 1, 0, 1};
    label(t.overlay.get(), "MEM: ", 3, 2, 8, green);
    label(t.overlay.get(), "TEX: ", 4, 12, 8, green);
    label(t.overlay.get(), "high: ", 100, 2, 8, green);
    label(t.overlay.get(), "high: ", 100, 12, 8, green);
    t.mem_value = label(t.overlay.get(), "", 90, 2, 8, green, 1);
    t.tex_value = label(t.overlay.get(), "", 90, 12, 8, green, 1);
    t.mem_high = label(t.overlay.get(), "", 190, 2, 8, green, 1);
    t.tex_high = label(t.overlay.get(), "", 190, 12, 8, green, 1);
    fps::Meter& meter = fps::PerformanceOutput::new_();
    t.overlay->insert(meter.group);
    meter.group->x = 230;
    meter.group->y = 2;
    if (!t.overlay_update)
        t.overlay_update = eng::rt().events.add("enterFrame", [](const Value&) {
            Tools& t = tools();
            if (!t.overlay || t.overlay->removed()) return;
            Mem m = measure();
            t.mem_value->set_text(fixed(m.script, 8));
            t.tex_value->set_text(fixed(m.texture, 8));
            t.mem_high->set_text(fixed(t.high_mem, 8));
            t.tex_high->set_text(fixed(t.high_tex, 8));
        });
}

// --- Grid, screenshots, time -------------------------------------------------------------------

void grid(double dx, double dy) {
    if (!(dx > 0)) dx = 20;
    if (!(dy > 0)) dy = 20;
    const auto& m = metrics();
    const double ox = eng::stage().screen_origin_x(), oy = eng::stage().screen_origin_y();
    auto g = eng::new_group();
    g->name = "grid";
    const eng::Color red{1, 0, 0, 1}, white{1, 1, 1, 0.5f};
    auto is_edge = [](double v, double w) { return v == 0 || v == w || v == w / 2; };
    // Lines on the multiples of the step across the visible screen, at most 100 each way.
    int n = 0;
    for (double x = std::ceil(ox / dx) * dx; x <= ox + m.actual_w && n < 100; x += dx, ++n) {
        auto l = eng::new_line({{x, oy}, {x, oy + m.actual_h}}, g.get());
        l->strokeWidth = 1;
        l->stroke = is_edge(x, m.content_w) ? red : white;
        label(g.get(), eng::number_to_string(x), x + 1, oy + 1, 6, red);
    }
    n = 0;
    for (double y = std::ceil(oy / dy) * dy; y <= oy + m.actual_h && n < 100; y += dy, ++n) {
        auto l = eng::new_line({{ox, y}, {ox + m.actual_w, y}}, g.get());
        l->strokeWidth = 1;
        l->stroke = is_edge(y, m.content_h) ? red : white;
        label(g.get(), eng::number_to_string(y), ox + 1, y + 1, 6, red);
    }
}

void set_screenshot_function(std::function<bool(const std::string&, int)> fn) { tools().capture = std::move(fn); }

eng::Obj screenshotButton(int mode) {
    if (mode < 1 || mode > 3) mode = 1;
    const auto& m = metrics();
    auto strip = eng::new_rect(eng::stage().screen_origin_x(), eng::stage().screen_origin_y(), m.actual_w, 50);
    strip->name = "screenshot_button";
    strip->alpha = 0.01;
    strip->add_touch_listener([mode](eng::TouchEvent& e) {
        if (e.phase != eng::TouchPhase::Began) return true;
        Tools& t = tools();
        const std::string name = "shots_android_" + std::to_string(t.screenshot_counter) + ".jpg";
        auto path = eng::path_for(name, eng::Dir::Documents);
        if (path) {
            if (t.capture)
                t.capture(*path, mode);
            else {
                // The desktop draws the whole stage for every mode (it has no older scene manager).
                auto screen = eng::Screen::headless();
                screen->screenshot(*path);
            }
        }
        ++t.screenshot_counter;
        eng::print("taking screenshot: " + name);
        return true;
    });
    return strip;
}

bool testNetworkConnection() { return true; }

std::string formatTime(long long seconds) {
    if (seconds < 0) seconds = 0;
    long long h = seconds / 3600, mi = seconds / 60 % 60, s = seconds % 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", h, mi, s);
    return buf;
}

long long get_timezone() {
    std::time_t now = std::time_t(eng::rt().wall_seconds());
    std::tm utc{};
    gmtime_r(&now, &utc);
    utc.tm_isdst = -1;  // the UTC calendar time read back as a local time
    return (long long)now - (long long)std::mktime(&utc);
}

}  // namespace utils
