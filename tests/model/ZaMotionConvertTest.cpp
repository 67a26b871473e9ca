// Resampling at other frame rates, the motion check, and conversion between
// two mappings of one skeleton: tables of rates up and down and of pairing
// cases with their messages, refusals of rates that would never end, and
// round trips of a generated humanoid motion through a renumbered mapping.
#include "model/ZaMotionConvert.h"

#include "base/ZtErrorState.h"
#include "base/ZtTimecode.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaTagValueList.h"
#include "model/ZaModel.h"

#include "tests/bodymap/FrameSupport.h"
#include "tests/bodymap/MotionSupport.h"
#include "tests/bodymap/SkeletonSupport.h"
#include "tests/model/HumanoidSkeleton.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using vtest::bodyMapOf;
using vtest::frameOf;
using vtest::idsOf;
using vtest::messagesOf;
using vtest::motionOf;
using vtest::Transforms;

using ZaResample = vtest::GlobalErrorsCleared;
using ZaConvert = vtest::GlobalErrorsCleared;

std::vector<float> valuesOf(const ZaFrame& f) { return vtest::valuesOf(f); }

// The transform at the index of the map becomes a combination of the ids,
// each with coefficient 1.
void setCombination(ZaUnlockedBodyMap& map, int index, int code, const std::vector<int>& ids) {
    // The two lists grow in step, so the entry at one position in the coefficients belongs to the
    // id at the same position.
    ZtDArray<int> sysVarIds;
    ZtDArray<float> coefficients;
    for (int id : ids) {
        sysVarIds.append(id);
        coefficients.append(1.0f);
    }
    // The unique_ptr owns the new transform and frees it when this helper returns; setTransform is
    // only handed a reference to it.
    std::unique_ptr<ZaUnlockedTransform> t(
        ZaMakeCombTransform(code, sysVarIds, coefficients, 0.5f));
    map.setTransform(index, *t);
}

// Each pair is a body id with its transforms. Bodies join the mapping in list order.
ZaLockableMapping mappingOf(const std::vector<std::pair<int, Transforms>>& maps) {
    ZaLockableMapping m;
    for (const auto& map : maps)
        m.addBodyMap(bodyMapOf(map.first, map.second));
    return m;
}

// TX TY TZ RZ RY RX on the given ids.
Transforms sixOf(int tx, int ty, int tz, int rz, int ry, int rx) {
    // Each pair is a transform code and a sysvar id, and an id of 0 leaves that transform
    // undriven. The order counts, since conversion pairs transforms by position: RZ sits at index
    // 3 with code 6, RX at index 5 with code 4.
    return {{1, tx}, {2, ty}, {3, tz}, {6, rz}, {5, ry}, {4, rx}};
}

}  // namespace

// ---------------------------------------------------------------------------
// Resampling

