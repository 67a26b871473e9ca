/*
 * Carries out the main window's operations with Motif widgets: it builds the menus, edit panels,
 * tree and 3-D view and leads their callbacks to the window's commands. A row selected in the tree
 * runs updatePanelForSelection, which comes back here to show a panel and mark the body in the
 * view; a body picked in the view takes the opposite way to its row. Edits of the tree are
 * gathered there and passed on by updateViewMapping, while a wholly new document is prepared in
 * viewNext before the old tree goes. The state of the view's toggle, not its widgets, decides
 * whether the view counts as shown.
 */
#include "app/MotifMainWindow.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtMemoryRefusal.h"
#include "base/ZtTimedEvent.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagModel.h"
#include "widgets/ZwAccelerator.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwExceptionDialog.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwMenus.h"
#include "widgets/ZwMessageBox.h"
#include "widgets/ZwTimedEvent.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWindows.h"
#include "widgets/ZwXmStr.h"

#include <Xm/CascadeB.h>
#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <vector>

// --- Construction

MotifMainWindow::MotifMainWindow(Widget topLevel) : topLevel(topLevel) {
    // showPanel goes through this list to hide what it does not show; a panel missing from it
    // would stay on screen beside the next one.
    panels.append(&constPanel);
    panels.append(&svTermPanel);
    panels.append(&combPanel);
    panels.append(&bodyPanel);
    panels.append(&simplePanel);
    panels.append(&unmappedBodyPanel);
}

// The bindings of the dialogs and panels go with their objects; the model
// is the window's own.
MotifMainWindow::~MotifMainWindow() {
    // mainFormDestroyed sets mainForm to null, so a form still set here may outlive this object,
    // and its callback would then be handed a dead window.
    if (mainForm)
        XtRemoveCallback(mainForm, XmNdestroyCallback, mainFormDestroyed, this);
    // A pending event holds this window's pointer and would call viewSizeRefused on it after it is
    // gone.
    ZtRemoveTimedEvent(viewHideEvent);
    viewHideEvent = nullptr;
    // The tree and the view panel are members and are destroyed only after this body has run.
    // Their hooks are cut first, so that nothing they do on the way out calls into a window
    // already half taken down.
    viewPanel.view.mainWindow().sizeCheck = nullptr;
    tree.list.selectionChangedCallback = nullptr;
    tree.list.dropCheck = nullptr;
    tree.list.dropCallback = nullptr;
    listChangedHook = nullptr;
    viewPanel.selectionChanged = {};
    // The view's animated model lets go of the model before it goes.
    viewPanel.setModel(nullptr);
    delete model;
}

namespace {

// One row of the menu tables in buildMenuBar. A separator uses its name and nothing else; for the
// other rows the action is the member function that the item's callback runs.
struct MenuEntry {
    const char* name;
    const char* label;  // null: a separator
    char mnemonic;
    const char* accelerator;  // Xt translation text, or null
    const char* acceleratorText;
    MotifMainWindow::Member action;
    bool toggle;
};

// The pulldown is made before the cascade button, since the button names it as its submenu. It is
// returned unmanaged, for Motif posts it when the button is used. The mnemonic can be cast
// straight to a KeySym because the keysyms of Latin-1 characters equal their character codes.
Widget addCascade(Widget menuBar, const char* cascadeName, const char* pulldownName,
                  const char* label, char mnemonic) {
    ZwArgList pulldownArgs;
    pulldownArgs.add(XmNshadowThickness, ZwShadowThickness());
    Widget pulldown =
        ZwCreateFromArgList(XmCreatePulldownMenu, menuBar, pulldownName, pulldownArgs);
    ZwArgList cascadeArgs;
    cascadeArgs.add(XmNlabelString, cascadeArgs.addXmString(label));
    cascadeArgs.add(XmNmnemonic, static_cast<KeySym>(mnemonic));
    cascadeArgs.add(XmNsubMenuId, pulldown);
    cascadeArgs.add(XmNshadowThickness, ZwShadowThickness());
    ZwCreateManagedFromArgList(XmCreateCascadeButton, menuBar, cascadeName, cascadeArgs);
    return pulldown;
}

}  // namespace

Widget MotifMainWindow::addMenuButton(Widget menu, const char* name, const char* label,
                                      int mnemonic, Member member) {
    Widget button = ZwAddMenuItem(menu, name, label, nullptr, nullptr, mnemonic, XmCreatePushButton,
                                  XmNactivateCallback);
    addActivateCallback(button, member);
    return button;
}

