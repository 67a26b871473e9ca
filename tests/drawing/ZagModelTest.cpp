// The graphic model without OpenGL: an empty model, the look-ups at the
// table ends, editing the body tree with its flex weights, materials, and
// the combination of the normals of coincident vertices.
#include "drawing/ZagModel.h"

#include "drawing/ZagBody.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagVertex.h"
#include "model/ZaMaterial.h"
#include "model/ZaMuscle.h"
#include "model/ZaScaling.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/GeometrySupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <tuple>

namespace {

using vtest::translation;

ZagVertex* addVertex(ZagBody* b, const ZtPoint& p, const ZtPoint& normal) {
    auto* v = new ZagVertex(p);
    v->setNormal(normal);
    b->vertices.append(v);
    return v;
}

float flexWeightToward(const ZagVertex* v, int type, int bodyId = -1) {
    float w = 0;
    for (int i = 0; i < v->effects.count; ++i) {
        const Zag_VertexEffect* e = v->effects.items[i];
        if (e->type != type)
            continue;
        if (type == Za_VertexEffect::Flex)
            w += static_cast<const ZagVertexFlexEffect*>(e)->weight;
        else if (static_cast<const ZagVertexFlex2Effect*>(e)->bodyId == bodyId)
            w += static_cast<const ZagVertexFlex2Effect*>(e)->weight;
    }
    return w;
}

TEST(ZagModel, ANewModelIsEmptyAndAnswersNothing) {
    ZagModel model;
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(model.body(0), nullptr);
    EXPECT_EQ(model.body(-1), nullptr);
    EXPECT_EQ(model.material(1), nullptr);
    EXPECT_EQ(model.material(0), nullptr);
    EXPECT_EQ(model.maxMaterialId(), 0);
    EXPECT_FALSE(model.hasSkin());
    EXPECT_FALSE(model.hasBones());
    EXPECT_FALSE(model.isValid());
    EXPECT_EQ(model.firstFreeBodyId(), 0);
    EXPECT_EQ(model.magic, ZagModel::kMagic);
}

// root - 1 - 2, 1 - 3 (slot 4 empty), 5 under the root.
class ZagModelTreeTest : public vtest::GlobalErrorsCleared {
protected:
    ZagModelTreeTest() {
        root = model.addBody(nullptr, 0);
        b1 = model.addBody(root, 1);
        b1->setRestLocal(translation(1, 0, 0));
        b1->updateRestWorld();
        b2 = model.addBody(b1, 2);
        b2->setRestLocal(translation(0, 1, 0));
        b2->updateRestWorld();
        b3 = model.addBody(b1, 3);
        b5 = model.addBody(root, 5);
        b5->setName("five");
    }
    ZagModel model;
    ZagBody *root, *b1, *b2, *b3, *b5;
};

TEST_F(ZagModelTreeTest, AddedBodiesAreLinkedAndCounted) {
    EXPECT_EQ(model.bodies.count, 6);
    EXPECT_EQ(model.body(4), nullptr);
    EXPECT_EQ(model.body(6), nullptr);
    EXPECT_EQ(model.firstFreeBodyId(), 4);
    EXPECT_EQ(b2->parentBody(), b1);
    EXPECT_EQ(b2->model, &model);
    EXPECT_EQ(b2->restWorld.translation(), ZtPoint(1, 1, 0));
    EXPECT_EQ(model.bodyByName("five"), b5);
    ZtDArray<ZagBody*> top;
    model.topLevelBodies(top);
    ASSERT_EQ(top.count, 2);
    EXPECT_EQ(top.items[0], b1);
    EXPECT_EQ(top.items[1], b5);
}

TEST_F(ZagModelTreeTest, DeletingABodyGivesItsChildrenToItsParentAndDropsItsEffects) {
    // A vertex of 2 flexes toward its parent 1 and one of 5 toward 1 by flex2.
    ZagVertex* v2 = addVertex(b2, ZtPoint(0, 0, 0), ZtPoint());
    v2->addEffect(new ZagVertexFlexEffect(0.5f));
    ZagVertex* v5 = addVertex(b5, ZtPoint(0, 0, 0), ZtPoint());
    v5->addEffect(new ZagVertexFlex2Effect(0.25f, 1));
    v5->addEffect(new ZagVertexFlex2Effect(0.25f, 3));
    auto* muscle = new ZaMuscle;
    muscle->bodyIds.append(1);
    model.muscles.append(muscle);
    auto* kept = new ZaMuscle;
    kept->bodyIds.append(5);
    model.muscles.append(kept);

    const int before = model.bodyCount;
    model.deleteBody(1);
    EXPECT_EQ(model.body(1), nullptr);
    EXPECT_EQ(model.bodyCount, before - 1);
    EXPECT_EQ(b2->parentBody(), root);
    EXPECT_EQ(b3->parentBody(), root);
    EXPECT_EQ(b2->parentId(), 0);
    // The rest local matrix is kept, so the world matrix loses 1's offset.
    EXPECT_EQ(b2->restWorld.translation(), ZtPoint(0, 1, 0));
    ASSERT_EQ(root->numChildren(), 3);
    EXPECT_EQ(root->childBody(0), b5);
    EXPECT_EQ(flexWeightToward(v2, Za_VertexEffect::Flex), 0);
    EXPECT_EQ(flexWeightToward(v5, Za_VertexEffect::Flex2, 1), 0);
    EXPECT_EQ(flexWeightToward(v5, Za_VertexEffect::Flex2, 3), 0.25f);
    ASSERT_EQ(model.muscles.count(), 1);
    EXPECT_EQ(*model.muscles[0], kept);

    model.deleteBody(5);
    EXPECT_EQ(model.bodies.count, 4);  // trailing empty slots go
}

TEST_F(ZagModelTreeTest, ChangingAnIdMovesTheSlotAndEveryReferenceToIt) {
    ZagVertex* v2 = addVertex(b2, ZtPoint(0, 0, 0), ZtPoint());
    v2->addEffect(new ZagVertexFlexEffect(0.5f));
    ZagVertex* v5 = addVertex(b5, ZtPoint(0, 0, 0), ZtPoint());
    v5->addEffect(new ZagVertexFlex2Effect(0.25f, 1));
    auto* muscle = new ZaMuscle;
    muscle->bodyIds.append(1);
    model.muscles.append(muscle);

    model.changeBodyId(1, 9);
    EXPECT_EQ(model.body(1), nullptr);
    EXPECT_EQ(model.body(9), b1);
    EXPECT_EQ(b1->id(), 9);
    EXPECT_EQ(b2->parentId(), 9);
    EXPECT_EQ(b2->storedParentId, 9);
    EXPECT_EQ(model.bodies.count, 10);
    EXPECT_EQ(flexWeightToward(v2, Za_VertexEffect::Flex), 0.5f);
    EXPECT_EQ(flexWeightToward(v5, Za_VertexEffect::Flex2, 9), 0.25f);
    EXPECT_EQ(flexWeightToward(v5, Za_VertexEffect::Flex2, 1), 0);
    EXPECT_TRUE(muscle->hasBody(9));
    EXPECT_FALSE(muscle->hasBody(1));

    model.changeBodyId(9, 1);
    EXPECT_EQ(model.bodies.count, 6);
}

TEST_F(ZagModelTreeTest, AnInsertedBodyTakesTheFlexWeightsParentRole) {
    ZagVertex* v2 = addVertex(b2, ZtPoint(0, 0, 0), ZtPoint());
    v2->addEffect(new ZagVertexFlexEffect(0.5f));
    ZagBody* mid = model.insertBody(b2, 4);
    EXPECT_EQ(model.body(4), mid);
    EXPECT_EQ(mid->parentBody(), b1);
    EXPECT_EQ(b2->parentBody(), mid);
    EXPECT_FALSE(b1->hasChildWithId(2));
    // The weight still pulls toward 1, which is no longer the parent.
    EXPECT_EQ(flexWeightToward(v2, Za_VertexEffect::Flex), 0);
    EXPECT_EQ(flexWeightToward(v2, Za_VertexEffect::Flex2, 1), 0.5f);
}

TEST_F(ZagModelTreeTest, MaterialsTakeTheFirstFreeSlot) {
    ZaMaterial red;
    red.name = "red";
    EXPECT_EQ(model.addMaterial(red), 1);
    EXPECT_EQ(model.addMaterial(red), 2);
    EXPECT_EQ(model.addMaterial(red), 3);
    model.deleteMaterial(2);
    EXPECT_EQ(model.material(2), nullptr);
    EXPECT_EQ(model.materialCount(), 2);
    EXPECT_EQ(model.maxMaterialId(), 3);
    EXPECT_EQ(model.addMaterial(red), 2);
    EXPECT_EQ(model.findEqualMaterial(red, true), 1);
    EXPECT_EQ(model.material(4), nullptr);
    EXPECT_TRUE(model.materialsValid());

    // Only the material a bone uses stays.
    b2->bones.resize(1);
    b2->bones.items[0].material = model.material(3);
    EXPECT_TRUE(model.isMaterialUsed(3));
    EXPECT_FALSE(model.isMaterialUsed(1));
    EXPECT_TRUE(model.bodyUsesMaterial(3, 2));
    EXPECT_FALSE(model.bodyUsesMaterial(3, 1));
    EXPECT_FALSE(model.bodyUsesMaterial(3, 4));
    model.deleteUnusedMaterials();
    EXPECT_EQ(model.materialCount(), 1);
    EXPECT_NE(model.material(3), nullptr);
}

TEST_F(ZagModelTreeTest, Flex2EffectsMustNameABodyOfTheModel) {
    ZagVertex* v = addVertex(b5, ZtPoint(), ZtPoint());
    v->addEffect(new ZagVertexFlex2Effect(0.5f, 3));
    EXPECT_TRUE(model.checkFlex2References());
    v->addEffect(new ZagVertexFlex2Effect(0.5f, 4));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(model.checkFlex2References());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Flex2 effect on \"five\" references a non-existent body id (4).\n");
}

