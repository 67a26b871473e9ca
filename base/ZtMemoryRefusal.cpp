#include "base/ZtMemoryRefusal.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtBlockPool.h"
#include "base/ZtErrorState.h"
#include "base/ZtFatal.h"
#include "base/ZtKeptStorage.h"
#include "base/ZtLastResort.h"
#include "base/ZtStandingFence.h"
#include "base/ZtStream.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define ZT_FENCE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZT_FENCE_ASAN 1
#endif
#endif

namespace {

// The refusable work running on this thread, one inside another, and the
// fence of the outermost.
thread_local int refusableWork = 0;
thread_local ZtMemoryFence* workFence = nullptr;
// Whether work inside the outermost one was refused: the outermost then
// gives back what was refused once it is let go.
thread_local bool innerWorkRefused = false;

struct RefusableWork {
    RefusableWork() { ++refusableWork; }
    ~RefusableWork() { --refusableWork; }
};

// Memory refused within refusable work ends it: the fence goes at once, so
// that unwinding the work (and the runtime under it) finds memory again.
[[noreturn]] void refuseWork() {
    if (workFence)
        workFence->lift();
    throw std::bad_alloc();
}

// What operator new calls when the allocator refuses it, while refusable
// work runs: the work is refused, never retried.
void refuseNew() { refuseWork(); }

// glibc keeps the small blocks a thread freed last, up to seven of each
// size from 24 to 1032 bytes in steps of 16 (its defaults), for the
// thread's next blocks of those sizes, and to the heap they are in use: one
// freed near the top of the heap, where a large read's memory ended (the
// exception that refused the read, a string of its last line), keeps the
// heap from shrinking below it, since the heap goes back to the system only
// from its top down. A refused read empties that cache with blocks of its
// sizes taken before the read grew the heap (the ballast), low in it:
//  - the first seven of each size fill the cache, so that taking out the
//    seven it holds then takes from the cache alone (a block asked of the
//    heap while the cache has room would move more blocks of its size from
//    the heap into the cache);
//  - the other seven fill it again once it is empty, so that the blocks
//    taken out are freed past it into the heap, where they merge with the
//    free memory around them.
// With another allocator this only costs a few hundred small blocks.
constexpr int kCachedSizes = 64;
constexpr int kCachedPerSize = 7;
struct Ballast {
    bool taken = false;
    void* fill[kCachedSizes][kCachedPerSize];
    void* refill[kCachedSizes][kCachedPerSize];
};
thread_local Ballast ballast;

size_t cachedSize(int sizeIndex) { return 24 + 16 * static_cast<size_t>(sizeIndex); }

void takeBallast() {
    if (ballast.taken)
        return;
    ballast.taken = true;
    for (int i = 0; i < kCachedSizes; ++i)
        for (int k = 0; k < kCachedPerSize; ++k) {
            ballast.fill[i][k] = std::malloc(cachedSize(i));
            ballast.refill[i][k] = std::malloc(cachedSize(i));
        }
}

void dropBallast() {
    if (!ballast.taken)
        return;
    ballast.taken = false;
    for (int i = 0; i < kCachedSizes; ++i)
        for (int k = 0; k < kCachedPerSize; ++k) {
            std::free(ballast.fill[i][k]);
            std::free(ballast.refill[i][k]);
        }
}

// Empties the cache of small freed blocks with the ballast, which goes.
void emptyFreedBlockCache() {
    if (!ballast.taken)
        return;
    ballast.taken = false;
    for (int i = 0; i < kCachedSizes; ++i) {
        for (void* block : ballast.fill[i])
            std::free(block);
        void* cached[kCachedPerSize];
        for (void*& block : cached)
            block = std::malloc(cachedSize(i));
        for (void* block : ballast.refill[i])
            std::free(block);
        for (void* block : cached)
            std::free(block);
    }
}

// What a refusal tells: the memory available as the work started, what
// the program kept of it to go on, and the room the work had.
struct Refusal {
    uint64_t available;
    uint64_t kept;
    uint64_t room;
};

// A need of no size given: the work is not checked before it runs.
constexpr uint64_t kUnsized = UINT64_MAX;

// Runs work as refusable work (see ZtReadRefusingMemory): false after a
// refusal, once letGo has put back what work changed and refused(...) has
// said so. A sized need that does not fit is refused before work runs
// (tooLarge); sized work runs where the pages the allocators hand out
// again would take its whole room, work of no size given does not.
bool runRefusing(const std::function<void()>& work, const std::function<void()>& letGo,
                 uint64_t need, const std::function<void(const Refusal&)>& tooLarge,
                 const std::function<void(const Refusal&)>& refused) {
    // Inner work (an included file) runs within the fence of the outer.
    const bool outermost = !ZtMemoryRefusable();
    // The group's use may have changed since the program was last idle.
    if (outermost)
        ZtStandingFence::refresh();
    const uint64_t available = ZtAvailableMemory();
    const uint64_t reserve =
        !outermost || available == UINT64_MAX ? 0 : ZtMemoryKeptToGoOn(available);
    const Refusal said{available, reserve, available - reserve};
    if (need != kUnsized && outermost && need > said.room) {
        if (letGo)
            letGo();
        tooLarge(said);
        return false;
    }
    std::optional<ZtMemoryFence> fence;
    std::new_handler handlerBefore = nullptr;
    if (outermost) {
        takeBallast();
        const uint64_t inMemory = ZtMemoryInUseRoom();
        // A sized command may map what it needs whatever the heap holds
        // unseen: it was checked against the room that holds both.
        fence.emplace(said.room,
                      inMemory == UINT64_MAX ? inMemory : inMemory - std::min(inMemory, reserve),
                      need == kUnsized ? 0 : need);
        workFence = &*fence;
        handlerBefore = std::set_new_handler(refuseNew);
        innerWorkRefused = false;
    }
    const auto done = [&] {
        if (!outermost)
            return;
        std::set_new_handler(handlerBefore);
        workFence = nullptr;
        fence.reset();
        // What the work took or gave back moved the room.
        ZtStandingFence::refresh();
    };
    // The ballast goes with the outermost work, used or not.
    struct BallastDropped {
        bool outermost;
        ~BallastDropped() {
            if (outermost)
                dropBallast();
        }
    } ballastDropped{outermost};
    // What the work built went with the exception, or goes now: only then
    // is there memory to give back.
    const auto giveBack = [&] {
        if (letGo)
            letGo();
        if (outermost)
            ZtGiveBackFreedMemory();
        else
            innerWorkRefused = true;
    };
    bool wasRefused = false;
    try {
        RefusableWork refusable;
        if (fence && fence->overrun() && need == kUnsized)
            refuseWork();
        work();
    } catch (const std::bad_alloc&) {
        // Let go of once the exception is gone too.
        wasRefused = true;
    } catch (...) {
        done();
        throw;
    }
    done();
    if (wasRefused) {
        giveBack();
        refused(said);
        return false;
    }
    if (outermost && innerWorkRefused) {
        innerWorkRefused = false;
        giveBack();
    }
    return true;
}

}  // namespace

