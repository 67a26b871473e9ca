// Rotations as quaternions and as rotation vectors (unit axis times angle),
// their conversions from and to ZtMatrix3 (row convention), and the
// interpolation of rotations and coordinate systems between two keys
// (linear in the relative rotation vector, so along the shorter path) and
// through three timed keys (quadratic); also the evaluation of an evenly
// spaced float array as a curve on [0, 1].
#pragma once

#include "base/ZtArray.h"
#include "base/ZtCoordSystem.h"
#include "base/ZtMatrix3.h"
#include "base/ZtPoint.h"

// w followed by the vector part v (16 bytes). The unit quaternion
// (cos(a/2), u sin(a/2)) is the rotation by a about the unit axis u; q and
// -q are the same rotation.
class ZtQuaternion {
public:
    float w;
    ZtPoint v;

    // A default quaternion is the identity rotation (1, 0, 0, 0).
    constexpr ZtQuaternion() : w(1.0f), v() {}
    constexpr ZtQuaternion(float qw, const ZtPoint& qv) : w(qw), v(qv) {}
    constexpr ZtQuaternion(float qw, float qx, float qy, float qz) : w(qw), v(qx, qy, qz) {}

    float dot(const ZtQuaternion& b) const { return w * b.w + v.dot(b.v); }
    // The Hamilton product: (this * b) turns by b first, then by this.
    ZtQuaternion operator*(const ZtQuaternion& b) const;
    ZtQuaternion operator+(const ZtQuaternion& b) const;
    ZtQuaternion operator*(float s) const;
    ZtQuaternion operator-() const;
    ZtQuaternion conjugate() const { return ZtQuaternion(w, -v); }
};

// out = the spherical interpolation from q0 (t = 0) to q1 (t = 1) on the
// four-dimensional sphere; returns out. The sign of q0 . q1 is not
// examined: keys in opposite hemispheres are joined along the longer arc,
// and keys q and -q give q for every t. out may be a key.
ZtQuaternion& ZtSlerp(ZtQuaternion& out, const ZtQuaternion& q0, const ZtQuaternion& q1, float t);
// p turned by the unit quaternion q (equals p x ZtQuaternionToMatrix3(q)).
ZtPoint ZtRotateByQuaternion(const ZtPoint& p, const ZtQuaternion& q);

// out = the rotation of the unit quaternion q.
void ZtQuaternionToMatrix3(ZtMatrix3& out, const ZtQuaternion& q);
// The quaternion of the rotation M (through its X Y Z Euler angles).
void ZtMatrix3ToQuaternion(const ZtMatrix3& M, ZtQuaternion& out);
// The rotation vector of M, its angle in [-pi, pi].
void ZtMatrix3ToRotationVector(const ZtMatrix3& M, ZtPoint& out);
// out = the rotation by |r| about r / |r|; the identity for r = 0, NaN
// elements for a vector holding a NaN.
void ZtRotationVectorToMatrix3(ZtMatrix3& out, const ZtPoint& r);

// Interpolation. Each operation has a form returning out. The output may
// be one of the keys in every one of them.

// out = the rotation a fraction t of the way from a (t = 0) to b (t = 1),
// along the shorter path.
void ZtInterpolateRotation(ZtMatrix3& out, const ZtMatrix3& a, const ZtMatrix3& b, float t);
ZtMatrix3& ZtInterpolateRotationRef(ZtMatrix3& out, const ZtMatrix3& a, const ZtMatrix3& b,
                                    float t);
// out = the rotation at time t on the quadratic (in rotation vectors
// relative to b) through a at ta, b at tb, c at tc. Equal key times give
// non-finite elements.
void ZtInterpolateRotation3(ZtMatrix3& out, const ZtMatrix3& a, const ZtMatrix3& b,
                            const ZtMatrix3& c, float ta, float tb, float tc, float t);
ZtMatrix3& ZtInterpolateRotation3Ref(ZtMatrix3& out, const ZtMatrix3& a, const ZtMatrix3& b,
                                     const ZtMatrix3& c, float ta, float tb, float tc, float t);
// out = the affine transform a fraction t of the way from a to b: rotation
// parts by ZtInterpolateRotation, translations linearly; the bottom row of
// out is 0 0 0 1 whatever the keys hold.
void ZtInterpolateCoordSystems(ZtCoordSystem& out, const ZtCoordSystem& a,
                               const ZtCoordSystem& b, float t);
ZtCoordSystem& ZtInterpolateCoordSystemsRef(ZtCoordSystem& out, const ZtCoordSystem& a,
                                            const ZtCoordSystem& b, float t);
// out = the affine transform at time t through k0 at t0, k1 at t1, k2 at
// t2: rotation parts by ZtInterpolateRotation3 with k1 as the reference,
// translations by ZtQuadraticThrough3 per component.
void ZtBlendCoordSystems(ZtCoordSystem& out, const ZtCoordSystem& k0, const ZtCoordSystem& k1,
                         const ZtCoordSystem& k2, float t0, float t1, float t2, float t);
ZtCoordSystem& ZtBlendCoordSystemsRef(ZtCoordSystem& out, const ZtCoordSystem& k0,
                                      const ZtCoordSystem& k1, const ZtCoordSystem& k2,
                                      float t0, float t1, float t2, float t);
// The value at t of the quadratic through (x0, y0), (x1, y1), (x2, y2).
// Equal x values give a non-finite result.
float ZtQuadraticThrough3(float x0, float y0, float x1, float y1, float x2, float y2, float t);

// One minus the piecewise-linear curve through the values spread evenly
// over [0, 1], at x. x is held to [0, 1]; with no values the curve is 0,
// so the result is 1.
float ZtEvalFloatArrayCurve(const ZtDArray<float>& values, float x);
