#include "base/ZtBlockPool.h"

#include "base/ZtAvailableMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZT_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZT_POOL_ASAN 1
#endif
#endif

#ifdef ZT_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define ZT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ZT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ZT_POISON(p, n) ((void)(p), (void)(n))
#define ZT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define ZT_ON_VALGRIND() (RUNNING_ON_VALGRIND != 0)
#else
#define ZT_ON_VALGRIND() false
#endif

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

constexpr size_t kGrain = ZtBlockPool::kAlignment;
constexpr size_t kClasses = ZtBlockPool::kMaxBlock / kGrain + 1;

// Storage for the pool's own lists, mapped apart from the heap. The lists
// grow while a large model is read, between the heap blocks the read
// takes; the C library gives a heap back to the kernel only from its top
// down, so a list left on the heap above them would keep the whole heap
// below it after the model went, hundreds of MB of address space counted
// as taken when the next file is checked against what is available.
template <class T>
struct MappedAllocator {
    using value_type = T;
    MappedAllocator() = default;
    template <class U>
    MappedAllocator(const MappedAllocator<U>&) {}
    T* allocate(size_t n) {
        void* m = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                       -1, 0);
        if (m == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(m);
    }
    void deallocate(T* p, size_t n) {
        // The addresses may serve any mapping next.
        ZT_UNPOISON(p, n * sizeof(T));
        munmap(p, n * sizeof(T));
    }
    template <class U>
    bool operator==(const MappedAllocator<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const MappedAllocator<U>&) const {
        return false;
    }
};
template <class T>
using MappedVector = std::vector<T, MappedAllocator<T>>;

struct Pool {
    Pool() {
#ifdef ZT_POOL_ASAN
        enabled = false;
#else
        enabled = !ZT_ON_VALGRIND();
#endif
    }
    bool enabled = true;
    char* next = nullptr;  // the unused rest of the newest chunk
    char* end = nullptr;
    MappedVector<char*> chunks;    // by address
    MappedVector<size_t> carved;   // bytes carved into blocks, per chunk of chunks
    MappedVector<char*> reserved;  // mapped ahead, in the order of use
    // The chunk of the last block owns() found in one: blocks are mostly
    // given back near the ones given back before them.
    uintptr_t lastOwner = 0;
    // Freed blocks by size class. Under AddressSanitizer they are listed
    // outside the blocks, so that a freed block stays poisoned whole;
    // otherwise each freed block holds the next one.
#ifdef ZT_POOL_ASAN
    MappedVector<void*> freed[kClasses];
#else
    void* freed[kClasses] = {};
#endif
};

// The freed-block list of a size class: take one (null when none) or add.
void* takeFreed(Pool& p, size_t cls) {
#ifdef ZT_POOL_ASAN
    if (p.freed[cls].empty())
        return nullptr;
    void* block = p.freed[cls].back();
    p.freed[cls].pop_back();
    return block;
#else
    void* block = p.freed[cls];
    if (block) {
        void* next = *static_cast<void**>(block);
        p.freed[cls] = next;
        // The next block of the class is asked for now, so that taking it
        // does not wait for memory the block's new owner will write anyway.
        if (next)
            __builtin_prefetch(next, 1);
    }
    return block;
#endif
}

void addFreed(Pool& p, size_t cls, void* block) {
#ifdef ZT_POOL_ASAN
    p.freed[cls].push_back(block);
#else
    *static_cast<void**>(block) = p.freed[cls];
    p.freed[cls] = block;
#endif
}

Pool& pool() {
    static Pool* p = new Pool;  // never destroyed: blocks may be freed at exit
    return *p;
}

// A chunk of kChunk bytes at a kChunk boundary, so that the kernel can back
// it with one huge page.
char* mapChunk() {
    const size_t size = ZtBlockPool::kChunk;
    void* m = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        throw std::bad_alloc();
    char* raw = static_cast<char*>(m);
    char* base =
        reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + size - 1) & ~(size - 1));
    if (base > raw)
        munmap(raw, static_cast<size_t>(base - raw));
    if (base + size < raw + 2 * size)
        munmap(base + size, static_cast<size_t>(raw + 2 * size - (base + size)));
    madvise(base, size, MADV_HUGEPAGE);
    ZT_POISON(base, size);
    return base;
}

