/*
 * Middle-button dragging runs from press through motion to release: dragStart picks the item,
 * dropTarget turns a pointer position into a parent and index, and drop hands the result to
 * dropCallback. Moving the item is left to that callback. The marker showing the place is drawn
 * later from a work procedure, with the requested fields saying what should be on screen and
 * drawn_ what is there. Since drawing is by XOR, drawn_ must match the screen exactly or erasing
 * would leave traces.
 */
#include "widgets/ZwHList2.h"

#include <Xm/XmP.h>

#include <algorithm>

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
        // Set even if dragStart finds no item or is refused; dropTarget then stops at its
        // dragItem_ test.
        list->dragState_ = 2;
        list->dragStart(event->xbutton.x, event->xbutton.y);
        break;
    case MotionNotify:
        // The event's own button mask is tested too, so motion after a release that never arrived
        // does not go on dragging.
        if (list->dragState_ == 2 && (event->xmotion.state & Button2Mask))
            list->dropTarget(event->xmotion.x, event->xmotion.y, nullptr, nullptr);
        break;
    case ButtonRelease: {
        if (event->xbutton.button != Button2)
            return;
        // The drop callback may destroy the list, so dragState_ is reset only if the flag still
        // holds.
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
    // An item that is already selected leaves the selection as it is, so several selected items
    // stay selected.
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
    // The outputs count only when the result is true, as they may be filled in before a refusal.
    // For an item at index 2 the place is 3 in the same parent.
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
    // The row splits into three zones. With top 40 and height 20, y 40 and 41 mean before the row,
    // 58 to 60 after it, and 42 to 57 into the item.
    if (y >= top && y <= top + 1) {
        // Before the item: after the deepest shown last descendant of the
        // previous sibling.
        if (row == 0 || row == 1)
            return false;
        ZwHListItem* previous = item->parent() ? sibling(item, 0) : nullptr;
        if (!previous)
            return false;
        // Ends at an item showing no children, which dropAfter can accept. If the previous sibling
        // is open and its last child closed, the place is after that child, inside the sibling.
        while (!previous->leaf && previous->isExpanded() && previous->childCount() > 0)
            previous = previous->lastChild();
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
    // The target is worked out afresh from the release position, not taken from the last motion.
    if (dropTarget(x, y, &parent, &index) && dropCallback) {
        std::shared_ptr<bool> alive = alive_;
        dropCallback(this, dragItem_, parent, index, dropData);
        if (!*alive)
            return;
    }
    clearMarker();
    // A work procedure still pending after this draws nothing, because markerShape refuses kind 0.
    requestedKind_ = 0;
    requestedRow_ = -1;
    dragItem_ = nullptr;
}

void ZwHList2::requestMarker(int kind, int row) {
    requestedKind_ = kind;
    requestedRow_ = row;
    // One pending procedure is enough: later requests overwrite the kind and row, and it draws the
    // newest.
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
    // Returning True makes Xt remove the procedure, so the id is cleared to let requestMarker
    // register another.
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
    // The geometry is stored with the shape so that erasing hits the same pixels even if the row
    // has moved since.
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
        // The clamp matters because a negative size cast to unsigned would become huge. With
        // shadow 2 and width 200, the box starts at x 3 and is 193 wide.
        XDrawRectangle(display, w, xorGC_, s + 1, m.top,
                       static_cast<unsigned>(std::max(width - 3 * s - 1, 0)),
                       static_cast<unsigned>(std::max(h - 1, 0)));
        return;
    }
    // The line lies on the row's top edge for kind 1 and its bottom edge for kind 2, with end
    // ticks reaching half a row each way: top 40 and height 20 give y 60 and ticks from 50 to 70.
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
        // Erased while its pixels are still intact; after the grid has painted over part of it, a
        // second XOR would not remove it cleanly. drawn_ is kept for the redraw.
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
        // The row is no longer in view, so the marker is forgotten and clearMarker will not draw
        // one while trying to erase.
        list->drawn_ = MarkerShape();
    }
}
