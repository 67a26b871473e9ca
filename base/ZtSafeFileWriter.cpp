#include "base/ZtSafeFileWriter.h"

#include "base/ZtCompStream.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// The permission bits a newly created file gets.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(ZtFileCreationMode()) & ~mask & 07777;
}

// The name at the end of path's chain of symbolic links, also when the last
// link leads to nothing yet (the file is then created there). False, with
// errno set, for a loop of links or a link that cannot be read.
bool followLinks(const char* path, ZtStr* end) {
    ZtStr p(path);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(p.chars(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *end = p;
            return true;
        }
        char to[PATH_MAX];
        const ssize_t n = ::readlink(p.chars(), to, sizeof to - 1);
        if (n < 0)
            return false;
        to[n] = '\0';
        const ZtStr dir = ZtDirName(p.chars());
        p = to[0] == '/' || dir.isNull() ? ZtStr(to) : ZtJoinPath(dir, to);
    }
    errno = ELOOP;
    return false;
}

// The longest file name part kept in a temporary's name: with the leading
// '.' and the ".XXXXXX" it stays within the usual limit of 255 bytes.
const int kMaxTempBaseLength = 200;

ZtPathIdentity::Entry entryOf(const struct stat& st) {
    ZtPathIdentity::Entry e;
    e.exists = true;
    e.kind = static_cast<uint32_t>(st.st_mode & S_IFMT);
    e.device = static_cast<uint64_t>(st.st_dev);
    e.inode = static_cast<uint64_t>(st.st_ino);
    e.changedSeconds = static_cast<int64_t>(st.st_ctim.tv_sec);
    e.changedNanoseconds = static_cast<int64_t>(st.st_ctim.tv_nsec);
    return e;
}

