// A small file system of a test's own (a tmpfs of 1 MB) mounted on a fresh
// folder, which the test can make read-only and writable again, as a disk
// remounted under a running program: only where the machine allows a mount
// (root, no container that refuses it); otherwise made() is false and
// whyNot() says why, for the test's skip. Unmounted, and its folder
// removed, when the object goes.
//
//     vtest::SmallMount disk;
//     if (!disk.made())
//         GTEST_SKIP() << disk.whyNot();
//     vtest::writeFile(disk.file("walk.dof"), text);
//     ASSERT_TRUE(disk.setReadOnly(true));
#pragma once

#include "tests/support/TestSupport.h"

#include <string>

namespace vtest {

class SmallMount {
public:
    SmallMount();
    ~SmallMount();
    SmallMount(const SmallMount&) = delete;
    SmallMount& operator=(const SmallMount&) = delete;

    bool made() const { return mounted_; }
    const std::string& whyNot() const { return whyNot_; }
    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Remounts it read-only (or writable again); false when that is refused.
    bool setReadOnly(bool readOnly) const;

private:
    TempDir dir_;
    std::string path_;
    bool mounted_ = false;
    std::string whyNot_;
};

}  // namespace vtest
