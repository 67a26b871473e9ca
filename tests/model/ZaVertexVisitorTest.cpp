// Vertex visitors over a body's vertices against positions worked out by
// hand: localising, moving with and without flex and flex2 effects (with
// rotated frames, and flex2 bodies outside the transform arrays), the
// bounding box and the furthest distance.
#include "model/ZaVertexVisitor.h"

#include "model/ZaBody.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

using ZaVertexVisitorTest = vtest::ModelTest;

using vtest::translation;

// 90 degrees about z, then translated.
ZtCoordSystem turned(float x, float y, float z) {
    ZtCoordSystem m = translation(x, y, z);
    m.s[0] = 0, m.s[1] = 1, m.s[4] = -1, m.s[5] = 0;
    return m;
}

using vtest::expectNear;

}  // namespace

TEST_F(ZaVertexVisitorTest, MoveAppliesFlexAndFlex2Effects) {
    // Body 1; flex moves 2 along x; body 2 rotates in place from "from" to
    // "to" and rises by 5.
    ZtDArray<ZtCoordSystem> from, to;
    from.resize(3);
    to.resize(3);
    from.items[2] = turned(0, 0, 0);
    to.items[2] = turned(0, 5, 0);
    ZtCoordSystem move = translation(10, 0, 0);
    ZtCoordSystem flex = translation(2, 0, 0);

    struct Case {
        const char* what;
        Za_VertexEffect* effect;
        bool apply;
        ZtPoint expected;
    };
    const Case cases[] = {
        {"no effect", nullptr, true, {11, 0, 0}},
        {"effects off", new ZaVertexFlexEffect(0.5f), false, {11, 0, 0}},
        {"flex", new ZaVertexFlexEffect(0.5f), true, {12, 0, 0}},
        // P (1,0,0) in body 2's frame is (0,-1,0); body 2 then puts it at
        // (1,5,0): half of the (0,5,0) change.
        {"flex2", new ZaVertexFlex2Effect(0.5f, 2), true, {11, 2.5f, 0}},
        {"flex2 to a body outside the arrays", new ZaVertexFlex2Effect(0.5f, 3), true, {11, 0, 0}},
        {"morph is ignored", new ZaVertexMorphL1V2Effect, true, {11, 0, 0}},
    };
    for (const Case& c : cases) {
        ZaVertex v(1, 0, 0);
        if (c.effect)
            v.addEffect(c.effect);
        MoveVisitor visitor(1, &move, &flex, &from, &to, c.apply);
        visitor.visit(v);
        SCOPED_TRACE(c.what);
        expectNear(v, c.expected);
        EXPECT_EQ(v.effects.count(), c.effect ? 1 : 0);
    }

    // Every body rigid and unmoved: flex2 effects of any weight change
    // nothing but the move.
    for (int i = 0; i < 3; ++i)
        to.items[i] = from.items[i];
    from.items[1] = turned(3, 4, 5);
    to.items[1] = from.items[1];
    ZaVertex v(1, 2, 3);
    v.addEffect(new ZaVertexFlex2Effect(0.7f, 2));
    v.addEffect(new ZaVertexFlex2Effect(2.5f, 0));
    MoveVisitor(1, &move, &flex, &from, &to, true).visit(v);
    expectNear(v, ZtPoint(11, 2, 3));

    // A body id outside the arrays leaves flex2 effects out as well.
    ZaVertex w(1, 0, 0);
    w.addEffect(new ZaVertexFlex2Effect(1, 2));
    MoveVisitor(7, &move, &flex, &from, &to, true).visit(w);
    expectNear(w, ZtPoint(11, 0, 0));
}

TEST_F(ZaVertexVisitorTest, LocaliseAndMeasureABodysVertices) {
    ZaBody body;
    ZaPolygon polygon;
    ZtDArray<ZaVertex> corners;
    corners.append(ZaVertex(1, 0, 0));
    corners.append(ZaVertex(0, 2, 0));
    corners.append(ZaVertex(0, 0, -3));
    polygon.setVertices(corners);
    ZaTMesh mesh;
    mesh.vertices.append(ZaVertex(4, 4, 4));
    body.addPolygon(&polygon);
    body.addTMesh(&mesh);
    std::vector<ZaVertex*> vertices;
    body.collectVertices(vertices);
    ASSERT_EQ(vertices.size(), 4u);

    float xmin = FLT_MAX, xmax = -FLT_MAX, ymin = FLT_MAX, ymax = -FLT_MAX, zmin = FLT_MAX,
          zmax = -FLT_MAX;
    BoundingBoxVisitor box(&xmin, &xmax, &ymin, &ymax, &zmin, &zmax);
    EXPECT_EQ(xmin, FLT_MAX);   // no vertex yet: the start values stay
    ToConstVertexVisitor boxWalk(&box);
    for (ZaVertex* v : vertices)
        boxWalk.visit(*v);
    EXPECT_EQ(xmin, 0);
    EXPECT_EQ(xmax, 4);
    EXPECT_EQ(ymax, 4);
    EXPECT_EQ(zmin, -3);
    EXPECT_EQ(zmax, 4);
    ZaVertex notANumber(std::nanf(""), 100, 0);
    box.visit(notANumber);
    EXPECT_EQ(xmin, 0);
    EXPECT_EQ(ymax, 100);

    float furthest = 10;
    FurthestDistanceVisitor distance(&furthest, ZtPoint(0, 0, 0));
    for (ZaVertex* v : vertices)
        distance.visit(*v);
    EXPECT_EQ(furthest, 10);   // never lowered
    furthest = 0;
    for (ZaVertex* v : vertices)
        distance.visit(*v);
    EXPECT_NEAR(furthest, std::sqrt(48.0f), 1e-5f);

    // Into a frame at (1, 2, 3) turned by -90 degrees about z: the inverse
    // of turned(1, 2, 3), written out.
    const float local[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -2, 1, -3, 1};
    LocalizeVisitor localize(local);
    for (ZaVertex* v : vertices)
        localize.visit(*v);
    expectNear(polygon.vertices.items[0], ZtPoint(-2, 0, -3));
    expectNear(polygon.vertices.items[1], ZtPoint(0, 1, -3));
    expectNear(polygon.vertices.items[2], ZtPoint(-2, 1, -6));
    expectNear(mesh.vertices.items[0], ZtPoint(2, -3, 1));
}
