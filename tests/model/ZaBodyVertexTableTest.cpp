// The pieces the conversion into model data is built from: the triangle
// walk over a strip with and without swap flags, the vertex table with the
// merge switch on and off, the texture-coordinate table and the order of a
// body's material ids.
#include "model/ZaBodyVertexTable.h"

#include "model/ZaBody.h"
#include "tests/model/SmallModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using vtest::corners;

std::string trianglesOf(const ZaTMesh& mesh) {
    std::string s;
    int a, b, c;
    for (ZaTMeshTriangleWalker walk(mesh); !walk.done();) {
        walk.next(a, b, c);
        s += "(" + std::to_string(a) + std::to_string(b) + std::to_string(c) + ")";
    }
    return s;
}

TEST(ZaTMeshTriangleWalker, WalksStripsWithAndWithoutSwapFlags) {
    struct Case {
        int vertices;
        std::vector<int> swapFlags;
        const char* triangles;
    } cases[] = {
        {5, {0, 0, 0, 0, 0}, "(012)(213)(234)"},
        {6, {0, 0, 0, 0, 0, 0}, "(012)(213)(234)(435)"},
        // A flag on a triangle's newest corner changes which of the two
        // older corners the next triangle keeps; flags on every corner from
        // the third on make a fan.
        {6, {0, 0, 0, 1, 0, 0}, "(012)(213)(314)(345)"},
        {4, {0, 0, 1, 0}, "(012)(023)"},
        {5, {0, 0, 1, 1, 1}, "(012)(023)(034)"},
        // Flags missing at the end count as 0.
        {5, {0, 0, 1}, "(012)(023)(324)"},
        {3, {}, "(012)"},
        {2, {0, 0}, ""},
        {0, {}, ""},
    };
    for (const Case& c : cases) {
        ZaTMesh mesh;
        mesh.vertices.resize(c.vertices);
        for (int f : c.swapFlags)
            mesh.swapFlags.append(f);
        EXPECT_EQ(trianglesOf(mesh), c.triangles) << c.vertices << " vertices";
    }
}

// The table's positions "x,y,z" separated by blanks, and each vertex's
// effects as "f<weight>" or "g<weight>@<body>".
std::string tableOf(const ZaBodyVertexTable& table) {
    std::string s;
    for (int i = 0; i < table.vertexCount(); ++i) {
        const ZaVertex& v = table.vertex(i);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%g,%g,%g", i ? " " : "", v.x, v.y, v.z);
        s += buf;
        for (int k = 0; k < v.effects.count(); ++k) {
            if (const ZaVertexFlexEffect* f = ZaAsFlexEffect(v.effects[k]))
                std::snprintf(buf, sizeof buf, "f%g", f->weight);
            else if (const ZaVertexFlex2Effect* f2 = ZaAsFlex2Effect(v.effects[k]))
                std::snprintf(buf, sizeof buf, "g%g@%d", f2->weight, f2->bodyId);
            s += buf;
        }
    }
    return s;
}

