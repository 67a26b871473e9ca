// Render elements and client arrays without OpenGL: the vertex-key map, the
// triangles of polygon groups and meshes, how a body splits its elements
// into the opaque and transparent lists and groups them into render
// elements, material and colour overrides, and deferred rebuilds.
#include "drawing/Zag_BodyRenderElement.h"

#include "base/ZtBlockPool.h"
#include "base/ZtKeptStorage.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagLine.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagRebuildBatch.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"
#include "drawing/ZagVertexKeyMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

std::vector<unsigned> indicesOf(const ZtArray<unsigned>& a) {
    return std::vector<unsigned>(a.items, a.items + a.count);
}

// A material whose alpha is `alpha` (no alpha attribute for 1).
std::unique_ptr<ZagMaterial> materialWithAlpha(float alpha) {
    auto m = std::make_unique<ZagMaterial>();
    if (alpha < 1)
        static_cast<Za_MatFAttr&>(*m->addAlphaAttr()).value = alpha;
    m->updateTransparency();
    return m;
}

// A body whose elements are built from vertices it owns.
class BodyBuilder {
public:
    ZagBody body;

    ZagVertex* vertex(float x, float y, float z = 0) {
        auto* v = new ZagVertex(ZtPoint(x, y, z));
        v->setNormal(ZtPoint(0, 0, 1));
        body.vertices.append(v);
        return v;
    }
    // A unit square at (x, 0) of the material, with vertices of its own.
    ZagPolygon* square(float x, ZagMaterial* m) {
        ZagVertex* corners[] = {vertex(x, 0), vertex(x + 1, 0), vertex(x + 1, 1), vertex(x, 1)};
        return addPolygon(new ZagPolygon, corners, 4, m);
    }
    ZagTexturedPolygon* texturedSquare(float x, ZagMaterial* m, bool textureTransparent) {
        ZagVertex* corners[] = {vertex(x, 0), vertex(x + 1, 0), vertex(x + 1, 1), vertex(x, 1)};
        auto* p = addPolygon(new ZagTexturedPolygon, corners, 4, m);
        ZtDArray<ZaTextureCoords> pairs;
        for (int k = 0; k < 4; ++k)
            pairs.append(ZaTextureCoords(k & 1, k >> 1));
        p->setTextureCoords(pairs);
        p->textureTransparent = textureTransparent;
        return p;
    }
    template <class P>
    P* addPolygon(P* p, ZagVertex* const* corners, int n, ZagMaterial* m) {
        p->setVertices(corners, n);
        p->material = m;
        body.addElement(p);
        return p;
    }
    ZagTMesh* strip(const std::vector<ZagVertex*>& order, const std::vector<int>& swaps,
                    ZagMaterial* m, bool textured = false) {
        ZtDArray<ZagVertex*> vs;
        ZtDArray<int> flags;
        for (ZagVertex* v : order)
            vs.append(v);
        for (int s : swaps)
            flags.append(s);
        ZagTMesh* mesh = textured ? new ZagTexturedTMesh : new ZagTMesh;
        mesh->setVertices(vs, flags);
        if (textured) {
            ZtDArray<ZaTextureCoords> pairs;
            for (size_t k = 0; k < order.size(); ++k)
                pairs.append(ZaTextureCoords(0.25f * static_cast<float>(k), 1));
            static_cast<ZagTexturedTMesh*>(mesh)->setTextureCoords(pairs);
        }
        mesh->material = m;
        body.addElement(mesh);
        return mesh;
    }
    std::vector<int> kinds() const {
        std::vector<int> out;
        for (int i = 0; i < body.renderElementCount(); ++i)
            out.push_back(body.renderElement(i)->kind);
        return out;
    }
};

}  // namespace

