#include "base/ZtEuler.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtMathConstants.h"
#include "tests/support/GeometrySupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using vtest::product;
using vtest::rowRotX;
using vtest::rowRotY;
using vtest::rowRotZ;

const int kDistinctOrders[6][3] = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3},
                                   {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};

std::string orderName(const int order[3]) {
    return std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]);
}

ZtMatrix3 rowRot(int axis, float a) {
    return axis == 1 ? rowRotX(a) : axis == 2 ? rowRotY(a) : rowRotZ(a);
}

// The filter mode is process-wide: each test that changes it puts it back.
class ModeGuard {
public:
    explicit ModeGuard(int mode) : saved_(ZtEulerFilterMode()) { ZtSetEulerFilterMode(mode); }
    ~ModeGuard() { ZtSetEulerFilterMode(saved_); }

private:
    int saved_;
};

TEST(ZtEuler, CompositionOrderOfTheAxes) {
    const ZtPoint angles(0.3f, -0.5f, 1.2f);
    for (const auto& order : kDistinctOrders) {
        ZtMatrix3 m;
        ZtMatrix3& returned = ZtEulerToMatrix3(m, angles, order);
        EXPECT_EQ(&returned, &m);
        // Row convention: the rotation about the last axis of the order
        // acts first on a row vector.
        const ZtMatrix3 expected =
            product(rowRot(order[2], angles[order[2] - 1]),
                    product(rowRot(order[1], angles[order[1] - 1]),
                            rowRot(order[0], angles[order[0] - 1])));
        EXPECT_PRED_FORMAT3(vtest::near, m, expected, 1e-6f) << orderName(order);

        // In a coordinate system, the same rotation is the local rotations
        // applied in the order's sequence: the first axis is the outermost.
        ZtCoordSystem cs;
        for (int axis : order) {
            const float a = angles[axis - 1];
            if (axis == 1)
                cs.rotateLocalX(a);
            else if (axis == 2)
                cs.rotateLocalY(a);
            else
                cs.rotateLocalZ(a);
        }
        ZtMatrix3 fromCs;
        cs.getRotation(fromCs);
        EXPECT_PRED_FORMAT3(vtest::near, m, fromCs, 1e-6f) << orderName(order);
    }
}

TEST(ZtEuler, RoundTripForTheSixOrders) {
    // First, middle and last angle of the order; the middle one inside
    // (-pi/2, pi/2), the others anywhere in (-pi, pi).
    const float triples[][3] = {
        {0.1f, 0.2f, 0.3f},   {-2.5f, 1.2f, 3.0f},  {3.1f, -1.5f, -0.4f},
        {0.0f, 0.0f, 0.0f},   {-0.7f, 0.8f, 2.9f},  {1.0f, -0.9f, -3.1f},
    };
    for (const auto& order : kDistinctOrders)
        for (const auto& triple : triples) {
            ZtPoint angles;
            for (int n = 0; n < 3; ++n)
                angles[order[n] - 1] = triple[n];
            ZtMatrix3 m;
            ZtEulerToMatrix3(m, angles, order);
            float back[3] = {9, 9, 9};
            ZtMatrix3ToEuler(back, order, m);
            // The same angles up to whole turns (near a quarter turn of the
            // middle angle the third one may come out a turn away).
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(std::remainder(back[i] - angles[i], ZtTwoPi), 0.0f, 2e-6f)
                    << "order " << orderName(order) << " angles " << angles << " slot " << i
                    << " gives " << back[i];
            ZtMatrix3 rebuilt;
            ZtEulerToMatrix3(rebuilt, ZtPoint(back[0], back[1], back[2]), order);
            EXPECT_PRED_FORMAT3(vtest::near, rebuilt, m, 1e-6f) << orderName(order);
        }
}

