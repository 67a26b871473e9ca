// The start-up heap: the memory its thread takes to write is all handed
// back to the program and the thread ends (under ASan, a write after a
// piece went back or a piece freed twice is reported by the run itself),
// also with the memory made ready for a document opened at start, which
// the check that judges the document counts as available and which goes
// back once the document is read.
#include "app/StartupHeap.h"

#include "app/StartupMemory.h"
#include "base/ZtAvailableMemory.h"
#include "base/ZtBlockPool.h"
#include "base/ZtErrorState.h"
#include "bodymap/ZaMapping.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define STARTUP_HEAP_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STARTUP_HEAP_TEST_ASAN 1
#endif
#endif

#ifdef STARTUP_HEAP_TEST_ASAN
// The sanitizer runtime's count (GCC ships no header declaring it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#include <valgrind/valgrind.h>
#endif

namespace {

// The bytes the program holds in allocated blocks now.
size_t allocatedBytes() {
#ifdef STARTUP_HEAP_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The threads of the process now (its entries in /proc/self/task).
int threadCount() {
    int n = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            n += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return n;
}

// Waits until the thread has handed back all but 1 MB of what the program
// held before and has ended; false when it has not within 60 s (a loaded
// machine may take long). A thread still running when the program ends
// would take its stack with it unreleased.
bool handedBack(size_t before, int threadsBefore) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto done = [&] {
        return allocatedBytes() <= before + (size_t(1) << 20) && threadCount() <= threadsBefore;
    };
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

TEST(StartupHeap, ItsThreadHandsEveryPieceBackAndTheHeapServesTheProgram) {
    const size_t before = allocatedBytes();
    const int threadsBefore = threadCount();
    prepareStartupHeap();
    // The thread writes 24 MB and ends, a few tens of milliseconds.
    EXPECT_TRUE(handedBack(before, threadsBefore))
        << static_cast<long long>(allocatedBytes() - before) << " bytes held, " << threadCount() - threadsBefore
        << " threads more";

    // Memory taken afterwards is the program's to use whole.
    const size_t size = size_t(8) << 20;
    auto* block = static_cast<unsigned char*>(std::malloc(size));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xa5, size);
    EXPECT_EQ(block[0], 0xa5);
    EXPECT_EQ(block[size - 1], 0xa5);
    std::free(block);
}

// A DOF file of 4 MB named at start: 96 MB of heap and 64 MB of block pool
// are made ready besides start-up's, in a process of its own (the heap is
// made ready once a process).
TEST(StartupHeap, ADocumentsMemoryIsMadeReadyAndHandedBack) {
    const vtest::ChildResult child = vtest::runInChild([] {
        const size_t before = allocatedBytes();
        const int threadsBefore = threadCount();
        const size_t chunksBefore = ZtBlockPool::chunkBytes();
        prepareStartupHeap(size_t(4) << 20);
        if (!handedBack(before, threadsBefore))
            return 1;
        if (ZtBlockPool::enabled() &&
            ZtBlockPool::chunkBytes() < chunksBefore + (2 + 32) * ZtBlockPool::kChunk)
            return 2;
#ifndef STARTUP_HEAP_TEST_ASAN
        // Free in the heap for the program's next allocations: start-up's
        // 24 MB and the document's 96. Under valgrind, whose allocator
        // takes the place of the C library's, that heap holds nothing.
        if (!RUNNING_ON_VALGRIND && mallinfo2().fordblks < (size_t(24 + 96) << 20))
            return 3;
#endif
        return 0;
    });
    EXPECT_EQ(child.exitCode, 0) << child.output;
}

}  // namespace

namespace {

// The bytes the process has mapped for its data now (VmData).
size_t dataBytes() { return static_cast<size_t>(vtest::processStatusKb("VmData:")) << 10; }

}  // namespace

// The memory made ready for a document named at start took no account of
// the memory there was: under a limit its allocations failed unchecked and
// the thread wrote through the null they gave (the editor ended before any
// window), and a file far larger than the memory, which the reader refuses
// unread, got a gigabyte. In children whose address space leaves room in
// steps, start-up makes ready what the room allows and hands it all back;
// a file the memory cannot hold gets nothing made ready.
TEST(StartupHeap, TheMemoryMadeReadyIsBoundedByTheMemoryAvailable_ItAbortedAndTookAGigabyte) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "valgrind's own memory falls under the child's limit";
    for (const long roomMb : {16L, 64L, 160L, 400L}) {
        SCOPED_TRACE(std::to_string(roomMb) + " MB of room");
        const vtest::ChildResult child = vtest::runInChild([&] {
            if (!vtest::limitAddressSpace(roomMb * 1024))
                return 2;
            const size_t before = allocatedBytes();
            const int threadsBefore = threadCount();
            // 64 MB of file: 2.5 GB at 40 bytes a byte, 1 GB at most.
            prepareStartupHeap(size_t(64) << 20);
            return handedBack(before, threadsBefore) ? 0 : 1;
        });
        EXPECT_EQ(child.signal, 0) << child.output;
        EXPECT_EQ(child.exitCode, 0) << child.output;
    }

    const vtest::ChildResult child = vtest::runInChild([] {
        const size_t before = dataBytes();
        // 40 GB: the reader refuses it before it reads it.
        prepareStartupHeap(size_t(40) << 30);
        const size_t grown = dataBytes() - before;
        std::printf("%zu MB more\n", grown >> 20);
        return grown < (size_t(128) << 20) ? 0 : 1;
    });
    EXPECT_EQ(child.exitCode, 0) << child.output;
}

