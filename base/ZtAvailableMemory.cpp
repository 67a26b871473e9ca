#include "base/ZtAvailableMemory.h"

#include "base/ZtBlockPool.h"
#include "base/ZtCString.h"
#include "base/ZtErrorState.h"
#include "base/ZtStandingFence.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cstdint>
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
// /proc/self/status); UINT64_MAX without a limit. The data limit the
// standing fence holds is the group's room, counted on its own: the
// process's own limit is the one it had before.
uint64_t roomUnder(int resource, const char* usedKey) {
    struct rlimit limit;
    if (::getrlimit(resource, &limit) != 0)
        return UINT64_MAX;
    if (resource == RLIMIT_DATA && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<uint64_t>(limit.rlim_cur) == ZtStandingFence::limit())
        limit.rlim_cur = ZtStandingFence::ownLimit() == UINT64_MAX
                             ? RLIM_INFINITY
                             : static_cast<rlim_t>(ZtStandingFence::ownLimit());
    if (limit.rlim_cur == RLIM_INFINITY)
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

// The page cache a group's usage counts that the kernel reclaims before it
// kills for the group's limit: the file pages on its inactive list, less
// those still to be written back (memory.stat; version 1 names the counts
// of the group and its descendants total_*). A group's usage counts every
// file it read or wrote until the limit is reached, which in a container
// that has run a while is all of it.
uint64_t reclaimableCache(const std::string& dir, bool version2) {
    FILE* f = std::fopen((dir + "/memory.stat").c_str(), "re");
    if (!f)
        return 0;
    const char* const inactiveKey = version2 ? "inactive_file" : "total_inactive_file";
    const char* const dirtyKey = version2 ? "file_dirty" : "total_dirty";
    const char* const writebackKey = version2 ? "file_writeback" : "total_writeback";
    uint64_t inactive = 0, unwritten = 0;
    char key[64];
    unsigned long long value = 0;
    while (std::fscanf(f, "%63s %llu", key, &value) == 2) {
        if (std::strcmp(key, inactiveKey) == 0)
            inactive = value;
        else if (std::strcmp(key, dirtyKey) == 0 || std::strcmp(key, writebackKey) == 0)
            unwritten += value;
    }
    std::fclose(f);
    return inactive > unwritten ? inactive - unwritten : 0;
}

// The room the memory limits of the process's control group and of its
// ancestors leave: the limit less what the group is charged and the kernel
// cannot reclaim (version 2: memory.max and memory.current, version 1:
// memory.limit_in_bytes and memory.usage_in_bytes, less the reclaimable
// page cache of memory.stat); UINT64_MAX when no limit applies or none can
// be read. In a container MemAvailable tells the host's memory; the
// group's limit is what the kernel holds the process to.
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
        // Version 1 writes "no limit" as the largest count of pages it
        // keeps: a limit past an exabyte is none.
        constexpr uint64_t kNoLimit = uint64_t(1) << 60;
        if (fileNumber(dir + limitFile, &limit, &unlimited) && !unlimited && limit < kNoLimit &&
            fileNumber(dir + usageFile, &usage, &usageUnlimited)) {
            const uint64_t reclaimable = std::min(usage, reclaimableCache(dir, version2));
            const uint64_t held = usage - reclaimable;
            room = std::min(room, limit > held ? limit - held : 0);
        }
        if (path.empty() || path == "/")
            break;
        const size_t slash = path.find_last_of('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
    return room;
}

// What a program holds ready for its allocations (ZtSetHeldReadyMemory).
std::atomic<uint64_t (*)()> heldReady{nullptr};

// The room of what counts pages in memory (ZtMemoryInUseRoom).
uint64_t memoryInUseRoom() {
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
    return std::min(available, cgroupRoom());
}

// The memory available (ZtAvailableMemory), with held free bytes added to
// the room the process's own limits leave.
uint64_t availableMemory(uint64_t (*heldFree)()) {
    uint64_t available = memoryInUseRoom();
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

uint64_t ZtMemoryInUseRoom() { return memoryInUseRoom(); }

uint64_t ZtControlGroupRoom() { return cgroupRoom(); }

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

uint64_t ZtBytesNotResident(const void* start, size_t bytes) {
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0 || bytes == 0)
        return 0;
    const uintptr_t page = static_cast<uintptr_t>(pageSize);
    const uintptr_t from = reinterpret_cast<uintptr_t>(start) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(start) + bytes + page - 1) & ~(page - 1);
    // A vector per 64 MB of pages: no large allocation however large the
    // range.
    const uintptr_t step = page * 16384;
    unsigned char resident[16384];
    uint64_t absent = 0;
    for (uintptr_t at = from; at < to; at += step) {
        const uintptr_t length = std::min(step, to - at);
        if (::mincore(reinterpret_cast<void*>(at), length, resident) != 0)
            continue;
        for (uintptr_t i = 0; i < length / page; ++i)
            if (!(resident[i] & 1))
                absent += page;
    }
    return absent;
}

uint64_t ZtHeapBytesNotResident() {
    FILE* f = std::fopen("/proc/self/maps", "re");
    if (!f)
        return 0;
    uint64_t absent = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long start = 0, end = 0;
        if (std::strstr(line, "[heap]") && std::sscanf(line, "%llx-%llx", &start, &end) == 2 &&
            end > start)
            absent += ZtBytesNotResident(reinterpret_cast<const void*>(start),
                                         static_cast<size_t>(end - start));
    }
    std::fclose(f);
    return absent;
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

namespace {

// Whether bytes fit the memory available; false after
//   "File \"<path>\" is too large to <what>: <doing> it takes about <size> of
//    memory, and <size> are available.<after>"
bool checkFits(const char* path, uint64_t bytes, const char* what, const char* doing,
               const char* after, ZtErrorState& es) {
    const uint64_t available = ZtMemoryForReading();
    if (bytes <= available)
        return true;
    char need[64], have[64];
    ZtFormatByteSize(bytes, need, sizeof need);
    ZtFormatByteSize(available, have, sizeof have);
    es.error(
        "File \"%s\" is too large to %s: %s it takes about %s of memory, and %s are "
        "available.%s",
        path, what, doing, need, have, after);
    return false;
}

}  // namespace

bool ZtCheckMemoryToShow(const char* path, uint64_t bytes, ZtErrorState& es) {
    return checkFits(path, bytes, "show", "showing", "", es);
}

bool ZtCheckMemoryToDraw(const char* path, uint64_t bytes, ZtErrorState& es) {
    return checkFits(path, bytes, "draw in the 3-D view", "drawing",
                     " The 3-D view stays off; the document is untouched.", es);
}
