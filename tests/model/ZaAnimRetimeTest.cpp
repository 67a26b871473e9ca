// Retiming a motion: tables of stretches slowed down and sped up, with the
// frames around them copied and renumbered; fractional counts; easing by
// speeds; the callback that cancels; timecodes across a drop-frame minute;
// rotations blended as rotations; and the refusals, which leave the target
// empty.
#include "model/ZaAnim.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtErrorState.h"
#include "base/ZtTimecode.h"
#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaTagValueList.h"
#include "bodymap/ZtInterpCurve.h"

#include "tests/bodymap/FrameSupport.h"
#include "tests/bodymap/MotionSupport.h"
#include "tests/bodymap/SkeletonSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using vtest::idRange;
using vtest::idsOf;
using vtest::messagesOf;
using vtest::motionOf;
using vtest::sysVarValuesOf;

using ZaAnimRetime = vtest::GlobalErrorsCleared;

// The size is asserted first because the loop indexes both vectors by the positions of actual. A
// failed ASSERT returns from this helper only, so the calling test goes on. With the default
// tolerance of 0 the values must match exactly, which suits positions such as 1 or 3.5 that a
// float holds without rounding.
void expectValues(const ZaMotion& m, const std::vector<float>& expected, const std::string& what,
                  float tolerance = 0) {
    // Each source frame holds its own id as its single value.
    std::vector<float> actual = sysVarValuesOf(m);
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " frame " << i;
}

// One motion to retime with all that the call needs. The animation points at the source and the
// mapping beside it, so those are declared first and destroyed after it, and a copy of this struct
// would still point into the original. The mapping gets no body maps, so the tests that use it
// expect values blended linearly.
struct Retimed {
    ZaMotion source;
    ZaLockableMapping mapping;
    ZaAnim anim;
    ZaMotion target;

    explicit Retimed(const std::vector<int>& ids) : source(motionOf(ids)) {
        anim.motion = &source;
        anim.setMapping(&mapping);
    }
};

// The stretch start..end includes both ends, and count is the number of frames it becomes. The ids
// and values run in parallel, one entry for each frame expected in the target, copied frames
// included.
struct RetimeCase {
    int start, end, count;
    std::vector<int> sourceIds;
    std::vector<int> ids;
    std::vector<float> values;  // source positions
};

}  // namespace

