// Body elements without OpenGL: vertices shared by exact position, the
// strip rule (the same triangles as the model library's walk), face
// normals, extents, reversal with texture coordinates, and the conversion
// of strips into polygons.
#include "drawing/ZagLine.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagTMesh.h"

#include "drawing/ZagSliderGroup.h"
#include "drawing/ZagVertex.h"
#include "drawing/ZagVertexTree.h"
#include "model/ZaBodyVertexTable.h"
#include "model/ZaPolygon.h"
#include "model/ZaTMesh.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Triangle = std::vector<int>;

// An empty swaps vector passes a size of 0, so the walker must treat each flag as 0 without
// reading the pointer. The triples are indices into the strip, in winding order.
std::vector<Triangle> stripTriangles(const std::vector<int>& swaps, int count) {
    std::vector<Triangle> out;
    int a, b, c;
    for (ZagStripWalker w(swaps.data(), static_cast<int>(swaps.size()), count); !w.done();) {
        w.next(a, b, c);
        out.push_back({a, b, c});
    }
    return out;
}

// Gives the same index triples from the model library's walker. The vertices get x = i just to
// make the mesh the right length, since the comparison uses indices, not positions.
std::vector<Triangle> modelTriangles(const std::vector<int>& swaps, int count) {
    ZaTMesh mesh;
    for (int i = 0; i < count; ++i)
        mesh.vertices.append(ZaVertex(static_cast<float>(i), 0, 0));
    for (int s : swaps)
        mesh.swapFlags.append(s);
    std::vector<Triangle> out;
    int a, b, c;
    for (ZaTMeshTriangleWalker w(mesh); !w.done();) {
        w.next(a, b, c);
        out.push_back({a, b, c});
    }
    return out;
}

// A flex of 0 adds no effect at all, rather than an effect of weight 0, so hasEffects() stays
// false for such a corner.
ZaVertex corner(float x, float y, float z, float flex = 0) {
    ZaVertex v(x, y, z);
    if (flex != 0)
        v.addEffect(new ZaVertexFlexEffect(flex));
    return v;
}

// The index of each vertex pointer in the tree's vertices, in order.
class Built {
public:
    ZagVertexTree tree;
    ZtDArray<ZagSliderGroup*> groups;
    // takeAdded hands over the vertices the tree has collected, and they are deleted here.
    // Elements keep plain pointers to them, so declare the Built before the elements of a test:
    // locals are destroyed in reverse order, and the elements then go first.
    ~Built() {
        ZtDArray<ZagVertex*> owned;
        tree.takeAdded(owned);
        owned.deleteAll();
    }
};

// The flags are appended as given, so they may be fewer than the points or none at all.
ZaTMesh modelStrip(const std::vector<ZtPoint>& points, const std::vector<int>& swaps) {
    ZaTMesh mesh;
    for (const ZtPoint& p : points)
        mesh.vertices.append(ZaVertex(p));
    for (int s : swaps)
        mesh.swapFlags.append(s);
    return mesh;
}

// A zig-zag strip in the plane z = 0, counter-clockwise seen from +z.
std::vector<ZtPoint> zigzag(int n) {
    // Goes up and across in turn: i = 0 to 3 gives (0,0), (0,1), (1,0), (1,1). With n = 5 the last
    // point is (2,0).
    std::vector<ZtPoint> points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(static_cast<float>(i / 2), static_cast<float>(i % 2 == 0 ? 0 : 1), 0);
    return points;
}

}  // namespace

