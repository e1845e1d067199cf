/*
 * Draws a stage's display tree through SDL as pixel-space triangles. render() prepares the frame,
 * looks for an opaque object covering the target, then walks the tree with draw_object(); the
 * draw_* primitives meet in geometry(). While a recording is open, geometry() and apply_clip()
 * append to a list in place of drawing, and replay() plays such a list later. Cached textures are
 * stamped with the frame number, and drop() changes token_, which marks pointers kept on objects
 * as stale. Offscreen drawing and recording share one stack, so their begin and end calls must
 * nest.
 */
#include "engine/render.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>

#include "engine/stage.hpp"

namespace eng {

std::pair<int, int> surface_size(SDL_Surface* s) { return s ? std::pair{s->w, s->h} : std::pair{0, 0}; }

namespace {

SDL_BlendMode sdl_blend(Blend b) {
    switch (b) {
        case Blend::Add:
            return SDL_BLENDMODE_ADD;
        case Blend::Multiply:
            return SDL_BLENDMODE_MUL;
        case Blend::Screen:
            // Colour becomes src * srcAlpha + dst * (1 - src), and the target's own alpha is kept.
            // At full alpha, 0.5 over 0.5 gives 0.5 + 0.25 = 0.75.
            return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                              SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                              SDL_BLENDOPERATION_ADD);
        default:
            return SDL_BLENDMODE_BLEND;
    }
}

SDL_Color to_sdl(Color c, float alpha) {
    // Clamping first keeps the cast in range, and adding 0.5 rounds to nearest: 0.5 becomes 128,
    // and 0.999 becomes 255.
    auto u8 = [](double v) { return Uint8(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    return SDL_Color{u8(c.r), u8(c.g), u8(c.b), u8(c.a * alpha)};
}

SDL_Vertex vtx(Point p, SDL_Color c, float u = 0, float v = 0) {
    return SDL_Vertex{SDL_FPoint{float(p.x), float(p.y)}, c, SDL_FPoint{u, v}};
}

// Pixels per local unit along the object's axes, to choose how finely to cut curves.
double pixel_scale(const Affine& m) {
    // The longer axis wins, so a shape scaled by 2 one way and 3 the other is cut finely enough
    // for the 3.
    return std::max(std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d));
}

// A radius of 2 px gives 9, raised to 12; 10 px gives 16; 200 px gives 168, held to 96.
int segments_for(double radius_px) { return std::clamp(int(radius_px * 0.8) + 8, 12, 96); }

// Twice the signed area of the triangle o, a, b: the sign tells which way the path turns at a, and
// 0 means the three lie on one line.
double cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Ear clipping, for the few concave polygons the art asks for.
std::vector<Point> triangulate(const std::vector<Point>& in) {
    std::vector<Point> out;
    // Fewer than three corners give an empty list, which fill_triangles() ignores.
    if (in.size() < 3) return out;
    std::vector<Point> p = in;
    double area = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        // Shoelace sum, twice the signed area: the corners (0,0), (1,0), (1,1), (0,1) add up to 2,
        // and the reverse order to -2.
        area += a.x * b.y - b.x * a.y;
    }
    // With the area made positive, a corner that bulges outward has cross > 0 whichever way the
    // input, or a mirroring transform, ran.
    if (area < 0) std::reverse(p.begin(), p.end());
    size_t guard = 0;
    // Each round cuts one corner off, so a pentagon takes two rounds and leaves one triangle for
    // the fan below.
    while (p.size() > 3 && guard++ < 10000) {
        bool cut = false;
        for (size_t i = 0; i < p.size(); ++i) {
            Point a = p[(i + p.size() - 1) % p.size()], b = p[i], c = p[(i + 1) % p.size()];
            // A reflex or straight corner cannot be an ear.
            if (cross(a, b, c) <= 0) continue;
            bool inside = false;
            for (size_t j = 0; j < p.size() && !inside; ++j) {
                const Point& q = p[j];
                if (&q == &p[i] || j == (i + 1) % p.size() || j == (i + p.size() - 1) % p.size()) continue;
                // Strictly inside is meant: a corner lying just on the ear's edge does not block
                // the cut.
                inside = cross(a, b, q) > 0 && cross(b, c, q) > 0 && cross(c, a, q) > 0;
            }
            if (inside) continue;
            out.insert(out.end(), {a, b, c});
            p.erase(p.begin() + long(i));
            cut = true;
            // The erase has shifted the indices, so the scan starts again from the first corner.
            break;
        }
        if (!cut) break;  // degenerate: fall back to a fan of what is left
    }
    // With three corners left this emits the last triangle; an n-cornered outline yields n - 2 in
    // all.
    for (size_t i = 1; i + 1 < p.size(); ++i) out.insert(out.end(), {p[0], p[i], p[i + 1]});
    return out;
}

}  // namespace

