/*
 * Keeps the scene as a tree of objects and works out their transforms, bounds, touches and
 * drawing. A group shares ownership of its children while each child holds a plain pointer back,
 * so both sides must change together. A point passes through the object's own transform first,
 * then through each ancestor's child offset and transform. Removal detaches the top of a subtree
 * and marks everything below it. The functions at the end build an object, set it up and place it
 * in a group or on the stage.
 */
#include "engine/display.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"

namespace eng {

void Bounds::add(Point p) {
    // The first point sets all four edges, so the box never includes an origin that was not added.
    if (empty) {
        xMin = xMax = p.x;
        yMin = yMax = p.y;
        empty = false;
        return;
    }
    xMin = std::min(xMin, p.x);
    xMax = std::max(xMax, p.x);
    yMin = std::min(yMin, p.y);
    yMax = std::max(yMax, p.y);
}

void Bounds::add(const Bounds& b) {
    // The edges of an empty box mean nothing and must not stretch this one.
    if (b.empty) return;
    add(Point{b.xMin, b.yMin});
    add(Point{b.xMax, b.yMax});
}

Blend blend_from_name(std::string_view n) {
    if (n == "add") return Blend::Add;
    if (n == "multiply") return Blend::Multiply;
    if (n == "screen") return Blend::Screen;
    return Blend::Normal;
}

const char* blend_name(Blend b) {
    switch (b) {
        case Blend::Add:
            return "add";
        case Blend::Multiply:
            return "multiply";
        case Blend::Screen:
            return "screen";
        default:
            return "normal";
    }
}

// The product applies o first and this transform second. Translate by 10 times scale by 2 takes x
// = 3 to 6 and then to 16; the other order would give 26.
Affine Affine::operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine Affine::inverse() const {
    double det = a * d - b * c;
    // A transform squashed flat, for instance by a scale of 0, has no inverse. Only its
    // translation is undone then, which avoids dividing by zero.
    if (std::fabs(det) < 1e-12) return {1, 0, 0, 1, -tx, -ty};
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// Positive angles turn the x axis towards the y axis: 90 degrees takes (1, 0) to (0, 1).
Affine Affine::rotate_deg(double deg) {
    double r = deg * M_PI / 180.0;
    double cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
}

// ---------------------------------------------------------------------------------------------

DisplayObject::~DisplayObject() = default;

std::string DisplayObject::kind_name() const {
    switch (kind()) {
        case Kind::Group:
            return "group";
        case Kind::Container:
            return "container";
        case Kind::Image:
            return "image";
        case Kind::Rect:
            return "rect";
        case Kind::RoundedRect:
            return "roundedRect";
        case Kind::Circle:
            return "circle";
        case Kind::Line:
            return "line";
        case Kind::Polygon:
            return "polygon";
        case Kind::Text:
            return "text";
        case Kind::Sprite:
            return "sprite";
        case Kind::Emitter:
            return "emitter";
        case Kind::Stage:
            return "stage";
    }
    return "object";
}

// Answers false for an unknown name and leaves out untouched. The names here and in set_number
// must stay the same, so that what can be read can also be set.
bool DisplayObject::get_number(std::string_view f, double& out) const {
    if (f == "x")
        out = x;
    else if (f == "y")
        out = y;
    else if (f == "xScale")
        out = xScale;
    else if (f == "yScale")
        out = yScale;
    else if (f == "rotation")
        out = rotation;
    else if (f == "alpha")
        out = alpha;
    else if (f == "width")
        out = width();
    else if (f == "height")
        out = height();
    else if (f == "anchorX")
        out = anchorX;
    else if (f == "anchorY")
        out = anchorY;
    else if (f == "maskX")
        out = maskX;
    else if (f == "maskY")
        out = maskY;
    else if (f == "maskScaleX")
        out = maskScaleX;
    else if (f == "maskScaleY")
        out = maskScaleY;
    else
        return false;
    return true;
}

// Width and height go through the virtual setters, so each kind decides what a new size means; a
// bitmap text ignores it. Alpha is the one value limited here, to 0..1.
bool DisplayObject::set_number(std::string_view f, double v) {
    if (f == "x")
        x = v;
    else if (f == "y")
        y = v;
    else if (f == "xScale")
        xScale = v;
    else if (f == "yScale")
        yScale = v;
    else if (f == "rotation")
        rotation = v;
    else if (f == "alpha")
        alpha = std::clamp(v, 0.0, 1.0);
    else if (f == "width")
        set_width(v);
    else if (f == "height")
        set_height(v);
    else if (f == "anchorX")
        anchorX = v;
    else if (f == "anchorY")
        anchorY = v;
    else if (f == "maskX")
        maskX = v;
    else if (f == "maskY")
        maskY = v;
    else if (f == "maskScaleX")
        maskScaleX = v;
    else if (f == "maskScaleY")
        maskScaleY = v;
    else
        return false;
    return true;
}

// Climbs to the root of the tree; an object in a detached subtree ends at a root that is not the
// stage.
bool DisplayObject::on_stage() const {
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->kind() == Kind::Stage;
}

// Ends all that could still call back into the object: touch listeners, timers, tweens and touch
// focus. Children are marked too but stay linked to their parent, since only the top of the
// subtree is detached. Without a runtime there is nothing to cancel, and just the object's own
// lists are cleared.
void DisplayObject::mark_removed() {
    removed_ = true;
    touch_listeners_.clear();
    if (Runtime::exists()) {
        auto& r = Runtime::get();
        for (auto& [slot, id] : timer_slots) r.timers.cancel(id);
        cancel_object_tweens(this);
        if (r.stage) {
            for (int id = 1; id <= 1; ++id)
                if (r.stage->focus(id).get() == this) r.stage->set_focus(nullptr, id);
        }
    }
    timer_slots.clear();
    tween_slots.clear();
    if (is_group())
        for (auto& c : static_cast<Group*>(this)->children_) c->mark_removed();
}

// Does nothing for the stage or for an object already removed, so a second call is harmless.
// Detaching comes first, while parent_ still names the group that holds the object.
void DisplayObject::remove_self() {
    if (removed_ || kind() == Kind::Stage) return;
    Obj keep = shared_from_this();  // the object may be owned only by its parent
    if (parent_) parent_->detach(this);
    mark_removed();
}

// Children are drawn in list order, so the last one lies on top. self keeps the object alive
// between the erase and the push_back, when the list no longer holds it.
void DisplayObject::to_front() {
    if (!parent_) return;
    Obj self = shared_from_this();
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), self), v.end());
    v.push_back(self);
}

