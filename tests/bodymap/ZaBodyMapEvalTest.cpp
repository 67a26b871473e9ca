// Body-map evaluation: local matrices against hand-computed ones, the
// rotation, angle, translation and scale readings, motion between frames,
// and global matrices along a small skeleton of test bodies.
#include "bodymap/ZaBodyMapEval.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtMathConstants.h"
#include "base/ZtMatrix3.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaGenericBody.h"
#include "bodymap/ZaMapping.h"
#include "tests/bodymap/DofTextSupport.h"
#include "tests/bodymap/SkeletonSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, size_t), void (*freeHook)(const volatile void*));
#endif

namespace {

using vtest::dofText;
using vtest::expectNear;
using vtest::frameOf;
using vtest::readInto;
using vtest::simpleRecord;
using vtest::SkeletonBody;

// The matrix from its rows (row r, column c), origin in the last column.
ZtCoordSystem matrixOfRows(std::vector<std::vector<float>> rows) {
    ZtCoordSystem m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m.s[r + 4 * c] = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
    return m;
}

ZaUnlockedBodyMap mapOf(const std::string& record) {
    ZaMapping doc;
    readInto(doc, dofText(0, 1, record));
    ZtGlobalErrorState.clear();
    return ZaUnlockedBodyMap(**doc.bodyMaps.lastItem());
}

// Body 1: TX 1, TY 2, TZ 3, RZ 4, RY 5 and RX = 0.5 + 1 x sysvar 6, in
// the default order; body 2 the same transforms rotations first.
const std::string kTranslateThenRotate = "1\n1 2 3 6 5 4\n1\n2\n3\n-2 0.5 6 1 \n5\n4\n";
const std::string kRotateThenTranslate = "2\n6 5 4 1 2 3\n1\n2\n3\n-2 0.5 6 1 \n5\n4\n";

// tx 1, ty 2, tz 3, rz 90 degrees, ry 0, rx = 0.5 + (pi/2 - 0.5) = 90 degrees.
ZaFrame quarterTurns() { return frameOf({1, 2, 3, ZtHalfPi, 0, ZtHalfPi - 0.5f}); }

}  // namespace

TEST(ZaBodyMapEval, LocalMatrixAgainstHandComputedOnes) {
    // Rz(90) Rx(90) has the rows (0 0 1), (1 0 0), (0 1 0).
    ZtCoordSystem m;
    const ZaUnlockedBodyMap first = mapOf(kTranslateThenRotate);
    ZaLocalTransform(m, quarterTurns(), ZaReadOnlyBodyMap(&first));
    expectNear(m, matrixOfRows({{0, 0, 1, 1}, {1, 0, 0, 2}, {0, 1, 0, 3}}), "translations first");

    // Rotations first: the same rotation, the origin turned by it.
    const ZaUnlockedBodyMap second = mapOf(kRotateThenTranslate);
    ZaLocalTransform(m, quarterTurns(), ZaReadOnlyBodyMap(&second));
    expectNear(m, matrixOfRows({{0, 0, 1, 3}, {1, 0, 0, 1}, {0, 1, 0, 2}}), "rotations first");

    // RZ by 0.3, then TX by 2 along the turned X axis.
    ZaUnlockedBodyMap turnThenMove;
    turnThenMove.appendSimple(6, 1);
    turnThenMove.appendSimple(1, 2);
    ZaLocalTransform(m, frameOf({0.3f, 2}), ZaReadOnlyBodyMap(&turnThenMove));
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    expectNear(m, matrixOfRows({{c, -s, 0, 2 * c}, {s, c, 0, 2 * s}, {0, 0, 1, 0}}),
               "turn then move");

    ZtMatrix3 rotation;
    ZtPoint origin;
    ZaLocalRotationAndTranslation(rotation, origin, frameOf({0.3f, 2}),
                                  ZaReadOnlyBodyMap(&turnThenMove));
    expectNear(rotation, ZtMatrix3(c, s, 0, -s, c, 0, 0, 0, 1), "rotation part (row j = axis j)");
    expectNear(origin, ZtPoint(2 * c, 2 * s, 0), "origin");
}

