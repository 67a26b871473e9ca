/*
 * Shows a tree of items as a scrolled list, one grid row for each item in pre-order, with optional
 * title, buttons and child area around it. The item tree, the row vector and the grid must agree:
 * row i of the grid belongs to rows_[i]. An insertion links the item into the tree, collects its
 * subtree into a batch and adds all its rows at once; a removal turns subtrees into row spans and
 * erases them from both sides. Options such as the title and columns are read when the widgets are
 * created, so they belong before create(). User actions come back through the grid's callbacks,
 * which update the items, the ancestor highlight and the buttons before the owner is told.
 */
#include "widgets/ZwHList2.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwColors.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwMessageBox.h"
#include "widgets/ZwPatternDialog.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWidgetUtils.h"
#include "widgets/ZwXmStr.h"

#include "base/ZtFatal.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>

#include <algorithm>
#include <cstdio>

namespace {

// A row's text as one line (a line break drawn as a glyph), cut as the
// server can draw it.
XmString rowString(const ZtStr& label) {
    // A null label becomes an empty row instead of a null pointer. The compound string returned
    // belongs to the caller, who frees it with XmStringFree.
    const ZtStr shown = ZwShownText(label.isNull() ? "" : label.chars());
    return XmStringCreate(const_cast<char*>(shown.chars()),
                          const_cast<char*>(XmFONTLIST_DEFAULT_TAG));
}

}  // namespace

// The rows of one insertion: a definition and the item of each, in
// pre-order, and the compound strings made for them.
struct ZwHList2::RowBatch {
    // The two vectors run in parallel: defs[i] describes the row of items[i]. addRowsAt relies on
    // their equal length and order.
    std::vector<ZwTreeGridRowDef> defs;
    std::vector<ZwHListItem*> items;
    // The strings live as long as the batch, past the grid's addRows call. A batch is passed by
    // reference only, since a copy would free the same strings a second time.
    ~RowBatch() {
        for (ZwTreeGridRowDef& d : defs)
            XmStringFree(d.string);
    }
};

// ---------------------------------------------------------------------------
// Construction and options

ZwHList2::ZwHList2()
    : tree_(std::make_unique<ZwTreeGrid>()),
      patternDialog_(std::make_unique<ZwPatternDialog>()),
      root_(&builtInRoot_),
      alive_(std::make_shared<bool>(true)) {
    tree_->setSelectionPolicy(ZwTreeGridPolicy::BrowseRow);
}

ZwHList2::~ZwHList2() {
    *alive_ = false;
    // The owner's callbacks are cleared before anything is torn down, so no step below can call
    // into an owner that is itself going away.
    selectionChangedCallback = nullptr;
    activateCallback = nullptr;
    expandCallback = collapseCallback = nullptr;
    // When the widgets were destroyed first, outerDestroyed has already set outerForm_ to null and
    // this whole block is skipped.
    if (outerForm_) {
        // Everything that names this object comes off the widgets first: a
        // destruction that Xt defers (inside a callback) calls no one back.
        Widget form = outerForm_;
        XtRemoveCallback(form, XmNdestroyCallback, outerDestroyed, this);
        // disconnect() needs the widget pointers and dragHandlers_, which forgetWidgets() resets,
        // so it must come first. The form is kept in a local variable for the same reason.
        disconnect();
        forgetWidgets();
        patternDialog_.reset();
        tree_.reset();
        XtDestroyWidget(form);
    }
    // Only the children of the built-in root are deleted. A tree handed over through setRoot is
    // not touched here and stays with its owner.
    builtInRoot_.deleteChildren();
}

void ZwHList2::setSelectionPolicy(int kind) {
    // The order is the meaning of the numeric kind: 0 is single, 1 browse, 2 multiple.
    // selectByPattern tests policy_ against these same numbers, so a reordering here must be
    // followed there.
    static const ZwTreeGridPolicy policies[] = {
        ZwTreeGridPolicy::SingleRow, ZwTreeGridPolicy::BrowseRow, ZwTreeGridPolicy::MultipleRows};
    if (kind < 0 || kind > 2)
        ZtFatal("Invalid selection policy.\n");
    policy_ = kind;
    tree_->setSelectionPolicy(policies[kind]);
}

void ZwHList2::setSelectionChangedCallback(ListCallback function, void* data) {
    selectionChangedCallback = function;
    selectionChangedData = data;
}

// The label widget exists only if there was a title when the list was created. For a list created
// without one, a later call stores the text but shows nothing.
void ZwHList2::setTitle(const char* text) {
    title = text;
    if (titleLabel_)
        ZwSetLabel(titleLabel_, title.chars());
}

// ---------------------------------------------------------------------------
// Creation

Widget ZwHList2::create(Widget parent, const char* name) {
    return create(parent, name, ZwArgList());
}

