#include "base/ZtPoint.h"

#include "base/ZtArray.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <type_traits>

namespace {

using vtest::kNaN;

ZtArray<ZtPoint> pointArray(std::initializer_list<ZtPoint> points) {
    ZtArray<ZtPoint> a;
    a.resize(int(points.size()));
    int i = 0;
    for (const ZtPoint& p : points)
        a.items[i++] = p;
    return a;
}

TEST(ZtPoint, IsAPackedValueType) {
    static_assert(sizeof(ZtPoint) == 12, "points are packed 12 bytes apart in arrays");
    static_assert(sizeof(ZtPoint2D) == 8, "2-D points are packed 8 bytes apart");
    static_assert(std::is_trivially_copyable<ZtPoint>::value, "points move bitwise");
    const ZtPoint p;
    EXPECT_EQ(p, ZtPoint(0, 0, 0));
    const ZtPoint2D q;
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
}

TEST(ZtPoint, DotLengthAndCross) {
    const ZtPoint a(1, 2, 3), b(4, -5, 6);
    EXPECT_EQ(a.dot(b), 12.0f);
    EXPECT_EQ(ZtPoint(3, 4, 12).length(), 13.0f);
    EXPECT_EQ(a.cross(b), ZtPoint(27, 6, -13));
    // Right-handed: X x Y = Z, Y x Z = X, Z x X = Y.
    EXPECT_EQ(ZtPoint(1, 0, 0).cross(ZtPoint(0, 1, 0)), ZtPoint(0, 0, 1));
    EXPECT_EQ(ZtPoint(0, 1, 0).cross(ZtPoint(0, 0, 1)), ZtPoint(1, 0, 0));
    EXPECT_EQ(ZtPoint(0, 0, 1).cross(ZtPoint(1, 0, 0)), ZtPoint(0, 1, 0));
}

TEST(ZtPoint, CrossProductReadsBothInputsBeforeWriting) {
    const ZtPoint a(1, 2, 3), b(4, -5, 6);
    ZtPoint out;
    ZtCrossProduct(out, a, b);
    EXPECT_EQ(out, ZtPoint(27, 6, -13));

    ZtPoint x = a;
    ZtCrossProduct(x, x, b);
    EXPECT_EQ(x, out);
    ZtPoint y = b;
    ZtCrossProduct(y, a, y);
    EXPECT_EQ(y, out);
}

TEST(ZtPoint, IsNearAtItsThreshold) {
    struct Case {
        float d;
        bool near;
    } cases[] = {
        {0.0f, true}, {0.0001f, true}, {-0.0001f, true}, {0.00011f, false}, {-0.00011f, false},
        {kNaN, false},
    };
    const ZtPoint base(0, 0, 0);
    for (const Case& c : cases)
        for (int axis = 0; axis < 3; ++axis) {
            ZtPoint p = base;
            p[axis] = c.d;
            EXPECT_EQ(p.isNear(base), c.near) << "offset " << c.d << " on axis " << axis;
            EXPECT_EQ(base.isNear(p), c.near) << "offset " << c.d << " on axis " << axis;
        }
}

TEST(ZtPoint, TriangleNormal) {
    struct Case {
        ZtPoint a, b, c, normal;
    } cases[] = {
        // Counter-clockwise seen from +Z faces +Z, whatever the size.
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 5}, {10, 0, 5}, {0, 10, 5}, {0, 0, 1}},
        // Clockwise faces away.
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 0}, {0, 2, 0}, {0, 0, 3}, {1, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1},
         {1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f)}},
        // Degenerate triangles give the zero vector, not NaN.
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}},
        {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        ZtPoint n(9, 9, 9);
        ZtTriangleNormal(n, c.a, c.b, c.c);
        EXPECT_PRED_FORMAT3(vtest::near, n, c.normal, 1e-6f);
    }
    // The output may be one of the corners.
    ZtPoint a(0, 0, 0);
    ZtTriangleNormal(a, a, ZtPoint(1, 0, 0), ZtPoint(0, 1, 0));
    EXPECT_EQ(a, ZtPoint(0, 0, 1));
}

