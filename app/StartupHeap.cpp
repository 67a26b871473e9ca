#include "app/StartupHeap.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtBlockPool.h"
#include "bodymap/ZaMapping.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#if defined(__SANITIZE_ADDRESS__)
#define STARTUP_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STARTUP_HEAP_ASAN 1
#endif
#endif

namespace {

// Whether memory handed back to the allocator serves the program's next
// allocations. Under AddressSanitizer it waits in the sanitizer's
// quarantine instead: memory made ready for a document would only be
// counted as taken, and is not made ready.
#ifdef STARTUP_HEAP_ASAN
constexpr bool kFreedMemoryServes = false;
#else
constexpr bool kFreedMemoryServes = true;
#endif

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
// The heap below the pieces handed back at once when memory is made ready
// for a document (see prepareStartupHeap).
constexpr size_t kDocumentLead = size_t(8) << 20;
void* heapPieces[kMostPieces];
size_t heapPieceCount = 0;

// The heap's trim threshold: start-up's own, to which it goes back once
// the document is read.
constexpr size_t kStartupTrimThreshold = size_t(64) << 20;

// Asked of the thread once the document it makes memory ready for is read;
// set by the thread once it has handed back every piece.
std::atomic<bool> stopRequested{false};
std::atomic<bool> threadDone{true};
// The pieces the thread has not handed back yet: memory the program holds
// ready for its allocations (ZtSetHeldReadyMemory), as the heap's free
// memory once they are handed back.
std::atomic<size_t> piecesHeld{0};

uint64_t heldReadyBytes() { return piecesHeld.load(std::memory_order_relaxed) * kHeapPiece; }

void handBack(void* piece) {
    std::free(piece);
    piecesHeld.fetch_sub(1, std::memory_order_relaxed);
}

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
    handBack(piece);
}

void populatePoolChunk(const MemoryRange& r) {
#ifdef MADV_POPULATE_WRITE
    if (r.size)
        ::madvise(reinterpret_cast<void*>(r.start), r.size, MADV_POPULATE_WRITE);
#endif
}

// Start-up's memory first (the widgets' chunk, the start-up heap, the first
// model's chunk), then a document's: heap pieces and pool chunks in the
// proportion the document takes them. Asked to stop, it frees the pieces
// left without writing them.
void* populateRanges(void*) {
    const size_t chunks = poolRangeCount, pieces = heapPieceCount;
    size_t chunk = 0, piece = 0;
    const auto stopped = [] { return stopRequested.load(std::memory_order_relaxed); };
    if (chunk < chunks)
        populatePoolChunk(poolRanges[chunk++]);
    for (; piece < kStartupPieces && piece < pieces; ++piece)
        prepareHeapPiece(heapPieces[piece]);
    if (chunk < chunks)
        populatePoolChunk(poolRanges[chunk++]);
    while ((chunk < chunks || piece < pieces) && !stopped()) {
        // The one whose share is further behind goes next.
        if (piece >= pieces || (chunk < chunks && chunk * pieces < piece * chunks))
            populatePoolChunk(poolRanges[chunk++]);
        else
            prepareHeapPiece(heapPieces[piece++]);
    }
    for (; piece < pieces; ++piece)
        handBack(heapPieces[piece]);
    for (size_t i = 0; i < pieces; ++i)
        heapPieces[i] = nullptr;
    threadDone.store(true, std::memory_order_release);
    return nullptr;
}

MemoryRange poolChunk() {
    char* chunk = ZtBlockPool::reserveChunk();
    return chunk ? MemoryRange{reinterpret_cast<uintptr_t>(chunk), ZtBlockPool::kChunk}
                 : MemoryRange{};
}

}  // namespace

StartupDocumentShare startupDocumentShare(size_t documentBytes, uint64_t available,
                                          uint64_t groupRoom) {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    const size_t machine =
        pages > 0 && pageSize > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(pageSize) : 0;
    if (static_cast<double>(documentBytes) * (1 + ZaMappingTextBuiltPerByte) >
        static_cast<double>(available))
        return {};
    // Nothing where a memory group's limit holds the editor to less than
    // the machine's memory (see the header).
    if (groupRoom < machine)
        return {};
    const uint64_t most =
        std::min<uint64_t>(std::min(kMostForDocument, machine / 4), available / 2);
    const size_t bytes = std::min<uint64_t>(
        documentBytes, most / (kPoolBytesPerDocumentByte + kHeapBytesPerDocumentByte));
    return {bytes * kHeapBytesPerDocumentByte, bytes * kPoolBytesPerDocumentByte};
}

void prepareStartupHeap(size_t documentBytes) {
    // Nothing where freed memory does not serve the program.
    StartupDocumentShare share;
    if (documentBytes && kFreedMemoryServes)
        share = startupDocumentShare(documentBytes, ZtAvailableMemory(), ZtControlGroupRoom());
    const size_t wantedPieces = kStartupPieces + share.heapBytes / kHeapPiece;
    const size_t wantedChunks = 2 + share.poolBytes / ZtBlockPool::kChunk;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Memory the system refuses is not made ready: the program takes it
    // when it needs it, as without this. The chunks come first, so that
    // the pool's lists of them lie below the heap's pieces.
    size_t chunks = 0;
    while (chunks < wantedChunks && (poolRanges[chunks] = poolChunk()).size)
        ++chunks;
    poolRangeCount = chunks;
    // The heap's pieces lie at its top, and once handed back they are its
    // free top, which goes back to the system, addresses and all, when the
    // document is read; a block the program took above them would keep
    // them. The program's allocations until the thread hands back its
    // first pieces come from a lead below them, handed back at once.
    void* lead = wantedPieces > kStartupPieces ? std::malloc(kDocumentLead) : nullptr;
    size_t pieces = 0;
    while (pieces < wantedPieces && (heapPieces[pieces] = std::malloc(kHeapPiece)))
        ++pieces;
    heapPieceCount = pieces;
    std::free(lead);
    // Freed memory up to 64 MB stays, and besides it the heap made ready
    // for a document: returned at once, it would be faulted in again as the
    // document is built.
    mallopt(M_TRIM_THRESHOLD,
            static_cast<int>(kStartupTrimThreshold +
                             (pieces > kStartupPieces ? pieces - kStartupPieces : 0) * kHeapPiece));
    // The thread takes no signals: the program's handlers run on its main
    // thread as before.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    stopRequested.store(false);
    threadDone.store(false);
    piecesHeld.store(pieces);
    ZtSetHeldReadyMemory(heldReadyBytes);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, populateRanges, nullptr) == 0) {
        // Named, so that what the program does at start can be told apart
        // (a tool that lists the threads, a test that waits for its end).
        pthread_setname_np(thread, kStartupHeapThreadName);
        pthread_detach(thread);
    } else {
        for (size_t i = 0; i < pieces; ++i) {
            handBack(heapPieces[i]);
            heapPieces[i] = nullptr;
        }
        threadDone.store(true);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void releaseDocumentHeap() {
    stopRequested.store(true, std::memory_order_relaxed);
    while (!threadDone.load(std::memory_order_acquire)) {
        const struct timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kStartupTrimThreshold));
    malloc_trim(0);
    ZtBlockPool::releaseReserved();
}
