/*
 * Shows a popup label for a widget from enter and leave events and a delay timer, and for lists
 * changes its text as the pointer moves. Entering the owner either pops the bubble up at once or
 * starts the bubble's own timer; leaving pops it down and cancels that timer. The browsing flag
 * and its end timer are shared by the whole process, which is how one bubble's appearance speeds
 * up the next widget's. Event handlers carry the bubble's address, so the destructor and the
 * owner's destroy callback keep widgets, handlers and timers in step with the object's life.
 */
#include "widgets/ZwItemBubble.h"

#include "widgets/ZwColors.h"
#include "widgets/ZwTimedEvent.h"
#include "widgets/ZwWidgetUtils.h"

#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/Xm.h>

namespace {

// Process-wide: a bubble came up through its timer lately, so the next one
// comes at once; cleared by the browse-end timer.
bool browsing = false;
// Null when no end timer is pending. Entering an owner stops it, and leaving one while browsing
// starts it afresh.
ZtTimedEvent* browseEndTimer = nullptr;

void browseEnded(ZtTimedEvent*, void*) {
    browsing = false;
    browseEndTimer = nullptr;
}

}  // namespace

bool ZwItemBubble::isBrowsing() { return browsing; }

// The callback and the handlers hold this object's address, so they must come off before it goes.
// After the owner's destruction owner is null and the block is skipped: the shell, a popup child,
// was destroyed with it.
ZwItemBubble::~ZwItemBubble() {
    if (owner) {
        if (shown)
            popdown();
        XtRemoveCallback(owner, XmNdestroyCallback, ownerDestroyed, this);
        XtRemoveEventHandler(owner, EnterWindowMask, False, onEnter, this);
        XtRemoveEventHandler(owner, LeaveWindowMask, False, onLeave, this);
        if (shell)
            XtDestroyWidget(shell);
    }
    cancelTimer();
    owner = shell = label = nullptr;
    magic = 0;
}

void ZwItemBubble::create(Widget ownerWidget, const char* name) {
    owner = ownerWidget;
    Arg args[3];
    XtSetArg(args[0], XmNborderWidth, 0);
    // Lets the shell follow the label's size when a new text arrives.
    XtSetArg(args[1], XmNallowShellResize, True);
    XtSetArg(args[2], XmNoverrideRedirect, True);
    // A popup child of the owner, as XtPopup needs.
    shell = XtCreatePopupShell(name, vendorShellWidgetClass, owner, args, 3);
    Widget form = XmCreateForm(shell, const_cast<char*>("form"), nullptr, 0);
    XmString blank = XmStringCreateLocalized(const_cast<char*>(" "));
    Arg labelArgs[5];
    Cardinal n = 0;
    XtSetArg(labelArgs[n], XmNlabelString, blank), ++n;
    XtSetArg(labelArgs[n], XmNborderWidth, 1), ++n;
    XtSetArg(labelArgs[n], XmNmarginWidth, 5), ++n;
    XtSetArg(labelArgs[n], XmNmarginHeight, 0), ++n;
    if (hasColor)
        XtSetArg(labelArgs[n], XmNbackground, ZwPixelFromRGB(owner, red, green, blue)), ++n;
    label = XmCreateLabel(form, const_cast<char*>("label"), labelArgs, n);
    // The label keeps its own copy of the string.
    XmStringFree(blank);
    XtManageChild(label);
    XtManageChild(form);
    XtAddEventHandler(owner, EnterWindowMask, False, onEnter, this);
    XtAddEventHandler(owner, LeaveWindowMask, False, onLeave, this);
    XtAddCallback(owner, XmNdestroyCallback, ownerDestroyed, this);
}

void ZwItemBubble::setText(const char* newText, int alignBeginning) {
    if (label && text != (newText ? newText : "")) {
        // Stored before place(), which measures this string and not what the label shows at
        // present.
        text = newText ? newText : "";
        place();
        ZwSetLabel(label, text.chars());
    }
    if (label)
        XtVaSetValues(label, XmNalignment,
                      alignBeginning ? XmALIGNMENT_BEGINNING : XmALIGNMENT_CENTER, nullptr);
}

void ZwItemBubble::place() {
    if (!owner || !shell)
        return;
    Widget reference = placementWidget ? placementWidget : owner;
    Position x = 0, y = 0, rootX = 0, rootY = 0;
    Dimension width = 0, height = 0, marginWidth = 0, marginHeight = 0;
    XtVaGetValues(reference, XmNx, &x, XmNy, &y, XmNwidth, &width, XmNheight, &height, nullptr);
    XtTranslateCoords(reference, 0, 0, &rootX, &rootY);
    XmRenderTable fonts = nullptr;
    XtVaGetValues(label, XmNrenderTable, &fonts, XmNmarginWidth, &marginWidth, XmNmarginHeight,
                  &marginHeight, nullptr);
    XmString s = ZwCreateXmString(text.chars());
    int textWidth = XmStringWidth(fonts, s);
    int textHeight = XmStringHeight(fonts, s);
    ZwFreeXmString(s);
    int px, py;
    if (centred) {
        // The label's middle is put over the reference's middle: for a widget 60 wide at root x
        // 100, a text 80 wide with margins of 5 gives 100 + 30 - 45 = 85. At root x 0 the result
        // would be -15, which becomes 0.
        px = rootX + width / 2 - (textWidth + 2 * marginWidth) / 2;
        py = below ? rootY + height : rootY - (textHeight + 2 * marginHeight);
        if (px < 0)
            px = 0;
        if (py < 0)
            py = 0;
    } else {
        // Taking off the reference's own x and y moves the origin to that of its parent, if the
        // reference has no border: root x 300, x 40 and an offset of 10 give 270.
        px = rootX - x + xOffset;
        py = rootY - y + yOffset;
    }
    XtVaSetValues(shell, XmNx, px, XmNy, py, nullptr);
}