Widget ZwHList2::create(Widget parent, const char* name, const ZwArgList& args) {
    int shadow = ZwShadowThickness();
    int highlight = ZwHighlightThickness();

    // The caller's arguments are copied and come first; the default shadow is added only when the
    // caller gave none, so an explicit value wins.
    ZwArgList outerArgs(args);
    if (!outerArgs.find(XmNshadowThickness, nullptr) && outerShadow)
        outerArgs.add(XmNshadowThickness, shadow);
    outerForm_ = ZwCreateFromArgList(XmCreateForm, parent, name, outerArgs);
    XtAddCallback(outerForm_, XmNdestroyCallback, outerDestroyed, this);

    ZwArgList innerArgs;
    innerArgs.add(XmNresizePolicy, XmRESIZE_NONE);
    innerArgs.attachFormOffset("L", static_cast<int>(innerLeftOffset));
    innerArgs.attachFormOffset("R", static_cast<int>(innerRightOffset));
    innerArgs.attachFormOffset("T", static_cast<int>(innerTopOffset));
    innerArgs.attachFormOffset("B", static_cast<int>(innerBottomOffset));
    innerForm_ = ZwCreateFromArgList(XmCreateForm, outerForm_, "innerForm", innerArgs);

    // The title form is also the parent of the selection buttons, so it is needed even when there
    // is no title text.
    if (!title.isNull() || selectionButtons) {
        ZwArgList titleArgs;
        titleArgs.attachForm("LRT");
        titleForm_ = ZwCreateFromArgList(XmCreateForm, innerForm_, "titleForm", titleArgs);
    }
    if (selectionButtons) {
        ZwArgList formArgs;
        formArgs.attachForm("RTB");
        selectionButtonsForm_ =
            ZwCreateFromArgList(XmCreateForm, titleForm_, "selUnselForm", formArgs);
        if (unselectButton) {
            ZwArgList u;
            u.add(XmNlabelString, u.addXmString("U"));
            u.add(XmNmarginWidth, 5);
            u.add(XmNmarginHeight, 0);
            u.add(XmNshadowThickness, shadow);
            u.add(XmNhighlightThickness, highlight);
            u.attachForm("RTB");
            unselectButton_ = ZwCreateManagedFromArgList(XmCreatePushButton, selectionButtonsForm_,
                                                         "unselectBtn", u);
            XtAddCallback(unselectButton_, XmNactivateCallback, unselectPressed, this);
        }
        if (patternButton) {
            ZwArgList s;
            s.add(XmNlabelString, s.addXmString("S"));
            s.add(XmNmarginWidth, 5);
            s.add(XmNmarginHeight, 0);
            s.add(XmNshadowThickness, shadow);
            s.add(XmNhighlightThickness, highlight);
            s.attachForm("B");
            // With both buttons, this one sits to the left of the unselect button and takes the
            // full height; alone, it is attached to the right edge itself.
            if (unselectButton_) {
                s.attachWidget("R", unselectButton_);
                s.attachForm("T");
            } else {
                s.attachForm("R");
            }
            patternButton_ = ZwCreateManagedFromArgList(XmCreatePushButton, selectionButtonsForm_,
                                                        "patternBtn", s);
            XtAddCallback(patternButton_, XmNactivateCallback, patternPressed, this);
            // The dialog reports back through applyCallback with this object as its hook data;
            // both are set before the dialog is created.
            patternDialog_->setDialogStyle(0);
            patternDialog_->applyCallback = patternApplied;
            patternDialog_->hookData = this;
            patternDialog_->create(selectionButtonsForm_, "patternDialog");
        }
        XtManageChild(selectionButtonsForm_);
    }
    // The label comes after the selection buttons because its right edge is attached to their
    // form, which has to exist by then.
    if (titleForm_) {
        if (!title.isNull()) {
            ZwArgList l;
            l.add(XmNlabelString, l.addXmString(title.chars()));
            l.add(XmNrecomputeSize, False);
            l.add(XmNalignment, XmALIGNMENT_BEGINNING);
            l.attachForm("LTB");
            if (selectionButtonsForm_)
                l.attachWidget("R", selectionButtonsForm_);
            else
                l.attachForm("R");
            titleLabel_ = ZwCreateManagedFromArgList(XmCreateLabel, titleForm_, "titleLabel", l);
        }
        XtManageChild(titleForm_);
    }

    // The button area and then the child area are made before the grid, because the bottom of the
    // grid is attached to whichever of them exists.
    if (!records_.empty() || moveButtonsWanted_)
        createButtons();

    if (withChildArea) {
        ZwArgList c;
        c.add(XmNresizePolicy, XmRESIZE_NONE);
        c.attachForm("LR");
        if (buttonForm_)
            c.attachWidgetOffset("B", buttonForm_, listGap);
        else
            c.attachForm("B");
        childArea_ = ZwCreateManagedFromArgList(XmCreateForm, innerForm_, "childArea", c);
    }

    ZwArgList t;
    // A negative column count means not set, and the grid keeps its own default.
    if (columns >= 0) {
        t.add("columns", columns);
        t.add("visibleColumns", columns);
    }
    if (!headings.isNull()) {
        t.add("simpleHeadings", headings.chars());
        t.add("headingRows", 1);
    }
    if (listSizePolicy)
        t.add("listSizePolicy", 1);
    t.add("resizePolicy", 0);
    t.add("visualPolicy", 1);
    t.add("scrollingPolicy", 0);
    t.attachForm("LR");
    if (titleForm_)
        t.attachWidgetOffset("T", titleForm_, 5);
    else
        t.attachFormOffset("T", 0);
    // From the bottom up the order is buttons, child area, grid. The grid stands on the nearest
    // one present, or on the form when there is neither.
    if (childArea_)
        t.attachWidgetOffset("B", childArea_, childAreaGap);
    else if (buttonForm_)
        t.attachWidgetOffset("B", buttonForm_, listGap);
    else
        t.attachForm("B");
    if (visibleRowCount > 0)
        t.add("visibleRows", visibleRowCount);
    // The policy is read back from the grid object, where the constructor or setSelectionPolicy
    // left it before there was a widget, so the creation arguments agree with it.
    t.add("selectionPolicy", static_cast<int>(tree_->selectionPolicy()));
    t.add("useTextWidget", False);
    t.add("autoSelect", False);
    t.add(XmNshadowThickness, shadow);
    tree_->create(innerForm_, name, t.args(), static_cast<Cardinal>(t.count()));
    XtVaSetValues(tree_->horizontalScrollBar(), XmNshadowThickness, shadow, XmNhighlightThickness,
                  highlight, nullptr);
    XtVaSetValues(tree_->verticalScrollBar(), XmNshadowThickness, shadow, nullptr);
    if (ZwCompactLists()) {
        XtVaSetValues(tree_->horizontalScrollBar(), XmNheight, 15, nullptr);
        XtVaSetValues(tree_->verticalScrollBar(), XmNwidth, 15, nullptr);
    }
    tree_->manage();
    connectTree();
    // The rows take the keyboard focus when the focus comes into the list
    // (when its shell opens, for one), not the first button.
    XtVaSetValues(tree_->widget(), XmNinitialFocus, tree_->rowWindow(), nullptr);
    XtVaSetValues(innerForm_, XmNinitialFocus, tree_->widget(), nullptr);
    if (!args.find(XmNinitialFocus, nullptr))
        XtVaSetValues(outerForm_, XmNinitialFocus, innerForm_, nullptr);

    // Only the inner form is managed here. The outer form is left to manage(), so the caller
    // decides when the list appears.
    XtManageChild(innerForm_);
    Pixel foreground = 0;
    XtVaGetValues(outerForm_, XmNbackground, &background_, XmNforeground, &foreground, nullptr);
    XGCValues values;
    // Drawing the same shape twice with xor restores the screen, so a marker can be erased without
    // a redraw. The drawing pixel is foreground ^ background, which gives the foreground colour
    // over plain background: with background 0xF0 and foreground 0x0F it is 0xFF, and 0xF0 ^ 0xFF
    // is 0x0F. IncludeInferiors lets the drawing cross child windows, which would otherwise clip
    // it.
    values.function = GXxor;
    values.plane_mask = AllPlanes;
    values.foreground = foreground ^ background_;
    values.background = background_;
    values.line_width = 1;
    values.subwindow_mode = IncludeInferiors;
    values.graphics_exposures = False;
    // XtGetGC hands out a shared, read-only context: it must not be changed, and it goes back with
    // XtReleaseGC, as forgetWidgets() does.
    xorGC_ = XtGetGC(outerForm_,
                     GCFunction | GCPlaneMask | GCForeground | GCBackground | GCLineWidth |
                         GCSubwindowMode | GCGraphicsExposures,
                     &values);
    return outerForm_;
}

