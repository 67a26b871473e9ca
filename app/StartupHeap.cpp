#include "app/StartupHeap.h"

#include "base/ZtBlockPool.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {

// The block pool's two chunks prepareStartupHeap reserves (the widgets
// take the first, the first model the second), faulted in by the thread
// below.
struct MemoryRange {
    uintptr_t start = 0;
    size_t size = 0;
};
MemoryRange poolRanges[2];

// The heap made ready: taken in pieces that the thread writes and then
// hands back one by one, so that the main thread's allocations land on
// written pages from the first piece on.
constexpr size_t kHeapPiece = size_t(1) << 20;
constexpr int kHeapPieces = 24;
void* heapPieces[kHeapPieces];

// Makes the piece's pages present and written, then frees it. Some
// hypervisors back a guest's page only at its first write: the kernel's
// populate call maps pages that then fault once more, in the host, when
// the program first writes them (about 3 ms per MB on such a machine,
// against 0.1 ms for written pages). The populate call does the kernel's
// part of the faults in one go, a store per page the host's.
void prepareHeapPiece(void* piece) {
    const uintptr_t page = 4096;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(piece) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(piece) + kHeapPiece) & ~(page - 1);
#ifdef MADV_POPULATE_WRITE
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#endif
    for (uintptr_t p = start; p < end; p += page)
        *reinterpret_cast<volatile char*>(p) = 0;
    std::free(piece);
}

void populatePoolChunk(const MemoryRange& r) {
#ifdef MADV_POPULATE_WRITE
    if (r.size)
        ::madvise(reinterpret_cast<void*>(r.start), r.size, MADV_POPULATE_WRITE);
#endif
}

void* populateRanges(void*) {
    populatePoolChunk(poolRanges[0]);
    for (void*& piece : heapPieces) {
        if (piece)
            prepareHeapPiece(piece);
        piece = nullptr;
    }
    populatePoolChunk(poolRanges[1]);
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
    for (void*& piece : heapPieces)
        piece = std::malloc(kHeapPiece);
    poolRanges[0] = poolChunk();
    poolRanges[1] = poolChunk();
    // The thread takes no signals: the program's handlers run on its main
    // thread as before.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, populateRanges, nullptr) == 0) {
        pthread_detach(thread);
    } else {
        for (void*& piece : heapPieces) {
            std::free(piece);
            piece = nullptr;
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}
