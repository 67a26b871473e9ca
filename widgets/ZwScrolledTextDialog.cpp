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
    ZwRemoveWheelScroll(wheelScroller);
    wheelScroller = nullptr;
}

void ZwScrolledTextDialog::createContents(Widget area) {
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
    addCallback(textWidget, XmNdestroyCallback, &ZwScrolledTextDialog::textDestroyed, nullptr);
    Widget scrollBar = nullptr;
    XtVaGetValues(XtParent(textWidget), XmNverticalScrollBar, &scrollBar, nullptr);
    if (scrollBar) wheelScroller = ZwAddWheelScroll(textWidget, scrollBar, scrollTo, this);
}

void ZwScrolledTextDialog::onActivate() {
    if (activateHook) activateHook(this, activateData);
}

void ZwScrolledTextDialog::textDestroyed() { textWidget = nullptr; }

void ZwScrolledTextDialog::scrollTo(int newValue, void* self) {
    auto* d = static_cast<ZwScrolledTextDialog*>(self);
    if (!d->textWidget) return;
    Widget scrollBar = nullptr;
    XtVaGetValues(XtParent(d->textWidget), XmNverticalScrollBar, &scrollBar, nullptr);
    int value = 0;
    XtVaGetValues(scrollBar, XmNvalue, &value, nullptr);
    XmTextScroll(d->textWidget, newValue - value);
}

void ZwScrolledTextDialog::setText(const ZtStr& text) {
    if (textWidget) XmTextSetString(textWidget, const_cast<char*>(text.chars()));
}

void ZwScrolledTextDialog::appendText(const ZtStr& text) {
    if (!textWidget) return;
    XmTextInsert(textWidget, XmTextGetLastPosition(textWidget), const_cast<char*>(text.chars()));
    XmTextSetInsertionPosition(textWidget, XmTextGetLastPosition(textWidget));
}

void ZwScrolledTextDialog::showPosition(int position) {
    if (textWidget) XmTextSetInsertionPosition(textWidget, position);
}

ZtStr ZwScrolledTextDialog::text() const {
    if (!textWidget) return ZtStr();
    char* chars = XmTextGetString(textWidget);
    ZtStr result(chars);
    XtFree(chars);
    return result;
}
