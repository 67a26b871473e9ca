/*
 * Exercises transforms that shift or turn a coordinate system about one axis, by a value looked up
 * in a frame or by a weighted sum of such values plus a constant. The amount lives in the frame,
 * not in the transform, so the tests build a frame, apply transforms to a matrix and compare the
 * result with one worked out independently. Value ids count from 1, with 0 meaning that nothing
 * drives the transform. Later tests cover writing values back, out-of-range ids and axes, the
 * factories, equality, cloning and the printed form.
 */
#include "bodymap/ZaUnlockedTransform.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtMathConstants.h"
#include "bodymap/ZaFrame.h"
#include "tests/bodymap/FrameSupport.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vtest::arrayOf;
using vtest::frameOf;

using Transform = std::unique_ptr<ZaUnlockedTransform>;

// The translation by v along an axis, and the right-handed rotation by v
// about it, as column-vector matrices.
ZtCoordSystem translationMatrix(int axis, float v) {
    ZtCoordSystem t;
    t.s[12 + axis] = v;
    return t;
}

// The axis must be 0 to 2. The two others follow it cyclically, which keeps the turn right-handed:
// for axis 1, i is 2 and j is 0, so s[8] gets the sine and s[2] its negative. The entries not
// written keep their identity values.
ZtCoordSystem rotationMatrix(int axis, float v) {
    ZtCoordSystem m;
    const float c = std::cos(v), s = std::sin(v);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;   // the plane turned
    m.s[i + 4 * i] = c;
    m.s[j + 4 * i] = s;
    m.s[i + 4 * j] = -s;
    m.s[j + 4 * j] = c;
    return m;
}

// Starts from the identity and lets each transform act in the axes left by the ones before it, so
// the first in the list is the leftmost factor of the product. The pointers are borrowed; the
// caller keeps the objects alive.
ZtCoordSystem applied(const std::vector<const ZaUnlockedTransform*>& list, const ZaFrame& f) {
    ZtCoordSystem m;
    for (const ZaUnlockedTransform* t : list)
        t->apply(f, m);
    return m;
}

std::string printed(const ZaUnlockedTransform& t) {
    std::ostringstream os;
    t.print(os);
    return os.str();
}

}  // namespace

TEST(ZaUnlockedTransform, ListOrderMattersForTranslationThenRotation) {
    ZaFrame f = frameOf({1.0f, ZtHalfPi});
    ZaTranslation tx(ZtXAxis, 1);
    ZaRotation rz(ZtZAxis, 2);

    // The shift comes first, so the origin is already at (1, 0, 0) when the quarter turn swings
    // column 0 from X to Y. The turn is about the moved origin and leaves it in place.
    ZtCoordSystem m = applied({&tx, &rz}, f);
    EXPECT_PRED_FORMAT3(vtest::near, m.translation(), ZtPoint(1, 0, 0), 1e-6f);
    EXPECT_PRED_FORMAT3(vtest::near, ZtPoint(m.s[0], m.s[1], m.s[2]), ZtPoint(0, 1, 0), 1e-6f);

    // Now the turn comes first and the local X axis points along Y, so the same shift of 1 ends at
    // (0, 1, 0).
    m = applied({&rz, &tx}, f);
    EXPECT_PRED_FORMAT3(vtest::near, m.translation(), ZtPoint(0, 1, 0), 1e-6f);
}

