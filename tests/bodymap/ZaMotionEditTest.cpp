// Motion editing: blended body maps and interpolated frames (rotations along
// the shorter path, keys reproduced, tags and timecodes), and one body's
// motion given to another through poses, matched sysvars or positional
// pairs, with its structure checks and messages.
#include "bodymap/ZaMotionEdit.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtErrorState.h"
#include "base/ZtEuler.h"
#include "base/ZtMathConstants.h"
#include "base/ZtMatrix3.h"
#include "base/ZtQuaternion.h"
#include "base/ZtTimecode.h"
#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaTagValueList.h"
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

using vtest::arrayOf;
using vtest::bodyMapOf;
using vtest::expectNear;
using vtest::expectValuesNear;
using vtest::frameOf;
using vtest::kDefaultOrder;
using vtest::messagesOf;
using vtest::SkeletonBody;
using vtest::Transforms;
using vtest::valuesOf;

ZtMatrix3 localRotation(const ZaUnlockedBodyMap& map, const ZaFrame& f) {
    ZtMatrix3 r;
    ZaLocalRotation(r, f, ZaReadOnlyBodyMap(&map));
    return r;
}

std::string tagsOf(const ZaFrame& f) {
    return f.tags ? ZaFormatTags(*f.tags, false).chars() : "";
}

class ZaMotionEdit : public vtest::GlobalErrorsCleared {};

}  // namespace

// ---------------------------------------------------------------------------
// Blending and interpolation

TEST_F(ZaMotionEdit, ThreeRotationsBlendAlongTheShorterTurn) {
    ZaUnlockedBodyMap map = bodyMapOf(1, kDefaultOrder);
    // RZ from 3.0 to -3.0: the short way passes through a half turn.
    ZaFrame out(1, 6);
    ZaBlendBodyMap(0.5f, out, frameOf({0, 0, 0, 3.0f, 0, 0}), frameOf({0, 0, 0, -3.0f, 0, 0}),
                   ZaWritableBodyMap(&map, nullptr));
    EXPECT_NEAR(out.value(4), ZtPi, 1e-5f);

    // A turn of 2 about (1, 1, 1): halfway is the turn of 1 about it, which
    // halving the Euler angles does not give.
    const float s = 1.0f / std::sqrt(3.0f);
    ZtMatrix3 whole, half;
    ZtRotationVectorToMatrix3(whole, ZtPoint(s, s, s) * 2.0f);
    ZtRotationVectorToMatrix3(half, ZtPoint(s, s, s));
    float angles[3] = {0, 0, 0};
    const int order[3] = {3, 2, 1};
    ZtMatrix3ToEuler(angles, order, whole);
    const ZaFrame a(1, 6);
    const ZaFrame b = frameOf({0, 0, 0, angles[2], angles[1], angles[0]});
    ZaBlendBodyMap(0.5f, out, a, b, ZaWritableBodyMap(&map, nullptr));
    expectNear(localRotation(map, out), half, "halfway along the turn");
    ZaFrame halfAngles = frameOf({0, 0, 0, angles[2] / 2, angles[1] / 2, angles[0] / 2});
    EXPECT_FALSE(localRotation(map, halfAngles).isNear(half));
}

TEST_F(ZaMotionEdit, FewerRotationsAndTranslationsBlendLinearly) {
    // Only RZ and RX active: angles blend as numbers, the long way if so.
    ZaUnlockedBodyMap map = bodyMapOf(1, {{1, 1}, {2, 0}, {3, 0}, {6, 4}, {5, 0}, {4, 6}});
    ZaFrame out(1, 6);
    ZaBlendBodyMap(0.25f, out, frameOf({2, 0, 0, 3.0f, 0, 1}), frameOf({6, 0, 0, -3.0f, 0, 0}),
                   ZaWritableBodyMap(&map, nullptr));
    expectValuesNear(out, {3, 0, 0, 1.5f, 0, 0.75f}, "linear");

    // A locked translation keeps its value.
    ZaSysVarLocks locks;
    locks.enabled = true;
    locks.lockedIds = {1};
    out = frameOf({9, 0, 0, 0, 0, 0});
    ZaBlendBodyMap(0.25f, out, frameOf({2, 0, 0, 0, 0, 0}), frameOf({6, 0, 0, 0, 0, 0}),
                   ZaWritableBodyMap(&map, &locks));
    EXPECT_EQ(out.value(1), 9.0f);
}