namespace {
// One counter serves all renderers, so no two of them hold the same token. It starts at 1, which
// leaves 0 for a drawing with no token yet.
uint64_t g_next_token = 1;
// The sum of bytes_ over the living renderers: a change to one must be made to the other in the
// same step.
size_t g_all_bytes = 0;

// Whether a picture has no pixel that lets what is beneath show through.
bool surface_opaque(SDL_Surface* s) {
    if (!s) return false;
    // The doubtful cases answer false. That only costs some overdraw, whereas a wrong true would
    // hide what shows through the picture.
    if (SDL_HasColorKey(s)) return false;
    if (!SDL_ISPIXELFORMAT_ALPHA(s->format->format)) return s->format->palette == nullptr;
    if (s->format->format != SDL_PIXELFORMAT_RGBA32) return false;  // bled pictures are RGBA32
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    bool opaque = true;
    const auto* px = static_cast<const Uint8*>(s->pixels);
    for (int y = 0; y < s->h && opaque; ++y) {
        // Rows are stepped by pitch, not by width * 4, as a surface may pad its rows. In RGBA32
        // alpha is the fourth byte on any byte order.
        const Uint8* row = px + size_t(y) * size_t(s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (row[x * 4 + 3] != 255) {
                opaque = false;
                break;
            }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

size_t texture_size(SDL_Texture* t) {
    Uint32 format = 0;
    int w = 0, h = 0;
    // A null texture or a failed query counts as 0 bytes; 512 x 256 at 4 bytes per pixel counts as
    // 524288.
    if (!t || SDL_QueryTexture(t, &format, nullptr, &w, &h) != 0) return 0;
    return size_t(w) * size_t(h) * size_t(SDL_BYTESPERPIXEL(format));
}
}  // namespace

Renderer::Renderer(SDL_Renderer* r) : r_(r) {
    static uint64_t next = 1;
    id_ = next++;
    token_ = g_next_token++;
}

// Frees the textures but not r_ itself. It has to run while the SDL renderer is still alive,
// because destroying that one frees its textures too.
Renderer::~Renderer() {
    for (auto& [o, e] : masked_) drop_masked(e);
    for (auto& [k, t] : textures_)
        if (t.t) SDL_DestroyTexture(t.t);
    // drop_masked() has already taken the masked textures off both totals, so what remains in
    // bytes_ is the textures_ cache.
    g_all_bytes -= bytes_;
}

size_t Renderer::all_texture_bytes() { return g_all_bytes; }

Renderer::Tex Renderer::make_tex(SDL_Surface* s, bool picture) {
    Tex x;
    x.picture = picture;
    x.used = frame_;
    x.t = s ? SDL_CreateTextureFromSurface(r_, s) : nullptr;
    // The empty entry is cached by the callers all the same, so a picture that fails to load is
    // not decoded again on each draw while the entry stays.
    if (!x.t) return x;
    SDL_SetTextureScaleMode(x.t, SDL_ScaleModeLinear);
    x.bytes = texture_size(x.t);
    x.opaque = picture && surface_opaque(s);
    bytes_ += x.bytes;
    g_all_bytes += x.bytes;
    return x;
}

// Takes the bytes off both totals before the entry goes. The iterator is dead afterwards, so a
// loop must take std::next first.
void Renderer::drop(std::map<std::string, Tex>::iterator it) {
    if (it->second.t) SDL_DestroyTexture(it->second.t);
    bytes_ -= it->second.bytes;
    g_all_bytes -= it->second.bytes;
    textures_.erase(it);
    token_ = g_next_token++;  // pointers kept on objects may name the texture just destroyed
}

void Renderer::release_unused() {
    size_t before = bytes_;
    for (auto it = textures_.begin(); it != textures_.end();) {
        auto next = std::next(it);
        // In frame 30 a picture last asked for in frame 29 stays and one from frame 28 may go.
        // Textures made from a caller's surface are not pictures and are left alone.
        if (it->second.picture && it->second.used + 1 < frame_ && !stage().image_pinned(it->first)) drop(it);
        it = next;
    }
    stage().release_unpinned_surfaces();
    // A scene's pictures went: hand their pages back, or the process keeps its size from the
    // largest scene so far in the allocators' free lists (the GL driver's among them).
    if (bytes_ < before) malloc_trim(0);
}

// Textures of a file that was replaced or deleted since the last frame go, with those derived
// from it (masks, effects); drop() makes objects look their textures up again.
void Renderer::drop_forgotten(const Stage& s) {
    if (s.images_forgotten() == forgotten_seen_) return;
    // When the count grew by more than the paths listed, the list is incomplete. Seen 4, now 9,
    // with 3 paths listed: 5 > 3, so all picture textures go, as the changed ones cannot be told
    // apart.
    bool lost = s.images_forgotten() - forgotten_seen_ > s.forgotten_since(forgotten_seen_).size();
    std::vector<std::string> paths = s.forgotten_since(forgotten_seen_);
    for (auto it = textures_.begin(); it != textures_.end();) {
        auto next = std::next(it);
        const std::string& k = it->first;
        bool derived = lost && it->second.picture;
        // The bar closes the path in an effect key: a.png matches "fx:a.png|..." but not
        // "fx:a.png2|...".
        for (const std::string& path : paths)
            if (k == path || k == "mask:" + path || k.rfind("fx:" + path + "|", 0) == 0) derived = true;
        if (derived) drop(it);
        it = next;
    }
    forgotten_seen_ = s.images_forgotten();
}

void Renderer::render(const Stage& s) {
    // Comes before the occluder search and the walk, since both look textures up and would meet
    // the old ones.
    drop_forgotten(s);
    const Metrics& mt = s.metrics();
    target_w = mt.pixel_w;
    target_h = mt.pixel_h;
    // The frame number moves on before the sweeps, so "used + 1 < frame_" there means not used in
    // the previous frame.
    if (++frame_ % kSweepFrames == 0) release_unused();
    sweep_masked();
    passes_ = reused_ = 0;
    clips_.clear();
    SDL_RenderSetClipRect(r_, nullptr);
    // The whole screen is visible content: clearing with the background colour paints it in one go.
    SDL_Color bg = to_sdl(s.background, 1);
    SDL_SetRenderDrawColor(r_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(r_);
    // Content to pixels: the engine's own origin sits at the screen's top-left corner.
    Affine base = Affine::scale(mt.scale, mt.scale) * Affine::translate(-mt.origin_x, -mt.origin_y);
    // These point into the tree and hold for this frame only, as objects may be deleted before the
    // next one.
    occluder_ = nullptr;
    occluder_path_.clear();
    covered_ = 0;
    if (skip_covered) {
        std::vector<const DisplayObject*> path;
        const auto& kids = s.children();
        // Later children are drawn on top, so going backwards makes the first hit the topmost.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (find_occluder(**it, base, 1.0f, path)) break;
    }
    skipping_ = occluder_ != nullptr;
    for (const auto& c : s.children()) draw_object(*c, base, 1.0f);
    skipping_ = false;
}

// Whether the box under m holds every pixel centre of the target (and so of any clip).
bool Renderer::covers_target(const Affine& m, const Bounds& box) const {
    if (box.empty) return false;
    const Point q[4] = {m.apply({box.xMin, box.yMin}), m.apply({box.xMax, box.yMin}), m.apply({box.xMax, box.yMax}),
                        m.apply({box.xMin, box.yMax})};
    // The outermost pixel centres, half a pixel in from the edges (a little less, for rounding).
    const double in = 0.4;
    // For a 1920 x 1080 target the points run from (0.4, 0.4) to (1919.6, 1079.6). The mapped box
    // is convex, so holding these four corners means holding all that lies between them.
    const Point t[4] = {{in, in}, {target_w - in, in}, {target_w - in, target_h - in}, {in, target_h - in}};
    double turn = 0;
    for (int i = 0; i < 4; ++i) {
        const Point &a = q[i], &b = q[(i + 1) % 4];
        turn += a.x * b.y - b.x * a.y;
    }
    // A box squashed to a line has no area and covers nothing.
    if (std::abs(turn) < 1e-9) return false;
    for (const Point& p : t)
        for (int i = 0; i < 4; ++i) {
            const Point &a = q[i], &b = q[(i + 1) % 4];
            double side = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            // A mirrored box runs the other way round, so its sides are negated and the same test
            // serves both.
            if ((turn > 0 ? side : -side) < 0) return false;
        }
    return true;
}

// The topmost object that paints every pixel of the target with full opacity, searched from the
// top down. Only plain groups and containers are entered (others draw in their own way), and a
// masked object is drawn offscreen, so none is entered.
bool Renderer::find_occluder(const DisplayObject& o, const Affine& parent_m, float parent_alpha,
                             std::vector<const DisplayObject*>& path) {
    // These exits must agree with draw_object(): an occluder picked here but not drawn there would
    // leave a hole where the objects beneath were skipped.
    if (!o.isVisible || o.mask) return false;
    float a = parent_alpha * float(o.alpha);
    if (a <= 0.0f) return false;
    Affine m = parent_m * o.local_transform();
    using K = DisplayObject::Kind;
    K k = o.kind();
    if (k == K::Group || k == K::Container) {
        // A clip that leaves part of the target out keeps anything inside from covering it.
        if (k == K::Container && !covers_target(m, o.local_box())) return false;
        const auto& g = static_cast<const Group&>(o);
        Affine cm = m * g.child_offset();
        // The path holds the parents of the object being examined. It is popped only on failure,
        // since on success a copy is already in occluder_path_.
        path.push_back(&o);
        const auto& kids = g.children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (find_occluder(**it, cm, a, path)) return true;
        path.pop_back();
        return false;
    }
    // Judged on the byte SDL will receive: an alpha of 0.999 rounds to 255 and counts as opaque,
    // 0.99 gives 252 and does not.
    if (o.paint || o.blendMode != Blend::Normal || to_sdl(o.fill, a).a != 255) return false;
    if (k == K::Image) {
        const auto& img = static_cast<const ImageObject&>(o);
        if (!covers_target(m, img.local_box())) return false;
        // texture_for() has to run first, as texture_opaque() only reads the cache and answers
        // false for a picture not yet loaded.
        if (!texture_for(img.resolved) || !texture_opaque(img.resolved)) return false;
    } else if (k == K::Rect) {
        if (!covers_target(m, o.local_box())) return false;
    } else {
        return false;
    }
    occluder_ = &o;
    occluder_path_ = path;
    return true;
}

void Renderer::draw_object(const DisplayObject& o, const Affine& parent_m, float parent_alpha) {
    if (skipping_) {
        // Reaching the occluder ends the skipping, so it and what comes after are drawn. Its
        // parents are let through, or the walk would not get to it.
        if (&o == occluder_) {
            skipping_ = false;
        } else if (std::find(occluder_path_.begin(), occluder_path_.end(), &o) == occluder_path_.end()) {
            // A skipped group counts as one, because its children are not visited.
            ++covered_;
            return;
        }
    }
    if (!o.isVisible) return;
    float a = parent_alpha * float(o.alpha);
    if (a <= 0.0f) return;
    Affine m = parent_m * o.local_transform();
    // The mask comes first, so a masked object goes to draw_masked() even when it has a paint. An
    // image whose paint answers false falls through to its plain drawing.
    if (o.mask)
        draw_masked(*this, o, m, a);
    else if (o.paint && o.kind() == DisplayObject::Kind::Image && draw_paint(o, m, a))
        return;
    else
        o.draw(*this, m, a);
}

SDL_Texture* Renderer::texture_for(const std::string& path) {
    auto it = textures_.find(path);
    if (it != textures_.end()) {
        // The stamp is what keeps a picture in use from release_unused().
        it->second.used = frame_;
        return it->second.t;
    }
    // Pixels a reader keeps are uploaded from its copy; any other picture is decoded for the
    // upload alone and its pixels go at once.
    Tex x;
    if (SDL_Surface* kept = stage().kept_surface(path)) {
        x = make_tex(kept, true);
    } else {
        SDL_Surface* s = stage().decode_image(path);
        x = make_tex(s, true);
        // Only the surface decoded here is freed; a kept one remains the stage's.
        if (s) SDL_FreeSurface(s);
    }
    textures_[path] = x;
    return x.t;
}

bool Renderer::texture_opaque(const std::string& path) const {
    auto it = textures_.find(path);
    return it != textures_.end() && it->second.opaque;
}

SDL_Texture* Renderer::texture_from_surface(const std::string& key, SDL_Surface* s) {
    auto it = textures_.find(key);
    // A hit ignores s, so new pixels under an old key show only after forget_texture().
    if (it != textures_.end()) return it->second.t;
    Tex x = make_tex(s, false);
    textures_[key] = x;
    return x.t;
}

SDL_Texture* Renderer::find_texture(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second.t;
}

void Renderer::begin_offscreen(SDL_Texture* t, int w, int h) {
    // The whole clip stack moves aside, since its rectangles are in the outer target's pixels and
    // mean nothing in t.
    offscreen_.push_back({SDL_GetRenderTarget(r_), target_w, target_h, std::move(clips_)});
    clips_.clear();
    SDL_SetRenderTarget(r_, t);
    target_w = w;
    target_h = h;
    apply_clip();
}

void Renderer::end_offscreen() {
    if (offscreen_.empty()) return;
    Offscreen o = std::move(offscreen_.back());
    offscreen_.pop_back();
    // Switching targets resets SDL's clip, so ours goes back on after the switch.
    SDL_SetRenderTarget(r_, o.target);
    target_w = o.w;
    target_h = o.h;
    clips_ = std::move(o.clips);
    apply_clip();
}

bool Renderer::current_clip(std::array<int, 4>& out) const {
    if (clips_.empty()) return false;
    out = clips_.back().second;
    return true;
}

int sdl_blend_mode(Blend b) { return int(sdl_blend(b)); }

void Renderer::forget_texture(const std::string& key) {
    auto it = textures_.find(key);
    if (it != textures_.end()) drop(it);
}

void Renderer::draw_image(const std::string& path, const Affine& m, const Bounds& box, Color tint, float alpha,
                          Blend b) {
    static const float uv[4] = {0, 0, 1, 1};
    if (SDL_Texture* t = texture_for(path)) draw_texture(t, m, box, uv, tint, alpha, b);
}

void Renderer::draw_image_cached(const ImageObject& img, const Affine& m, float alpha) {
    static const float uv[4] = {0, 0, 1, 1};
    // While the token holds, the map lookup is skipped. A null result is kept too, so a picture
    // that failed is asked for again only once the token changes.
    if (img.texture_owner != token_) {
        img.texture = texture_for(img.resolved);
        img.texture_owner = token_;
    }
    if (img.texture)
        draw_texture(static_cast<SDL_Texture*>(img.texture), m, img.local_box(), uv, img.fill, alpha, img.blendMode);
}

void Renderer::draw_texture(SDL_Texture* t, const Affine& m, const Bounds& box, const float uv[4], Color tint,
                            float alpha, Blend b) {
    if (box.empty) return;
    SDL_Color c = to_sdl(tint, alpha);
    SDL_Vertex v[4] = {
        vtx(m.apply({box.xMin, box.yMin}), c, uv[0], uv[1]), vtx(m.apply({box.xMax, box.yMin}), c, uv[2], uv[1]),
        vtx(m.apply({box.xMax, box.yMax}), c, uv[2], uv[3]), vtx(m.apply({box.xMin, box.yMax}), c, uv[0], uv[3])};
    // The corners run round the box, so the two triangles share the diagonal from corner 0 to
    // corner 2.
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    geometry(t, int(sdl_blend(b)), v, 4, idx, 6);
}

void Renderer::fill_triangles(const std::vector<Point>& tri, Color col, float alpha, Blend b) {
    if (tri.size() < 3) return;
    SDL_Color c = to_sdl(col, alpha);
    if (c.a == 0) return;
    std::vector<SDL_Vertex> v;
    v.reserve(tri.size());
    for (auto p : tri) v.push_back(vtx(p, c));
    geometry(nullptr, int(sdl_blend(b)), v.data(), int(v.size()), nullptr, 0);
}

void Renderer::geometry(SDL_Texture* t, int blend, const SDL_Vertex* v, int nv, const int* idx, int ni) {
    if (recording_) {
        DrawOp op;
        op.tex = t;
        op.blend = blend;
        // The vertices are copied, so the caller's array may go at once, and two drawings can be
        // compared byte by byte. The texture is kept as a bare pointer, good only while it lives.
        op.verts.assign(reinterpret_cast<const unsigned char*>(v), reinterpret_cast<const unsigned char*>(v + nv));
        if (idx) op.idx.assign(idx, idx + ni);
        recording_->push_back(std::move(op));
        return;
    }
    const auto mode = SDL_BlendMode(blend);
    if (t) {
        SDL_BlendMode cur;
        // The blend mode is state of the texture, shared by all its draws, so it is checked each
        // time and set only when it differs.
        if (SDL_GetTextureBlendMode(t, &cur) != 0 || cur != mode) SDL_SetTextureBlendMode(t, mode);
    } else {
        SDL_SetRenderDrawBlendMode(r_, mode);
    }
    SDL_RenderGeometry(r_, t, v, nv, idx, idx ? ni : 0);
}

void Renderer::begin_recording(std::vector<DrawOp>& ops, int w, int h) {
    // SDL's target and clip stay untouched, so null is stored as the target. Close this with
    // end_recording(): end_offscreen() would take the null for the default target.
    offscreen_.push_back({nullptr, target_w, target_h, std::move(clips_)});
    clips_.clear();
    target_w = w;
    target_h = h;
    recording_ = &ops;
    unrecordable_ = false;
}

bool Renderer::end_recording() {
    if (!recording_ || offscreen_.empty()) return false;
    Offscreen o = std::move(offscreen_.back());
    offscreen_.pop_back();
    target_w = o.w;
    target_h = o.h;
    clips_ = std::move(o.clips);
    // No clip needs putting back on SDL, since apply_clip() only wrote to the list while
    // recording.
    recording_ = nullptr;
    return !unrecordable_;
}

void Renderer::replay(const std::vector<DrawOp>& ops) {
    for (const DrawOp& op : ops) {
        if (op.kind == DrawOp::Geometry) {
            geometry(op.tex, op.blend, reinterpret_cast<const SDL_Vertex*>(op.verts.data()),
                     int(op.verts.size() / sizeof(SDL_Vertex)), op.idx.empty() ? nullptr : op.idx.data(),
                     int(op.idx.size()));
        } else if (op.kind == DrawOp::Clip) {
            SDL_Rect rect{op.clip[0], op.clip[1], op.clip[2], op.clip[3]};
            // Goes straight to SDL and leaves clips_ as it is, so the two may differ after a
            // replay until apply_clip() runs, as it does in end_offscreen().
            SDL_RenderSetClipRect(r_, &rect);
        } else {
            SDL_RenderSetClipRect(r_, nullptr);
        }
    }
}

Renderer::MaskedEntry& Renderer::note_masked(const DisplayObject& o, MaskedDrawing&& d) {
    // Keyed by address. A new object at a deleted one's address is told apart by its drawing,
    // which is compared in full.
    auto [it, fresh] = masked_.try_emplace(&o);
    MaskedEntry& e = it->second;
    e.same_as_before = !fresh && e.drawing == d;
    // A changed drawing makes the kept pixels stale, but the texture stays so masked_target() can
    // use it again.
    if (!e.same_as_before) {
        e.valid = false;
        e.drawing = std::move(d);
    }
    e.used = frame_;
    return e;
}

SDL_Texture* Renderer::masked_target(MaskedEntry& e, int w, int h) {
    if (e.tex && e.tw >= w && e.th >= h) return e.tex;
    drop_masked(e);
    // Sized as the shared offscreen targets are, rounded up.
    int tw = (w + 63) / 64 * 64, th = (h + 63) / 64 * 64;
    // A 100 x 30 drawing gets 128 x 64, so small changes of size need no new texture.
    e.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, tw, th);
    if (!e.tex) return nullptr;
    SDL_SetTextureScaleMode(e.tex, SDL_ScaleModeNearest);
    e.tw = tw;
    e.th = th;
    e.bytes = texture_size(e.tex);
    bytes_ += e.bytes;
    g_all_bytes += e.bytes;
    return e.tex;
}

void Renderer::drop_masked(MaskedEntry& e) {
    if (e.tex) SDL_DestroyTexture(e.tex);
    // Taken off before bytes is zeroed; a second call then subtracts 0 and changes nothing.
    bytes_ -= e.bytes;
    g_all_bytes -= e.bytes;
    e.tex = nullptr;
    e.tw = e.th = 0;
    e.bytes = 0;
    e.valid = false;
}

// A masked object not drawn in the last frame gives its kept drawing up.
void Renderer::sweep_masked() {
    for (auto it = masked_.begin(); it != masked_.end();) {
        // An entry used in frame 9 survives the sweep of frame 10 and goes in frame 11 if frame 10
        // did not use it.
        if (it->second.used + 1 < frame_) {
            drop_masked(it->second);
            it = masked_.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {

std::vector<Point> rounded_outline(const Bounds& box, double radius, int seg) {
    std::vector<Point> pts;
    // The radius is held to half the shorter side, so the corner arcs cannot overlap: 15 on a 40 x
    // 20 box becomes 10.
    double r = std::min({radius, box.width() / 2, box.height() / 2});
    if (r <= 0) return {{box.xMin, box.yMin}, {box.xMax, box.yMin}, {box.xMax, box.yMax}, {box.xMin, box.yMax}};
    const Point centres[4] = {{box.xMax - r, box.yMin + r},
                              {box.xMax - r, box.yMax - r},
                              {box.xMin + r, box.yMax - r},
                              {box.xMin + r, box.yMin + r}};
    for (int k = 0; k < 4; ++k) {
        // Each corner takes a quarter turn, starting at -90 degrees, in the order of centres, so
        // the points run round without crossing.
        double a0 = -M_PI / 2 + k * M_PI / 2;
        // Both ends of the arc are included, giving seg + 1 points a corner; straight sides arise
        // between one arc's end and the next one's start.
        for (int i = 0; i <= seg; ++i) {
            double a = a0 + (M_PI / 2) * i / seg;
            pts.push_back({centres[k].x + r * std::cos(a), centres[k].y + r * std::sin(a)});
        }
    }
    return pts;
}

std::vector<Point> fan(const std::vector<Point>& outline) {
    std::vector<Point> tri;
    if (outline.size() < 3) return tri;
    Point c{0, 0};
    for (auto p : outline) c = {c.x + p.x, c.y + p.y};
    // Triangles from the average point fill convex outlines such as the rectangles and circles
    // here; polygons go through triangulate().
    c = {c.x / double(outline.size()), c.y / double(outline.size())};
    for (size_t i = 0; i < outline.size(); ++i)
        tri.insert(tri.end(), {c, outline[i], outline[(i + 1) % outline.size()]});
    return tri;
}

// A closed outline stroked as a ring of quads, half inside and half outside (pixel coordinates).
std::vector<Point> ring(const std::vector<Point>& outline, double w) {
    std::vector<Point> tri;
    size_t n = outline.size();
    if (n < 2 || w <= 0) return tri;
    Point c{0, 0};
    for (auto p : outline) c = {c.x + p.x, c.y + p.y};
    c = {c.x / double(n), c.y / double(n)};
    // Moves a point along the line from the centre, which on a circle is the edge's normal: radius
    // 10 and width 4 give a band from 8 to 12. A point on the centre has no direction and stays
    // put.
    auto offset = [&](Point p, double d) {
        double dx = p.x - c.x, dy = p.y - c.y, l = std::hypot(dx, dy);
        if (l < 1e-9) return p;
        return Point{p.x + dx / l * d, p.y + dy / l * d};
    };
    for (size_t i = 0; i < n; ++i) {
        Point a = outline[i], b = outline[(i + 1) % n];
        Point ai = offset(a, -w / 2), ao = offset(a, w / 2), bi = offset(b, -w / 2), bo = offset(b, w / 2);
        tri.insert(tri.end(), {ai, ao, bo, ai, bo, bi});
    }
    return tri;
}

std::vector<Point> to_pixels(const Affine& m, const std::vector<Point>& pts) {
    std::vector<Point> out;
    out.reserve(pts.size());
    for (auto p : pts) out.push_back(m.apply(p));
    return out;
}

}  // namespace

void Renderer::draw_rect(const Affine& m, const Bounds& box, double radius, Color fill, Color stroke, double stroke_w,
                         float alpha, Blend b) {
    if (box.empty) return;
    // Segments for one corner, about a quarter of a circle's: a 20 px radius gives 24 / 4 + 2 = 8.
    int seg = segments_for(radius * pixel_scale(m)) / 4 + 2;
    auto outline = to_pixels(m, rounded_outline(box, radius, seg));
    // The fill goes first, so the stroke's inner half lies over it.
    fill_triangles(fan(outline), fill, alpha, b);
    if (stroke_w > 0) fill_triangles(ring(outline, stroke_w * pixel_scale(m)), stroke, alpha, b);
}

void Renderer::draw_circle(const Affine& m, Point c, double radius, Color fill, Color stroke, double stroke_w,
                           float alpha, Blend b) {
    int seg = segments_for(radius * pixel_scale(m));
    std::vector<Point> pts;
    // The last point is not a repeat of the first; fan() and ring() close the outline by wrapping
    // the index.
    for (int i = 0; i < seg; ++i) {
        double a = 2 * M_PI * i / seg;
        pts.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
    }
    auto outline = to_pixels(m, pts);
    fill_triangles(fan(outline), fill, alpha, b);
    if (stroke_w > 0) fill_triangles(ring(outline, stroke_w * pixel_scale(m)), stroke, alpha, b);
}

void Renderer::draw_polygon(const Affine& m, const std::vector<Point>& pts, Color fill, Color stroke, double stroke_w,
                            float alpha, Blend b) {
    auto outline = to_pixels(m, pts);
    fill_triangles(triangulate(outline), fill, alpha, b);
    if (stroke_w > 0) {
        auto closed = pts;
        // Repeating the first corner makes the polyline draw the closing edge. An empty list has
        // no front() to take.
        if (!closed.empty()) closed.push_back(closed.front());
        draw_polyline(m, closed, stroke, stroke_w, alpha, b);
    }
}

void Renderer::draw_polyline(const Affine& m, const std::vector<Point>& pts, Color stroke, double stroke_w, float alpha,
                             Blend b) {
    auto px = to_pixels(m, pts);
    // A line is at least one pixel wide: 0.25 units at scale 2 would be 0.5 and becomes 1.
    double w = std::max(1.0, stroke_w * pixel_scale(m));
    std::vector<Point> tri;
    for (size_t i = 0; i + 1 < px.size(); ++i) {
        Point a = px[i], c = px[i + 1];
        double dx = c.x - a.x, dy = c.y - a.y, l = std::hypot(dx, dy);
        if (l < 1e-9) continue;
        // Half the width along the normal: from (0,0) to (10,0) at width 4 it is (0, 2), so the
        // quad spans y from -2 to 2.
        double nx = -dy / l * w / 2, ny = dx / l * w / 2;
        Point p1{a.x + nx, a.y + ny}, p2{c.x + nx, c.y + ny}, p3{c.x - nx, c.y - ny}, p4{a.x - nx, a.y - ny};
        tri.insert(tri.end(), {p1, p2, p3, p1, p3, p4});
    }
    fill_triangles(tri, stroke, alpha, b);
}

void Renderer::push_clip(const Affine& m, const Bounds& box) {
    Bounds px;
    px.add(m.apply({box.xMin, box.yMin}));
    px.add(m.apply({box.xMax, box.yMin}));
    px.add(m.apply({box.xMin, box.yMax}));
    px.add(m.apply({box.xMax, box.yMax}));
    // Rounded outward so that partly covered edge pixels stay in: 10.2 to 20.7 becomes 10 to 21.
    std::array<int, 4> r{int(std::floor(px.xMin)), int(std::floor(px.yMin)), int(std::ceil(px.xMax)),
                         int(std::ceil(px.yMax))};
    if (!clips_.empty()) {
        auto& o = clips_.back().second;
        // Cut down to the enclosing clip, so the top of the stack alone is the clip in force.
        // Boxes that do not meet leave right below left, which apply_clip() handles.
        r = {std::max(r[0], o[0]), std::max(r[1], o[1]), std::min(r[2], o[2]), std::min(r[3], o[3])};
    }
    clips_.push_back({true, r});
    apply_clip();
}

void Renderer::pop_clip() {
    if (!clips_.empty()) clips_.pop_back();
    apply_clip();
}

void Renderer::apply_clip() {
    if (clips_.empty()) {
        if (recording_) {
            DrawOp op;
            op.kind = DrawOp::NoClip;
            recording_->push_back(std::move(op));
        } else {
            SDL_RenderSetClipRect(r_, nullptr);
        }
        return;
    }
    auto& c = clips_.back().second;
    // From two corners to position and size. Edges 30 and 20 would give -10, held to 0 and then
    // treated as an empty clip.
    SDL_Rect rect{c[0], c[1], std::max(0, c[2] - c[0]), std::max(0, c[3] - c[1])};
    if (rect.w == 0 || rect.h == 0) rect = {-10, -10, 1, 1};  // nothing shows
    if (recording_) {
        DrawOp op;
        op.kind = DrawOp::Clip;
        // Stored as x, y, width, height, unlike the corner pairs in clips_; replay() reads it in
        // this form.
        op.clip = {rect.x, rect.y, rect.w, rect.h};
        recording_->push_back(std::move(op));
    } else {
        SDL_RenderSetClipRect(r_, &rect);
    }
}

bool Renderer::save_png(const std::string& path, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return false;
    // The null rectangle reads the whole current target, so w and h must match its size or the
    // pixels do not fit the surface. The file is written only when the read succeeded.
    bool ok = SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace eng
