#include "widgets/ZwHList2.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwColors.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwMessageBox.h"
#include "widgets/ZwPatternDialog.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWidgetUtils.h"

#include "base/ZtFatal.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/XmP.h>

#include <algorithm>
#include <cstdio>

// One button under the rows.
struct ZwHList2::ButtonRecord {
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

// The rows of one insertion: a definition and the item of each, in
// pre-order, and the compound strings made for them.
struct ZwHList2::RowBatch {
    std::vector<ZwTreeGridRowDef> defs;
    std::vector<ZwHListItem*> items;
    ~RowBatch() {
        for (ZwTreeGridRowDef& d : defs)
            XmStringFree(d.string);
    }
};

namespace {

// From the list's end: walking to the last of many top-level items from
// the front would make filling a long list quadratic.
ZwHListItem* lastChild(ZwHListItem* item) {
    ZtDLListNode* node = item->constChildren().last();
    return node ? *static_cast<ZwHListItem**>(node->data) : nullptr;
}

}  // namespace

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
    selectionChangedCallback = nullptr;
    activateCallback = nullptr;
    expandCallback = collapseCallback = nullptr;
    if (outerForm_) {
        // Everything that names this object comes off the widgets first: a
        // destruction that Xt defers (inside a callback) calls no one back.
        Widget form = outerForm_;
        XtRemoveCallback(form, XmNdestroyCallback, outerDestroyed, this);
        disconnect();
        forgetWidgets();
        patternDialog_.reset();
        tree_.reset();
        XtDestroyWidget(form);
    }
    builtInRoot_.deleteChildren();
}

void ZwHList2::setSelectionPolicy(int kind) {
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
            if (unselectButton_) {
                s.attachWidget("R", unselectButton_);
                s.attachForm("T");
            } else {
                s.attachForm("R");
            }
            patternButton_ = ZwCreateManagedFromArgList(XmCreatePushButton, selectionButtonsForm_,
                                                        "patternBtn", s);
            XtAddCallback(patternButton_, XmNactivateCallback, patternPressed, this);
            patternDialog_->setDialogStyle(0);
            patternDialog_->applyCallback = patternApplied;
            patternDialog_->hookData = this;
            patternDialog_->create(selectionButtonsForm_, "patternDialog");
        }
        XtManageChild(selectionButtonsForm_);
    }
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
    if (childArea_)
        t.attachWidgetOffset("B", childArea_, childAreaGap);
    else if (buttonForm_)
        t.attachWidgetOffset("B", buttonForm_, listGap);
    else
        t.attachForm("B");
    if (visibleRowCount > 0)
        t.add("visibleRows", visibleRowCount);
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

    XtManageChild(innerForm_);
    Pixel foreground = 0;
    XtVaGetValues(outerForm_, XmNbackground, &background_, XmNforeground, &foreground, nullptr);
    XGCValues values;
    values.function = GXxor;
    values.plane_mask = AllPlanes;
    values.foreground = foreground ^ background_;
    values.background = background_;
    values.line_width = 1;
    values.subwindow_mode = IncludeInferiors;
    values.graphics_exposures = False;
    xorGC_ = XtGetGC(outerForm_,
                     GCFunction | GCPlaneMask | GCForeground | GCBackground | GCLineWidth |
                         GCSubwindowMode | GCGraphicsExposures,
                     &values);
    return outerForm_;
}

void ZwHList2::connectTree() {
    ZwTreeGrid& t = *tree_;
    t.selectCallback = {gridSelected, this};
    t.deselectCallback = {gridSelected, this};
    t.selectionChangedCallback = {gridSelectionChanged, this};
    t.activateCallback = {gridActivated, this};
    t.expandCallback = {gridExpanded, this};
    t.collapseCallback = {gridExpanded, this};
    t.drawCallback = {gridDrawing, this};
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
    for (auto& r : records_) {
        if (!r || !r->widget)
            continue;
        XtRemoveCallback(r->widget, XmNactivateCallback, buttonActivated, r.get());
        XtRemoveCallback(r->widget, XmNdestroyCallback, buttonDestroyed, r.get());
        r->widget = nullptr;
    }
}