size_t chunkIndex(const Pool& p, const char* chunk) {
    return static_cast<size_t>(std::lower_bound(p.chunks.begin(), p.chunks.end(), chunk) -
                               p.chunks.begin());
}

void addChunk(Pool& p, char* chunk) {
    const size_t at = chunkIndex(p, chunk);
    p.carved.insert(p.carved.begin() + static_cast<std::ptrdiff_t>(at), 0);
    p.chunks.insert(p.chunks.begin() + static_cast<std::ptrdiff_t>(at), chunk);
}

void removeChunk(Pool& p, char* chunk) {
    const auto at = static_cast<std::ptrdiff_t>(chunkIndex(p, chunk));
    p.chunks.erase(p.chunks.begin() + at);
    p.carved.erase(p.carved.begin() + at);
    if (p.lastOwner == reinterpret_cast<uintptr_t>(chunk))
        p.lastOwner = 0;
    // The addresses may serve any mapping next.
    ZT_UNPOISON(chunk, ZtBlockPool::kChunk);
    munmap(chunk, ZtBlockPool::kChunk);
}

// The chunk blocks are carved from now, and what was carved of it.
char* currentChunk(const Pool& p) { return p.end ? p.end - ZtBlockPool::kChunk : nullptr; }

// The chunk new blocks come from next: one reserved before, or a new one
// whose pages are asked for at once (kernels before 5.14 refuse that
// advice and fault them in as they are touched). What was carved of the
// chunk left is noted.
char* nextChunk(Pool& p) {
    if (char* const left = currentChunk(p))
        p.carved[chunkIndex(p, left)] = static_cast<size_t>(p.next - left);
    if (!p.reserved.empty()) {
        char* chunk = p.reserved.front();
        p.reserved.erase(p.reserved.begin());
        return chunk;
    }
    char* chunk = mapChunk();
    madvise(chunk, ZtBlockPool::kChunk, MADV_POPULATE_WRITE);
    try {
        addChunk(p, chunk);
    } catch (const std::bad_alloc&) {
        munmap(chunk, ZtBlockPool::kChunk);
        throw;
    }
    return chunk;
}