// A body 1 with two triangles sharing the edge (1,0,0)-(0,1,0), the first
// corner of each weighted differently, a strip of four vertices over the
// same square, a line and a flexible polygon.
class BodyFixture {
public:
    BodyFixture() {
        model.addReferenceBody();
        model.createBody(1, 0, "hips", ZtCoordSystem());
        model.addMaterial(vtest::material(1, "skin"));
        ZaPolygon first;
        first.bodyId = 1;
        first.materialId = 1;
        first.setVertices(corners({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
        first.vertices.items[1].addEffect(new ZaVertexFlexEffect(0.5f));
        model.addPolygon(1, first);
        ZaPolygon second = first;
        second.setVertices(corners({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
        second.vertices.items[0].addEffect(new ZaVertexFlex2Effect(0.25f, 0));
        model.addPolygon(1, second);
        ZaTMesh strip;
        strip.bodyId = 1;
        strip.materialId = 1;
        strip.vertices = corners({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
        strip.swapFlags.resize(4);
        model.addTMesh(1, strip);
        ZaLine line;
        line.bodyId = 1;
        line.materialId = 1;
        line.setVertices(corners({{0, 0, 0}, {0, 0, 2}}));
        model.addLine(1, line);
        vtest::addFlexiblePolygon(model, 1, 1, 3);
    }
    ZaModel model;
};

TEST(ZaBodyVertexTable, MergingKeepsOnePositionWithTheFirstCornersEffects) {
    BodyFixture f;
    ZaBodyVertexTable table(*f.model.body(1));
    EXPECT_EQ(table.bodyId(), 1);
    // The flexible polygon's three corners at the origin add nothing new.
    EXPECT_EQ(tableOf(table), "0,0,0 1,0,0f0.5 0,1,0 1,1,0 0,0,2");
    EXPECT_EQ(table.indexOf(ZtPoint(0, 1, 0)), 2);
    EXPECT_EQ(table.indexOf(ZtPoint(0, 0, 2)), 4);
    EXPECT_EQ(table.indexOf(ZtPoint(0, 0, 3)), -1);
    EXPECT_TRUE(table.complete());
}

TEST(ZaBodyVertexTable, WithoutMergingEveryVisitedCornerIsListed) {
    BodyFixture f;
    ZaBodyVertexTable::mergeEqualPositions = false;
    ZaBodyVertexTable table(*f.model.body(1));
    ZaBodyVertexTable::mergeEqualPositions = true;
    // Polygons corner by corner, the strip as its triangles (0,1,2) and
    // (2,1,3), then the line.
    EXPECT_EQ(tableOf(table),
              "0,0,0 1,0,0f0.5 0,1,0 1,0,0g0.25@0 1,1,0 0,1,0 "
              "0,0,0 1,0,0 0,1,0 0,1,0 1,0,0 1,1,0 0,0,0 0,0,2");
    // The index names the first vertex at each position.
    EXPECT_EQ(table.indexOf(ZtPoint(1, 0, 0)), 1);
    EXPECT_EQ(table.indexOf(ZtPoint(1, 1, 0)), 4);
    EXPECT_EQ(table.indexOf(ZtPoint(0, 0, 2)), 13);
}

TEST(ZaBodyVertexTable, PositionsAreComparedExactly) {
    ZaModel model;
    model.addReferenceBody();
    model.createBody(1, 0, "b", ZtCoordSystem());
    ZaBodyVertexTable table(*model.body(1));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float next = std::nextafter(1.0f, 2.0f);
    const float otherNan = std::nanf("0x123");
    struct Case {
        ZtPoint p;
        int index;
    } cases[] = {
        {{1, 2, 3}, 0},
        {{1, 2, 3}, 0},
        {{next, 2, 3}, 1},
        {{1, next, 3}, 2},
        {{1, 2, next}, 3},
        {{0, 0, 0}, 4},
        {{-0.0f, 0, -0.0f}, 4},
        {{nan, 0, 0}, 5},
        {{nan, 0, 0}, 5},
        {{0, nan, 0}, 6},
        {{1, 2, 3}, 0},
        // A NaN of another sign or payload is the same position.
        {{-nan, 0, 0}, 5},
        {{otherNan, 0, 0}, 5},
        {{0, -otherNan, -0.0f}, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.addVertex(ZaVertex(c.p)), c.index) << c.p.x << " " << c.p.y << " " << c.p.z;
    EXPECT_EQ(table.vertexCount(), 7);
}

// Many positions, each given several times in forms ZaPointLess finds
// equal (-0 for 0, NaNs of other payloads): every one must get the index of
// its first appearance, as an ordered map of positions gives it, while the
// index grows.
TEST(ZaBodyVertexTable, ManyPositionsGetTheIndexOfTheirFirstAppearance) {
    ZaModel model;
    model.addReferenceBody();
    model.createBody(1, 0, "b", ZtCoordSystem());
    ZaBodyVertexTable table(*model.body(1));
    const float values[] = {0.0f,
                            -0.0f,
                            1.0f,
                            -1.0f,
                            0.5f,
                            1e-40f,
                            -1e-40f,
                            3e38f,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::nanf("7"),
                            -std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()};
    const int n = sizeof values / sizeof values[0];
    std::map<ZtPoint, int, ZaPointLess> expected;
    unsigned seed = 12345;
    for (int i = 0; i < 30000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Mostly distinct positions, and some made of the special values.
        ZtPoint p(static_cast<float>(seed % 4001), static_cast<float>((seed >> 12) % 17),
                  values[(seed >> 20) % n]);
        if (i % 7 == 0)
            p.x = values[(seed >> 8) % n];
        const int index = table.addVertex(ZaVertex(p));
        const auto placed = expected.emplace(p, table.vertexCount() - 1);
        ASSERT_EQ(index, placed.first->second) << i;
        ASSERT_EQ(table.indexOf(p), placed.first->second) << i;
    }
    EXPECT_EQ(table.vertexCount(), static_cast<int>(expected.size()));
    EXPECT_EQ(table.indexOf(ZtPoint(0.25f, 0, 0)), -1);
}

TEST(ZaTextureCoordTable, ListsEachPairOnceInOrderOfFirstAppearance) {
    ZaTextureCoordTable table;
    const std::pair<float, float> pairs[] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 0},
                                             {0, 0},    {0, 0.5f}, {-0.0f, 0}};
    std::string places;
    for (const auto& st : pairs)
        places += std::to_string(table.add(ZaTextureCoords(st.first, st.second)));
    EXPECT_EQ(places, "010212");
    ASSERT_EQ(table.pairs().count, 3);
    EXPECT_EQ(table.pairs().items[1].t, 0.5f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(table.add(ZaTextureCoords(nan, 0)), 3);
    EXPECT_EQ(table.add(ZaTextureCoords(-nan, -0.0f)), 3);
    EXPECT_EQ(table.add(ZaTextureCoords(0, nan)), 4);
}

TEST(ZaBodyMaterialIds, BonesFirstThenEachKindInOrderOfFirstUse) {
    ZaModel model;
    model.addReferenceBody();
    model.createBody(1, 0, "b", ZtCoordSystem());
    ZaBone bone;
    bone.bodyId = 1;
    bone.materialId = 3;
    model.addBone(bone);
    ZaPolygon polygon;
    polygon.bodyId = 1;
    for (int id : {1, 3, 1}) {
        polygon.materialId = id;
        model.addPolygon(1, polygon);
    }
    ZaLine line;
    line.bodyId = 1;
    line.materialId = 7;
    model.addLine(1, line);
    ZaTexturedTMesh mesh;
    mesh.bodyId = 1;
    mesh.materialId = 5;
    model.addTexturedTMesh(1, mesh);
    vtest::addFlexiblePolygon(model, 1, 9, 3);  // not looked at

    ZtDArray<int> ids;
    ZaBodyMaterialIds(*model.body(1), ids);
    std::string s;
    for (int i = 0; i < ids.count; ++i)
        s += std::to_string(ids.items[i]) + " ";
    EXPECT_EQ(s, "3 1 5 7 ");
}

}  // namespace