TEST_F(ZaMotionEdit, ScaleAndTypedAttributesBlend) {
    ZaUnlockedBodyMap map = bodyMapOf(7, {{1, 0}});
    map.scaleSysVarIds[0] = 1;
    map.attributes.append(ZaBodyMapAttribute("open", 2, 1));    // on sysvar 2
    map.attributes.append(ZaBodyMapAttribute("glow", 0, 2));    // in a tag
    map.attributes.append(ZaBodyMapAttribute("plain", 3, 0));   // untyped: not blended
    ZaFrame a = frameOf({0.5f, 10, 1});
    ZaFrame b = frameOf({1.5f, 20, 2});
    ZaSetTag(a.tags, "body7.glow", "2");
    ZaFrame out = frameOf({0, 0, 7});
    ZaBlendBodyMap(0.5f, out, a, b, ZaWritableBodyMap(&map, nullptr));
    EXPECT_EQ(valuesOf(out), (std::vector<float>{1, 15, 7}));
    // Only a holds the tagged attribute: its value is taken.
    EXPECT_EQ(tagsOf(out), "body7.glow \"2\"");

    ZaSetTag(b.tags, "body7.glow", "4");
    ZaBlendBodyMap(0.25f, out, a, b, ZaWritableBodyMap(&map, nullptr));
    EXPECT_EQ(tagsOf(out), "body7.glow \"2.5\"");

    // Locked scale and attribute sysvars stay.
    ZaSysVarLocks locks;
    locks.enabled = true;
    locks.lockedIds = {1, 2};
    out = frameOf({0, 0, 0});
    ZaBlendBodyMap(0.5f, out, a, b, ZaWritableBodyMap(&map, &locks));
    EXPECT_EQ(valuesOf(out), (std::vector<float>{0, 0, 0}));
}

TEST_F(ZaMotionEdit, InterpolationReproducesTheKeys) {
    ZaMapping mapping;
    mapping.addBodyMapCopy(bodyMapOf(1, kDefaultOrder));
    const ZaFrame a = frameOf({1, 2, 3, 0.4f, -0.3f, 1.2f, 5}, 4);
    const ZaFrame b = frameOf({-1, 0, 2, -2.5f, 0.6f, -0.2f, 7}, 5);
    for (float t : {0.0f, 1.0f}) {
        ZaFrame out(9, 7);
        out.interpolate(a, b, mapping, false, t);
        expectValuesNear(out, valuesOf(t == 0 ? a : b), "t " + std::to_string(t));
        EXPECT_EQ(out.frameId, 9);
    }
    // In between, the unmapped sysvar blends linearly.
    ZaFrame out(9, 7);
    out.interpolate(a, b, mapping, false, 0.5f);
    EXPECT_FLOAT_EQ(out.value(7), 6.0f);
    EXPECT_FLOAT_EQ(out.value(1), 0.0f);
    // Values past the keys' own keep theirs.
    ZaFrame longer = frameOf({0, 0, 0, 0, 0, 0, 0, 9});
    longer.interpolate(a, b, mapping, false, 0.5f);
    EXPECT_EQ(longer.value(8), 9.0f);
    // The output may be a key.
    ZaFrame self = a;
    self.interpolate(self, b, mapping, false, 1.0f);
    expectValuesNear(self, valuesOf(b), "into a key");
}

