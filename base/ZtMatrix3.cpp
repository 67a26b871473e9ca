/*
 * Implements the 3x3 matrix arithmetic behind rotations: products, turns about an axis,
 * comparisons with a tolerance, inverses, and ways to bring a drifted matrix back to a rotation.
 * Methods either build their result in a temporary or copy the elements they are about to
 * overwrite, which is what lets an output also be an input. The higher-level operations rest on
 * the simple ones: the scaled inverse on transposing and column scaling, the series
 * orthonormalisation on products and sums. Euler work is handed to the conversion functions of
 * ZtEuler.h. Apart from an invalid axis, bad input shows up only as NaN or infinity in the
 * elements, so callers have to test for it.
 */
#include "base/ZtMatrix3.h"

#include "base/ZtEuler.h"
#include "base/ZtFatal.h"
#include "base/ZtMathConstants.h"

#include <cmath>
#include <iomanip>
#include <ostream>
#include <utility>

// The constexpr default constructor makes this a constant set before any dynamic initialiser runs,
// so static objects elsewhere may use it while they are being built.
const ZtMatrix3 ZtIdentityMatrix3;

namespace {

// A zero row gives 0, and the callers that divide by this length then produce NaN.
float rowLength(const float* r) {
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

// The cosine and sine of an edit angle, once, in single precision.
struct SinCos {
    float c, s;
    explicit SinCos(float a) : c(std::cos(a)), s(std::sin(a)) {}
};

}  // namespace

ZtMatrix3& ZtMatrix3::operator=(float v) {
    setDiagonal(v);
    return *this;
}

void ZtMatrix3::setDiagonal(float v) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = r == c ? v : 0.0f;
}

void ZtMatrix3::fillDiagonal(float v) {
    m[0][0] = m[1][1] = m[2][2] = v;
}

void ZtMatrix3::setProduct(const ZtMatrix3& a, const ZtMatrix3& b) {
    // The product is collected in a temporary because a or b may be this matrix: writing element
    // (0, 0) in place would change an input that later sums still read.
    ZtMatrix3 t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    *this = t;
}

ZtMatrix3 ZtMatrix3::operator*(float v) const {
    ZtMatrix3 r = *this;
    r *= v;
    return r;
}

ZtMatrix3 ZtMatrix3::operator+(float v) const {
    ZtMatrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][j] + v;
    return r;
}

ZtMatrix3 ZtMatrix3::operator-(float v) const {
    ZtMatrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][j] - v;
    return r;
}

ZtMatrix3 ZtMatrix3::operator+(const ZtMatrix3& b) const {
    ZtMatrix3 r = *this;
    r += b;
    return r;
}

ZtMatrix3 ZtMatrix3::operator-(const ZtMatrix3& b) const {
    ZtMatrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][j] - b.m[i][j];
    return r;
}

ZtMatrix3& ZtMatrix3::operator*=(float v) {
    for (auto& row : m)
        for (float& e : row)
            e *= v;
    return *this;
}

ZtMatrix3& ZtMatrix3::operator+=(const ZtMatrix3& b) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] += b.m[i][j];
    return *this;
}

void ZtMatrix3::setTranspose(const ZtMatrix3& a) {
    ZtMatrix3 t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.m[i][j] = a.m[j][i];
    *this = t;
}

void ZtMatrix3::transpose() {
    std::swap(m[0][1], m[1][0]);
    std::swap(m[0][2], m[2][0]);
    std::swap(m[1][2], m[2][1]);
}

// A unit axis as v picks out a row: (1, 0, 0) gives row 0, the image of the x axis.
void ZtMatrix3::vectorTimes(ZtPoint& out, const ZtPoint& v, const ZtMatrix3& M) {
    const float v0 = v.x, v1 = v.y, v2 = v.z;
    const float r0 = v0 * M.m[0][0] + v1 * M.m[1][0] + v2 * M.m[2][0];
    const float r1 = v0 * M.m[0][1] + v1 * M.m[1][1] + v2 * M.m[2][1];
    const float r2 = v0 * M.m[0][2] + v1 * M.m[1][2] + v2 * M.m[2][2];
    out = ZtPoint(r0, r1, r2);
}