// The widgets are going: what belongs to them goes too.
void ZwHList2::forgetWidgets() {
    if (markerWorkProc_)
        XtRemoveWorkProc(markerWorkProc_);
    markerWorkProc_ = 0;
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
    ZwHListItem* last = item;
    while (last->childCount() > 0)
        last = lastChild(last);
    if (last == root_)
        return 0;
    return requireRow(last, "cannot find closure") + 1;
}

// The row of the child at index, where an inserted child's rows go. A child
// without a row (a tree linked apart from the list) takes its place from
// the sibling before it, or from the parent.
int ZwHList2::insertPosition(ZwHListItem* parent, int index) {
    int row = rowOfItem(parent->child(index));
    if (row >= 0)
        return row;
    if (index > 0)
        return positionAfterSubtree(parent->child(index - 1));
    return parent == root_ ? 0 : requireRow(parent, "cannot find closure.") + 1;
}

void ZwHList2::collect(ZwHListItem* item, int level, RowBatch& batch) {
    ZwTreeGridRowDef d;
    d.level = level;
    d.expands = !item->leaf;
    d.isExpanded = !item->leaf && item->isExpanded();
    d.pixmap = item->pixmap();
    d.mask = item->mask();
    d.string = XmStringCreate(const_cast<char*>(item->label().chars()),
                              const_cast<char*>(XmFONTLIST_DEFAULT_TAG));
    batch.defs.push_back(d);
    batch.items.push_back(item);
    for (ZwHListItem* child : item->children().items())
        collect(child, level + 1, batch);
}

// The rows of the batch go in at position, in one call to the grid and one
// insertion into the row vector.
void ZwHList2::addRowsAt(int position, RowBatch& batch, bool refreshButtons) {
    if (batch.items.empty())
        return;
    // Rows added while a drop marker is up would move it from its row.
    clearMarker();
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
    if (first < 0 || last < first)
        return;
    clearMarker();
    bool selectionLost = false;
    for (int row = first; row <= last; ++row) {
        ZwHListItem* item = rows_[static_cast<size_t>(row)];
        if (item == dragItem_)
            dragItem_ = nullptr;
        item->listRow_ = -1;
        item->marked_ = false;
        selectionLost |= tree_->isRowSelected(row);
    }
    tree_->deleteRows(first, last - first + 1);
    rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
    setRowItems(first);
    updateButtons();
    // The ancestors of a selected row that went keep no highlight.
    if (selectionLost)
        highlightAncestors();
}

void ZwHList2::getPosRange(int* first, int* last, ZwHListItem* item) {
    int row = rowOfItem(item);
    if (row < 0)
        ZtFatal("HList getPosRange: unable to find closure\n");
    if (*first < 0 || row < *first)
        *first = row;
    if (*last < 0 || row > *last)
        *last = row;
    for (ZwHListItem* child : item->children().items())
        getPosRange(first, last, child);
}

// ---------------------------------------------------------------------------
// The item tree

void ZwHList2::appendItem(ZwHListItem* parent, ZwHListItem* item) {
    if (!parent)
        parent = root_;
    checkParent(parent);
    int position = positionAfterSubtree(parent);
    parent->addChild(item);
    RowBatch batch;
    collect(item, levelOf(item), batch);
    addRowsAt(position, batch, true);
}

void ZwHList2::appendTopItem(ZwHListItem* item) { appendItem(root_, item); }

void ZwHList2::appendTopItems(const ZtList<ZwHListItem*>& items) {
    for (ZwHListItem* item : items.items())
        appendItem(root_, item);
}

void ZwHList2::appendTopItems(const ZtArray<ZwHListItem*>& items) {
    for (int i = 0; i < items.count; ++i)
        appendItem(root_, items.items[i]);
}