TEST(ZtEuler, MemberFormsAndArrayForms) {
    const int order[3] = {2, 3, 1};
    const ZtPoint angles(0.4f, -0.3f, 0.9f);
    ZtMatrix3 m;
    ZtEulerToMatrix3(m, angles, order);

    float viaFree[3], viaMember[3], viaCs[3];
    ZtMatrix3ToEuler(viaFree, order, m);
    m.toEuler(viaMember, order);
    ZtCoordSystem cs;
    cs.setRotationAndTranslation(m, ZtPoint(5, 6, 7));
    cs.toEuler(viaCs, order);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(viaMember[i], viaFree[i]);
        EXPECT_EQ(viaCs[i], viaFree[i]);
    }

    ZtIntArray orderArray(3, 2, 1);   // 2, 3, 4: the last is no axis
    orderArray.items[2] = 1;
    ZtMatrix3 fromArrays;
    ZtEulerToMatrix3(fromArrays, angles, orderArray);
    EXPECT_EQ(fromArrays, m);
    ZtFloatArray angleArray(3, 0, 0);
    angleArray.items[0] = angles.x;
    angleArray.items[1] = angles.y;
    angleArray.items[2] = angles.z;
    ZtEulerToMatrix3(fromArrays, angleArray, orderArray);
    EXPECT_EQ(fromArrays, m);

    // Missing items count as 0: no angle, and no axis.
    ZtFloatArray shortAngles(1, 0.5f, 0);
    ZtEulerToMatrix3(fromArrays, shortAngles, orderArray);
    EXPECT_PRED_FORMAT3(vtest::near, fromArrays, rowRotX(0.5f), 1e-7f);
    ZtIntArray shortOrder(1, 3, 0);
    ZtEulerToMatrix3(fromArrays, angles, shortOrder);
    EXPECT_PRED_FORMAT3(vtest::near, fromArrays, rowRotZ(0.9f), 1e-7f);
}

TEST(ZtEuler, GimbalLock) {
    // A middle rotation whose cosine is exactly 0, written out by hand.
    struct Case {
        float middleSine;
        float first, third;
        float expectFirst, expectMiddle, expectThird;
    } cases[] = {
        {1.0f, 0.3f, 0.2f, 0.25f, ZtHalfPi, 0.25f},
        {-1.0f, 0.3f, 0.2f, 0.05f, -ZtHalfPi, -0.05f},
        {1.0f, -1.0f, 0.4f, -0.3f, ZtHalfPi, -0.3f},
    };
    const int order[3] = {1, 2, 3};
    for (const Case& c : cases) {
        const float s = c.middleSine;
        const ZtMatrix3 ry(0, 0, -s, 0, 1, 0, s, 0, 0);
        const ZtMatrix3 m = product(rowRotZ(c.third), product(ry, rowRotX(c.first)));
        float angles[3];
        ZtMatrix3ToEuler(angles, order, m);
        EXPECT_FLOAT_EQ(angles[0], c.expectFirst);
        EXPECT_FLOAT_EQ(angles[1], c.expectMiddle);
        EXPECT_FLOAT_EQ(angles[2], c.expectThird);
        ZtMatrix3 rebuilt;
        ZtEulerToMatrix3(rebuilt, ZtPoint(angles[0], angles[1], angles[2]), order);
        EXPECT_PRED_FORMAT3(vtest::near, rebuilt, m, 1e-6f);
    }

    // Near, but not at, the lock the angles still rebuild the matrix, for
    // every order.
    for (const auto& order : kDistinctOrders) {
        ZtPoint angles(0.7f, 0.7f, 0.7f);
        angles[order[1] - 1] = ZtHalfPi - 0.001f;
        ZtMatrix3 m;
        ZtEulerToMatrix3(m, angles, order);
        float back[3];
        ZtMatrix3ToEuler(back, order, m);
        ZtMatrix3 rebuilt;
        ZtEulerToMatrix3(rebuilt, ZtPoint(back[0], back[1], back[2]), order);
        EXPECT_PRED_FORMAT3(vtest::near, rebuilt, m, 2e-6f) << orderName(order);
    }
}

