#include "base/ZtSafeFileWriter.h"

#include "base/ZtCompStream.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The permission bits a newly created file gets.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(ZtFileCreationMode()) & ~mask & 07777;
}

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
    if (!path || !*path) return fail(ENOENT);

    // Write through a symbolic link to the file it names.
    target_ = path;
    struct stat st;
    if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path, resolved)) target_ = resolved;
    }

    const bool exists = ::stat(target_.chars(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        inPlace_ = true;
        writing_ = target_;
        fd_ = ::open(target_.chars(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) {
            writing_ = ZtStr();
            return fail(errno);
        }
        return true;
    }

    ZtStr dir = ZtDirName(target_.chars());
    if (dir.isNull()) dir = ".";
    // A long name is shortened so that the temporary's stays within the
    // file system's limit.
    ZtStr base = ZtBaseName(target_.chars()).left(200);
    ZtStr pattern = ZtJoinPath(dir, ZtStr(".") + base + ".XXXXXX");
    char* name = pattern.dupChars();
    fd_ = ::mkostemp(name, O_CLOEXEC);
    const int err = errno;
    if (fd_ >= 0) writing_ = name;
    delete[] name;
    if (fd_ < 0) return fail(err);

    const mode_t mode = exists ? (st.st_mode & 07777) : newFileMode();
    if (::fchmod(fd_, mode) != 0) {
        fail(errno);
        abandon();
        return false;
    }
    return true;
}

bool ZtSafeFileWriter::write(const void* data, size_t n) {
    if (fd_ < 0) return fail(EBADF);
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t done = ::write(fd_, p, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        p += done;
        n -= static_cast<size_t>(done);
    }
    return failure_.isNull();
}

bool ZtSafeFileWriter::commit() {
    if (fd_ < 0) return fail(EBADF);
    // Filesystems that cannot sync a file say so with EINVAL; that is no
    // failure of the write.
    if (::fsync(fd_) != 0 && errno != EINVAL && !inPlace_) fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    if (!failure_.isNull()) {
        abandon();
        return false;
    }
    if (!inPlace_ && ::rename(writing_.chars(), target_.chars()) != 0) {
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
    if (!inPlace_ && !writing_.isNull()) ::unlink(writing_.chars());
    writing_ = ZtStr();
    inPlace_ = false;
}

// ---------------------------------------------------------------------------
// Replacing a whole file

// The file goes through a ZtSafeFileWriter, which makes and finally renames
// the temporary; the stream writes the temporary by name, through the
// compression command of path's extension when it has one.
bool ZtReplaceFile(const char* path, const std::function<bool(std::ostream&)>& write,
                   ZtErrorState* state) {
    ZtErrorState& es = state ? *state : ZtGlobalErrorState;
    auto fail = [&](const ZtStr& reason) {
        if (!reason.isNull())
            es.addError(reason);
        es.error("Unable to write \"%s\".", path ? path : "");
        return false;
    };
    ZtSafeFileWriter file;
    if (!file.open(path))
        return fail(file.failure());
    ZtStr ext;
    bool ok;
    {
        ZtCompOFStream os;
        if (ZtCompressionExtension(path, &ext))
            ok = os.startCompress(file.writingPath(), ext, &es);
        else
            ok = os.open(file.writingPath().chars(), std::ios_base::out, &es);
        ok = ok && write(os);
        os.flush();
        ok = os.close() && ok && !os.fail();
    }
    if (!ok) {
        file.abandon();
        return fail(ZtStr());
    }
    if (!file.commit())
        return fail(file.failure());
    return true;
}
