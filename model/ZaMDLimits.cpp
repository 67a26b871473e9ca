#include "model/ZaMDLimits.h"

#include <sys/mman.h>
#include <unistd.h>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

// The counts of the outermost open scope of this thread; null when none is
// open.
thread_local std::map<std::string, int, std::less<>>* openCounts = nullptr;

}  // namespace

void ZaMDPrepareStorage(void* p, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    // The whole pages inside the range; a page it shares with other blocks
    // comes as it always did.
    static const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = (reinterpret_cast<uintptr_t>(p) + pageSize - 1) & ~(pageSize - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(pageSize - 1);
    if (end <= start + pageSize)
        return;
    // Storage that held values before (memory the allocator kept) is in
    // place already; asking for it again would only walk its pages. Its
    // first and last pages stand for the range.
    unsigned char first = 0, last = 0;
    if (::mincore(reinterpret_cast<void*>(start), pageSize, &first) == 0 && (first & 1) &&
        ::mincore(reinterpret_cast<void*>(end - pageSize), pageSize, &last) == 0 && (last & 1))
        return;
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

ZaMDWarningScope::ZaMDWarningScope() {
    if (!openCounts) {
        openCounts = &counts_;
        outermost_ = true;
    }
}

ZaMDWarningScope::~ZaMDWarningScope() {
    if (outermost_)
        openCounts = nullptr;
}

void ZaMDWarning(const char* format, ...) {
    // The error state keeps at most 1023 characters of a formatted message.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (openCounts) {
        auto it = openCounts->find(std::string_view(text));
        if (it == openCounts->end())
            it = openCounts->emplace(text, 0).first;
        if (it->second >= ZaMDMaxRepeatedWarnings)
            return;
        ++it->second;
    }
    ZtAddWarning(ZtStr(text));
}