// Here (1, 0, 0) picks out column 0 instead. For a rotation this undoes vectorTimes, since the
// transpose is then the inverse.
void ZtMatrix3::multiplyVector(ZtPoint& out, const ZtMatrix3& M, const ZtPoint& v) {
    const float v0 = v.x, v1 = v.y, v2 = v.z;
    const float r0 = M.m[0][0] * v0 + M.m[0][1] * v1 + M.m[0][2] * v2;
    const float r1 = M.m[1][0] * v0 + M.m[1][1] * v1 + M.m[1][2] * v2;
    const float r2 = M.m[2][0] * v0 + M.m[2][1] * v1 + M.m[2][2] * v2;
    out = ZtPoint(r0, r1, r2);
}

void ZtMatrix3::scaleColumns(float sx, float sy, float sz) {
    for (auto& row : m) {
        row[0] *= sx;
        row[1] *= sy;
        row[2] *= sz;
    }
}

// Rotations about the frame's own axis mix two rows; about the parent's
// axis, two columns.

void ZtMatrix3::rotateX(float angle) {
    const SinCos a(angle);
    for (int j = 0; j < 3; ++j) {
        // Both old values are saved first, as each new row needs both. A quarter turn of the
        // identity makes row 1 (0, 0, 1) and row 2 (0, -1, 0), up to rounding.
        const float r1 = m[1][j], r2 = m[2][j];
        m[1][j] = a.c * r1 + a.s * r2;
        m[2][j] = a.c * r2 - a.s * r1;
    }
}

void ZtMatrix3::rotateY(float angle) {
    const SinCos a(angle);
    for (int j = 0; j < 3; ++j) {
        const float r0 = m[0][j], r2 = m[2][j];
        // The signs look swapped against rotateX and rotateZ because a right-handed turn about y
        // carries z towards x, not x towards z.
        m[0][j] = a.c * r0 - a.s * r2;
        m[2][j] = a.s * r0 + a.c * r2;
    }
}

void ZtMatrix3::rotateZ(float angle) {
    const SinCos a(angle);
    for (int j = 0; j < 3; ++j) {
        const float r0 = m[0][j], r1 = m[1][j];
        m[0][j] = a.c * r0 + a.s * r1;
        m[1][j] = a.c * r1 - a.s * r0;
    }
}

void ZtMatrix3::rotateParentX(float angle) {
    const SinCos a(angle);
    for (auto& row : m) {
        // The sine has the opposite sign to rotateX because the matrix is now multiplied from the
        // right, which combines the columns of Rx instead of its rows.
        const float c1 = row[1], c2 = row[2];
        row[1] = a.c * c1 - a.s * c2;
        row[2] = a.s * c1 + a.c * c2;
    }
}

void ZtMatrix3::rotateParentY(float angle) {
    const SinCos a(angle);
    for (auto& row : m) {
        const float c0 = row[0], c2 = row[2];
        row[0] = a.c * c0 + a.s * c2;
        row[2] = a.c * c2 - a.s * c0;
    }
}

void ZtMatrix3::rotateParentZ(float angle) {
    const SinCos a(angle);
    for (auto& row : m) {
        const float c0 = row[0], c1 = row[1];
        row[0] = a.c * c0 - a.s * c1;
        row[1] = a.s * c0 + a.c * c1;
    }
}

bool ZtMatrix3::operator==(const ZtMatrix3& b) const {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(m[i][j] == b.m[i][j]))
                return false;
    return true;
}

// The negated comparison makes a NaN fail the test. Two equal infinities fail too, because their
// difference is NaN.
bool ZtMatrix3::isNear(const ZtMatrix3& b) const {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(double(std::fabs(m[i][j] - b.m[i][j])) <= 0.0001))
                return false;
    return true;
}

// Only NaN is rejected; an infinite element still passes.
bool ZtMatrix3::isValid() const {
    for (const auto& row : m)
        for (float e : row)
            if (std::isnan(e))
                return false;
    return true;
}

bool ZtMatrix3::isRightHanded() const {
    const ZtPoint r0(m[0][0], m[0][1], m[0][2]);
    const ZtPoint r1(m[1][0], m[1][1], m[1][2]);
    const ZtPoint r2(m[2][0], m[2][1], m[2][2]);
    // The triple product equals the determinant. Flat matrices (0) and NaN results count as not
    // right-handed.
    return r0.cross(r1).dot(r2) > 0.0f;
}

bool ZtMatrix3::isOrthogonal() const {
    ZtPoint r[3];
    for (int i = 0; i < 3; ++i) {
        // A zero row divides 0 by 0, and the NaN then fails the comparisons below, so such a
        // matrix is reported as not orthogonal.
        const float len = rowLength(m[i]);
        r[i] = ZtPoint(m[i][0] / len, m[i][1] / len, m[i][2] / len);
    }
    return double(std::fabs(r[0].dot(r[1]))) <= 0.0001 &&
           double(std::fabs(r[0].dot(r[2]))) <= 0.0001 &&
           double(std::fabs(r[1].dot(r[2]))) <= 0.0001;
}

