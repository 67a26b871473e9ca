/*
 * Answers questions about path names and files, makes directories, and copies and writes files on
 * top of the plain system calls. ZtBaseName and ZtDirName split a path at the same separator, and
 * ZtSplitPath and ZtAbsolutePath are built from them. Where a failure has both a cause and a
 * context, the cause is added to the error state first; a null state means the global one. Some
 * functions read the errno left by a helper, so no other call may come between the two.
 */
#include "base/ZtFiles.h"

#include "base/ZtErrorState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <vector>

namespace {

int gFileCreationMode = 0666;

ZtErrorState& stateOr(ZtErrorState* state) { return state ? *state : ZtGlobalErrorState; }

bool statOk(const char* path, struct stat* st) { return path && ::stat(path, st) == 0; }

// access judges by the real user and group, not the effective ones. ZtCheckWritable reads the
// errno a refusal leaves here.
bool accessOk(const char* path, int how) { return path && ::access(path, how) == 0; }

// The position of the separator that splits off the last component of
// t[0..n): the last '/', or only when there is none the last '\'; -1 when
// there is neither.
int lastSeparator(const char* t, int n) {
    for (int i = n - 1; i >= 0; --i)
        if (t[i] == '/') return i;
    for (int i = n - 1; i >= 0; --i)
        if (t[i] == '\\') return i;
    return -1;
}

// Length of the path without one trailing '/' (or, when the last character
// is not '/', one trailing '\').
int lengthWithoutTrailingSeparator(const char* path) {
    int n = static_cast<int>(std::strlen(path));
    if (n > 0 && (path[n - 1] == '/' || path[n - 1] == '\\')) --n;
    return n;
}

// Opens without blocking on a named pipe that has no writer.
int openForReading(const char* path) { return ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

}  // namespace

// ---------------------------------------------------------------------------
// Names

ZtStr ZtBaseName(const char* path) {
    if (!path || !*path) return ZtStr();
    int n = lengthWithoutTrailingSeparator(path);
    int sep = lastSeparator(path, n);
    if (sep < 0) return ZtStr(path);
    return ZtStr(path + sep + 1, n - sep - 1);
}

// Null means there is nothing above: for "/" itself and for a bare name. "/a" gives "/" rather
// than an empty text, and "/a/b" gives "/a", so repeated calls on an absolute path shrink it until
// "/"; the loop in ZtAbsolutePath ends on that.
ZtStr ZtDirName(const char* path) {
    if (!path || !*path || std::strcmp(path, "/") == 0) return ZtStr();
    int n = lengthWithoutTrailingSeparator(path);
    int sep = lastSeparator(path, n);
    if (sep < 0) return ZtStr();
    if (sep == 0) return ZtStr("/");
    return ZtStr(path, sep);
}

// Each output may be null, and is cleared first so that a part not found reads as null.
// "/src/a.tar.gz" gives "/src", "a.tar" and "gz": only the last dot divides, and a name without a
// dot leaves ext null.
void ZtSplitPath(const char* path, ZtStr* dir, ZtStr* base, ZtStr* ext) {
    if (dir) *dir = ZtStr();
    if (base) *base = ZtStr();
    if (ext) *ext = ZtStr();
    if (!path) return;
    ZtStr d = ZtDirName(path);
    if (dir) *dir = d;
    ZtStr rest(path);
    if (!d.isNull()) {
        rest.removeFirst(d.chars());
        if (rest.chars()[0] == '/') rest.remove(0, 1);
    }
    int dot;
    if (rest.findLastChar('.', &dot)) {
        if (base) *base = ZtStr(rest.chars(), dot);
        if (ext) *ext = ZtStr(rest.chars() + dot + 1);
    } else if (rest.length() > 0 && base) {
        *base = rest;
    }
}

ZtStr ZtJoinPath(const ZtStr& dir, const ZtStr& name) {
    if (dir.length() == 0) return name;
    if (dir.chars()[dir.length() - 1] == '/') return dir + name;
    return dir + "/" + name;
}

ZtStr ZtJoinPathExt(const ZtStr& dir, const ZtStr& name, const ZtStr& ext) {
    return ZtJoinPath(dir, name + "." + ext);
}

ZtStr ZtWithTrailingSlash(const ZtStr& path) {
    int64_t n = path.length();
    if (n > 0 && path.chars()[n - 1] == '/') return path;
    return path + "/";
}

bool ZtStr::isAbsolutePath() const { return chars()[0] == '/'; }

// The name needs something before the suffix: ".gz" alone has n equal to m and is refused. ext is
// written only on success.
bool ZtCompressionExtension(const char* name, ZtStr* ext) {
    if (!name) return false;
    size_t n = std::strlen(name);
    auto endsWith = [&](const char* suffix) {
        size_t m = std::strlen(suffix);
        return n > m && std::strcmp(name + n - m, suffix) == 0;
    };
    const char* found = endsWith(".Z") ? "Z" : endsWith(".gz") ? "gz" : endsWith(".jpeg") ? "jpeg" : nullptr;
    if (!found) return false;
    if (ext) *ext = found;
    return true;
}

ZtStr ZtStripCompressionSuffix(const char* name, ZtStr* suffix) {
    if (!name) return ZtStr();
    int n = static_cast<int>(std::strlen(name));
    // The longest suffix has three characters, so this keeps name + n - m from pointing before the
    // name; "a.Z" is just long enough to be stripped to "a".
    if (n < 3) return ZtStr(name);
    for (const char* s : {".gz", ".Z"}) {
        int m = static_cast<int>(std::strlen(s));
        if (std::strcmp(name + n - m, s) == 0) {
            if (suffix) *suffix = s;
            return ZtStr(name, n - m);
        }
    }
    if (suffix) *suffix = ZtStr();
    return ZtStr(name);
}

// ---------------------------------------------------------------------------
// Current directory and absolute paths

ZtStr ZtCurrentDir() {
    char buf[4096];
    // Linux can report a directory outside the current root with a text that does not start with
    // '/', which is no usable path. Either failure ends the process, so callers need not test for
    // a null result.
    if (!::getcwd(buf, sizeof buf) || buf[0] != '/') {
        std::cerr << "Could not get absolute path of current working directory." << std::endl;
        std::exit(1);
    }
    return ZtStr(buf);
}

bool ZtChangeDir(const ZtStr& path) { return !path.isNull() && ::chdir(path.chars()) == 0; }

// The path is taken apart from its last component towards the root, and the
// components are then applied from the root outwards: "." stays, ".." goes
// up one level (above the root there is nothing: the result is null), an
// empty component (a repeated or trailing separator) is dropped.
ZtStr ZtAbsolutePath(const char* path, const char* base) {
    if (!path) return ZtStr();
    ZtStr p(path);
    if (!p.isAbsolutePath()) {
        ZtStr b;
        if (!base)
            b = ZtCurrentDir();
        else if (base[0] != '/')
            b = ZtAbsolutePath(base, nullptr);
        else
            b = base;
        if (b.isNull()) return ZtStr();
        p = b + "/" + path;
    }
    std::vector<ZtStr> names;  // last component first
    // Each round takes one name off, so a path that starts with '/' reaches "/" in the end.
    // "/a/./b/../c" is collected as c, .., b, ., a and rebuilt as "/a", "/a/b", "/a", "/a/c".
    // Symbolic links are not looked at, so ".." removes the name before it, wherever that name
    // leads.
    while (p != "/") {
        names.push_back(ZtBaseName(p.chars()));
        p = ZtDirName(p.chars());
    }
    ZtStr result("/");
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const ZtStr& name = *it;
        if (name.length() == 0 || name == ".") continue;
        if (name == "..") {
            result = ZtDirName(result.chars());
            if (result.isNull()) return result;
            continue;
        }
        result = ZtJoinPath(result, name);
    }
    return result;
}

