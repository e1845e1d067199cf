// Plane geometry on screen points: y grows downward and a positive angle turns clockwise on the
// screen (0 right, 90 down), the same sense as a display object's rotation. Angles are degrees
// unless a name says radians. Functions that return a point return a new one; only polygonFill
// changes its argument (the inverted fill threads the screen's edge into the caller's list).
#pragma once
#include <optional>
#include <utility>
#include <vector>

#include "engine/display.hpp"

namespace mathlib {

using Point = eng::Point;
using Polygon = std::vector<Point>;

double lengthOf(Point a, Point b);
double convertDegreesToRadians(double degrees);
double convertRadiansToDegrees(double radians);
Point rotateTo(Point p, double degrees);
Point rotateAboutPoint(Point p, Point centre, double degrees, bool round = false);
double angleOfPoint(Point p);                 // 0 <= angle < 360; (0, 0) gives 0
double angleBetweenPoints(Point a, Point b);  // angleOfPoint(b - a)
double angleOf(Point a, Point b);             // atan2 in degrees, -180 < angle <= 180
// The point on the ray from a through b at distance len from a; with a maximum, b itself while
// its distance lies between len and max, else the nearer limit. Two equal points give a.
Point extrudeToLen(Point a, Point b, double len, std::optional<double> max = std::nullopt);
double smallestAngleDiff(double a, double b);
double angleAt(Point a, Point b, Point c);  // 0..180; 0 when a side has no length
bool isPointInAngle(Point a, Point b, Point c, Point p);
double fractionOf(double whole, double part);
double percentageOf(double whole, double part);
Point midPoint(const std::vector<Point>& points);  // (0, 0) for an empty list
Point midPoint(const eng::Group& group);           // over the group's children, in order
Point midPointOfRect(const std::vector<Point>& corners);
Point midPointOfShape(const std::vector<double>& flat);  // (0, 0) for an empty list
// Whether c lies to the right of the direction a -> b on the screen, and the cross product.
std::pair<bool, double> isOnRight(Point a, Point b, Point c);
Point reflect(Point a, Point b, Point p);  // two equal points give p
// The crossing of segments a-b and c-d (touching ends count); nothing for parallel segments.
std::optional<Point> doLinesIntersect(Point a, Point b, Point c, Point d);
Point GetClosestPoint(Point a, Point b, Point p);          // two equal points give a
bool pointInCircle(Point centre, Point p, double radius);  // on the circle is outside
bool pointInPolygon(const Polygon& polygon, Point p);      // even-odd rule
bool pointInPolygons(const std::vector<Polygon>& polygons, Point p);
bool isPolyClockwise(const Polygon& polygon);
// A new group of filled rectangles covering the polygon (or, inverted, the screen outside it),
// row by row; with cells, each row is cut into cells of cell_w. Colour components 0..1; without
// a colour each rectangle draws three whole numbers of 100..255, which show as full white (a
// component above 1 counts as 1).
eng::GroupPtr polygonFill(Polygon& points, bool inverted, bool cells, double cell_w, double row_h,
                          std::optional<eng::Color> color = std::nullopt);
double clamp(double v, double low, double high);    // low is tested first
Point forcesByAngle(double force, double degrees);  // counter-clockwise: 90 points up

}  // namespace mathlib
