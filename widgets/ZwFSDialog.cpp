/*
 * Lets the user pick a file by walking directories, filtering names, choosing from a history or
 * typing a path. The field callbacks, list callbacks and show change currentDirectory, filePattern
 * and selectionPath, then call refresh to bring the lists into line with them. dirNames_,
 * fileNames_ and historyDirs_ hold the real names behind the list items, and list positions count
 * from 1 while these count from 0. A missing directory goes through askCreateDirectory, which
 * remembers a refusal for the whole process. canOk reads the selection field afresh and decides
 * whether the choice may stand.
 */
#include "widgets/ZwFSDialog.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwColors.h"
#include "widgets/ZwExceptionDialog.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwMessageBox.h"
#include "widgets/ZwTextField.h"
#include "widgets/ZwTextLook.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwXmList.h"

#include "base/ZtDirHistory.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtList.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

namespace {

// The text of a field without leading and trailing blanks.
ZtStr trimmedText(Widget field) {
    ZtStr text = ZwGetText(field);
    text.stripLeading();
    return text;
}

// Listing a directory takes read permission, and reaching the files in it takes execute
// permission, so both are asked for.
bool usableDirectory(const char* path) {
    return ZtIsDirectory(path) && ZtFileReadable(path) && ZtFileExecutable(path);
}

// The missing directories, each absolute with a trailing '/', that a
// dialog of the process offered to create and did not make: the user said
// No or the making failed, for a place of the dialog's own (where show or a
// refresh put it) or one typed (the selection's, the filter's). No dialog
// offers them again, nor a directory inside one, in this process.
std::vector<ZtStr>& locationsNotMade() {
    static std::vector<ZtStr> directories;
    return directories;
}

// The name a directory is remembered by: "dir", "dir/" and "dir//" name
// the same one.
ZtStr notMadeKey(const ZtStr& directory) {
    // The key is absolute, so a relative and an absolute spelling of one place match. When no
    // absolute path can be had, the name as given serves.
    const ZtStr absolute = ZtAbsolutePath(directory.chars());
    return ZtWithTrailingSlash(absolute.isNull() ? directory : absolute);
}

// One made since (through "New", or by another program) no longer counts.
bool wasNotMade(const ZtStr& directory) {
    // Both keys end in '/', so the prefix test stops at whole names: a refused "/a/b/" covers
    // "/a/b/c/" but not "/a/bc/". An entry whose directory exists by now is passed over.
    const ZtStr d = notMadeKey(directory);
    for (const ZtStr& declined : locationsNotMade())
        if (d.compareN(declined.chars(), static_cast<int>(declined.length())) == 0 &&
            !ZtFileExists(declined.chars()))
            return true;
    return false;
}

void rememberNotMade(const ZtStr& directory) {
    // A directory inside one already remembered adds no entry, as the outer one covers it;
    // repeated calls for the same directory are harmless.
    if (!wasNotMade(directory))
        locationsNotMade().push_back(notMadeKey(directory));
}

// An editable text field under its label, both filling a new form made in
// area with formArgs (the form is not managed yet); the field.
Widget labelledField(Widget area, const char* formName, const ZwArgList& formArgs,
                     const char* label, const char* labelName, const char* fieldName,
                     Widget* form) {
    *form = ZwCreateFromArgList(XmCreateForm, area, formName, formArgs);
    // The label is made first because the field's top edge hangs on it.
    ZwArgList labelArgs;
    labelArgs.add(XmNlabelString, labelArgs.addXmString(label));
    labelArgs.attachForm("LT");
    Widget labelWidget = ZwCreateManagedFromArgList(XmCreateLabel, *form, labelName, labelArgs);
    ZwArgList fieldArgs;
    fieldArgs.add(XmNshadowThickness, ZwShadowThickness());
    fieldArgs.add(XmNhighlightThickness, ZwHighlightThickness());
    fieldArgs.attachForm("LR");
    fieldArgs.attachWidget("T", labelWidget);
    Widget field = ZwCreateManagedFromArgList(XmCreateTextField, *form, fieldName, fieldArgs);
    ZwSetTextEditable(field, 1);
    return field;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

ZwFSDialog::ZwFSDialog() { init(); }

ZwFSDialog::ZwFSDialog(const char* context) : ZuFSDialog(context) { init(); }

void ZwFSDialog::init() {
    ZwDialogBase::setTitle("Select File");
    setButtons(2);
    setFormOffset(2);
    setResizable(true);
}

// The widgets go while the objects that hold handlers on them still exist.
ZwFSDialog::~ZwFSDialog() {
    // The widgets of the "New" dialog go first, while this object, which its hook data points to,
    // is whole. An open history popup is taken down before the widget tree it belongs to.
    newDirDialog.destroyDialogWidget();
    dirConfig.clear();
    if (historyCombo.isPoppedUp())
        historyCombo.cancelPopup();
    destroyDialogWidget();
}

// ---------------------------------------------------------------------------
// The widget tree

void ZwFSDialog::createContents(Widget area) {
    // The form is filled from its edges inward: history at the top with the filter under it,
    // selection at the bottom with the optional child area over it, and the panes stretched
    // between. A widget must exist before another can be attached to it, which sets the order of
    // creation here.
    const int shadow = ZwShadowThickness();
    const int highlight = ZwHighlightThickness();

    // Directory history
    ZwArgList histFormArgs;
    histFormArgs.attachForm("LRT");
    Widget histForm = ZwCreateFromArgList(XmCreateForm, area, "dirHistForm", histFormArgs);
    ZwArgList histLabelArgs;
    histLabelArgs.add(XmNlabelString, histLabelArgs.addXmString("Dir History"));
    histLabelArgs.attachForm("LT");
    Widget histLabel =
        ZwCreateManagedFromArgList(XmCreateLabel, histForm, "dirHistLabel", histLabelArgs);
    Pixel background = 0;
    // The label's own background is handed to the combo box, so that the box matches the form
    // whatever colours are in force.
    XtVaGetValues(histLabel, XmNbackground, &background, nullptr);
    historyCombo.useBackground = 1;
    historyCombo.background = background;
    historyCombo.caretToEnd = 1;
    historyCombo.notifyAlways = 1;
    historyCombo.valueCallback = historySelected;
    historyCombo.valueData = this;
    ZwArgList comboArgs;
    comboArgs.attachForm("LR");
    comboArgs.attachWidget("T", histLabel);
    historyCombo.create(histForm, "dirHistComboBox", comboArgs);
    {
        // historyDirs_ must match the box item for item, and a new box is empty. A directory the
        // library lists twice is added once, as the position 0 of positionOfName means not found.
        historyDirs_.clear();
        ZtList<ZtStr> dirs;
        ZtDirHistLib::instance()->getDirs(historyContext.chars(), dirs);
        for (const ZtStr& dir : dirs.items())
            if (positionOfName(historyDirs_, dir) == 0)
                addHistoryItem(dir, nullptr);
    }
    // Done after the box exists, so that the directory the dialog starts in is in the history too.
    if (!currentDirectory.isNull())
        recordHistory(currentDirectory.chars());
    historyCombo.manage();
    XtManageChild(histForm);

    // Filter
    ZwArgList filterFormArgs;
    filterFormArgs.add(XmNwidth, 700);
    filterFormArgs.attachForm("LR");
    filterFormArgs.attachWidget("T", histForm);
    Widget filterForm = nullptr;
    filterText = labelledField(area, "filterForm", filterFormArgs, "Filter", "filterLabel",
                               "filterText", &filterForm);
    addActivateCallback(filterText, &ZwFSDialog::filterActivated);
    XtManageChild(filterForm);

    // Selection
    ZwArgList selFormArgs;
    selFormArgs.attachForm("LRB");
    Widget selForm = nullptr;
    selectionText = labelledField(area, "selectionForm", selFormArgs, "Selection", "selectionLabel",
                                  "selectionText", &selForm);
    addActivateCallback(selectionText, &ZwFSDialog::selectionActivated);
    XtManageChild(selForm);

    if (wantChildArea) {
        ZwArgList childArgs;
        childArgs.attachForm("LR");
        childArgs.attachWidget("B", selForm);
        // Stays null when no child area is wanted; the attachments below then fall back to the
        // selection form.
        childAreaForm = ZwCreateManagedFromArgList(XmCreateForm, area, "childArea", childArgs);
    }

    // The line under the lists, managed only while it has something to say
    // (showListingLine), two lines high. Its width is the form's, whatever
    // the text, so that a long one never widens the dialog.
    ZwArgList lineArgs;
    // The two blank lines give the label its height, and with XmNrecomputeSize off a later text
    // does not change it.
    lineArgs.add(XmNlabelString, lineArgs.addXmString(" \n "));
    lineArgs.add(XmNalignment, XmALIGNMENT_BEGINNING);
    lineArgs.add(XmNrecomputeSize, False);
    lineArgs.attachForm("LR");
    lineArgs.attachWidget("B", childAreaForm ? childAreaForm : selForm);
    listingLine = ZwCreateFromArgList(XmCreateLabel, area, "listingLine", lineArgs);

    ZwArgList panedArgs;
    panedArgs.attachForm("LR");
    panedArgs.attachWidget("T", filterForm);
    panedArgs.attachWidget("B", childAreaForm ? childAreaForm : selForm);
    paned.create(area, "panedWindow", panedArgs);

    // Directory list with "New" and the name pattern in its title row
    dirList.leftOffset = dirList.rightOffset = dirList.topOffset = dirList.bottomOffset = 0;
    dirList.title.title = "Dirs";
    dirList.visibleItemCount = 25;
    dirList.selectionKind = 1;
    dirList.browseCallback = dirSelectionChanged;
    dirList.browseData = this;
    // Both lists are created from this one set of attachments, so each fills its pane.
    ZwArgList paneArgs;
    paneArgs.attachForm("LRTB");
    dirList.create(paned.leftPane(), "dirList", paneArgs);
    // A single selection comes in through browseCallback and fills the filter field; the default
    // action, a double click or Return, opens the directory.
    addCallback(dirList.listWidget(), XmNdefaultActionCallback, &ZwFSDialog::dirListActivated,
                nullptr);
    ZwArgList newArgs;
    newArgs.add(XmNlabelString, newArgs.addXmString("New"));
    newArgs.add(XmNshadowThickness, shadow);
    newArgs.add(XmNhighlightThickness, highlight);
    newArgs.add(XmNmarginHeight, 0);
    newArgs.attachForm("RTB");
    // Made before the pattern field, whose right edge is attached to it with a gap of 5.
    Widget newButton =
        ZwCreateManagedFromArgList(XmCreatePushButton, dirList.title.form, "newDirBtn", newArgs);
    addActivateCallback(newButton, &ZwFSDialog::newDirectoryPressed);
    ZwArgList dirsArgs;
    dirsArgs.add(XmNshadowThickness, shadow);
    dirsArgs.add(XmNhighlightThickness, highlight);
    dirsArgs.add(XmNcolumns, static_cast<short>(4));
    dirsArgs.add(XmNmarginHeight, 0);
    // The title row may have no label; the field then starts at the form's left edge.
    if (dirList.title.label)
        dirsArgs.attachWidgetOffset("L", dirList.title.label, 5);
    else
        dirsArgs.attachForm("L");
    dirsArgs.attachWidgetOffset("R", newButton, 5);
    dirsArgs.attachForm("T");
    dirsText =
        ZwCreateManagedFromArgList(XmCreateTextField, dirList.title.form, "dirsText", dirsArgs);
    ZwSetText(dirsText, "*");
    ZwSetTextEditable(dirsText, 1);
    addActivateCallback(dirsText, &ZwFSDialog::dirPatternActivated);
    dirList.manage();

    // File list with the sort and "Show Hidden" toggles in its title row
    fileList.leftOffset = fileList.rightOffset = fileList.topOffset = fileList.bottomOffset = 0;
    fileList.title.title = "Files";
    fileList.visibleItemCount = 25;
    fileList.selectionKind = 1;
    fileList.browseCallback = fileSelectionChanged;
    fileList.browseData = this;
    fileList.create(paned.rightPane(), "fileList", paneArgs);
    addCallback(fileList.listWidget(), XmNdefaultActionCallback, &ZwFSDialog::fileListActivated,
                nullptr);
    makeHiddenMenu();

    ZwArgList radioArgs;
    radioArgs.add(XmNorientation, XmHORIZONTAL);
    radioArgs.add(XmNpacking, XmPACK_COLUMN);
    radioArgs.add(XmNmarginHeight, 0);
    radioArgs.attachForm("TR");
    Widget radio =
        ZwCreateFromArgList(XmCreateRadioBox, fileList.title.form, "sortByRadioBox", radioArgs);
    // The toggles are drawn without an indicator and filled when set, so they look like small
    // buttons that stay pressed. All three in this row share the look.
    auto flatToggle = [](ZwArgList& a, const char* label, bool set) {
        a.add(XmNlabelString, a.addXmString(label));
        a.add(XmNset, set ? True : False);
        a.add(XmNindicatorOn, False);
        a.add(XmNfillOnSelect, True);
        a.add(XmNshadowThickness, 1);
        a.add(XmNhighlightThickness, 1);
        a.add(XmNmarginHeight, 0);
    };
    ZwArgList nameArgs;
    flatToggle(nameArgs, "Name", sortMode == 1);
    sortByNameToggle =
        ZwCreateManagedFromArgList(XmCreateToggleButton, radio, "sortByNameToggle", nameArgs);
    ZwApplyToggleLook(sortByNameToggle, 1);
    ZwArgList timeArgs;
    flatToggle(timeArgs, "Time", sortMode == 2);
    sortByModTimeToggle =
        ZwCreateManagedFromArgList(XmCreateToggleButton, radio, "sortByModTimeToggle", timeArgs);
    ZwApplyToggleLook(sortByModTimeToggle, 1);
    // In a radio box choosing one toggle turns the other off, so choosing "Time" changes this one
    // as well, and one handler hears of both choices.
    addValueChangedCallback(sortByNameToggle, &ZwFSDialog::sortToggled);
    XtManageChild(radio);
    ZwArgList sortLabelArgs;
    sortLabelArgs.add(XmNlabelString, sortLabelArgs.addXmString("Sort By:"));
    sortLabelArgs.attachWidget("R", radio);
    sortLabelArgs.attachForm("TB");
    Widget sortLabel = ZwCreateManagedFromArgList(XmCreateLabel, fileList.title.form, "sortByLabel",
                                                  sortLabelArgs);
    ZwArgList hiddenArgs;
    flatToggle(hiddenArgs, "Show Hidden", false);
    hiddenArgs.attachWidgetOffset("R", sortLabel, 10);
    hiddenArgs.attachForm("TB");
    showHiddenToggle = ZwCreateManagedFromArgList(XmCreateToggleButton, fileList.title.form,
                                                  "showHiddenToggle", hiddenArgs);
    addValueChangedCallback(showHiddenToggle, &ZwFSDialog::showHiddenToggled);
    fileList.manage();
    paned.manage();
}

void ZwFSDialog::forgetContents() {
    // canOk, selection and show test some of these for null to tell whether there are widgets to
    // read, so a pointer left behind would lead them to a dead widget. A new widget member filled
    // in createContents belongs in this list.
    for (Widget* w :
         {&showHiddenToggle, &sortByNameToggle, &sortByModTimeToggle, &filterText, &dirsText,
          &childAreaForm, &listingLine, &selectionText, &popupMenu, &fileHiddenToggle})
        *w = nullptr;
}

// ---------------------------------------------------------------------------
// Showing and hiding

// The dialog is filled before it is managed: the question about a missing
// directory comes first, over the dialog's parent, and the dialog then
// appears with the selection, filter, lists and history it keeps, instead
// of showing the last showing's for as long as the question is up and
// changing them under the user after the answer.
void ZwFSDialog::show() {
    // startDirectory keeps the directory that was set when the dialog was first shown; later
    // showings leave it alone.
    if (firstShow) {
        firstShow = false;
        startDirectory = currentDirectory;
    }
    // Set without notifying, so bringing the toggles in line with sortMode does not run
    // sortToggled.
    if (sortByNameToggle) {
        XmToggleButtonSetState(sortByNameToggle, sortMode == 1, False);
        XmToggleButtonSetState(sortByModTimeToggle, sortMode == 2, False);
    }
    if (!isCreated()) {
        ZwDialogBase::show();
        return;
    }
    // True just while show fills the dialog. Both branches below run on to the reset, and a return
    // added between them would leave it set.
    filling_ = true;
    // The tests stop at the first that holds: the question is put only for a directory that is set
    // and missing.
    if (currentDirectory.isNull() || ZtFileExists(currentDirectory.chars()) ||
        offerToCreateLocation(currentDirectory)) {
        // With nothing selected yet, the directory itself becomes the selection, so the field
        // never starts empty beside a known directory.
        if (selectionPath.isNull()) {
            if (currentDirectory.isNull())
                currentDirectory = defaultDirectory();
            ZwSetText(selectionText, currentDirectory.chars());
            selectionPath = currentDirectory;
        } else {
            ZwSetText(selectionText, selectionPath.chars());
        }
        // false makes selectPath navigate now; with true it would skip that, as the dialog is not
        // up yet.
        selectPath(selectionPath, false);
    } else {
        // Declined (or not made): a directory that exists, so that nothing
        // asks again, and the history names it.
        currentDirectory = existingDefaultDirectory();
        refresh();
        recordHistory(currentDirectory.chars());
    }
    filling_ = false;
    // recordHistory refreshes the box only while the dialog is shown, so entries recorded during
    // the filling are brought in here.
    refreshHistory();
    ZwDialogBase::show();
    // Comes after the dialog is managed, since Motif moves the focus only to a widget that can be
    // seen.
    XmProcessTraversal(selectionText, XmTRAVERSE_CURRENT);
}

void ZwFSDialog::hide() {
    // The directory goes into the history when the dialog was accepted; leaving it any other way
    // records nothing here.
    if (accepted && !currentDirectory.isNull())
        recordHistory(currentDirectory.chars());
    if (historyCombo.isPoppedUp())
        historyCombo.cancelPopup();
    ZwDialogBase::hide();
}

bool ZwFSDialog::canOk() {
    // Without widgets there is no typed text to check, and the selection stands as it was set.
    if (!selectionText)
        return true;
    selectionPath = trimmedText(selectionText);
    if (selectionPath.length() == 0) {
        ZtErrorState refusal;
        refusal.addError("No file name was given.");
        ZwShowErrorState(refusal, XtParent(selectionText));
        return false;
    }
    // A file that exists is taken whatever bytes its name holds, picked in
    // the list or typed: a legacy 8-bit name ("it\x92s.dof") or one with a
    // control character opens and is replaced as its name says, and the
    // messages and the title show the name escaped. Only a name that a
    // save or the question below would make must hold no control.
    if (ZtFileExists(selectionPath.chars()))
        return true;
    if (!acceptTypedName(XtParent(selectionText), selectionPath))
        return false;
    ZtStr dir = ZtDirName(selectionPath.chars());
    if (!dir.isNull() && !ZtFileExists(dir.chars()))
        return askCreateDirectory(XtParent(selectionText), dir);
    return true;
}

// The field wins over the stored path while it exists, so edits not yet confirmed are seen. The
// reference is to the member itself: a later call or a new list selection changes what it refers
// to.
ZtStr& ZwFSDialog::selection() {
    if (selectionText)
        selectionPath = trimmedText(selectionText);
    return selectionPath;
}

// ---------------------------------------------------------------------------
// Items of the lists and the history box

bool ZwFSDialog::hasDirItem(const ZtStr& name) { return dirNames_.position(name.chars()) > 0; }

bool ZwFSDialog::hasFileItem(const ZtStr& name) { return fileNames_.position(name.chars()) > 0; }

void ZwFSDialog::selectDirItem(const ZtStr& name) {
    // The position counts from 1 and is below 1 for a name not listed, in which case the present
    // selection is left as it is.
    int position = dirNames_.position(name.chars());
    if (position < 1 || !dirList.xmList())
        return;
    dirList.xmList()->selectPosition(position, true);
    dirList.refreshButtons();
    dirList.showSelection();
}

void ZwFSDialog::selectFileItem(const ZtStr& name) {
    int position = fileNames_.position(name.chars());
    if (position < 1 || !fileList.xmList())
        return;
    fileList.xmList()->selectPosition(position, true);
    fileList.refreshButtons();
    fileList.showSelection();
}

// The box and historyDirs_ are emptied together, because historySelected finds the directory by
// the item's position.
void ZwFSDialog::clearHistoryItems() {
    if (historyCombo.widget())
        historyCombo.deleteAllItems();
    historyDirs_.clear();
}

// The item shows the directory on one line with its control characters
// escaped, as the directory and file lists show names.
void ZwFSDialog::addHistoryItem(const ZtStr& dir, void* data) {
    if (!historyCombo.widget())
        return;
    // Both additions or neither: item n of the box stands for historyDirs_[n - 1]. The real path
    // has to be kept there because the escaped text in the box may differ from it.
    historyCombo.appendItem(ZtEscapeControls(dir, ZtNewlines::Escaped).chars(), data);
    historyDirs_.push_back(dir);
}

void ZwFSDialog::selectHistoryItem(const ZtStr& dir) {
    int position = positionOfName(historyDirs_, dir);
    if (historyCombo.widget() && position > 0)
        historyCombo.selectPosition(position, false);
}

// ---------------------------------------------------------------------------
// Navigation

void ZwFSDialog::selectPath(const ZtStr& path, bool onlyWhenShown) {
    selectionPath = path;
    if (!onlyWhenShown || isShown()) {
        bool isDir = ZtIsDirectory(path.chars());
        ZtStr dir = directoryForPath(path, isDir);
        bool changed = false;
        if (ZtFileExists(dir.chars())) {
            currentDirectory = dir;
            refresh();
            changed = true;
        }
        ZtStr base = ZtBaseName(path.chars());
        // Gets here for a file path whose directory does not exist, as changed is set otherwise.
        // The directory is taken all the same, and the pattern opened to "*".
        if (!path.endsWith("/") && !isDir && !(base.length() > 0 && hasFileItem(base)) &&
            !changed) {
            currentDirectory = dir;
            filePattern = "*";
            refresh();
        }
        if (!selectionPath.isNull())
            selectInLists(selectionPath);
        // Recorded before it is selected, because a shown dialog refreshes the history box in
        // recordHistory.
        recordHistory(dir.chars());
        selectHistoryItem(dir);
    }
    if (isCreated())
        ZwSetText(selectionText, selectionPath.chars());
}

void ZwFSDialog::setDirectory(const char* path, bool force) { setDirectory(path, force, false); }

void ZwFSDialog::setDirectory(const char* path, bool force, bool skipHistory) {
    ZtStr dir = withTrailingSlash(ZtStr(path));
    // Forced, the path is taken unchecked, even if it does not exist, and nothing is recorded;
    // show then offers to create it.
    if (force) {
        currentDirectory = dir;
        return;
    }
    bool tookIt = usableDirectory(dir.chars());
    // An unusable directory is replaced by the default one without a message. The replacement is
    // not recorded, as nobody chose it.
    currentDirectory = tookIt ? dir : defaultDirectory();
    if (isCreated() && !skipHistory && tookIt)
        recordHistory(currentDirectory.chars());
}

void ZwFSDialog::setFilter(const ZtStr& pattern) {
    filePattern = pattern;
    if (!isCreated())
        return;
    if (currentDirectory.isNull())
        currentDirectory = defaultDirectory();
    ZwSetText(filterText, (currentDirectory + filePattern).chars());
}

void ZwFSDialog::goToDirectory(const ZtStr& path) {
    ZtStr before = currentDirectory;
    // The move is not recorded in the history by this call. An unusable path lands in the default
    // directory, and the lists are refilled only if the directory really changed.
    setDirectory(path.chars(), false, true);
    if (currentDirectory != before) {
        refresh();
        if (!selectionPath.isNull())
            selectInLists(selectionPath);
    }
}

void ZwFSDialog::recordHistory(const char* dir) {
    // The global error state is put aside and restored, so a failure to store the history is
    // dropped and messages the caller has collected survive.
    ZtErrorState saved(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
    ZtDirHistLib::instance()->add(historyContext.chars(), dir);
    ZtGlobalErrorState = saved;
    if (isShown())
        refreshHistory();
}

bool ZwFSDialog::acceptTypedName(Widget parent, const ZtStr& name) {
    ZtErrorState refusal;
    // The refusal is gathered in a state of its own, so messages waiting in the global one are
    // neither shown nor cleared.
    if (ZtCheckTypedName(name, &refusal))
        return true;
    ZwShowErrorState(refusal, parent);
    return false;
}

// True only when the directory has just been made. The checks run from cheap refusals to the
// question: an unacceptable name, something in the way that is no directory, a place already
// refused, and last the user. A No and a failed making are both remembered; the first two refusals
// are not.
bool ZwFSDialog::askCreateDirectory(Widget parent, const ZtStr& dir) {
    if (!acceptTypedName(parent, dir))
        return false;
    // A file or a named pipe in the way is no missing directory: making
    // one there can only fail.
    ZtStr reason;
    if (!ZtCanBeDirectory(dir, &reason)) {
        ZtGlobalErrorState.addError(reason);
        ZwShowGlobalErrorState(parent);
        return false;
    }
    // Asked once: after No, or a making that failed, the user is told
    // instead of asked the same again.
    if (wasNotMade(dir)) {
        ZtGlobalErrorState.error("Directory \"%s\" does not exist.", dir.chars());
        ZwShowGlobalErrorState(parent);
        return false;
    }
    ZtStr question;
    question.sprintf("Directory \"%s\" does not exist, create it?", dir.chars());
    if (ZwAskYesNo(parent, question.chars()) == 1 && makeDirectory(parent, dir))
        return true;
    rememberNotMade(dir);
    return false;
}

bool ZwFSDialog::makeDirectory(Widget parent, const ZtStr& dir) {
    ZtStr reason;
    if (ZtMakeDirectories(dir, &reason))
        return true;
    // The cause first, in the one message the box shows in full.
    ZtStr text = reason.isNull() ? ZtStr() : reason + "\n";
    text += ZtStr("Unable to create \"") + dir + "\".";
    ZtGlobalErrorState.addError(text);
    ZwShowGlobalErrorState(parent);
    return false;
}

bool ZwFSDialog::offerToCreateLocation(const ZtStr& dir) {
    // Silent for a place already refused, where askCreateDirectory would show a message; otherwise
    // each showing of the dialog would bring it up again.
    if (wasNotMade(dir))
        return false;
    if (askCreateDirectory(questionParent(), dir))
        return true;
    // Covers the refusals askCreateDirectory does not remember itself, such as a file in the way.
    rememberNotMade(dir);
    return false;
}

// Turns a typed directory into one to go to, and sets *beep when it had to settle for the fallback
// or the default.
ZtStr ZwFSDialog::resolveDirectory(const ZtStr& candidate, const ZtStr& fallback, bool* beep) {
    // The answer is not looked at: the test below sees whether there is a directory now, whichever
    // way it came or failed to come.
    if (!candidate.isNull() && !ZtFileExists(candidate.chars()))
        askCreateDirectory(XtParent(filterText), candidate);
    if (!candidate.isNull() && ZtIsDirectory(candidate.chars())) {
        *beep = false;
        return candidate;
    }
    *beep = true;
    return fallback.isNull() ? defaultDirectory() : fallback;
}

Widget ZwFSDialog::questionParent() const {
    // The dialog widget's parent is its shell in both shell modes.
    Widget shell = dialog ? XtParent(dialog) : nullptr;
    // While the dialog is up, questions go over its filter form. Before that they go over the
    // parent of its shell, as the dialog itself is not yet on screen.
    if (isShown() || !shell || !XtParent(shell))
        return XtParent(filterText);
    return XtParent(shell);
}

void ZwFSDialog::beep() {
    if (dialog)
        XBell(XtDisplay(dialog), 100);
}

// ---------------------------------------------------------------------------
// Handlers of the fields and lists

void ZwFSDialog::filterActivated() {
    ZtStr text = trimmedText(filterText);
    bool beepNow = false;
    if (text.length() == 0) {
        currentDirectory = ZtStr();
        filePattern = ZtStr();
        beepNow = true;
    } else if (text.endsWith("/")) {
        currentDirectory = resolveDirectory(text, currentDirectory, &beepNow);
        if (!filePattern.findChar('*') && !filePattern.findChar('?'))
            filePattern = "*";
    } else {
        currentDirectory = resolveDirectory(ZtDirName(text.chars()), currentDirectory, &beepNow);
        // The code elsewhere joins currentDirectory and a name directly, so the slash must be
        // there: without it "/a/b" and "x" would give "/a/bx".
        if (!currentDirectory.isNull() && !currentDirectory.endsWith("/"))
            currentDirectory += "/";
        filePattern = ZtBaseName(text.chars());
    }
    if (beepNow)
        beep();
    refresh();
}

void ZwFSDialog::dirPatternActivated() {
    ZtStr text = trimmedText(dirsText);
    if (text.length() == 0) {
        // An empty pattern means every directory, and the field is made to say so.
        text = "*";
        ZwSetText(dirsText, "*");
    }
    dirPattern = text;
    refresh();
}

ZtStr ZwFSDialog::selectedDirPath() const {
    ZwXmList* list = dirList.xmList();
    int position = list ? list->firstSelectedPosition() : 0;
    if (position < 1 || position > dirNames_.count())
        return ZtStr();
    const ZtStr item = dirNames_[position - 1];
    ZtStr path;
    // For ".." the final slash goes first, so that the last name can be cut off: "/a/b/" becomes
    // "/a/b", then its directory part, and the result ends in a slash again.
    if (item == "..")
        path = ZtDirName(currentDirectory.dropLast(1).chars());
    else
        path = currentDirectory + item;
    return withTrailingSlash(path);
}

void ZwFSDialog::dirSelectionChanged(ZwList*, void* self) {
    auto* d = static_cast<ZwFSDialog*>(self);
    ZtStr path = d->selectedDirPath();
    // Null means no directory is selected, and the filter field keeps its text.
    if (path.isNull())
        return;
    // Only the field changes here, and currentDirectory stays. The move happens when the item is
    // activated or the user confirms the field.
    ZwSetText(d->filterText, (path + d->filePattern).chars());
    d->directoryChanged();
}

void ZwFSDialog::dirListActivated() {
    ZtStr path = selectedDirPath();
    if (!path.isNull())
        goToDirectory(path);
}

void ZwFSDialog::historySelected(ZwComboBox2* box, void* self) {
    auto* d = static_cast<ZwFSDialog*>(self);
    ZwXmList* list = box->list.xmList();
    int position = list && list->hasSelection() ? list->firstSelectedPosition() : 0;
    // Guards the index, as the box may report no selection.
    if (position < 1 || position > static_cast<int>(d->historyDirs_.size()))
        return;
    d->goToDirectory(d->historyDirs_[static_cast<size_t>(position - 1)]);
}

void ZwFSDialog::fileSelectionChanged(ZwList*, void* self) {
    auto* d = static_cast<ZwFSDialog*>(self);
    ZwXmList* list = d->fileList.xmList();
    int position = list ? list->firstSelectedPosition() : 0;
    // With no file selected the path is the bare directory; with "x.c" selected in "/a/" it is
    // "/a/x.c". The stored path and the field are set to the same text.
    ZtStr text = d->currentDirectory;
    if (position >= 1 && position <= d->fileNames_.count())
        text += d->fileNames_[position - 1];
    d->selectionPath = text;
    ZwSetText(d->selectionText, text.chars());
    ZwSetTextEditable(d->selectionText, 1);
    d->selectionChanged();
}

void ZwFSDialog::selectionActivated() { ok(); }

void ZwFSDialog::fileListActivated() { ok(); }

// ---------------------------------------------------------------------------
// New directories

void ZwFSDialog::newDirectoryPressed() {
    // Built on the first press and used again afterwards, which is why the name is emptied each
    // time before it is shown.
    if (newDirDialog.isNotCreated()) {
        newDirDialog.setTitle("New Directory");
        newDirDialog.infoText = "Name:";
        newDirDialog.columns = 30;
        newDirDialog.okHook = newDirectoryOk;
        newDirDialog.hookData = this;
        newDirDialog.create(XtParent(callbackWidget), "newDirDialog");
    }
    newDirDialog.setValue("");
    newDirDialog.show();
}

// Every refusal returns with the dialog still up, so the user can correct the name; it is hidden
// only once the directory is made, and the lists are then refreshed to show it.
void ZwFSDialog::newDirectoryOk(ZwStrDialog* dialog, void* self) {
    auto* d = static_cast<ZwFSDialog*>(self);
    ZtStr name = dialog->value();
    name.stripLeading();
    if (name.length() == 0) {
        ZwShowErrorOk(dialog->dialog, "Enter a directory name.");
        return;
    }
    if (!d->acceptTypedName(dialog->dialog, name))
        return;
    // The name is taken as lying in the directory now shown, which relies on currentDirectory
    // ending in a slash.
    ZtStr path = d->currentDirectory + name;
    if (ZtFileExists(path.chars())) {
        ZwShowErrorOk(dialog->dialog, ZtIsDirectory(path.chars())
                                          ? "Directory already exists."
                                          : "A file with that name already exists.");
        return;
    }
    if (d->makeDirectory(dialog->dialog, path)) {
        dialog->hide();
        d->refresh();
    }
}

// ---------------------------------------------------------------------------
// State records

void ZwFSDialog::getState(ZwFSDialogState& state) {
    // The default stands in for an unset directory, so the record always names a place that
    // setState can be given.
    state.directory = currentDirectory.isNull() ? defaultDirectory() : currentDirectory;
    state.filter = filePattern;
    state.selection = selection();
    state.historyContext = historyContext;
}

void ZwFSDialog::setState(const ZwFSDialogState& state) {
    // The directory comes before the filter, because setFilter writes both into the filter field.
    // It is checked, not forced, so a record naming an unusable directory leads to the default
    // one.
    setDirectory(state.directory.chars(), false);
    setFilter(state.filter);
    if (!state.selection.isNull())
        setSelection(state.selection);
    historyContext = state.historyContext;
    refreshHistory();
}

int ZwFSDialog::runModalWithState(ZwFSDialogState& state) {
    ZwFSDialogState saved;
    // The dialog's own state is kept and put back, so one dialog can serve several callers with a
    // state for each.
    getState(saved);
    setState(state);
    int choice = runModalAndHide();
    // Read before the dialog's own state returns. The caller's record is overwritten whatever the
    // choice was, so the caller must look at the returned choice before using it.
    getState(state);
    setState(saved);
    return choice;
}
