// Memory refused while a file is read: the read is refused with a message
// naming the file, the program goes on, and the read is held to the memory
// available, the control group's limit counted. Each case that must see
// memory refused runs in a child whose address space leaves little room
// (the sanitizers' allocator gives null then: allocator_may_return_null).
#include "base/ZtMemoryRefusal.h"

#include "base/ZtArray.h"
#include "base/ZtAvailableMemory.h"
#include "base/ZtBlockPool.h"
#include "base/ZtErrorState.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/MemoryGroup.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define MEMORY_TEST_ON_VALGRIND() (RUNNING_ON_VALGRIND != 0)
#else
#define MEMORY_TEST_ON_VALGRIND() false
#endif

namespace {

using vtest::messagesOf;

constexpr size_t kMB = size_t(1) << 20;

// Keeps the compiler from dropping an allocation whose memory is not read.
void keep(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

// Memory the project's containers and the standard ones may ask for while
// a file is read, each far beyond the room the children below leave.
struct Grower {
    const char* what;
    bool throughNew;  // refused as std::bad_alloc from operator new
    void (*grow)();
};
const Grower kGrowers[] = {
    {"an array", false,
     [] {
         ZtDArray<char> bytes;
         bytes.setSize(static_cast<int>(512 * kMB));
         keep(bytes.items);
     }},
    {"a standard vector", true,
     [] {
         std::vector<char> bytes(512 * kMB);
         keep(bytes.data());
     }},
    {"a string", true,
     [] {
         std::string text(512 * kMB, 'x');
         keep(text.data());
     }},
};

}  // namespace

// Memory refused to an array while a file was read ended the program
// ("Unable to allocate memory!" and an abort); memory refused to a standard
// container ended it through an uncaught std::bad_alloc. In a child whose
// address space leaves 64 MB, each read is refused with a message naming
// the file, and the child reads on.
TEST(ZtMemoryRefusal, MemoryRefusedWhileAFileIsReadRefusesTheFile_ItEndedTheProgram) {
    if (MEMORY_TEST_ON_VALGRIND())
        GTEST_SKIP() << "valgrind's own memory falls under the child's limit";
    for (const Grower& g : kGrowers) {
        SCOPED_TRACE(g.what);
        // AddressSanitizer's operator new reports memory it cannot have and
        // ends the program: it throws nothing for a read to catch.
        if (g.throughNew && kUnderAddressSanitizer)
            continue;
        const vtest::ChildResult child = vtest::runInChild([&] {
            if (!vtest::limitAddressSpace(64 * 1024))
                return 2;
            ZtErrorState es;
            const bool held = ZtReadRefusingMemory("big.mdl", es, g.grow);
            std::printf("%s", messagesOf(es).c_str());
            // The program goes on: memory is there again for what follows.
            ZtDArray<char> after;
            after.setSize(static_cast<int>(8 * kMB));
            return held ? 3 : 0;
        });
        ASSERT_EQ(child.signal, 0) << child.output;
        EXPECT_EQ(child.exitCode, 0) << child.output;
        const std::string refusal =
            "Unable to allocate memory to read \"big.mdl\": it needs more than the ";
        EXPECT_EQ(child.output.compare(0, refusal.size(), refusal), 0) << child.output;
        EXPECT_NE(child.output.find(" that were available.\n"), std::string::npos)
            << child.output;
    }
}

// Outside a read nothing of the user's waits on memory: an array refused
// ends the program as before, and a read that finds its memory reports
// nothing.
TEST(ZtMemoryRefusal, OutsideAReadARefusedArrayEndsTheProgram) {
    if (MEMORY_TEST_ON_VALGRIND())
        GTEST_SKIP() << "valgrind's own memory falls under the child's limit";
    EXPECT_FALSE(ZtMemoryRefusable());
    ZtErrorState es;
    EXPECT_TRUE(ZtReadRefusingMemory("small.mdl", es, [] {
        EXPECT_TRUE(ZtMemoryRefusable());
        ZtDArray<char> bytes;
        bytes.setSize(1024);
    }));
    EXPECT_FALSE(es.hasMessages());
    EXPECT_FALSE(ZtMemoryRefusable());

    const vtest::ChildResult child = vtest::runInChild([] {
        if (!vtest::limitAddressSpace(64 * 1024))
            return 2;
        ZtDArray<char> bytes;
        bytes.setSize(static_cast<int>(512 * kMB));
        return 0;
    });
    EXPECT_EQ(child.signal, SIGABRT) << child.output;
    EXPECT_NE(child.output.find("Unable to allocate memory!"), std::string::npos)
        << child.output;
}

// An included file is read inside the read of the file that includes it:
// memory refused to the inner read refuses the included file, named, and
// the outer read goes on to refuse its own file.
TEST(ZtMemoryRefusal, AnIncludedFileRefusedIsNamedAndTheOuterReadGoesOn) {
    if (MEMORY_TEST_ON_VALGRIND())
        GTEST_SKIP() << "valgrind's own memory falls under the child's limit";
    const vtest::ChildResult child = vtest::runInChild([] {
        if (!vtest::limitAddressSpace(64 * 1024))
            return 2;
        ZtErrorState es;
        bool innerHeld = true;
        const bool outerHeld = ZtReadRefusingMemory("outer.dof", es, [&] {
            innerHeld = ZtReadRefusingMemory("inner.dof", es, kGrowers[0].grow);
            es.error("Unable to include sub-mapping.");
        });
        std::printf("%s", messagesOf(es).c_str());
        return !innerHeld && outerHeld ? 0 : 3;
    });
    ASSERT_EQ(child.signal, 0) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_EQ(child.output.rfind("Unable to allocate memory to read \"inner.dof\"", 0), 0u)
        << child.output;
    EXPECT_NE(child.output.find("\nUnable to include sub-mapping.\n"), std::string::npos)
        << child.output;
}

// A command on a large document ended the program when memory ran out in
// it ("Unable to allocate memory!", status 134), the edits with it. Run as
// refusable work, memory refused ends the command: what it had changed is
// put back by its undo, which runs after the refusal, outside it and with
// the fence gone (it may take memory again), the message names the
// command, and the program goes on. A command that finds its memory
// changes what it changes and says nothing.
TEST(ZtMemoryRefusal, MemoryRefusedInACommandEndsTheCommand_ItEndedTheProgram) {
    if (MEMORY_TEST_ON_VALGRIND())
        GTEST_SKIP() << "valgrind's own memory falls under the child's limit";
    for (const Grower& g : kGrowers) {
        SCOPED_TRACE(g.what);
        if (g.throughNew && kUnderAddressSanitizer)
            continue;
        const vtest::ChildResult child = vtest::runInChild([&] {
            if (!vtest::limitAddressSpace(64 * 1024))
                return 2;
            ZtErrorState es;
            int document = 1;
            bool undoRefusable = true;
            const bool done = ZtRunRefusingMemory(
                "Tools > Grow", es,
                [&] {
                    document = 2;
                    g.grow();
                    document = 3;
                },
                [&] {
                    undoRefusable = ZtMemoryRefusable();
                    ZtDArray<char> room;
                    room.setSize(static_cast<int>(16 * kMB));
                    document = 1;
                });
            std::printf("%s", messagesOf(es).c_str());
            if (done || document != 1 || undoRefusable || ZtMemoryRefusable())
                return 3;
            return 0;
        });
        ASSERT_EQ(child.signal, 0) << child.output;
        EXPECT_EQ(child.exitCode, 0) << child.output;
        const std::string refusal = "Memory ran out for Tools > Grow: it needs more than the ";
        EXPECT_EQ(child.output.compare(0, refusal.size(), refusal), 0) << child.output;
        EXPECT_NE(child.output.find(" it could take: "), std::string::npos) << child.output;
        EXPECT_NE(child.output.find(" are kept for the editor to go on. Nothing was changed.\n"),
                  std::string::npos)
            << child.output;
    }

    ZtErrorState es;
    int document = 1;
    bool undone = false;
    EXPECT_TRUE(ZtRunRefusingMemory(
        "Tools > Grow", es,
        [&] {
            ZtDArray<char> bytes;
            bytes.setSize(1024);
            document = 2;
        },
        [&] { undone = true; }));
    EXPECT_EQ(document, 2);
    EXPECT_FALSE(undone);
    EXPECT_FALSE(es.hasMessages());
}

// A command was refused for a fixed margin, not for what it takes: a
// statistics box of 21 body maps, which takes kilobytes, was refused with
// 20 MB and with 39 MB free ("it needs more than the 19.6 MB ... that were
// available"), since the heap's pages given back to the system took all of
// its room. A command that knows what it takes runs where that fits, and
// one that does not fit is refused before it runs, saying what it needs,
// what there is and, where that is the reason, what the editor keeps to go
// on.
TEST(ZtMemoryRefusal, ACommandIsRefusedForWhatItTakes_AFixedMarginRefusedIt) {
    if (MEMORY_TEST_ON_VALGRIND())
        GTEST_SKIP() << "valgrind's own memory falls under the child's limit";
    struct Case {
        const char* what;
        uint64_t need;       // what the command says it takes
        uint64_t takes;      // what it then takes
        const char* result;  // "ran", or the start of the message
    };
    // The child has 40 MB of room: of that the editor keeps 4 MB (a
    // sixteenth, at least 4 MB).
    const Case cases[] = {
        {"a small need", 64 * 1024, 64 * 1024, "ran"},
        {"a need within the room", 24 * kMB, 24 * kMB, "ran"},
        {"a need the kept memory holds", 38 * kMB, 0,
         "Memory ran out for View > Stats...: it needs 38.0 MB (39845888 bytes), and "},
        {"a need past all there is", 400 * kMB, 0,
         "Memory ran out for View > Stats...: it needs 400.0 MB (419430400 bytes), and "},
    };
    // In a group of its own where the machine allows one, whose room the
    // heap's pages given back would take; else under an address-space
    // limit, where the messages are the same.
    vtest::MemoryGroup group(512 * kMB);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vtest::ChildResult child = vtest::runInChild([&] {
            // The heap holds 48 MB of pages given back to the system, as the
            // editor's does after a large file went: more than the room.
            ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
            ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
            std::vector<void*> blocks;
            for (int i = 0; i < 49; ++i) {
                blocks.push_back(std::malloc(kMB));
                std::memset(blocks.back(), 1, kMB);
            }
            void* top = blocks.back();
            blocks.pop_back();
            for (void* b : blocks)
                std::free(b);
            ::malloc_trim(0);
            if (group.made() ? !group.join() || !group.setLimit(group.usage() + 40 * kMB)
                             : !vtest::limitAddressSpace(40 * 1024 + ZtHeldFreeMemory() / 1024))
                return 2;
            ZtErrorState es;
            bool ran = false;
            const bool done = ZtRunRefusingMemory("View > Stats...", c.need, es, [&] {
                ran = true;
                ZtDArray<char> bytes;
                bytes.setSize(static_cast<int>(c.takes));
                std::memset(bytes.items, 1, c.takes);
            });
            std::printf("%s", done ? "ran\n" : messagesOf(es).c_str());
            std::free(top);
            return done == ran ? 0 : 3;
        });
        ASSERT_EQ(child.signal, 0) << group.oomKills() << " out-of-memory kill(s)\n"
                                   << child.output;
        EXPECT_EQ(child.exitCode, 0) << child.output;
        EXPECT_EQ(child.output.rfind(c.result, 0), 0u) << child.output;
        if (std::string(c.result) != "ran") {
            const bool kept = c.need < 41 * kMB;
            EXPECT_EQ(child.output.find(" are kept for the editor to go on. Nothing was "
                                        "changed.\n") != std::string::npos,
                      kept)
                << child.output;
            EXPECT_NE(child.output.find(" Nothing was changed.\n"), std::string::npos)
                << child.output;
        }
    }
}

