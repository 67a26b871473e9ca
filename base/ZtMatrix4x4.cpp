/*
 * Expands determinants by mutual recursion: a sub-determinant sums its first listed row times
 * minors, and each minor drops one row and one column and asks for a sub-determinant one smaller.
 * Index lists select the elements, so no matrix is copied. The remaining functions build, multiply
 * and scale whole matrices and share no state with the recursion.
 */
#include "base/ZtMatrix4x4.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool validList(const int* list, int n) {
    for (int i = 0; i < n; ++i)
        if (list[i] < 0 || list[i] > 3)
            return false;
    return true;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

void ZtRemoveIndex(int* dst, const int* src, int n, int skip) {
    int written = 0;
    // The bound on written keeps dst within n - 1 entries even when skip matches no position; the
    // last entry is then dropped.
    for (int i = 0; i < n && written < n - 1; ++i)
        if (i != skip)
            dst[written++] = src[i];
}

float ZtSubDeterminant4x4(const float* m, const int* rows, const int* cols, int n) {
    if (n < 1)
        return 0.0f;
    // The size test comes first, so lists are not read for an oversized n.
    if (n > 4 || !validList(rows, n) || !validList(cols, n))
        return kNaN;
    // Ends the recursion here, since expanding further would multiply the element by the 0 of an
    // empty minor.
    if (n == 1)
        return m[4 * rows[0] + cols[0]];
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float term = m[4 * rows[0] + cols[i]] * ZtMinor4x4(m, rows, cols, 0, i, n);
        sum += (i % 2 == 0) ? term : -term;
    }
    return sum;
}

float ZtMinor4x4(const float* m, const int* rows, const int* cols, int i, int j, int n) {
    // Checked before the removal, which would overrun the four-entry arrays for a larger n.
    if (n < 1 || n > 4 || i < 0 || i >= n || j < 0 || j >= n)
        return kNaN;
    int subRows[4], subCols[4];
    ZtRemoveIndex(subRows, rows, n, i);
    ZtRemoveIndex(subCols, cols, n, j);
    return ZtSubDeterminant4x4(m, subRows, subCols, n - 1);
}

float ZtCofactorSub4x4(const float* m, const int* rows, const int* cols, int i, int j, int n) {
    const float minor = ZtMinor4x4(m, rows, cols, i, j, n);
    // The sign follows list positions, not storage indices: rows {1, 2}, cols {0, 3}, i = 0, j = 1
    // negates, though 1 + 3 is even.
    return ((i + j) % 2 == 0) ? minor : -minor;
}

float ZtDeterminant4x4(const float* m) {
    static const int all[4] = {0, 1, 2, 3};
    return ZtSubDeterminant4x4(m, all, all, 4);
}

float ZtCofactor4x4(const float* m, int row, int col) {
    static const int all[4] = {0, 1, 2, 3};
    return ZtCofactorSub4x4(m, all, all, row, col, 4);
}

void ZtSetRotateZ4x4(float m[16], float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = c;
    // The first column is (c, s), so a positive angle in radians turns +X towards +Y.
    m[1] = s;
    m[4] = -s;
    m[5] = c;
    m[10] = 1.0f;
    m[15] = 1.0f;
}

void ZtCopyMatrix4x4(float dst[16], const float src[16]) {
    std::memmove(dst, src, 16 * sizeof(float));
}

void ZtMultiplyMatrix4x4(float out[16], const float a[16], const float b[16]) {
    // Collected apart because out may be a or b, which later elements still read; the in-place
    // product relies on this.
    float t[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] +
                           a[4 * i + 2] * b[8 + j] + a[4 * i + 3] * b[12 + j];
    std::memcpy(out, t, sizeof t);
}

void ZtMultiplyMatrix4x4InPlace(float a[16], const float b[16]) {
    ZtMultiplyMatrix4x4(a, a, b);
}

void ZtScaleMatrix4x4(float m[16], float s) {
    // m[15] is scaled too, so the determinant grows by s to the fourth: 16 times for s = 2.
    for (int i = 0; i < 16; ++i)
        m[i] *= s;
}