ZtStr ZtExecutablePath() {
    std::vector<char> buf(10, '\0');
    for (;;) {
        // readlink cuts a long target without saying so and adds no terminator. A result that
        // fills the buffer may have been cut, so a path of 10 characters is read again with room
        // for 20; only a shorter one is taken.
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) {
            std::cerr << "Unable to read link " << "/proc/self/exe" << std::endl;
            return ZtStr();
        }
        if (static_cast<size_t>(n) < buf.size()) return ZtStr(buf.data(), static_cast<int>(n));
        buf.assign(buf.size() * 2, '\0');
    }
}

// ---------------------------------------------------------------------------
// Tests

bool ZtFileExists(const char* path) { return accessOk(path, F_OK); }
bool ZtFileReadable(const char* path) { return accessOk(path, R_OK); }
bool ZtIsWritablePath(const char* path) { return accessOk(path, W_OK); }
bool ZtFileExecutable(const char* path) { return accessOk(path, X_OK); }

// With tryCompressed the question is asked about the first that exists of the path, the path with
// ".gz" and the path with ".Z".
bool ZtFileExists(const ZtStr& path, bool tryCompressed) {
    return ZtFileExists(tryCompressed ? ZtFindCompressedFile(path.chars()).chars() : path.chars());
}

bool ZtFileReadable(const ZtStr& path, bool tryCompressed) {
    return ZtFileReadable(tryCompressed ? ZtFindCompressedFile(path.chars()).chars() : path.chars());
}