// Selecting and deselecting share one handler that only notes that something happened; expanding
// and collapsing share another that tells them apart by the reason given.
void ZwHList2::connectTree() {
    ZwTreeGrid& t = *tree_;
    t.selectCallback = {gridSelected, this};
    t.deselectCallback = {gridSelected, this};
    t.selectionChangedCallback = {gridSelectionChanged, this};
    t.activateCallback = {gridActivated, this};
    t.expandCallback = {gridExpanded, this};
    t.collapseCallback = {gridExpanded, this};
    t.drawCallback = {gridDrawing, this};
    // The mouse handlers go in only if a drag or drop hook is set by now; a hook set later does
    // not add them here. dragHandlers_ remembers it, so that disconnect() takes off just what was
    // added.
    if (dragStartCheck || dropCheck || dropCallback) {
        XtAddEventHandler(t.rowWindow(), ButtonPressMask | ButtonReleaseMask | Button2MotionMask,
                          False, dragEvent, this);
        dragHandlers_ = true;
    }
}

// Takes off every callback and handler of this object that its widgets
// still hold.
void ZwHList2::disconnect() {
    if (tree_) {
        if (dragHandlers_ && tree_->rowWindow())
            XtRemoveEventHandler(tree_->rowWindow(),
                                 ButtonPressMask | ButtonReleaseMask | Button2MotionMask, False,
                                 dragEvent, this);
        tree_->selectCallback = tree_->deselectCallback = tree_->selectionChangedCallback = {};
        tree_->activateCallback = tree_->expandCallback = tree_->collapseCallback = {};
        tree_->drawCallback = {};
    }
    dragHandlers_ = false;
    if (unselectButton_)
        XtRemoveCallback(unselectButton_, XmNactivateCallback, unselectPressed, this);
    if (patternButton_)
        XtRemoveCallback(patternButton_, XmNactivateCallback, patternPressed, this);
    disconnectButtons();
}

// The widgets are going: what belongs to them goes too.
void ZwHList2::forgetWidgets() {
    // A pending work procedure would run later with widgets that are gone, so it is cancelled
    // along with them.
    if (markerWorkProc_)
        XtRemoveWorkProc(markerWorkProc_);
    markerWorkProc_ = 0;
    // The context is released while outerForm_ is still set, because XtReleaseGC needs the widget
    // to find the display. The pointers are cleared only at the end.
    if (xorGC_ && outerForm_)
        XtReleaseGC(outerForm_, xorGC_);
    xorGC_ = nullptr;
    drawn_ = MarkerShape();
    requestedKind_ = 0;
    requestedRow_ = -1;
    dragItem_ = nullptr;
    dragState_ = -1;
    dragHandlers_ = false;
    outerForm_ = innerForm_ = titleForm_ = titleLabel_ = nullptr;
    selectionButtonsForm_ = unselectButton_ = patternButton_ = nullptr;
    childArea_ = buttonForm_ = nullptr;
}

// Runs when the form is destroyed from outside, for example with its parent. Afterwards the object
// itself is still alive, but without widgets, and its destructor then leaves them alone.
void ZwHList2::outerDestroyed(Widget, XtPointer self, XtPointer) {
    static_cast<ZwHList2*>(self)->forgetWidgets();
}

void ZwHList2::manage() {
    updateButtons();
    if (outerForm_)
        XtManageChild(outerForm_);
}

void ZwHList2::unmanage() {
    if (outerForm_)
        XtUnmanageChild(outerForm_);
}

// ---------------------------------------------------------------------------
// Rows

// The row of the item, found through the item's hint when that still holds,
// else by a search of the row vector from the start.
int ZwHList2::rowOfItem(ZwHListItem* item) {
    // The hint is trusted only if the vector still holds this very item at that row, so a stale
    // hint costs a search but never gives a wrong row. A search that succeeds renews the hint. The
    // result is -1 for a null item or one without a row.
    if (!item)
        return -1;
    int hint = item->listRow_;
    if (hint >= 0 && hint < static_cast<int>(rows_.size()) &&
        rows_[static_cast<size_t>(hint)] == item)
        return hint;
    auto found = std::find(rows_.begin(), rows_.end(), item);
    if (found == rows_.end())
        return -1;
    int row = static_cast<int>(found - rows_.begin());
    item->listRow_ = row;
    return row;
}

