// ZwHList2: the hierarchical list, a tree of ZwHListItems shown as the rows
// of a tree grid (ZwTreeGrid) inside a Motif form. Around the rows it can
// show a title line with "U" (deselect all) and "S" (select by pattern)
// buttons, a child area for the owner, and lines of command buttons with a
// pair of arrow buttons that move the selected item among its siblings; the
// user can drag an item with the middle button to a new place, which the
// owner's drop callback carries out. The editor's DOF tree is one.
//
// The row model: every item below the current root (the built-in root
// unless setRoot chose another) has exactly one row, in depth-first
// pre-order, whether or not its ancestors are expanded; the rows of a
// collapsed subtree are hidden, never deleted. The list keeps a row vector
// (entry i is the item of row i) equal to that pre-order after every
// operation below; the owner changes a shown tree only through them. An
// item that must have a row and has none is a broken invariant: the
// operation prints its message ("cannot find closure." and the like) and
// aborts. Row operations work before create too (the rows are then data).
//
// Notification: a selection changed by the user, or by one of the
// selection operations below with notify true, refreshes the button
// sensitivities and calls selectionChangedCallback once.
//
// Lifecycle: construct, set the options and callbacks, add buttons, create,
// fill (appendItem and friends, or link items and rebuild), manage. The list
// owns its items (the destructor deletes them) and its widgets: the
// destructor destroys them when a parent has not done so first; a parent's
// destruction makes the list forget them.
//
// Where the parts live: ZwHList2.cpp holds creation, the rows, the item
// tree, scrolling, the selection and the grid's callbacks;
// ZwHList2Buttons.cpp the buttons (the lines under the rows, the arrow
// pair, "U" and "S"); ZwHList2Drag.cpp dragging with the middle button and
// its drop marker.
#pragma once

#include "widgets/ZwArrowButtons.h"
#include "widgets/ZwButtonRow.h"
#include "widgets/ZwHListItem.h"
#include "widgets/ZwTreeGrid.h"

#include "base/ZtArray.h"
#include "base/ZtList.h"
#include "base/ZtStr.h"
#include "base/ZtStrMatcher.h"

#include <X11/Intrinsic.h>

#include <memory>
#include <vector>

class ZwArgList;
class ZwPatternDialog;

class ZwHList2 {
public:
    // -----------------------------------------------------------------------
    // [SECTION] Callback types (each called with the list and its user data)

    using ListCallback = void (*)(ZwHList2* list, void* data);
    using ItemCallback = void (*)(ZwHList2* list, ZwHListItem* item, void* data);
    using DragStartCheck = bool (*)(ZwHList2* list, ZwHListItem* item, void* data);
    // A drop place is a parent and the 0-based index the dragged item is to
    // have among its children.
    using DropCheck = bool (*)(ZwHList2* list, ZwHListItem* dragged, ZwHListItem* parent, int index,
                               void* data);
    using DropCallback = void (*)(ZwHList2* list, ZwHListItem* dragged, ZwHListItem* parent,
                                  int index, void* data);
    using SensitivityCheck = bool (*)(ZwHList2* list, void* data);
    // Direction 0 is up (towards the first sibling), 1 down.
    using MoveCallback = void (*)(ZwHList2* list, void* data, int direction);
    using MayMoveCheck = bool (*)(ZwHList2* list, void* data, int direction);
    // 0: up only, 1: down only, 2: both, 3: neither (the pair insensitive);
    // anything else leaves the arrows as they are.
    using MoveState = int (*)(ZwHList2* list, void* data);

    ZwHList2();
    ~ZwHList2();
    ZwHList2(const ZwHList2&) = delete;
    ZwHList2& operator=(const ZwHList2&) = delete;

    // -----------------------------------------------------------------------
    // [SECTION] Options, set before create

