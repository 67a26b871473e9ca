// Cutting polygons into triangles: the corner triples for convex, concave
// and degenerate outlines in several planes, checked by area and by
// covering the polygon exactly (every sample point inside lies in exactly
// one triangle, every point outside in none); and the model's
// triangulation of plain, textured and flexible polygons body by body.
#include "model/ZaTriangulation.h"

#include "model/ZaModel.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/model/SmallModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vtest::messagesOf;

// The checks work on the flat outline in double precision; only the points handed to the
// triangulation are rounded to float.
struct P2 {
    double x, y;
};

// Twice the signed area of a, b, c, positive when they turn counterclockwise. For (0,0), (4,0),
// (4,4) it is 4 * 4 - 0 * 4 = 16, twice the area of 8.
double cross(const P2& a, const P2& b, const P2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Shoelace sum with the sign kept: the 4 by 4 square gives 16 and its clockwise twin -16.
// coversExactly needs that sign to tell which way the outline turns.
double areaOf(const std::vector<P2>& poly) {
    double a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P2 &p = poly[i], &q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// Even-odd rule.
bool insidePolygon(const std::vector<P2>& poly, const P2& q) {
    bool in = false;
    // j starts at the last corner so that the closing edge counts too. An edge is tested only when
    // its ends lie on different sides of q.y, which skips level edges and keeps the division by
    // b.y - a.y away from zero.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const P2 &a = poly[i], &b = poly[j];
        if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

bool strictlyInside(const P2& a, const P2& b, const P2& c, const P2& q) {
    // All three signs must agree, so the winding of the triangle does not matter. A point on an
    // edge gives a zero and counts as outside, and a triangle without area contains nothing.
    double d1 = cross(a, b, q), d2 = cross(b, c, q), d3 = cross(c, a, q);
    return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

// A plane in space: the 2-D point (x, y) goes to origin + x u + y v.
struct Frame {
    const char* name;
    ZtPoint origin, u, v;
};

// In each frame u and v are perpendicular and of unit length, so shapes and areas survive the
// move. The mirrored frames turn the outline's normal against the axis, and the tilted one has the
// normal (0.8, -0.6, 0). There the point (4, 1) lands at (3.4, 5.2, 4).
const Frame kFrames[] = {
    {"xy", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
    {"xyMirrored", {0, 0, 5}, {0, 1, 0}, {1, 0, 0}},
    {"yz", {3, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {"zxMirrored", {0, -2, 0}, {1, 0, 0}, {0, 0, 1}},
    {"tilted", {1, 2, 3}, {0.6f, 0.8f, 0}, {0, 0, 1}},
};

std::vector<ZtPoint> placed(const std::vector<P2>& poly, const Frame& f) {
    // The corner order is kept, so a triple computed from the placed points also indexes the flat
    // outline.
    std::vector<ZtPoint> out;
    for (const P2& p : poly)
        out.push_back(f.origin + f.u * static_cast<float>(p.x) + f.v * static_cast<float>(p.y));
    return out;
}

// n - 2 triples of valid, distinct corners.
::testing::AssertionResult validTriples(const std::vector<ZaCornerTriple>& t, size_t n) {
    // n is unsigned, so it must be at least 2: below that, n - 2 would wrap to a huge number. A
    // six-cornered outline needs exactly 4 triples.
    if (t.size() != n - 2)
        return ::testing::AssertionFailure() << t.size() << " triangles for " << n << " corners";
    for (const ZaCornerTriple& x : t) {
        // The test for negative values comes before the cast, which would otherwise turn -1 into a
        // huge index.
        for (int i : {x.a, x.b, x.c})
            if (i < 0 || static_cast<size_t>(i) >= n)
                return ::testing::AssertionFailure() << "corner " << i;
        if (x.a == x.b || x.b == x.c || x.a == x.c)
            return ::testing::AssertionFailure() << "a triple repeats a corner";
    }
    return ::testing::AssertionSuccess();
}

// The triangles cover the simple polygon exactly: no triangle turns
// against it, their areas add up to its area, and sample points off every
// edge lie in one triangle inside and in none outside.
::testing::AssertionResult coversExactly(const std::vector<P2>& poly,
                                         const std::vector<ZaCornerTriple>& t) {
    // Triples index poly without a range check here, so they must name existing corners;
    // validTriples is the check for that.
    const double area = areaOf(poly);
    double sum = 0;
    for (const ZaCornerTriple& x : t) {
        double a = cross(poly[static_cast<size_t>(x.a)], poly[static_cast<size_t>(x.b)],
                         poly[static_cast<size_t>(x.c)]) /
                   2;
        // The product is negative only when triangle and outline turn opposite ways, so clockwise
        // outlines pass by the same test. Triangles without area are allowed, as collinear or
        // repeated corners can force them.
        if (a * area < -1e-9)
            return ::testing::AssertionFailure() << "triangle " << x.a << " " << x.b << " " << x.c
                                                 << " turns against the polygon";
        sum += std::fabs(a);
    }
    // The tolerance scales with the outline: an area of 16 may be off by 0.000016. Equal areas
    // alone could hide an overlap that makes up for a gap, hence the sample points below.
    if (std::fabs(sum - std::fabs(area)) > 1e-6 * std::fabs(area))
        return ::testing::AssertionFailure() << "areas " << sum << " against " << std::fabs(area);
    double x0 = poly[0].x, x1 = x0, y0 = poly[0].y, y1 = y0;
    for (const P2& p : poly) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // 63 by 63 samples over the bounding box. Indices 0 to 59 fall inside the box, while -1, 60
    // and 61 fall just outside it, so triangles that stick out are caught as well. On a box 4
    // wide, i = 0 gives an offset of 4 * 0.3137 / 60, about 0.021.
    for (int i = -1; i <= 61; ++i)
        for (int j = -1; j <= 61; ++j) {
            // Off every grid line the corners lie on.
            const P2 q{x0 + (x1 - x0) * (i + 0.3137) / 60, y0 + (y1 - y0) * (j + 0.5711) / 60};
            int in = 0;
            for (const ZaCornerTriple& x : t)
                in += strictlyInside(poly[static_cast<size_t>(x.a)], poly[static_cast<size_t>(x.b)],
                                     poly[static_cast<size_t>(x.c)], q);
            // A count of 2 inside means overlapping triangles, 0 inside means a gap, and 1 outside
            // means a triangle crossing the outline.
            if (in != (insidePolygon(poly, q) ? 1 : 0))
                return ::testing::AssertionFailure()
                       << "(" << q.x << ", " << q.y << ") lies in " << in << " triangles";
        }
    return ::testing::AssertionSuccess();
}

struct Outline {
    const char* name;
    std::vector<P2> corners;
};

// The convex fan test picks the hexagon by its index 2, so new outlines belong after it. The slit
// runs from (2,4) down to (2,1) and back along the same line, which leaves the area at 16 although
// two corners coincide.
const Outline kSimple[] = {
    {"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
    {"clockwiseSquare", {{0, 0}, {0, 4}, {4, 4}, {4, 0}}},
    {"hexagon", {{2, 0}, {4, 1}, {4, 3}, {2, 4}, {0, 3}, {0, 1}}},
    {"lSeenWholeFromCorner0", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}},
    {"lFromItsTip", {{4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}, {0, 0}}},
    {"reflexCorner0", {{2, 1}, {4, 0}, {2, 4}, {0, 0}}},
    {"comb",
     {{0, 0},
      {7, 0},
      {7, 3},
      {6, 3},
      {6, 1},
      {5, 1},
      {5, 3},
      {4, 3},
      {4, 1},
      {3, 1},
      {3, 3},
      {2, 3},
      {2, 1},
      {1, 1},
      {1, 3},
      {0, 3}}},
    {"starFromATip",
     {{0, 5},
      {-1.2, 1.6},
      {-4.8, 1.5},
      {-1.9, -0.6},
      {-2.9, -4},
      {0, -2},
      {2.9, -4},
      {1.9, -0.6},
      {4.8, 1.5},
      {1.2, 1.6}}},
    {"clockwiseStar",
     {{0, 5},
      {1.2, 1.6},
      {4.8, 1.5},
      {1.9, -0.6},
      {2.9, -4},
      {0, -2},
      {-2.9, -4},
      {-1.9, -0.6},
      {-4.8, 1.5},
      {-1.2, 1.6}}},
    {"collinearCornersOnEdges",
     {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {3, 2}, {2, 2}, {2, 4}, {1, 4}, {0, 4}, {0, 2}}},
    {"repeatedCorner", {{0, 0}, {4, 0}, {4, 0}, {4, 4}, {1, 1}, {0, 4}}},
    {"spiral",
     {{0, 0},
      {6, 0},
      {6, 6},
      {1, 6},
      {1, 2},
      {4, 2},
      {4, 4},
      {3, 4},
      {3, 3},
      {2, 3},
      {2, 5},
      {5, 5},
      {5, 1},
      {0, 1}}},
    {"slit", {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, 1}, {2, 4}, {0, 4}}},
};

}  // namespace

TEST(ZaTriangulateCornersTest, SimpleOutlinesAreCoveredExactlyInEveryPlane) {
    // One vector serves all calls, so ZaTriangulateCorners has to replace its contents; leftovers
    // from the previous outline would break the count of n - 2.
    std::vector<ZaCornerTriple> t;
    for (const Outline& o : kSimple)
        for (const Frame& f : kFrames) {
            ZaTriangulateCorners(placed(o.corners, f), t);
            EXPECT_TRUE(validTriples(t, o.corners.size())) << o.name << " in " << f.name;
            // Coverage is measured on the flat outline, so the same triples must hold in whichever
            // plane the points were placed.
            EXPECT_TRUE(coversExactly(o.corners, t)) << o.name << " in " << f.name;
        }
}

TEST(ZaTriangulateCornersTest, ConvexPolygonsGetTheFanFromCorner0) {
    std::vector<ZaCornerTriple> t;
    // The hexagon in the tilted plane: the expected triples are (0,1,2), (0,2,3), (0,3,4) and
    // (0,4,5), in that order.
    ZaTriangulateCorners(placed(kSimple[2].corners, kFrames[4]), t);
    // This has to stop the test on a wrong size, since the loop below indexes t directly.
    ASSERT_EQ(t.size(), 4u);
    for (int k = 1; k <= 4; ++k)
        EXPECT_TRUE(t[static_cast<size_t>(k - 1)].a == 0 && t[static_cast<size_t>(k - 1)].b == k &&
                    t[static_cast<size_t>(k - 1)].c == k + 1);
}

TEST(ZaTriangulateCornersTest, DegenerateOutlinesEndWithValidTriples) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // These outlines have no exact cover to compare with, so only the form of the result is
    // checked: five points on a line still give 3 triples of distinct corners. In "huge", a
    // difference such as 3e38 - (-3e38) is beyond the range of a float.
    const struct {
        const char* name;
        std::vector<ZtPoint> corners;
    } cases[] = {
        {"onALine", {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}, {2, 2, 2}, {5, 5, 5}}},
        {"onePoint", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
        {"notANumber", {{0, 0, 0}, {1, 0, 0}, {nan, 1, 0}, {0, 1, 0}, {0, 0.5f, 0}}},
        {"infinite", {{0, 0, 0}, {inf, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
        {"huge", {{0, 0, 0}, {3e38f, 0, 0}, {3e38f, 3e38f, 0}, {-3e38f, 3e38f, 0}, {1, -3e38f, 0}}},
        {"bowTie", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}},
        {"figureEight", {{0, 0, 0}, {4, 4, 0}, {4, 0, 0}, {0, 4, 0}, {-1, 2, 0}, {5, 2, 0}}},
        {"pentagram",
         {{0, 5, 0}, {2.9f, -4, 0}, {-4.8f, 1.5f, 0}, {4.8f, 1.5f, 0}, {-2.9f, -4, 0}}},
        {"twoCorners", {{0, 0, 0}, {1, 0, 0}}},
        {"none", {}},
    };
    // The two short outlines come last on purpose of the order here: t still holds the pentagram's
    // 3 triples, so it must be emptied even when there is nothing to cut.
    std::vector<ZaCornerTriple> t;
    for (const auto& c : cases) {
        ZaTriangulateCorners(c.corners, t);
        // Fewer than three corners need their own branch, because n - 2 would wrap for the empty
        // outline.
        if (c.corners.size() < 3)
            EXPECT_TRUE(t.empty()) << c.name;
        else
            EXPECT_TRUE(validTriples(t, c.corners.size())) << c.name;
    }
}

// ---------------------------------------------------------------------------
// The model's triangulation

namespace {

using ZaModelTriangulateTest = vtest::ModelTest;

std::string pointText(const ZtPoint& p) {
    std::ostringstream os;
    os << "(" << p.x << "," << p.y << "," << p.z << ")";
    return os.str();
}

// "corners m<material> b<body> s<smooth>" per polygon, one a line.
std::string polygonsOf(const ZaElementList<ZaPolygon>& list) {
    std::string s;
    for (const ZaPolygon* p : list) {
        for (int k = 0; k < p->vertices.count; ++k)
            s += pointText(p->vertices.items[k]);
        // The text ends with n and the stored vertexCount, so a piece whose stored count disagrees
        // with its corners shows up in the comparison.
        s += " m" + std::to_string(p->materialId) + " b" + std::to_string(p->bodyId) + " s" +
             std::to_string(p->smooth) + " n" + std::to_string(p->vertexCount) + "\n";
    }
    return s;
}

// smooth defaults to 1 so that results can be told apart: a polygon left as it is still prints s1,
// while the pieces of a cut polygon print s0.
ZaPolygon polygon(std::initializer_list<ZtPoint> points, int materialId = 3, int smooth = 1) {
    ZaPolygon p;
    p.bodyId = 1;
    p.materialId = materialId;
    p.smooth = smooth;
    p.setVertices(vtest::corners(points));
    return p;
}

void twoBodies(ZaModel& model) {
    model.addReferenceBody();
    model.createBody(1, 0, "body", ZtCoordSystem());
}

}  // namespace

TEST_F(ZaModelTriangulateTest, PlainPolygonTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A source with three corners is kept untouched, even when flat. Larger ones are cut and
    // pieces without area are dropped: in the pentagon, corners 0, 1 and 2 lie on a line, so 2 of
    // its 3 triangles remain. In the quad with a NaN corner, only the triangle without that corner
    // survives.
    const struct {
        const char* name;
        ZaPolygon source;
        const char* pieces;
    } cases[] = {
        {"triangleStaysAsItIs", polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}),
         "(0,0,0)(1,0,0)(1,1,0) m3 b1 s1 n3\n"},
        {"flatTriangleStaysToo", polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}),
         "(0,0,0)(1,0,0)(2,0,0) m3 b1 s1 n3\n"},
        {"convexQuad", polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
         "(0,0,0)(1,0,0)(1,1,0) m3 b1 s0 n3\n(0,0,0)(1,1,0)(0,1,0) m3 b1 s0 n3\n"},
        {"pentagonWithThreeCornersOnALine",
         polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}),
         "(0,0,0)(2,0,0)(2,2,0) m3 b1 s0 n3\n(0,0,0)(2,2,0)(0,2,0) m3 b1 s0 n3\n"},
        {"allOnALineGivesNothing", polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}), ""},
        {"notANumberDropsItsTriangles", polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {nan, 1, 0}}),
         "(0,0,0)(1,0,0)(1,1,0) m3 b1 s0 n3\n"},
        // Corner 0 does not see the whole outline: ears instead of its fan
        // (here all cut at the last corner, which sees the whole L).
        {"concaveFromItsTip",
         polygon({{4, 0, 0}, {4, 1, 0}, {1, 1, 0}, {1, 4, 0}, {0, 4, 0}, {0, 0, 0}}),
         "(0,0,0)(4,0,0)(4,1,0) m3 b1 s0 n3\n(0,0,0)(4,1,0)(1,1,0) m3 b1 s0 n3\n"
         "(0,0,0)(1,1,0)(1,4,0) m3 b1 s0 n3\n(0,0,0)(1,4,0)(0,4,0) m3 b1 s0 n3\n"},
    };
    for (const auto& c : cases) {
        ZaModel model;
        twoBodies(model);
        model.addPolygon(1, c.source);
        model.triangulate();
        EXPECT_EQ(polygonsOf(model.body(1)->polygons), c.pieces) << c.name;
        // The model's own list has to follow the body's list, including the case where all pieces
        // are dropped and both end up empty.
        EXPECT_EQ(model.polygons.size(), static_cast<size_t>(model.body(1)->polygons.count()));
    }
    // Dropping pieces is normal work and must not leave a message in the error state.
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");
}

