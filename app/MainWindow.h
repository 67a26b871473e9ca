// MainWindow: the toolkit-neutral half of the editor's main window. Its
// pure operations stand for everything that needs widgets (the tree's
// selection, the panels, the 3-D view, questions, the title); the
// non-virtual logic on top of them decides which panel a selection gets,
// keeps the stored document (the one last opened, saved or cleared) and
// tells whether the live tree differs from it, and renumbers sysvar ids.
// The Motif main window implements the operations; tests use a recording
// fake.
#pragma once

#include "app/ListItem.h"

#include "base/ZtArray.h"
#include "base/ZtErrorState.h"
#include "base/ZtStr.h"
#include "bodymap/ZaMapping.h"
#include "model/ZaBodyHierarchy.h"

// What a selection holds (classifySelection).
enum SelectionKind {
    SelectionNone = 0,  // nothing, or a mixture of kinds
    SelectionUnmappedBodies = 1,
    SelectionMappedBodies = 2,
    SelectionTerms = 3,
    SelectionConstants = 4,
    SelectionSimple = 5,
    SelectionCombinations = 6,
};

class MainWindow {
public:
    MainWindow() = default;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // --- What the widgets do
    virtual ZtDArray<ListItem*> selectedItems() = 0;  // row order
    virtual void showUnMappedBodyPanel(ListItem* item) = 0;
    virtual bool askQuestion(const ZtStr& text) = 0;  // true for yes
    virtual void setViewMapping(const ZaMapping& mapping) = 0;
    virtual ZaMapping currentMapping() = 0;  // the tree exported
    virtual void setListFromMapping(const ZaMapping& mapping) = 0;
    virtual void updateTitle() = 0;
    virtual bool isViewShown() = 0;
    virtual void hidePanels() = 0;
    virtual void renumberSysVar(int oldId, int newId) = 0;
    // Every id k (1 and above, within the table) becomes table[k-1] in one
    // walk of the tree.
    virtual void renumberSysVars(const ZtArray<int>& table) = 0;
    virtual void showSimplePanel() = 0;
    virtual void setSimplePanelSingle(bool single) = 0;
    virtual void setSimplePanelSysVarId(int id) = 0;
    virtual void selectBodyInView(int bodyId) = 0;
    virtual void showView() = 0;
    virtual void hideView() = 0;
    virtual bool isModelLoaded() = 0;
    virtual void setViewActive(bool active) = 0;
    virtual void clearViewSelection() = 0;
    virtual void resetViewHighlight() = 0;
    virtual ZtStr currentDirectory() = 0;
    // The thumb wheels of these ids, sysVarId selected (0: none).
    virtual void showViewSysVars(const ZtDArray<int>& ids, int sysVarId) = 0;
    virtual void showConstPanel(bool multiple, ListItem* item) = 0;
    virtual void showSVTermPanel(bool multiple, ListItem* item) = 0;
    virtual void showBodyPanel(bool multiple, ListItem* item,
                               const ZtDArray<ListItem*>& selection) = 0;
    virtual void showCombPanel(bool multiple, ListItem* item) = 0;
    // Whether the memory available holds what showing the mapping in place
    // of the tree takes; false after an error on state naming the file.
    // A window without widgets takes nothing worth the question.
    virtual bool canShowMapping(const ZaMapping&, const ZtStr&, ZtErrorState&) { return true; }

    // --- The logic
    // The kind of the items; an item of no known kind is a broken
    // invariant ("Unknown list item type." and abort).
    static int classifySelection(const ZtDArray<ListItem*>& items);
    // Hides the panels and shows the one the selection calls for.
    void updatePanelForSelection();
    void showSimpleTransform(bool multiple, ListItem* item);
    // Against currentDirectory.
    ZtStr absolutePath(const ZtStr& path);
    // The stored document becomes a copy of mapping, with the path (null
    // for none) made absolute; the tree is rebuilt from it.
    void setMapping(const ZaMapping& mapping, const ZtStr& path);
    // The same, the body maps taken out of mapping instead of copied. The
    // tree is made first: memory refused on the way (std::bad_alloc, which
    // goes on to the caller) leaves the tree and the stored document as they
    // were.
    void takeMapping(ZaMapping& mapping, const ZtStr& path);
    // The same after a save: the tree stays.
    void setSavedMapping(const ZaMapping& mapping, const ZtStr& path);
    bool setModelBodies(const ZtArray<ZaBodyObj*>& bodies, const ZtStr& path);
    // The tree's document to the view, when the view is shown.
    void pushMappingToView();
    // The live document has the stored one's body maps, equal body by
    // body; nothing else is compared.
    bool isListUnchanged(const ZaMapping& live) const;
    // The ids in use (1 and above) become 1, 2, ... in ascending order.
    void renumberSysVarIds();
    // "Renumber all SysVar Ids?" first.
    void askRenumberSysVarIds();
    void viewToggleChanged();
    // Reads the DOF file (never merging the files it includes, whose
    // records stay for the save); without an error it becomes the stored
    // document and the tree, less a body map of body 0, which a warning
    // names. The messages stay in the state for the caller to report. False
    // after an error.
    bool openDofFile(const ZtStr& path, ZtErrorState& state);

    ZaMapping savedMapping;
    ZtStr dofPath;  // absolute; null for none
    ZaBodyHierarchy modelBodies;
    ZtStr modelPath;  // absolute; null until a model is loaded

protected:
    ~MainWindow() = default;
};
