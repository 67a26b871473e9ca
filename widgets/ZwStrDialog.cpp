/*
 * Builds the contents of a one-line text prompt and answers its Return key. createContents stacks
 * an optional infoLabel over a form that holds a label and a field; forgetContents nulls those
 * three pointers. The accessors test them, so value, setValue and setValueLabel can be called
 * while there are no widgets. The texts and limits that createContents reads must be set before it
 * runs.
 */
#include "widgets/ZwStrDialog.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwTextField.h"
#include "widgets/ZwTextLook.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWidgetUtils.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/TextF.h>

ZwStrDialog::ZwStrDialog() {
    setButtons(2);
    setResizable(false);
    setDialogStyle(1);
}

ZwStrDialog::~ZwStrDialog() = default;

ZtStr ZwStrDialog::value() const { return valueText ? ZwGetText(valueText) : ZtStr(); }

// Selects only after the base class has shown the dialog; an empty field has nothing to select.
void ZwStrDialog::show() {
    ZwDialogBase::show();
    if (valueText && ZwGetText(valueText).length() > 0)
        ZwSelectAllText(valueText);
}

void ZwStrDialog::setValueLabel(const char* label) {
    if (valueLabelWidget)
        ZwSetLabel(valueLabelWidget, label);
}

void ZwStrDialog::setValue(const char* text) {
    if (valueText)
        ZwSetText(valueText, text);
}

void ZwStrDialog::okAction() {
    if (okCallback)
        okCallback(this, okData);
    if (okHook)
        okHook(this, hookData);
}

void ZwStrDialog::createContents(Widget area) {
    if (!infoText.isNull()) {
        ZwArgList infoArgs;
        infoArgs.add(XmNlabelString, infoArgs.addXmString(infoText.chars()));
        infoArgs.attachForm("LRT");
        infoLabel = ZwCreateManagedFromArgList(XmCreateLabel, area, "infoLabel", infoArgs);
        // The label now carries the text, so infoText is emptied: building the contents again
        // makes a prompt only if infoText was set anew.
        infoText = ZtStr();
    }

    ZwArgList formArgs;
    formArgs.attachForm("LR");
    if (infoLabel)
        formArgs.attachWidgetOffset("T", infoLabel, ZwCompactDialogs() ? 8 : 15);
    else
        formArgs.attachForm("T");
    Widget textForm = ZwCreateFromArgList(XmCreateForm, area, "textForm", formArgs);

    ZwArgList labelArgs;
    labelArgs.add(XmNlabelString, labelArgs.addXmString(valueLabel.chars()));
    labelArgs.attachForm("LTB");
    valueLabelWidget = ZwCreateManagedFromArgList(XmCreateLabel, textForm, "valueLabel", labelArgs);

    ZwArgList textArgs;
    if (columns)
        textArgs.add(XmNcolumns, *columns);
    if (maxLength)
        textArgs.add(XmNmaxLength, *maxLength);
    textArgs.add(XmNshadowThickness, ZwShadowThickness());
    textArgs.add(XmNhighlightThickness, ZwHighlightThickness());
    textArgs.attachWidgetOffset("L", valueLabelWidget, 10);
    textArgs.attachForm("RTB");
    valueText = ZwCreateManagedFromArgList(XmCreateTextField, textForm, "valueText", textArgs);
    ZwSetTextEditable(valueText, 1);
    // Managed last, so that the form works out its layout with both children present.
    XtManageChild(textForm);
    addActivateCallback(valueText, &ZwStrDialog::valueActivated);
}

void ZwStrDialog::forgetContents() { infoLabel = valueLabelWidget = valueText = nullptr; }

// Return in the field is the dialog's OK (or Apply, with Apply alone).
void ZwStrDialog::valueActivated() {
    // Kinds other than 1, 2 and 4 ignore Return.
    int kind = buttonKind();
    if (kind == 1 || kind == 2)
        ok();
    else if (kind == 4)
        apply();
}
