// The data limit a program holds in a memory control group: an allocation
// the group cannot give is refused (malloc's null) instead of charged until
// the kernel ends the process with SIGKILL, the limit follows the group's
// room as it changes, and the heap's pages given back take their part of
// it. The last resort runs when a fault ends the program. Each case that
// must meet a limit runs in a child, in a group of the test's own where the
// machine allows one.
#include "base/ZtStandingFence.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtLastResort.h"
#include "base/ZtMemoryRefusal.h"
#include "tests/support/MemoryGroup.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kMB = uint64_t(1) << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// Takes blocks of a megabyte, each written, until the allocator refuses
// one; the megabytes taken. The blocks stay.
long takeUntilRefused(std::vector<void*>& blocks) {
    for (;;) {
        void* block = std::malloc(kMB);
        if (!block)
            return static_cast<long>(blocks.size());
        std::memset(block, 1, kMB);
        blocks.push_back(block);
    }
}

class ZtStandingFenceGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (vtest::runningOnValgrind())
            GTEST_SKIP() << "valgrind's own memory falls under the group's limit";
        if (!group.made())
            GTEST_SKIP() << group.whyNot();
    }
    vtest::MemoryGroup group{128 * kMB};
};

// A program in a group took memory until the kernel ended it (SIGKILL,
// nothing written, its edits lost): the group charges pages in memory, and
// no limit of the process's own stood before it. Held, the fence refuses
// the allocation the group cannot give, and the program goes on to say so:
// it takes nearly all the group leaves, less the kernel's reserve.
TEST_F(ZtStandingFenceGroupTest, AnAllocationTheGroupCannotGiveIsRefused_TheKernelEndedTheProgram) {
    const vtest::ChildResult child = vtest::runInChild([&] {
        if (!group.join())
            return 2;
        const uint64_t room = ZtControlGroupRoom();
        ZtStandingFence::hold();
        if (ZtStandingFence::limit() == UINT64_MAX)
            return 3;
        std::vector<void*> blocks;
        const long taken = takeUntilRefused(blocks);
        std::printf("room %llu MB, taken %ld MB\n", static_cast<unsigned long long>(room / kMB),
                    taken);
        // Freed, the memory serves the program again. (A sanitizer's
        // quarantine takes memory to free a block: the fence goes first.)
        ZtStandingFence::release();
        for (void* b : blocks)
            std::free(b);
        // Under AddressSanitizer a ninth of the room goes to the shadow.
        const uint64_t most = kUnderAddressSanitizer ? room - room / 9 : room;
        return taken * kMB + 16 * kMB >= most ? 0 : 4;
    });
    ASSERT_EQ(child.signal, 0) << group.oomKills() << " out-of-memory kill(s)\n" << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_EQ(group.oomKills(), 0);
}

// The group's limit lowered from outside while the program waits: the
// limit it held was the old room's, and the program's next allocations took
// the group past the new one. Measured again, the limit follows the room
// down and back up.
TEST_F(ZtStandingFenceGroupTest, TheLimitFollowsTheGroupsRoomAsItChanges) {
    const vtest::ChildResult child = vtest::runInChild([&] {
        if (!group.join())
            return 2;
        ZtStandingFence::hold();
        const uint64_t roomy = ZtStandingFence::limit();
        if (!group.setLimit(group.usage() + 24 * kMB))
            return 3;
        ZtStandingFence::refresh();
        const uint64_t tight = ZtStandingFence::limit();
        std::vector<void*> blocks;
        const long taken = takeUntilRefused(blocks);
        ZtStandingFence::release();
        for (void* b : blocks)
            std::free(b);
        ZtStandingFence::hold();
        if (!group.setLimit(128 * kMB))
            return 3;
        ZtStandingFence::refresh();
        const uint64_t again = ZtStandingFence::limit();
        std::printf("limits %llu, %llu, %llu MB; taken %ld MB\n",
                    static_cast<unsigned long long>(roomy / kMB),
                    static_cast<unsigned long long>(tight / kMB),
                    static_cast<unsigned long long>(again / kMB), taken);
        return tight + 64 * kMB <= roomy && again > tight + 64 * kMB && taken >= 8 && taken <= 24
                   ? 0
                   : 4;
    });
    ASSERT_EQ(child.signal, 0) << group.oomKills() << " out-of-memory kill(s)\n" << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_EQ(group.oomKills(), 0);
}

