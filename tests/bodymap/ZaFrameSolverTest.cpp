// The frame solver and the pose operations: poses solved back into sysvar
// values for several transform orders, locks, the rotation and translation
// checks with their messages, motion deltas measured and re-applied, and
// poses copied across mappings and skeletons.
#include "bodymap/ZaFrameSolver.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtErrorState.h"
#include "base/ZtMathConstants.h"
#include "base/ZtMatrix3.h"
#include "base/ZtPoint.h"
#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "tests/bodymap/MotionSupport.h"
#include "tests/bodymap/SkeletonSupport.h"
#include "tests/support/ErrorStateSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using vtest::bodyMapOf;
using vtest::expectNear;
using vtest::expectValuesNear;
using vtest::frameOf;
using vtest::kDefaultOrder;
using vtest::messagesOf;
using vtest::SkeletonBody;
using vtest::Transforms;
using vtest::valuesOf;

// Besides the default order, two more on the same sysvars.
const Transforms kRotationsFirst = {{6, 4}, {5, 5}, {4, 6}, {1, 1}, {2, 2}, {3, 3}};
const Transforms kXFirst = {{1, 1}, {2, 2}, {3, 3}, {4, 6}, {5, 5}, {6, 4}};

ZtCoordSystem localOf(const ZaUnlockedBodyMap& map, const ZaFrame& frame) {
    ZtCoordSystem m;
    ZaLocalTransform(m, frame, ZaReadOnlyBodyMap(&map));
    return m;
}

ZtMatrix3 rotationOf(const ZtCoordSystem& m) {
    ZtMatrix3 r;
    m.getRotation(r);
    return r;
}

ZaSolveOptions checking(float rotationTolerance = 0.1f) { return {true, true, rotationTolerance}; }

class ZaFrameSolver : public vtest::GlobalErrorsCleared {};

}  // namespace

TEST_F(ZaFrameSolver, PosesSolveBackToTheirValues) {
    // tx ty tz rz ry rx, the middle angle within a quarter turn so that the
    // triple is the one the solver picks.
    const std::vector<std::vector<float>> poses = {
        {1, 2, 3, 0.3f, -0.4f, 0.5f},
        {-2, 0.5f, 4, 2.5f, 1.2f, -2.8f},
        {5, -1, 2, -3.0f, 0.1f, 1.4f},
        {0, 0, 0, 0, 0, 0},
    };
    for (const Transforms* order : {&kDefaultOrder, &kRotationsFirst, &kXFirst}) {
        const ZaUnlockedBodyMap map = bodyMapOf(3, *order);
        for (const std::vector<float>& pose : poses) {
            const ZaFrame posed = frameOf(pose);
            // Values the solver must overwrite, and a seventh it must not use.
            ZaFrame out = frameOf({9, 9, 9, 9, 9, 9, 9});
            std::vector<float> expected = pose;
            expected.push_back(9);
            EXPECT_TRUE(ZaSolveFrame(localOf(map, posed), out, ZaWritableBodyMap(
                                         const_cast<ZaUnlockedBodyMap*>(&map), nullptr),
                                     nullptr, checking(1e-4f), 1e-4f));
            expectValuesNear(out, expected, "codes " + std::to_string(map.codeAt(0)) + std::to_string(map.codeAt(3)));
            // Continuing from the pose itself changes nothing.
            ZaFrame again = out;
            ZaSolveFrame(localOf(map, posed), again,
                         ZaWritableBodyMap(const_cast<ZaUnlockedBodyMap*>(&map), nullptr), &posed,
                         ZaDefaultSolveOptions, 0.1f);
            expectValuesNear(again, expected, "with the pose as previous frame");
        }
    }
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
}