    ZtStr title;              // null: no title label
    ZtStr headings;           // passed on as the grid's "simpleHeadings"; null: none
    int columns = -1;         // passed on as "columns"; -1: not set
    int visibleRowCount = 0;  // rows in view; 0: the grid's default
    float innerLeftOffset = 15, innerRightOffset = 15;  // the inner form in the outer one
    float innerTopOffset = 10, innerBottomOffset = 15;
    bool outerShadow = true;           // the outer form takes the library's shadow thickness
    int childAreaGap = 10;             // between the rows and the child area
    bool selectionButtons = false;     // the title line's button form; needed by the two below
    bool patternButton = false;        // "S": the select-by-pattern dialog
    bool unselectButton = false;       // "U": deselect all
    bool ancestorHighlight = false;    // paint the ancestors of selected rows "dark gray"
    bool listSizePolicy = false;       // passed on as "listSizePolicy" 1
    bool withChildArea = false;        // a form "childArea" under the rows for the owner
    unsigned char topLevelOffset = 1;  // the level of a top-level row
    // Button geometry (pixels).
    short lineGap = 5;   // a line of buttons below the previous one
    short listGap = 10;  // between the rows (or child area) and the buttons
    short buttonMarginWidth = 10;
    short buttonMarginHeight = 5;

    // 0 single row, 1 browse row (the default), 2 multiple rows; any other
    // kind prints "Invalid selection policy." and aborts.
    void setSelectionPolicy(int kind);
    int selectionPolicy() const { return policy_; }
    void setSelectionChangedCallback(ListCallback function, void* data);
    // Shown at once when the title label exists.
    void setTitle(const char* text);

    // Callbacks; null: none.
    ListCallback selectionChangedCallback = nullptr;
    void* selectionChangedData = nullptr;
    // A double click or Return on a row: the default buttons are pressed,
    // then this is called when exactly one row is selected and its item is
    // a leaf.
    ListCallback activateCallback = nullptr;
    void* activateData = nullptr;
    // The user expanded or collapsed the item (with Control: its whole
    // subtree).
    ItemCallback expandCallback = nullptr;
    void* expandData = nullptr;
    ItemCallback collapseCallback = nullptr;
    void* collapseData = nullptr;
    // Dragging with the middle button is on when create finds any of these.
    DragStartCheck dragStartCheck = nullptr;
    void* dragStartData = nullptr;
    DropCheck dropCheck = nullptr;
    void* dropCheckData = nullptr;
    DropCallback dropCallback = nullptr;
    void* dropData = nullptr;

    // -----------------------------------------------------------------------
    // [SECTION] Buttons under the rows, registered before create

    // A button of kind 1 (sensitive only while a row is selected) when
    // needsSelection, else of kind 0 (always as it is). A default-action
    // button is also pressed by a double click on a row.
    void addButton(const char* label, ListCallback callback, void* data, bool needsSelection,
                   bool defaultAction);
    // A button of kind 2: sensitive exactly when the check says so
    // (insensitive without a check).
    void addButton(const char* label, ListCallback callback, SensitivityCheck sensitivity,
                   void* data, bool defaultAction);
    // Takes a button's place in the line and is never shown.
    void addSpacer();
    // The next button starts a new line.
    void addLineBreak();
    // The arrow pair at this place in the lines: it moves the selected item
    // up or down among its siblings (moveSelected). Each callback may be null.
    void setMoveButtons(const char* label, MoveCallback moved, void* movedData,
                        MayMoveCheck mayMove, void* mayMoveData, MoveState state, void* stateData,
                        MoveCallback customMove, void* customMoveData);
    // Sets the sensitivity of the buttons of kinds 1 and 2; run by manage,
    // after rows are added or deleted and on every notification.
    void updateButtons();
    // The action of the arrows: swaps the selected item with its next (1)
    // or previous (0) sibling, unless it is the last or first, or the
    // may-move check says no; then the moved callback and the arrows'
    // sensitivity. Nothing without a selection.
    void moveSelected(int direction);

    // -----------------------------------------------------------------------
    // [SECTION] Creation

    // Builds the widgets under parent: the outer form (named name, with the
    // caller's arguments), "innerForm", "titleForm" with "titleLabel" and
    // "selUnselForm" ("unselectBtn", "patternBtn"), "childArea", "btnForm"
    // with "button<i>" and "moveButton", and the tree grid named name.
    // Returns the outer form, unmanaged.
    Widget create(Widget parent, const char* name, const ZwArgList& args);
    Widget create(Widget parent, const char* name);
    // Refreshes the buttons, then manages the outer form.
    void manage();
    void unmanage();

