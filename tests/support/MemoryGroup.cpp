/*
 * Makes a cgroup directory with a memory limit, moves processes in and out by writing their pids
 * to cgroup.procs, and reads back usage and kill counts. The constructor finds the parent group,
 * and make() sets dir_ only once the limit has been accepted, so the other methods check dir_
 * through made() before they touch a file. The version2_ flag set on the way picks the file names
 * for later calls.
 */
#include "tests/support/MemoryGroup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace vtest {

namespace {

std::string firstWordOf(const std::string& file) {
    std::ifstream in(file);
    std::string word;
    in >> word;
    return word;
}

// The value of a "key value" line of a group's file (memory.stat,
// memory.events, memory.oom_control); -1 when it is missing.
long long keyedValue(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    std::string name;
    long long value = 0;
    // Names are compared whole, so "oom_kill" does not match an "oom_kill_disable" line. Reading
    // stops at the first value that is not a number.
    while (in >> name >> value)
        if (name == key)
            return value;
    return -1;
}

}  // namespace

MemoryGroup::MemoryGroup(uint64_t limit) {
    if (::geteuid() != 0) {
        whyNot_ = "making a memory control group needs root";
        return;
    }
    // The test's own group in each hierarchy (/proc/self/cgroup): the
    // version-2 line "0::<path>", the version-1 line naming "memory".
    std::ifstream cgroups("/proc/self/cgroup");
    std::string v1, v2;
    bool haveV1 = false, haveV2 = false;
    for (std::string line; std::getline(cgroups, line);) {
        // In "4:memory:/a" the colons are at 1 and 8, which gives the controllers "memory" and the
        // path "/a".
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        if (line.compare(0, 2, "0:") == 0 && controllers.empty()) {
            v2 = line.substr(second + 1);
            haveV2 = true;
        }
        // The added commas let "memory" match only as a whole entry of a list such as
        // "cpu,memory".
        if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            v1 = line.substr(second + 1);
            haveV1 = true;
        }
    }
    // The root group adds nothing to the mount point, so the parent path gets no doubled slash.
    if (v1 == "/")
        v1.clear();
    if (v2 == "/")
        v2.clear();
    struct stat st;
    if (haveV1 && ::stat("/sys/fs/cgroup/memory", &st) == 0) {
        make("/sys/fs/cgroup/memory" + v1, "memory.limit_in_bytes", limit);
    } else if (haveV2 && ::stat("/sys/fs/cgroup/cgroup.controllers", &st) == 0) {
        version2_ = true;
        make("/sys/fs/cgroup" + v2, "memory.max", limit);
    } else {
        whyNot_ = "no memory controller is mounted at /sys/fs/cgroup";
    }
}

MemoryGroup::~MemoryGroup() {
    // The kernel lets rmdir remove a group with its control files still inside, but not one that
    // holds processes.
    if (!dir_.empty())
        ::rmdir(dir_.c_str());
}

bool MemoryGroup::make(const std::string& parent, const char* limitFile, uint64_t limit) {
    // A name of its own for each group a test process makes.
    static std::atomic<int> made{0};
    const std::string dir =
        parent + "/varko-test-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
    if (::mkdir(dir.c_str(), 0755) != 0) {
        whyNot_ = "cannot make a group under " + parent + ": " + std::strerror(errno);
        return false;
    }
    if (!writeTo(dir + "/" + limitFile, std::to_string(limit))) {
        ::rmdir(dir.c_str());
        whyNot_ = "a group under " + parent + " takes no " + limitFile +
                  " (its memory controller is not enabled)";
        return false;
    }
    dir_ = dir;
    parent_ = parent;
    return true;
}

bool MemoryGroup::writeTo(const std::string& file, const std::string& text) const {
    std::ofstream out(file);
    out << text << '\n';
    // The flush makes the kernel take or refuse the value now, so a refusal shows in the returned
    // stream state.
    out.flush();
    return static_cast<bool>(out);
}

bool MemoryGroup::join(int pid) const {
    return made() && writeTo(dir_ + "/cgroup.procs", std::to_string(pid ? pid : ::getpid()));
}

bool MemoryGroup::leave() const {
    return made() && writeTo(parent_ + "/cgroup.procs", std::to_string(::getpid()));
}

bool MemoryGroup::setLimit(uint64_t bytes) const {
    return made() && writeTo(dir_ + (version2_ ? "/memory.max" : "/memory.limit_in_bytes"),
                             std::to_string(bytes));
}

uint64_t MemoryGroup::usage() const {
    if (!made())
        return 0;
    const std::string word =
        firstWordOf(dir_ + (version2_ ? "/memory.current" : "/memory.usage_in_bytes"));
    // An unreadable file gives an empty word, on which stoull would throw.
    return word.empty() ? 0 : std::stoull(word);
}

long MemoryGroup::oomKills() const {
    if (!made())
        return 0;
    const long long kills =
        keyedValue(dir_ + (version2_ ? "/memory.events" : "/memory.oom_control"), "oom_kill");
    return kills < 0 ? 0 : static_cast<long>(kills);
}

}  // namespace vtest