// The window is a form: the menu bar along the top, below it the work area
// with the tree over the edit panels on the left and the 3-D view's form on
// the right.
void MotifMainWindow::buildWidgets(Widget shell, const char* name) {
    // The form is created but left unmanaged: nothing appears until manage is called.
    mainForm = ZwCreateNoArgs(XmCreateForm, shell, name);
    XtAddCallback(mainForm, XmNdestroyCallback, mainFormDestroyed, this);

    // The order of the building steps follows the attachments: the work area hangs below the menu
    // bar, the tree ends at the panel form and the view's form starts at the left form, so each of
    // these must exist before its neighbour is made.
    buildMenuBar();

    ZwArgList workArgs;
    workArgs.attachForm("LRB");
    workArgs.attachWidget("T", menuBar);
    workArea = ZwCreateFromArgList(XmCreateForm, mainForm, "workArea", workArgs);

    ZwArgList leftArgs;
    // Attached on all four sides, the tree's side fills the work area while the view is hidden;
    // showView moves its right edge to the middle and hideView puts it back.
    leftArgs.attachForm("LRTB");
    leftForm = ZwCreateFromArgList(XmCreateForm, workArea, "leftForm", leftArgs);

    // minimumSize adds these offsets (15 + 15 across, 10 below) as plain numbers, so a change here
    // has to be made there too.
    ZwArgList panelArgs;
    panelArgs.attachFormOffset("L", 15);
    panelArgs.attachFormOffset("R", 15);
    panelArgs.attachFormOffset("B", 10);
    panelForm = ZwCreateFromArgList(XmCreateForm, leftForm, "panelForm", panelArgs);
    buildPanels();
    XtManageChild(panelForm);

    configureTree();
    ZwArgList listArgs;
    listArgs.attachForm("LTR");
    // The tree's lower edge follows the panel form, so height the panels need is taken from the
    // tree.
    listArgs.attachWidget("B", panelForm);
    tree.create(leftForm, "hList", listArgs);
    tree.list.manage();
    XtManageChild(leftForm);

    // minimumSize counts these offsets as well: 5 + 15 = 20 across and 15 + 10 = 25 down. The form
    // itself stays unmanaged until showView.
    ZwArgList glArgs;
    glArgs.attachWidgetOffset("L", leftForm, 5);
    glArgs.attachFormOffset("T", 15);
    glArgs.attachFormOffset("R", 15);
    glArgs.attachFormOffset("B", 10);
    glForm = ZwCreateFromArgList(XmCreateForm, workArea, "glForm", glArgs);
    createViewPanel(glForm);
    XtManageChild(workArea);
}

// The menu bar and its five menus, each item wired to its command.
void MotifMainWindow::buildMenuBar() {
    ZwArgList barArgs;
    barArgs.attachForm("LRT");
    barArgs.add(XmNshadowThickness, ZwShadowThickness());
    menuBar = ZwCreateFromArgList(XmCreateMenuBar, mainForm, "menuBar", barArgs);

    using W = MotifMainWindow;
    static const MenuEntry file[] = {
        {"newBtn", "New DOF", 'N', nullptr, nullptr, &W::newDof, false},
        {"openBtn", "Open DOF...", 'O', "Ctrl<Key>O", "Ctrl+O", &W::openDof, false},
        {"saveDOFAsBtn", "Save DOF As...", 'S', "Ctrl<Key>S", "Ctrl+S", &W::saveDofAs, false},
        {"sep1", nullptr, 0, nullptr, nullptr, nullptr, false},
        {"openModelBtn", "Open Model...", 'M', "Ctrl<Key>M", "Ctrl+M", &W::openModelCommand, false},
        {"sep2", nullptr, 0, nullptr, nullptr, nullptr, false},
        {"exitBtn", "Exit", 'E', "Ctrl<Key>E", "Ctrl+E", &W::exitCommand, false},
    };
    static const MenuEntry view[] = {
        {"showStatsBtn", "Stats...", 'S', nullptr, nullptr, &W::showStats, false},
        {"viewTgl", "Hierarchy", 'H', nullptr, nullptr, &W::hierarchyToggled, true},
        {"glTgl", "3D", '3', nullptr, nullptr, &W::viewToggled, true},
    };
    static const MenuEntry tools[] = {
        {"addBodyMapsBtn", "Add Body Maps...", 'A', nullptr, nullptr, &W::showAddBodyMaps, false},
        {"removeBodyMapBtn", "Remove Selected Body Map", 'M', "Ctrl<Key>X", "Ctrl+X",
         &W::removeSelectedBodyMap, false},
        {"removeUnusedBodyMapsBtn", "Remove Unused Body Maps", 'S', nullptr, nullptr,
         &W::removeUnusedBodyMaps, false},
        {"removeBodyMapsNotInModelBtn", "Remove Body Maps Not In Model", 'R', nullptr, nullptr,
         &W::removeBodyMapsNotInModel, false},
        {"sep", nullptr, 0, nullptr, nullptr, nullptr, false},
        {"unselectBodyMapsBtn", "Deselect Body Maps", 'U', nullptr, nullptr, &W::deselectBodyMaps,
         false},
        {"unselectTranslationsBtn", "Deselect Translations", 'T', nullptr, nullptr,
         &W::deselectTranslations, false},
        {"unselectRotationsBtn", "Deselect Rotations", 'R', nullptr, nullptr, &W::deselectRotations,
         false},
        {"sep", nullptr, 0, nullptr, nullptr, nullptr, false},
        {"renumberSysVarIdsBtn", "Renumber SysVar Ids", 'V', nullptr, nullptr, &W::renumberCommand,
         false},
    };
    static const MenuEntry options[] = {
        {"axesSizeBtn", "Axes Size...", 'A', nullptr, nullptr, &W::showAxesSize, false},
        {"bonesBtn", "Bones...", 'B', nullptr, nullptr, &W::showBoneOptions, false},
    };
    static const MenuEntry help[] = {
        {"onVersionBtn", "On Version...", 'V', nullptr, nullptr, &W::showVersion, false},
        {"onChangesBtn", "On Changes...", 'C', nullptr, nullptr, &W::showChanges, false},
    };
    struct Menu {
        const char* cascade;
        const char* pulldown;
        const char* label;
        char mnemonic;
        const MenuEntry* entries;
        size_t count;
    };
    const Menu menus[] = {
        {"fileCascade", "filePulldown", "File", 'F', file, std::size(file)},
        {"viewCascade", "showPulldown", "View", 'V', view, std::size(view)},
        {"toolsCascade", "toolsPulldown", "Tools", 'T', tools, std::size(tools)},
        {"optionsCascade", "optionsPulldown", "Options", 'O', options, std::size(options)},
        {"helpCascade", "helpPulldown", "Help", 'H', help, std::size(help)},
    };
    // Help, the last, goes to the right end of the bar.
    const Menu& helpMenu = menus[std::size(menus) - 1];
    for (const Menu& m : menus) {
        Widget pulldown = addCascade(menuBar, m.cascade, m.pulldown, m.label, m.mnemonic);
        for (size_t i = 0; i < m.count; ++i) {
            const MenuEntry& e = m.entries[i];
            // A separator has no action and no accelerator, so the rest of the loop body is
            // skipped for it.
            if (!e.label) {
                ZwCreateManagedNoArgs(XmCreateSeparator, pulldown, e.name);
                continue;
            }
            Widget item;
            // A toggle reports through its value-changed callback and a push button through
            // activate, hence the two ways of wiring the action.
            if (e.toggle) {
                item = ZwAddMenuItem(pulldown, e.name, e.label, nullptr, nullptr, e.mnemonic,
                                     XmCreateToggleButton, XmNvalueChangedCallback);
                XtVaSetValues(item, XmNvisibleWhenOff, True, XmNindicatorSize, 12, nullptr);
                addValueChangedCallback(item, e.action);
            } else {
                item = addMenuButton(pulldown, e.name, e.label, e.mnemonic, e.action);
            }
            // XmNacceleratorText only draws the key's name beside the label; the key itself is
            // bound by ZwAddAccelerator, so the two strings of a table row have to name the same
            // key.
            if (e.accelerator) {
                ZwXmStr text(e.acceleratorText);
                XtVaSetValues(item, XmNacceleratorText, text.xmString(), nullptr);
                ZwAddAccelerator(item, e.accelerator);
            }
        }
        // The entry is recognised by its address as the last of the table, so a menu added after
        // Help would be moved to the right end in its place. The bar wants the cascade button,
        // while addCascade returns the pulldown, hence the lookup by name.
        if (&m == &helpMenu)
            XtVaSetValues(menuBar, XmNmenuHelpWidget, XtNameToWidget(menuBar, m.cascade), nullptr);
    }
    // The names are easy to mix up: "viewTgl" is the Hierarchy item and "glTgl" the 3D one. The
    // leading "*" finds them at any depth below the menu bar, since they sit inside the pulldowns.
    hierarchyToggle = XtNameToWidget(menuBar, "*viewTgl");
    viewToggle = XtNameToWidget(menuBar, "*glTgl");
    // The 3D item stays greyed until updateViewToggle finds a model that has bodies.
    XtSetSensitive(viewToggle, False);
    XtManageChild(menuBar);
}

