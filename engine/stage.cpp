/*
 * Fits the fixed content area into a pixel screen, routes touches through the display tree, and
 * loads and caches pictures. A touch goes to its live focus object; otherwise the objects under
 * the point are gathered topmost first, asked in turn up through their parents, and an unclaimed
 * touch falls to the runtime's events. Focus and start point are kept per finger id until the
 * touch ends. Surfaces, sizes and pins are separate maps keyed by the same full path string.
 */
#include "engine/stage.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/files.hpp"
#include "engine/runtime.hpp"

namespace eng {

// The smaller fit wins, so the whole content area stays visible and the other axis shows extra. A
// 640 x 1136 screen with 320 x 480 content gives scale 2, a visible area of 320 x 568 and origin_y
// (480 - 568) / 2 = -44.
Metrics letterbox_metrics(int pw, int ph, double cw, double ch) {
    Metrics m;
    m.content_w = cw;
    m.content_h = ch;
    m.pixel_w = std::max(1, pw);
    m.pixel_h = std::max(1, ph);
    m.scale = std::min(m.pixel_w / cw, m.pixel_h / ch);
    m.actual_w = m.pixel_w / m.scale;
    m.actual_h = m.pixel_h / m.scale;
    m.origin_x = (cw - m.actual_w) / 2;
    m.origin_y = (ch - m.actual_h) / 2;
    return m;
}

Stage::Stage(Runtime& rt) : rt_(rt) {
    name = "stage";
    metrics_ = letterbox_metrics(rt.config().screen_w, rt.config().screen_h);
}

Stage::~Stage() {
    for (auto& [k, s] : surfaces_)
        if (s) SDL_FreeSurface(s);
    // Children go with the stage; mark them so late callbacks find them inert.
    auto kids = children_;
    // Walks a copy, so a child that leaves children_ here does not upset the loop.
    for (auto& c : kids) c->remove_self();
}

void Stage::set_screen(int pw, int ph) {
    Metrics m = letterbox_metrics(pw, ph, metrics_.content_w, metrics_.content_h);
    bool changed = m.pixel_w != metrics_.pixel_w || m.pixel_h != metrics_.pixel_h;
    // Stored before the event goes out, so a resize listener that asks for metrics() gets the new
    // ones.
    metrics_ = m;
    if (changed)
        rt_.guarded([&] {
            rt_.events.dispatch("resize", Value::record({{"pixelWidth", m.pixel_w}, {"pixelHeight", m.pixel_h}}));
        });
}

void Stage::set_origin_floor(double x, double y) {
    floor_x_ = x;
    floor_y_ = y;
}

double Stage::safe_top() const { return rt_.config().safe_top; }
double Stage::safe_bottom() const { return rt_.config().safe_bottom; }
double Stage::safe_left() const { return rt_.config().safe_left; }
double Stage::safe_right() const { return rt_.config().safe_right; }

// ---------------------------------------------------------------------------------------------
// Touch

void Stage::collect_hits(const Obj& o, Point content, std::vector<Obj>& out) const {
    if (o->removed()) return;
    bool shown = o->isVisible && o->alpha > 0;
    // A hidden object ends its whole branch here, unless isHitTestable lets the walk go on.
    if (!shown && !o->isHitTestable) return;
    Point local = o->content_to_local(content);
    // A mask on a group cuts off its children too, since the walk stops before reaching them.
    if (o->mask && !mask_allows(*o, local)) return;
    if (o->is_group()) {
        auto* g = static_cast<Group*>(o.get());
        // A Container limits touches to its own box; other groups leave the decision to their
        // children.
        if (o->kind() == Kind::Container && !o->hit_local(local)) return;
        size_t before = out.size();
        auto kids = g->children();
        // Last child first gives the topmost-first order that hit_test and touch rely on. Groups
        // are not added themselves; touch reaches them through parent().
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) collect_hits(*it, content, out);
        (void)before;
        return;
    }
    if (o->hit_local(local)) out.push_back(o);
}

Obj Stage::hit_test(double x, double y) const {
    std::vector<Obj> hits;
    auto kids = children_;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) collect_hits(*it, {x, y}, hits);
    return hits.empty() ? nullptr : hits.front();
}

bool Stage::deliver(const Obj& o, TouchEvent& e) { return o->dispatch_touch(e); }