TEST(ZagVertexKeyMap, SlotsFollowFirstAddingAndKeysCompareExactly) {
    ZagVertex a(ZtPoint(0, 0, 0)), b(ZtPoint(1, 0, 0));
    ZaTextureCoords t1(0.5f, 0), t2(0.5f, 1), t1copy(0.5f, 0);
    const ZtPoint up(0, 0, 1), side(1, 0, 0), minusZero(-0.0f, 0, 1);
    const float nan = std::nanf("");
    const ZtPoint odd(nan, 0, 1);

    ZagVertexKeyMap keys;
    keys.add(&b, nullptr, up);
    keys.add(&a, &t1, up);
    keys.add(&a, nullptr, up);
    EXPECT_EQ(keys.add(&b, nullptr, up), 0);  // again: keeps slot 0
    keys.add(&a, &t1copy, minusZero);  // the same key by value
    keys.add(&a, &t2, up);
    keys.add(&a, nullptr, side);
    keys.add(&a, nullptr, odd);
    EXPECT_EQ(keys.add(&a, nullptr, odd), 5);

    EXPECT_EQ(keys.count(), 6);
    struct Case {
        const ZagVertex* v;
        const ZaTextureCoords* tc;
        ZtPoint normal;
        int slot;
    };
    const Case cases[] = {
        {&b, nullptr, up, 0},   {&a, &t1, up, 1},
        {&a, nullptr, up, 2},   {&a, &t2, up, 3},
        {&a, nullptr, side, 4}, {&a, nullptr, odd, 5},
        {&b, &t1, up, -1},      {&a, nullptr, ZtPoint(0, 1, 0), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keys.find(c.v, c.tc, c.normal), c.slot) << c.slot;
    EXPECT_EQ(keys.key(3).t, 1);
    EXPECT_TRUE(keys.key(1).hasTexCoords);
    EXPECT_FALSE(keys.key(2).hasTexCoords);

    // Added to later, the old keys keep their slots.
    keys.add(&b, &t2, up);
    keys.add(&a, nullptr, up);
    EXPECT_EQ(keys.count(), 7);
    EXPECT_EQ(keys.find(&b, &t2, up), 6);
    EXPECT_EQ(keys.find(&a, nullptr, up), 2);
}

TEST(ZagVertexKeyMap, ManyVerticesKeepTheirSlotsAsTheMapGrows) {
    // 3000 vertices with three normals each, two of them repeated, added
    // in an interleaved order to a map given no room beforehand.
    std::vector<ZagVertex> vertices(3000);
    std::map<std::pair<int, int>, int> expected;  // (vertex, normal) -> slot
    ZagVertexKeyMap keys;
    const ZtPoint normals[] = {ZtPoint(0, 0, 1), ZtPoint(0, 1, 0), ZtPoint(1, 0, 0)};
    for (int round = 0; round < 5; ++round)
        for (int i = 0; i < static_cast<int>(vertices.size()); ++i) {
            const int n = (i + round) % 3;
            const int slot = keys.add(&vertices[static_cast<size_t>(i)], nullptr, normals[n]);
            auto known = expected.emplace(std::make_pair(i, n), keys.count() - 1);
            EXPECT_EQ(slot, known.first->second);
        }
    EXPECT_EQ(keys.count(), 9000);
    for (const auto& [key, slot] : expected)
        ASSERT_EQ(
            keys.find(&vertices[static_cast<size_t>(key.first)], nullptr, normals[key.second]),
            slot);
    EXPECT_EQ(keys.find(&vertices[0], nullptr, ZtPoint(1, 1, 1)), -1);
    ZagVertex stranger;
    EXPECT_EQ(keys.find(&stranger, nullptr, normals[0]), -1);
}

// The map marks each vertex with its first slot while it lives: the next
// map over the same vertices must start from nothing, a map of the other
// lane may live beside it, and a second live map of the same lane is an
// error of the caller, not a key.
TEST(ZagVertexKeyMap, MapsMarkTheVerticesOnlyWhileTheyLiveAndOnlyInTheirLane) {
    ZagVertex a(ZtPoint(0, 0, 0)), b(ZtPoint(1, 0, 0));
    const ZtPoint up(0, 0, 1), side(1, 0, 0);
    {
        ZagVertexKeyMap first;
        first.add(&a, nullptr, up);
        first.add(&b, nullptr, up);
        first.add(&a, nullptr, side);
    }
    ZagVertexKeyMap second;
    EXPECT_EQ(second.find(&a, nullptr, up), -1);
    EXPECT_EQ(second.add(&b, nullptr, side), 0);
    EXPECT_EQ(second.add(&a, nullptr, up), 1);
    EXPECT_EQ(second.find(&a, nullptr, side), -1);
    EXPECT_EQ(second.count(), 2);
    {
        ZagVertexKeyMap moving(ZagVertexKeyMap::Moving);
        EXPECT_EQ(moving.add(&a, nullptr, side), 0);
        EXPECT_EQ(moving.find(&a, nullptr, up), -1);
    }
    EXPECT_EQ(second.find(&a, nullptr, up), 1);
    EXPECT_DEATH(
        {
            ZagVertexKeyMap third;
            third.add(&a, nullptr, up);
        },
        "A vertex is marked by another key map.");
}

TEST(ZagRenderElement, TwoQuadrilateralsGiveFourFanTriangles) {
    BodyBuilder b;
    auto m = materialWithAlpha(1);
    ZagPolygon* first = b.square(0, m.get());
    ZagPolygon* second = b.square(2, m.get());
    second->reverse();  // its face normal now points the other way
    ZagVertex* line[] = {b.vertex(5, 5), b.vertex(6, 5)};
    b.addPolygon(new ZagPolygon, line, 2, m.get());  // too few corners: no triangle

    b.body.updateRenderElements();
    ASSERT_EQ(b.kinds(), std::vector<int>{Zag_BodyRenderElement::PolyGroup});
    auto* group = static_cast<ZagPolyGroupRenderElement*>(b.body.renderElement(0));
    EXPECT_EQ(group->material(), m.get());
    EXPECT_FALSE(group->skip);
    EXPECT_FALSE(group->usesTexCoords());
    EXPECT_FALSE(group->flatUsesNormalArray());
    ASSERT_EQ(group->triangles.triangleCount(), 4);
    EXPECT_EQ(indicesOf(group->triangles.indices),
              (std::vector<unsigned>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(group->faceNormals.items[0], first->faceNormal);
    EXPECT_EQ(group->faceNormals.items[1], first->faceNormal);
    EXPECT_EQ(group->faceNormals.items[2], ZtPoint(0, 0, -1));
    EXPECT_EQ(group->faceNormals.items[3], ZtPoint(0, 0, -1));

    // The arrays hold the corners of both squares and the line's two.
    ASSERT_EQ(b.body.vertexKeyCount(), 10);
    const float* p = b.body.vertexArray.items;
    EXPECT_EQ((std::vector<float>(p + 12, p + 15)), (std::vector<float>{2, 1, 0}));  // reversed
    EXPECT_EQ(b.body.normalArray.items[2], 1);
    EXPECT_EQ(b.body.texCoordArray.count, 20);
}

// Polygons of every corner count from 1 to past the largest block the
// pool holds, in one body, with the pool on and off: each keeps its corners
// in order through a copy, a reversal and the change to a textured
// polygon, and the group draws each as a fan from its first corner.
TEST(ZagRenderElement, PolygonsOfEveryCornerCountKeepTheirCornersAndFans) {
    const bool wasEnabled = ZtBlockPool::enabled();
    const int most = static_cast<int>(ZtBlockPool::kMaxBlock / sizeof(ZagVertex*)) + 6;
    for (bool pooled : {true, false}) {
        ZtBlockPool::setEnabled(pooled);
        auto m = materialWithAlpha(1);
        BodyBuilder b;
        std::vector<std::vector<ZagVertex*>> corners;
        for (int n = 1; n <= most; ++n) {
            // A regular polygon of n corners about (3n, 0), counter-clockwise.
            std::vector<ZagVertex*> c;
            for (int k = 0; k < n; ++k) {
                const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(n);
                c.push_back(b.vertex(3.0f * static_cast<float>(n) + std::cos(a), std::sin(a)));
            }
            b.addPolygon(new ZagPolygon, c.data(), n, m.get());
            corners.push_back(c);
        }
        auto cornersOf = [](const Zag_BodyElement* e) {
            const auto* p = static_cast<const ZagPolygon*>(e);
            return std::vector<ZagVertex*>(p->vertices.items,
                                           p->vertices.items + p->vertices.count);
        };
        b.body.updateRenderElements();
        ASSERT_EQ(b.kinds(), std::vector<int>{Zag_BodyRenderElement::PolyGroup}) << pooled;
        auto* group = static_cast<ZagPolyGroupRenderElement*>(b.body.renderElement(0));
        std::vector<unsigned> fans;
        unsigned first = 0;
        for (int n = 1; n <= most; ++n) {
            const Zag_BodyElement* e = b.body.element(n - 1);
            ASSERT_EQ(cornersOf(e), corners[static_cast<size_t>(n - 1)]) << n << " " << pooled;
            if (n >= 3) {
                EXPECT_NEAR(static_cast<const ZagPolygon*>(e)->faceNormal.z, 1, 1e-5) << n;
            }
            for (int k = 2; k < n; ++k)
                fans.insert(fans.end(), {first, first + k - 1, first + k});
            first += static_cast<unsigned>(n);
        }
        EXPECT_EQ(indicesOf(group->triangles.indices), fans) << pooled;
        EXPECT_EQ(std::vector<unsigned>(b.body.skinBatchIndices(),
                                        b.body.skinBatchIndices() + fans.size()),
                  fans)
            << pooled;
        EXPECT_EQ(b.body.vertexKeyCount(), static_cast<int>(first)) << pooled;

        // A copy owns its corners; a reversal and the textured kind keep them.
        for (int n : {1, 3, 4, most - 6, most}) {
            auto* original = static_cast<ZagPolygon*>(b.body.element(n - 1));
            ZagPolygon copy(*original);
            original->reverse();
            std::vector<ZagVertex*> reversed = corners[static_cast<size_t>(n - 1)];
            std::reverse(reversed.begin(), reversed.end());
            EXPECT_EQ(cornersOf(original), reversed) << n << " " << pooled;
            EXPECT_EQ(cornersOf(&copy), corners[static_cast<size_t>(n - 1)]) << n << " " << pooled;
            const Zag_BodyElement* textured = b.body.makeElementTextured(n - 1);
            ASSERT_NE(textured, nullptr);
            EXPECT_EQ(textured->type, Zag_BodyElement::TexturedPolygon);
            EXPECT_EQ(cornersOf(textured), reversed) << n << " " << pooled;
        }
    }
    ZtBlockPool::setEnabled(wasEnabled);
}

// A body's large render arrays, built again (as after a change of material
// or colour), lie in the storage the last build left instead of fresh
// memory, and hold the same values.
TEST(ZagRenderElement, RenderArraysBuiltAgainReuseTheLastBuildsStorage) {
    ZtKeptStorage::freeAll();
    auto m = materialWithAlpha(1);
    BodyBuilder b;
    // 300 x 300 vertices: the arrays of positions, normals, triangle
    // indices and face normals are 1 MB and more.
    const int side = 300;
    std::vector<ZagVertex*> grid;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            grid.push_back(new ZagVertex(ZtPoint(static_cast<float>(x), static_cast<float>(y), 0)));
            grid.back()->setNormal(ZtPoint(0, 0, 1));
        }
    b.body.appendVertices(grid.data(), static_cast<int>(grid.size()));
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            ZagVertex* c[] = {grid[static_cast<size_t>(y * side + x)],
                              grid[static_cast<size_t>(y * side + x + 1)],
                              grid[static_cast<size_t>((y + 1) * side + x + 1)],
                              grid[static_cast<size_t>((y + 1) * side + x)]};
            b.addPolygon(new ZagPolygon, c, 4, m.get());
        }
    auto arrays = [&] {
        auto* group = static_cast<ZagPolyGroupRenderElement*>(b.body.renderElement(0));
        return std::set<const void*>{b.body.vertexArray.items, b.body.normalArray.items,
                                     b.body.skinBatchIndices(), group->triangles.indices.items,
                                     group->faceNormals.items};
    };
    auto values = [&] {
        return std::vector<float>(b.body.vertexArray.items,
                                  b.body.vertexArray.items + b.body.vertexArray.count);
    };
    b.body.updateRenderElements();
    const std::set<const void*> before = arrays();
    const std::vector<float> positions = values();
    EXPECT_EQ(b.body.vertexKeyCount(), side * side);

    b.body.setColor(0xff00ff00);
    EXPECT_EQ(arrays(), before);
    b.body.clearColor();
    EXPECT_EQ(arrays(), before);
    EXPECT_EQ(values(), positions);
    ZtKeptStorage::freeAll();
}

TEST(ZagRenderElement, MeshesLookUpSmoothAndFlatKeysAndKeepTheirStripRule) {
    BodyBuilder b;
    auto m = materialWithAlpha(1);
    // A fold: the face normals differ from the vertices' (0, 0, 1).
    ZagVertex* v0 = b.vertex(0, 0);
    ZagVertex* v1 = b.vertex(0, 1);
    ZagVertex* v2 = b.vertex(1, 0, 1);
    ZagVertex* v3 = b.vertex(1, 1, 0);
    ZagTMesh* plain = b.strip({v0, v1, v2, v3}, {}, m.get());
    ZagTMesh* textured = b.strip({v0, v1, v2, v3}, {}, m.get(), true);
    ZagTMesh* swapped = b.strip({v0, v1, v2, v3, b.vertex(2, 2)}, {0, 0, 0, 0, 1}, m.get());
    ZagTMesh* empty = b.strip({}, {}, m.get());

    b.body.updateRenderElements();
    ASSERT_EQ(b.kinds(), std::vector<int>(4, Zag_BodyRenderElement::TriangleMesh));
    auto mesh = [&](int i) { return static_cast<ZagTMeshRenderElement*>(b.body.renderElement(i)); };
    EXPECT_EQ(mesh(0)->element, plain);
    EXPECT_FALSE(mesh(0)->usesTexCoords());
    EXPECT_TRUE(mesh(1)->usesTexCoords());
    EXPECT_TRUE(mesh(0)->flatUsesNormalArray());

    // Each vertex has a smooth key and a flat key; the textured strip's
    // keys differ from the plain one's by their coordinates.
    EXPECT_EQ(indicesOf(mesh(0)->smoothIndices), (std::vector<unsigned>{0, 2, 4, 6}));
    EXPECT_EQ(indicesOf(mesh(0)->flatIndices), (std::vector<unsigned>{1, 3, 5, 7}));
    EXPECT_EQ(indicesOf(mesh(1)->smoothIndices), (std::vector<unsigned>{8, 10, 12, 14}));
    const float* n = b.body.normalArray.items;
    for (int i = 0; i < 4; ++i) {
        const ZtPoint& face = plain->faceNormals.items[i];
        EXPECT_EQ(ZtPoint(n[3 * (2 * i + 1)], n[3 * (2 * i + 1) + 1], n[3 * (2 * i + 1) + 2]),
                  face);
    }
    EXPECT_EQ(b.body.texCoordArray.items[2 * 12], 0.5f);

    // The swapped strip is drawn as the triangles its strip rule makes. Its
    // first four vertices share the plain strip's keys; the fifth adds slot
    // 16 (and 17 for its face normal).
    EXPECT_TRUE(mesh(2)->separateTriangles);
    const unsigned smoothSlot[] = {0, 2, 4, 6, 16};
    ZagStripWalker walk(swapped->swaps.items, swapped->swaps.count, 5);
    std::vector<unsigned> expected;
    int a, c, d;
    while (!walk.done()) {
        walk.next(a, c, d);
        for (int k : {a, c, d})
            expected.push_back(smoothSlot[k]);
    }
    EXPECT_EQ(indicesOf(mesh(2)->smoothIndices), expected);
    EXPECT_EQ(mesh(2)->count, 9);

    EXPECT_EQ(mesh(3)->element, empty);
    EXPECT_EQ(mesh(3)->count, 0);
    EXPECT_EQ(mesh(3)->smoothIndices.items, nullptr);

    ZagTMeshRenderElement copy(nullptr, false);
    copy.assign(*mesh(1));
    EXPECT_EQ(copy.element, textured);
    EXPECT_EQ(indicesOf(copy.flatIndices), indicesOf(mesh(1)->flatIndices));
    EXPECT_NE(copy.flatIndices.items, mesh(1)->flatIndices.items);
}

TEST(ZagRenderElement, PolygonRunsOfOneMaterialBecomeOneGroup) {
    auto a = materialWithAlpha(1), c = materialWithAlpha(1);
    BodyBuilder b;
    ZagPolygon* p0 = b.square(0, a.get());
    ZagPolygon* p1 = b.square(1, a.get());
    ZagPolygon* p2 = b.square(2, c.get());
    ZagPolygon* p3 = b.square(3, a.get());
    b.body.updateRenderElements();
    EXPECT_EQ(b.kinds(), std::vector<int>(3, Zag_BodyRenderElement::PolyGroup));
    EXPECT_EQ(b.body.renderElement(1)->material(), c.get());

    ZagRebuildBatch batch;
    b.body.groupElementsByMaterial(batch);
    const Zag_BodyElement* order[] = {p0, p1, p3, p2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.body.element(i), order[i]) << i;
    // The lists are refilled from the elements by the transparency split.
    b.body.updateRenderElements();
    ASSERT_EQ(b.kinds(), std::vector<int>(2, Zag_BodyRenderElement::PolyGroup));
    EXPECT_EQ(
        static_cast<ZagPolyGroupRenderElement*>(b.body.renderElement(0))->triangles.triangleCount(),
        6);
}

TEST(ZagRenderElement, RunsStayOpenAcrossOtherKindsAndTexturedRunsKeyOnTheirTexture) {
    auto a = materialWithAlpha(1);
    BodyBuilder b;
    b.square(0, a.get());
    b.texturedSquare(1, a.get(), false);
    ZagLine* line = new ZagLine;
    line->material = a.get();
    b.body.addElement(line);
    b.square(2, a.get());
    b.texturedSquare(3, a.get(), true);  // another texture key: a new run
    b.texturedSquare(4, a.get(), true);
    b.body.updateRenderElements();
    // The line first; the runs when the list ends, plain before textured.
    EXPECT_EQ(b.kinds(),
              (std::vector<int>{
                  Zag_BodyRenderElement::Basic, Zag_BodyRenderElement::TexturedPolyGroup,
                  Zag_BodyRenderElement::PolyGroup, Zag_BodyRenderElement::TexturedPolyGroup}));
    EXPECT_TRUE(b.body.renderElement(1)->usesTexCoords());
    EXPECT_FALSE(b.body.renderElement(0)->usesTexCoords());
    auto* last = static_cast<ZagTPolyGroupRenderElement*>(b.body.renderElement(3));
    EXPECT_EQ(last->triangles.triangleCount(), 4);
    // The texture coordinates of the last square's second and third
    // corners, (1, 0) and (0, 1).
    const float* st = b.body.texCoordArray.items;
    unsigned second = last->triangles.triangle(0)[1], third = last->triangles.triangle(0)[2];
    EXPECT_EQ(std::vector<float>(st + 2 * second, st + 2 * second + 2), (std::vector<float>{1, 0}));
    EXPECT_EQ(std::vector<float>(st + 2 * third, st + 2 * third + 2), (std::vector<float>{0, 1}));
}

TEST(ZagRenderElement, MovingElementsStayInImmediateMode) {
    auto a = materialWithAlpha(1);
    {
        BodyBuilder b;
        ZagPolygon* p = b.square(0, a.get());
        p->vertices.items[0]->addEffect(new ZagVertexFlexEffect(0.5f));
        b.strip({b.vertex(0, 0), b.vertex(1, 0), b.vertex(0, 1)}, {}, a.get())
            ->vertices.items[1]
            ->addEffect(new ZagVertexFlexEffect(0.5f));
        b.body.updateRenderElements();
        EXPECT_EQ(b.kinds(), std::vector<int>(2, Zag_BodyRenderElement::Basic));
        // No static slots: the client arrays hold only the slots of the
        // moving corners, one per vertex, that the skin batches refresh.
        EXPECT_EQ(b.body.vertexArray.count, 3 * 7);
        EXPECT_EQ(b.body.renderElement(0)->material(), a.get());
    }
    {
        BodyBuilder b;  // no elements: nothing at all
        b.body.updateRenderElements();
        EXPECT_EQ(b.body.renderElementCount(), 0);
        EXPECT_EQ(b.body.vertexArray.items, nullptr);
        EXPECT_EQ(b.body.normalArray.items, nullptr);
        EXPECT_EQ(b.body.texCoordArray.items, nullptr);
    }
}

TEST(ZagRenderElement, TransparentElementsGoToTheirOwnListAndRenderElements) {
    auto opaque = materialWithAlpha(1), half = materialWithAlpha(0.5f);
    auto byTexture = materialWithAlpha(1);
    byTexture->transparent = true;  // as a texture with alpha makes it
    auto overridden = materialWithAlpha(1);
    ASSERT_TRUE(overridden->setAlphaOverride(0.25f));
    overridden->updateTransparency();

    BodyBuilder b;
    Zag_BodyElement* e[] = {
        b.square(0, opaque.get()),
        b.square(1, half.get()),
        b.texturedSquare(2, byTexture.get(), true),
        b.texturedSquare(3, byTexture.get(), false),  // transparent elsewhere, not here
        b.square(4, byTexture.get()),
        b.square(5, overridden.get()),
    };
    const bool transparent[] = {false, true, true, false, false, true};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b.body.isElementTransparent(*e[i]), transparent[i]) << i;

    b.body.updateRenderElements();
    ASSERT_EQ(b.body.transparentElements.count, 3);
    EXPECT_EQ(b.body.transparentElements.items[0], e[1]);
    EXPECT_EQ(b.body.opaqueElements.count, 3);
    int skipped = 0;
    for (int i = 0; i < b.body.renderElementCount(); ++i) {
        const Zag_BodyRenderElement* r = b.body.renderElement(i);
        skipped += r->skip;
        // The opaque list's render elements come first.
        if (i > 0 && !r->skip) {
            EXPECT_FALSE(b.body.renderElement(i - 1)->skip);
        }
    }
    EXPECT_EQ(skipped, 3);

    // Under an override colour everything is opaque; an override material
    // decides for every element.
    b.body.setColor(0x800000ffu);
    EXPECT_EQ(b.body.transparentElements.count, 0);
    EXPECT_EQ(b.body.opaqueElements.count, 6);
    b.body.clearColor();
    EXPECT_EQ(b.body.transparentElements.count, 3);
    // The body already used a transparent material: no rebuild until asked.
    b.body.setMaterial(half.get(), false, false);
    EXPECT_EQ(b.body.transparentElements.count, 3);
    b.body.updateRenderElements();
    EXPECT_EQ(b.body.transparentElements.count, 6);
}