// The cases spell the rule out. Each new vertex takes over slot 0 or slot 1 of the next triangle,
// in turn, and a set flag flips that turn. Without flags, vertex 2 goes to slot 0, giving (2,1,3),
// then vertex 3 to slot 1, giving (2,3,4). A flag on vertex 3 sends it to slot 0 instead, giving
// (3,1,4).
TEST(ZagStripWalker, FollowsTheStripRuleWithSwaps) {
    struct Case {
        std::vector<int> swaps;
        std::vector<Triangle> triangles;
    };
    std::vector<Case> cases = {
        {{0, 0, 0, 0, 0}, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
        {{0, 0, 0, 1, 0}, {{0, 1, 2}, {2, 1, 3}, {3, 1, 4}}},
        {{0, 0, 1, 0, 0}, {{0, 1, 2}, {0, 2, 3}, {3, 2, 4}}},
        // Flags missing at the end count as 0.
        {{0, 0}, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
    };
    for (size_t c = 0; c < cases.size(); ++c)
        EXPECT_EQ(stripTriangles(cases[c].swaps, 5), cases[c].triangles) << c;
    // Two vertices or none must leave the walker done from the start, before the first next().
    EXPECT_TRUE(stripTriangles({}, 2).empty());
    EXPECT_TRUE(stripTriangles({}, 0).empty());
}

TEST(ZagStripWalker, FindsTheSameTrianglesAsTheModelLibrary) {
    // Every flag pattern of strips up to 8 vertices, and a few flag arrays
    // shorter than the strip.
    for (int n = 0; n <= 8; ++n) {
        // Bit i of the pattern is the flag of vertex i, so n vertices give 2^n patterns. A set
        // flag is 7 rather than 1, which makes both walkers agree on nonzero values other than 1
        // too.
        for (int bits = 0; bits < (1 << n); ++bits) {
            std::vector<int> swaps;
            for (int i = 0; i < n; ++i)
                swaps.push_back((bits >> i) & 1 ? 7 : 0);
            ASSERT_EQ(stripTriangles(swaps, n), modelTriangles(swaps, n)) << n << " " << bits;
        }
    }
    // Four flags for nine vertices: vertices 2 and 3 swap, and the remaining five have no flag of
    // their own.
    std::vector<int> shortFlags = {0, 0, 1, 1};
    EXPECT_EQ(stripTriangles(shortFlags, 9), modelTriangles(shortFlags, 9));
}

TEST(ZagTMesh, FaceNormalsAndPolygonsFollowTheStrip) {
    // Runs once without flags and once with a swap on vertex 3, so hasSwaps is seen both ways and
    // the expected corner order differs from the second triangle on.
    for (const std::vector<int>& swaps : {std::vector<int>{}, std::vector<int>{0, 0, 0, 1, 0, 0}}) {
        Built b;
        ZagTMesh mesh;
        std::vector<ZtPoint> points = zigzag(6);
        for (size_t i = 0; i < points.size(); ++i)
            points[i].z = static_cast<float>(i * i) * 0.125f;  // no two triangles in one plane
        mesh.buildFrom(modelStrip(points, swaps), b.tree, b.groups);
        EXPECT_EQ(mesh.hasSwaps, !swaps.empty());
        // There is one normal for each vertex, not for each triangle: six entries for four
        // triangles. A triangle's normal sits at its last vertex, t + 2, and entries 0 and 1,
        // where no triangle ends, repeat entry 2.
        ASSERT_EQ(mesh.faceNormals.count, 6);
        ZtDArray<ZagPolygon> polygons;
        mesh.toPolygons(polygons);
        std::vector<Triangle> expected = stripTriangles(swaps, 6);
        ASSERT_EQ(polygons.count, 4);
        for (int t = 0; t < polygons.count; ++t) {
            const ZagPolygon& p = polygons.items[t];
            ASSERT_EQ(p.vertices.count, 3);
            // Compares pointers: the polygons refer to the mesh's own vertices and make no copies
            // of them.
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(p.vertices.items[k], mesh.vertices.items[expected[t][k]]) << t;
            // The normal of the triangle ending at vertex t + 2.
            ZtPoint n;
            // The corners must be taken in the walker's order, because exchanging two of them
            // would negate the normal. The same points in the same order also make the exact
            // comparison below valid.
            ZtTriangleNormal(n, points[expected[t][0]], points[expected[t][1]],
                             points[expected[t][2]]);
            EXPECT_EQ(mesh.faceNormals.items[t + 2], n) << t;
            EXPECT_EQ(p.faceNormal, n) << t;
            EXPECT_EQ(p.type, Zag_BodyElement::Polygon);
        }
        EXPECT_EQ(mesh.faceNormals.items[0], mesh.faceNormals.items[2]);
        EXPECT_EQ(mesh.faceNormals.items[1], mesh.faceNormals.items[2]);
    }

    // A flat strip without swaps: every triangle has the same winding.
    Built b;
    ZagTMesh flat;
    flat.buildFrom(modelStrip(zigzag(7), {}), b.tree, b.groups);
    // The first triangle is (0,0), (0,1), (1,0). Its edges (0,1) and (1,0) have a cross product of
    // 0*0 - 1*1 = -1 in z, so the normal points to -z. The second, (2,1,3), gives -1*1 - 1*0 = -1
    // as well.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(flat.faceNormals.items[i], ZtPoint(0, 0, -1)) << i;
}

TEST(ZagTMesh, FewerThanThreeVerticesMakeNoTriangle) {
    Built b;
    ZagTMesh mesh;
    mesh.buildFrom(modelStrip({{0, 0, 0}, {1, 0, 0}}, {}), b.tree, b.groups);
    ZtDArray<ZagPolygon> polygons;
    mesh.toPolygons(polygons);
    EXPECT_EQ(polygons.count, 0);
    // The normals still have an entry for each vertex, left at the default point when no triangle
    // exists.
    EXPECT_EQ(mesh.faceNormals.items[1], ZtPoint());
}

TEST(ZagElements, ShareVerticesByExactPositionAndTheFirstEffectsWin) {
    Built b;
    ZaPolygon first;
    first.vertices.append(corner(0, 0, 0, 0.25f));
    first.vertices.append(corner(1, 0, 0));
    first.vertices.append(corner(1, 1, 0));
    ZaPolygon second;
    second.vertices.append(corner(1, 1, 0, 0.5f));     // shared: its effect is dropped
    second.vertices.append(corner(0, 0, 0));           // shared: keeps the first's flex
    second.vertices.append(corner(0, 1.0000001f, 0));  // close is not equal
    ZagPolygon p, q;
    p.buildFrom(first, b.tree, b.groups);
    q.buildFrom(second, b.tree, b.groups);
    // Sharing is tested by pointer identity: (1,1,0) was the third corner of the first polygon and
    // (0,0,0) its first. Build order matters, because the polygon built first decides the effects.
    EXPECT_EQ(q.vertices.items[0], p.vertices.items[2]);
    EXPECT_EQ(q.vertices.items[1], p.vertices.items[0]);
    EXPECT_FALSE(q.vertices.items[0]->hasEffects());
    EXPECT_FLOAT_EQ(q.vertices.items[1]->totalFlexWeight(), 0.25f);
    // Six corners went in and two were shared, which leaves four.
    EXPECT_EQ(b.tree.count(), 4);
    EXPECT_TRUE(p.hasEffects());
    // find compares by position, so a separate vertex on the stack will do as the probe.
    ZagVertex probe(ZtPoint(0, 1.0000001f, 0));
    EXPECT_EQ(b.tree.find(probe), q.vertices.items[2]);

    // 0 and -0 are one position.
    ZaPolygon third;
    // The comparison 0 < -0 is false in both directions, so an order built on less-than sees one
    // position although the bits differ.
    third.vertices.append(corner(-0.0f, 0, -0.0f));
    ZagPolygon r;
    r.buildFrom(third, b.tree, b.groups);
    EXPECT_EQ(r.vertices.items[0], p.vertices.items[0]);
}

// A plain less-than is false between NaN and every number, which would make NaN equal to all of
// them and break the order a search tree depends on. The order has to give NaN a fixed place of
// its own.
TEST(ZagElements, PositionsThatAreNotNumbersKeepTheTreeSound) {
    Built b;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<ZtPoint> points;
    // The patterns repeat, so duplicates occur among the odd values too: i = 0 and i = 30 both
    // give (NaN, inf, -inf).
    for (int i = 0; i < 40; ++i) {
        float x = static_cast<float>(i % 7);
        points.emplace_back(i % 3 == 0 ? nan : x, i % 5 == 0 ? inf : static_cast<float>(i % 4),
                            i % 2 == 0 ? -inf : 0.5f);
    }
    std::vector<ZagVertex*> shared;
    for (const ZtPoint& p : points)
        shared.push_back(b.tree.share(new ZagVertex(p)));
    // Every position finds its vertex, and equal positions (NaN equal to
    // NaN) got the same one.
    for (size_t i = 0; i < points.size(); ++i) {
        ZagVertex probe(points[i]);
        EXPECT_EQ(b.tree.find(probe), shared[i]) << i;
        for (size_t k = 0; k < i; ++k) {
            // Two positions count as equal when neither is less than the other. Using == here
            // would fail, as NaN is not equal to itself.
            bool same =
                !ZaPointLess()(points[i], points[k]) && !ZaPointLess()(points[k], points[i]);
            EXPECT_EQ(shared[i] == shared[k], same) << i << " " << k;
        }
    }
}

TEST(ZagElements, FlexiblePolygonsGiveNegativeModesFullFlex) {
    Built b;
    ZaFlexiblePolygon model;
    for (int mode : {-1, 0, 2, -5}) {
        ZaFlexibleVertex v;
        // The count is read before the append, so the corners are (0,0), (1,1), (2,0), (3,1). They
        // must differ: corners at one position would share a vertex and with it the first one's
        // flex.
        v.x = static_cast<float>(model.vertices.count);
        v.y = static_cast<float>(model.vertices.count % 2);
        v.mode = mode;
        model.vertices.append(v);
    }
    ZagPolygon p;
    p.buildFromFlexible(model, b.tree, b.groups);
    ASSERT_EQ(p.vertices.count, 4);
    std::vector<float> weights;
    for (int i = 0; i < 4; ++i)
        weights.push_back(p.vertices.items[i]->totalFlexWeight());
    EXPECT_EQ(weights, (std::vector<float>{1, 0, 0, 1}));
}

TEST(ZagElements, EmptyElementsReportInvertedExtents) {
    ZagPolygon polygon;
    ZagTexturedPolygon textured;
    ZagTMesh mesh;
    ZagTexturedTMesh texturedMesh;
    ZagLine line;
    // The inverted values are the neutral start for a minimum and a maximum, so merging an empty
    // element into a larger extent changes nothing.
    for (Zag_BodyElement* e :
         std::vector<Zag_BodyElement*>{&polygon, &textured, &mesh, &texturedMesh, &line}) {
        EXPECT_EQ(e->minX(), FLT_MAX) << e->type;
        EXPECT_EQ(e->minY(), FLT_MAX) << e->type;
        EXPECT_EQ(e->minZ(), FLT_MAX) << e->type;
        EXPECT_EQ(e->maxX(), -FLT_MAX) << e->type;
        EXPECT_EQ(e->maxY(), -FLT_MAX) << e->type;
        EXPECT_EQ(e->maxZ(), -FLT_MAX) << e->type;
        EXPECT_FALSE(e->hasEffects());
        EXPECT_TRUE(e->isValid());
    }
    EXPECT_EQ(textured.type, Zag_BodyElement::TexturedPolygon);
    EXPECT_EQ(texturedMesh.type, Zag_BodyElement::TexturedTMesh);
    EXPECT_EQ(line.type, Zag_BodyElement::Line);

    // All x negative: the true, negative maximum.
    ZagVertex a(ZtPoint(-3, 1, 2)), c(ZtPoint(-1, -4, 0)), d(ZtPoint(-2, 0, 7));
    ZagVertex* corners[] = {&a, &c, &d};
    polygon.setVertices(corners, 3);
    // A maximum that started at 0 would report 0 here. FLT_MIN would be no better, since it is the
    // smallest positive normal float and not the most negative one.
    EXPECT_EQ(polygon.maxX(), -1.0f);
    EXPECT_EQ(polygon.minX(), -3.0f);
    EXPECT_EQ(polygon.minY(), -4.0f);
    EXPECT_EQ(polygon.maxZ(), 7.0f);
    // The -1 shows whether the call wrote the count: the polygon sets it to 3, while the line
    // returns null and leaves it untouched.
    int count = -1;
    EXPECT_EQ(polygon.vertexArray(count), polygon.vertices.items);
    EXPECT_EQ(count, 3);
    count = -1;
    EXPECT_EQ(line.vertexArray(count), nullptr);
    EXPECT_EQ(count, -1);
}

TEST(ZagElements, ReverseKeepsTextureCoordinatesWithTheirVertices) {
    Built b;
    ZaTexturedPolygon model;
    model.vertices.append(corner(0, 0, 0));
    model.vertices.append(corner(1, 0, 0));
    model.vertices.append(corner(1, 1, 0));
    model.vertices.append(corner(0, 1, 0));
    for (int i = 0; i < 4; ++i)
        model.textureCoords.append(
            ZaTextureCoords(static_cast<float>(i), 10.0f + static_cast<float>(i)));
    model.smooth = 1;
    ZagTexturedPolygon p;
    p.buildFrom(model, b.tree, b.groups);
    EXPECT_EQ(p.sFlag, 1);
    EXPECT_EQ(p.faceNormal, ZtPoint(0, 0, 1));
    // x * 100 + y packs a corner into one number: 0, 100, 101 and 1, all different. Paired with s
    // = 0 to 3, entry 0 after the reversal must be (1, 3), the old entry 3.
    std::vector<std::pair<float, float>> before;
    for (int i = 0; i < 4; ++i)
        before.emplace_back(p.vertices.items[i]->x * 100 + p.vertices.items[i]->y,
                            p.texCoords.items[i].s);
    p.reverse();
    EXPECT_EQ(p.faceNormal, ZtPoint(0, 0, -1));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.vertices.items[i]->x * 100 + p.vertices.items[i]->y, before[3 - i].first);
        EXPECT_EQ(p.texCoords.items[i].s, before[3 - i].second);
    }

    // A textured mesh: vertices, swap flags and pairs turn together, every
    // face normal is negated in place.
    ZaTexturedTMesh strip;
    // The cast assigns just the base part, the vertices and flags. Texture pairs come next, and
    // the loop below relies on setTextureCoords to make one for each of the five vertices even
    // from an empty list.
    static_cast<ZaTMesh&>(strip) = modelStrip(zigzag(5), {0, 0, 0, 1, 0});
    strip.setTextureCoords(ZtDArray<ZaTextureCoords>());
    for (int i = 0; i < 5; ++i)
        strip.textureCoords.items[i].s = static_cast<float>(i);
    ZagTexturedTMesh mesh;
    mesh.buildFrom(strip, b.tree, b.groups);
    ZagVertex* first = mesh.vertices.items[0];
    ZtPoint normal2 = mesh.faceNormals.items[2];
    mesh.reverse();
    EXPECT_EQ(mesh.vertices.items[4], first);
    EXPECT_EQ(mesh.texCoords.items[4].s, 0.0f);
    // Index i moves to 4 - i, so the flag set on vertex 3 is now on vertex 1.
    EXPECT_EQ(mesh.swaps.items[1], 1);
    EXPECT_EQ(mesh.faceNormals.items[2], -normal2);

    // Unlike toPolygons, which fills an array of values, this gives pointers to polygons that the
    // caller has to delete.
    ZtDArray<ZagTexturedPolygon*> triangles;
    mesh.toTexturedPolygons(triangles);
    ASSERT_EQ(triangles.count, 3);
    // The first triangle (0, 1, 2) of the reversed strip: pairs 4, 3, 2.
    EXPECT_EQ(triangles.items[0]->texCoords.items[0].s, 4.0f);
    EXPECT_EQ(triangles.items[0]->texCoords.items[2].s, 2.0f);
    EXPECT_EQ(triangles.items[0]->type, Zag_BodyElement::TexturedPolygon);
    triangles.deleteAll();
}

