#include "base/ZtAvailableMemory.h"

#include "base/ZtCString.h"
#include "base/ZtErrorState.h"

#include <sys/resource.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>

namespace {

// The value in kB of the line that starts with key in a /proc file of
// "Key:   <n> kB" lines; false when the file or the line is missing.
bool procValueKb(const char* file, const char* key, uint64_t* kb) {
    FILE* f = std::fopen(file, "re");
    if (!f)
        return false;
    const size_t keyLength = std::strlen(key);
    char line[256];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) {
        unsigned long long value = 0;
        if (std::strncmp(line, key, keyLength) == 0 &&
            std::sscanf(line + keyLength, " %llu", &value) == 1) {
            *kb = value;
            found = true;
        }
    }
    std::fclose(f);
    return found;
}

// The room a limit leaves above what the process uses of it (usedKey in
// /proc/self/status); UINT64_MAX without a limit.
uint64_t roomUnder(int resource, const char* usedKey) {
    struct rlimit limit;
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return UINT64_MAX;
    uint64_t usedKb = 0;
    if (!procValueKb("/proc/self/status", usedKey, &usedKb))
        return UINT64_MAX;
    const uint64_t used = usedKb * 1024;
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace

uint64_t ZtAvailableMemory() {
    uint64_t available = UINT64_MAX;
    uint64_t memKb = 0;
    if (procValueKb("/proc/meminfo", "MemAvailable:", &memKb)) {
        uint64_t swapKb = 0;
        procValueKb("/proc/meminfo", "SwapFree:", &swapKb);
        available = (memKb + swapKb) * 1024;
    } else {
        const long pages = ::sysconf(_SC_AVPHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0)
            available = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    }
    const uint64_t addressRoom = roomUnder(RLIMIT_AS, "VmSize:");
    const uint64_t dataRoom = roomUnder(RLIMIT_DATA, "VmData:");
    if (addressRoom < available)
        available = addressRoom;
    if (dataRoom < available)
        available = dataRoom;
    return available;
}

void ZtFormatByteSize(uint64_t bytes, char* out, int outSize) {
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1024) {
        ZtSnprintf(out, outSize, "%llu bytes", static_cast<unsigned long long>(bytes));
        return;
    }
    double value = static_cast<double>(bytes) / 1024;
    unsigned unit = 0;
    while (value >= 1024 && unit + 1 < sizeof units / sizeof units[0]) {
        value /= 1024;
        ++unit;
    }
    ZtSnprintf(out, outSize, "%.1f %s (%llu bytes)", value, units[unit],
               static_cast<unsigned long long>(bytes));
}

bool ZtCheckMemoryFor(const char* path, uint64_t fileBytes, double builtPerByte, ZtErrorState& es) {
    const double needed = static_cast<double>(fileBytes) * (1.0 + builtPerByte);
    const uint64_t available = ZtAvailableMemory();
    if (needed <= static_cast<double>(available))
        return true;
    // A need beyond what 64 bits count is said as the largest count.
    const uint64_t need = needed >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(needed);
    char size[64], need_[64], have[64];
    ZtFormatByteSize(fileBytes, size, sizeof size);
    ZtFormatByteSize(need, need_, sizeof need_);
    ZtFormatByteSize(available, have, sizeof have);
    es.error(
        "File \"%s\" is too large to read: reading its %s takes about %s of memory, and "
        "%s are available.",
        path, size, need_, have);
    return false;
}
