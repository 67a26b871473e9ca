/*
 * Holds a 4x4 transform as sixteen floats in column order: elements 0-2, 4-6 and 8-10 are the
 * three axes, 12-14 the origin, and 3, 7, 11, 15 the bottom row. A point is transformed as matrix
 * times column, so local edits combine columns (the edit multiplied on the right) and parent edits
 * combine rows (multiplied on the left). The edits work in place and each builds on the result of
 * the one before, so their order matters. The inverses range from a general one to cheaper ones
 * that assume rigid, scaled or affine input. ZtMatrix3 carries the axes as its rows, which is why
 * the copies between the two need no transposition.
 */
#include "base/ZtCoordSystem.h"

#include "base/ZtEuler.h"
#include "base/ZtMatrix4x4.h"
#include "base/ZtQuaternion.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <ostream>
#include <utility>

const ZtCoordSystem ZtIdentityCoordSystem;

namespace {

// The cosine and sine of an edit angle, once, in single precision.
struct SinCos {
    float c, s;
    // The angle is in radians, as std::cos and std::sin take it.
    explicit SinCos(float a) : c(std::cos(a)), s(std::sin(a)) {}
};

// Rotation by the angle about the unit axis u, column form, R[row][col].
void axisRotation(float R[3][3], const ZtPoint& u, float angle) {
    // The axis is not normalized here, so a caller must pass unit length or the result also scales
    // and skews. For u = (0,0,1) and a quarter turn, c is about 0 and t about 1, giving R[1][0] =
    // 1 and R[0][1] = -1: X turns into Y.
    const SinCos a(angle);
    const float t = 1.0f - a.c;
    const float x = u.x, y = u.y, z = u.z;
    R[0][0] = t * x * x + a.c;
    R[0][1] = t * x * y - a.s * z;
    R[0][2] = t * x * z + a.s * y;
    R[1][0] = t * x * y + a.s * z;
    R[1][1] = t * y * y + a.c;
    R[1][2] = t * y * z - a.s * x;
    R[2][0] = t * x * z - a.s * y;
    R[2][1] = t * y * z + a.s * x;
    R[2][2] = t * z * z + a.c;
}

// Length of the axis column j (rows 0-2).
float axisLength(const float* s, int j) {
    const float* c = s + 4 * j;
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

// The difference is widened to double before the comparison, so the limit is not rounded to float.
// A NaN on either side compares false and counts as outside the tolerance.
bool withinTolerance(float a, float b) {
    return double(std::fabs(a - b)) <= 0.0001;
}

// Passed as both the row and the column list, this selects the whole 4x4 matrix for the
// determinant and cofactor calls.
const int kAllIndices[4] = {0, 1, 2, 3};

}  // namespace

// The sixteen values are taken in storage order, column after column, so the translation is
// expected at 12 to 14. A matrix written out row by row has to be transposed.
ZtCoordSystem::ZtCoordSystem(const float elements[16]) {
    std::memcpy(s, elements, sizeof s);
}

// ---------------------------------------------------------------------------
// Construction, access, arithmetic

void ZtCoordSystem::setDiagonal(float v) {
    // The diagonal elements are 0, 5, 10 and 15, the multiples of five; the rest are cleared.
    for (int i = 0; i < 16; ++i)
        s[i] = (i % 5 == 0) ? v : 0.0f;
}

// Unlike setDiagonal, this leaves the twelve other elements as they were.
void ZtCoordSystem::fillDiagonal(float v) {
    s[0] = s[5] = s[10] = s[15] = v;
}

// Row j of out receives axis column j, including any scale the axis carries.
void ZtCoordSystem::getRotation(ZtMatrix3& out) const {
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
            out.m[j][k] = s[4 * j + k];
}

// Replaces the three axes and keeps the translation and the bottom row; setRotationAndTranslation
// is the one that also resets the bottom row.
void ZtCoordSystem::setRotation(const ZtMatrix3& r) {
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
            s[4 * j + k] = r.m[j][k];
}

// The elements are returned as stored, not divided by s[15], so they are the true origin only when
// s[15] is 1.
void ZtCoordSystem::getTranslation(ZtPoint& out) const {
    out = ZtPoint(s[12], s[13], s[14]);
}

void ZtCoordSystem::setTranslation(const ZtPoint& t) {
    s[12] = t.x;
    s[13] = t.y;
    s[14] = t.z;
}

void ZtCoordSystem::setRotationAndTranslation(const ZtMatrix3& r, const ZtPoint& t) {
    setRotation(r);
    setTranslation(t);
    s[3] = s[7] = s[11] = 0.0f;
    s[15] = 1.0f;
}

// The bottom row takes part too, so an affine transform does not stay affine for a nonzero v.
ZtCoordSystem ZtCoordSystem::operator+(float v) const {
    ZtCoordSystem r;
    for (int i = 0; i < 16; ++i)
        r.s[i] = s[i] + v;
    return r;
}

// Adds element by element and does not compose transforms. The sum of two affine matrices has
// s[15] = 2, so isAffine() is false for it.
ZtCoordSystem ZtCoordSystem::operator+(const ZtCoordSystem& b) const {
    ZtCoordSystem r;
    for (int i = 0; i < 16; ++i)
        r.s[i] = s[i] + b.s[i];
    return r;
}

ZtCoordSystem ZtCoordSystem::operator-(const ZtCoordSystem& b) const {
    ZtCoordSystem r;
    for (int i = 0; i < 16; ++i)
        r.s[i] = s[i] - b.s[i];
    return r;
}

void ZtCoordSystem::setTranspose(const ZtCoordSystem& a) {
    // Built in a temporary so that a may be this matrix.
    ZtCoordSystem t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.s[r + 4 * c] = a.s[c + 4 * r];
    *this = t;
}

void ZtCoordSystem::transpose() {
    // The inner loop starts past the diagonal so that each pair is swapped once; running over all
    // c would swap every pair back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(s[r + 4 * c], s[c + 4 * r]);
}

void ZtCoordSystem::setConcatenation(const ZtCoordSystem& a, const ZtCoordSystem& b) {
    ZtMultiplyMatrix4x4(s, a.s, b.s);
}

// Puts other after this transform (other times this), computing rows 0-2 only. Both matrices are
// taken as affine: neither bottom row is read, and this one's is kept. The products are collected
// in t before anything is stored, so other may be this matrix.
void ZtCoordSystem::transformBy(const ZtCoordSystem& other) {
    const float* o = other.s;
    float t[12];
    for (int j = 0; j < 4; ++j) {
        const float* c = s + 4 * j;
        for (int i = 0; i < 3; ++i)
            t[3 * j + i] = o[i] * c[0] + o[4 + i] * c[1] + o[8 + i] * c[2];
    }
    // Only the origin column takes other's translation, because the axis columns have a bottom
    // element of 0 in an affine transform.
    for (int i = 0; i < 3; ++i)
        t[9 + i] += o[12 + i];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 3; ++i)
            s[4 * j + i] = t[3 * j + i];
}