TEST_F(ZagModelTreeTest, BonesTakeTheirSidesAndBoundsWhenRebuilt) {
    b2->bones.resize(1);
    b2->bones.items[0].end = ZtPoint(0, 0, 5);
    model.setBoneSides(6);
    EXPECT_EQ(b2->bones.items[0].sides, 6);
    EXPECT_EQ(b2->bones.items[0].triangleCount, 0);
    model.rebuildBones();
    EXPECT_GT(b2->bones.items[0].triangleCount, 0);
    EXPECT_TRUE(b2->boundsValid);
    EXPECT_NEAR(b2->maxZ, 5.06f, 1e-5);
}

// --- Body scaling

ZaBodyScaling bodyScaling(int id, const ZtMatrix3& axes, const ZtPoint& factors,
                          const ZtPoint& origin) {
    ZaBodyScaling s(id, 0);
    s.setRotation(axes);
    s.scalingVector = factors;
    s.correction = origin;
    return s;
}

using vtest::expectNear;

TEST_F(ZagModelTreeTest, AScaledBodyStretchesAlongItsAxesAndTakesItsOrigin) {
    const ZtMatrix3 yFirst(0, 1, 0, 1, 0, 0, 0, 0, 1);  // first axis along y
    struct Case {
        const char* what;
        ZtMatrix3 axes;
        ZtPoint factors;
        ZtPoint vertex;   // where (1, 1, 1) goes
        ZtPoint boneEnd;  // where (0, 0, 1) goes
    } cases[] = {
        {"along the body's axes", ZtMatrix3(), ZtPoint(2, 3, 4), ZtPoint(2, 3, 4),
         ZtPoint(0, 0, 4)},
        {"along turned axes", yFirst, ZtPoint(2, 1, 1), ZtPoint(1, 2, 1), ZtPoint(0, 0, 1)},
        {"shrunk", ZtMatrix3(), ZtPoint(0.5f, 0.5f, 0.5f), ZtPoint(0.5f, 0.5f, 0.5f),
         ZtPoint(0, 0, 0.5f)},
    };
    ZagVertex* v = addVertex(b5, ZtPoint(1, 1, 1), ZtPoint());
    b5->bones.resize(1);
    b5->bones.items[0].end = ZtPoint(0, 0, 1);
    model.rebuildBones();
    for (const Case& c : cases) {
        ZaScaling scaling;
        ASSERT_TRUE(scaling.add(bodyScaling(5, c.axes, c.factors, ZtPoint(7, 0, 0))));
        model.setScaling(scaling);
        expectNear(*v, c.vertex, c.what);
        expectNear(b5->bones.items[0].end, c.boneEnd, c.what);
        EXPECT_EQ(b5->restLocal.translation(), ZtPoint(7, 0, 0)) << c.what;
        EXPECT_EQ(b5->drawMatrix.translation(), ZtPoint(7, 0, 0)) << c.what;
        EXPECT_EQ(b5->restWorld.translation(), ZtPoint(7, 0, 0)) << c.what;
        // The box of a body without skin comes from its rebuilt bones.
        EXPECT_TRUE(b5->boundsValid) << c.what;
        EXPECT_NEAR(b5->maxZ, c.boneEnd.z + 0.06f, 1e-5) << c.what;
        // Uncovered bodies keep their place.
        EXPECT_EQ(b1->restLocal.translation(), ZtPoint(1, 0, 0)) << c.what;

        model.removeScaling();
        EXPECT_EQ(model.scaling, nullptr);
        expectNear(*v, ZtPoint(1, 1, 1), c.what);
        expectNear(b5->bones.items[0].end, ZtPoint(0, 0, 1), c.what);
        EXPECT_EQ(b5->restWorld.translation(), ZtPoint(0, 0, 0)) << c.what;
    }
}