// The edit panels, all children of the panel form; each panel's callbacks
// lead to the window's edit commands.
void MotifMainWindow::buildPanels() {
    // The lambdas capture nothing, so that they can serve as plain callbacks, and get the window
    // back from their panel's userData. The pointer stored must therefore be a MotifMainWindow,
    // the very type they cast it to, and is set before the panels are created.
    constPanel.userData = svTermPanel.userData = combPanel.userData = simplePanel.userData =
        bodyPanel.userData = unmappedBodyPanel.userData = this;
    constPanel.constantChanged = [](ConstPanel*, void* w) {
        static_cast<MotifMainWindow*>(w)->constantChanged();
    };
    constPanel.create(panelForm, "constPanel");
    svTermPanel.termChanged = [](SVTermPanel*, void* w) {
        static_cast<MotifMainWindow*>(w)->termChanged();
    };
    svTermPanel.removeTerm = [](SVTermPanel*, void* w) {
        static_cast<MotifMainWindow*>(w)->removeTerm();
    };
    svTermPanel.create(panelForm, "svTermPanel");
    combPanel.addTerm = [](CombPanel*, void* w) { static_cast<MotifMainWindow*>(w)->addTerm(); };
    combPanel.removeCombination = [](CombPanel*, void* w) {
        static_cast<MotifMainWindow*>(w)->removeCombination();
    };
    combPanel.convertToSimple = [](CombPanel*, void* w) {
        static_cast<MotifMainWindow*>(w)->convertToSimple();
    };
    combPanel.create(panelForm, "combPanel");
    simplePanel.removeTransform = [](SimplePanel*, void* w) {
        static_cast<MotifMainWindow*>(w)->removeTransform();
    };
    simplePanel.convertToCombination = [](SimplePanel*, void* w) {
        static_cast<MotifMainWindow*>(w)->convertToCombination();
    };
    simplePanel.sysVarIdChanged = [](SimplePanel*, void* w) {
        static_cast<MotifMainWindow*>(w)->sysVarIdChanged();
    };
    simplePanel.create(panelForm, "simplePanel");
    bodyPanel.removeBodyMap = [](BodyPanel*, void* w) {
        static_cast<MotifMainWindow*>(w)->removeBodyMapFromPanel();
    };
    bodyPanel.addTransform = [](BodyPanel*, void* w) {
        static_cast<MotifMainWindow*>(w)->addTransform();
    };
    bodyPanel.create(panelForm, "bodyPanel");
    unmappedBodyPanel.addBodyMap = [](UnMappedBodyPanel*, void* w) {
        static_cast<MotifMainWindow*>(w)->addBodyMap();
    };
    unmappedBodyPanel.create(panelForm, "unmappedBodyPanel");
}