TEST_F(ZaModelTriangulateTest, PiecesKeepTheirSourcesOrderAndCorners) {
    // Body 1 lists a quad, a triangle and a pentagon; body 2's polygon stays
    // first in the model's list. Each corner's effects are copied.
    ZaModel model;
    twoBodies(model);
    model.createBody(2, 0, "other", ZtCoordSystem());
    ZaPolygon other = polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 7);
    // The helper puts every polygon on body 1, so the id is changed before this one goes to body
    // 2.
    other.bodyId = 2;
    model.addPolygon(2, other);
    ZaPolygon quad = polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1);
    // Corners 0 and 2 get the effects because both triangles of the quad, (0,1,2) and (0,2,3), use
    // them; each piece therefore needs its own copy.
    quad.vertices.items[0].addEffect(new ZaVertexFlexEffect(0.5f));
    quad.vertices.items[2].addEffect(new ZaVertexFlex2Effect(0.25f, 2));
    model.addPolygon(1, quad);
    model.addPolygon(1, polygon({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}}, 2));
    model.addPolygon(1, polygon({{0, 0, 2}, {2, 0, 2}, {3, 1, 2}, {2, 2, 2}, {0, 2, 2}}, 3));
    model.triangulateBody(model.body(1));
    EXPECT_EQ(polygonsOf(model.body(1)->polygons),
              "(0,0,0)(1,0,0)(1,1,0) m1 b1 s0 n3\n(0,0,0)(1,1,0)(0,1,0) m1 b1 s0 n3\n"
              "(0,0,1)(1,0,1)(1,1,1) m2 b1 s1 n3\n"
              "(0,0,2)(2,0,2)(3,1,2) m3 b1 s0 n3\n(0,0,2)(3,1,2)(2,2,2) m3 b1 s0 n3\n"
              "(0,0,2)(2,2,2)(0,2,2) m3 b1 s0 n3\n");
    // Body 2's single polygon plus 2 + 1 + 3 pieces from body 1. The pieces follow it in the
    // model's list, and both lists point to the same objects.
    ASSERT_EQ(model.polygons.size(), 7u);
    EXPECT_EQ(model.polygons[0]->materialId, 7);
    EXPECT_EQ(model.polygons[1], model.body(1)->polygons[0]);
    const ZaPolygon& first = *model.body(1)->polygons[0];
    const ZaPolygon& second = *model.body(1)->polygons[1];
    EXPECT_EQ(first.vertices.items[0].effects.count(), 1);
    EXPECT_EQ(second.vertices.items[0].effects.count(), 1);
    // The triangles' corners from one corner of the quad are independent.
    ZaAsFlexEffect(model.body(1)->polygons[1]->vertices.items[0].effects.edit(0))->weight = 1;
    EXPECT_EQ(ZaAsFlexEffect(first.vertices.items[0].effects[0])->weight, 0.5f);
    // The second piece is made of corners 0, 2 and 3, so its corner 1 is the quad's corner 2,
    // which carries the flex2 effect.
    ASSERT_EQ(second.vertices.items[1].effects.count(), 1);
    EXPECT_EQ(ZaAsFlex2Effect(second.vertices.items[1].effects[0])->bodyId, 2);
    // Room for exactly the 6 pieces, with no spare places.
    EXPECT_EQ(model.body(1)->polygons.capacity(), 6);
}

