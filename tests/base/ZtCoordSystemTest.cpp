/*
 * Checks a 4x4 transform stored column by column against matrices and elements worked out
 * separately in the tests. Small builders write a matrix row by row, as on paper, fromRows brings
 * it into stored form, and product gives the reference result for an edit made in place. Local
 * edits are held to base times edit and parent edits to edit times base, so a swapped order shows.
 * Where bits must agree the tests use EXPECT_EQ; where the arithmetic runs in another order they
 * allow a small tolerance.
 */
#include "base/ZtCoordSystem.h"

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

using vtest::fromRows;
using vtest::product;

using vtest::kNaN;

// An affine transform with rotation, unequal scale and translation, so
// that a mix-up of rows and columns or of left and right shows.
ZtCoordSystem generalTransform() {
    // The upper-left 3x3 rows are perpendicular and have unit length (0.1296 + 0.2304 + 0.64 = 1
    // for the first), so this part is a pure rotation until the scale is added. The fourth entries
    // hold the translation (5, -2, 7).
    const float rows[4][4] = {
        {0.36f, 0.48f, -0.8f, 5},
        {-0.8f, 0.6f, 0, -2},
        {0.48f, 0.64f, 0.6f, 7},
        {0, 0, 0, 1},
    };
    ZtCoordSystem m = fromRows(rows);
    // Scaling on the right multiplies the columns, so the three axes end up with lengths 1, 2 and
    // 0.5 while the translation stays. They remain perpendicular, and the shape tests rely on
    // that: orthogonal, but without unit axes.
    m.scaleLocal(1, 2, 0.5f);
    return m;
}