void ZwHList2::appendChildren(ZwHListItem* parent, const ZtList<ZwHListItem*>& items) {
    if (!parent)
        parent = root_;
    checkParent(parent);
    int position = positionAfterSubtree(parent);
    RowBatch batch;
    int level = parent == root_ ? topLevelOffset : levelOf(parent) + 1;
    std::vector<ZwHListItem*> added;
    for (ZwHListItem* item : items.items())
        added.push_back(item);
    for (ZwHListItem* item : added) {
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
    if (rowOfItem(item) < 0)
        return;
    int first = -1, last = -1;
    getPosRange(&first, &last, item);
    deleteRowRange(first, last);
}

void ZwHList2::removeChildren(ZwHListItem* item) {
    while (item->childCount() > 0)
        removeItem(item, item->child(0));
}

void ZwHList2::removeTopItem(ZwHListItem* item) { removeItem(root_, item); }

void ZwHList2::removeTopItems(const ZtList<ZwHListItem*>& items) {
    std::vector<ZwHListItem*> doomed;
    for (ZwHListItem* item : items.items())
        doomed.push_back(item);
    for (ZwHListItem* item : doomed)
        removeItem(root_, item);
}

void ZwHList2::removeTopItems(const ZtArray<ZwHListItem*>& items) {
    for (int i = 0; i < items.count; ++i)
        removeItem(root_, items.items[i]);
}

void ZwHList2::updateItem(ZwHListItem* item) {
    int row = requireRow(item, "cannot find closure.");
    ZtStr text = tree_->rowText(row);
    ZtStr label = item->label();
    bool expands = !item->leaf;
    if (text == label.chars() && tree_->rowExpands(row) == expands &&
        (!tree_->rowExpands(row) || tree_->rowIsExpanded(row) == item->isExpanded()) &&
        tree_->rowPixmap(row) == item->pixmap())
        return;
    XmString s =
        XmStringCreate(const_cast<char*>(label.chars()), const_cast<char*>(XmFONTLIST_DEFAULT_TAG));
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

void ZwHList2::setRoot(ZwHListItem* item) {
    root_ = item;
    builtInRoot_.children().clear();
    rebuild();
}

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
bool parentsCorrect(const ZwHListItem* item) {
    for (ZwHListItem* child : item->constChildren().items())
        if (child->parent() != item || !parentsCorrect(child))
            return false;
    return true;
}
}  // namespace

bool ZwHList2::checkTree() const { return parentsCorrect(root_); }

// ---------------------------------------------------------------------------
// Rows and scrolling

bool ZwHList2::isRowVisible(ZwHListItem* item) {
    int row = rowOfItem(item);
    return row >= 0 && tree_->isRowVisible(row);
}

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
void collectMatches(ZwHListItem* item, ZtStrMatcher& matcher, ZtDArray<ZwHListItem*>& items) {
    for (ZwHListItem* child : item->children().items()) {
        ZtStr label = child->label();
        label.toUpper();
        if (matcher.match(label.chars()))
            items.append(child);
        collectMatches(child, matcher, items);
    }
}
}  // namespace

void ZwHList2::findByPattern(const char* pattern, ZtDArray<ZwHListItem*>& items, bool convert) {
    ZtStr upper(pattern);
    upper.toUpper();
    matcher_.setPattern(upper.chars(), convert, false);
    collectMatches(root_, matcher_, items);
}

void ZwHList2::selectByPattern() {
    ZtStr pattern = patternDialog_->pattern();
    if (!setPattern(pattern.chars(), true)) {
        ZwShowErrorOk(patternDialog_->dialog, "Invalid pattern.");
        return;
    }
    ZtDArray<ZwHListItem*> matches;
    findByPattern(pattern.chars(), matches, true);
    if (matches.count == 0) {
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
            for (int i = 0; i + 1 < matches.count; ++i)
                if (matches.items[i] == current) {
                    target = matches.items[i + 1];
                    break;
                }
        }
        selectItem(target, true);
    }
    showSelection();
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
    if (!list->selectionHappened_)
        return;
    list->selectionHappened_ = false;
    list->highlightAncestors();
    list->notify();
}

void ZwHList2::gridActivated(ZwTreeGrid*, void* self, const ZwTreeGrid::CallbackInfo&) {
    auto* list = static_cast<ZwHList2*>(self);
    std::shared_ptr<bool> alive = list->alive_;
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
    if (list->activateCallback && list->selectedRowCount() == 1 && list->selectedItem()->leaf)
        list->activateCallback(list, list->activateData);
}

void ZwHList2::gridExpanded(ZwTreeGrid*, void* self, const ZwTreeGrid::CallbackInfo& info) {
    auto* list = static_cast<ZwHList2*>(self);
    if (!info.event || info.event->type != ButtonPress)
        return;
    bool expand = info.reason == ZwTreeGrid::ReasonExpand;
    ZwHListItem* item = list->itemOfRow(info.row);
    if (!item)
        ZtFatal(expand ? "HList expand: unable to find closure.\n"
                       : "HList collapse: unable to find closure.\n");
    item->setExpanded(expand);
    if (info.event->xbutton.state & ControlMask)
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
    for (ZwHListItem* child : item->children().items()) {
        if (child->isExpanded() == expand || child->leaf)
            continue;
        child->setExpanded(expand);
        tree_->setRowExpanded(requireRow(child, "cannot find closure."), expand);
        expandDescendants(child, expand);
    }
}