// A read could take more than the system had: nothing but the address space
// (when limited) bounded it, and without a limit the kernel's out-of-memory
// killer ended the program. The fence holds the process to the room given
// while it stands: an allocation past it is refused, one within it is had,
// and once it goes the limit the process had is back.
TEST(ZtMemoryFence, HoldsTheProcessToTheRoomWhileItStands) {
    if (MEMORY_TEST_ON_VALGRIND())
        GTEST_SKIP() << "valgrind takes the data limit for the heap's break alone";
    const vtest::ChildResult child = vtest::runInChild([] {
        struct rlimit before;
        if (::getrlimit(RLIMIT_DATA, &before) != 0)
            return 2;
        {
            const ZtMemoryFence fence(64 * kMB);
            if (!fence.standing())
                return 3;
            void* within = std::malloc(16 * kMB);
            if (!within)
                return 4;
            std::memset(within, 1, 16 * kMB);
            void* past = std::malloc(256 * kMB);
            if (past)
                return 5;
            std::free(within);
            // A fence inside it never lets the process grow past the outer.
            const ZtMemoryFence wider(1024 * kMB);
            if (wider.standing() || (past = std::malloc(256 * kMB)) != nullptr)
                return 6;
        }
        struct rlimit after;
        if (::getrlimit(RLIMIT_DATA, &after) != 0 || after.rlim_cur != before.rlim_cur)
            return 7;
        void* again = std::malloc(256 * kMB);
        if (!again)
            return 8;
        std::free(again);
        // No room to tell: no fence.
        return ZtMemoryFence(UINT64_MAX).standing() ? 9 : 0;
    });
    ASSERT_EQ(child.signal, 0) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
}