bool ZtMemoryRefusable() { return refusableWork > 0; }

uint64_t ZtMemoryKeptToGoOn(uint64_t available) {
    const uint64_t mb = uint64_t(1) << 20;
    if (available < 8 * mb)
        return available / 2;
    return std::clamp(available / 16, 4 * mb, 64 * mb);
}

void ZtMemoryRefused(long long count, long long bytes) {
    if (refusableWork > 0)
        refuseWork();
    ZtRunLastResort();
    ZtFatal(
        "\nUnable to allocate memory!\n"
        "Attempted to allocate %lld elements, total size: %lld.\n\n",
        count, bytes);
}

void ZtMemoryRefusedSaying(const char* message) {
    if (refusableWork > 0)
        refuseWork();
    ZtRunLastResort();
    ZtFatal("%s", message);
}

void ZtRequireMemory(uint64_t bytes) {
    if (refusableWork > 0 && bytes > ZtAvailableMemory())
        refuseWork();
}

ZtMemoryFence::ZtMemoryFence(uint64_t room, uint64_t inMemoryRoom, uint64_t atLeast) {
    if (room == UINT64_MAX && inMemoryRoom == UINT64_MAX)
        return;
    const uint64_t used = ZtProcessDataBytes();
    struct rlimit limit;
    if (used == 0 || ::getrlimit(RLIMIT_DATA, &limit) != 0)
        return;
    uint64_t within = room;
    if (inMemoryRoom != UINT64_MAX) {
        // Pages the process maps and has not in memory, which its
        // allocators hand out without a new mapping, come into memory past
        // the data limit's notice (the system and a control group count
        // them all the same): they take their part of the room first.
        const uint64_t untouched =
            ZtHeapBytesNotResident() + ZtBlockPool::reservedBytesNotResident();
        overrun_ = untouched >= inMemoryRoom;
        uint64_t inMemory = overrun_ ? 0 : inMemoryRoom - untouched;
#ifdef ZT_FENCE_ASAN
        // Under AddressSanitizer every 8 bytes the process takes come with
        // a byte of shadow, in a mapping made at start whose pages the data
        // limit never sees come.
        inMemory -= inMemory / 9;
#endif
        within = std::max(std::min(within, inMemory), std::min(atLeast, within));
    }
    const uint64_t fence = used + within < used ? UINT64_MAX : used + within;
    // The limit the program holds in a control group (ZtStandingFence)
    // stands for the same room as this one, measured for no work in
    // particular: this one takes its place while it stands.
    rlim_t current = limit.rlim_cur;
    if (current != RLIM_INFINITY && static_cast<uint64_t>(current) == ZtStandingFence::limit())
        current = ZtStandingFence::ownLimit() == UINT64_MAX
                      ? RLIM_INFINITY
                      : static_cast<rlim_t>(ZtStandingFence::ownLimit());
    if (current != RLIM_INFINITY && current <= fence)
        return;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < fence)
        return;
    oldSoft_ = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(fence);
    standing_ = ::setrlimit(RLIMIT_DATA, &limit) == 0;
}

