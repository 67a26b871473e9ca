/*
 * Checks a linear function of a frame's system variables, constant + sum of coefficient * value,
 * with ids counted from 1. The tests build combinations with comb(), evaluate them on small
 * frames, and set them to a wanted value, which moves the frame's own values by the shortest
 * change. Term removal, equality and the printed form are pinned as well.
 */
#include "bodymap/ZaSysVarComb.h"

#include "bodymap/ZaFrame.h"

#include "tests/bodymap/FrameSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace {

using vtest::frameOf;
using vtest::valuesOf;

// A combination from (id, coefficient) terms.
ZaSysVarComb comb(float constant, std::vector<std::pair<int, float>> terms) {
    ZaSysVarComb c;
    c.constant = constant;
    for (auto& t : terms)
        c.addTerm(t.first, t.second);
    return c;
}

}  // namespace

// The value is 1 + 2*1 + 1*1 = 4. Setting 9 leaves d = 5 to spread over a squared coefficient sum
// of 5, so sysvar 2 gains 5*2/5 = 2 and sysvar 3 gains 5*1/5 = 1.
TEST(ZaSysVarComb, ValueAndLeastNormSet) {
    ZaSysVarComb c = comb(1, {{2, 2}, {3, 1}});
    ZaFrame f = frameOf({0, 1, 1});
    EXPECT_EQ(c.value(f), 4.0f);
    c.setValue(f, 9);
    EXPECT_EQ(valuesOf(f), (std::vector<float>{0, 3, 2}));
    EXPECT_EQ(c.value(f), 9.0f);
}

TEST(ZaSysVarComb, SetSpreadsInProportionToTheCoefficients) {
    ZaSysVarComb c = comb(-0.5f, {{1, 3}, {2, -4}, {4, 0}});
    ZaFrame f = frameOf({0.25f, 1.5f, 7, -2});
    c.setValue(f, 2);
    // The change of sysvars 1, 2 is d (3, -4) / 25 and sysvar 4 (coefficient
    // 0) stays: the shortest change that reaches the value.
    const float d = 2 - (c.constant + 0.75f - 6);   // wanted minus current value
    EXPECT_NEAR(f.values.items[0], 0.25f + d * 3 / 25, 1e-5);
    EXPECT_NEAR(f.values.items[1], 1.5f - d * 4 / 25, 1e-5);
    EXPECT_EQ(f.values.items[2], 7.0f);
    EXPECT_EQ(f.values.items[3], -2.0f);
    EXPECT_NEAR(c.value(f), 2.0f, 1e-5);
}

TEST(ZaSysVarComb, RepeatedIdGetsBothUpdates) {
    ZaSysVarComb c = comb(0, {{1, 1}, {1, 1}});
    ZaFrame f = frameOf({1});
    EXPECT_EQ(c.value(f), 2.0f);
    c.setValue(f, 6);   // d = 4, S = 2: two updates of 2
    EXPECT_EQ(valuesOf(f), (std::vector<float>{5}));
    EXPECT_EQ(c.value(f), 10.0f);   // a repeated id counts its coefficients twice
}

TEST(ZaSysVarComb, TermsOutsideTheFrameAreIgnored) {
    // Both the value and the squared sum S must skip ids outside 1..2. In the huge id row the
    // value is 2*2 = 4, d is 6 and S is 4, so sysvar 1 gains 6*2/4 = 3; counting the outside term
    // in S would give too small a step.
    struct Row {
        const char* what;
        ZaSysVarComb c;
        float value;                // on the frame {2, 3}
        std::vector<float> after;   // the frame after setting 10
    };
    Row rows[] = {
        {"no terms", comb(1.5f, {}), 1.5f, {2, 3}},
        {"only term beyond", comb(1, {{3, 2}}), 1, {2, 3}},
        {"only term id 0", comb(1, {{0, 2}}), 1, {2, 3}},
        {"only term negative", comb(1, {{-1, 2}}), 1, {2, 3}},
        {"all coefficients 0", comb(1, {{1, 0}, {2, 0}}), 1, {2, 3}},
        {"one inside, others out", comb(0, {{0, 5}, {2, 1}, {9, 4}}), 3, {2, 10}},
        {"huge id", comb(0, {{2147483647, 1}, {1, 2}}), 4, {5, 3}},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.what);
        ZaFrame f = frameOf({2, 3});
        EXPECT_EQ(r.c.value(f), r.value);
        r.c.setValue(f, 10);
        EXPECT_EQ(valuesOf(f), r.after);
    }
}

