// Geometry maintenance of a drawable body without OpenGL: removing and
// converting elements, removing unused and merging coincident vertices
// (with their flex weights), the see-through test of textured elements
// against their textures' alpha, clearing, and bones.
#include "drawing/ZagBody.h"

#include "drawing/ZagLine.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"
#include "graphics/ZgImage.h"
#include "graphics/ZgTexture.h"
#include "model/ZaBone.h"

#include "tests/drawing/BodyBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Body = vtest::BodyBuilder;

// A 4 x 4 RGBA texture, opaque but for the texels listed.
class AlphaTexture : public ZgTexture2d {
public:
    // Each pair in clear is a texel's x and y, both within 0 to 3. The image has to be allocated
    // before pixels() is written, and computeTransparency() comes last so that it works on the
    // final alphas. An empty list leaves the texture fully opaque.
    explicit AlphaTexture(std::vector<std::pair<int, int>> clear) {
        allocateImage(4, 4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                ZgSetImageAlpha(pixels(), 4, 4, 4, x, y, 255);
        for (auto [x, y] : clear)
            ZgSetImageAlpha(pixels(), 4, 4, 4, x, y, 0);
        computeTransparency();
    }
};

// Adds up the weights of the vertex's effects of one type. body matters for Flex2 only, where it
// picks the effects tied to that body id. Any other type gives 0, so a result of 0 does not tell a
// missing effect from one of weight 0. The type is compared before each cast, since the list mixes
// effect classes.
float flexWeight(const ZagVertex& v, int type, int body = 0) {
    float sum = 0;
    for (int i = 0; i < v.effects.count; ++i) {
        const Zag_VertexEffect* e = v.effects.items[i];
        if (e->type == type && type == Za_VertexEffect::Flex)
            sum += static_cast<const ZagVertexFlexEffect*>(e)->weight;
        if (e->type == type && type == Za_VertexEffect::Flex2 &&
            static_cast<const ZagVertexFlex2Effect*>(e)->bodyId == body)
            sum += static_cast<const ZagVertexFlex2Effect*>(e)->weight;
    }
    return sum;
}

}  // namespace

TEST(ZagBodyMaintenance, RemovingElementsKeepsTheListsConsistent) {
    Body b;
    ZagVertex* corners[] = {b.vertex(0, 0), b.vertex(1, 0), b.vertex(0, 1)};
    std::vector<Zag_BodyElement*> e;
    // Four triangles over the same three vertices, so the elements can be told apart only by their
    // addresses.
    for (int i = 0; i < 4; ++i)
        e.push_back(b.polygon({corners[0], corners[1], corners[2]}));
    b.body.updateRenderElements();
    ASSERT_EQ(b.body.opaqueElements.count, 4);

    // A polygon on the stack that was never added to the body. Removing it has to be refused, as
    // deleting it would be an error.
    ZagPolygon foreign;
    EXPECT_FALSE(b.body.removeElement(&foreign));
    EXPECT_TRUE(b.body.removeElement(e[1]));
    EXPECT_EQ(b.body.elementCount(), 3);
    // The list goes from e0, e1, e2, e3 to e0, e3, e2: removal fills the gap from the end and does
    // not keep the order. The opaque list below changes in the same way.
    EXPECT_EQ(b.body.element(1), e[3]);  // the last moved into the slot
    EXPECT_EQ(b.body.opaqueElements.count, 3);
    EXPECT_EQ(b.body.opaqueElements.items[1], e[3]);

    // Listed twice, and one the body does not hold: each of its own
    // deleted once, the foreign one left alone.
    ZtDArray<Zag_BodyElement*> list;
    // Three entries, but only e[0] belongs to the body, so the three elements left become two.
    list.append(e[0]);
    list.append(&foreign);
    list.append(e[0]);
    b.body.removeElements(list);
    ASSERT_EQ(b.body.elementCount(), 2);
    EXPECT_EQ(b.body.opaqueElements.count, 2);
    // Removing by list leaves the elements sorted by address, so an index taken before the call
    // may name another element after it.
    EXPECT_LT(b.body.element(0), b.body.element(1));  // address order
    EXPECT_EQ(foreign.magic, Zag_BodyElement::kMagic);
}