// ZaLocalTransform is the transforms applied in turn onto the identity, bit
// for bit: random lists of simple and combination transforms in any order
// and number (past eight, too), undriven ones, ids outside the frame, an axis
// outside 0-2, and values that are signed zeros, tiny, huge or not finite.
// A NaN only has to be a NaN: which of two NaN operands an operation passes
// on is the compiler's choice of operand order, not the code's.
TEST(ZaBodyMapEval, LocalMatrixIsEachTransformAppliedInTurnBitForBit) {
    const float kInf = std::numeric_limits<float>::infinity();
    const float kValues[] = {0.0f,
                             -0.0f,
                             0.3f,
                             -1.25f,
                             2.0f,
                             1e-40f,
                             -1e-38f,
                             1e6f,
                             -3e7f,
                             1e30f,
                             kInf,
                             -kInf,
                             std::numeric_limits<float>::quiet_NaN(),
                             ZtHalfPi,
                             -ZtHalfPi,
                             ZtPi};
    const int kNumValues = sizeof kValues / sizeof kValues[0];
    std::mt19937 rng(2024);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int numSysVars = 12;
    for (int round = 0; round < 3000; ++round) {
        ZaUnlockedBodyMap map;
        const int count = pick(13);
        for (int i = 0; i < count; ++i) {
            const int code = 1 + pick(6);
            const int id = pick(4) == 0 ? 0 : pick(numSysVars + 3) - 1;   // -1 to 14
            if (pick(3) == 0) {
                ZtDArray<int> ids;
                ZtDArray<float> coefficients;
                for (int k = pick(4); k > 0; --k) {
                    ids.append(pick(numSysVars + 3) - 1);
                    coefficients.append(kValues[pick(kNumValues)]);
                }
                map.appendCombination(code, ids, coefficients, kValues[pick(kNumValues)]);
            } else {
                map.appendSimple(code, id);
            }
            if (pick(40) == 0)
                map.items[map.count - 1]->axis = static_cast<ZtAxis>(3 + pick(2));
        }
        ZaFrame frame(1, numSysVars);
        for (int id = 1; id <= numSysVars; ++id)
            frame.setValue(id, pick(3) == 0 ? kValues[pick(kNumValues)]
                                            : static_cast<float>(pick(2000) - 1000) * 0.003f);
        ZtCoordSystem expected;
        for (int i = 0; i < map.count; ++i)
            map.items[i]->apply(frame, expected);
        ZtCoordSystem m;
        ZaLocalTransform(m, frame, ZaReadOnlyBodyMap(&map));
        for (int k = 0; k < 16; ++k) {
            const bool same = std::isnan(expected.s[k])
                                  ? std::isnan(m.s[k])
                                  : std::memcmp(&m.s[k], &expected.s[k], sizeof(float)) == 0;
            ASSERT_TRUE(same) << "round " << round << ", element " << k << "\ngot " << m
                              << "expected " << expected;
        }
    }
}