TEST(ZagRenderElement, OverridesRebuildOnlyWhenTheTransparencyChanges) {
    auto opaque = materialWithAlpha(1), other = materialWithAlpha(1),
         half = materialWithAlpha(0.5f);
    BodyBuilder b;
    b.square(0, opaque.get());
    b.body.bones.resize(1);
    b.body.updateRenderElements();
    const Zag_BodyRenderElement* before = b.body.renderElement(0);

    b.body.setMaterial(other.get(), true, false);  // opaque for opaque: no rebuild
    EXPECT_EQ(b.body.renderElement(0), before);
    EXPECT_EQ(b.body.bones.items[0].overrideMaterial, other.get());
    b.body.setMaterial(half.get(), false, false);
    const Zag_BodyRenderElement* transparentOne = b.body.renderElement(0);
    EXPECT_TRUE(transparentOne->skip);
    EXPECT_EQ(b.body.bones.items[0].overrideMaterial, other.get());  // bones left alone
    b.body.setMaterial(half.get(), true, false);                     // the same again: nothing
    EXPECT_EQ(b.body.renderElement(0), transparentOne);
    EXPECT_EQ(b.body.bones.items[0].overrideMaterial, other.get());

    b.body.clearMaterial(true);  // no rebuild asked for
    EXPECT_EQ(b.body.overrideMaterial, nullptr);
    EXPECT_EQ(b.body.bones.items[0].overrideMaterial, nullptr);
    EXPECT_EQ(b.body.renderElement(0), transparentOne);
    b.body.setMaterial(half.get(), false, false);  // opaque elements before it: rebuilt
    b.body.clearMaterial(false);
    EXPECT_FALSE(b.body.renderElement(0)->skip);

    b.body.setColor(0xff00ff00u);
    EXPECT_EQ(b.body.overrideColour.value(), 0xff00ff00u);
    EXPECT_EQ(b.body.bones.items[0].color.value(), 0xff00ff00u);
    b.body.clearColor();
    EXPECT_TRUE(b.body.overrideColour.isEmpty());
    EXPECT_TRUE(b.body.bones.items[0].color.isEmpty());
    const Zag_BodyRenderElement* now = b.body.renderElement(0);
    b.body.clearColor();  // none set: nothing
    EXPECT_EQ(b.body.renderElement(0), now);
}

