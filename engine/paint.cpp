/*
 * Keeps an object's paint settings and turns them into textured triangles. The setters create the
 * Paint on first use and store values for later; Renderer::draw_paint then picks the picture, asks
 * source_texture for it with the effect applied, cuts the box into cells and sends them as one
 * mesh. An effect is computed on the CPU for a combination of file, effect and parameters, then
 * looked up in the renderer's textures. effect_defaults decides which effects exist, so a new one
 * needs an entry there and a branch in apply_effect.
 */
#include "engine/paint.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render.hpp"
#include "engine/stage.hpp"

namespace eng {

Paint& paint_of(DisplayObject& o) {
    if (!o.paint) o.paint = std::make_shared<Paint>();
    return *o.paint;
}

bool set_image_fill(DisplayObject& o, std::string_view file, bool repeat) {
    std::string path = stage().resolve_image(file);
    // Checked before paint_of, so an unreadable file neither creates a Paint nor disturbs an
    // existing fill.
    if (path.empty() || !stage().image_surface(path)) return false;
    Paint& p = paint_of(o);
    p.image = std::string(file);
    p.resolved = path;
    p.pin = stage().pin_image(path);
    p.repeat = repeat;
    return true;
}

bool set_path_offset(DisplayObject& o, std::string_view c, double v) {
    Paint& p = paint_of(o);
    double* f = c == "x1"   ? &p.x1
                : c == "y1" ? &p.y1
                : c == "x2" ? &p.x2
                : c == "y2" ? &p.y2
                : c == "x3" ? &p.x3
                : c == "y3" ? &p.y3
                : c == "x4" ? &p.x4
                : c == "y4" ? &p.y4
                            : nullptr;
    if (!f) return false;
    *f = v;
    return true;
}

namespace {

// A nil result means the name is unknown. Effects without parameters must therefore return an
// empty record, which is not nil, or effect_known would reject them.
Value effect_defaults(std::string_view name) {
    if (name == "filter.blurGaussian")
        return Value::record(
            {{"horizontal", Value::record({{"blurSize", 8}})}, {"vertical", Value::record({{"blurSize", 8}})}});
    if (name == "filter.blur") return Value::record();
    if (name == "filter.brightness") return Value::record({{"intensity", 0}});
    if (name == "filter.contrast") return Value::record({{"contrast", 1}});
    if (name == "filter.desaturate") return Value::record({{"intensity", 0.5}});
    if (name == "filter.grayscale" || name == "filter.invert") return Value::record();
    return {};
}

// Keys absent from src keep their value in dst: merging {horizontal = {sigma = 3}} into the
// Gaussian defaults gives horizontal = {blurSize = 8, sigma = 3} and leaves vertical alone. A
// record arriving where dst has a plain value or nothing starts from an empty record.
void merge_into(Value& dst, const Value& src) {
    for (const auto& [k, v] : src.fields()) {
        if (v.is_record()) {
            Value sub = dst.get(k).is_record() ? dst.get(k) : Value::record();
            merge_into(sub, v);
            dst.set(k, sub);
        } else {
            dst.set(k, v);
        }
    }
}

}  // namespace

bool effect_known(std::string_view name) { return !effect_defaults(name).is_nil(); }

bool set_effect(DisplayObject& o, std::string_view name) {
    Paint& p = paint_of(o);
    if (!effect_known(name)) {
        p.effect.clear();
        p.effect_params = {};
        return false;
    }
    p.effect = std::string(name);
    // Starts from the defaults again, even for the effect already set, so parameters have to be
    // merged after this call.
    p.effect_params = effect_defaults(name);
    return true;
}

void merge_effect_params(DisplayObject& o, const Value& params) {
    Paint& p = paint_of(o);
    if (p.effect.empty() || !params.is_record()) return;
    merge_into(p.effect_params, params);
}

void set_effect_param(DisplayObject& o, std::string_view path, Value v) {
    // "a.b.c" = v is the record {a = {b = {c = v}}} merged in.
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        parts.emplace_back(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    Value rec = std::move(v);
    // Wraps from the innermost name outwards: "horizontal.blurSize" = 20 becomes {blurSize = 20},
    // then {horizontal = {blurSize = 20}}. A path without a dot is wrapped once.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        Value r = Value::record();
        r.set(*it, std::move(rec));
        rec = std::move(r);
    }
    merge_effect_params(o, rec);
}

Bounds paint_local_bounds(const DisplayObject& o) {
    Bounds box = o.local_box();
    if (!o.paint || !o.paint->distorted() || box.empty) return box;
    const Paint& p = *o.paint;
    // draw_paint places each point as a weighted mean of these four corners, so their bounding box
    // holds the whole distorted picture.
    Bounds b;
    b.add(Point{box.xMin + p.x1, box.yMin + p.y1});
    b.add(Point{box.xMin + p.x2, box.yMax + p.y2});
    b.add(Point{box.xMax + p.x3, box.yMax + p.y3});
    b.add(Point{box.xMax + p.x4, box.yMin + p.y4});
    return b;
}

// ---------------------------------------------------------------------------------------------
// Effects work on the picture's pixels once; the result is cached as a texture of its own.

namespace {

double param(const Value& params, std::string_view group, std::string_view key, double fallback) {
    const Value& g = group.empty() ? params : params.get(group);
    const Value& v = g.get(key);
    return v.is_number() ? v.as_number() : fallback;
}

// Premultiplied floats, so that blurring a transparent edge brings in no dark colour.
struct Pixels {
    int w = 0, h = 0;
    std::vector<float> px;  // r, g, b, a
};

// A failed conversion returns w = 0, which source_texture takes as failure. RGBA32 fixes the byte
// order to r, g, b, a on any platform, which the indexing below relies on.
Pixels read_pixels(SDL_Surface* src) {
    Pixels p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!s) return p;
    p.w = s->w;
    p.h = s->h;
    p.px.resize(size_t(p.w) * size_t(p.h) * 4);
    SDL_LockSurface(s);
    for (int y = 0; y < p.h; ++y) {
        // Rows are stepped by pitch, as SDL may pad them beyond w * 4 bytes.
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        for (int x = 0; x < p.w; ++x) {
            float a = row[4 * x + 3] / 255.0f;
            float* d = &p.px[(size_t(y) * size_t(p.w) + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c) d[c] = row[4 * x + c] / 255.0f * a;
            d[3] = a;
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return p;
}

// Undoes the premultiplication and rounds to bytes. The caller owns the surface, which is null
// when SDL cannot create it.
SDL_Surface* write_pixels(const Pixels& p) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_LockSurface(s);
    for (int y = 0; y < p.h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        for (int x = 0; x < p.w; ++x) {
            const float* d = &p.px[(size_t(y) * size_t(p.w) + size_t(x)) * 4];
            float a = std::clamp(d[3], 0.0f, 1.0f);
            // A fully transparent pixel has no colour to recover, and its alpha cannot be divided
            // by, so it gets white.
            for (int c = 0; c < 3; ++c)
                row[4 * x + c] = uint8_t(std::clamp(a > 0 ? d[c] / a : 1.0f, 0.0f, 1.0f) * 255.0f + 0.5f);
            row[4 * x + 3] = uint8_t(a * 255.0f + 0.5f);
        }
    }
    SDL_UnlockSurface(s);
    return s;
}

// One pass of a separable Gaussian: apply_effect runs it across and then down, which takes two
// short kernels per pixel instead of a square one. A size_px of 8 gives radius 4, so nine weights,
// and without a sigma a spread of 8 / 6 = 1.33 pixels. A size of 0 or less leaves the pixels as
// they are.
void blur_axis(Pixels& p, double size_px, double sigma_px, bool horizontal) {
    int radius = std::clamp(int(std::ceil(size_px / 2)), 0, 256);
    if (radius == 0) return;
    double sigma = sigma_px > 0 ? sigma_px : std::max(0.5, size_px / 6);
    std::vector<float> k(size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += k[size_t(i + radius)] = float(std::exp(-0.5 * i * i / (sigma * sigma)));
    // The weights must add up to 1, or the blur would change the picture's brightness and opacity.
    for (auto& v : k) v = float(v / sum);
    // Written to a second buffer, since later pixels still need their unblurred neighbours.
    std::vector<float> out(p.px.size());
    int n = horizontal ? p.w : p.h, lines = horizontal ? p.h : p.w;
    for (int l = 0; l < lines; ++l)
        for (int i = 0; i < n; ++i) {
            float acc[4] = {0, 0, 0, 0};
            for (int j = -radius; j <= radius; ++j) {
                // Past either end the edge pixel is repeated, so the border does not fade towards
                // transparent.
                int t = std::clamp(i + j, 0, n - 1);
                size_t idx = horizontal ? (size_t(l) * size_t(p.w) + size_t(t)) : (size_t(t) * size_t(p.w) + size_t(l));
                const float* s = &p.px[idx * 4];
                float kw = k[size_t(j + radius)];
                for (int c = 0; c < 4; ++c) acc[c] += s[c] * kw;
            }
            size_t o = horizontal ? (size_t(l) * size_t(p.w) + size_t(i)) : (size_t(i) * size_t(p.w) + size_t(l));
            for (int c = 0; c < 4; ++c) out[o * 4 + c] = acc[c];
        }
    p.px = std::move(out);
}

// Colour formulas need plain channel values, so each pixel is divided by its alpha, changed,
// clamped and multiplied back. Alpha is untouched, and fully transparent pixels are skipped to
// avoid dividing by zero.
void per_pixel(Pixels& p, const auto& fn) {
    for (size_t i = 0; i < p.px.size(); i += 4) {
        float a = p.px[i + 3];
        if (a <= 0) continue;
        float c[3] = {p.px[i] / a, p.px[i + 1] / a, p.px[i + 2] / a};
        fn(c);
        for (int j = 0; j < 3; ++j) p.px[i + size_t(j)] = std::clamp(c[j], 0.0f, 1.0f) * a;
    }
}

float luma(const float c[3]) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

void apply_effect(Pixels& p, const std::string& name, const Value& params, double px_per_unit) {
    if (name == "filter.blurGaussian") {
        blur_axis(p, param(params, "horizontal", "blurSize", 8) * px_per_unit,
                  param(params, "horizontal", "sigma", 0) * px_per_unit, true);
        blur_axis(p, param(params, "vertical", "blurSize", 8) * px_per_unit,
                  param(params, "vertical", "sigma", 0) * px_per_unit, false);
    } else if (name == "filter.blur") {
        blur_axis(p, 4 * px_per_unit, 0, true);
        blur_axis(p, 4 * px_per_unit, 0, false);
    } else if (name == "filter.brightness") {
        float d = float(param(params, "", "intensity", 0));
        per_pixel(p, [&](float c[3]) {
            for (int j = 0; j < 3; ++j) c[j] += d;
        });
    } else if (name == "filter.contrast") {
        float k = float(param(params, "", "contrast", 1));
        // Scales the distance from mid grey: with k = 2, 0.6 becomes 0.7 and 0.4 becomes 0.3.
        per_pixel(p, [&](float c[3]) {
            for (int j = 0; j < 3; ++j) c[j] = (c[j] - 0.5f) * k + 0.5f;
        });
    } else if (name == "filter.desaturate") {
        float t = float(std::clamp(param(params, "", "intensity", 0.5), 0.0, 1.0));
        per_pixel(p, [&](float c[3]) {
            float l = luma(c);
            for (int j = 0; j < 3; ++j) c[j] += (l - c[j]) * t;
        });
    } else if (name == "filter.grayscale") {
        per_pixel(p, [&](float c[3]) { c[0] = c[1] = c[2] = luma(c); });
    } else if (name == "filter.invert") {
        per_pixel(p, [&](float c[3]) {
            for (int j = 0; j < 3; ++j) c[j] = 1 - c[j];
        });
    }
}

SDL_Texture* source_texture(Renderer& r, const std::string& path, const Paint& p) {
    if (p.effect.empty() || !effect_known(p.effect)) return r.texture_for(path);
    // The parameters are part of the key, so textures made with different settings are not
    // mistaken for each other.
    std::string key = "fx:" + path + "|" + p.effect + "|" + to_json(p.effect_params);
    if (SDL_Texture* t = r.find_texture(key)) return t;
    SDL_Surface* src = stage().image_surface(path);
    if (!src) return nullptr;
    Pixels px = read_pixels(src);
    if (px.w == 0) return nullptr;
    // Effect sizes are in content units; a "-hd" picture has two pixels to the unit.
    apply_effect(px, p.effect, p.effect_params, path.find("-hd.") != std::string::npos ? 2.0 : 1.0);
    SDL_Surface* out = write_pixels(px);
    SDL_Texture* t = r.texture_from_surface(key, out);
    if (out) SDL_FreeSurface(out);
    return t;
}

SDL_Color color_of(Color c, float alpha) {
    auto u8 = [](double v) { return Uint8(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    return SDL_Color{u8(c.r), u8(c.g), u8(c.b), u8(c.a * alpha)};
}

// Cut positions along one side, 0..1: the tile seams of a repeating fill (or the picture's ends
// for a stretched one), plus even steps for a
// distortion (so the picture bends smoothly instead of folding along one diagonal).
std::vector<double> cuts(bool repeat, double scale, double offset, bool distorted) {
    std::vector<double> c{0, 1};
    if (!repeat) {
        // Where the picture ends: beyond, its edge pixels carry on.
        c.push_back(offset);
        c.push_back(offset + scale);
    } else if (scale > 0) {
        // First and last seam within the side: scale 0.25 with offset 0.1 gives k from 0 to 3, so
        // cuts at 0.1, 0.35, 0.6 and 0.85. A span of 1024 steps or more adds no seams, which
        // bounds the mesh.
        double k0 = std::ceil((0 - offset) / scale), k1 = std::floor((1 - offset) / scale);
        if (k1 - k0 < 1024)
            for (double k = k0; k <= k1; ++k) c.push_back(offset + k * scale);
    }
    if (distorted)
        for (int i = 1; i < 8; ++i) c.push_back(i / 8.0);
    std::sort(c.begin(), c.end());
    std::vector<double> out;
    // Drops cuts outside the side and near duplicates, which would make cells without width.
    for (double v : c)
        if (v >= 0 && v <= 1 && (out.empty() || v - out.back() > 1e-9)) out.push_back(v);
    return out;
}

}  // namespace

// False means nothing was drawn and the paint changes nothing here. True means the object is dealt
// with, even when nothing shows because its box is empty or no texture could be had.
bool Renderer::draw_paint(const DisplayObject& o, const Affine& m, float alpha) {
    if (!o.paint) return false;
    const Paint& p = *o.paint;
    std::string src = p.resolved;
    if (src.empty() && o.kind() == DisplayObject::Kind::Image) src = static_cast<const ImageObject&>(o).resolved;
    Bounds box = o.local_box();
    if (box.empty) return true;
    const Point tl{box.xMin + p.x1, box.yMin + p.y1}, bl{box.xMin + p.x2, box.yMax + p.y2},
        br{box.xMax + p.x3, box.yMax + p.y3}, tr{box.xMax + p.x4, box.yMin + p.y4};
    // Takes fractions of the box to a point: along the moved top and bottom edges, then between
    // the two, then through m. (0.5, 0.5) lands on the mean of the four corners.
    auto at = [&](double u, double v) {
        Point top{tl.x + (tr.x - tl.x) * u, tl.y + (tr.y - tl.y) * u};
        Point bot{bl.x + (br.x - bl.x) * u, bl.y + (br.y - bl.y) * u};
        return m.apply({top.x + (bot.x - top.x) * v, top.y + (bot.y - top.y) * v});
    };

    if (src.empty()) {
        // A flat colour: only a distortion changes how it is drawn.
        if (!p.distorted()) return false;
        std::vector<Point> tri{at(0, 0), at(1, 0), at(1, 1), at(0, 0), at(1, 1), at(0, 1)};
        fill_triangles(tri, o.fill, alpha, o.blendMode);
        return true;
    }
    SDL_Texture* t = source_texture(*this, src, p);
    if (!t) return true;

    bool dist = p.distorted();
    auto us = cuts(p.repeat, p.scaleX, p.x, dist), vs = cuts(p.repeat, p.scaleY, p.y, dist);
    auto tex = [&](double s, double mid, double scale, double offset) {
        // SDL takes texture coordinates in 0..1 only.
        double t = scale != 0 ? (s - offset) / scale : 0;
        // The tile number comes from the cell's middle, because s itself lies on a seam. With
        // scale 0.25 and offset 0, the cell from 0.25 to 0.5 has its middle at 1.5 tiles, so 1 is
        // subtracted at both ends and they get 0 and 1; flooring each end separately would give 0
        // and 0.
        if (p.repeat) t -= std::floor(scale != 0 ? (mid - offset) / scale : 0);
        // For a stretched picture this clamp is what carries the edge pixels on beyond its ends.
        return std::clamp(t, 0.0, 1.0);
    };
    SDL_Color c = color_of(o.fill, alpha);
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    v.reserve((us.size() - 1) * (vs.size() - 1) * 4);
    for (size_t j = 0; j + 1 < vs.size(); ++j)
        for (size_t i = 0; i + 1 < us.size(); ++i) {
            double u0 = us[i], u1 = us[i + 1], v0 = vs[j], v1 = vs[j + 1];
            double um = (u0 + u1) / 2, vm = (v0 + v1) / 2;
            float tu0 = float(tex(u0, um, p.scaleX, p.x)), tu1 = float(tex(u1, um, p.scaleX, p.x));
            float tv0 = float(tex(v0, vm, p.scaleY, p.y)), tv1 = float(tex(v1, vm, p.scaleY, p.y));
            // Cells do not share vertices: on a seam the same point needs coordinate 1 for one
            // tile and 0 for the next.
            int b = int(v.size());
            auto put = [&](double u, double vv, float tu, float tv) {
                Point q = at(u, vv);
                v.push_back(SDL_Vertex{SDL_FPoint{float(q.x), float(q.y)}, c, SDL_FPoint{tu, tv}});
            };
            put(u0, v0, tu0, tv0);
            put(u1, v0, tu1, tv0);
            put(u1, v1, tu1, tv1);
            put(u0, v1, tu0, tv1);
            idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
    geometry(t, sdl_blend_mode(o.blendMode), v.data(), int(v.size()), idx.data(), int(idx.size()));
    return true;
}

}  // namespace eng
