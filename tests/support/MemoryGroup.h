// A memory control group of a test's own, as a container's limit: made
// under the group the test runs in, in the hierarchy that holds the memory
// controller (version 1: memory.limit_in_bytes, version 2: memory.max), and
// removed when the object goes (its processes must have ended by then). A
// group charges what its processes have in memory, and the kernel ends a
// process that takes it past its limit (SIGKILL, an oom_kill counted).
// Only where the machine allows one: root, a mounted memory controller, and
// for version 2 a controller enabled below the test's group; otherwise
// made() is false and whyNot() says what is missing, for the test's skip.
//
//     vtest::MemoryGroup group(256 << 20);
//     if (!group.made())
//         GTEST_SKIP() << group.whyNot();
//     vtest::runInChild([&] { return group.join() ? work() : 2; });
//     EXPECT_EQ(group.oomKills(), 0);
#pragma once

#include <cstdint>
#include <string>

namespace vtest {

class MemoryGroup {
public:
    explicit MemoryGroup(uint64_t limit);
    ~MemoryGroup();
    MemoryGroup(const MemoryGroup&) = delete;
    MemoryGroup& operator=(const MemoryGroup&) = delete;

    bool made() const { return !dir_.empty(); }
    const std::string& whyNot() const { return whyNot_; }
    const std::string& path() const { return dir_; }

    // Moves the process (0: the calling one) into the group: what it takes
    // from then on is charged to the group.
    bool join(int pid = 0) const;
    // Puts the calling process back into the group it was in when this one
    // was made.
    bool leave() const;
    // A new limit; false when the kernel refuses it (version 1 refuses one
    // below what it cannot reclaim).
    bool setLimit(uint64_t bytes) const;
    // What the group is charged now (memory.usage_in_bytes,
    // memory.current); 0 when it cannot be read.
    uint64_t usage() const;
    // The processes of the group the kernel's out-of-memory killer ended
    // (oom_kill of memory.oom_control, memory.events).
    long oomKills() const;

    // While it lives the calling process is in the group: a program a test
    // starts meanwhile is charged to the group from its first page on.
    class Joined {
    public:
        explicit Joined(const MemoryGroup& group) : group_(group), joined_(group.join()) {}
        ~Joined() {
            if (joined_)
                group_.leave();
        }
        Joined(const Joined&) = delete;
        Joined& operator=(const Joined&) = delete;
        bool joined() const { return joined_; }

    private:
        const MemoryGroup& group_;
        bool joined_;
    };

private:
    bool make(const std::string& parent, const char* limitFile, uint64_t limit);
    bool writeTo(const std::string& file, const std::string& text) const;

    std::string dir_;     // empty when none was made
    std::string parent_;  // the group the test ran in
    bool version2_ = false;
    std::string whyNot_;
};

}  // namespace vtest