void DisplayObject::to_back() {
    if (!parent_) return;
    Obj self = shared_from_this();
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), self), v.end());
    v.insert(v.begin(), self);
}

// Scales first, then rotates, then moves, so scaling and turning happen around the anchor, which
// sits at the local origin. At x = 100 with xScale 2 and no rotation, local x = 10 lands on 120.
Affine DisplayObject::local_transform() const {
    return Affine::translate(x, y) * Affine::rotate_deg(rotation) * Affine::scale(xScale, yScale);
}

Affine DisplayObject::content_transform() const {
    Affine m = local_transform();
    // Each parent's child offset comes between its transform and its child's; leaving it out would
    // misplace everything inside a container.
    for (const Group* p = parent_; p; p = p->parent_) m = p->local_transform() * p->child_offset() * m;
    return m;
}

Bounds DisplayObject::local_box() const {
    double w = width(), h = height();
    Bounds b;
    b.add(Point{-anchorX * w, -anchorY * h});
    b.add(Point{(1 - anchorX) * w, (1 - anchorY) * h});
    return b;
}

bool DisplayObject::hit_local(Point p) const {
    Bounds b = local_box();
    return !b.empty && p.x >= b.xMin && p.x <= b.xMax && p.y >= b.yMin && p.y <= b.yMax;
}

namespace {
// All four corners are needed, because after a rotation any of them can become the outermost.
void add_box(Bounds& out, const Affine& m, const Bounds& b) {
    if (b.empty) return;
    out.add(m.apply({b.xMin, b.yMin}));
    out.add(m.apply({b.xMax, b.yMin}));
    out.add(m.apply({b.xMin, b.yMax}));
    out.add(m.apply({b.xMax, b.yMax}));
}
// m already includes o's own transform. A container counts as its own box, because its children
// are clipped to it; other groups count only through their descendants, so an empty one adds
// nothing.
void subtree_bounds(const DisplayObject& o, const Affine& m, Bounds& out) {
    if (o.kind() == DisplayObject::Kind::Container || !o.is_group()) {
        add_box(out, m, o.local_box());
        return;
    }
    const auto& g = static_cast<const Group&>(o);
    Affine cm = m * g.child_offset();
    for (const auto& c : g.children()) subtree_bounds(*c, cm * c->local_transform(), out);
}
}  // namespace

Bounds DisplayObject::content_bounds() const {
    Bounds out;
    subtree_bounds(*this, content_transform(), out);
    return out;
}

TouchListenerId DisplayObject::add_touch_listener(TouchListener fn) {
    TouchListenerId id = next_listener_++;
    touch_listeners_.push_back({id, std::move(fn)});
    return id;
}