TEST_F(ZaModelTriangulateTest, TexturedPolygonsDropTrianglesWithEqualCorners) {
    auto textured = [](std::initializer_list<ZtPoint> points) {
        ZaTexturedPolygon p;
        p.bodyId = 1;
        p.materialId = 4;
        p.setVertices(vtest::corners(points));
        // s holds the corner's own number, so the printed text shows which source corner each pair
        // came from.
        for (int k = 0; k < p.vertices.count; ++k)
            p.textureCoords.append(ZaTextureCoords(static_cast<float>(k), 0.5f));
        return p;
    };
    ZaModel model;
    twoBodies(model);
    // Corners 0 and 2 at one place: no triangle at all.
    model.addTexturedPolygon(1, textured({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}}));
    // On a line but apart: both triangles, with the pairs of their corners.
    model.addTexturedPolygon(1, textured({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    model.triangulate();
    const ZaElementList<ZaTexturedPolygon>& list = model.body(1)->texturedPolygons;
    // The first quad yields nothing, as (0,1,2) and (0,2,3) both contain corners 0 and 2. The
    // second yields both triangles although they have no area, unlike a plain polygon, where such
    // pieces are dropped.
    ASSERT_EQ(list.count(), 2);
    std::string s;
    for (const ZaTexturedPolygon* p : list) {
        for (int k = 0; k < 3; ++k)
            s += pointText(p->vertices.items[k]) +
                 std::to_string(static_cast<int>(p->textureCoords.items[k].s)) + " ";
        s += "m" + std::to_string(p->materialId) + "\n";
    }
    EXPECT_EQ(s,
              "(0,0,0)0 (1,0,0)1 (2,0,0)2 m4\n"
              "(0,0,0)0 (2,0,0)2 (3,0,0)3 m4\n");
    EXPECT_EQ(model.texturedPolygons.size(), 2u);
}

TEST_F(ZaModelTriangulateTest, FlexiblePolygonsKeepEveryTriangle) {
    ZaModel model;
    twoBodies(model);
    // The modes 1 to 4 mark the corners, so the output shows which ones each piece took: "1 2 3"
    // and "1 3 4" are the fan from corner 0. Both body ids and the material must carry over as
    // well.
    ZaFlexiblePolygon* flexible = vtest::addFlexiblePolygon(model, 1, 6, 4);
    for (int k = 0; k < 4; ++k)
        flexible->vertices.items[k].mode = k + 1;
    model.triangulateBody(model.body(1));
    const ZaElementList<ZaFlexiblePolygon>& list = model.body(1)->flexiblePolygons;
    ASSERT_EQ(list.count(), 2);
    std::string s;
    for (const ZaFlexiblePolygon* p : list) {
        s += std::to_string(p->bodyId) + ">" + std::to_string(p->otherBodyId) + " m" +
             std::to_string(p->materialId) + " modes";
        for (int k = 0; k < p->vertices.count; ++k)
            s += " " + std::to_string(p->vertices.items[k].mode);
        s += "\n";
    }
    EXPECT_EQ(s, "1>0 m6 modes 1 2 3\n1>0 m6 modes 1 3 4\n");
    ASSERT_EQ(model.flexiblePolygons.size(), 2u);
    EXPECT_EQ(model.flexiblePolygons[0], list[0]);
}

TEST_F(ZaModelTriangulateTest, TheSmallModelAndItsRefusals) {
    // Triangle meshes, lines and bones stay; the textured square of body 3
    // becomes two triangles.
    ZaModel model;
    vtest::buildSmallModel(model);
    model.triangulate();
    // The two TP entries with the same material and body are the halves of the square. They appear
    // under body 3 and in the model's line alike.
    EXPECT_EQ(vtest::dumpOf(model),
              "slots 4\n"
              "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
              "body 1 hips parent 0 linked 0 children 3 2 | T 1@1~0 | TT 4@1\n"
              "body 2 rightLeg parent 1 linked 1 children | P 1@2~3 | B 2@2\n"
              "body 3 leftLeg parent 1 linked 1 children | TP 4@3 4@3 | FP 2@3>0 | L 2@3\n"
              "materials 1:skin 2:bone 4:cloth 5:tendon\n"
              "model | P 1@2~3 | TP 4@3 4@3 | FP 2@3>0 | T 1@1~0 | TT 4@1 | L 2@3 | B 2@2\n"
              "muscle biceps 5:\n");
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");

    // The stranger carries id 1, which the model also uses, so the refusal must depend on the
    // object itself and not on its id. A null body is refused the same way, and each call adds its
    // own line to the messages.
    ZaBody stranger;
    stranger.setId(1);
    EXPECT_FALSE(model.triangulateBody(&stranger));
    EXPECT_FALSE(model.triangulateBody(nullptr));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "The body is not a body of the model.\nThe body is not a body of the model.\n");
}