// Gives null for any row out of range, including the -1 that firstSelectedRow returns when nothing
// is selected, so results can be passed on without a check first.
ZwHListItem* ZwHList2::itemOfRow(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)]
                                                            : nullptr;
}

int ZwHList2::requireRow(ZwHListItem* item, const char* message) {
    int row = rowOfItem(item);
    if (row < 0)
        ZtFatal("%s\n", message);
    return row;
}

// The row's level: the depth below the current root minus one, plus the
// top-level offset.
int ZwHList2::levelOf(ZwHListItem* item) {
    // The item must already be linked below the current root; a walk that runs off the top ends in
    // ZtFatal. With an offset of 0, a top-level item has depth 1 and level 0, and its child has
    // depth 2 and level 1.
    int depth = 0;
    for (ZwHListItem* p = item; p != root_; p = p->parent()) {
        if (!p)
            ZtFatal("cannot find closure.\n");
        ++depth;
    }
    return depth - 1 + topLevelOffset;
}

// A parent given to an insertion must be the current root or have a row.
void ZwHList2::checkParent(ZwHListItem* parent) {
    if (parent != root_)
        requireRow(parent, "cannot find closure");
}

// The row after the rows of the item's subtree: after its deepest last
// descendant, or after the item itself; 0 for the current root with no
// children.
int ZwHList2::positionAfterSubtree(ZwHListItem* item) {
    // With rows A, A1, A2, B the last descendant of A is A2 at row 2, so the answer is 3, the row
    // where a new last child of A goes. Every last child on the way down counts, whether its
    // parent is expanded or not, because collapsed subtrees have rows too.
    ZwHListItem* last = item;
    while (last->childCount() > 0)
        last = last->lastChild();
    if (last == root_)
        return 0;
    return requireRow(last, "cannot find closure") + 1;
}

// The row of the child at index, where an inserted child's rows go. A child
// without a row (a tree linked apart from the list) takes its place from
// the sibling before it, or from the parent.
int ZwHList2::insertPosition(ZwHListItem* parent, int index) {
    // Must be called before the new child is linked: child(index) has to be the sibling that will
    // be pushed down, not the newcomer, which has no row yet.
    int row = rowOfItem(parent->child(index));
    if (row >= 0)
        return row;
    if (index > 0)
        return positionAfterSubtree(parent->child(index - 1));
    return parent == root_ ? 0 : requireRow(parent, "cannot find closure.") + 1;
}

void ZwHList2::collect(ZwHListItem* top, int level, RowBatch& batch) {
    top->walkSubtree(
        [&](ZwHListItem* item) {
            ZwTreeGridRowDef d;
            // The level rises as the walk enters an item and falls in the second function as it
            // leaves. Starting at 0, the top item gets 0 and its children each get 1, because a
            // child's own subtree has brought the level back to 1 before its sibling is reached.
            d.level = level++;
            d.expands = !item->leaf;
            d.isExpanded = !item->leaf && item->isExpanded();
            d.pixmap = item->pixmap();
            d.mask = item->mask();
            d.string = rowString(item->label());
            batch.defs.push_back(d);
            batch.items.push_back(item);
            // The walk goes into collapsed items as well. Each descendant gets a row at once, and
            // the expanded flag in the definitions tells the grid which ones to show.
            return ZtWalkStep::Into;
        },
        [&](ZwHListItem*) { --level; });
}

// The rows of the batch go in at position, in one call to the grid and one
// insertion into the row vector.
void ZwHList2::addRowsAt(int position, RowBatch& batch, bool refreshButtons) {
    if (batch.items.empty())
        return;
    // Rows added while a drop marker is up would move it from its row.
    clearMarker();
    // A position outside the list is pulled to its nearest end, so the grid and the vector insert
    // at the same valid place. Everything from there on, new rows and shifted ones alike, then
    // gets fresh hints.
    position = std::clamp(position, 0, static_cast<int>(rows_.size()));
    tree_->addRows(position, batch.defs.data(), static_cast<int>(batch.defs.size()));
    rows_.insert(rows_.begin() + position, batch.items.begin(), batch.items.end());
    setRowItems(position);
    if (refreshButtons)
        updateButtons();
}

// The rows from `from` on have moved: their items learn their new rows.
void ZwHList2::setRowItems(int from) {
    for (size_t i = static_cast<size_t>(from); i < rows_.size(); ++i)
        rows_[i]->listRow_ = static_cast<int>(i);
}

void ZwHList2::deleteRowRange(int first, int last) {
    // The range -1..-1, which getPosRange leaves untouched when no row was found, falls out here,
    // so callers need not test for it.
    if (first < 0 || last < first)
        return;
    deleteRowSpans({{first, last - first + 1}});
}

// The spans must be in ascending order and must not overlap: the hints are renewed from the start
// of the first span only, which has to be the lowest row changed.
void ZwHList2::deleteRowSpans(const std::vector<ZwRowSpan>& spans) {
    if (spans.empty())
        return;
    clearMarker();
    bool selectionLost = false;
    // The function for each leaving row asks the grid about the selection by row number, so it has
    // to run before the grid deletes its rows. The mark is reset because highlightAncestors clears
    // only items that still have rows, and an old mark would stop its walk if the item came back.
    ZwEraseSpans(rows_, spans, [&](int row) {
        ZwHListItem* item = rows_[static_cast<size_t>(row)];
        if (item == dragItem_)
            dragItem_ = nullptr;
        item->listRow_ = -1;
        item->marked_ = false;
        selectionLost |= tree_->isRowSelected(row);
    });
    tree_->deleteRows(spans);
    setRowItems(spans.front().first);
    updateButtons();
    // The ancestors of a selected row that went keep no highlight.
    if (selectionLost)
        highlightAncestors();
}

