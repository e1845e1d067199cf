// The stage: the root of the display tree, the screen metrics of the letterboxed 320 x 480
// content area, and touch dispatch with per-touch focus.
#pragma once
#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/display.hpp"
#include "engine/events.hpp"

struct SDL_Surface;

namespace eng {

class Runtime;

struct Metrics {
    double content_w = 320, content_h = 480;
    int pixel_w = 0, pixel_h = 0;           // the screen or window in pixels
    double scale = 1;                       // pixels per content unit (letterbox: the smaller fit)
    double actual_w = 320, actual_h = 480;  // visible content width and height
    double origin_x = 0, origin_y = 0;      // screen origin (negative when the screen is larger)
    double center_x() const { return content_w / 2; }
    double center_y() const { return content_h / 2; }
    // Content scale in the sense of the image suffix rule: pixels per content unit.
    bool wants_hd() const { return scale >= 1.75; }
};
Metrics letterbox_metrics(int pixel_w, int pixel_h, double content_w = 320, double content_h = 480);

class Stage : public Group {
  public:
    explicit Stage(Runtime& rt);
    ~Stage() override;
    Kind kind() const override { return Kind::Stage; }

    const Metrics& metrics() const { return metrics_; }
    // A new screen size (the window's every resize): new metrics, then the event "resize" of the
    // dispatcher (fields pixelWidth and pixelHeight) when the size changed.
    void set_screen(int pixel_w, int pixel_h);
    // The origin every module reads: the letterbox's own, raised to the floor when one is set
    // (the overlay's design area), worked out anew for every screen size.
    double screen_origin_x() const { return std::max(metrics_.origin_x, floor_x_); }
    double screen_origin_y() const { return std::max(metrics_.origin_y, floor_y_); }
    void set_origin_floor(double x, double y);
    double safe_top() const, safe_bottom() const, safe_left() const, safe_right() const;

    Color background{0, 0, 0, 1};

    // Touch: one finger; x, y in content units. Answers whether an object claimed it.
    bool touch(TouchPhase phase, double x, double y, int id = 1);
    void set_focus(const Obj& o, int id = 1);  // nullptr clears
    Obj focus(int id = 1) const;
    // Hands a fresh "began" of the running touch to another object, which takes the focus.
    bool hand_over(const Obj& o, int id = 1);
    // Screen-wide listeners (Events::add_touch) get touches nobody claimed.
    // The topmost object at a content point that would take a touch (for tests and the driver).
    Obj hit_test(double x, double y) const;

    // Images: the resource root and the "-hd" rule.
    std::string resource_root() const;
    std::string resolve_image(std::string_view file) const;  // full path, or "" when missing
    // Decoded pixels kept for the modules that read them after the upload (masks, paints);
    // nullptr when unreadable. Everyone else asks for the size, and the renderer decodes a
    // picture only to upload it, so a picture is held once, as its texture.
    SDL_Surface* image_surface(const std::string& full_path);
    SDL_Surface* kept_surface(const std::string& full_path) const;  // nullptr when not kept
    // A fresh decoded copy (edges bled) that the caller frees; nullptr when unreadable.
    SDL_Surface* decode_image(const std::string& full_path);
    // The picture's pixel size, from the PNG header when the file has one (cached); {0, 0} when
    // the file is not a picture.
    std::pair<int, int> image_size(const std::string& full_path);

    // While a pin of a picture is held (by the objects that draw it), the renderer keeps its
    // texture; a picture nobody pins any more is released once it is not drawn.
    using ImagePin = std::shared_ptr<const void>;
    ImagePin pin_image(const std::string& full_path);
    bool image_pinned(const std::string& full_path) const;
    // Frees the kept pixels of pictures nobody pins (the renderer calls it with its own sweep).
    void release_unpinned_surfaces();
    // A file that was replaced or deleted (a download, a write): its decoded pixels and size go,
    // so the next use reads the file again, also after a load that failed before it arrived;
    // the renderers drop their textures of it at their next frame.
    void forget_image(const std::string& full_path);
    // Counts the forget_image calls; the paths forgotten since count r.
    uint64_t images_forgotten() const { return forgotten_base_ + forgotten_.size(); }
    std::vector<std::string> forgotten_since(uint64_t r) const;

  private:
    Runtime& rt_;
    Metrics metrics_;
    double floor_x_ = -std::numeric_limits<double>::infinity();
    double floor_y_ = -std::numeric_limits<double>::infinity();
    struct TouchState {
        std::weak_ptr<DisplayObject> focus;
        double xStart = 0, yStart = 0;
        bool down = false;
    };
    std::map<int, TouchState> touches_;
    std::map<std::string, SDL_Surface*> surfaces_;
    std::map<std::string, std::pair<int, int>> sizes_;
    std::map<std::string, std::weak_ptr<const void>> pins_;
    std::vector<std::string> forgotten_;  // the newest ones (older ones are counted only)
    uint64_t forgotten_base_ = 0;
    void collect_hits(const Obj& o, Point content, std::vector<Obj>& out) const;
    bool deliver(const Obj& o, TouchEvent& e);
};

Stage& stage();

}  // namespace eng