TEST_F(ZaMotionEdit, InterpolationTagsAndTimecodes) {
    ZaMapping mapping;
    ZaUnlockedBodyMap map = bodyMapOf(2, {{1, 1}});
    map.attributes.append(ZaBodyMapAttribute("open", 0, 1));
    mapping.addBodyMapCopy(map);
    ZaFrame a = frameOf({0}, 1), b = frameOf({10}, 2);
    ZaSetTag(a.tags, "note", "a");
    ZaSetTag(a.tags, "body2.open", "0");
    ZaSetTag(b.tags, "note", "b");
    ZaSetTag(b.tags, "body2.open", "1");
    a.masterTimecode = ZtPackTimecode(1, 0, 0, 10, 30);
    a.masterFraction = 0.0f;

    struct Case {
        float t;
        bool merge;
        std::string tags;
        bool hasTimecode;
    } cases[] = {
        {0.25f, false, "note \"a\"  body2.open \"0.25\"", true},
        {0.5f, false, "note \"b\"  body2.open \"0.5\"", false},
        {0.5f, true, "own \"x\"  body2.open \"0.5\"  note \"a\"  note2 \"b\"", false},
    };
    for (const Case& c : cases) {
        ZaFrame out(3, 1);
        ZaSetTag(out.tags, "own", "x");
        out.interpolate(a, b, mapping, c.merge, c.t);
        EXPECT_EQ(tagsOf(out), c.tags) << c.t << c.merge;
        EXPECT_EQ(!out.masterTimecode.isEmpty(), c.hasTimecode) << c.t << c.merge;
        EXPECT_FLOAT_EQ(out.value(1), 10 * c.t);
    }

    // Both keys with a master timecode: the result lies between them.
    b.masterTimecode = ZtPackTimecode(1, 0, 0, 11, 30);
    b.masterFraction = 0.0f;
    ZaFrame out(3, 1);
    out.interpolate(a, b, mapping, false, 0.5f);
    ASSERT_FALSE(out.masterTimecode.isEmpty());
    EXPECT_EQ(out.masterTimecode.value(), ZtPackTimecode(1, 0, 0, 10, 30));
    EXPECT_FLOAT_EQ(out.masterFraction, 0.5f);
}

// ---------------------------------------------------------------------------
// Structure checks and pairing

TEST_F(ZaMotionEdit, ChildCountsAndTreeMatching) {
    // Source 1 -> 2 -> 3; target 5 -> 6 (no grandchild).
    SkeletonBody s1(1, nullptr), s2(2, &s1), s3(3, &s2);
    SkeletonBody t5(5, nullptr), t6(6, &t5);
    EXPECT_TRUE(ZaCheckChildCounts(s1, t5, false));
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
    EXPECT_FALSE(ZaCheckChildCounts(s1, t5, true));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "The number of children (1) of body body2 does not match the number of children "
              "(0) of body body6.\n");

    ZaBodyCorrespondence matched;
    EXPECT_TRUE(ZaMatchBodyTrees(matched, t5, s1, false));
    EXPECT_FALSE(ZaMatchBodyTrees(matched, t5, s1, true));
    EXPECT_EQ(matched, (ZaBodyCorrespondence{{1, 5}, {2, 6}}));
    // An id already matched keeps its first target.
    EXPECT_TRUE(ZaMatchBodyTrees(matched, t6, s1, false));
    EXPECT_EQ(matched.at(1), 5);
}

TEST_F(ZaMotionEdit, UsagesOfUnlockedSelectedSysVars) {
    SkeletonBody b1(1, nullptr), b2(2, &b1);
    ZaLockableMapping mapping;
    // Body 1: TX on 1, RZ on 2 (locked), RY = 0.5 + 2 x sysvar 3 - 1 x sysvar 2.
    ZaUnlockedBodyMap map = bodyMapOf(1, {{1, 1}, {6, 2}});
    map.appendCombination(5, arrayOf<int>({3, 2}), arrayOf<float>({2, -1}), 0.5f);
    mapping.addBodyMapCopy(map);
    mapping.addBodyMapCopy(bodyMapOf(2, {{1, 4}, {2, 0}}));
    mapping.sysVarLocks.lockedIds = {2};

    ZaSysVarUsageMap usages;
    ZaCollectSysVarUsages(usages, b1, mapping, true, arrayOf<int>({0, 1, 4, 5}));
    ASSERT_EQ(usages.size(), 3u);
    const ZaSysVarUsage& tx = usages.at(1).at(0);
    EXPECT_EQ(tx.dofType, ZaDofTX);
    EXPECT_EQ(tx.coefficient, 1.0f);
    EXPECT_EQ(tx.bodyId, 1);
    const ZaSysVarUsage& ry = usages.at(3).at(0);
    EXPECT_EQ(ry.dofType, ZaDofRY);
    EXPECT_EQ(ry.coefficient, 2.0f);
    EXPECT_EQ(usages.at(4).at(0).bodyId, 2);

    // Without descendants and with only rotations selected.
    usages.clear();
    ZaCollectSysVarUsages(usages, b1, mapping, false, arrayOf<int>({3, 4, 5}));
    ASSERT_EQ(usages.size(), 1u);
    EXPECT_EQ(usages.count(3), 1u);
}