// With a count of 2 or more, generated frames lie (end - start) / (count - 1) apart: 3..7 into 9
// steps by 4 / 8 = 0.5, and into 3 by 2, giving 3, 5, 7. A count of 2 keeps just the ends, 1 takes
// the midpoint 5 and 0 drops the stretch. The frames after it are renumbered to follow on: five
// frames made nine turn id 8 into 12.
TEST_F(ZaAnimRetime, StretchesSlowedDownAndSpedUp) {
    const std::vector<int> ten = idRange(1, 10);
    const RetimeCase cases[] = {
        // Twice as slow: in-between frames at half steps; the end frame and
        // the rest follow.
        {3, 7, 9, ten, idRange(1, 14), {1, 2, 3, 3.5f, 4, 4.5f, 5, 5.5f, 6, 6.5f, 7, 8, 9, 10}},
        {3, 7, 5, ten, idRange(1, 10), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // Faster: one frame at the midpoint, the rest moves up.
        {3, 7, 3, ten, idRange(1, 8), {1, 2, 3, 5, 7, 8, 9, 10}},
        {2, 10, 5, ten, idRange(1, 6), {1, 2, 4, 6, 8, 10}},
        {3, 7, 2, ten, idRange(1, 7), {1, 2, 3, 7, 8, 9, 10}},
        {3, 7, 1, ten, idRange(1, 6), {1, 2, 5, 8, 9, 10}},
        {3, 7, 0, ten, idRange(1, 5), {1, 2, 8, 9, 10}},
        // The last frames: nothing after the end.
        {7, 10, 7, ten, idRange(1, 13), {1, 2, 3, 4, 5, 6, 7, 7.5f, 8, 8.5f, 9, 9.5f, 10}},
        {7, 10, 0, ten, idRange(1, 6), {1, 2, 3, 4, 5, 6}},
        // Gaps before and after the stretch keep their widths.
        {3,
         7,
         9,
         {1, 3, 4, 5, 6, 7, 9, 12},
         {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 16},
         {1, 3, 3.5f, 4, 4.5f, 5, 5.5f, 6, 6.5f, 7, 9, 12}},
        {3, 7, 1, {1, 3, 4, 5, 6, 7, 9, 12}, {1, 3, 4, 7}, {1, 5, 9, 12}},
        // A stretch of one frame made three.
        {4, 4, 3, ten, idRange(1, 12), {1, 2, 3, 4, 4, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const RetimeCase& c : cases) {
        const std::string what = std::to_string(c.start) + ".." + std::to_string(c.end) + " into " +
                                 std::to_string(c.count);
        // A fresh target is needed for each case, as retime refuses one that already holds frames.
        Retimed r(c.sourceIds);
        EXPECT_TRUE(r.anim.retime(c.start, c.end, c.count, r.target, nullptr, nullptr, nullptr))
            << what;
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << what << messagesOf(ZtGlobalErrorState);
        EXPECT_EQ(idsOf(r.target), c.ids) << what;
        expectValues(r.target, c.values, what, 1e-6f);
    }
}

// The step is 4 / (count - 1) source frames: for 3.5 it is 1.6, giving 3, 4.6 and 6.2, while the
// next, 7.8, would lie past the end at 7. Frame 8 then takes the next free id, 6. A count of 1
// differs from retime: it keeps the start frame 3, not the midpoint 5.
TEST_F(ZaAnimRetime, FractionalCounts) {
    struct Case {
        float count;
        std::vector<int> ids;
        std::vector<float> values;
    };
    const Case cases[] = {
        // A whole count gives what retime gives.
        {9, idRange(1, 14), {1, 2, 3, 3.5f, 4, 4.5f, 5, 5.5f, 6, 6.5f, 7, 8, 9, 10}},
        // 2.5 steps: positions at 0.4 and 0.8 of the stretch, the end frame
        // itself is not reached; the rest follows from 3 + 3.5 - 1 = 5.
        {3.5f, idRange(1, 8), {1, 2, 3, 4.6f, 6.2f, 8, 9, 10}},
        {1, idRange(1, 6), {1, 2, 3, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        const std::string what = "count " + std::to_string(c.count);
        Retimed r(idRange(1, 10));
        EXPECT_TRUE(r.anim.retimeLinear(3, 7, r.target, nullptr, nullptr, nullptr, c.count))
            << what;
        EXPECT_EQ(idsOf(r.target), c.ids) << what;
        // Steps of 1.6 have no exact float form, so the tolerance is wider than for the half steps
        // of retime.
        expectValues(r.target, c.values, what, 1e-5f);
    }
}

TEST_F(ZaAnimRetime, AWeightCurveMovesTheInBetweenFrames) {
    // Weights 1 - s: the samples 1, 0.75, 0 give 0, 0.25 at t = 0.5, 1.
    ZtDArray<float> samples;
    for (float s : {1.0f, 0.75f, 0.0f})
        samples.append(s);
    ZtInterpFloatArrayCurve curve(samples);
    Retimed r(idRange(1, 10));
    // The curve gives the weight of the start frame. Into 3 frames the one in between is at t =
    // 0.5, where the weight is 0.75, so it lies 0.25 of the way along: 3 + 0.25 * 4 = 4 instead of
    // 5.
    ASSERT_TRUE(r.anim.retime(3, 7, 3, r.target, &curve, nullptr, nullptr));
    expectValues(r.target, {1, 2, 3, 4, 7, 8, 9, 10}, "eased midpoint");

    // Weights outside 0..1 are held to the stretch instead of reading
    // frames outside it.
    for (float s : {2.0f, -1.0f}) {
        ZtDArray<float> wild;
        wild.append(s);
        wild.append(s);
        ZtInterpFloatArrayCurve out(wild);
        Retimed w(idRange(3, 7));
        ASSERT_TRUE(w.anim.retime(3, 7, 4, w.target, &out, nullptr, nullptr));
        const float held = s > 1 ? 3 : 7;
        expectValues(w.target, {3, held, held, 7}, "weight " + std::to_string(1 - s));
    }
}

TEST_F(ZaAnimRetime, SpeedsGiveTheFrameCountAndTheEasing) {
    struct CountCase {
        int start, end;
        float startSpeed, endSpeed;
        int count;
    };
    // The count is the distance divided by the mean speed, plus one for the start frame: 0..10 at
    // speed 2 gives 10 / 2 + 1 = 6, and speeds 0 and 2 have the mean 1 and give 11. At speed 4 the
    // result 3.5 becomes 4. A stretch of one frame has distance 0 and gives 1.
    const CountCase counts[] = {
        {0, 10, 1, 1, 11}, {0, 10, 2, 2, 6}, {0, 10, 0.5f, 1.5f, 11},
        {0, 10, 0, 2, 11}, {5, 5, 1, 1, 1},  {0, 10, 4, 4, 4},
    };
    for (const CountCase& c : counts)
        EXPECT_EQ(ZaRetimeFrameCount(c.start, c.end, c.startSpeed, c.endSpeed), c.count)
            << c.start << ".." << c.end << " at " << c.startSpeed << ", " << c.endSpeed;

    // Equal speeds of D / d make a straight line: the frames of retime
    // without a curve, up to the rounding of the samples.
    Retimed plain(idRange(1, 10)), eased(idRange(1, 10));
    ASSERT_TRUE(plain.anim.retime(3, 7, 9, plain.target, nullptr, nullptr, nullptr));
    // Here D is 4 source frames and d is 8 steps, hence the speed 0.5 at both ends.
    ASSERT_TRUE(eased.anim.retimeWithSpeeds(3, 7, 9, eased.target, nullptr, 0.5f, 0.5f, nullptr));
    EXPECT_EQ(idsOf(eased.target), idsOf(plain.target));
    expectValues(eased.target, sysVarValuesOf(plain.target), "straight line", 1e-4f);

    // Easing in from rest: the cubic from 0 to D over d frames with slopes
    // 0 and 2; for D = 8 over d = 8 frames it is x^2 / 8.
    Retimed in(idRange(1, 20));
    // No count is passed: the speeds 0 and 2 have the mean 1, so the 9 frames of 2..10 become 9
    // again and the ids stay 1..20.
    ASSERT_TRUE(in.anim.retimeBySpeeds(2, 10, in.target, nullptr, nullptr, 0.0f, 2.0f));
    const float D = 8, d = ZaRetimeFrameCount(2, 10, 0, 2) - 1;
    ASSERT_EQ(d, 8);
    // E and F are the cubic's upper coefficients, both over d, chosen so that it reaches D at x =
    // d with slope 2 there. With D / d = 1 they come to E = 0 and F = 1, which leaves x * x / 8:
    // at x = 4 the position is 2 + 2 = 4.
    const float E = (-2 * D / d + 0 + 2) / d, F = 3 * D / d - 0 - 2;
    std::vector<float> expected = {1, 2};
    // Only the frames strictly inside the stretch need the cubic. Its start, 2, is already in the
    // list, and the end frame 10 is added with the copied rest below.
    for (int i = 1; i <= 7; ++i) {
        const float x = static_cast<float>(i);
        expected.push_back(2 + ((x * E + F) * x / d + 0) * x);
    }
    for (int id = 10; id <= 20; ++id)
        expected.push_back(static_cast<float>(id));
    EXPECT_EQ(idsOf(in.target), idRange(1, 20));
    expectValues(in.target, expected, "ease in", 5e-3f);
    // Speed 0 at the start: the first step is the smallest.
    EXPECT_LT(in.target.frameAt(2)->value(1) - 2,
              in.target.frameAt(9)->value(1) - in.target.frameAt(8)->value(1));

    // Count 1: no curve; the frame halfway.
    Retimed one(idRange(1, 10));
    ASSERT_TRUE(one.anim.retimeWithSpeeds(3, 7, 1, one.target, nullptr, 0.0f, 9.0f, nullptr));
    expectValues(one.target, {1, 2, 5, 8, 9, 10}, "count 1");
}

TEST_F(ZaAnimRetime, TheCallbackSeesEachGeneratedIdAndMayStop) {
    // The state the callback works on, reached through the data pointer because the lambda
    // captures nothing. The anim and target must be set before the call, as they are compared with
    // what the callback receives. The default stopAt of -1 matches none of the generated ids, so
    // the run goes to its end.
    struct Seen {
        std::vector<int> ids;
        int stopAt = -1;
        ZaAnim* anim = nullptr;
        ZaMotion* target = nullptr;
    };
    auto callback = [](ZaAnim& anim, ZaMotion& target, void* data, int id) {
        Seen& seen = *static_cast<Seen*>(data);
        EXPECT_EQ(&anim, seen.anim);
        EXPECT_EQ(&target, seen.target);
        seen.ids.push_back(id);
        return id != seen.stopAt;
    };
    Retimed r(idRange(1, 10));
    Seen seen;
    seen.anim = &r.anim;
    seen.target = &r.target;
    ASSERT_TRUE(r.anim.retime(3, 7, 6, r.target, nullptr, callback, &seen));
    // Five frames made six get the ids 3 to 8. The callback is asked about the in-between ones
    // only: not the start 3, the end 8 or the frames copied around the stretch.
    EXPECT_EQ(seen.ids, (std::vector<int>{4, 5, 6, 7}));

    // Stopped at the first generated id: the frames up to the start stay.
    Retimed s(idRange(1, 10));
    Seen stop;
    stop.anim = &s.anim;
    stop.target = &s.target;
    stop.stopAt = 4;
    // A stop by the callback returns false like a refusal, but it leaves no message and keeps the
    // frames made so far. The frame of the id that was turned down is not among them.
    EXPECT_FALSE(s.anim.retime(3, 7, 6, s.target, nullptr, callback, &stop));
    EXPECT_EQ(idsOf(s.target), idRange(1, 3));
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());

    Retimed l(idRange(1, 10));
    Seen later;
    later.anim = &l.anim;
    later.target = &l.target;
    later.stopAt = 6;
    EXPECT_FALSE(l.anim.retimeLinear(3, 7, l.target, nullptr, callback, &later, 5.0f));
    EXPECT_EQ(idsOf(l.target), idRange(1, 5));
}

TEST_F(ZaAnimRetime, AStoredPositionCopiesItsFrameWithTags) {
    Retimed r(idRange(1, 10));
    ZaSetTag(r.source.findFrame(5)->tags, "note", "mid");
    // Into 3 frames the middle one falls exactly on source frame 5. It gets the new id 4 but keeps
    // the value and the tags of the stored frame.
    ASSERT_TRUE(r.anim.retime(3, 7, 3, r.target, nullptr, nullptr, nullptr));
    const ZaFrame* mid = r.target.findFrame(4);
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->value(1), 5.0f);
    ASSERT_NE(mid->tags, nullptr);
    EXPECT_EQ(ZaTagValue(*mid->tags, "note"), "mid");
}

TEST_F(ZaAnimRetime, TimecodesAcrossADropFrameMinute) {
    // 29.97 drop frame: 00:01:00;00 and ;01 do not exist.
    const char* codes[] = {"00:00:59;28", "00:00:59;29", "00:01:00;02", "00:01:00;03"};
    ZaMotion source;
    for (int i = 0; i < 4; ++i) {
        ZaFrame f = vtest::frameOf({static_cast<float>(i + 1)}, i + 1);
        int packed = 0;
        float fraction = 0;
        bool dropFrame = false;
        ASSERT_TRUE(ZtParsePackedTimecode(codes[i], &packed, &fraction, &dropFrame, true));
        ASSERT_TRUE(dropFrame);
        f.masterTimecode = packed;
        source.appendFrame(f);
    }
    ZaAnim anim;
    anim.motion = &source;
    struct Case {
        int count;
        std::vector<std::string> codes;
    };
    // The fraction counts real frames, not timecode numbers. Into 3 frames the step is 3 / 2 =
    // 1.5, so the middle one is at 2.5, halfway from 59;29 to 01:00;02. These are neighbours in
    // time, hence 59;29 and a half.
    const Case cases[] = {
        // Twice as slow: the in-between frames are half a frame past the
        // one before, also across the dropped numbers.
        {7,
         {"00:00:59;28.0000", "00:00:59;28.5000", "00:00:59;29.0000", "00:00:59;29.5000",
          "00:01:00;02.0000", "00:01:00;02.5000", "00:01:00;03.0000"}},
        // Three times as fast: the frame at position 2.5.
        {3, {"00:00:59;28.0000", "00:00:59;29.5000", "00:01:00;03.0000"}},
    };
    for (const Case& c : cases) {
        ZaMotion target;
        ASSERT_TRUE(anim.retime(1, 4, c.count, target, nullptr, nullptr, nullptr));
        std::vector<std::string> actual;
        for (int i = 0; i < target.numFrames(); ++i) {
            const ZaFrame& f = *target.frameAt(i);
            // The value is read just below, so a frame without a timecode has to end the test
            // here.
            ASSERT_FALSE(f.masterTimecode.isEmpty());
            actual.push_back(
                ZtPackedTimecodeToStr(f.masterTimecode.value(), true, false, f.masterFraction)
                    .chars());
        }
        EXPECT_EQ(actual, c.codes) << "count " << c.count;
    }
}

TEST_F(ZaAnimRetime, RotationsOfTheMappedBodiesBlendAsRotations) {
    // One body turned about all three axes: the frame halfway is turned by
    // half the angle about the same axis, which blending the three angles
    // one by one would not give.
    ZaLockableMapping mapping;
    mapping.addBodyMap(vtest::bodyMapOf(1, {{1, 0}, {2, 0}, {3, 0}, {6, 1}, {5, 2}, {4, 3}}));
    ZaMotion source;
    // The first frame is not turned at all, so the blend runs from no rotation to the full one,
    // and the halfway frame can be checked by its angle and axis alone.
    source.appendFrame(vtest::frameOf({0, 0, 0}, 1));
    source.appendFrame(vtest::frameOf({1.2f, 0.8f, -0.9f}, 2));
    ZaAnim anim;
    anim.motion = &source;
    anim.setMapping(&mapping);
    ZaMotion target;
    ASSERT_TRUE(anim.retime(1, 2, 3, target, nullptr, nullptr, nullptr));
    ASSERT_EQ(target.numFrames(), 3);

    auto rotationOf = [&](const ZaFrame& f) {
        ZtMatrix3 r;
        ZaLocalRotation(r, f, ZaReadOnlyBodyMap(mapping.bodyMap(1)));
        ZtQuaternion q;
        ZtMatrix3ToQuaternion(r, q);
        return q;
    };
    const ZtQuaternion full = rotationOf(*target.frameAt(2)), half = rotationOf(*target.frameAt(1));
    // A quaternion and its negative stand for the same rotation, so the sign of w is dropped here
    // to get the angle, and the axes below are flipped to match it. The vector part has the length
    // of the sine of half the angle, which differs between the two frames, so the axes are scaled
    // to length 1 before they are compared.
    const float fullAngle = 2 * std::acos(std::fabs(full.w));
    const float halfAngle = 2 * std::acos(std::fabs(half.w));
    EXPECT_NEAR(halfAngle, fullAngle / 2, 1e-4f);
    const ZtPoint axisFull = full.v * (full.w < 0 ? -1.0f : 1.0f);
    const ZtPoint axisHalf = half.v * (half.w < 0 ? -1.0f : 1.0f);
    vtest::expectNear(axisHalf * (1 / axisHalf.length()), axisFull * (1 / axisFull.length()),
                      "axis", 1e-4f);
    // Halving the three angles one by one gives another rotation.
    const ZtQuaternion linear = rotationOf(vtest::frameOf({0.6f, 0.4f, -0.45f}));
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // and its absolute value is 1 when they are the same. Below 0.9999 they are more than about
    // 0.028 radians apart, well beyond the 1e-4 allowed above.
    EXPECT_LT(std::fabs(linear.dot(half)), 0.9999f);
}

TEST_F(ZaAnimRetime, RefusalsLeaveTheTargetEmpty) {
    struct Case {
        const char* what;
        std::vector<int> sourceIds;
        int start, end, count;
        const char* messages;
    };
    // A frame missing inside the stretch is refused as well as a missing end, and the message
    // names the first one missing. Gaps outside the stretch are allowed. For the limit, the count
    // itself is the largest id, so the stretch, starting at 3, would already end two ids above it.
    const Case cases[] = {
        {"end before start", idRange(1, 10), 7, 3, 3,
         "Cannot retime frames 7 to 3: the end comes before the start.\n"},
        {"missing frame",
         {1, 2, 3, 4, 6, 7, 8},
         3,
         7,
         5,
         "Cannot retime frames 3 to 7: the motion has no frame 5.\n"},
        {"missing end", idRange(1, 6), 3, 7, 5,
         "Cannot retime frames 3 to 7: the motion has no frame 7.\n"},
        {"empty source", {}, 1, 2, 5, "Cannot retime frames 1 to 2: the motion has no frame 1.\n"},
        {"negative count", idRange(1, 10), 3, 7, -1,
         "Cannot retime frames 3 to 7 into -1 frames.\n"},
        {"ids past the limit", idRange(1, 10), 3, 7, ZaMaxFrameId,
         "Cannot retime frames 3 to 7: the frames would get ids above 10000000.\n"},
    };
    for (const Case& c : cases) {
        // Messages add up until they are cleared, and the comparison is with the whole text, so
        // each case has to start from an empty state.
        ZtGlobalErrorState.clear();
        Retimed r(c.sourceIds);
        EXPECT_FALSE(r.anim.retime(c.start, c.end, c.count, r.target, nullptr, nullptr, nullptr))
            << c.what;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.what;
        EXPECT_EQ(r.target.numFrames(), 0) << c.what;
    }

    ZtGlobalErrorState.clear();
    Retimed r(idRange(1, 10));
    ZaAnim none;
    EXPECT_FALSE(none.retime(1, 2, 3, r.target, nullptr, nullptr, nullptr));
    r.target.appendFrame(vtest::frameOf({1}, 1));
    EXPECT_FALSE(r.anim.retime(1, 2, 3, r.target, nullptr, nullptr, nullptr));
    // The source given as its own target is caught by the same check for a target that holds
    // frames, before anything is written: its 10 frames are still there at the end. The three
    // messages are left to add up and are compared in call order.
    EXPECT_FALSE(r.anim.retime(1, 2, 3, r.source, nullptr, nullptr, nullptr));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "The animation has no motion to retime.\n"
              "Retiming needs an empty target motion; the target holds 1 frames.\n"
              "Retiming needs an empty target motion; the target holds 10 frames.\n");
    EXPECT_EQ(r.source.numFrames(), 10);
}

TEST_F(ZaAnimRetime, SpeedsAndCountsThatWouldNeverEndAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float startSpeed, endSpeed;
        const char* messages;
    };
    // It is the mean that counts: -1 and 0.5 fail with -0.25, though one of them is positive. NaN
    // compares false with every number, so a check for a mean of 0 or less would not catch it by
    // itself.
    const Case cases[] = {
        {0, 0, "Cannot retime at the speeds 0 and 0: their mean must be above 0.\n"},
        {-1, 0.5f, "Cannot retime at the speeds -1 and 0.5: their mean must be above 0.\n"},
        {nan, 1, "Cannot retime at the speeds nan and 1: their mean must be above 0.\n"},
        // A tiny speed asks for billions of frames.
        {1e-9f, 1e-9f,
         "Retiming frames 0 to 10 at the speeds 1e-09 and 1e-09 would make more than 10000000 "
         "frames.\n"},
    };
    for (const Case& c : cases) {
        ZtGlobalErrorState.clear();
        // The failure value -1 cannot be mistaken for a count, since even a stretch of one frame
        // gives 1.
        EXPECT_EQ(ZaRetimeFrameCount(0, 10, c.startSpeed, c.endSpeed), -1);
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages);
        // The record refuses the same way before writing anything.
        ZtGlobalErrorState.clear();
        // The source holds all of the frames 0 to 10, so the refusal can come only from the speeds
        // and not from a missing frame.
        Retimed r(idRange(0, 10));
        EXPECT_FALSE(
            r.anim.retimeBySpeeds(0, 10, r.target, nullptr, nullptr, c.startSpeed, c.endSpeed));
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages);
        EXPECT_EQ(r.target.numFrames(), 0);
    }
    ZtGlobalErrorState.clear();
    EXPECT_EQ(ZaRetimeFrameCount(10, 0, 1, 1), -1);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Cannot retime frames 10 to 0: the end comes before the start.\n");

    // Unlike retime, which takes a count of 0 and drops the stretch, retimeLinear refuses whatever
    // is below 1. NaN, infinity and 1e20 have no int value to turn into a number of frames. Only
    // the error state is checked here, not the wording.
    for (float count : {0.5f, 0.0f, -3.0f, nan, std::numeric_limits<float>::infinity(), 1e20f}) {
        ZtGlobalErrorState.clear();
        Retimed r(idRange(1, 10));
        EXPECT_FALSE(r.anim.retimeLinear(3, 7, r.target, nullptr, nullptr, nullptr, count))
            << count;
        EXPECT_TRUE(ZtGlobalErrorState.isError()) << count;
        EXPECT_EQ(r.target.numFrames(), 0) << count;
    }
}

