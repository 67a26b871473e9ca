/*
 * Builds a scrolled text in a dialog's child area and keeps its horizontal scroll bar managed only
 * while it is needed. createContents makes the widgets and connects the activate, value-changed,
 * wheel and resize handlers. Edits, resizes and show all end in fitHorizontalBar, which compares
 * the bar's range with its view. textWidget is null until createContents and again after
 * forgetContents; in that state text calls are dropped, not kept for later, and text() returns a
 * null string.
 */
#include "widgets/ZwScrolledTextDialog.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwTextLook.h"
#include "widgets/ZwWheelScroll.h"
#include "widgets/ZwWidgetBuilders.h"

#include <Xm/Form.h>
#include <Xm/Text.h>

ZwScrolledTextDialog::ZwScrolledTextDialog() { setResizable(true); }

ZwScrolledTextDialog::~ZwScrolledTextDialog() {
    // The handler carries this as its data, so it must come off a text that outlives the dialog
    // object.
    if (textWidget)
        XtRemoveEventHandler(textWidget, StructureNotifyMask, False, textConfigured, this);
    ZwRemoveWheelScroll(wheelScroller);
    wheelScroller = nullptr;
}

void ZwScrolledTextDialog::createContents(Widget area) {
    // The bottom form is made first because the text's lower edge is attached to it.
    if (withBottomArea) {
        ZwArgList bottomArgs;
        bottomArgs.attachForm("LRB");
        bottomArea = ZwCreateManagedFromArgList(XmCreateForm, area, "childArea", bottomArgs);
    }
    ZwArgList args;
    args.add(XmNeditMode, editMode);
    args.add(XmNcolumns, columns);
    args.add(XmNrows, rows);
    args.add(XmNeditable, editable ? True : False);
    args.add(XmNcursorPositionVisible, cursorPositionVisible ? True : False);
    args.add(XmNshadowThickness, ZwShadowThickness());
    args.add(XmNhighlightThickness, ZwHighlightThickness());
    args.attachForm("LRT");
    if (bottomArea)
        args.attachWidgetOffset("B", bottomArea, 5);
    else
        args.attachForm("B");
    textWidget = ZwCreateManagedFromArgList(XmCreateScrolledText, area, "text", args);
    ZwSetScrolledTextColors(textWidget, editable);
    addActivateCallback(textWidget, &ZwScrolledTextDialog::onActivate);
    Widget scrollBar = nullptr;
    // The text's parent is the scrolled window, which owns the scroll bars; a missing vertical bar
    // leaves the pointer null and the wheel unconnected.
    XtVaGetValues(XtParent(textWidget), XmNverticalScrollBar, &scrollBar, nullptr);
    if (scrollBar) wheelScroller = ZwAddWheelScroll(textWidget, scrollBar, scrollTo, this);
    addValueChangedCallback(textWidget, &ZwScrolledTextDialog::fitHorizontalBar);
    // A resize changes the width of the view without changing the text, so the value-changed
    // callback alone would miss it.
    XtAddEventHandler(textWidget, StructureNotifyMask, False, textConfigured, this);
    fitHorizontalBar();
}

void ZwScrolledTextDialog::show() {
    ZwDialog<ZwScrolledTextDialog>::show();
    fitHorizontalBar();
}

// The text keeps its horizontal bar's range up to date; the bar shows only
// while that range is wider than the view, that is while a line is wider.
void ZwScrolledTextDialog::fitHorizontalBar() {
    if (!textWidget)
        return;
    Widget bar = nullptr;
    XtVaGetValues(XtParent(textWidget), XmNhorizontalScrollBar, &bar, nullptr);
    if (!bar)
        return;
    int minimum = 0, maximum = 0, slider = 0;
    XtVaGetValues(bar, XmNminimum, &minimum, XmNmaximum, &maximum, XmNsliderSize, &slider, nullptr);
    // A range of 0 to 500 with a slider of 500 needs no bar; with a slider of 300 it does. Testing
    // the managed state first means a resize caused by the change finds nothing left to do.
    bool needed = maximum - minimum > slider;
    if (needed && !XtIsManaged(bar))
        XtManageChild(bar);
    else if (!needed && XtIsManaged(bar))
        XtUnmanageChild(bar);
}

void ZwScrolledTextDialog::textConfigured(Widget, XtPointer self, XEvent* event, Boolean*) {
    // StructureNotifyMask also delivers events such as mapping and unmapping, which do not alter
    // the width.
    if (event->type == ConfigureNotify)
        static_cast<ZwScrolledTextDialog*>(self)->fitHorizontalBar();
}

void ZwScrolledTextDialog::onActivate() {
    if (activateHook) activateHook(this, activateData);
}

// The text's handlers went with it.
void ZwScrolledTextDialog::forgetContents() { textWidget = bottomArea = nullptr; }

void ZwScrolledTextDialog::scrollTo(int newValue, void* self) {
    auto* d = static_cast<ZwScrolledTextDialog*>(self);
    if (!d->textWidget) return;
    Widget scrollBar = nullptr;
    XtVaGetValues(XtParent(d->textWidget), XmNverticalScrollBar, &scrollBar, nullptr);
    int value = 0;
    XtVaGetValues(scrollBar, XmNvalue, &value, nullptr);
    // XmTextScroll takes a number of lines to move, not a position, so the bar's present value is
    // subtracted: from 10 to 13 scrolls 3 lines forward, and from 10 to 7 gives -3.
    XmTextScroll(d->textWidget, newValue - value);
}

void ZwScrolledTextDialog::setText(const ZtStr& text) {
    if (!textWidget)
        return;
    XmTextSetString(textWidget, const_cast<char*>(text.chars()));
    fitHorizontalBar();
}

void ZwScrolledTextDialog::appendText(const ZtStr& text) {
    if (!textWidget) return;
    XmTextInsert(textWidget, XmTextGetLastPosition(textWidget), const_cast<char*>(text.chars()));
    // The last position is asked for again because the insertion has moved it.
    XmTextSetInsertionPosition(textWidget, XmTextGetLastPosition(textWidget));
    fitHorizontalBar();
}

void ZwScrolledTextDialog::showPosition(int position) {
    if (textWidget) XmTextSetInsertionPosition(textWidget, position);
}

ZtStr ZwScrolledTextDialog::text() const {
    if (!textWidget) return ZtStr();
    // XmTextGetString returns an allocated buffer that the caller has to release with XtFree.
    char* chars = XmTextGetString(textWidget);
    ZtStr result(chars);
    XtFree(chars);
    return result;
}
