#include "base/ZtPlaneSection.h"

#include "base/ZtPolygon.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <set>
#include <vector>

namespace {

using vtest::poly;

std::vector<ZtPoint> corners(const ZtArray<ZtPoint>& a) {
    return std::vector<ZtPoint>(a.items, a.items + a.count);
}

// The polygon equals the expected corners in the same cyclic order,
// starting anywhere.
::testing::AssertionResult sameCycle(const ZtArray<ZtPoint>& got, std::vector<ZtPoint> want) {
    const int n = got.count;
    if (n != static_cast<int>(want.size()))
        return ::testing::AssertionFailure() << n << " corners, expected " << want.size();
    for (int shift = 0; shift < n; ++shift) {
        bool same = true;
        for (int i = 0; i < n && same; ++i) same = got.items[(i + shift) % n].isNear(want[i]);
        if (same) return ::testing::AssertionSuccess();
    }
    auto fail = ::testing::AssertionFailure() << "corners differ:";
    for (int i = 0; i < n; ++i) fail << " " << got.items[i];
    return fail;
}

const ZtPoint kUp(0, 0, 1);

// The six faces of the unit cube, corners counter-clockwise seen from
// outside.
std::vector<ZtArray<ZtPoint>> cubeFaces() {
    return {
        poly({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}),  // bottom, facing -z
        poly({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}),  // top, +z
        poly({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}),  // front, -y
        poly({{1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}}),  // back, +y
        poly({{0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}}),  // left, -x
        poly({{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}),  // right, +x
    };
}

}  // namespace

TEST(ZtPlaneClipping, AboveAndCrossing) {
    float d = 0;
    EXPECT_TRUE(ZtIsAbovePlane({0, 0, 1}, {0, 0, 2}, {5, 5, 1.5f}, &d));
    EXPECT_FLOAT_EQ(d, 1);
    EXPECT_FALSE(ZtIsAbovePlane({0, 0, 1}, {0, 0, 2}, {5, 5, 1}, &d));
    EXPECT_EQ(d, 0);
    EXPECT_FALSE(ZtIsAbovePlane({0, 0, 1}, {0, 0, 2}, {5, 5, 0}));

    ZtPoint x;
    ZtSegmentPlaneIntersection(x, {0, 0, 0}, {4, 2, 4}, {0, 0, 1}, kUp);
    EXPECT_PRED_FORMAT3(vtest::near, x, ZtPoint(1, 0.5f, 1), 1e-6f);
}

TEST(ZtPlaneClipping, SegmentToHalfSpace) {
    struct Case {
        ZtPoint a, b;
        bool kept;
        ZtPoint outA, outB;
    };
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, 2}, true, {0, 0, 1}, {0, 0, 2}},
        {{0, 0, -1}, {0, 0, -2}, false, {0, 0, -1}, {0, 0, -2}},
        {{0, 0, 0}, {5, 0, 0}, false, {0, 0, 0}, {5, 0, 0}},   // both on the plane
        {{0, 0, -1}, {2, 0, 1}, true, {1, 0, 0}, {2, 0, 1}},
        {{2, 0, 1}, {0, 0, -1}, true, {2, 0, 1}, {1, 0, 0}},
        {{3, 0, 2}, {3, 0, 0}, true, {3, 0, 2}, {3, 0, 0}},     // one end on the plane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " - " << c.b);
        ZtPoint a, b;
        EXPECT_EQ(ZtClipSegmentToHalfSpace(a, b, c.a, c.b, {0, 0, 0}, kUp), c.kept);
        EXPECT_PRED_FORMAT3(vtest::near, a, c.outA, 1e-6f);
        EXPECT_PRED_FORMAT3(vtest::near, b, c.outB, 1e-6f);
    }
    // The outputs may be the inputs.
    ZtPoint a(0, 0, -1), b(2, 0, 1);
    EXPECT_TRUE(ZtClipSegmentToHalfSpace(a, b, a, b, {0, 0, 0}, kUp));
    EXPECT_PRED_FORMAT3(vtest::near, a, ZtPoint(1, 0, 0), 1e-6f);
    EXPECT_PRED_FORMAT3(vtest::near, b, ZtPoint(2, 0, 1), 1e-6f);
}

