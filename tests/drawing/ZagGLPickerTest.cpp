// The faces of a body and the pick records, without OpenGL: which faces a
// body's elements give, the closest point of a body, how the records grow
// and how the selection buffer's hit records become hits.
#include "drawing/ZagGLPicker.h"

#include "drawing/ZagBody.h"
#include "drawing/ZagBodyFaceIterator.h"
#include "drawing/ZagLine.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace {

// A body with the given vertices (owned by it).
ZtDArray<ZagVertex*> addVertices(ZagBody& body, std::initializer_list<ZtPoint> points) {
    ZtDArray<ZagVertex*> list;
    for (const ZtPoint& p : points) {
        auto* v = new ZagVertex(p);
        body.vertices.append(v);
        list.append(v);
    }
    return list;
}

std::vector<std::vector<ZagVertex*>> facesOf(const ZagBody& body) {
    std::vector<std::vector<ZagVertex*>> faces;
    for (ZagBodyFaceIterator it(body); !it.atEnd();) {
        int count = 0;
        ZagVertex* const* face = it.next(count);
        faces.emplace_back(face, face + count);
    }
    return faces;
}

TEST(ZagBodyFaceIterator, AQuadAndAFiveVertexMeshGiveFourFaces) {
    ZagBody body;
    ZtDArray<ZagVertex*> quad = addVertices(body, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    ZtDArray<ZagVertex*> strip =
        addVertices(body, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}});
    auto* line = new ZagLine;
    line->setVertices(quad);
    body.addElement(line);  // lines have no faces
    auto* p = new ZagPolygon;
    p->setVertices(quad);
    body.addElement(p);
    auto* m = new ZagTMesh;
    m->setVertices(strip, ZtDArray<int>());
    body.addElement(m);
    auto* tiny = new ZagTMesh;  // fewer than 3 vertices: passed over
    ZtDArray<ZagVertex*> two;
    two.append(strip.items[0]);
    two.append(strip.items[1]);
    tiny->setVertices(two, ZtDArray<int>());
    body.addElement(tiny);

    auto faces = facesOf(body);
    ZagVertex** s = strip.items;
    ASSERT_EQ(faces.size(), 4u);
    EXPECT_EQ(faces[0], std::vector<ZagVertex*>(quad.items, quad.items + 4));
    EXPECT_EQ(faces[1], (std::vector<ZagVertex*>{s[0], s[1], s[2]}));
    EXPECT_EQ(faces[2], (std::vector<ZagVertex*>{s[2], s[1], s[3]}));
    EXPECT_EQ(faces[3], (std::vector<ZagVertex*>{s[2], s[3], s[4]}));
}

