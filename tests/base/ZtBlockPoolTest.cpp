// The block pool: blocks of every small size from chunks, distinct and
// aligned, freed blocks served again by size, large blocks and blocks made
// while the pool is off from the heap, and release() taking each kind back
// whatever the pool's state is then.
#include "base/ZtBlockPool.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The pool on for one test, as it was afterwards.
class ZtBlockPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        wasEnabled_ = ZtBlockPool::enabled();
        ZtBlockPool::setEnabled(true);
    }
    void TearDown() override { ZtBlockPool::setEnabled(wasEnabled_); }

private:
    bool wasEnabled_ = false;
};

}  // namespace

TEST_F(ZtBlockPoolTest, SmallBlocksComeFromChunksDistinctAlignedAndWhole) {
    // Every size up to the largest pooled one, twice, each block filled with
    // its own byte: a block that overlapped another or was shorter than
    // asked would spoil a neighbour's bytes.
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    for (int round = 0; round < 2; ++round)
        for (size_t size = 1; size <= ZtBlockPool::kMaxBlock; ++size) {
            auto* b = static_cast<unsigned char*>(ZtBlockPool::allocate(size));
            EXPECT_TRUE(ZtBlockPool::owns(b)) << size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % ZtBlockPool::kAlignment, 0u) << size;
            std::memset(b, static_cast<int>(blocks.size() & 0xff), size);
            blocks.emplace_back(b, size);
        }
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto [b, size] = blocks[i];
        EXPECT_TRUE(std::all_of(b, b + size, [i](unsigned char c) { return c == (i & 0xff); }))
            << "block " << i << " of " << size << " bytes";
    }
    for (const auto& [b, size] : blocks)
        ZtBlockPool::release(b, size);
}

TEST_F(ZtBlockPoolTest, FreedBlocksServeTheirSizeClassAgain) {
    // 152 and 160 bytes are classes apart (sizes are rounded up to 8); a
    // freed block comes back for any size of its class and for no other.
    void* a = ZtBlockPool::allocate(152);
    void* b = ZtBlockPool::allocate(160);
    ZtBlockPool::release(a, 152);
    ZtBlockPool::release(b, 160);
    EXPECT_EQ(ZtBlockPool::allocate(150), a);
    EXPECT_EQ(ZtBlockPool::allocate(160), b);
    void* c = ZtBlockPool::allocate(152);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    ZtBlockPool::release(a, 150);
    ZtBlockPool::release(b, 160);
    ZtBlockPool::release(c, 152);

    // Blocks enough for several chunks; once freed they serve the same
    // number again without a new chunk.
    const size_t n = 3 * ZtBlockPool::kChunk / 184;
    std::vector<void*> many(n);
    for (void*& p : many)
        p = ZtBlockPool::allocate(184);
    const size_t chunkBytes = ZtBlockPool::chunkBytes();
    EXPECT_GE(chunkBytes, 3 * ZtBlockPool::kChunk);
    for (void* p : many)
        ZtBlockPool::release(p, 184);
    for (void*& p : many)
        p = ZtBlockPool::allocate(184);
    EXPECT_EQ(ZtBlockPool::chunkBytes(), chunkBytes);
    for (void* p : many)
        ZtBlockPool::release(p, 184);
}

TEST_F(ZtBlockPoolTest, HeapBlocksAndSwitchingThePoolOffOrOn) {
    // Larger than pooled, or made while the pool is off: a heap block, which
    // release() gives back to the heap (under AddressSanitizer a heap block
    // put in a free list, or a chunk block given to the heap, is reported).
    void* large = ZtBlockPool::allocate(ZtBlockPool::kMaxBlock + 1);
    EXPECT_FALSE(ZtBlockPool::owns(large));
    void* pooled = ZtBlockPool::allocate(64);
    ZtBlockPool::setEnabled(false);
    void* fromHeap = ZtBlockPool::allocate(64);
    EXPECT_FALSE(ZtBlockPool::owns(fromHeap));
    EXPECT_TRUE(ZtBlockPool::owns(pooled));
    ZtBlockPool::release(pooled, 64);  // still a pool block
    ZtBlockPool::setEnabled(true);
    ZtBlockPool::release(fromHeap, 64);  // still a heap block
    ZtBlockPool::release(large, ZtBlockPool::kMaxBlock + 1);
    ZtBlockPool::release(nullptr, 64);
    EXPECT_EQ(ZtBlockPool::allocate(64), pooled);
    ZtBlockPool::release(pooled, 64);
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(ZtBlockPoolTest, AReadOfAFreedBlockIsReported) {
    auto* block = static_cast<volatile char*>(ZtBlockPool::allocate(152));
    block[151] = 1;
    ZtBlockPool::release(const_cast<char*>(block), 152);
    EXPECT_DEATH((void)block[0], "use-after-poison");
}
#endif

TEST_F(ZtBlockPoolTest, ReservedChunksServeTheNextBlocksInTheirOrder) {
    // Blocks of a size no other test keeps freed, so that each one comes
    // from the rest of the current chunk until the reserved ones take over.
    const size_t size = ZtBlockPool::kMaxBlock - 8;
    const size_t before = ZtBlockPool::chunkBytes();
    char* first = ZtBlockPool::reserveChunk();
    char* second = ZtBlockPool::reserveChunk();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ZtBlockPool::chunkBytes(), before + 2 * ZtBlockPool::kChunk);
    EXPECT_TRUE(ZtBlockPool::owns(first));
    EXPECT_TRUE(ZtBlockPool::owns(second + ZtBlockPool::kChunk - 1));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % ZtBlockPool::kChunk, 0u);

    std::vector<char*> blocks;
    auto inChunk = [](const char* b, const char* chunk) {
        return b >= chunk && b < chunk + ZtBlockPool::kChunk;
    };
    // Freed blocks of the size first, the rest of the current chunk, the
    // whole first reserved one, then the second: well under three chunks.
    const size_t perChunk = ZtBlockPool::kChunk / size;
    while (blocks.size() < 3 * perChunk && (blocks.empty() || !inChunk(blocks.back(), second))) {
        blocks.push_back(static_cast<char*>(ZtBlockPool::allocate(size)));
        std::memset(blocks.back(), 0x5a, size);  // the reserved pages are writable
    }
    ASSERT_TRUE(inChunk(blocks.back(), second)) << "the second reserved chunk was never used";
    const auto firstInReserved = std::find_if(blocks.begin(), blocks.end(),
                                              [&](const char* b) { return inChunk(b, first); });
    ASSERT_NE(firstInReserved, blocks.end());
    EXPECT_EQ(*firstInReserved, first);
    EXPECT_EQ(blocks.back(), second);
    // No new chunk was mapped on the way.
    EXPECT_EQ(ZtBlockPool::chunkBytes(), before + 2 * ZtBlockPool::kChunk);
    for (char* b : blocks)
        ZtBlockPool::release(b, size);

    ZtBlockPool::setEnabled(false);
    EXPECT_EQ(ZtBlockPool::reserveChunk(), nullptr);
}