TEST(ZaUnlockedTransform, MixedOrdersMatchHandBuiltProducts) {
    // Values of sysvars 1-6: three lengths, three angles.
    ZaFrame f = frameOf({1.5f, -2.0f, 0.75f, 0.3f, -1.1f, 2.4f});
    const float v[6] = {1.5f, -2.0f, 0.75f, 0.3f, -1.1f, 2.4f};
    struct Step {
        bool rotation;
        int axis;
        int id;
    };
    // The third order turns twice running about one axis and drives turns and shifts by ids that
    // do not follow the axis number, so a transform that derived its id from its axis would fail
    // here.
    const std::vector<std::vector<Step>> orders = {
        {{false, 0, 1}, {false, 1, 2}, {false, 2, 3}, {true, 2, 6}, {true, 1, 5}, {true, 0, 4}},
        {{true, 0, 4}, {false, 1, 2}, {true, 1, 5}, {false, 0, 1}, {true, 2, 6}, {false, 2, 3}},
        {{true, 1, 5}, {true, 1, 4}, {false, 2, 1}, {true, 0, 6}, {false, 2, 2}},
    };
    for (size_t n = 0; n < orders.size(); ++n) {
        SCOPED_TRACE(n);
        std::vector<Transform> owned;
        std::vector<const ZaUnlockedTransform*> list;
        ZtCoordSystem expected;
        for (const Step& s : orders[n]) {
            if (s.rotation) {
                owned.emplace_back(new ZaRotation(s.axis, s.id));
                // Multiplying on the right mirrors applying in local axes. Ids start at 1 and the
                // array at 0, hence the subtraction.
                expected = vtest::product(expected, rotationMatrix(s.axis, v[s.id - 1]));
            } else {
                owned.emplace_back(new ZaTranslation(s.axis, s.id));
                expected = vtest::product(expected, translationMatrix(s.axis, v[s.id - 1]));
            }
            // The raw pointer stays valid when the owning vector grows, since only the unique_ptrs
            // move and not the objects they hold.
            list.push_back(owned.back().get());
        }
        EXPECT_PRED_FORMAT3(vtest::near, applied(list, f), expected, 2e-6f);
    }
}

TEST(ZaUnlockedTransform, CombinationsApplyTheirValue) {
    ZaFrame f = frameOf({0.5f, 2.0f});
    // 0.25 + 2 x 0.5 - 0.5 x 2 = 0.25
    ZaCombRotation rx(ZtXAxis, arrayOf<float>({2.0f, -0.5f}), arrayOf<int>({1, 2}), 0.25f);
    ZaCombTranslation ty(ZtYAxis, arrayOf<float>({3.0f}), arrayOf<int>({2}), -1.0f);   // 5
    ZtCoordSystem expected =
        vtest::product(rotationMatrix(0, 0.25f), translationMatrix(1, 5.0f));
    EXPECT_PRED_FORMAT3(vtest::near, applied({&rx, &ty}, f), expected, 1e-6f);
}

TEST(ZaUnlockedTransform, UndrivenSimpleTransformChangesNothing) {
    ZaFrame f = frameOf({7.0f, 8.0f});
    // A start other than the identity shows up a transform that overwrites the matrix instead of
    // leaving it alone.
    ZtCoordSystem start;
    start.translateLocal(1, 2, 3);
    start.rotateLocalY(0.4f);
    const ZaTranslation t(ZtXAxis);
    const ZaRotation r(ZtZAxis, 0);
    ZtCoordSystem m = start;
    t.apply(f, m);
    r.apply(f, m);
    // Exact equality, without a tolerance: an undriven transform must not even disturb the matrix
    // by rounding.
    EXPECT_EQ(m, start);
    EXPECT_FALSE(t.isActive());

    // And the frame is not touched by a set.
    t.setValue(f, 99.0f);
    r.setValue(f, 99.0f);
    EXPECT_EQ(f, frameOf({7.0f, 8.0f}));
}

TEST(ZaUnlockedTransform, CombinationWithoutTermsAppliesItsConstant) {
    ZtCoordSystem m;
    // The shift of 2 along local Y therefore ends at (-2, 0, 0).
    m.rotateLocalZ(ZtHalfPi);  // column 1 now points along -X
    ZaCombTranslation ty(ZtYAxis, ZtDArray<float>(), ZtDArray<int>(), 2.0f);
    // Unlike a simple transform with id 0, a combination counts as active even with no terms,
    // because its constant still applies. With no ids to look up, an empty frame is enough.
    EXPECT_TRUE(ty.isActive());
    ty.apply(ZaFrame(), m);
    EXPECT_PRED_FORMAT3(vtest::near, m.translation(), ZtPoint(-2, 0, 0), 1e-6f);
}

