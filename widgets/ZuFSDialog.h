// ZuFSDialogBase and ZuFSDialog: the file-selection dialog as code without a
// toolkit sees it. The base keeps what does not depend on widgets: the
// directory-history context the dialog's history box shows (filled with
// the directories of the history that still exist and can be read), the
// start directory that follows the workspace when it moves, and the rules
// that say which directory a typed or stored path stands for. ZuFSDialog
// adds the operations a caller uses; ZwFSDialog is the Motif dialog.
#pragma once

#include "base/ZtStr.h"
#include "base/ZtWorkspaceHandler.h"

#include <X11/Intrinsic.h>

class ZuFSDialogBase : public ZtWorkspaceHandler::Client {
public:
    // History context "Default", or the one given.
    ZuFSDialogBase();
    explicit ZuFSDialogBase(const char* historyContext);
    ~ZuFSDialogBase() override;

    // When the created dialog's start directory lies under the old data
    // directory, it moves to the same place under the new one and becomes
    // the selection.
    void workspaceChanged(const ZtStr& oldDataDir) override;

    // --- What the dialog implements
    virtual ZtStr& directory() = 0;
    virtual bool isCreated() const = 0;
    virtual bool hasDirItem(const ZtStr& name) = 0;
    virtual bool hasFileItem(const ZtStr& name) = 0;
    virtual void selectDirItem(const ZtStr& name) = 0;
    virtual void selectFileItem(const ZtStr& name) = 0;
    virtual void selectPath(const ZtStr& path, bool onlyWhenShown) = 0;
    virtual void clearHistoryItems() = 0;
    virtual void addHistoryItem(const ZtStr& directory, void* data) = 0;
    virtual void selectHistoryItem(const ZtStr& directory) = 0;

    void setEnterDirectories(bool flag) { enterDirectories = flag; }
    // Fills the history box, newest first, with the context's directories
    // that exist and are readable and searchable directories, and selects
    // the current directory's entry. The history itself is left as it is.
    void refreshHistory();
    // The directory a path stands for, with a trailing '/': the path itself
    // when it ends with '/' or names a directory (while enterDirectories
    // holds), else its directory part; the default directory for a bare
    // name or an empty path.
    ZtStr directoryForPath(const ZtStr& path, bool isDirectory) const;
    // Selects the path's last component in the directory list (a directory,
    // while enterDirectories holds) or in the file list, when it is there.
    void selectInLists(const ZtStr& path);

    // The path with exactly the trailing '/' it needs ("" gives "/").
    static ZtStr withTrailingSlash(const ZtStr& path);
    // The workspace directory when a data-directory variable was set at
    // start-up, else $HOME, else "/"; always with a trailing '/'. A data
    // directory the process only resolved from its fall-back does not
    // count: a user who never set one is not sent there.
    static ZtStr defaultDirectory();
    // Where a dialog goes when the user declined to create the directory
    // it was to show: the default directory when it is a directory, else
    // $HOME when that is one, else "/".
    static ZtStr existingDefaultDirectory();

    bool enterDirectories = true;
    ZtStr startDirectory;  // null until the first show
    ZtStr historyContext;
};

class ZuFSDialog : public ZuFSDialogBase {
public:
    using ZuFSDialogBase::ZuFSDialogBase;

    virtual bool isNotCreated() const = 0;
    virtual void enableChildArea() = 0;
    virtual void setDirectory(const char* path, bool force) = 0;
    virtual void setFilter(const ZtStr& pattern) = 0;
    virtual void setTitle(const ZtStr& title) = 0;
    virtual void setSelection(const ZtStr& path) = 0;
    virtual void refresh() = 0;
    // The chosen path.
    virtual ZtStr& selection() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual Widget widget() const = 0;
};
