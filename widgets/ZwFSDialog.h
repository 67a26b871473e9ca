// ZwFSDialog: the file-selection dialog ("Select File", OK and Cancel). A
// directory-history box, a filter field (directory followed by a file-name
// pattern), the directory list and the file list side by side in a sash
// form, and the selection field that holds the chosen path. It offers to
// create a directory that is missing before making it, makes new
// directories on request ("New"), sorts both lists by name or by time
// (newest first), and leaves out files marked hidden in the directory's
// ".halvern_dir_config" unless "Show Hidden" is set (a right click on a
// file marks it).
//
//     ZwFSDialog d;
//     d.setDirectory(dofDir, false);
//     d.setFilter("*.dof");
//     d.okHook = openChosen;     // reads d.selection(), hides on success
//     d.hookData = owner;
//     d.create(parent, "openFileDialog");
//     d.show();
//
// The listing never opens an entry: names are classified with stat only,
// so a FIFO or a device in a directory cannot block it. It is refusable
// work (ZtMemoryRefusal.h): memory that runs out while a directory is
// listed, or that would not hold the lists' rows for it, leaves both lists
// empty (".." aside) and a line under them that says so, and the dialog
// goes on; a name typed into the selection is taken as ever. Names
// from disk are shown as text and compared by their bytes. The lists and
// the history box show them with their control characters escaped; the
// filter and selection fields hold the path itself, since the user edits
// it and OK takes it as it is (a field draws a control as a glyph and hands
// it to no terminal; the messages that name a path escape it, and a name
// holding a control is refused unless it names a file that exists).
//
// Sources: ZwFSDialog.cpp (the widgets, navigation, directories and the
// history), ZwFSDialogListing.cpp (refresh, sorting and hidden marks).
#pragma once

#include "widgets/ZuFSDialog.h"
#include "widgets/ZwComboBox2.h"
#include "widgets/ZwDialog.h"
#include "widgets/ZwList.h"
#include "widgets/ZwSashForm.h"
#include "widgets/ZwStrDialog.h"

#include "base/ZtArray.h"
#include "base/ZtDirConfig.h"
#include "base/ZtMemoryRefusal.h"
#include "base/ZtStr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

class ZtErrorState;

// What a caller saves and restores around one use of a shared dialog.
struct ZwFSDialogState {
    ZtStr directory;
    ZtStr filter;  // the file pattern
    ZtStr selection;
    ZtStr historyContext;
};

// Storage from the C library's heap for the vectors of a listing, refused
// as the project's own arrays are (ZtMemoryRefused): within refusable work
// std::bad_alloc, even where AddressSanitizer's operator new would end the
// program instead.
template <class T>
struct ZwHeapAllocator {
    using value_type = T;
    ZwHeapAllocator() = default;
    template <class U>
    ZwHeapAllocator(const ZwHeapAllocator<U>&) {}
    T* allocate(size_t n) {
        void* p = n <= SIZE_MAX / sizeof(T) ? std::malloc(n * sizeof(T)) : nullptr;
        if (!p)
            ZtMemoryRefused(static_cast<long long>(n), static_cast<long long>(n * sizeof(T)));
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { std::free(p); }
    template <class U>
    bool operator==(const ZwHeapAllocator<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const ZwHeapAllocator<U>&) const {
        return false;
    }
};
template <class T>
using ZwHeapVector = std::vector<T, ZwHeapAllocator<T>>;

// The names of a listing, packed one after the other in one buffer, each
// ended by a zero byte: a name takes its bytes and five more, where a
// string of its own (ZtStr) took 64 and more. Within refusable work,
// memory refused on the way throws std::bad_alloc with the names as they
// were; outside it, the program ends (ZtMemoryRefused).
class ZwFSNames {
public:
    int count() const { return static_cast<int>(starts_.size()); }
    // The name at index i (from 0), zero-terminated; valid until the
    // names change.
    const char* operator[](int i) const { return text_.data() + starts_[static_cast<size_t>(i)]; }
    // Adds prefix followed by the length bytes of name.
    void add(const char* name, size_t length, const char* prefix = "");
    void add(const char* name) { add(name, std::strlen(name)); }
    // The position of the name from 1, 0 when it is not there.
    int position(const char* name) const;
    void remove(int i);
    // Empties the names and lets their memory go.
    void clear();
    void swap(ZwFSNames& other) {
        text_.swap(other.text_);
        starts_.swap(other.starts_);
    }

private:
    ZwHeapVector<char> text_;        // the names, each followed by a zero byte
    ZwHeapVector<uint32_t> starts_;  // where each begins in text_
};

// What a refresh lists for one directory, in the order shown. The lists
// show each name on one line with its control characters escaped
// (ZtEscapeControls), so a name cannot break an item into lines or hide
// its bytes; the names are kept as they are on disk beside them.
struct ZwFSListing {
    ZwFSNames dirs;       // ".." first except at "/", then the names, escaped
    ZwFSNames files;      // escaped, with "H " or "  " in front when showHidden
    ZwFSNames dirNames;   // the directories' names as they are on disk
    ZwFSNames fileNames;  // the files' names as they are on disk
};

// Sorts the names of dir (every kind; ZtSortByName or ZtSortByTime) into
// the two lists: names that do not exist (dangling links) are left out,
// directories (links to them included) go to dirs when dirPattern matches,
// everything else to files when filePattern matches, the configuration file
// never; hidden names are left out, or marked when showHidden is set. dir
// ends with '/'.
ZwFSListing ZwListFSDirectory(const ZtStr& dir, const char* dirPattern, const char* filePattern,
                              int sortMode, bool showHidden, const ZtDirConfig& config);

// The dialog's listing as refusable work (ZtRunRefusingMemory): the
// directory's hidden names loaded into config, then ZwListFSDirectory,
// then the lists' rows for it checked against what is left
// (ZtRequireMemory). False when memory ran out on the way: listing then
// holds ".." alone (nothing at "/"), config no name, and es gets
//   "Memory ran out listing \"<dir>\": it needs more than the <size> that
//    were available."
bool ZwListFSDirectoryRefusingMemory(const ZtStr& dir, const char* dirPattern,
                                     const char* filePattern, int sortMode, bool showHidden,
                                     ZtDirConfig& config, ZwFSListing& listing, ZtErrorState& es);

class ZwFSDialog : public ZuFSDialog, public ZwDialog<ZwFSDialog> {
public:
    // History context "Default", or the one given.
    ZwFSDialog();
    explicit ZwFSDialog(const char* historyContext);
    ~ZwFSDialog() override;

