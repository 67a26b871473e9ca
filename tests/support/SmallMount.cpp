/*
 * Mounts a small tmpfs on a folder inside a TempDir, stopping at the first step that fails with
 * the reason kept and mounted_ still false.
 */
#include "tests/support/SmallMount.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vtest {

namespace {

const char kOptions[] = "size=1m,mode=0755";

}  // namespace

SmallMount::SmallMount() : path_(dir_.file("mount")) {
    if (::geteuid() != 0) {
        whyNot_ = "mounting a file system needs root";
        return;
    }
    if (::mkdir(path_.c_str(), 0755) != 0) {
        whyNot_ = "no folder to mount on: " + std::string(std::strerror(errno));
        return;
    }
    if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, kOptions) != 0) {
        whyNot_ = "the system refused to mount a tmpfs: " + std::string(std::strerror(errno));
        return;
    }
    mounted_ = true;
}

// This body runs before dir_ is destroyed, so the mount is detached before its folder is removed.
SmallMount::~SmallMount() {
    // Detached: a descriptor a failed test left open cannot keep it.
    if (mounted_)
        ::umount2(path_.c_str(), MNT_DETACH);
}

bool SmallMount::setReadOnly(bool readOnly) const {
    // A remount sets the flags anew, so nosuid and nodev are repeated here.
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    return mounted_ && ::mount("tmpfs", path_.c_str(), "tmpfs", flags, kOptions) == 0;
}

}  // namespace vtest
