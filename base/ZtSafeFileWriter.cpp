#include "base/ZtSafeFileWriter.h"

#include "base/ZtCompStream.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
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

}  // namespace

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

bool ZtSafeFileWriter::open(const char* path) {
    abandon();
    failure_ = ZtStr();
    if (!path || !*path)
        return fail(ENOENT);

    // Write the file a symbolic link names; the link itself stays.
    if (!followLinks(path, &target_))
        return fail(errno);

    // Only a regular file is replaced: renaming over a device or a pipe
    // would put a plain file in its place, and writing into one can block
    // for ever or never end.
    struct stat st;
    const bool exists = ::stat(target_.chars(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        failure_ = ZtStr("File \"") + path + "\" is not a regular file.";
        return false;
    }

    ZtStr dir = ZtDirName(target_.chars());
    if (dir.isNull())
        dir = ".";
    // A long name is shortened so that the temporary's stays within the
    // file system's limit.
    const ZtStr base = ZtBaseName(target_.chars());
    const int keep = static_cast<int>(std::min<int64_t>(base.length(), kMaxTempBaseLength));
    const ZtStr pattern = ZtJoinPath(dir, ZtStr(".") + ZtStr(base.chars(), keep) + ".XXXXXX");
    char* name = pattern.dupChars();
    fd_ = ::mkostemp(name, O_CLOEXEC);
    const int err = errno;
    if (fd_ >= 0)
        writing_ = name;
    delete[] name;
    if (fd_ < 0) {
        // The target itself may be writable: the directory is what refuses.
        failure_ = ZtNewEntryRefusedText(dir, err, "file");
        return false;
    }

    const mode_t mode = exists ? (st.st_mode & 07777) : newFileMode();
    if (::fchmod(fd_, mode) != 0) {
        fail(errno);
        abandon();
        return false;
    }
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
    if (fd_ < 0)
        return fail(EBADF);
    // Filesystems that cannot sync a file say so with EINVAL; that is no
    // failure of the write.
    if (durable_ && ::fsync(fd_) != 0 && errno != EINVAL)
        fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        fail(errno);
    if (!failure_.isNull()) {
        abandon();
        return false;
    }
    if (::rename(writing_.chars(), target_.chars()) != 0) {
        fail(errno);
        abandon();
        return false;
    }
    writing_ = ZtStr();
    return true;
}

void ZtSafeFileWriter::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!writing_.isNull())
        ::unlink(writing_.chars());
    writing_ = ZtStr();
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

// The file goes through a ZtSafeFileWriter, which makes and finally renames
// the temporary; the stream writes the temporary's descriptor, through the
// encoder of path's compression extension when it has one, and reports its
// own failures with their reasons.
bool ZtReplaceFile(const char* path, const std::function<bool(std::ostream&)>& write,
                   ZtErrorState* state) {
    ZtErrorState& es = state ? *state : ZtGlobalErrorState;
    const char* shown = path ? path : "";
    auto fail = [&](const ZtStr& reason) {
        if (!reason.isNull())
            es.addError(reason);
        es.error("Unable to write \"%s\".", shown);
        return false;
    };
    ZtSafeFileWriter file;
    if (!file.open(path))
        return fail(file.failure());
    const int fd = ::dup(file.fd());
    if (fd < 0)
        return fail(ZtStr(std::strerror(errno)));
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
    if (!attached || !closed || !wrote) {
        file.abandon();
        // A stream that failed to write has reported the reason and the
        // path already.
        return attached && !closed ? false : fail(ZtStr());
    }
    if (!file.commit())
        return fail(file.failure());
    return true;
}

bool ZtSaveFile(const char* path, const std::function<bool(std::ostream&)>& write) {
    bool reached = false;
    ZtErrorState replacing;
    const bool saved = ZtReplaceFile(
        path,
        [&](std::ostream& os) {
            reached = true;
            return write(os);
        },
        &replacing);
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
