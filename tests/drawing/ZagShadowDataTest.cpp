// The shadow description of a drawable body without OpenGL: faces from
// polygons and strips (by the strip rule that draws them), edges paired by
// vertex identity, connected sets with their closed and rigid marks, and
// the body's hooks that build, rebuild and free it.
#include "drawing/ZagBody.h"

#include "drawing/ZagLine.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagShadowData.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"

#include "tests/drawing/BodyBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Body = vtest::BodyBuilder;

// The data built in full, as the body's hook builds it.
ZagShadowData& built(ZagBody& body) {
    body.buildShadowData();
    return *body.shadowData;
}

std::string faceText(const ZagShadowFace& f, const std::map<const ZagVertex*, int>& names) {
    std::string s;
    for (int i = 0; i < f.vertices.count; ++i)
        s += (i ? " " : "") + std::to_string(names.at(f.vertices.items[i]));
    return s;
}

TEST(ZagShadowData, AClosedCubeIsOneClosedRigidSetFilledDepthFirst) {
    Body b;
    b.cube(0, true);
    ZagShadowData& d = built(b.body);
    EXPECT_EQ(d.light.x, 0);
    EXPECT_EQ(d.light.w, -1);
    ASSERT_EQ(d.faces.count, 6);
    ASSERT_EQ(d.sets.count, 1);
    const ZagShadowFaceSet& set = *d.sets.items[0];
    EXPECT_TRUE(set.closed);
    EXPECT_TRUE(set.rigid);
    EXPECT_FALSE(set.nearPlaneInside);
    for (int f = 0; f < d.faces.count; ++f) {
        const ZagShadowFace& face = *d.faces.items[f];
        EXPECT_FALSE(face.lit);
        ASSERT_EQ(face.edges.count, 4);
        for (int i = 0; i < 4; ++i) {
            const ZagShadowEdge& e = face.edges.items[i];
            EXPECT_EQ(e.face, &face);
            EXPECT_EQ(e.vertex0, face.vertices.items[i]);
            EXPECT_EQ(e.vertex1, face.vertices.items[(i + 1) % 4]);
            ASSERT_NE(e.neighbour, nullptr) << "face " << f << " edge " << i;
            EXPECT_FALSE(e.open);
            // The face across holds the same edge the other way round.
            bool back = false;
            for (int k = 0; k < e.neighbour->edges.count; ++k) {
                const ZagShadowEdge& h = e.neighbour->edges.items[k];
                back = back ||
                       (h.vertex0 == e.vertex1 && h.vertex1 == e.vertex0 && h.neighbour == &face);
            }
            EXPECT_TRUE(back) << "face " << f << " edge " << i;
        }
    }
    // Bottom, then across its first edge the left side, across the left's
    // first edge the front, then right, back and top: depth-first preorder.
    const int order[6] = {0, 4, 2, 5, 3, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(set.faces.items[i], d.faces.items[order[i]]) << i;
}

TEST(ZagShadowData, EdgesMatchByVertexObjectNeverByPosition) {
    Body b;
    b.cube(0, false);
    ZagShadowData& d = built(b.body);
    ASSERT_EQ(d.sets.count, 6);
    for (int s = 0; s < 6; ++s) {
        EXPECT_FALSE(d.sets.items[s]->closed);
        EXPECT_EQ(d.sets.items[s]->faces.count, 1);
    }
    for (int f = 0; f < d.faces.count; ++f)
        for (int i = 0; i < d.faces.items[f]->edges.count; ++i) {
            EXPECT_EQ(d.faces.items[f]->edges.items[i].neighbour, nullptr);
            EXPECT_TRUE(d.faces.items[f]->edges.items[i].open);
        }
}

TEST(ZagShadowData, TwoSeparateCubesAreTwoSets) {
    Body b;
    b.cube(0, true);
    b.cube(3, true);
    ZagShadowData& d = built(b.body);
    ASSERT_EQ(d.sets.count, 2);
    for (int s = 0; s < 2; ++s) {
        EXPECT_TRUE(d.sets.items[s]->closed);
        EXPECT_EQ(d.sets.items[s]->faces.count, 6);
    }
    EXPECT_EQ(d.sets.items[1]->faces.items[0], d.faces.items[6]);
}

// Strips give their triangles by the rule that draws them, each with the
// normal stored for the triangle ending at its last vertex.
TEST(ZagShadowData, StripsGiveTheTrianglesTheyAreDrawnWith) {
    struct Case {
        const char* name;
        int count;
        std::vector<int> swaps;
        std::vector<std::string> faces;
    };
    const Case cases[] = {
        {"plain strip of 5", 5, {}, {"0 1 2", "2 1 3", "2 3 4"}},
        {"a swap on vertex 3 turns it into a fan", 5, {0, 0, 0, 1, 0}, {"0 1 2", "2 1 3", "3 1 4"}},
        {"two vertices make nothing", 2, {}, {}},
        {"one triangle", 3, {}, {"0 1 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Body b;
        std::vector<ZagVertex*> order;
        std::map<const ZagVertex*, int> names;
        for (int i = 0; i < c.count; ++i) {
            order.push_back(
                b.vertex(static_cast<float>(i / 2), static_cast<float>(i % 2), i * 0.1f));
            names[order.back()] = i;
        }
        ZagTMesh* mesh = b.strip(order, c.swaps);
        ZagShadowData& d = built(b.body);
        std::vector<std::string> got;
        for (int f = 0; f < d.faces.count; ++f) {
            got.push_back(faceText(*d.faces.items[f], names));
            int last = names.at(d.faces.items[f]->vertices.items[2]);
            EXPECT_EQ(d.faces.items[f]->normal, &mesh->faceNormals.items[last]);
        }
        EXPECT_EQ(got, c.faces);
    }
}

TEST(ZagShadowData, AMovingVertexTakesTheStoredNormalAndTheSetsRigidity) {
    Body b;
    ZagVertex* v0 = b.vertex(0, 0);
    ZagVertex* v1 = b.vertex(1, 0);
    ZagVertex* v2 = b.vertex(1, 1);
    ZagVertex* v3 = b.vertex(0, 1);
    ZagVertex* w0 = b.vertex(5, 0);
    ZagVertex* w1 = b.vertex(6, 0);
    ZagVertex* w2 = b.vertex(6, 1);
    v2->addEffect(new ZagVertexBulgeEffect);
    b.polygon({v0, v1, v2});
    b.polygon({v0, v2, v3});
    ZagPolygon* still = b.polygon({w0, w1, w2});
    ZagShadowData& d = built(b.body);
    ASSERT_EQ(d.faces.count, 3);
    EXPECT_EQ(d.faces.items[0]->normal, nullptr);
    EXPECT_EQ(d.faces.items[1]->normal, nullptr);
    EXPECT_EQ(d.faces.items[2]->normal, &still->faceNormal);
    ASSERT_EQ(d.sets.count, 2);
    EXPECT_FALSE(d.sets.items[0]->rigid);
    EXPECT_FALSE(d.sets.items[0]->closed);
    EXPECT_TRUE(d.sets.items[1]->rigid);
    EXPECT_TRUE(ZagShadowFace::hasMovingVertex(d.faces.items[0]->vertices.items, 3));
    EXPECT_FALSE(ZagShadowFace::hasMovingVertex(d.faces.items[2]->vertices.items, 3));
}

// Three triangles on one edge (a fin on a sheet): no face is across that
// edge, so none of its three copies is paired; the other edges still are.
TEST(ZagShadowData, AnEdgeOfMoreThanTwoFacesStaysOpen) {
    Body b;
    ZagVertex* a = b.vertex(0, 0);
    ZagVertex* c = b.vertex(0, 1);
    ZagVertex* left = b.vertex(-1, 0.5f);
    ZagVertex* right = b.vertex(1, 0.5f);
    ZagVertex* up = b.vertex(0, 0.5f, 1);
    ZagVertex* tip = b.vertex(-2, 0.5f);
    b.polygon({a, c, left});    // a -> c
    b.polygon({c, a, right});   // c -> a
    b.polygon({c, a, up});      // c -> a again
    b.polygon({left, c, tip});  // pairs with the first face's c -> left
    ZagShadowData& d = built(b.body);
    ASSERT_EQ(d.faces.count, 4);
    for (int f = 0; f < 3; ++f) {
        const ZagShadowEdge& shared = d.faces.items[f]->edges.items[0];
        EXPECT_EQ(shared.neighbour, nullptr) << f;
        EXPECT_TRUE(shared.open) << f;
    }
    EXPECT_EQ(d.faces.items[0]->edges.items[1].neighbour, d.faces.items[3]);
    EXPECT_EQ(d.faces.items[3]->edges.items[0].neighbour, d.faces.items[0]);
}

TEST(ZagShadowData, OnlyPolygonsAndMeshesCastShadows) {
    Body b;
    ZagVertex* v0 = b.vertex(0, 0);
    ZagVertex* v1 = b.vertex(1, 0);
    ZagVertex* v2 = b.vertex(1, 1);
    auto* line = new ZagLine;
    ZtDArray<ZagVertex*> ends;
    ends.append(v0);
    ends.append(v1);
    line->setVertices(ends);
    b.body.addElement(line);
    auto* textured = new ZagTexturedPolygon;
    ZagVertex* corners[3] = {v0, v1, v2};
    textured->setVertices(corners, 3);
    b.body.addElement(textured);
    b.strip({v0, v1, v2, b.vertex(0, 1)});
    ZagShadowData& d = built(b.body);
    ASSERT_EQ(d.faces.count, 3);
    EXPECT_EQ(d.faces.items[0]->normal, &textured->faceNormal);
}

// The body builds the data afresh on request, frees it on request and
// with itself, and builds it again whenever elements or vertices it
// points at are deleted, so that it never points at freed memory.
TEST(ZagShadowData, TheBodyKeepsItsDataInStepWithItsGeometry) {
    Body b;
    b.cube(0, true);
    EXPECT_EQ(b.body.shadowData, nullptr);
    b.body.removeElement(b.body.element(0));  // without data: nothing built
    EXPECT_EQ(b.body.shadowData, nullptr);
    b.body.buildShadowData();
    ASSERT_NE(b.body.shadowData, nullptr);
    EXPECT_EQ(b.body.shadowData->faces.count, 5);
    EXPECT_FALSE(b.body.shadowData->sets.items[0]->closed);

    b.body.removeElement(b.body.element(0));
    ASSERT_NE(b.body.shadowData, nullptr);
    EXPECT_EQ(b.body.shadowData->faces.count, 4);
    ZtDArray<Zag_BodyElement*> two;
    two.append(b.body.element(0));
    two.append(b.body.element(1));
    b.body.removeElements(two);
    EXPECT_EQ(b.body.shadowData->faces.count, 2);
    b.body.removeUnusedVertices();
    b.body.mergeCoincidentVertices();
    EXPECT_EQ(b.body.shadowData->faces.count, 2);
    for (int f = 0; f < b.body.shadowData->faces.count; ++f)
        for (int i = 0; i < b.body.shadowData->faces.items[f]->vertices.count; ++i) {
            ZagVertex* v = b.body.shadowData->faces.items[f]->vertices.items[i];
            bool owned = false;
            for (int k = 0; k < b.body.vertices.count; ++k)
                owned = owned || b.body.vertices.items[k] == v;
            EXPECT_TRUE(owned) << "a face points at a vertex the body no longer has";
        }
    b.body.deleteGeometry();
    ASSERT_NE(b.body.shadowData, nullptr);
    EXPECT_EQ(b.body.shadowData->faces.count, 0);
    EXPECT_EQ(b.body.shadowData->sets.count, 0);
    b.body.freeShadowData();
    EXPECT_EQ(b.body.shadowData, nullptr);

    Body kept;
    kept.cube(0, true);
    kept.body.buildShadowData();  // freed with the body (the leak check sees it)
}

}  // namespace