// The tree's selection rules, buttons, drag-and-drop checks and hooks.
void MotifMainWindow::configureTree() {
    tree.list.setSelectionPolicy(2);
    tree.list.selectionButtons = true;
    tree.list.unselectButton = true;
    tree.list.patternButton = true;
    tree.list.setSelectionChangedCallback(treeSelectionChanged, this);
    tree.list.dropCheck = canMoveItem;
    tree.list.dropCheckData = this;
    tree.list.dropCallback = moveItem;
    tree.list.dropData = this;
    // listChanged calls this hook, which is how an edit of the tree reaches the 3-D view
    // (listChangedByTree).
    listChangedHook = listChangedByTree;
    listChangedData = this;
    tree.list.outerShadow = false;
    tree.list.visibleRowCount = 40;
}

// Runs when the toolkit destroys the widgets while the window object lives on. The null pointers
// tell the later tests of mainForm, viewToggle and glForm that there is nothing left to act on; a
// widget field left out of the list would keep pointing at a destroyed widget.
void MotifMainWindow::mainFormDestroyed(Widget, XtPointer window, XtPointer) {
    auto* w = static_cast<MotifMainWindow*>(window);
    ZtRemoveTimedEvent(w->viewHideEvent);
    w->viewHideEvent = nullptr;
    for (Widget* field :
         {&w->topLevel, &w->mainForm, &w->hierarchyToggle, &w->viewToggle, &w->glForm, &w->leftForm,
          &w->workArea, &w->menuBar, &w->panelForm, &w->glPanel})
        *field = nullptr;
}

void MotifMainWindow::manage() {
    if (mainForm)
        XtManageChild(mainForm);
}

void MotifMainWindow::unmanage() {
    if (mainForm)
        XtUnmanageChild(mainForm);
}

// Hides the others before showing the wanted panel, so that two are not up together, and leaves
// the wanted one alone if it is already up, so it does not vanish and return. Null hides them all.
void MotifMainWindow::showPanel(Panel* panel) {
    for (int i = 0; i < panels.count; ++i) {
        Panel* p = panels.items[i];
        if (p != panel)
            p->hide();
    }
    if (panel)
        panel->show();
}

// --- The MainWindow operations

ZtDArray<ListItem*> MotifMainWindow::selectedItems() {
    // The result points at the tree's live items, not at copies. A row that is no DOF item is left
    // out, so the result can be shorter than the list's own selection.
    ZtDArray<ListItem*> out;
    const auto items = tree.list.selectedItems();
    for (int i = 0; i < items.count; ++i) {
        ZwHListItem* item = items.items[i];
        if (MotifBaseItem* base = DofItemOf(item))
            out.append(static_cast<BaseItem*>(base));
    }
    return out;
}

// The view, when shown, selects the body, but its thumb wheels are left as they are, unlike in the
// constant, term, combination and body panels' versions.
void MotifMainWindow::showUnMappedBodyPanel(ListItem* item) {
    if (isViewShown())
        if (MotifBodyItem* body = owningBody(item))
            viewSelectBody(body->bodyId);
    showPanel(&unmappedBodyPanel);
}

bool MotifMainWindow::askQuestion(const ZtStr& text) {
    // Only an answer of 1 is a yes; whatever else the dialog returns counts as no.
    return ZwAskYesNo(mainForm, text.chars()) == 1;
}

void MotifMainWindow::showErrors() { ZwShowGlobalErrorState(mainForm); }

void MotifMainWindow::prepareViewMapping(ZaMapping& doc) {
    // Dropping the earlier document first means the swap leaves doc with an emptied mapping, not
    // with a stale one. The count comes after the swap because it has to be made for the new maps.
    dropViewNext();
    viewNext.bodyMaps.swap(doc);
    viewNext.count();
}

void MotifMainWindow::takeViewMapping() {
    // The whole document replaces whatever changed before it.
    tree.takeChanges();
    viewPanel.takeMapping(viewNext);
    // Whatever takeMapping leaves behind in viewNext is let go at once, not held until the next
    // command.
    dropViewNext();
}

void MotifMainWindow::dropViewNext() {
    viewNext.bodyMaps.clear();
    // Swapping with a temporary frees the counts' memory when the temporary goes; clearing a
    // container may keep its storage.
    ZaSysVarUseCounts().swap(viewNext.uses);
}

ZaMapping MotifMainWindow::currentMapping() {
    ZaMapping mapping;
    tree.exportMapping(mapping);
    return mapping;
}

bool MotifMainWindow::setListFromMapping(const ZaMapping& mapping, const char* command,
                                         ZtErrorState& state) {
    // The new tree, and the document a shown view takes from it, are made
    // whole before the old tree goes; the list's rows for it must fit what
    // is left.
    const bool viewShown = isViewShown();
    DofList::Items items;
    if (!ZtRunRefusingMemory(
            command, state, [&] { makeTree(mapping, tree.modelBodies, viewShown, items); },
            [&] { dropViewNext(); }))
        return false;
    // The old tree goes here, so everything that can be refused has to lie before this line. The
    // flag is the one makeTree was given: a document prepared for the view is then sure to be
    // taken, and none is taken that was not prepared.
    takeTree(items, viewShown);
    return true;
}

