#include "base/ZtSVD.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr float kEps = 1.1920929e-7f;    // 2^-23, single-precision epsilon
constexpr float kTiny = 1.1754944e-38f;  // 2^-126, smallest normal float
// Passes of the iteration allowed per singular value. Finite, well-scaled
// matrices settle in a few QR sweeps each; the limit only stops input whose
// arithmetic has gone non-finite from looping for ever.
constexpr int64_t kPassesPerValue = 80;

// The radius of a Givens rotation, in double and rounded to float.
float radius(float a, float b) {
    return static_cast<float>(std::hypot(static_cast<double>(a), static_cast<double>(b)));
}

bool allFinite(const ZtFloatMatrix& a) {
    for (int i = 0; i < a.values.count; ++i)
        if (!std::isfinite(a.values.items[i])) return false;
    return true;
}

void fillNaN(ZtArray<float>& a) {
    for (int i = 0; i < a.count; ++i) a.items[i] = std::numeric_limits<float>::quiet_NaN();
}

// The rotation (cs, sn) applied to columns j and k of M: column j becomes
// cs*j + sn*k, column k becomes -sn*j + cs*k.
void rotateColumns(ZtFloatMatrix& M, int64_t j, int64_t k, float cs, float sn) {
    for (int64_t i = 0; i < M.rows; ++i) {
        float t = cs * M(i, j) + sn * M(i, k);
        M(i, k) = -sn * M(i, j) + cs * M(i, k);
        M(i, j) = t;
    }
}

void swapColumns(ZtFloatMatrix& M, int64_t j, int64_t k) {
    for (int64_t i = 0; i < M.rows; ++i) std::swap(M(i, j), M(i, k));
}

void setUnitColumn(ZtFloatMatrix& M, int64_t k) {
    for (int64_t i = 0; i < M.rows; ++i) M(i, k) = 0.0f;
    M(k, k) = 1.0f;
}

}  // namespace

void ZtFloatMatrix::setZero(int64_t r, int64_t c) {
    if (r < 0) r = 0;
    if (c < 0) c = 0;
    // The counts the failure names saturate instead of wrapping: r * c, or
    // its size in bytes, may be beyond what a long long holds.
    int64_t n = 0;
    if (__builtin_mul_overflow(r, c, &n))
        n = INT64_MAX;
    if (n > INT_MAX) {
        int64_t bytes = 0;
        if (__builtin_mul_overflow(n, static_cast<int64_t>(sizeof(float)), &bytes))
            bytes = INT64_MAX;
        ZtArrayAllocFailure(n, bytes);
    }
    values.setSize(0);
    values.setSizeFill(static_cast<int>(n), 0.0f);
    rows = r;
    cols = c;
}

void ZtFloatMatrix::setIdentity(int64_t n) {
    setZero(n, n);
    for (int64_t i = 0; i < n; ++i) (*this)(i, i) = 1.0f;
}

float ZtSVDColumnDot(const ZtFloatMatrix& a, int64_t colA, const ZtFloatMatrix& b, int64_t colB,
                     int64_t first, int64_t last) {
    float sum = 0.0f;
    for (int64_t i = first; i <= last; ++i) sum += a(i, colA) * b(i, colB);
    return sum;
}