// A block from the C library's heap, refused as operator new refuses one:
// the new-handler is asked first, then std::bad_alloc is thrown.
// AddressSanitizer's operator new ends the program where memory is refused
// (its malloc gives null): with the pool off under it, a model read that
// meets its memory's end must still be a refusal.
void* heapBlock(size_t size) {
    for (;;) {
        if (void* block = std::malloc(size ? size : 1))
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* ZtBlockPool::allocate(size_t size) {
    Pool& p = pool();
    if (!p.enabled || size == 0 || size > kMaxBlock)
        return heapBlock(size);
    const size_t cls = (size + kGrain - 1) / kGrain;
    const size_t bytes = cls * kGrain;
    if (void* block = takeFreed(p, cls)) {
        ZT_UNPOISON(block, bytes);
        return block;
    }
    if (static_cast<size_t>(p.end - p.next) < bytes) {
        char* chunk = nextChunk(p);
        p.next = chunk;
        p.end = chunk + kChunk;
    }
    void* block = p.next;
    p.next += bytes;
    ZT_UNPOISON(block, bytes);
    return block;
}

void ZtBlockPool::release(void* block, size_t size) {
    if (!block)
        return;
    if (!owns(block)) {
        std::free(block);
        return;
    }
    const size_t cls = (size + kGrain - 1) / kGrain;
    ZT_POISON(block, cls * kGrain);
    addFreed(pool(), cls, block);
}

bool ZtBlockPool::owns(const void* block) {
    // Chunks start at kChunk boundaries (and leave the list only once no
    // block in them is in use): a block lies in one when the boundary below
    // it starts one.
    Pool& p = pool();
    const uintptr_t start = reinterpret_cast<uintptr_t>(block) & ~(uintptr_t(kChunk) - 1);
    if (start != 0 && start == p.lastOwner)
        return true;
    char* const chunk = reinterpret_cast<char*>(start);
    if (!std::binary_search(p.chunks.begin(), p.chunks.end(), chunk))
        return false;
    p.lastOwner = start;
    return true;
}

bool ZtBlockPool::enabled() { return pool().enabled; }
void ZtBlockPool::setEnabled(bool on) { pool().enabled = on; }
size_t ZtBlockPool::chunkBytes() { return pool().chunks.size() * kChunk; }

char* ZtBlockPool::reserveChunk() {
    Pool& p = pool();
    if (!p.enabled)
        return nullptr;
    // Taken at start-up, before anything could report a failure: without
    // the memory the pool maps its chunks when they are needed, as always.
    try {
        p.reserved.reserve(p.reserved.size() + 1);
        p.chunks.reserve(p.chunks.size() + 1);
        p.carved.reserve(p.carved.size() + 1);
        char* chunk = mapChunk();
        addChunk(p, chunk);
        p.reserved.push_back(chunk);
        return chunk;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ZtBlockPool::releaseReserved() {
    Pool& p = pool();
    for (char* chunk : p.reserved)
        removeChunk(p, chunk);
    p.reserved.clear();
}

size_t ZtBlockPool::reservedBytes() { return pool().reserved.size() * kChunk; }

size_t ZtBlockPool::reservedBytesNotResident() {
    size_t absent = 0;
    for (const char* chunk : pool().reserved)
        absent += static_cast<size_t>(ZtBytesNotResident(chunk, kChunk));
    return absent;
}

void ZtBlockPool::releaseEmptyChunks() {
    Pool& p = pool();
    if (char* const current = currentChunk(p))
        p.carved[chunkIndex(p, current)] = static_cast<size_t>(p.next - current);
    // The free bytes of each chunk, from the freed lists; a chunk is empty
    // when they are all it carved (a chunk reserved and not yet used carved
    // nothing, and stays).
    MappedVector<size_t> freeBytes;
    try {
        freeBytes.assign(p.chunks.size(), 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    size_t at = 0;
    const auto indexOf = [&](const void* block) {
        const char* chunk = reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(block) &
                                                          ~(uintptr_t(kChunk) - 1));
        if (p.chunks[at] != chunk)
            at = chunkIndex(p, chunk);
        return at;
    };
    const auto forEachFreed = [&](size_t cls, auto&& visit) {
#ifdef ZT_POOL_ASAN
        for (void* block : p.freed[cls])
            visit(block);
#else
        for (void* block = p.freed[cls]; block; block = *static_cast<void**>(block))
            visit(block);
#endif
    };
    for (size_t cls = 1; cls < kClasses; ++cls)
        forEachFreed(cls, [&](void* block) { freeBytes[indexOf(block)] += cls * kGrain; });
    bool any = false;
    for (size_t i = 0; i < p.chunks.size(); ++i) {
        const bool empty = p.carved[i] > 0 && freeBytes[i] == p.carved[i];
        freeBytes[i] = empty ? 1 : 0;  // from here on: whether the chunk goes
        any = any || empty;
    }
    if (!any)
        return;
    // The blocks of the chunks that go leave the lists, the others keep
    // their order.
    for (size_t cls = 1; cls < kClasses; ++cls) {
#ifdef ZT_POOL_ASAN
        MappedVector<void*>& list = p.freed[cls];
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](void* block) { return freeBytes[indexOf(block)] != 0; }),
                   list.end());
#else
        void** link = &p.freed[cls];
        while (void* block = *link) {
            if (freeBytes[indexOf(block)] != 0)
                *link = *static_cast<void**>(block);
            else
                link = static_cast<void**>(block);
        }
#endif
    }
    if (char* const current = currentChunk(p); current && freeBytes[chunkIndex(p, current)]) {
        p.next = nullptr;
        p.end = nullptr;
    }
    for (size_t i = p.chunks.size(); i-- > 0;)
        if (freeBytes[i] != 0)
            removeChunk(p, p.chunks[i]);
}
