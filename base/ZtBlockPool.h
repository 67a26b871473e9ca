// Storage for the many small objects a large model is made of (a
// million-vertex model has about a million polygons): blocks carved one
// after the other from chunks of 2 MB, and a list of freed blocks per size
// to serve the next block of that size. Against one heap block per object
// this saves the allocator's header per block and, above all, the page
// faults of memory touched one 4 KB page at a time: a chunk asks the
// kernel for transparent huge pages and for its pages at once. Freed
// blocks serve later objects; a chunk all of whose blocks are free goes
// back to the kernel only when asked (releaseEmptyChunks), e.g. after a
// read that was refused for memory.
//
// Blocks up to kMaxBlock bytes come from chunks; larger ones, and every
// block while the pool is off, from the heap (malloc, refused as operator
// new refuses: the new-handler, then std::bad_alloc). release()
// takes a block from either source (it looks its address up among the
// chunks), so turning the pool off or on never strands a block.
//
// Not thread-safe: the model library runs on the program's one thread.
// Under AddressSanitizer free and unused bytes of the chunks are poisoned,
// so a use after release is still reported; the pool is off by default
// under AddressSanitizer and valgrind, so that their leak checks see every
// object, and the tests turn it on where they exercise it.
#pragma once

#include <cstddef>

class ZtBlockPool {
public:
    static constexpr size_t kMaxBlock = 512;
    static constexpr size_t kChunk = size_t(2) << 20;
    static constexpr size_t kAlignment = 8;

    // A block of at least `size` bytes, 8-byte aligned (sizes are rounded
    // up to a multiple of 8: a 152-byte polygon takes 152 bytes, where the
    // heap takes 160), so only for objects whose alignment is at most 8;
    // throws std::bad_alloc as operator new does.
    static void* allocate(size_t size);
    // Gives back a block that allocate(size) returned (the same size).
    static void release(void* block, size_t size);

    // Whether new blocks come from chunks.
    static bool enabled();
    static void setEnabled(bool on);
    // Whether the block lies in one of the pool's chunks.
    static bool owns(const void* block);
    // Bytes of chunks taken from the kernel so far.
    static size_t chunkBytes();

    // Maps a chunk for blocks to come (after any reserved before it)
    // without asking for its pages, and returns it, so that its pages can
    // be faulted in elsewhere, e.g. by a start-up thread with
    // MADV_POPULATE_WRITE, while this thread goes on; a page not in yet
    // comes when it is touched, as without it. Null while the pool is off
    // or when the kernel gives no memory for it.
    static char* reserveChunk();
    // Unmaps the chunks reserved and not yet used, for a program whose
    // reason to reserve them went.
    static void releaseReserved();
    // Bytes of the chunks reserved and not yet used: mapped, and free for
    // the blocks to come.
    static size_t reservedBytes();
    // The bytes of the chunks reserved and not yet used whose pages are
    // not in memory yet: blocks to come take them without a new mapping.
    static size_t reservedBytesNotResident();
    // Unmaps the chunks whose every block is free, taking their blocks off
    // the freed lists: memory that a model let go goes back to the system.
    // It walks the freed blocks, so it is for after a large model went,
    // not for every release.
    static void releaseEmptyChunks();
};
