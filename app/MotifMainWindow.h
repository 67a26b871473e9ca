// MotifMainWindow: the editor's main window on Motif. It owns the widget
// tree (menu bar, DOF tree, edit panels, the 3-D view's form), the DOF
// tree, the panels, every dialog the menus open and the graphic model, and
// implements the toolkit-neutral MainWindow on them.
//
// Start-up builds it in this order:
//
//     auto* window = new MotifMainWindow(shell);
//     window->exitCallback = leave;               // ends the process
//     window->buildWidgets(shell, "mainWindow");
//     window->manage();
//     XtRealizeWidget(shell);
//     ... once the window is visible:
//     window->openDofFile(dofPath, ZtGlobalErrorState);    // then report
//     window->openModel(modelPath, ZtGlobalErrorState);
//
// Sources: MotifMainWindow.cpp (construction, widget tree, the MainWindow
// operations, the panels, the 3-D view's place), MotifMainWindowFile.cpp
// (File menu), MotifMainWindowTools.cpp (View, Tools, Options, Help) and
// MotifMainWindowEdit.cpp (the panels' edits and drags in the tree).
#pragma once

#include "app/AddBodyMapsDialog.h"
#include "app/AxesSizeDialog.h"
#include "app/DofList.h"
#include "app/EditPanels.h"
#include "app/MainWindow.h"
#include "app/SceneViewPanel.h"

#include "base/ZtArray.h"
#include "base/ZtErrorState.h"
#include "base/ZtStr.h"
#include "widgets/ZwBoneDialog.h"
#include "widgets/ZwCallbackHandler.h"
#include "widgets/ZwFSDialog.h"
#include "widgets/ZwScrolledTextDialog.h"

#include <X11/Intrinsic.h>

#include <cstdint>

class ZagModel;
class ZtTimedEvent;

class MotifMainWindow final : public MainWindow, public ZwCallbackHandler<MotifMainWindow> {
public:
    using ExitCallback = void (*)(MotifMainWindow* window);
    using ListChangedHook = void (*)(DofList* tree, void* data);

    // No widgets yet: buildWidgets makes them.
    explicit MotifMainWindow(Widget topLevel);
    ~MotifMainWindow();

    // -----------------------------------------------------------------------
    // [SECTION] Building

    // The whole widget tree under the shell, the main form unmanaged.
    void buildWidgets(Widget topLevel, const char* name);
    void manage();
    void unmanage();
    // Hides every panel of the panel list but the given one, then shows it
    // (null: hides them all).
    void showPanel(Panel* panel);
    // A managed push button in the menu bound to the member.
    Widget addMenuButton(Widget menu, const char* name, const char* label, int mnemonic,
                         Member member);

    // -----------------------------------------------------------------------
    // [SECTION] The MainWindow operations

    ZtDArray<ListItem*> selectedItems() override;
    void showUnMappedBodyPanel(ListItem* item) override;
    bool askQuestion(const ZtStr& text) override;
    // Over the main form.
    void showErrors() override;
    void prepareViewMapping(ZaMapping& doc) override;
    void takeViewMapping() override;
    ZaMapping currentMapping() override;
    bool setListFromMapping(const ZaMapping& mapping, const char* command,
                            ZtErrorState& state) override;
    void updateTitle() override;
    bool isViewShown() override;
    void hidePanels() override;
    void renumberSysVar(int oldId, int newId) override;
    void renumberSysVars(const ZtArray<int>& table) override;
    void showSimplePanel() override;
    void setSimplePanelSingle(bool single) override;
    void setSimplePanelSysVarId(int id) override;
    void selectBodyInView(int bodyId) override;
    void showView() override;
    void hideView() override;
    bool isModelLoaded() override;
    void setViewActive(bool active) override;
    void clearViewSelection() override;
    void resetViewHighlight() override;
    ZtStr currentDirectory() override;
    void showViewSysVars(const ZtDArray<int>& ids, int sysVarId) override;
    void showConstPanel(bool multiple, ListItem* item) override;
    void showSVTermPanel(bool multiple, ListItem* item) override;
    void showBodyPanel(bool multiple, ListItem* item,
                       const ZtDArray<ListItem*>& selection) override;
    void showCombPanel(bool multiple, ListItem* item) override;
    bool canShowMapping(const ZaMapping& mapping, const ZtStr& path, ZtErrorState& state) override;
    uint64_t memoryForDocument() override;
    uint64_t memoryForSelection() override;
    // An item list of every body item of the tree.
    uint64_t memoryForBodyItems() const;
    int highestSysVarIdInTree() override;
    bool isTreeUnchanged() override;
    bool isTreeEmpty() override;

    void exportMapping(ZaMapping& out) const { tree.exportMapping(out); }
    bool isHierarchyShown() const;
    // Calls the list-changed hook with the tree.
    void listChanged();

    // -----------------------------------------------------------------------
    // [SECTION] File commands (MotifMainWindowFile.cpp)

