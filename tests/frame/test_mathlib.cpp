// Geometry on screen points: y grows downward, positive angles turn clockwise.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "frame/mathlib.hpp"
#include "tests/support/runtime.hpp"

using namespace mathlib;

namespace {

// Allows for the rounding in sines, cosines and arc tangents, which seldom hit whole numbers
// exactly.
constexpr double kEps = 1e-9;

// Most cases are plain arithmetic; the ones on groups and fills start a runtime of their own.
struct Geometry : support::RuntimeTest {};

// The two functions measure the same direction over different ranges. angleBetweenPoints stays
// between 0 and 360, while angleOf goes negative for directions that point up the screen: straight
// up is 270 in one and -90 in the other. Two equal points give 0 in both.
TEST_F(Geometry, AnglesAreClockwiseWithYDown) {
    struct Case {
        Point a, b;
        double between, of;
    } cases[] = {
        {{0, 0}, {10, 0}, 0, 0},         {{0, 0}, {0, 10}, 90, 90}, {{0, 0}, {-10, 0}, 180, 180},
        {{0, 0}, {0, -10}, 270, -90},    {{5, 5}, {5, 5}, 0, 0},    {{1, 1}, {2, 2}, 45, 45},
        {{0, 0}, {-10, -10}, 225, -135},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(angleBetweenPoints(c.a, c.b), c.between, kEps) << c.b.x << "," << c.b.y;
        EXPECT_NEAR(angleOf(c.a, c.b), c.of, kEps) << c.b.x << "," << c.b.y;
    }
    EXPECT_NEAR(angleOfPoint({0, 10}), 90, kEps);
    EXPECT_NEAR(convertDegreesToRadians(180), M_PI, kEps);
    EXPECT_NEAR(convertRadiansToDegrees(M_PI / 2), 90, kEps);
    // The result is the first angle minus the second, taken the short way round: 10 - 350 = -340,
    // and adding 360 gives 20. Swapping the arguments changes the sign.
    EXPECT_DOUBLE_EQ(smallestAngleDiff(10, 350), 20);
    EXPECT_DOUBLE_EQ(smallestAngleDiff(350, 10), -20);
    EXPECT_DOUBLE_EQ(smallestAngleDiff(30, 10), 20);
}

TEST_F(Geometry, RotationsAndForces) {
    struct Case {
        Point p;
        double deg;
        Point out;
    } cases[] = {{{10, 0}, 90, {0, 10}}, {{10, 0}, 180, {-10, 0}}, {{0, 10}, 90, {-10, 0}}, {{3, 4}, 0, {3, 4}}};
    for (const auto& c : cases) {
        Point r = rotateTo(c.p, c.deg);
        EXPECT_NEAR(r.x, c.out.x, 1e-9);
        EXPECT_NEAR(r.y, c.out.y, 1e-9);
    }
    // The offset from the centre, 2,0, turns into 0,2 and is added back to 10,5, which gives 10,7.
    Point q = rotateAboutPoint({12, 5}, {10, 5}, 90);
    EXPECT_NEAR(q.x, 10, 1e-9);
    EXPECT_NEAR(q.y, 7, 1e-9);
    Point rounded = rotateAboutPoint({10.4, 0}, {0, 0}, 45, true);
    EXPECT_EQ(rounded.x, 7);  // 7.35 -> 7
    EXPECT_EQ(rounded.y, 7);
    EXPECT_EQ(rotateAboutPoint({0.5, 2.5}, {0, 0}, 0, true).x, 1) << "halves go up";
    // Here 90 degrees points up the screen, so y is negative. That is the opposite of rotateTo,
    // where 90 degrees turns a point downward, so the two must not be mixed without changing the
    // sign.
    Point f = forcesByAngle(10, 90);
    EXPECT_NEAR(f.x, 0, 1e-9);
    EXPECT_NEAR(f.y, -10, 1e-9);
}

TEST_F(Geometry, DistancesAndPoints) {
    EXPECT_DOUBLE_EQ(lengthOf({0, 0}, {3, 4}), 5);
    struct Extrude {
        Point b;
        double len;
        std::optional<double> max;
        // Without a maximum the point is put exactly at the given length. With one, the length
        // acts as a minimum: distance 10 lies between 5 and 15 and stays, 30 is cut to 15 and 2 is
        // stretched to 5. Two equal points have no direction, so the point stays where it is.
        Point out;
    } ex[] = {
        {{10, 0}, 5, std::nullopt, {5, 0}},
        {{10, 0}, 20, std::nullopt, {20, 0}},
        {{10, 0}, 5, 15, {10, 0}},
        {{30, 0}, 5, 15, {15, 0}},
        {{2, 0}, 5, 15, {5, 0}},
        {{0, 0}, 5, std::nullopt, {0, 0}},
    };
    for (const auto& c : ex) {
        Point p = extrudeToLen({0, 0}, c.b, c.len, c.max);
        EXPECT_NEAR(p.x, c.out.x, kEps) << c.b.x << " " << c.len;
        EXPECT_NEAR(p.y, c.out.y, kEps);
    }
    // The whole comes first and the part second: 50 / 200 = 0.25.
    EXPECT_DOUBLE_EQ(fractionOf(200, 50), 0.25);
    EXPECT_DOUBLE_EQ(percentageOf(200, 50), 25);
    // The middle is the average of the points, not of their bounds: y is (0 + 0 + 30) / 3 = 10,
    // not 15.
    Point m = midPoint({{0, 0}, {10, 0}, {5, 30}});
    EXPECT_DOUBLE_EQ(m.x, 5);
    EXPECT_DOUBLE_EQ(m.y, 10);
    Point r = midPointOfRect({{0, 0}, {10, 20}});
    EXPECT_DOUBLE_EQ(r.x, 5);
    EXPECT_DOUBLE_EQ(r.y, 10);
    // The shape is a flat list of x and y in turn, here the four corners of a square.
    Point s = midPointOfShape({0, 0, 10, 0, 10, 10, 0, 10});
    EXPECT_DOUBLE_EQ(s.x, 5);
    EXPECT_DOUBLE_EQ(s.y, 5);
    // The type is written out because midPoint also takes a group. An empty list gives 0 rather
    // than a division by zero.
    EXPECT_DOUBLE_EQ(midPoint(std::vector<Point>{}).x, 0);
    // Display objects need a runtime, so one is started here. For a group, the positions of its
    // children are averaged: (10 + 30) / 2 = 20 and (10 + 50) / 2 = 30.
    fresh({});
    auto g = eng::new_group();
    eng::new_rect(10, 10, 1, 1, g.get());
    eng::new_rect(30, 50, 1, 1, g.get());
    EXPECT_DOUBLE_EQ(midPoint(*g).x, 20);
    EXPECT_DOUBLE_EQ(midPoint(*g).y, 30);
    Point c = GetClosestPoint({0, 0}, {10, 0}, {4, 7});
    EXPECT_DOUBLE_EQ(c.x, 4);
    EXPECT_DOUBLE_EQ(c.y, 0);
    EXPECT_DOUBLE_EQ(GetClosestPoint({0, 0}, {10, 0}, {-5, 3}).x, 0) << "held to the segment";
    Point mirror = reflect({0, 0}, {10, 0}, {3, 4});
    EXPECT_NEAR(mirror.x, 3, kEps);
    EXPECT_NEAR(mirror.y, -4, kEps);
    EXPECT_DOUBLE_EQ(clamp(5, 0, 3), 3);
    EXPECT_DOUBLE_EQ(clamp(-1, 0, 3), 0);
    EXPECT_DOUBLE_EQ(clamp(2, 0, 3), 2);
    EXPECT_DOUBLE_EQ(clamp(1, 5, 3), 5) << "low above high: low is tested first";
    EXPECT_DOUBLE_EQ(clamp(9, 5, 3), 3);
}

TEST_F(Geometry, AnglesAtPointsAndSides) {
    // The first point is the corner, and the other two give the directions of its sides.
    EXPECT_NEAR(angleAt({0, 0}, {10, 0}, {0, 10}), 90, 1e-9);
    EXPECT_NEAR(angleAt({0, 0}, {10, 0}, {-10, 0}), 180, 1e-9);
    EXPECT_NEAR(angleAt({0, 0}, {10, 0}, {20, 0}), 0, 1e-6);
    EXPECT_TRUE(isPointInAngle({0, 0}, {10, 0}, {0, 10}, {5, 5}));
    EXPECT_FALSE(isPointInAngle({0, 0}, {10, 0}, {0, 10}, {-5, 5}));
    // The second value is the cross product of the line and the point, 10 * 5 - 0 * 5 = 50. It is
    // positive to the right, and its sign decides the first value.
    auto [right, k] = isOnRight({0, 0}, {10, 0}, {5, 5});
    EXPECT_TRUE(right) << "below the line, to the right of its direction on screen";
    EXPECT_DOUBLE_EQ(k, 50);
    EXPECT_FALSE(isOnRight({0, 0}, {10, 0}, {5, -5}).first);
}

TEST_F(Geometry, SegmentsCircleAndPolygons) {
    auto hit = doLinesIntersect({0, 0}, {10, 10}, {0, 10}, {10, 0});
    ASSERT_TRUE(hit);
    EXPECT_DOUBLE_EQ(hit->x, 5);
    EXPECT_DOUBLE_EQ(hit->y, 5);
    auto ends = doLinesIntersect({0, 0}, {10, 0}, {10, 0}, {10, 10});
    ASSERT_TRUE(ends) << "touching ends count";
    EXPECT_DOUBLE_EQ(ends->x, 10);
    // Parallel segments never give a point, even where they share a stretch, because there is no
    // single crossing to return.
    EXPECT_FALSE(doLinesIntersect({0, 0}, {10, 0}, {5, 0}, {15, 0})) << "overlapping on one line";
    EXPECT_FALSE(doLinesIntersect({0, 0}, {10, 0}, {0, 1}, {10, 1}));
    // The endless lines would cross at 2.5,2.5, but the first segment already stops at 1,1.
    EXPECT_FALSE(doLinesIntersect({0, 0}, {1, 1}, {5, 0}, {0, 5}));
    EXPECT_TRUE(pointInCircle({0, 0}, {3, 3}, 5));
    EXPECT_FALSE(pointInCircle({0, 0}, {3, 4}, 5)) << "on the circle is outside";
    Polygon square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        Point p;
        bool in;
    } cases[] = {{{5, 5}, true}, {{15, 5}, false}, {{-1, 5}, false}, {{5, -1}, false}, {{9.9, 0.1}, true}};
    for (const auto& c : cases) EXPECT_EQ(pointInPolygon(square, c.p), c.in) << c.p.x << "," << c.p.y;
    // The matching polygon comes second in the list below, so the search must not stop at the
    // first one that misses.
    Polygon far{{100, 100}, {110, 100}, {110, 110}};
    EXPECT_TRUE(pointInPolygons({far, square}, {5, 5}));
    EXPECT_FALSE(pointInPolygons({far}, {5, 5}));
    // The corners run right, then down, then left, which is clockwise with y growing downward. The
    // list below visits the same corners the other way round.
    EXPECT_TRUE(isPolyClockwise(square));
    EXPECT_FALSE(isPolyClockwise({{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
}

TEST_F(Geometry, PolygonFill) {
    fresh({});
    Polygon square{{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    auto g = polygonFill(square, false, false, 0, 10, eng::Color{1, 0, 0, 1});
    ASSERT_TRUE(g);
    // The first row lies one step below the top edge and the last one on the bottom edge, so 10 to
    // 50 in steps of 10 gives four rows. Each is a rectangle centred at x = 30 and 40 wide.
    EXPECT_EQ(g->num_children(), 4u) << "rows at 20, 30, 40, 50";
    auto first = g->child(0);
    EXPECT_DOUBLE_EQ(first->width(), 40);
    EXPECT_DOUBLE_EQ(first->x, 30);
    EXPECT_DOUBLE_EQ(first->y, 20);
    EXPECT_EQ(first->fill, (eng::Color{1, 0, 0, 1}));
    // Cells step across each row from 10 to 50 with both ends included, which makes five of them:
    // 10, 20, 30, 40 and 50.
    auto cells = polygonFill(square, false, true, 10, 10);
    EXPECT_EQ(cells->num_children(), 4u * 5u) << "cells from the start to the end of each row";
    // An inverted fill changes the polygon it is given, so it works on a copy and leaves square as
    // it was.
    Polygon inv = square;
    auto outside = polygonFill(inv, true, false, 0, 20);
    EXPECT_EQ(inv.size(), square.size() + 6) << "the screen's edge threaded in";
    // The new points go in after the first corner, so the second point now lies on the left edge
    // of the screen.
    EXPECT_DOUBLE_EQ(inv[1].x, 0);
    // The inverted fill covers the screen outside the square and nothing inside it, row by row.
    auto covered = [&](double x, double y) {
        for (size_t i = 0; i < outside->num_children(); ++i) {
            auto r = outside->child(i);
            if (std::fabs(r->y - y) < 1e-9 && r->x - r->width() / 2 <= x && x <= r->x + r->width() / 2) return true;
        }
        return false;
    };
    // The step matches the row distance of 20, so every y tested is one that has a row. Only the
    // rows at 20 and 40 cross the square: there 30 and 49 must be left open, while 5 and 51, just
    // outside it, must be covered. No x lies on the edges 10 or 50, where the answer would be
    // unclear.
    for (double y = 20; y < 480; y += 20)
        for (double x : {1.0, 5.0, 30.0, 49.0, 51.0, 160.0, 319.0}) {
            bool inside = x > 10 && x < 50 && y > 10 && y < 50;
            EXPECT_EQ(covered(x, y), !inside) << x << "," << y;
        }
}

}  // namespace
