// Drawable bodies without OpenGL: the tree and its matrices, materials,
// bounds, validity, and elements built from body-level model elements
// sharing one vertex per position.
#include "drawing/ZagBody.h"

#include "base/ZtMatrix3.h"
#include "drawing/ZagLine.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagSliderGroup.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"
#include "model/ZaBodyObj.h"
#include "model/ZaBodyVertexTable.h"
#include "model/ZaMDGeometry.h"
#include "model/ZaMDVertices.h"
#include "model/ZaModelData.h"
#include "model/ZaPolygon.h"
#include "model/ZaTMesh.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// Returns by value what transformPoint writes into its output argument, so a transformed point can
// stand directly inside an expectation.
ZtPoint transformed(const ZtCoordSystem& m, const ZtPoint& p) {
    ZtPoint out;
    ZtCoordSystem::transformPoint(out, p, m);
    return out;
}

using vtest::translation;

// root (0) - a (1) - b (2) - c (3), and a - d (4).
class ZagBodyTreeTest : public testing::Test {
protected:
    // Each id equals the body's index, so body(i) and a search for id i must give the same object.
    // All five bodies exist before the first link is made.
    ZagBodyTreeTest() {
        for (int i = 0; i < 5; ++i) {
            bodies.push_back(std::make_unique<ZagBody>());
            bodies.back()->setId(i);
        }
        link(0, 1);
        link(1, 2);
        link(2, 3);
        link(1, 4);
    }
    void link(int parent, int child) { body(parent)->addChild(body(child)); }
    ZagBody* body(int i) { return bodies[static_cast<size_t>(i)].get(); }

    // The fixture owns the bodies here while the tree links them by raw pointer. Each body has its
    // own allocation, so the addresses stay valid when the vector grows.
    std::vector<std::unique_ptr<ZagBody>> bodies;
};

// A unit square in the plane z, corners counterclockwise seen from +z and starting at (0, 0, z). A
// non-zero flexAtOrigin gives that first corner one flex effect of that weight; 0 leaves all four
// corners without effects.
ZaPolygon square(float z, float flexAtOrigin = 0) {
    ZaPolygon p;
    for (ZtPoint c : {ZtPoint(0, 0, z), ZtPoint(1, 0, z), ZtPoint(1, 1, z), ZtPoint(0, 1, z)}) {
        ZaVertex v(c);
        if (flexAtOrigin != 0 && c.x == 0 && c.y == 0)
            v.addEffect(new ZaVertexFlexEffect(flexAtOrigin));
        p.vertices.append(v);
    }
    return p;
}

}  // namespace

TEST_F(ZagBodyTreeTest, ParentsChildrenAndAncestors) {
    ZagBody* c = body(3);
    c->setStoredParentId(42);
    EXPECT_EQ(c->parentId(), 2);  // the linked parent wins over the stored id
    ZagBody lone;
    lone.setStoredParentId(42);
    EXPECT_EQ(lone.parentId(), 42);
    EXPECT_EQ(lone.kind, Zag_ModelComponent::Body);
    EXPECT_EQ(lone.magic, ZagBody::kMagic);

    // The ancestor test climbs the parent links, so it holds over one step (2) and over two (1),
    // but a body on a sibling branch, such as 4, does not count.
    EXPECT_TRUE(c->isDescendantOf(body(1)));
    EXPECT_TRUE(c->isDescendantOf(body(2)));
    EXPECT_FALSE(c->isDescendantOf(body(0)));  // never the root
    EXPECT_FALSE(body(1)->isDescendantOf(body(0)));
    EXPECT_FALSE(c->isDescendantOf(body(4)));
    EXPECT_FALSE(body(0)->isDescendantOf(body(1)));

    EXPECT_EQ(body(0)->findBody(4), body(4));
    // The search goes downward from the body it is called on: 4 hangs under 1, beside 2, and so is
    // out of reach from 2.
    EXPECT_EQ(body(2)->findBody(4), nullptr);
    EXPECT_TRUE(body(1)->hasChildWithId(4));
    // Direct children only: 3 is a grandchild of 1.
    EXPECT_FALSE(body(1)->hasChildWithId(3));

    ZtDArray<ZagBody*> path;
    // The path runs from the root down and includes the body itself: 0, 1, 2, 3.
    c->ancestorPath(path);
    ASSERT_EQ(path.count, 4);
    EXPECT_EQ(path.items[0], body(0));
    EXPECT_EQ(path.items[3], c);

    // A body counts as its own ancestor here, so for 2 and its child 3 the answer is 2 and not
    // their common parent 1.
    EXPECT_EQ(ZagBody::commonAncestor(body(2), c), body(2));
    EXPECT_EQ(ZagBody::commonAncestor(c, body(4)), body(1));
    EXPECT_EQ(ZagBody::commonAncestor(c, &lone), nullptr);
    // The list form narrows the answer as bodies join: 3 alone gives 3, adding 4 and 2 gives 1,
    // and one body from another tree leaves no common ancestor.
    ZtDArray<ZagBody*> list;
    list.append(c);
    EXPECT_EQ(ZagBody::commonAncestor(list), c);
    list.append(body(4));
    list.append(body(2));
    EXPECT_EQ(ZagBody::commonAncestor(list), body(1));
    list.append(&lone);
    EXPECT_EQ(ZagBody::commonAncestor(list), nullptr);

    // Removing unlinks without deleting: body 2 is still read below, with its parent cleared and
    // its stored parent id back at -1. Body 1 keeps its other child, 4.
    body(1)->removeChildrenWithId(2);
    EXPECT_EQ(body(1)->numChildren(), 1);
    EXPECT_EQ(body(2)->parent(), nullptr);
    EXPECT_EQ(body(2)->storedParentId, -1);
}

