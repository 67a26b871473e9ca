// Body frames and coordinates of the animated model, without GL: body
// matrices in the root's coordinates (scale after the body map), the
// memoised per-body matrices, points and rotations through them, nested
// animations with frame offsets, the transform builders, and the averages
// over (animation, body) pairs.
#include "scene/ZagAnim.h"

#include "tests/scene/AnimFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using vtest::expectNearMatrix;
using vtest::expectNearPoint;
using vtest::FourBodyModel;
using vtest::product;
using vtest::shifted;
using vtest::turnZ;

const float kQuarter = static_cast<float>(M_PI / 2);

ZtCoordSystem uniformScale(float s) {
    ZtCoordSystem m;
    m.scaleLocal(s, s, s);
    return m;
}

void addMap(ZaMapping& mapping, int bodyId, std::initializer_list<std::pair<int, int>> codes) {
    mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(bodyId, codes)));
}

// One animated model over the four-body fixture, frames whose values equal
// their ids.
struct AnimRig {
    FourBodyModel fb;
    ZaLockableMapping mapping;
    ZaMotion motion;
    ZagAnim anim;

    explicit AnimRig(std::initializer_list<int> frameIds = {}) {
        vtest::fillFrames(motion, frameIds);
        anim.setModel(&fb.model);
        anim.setBodyMaps(&mapping);
        anim.setFrames(&motion);
    }
    void remap() { anim.setBodyMaps(&mapping); }
};

// Body 1 at (1, 0, 0), scale 2, moved along x by sysvar 1 and turned about
// z by sysvar 2; body 2 at (0, 1, 0) under it; body 5 at (0, 0, 3), turned
// a quarter about z, scale 3, no body map.
class ZagAnimBodyMatrixTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.fb.b1->setRestLocal(shifted(1, 0, 0));
        rig.fb.b1->setScale(2);
        rig.fb.b2->setRestLocal(shifted(0, 1, 0));
        rig.fb.b5->setRestLocal(product(shifted(0, 0, 3), turnZ(kQuarter)));
        rig.fb.b5->setScale(3);
        addMap(rig.mapping, 1, {{1, 1}, {6, 2}});
        rig.remap();
        frame.values.items[0] = 4;
        frame.values.items[1] = kQuarter;
    }

    AnimRig rig;
    ZaFrame frame{1, 3};
};