bool Stage::touch(TouchPhase phase, double x, double y, int id) {
    TouchState& ts = touches_[id];
    if (phase == TouchPhase::Began) {
        ts.xStart = x;
        ts.yStart = y;
        ts.down = true;
    }
    TouchEvent e;
    e.phase = phase;
    e.x = x;
    e.y = y;
    e.xStart = ts.xStart;
    e.yStart = ts.yStart;
    e.id = id;
    e.time = rt_.now_ms();
    bool ending = touch_over(phase);

    bool claimed = false;
    // The lock keeps the object alive during delivery. A focused touch counts as claimed whatever
    // the object answers; deliver stands left of the || so that it still runs.
    Obj f = ts.focus.lock();
    if (f && !f->removed()) {
        // With the focus set, the touch goes to the focus object alone.
        claimed = deliver(f, e) || true;
    } else {
        ts.focus.reset();
        std::vector<Obj> hits;
        auto kids = children_;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) collect_hits(*it, {x, y}, hits);
        // Each hit object, topmost first, then up through its parents; every object asked once.
        std::vector<DisplayObject*> asked;
        for (auto& h : hits) {
            for (DisplayObject* o = h.get(); o && o != this; o = o->parent()) {
                // An object already asked had its ancestors asked as well, so the rest of this
                // climb would repeat them. Two hits in one group ask the group once, after the
                // first hit.
                if (std::find(asked.begin(), asked.end(), o) != asked.end()) break;
                asked.push_back(o);
                if (!o->has_touch_listeners()) continue;
                if (deliver(o->shared_from_this(), e)) {
                    claimed = true;
                    break;
                }
            }
            if (claimed) break;
        }
        if (!claimed) {
            // The event may still carry the last object asked, which is no target for a
            // screen-wide listener.
            e.target.reset();
            claimed = rt_.events.touch(e);
        }
    }
    if (ending) {
        // Erased after delivery, so listeners of the last phase can still read the focus; the next
        // touch with this id starts without it.
        touches_.erase(id);
    }
    return claimed;
}

void Stage::set_focus(const Obj& o, int id) {
    if (o)
        touches_[id].focus = o;
    else {
        // Looked up rather than indexed: clearing must not create an entry, because hand_over
        // takes an entry as a sign of a running touch.
        auto it = touches_.find(id);
        if (it != touches_.end()) it->second.focus.reset();
    }
}

Obj Stage::focus(int id) const {
    auto it = touches_.find(id);
    return it == touches_.end() ? nullptr : it->second.focus.lock();
}

bool Stage::hand_over(const Obj& o, int id) {
    if (!o || o->removed()) return false;
    auto it = touches_.find(id);
    if (it == touches_.end()) return false;
    // Set before the dispatch, so the new object's listener already finds itself in focus and may
    // change that. The focus stays even when the object does not claim the touch.
    it->second.focus = o;
    TouchEvent e;
    e.phase = TouchPhase::Began;
    e.id = id;
    e.time = rt_.now_ms();
    // The hand-over starts a new touch where the finger is now.
    e.x = e.xStart = it->second.xStart;
    e.y = e.yStart = it->second.yStart;
    return o->dispatch_touch(e);
}

// ---------------------------------------------------------------------------------------------
// Images

std::string Stage::resource_root() const {
    if (!rt_.config().res_dir.empty()) return rt_.config().res_dir;
    return default_resource_root();
}

namespace {
bool is_file(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

std::string Stage::resolve_image(std::string_view file) const {
    if (file.empty()) return "";
    std::string f(file);
    std::string base = (!f.empty() && f[0] == '/') ? f : resource_root() + "/" + f;
    if (metrics_.wants_hd()) {
        auto dot = base.rfind('.');
        auto slash = base.rfind('/');
        // The dot must belong to the last path part: "pics.v2/logo" has no extension to put "-hd"
        // before, while "pics/logo.png" becomes "pics/logo-hd.png". When that file is missing, the
        // plain one is used.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
            std::string hd = base.substr(0, dot) + "-hd" + base.substr(dot);
            if (is_file(hd)) return hd;
        }
    }
    return is_file(base) ? base : "";
}

namespace {
// Fully transparent pixels keep whatever colour the file gives them (black, from our art tools).
// Scaled drawing blends them into the edge and leaves a dark rim; giving each one the colour of
// its visible neighbours keeps edges clean. Alpha is left as it is.
SDL_Surface* bleed_edges(SDL_Surface* s) {
    // Callers must go on with the returned pointer: a converted surface replaces the one passed
    // in, which is freed. Null, formats without alpha and failed conversions come back as they
    // were.
    if (!s || !SDL_ISPIXELFORMAT_ALPHA(s->format->format)) return s;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!c) return s;
    SDL_FreeSurface(s);
    const int w = c->w, h = c->h;
    auto* px = static_cast<Uint8*>(c->pixels);
    const int pitch = c->pitch;
    std::vector<Uint8> src(px, px + size_t(pitch) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Uint8* p = px + y * pitch + x * 4;
            if (p[3] != 0) continue;
            int r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                int yy = y + dy;
                if (yy < 0 || yy >= h) continue;
                for (int dx = -1; dx <= 1; ++dx) {
                    int xx = x + dx;
                    if (xx < 0 || xx >= w || (dx == 0 && dy == 0)) continue;
                    const Uint8* q = src.data() + yy * pitch + xx * 4;
                    if (q[3] == 0) continue;
                    r += q[0];
                    g += q[1];
                    b += q[2];
                    ++n;
                }
            }
            // The plain average of the visible neighbours: reds of 200 and 100 give 150. With none
            // there is nothing to divide by and the pixel keeps its colour, so the bleed is one
            // pixel wide.
            if (n) {
                p[0] = Uint8(r / n);
                p[1] = Uint8(g / n);
                p[2] = Uint8(b / n);
            }
        }
    }
    return c;
}
}  // namespace