bool ZtSVD::compute(const ZtFloatMatrix& Ain, bool thinU, bool wantU, bool wantV) {
    m = static_cast<int>(Ain.rows);
    n = static_cast<int>(Ain.cols);
    thin = thinU;
    nu = thin ? std::min(m, n) : m;

    s.setSize(0);
    s.setSizeFill(std::min(m + 1, n), 0.0f);
    if (wantU) U.setZero(m, nu);
    if (wantV) V.setZero(n, n);

    if (m == 0 || n == 0) {
        if (wantV) V.setIdentity(n);
        return true;
    }
    // A failure leaves NaN everywhere rather than values that look usable.
    auto fail = [&]() {
        fillNaN(s);
        if (wantU) fillNaN(U.values);
        if (wantV) fillNaN(V.values);
        return false;
    };
    if (!allFinite(Ain)) return fail();

    ZtFloatMatrix A = Ain;
    ZtDArray<float> eArr, workArr;
    eArr.setSizeFill(n, 0.0f);
    workArr.setSizeFill(m, 0.0f);
    float* e = eArr.items;
    float* work = workArr.items;
    float* sv = s.items;

    // Reduce A to bidiagonal form, keeping the diagonal in s and the
    // superdiagonal in e.
    const int nct = std::min(m - 1, n);
    const int nrt = std::max(0, std::min(n - 2, m));
    for (int k = 0; k < std::max(nct, nrt); ++k) {
        if (k < nct) {
            // The Householder vector of column k from row k down.
            float sum = 0.0f;
            for (int i = k; i < m; ++i) sum += A(i, k) * A(i, k);
            sv[k] = std::sqrt(sum);
            if (sv[k] != 0.0f) {
                if (A(k, k) < 0.0f) sv[k] = -sv[k];
                for (int i = k; i < m; ++i) A(i, k) /= sv[k];
                A(k, k) += 1.0f;
            }
            sv[k] = -sv[k];
        }
        for (int j = k + 1; j < n; ++j) {
            if (k < nct && sv[k] != 0.0f) {
                float t = -ZtSVDColumnDot(A, k, A, j, k, m - 1) / A(k, k);
                for (int i = k; i < m; ++i) A(i, j) += t * A(i, k);
            }
            // The row of e that the next transformation works on.
            e[j] = A(k, j);
        }
        if (wantU && k < nct)
            for (int i = k; i < m; ++i) U(i, k) = A(i, k);
        if (k < nrt) {
            // The Householder vector of row k right of the superdiagonal.
            float sum = 0.0f;
            for (int i = k + 1; i < n; ++i) sum += e[i] * e[i];
            e[k] = std::sqrt(sum);
            if (e[k] != 0.0f) {
                if (e[k + 1] < 0.0f) e[k] = -e[k];
                for (int i = k + 1; i < n; ++i) e[i] /= e[k];
                e[k + 1] += 1.0f;
            }
            e[k] = -e[k];
            if (k + 1 < m && e[k] != 0.0f) {
                for (int i = k + 1; i < m; ++i) work[i] = 0.0f;
                for (int j = k + 1; j < n; ++j)
                    for (int i = k + 1; i < m; ++i) work[i] += e[j] * A(i, j);
                for (int j = k + 1; j < n; ++j) {
                    float t = -e[j] / e[k + 1];
                    for (int i = k + 1; i < m; ++i) A(i, j) += t * work[i];
                }
            }
            if (wantV)
                for (int i = k + 1; i < n; ++i) V(i, k) = e[i];
        }
    }

    // The final bidiagonal matrix of order p.
    int p = std::min(n, m + 1);
    if (nct < n) sv[nct] = A(nct, nct);
    if (m < p) sv[p - 1] = 0.0f;
    if (nrt + 1 < p) e[nrt] = A(nrt, p - 1);
    e[p - 1] = 0.0f;

    if (wantU) {
        for (int j = nct; j < nu; ++j) setUnitColumn(U, j);
        for (int k = nct - 1; k >= 0; --k) {
            if (sv[k] != 0.0f) {
                for (int j = k + 1; j < nu; ++j) {
                    float t = -ZtSVDColumnDot(U, k, U, j, k, m - 1) / U(k, k);
                    for (int i = k; i < m; ++i) U(i, j) += t * U(i, k);
                }
                for (int i = k; i < m; ++i) U(i, k) = -U(i, k);
                U(k, k) = 1.0f + U(k, k);
                for (int i = 0; i < k - 1; ++i) U(i, k) = 0.0f;
            } else {
                setUnitColumn(U, k);
            }
        }
    }

    if (wantV) {
        for (int k = n - 1; k >= 0; --k) {
            if (k < nrt && e[k] != 0.0f) {
                for (int j = k + 1; j < n; ++j) {
                    float t = -ZtSVDColumnDot(V, k, V, j, k + 1, n - 1) / V(k + 1, k);
                    for (int i = k + 1; i < n; ++i) V(i, j) += t * V(i, k);
                }
            }
            setUnitColumn(V, k);
        }
    }

    // Iterate on the bidiagonal matrix until every superdiagonal element is
    // negligible.
    const int pp = p - 1;
    const int64_t passLimit = kPassesPerValue * p;
    int64_t passes = 0;
    while (p > 0) {
        if (++passes > passLimit) return fail();

        // What to do next:
        //   1: s[p-1] is negligible: deflate it;
        //   2: s[k] is negligible: split there;
        //   3: e[k..p-2] are not negligible: one QR sweep;
        //   4: e[p-2] is negligible: s[p-1] has converged.
        int k;
        for (k = p - 2; k >= 0; --k) {
            if (std::fabs(e[k]) <= kTiny + kEps * (std::fabs(sv[k]) + std::fabs(sv[k + 1]))) {
                e[k] = 0.0f;
                break;
            }
        }
        int kase;
        if (k == p - 2) {
            kase = 4;
        } else {
            int ks;
            for (ks = p - 1; ks > k; --ks) {
                float t = (ks != p ? std::fabs(e[ks]) : 0.0f) +
                          (ks != k + 1 ? std::fabs(e[ks - 1]) : 0.0f);
                if (std::fabs(sv[ks]) <= kTiny + kEps * t) {
                    sv[ks] = 0.0f;
                    break;
                }
            }
            if (ks == k) {
                kase = 3;
            } else if (ks == p - 1) {
                kase = 1;
            } else {
                kase = 2;
                k = ks;
            }
        }
        ++k;

        switch (kase) {
        case 1: {
            float f = e[p - 2];
            e[p - 2] = 0.0f;
            for (int j = p - 2; j >= k; --j) {
                float t = radius(sv[j], f);
                float cs = sv[j] / t;
                float sn = f / t;
                sv[j] = t;
                if (j != k) {
                    f = -sn * e[j - 1];
                    e[j - 1] = cs * e[j - 1];
                }
                if (wantV) rotateColumns(V, j, p - 1, cs, sn);
            }
            break;
        }
        case 2: {
            float f = e[k - 1];
            e[k - 1] = 0.0f;
            for (int j = k; j < p; ++j) {
                float t = radius(sv[j], f);
                float cs = sv[j] / t;
                float sn = f / t;
                sv[j] = t;
                f = -sn * e[j];
                e[j] = cs * e[j];
                if (wantU && j < nu) rotateColumns(U, j, k - 1, cs, sn);
            }
            break;
        }
        case 3: {
            const float scale =
                std::max({std::fabs(sv[p - 1]), std::fabs(sv[p - 2]), std::fabs(e[p - 2]),
                          std::fabs(sv[k]), std::fabs(e[k])});
            const float sp = sv[p - 1] / scale;
            const float spm1 = sv[p - 2] / scale;
            const float epm1 = e[p - 2] / scale;
            const float sk = sv[k] / scale;
            const float ek = e[k] / scale;
            const float b = ((spm1 + sp) * (spm1 - sp) + epm1 * epm1) * 0.5f;
            const float c = (sp * epm1) * (sp * epm1);
            float shift = 0.0f;
            if (b != 0.0f || c != 0.0f) {
                shift = std::sqrt(b * b + c);
                if (b < 0.0f) shift = -shift;
                shift = c / (b + shift);
            }
            float f = (sk + sp) * (sk - sp) + shift;
            float g = sk * ek;

            // Chase the bulge down the diagonal.
            for (int j = k; j < p - 1; ++j) {
                float t = radius(f, g);
                float cs = f / t;
                float sn = g / t;
                if (j != k) e[j - 1] = t;
                f = cs * sv[j] + sn * e[j];
                e[j] = cs * e[j] - sn * sv[j];
                g = sn * sv[j + 1];
                sv[j + 1] = cs * sv[j + 1];
                if (wantV) rotateColumns(V, j, j + 1, cs, sn);
                t = radius(f, g);
                cs = f / t;
                sn = g / t;
                sv[j] = t;
                f = cs * e[j] + sn * sv[j + 1];
                sv[j + 1] = -sn * e[j] + cs * sv[j + 1];
                g = sn * e[j + 1];
                e[j + 1] = cs * e[j + 1];
                if (wantU && j < m - 1 && j + 1 < nu) rotateColumns(U, j, j + 1, cs, sn);
            }
            e[p - 2] = f;
            break;
        }
        default: {
            // Make the value non-negative (a negative zero becomes +0) ...
            if (sv[k] <= 0.0f) {
                sv[k] = sv[k] < 0.0f ? -sv[k] : 0.0f;
                if (wantV)
                    for (int i = 0; i < n; ++i) V(i, k) = -V(i, k);
            }
            // ... and move it down to its place in the descending order.
            while (k < pp && sv[k] < sv[k + 1]) {
                std::swap(sv[k], sv[k + 1]);
                if (wantV && k < n - 1) swapColumns(V, k, k + 1);
                if (wantU && k < m - 1 && k + 1 < nu) swapColumns(U, k, k + 1);
                ++k;
            }
            --p;
            break;
        }
        }
    }
    // An overflow on the way (an infinity counts as negligible and ends the
    // iteration at once) must not pass for a result.
    for (int i = 0; i < s.count; ++i)
        if (!std::isfinite(sv[i])) return fail();
    if ((wantU && !allFinite(U)) || (wantV && !allFinite(V))) return fail();
    return true;
}

