// Scaling a drawable body without OpenGL: its skin stretched along the
// rows of the record's rotation (one that is not symmetric), a listed
// child moved with its skin, flexed vertices pulled toward the parent's
// scaling, the flex2 report, the inverse record, and undo bringing
// everything back.
#include "drawing/ZagBody.h"

#include "base/ZtMatrix3.h"
#include "drawing/ZagVertex.h"
#include "model/ZaScaling.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using vtest::translation;

void expectNearPoint(const ZtPoint& got, const ZtPoint& want, const std::string& what) {
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[k], 1e-5) << what << ", coordinate " << k;
}

void expectNearMatrix(const ZtCoordSystem& got, const ZtCoordSystem& want,
                      const std::string& what) {
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(got.s[k], want.s[k], 1e-5) << what << ", element " << k;
}

// Rows are the scaling axes: the first is y, the second -x, the third z.
// Not symmetric: scaling along its columns would swap the x and y factors.
ZtMatrix3 quarterTurnRows() {
    ZtMatrix3 r;
    const float rows[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = rows[i][j];
    return r;
}

// A general orientation: turns of 0.3 about z and 0.5 about x.
ZtMatrix3 tiltedRows() {
    const float c = std::cos(0.3f), s = std::sin(0.3f), c2 = std::cos(0.5f), s2 = std::sin(0.5f);
    ZtMatrix3 r;
    const float rows[3][3] = {{c, s, 0}, {-s * c2, c * c2, s2}, {s * s2, -c * s2, c2}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = rows[i][j];
    return r;
}

// root (0) - arm (1) at (1, 2, 3) - hand (2) at (2, 0, 0), and finger (3)
// under the arm, not listed. The arm carries a plain vertex, a half-flexed
// one, a fully flexed one and one with a flex2 effect besides a quarter
// flex; the hand a plain and a half-flexed vertex.
struct ArmModel {
    ArmModel() {
        ZagBody* all[4] = {&root, &arm, &hand, &finger};
        for (int i = 0; i < 4; ++i) {
            all[i]->setId(i);
            bodies.append(all[i]);
        }
        root.addChild(&arm);
        arm.addChild(&hand);
        arm.addChild(&finger);
        arm.setRestLocal(translation(1, 2, 3));
        hand.setRestLocal(translation(2, 0, 0));
        finger.setRestLocal(translation(0, 1, 0));
        plain = add(arm, ZtPoint(1, 1, 1), {});
        half = add(arm, ZtPoint(1, 1, 0), {new ZagVertexFlexEffect(0.5f)});
        full = add(arm, ZtPoint(0.5f, 0, 1), {new ZagVertexFlexEffect(1)});
        both = add(arm, ZtPoint(0, 2, 0),
                   {new ZagVertexFlex2Effect(0.5f, 0), new ZagVertexFlexEffect(0.25f)});
        handPlain = add(hand, ZtPoint(1, 1, 1), {});
        handHalf = add(hand, ZtPoint(0, 0, 1), {new ZagVertexFlexEffect(0.5f)});
        fingerPlain = add(finger, ZtPoint(1, 0, 0), {});
        root.updateRestWorld();

        scaling.bodyId = 1;
        scaling.weightedBodyId = 0;
        scaling.childBodyIds.append(2);
        scaling.rotation = quarterTurnRows();
        scaling.scalingVector = ZtPoint(2, 0.5f, 3);
        scaling.correction = ZtPoint(4, 5, 6);
        parentScaling.scalingVector = ZtPoint(2, 1, 1);  // axes: the identity
    }
    ArmModel(const ArmModel&) = delete;
    ArmModel& operator=(const ArmModel&) = delete;
    ~ArmModel() {
        arm.removeChildrenWithId(2);
        arm.removeChildrenWithId(3);
        root.removeChildrenWithId(1);
    }

    static ZagVertex* add(ZagBody& body, const ZtPoint& p, std::vector<Zag_VertexEffect*> effects) {
        auto* v = new ZagVertex(p);
        v->setNormal(ZtPoint(0, 0, 1));
        for (Zag_VertexEffect* e : effects)
            v->addEffect(e);
        body.vertices.append(v);
        body.rebuildEffectVertices();
        return v;
    }

    ZagBody root, arm, hand, finger;
    ZtDArray<ZagBody*> bodies;
    ZagVertex *plain, *half, *full, *both, *handPlain, *handHalf, *fingerPlain;
    ZaBodyScaling scaling, parentScaling;
};

class ZagBodyScalingTest : public testing::Test, protected ArmModel {};

}  // namespace

TEST_F(ZagBodyScalingTest, TheInverseRecord) {
    struct Case {
        ZtPoint factors, inverse;
    };
    const Case cases[] = {
        {{2, 0.5f, 4}, {0.5f, 2, 0.25f}},
        {{0, 1, -2}, {1, 1, -0.5f}},  // a factor of 0 cannot be undone: 1
    };
    arm.drawMatrix = translation(7, 8, 9);  // the draw matrix, not the rest matrix, gives it
    for (const Case& c : cases) {
        scaling.scalingVector = c.factors;
        ZaBodyScaling out;
        arm.makeInverseScaling(scaling, out);
        expectNearPoint(out.scalingVector, c.inverse, "factors");
        EXPECT_EQ(out.bodyId, 1);
        EXPECT_EQ(out.weightedBodyId, 0);
        ASSERT_EQ(out.childBodyIds.count, 1);
        EXPECT_EQ(out.childBodyIds.items[0], 2);
        EXPECT_EQ(out.rotation, scaling.rotation);
        EXPECT_EQ(out.correction, ZtPoint(7, 8, 9));
    }
}

TEST_F(ZagBodyScalingTest, ApplyingScalesAlongTheRowsAndMovesTheListedChild) {
    arm.applyScaling(scaling, bodies);
    // 2 along y, 0.5 along x, 3 along z.
    expectNearPoint(*plain, ZtPoint(0.5f, 2, 3), "plain vertex");
    expectNearPoint(*half, ZtPoint(0.5f, 2, 0), "flexed vertex without a parent scaling");
    // The hand's origin (2, 0, 0) goes to (1, 0, 0); its skin is scaled
    // in the arm's frame and seen from there.
    expectNearMatrix(hand.restLocal, translation(1, 0, 0), "hand rest matrix");
    expectNearMatrix(hand.drawMatrix, translation(1, 0, 0), "hand draw matrix");
    expectNearPoint(*handPlain, ZtPoint(0.5f, 2, 3), "hand vertex");
    expectNearPoint(*handHalf, ZtPoint(0, 0, 3), "hand's flexed vertex");
    // The arm's origin becomes the correction; the old one is kept.
    expectNearPoint(arm.restLocal.translation(), ZtPoint(4, 5, 6), "arm origin");
    expectNearPoint(arm.drawMatrix.translation(), ZtPoint(4, 5, 6), "arm draw origin");
    expectNearPoint(arm.savedTranslation, ZtPoint(1, 2, 3), "saved origin");
    expectNearPoint(hand.restWorld.translation(), ZtPoint(5, 5, 6), "hand rest world origin");
    // A body not listed keeps its place and skin.
    expectNearMatrix(finger.restLocal, translation(0, 1, 0), "finger");
    expectNearPoint(*fingerPlain, ZtPoint(1, 0, 0), "finger vertex");
    // The effect bases are the scaled vertices: evaluating starts from them.
    for (ZagBody* b : {&arm, &hand}) {
        for (int i = 0; i < b->effectVertices.count; ++i)
            EXPECT_EQ(b->effectVertices.items[i].basePosition,
                      ZtPoint(*b->effectVertices.items[i].vertex))
                << b->id() << " record " << i;
        b->applyVertexEffects(nullptr);
    }
    expectNearPoint(*handHalf, ZtPoint(0, 0, 3), "hand's flexed vertex after evaluation");
}

TEST_F(ZagBodyScalingTest, FlexedVerticesFollowTheParentsScaling) {
    testing::internal::CaptureStderr();
    arm.applyScalingWithParent(scaling, bodies, parentScaling);
    const std::string said = testing::internal::GetCapturedStderr();
    // A flexed point p goes with the parent: into the parent's frame at
    // the old origin (1, 2, 3), doubled along x, back from the new origin
    // (4, 5, 6): (2 px - 2, py - 3, pz - 3); weighted against the body's
    // own scaling.
    expectNearPoint(*plain, ZtPoint(0.5f, 2, 3), "plain vertex");
    expectNearPoint(*full, ZtPoint(-1, -3, -2), "fully flexed vertex");
    expectNearPoint(*half, ZtPoint(0.25f, 0, -1.5f), "half-flexed vertex");
    expectNearPoint(*both, ZtPoint(-0.5f, 2.75f, -0.75f), "quarter flex, flex2 left out");
    EXPECT_EQ(said, "Flex2 scaling not implemented!\n");

    testing::internal::CaptureStderr();
    arm.applyScaling(scaling, bodies);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no flex scaling without a parent";
}

TEST_F(ZagBodyScalingTest, UnitFactorsAtTheSameOriginChangeNothing) {
    scaling.scalingVector = ZtPoint(1, 1, 1);
    scaling.rotation = tiltedRows();
    scaling.correction = ZtPoint(1, 2, 3);
    parentScaling.scalingVector = ZtPoint(1, 1, 1);
    parentScaling.rotation = tiltedRows();
    struct Case {
        const char* what;
        bool withParent;
    };
    for (const Case& c : {Case{"alone", false}, Case{"with a parent scaling", true}}) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        if (c.withParent)
            arm.applyScalingWithParent(scaling, bodies, parentScaling);
        else
            arm.applyScaling(scaling, bodies);
        testing::internal::GetCapturedStderr();
        expectNearPoint(*plain, ZtPoint(1, 1, 1), "plain");
        expectNearPoint(*half, ZtPoint(1, 1, 0), "half");
        expectNearPoint(*full, ZtPoint(0.5f, 0, 1), "full");
        expectNearPoint(*handHalf, ZtPoint(0, 0, 1), "hand");
        expectNearMatrix(hand.restLocal, translation(2, 0, 0), "hand rest matrix");
        expectNearMatrix(arm.restLocal, translation(1, 2, 3), "arm rest matrix");
    }
}