TEST_F(ZagModelTreeTest, ASecondScalingStartsFromTheUnscaledModel) {
    ZagVertex* v = addVertex(b2, ZtPoint(1, 1, 1), ZtPoint());
    ZaScaling twice, thrice;
    ASSERT_TRUE(twice.add(bodyScaling(2, ZtMatrix3(), ZtPoint(2, 2, 2), ZtPoint(0, 1, 0))));
    ASSERT_TRUE(thrice.add(bodyScaling(2, ZtMatrix3(), ZtPoint(3, 0, 3), ZtPoint(0, 2, 0))));
    // A body the model lacks and the root are left alone.
    ASSERT_TRUE(thrice.add(bodyScaling(4, ZtMatrix3(), ZtPoint(3, 3, 3), ZtPoint(1, 1, 1))));
    ASSERT_TRUE(thrice.add(bodyScaling(0, ZtMatrix3(), ZtPoint(3, 3, 3), ZtPoint(1, 1, 1))));
    model.setScaling(twice);
    model.setScaling(thrice);
    expectNear(*v, ZtPoint(3, 0, 3), "second scaling");
    EXPECT_EQ(b2->restWorld.translation(), ZtPoint(1, 2, 0));
    EXPECT_EQ(root->restLocal, ZtCoordSystem());
    EXPECT_EQ(model.body(4), nullptr);
    // The scaling kept undoes the second one: reciprocal factors (1 for a
    // factor of 0) and the origin the body had before it.
    ASSERT_NE(model.scaling, nullptr);
    EXPECT_EQ(model.scaling->maxBodyId(), 2);
    const ZaBodyScaling* undo = model.scaling->scaling(2);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->scalingVector, ZtPoint(1.0f / 3, 1, 1.0f / 3));
    EXPECT_EQ(undo->correction, ZtPoint(0, 1, 0));
    EXPECT_EQ(undo->bodyId, 2);

    model.clear();  // the scaling goes with the model
    EXPECT_EQ(model.scaling, nullptr);
    EXPECT_TRUE(model.isEmpty());
}