// ---------------------------------------------------------------------------
// Buttons

void ZwHList2::addButton(const char* label, ListCallback callback, void* data, bool needsSelection,
                         bool defaultAction) {
    auto r = std::make_unique<ButtonRecord>();
    r->kind = needsSelection ? 1 : 0;
    r->owner = this;
    r->label = label;
    r->callback = callback;
    r->data = data;
    r->defaultAction = defaultAction;
    records_.push_back(std::move(r));
}

void ZwHList2::addButton(const char* label, ListCallback callback, SensitivityCheck sensitivity,
                         void* data, bool defaultAction) {
    addButton(label, callback, data, false, defaultAction);
    records_.back()->kind = 2;
    records_.back()->sensitivity = sensitivity;
}

void ZwHList2::addSpacer() {
    addButton("X", nullptr, nullptr, false, false);
    records_.back()->spacer = true;
}

void ZwHList2::addLineBreak() { lineBreaks_.push_back(static_cast<int>(records_.size())); }

void ZwHList2::setMoveButtons(const char* label, MoveCallback moved, void* movedData,
                              MayMoveCheck mayMove, void* mayMoveData, MoveState state,
                              void* stateData, MoveCallback customMove, void* customMoveData) {
    moveButtonsWanted_ = true;
    moveLabel_ = label;
    moved_ = moved;
    movedData_ = movedData;
    mayMove_ = mayMove;
    mayMoveData_ = mayMoveData;
    moveState_ = state;
    moveStateData_ = stateData;
    customMove_ = customMove;
    customMoveData_ = customMoveData;
    records_.push_back(nullptr);
}

void ZwHList2::createButtons() {
    ZwArgList formArgs;
    formArgs.add(XmNresizePolicy, XmRESIZE_NONE);
    formArgs.attachForm("LRB");
    buttonForm_ = ZwCreateFromArgList(XmCreateForm, innerForm_, "btnForm", formArgs);
    Widget above = nullptr, last = nullptr;
    size_t nextBreak = 0;
    for (size_t i = 0; i < records_.size(); ++i) {
        bool newLine = false;
        while (nextBreak < lineBreaks_.size() && lineBreaks_[nextBreak] == static_cast<int>(i)) {
            newLine = true;
            ++nextBreak;
        }
        if (newLine) {
            buttonRow_.groupStarts.append(buttonRow_.count());
            above = last;
        }
        ButtonRecord* r = records_[i].get();
        if (!r) {
            createMoveButtons(above);
            buttonRow_.add(moveButtons_.topForm);
            last = moveButtons_.topForm;
            continue;
        }
        char name[32];
        std::snprintf(name, sizeof name, "button%zu", i);
        ZwArgList b;
        b.add(XmNlabelString, b.addXmString(r->label.chars()));
        b.add(XmNmarginWidth, buttonMarginWidth);
        b.add(XmNmarginHeight, buttonMarginHeight);
        b.add(XmNshadowThickness, ZwShadowThickness());
        b.add(XmNhighlightThickness, ZwHighlightThickness());
        if (above)
            b.attachWidgetOffset("T", above, lineGap);
        else
            b.attachForm("T");
        if (r->spacer)
            b.add(XmNmappedWhenManaged, False);
        r->widget = ZwCreateManagedFromArgList(XmCreatePushButton, buttonForm_, name, b);
        XtAddCallback(r->widget, XmNdestroyCallback, buttonDestroyed, r);
        XtAddCallback(r->widget, XmNactivateCallback, buttonActivated, r);
        buttonRow_.add(r->widget);
        last = r->widget;
    }
    buttonRow_.relayout();
    XtManageChild(buttonForm_);
}