    void newDof();
    void openDof();
    void saveDofAs();
    void openModelCommand();
    // Reads the model file, keeps it as the graphic model and rebuilds the
    // tree around its bodies; a failed load keeps the previous model, tree
    // and bodies. Messages are shown over the model dialog once it exists,
    // else written to standard error; the state is cleared either way.
    // False after an error.
    bool openModel(const ZtStr& path, ZtErrorState& state);
    // "DOF data has changed.  Exit anyway?" when the tree differs from the
    // stored document; then the exit callback.
    void exitCommand();
    // The exit callback, without a question.
    void exit();

    // -----------------------------------------------------------------------
    // [SECTION] View, tools, options and help (MotifMainWindowTools.cpp)

    void showStats();
    void hierarchyToggled();
    // View > 3D: the view shown or hidden. Shown only when the view has its
    // OpenGL drawing area (not on an X server without GLX) and can draw the
    // model (viewCanDrawModel); else the toggle goes off again and the
    // reason is shown.
    void viewToggled();
    void showAddBodyMaps();
    bool addBodyMaps();
    void addSimpleTransformItem(MotifBodyItem* body, ZaDofType dof);
    // The item goes after the body's leading run of transform children
    // (before a child body of a nested tree), and the body's row is redrawn.
    // A body without a body map takes none, as no export would carry it:
    // the item is deleted and the result is false.
    bool insertTransformItem(MotifBodyItem* body, MotifTransformItem* item);
    void removeSelectedBodyMap();
    // command: what the menu or the panel's button says, for a refusal.
    void removeBodyMaps(Widget parent, bool withDescendants, const char* command);
    void removeUnusedBodyMaps();
    void removeBodyMapsNotInModel();
    void removeBodyItems(const ZtDArray<MotifBodyItem*>& items, const char* command);
    void deselectBodyMaps() { deselectKinds(true, false, false); }
    void deselectTranslations() { deselectKinds(false, true, false); }
    void deselectRotations() { deselectKinds(false, false, true); }
    void deselectKinds(bool bodies, bool translations, bool rotations);
    void renumberCommand() { askRenumberSysVarIds(); }
    void showAxesSize();
    void applyAxesSize();
    void showBoneOptions();
    // The bones of the model take the dialog's sides and radius, or memory
    // refused for them leaves them, and the dialog, as they were.
    void applyBoneOptions();
    void showVersion();
    void showChanges();

    // -----------------------------------------------------------------------
    // [SECTION] Edits from the panels and the tree (MotifMainWindowEdit.cpp)

    void addBodyMap();
    void addTransform();
    void removeBodyMapFromPanel();
    void sysVarIdChanged();
    void removeTransform();
    void convertToCombination();
    void addTerm();
    void convertToSimple();
    void removeCombination();
    void termChanged();
    void removeTerm();
    void constantChanged();
    static bool canMoveItem(ZwHList2* list, ZwHListItem* item, ZwHListItem* newParent, int index,
                            void* window);
    static void moveItem(ZwHList2* list, ZwHListItem* item, ZwHListItem* newParent, int index,
                         void* window);

    // -----------------------------------------------------------------------
    // [SECTION] The 3-D view's place
    //
    // "glForm" holds the view panel "glPanel", created in createViewPanel,
    // fed by the list-changed hook (updateViewMapping, viewRedraw) and
    // reporting its selection through viewSelectionChanged. The "3D" toggle
    // stays insensitive until a model with bodies is loaded.

    void createViewPanel(Widget glForm);
    // The list-changed hook's work for the view: a shown view takes the
    // body maps the tree recorded as changed (the whole document after a
    // rebuild); a hidden one takes nothing until it is shown.
    void updateViewMapping();
    void viewRedraw();
    void viewSelectBody(int bodyId);
    void viewShowSysVars(const ZtDArray<int>& ids, int sysVarId);
    void viewClear();
    void viewResetHighlight();
    void viewSetModel(ZagModel* model);
    void viewSetAxesSizePercent(int percent);
    int viewAxesSizePercent() const { return viewPanel.axesSizePercent; }
    // The view's selection hook: the body selected in the view, or -1 when
    // its selection became empty.
    void viewSelectionChanged(int selectedBodyId);
    // The "3D" toggle may be used: a view exists and the model has a body.
    void updateViewToggle();
    // At most the memory the view takes to draw the model in a drawing
    // area of width x height (ZagModel::memoryToDraw).
    uint64_t viewMemoryToDraw(const ZagModel& shown, int width, int height) const;
    // The drawing area's size now; once shown when the view is hidden: at
    // most the right half of the window showView widens, as tall as the
    // window.
    void viewDrawingSize(int* width, int* height) const;
    // Whether the memory available holds what drawing the model takes at
    // the drawing area's size (viewDrawingSize; true without a model): the
    // OpenGL driver cannot refuse memory safely while it draws, so the view
    // draws nothing that does not fit. False after a message naming the
    // model's file on state (ZtCheckMemoryToDraw).
    bool viewCanDrawModel(ZtErrorState& state);
    // The drawing area's size check (ZgwGLWidget::Window::sizeCheck): a new
    // size of the shown view, which the driver would take new buffers for,
    // is checked as showing the view is. One that does not fit is held
    // back, the toggle goes off, and the view is hidden with the message
    // once the toolkit is through with the resize (viewSizeRefused).
    static bool viewSizeCheck(ZgwGLWidget::Impl* impl, int width, int height, void* window);
    bool viewCanTakeSize(int width, int height);
    static void viewSizeRefused(ZtTimedEvent* event, void* window);
    // The shown view goes, its toggle off, and the message on state is
    // shown (on standard error before the window exists).
    void hideViewWith(ZtErrorState& state);