TEST_F(ZaFrameSolver, CombinationTransformsReproduceThePose) {
    // RZ = 0.5 + 2 x sysvar 4 - 1 x sysvar 7 and TY = 1 x sysvar 2 + 1 x sysvar 8.
    ZaUnlockedBodyMap map = bodyMapOf(3, {{1, 1}, {3, 3}, {5, 5}, {4, 6}});
    map.insertCombination(1, 2, vtest::arrayOf<int>({2, 8}), vtest::arrayOf<float>({1, 1}), 0);
    map.insertCombination(3, 6, vtest::arrayOf<int>({4, 7}), vtest::arrayOf<float>({2, -1}),
                          0.5f);
    const ZaFrame posed = frameOf({1, 2, 3, 0.4f, -0.3f, 0.2f, 0.1f, 0.5f});
    ZaFrame out = frameOf({0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(ZaSolveFrame(localOf(map, posed), out, ZaWritableBodyMap(&map, nullptr), nullptr,
                             checking(1e-4f), 1e-4f));
    expectNear(localOf(map, out), localOf(map, posed), "solved pose", 2e-5f);
}

TEST_F(ZaFrameSolver, TranslationValuesFollowTheRotationsBeforeThem) {
    // A quarter turn about Z: the local X axis is the parent's Y.
    ZtCoordSystem desired;
    desired.rotateLocalZ(ZtPi / 2);
    desired.setTranslation(ZtPoint(1, 2, 3));
    struct Case {
        const Transforms* order;
        std::vector<float> values;   // tx ty tz rz ry rx
    } cases[] = {
        {&kDefaultOrder, {1, 2, 3, ZtPi / 2, 0, 0}},
        {&kRotationsFirst, {2, -1, 3, ZtPi / 2, 0, 0}},
    };
    for (const Case& c : cases) {
        ZaUnlockedBodyMap map = bodyMapOf(1, *c.order);
        ZaFrame out(1, 6);
        ZaSolveFrame(desired, out, ZaWritableBodyMap(&map, nullptr), nullptr,
                     ZaDefaultSolveOptions, 0.1f);
        expectValuesNear(out, c.values, "first code " + std::to_string(map.codeAt(0)));
    }
}

TEST_F(ZaFrameSolver, LockedSysVarsKeepTheirValues) {
    ZaUnlockedBodyMap map = bodyMapOf(1, kDefaultOrder);
    ZaSysVarLocks locks;
    locks.enabled = true;
    locks.lockedIds = {2, 5};   // TY and RY
    const std::vector<float> pose = {1, 2, 3, 0.3f, -0.4f, 0.5f};
    const ZtCoordSystem desired = localOf(map, frameOf(pose));

    // Locked at the pose's own values: the rest is solved around them.
    ZaFrame out = frameOf({0, 2, 0, 0, -0.4f, 0});
    EXPECT_TRUE(ZaSolveFrame(desired, out, ZaWritableBodyMap(&map, &locks), nullptr,
                             checking(1e-4f), 1e-4f));
    expectValuesNear(out, pose, "locked at the pose");

    // Locked elsewhere: they stay, and the check reports what is missing.
    out = frameOf({0, 7, 0, 0, 0.25f, 0});
    EXPECT_FALSE(ZaSolveFrame(desired, out, ZaWritableBodyMap(&map, &locks), nullptr,
                              checking(), 0.1f));
    EXPECT_EQ(out.value(2), 7.0f);
    EXPECT_EQ(out.value(5), 0.25f);
    EXPECT_NEAR(out.value(1), 1.0f, 1e-5f);
    const std::string messages = messagesOf(ZtGlobalErrorState);
    EXPECT_NE(messages.find("Rotation would be off by "), std::string::npos) << messages;
    EXPECT_NE(messages.find("Translation would be off by 5 inches.\n"
                            "Desired translation: 1,2,3\nActual translation: 1,7,3\n"),
              std::string::npos)
        << messages;
    ZtGlobalErrorState.clear();

    // Disabled locks hold nothing.
    locks.enabled = false;
    EXPECT_TRUE(ZaSolveFrame(desired, out, ZaWritableBodyMap(&map, &locks), nullptr,
                             checking(1e-4f), 1e-4f));
    expectValuesNear(out, pose, "locks disabled");
}

TEST_F(ZaFrameSolver, TranslationCheckIsStrict) {
    // TX locked at 5 and a wish of 1: off by exactly 4 inches.
    ZaUnlockedBodyMap map = bodyMapOf(1, kDefaultOrder);
    ZaSysVarLocks locks;
    locks.enabled = true;
    locks.lockedIds = {1};
    ZtCoordSystem desired;
    desired.setTranslation(ZtPoint(1, 0, 0));
    struct Case {
        float tolerance;
        bool result;
        std::string messages;
    } cases[] = {
        {4.0f, true, ""},
        {4.5f, true, ""},
        {3.9f, false,
         "Translation would be off by 4 inches.\n"
         "Desired translation: 1,0,0\nActual translation: 5,0,0\n"},
    };
    for (const Case& c : cases) {
        ZaFrame out = frameOf({5, 0, 0, 0, 0, 0});
        EXPECT_EQ(ZaSolveFrame(desired, out, ZaWritableBodyMap(&map, &locks), nullptr,
                               checking(), c.tolerance),
                  c.result)
            << c.tolerance;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.tolerance;
        EXPECT_EQ(out.value(1), 5.0f);
        ZtGlobalErrorState.clear();
    }
    // Without a check nothing is measured and the result is true.
    ZaFrame out = frameOf({5, 0, 0, 0, 0, 0});
    EXPECT_TRUE(ZaSolveFrame(desired, out, ZaWritableBodyMap(&map, &locks), nullptr,
                             ZaDefaultSolveOptions, 0.0f));
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

TEST_F(ZaFrameSolver, AMapWithOnlyZRotationKeepsToIt) {
    // Only RZ driven (sysvar 1); sysvar 2 belongs to nobody.
    ZaUnlockedBodyMap map = bodyMapOf(1, {{1, 0}, {2, 0}, {3, 0}, {6, 1}, {5, 0}, {4, 0}});
    ZtCoordSystem aboutZ;
    aboutZ.rotateLocalZ(0.7f);
    ZaFrame out = frameOf({0, 4});
    EXPECT_TRUE(ZaSolveFrame(aboutZ, out, ZaWritableBodyMap(&map, nullptr), nullptr, checking(),
                             0.1f));
    EXPECT_NEAR(out.value(1), 0.7f, 1e-6f);
    EXPECT_EQ(out.value(2), 4.0f);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());

    // A turn about X as well cannot be followed: both rotation messages.
    ZtCoordSystem alsoX = aboutZ;
    alsoX.rotateLocalX(0.5f);
    EXPECT_FALSE(ZaSolveFrame(alsoX, out, ZaWritableBodyMap(&map, nullptr), nullptr, checking(),
                              0.1f));
    EXPECT_NEAR(out.value(1), 0.7f, 1e-6f);
    EXPECT_EQ(out.value(2), 4.0f);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Desired angles = 0.5,0,0.7\nModified angles = 0,0,0.7\n\n"
              "Rotation would be off by 0.5 radians.\n\n");
}

TEST_F(ZaFrameSolver, AnAxisWithoutRotationLosesTheSmallerTurn) {
    // RZ and RY driven, RX not: of the two angle triples of the wish, the
    // one whose X angle is within a quarter turn is kept.
    ZaUnlockedBodyMap map = bodyMapOf(1, {{1, 0}, {2, 0}, {3, 0}, {6, 1}, {5, 2}, {4, 0}});
    struct Case {
        float x;
        float rz, ry;   // expected values
    } cases[] = {
        {1.5f, 0.3f, 0.2f},                // within a quarter turn: kept
        {1.6f, 0.3f + ZtPi, ZtPi - 0.2f},  // just beyond: the other triple
        {-1.6f, 0.3f + ZtPi, ZtPi - 0.2f},
    };
    for (const Case& c : cases) {
        ZtCoordSystem desired;
        desired.rotateLocalZ(0.3f);
        desired.rotateLocalY(0.2f);
        desired.rotateLocalX(c.x);
        ZaFrame out(1, 2);
        // What stays out of reach is the X turn left over: |x| or pi - |x|.
        const float lost = std::fabs(c.x) < ZtPi / 2 ? std::fabs(c.x) : ZtPi - std::fabs(c.x);
        EXPECT_TRUE(ZaSolveFrame(desired, out, ZaWritableBodyMap(&map, nullptr), nullptr,
                                 checking(lost + 1e-3f), 0.1f))
            << c.x;
        EXPECT_NEAR(out.value(1), c.rz, 1e-5f) << c.x;
        EXPECT_NEAR(out.value(2), c.ry, 1e-5f) << c.x;
    }
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
}

TEST_F(ZaFrameSolver, AnglesContinueThePreviousFrame) {
    ZaUnlockedBodyMap map = bodyMapOf(1, kDefaultOrder);
    ZtCoordSystem desired;
    desired.rotateLocalZ(6.1f);   // past a whole turn
    ZaFrame out(1, 6);
    ZaSolveFrame(desired, out, ZaWritableBodyMap(&map, nullptr), nullptr, ZaDefaultSolveOptions,
                 0.1f);
    EXPECT_NEAR(out.value(4), 6.1f - 2 * ZtPi, 1e-5f);
    const ZaFrame previous = frameOf({0, 0, 0, 6.0f, 0, 0});
    ZaSolveFrame(desired, out, ZaWritableBodyMap(&map, nullptr), &previous,
                 ZaDefaultSolveOptions, 0.1f);
    EXPECT_NEAR(out.value(4), 6.1f, 1e-5f);
}

TEST_F(ZaFrameSolver, SettersTouchOnlyActiveTransformsOfTheirKind) {
    // TX on 1, TY undriven, RZ on 2, RX on 3 locked.
    ZaUnlockedBodyMap map = bodyMapOf(1, {{1, 1}, {2, 0}, {6, 2}, {4, 3}});
    ZaSysVarLocks locks;
    locks.enabled = true;
    locks.lockedIds = {3};
    ZaFrame f = frameOf({0, 0, 0});
    ZaSetRotationValues(f, ZaWritableBodyMap(&map, &locks), 1, 2, 3);
    EXPECT_EQ(valuesOf(f), (std::vector<float>{0, 3, 0}));
    const float angles[3] = {4, 5, 6};
    ZaSetRotationValuesFromArray(f, ZaWritableBodyMap(&map, nullptr), angles);
    EXPECT_EQ(valuesOf(f), (std::vector<float>{0, 6, 4}));
    ZaSetTranslationValues(f, ZaWritableBodyMap(&map, &locks), 7, 8, 9);
    EXPECT_EQ(valuesOf(f), (std::vector<float>{7, 6, 4}));
}

// ---------------------------------------------------------------------------
// Motion deltas

TEST_F(ZaFrameSolver, AppliedDeltaIsMeasuredBackUnchanged) {
    // Applying a delta to a base frame and measuring the motion from the
    // base to the result gives the delta back, for every type.
    for (const Transforms* order : {&kDefaultOrder, &kRotationsFirst}) {
        ZaUnlockedBodyMap map = bodyMapOf(1, *order);
        const ZaFrame base = frameOf({1, 2, 3, 0.4f, 0.2f, -0.3f});
        ZtCoordSystem turn;
        turn.rotateLocalX(0.25f);
        turn.rotateLocalZ(-0.1f);
        const ZtMatrix3 D = rotationOf(turn);
        const ZtPoint d(0.5f, -1, 2);
        for (int type : {0, 1, 2}) {
            ZaFrame out(1, 6);
            ZaApplyBodyMotionDelta(out, ZaWritableBodyMap(&map, nullptr), D, d, base, type);
            ZtMatrix3 measuredRotation;
            ZtPoint measuredTranslation;
            ZaBodyMotionDelta(measuredRotation, measuredTranslation, ZaReadOnlyBodyMap(&map), out,
                              base, type);
            const std::string what =
                "type " + std::to_string(type) + ", first code " + std::to_string(map.codeAt(0));
            expectNear(measuredRotation, D, what.c_str(), 2e-5f);
            expectNear(measuredTranslation, d, what.c_str(), 2e-5f);
        }
    }
}

TEST_F(ZaFrameSolver, StoredDeltaReappliedReproducesTheFirstFrame) {
    const Transforms partial = {{1, 1}, {2, 2}, {3, 3}, {6, 4}, {5, 0}, {4, 6}};
    const ZaFrame first = frameOf({1, -2, 0.5f, 0.7f, 0.3f, -0.2f});
    const ZaFrame second = frameOf({-0.5f, 1, 2, -0.4f, 0.1f, 0.6f});
    for (const Transforms* order : {&kDefaultOrder, &kRotationsFirst, &partial}) {
        ZaUnlockedBodyMap map = bodyMapOf(1, *order);
        for (int type : {0, 1, 2}) {
            const std::string what =
                "type " + std::to_string(type) + ", RY on " + std::to_string(map.sysVarIdRY());
            ZaFrame delta(1, 6);
            ZaCopyBodyMotionDelta(delta, ZaWritableBodyMap(&map, nullptr), first, second, type);
            ZaFrame out(1, 6);
            ZaApplyBodyMotionDeltaFrame(out, ZaWritableBodyMap(&map, nullptr), delta, second,
                                        type);
            expectNear(localOf(map, out), localOf(map, first), what.c_str(), 5e-5f);
            // Each driven angle is restored; RY of the partial map stays 0.
            ZtPoint restored, wanted;
            ZaRotationAngles(restored, out, ZaReadOnlyBodyMap(&map));
            ZaRotationAngles(wanted, first, ZaReadOnlyBodyMap(&map));
            expectNear(restored, wanted, what.c_str(), 5e-5f);
        }
    }
}

TEST_F(ZaFrameSolver, PartialMapsStoreAngleDifferences) {
    // RZ and RX driven, RY not: the delta frame holds first minus second.
    ZaUnlockedBodyMap map = bodyMapOf(1, {{1, 1}, {2, 2}, {3, 3}, {6, 4}, {5, 0}, {4, 6}});
    ZaFrame delta(1, 6);
    ZaCopyBodyMotionDelta(delta, ZaWritableBodyMap(&map, nullptr),
                          frameOf({0, 0, 0, 0.7f, 0, -0.2f}), frameOf({0, 0, 0, 0.5f, 0, 0.6f}),
                          1);
    EXPECT_NEAR(delta.value(4), 0.2f, 1e-6f);
    EXPECT_NEAR(delta.value(6), -0.8f, 1e-6f);
}

TEST_F(ZaFrameSolver, DeltaOverATreeReachesMappedDescendants) {
    // 1 -> (2, 3 -> 4); body 3 has no body map. Each map translates along X
    // by sysvar id = body id; body 2's sysvar is locked.
    SkeletonBody root(0, nullptr);
    SkeletonBody b1(1, &root), b2(2, &b1), b3(3, &b1), b4(4, &b3);
    ZaLockableMapping mapping;
    for (int id : {1, 2, 4})
        mapping.addBodyMapCopy(bodyMapOf(id, {{1, id}}));
    mapping.sysVarLocks.lockedIds = {2};
    const ZaFrame delta = frameOf({1, 1, 1, 1});
    const ZaFrame base = frameOf({10, 20, 30, 40});
    struct Case {
        bool descendants;
        std::vector<float> values;
    } cases[] = {
        {false, {11, 0, 0, 0}},
        {true, {11, 0, 0, 41}},
    };
    for (const Case& c : cases) {
        ZaFrame out(1, 4);
        ZaApplyBodyMotionDeltaToTree(out, b1, mapping, delta, base, 1, c.descendants);
        EXPECT_EQ(valuesOf(out), c.values) << c.descendants;
    }
    ZaFrame out(1, 4);
    ZaApplyBodyMotionDeltaToTree(out, b3, mapping, delta, base, 2, false);
    EXPECT_EQ(valuesOf(out), (std::vector<float>{0, 0, 0, 0}));
}

// ---------------------------------------------------------------------------
// Pose transfer

TEST_F(ZaFrameSolver, PoseCopiedAcrossMappingsAndTrees) {
    // Source: bodies 1 -> (2, 3) in the default order on sysvars 1-6, 7-12,
    // 13-18. Target: bodies 5 -> (6, 7) with rotations first on sysvars
    // 101-106 for 5, 111-116 for 6; body 7 has no body map.
    SkeletonBody s1(1, nullptr), s2(2, &s1), s3(3, &s1);
    SkeletonBody t5(5, nullptr), t6(6, &t5), t7(7, &t5);
    auto shifted = [](const Transforms& order, int by) {
        Transforms out = order;
        for (auto& t : out)
            t.second += by;
        return out;
    };
    ZaMapping source;
    for (int i = 0; i < 3; ++i)
        source.addBodyMapCopy(bodyMapOf(i + 1, shifted(kDefaultOrder, 6 * i)));
    ZaLockableMapping target;
    target.addBodyMapCopy(bodyMapOf(5, shifted(kRotationsFirst, 100)));
    target.addBodyMapCopy(bodyMapOf(6, shifted(kRotationsFirst, 110)));

    std::vector<float> values;
    for (int i = 0; i < 18; ++i)
        values.push_back(0.1f * static_cast<float>(i % 6 + 1) * (i < 6 ? 1.0f : -1.0f));
    const ZaFrame sourceFrame = frameOf(values);
    auto localAt = [](const ZaMapping& m, int id, const ZaFrame& f) {
        return localOf(*m.bodyMap(id), f);
    };

    ZaFrame out(1, 120);
    ZaCopyBodyPose(s1, source, sourceFrame, t5, target, out, false);
    expectNear(localAt(target, 5, out), localAt(source, 1, sourceFrame), "body 5", 2e-5f);
    EXPECT_EQ(localAt(target, 6, out), ZtCoordSystem()) << "children are left alone";

    ZaCopyBodyPose(s1, source, sourceFrame, t5, target, out, true);
    expectNear(localAt(target, 6, out), localAt(source, 2, sourceFrame), "body 6", 2e-5f);

    // Locks of the target mapping hold; a body without a map on either side
    // is skipped.
    target.sysVarLocks.lockedIds = {111};
    ZaFrame locked(1, 120);
    locked.setValue(111, 0.75f);
    ZaCopyBodyPose(s2, source, sourceFrame, t6, target, locked, false);
    EXPECT_EQ(locked.value(111), 0.75f);
    ZaCopyBodyPose(s3, source, sourceFrame, t7, target, locked, true);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

TEST_F(ZaFrameSolver, PoseCopiedOntoItsOwnFrameReadsTheOriginal) {
    // Body 1 and its child 2 swap poses within one frame through two maps
    // that read each other's sysvars.
    SkeletonBody s1(1, nullptr), s2(2, &s1);
    SkeletonBody t1(1, nullptr), t2(2, &t1);
    ZaMapping source;
    source.addBodyMapCopy(bodyMapOf(1, {{1, 1}}));
    source.addBodyMapCopy(bodyMapOf(2, {{1, 2}}));
    ZaLockableMapping target;
    target.addBodyMapCopy(bodyMapOf(1, {{1, 2}}));
    target.addBodyMapCopy(bodyMapOf(2, {{1, 1}}));
    ZaFrame f = frameOf({3, 4});
    ZaCopyBodyPose(s1, source, f, t1, target, f, true);
    EXPECT_EQ(valuesOf(f), (std::vector<float>{4, 3}));
}