// Turns all four columns, the origin included, so the frame swings about the parent's origin.
// rotateLocalBy turns the axes alone and leaves the origin in place.
void ZtCoordSystem::rotateBy(const ZtMatrix3& r) {
    const ZtMatrix3 R = r;   // r may live in this matrix's owner; read it once
    for (int j = 0; j < 4; ++j) {
        ZtPoint v(s[4 * j], s[4 * j + 1], s[4 * j + 2]);
        ZtMatrix3::vectorTimes(v, v, R);
        s[4 * j] = v.x;
        s[4 * j + 1] = v.y;
        s[4 * j + 2] = v.z;
    }
}

void ZtCoordSystem::rotateLocalBy(const ZtMatrix3& r) {
    const ZtMatrix3 R = r;
    float t[3][3];
    // New axis j is the mix of the old axes weighted by row j of R. Every new axis needs all three
    // old ones, hence the temporary.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            t[j][i] = R.m[j][0] * s[i] + R.m[j][1] * s[4 + i] + R.m[j][2] * s[8 + i];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            s[4 * j + i] = t[j][i];
}

// ---------------------------------------------------------------------------
// Transforming points and vectors

void ZtCoordSystem::transformPoint(ZtPoint& out, const ZtPoint& p, const ZtCoordSystem& M) {
    const float* m = M.s;
    // The coordinates are copied first, so out may be the same object as p.
    const float x = p.x, y = p.y, z = p.z;
    const float rx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const float ry = m[1] * x + m[5] * y + m[9] * z + m[13];
    const float rz = m[2] * x + m[6] * y + m[10] * z + m[14];
    const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
    out = ZtPoint(rx / w, ry / w, rz / w);
}