// Makes the items and, for a shown view, its document, without touching the present tree. It
// belongs inside refusable work (ZtRunRefusingMemory), whose undo drops the prepared document
// again.
void MotifMainWindow::makeTree(const ZaMapping& mapping, const ZaBodyHierarchy& bodies,
                               bool viewShown, DofList::Items& items) {
    tree.makeItems(mapping, tree.nested, bodies, items);
    if (viewShown) {
        ZaMapping doc;
        // The view's document is exported from the new items rather than copied from mapping, so
        // the view shows what the tree itself will later export.
        tree.exportItems(items, doc);
        prepareViewMapping(doc);
    }
    // The rows are made only when the list takes the items, too late to refuse, so their memory is
    // asked for here.
    ZtRequireMemory(DofList::memoryForRows(items.rows()));
}

void MotifMainWindow::takeTree(DofList::Items& items, bool viewShown) {
    tree.takeItems(items);
    // The new tree has no selected row: the view lets its selection go too.
    viewClear();
    // Either way the changes gathered so far are used up: takeViewMapping discards them itself,
    // and a hidden view gets the whole document when it is next shown.
    if (viewShown)
        takeViewMapping();
    else
        tree.takeChanges();
    viewRedraw();
}

uint64_t MotifMainWindow::viewMemoryToDraw(const ZagModel& shown, int width, int height) const {
    // Both sides are widened to 64 bits before the product: 70000 by 70000 pixels is 4.9 thousand
    // million, more than 32 bits hold. A negative side counts as 0, where the bare cast would make
    // it huge.
    return shown.memoryToDraw(static_cast<uint64_t>(std::max(width, 0)) *
                              static_cast<uint64_t>(std::max(height, 0)));
}

void MotifMainWindow::viewDrawingSize(int* width, int* height) const {
    // A managed form has a real drawing area to measure. Otherwise the size is estimated before
    // the view is shown, and on the high side: half the coming width rounded up (1001 gives 501)
    // by the full window height, with the menu bar and the rows of controls not taken off.
    if (glForm && XtIsManaged(glForm)) {
        const ZgwGLWidget::Window& area = viewPanel.view.impl().mainWindow;
        *width = area.width;
        *height = area.height;
        return;
    }
    // The view's form lies in the right half of the window showView makes,
    // its drawing area above the form's rows of controls.
    Dimension shellHeight = 0, minWidth = 0, minHeight = 0;
    XtVaGetValues(topLevel, XmNheight, &shellHeight, nullptr);
    minimumSize(true, &minWidth, &minHeight);
    *width = (widthWithView() + 1) / 2;
    *height = std::max(shellHeight, minHeight);
}

uint64_t MotifMainWindow::memoryForDocument() { return tree.memoryToExport(); }

uint64_t MotifMainWindow::memoryForSelection() {
    // The list's items of the selected rows, and the window's of them.
    return 2 * sizeof(void*) * static_cast<uint64_t>(tree.list.selectedRowCount());
}

uint64_t MotifMainWindow::memoryForBodyItems() const {
    return sizeof(void*) * static_cast<uint64_t>(tree.bodyItemCount());
}

int MotifMainWindow::highestSysVarIdInTree() { return tree.highestSysVarId(); }

bool MotifMainWindow::isTreeUnchanged() { return tree.exportsBodyMapsOf(savedMapping); }

bool MotifMainWindow::isTreeEmpty() { return tree.exportsBodyMapsOf(ZaMapping()); }

bool MotifMainWindow::canShowMapping(const ZaMapping& mapping, const ZtStr& path,
                                     ZtErrorState& state) {
    // The size of the model's body table goes in beside the mapping because makeTree builds the
    // rows from both.
    return ZtCheckMemoryToShow(
        path.chars(), DofList::memoryToShow(mapping, tree.modelBodies.bodies.count), state);
}

void MotifMainWindow::updateTitle() {
    ZtStr title = "Varko | Halvern - ";
    // A name may hold any byte; the title shows its control bytes escaped,
    // as the messages do, and stays one line.
    if (!dofPath.isNull())
        title += ZtEscapeControls(dofPath, ZtNewlines::Escaped);
    ZwXmStr text(title);
    // A Motif form passes XmNdialogTitle on to the title of the shell it sits in. Without a path
    // the title ends after the dash.
    if (mainForm)
        XtVaSetValues(mainForm, XmNdialogTitle, text.xmString(), nullptr);
}

// Reads the toggle and not glForm, so the answer changes as soon as the toggle does, before the
// widgets follow. viewCanTakeSize counts on this when it refuses a size. Before the menus are
// built and after the widgets are gone the answer is false.
bool MotifMainWindow::isViewShown() { return viewToggle && XmToggleButtonGetState(viewToggle); }

void MotifMainWindow::hidePanels() { showPanel(nullptr); }

void MotifMainWindow::renumberSysVar(int oldId, int newId) { tree.renumberSysVar(oldId, newId); }

void MotifMainWindow::renumberSysVars(const ZtArray<int>& table) { tree.renumberSysVars(table); }

void MotifMainWindow::showSimplePanel() { showPanel(&simplePanel); }

void MotifMainWindow::setSimplePanelSingle(bool single) { simplePanel.single = single; }

void MotifMainWindow::setSimplePanelSysVarId(int id) { simplePanel.setSysVarId(id); }

void MotifMainWindow::selectBodyInView(int bodyId) { viewSelectBody(bodyId); }