void ZwHList2::createMoveButtons(Widget above) {
    moveButtons_.setLabel(moveLabel_.chars());
    moveButtons_.incrementCallback = moveUp;
    moveButtons_.decrementCallback = moveDown;
    moveButtons_.clientData = this;
    ZwArgList args;
    if (above)
        args.attachWidgetOffset("T", above, lineGap);
    else
        args.attachFormOffset("T", 0);
    moveButtons_.create(buttonForm_, "moveButton", args);
    moveButtons_.manage();
    Dimension up = 0, down = 0, labelWidth = 0, labelHeight = 0;
    XtVaGetValues(moveButtons_.incButton, XmNwidth, &up, nullptr);
    XtVaGetValues(moveButtons_.decButton, XmNwidth, &down, nullptr);
    XtVaGetValues(moveButtons_.labelWidget, XmNwidth, &labelWidth, XmNheight, &labelHeight,
                  nullptr);
    XtVaSetValues(moveButtons_.topForm, XmNwidth, up + down + labelWidth + 8, XmNheight,
                  labelHeight + 12, nullptr);
}

void ZwHList2::buttonActivated(Widget, XtPointer record, XtPointer) {
    auto* r = static_cast<ButtonRecord*>(record);
    if (r->callback)
        r->callback(r->owner, r->data);
}

void ZwHList2::buttonDestroyed(Widget, XtPointer record, XtPointer) {
    auto* r = static_cast<ButtonRecord*>(record);
    r->owner = nullptr;
    r->label = ZtStr();
    r->widget = nullptr;
    r->callback = nullptr;
    r->data = nullptr;
    r->sensitivity = nullptr;
    r->defaultAction = false;
}

void ZwHList2::updateButtons() {
    bool selection = hasSelection();
    for (auto& r : records_) {
        if (!r || !r->widget)
            continue;
        if (r->kind == 1)
            ZwSetSensitive(r->widget, selection);
        else if (r->kind == 2)
            ZwSetSensitive(r->widget, r->sensitivity && r->sensitivity(this, r->data));
    }
}

void ZwHList2::moveSelected(int direction) {
    if (!hasSelection())
        return;
    ZwHListItem* item = selectedItem();
    ZwHListItem* parent = item->parent();
    int index = item->index();
    if (!parent || index < 0)
        return;
    bool possible = direction == 1 ? index + 1 < parent->childCount() : index > 0;
    if (!possible)
        return;
    if (!mayMove_ || mayMove_(this, mayMoveData_, direction)) {
        std::shared_ptr<bool> alive = alive_;
        if (customMove_)
            customMove_(this, customMoveData_, direction);
        else
            swapSiblings(item, parent->child(direction == 1 ? index + 1 : index - 1));
        if (!*alive)
            return;
        if (moved_)
            moved_(this, movedData_, direction);
        if (!*alive)
            return;
    }
    refreshMoveButtons();
}

// Both leave the parent (their rows go) and come back at each other's
// index, the lower index first; the selection is then what it was.
void ZwHList2::swapSiblings(ZwHListItem* a, ZwHListItem* b) {
    ZtDArray<ZwHListItem*> selected = selectedItems();
    ZwHListItem* parent = a->parent();
    int ia = a->index(), ib = b->index();
    removeItem(parent, a);
    removeItem(parent, b);
    if (ia < ib) {
        insertItem(parent, ia, b);
        insertItem(parent, ib, a);
    } else {
        insertItem(parent, ib, a);
        insertItem(parent, ia, b);
    }
    selectItems(selected, false);
}

void ZwHList2::refreshMoveButtons() {
    if (!moveButtons_.topForm)
        return;
    if (moveState_) {
        int state = moveState_(this, moveStateData_);
        if (state >= 0 && state <= 2) {
            ZwSetSensitive(moveButtons_.topForm, true);
            ZwSetSensitive(moveButtons_.incButton, state != 1);
            ZwSetSensitive(moveButtons_.decButton, state != 0);
        } else if (state == 3) {
            ZwSetSensitive(moveButtons_.topForm, false);
        }
    } else {
        ZwSetSensitive(moveButtons_.topForm, hasSelection());
    }
    moveButtons_.redraw();
}

void ZwHList2::moveUp(ZwArrowButtons*, void* self, void*) {
    static_cast<ZwHList2*>(self)->moveSelected(0);
}
void ZwHList2::moveDown(ZwArrowButtons*, void* self, void*) {
    static_cast<ZwHList2*>(self)->moveSelected(1);
}