void DisplayObject::remove_touch_listener(TouchListenerId id) {
    std::erase_if(touch_listeners_, [&](const Listener& l) { return l.id == id; });
}

bool DisplayObject::dispatch_touch(TouchEvent& e) {
    if (removed_) return false;
    Obj self = shared_from_this();
    e.target = self;
    // Because of this copy, a listener removed by an earlier one still runs for the current event,
    // and one added now waits for the next.
    auto ls = touch_listeners_;  // listeners may change while they run
    for (auto& l : ls) {
        // An earlier listener may have removed the object. The rest are skipped and the touch
        // counts as claimed.
        if (removed_) return true;
        bool claimed = false;
        Runtime::get().guarded([&] { claimed = l.fn(e); });
        if (claimed) return true;
    }
    return false;
}

void DisplayObject::draw(Renderer&, const Affine&, float) const {}

// ---------------------------------------------------------------------------------------------

void Group::insert(const Obj& child) { insert(children_.size(), child); }

void Group::insert(size_t index, const Obj& child) {
    if (!child || child.get() == this) return;
    Obj keep = child;
    if (child->parent_) child->parent_->detach(child.get());
    // The index counts places after the child has left its old parent, which matters when it moves
    // within the same group. Inserting A at 2 in [A, B, C] first leaves [B, C] and then gives [B,
    // C, A]; an index past the end appends.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + long(index), child);
    child->parent_ = this;
}

// Unlinks the child without marking it removed, so it can be inserted elsewhere with its listeners
// and timers intact. The erase may drop the last reference, so a caller that still needs the
// object must hold one.
void Group::detach(DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const Obj& o) { return o.get() == child; });
    if (it == children_.end()) return;
    (*it)->parent_ = nullptr;
    children_.erase(it);
}

// Searches depth first in drawing order, so a match inside an earlier child group wins over a
// later direct child. The group's own name is not tested.
Obj Group::find(std::string_view n) const {
    for (const auto& c : children_) {
        if (c->name == n) return c;
        if (c->is_group())
            if (auto f = static_cast<Group*>(c.get())->find(n)) return f;
    }
    return nullptr;
}

// Measured afresh on each call from the children's boxes in the group's own space, so the group's
// own scale and rotation do not count.
double Group::width() const {
    Bounds b;
    for (const auto& c : children_) subtree_bounds(*c, c->local_transform(), b);
    return b.width();
}

double Group::height() const {
    Bounds b;
    for (const auto& c : children_) subtree_bounds(*c, c->local_transform(), b);
    return b.height();
}

void Group::draw(Renderer& r, const Affine& m, float alpha) const {
    Affine cm = m * child_offset();
    for (const auto& c : children_) r.draw_object(*c, cm, alpha);
}

Bounds Container::local_box() const { return DisplayObject::local_box(); }

bool Container::hit_local(Point p) const { return DisplayObject::hit_local(p); }

// Puts the children's origin at the centre of the container whatever its anchors are. With w_ =
// 200, anchorX 0 shifts children by 100 and anchorX 0.5 by nothing.
Affine Container::child_offset() const { return Affine::translate((0.5 - anchorX) * w_, (0.5 - anchorY) * h_); }

void Container::draw(Renderer& r, const Affine& m, float alpha) const {
    // The clip uses m without the child offset, because local_box already accounts for the
    // anchors. Each push needs its pop, or later objects would be clipped as well.
    r.push_clip(m, local_box());
    Group::draw(r, m, alpha);
    r.pop_clip();
}

void ImageObject::draw(Renderer& r, const Affine& m, float alpha) const { r.draw_image_cached(*this, m, alpha); }

void RectObject::draw(Renderer& r, const Affine& m, float alpha) const {
    // When draw_paint answers false, the rectangle falls back to its plain fill and stroke.
    if (paint && r.draw_paint(*this, m, alpha)) return;
    r.draw_rect(m, local_box(), radius, fill, stroke, strokeWidth, alpha, blendMode);
}

// Tests the distance to the centre, so the corners of the box do not count. With radius 10 and
// both anchors 0 the centre is (10, 10), and (1, 1) misses because 81 + 81 is more than 100.
bool CircleObject::hit_local(Point p) const {
    double cx = (0.5 - anchorX) * 2 * radius, cy = (0.5 - anchorY) * 2 * radius;
    return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) <= radius * radius;
}

void CircleObject::draw(Renderer& r, const Affine& m, float alpha) const {
    double cx = (0.5 - anchorX) * 2 * radius, cy = (0.5 - anchorY) * 2 * radius;
    r.draw_circle(m, {cx, cy}, radius, fill, stroke, strokeWidth, alpha, blendMode);
}