SDL_Surface* Stage::image_surface(const std::string& path) {
    auto it = surfaces_.find(path);
    if (it != surfaces_.end()) return it->second;
    SDL_Surface* s = bleed_edges(IMG_Load(path.c_str()));
    // A failed load is stored as nullptr too, so it is not tried again until the entry is dropped.
    // The map owns the surface; callers must not free it.
    surfaces_[path] = s;
    if (s) sizes_[path] = {s->w, s->h};
    return s;
}

SDL_Surface* Stage::kept_surface(const std::string& path) const {
    auto it = surfaces_.find(path);
    return it == surfaces_.end() ? nullptr : it->second;
}

SDL_Surface* Stage::decode_image(const std::string& path) {
    SDL_Surface* s = bleed_edges(IMG_Load(path.c_str()));
    if (s) sizes_[path] = {s->w, s->h};
    return s;
}

std::pair<int, int> Stage::image_size(const std::string& path) {
    auto it = sizes_.find(path);
    if (it != sizes_.end()) return it->second;
    std::pair<int, int> wh{0, 0};
    // A PNG says its size in its first chunk: no need to decode a picture to lay it out.
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char h[24];
        static const unsigned char sig[12] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};
        bool png = std::fread(h, 1, sizeof h, f) == sizeof h && std::memcmp(h, sig, sizeof sig) == 0 &&
                   std::memcmp(h + 12, "IHDR", 4) == 0;
        std::fclose(f);
        if (png) {
            // PNG numbers are big-endian: the bytes 0, 0, 1, 64 give 256 + 64 = 320. Width starts
            // at byte 16, height at byte 20.
            auto be = [&](int i) {
                return (long(h[i]) << 24) | (long(h[i + 1]) << 16) | (long(h[i + 2]) << 8) | h[i + 3];
            };
            long w = be(16), hh = be(20);
            if (w > 0 && hh > 0 && w < (1L << 24) && hh < (1L << 24)) wh = {int(w), int(hh)};
        } else if (SDL_Surface* s = IMG_Load(path.c_str())) {
            wh = {s->w, s->h};
            SDL_FreeSurface(s);
        }
    }
    // Failures are not cached, so a file that arrives later is measured on the next call.
    if (wh.first > 0) sizes_[path] = wh;
    return wh;
}

Stage::ImagePin Stage::pin_image(const std::string& path) {
    auto& w = pins_[path];
    if (auto p = w.lock()) return p;
    // The value is never read; the token exists for its reference count. Holders of one path share
    // it, and the weak pointer expires when the last lets go.
    auto p = std::make_shared<const int>(0);
    w = p;
    return p;
}

bool Stage::image_pinned(const std::string& path) const {
    auto it = pins_.find(path);
    return it != pins_.end() && !it->second.expired();
}

void Stage::release_unpinned_surfaces() {
    for (auto it = surfaces_.begin(); it != surfaces_.end();) {
        if (image_pinned(it->first)) {
            ++it;
            continue;
        }
        // Pointers that image_surface gave out for this path end here, so whoever keeps one must
        // hold a pin. Dropped nullptr entries let a failed load be tried again.
        if (it->second) SDL_FreeSurface(it->second);
        it = surfaces_.erase(it);
    }
    for (auto it = pins_.begin(); it != pins_.end();) it = it->second.expired() ? pins_.erase(it) : std::next(it);
}

void Stage::forget_image(const std::string& path) {
    if (auto it = surfaces_.find(path); it != surfaces_.end()) {
        if (it->second) SDL_FreeSurface(it->second);
        surfaces_.erase(it);
    }
    sizes_.erase(path);
    forgotten_.push_back(path);
    // Keep the list short: a renderer that has not drawn for this long drops everything instead.
    if (forgotten_.size() > 256) {
        // At 257 entries the oldest 128 go and the base rises by 128, so images_forgotten() still
        // counts 128 + 129 = 257.
        forgotten_.erase(forgotten_.begin(), forgotten_.begin() + 128);
        forgotten_base_ += 128;
    }
}

std::vector<std::string> Stage::forgotten_since(uint64_t r) const {
    // r is an earlier images_forgotten() value. With a base of 128, r = 200 starts at index 72; a
    // smaller r than the base gets just the names still kept.
    if (r < forgotten_base_) r = forgotten_base_;
    size_t from = size_t(r - forgotten_base_);
    if (from >= forgotten_.size()) return {};
    return {forgotten_.begin() + long(from), forgotten_.end()};
}

// Needs a runtime that already has its stage; nothing is checked here.
Stage& stage() { return *rt().stage; }

}  // namespace eng