TEST(ZagTMesh, ReversedStripNormalsBelongToTheirTriangles) {
    // Even and odd lengths, not in one plane: reversing an even strip keeps
    // the winding of its triangles, an odd one turns it; each normal must
    // describe the triangle now ending at its vertex.
    for (int n : {4, 5, 6}) {
        Built b;
        std::vector<ZtPoint> points = zigzag(n);
        for (int i = 0; i < n; ++i)
            points[static_cast<size_t>(i)].z = static_cast<float>(i * i) * 0.25f;
        ZagTMesh mesh;
        mesh.buildFrom(modelStrip(points, {}), b.tree, b.groups);
        ZtPoint firstBefore = mesh.faceNormals.items[2];
        mesh.reverse();
        int a, c, d;
        // Walks the mesh's own flags after the reversal, so the corners and the stored normal are
        // checked against the same state. The third index d is where the normal is kept.
        for (ZagStripWalker w(mesh.swaps.items, mesh.swaps.count, n); !w.done();) {
            w.next(a, c, d);
            ZtPoint expected;
            ZtTriangleNormal(expected, *mesh.vertices.items[a], *mesh.vertices.items[c],
                             *mesh.vertices.items[d]);
            EXPECT_EQ(mesh.faceNormals.items[d], expected) << n << " " << d;
        }
        // The last triangle of the reversed strip is the first one of the
        // original strip.
        ZtPoint lastAfter = mesh.faceNormals.items[n - 1];
        // For n = 4 the last reversed triangle has the old corners (1,2,0), a rotation of (0,1,2),
        // so the normal stays. For n = 5 it is (2,1,0), the opposite order, so the normal is
        // negated.
        ZtPoint expected = n % 2 == 0 ? firstBefore : -firstBefore;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(lastAfter[k], expected[k], 1e-6) << n;
    }
}
