#include "base/ZtAvailableMemory.h"

#include "base/ZtBlockPool.h"
#include "base/ZtCString.h"
#include "base/ZtErrorState.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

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

// The first number of a file of one line ("max" reads as no limit);
// false when the file is missing or holds no number.
bool fileNumber(const std::string& path, uint64_t* value, bool* unlimited) {
    FILE* f = std::fopen(path.c_str(), "re");
    if (!f)
        return false;
    char text[64] = {};
    const bool read = std::fgets(text, sizeof text, f) != nullptr;
    std::fclose(f);
    if (!read)
        return false;
    *unlimited = std::strncmp(text, "max", 3) == 0;
    unsigned long long n = 0;
    if (!*unlimited && std::sscanf(text, "%llu", &n) != 1)
        return false;
    *value = n;
    return true;
}

// The mount point of the cgroup hierarchy that holds the memory controller:
// the version-2 hierarchy (type cgroup2), or a version-1 one whose options
// name "memory". Empty when none is mounted.
std::string memoryHierarchy(bool version2) {
    FILE* f = std::fopen("/proc/self/mountinfo", "re");
    if (!f)
        return std::string();
    std::string found;
    char line[4096];
    while (found.empty() && std::fgets(line, sizeof line, f)) {
        // "<id> <parent> <dev> <root> <mount point> <options> ... - <type> <source> <super options>"
        char root[1024], point[1024];
        if (std::sscanf(line, "%*s %*s %*s %1023s %1023s", root, point) != 2)
            continue;
        const char* dash = std::strstr(line, " - ");
        if (!dash)
            continue;
        char type[64], source[256], options[2048] = "";
        if (std::sscanf(dash + 3, "%63s %255s %2047s", type, source, options) < 2)
            continue;
        if (version2
                ? std::strcmp(type, "cgroup2") == 0
                : std::strcmp(type, "cgroup") == 0 &&
                      (std::strstr(options, ",memory") || std::strncmp(options, "memory", 6) == 0))
            found = point;
    }
    std::fclose(f);
    return found;
}

// The process's cgroup path in the hierarchy that holds the memory
// controller, from /proc/self/cgroup: the "0::<path>" line of version 2 or
// the line whose controllers name "memory" in version 1.
bool memoryCgroupPath(bool* version2, std::string* path) {
    FILE* f = std::fopen("/proc/self/cgroup", "re");
    if (!f)
        return false;
    std::string v1, v2;
    bool haveV1 = false, haveV2 = false;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        line[std::strcspn(line, "\n")] = '\0';
        char* first = std::strchr(line, ':');
        char* second = first ? std::strchr(first + 1, ':') : nullptr;
        if (!second)
            continue;
        const std::string controllers(first + 1, second);
        if (std::strncmp(line, "0:", 2) == 0 && controllers.empty()) {
            v2 = second + 1;
            haveV2 = true;
        }
        for (size_t at = 0; at <= controllers.size();) {
            const size_t end = std::min(controllers.find(',', at), controllers.size());
            if (controllers.compare(at, end - at, "memory") == 0) {
                v1 = second + 1;
                haveV1 = true;
            }
            at = end + 1;
        }
    }
    std::fclose(f);
    // A version-1 memory controller holds the limits where both are there.
    *version2 = !haveV1;
    *path = haveV1 ? v1 : v2;
    return haveV1 || haveV2;
}

// The room the memory limits of the process's control group and of its
// ancestors leave (limit less usage; version 2: memory.max less
// memory.current, version 1: memory.limit_in_bytes less
// memory.usage_in_bytes); UINT64_MAX when no limit applies or none can be
// read. In a container MemAvailable tells the host's memory; the group's
// limit is what the kernel holds the process to.
uint64_t cgroupRoom() {
    bool version2 = false;
    std::string path;
    if (!memoryCgroupPath(&version2, &path))
        return UINT64_MAX;
    const std::string mount = memoryHierarchy(version2);
    if (mount.empty())
        return UINT64_MAX;
    const char* limitFile = version2 ? "/memory.max" : "/memory.limit_in_bytes";
    const char* usageFile = version2 ? "/memory.current" : "/memory.usage_in_bytes";
    uint64_t room = UINT64_MAX;
    // From the group up to the hierarchy's root; a path the mount does not
    // show (another cgroup namespace's) is skipped.
    for (;;) {
        const std::string dir = mount + (path == "/" ? "" : path);
        uint64_t limit = 0, usage = 0;
        bool unlimited = false, usageUnlimited = false;
        if (fileNumber(dir + limitFile, &limit, &unlimited) && !unlimited &&
            fileNumber(dir + usageFile, &usage, &usageUnlimited))
            room = std::min(room, limit > usage ? limit - usage : 0);
        if (path.empty() || path == "/")
            break;
        const size_t slash = path.find_last_of('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
    return room;
}

// What a program holds ready for its allocations (ZtSetHeldReadyMemory).
std::atomic<uint64_t (*)()> heldReady{nullptr};

// The memory available (ZtAvailableMemory), with held free bytes added to
// the room the process's own limits leave.
uint64_t availableMemory(uint64_t (*heldFree)()) {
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
    const uint64_t groupRoom = cgroupRoom();
    if (groupRoom < available)
        available = groupRoom;
    uint64_t addressRoom = roomUnder(RLIMIT_AS, "VmSize:");
    uint64_t dataRoom = roomUnder(RLIMIT_DATA, "VmData:");
    if (heldFree && std::min(addressRoom, dataRoom) < available) {
        const uint64_t held = heldFree();
        for (uint64_t* room : {&addressRoom, &dataRoom})
            if (*room != UINT64_MAX)
                *room = *room + held < *room ? UINT64_MAX - 1 : *room + held;
    }
    if (addressRoom < available)
        available = addressRoom;
    if (dataRoom < available)
        available = dataRoom;
    return available;
}

}  // namespace

uint64_t ZtAvailableMemory() { return availableMemory(nullptr); }

uint64_t ZtHeldFreeMemory() {
    uint64_t held = ZtBlockPool::reservedBytes();
    if (const auto bytesNow = heldReady.load())
        held += bytesNow();
#ifdef __GLIBC__
    held += mallinfo2().fordblks;
#endif
    return held;
}

void ZtSetHeldReadyMemory(uint64_t (*bytesNow)()) { heldReady.store(bytesNow); }

uint64_t ZtMemoryForReading() { return availableMemory(ZtHeldFreeMemory); }

uint64_t ZtProcessDataBytes() {
    uint64_t kb = 0;
    return procValueKb("/proc/self/status", "VmData:", &kb) ? kb * 1024 : 0;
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
    const uint64_t available = ZtMemoryForReading();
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

bool ZtCheckMemoryToShow(const char* path, uint64_t bytes, ZtErrorState& es) {
    const uint64_t available = ZtMemoryForReading();
    if (bytes <= available)
        return true;
    char need[64], have[64];
    ZtFormatByteSize(bytes, need, sizeof need);
    ZtFormatByteSize(available, have, sizeof have);
    es.error(
        "File \"%s\" is too large to show: showing it takes about %s of memory, and %s are "
        "available.",
        path, need, have);
    return false;
}
