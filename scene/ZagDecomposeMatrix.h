// A placement matrix split into translation, per-axis scales and rotation
// angles (order Z, Y, X), for showing or editing where an animation stands.
// Shear is not detected: the columns are taken as orthogonal, and a
// negative scale shows up in the rotation.
#pragma once

class ZtCoordSystem;
class ZtMatrix3;
class ZtPoint;

// The angles ZtMatrix3ToEuler gives for the order 3, 2, 1, in its order.
void ZagMatrixToEulerZYX(float angles[3], const ZtMatrix3& rotation);
// Scales are the column lengths; a column of length 0 gives scale 0, and
// such a matrix has no rotation to read: angles 0.
void ZagDecomposeMatrix(float translation[3], float angles[3], ZtPoint& scales,
                        const ZtCoordSystem& m);