// A body keeps the root it found until the tree changes: each change of a
// parent, anywhere, is seen by every body below it.
TEST_F(ZagBodyTreeTest, TheRootFollowsEveryChangeOfTheTree) {
    ZagBody* c = body(3);
    // These first queries make the bodies find a root before anything moves. Without them the
    // later checks could not tell a remembered root that went stale from one looked up for the
    // first time.
    EXPECT_EQ(c->root(), body(0));
    EXPECT_EQ(body(4)->root(), body(0));
    EXPECT_EQ(body(0)->root(), body(0));

    // The link cut is above 2, yet 3 must notice it too, although its own parent stays the same.
    body(1)->removeChildrenWithId(2);  // 2 and 3 stand apart
    EXPECT_EQ(c->root(), body(2));
    EXPECT_EQ(body(2)->root(), body(2));
    EXPECT_EQ(body(4)->root(), body(0));

    // A local body that dies before the fixture's bodies, so 2 is taken out from under it again
    // before the test ends.
    ZagBody other;
    other.setId(7);
    other.addChild(body(2));  // under another tree's root
    EXPECT_EQ(c->root(), &other);
    other.removeChildrenWithId(2);
    // The chain is now 0, 1, 4, 2, 3. The root is found through a parent that 2 did not have
    // before.
    body(4)->addChild(body(2));  // back, one level deeper
    EXPECT_EQ(c->root(), body(0));
    EXPECT_EQ(body(2)->root(), body(0));
}

// Traces one point through rest matrices with a scale in the middle of the chain, then checks the
// matrix up to the root and the copy made for the model.
TEST_F(ZagBodyTreeTest, RestMatricesApplyTheScaleLast) {
    body(0)->setRestLocal(translation(100, 0, 0));
    body(1)->setRestLocal(translation(0, 1, 0));
    body(1)->setScale(2);
    body(2)->setRestLocal(translation(0, 0, 3));
    // World matrices are derived from the local ones and the scales, so this has to follow the
    // setters above. Called on the root, it reaches body 2 two levels down.
    body(0)->updateRestWorld();
    ZtPoint p;
    // The parent's scale acts on everything below it.
    ZtCoordSystem::transformPoint(p, ZtPoint(1, 0, 0), body(2)->restWorld);
    // Step by step: (1, 0, 0) moves to (1, 0, 3) in body 1's frame, is doubled to (2, 0, 6),
    // shifted by body 1 to (2, 1, 6) and by the root to (102, 1, 6). The shift of body 1 itself is
    // not doubled.
    EXPECT_EQ(p, ZtPoint(102, 1, 6));
    // The draw matrix follows the rest matrix without the scale, which is 2 for this body.
    EXPECT_EQ(body(1)->drawMatrix, body(1)->restLocal);

    // Up to the root, the root's own matrix left out.
    ZtCoordSystem toRoot;
    // The same point as above without the root's shift of 100: (2, 1, 6).
    body(2)->toRootMatrix(toRoot);
    ZtCoordSystem::transformPoint(p, ZtPoint(1, 0, 0), toRoot);
    EXPECT_EQ(p, ZtPoint(2, 1, 6));
    EXPECT_EQ(toRoot.s[15], 1.0f);

    ZaBodyObj out;
    body(2)->setName("knee");
    body(2)->setStoredParentId(1);
    // The model body receives the local rest matrix, not the world matrix, so its place stays
    // relative to its parent.
    body(2)->copyToModelBody(out);
    EXPECT_EQ(out.id(), 2);
    EXPECT_EQ(out.parentId(), 1);
    EXPECT_STREQ(out.name().chars(), "knee");
    ZtCoordSystem m;
    EXPECT_EQ(out.getCoordSystem(m), body(2)->restLocal);
}

// The box has three sources: skin if there is any, else bones, else a fixed box from -1 to 1. The
// six outputs of getBounds are minimum and maximum in turn for x, y and z, so b[1] is the upper x
// and b[5] the upper z.
TEST(ZagBody, BoundsFollowSkinBonesOrNeither) {
    ZagBody empty;
    float b[6];
    empty.getBounds(b[0], b[1], b[2], b[3], b[4], b[5], 0.15f, 4);
    EXPECT_EQ(empty.minX, -1.0f);
    EXPECT_EQ(empty.maxZ, 1.0f);
    // With nothing to measure, the returned minimum is the largest float while the stored box is
    // -1 to 1. Taking the smaller of this value and another body's minimum therefore leaves the
    // other one unchanged.
    EXPECT_EQ(b[0], FLT_MAX);
    EXPECT_EQ(empty.boundsExtent(), 2.0f);

    ZagBody boned;
    boned.bones.resize(1);
    boned.bones.items[0].start = ZtPoint(0, 0, 0);
    boned.bones.items[0].end = ZtPoint(0, 0, 10);
    // The end points were written straight into the fields, so the bone's shape has to be rebuilt
    // from them before the bounds are computed.
    boned.bones.items[0].rebuild();
    boned.computeBounds();
    // The bone's shape reaches 0.06 past each end point: 0 to 10 along z becomes -0.06 to 10.06.
    // The wider bone measured below ends at the same 10.06.
    EXPECT_FLOAT_EQ(boned.minZ, -0.06f);
    EXPECT_FLOAT_EQ(boned.maxZ, 10.06f);
    boned.getBounds(b[0], b[1], b[2], b[3], b[4], b[5], 1, 4);
    EXPECT_FLOAT_EQ(b[5], 10.06f);
    EXPECT_GT(b[1], 0.7f);  // the wider prism of radius 1
    EXPECT_FLOAT_EQ(boned.boundsMaxAbs(), 10.06f);

    ZagBody skinned;
    ZtDArray<ZagSliderGroup*> groups;
    ZagMaterial m;
    skinned.newPolygon(square(-2), &m, groups);
    skinned.bones.resize(1);  // bones do not count once there is skin
    // The skin is already measured here, before the vertex tree is adopted.
    skinned.computeBounds();
    EXPECT_EQ(skinned.minZ, -2.0f);
    EXPECT_EQ(skinned.maxX, 1.0f);
    skinned.setName("hand");
    skinned.setId(7);
    std::ostringstream os;
    skinned.printBounds(os);
    EXPECT_EQ(os.str(), "hand (7): 0 1, 0 1, -2 -2\n");
    // The largest absolute coordinate comes from the negative side here: the box reaches 1 in x
    // and y but -2 in z.
    EXPECT_EQ(skinned.boundsMaxAbs(), 2.0f);
    skinned.adoptVertexTree();
}