TEST_F(ZagModelTreeTest, FlexEffectsCarryTheirShareOfTheOtherBodysScaling) {
    // Body 1 (at (1, 0, 0)) doubles along x and moves to (1, 0, -1). A
    // vertex of its child 2 flexes toward it by half, a vertex of 5 by a
    // quarter through a flex2 effect, a vertex of 3 not at all.
    ZagVertex* flexed = addVertex(b2, ZtPoint(1, 0, 0), ZtPoint());
    flexed->addEffect(new ZagVertexFlexEffect(0.5f));
    ZagVertex* flexed2 = addVertex(b5, ZtPoint(3, 0, 0), ZtPoint());
    flexed2->addEffect(new ZagVertexFlex2Effect(0.25f, 1));
    ZagVertex* still = addVertex(b3, ZtPoint(1, 0, 0), ZtPoint());
    for (ZagBody* b : {b2, b3, b5})
        b->rebuildEffectVertices();
    ZaScaling scaling;
    ASSERT_TRUE(scaling.add(bodyScaling(1, ZtMatrix3(), ZtPoint(2, 1, 1), ZtPoint(1, 0, -1))));
    model.setScaling(scaling);

    // 2 moves with 1; its vertex is (1, 1, 0) in 1's frame, (2, 1, 0) once
    // scaled, so half of the way from (1, 0, 0) to (2, 0, 0).
    expectNear(*flexed, ZtPoint(1.5f, 0, 0), "flex");
    // (3, 0, 0) is (2, 0, 0) in 1's frame, (4, 0, 0) scaled, (5, 0, -1) in
    // the world: a quarter of (2, 0, -1) is added.
    expectNear(*flexed2, ZtPoint(3.5f, 0, -0.25f), "flex2");
    expectNear(*still, ZtPoint(1, 0, 0), "no effect");
    EXPECT_EQ(b2->restWorld.translation(), ZtPoint(1, 1, -1));
    // The new positions are the bases the effects start from.
    ASSERT_EQ(b2->effectVertices.count, 1);
    expectNear(b2->effectVertices.items[0].basePosition, ZtPoint(1.5f, 0, 0), "base");
}