bool ZtIsWritablePath(const ZtStr& path, bool tryCompressed) {
    return ZtIsWritablePath(tryCompressed ? ZtFindCompressedFile(path.chars()).chars() : path.chars());
}

bool ZtIsDirectory(const char* path) {
    struct stat st;
    return statOk(path, &st) && S_ISDIR(st.st_mode);
}

bool ZtIsFileOrDirectory(const char* path) {
    struct stat st;
    return statOk(path, &st) && (st.st_mode & (S_IFREG | S_IFDIR)) != 0;
}

bool ZtIsFifo(const char* path) {
    struct stat st;
    return statOk(path, &st) && (st.st_mode & S_IFIFO) != 0;
}

bool ZtIsExecutableFile(const char* path) {
    struct stat st;
    return statOk(path, &st) && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR) != 0;
}

int64_t ZtFileSize(const char* path) {
    struct stat st;
    return statOk(path, &st) ? static_cast<int64_t>(st.st_size) : 0;
}

int64_t ZtFileModTime(const char* path, bool tryCompressed) {
    if (!path) return 0;
    ZtStr name = tryCompressed ? ZtFindCompressedFile(path) : ZtStr(path);
    // The open is a readability test: a file that exists but may not be read gives 0, like a
    // missing one.
    int fd = openForReading(name.chars());
    if (fd < 0) return 0;
    ::close(fd);
    struct stat st;
    return statOk(name.chars(), &st) ? static_cast<int64_t>(st.st_mtime) : 0;
}

// ---------------------------------------------------------------------------
// Checks

// The open does not block on a named pipe, so checking one cannot hang.
bool ZtCheckReadable(const char* path, ZtErrorState* state) {
    ZtErrorState& es = stateOr(state);
    const char* shown = path ? path : "";
    int fd = path ? openForReading(path) : -1;
    // Saved at once, since the calls below can overwrite errno; a null path is treated as a
    // missing file.
    const int err = path ? errno : ENOENT;
    if (fd >= 0) {
        struct stat st;
        bool isDir = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        ::close(fd);
        if (isDir) {
            es.addError(ZtStr(shown) + " is a directory.");
            return false;
        }
        return true;
    }
    // For instance "file/x", where file is no directory: open fails with ENOTDIR, and the system's
    // text is reported instead of calling the file missing.
    if (err != ENOENT && !ZtFileExists(path)) {
        // The name leads nowhere for another reason than a missing file.
        es.addError(ZtFileErrorText("File", err));
        es.error("Unable to open \"%s\".", shown);
        return false;
    }
    if (ZtFileExists(path)) {
        if (ZtFileReadable(path)) {
            if (!ZtIsDirectory(path)) return true;
            es.addError("File is a directory.");
        } else {
            es.addError("Insufficient access to read file.  Check permissions.");
        }
        es.error("Unable to read \"%s\".", shown);
        return false;
    }
    es.addError("File does not exist.");
    es.error("Unable to open \"%s\".", shown);
    return false;
}

bool ZtCheckReadable(const char* path) { return ZtCheckReadable(path, nullptr); }