// S is NaN here, and a NaN compares unequal to 0, so a guard that tests just for S == 0 would let
// the NaN through into the frame.
TEST(ZaSysVarComb, NanCoefficientSetsNothing) {
    ZaSysVarComb c = comb(0, {{1, NAN}});
    ZaFrame f = frameOf({2});
    c.setValue(f, 5);
    EXPECT_EQ(valuesOf(f), (std::vector<float>{2}));
}

TEST(ZaSysVarComb, RemoveTerms) {
    // The indices are positions from 0, not sysvar ids. A position past the end is ignored, a
    // repeated one removes a single term, and their order does not matter.
    struct Row {
        std::vector<int> indices;
        std::vector<int> ids;
    };
    const Row rows[] = {
        {{1}, {4, 6}}, {{0, 2}, {5}}, {{7}, {4, 5, 6}}, {{1, 1}, {4, 6}}, {{}, {4, 5, 6}},
        {{2, 1, 0}, {}},
    };
    for (const Row& r : rows) {
        ZaSysVarComb c = comb(2, {{4, 0.5f}, {5, 1}, {6, 2}});
        ZtDArray<int> indices;
        for (int i : r.indices)
            indices.append(i);
        c.removeTerms(indices);
        ASSERT_EQ(c.numTerms(), int(r.ids.size()));
        for (int i = 0; i < c.numTerms(); ++i) {
            EXPECT_EQ(c.sysVarIds.items[i], r.ids[i]);
            EXPECT_EQ(c.coefficients.items[i], r.ids[i] == 4 ? 0.5f : r.ids[i] == 5 ? 1.0f : 2.0f);
        }
        EXPECT_EQ(c.constant, 2.0f);
    }
    ZaSysVarComb c = comb(0, {{4, 0.5f}, {5, 1}, {6, 2}});
    c.removeTerm(1);
    EXPECT_TRUE(c == comb(0, {{4, 0.5f}, {6, 2}}));
}

// Terms are compared position by position, so the same terms in another order are unequal. Floats
// follow the usual rules: -0 equals 0, and a NaN constant makes a combination unequal to its like.
TEST(ZaSysVarComb, EqualityAndCopies) {
    EXPECT_TRUE(comb(0, {{1, 1}, {2, 2}}) == comb(-0.0f, {{1, 1}, {2, 2}}));
    EXPECT_FALSE(comb(0, {{1, 1}, {2, 2}}) == comb(0, {{2, 2}, {1, 1}}));
    EXPECT_FALSE(comb(0, {{1, 1}}) == comb(0, {{1, 1}, {2, 2}}));
    EXPECT_FALSE(comb(0, {{1, 1}}) == comb(0, {{1, 2}}));
    EXPECT_FALSE(comb(0, {{1, 1}}) == comb(0, {{3, 1}}));
    EXPECT_FALSE(comb(NAN, {}) == comb(NAN, {}));

    ZaSysVarComb a = comb(1, {{1, 1}});
    ZaSysVarComb b(a);
    b.addTerm(2, 3);
    EXPECT_EQ(a.numTerms(), 1);
    EXPECT_EQ(b.addTerm(5, -0.25f), -0.25f);
}

TEST(ZaSysVarComb, Print) {
    std::ostringstream os;
    // The constant 4 is not printed, and no line break follows the last coefficient.
    comb(4, {{3, 0.5f}, {7, -1}}).print(os);
    EXPECT_EQ(os.str(), "  System Variables:\n  3\n  7\n  Coefficients:\n  0.5\n  -1");
}