TEST(ZagRenderElement, SubtreeTransparencyCoversElementsBonesAndChildren) {
    auto opaque = materialWithAlpha(1), half = materialWithAlpha(0.5f);
    BodyBuilder root, withSkin, withBone, plain;
    root.body.addChild(&withSkin.body);
    root.body.addChild(&plain.body);
    withSkin.body.addChild(&withBone.body);
    root.square(0, opaque.get());
    withSkin.square(0, opaque.get());
    plain.square(0, opaque.get());
    withBone.body.bones.resize(1);
    withBone.body.bones.items[0].material = opaque.get();

    EXPECT_FALSE(root.body.updateTransparencyTree());
    withBone.body.bones.items[0].material = half.get();
    EXPECT_TRUE(root.body.updateTransparencyTree());
    EXPECT_TRUE(withSkin.body.subtreeTransparent);
    EXPECT_FALSE(plain.body.subtreeTransparent);

    // A translucent override colour makes bones transparent, not skin.
    withBone.body.bones.items[0].material = opaque.get();
    plain.body.setColor(0x80ffffffu);
    plain.body.bones.resize(1);
    EXPECT_TRUE(root.body.updateTransparencyTree());
    EXPECT_TRUE(plain.body.subtreeTransparent);
    EXPECT_FALSE(withSkin.body.subtreeTransparent);
    EXPECT_EQ(plain.body.transparentElements.count, 0);
    plain.body.setColor(0xffffffffu);
    EXPECT_FALSE(root.body.updateTransparencyTree());
    // The tree does not own its bodies.
    root.body.children.setSize(0);
    withSkin.body.children.setSize(0);
}