void ZtCoordSystem::transformPointTransposed(ZtPoint& out, const ZtCoordSystem& M,
                                             const ZtPoint& p) {
    const float* m = M.s;
    const float x = p.x, y = p.y, z = p.z;
    // Each sum runs along a stored column, which multiplies by the transpose of M. For an affine
    // M, w is therefore the dot product of the translation and the point, plus 1.
    const float rx = m[0] * x + m[1] * y + m[2] * z + m[3];
    const float ry = m[4] * x + m[5] * y + m[6] * z + m[7];
    const float rz = m[8] * x + m[9] * y + m[10] * z + m[11];
    const float w = m[12] * x + m[13] * y + m[14] * z + m[15];
    out = ZtPoint(rx / w, ry / w, rz / w);
}

void ZtCoordSystem::transformVec4(float out[4], const float v[4], const ZtCoordSystem& M) {
    const float* m = M.s;
    // No division by w is made here, unlike in transformPoint. The input is copied and the result
    // stored last, so out and v may overlap.
    const float in[4] = {v[0], v[1], v[2], v[3]};
    float r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = m[i] * in[0] + m[4 + i] * in[1] + m[8 + i] * in[2] + m[12 + i] * in[3];
    std::memcpy(out, r, sizeof r);
}

void ZtCoordSystem::transformVec4Transposed(float out[4], const ZtCoordSystem& M,
                                            const float v[4]) {
    const float* m = M.s;
    const float in[4] = {v[0], v[1], v[2], v[3]};
    float r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = m[4 * i] * in[0] + m[4 * i + 1] * in[1] + m[4 * i + 2] * in[2] +
               m[4 * i + 3] * in[3];
    std::memcpy(out, r, sizeof r);
}

// ---------------------------------------------------------------------------
// Local-frame edits

void ZtCoordSystem::translateLocalX(float d) {
    for (int i = 0; i < 4; ++i)
        s[12 + i] += d * s[i];
}

void ZtCoordSystem::translateLocalY(float d) {
    for (int i = 0; i < 4; ++i)
        s[12 + i] += d * s[4 + i];
}

void ZtCoordSystem::translateLocalZ(float d) {
    for (int i = 0; i < 4; ++i)
        s[12 + i] += d * s[8 + i];
}

void ZtCoordSystem::translateLocal(float tx, float ty, float tz) {
    for (int i = 0; i < 4; ++i)
        s[12 + i] = s[i] * tx + s[4 + i] * ty + s[8 + i] * tz + s[12 + i];
}

// The three local rotations turn two axis columns, rows 0-2 only: the
// bottom row of an affine transform is 0 there and stays so.