// A document refused at start kept the memory made ready for it for the
// program's whole life: the heap kept its free gigabyte and the block pool
// its chunks. Once the document is refused, the thread stops and both go
// back.
TEST(StartupHeap, TheMemoryMadeReadyForARefusedDocumentGoesBack_ItWasKept) {
    const vtest::ChildResult child = vtest::runInChild([] {
        const size_t before = allocatedBytes();
        const size_t chunksBefore = ZtBlockPool::chunkBytes();
        const int threadsBefore = threadCount();
        prepareStartupHeap(size_t(16) << 20);
        releaseDocumentHeap();
        if (!handedBack(before, threadsBefore))
            return 1;
        // At most start-up's two chunks stay, and only those in use.
        if (ZtBlockPool::chunkBytes() > chunksBefore + 2 * ZtBlockPool::kChunk)
            return 2;
#ifndef STARTUP_HEAP_TEST_ASAN
        // The heap keeps no more free memory than start-up's own.
        if (!RUNNING_ON_VALGRIND && mallinfo2().fordblks > (size_t(64 + 8) << 20))
            return 3;
#endif
        return 0;
    });
    EXPECT_EQ(child.exitCode, 0) << child.output;
}

// The memory made ready for a document named at start counted as taken
// when the document was judged: under an address-space limit the check
// refused a file the limit left room for, for want of the very memory made
// ready for it; and once the document was read, a block the program took
// above the heap's pieces kept them mapped for the program's life. In a
// child whose address space leaves 400 MB, a file of 16 MB (272 MB to read,
// half the room made ready for it) passes the check, and once it is read
// the process maps little more than before (the thread's stack and its
// arena of the allocator).
TEST(StartupHeap, TheMemoryMadeReadyCountsForTheDocumentAndGoesOnceItIsRead_ItWasTakenAndKept) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "valgrind's own memory falls under the child's limit";
    const vtest::ChildResult child = vtest::runInChild([] {
        if (!vtest::limitAddressSpace(400 * 1024))
            return 2;
        const long before = vtest::processStatusKb("VmSize:");
        const size_t file = size_t(16) << 20;
        prepareStartupHeap(file);
        ZtErrorState es;
        if (!ZtCheckMemoryFor("document.dof", file, ZaMappingTextBuiltPerByte, es)) {
            std::printf("%s\n", vtest::messagesOf(es).c_str());
            return 1;
        }
        releaseDocumentHeap();
        const long grownKb = vtest::processStatusKb("VmSize:") - before;
        std::printf("%ld MB more mapped\n", grownKb >> 10);
        return grownKb < 120 * 1024 ? 0 : 3;
    });
    EXPECT_EQ(child.exitCode, 0) << child.output;
}

namespace {

constexpr uint64_t kMb = uint64_t(1) << 20;

// The machine's memory (what a group's limit is compared with).
uint64_t machineBytes() {
    return static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) *
           static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

// In a container's memory group the memory made ready for a document named
// at start took half of what the group left before the editor had started
// (32 MB for a DOF of 0.79 MB in a group of 72 MB, where the editor takes
// 57 MB to start): the thread faulted it in past the limit and the kernel
// ended the editor before its window came, and where it did not, the
// checks that judge the document counted it as taken and refused documents
// that File > Open DOF takes in the same group. Where a group's limit holds
// the editor to less than the machine's memory nothing is made ready for
// the document; with no group, or a group whose limit is past the
// machine's memory (version 1 writes "no limit" as a number near 2^63), a
// document gets its whole share.
TEST(StartupHeap, NothingIsMadeReadyForADocumentInAMemoryGroup_TheKernelEndedTheEditor) {
    const uint64_t machine = machineBytes();
    const uint64_t plenty = std::max(machine, uint64_t(8192) * kMb);
    for (const size_t file : {size_t(94) << 10, size_t(790) << 10, size_t(2900) << 10}) {
        SCOPED_TRACE(std::to_string(file >> 10) + " KB of file");
        for (const uint64_t room : {kStartupMemoryBytes, uint64_t(72) * kMb, uint64_t(160) * kMb,
                                    uint64_t(4096) * kMb, machine - kMb}) {
            // In a group the memory available is at most the group's room.
            const StartupDocumentShare share = startupDocumentShare(file, room, room);
            EXPECT_EQ(share.heapBytes + share.poolBytes, 0u) << (room >> 20) << " MB of room";
        }
        for (const uint64_t room :
             {machine, uint64_t(9223372036854771712u), uint64_t(UINT64_MAX)}) {
            const StartupDocumentShare share = startupDocumentShare(file, plenty, room);
            EXPECT_EQ(share.heapBytes, file * 24) << (room >> 20) << " MB of room";
            EXPECT_EQ(share.poolBytes, file * 16) << (room >> 20) << " MB of room";
        }
    }
}