// In a container MemAvailable tells the host's memory, though the kernel
// holds the process to its control group's limit: a read was checked
// against gigabytes it could never have. In a group of 256 MB the memory
// available is at most the group's room.
TEST(ZtAvailableMemory, CountsTheControlGroupsLimit_ItCountedTheHostsMemory) {
    const size_t limit = 256 * kMB;
    vtest::MemoryGroup group(limit);
    if (!group.made())
        GTEST_SKIP() << group.whyNot();
    const vtest::ChildResult child = vtest::runInChild([&] {
        if (!group.join())
            return 2;
        const uint64_t available = ZtAvailableMemory();
        std::printf("%llu\n", static_cast<unsigned long long>(available));
        return available <= limit && available > 0 ? 0 : 1;
    });
    EXPECT_EQ(child.exitCode, 0) << "available: " << child.output;
}

// Under the process's own limits, memory the process holds mapped and free
// counted as taken: a program that had made memory ready for a file (heap
// freed and kept, the block pool's chunks reserved) refused the file for
// want of that very memory. In a child whose address space leaves 96 MB,
// 48 MB are held free, and a file whose reading takes 68 MB passes the
// check; the room to grow (ZtAvailableMemory, what a read's fence allows)
// stays without them.
TEST(ZtAvailableMemory, MemoryHeldFreeIsAvailableToAReadUnderTheProcesssLimits_ItWasTaken) {
    if (MEMORY_TEST_ON_VALGRIND())
        GTEST_SKIP() << "valgrind's own memory falls under the child's limit";
    const struct {
        const char* what;
        bool underSanitizer;  // held free under AddressSanitizer too
        bool (*holdFree)(size_t bytes);
    } holds[] = {
        {"the block pool's reserved chunks", true,
         [](size_t bytes) {
             ZtBlockPool::setEnabled(true);
             for (size_t held = 0; held < bytes; held += ZtBlockPool::kChunk)
                 if (!ZtBlockPool::reserveChunk())
                     return false;
             return true;
         }},
        // The sanitizer's allocator keeps freed memory where no allocation
        // takes it: only the C library's heap holds it free.
        {"the heap's freed memory kept", false,
         [](size_t bytes) {
             // Blocks the heap serves (below 32 MB), kept once freed.
             const size_t block = kMB;
             mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * block));
             mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * bytes));
             std::vector<char*> blocks(bytes / block);
             for (char*& b : blocks)
                 if (!(b = static_cast<char*>(std::malloc(block))))
                     return false;
             for (char* b : blocks) {
                 keep(b);
                 std::free(b);
             }
             return true;
         }},
    };
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.what);
        if (kUnderAddressSanitizer && !hold.underSanitizer)
            continue;
        const vtest::ChildResult child = vtest::runInChild([&] {
            if (!vtest::limitAddressSpace(96 * 1024))
                return 2;
            if (!hold.holdFree(48 * kMB))
                return 3;
            // Held, the memory leaves less room to grow than the file takes.
            if (ZtAvailableMemory() >= 68 * kMB)
                return 4;
            ZtErrorState es;
            // 4 MB building 16 bytes a byte: 68 MB.
            if (!ZtCheckMemoryFor("held.dof", 4 * kMB, 16, es)) {
                std::printf("%s\n", messagesOf(es).c_str());
                return 1;
            }
            return 0;
        });
        EXPECT_EQ(child.exitCode, 0) << child.output;
    }
}