TEST(ZagRebuildBatch, DeferredRequestsRebuildEachBodyOnce) {
    auto a = materialWithAlpha(1);
    BodyBuilder one, two;
    one.square(0, a.get());
    two.square(0, a.get());
    two.body.updateRenderElements();
    auto triangles = [&] {
        return static_cast<ZagPolyGroupRenderElement*>(two.body.renderElement(0))
            ->triangles.triangleCount();
    };
    ASSERT_EQ(triangles(), 2);

    ZagRebuildBatch batch;
    batch.setDeferred(true);
    one.body.refreshGeometry(batch);
    one.body.sortElementsByTransparency(batch);
    two.square(1, a.get());
    two.body.sortElementsByTransparency(batch);
    two.body.groupElementsByMaterial(batch);
    EXPECT_EQ(batch.pendingCount(), 2);
    EXPECT_EQ(one.body.renderElementCount(), 0);
    EXPECT_EQ(triangles(), 2);          // the old render elements stay meanwhile
    EXPECT_TRUE(one.body.boundsValid);  // only the rebuild waits

    batch.setDeferred(false);
    EXPECT_EQ(batch.pendingCount(), 0);
    EXPECT_EQ(one.body.renderElementCount(), 1);
    EXPECT_EQ(triangles(), 4);
    EXPECT_FALSE(batch.isDeferred());

    // Turning deferral on again forgets what was noted.
    batch.setDeferred(true);
    one.body.rebuildRenderElements(batch);
    batch.setDeferred(true);
    EXPECT_EQ(batch.pendingCount(), 0);

    // A body forgotten (about to go) is not rebuilt; noted again, it is,
    // once.
    two.square(2, a.get());
    two.body.sortElementsByTransparency(batch);
    one.body.rebuildRenderElements(batch);
    batch.forget(&two.body);
    batch.forget(&two.body);
    EXPECT_EQ(batch.pendingCount(), 1);
    batch.setDeferred(false);
    EXPECT_EQ(triangles(), 4);
    batch.setDeferred(true);
    two.body.rebuildRenderElements(batch);
    batch.forget(&two.body);
    two.body.rebuildRenderElements(batch);
    two.body.rebuildRenderElements(batch);
    EXPECT_EQ(batch.pendingCount(), 1);
    batch.setDeferred(false);
    EXPECT_EQ(triangles(), 6);
}