TEST_F(ZaResample, RatesUpAndDown) {
    struct Case {
        float targetRate, sourceRate;
        std::vector<int> sourceIds;
        std::vector<int> ids;
        std::vector<float> taken;  // the source frame behind each target frame
    };
    // A frame's value equals its id here, so the values found in a target tell which source frames
    // were taken.
    const std::vector<int> ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The expected rows fit target id t taking the source frame nearest to t * source / target,
    // with halves going up. From 30 to 24 the step is 1.25: 1.25 gives 1, 2.5 gives 3, 3.75 gives
    // 4, and id 9 would need 11.25, past the last frame. From 30 to 60 the step is 0.5, so 0.5 and
    // 1 both give frame 1.
    const Case cases[] = {
        {30, 60, ten, {1, 2, 3, 4, 5}, {2, 4, 6, 8, 10}},
        {60,
         30,
         ten,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
         {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10}},
        {24, 30, ten, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 3, 4, 5, 6, 8, 9, 10}},
        {30, 24, {1, 2, 3, 4}, {1, 2, 3, 4, 5}, {1, 2, 2, 3, 4}},
        {30, 30, ten, ten, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // A frame the source lacks leaves its target id out.
        {30, 60, {1, 2, 3, 5, 6, 7, 8, 9, 10}, {1, 3, 4, 5}, {2, 6, 8, 10}},
        // A target rate far below the source's: nothing falls inside.
        {1e-9f, 30, ten, {}, {}},
        {30, 60, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // Reads source to target, the reverse of the field order. std::to_string keeps six
        // decimals, so the rate 1e-9 shows up as 0.000000.
        const std::string what =
            std::to_string(c.sourceRate) + " to " + std::to_string(c.targetRate);
        // A fresh target for each row, because resampling adds to the frames a target already
        // holds.
        ZaMotion target;
        // The target rate comes before the source rate. Both are floats, so swapping them would
        // still compile.
        EXPECT_TRUE(ZaResampleMotion(target, motionOf(c.sourceIds), c.targetRate, c.sourceRate))
            << what;
        // The ids show where frames were placed and the values show where they came from; a gap in
        // the source shows up in both lists.
        EXPECT_EQ(idsOf(target), c.ids) << what;
        EXPECT_EQ(vtest::sysVarValuesOf(target), c.taken) << what;
    }
    // An empty source, or a rate that leaves no frame inside the range, counts as success: true is
    // returned, no frames are made and no error is raised.
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
}

TEST_F(ZaResample, CopiesKeepTimecodesAndTagsAndJoinTheTargetsFrames) {
    ZaMotion source;
    for (int id = 1; id <= 4; ++id) {
        ZaFrame f = frameOf({static_cast<float>(id)}, id);
        ZtTimecode tc;
        // Drop-frame counting skips the labels ;00 and ;01 at the start of minute 1. Frame 1799 is
        // therefore 00:00:59;29, frame 1800 is 00:01:00;02, and id 4, at frame 1802, is
        // 00:01:00;04.
        tc.setFromFrames(1798 + id, 30, true);  // around 00:01:00;02, drop frame
        int packed;
        tc.pack(&packed);
        f.masterTimecode = packed;
        f.masterFraction = 0.25f;
        ZaSetTag(f.tags, "take", std::to_string(id).c_str());
        source.appendFrame(f);
    }
    // Going from 60 to 30 turns source frames 2 and 4 into ids 1 and 2. They merge in id order
    // with the 1 and 100 already present, and the repeated id 1 is kept rather than replaced.
    ZaMotion target = motionOf({1, 100});
    ASSERT_TRUE(ZaResampleMotion(target, source, 30, 60));
    EXPECT_EQ(idsOf(target), (std::vector<int>{1, 1, 2, 100}));
    // frameAt counts positions from 0, so this is the third frame, the one with id 2. findFrame
    // below looks up by id instead.
    const ZaFrame& second = *target.frameAt(2);
    EXPECT_EQ(valuesOf(second), std::vector<float>{4});
    EXPECT_EQ(second.masterTimecode.value(), source.findFrame(4)->masterTimecode.value());
    EXPECT_EQ(ZtPackedTimecodeToStr(second.masterTimecode.value(), true, false, -1), "00:01:00;04");
    EXPECT_EQ(second.masterFraction, 0.25f);
    EXPECT_EQ(ZaTagValue(*second.tags, "take"), "4");
}

TEST_F(ZaResample, RatesOfZeroOrBelowAndRatesThatWouldNeverEndAreRefused) {
    // NaN fails every ordered comparison, so a test for "rate <= 0" would let it through, and
    // infinity really is above 0. Both need refusing in their own right, though they share the
    // message for rates of zero or below.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float targetRate, sourceRate;
        const char* message;
    };
    // Messages name the source rate first, while the fields hold the target rate first. In the
    // last row 30 / 3e-8 is about a billion copies per source frame, so ten frames would make
    // about ten billion, far over the limit of 10000000.
    const Case cases[] = {
        {0, 30,
         "Cannot resample a motion from 30 to 0 frames per second: frame rates must be above 0.\n"},
        {30, 0,
         "Cannot resample a motion from 0 to 30 frames per second: frame rates must be above 0.\n"},
        {-24, 30,
         "Cannot resample a motion from 30 to -24 frames per second: frame rates must be above 0.\n"},
        {nan, 30,
         "Cannot resample a motion from 30 to nan frames per second: frame rates must be above 0.\n"},
        {30, inf,
         "Cannot resample a motion from inf to 30 frames per second: frame rates must be above 0.\n"},
        // A source rate far below the target's: every source frame would be
        // repeated a billion times.
        {30, 3e-8f,
         "Resampling a motion of 10 frames from 3e-08 to 30 frames per second would make "
         "more than 10000000 frames.\n"},
    };
    for (const Case& c : cases) {
        // Messages pile up in the global state, and the comparison below is exact, so each row has
        // to start from none.
        ZtGlobalErrorState.clear();
        ZaMotion target;
        EXPECT_FALSE(ZaResampleMotion(target, motionOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                                      c.targetRate, c.sourceRate));
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.message);
        // A refused call leaves the target without frames, not partly filled.
        EXPECT_EQ(target.numFrames(), 0);
    }
}

// ---------------------------------------------------------------------------
// The motion check