// Removing a scaling once applied the undoing record as a scaling of its
// own, which takes a partly flexed vertex back only part of the way
// (1 -> 1.5 -> 1.125 for half a flex toward a body doubled in x): every
// vertex and bone end now comes back where it was, whatever the scaling.
TEST_F(ZagModelTreeTest, RemovingAScalingTakesEveryVertexBackExactly) {
    struct Case {
        const char* what;
        int body;  // the scaled body
        ZtPoint factors;
        ZtPoint origin;
    };
    const ZtMatrix3 turned(0, 1, 0, -1, 0, 0, 0, 0, 1);
    const Case cases[] = {
        {"the parent doubled in x", 1, ZtPoint(2, 1, 1), ZtPoint(1, 0, -1)},
        {"the parent shrunk unevenly", 1, ZtPoint(0.5f, 3, 0.25f), ZtPoint(2, 2, 2)},
        {"the flexed body itself", 2, ZtPoint(1.5f, 1.5f, 0.5f), ZtPoint(0, 1, 0)},
    };
    ZagVertex* flexed = addVertex(b2, ZtPoint(1, 0, 0), ZtPoint());
    flexed->addEffect(new ZagVertexFlexEffect(0.5f));
    ZagVertex* both = addVertex(b2, ZtPoint(0.5f, 2, -1), ZtPoint());
    both->addEffect(new ZagVertexFlexEffect(0.3f));
    both->addEffect(new ZagVertexFlex2Effect(0.2f, 3));
    ZagVertex* flexed2 = addVertex(b5, ZtPoint(3, 0, 0), ZtPoint());
    flexed2->addEffect(new ZagVertexFlex2Effect(0.25f, 1));
    ZagVertex* still = addVertex(b3, ZtPoint(1, 0, 0), ZtPoint());
    for (ZagBody* b : {b2, b3, b5})
        b->rebuildEffectVertices();
    b2->bones.resize(1);
    b2->bones.items[0].end = ZtPoint(0, 0, 2);
    model.rebuildBones();
    const std::vector<std::pair<ZagVertex*, ZtPoint>> vertices = {
        {flexed, *flexed}, {both, *both}, {flexed2, *flexed2}, {still, *still}};
    for (const Case& c : cases) {
        for (const ZtMatrix3& axes : {ZtMatrix3(), turned}) {
            SCOPED_TRACE(c.what);
            ZaScaling scaling;
            ASSERT_TRUE(scaling.add(bodyScaling(c.body, axes, c.factors, c.origin)));
            model.setScaling(scaling);
            EXPECT_NE(*flexed, vertices[0].second) << "the scaling moved the flexed vertex";
            model.removeScaling();
            for (const auto& [v, at] : vertices)
                expectNear(*v, at, "back where it was");
            expectNear(b2->bones.items[0].end, ZtPoint(0, 0, 2), "bone end");
            expectNear(b1->restLocal.translation(), ZtPoint(1, 0, 0), "origin of 1");
            expectNear(b2->restLocal.translation(), ZtPoint(0, 1, 0), "origin of 2");
            ASSERT_EQ(b2->effectVertices.count, 2);
            expectNear(b2->effectVertices.items[0].basePosition, ZtPoint(1, 0, 0), "base");
        }
    }
}

