// Directory listings: the entries of one directory filtered by kind and by a
// file-name pattern (see ZtStrMatcher) and sorted; the entries below a
// directory that match a pattern; and the removal of a directory tree.
// "." and ".." are never listed; names starting with '.' are not special.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtStr.h"

// Listing kinds.
enum {
    ZtListFiles = 0,        // every entry that is not a directory
    ZtListAll = 1,          // (any other value lists all entries too)
    ZtListDirectories = 2,
};

// Sort modes; any other value is a programming error that aborts.
enum {
    ZtSortNone = 0,    // the order the directory gives
    ZtSortByName = 1,  // ascending by the names' bytes
    ZtSortByTime = 2,  // modification time, newest first
};

// The names of dir's entries (empty when dir cannot be opened), filtered
// and sorted as ZtFilterDirEntries does. pattern may be null.
ZtDArray<ZtStr> ZtListDirectory(const char* dir, int kind, int sortMode, const char* pattern);

// The names of entries of dir that pass the kind filter and, when pattern is
// given, exist and match it (case-sensitive file-name pattern); sorted. A
// dangling symbolic link is kept without a pattern and dropped with one.
ZtDArray<ZtStr> ZtFilterDirEntries(const char* dir, const ZtArray<ZtStr>& names, int kind,
                                   int sortMode, const char* pattern);

// The paths below dir (depth first, a directory's contents before the
// directory itself) whose entry names match the file-name pattern, kept by
// kind. Symbolic links are never walked; for the kind filter a link counts
// as what it points to. Empty when dir is not a directory.
ZtArray<ZtStr> ZtFindFiles(const char* dir, const char* pattern, int kind);

// Removes dir and everything below it. Symbolic links inside are removed
// themselves, never followed, even when one is swapped in while the removal
// runs; a dir that is itself a symbolic link is refused. False when dir is
// not a directory or at the first entry that cannot be removed (what was
// removed until then stays removed).
bool ZtRemoveDirectoryTree(const char* dir);
