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
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <unordered_set>
#include <vector>

// ---------------------------------------------------------------------------
// The listing, without widgets

namespace {

// What a row of the dialog's lists takes beyond the listing's own names,
// at the most measured (release build, bench/ZwFSDialogBench's
// list_bytes_per_row: 104 bytes over lists of 10,000 to 200,000 rows) with
// half again for room: the item's compound string and the list's records
// of it, and the texts, data and compound strings that adding the items
// makes for a while.
constexpr uint64_t kBytesPerListRow = 160;

// A name as an item of a list shows it: one line, its control characters
// escaped as the messages and the window title show them.
ZtStr shownName(const ZtStr& name) { return ZtEscapeControls(name, ZtNewlines::Escaped); }

// A file's item, marked when the hidden names are shown.
ZtStr fileItem(const ZtStr& name, bool showHidden, bool hidden) {
    return showHidden ? ZtStr(hidden ? "H " : "  ") + shownName(name) : shownName(name);
}

// Whether the name is printable ASCII alone, which no escaping changes.
bool isPlainAscii(const char* name, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// The names one list keeps as the directory is read, in the order read,
// with what sorting and marking them needs.
struct ListedNames {
    ZwFSNames names;
    ZwHeapVector<int64_t> times;  // modification times, for the sort by time
    ZwHeapVector<bool> hidden;    // hidden marks, when they are shown

    void add(const char* name, const struct stat& st, bool byTime, bool markHidden, bool isHidden) {
        names.add(name);
        if (byTime)
            times.push_back(static_cast<int64_t>(st.st_mtime));
        if (markHidden)
            hidden.push_back(isHidden);
    }

    // The indices in the order shown: by the names' bytes (the same order
    // under every locale), or by time, newest first, equal times by name.
    ZwHeapVector<int> order(int sortMode) const {
        ZwHeapVector<int> order(static_cast<size_t>(names.count()));
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        const auto before = [this](int a, int b) { return std::strcmp(names[a], names[b]) < 0; };
        if (sortMode == ZtSortByTime)
            std::sort(order.begin(), order.end(), [&](int a, int b) {
                const int64_t ta = times[static_cast<size_t>(a)];
                const int64_t tb = times[static_cast<size_t>(b)];
                return ta != tb ? ta > tb : before(a, b);
            });
        else
            std::sort(order.begin(), order.end(), before);
        return order;
    }
};

// Adds the names in the order shown to names, and their items to items;
// the list read goes.
void addSorted(ListedNames& listed, int sortMode, bool showHidden, ZwFSNames& items,
               ZwFSNames& names) {
    const ZwHeapVector<int> order = listed.order(sortMode);
    ZwHeapVector<int64_t>().swap(listed.times);
    for (const int at : order) {
        const char* name = listed.names[at];
        const size_t length = std::strlen(name);
        names.add(name, length);
        const bool hidden = listed.hidden.size() > static_cast<size_t>(at) &&
                            listed.hidden[static_cast<size_t>(at)];
        // Most items show their names as they are, marked or not; the
        // others are made.
        if (isPlainAscii(name, length)) {
            items.add(name, length, showHidden ? (hidden ? "H " : "  ") : "");
        } else {
            const ZtStr item = fileItem(ZtStr(name, static_cast<int>(length)), showHidden, hidden);
            items.add(item.chars(), static_cast<size_t>(item.length()));
        }
    }
    listed.names.clear();
    ZwHeapVector<bool>().swap(listed.hidden);
}

}  // namespace

// ---------------------------------------------------------------------------
// ZwFSNames

void ZwFSNames::add(const char* name, size_t length, const char* prefix) {
    const size_t start = text_.size();
    const size_t prefixLength = std::strlen(prefix);
    if (start + prefixLength + length + 1 > UINT32_MAX)
        ZtMemoryRefused(1, static_cast<long long>(start + prefixLength + length + 1));
    starts_.push_back(static_cast<uint32_t>(start));
    try {
        text_.insert(text_.end(), prefix, prefix + prefixLength);
        text_.insert(text_.end(), name, name + length);
        text_.push_back('\0');
    } catch (...) {
        starts_.pop_back();
        text_.resize(start);
        throw;
    }
}

int ZwFSNames::position(const char* name) const {
    for (int i = 0; i < count(); ++i)
        if (std::strcmp((*this)[i], name) == 0)
            return i + 1;
    return 0;
}

void ZwFSNames::remove(int i) {
    if (i < 0 || i >= count())
        return;
    const size_t start = starts_[static_cast<size_t>(i)];
    const size_t length = std::strlen(text_.data() + start) + 1;
    text_.erase(text_.begin() + static_cast<long>(start),
                text_.begin() + static_cast<long>(start + length));
    starts_.erase(starts_.begin() + i);
    for (size_t k = static_cast<size_t>(i); k < starts_.size(); ++k)
        starts_[k] -= static_cast<uint32_t>(length);
}

void ZwFSNames::clear() {
    ZwHeapVector<char>().swap(text_);
    ZwHeapVector<uint32_t>().swap(starts_);
}

// ---------------------------------------------------------------------------
// The listing

// Each entry is read once and classified with one stat as it comes: a
// name the lists leave out is never kept, and the names kept are packed
// (ZwFSNames). (The listing of every entry first, its copy filtered and
// sorted, each entry stat'ed again to classify it, each name a string of
// its own and copied once more into the dialog's, took about 120 bytes a
// name besides the lists' rows.)
ZwFSListing ZwListFSDirectory(const ZtStr& dir, const char* dirPattern, const char* filePattern,
                              int sortMode, bool showHidden, const ZtDirConfig& config) {
    if (sortMode != ZtSortByName && sortMode != ZtSortByTime)
        ZtFatal("Unknown sort by type.\n");
    ZwFSListing listing;
    if (dir != "/") {
        listing.dirs.add("..");
        listing.dirNames.add("..");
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
    std::unordered_set<std::string_view, std::hash<std::string_view>,
                       std::equal_to<std::string_view>, ZwHeapAllocator<std::string_view>>
        hiddenNames;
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
    addSorted(dirs, sortMode, false, listing.dirs, listing.dirNames);
    addSorted(files, sortMode, showHidden, listing.files, listing.fileNames);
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
            ZtRequireMemory(static_cast<uint64_t>(made.dirs.count() + made.files.count()) *
                            kBytesPerListRow);
            listing.dirs.swap(made.dirs);
            listing.files.swap(made.files);
            listing.dirNames.swap(made.dirNames);
            listing.fileNames.swap(made.fileNames);
        },
        [&] { config.clear(); });
    if (listed)
        return true;
    for (ZwFSNames* names : {&listing.dirs, &listing.files, &listing.dirNames, &listing.fileNames})
        names->clear();
    if (dir != "/") {
        listing.dirs.add("..");
        listing.dirNames.add("..");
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
    dirNames_.swap(listing.dirNames);
    fileNames_.swap(listing.fileNames);
    fillList(dirList, listing.dirs);
    listing.dirs.clear();
    fillList(fileList, listing.files);
    showListingLine(listed ? ZtStr() : refused.message()->text());
}

void ZwFSDialog::fillList(ZwList& list, const ZwFSNames& items) {
    list.xmList()->deleteAllItems();
    list.refreshButtons();
    ZwHeapVector<const char*> texts(static_cast<size_t>(items.count()));
    for (int i = 0; i < items.count(); ++i)
        texts[static_cast<size_t>(i)] = items[i];
    list.xmList()->insertItems(texts.data(), nullptr, items.count(), 0);
    list.refreshButtons();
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
    if (position < 1 || position > list->itemCount() || position > fileNames_.count())
        return false;
    list->selectPosition(position, true);
    fileList.refreshButtons();

    const ZtStr name = fileNames_[position - 1];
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
    if (position < 1 || position > fileNames_.count())
        return;
    ZtStr name = fileNames_[position - 1];
    dirConfig.setHidden(name, set);
    dirConfig.save(currentDirectory);
    if (showHidden()) {
        list->setItemText(position, fileItem(name, true, set).chars());
    } else if (set) {
        list->deletePosition(position);
        fileNames_.remove(position - 1);
        fileList.refreshButtons();
        ZwSetText(selectionText, currentDirectory.chars());
    }
}
