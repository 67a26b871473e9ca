// The last resort: where memory refused still ends the program, the
// handler the program registered runs first, once, with its reserve given
// back; memory refused within refusable work never reaches it. Each case
// runs in a child whose address space leaves little room.
#include "base/ZtLastResort.h"

#include "base/ZtArray.h"
#include "base/ZtErrorState.h"
#include "base/ZtMemoryRefusal.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLastResortUnderAddressSanitizer = true;
#else
constexpr bool kLastResortUnderAddressSanitizer = false;
#endif

namespace {

constexpr size_t kLastResortMB = size_t(1) << 20;

// Writes what it finds to standard error: that it ran, and whether the
// memory the reserve held is there again for it.
void reportLastResort() {
    void* room = std::malloc(40 * kLastResortMB);
    std::fprintf(stderr, "last resort ran%s\n", room ? ", with room" : "");
    std::free(room);
}

// A handler that runs out of memory itself.
void refuseInLastResort() {
    std::fprintf(stderr, "last resort ran\n");
    ZtMemoryRefused(1, 1);
}

void keepLastResortAllocation(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

// Ways memory runs out with nothing to refuse it.
const struct {
    const char* what;
    void (*runOut)();
    const char* runtimeSays;  // what the program writes as it ends
} kRunningOut[] = {
    {"an array outside refusable work",
     [] {
         ZtDArray<char> bytes;
         bytes.setSize(static_cast<int>(512 * kLastResortMB));
         keepLastResortAllocation(bytes.items);
     },
     "Unable to allocate memory!"},
    {"a std::bad_alloc nothing catches",
     [] {
         std::vector<char> bytes(512 * kLastResortMB);
         keepLastResortAllocation(bytes.data());
     },
     "terminate called after throwing an instance of 'std::bad_alloc'"},
};

}  // namespace

// Memory refused outside refusable work ended the program at once: nothing
// could keep the user's edits. The registered handler runs first, the
// reserve given back for it (40 MB it could not have had without), and the
// program then ends as before, with its message.
TEST(ZtLastResort, RunsBeforeMemoryRefusedEndsTheProgram_NothingRanBefore) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "valgrind's own memory falls under the child's limit";
    for (const auto& c : kRunningOut) {
        SCOPED_TRACE(c.what);
        const vtest::ChildResult child = vtest::runInChild([&] {
            ZtSetLastResort(reportLastResort, 48 * kLastResortMB);
            if (!vtest::limitAddressSpace(64 * 1024))
                return 2;
            // On a thread of its own, where no handler of the test's
            // catches what is thrown.
            std::thread(c.runOut).join();
            return 3;
        });
        EXPECT_EQ(child.signal, SIGABRT) << child.output;
        const size_t ran = child.output.find("last resort ran");
        ASSERT_NE(ran, std::string::npos) << child.output;
        EXPECT_LT(ran, child.output.find(c.runtimeSays)) << child.output;
        // AddressSanitizer keeps freed memory in quarantine for a while.
        if (!kLastResortUnderAddressSanitizer) {
            EXPECT_EQ(child.output.compare(ran, 26, "last resort ran, with room"), 0)
                << child.output;
        }
    }
}

// The handler runs once: memory refused inside it ends the program without
// running it again; memory refused within refusable work is refused there
// and never reaches it.
TEST(ZtLastResort, RunsOnceAndNeverForRefusableWork) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "valgrind's own memory falls under the child's limit";
    vtest::ChildResult child = vtest::runInChild([] {
        ZtSetLastResort(refuseInLastResort, kLastResortMB);
        ZtMemoryRefused(1, 1);
        return 3;
    });
    EXPECT_EQ(child.signal, SIGABRT) << child.output;
    EXPECT_EQ(child.output.find("last resort ran"), child.output.rfind("last resort ran"))
        << child.output;
    EXPECT_NE(child.output.find("last resort ran"), std::string::npos) << child.output;

    child = vtest::runInChild([] {
        ZtSetLastResort(reportLastResort, kLastResortMB);
        if (!vtest::limitAddressSpace(64 * 1024))
            return 2;
        ZtErrorState es;
        const bool done = ZtRunRefusingMemory("Tools > Grow", es, kRunningOut[0].runOut);
        return done ? 3 : 0;
    });
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_EQ(child.output.find("last resort"), std::string::npos) << child.output;
}