    // -----------------------------------------------------------------------
    // [SECTION] The file-selection operations

    ZtStr& directory() override { return currentDirectory; }
    bool isCreated() const override { return dialog != nullptr; }
    bool isNotCreated() const override { return dialog == nullptr; }
    bool hasDirItem(const ZtStr& name) override;
    bool hasFileItem(const ZtStr& name) override;
    // Selects with notification and scrolls the item into view.
    void selectDirItem(const ZtStr& name) override;
    void selectFileItem(const ZtStr& name) override;
    // Makes path the selection and, unless onlyWhenShown and the dialog is
    // not up, moves to its directory, refreshes and selects it there.
    void selectPath(const ZtStr& path, bool onlyWhenShown) override;
    // The history box shows each directory on one line with its control
    // characters escaped, as the lists show names; choosing an item goes
    // to the directory itself.
    void clearHistoryItems() override;
    void addHistoryItem(const ZtStr& directory, void* data) override;
    void selectHistoryItem(const ZtStr& directory) override;
    void enableChildArea() override { wantChildArea = true; }
    // Unless forced, a path that is not a readable, searchable directory
    // gives the default directory. The lists are not refreshed.
    void setDirectory(const char* path, bool force) override;
    void setDirectory(const char* path, bool force, bool skipHistory);
    void setFilter(const ZtStr& pattern) override;
    void setTitle(const ZtStr& title) override { ZwDialogBase::setTitle(title.chars()); }
    void setSelection(const ZtStr& path) override { selectPath(path, true); }
    // Refills both lists from currentDirectory (ZwFSDialogListing.cpp).
    void refresh() override;
    // The selection field's text without surrounding blanks.
    ZtStr& selection() override;
    void show() override;
    // After OK, records the directory in the history.
    void hide() override;
    Widget widget() const override { return dialog; }

    // Empty hooks for derived dialogs.
    virtual void directoryChanged() {}
    virtual void selectionChanged() {}
    // An empty selection is refused ("No file name was given."), and so is
    // one holding a control character (acceptTypedName) unless it names a
    // file that exists, which is taken as it is. A missing directory of
    // the selection is created only when the user says so; No refuses OK.
    bool canOk() override;
    void createContents(Widget childArea) override;
    void forgetContents() override;

    // -----------------------------------------------------------------------
    // [SECTION] State, history and directories

