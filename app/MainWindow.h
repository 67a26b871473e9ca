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

#include <functional>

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
    // The errors and warnings of the global state shown to the user, the
    // state cleared.
    virtual void showErrors() = 0;
    // The view's next document, taken out of doc within the refusable work
    // of a command (runCommand), and handed to the view by takeViewMapping
    // once the command goes on; a refused command's goes with the next
    // prepareViewMapping or takeViewMapping.
    virtual void prepareViewMapping(ZaMapping& doc) = 0;
    virtual void takeViewMapping() = 0;
    virtual ZaMapping currentMapping() = 0;  // the tree exported
    // Replaces the tree by one made from the mapping, made first as the
    // command's refusable work (ZtRunRefusingMemory): false when memory
    // ran out for it, the reason on state, with the tree as it was. A shown
    // view takes the new document.
    virtual bool setListFromMapping(const ZaMapping& mapping, const char* command,
                                    ZtErrorState& state) = 0;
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
    // At most the memory the tree's document takes once exported
    // (currentMapping), and an item list of the selection
    // (selectedItems): what commands that make them are sized by. A window
    // without widgets takes nothing worth the question.
    virtual uint64_t memoryForDocument() { return 0; }
    virtual uint64_t memoryForSelection() { return 0; }
    // The highest sysvar id the tree's document uses (0 for none): the
    // size of the renumbering table.
    virtual int highestSysVarIdInTree() { return 0; }
    // Whether the tree's document has the stored document's body maps,
    // each equal (isListUnchanged of the export), and whether it maps no
    // body at all; the window with widgets tells without making the export.
    virtual bool isTreeUnchanged() { return isListUnchanged(currentMapping()); }
    virtual bool isTreeEmpty() { return currentMapping() == ZaMapping(); }

    // --- The logic
    // Runs work, the part of the command that takes memory, as refusable
    // work (ZtRunRefusingMemory); when memory ran out, undo has put back
    // what work changed, the refusal is shown (showErrors) and the result
    // is false: the command goes no further.
    bool runCommand(const char* command, const std::function<void()>& work,
                    const std::function<void()>& undo = {});
    // The same for a command that takes at most `need` bytes: refused
    // before it runs when that does not fit (ZtRunRefusingMemory).
    bool runCommand(const char* command, uint64_t need, const std::function<void()>& work,
                    const std::function<void()>& undo = {});
    // The kind of the items; an item of no known kind is a broken
    // invariant ("Unknown list item type." and abort).
    static int classifySelection(const ZtDArray<ListItem*>& items);
    // Hides the panels and shows the one the selection calls for (a
    // command of its own, "selecting rows": memory that runs out for the
    // selection's items leaves the panels hidden).
    void updatePanelForSelection();
    void showSimpleTransform(bool multiple, ListItem* item);
    // Against currentDirectory.
    ZtStr absolutePath(const ZtStr& path);
    // The stored document becomes a copy of mapping, with the path (null
    // for none) made absolute; the tree is rebuilt from it. The tree is
    // made first, as the command's refusable work: memory that runs out
    // for it leaves the tree and the stored document as they were, the
    // reason on state (false).
    bool setMapping(const ZaMapping& mapping, const ZtStr& path,
                    const char* command = "File > New DOF",
                    ZtErrorState& state = ZtGlobalErrorState);
    // The same, the document taken out of mapping instead of copied
    // (mapping is left holding the stored document that was replaced, or
    // its own when refused).
    bool takeMapping(ZaMapping& mapping, const ZtStr& path, const char* command,
                     ZtErrorState& state);
    // The same after a save: the tree stays.
    void setSavedMapping(const ZaMapping& mapping, const ZtStr& path);
    // The same, the document taken out of mapping instead of copied: a
    // save that made the document has nothing left to refuse.
    void takeSavedMapping(ZaMapping& mapping, const ZtStr& path);
    bool setModelBodies(const ZtArray<ZaBodyObj*>& bodies, const ZtStr& path);
    // The tree's document to the view, when the view is shown.
    void pushMappingToView();
    // The ids in use (1 and above) of the live document, ascending, as
    // renumberSysVarIds gives them out: id k becomes table[k-1] (the table
    // reaches the highest id); false when no id moves.
    static bool renumberTable(const ZaMapping& live, ZtDArray<int>& table);
    // The live document has the stored one's body maps, equal body by
    // body; nothing else is compared.
    bool isListUnchanged(const ZaMapping& live) const;
    // The ids in use (1 and above) become 1, 2, ... in ascending order.
    void renumberSysVarIds();
    // "Renumber all SysVar Ids?" first.
    void askRenumberSysVarIds();
    // Shows or hides the view as the view toggle says; false when memory
    // ran out for the document the view would take (the view stays
    // hidden).
    bool viewToggleChanged();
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