// A group counts every file its processes read or wrote until its limit
// is reached, and reclaims that page cache before it kills for the limit:
// its room was taken as the limit less all it counted, so that in a
// container that had run a while every read was refused. A child that
// wrote a file of 192 MB in a group of 256 MB, of which the group counts at
// least 64 MB, still has the group's room less what it holds itself.
TEST(ZtAvailableMemory, CountsThePageCacheTheGroupReclaims_FilesWrittenTookItsRoom) {
    const size_t limit = 256 * kMB;
    vtest::MemoryGroup group(limit);
    if (!group.made())
        GTEST_SKIP() << group.whyNot();
    vtest::TempDir dir;
    const std::string file = dir.file("written");
    const vtest::ChildResult child = vtest::runInChild([&] {
        if (!group.join())
            return 2;
        {
            std::ofstream out(file, std::ios::binary);
            const std::string block(kMB, 'x');
            for (int i = 0; i < 192; ++i)
                out << block;
        }
        ::sync();  // written back: the cache's pages may go at any time
        const uint64_t usage = group.usage();
        const uint64_t available = ZtAvailableMemory();
        std::printf("group usage %llu, available %llu\n", static_cast<unsigned long long>(usage),
                    static_cast<unsigned long long>(available));
        return usage >= 64 * kMB && available > limit - 48 * kMB && available <= limit ? 0 : 1;
    });
    EXPECT_EQ(child.exitCode, 0) << child.output;
}