// --- Combination of normals

TEST_F(ZagModelTreeTest, CoincidentVerticesOfDifferentBodiesSumTheirNormals) {
    // World (1, 1, 0): b2 holds it at its origin, b1 at (0, 1, 0), b3 at
    // (0, 1, 0) too (its rest world is b1's); b5 at (1, 1, 0) but 0.02 away.
    ZagVertex* a = addVertex(b2, ZtPoint(0, 0, 0), ZtPoint(1, 0, 0));
    ZagVertex* b = addVertex(b1, ZtPoint(0, 1, 0), ZtPoint(0, 1, 0));
    ZagVertex* c = addVertex(b3, ZtPoint(0, 1, 0.005f), ZtPoint(0, 0, 1));
    ZagVertex* far = addVertex(b5, ZtPoint(1, 1, 0.02f), ZtPoint(0, 0, 2));
    // Two vertices of one body at one place keep their own normals.
    ZagVertex* same1 = addVertex(b5, ZtPoint(5, 5, 5), ZtPoint(1, 0, 0));
    ZagVertex* same2 = addVertex(b5, ZtPoint(5, 5, 5), ZtPoint(0, 1, 0));
    model.combineNormals();
    EXPECT_EQ(a->normal, ZtPoint(1, 1, 1));
    EXPECT_EQ(b->normal, ZtPoint(1, 1, 1));
    EXPECT_EQ(c->normal, ZtPoint(1, 1, 1));
    EXPECT_EQ(far->normal, ZtPoint(0, 0, 2));
    EXPECT_EQ(same1->normal, ZtPoint(1, 0, 0));
    EXPECT_EQ(same2->normal, ZtPoint(0, 1, 0));
}

TEST_F(ZagModelTreeTest, NormalsCombineInWorldOrientationAndTurnBack) {
    // b5 turned a quarter about z: its local +x points along world +y.
    ZtCoordSystem turn;
    turn.rotateLocalZ(static_cast<float>(M_PI / 2));
    b5->setRestLocal(turn);
    b5->updateRestWorld();
    ZagVertex* turned = addVertex(b5, ZtPoint(0, 0, 0), ZtPoint(1, 0, 0));
    ZagVertex* plain = addVertex(b1, ZtPoint(-1, 0, 0), ZtPoint(1, 0, 0));
    model.combineNormals();
    // World: (0, 1, 0) + (1, 0, 0) on both; back in b5's frame (1, -1, 0).
    EXPECT_NEAR(plain->normal.x, 1, 1e-6);
    EXPECT_NEAR(plain->normal.y, 1, 1e-6);
    EXPECT_NEAR(turned->normal.x, 1, 1e-6);
    EXPECT_NEAR(turned->normal.y, -1, 1e-6);
    EXPECT_NEAR(turned->normal.z, 0, 1e-6);

    model.recombineNormals();
    EXPECT_NEAR(plain->normal.length(), 1, 1e-6);
}

// What the 3-D view takes to draw a model is judged before it draws, from
// what the model draws, kind by kind (a polygon's triangles, a strip's, a
// line's segments, a bone's call and the triangles of its prism), and
// from the view's pixels.
TEST(ZagModel, CountsWhatItDrawsForTheViewsCheck) {
    vtest::TempDir dir;
    const struct {
        const char* section;
        const char* line;
        ZagDrawCounts each;  // what a line of the section draws
    } kinds[] = {
        {"POLYGONS", "1 2 3\n", {0, 0, 0, 0, 1}},
        {"TRIANGLE_STRIPS", "1 2 3\n", {0, 0, 0, 1, 0}},
        {"LINES", "1 2 3\n", {0, 0, 2, 0, 0}},
        {"BONES", "0 0 0 0 0 1\n", {1, 12, 0, 0, 0}},  // 4 sides: two caps and four sides
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.section);
        const std::string path = dir.file(std::string(k.section) + ".mdl");
        vtest::writeFile(path, vtest::denseModelText(k.section, k.line, 1000));
        ZagModel model;
        model.load(path.c_str());
        ASSERT_FALSE(ZtGlobalErrorState.isError()) << vtest::messagesOf(ZtGlobalErrorState);
        const ZagDrawCounts counts = model.drawCounts();
        EXPECT_EQ(counts.bones, 1000 * k.each.bones);
        EXPECT_EQ(counts.boneTriangles, 1000 * k.each.boneTriangles);
        EXPECT_EQ(counts.lineSegments, 1000 * k.each.lineSegments);
        EXPECT_EQ(counts.stripTriangles, 1000 * k.each.stripTriangles);
        EXPECT_EQ(counts.polygonTriangles, 1000 * k.each.polygonTriangles);
        EXPECT_EQ(model.memoryToDraw(640 * 480), ZagModel::memoryToDraw(counts, 640 * 480));
        EXPECT_GT(model.memoryToDraw(640 * 480), model.memoryToDraw(0) + uint64_t(640 * 480) * 8);
    }
    const ZagDrawCounts none = ZagModel().drawCounts();
    EXPECT_EQ(none.bones + none.boneTriangles + none.lineSegments + none.stripTriangles +
                  none.polygonTriangles,
              0);
}

