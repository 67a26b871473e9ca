/*
 * Exercises the singular value decomposition of float matrices, its rank and pseudo-inverse, and
 * the memory limit of the matrix type, against small inputs with results known by hand. Helpers
 * build a matrix from a list or a repeatable generator, and one shared check multiplies the
 * factors back together to compare them with the input. A test runs compute first, because the
 * values, vectors, rank and pseudo-inverse are read from that same object afterwards. Failure
 * paths are covered too: non-finite or overflowing input must return false and leave NaN behind.
 */
#include "base/ZtSVD.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

// Takes the entries row by row: with 3 x 2 and {1, 2, 3, 4, 5, 6} the first column is 1, 3, 5. The
// list must hold exactly rows x cols numbers, as its length is not compared with the shape.
ZtFloatMatrix matrix(int64_t rows, int64_t cols, std::initializer_list<float> v) {
    ZtFloatMatrix a(rows, cols);
    int i = 0;
    for (float x : v) a.values.items[i++] = x;
    return a;
}

// A fixed pseudo-random matrix with entries in [-1, 1).
ZtFloatMatrix pseudoRandom(int64_t rows, int64_t cols, uint32_t seed) {
    ZtFloatMatrix a(rows, cols);
    for (int i = 0; i < a.values.count; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on any platform for a
        // given seed.
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly. Dividing by 2^23 gives [0, 2) and
        // subtracting 1 moves that to [-1, 1); a shifted value of 2^23 becomes 0.
        a.values.items[i] = static_cast<float>(seed >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
    return a;
}

// Checks everything a decomposition promises: descending non-negative
// values, orthonormal columns of U and V, and U x diag(s) x transpose(V)
// giving A back.
void expectValidDecomposition(const ZtFloatMatrix& A, const ZtSVD& d, float tol) {
    const int m = static_cast<int>(A.rows), n = static_cast<int>(A.cols);
    // A 2 x 5 matrix has min(3, 5) = 3 values, a 5 x 2 one has 2. The shapes are asserted rather
    // than expected because the loops below index by them; a failed assertion leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(d.s.count, std::min(m + 1, n));
    for (int i = 0; i < d.s.count; ++i) {
        EXPECT_GE(d.s.items[i], 0.0f) << i;
        if (i > 0) {
            EXPECT_LE(d.s.items[i], d.s.items[i - 1]) << i;
        }
    }
    ASSERT_EQ(d.U.rows, m);
    ASSERT_EQ(d.U.cols, d.nu);
    ASSERT_EQ(d.V.rows, n);
    ASSERT_EQ(d.V.cols, n);
    for (int a = 0; a < d.nu; ++a)
        for (int b = 0; b < d.nu; ++b) {
            // Summing in double keeps the rounding of the check itself well below tol.
            double dot = 0;
            for (int i = 0; i < m; ++i) dot += double(d.U(i, a)) * d.U(i, b);
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, tol) << "U columns " << a << ", " << b;
        }
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            double dot = 0;
            for (int i = 0; i < n; ++i) dot += double(d.V(i, a)) * d.V(i, b);
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, tol) << "V columns " << a << ", " << b;
        }
    // Only columns that have both a left and a right vector add to the product. A full U of a 3 x
    // 2 matrix has three columns but just two values, so k stops at 2.
    const int kCount = std::min(d.nu, n);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            double sum = 0;
            for (int k = 0; k < kCount; ++k) sum += double(d.U(i, k)) * d.s.items[k] * d.V(j, k);
            EXPECT_NEAR(sum, A(i, j), tol) << "element " << i << ", " << j;
        }
}

// Needs a.cols equal to b.rows. The sum is kept in double and rounded to float once per element.
ZtFloatMatrix product(const ZtFloatMatrix& a, const ZtFloatMatrix& b) {
    ZtFloatMatrix r(a.rows, b.cols);
    for (int64_t i = 0; i < a.rows; ++i)
        for (int64_t j = 0; j < b.cols; ++j) {
            double sum = 0;
            for (int64_t k = 0; k < a.cols; ++k) sum += double(a(i, k)) * b(k, j);
            r(i, j) = float(sum);
        }
    return r;
}

void expectAllNaN(const ZtArray<float>& a) {
    // An empty array would otherwise pass without a single element being looked at.
    ASSERT_GT(a.count, 0);
    for (int i = 0; i < a.count; ++i) EXPECT_TRUE(std::isnan(a.items[i])) << i;
}

}  // namespace