bool ZtMatrix3::hasUnitRows() const {
    for (const auto& row : m)
        if (!(std::fabs(double(rowLength(row)) - 1.0) < 0.0001))
            return false;
    return true;
}

void ZtMatrix3::print(std::ostream& os) const {
    // std::right stays set on the stream, so the caller's flags are kept and put back at the end.
    // The width lasts for one output only and is set again for each element.
    const std::ios_base::fmtflags flags = os.flags();
    os << "[" << '\n';
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            os << '\n' << ' ';
        os << "[";
        for (float e : m[i])
            os << std::right << std::setw(14) << e << "  ";
        os << "]" << std::flush;
    }
    os << '\n' << "]" << std::flush;
    os.flags(flags);
}

std::ostream& operator<<(std::ostream& os, const ZtMatrix3& m) {
    os << "[\n";
    for (const auto& row : m.m) {
        os << "  [ ";
        for (float e : row)
            os << e << ' ';
        os << "]\n";
    }
    return os << "\n]";
}

// ---------------------------------------------------------------------------
// Euler angles

void ZtMatrix3::toEuler(float angles[3], const int order[3]) const {
    ZtMatrix3ToEuler(angles, order, *this);
}

void ZtMatrix3::keepRotationAbout(int axis) {
    // The kept axis first, in an order whose other two axes follow it.
    static const int orders[3][3] = {{1, 3, 2}, {2, 1, 3}, {3, 2, 1}};
    // The check has to precede the table lookup, which an outside axis would index past its end.
    if (axis < 0 || axis > 2)
        ZtFatal("ZtMatrix3::keepRotationAbout: invalid axis %d\n", axis);
    const int* order = orders[axis];
    float angles[3];
    ZtMatrix3ToEuler(angles, order, *this);

    // The angle about the axis may come out of the extraction as the other
    // solution (turned by a half turn, with the other two angles near
    // +-pi): filter against both and keep the one that leaves the least
    // rotation about the other axes.
    float previous1[3] = {0.0f, 0.0f, 0.0f};
    float previous2[3] = {0.0f, 0.0f, 0.0f};
    // The angle arrays are indexed by axis, not by place in the order: for axis 1 the order is {2,
    // 1, 3}, yet the kept angle is angles[1].
    previous1[axis] = angles[axis];
    previous2[axis] = angles[axis] + ZtPi;
    float cand1[3], cand2[3];
    ZtFilterEulerAngles(cand1, previous1, angles, order);
    ZtFilterEulerAngles(cand2, previous2, angles, order);
    const int b = (axis + 1) % 3, c = (axis + 2) % 3;
    const double rest1 = double(std::fabs(cand1[b])) + double(std::fabs(cand1[c]));
    const double rest2 = double(std::fabs(cand2[b])) + double(std::fabs(cand2[c]));
    // The smaller remainder wins: with rest1 = 0.1 and rest2 = 6.1, cand1 is taken. A tie takes
    // cand2.
    float* chosen = rest2 > rest1 ? cand1 : cand2;
    chosen[b] = 0.0f;
    chosen[c] = 0.0f;
    ZtEulerToMatrix3(*this, ZtPoint(chosen[0], chosen[1], chosen[2]), order);
}

// ---------------------------------------------------------------------------
// Determinant, inverses, orthonormalisation

