// The coordinate-system spline: keys reproduced, the two- and three-key
// cases, curves that a quadratic path must follow exactly on every span and
// beyond the knots, the blend hook, and key-frame in-betweening of a body's
// motion through the solver.
#include "bodymap/ZtCatmullRomSpline.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtMatrix3.h"
#include "base/ZtQuaternion.h"
#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "tests/bodymap/FrameSupport.h"
#include "tests/bodymap/SkeletonSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using vtest::arrayOf;
using vtest::bodyMapOf;
using vtest::expectNear;
using vtest::frameOf;
using vtest::valuesOf;

using Spline = ZtCatmullRomSpline<ZtCoordSystem>;


// A turn about a fixed slanted axis by the angle, and an origin.
ZtCoordSystem pose(float angle, const ZtPoint& origin) {
    const float s = 1.0f / std::sqrt(3.0f);
    ZtMatrix3 r;
    ZtRotationVectorToMatrix3(r, ZtPoint(s, -s, s) * angle);
    ZtCoordSystem m;
    m.setRotationAndTranslation(r, origin);
    return m;
}

// The pose at t on a path that is quadratic in t, in its angle and in each
// coordinate of its origin.
ZtCoordSystem quadraticPose(float t) {
    return pose(0.2f + 0.1f * t - 0.05f * t * t,
                ZtPoint(t * t, 1 - 2 * t, 0.5f * t * t + t));
}

// Counts the calls of its hook.
class CountingSpline : public Spline {
public:
    using Spline::Spline;
    mutable int hookCalls = 0;
    void adjustBlend(ZtCoordSystem&, float) const override { ++hookCalls; }
};

struct Keys {
    ZtDArray<float> knots;
    ZtDArray<ZtCoordSystem> points;
};

Keys keysOn(const std::vector<float>& knots, ZtCoordSystem (*at)(float)) {
    Keys k;
    for (float t : knots) {
        k.knots.append(t);
        k.points.append(at(t));
    }
    return k;
}

}  // namespace

TEST(ZtCatmullRomSpline, OneAndTwoKeys) {
    Keys one = keysOn({3}, quadraticPose);
    const Spline single(one.knots, one.points);
    for (float t : {-10.0f, 3.0f, 7.5f}) {
        ZtCoordSystem out = pose(1, ZtPoint(9, 9, 9));
        single.evaluate(t, out);
        EXPECT_EQ(out, one.points.items[0]) << t;
    }

    // Identity at 2, a turn of 1 about the slanted axis and origin (4, 0, 8)
    // at 6: a quarter of the way is a quarter turn and a quarter of the way.
    Keys two;
    two.knots = arrayOf<float>({2, 6});
    two.points.append(ZtCoordSystem());
    two.points.append(pose(1, ZtPoint(4, 0, 8)));
    const Spline line(two.knots, two.points);
    ZtCoordSystem out;
    line.evaluate(3, out);
    expectNear(out, pose(0.25f, ZtPoint(1, 0, 2)), "a quarter of the way");
    line.evaluate(8, out);
    expectNear(out, pose(1.5f, ZtPoint(6, 0, 12)), "beyond the last key");
}

TEST(ZtCatmullRomSpline, QuadraticPathsAreFollowedExactly) {
    // Every three-key blend of keys on a quadratic path is that path, so the
    // whole curve is, whatever the number of keys and their spacing; with
    // three keys and more the keys are reproduced.
    const std::vector<std::vector<float>> knotSets = {
        {0, 1, 3},
        {0, 1, 3, 4},
        {-1, 0, 1.5f, 2, 4, 7},
        {0, 0.5f, 2, 3, 3.5f, 5, 6.5f, 7},
    };
    for (const std::vector<float>& knots : knotSets) {
        Keys keys = keysOn(knots, quadraticPose);
        const CountingSpline spline(keys.knots, keys.points);
        const std::string what = std::to_string(knots.size()) + " keys";
        for (float t : knots) {
            ZtCoordSystem out;
            spline.evaluate(t, out);
            expectNear(out, quadraticPose(t), (what + ", at a key").c_str(), 2e-5f);
        }
        for (float t = knots.front() - 1.5f; t <= knots.back() + 1.5f; t += 0.25f) {
            ZtCoordSystem out;
            spline.evaluate(t, out);
            expectNear(out, quadraticPose(t), (what + " at " + std::to_string(t)).c_str(), 1e-4f);
        }
        if (knots.size() == 3)
            EXPECT_EQ(spline.hookCalls, 0);
        else
            EXPECT_GT(spline.hookCalls, 0);
    }
}