TEST(ZaBodyMapEval, AnglesAndTranslationValuesAreTheRawValues) {
    const ZaUnlockedBodyMap map = mapOf(kRotateThenTranslate);
    ZtPoint angles, moves;
    ZaRotationAngles(angles, quarterTurns(), ZaReadOnlyBodyMap(&map));
    ZaTranslationValues(quarterTurns(), ZaReadOnlyBodyMap(&map), moves);
    expectNear(angles, ZtPoint(ZtHalfPi, 0, ZtHalfPi), "angles");
    expectNear(moves, ZtPoint(1, 2, 3), "translations");

    // Two rotations about X: the matrix holds both, the angle is the later one.
    ZaUnlockedBodyMap twice;
    twice.appendSimple(4, 1);
    twice.appendSimple(4, 2);
    const ZaFrame frame = frameOf({0.25f, 0.5f});
    ZtCoordSystem m;
    ZaLocalTransform(m, frame, ZaReadOnlyBodyMap(&twice));
    const float c = std::cos(0.75f), s = std::sin(0.75f);
    expectNear(m, matrixOfRows({{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}), "both rotations");
    ZaRotationAngles(angles, frame, ZaReadOnlyBodyMap(&twice));
    expectNear(angles, ZtPoint(0.5f, 0, 0), "later rotation");
}

TEST(ZaBodyMapEval, UndrivenAndMissingMapsGiveTheIdentity) {
    const ZaUnlockedBodyMap idle = mapOf(simpleRecord(3, 0, 0, 0, 0, 0, 0));
    const ZaUnlockedBodyMap empty;
    const ZaFrame frame = frameOf({5, 6, 7});
    for (ZaReadOnlyBodyMapHandle h :
         {ZaReadOnlyBodyMap(&idle), ZaReadOnlyBodyMap(&empty), ZaReadOnlyBodyMap(nullptr)}) {
        ZtCoordSystem m;
        m.s[3] = 9;  // overwritten
        ZaLocalTransform(m, frame, h);
        EXPECT_EQ(m, ZtCoordSystem());
        ZtMatrix3 r(2, 2, 2, 2, 2, 2, 2, 2, 2);
        ZaLocalRotation(r, frame, h);
        EXPECT_EQ(r, ZtMatrix3());
        ZtPoint p(4, 4, 4);
        ZaRotationAngles(p, frame, h);
        EXPECT_EQ(p, ZtPoint(0, 0, 0));
        ZaTranslationValues(frame, h, p);
        EXPECT_EQ(p, ZtPoint(0, 0, 0));
        ZaScaleValues(frame, h, p);
        EXPECT_EQ(p, ZtPoint(1, 1, 1));
    }
}

// Sysvar ids beyond the frame read as 0: a frame shorter than the mapping
// poses the body as far as it can and reads nothing outside its values.
TEST(ZaBodyMapEval, IdsBeyondTheFrameReadAsZero) {
    const ZaUnlockedBodyMap map = mapOf(kTranslateThenRotate);
    ZtCoordSystem m;
    ZaLocalTransform(m, frameOf({1, 2}), ZaReadOnlyBodyMap(&map));
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    expectNear(m, matrixOfRows({{1, 0, 0, 1}, {0, c, -s, 2}, {0, s, c, 0}}), "short frame");
}

TEST(ZaBodyMapEval, RotationAloneEqualsTheRotationPart) {
    const std::vector<std::string> records = {
        kTranslateThenRotate, kRotateThenTranslate, "4\n5 1 6 2 4 3\n1\n0\n2\n3\n4\n5\n",
        "5\n4 5 6 1 2 3\n0\n0\n0\n-3 0 1 1 2 -1 \n-2 0.2 3 2 \n-2 -1 4 0.5 \n"};
    const std::vector<ZaFrame> frames = {frameOf({0.1f, -0.7f, 1.3f, 0.4f, -2.2f, 0.9f}),
                                         frameOf({2.5f, 0.3f, -1.1f, 3.0f, 0.05f, -0.6f})};
    for (const std::string& record : records)
        for (const ZaFrame& frame : frames) {
            const ZaUnlockedBodyMap map = mapOf(record);
            ZtCoordSystem m;
            ZaLocalTransform(m, frame, ZaReadOnlyBodyMap(&map));
            ZtMatrix3 part, alone;
            m.getRotation(part);
            ZaLocalRotation(alone, frame, ZaReadOnlyBodyMap(&map));
            expectNear(alone, part, record.c_str());
        }
}

TEST(ZaBodyMapEval, Scale) {
    ZaUnlockedBodyMap map = mapOf(simpleRecord(3, 1, 0, 0, 0, 0, 0));
    map.scaleSysVarIds[0] = 2;
    map.scaleSysVarIds[1] = 0;
    map.scaleSysVarIds[2] = -4;
    ZaFrame frame = frameOf({0, 0.5f, 7});
    ZtPoint scale;
    ZaScaleValues(frame, ZaReadOnlyBodyMap(&map), scale);
    EXPECT_EQ(scale, ZtPoint(1.5f, 1, 1));

    ZaSetScaleValues(frame, ZaReadOnlyBodyMap(&map), ZtPoint(2.5f, 3, 3));
    EXPECT_EQ(vtest::valuesOf(frame), (std::vector<float>{0, 1.5f, 7}));

    float s = 0;
    ZaScaleFromSysVar(frame, 3, s);
    EXPECT_EQ(s, 8);
    ZaSetScaleSysVar(frame, 1, 1.5f);
    EXPECT_EQ(vtest::valuesOf(frame), (std::vector<float>{0.5f, 1.5f, 7}));
    // Ids the frame does not hold read as unscaled and are never written.
    ZaScaleFromSysVar(frame, 4, s);
    EXPECT_EQ(s, 1);
    ZaSetScaleSysVar(frame, 4, 2);
    ZaSetScaleSysVar(frame, 0, 2);
    EXPECT_EQ(vtest::valuesOf(frame), (std::vector<float>{0.5f, 1.5f, 7}));
}

TEST(ZaBodyMapEval, MotionDelta) {
    const ZaUnlockedBodyMap map = mapOf(kRotateThenTranslate);
    const ZaFrame first = frameOf({0.1f, -0.7f, 1.3f, 0.4f, -2.2f, 0.9f});
    const ZaFrame second = frameOf({2.5f, 0.3f, -1.1f, 3.0f, 0.05f, -0.6f});
    ZtMatrix3 r1, r2, d, product;
    ZtPoint t1, t2, delta, moved;
    ZaLocalRotationAndTranslation(r1, t1, first, ZaReadOnlyBodyMap(&map));
    ZaLocalRotationAndTranslation(r2, t2, second, ZaReadOnlyBodyMap(&map));

    ZaBodyMotionDelta(d, delta, ZaReadOnlyBodyMap(&map), first, first, 1);
    EXPECT_EQ(d, ZtMatrix3());
    EXPECT_EQ(delta, ZtPoint(0, 0, 0));

    ZaBodyMotionDelta(d, delta, ZaReadOnlyBodyMap(&map), first, second, 1);
    product.setProduct(r2, d);
    expectNear(product, r1, "type 1: R1 = R2 x D");
    expectNear(delta, t1 - t2, "type 1: parent's axes");

    ZaBodyMotionDelta(d, delta, ZaReadOnlyBodyMap(&map), first, second, 2);
    product.setProduct(d, r2);
    expectNear(product, r1, "type 2: R1 = D x R2");
    ZtMatrix3::vectorTimes(moved, delta, r2);
    expectNear(t2 + moved, t1, "type 2: t1 = t2 + d x R2");

    ZtMatrix3 d2;
    ZaBodyMotionDelta(d2, delta, ZaReadOnlyBodyMap(&map), first, second, 7);
    expectNear(d2, d, "other types turn as type 2");
    expectNear(delta, t1 - t2, "other types move as type 1");
}

// ---------------------------------------------------------------------------
// Along the skeleton

class ZaBodyMapEvalSkeleton : public testing::Test {
protected:
    ZaBodyMapEvalSkeleton()
        : root(0, nullptr, matrixOfRows({{1, 0, 0, 50}, {0, 1, 0, 50}, {0, 0, 1, 50}})),
          upper(1, &root, matrixOfRows({{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}})),
          lower(2, &upper, matrixOfRows({{0, -1, 0, 0}, {1, 0, 0, 2}, {0, 0, 1, 0}})),
          loose(7, nullptr, matrixOfRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 4}})) {}

    SkeletonBody root;   // the reference system, never included
    SkeletonBody upper;  // moved 1 along X
    SkeletonBody lower;  // turned 90 degrees about Z, moved 2 along Y
    SkeletonBody loose;  // no parent
};