void ZtCoordSystem::rotateLocalX(float angle) {
    const SinCos a(angle);
    for (int i = 0; i < 3; ++i) {
        // Both old values are read before either is written, since each new column needs both. On
        // the identity a quarter turn takes the Y axis to Z and the Z axis to -Y.
        const float c1 = s[4 + i], c2 = s[8 + i];
        s[4 + i] = a.c * c1 + a.s * c2;
        s[8 + i] = a.c * c2 - a.s * c1;
    }
}

void ZtCoordSystem::rotateLocalY(float angle) {
    const SinCos a(angle);
    for (int i = 0; i < 3; ++i) {
        const float c0 = s[i], c2 = s[8 + i];
        // The signs are opposite to those of the X and Z rotations because the cycle runs from Z
        // to X: a quarter turn takes Z to X and X to -Z.
        s[i] = a.c * c0 - a.s * c2;
        s[8 + i] = a.s * c0 + a.c * c2;
    }
}

void ZtCoordSystem::rotateLocalZ(float angle) {
    const SinCos a(angle);
    for (int i = 0; i < 3; ++i) {
        const float c0 = s[i], c1 = s[4 + i];
        s[i] = a.c * c0 + a.s * c1;
        s[4 + i] = a.c * c1 - a.s * c0;
    }
}

void ZtCoordSystem::rotateLocalAxis(const ZtPoint& u, float angle) {
    float R[3][3];
    axisRotation(R, u, angle);
    // Runs over all four rows, so this one also holds for a matrix whose bottom row is not zero
    // under the axes. The origin column is not touched.
    for (int i = 0; i < 4; ++i) {
        const float c0 = s[i], c1 = s[4 + i], c2 = s[8 + i];
        for (int j = 0; j < 3; ++j)
            s[4 * j + i] = c0 * R[0][j] + c1 * R[1][j] + c2 * R[2][j];
    }
}

// Stretches the axes and leaves the origin where it is; scale() multiplies the origin as well.
void ZtCoordSystem::scaleLocal(float sx, float sy, float sz) {
    for (int i = 0; i < 4; ++i) {
        s[i] *= sx;
        s[4 + i] *= sy;
        s[8 + i] *= sz;
    }
}

// ---------------------------------------------------------------------------
// Parent-frame edits

namespace {

// Row r += d x row 3, in all four columns.
void addBottomRow(float* s, int r, float d) {
    // This is the product of a translation matrix and this one. With the affine bottom row 0 0 0
    // 1, only the origin element changes, by exactly d.
    for (int c = 0; c < 4; ++c)
        s[4 * c + r] += d * s[4 * c + 3];
}

}  // namespace

void ZtCoordSystem::translateX(float d) {
    addBottomRow(s, 0, d);
}

void ZtCoordSystem::translateY(float d) {
    addBottomRow(s, 1, d);
}

void ZtCoordSystem::translateZ(float d) {
    addBottomRow(s, 2, d);
}

void ZtCoordSystem::translate(float tx, float ty, float tz) {
    for (int c = 0; c < 4; ++c) {
        float* col = s + 4 * c;
        col[0] += tx * col[3];
        col[1] += ty * col[3];
        col[2] += tz * col[3];
    }
}

// The parent rotations turn two rows, in all four columns.

void ZtCoordSystem::rotateParentX(float angle) {
    const SinCos a(angle);
    // The fourth column is included, so the origin circles the parent's axis along with the frame.
    for (int c = 0; c < 4; ++c) {
        float* col = s + 4 * c;
        const float r1 = col[1], r2 = col[2];
        col[1] = a.c * r1 - a.s * r2;
        col[2] = a.s * r1 + a.c * r2;
    }
}

void ZtCoordSystem::rotateParentY(float angle) {
    const SinCos a(angle);
    for (int c = 0; c < 4; ++c) {
        float* col = s + 4 * c;
        const float r0 = col[0], r2 = col[2];
        col[0] = a.c * r0 + a.s * r2;
        col[2] = a.c * r2 - a.s * r0;
    }
}

