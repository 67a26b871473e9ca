/*
 * Builds a form with one text field and turns its text into an int, checking the bounds when the
 * dialog is to be accepted. createContents reads the prompt, the label text and the column count
 * once, so later changes to them do not reach the widgets; the bounds are read at each check and
 * may change while the dialog is up. canApply reports errors to the user, while value re-reads the
 * same text silently. A null valueText means that there is no field, and the methods called from
 * outside test it first.
 */
#include "widgets/ZwIntDialog.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwMessageBox.h"
#include "widgets/ZwTextField.h"
#include "widgets/ZwTextLook.h"
#include "widgets/ZwWidgetBuilders.h"

#include "base/ZtErrorState.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>

#include <climits>

ZwIntDialog::ZwIntDialog() {
    setButtons(2);
    setTitle(" ");
}

ZwIntDialog::~ZwIntDialog() = default;

// The flag is kept apart from the number so that 0 and negative values can be bounds too.
void ZwIntDialog::setMinimum(int value) {
    minimum = value;
    minimumUnset = false;
}

void ZwIntDialog::setMaximum(int value) {
    maximum = value;
    maximumUnset = false;
}

void ZwIntDialog::setValue(int value) {
    if (valueText)
        ZwSetTextInt(valueText, value);
}

void ZwIntDialog::clear() {
    if (valueText)
        ZwSetText(valueText, "");
}

int ZwIntDialog::value() const {
    if (!valueText)
        return 0;
    ZtStr text = ZwGetText(valueText);
    // A parse error goes into this local state and is dropped with it, so a bad text gives 0
    // without an error box.
    ZtErrorState quiet;
    int v = 0;
    if (!text.parseInt(&v, quiet))
        return 0;
    return v;
}

void ZwIntDialog::show() {
    ZwDialogBase::show();
    if (valueText && ZwGetText(valueText).length() > 0)
        ZwSelectAllText(valueText);
}

bool ZwIntDialog::canApply() {
    if (!valueText)
        return false;
    int v = 0;
    // The full int range is passed here and the set bounds are compared below, where the message
    // can name the one that was broken. Both are inclusive: with 1 and 10 set, 10 passes and 12
    // gets the second message.
    if (!ZwGetTextInt(valueText, valueLabel.chars(), &v, INT_MIN, INT_MAX))
        return false;
    ZtStr message;
    if (!minimumUnset && v < minimum)
        message.sprintf("The minimum valid value for %s is %d.", valueLabel.chars(), minimum);
    else if (!maximumUnset && v > maximum)
        message.sprintf("The greatest valid value for %s is %d.", valueLabel.chars(), maximum);
    if (message.isNull())
        return true;
    ZwShowErrorOk(dialog, message.chars());
    return false;
}

void ZwIntDialog::createContents(Widget area) {
    int o = ZwCompactDialogs() ? 8 : 15;

    ZwArgList separatorArgs;
    separatorArgs.attachForm("LR");
    separatorArgs.attachFormOffset("B", o);
    // Must exist before topForm, whose bottom edge is attached to it.
    Widget separator =
        ZwCreateManagedFromArgList(XmCreateSeparator, area, "separator", separatorArgs);

    ZwArgList topArgs;
    topArgs.attachForm("LRT");
    topArgs.attachWidgetOffset("B", separator, o);
    Widget topForm = ZwCreateFromArgList(XmCreateForm, area, "topForm", topArgs);

    ZwArgList infoArgs;
    infoArgs.add(XmNlabelString, infoArgs.addXmString(infoText.chars()));
    infoArgs.attachForm("LRT");
    infoLabel = ZwCreateManagedFromArgList(XmCreateLabel, topForm, "infoLabel", infoArgs);
    infoText = ZtStr();

    ZwArgList boxArgs;
    boxArgs.attachWidgetOffset("T", infoLabel, o);
    boxArgs.attachForm("LRB");
    textBox.create(topForm, "textSpringBox", boxArgs);
    Widget textForm = ZwCreateNoArgs(XmCreateForm, textBox.widget, "textForm");
    ZwArgList valueFormArgs;
    valueFormArgs.attachForm("LRT");
    Widget valueForm = ZwCreateFromArgList(XmCreateForm, textForm, "valueForm", valueFormArgs);

    ZwArgList labelArgs;
    labelArgs.add(XmNlabelString, labelArgs.addXmString((valueLabel + ":").chars()));
    labelArgs.attachForm("LTB");
    Widget label = ZwCreateManagedFromArgList(XmCreateLabel, valueForm, "valueLabel", labelArgs);

    ZwArgList textArgs;
    textArgs.add(XmNcolumns, static_cast<short>(columns));
    // Limits typing to as many characters as the field shows, the sign included: with 5, -1234
    // fits and -12345 does not.
    textArgs.add(XmNmaxLength, columns);
    textArgs.add(XmNshadowThickness, ZwShadowThickness());
    textArgs.add(XmNhighlightThickness, ZwHighlightThickness());
    textArgs.attachWidgetOffset("L", label, 5);
    textArgs.attachForm("TB");
    valueText = ZwCreateManagedFromArgList(XmCreateTextField, valueForm, "valueText", textArgs);
    ZwSetTextEditable(valueText, 1);
    addActivateCallback(valueText, &ZwIntDialog::valueActivated);

    // Managed from the inside out once the children exist, so that each form lays out finished
    // contents.
    XtManageChild(valueForm);
    XtManageChild(textForm);
    textBox.manage();
    XtManageChild(topForm);
}

// The null pointers turn setValue and clear into no-ops and make canApply refuse.
void ZwIntDialog::forgetContents() { infoLabel = valueText = nullptr; }

// Return in the field is the dialog's OK (or Apply, with Apply alone).
void ZwIntDialog::valueActivated() {
    int kind = buttonKind();
    if (kind == 1 || kind == 2)
        ok();
    else if (kind == 4)
        apply();
}