// What drawing a dense model took (bench/view-memory.sh; the table above
// the constants in drawing/ZagModel.cpp): the growth of the editor's
// group charge from the model loaded to the view shown and redrawn, at its
// peak, in MB, at a drawing area of `pixels`, in the release build and
// under the sanitizers (0: not measured there).
struct DrawPeak {
    const char* kind;  // bones, lines, strips, polygons: N of them
    int64_t count;
    uint64_t pixels;
    double release;
    double sanitized;
};
const DrawPeak kDrawPeaks[] = {
    {"bones", 10000, 282414, 29.4, 115.1},       {"bones", 10000, 800748, 35.4, 154.0},
    {"bones", 50000, 282414, 77.2, 373.8},       {"bones", 50000, 800748, 79.7, 377.8},
    {"bones", 100000, 282414, 113.6, 361.8},     {"bones", 100000, 800748, 120.1, 408.5},
    {"bones", 200000, 282414, 79.7, 351.8},      {"bones", 200000, 800748, 85.7, 455.5},
    {"bones", 350000, 282414, 80.3, 384.5},      {"bones", 350000, 800748, 85.8, 471.8},
    {"bones", 700000, 282414, 77.6, 280.3},      {"bones", 700000, 800748, 82.6, 342.2},
    {"bones", 1400000, 282414, 76.8, 0},         {"bones", 1400000, 800748, 83.1, 0},
    {"lines", 10000, 282414, 12.2, 51.9},        {"lines", 10000, 800748, 21.3, 79.9},
    {"lines", 50000, 282414, 29.5, 212.1},       {"lines", 50000, 800748, 35.9, 280.0},
    {"lines", 100000, 282414, 51.7, 324.6},      {"lines", 100000, 800748, 59.9, 367.2},
    {"lines", 200000, 282414, 81.3, 390.3},      {"lines", 200000, 800748, 85.7, 402.5},
    {"lines", 350000, 282414, 80.3, 381.8},      {"lines", 350000, 800748, 122.8, 351.6},
    {"lines", 700000, 282414, 82.0, 322.9},      {"lines", 700000, 800748, 121.2, 295.2},
    {"lines", 700000, 1898988, 95.0, 0},         {"lines", 1400000, 282414, 117.6, 262.0},
    {"lines", 1400000, 800748, 155.9, 257.1},    {"lines", 1400000, 1898988, 133.0, 0},
    {"lines", 2800000, 282414, 120.1, 0},        {"lines", 2800000, 1898988, 133.3, 0},
    {"strips", 10000, 282414, 10.1, 16.8},       {"strips", 10000, 800748, 15.5, 26.3},
    {"strips", 50000, 282414, 15.6, 36.5},       {"strips", 50000, 800748, 21.3, 56.9},
    {"strips", 100000, 282414, 25.0, 68.5},      {"strips", 100000, 800748, 31.4, 102.3},
    {"strips", 200000, 282414, 47.5, 117.6},     {"strips", 200000, 800748, 55.9, 178.2},
    {"strips", 350000, 282414, 77.5, 188.1},     {"strips", 350000, 800748, 88.6, 236.2},
    {"strips", 700000, 282414, 117.1, 272.2},    {"strips", 700000, 800748, 120.4, 286.8},
    {"strips", 700000, 1898988, 162.1, 0},       {"strips", 1400000, 282414, 150.6, 210.1},
    {"strips", 1400000, 800748, 158.5, 231.6},   {"strips", 1400000, 1898988, 164.0, 0},
    {"strips", 2800000, 282414, 190.8, 0},       {"strips", 2800000, 1898988, 276.8, 0},
    {"polygons", 10000, 282414, 9.0, 20.7},      {"polygons", 10000, 800748, 14.8, 30.3},
    {"polygons", 50000, 282414, 17.3, 36.7},     {"polygons", 50000, 800748, 23.3, 57.3},
    {"polygons", 100000, 282414, 27.5, 62.0},    {"polygons", 100000, 800748, 34.0, 96.2},
    {"polygons", 200000, 282414, 47.6, 112.2},   {"polygons", 200000, 800748, 55.9, 172.8},
    {"polygons", 350000, 282414, 79.2, 186.6},   {"polygons", 350000, 800748, 84.1, 282.6},
    {"polygons", 700000, 282414, 115.2, 273.8},  {"polygons", 700000, 800748, 129.3, 305.6},
    {"polygons", 700000, 1898988, 161.6, 0},     {"polygons", 1400000, 282414, 153.0, 278.2},
    {"polygons", 1400000, 800748, 172.4, 331.8}, {"polygons", 1400000, 1898988, 165.3, 0},
    {"polygons", 2800000, 282414, 187.6, 0},     {"polygons", 2800000, 1898988, 237.6, 0},
};

