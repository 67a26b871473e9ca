// Conversions between rotation matrices and three angles about the
// coordinate axes in a chosen axis order, and the filter that keeps a
// sequence of angle triples continuous (no jumps of a whole turn, no flips
// to the equivalent solution) when a motion is converted frame by frame.
//
// Axis numbers are 1 X, 2 Y, 3 Z. An order lists three of them in the order
// the rotations are composed: the matrix is R(order[2]) x R(order[1]) x
// R(order[0]) in the row convention of ZtMatrix3, so in the column form of a
// ZtCoordSystem the rotation about order[0] is the outermost. Angles are
// radians, indexed by axis (never by position in the order): about X in
// angles[0] (or .x), about Y in angles[1], about Z in angles[2].
#pragma once

#include "base/ZtMatrix3.h"
#include "base/ZtNumericArray.h"
#include "base/ZtPoint.h"

// out = the rotation of the angles in the order; returns out. A step whose
// axis number is not 1, 2 or 3 adds no rotation.
ZtMatrix3& ZtEulerToMatrix3(ZtMatrix3& out, const ZtPoint& angles, const int order[3]);
// The same with the order in items 0-2 of an array (and the angles in items
// 0-2 of an array); missing items count as 0, an axis number that adds no
// rotation or an angle of 0.
ZtMatrix3& ZtEulerToMatrix3(ZtMatrix3& out, const ZtPoint& angles, const ZtIntArray& order);
ZtMatrix3& ZtEulerToMatrix3(ZtMatrix3& out, const ZtFloatArray& angles, const ZtIntArray& order);

// The three angles of the rotation M for the order. For the six orders of
// distinct axes, ZtEulerToMatrix3 of the result gives M back. Orders whose
// first and last axes are equal give the proper Euler angles by position,
// of which the angle of the repeated axis is stored last over the first and
// the slot of the axis not named stays as it was. An order with an axis
// number other than 1, 2 or 3 leaves the angles unchanged.
void ZtMatrix3ToEuler(float angles[3], const int order[3], const ZtMatrix3& M);

// The filter modes, chosen process-wide by ZtSetEulerFilterMode (1 at
// start): the candidate nearest to the previous angles, or the candidate
// whose middle angle keeps the sign of its cosine. Any other mode passes the
// current angles through unfiltered.
enum {
    ZtFilterEulerNearest = 0,
    ZtFilterEulerCosine = 1,
};
void ZtSetEulerFilterMode(int mode);
int ZtEulerFilterMode();

// out = current made continuous with previous for the order: of the two
// angle triples that give the rotation, the one chosen by the filter mode,
// each angle moved by whole turns to within half a turn of its previous
// value. out may be current or previous. An order with an axis number
// other than 1, 2 or 3 passes the current angles through.
void ZtFilterEulerAngles(float out[3], const float previous[3], const float current[3],
                         const int order[3]);
// The same on items 0-2 of the arrays (missing items count as 0); out is
// grown to three items when it holds fewer.
void ZtFilterEulerAngles(ZtFloatArray& out, const ZtFloatArray& previous,
                         const ZtFloatArray& current, const ZtIntArray& order);
// The filter applied to items 0, 1, 2 taken directly as the first, middle
// and last angle of the order.
void ZtFilterEulerAnglesUnordered(ZtFloatArray& out, const ZtFloatArray& previous,
                                  const ZtFloatArray& current);

// +1 when the cosine of the angle is positive, -1 when negative, 0 when the
// angle is exactly a quarter turn from a multiple of a whole turn.
int ZtCosineSign(float angle);
// angle moved by whole turns to within pi of reference.
float ZtWrapAngleNear(float reference, float angle);
// The angle in [-pi/2, 3pi/2] with the given sine (clamped to [-1, 1]) on the
// side of the cosine's sign.
float ZtAngleFromSine(float sine, float cosine);
// Stores atan2f(y, x) in *out and returns it.
float ZtAtan2(float* out, float y, float x);