// The heap's pages given back to the system (malloc_trim) stay mapped, and
// the allocator hands them out again without a new mapping, unseen by a
// data limit: a limit of the group's room above what the program maps let
// it refill them and then map the room on top. They take their part of the
// room first.
TEST_F(ZtStandingFenceGroupTest, TheHeapsPagesGivenBackTakeTheirPartOfTheRoom_TheyCameBackUnseen) {
    const vtest::ChildResult child = vtest::runInChild([&] {
        ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
        ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
        std::vector<void*> blocks;
        for (int i = 0; i < 65; ++i) {
            blocks.push_back(std::malloc(kMB));
            if (!blocks.back())
                return 3;
            std::memset(blocks.back(), 1, kMB);
        }
        // The last block keeps the heap's end where it is.
        void* top = blocks.back();
        blocks.pop_back();
        for (void* b : blocks)
            std::free(b);
        blocks.clear();
        ::malloc_trim(0);
        if (!group.join())
            return 2;
        ZtStandingFence::hold();
        const long taken = takeUntilRefused(blocks);
        std::printf("taken %ld MB, heap given back %llu MB\n", taken,
                    static_cast<unsigned long long>(ZtHeapBytesNotResident() / kMB));
        std::free(top);
        return 0;
    });
    ASSERT_EQ(child.signal, 0) << group.oomKills() << " out-of-memory kill(s)\n" << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_EQ(group.oomKills(), 0);
}

// What the process may take is the group's room: the limit held for it is
// not a limit of the process's own, which would count the room twice
// (less the kernel's reserve and the pages given back, again).
TEST_F(ZtStandingFenceGroupTest, TheMemoryAvailableIsTheGroupsRoomWhileTheFenceHolds) {
    const vtest::ChildResult child = vtest::runInChild([&] {
        if (!group.join())
            return 2;
        ZtStandingFence::hold();
        const uint64_t room = ZtControlGroupRoom();
        const uint64_t available = ZtAvailableMemory();
        std::printf("room %llu, available %llu\n", static_cast<unsigned long long>(room),
                    static_cast<unsigned long long>(available));
        // The group's use moves a little between the two readings.
        return available + kMB >= room && available <= room + kMB ? 0 : 4;
    });
    EXPECT_EQ(child.exitCode, 0) << child.output;
}

// Outside a group with a limit nothing is held: the process's own limit
// stays, and is back after release() wherever it was held.
TEST(ZtStandingFence, OutsideAGroupTheProcesssOwnLimitStays) {
    const vtest::ChildResult child = vtest::runInChild([&] {
        struct rlimit own = {};
        ::getrlimit(RLIMIT_DATA, &own);
        own.rlim_cur = static_cast<rlim_t>(ZtProcessDataBytes() + (uint64_t(64) << 30));
        if (::setrlimit(RLIMIT_DATA, &own) != 0)
            return 2;
        ZtStandingFence::hold();
        struct rlimit held = {};
        ::getrlimit(RLIMIT_DATA, &held);
        const bool inGroup = ZtControlGroupRoom() != UINT64_MAX;
        if (!inGroup && (ZtStandingFence::limit() != UINT64_MAX || held.rlim_cur != own.rlim_cur))
            return 3;
        ZtStandingFence::release();
        struct rlimit after = {};
        ::getrlimit(RLIMIT_DATA, &after);
        return after.rlim_cur == own.rlim_cur && ZtStandingFence::limit() == UINT64_MAX ? 0 : 4;
    });
    EXPECT_EQ(child.exitCode, 0) << child.output;
}

// A library that cannot refuse memory takes a null as an address once the
// group's room is refused to it, and the fault ended the program without
// its last resort: the edits were lost. The last resort now runs first, and
// the signal then ends the program as it did (the status, the core); a
// signal raised or sent (abort's) as well.
TEST(ZtLastResort, AFaultRunsTheLastResortAndStillEndsTheProgram_ItEndedWithoutIt) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "valgrind takes the faults itself";
    struct Case {
        const char* what;
        int signal;
        void (*fault)();
    };
    static const Case kCases[] = {
        {"an address of the first page", SIGSEGV,
         [] {
             volatile int* nowhere = reinterpret_cast<volatile int*>(uintptr_t(64));
             *nowhere = 1;
         }},
        {"abort", SIGABRT, [] { std::abort(); }},
        {"a bus error sent", SIGBUS, [] { ::kill(::getpid(), SIGBUS); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const vtest::ChildResult child = vtest::runInChild([&] {
            // The sanitizers' own report of the fault is not the case here.
            ::signal(c.signal, SIG_DFL);
            ZtSetLastResort(
                [] {
                    std::printf("last resort\n");
                    std::fflush(stdout);
                },
                kMB);
            ZtRunLastResortOnFatalSignals();
            c.fault();
            return 0;
        });
        EXPECT_EQ(child.signal, c.signal) << child.output;
        EXPECT_NE(child.output.find("last resort\n"), std::string::npos) << child.output;
    }
}

}  // namespace