TEST(ZtSVD, DiagonalWithANegativeEntry) {
    // The entry -2 must come out as the value 2, its sign carried by a singular vector; the
    // reconstruction check proves that the sign is not lost.
    ZtFloatMatrix A = matrix(3, 3, {3, 0, 0, 0, -2, 0, 0, 0, 1});
    ZtSVD d;
    // The first flag asks for a thin U, the other two for the vectors.
    ASSERT_TRUE(d.compute(A, false, true, true));
    EXPECT_EQ(d.s.items[0], 3.0f);
    EXPECT_EQ(d.s.items[1], 2.0f);
    EXPECT_EQ(d.s.items[2], 1.0f);
    expectValidDecomposition(A, d, 1e-6f);
    EXPECT_EQ(d.rank(), 3);
}

TEST(ZtSVD, ValuesAreSortedWithTheirVectors) {
    ZtFloatMatrix A = matrix(3, 3, {1, 0, 0, 0, 3, 0, 0, 0, 2});
    ZtSVD d;
    ASSERT_TRUE(d.compute(A, false, true, true));
    EXPECT_FLOAT_EQ(d.s.items[0], 3);
    EXPECT_FLOAT_EQ(d.s.items[1], 2);
    EXPECT_FLOAT_EQ(d.s.items[2], 1);
    // The value 3 belongs to the second axis, 2 to the third, 1 to the first.
    EXPECT_FLOAT_EQ(std::fabs(d.U(1, 0)), 1);
    // Magnitudes are compared because a left and right vector may change sign together without
    // changing their product.
    EXPECT_FLOAT_EQ(std::fabs(d.V(1, 0)), 1);
    EXPECT_FLOAT_EQ(std::fabs(d.U(2, 1)), 1);
    EXPECT_FLOAT_EQ(std::fabs(d.V(2, 1)), 1);
    EXPECT_FLOAT_EQ(std::fabs(d.U(0, 2)), 1);
    EXPECT_FLOAT_EQ(std::fabs(d.V(0, 2)), 1);
    expectValidDecomposition(A, d, 1e-6f);
}

TEST(ZtSVD, ZeroMatrix) {
    ZtSVD d;
    ASSERT_TRUE(d.compute(ZtFloatMatrix(3, 3), false, true, true));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.s.items[i], 0.0f);
        // Negative zero compares equal to 0.0f, so the sign bit needs its own check.
        EXPECT_FALSE(std::signbit(d.s.items[i]));
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(d.U(i, j), i == j ? 1.0f : 0.0f);
            // Each zero value negates its column of V.
            EXPECT_EQ(d.V(i, j), i == j ? -1.0f : 0.0f);
        }
    }
    EXPECT_EQ(d.rank(), 0);
    ZtFloatMatrix P = d.pseudoInverse(true);
    ASSERT_EQ(P.rows, 3);
    ASSERT_EQ(P.cols, 3);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(P.values.items[i], 0.0f);
}