TEST_F(ZaAnimRetime, WithoutAMappingValuesBlendLinearly) {
    Retimed r(idRange(1, 4));
    // A null mapping is allowed, unlike a missing motion. Four frames into 7 step by 3 / 6 = 0.5.
    r.anim.setMapping(nullptr);
    ASSERT_TRUE(r.anim.retime(1, 4, 7, r.target, nullptr, nullptr, nullptr));
    expectValues(r.target, {1, 1.5f, 2, 2.5f, 3, 3.5f, 4}, "no mapping", 1e-6f);
}

TEST_F(ZaAnimRetime, AppendRenumberedKeepsTheGapsAndEndsOnRepeatedIds) {
    ZaMotion source = motionOf({2, 3, 3, 7});
    ZaMotion target;
    int sourceId = 3, targetId = 10;
    // Copying starts at the first frame with the id 3 and runs to the end of the source, shifting
    // ids by 10 - 3 = 7: both frames 3 become 10, and 7 becomes 14. The source id is passed by
    // reference and comes back as -1 once no frame is left.
    ZaAppendRenumbered(sourceId, source, targetId, target);
    EXPECT_EQ(idsOf(target), (std::vector<int>{10, 10, 14}));
    EXPECT_EQ(sourceId, -1);

    ZaMotion none;
    sourceId = 4;  // not stored
    ZaAppendRenumbered(sourceId, source, targetId, none);
    EXPECT_EQ(none.numFrames(), 0);

    ZaMotion copied;
    // The range goes by id with both ends included and need not start at a stored one: 1..3 takes
    // 2 and both frames 3. The result is the id of the next source frame after the range, here 7,
    // or -1 when none follows. The second call adds to the frames already there.
    EXPECT_EQ(copied.appendFramesFrom(source, 1, 3), 7);
    EXPECT_EQ(idsOf(copied), (std::vector<int>{2, 3, 3}));
    EXPECT_EQ(copied.appendFramesFrom(source, 5, 9), -1);
    EXPECT_EQ(idsOf(copied), (std::vector<int>{2, 3, 3, 7}));
}
