/*
 * Checks quaternion arithmetic, the conversions between quaternions, matrices and rotation
 * vectors, and the interpolation of rotations and coordinate systems built on them. Expected
 * values come from single-axis matrices in the row convention or from small hand calculations.
 * Results that pass through trigonometry get a small tolerance, while exact equality is asked
 * where two calls must do the same arithmetic. The interpolation tests repeat a call with the
 * output object also passed as a key, which fails if a key is overwritten before it has been read.
 */
#include "base/ZtQuaternion.h"

#include "base/ZtEuler.h"

#include "base/ZtMathConstants.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

namespace {

using vtest::product;
using vtest::rowRotX;
using vtest::rowRotY;
using vtest::rowRotZ;

::testing::AssertionResult quaternionsNear(const char* aExpr, const char* bExpr, const char*,
                                           const ZtQuaternion& a, const ZtQuaternion& b,
                                           float tol) {
    // Compares components, not rotations, so q and -q count as different. A NaN makes a comparison
    // false and therefore fails.
    if (std::fabs(a.w - b.w) <= tol && std::fabs(a.v.x - b.v.x) <= tol &&
        std::fabs(a.v.y - b.v.y) <= tol && std::fabs(a.v.z - b.v.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << aExpr << " = (" << a.w << ", " << a.v << ") and "
                                         << bExpr << " = (" << b.w << ", " << b.v << ") differ";
}

// The unit quaternion of a rotation by a about a unit axis.
ZtQuaternion axisAngle(const ZtPoint& u, float a) {
    // Takes half the angle, because a quaternion acts on both sides of the point it turns. The
    // axis must have length 1, or the result is not a unit quaternion.
    return ZtQuaternion(std::cos(a / 2), u * std::sin(a / 2));
}

// A rotation about a general axis, from the row-convention rotations.
ZtMatrix3 general() {
    // Row vectors meet the leftmost matrix first, so this turns about Z, then Y, then X.
    return product(rowRotZ(2.1f), product(rowRotY(-0.6f), rowRotX(1.3f)));
}

TEST(ZtQuaternion, LayoutAndArithmetic) {
    static_assert(sizeof(ZtQuaternion) == 16, "w and three floats");
    static_assert(std::is_trivially_copyable<ZtQuaternion>::value, "moves bitwise");
    const ZtQuaternion id;
    EXPECT_EQ(id.w, 1.0f);
    EXPECT_EQ(id.v, ZtPoint(0, 0, 0));

    // Hamilton's rules: ij = k, jk = i, ki = j, ji = -k, ii = -1.
    const ZtQuaternion i(0, 1, 0, 0), j(0, 0, 1, 0), k(0, 0, 0, 1);
    EXPECT_PRED_FORMAT3(quaternionsNear, i * j, k, 0);
    EXPECT_PRED_FORMAT3(quaternionsNear, j * k, i, 0);
    EXPECT_PRED_FORMAT3(quaternionsNear, k * i, j, 0);
    EXPECT_PRED_FORMAT3(quaternionsNear, j * i, -k, 0);
    EXPECT_PRED_FORMAT3(quaternionsNear, i * i, ZtQuaternion(-1, 0, 0, 0), 0);

    const ZtQuaternion a(1, 2, 3, 4), b(-2, 0.5f, 1, -1);
    // The components are multiples of one half, so the products and sums here are exact in float
    // and a tolerance of 0 is possible.
    EXPECT_EQ(a.dot(b), -2 + 1 + 3 - 4.0f);
    // (1 + 2i + 3j + 4k)(-2 + 0.5i + j - k), worked out by hand.
    EXPECT_PRED_FORMAT3(quaternionsNear, a * b, ZtQuaternion(-2, -10.5f, -1, -8.5f), 0);
    EXPECT_PRED_FORMAT3(quaternionsNear, a + b, ZtQuaternion(-1, 2.5f, 4, 3), 0);
    EXPECT_PRED_FORMAT3(quaternionsNear, a * 2.0f, ZtQuaternion(2, 4, 6, 8), 0);
    EXPECT_PRED_FORMAT3(quaternionsNear, -a, ZtQuaternion(-1, -2, -3, -4), 0);
    EXPECT_PRED_FORMAT3(quaternionsNear, a.conjugate(), ZtQuaternion(1, -2, -3, -4), 0);
}

TEST(ZtQuaternion, RotationsOfQuaternions) {
    const float a = 0.7f;
    ZtMatrix3 m;
    ZtQuaternionToMatrix3(m, axisAngle(ZtPoint(0, 0, 1), a));
    EXPECT_PRED_FORMAT3(vtest::near, m, rowRotZ(a), 1e-6f);
    ZtQuaternionToMatrix3(m, axisAngle(ZtPoint(1, 0, 0), a));
    EXPECT_PRED_FORMAT3(vtest::near, m, rowRotX(a), 1e-6f);
    ZtQuaternionToMatrix3(m, axisAngle(ZtPoint(0, 1, 0), a));
    EXPECT_PRED_FORMAT3(vtest::near, m, rowRotY(a), 1e-6f);

    // The product turns by the right factor first: M(p q) = M(q) x M(p).
    const ZtQuaternion p = axisAngle(ZtPoint(0.6f, 0, 0.8f), 1.1f);
    const ZtQuaternion q = axisAngle(ZtPoint(0, 1, 0), -0.5f);
    ZtMatrix3 mp, mq, mpq;
    ZtQuaternionToMatrix3(mp, p);
    ZtQuaternionToMatrix3(mq, q);
    ZtQuaternionToMatrix3(mpq, p * q);
    // Reversed order compared with p * q: a row vector multiplied by this product meets mq first.
    EXPECT_PRED_FORMAT3(vtest::near, mpq, product(mq, mp), 1e-6f);

    // Turning a point agrees with the matrix in the row convention.
    for (const ZtPoint& v : {ZtPoint(1, 0, 0), ZtPoint(-2, 3, 0.5f), ZtPoint(0, 0, 4)}) {
        ZtPoint byMatrix = v;
        byMatrix *= mp;
        EXPECT_PRED_FORMAT3(vtest::near, ZtRotateByQuaternion(v, p), byMatrix, 2e-6f);
    }
    // Fixes the sense of rotation: a positive quarter turn about Z takes the X axis to the Y axis.
    EXPECT_PRED_FORMAT3(
        vtest::near, ZtRotateByQuaternion(ZtPoint(1, 0, 0), axisAngle(ZtPoint(0, 0, 1), ZtPi / 2)),
        ZtPoint(0, 1, 0), 1e-6f);
}

TEST(ZtQuaternion, MatrixToQuaternionRoundTrip) {
    // Several cases lie at or near a half turn. The last has trace -1 and so w = 0, where a
    // conversion that divides by w would break down.
    const ZtMatrix3 cases[] = {
        ZtIdentityMatrix3, rowRotZ(0.5f), rowRotX(-3.0f),
        rowRotY(3.1f),     general(),     product(rowRotX(ZtPi), rowRotZ(0.2f)),
    };
    for (const ZtMatrix3& m : cases) {
        ZtQuaternion q;
        ZtMatrix3ToQuaternion(m, q);
        EXPECT_NEAR(q.dot(q), 1.0f, 1e-6f);
        ZtMatrix3 back;
        // The comparison goes back through the matrix, because q and -q give the same matrix and
        // either sign would be correct.
        ZtQuaternionToMatrix3(back, q);
        EXPECT_PRED_FORMAT3(vtest::near, back, m, 2e-6f);
    }
    ZtQuaternion q;
    ZtMatrix3ToQuaternion(rowRotZ(0.5f), q);
    // For this small angle the sign is fixed too: w must come out positive.
    EXPECT_PRED_FORMAT3(quaternionsNear, q, axisAngle(ZtPoint(0, 0, 1), 0.5f), 1e-7f);
}

TEST(ZtQuaternion, RotationVectors) {
    struct Case {
        ZtMatrix3 m;
        ZtPoint expected;
    } cases[] = {
        {rowRotZ(3.0f), {0, 0, 3}},
        {rowRotZ(-3.0f), {0, 0, -3}},
        {ZtIdentityMatrix3, {0, 0, 0}},           // small-angle form
        {rowRotX(0.0005f), {0.0005f, 0, 0}},      // small-angle form
        {rowRotY(-1.2f), {0, -1.2f, 0}},
    };
    for (const Case& c : cases) {
        // Starting from nines shows that the output is written even when the answer is the zero
        // vector.
        ZtPoint r(9, 9, 9);
        ZtMatrix3ToRotationVector(c.m, r);
        EXPECT_PRED_FORMAT3(vtest::near, r, c.expected, 2e-6f);
    }

    // A general axis, both ways.
    const ZtPoint r(1.2f * 1 / 3, 1.2f * -2 / 3, 1.2f * 2 / 3);
    ZtMatrix3 m;
    ZtRotationVectorToMatrix3(m, r);
    ZtMatrix3 expected;
    // The axis has length 1, since 1/9 + 4/9 + 4/9 = 1, so the vector r above has length 1.2,
    // which is its angle in radians.
    ZtQuaternionToMatrix3(expected, axisAngle(ZtPoint(1.0f / 3, -2.0f / 3, 2.0f / 3), 1.2f));
    EXPECT_PRED_FORMAT3(vtest::near, m, expected, 1e-6f);
    ZtPoint back;
    ZtMatrix3ToRotationVector(m, back);
    EXPECT_PRED_FORMAT3(vtest::near, back, r, 2e-6f);

    // The angle comes back in [-pi, pi], also where the quaternion found on
    // the way has a negative w (the half-turn-and-more form); its length is
    // the rotation's angle, read from the trace.
    const int xyz[3] = {1, 2, 3};
    ZtMatrix3 wide;
    ZtEulerToMatrix3(wide, ZtPoint(2.5f, 0.5f, 3.0f), xyz);
    ZtQuaternion q;
    ZtMatrix3ToQuaternion(wide, q);
    // Without a negative w the matrix would not reach the case it was chosen for, so the test
    // stops here.
    ASSERT_LT(q.w, 0.0f);
    for (const ZtMatrix3& rot : {general(), wide}) {
        ZtMatrix3ToRotationVector(rot, back);
        // The trace of a rotation by a is 1 + 2 cos a, which gives the angle independently of the
        // quaternion code.
        const float trace = rot.m[0][0] + rot.m[1][1] + rot.m[2][2];
        EXPECT_NEAR(back.length(), std::acos((trace - 1) / 2), 2e-6f);
        EXPECT_LE(back.length(), ZtPi);
        ZtRotationVectorToMatrix3(m, back);
        EXPECT_PRED_FORMAT3(vtest::near, m, rot, 2e-6f);
    }

    // A zero vector has no axis to normalize, yet the result must be exactly the identity.
    ZtRotationVectorToMatrix3(m, ZtPoint(0, 0, 0));
    EXPECT_EQ(m, ZtIdentityMatrix3);
    // A NaN must show in the result and not pass for a small angle that yields a valid rotation.
    ZtRotationVectorToMatrix3(m, ZtPoint(0, std::nanf(""), 0));
    EXPECT_FALSE(vtest::allFinite(m));
}

TEST(ZtQuaternion, Slerp) {
    const ZtQuaternion q = axisAngle(ZtPoint(0.6f, 0, 0.8f), 1.0f);
    ZtQuaternion out;
    // Equal keys have an angle of 0 between them, where the usual weights divide by sin 0. The key
    // must come back exactly.
    ZtQuaternion& returned = ZtSlerp(out, q, q, 0.3f);
    EXPECT_EQ(&returned, &out);
    EXPECT_PRED_FORMAT3(quaternionsNear, out, q, 0);

    // b turns by 1 radian about Z and so holds the half angle 0.5; halfway from the identity the
    // half angle is 0.25.
    const ZtQuaternion a(1, 0, 0, 0), b(std::cos(0.5f), 0, 0, std::sin(0.5f));
    ZtSlerp(out, a, b, 0.5f);
    EXPECT_PRED_FORMAT3(quaternionsNear, out, ZtQuaternion(std::cos(0.25f), 0, 0, std::sin(0.25f)),
                        1e-7f);
    ZtSlerp(out, a, b, 0);
    EXPECT_PRED_FORMAT3(quaternionsNear, out, a, 1e-7f);
    ZtSlerp(out, a, b, 1);
    EXPECT_PRED_FORMAT3(quaternionsNear, out, b, 1e-7f);

    // q and -q are one rotation: the first key comes back for every t.
    for (float t : {0.0f, 0.3f, 1.0f}) {
        ZtSlerp(out, q, -q, t);
        EXPECT_PRED_FORMAT3(quaternionsNear, out, q, 0);
    }

    // The output may be either key.
    ZtQuaternion first = a;
    ZtSlerp(first, first, b, 0.5f);
    ZtQuaternion second = b;
    ZtSlerp(second, a, second, 0.5f);
    // Same inputs with a separate output, as the reference for both calls above.
    ZtSlerp(out, a, b, 0.5f);
    EXPECT_PRED_FORMAT3(quaternionsNear, first, out, 0);
    EXPECT_PRED_FORMAT3(quaternionsNear, second, out, 0);
}

TEST(ZtQuaternion, TwoKeyInterpolationTakesTheShorterPath) {
    ZtMatrix3 out;
    // A quarter of the way from 0.2 to 0.6 is 0.2 + 0.25 * 0.4 = 0.3.
    ZtInterpolateRotation(out, rowRotZ(0.2f), rowRotZ(0.6f), 0.25f);
    EXPECT_PRED_FORMAT3(vtest::near, out, rowRotZ(0.3f), 1e-6f);

    // From +3 to -3 about Z the short way passes through pi, not 0.
    ZtMatrix3& returned = ZtInterpolateRotationRef(out, rowRotZ(3.0f), rowRotZ(-3.0f), 0.5f);
    EXPECT_EQ(&returned, &out);
    // The short way is 2 pi - 6, about 0.28, against 6 the other way. Half of it added to 3 gives
    // pi.
    EXPECT_PRED_FORMAT3(vtest::near, out, rowRotZ(ZtPi), 2e-6f);

    const ZtMatrix3 a = general(), b = product(rowRotX(0.4f), rowRotY(2.0f));
    ZtInterpolateRotation(out, a, b, 0);
    EXPECT_PRED_FORMAT3(vtest::near, out, a, 2e-6f);
    ZtInterpolateRotation(out, a, b, 1);
    EXPECT_PRED_FORMAT3(vtest::near, out, b, 2e-6f);
    // Halfway, the rotation from a is the same as the rest of the way to b.
    ZtMatrix3 half;
    ZtInterpolateRotation(half, a, b, 0.5f);
    ZtMatrix3 at, bt;
    // The transpose of a rotation is its inverse. So half x at is the step that leads from a to
    // half, and b x bt the step from half to b.
    at.setTranspose(a);
    bt.setTranspose(half);
    ZtPoint firstHalf, secondHalf;
    ZtMatrix3ToRotationVector(product(half, at), firstHalf);
    ZtMatrix3ToRotationVector(product(b, bt), secondHalf);
    EXPECT_PRED_FORMAT3(vtest::near, firstHalf, secondHalf, 2e-6f);
    // The shorter way between two rotations is at most pi, so half of it is at most pi / 2.
    EXPECT_LE(firstHalf.length(), ZtPi / 2);

    // The output may be either key.
    ZtMatrix3 asA = a, asB = b;
    ZtInterpolateRotation(asA, asA, b, 0.5f);
    ZtInterpolateRotation(asB, a, asB, 0.5f);
    EXPECT_EQ(asA, half);
    EXPECT_EQ(asB, half);
}

TEST(ZtQuaternion, ThreeKeyInterpolation) {
    ZtMatrix3 out;
    // The quadratic 0.1 t^2 through keys 0, 0.1, 0.4 at times 0, 1, 2.
    ZtInterpolateRotation3(out, rowRotZ(0), rowRotZ(0.1f), rowRotZ(0.4f), 0, 1, 2, 3);
    // Time 3 lies beyond the last key, so the curve is extrapolated: 0.1 * 9 = 0.9.
    EXPECT_PRED_FORMAT3(vtest::near, out, rowRotZ(0.9f), 2e-6f);
    ZtMatrix3& returned =
        ZtInterpolateRotation3Ref(out, rowRotZ(0), rowRotZ(0.1f), rowRotZ(0.4f), 0, 1, 2, 1.5f);
    EXPECT_EQ(&returned, &out);
    // Between the last two keys: 0.1 * 1.5 * 1.5 = 0.225.
    EXPECT_PRED_FORMAT3(vtest::near, out, rowRotZ(0.225f), 2e-6f);

    // Through general keys at uneven times.
    const ZtMatrix3 a = general(), b = product(rowRotX(0.4f), rowRotY(2.0f)),
                    c = product(rowRotZ(-1.0f), rowRotX(0.3f));
    const float ta = -1, tb = 0.5f, tc = 4;
    struct At {
        float t;
        const ZtMatrix3& key;
    } keys[] = {{ta, a}, {tb, b}, {tc, c}};
    // At a key's own time the result must be that key, here also for keys that turn about
    // different axes.
    for (const At& k : keys) {
        ZtInterpolateRotation3(out, a, b, c, ta, tb, tc, k.t);
        EXPECT_PRED_FORMAT3(vtest::near, out, k.key, 4e-6f) << "t = " << k.t;
    }

    // The output may be any key.
    ZtMatrix3 expected;
    // Computed into a separate matrix first, as the reference for the three calls that overwrite
    // one of their keys.
    ZtInterpolateRotation3(expected, a, b, c, ta, tb, tc, 1.7f);
    ZtMatrix3 asA = a, asB = b, asC = c;
    ZtInterpolateRotation3(asA, asA, b, c, ta, tb, tc, 1.7f);
    ZtInterpolateRotation3(asB, a, asB, c, ta, tb, tc, 1.7f);
    ZtInterpolateRotation3(asC, a, b, asC, ta, tb, tc, 1.7f);
    EXPECT_EQ(asA, expected);
    EXPECT_EQ(asB, expected);
    EXPECT_EQ(asC, expected);

    // Equal key times give non-finite elements.
    ZtInterpolateRotation3(out, a, b, c, 1, 1, 2, 0.5f);
    EXPECT_FALSE(vtest::allFinite(out));
}

TEST(ZtQuaternion, CoordinateSystemInterpolation) {
    ZtCoordSystem a, b;
    const ZtMatrix3 r = general();
    // a is given no translation, and the expected midpoint (1, 2, 3) relies on its being zero.
    // Both keys share one rotation, which must come through unchanged.
    a.setRotation(r);
    b.setRotationAndTranslation(r, ZtPoint(2, 4, 6));
    ZtCoordSystem out;
    ZtInterpolateCoordSystems(out, a, b, 0.5f);
    EXPECT_PRED_FORMAT3(vtest::near, out.translation(), ZtPoint(1, 2, 3), 1e-6f);
    ZtMatrix3 rot;
    out.getRotation(rot);
    EXPECT_PRED_FORMAT3(vtest::near, rot, r, 2e-6f);

    // The result is affine whatever the keys' bottom rows hold.
    ZtCoordSystem odd = b;
    // Elements 3 and 15 belong to the bottom row, which is 0, 0, 0, 1 in an affine matrix.
    odd[3] = 0.5f;
    odd[15] = 2;
    ZtCoordSystem& returned = ZtCoordSystem::interpolate(out, a, odd, 0.25f);
    EXPECT_EQ(&returned, &out);
    EXPECT_TRUE(out.isAffine());
    ZtCoordSystem viaRef;
    ZtInterpolateCoordSystemsRef(viaRef, a, odd, 0.25f);
    EXPECT_EQ(viaRef, out);

    // Rotation and translation both move.
    ZtCoordSystem c;
    c.setRotationAndTranslation(rowRotX(1.0f), ZtPoint(-4, 0, 8));
    ZtInterpolateCoordSystems(out, b, c, 0.75f);
    ZtMatrix3 expectedRot;
    ZtInterpolateRotation(expectedRot, r, rowRotX(1.0f), 0.75f);
    out.getRotation(rot);
    // Exact, so the rotation part must go through the same calculation as the matrix
    // interpolation.
    EXPECT_EQ(rot, expectedRot);
    // Linear per component: 2 - 0.75 * 6 = -2.5, 4 - 0.75 * 4 = 1 and 6 + 0.75 * 2 = 7.5.
    EXPECT_PRED_FORMAT3(vtest::near, out.translation(), ZtPoint(-2.5f, 1, 7.5f), 1e-6f);

    // The output may be either key.
    ZtCoordSystem asA = b, asB = c;
    ZtInterpolateCoordSystems(asA, asA, c, 0.75f);
    ZtInterpolateCoordSystems(asB, b, asB, 0.75f);
    EXPECT_EQ(asA, out);
    EXPECT_EQ(asB, out);
}

TEST(ZtQuaternion, ThreeKeyBlendOfCoordinateSystems) {
    ZtCoordSystem k0, k1, k2;
    // The keys lie on known quadratics: angle 0.1 t^2, x = t^2 and y = t^2 + 1 at times 0, 1 and
    // 2.
    k0.setRotationAndTranslation(rowRotZ(0), ZtPoint(0, 1, 0));
    k1.setRotationAndTranslation(rowRotZ(0.1f), ZtPoint(1, 2, 0));
    k2.setRotationAndTranslation(rowRotZ(0.4f), ZtPoint(4, 5, 0));
    ZtCoordSystem out;
    ZtBlendCoordSystems(out, k0, k1, k2, 0, 1, 2, 3);
    ZtMatrix3 rot;
    out.getRotation(rot);
    EXPECT_PRED_FORMAT3(vtest::near, rot, rowRotZ(0.9f), 2e-6f);
    // x = t^2, y = t^2 + 1: at t = 3, 9 and 10.
    EXPECT_PRED_FORMAT3(vtest::near, out.translation(), ZtPoint(9, 10, 0), 1e-5f);
    EXPECT_TRUE(out.isAffine());

    const float times[3] = {0, 1, 2};
    const ZtCoordSystem* keys[3] = {&k0, &k1, &k2};
    // The blend must pass through its keys in rotation and in translation.
    for (int i = 0; i < 3; ++i) {
        ZtCoordSystem& returned = ZtBlendCoordSystemsRef(out, k0, k1, k2, 0, 1, 2, times[i]);
        EXPECT_EQ(&returned, &out);
        EXPECT_PRED_FORMAT3(vtest::near, out, *keys[i], 2e-6f) << "key " << i;
    }

    ZtCoordSystem expected;
    ZtBlendCoordSystems(expected, k0, k1, k2, 0, 1, 2, 0.4f);
    ZtCoordSystem as0 = k0, as1 = k1, as2 = k2;
    ZtBlendCoordSystems(as0, as0, k1, k2, 0, 1, 2, 0.4f);
    ZtBlendCoordSystems(as1, k0, as1, k2, 0, 1, 2, 0.4f);
    ZtBlendCoordSystems(as2, k0, k1, as2, 0, 1, 2, 0.4f);
    EXPECT_EQ(as0, expected);
    EXPECT_EQ(as1, expected);
    EXPECT_EQ(as2, expected);
}

TEST(ZtQuaternion, QuadraticThroughThreePoints) {
    // Three points, the position t to evaluate at and the value there. The first three rows sample
    // t^2, and the last row samples 2t, so the curve may degenerate to a line.
    struct Case {
        float x0, y0, x1, y1, x2, y2, t, expected;
    } cases[] = {
        {0, 0, 1, 1, 2, 4, 3, 9},
        {0, 0, 1, 1, 2, 4, 1.5f, 2.25f},
        {2, 4, 0, 0, 1, 1, -1, 1},             // keys in any order
        {-1, 5, 0.5f, 5, 3, 5, 10, 5},         // a constant
        {1, 2, 2, 4, 3, 6, 7, 14},             // a line
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ZtQuadraticThrough3(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, c.t), c.expected, 1e-4f)
            << "t = " << c.t;
    // Two points share x = 1, so no quadratic fits and the division by their distance leaves a
    // value that is not finite.
    EXPECT_FALSE(std::isfinite(ZtQuadraticThrough3(1, 0, 1, 1, 2, 2, 0.5f)));
}

TEST(ZtQuaternion, FloatArrayCurve) {
    ZtDArray<float> rising;
    rising.append(0);
    rising.append(1);
    ZtDArray<float> peak = rising;
    peak.append(0);
    struct Case {
        // A reference, so the arrays must outlive the table.
        const ZtDArray<float>& values;
        float x, expected;
    } cases[] = {
        {rising, 0.25f, 0.75f}, {rising, 0, 1}, {rising, 1, 0},
        {peak, 0.5f, 0}, {peak, 0.25f, 0.5f}, {peak, 1, 1},
        // Outside [0, 1] the ends hold.
        {peak, -3, 1}, {peak, 7, 1}, {rising, 1.5f, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ZtEvalFloatArrayCurve(c.values, c.x), c.expected) << "x = " << c.x;
    // A NaN position gives the result of the first sample, 1 - 0 = 1, and must not be turned into
    // an index.
    EXPECT_FLOAT_EQ(ZtEvalFloatArrayCurve(rising, std::nanf("")), 1);

    ZtDArray<float> one;
    one.append(0.25f);
    // A single sample is a constant curve: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(ZtEvalFloatArrayCurve(one, 0.6f), 0.75f);
    const ZtDArray<float> none;
    // An empty array acts like a sample of 0 and gives 1.
    EXPECT_FLOAT_EQ(ZtEvalFloatArrayCurve(none, 0.5f), 1);
}

}  // namespace