TEST(ZtSVD, RankDeficientMatrix) {
    ZtFloatMatrix A = matrix(3, 2, {1, 2, 2, 4, 3, 6});
    ZtSVD d;
    ASSERT_TRUE(d.compute(A, false, true, true));
    expectValidDecomposition(A, d, 2e-5f);
    EXPECT_EQ(d.rank(), 1);
    // The squares 1 + 4 + 4 + 16 + 9 + 36 add up to 70, and a rank-1 matrix has its whole norm in
    // the first value.
    EXPECT_NEAR(d.s.items[0], std::sqrt(70.0f), 1e-5f);
    // A rank-1 matrix u x transpose(v) has the pseudo-inverse
    // transpose(A) / |A|^2.
    ZtFloatMatrix P = d.pseudoInverse(true);
    ASSERT_EQ(P.rows, 2);
    ASSERT_EQ(P.cols, 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(P(i, j), A(j, i) / 70.0f, 1e-6f) << i << j;
}

TEST(ZtSVD, ToleranceDecidesWhichSmallValuesAreInverted) {
    // Next to the value 1, 1e-8 is below float precision, about 1.2e-7, so it does not count
    // towards the rank, and the tolerant pseudo-inverse puts 0 in its place instead of 1e8.
    ZtFloatMatrix A = matrix(2, 2, {1, 0, 0, 1e-8f});
    ZtSVD d;
    ASSERT_TRUE(d.compute(A, false, true, true));
    EXPECT_EQ(d.rank(), 1);
    ZtFloatMatrix withTol = d.pseudoInverse(true);
    EXPECT_FLOAT_EQ(withTol(0, 0), 1);
    EXPECT_EQ(withTol(1, 1), 0.0f);
    ZtFloatMatrix without = d.pseudoInverse(false);
    EXPECT_FLOAT_EQ(without(0, 0), 1);
    EXPECT_FLOAT_EQ(without(1, 1), 1e8f);
}

TEST(ZtSVD, ThinAndFullLeftVectors) {
    ZtFloatMatrix A = matrix(3, 2, {1, 2, 3, 4, 5, 6});
    ZtSVD thin, full;
    ASSERT_TRUE(thin.compute(A, true, true, true));
    ASSERT_TRUE(full.compute(A, false, true, true));
    EXPECT_EQ(thin.U.cols, 2);
    EXPECT_EQ(full.U.cols, 3);
    expectValidDecomposition(A, thin, 1e-5f);
    // The third column completes an orthonormal basis.
    expectValidDecomposition(A, full, 1e-5f);
    // Thin or full changes only how many columns U has, so the values must agree.
    for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(thin.s.items[i], full.s.items[i]);
}

TEST(ZtSVD, PseudoInverseOfAFullRankMatrixIsItsInverse) {
    // The determinant is 4, so a true inverse exists and A times the pseudo-inverse must be the
    // identity.
    ZtFloatMatrix A = matrix(3, 3, {2, -1, 0, -1, 2, -1, 0, -1, 2});
    ZtSVD d;
    ASSERT_TRUE(d.compute(A, false, true, true));
    ZtFloatMatrix I = product(A, d.pseudoInverse(true));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(I(i, j), i == j ? 1 : 0, 2e-6f) << i << j;
}

TEST(ZtSVD, ShapesWideTallAndSingle) {
    struct Shape {
        int m, n;
        bool thin;
    };
    const Shape shapes[] = {{1, 1, false}, {1, 4, false}, {4, 1, false}, {4, 1, true},
                            {2, 5, false}, {5, 2, true},  {5, 2, false}, {3, 4, false},
                            {4, 3, true},  {6, 6, false}, {7, 3, false}};
    uint32_t seed = 12345;
    for (const Shape& sh : shapes) {
        SCOPED_TRACE(testing::Message() << sh.m << " x " << sh.n << (sh.thin ? " thin" : ""));
        // Each shape gets its own seed, and so its own repeatable matrix.
        ZtFloatMatrix A = pseudoRandom(sh.m, sh.n, seed++);
        ZtSVD d;
        ASSERT_TRUE(d.compute(A, sh.thin, true, true));
        expectValidDecomposition(A, d, 2e-5f);
        // A wide matrix has one value more than its rank can use: zero.
        if (sh.m < sh.n) {
            EXPECT_EQ(d.s.items[sh.m], 0.0f);
        }
        EXPECT_EQ(d.rank(), std::min(sh.m, sh.n));
        // A x P x A = A.
        ZtFloatMatrix APA = product(product(A, d.pseudoInverse(true)), A);
        // This identity also holds for non-square shapes, where A x P need not be the identity.
        // The tolerance is wider because rounding from the inverse and two products adds up.
        for (int i = 0; i < A.values.count; ++i)
            EXPECT_NEAR(APA.values.items[i], A.values.items[i], 1e-4f) << i;
    }
}

TEST(ZtSVD, ValuesOnlyAndUnwantedVectorsKeptAsTheyWere) {
    // The columns are orthogonal with lengths 1 and 2, so the values are 2 and 1.
    ZtFloatMatrix A = matrix(2, 2, {0, 2, 1, 0});
    ZtSVD d;
    // Marker matrices of the wrong size show whether compute touches vectors nobody asked for.
    d.U = matrix(1, 1, {42});
    d.V = matrix(1, 1, {43});
    ASSERT_TRUE(d.compute(A, false, false, false));
    EXPECT_FLOAT_EQ(d.s.items[0], 2);
    EXPECT_FLOAT_EQ(d.s.items[1], 1);
    EXPECT_EQ(d.U(0, 0), 42.0f);
    EXPECT_EQ(d.V(0, 0), 43.0f);
    // Without U and V of the right size the pseudo-inverse stays zero
    // instead of reading past them.
    ZtFloatMatrix P = d.pseudoInverse(true);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(P.values.items[i], 0.0f);
}

TEST(ZtSVD, NonFiniteInputEndsWithAFailure) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        ZtFloatMatrix A = matrix(3, 3, {1, 2, 3, 4, bad, 6, 7, 8, 9});
        ZtSVD d;
        EXPECT_FALSE(d.compute(A, false, true, true));
        expectAllNaN(d.s);
        expectAllNaN(d.U.values);
        expectAllNaN(d.V.values);
        EXPECT_EQ(d.rank(), 0);
    }
}

