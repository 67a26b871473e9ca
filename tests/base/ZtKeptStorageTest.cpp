// Storage kept for the next large array: which blocks are kept and which
// are freed, which need a kept block serves, the limits on count and bytes
// (the smallest blocks go first), and arrays sized and grown in kept
// blocks with their elements intact.
#include "base/ZtKeptStorage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr size_t MB = size_t(1) << 20;

// Each test starts and ends with nothing kept.
class ZtKeptStorageTest : public ::testing::Test {
protected:
    void SetUp() override { ZtKeptStorage::freeAll(); }
    void TearDown() override { ZtKeptStorage::freeAll(); }
};

}  // namespace

TEST_F(ZtKeptStorageTest, LargeBlocksServeNeedsOfAtLeastHalfTheirSize) {
    void* small = std::malloc(ZtKeptStorage::kMinBytes - 4096);
    ZtKeptStorage::give(small);
    EXPECT_EQ(ZtKeptStorage::keptBytes(), 0u);  // freed

    void* large = std::malloc(2 * MB);
    ZtKeptStorage::give(large);
    const size_t have = ZtKeptStorage::keptBytes();  // its usable size
    EXPECT_GE(have, 2 * MB);
    const struct {
        size_t need;
        bool served;
    } cases[] = {{have / 2 - 1, false}, {have + 1, false}, {have / 2, true}};
    for (const auto& c : cases) {
        void* got = ZtKeptStorage::take(c.need);
        EXPECT_EQ(got, c.served ? large : nullptr) << c.need;
    }
    EXPECT_EQ(ZtKeptStorage::keptBytes(), 0u);
    std::free(large);

    // The smallest block that fits serves.
    std::vector<void*> blocks = {std::malloc(8 * MB), std::malloc(3 * MB), std::malloc(5 * MB)};
    for (void* b : blocks)
        ZtKeptStorage::give(b);
    void* got = ZtKeptStorage::take(3 * MB);
    EXPECT_EQ(got, blocks[1]);
    std::free(got);
    got = ZtKeptStorage::take(3 * MB);
    EXPECT_EQ(got, blocks[2]);
    std::free(got);
}

TEST_F(ZtKeptStorageTest, TheSmallestBlocksGoFirstPastTheLimits) {
    // One block more than the count limit, the first the smallest.
    std::vector<void*> blocks;
    for (int i = 0; i <= ZtKeptStorage::kMaxBlocks; ++i) {
        blocks.push_back(std::malloc((static_cast<size_t>(i) + 1) * MB));
        ZtKeptStorage::give(blocks.back());
    }
    // The 1 MB block was freed: the others hold 2 + 3 + ... MB (and the
    // allocator's few bytes of slack each).
    const size_t last = ZtKeptStorage::kMaxBlocks + 1;
    const size_t others = (last * (last + 1) / 2 - 1) * MB;
    EXPECT_GE(ZtKeptStorage::keptBytes(), others);
    EXPECT_LT(ZtKeptStorage::keptBytes(), others + MB);
    ZtKeptStorage::freeAll();

    // Blocks whose bytes pass the byte limit: the smaller goes; a block
    // smaller than every kept one is not kept at all.
    const size_t big = ZtKeptStorage::kMaxBytes / 2;
    void* a = std::malloc(big - 8 * MB);
    void* b = std::malloc(big);
    void* c = std::malloc(big - MB);
    ZtKeptStorage::give(a);
    ZtKeptStorage::give(b);
    ZtKeptStorage::give(c);  // a goes
    EXPECT_LE(ZtKeptStorage::keptBytes(), ZtKeptStorage::kMaxBytes);
    void* d = std::malloc(big - 16 * MB);
    ZtKeptStorage::give(d);  // freed: smaller than b and c
    EXPECT_EQ(ZtKeptStorage::take(big - 8 * MB), c);
    EXPECT_EQ(ZtKeptStorage::take(big - 8 * MB), b);
    EXPECT_EQ(ZtKeptStorage::keptBytes(), 0u);
    std::free(b);
    std::free(c);
}

TEST_F(ZtKeptStorageTest, ArraysTakeKeptBlocksAndKeepTheirElementsWhenTheyGrow) {
    const int n = static_cast<int>(2 * MB / sizeof(int));
    ZtDArray<int> a;
    ZtKeptStorage::setSize(a, n);
    for (int i = 0; i < n; ++i)
        a.items[i] = i;
    int* storage = a.items;
    ZtKeptStorage::release(a);
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(a.count, 0);

    // Another array of about that size gets the same block.
    ZtDArray<int> b;
    ZtKeptStorage::setSize(b, n - 1000);
    EXPECT_EQ(b.items, storage);
    EXPECT_EQ(b.count, n - 1000);

    // Growing into a kept block moves the elements there; the old storage
    // is kept in turn.
    ZtDArray<int> spare;
    ZtKeptStorage::setSize(spare, 2 * n);
    int* spareStorage = spare.items;
    ZtKeptStorage::release(spare);
    for (int i = 0; i < b.count; ++i)
        b.items[i] = 3 * i;
    ZtKeptStorage::grow(b, 2 * n);
    EXPECT_EQ(b.items, spareStorage);
    ASSERT_EQ(b.count, 2 * n);
    for (int i = 0; i < n - 1000; ++i)
        ASSERT_EQ(b.items[i], 3 * i) << i;
    EXPECT_EQ(ZtKeptStorage::take(static_cast<size_t>(n) * sizeof(int)), storage);
    std::free(storage);

    // Without a kept block, an array grows as any array does; small ones
    // never take kept blocks.
    ZtDArray<int> c;
    c.append(5);
    ZtKeptStorage::grow(c, 3);
    ASSERT_EQ(c.count, 3);
    EXPECT_EQ(c.items[0], 5);
    ZtKeptStorage::grow(c, 2);
    EXPECT_EQ(c.count, 3);
    ZtKeptStorage::release(b);
    ZtDArray<int> d;
    ZtKeptStorage::setSize(d, 10);
    EXPECT_NE(d.items, spareStorage);
}