    // The outer form (the list's top widget), null before create.
    Widget widget() const { return outerForm_; }
    Widget childArea() const { return childArea_; }
    Widget titleLabel() const { return titleLabel_; }
    Widget buttonForm() const { return buttonForm_; }
    ZwTreeGrid* treeGrid() const { return tree_.get(); }
    ZwPatternDialog* patternDialog() const { return patternDialog_.get(); }
    ZwArrowButtons* moveButtons() { return &moveButtons_; }

    // -----------------------------------------------------------------------
    // [SECTION] The item tree

    ZwHListItem* root() const { return root_; }
    // The item becomes the parent's last child (a null parent: the current
    // root); the rows of its subtree go after the rows of the parent's.
    void appendItem(ZwHListItem* parent, ZwHListItem* item);
    void appendTopItem(ZwHListItem* item);
    // The same as appendChildren of the root.
    void appendTopItems(const ZtList<ZwHListItem*>& items);
    void appendTopItems(const ZtArray<ZwHListItem*>& items);
    // All become the parent's last children, in order, with one insertion
    // of rows.
    void appendChildren(ZwHListItem* parent, const ZtList<ZwHListItem*>& items);
    // The item becomes the child at index (a null parent: the current
    // root); index == the child count appends; a larger one is a broken
    // invariant.
    void insertItem(ZwHListItem* parent, int index, ZwHListItem* item);
    void insertFirst(ZwHListItem* parent, ZwHListItem* item) { insertItem(parent, 0, item); }
    // Unlinks the item from the parent (null: the current root) and deletes
    // the rows of the item and its subtree. The item and its subtree stay
    // linked to each other, are not deleted and belong to the caller again.
    void removeItem(ZwHListItem* parent, ZwHListItem* item);
    // removeItem of each item from its own parent, in one walk over each
    // parent's children and one deletion of rows, however many items: the
    // rows and child lists left are those that removing them one by one
    // leaves. An item may be inside another's subtree or given twice.
    void removeItems(const std::vector<ZwHListItem*>& items);
    void removeChildren(ZwHListItem* item);
    void removeTopItem(ZwHListItem* item);
    void removeTopItems(const ZtList<ZwHListItem*>& items);
    void removeTopItems(const ZtArray<ZwHListItem*>& items);
    // Refreshes the item's row (text, pixmap, expand control, expanded)
    // from the item; sets nothing when nothing differs.
    void updateItem(ZwHListItem* item);
    // Deletes every row and builds them all again from the item tree.
    void rebuild();
    // Makes the item the current root: the built-in root's child list is
    // emptied (the items stay, the caller's again) and the rows are built
    // again from the item's subtree. resetRoot makes the built-in root
    // current again without rebuilding.
    void setRoot(ZwHListItem* item);
    void resetRoot();
    // The next sibling for direction 1, the previous one for any other;
    // null past either end.
    ZwHListItem* sibling(ZwHListItem* item, int direction) const;
    // Every item below the current root names its parent correctly.
    bool checkTree() const;

    // -----------------------------------------------------------------------
    // [SECTION] Rows and scrolling

    // Widens [first, last] (each -1 for empty) to hold the rows of the item
    // and its whole subtree.
    void getPosRange(int* first, int* last, ZwHListItem* item);
    bool hasRow(ZwHListItem* item) { return rowOfItem(item) >= 0; }
    // Shown and in view.
    bool isRowVisible(ZwHListItem* item);
    // Expands every collapsed ancestor (flag and row) up to the current
    // root when the item's row is not in view.
    void showItem(ZwHListItem* item);
    // showItem, then the row at the item's row plus offset becomes the top
    // row and the item's row gets the focus.
    void scrollToItem(ZwHListItem* item, int offset);
    void scrollToPosition(int row);
    int scrollRow() const;
    ZwHListItem* topItem();
    int visibleRows() const;
    // The item of the row under the point of the rows' window
    // (treeGrid()->rowWindow()), or null.
    ZwHListItem* itemAt(int x, int y);
    int rowCount() const;
    void freezeLayout();
    void thawLayout();
    // The row vector: the item of a row (null out of range) and the row of
    // an item (-1 when it has none).
    ZwHListItem* itemOfRow(int row) const;
    int rowOfItem(ZwHListItem* item);

