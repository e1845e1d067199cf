// The renderer: a const walk of the display tree drawn with SDL_RenderGeometry on SDL's OpenGL
// renderer, the same in the window and headless (offscreen EGL on Mesa).
#pragma once
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/display.hpp"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Window;
struct SDL_Vertex;

namespace eng {

class Stage;

std::pair<int, int> surface_size(SDL_Surface* s);

class Renderer {
  public:
    explicit Renderer(SDL_Renderer* r);
    ~Renderer();
    SDL_Renderer* sdl() const { return r_; }
    uint64_t id() const { return id_; }  // unique for the run, so cached textures never outlive it
    // Changes whenever a texture is released (and differs between renderers): a texture pointer
    // kept on an object is good only while the token it was taken under is the current one.
    uint64_t cache_token() const { return token_; }

    // Draws the whole stage into the current target (window back buffer or a texture) of
    // pixel_w x pixel_h, letterboxing the content by the stage's metrics.
    void render(const Stage& s);
    // One object with its visibility, alpha, transform and mask (m: parent local -> pixels).
    void draw_object(const DisplayObject& o, const Affine& parent_m, float parent_alpha);

    // Primitives; m maps the object's local coordinates to pixels.
    void draw_image(const std::string& path, const Affine& m, const Bounds& box, Color tint, float alpha, Blend b);
    void draw_image_cached(const ImageObject& img, const Affine& m, float alpha);
    void draw_texture(SDL_Texture* t, const Affine& m, const Bounds& box, const float uv[4], Color tint, float alpha,
                      Blend b);
    void draw_rect(const Affine& m, const Bounds& box, double radius, Color fill, Color stroke, double stroke_w,
                   float alpha, Blend b);
    void draw_circle(const Affine& m, Point c, double radius, Color fill, Color stroke, double stroke_w, float alpha,
                     Blend b);
    void draw_polygon(const Affine& m, const std::vector<Point>& pts, Color fill, Color stroke, double stroke_w,
                      float alpha, Blend b);
    void draw_polyline(const Affine& m, const std::vector<Point>& pts, Color stroke, double stroke_w, float alpha,
                       Blend b);
    // Solid triangles (pixel coordinates).
    void fill_triangles(const std::vector<Point>& tri, Color c, float alpha, Blend b);
    // Every primitive ends here (the paints' and the particles' as well): triangles of a texture
    // (t, drawn with its blend mode set to blend) or solid ones (t null, the draw blend mode).
    // idx may be null (the vertices taken three by three).
    void geometry(SDL_Texture* t, int blend, const SDL_Vertex* v, int nv, const int* idx, int ni);

    // Container clipping (axis-aligned in pixels; a rotated container clips to its bounding box).
    void push_clip(const Affine& m, const Bounds& box);
    void pop_clip();

    // Paint on a rectangle (image fill, effects, distortion): the fill module's; false = not drawn.
    bool draw_paint(const DisplayObject& o, const Affine& m, float alpha);

    // A picture's texture, cached. The picture is decoded only to be uploaded (the stage keeps
    // no copy unless a pixel reader asked for one); a picture nobody pins any more is released
    // once it was not drawn in a frame, so memory follows what the scenes alive show.
    SDL_Texture* texture_for(const std::string& path);
    void forget_texture(const std::string& key);
    // Releases the pictures no object pins that were not drawn in the last frame (render runs it
    // every kSweepFrames frames; callers may run it at any time).
    void release_unused();
    static constexpr int kSweepFrames = 30;
    // The bytes of the textures cached here (width x height x bytes per pixel), and of every
    // renderer alive (the debug read-outs show this one).
    size_t texture_bytes() const { return bytes_; }
    size_t texture_count() const { return textures_.size(); }
    static size_t all_texture_bytes();
    // Whether the cached texture of path has no transparent pixel (false when not cached).
    bool texture_opaque(const std::string& path) const;

    // What the topmost opaque object covering the whole target hides is not drawn (it could not
    // show); false draws everything, for comparison.
    bool skip_covered = true;
    int covered_last_frame() const { return covered_; }  // objects skipped by the last render
    // A texture made from a surface the caller owns, cached under key (text uses this).
    SDL_Texture* texture_from_surface(const std::string& key, SDL_Surface* s);
    SDL_Texture* find_texture(const std::string& key) const;  // a cached texture, or nullptr