// The fence held a read to the group's room by the data the process maps,
// but the heap's pages freed and given back to the system (malloc_trim)
// stay mapped, and the allocator hands them out again unseen by the data
// limit: a read refilled them on top of its room, took the group past its
// limit, and the kernel ended the program (SIGKILL) with its edits. In a
// group of 160 MB, a child whose heap holds 96 MB of such pages reads until
// memory runs out: the read is refused, and the kernel kills nothing.
TEST(ZtMemoryRefusal, AReadInAControlGroupIsRefusedWithinItsLimit_TheKernelEndedTheProgram) {
    if (MEMORY_TEST_ON_VALGRIND())
        GTEST_SKIP() << "valgrind's own memory falls under the group's limit";
    vtest::MemoryGroup group(160 * kMB);
    if (!group.made())
        GTEST_SKIP() << group.whyNot();
    const vtest::ChildResult child = vtest::runInChild([&] {
        // Blocks of a megabyte from the heap, as in the editor (app/StartupHeap).
        ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
        ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
        std::vector<void*> blocks;
        for (int i = 0; i < 97; ++i) {
            blocks.push_back(std::malloc(kMB));
            if (!blocks.back())
                return 3;
            std::memset(blocks.back(), 1, kMB);
        }
        // The last block keeps the heap's end where it is: the others
        // become pages given back inside it.
        void* top = blocks.back();
        blocks.pop_back();
        for (void* b : blocks)
            std::free(b);
        ::malloc_trim(0);
        // AddressSanitizer's allocator keeps no heap of the C library's: the
        // read then meets the group as it is.
        if (!kUnderAddressSanitizer && ZtHeapBytesNotResident() < 90 * kMB)
            return 4;
        if (!group.join())
            return 2;
        ZtErrorState es;
        const bool held = ZtReadRefusingMemory("big.mdl", es, [] {
            // What the read took goes as the refusal passes.
            struct Taken {
                ZtDArray<char*> blocks;
                ~Taken() {
                    for (int i = 0; i < blocks.count; ++i)
                        std::free(blocks.items[i]);
                }
            } taken;
            for (;;) {
                taken.blocks.append(nullptr);
                char*& block = taken.blocks.items[taken.blocks.count - 1];
                block = static_cast<char*>(std::malloc(kMB));
                if (!block)
                    ZtMemoryRefused(1, static_cast<long long>(kMB));
                std::memset(block, 1, kMB);
            }
        });
        std::printf("%s", messagesOf(es).c_str());
        std::free(top);
        return held ? 1 : 0;
    });
    ASSERT_EQ(child.signal, 0) << "the group's limit was passed: " << group.oomKills()
                               << " out-of-memory kill(s)\n"
                               << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_EQ(child.output.rfind("Unable to allocate memory to read \"big.mdl\"", 0), 0u)
        << child.output;
    EXPECT_EQ(group.oomKills(), 0);
}