TEST(ZagBodyFaceIterator, TheSwapFlagOfTheThirdVertexCounts) {
    // The same strip rule as the elements: a swap on vertex 2 moves the aim
    // before its triangle, so the fourth vertex replaces slot 1.
    ZagBody body;
    ZtDArray<ZagVertex*> strip = addVertices(body, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    ZtDArray<int> swaps;
    for (int flag : {0, 0, 1, 0})
        swaps.append(flag);
    auto* m = new ZagTMesh;
    m->setVertices(strip, swaps);
    body.addElement(m);
    std::vector<std::vector<ZagVertex*>> expected;
    int a, b, c;
    for (ZagStripWalker w(swaps.items, swaps.count, 4); !w.done();) {
        w.next(a, b, c);
        expected.push_back({strip.items[a], strip.items[b], strip.items[c]});
    }
    EXPECT_EQ(facesOf(body), expected);
}

TEST(ZagClosestPointOnBody, FindsTheNearestFacePoint) {
    ZagBody body;
    float side = 7;
    ZagVertex* triangle[3] = {nullptr, nullptr, nullptr};
    EXPECT_EQ(ZagClosestPointOnBody(body, ZtPoint(1, 2, 3), &side, triangle), ZtPoint());
    EXPECT_EQ(side, 0);
    EXPECT_EQ(triangle[0], nullptr);

    ZtDArray<ZagVertex*> near = addVertices(body, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    ZtDArray<ZagVertex*> far = addVertices(body, {{0, 0, 5}, {2, 0, 5}, {2, 2, 5}});
    for (auto* list : {&far, &near}) {
        auto* p = new ZagPolygon;
        p->setVertices(*list);
        body.addElement(p);
    }
    const ZtPoint q = ZagClosestPointOnBody(body, ZtPoint(1.5f, 0.5f, 1), &side, triangle);
    EXPECT_EQ(q, ZtPoint(1.5f, 0.5f, 0));
    EXPECT_FLOAT_EQ(side, 1);
    EXPECT_EQ(triangle[0], near.items[0]);
}

TEST(ZagGLPicker, RecordsGrowBy25AsNamesAreHandedOut) {
    ZagGLPicker picker;
    ZagBody body;
    picker.pushAnimation(nullptr);
    EXPECT_EQ(picker.records.count, 250);
    for (int name = 0; name < 300; ++name) {
        EXPECT_EQ(picker.nameFor(&body), name);
        const int expected = name < 250 ? 250 : name < 275 ? 275 : 300;
        EXPECT_EQ(picker.records.count, expected) << name;
    }
    EXPECT_EQ(picker.records.items[299].body, &body);
    EXPECT_EQ(picker.records.items[299].depth, FLT_MAX);
    picker.reset();
    EXPECT_EQ(picker.used, 0);
    EXPECT_EQ(picker.records.count, 250);
}

TEST(ZagGLPicker, SelectionBufferRecordsBecomeHitsInNameOrder) {
    ZagGLPicker picker;
    ZagBody a, b, c;
    picker.nameFor(&a);
    picker.nameFor(&b);
    picker.nameFor(&c);
    const uint32_t none = 0xffffffffu;
    // {names, zmin, zmax, names...}: c at depth 0.5, a hit record of the
    // bottom name only, then a and c again (c's depth overwritten).
    const std::vector<uint32_t> buffer = {1, 2147483648u, 4000000000u, 2,     //
                                          1, 0,           0,           none,  //
                                          2, 1073741824u, 2147483648u, 0,    2};
    picker.recordHits(buffer.data(), 3, static_cast<int>(buffer.size()));
    ZtDArray<ZagPickRecord> hits = picker.hits();
    ASSERT_EQ(hits.count, 2);
    EXPECT_EQ(hits.items[0].body, &a);
    EXPECT_EQ(hits.items[0].depth, 0.25f);
    EXPECT_EQ(hits.items[1].body, &c);
    EXPECT_EQ(hits.items[1].depth, 0.25f);
    EXPECT_EQ(picker.hitCount, 3);
    EXPECT_EQ(picker.records.count, 3);

    // A full buffer: a negative count, no hits.
    picker.recordHits(buffer.data(), -1, static_cast<int>(buffer.size()));
    EXPECT_EQ(picker.hits().count, 0);
    // A name that was never handed out and a record cut off by the
    // buffer's end add nothing.
    const std::vector<uint32_t> odd = {1, 0, 0, 7, 3, 0, 0};
    picker.recordHits(odd.data(), 2, static_cast<int>(odd.size()));
    EXPECT_EQ(picker.hits().count, 0);
}

TEST(ZagGLPicker, TheDepthOfOneRecordIsItsMinimumOver2To32) {
    ZagGLPicker picker;
    ZagBody a;
    picker.nameFor(&a);
    const std::vector<uint32_t> buffer = {1, 2147483648u, 0xffffffffu, 0};
    picker.recordHits(buffer.data(), 1, 4);
    ASSERT_EQ(picker.hits().count, 1);
    EXPECT_EQ(picker.hits().items[0].depth, 0.5f);
}

}  // namespace