TEST(ZaUnlockedTransform, IdsOutsideTheFrameAreNeitherReadNorWritten) {
    // The frame holds ids 1 and 2, so these are an id below the range, the first one past its end
    // and one far beyond it.
    for (int id : {-2, 3, 100}) {
        SCOPED_TRACE(id);
        ZaFrame f = frameOf({4.0f, 5.0f});
        ZaTranslation t(ZtXAxis, id);
        ZaRotation r(ZtYAxis, id);
        EXPECT_TRUE(t.isActive());   // a negative id counts as active
        EXPECT_EQ(t.value(f), 0.0f);
        EXPECT_EQ(r.value(f), 0.0f);
        t.setValue(f, 9.0f);
        r.setValue(f, 9.0f);
        EXPECT_EQ(f, frameOf({4.0f, 5.0f}));
        ZtCoordSystem m;
        t.apply(f, m);
        r.apply(f, m);
        // An unreadable id gives the value 0, and a shift or turn by 0 leaves the identity exactly
        // as it was.
        EXPECT_EQ(m, ZtCoordSystem());
    }
}

TEST(ZaUnlockedTransform, ValueAndSetValue) {
    ZaFrame f = frameOf({1.0f, 2.0f, 3.0f});
    ZaRotation r(ZtXAxis, 2);
    EXPECT_EQ(r.value(f), 2.0f);
    r.setValue(f, -4.0f);
    EXPECT_EQ(f, frameOf({1.0f, -4.0f, 3.0f}));

    ZaCombTranslation c(ZtZAxis, arrayOf<float>({1.0f}), arrayOf<int>({3}), 1.0f);
    // 1 x 3 + 1 = 4.
    EXPECT_EQ(c.value(f), 4.0f);
    // Setting a one-term combination solves for its sysvar: (10 - 1) / 1 = 9 goes into id 3, and
    // the other values stay.
    c.setValue(f, 10.0f);
    EXPECT_EQ(f, frameOf({1.0f, -4.0f, 9.0f}));
}

TEST(ZaUnlockedTransform, AxisOutsideTheRangeAppliesNothing) {
    ZaFrame f = frameOf({1.0f});
    ZaTranslation t(7, 1);
    ZaRotation r(-1, 1);
    ZtCoordSystem m;
    t.apply(f, m);
    r.apply(f, m);
    EXPECT_EQ(m, ZtCoordSystem());
    // With a bad axis the code falls back to the first one of the transform's own kind, 1 for a
    // translation and 4 for a rotation, while dofType gives ZaDofTX for both.
    EXPECT_EQ(t.code(), 1);
    EXPECT_EQ(r.code(), 4);
    EXPECT_EQ(t.dofType(), ZaDofTX);
    EXPECT_EQ(r.dofType(), ZaDofTX);
}