TEST(ZtSVD, OverflowingInputTerminates) {
    // Finite, but the squares overflow: the values go non-finite on the way.
    ZtFloatMatrix A = matrix(3, 3, {3e38f, -3e38f, 1e38f, 2e38f, 3e38f, -3e38f, 1, 3e38f, 2e38f});
    ZtSVD d;
    EXPECT_FALSE(d.compute(A, false, true, true));
    expectAllNaN(d.s);
    expectAllNaN(d.U.values);
    // Large but harmless values still decompose.
    ZtFloatMatrix B = matrix(2, 2, {1e18f, 0, 0, -2e18f});
    // The same object is used after a failure, so the NaN results must be replaced. The largest
    // square here, 4e36, still fits a float.
    ASSERT_TRUE(d.compute(B, false, true, true));
    EXPECT_FLOAT_EQ(d.s.items[0], 2e18f);
    EXPECT_FLOAT_EQ(d.s.items[1], 1e18f);
}

TEST(ZtSVD, EmptyMatrices) {
    ZtSVD d;
    EXPECT_TRUE(d.compute(ZtFloatMatrix(0, 0), false, true, true));
    EXPECT_EQ(d.s.count, 0);
    EXPECT_EQ(d.rank(), 0);
    EXPECT_EQ(d.pseudoInverse(true).values.count, 0);
    EXPECT_TRUE(d.compute(ZtFloatMatrix(0, 3), false, true, true));
    // The count follows min(rows + 1, cols): 0 x 3 gives one value, 3 x 0 gives none.
    EXPECT_EQ(d.s.count, 1);
    EXPECT_EQ(d.V.rows, 3);
    EXPECT_TRUE(d.compute(ZtFloatMatrix(3, 0), false, true, true));
    EXPECT_EQ(d.s.count, 0);
    EXPECT_EQ(d.U.rows, 3);
}

TEST(ZtSVD, ColumnDot) {
    ZtFloatMatrix a = matrix(3, 2, {1, 2, 3, 4, 5, 6});
    // The last two arguments are the first and last row, both included: rows 0 to 2 give 2 + 12 +
    // 30 = 44, and rows 1 to 2 below give 52.
    EXPECT_EQ(ZtSVDColumnDot(a, 0, a, 1, 0, 2), 1 * 2 + 3 * 4 + 5 * 6);
    EXPECT_EQ(ZtSVDColumnDot(a, 1, a, 1, 1, 2), 16 + 36);
}

TEST(ZtFloatMatrixDeathTest, SizeBeyondReachIsFatal) {
    // 10^10 elements are more than a 32-bit count can hold, and at 4 bytes each they make the 4 x
    // 10^10 bytes in the message.
    EXPECT_DEATH(ZtFloatMatrix(100000, 100000),
                 "Unable to allocate memory!\nAttempted to allocate 10000000000 elements, "
                 "total size: 40000000000\\.");
}

// The byte count of 2^80 elements was converted from a double beyond the
// range of long long; the counts the message names now stop at the largest.
TEST(ZtFloatMatrixDeathTest, SizeBeyondLongLongIsNamedWithoutOverflow) {
    // A product of 2^40 and 2^40 taken modulo 2^64 would be 0 and look like an empty matrix, so
    // the size must be caught as too large before that.
    EXPECT_DEATH(ZtFloatMatrix(int64_t(1) << 40, int64_t(1) << 40),
                 "Attempted to allocate 9223372036854775807 elements, "
                 "total size: 9223372036854775807\\.");
}
