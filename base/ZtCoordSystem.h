// The 4x4 single-precision transform of a body, a camera, a light or a
// drawable: a frame given in its parent's frame.
//
// Sixteen floats s[0..15] stored column by column (row r, column c is
// s[r + 4c]), the layout OpenGL takes. Points are column vectors: a point p
// of the frame is M x (p, 1) in the parent frame. Columns 0, 1, 2 are the
// frame's X, Y, Z axes in the parent frame, column 3 (s[12..14]) its origin;
// the bottom row of an affine transform is 0 0 0 1. An edit in the local
// frame multiplies on the right (M x T), one in the parent frame on the
// left (T x M); a parent chain composes as global = parentGlobal x local.
//
// The rotation part as a ZtMatrix3 (getRotation/setRotation) has row j equal
// to axis column j, so the row-vector product with it turns a vector as the
// 3x3 part of this matrix does.
//
// Operations taking an output read all their inputs before writing, so the
// output may be one of the inputs. Nothing here reports an error: singular
// or degenerate input gives non-finite elements.
#pragma once

#include "base/ZtMatrix3.h"
#include "base/ZtPoint.h"

#include <iosfwd>

class ZtCoordSystem {
public:
    float s[16];

    // A default coordinate system is the identity.
    constexpr ZtCoordSystem() : s{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // Sixteen elements in storage order.
    explicit ZtCoordSystem(const float elements[16]);

    float& operator[](int i) { return s[i]; }
    float operator[](int i) const { return s[i]; }

    // --- Construction, access, arithmetic ---
    // Diagonal v, all other elements 0 (1 gives the identity).
    void setDiagonal(float v);
    // s[0], s[5], s[10], s[15] become v; the others stay.
    void fillDiagonal(float v);
    // Row j of out = axis column j.
    void getRotation(ZtMatrix3& out) const;
    // Axis column j = row j of r; the other elements stay.
    void setRotation(const ZtMatrix3& r);
    void getTranslation(ZtPoint& out) const;
    ZtPoint translation() const { return ZtPoint(s[12], s[13], s[14]); }
    void setTranslation(const ZtPoint& t);
    // Rotation part and translation set, bottom row 0 0 0 1.
    void setRotationAndTranslation(const ZtMatrix3& r, const ZtPoint& t);
    ZtCoordSystem operator+(float v) const;
    ZtCoordSystem operator+(const ZtCoordSystem& b) const;
    ZtCoordSystem operator-(const ZtCoordSystem& b) const;
    // this = transpose of a; a may be this.
    void setTranspose(const ZtCoordSystem& a);
    void transpose();
    // this = b x a: a applied first, then b. this may be a or b.
    void setConcatenation(const ZtCoordSystem& a, const ZtCoordSystem& b);
    // this = other x this for affine transforms (3x4 part; the bottom row
    // stays). other may be this.
    void transformBy(const ZtCoordSystem& other);
    // The rotation r (row convention) applied after this, in the parent
    // frame: axes and translation turned; the bottom row stays.
    void rotateBy(const ZtMatrix3& r);
    // The rotation r (row convention) applied in the local frame: axis
    // column j becomes sum over k of r[j][k] x axis column k; the
    // translation and the bottom row stay.
    void rotateLocalBy(const ZtMatrix3& r);

    // --- Transforming points and vectors (out may be the input) ---
    // out = M x (p, 1), divided by w (a w of 0 gives non-finite coordinates).
    static void transformPoint(ZtPoint& out, const ZtPoint& p, const ZtCoordSystem& M);
    // out = (p, 1) x M as a row vector, divided by w.
    static void transformPointTransposed(ZtPoint& out, const ZtCoordSystem& M, const ZtPoint& p);
    // out = M x v, v = (x, y, z, w).
    static void transformVec4(float out[4], const float v[4], const ZtCoordSystem& M);
    // out = v x M.
    static void transformVec4Transposed(float out[4], const ZtCoordSystem& M, const float v[4]);

    // --- Local-frame edits: the change acts before the existing transform ---
    // Column 3 += d x axis column (all four rows).
    void translateLocalX(float d);
    void translateLocalY(float d);
    void translateLocalZ(float d);
    // Column 3 = M x (tx, ty, tz, 1).
    void translateLocal(float tx, float ty, float tz);
    void translateLocal(const ZtPoint& t) { translateLocal(t.x, t.y, t.z); }
    // Turn two axis columns (rows 0-2) about the frame's own axis.
    void rotateLocalX(float angle);
    void rotateLocalY(float angle);
    void rotateLocalZ(float angle);
    // M = M x R(u, a) about the unit axis u (not normalised here); column 3
    // stays.
    void rotateLocalAxis(const ZtPoint& u, float angle);
    // Axis columns scaled (all four rows).
    void scaleLocal(float sx, float sy, float sz);
    void scaleLocal(const ZtPoint& f) { scaleLocal(f.x, f.y, f.z); }

    // --- Parent-frame edits: the change acts after the existing transform ---
    // Row 0 (1, 2) += d x row 3 in all four columns.
    void translateX(float d);
    void translateY(float d);
    void translateZ(float d);
    void translate(float tx, float ty, float tz);
    void translate(const ZtPoint& t) { translate(t.x, t.y, t.z); }
    // Turn two rows (all four columns) about the parent's axis.
    void rotateParentX(float angle);
    void rotateParentY(float angle);
    void rotateParentZ(float angle);
    // M = R(u, a) x M on rows 0-2; row 3 stays.
    void rotateParentAxis(const ZtPoint& u, float angle);
    // Rows 0, 1, 2 scaled in all four columns (translation included).
    void scale(float sx, float sy, float sz);
    void scale(const ZtPoint& f) { scale(f.x, f.y, f.z); }
    // M = T(p) x M x T(-p): the transform made to act about the point p.
    void pivotAbout(const ZtPoint& p);

    // --- Comparisons and tests ---
    // Exact equality of all sixteen elements (a NaN makes it false).
    bool operator==(const ZtCoordSystem& b) const;
    bool operator!=(const ZtCoordSystem& b) const { return !(*this == b); }
    // Every element within 0.0001 of b's.
    bool isNear(const ZtCoordSystem& b) const;
    // No element is NaN.
    bool isValid() const;
    // Valid, with a bottom row of exactly 0 0 0 1.
    bool isAffine() const;
    // Axis columns pairwise perpendicular within 0.0001 after normalising.
    bool isOrthogonal() const;
    // Bottom row exactly 0 0 0 1 and every axis column of length 1 within
    // 0.0001.
    bool hasUnitAxes() const;

    // Writes the matrix in a fixed-width layout, one column a line.
    void print(std::ostream& os) const;

    // --- Euler angles and interpolation (ZtEuler.h, ZtQuaternion.h) ---
    // The angles of the rotation part for the axis order (1 X, 2 Y, 3 Z).
    void toEuler(float angles[3], const int order[3]) const;
    // out = the transform a fraction t of the way from a to b (rotation
    // along the shorter path, translation linearly); returns out.
    static ZtCoordSystem& interpolate(ZtCoordSystem& out, const ZtCoordSystem& a,
                                      const ZtCoordSystem& b, float t);

    // --- Determinants and inverses ---
    // Determinant of the n x n sub-matrix whose element (i, j) is
    // s[4 rows[i] + cols[j]] (n at most 4, entries 0 to 3).
    float subDeterminant(const int* rows, const int* cols, int n) const;
    // subDeterminant without position i of rows and position j of cols.
    float(minor)(const int* rows, const int* cols, int i, int j, int n) const;
    // (-1)^(i+j) x minor.
    float cofactor(const int* rows, const int* cols, int i, int j, int n) const;
    // this = a^-1, general 4x4 (closed form); this may be a.
    void setInverse(const ZtCoordSystem& a);
    // Inverts itself, general 4x4 (by cofactors).
    void invert();
    // Replaces itself by its adjugate (the inverse times the determinant).
    void adjugate();
    // this = a^-1 for a rotation plus translation; this may be a.
    void setRigidInverse(const ZtCoordSystem& a);
    void invertRigid();
    // this = a^-1 for a rotation with per-axis scale plus translation; this
    // may be a.
    void setScaledInverse(const ZtCoordSystem& a);
    void invertScaled();
    // this = a^-1 for any affine a; this may be a.
    void setAffineInverse(const ZtCoordSystem& a);
    // The rotation part replaced by the nearest rotation.
    void orthonormalize();
};

extern const ZtCoordSystem ZtIdentityCoordSystem;

// "[", then each group of four elements in storage order as "  [ a b c d ]"
// on its own line, then an empty line and "]".
std::ostream& operator<<(std::ostream& os, const ZtCoordSystem& m);
