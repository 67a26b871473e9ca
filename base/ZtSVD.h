// The singular value decomposition A = U x diag(s) x transpose(V) of a
// general m x n float matrix, its numerical rank and the Moore-Penrose
// pseudo-inverse. The model library splits each body's 3x3 scaling matrix
// into a rotation and three scale factors with it.
//
// The method is Golub-Kahan-Reinsch (Householder reduction to bidiagonal
// form, then implicit-shift QR sweeps with Givens rotations) in LINPACK's
// dsvdc formulation, carried out in single precision.
#pragma once

#include "base/ZtArray.h"

#include <cstdint>

// A dense float matrix stored row by row: element (i, j) at i * cols + j.
class ZtFloatMatrix {
public:
    ZtDArray<float> values;
    int64_t rows = 0;
    int64_t cols = 0;

    ZtFloatMatrix() = default;
    // rows x cols zeros.
    ZtFloatMatrix(int64_t rows, int64_t cols) { setZero(rows, cols); }
    // Becomes rows x cols zeros. A size beyond the array's reach is fatal,
    // as any failed allocation is.
    void setZero(int64_t rows, int64_t cols);
    // Becomes the n x n identity.
    void setIdentity(int64_t n);

    float& operator()(int64_t i, int64_t j) { return values.items[i * cols + j]; }
    float operator()(int64_t i, int64_t j) const { return values.items[i * cols + j]; }
};

class ZtSVD {
public:
    ZtFloatMatrix U;   // m x nu, the left singular vectors in its columns
    ZtFloatMatrix V;   // n x n, the right singular vectors in its columns
    ZtDArray<float> s; // min(m + 1, n) singular values, descending, all >= 0
    int m = 0;         // rows of the decomposed matrix
    int n = 0;         // its columns
    int nu = 0;        // columns of U: min(m, n) when thin, else m
    bool thin = false;

    // Decomposes A (left unchanged). U and V are filled only when wanted and
    // otherwise keep their previous contents. A matrix holding a NaN or an
    // infinity, or one whose iteration does not settle (values so large that
    // their squares overflow), is not decomposed: the result is false and s,
    // and U and V when wanted, are all NaN.
    bool compute(const ZtFloatMatrix& A, bool thin, bool wantU, bool wantV);

    // The number of singular values above max(m, n) * s[0] * 2^-23.
    int rank() const;
    // The n x m pseudo-inverse V x diag(1/s) x transpose(U). With the
    // tolerance, singular values below the rank tolerance count as 0;
    // without it only exact zeros do. Needs U and V.
    ZtFloatMatrix pseudoInverse(bool useTolerance) const;
};

// Sum over rows first..last (inclusive) of a(row, colA) * b(row, colB), in
// single precision and row order.
float ZtSVDColumnDot(const ZtFloatMatrix& a, int64_t colA, const ZtFloatMatrix& b, int64_t colB,
                     int64_t first, int64_t last);
