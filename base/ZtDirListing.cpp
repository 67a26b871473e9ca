#include "base/ZtDirListing.h"

#include "base/ZtFatal.h"
#include "base/ZtFiles.h"
#include "base/ZtStrMatcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>

namespace {

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Names compare by their bytes: the order is the same under every locale,
// and sorting touches no locale set-up of the process.
int compareByBytes(const ZtStr* a, const ZtStr* b) { return a->compare(b->chars()); }

void checkSortMode(int sortMode) {
    if (sortMode != ZtSortNone && sortMode != ZtSortByName && sortMode != ZtSortByTime)
        ZtFatal("Unknown sort by type.\n");
}

// The names of the entries read from an open directory stream, without "."
// and "..", in the order the directory gives; with isDir, also whether each
// is a directory itself (not a symbolic link to one), tested through dirFd.
void readEntries(DIR* d, ZtDArray<ZtStr>& names, ZtDArray<bool>* isDir, int dirFd) {
    while (struct dirent* e = readdir(d)) {
        if (isDotOrDotDot(e->d_name))
            continue;
        names.append(ZtStr(e->d_name));
        if (isDir) {
            struct stat st;
            bool dir = fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISDIR(st.st_mode);
            isDir->append(dir);
        }
    }
}

bool removeTreeAt(int parentFd, const char* name);

// Removes everything inside the open directory: its directories first, then
// every other entry, each in listing order.
bool removeContents(int fd) {
    int listFd = dup(fd);
    if (listFd < 0)
        return false;
    DIR* d = fdopendir(listFd);
    if (!d) {
        close(listFd);
        return false;
    }
    ZtDArray<ZtStr> names;
    ZtDArray<bool> isDir;
    readEntries(d, names, &isDir, fd);
    closedir(d);
    for (int i = 0; i < names.count; ++i)
        if (isDir.items[i] && !removeTreeAt(fd, names.items[i].chars()))
            return false;
    for (int i = 0; i < names.count; ++i)
        if (!isDir.items[i] && unlinkat(fd, names.items[i].chars(), 0) != 0)
            return false;
    return true;
}

// Every step goes through the descriptor of the directory above it and
// refuses a symbolic link (O_NOFOLLOW): an entry swapped for a link during
// the walk makes the removal fail instead of reaching outside the tree.
bool removeTreeAt(int parentFd, const char* name) {
    int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = removeContents(fd);
    close(fd);
    return ok && unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

void findBelow(const char* dir, ZtStrMatcher& matcher, int kind, ZtDArray<ZtStr>& found) {
    ZtDArray<ZtStr> names = ZtListDirectory(dir, ZtListAll, ZtSortNone, nullptr);
    for (int i = 0; i < names.count; ++i) {
        ZtStr path = ZtJoinPath(dir, names.items[i]);
        struct stat st;
        bool realDir = lstat(path.chars(), &st) == 0 && S_ISDIR(st.st_mode);
        bool isDir = realDir || (stat(path.chars(), &st) == 0 && S_ISDIR(st.st_mode));
        if (realDir)
            findBelow(path.chars(), matcher, kind, found);
        if (isDir && kind == ZtListFiles)
            continue;
        if (!isDir && kind == ZtListDirectories)
            continue;
        if (matcher.match(names.items[i].chars()))
            found.append(path);
    }
}

}  // namespace

ZtDArray<ZtStr> ZtListDirectory(const char* dir, int kind, int sortMode, const char* pattern) {
    checkSortMode(sortMode);
    ZtDArray<ZtStr> names;
    DIR* d = dir ? opendir(dir) : nullptr;
    if (!d)
        return names;
    readEntries(d, names, nullptr, -1);
    closedir(d);
    return ZtFilterDirEntries(dir, names, kind, sortMode, pattern);
}

ZtDArray<ZtStr> ZtFilterDirEntries(const char* dir, const ZtArray<ZtStr>& names, int kind,
                                   int sortMode, const char* pattern) {
    checkSortMode(sortMode);
    if (!dir)
        dir = "";
    bool needStat = kind == ZtListFiles || kind == ZtListDirectories || sortMode == ZtSortByTime;
    ZtDArray<ZtStr> kept;
    ZtDArray<int64_t> times;   // 0 when stat was not made or failed
    for (int i = 0; i < names.count; ++i) {
        int64_t mtime = 0;
        bool isDir = false;
        if (needStat) {
            ZtStr path = ZtStr(dir) + "/" + names.items[i];
            struct stat st;
            if (stat(path.chars(), &st) == 0) {
                mtime = st.st_mtime;
                isDir = S_ISDIR(st.st_mode);
            }
        }
        if ((kind == ZtListFiles && isDir) || (kind == ZtListDirectories && !isDir))
            continue;
        kept.append(names.items[i]);
        times.append(mtime);
    }

    if (pattern) {
        ZtStrMatcher matcher;
        matcher.setPattern(pattern, true, false);
        ZtDArray<ZtStr> matching;
        ZtDArray<int64_t> matchingTimes;
        for (int i = 0; i < kept.count; ++i) {
            if (access(ZtJoinPath(dir, kept.items[i]).chars(), F_OK) != 0 ||
                !matcher.match(kept.items[i].chars()))
                continue;
            matching.append(kept.items[i]);
            matchingTimes.append(times.items[i]);
        }
        kept = matching;
        times = matchingTimes;
    }

    if (sortMode == ZtSortByName) {
        kept.sort(compareByBytes, 0, 0, kept.count - 1);
    } else if (sortMode == ZtSortByTime) {
        ZtArray<int> order;
        order.setSize(kept.count);
        for (int i = 0; i < order.count; ++i)
            order.items[i] = i;
        times.sortWithIndices(order, 1, 0, times.count - 1);
        ZtDArray<ZtStr> sorted;
        for (int i = 0; i < order.count; ++i)
            sorted.append(kept.items[order.items[i]]);
        kept = sorted;
    }
    return kept;
}

ZtArray<ZtStr> ZtFindFiles(const char* dir, const char* pattern, int kind) {
    ZtDArray<ZtStr> found;
    if (!dir || !ZtIsDirectory(dir))
        return found;
    ZtStrMatcher matcher;
    matcher.setPattern(pattern, true, false);
    findBelow(dir, matcher, kind, found);
    return found;
}

bool ZtRemoveDirectoryTree(const char* dir) {
    if (!dir || !*dir)
        return false;
    // A trailing '/' would make the final component resolve through a link.
    ZtStr top(dir);
    int n = static_cast<int>(top.length());
    while (n > 1 && top.chars()[n - 1] == '/')
        --n;
    top.truncate(n);
    return removeTreeAt(AT_FDCWD, top.chars());
}
