/*
 * Plane geometry on points, segments, angles and polygons, mostly as pure functions that return
 * new values. Apart from the two converters, angles go in and come out in degrees, and y grows
 * downward as on the stage. polygonFill is the exception: it builds display objects, reads the
 * stage size, may draw random colours and can change the caller's polygon.
 */
#include "frame/mathlib.hpp"

#include <algorithm>
#include <cmath>

#include "engine/runtime.hpp"
#include "engine/stage.hpp"

namespace mathlib {

namespace {
const double kPi = 4 * std::atan(1.0);
// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
double round_half_up(double v) { return std::floor(v + 0.5); }
Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
}  // namespace

double lengthOf(Point a, Point b) { return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)); }

double convertDegreesToRadians(double degrees) { return degrees * kPi / 180; }
double convertRadiansToDegrees(double radians) { return radians * 180 / kPi; }

// Turns about the origin. (1, 0) by 90 gives (0, 1), so positive angles look clockwise on screen.
Point rotateTo(Point p, double degrees) {
    double r = convertDegreesToRadians(degrees);
    return {p.x * std::cos(r) - p.y * std::sin(r), p.x * std::sin(r) + p.y * std::cos(r)};
}

// Shifts the centre to the origin, turns, and shifts back: (3, 2) about (2, 2) by 90 gives (2, 3).
// Rounding comes last, so it acts on the final coordinates.
Point rotateAboutPoint(Point p, Point centre, double degrees, bool round) {
    Point q = rotateTo(sub(p, centre), degrees);
    q = {q.x + centre.x, q.y + centre.y};
    if (round) q = {round_half_up(q.x), round_half_up(q.y)};
    return q;
}

// The result lies in 0 to below 360; atan2's negative half is moved up, so (0, -1) gives 270 and
// not -90. The origin has no direction and gives 0.
double angleOfPoint(Point p) {
    if (p.x == 0 && p.y == 0) return 0;
    double a = convertRadiansToDegrees(std::atan2(p.y, p.x));
    if (a < 0) a += 360;
    // A tiny negative angle plus 360 can round to exactly 360; this brings it back to 0.
    if (a >= 360) a -= 360;
    return a;
}

double angleBetweenPoints(Point a, Point b) { return angleOfPoint(sub(b, a)); }

// The same direction as angleBetweenPoints, but left in atan2's range of -180 to 180: straight up
// is -90 here and 270 there.
double angleOf(Point a, Point b) { return std::atan2(b.y - a.y, b.x - a.x) * 180 / kPi; }

// Moves b along the ray from a. Without max it lands exactly len away: a (0, 0), b (3, 4), len 10
// gives (6, 8). With max, a distance already between len and max keeps b, a longer one is cut to
// max and a shorter one stretched to len. Coinciding points give a, as there is no direction to
// follow.
Point extrudeToLen(Point a, Point b, double len, std::optional<double> max) {
    double d = lengthOf(a, b);
    if (d == 0) return a;
    if (max && d >= len && d <= *max) return b;
    double target = (max && d > *max) ? *max : len;
    double f = target / d;
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}

// Signed turn from b to a: 350 and 10 differ by 340, which becomes -20. One correction is enough
// only while both angles lie within the same full turn.
double smallestAngleDiff(double a, double b) {
    double d = a - b;
    if (d > 180)
        d -= 360;
    else if (d < -180)
        d += 360;
    return d;
}

// The angle at corner a by the law of cosines: with ab 3, ac 4 and bc 5 the cosine is 0 and the
// result 90. An arm of no length gives 0, avoiding a division by zero.
double angleAt(Point a, Point b, Point c) {
    double ab = lengthOf(a, b), ac = lengthOf(a, c), bc = lengthOf(b, c);
    if (ab == 0 || ac == 0) return 0;
    // Rounding can carry the cosine a hair past +-1 for points on one line.
    double cosine = std::clamp((ab * ab + ac * ac - bc * bc) / (2 * ab * ac), -1.0, 1.0);
    return convertRadiansToDegrees(std::acos(cosine));
}

// Inside, p's angles to the two arms add up to the angle between them (45 + 45 for 90); outside,
// they exceed it (100 + 10). Rounding to whole degrees absorbs floating-point error.
bool isPointInAngle(Point a, Point b, Point c, Point p) {
    return round_half_up(angleAt(a, b, c)) >= round_half_up(angleAt(a, b, p) + angleAt(a, c, p));
}

