// The animation record and the world matrices of bodies: posed chains
// against products written out by hand, the rest pose, points and rotations
// taken to the world and back, the placement, the record's frame queries,
// and the faults: a body the model lacks, a parent loop.
#include "model/ZaAnim.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtErrorState.h"
#include "base/ZtMathConstants.h"
#include "base/ZtMatrix3.h"
#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaSysVarLocks.h"
#include "model/ZaModel.h"

#include "tests/bodymap/FrameSupport.h"
#include "tests/bodymap/MotionSupport.h"
#include "tests/bodymap/SkeletonSupport.h"
#include "tests/model/HumanoidSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vtest::expectNear;
using vtest::messagesOf;

using ZaAnimTest = vtest::GlobalErrorsCleared;

// The matrix carries a translation and turns about two axes, so factors made with different angles
// do not commute. A product taken in the wrong order therefore misses its expected value instead
// of passing by luck.
ZtCoordSystem restOf(float angle, float x, float y, float z) {
    ZtCoordSystem m;
    m.setTranslation(ZtPoint(x, y, z));
    m.rotateLocalZ(angle);
    m.rotateLocalX(angle / 2);
    return m;
}

ZtCoordSystem scaling(float s) {
    ZtCoordSystem m;
    m.scaleLocal(s, s, s);
    return m;
}

// a x b x c ..., b applied before a.
ZtCoordSystem productOf(std::initializer_list<ZtCoordSystem> factors) {
    ZtCoordSystem m;
    for (const ZtCoordSystem& f : factors) {
        ZtCoordSystem p;
        // The first argument is the one applied first, so each new factor lands on the right of
        // what m already holds: for {a, b}, m goes from the identity to a, then to a x b. The
        // result goes to p because m is still being read as an input.
        p.setConcatenation(f, m);
        m = p;
    }
    return m;
}

// Body 1 under the reference body, body 2 under body 1.
struct Chain {
    ZaModel model;
    ZaLockableMapping mapping;
    ZaFrame frame = vtest::frameOf({0.5f, -0.25f, 2.0f, 0.75f, 0.1f, 1.5f});

    Chain() {
        model.addReferenceBody();
        // The two scales differ from 1 and from each other. Together they give the lower body a
        // scale of 1.5 x 0.5 = 0.75 in the world, so a scale that is dropped or taken twice shows
        // up in the products.
        model.createBody(1, 0, "upper", restOf(0.4f, 1, 2, 3))->setScale(1.5f);
        model.createBody(2, 1, "lower", restOf(-0.7f, 0, 0, -5))->setScale(0.5f);
        // Linking comes after both bodies exist, since the world matrices are built by walking
        // from a body up through its parents.
        model.linkBodies();
        mapping.addBodyMap(vtest::bodyMapOf(1, {{1, 3}, {6, 1}, {5, 2}, {4, 0}, {2, 0}, {3, 0}}));
        // The nonzero second numbers are 1 to 3 in the first map and 4 to 6 in this one, so the
        // two bodies share none of them and their local matrices differ.
        mapping.addBodyMap(vtest::bodyMapOf(2, {{1, 0}, {2, 0}, {3, 4}, {6, 0}, {5, 5}, {4, 6}}));
    }
    const ZaBody& upper() const { return *model.body(1); }
    const ZaBody& lower() const { return *model.body(2); }
    // The body map's part alone, without the rest matrix or the scale. In the expected products it
    // stands between the two: rest, local, scale.
    ZtCoordSystem local(int id) const {
        ZtCoordSystem m;
        ZaLocalTransform(m, frame, ZaReadOnlyBodyMap(mapping.bodyMap(id)));
        return m;
    }
};

}  // namespace

TEST_F(ZaAnimTest, ABodyUnderTheRootWithoutBodyMapIsItsRestTimesItsScale) {
    ZaModel model;
    model.addReferenceBody();
    const ZtCoordSystem rest = restOf(0.3f, 4, 5, 6);
    model.createBody(1, 0, "only", rest)->setScale(2.0f);
    model.linkBodies();
    ZaMapping mapping;
    ZtCoordSystem posed, atRest;
    // The mapping is empty, so the frame's single value moves nothing and no local factor appears
    // in the expected product.
    ZaScaledPosedWorldMatrix(posed, vtest::frameOf({1.0f}), mapping, *model.body(1));
    ZaRestWorldMatrix(atRest, *model.body(1));
    expectNear(posed, productOf({rest, scaling(2)}), "posed");
    // Compared exactly: a uniform scale must leave the last element at 1 and act on the three axes
    // only.
    EXPECT_EQ(posed.s[15], 1.0f);
    // The scale of 2 set above does not enter the rest matrix.
    expectNear(atRest, rest, "rest");
    ZaRestWorldMatrix(atRest, *model.body(0));
    EXPECT_EQ(atRest, ZtCoordSystem()) << "the reference body is the world";
}

