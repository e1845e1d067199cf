// The display tree: groups, clipping containers, images, shapes (and, from other engine files,
// text, sprites and emitters). Objects are shared handles; removing one detaches it, marks it
// removed (with its subtree), cancels what it holds in its tween and timer slots without firing
// them and drops its listeners, so a callback that arrives later finds it inert.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events.hpp"
#include "engine/value.hpp"

namespace eng {

class DisplayObject;
class Group;
class Renderer;
using Obj = std::shared_ptr<DisplayObject>;
using GroupPtr = std::shared_ptr<Group>;

struct Point {
    double x = 0, y = 0;
};
struct Bounds {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool empty = true;
    void add(Point p);
    void add(const Bounds& b);
    double width() const { return empty ? 0 : xMax - xMin; }
    double height() const { return empty ? 0 : yMax - yMin; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

enum class Blend { Normal, Add, Multiply, Screen };
Blend blend_from_name(std::string_view name);  // unknown names give Normal
const char* blend_name(Blend b);

// 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& o) const;  // this after o
    Affine inverse() const;
    static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine rotate_deg(double deg);
    static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
};

using TouchListener = std::function<bool(TouchEvent&)>;
using TouchListenerId = uint64_t;

// A bitmap mask set on an object (the mask module fills it in).
struct Mask;
// An image paint, a fill effect or a corner distortion (the fill module fills them in).
struct Paint;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
  public:
    enum class Kind { Group, Container, Image, Rect, RoundedRect, Circle, Line, Polygon, Text, Sprite, Emitter, Stage };
    virtual ~DisplayObject();
    virtual Kind kind() const = 0;
    virtual std::string kind_name() const;

    std::string name;
    double x = 0, y = 0;
    double xScale = 1, yScale = 1;  // negative mirrors
    double rotation = 0;            // degrees, clockwise on screen
    double alpha = 1;
    bool isVisible = true;
    double anchorX = 0.5, anchorY = 0.5;  // groups ignore anchors
    bool isHitTestable = false;           // hidden or alpha-0 objects still take touches
    bool isFocus = false;                 // its touch listener holds a touch it claimed (owners set it)
    Blend blendMode = Blend::Normal;
    Color fill;  // fill colour (shapes) or tint (images, text)
    Color stroke{0, 0, 0, 1};
    double strokeWidth = 0;

    // Owner fields and slots: what an owner starts on an object lives in these and goes with it.
    Value fields;
    std::map<std::string, uint64_t> tween_slots;  // tween handles by slot name
    std::map<std::string, uint64_t> timer_slots;  // timer handles by slot name

    // Bitmap mask (see mask.hpp) and paint (see paint.hpp).
    std::shared_ptr<Mask> mask;
    double maskX = 0, maskY = 0, maskScaleX = 1, maskScaleY = 1;
    std::shared_ptr<Paint> paint;

    // Size of the object's own geometry (groups: the bounds of their children).
    virtual double width() const { return w_; }
    virtual double height() const { return h_; }
    virtual void set_width(double w) { w_ = w; }
    virtual void set_height(double h) { h_ = h; }

    // Numeric fields by name, for tweens: x, y, xScale, yScale, rotation, alpha, width, height,
    // anchorX, anchorY, maskX, maskY, maskScaleX, maskScaleY (subclasses add their own).
    virtual bool get_number(std::string_view field, double& out) const;
    virtual bool set_number(std::string_view field, double v);

    // Hierarchy. parent() is a back-link (not owning).
    Group* parent() const { return parent_; }
    bool removed() const { return removed_; }
    bool on_stage() const;
    void remove_self();
    void to_front();
    void to_back();

    // Transforms.
    Affine local_transform() const;    // T(x, y) R S
    Affine content_transform() const;  // local to content, through every parent
    Point local_to_content(Point p) const { return content_transform().apply(p); }
    Point content_to_local(Point p) const { return content_transform().inverse().apply(p); }
    Bounds content_bounds() const;
    // The object's own geometry box in local coordinates (anchors applied); empty for groups.
    virtual Bounds local_box() const;
    // Whether a local point lies on this object's own geometry (not its children).
    virtual bool hit_local(Point p) const;

    // Touch listeners. A listener answering true claims the touch.
    TouchListenerId add_touch_listener(TouchListener fn);
    void remove_touch_listener(TouchListenerId id);
    void remove_touch_listeners() { touch_listeners_.clear(); }
    bool has_touch_listeners() const { return !touch_listeners_.empty(); }
    bool dispatch_touch(TouchEvent& e);  // to this object's own listeners; true when claimed

    // Drawing: a const walk; subclasses draw their geometry.
    virtual void draw(Renderer& r, const Affine& m, float alpha) const;

    virtual bool is_group() const { return false; }
    // Kind-specific facts for the driver's tree dump (an image's file, a text's text...).
    virtual void describe(Value& out) const { (void)out; }

  protected:
    DisplayObject() = default;
    double w_ = 0, h_ = 0;

