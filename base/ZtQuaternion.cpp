/*
 * Converts rotations between matrices, quaternions and rotation vectors, and interpolates between
 * two or three keys. The matrix interpolations express one key relative to another, turn that into
 * a rotation vector by way of Euler angles and a quaternion, scale or blend the vector, and
 * multiply the resulting step back onto the base key. Coordinate systems treat rotation this way
 * and translation separately, linearly or by a quadratic. Nothing is kept between calls, and the
 * quaternion formulas expect unit length.
 */
#include "base/ZtQuaternion.h"

#include "base/ZtEuler.h"
#include "base/ZtMathConstants.h"

#include <cmath>

namespace {

// The half-angle quaternion about one coordinate axis (0 X, 1 Y, 2 Z); the
// other components are 0 times the sine so that they carry its sign.
ZtQuaternion axisQuaternion(int axis, float angle) {
    const float h = angle / 2.0f;
    const float c = std::cos(h), s = std::sin(h);
    ZtPoint v(0.0f * s, 0.0f * s, 0.0f * s);
    v[axis] = s;
    return ZtQuaternion(c, v);
}

// R x m^T: the rotation carrying m to R.
ZtMatrix3 relativeRotation(const ZtMatrix3& R, const ZtMatrix3& m) {
    ZtMatrix3 mt, r;
    mt.setTranspose(m);
    r.setProduct(R, mt);
    return r;
}

}  // namespace

// The order matters: used with ZtRotateByQuaternion, a * b turns by b first and then by a.
ZtQuaternion ZtQuaternion::operator*(const ZtQuaternion& b) const {
    const ZtPoint c = v.cross(b.v);
    return ZtQuaternion(w * b.w - v.dot(b.v),
                        v.x * b.w + (w * b.v.x + c.x),
                        v.y * b.w + (w * b.v.y + c.y),
                        v.z * b.w + (w * b.v.z + c.z));
}

ZtQuaternion ZtQuaternion::operator+(const ZtQuaternion& b) const {
    return ZtQuaternion(w + b.w, v + b.v);
}

ZtQuaternion ZtQuaternion::operator*(float s) const {
    return ZtQuaternion(w * s, v * s);
}

ZtQuaternion ZtQuaternion::operator-() const {
    return ZtQuaternion(-w, -v);
}

ZtQuaternion& ZtSlerp(ZtQuaternion& out, const ZtQuaternion& q0, const ZtQuaternion& q1,
                      float t) {
    const ZtQuaternion a = q0, b = q1;
    // The sign of c is not adjusted, so keys with a negative dot product are joined along the
    // longer arc. Negating one key, which leaves its rotation unchanged, selects the shorter.
    const float c = a.dot(b);
    const float s = std::sqrt(1.0f - c * c);
    const float angle = std::acos(c);
    // A |c| above 1 makes s a NaN, which fails this test as 0 does. From the identity to a half
    // turn about z, t = 0.5 gives k0 = k1 = 0.707, a quarter turn.
    if (s > 0.0f) {
        const float k1 = float(std::sin(double(t * angle)) / s);
        const float k0 = float(std::sin(double((1.0f - t) * angle)) / s);
        out = a * k0 + b * k1;
    } else {
        // Equal or opposite keys (or |c| > 1 by rounding).
        out = a;
    }
    return out;
}

ZtPoint ZtRotateByQuaternion(const ZtPoint& p, const ZtQuaternion& q) {
    // Expands q p q* for a unit q into two cross products. A quarter turn about z takes (1,0,0) to
    // (1,0,0) + (0,1,0) + (-1,0,0) = (0,1,0).
    const ZtPoint t = q.v.cross(p) * 2.0f;
    return p + t * q.w + q.v.cross(t);
}

void ZtQuaternionToMatrix3(ZtMatrix3& out, const ZtQuaternion& q) {
    const float w = q.w, x = q.v.x, y = q.v.y, z = q.v.z;
    const float xx = (x + x) * x, yy = (y + y) * y, zz = (z + z) * z;
    out = ZtMatrix3(1.0f - yy - zz, 2.0f * (x * y + w * z), 2.0f * (x * z - w * y),
                    2.0f * (x * y - w * z), 1.0f - zz - xx, 2.0f * (y * z + w * x),
                    2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - xx - yy);
}