TEST_F(ZaAnimTest, TheParentsRestMapAndScaleStandLeftOfTheChilds) {
    Chain c;
    ZtCoordSystem rest1, rest2, out;
    c.upper().getCoordSystem(rest1);
    c.lower().getCoordSystem(rest2);
    ZaScaledPosedWorldMatrix(out, c.frame, c.mapping, c.lower());
    // The parent's scale stands left of the child's rest matrix and so stretches the child's
    // offset too: the 5 units between the two bodies count as 5 x 1.5 = 7.5 in the world.
    expectNear(out, productOf({rest1, c.local(1), scaling(1.5f), rest2, c.local(2), scaling(0.5f)}),
               "posed chain");
    ZaRestWorldMatrix(out, c.lower());
    // The rest chain leaves out the body maps and both scales, not just the pose.
    expectNear(out, productOf({rest1, rest2}), "rest chain");
}

TEST_F(ZaAnimTest, PointsAndRotationsGoToTheWorldAndBack) {
    Chain c;
    const ZtPoint p(0.5f, -2, 3);
    ZtPoint world, back;
    ZaPosedPointToWorld(world, c.frame, c.mapping, c.lower(), p);
    ZtCoordSystem w;
    ZaScaledPosedWorldMatrix(w, c.frame, c.mapping, c.lower());
    ZtPoint expected;
    ZtCoordSystem::transformPoint(expected, p, w);
    expectNear(world, expected, "posed to world");
    // The way back has to undo scales and turns of both bodies, so the round trip gets a wider
    // tolerance than the one-way comparison.
    ZaPosedPointToBody(back, c.frame, c.mapping, c.lower(), world);
    expectNear(back, p, "posed round trip", 1e-4f);

    // The rest versions take neither frame nor mapping; the same point p now goes through the
    // product of the two rest matrices alone.
    ZaRestPointToWorld(world, c.lower(), p);
    ZaRestWorldMatrix(w, c.lower());
    ZtCoordSystem::transformPoint(expected, p, w);
    expectNear(world, expected, "rest to world");
    ZaRestPointToBody(back, c.lower(), world);
    expectNear(back, p, "rest round trip", 1e-4f);

    // Dividing the world rotation by itself leaves the identity; dividing
    // the identity gives its inverse, so that the two multiply to it.
    ZtMatrix3 r, out, check;
    ZaScaledPosedWorldMatrix(w, c.frame, c.mapping, c.lower());
    w.getRotation(r);
    ZaDivideByPosedWorldRotation(out, c.frame, c.mapping, c.lower(), r);
    expectNear(out, ZtMatrix3(), "posed rotation over itself", 1e-5f);
    ZaDivideByRestWorldRotation(out, c.lower(), ZtMatrix3());
    ZaRestWorldMatrix(w, c.lower());
    w.getRotation(r);
    // The order of the factors does not matter here, because a matrix and its inverse give the
    // identity either way round.
    check.setProduct(out, r);
    expectNear(check, ZtMatrix3(), "inverse of the rest rotation", 1e-5f);
}

TEST_F(ZaAnimTest, LocalMatricesThroughTheLockRecord) {
    Chain c;
    c.mapping.sysVarLocks.lockedIds.insert(1);  // locks change writes, not poses
    ZtCoordSystem out;
    // The body is used to find its map by id. Its rest matrix and its scale of 1.5 stay out of the
    // result, which is why it equals the bare local matrix.
    ZaBodyLocalTransform(out, c.frame, c.mapping, c.upper());
    EXPECT_EQ(out, c.local(1));
    ZaModel other;
    other.addReferenceBody();
    other.createBody(7, 0, "unmapped", restOf(0.2f, 1, 1, 1));
    // out still holds the matrix of body 1 here, so the identity shows that a body without a map
    // overwrites the result instead of leaving it alone.
    ZaBodyLocalTransform(out, c.frame, c.mapping, *other.body(7));
    EXPECT_EQ(out, ZtCoordSystem()) << "a body id past the mapping's index";

    // Applying does not start from the identity.
    ZtCoordSystem m = restOf(0.5f, 1, 2, 3);
    ZaApplyBodyMap(m, c.frame, ZaWritableBodyMapWrapper(c.mapping.bodyMap(2), nullptr));
    expectNear(m, productOf({restOf(0.5f, 1, 2, 3), c.local(2)}), "applied onto a matrix");
    // m enters with the product from above. Unlike applying, this call starts from the identity,
    // so nothing of the old value may remain.
    ZaWrapperLocalTransform(m, c.frame, ZaWritableBodyMapWrapper(nullptr, nullptr));
    EXPECT_EQ(m, ZtCoordSystem()) << "an empty wrapper";
}