void ZtCoordSystem::rotateParentZ(float angle) {
    const SinCos a(angle);
    for (int c = 0; c < 4; ++c) {
        float* col = s + 4 * c;
        const float r0 = col[0], r1 = col[1];
        col[0] = a.c * r0 - a.s * r1;
        col[1] = a.s * r0 + a.c * r1;
    }
}

void ZtCoordSystem::rotateParentAxis(const ZtPoint& u, float angle) {
    float R[3][3];
    axisRotation(R, u, angle);
    for (int c = 0; c < 4; ++c) {
        float* col = s + 4 * c;
        // All three old elements are saved first, because each new one is computed from all of
        // them.
        const float r0 = col[0], r1 = col[1], r2 = col[2];
        for (int i = 0; i < 3; ++i)
            col[i] = R[i][0] * r0 + R[i][1] * r1 + R[i][2] * r2;
    }
}

void ZtCoordSystem::scale(float sx, float sy, float sz) {
    for (int c = 0; c < 4; ++c) {
        s[4 * c] *= sx;
        s[4 * c + 1] *= sy;
        s[4 * c + 2] *= sz;
    }
}

void ZtCoordSystem::pivotAbout(const ZtPoint& p) {
    const ZtPoint q = p;   // p may be an element of this matrix
    // Gives T(q) * M * T(-q), so the linear part acts about q instead of the origin. For a scale
    // by 2 without translation and q = (1,0,0), the origin goes to -2, then to -1, and the point x
    // = 1 maps to 2 - 1 = 1, itself.
    translateLocal(-q);
    translate(q);
}

// ---------------------------------------------------------------------------
// Comparisons, tests, printing

bool ZtCoordSystem::operator==(const ZtCoordSystem& b) const {
    // Exact comparison: a matrix containing a NaN is not equal even to itself, while 0 and -0 are
    // equal.
    for (int i = 0; i < 16; ++i)
        if (!(s[i] == b.s[i]))
            return false;
    return true;
}

// The tolerance is absolute and the same for axes and translation, so large translations must
// agree just as closely as unit axes.
bool ZtCoordSystem::isNear(const ZtCoordSystem& b) const {
    for (int i = 0; i < 16; ++i)
        if (!withinTolerance(s[i], b.s[i]))
            return false;
    return true;
}

bool ZtCoordSystem::isValid() const {
    // Only NaN is rejected; infinities pass.
    for (float e : s)
        if (std::isnan(e))
            return false;
    return true;
}

bool ZtCoordSystem::isAffine() const {
    return isValid() && s[3] == 0.0f && s[7] == 0.0f && s[11] == 0.0f && s[15] == 1.0f;
}

// Tests that the axes are perpendicular, whatever their lengths. A zero-length axis becomes NaN in
// the division, its dot products fail the comparisons and the answer is false. The bottom row is
// not looked at.
bool ZtCoordSystem::isOrthogonal() const {
    ZtPoint a[3];
    for (int j = 0; j < 3; ++j) {
        const float len = axisLength(s, j);
        a[j] = ZtPoint(s[4 * j] / len, s[4 * j + 1] / len, s[4 * j + 2] / len);
    }
    return double(std::fabs(a[0].dot(a[1]))) <= 0.0001 &&
           double(std::fabs(a[0].dot(a[2]))) <= 0.0001 &&
           double(std::fabs(a[1].dot(a[2]))) <= 0.0001;
}

bool ZtCoordSystem::hasUnitAxes() const {
    if (!(s[3] == 0.0f && s[7] == 0.0f && s[11] == 0.0f && s[15] == 1.0f))
        return false;
    // Checks lengths but not the angles between the axes, so isOrthogonal() is needed as well to
    // establish a rigid transform. The negated comparison also makes a NaN length fail.
    for (int j = 0; j < 3; ++j)
        if (!(std::fabs(double(axisLength(s, j)) - 1.0) < 0.0001))
            return false;
    return true;
}