void ZwHList2::unselectPressed(Widget, XtPointer self, XtPointer) {
    auto* list = static_cast<ZwHList2*>(self);
    if (list->hasSelection())
        list->deselectAll(true);
}

void ZwHList2::patternPressed(Widget, XtPointer self, XtPointer) {
    static_cast<ZwHList2*>(self)->patternDialog_->show();
}

int ZwHList2::patternApplied(ZwPatternDialog*, void* self) {
    static_cast<ZwHList2*>(self)->selectByPattern();
    return 1;
}

// ---------------------------------------------------------------------------
// Dragging with the middle button

void ZwHList2::dragEvent(Widget, XtPointer self, XEvent* event, Boolean*) {
    auto* list = static_cast<ZwHList2*>(self);
    switch (event->type) {
    case ButtonPress:
        if (event->xbutton.button != Button2)
            return;
        if (event->xbutton.state & (ShiftMask | ControlMask | Mod1Mask))
            return;
        list->dragState_ = 2;
        list->dragStart(event->xbutton.x, event->xbutton.y);
        break;
    case MotionNotify:
        if (list->dragState_ == 2 && (event->xmotion.state & Button2Mask))
            list->dropTarget(event->xmotion.x, event->xmotion.y, nullptr, nullptr);
        break;
    case ButtonRelease: {
        if (event->xbutton.button != Button2)
            return;
        std::shared_ptr<bool> alive = list->alive_;
        list->drop(event->xbutton.x, event->xbutton.y);
        if (*alive)
            list->dragState_ = -1;
        break;
    }
    default: break;
    }
}

void ZwHList2::dragStart(int x, int y) {
    ZwHListItem* item = itemOfRow(tree_->rowAt(x, y));
    if (!item)
        return;
    if (tree_->rowWindow())
        XmProcessTraversal(tree_->rowWindow(), XmTRAVERSE_CURRENT);
    if (!isSelected(item)) {
        std::shared_ptr<bool> alive = alive_;
        selectItem(item, true);
        // The owner may have changed the tree while it was told.
        if (!*alive || rowOfItem(item) < 0)
            return;
    }
    dragItem_ = item;
    if (dragStartCheck && !dragStartCheck(this, item, dragStartData))
        dragItem_ = nullptr;
}

// The place after the item among its siblings, unless the item shows
// children (then the place is before its first child, the drop-into place
// of the item's own row).
bool ZwHList2::dropAfter(ZwHListItem* item, ZwHListItem** parent, int* index) {
    if (!item->leaf && item->isExpanded() && item->childCount() > 0)
        return false;
    *parent = item->parent();
    *index = item->index() + 1;
    if (!*parent)
        return false;
    return !dropCheck || dropCheck(this, dragItem_, *parent, *index, dropCheckData);
}

bool ZwHList2::dropTarget(int x, int y, ZwHListItem** parentOut, int* indexOut) {
    if (parentOut)
        *parentOut = nullptr;
    if (indexOut)
        *indexOut = -1;
    clearMarker();
    // A place refused now must not get the marker of the place before it
    // from a work procedure still pending.
    requestedKind_ = 0;
    requestedRow_ = -1;
    if (!dragItem_)
        return false;
    int row = tree_->rowAt(x, y);
    ZwHListItem* item = itemOfRow(row);
    XRectangle cell;
    if (!item || !tree_->rowRect(row, &cell))
        return false;
    int top = cell.y, height = cell.height;
    ZwHListItem* parent = nullptr;
    int index = -1;
    if (y >= top && y <= top + 1) {
        // Before the item: after the deepest shown last descendant of the
        // previous sibling.
        if (row == 0 || row == 1)
            return false;
        ZwHListItem* previous = item->parent() ? sibling(item, 0) : nullptr;
        if (!previous)
            return false;
        while (!previous->leaf && previous->isExpanded() && previous->childCount() > 0)
            previous = lastChild(previous);
        if (!dropAfter(previous, &parent, &index))
            return false;
        requestMarker(1, row);
    } else if (y >= top + height - 2 && y <= top + height) {
        if (!dropAfter(item, &parent, &index))
            return false;
        requestMarker(2, row);
    } else {
        if (item->leaf)
            return false;
        parent = item;
        index = 0;
        if (dropCheck && !dropCheck(this, dragItem_, parent, index, dropCheckData))
            return false;
        requestMarker(3, row);
    }
    if (parentOut)
        *parentOut = parent;
    if (indexOut)
        *indexOut = index;
    return true;
}