// Widens the range passed in instead of starting a new one; -1 means that end is not set yet. With
// 3..4 given and an item at row 5 whose child is at row 6, the result is 3..6. That lets
// removeChildren gather several subtrees into one range. An item or descendant without a row ends
// in ZtFatal.
void ZwHList2::getPosRange(int* first, int* last, ZwHListItem* item) {
    int row = rowOfItem(item);
    if (row < 0)
        ZtFatal("HList getPosRange: unable to find closure\n");
    if (*first < 0 || row < *first)
        *first = row;
    if (*last < 0 || row > *last)
        *last = row;
    item->walkSubtree([&](ZwHListItem* each) {
        if (each == item)
            return ZtWalkStep::Into;
        const int at = rowOfItem(each);
        if (at < 0)
            ZtFatal("HList getPosRange: unable to find closure\n");
        *first = std::min(*first, at);
        *last = std::max(*last, at);
        return ZtWalkStep::Into;
    });
}

// ---------------------------------------------------------------------------
// The item tree

void ZwHList2::appendItem(ZwHListItem* parent, ZwHListItem* item) {
    if (!parent)
        parent = root_;
    checkParent(parent);
    // The position is taken before the item is linked. Afterwards the search for the last
    // descendant would end in the new subtree, which has no rows yet. The level, in contrast,
    // needs the link, so it comes after.
    int position = positionAfterSubtree(parent);
    parent->addChild(item);
    RowBatch batch;
    collect(item, levelOf(item), batch);
    addRowsAt(position, batch, true);
}

void ZwHList2::appendTopItem(ZwHListItem* item) { appendItem(root_, item); }

void ZwHList2::appendTopItems(const ZtList<ZwHListItem*>& items) { appendChildren(root_, items); }

void ZwHList2::appendTopItems(const ZtArray<ZwHListItem*>& items) {
    appendAll(root_, std::vector<ZwHListItem*>(items.items, items.items + items.count));
}

void ZwHList2::appendChildren(ZwHListItem* parent, const ZtList<ZwHListItem*>& items) {
    std::vector<ZwHListItem*> added;
    for (ZwHListItem* item : items.items())
        added.push_back(item);
    appendAll(parent, added);
}

void ZwHList2::appendAll(ZwHListItem* parent, const std::vector<ZwHListItem*>& items) {
    if (!parent)
        parent = root_;
    checkParent(parent);
    int position = positionAfterSubtree(parent);
    RowBatch batch;
    // Sized once from the count of rows: a batch of many rows grown by
    // doubling would touch twice its memory in fresh pages.
    size_t rows = 0;
    for (ZwHListItem* item : items)
        item->walkSubtree([&](ZwHListItem*) {
            ++rows;
            return ZtWalkStep::Into;
        });
    batch.defs.reserve(rows);
    batch.items.reserve(rows);
    // The new items are all siblings, so one level serves them all and is worked out once from the
    // parent. The built-in or given root has no level of its own; its children start at the
    // offset.
    int level = parent == root_ ? topLevelOffset : levelOf(parent) + 1;
    for (ZwHListItem* item : items) {
        parent->addChild(item);
        collect(item, level, batch);
    }
    addRowsAt(position, batch, true);
}

void ZwHList2::insertItem(ZwHListItem* parent, int index, ZwHListItem* item) {
    if (!parent)
        parent = root_;
    int n = parent->childCount();
    if (index < 0 || index > n)
        ZtFatal("ZwHList2::insertItem: index %d outside 0..%d\n", index, n);
    // An insertion at the end has no sibling to push down, so there is no row to look up at that
    // index and appending finds the place instead.
    if (index == n) {
        appendItem(parent, item);
        return;
    }
    checkParent(parent);
    int position = insertPosition(parent, index);
    parent->insertChild(item, index);
    RowBatch batch;
    collect(item, levelOf(item), batch);
    addRowsAt(position, batch, true);
}

void ZwHList2::removeItem(ZwHListItem* parent, ZwHListItem* item) {
    if (!parent)
        parent = root_;
    parent->removeChild(item);
    // An item that never had a row is only unlinked. The row lookup still works after the
    // unlinking, since it goes through the row vector and the item's own children, not through its
    // parent.
    if (rowOfItem(item) < 0)
        return;
    int first = -1, last = -1;
    getPosRange(&first, &last, item);
    deleteRowRange(first, last);
}

void ZwHList2::removeItems(const std::vector<ZwHListItem*>& items) {
    // The rows of each subtree are one block; the blocks, sorted and
    // joined where they touch or overlap, are the spans of one deletion.
    std::vector<std::pair<int, int>> blocks;
    for (ZwHListItem* item : items) {
        if (rowOfItem(item) < 0)
            continue;
        int first = -1, last = -1;
        getPosRange(&first, &last, item);
        blocks.emplace_back(first, last);
    }
    std::sort(blocks.begin(), blocks.end());
    std::vector<ZwRowSpan> spans;
    for (const auto& block : blocks) {
        ZwRowSpan* open = spans.empty() ? nullptr : &spans.back();
        // A block that starts at or before the row after the open span joins it. Blocks 2..4, 3..3
        // and 5..6 give one span: 2..4 opens it with count 3, 3..3 lies inside and changes
        // nothing, and 5 is the row right after it, so the count becomes 6 - 2 + 1 = 5.
        if (open && block.first <= open->first + open->count)
            open->count = std::max(open->count, block.second - open->first + 1);
        else
            spans.push_back({block.first, block.second - block.first + 1});
    }
    // Each parent loses its leaving children in one walk of its child
    // list: removeChild of each would walk the list once per item.
    std::vector<ZwHListItem*> parents;
    for (ZwHListItem* item : items) {
        // The flag marks the items for the single walk of each parent's list and is taken off
        // again below, so it must be clear on every item between calls. Items without rows are
        // unlinked here too.
        item->leaving_ = true;
        if (item->parent())
            parents.push_back(item->parent());
    }
    // Sorting brings equal parents together so that unique can drop the repeats, and each child
    // list is walked once however many of its children leave.
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    for (ZwHListItem* parent : parents)
        parent->removeChildrenIf([](ZwHListItem* child) { return child->leaving_; });
    for (ZwHListItem* item : items)
        item->leaving_ = false;
    deleteRowSpans(spans);
}