void ZtCoordSystem::print(std::ostream& os) const {
    // std::right changes the stream's flags, so they are saved and put back at the end; the width
    // needs no restoring, as it lapses after each number.
    const std::ios_base::fmtflags flags = os.flags();
    os << "[" << '\n';
    // Each printed line is a stored column, so the translation appears as the last line.
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            os << '\n' << ' ';
        os << "[";
        for (int k = 0; k < 4; ++k)
            os << std::right << std::setw(14) << s[4 * i + k] << "  ";
        os << "]" << std::flush;
    }
    os << '\n' << "]" << std::flush;
    os.flags(flags);
}

std::ostream& operator<<(std::ostream& os, const ZtCoordSystem& m) {
    os << "[\n";
    for (int i = 0; i < 4; ++i) {
        os << "  [ ";
        for (int k = 0; k < 4; ++k)
            os << m.s[4 * i + k] << ' ';
        os << "]\n";
    }
    return os << "\n]";
}

// ---------------------------------------------------------------------------
// Euler angles and interpolation

void ZtCoordSystem::toEuler(float angles[3], const int order[3]) const {
    ZtMatrix3 r;
    getRotation(r);
    ZtMatrix3ToEuler(angles, order, r);
}

ZtCoordSystem& ZtCoordSystem::interpolate(ZtCoordSystem& out, const ZtCoordSystem& a,
                                          const ZtCoordSystem& b, float t) {
    return ZtInterpolateCoordSystemsRef(out, a, b, t);
}

// ---------------------------------------------------------------------------
// Determinants and inverses

float ZtCoordSystem::subDeterminant(const int* rows, const int* cols, int n) const {
    return ZtSubDeterminant4x4(s, rows, cols, n);
}

// The parentheses around the name keep a function-like macro called minor, which some system
// headers define, from being expanded here.
float(ZtCoordSystem::minor)(const int* rows, const int* cols, int i, int j, int n) const {
    return ZtMinor4x4(s, rows, cols, i, j, n);
}

float ZtCoordSystem::cofactor(const int* rows, const int* cols, int i, int j, int n) const {
    return ZtCofactorSub4x4(s, rows, cols, i, j, n);
}

void ZtCoordSystem::setInverse(const ZtCoordSystem& m) {
    const float* a = m.s;
    const float A = a[10] * a[15] - a[14] * a[11];
    const float B = a[9] * a[15] - a[13] * a[11];
    const float C = a[14] * a[9] - a[13] * a[10];
    const float D = a[0] * a[5] - a[1] * a[4];
    const float E = a[0] * a[6] - a[2] * a[4];
    const float F = a[0] * a[7] - a[4] * a[3];
    const float G = a[1] * a[6] - a[2] * a[5];
    const float H = a[8] * a[15] - a[12] * a[11];
    const float I = a[1] * a[7] - a[5] * a[3];
    const float J = a[8] * a[14] - a[10] * a[12];
    const float K = a[2] * a[7] - a[6] * a[3];
    const float L = a[13] * a[8] - a[9] * a[12];
    const float det = D * A - E * B + C * F + G * H - I * J + K * L;
    // Everything is computed into r before s is written, so m may be this matrix.
    const float r[16] = {
        a[5] * A - a[6] * B + C * a[7],
        a[2] * B - a[1] * A - C * a[3],
        a[13] * K - a[14] * I + G * a[15],
        a[10] * I - a[9] * K - G * a[11],
        -a[4] * A + a[6] * H - a[7] * J,
        A * a[0] - a[2] * H + a[3] * J,
        -a[12] * K + a[14] * F - E * a[15],
        K * a[8] - a[10] * F + E * a[11],
        a[4] * B - a[5] * H + a[7] * L,
        H * a[1] - B * a[0] - a[3] * L,
        a[12] * I - a[13] * F + a[15] * D,
        F * a[9] - I * a[8] - a[11] * D,
        -a[4] * C + a[5] * J - a[6] * L,
        a[0] * C - a[1] * J + a[2] * L,
        -a[12] * G + a[13] * E - a[14] * D,
        a[8] * G - a[9] * E + a[10] * D,
    };
    // The determinant must not be 0: a singular matrix produces infinities or NaN here, without
    // any report.
    for (int i = 0; i < 16; ++i)
        s[i] = r[i] / det;
}