TEST(ZaUnlockedTransform, FactoriesCodesAndNames) {
    struct Row {
        int code;
        int kind;
        int axis;
        ZaDofType dof;
        const char* axisLong;
    };
    const Row rows[] = {
        {1, ZaKindTranslation, 0, ZaDofTX, "XAxis"}, {2, ZaKindTranslation, 1, ZaDofTY, "YAxis"},
        {3, ZaKindTranslation, 2, ZaDofTZ, "ZAxis"}, {4, ZaKindRotation, 0, ZaDofRX, "XAxis"},
        {5, ZaKindRotation, 1, ZaDofRY, "YAxis"},    {6, ZaKindRotation, 2, ZaDofRZ, "ZAxis"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        Transform t(ZaMakeTransform(r.code, 7));
        // ASSERT rather than EXPECT, since the lines below dereference the pointer and a null one
        // must end the test here.
        ASSERT_TRUE(t);
        EXPECT_EQ(t->kind, r.kind);
        EXPECT_EQ(t->axis, r.axis);
        EXPECT_EQ(t->simpleSysVarId(), 7);
        EXPECT_EQ(t->code(), r.code);
        EXPECT_EQ(t->dofType(), r.dof);
        EXPECT_EQ(t->axisName(false), r.axisLong);
        EXPECT_EQ(t->axisName(true), ZtStr(r.axisLong).left(1));

        Transform c(ZaMakeCombTransform(r.code, arrayOf<int>({3, 4}), arrayOf<float>({0.5f, 2}), 1));
        ASSERT_TRUE(c);
        // The test relies on each combination kind being numbered directly after its simple kind.
        EXPECT_EQ(c->kind, r.kind + 1);
        EXPECT_EQ(c->axis, r.axis);
        EXPECT_EQ(c->code(), r.code);
        EXPECT_EQ(c->dofType(), r.dof);
        // The factory takes ids first, the class coefficients first.
        EXPECT_EQ(c->combination().sysVarIds.items[1], 4);
        EXPECT_EQ(c->combination().coefficients.items[1], 2.0f);
        EXPECT_EQ(c->combination().constant, 1.0f);
    }
    // Codes on either side of 1 to 6 yield a null pointer, so callers of the factories have to
    // check the result.
    for (int code : {0, 7, -1}) {
        EXPECT_EQ(ZaMakeTransform(code, 7), nullptr);
        EXPECT_EQ(ZaMakeCombTransform(code, ZtDArray<int>(), ZtDArray<float>(), 0), nullptr);
    }
    EXPECT_EQ(ZaRotation(1, 3).kindName(false), "Rotation");
    EXPECT_EQ(ZaCombTranslation(1, ZtDArray<float>(), ZtDArray<int>(), 0).kindName(true), "CT");
}

TEST(ZaUnlockedTransform, Equality) {
    // Takes the ids before the coefficients and swaps them for the constructors, which expect the
    // coefficients first.
    auto comb = [](bool rotation, int axis, std::vector<int> ids, std::vector<float> c,
                   float k) -> Transform {
        if (rotation)
            return Transform(new ZaCombRotation(axis, arrayOf(c), arrayOf(ids), k));
        return Transform(new ZaCombTranslation(axis, arrayOf(c), arrayOf(ids), k));
    };
    struct Row {
        Transform a, b;
        bool equal;
        const char* what;
    };
    // Combinations compare term by term, not by the sum they yield: ids {1, 2} and {2, 1} with
    // matching coefficients give the same value yet are unequal. Constants compare as floats, so 0
    // equals -0 and a NaN differs even from another NaN.
    Row rows[] = {
        {Transform(new ZaRotation(0, 3)), Transform(new ZaRotation(0, 3)), true, "same rotation"},
        {Transform(new ZaRotation(0, 3)), Transform(new ZaRotation(0, 4)), false, "other id"},
        {Transform(new ZaRotation(0, 3)), Transform(new ZaRotation(1, 3)), false, "other axis"},
        {Transform(new ZaTranslation(0, 3)), Transform(new ZaRotation(0, 3)), false, "other kind"},
        {Transform(new ZaTranslation(1, 0)), comb(false, 1, {}, {}, 0), false, "simple vs comb"},
        {comb(false, 1, {}, {}, 0), Transform(new ZaTranslation(1, 0)), false, "comb vs simple"},
        {comb(true, 2, {1, 2}, {1, 2}, 0), comb(true, 2, {1, 2}, {1, 2}, -0.0f), true, "0 and -0"},
        {comb(true, 2, {1, 2}, {1, 2}, 0), comb(true, 2, {2, 1}, {2, 1}, 0), false, "term order"},
        {comb(true, 2, {1}, {1}, 0), comb(false, 2, {1}, {1}, 0), false, "comb kinds"},
        {comb(true, 2, {1}, {1}, NAN), comb(true, 2, {1}, {1}, NAN), false, "NaN constant"},
    };
    for (Row& r : rows)
        EXPECT_EQ(*r.a == *r.b, r.equal) << r.what;

    // The base comparison looks at kind and axis only.
    ZaTranslation z1(2, 1), z2(2, 5);
    // The qualified call bypasses the derived comparison, which would tell ids 1 and 5 apart.
    EXPECT_TRUE(z1.ZaUnlockedTransform::operator==(z2));
}

TEST(ZaUnlockedTransform, ClonesAreIndependent) {
    ZaCombRotation original(ZtYAxis, arrayOf<float>({0.5f, 1, 2}), arrayOf<int>({4, 5, 6}), 3);
    Transform copy(original.clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->kind, ZaKindCombRotation);
    EXPECT_TRUE(*copy == original);
    // Drops the middle term, id 5, from the copy. If the two shared their arrays, the original
    // would lose it as well.
    copy->combination().removeTerm(1);
    EXPECT_EQ(copy->combination().numTerms(), 2);
    EXPECT_EQ(original.numTerms(), 3);
    EXPECT_FALSE(*copy == original);

    ZaTranslation t(ZtZAxis, 9);
    Transform tc(t.clone());
    tc->setSysVarId(2);
    EXPECT_EQ(t.sysVarId, 9);
    EXPECT_EQ(tc->simpleSysVarId(), 2);

    // setSysVarId leaves a combination alone.
    original.setSysVarId(1);
    EXPECT_EQ(original.sysVarIds.items[0], 4);
}

TEST(ZaUnlockedTransform, SysVarIdsAndUse) {
    EXPECT_EQ(ZaTransformSysVarIds(ZaTranslation(0, 5)).count, 1);
    EXPECT_EQ(ZaTransformSysVarIds(ZaTranslation(0, 0)).count, 0);
    ZaRotation negative(0, -2);
    EXPECT_TRUE(negative.isActive());
    // A negative id is active but names no sysvar, so it is neither listed nor reported as used,
    // not even when asked for by its own number.
    EXPECT_EQ(ZaTransformSysVarIds(negative).count, 0);
    EXPECT_FALSE(negative.usesSysVar(-2));

    ZaCombRotation c(1, arrayOf<float>({1, 1, 1}), arrayOf<int>({3, 7, 3}), 0);
    ZtDArray<int> ids = ZaTransformSysVarIds(c);
    // Ids come back in term order with repeats kept, so the count is the number of terms and not
    // of distinct sysvars.
    ASSERT_EQ(ids.count, 3);
    EXPECT_EQ(ids.items[0], 3);
    EXPECT_EQ(ids.items[1], 7);
    EXPECT_EQ(ids.items[2], 3);
    EXPECT_TRUE(c.usesSysVar(7));
    EXPECT_FALSE(c.usesSysVar(4));
    // Id 0 means undriven, so asking about 0 must not match it.
    EXPECT_FALSE(ZaTranslation(0, 0).usesSysVar(0));
    EXPECT_TRUE(ZaTranslation(0, 5).usesSysVar(5));
}

TEST(ZaUnlockedTransform, Print) {
    EXPECT_EQ(printed(ZaRotation(ZtYAxis, 12)), "Rotation  YAxis  12");
    EXPECT_EQ(printed(ZaTranslation(ZtXAxis, 0)), "Translation  XAxis  0");
    // The constant 9 does not appear in the expected text, so two combinations differing only in
    // it print alike.
    ZaCombTranslation c(ZtZAxis, arrayOf<float>({0.5f, -1}), arrayOf<int>({3, 7}), 9);
    EXPECT_EQ(printed(c),
              "CombTranslation  ZAxis  \n  System Variables:\n  3\n  7\n  Coefficients:\n  0.5\n  -1");
    // Both headings are printed even without terms. The text then ends in a line break, whereas a
    // list with entries ends right after its last coefficient.
    ZaCombRotation empty(ZtXAxis, ZtDArray<float>(), ZtDArray<int>(), 0);
    EXPECT_EQ(printed(empty), "CombRotation  XAxis  \n  System Variables:\n  Coefficients:\n");
}