TEST(ZagBodyMaintenance, ElementsBecomeTexturedAndCopiesGoThroughTheVertexTree) {
    Body b;
    auto m = std::make_unique<ZagMaterial>();
    m->id = 3;
    ZagVertex* a = b.vertex(0, 0);
    ZagVertex* c = b.vertex(1, 0);
    ZagVertex* d = b.vertex(0, 1);
    // The effect is there so that the copy made further down can be seen to carry it along.
    a->addEffect(new ZagVertexFlexEffect(0.25f));
    b.polygon({a, c, d}, m.get());
    b.body.updateRenderElements();

    auto* textured = static_cast<ZagTexturedPolygon*>(b.body.makeElementTextured(0));
    ASSERT_EQ(textured->type, Zag_BodyElement::TexturedPolygon);
    EXPECT_EQ(textured->vertices.items[0], a);
    ASSERT_EQ(textured->texCoords.count, 3);
    EXPECT_EQ(textured->texCoords.items[2].s, 0);
    // The opaque list has to take the new element as well, or it would still point at the polygon
    // that was replaced.
    EXPECT_EQ(b.body.opaqueElements.items[0], textured);
    EXPECT_EQ(b.body.makeElementTextured(0), textured);  // already textured: stays
    EXPECT_EQ(b.body.makeElementTextured(7), nullptr);

    // Values unlike the initial ones, so that a copy which dropped the coordinates or the flag
    // would show.
    textured->texCoords.items[1] = ZaTextureCoords(1, 0.5f);
    textured->textureTransparent = true;
    b.body.setId(5);
    b.body.setStoredParentId(2);
    auto* copy = static_cast<ZagTexturedPolygon*>(b.body.addElementCopy(*textured, 5, 2, nullptr));
    ASSERT_EQ(b.body.elementCount(), 2);
    ASSERT_EQ(copy->type, Zag_BodyElement::TexturedPolygon);
    EXPECT_NE(copy->vertices.items[0], a);  // new vertices, shared through the tree
    EXPECT_EQ(*copy->vertices.items[0], *a);
    EXPECT_FLOAT_EQ(flexWeight(*copy->vertices.items[0], Za_VertexEffect::Flex), 0.25f);
    EXPECT_EQ(copy->texCoords.items[1].t, 0.5f);
    EXPECT_TRUE(copy->textureTransparent);
    EXPECT_EQ(copy->material, m.get());
    b.body.adoptVertexTree();
    // Three original vertices and the copy's three.
    EXPECT_EQ(b.body.vertices.count, 6);

    ZtDArray<ZaTextureCoords> pairs;
    b.body.collectTextureCoords(pairs);
    EXPECT_EQ(pairs.count, 6);
    // Pairs come element by element, three for each polygon, so index 4 is the second corner of
    // the copy, the one set to (1, 0.5).
    EXPECT_EQ(pairs.items[4].s, 1);
}