TEST_F(ZagBodyScalingTest, UndoingBringsEverythingBack) {
    struct Case {
        const char* what;
        ZtMatrix3 rotation, parentRotation;
        ZtPoint factors, parentFactors;
        bool withParent;
    };
    const Case cases[] = {
        {"alone", quarterTurnRows(), ZtMatrix3(), {2, 0.5f, 3}, {1, 1, 1}, false},
        {"tilted axes", tiltedRows(), ZtMatrix3(), {1.5f, 0.7f, 2.5f}, {1, 1, 1}, false},
        // The half-flexed vertex once went 1 -> 1.5 -> 1.125 along x.
        {"a parent doubling x", ZtMatrix3(), ZtMatrix3(), {1, 1, 1}, {2, 1, 1}, true},
        {"both scalings on tilted axes",
         tiltedRows(),
         quarterTurnRows(),
         {1.5f, 0.7f, 2.5f},
         {0.6f, 1.8f, 1.2f},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArmModel fresh;
        fresh.scaling.rotation = c.rotation;
        fresh.scaling.scalingVector = c.factors;
        fresh.parentScaling.rotation = c.parentRotation;
        fresh.parentScaling.scalingVector = c.parentFactors;
        std::vector<ZtPoint> before;
        for (ZagBody* b : {&fresh.arm, &fresh.hand, &fresh.finger})
            for (int i = 0; i < b->vertices.count; ++i)
                before.push_back(*b->vertices.items[i]);
        const ZtCoordSystem armRest = fresh.arm.restLocal, handRest = fresh.hand.restLocal,
                            handWorld = fresh.hand.restWorld;

        testing::internal::CaptureStderr();
        if (c.withParent) {
            fresh.arm.applyScalingWithParent(fresh.scaling, fresh.bodies, fresh.parentScaling);
            fresh.arm.undoScalingWithParent(fresh.scaling, fresh.bodies, fresh.parentScaling);
        } else {
            fresh.arm.applyScaling(fresh.scaling, fresh.bodies);
            fresh.arm.undoScaling(fresh.scaling, fresh.bodies);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.withParent
                                                              ? "Flex2 scaling not implemented!\n"
                                                                "Flex2 scaling not implemented!\n"
                                                              : "");

        size_t k = 0;
        for (ZagBody* b : {&fresh.arm, &fresh.hand, &fresh.finger})
            for (int i = 0; i < b->vertices.count; ++i, ++k)
                expectNearPoint(*b->vertices.items[i], before[k],
                                "body " + std::to_string(b->id()) + " vertex " + std::to_string(i));
        expectNearMatrix(fresh.arm.restLocal, armRest, "arm rest matrix");
        expectNearMatrix(fresh.arm.drawMatrix, armRest, "arm draw matrix");
        expectNearMatrix(fresh.hand.restLocal, handRest, "hand rest matrix");
        expectNearMatrix(fresh.hand.drawMatrix, handRest, "hand draw matrix");
        expectNearMatrix(fresh.hand.restWorld, handWorld, "hand rest world matrix");
        for (int i = 0; i < fresh.arm.effectVertices.count; ++i)
            expectNearPoint(fresh.arm.effectVertices.items[i].basePosition,
                            *fresh.arm.effectVertices.items[i].vertex, "base " + std::to_string(i));
    }
}