void ZtMatrix3ToQuaternion(const ZtMatrix3& M, ZtQuaternion& out) {
    static const int order[3] = {1, 2, 3};
    float angles[3] = {0.0f, 0.0f, 0.0f};
    ZtMatrix3ToEuler(angles, order, M);
    out = (axisQuaternion(0, angles[0]) * axisQuaternion(1, angles[1])) *
          axisQuaternion(2, angles[2]);
}

void ZtMatrix3ToRotationVector(const ZtMatrix3& M, ZtPoint& out) {
    ZtQuaternion q;
    ZtMatrix3ToQuaternion(M, q);
    const float s = q.v.length();
    // s is not negative, so the angle starts between 0 and a full turn; above a half turn it
    // becomes the shorter turn the other way. With w = -0.707 and s = 0.707, 270 degrees becomes
    // -90.
    float d = float(2.0 * std::atan2(double(s), double(q.w)));
    if (d > ZtPi)
        d -= ZtTwoPi;
    else if (d < -ZtPi)
        d += ZtTwoPi;
    // Keeps a vanishing s out of the division. For a small turn with w near 1 the half angle about
    // equals its sine, so twice v is already axis times angle.
    if (double(s) > 0.001)
        out = ZtPoint(q.v.x * d / s, q.v.y * d / s, q.v.z * d / s);
    else
        out = q.v * 2.0f;
}

void ZtRotationVectorToMatrix3(ZtMatrix3& out, const ZtPoint& r) {
    const float a = r.length();
    // A vector holding a NaN goes on to give a NaN matrix rather than the
    // identity, so that a failed computation upstream stays visible.
    if (a == 0.0f) {
        out = ZtIdentityMatrix3;
        return;
    }
    const float x = r.x / a, y = r.y / a, z = r.z / a;
    const float c = std::cos(a), s = std::sin(a);
    const float t = 1.0f - c;
    // Turns in the same sense as ZtQuaternionToMatrix3: a quarter turn about z gives the rows
    // (0,1,0), (-1,0,0), (0,0,1) in both.
    out = ZtMatrix3(t * x * x + c, t * x * y + z * s, t * x * z - y * s,
                    t * x * y - z * s, t * y * y + c, t * y * z + x * s,
                    t * x * z + y * s, t * y * z - x * s, t * z * z + c);
}

void ZtInterpolateRotation(ZtMatrix3& out, const ZtMatrix3& a, const ZtMatrix3& b, float t) {
    ZtPoint r;
    ZtMatrix3ToRotationVector(relativeRotation(b, a), r);
    ZtMatrix3 step;
    // Scaling the vector scales the angle about a fixed axis. t = 0 makes step the identity and
    // gives a; t = 1 gives b, up to rounding.
    ZtRotationVectorToMatrix3(step, r * t);
    out.setProduct(step, a);
}

ZtMatrix3& ZtInterpolateRotationRef(ZtMatrix3& out, const ZtMatrix3& a, const ZtMatrix3& b,
                                    float t) {
    ZtInterpolateRotation(out, a, b, t);
    return out;
}

void ZtInterpolateRotation3(ZtMatrix3& out, const ZtMatrix3& a, const ZtMatrix3& b,
                            const ZtMatrix3& c, float ta, float tb, float tc, float t) {
    ZtPoint ra, rc;
    ZtMatrix3ToRotationVector(relativeRotation(a, b), ra);
    ZtMatrix3ToRotationVector(relativeRotation(c, b), rc);
    // Lagrange weights of the quadratic through (dA, ra), (0, 0), (dC, rc).
    const float dA = ta - tb, dC = tc - tb, dT = t - tb;
    // The three times must differ from one another, or den is 0. For times 0, 1, 2 and t = 0, dA =
    // -1, dC = 1 and dT = -1 give den = -2, wA = 1 and wC = 0, which leads back to a.
    const float den = dA * dC * (dC - dA);
    const float wA = dC * dT * (dC - dT) / den;
    const float wC = dA * dT * (dT - dA) / den;
    ZtMatrix3 step;
    ZtRotationVectorToMatrix3(step, ra * wA + rc * wC);
    out.setProduct(step, b);
}