float ZtMatrix3::determinant() const {
    // Expansion along row 0. The middle minor is written with its terms exchanged, so all three
    // products are added.
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) +
           m[0][1] * (m[1][2] * m[2][0] - m[1][0] * m[2][2]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

void ZtMatrix3::setInverse(const ZtMatrix3& a) {
    const float det = a.determinant();
    // The columns and the determinant are taken before anything is written, so a may be this
    // matrix. Each row of the inverse is the cross product of two columns over the determinant:
    // for diag(2, 4, 5) row 0 is (20, 0, 0) / 40 = (0.5, 0, 0). A zero determinant gives
    // non-finite elements.
    const ZtPoint c0(a.m[0][0], a.m[1][0], a.m[2][0]);
    const ZtPoint c1(a.m[0][1], a.m[1][1], a.m[2][1]);
    const ZtPoint c2(a.m[0][2], a.m[1][2], a.m[2][2]);
    const ZtPoint rows[3] = {c1.cross(c2), c2.cross(c0), c0.cross(c1)};
    for (int i = 0; i < 3; ++i) {
        m[i][0] = rows[i].x / det;
        m[i][1] = rows[i].y / det;
        m[i][2] = rows[i].z / det;
    }
}

void ZtMatrix3::setScaledInverse(const ZtMatrix3& a) {
    // With perpendicular rows the matrix is a per-row scale times a rotation, so its inverse is
    // the transposed rotation with each column divided by that scale. A row (2, 0, 0) is
    // normalised to (1, 0, 0), becomes column 0, and is halved to 0.5. Rows that are not
    // perpendicular give a wrong inverse without any sign of it.
    const float len[3] = {rowLength(a.m[0]), rowLength(a.m[1]), rowLength(a.m[2])};
    ZtMatrix3 t = a;
    for (int i = 0; i < 3; ++i)
        for (float& e : t.m[i])
            e /= len[i];
    t.transpose();
    t.scaleColumns(1.0f / len[0], 1.0f / len[1], 1.0f / len[2]);
    *this = t;
}

void ZtMatrix3::invertScaled() {
    setScaledInverse(*this);
}

void ZtMatrix3::orthonormalize() {
    // Coefficients of the series of (1 + x)^(-1/2).
    static const float coeff[10] = {
        1.0f, -0.5f, 0.375f, -0.3125f, 0.2734375f, -0.24609375f,
        0.2255859375f, -0.20947265625f, 0.196380615234375f, -0.1854705810546875f,
    };
    ZtMatrix3 mt;
    mt.setTranspose(*this);
    ZtMatrix3 e;
    e.setProduct(mt, *this);
    // What is left is the deviation from orthogonality, the x of the series. A rotation scaled by
    // 1.1 has 0.21 on the diagonal; the series then sums to about 0.909, or 1 / 1.1, which removes
    // the scale.
    e = e - ZtIdentityMatrix3;
    ZtMatrix3 p, q;   // both start as the identity
    // The identity in q is already the term for k = 0, so the sum starts at 1. On each pass p
    // becomes the k-th power of e.
    for (int k = 1; k < 10; ++k) {
        p.setProduct(p, e);
        q = q + p * coeff[k];
    }
    setProduct(*this, q);
}

void ZtMatrix3::orthonormalizeCofactor() {
    for (int round = 0; round < 2; ++round) {
        // Each round reads only from this normalised copy while writing m, so all nine cofactors
        // belong to the same matrix. The input must be right-handed: a rotation equals its
        // cofactor matrix, but for a reflection the cofactors are the negated elements and the
        // average cancels to zero.
        ZtMatrix3 x = *this;
        for (auto& row : x.m) {
            const float len = rowLength(row);
            for (float& e : row)
                e /= len;
        }
        // Normalising the columns can leave the rows slightly off unit length again, which is one
        // reason for a second round.
        for (int j = 0; j < 3; ++j) {
            const float len = std::sqrt(x.m[0][j] * x.m[0][j] + x.m[1][j] * x.m[1][j] +
                                        x.m[2][j] * x.m[2][j]);
            for (auto& row : x.m)
                row[j] /= len;
        }
        for (int i = 0; i < 3; ++i) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
            for (int j = 0; j < 3; ++j) {
                const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
                // The cyclic index order folds the (-1)^(i+j) sign into the
                // 2x2 minor.
                const float cof = x.m[i1][j1] * x.m[i2][j2] - x.m[i1][j2] * x.m[i2][j1];
                m[i][j] = (x.m[i][j] + cof) / 2.0f;
            }
        }
    }
}

void ZtMatrix3::scaleRowAlong(int r, const ZtPoint& v) {
    if (r < 0 || r > 2)
        return;
    const float len = v.length();
    float* row = m[r];
    const float f = row[0] * v.x + row[1] * v.y + row[2] * v.z;
    // f / len is the row's component along v; it grows by the factor len - 1, and the last
    // division turns v into a unit direction. For v = (2, 0, 0) and row (3, 1, 0), f = 6 and k =
    // 1.5, giving (6, 1, 0). A unit v changes nothing beyond rounding; a zero v turns the row into
    // NaN.
    const float k = f / len * (len - 1.0f) / len;
    row[0] += k * v.x;
    row[1] += k * v.y;
    row[2] += k * v.z;
}

void ZtMatrix3::scaleAlong(const ZtPoint& v) {
    // Each row depends only on itself and v, so the rows can be scaled one after another in place.
    for (int r = 0; r < 3; ++r)
        scaleRowAlong(r, v);
}