// The children's rows are one block (each child's subtree follows the one
// before it), so they go in one row deletion and the child list is emptied
// in one walk: removing them one by one would move the rows below and
// search the child list once per child.
void ZwHList2::removeChildren(ZwHListItem* item) {
    // The rows are looked up before the child list is emptied, because afterwards nothing leads
    // from the item to its former children. Children without rows are left out of the range.
    int first = -1, last = -1;
    for (ZwHListItem* child : item->children().items())
        if (rowOfItem(child) >= 0)
            getPosRange(&first, &last, child);
    item->removeAllChildren();
    deleteRowRange(first, last);
}

void ZwHList2::removeTopItem(ZwHListItem* item) { removeItem(root_, item); }

void ZwHList2::removeTopItems(const ZtList<ZwHListItem*>& items) {
    std::vector<ZwHListItem*> doomed;
    for (ZwHListItem* item : items.items())
        doomed.push_back(item);
    removeItems(doomed);
}

void ZwHList2::removeTopItems(const ZtArray<ZwHListItem*>& items) {
    removeItems(std::vector<ZwHListItem*>(items.items, items.items + items.count));
}

void ZwHList2::updateItem(ZwHListItem* item) {
    int row = requireRow(item, "cannot find closure.");
    ZtStr text = tree_->rowText(row);
    ZtStr label = ZwShownText(item->label().chars());
    bool expands = !item->leaf;
    // A row that already shows the item's state is left alone, which spares the grid the work. The
    // expanded flag is compared only for a row with an expand control, as it shows nothing on a
    // leaf.
    if (text == label.chars() && tree_->rowExpands(row) == expands &&
        (!tree_->rowExpands(row) || tree_->rowIsExpanded(row) == item->isExpanded()) &&
        tree_->rowPixmap(row) == item->pixmap())
        return;
    XmString s = rowString(label);
    tree_->setRowString(row, s);
    XmStringFree(s);
    tree_->setRowPixmap(row, item->pixmap(), item->mask());
    tree_->setRowExpands(row, expands);
    tree_->setRowExpanded(row, item->isExpanded());
}

void ZwHList2::rebuild() {
    clearMarker();
    dragItem_ = nullptr;
    tree_->deleteAllRows();
    // The items of the old rows are not touched: the caller may have taken
    // them back (setRoot). Their row hints go stale, which lookups detect.
    rows_.clear();
    RowBatch batch;
    for (ZwHListItem* child : root_->children().items())
        collect(child, topLevelOffset, batch);
    addRowsAt(0, batch, false);
}

// The list shows the children of the given item, not the item itself. The tree must outlive its
// use here, since root_ is a plain pointer and is not owned.
void ZwHList2::setRoot(ZwHListItem* item) {
    root_ = item;
    builtInRoot_.children().clear();
    rebuild();
}

// Only the pointer changes: the rows on show stay as they were until rebuild() is called.
void ZwHList2::resetRoot() { root_ = &builtInRoot_; }

ZwHListItem* ZwHList2::sibling(ZwHListItem* item, int direction) const {
    ZwHListItem* parent = item->parent();
    if (!parent)
        return nullptr;
    int i = item->index();
    if (i < 0)
        return nullptr;
    return parent->child(direction == 1 ? i + 1 : i - 1);
}

namespace {
// The walk stops at the first child whose parent pointer names another item, and its result then
// says the tree is not sound.
bool parentsCorrect(ZwHListItem* top) {
    return top->walkSubtree([](ZwHListItem* item) {
        for (ZwHListItem* child : item->children().items())
            if (child->parent() != item)
                return ZtWalkStep::Stop;
        return ZtWalkStep::Into;
    });
}
}  // namespace

bool ZwHList2::checkTree() const { return parentsCorrect(root_); }

// ---------------------------------------------------------------------------
// Rows and scrolling

bool ZwHList2::isRowVisible(ZwHListItem* item) {
    int row = rowOfItem(item);
    return row >= 0 && tree_->isRowVisible(row);
}

// Opens each closed ancestor, in the item and in its row, up to the current root. It does not
// scroll; scrollToItem does that once the row can be seen.
void ZwHList2::showItem(ZwHListItem* item) {
    if (isRowVisible(item))
        return;
    for (ZwHListItem* p = item->parent(); p && p != root_; p = p->parent()) {
        if (p->isExpanded())
            continue;
        p->setExpanded(true);
        int row = rowOfItem(p);
        if (row >= 0)
            tree_->setRowExpanded(row, true);
    }
}

void ZwHList2::scrollToItem(ZwHListItem* item, int offset) {
    showItem(item);
    int row = requireRow(item, "cannot find closure.");
    // The offset moves the view, not the focus: for an item at row 10, an offset of -2 asks for
    // row 8 as the scroll row, while the keyboard focus goes to row 10.
    tree_->setScrollRow(row + offset);
    tree_->setFocusRow(row);
}

void ZwHList2::scrollToPosition(int row) {
    ZwHListItem* item = itemOfRow(row);
    if (!item)
        ZtFatal("cannot find item for position.\n");
    scrollToItem(item, 0);
}

int ZwHList2::scrollRow() const { return tree_->scrollRow(); }
ZwHListItem* ZwHList2::topItem() { return itemOfRow(tree_->scrollRow()); }
// Before the widget exists there is nothing to measure, so the configured row count is given.
int ZwHList2::visibleRows() const {
    return tree_->widget() ? tree_->visibleRows() : visibleRowCount;
}
ZwHListItem* ZwHList2::itemAt(int x, int y) { return itemOfRow(tree_->rowAt(x, y)); }
int ZwHList2::rowCount() const { return tree_->rowCount(); }
void ZwHList2::freezeLayout() { tree_->setLayoutFrozen(true); }
void ZwHList2::thawLayout() { tree_->setLayoutFrozen(false); }

