// Determinants, cofactors, inverses and orthonormalisation of ZtMatrix3 and
// ZtCoordSystem, and the plain 16-float helpers.
#include "base/ZtCoordSystem.h"
#include "base/ZtMatrix3.h"
#include "base/ZtMatrix4x4.h"

#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using vtest::fromRows;
using vtest::product;

// Rotation and translation only, so the axes stay perpendicular and of unit length, as
// setRigidInverse needs.
ZtCoordSystem rigid() {
    ZtCoordSystem m;
    m.translate(1, -2, 3);
    m.rotateLocalX(0.4f);
    m.rotateLocalZ(1.1f);
    return m;
}

// Rotation, per-axis scales (2, 3, 4) and translation.
ZtCoordSystem scaled() {
    // The scales come after the rotations and act along the matrix's own axes. These change in
    // length but stay perpendicular, which setScaledInverse relies on and setRigidInverse cannot
    // handle.
    ZtCoordSystem m = rigid();
    m.rotateLocalY(-0.7f);
    m.scaleLocal(2, 3, 4);
    return m;
}

// Affine with shear: axes neither perpendicular nor of unit length.
ZtCoordSystem sheared() {
    // The last row 0, 0, 0, 1 is what makes the matrix affine; setAffineInverse applies to it
    // although the axes are skewed.
    const float rows[4][4] = {{1, 0.5f, -0.25f, 4}, {0.2f, 2, 0.3f, -1}, {-0.4f, 0.1f, 1.5f, 2},
                              {0, 0, 0, 1}};
    return fromRows(rows);
}

// A general (projective) 4x4.
ZtCoordSystem projective() {
    // The last row is not 0, 0, 0, 1, so only the two inverses that make no assumption about the
    // shape serve this matrix.
    const float rows[4][4] = {{2, 0, 1, 3}, {1, 1, 0, 2}, {0, 3, 1, 1}, {0.5f, 1, 0, 1}};
    return fromRows(rows);
}

using Inverter = std::function<void(ZtCoordSystem& out, const ZtCoordSystem& a)>;

// Gives the different inverse methods one call form, writing the inverse of a into out, so the
// tests can loop over them and name the one that failed.
struct InverseKind {
    const char* name;
    Inverter set;
};

const InverseKind kGeneral{"setInverse",
                           [](ZtCoordSystem& o, const ZtCoordSystem& a) { o.setInverse(a); }};
// invert works in place, so the argument is copied into the output first.
const InverseKind kCofactor{"invert", [](ZtCoordSystem& o, const ZtCoordSystem& a) {
                                o = a;
                                o.invert();
                            }};
const InverseKind kAffine{"setAffineInverse",
                          [](ZtCoordSystem& o, const ZtCoordSystem& a) { o.setAffineInverse(a); }};
const InverseKind kScaled{"setScaledInverse",
                          [](ZtCoordSystem& o, const ZtCoordSystem& a) { o.setScaledInverse(a); }};
const InverseKind kRigid{"setRigidInverse",
                         [](ZtCoordSystem& o, const ZtCoordSystem& a) { o.setRigidInverse(a); }};

TEST(ZtMatrixInverse, InversesAgreeOnTheMatricesTheyServe) {
    struct Case {
        const char* name;
        ZtCoordSystem m;
        std::vector<InverseKind> kinds;   // all of them apply to this matrix
    } cases[] = {
        {"identity", ZtIdentityCoordSystem, {kGeneral, kCofactor, kAffine, kScaled, kRigid}},
        {"rigid", rigid(), {kGeneral, kCofactor, kAffine, kScaled, kRigid}},
        {"scaled", scaled(), {kGeneral, kCofactor, kAffine, kScaled}},
        {"sheared", sheared(), {kGeneral, kCofactor, kAffine}},
        {"projective", projective(), {kGeneral, kCofactor}},
    };
    for (const Case& c : cases) {
        ZtCoordSystem reference;
        // The first method listed, setInverse in each case, supplies the reference for the others.
        c.kinds.front().set(reference, c.m);
        for (const InverseKind& kind : c.kinds) {
            const std::string what = std::string(c.name) + " by " + kind.name;
            ZtCoordSystem inv;
            kind.set(inv, c.m);
            EXPECT_PRED_FORMAT3(vtest::near, inv, reference, 2e-5f) << what;
            // The product is checked in both orders, so rounding that harms only one side shows
            // too.
            EXPECT_PRED_FORMAT3(vtest::near, product(inv, c.m), ZtIdentityCoordSystem, 1e-5f)
                << what;
            EXPECT_PRED_FORMAT3(vtest::near, product(c.m, inv), ZtIdentityCoordSystem, 1e-5f)
                << what;
            // The argument may be the matrix itself.
            ZtCoordSystem self = c.m;
            kind.set(self, self);
            // Compared exactly: passing the matrix as its own target must not change even the
            // rounding.
            EXPECT_EQ(self, inv) << what;
        }
    }
    // Inverting the identity has to give it back exactly, without rounding residue.
    EXPECT_EQ([] {
        ZtCoordSystem id;
        id.invert();
        return id;
    }(), ZtIdentityCoordSystem);
}

