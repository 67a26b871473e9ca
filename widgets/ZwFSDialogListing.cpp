// The file-selection dialog's lists: refresh, the sort toggles, "Show
// Hidden" and the hidden marks set through the file list's popup menu.
#include "widgets/ZwFSDialog.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwTextField.h"
#include "widgets/ZwTextLook.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwXmList.h"

#include "base/ZtDirListing.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtStrMatcher.h"

#include <Xm/List.h>
#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>

#include <sys/stat.h>

#include <string_view>
#include <unordered_set>

// ---------------------------------------------------------------------------
// The listing, without widgets

namespace {

// A name as an item of a list shows it: one line, its control characters
// escaped as the messages and the window title show them.
ZtStr shownName(const ZtStr& name) { return ZtEscapeControls(name, ZtNewlines::Escaped); }

// A file's item, marked when the hidden names are shown.
ZtStr fileItem(const ZtStr& name, bool showHidden, bool hidden) {
    return showHidden ? ZtStr(hidden ? "H " : "  ") + shownName(name) : shownName(name);
}

}  // namespace

ZwFSListing ZwListFSDirectory(const ZtStr& dir, const char* dirPattern, const char* filePattern,
                              int sortMode, bool showHidden, const ZtDirConfig& config) {
    ZwFSListing listing;
    if (dir != "/") {
        listing.dirs.append(ZtStr(".."));
        listing.dirNames.append(ZtStr(".."));
    }
    ZtDArray<ZtStr> names = ZtListDirectory(dir.chars(), ZtListAll, sortMode, nullptr);
    ZtStrMatcher dirMatcher;
    dirMatcher.setPattern(dirPattern, true, false);
    ZtStrMatcher fileMatcher;
    // The hidden names in a hash set: asking the list for each entry would
    // make a refresh quadratic in a directory with many hidden files.
    std::unordered_set<std::string_view> hiddenNames;
    for (const ZtStr& h : config.items())
        hiddenNames.insert(std::string_view(h.chars(), static_cast<size_t>(h.length())));
    fileMatcher.setPattern(filePattern, true, false);
    const ZtStr configName = ZtDirConfig::fileName();
    ZtStr full;
    for (int i = 0; i < names.count; ++i) {
        const ZtStr& name = names.items[i];
        full = dir;
        full += name;
        // stat follows links: a dangling one fails and is left out. Nothing
        // is ever opened, so a FIFO or a device cannot block the listing.
        struct stat st;
        if (stat(full.chars(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (dirMatcher.match(name.chars())) {
                listing.dirs.append(shownName(name));
                listing.dirNames.append(name);
            }
            continue;
        }
        if (!fileMatcher.match(name.chars()) || name == configName)
            continue;
        bool hidden = hiddenNames.count(
                          std::string_view(name.chars(), static_cast<size_t>(name.length()))) > 0;
        if (hidden && !showHidden)
            continue;
        listing.files.append(fileItem(name, showHidden, hidden));
        listing.fileNames.append(name);
    }
    return listing;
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

    {
        // A missing or unreadable configuration file only means no hidden
        // names: its messages never reach the caller's error state.
        ZtErrorState saved(ZtGlobalErrorState);
        ZtGlobalErrorState.clear();
        dirConfig.load(currentDirectory);
        ZtGlobalErrorState = saved;
    }

    if (!isCreated())
        return;
    ZwFSListing listing = ZwListFSDirectory(currentDirectory, dirPattern.chars(),
                                            filePattern.chars(), sortMode, showHidden(), dirConfig);
    ZtDArray<void*> dirData;
    dirData.setSizeFill(listing.dirs.count, nullptr);
    ZtDArray<void*> fileData;
    fileData.setSizeFill(listing.files.count, nullptr);

    dirNames_.assign(listing.dirNames.items, listing.dirNames.items + listing.dirNames.count);
    fileNames_.assign(listing.fileNames.items, listing.fileNames.items + listing.fileNames.count);
    dirList.xmList()->deleteAllItems();
    dirList.refreshButtons();
    dirList.addItems(listing.dirs, dirData);
    dirList.refreshButtons();
    fileList.xmList()->deleteAllItems();
    fileList.refreshButtons();
    fileList.addItems(listing.files, fileData);
    fileList.refreshButtons();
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
    if (position < 1 || position > list->itemCount() ||
        position > static_cast<int>(fileNames_.size()))
        return false;
    list->selectPosition(position, true);
    fileList.refreshButtons();

    const ZtStr& name = fileNames_[static_cast<size_t>(position - 1)];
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
    if (position < 1 || position > static_cast<int>(fileNames_.size()))
        return;
    ZtStr name = fileNames_[static_cast<size_t>(position - 1)];
    dirConfig.setHidden(name, set);
    dirConfig.save(currentDirectory);
    if (showHidden()) {
        list->setItemText(position, fileItem(name, true, set).chars());
    } else if (set) {
        list->deletePosition(position);
        fileNames_.erase(fileNames_.begin() + (position - 1));
        fileList.refreshButtons();
        ZwSetText(selectionText, currentDirectory.chars());
    }
}