// ---------------------------------------------------------------------------
// Selection

void ZwHList2::notify() {
    updateButtons();
    if (selectionChangedCallback)
        selectionChangedCallback(this, selectionChangedData);
}

int ZwHList2::selectItem(ZwHListItem* item, bool notifyOwner) {
    int row = requireRow(item, "cannot find closure.");
    tree_->selectRow(row, notifyOwner);
    tree_->setFocusRow(row);
    highlightAncestors();
    // The grid's own callbacks may have set this flag during the call. Clearing it keeps a
    // following selection-changed callback from telling the owner a second time; the owner is told
    // by notify() below, if at all.
    selectionHappened_ = false;
    if (notifyOwner)
        notify();
    return 1;
}

int ZwHList2::deselectItem(ZwHListItem* item, bool notifyOwner) {
    int row = requireRow(item, "cannot find closure.");
    tree_->deselectRow(row, notifyOwner);
    tree_->setFocusRow(row);
    highlightAncestors();
    selectionHappened_ = false;
    if (notifyOwner)
        notify();
    return 1;
}

void ZwHList2::deselectAll(bool notifyOwner) {
    tree_->deselectAllRows(notifyOwner);
    highlightAncestors();
    selectionHappened_ = false;
    if (notifyOwner)
        notify();
}

// Items without a row are skipped and make the result false, while the others are still selected.
// The owner is told once after the whole set, not once per item.
bool ZwHList2::selectItems(const ZtArray<ZwHListItem*>& items, bool notifyOwner) {
    bool all = true;
    for (int i = 0; i < items.count; ++i) {
        int row = rowOfItem(items.items[i]);
        if (row < 0) {
            all = false;
            continue;
        }
        tree_->selectRow(row, notifyOwner);
        tree_->setFocusRow(row);
    }
    highlightAncestors();
    selectionHappened_ = false;
    if (notifyOwner)
        notify();
    return all;
}

bool ZwHList2::selectItems(const ZtList<ZwHListItem*>& items, bool notifyOwner) {
    ZtDArray<ZwHListItem*> array;
    for (ZwHListItem* item : items.items())
        array.append(item);
    return selectItems(array, notifyOwner);
}

// There must be a selection: with none the row is -1, no item is found and the call ends in
// ZtFatal. Callers here test hasSelection() or the count first.
ZwHListItem* ZwHList2::selectedItem() {
    ZwHListItem* item = itemOfRow(firstSelectedRow());
    if (!item)
        ZtFatal("HList selectedItem: unable to find closure.\n");
    return item;
}

ZtDArray<ZwHListItem*> ZwHList2::selectedItems() {
    ZtDArray<ZwHListItem*> items;
    for (int row : tree_->selectedRows())
        if (ZwHListItem* item = itemOfRow(row))
            items.append(item);
    return items;
}

ZtDArray<int> ZwHList2::selectedRows() const {
    ZtDArray<int> rows;
    for (int row : tree_->selectedRows())
        rows.append(row);
    return rows;
}

int ZwHList2::firstSelectedRow() const {
    std::vector<int> rows = tree_->selectedRows();
    return rows.empty() ? -1 : rows.front();
}

int ZwHList2::selectedRowCount() const { return tree_->selectedRowCount(); }

bool ZwHList2::isSelected(ZwHListItem* item) {
    int row = rowOfItem(item);
    return row >= 0 && tree_->isRowSelected(row);
}

void ZwHList2::showSelection() {
    if (hasSelection())
        showItem(selectedItem());
}

// Every row whose item is marked goes back to the plain background; then
// each selected item and its ancestors up to the current root get the
// highlight. A walk up stops at an item this pass marked already, whose
// ancestors are done.
void ZwHList2::highlightAncestors() {
    if (!ancestorHighlight || !outerForm_)
        return;
    for (size_t row = 0; row < rows_.size(); ++row) {
        ZwHListItem* item = rows_[row];
        if (!item->marked_)
            continue;
        tree_->setRowBackground(static_cast<int>(row), background_);
        item->marked_ = false;
    }
    if (!hasSelection())
        return;
    Pixel gray = ZwStringToPixel(outerForm_, "dark gray");
    for (int selected : tree_->selectedRows()) {
        for (ZwHListItem* p = itemOfRow(selected); p && p != root_; p = p->parent()) {
            // Two selected children of one parent show the saving: the first walk marks the parent
            // and all above it, and the second stops at the parent.
            if (p->marked_)
                break;
            int row = rowOfItem(p);
            if (row < 0)
                continue;
            tree_->setRowBackground(row, gray);
            p->marked_ = true;
        }
    }
}

bool ZwHList2::setPattern(const char* pattern, bool convert) {
    matcher_.setPattern(pattern, convert, false);
    return matcher_.isCompiled();
}

namespace {
void collectMatches(ZwHListItem* top, ZtStrMatcher& matcher, ZtDArray<ZwHListItem*>& items) {
    top->walkSubtree([&](ZwHListItem* item) {
        if (item == top)
            return ZtWalkStep::Into;
        // Labels are compared in upper case, and findByPattern puts the pattern in upper case as
        // well, so matching ignores case. The top item itself is never a match.
        ZtStr label = item->label();
        label.toUpper();
        if (matcher.match(label.chars()))
            items.append(item);
        return ZtWalkStep::Into;
    });
}
}  // namespace

// Matches are added behind whatever the array already holds, in the tree's pre-order.
void ZwHList2::findByPattern(const char* pattern, ZtDArray<ZwHListItem*>& items, bool convert) {
    ZtStr upper(pattern);
    upper.toUpper();
    matcher_.setPattern(upper.chars(), convert, false);
    collectMatches(root_, matcher_, items);
}