TEST(ZtPoint, Perpendicular) {
    struct Case {
        ZtPoint v, expected;
    } cases[] = {
        {{1, 1, 0}, {1, -1, 0}},    // x ties with y: Z is the helper axis
        {{0, 1, 1}, {0, 1, -1}},    // y ties with z: X
        {{0, 1, 2}, {-2, 0, 0}},    // z largest: Y
        {{3, 0, 0}, {0, -3, 0}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        ZtPoint out;
        ZtPerpendicular(out, c.v);
        EXPECT_EQ(out, c.expected) << "v = " << c.v;
        EXPECT_EQ(out.dot(c.v), 0.0f);
    }
    ZtPoint v(0, 1, 2);
    ZtPerpendicular(v, v);
    EXPECT_EQ(v, ZtPoint(-2, 0, 0));
}

TEST(ZtPoint, BoundingBox) {
    float b[6];
    ZtPointsBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5],
                        pointArray({{1, -2, 3}, {-4, 5, 0.5f}, {2, 0, -6}}));
    const float expected[6] = {-4, 2, -2, 5, -6, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b[i], expected[i]) << i;

    ZtPointsBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5], pointArray({{7, 8, 9}}));
    const float single[6] = {7, 7, 8, 8, 9, 9};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b[i], single[i]) << i;

    ZtPointsBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5], ZtArray<ZtPoint>());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b[i], i % 2 ? -3.4028235e38f : 3.4028235e38f) << i;
}

TEST(ZtPoint, WeightedCentroid) {
    ZtArray<float> weights;
    weights.setSizeFill(3, 1.0f);
    weights.items[2] = 2.0f;
    const ZtArray<ZtPoint> points = pointArray({{0, 0, 0}, {4, 0, 0}, {0, 8, 4}});
    ZtPoint c;
    ZtWeightedCentroid(c, points, weights);
    EXPECT_PRED_FORMAT3(vtest::near, c, ZtPoint(1, 4, 2), 1e-6f);

    // Points without a weight do not count.
    ZtArray<float> two;
    two.setSizeFill(2, 0.5f);
    ZtWeightedCentroid(c, points, two);
    EXPECT_PRED_FORMAT3(vtest::near, c, ZtPoint(2, 0, 0), 1e-6f);

    // Weights summing to 0 give non-finite coordinates.
    ZtArray<float> zero;
    zero.setSizeFill(3, 0.0f);
    ZtWeightedCentroid(c, points, zero);
    EXPECT_FALSE(vtest::allFinite(c));
}

