/*
 * Builds the widgets of a pattern dialog and turns what the user typed into a wildcard pattern.
 * The Apply button and activation of the text field both end in onApply, which calls the owner's
 * callback through applyPattern; the callback can then ask pattern() for the text. The options are
 * read while createContents runs, so they must be set before that. forgetContents clears the
 * widget pointers that show and pattern test before use.
 */
#include "widgets/ZwPatternDialog.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwTextField.h"
#include "widgets/ZwTextLook.h"
#include "widgets/ZwWidgetBuilders.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

ZwPatternDialog::ZwPatternDialog() {
    setTitle("Select By Pattern");
    setButtons(3);
}

ZwPatternDialog::~ZwPatternDialog() = default;

void ZwPatternDialog::show() {
    ZwDialogBase::show();
    if (patternText)
        XmProcessTraversal(patternText, XmTRAVERSE_CURRENT);
}

void ZwPatternDialog::createContents(Widget area) {
    bool compact = ZwCompactDialogs() != 0;

    ZwArgList formArgs;
    formArgs.attachForm("LRT");
    // Left unmanaged until its children exist, so that the form settles their layout once.
    Widget form = ZwCreateFromArgList(XmCreateForm, area, "patternForm", formArgs);

    Widget label = nullptr;
    if (!noLabel) {
        ZwArgList labelArgs;
        labelArgs.add(XmNlabelString, labelArgs.addXmString("Pattern:"));
        labelArgs.attachForm("LTB");
        label = ZwCreateManagedFromArgList(XmCreateLabel, form, "patternLabel", labelArgs);
    }

    ZwArgList springArgs;
    springArgs.attachForm("RTB");
    // Made before the text field, whose right edge is attached to this box.
    applySpringBox.create(form, "applySpringBox", springArgs);
    ZwArgList applyArgs;
    applyArgs.add(XmNlabelString, applyArgs.addXmString("Apply"));
    applyArgs.add(XmNmarginWidth, compact ? 5 : 10);
    applyArgs.add(XmNmarginHeight, compact ? 0 : 2);
    applyArgs.add(XmNshadowThickness, ZwShadowThickness());
    applyArgs.add(XmNhighlightThickness, ZwHighlightThickness());
    Widget applyButton = ZwCreateManagedFromArgList(XmCreatePushButton, applySpringBox.widget,
                                                    "applyBtn", applyArgs);
    addActivateCallback(applyButton, &ZwPatternDialog::onApply);
    applySpringBox.manage();

    ZwArgList textArgs;
    if (label)
        textArgs.attachWidgetOffset("L", label, compact ? 5 : 10);
    else
        textArgs.attachForm("L");
    textArgs.attachForm("TB");
    // Attached on both sides, the field takes the width that the label and the Apply box leave
    // over.
    textArgs.attachWidgetOffset("R", applySpringBox.widget, compact ? 5 : 10);
    textArgs.add(XmNshadowThickness, ZwShadowThickness());
    textArgs.add(XmNhighlightThickness, ZwHighlightThickness());
    patternText = ZwCreateManagedFromArgList(XmCreateTextField, form, "patternText", textArgs);
    ZwSetTextEditable(patternText, 1);
    addActivateCallback(patternText, &ZwPatternDialog::onApply);
    XtManageChild(form);

    ZwArgList toggleArgs;
    toggleArgs.add(XmNlabelString, toggleArgs.addXmString("Allow partial matches"));
    // Partial matches are on at first: "arm" is handed out as "*arm*" until the user clears the
    // toggle.
    toggleArgs.add(XmNset, True);
    toggleArgs.add(XmNhighlightThickness, ZwHighlightThickness());
    toggleArgs.attachForm("L");
    toggleArgs.attachWidgetOffset("T", form, compact ? 0 : 5);
    partialToggle =
        ZwCreateManagedFromArgList(XmCreateToggleButton, area, "matchSubstringsToggle", toggleArgs);

    if (withChildArea) {
        ZwArgList childArgs;
        childArgs.attachForm("LR");
        childArgs.attachWidgetOffset("T", partialToggle, compact ? 5 : 10);
        patternChildArea = ZwCreateManagedFromArgList(XmCreateForm, area, "childArea", childArgs);
    }
}

void ZwPatternDialog::forgetContents() { patternText = partialToggle = patternChildArea = nullptr; }

ZtStr ZwPatternDialog::pattern() const {
    ZtStr text = patternText ? ZwGetText(patternText) : ZtStr();
    // Answered before the toggle is looked at; wrapping an empty text would give "**". This is
    // also the answer before the widgets exist.
    if (text.isNull() || text.length() == 0)
        return ZtStr("*");
    if (partialToggle && XmToggleButtonGetState(partialToggle)) {
        ZtStr wrapped("*");
        wrapped += text;
        wrapped += "*";
        return wrapped;
    }
    return text;
}

// The callback's result reaches direct callers only; onApply drops it.
int ZwPatternDialog::applyPattern() { return applyCallback ? applyCallback(this, hookData) : 0; }

void ZwPatternDialog::onApply() { applyPattern(); }
