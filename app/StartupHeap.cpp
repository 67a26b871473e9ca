#include "app/StartupHeap.h"

#include "base/ZtBlockPool.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The memory a DOF document takes when the editor opens it, in bytes a
// byte of its file, measured for documents of 50,000 body maps: its tree
// items and list nodes in the block pool, the rest (row texts, the rows,
// the document itself) on the heap.
constexpr size_t kPoolBytesPerDocumentByte = 16;
constexpr size_t kHeapBytesPerDocumentByte = 24;
// At most this much, and at most a quarter of the machine's memory, is
// made ready for a document.
constexpr size_t kMostForDocument = size_t(1) << 30;

// The block pool's chunks prepareStartupHeap reserves (the widgets take the
// first, the first model the second, a document opened at start the
// others), faulted in by the thread below.
struct MemoryRange {
    uintptr_t start = 0;
    size_t size = 0;
};
constexpr size_t kMostChunks = 2 + kMostForDocument / ZtBlockPool::kChunk;
MemoryRange poolRanges[kMostChunks];
size_t poolRangeCount = 0;

// The heap made ready: taken in pieces that the thread writes and then
// hands back one by one, so that the main thread's allocations land on
// written pages from the first piece on. The first kStartupPieces are
// start-up's, the others a document's.
constexpr size_t kHeapPiece = size_t(1) << 20;
constexpr size_t kStartupPieces = 24;
constexpr size_t kMostPieces = kStartupPieces + kMostForDocument / kHeapPiece;
void* heapPieces[kMostPieces];
size_t heapPieceCount = 0;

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

// Start-up's memory first (the widgets' chunk, the start-up heap, the first
// model's chunk), then a document's: heap pieces and pool chunks in the
// proportion the document takes them.
void* populateRanges(void*) {
    const size_t chunks = poolRangeCount, pieces = heapPieceCount;
    size_t chunk = 0, piece = 0;
    if (chunk < chunks)
        populatePoolChunk(poolRanges[chunk++]);
    for (; piece < kStartupPieces && piece < pieces; ++piece)
        prepareHeapPiece(heapPieces[piece]);
    if (chunk < chunks)
        populatePoolChunk(poolRanges[chunk++]);
    while (chunk < chunks || piece < pieces) {
        // The one whose share is further behind goes next.
        if (piece >= pieces || (chunk < chunks && chunk * pieces < piece * chunks))
            populatePoolChunk(poolRanges[chunk++]);
        else
            prepareHeapPiece(heapPieces[piece++]);
    }
    for (size_t i = 0; i < pieces; ++i)
        heapPieces[i] = nullptr;
    return nullptr;
}

MemoryRange poolChunk() {
    char* chunk = ZtBlockPool::reserveChunk();
    return chunk ? MemoryRange{reinterpret_cast<uintptr_t>(chunk), ZtBlockPool::kChunk}
                 : MemoryRange{};
}

// What a document of that many bytes takes, within the limits above.
size_t documentShare(size_t documentBytes, size_t bytesPerByte) {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    const size_t machine =
        pages > 0 && pageSize > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(pageSize) : 0;
    const size_t most = std::min(kMostForDocument, machine / 4);
    return std::min(documentBytes, most / (kPoolBytesPerDocumentByte + kHeapBytesPerDocumentByte)) *
           bytesPerByte;
}

}  // namespace

void prepareStartupHeap(size_t documentBytes) {
    const size_t pieces =
        kStartupPieces + documentShare(documentBytes, kHeapBytesPerDocumentByte) / kHeapPiece;
    const size_t chunks =
        2 + documentShare(documentBytes, kPoolBytesPerDocumentByte) / ZtBlockPool::kChunk;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Freed memory up to 64 MB stays, and besides it the heap made ready
    // for a document: returned at once, it would be faulted in again as the
    // document is built.
    mallopt(M_TRIM_THRESHOLD,
            static_cast<int>((size_t(64) << 20) + (pieces - kStartupPieces) * kHeapPiece));
    heapPieceCount = pieces;
    for (size_t i = 0; i < pieces; ++i)
        heapPieces[i] = std::malloc(kHeapPiece);
    poolRangeCount = chunks;
    for (size_t i = 0; i < chunks; ++i)
        poolRanges[i] = poolChunk();
    // The thread takes no signals: the program's handlers run on its main
    // thread as before.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, populateRanges, nullptr) == 0) {
        pthread_detach(thread);
    } else {
        for (size_t i = 0; i < pieces; ++i) {
            std::free(heapPieces[i]);
            heapPieces[i] = nullptr;
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}