TEST(ZtPoint, SmoothPolyline) {
    // Up to four points nothing changes.
    for (int n = 0; n <= 4; ++n) {
        ZtArray<ZtPoint> a;
        a.resize(n);
        for (int i = 0; i < n; ++i)
            a.items[i] = ZtPoint(float(i), float(i * i), -1);
        const ZtArray<ZtPoint> before = a;
        ZtSmoothPolyline(a);
        ASSERT_EQ(a.count, n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(a.items[i], before.items[i]);
    }

    // On five points only the middle one moves:
    // (-p0 + 4 p1 + 2 p2 + 4 p3 - p4) / 8 of the old points.
    ZtArray<ZtPoint> five = pointArray({{0, 0, 0}, {1, 0, 0}, {2, 8, 0}, {3, 0, 0}, {4, 0, 16}});
    ZtSmoothPolyline(five);
    EXPECT_PRED_FORMAT3(vtest::near, five.items[2], ZtPoint(2, 2, -2), 1e-6f);
    EXPECT_EQ(five.items[0], ZtPoint(0, 0, 0));
    EXPECT_EQ(five.items[1], ZtPoint(1, 0, 0));
    EXPECT_EQ(five.items[3], ZtPoint(3, 0, 0));
    EXPECT_EQ(five.items[4], ZtPoint(4, 0, 16));

    // Every inner point uses the old values of its neighbours, and a
    // straight evenly spaced line is left as it is.
    ZtArray<ZtPoint> spike = pointArray({{0, 0, 0}, {0, 0, 0}, {0, 8, 0}, {0, 8, 0}, {0, 0, 0},
                                         {0, 0, 0}});
    ZtSmoothPolyline(spike);
    EXPECT_NEAR(spike.items[2].y, (4 * 0 + 2 * 8 + 4 * 8 - 0) / 8.0f, 1e-6f);
    EXPECT_NEAR(spike.items[3].y, (-0 + 4 * 8 + 2 * 8 + 4 * 0 - 0) / 8.0f, 1e-6f);
    ZtArray<ZtPoint> line;
    line.resize(7);
    for (int i = 0; i < 7; ++i)
        line.items[i] = ZtPoint(float(i), float(2 * i), float(-i));
    ZtSmoothPolyline(line);
    for (int i = 0; i < 7; ++i)
        EXPECT_PRED_FORMAT3(vtest::near, line.items[i], ZtPoint(float(i), float(2 * i), float(-i)),
                            1e-6f);
}

TEST(ZtPoint, ClosestPointsOfTwoLines) {
    float t1 = 0, t2 = 0;
    // Skew lines with directions that are not unit vectors.
    ZtLineLineClosestParams(ZtPoint(1, 2, 3), ZtPoint(2, 0, 0), ZtPoint(5, -1, 7),
                            ZtPoint(0, 3, 0), t1, t2);
    EXPECT_FLOAT_EQ(t1, 2.0f);
    EXPECT_FLOAT_EQ(t2, 1.0f);

    // Oblique lines that meet at (1, 1, 1).
    const ZtPoint p1(0, 0, 0), d1(1, 1, 1), p2(3, 1, 1), d2(-1, 0, 0);
    ZtLineLineClosestParams(p1, d1, p2, d2, t1, t2);
    EXPECT_PRED_FORMAT3(vtest::near, p1 + d1 * t1, ZtPoint(1, 1, 1), 1e-6f);
    EXPECT_PRED_FORMAT3(vtest::near, p2 + d2 * t2, ZtPoint(1, 1, 1), 1e-6f);

    // Parallel lines have no single closest pair.
    ZtLineLineClosestParams(ZtPoint(0, 0, 0), ZtPoint(1, 0, 0), ZtPoint(0, 1, 0),
                            ZtPoint(2, 0, 0), t1, t2);
    EXPECT_FALSE(std::isfinite(t1));
    EXPECT_FALSE(std::isfinite(t2));
}

TEST(ZtPoint, NearestPointToLines) {
    ZtPoint out;
    // Three lines through one point along the axes.
    const ZtPoint dirs[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const ZtPoint through[3] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    ZtNearestPointToLines(out, dirs, through, 3);
    EXPECT_PRED_FORMAT3(vtest::near, out, ZtPoint(1, 2, 3), 1e-5f);

    // Two skew lines, along X at z = 0 and along Y at z = 2: halfway
    // between them on the common perpendicular.
    const ZtPoint skewDirs[2] = {{1, 0, 0}, {0, 1, 0}};
    const ZtPoint skewPoints[2] = {{5, 0, 0}, {0, -4, 2}};
    ZtNearestPointToLines(out, skewDirs, skewPoints, 2);
    EXPECT_PRED_FORMAT3(vtest::near, out, ZtPoint(0, 0, 1), 1e-5f);

    // Oblique unit directions meeting at (2, -1, 4).
    const float r = 1 / std::sqrt(2.0f);
    const ZtPoint obDirs[3] = {{r, r, 0}, {0, r, -r}, {r, 0, r}};
    const ZtPoint target(2, -1, 4);
    const ZtPoint obPoints[3] = {target + obDirs[0] * 3, target - obDirs[1] * 2,
                                 target + obDirs[2] * 5};
    ZtNearestPointToLines(out, obDirs, obPoints, 3);
    EXPECT_PRED_FORMAT3(vtest::near, out, target, 1e-4f);

    // One line, or none, leaves the system singular.
    ZtNearestPointToLines(out, dirs, through, 1);
    EXPECT_FALSE(vtest::allFinite(out));
    ZtNearestPointToLines(out, dirs, through, 0);
    EXPECT_FALSE(vtest::allFinite(out));
}

TEST(ZtPoint, RectanglesAndPoints2D) {
    struct Overlap {
        float a[4], b[4];
        bool overlap;
    } overlaps[] = {
        {{0, 0, 2, 2}, {1, 1, 3, 3}, true},
        {{0, 0, 2, 2}, {2, 2, 3, 3}, true},     // touching corners overlap
        {{0, 0, 2, 2}, {2, -5, 4, 5}, true},    // touching edges
        {{0, 0, 2, 2}, {2.5f, 0, 3, 2}, false},
        {{0, 0, 2, 2}, {0, 3, 2, 4}, false},
        {{0, 0, 10, 10}, {4, 4, 5, 5}, true},   // containment
    };
    for (const Overlap& c : overlaps) {
        EXPECT_EQ(ZtRectsOverlap2D(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]),
                  c.overlap);
        EXPECT_EQ(ZtRectsOverlap2D(c.b[0], c.b[1], c.b[2], c.b[3], c.a[0], c.a[1], c.a[2], c.a[3]),
                  c.overlap);
    }

    struct Inside {
        float x, y;
        bool inside;
    } points[] = {
        {1, 1, true}, {0, 0, true}, {2, 2, true}, {2, 0.5f, true},
        {2.001f, 1, false}, {1, -0.001f, false},
    };
    for (const Inside& c : points)
        EXPECT_EQ(ZtPointInRect2D(c.x, c.y, 0, 0, 2, 2), c.inside) << c.x << ", " << c.y;
}

TEST(ZtPoint, SegmentIntersection2D) {
    struct Case {
        float s[8];    // ax ay bx by cx cy dx dy
        bool plain, collinearCounts;
    } cases[] = {
        {{0, 0, 2, 2, 0, 2, 2, 0}, true, true},            // crossing
        {{0, 0, 1, 1, 1, 1, 2, 0}, true, true},            // shared end point
        {{0, 0, 2, 0, 1, 0, 1, 5}, true, true},            // T: end on the other segment
        {{0, 0, 1, 1, 2, 0, 3, -1}, false, false},         // lines cross outside both
        {{0, 0, 2, 0, 0, 1, 2, 1}, false, false},          // parallel, apart
        {{0, 0, 2, 0, 1, 0, 3, 0}, false, true},           // collinear, overlapping
        // Collinear but disjoint: the overlap is not examined.
        {{0, 0, 1, 0, 5, 0, 6, 0}, false, true},
    };
    for (const Case& c : cases) {
        const float* s = c.s;
        EXPECT_EQ(ZtSegmentsIntersect2D(false, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]),
                  c.plain)
            << s[0] << "," << s[1] << " " << s[2] << "," << s[3];
        EXPECT_EQ(ZtSegmentsIntersect2D(true, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]),
                  c.collinearCounts)
            << s[0] << "," << s[1] << " " << s[2] << "," << s[3];
    }
}