ZtMatrix3& ZtInterpolateRotation3Ref(ZtMatrix3& out, const ZtMatrix3& a, const ZtMatrix3& b,
                                     const ZtMatrix3& c, float ta, float tb, float tc, float t) {
    ZtInterpolateRotation3(out, a, b, c, ta, tb, tc, t);
    return out;
}

void ZtInterpolateCoordSystems(ZtCoordSystem& out, const ZtCoordSystem& a,
                               const ZtCoordSystem& b, float t) {
    ZtMatrix3 ra, rb, r;
    a.getRotation(ra);
    b.getRotation(rb);
    ZtInterpolateRotation(r, ra, rb, t);
    const ZtPoint ta = a.translation(), tb = b.translation();
    const ZtPoint tr(ta.x + (tb.x - ta.x) * t, ta.y + (tb.y - ta.y) * t,
                     ta.z + (tb.z - ta.z) * t);
    // Both keys have been read by now, so out may be one of them; the reset clears whatever else
    // out held.
    out = ZtIdentityCoordSystem;
    out.setRotation(r);
    out.setTranslation(tr);
}

ZtCoordSystem& ZtInterpolateCoordSystemsRef(ZtCoordSystem& out, const ZtCoordSystem& a,
                                            const ZtCoordSystem& b, float t) {
    ZtInterpolateCoordSystems(out, a, b, t);
    return out;
}

void ZtBlendCoordSystems(ZtCoordSystem& out, const ZtCoordSystem& k0, const ZtCoordSystem& k1,
                         const ZtCoordSystem& k2, float t0, float t1, float t2, float t) {
    ZtMatrix3 r0, r1, r2, r;
    k0.getRotation(r0);
    k1.getRotation(r1);
    k2.getRotation(r2);
    ZtInterpolateRotation3(r, r0, r1, r2, t0, t1, t2, t);
    ZtPoint tr;
    for (int i = 0; i < 3; ++i)
        tr[i] = ZtQuadraticThrough3(t0, k0.s[12 + i], t1, k1.s[12 + i], t2, k2.s[12 + i], t);
    out = ZtIdentityCoordSystem;
    out.setRotation(r);
    out.setTranslation(tr);
}

ZtCoordSystem& ZtBlendCoordSystemsRef(ZtCoordSystem& out, const ZtCoordSystem& k0,
                                      const ZtCoordSystem& k1, const ZtCoordSystem& k2,
                                      float t0, float t1, float t2, float t) {
    ZtBlendCoordSystems(out, k0, k1, k2, t0, t1, t2, t);
    return out;
}

float ZtQuadraticThrough3(float x0, float y0, float x1, float y1, float x2, float y2, float t) {
    // Equals (x0 - x1)(x0 - x2)(x1 - x2), so it is 0 when two abscissas coincide. The points
    // (0,0), (1,1), (2,4) give r = -2, then A = 1, B = 0, C = 0.
    const float r = (x1 * x2 - (x1 + x2 - x0) * x0) * (x1 - x2);
    const float A = ((x1 - x2) * y0 + (x2 - x0) * y1 + (x0 - x1) * y2) / r;
    const float B = ((x2 * x2 - x1 * x1) * y0 + (x0 * x0 - x2 * x2) * y1 +
                     (x1 * x1 - x0 * x0) * y2) / r;
    const float C = ((x1 - x2) * x1 * x2 * y0 + (x2 - x0) * x2 * x0 * y1 +
                     (x0 - x1) * x0 * x1 * y2) / r;
    return A * t * t + B * t + C;
}

float ZtEvalFloatArrayCurve(const ZtDArray<float>& values, float x) {
    const int n = values.count;
    if (n == 0)
        return 1.0f;
    if (!(x >= 0.0f))
        x = 0.0f;   // also for NaN
    else if (x > 1.0f)
        x = 1.0f;
    const float p = float(n - 1) * x;
    const int i = int(p);
    const float a = values.items[i];
    // At x = 1, i is the last index and a stands in for the value past the end. For {0, 0.5, 1}
    // and x = 0.75, p = 1.5 blends 0.5 and 1 to 0.75, and the result is 0.25.
    const float b = i + 1 < n ? values.items[i + 1] : a;
    const float f = p - float(i);
    return 1.0f - ((1.0f - f) * a + f * b);
}