TEST_F(ZtBlockPoolTest, AChunkTheKernelRefusesIsNoReservation) {
    // In a child whose address space is nearly full: the reservation that
    // start-up asks for must come back empty, not end the program.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ZtBlockPool::reserveChunk();  // the pool's own bookkeeping first
        if (!vtest::limitAddressSpace(1024))
            _exit(2);
        _exit(ZtBlockPool::reserveChunk() == nullptr ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Chunks whose blocks were all freed stayed mapped for the life of the
// program: a model built and let go (a read refused for memory) kept all it
// had taken. releaseEmptyChunks gives them back and takes their blocks off
// the freed lists, so that the blocks served next all lie in chunks still
// mapped (a listed block of a chunk gone would be written to and crash).
TEST_F(ZtBlockPoolTest, ChunksWhoseBlocksAreAllFreeGoBackToTheKernel) {
    ZtBlockPool::releaseEmptyChunks();
    const size_t before = ZtBlockPool::chunkBytes();
    // Mixed sizes over several chunks; one block kept in a chunk in the
    // middle.
    const size_t sizes[] = {24, 40, 152, 504};
    std::vector<std::pair<char*, size_t>> blocks;
    while (ZtBlockPool::chunkBytes() < before + 6 * ZtBlockPool::kChunk) {
        const size_t size = sizes[blocks.size() % 4];
        blocks.emplace_back(static_cast<char*>(ZtBlockPool::allocate(size)), size);
        std::memset(blocks.back().first, 0x33, size);
    }
    std::vector<char*> chunks;
    for (const auto& b : blocks) {
        char* chunk = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(b.first) &
                                              ~(uintptr_t(ZtBlockPool::kChunk) - 1));
        if (std::find(chunks.begin(), chunks.end(), chunk) == chunks.end())
            chunks.push_back(chunk);
    }
    ASSERT_GE(chunks.size(), 5u);
    const size_t keptAt = blocks.size() / 2;
    const auto kept = blocks[keptAt];
    std::memcpy(kept.first, "kept", 5);
    for (size_t i = 0; i < blocks.size(); ++i)
        if (i != keptAt)
            ZtBlockPool::release(blocks[i].first, blocks[i].second);

    ZtBlockPool::releaseEmptyChunks();
    EXPECT_TRUE(ZtBlockPool::owns(kept.first));
    EXPECT_STREQ(kept.first, "kept");
    EXPECT_LE(ZtBlockPool::chunkBytes(), before + ZtBlockPool::kChunk)
        << "only the chunk of the block kept may stay";
    const char* keptChunk = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(kept.first) &
                                                    ~(uintptr_t(ZtBlockPool::kChunk) - 1));
    for (char* chunk : chunks) {
        if (chunk != keptChunk) {
            EXPECT_FALSE(ZtBlockPool::owns(chunk));
        }
    }

    // The same blocks again: every one writable, none given twice.
    std::vector<std::pair<char*, size_t>> again;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const size_t size = sizes[i % 4];
        again.emplace_back(static_cast<char*>(ZtBlockPool::allocate(size)), size);
        std::memset(again.back().first, 0x44, size);
    }
    std::vector<char*> starts;
    for (const auto& b : again)
        starts.push_back(b.first);
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(std::adjacent_find(starts.begin(), starts.end()), starts.end());
    EXPECT_STREQ(kept.first, "kept");
    for (const auto& b : again)
        ZtBlockPool::release(b.first, b.second);
    ZtBlockPool::release(kept.first, kept.second);
    ZtBlockPool::releaseEmptyChunks();
    EXPECT_LE(ZtBlockPool::chunkBytes(), before);
}