TEST(ZtEuler, RepeatedAxisOrders) {
    // theta1 about the first axis, theta2 about the middle one, theta3 about
    // the first axis again. theta3 is stored last, over theta1, with theta2
    // in the middle axis's slot; the slot of the axis not named keeps its
    // value. (theta1 + pi, -theta2, theta3 + pi) is the same rotation, so the
    // stored pair is checked by what it leaves of the matrix: a rotation
    // about the repeated axis.
    struct Case {
        int order[3];
        float t1, t2, t3;
    } cases[] = {
        {{1, 2, 1}, 0.3f, 0.5f, 0.2f},    // cosine of the middle angle large
        {{1, 3, 1}, -0.4f, 1.4f, 0.6f},   // between the thresholds
        {{2, 3, 2}, 0.3f, 2.8f, -0.5f},   // cosine below -0.70711
        {{3, 1, 3}, 1.0f, 1.0f, 1.0f},
        {{2, 1, 2}, -0.2f, 0.4f, 0.9f},
        {{3, 2, 3}, 0.6f, 2.5f, 0.1f},
    };
    for (const Case& c : cases) {
        const int i = c.order[0], j = c.order[1];
        const ZtMatrix3 m = product(rowRot(i, c.t3), product(rowRot(j, c.t2), rowRot(i, c.t1)));
        float angles[3] = {7, 7, 7};
        ZtMatrix3ToEuler(angles, c.order, m);
        const int unnamed = 6 - i - j;
        EXPECT_EQ(angles[unnamed - 1], 7.0f) << orderName(c.order);
        const float t2 = angles[j - 1], t3 = angles[i - 1];
        EXPECT_NEAR(std::fabs(t2), c.t2, 2e-6f) << orderName(c.order);
        ZtMatrix3 undo2, undo3;
        undo2.setTranspose(rowRot(j, t2));
        undo3.setTranspose(rowRot(i, t3));
        const ZtMatrix3 rest = product(undo2, product(undo3, m));
        EXPECT_NEAR(rest.m[i - 1][i - 1], 1.0f, 2e-6f) << orderName(c.order);
        // And the other solution was taken only with the middle angle negated.
        const float turn = std::remainder(t3 - c.t3, ZtTwoPi);
        if (t2 * c.t2 > 0)
            EXPECT_NEAR(turn, 0.0f, 2e-6f) << orderName(c.order);
        else
            EXPECT_NEAR(std::fabs(turn), ZtPi, 2e-6f) << orderName(c.order);
    }
}

TEST(ZtEuler, AxisNumbersOutsideOneToThree) {
    // A step with no axis adds no rotation.
    const int order[3] = {1, 7, 3};
    ZtMatrix3 m(9, 9, 9, 9, 9, 9, 9, 9, 9);
    ZtEulerToMatrix3(m, ZtPoint(0.3f, 0.4f, 0.5f), order);
    EXPECT_PRED_FORMAT3(vtest::near, m, product(rowRotZ(0.5f), rowRotX(0.3f)), 1e-7f);
    const int none[3] = {0, 0, 0};
    ZtEulerToMatrix3(m, ZtPoint(0.3f, 0.4f, 0.5f), none);
    EXPECT_EQ(m, ZtIdentityMatrix3);

    // The conversion back leaves the angles untouched.
    float angles[3] = {1, 2, 3};
    ZtMatrix3ToEuler(angles, order, rowRotX(0.5f));
    EXPECT_EQ(angles[0], 1.0f);
    EXPECT_EQ(angles[1], 2.0f);
    EXPECT_EQ(angles[2], 3.0f);
    // So does the filter, which passes the current angles through.
    const float previous[3] = {0, 0, 0}, current[3] = {4, 5, 6};
    ZtFilterEulerAngles(angles, previous, current, order);
    EXPECT_EQ(angles[0], 4.0f);
    EXPECT_EQ(angles[2], 6.0f);
}

TEST(ZtEuler, CosineFilterOnTheExamples) {
    ModeGuard mode(ZtFilterEulerCosine);
    EXPECT_EQ(ZtEulerFilterMode(), 1);
    const int order[3] = {1, 2, 3};
    struct Case {
        float previous[3], current[3], expected[3];
    } cases[] = {
        // The middle angle's cosine changes sign: the other solution.
        {{0, 0.1f, 0}, {0, ZtPi - 0.1f, 0}, {ZtPi, 0.1f, ZtPi}},
        // A whole turn is taken off.
        {{0, 0, 0}, {6.2f, 0, 0}, {6.2f - ZtTwoPi, 0, 0}},
        {{0, 0, 10}, {0, 0, -2.5f}, {0, 0, -2.5f + 2 * ZtTwoPi}},
        // Nothing to do.
        {{0.1f, 0.2f, 0.3f}, {0.15f, 0.25f, 0.35f}, {0.15f, 0.25f, 0.35f}},
    };
    for (const Case& c : cases) {
        float out[3];
        ZtFilterEulerAngles(out, c.previous, c.current, order);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 2e-6f) << "slot " << i;
    }
}

