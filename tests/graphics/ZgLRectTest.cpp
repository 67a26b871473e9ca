// Pixel rectangles in memory: bounds, copies, caller-supplied allocation and
// keyed replacement.
#include <gtest/gtest.h>

#include "graphics/ZgLRect.h"

#include <cstdlib>
#include <vector>

namespace {

// Checks pixel rectangles in memory, with no window. Source buffers hold consecutive numbers, so a
// pixel's value tells its index and a misplaced row or column shows at once. The constructor takes
// its bounds as x0, x1, y0, y1, while resize takes x0, y0, x1, y1. The allocation tests plug in
// counting or failing functions that report through variables shared by the file, so the counters
// are reset before they are read.
std::vector<uint32_t> numbered(int n, uint32_t start = 1) {
    std::vector<uint32_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = start + static_cast<uint32_t>(i);
    return v;
}

TEST(ZgLRectTest, BoundsAreInclusive) {
    ZgLRect r;
    EXPECT_TRUE(r.isEmpty());
    ASSERT_TRUE(r.resize(5, 5, 5, 5));
    EXPECT_EQ(r.width(), 1);
    EXPECT_EQ(r.height(), 1);
    // Both bounds belong to the rectangle: 6 - (-3) + 1 = 10 columns and 4 - 2 + 1 = 3 rows.
    ASSERT_TRUE(r.resize(-3, 2, 6, 4));
    EXPECT_EQ(r.width(), 10);
    EXPECT_EQ(r.height(), 3);
    EXPECT_EQ(r.pixelCount(), 30);
    r.clear();
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(r.x0 + r.y0 + r.x1 + r.y1, 0);
    // Bounds that enclose nothing get no buffer.
    EXPECT_FALSE(r.resize(4, 0, 3, 0));
    // Each extent is 2 - 4 + 1 = -1 and their product is +1, so a check of the pixel count alone
    // would accept these bounds.
    EXPECT_FALSE(r.resize(4, 4, 2, 2));   // both extents negative
    EXPECT_TRUE(r.isEmpty());
}

TEST(ZgLRectTest, PixelsRunRowByRowFromTheBottom) {
    auto source = numbered(12);
    ZgLRect r(source.data(), 10, 13, 20, 22);   // x0, x1, y0, y1
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.width(), 4);
    EXPECT_EQ(r.height(), 3);
    EXPECT_EQ(r.pixel(0, 0), 1u);
    EXPECT_EQ(r.pixel(3, 0), 4u);
    EXPECT_EQ(r.pixel(0, 1), 5u);
    EXPECT_EQ(r.pixel(3, 2), 12u);
    // Column 2 of row 1 lies at index 1 * 4 + 2 = 6.
    r.setPixel(2, 1, 99);
    EXPECT_EQ(r.pixels[6], 99u);
}

TEST(ZgLRectTest, AssignmentCopiesTheOthersPixelsExactly) {
    auto source = numbered(12);
    ZgLRect a(source.data(), 0, 3, 0, 2);   // 4 x 3
    ZgLRect b;
    ASSERT_TRUE(b.resize(0, 0, 5, 1));      // 12 pixels as 6 x 2: the buffer is reused
    uint32_t* buffer = b.pixels;
    b = a;
    EXPECT_EQ(b.pixels, buffer);
    EXPECT_EQ(b.width(), 4);
    EXPECT_EQ(b.height(), 3);
    EXPECT_EQ(std::vector<uint32_t>(b.pixels, b.pixels + 12), source);

    ZgLRect c;
    ASSERT_TRUE(c.resize(0, 0, 1, 1));      // 4 pixels: replaced
    c = a;
    EXPECT_EQ(std::vector<uint32_t>(c.pixels, c.pixels + 12), source);

    // Source and target are one object here; releasing the buffer before copying would lose the
    // pixels.
    const ZgLRect& itself = c;
    c = itself;   // unchanged
    EXPECT_EQ(c.pixel(3, 2), 12u);

    // An empty rectangle empties the target instead of copying from nothing.
    ZgLRect empty;
    c = empty;
    EXPECT_TRUE(c.isEmpty());
}

int allocations = 0;
int releases = 0;
// Starts non-null and is never dereferenced, so a null found here must have come from a call.
void* lastClient = reinterpret_cast<void*>(1);

// n counts pixels, not bytes, hence the multiplication; malloc pairs with the free in
// countingRelease.
uint32_t* countingAllocate(int64_t n, void* client) {
    ++allocations;
    lastClient = client;
    return static_cast<uint32_t*>(std::malloc(static_cast<size_t>(n) * sizeof(uint32_t)));
}

void countingRelease(uint32_t* pixels, void* client) {
    ++releases;
    lastClient = client;
    std::free(pixels);
}

uint32_t* failingAllocate(int64_t, void*) { return nullptr; }

TEST(ZgLRectTest, CopyUsesTheSameFunctionsWithoutClientData) {
    allocations = releases = 0;
    int owner = 0;
    {
        ZgLRect a;
        // The functions are set before the first resize, so that the buffer is released by the
        // partner of the function that allocated it.
        a.allocateFunction = countingAllocate;
        a.releaseFunction = countingRelease;
        a.clientData = &owner;
        ASSERT_TRUE(a.resize(0, 0, 2, 2));
        EXPECT_EQ(allocations, 1);
        EXPECT_EQ(lastClient, &owner);
        a.setPixel(1, 1, 7);
        ZgLRect copy(a);
        EXPECT_EQ(copy.allocateFunction, countingAllocate);
        EXPECT_EQ(copy.releaseFunction, countingRelease);
        EXPECT_EQ(copy.clientData, nullptr);
        EXPECT_EQ(allocations, 2);
        EXPECT_EQ(lastClient, nullptr);
        EXPECT_EQ(copy.pixel(1, 1), 7u);
    }
    // Leaving the block destroys both rectangles, and each gives back its own buffer once.
    EXPECT_EQ(releases, 2);
}

TEST(ZgLRectTest, FailedAllocationLeavesNoBuffer) {
    ZgLRect r;
    r.allocateFunction = failingAllocate;
    EXPECT_FALSE(r.resize(0, 0, 9, 9));
    EXPECT_TRUE(r.isEmpty());
    auto source = numbered(4);
    ZgLRect a(source.data(), 0, 1, 0, 1);
    // The empty result also shows that r keeps its own allocate function when assigned to.
    r = a;   // nothing copied into a buffer that is not there
    EXPECT_TRUE(r.isEmpty());
}

TEST(ZgLRectTest, ReplaceKeyedTouchesOnlyTheOverlap) {
    // 4 x 3, all key pixels but one.
    std::vector<uint32_t> keyed(12, 0xdead);
    keyed[5] = 1;   // (1, 1)
    ZgLRect r(keyed.data(), 0, 3, 0, 2);
    auto smaller = numbered(4, 100);   // 2 x 2
    ZgLRect other(smaller.data(), 0, 1, 0, 1);
    // Rows differ in length: 102 is at index 2 in the smaller rectangle but lands at index 4 here.
    // The 103 meant for (1, 1) is dropped.
    r.replaceKeyed(other, 0xdead);
    EXPECT_EQ(r.pixel(0, 0), 100u);
    EXPECT_EQ(r.pixel(1, 0), 101u);
    EXPECT_EQ(r.pixel(0, 1), 102u);
    EXPECT_EQ(r.pixel(1, 1), 1u);        // not the key: kept
    EXPECT_EQ(r.pixel(2, 0), 0xdeadu);   // outside the other's columns
    EXPECT_EQ(r.pixel(0, 2), 0xdeadu);   // outside its rows
}

}  // namespace
