#include "base/ZtStandingFence.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtBlockPool.h"
#include "base/ZtMemoryRefusal.h"

#include <sys/resource.h>

#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define ZT_STANDING_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZT_STANDING_ASAN 1
#endif
#endif

namespace {

// The fence's state: only the program's main thread holds, refreshes and
// lifts it; limit() is read from any thread.
bool held = false;
int lifted = 0;
uint64_t kernelReserve = 0;
rlim_t ownSoft = RLIM_INFINITY;
std::atomic<uint64_t> limitNow{UINT64_MAX};

// Sets the soft data limit (never above the hard one); false when refused.
bool setSoftDataLimit(rlim_t soft) {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_DATA, &limit) != 0)
        return false;
    if (limit.rlim_max != RLIM_INFINITY && (soft == RLIM_INFINITY || soft > limit.rlim_max))
        soft = limit.rlim_max;
    limit.rlim_cur = soft;
    return ::setrlimit(RLIMIT_DATA, &limit) == 0;
}

void putOwnLimitBack() {
    if (limitNow.exchange(UINT64_MAX) != UINT64_MAX)
        setSoftDataLimit(ownSoft);
}

}  // namespace

void ZtStandingFence::hold(uint64_t reserve) {
    if (!held) {
        struct rlimit limit;
        if (::getrlimit(RLIMIT_DATA, &limit) != 0)
            return;
        ownSoft = limit.rlim_cur;
        held = true;
    }
    kernelReserve = reserve;
    refresh();
}

void ZtStandingFence::release() {
    if (!held)
        return;
    putOwnLimitBack();
    held = false;
}

bool ZtStandingFence::holding() { return held; }

uint64_t ZtStandingFence::limit() { return limitNow.load(std::memory_order_relaxed); }

uint64_t ZtStandingFence::ownLimit() {
    if (held)
        return ownSoft == RLIM_INFINITY ? UINT64_MAX : static_cast<uint64_t>(ownSoft);
    struct rlimit limit;
    if (::getrlimit(RLIMIT_DATA, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return UINT64_MAX;
    return static_cast<uint64_t>(limit.rlim_cur);
}

void ZtStandingFence::refresh() {
    if (!held || lifted > 0 || ZtMemoryRefusable())
        return;
    const uint64_t room = ZtControlGroupRoom();
    const uint64_t used = ZtProcessDataBytes();
    if (room == UINT64_MAX || used == 0) {
        putOwnLimitBack();
        return;
    }
    // What comes into memory without a new mapping takes its part first.
    const uint64_t untouched = ZtHeapBytesNotResident() + ZtBlockPool::reservedBytesNotResident();
    const uint64_t taken = kernelReserve + untouched;
    uint64_t within = room > taken ? room - taken : 0;
#ifdef ZT_STANDING_ASAN
    // Under AddressSanitizer every 8 bytes the process takes come with a
    // byte of shadow, in a mapping made at start that the limit never sees
    // grow.
    within -= within / 9;
#endif
    uint64_t fence = used + within < used ? UINT64_MAX : used + within;
    if (ownSoft != RLIM_INFINITY && fence >= static_cast<uint64_t>(ownSoft)) {
        putOwnLimitBack();
        return;
    }
    if (setSoftDataLimit(static_cast<rlim_t>(fence)))
        limitNow.store(fence, std::memory_order_relaxed);
}

ZtStandingFence::Lifted::Lifted() {
    // Refusable work's fence stands in the limit's place meanwhile.
    if (lifted++ == 0 && held && !ZtMemoryRefusable())
        putOwnLimitBack();
}

ZtStandingFence::Lifted::~Lifted() {
    if (--lifted == 0 && held)
        refresh();
}