TEST(ZtCatmullRomSpline, SpansAndTheHook) {
    // Keys off any quadratic: they are still reproduced; the first span is
    // the blend of the first three keys; each evaluation inside a span
    // between the end segments calls the hook twice, at a knot two such
    // spans share four times.
    Keys keys;
    keys.knots = arrayOf<float>({0, 1, 2.5f, 3, 5, 6, 8});
    const float angles[] = {0.3f, -0.6f, 1.1f, 0.2f, 2.0f, -1.0f, 0.5f};
    for (int i = 0; i < 7; ++i)
        keys.points.append(pose(angles[i], ZtPoint(float(i * i % 3), float(i), -float(i))));
    const CountingSpline spline(keys.knots, keys.points);
    for (int i = 0; i < 7; ++i) {
        ZtCoordSystem out;
        spline.evaluate(keys.knots.items[i], out);
        expectNear(out, keys.points.items[i], ("key " + std::to_string(i)).c_str(), 2e-5f);
    }

    ZtCoordSystem out, blend;
    spline.hookCalls = 0;
    spline.evaluate(0.5f, out);
    const ZtCoordSystem* p = keys.points.items;
    ZtBlendCoordSystems(blend, p[0], p[1], p[2], 0, 1, 2.5f, 0.5f);
    expectNear(out, blend, "first span");
    EXPECT_EQ(spline.hookCalls, 0);
    spline.evaluate(2.7f, out);
    EXPECT_EQ(spline.hookCalls, 2);
    spline.hookCalls = 0;
    spline.evaluate(3.0f, out);
    EXPECT_EQ(spline.hookCalls, 4);
    expectNear(out, p[3], "shared knot", 2e-5f);
    // A parameter that is not a number lies in no span.
    ZtCoordSystem kept = p[0];
    spline.evaluate(std::nanf(""), kept);
    EXPECT_EQ(kept, p[0]);

    // The curve between two keys stays between them in a way the plain
    // interpolation of the two does not: it is shaped by the neighbours.
    ZtCoordSystem straight;
    spline.evaluate(1.75f, out);
    ZtInterpolateCoordSystems(straight, p[1], p[2], 0.5f);
    EXPECT_FALSE(out.isNear(straight));

    // No knots: the output stays.
    Keys none;
    const Spline empty(none.knots, none.points);
    ZtCoordSystem untouched = pose(0.5f, ZtPoint(1, 2, 3));
    empty.evaluate(1, untouched);
    EXPECT_EQ(untouched, pose(0.5f, ZtPoint(1, 2, 3)));
}

// ---------------------------------------------------------------------------
// In-betweening

namespace {

ZaUnlockedBodyMap defaultMap() { return bodyMapOf(1, vtest::kDefaultOrder); }

// Values at id on a path with TX quadratic and RZ linear in the id.
std::vector<float> pathValues(int id) {
    const float f = static_cast<float>(id);
    return {0.1f * f * f, 2, -1, 6.0f + 0.05f * f, 0, 0};
}

}  // namespace

TEST(ZtCatmullRomSpline, InBetweensAreSolvedFromTheCurve) {
    // Keys 1, 5, 9; frames 2 and 3 missing; frames 4, 6, 7, 8 and 10 hold
    // zeros. RZ goes past a whole turn: only continuing from the frame
    // before keeps it there.
    ZaUnlockedBodyMap map = defaultMap();
    ZaMotion motion;
    for (int id : {1, 4, 5, 6, 7, 8, 9, 10})
        motion.appendFrame(id == 1 || id == 5 || id == 9 ? frameOf(pathValues(id), id)
                                                          : ZaFrame(id, 6));
    ZaSplineBodyMotion(motion, arrayOf<int>({1, 5, 9}), ZaWritableBodyMap(&map, nullptr));
    EXPECT_EQ(motion.numFrames(), 8);
    for (int id : {1, 4, 5, 6, 7, 8, 9}) {
        const std::vector<float> want = pathValues(id);
        const std::vector<float> got = valuesOf(*motion.findFrame(id));
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 2e-4f) << "frame " << id << " sysvar " << i + 1;
    }
    EXPECT_EQ(valuesOf(*motion.findFrame(10)), std::vector<float>(6, 0.0f));
}

TEST(ZtCatmullRomSpline, InBetweeningKeepsKeysAndLocks) {
    ZaUnlockedBodyMap map = defaultMap();
    auto build = [] {
        ZaMotion m;
        for (int id = 1; id <= 5; ++id)
            m.appendFrame(id % 2 ? frameOf(pathValues(id), id) : ZaFrame(id, 6));
        return m;
    };
    // One key: nothing to do.
    const ZaMotion original = build();
    ZaMotion motion = build();
    ZaSplineBodyMotion(motion, arrayOf<int>({3}), ZaWritableBodyMap(&map, nullptr));
    EXPECT_TRUE(motion == original);
    // Key ids without a frame, repeated or out of order are passed over:
    // the keys are 1, 3 and 5.
    ZaSplineBodyMotion(motion, arrayOf<int>({1, 3, 3, 2, 12, 5}),
                       ZaWritableBodyMap(&map, nullptr));
    EXPECT_NEAR(motion.findFrame(2)->value(1), 0.4f, 2e-4f);
    EXPECT_NEAR(motion.findFrame(4)->value(1), 1.6f, 2e-4f);

    // Locked sysvars of the in-betweens stay.
    ZaSysVarLocks locks;
    locks.enabled = true;
    locks.lockedIds = {1};
    motion = build();
    ZaSplineBodyMotion(motion, arrayOf<int>({1, 3, 5}), ZaWritableBodyMap(&map, &locks));
    for (int id : {2, 4}) {
        EXPECT_EQ(motion.findFrame(id)->value(1), 0.0f);
        EXPECT_NEAR(motion.findFrame(id)->value(4), pathValues(id)[3], 2e-4f);
    }
    EXPECT_TRUE(*motion.findFrame(3) == *original.findFrame(3));
}