    // A masked object is drawn offscreen and laid on through its mask. Its drawing (every vertex,
    // texture, blend and clip, and the mask's own place) is recorded first; when it is the same as
    // in the frame before, the texture it was drawn into then is laid on again, with no pass
    // offscreen (on a software rasteriser each switch of target waits for the drawing so far).
    // false draws every masked object anew each frame, for comparison.
    bool cache_masked = true;
    int offscreen_passes_last_frame() const { return passes_; }  // masked drawings made by the last render
    int masked_reused_last_frame() const { return reused_; }     // ... and laid on again as they were
    struct DrawOp {
        enum Kind : unsigned char { Geometry, Clip, NoClip } kind = Geometry;
        SDL_Texture* tex = nullptr;
        int blend = 0;
        std::array<int, 4> clip{};
        std::vector<unsigned char> verts;  // SDL_Vertex, as bytes
        std::vector<int> idx;
        bool operator==(const DrawOp&) const = default;
    };
    // A masked drawing: what is drawn into the offscreen corner of w x h, the mask laid over it,
    // and where the result goes on the target.
    struct MaskedDrawing {
        std::vector<DrawOp> ops;
        std::array<int, 4> rect{};
        SDL_Texture* mask = nullptr;
        std::vector<unsigned char> mask_quad;
        uint64_t token = 0;  // textures named by pointer are the ones alive under this token
        bool operator==(const MaskedDrawing&) const = default;
    };
    // Records the primitives into ops instead of drawing them, in a fresh clip stack of a w x h
    // target (as begin_offscreen sets up). end_recording answers false when something could not be
    // recorded (a mask inside a mask): the caller draws directly then.
    void begin_recording(std::vector<DrawOp>& ops, int w, int h);
    bool end_recording();
    bool recording() const { return recording_ != nullptr; }
    void cannot_record() { unrecordable_ = true; }
    void replay(const std::vector<DrawOp>& ops);
    // The kept drawing of a masked object; tex holds its pixels when valid.
    struct MaskedEntry {
        MaskedDrawing drawing;
        bool same_as_before = false;  // set by note_masked: this frame's drawing matched the last
        SDL_Texture* tex = nullptr;
        int tw = 0, th = 0;
        size_t bytes = 0;
        bool valid = false;
        uint64_t used = 0;
    };
    // The entry of o with this frame's drawing noted (same_as_before tells whether it changed).
    MaskedEntry& note_masked(const DisplayObject& o, MaskedDrawing&& d);
    // A target texture of at least w x h kept for the entry (nullptr when none could be made).
    SDL_Texture* masked_target(MaskedEntry& e, int w, int h);
    void count_pass(bool reused) { reused ? ++reused_ : ++passes_; }

    // Offscreen drawing (masks): t becomes the target, w x h its used size, with a clip stack of
    // its own; end_offscreen puts back the previous target, size and clips.
    void begin_offscreen(SDL_Texture* t, int w, int h);
    void end_offscreen();
    int offscreen_depth() const { return int(offscreen_.size()); }
    // The clip in force (x0, y0, x1, y1 in target pixels); false when nothing clips.
    bool current_clip(std::array<int, 4>& out) const;

    // Pixels of the current target, as a PNG file.
    bool save_png(const std::string& path, int pixel_w, int pixel_h);

    int target_w = 0, target_h = 0;

  private:
    SDL_Renderer* r_;
    uint64_t id_, token_;
    struct Tex {
        SDL_Texture* t = nullptr;
        size_t bytes = 0;
        bool picture = false;  // made from an image file (texture_for), not a caller's surface
        bool opaque = false;
        uint64_t used = 0;  // the frame it was last asked for
    };
    std::map<std::string, Tex> textures_;
    size_t bytes_ = 0;
    uint64_t frame_ = 0;
    // Covered drawing: the occluder of this frame and its parents, skipped until it is reached.
    const DisplayObject* occluder_ = nullptr;
    std::vector<const DisplayObject*> occluder_path_;
    bool skipping_ = false;
    int covered_ = 0;
    bool find_occluder(const DisplayObject& o, const Affine& parent_m, float parent_alpha,
                       std::vector<const DisplayObject*>& path);
    bool covers_target(const Affine& m, const Bounds& box) const;
    Tex make_tex(SDL_Surface* s, bool picture);
    void drop(std::map<std::string, Tex>::iterator it);
    uint64_t forgotten_seen_ = 0;  // the stage's forget_image count already applied
    void drop_forgotten(const Stage& s);
    std::vector<std::pair<bool, std::array<int, 4>>> clips_;
    struct Offscreen {
        SDL_Texture* target;
        int w, h;
        std::vector<std::pair<bool, std::array<int, 4>>> clips;
    };
    std::vector<Offscreen> offscreen_;
    void apply_clip();
    std::vector<DrawOp>* recording_ = nullptr;
    bool unrecordable_ = false;
    std::map<const DisplayObject*, MaskedEntry> masked_;
    int passes_ = 0, reused_ = 0;
    void sweep_masked();
    void drop_masked(MaskedEntry& e);
};

// SDL's blend mode for ours (as an int, so this header needs no SDL header).
int sdl_blend_mode(Blend b);

// Draws an object through its bitmap mask (the mask module's).
void draw_masked(Renderer& r, const DisplayObject& o, const Affine& m, float alpha);

}  // namespace eng