// Builds three elements that meet at shared positions, then uses the same body to check material
// counting, validity and the handling of flex effects. The steps build on each other, so their
// order matters.
TEST(ZagBody, FactoriesShareVerticesAndRecordTheMovingOnes) {
    ZagBody body;
    body.setId(3);
    ZtDArray<ZagSliderGroup*> groups;
    ZagMaterial red, blue;
    red.name = "red";
    blue.name = "blue";
    // The first square brings a flex effect on its origin corner; the second has the same corners
    // without one. Both end up with the same vertex objects, so the effect belongs to the corner
    // of each element that touches it.
    ZagPolygon* first = body.newPolygon(square(0, 0.5f), &red, groups);
    ZagPolygon* second = body.newPolygon(square(0), &blue, groups);
    ZaTMesh strip;
    for (ZtPoint c : {ZtPoint(0, 0, 0), ZtPoint(0, 0, 1), ZtPoint(1, 0, 0)})
        strip.vertices.append(ZaVertex(c));
    ZagTMesh* mesh = body.newTMesh(strip, &red, groups);
    EXPECT_EQ(body.elementCount(), 3);
    // Elements are numbered in the order they were made, across polygons and strips.
    EXPECT_EQ(body.element(2), mesh);
    EXPECT_EQ(second->vertices.items[0], first->vertices.items[0]);
    EXPECT_EQ(mesh->vertices.items[0], first->vertices.items[0]);
    EXPECT_EQ(first->material, &red);

    body.adoptVertexTree();
    // Four corners of the square plus (0, 0, 1) from the strip. The other eight corners were found
    // again by position.
    EXPECT_EQ(body.vertices.count, 5);
    ASSERT_EQ(body.effectVertices.count, 1);
    EXPECT_EQ(body.effectVertices.items[0].vertex, first->vertices.items[0]);
    EXPECT_EQ(body.effectVertices.items[0].basePosition, ZtPoint(0, 0, 0));
    EXPECT_TRUE(body.hasDeformingEffects);

    // Materials: the first of equal counts dominates; bones come first in
    // the collected list.
    body.updateDominantMaterial();
    // Red is on the first polygon and the strip, blue on the second polygon: 2 to 1. With the
    // strip turned blue below, the count is 1 to 2.
    EXPECT_EQ(body.dominantMaterial, &red);
    second->material = &blue;
    body.element(2)->material = &blue;
    body.updateDominantMaterial();
    EXPECT_EQ(body.dominantMaterial, &blue);
    ZagMaterial boneMaterial;
    body.bones.resize(1);
    body.bones.items[0].material = &boneMaterial;
    ZtDArray<ZagMaterial*> used;
    body.collectMaterials(used);
    // Each material is listed once although blue is on two elements: the bone's, red, blue.
    ASSERT_EQ(used.count, 3);
    EXPECT_EQ(used.items[0], &boneMaterial);
    EXPECT_EQ(used.items[1], &red);
    EXPECT_TRUE(body.usesMaterial(&boneMaterial));
    EXPECT_FALSE(body.usesTransparentMaterial());
    // The override is set on the material after the elements were given it. The body sees it at
    // the next question, with no update call in between.
    blue.setAlphaOverride(0.5f);
    EXPECT_TRUE(body.usesTransparentMaterial());
    EXPECT_FALSE(body.findElementWithoutMaterial(nullptr));
    EXPECT_TRUE(body.isValid());

    first->material = nullptr;
    // A value that is no element type, so the check below shows that the search wrote it. The call
    // further up passes null for a caller that does not want the type.
    int type = -1;
    EXPECT_TRUE(body.findElementWithoutMaterial(&type));
    EXPECT_EQ(type, Zag_BodyElement::Polygon);
    EXPECT_FALSE(body.isValid());
    // The element check without materials still passes it, and still
    // finds an element that is no longer alive.
    EXPECT_FALSE(body.elementsValid());
    EXPECT_TRUE(body.elementsValid(false));
    // Clearing the mark imitates an element that has been destroyed. It is put back along with the
    // material, so that the body is whole again for the steps that follow.
    first->magic = 0;
    EXPECT_FALSE(body.elementsValid(false));
    first->magic = Zag_BodyElement::kMagic;
    first->material = &red;

    // Flex bookkeeping reaches every vertex: the parent (2) is the flex id.
    body.setStoredParentId(2);
    // A plain flex effect names no body and means the parent. Moving the weight from the parent's
    // id 2 to 9 therefore has to replace it with a flex2 effect that carries the id, which is why
    // the cast below must succeed.
    body.moveFlexWeights(2, 2, 2, 9);
    auto* f2 = dynamic_cast<ZagVertexFlex2Effect*>(first->vertices.items[0]->effects.items[0]);
    ASSERT_NE(f2, nullptr);
    EXPECT_EQ(f2->bodyId, 9);
    body.removeFlexEffectsOf(9);
    EXPECT_FALSE(first->vertices.items[0]->hasEffects());
}