TEST_F(ZaAnimTest, BodyWorldMatrixPosesTheMotionsFrameOrGivesTheRestPose) {
    Chain c;
    ZaMotion motion;
    ZaFrame f = c.frame;
    // The id is set on a copy with the same values, so c.frame can still serve below to compute
    // the expected pose of frame 4.
    f.frameId = 4;
    motion.appendFrame(f);
    ZaAnim anim;
    anim.model = &c.model;
    ZtCoordSystem out, expected;

    // Without mapping and motion: the rest pose.
    ASSERT_TRUE(anim.bodyWorldMatrix(out, 2, 4));
    ZaRestWorldMatrix(expected, c.lower());
    EXPECT_EQ(out, expected);

    anim.setMapping(&c.mapping);
    anim.motion = &motion;
    ASSERT_TRUE(anim.bodyWorldMatrix(out, 2, 4));
    ZaScaledPosedWorldMatrix(expected, c.frame, c.mapping, c.lower());
    EXPECT_EQ(out, expected);
    // A missing frame counts as success: the call returns true, leaves no message and gives the
    // identity, not the rest pose. Callers cannot detect the case from the return value.
    ASSERT_TRUE(anim.bodyWorldMatrix(out, 2, 5));
    EXPECT_EQ(out, ZtCoordSystem()) << "a frame the motion lacks gives the identity";
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

TEST_F(ZaAnimTest, BodyWorldMatrixOfABodyTheModelLacksIsAnError) {
    Chain c;
    ZaAnim anim;
    // Starts away from the identity, so the check after the first failure proves that a refused
    // call resets its output.
    ZtCoordSystem out = restOf(1, 1, 1, 1);
    EXPECT_FALSE(anim.bodyWorldMatrix(out, 1, 1));
    EXPECT_EQ(out, ZtCoordSystem());
    anim.model = &c.model;
    EXPECT_FALSE(anim.bodyWorldMatrix(out, 3, 1));
    EXPECT_FALSE(anim.bodyWorldMatrix(out, -1, 1));
    EXPECT_EQ(out, ZtCoordSystem());
    // Messages pile up in the order of the calls, one for each of the three refusals.
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "The animation has no model to take body 1 from.\n"
              "There is no body with id 3 in the model.\n"
              "There is no body with id -1 in the model.\n");
}

TEST_F(ZaAnimTest, PlacementTranslatesTurnsZYXAndScales) {
    ZaAnim anim;
    anim.position = ZtPoint(1, 2, 3);
    anim.scale = ZtPoint(2, 2, 2);
    ZtCoordSystem m;
    anim.placement(m);
    expectNear(m.translation(), ZtPoint(1, 2, 3), "translation");
    // Elements 4c to 4c + 2 hold the image of axis c. Without rotation or shear, its length is the
    // scale along that axis.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(ZtPoint(m.s[4 * c], m.s[4 * c + 1], m.s[4 * c + 2]).length(), 2.0f, 1e-6f)
            << "column " << c;

    // Z outermost, X innermost: Y turned about X onto Z, which Z keeps.
    const float quarter = ZtHalfPi;
    anim.position = ZtPoint(0, 0, 0);
    anim.scale = ZtPoint(1, 1, 3);
    anim.rotation = ZtPoint(quarter, 0, quarter);
    anim.placement(m);
    ZtPoint p;
    ZtCoordSystem::transformPoint(p, ZtPoint(0, 1, 0), m);
    expectNear(p, ZtPoint(0, 0, 1), "Y through Rz Rx");
    // Traced: the scale takes (0, 0, 1) to (0, 0, 3), the quarter turn about X to (0, -3, 0), and
    // the one about Z to (3, 0, 0). Were the scale last, it would stretch Z only and leave (1, 0,
    // 0).
    ZtCoordSystem::transformPoint(p, ZtPoint(0, 0, 1), m);
    expectNear(p, ZtPoint(3, 0, 0), "the scale acts first");
}