int MotifMainWindow::widthWithView() const {
    Dimension width = 0, minWidth = 0, minHeight = 0;
    XtVaGetValues(topLevel, XmNwidth, &width, nullptr);
    minimumSize(true, &minWidth, &minHeight);
    Position rootX = 0, rootY = 0;
    XtTranslateCoords(topLevel, 0, 0, &rootX, &rootY);
    // Room runs from the window's left edge to the right edge of the screen; a window pushed out
    // past the left edge is counted as starting at 0.
    const int room = WidthOfScreen(XtScreen(topLevel)) - std::max<int>(rootX, 0);
    // With a width of 600, a minimum of 1000 and a screen of 1920, a window at x = 100 gets 1200,
    // twice its width. At x = 1000 only 920 are left and it gets those; at x = 1500 the room of
    // 420 is less than it already has, so it stays at 600.
    return std::max<int>(std::min(std::max<int>(2 * width, minWidth), room), width);
}

void MotifMainWindow::showView() {
    Dimension width = 0, height = 0;
    XtVaGetValues(topLevel, XmNwidth, &width, XmNheight, &height, nullptr);
    // The tree side keeps its width: the window doubles (at least to its
    // new minimum), as far as the screen reaches right of it.
    const int target = widthWithView();
    // The right edge goes to position 50 of the form's default 100, which gives the tree and the
    // view half the window each.
    XtVaSetValues(leftForm, XmNleftAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM,
                  XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 50, nullptr);
    XtManageChild(glForm);
    updateSizeHints();
    Dimension minWidth = 0, minHeight = 0;
    minimumSize(true, &minWidth, &minHeight);
    // Kept for hideView, which takes the same amount off again. It is 0 when the screen left no
    // room to grow.
    viewGrowth = target - width;
    // Lack of height alone also calls for the resize; the target then simply equals the present
    // width. A window already tall enough keeps its height.
    if (viewGrowth > 0 || height < minHeight)
        XtVaSetValues(topLevel, XmNwidth, static_cast<Dimension>(target), XmNheight,
                      std::max(height, minHeight), nullptr);
    updateSizeHints();
}

void MotifMainWindow::hideView() {
    // Unmanaged first, because updateSizeHints looks at whether this form is managed: with the
    // larger minimum still in force the window could not shrink back.
    XtUnmanageChild(glForm);
    XtVaSetValues(leftForm, XmNleftAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM,
                  XmNrightAttachment, XmATTACH_FORM, nullptr);
    updateSizeHints();
    if (viewGrowth > 0) {
        Dimension width = 0, minWidth = 0, minHeight = 0;
        XtVaGetValues(topLevel, XmNwidth, &width, nullptr);
        minimumSize(false, &minWidth, &minHeight);
        // The growth is taken off the width as it is now, so a resize made by the user meanwhile
        // is respected: grown from 600 to 1200 and then pulled out to 1300, the window goes back
        // to 700, unless the minimum is larger. The height is left alone.
        const int target = std::max<int>(width - viewGrowth, minWidth);
        if (target < width)
            XtVaSetValues(topLevel, XmNwidth, static_cast<Dimension>(target), nullptr);
        updateSizeHints();
    }
    // With the growth used up, hiding the view a second time does not narrow the window again.
    viewGrowth = 0;
}

bool MotifMainWindow::isModelLoaded() { return model && !model->isEmpty(); }

void MotifMainWindow::setViewActive(bool active) {
    viewActive = active;
    viewPanel.active = active;
}

void MotifMainWindow::clearViewSelection() { viewClear(); }

void MotifMainWindow::resetViewHighlight() { viewResetHighlight(); }

ZtStr MotifMainWindow::currentDirectory() { return ZtCurrentDir(); }

void MotifMainWindow::showViewSysVars(const ZtDArray<int>& ids, int sysVarId) {
    viewShowSysVars(ids, sysVarId);
}

MotifBodyItem* MotifMainWindow::owningBody(ListItem* item) {
    // Null comes out for an item that is no BaseItem or has no body above it. The static_cast
    // rests on the tree's body items all being MotifBodyItems; another kind of BodyItem would need
    // a checked cast here.
    return static_cast<MotifBodyItem*>(ListItemOwningBody(dynamic_cast<BaseItem*>(item)));
}

// The panel is filled from the one item given, even when several constants are selected. An item
// of another class leaves the panel's value as it was. The body's sysvars get their thumb wheels,
// with none of them selected.
void MotifMainWindow::showConstPanel(bool, ListItem* item) {
    auto* constant = dynamic_cast<ConstantItem*>(item);
    if (constant)
        constPanel.setConstant(constant->constant);
    if (isViewShown())
        if (MotifBodyItem* body = owningBody(item)) {
            viewSelectBody(body->bodyId);
            viewShowSysVars(body->usedSysVarIds(), 0);
        }
    showPanel(&constPanel);
}

// As for a constant, but the term's own sysvar is the one selected among the wheels of the whole
// body.
void MotifMainWindow::showSVTermPanel(bool, ListItem* item) {
    auto* term = dynamic_cast<CoefficientItem*>(item);
    if (term) {
        svTermPanel.setSysVarId(term->sysVarId);
        svTermPanel.setCoefficient(term->coefficient);
    }
    if (isViewShown())
        if (MotifBodyItem* body = owningBody(item)) {
            viewSelectBody(body->bodyId);
            viewShowSysVars(body->usedSysVarIds(), term ? term->sysVarId : 0);
        }
    showPanel(&svTermPanel);
}

// The panel takes no values from the item; only the view is brought into line with it.
void MotifMainWindow::showCombPanel(bool, ListItem* item) {
    if (isViewShown())
        if (MotifBodyItem* body = owningBody(item)) {
            viewSelectBody(body->bodyId);
            viewShowSysVars(body->usedSysVarIds(), 0);
        }
    showPanel(&combPanel);
}