TEST_F(ZaConvert, ABodyHasMotionWhenOneOfItsSysvarsChanges) {
    // Body 1 is driven by sysvar 1 on RZ and sysvar 2 on RY. Body 2 has the same six transforms
    // but none of them is driven.
    ZaLockableMapping mapping =
        mappingOf({{1, sixOf(0, 0, 0, 1, 2, 0)}, {2, sixOf(0, 0, 0, 0, 0, 0)}});
    // Body 3 starts undriven. Its RZ, at index 3, then becomes a combination of sysvar 4, the only
    // thing that can make this body move.
    ZaUnlockedBodyMap comb = bodyMapOf(3, sixOf(0, 0, 0, 0, 0, 0));
    setCombination(comb, 3, 6, {4});
    mapping.addBodyMap(comb);

    ZaMotion still, moving, empty;
    still.appendFrame(frameOf({1, 2, 3, 4}, 1));
    still.appendFrame(frameOf({1, 2, 5, 4}, 2));  // sysvar 3 drives nothing here
    // The third frame goes to the copy alone, so still keeps its two frames. It changes sysvar 2
    // from 2 to 2.5 and sysvar 4 from 4 to 4.5, which moves bodies 1 and 3; sysvar 1 stays at 1
    // throughout.
    moving = still;
    moving.appendFrame(frameOf({1, 2.5f, 3, 4.5f}, 3));
    struct Case {
        int bodyId;
        // A reference, so the motions must outlive the table.
        const ZaMotion& motion;
        bool expected;
    };
    // A motion without frames and a body id the mapping lacks, such as 9 or -1, both give false.
    const Case cases[] = {
        {1, still, false},  {1, moving, true},  {1, empty, false},
        {2, moving, false},  // a map that uses no sysvars
        {3, moving, true},   // a combination's term
        {3, still, false},  {9, moving, false}, {-1, moving, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZaBodyHasMotion(c.bodyId, mapping, c.motion), c.expected) << c.bodyId;
}

// ---------------------------------------------------------------------------
// Conversion

TEST_F(ZaConvert, PairingCases) {
    // Transforms pair within the same body id and by position. Every driven, unlocked target
    // transform needs a driven, unlocked source transform of the same kind, or the whole
    // conversion is refused; target transforms that are locked or undriven ask for nothing.
    struct Case {
        const char* what;
        std::vector<std::pair<int, Transforms>> source, target;
        std::vector<int> sourceLocks, targetLocks;
        // Entry k - 1 is target sysvar k, and one that nothing feeds stays 0. Several sources for
        // one target are averaged: sysvar 1 (10) and sysvar 3 (30) both feed target sysvar 1,
        // giving 20. In the renumbered row TX moves from sysvar 1 to 6, so its 10 comes last.
        std::vector<float> expected;  // the converted frame, or empty for an error
        // The full text in order: first the body at fault, then the mapping, then the conversion.
        const char* messages;
    };
    // The source frame: sysvar k holds 10 k.
    const Case cases[] = {
        {"same layout",
         {{1, sixOf(1, 2, 3, 4, 5, 6)}},
         {{1, sixOf(1, 2, 3, 4, 5, 6)}},
         {},
         {},
         {10, 20, 30, 40, 50, 60},
         ""},
        {"renumbered",
         {{1, sixOf(1, 2, 3, 4, 5, 6)}},
         {{1, sixOf(6, 5, 4, 3, 2, 1)}},
         {},
         {},
         {60, 50, 40, 30, 20, 10},
         ""},
        {"one source id feeds two targets",
         {{1, sixOf(1, 2, 3, 4, 5, 6)}, {2, sixOf(1, 0, 0, 0, 0, 0)}},
         {{1, sixOf(1, 2, 3, 4, 5, 6)}, {2, sixOf(7, 0, 0, 0, 0, 0)}},
         {},
         {},
         {10, 20, 30, 40, 50, 60, 10},
         ""},
        {"two source ids feed one target",
         {{1, sixOf(1, 2, 3, 4, 5, 6)}, {2, sixOf(3, 0, 0, 0, 0, 0)}},
         {{1, sixOf(1, 2, 3, 4, 5, 6)}, {2, sixOf(1, 0, 0, 0, 0, 0)}},
         {},
         {},
         {20, 20, 30, 40, 50, 60},
         ""},
        {"a locked target sysvar is skipped",
         {{1, sixOf(1, 2, 3, 0, 5, 6)}},
         {{1, sixOf(1, 2, 3, 4, 5, 6)}},
         {},
         {4},
         {10, 20, 30, 0, 50, 60},
         ""},
        {"an undriven target transform is skipped",
         {{1, sixOf(0, 2, 3, 4, 5, 6)}},
         {{1, sixOf(0, 2, 3, 4, 5, 6)}},
         {},
         {},
         {0, 20, 30, 40, 50, 60},
         ""},
        {"a locked source sysvar cannot feed",
         {{1, sixOf(1, 2, 3, 4, 5, 6)}},
         {{1, sixOf(1, 2, 3, 4, 5, 6)}},
         {2},
         {},
         {},
         "The body maps for body 1 do not match.\nBody mappings are incompatible.\n"
         "Unable to convert motion.\n"},
        {"an undriven source transform cannot feed",
         {{1, sixOf(1, 2, 0, 4, 5, 6)}},
         {{1, sixOf(1, 2, 3, 4, 5, 6)}},
         {},
         {},
         {},
         "The body maps for body 1 do not match.\nBody mappings are incompatible.\n"
         "Unable to convert motion.\n"},
        {"a rotation cannot feed a translation",
         {{1, {{6, 1}, {2, 2}, {3, 3}, {1, 4}, {5, 5}, {4, 6}}}},
         {{1, sixOf(1, 2, 3, 4, 5, 6)}},
         {},
         {},
         {},
         "The body maps for body 1 do not match.\nBody mappings are incompatible.\n"
         "Unable to convert motion.\n"},
        {"a body the source does not map",
         {{1, sixOf(1, 2, 3, 4, 5, 6)}},
         {{1, sixOf(1, 2, 3, 4, 5, 6)}, {2, sixOf(0, 0, 0, 7, 0, 0)}},
         {},
         {},
         {},
         "Could not find mapping for body id 2.\nBody mappings are incompatible.\n"
         "Unable to convert motion.\n"},
        // Axes are not compared: transforms pair by position.
        {"axes by position",
         {{1, {{2, 1}, {1, 2}, {3, 3}, {6, 4}, {5, 5}, {4, 6}}}},
         {{1, sixOf(1, 2, 3, 4, 5, 6)}},
         {},
         {},
         {10, 20, 30, 40, 50, 60},
         ""},
    };
    ZaMotion source;
    // Frame id 5 differs from the frame's position, so the check below shows that the id is
    // carried over and not counted afresh.
    source.appendFrame(frameOf({10, 20, 30, 40, 50, 60}, 5));
    for (const Case& c : cases) {
        ZtGlobalErrorState.clear();
        ZaLockableMapping from = mappingOf(c.source), to = mappingOf(c.target);
        for (int id : c.sourceLocks)
            from.sysVarLocks.lockedIds.insert(id);
        for (int id : c.targetLocks)
            to.sysVarLocks.lockedIds.insert(id);
        // Locking is switched on for both sides in every row; rows without locks run with empty
        // sets.
        from.sysVarLocks.enabled = to.sysVarLocks.enabled = true;
        ZaMotion target;
        ZaConvertMotion(target, source, from, to);
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.what;
        // An empty list marks a refusal, which must leave no frames. The continue keeps the checks
        // below from reading a frame that is not there.
        if (c.expected.empty()) {
            EXPECT_EQ(target.numFrames(), 0) << c.what;
            continue;
        }
        // An ASSERT, because the next lines dereference frame 0. A failure ends the whole test, so
        // later rows do not run.
        ASSERT_EQ(target.numFrames(), 1) << c.what;
        EXPECT_EQ(target.frameAt(0)->frameId, 5) << c.what;
        EXPECT_EQ(valuesOf(*target.frameAt(0)), c.expected) << c.what;
    }
}

TEST_F(ZaConvert, ACombinationOnTheTargetSideIsNeverPaired) {
    ZaLockableMapping from = mappingOf({{1, sixOf(1, 2, 3, 4, 5, 6)}});
    // RX is left undriven here and replaced below, at index 5, by a combination of sysvars 6 and
    // 7.
    ZaLockableMapping to = mappingOf({{1, sixOf(1, 2, 3, 4, 5, 0)}});
    setCombination(*to.bodyMap(1), 5, 4, {6, 7});
    // The body map was changed after it had joined the mapping, so the sysvar count is taken again
    // to cover ids 6 and 7.
    to.recountSysVars();
    ZaMotion source;
    source.appendFrame(frameOf({10, 20, 30, 40, 50, 60}, 1));
    ZaMotion target;
    ZaConvertMotion(target, source, from, to);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
    ASSERT_EQ(target.numFrames(), 1);
    // The source's RX value 60 goes nowhere. Sysvars 6 and 7 still have their places in the frame,
    // at 0, and the unpaired transform is no error.
    EXPECT_EQ(valuesOf(*target.frameAt(0)), (std::vector<float>{10, 20, 30, 40, 50, 0, 0}));
}

// An error that an earlier, unrelated step left in the global state used to
// make two matching mappings "incompatible".
TEST_F(ZaConvert, AnErrorLeftFromBeforeDoesNotStopTheConversion) {
    ZaLockableMapping mapping = mappingOf({{1, sixOf(1, 2, 3, 4, 5, 6)}});
    ZtError("Earlier trouble.");
    ZaMotion source = motionOf({1, 2});
    ZaMotion target;
    ZaConvertMotion(target, source, mapping, mapping);
    // The conversion neither clears the earlier message nor adds one of its own.
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Earlier trouble.\n");
    EXPECT_EQ(target.numFrames(), source.numFrames());
}

TEST_F(ZaConvert, ATargetSysvarPastAStaleCountIsKept) {
    // The count was set by hand below the ids in use: the frames still hold
    // every id the pairs feed instead of losing the high ones.
    ZaLockableMapping from = mappingOf({{1, sixOf(1, 2, 3, 4, 5, 6)}});
    ZaLockableMapping to = mappingOf({{1, sixOf(1, 2, 3, 4, 5, 9)}});
    // The count now says 2 while the ids in use reach 9.
    to.numSysVars = 2;
    ZaMotion source;
    source.appendFrame(frameOf({10, 20, 30, 40, 50, 60}, 1));
    ZaMotion target;
    ZaConvertMotion(target, source, from, to);
    ASSERT_EQ(target.numFrames(), 1);
    // RX feeds sysvar 9, so the frame grows to nine values. Sysvars 6 to 8 are fed by nothing and
    // hold 0.
    EXPECT_EQ(valuesOf(*target.frameAt(0)), (std::vector<float>{10, 20, 30, 40, 50, 0, 0, 0, 60}));
}

TEST_F(ZaConvert, HumanoidMotionRoundTripsThroughARenumberedMapping) {
    ZaModel model;
    vtest::buildHumanoid(model);
    ZaLockableMapping plain, reversed;
    vtest::humanoidMapping(plain, model);
    // Holds the ids from the highest down to 1, so sysvar k of the plain mapping becomes
    // kHumanoidSysVars + 1 - k in the reversed one.
    std::vector<int> permutation;
    for (int k = vtest::kHumanoidSysVars; k >= 1; --k)
        permutation.push_back(k);
    vtest::humanoidMapping(reversed, model, permutation);
    // Both counts are settled first, because the loops below reach every sysvar up to
    // kHumanoidSysVars on either side.
    ASSERT_EQ(plain.numSysVars, vtest::kHumanoidSysVars);
    ASSERT_EQ(reversed.numSysVars, vtest::kHumanoidSysVars);

    ZaMotion motion = vtest::humanoidMotion(40, 11);
    for (int i = 0; i < motion.numFrames(); ++i) {
        // A reference into the motion, so the timecode and tag set below become part of what the
        // round trip must bring back.
        ZaFrame& f = *motion.frameAt(i);
        ZtTimecode tc;
        // Forty frames from 1790 to 1829 run across the minute mark at 1800, where drop-frame
        // labels jump by two.
        tc.setFromFrames(1790 + i, 30, true);
        int packed;
        tc.pack(&packed);
        f.masterTimecode = packed;
        ZaSetTag(f.tags, "pass", "1");
    }

    ZaMotion converted, back, same;
    ZaConvertMotion(converted, motion, plain, reversed);
    ASSERT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
    ASSERT_EQ(converted.numFrames(), motion.numFrames());
    // Exact equality holds because each target sysvar has a single source here and nothing is
    // averaged.
    for (int i = 0; i < motion.numFrames(); ++i)
        for (int k = 1; k <= vtest::kHumanoidSysVars; ++k)
            ASSERT_EQ(converted.frameAt(i)->value(vtest::kHumanoidSysVars + 1 - k),
                      motion.frameAt(i)->value(k));
    // Converting back with the mappings swapped undoes the renumbering.
    ZaConvertMotion(back, converted, reversed, plain);
    EXPECT_TRUE(back == motion) << "the round trip gives the motion back";
    // Tags are looked at on their own, on one frame in the middle of the motion.
    EXPECT_EQ(ZaTagValue(*back.frameAt(3)->tags, "pass"), "1");
    ZaConvertMotion(same, motion, plain, plain);
    EXPECT_TRUE(same == motion) << "identical mappings reproduce the motion";
    // Covers the last two conversions; the first was checked before its frames were read.
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
}