TEST_F(ZaMotionEdit, PositionalPairingAndItsErrors) {
    SkeletonBody s(1, nullptr), d(5, nullptr);
    SkeletonBody sParent(3, nullptr), sChild(4, &sParent);
    const ZaDofSelection all = arrayOf<int>({0, 1, 2, 3, 4, 5});
    struct Case {
        Transforms source, destination;
        std::vector<int> locked;
        std::string messages;
        std::vector<int> sourceIds;
        std::vector<std::vector<int>> targetIds;
    } cases[] = {
        {{{1, 1}, {6, 2}, {5, 0}}, {{1, 11}, {6, 12}, {5, 13}}, {}, "", {1, 2}, {{11}, {12}}},
        // Two positions fed by one source sysvar: one entry, both targets.
        {{{1, 1}, {2, 1}}, {{1, 11}, {2, 12}}, {}, "", {1}, {{11, 12}}},
        {{{1, 1}}, {{2, 11}}, {}, 
         "The transformation order for source body 'body1' and destination body 'body5' do "
         "not match.\n", {}, {}},
        {{{6, 1}}, {{5, 11}}, {},
         "The transformation order for the source body 'body1' and the destination body "
         "'body5' do not match.\n", {}, {}},
        {{{1, 1}}, {{1, 11}}, {11},
         "The transformation order for source body 'body1' and destination body 'body5' do "
         "not match.\n", {}, {}},
        {{{1, 1}}, {{1, 0}}, {},
         "The destination body 'body5' does not have an x translation.\n", {}, {}},
        {{{5, 1}}, {{5, 0}}, {}, "The destination body 'body5' does not have a y rotation.\n",
         {}, {}},
    };
    for (const Case& c : cases) {
        ZaMapping source;
        source.addBodyMapCopy(bodyMapOf(1, c.source));
        ZaLockableMapping destination;
        destination.addBodyMapCopy(bodyMapOf(5, c.destination));
        destination.sysVarLocks.lockedIds = std::set<int>(c.locked.begin(), c.locked.end());
        ZaSysVarPairs pairs;
        ZaPairSysVarsByPosition(pairs, d, destination, s, source, false, all);
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages);
        EXPECT_EQ(vtest::idsOf(pairs.sourceIds), c.sourceIds) << c.messages;
        ASSERT_EQ(pairs.targetIds.count, static_cast<int>(c.targetIds.size()));
        for (int i = 0; i < pairs.targetIds.count; ++i)
            EXPECT_EQ(vtest::idsOf(pairs.targetIds.items[i]), c.targetIds[size_t(i)]);
        ZtGlobalErrorState.clear();
    }

    // Unselected positions are passed over; a missing map on one side and
    // different numbers of children are errors.
    ZaMapping source;
    source.addBodyMapCopy(bodyMapOf(1, {{1, 1}, {2, 2}}));
    ZaLockableMapping destination;
    destination.addBodyMapCopy(bodyMapOf(5, {{1, 0}, {2, 12}}));
    ZaSysVarPairs pairs;
    ZaPairSysVarsByPosition(pairs, d, destination, s, source, false, arrayOf<int>({1}));
    EXPECT_EQ(vtest::idsOf(pairs.sourceIds), std::vector<int>{2});
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());

    ZaPairSysVarsByPosition(pairs, sParent, destination, s, source, false, all);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Destination body 'body3' has no transformations, but the source body 'body1' "
              "does.\n");
    ZtGlobalErrorState.clear();
    ZaPairSysVarsByPosition(pairs, d, destination, sParent, source, false, all);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Source body 'body3' has no transformations, but the destination body 'body5' "
              "does.\n");
    ZtGlobalErrorState.clear();
    ZaPairSysVarsByPosition(pairs, sParent, destination, s, ZaMapping(), true, all);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Source body 'body1' and destination body 'body3' have a different number of "
              "children.\n");
}