TEST(ZtMatrixInverse, InPlaceFormsMatchTheSetForms) {
    ZtCoordSystem expected, m;
    expected.setRigidInverse(rigid());
    m = rigid();
    m.invertRigid();
    EXPECT_EQ(m, expected);
    expected.setScaledInverse(scaled());
    m = scaled();
    m.invertScaled();
    EXPECT_EQ(m, expected);

    ZtMatrix3 r3, e3;
    scaled().getRotation(r3);
    // e3 has to be computed before the next line, which overwrites r3 with its own inverse.
    e3.setScaledInverse(r3);
    r3.invertScaled();
    EXPECT_EQ(r3, e3);
}

TEST(ZtMatrixInverse, ScaledInverseOfScales234) {
    ZtCoordSystem m;
    m.translate(5, 6, -7);
    // The axis has unit length: 0.36 + 0.64 = 1.
    m.rotateLocalAxis(ZtPoint(0, 0.6f, 0.8f), 0.9f);
    m.scaleLocal(2, 3, 4);
    ZtCoordSystem inv;
    inv.setScaledInverse(m);
    ZtCoordSystem both;
    // setConcatenation(a, b) yields b x a, the second argument being the left factor; the test of
    // the plain array helpers checks this against product(b, a).
    both.setConcatenation(m, inv);   // inv x m
    EXPECT_PRED_FORMAT3(vtest::near, both, ZtIdentityCoordSystem, 2e-6f);
}

TEST(ZtMatrixInverse, RigidInverseOfAScaledMatrixIsOnlyTheTransposedPart) {
    // The rigid inverse trusts its argument: with scaled axes the product is
    // finite but not the identity.
    ZtCoordSystem inv;
    inv.setRigidInverse(scaled());
    EXPECT_TRUE(vtest::allFinite(inv));
    // Transposing inverts only axes of unit length. An axis of length 2, 3 or 4 multiplied by
    // itself gives 4, 9 or 16 where the identity has 1.
    EXPECT_FALSE(product(inv, scaled()).isNear(ZtIdentityCoordSystem));
}