void MotifMainWindow::showBodyPanel(bool, ListItem* item, const ZtDArray<ListItem*>& selection) {
    static const ZaDofType dofs[] = {ZaDofTX, ZaDofTY, ZaDofTZ, ZaDofRX, ZaDofRY, ZaDofRZ};
    ZtArray<bool> used;
    // The entries are indexed by place in dofs, not by the value of the DOF type, and are set to
    // false one by one so that nothing depends on what resize leaves in them.
    used.resize(6);
    for (int d = 0; d < 6; ++d)
        used.items[d] = false;
    // A DOF counts as used as soon as one of the selected bodies has it. With TX on one body and
    // RY on another, TX and RY are greyed and the other four can still be added. Selected items
    // that are no bodies are passed over.
    for (int i = 0; i < selection.count; ++i) {
        ListItem* selected = selection.items[i];
        if (auto* body = dynamic_cast<MotifBodyItem*>(selected))
            for (int d = 0; d < 6; ++d)
                used.items[d] = used.items[d] || body->hasTransform(dofs[d]);
    }
    for (int d = 0; d < 6; ++d)
        bodyPanel.setDofSensitive(dofs[d], !used.items[d]);
    if (isViewShown())
        if (MotifBodyItem* body = owningBody(item)) {
            viewSelectBody(body->bodyId);
            viewShowSysVars(body->usedSysVarIds(), 0);
        }
    showPanel(&bodyPanel);
}

bool MotifMainWindow::isHierarchyShown() const {
    return hierarchyToggle && XmToggleButtonGetState(hierarchyToggle);
}

bool MotifMainWindow::modelHasBodies() const {
    // The table is indexed by body id, with null where the model has no such body. The search
    // starts at 1, so a model with nothing but body 0 counts as having none.
    for (int id = 1; id < modelBodies.bodies.count; ++id)
        if (modelBodies.bodies.items[id])
            return true;
    return false;
}

void MotifMainWindow::listChanged() {
    if (listChangedHook)
        listChangedHook(&tree, listChangedData);
}

void MotifMainWindow::treeSelectionChanged(ZwHList2*, void* window) {
    static_cast<MotifMainWindow*>(window)->updatePanelForSelection();
}

void MotifMainWindow::listChangedByTree(DofList*, void* window) {
    auto* w = static_cast<MotifMainWindow*>(window);
    w->updateViewMapping();
    w->viewRedraw();
}

// Sends the view just the bodies that changed instead of exporting the whole tree. If body 5 was
// deleted, 7 lost its map and 9 was edited, the view is told to remove 5 and 7 and gets one new
// map, for 9.
void MotifMainWindow::updateViewMapping() {
    // Taken even when the view is hidden, so that the changes do not pile up until it is shown.
    DofList::Changes changes = tree.takeChanges();
    if (!isViewShown())
        return;  // showing the view hands it the whole document
    if (changes.everything) {
        pushMappingToView();
        return;
    }
    ZtDArray<int> removed;
    for (int id : changes.goneIds)
        removed.append(id);
    std::vector<ZaExtBodyMap> maps;
    maps.reserve(changes.bodies.size());
    for (const MotifBodyItem* body : changes.bodies) {
        // A body still in the tree but without a map is gone as far as the view's document is
        // concerned, so it joins the deleted ones.
        if (!body->mapped) {
            removed.append(body->bodyId);
            continue;
        }
        // The map is filled in place at the end of the vector, which saves copying it in
        // afterwards.
        maps.emplace_back();
        tree.exportBodyMap(body, maps.back());
    }
    viewPanel.updateBodyMaps(maps, removed);
}

// --- The 3-D view's place

void MotifMainWindow::createViewPanel(Widget form) {
    // The hooks are set before the panel is created, so the size check is already there for the
    // first size the drawing area is given.
    viewPanel.selectionChanged = {viewSelectionMade, this};
    viewPanel.view.mainWindow().sizeCheck = viewSizeCheck;
    viewPanel.view.mainWindow().sizeCheckData = this;
    viewPanel.create(form, "glPanel");
    glPanel = viewPanel.form;
    // One of the two conditions updateViewToggle asks for; the other is a model with bodies.
    viewPluggedIn = true;
}

void MotifMainWindow::viewRedraw() { viewPanel.redraw(); }

void MotifMainWindow::viewSelectBody(int bodyId) { viewPanel.selectBody(bodyId); }

void MotifMainWindow::viewShowSysVars(const ZtDArray<int>& ids, int sysVarId) {
    viewPanel.showSysVars(ids, sysVarId);
}

void MotifMainWindow::viewClear() { viewPanel.clear(); }

void MotifMainWindow::viewResetHighlight() { viewPanel.resetHighlight(); }

void MotifMainWindow::viewSetModel(ZagModel* model) { viewPanel.setModel(model); }

void MotifMainWindow::viewSetAxesSizePercent(int percent) { viewPanel.setAxesSizePercent(percent); }

void MotifMainWindow::viewSelectionMade(SceneViewPanel* panel, void* window) {
    // The selected body is asked for only when there is a selection; -1 stands for none.
    ZagBody* body = panel->view.hasSelection() ? panel->view.selectedBody() : nullptr;
    static_cast<MotifMainWindow*>(window)->viewSelectionChanged(body ? body->id() : -1);
}