TEST_F(ZaBodyMapEvalSkeleton, RestGlobalMatrix) {
    ZtCoordSystem m;
    ZaGlobalTransform(m, lower);
    expectNear(m, matrixOfRows({{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 0}}), "lower");
    ZaGlobalTransform(m, root);
    EXPECT_EQ(m, ZtCoordSystem());
    ZaGlobalTransform(m, loose);
    expectNear(m, matrixOfRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 4}}), "loose");
}

TEST_F(ZaBodyMapEvalSkeleton, PosedGlobalMatrix) {
    ZaMapping mapping;
    readInto(mapping, dofText(1, 1, simpleRecord(2, 1, 0, 0, 0, 0, 0)));
    const ZaFrame frame = frameOf({3});
    ZtCoordSystem posed, rest;

    // lower: C(upper) C(lower) L(lower); L moves 3 along lower's X, which
    // points along the parent's Y.
    ZaPosedGlobalTransform(posed, lower, mapping, frame);
    expectNear(posed, matrixOfRows({{0, -1, 0, 1}, {1, 0, 0, 5}, {0, 0, 1, 0}}), "lower");

    // A chain without body maps poses as it rests.
    for (const SkeletonBody* b : {&upper, &loose, &root}) {
        ZaPosedGlobalTransform(posed, *b, mapping, frame);
        ZaGlobalTransform(rest, *b);
        EXPECT_EQ(posed, rest) << b->id();
    }

    // Ids outside the mapping's index count as bodies without body maps.
    SkeletonBody negative(-1, &upper, ZtCoordSystem());
    SkeletonBody far(5000000, &upper, ZtCoordSystem());
    for (const SkeletonBody* b : {&negative, &far}) {
        ZaPosedGlobalTransform(posed, *b, mapping, frame);
        ZaGlobalTransform(rest, *b);
        EXPECT_EQ(posed, rest) << b->id();
    }
}

#if defined(__SANITIZE_ADDRESS__)
namespace {
bool gCounting = false;
long gAllocations = 0;
void countMalloc(const volatile void*, size_t) {
    if (gCounting)
        ++gAllocations;
}
void ignoreFree(const volatile void*) {}
}  // namespace

// The 3-D view poses every mapped body on every redraw.
TEST(ZaBodyMapEval, PosingAllocatesNothing) {
    static const int installed = __sanitizer_install_malloc_and_free_hooks(countMalloc, ignoreFree);
    ASSERT_NE(installed, 0);
    const ZaUnlockedBodyMap map = mapOf(kRotateThenTranslate);
    const ZaFrame frame = quarterTurns();
    ZtCoordSystem m;
    ZtMatrix3 r;
    ZtPoint p;
    gAllocations = 0;
    gCounting = true;
    ZaLocalTransform(m, frame, ZaReadOnlyBodyMap(&map));
    ZaLocalRotation(r, frame, ZaReadOnlyBodyMap(&map));
    ZaRotationAngles(p, frame, ZaReadOnlyBodyMap(&map));
    ZaTranslationValues(frame, ZaReadOnlyBodyMap(&map), p);
    gCounting = false;
    EXPECT_EQ(gAllocations, 0);
}
#endif