TEST(ZtEuler, NearestFilter) {
    ModeGuard mode(ZtFilterEulerNearest);
    const int order[3] = {1, 2, 3};
    struct Case {
        const char* name;
        float previous[3], current[3], expected[3];
    } cases[] = {
        // Equal distances keep the current triple.
        {"tie", {ZtHalfPi, ZtHalfPi, ZtHalfPi}, {0, ZtHalfPi, 0}, {0, ZtHalfPi, 0}},
        {"other solution nearer", {3.0f, 0.2f, 3.0f}, {0, ZtPi - 0.2f, 0}, {ZtPi, 0.2f, ZtPi}},
        {"whole turns",
         {20, 0, -20},
         {0.5f, 0.1f, -0.5f},
         {0.5f + 3 * ZtTwoPi, 0.1f, -0.5f - 3 * ZtTwoPi}},
        {"no change", {0.1f, 0.2f, 0.3f}, {0.15f, 0.25f, 0.35f}, {0.15f, 0.25f, 0.35f}},
    };
    for (const Case& c : cases) {
        float out[3];
        ZtFilterEulerAngles(out, c.previous, c.current, order);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-5f) << c.name << " slot " << i;
    }
}

TEST(ZtEuler, FilterFollowsTheOrdersMiddleAxis) {
    // For order Z X Y the middle angle is the one about X (slot 0).
    const int order[3] = {3, 1, 2};
    const float previous[3] = {0.1f, 3.0f, 3.0f};
    const float current[3] = {ZtPi - 0.1f, 0, 0};
    for (int mode : {0, 1}) {
        ModeGuard guard(mode);
        float out[3];
        ZtFilterEulerAngles(out, previous, current, order);
        EXPECT_NEAR(out[0], 0.1f, 1e-6f) << "mode " << mode;
        EXPECT_NEAR(out[1], ZtPi, 1e-6f) << "mode " << mode;
        EXPECT_NEAR(out[2], ZtPi, 1e-6f) << "mode " << mode;
        // Both triples are the same rotation.
        ZtMatrix3 a, b;
        ZtEulerToMatrix3(a, ZtPoint(current[0], current[1], current[2]), order);
        ZtEulerToMatrix3(b, ZtPoint(out[0], out[1], out[2]), order);
        EXPECT_PRED_FORMAT3(vtest::near, a, b, 1e-6f);
    }
}

TEST(ZtEuler, FilterKeepsAMotionContinuous) {
    // A body turning about Z for several turns while it tips about Y: the
    // raw angles jump, the filtered ones move by small steps and still give
    // the same rotations. The nearest filter also follows a tip past a
    // quarter turn (through the gimbal region), where the extracted middle
    // angle turns back; the cosine filter keeps to the extracted side.
    const int order[3] = {3, 2, 1};
    for (int mode : {0, 1}) {
        ModeGuard guard(mode);
        const float tip = mode == ZtFilterEulerNearest ? 1.9f : 1.4f;
        float previous[3] = {0, 0, 0};
        int jumps = 0;
        for (int frame = 0; frame <= 400; ++frame) {
            const float t = float(frame) / 400;
            const ZtPoint angles(0.3f * std::sin(9 * t), tip * std::sin(3 * t), 4 * ZtTwoPi * t);
            ZtMatrix3 m;
            ZtEulerToMatrix3(m, angles, order);
            float raw[3];
            ZtMatrix3ToEuler(raw, order, m);
            float filtered[3];
            ZtFilterEulerAngles(filtered, previous, raw, order);
            ZtMatrix3 rebuilt;
            ZtEulerToMatrix3(rebuilt, ZtPoint(filtered[0], filtered[1], filtered[2]), order);
            EXPECT_PRED_FORMAT3(vtest::near, rebuilt, m, 2e-5f) << "frame " << frame;
            if (frame > 0) {
                for (int i = 0; i < 3; ++i)
                    EXPECT_LT(std::fabs(filtered[i] - previous[i]), 0.35f)
                        << "mode " << mode << " frame " << frame << " slot " << i;
                for (int i = 0; i < 3; ++i)
                    if (std::fabs(raw[i] - previous[i]) > 1.0f)
                        ++jumps;
            }
            for (int i = 0; i < 3; ++i)
                previous[i] = filtered[i];
        }
        EXPECT_GT(jumps, 0) << "the motion should make the raw angles jump";
        // Four whole turns about Z accumulate.
        EXPECT_NEAR(previous[2], 4 * ZtTwoPi, 1e-3f);
    }
}