void ZwHList2::drop(int x, int y) {
    ZwHListItem* parent = nullptr;
    int index = -1;
    if (dropTarget(x, y, &parent, &index) && dropCallback) {
        std::shared_ptr<bool> alive = alive_;
        dropCallback(this, dragItem_, parent, index, dropData);
        if (!*alive)
            return;
    }
    clearMarker();
    requestedKind_ = 0;
    requestedRow_ = -1;
    dragItem_ = nullptr;
}

void ZwHList2::requestMarker(int kind, int row) {
    requestedKind_ = kind;
    requestedRow_ = row;
    if (!markerWorkProc_ && outerForm_)
        markerWorkProc_ =
            XtAppAddWorkProc(XtWidgetToApplicationContext(outerForm_), markerWorkProc, this);
}

void ZwHList2::clearMarker() {
    if (drawn_.kind)
        drawMarker(drawn_);
    drawn_ = MarkerShape();
}

Boolean ZwHList2::markerWorkProc(XtPointer self) {
    auto* list = static_cast<ZwHList2*>(self);
    list->markerWorkProc_ = 0;
    if (list->requestedKind_ != list->drawn_.kind || list->requestedRow_ != list->drawn_.row) {
        list->clearMarker();
        MarkerShape shape;
        if (list->markerShape(list->requestedKind_, list->requestedRow_, &shape)) {
            list->drawMarker(shape);
            list->drawn_ = shape;
        }
    }
    return True;
}

// The marker of the kind at the row as it lies now; false for kind 0 and
// for a row not in view.
bool ZwHList2::markerShape(int kind, int row, MarkerShape* shape) const {
    Widget window = tree_ ? tree_->rowWindow() : nullptr;
    XRectangle cell;
    if (kind == 0 || !window || !XtIsRealized(window) || !xorGC_ || !tree_->rowRect(row, &cell))
        return false;
    shape->kind = kind;
    shape->row = row;
    shape->top = cell.y;
    shape->height = cell.height;
    shape->width = XtWidth(window);
    shape->shadow = tree_->shadowThickness();
    return true;
}

// XOR: drawing a shape a second time erases it.
void ZwHList2::drawMarker(const MarkerShape& m) const {
    Widget window = tree_ ? tree_->rowWindow() : nullptr;
    if (!m.kind || !window || !XtIsRealized(window) || !xorGC_)
        return;
    Display* display = XtDisplay(window);
    Window w = XtWindow(window);
    int s = m.shadow, width = m.width, h = m.height;
    if (m.kind == 3) {
        XDrawRectangle(display, w, xorGC_, s + 1, m.top,
                       static_cast<unsigned>(std::max(width - 3 * s - 1, 0)),
                       static_cast<unsigned>(std::max(h - 1, 0)));
        return;
    }
    int y = m.kind == 1 ? m.top : m.top + h;
    XDrawLine(display, w, xorGC_, s + 2, y, width - 2 * s - 1, y);
    XDrawLine(display, w, xorGC_, s + 1, y + h / 2, s + 1, y - h / 2);
    XDrawLine(display, w, xorGC_, width - 2 * s - 1, y + h / 2, width - 2 * s - 1, y - h / 2);
}

// Around every drawing of the grid the marker comes off and goes back on,
// at its row's place after the drawing.
void ZwHList2::gridDrawing(ZwTreeGrid*, void* self, const ZwTreeGrid::CallbackInfo& info) {
    auto* list = static_cast<ZwHList2*>(self);
    if (info.reason == ZwTreeGrid::ReasonDrawBegin) {
        if (!list->drawn_.kind)
            return;
        list->drawMarker(list->drawn_);
        list->markerHiddenByDraw_ = true;
        return;
    }
    if (!list->markerHiddenByDraw_)
        return;
    list->markerHiddenByDraw_ = false;
    MarkerShape shape;
    if (list->markerShape(list->drawn_.kind, list->drawn_.row, &shape)) {
        list->drawMarker(shape);
        list->drawn_ = shape;
    } else {
        list->drawn_ = MarkerShape();
    }
}
