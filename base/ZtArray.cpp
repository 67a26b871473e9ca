#include "base/ZtArray.h"

#include "base/ZtMemoryRefusal.h"

#include <sys/mman.h>

#include <cstdint>

void ZtArrayAllocFailure(long long count, long long bytes) { ZtMemoryRefused(count, bytes); }

void ZtArrayAdviseHugePages(void* p, size_t bytes) {
    // The pages of the storage, whole: a huge page the storage shares with
    // the allocator's header or a neighbour is used where the mapping
    // holds all of it.
    const uintptr_t page = 4096;
    const uintptr_t start = reinterpret_cast<uintptr_t>(p) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes + page - 1) & ~(page - 1);
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