    // -----------------------------------------------------------------------
    // [SECTION] Selection

    // Selects the item's row (under the multiple-row policy the others stay
    // selected) and gives it the focus; 1.
    int selectItem(ZwHListItem* item, bool notify);
    // Takes the row out of the selection and gives it the focus; 1.
    int deselectItem(ZwHListItem* item, bool notify);
    void deselectAll(bool notify);
    // True when every item had a row (the others are passed over).
    bool selectItems(const ZtArray<ZwHListItem*>& items, bool notify);
    bool selectItems(const ZtList<ZwHListItem*>& items, bool notify);
    // The item of the first selected row; a row must be selected, else
    // "HList selectedItem: unable to find closure." and abort.
    ZwHListItem* selectedItem();
    // The items and the rows of the selection, in row order.
    ZtDArray<ZwHListItem*> selectedItems();
    ZtDArray<int> selectedRows() const;
    // -1 when no row is selected.
    int firstSelectedRow() const;
    int selectedRowCount() const;
    bool hasSelection() const { return selectedRowCount() > 0; }
    bool isSelected(ZwHListItem* item);
    // Shows the item of the first selected row (showItem).
    void showSelection();
    // Appends every item below the current root, in pre-order, whose label
    // matches the pattern regardless of letter case (a file-name pattern
    // when convert).
    void findByPattern(const char* pattern, ZtDArray<ZwHListItem*>& items, bool convert);
    // The pattern for the list's matcher, case-sensitive; false when it
    // does not compile.
    bool setPattern(const char* pattern, bool convert);
    // The pattern dialog's apply action: selects the matches of its
    // pattern, or under the single-row and browse policies steps to the
    // next match after the selected one (wrapping to the first). No match:
    // the selection is cleared (not under the single-row policy) and the
    // bell rings. An invalid pattern shows "Invalid pattern.".
    void selectByPattern();

    // -----------------------------------------------------------------------
    // [SECTION] Dragging with the middle button

    // The steps of a drag, also callable directly, at a point of the rows'
    // window: a press (selects the item under the point when it is not
    // selected and makes it the dragged item), a motion (finds the drop
    // place and requests its marker) and a release (the drop callback gets
    // the dragged item and the place).
    void dragStart(int x, int y);
    bool dropTarget(int x, int y, ZwHListItem** parent, int* index);
    void drop(int x, int y);
    // kind 0 none, 1 a line at the top of the row, 2 at its bottom, 3 a
    // rectangle around it; drawn by a work procedure when Xt is idle.
    void requestMarker(int kind, int row);
    // Erases the drawn marker at once.
    void clearMarker();
    ZwHListItem* dragItem() const { return dragItem_; }
    int drawnMarkerKind() const { return drawn_.kind; }
    int drawnMarkerRow() const { return drawn_.row; }

private:
    // One button under the rows.
    struct ButtonRecord {
        int kind = 0;  // 0 always as it is, 1 needs a selection, 2 by its check
        ZwHList2* owner = nullptr;
        Widget widget = nullptr;  // null until created and after its destruction
        ZtStr label;
        ListCallback callback = nullptr;
        void* data = nullptr;
        bool defaultAction = false;  // also pressed by a double click on a row
        bool spacer = false;         // keeps its place, never shown
        SensitivityCheck sensitivity = nullptr;
    };
    struct RowBatch;
    // Where a marker was drawn, so that it is erased exactly there.
    struct MarkerShape {
        int kind = 0;
        int row = -1;
        int top = 0, height = 0;  // of the row's rectangle
        int width = 0;            // of the rows' window
        int shadow = 0;
    };