bool ZtCheckImageFile(const char* path, ZtErrorState* state) {
    ZtErrorState& es = stateOr(state);
    if (!path || !*path) {
        es.addError("No file name given.");
        return false;
    }
    if (!ZtCheckImageFileName(path, &es))
        return false;
    struct stat st;
    if (!statOk(path, &st)) {
        es.addError(ZtFileErrorText(ZtStr("File \"") + path + "\"", errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        es.addError(ZtStr("File \"") + path + "\" is not a regular file.");
        return false;
    }
    return true;
}

bool ZtCheckTypedName(const ZtStr& name, ZtErrorState* state) {
    // Escaped makes a newline count as a control too, so a typed name must be a single line.
    if (!ZtHoldsControl(name, ZtNewlines::Escaped))
        return true;
    stateOr(state).addError(ZtStr("The name \"") + name + "\" holds a control character.");
    return false;
}

bool ZtCheckImageFileName(const char* path, ZtErrorState* state) {
    if (!path)
        return true;
    const char* colon = std::strchr(path, ':');
    const char* slash = std::strchr(path, '/');
    // A colon counts only in the first component and not as its first character: "ab:c" is
    // refused, while "./ab:c" and ":c" pass.
    if (*path == '|' || *path == '@' || (colon && colon != path && (!slash || colon < slash))) {
        stateOr(state).addError(
            ZtStr("The file name \"") + path +
            "\" is refused: it starts with '|', '@' or a prefix ending in ':'.");
        return false;
    }
    return true;
}

int ZtOpenRegularFile(const char* path, ZtErrorState* state) {
    if (path) {
        int fd = ZtOpenRegularFile(path);
        if (fd >= 0)
            return fd;
    }
    ZtErrorState& es = stateOr(state);
    struct stat st;
    // The other overload returns only -1, so the name is looked up again to tell a wrong kind of
    // file from one that could not be opened.
    if (path && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        es.error("File \"%s\" is not a regular file.", path);
    } else {
        char* text = ZtErrorString(path ? errno : ENOENT);
        es.addError(text);
        std::free(text);
    }
    return -1;
}

int ZtOpenRegularFile(const char* path) {
    // Judged by what was opened rather than by the name, which may change
    // meanwhile.
    int fd = path ? openForReading(path) : -1;
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd >= 0) {
        // Reads of a regular file never block; clear the flag for readers
        // that look at it.
        int flags = ::fcntl(fd, F_GETFL);
        if (flags != -1)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

// Nothing is opened or created to find out: an existing name is judged by its own permissions, a
// missing one by those of its parent directory. Each refusal adds its cause and then falls through
// to the closing "is unwritable" message.
bool ZtCheckWritable(const char* path, ZtErrorState* state) {
    ZtErrorState& es = stateOr(state);
    const char* shown = path ? path : "";
    if (!*shown) {
        // An empty name names no file and has no parent of its own.
    } else if (ZtFileExists(path)) {
        // A file system mounted read-only refuses every writer, whatever the
        // permissions say: that is the reason given then.
        if (ZtIsDirectory(path))
            es.addError("File is a directory.");
        else if (ZtIsWritablePath(path))
            return true;
        else if (errno == EROFS)
            es.addError("The file system is read-only: cannot write to existing file.");
        else
            es.addError("Insufficient access to write to existing file.  Check permissions.");
    } else {
        ZtStr full(shown);
        // A bare name gets the current directory, so that it has a parent to ask about: "out.txt"
        // in /home/work becomes "/home/work/out.txt", whose parent is "/home/work".
        if (!full.findChar('/')) full = ZtJoinPath(ZtCurrentDir(), full);
        ZtStr parent = ZtDirName(full.chars());
        if (parent.isNull()) {
            // "name/": the name itself would have to be the directory.
            parent = ZtStr(full.chars(), static_cast<int>(full.length() - 1));
        }
        if (parent.length() == 0) parent = "/";
        // A parent that exists but is no directory, or lies under a file or
        // a named pipe, cannot hold the file: that is said instead of
        // calling it missing.
        ZtStr notADirectory;
        if (ZtIsDirectory(parent.chars())) {
            if (ZtIsWritablePath(parent.chars())) return true;
            if (errno == EROFS)
                es.error("The file system is read-only: cannot create file in \"%s\".",
                         parent.chars());
            else
                es.error("Insufficient access to create file in \"%s\".  Check permissions.",
                         parent.chars());
        } else if (!ZtCanBeDirectory(parent, &notADirectory)) {
            es.addError(notADirectory);
        } else {
            es.error("Parent directory \"%s\" does not exist.", parent.chars());
        }
    }
    es.error("File \"%s\" is unwritable.", shown);
    return false;
}

bool ZtCheckWritable(const char* path) { return ZtCheckWritable(path, nullptr); }

// ---------------------------------------------------------------------------
// Changing the file system

bool ZtCanBeDirectory(const ZtStr& path, ZtStr* message) {
    ZtStr p = path;
    // Without this "file/" would pass: stat fails on it with ENOTDIR, ZtDirName gives null for it,
    // and the loop below would end with true. The length test keeps "/" whole.
    while (p.length() > 1 && p.endsWith("/"))
        p = p.dropLast(1);
    // Up from the path to the first name that exists: the system says
    // ENOTDIR for a name below a file and ENOENT for a missing one.
    while (p.length() > 0) {
        // With a regular file /a/f, "/a/f/x/y" steps up through "/a/f/x" to "/a/f", which exists
        // and is named in the message. A relative path with no existing part runs out of names and
        // passes.
        struct stat st;
        if (::stat(p.chars(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                return true;
            if (message)
                *message = ZtStr("\"") + p + "\" is not a directory.";
            return false;
        }
        // Anything else (a directory that cannot be searched) is for the
        // making to meet and report.
        if (errno != ENOENT && errno != ENOTDIR)
            return true;
        p = ZtDirName(p.chars());
    }
    return true;
}

bool ZtMakeDirectories(const ZtStr& path, ZtStr* message) {
    if (path.length() == 0) return false;
    const char* p = path.chars();
    if (ZtIsDirectory(p))
        return true;
    if (!ZtCanBeDirectory(path, message))
        return false;
    ZtStr parent = ZtDirName(p);
    // Missing parents are made from the outermost inwards; the recursion stops at a directory that
    // exists or when a relative path has no parent left. Directories made before a failure stay.
    if (parent.length() > 0 && !ZtMakeDirectories(parent, message)) return false;
    if (::mkdir(p, 0777) != 0 && message) {
        const int err = errno;
        if (err == EEXIST) {
            *message = path + " already exists.";
        } else {
            const ZtStr in = parent.length() > 0 ? parent : ZtStr(".");
            *message = ZtNewEntryRefusedText(in, err, "directory");
        }
    }
    // What is there now decides, not the result of mkdir: a directory that another process made
    // meanwhile counts, and so does "a/b//", whose parent step already made "a/b". message may
    // then hold a text although the result is true, so only the result tells success.
    return ZtIsDirectory(p);
}

bool ZtRemoveDir(const ZtStr& path) { return !path.isNull() && ::rmdir(path.chars()) == 0; }

bool ZtRemoveFile(const char* path) { return path && ::unlink(path) == 0; }

namespace {

void clearNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

}  // namespace

// The target is opened without truncation and without following a symbolic
// link; only once it is known to be another file, and has been given the
// source's permission bits, is it emptied and written. A refused copy
// therefore leaves the target as it was.
bool ZtCopyFile(const char* from, const char* to, ZtErrorState* state) {
    ZtErrorState& es = stateOr(state);
    const char* fromShown = from ? from : "";
    const char* toShown = to ? to : "";
    int in = from ? ::open(from, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    struct stat src;
    if (in < 0 || ::fstat(in, &src) != 0) {
        if (in >= 0) ::close(in);
        es.addError(ZtStr("Couldn't open ") + fromShown);
        return false;
    }
    clearNonBlocking(in);
    mode_t mode = src.st_mode & 0777;
    // O_NOFOLLOW makes open fail with ELOOP when the last component is a symbolic link, which gets
    // a message of its own below. O_NONBLOCK keeps a named pipe without a reader from hanging the
    // call.
    int out = to ? ::open(to, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode) : -1;
    if (out < 0) {
        int err = errno;
        if (err == ELOOP) es.error("\"%s\" is a symbolic link.", toShown);
        es.addError(ZtStr("Couldn't create ") + toShown);
        ::close(in);
        return false;
    }
    clearNonBlocking(out);
    struct stat dst;
    bool ok = ::fstat(out, &dst) == 0;
    // Device and inode together identify a file, so a hard link or another spelling of the same
    // path is caught as well. Emptying the target would here destroy the source.
    if (ok && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
        es.error("Couldn't copy %s onto itself: %s is the same file.", fromShown, toShown);
        ::close(in);
        ::close(out);
        return false;
    }
    // The mode given to open is cut by the umask and ignored for an existing file: a source of
    // 0644 under umask 077 makes a target of 0600, which fchmod then corrects. Comparing under
    // 07777 also finds set-id and sticky bits, which mode never holds. Only regular files are
    // emptied, since ftruncate refuses a pipe.
    if (!ok || ((dst.st_mode & 07777) != mode && ::fchmod(out, mode) != 0) ||
        (S_ISREG(dst.st_mode) && ::ftruncate(out, 0) != 0)) {
        es.addError(ZtStr("Couldn't create ") + toShown);
        ::close(in);
        ::close(out);
        return false;
    }

    std::vector<char> buf(65536);
    bool wrote = true;
    ssize_t n;
    for (;;) {
        n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (!ZtWriteAll(out, buf.data(), static_cast<size_t>(n))) {
            es.error("Error writing to %s.", toShown);
            wrote = false;
        }
    }
    bool readOk = n == 0;
    if (!readOk) es.error("Error reading from %s.", fromShown);
    ::close(in);
    // A write may be refused only when the file is closed, for instance on a network mount; after
    // an earlier write error no second message is added.
    if (::close(out) != 0 && wrote) {
        es.error("Error writing to %s.", toShown);
        wrote = false;
    }
    return readOk && wrote;
}

// Keeps the access time and sets the modification time to now, in whole seconds. Returns 0 or -1
// like utime, and does not create a missing file.
int ZtTouchFile(const char* path) {
    struct stat st;
    if (!statOk(path, &st)) return -1;
    struct utimbuf times;
    times.actime = st.st_atime;
    times.modtime = std::time(nullptr);
    return ::utime(path, &times);
}

// Writes all n bytes or returns false with errno set, when part of the data may already be out. A
// pipe without a reader raises SIGPIPE and a file over the size limit SIGXFSZ, both of which end
// the process by default; blocked in this thread, they leave write to fail with EPIPE or EFBIG
// instead.
bool ZtWriteAll(int fd, const void* data, size_t n) {
    sigset_t held, old, pendingBefore, pendingAfter;
    sigemptyset(&held);
    sigaddset(&held, SIGPIPE);
    sigaddset(&held, SIGXFSZ);
    sigpending(&pendingBefore);
    pthread_sigmask(SIG_BLOCK, &held, &old);
    const char* p = static_cast<const char*>(data);
    bool ok = true;
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            // A write that returns 0 sets no errno, so one is supplied; trying again could loop
            // for ever.
            if (w == 0)
                errno = EIO;
            ok = false;
            break;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    // The signal calls below may change errno, so the one from write is put back before returning.
    const int err = errno;
    // A signal the failed write raised is taken off again, so that it does
    // not strike once the mask is restored.
    sigpending(&pendingAfter);
    for (int sig : {SIGPIPE, SIGXFSZ}) {
        // A signal that was pending before the write is not ours and stays pending. The zero
        // timeout makes sigtimedwait return at once if the signal is already gone.
        if (sigismember(&pendingBefore, sig) != 1 && sigismember(&pendingAfter, sig) == 1) {
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, sig);
            struct timespec zero = {0, 0};
            while (sigtimedwait(&one, nullptr, &zero) < 0 && errno == EINTR) {}
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = err;
    return ok;
}

FILE* ZtFOpen(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    return std::fopen(path, mode);
}

void ZtSetFileCreationMode(int mode) { gFileCreationMode = mode; }

int ZtFileCreationMode() { return gFileCreationMode; }

// ---------------------------------------------------------------------------
// Search, compressed copies, system texts

bool ZtFindCommand(const char* name, ZtStr* fullPath) {
    const char* path = std::getenv("PATH");
    if (!path || !name) return false;
    const char* p = path;
    while (*p) {
        const char* end = std::strchr(p, ':');
        int n = end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p));
        // An empty entry, which shells read as the current directory, is skipped: "/bin::/usr/bin"
        // searches two directories.
        if (n > 0) {
            ZtStr candidate = ZtJoinPath(ZtStr(p, n), name);
            if (ZtFileExists(candidate.chars()) && ZtFileExecutable(candidate.chars())) {
                if (fullPath) *fullPath = candidate;
                return true;
            }
        }
        if (!end) break;
        p = end + 1;
    }
    return false;
}

ZtStr ZtFindInPath(const ZtStr& name) {
    const char* path = std::getenv("PATH");
    if (!path || name.isNull()) return ZtStr();
    const char* p = path;
    while (*p) {
        const char* end = std::strchr(p, ':');
        int n = end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p));
        if (n > 0) {
            ZtStr candidate = ZtStr(p, n) + "/" + name;
            if (ZtFileExists(candidate.chars()) && ZtIsExecutableFile(candidate.chars()))
                return candidate;
        }
        if (!end) break;
        p = end + 1;
    }
    return ZtStr();
}

// A plain file wins over a compressed one, and ".gz" over ".Z". When none exists the path comes
// back unchanged, so a following test fails on the name the caller gave.
ZtStr ZtFindCompressedFile(const char* path) {
    if (!path) return ZtStr();
    if (ZtFileExists(path)) return ZtStr(path);
    for (const char* suffix : {".gz", ".Z"}) {
        ZtStr candidate = ZtStr(path) + suffix;
        if (ZtFileExists(candidate.chars())) return candidate;
    }
    return ZtStr(path);
}

const char* ZtTempDir() { return "/var/tmp"; }

ZtStr ZtFileErrorText(const ZtStr& subject, int err) {
    if (err == ENOENT)
        return subject + " does not exist.";
    char* text = ZtErrorString(err);
    ZtStr sentence = subject + " cannot be opened: " + text + ".";
    std::free(text);
    return sentence;
}

ZtStr ZtEmptyFileText(const ZtStr& subject) { return subject + " is empty."; }

ZtStr ZtNewEntryRefusedText(const ZtStr& dir, int err, const char* what) {
    char* text = ZtErrorString(err);
    ZtStr sentence(text);
    std::free(text);
    if (err == EACCES || err == EPERM || err == EROFS)
        sentence +=
            ZtStr(": directory \"") + dir + "\" does not allow a new " + what + " to be made.";
    return sentence;
}

// The caller owns the result and must release it with free. It is a copy because strerror_r may
// return buf, which ends with this call.
char* ZtErrorString(int errnum) {
    char buf[1024];
    buf[0] = '\0';
    // The GNU variant may return a static text instead of filling buf.
    const char* text = ::strerror_r(errnum, buf, sizeof buf);
    return ::strdup(text ? text : buf);
}

void ZtAddReadFailure(int errnum, const char* path, ZtErrorState* state) {
    ZtErrorState& es = stateOr(state);
    char* text = ZtErrorString(errnum);
    // The cause goes in first, so that the "Unable to read" line becomes the newer message and
    // gives the context.
    es.addError(text);
    std::free(text);
    ZtAddUnableToRead(path, &es);
}

void ZtAddUnableToRead(const char* path, ZtErrorState* state) {
    ZtErrorState& es = stateOr(state);
    const ZtStr line = ZtStr("Unable to read \"") + (path ? path : "") + "\".";
    const ZtErrorMessage* newest = es.message();
    // A repeat of the newest message is not added, so reporting the same path twice in a row
    // leaves one line. Stored texts are escaped, so the new line must be escaped before comparing:
    // a path holding the byte 0x1b would otherwise never match.
    if (!newest || !newest->isError() || newest->text() != ZtEscapeControls(line))
        es.addError(line);
}

// ---------------------------------------------------------------------------
// ZtFileStamp

ZtFileStamp::~ZtFileStamp() {
    path = ZtStr();
    mtime = 0;
}

int64_t ZtFileStamp::update(bool tryCompressed) {
    mtime = path.isNull() ? 0 : ZtFileModTime(path.chars(), tryCompressed);
    return mtime;
}

// The times are compared for difference, not order, so an older file put in its place counts as
// changed, and so does one that vanished and now gives 0. tryCompressed should be the same as in
// update, or the times of two different files may be compared.
bool ZtFileStamp::hasChanged(bool tryCompressed) const {
    if (path.isNull()) return false;
    return ZtFileModTime(path.chars(), tryCompressed) != mtime;
}
