/*
 * Shows a chain of error messages in a modal dialog, or prints it on standard error when there is
 * no parent widget. The ZwShow functions narrow down to ZwShowErrorMessage, which builds a dialog
 * on the stack, fills it through setMessage, runs it and destroys its widgets. setMessage splits
 * the chain into mainText and details, and composeText joins them again whenever the toggle
 * changes. create must come before setMessage for the toggle to exist.
 */
#include "widgets/ZwExceptionDialog.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwWidgetBuilders.h"

#include <Xm/ToggleB.h>

#include <cstdarg>
#include <cstdio>
#include <iostream>

ZwExceptionDialog::ZwExceptionDialog() {
    setDialogStyle(1);
    setButtons(3);
    withBottomArea = true;
    editable = 0;
    cursorPositionVisible = 0;
    rows = 8;
    columns = 80;
}

void ZwExceptionDialog::create(Widget parent) {
    ZwDialogBase::create(parent, "exceptionDialog");
    if (!bottomArea) return;
    ZwArgList args;
    args.add(XmNlabelString, args.addXmString("Show Details"));
    args.add(XmNset, False);
    args.add(XmNhighlightThickness, ZwHighlightThickness());
    args.add(XmNtraversalOn, False);
    args.attachForm("LT");
    detailsToggle = ZwCreateFromArgList(XmCreateToggleButton, bottomArea, "detailsToggle", args);
    XtAddCallback(detailsToggle, XmNvalueChangedCallback, onDetailsToggled, this);
}

void ZwExceptionDialog::forgetContents() {
    ZwScrolledTextDialog::forgetContents();
    detailsToggle = nullptr;
}

void ZwExceptionDialog::onDetailsToggled(Widget, XtPointer self, XtPointer callData) {
    auto* d = static_cast<ZwExceptionDialog*>(self);
    auto* cbs = static_cast<XmToggleButtonCallbackStruct*>(callData);
    d->setText(d->composeText(cbs->set != 0));
}

ZtStr ZwExceptionDialog::composeText(bool showDetails) const {
    if (!hasOlder || (isError && !showDetails)) return mainText;
    if (!isError) return mainText + details;
    // Two blanks after every line break that does not end the text.
    ZtStr indented = details;
    // "\nA\nB" becomes "\n  A\n  B"; a final line break would leave two stray blanks at the end,
    // which the next line cuts off.
    indented.replaceAll("\n", "\n  ");
    if (details.endsWith("\n")) indented = indented.dropLast(2);
    return mainText + "\n" + indented;
}

void ZwExceptionDialog::setMessage(const ZtErrorMessage* newest) {
    if (!newest) return;
    setTitle(newest->isError() ? "Error" : "Warning");
    if (textWidget) XtVaSetValues(textWidget, XmNtraversalOn, False, nullptr);
    hasOlder = newest->hasNext();
    isError = newest->isError();
    mainText = ZtStr::wordWrap(newest->text(), 80, 8);
    details = ZtStr();
    if (hasOlder) {
        details = "";
        // Wrapped at 78, so that the two blanks composeText puts before an error's details still
        // keep lines within 80 columns.
        for (const ZtErrorMessage* m = newest->next(); m; m = m->next())
            details += "\n" + ZtStr::wordWrap(m->text(), 78, 8);
    }
    setText(composeText(false));
    if (detailsToggle) {
        if (isError && hasOlder) {
            // The last argument suppresses the callback; the text without details has just been
            // set.
            XmToggleButtonSetState(detailsToggle, False, False);
            XtManageChild(detailsToggle);
        } else {
            XtUnmanageChild(detailsToggle);
        }
    }
    show();
    if (textWidget) XtVaSetValues(textWidget, XmNtraversalOn, True, nullptr);
    if (detailsToggle) XtVaSetValues(detailsToggle, XmNtraversalOn, True, nullptr);
}

void ZwShowErrorMessage(Widget parent, const ZtErrorMessage* newest) {
    if (!newest) return;
    if (!parent) {
        newest->print(std::cerr, 0);
        std::cerr.flush();
        return;
    }
    ZwExceptionDialog dialog;
    dialog.create(parent);
    dialog.setMessage(newest);
    dialog.runModal();
    dialog.hide();
    dialog.destroyDialogWidget();
}

void ZwShowErrorMessages(Widget parent, ZtErrorState& state) {
    // The dialog shows the copy, so its messages stay valid while callbacks run during the modal
    // wait and change the state. Putting the copy back afterwards drops what they added.
    ZtErrorState copy(state);
    state.clear();
    ZwShowErrorMessage(parent, copy.message());
    state = copy;
}

void ZwShowGlobalErrorMessages(Widget parent) { ZwShowErrorMessages(parent, ZtGlobalErrorState); }

int ZwShowErrorState(ZtErrorState& state, Widget parent) {
    if (!state.hasMessages()) return 0;
    // Read before the messages are shown and cleared, since an empty state no longer tells.
    int wasError = state.isError() ? 1 : 0;
    ZwShowErrorMessages(parent, state);
    state.clear();
    return wasError;
}

int ZwShowGlobalErrorState(Widget parent) { return ZwShowErrorState(ZtGlobalErrorState, parent); }

int ZwShowGlobalErrorStateWith(Widget parent, const char* format, ...) {
    // A state holding only warnings gets no added text, and the format arguments go unused.
    if (ZtGlobalErrorState.isError()) {
        char text[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        ZtGlobalErrorState.pushError(text);
    }
    return ZwShowGlobalErrorState(parent);
}