ZtMemoryFence::~ZtMemoryFence() { lift(); }

void ZtMemoryFence::lift() {
    if (!standing_)
        return;
    standing_ = false;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_DATA, &limit) != 0)
        return;
    // The limit held in a control group comes back once the work's runner
    // measured again (ZtStandingFence::refresh): the work refused is
    // unwound first, which may take memory (a sanitizer's quarantine takes
    // some for each block freed).
    const uint64_t own = ZtStandingFence::ownLimit();
    if (oldSoft_ != RLIM_INFINITY && oldSoft_ == ZtStandingFence::limit())
        oldSoft_ = own == UINT64_MAX ? RLIM_INFINITY : static_cast<rlim_t>(own);
    limit.rlim_cur = static_cast<rlim_t>(oldSoft_);
    ::setrlimit(RLIMIT_DATA, &limit);
}

void ZtGiveBackFreedMemory() {
    ZtBlockPool::releaseEmptyChunks();
    ZtKeptStorage::freeAll();
    ZtStreamText::releaseKept();
    emptyFreedBlockCache();
    ::malloc_trim(0);
}

namespace {

std::string sizeText(uint64_t bytes) {
    char text[64];
    ZtFormatByteSize(bytes, text, sizeof text);
    return text;
}

// "Memory ran out for <command>: it needs <size>, and <size> are available
// [of which <size> are kept for the editor to go on]. Nothing was changed."
void sayTooLarge(ZtErrorState& es, const char* command, uint64_t need, const Refusal& r) {
    const std::string kept =
        need <= r.available ? " of which " + sizeText(r.kept) + " are kept for the editor to go on"
                            : std::string();
    es.error("Memory ran out for %s: it needs %s, and %s are available%s. Nothing was changed.",
             command, sizeText(need).c_str(), sizeText(r.available).c_str(), kept.c_str());
}

}  // namespace

bool ZtReadRefusingMemory(const char* path, ZtErrorState& es, const std::function<void()>& read,
                          const std::function<void()>& discard) {
    return runRefusing(
        read, discard, kUnsized, [](const Refusal&) {},
        [&](const Refusal& r) {
            es.error(
                "Unable to allocate memory to read \"%s\": it needs more "
                "than the %s that were available.",
                path, sizeText(r.available).c_str());
        });
}

bool ZtRunRefusingMemory(const char* command, ZtErrorState& es, const std::function<void()>& work,
                         const std::function<void()>& undo) {
    return ZtRunRefusingMemory(command, kUnsized, es, work, undo);
}

bool ZtRunRefusingMemory(const char* command, uint64_t need, ZtErrorState& es,
                         const std::function<void()>& work, const std::function<void()>& undo) {
    return runRefusing(
        work, undo, need, [&](const Refusal& r) { sayTooLarge(es, command, need, r); },
        [&](const Refusal& r) {
            es.error(
                "Memory ran out for %s: it needs more than the %s it could take: %s are "
                "available, of which %s are kept for the editor to go on. Nothing was "
                "changed.",
                command, sizeText(r.room).c_str(), sizeText(r.available).c_str(),
                sizeText(r.kept).c_str());
        });
}
