/*
 * Works out which directories a file dialog starts in, lists and selects, leaving the widgets to
 * virtual calls that the derived dialog answers. A workspace change rewrites the start directory,
 * selects it and then refills the history box. The path rules fall back step by step, ending at
 * "/", so a caller gets a usable directory string even for an empty path.
 */
#include "widgets/ZuFSDialog.h"

#include "base/ZtDirHistory.h"
#include "base/ZtDirLayout.h"
#include "base/ZtFiles.h"
#include "base/ZtList.h"

#include <cstdlib>

ZuFSDialogBase::ZuFSDialogBase() : historyContext("Default") {}

ZuFSDialogBase::ZuFSDialogBase(const char* context) : historyContext(context) {}

ZuFSDialogBase::~ZuFSDialogBase() = default;

void ZuFSDialogBase::refreshHistory() {
    ZtList<ZtStr> dirs;
    ZtDirHistLib::instance()->getDirs(historyContext.chars(), dirs);
    clearHistoryItems();
    const ZtStr& current = directory();
    bool currentFound = false;
    for (const ZtStr& dir : dirs.items()) {
        if (!current.isNull() && dir == current)
            currentFound = true;
        // Searching a directory needs execute permission as well as read permission. Entries that
        // fail are just not shown, so a directory that is unavailable for a while returns on a
        // later refill.
        if (ZtIsDirectory(dir.chars()) && ZtFileReadable(dir.chars()) &&
            ZtFileExecutable(dir.chars()))
            addHistoryItem(dir, nullptr);
    }
    if (currentFound)
        selectHistoryItem(current);
}

void ZuFSDialogBase::workspaceChanged(const ZtStr& oldDataDir) {
    if (!isCreated() || ZtDataDir() == oldDataDir)
        return;
    // Before the first show there is no start directory, so the current directory is used instead.
    ZtStr p = startDirectory.isNull() ? directory() : startDirectory;
    if (p.isNull() || oldDataDir.isNull())
        return;
    int n = static_cast<int>(oldDataDir.length());
    if (p.compareN(oldDataDir.chars(), n) != 0)
        return;
    // The old prefix is cut off by length: with "/home/a" as the old directory and "/srv/b" as the
    // new one, "/home/a/x/" loses 7 characters and becomes "/srv/b/x/".
    startDirectory = ZtDataDir() + p.dropFirst(n);
    selectPath(startDirectory, true);
    refreshHistory();
}

ZtStr ZuFSDialogBase::directoryForPath(const ZtStr& path, bool isDirectory) const {
    ZtStr result;
    if (path.length() > 0) {
        if (path.endsWith("/") || (isDirectory && enterDirectories))
            result = path;
        else
            result = ZtDirName(path.chars());
    }
    if (result.isNull())
        result = defaultDirectory();
    return withTrailingSlash(result);
}

void ZuFSDialogBase::selectInLists(const ZtStr& path) {
    if (path.length() == 0)
        return;
    // An existing directory written without a final '/' is looked up only among the directories;
    // the branch returns even when no item matches, so the file list is not tried.
    if (!path.endsWith("/") && ZtIsDirectory(path.chars())) {
        if (!enterDirectories)
            return;
        ZtStr name = ZtBaseName(path.chars());
        if (hasDirItem(name))
            selectDirItem(name);
        return;
    }
    ZtStr name = ZtBaseName(path.endsWith("/") ? path.dropLast(1).chars() : path.chars());
    if (!name.isNull() && hasFileItem(name))
        selectFileItem(name);
}

ZtStr ZuFSDialogBase::withTrailingSlash(const ZtStr& path) { return ZtWithTrailingSlash(path); }

ZtStr ZuFSDialogBase::defaultDirectory() {
    ZtStr dir;
    if (ZtDataDirVarSetAtStart()) {
        dir = ZtDataDir();
    } else {
        const char* home = std::getenv("HOME");
        dir = home;
    }
    if (dir.isNull() || dir.length() == 0)
        return ZtStr("/");
    return withTrailingSlash(dir);
}

ZtStr ZuFSDialogBase::existingDefaultDirectory() {
    const ZtStr dir = defaultDirectory();
    if (ZtIsDirectory(dir.chars()))
        return dir;
    // The default may have come from the data directory, in which case $HOME has not been tried
    // yet.
    const char* home = std::getenv("HOME");
    if (home && *home && ZtIsDirectory(home))
        return withTrailingSlash(ZtStr(home));
    return ZtStr("/");
}
