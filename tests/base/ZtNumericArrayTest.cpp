/*
 * Checks the int and float arrays' progression constructors, scalar and element-wise operators and
 * comparisons, and that a later clock reading is not below an earlier one. The arithmetic tests
 * build arrays from brace lists with ints() and floats(), apply an operator, and turn the result
 * into a std::vector with itemsOf(), so that gtest compares count and elements in one step and
 * prints both sides on failure.
 */
#include "base/ZtNumericArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

std::vector<int> itemsOf(const ZtArray<int>& a) {
    return std::vector<int>(a.items, a.items + a.count);
}
std::vector<float> itemsOf(const ZtArray<float>& a) {
    return std::vector<float>(a.items, a.items + a.count);
}

// The caller names Array and T comes from the list. The size has to be set before the loop, which
// writes by index and does not append.
template <class Array, class T>
Array arrayOf(std::initializer_list<T> v) {
    Array a;
    a.setSize(int(v.size()));
    int i = 0;
    for (T x : v)
        a.items[i++] = x;
    return a;
}
ZtIntArray ints(std::initializer_list<int> v) { return arrayOf<ZtIntArray>(v); }
ZtFloatArray floats(std::initializer_list<float> v) { return arrayOf<ZtFloatArray>(v); }

TEST(ZtNumericArray, ProgressionConstructors) {
    EXPECT_EQ(itemsOf(ZtIntArray(4, 10, -3)), (std::vector<int>{10, 7, 4, 1}));
    EXPECT_EQ(itemsOf(ZtFloatArray(3, 1.0f, 0.5f)), (std::vector<float>{1.0f, 1.5f, 2.0f}));
    EXPECT_EQ(ZtIntArray(0, 1, 1).count, 0);
    EXPECT_EQ(ZtIntArray(-2, 1, 1).count, 0);

    // Element i is start plus i steps added one by one, not start + i*step.
    const ZtFloatArray tenths(11, 0.0f, 0.1f);
    // Ten rounded additions of 0.1f end just above 1, while 10 * 0.1f rounds to exactly 1, so
    // element 10 tells the two ways of computing it apart.
    float sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += 0.1f;
    EXPECT_EQ(tenths.items[10], sum);
    EXPECT_NE(tenths.items[10], 10 * 0.1f);

    // Overflow wraps instead of being undefined.
    const ZtIntArray big(3, INT_MAX - 1, 1);
    EXPECT_EQ(itemsOf(big), (std::vector<int>{INT_MAX - 1, INT_MAX, INT_MIN}));
}

TEST(ZtNumericArray, ScalarArithmetic) {
    struct Case {
        char op;
        int v;
        std::vector<int> expected;
    } intCases[] = {
        {'+', 2, {-1, 7}}, {'-', 2, {-5, 3}}, {'*', -3, {9, -15}},
        {'/', 2, {-1, 2}},   // truncates toward zero
        {'/', 0, {0, 0}},    // division by zero gives 0
    };
    // The binary form runs first, while a still holds {-3, 5}; the compound form then changes a
    // itself. Swapping the two would apply the scalar twice to r.
    for (const Case& c : intCases) {
        ZtIntArray a = ints({-3, 5});
        ZtIntArray r;
        switch (c.op) {
        case '+': r = a + c.v; a += c.v; break;
        case '-': r = a - c.v; a -= c.v; break;
        case '*': r = a * c.v; a *= c.v; break;
        default: r = a / c.v; a /= c.v; break;
        }
        EXPECT_EQ(itemsOf(a), c.expected) << c.op << c.v;
        EXPECT_EQ(itemsOf(r), c.expected) << c.op << c.v;
    }
    // INT_MIN / -1 does not fit in an int and is undefined for the plain operator; here it must
    // wrap to INT_MIN, while 7 becomes -7.
    ZtIntArray extreme = ints({INT_MIN, 7});
    extreme /= -1;
    EXPECT_EQ(itemsOf(extreme), (std::vector<int>{INT_MIN, -7}));

    ZtFloatArray f = floats({1, -2, 0.5f});
    const ZtFloatArray sum = f + 1.0f, diff = f - 1.0f, prod = f * 2.0f, quot = f / 4.0f;
    EXPECT_EQ(itemsOf(sum), (std::vector<float>{2, -1, 1.5f}));
    EXPECT_EQ(itemsOf(diff), (std::vector<float>{0, -3, -0.5f}));
    EXPECT_EQ(itemsOf(prod), (std::vector<float>{2, -4, 1}));
    EXPECT_EQ(itemsOf(quot), (std::vector<float>{0.25f, -0.5f, 0.125f}));
    EXPECT_EQ(itemsOf(f), (std::vector<float>{1, -2, 0.5f})) << "the operand stays";
    ZtFloatArray& self = (f *= 2.0f);
    EXPECT_EQ(&self, &f);
    // Starting from the doubled {2, -4, 1}: adding 1 gives {3, -3, 2}, taking 0.5 gives {2.5,
    // -3.5, 1.5}, and halving gives the expected values.
    f += 1.0f;
    f -= 0.5f;
    f /= 2.0f;
    EXPECT_EQ(itemsOf(f), (std::vector<float>{1.25f, -1.75f, 0.75f}));
    // Unlike the int arrays, float arrays do not turn a zero divisor into 0: 1.25 / 0 is infinity.
    f /= 0.0f;
    EXPECT_TRUE(std::isinf(f.items[0]));

    // A plain ZtArray operand gives the numeric array, and an int scalar
    // converts to the float element type.
    const ZtArray<float>& plain = floats({1, 2});
    const ZtFloatArray shifted = plain + 1;
    EXPECT_EQ(itemsOf(shifted), (std::vector<float>{2, 3}));
    const ZtArray<int>& plainInts = ints({6, 9});
    const ZtIntArray thirds = plainInts / 3;
    EXPECT_EQ(itemsOf(thirds), (std::vector<int>{2, 3}));
}