// What a dense model of `count` of the kind draws, as its file builds it.
ZagDrawCounts denseCounts(const std::string& kind, int64_t count) {
    ZagDrawCounts counts;
    if (kind == "bones") {
        counts.bones = count;
        counts.boneTriangles = 12 * count;  // four sides: two caps and four sides
    } else if (kind == "lines") {
        counts.lineSegments = 2 * count;  // "1 2 3": two segments
    } else if (kind == "strips") {
        counts.stripTriangles = count;
    } else {
        counts.polygonTriangles = count;
    }
    return counts;
}

void expectWithinTwiceThePeak(const ZagDrawCounts& counts, uint64_t pixels, double peakMB) {
    const double estimate = static_cast<double>(ZagModel::memoryToDraw(counts, pixels)) / (1 << 20);
    EXPECT_GE(estimate, peakMB) << "below what drawing took";
    EXPECT_LE(estimate, 2 * peakMB) << "more than twice what drawing took";
}

// Every dense model was estimated at the driver's most: 213 MB for a
// screen of 1600 x 1200, so that 700,000 lines, whose drawing took 80 MB,
// were refused the view with 350 MB of room. The estimate counts what the
// model draws, kind by kind, and the view's pixels, and is held to every
// peak measured, in the build the test runs in: never below it, and
// within twice it; the example model too, as its file builds it.
TEST(ZagModelDrawMemory, HeldToTheMeasuredPeaks_EveryDenseModelTookTheDriversMost) {
    const bool sanitized = ZagModel::drawMemoryCountsSanitizers();
    for (const DrawPeak& p : kDrawPeaks) {
        const double peak = sanitized ? p.sanitized : p.release;
        if (peak == 0)
            continue;
        SCOPED_TRACE(std::string(p.kind) + " " + std::to_string(p.count) + " at " +
                     std::to_string(p.pixels) + " pixels");
        expectWithinTwiceThePeak(denseCounts(p.kind, p.count), p.pixels, peak);
    }

    ZagModel examples;
    examples.load(vtest::dataPath("../../examples/example.mdl").c_str());
    ASSERT_FALSE(ZtGlobalErrorState.isError()) << vtest::messagesOf(ZtGlobalErrorState);
    const ZagDrawCounts counts = examples.drawCounts();
    EXPECT_GT(counts.polygonTriangles + counts.stripTriangles, 20000);
    for (const auto& [pixels, release, sanitizedPeak] :
         {std::tuple<uint64_t, double, double>{282414, 13.8, 30.9}, {800748, 20.5, 47.0}}) {
        SCOPED_TRACE("the examples at " + std::to_string(pixels) + " pixels");
        expectWithinTwiceThePeak(counts, pixels, sanitized ? sanitizedPeak : release);
    }
}

}  // namespace