TEST(ZtPoint, SegmentAgainstRectangle2D) {
    struct Case {
        float seg[4];
        float rect[4];    // two corners, in any order
        bool hit;
    } cases[] = {
        {{1, 1, 2, 2}, {4, 4, 0, 0}, true},           // wholly inside, max corner first
        {{-1, 2, 5, 2}, {0, 0, 4, 4}, true},          // through, both ends outside
        {{2, -3, 2, 7}, {0, 4, 4, 0}, true},          // through top and bottom
        {{-1, 2, 2, -1}, {0, 0, 4, 4}, true},         // cuts the corner off
        {{-2, 1, -1, -2}, {0, 0, 4, 4}, false},       // passes beside
        {{5, 5, 6, 9}, {0, 0, 4, 4}, false},
        {{4, 2, 9, 2}, {0, 0, 4, 4}, true},           // starts on the edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZtSegmentIntersectsRect2D(c.seg[0], c.seg[1], c.seg[2], c.seg[3], c.rect[0],
                                            c.rect[1], c.rect[2], c.rect[3]),
                  c.hit)
            << c.seg[0] << "," << c.seg[1] << " - " << c.seg[2] << "," << c.seg[3];
}

TEST(ZtPoint, Prints) {
    std::ostringstream os;
    os << ZtPoint(1, 2, 3);
    EXPECT_EQ(os.str(), "[ 1  2  3 ]");
    std::ostringstream os2;
    os2 << ZtPoint(-0.5f, 1e-7f, 250000);
    EXPECT_EQ(os2.str(), "[ -0.5  1e-07  250000 ]");
}

TEST(ZtPoint, Arithmetic) {
    ZtPoint p(1, 2, 3);
    EXPECT_EQ(p + ZtPoint(1, 1, 1), ZtPoint(2, 3, 4));
    EXPECT_EQ(p - ZtPoint(1, 1, 1), ZtPoint(0, 1, 2));
    EXPECT_EQ(-p, ZtPoint(-1, -2, -3));
    EXPECT_EQ(p * 2.0f, ZtPoint(2, 4, 6));
    p += ZtPoint(1, 0, 0);
    p -= ZtPoint(0, 1, 0);
    p *= 3.0f;
    EXPECT_EQ(p, ZtPoint(6, 3, 9));
    p[1] = 7;
    EXPECT_EQ(p.y, 7.0f);
    EXPECT_NE(p, ZtPoint(6, 3, 9));
}

}  // namespace
