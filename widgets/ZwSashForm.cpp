/*
 * Shows two panes side by side in a drawing area, with a sash between them that the user drags to
 * share out the width. Three plain functions do the arithmetic; the methods read the current
 * widths, pass them through these functions and configure the widgets with the result. A resize
 * runs layout once the container has a window and fitToWidth before that. A drag runs from button
 * press through pointer motion, which only moves a line, to the release, which lays out the panes.
 * When the container is destroyed its pointer is cleared, and the methods test it before working.
 */
#include "widgets/ZwSashForm.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwWidgetBuilders.h"

#include <X11/cursorfont.h>
#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/SeparatoG.h>
#include <Xm/XmP.h>

// ---------------------------------------------------------------------------
// Arithmetic

ZwSashPlacement ZwSashLayout(int containerWidth, int leftWidth, int rightWidth, bool useGiven,
                             bool keepLeft) {
    const int w = containerWidth;
    int left = leftWidth;
    // No room for a right pane: the left one gets what the sash leaves, and the right width -1
    // tells layout to leave that pane alone.
    if (left + ZwSashWidth >= w) return {w < ZwSashWidth ? 0 : w - ZwSashWidth, -1};
    // The Xt sizes are 16-bit; the difference is taken the same way.
    int extra = static_cast<short>(w - (left + ZwSashWidth + rightWidth));
    // The left width stays and the right pane takes the difference. With 300 beside the sash, left
    // 100 and right 250, extra is -50 and the result is 100 and 200.
    if (useGiven || keepLeft) return {left, rightWidth + extra};
    // Otherwise the left pane takes it: the same numbers give 50 and 250. If that would make the
    // left negative, it becomes 0 and the right takes the rest: left 100 and right 450 give 0 and
    // 300.
    if (left + extra >= 0) return {left + extra, rightWidth};
    return {0, rightWidth + left + extra};
}

// Gives the whole difference to one pane and cuts negative widths to 0. Unlike ZwSashLayout it
// never answers -1, so fitToWidth always places both panes.
ZwSashPlacement ZwSashFitToWidth(int containerWidth, int leftWidth, int rightWidth, bool keepLeft) {
    const int w = containerWidth;
    int left = leftWidth + 8 >= w ? w - ZwSashWidth : leftWidth;
    int extra = static_cast<short>(w - (rightWidth + left + ZwSashWidth));
    int right = rightWidth;
    if (keepLeft)
        right += extra;
    else
        left += extra;
    return {left < 0 ? 0 : left, right < 0 ? 0 : right};
}

int ZwSashDraggedWidth(int containerWidth, int leftWidth, int dragStart, int dragEnd) {
    // Only the distance counts, so root coordinates will do: from left width 100, a drag from 500
    // to 540 gives 140, and one back to 350 gives -50, cut to 0.
    int width = leftWidth + (dragEnd - dragStart);
    if (width < 0) width = 0;
    if (width >= containerWidth - 8) width = containerWidth - ZwSashWidth;
    return width;
}

// ---------------------------------------------------------------------------
// Widgets

ZwSashForm::~ZwSashForm() {
    // A container that still exists would go on calling handlers that hold this object, so they
    // are taken off here. A running drag also holds the pointer grab and the motion handler.
    if (container) {
        if (dragging) {
            XUngrabPointer(XtDisplay(container), XtLastTimestampProcessed(XtDisplay(container)));
            XtRemoveEventHandler(sash, PointerMotionMask, False, onSashMotion, this);
        }
        XtRemoveEventHandler(sash, ButtonPressMask | ButtonReleaseMask, False, onSashButton, this);
        XtRemoveEventHandler(container, VisibilityChangeMask, False, onVisibility, this);
        if (gc) XtReleaseGC(container, gc);
    }
}

void ZwSashForm::create(Widget parent, const char* name, const ZwArgList& args) {
    // A copy, so that the caller's list is not changed by the additions.
    ZwArgList areaArgs(args);
    // The panes are placed from 0,0 by this class, so the drawing area must keep no margin of its
    // own.
    areaArgs.add(XmNmarginWidth, 0);
    areaArgs.add(XmNmarginHeight, 0);
    areaArgs.add(XmNallowOverlap, True);
    // Not managed here; the owner calls manage().
    container = ZwCreateFromArgList(XmCreateDrawingArea, parent, name, areaArgs);
    addCallback(container, XmNresizeCallback, &ZwSashForm::resized, nullptr);
    addCallback(container, XmNdestroyCallback, &ZwSashForm::containerDestroyed, nullptr);

    ZwArgList leftArgs;
    leftArgs.add(XmNresizable, True);
    leftArgs.add(XmNresizePolicy, XmRESIZE_GROW);
    leftForm = ZwCreateManagedFromArgList(XmCreateForm, container, "leftForm", leftArgs);

    ZwArgList sashArgs;
    sashArgs.add(XmNwidth, ZwSashWidth);
    sashArgs.add(XmNshadowThickness, ZwShadowThickness());
    sashArgs.add(XmNshadowType, XmSHADOW_OUT);
    sash = ZwCreateFromArgList(XmCreateForm, container, "sash", sashArgs);
    ZwArgList sepArgs;
    sepArgs.add(XmNorientation, XmVERTICAL);
    sepArgs.add(XmNseparatorType, XmSINGLE_LINE);
    sepArgs.attachForm("LRTB");
    // A gadget has no window, so presses on the line arrive at the sash form, where the button
    // handler sits.
    ZwCreateManagedFromArgList(XmCreateSeparatorGadget, sash, "sashSep", sepArgs);
    XtManageChild(sash);

    ZwArgList rightArgs;
    rightArgs.add(XmNresizable, False);
    rightForm = ZwCreateManagedFromArgList(XmCreateForm, container, "rightForm", rightArgs);

    XtAddEventHandler(sash, ButtonPressMask | ButtonReleaseMask, False, onSashButton, this);
    XtAddEventHandler(container, VisibilityChangeMask, False, onVisibility, this);
}