// ---------------------------------------------------------------------------
// Changing the motion of a body

namespace {

// Frames with the given ids, every value of frame id n being n.
ZaMotion numberedMotion(const std::vector<int>& ids, int numSysVars) {
    ZaMotion m;
    for (int id : ids) {
        ZaFrame f(id, numSysVars);
        f.setAllValues(static_cast<float>(id));
        m.appendFrame(f);
    }
    return m;
}

}  // namespace

TEST_F(ZaMotionEdit, FramesArePairedByTheirOffset) {
    SkeletonBody s(1, nullptr), t(5, nullptr);
    ZaMapping source;
    source.addBodyMapCopy(bodyMapOf(1, {{1, 1}}));
    ZaLockableMapping target;
    target.addBodyMapCopy(bodyMapOf(5, {{1, 2}}));
    // Source frames 1-15 without 5; target frames 8-22 all 0.
    std::vector<int> sourceIds = vtest::idRange(1, 15);
    sourceIds.erase(sourceIds.begin() + 4);
    const ZaMotion sourceMotion = numberedMotion(sourceIds, 1);
    ZaMotion targetMotion(2, 0);
    for (int id = 8; id <= 22; ++id)
        targetMotion.appendFrame(ZaFrame(id, 2));

    ZaChangeBodyMotion(t, target, targetMotion, s, source, sourceMotion, 10, 20, 1, false,
                       nullptr, 0, nullptr);
    EXPECT_FALSE(ZtGlobalErrorState.isError()) << messagesOf(ZtGlobalErrorState);
    // Target 10 gets source 1, ..., target 20 source 11; 14 has no partner.
    EXPECT_EQ(vtest::sysVarValuesOf(targetMotion, 2),
              (std::vector<float>{0, 0, 1, 2, 3, 4, 0, 6, 7, 8, 9, 10, 11, 0, 0}));
    EXPECT_EQ(vtest::sysVarValuesOf(targetMotion, 1), std::vector<float>(15, 0.0f));

    // A starting frame that does not exist pairs nothing.
    ZaMotion untouched = targetMotion;
    ZaChangeBodyMotion(t, target, untouched, s, source, sourceMotion, 10, 20, 5, false, nullptr,
                       0, nullptr);
    EXPECT_TRUE(untouched == targetMotion);
}