void ZwItemBubble::popup() {
    if (!shell)
        return;
    place();
    XtPopup(shell, XtGrabNone);
    shown = 1;
}

void ZwItemBubble::popdown() {
    if (shell)
        XtPopdown(shell);
    shown = 0;
}

void ZwItemBubble::forgetWidgets() {
    owner = shell = label = nullptr;
    shown = 0;
    cancelTimer();
}

void ZwItemBubble::cancelTimer() {
    ZtRemoveTimedEvent(timer_);
    timer_ = nullptr;
}

void ZwItemBubble::entered() {
    cancelTimer();
    ZtRemoveTimedEvent(browseEndTimer);
    browseEndTimer = nullptr;
    if (shown)
        return;
    // While browsing, the filter is asked once, on entry. If it refuses, no timer is started and
    // the bubble stays down until the pointer enters again.
    if (browsing) {
        if (!filter || filter(this, filterData))
            popup();
        return;
    }
    timer_ = ZwAddTimedEvent(XtWidgetToApplicationContext(owner), kShowDelay, showTimerFired, this);
}

void ZwItemBubble::left() {
    if (shell)
        popdown();
    cancelTimer();
    // Each leave restarts the grace period: after leaving at 2000 ms, a widget entered at 2500
    // shows its bubble at once, while one entered at 3000 finds browsing over and waits until
    // 3900.
    if (browsing) {
        ZtRemoveTimedEvent(browseEndTimer);
        browseEndTimer = ZwAddTimedEvent(XtWidgetToApplicationContext(owner), kBrowseGrace,
                                         browseEnded, nullptr);
    }
}

void ZwItemBubble::onEnter(Widget, XtPointer self, XEvent*, Boolean*) {
    static_cast<ZwItemBubble*>(self)->entered();
}

void ZwItemBubble::onLeave(Widget, XtPointer self, XEvent*, Boolean*) {
    static_cast<ZwItemBubble*>(self)->left();
}

void ZwItemBubble::ownerDestroyed(Widget, XtPointer self, XtPointer) {
    static_cast<ZwItemBubble*>(self)->forgetWidgets();
}

void ZwItemBubble::showTimerFired(ZtTimedEvent* event, void* self) {
    auto* bubble = static_cast<ZwItemBubble*>(self);
    // Only the timer still on record may show the bubble; a cancelled or replaced one is ignored.
    if (event != bubble->timer_)
        return;
    // The event has fired, so it is forgotten before cancelTimer could try to remove it.
    bubble->timer_ = nullptr;
    if (!bubble->filter || bubble->filter(bubble, bubble->filterData)) {
        bubble->popup();
        // Browsing begins only when a bubble really came up after the full delay, not when the
        // filter refused it.
        browsing = true;
    }
}

// ---------------------------------------------------------------------------
// ZwListItemBubbleHandler

ZwListItemBubbleHandler::~ZwListItemBubbleHandler() {
    // Runs before the base destructor, which sets owner to null. A null owner here means that the
    // list widget was destroyed and there is no handler left to remove.
    if (owner && listWidget_)
        XtRemoveEventHandler(listWidget_, PointerMotionMask, False, onMotion, this);
}

void ZwListItemBubbleHandler::install() {
    listWidget_ = client->widget();
    create(listWidget_, "itemBubble");
    XtAddEventHandler(listWidget_, PointerMotionMask, False, onMotion, this);
}

ZtStr ZwListItemBubbleHandler::textAt(int row, int column) {
    if (row <= 0 || row > client->rowCount() || column <= 0 || column > client->columnCount())
        return ZtStr("");
    // The callback is given the row but not the column, so with several columns it supplies the
    // same kind of text for the whole row.
    if (textCallback) {
        ZtStr text("");
        textCallback(this, &text, row, textCallbackData);
        return text;
    }
    return client->itemText(row, column);
}

void ZwListItemBubbleHandler::onMotion(Widget, XtPointer self, XEvent* event, Boolean*) {
    auto* handler = static_cast<ZwListItemBubbleHandler*>(self);
    int row = 0, column = 0;
    // Called for each pointer motion on the list. setText compares the texts first, so moving
    // about within one item neither moves the shell nor sets the label again.
    if (handler->client->itemAt(&row, &column, event->xmotion.x, event->xmotion.y))
        handler->setText(handler->textAt(row, column).chars(), 0);
    else
        handler->setText("", 0);
}