bool ZwSashForm::isManaged() const { return container && XtIsManaged(container); }

void ZwSashForm::manage() {
    if (container) XtManageChild(container);
}

void ZwSashForm::unmanage() {
    if (container) XtUnmanageChild(container);
}

void ZwSashForm::containerDestroyed() {
    // The children and the GC go with the container.
    container = leftForm = sash = rightForm = nullptr;
    gc = nullptr;
    dragging = false;
}

void ZwSashForm::onVisibility(Widget, XtPointer self, XEvent* event, Boolean*) {
    auto* s = static_cast<ZwSashForm*>(self);
    // A cursor can be set only on a window that exists, and the sash has none until it is
    // realized; visibility events give a later chance to set it.
    if (event->type != VisibilityNotify || !XtWindow(s->sash)) return;
    Display* display = XtDisplay(s->sash);
    Cursor cursor = XCreateFontCursor(display, XC_sb_h_double_arrow);
    XDefineCursor(display, XtWindow(s->sash), cursor);
    // The server keeps the cursor for as long as the window uses it, so the handle can go at once.
    XFreeCursor(display, cursor);
}

// ---------------------------------------------------------------------------
// Dragging

void ZwSashForm::onSashButton(Widget, XtPointer self, XEvent* event, Boolean*) {
    auto* s = static_cast<ZwSashForm*>(self);
    const XButtonEvent& b = event->xbutton;
    // Other buttons neither start nor end a drag.
    if (b.button != Button1) return;
    if (event->type == ButtonPress) {
        if (!(b.state & (ShiftMask | ControlMask | Mod1Mask))) s->beginDrag(b.x_root);
    } else if (event->type == ButtonRelease && s->dragging) {
        s->endDrag(b.x_root);
    }
}

void ZwSashForm::onSashMotion(Widget, XtPointer self, XEvent* event, Boolean*) {
    if (event->type == MotionNotify) static_cast<ZwSashForm*>(self)->drawDragLine(event->xmotion.x_root);
}

void ZwSashForm::beginDrag(int xRoot) {
    if (!container) return;
    // A press while a drag still counts as running, as when its release never arrived, ends that
    // drag instead of adding a second grab and handler.
    if (dragging) {
        endDrag(xRoot);
        return;
    }
    dragging = true;
    Display* display = XtDisplay(sash);
    Cursor cursor = XCreateFontCursor(display, XC_sb_h_double_arrow);
    // With owner events off, the grab reports all pointer events to the sash, so motion is
    // followed after the pointer leaves it.
    XGrabPointer(display, XtWindow(sash), False,
                 ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, cursor, XtLastTimestampProcessed(display));
    XFreeCursor(display, cursor);
    // Listened to only during a drag; endDrag takes it off with the same arguments.
    XtAddEventHandler(sash, PointerMotionMask, False, onSashMotion, this);
    dragStart = xRoot;
    drawDragLine(xRoot);
}

void ZwSashForm::drawLineAt(int x) {
    Dimension height = 0;
    XtVaGetValues(container, XmNheight, &height, nullptr);
    XDrawLine(XtDisplay(container), XtWindow(container), gc, x, 0, x, height);
}

void ZwSashForm::drawDragLine(int xRoot) {
    if (!container || !XtWindow(container)) return;
    Position rootX = 0, rootY = 0;
    XtTranslateCoords(container, 0, 0, &rootX, &rootY);
    Dimension width = 0;
    XtVaGetValues(container, XmNwidth, &width, nullptr);
    int x = xRoot - rootX;
    // Keeps the line inside the container: 400 wide at root x 100, a pointer at 550 gives 450, cut
    // to 399. The lower limit comes last, so a width of 0 gives 0.
    if (x > width - 1) x = width - 1;
    if (x < 0) x = 0;
    // Drawing again at the same place would erase the line, since it is drawn with XOR.
    if (x == dragLineX) return;
    if (!gc) {
        Pixel foreground = 0, background = 0;
        XtVaGetValues(sash, XmNforeground, &foreground, XmNbackground, &background, nullptr);
        XGCValues values = {};
        values.function = GXxor;
        // XOR with this value swaps the sash's foreground and background pixels, and a second
        // drawing restores what was there.
        values.foreground = foreground ^ background;
        // Lets the line run across the panes, whose windows would otherwise clip it.
        values.subwindow_mode = IncludeInferiors;
        gc = XtAllocateGC(container, 0, GCFunction | GCForeground | GCSubwindowMode, &values,
                          GCClipMask, 0);
    }
    // Erases the previous line; a negative dragLineX means that none is on the screen.
    if (dragLineX >= 0) drawLineAt(dragLineX);
    drawLineAt(x);
    dragLineX = x;
}

