#include "engine/mask.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "engine/render.hpp"
#include "engine/stage.hpp"

namespace eng {

std::shared_ptr<Mask> new_mask(std::string_view file) {
    std::string path = stage().resolve_image(file);
    if (path.empty()) return nullptr;
    SDL_Surface* src = stage().image_surface(path);
    if (!src) return nullptr;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!s) return nullptr;
    auto m = std::make_shared<Mask>();
    m->file = std::string(file);
    m->resolved = path;
    m->pixel_w = s->w;
    m->pixel_h = s->h;
    bool auto_hd = path.find("-hd.") != std::string::npos && file.find("-hd.") == std::string_view::npos;
    double f = auto_hd ? 0.5 : 1.0;
    m->content_w = s->w * f;
    m->content_h = s->h * f;
    // Grey value times the file's own alpha: a transparent pixel hides like a black one.
    m->coverage.resize(size_t(s->w) * size_t(s->h));
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const uint8_t* p = row + 4 * x;
            int grey = (p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000;
            m->coverage[size_t(y) * size_t(s->w) + size_t(x)] = uint8_t((grey * p[3] + 127) / 255);
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return m;
}

void set_mask(DisplayObject& o, std::shared_ptr<Mask> m) { o.mask = std::move(m); }

void remove_mask(DisplayObject& o) { o.mask.reset(); }

double Mask::sample(double u, double v) const {
    if (content_w <= 0 || content_h <= 0 || coverage.empty()) return 0;
    double px = (u / content_w + 0.5) * pixel_w, py = (v / content_h + 0.5) * pixel_h;
    if (!(px >= 0 && py >= 0 && px < pixel_w && py < pixel_h)) return 0;
    return coverage[size_t(int(py)) * size_t(pixel_w) + size_t(int(px))] / 255.0;
}

namespace {

// Where the mask's image lies in the object's local coordinates.
Affine mask_transform(const DisplayObject& o) {
    return Affine::translate(o.maskX, o.maskY) * Affine::scale(o.maskScaleX, o.maskScaleY);
}

}  // namespace

double mask_coverage(const DisplayObject& o, Point local) {
    if (!o.mask) return 1;
    if (o.maskScaleX == 0 || o.maskScaleY == 0) return 0;
    Point p = mask_transform(o).inverse().apply(local);
    return o.mask->sample(p.x, p.y);
}

// Touches count where the mask shows at least half.
bool mask_allows(const DisplayObject& o, Point local) { return mask_coverage(o, local) >= 0.5; }

namespace {

// Offscreen targets, one per nesting depth, kept per renderer and grown as needed.
struct Target {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
};
std::map<uint64_t, std::vector<Target>>& target_pool() {
    static std::map<uint64_t, std::vector<Target>> pool;
    return pool;
}

SDL_Texture* target_for(Renderer& r, int depth, int w, int h, int& tw, int& th) {
    auto& v = target_pool()[r.id()];
    if (int(v.size()) <= depth) v.resize(size_t(depth) + 1);
    Target& t = v[size_t(depth)];
    if (!t.tex || t.w < w || t.h < h) {
        // Rounded up, so that a mask moving along the screen's edge does not remake it every frame.
        int nw = std::max(t.w, (w + 63) / 64 * 64), nh = std::max(t.h, (h + 63) / 64 * 64);
        if (t.tex) SDL_DestroyTexture(t.tex);
        t.tex = SDL_CreateTexture(r.sdl(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, nw, nh);
        t.w = t.tex ? nw : 0;
        t.h = t.tex ? nh : 0;
        // The target lands on whole pixels: nearest sampling copies it exactly.
        if (t.tex) SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeNearest);
    }
    tw = t.w;
    th = t.h;
    return t.tex;
}

// The mask as a white texture whose alpha is the mask's coverage.
SDL_Texture* mask_texture(Renderer& r, const Mask& m) {
    std::string key = "mask:" + m.resolved;
    if (SDL_Texture* t = r.find_texture(key)) return t;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, m.pixel_w, m.pixel_h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_LockSurface(s);
    for (int y = 0; y < m.pixel_h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        for (int x = 0; x < m.pixel_w; ++x) {
            uint8_t* p = row + 4 * x;
            p[0] = p[1] = p[2] = 255;
            p[3] = m.coverage[size_t(y) * size_t(m.pixel_w) + size_t(x)];
        }
    }
    SDL_UnlockSurface(s);
    SDL_Texture* t = r.texture_from_surface(key, s);
    SDL_FreeSurface(s);
    return t;
}

// dst = dst * mask coverage, colour and alpha: the target holds premultiplied colour.
SDL_BlendMode multiply_by_mask() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// Premultiplied "over": what straight-alpha blending drew onto a cleared target is premultiplied.
SDL_BlendMode premultiplied_over() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

SDL_Vertex vertex(Point p, float u, float v) {
    return SDL_Vertex{SDL_FPoint{float(p.x), float(p.y)}, SDL_Color{255, 255, 255, 255}, SDL_FPoint{u, v}};
}

// A convex polygon cut to an axis-aligned rectangle (x0, y0, x1, y1).
std::vector<Point> clip_to_rect(std::vector<Point> poly, const std::array<int, 4>& r) {
    auto cut = [&](auto inside, auto cross) {
        std::vector<Point> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            Point a = poly[i], b = poly[(i + 1) % poly.size()];
            bool ia = inside(a), ib = inside(b);
            if (ia) out.push_back(a);
            if (ia != ib) out.push_back(cross(a, b));
        }
        poly = std::move(out);
    };
    auto at_x = [](double x) {
        return [x](Point a, Point b) { return Point{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    auto at_y = [](double y) {
        return [y](Point a, Point b) { return Point{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    cut([&](Point p) { return p.x >= r[0]; }, at_x(r[0]));
    cut([&](Point p) { return p.x <= r[2]; }, at_x(r[2]));
    cut([&](Point p) { return p.y >= r[1]; }, at_y(r[1]));
    cut([&](Point p) { return p.y <= r[3]; }, at_y(r[3]));
    return poly;
}

}  // namespace

void draw_masked(Renderer& r, const DisplayObject& o, const Affine& m, float alpha) {
    const Mask& mk = *o.mask;
    if (mk.coverage.empty() || o.maskScaleX == 0 || o.maskScaleY == 0) return;
    // The mask's corners on the current target; nothing of the object shows outside them.
    Affine mm = m * mask_transform(o);
    double hw = mk.content_w / 2, hh = mk.content_h / 2;
    const Point local[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    Point q[4];
    Bounds px;
    for (int i = 0; i < 4; ++i) px.add(q[i] = mm.apply(local[i]));
    std::array<int, 4> rect{int(std::floor(px.xMin)), int(std::floor(px.yMin)), int(std::ceil(px.xMax)),
                            int(std::ceil(px.yMax))};
    std::array<int, 4> clip{0, 0, r.target_w, r.target_h};
    std::array<int, 4> c;
    if (r.current_clip(c))
        clip = {std::max(clip[0], c[0]), std::max(clip[1], c[1]), std::min(clip[2], c[2]), std::min(clip[3], c[3])};
    rect = {std::max(rect[0], clip[0]), std::max(rect[1], clip[1]), std::min(rect[2], clip[2]),
            std::min(rect[3], clip[3])};
    int w = rect[2] - rect[0], h = rect[3] - rect[1];
    if (w <= 0 || h <= 0) return;

    // A mask inside a masked drawing being recorded cannot be recorded: the outer one is drawn
    // directly instead, and this one with it.
    if (r.recording()) {
        r.cannot_record();
        return;
    }
    SDL_Texture* mask_tex = mask_texture(r, mk);
    if (!mask_tex) return;
    Affine off = Affine::translate(-rect[0], -rect[1]) * m;
    auto content = [&] {
        if (!(o.paint && o.kind() == DisplayObject::Kind::Image && r.draw_paint(o, off, alpha))) o.draw(r, off, alpha);
    };
    Affine mo = Affine::translate(-rect[0], -rect[1]) * mm;
    SDL_Vertex mv[4] = {vertex(mo.apply(local[0]), 0, 0), vertex(mo.apply(local[1]), 1, 0),
                        vertex(mo.apply(local[2]), 1, 1), vertex(mo.apply(local[3]), 0, 1)};
    // The content drawn into the used corner of t, then multiplied by the mask.
    auto pass = [&](SDL_Texture* t, int tw, int th, const std::function<void()>& draw) {
        SDL_Renderer* sdl = r.sdl();
        r.begin_offscreen(t, w, h);
        // Only the used corner of the target needs clearing; one pixel more keeps the edge clean.
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
        SDL_Rect used{0, 0, std::min(w + 1, tw), std::min(h + 1, th)};
        SDL_RenderFillRect(sdl, &used);
        draw();
        static const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_SetTextureBlendMode(mask_tex, multiply_by_mask());
        SDL_RenderGeometry(sdl, mask_tex, mv, 4, idx, 6);
        r.end_offscreen();
    };

    SDL_Texture* target = nullptr;
    int tw = 0, th = 0;
    if (r.cache_masked) {
        Renderer::MaskedDrawing d;
        r.begin_recording(d.ops, w, h);
        content();
        if (r.end_recording()) {
            d.rect = rect;
            d.mask = mask_tex;
            d.mask_quad.assign(reinterpret_cast<const unsigned char*>(mv),
                               reinterpret_cast<const unsigned char*>(mv + 4));
            d.token = r.cache_token();
            Renderer::MaskedEntry& e = r.note_masked(o, std::move(d));
            if (e.valid) {
                r.count_pass(true);
                target = e.tex;
                tw = e.tw;
                th = e.th;
            } else {
                // Drawn the same twice in a row: likely to stay so, and worth a target of its own.
                SDL_Texture* t = e.same_as_before ? r.masked_target(e, w, h) : nullptr;
                if (t) {
                    tw = e.tw;
                    th = e.th;
                } else {
                    t = target_for(r, r.offscreen_depth(), w, h, tw, th);
                }
                if (!t) return;
                r.count_pass(false);
                pass(t, tw, th, [&] { r.replay(e.drawing.ops); });
                e.valid = t == e.tex;
                target = t;
            }
        }
    }
    if (!target) {
        target = target_for(r, r.offscreen_depth(), w, h, tw, th);
        if (!target) return;
        r.count_pass(false);
        pass(target, tw, th, content);
    }

    // Laid on through the mask's own quad, so that nothing outside the mask image comes along
    // (the rest of the rectangle, for a turned mask); cut to the rectangle, since SDL takes no
    // texture coordinates outside 0..1.
    std::vector<Point> poly = clip_to_rect({q[0], q[1], q[2], q[3]}, rect);
    if (poly.size() < 3) return;
    std::vector<SDL_Vertex> cv;
    std::vector<int> cidx;
    for (auto p : poly)
        cv.push_back(vertex(p, float(std::clamp((p.x - rect[0]) / tw, 0.0, 1.0)),
                            float(std::clamp((p.y - rect[1]) / th, 0.0, 1.0))));
    for (int i = 1; i + 1 < int(poly.size()); ++i) cidx.insert(cidx.end(), {0, i, i + 1});
    SDL_SetTextureBlendMode(target, premultiplied_over());
    SDL_RenderGeometry(r.sdl(), target, cv.data(), int(cv.size()), cidx.data(), int(cidx.size()));
}

}  // namespace eng