int ZtSVD::rank() const {
    if (s.count == 0) return 0;
    const float tol = static_cast<float>(std::max(m, n)) * s.items[0] * kEps;
    int r = 0;
    for (int i = 0; i < s.count; ++i)
        if (s.items[i] > tol) ++r;
    return r;
}

ZtFloatMatrix ZtSVD::pseudoInverse(bool useTolerance) const {
    ZtFloatMatrix P(n, m);
    if (rank() == 0) return P;

    const float tol = static_cast<float>(std::max(m, n)) * s.items[0] * kEps;
    ZtDArray<float> inv;
    inv.setSizeFill(s.count, 0.0f);
    for (int i = 0; i < s.count; ++i) {
        const float si = s.items[i];
        const bool zero = useTolerance ? std::fabs(si) < tol : si == 0.0f;
        inv.items[i] = zero ? 0.0f : static_cast<float>(1.0 / static_cast<double>(si));
    }

    // The decomposition must hold U (m x nu) and V (n x n); anything else
    // (U or V never computed) leaves the zero matrix rather than reading
    // past them.
    const int kCount = std::min({nu, n, s.count});
    if (U.rows != m || U.cols < kCount || V.rows != n || V.cols != n) return P;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            float sum = 0.0f;
            for (int k = kCount - 1; k >= 0; --k) sum += inv.items[k] * V(i, k) * U(j, k);
            P(i, j) = sum;
        }
    return P;
}