    // Rows
    int requireRow(ZwHListItem* item, const char* message);
    int levelOf(ZwHListItem* item);
    int positionAfterSubtree(ZwHListItem* item);
    int insertPosition(ZwHListItem* parent, int index);
    void collect(ZwHListItem* item, int level, RowBatch& batch);
    void addRowsAt(int position, RowBatch& batch, bool refreshButtons);
    // The items become the parent's last children with one insertion of rows.
    void appendAll(ZwHListItem* parent, const std::vector<ZwHListItem*>& items);
    void deleteRowRange(int first, int last);
    // The rows of the spans (ascending and apart) go in one pass.
    void deleteRowSpans(const std::vector<ZwRowSpan>& spans);
    void setRowItems(int from);
    void checkParent(ZwHListItem* parent);
    // Selection
    void notify();
    void highlightAncestors();
    void expandDescendants(ZwHListItem* item, bool expand);
    void swapSiblings(ZwHListItem* a, ZwHListItem* b);
    void refreshMoveButtons();
    // Widgets
    void createButtons();
    void createMoveButtons(Widget above);
    void disconnectButtons();
    void connectTree();
    void disconnect();
    void forgetWidgets();
    // Marker
    bool markerShape(int kind, int row, MarkerShape* shape) const;
    void drawMarker(const MarkerShape& shape) const;
    bool dropAfter(ZwHListItem* item, ZwHListItem** parent, int* index);

    static void gridSelected(ZwTreeGrid*, void* self, const ZwTreeGrid::CallbackInfo&);
    static void gridSelectionChanged(ZwTreeGrid*, void* self, const ZwTreeGrid::CallbackInfo&);
    static void gridActivated(ZwTreeGrid*, void* self, const ZwTreeGrid::CallbackInfo&);
    static void gridExpanded(ZwTreeGrid*, void* self, const ZwTreeGrid::CallbackInfo& info);
    static void gridDrawing(ZwTreeGrid*, void* self, const ZwTreeGrid::CallbackInfo& info);
    static void dragEvent(Widget, XtPointer self, XEvent* event, Boolean*);
    static Boolean markerWorkProc(XtPointer self);
    static void outerDestroyed(Widget, XtPointer self, XtPointer);
    static void unselectPressed(Widget, XtPointer self, XtPointer);
    static void patternPressed(Widget, XtPointer self, XtPointer);
    static int patternApplied(ZwPatternDialog*, void* self);
    static void buttonActivated(Widget, XtPointer record, XtPointer);
    static void buttonDestroyed(Widget, XtPointer record, XtPointer);
    static void moveUp(ZwArrowButtons*, void* self, void*);
    static void moveDown(ZwArrowButtons*, void* self, void*);

    // Widgets
    Widget outerForm_ = nullptr;
    Widget innerForm_ = nullptr;
    Widget titleForm_ = nullptr;
    Widget titleLabel_ = nullptr;
    Widget selectionButtonsForm_ = nullptr;
    Widget unselectButton_ = nullptr;
    Widget patternButton_ = nullptr;
    Widget childArea_ = nullptr;
    Widget buttonForm_ = nullptr;
    std::unique_ptr<ZwTreeGrid> tree_;
    std::unique_ptr<ZwPatternDialog> patternDialog_;
    ZwArrowButtons moveButtons_;
    ZwButtonRow buttonRow_;
    ZtStrMatcher matcher_;
    Pixel background_ = 0;
    GC xorGC_ = nullptr;
    bool dragHandlers_ = false;

    // Items and rows
    ZwHList2_RootItem builtInRoot_;
    ZwHListItem* root_;
    std::vector<ZwHListItem*> rows_;  // the item of each row
    int policy_ = 1;
    bool selectionHappened_ = false;

    // Buttons
    std::vector<std::unique_ptr<ButtonRecord>> records_;  // null: the move buttons' place
    std::vector<int> lineBreaks_;
    bool moveButtonsWanted_ = false;
    ZtStr moveLabel_;
    MoveCallback moved_ = nullptr;
    void* movedData_ = nullptr;
    MayMoveCheck mayMove_ = nullptr;
    void* mayMoveData_ = nullptr;
    MoveState moveState_ = nullptr;
    void* moveStateData_ = nullptr;
    MoveCallback customMove_ = nullptr;
    void* customMoveData_ = nullptr;

    // Dragging
    int dragState_ = -1;  // 2 while button 2 is down after a press on the rows
    ZwHListItem* dragItem_ = nullptr;
    MarkerShape drawn_;
    int requestedKind_ = 0;
    int requestedRow_ = -1;
    XtWorkProcId markerWorkProc_ = 0;
    bool markerHiddenByDraw_ = false;

    // Cleared by the destructor: code that calls the owner back checks it
    // afterwards, since the owner may have deleted the list.
    std::shared_ptr<bool> alive_;
};