namespace {

// The cofactors of the transposed matrix, each divided by divisor, stored
// over it: the adjugate (divisor 1) or the inverse (the determinant).
void replaceByCofactors(ZtCoordSystem& m, bool divide, float divisor) {
    m.transpose();
    // Each cofactor reads the matrix, so the results are kept apart until the last one is done.
    float t[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const float c = m.cofactor(kAllIndices, kAllIndices, i, j, 4);
            t[4 * i + j] = divide ? c / divisor : c;
        }
    std::memcpy(m.s, t, sizeof t);
}

}  // namespace

void ZtCoordSystem::invert() {
    // The determinant has to be taken first, since the call below overwrites the elements.
    const float d = subDeterminant(kAllIndices, kAllIndices, 4);
    replaceByCofactors(*this, true, d);
}

void ZtCoordSystem::adjugate() {
    replaceByCofactors(*this, false, 1.0f);
}

// Valid only for perpendicular unit axes, where the transpose is the inverse. The new origin is
// minus the old one measured along each old axis: for a quarter turn about Z with origin (1,2,0),
// the axes are (0,1,0) and (-1,0,0), giving (-2,1,0).
void ZtCoordSystem::setRigidInverse(const ZtCoordSystem& m) {
    // The copy lets m be this matrix, as invertRigid() relies on.
    const ZtCoordSystem a = m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            s[r + 4 * c] = a.s[c + 4 * r];
    const float tx = a.s[12], ty = a.s[13], tz = a.s[14];
    for (int i = 0; i < 3; ++i)
        s[12 + i] = -(tx * a.s[4 * i] + ty * a.s[4 * i + 1] + tz * a.s[4 * i + 2]);
    s[3] = s[7] = s[11] = 0.0f;
    s[15] = 1.0f;
}

void ZtCoordSystem::invertRigid() {
    setRigidInverse(*this);
}

void ZtCoordSystem::setScaledInverse(const ZtCoordSystem& a) {
    // The axes must be perpendicular and of nonzero length. Dividing out the lengths leaves a
    // rigid transform, and the inverse scale must then be applied on the parent side, after the
    // rigid inverse. With a uniform scale of 2 and origin x = 6, the rigid inverse has origin -6
    // and the scaling makes it -3, so 10 maps back to 5 - 3 = 2.
    const float len[3] = {axisLength(a.s, 0), axisLength(a.s, 1), axisLength(a.s, 2)};
    ZtCoordSystem t = a;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            t.s[4 * j + i] /= len[j];
    t.invertRigid();
    t.scale(1.0f / len[0], 1.0f / len[1], 1.0f / len[2]);
    *this = t;
}

void ZtCoordSystem::invertScaled() {
    setScaledInverse(*this);
}

// Allows skewed and unevenly scaled axes, but ignores a's bottom row and writes 0 0 0 1. Both
// parts of a are read before this matrix is written, so a may be this matrix.
void ZtCoordSystem::setAffineInverse(const ZtCoordSystem& a) {
    ZtMatrix3 r;
    a.getRotation(r);
    r.setInverse(r);
    ZtPoint p;
    ZtMatrix3::vectorTimes(p, a.translation(), r);
    setRotationAndTranslation(r, -p);
}

// Only the axes are replaced; the translation and the bottom row stay.
void ZtCoordSystem::orthonormalize() {
    ZtMatrix3 r;
    getRotation(r);
    r.orthonormalize();
    setRotation(r);
}
