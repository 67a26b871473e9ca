#include "base/ZtMemoryRefusal.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtBlockPool.h"
#include "base/ZtErrorState.h"
#include "base/ZtFatal.h"
#include "base/ZtKeptStorage.h"
#include "base/ZtStream.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <new>
#include <optional>

namespace {

// The refusable reads running on this thread, one inside another, and the
// fence of the outermost.
thread_local int refusableReads = 0;
thread_local ZtMemoryFence* readFence = nullptr;
// Whether a read inside the outermost one was refused: the outermost then
// fails too, and gives back what was refused once it is let go.
thread_local bool innerReadRefused = false;

struct RefusableRead {
    RefusableRead() { ++refusableReads; }
    ~RefusableRead() { --refusableReads; }
};

// Memory refused within a read ends it: the fence goes at once, so that
// unwinding the read (and the runtime under it) finds memory again.
[[noreturn]] void refuseRead() {
    if (readFence)
        readFence->lift();
    throw std::bad_alloc();
}

// What operator new calls when the allocator refuses it, while a refusable
// read runs: the read is refused, never retried.
void refuseNew() { refuseRead(); }

// The memory a read leaves to the rest of the program when its file takes
// all the rest: what the program needs to say so and go on (its dialogs,
// the runtime's own), a sixteenth of what there was, 4 to 64 MB (half of
// it when there is less).
uint64_t reserveOf(uint64_t available) {
    const uint64_t mb = uint64_t(1) << 20;
    if (available < 8 * mb)
        return available / 2;
    return std::clamp(available / 16, 4 * mb, 64 * mb);
}

}  // namespace

bool ZtMemoryRefusable() { return refusableReads > 0; }

void ZtMemoryRefused(long long count, long long bytes) {
    if (refusableReads > 0)
        refuseRead();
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

ZtMemoryFence::~ZtMemoryFence() { lift(); }

void ZtMemoryFence::lift() {
    if (!standing_)
        return;
    standing_ = false;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_DATA, &limit) != 0)
        return;
    limit.rlim_cur = static_cast<rlim_t>(oldSoft_);
    ::setrlimit(RLIMIT_DATA, &limit);
}

void ZtGiveBackFreedMemory() {
    ZtBlockPool::releaseEmptyChunks();
    ZtKeptStorage::freeAll();
    ZtStreamText::releaseKept();
    ::malloc_trim(0);
}

bool ZtReadRefusingMemory(const char* path, ZtErrorState& es, const std::function<void()>& read,
                          const std::function<void()>& discard) {
    const uint64_t available = ZtAvailableMemory();
    // An included file reads within the fence of the file that includes it.
    const bool outermost = !ZtMemoryRefusable();
    std::optional<ZtMemoryFence> fence;
    std::new_handler handlerBefore = nullptr;
    if (outermost) {
        fence.emplace(available == UINT64_MAX ? available : available - reserveOf(available));
        readFence = &*fence;
        handlerBefore = std::set_new_handler(refuseNew);
        innerReadRefused = false;
    }
    const auto done = [&] {
        if (!outermost)
            return;
        std::set_new_handler(handlerBefore);
        readFence = nullptr;
        fence.reset();
    };
    // What the read built went with the exception, or goes now: only then
    // is there memory to give back.
    const auto letGo = [&] {
        if (discard)
            discard();
        if (outermost)
            ZtGiveBackFreedMemory();
        else
            innerReadRefused = true;
    };
    try {
        RefusableRead refusable;
        read();
    } catch (const std::bad_alloc&) {
        done();
        letGo();
        char size[64];
        ZtFormatByteSize(available, size, sizeof size);
        es.error("Unable to allocate memory to read \"%s\": it needs more than the %s that were "
                 "available.",
                 path, size);
        return false;
    } catch (...) {
        done();
        throw;
    }
    done();
    if (outermost && innerReadRefused) {
        innerReadRefused = false;
        letGo();
    }
    return true;
}