void ZwSashForm::endDrag(int xRoot) {
    if (!container) return;
    Display* display = XtDisplay(container);
    // Erased before the layout moves the panes, because XOR restores only pixels that have not
    // changed since.
    if (dragLineX >= 0) drawLineAt(dragLineX);
    dragLineX = -1;
    XUngrabPointer(display, XtLastTimestampProcessed(display));
    XtRemoveEventHandler(sash, PointerMotionMask, False, onSashMotion, this);
    dragging = false;
    Dimension width = 0, leftWidth = 0;
    XtVaGetValues(container, XmNwidth, &width, nullptr);
    XtVaGetValues(leftForm, XmNwidth, &leftWidth, nullptr);
    // leftForm has not moved during the drag, so its width is still the one that dragStart belongs
    // to.
    layout(true, ZwSashDraggedWidth(width, leftWidth, dragStart, xRoot));
}

// ---------------------------------------------------------------------------
// Placing the panes

bool ZwSashForm::syncPanes() {
    auto setManaged = [](Widget w, bool managed) {
        if (managed && !XtIsManaged(w)) XtManageChild(w);
        if (!managed && XtIsManaged(w)) XtUnmanageChild(w);
    };
    setManaged(leftForm, !hideLeft);
    setManaged(rightForm, !hideRight);
    // The sash is shown only between two visible panes.
    setManaged(sash, !hideLeft && !hideRight);
    return !(hideLeft && hideRight);
}

void ZwSashForm::place(int leftWidth, int rightWidth) {
    Dimension height = 0;
    XtVaGetValues(container, XmNheight, &height, nullptr);
    // Sets the geometry directly, without asking the drawing area for it.
    XmeConfigureObject(leftForm, 0, 0, static_cast<Dimension>(leftWidth), height, 0);
    XmeConfigureObject(sash, static_cast<Position>(leftWidth), 0, ZwSashWidth, height, 0);
    if (rightWidth >= 0)
        XmeConfigureObject(rightForm, static_cast<Position>(leftWidth + ZwSashWidth), 0,
                           static_cast<Dimension>(rightWidth), height, 0);
}

bool ZwSashForm::readSizes(Dimension* width, Dimension* height, Dimension* leftWidth,
                           Dimension* rightWidth) {
    // More than a read: it first brings the managed states in line with hideLeft and hideRight. On
    // false nothing is left for the caller to place, and the pane widths may be unset.
    if (!container || !syncPanes()) return false;
    XtVaGetValues(container, XmNwidth, width, XmNheight, height, nullptr);
    if (hideLeft || hideRight) {
        // One pane shown: it takes the whole container.
        XmeConfigureObject(hideLeft ? rightForm : leftForm, 0, 0, *width, *height, 0);
        return false;
    }
    XtVaGetValues(leftForm, XmNwidth, leftWidth, nullptr);
    XtVaGetValues(rightForm, XmNwidth, rightWidth, nullptr);
    return true;
}

void ZwSashForm::layout(bool useGiven, int leftWidth) {
    Dimension width = 0, height = 0, lw = 0, rw = 0;
    if (!readSizes(&width, &height, &lw, &rw)) return;
    // The leftWidth argument counts only with useGiven; otherwise the pane's present width is the
    // start.
    ZwSashPlacement p = ZwSashLayout(width, useGiven ? leftWidth : lw, rw, useGiven, keepLeft != 0);
    if (p.rightWidth < 0) {
        // No room for the right pane: the left one and the sash fill the
        // container and the right pane stays where it was.
        XmeConfigureObject(leftForm, 0, 0, static_cast<Dimension>(p.leftWidth), height, 0);
        // Pinned to the right edge, as after a drag that leaves the right pane no room.
        XmeConfigureObject(sash, static_cast<Position>(width - ZwSashWidth), 0, ZwSashWidth, height, 0);
        return;
    }
    place(p.leftWidth, p.rightWidth);
}

void ZwSashForm::fitToWidth() {
    Dimension width = 0, height = 0, lw = 0, rw = 0;
    // A width of 0 means there is no space to share out yet, so the panes keep their sizes.
    if (!readSizes(&width, &height, &lw, &rw) || width == 0) return;
    ZwSashPlacement p = ZwSashFitToWidth(width, lw, rw, keepLeft != 0);
    place(p.leftWidth, p.rightWidth);
}

void ZwSashForm::resized() {
    if (container && XtWindow(container))
        layout(false, 0);
    else
        fitToWidth();
}