    // -----------------------------------------------------------------------
    // [SECTION] The window's size
    //
    // The shell's minimum size in its size hints (WM_NORMAL_HINTS) is the
    // size below which a panel, the menu bar or the view's controls would
    // be clipped or cover one another; larger while the view is shown. The
    // hints carry no program-specified position, so that a window manager
    // places the window. Showing the view widens the window by the tree
    // side's width (as far as the screen allows), so that the tree keeps
    // its room; hiding it gives that width back.

    // The smallest width and height of the main form, with and without
    // the view.
    void minimumSize(bool withView, Dimension* width, Dimension* height) const;
    // The window's width once the hidden view is shown: twice the present
    // width (at least the minimum with the view), as far as the screen
    // reaches right of the window, never narrower than now.
    int widthWithView() const;
    // Puts the minimum size for the view's state in the hints and drops a
    // program-specified position from them. Called before and after the
    // shell is realized, and when the view is shown or hidden.
    void updateSizeHints();

    // -----------------------------------------------------------------------
    // [SECTION] Fields

    Widget topLevel;
    Widget mainForm = nullptr;
    Widget hierarchyToggle = nullptr;
    Widget viewToggle = nullptr;
    Widget glForm = nullptr;
    Widget leftForm = nullptr;
    Widget workArea = nullptr;
    Widget menuBar = nullptr;
    Widget panelForm = nullptr;
    Widget glPanel = nullptr;

    ExitCallback exitCallback = nullptr;

    ZwFSDialog dofDialog;
    ZwFSDialog modelDialog;

    ConstPanel constPanel;
    SVTermPanel svTermPanel;
    CombPanel combPanel;
    SimplePanel simplePanel;
    BodyPanel bodyPanel;
    SceneViewPanel viewPanel;
    UnMappedBodyPanel unmappedBodyPanel;

    DofList tree;
    ListChangedHook listChangedHook = nullptr;
    void* listChangedData = nullptr;

    AddBodyMapsDialog addBodyMapsDialog;
    ZtDArray<Panel*> panels;
    ZwScrolledTextDialog statsDialog;
    ZwBoneDialog boneDialog;
    AxesSizeDialog axesSizeDialog;
    ZwScrolledTextDialog changesDialog;

    ZagModel* model = nullptr;  // owned
    // Made by prepareViewMapping, taken by takeViewMapping.
    SceneViewPanel::NextMapping viewNext;

    int boneSides = 4;           // of the model's bones, as last applied
    bool viewPluggedIn = false;  // the view panel lives in "glForm"
    bool viewActive = false;     // the view is shown
    int viewGrowth = 0;          // pixels the window widened by for the view
    // A size of the view refused: its hiding waits for the resize's end.
    ZtTimedEvent* viewHideEvent = nullptr;
    ZtErrorState viewRefusal;  // why, until then

private:
    // The parts of buildWidgets.
    void buildMenuBar();
    void buildPanels();
    void configureTree();
    // The body item the item belongs to (the item itself for a body).
    static MotifBodyItem* owningBody(ListItem* item);
    // The view's next document goes unused.
    void dropViewNext();
    // Within refusable work: the items of a tree of the mapping beside the
    // bodies, the view's next document from them when it is shown, and the
    // check of what the list's rows for them take.
    void makeTree(const ZaMapping& mapping, const ZaBodyHierarchy& bodies, bool viewShown,
                  DofList::Items& items);
    // The made items take the tree's place, and a shown view their
    // document.
    void takeTree(DofList::Items& items, bool viewShown);
    void firstSelectedBodies(ZtDArray<MotifBodyItem*>& out);
    // The main form went (with the shell, say): every widget field is
    // forgotten, so that no later call and no destructor touches one.
    static void mainFormDestroyed(Widget, XtPointer window, XtPointer);
    static void treeSelectionChanged(ZwHList2* list, void* window);
    static void listChangedByTree(DofList* tree, void* window);
    static void openDofChosen(ZwFSDialog* dialog, void* window);
    static void saveChosen(ZwFSDialog* dialog, void* window);
    static void openModelChosen(ZwFSDialog* dialog, void* window);
    static bool addBodyMapsApplied(AddBodyMapsDialog* dialog, void* window);
    static void axesSizeChanged(AxesSizeDialog* dialog, void* window);
    static void boneOptionsChanged(ZwBoneDialog* dialog, void* window);
    static void viewSelectionMade(SceneViewPanel* panel, void* window);
    // Creates the shared DOF dialog on first use under that name.
    void prepareDofDialog(const char* name, const char* pattern);
    bool modelHasBodies() const;
};
