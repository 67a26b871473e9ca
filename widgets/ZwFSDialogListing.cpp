// The file-selection dialog's lists: refresh, the sort toggles, "Show
// Hidden" and the hidden marks set through the file list's popup menu.
#include "widgets/ZwFSDialog.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwTextField.h"
#include "widgets/ZwTextLook.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWidgetUtils.h"
#include "widgets/ZwXmList.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtDirListing.h"
#include "base/ZtErrorState.h"
#include "base/ZtFatal.h"
#include "base/ZtFiles.h"
#include "base/ZtMemoryRefusal.h"
#include "base/ZtStrMatcher.h"

#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string_view>
#include <unordered_set>
#include <vector>

// ---------------------------------------------------------------------------
// The listing, without widgets

namespace {

// What a row of the dialog's lists takes beyond the name the dialog keeps
// for it, at the most measured (release build, bench/ZwFSDialogBench:
// the peak growth of a refresh over directories of 10,000 to 200,000
// names, less the listing's own share) with half again for room: the
// item's compound string and the list's records of it, and the item's
// text, data and compound string that adding it makes for a while.
constexpr uint64_t kBytesPerListRow = 200;

// A name as an item of a list shows it: one line, its control characters
// escaped as the messages and the window title show them.
ZtStr shownName(const ZtStr& name) { return ZtEscapeControls(name, ZtNewlines::Escaped); }

// A file's item, marked when the hidden names are shown.
ZtStr fileItem(const ZtStr& name, bool showHidden, bool hidden) {
    return showHidden ? ZtStr(hidden ? "H " : "  ") + shownName(name) : shownName(name);
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// The names one list keeps as the directory is read, in the order read,
// with what sorting and marking them needs.
struct ListedNames {
    ZtDArray<ZtStr> names;
    ZtDArray<int64_t> times;  // modification times, for the sort by time
    ZtDArray<bool> hidden;    // hidden marks, when they are shown

    void add(const char* name, const struct stat& st, bool byTime, bool markHidden, bool isHidden) {
        names.append(ZtStr(name));
        if (byTime)
            times.append(static_cast<int64_t>(st.st_mtime));
        if (markHidden)
            hidden.append(isHidden);
    }

    // The positions in the order shown: by the names' bytes (the same
    // order under every locale), or by time, newest first, equal times by
    // name.
    std::vector<int> order(int sortMode) const {
        std::vector<int> order(static_cast<size_t>(names.count));
        for (int i = 0; i < names.count; ++i)
            order[static_cast<size_t>(i)] = i;
        const ZtStr* n = names.items;
        const int64_t* t = times.items;
        if (sortMode == ZtSortByTime)
            std::sort(order.begin(), order.end(), [&](int a, int b) {
                return t[a] != t[b] ? t[a] > t[b] : n[a].compare(n[b].chars()) < 0;
            });
        else
            std::sort(order.begin(), order.end(),
                      [&](int a, int b) { return n[a].compare(n[b].chars()) < 0; });
        return order;
    }
};

// Appends the names in the order shown to names, and their items to
// items (the two arrays as long); the list read goes.
void appendSorted(ListedNames& listed, int sortMode, bool showHidden, ZtDArray<ZtStr>& items,
                  ZtDArray<ZtStr>& names) {
    const std::vector<int> order = listed.order(sortMode);
    // Each array takes its whole size at once; memory refused part way
    // leaves the slots not filled yet out of both.
    struct Filled {
        ZtDArray<ZtStr>& items;
        ZtDArray<ZtStr>& names;
        int count;
        ~Filled() {
            if (items.count > count)
                items.reallocStorage(count);
            if (names.count > count)
                names.reallocStorage(count);
        }
    } filled{items, names, names.count};
    const int n = listed.names.count;
    items.setSize(filled.count + n);
    names.setSize(filled.count + n);
    for (int i = 0; i < n; ++i) {
        const int at = order[static_cast<size_t>(i)];
        const ZtStr& name = listed.names.items[at];
        const ZtStr item =
            fileItem(name, showHidden, listed.hidden.count > at && listed.hidden.items[at]);
        new (static_cast<void*>(names.items + filled.count)) ZtStr(name);
        new (static_cast<void*>(items.items + filled.count)) ZtStr(item);
        ++filled.count;
    }
    listed.names.freeStorage();
    listed.times.freeStorage();
    listed.hidden.freeStorage();
}

}  // namespace

// Each entry is read once and classified with one stat as it comes: a
// name the lists leave out is never kept, and an item that shows its name
// as it is shares the name's string. (The listing of every entry first,
// its copy filtered and sorted, each entry stat'ed again to classify it,
// took about 450 bytes a name with the lists' rows.)
ZwFSListing ZwListFSDirectory(const ZtStr& dir, const char* dirPattern, const char* filePattern,
                              int sortMode, bool showHidden, const ZtDirConfig& config) {
    if (sortMode != ZtSortByName && sortMode != ZtSortByTime)
        ZtFatal("Unknown sort by type.\n");
    ZwFSListing listing;
    if (dir != "/") {
        listing.dirs.append(ZtStr(".."));
        listing.dirNames.append(ZtStr(".."));
    }
    DIR* d = opendir(dir.chars());
    if (!d) {
        // The stream's buffer refused is memory running out, not a
        // directory that cannot be read.
        if (errno == ENOMEM && ZtMemoryRefusable())
            throw std::bad_alloc();
        return listing;
    }
    struct Closer {
        DIR* d;
        ~Closer() { closedir(d); }
    } closer{d};
    ZtStrMatcher dirMatcher;
    dirMatcher.setPattern(dirPattern, true, false);
    ZtStrMatcher fileMatcher;
    fileMatcher.setPattern(filePattern, true, false);
    // The hidden names in a hash set: asking the list for each entry would
    // make a refresh quadratic in a directory with many hidden files.
    std::unordered_set<std::string_view> hiddenNames;
    for (const ZtStr& h : config.items())
        hiddenNames.insert(std::string_view(h.chars(), static_cast<size_t>(h.length())));
    const ZtStr configName = ZtDirConfig::fileName();
    const bool byTime = sortMode == ZtSortByTime;
    ListedNames dirs, files;
    const int fd = dirfd(d);
    while (struct dirent* e = readdir(d)) {
        const char* name = e->d_name;
        if (isDotOrDotDot(name))
            continue;
        // stat follows links: a dangling one fails and is left out. Nothing
        // is ever opened, so a FIFO or a device cannot block the listing.
        struct stat st;
        if (fstatat(fd, name, &st, 0) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (dirMatcher.match(name))
                dirs.add(name, st, byTime, false, false);
            continue;
        }
        if (!fileMatcher.match(name) || configName == name)
            continue;
        const bool hidden = hiddenNames.count(std::string_view(name)) > 0;
        if (hidden && !showHidden)
            continue;
        files.add(name, st, byTime, showHidden, hidden);
    }
    appendSorted(dirs, sortMode, false, listing.dirs, listing.dirNames);
    appendSorted(files, sortMode, showHidden, listing.files, listing.fileNames);
    return listing;
}

bool ZwListFSDirectoryRefusingMemory(const ZtStr& dir, const char* dirPattern,
                                     const char* filePattern, int sortMode, bool showHidden,
                                     ZtDirConfig& config, ZwFSListing& listing, ZtErrorState& es) {
    // The size the refusal names: what there was as the listing started.
    char size[64];
    ZtFormatByteSize(ZtAvailableMemory(), size, sizeof size);
    ZtErrorState refused;
    const bool listed = ZtRunRefusingMemory(
        "the listing", refused,
        [&] {
            config.load(dir);
            ZwFSListing made =
                ZwListFSDirectory(dir, dirPattern, filePattern, sortMode, showHidden, config);
            ZtRequireMemory(static_cast<uint64_t>(made.dirs.count + made.files.count) *
                            kBytesPerListRow);
            listing.dirs.swapStorage(made.dirs);
            listing.files.swapStorage(made.files);
            listing.dirNames.swapStorage(made.dirNames);
            listing.fileNames.swapStorage(made.fileNames);
        },
        [&] { config.clear(); });
    if (listed)
        return true;
    listing = ZwFSListing();
    if (dir != "/") {
        listing.dirs.append(ZtStr(".."));
        listing.dirNames.append(ZtStr(".."));
    }
    es.error("Memory ran out listing \"%s\": it needs more than the %s that were available.",
             dir.chars(), size);
    return false;
}

// ---------------------------------------------------------------------------
// refresh

void ZwFSDialog::refresh() {
    if (!currentDirectory.isNull()) {
        const char* dir = currentDirectory.chars();
        if (currentDirectory.length() == 0) {
            beep();
            currentDirectory = ZtStr();
        } else if (!ZtFileExists(dir)) {
            if (!((isShown() || filling_) && offerToCreateLocation(currentDirectory)))
                currentDirectory = ZtStr();
        } else if (!ZtIsDirectory(dir)) {
            beep();
            currentDirectory = ZtStr();
        } else if (dir[0] != '/') {
            currentDirectory = ZtAbsolutePath(dir);
        }
    }
    // A directory the user declined to create, or none: one that exists.
    if (currentDirectory.isNull())
        currentDirectory = existingDefaultDirectory();
    currentDirectory = withTrailingSlash(currentDirectory);
    if (dirPattern.isNull())
        dirPattern = "*";
    if (filePattern.isNull() || filePattern.findChar('/'))
        filePattern = "*";

    if (isCreated()) {
        ZwSetText(filterText, (currentDirectory + filePattern).chars());
        ZtStr s = ZwGetText(selectionText);
        s.stripLeading();
        if (s.length() == 0 || s.endsWith("/") || ZtIsDirectory(s.chars()))
            s = currentDirectory;
        else
            s = currentDirectory + ZtBaseName(s.chars());
        ZwSetText(selectionText, s.chars());
        ZwSetTextEditable(selectionText, 1);
    }

    // A missing or unreadable configuration file only means no hidden
    // names: its messages never reach the caller's error state.
    ZtErrorState saved(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
    ZwFSListing listing;
    ZtErrorState refused;
    bool listed = true;
    if (isCreated())
        listed = ZwListFSDirectoryRefusingMemory(currentDirectory, dirPattern.chars(),
                                                 filePattern.chars(), sortMode, showHidden(),
                                                 dirConfig, listing, refused);
    else
        dirConfig.load(currentDirectory);
    ZtGlobalErrorState = saved;
    if (!isCreated())
        return;

    // The names are the listing's own, taken over; the lists' items carry
    // no data of their own.
    dirNames_.swapStorage(listing.dirNames);
    fileNames_.swapStorage(listing.fileNames);
    const ZtDArray<void*> noData;
    dirList.xmList()->deleteAllItems();
    dirList.refreshButtons();
    dirList.addItems(listing.dirs, noData);
    dirList.refreshButtons();
    fileList.xmList()->deleteAllItems();
    fileList.refreshButtons();
    fileList.addItems(listing.files, noData);
    fileList.refreshButtons();
    showListingLine(listed ? ZtStr() : refused.message()->text());
}

// The lists stand on the line while it is shown, else on what lies under
// it: a form's attachment to a child it does not manage is no attachment.
void ZwFSDialog::showListingLine(const ZtStr& text) {
    Widget lists = paned.containerWidget();
    if (!listingLine || !lists)
        return;
    if (text.isNull()) {
        if (!XtIsManaged(listingLine))
            return;
        Widget under = childAreaForm ? childAreaForm : XtParent(selectionText);
        XtVaSetValues(lists, XmNbottomWidget, under, nullptr);
        XtUnmanageChild(listingLine);
        return;
    }
    // The directory on a line of its own, the reason under it.
    ZtStr lines = text;
    int split = 0;
    if (text.find("\": ", &split))
        lines = text.left(split + 2) + "\n" + text.dropFirst(split + 3);
    ZwSetLabel(listingLine, lines.chars());
    if (XtIsManaged(listingLine))
        return;
    XtManageChild(listingLine);
    XtVaSetValues(lists, XmNbottomWidget, listingLine, nullptr);
}

// ---------------------------------------------------------------------------
// Toggles

bool ZwFSDialog::showHidden() const {
    return showHiddenToggle && XmToggleButtonGetState(showHiddenToggle);
}

int ZwFSDialog::positionOfName(const std::vector<ZtStr>& names, const ZtStr& name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i) + 1;
    return 0;
}

int ZwFSDialog::positionOfName(const ZtArray<ZtStr>& names, const ZtStr& name) {
    for (int i = 0; i < names.count; ++i)
        if (names.items[i] == name)
            return i + 1;
    return 0;
}

ZtDArray<ZtStr> ZwFSDialog::selectedPaths() const {
    ZtDArray<ZtStr> paths;
    ZtStr text = selectionText ? ZwGetText(selectionText) : ZtStr("");
    text.stripLeading();
    paths.append(text);
    return paths;
}

void ZwFSDialog::sortToggled() {
    int mode = XmToggleButtonGetState(sortByNameToggle) ? 1 : 2;
    if (mode == sortMode)
        return;
    sortMode = mode;
    ZtDArray<ZtStr> paths = selectedPaths();
    setSelection(paths.items[0]);
}

void ZwFSDialog::showHiddenToggled() { refresh(); }

// ---------------------------------------------------------------------------
// The popup menu with "Hidden"

void ZwFSDialog::makeHiddenMenu() {
    Widget list = fileList.listWidget();
    Arg menuArgs[] = {{const_cast<char*>(XmNpopupEnabled), XmPOPUP_AUTOMATIC}};
    popupMenu = XmCreatePopupMenu(list, const_cast<char*>("popupMenu"), menuArgs, 1);
    ZwArgList toggleArgs;
    toggleArgs.add(XmNlabelString, toggleArgs.addXmString("Hidden"));
    toggleArgs.add(XmNvisibleWhenOff, True);
    toggleArgs.add(XmNindicatorSize, 15);
    toggleArgs.add(XmNset, False);
    fileHiddenToggle =
        ZwCreateManagedFromArgList(XmCreateToggleButton, popupMenu, "fileHiddenToggle", toggleArgs);
    addValueChangedCallback(fileHiddenToggle, &ZwFSDialog::hiddenToggled);
    addCallback(list, XmNpopupHandlerCallback, &ZwFSDialog::hiddenMenuRequested, nullptr);
}

void ZwFSDialog::hiddenMenuRequested() {
    auto* post = static_cast<XmPopupHandlerCallbackStruct*>(callData);
    if (post->menuToPost != popupMenu)
        return;
    post->postIt =
        post->event && post->event->type == ButtonPress && prepareHiddenMenu(post->event->xbutton);
}

// The menu is for an item under the pointer, pressed without a modifier or
// another button: the item is selected and the toggle shows its mark.
bool ZwFSDialog::prepareHiddenMenu(const XButtonEvent& press) {
    if (press.button != Button3 ||
        (press.state & (ShiftMask | ControlMask | Mod1Mask | Button1Mask | Button2Mask)))
        return false;
    ZwXmList* list = fileList.xmList();
    if (!list || !fileHiddenToggle)
        return false;
    int position = XmListYToPos(list->widget(), static_cast<Position>(press.y));
    if (position < 1 || position > list->itemCount() || position > fileNames_.count)
        return false;
    list->selectPosition(position, true);
    fileList.refreshButtons();

    const ZtStr& name = fileNames_.items[position - 1];
    XmToggleButtonSetState(fileHiddenToggle, dirConfig.isHidden(name), False);

    // The mark can be stored when the configuration file's directory is
    // writable, or, when it is gone, its parent.
    ZtStr configDir = ZtDirName(ZtDirConfig::filePath(currentDirectory).chars());
    bool writable;
    if (ZtFileExists(configDir.chars())) {
        writable = ZtIsWritablePath(configDir.chars());
    } else {
        ZtStr parent = ZtDirName(configDir.chars());
        writable =
            !parent.isNull() && ZtIsDirectory(parent.chars()) && ZtIsWritablePath(parent.chars());
    }
    XtSetSensitive(fileHiddenToggle, writable ? True : False);
    return true;
}

void ZwFSDialog::hiddenToggled() {
    bool set = XmToggleButtonGetState(fileHiddenToggle);
    ZwXmList* list = fileList.xmList();
    if (!list)
        return;
    int position = list->firstSelectedPosition();
    if (position < 1 || position > fileNames_.count)
        return;
    ZtStr name = fileNames_.items[position - 1];
    dirConfig.setHidden(name, set);
    dirConfig.save(currentDirectory);
    if (showHidden()) {
        list->setItemText(position, fileItem(name, true, set).chars());
    } else if (set) {
        list->deletePosition(position);
        for (int i = position; i < fileNames_.count; ++i)
            fileNames_.items[i - 1] = fileNames_.items[i];
        fileNames_.setSize(fileNames_.count - 1);
        fileList.refreshButtons();
        ZwSetText(selectionText, currentDirectory.chars());
    }
}