TEST_F(ZaAnimTest, FrameQueriesAndTheFrameRate) {
    ZaAnim anim;
    EXPECT_EQ(anim.frameRate, -1.0f);
    EXPECT_EQ(anim.firstFrameId(), -1);
    EXPECT_EQ(anim.lastFrameId(), -1);
    EXPECT_EQ(anim.nextFrameId(1), -1);
    ZaMotion motion = vtest::motionOf({3, 4, 9});
    anim.motion = &motion;
    EXPECT_EQ(anim.firstFrameId(), 3);
    EXPECT_EQ(anim.lastFrameId(), 9);
    // The next id is the next one the motion holds, so 4 is followed by 9 and not by 5; after the
    // last frame the answer is -1.
    EXPECT_EQ(anim.nextFrameId(4), 9);
    EXPECT_EQ(anim.nextFrameId(9), -1);

    anim.updateFrameRate();
    EXPECT_EQ(anim.frameRate, -1.0f) << "no FRAME_RATE keeps the rate";
    motion.setProperty("FRAME_RATE", "24");
    anim.updateFrameRate();
    EXPECT_EQ(anim.frameRate, 24.0f);
    motion.setProperty("FRAME_RATE", "fast");
    anim.updateFrameRate();
    EXPECT_EQ(anim.frameRate, 24.0f) << "an invalid rate keeps the previous one";
    anim.motion = nullptr;
    // Losing the motion resets the rate to -1, whereas a motion with a missing or unreadable rate
    // leaves the former value in place.
    anim.updateFrameRate();
    EXPECT_EQ(anim.frameRate, -1.0f);
}

TEST_F(ZaAnimTest, ChildAnimationsAreOwned) {
    // Leak checking catches a child or grandchild left behind.
    auto* anim = new ZaAnim;
    auto* child = new ZaAnim;
    child->children.append(new ZaAnim);
    anim->children.append(child);
    anim->children.append(new ZaAnim);
    anim->label = "walk";
    EXPECT_EQ(anim->magic, ZaAnim::kMagic);
    // Appending hands a child over to its parent, so this one delete has to reach four records:
    // the root, its two children and the grandchild.
    delete anim;
}

TEST_F(ZaAnimTest, ParentLoopEndsTheWorldMatrixWalk) {
    // Bodies linked by hand into a loop (no model can hold one): each body
    // of the loop is used once.
    ZaBodyObj a, b;
    a.setId(1);
    b.setId(2);
    a.setCoordSystem(restOf(0.2f, 1, 0, 0));
    b.setCoordSystem(restOf(0.4f, 0, 1, 0));
    a.setParent(&b);
    b.setParent(&a);
    ZaMapping mapping;
    ZtCoordSystem out;
    ZaRestWorldMatrix(out, a);
    // The walk goes from a to its parent b and stops on meeting a again. The parent's matrix
    // stands on the left as usual, which gives b x a with no factor repeated.
    expectNear(out, productOf({restOf(0.4f, 0, 1, 0), restOf(0.2f, 1, 0, 0)}), "rest");
    // With no frame values, no body maps and untouched scales, the posed walk must give the same
    // product as the rest walk.
    ZaScaledPosedWorldMatrix(out, vtest::frameOf({}), mapping, a);
    expectNear(out, productOf({restOf(0.4f, 0, 1, 0), restOf(0.2f, 1, 0, 0)}), "posed");
}

TEST_F(ZaAnimTest, HumanoidHandAtRestLiesAtTheSumOfItsOffsets) {
    ZaModel model;
    vtest::buildHumanoid(model);
    const ZaBody* hand = model.bodyByName("hand_L");
    ASSERT_NE(hand, nullptr);
    ZtCoordSystem w;
    ZaRestWorldMatrix(w, *hand);
    // pelvis (0 0 38) + spine (0 0 4) + chest (0 0 8) + clavicle (1.5 0 6) +
    // upper arm (5 0 0) + forearm (11 0 0) + hand (10 0 0)
    expectNear(w.translation(), ZtPoint(27.5f, 0, 56), "hand origin");
}