// ---------------------------------------------------------------------------
// Geometry from model data

namespace {

// All primitives of a list share one index array, and each adds the array's new length as its end.
// After {1, 1, 2, 3} and {1, 2, 3, 5} the ends added are 4 and 8. The offset must be appended
// after the indices.
void addPrimitive(ZaMDIndexLists& list, const std::vector<int>& indices) {
    for (int i : indices)
        list.indices.append(i);
    list.offsets.append(static_cast<uint64_t>(list.indices.count));
}

// Same layout, with each corner a pair of vertex index and texture coordinate index. Both count
// from 1.
void addTexturedPrimitive(ZaMDTIndexLists& list, const std::vector<std::pair<int, int>>& indices) {
    for (const auto& i : indices) {
        ZaMDTVertexIndex pair;
        pair.vertexIndex = i.first;
        pair.texCoordIndex = i.second;
        list.indices.append(pair);
    }
    list.offsets.append(static_cast<uint64_t>(list.indices.count));
}

// Vertices 1..4 a unit square, 5 the square's first corner again, 6 off
// to the side.
class ZagBodyGeometryTest : public vtest::GlobalErrorsCleared {
protected:
    ZagBodyGeometryTest() {
        for (ZtPoint p : {ZtPoint(0, 0, 0), ZtPoint(1, 0, 0), ZtPoint(1, 1, 0), ZtPoint(0, 1, 0),
                          ZtPoint(0, 0, 0), ZtPoint(5, 5, 5)})
            set.coordinates.append(p);
        skin.name = "skin";
        materials.append(&skin);
        body.setName("arm");
        body.setId(2);
    }
    // The group records are allocated in group() and stay the fixture's; building the body reads
    // them without taking them over.
    ~ZagBodyGeometryTest() override { groups.deleteAll(); }

    // The array holds pointers, so a returned reference stays good when a test adds more groups.
    // The default name matches the one material the fixture registers.
    ZaMDMaterialGroup& group(const char* material = "skin") {
        groups.append(new ZaMDMaterialGroup);
        groups.items[groups.count - 1]->material = material;
        return *groups.items[groups.count - 1];
    }
    // The FLEX bodies are looked up among `bodies` as the model's build
    // looks them up.
    void build(const ZaMDVertices* vertices) {
        // Stays empty without a vertex set, since flex records are part of that set.
        std::vector<int> targets;
        if (vertices) {
            ZaMDGeometry geometry;
            geometry.body = body.name();
            const auto bodyId = [this](const ZtStr& name) {
                for (int i = 0; i < bodies.count; ++i)
                    if (bodies.items[i]->name() == name)
                        return bodies.items[i]->id();
                // No body in the list has this name.
                return -1;
            };
            EXPECT_TRUE(ZaModelData::flexTargets(geometry, *vertices, bodyId, targets));
        }
        // The name indexes are made anew at each build, so a test can add materials or sliders
        // right up to the call.
        body.buildGeometry(groups, vertices, targets, texCoords,
                           ZtNameIndex<ZagMaterial>(materials),
                           ZtNameIndex<ZagSliderGroup>(sliders));
    }
    std::vector<int> cornerCounts() {
        std::vector<int> counts;
        for (int i = 0; i < body.elementCount(); ++i) {
            int n = -1;
            // Lines offer no vertex array: the call gives null for them and their count is read
            // from the line itself. For the other kinds the call sets n.
            if (!body.element(i)->vertexArray(n))
                n = static_cast<ZagLine*>(body.element(i))->vertices.count;
            counts.push_back(n);
        }
        return counts;
    }

    ZagBody body;
    ZaMDVertices set;
    ZtDArray<ZaMDMaterialGroup*> groups;
    ZtDArray<ZaTextureCoords> texCoords;
    ZtDArray<ZagBody*> bodies;
    ZagMaterial skin;
    ZtDArray<ZagMaterial*> materials;
    ZtDArray<ZagSliderGroup*> sliders;
};

}  // namespace