// The column-form elementary transforms, written out as one reads them.
ZtCoordSystem colRotX(float a) {
    const float c = std::cos(a), s = std::sin(a);
    // Points are columns on the right, so Y goes to (0, c, s) and turns toward Z for a small
    // positive angle. That puts the minus sign above the diagonal.
    const float rows[4][4] = {{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}, {0, 0, 0, 1}};
    return fromRows(rows);
}
ZtCoordSystem colRotY(float a) {
    const float c = std::cos(a), s = std::sin(a);
    // The minus sign is below the diagonal here, unlike X and Z, because a positive turn about Y
    // takes Z toward X: (0, 0, 1) goes to (s, 0, c).
    const float rows[4][4] = {{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}, {0, 0, 0, 1}};
    return fromRows(rows);
}
ZtCoordSystem colRotZ(float a) {
    const float c = std::cos(a), s = std::sin(a);
    const float rows[4][4] = {{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    return fromRows(rows);
}
ZtCoordSystem translation(float x, float y, float z) {
    // The offset is the fourth column, which lands in stored elements 12 to 14. It moves points,
    // with w = 1, and leaves directions, with w = 0, unchanged.
    const float rows[4][4] = {{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}, {0, 0, 0, 1}};
    return fromRows(rows);
}
ZtCoordSystem scaling(float x, float y, float z) {
    const float rows[4][4] = {{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}};
    return fromRows(rows);
}

TEST(ZtCoordSystem, StorageIsColumnMajor) {
    // Sixteen floats of 4 bytes make 64. A further data member or a virtual function would stop
    // the build here.
    static_assert(sizeof(ZtCoordSystem) == 64, "sixteen floats and nothing else");
    static_assert(std::is_trivially_copyable<ZtCoordSystem>::value, "moves bitwise");
    // A default-constructed transform is the identity, not zero. Many tests below start from one
    // and edit it without a reset.
    EXPECT_EQ(ZtCoordSystem(), ZtIdentityCoordSystem);

    ZtCoordSystem m;
    // Row 0 of the matrix (1, 2, 3) becomes stored elements 0 to 2, row 1 elements 4 to 6 and row
    // 2 elements 8 to 10. Column c starts at 4 * c, so the translation's y is element 4 * 3 + 1 =
    // 13.
    m.setRotationAndTranslation(ZtMatrix3(1, 2, 3, 4, 5, 6, 7, 8, 9), ZtPoint(10, 11, 12));
    const float expected[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    EXPECT_EQ(m, ZtCoordSystem(expected));
    EXPECT_EQ(m[13], 11.0f);
    EXPECT_EQ(m.translation(), ZtPoint(10, 11, 12));
    ZtPoint t;
    m.getTranslation(t);
    EXPECT_EQ(t, ZtPoint(10, 11, 12));
    // Row j of the rotation is axis column j.
    ZtMatrix3 r;
    m.getRotation(r);
    EXPECT_EQ(r, ZtMatrix3(1, 2, 3, 4, 5, 6, 7, 8, 9));

    // setRotation and setTranslation leave the other elements alone.
    float full[16];
    for (int i = 0; i < 16; ++i)
        full[i] = float(100 + i);
    // Distinct values from 100 to 115 make a stray write visible: the bottom row must still read
    // 103, 107, 111 and 115 after both setters.
    ZtCoordSystem n(full);
    n.setRotation(ZtIdentityMatrix3);
    n.setTranslation(ZtPoint(-1, -2, -3));
    const float after[16] = {1, 0, 0, 103, 0, 1, 0, 107, 0, 0, 1, 111, -1, -2, -3, 115};
    EXPECT_EQ(n, ZtCoordSystem(after));

    // fillDiagonal writes the four diagonal elements and keeps the rest, hence 4 * 7 = 28 with
    // element 3 still 103. setDiagonal also clears what is off the diagonal, or the result could
    // not equal the identity.
    n.fillDiagonal(7);
    EXPECT_EQ(n[0] + n[5] + n[10] + n[15], 28.0f);
    EXPECT_EQ(n[3], 103.0f);
    n.setDiagonal(1);
    EXPECT_EQ(n, ZtIdentityCoordSystem);
}

TEST(ZtCoordSystem, ElementWiseArithmetic) {
    const ZtCoordSystem a = generalTransform();
    const ZtCoordSystem sum = a + a;
    const ZtCoordSystem shifted = a + 1.0f;
    const ZtCoordSystem zero = a - a;
    for (int i = 0; i < 16; ++i) {
        // Exact comparison is right here: doubling a float and subtracting a finite value from
        // itself do not round, and the shifted element is the same single addition on both sides.
        EXPECT_EQ(sum[i], a[i] * 2);
        EXPECT_EQ(shifted[i], a[i] + 1);
        EXPECT_EQ(zero[i], 0.0f);
    }
}

TEST(ZtCoordSystem, Transpose) {
    const ZtCoordSystem a = generalTransform();
    ZtCoordSystem t;
    t.setTranspose(a);
    // Element (r, c) is stored at r + 4 * c, so transposing swaps the two indices. For r = 0 and c
    // = 1, element 4 of t must be element 1 of a.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t[r + 4 * c], a[c + 4 * r]);
    ZtCoordSystem self = a;
    // Source and target are one object, so setTranspose has to swap pairs or work from a copy. A
    // plain element-by-element copy would overwrite values it still needs.
    self.setTranspose(self);
    EXPECT_EQ(self, t);
    self = a;
    self.transpose();
    EXPECT_EQ(self, t);
}

TEST(ZtCoordSystem, LocalEditsMultiplyOnTheRight) {
    const ZtCoordSystem base = generalTransform();
    const float a = 0.6f;
    // The squares add up to 4/9 + 1/9 + 4/9 = 1, so this is a unit axis. Having no zero component,
    // it reaches terms of the axis rotation that the Z case in the table leaves at zero.
    const ZtPoint axis(2.0f / 3, -1.0f / 3, 2.0f / 3);
    struct Case {
        const char* name;
        std::function<void(ZtCoordSystem&)> edit;
        ZtCoordSystem applied;   // the transform the edit applies locally
    } cases[] = {
        {"translateLocalX", [](ZtCoordSystem& m) { m.translateLocalX(2); }, translation(2, 0, 0)},
        {"translateLocalY", [](ZtCoordSystem& m) { m.translateLocalY(-3); }, translation(0, -3, 0)},
        {"translateLocalZ", [](ZtCoordSystem& m) { m.translateLocalZ(4); }, translation(0, 0, 4)},
        {"translateLocal", [](ZtCoordSystem& m) { m.translateLocal(1, -2, 3); },
         translation(1, -2, 3)},
        {"translateLocal(point)", [](ZtCoordSystem& m) { m.translateLocal(ZtPoint(1, -2, 3)); },
         translation(1, -2, 3)},
        {"rotateLocalX", [=](ZtCoordSystem& m) { m.rotateLocalX(a); }, colRotX(a)},
        {"rotateLocalY", [=](ZtCoordSystem& m) { m.rotateLocalY(a); }, colRotY(a)},
        {"rotateLocalZ", [=](ZtCoordSystem& m) { m.rotateLocalZ(a); }, colRotZ(a)},
        {"rotateLocalAxis(Z)", [=](ZtCoordSystem& m) { m.rotateLocalAxis(ZtPoint(0, 0, 1), a); },
         colRotZ(a)},
        {"scaleLocal", [](ZtCoordSystem& m) { m.scaleLocal(2, 3, -1); }, scaling(2, 3, -1)},
        {"scaleLocal(point)", [](ZtCoordSystem& m) { m.scaleLocal(ZtPoint(2, 3, -1)); },
         scaling(2, 3, -1)},
    };
    for (const Case& c : cases) {
        ZtCoordSystem m = base;
        c.edit(m);
        // The edit's matrix is the right factor, so a point meets it before base.
        // translateLocalX(2) thus moves the origin by twice base's X column, (0.72, -1.6, 0.96),
        // and not by (2, 0, 0).
        EXPECT_PRED_FORMAT3(vtest::near, m, product(base, c.applied), 2e-6f) << c.name;
    }

    // About a general unit axis the axis itself is left in place: the
    // local axis direction maps to the same parent direction as before.
    ZtCoordSystem m = base;
    m.rotateLocalAxis(axis, a);
    // The fourth component 0 keeps the translation out, so directions are compared and not
    // positions.
    const float dir[4] = {axis.x, axis.y, axis.z, 0};
    float before[4], after[4];
    ZtCoordSystem::transformVec4(before, dir, base);
    ZtCoordSystem::transformVec4(after, dir, m);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(after[i], before[i], 2e-6f);
    // A turn in the local frame keeps the origin where it is, and the last column has to come
    // through bit for bit.
    EXPECT_EQ(m.translation(), base.translation());
}

TEST(ZtCoordSystem, ParentEditsMultiplyOnTheLeft) {
    const ZtCoordSystem base = generalTransform();
    const float a = -0.9f;
    struct Case {
        const char* name;
        std::function<void(ZtCoordSystem&)> edit;
        ZtCoordSystem applied;   // the transform the edit applies in the parent
    } cases[] = {
        {"translateX", [](ZtCoordSystem& m) { m.translateX(2); }, translation(2, 0, 0)},
        {"translateY", [](ZtCoordSystem& m) { m.translateY(-3); }, translation(0, -3, 0)},
        {"translateZ", [](ZtCoordSystem& m) { m.translateZ(4); }, translation(0, 0, 4)},
        {"translate", [](ZtCoordSystem& m) { m.translate(1, -2, 3); }, translation(1, -2, 3)},
        {"translate(point)", [](ZtCoordSystem& m) { m.translate(ZtPoint(1, -2, 3)); },
         translation(1, -2, 3)},
        {"rotateParentX", [=](ZtCoordSystem& m) { m.rotateParentX(a); }, colRotX(a)},
        {"rotateParentY", [=](ZtCoordSystem& m) { m.rotateParentY(a); }, colRotY(a)},
        {"rotateParentZ", [=](ZtCoordSystem& m) { m.rotateParentZ(a); }, colRotZ(a)},
        {"rotateParentAxis(X)", [=](ZtCoordSystem& m) { m.rotateParentAxis(ZtPoint(1, 0, 0), a); },
         colRotX(a)},
        {"rotateParentAxis(Y)", [=](ZtCoordSystem& m) { m.rotateParentAxis(ZtPoint(0, 1, 0), a); },
         colRotY(a)},
        {"scale", [](ZtCoordSystem& m) { m.scale(2, 3, -1); }, scaling(2, 3, -1)},
        {"scale(point)", [](ZtCoordSystem& m) { m.scale(ZtPoint(2, 3, -1)); }, scaling(2, 3, -1)},
    };
    for (const Case& c : cases) {
        ZtCoordSystem m = base;
        c.edit(m);
        // Now the edit's matrix is the left factor and acts after base. scale(2, 3, -1) therefore
        // also scales the translation, from (5, -2, 7) to (10, -6, -7), which scaleLocal leaves
        // alone.
        EXPECT_PRED_FORMAT3(vtest::near, m, product(c.applied, base), 4e-6f) << c.name;
    }
}

TEST(ZtCoordSystem, PivotAboutMakesTheTransformActAboutAPoint) {
    const ZtCoordSystem base = generalTransform();
    const ZtPoint p(1, 2, 3);
    ZtCoordSystem m = base;
    m.pivotAbout(p);
    // Read from the right: p moves to the origin, base acts, and the result moves back by p. Base
    // brings its own translation, so p itself ends at (5, -2, 7) + (1, 2, 3) = (6, 0, 10).
    EXPECT_PRED_FORMAT3(vtest::near, m,
                        product(translation(1, 2, 3), product(base, translation(-1, -2, -3))),
                        4e-6f);

    // A rotation pivoted about p leaves p where it is.
    ZtCoordSystem spin;
    // The axis has unit length (0.36 + 0.64 = 1). spin starts as the identity and gets no
    // translation of its own, which is why p can stay fixed here and not with base.
    spin.rotateParentAxis(ZtPoint(0.6f, 0, 0.8f), 1.3f);
    spin.pivotAbout(p);
    ZtPoint q = p;
    q *= spin;
    EXPECT_PRED_FORMAT3(vtest::near, q, p, 2e-6f);

}

TEST(ZtCoordSystem, LocalAgainstParentFrameOnTheDocumentedExample) {
    ZtCoordSystem m;
    // A quarter turn cannot be held exactly in a float, so its cosine comes out tiny and not 0.
    // The axes below are therefore compared with a tolerance.
    m.rotateLocalZ(ZtHalfPi);
    // The local X axis turns toward Y.
    EXPECT_PRED_FORMAT3(vtest::near, ZtPoint(m[0], m[1], m[2]), ZtPoint(0, 1, 0), 1e-7f);
    EXPECT_PRED_FORMAT3(vtest::near, ZtPoint(m[4], m[5], m[6]), ZtPoint(-1, 0, 0), 1e-7f);
    ZtCoordSystem local = m;
    // The local X axis now points along the parent's Y, so a step of 2 arrives as (0, 2, 0). The
    // same step with translateX goes along the parent's own X.
    local.translateLocalX(2);
    EXPECT_PRED_FORMAT3(vtest::near, local.translation(), ZtPoint(0, 2, 0), 1e-6f);
    ZtCoordSystem parent = m;
    parent.translateX(2);
    EXPECT_PRED_FORMAT3(vtest::near, parent.translation(), ZtPoint(2, 0, 0), 1e-6f);

    // A body chain: a child's local point seen from the grandparent.
    ZtCoordSystem parentFrame;
    parentFrame.translate(0, 0, 10);
    parentFrame.rotateLocalX(ZtHalfPi);
    ZtCoordSystem child;
    child.translateLocalY(5);
    ZtCoordSystem global;
    // The child comes first because it is applied first. The origin goes to (0, 5, 0) in the
    // parent frame, the quarter turn about X takes that to (0, 0, 5), and the offset of 10 gives
    // (0, 0, 15).
    global.setConcatenation(child, parentFrame);   // parentGlobal x local
    ZtPoint p(0, 0, 0);
    p *= global;
    EXPECT_PRED_FORMAT3(vtest::near, p, ZtPoint(0, 0, 15), 1e-5f);
}

TEST(ZtCoordSystem, LocalEditsLeaveTheBottomRowOfProjectiveMatrices) {
    // Rotations in the local frame change rows 0-2 only.
    float e[16];
    for (int i = 0; i < 16; ++i)
        e[i] = float(i + 1);
    // A full matrix product would also mix elements 3, 7 and 11. These expectations fix that the
    // local rotations leave them out, which makes no difference while the bottom row is 0 0 0 1.
    for (auto rotate : {&ZtCoordSystem::rotateLocalX, &ZtCoordSystem::rotateLocalY,
                        &ZtCoordSystem::rotateLocalZ}) {
        ZtCoordSystem m(e);
        (m.*rotate)(0.5f);
        EXPECT_EQ(m[3], 4.0f);
        EXPECT_EQ(m[7], 8.0f);
        EXPECT_EQ(m[11], 12.0f);
        EXPECT_EQ(m[15], 16.0f);
    }
    // Translations include row 3 in their sums.
    ZtCoordSystem m(e);
    // Column 0 times 1 is added to column 3 in the bottom row too, so element 15 becomes 16 + 4 =
    // 20.
    m.translateLocalX(1);
    EXPECT_EQ(m[15], 16.0f + 4.0f);
}

TEST(ZtCoordSystem, RotationPartAgreesWithMatrix3) {
    const ZtCoordSystem base = generalTransform();
    ZtMatrix3 r;
    base.getRotation(r);
    struct Case {
        void (ZtCoordSystem::*cs)(float);
        void (ZtMatrix3::*m3)(float);
    } cases[] = {
        {&ZtCoordSystem::rotateLocalX, &ZtMatrix3::rotateX},
        {&ZtCoordSystem::rotateLocalY, &ZtMatrix3::rotateY},
        {&ZtCoordSystem::rotateLocalZ, &ZtMatrix3::rotateZ},
        {&ZtCoordSystem::rotateParentX, &ZtMatrix3::rotateParentX},
        {&ZtCoordSystem::rotateParentY, &ZtMatrix3::rotateParentY},
        {&ZtCoordSystem::rotateParentZ, &ZtMatrix3::rotateParentZ},
    };
    for (const Case& c : cases) {
        ZtCoordSystem m = base;
        (m.*c.cs)(0.8f);
        ZtMatrix3 copy = r;
        (copy.*c.m3)(0.8f);
        ZtMatrix3 fromCs;
        m.getRotation(fromCs);
        // Equality is exact, so both classes must do the same arithmetic in the same order.
        // Rearranging a formula in one of them can fail here through rounding alone.
        EXPECT_EQ(fromCs, copy);
    }

    // v x getRotation(M) is M applied to the vector without translation.
    const ZtPoint v(1.5f, -2, 0.25f);
    ZtPoint rowForm = v;
    // A point times a ZtMatrix3 is a row-vector product, and getRotation hands out the axis
    // columns as rows. The two transpositions cancel, so both forms agree.
    rowForm *= r;
    ZtCoordSystem noTranslation = base;
    noTranslation.setTranslation(ZtPoint(0, 0, 0));
    ZtPoint colForm;
    ZtCoordSystem::transformPoint(colForm, v, noTranslation);
    EXPECT_PRED_FORMAT3(vtest::near, rowForm, colForm, 1e-6f);
}

TEST(ZtCoordSystem, RotateByAndRotateLocalBy) {
    const ZtCoordSystem base = generalTransform();
    const ZtMatrix3 r = vtest::product(vtest::rowRotX(0.3f), vtest::rowRotY(-1.2f));
    ZtCoordSystem asCs;
    // r is built in row form. setRotation stores it as columns, which lets the expected products
    // below use one convention throughout.
    asCs.setRotation(r);

    ZtCoordSystem parent = base;
    parent.rotateBy(r);
    EXPECT_PRED_FORMAT3(vtest::near, parent, product(asCs, base), 2e-6f);

    ZtCoordSystem local = base;
    local.rotateLocalBy(r);
    EXPECT_PRED_FORMAT3(vtest::near, local, product(base, asCs), 2e-6f);
}

TEST(ZtCoordSystem, ConcatenationAppliesTheFirstOperandFirst) {
    const ZtCoordSystem a = generalTransform();
    ZtCoordSystem b = colRotY(0.7f);
    b.translate(-3, 1, 2);
    // The product is written in the reverse of the call's order: setConcatenation(a, b) gives b x
    // a.
    const ZtCoordSystem expected = product(b, a);

    ZtCoordSystem out;
    out.setConcatenation(a, b);
    EXPECT_PRED_FORMAT3(vtest::near, out, expected, 2e-6f);
    ZtCoordSystem first = a;
    // The target may be either operand. Storing elements of the product while the operands are
    // still being read would make these two results differ from out.
    first.setConcatenation(first, b);
    EXPECT_EQ(first, out);
    ZtCoordSystem second = b;
    second.setConcatenation(a, second);
    EXPECT_EQ(second, out);

    // transformBy is the same product for affine transforms.
    ZtCoordSystem by = a;
    by.transformBy(b);
    EXPECT_PRED_FORMAT3(vtest::near, by, expected, 2e-6f);
    ZtCoordSystem self = a;
    self.transformBy(self);
    EXPECT_PRED_FORMAT3(vtest::near, self, product(a, a), 1e-5f);

    // A point goes through a, then b.
    const ZtPoint p(1, 2, 3);
    ZtPoint viaA, viaBoth, direct;
    ZtCoordSystem::transformPoint(viaA, p, a);
    ZtCoordSystem::transformPoint(viaBoth, viaA, b);
    ZtCoordSystem::transformPoint(direct, p, out);
    EXPECT_PRED_FORMAT3(vtest::near, direct, viaBoth, 1e-5f);
}

TEST(ZtCoordSystem, TransformsPointsAndVectors) {
    ZtCoordSystem shift;
    shift.setTranslation(ZtPoint(10, 20, 30));
    ZtPoint out;
    ZtCoordSystem::transformPoint(out, ZtPoint(1, 2, 3), shift);
    EXPECT_EQ(out, ZtPoint(11, 22, 33));
    ZtPoint p(1, 2, 3);
    ZtCoordSystem::transformPoint(p, p, shift);
    EXPECT_EQ(p, ZtPoint(11, 22, 33));
    p = ZtPoint(1, 2, 3);
    p *= shift;
    EXPECT_EQ(p, ZtPoint(11, 22, 33));

    // The w divide, in both forms.
    const float rows[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 1, 1}};
    const ZtCoordSystem proj = fromRows(rows);
    // Before the divide the result is (6, 12, 2) with w = z + 1 = 2; halving it gives back (3, 6,
    // 1).
    ZtCoordSystem::transformPoint(out, ZtPoint(3, 6, 1), proj);   // w = 2
    EXPECT_EQ(out, ZtPoint(3, 6, 1));
    // Row-vector form: w = s[12] x + s[13] y + s[14] z + s[15] = 0 + 1.
    ZtCoordSystem::transformPointTransposed(out, proj, ZtPoint(3, 6, 1));
    EXPECT_EQ(out, ZtPoint(6, 12, 3));
    ZtCoordSystem::transformPointTransposed(out, shift, ZtPoint(1, 0, 0));
    EXPECT_EQ(out, ZtPoint(1.0f / 11, 0, 0));   // w = 10 + 1
    p = ZtPoint(1, 0, 0);
    p.transformTransposed(shift);
    EXPECT_EQ(p, ZtPoint(1.0f / 11, 0, 0));
    // w = 0 gives non-finite coordinates, not a crash.
    const float flat[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}};
    ZtCoordSystem::transformPoint(out, ZtPoint(1, 1, 1), fromRows(flat));
    EXPECT_FALSE(vtest::allFinite(out));

    const ZtCoordSystem g = generalTransform();
    const float v[4] = {1, -2, 3, 0.5f};
    float col[4], row[4];
    ZtCoordSystem::transformVec4(col, v, g);
    ZtCoordSystem::transformVec4Transposed(row, g, v);
    for (int i = 0; i < 4; ++i) {
        float c = 0, r = 0;
        for (int k = 0; k < 4; ++k) {
            // Both sums follow from the storage rule: g[i + 4 * k] runs along row i, and g[k + 4 *
            // i] runs down column i.
            c += g[i + 4 * k] * v[k];
            r += v[k] * g[k + 4 * i];
        }
        EXPECT_NEAR(col[i], c, 1e-5f);
        EXPECT_NEAR(row[i], r, 1e-5f);
    }
    float inPlace[4] = {1, -2, 3, 0.5f};
    // g mixes the components, so storing one result before the others are computed would change
    // them.
    ZtCoordSystem::transformVec4(inPlace, inPlace, g);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(inPlace[i], col[i]);
    float inPlaceRow[4] = {1, -2, 3, 0.5f};
    ZtCoordSystem::transformVec4Transposed(inPlaceRow, g, inPlaceRow);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(inPlaceRow[i], row[i]);
}

TEST(ZtCoordSystem, NearEqualityAndShapeTests) {
    for (int i = 0; i < 16; ++i) {
        ZtCoordSystem zero;
        zero.setDiagonal(0);
        ZtCoordSystem in = zero, out = zero;
        // A difference of 0.0001 still counts as near and 0.00011 does not. Going through the
        // elements one at a time shows that the comparison leaves none out.
        in[i] = 0.0001f;
        out[i] = 0.00011f;
        EXPECT_TRUE(in.isNear(zero)) << i;
        EXPECT_FALSE(out.isNear(zero)) << i;

        ZtCoordSystem withNaN;
        withNaN[i] = kNaN;
        EXPECT_FALSE(withNaN.isValid()) << i;
        EXPECT_FALSE(withNaN.isAffine()) << i;
        // NaN is unequal to itself, so == has to compare values. A bytewise comparison would call
        // these two equal.
        EXPECT_FALSE(withNaN == withNaN) << i;
    }
    EXPECT_TRUE(generalTransform().isAffine());
    ZtCoordSystem projective;
    // Element 11 is row 3, column 2, so the bottom row reads 0 0 0.5 1. The values are finite and
    // therefore valid, but the transform is no longer affine.
    projective[11] = 0.5f;
    EXPECT_FALSE(projective.isAffine());
    EXPECT_TRUE(projective.isValid());

    // The X column (1, 0, 0) and the Y column (0.1, 1, 0) have the dot product 0.1, so the axes
    // are not perpendicular.
    const float shear[4][4] = {{1, 0.1f, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const float perspective[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}};
    struct Case {
        const char* name;
        ZtCoordSystem m;
        bool orthogonal, unitAxes;
    } cases[] = {
        {"rigid", product(translation(1, 2, 3), colRotX(0.4f)), true, true},
        {"scaled", generalTransform(), true, false},
        {"sheared", fromRows(shear), false, false},
        // Perpendicular unit axes, but the bottom row is not 0 0 0 1.
        {"projective rotation", product(fromRows(perspective), colRotZ(0.2f)), true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.m.isOrthogonal(), c.orthogonal) << c.name;
        EXPECT_EQ(c.m.hasUnitAxes(), c.unitAxes) << c.name;
    }
}

TEST(ZtCoordSystem, Prints) {
    float e[16];
    for (int i = 0; i < 16; ++i)
        e[i] = float(i);
    e[15] = 1.5f;
    const ZtCoordSystem m(e);

    std::ostringstream fixed;
    m.print(fixed);
    // A field is the value right-aligned in 14 characters plus two blanks, so "1.5" gets 11 blanks
    // in front. The subtraction is unsigned: values here must not be longer than 14 characters.
    auto field = [](const std::string& v) { return std::string(14 - v.size(), ' ') + v + "  "; };
    std::string expected = "[\n";
    // Each printed line holds four consecutive stored elements, which is a column of the matrix
    // and not a row.
    for (int line = 0; line < 4; ++line) {
        expected += line ? "\n [" : "[";
        for (int k = 0; k < 4; ++k) {
            std::ostringstream v;
            v << e[4 * line + k];
            expected += field(v.str());
        }
        expected += "]";
    }
    expected += "\n]";
    EXPECT_EQ(fixed.str(), expected);
    EXPECT_NE(fixed.str().find(field("12") + field("13") + field("14") + field("1.5") + "]"),
              std::string::npos)
        << "the last printed line is the translation column";

    std::ostringstream free;
    // The stream operator has a layout of its own, with single blanks, no padding and an empty
    // line before the closing bracket.
    free << m;
    EXPECT_EQ(free.str(),
              "[\n  [ 0 1 2 3 ]\n  [ 4 5 6 7 ]\n  [ 8 9 10 11 ]\n  [ 12 13 14 1.5 ]\n\n]");
}

}  // namespace