double fractionOf(double whole, double part) { return part / whole; }
double percentageOf(double whole, double part) { return 100 * part / whole; }

Point midPoint(const std::vector<Point>& points) {
    if (points.empty()) return {};
    Point s;
    for (const Point& p : points) s = {s.x + p.x, s.y + p.y};
    return {s.x / double(points.size()), s.y / double(points.size())};
}

Point midPoint(const eng::Group& group) {
    std::vector<Point> pts;
    for (const auto& c : group.children()) pts.push_back({c->x, c->y});
    return midPoint(pts);
}

// The first two points are taken as opposite corners; further ones are ignored.
Point midPointOfRect(const std::vector<Point>& corners) {
    if (corners.size() < 2) return corners.empty() ? Point{} : corners[0];
    return {(corners[0].x + corners[1].x) / 2, (corners[0].y + corners[1].y) / 2};
}

// Takes x and y alternating and averages the corners, so the list must hold complete pairs.
Point midPointOfShape(const std::vector<double>& flat) {
    if (flat.size() < 2) return {};
    double sx = 0, sy = 0;
    for (size_t i = 0; i + 1 < flat.size(); i += 2) {
        sx += flat[i];
        sy += flat[i + 1];
    }
    double half = double(flat.size()) / 2;
    return {sx / half, sy / half};
}

// The sign of a cross product, as seen walking from a to b: with a (0, 0) and b (1, 0), the point
// (0, 1) below gives k = 1, on the right. A point on the line gives 0 and false.
std::pair<bool, double> isOnRight(Point a, Point b, Point c) {
    double k = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return {k > 0, k};
}

// n is perpendicular to the line and not of unit length; dividing by its squared length makes up
// for that. Across the x axis (2, 3) becomes (2, -3).
Point reflect(Point a, Point b, Point p) {
    Point n{b.y - a.y, a.x - b.x};
    double nn = dot(n, n);
    if (nn == 0) return p;
    double t = dot(n, sub(p, a)) / nn;
    return {p.x - 2 * t * n.x, p.y - 2 * t * n.y};
}

// ua and ub are the positions of the crossing along ab and cd, from 0 to 1, so touching ends
// count. Parallel segments give none, even when they overlap.
std::optional<Point> doLinesIntersect(Point a, Point b, Point c, Point d) {
    double den = (d.y - c.y) * (b.x - a.x) - (d.x - c.x) * (b.y - a.y);
    if (den == 0) return std::nullopt;
    double ua = ((d.x - c.x) * (a.y - c.y) - (d.y - c.y) * (a.x - c.x)) / den;
    double ub = ((b.x - a.x) * (a.y - c.y) - (b.y - a.y) * (a.x - c.x)) / den;
    if (ua < 0 || ua > 1 || ub < 0 || ub > 1) return std::nullopt;
    return Point{a.x + ua * (b.x - a.x), a.y + ua * (b.y - a.y)};
}

// Projects p onto the line and clamps to the segment: for (0, 0) to (10, 0) and p (13, 5), t is
// 1.3, cut to 1, giving the end b.
Point GetClosestPoint(Point a, Point b, Point p) {
    Point ab = sub(b, a);
    double len2 = dot(ab, ab);
    if (len2 == 0) return a;
    double t = std::clamp(dot(sub(p, a), ab) / len2, 0.0, 1.0);
    return {a.x + t * ab.x, a.y + t * ab.y};
}

bool pointInCircle(Point centre, Point p, double radius) { return lengthOf(centre, p) < radius; }

// Even-odd rule: each edge crossed to the left of p flips the answer.
bool pointInPolygon(const Polygon& poly, Point p) {
    bool inside = false;
    size_t n = poly.size();
    if (n == 0) return false;
    size_t j = n - 1;
    for (size_t i = 0; i < n; ++i) {
        const Point& pi = poly[i];
        const Point& pj = poly[j];
        // One end must be strictly above p and the other level or below, so a corner level with p
        // is not counted twice where the outline passes through it. Horizontal edges fail this
        // test, which keeps the division below from being by zero.
        if (((pi.y < p.y && pj.y >= p.y) || (pj.y < p.y && pi.y >= p.y)) && (pi.x <= p.x || pj.x <= p.x)) {
            if (pi.x + (p.y - pi.y) / (pj.y - pi.y) * (pj.x - pi.x) < p.x) inside = !inside;
        }
        j = i;
    }
    return inside;
}