// Corners are compared by position and not by index, so 5 counts as a repeat of 1. Neighbours that
// coincide are merged, the last corner of a polygon against its first as well. What is left needs
// three corners for a polygon or strip and two for a line.
TEST_F(ZagBodyGeometryTest, RepeatedCornersGoAndDegeneratePrimitivesAreDropped) {
    ZaMDMaterialGroup& g = group();
    addPrimitive(g.polygons, {1, 1, 2, 3});     // A A B C: A B C
    addPrimitive(g.polygons, {1, 2, 3, 5});     // A B C A: A B C
    addPrimitive(g.polygons, {1, 2, 5});        // A B A: dropped
    addPrimitive(g.polygons, {2, 2, 2, 3, 4});  // three equal collapse
    addPrimitive(g.triangleStrips, {1, 2, 3, 4});
    addPrimitive(g.triangleStrips, {1, 1, 2});  // two left: dropped
    addPrimitive(g.lines, {1, 2});
    addPrimitive(g.lines, {3, 3});  // one left: dropped
    g.lineWidth = 3;
    build(&set);
    // Polygons come first, then strips, then lines: three triangles, the strip of 4 and the line
    // of 2.
    EXPECT_EQ(cornerCounts(), (std::vector<int>{3, 3, 3, 4, 2}));
    EXPECT_EQ(body.element(4)->type, Zag_BodyElement::Line);
    EXPECT_EQ(static_cast<ZagLine*>(body.element(4))->width, 3);
    EXPECT_EQ(body.element(0)->material, &skin);
    // Vertices 1 and 5 share a position but are two model vertices.
    EXPECT_EQ(body.vertices.count, 5);
    // Dropping a degenerate primitive is silent, unlike dropping one with an index outside its
    // table.
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

TEST_F(ZagBodyGeometryTest, EachGroupMakesItsOwnVerticesAndBones) {
    addPrimitive(group().polygons, {1, 2, 3});
    ZaMDMaterialGroup& other = group("missing");
    addPrimitive(other.polygons, {3, 4, 1});
    ZaMDBone bone;
    bone.second = ZtPoint(0, 0, 4);
    other.bones.append(bone);
    build(&set);
    ASSERT_EQ(body.elementCount(), 2);
    // Both triangles use model vertices 1 and 3, yet the body has 3 + 3 vertices and not 4:
    // sharing ends at the group's border.
    EXPECT_EQ(body.vertices.count, 6);
    auto* a = static_cast<ZagPolygon*>(body.element(0));
    auto* b = static_cast<ZagPolygon*>(body.element(1));
    EXPECT_NE(a->vertices.items[2], b->vertices.items[0]);
    EXPECT_EQ(ZtPoint(*a->vertices.items[2]), ZtPoint(*b->vertices.items[0]));
    // A material name that is not registered leaves the element in place without a material.
    EXPECT_EQ(b->material, nullptr);
    ASSERT_EQ(body.bones.count, 1);
    EXPECT_EQ(body.bones.items[0].triangleCount, 12);
    EXPECT_EQ(body.bones.items[0].end, ZtPoint(0, 0, 4));
}

// A model's build makes room for a body's bones before its first GEOMETRY
// record: the groups fill it in order, the room left goes when the element
// array is trimmed, and a bone added afterwards follows the last bone.
TEST_F(ZagBodyGeometryTest, BonesFillTheRoomMadeForThemInOrder) {
    auto boneTo = [](float z) {
        ZaMDBone bone;
        bone.second = ZtPoint(0, 0, z);
        return bone;
    };
    // Reads as many bones as the count says, so room that is reserved but not yet filled would
    // show up here as extra entries.
    auto ends = [this] {
        std::vector<float> z;
        for (int i = 0; i < body.bones.count; ++i)
            z.push_back(body.bones.items[i].end.z);
        return z;
    };
    group().bones.append(boneTo(1));
    group().bones.append(boneTo(2));
    body.reserveBones(5);
    // Bones carry their own end points, so the groups can be built without a vertex set.
    build(nullptr);
    body.trimElementArray();
    EXPECT_EQ(ends(), (std::vector<float>{1, 2}));
    for (int i = 0; i < body.bones.count; ++i)
        EXPECT_EQ(body.bones.items[i].triangleCount, 12);

    body.reserveBones(4);
    // Building adds to what the body has: the bones ending at 1 and 2 are there from the first
    // round and come again.
    build(nullptr);  // the same two groups again, into the room
    // Added before the trim, the copy must still land right behind the last filled bone and not
    // behind the unused room.
    body.addBoneCopy(ZagBone(ZtPoint(0, 0, 0), ZtPoint(0, 0, 9)));
    EXPECT_EQ(ends(), (std::vector<float>{1, 2, 1, 2, 9}));
    body.trimElementArray();
    EXPECT_EQ(ends(), (std::vector<float>{1, 2, 1, 2, 9}));
}

TEST_F(ZagBodyGeometryTest, TexturedPrimitivesTakeTheirCoordinates) {
    texCoords.append(ZaTextureCoords(0.25f, 0.5f));
    texCoords.append(ZaTextureCoords(0.75f, 1));
    ZaMDMaterialGroup& g = group();
    addTexturedPrimitive(g.texturedPolygons, {{1, 1}, {1, 2}, {2, 2}, {3, 1}});
    addTexturedPrimitive(g.texturedTriangleStrips, {{1, 2}, {2, 1}, {3, 2}});
    build(&set);
    ASSERT_EQ(body.elementCount(), 2);
    auto* p = static_cast<ZagTexturedPolygon*>(body.element(0));
    // Corners 1 and 2 of the input are the same vertex with different coordinates. The first pair
    // stays, leaving (1, 1), (2, 2), (3, 1), whose s values are 0.25, 0.75, 0.25.
    ASSERT_EQ(p->texCoords.count, 3);  // the repeated corner went with its pair
    EXPECT_EQ(p->texCoords.items[0].s, 0.25f);
    EXPECT_EQ(p->texCoords.items[1].s, 0.75f);
    EXPECT_EQ(p->texCoords.items[2].t, 0.5f);
    auto* m = static_cast<ZagTexturedTMesh*>(body.element(1));
    EXPECT_EQ(m->type, Zag_BodyElement::TexturedTMesh);
    EXPECT_EQ(m->texCoords.items[1].s, 0.25f);
}

// One bad index costs its own primitive and nothing else: of the six given, the triangle {1, 2, 3}
// remains. Indices count from 1, so 0 is outside as much as 7 is with six vertices.
TEST_F(ZagBodyGeometryTest, IndicesOutsideTheirTablesLeaveTheirPrimitiveOutWithAWarning) {
    texCoords.append(ZaTextureCoords(0, 0));
    ZaMDMaterialGroup& g = group();
    addPrimitive(g.polygons, {1, 2, 7});
    addPrimitive(g.polygons, {0, 1, 2});
    addPrimitive(g.polygons, {1, 2, 3});
    // Here the vertices are all good and the second texture coordinate is the bad one, as the
    // table has a single entry. In the next polygon it is the other way round.
    addTexturedPrimitive(g.texturedPolygons, {{1, 1}, {2, 2}, {3, 1}});
    addTexturedPrimitive(g.texturedPolygons, {{1, 1}, {9, 1}, {3, 1}});
    addPrimitive(g.lines, {-4, 1});
    ZagBody elsewhere;
    // The flex record needs a body that can be found, so that its vertex index 12 is the one thing
    // wrong with it.
    elsewhere.setName("elsewhere");
    elsewhere.setId(5);
    bodies.append(&elsewhere);
    set.effects.flexEffects.append(new ZaMDFlexVEffects);
    set.effects.flexEffects.items[0]->body = "elsewhere";
    set.effects.flexEffects.items[0]->weights.append({0.5f, 12});
    build(&set);
    EXPECT_EQ(cornerCounts(), (std::vector<int>{3}));
    // Messages come in the order the lists are read, polygons, textured polygons, lines, and the
    // flex effects after all of them.
    EXPECT_EQ(
        vtest::messagesOf(ZtGlobalErrorState),
        "WARNING: Body \"arm\": a polygon names vertex 7, which its vertex set does not have; it is left out.\n"
        "WARNING: Body \"arm\": a polygon names vertex 0, which its vertex set does not have; it is left out.\n"
        "WARNING: Body \"arm\": a textured polygon names texture coordinates 2, which its geometry does not have; it is left out.\n"
        "WARNING: Body \"arm\": a textured polygon names vertex 9, which its vertex set does not have; it is left out.\n"
        "WARNING: Body \"arm\": a line names vertex -4, which its vertex set does not have; it is left out.\n"
        "WARNING: Body \"arm\": a flex effect names vertex 12, which its vertex set does not have; it is left out.\n");
    // Without a vertex set every index is outside it.
    ZtGlobalErrorState.clear();
    ZagBody bare;
    bare.buildGeometry(groups, nullptr, {}, texCoords, ZtNameIndex<ZagMaterial>(materials),
                       ZtNameIndex<ZagSliderGroup>(sliders));
    // The same groups, including the triangle that was good above, now yield no element.
    EXPECT_EQ(bare.elementCount(), 0);
    EXPECT_TRUE(ZtGlobalErrorState.isWarning());
}

TEST_F(ZagBodyGeometryTest, FlexAndBlendRecordsBecomeEffects) {
    ZagBody parent, hand;
    parent.setName("shoulder");
    parent.setId(1);
    // This link makes "shoulder" the parent, and so decides that its flex records become plain
    // flex effects while those of "hand" become flex2 effects with an id.
    parent.addChild(&body);
    hand.setName("hand");
    hand.setId(3);
    bodies.append(&parent);
    bodies.append(&body);
    bodies.append(&hand);
    ZaMDSliderGroup record;
    record.name = "bulge";
    ZtDArray<ZtStr> names;
    names.append("biceps");
    record.setSliders(names);
    ZagSliderGroup bulge(record);
    sliders.append(&bulge);

    addPrimitive(group().polygons, {1, 2, 3});
    auto flex = [this](const char* bodyName, std::vector<std::pair<float, int>> weights) {
        auto* f = new ZaMDFlexVEffects;
        f->body = bodyName;
        for (const auto& w : weights)
            f->weights.append({w.first, w.second});
        set.effects.flexEffects.append(f);
    };
    flex("shoulder",
         {{0.5f, 1}, {0, 2}});  // the parent: a plain flex effect; weight 0 adds nothing
    // Vertex 4 exists in the set, so naming it is no error. No primitive uses it, so the weight
    // has nowhere to go and is passed over without a message.
    flex("hand", {{0.25f, 1}, {0.5f, 4}});  // vertex 4 is not used here
    // A second record for the same body is allowed; its weights are added to the vertices it
    // names.
    flex("shoulder", {{0.125f, 3}});
    auto* blend = new ZaMDBlendVEffects;
    blend->sliderGroup = "bulge";
    blend->sliderName = "biceps";
    // Three components of the displacement, then the vertex: (0, 0, 1) for vertex 2.
    blend->vectors.append({0, 0, 1, 2});
    set.effects.blendEffects.append(blend);
    build(&set);

    ASSERT_EQ(body.elementCount(), 1);
    auto* p = static_cast<ZagPolygon*>(body.element(0));
    ZagVertex* v1 = p->vertices.items[0];
    // Effects stand in the order of their records: shoulder first, then hand.
    ASSERT_EQ(v1->effects.count, 2);
    EXPECT_EQ(v1->effects.items[0]->type, Za_VertexEffect::Flex);
    auto* toHand = static_cast<ZagVertexFlex2Effect*>(v1->effects.items[1]);
    EXPECT_EQ(toHand->bodyId, 3);
    EXPECT_EQ(toHand->weight, 0.25f);
    ZagVertex* v2 = p->vertices.items[1];
    // The blend alone: the shoulder's weight of 0 for this vertex made no effect.
    ASSERT_EQ(v2->effects.count, 1);
    auto* b = static_cast<ZagVertexBlendEffect*>(v2->effects.items[0]);
    // The group and slider names are resolved while building, into a pointer and a position in the
    // group, so evaluating needs no name search.
    EXPECT_EQ(b->group, &bulge);
    EXPECT_EQ(b->sliderIndex, 0);
    EXPECT_EQ(b->delta, ZtPoint(0, 0, 1));
    ZagVertex* v3 = p->vertices.items[2];
    ASSERT_EQ(v3->effects.count, 1);
    EXPECT_FLOAT_EQ(v3->totalFlexWeight(), 0.125f);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());

    body.adoptVertexTree();
    EXPECT_EQ(body.effectVertices.count, 3);
    EXPECT_TRUE(body.hasDeformingEffects);
    // The parent is local and dies before the fixture's body, so the two are unlinked first.
    parent.removeChildrenWithId(2);
}