TEST(ZagBodyMaintenance, UnusedVerticesGoAndThoseOfLinesStay) {
    Body b;
    ZagVertex* a = b.vertex(0, 0);
    ZagVertex* c = b.vertex(1, 0);
    // A normal lying in the polygon's own plane. The computed one is (0, 0, 1), so the two checks
    // below can tell a kept normal from a recomputed one.
    c->setNormal(ZtPoint(0, 1, 0));
    ZagVertex* d = b.vertex(0, 1);
    ZagVertex* lineEnd = b.vertex(5, 5);
    ZagVertex* unused = b.vertex(9, 9);
    // With an effect on it, this vertex is also listed in effectVertices, and its removal must
    // take it out of both lists.
    unused->addEffect(new ZagVertexFlexEffect(0.5f));
    a->addEffect(new ZagVertexFlexEffect(0.5f));
    b.polygon({a, c, d});
    b.line({a, lineEnd});
    b.body.rebuildEffectVertices();
    ASSERT_EQ(b.body.effectVertices.count, 2);

    b.body.removeUnusedVertices();
    EXPECT_EQ(b.body.vertices.count, 4);
    EXPECT_TRUE(b.holdsVertex(lineEnd));
    ASSERT_EQ(b.body.effectVertices.count, 1);
    EXPECT_EQ(b.body.effectVertices.items[0].vertex, a);
    EXPECT_EQ(c->normal, ZtPoint(0, 1, 0));  // its own normal, not the use mark

    b.body.computeNormals();
    // Belongs to no element, so the second call has something to remove while the body's normals
    // count as computed.
    b.body.vertices.append(new ZagVertex(ZtPoint(7, 7, 7)));
    b.body.removeUnusedVertices();
    EXPECT_EQ(b.body.vertices.count, 4);
    EXPECT_EQ(c->normal, ZtPoint(0, 0, 1));  // computed again
    EXPECT_NE(b.body.normalsComputed, 0);
}

TEST(ZagBodyMaintenance, CoincidentVerticesMergeWithAveragedFlexWeights) {
    Body b;
    ZagBody parent;
    parent.setId(4);
    parent.addChild(&b.body);
    b.body.setId(6);
    // Two triangles with an edge at the same positions, but vertices of
    // their own; a line ending at one of those positions.
    ZagVertex* a1 = b.vertex(0, 0);
    ZagVertex* c1 = b.vertex(1, 0);
    ZagVertex* d1 = b.vertex(0, 1);
    ZagVertex* a2 = b.vertex(0, 0);
    ZagVertex* c2 = b.vertex(1, 0);
    ZagVertex* e2 = b.vertex(1, 1);
    ZagVertex* lineEnd = b.vertex(0, 0);
    a1->addEffect(new ZagVertexFlexEffect(1.0f));
    a2->addEffect(new ZagVertexFlexEffect(0.5f));
    a2->addEffect(new ZagVertexFlex2Effect(0.4f, 9));
    a2->addEffect(new ZagVertexFlex2Effect(0.3f, 0));  // ids below 1 are left out
    a2->addEffect(new ZagVertexBulgeEffect);
    ZagPolygon* first = b.polygon({a1, c1, d1});
    ZagPolygon* second = b.polygon({a2, c2, e2});
    b.line({lineEnd, e2});

    b.body.mergeCoincidentVertices();
    // Corners at equal positions now share the vertex of the first triangle; (1, 1) occurs there
    // nowhere, so e2 stays.
    EXPECT_EQ(second->vertices.items[0], a1);
    EXPECT_EQ(second->vertices.items[1], c1);
    EXPECT_EQ(second->vertices.items[2], e2);
    EXPECT_EQ(first->vertices.items[0], a1);
    // The mean of 1.0 and 0.5. The line's vertex at the same place is not counted: with three
    // vertices the mean would be 0.5.
    EXPECT_FLOAT_EQ(flexWeight(*a1, Za_VertexEffect::Flex), 0.75f);
    // A vertex without the effect counts as weight 0: a1 has none for body 9, so (0 + 0.4) / 2 =
    // 0.2.
    EXPECT_FLOAT_EQ(flexWeight(*a1, Za_VertexEffect::Flex2, 9), 0.2f);
    EXPECT_FLOAT_EQ(flexWeight(*a1, Za_VertexEffect::Flex2, 0), 0.0f);
    int bulges = 0;
    for (int i = 0; i < a1->effects.count; ++i)
        bulges += a1->effects.items[i]->type == Za_VertexEffect::Bulge;
    // Only a2 had a bulge; the surviving vertex takes it over.
    EXPECT_EQ(bulges, 1);
    // The line's vertex stays as it was; the merged copies are gone.
    EXPECT_EQ(b.body.vertices.count, 5);
    // Seven vertices less a2 and c2 leave five.
    EXPECT_TRUE(b.holdsVertex(lineEnd));
    EXPECT_TRUE(b.holdsVertex(e2));
    ASSERT_EQ(b.body.effectVertices.count, 1);
    EXPECT_EQ(b.body.effectVertices.items[0].vertex, a1);
    // The body is a member of b, not an object of parent's own, so it is taken off the child list
    // before parent is destroyed.
    parent.children.setSize(0);
}