TEST(ZtRectClipping, BoundaryHelpers) {
    ZtPoint x;
    ZtRectBoundaryCrossing(x, {0, 1, false}, {0, 0, 0}, {2, 4, 6});
    EXPECT_PRED_FORMAT3(vtest::near, x, ZtPoint(1, 2, 3), 1e-6f);
    ZtRectBoundaryCrossing(x, {1, 3, true}, {2, 4, 6}, {0, 0, 0});
    EXPECT_PRED_FORMAT3(vtest::near, x, ZtPoint(1.5f, 3, 4.5f), 1e-6f);

    const ZtArray<ZtPoint> tri = poly({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    EXPECT_TRUE(ZtIsWhollyOutsideBoundary(tri, {0, 2, false}));
    EXPECT_FALSE(ZtIsWhollyOutsideBoundary(tri, {0, 1, false}));  // touching counts inside
    EXPECT_TRUE(ZtIsWhollyOutsideBoundary(tri, {1, -0.5f, true}));
    EXPECT_FALSE(ZtIsWhollyOutsideBoundary(tri, {1, 0, true}));
    EXPECT_TRUE(ZtIsWhollyOutsideBoundary(poly({}), {0, 0, false}));
}

TEST(ZtRectClipping, PolygonToRect) {
    const ZtArray<ZtPoint> square = poly({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    ZtArray<ZtPoint> out;
    ZtClipPolygonToRect(out, square, 1, 3, 1, 3);
    EXPECT_TRUE(sameCycle(out, {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}}));

    // Wholly left of xmin: empty.
    out = poly({{9, 9, 9}});
    ZtClipPolygonToRect(out, poly({{-3, 0, 0}, {-2, 0, 0}, {-2, 1, 0}}), 0, 5, 0, 5);
    EXPECT_EQ(out.count, 0);

    // Touching xmin along an edge: kept, each corner on the line with the
    // crossing of the edge that reaches it.
    const ZtArray<ZtPoint> touching = poly({{-2, 1, 0}, {0, 1, 0}, {0, 2, 0}, {-2, 2, 0}});
    ZtClipPolygonToRect(out, touching, 0, 5, 0, 5);
    EXPECT_TRUE(sameCycle(out, {{0, 1, 0}, {0, 1, 0}, {0, 2, 0}, {0, 2, 0}}));

    // One corner outside xmin: a quadrilateral, z interpolated on x = xmin.
    ZtClipPolygonToRect(out, poly({{-2, 0, -2}, {2, -1, 2}, {2, 1, 2}}), 0, 5, -5, 5);
    EXPECT_TRUE(sameCycle(out, {{0, -0.5f, 0}, {2, -1, 2}, {2, 1, 2}, {0, 0.5f, 0}}));

    // A concave polygon across xmax keeps both prongs in one outline.
    const ZtArray<ZtPoint> u = poly({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {2, 3, 0}, {2, 1, 0},
                                     {1, 1, 0}, {1, 3, 0}, {0, 3, 0}});
    ZtClipPolygonToRect(out, u, -1, 4, -1, 2);
    EXPECT_TRUE(sameCycle(out, {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {2, 2, 0}, {2, 1, 0},
                                {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}));

    // A triangle that passes the rectangle's corner: no side alone has it
    // wholly outside, but nothing is left in the end.
    out = poly({{9, 9, 9}});
    ZtClipPolygonToRect(out, poly({{0, 1.5f, 0}, {1.5f, 0, 0}, {-5, -5, 0}}), 1, 3, 1, 3);
    EXPECT_EQ(out.count, 0);

    // An empty input leaves the output as it was.
    out = poly({{7, 7, 7}});
    ZtClipPolygonToRect(out, poly({}), 0, 1, 0, 1);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out.items[0], ZtPoint(7, 7, 7));

    // Output and input may be one array.
    ZtArray<ZtPoint> inPlace = square;
    ZtClipPolygonToRect(inPlace, inPlace, 1, 3, 1, 3);
    EXPECT_TRUE(sameCycle(inPlace, {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}}));
}

TEST(ZtPlaneSection, CubeCutGivesPiecesSharedPointsAndCap) {
    ZtPlaneSection section({0, 0, 0.5f}, kUp);
    std::vector<ZtArray<ZtPoint>> faces = cubeFaces();
    int tags[6];
    for (int i = 0; i < 6; ++i) section.splitPolygon(faces[i], &tags[i]);

    // The bottom leaves nothing; the top stays whole; each side keeps its
    // upper half.
    ASSERT_EQ(section.pieces.count, 5);
    EXPECT_EQ(section.pieces.items[0].value, &tags[1]);
    EXPECT_EQ(section.pieces.items[0].indices.count, 4);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(section.pieces.items[i].value, &tags[i + 1]);
        EXPECT_EQ(section.pieces.items[i].indices.count, 4) << i;
    }
    // 8 corners and 4 crossings, each crossing shared by two side faces.
    ASSERT_EQ(section.points.count, 12);
    std::set<int> crossings;
    for (int i = 0; i < section.points.count; ++i)
        if (section.points.items[i].point.z == 0.5f) crossings.insert(i);
    EXPECT_EQ(crossings.size(), 4u);
    for (int c : crossings) {
        int users = 0;
        for (int p = 0; p < section.pieces.count; ++p)
            for (int k = 0; k < section.pieces.items[p].indices.count; ++k)
                users += section.pieces.items[p].indices.items[k] == c;
        EXPECT_EQ(users, 2) << "crossing " << section.points.items[c].point;
        EXPECT_EQ(section.points.items[c].above, 0);
    }

    // The four cut segments make one loop: the cap, facing down (outward
    // for the part kept above the plane).
    ZtDArray<int> contour = section.chainCutSegments();
    ASSERT_EQ(contour.count, 4);
    ZtArray<ZtDArray<ZtPoint>> polygons;
    ZtArray<void*> values;
    int capTag;
    section.result(polygons, &capTag, values);
    ASSERT_EQ(polygons.count, 6);
    ASSERT_EQ(values.count, 6);
    EXPECT_EQ(values.items[5], &capTag);
    EXPECT_TRUE(sameCycle(polygons.items[5],
                          {{0, 0, 0.5f}, {0, 1, 0.5f}, {1, 1, 0.5f}, {1, 0, 0.5f}}));
    ZtPoint capNormal;
    ZtPolygonNormal(capNormal, polygons.items[5]);
    EXPECT_PRED_FORMAT3(vtest::near, capNormal, ZtPoint(0, 0, -1), 1e-6f);
    // The front face's piece: its two crossings and its two upper corners.
    EXPECT_EQ(values.items[1], &tags[2]);
    EXPECT_TRUE(sameCycle(polygons.items[1],
                          {{0, 0, 0.5f}, {1, 0, 0.5f}, {1, 0, 1}, {0, 0, 1}}));
}

TEST(ZtPlaneSection, SharedEdgeGetsOneCrossingWhicheverWayItIsWalked) {
    // Two triangles sharing the edge (0,0,-1)-(3,1,2), walked in opposite
    // directions; a third point makes the crossing hard to hit exactly.
    ZtPlaneSection section({0, 0, 0.1f}, {0.3f, 0.2f, 1});
    const ZtPoint p(0, 0, -1), q(3, 1, 2);
    section.splitPolygon(poly({p, q, {0, 3, 1}}), nullptr);
    section.splitPolygon(poly({q, p, {3, -2, 1}}), nullptr);
    ASSERT_EQ(section.pieces.count, 2);
    const int pi = section.addPoint(p), qi = section.addPoint(q);
    const int shared = section.crossing(pi, qi);
    EXPECT_EQ(section.crossing(qi, pi), shared);
    for (int i = 0; i < 2; ++i) {
        const ZtDArray<int>& idx = section.pieces.items[i].indices;
        int uses = 0;
        for (int k = 0; k < idx.count; ++k) uses += idx.items[k] == shared;
        EXPECT_EQ(uses, 1) << "piece " << i;
    }
}

TEST(ZtPlaneSection, WhollyAboveBelowAndEqualPoints) {
    ZtPlaneSection section({0, 0, 0}, kUp);
    const ZtArray<ZtPoint> above = poly({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}});
    section.splitPolygon(above, nullptr);
    section.splitPolygon(poly({{0, 0, -1}, {1, 0, -1}, {1, 1, -1}}), nullptr);
    section.splitPolygon(poly({}), nullptr);
    // A polygon lying in the plane is not above it.
    section.splitPolygon(poly({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), nullptr);
    ASSERT_EQ(section.pieces.count, 1);
    EXPECT_EQ(section.chainCutSegments().count, 0);
    // The same corners again share their indices; -0 and 0 are one point.
    EXPECT_EQ(section.addPoint({0, 0, 1}), section.pieces.items[0].indices.items[0]);
    EXPECT_EQ(section.addPoint({-0.0f, 0, 1}), section.pieces.items[0].indices.items[0]);
    const int before = section.points.count;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const int n1 = section.addPoint({nan, 0, 0});
    EXPECT_EQ(section.addPoint({nan, 0, 0}), n1);
    EXPECT_EQ(section.points.count, before + 1);
    EXPECT_EQ(section.points.items[n1].above, 0);

    ZtArray<ZtDArray<ZtPoint>> polygons;
    ZtArray<void*> values;
    section.result(polygons, nullptr, values);
    ASSERT_EQ(polygons.count, 1);
    EXPECT_TRUE(sameCycle(polygons.items[0], corners(above)));
}

TEST(ZtPlaneSection, OpenCutGivesNoCap) {
    // Two adjacent side faces of the cube only: their cut segments form an
    // open chain.
    ZtPlaneSection section({0, 0, 0.5f}, kUp);
    std::vector<ZtArray<ZtPoint>> faces = cubeFaces();
    section.splitPolygon(faces[2], nullptr);
    section.splitPolygon(faces[5], nullptr);
    EXPECT_EQ(section.chainCutSegments().count, 0);
    ZtArray<ZtDArray<ZtPoint>> polygons;
    ZtArray<void*> values;
    section.result(polygons, nullptr, values);
    EXPECT_EQ(polygons.count, 2);
}

TEST(ZtPlaneSection, TwoBodiesGiveTheContourThroughTheFirstCut) {
    // Two separate cubes: two loops; the cap is the first body's.
    ZtPlaneSection section({0, 0, 0.5f}, kUp);
    for (const ZtArray<ZtPoint>& f : cubeFaces()) section.splitPolygon(f, nullptr);
    for (ZtArray<ZtPoint> f : cubeFaces()) {
        for (int i = 0; i < f.count; ++i) f.items[i].x += 5;
        section.splitPolygon(f, nullptr);
    }
    ZtDArray<int> contour = section.chainCutSegments();
    ASSERT_EQ(contour.count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_LE(section.points.items[contour.items[i]].point.x, 1);
}

TEST(ZtPlaneSection, LoopsTouchingAtAPointAreSplicedIntoOne) {
    // Two square pyramids standing tip to tip would be unusual; two cubes
    // sharing one vertical edge are not: their cuts meet at one crossing.
    ZtPlaneSection section({0, 0, 0.5f}, kUp);
    for (const ZtArray<ZtPoint>& f : cubeFaces()) section.splitPolygon(f, nullptr);
    for (ZtArray<ZtPoint> f : cubeFaces()) {
        for (int i = 0; i < f.count; ++i) {
            f.items[i].x += 1;
            f.items[i].y += 1;
        }
        section.splitPolygon(f, nullptr);
    }
    ZtDArray<int> contour = section.chainCutSegments();
    // Both squares, eight segments through the shared point (1, 1, 0.5).
    ASSERT_EQ(contour.count, 8);
    std::set<int> distinct(contour.items, contour.items + contour.count);
    EXPECT_EQ(distinct.size(), 7u);
}