TEST_F(ZaMotionEdit, PosesCopiedThroughTheSolverAndAsDeltas) {
    // Source TX on 1 and RZ on 2; target RZ on 4, RY on 6, RX on 7, then TX
    // on 3 and TY on 5 along the turned axes.
    SkeletonBody s(1, nullptr), t(5, nullptr);
    ZaMapping source;
    source.addBodyMapCopy(bodyMapOf(1, {{1, 1}, {6, 2}}));
    ZaLockableMapping target;
    target.addBodyMapCopy(bodyMapOf(5, {{6, 4}, {5, 6}, {4, 7}, {1, 3}, {2, 5}}));
    ZaMotion sourceMotion;
    sourceMotion.appendFrame(frameOf({2, ZtPi / 2}, 1));
    ZaMotion targetMotion;
    targetMotion.appendFrame(frameOf({0, 0, 0, 0, 0, 0, 0}, 1));

    ZaChangeBodyMotion(t, target, targetMotion, s, source, sourceMotion, 1, 1, 1, false, nullptr,
                       0, nullptr);
    // The origin (2, 0, 0) lies -2 along the target's turned Y axis.
    expectValuesNear(*targetMotion.frameAt(0), {0, 0, 0, ZtPi / 2, -2, 0, 0}, "pose");

    // As a delta of type 1 on a base motion: the base rotation followed by
    // the copied one, the copied origin added in the parent's axes.
    ZaMotion base;
    base.appendFrame(frameOf({0, 0, 1, 0.5f, 0, 0, 0}, 1));
    ZaChangeBodyMotion(t, target, targetMotion, s, source, sourceMotion, 1, 1, 1, false, &base,
                       1, nullptr);
    // Base origin (cos 0.5, sin 0.5) plus (2, 0), read along the axes
    // turned by 0.5 + pi/2.
    const float x = std::cos(0.5f) + 2, y = std::sin(0.5f);
    const float rz = 0.5f + ZtPi / 2;
    expectValuesNear(*targetMotion.frameAt(0),
                     {0, 0, x * std::cos(rz) + y * std::sin(rz), rz,
                      -x * std::sin(rz) + y * std::cos(rz), 0, 0},
                     "delta", 5e-5f);

    // Locked target sysvars stay.
    target.sysVarLocks.lockedIds = {3};
    targetMotion.frameAt(0)->setAllValues(0);
    targetMotion.frameAt(0)->setValue(3, 7);
    ZaChangeBodyMotion(t, target, targetMotion, s, source, sourceMotion, 1, 1, 1, false, nullptr,
                       0, nullptr);
    expectValuesNear(*targetMotion.frameAt(0), {0, 0, 7, ZtPi / 2, -2, 0, 0}, "locked");
}

TEST_F(ZaMotionEdit, SelectedSysVarsMatchedByUsage) {
    // Source body 1 -> 2, target 5 -> 6.
    SkeletonBody s1(1, nullptr), s2(2, &s1), t5(5, nullptr), t6(6, &t5);
    const ZaMotion sourceMotion = [] {
        ZaMotion m;
        m.appendFrame(frameOf({10, 20, 30, 40, 50}, 1));
        return m;
    }();
    auto run = [&](const ZaMapping& source, const ZaLockableMapping& target,
                   const std::vector<int>& selection, bool descendants) {
        ZaMotion targetMotion;
        targetMotion.appendFrame(frameOf({0, 0, 0, 0, 0, 0, 0, 0}, 1));
        const ZaDofSelection sel = arrayOf(selection);
        ZaChangeBodyMotion(t5, target, targetMotion, s1, source, sourceMotion, 1, 1, 1,
                           descendants, nullptr, 0, &sel);
        return valuesOf(*targetMotion.frameAt(0));
    };

    {
        // TX 1 -> TX 3 and RZ 2 -> RZ 4; the child's TX 5 -> TX 6. Only TX
        // selected.
        ZaMapping source;
        source.addBodyMapCopy(bodyMapOf(1, {{1, 1}, {6, 2}}));
        source.addBodyMapCopy(bodyMapOf(2, {{1, 5}}));
        ZaLockableMapping target;
        target.addBodyMapCopy(bodyMapOf(5, {{1, 3}, {6, 4}}));
        target.addBodyMapCopy(bodyMapOf(6, {{1, 6}}));
        EXPECT_EQ(run(source, target, {0}, false), (std::vector<float>{0, 0, 10, 0, 0, 0, 0, 0}));
        EXPECT_EQ(run(source, target, {0}, true), (std::vector<float>{0, 0, 10, 0, 0, 50, 0, 0}));
        EXPECT_EQ(run(source, target, {0, 5}, false),
                  (std::vector<float>{0, 0, 10, 20, 0, 0, 0, 0}));
    }
    {
        // Source TX = 1 x sysvar 1 + 1 x sysvar 2: both match target TX on
        // 3; the lower id takes it, the other gets nothing.
        ZaMapping source;
        ZaUnlockedBodyMap map = bodyMapOf(1, {});
        map.appendCombination(1, arrayOf<int>({2, 1}), arrayOf<float>({1, 1}), 0);
        source.addBodyMapCopy(map);
        ZaLockableMapping target;
        target.addBodyMapCopy(bodyMapOf(5, {{1, 3}}));
        EXPECT_EQ(run(source, target, {0}, false), (std::vector<float>{0, 0, 10, 0, 0, 0, 0, 0}));
    }
    {
        // Sysvar 1 drives TX and TY of the source. Target TX = sysvar 3 +
        // sysvar 4 (two candidates), TY on 3 (one): 3 is the only fixed
        // target and resolves TX's pair of candidates.
        ZaMapping source;
        source.addBodyMapCopy(bodyMapOf(1, {{1, 1}, {2, 1}}));
        ZaLockableMapping target;
        ZaUnlockedBodyMap map = bodyMapOf(5, {{2, 3}});
        map.appendCombination(1, arrayOf<int>({3, 4}), arrayOf<float>({1, 1}), 0);
        target.addBodyMapCopy(map);
        EXPECT_EQ(run(source, target, {0, 1}, false),
                  (std::vector<float>{0, 0, 10, 0, 0, 0, 0, 0}));
        // Without TY nothing is fixed: no pair, and with only TX selected
        // nothing changes.
        EXPECT_EQ(run(source, target, {0}, false), (std::vector<float>(8, 0.0f)));
    }
    {
        // Coefficients differ: nothing matches. With all six selected the
        // whole pose is copied instead (TX = 2 x sysvar 3 gets 10 / 2).
        ZaMapping source;
        source.addBodyMapCopy(bodyMapOf(1, {{1, 1}}));
        ZaLockableMapping target;
        ZaUnlockedBodyMap map = bodyMapOf(5, {});
        map.appendCombination(1, arrayOf<int>({3}), arrayOf<float>({2}), 0);
        target.addBodyMapCopy(map);
        EXPECT_EQ(run(source, target, {0}, false), (std::vector<float>(8, 0.0f)));
        EXPECT_EQ(run(source, target, {0, 1, 2, 3, 4, 5}, false),
                  (std::vector<float>{0, 0, 5, 0, 0, 0, 0, 0}));
    }
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
}

