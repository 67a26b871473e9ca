// A 3x3 single-precision matrix, used for rotations: the rotation part of a
// ZtCoordSystem, the result of the Euler-angle, quaternion and
// rotation-vector conversions, and the rotation of a body scaling.
//
// Stored row by row (element (r, c) is m[r][c]) with the row-vector
// convention: a vector v maps to v x M, and row j is the image of axis j.
// The rotation part of a coordinate system (ZtCoordSystem::getRotation) has
// row j equal to the coordinate system's axis column j. A x B applies A
// first, then B. The elementary rotations, right-handed, in this convention:
//   Rx(a) = [[1, 0, 0], [0, c, s], [0, -s, c]]
//   Ry(a) = [[c, 0, -s], [0, 1, 0], [s, 0, c]]
//   Rz(a) = [[c, s, 0], [-s, c, 0], [0, 0, 1]]
// Operations taking an output read all their inputs before writing, so the
// output may be one of the inputs. Nothing here reports an error: singular
// or degenerate input gives non-finite elements.
#pragma once

#include "base/ZtPoint.h"

#include <iosfwd>

class ZtMatrix3 {
public:
    float m[3][3];

    // A default matrix is the identity.
    constexpr ZtMatrix3() : m{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}
    constexpr ZtMatrix3(float m00, float m01, float m02,
                        float m10, float m11, float m12,
                        float m20, float m21, float m22)
        : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}

    float* operator[](int r) { return m[r]; }
    const float* operator[](int r) const { return m[r]; }

    // Diagonal v, all other elements 0.
    ZtMatrix3& operator=(float v);
    void setDiagonal(float v);
    // The diagonal becomes v; the other elements stay.
    void fillDiagonal(float v);

    // this = a x b; this may be a or b.
    void setProduct(const ZtMatrix3& a, const ZtMatrix3& b);
    ZtMatrix3 operator*(float v) const;
    // The scalar added to or subtracted from every element.
    ZtMatrix3 operator+(float v) const;
    ZtMatrix3 operator-(float v) const;
    ZtMatrix3 operator+(const ZtMatrix3& b) const;
    ZtMatrix3 operator-(const ZtMatrix3& b) const;
    ZtMatrix3& operator*=(float v);
    ZtMatrix3& operator+=(const ZtMatrix3& b);

    // this = transpose of a; a may be this.
    void setTranspose(const ZtMatrix3& a);
    void transpose();

    // out = v x M (v a row vector); out may be v.
    static void vectorTimes(ZtPoint& out, const ZtPoint& v, const ZtMatrix3& M);
    // out = M x v (v a column vector); out may be v.
    static void multiplyVector(ZtPoint& out, const ZtMatrix3& M, const ZtPoint& v);

    // M x diag(sx, sy, sz): column 0 times sx, column 1 times sy, ...
    void scaleColumns(float sx, float sy, float sz);

    // Rotation about the frame's own axis: M = Rx(a) x M, and so on.
    void rotateX(float angle);
    void rotateY(float angle);
    void rotateZ(float angle);
    // Rotation about the parent's axis: M = M x Rx(a), and so on.
    void rotateParentX(float angle);
    void rotateParentY(float angle);
    void rotateParentZ(float angle);

    // Exact equality of all nine elements (a NaN makes it false).
    bool operator==(const ZtMatrix3& b) const;
    bool operator!=(const ZtMatrix3& b) const { return !(*this == b); }
    // Every element within 0.0001 of b's.
    bool isNear(const ZtMatrix3& b) const;
    // No element is NaN.
    bool isValid() const;
    // (row0 x row1) . row2 > 0
    bool isRightHanded() const;
    // Rows pairwise perpendicular within 0.0001 after normalising (lengths
    // are not checked).
    bool isOrthogonal() const;
    // Every row of length 1 within 0.0001 (perpendicularity not checked).
    bool hasUnitRows() const;

    // Writes the matrix in a fixed-width layout, one row a line.
    void print(std::ostream& os) const;

    // --- Euler angles (see ZtEuler.h) ---
    // The angles of this rotation for the axis order (1 X, 2 Y, 3 Z).
    void toEuler(float angles[3], const int order[3]) const;
    // Replaces the rotation by its part about the axis (0 X, 1 Y, 2 Z); any
    // other axis is a programming error and aborts the process.
    void keepRotationAbout(int axis);

    // --- Determinant, inverses, orthonormalisation ---
    float determinant() const;
    // this = a^-1 by the cross products of a's columns; this may be a.
    void setInverse(const ZtMatrix3& a);
    // this = a^-1 for a matrix whose rows are perpendicular (a rotation with
    // per-row scale); this may be a.
    void setScaledInverse(const ZtMatrix3& a);
    void invertScaled();
    // Replaces a nearly orthogonal matrix by the nearest rotation
    // (M (M^T M)^-1/2 by its series; diverges when M^T M is far from I).
    void orthonormalize();
    // Two rounds of averaging the row- and column-normalised matrix with its
    // cofactor matrix; a rotation is left unchanged.
    void orthonormalizeCofactor();
    // Scales the component of row r along v by |v|; the rest of the row
    // stays. A row index outside 0..2 changes nothing.
    void scaleRowAlong(int r, const ZtPoint& v);
    // M = M x (I + (|v| - 1) u u^T), u = v / |v|.
    void scaleAlong(const ZtPoint& v);
};

extern const ZtMatrix3 ZtIdentityMatrix3;

// "[", then each row as "  [ a b c ]" on its own line, then an empty line
// and "]".
std::ostream& operator<<(std::ostream& os, const ZtMatrix3& m);