void ZwHList2::selectByPattern() {
    ZtStr pattern = patternDialog_->pattern();
    // The pattern is compiled as typed just to find out whether it is valid; findByPattern then
    // compiles its upper-case form for the search itself.
    if (!setPattern(pattern.chars(), true)) {
        ZwShowErrorOk(patternDialog_->dialog, "Invalid pattern.");
        return;
    }
    ZtDArray<ZwHListItem*> matches;
    findByPattern(pattern.chars(), matches, true);
    if (matches.count == 0) {
        // With no match, the bell rings and the selection is dropped, except under the single
        // policy (0), where it stays.
        if (hasSelection() && policy_ != 0)
            deselectAll(true);
        if (outerForm_)
            XBell(XtDisplay(outerForm_), 100);
        return;
    }
    ZwHListItem* target = matches.items[0];
    if (policy_ == 2) {
        if (hasSelection())
            deselectAll(false);
        selectItems(matches, true);
    } else {
        if (hasSelection()) {
            ZwHListItem* current = selectedItem();
            // Applying the same pattern again steps to the next match. With matches A, B, C and B
            // selected, the target becomes C. The loop leaves out the last match, so with C
            // selected, or an item that does not match, the target stays at the first, A.
            for (int i = 0; i + 1 < matches.count; ++i)
                if (matches.items[i] == current) {
                    target = matches.items[i + 1];
                    break;
                }
        }
        selectItem(target, true);
    }
    showSelection();
    // The owner has been told of the selection by now and may have removed the target's row.
    // scrollToItem ends in ZtFatal for an item without one.
    if (rowOfItem(target) >= 0)
        scrollToItem(target, 0);
}

// ---------------------------------------------------------------------------
// The grid's callbacks

void ZwHList2::gridSelected(ZwTreeGrid*, void* self, const ZwTreeGrid::CallbackInfo&) {
    static_cast<ZwHList2*>(self)->selectionHappened_ = true;
}

void ZwHList2::gridSelectionChanged(ZwTreeGrid*, void* self, const ZwTreeGrid::CallbackInfo&) {
    auto* list = static_cast<ZwHList2*>(self);
    // A change report with no select or deselect behind it since the last one is ignored. The flag
    // is cleared before the owner is told, so that a selection made from the owner's callback
    // starts afresh.
    if (!list->selectionHappened_)
        return;
    list->selectionHappened_ = false;
    list->highlightAncestors();
    list->notify();
}

void ZwHList2::gridActivated(ZwTreeGrid*, void* self, const ZwTreeGrid::CallbackInfo& info) {
    auto* list = static_cast<ZwHList2*>(self);
    // This copy keeps the flag itself in existence after the list is gone. A callback may destroy
    // the list, and the destructor sets the flag to false, so it is tested after each call out
    // before the list is touched again.
    std::shared_ptr<bool> alive = list->alive_;
    // Return acts on the row with the keyboard focus: when that row is not
    // selected, it becomes the selection first, as a click on it would.
    if (info.event && info.event->type == KeyPress && !list->tree_->isRowSelected(info.row)) {
        ZwHListItem* item = list->itemOfRow(info.row);
        if (!item)
            return;
        list->deselectAll(false);
        list->selectItem(item, true);
        if (!*alive || list->rowOfItem(item) < 0)
            return;
    }
    // Records may go while their callbacks run: walk a copy.
    std::vector<ButtonRecord*> records;
    for (auto& r : list->records_)
        if (r)
            records.push_back(r.get());
    for (ButtonRecord* r : records) {
        if (!r->defaultAction || !r->widget || !XtIsSensitive(r->widget) || !r->callback)
            continue;
        r->callback(list, r->data);
        if (!*alive)
            return;
    }
    // Activation reaches the owner for exactly one selected leaf. The count is tested first
    // because selectedItem() does not accept an empty selection.
    if (list->activateCallback && list->selectedRowCount() == 1 && list->selectedItem()->leaf)
        list->activateCallback(list, list->activateData);
}

void ZwHList2::gridExpanded(ZwTreeGrid*, void* self, const ZwTreeGrid::CallbackInfo& info) {
    auto* list = static_cast<ZwHList2*>(self);
    // Only a mouse or key press counts. Rows expanded by the program itself, as in showItem, have
    // set their items already and must not call the owner back.
    if (!info.event || (info.event->type != ButtonPress && info.event->type != KeyPress))
        return;
    bool expand = info.reason == ZwTreeGrid::ReasonExpand;
    ZwHListItem* item = list->itemOfRow(info.row);
    if (!item)
        ZtFatal(expand ? "HList expand: unable to find closure.\n"
                       : "HList collapse: unable to find closure.\n");
    // The item, and with Control its descendants, are brought to the new state before the owner's
    // callback, which therefore sees the tree as it now stands.
    item->setExpanded(expand);
    // The modifier state sits in a different member of the event union for keys and for buttons,
    // so the event's type picks which one to read.
    unsigned state =
        info.event->type == KeyPress ? info.event->xkey.state : info.event->xbutton.state;
    if (state & ControlMask)
        list->expandDescendants(item, expand);
    if (expand && list->expandCallback)
        list->expandCallback(list, item, list->expandData);
    if (!expand && list->collapseCallback)
        list->collapseCallback(list, item, list->collapseData);
}

// A Control-click on an expand control: every descendant not yet in the
// target state takes it; a child already in it is passed over with its
// subtree. Leaves have no expand control and are left alone.
void ZwHList2::expandDescendants(ZwHListItem* item, bool expand) {
    item->walkSubtree([&](ZwHListItem* child) {
        // The item clicked was set by gridExpanded before this walk. Without this test it would
        // count as already in the target state, and its whole subtree would be passed over.
        if (child == item)
            return ZtWalkStep::Into;
        if (child->isExpanded() == expand || child->leaf)
            return ZtWalkStep::Over;
        child->setExpanded(expand);
        tree_->setRowExpanded(requireRow(child, "cannot find closure."), expand);
        return ZtWalkStep::Into;
    });
}