TEST_F(ZaMotionEdit, MismatchedTreesChangeNoFrame) {
    // Source 1 -> 2 -> 3, target 5 -> 6: the grandchild has no partner.
    SkeletonBody s1(1, nullptr), s2(2, &s1), s3(3, &s2), t5(5, nullptr), t6(6, &t5);
    ZaMapping source;
    source.addBodyMapCopy(bodyMapOf(1, {{1, 1}}));
    ZaLockableMapping target;
    target.addBodyMapCopy(bodyMapOf(5, {{1, 2}}));
    const ZaMotion sourceMotion = numberedMotion({1, 2}, 1);
    const ZaMotion original = numberedMotion({1, 2}, 2);
    const ZaDofSelection all = arrayOf<int>({0, 1, 2, 3, 4, 5});
    struct Case {
        const ZaDofSelection* selection;
        std::string messages;
    } cases[] = {
        {nullptr,
         "The number of children (1) of body body2 does not match the number of children (0) "
         "of body body6.\nUnable to change the motion of body 'body5' and descendants.\n"},
        {&all,
         "Source body 'body2' and destination body 'body6' have a different number of "
         "children.\nUnable to change the motion of body 'body5' and descendants.\n"},
    };
    for (const Case& c : cases) {
        ZaMotion targetMotion = original;
        ZaChangeBodyMotion(t5, target, targetMotion, s1, source, sourceMotion, 1, 2, 1, true,
                           nullptr, 0, c.selection);
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages);
        EXPECT_TRUE(targetMotion == original);
        ZtGlobalErrorState.clear();
    }
    // Without descendants the first level alone counts.
    ZaMotion targetMotion = original;
    ZaChangeBodyMotion(t5, target, targetMotion, s1, source, sourceMotion, 1, 2, 1, false,
                       nullptr, 0, nullptr);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
    EXPECT_EQ(vtest::sysVarValuesOf(targetMotion, 2), (std::vector<float>{1, 2}));
}
