// Arrays stored in the block pool: resizing keeps the leading elements,
// copies and assignments from the array's own storage, storage from the
// pool's chunks for short arrays and from the heap past the largest pooled
// block, with the pool on or off.
#include "base/ZtPoolArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> valuesOf(const ZtPoolArray<int>& a) { return {a.items, a.items + a.count}; }

ZtPoolArray<int> numbered(int n) {
    ZtPoolArray<int> a;
    a.setSize(n);
    for (int i = 0; i < n; ++i)
        a.items[i] = i + 1;
    return a;
}

// The pool on or off for one test, as it was afterwards.
class ZtPoolArrayTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        wasEnabled_ = ZtBlockPool::enabled();
        ZtBlockPool::setEnabled(GetParam());
    }
    void TearDown() override { ZtBlockPool::setEnabled(wasEnabled_); }

private:
    bool wasEnabled_ = false;
};

}  // namespace

TEST_P(ZtPoolArrayTest, ResizingKeepsTheLeadingElements) {
    const struct {
        int from, to;
    } cases[] = {{0, 3}, {3, 3}, {3, 5}, {5, 2}, {4, 0}, {2, -1}, {60, 70}, {70, 3}, {3, 200}};
    for (const auto& c : cases) {
        ZtPoolArray<int> a = numbered(c.from);
        a.setSize(c.to);
        const int kept = std::min(c.from, std::max(c.to, 0));
        ASSERT_EQ(a.count, std::max(c.to, 0)) << c.from << " to " << c.to;
        EXPECT_EQ(a.items == nullptr, a.count == 0) << c.from << " to " << c.to;
        for (int i = 0; i < kept; ++i)
            EXPECT_EQ(a.items[i], i + 1) << c.from << " to " << c.to << " at " << i;
    }
}

TEST_P(ZtPoolArrayTest, CopiesOwnTheirStorageAndMayComeFromTheArrayItself) {
    ZtPoolArray<int> a = numbered(5);
    ZtPoolArray<int> b(a);
    b.items[0] = 9;
    EXPECT_EQ(valuesOf(a), (std::vector<int>{1, 2, 3, 4, 5}));
    b = a;
    EXPECT_EQ(valuesOf(b), valuesOf(a));
    EXPECT_NE(b.items, a.items);
    const ZtPoolArray<int>& self = b;
    b = self;
    EXPECT_EQ(valuesOf(b), (std::vector<int>{1, 2, 3, 4, 5}));

    // From the array's own elements: a tail, a head, all of it.
    a.assign(a.items + 2, 3);
    EXPECT_EQ(valuesOf(a), (std::vector<int>{3, 4, 5}));
    a.assign(a.items, 2);
    EXPECT_EQ(valuesOf(a), (std::vector<int>{3, 4}));
    a.append(a.items[0]);
    a.append(a.items[2]);
    EXPECT_EQ(valuesOf(a), (std::vector<int>{3, 4, 3, 3}));
    a.assign(nullptr, 0);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.items, nullptr);

    ZtDArray<int> plain;
    plain.append(7);
    plain.append(8);
    a = plain;
    EXPECT_EQ(valuesOf(a), (std::vector<int>{7, 8}));
}

TEST_P(ZtPoolArrayTest, ShortArraysLieInThePoolWhileItIsOn) {
    const int largestPooled = static_cast<int>(ZtBlockPool::kMaxBlock / sizeof(int));
    for (int n : {1, 3, largestPooled, largestPooled + 1}) {
        ZtPoolArray<int> a = numbered(n);
        EXPECT_EQ(ZtBlockPool::owns(a.items), GetParam() && n <= largestPooled) << n;
        // Storage given back and taken again whatever the pool's state.
        ZtBlockPool::setEnabled(!GetParam());
        a.setSize(n + 1);
        a.items[n] = n + 1;
        EXPECT_EQ(valuesOf(a), valuesOf(numbered(n + 1))) << n;
        ZtBlockPool::setEnabled(GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(PoolOnAndOff, ZtPoolArrayTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "PoolOn" : "PoolOff");
                         });