bool pointInPolygons(const std::vector<Polygon>& polygons, Point p) {
    for (const auto& poly : polygons)
        if (pointInPolygon(poly, p)) return true;
    return false;
}

// Sums the cross products of a triangle fan from the first point. (0, 0), (1, 0), (1, 1) gives -1,
// clockwise on screen; a polygon without area gives false.
bool isPolyClockwise(const Polygon& poly) {
    if (poly.size() < 3) return false;
    double sum = 0;
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
        Point v = sub(poly[i], poly[0]);
        Point w = sub(poly[i + 1], poly[0]);
        sum += w.x * v.y - v.x * w.y;
    }
    return sum < 0;
}

// Fills by horizontal rows row_h apart, each span between paired edge crossings becoming one
// rectangle or a run of cells. With inverted set, six points are inserted into the caller's own
// pts, so pass a copy if the outline is needed again.
eng::GroupPtr polygonFill(Polygon& pts, bool inverted, bool cells, double cell_w, double row_h,
                          std::optional<eng::Color> color) {
    auto group = eng::new_group();
    const auto& m = eng::stage().metrics();
    const double cw = m.content_w, ch = m.content_h;
    if (inverted) {
        // Leave the polygon at its point nearest the top-left corner, run round the screen's
        // edge and come back the same way, so the even-odd fill covers the outside.
        double best = 5000;
        // Stays empty when no point lies nearer than 5000 to the corner; the polygon is then
        // filled without inversion.
        std::optional<size_t> at;
        for (size_t i = 0; i < pts.size(); ++i) {
            double d = lengthOf({0, 0}, pts[i]);
            if (d < best) {
                best = d;
                at = i;
            }
        }
        if (at) {
            Polygon edge{pts[*at], {0, 0}, {cw, 0}, {cw, ch}, {0, ch}, {0, 0}};
            pts.insert(pts.begin() + long(*at), edge.begin(), edge.end());
        }
    }
    if (pts.empty() || row_h <= 0) return group;
    double top = ch, bottom = 0, left = cw, right = 0;
    for (const Point& p : pts) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    auto rect_color = [&]() {
        if (color) return *color;
        // Three channel draws per rectangle; the values stay as drawn, so they show as white.
        double r = double(eng::rt().random.range(100, 255));
        double g = double(eng::rt().random.range(100, 255));
        double b = double(eng::rt().random.range(100, 255));
        return eng::Color{float(std::min(1.0, r)), float(std::min(1.0, g)), float(std::min(1.0, b)), 1};
    };
    auto add_rect = [&](double cx, double y, double w) {
        auto r = eng::new_rect(cx, y, w, row_h, group.get());
        r->fill = rect_color();
    };
    const size_t n = pts.size();
    // The small slack keeps a last row that accumulated fractional steps would push just past the
    // bottom.
    for (double y = top; y <= bottom + 1e-9; y += row_h) {
        std::vector<double> xs;
        for (size_t i = 0; i < n; ++i) {
            const Point& pi = pts[i];
            const Point& pj = pts[i == 0 ? n - 1 : i - 1];
            if ((pi.y < y && y <= pj.y) || (pj.y < y && y <= pi.y))
                xs.push_back(pi.x + (y - pi.y) / (pj.y - pi.y) * (pj.x - pi.x));
        }
        std::sort(xs.begin(), xs.end());
        // Sorted crossings pair up as entry and exit: 2, 5, 8, 11 fills 2 to 5 and 8 to 11 and
        // leaves the gap.
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            double s = xs[k], e = xs[k + 1];
            if (s >= right) break;
            if (e <= left) continue;
            s = std::max(s, left);
            e = std::min(e, right);
            if (cells && cell_w > 0) {
                for (double x = s; x <= e + 1e-9; x += cell_w) add_rect(x, y, cell_w);
            } else {
                add_rect((s + e) / 2, y, e - s);
            }
        }
    }
    return group;
}

double clamp(double v, double low, double high) {
    if (v < low) return low;
    if (v > high) return high;
    return v;
}

// The angle is negated because y grows downward: force 10 at 90 points up, about (0, -10), so
// positive angles turn the opposite way to rotateTo.
Point forcesByAngle(double force, double degrees) {
    double r = convertDegreesToRadians(-degrees);
    return {force * std::cos(r), force * std::sin(r)};
}

}  // namespace mathlib