TEST(ZtMatrixInverse, SingularInputGivesNonFiniteElements) {
    // The second row is twice the first, so the determinant is zero and dividing by it gives
    // infinities or NaN. No error is signalled; a caller has to look at the result.
    const float rows[4][4] = {{1, 2, 3, 0}, {2, 4, 6, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const ZtCoordSystem singular = fromRows(rows);
    for (const InverseKind& kind : {kGeneral, kCofactor, kAffine}) {
        ZtCoordSystem inv;
        kind.set(inv, singular);
        EXPECT_FALSE(vtest::allFinite(inv)) << kind.name;
    }
    ZtCoordSystem flat;
    // setScaledInverse is tried on a matrix of its own kind, with perpendicular axes, one of which
    // has length zero.
    flat.scaleLocal(1, 0, 1);   // a zero-length axis
    ZtCoordSystem inv;
    inv.setScaledInverse(flat);
    EXPECT_FALSE(vtest::allFinite(inv));

    ZtMatrix3 m3(1, 2, 3, 2, 4, 6, 0, 0, 1);
    EXPECT_EQ(m3.determinant(), 0.0f);
    ZtMatrix3 inv3;
    inv3.setInverse(m3);
    EXPECT_FALSE(vtest::allFinite(inv3));
}

// The adjugate needs no division. For the diagonal 2, 3, 4, 1 the determinant is 24, and each
// diagonal entry becomes the product of the other three: 12, 8, 6 and 24.
TEST(ZtMatrixInverse, AdjugateIsTheInverseTimesTheDeterminant) {
    ZtCoordSystem d;
    d.s[0] = 2;
    d.s[5] = 3;
    d.s[10] = 4;
    d.adjugate();
    ZtCoordSystem expected;
    expected.s[0] = 12;
    expected.s[5] = 8;
    expected.s[10] = 6;
    expected.s[15] = 24;
    EXPECT_EQ(d, expected);

    const ZtCoordSystem m = projective();
    // Taken from the untouched matrix, since adjugate works in place on the copy. The exact value
    // is -1, so here the adjugate is the inverse with its signs turned.
    const float det = ZtDeterminant4x4(m.s);
    ZtCoordSystem adj = m;
    adj.adjugate();
    ZtCoordSystem inv;
    inv.setInverse(m);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(adj[i], inv[i] * det, 1e-5f) << i;
}

TEST(ZtMatrixInverse, DeterminantsMinorsAndCofactors) {
    // Array element 4i + j holds the entry (i, j) of the sub-matrix lists.
    const float a[16] = {2, 0, 1, 3, 1, 1, 0, 2, 0, 3, 1, 1, 4, 1, 0, 1};
    const float diag[16] = {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4};
    EXPECT_EQ(ZtDeterminant4x4(diag), 24.0f);
    EXPECT_EQ(ZtDeterminant4x4(a), -29.0f);
    const ZtCoordSystem m(a);
    // The lists name the rows and columns to use, and the last argument says how many of their
    // entries count.
    const int all[4] = {0, 1, 2, 3};
    EXPECT_EQ(m.subDeterminant(all, all, 4), -29.0f);

    const int first3[3] = {0, 1, 2};
    // The upper left block is 2 0 1, 1 1 0, 0 3 1, which gives 2(1 - 0) + 1(3 - 0) = 5.
    EXPECT_EQ(m.subDeterminant(first3, first3, 3), 5.0f);
    const int pick[2] = {3, 1};
    EXPECT_EQ(m.subDeterminant(pick, pick, 2), 1 * 1 - 1 * 2.0f);   // [[a15 a13] [a7 a5]]
    // With a count of 1 only the first list entry, 3, is used. A count of zero or less gives 0,
    // not 1 and not NaN.
    EXPECT_EQ(m.subDeterminant(pick, pick, 1), 1.0f);                // a[15]
    EXPECT_EQ(m.subDeterminant(pick, pick, 0), 0.0f);
    EXPECT_EQ(m.subDeterminant(pick, pick, -1), 0.0f);

    // Entry (1, 2) of the full matrix: minor -32, cofactor +32.
    EXPECT_EQ((m.minor)(all, all, 1, 2, 4), -32.0f);
    // The sign is that of (-1)^(row + column), and 1 + 2 is odd. Dropping row 1 and column 2
    // leaves 2 0 3, 0 3 1, 4 1 1, whose determinant is 2(3 - 1) + 3(0 - 12) = -32.
    EXPECT_EQ(m.cofactor(all, all, 1, 2, 4), 32.0f);
    EXPECT_EQ(ZtMinor4x4(a, all, all, 1, 2, 4), -32.0f);
    EXPECT_EQ(ZtCofactorSub4x4(a, all, all, 1, 2, 4), 32.0f);
    EXPECT_EQ(ZtCofactor4x4(a, 1, 2), 32.0f);

    // Lists with indices outside 0..3 or more than four entries give NaN.
    const int bad[4] = {0, 1, 2, 4};
    const int five[5] = {0, 1, 2, 3, 0};
    EXPECT_TRUE(std::isnan(m.subDeterminant(bad, all, 4)));
    EXPECT_TRUE(std::isnan(m.subDeterminant(five, five, 5)));
    // Row 4 lies outside 0..3, so the form without lists gives NaN as well.
    EXPECT_TRUE(std::isnan(ZtCofactor4x4(a, 4, 0)));

    int dst[3] = {-1, -1, -1};
    const int src[4] = {7, 8, 9, 10};
    // The last argument is a position in the list, not a value: position 1 drops the 8. The target
    // receives one entry fewer than the source has.
    ZtRemoveIndex(dst, src, 4, 1);
    EXPECT_EQ(std::vector<int>(dst, dst + 3), (std::vector<int>{7, 9, 10}));
    ZtRemoveIndex(dst, src, 4, 3);
    EXPECT_EQ(std::vector<int>(dst, dst + 3), (std::vector<int>{7, 8, 9}));
}

TEST(ZtMatrixInverse, Matrix3DeterminantAndInverses) {
    const ZtMatrix3 a(1, 2, 3, -4, 5, 6, 7, -8, 9);
    // 1(45 + 48) - 2(-36 - 42) + 3(32 - 35)
    EXPECT_EQ(a.determinant(), 240.0f);
    EXPECT_EQ(ZtIdentityMatrix3.determinant(), 1.0f);

    ZtMatrix3 inv;
    inv.setInverse(a);
    EXPECT_PRED_FORMAT3(vtest::near, product(inv, a), ZtIdentityMatrix3, 1e-6f);
    EXPECT_PRED_FORMAT3(vtest::near, product(a, inv), ZtIdentityMatrix3, 1e-6f);
    ZtMatrix3 self = a;
    self.setInverse(self);
    EXPECT_EQ(self, inv);

    // Perpendicular rows of lengths 2, 3, 4.
    ZtMatrix3 r = product(vtest::rowRotX(0.3f), vtest::rowRotZ(-0.8f));
    // Row j is stretched by j + 2. Scaling whole rows keeps them perpendicular, which
    // setScaledInverse needs.
    for (int j = 0; j < 3; ++j)
        for (float& e : r.m[j])
            e *= float(j + 2);
    ZtMatrix3 scaledInv;
    scaledInv.setScaledInverse(r);
    EXPECT_PRED_FORMAT3(vtest::near, product(r, scaledInv), ZtIdentityMatrix3, 1e-6f);
    ZtMatrix3 general;
    general.setInverse(r);
    EXPECT_PRED_FORMAT3(vtest::near, scaledInv, general, 1e-6f);
    self = r;
    self.setScaledInverse(self);
    EXPECT_EQ(self, scaledInv);
}

TEST(ZtMatrixInverse, OrthonormalisationOfDriftedRotations) {
    const ZtMatrix3 rotation = product(vtest::rowRotY(0.5f), vtest::rowRotZ(2.0f));
    // Uniform growth makes the rows 1.01 long but leaves them perpendicular, so only the length
    // check fails before the correction.
    ZtMatrix3 grown = rotation * 1.01f;
    // A second kind of drift: a small shear between two rows.
    ZtMatrix3 skewed = rotation;
    for (int k = 0; k < 3; ++k)
        skewed.m[1][k] += 0.01f * rotation.m[0][k];

    using Method = void (ZtMatrix3::*)();
    // Both methods go through the same checks, though they may round differently.
    for (Method method : {static_cast<Method>(&ZtMatrix3::orthonormalize),
                          static_cast<Method>(&ZtMatrix3::orthonormalizeCofactor)}) {
        // A matrix that is already a rotation may change by rounding only.
        ZtMatrix3 exact = rotation;
        (exact.*method)();
        EXPECT_PRED_FORMAT3(vtest::near, exact, rotation, 2e-7f);

        ZtMatrix3 m = grown;
        EXPECT_FALSE(m.hasUnitRows());
        (m.*method)();
        EXPECT_TRUE(m.hasUnitRows());
        EXPECT_TRUE(m.isOrthogonal());
        EXPECT_PRED_FORMAT3(vtest::near, m, rotation, 1e-6f);

        m = skewed;
        EXPECT_FALSE(m.isOrthogonal());
        (m.*method)();
        EXPECT_TRUE(m.hasUnitRows());
        EXPECT_TRUE(m.isOrthogonal());
        EXPECT_TRUE(m.isRightHanded());
        // The tolerance is wider because a shear does not tell which of the two rows drifted. The
        // result is a proper rotation near the original, within 0.006 where 0.01 of a row was
        // added, not the original itself.
        EXPECT_PRED_FORMAT3(vtest::near, m, rotation, 0.006f);
    }

    // The coordinate system keeps its translation and bottom row.
    ZtCoordSystem cs;
    cs.setRotationAndTranslation(grown, ZtPoint(1, 2, 3));
    cs.orthonormalize();
    EXPECT_TRUE(cs.hasUnitAxes());
    EXPECT_TRUE(cs.isOrthogonal());
    // Exact equality, as orthonormalising must not touch the translation at all.
    EXPECT_EQ(cs.translation(), ZtPoint(1, 2, 3));
}

TEST(ZtMatrixInverse, ScaleAlongADirection) {
    ZtMatrix3 m;
    // The length of the vector is the factor and its direction the axis: (2, 0, 0) doubles x and
    // leaves y and z.
    m.scaleAlong(ZtPoint(2, 0, 0));
    EXPECT_EQ(m, ZtMatrix3(2, 0, 0, 0, 1, 0, 0, 0, 1));

    // Along a general direction: vectors along it grow by |v|, vectors
    // across it stay.
    const ZtPoint v(0, 1.2f, 1.6f);   // |v| = 2
    ZtMatrix3 s;
    s.scaleAlong(v);
    // across is perpendicular to v, as 0.8 * 1.2 - 0.6 * 1.6 = 0, and must come through unchanged,
    // while along has unit length and must double.
    ZtPoint along(0, 0.6f, 0.8f), across(1, 0.8f, -0.6f);
    along *= s;
    across *= s;
    EXPECT_PRED_FORMAT3(vtest::near, along, ZtPoint(0, 1.2f, 1.6f), 1e-6f);
    EXPECT_PRED_FORMAT3(vtest::near, across, ZtPoint(1, 0.8f, -0.6f), 1e-6f);

    ZtMatrix3 row;
    row.scaleRowAlong(1, ZtPoint(0, 3, 0));
    EXPECT_EQ(row, ZtMatrix3(1, 0, 0, 0, 3, 0, 0, 0, 1));
    // A row index past 2 leaves the matrix as it was.
    row.scaleRowAlong(3, ZtPoint(0, 3, 0));   // no such row
    EXPECT_EQ(row, ZtMatrix3(1, 0, 0, 0, 3, 0, 0, 0, 1));
    // A zero vector has no direction, and the result is not finite.
    row.scaleAlong(ZtPoint(0, 0, 0));
    EXPECT_FALSE(vtest::allFinite(row));
}

TEST(ZtMatrixInverse, PlainArrayHelpers) {
    float rz[16];
    ZtSetRotateZ4x4(rz, 0.3f);
    ZtCoordSystem expected;
    expected.rotateLocalZ(0.3f);
    EXPECT_EQ(ZtCoordSystem(rz), expected);

    const ZtCoordSystem a = scaled(), b = projective();
    ZtCoordSystem viaCs;
    viaCs.setConcatenation(a, b);
    float out[16];
    ZtMultiplyMatrix4x4(out, a.s, b.s);
    // Equal to the last bit, so the array helper takes its operands in the same order as
    // setConcatenation and rounds alike.
    EXPECT_EQ(ZtCoordSystem(out), viaCs);
    EXPECT_PRED_FORMAT3(vtest::near, ZtCoordSystem(out), product(b, a), 1e-5f);

    float inPlace[16];
    ZtCopyMatrix4x4(inPlace, a.s);
    EXPECT_EQ(ZtCoordSystem(inPlace), a);
    ZtMultiplyMatrix4x4InPlace(inPlace, b.s);
    EXPECT_EQ(ZtCoordSystem(inPlace), viaCs);
    ZtCopyMatrix4x4(inPlace, b.s);
    // The output array is also the second operand here, whereas the in-place helper above
    // overwrites the first.
    ZtMultiplyMatrix4x4(inPlace, a.s, inPlace);
    EXPECT_EQ(ZtCoordSystem(inPlace), viaCs);

    // All 16 elements are scaled, the bottom row included. Doubling is exact in floating point, so
    // the comparison needs no tolerance.
    ZtScaleMatrix4x4(inPlace, 2);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(inPlace[i], viaCs[i] * 2) << i;
}

}  // namespace