TEST(ZtNumericArray, ElementWiseArithmetic) {
    const ZtIntArray a = ints({10, -7, 9}), b = ints({3, 2, -4});
    EXPECT_EQ(itemsOf(a + b), (std::vector<int>{13, -5, 5}));
    EXPECT_EQ(itemsOf(a - b), (std::vector<int>{7, -9, 13}));
    EXPECT_EQ(itemsOf(a * b), (std::vector<int>{30, -14, -36}));
    EXPECT_EQ(itemsOf(a / b), (std::vector<int>{3, -3, -2}));
    // Multiplying before dividing keeps the int division exact, as in 10 * 3 / 3, so c must come
    // back to a.
    ZtIntArray c = a;
    c += b;
    c -= b;
    c *= b;
    c /= b;
    EXPECT_EQ(itemsOf(c), itemsOf(a));
    c += c;   // the other array may be this one
    EXPECT_EQ(itemsOf(c), (std::vector<int>{20, -14, 18}));

    const ZtFloatArray f = floats({1, 2, 3}), g = floats({0.5f, -1, 4});
    EXPECT_EQ(itemsOf(f + g), (std::vector<float>{1.5f, 1, 7}));
    EXPECT_EQ(itemsOf(f - g), (std::vector<float>{0.5f, 3, -1}));
    EXPECT_EQ(itemsOf(f * g), (std::vector<float>{0.5f, -2, 12}));
    EXPECT_EQ(itemsOf(f / g), (std::vector<float>{2, -2, 0.75f}));
    ZtFloatArray h = f;
    h *= g;
    h /= g;
    h += g;
    h -= g;
    EXPECT_EQ(itemsOf(h), itemsOf(f));

    // The result has the left operand's count; a shorter right operand
    // leaves the elements past its end as they are.
    const ZtIntArray shortB = ints({1});
    EXPECT_EQ(itemsOf(a + shortB), (std::vector<int>{11, -7, 9}));
    EXPECT_EQ(itemsOf(shortB * a), (std::vector<int>{10}));
    ZtFloatArray longer = floats({1, 2, 3, 4});
    longer += g;
    EXPECT_EQ(itemsOf(longer), (std::vector<float>{1.5f, 1, 7, 4}));
}

TEST(ZtNumericArray, EqualityTests) {
    EXPECT_TRUE(ZtIntArray().allEqual(5));
    // With no elements nothing is compared, so even NaN passes; the array below that does hold a
    // NaN fails, since NaN equals nothing.
    EXPECT_TRUE(ZtFloatArray().allEqual(std::nanf("")));
    EXPECT_TRUE(ints({4, 4, 4}).allEqual(4));
    EXPECT_FALSE(ints({4, 4, 5}).allEqual(4));
    EXPECT_TRUE(floats({0.5f, 0.5f}).allEqual(0.5f));
    EXPECT_FALSE(floats({std::nanf(""), 1}).allEqual(std::nanf("")));

    // Compared over this array's count.
    EXPECT_TRUE(ints({1, 2}) == ints({1, 2, 3}));
    // Equality is not symmetric: the left array's third element has no partner here, whereas a
    // longer right array is accepted above.
    EXPECT_FALSE(ints({1, 2, 3}) == ints({1, 2}));
    EXPECT_FALSE(ints({1, 2}) == ints({1, 3}));
    EXPECT_TRUE(ints({1, 2}) != ints({2, 2}));
    EXPECT_TRUE(ZtIntArray() == ZtIntArray());
    EXPECT_TRUE(floats({1.5f}) == floats({1.5f, 9}));
    EXPECT_FALSE(floats({std::nanf("")}) == floats({std::nanf("")}));
}

TEST(ZtNumericArray, ClockTicksAdvance) {
    const clock_t first = ZtClockTicks();
    EXPECT_NE(first, clock_t(-1));
    // Two readings may fall within the same tick, so equal values must pass.
    EXPECT_GE(ZtClockTicks(), first);
}

}  // namespace