TEST_F(ZagAnimBodyMatrixTest, BodyRootMatricesAgainstHandComputedProducts) {
    const ZtCoordSystem a1 = product(shifted(4, 0, 0), turnZ(kQuarter));
    const ZtCoordSystem m1 = product(product(shifted(1, 0, 0), a1), uniformScale(2));
    struct Case {
        const char* what;
        const ZagBody* body;
        const ZaFrame* frame;
        ZtCoordSystem want;
    } cases[] = {
        {"the root is the identity", rig.fb.root, &frame, ZtCoordSystem()},
        {"a root child without a map is R x S", rig.fb.b5, &frame,
         product(product(shifted(0, 0, 3), turnZ(kQuarter)), uniformScale(3))},
        {"a mapped body is R x A x S", rig.fb.b1, &frame, m1},
        {"its child lies twice as far, turned", rig.fb.b2, &frame, product(m1, shifted(0, 1, 0))},
        {"without a frame the body is at rest", rig.fb.b2, nullptr,
         product(product(shifted(1, 0, 0), uniformScale(2)), shifted(0, 1, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZtCoordSystem got;
        ZagAnim::bodyRootMatrix(got, c.frame, &rig.mapping, c.body);
        expectNearMatrix(got, c.want);
    }
    // The rest matrix alone is the body's own product without body maps.
    ZtCoordSystem rest, atRest;
    ZagAnim::bodyRestRootMatrix(rest, rig.fb.b2);
    ZagAnim::bodyRootMatrix(atRest, nullptr, nullptr, rig.fb.b2);
    expectNearMatrix(rest, atRest);
}

TEST_F(ZagAnimBodyMatrixTest, ScaleTwoPlacesTheChildTwiceAsFar) {
    ZaFrame still(1, 3);
    ZtPoint origin;
    ZagAnim::rootPointAtFrame(origin, &still, &rig.mapping, rig.fb.b2, ZtPoint());
    expectNearPoint(origin, ZtPoint(1, 2, 0));
    rig.fb.b1->setScale(1);
    ZagAnim::rootPointAtFrame(origin, &still, &rig.mapping, rig.fb.b2, ZtPoint());
    expectNearPoint(origin, ZtPoint(1, 1, 0));
}

TEST_F(ZagAnimBodyMatrixTest, MemoisedMatricesMatchTheRootMatrices) {
    ZtDArray<ZtCoordSystem> matrices;
    ZtDArray<bool> done;
    matrices.setSizeFill(6, ZtCoordSystem());
    done.setSizeFill(6, false);
    // Ask for the deepest body first: its ancestors are filled on the way.
    rig.anim.computeBodyMatrix(rig.fb.b2, &frame, matrices, done);
    EXPECT_TRUE(done.items[0] && done.items[1] && done.items[2]);
    EXPECT_FALSE(done.items[5]);
    rig.anim.computeBodyMatrix(rig.fb.b5, &frame, matrices, done);
    for (const ZagBody* b : {rig.fb.root, rig.fb.b1, rig.fb.b2, rig.fb.b5}) {
        SCOPED_TRACE(b->id());
        ZtCoordSystem want;
        ZagAnim::bodyRootMatrix(want, &frame, &rig.mapping, b);
        expectNearMatrix(matrices.items[b->id()], want);
    }
    // A body already done is not recomputed; ids outside the arrays are
    // left alone.
    matrices.items[1] = shifted(9, 9, 9);
    rig.anim.computeBodyMatrix(rig.fb.b1, &frame, matrices, done);
    expectNearMatrix(matrices.items[1], shifted(9, 9, 9));
    ZtDArray<ZtCoordSystem> small;
    ZtDArray<bool> smallDone;
    small.setSizeFill(2, ZtCoordSystem());
    smallDone.setSizeFill(2, false);
    rig.anim.computeBodyMatrix(rig.fb.b5, &frame, small, smallDone);
    EXPECT_FALSE(smallDone.items[0] || smallDone.items[1]);
}

TEST_F(ZagAnimBodyMatrixTest, PointsAndRotationsRoundTrip) {
    const ZtPoint p(0.5f, -2, 1);
    ZtPoint root, back;
    ZagAnim::rootPointAtFrame(root, &frame, &rig.mapping, rig.fb.b2, p);
    ZagAnim::bodyPointAtFrame(back, &frame, &rig.mapping, rig.fb.b2, root);
    expectNearPoint(back, p);
    ZagAnim::restRootPoint(root, rig.fb.b5, p);
    ZagAnim::restBodyPoint(back, rig.fb.b5, root);
    expectNearPoint(back, p);

    // r x the inverse of the body's rotation (scale included): multiplied
    // back by that rotation it gives r again.
    ZtMatrix3 r;
    r.rotateX(0.3f);
    struct Case {
        const char* what;
        const ZagBody* body;
        bool atRest;
    } cases[] = {{"posed, turned and scaled", rig.fb.b2, false}, {"at rest", rig.fb.b5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZtMatrix3 out;
        ZtCoordSystem m;
        if (c.atRest) {
            ZagAnim::restBodyRotation(out, c.body, r);
            ZagAnim::bodyRestRootMatrix(m, c.body);
        } else {
            ZagAnim::bodyRotationAtFrame(out, &frame, &rig.mapping, c.body, r);
            ZagAnim::bodyRootMatrix(m, &frame, &rig.mapping, c.body);
        }
        ZtMatrix3 rotation;
        m.getRotation(rotation);
        EXPECT_FALSE(out.isNear(r));
        out.setProduct(out, rotation);
        EXPECT_TRUE(out.isNear(r)) << out;
    }
}

TEST_F(ZagAnimBodyMatrixTest, FrameNumberQueriesAndTheirFallbacks) {
    AnimRig& r = rig;
    vtest::fillFrames(r.motion, {2, 5});
    r.anim.setFrames(&r.motion);
    ZtCoordSystem got, want;
    struct Case {
        const char* what;
        int n;
        bool stored;
    } cases[] = {{"a stored frame", 5, true}, {"a frame number not stored", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.anim.bodyRootMatrixAt(got, 2, c.n, nullptr);
        if (c.stored)
            ZagAnim::bodyRootMatrix(want, r.motion.findFrame(c.n), &r.mapping, r.fb.b2);
        else
            want = ZtCoordSystem();
        expectNearMatrix(got, want);
        // The frame-number form poses at rest where there is no frame.
        r.anim.bodyRootMatrixAtFrameNumber(got, r.fb.b2, c.n);
        ZagAnim::bodyRootMatrix(want, c.stored ? r.motion.findFrame(c.n) : nullptr, &r.mapping,
                                r.fb.b2);
        expectNearMatrix(got, want);
    }
    // Another motion's frame is used when one is given.
    ZaMotion other;
    vtest::fillFrames(other, {3});
    r.anim.bodyRootMatrixAt(got, 1, 3, &other);
    ZagAnim::bodyRootMatrix(want, other.findFrame(3), &r.mapping, r.fb.b1);
    expectNearMatrix(got, want);
    // An id without a body gives the identity.
    r.anim.bodyRootMatrixAt(got, 4, 5, nullptr);
    expectNearMatrix(got, ZtCoordSystem());

    // Current-frame queries: no frame at the number is reported.
    r.anim.setCurrentFrame(3);
    bool ok = true;
    ZtPoint p(7, 7, 7);
    r.anim.currentBodyPoint(p, r.fb.b1, ZtPoint(), ok);
    EXPECT_FALSE(ok);
    r.anim.currentBodyOrigin(p, r.fb.b1, ok);
    EXPECT_FALSE(ok);
    r.anim.currentBodyRootMatrix(got, r.fb.b1);
    expectNearMatrix(got, ZtCoordSystem());
    r.anim.setCurrentFrame(5);
    r.anim.currentBodyOrigin(p, r.fb.b1, ok);
    EXPECT_TRUE(ok);
    expectNearPoint(p, ZtPoint(6, 0, 0));  // rest 1 plus sysvar 1 = 5
    // Without a frame set the rest matrices answer.
    r.anim.setFrames(nullptr);
    r.anim.currentBodyOrigin(p, r.fb.b1, ok);
    EXPECT_TRUE(ok);
    expectNearPoint(p, ZtPoint(1, 0, 0));
}

TEST(ZagAnimTransformTest, TransformBuilders) {
    ZtCoordSystem got;
    ZtMatrix3 quarter;
    quarter.rotateZ(kQuarter);
    ZagAnim::makeTransform(got, ZtPoint(1, 2, 3), quarter, ZtPoint(2, 1, 1));
    ZtCoordSystem want = shifted(1, 2, 3);
    want.setRotation(quarter);
    want.scaleLocal(2, 1, 1);
    expectNearMatrix(got, want);
    ZagAnim::makeTransformFromAngles(got, ZtPoint(1, 2, 3), ZtPoint(0, 0, kQuarter),
                                     ZtPoint(2, 1, 1));
    expectNearMatrix(got, want);

    // Turning about a pivot keeps the pivot in place.
    ZagAnim::pivotedTransform(got, turnZ(kQuarter), ZtPoint(1, 0, 0));
    ZtPoint p;
    ZtCoordSystem::transformPoint(p, ZtPoint(1, 0, 0), got);
    expectNearPoint(p, ZtPoint(1, 0, 0));
    ZtCoordSystem::transformPoint(p, ZtPoint(2, 0, 0), got);
    expectNearPoint(p, ZtPoint(1, 1, 0));

    // One step past b from a: the turn and the move repeat.
    struct Case {
        const char* what;
        ZtCoordSystem a, b, want;
    } cases[] = {
        {"translations", shifted(1, 0, 0), shifted(3, 1, 0), shifted(5, 2, 0)},
        {"turns", turnZ(0.1f), turnZ(0.4f), turnZ(0.7f)},
        {"both", product(shifted(0, 0, 1), turnZ(0.2f)), product(shifted(0, 0, 2), turnZ(0.5f)),
         product(shifted(0, 0, 3), turnZ(0.8f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZagAnim::reflectTransform(got, c.a, c.b);
        expectNearMatrix(got, c.want);
    }

    ZagAnim anim;
    anim.setTransform(shifted(1, 0, 0));
    anim.transformTransformBy(turnZ(kQuarter));
    anim.getTransform(got);
    expectNearMatrix(got, product(turnZ(kQuarter), shifted(1, 0, 0)));
}

// Three animations: top, mid on top's body 1 at offset 10, leaf on mid's
// body 1 at offset 5. Each body 1 moves along x by sysvar 1, whose value is
// the frame number; mid's own transform turns a quarter about z.
class ZagAnimNestedTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (AnimRig* r : {&top, &mid, &leaf}) {
            addMap(r->mapping, 1, {{1, 1}});
            r->remap();
        }
        mid.anim.setTransform(turnZ(kQuarter));
        top.anim.addChildToBody(1, &mid.anim);
        mid.anim.setFrameOffset(10);
        mid.anim.addChildToBody(1, &leaf.anim);
        leaf.anim.setFrameOffset(5);
    }

    AnimRig top{{16, 17, 18, 19, 20}};
    AnimRig mid{{6, 7, 8, 9, 10}};
    AnimRig leaf{{1, 2, 3, 4, 5}};
};

TEST_F(ZagAnimNestedTest, RelativeMatrixShiftsEachLevelByItsOffset) {
    for (int n : {1, 3}) {
        SCOPED_TRACE(n);
        ZtCoordSystem got;
        ZagAnim::relativeMatrix(&top.anim, got, &leaf.anim, n, nullptr);
        // top's body 1 at n + 15, then mid's turn, then mid's body 1 at n + 5.
        expectNearMatrix(got, product(product(shifted(n + 15.0f, 0, 0), turnZ(kQuarter)),
                                      shifted(n + 5.0f, 0, 0)));
        ZagAnim::relativeMatrix(&leaf.anim, got, &leaf.anim, n, nullptr);
        expectNearMatrix(got, ZtCoordSystem());

        ZtPoint p(1, 2, 3), there, back;
        ZagAnim::ancestorPoint(&top.anim, there, &leaf.anim, p, n);
        ZagAnim::descendantPoint(&top.anim, back, &leaf.anim, there, n, nullptr);
        expectNearPoint(back, p);
    }
    // A frame missing at one level leaves that attachment the identity.
    ZtCoordSystem got;
    ZagAnim::relativeMatrix(&top.anim, got, &leaf.anim, 7, nullptr);
    expectNearMatrix(got, turnZ(kQuarter));
    // An "ancestor" that is not one: the walk stops at the top.
    ZagAnim stranger;
    ZtCoordSystem whole;
    ZagAnim::relativeMatrix(&stranger, got, &leaf.anim, 1, nullptr);
    ZagAnim::relativeMatrix(nullptr, whole, &leaf.anim, 1, nullptr);
    expectNearMatrix(got, whole);
}

TEST_F(ZagAnimNestedTest, CurrentAndNowMatricesFollowTheCurrentFrames) {
    top.anim.setCurrentFrame(18);  // mid at 8, leaf at 3
    ZtCoordSystem current, now, want;
    ZagAnim::relativeCurrentMatrix(&top.anim, current, &leaf.anim);
    ZagAnim::relativeNowMatrix(&top.anim, now, &leaf.anim);
    // Each level at its own current frame, no offsets added: mid's body at
    // 8 carries leaf, top's body at 18 carries mid.
    want = product(product(shifted(18, 0, 0), turnZ(kQuarter)), shifted(8, 0, 0));
    expectNearMatrix(now, want);
    // The current form looks up the parent at child frame + offset.
    ZagAnim::relativeMatrix(&top.anim, want, &leaf.anim, 3, nullptr);
    expectNearMatrix(current, want);

    ZtCoordSystem between;
    ZagAnim::relativeCurrentMatrixBetween(&top.anim, between, &leaf.anim, &mid.anim);
    ZtCoordSystem leafInMid;
    ZagAnim::relativeCurrentMatrix(&mid.anim, leafInMid, &leaf.anim);
    expectNearMatrix(between, leafInMid);

    ZtPoint p(1, 1, 1), there, back;
    ZagAnim::nowAncestorPoint(&top.anim, there, &leaf.anim, p);
    ZagAnim::nowDescendantPoint(&top.anim, back, &leaf.anim, there);
    expectNearPoint(back, p);
    ZagAnim::currentAncestorPoint(&top.anim, there, &leaf.anim, p);
    ZagAnim::currentDescendantPoint(&top.anim, back, &leaf.anim, there);
    expectNearPoint(back, p);

    // The body of leaf at its frame 2, seen from top at the current frames.
    ZtCoordSystem inTop;
    ZagAnim::bodyMatrixInAncestorById(&top.anim, inTop, 2, &leaf.anim, 1);
    expectNearMatrix(inTop, product(want, shifted(2, 0, 0)));
    ZagAnim::bodyMatrixInAncestor(&leaf.anim, inTop, 2, &leaf.anim, leaf.fb.b1);
    expectNearMatrix(inTop, shifted(2, 0, 0));
}

TEST_F(ZagAnimNestedTest, AveragesOverPairsInThisAnimationsCoordinates) {
    top.anim.setCurrentFrame(18);  // mid at 8, leaf at 3
    ZtList<ZagAnim*> anims;
    ZtList<ZagBody*> bodies;
    anims.append(&top.anim).append(&leaf.anim);
    bodies.append(top.fb.b1).append(leaf.fb.b1);
    ZtPoint out;
    bool ok = false;
    top.anim.averageCurrentOrigin(out, anims, bodies, ok);
    ASSERT_TRUE(ok);
    // top's body 1 at (18, 0, 0); leaf's body 1 at 3 in leaf, carried by
    // mid at 8 and top at 18: (18, 0, 0) + turn (3 + 8, 0, 0).
    expectNearPoint(out, ZtPoint(18, 5.5f, 0));

    // The same at top's frame 18 through the offsets.
    top.anim.averageOriginAtFrame(out, anims, bodies, 18, ok);
    ASSERT_TRUE(ok);
    expectNearPoint(out, ZtPoint(18, 5.5f, 0));

    // A body without skin or bones has the box -1..1: its centre is its origin.
    top.anim.averageCurrentCentre(out, anims, bodies, ok);
    ASSERT_TRUE(ok);
    expectNearPoint(out, ZtPoint(18, 5.5f, 0));

    // No pair has a frame at its current number: not found, out untouched.
    top.anim.setCurrentFrame(40);
    out = ZtPoint(7, 7, 7);
    top.anim.averageCurrentOrigin(out, anims, bodies, ok);
    EXPECT_FALSE(ok);
    expectNearPoint(out, ZtPoint(7, 7, 7));
    top.anim.averageOriginAtFrame(out, anims, bodies, 40, ok);
    EXPECT_FALSE(ok);
    expectNearPoint(out, ZtPoint(7, 7, 7));
    // An empty list finds nothing either.
    ZtList<ZagAnim*> noAnims;
    ZtList<ZagBody*> noBodies;
    top.anim.averageCurrentCentre(out, noAnims, noBodies, ok);
    EXPECT_FALSE(ok);
}

}  // namespace