    void getState(ZwFSDialogState& state);
    void setState(const ZwFSDialogState& state);
    // Uses the state for one modal wait and hands the final state back;
    // the dialog's own state is restored afterwards.
    int runModalWithState(ZwFSDialogState& state);
    // Puts the directory first in the history (its messages are dropped).
    void recordHistory(const char* directory);
    // "Directory \"%s\" does not exist, create it?"; Yes creates it with
    // its parents. True when it exists afterwards. A name holding a control
    // character is refused first (acceptTypedName), and a path that a file
    // or a named pipe keeps from being a directory is not offered: the
    // dialog says "\"<that one>\" is not a directory." instead. Asked once
    // in the process for a directory (written with or without a trailing
    // '/') and those inside it: after No, or a making that failed, the
    // dialog says "Directory \"%s\" does not exist." instead.
    bool askCreateDirectory(Widget parent, const ZtStr& directory);
    // Makes the directory with its parents; false after the reason and
    // "Unable to create \"<directory>\"." under it, one message shown over
    // parent.
    bool makeDirectory(Widget parent, const ZtStr& directory);
    // A name typed into the dialog that would be made (a new file's
    // selection, a directory to make) with a control character in it is
    // refused with a message (ZtCheckTypedName): false then.
    bool acceptTypedName(Widget parent, const ZtStr& name);
    void goToDirectory(const ZtStr& path);
    // The selection field's text without leading blanks.
    ZtDArray<ZtStr> selectedPaths() const;

    // -----------------------------------------------------------------------
    // [SECTION] Widgets and fields

    Widget showHiddenToggle = nullptr;
    Widget sortByNameToggle = nullptr;
    Widget sortByModTimeToggle = nullptr;
    Widget filterText = nullptr;
    ZwSashForm paned;
    ZwList dirList;
    Widget dirsText = nullptr;  // the directory-name pattern
    ZwList fileList;
    Widget childAreaForm = nullptr;
    // Under the lists, managed while a directory is left unlisted: the line
    // that says memory ran out listing it.
    Widget listingLine = nullptr;
    Widget selectionText = nullptr;
    Widget popupMenu = nullptr;  // the file list's, with "Hidden"
    Widget fileHiddenToggle = nullptr;
    ZwComboBox2 historyCombo;
    bool wantChildArea = false;
    ZtStr currentDirectory;  // ends with '/' once validated
    ZtStr filePattern = "*";
    ZtStr dirPattern = "*";
    ZtStr selectionPath;
    int sortMode = 1;  // 1 by name, 2 by time, newest first
    bool firstShow = true;
    ZtDirConfig dirConfig;  // hidden names of currentDirectory
    ZwStrDialog newDirDialog;

private:
    void init();
    bool showHidden() const;
    ZtStr resolveDirectory(const ZtStr& candidate, const ZtStr& fallback, bool* beep);
    ZtStr selectedDirPath() const;
    void beep();
    // Where a question about a missing directory goes: the dialog while it
    // is shown, its parent while show fills it.
    Widget questionParent() const;
    // askCreateDirectory for a missing directory the dialog stands in by
    // itself (not one the user typed): one a dialog was told not to make,
    // could not make, or found in the way, is passed over by the next
    // without a word; false then.
    bool offerToCreateLocation(const ZtStr& directory);
    // The position of the name in the list's names, 0 when it is not there.
    static int positionOfName(const std::vector<ZtStr>& names, const ZtStr& name);
    // Shows the line under the lists with the text, or takes it away (null).
    void showListingLine(const ZtStr& text);
    // Replaces the list's items by items.
    static void fillList(ZwList& list, const ZwFSNames& items);

    void filterActivated();
    void dirPatternActivated();
    void dirListActivated();
    void newDirectoryPressed();
    void sortToggled();
    void showHiddenToggled();
    void hiddenToggled();
    void selectionActivated();
    void fileListActivated();
    // The file list's popup menu, which Motif posts on button 3: a press
    // and drag chooses on the release, a click keeps it up until the next
    // click. hiddenMenuRequested decides before each post.
    void makeHiddenMenu();
    void hiddenMenuRequested();
    bool prepareHiddenMenu(const XButtonEvent& press);
    static void dirSelectionChanged(ZwList* list, void* self);
    static void fileSelectionChanged(ZwList* list, void* self);
    static void historySelected(ZwComboBox2* box, void* self);
    static void newDirectoryOk(ZwStrDialog* dialog, void* self);

    // The names of the items of the two lists and the directories of the
    // history box's, position by position, as they are on disk: what is
    // chosen never depends on how a list shows a name.
    ZwFSNames dirNames_;
    ZwFSNames fileNames_;
    std::vector<ZtStr> historyDirs_;
    bool filling_ = false;  // show is filling the dialog before managing it
};
