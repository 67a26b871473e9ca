#include "app/StartupHeap.h"

#include "base/ZtBlockPool.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {

// The ranges prepareStartupHeap has faulted in by the thread below, in
// order: the block pool's first chunk (the widgets take it), the heap, the
// pool's second chunk (the first model takes it).
struct MemoryRange {
    uintptr_t start = 0;
    size_t size = 0;
};
MemoryRange preparedRanges[3];

void* populateRanges(void*) {
#ifdef MADV_POPULATE_WRITE
    for (const MemoryRange& r : preparedRanges)
        if (r.size)
            ::madvise(reinterpret_cast<void*>(r.start), r.size, MADV_POPULATE_WRITE);
#endif
    return nullptr;
}

MemoryRange poolChunk() {
    char* chunk = ZtBlockPool::reserveChunk();
    return chunk ? MemoryRange{reinterpret_cast<uintptr_t>(chunk), ZtBlockPool::kChunk}
                 : MemoryRange{};
}

}  // namespace

void prepareStartupHeap() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    const size_t size = size_t(24) << 20;
    void* block = std::malloc(size);
    if (!block)
        return;
    const uintptr_t page = 4096;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    preparedRanges[1] = MemoryRange{start, size - 2 * page};
    std::free(block);
    preparedRanges[0] = poolChunk();
    preparedRanges[2] = poolChunk();
    // The thread takes no signals: the program's handlers run on its main
    // thread as before.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, populateRanges, nullptr) == 0)
        pthread_detach(thread);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}