TEST(ZtEuler, FilterOutputMayBeAnInput) {
    const int order[3] = {2, 1, 3};
    const float previous[3] = {0.2f, -0.1f, 6.0f};
    const float current[3] = {ZtPi - 0.3f, 0.4f, -0.2f};
    for (int mode : {0, 1}) {
        ModeGuard guard(mode);
        float expected[3];
        ZtFilterEulerAngles(expected, previous, current, order);
        float inCurrent[3] = {current[0], current[1], current[2]};
        ZtFilterEulerAngles(inCurrent, previous, inCurrent, order);
        float inPrevious[3] = {previous[0], previous[1], previous[2]};
        ZtFilterEulerAngles(inPrevious, inPrevious, current, order);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(inCurrent[i], expected[i]);
            EXPECT_EQ(inPrevious[i], expected[i]);
        }
    }
}

TEST(ZtEuler, ArrayFilters) {
    const ZtIntArray order(3, 1, 1);   // 1, 2, 3
    ZtFloatArray previous(3, 0, 0), current(3, 0, 0);
    previous.items[1] = 0.1f;
    current.items[1] = ZtPi - 0.1f;
    ZtFloatArray out;   // grown to three items
    ZtFilterEulerAngles(out, previous, current, order);
    ASSERT_EQ(out.count, 3);
    EXPECT_NEAR(out.items[0], ZtPi, 1e-6f);
    EXPECT_NEAR(out.items[1], 0.1f, 1e-6f);
    EXPECT_NEAR(out.items[2], ZtPi, 1e-6f);

    // The unordered form takes items 0, 1, 2 as first, middle and last.
    ZtFloatArray unordered;
    ZtFilterEulerAnglesUnordered(unordered, previous, current);
    ASSERT_EQ(unordered.count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(unordered.items[i], out.items[i]);

    // Longer outputs keep their extra items.
    ZtFloatArray longOut(5, 9, 0);
    ZtFilterEulerAnglesUnordered(longOut, previous, current);
    EXPECT_EQ(longOut.count, 5);
    EXPECT_EQ(longOut.items[4], 9.0f);
}

TEST(ZtEuler, UnknownFilterModePassesAnglesThrough) {
    ModeGuard mode(5);
    const int order[3] = {1, 2, 3};
    const float previous[3] = {0, 0.1f, 0}, current[3] = {0, ZtPi - 0.1f, 6.2f};
    float out[3];
    ZtFilterEulerAngles(out, previous, current, order);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i], current[i]);
}