TEST(ZagBodyMaintenance, TexturedElementsSeeThroughOnlyWhereTheirTexelsDo) {
    AlphaTexture corner({{3, 3}});  // only the top right texel is clear
    ZagMaterial m;
    m.addTexture(&corner);
    ASSERT_TRUE(m.texturesTransparent);
    ZagMaterial withoutAlpha;
    AlphaTexture opaque({});
    withoutAlpha.addTexture(&opaque);

    Body b;
    // st gives the corners' x and y; its z is not used.
    struct Case {
        const char* what;
        std::vector<ZtPoint> st;
        ZagMaterial* material;
        bool transparent;
    };
    // A texel is 0.25 wide, so the clear one spans 0.75 to 1 in both directions. The lower left
    // half keeps s + t at or below 1, while that texel starts at a sum of 1.5. Repeating maps 1.75
    // .. 2 and -0.25 .. 0 onto 0.75 .. 1, but 1 .. 1.5 onto 0 .. 0.5, which misses it.
    const Case cases[] = {
        {"over the clear texel", {{0.5f, 0.5f, 0}, {1, 0.5f, 0}, {1, 1, 0}}, &m, true},
        {"lower left half, its box covering the texel",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         &m,
         false},
        {"repeated: 1.75 .. 2 is the last column",
         {{1.75f, 0.75f, 0}, {2, 0.75f, 0}, {2, 1, 0}},
         &m,
         true},
        {"repeated below 0", {{-0.25f, -0.25f, 0}, {0, -0.25f, 0}, {0, 0, 0}}, &m, true},
        {"repeated, clear texel outside", {{1, 0, 0}, {1.5f, 0, 0}, {1, 0.5f, 0}}, &m, false},
        {"no texture with alpha", {{0.5f, 0.5f, 0}, {1, 0.5f, 0}, {1, 1, 0}}, &withoutAlpha, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ZagVertex*> corners;
        for (const ZtPoint& p : c.st)
            corners.push_back(b.vertex(p.x, p.y));
        ZagTexturedPolygon* p = b.texturedPolygon(corners, c.material);
        // Starts as the opposite of the expected result, so the update has to write the flag in
        // every case.
        p->textureTransparent = !c.transparent;
        p->updateTextureTransparency();
        EXPECT_EQ(p->textureTransparent, c.transparent);
    }
}

TEST(ZagBodyMaintenance, PartlySeeThroughMeshesBecomeTriangles) {
    AlphaTexture corner({{3, 3}});
    // Clear texels lie in both halves of the square, so neither triangle of the second strip is
    // opaque.
    AlphaTexture everywhere({{0, 0}, {3, 0}, {0, 3}, {3, 3}, {1, 1}, {2, 2}});
    ZagMaterial partly, fully;
    partly.addTexture(&corner);
    fully.addTexture(&everywhere);

    Body b;
    // Two triangles: the lower left one opaque, the upper right one over
    // the clear texel.
    b.texturedStrip({b.vertex(0, 0), b.vertex(0, 1), b.vertex(1, 0), b.vertex(1, 1)}, &partly);
    ZagTexturedTMesh* all = b.texturedStrip(
        {b.vertex(0, 0, 5), b.vertex(0, 1, 5), b.vertex(1, 0, 5), b.vertex(1, 1, 5)}, &fully);
    all->textureTransparent = false;
    b.body.splitTransparentMeshes();

    // The split mesh's slot takes the last element (the second triangle).
    ASSERT_EQ(b.body.elementCount(), 3);
    // The triangles are appended after the two meshes, then the split mesh is removed: split, all,
    // lower, upper becomes upper, all, lower.
    EXPECT_EQ(b.body.element(1), all);  // kept its form, see-through as a whole
    EXPECT_TRUE(all->textureTransparent);
    auto* upper = static_cast<ZagTexturedPolygon*>(b.body.element(0));
    auto* lower = static_cast<ZagTexturedPolygon*>(b.body.element(2));
    ASSERT_EQ(lower->type, Zag_BodyElement::TexturedPolygon);
    ASSERT_EQ(upper->type, Zag_BodyElement::TexturedPolygon);
    EXPECT_FALSE(lower->textureTransparent);
    EXPECT_TRUE(upper->textureTransparent);
    // The triangles share their edge's vertices; the mesh's old ones are
    // gone: 4 for the kept mesh, 4 for the triangles.
    EXPECT_EQ(lower->vertices.items[1], upper->vertices.items[1]);
    // The strip's triangles are 0, 1, 2 and 2, 1, 3. Swapping the first two corners of the second
    // keeps both facing the same way.
    EXPECT_EQ(lower->vertices.items[2], upper->vertices.items[0]);
    EXPECT_EQ(b.body.vertices.count, 8);
    EXPECT_EQ(lower->vertices.items[0]->normal, ZtPoint(0, 0, -1));  // normals computed

    // With no texture with alpha the flag is cleared and nothing splits.
    ZagMaterial plain;
    all->material = &plain;
    b.body.splitTransparentMeshes();
    // The flag was true after the first split, so this call has to clear it.
    EXPECT_FALSE(all->textureTransparent);
    EXPECT_EQ(b.body.elementCount(), 3);
}

TEST(ZagBodyMaintenance, ClearingAndBones) {
    Body b;
    b.polygon({b.vertex(0, 0), b.vertex(4, 0), b.vertex(0, 4)});
    auto* bone = new ZagBone(ZtPoint(0, 0, 0), ZtPoint(0, 0, 2));
    // This bone is an element in the body's element list, unlike those of addModelBone below,
    // which are held in bones.
    b.body.addElement(bone);
    b.body.updateRenderElements();
    b.body.deleteSkinKeepBones();
    ASSERT_EQ(b.body.elementCount(), 1);
    EXPECT_EQ(b.body.element(0), bone);
    EXPECT_EQ(b.body.vertices.count, 0);
    EXPECT_EQ(b.body.opaqueElements.count, 0);

    b.body.deleteGeometry();
    EXPECT_EQ(b.body.elementCount(), 0);
    EXPECT_EQ(b.body.renderElementCount(), 0);
    // With nothing left to measure, the box falls back to a default one; removing the last bone at
    // the end of the test leads back to it.
    EXPECT_EQ(b.body.minX, -1);  // neither skin nor bones

    ZaBone record;
    record.first = ZtPoint(0, 0, 0);
    record.second = ZtPoint(3, 0, 0);
    ZagMaterial m;
    b.body.addModelBone(record, &m);
    ASSERT_EQ(b.body.bones.count, 1);
    EXPECT_EQ(b.body.bones.items[0].material, &m);
    // The box reaches 0.06 beyond the bone's end at x = 3.
    EXPECT_NEAR(b.body.maxX, 3.06f, 1e-4f);  // the prism ends at the bone's ends
    EXPECT_GT(b.body.maxY, 0.06f);
    b.body.addBoneCopy(b.body.bones.items[0]);
    EXPECT_EQ(b.body.bones.count, 2);
    b.body.setBoneSides(6);
    // The rebuild follows the new side count and covers the copied bone too, as the checks on
    // index 1 show.
    b.body.rebuildBones();
    EXPECT_EQ(b.body.bones.items[1].sides, 6);
    EXPECT_GT(b.body.bones.items[1].triangleCount, 0);
    b.body.removeAllBones();
    EXPECT_EQ(b.body.bones.count, 0);
    EXPECT_EQ(b.body.maxZ, 1);
}