  private:
    friend class Group;
    void mark_removed();
    Group* parent_ = nullptr;
    bool removed_ = false;
    struct Listener {
        TouchListenerId id;
        TouchListener fn;
    };
    std::vector<Listener> touch_listeners_;
    TouchListenerId next_listener_ = 1;
};

class Group : public DisplayObject {
  public:
    Kind kind() const override { return Kind::Group; }
    bool is_group() const override { return true; }
    // Inserts on top (or at a 0-based index), taking it from its old parent.
    void insert(const Obj& child);
    void insert(size_t index, const Obj& child);
    const std::vector<Obj>& children() const { return children_; }
    size_t num_children() const { return children_.size(); }
    Obj child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    Obj find(std::string_view name) const;  // depth first, this group's subtree
    double width() const override;
    double height() const override;
    void set_width(double) override {}
    void set_height(double) override {}
    Bounds local_box() const override { return {}; }
    bool hit_local(Point) const override { return false; }
    void draw(Renderer& r, const Affine& m, float alpha) const override;
    // Where children's coordinates start (containers centre them).
    virtual Affine child_offset() const { return {}; }

  protected:
    friend class DisplayObject;
    void detach(DisplayObject* child);
    std::vector<Obj> children_;
};

// A clipping container: w x h about its origin (by its anchors); children positioned about its centre.
class Container : public Group {
  public:
    Container(double w, double h) {
        w_ = w;
        h_ = h;
    }
    Kind kind() const override { return Kind::Container; }
    double width() const override { return w_; }
    double height() const override { return h_; }
    void set_width(double w) override { w_ = w; }
    void set_height(double h) override { h_ = h; }
    Bounds local_box() const override;
    bool hit_local(Point p) const override;
    Affine child_offset() const override;
    void draw(Renderer& r, const Affine& m, float alpha) const override;
};

class ImageObject : public DisplayObject {
  public:
    Kind kind() const override { return Kind::Image; }
    std::string file;      // as asked ("images/scene/bed.png")
    std::string resolved;  // the file read ("-hd" twin when the scale asks for it)
    void describe(Value& out) const override { out.set("file", file); }
    // The renderer's texture for this image, kept on the object so a frame needs no look-up.
    mutable void* texture = nullptr;
    mutable uint64_t texture_owner = 0;  // the renderer's cache_token() it came under
    std::shared_ptr<const void> pin;     // keeps the picture's texture while the image lives
    void draw(Renderer& r, const Affine& m, float alpha) const override;
};

class RectObject : public DisplayObject {
  public:
    RectObject(double w, double h, double radius = 0) : radius(radius) {
        w_ = w;
        h_ = h;
    }
    Kind kind() const override { return radius > 0 ? Kind::RoundedRect : Kind::Rect; }
    double radius;
    void draw(Renderer& r, const Affine& m, float alpha) const override;
};

class CircleObject : public DisplayObject {
  public:
    explicit CircleObject(double radius) : radius(radius) { w_ = h_ = 2 * radius; }
    Kind kind() const override { return Kind::Circle; }
    double radius;
    bool hit_local(Point p) const override;
    void draw(Renderer& r, const Affine& m, float alpha) const override;
};

// A line or polygon through points in local coordinates (lines are stroked, polygons filled).
class PathObject : public DisplayObject {
  public:
    PathObject(std::vector<Point> pts, bool closed);
    Kind kind() const override { return closed ? Kind::Polygon : Kind::Line; }
    std::vector<Point> points;
    bool closed;
    Bounds local_box() const override;
    void draw(Renderer& r, const Affine& m, float alpha) const override;
};

// Constructors: a new object stands on the stage until inserted elsewhere (parent null = stage).
GroupPtr new_group(Group* parent = nullptr);
std::shared_ptr<Container> new_container(double w, double h, Group* parent = nullptr);
// An image at a given size (w, h > 0) or at its natural size; nullptr when the file cannot be read.
std::shared_ptr<ImageObject> new_image(std::string_view file, double w = 0, double h = 0, Group* parent = nullptr);
std::shared_ptr<RectObject> new_rect(double x, double y, double w, double h, Group* parent = nullptr);
std::shared_ptr<RectObject> new_rounded_rect(double x, double y, double w, double h, double radius,
                                             Group* parent = nullptr);
std::shared_ptr<CircleObject> new_circle(double x, double y, double radius, Group* parent = nullptr);
std::shared_ptr<PathObject> new_line(std::vector<Point> pts, Group* parent = nullptr);
std::shared_ptr<PathObject> new_polygon(double x, double y, std::vector<Point> pts, Group* parent = nullptr);

// Puts a new object on its parent (or the stage).
void place(const Obj& o, Group* parent);

// Whether a masked object's mask shows at a local point (the mask module's).
bool mask_allows(const DisplayObject& o, Point local);

// Cancels, without completion, every tween running on the object (the tween module's).
void cancel_object_tweens(DisplayObject* o);

}  // namespace eng
