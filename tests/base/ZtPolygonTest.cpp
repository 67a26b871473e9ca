#include "base/ZtPolygon.h"

#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <set>

namespace {

using vtest::poly;

ZtArray<ZtPoint2D> poly2D(std::initializer_list<ZtPoint2D> corners) {
    return vtest::pointsOf(corners);
}

const ZtArray<ZtPoint> kUnitSquare = poly({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
// The L-shaped hexagon: a 2 x 2 square without its upper right quarter.
const ZtArray<ZtPoint> kLShape =
    poly({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});

// Checks a triangulation of a planar polygon: n - 2 triangles of distinct,
// valid corner indices; with checkCover, every triangle turned the
// polygon's way and together of the polygon's area, so they cover it
// without overlap.
void expectTriangulation(const ZtArray<ZtPoint>& polygon, const ZtArray<ZtArray<int>>& tris,
                         bool checkCover) {
    const int n = polygon.count;
    ASSERT_EQ(tris.count, n < 3 ? 0 : n - 2);
    ZtPoint normal;
    const float twiceArea = ZtPolygonNormal(normal, polygon);
    float sum = 0;
    for (int t = 0; t < tris.count; ++t) {
        const ZtArray<int>& tri = tris.items[t];
        ASSERT_EQ(tri.count, 3) << "triangle " << t;
        std::set<int> distinct;
        for (int i = 0; i < 3; ++i) {
            ASSERT_GE(tri.items[i], 0) << "triangle " << t;
            ASSERT_LT(tri.items[i], n) << "triangle " << t;
            distinct.insert(tri.items[i]);
        }
        EXPECT_EQ(distinct.size(), 3u) << "triangle " << t;
        if (!checkCover) continue;
        const ZtPoint& a = polygon.items[tri.items[0]];
        const ZtPoint& b = polygon.items[tri.items[1]];
        const ZtPoint& c = polygon.items[tri.items[2]];
        const float signedTwice = (b - a).cross(c - a).dot(normal);
        EXPECT_GT(signedTwice, 0) << "triangle " << t << " is turned the wrong way";
        sum += signedTwice;
    }
    if (checkCover) {
        EXPECT_NEAR(sum, twiceArea, 1e-4f);
    }
}

}  // namespace

TEST(ZtPolygonNormal, NewellNormals) {
    struct Case {
        ZtArray<ZtPoint> polygon;
        ZtPoint normal;
        float length;
    };
    const Case cases[] = {
        {kUnitSquare, {0, 0, 1}, 2},
        {poly({{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}), {0, 0, -1}, 2},
        {poly({{0, 0, 0}, {0, 3, 0}, {0, 0, 4}}), {1, 0, 0}, 12},
        {kLShape, {0, 0, 1}, 6},
        {poly({{0, 0, 0}, {1, 0, 0}}), {0, 0, 0}, 0},
        {poly({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}), {0, 0, 0}, 0},
        {poly({{5, 5, 5}}), {0, 0, 0}, 0},
        {poly({}), {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.polygon.count << " corners, expected " << c.normal);
        ZtPoint n(9, 9, 9);
        EXPECT_FLOAT_EQ(ZtPolygonNormal(n, c.polygon), c.length);
        EXPECT_PRED_FORMAT3(vtest::near, n, c.normal, 1e-6f);
    }
}

TEST(ZtPointInPolygon2D, InsideOutsideEdgesAndCorners) {
    const ZtArray<ZtPoint2D> square = poly2D({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    struct Case {
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {0.5f, 0.5f, true},  {1.5f, 0.5f, false}, {-0.5f, 0.5f, false}, {0.5f, 1.5f, false},
        // Half-open edges: bottom and left belong to the square, top and
        // right do not; of the corners only the bottom left one.
        {0.5f, 0, true},     {0.5f, 1, false},    {0, 0.5f, true},      {1, 0.5f, false},
        {0, 0, true},        {1, 0, false},       {1, 1, false},        {0, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZtPointInPolygon2D(square, c.x, c.y), c.inside) << c.x << ", " << c.y;

    // A concave polygon: the notch of the L is outside.
    const ZtArray<ZtPoint2D> l = poly2D({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    EXPECT_TRUE(ZtPointInPolygon2D(l, 0.5f, 1.5f));
    EXPECT_TRUE(ZtPointInPolygon2D(l, 1.5f, 0.5f));
    EXPECT_FALSE(ZtPointInPolygon2D(l, 1.5f, 1.5f));
    EXPECT_FALSE(ZtPointInPolygon2D(poly2D({}), 0, 0));
}

TEST(ZtPolygonGeometry, BoxCornersAndBoundingBox) {
    ZtArray<ZtPoint> corners;
    ZtBoxCorners(corners, 0, 1, 2, 10, 11, 12);
    ASSERT_EQ(corners.count, 8);
    const ZtPoint expected[8] = {{0, 1, 2},   {10, 1, 2},   {0, 11, 2},  {10, 11, 2},
                                 {0, 1, 12},  {10, 1, 12},  {0, 11, 12}, {10, 11, 12}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(corners.items[i], expected[i]) << i;

    float x0, x1, y0, y1, z0, z1;
    ZtBoundingBox(x0, x1, y0, y1, z0, z1, poly({{1, -2, 3}, {-4, 5, 0}, {2, 0, -6}}));
    EXPECT_EQ(x0, -4);
    EXPECT_EQ(x1, 2);
    EXPECT_EQ(y0, -2);
    EXPECT_EQ(y1, 5);
    EXPECT_EQ(z0, -6);
    EXPECT_EQ(z1, 3);
    ZtBoundingBox(x0, x1, y0, y1, z0, z1, poly({}));
    EXPECT_EQ(x0, FLT_MAX);
    EXPECT_EQ(x1, -FLT_MAX);
    EXPECT_EQ(z0, FLT_MAX);
}

TEST(ZtPolygonGeometry, TriangleArea) {
    const ZtPoint flat[3] = {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}};
    const ZtPoint repeated[3] = {{1, 2, 3}, {1, 2, 3}, {4, 5, 6}};
    const ZtPoint proper[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    EXPECT_FALSE(ZtTriangleHasArea(flat));
    EXPECT_FALSE(ZtTriangleHasArea(repeated));
    EXPECT_TRUE(ZtTriangleHasArea(proper));
}

TEST(ZtPolygonGeometry, ClosestPointOnSegment) {
    const ZtPoint a(0, 0, 0), b(2, 0, 0);
    struct Case {
        ZtPoint q, expected;
    };
    const Case cases[] = {
        {{1, 5, 0}, {1, 0, 0}},
        {{-3, 1, 0}, {0, 0, 0}},
        {{7, 0, 1}, {2, 0, 0}},
        {{0.5f, 0, 0}, {0.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        ZtPoint out;
        ZtClosestPointOnSegment(out, a, b, c.q);
        EXPECT_PRED_FORMAT3(vtest::near, out, c.expected, 1e-6f);
    }
    ZtPoint out;
    ZtClosestPointOnSegment(out, ZtPoint(1, 2, 3), ZtPoint(1, 2, 3), ZtPoint(9, 9, 9));
    EXPECT_EQ(out, ZtPoint(1, 2, 3));

    ZtPoint2D o;
    ZtClosestPointOnSegment2D(o, {0, 0}, {0, 4}, {3, 1});
    EXPECT_FLOAT_EQ(o.x, 0);
    EXPECT_FLOAT_EQ(o.y, 1);
    ZtClosestPointOnSegment2D(o, {0, 0}, {0, 4}, {3, 9});
    EXPECT_FLOAT_EQ(o.y, 4);
    ZtClosestPointOnSegment2D(o, {1, 1}, {1, 1}, {3, 9});
    EXPECT_FLOAT_EQ(o.x, 1);
    EXPECT_FLOAT_EQ(o.y, 1);
}

TEST(ZtPolygonGeometry, Barycentric) {
    struct Case {
        ZtPoint p, c0, c1, c2, weights;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}},
        {{0.25f, 0.25f, 5}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 0.25f, 0.25f}},
        // Triangles facing x and y are solved in the y-z and z-x planes.
        {{7, 0.25f, 0.5f}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.25f, 0.25f, 0.5f}},
        {{0.5f, -3, 0.25f}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0.25f, 0.25f, 0.5f}},
        // Outside the triangle some weight is negative.
        {{2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 2, 0}},
    };
    for (const Case& c : cases) {
        ZtPoint w;
        ZtBarycentric(w, c.p, c.c0, c.c1, c.c2);
        EXPECT_PRED_FORMAT3(vtest::near, w, c.weights, 1e-6f);
    }
}

// A triangle without area once gave weights divided by zero (NaN or
// infinite), which reached the posing: they are now the weights of the
// point nearest p on the nearest edge, or of a corner.
TEST(ZtPolygonGeometry, BarycentricOfATriangleWithoutArea) {
    struct Case {
        const char* what;
        ZtPoint p, c0, c1, c2, weights;
    };
    const Case cases[] = {
        {"collinear, p on the middle of the long edge",
         {1, 0, 0},
         {0, 0, 0},
         {2, 0, 0},
         {0.5f, 0, 0},
         {0.5f, 0.5f, 0}},
        {"collinear, p beside the line",
         {1.5f, 3, 0},
         {0, 0, 0},
         {1, 0, 0},
         {2, 0, 0},
         {0, 0.5f, 0.5f}},
        {"collinear, p past the end", {5, 0, 1}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}},
        {"collinear along z", {0, 0, 1}, {0, 0, 0}, {0, 0, 2}, {0, 0, 4}, {0.5f, 0.5f, 0}},
        {"two corners coincide", {0.25f, 1, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0.75f, 0.25f}},
        {"all corners coincide", {3, 4, 5}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 0, 0}},
        {"a sliver below rounding", {3, 0, 0}, {0, 0, 0}, {2, 1e-9f, 0}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZtPoint w;
        ZtBarycentric(w, c.p, c.c0, c.c1, c.c2);
        EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z));
        EXPECT_PRED_FORMAT3(vtest::near, w, c.weights, 1e-6f);
        EXPECT_NEAR(w.x + w.y + w.z, 1.0f, 1e-6f);
    }
}

TEST(ZtPolygonGeometry, RayPlane) {
    float t = -99;
    EXPECT_FALSE(ZtRayPlaneIntersection(t, {0, 0, 5}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(t, -99);
    EXPECT_TRUE(ZtRayPlaneIntersection(t, {0, 0, 5}, {0, 0, -2}, {3, 3, 1}, {0, 0, 1}));
    EXPECT_FLOAT_EQ(t, 2);
    // Behind the origin: a negative parameter, still a hit.
    EXPECT_TRUE(ZtRayPlaneIntersection(t, {0, 0, 5}, {0, 0, 1}, {0, 0, 1}, {0, 0, 3}));
    EXPECT_FLOAT_EQ(t, -4);
}

TEST(ZtPolygonGeometry, RayCylinder) {
    const ZtPoint a(0, 0, 0), b(0, 0, 10);
    struct Case {
        ZtPoint origin, direction;
        float radius;
        bool hit;
        float t;
    };
    const Case cases[] = {
        {{-5, 0, 5}, {1, 0, 0}, 1, true, 4},
        {{-5, 0, 11}, {1, 0, 0}, 1, false, 0},
        {{-5, 0, -1}, {1, 0, 0}, 1, false, 0},
        // Along the axis: no crossing with the side at all.
        {{0, 0, -5}, {0, 0, 1}, 1, false, 0},
        {{0.5f, 0, -5}, {0, 0, 1}, 1, false, 0},
        // Pointing away, and passing beside.
        {{-5, 0, 5}, {-1, 0, 0}, 1, false, 0},
        {{-5, 3, 5}, {1, 0, 0}, 1, false, 0},
        // From inside, the way out is the hit.
        {{0, 0, 5}, {0, 2, 0}, 1, true, 0.5f},
        // The nearer crossing lies at an end; the farther one is not tried.
        {{-5, 0, -1}, {1, 0, 0.25f}, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin << " towards " << c.direction);
        float t = -99;
        EXPECT_EQ(ZtRayCylinderIntersection(t, c.origin, c.direction, a, b, c.radius), c.hit);
        if (c.hit)
            EXPECT_NEAR(t, c.t, 1e-5f);
        else
            EXPECT_EQ(t, -99);
    }
    // A slanted axis.
    float t = 0;
    EXPECT_TRUE(ZtRayCylinderIntersection(t, {10, 2.5f, 2.5f}, {-1, 0, 0}, {0, 0, 0}, {0, 5, 5}, 2));
    EXPECT_NEAR(t, 8, 1e-5f);
    // A zero-length axis is no cylinder.
    EXPECT_FALSE(ZtRayCylinderIntersection(t, {-5, 0, 0}, {1, 0, 0}, a, a, 1));
}

TEST(ZtClosestPointOnPolygon, AboveBesideAndBelow) {
    struct Case {
        ZtPoint q, point;
        float distance;
        int tri[3];
    };
    const Case cases[] = {
        {{0.5f, 0.25f, 2}, {0.5f, 0.25f, 0}, 2, {0, 1, 2}},
        {{0.25f, 0.75f, -3}, {0.25f, 0.75f, 0}, -3, {0, 2, 3}},
        {{3, 0.5f, 0}, {1, 0.5f, 0}, 0, {0, 1, 2}},
        {{-2, -2, 1}, {0, 0, 0}, 1, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.q);
        ZtPoint out;
        float dist = 99;
        int tri[3] = {9, 9, 9};
        ZtClosestPointOnPolygon(out, kUnitSquare, c.q, &dist, tri);
        EXPECT_PRED_FORMAT3(vtest::near, out, c.point, 1e-6f);
        EXPECT_NEAR(dist, c.distance, 1e-6f);
        EXPECT_EQ(tri[0], c.tri[0]);
        EXPECT_EQ(tri[1], c.tri[1]);
        EXPECT_EQ(tri[2], c.tri[2]);
    }
    // A triangle facing x, projected to the y-z plane.
    ZtPoint out;
    float dist = 0;
    ZtClosestPointOnPolygon(out, poly({{1, 0, 0}, {1, 2, 0}, {1, 0, 2}}), {4, 0.5f, 0.5f}, &dist,
                            nullptr);
    EXPECT_PRED_FORMAT3(vtest::near, out, ZtPoint(1, 0.5f, 0.5f), 1e-6f);
    EXPECT_NEAR(std::fabs(dist), 3, 1e-6f);
}

TEST(ZtClosestPointOnPolygon, SkipsDegenerateTrianglesAndReportsNoneFound) {
    // The first fan triangle repeats a corner; the second one counts.
    ZtPoint out;
    int tri[3];
    ZtClosestPointOnPolygon(out, poly({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                            {0.2f, 0.2f, 1}, nullptr, tri);
    EXPECT_PRED_FORMAT3(vtest::near, out, ZtPoint(0.2f, 0.2f, 0), 1e-6f);
    EXPECT_EQ(tri[1], 2);
    EXPECT_EQ(tri[2], 3);

    const ZtArray<ZtPoint> none[] = {poly({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}),
                                     poly({{1, 1, 1}, {2, 2, 2}}), poly({})};
    for (const ZtArray<ZtPoint>& p : none) {
        ZtPoint o(9, 9, 9);
        float dist = 99;
        int t[3] = {9, 9, 9};
        ZtClosestPointOnPolygon(o, p, {5, 5, 5}, &dist, t);
        EXPECT_EQ(o, ZtPoint(0, 0, 0));
        EXPECT_EQ(dist, 0);
        EXPECT_EQ(t[0], 0);
        EXPECT_EQ(t[1], -2);
        EXPECT_EQ(t[2], -1);
    }
}

TEST(ZtTriangulatePolygon, ConvexAndConcave) {
    ZtArray<ZtArray<int>> tris;
    ZtTriangulatePolygon(poly({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), tris);
    expectTriangulation(poly({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), tris, true);

    ZtTriangulatePolygon(kUnitSquare, tris);
    expectTriangulation(kUnitSquare, tris, true);

    // Clockwise, and not in a coordinate plane.
    const ZtArray<ZtPoint> tilted = poly({{0, 0, 0}, {0, 2, 2}, {2, 2, 2}, {3, 1, 1}, {2, 0, 0}});
    ZtTriangulatePolygon(tilted, tris);
    expectTriangulation(tilted, tris, true);

    ZtTriangulatePolygon(kLShape, tris);
    expectTriangulation(kLShape, tris, true);
    // The reflex corner (1, 1) is never cut off.
    for (int t = 0; t < tris.count; ++t) EXPECT_NE(tris.items[t].items[1], 3) << t;

    // A comb with two notches.
    const ZtArray<ZtPoint> comb = poly({{0, 0, 0}, {5, 0, 0}, {5, 3, 0}, {4, 3, 0}, {4, 1, 0},
                                        {3, 1, 0}, {3, 3, 0}, {2, 3, 0}, {2, 1, 0}, {1, 1, 0},
                                        {1, 3, 0}, {0, 3, 0}});
    ZtTriangulatePolygon(comb, tris);
    expectTriangulation(comb, tris, true);
}

TEST(ZtTriangulatePolygon, DegenerateInputEnds) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ZtArray<ZtPoint> cases[] = {
        poly({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}),
        poly({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}),
        poly({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, {0, 0, 0}}),
        poly({{0, 0, 0}, {1, 0, 0}, {nan, 0, 0}, {0, 1, 0}}),
        // A figure eight whose lobes cancel: the normal is zero.
        poly({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}),
        // A figure eight with a big counter-clockwise lobe and a small
        // clockwise one: once the big lobe is cut away the rest turns the
        // other way.
        poly({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {2, 2, 0}, {3, 3, 0}, {3, 2, 0},
              {2, 3, 0}}),
        // A square with a zero-width spike and a repeated corner.
        poly({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5f, 1, 0}, {0.5f, 3, 0},
              {0.5f, 1, 0}, {0, 1, 0}}),
    };
    for (int i = 0; i < static_cast<int>(sizeof cases / sizeof cases[0]); ++i) {
        SCOPED_TRACE(i);
        ZtArray<ZtArray<int>> tris;
        ZtTriangulatePolygon(cases[i], tris);
        expectTriangulation(cases[i], tris, false);
    }
}

TEST(ZtTriangulatePolygon, TooFewCorners) {
    ZtArray<ZtArray<int>> tris;
    tris.resize(4);
    ZtTriangulatePolygon(poly({{0, 0, 0}, {1, 0, 0}}), tris);
    EXPECT_EQ(tris.count, 0);
    ZtTriangulatePolygon(poly({}), tris);
    EXPECT_EQ(tris.count, 0);
}