TEST(ZtEuler, AngleHelpers) {
    struct Sign {
        float angle;
        int sign;
    } signs[] = {
        {0, 1},     {3 * ZtPi / 4, -1},      {ZtTwoPi, 1},   {-3 * ZtPi / 4, -1},
        {ZtPi, -1}, {ZtHalfPi, 0},           {-ZtHalfPi, 0}, {1.5f, 1},
        {1.6f, -1}, {ZtTwoPi * 5 + 0.1f, 1},
    };
    for (const Sign& s : signs)
        EXPECT_EQ(ZtCosineSign(s.angle), s.sign) << s.angle;

    struct Wrap {
        float reference, angle, expected;
    } wraps[] = {
        {0, 7, 7 - ZtTwoPi}, {0, -7, -7 + ZtTwoPi}, {10, 0, 2 * ZtTwoPi},
        {0, ZtPi, ZtPi},     {0, -ZtPi, -ZtPi},     {1, 2, 2},
    };
    for (const Wrap& w : wraps)
        EXPECT_NEAR(ZtWrapAngleNear(w.reference, w.angle), w.expected, 2e-6f)
            << w.reference << " " << w.angle;
    // Absurd input ends quickly with an answer of the right kind.
    EXPECT_TRUE(std::isnan(ZtWrapAngleNear(0, std::nanf(""))));
    EXPECT_TRUE(std::isinf(ZtWrapAngleNear(0, std::numeric_limits<float>::infinity())));
    EXPECT_LE(std::fabs(ZtWrapAngleNear(0, 1e30f)), 1e24f);
    EXPECT_NEAR(ZtWrapAngleNear(0, 10000.0f), std::remainder(10000.0, ZtTwoPiD), 1e-3);

    struct FromSine {
        float sine, cosine, expected;
    } sines[] = {
        {0.5f, 1, ZtPi / 6}, {0.5f, -1, ZtPi - ZtPi / 6}, {-0.5f, 0, -ZtPi / 6},
        {2, 1, ZtHalfPi},    {-1, -1, ZtPi + ZtHalfPi},
    };
    for (const FromSine& f : sines)
        EXPECT_NEAR(ZtAngleFromSine(f.sine, f.cosine), f.expected, 1e-6f) << f.sine;

    float stored = 0;
    EXPECT_FLOAT_EQ(ZtAtan2(&stored, 1, -1), 3 * ZtPi / 4);
    EXPECT_FLOAT_EQ(stored, 3 * ZtPi / 4);
}

TEST(ZtEuler, KeepRotationAboutOneAxis) {
    const ZtMatrix3 rz = rowRotZ(0.5f);
    ZtMatrix3 m = rz;
    m.keepRotationAbout(2);
    EXPECT_PRED_FORMAT3(vtest::near, m, rz, 1e-6f);

    // The rotations about the other two axes are dropped (composed here in
    // the order the kept axis is extracted with); the angle about the kept
    // axis survives all around the circle.
    const int orders[3][3] = {{1, 3, 2}, {2, 1, 3}, {3, 2, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (float a : {-3.0f, -2.0f, -0.5f, 0.0f, 1.0f, 2.2f, 3.1f}) {
            const int* o = orders[axis];
            const ZtMatrix3 pure = rowRot(axis + 1, a);
            const ZtMatrix3 tilted = product(rowRot(o[2], 0.3f), product(rowRot(o[1], -0.4f), pure));
            ZtMatrix3 kept = tilted;
            kept.keepRotationAbout(axis);
            EXPECT_PRED_FORMAT3(vtest::near, kept, pure, 2e-6f) << "axis " << axis << " angle " << a;
        }

    // A body turned over: Z by 0.4, then Y by 1.5 and X by 3 (nearly half a
    // turn). Taking Z by 0.4 + pi instead leaves far less rotation about X
    // and Y; the nearest filter finds that, the cosine filter keeps the
    // extracted angle.
    const int zyx[3] = {3, 2, 1};
    ZtMatrix3 over;
    ZtEulerToMatrix3(over, ZtPoint(3.0f, 1.5f, 0.4f), zyx);
    for (int mode : {0, 1}) {
        ModeGuard guard(mode);
        ZtMatrix3 k = over;
        k.keepRotationAbout(2);
        const float expected = mode == ZtFilterEulerNearest ? 0.4f + ZtPi : 0.4f;
        EXPECT_PRED_FORMAT3(vtest::near, k, rowRotZ(expected), 2e-6f) << "mode " << mode;
    }

    const vtest::ChildResult r = vtest::runInChild([] {
        ZtMatrix3 bad;
        bad.keepRotationAbout(3);
        return 0;
    });
    EXPECT_NE(r.signal, 0);
    EXPECT_NE(r.output.find("keepRotationAbout"), std::string::npos) << r.output;
}

}  // namespace
