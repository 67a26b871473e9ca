#include "base/ZtMemoryRefusal.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtErrorState.h"
#include "base/ZtFatal.h"
#include "base/ZtKeptStorage.h"
#include "base/ZtStream.h"

#include <malloc.h>
#include <sys/resource.h>

#include <new>
#include <optional>

namespace {

// The refusable reads running on this thread, one inside another.
thread_local int refusableReads = 0;

struct RefusableRead {
    RefusableRead() { ++refusableReads; }
    ~RefusableRead() { --refusableReads; }
};

}  // namespace

bool ZtMemoryRefusable() { return refusableReads > 0; }

void ZtMemoryRefused(long long count, long long bytes) {
    if (refusableReads > 0)
        throw std::bad_alloc();
    ZtFatal(
        "\nUnable to allocate memory!\n"
        "Attempted to allocate %lld elements, total size: %lld.\n\n",
        count, bytes);
}

ZtMemoryFence::ZtMemoryFence(uint64_t room) {
    if (room == UINT64_MAX)
        return;
    const uint64_t used = ZtProcessDataBytes();
    struct rlimit limit;
    if (used == 0 || ::getrlimit(RLIMIT_DATA, &limit) != 0)
        return;
    const uint64_t fence = used + room < used ? UINT64_MAX : used + room;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= fence)
        return;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < fence)
        return;
    oldSoft_ = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(fence);
    standing_ = ::setrlimit(RLIMIT_DATA, &limit) == 0;
}

ZtMemoryFence::~ZtMemoryFence() {
    if (!standing_)
        return;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_DATA, &limit) != 0)
        return;
    limit.rlim_cur = static_cast<rlim_t>(oldSoft_);
    ::setrlimit(RLIMIT_DATA, &limit);
}

void ZtGiveBackFreedMemory() {
    ZtKeptStorage::freeAll();
    ZtStreamText::releaseKept();
    ::malloc_trim(0);
}

bool ZtReadRefusingMemory(const char* path, ZtErrorState& es, const std::function<void()>& read) {
    const uint64_t available = ZtAvailableMemory();
    // An included file reads within the fence of the file that includes it.
    std::optional<ZtMemoryFence> fence;
    if (!ZtMemoryRefusable())
        fence.emplace(available);
    try {
        RefusableRead refusable;
        read();
    } catch (const std::bad_alloc&) {
        // What the read built went with the exception; the fence goes
        // before anything more is asked of the allocator.
        fence.reset();
        ZtGiveBackFreedMemory();
        char size[64];
        ZtFormatByteSize(available, size, sizeof size);
        es.error("Unable to allocate memory to read \"%s\": it needs more than the %s that were "
                 "available.",
                 path, size);
        return false;
    }
    return true;
}