// Carries a pick in the view over to the tree. The rows are deselected first, so the picked body
// replaces the tree's selection instead of joining it.
void MotifMainWindow::viewSelectionChanged(int selectedBodyId) {
    hidePanels();
    tree.list.deselectAll(true);
    if (selectedBodyId < 0) {
        viewClear();
        return;
    }
    // A body with a row is scrolled to and selected in the tree. One without a row, such as a body
    // the tree does not list, can only be selected in the view itself.
    if (MotifBodyItem* item = tree.findBodyItem(selectedBodyId)) {
        tree.list.scrollToItem(item, 0);
        tree.list.selectItem(item, true);
    } else {
        viewSelectBody(selectedBodyId);
    }
}

bool MotifMainWindow::viewSizeCheck(ZgwGLWidget::Impl*, int width, int height, void* window) {
    return static_cast<MotifMainWindow*>(window)->viewCanTakeSize(width, height);
}

// Says whether the drawing area may take a new size. When the memory to draw at that size is
// lacking, the answer is false, the toggle goes off and an event is set to hide the view and show
// the reason.
bool MotifMainWindow::viewCanTakeSize(int width, int height) {
    // A size was refused and the view goes: none is taken meanwhile.
    if (viewHideEvent)
        return false;
    // With the view hidden or no model loaded there is nothing to draw, so any size will do.
    if (!isViewShown() || !isModelLoaded())
        return true;
    // Emptied so that the user is not shown messages of an earlier refusal. The state is a member
    // because it has to last until the event reads it.
    viewRefusal.clear();
    if (ZtCheckMemoryToDraw(modelPath.chars(), viewMemoryToDraw(*model, width, height),
                            viewRefusal))
        return true;
    // The resize is under way in the toolkit (the form lays out its
    // children): the view is hidden once it is through.
    XmToggleButtonSetState(viewToggle, False, False);
    if (!viewHideEvent && mainForm)
        viewHideEvent =
            ZwAddTimedEvent(XtWidgetToApplicationContext(mainForm), 0, viewSizeRefused, this);
    return false;
}

void MotifMainWindow::viewSizeRefused(ZtTimedEvent*, void* window) {
    auto* w = static_cast<MotifMainWindow*>(window);
    // The event has fired, so its pointer must not be removed later. While it was set,
    // viewCanTakeSize turned down every size; from here on sizes are judged again.
    w->viewHideEvent = nullptr;
    // Shown again meanwhile, the view was checked anew.
    if (w->isViewShown()) {
        w->viewRefusal.clear();
        return;
    }
    w->hideViewWith(w->viewRefusal);
}

void MotifMainWindow::hideViewWith(ZtErrorState& state) {
    // The last argument keeps the toggle from calling its callback; viewToggleChanged is called
    // directly below, so the change is handled once.
    if (viewToggle)
        XmToggleButtonSetState(viewToggle, False, False);
    viewToggleChanged();
    // With the widgets gone no dialog has a parent, and the messages go to standard error instead.
    if (mainForm)
        ZwShowErrorState(state, mainForm);
    else
        state.reportTo(std::cerr);
}

// Sets only whether the item can be used; a view already shown is not hidden by it.
void MotifMainWindow::updateViewToggle() {
    XtSetSensitive(viewToggle, viewPluggedIn && modelHasBodies());
}

// --- The window's size

namespace {

// Asks for the size the widget would like, not the one it has, so the minimum worked out from it
// does not grow with the window. The fields start at zero.
XtWidgetGeometry preferredGeometry(Widget widget) {
    XtWidgetGeometry preferred{};
    XtQueryGeometry(widget, nullptr, &preferred);
    return preferred;
}

// What the tree keeps in view at the least: its title line, a few rows and
// its scroll bar.
constexpr int kMinTreeHeight = 160;

}  // namespace

void MotifMainWindow::minimumSize(bool withView, Dimension* width, Dimension* height) const {
    // The panels share "panelForm", which is as wide and as tall as the
    // largest of them, 15 pixels from either side and 10 from the bottom.
    const XtWidgetGeometry panels = preferredGeometry(panelForm);
    const XtWidgetGeometry bar = preferredGeometry(menuBar);
    // The 30 are the panel form's side offsets, 15 on each side. For panels of 400 by 250 and a
    // menu bar of 500 by 30 the tree side needs 430, the window 500 across and 30 + 160 + 250 + 10
    // = 450 down.
    const int treeSide = panels.width + 30;
    int w = std::max<int>(treeSide, bar.width);
    int h = bar.height + kMinTreeHeight + panels.height + 10;
    if (withView) {
        // The tree side takes half the width, the view's form the other
        // half less its offsets (5 on the left, 15 on the right, 15 above
        // and 10 below).
        Dimension viewWidth = 0, viewHeight = 0;
        viewPanel.minimumSize(&viewWidth, &viewHeight);
        // The window is split in the middle, so the wider side sets both halves. Continuing the
        // numbers above with a view of at least 450 by 400: the width is the largest of 500, 2 *
        // 430 = 860 and 2 * 470 = 940, and the height the larger of 450 and 30 + 400 + 25 = 455.
        w = std::max({w, 2 * treeSide, 2 * (viewWidth + 20)});
        h = std::max(h, bar.height + viewHeight + 25);
    }
    *width = static_cast<Dimension>(w);
    *height = static_cast<Dimension>(h);
}

// Goes by whether the view's form is managed, not by the toggle, so showView and hideView have to
// manage or unmanage the form before they call it.
void MotifMainWindow::updateSizeHints() {
    Dimension width = 0, height = 0;
    minimumSize(glForm && XtIsManaged(glForm), &width, &height);
    ZwSetShellMinimumSize(topLevel, width, height);
}