// ---------------------------------------------------------------------------
// Effects, normals and posing

namespace {

// A body (id 2, child of the root 0) with one vertex at p0 carrying the
// given effects, and another body (id 5) the flex2 effects can follow.
class ZagBodyEffectTest : public testing::Test {
protected:
    ZagBodyEffectTest() {
        root.setId(0);
        body.setId(2);
        other.setId(5);
        root.addChild(&body);
        root.addChild(&other);
        ZaMDSliderGroup record;
        record.name = "g";
        ZtDArray<ZtStr> names;
        names.append("s");
        record.setSliders(names);
        group = std::make_unique<ZagSliderGroup>(record);
        groups.append(group.get());
    }
    // The bodies are members and not owned by the tree, so they are unlinked before their
    // destructors run.
    ~ZagBodyEffectTest() override {
        root.removeChildrenWithId(2);
        root.removeChildrenWithId(5);
    }

    // The effects must be on the vertex before the records are rebuilt, because the records cover
    // the vertices that carry effects and keep their base position and normal.
    ZagVertex* vertexWith(const ZtPoint& p0, std::vector<Zag_VertexEffect*> effects) {
        auto* v = new ZagVertex(p0);
        v->setNormal(ZtPoint(0, 0, 1));
        for (Zag_VertexEffect* e : effects)
            v->addEffect(e);
        body.vertices.append(v);
        body.rebuildEffectVertices();
        return v;
    }
    ZagVertexBlendEffect* blend(const ZtPoint& delta) {
        ZaVertexBlendEffect model;
        model.sliderGroup = "g";
        model.sliderName = "s";
        model.vector = delta;
        return new ZagVertexBlendEffect(model, groups);
    }
    // Rest matrices first, then the motions with the root ahead of its children, since a child's
    // posed matrix is built on its parent's.
    void poseAll() {
        root.updateRestWorld();
        root.setAnimatedTransform(ZtCoordSystem());
        body.setAnimatedTransform(ZtCoordSystem());
        other.setAnimatedTransform(otherMotion);
    }