PathObject::PathObject(std::vector<Point> pts, bool closed_) : points(std::move(pts)), closed(closed_) {
    Bounds b;
    for (auto p : points) b.add(p);
    w_ = b.width();
    h_ = b.height();
    // An open line is drawn by its stroke alone, without a fill, so it starts with a width of 1.
    if (!closed) strokeWidth = 1;
}

Bounds PathObject::local_box() const {
    // An open line keeps its points as given, relative to its position, and ignores the anchors.
    if (!closed) {
        Bounds b;
        for (auto p : points) b.add(p);
        return b;
    }
    // Polygons are centred on their position by their anchors, like the other shapes.
    Bounds raw;
    for (auto p : points) raw.add(p);
    Bounds b;
    b.add(Point{-anchorX * raw.width(), -anchorY * raw.height()});
    b.add(Point{(1 - anchorX) * raw.width(), (1 - anchorY) * raw.height()});
    return b;
}

void PathObject::draw(Renderer& r, const Affine& m, float alpha) const {
    if (closed) {
        Bounds raw;
        for (auto p : points) raw.add(p);
        Bounds box = local_box();
        std::vector<Point> pts;
        // Moves the points so that their top left corner meets that of the anchored box. For (10,
        // 10), (30, 10), (20, 40) with anchors 0.5 the box starts at (-10, -15), and the first
        // point lands there.
        for (auto p : points) pts.push_back({p.x - raw.xMin + box.xMin, p.y - raw.yMin + box.yMin});
        r.draw_polygon(m, pts, fill, stroke, strokeWidth, alpha, blendMode);
    } else {
        r.draw_polyline(m, points, stroke, strokeWidth, alpha, blendMode);
    }
}

// ---------------------------------------------------------------------------------------------

void place(const Obj& o, Group* parent) {
    if (parent)
        parent->insert(o);
    else
        stage().insert(o);
}

GroupPtr new_group(Group* parent) {
    auto g = std::make_shared<Group>();
    place(g, parent);
    return g;
}

std::shared_ptr<Container> new_container(double w, double h, Group* parent) {
    auto c = std::make_shared<Container>(w, h);
    place(c, parent);
    return c;
}

std::shared_ptr<ImageObject> new_image(std::string_view file, double w, double h, Group* parent) {
    std::string path = stage().resolve_image(file);
    if (path.empty()) return nullptr;
    auto [pw, ph] = stage().image_size(path);
    // Both failure exits come before place, so a failed load leaves nothing in the tree.
    if (pw <= 0 || ph <= 0) return nullptr;
    auto img = std::make_shared<ImageObject>();
    img->file = std::string(file);
    img->resolved = path;
    img->pin = stage().pin_image(path);
    // A size counts only when both sides are positive; if either is 0 the natural size is used for
    // both.
    if (w > 0 && h > 0) {
        img->set_width(w);
        img->set_height(h);
    } else {
        // Natural size in content units: a "-hd" twin holds twice the pixels of the design size.
        double f = path.find("-hd.") != std::string::npos && file.find("-hd.") == std::string_view::npos ? 0.5 : 1.0;
        img->set_width(pw * f);
        img->set_height(ph * f);
    }
    place(img, parent);
    return img;
}

std::shared_ptr<RectObject> new_rect(double x, double y, double w, double h, Group* parent) {
    auto r = std::make_shared<RectObject>(w, h);
    r->x = x;
    r->y = y;
    place(r, parent);
    return r;
}

std::shared_ptr<RectObject> new_rounded_rect(double x, double y, double w, double h, double radius, Group* parent) {
    auto r = std::make_shared<RectObject>(w, h, radius);
    r->x = x;
    r->y = y;
    place(r, parent);
    return r;
}

std::shared_ptr<CircleObject> new_circle(double x, double y, double radius, Group* parent) {
    auto c = std::make_shared<CircleObject>(radius);
    c->x = x;
    c->y = y;
    place(c, parent);
    return c;
}

std::shared_ptr<PathObject> new_line(std::vector<Point> pts, Group* parent) {
    auto l = std::make_shared<PathObject>(std::move(pts), false);
    place(l, parent);
    return l;
}

// Only the shape of pts matters, not where it lies: adding the same amount to every point draws
// the same polygon, because x and y place its anchor.
std::shared_ptr<PathObject> new_polygon(double x, double y, std::vector<Point> pts, Group* parent) {
    auto p = std::make_shared<PathObject>(std::move(pts), true);
    p->x = x;
    p->y = y;
    place(p, parent);
    return p;
}

}  // namespace eng