// Makes a new file in dirFd named prefix and six letters, as mkostemp does
// for a path: the directory is the one already open, so the temporary is
// made where the target's entry is checked and renamed.
int makeTemporary(int dirFd, const ZtStr& prefix, ZtStr* name) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::atomic<uint64_t> sequence{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The time, the process and a sequence number, mixed (splitmix64):
        // names that rarely meet. O_EXCL refuses a name in use, and the
        // next is tried.
        struct timespec ts;
        ::clock_gettime(CLOCK_REALTIME, &ts);
        uint64_t x = static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 32) ^
                     (sequence.fetch_add(1) * 0x9e3779b97f4a7c15ULL);
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        x ^= x >> 31;
        char suffix[7];
        for (int i = 0; i < 6; ++i, x /= sizeof letters - 1)
            suffix[i] = letters[x % (sizeof letters - 1)];
        suffix[6] = '\0';
        *name = prefix + suffix;
        const int fd = ::openat(dirFd, name->chars(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The refusal of a path that no longer names what it named when the user
// was asked about it.
ZtStr changedText(const ZtStr& path, const ZtPathIdentity& asked) {
    return ZtStr("File \"") + path +
           (asked.end.exists ? "\" changed since the question whether to overwrite it."
                             : "\" appeared since it was chosen.");
}

}  // namespace

ZtPathIdentity ZtPathIdentity::of(const char* path) {
    ZtPathIdentity id;
    struct stat st;
    if (!path || ::lstat(path, &st) != 0)
        return id;
    id.name = entryOf(st);
    id.isLink = S_ISLNK(st.st_mode);
    if (!id.isLink) {
        id.end = id.name;
        return id;
    }
    ZtStr end;
    if (followLinks(path, &end) && ::lstat(end.chars(), &st) == 0)
        id.end = entryOf(st);
    return id;
}

ZtSafeFileWriter::~ZtSafeFileWriter() {
    abandon();
}

bool ZtSafeFileWriter::fail(int err) {
    if (failure_.isNull()) {
        char* text = ZtErrorString(err);
        failure_ = text;
        std::free(text);
    }
    return false;
}

bool ZtSafeFileWriter::stillAsked() {
    ZtPathIdentity::Entry now;
    struct stat st;
    if (::fstatat(dirFd_, targetName_.chars(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        now = entryOf(st);
    if (now == asked_.end)
        return true;
    failure_ = changedText(path_, asked_);
    return false;
}

bool ZtSafeFileWriter::open(const char* path, const ZtPathIdentity* asked) {
    abandon();
    failure_ = ZtStr();
    newOnly_ = false;
    checkAsked_ = asked != nullptr;
    if (asked)
        asked_ = *asked;
    if (!path || !*path)
        return fail(ENOENT);
    path_ = path;

    // Write the file a symbolic link names; the link itself stays.
    if (!followLinks(path, &target_))
        return fail(errno);
    // The name the user was asked about is still the same entry: a link
    // put in a file's place, or another link in a link's, is not followed.
    if (asked) {
        ZtPathIdentity::Entry name;
        struct stat st;
        if (::lstat(path, &st) == 0)
            name = entryOf(st);
        if (name != asked->name) {
            failure_ = changedText(path_, *asked);
            return false;
        }
    }

    // Only a regular file is replaced: renaming over a device or a pipe
    // would put a plain file in its place, and writing into one can block
    // for ever or never end.
    struct stat st;
    const bool exists = ::stat(target_.chars(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        failure_ = ZtStr("File \"") + path + "\" is not a regular file.";
        return false;
    }

    // The directory is held open: the checks of the target's entry, the
    // temporary and the rename all happen in it, even if its path is
    // moved meanwhile.
    ZtStr dir = ZtDirName(target_.chars());
    if (dir.isNull())
        dir = ".";
    dirFd_ = ::open(dir.chars(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0) {
        failure_ = ZtNewEntryRefusedText(dir, errno, "file");
        return false;
    }
    targetName_ = ZtBaseName(target_.chars());
    if (asked && !stillAsked()) {
        abandon();
        return false;
    }

    // A long name is shortened so that the temporary's stays within the
    // file system's limit.
    const int keep = static_cast<int>(std::min<int64_t>(targetName_.length(), kMaxTempBaseLength));
    fd_ = makeTemporary(dirFd_, ZtStr(".") + ZtStr(targetName_.chars(), keep) + ".", &writingName_);
    if (fd_ < 0) {
        // The target itself may be writable: the directory is what refuses.
        failure_ = ZtNewEntryRefusedText(dir, errno, "file");
        abandon();
        return false;
    }
    writing_ = ZtJoinPath(dir, writingName_);

    const mode_t mode = exists ? (st.st_mode & 07777) : newFileMode();
    if (::fchmod(fd_, mode) != 0) {
        fail(errno);
        abandon();
        return false;
    }
    return true;
}

bool ZtSafeFileWriter::openNew(const char* path) {
    abandon();
    failure_ = ZtStr();
    checkAsked_ = false;
    newOnly_ = true;
    if (!path || !*path)
        return fail(ENOENT);
    path_ = path;
    // The name itself is placed: a link there is an entry like any other,
    // never followed.
    target_ = path;
    ZtStr dir = ZtDirName(target_.chars());
    if (dir.isNull())
        dir = ".";
    dirFd_ = ::open(dir.chars(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0) {
        failure_ = ZtNewEntryRefusedText(dir, errno, "file");
        return false;
    }
    targetName_ = ZtBaseName(target_.chars());
    const int keep = static_cast<int>(std::min<int64_t>(targetName_.length(), kMaxTempBaseLength));
    fd_ = makeTemporary(dirFd_, ZtStr(".") + ZtStr(targetName_.chars(), keep) + ".", &writingName_);
    if (fd_ < 0) {
        failure_ = ZtNewEntryRefusedText(dir, errno, "file");
        abandon();
        return false;
    }
    writing_ = ZtJoinPath(dir, writingName_);
    if (::fchmod(fd_, newFileMode()) != 0) {
        fail(errno);
        abandon();
        return false;
    }
    return true;
}

bool ZtSafeFileWriter::retarget(const char* path) {
    if (!nameTaken_ || !path || !*path)
        return false;
    const ZtStr dir = ZtDirName(path);
    const ZtStr ownDir = ZtDirName(target_.chars());
    if (dir.isNull() != ownDir.isNull() || (!dir.isNull() && dir != ownDir))
        return false;
    path_ = path;
    target_ = path;
    targetName_ = ZtBaseName(path);
    failure_ = ZtStr();
    nameTaken_ = false;
    return true;
}

bool ZtSafeFileWriter::write(const void* data, size_t n) {
    if (fd_ < 0)
        return fail(EBADF);
    if (!ZtWriteAll(fd_, data, n))
        return fail(errno);
    return failure_.isNull();
}

bool ZtSafeFileWriter::commit() {
    if (!finished_) {
        if (fd_ < 0)
            return fail(EBADF);
        // Filesystems that cannot sync a file say so with EINVAL; that is no
        // failure of the write.
        if (durable_ && ::fsync(fd_) != 0 && errno != EINVAL)
            fail(errno);
        const int fd = fd_;
        fd_ = -1;
        finished_ = true;
        if (::close(fd) != 0)
            fail(errno);
    }
    // The asked file is checked last, as close to the rename as can be: a
    // link put in its place after this check is what the rename replaces
    // (rename never follows the last name), not the file it leads to.
    if (!failure_.isNull() || writingName_.isNull() || (checkAsked_ && !stillAsked())) {
        if (failure_.isNull())
            fail(EBADF);
        abandon();
        return false;
    }
    if (newOnly_) {
        if (!ZtPlaceNewEntry(dirFd_, writingName_.chars(), targetName_.chars())) {
            const int err = errno;
            fail(err);
            // The whole file waits for another name.
            if (err == EEXIST) {
                nameTaken_ = true;
                return false;
            }
            abandon();
            return false;
        }
    } else if (::renameat(dirFd_, writingName_.chars(), dirFd_, targetName_.chars()) != 0) {
        fail(errno);
        abandon();
        return false;
    }
    writing_ = ZtStr();
    writingName_ = ZtStr();
    abandon();
    return true;
}

void ZtSafeFileWriter::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    finished_ = false;
    nameTaken_ = false;
    if (!writingName_.isNull() && dirFd_ >= 0)
        ::unlinkat(dirFd_, writingName_.chars(), 0);
    writing_ = ZtStr();
    writingName_ = ZtStr();
    if (dirFd_ >= 0) {
        ::close(dirFd_);
        dirFd_ = -1;
    }
}

namespace {

// Whether a way of placing failed for want of support by the system or the
// file system, rather than for the name or the entry: the next way is tried.
bool wayUnsupported(ZtNewEntryWay way, int err) {
    switch (way) {
    case ZtNewEntryWay::RenameNoReplace:
        return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP;
    case ZtNewEntryWay::HardLink:
        return err == EPERM || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP ||
               err == EMLINK;
    case ZtNewEntryWay::Reservation: return false;
    }
    return false;
}

bool placeByRename(int dirFd, const char* from, const char* to) {
    return ::renameat2(dirFd, from, dirFd, to, RENAME_NOREPLACE) == 0;
}

bool placeByLink(int dirFd, const char* from, const char* to) {
    if (::linkat(dirFd, from, dirFd, to, 0) != 0)
        return false;
    // The file has its name; a temporary name left behind costs no data.
    ::unlinkat(dirFd, from, 0);
    return true;
}

bool placeByReservation(int dirFd, const char* from, const char* to) {
    const int fd = ::openat(dirFd, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat reserved;
    const bool known = ::fstat(fd, &reserved) == 0;
    ::close(fd);
    // Still the file made here, or someone else's, which stays.
    const auto stillReserved = [&] {
        struct stat now;
        return known && ::fstatat(dirFd, to, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
               now.st_dev == reserved.st_dev && now.st_ino == reserved.st_ino;
    };
    if (!stillReserved()) {
        errno = EEXIST;
        return false;
    }
    if (::renameat(dirFd, from, dirFd, to) == 0)
        return true;
    const int err = errno;
    if (stillReserved())
        ::unlinkat(dirFd, to, 0);
    errno = err;
    return false;
}

}  // namespace

bool ZtPlaceNewEntry(int dirFd, const char* from, const char* to, ZtNewEntryWay first) {
    for (ZtNewEntryWay way :
         {ZtNewEntryWay::RenameNoReplace, ZtNewEntryWay::HardLink, ZtNewEntryWay::Reservation}) {
        if (way < first)
            continue;
        const bool placed = way == ZtNewEntryWay::RenameNoReplace ? placeByRename(dirFd, from, to)
                            : way == ZtNewEntryWay::HardLink      ? placeByLink(dirFd, from, to)
                                                             : placeByReservation(dirFd, from, to);
        if (placed)
            return true;
        if (!wayUnsupported(way, errno))
            return false;
    }
    return false;
}

// The same steps as open, up to the making of the temporary: access stands
// in for it, so that nothing is made.
bool ZtCheckReplaceable(const char* path, ZtErrorState* state) {
    ZtErrorState& es = state ? *state : ZtGlobalErrorState;
    if (!ZtCheckWritable(path, &es))
        return false;
    ZtStr target;
    if (!followLinks(path, &target)) {
        es.addError(ZtFileErrorText("File", errno));
        es.error("File \"%s\" is unwritable.", path);
        return false;
    }
    struct stat st;
    if (::stat(target.chars(), &st) == 0 && !S_ISREG(st.st_mode)) {
        const char* kind = S_ISFIFO(st.st_mode)                         ? "a named pipe"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                           : S_ISSOCK(st.st_mode)                       ? "a socket"
                                                                        : "no regular file";
        if (target == path)
            es.error("File is %s.", kind);
        else
            es.error("File is a link to \"%s\", %s.", target.chars(), kind);
        es.error("File \"%s\" is unwritable.", path);
        return false;
    }
    ZtStr dir = ZtDirName(target.chars());
    if (dir.isNull())
        dir = ".";
    if (::access(dir.chars(), W_OK | X_OK) != 0) {
        es.addError(ZtNewEntryRefusedText(dir, errno, "file"));
        es.error("File \"%s\" is unwritable.", path);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Replacing a whole file

namespace {

enum class Filling {
    Whole,     // the temporary holds what write() wrote
    Failed,    // reason (null for none) and the path still to be said
    Reported,  // the stream has said the reason and the path
};

// Fills the writer's open temporary through write(), encoded for shown's
// compression extension; the temporary is abandoned unless it was filled
// whole.
Filling fillTemporary(ZtSafeFileWriter& file, const char* shown,
                      const std::function<bool(std::ostream&)>& write, ZtErrorState& es,
                      ZtStr* reason) {
    const int fd = ::dup(file.fd());
    if (fd < 0) {
        *reason = ZtStr(std::strerror(errno));
        file.abandon();
        return Filling::Failed;
    }
    ZtStr ext;
    ZtCompressionExtension(shown, &ext);
    bool attached, wrote = false, closed;
    {
        ZtCompOFStream os;
        attached = os.attach(fd, shown, ext, &es);
        if (attached)
            wrote = write(os);
        os.flush();
        wrote = wrote && !os.fail();
        closed = os.close();
    }
    if (attached && closed && wrote)
        return Filling::Whole;
    file.abandon();
    // A stream that failed to write has reported the reason and the path
    // already.
    return attached && !closed ? Filling::Reported : Filling::Failed;
}

}  // namespace

// The file goes through a ZtSafeFileWriter, which makes and finally renames
// the temporary; the stream writes the temporary's descriptor, through the
// encoder of path's compression extension when it has one, and reports its
// own failures with their reasons.
bool ZtReplaceFile(const char* path, const std::function<bool(std::ostream&)>& write,
                   ZtErrorState* state, const ZtPathIdentity* asked) {
    ZtErrorState& es = state ? *state : ZtGlobalErrorState;
    const char* shown = path ? path : "";
    auto fail = [&](const ZtStr& reason) {
        if (!reason.isNull())
            es.addError(reason);
        es.error("Unable to write \"%s\".", shown);
        return false;
    };
    ZtSafeFileWriter file;
    if (!file.open(path, asked))
        return fail(file.failure());
    ZtStr reason;
    switch (fillTemporary(file, shown, write, es, &reason)) {
    case Filling::Whole: break;
    case Filling::Failed: return fail(reason);
    case Filling::Reported: return false;
    }
    if (!file.commit())
        return fail(file.failure());
    return true;
}

ZtStr ZtWriteNewFile(const std::function<ZtStr(int n)>& nameAt,
                     const std::function<bool(std::ostream&)>& write, ZtErrorState* state) {
    ZtErrorState& es = state ? *state : ZtGlobalErrorState;
    const ZtStr first = nameAt(1);
    const char* shown = first.isNull() ? "" : first.chars();
    auto fail = [&](const ZtStr& reason) {
        if (!reason.isNull())
            es.addError(reason);
        es.error("Unable to write \"%s\".", shown);
        return ZtStr();
    };
    ZtSafeFileWriter file;
    if (!file.openNew(first.chars()))
        return fail(file.failure());
    ZtStr reason;
    switch (fillTemporary(file, shown, write, es, &reason)) {
    case Filling::Whole: break;
    case Filling::Failed: return fail(reason);
    case Filling::Reported: return ZtStr();
    }
    // Each name taken by the time the file is placed passes to the next;
    // the names run out only with the numbers.
    ZtStr placed = first;
    for (int n = 2; !file.commit(); ++n) {
        if (!file.nameTaken() || n == INT_MAX)
            return fail(file.failure());
        placed = nameAt(n);
        if (!file.retarget(placed.chars())) {
            file.abandon();
            return fail(ZtStr("The name \"") + placed + "\" is not in the folder of \"" + first +
                        "\".");
        }
    }
    return placed;
}

bool ZtSaveFile(const char* path, const std::function<bool(std::ostream&)>& write,
                const ZtPathIdentity* asked) {
    bool reached = false;
    ZtErrorState replacing;
    const bool saved = ZtReplaceFile(
        path,
        [&](std::ostream& os) {
            reached = true;
            return write(os);
        },
        &replacing, asked);
    if (saved)
        return true;
    // The chain is newest first: collect it to pass it on oldest first,
    // leaving out the newest.
    std::vector<const ZtErrorMessage*> chain;
    for (const ZtErrorMessage* m = replacing.message(); m; m = m->next())
        chain.push_back(m);
    for (size_t i = chain.size(); i-- > 1;) {
        if (chain[i]->isWarning())
            ZtGlobalErrorState.pushWarning(chain[i]->text());
        else
            ZtGlobalErrorState.pushError(chain[i]->text());
    }
    ZtError(reached ? "Unable to write '%s'." : "Unable to open '%s'.", path ? path : "");
    return false;
}