    ZagBody root, body, other;
    ZtCoordSystem otherMotion;
    std::unique_ptr<ZagSliderGroup> group;
    ZtDArray<ZagSliderGroup*> groups;
};

using vtest::expectNear;

}  // namespace

TEST_F(ZagBodyEffectTest, PosingMultipliesParentRestMotionAndScale) {
    root.setRestLocal(translation(10, 0, 0));
    body.setRestLocal(translation(0, 1, 0));
    body.setScale(2);
    root.setAnimatedTransform(ZtCoordSystem());
    body.setAnimatedTransform(translation(0, 0, 3));
    // From the inside out: scaled to (2, 0, 0), moved by the motion to (2, 0, 3), by the rest
    // matrix to (2, 1, 3), by the root to (12, 1, 3). The scale does not touch the motion's 3.
    expectNear(transformed(body.posedWorld, ZtPoint(1, 0, 0)), ZtPoint(12, 1, 3), "posed");
}

TEST_F(ZagBodyEffectTest, EffectsStartFromTheBaseEveryTime) {
    ZtCoordSystem quarterTurn;  // about z: x goes to y
    // Elements 0 to 2 are the image of x and 4 to 6 the image of y: x goes to (0, 1, 0), y to (-1,
    // 0, 0). The transpose takes (1, 2, 3) to (2, -1, 3), and half the way there is (1.5, 0.5, 3).
    quarterTurn.s[0] = 0, quarterTurn.s[1] = 1, quarterTurn.s[4] = -1, quarterTurn.s[5] = 0;
    struct Case {
        const char* what;
        std::vector<Zag_VertexEffect*> effects;
        bool withFlexMatrix;
        ZtPoint position;
    };
    poseAll();
    // The blend's displacement is multiplied by this value: (0, 0, 1) twice takes z from 3 to 5.
    group->sliders.items[0].value = 2;
    std::vector<Case> cases = {
        {"flex 1 under a rotation gives R^T p0", {new ZagVertexFlexEffect(1)}, true, {2, -1, 3}},
        {"flex 0.5 moves half way", {new ZagVertexFlexEffect(0.5f)}, true, {1.5f, 0.5f, 3}},
        {"no flex matrix: flex skipped, blend applied",
         {new ZagVertexFlexEffect(1), blend(ZtPoint(0, 0, 1))},
         false,
         {1, 2, 5}},
        {"an unresolved blend adds nothing",
         {new ZagVertexBlendEffect(ZaVertexBlendEffect(), groups)},
         true,
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The effect records refer to the vertices deleted here until vertexWith rebuilds them, so
        // no evaluation may come in between.
        body.vertices.deleteAll();
        ZagVertex* v = vertexWith(ZtPoint(1, 2, 3), c.effects);
        // A second pass that started from the first one's result would turn (2, -1, 3) on to (-1,
        // -2, 3).
        for (int twice = 0; twice < 2; ++twice)
            body.applyVertexEffects(c.withFlexMatrix ? &quarterTurn : nullptr);
        expectNear(*v, c.position, "position");
    }
    // The flexed normal turns with the rotation.
    body.vertices.deleteAll();
    ZagVertex* v = vertexWith(ZtPoint(1, 0, 0), {new ZagVertexFlexEffect(1)});
    v->setNormal(ZtPoint(1, 0, 0));
    // The normal was changed after vertexWith had recorded the bases, so they are taken again. The
    // recorded (0, 0, 1) lies on the axis of rotation and would not show any turning.
    body.captureEffectVertexBases();
    body.applyVertexEffects(&quarterTurn);
    expectNear(v->normal, ZtPoint(0, -1, 0), "normal");

    // effectsDone: the vertices stay as the last evaluation left them.
    static_cast<ZtPoint&>(*v) = ZtPoint(7, 7, 7);
    body.effectsDone = true;
    body.applyVertexEffects(&quarterTurn);
    EXPECT_EQ(ZtPoint(*v), ZtPoint(7, 7, 7));
    body.effectsDone = false;
    body.resetAllEffectVertices();
    EXPECT_EQ(ZtPoint(*v), ZtPoint(1, 0, 0));
    body.vertices.deleteAll();
}

TEST_F(ZagBodyEffectTest, Flex2FollowsTheOtherBodysMotion) {
    // Set before poseAll, which is where this motion reaches the other body.
    otherMotion = translation(1, 0, 0);
    poseAll();
    ZagVertex* v = vertexWith(
        ZtPoint(1, 2, 3), {new ZagVertexFlex2Effect(0.5f, 5), new ZagVertexFlex2Effect(0.25f, 5),
                           new ZagVertexFlex2Effect(1, 99)});
    body.applyVertexEffects(nullptr);
    // Both effects from p0: 0.5 + 0.25 of the other body's move; an id the
    // tree lacks moves nothing.
    expectNear(*v, ZtPoint(1.75f, 2, 3), "two flex2 effects");

    // A body scaled to 0 (axes of length 0) gives 0 instead of dividing by 0.
    body.setScale(0);
    // The scale enters the posed matrices when they are computed, so the pose has to be repeated
    // after changing it.
    poseAll();
    body.applyVertexEffects(nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(std::isfinite((*v)[k])) << k;
    body.vertices.deleteAll();
}

TEST(ZagBody, VertexNormalsSumTheFacesAndZeroSumsStayZero) {
    ZagBody body;
    ZtDArray<ZagSliderGroup*> groups;
    ZagMaterial m;
    // Two faces meeting at a right angle along the edge x = 1.
    ZaPolygon floor, wall;
    for (ZtPoint c : {ZtPoint(0, 0, 0), ZtPoint(1, 0, 0), ZtPoint(1, 1, 0), ZtPoint(0, 1, 0)})
        floor.vertices.append(ZaVertex(c));
    // Its corner order makes the wall face +x. Added to the floor's (0, 0, 1) this gives (1, 0, 1)
    // on the shared edge, which has the length 1 after multiplying by the square root of one half.
    for (ZtPoint c : {ZtPoint(1, 0, 0), ZtPoint(1, 0, -1), ZtPoint(1, 1, -1), ZtPoint(1, 1, 0)})
        wall.vertices.append(ZaVertex(c));
    body.newPolygon(floor, &m, groups);
    body.newPolygon(wall, &m, groups);
    // A strip folded back onto itself (its last corner is its first): its
    // two triangles face opposite ways and cancel out.
    ZaTMesh fold;
    for (ZtPoint c : {ZtPoint(5, 0, 0), ZtPoint(5, 1, 0), ZtPoint(6, 0, 0), ZtPoint(5, 0, 0)})
        fold.vertices.append(ZaVertex(c));
    body.newTMesh(fold, &m, groups);
    body.adoptVertexTree();
    body.computeNormals();
    EXPECT_EQ(body.normalsComputed, 1);
    auto* f = static_cast<ZagPolygon*>(body.element(0));
    expectNear(f->vertices.items[0]->normal, ZtPoint(0, 0, 1), "floor only");
    const float h = std::sqrt(0.5f);
    expectNear(f->vertices.items[1]->normal, ZtPoint(h, 0, h), "shared edge");
    auto* mesh = static_cast<ZagTMesh*>(body.element(2));
    // The faces themselves have a direction, so the zero vertex normals below come from two
    // normals cancelling and not from triangles without area.
    EXPECT_NE(mesh->faceNormals.items[2], ZtPoint());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(mesh->vertices.items[k]->normal, ZtPoint(0, 0, 0)) << k;

    // A second computation starts from zero instead of adding up.
    body.recomputeVertexNormals();
    expectNear(f->vertices.items[1]->normal, ZtPoint(h, 0, h), "again");
}

TEST(ZagBody, TreeVerticesMoveAndListInPositionOrder) {
    ZagBody body;
    ZtDArray<ZagSliderGroup*> groups;
    ZagMaterial m;
    body.newPolygon(square(1, 0.5f), &m, groups);
    ZtDArray<ZagVertex*> listed;
    // The vertices can be listed and moved while they are still in the tree, before the body
    // adopts them.
    body.appendTreeVertices(listed);
    ASSERT_EQ(listed.count, 4);
    for (int i = 1; i < listed.count; ++i)
        EXPECT_TRUE(ZaPointLess()(*listed.items[i - 1], *listed.items[i])) << i;

    // Moved in place.
    body.transformTreeVertices(translation(0, 0, 2));
    EXPECT_EQ(ZtPoint(*listed.items[0]), ZtPoint(0, 0, 3));
    // Adopting after the move makes the moved position the base for the effects.
    body.adoptVertexTree();
    ASSERT_EQ(body.effectVertices.count, 1);
    EXPECT_EQ(body.effectVertices.items[0].basePosition, ZtPoint(0, 0, 3));

    // Moved again, then reset to the base before the records are rebuilt.
    static_cast<ZtPoint&>(*body.effectVertices.items[0].vertex) = ZtPoint(9, 9, 9);
    // The reset has to come first: rebuilding takes the present position as the new base and would
    // otherwise record (9, 9, 9).
    body.resetAndRebuildEffectVertices();
    EXPECT_EQ(body.effectVertices.items[0].basePosition, ZtPoint(0, 0, 3));
}
