/*
 * Checks ZtMatrix3 against hand-computed values and against the support helpers product, rowRotX,
 * rowRotY and rowRotZ. Two constant matrices serve as operands, and tests that change a matrix
 * work on a copy. A default-constructed matrix is the identity, and many tests build on that.
 * Points are row vectors under *=, so in a product the left factor acts on them first. Results
 * made of small integers are compared exactly, rotations within a tolerance.
 */
#include "base/ZtMatrix3.h"

#include "base/ZtMathConstants.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>

namespace {

using vtest::product;
using vtest::rowRotX;
using vtest::rowRotY;
using vtest::rowRotZ;

using vtest::kNaN;

// A general matrix without symmetry, so that a transposed or mirrored
// operation shows.
const ZtMatrix3 kGeneralMatrix(1, 2, 3, -4, 5, 6, 7, -8, 9);
// The entries are multiples of 0.25, which a float holds exactly.
const ZtMatrix3 kOtherMatrix(0.5f, -1, 2, 3, 0.25f, -2, 1, 4, -0.75f);

TEST(ZtMatrix3, IsAPackedValueType) {
    static_assert(sizeof(ZtMatrix3) == 36, "nine floats and nothing else");
    static_assert(std::is_trivially_copyable<ZtMatrix3>::value, "matrices move bitwise");
    // The default constructor gives the identity, not zeros; later tests rotate or alter a fresh
    // matrix and rely on this.
    EXPECT_EQ(ZtMatrix3(), ZtIdentityMatrix3);
    EXPECT_EQ(ZtIdentityMatrix3, ZtMatrix3(1, 0, 0, 0, 1, 0, 0, 0, 1));
    EXPECT_EQ(kGeneralMatrix[1][0], -4.0f);
    EXPECT_EQ(kGeneralMatrix.m[2][1], -8.0f);
}

TEST(ZtMatrix3, DiagonalsAndScalarArithmetic) {
    ZtMatrix3 m = kGeneralMatrix;
    // Assigning a number clears the elements off the diagonal, as setDiagonal does below, while
    // fillDiagonal leaves them alone.
    m = 2.0f;
    EXPECT_EQ(m, ZtMatrix3(2, 0, 0, 0, 2, 0, 0, 0, 2));
    m = kGeneralMatrix;
    m.setDiagonal(1.0f);
    EXPECT_EQ(m, ZtIdentityMatrix3);
    m = kGeneralMatrix;
    m.fillDiagonal(0.0f);
    EXPECT_EQ(m, ZtMatrix3(0, 2, 3, -4, 0, 6, 7, -8, 0));

    EXPECT_EQ(kGeneralMatrix * 2.0f, ZtMatrix3(2, 4, 6, -8, 10, 12, 14, -16, 18));
    // Adding or subtracting a number changes all nine elements, not just the diagonal: the -4
    // becomes -3 here and -5 in the next line.
    EXPECT_EQ(kGeneralMatrix + 1.0f, ZtMatrix3(2, 3, 4, -3, 6, 7, 8, -7, 10));
    EXPECT_EQ(kGeneralMatrix - 1.0f, ZtMatrix3(0, 1, 2, -5, 4, 5, 6, -9, 8));
    EXPECT_EQ(kGeneralMatrix + kGeneralMatrix, kGeneralMatrix * 2.0f);
    EXPECT_EQ(kGeneralMatrix - kGeneralMatrix, ZtMatrix3(0, 0, 0, 0, 0, 0, 0, 0, 0));
    m = kGeneralMatrix;
    m *= 2.0f;
    m += kGeneralMatrix;
    EXPECT_EQ(m, kGeneralMatrix * 3.0f);
}

TEST(ZtMatrix3, ProductIsRowsByColumnsAndAliasSafe) {
    const ZtMatrix3 expected = product(kGeneralMatrix, kOtherMatrix);
    ZtMatrix3 out;
    out.setProduct(kGeneralMatrix, kOtherMatrix);
    EXPECT_PRED_FORMAT3(vtest::near, out, expected, 1e-5f);
    // Hand check of one element: row 0 of kGeneralMatrix times column 0 of kOtherMatrix.
    EXPECT_FLOAT_EQ(out.m[0][0], 1 * 0.5f + 2 * 3 + 3 * 1);

    // The target is also an operand here. Writing elements straight into it would overwrite values
    // that later elements still need, so the result has to match the one built in a separate
    // matrix.
    ZtMatrix3 first = kGeneralMatrix;
    first.setProduct(first, kOtherMatrix);
    EXPECT_EQ(first, out);
    ZtMatrix3 second = kOtherMatrix;
    second.setProduct(kGeneralMatrix, second);
    EXPECT_EQ(second, out);
    ZtMatrix3 both = kGeneralMatrix;
    both.setProduct(both, both);
    EXPECT_PRED_FORMAT3(vtest::near, both, product(kGeneralMatrix, kGeneralMatrix), 1e-4f);
}

TEST(ZtMatrix3, Transpose) {
    const ZtMatrix3 t(1, -4, 7, 2, 5, -8, 3, 6, 9);
    ZtMatrix3 out;
    out.setTranspose(kGeneralMatrix);
    EXPECT_EQ(out, t);
    ZtMatrix3 self = kGeneralMatrix;
    // With source and target the same, copying element by element would lose one of each mirrored
    // pair, such as 2 and -4.
    self.setTranspose(self);
    EXPECT_EQ(self, t);
    self = kGeneralMatrix;
    self.transpose();
    EXPECT_EQ(self, t);
}

TEST(ZtMatrix3, RowAndColumnVectorProducts) {
    const ZtPoint v(1, -2, 3);
    ZtPoint out;
    // v x M: v[0] row0 + v[1] row1 + v[2] row2.
    ZtMatrix3::vectorTimes(out, v, kGeneralMatrix);
    // With v = (1, -2, 3) this is (30, -32, 18). The column form below gives (6, 4, 50) for the
    // same input, so mixing up the two conventions would show.
    EXPECT_EQ(out, ZtPoint(1 + 8 + 21, 2 - 10 - 24, 3 - 12 + 27));
    ZtPoint p = v;
    ZtMatrix3::vectorTimes(p, p, kGeneralMatrix);
    EXPECT_EQ(p, out);
    p = v;
    // The operator uses the row form, v x M; transformTransposed is the in-place column form, M x
    // v.
    p *= kGeneralMatrix;
    EXPECT_EQ(p, out);

    // M x v: row i dotted with v.
    ZtMatrix3::multiplyVector(out, kGeneralMatrix, v);
    EXPECT_EQ(out, ZtPoint(1 - 4 + 9, -4 - 10 + 18, 7 + 16 + 27));
    p = v;
    ZtMatrix3::multiplyVector(p, kGeneralMatrix, p);
    EXPECT_EQ(p, out);
    p = v;
    p.transformTransposed(kGeneralMatrix);
    EXPECT_EQ(p, out);
}

TEST(ZtMatrix3, ElementaryRotationsAreRightHandedRowRotations) {
    // Each rotation turns the first listed axis toward the second.
    struct Case {
        std::function<void(ZtMatrix3&, float)> rotate;
        ZtMatrix3 (*expected)(float);
        ZtPoint from, to;
    } cases[] = {
        {[](ZtMatrix3& m, float a) { m.rotateX(a); }, rowRotX, {0, 1, 0}, {0, 0, 1}},
        {[](ZtMatrix3& m, float a) { m.rotateY(a); }, rowRotY, {0, 0, 1}, {1, 0, 0}},
        {[](ZtMatrix3& m, float a) { m.rotateZ(a); }, rowRotZ, {1, 0, 0}, {0, 1, 0}},
        {[](ZtMatrix3& m, float a) { m.rotateParentX(a); }, rowRotX, {0, 1, 0}, {0, 0, 1}},
        {[](ZtMatrix3& m, float a) { m.rotateParentY(a); }, rowRotY, {0, 0, 1}, {1, 0, 0}},
        {[](ZtMatrix3& m, float a) { m.rotateParentZ(a); }, rowRotZ, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        // Starting from the identity, the own-axis and parent forms give the same matrix, so both
        // are held to one expected rotation. The next test tells them apart.
        ZtMatrix3 m;
        c.rotate(m, 0.7f);
        EXPECT_PRED_FORMAT3(vtest::near, m, c.expected(0.7f), 1e-7f);
        ZtMatrix3 quarter;
        // A quarter turn carries one axis exactly onto another, which fixes the sense of rotation:
        // rotateX takes (0, 1, 0) to (0, 0, 1), not to (0, 0, -1).
        c.rotate(quarter, ZtHalfPi);
        ZtPoint v = c.from;
        v *= quarter;
        EXPECT_PRED_FORMAT3(vtest::near, v, c.to, 1e-7f);
    }
}

// For row vectors v x (R x M) applies R before M, that is in the matrix's own axes, and v x (M x
// R) applies it afterwards, in the parent's. A start matrix other than the identity is needed to
// see the difference.
TEST(ZtMatrix3, OwnAxisRotationsMultiplyOnTheLeftParentOnTheRight) {
    const float a = 0.4f;
    struct Case {
        void (ZtMatrix3::*rotate)(float);
        ZtMatrix3 expected;
    } cases[] = {
        {&ZtMatrix3::rotateX, product(rowRotX(a), kGeneralMatrix)},
        {&ZtMatrix3::rotateY, product(rowRotY(a), kGeneralMatrix)},
        {&ZtMatrix3::rotateZ, product(rowRotZ(a), kGeneralMatrix)},
        {&ZtMatrix3::rotateParentX, product(kGeneralMatrix, rowRotX(a))},
        {&ZtMatrix3::rotateParentY, product(kGeneralMatrix, rowRotY(a))},
        {&ZtMatrix3::rotateParentZ, product(kGeneralMatrix, rowRotZ(a))},
    };
    for (const Case& c : cases) {
        ZtMatrix3 m = kGeneralMatrix;
        (m.*c.rotate)(a);
        EXPECT_PRED_FORMAT3(vtest::near, m, c.expected, 1e-5f);
    }
}

TEST(ZtMatrix3, ScaleColumns) {
    ZtMatrix3 m = kGeneralMatrix;
    m.scaleColumns(2, -1, 0.5f);
    // The factors go to columns: the first column 1, -4, 7 is doubled to 2, -8, 14.
    EXPECT_EQ(m, ZtMatrix3(2, -2, 1.5f, -8, -5, 3, 14, 8, 4.5f));
}

TEST(ZtMatrix3, NearEqualityAtItsThreshold) {
    for (int i = 0; i < 9; ++i) {
        ZtMatrix3 m;
        // Elements are numbered row by row, i / 3 being the row and i % 3 the column, so the
        // diagonal is 0, 4 and 8. Odd elements are raised and even ones lowered, which tries both
        // signs of the difference.
        m.m[i / 3][i % 3] += 0.0001f * (i % 2 ? 1 : -1);
        // Off the diagonal 0 + 0.0001f lies inside the tolerance; on it,
        // 1 + 0.0001f rounds to just past it.
        const bool onDiagonal = i % 4 == 0;
        EXPECT_EQ(m.isNear(ZtIdentityMatrix3), !onDiagonal) << "element " << i;
        ZtMatrix3 far;
        far.m[i / 3][i % 3] += 0.00011f;
        EXPECT_FALSE(far.isNear(ZtIdentityMatrix3)) << "element " << i;
        ZtMatrix3 inside;
        inside.m[i / 3][i % 3] += 0.00009f;
        EXPECT_TRUE(inside.isNear(ZtIdentityMatrix3)) << "element " << i;
    }
    ZtMatrix3 zero(0, 0, 0, 0, 0, 0, 0, 0, 0);
    ZtMatrix3 tenth = zero;
    tenth.m[2][1] = 0.0001f;
    EXPECT_TRUE(tenth.isNear(zero));
    ZtMatrix3 withNaN;
    withNaN.m[1][2] = kNaN;
    // NaN compares unequal to everything, itself included, so a matrix holding one is neither near
    // nor equal to itself.
    EXPECT_FALSE(withNaN.isNear(withNaN));
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_TRUE(kGeneralMatrix == kGeneralMatrix);
    EXPECT_TRUE(kGeneralMatrix != kOtherMatrix);
}

TEST(ZtMatrix3, ShapeTests) {
    struct Case {
        const char* name;
        ZtMatrix3 m;
        bool valid, rightHanded, orthogonal, unitRows;
    } cases[] = {
        {"identity", ZtIdentityMatrix3, true, true, true, true},
        {"rotation", product(rowRotX(0.3f), rowRotZ(1.1f)), true, true, true, true},
        {"mirror", ZtMatrix3(-1, 0, 0, 0, 1, 0, 0, 0, 1), true, false, true, true},
        {"scaled rows", ZtMatrix3(2, 0, 0, 0, 3, 0, 0, 0, 0.5f), true, true, true, false},
        {"sheared", ZtMatrix3(1, 0.1f, 0, 0, 1, 0, 0, 0, 1), true, true, false, false},
        // A slight shear keeps rows of length 1 within the tolerance.
        {"slightly sheared", ZtMatrix3(1, 0.01f, 0, 0, 1, 0, 0, 0, 1), true, true, false, true},
        {"NaN", ZtMatrix3(1, 0, 0, 0, kNaN, 0, 0, 0, 1), false, false, false, false},
    };
    // The two shears separate the checks. With 0.1 the first row has length sqrt(1.01), about
    // 1.005, and fails the length check. With 0.01 it is about 1.00005, which passes, yet the dot
    // product of the first two rows is 0.01 and still counts as not perpendicular.
    for (const Case& c : cases) {
        EXPECT_EQ(c.m.isValid(), c.valid) << c.name;
        EXPECT_EQ(c.m.isRightHanded(), c.rightHanded) << c.name;
        EXPECT_EQ(c.m.isOrthogonal(), c.orthogonal) << c.name;
        EXPECT_EQ(c.m.hasUnitRows(), c.unitRows) << c.name;
    }
    // Row lengths: |L - 1| < 0.0001 strictly.
    EXPECT_TRUE(ZtMatrix3(1.00009f, 0, 0, 0, 1, 0, 0, 0, 1).hasUnitRows());
    EXPECT_FALSE(ZtMatrix3(1.0002f, 0, 0, 0, 1, 0, 0, 0, 1).hasUnitRows());
}

TEST(ZtMatrix3, Prints) {
    std::ostringstream fixed;
    ZtMatrix3(1, 2, 3, 4, 5, 6, 7, 8, 9.5f).print(fixed);
    // Fields are 14 wide: 13 spaces and one digit, or 11 spaces and the three characters of 9.5.
    // Two spaces follow each.
    const std::string pad(13, ' ');
    EXPECT_EQ(fixed.str(), "[\n"
                           "[" + pad + "1  " + pad + "2  " + pad + "3  ]\n"
                           " [" + pad + "4  " + pad + "5  " + pad + "6  ]\n"
                           " [" + pad + "7  " + pad + "8  " + std::string(11, ' ') + "9.5  ]\n"
                           "]");

    // The fields are right-aligned even on a left-adjusting stream, whose
    // flags print() leaves as they were; the precision is the stream's.
    std::ostringstream left;
    left << std::left << std::setprecision(3);
    ZtMatrix3(1.23456f, 0, 0, 0, 1, 0, 0, 0, 1).print(left);
    // The 17 characters are the opening "[", newline and "[", then ten spaces and the four
    // characters of 1.23, which is 1.23456 at precision 3.
    EXPECT_EQ(left.str().substr(0, 17), "[\n[          1.23");
    EXPECT_TRUE(left.flags() & std::ios_base::left);

    std::ostringstream free;
    // The stream operator has a layout of its own, without padding and with an empty line before
    // the closing bracket.
    free << ZtMatrix3(1, 2, 3, 4, 5, 6, 7, 8, 9.5f);
    EXPECT_EQ(free.str(), "[\n  [ 1 2 3 ]\n  [ 4 5 6 ]\n  [ 7 8 9.5 ]\n\n]");
}

}  // namespace
