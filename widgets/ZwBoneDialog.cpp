/*
 * Keeps the bone settings in stored fields and ties them to two scales and a toggle. The stored
 * fields are valid with or without widgets: the setters write them first, createContents fills the
 * widgets from them, and a change by the user is copied back into them. Such a change reaches a
 * handler, which stores the new value and then calls reportChange, so the hook already reads the
 * new value through the getters. The setters do not call reportChange themselves.
 */
#include "widgets/ZwBoneDialog.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwWidgetBuilders.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>

ZwBoneDialog::ZwBoneDialog() {
    setTitle("Bone Options");
    setDialogStyle(0);
    setButtons(3);
    // The radius range is the scale's own, so that a range set before the
    // dialog is made holds when it is.
    radiusScale.decimalPoints = 2;
    radiusScale.setRangeFloat(0.01f, 3.0f, storedRadius);
}

// The scales' callbacks go before the widgets do.
ZwBoneDialog::~ZwBoneDialog() {
    sidesScale.valueChangedCallback = nullptr;
    radiusScale.valueChangedCallback = nullptr;
    changedCallback = nullptr;
}

void ZwBoneDialog::setSides(int sides) {
    storedSides = sides;
    if (isCreated())
        sidesScale.setValue(sides, false);
}

void ZwBoneDialog::setRadius(float radius) {
    storedRadius = radius;
    if (isCreated())
        radiusScale.setValueFloat(radius);
}

// Works before and after creation, because the range lives in the scale object; storedRadius goes
// along as the value to show within the new range.
void ZwBoneDialog::setRadiusRange(float minimum, float maximum) {
    radiusScale.setRangeFloat(minimum, maximum, storedRadius);
}

void ZwBoneDialog::createContents(Widget childArea) {
    ZwArgList frameArgs;
    frameArgs.add(XmNmarginWidth, 5);
    frameArgs.add(XmNmarginHeight, 5);
    frameArgs.attachForm("LRT");
    Widget frame = ZwCreateFromArgList(XmCreateFrame, childArea, "sidesFrame", frameArgs);
    ZwArgList titleArgs;
    titleArgs.add(XmNchildType, XmFRAME_TITLE_CHILD);
    titleArgs.add(XmNlabelString, titleArgs.addXmString("Sides"));
    ZwCreateManagedFromArgList(XmCreateLabel, frame, "sidesLabel", titleArgs);
    // The form is created unmanaged and managed only after its children exist, so that its size is
    // worked out once with all of them in place. The frame around it follows for the same reason.
    Widget sidesForm = ZwCreateNoArgs(XmCreateForm, frame, "sidesForm");

    sidesScale.labelText = "Number";
    sidesScale.scaleWidth = 150;
    sidesScale.textColumns = 5;
    sidesScale.setRange(3, 8, storedSides);
    sidesScale.valueChangedCallback = onSidesChanged;
    sidesScale.userData = this;
    ZwArgList sidesArgs;
    sidesArgs.attachForm("LRT");
    sidesArgs.add(XmNresizePolicy, XmRESIZE_GROW);
    sidesScale.create(sidesForm, "sidesScaleText", sidesArgs);
    sidesScale.manage();

    ZwArgList toggleArgs;
    toggleArgs.add(XmNlabelString, toggleArgs.addXmString("Different Color For Each"));
    toggleArgs.add(XmNset, storedColorPerSide ? True : False);
    toggleArgs.add(XmNhighlightThickness, ZwHighlightThickness());
    toggleArgs.attachForm("L");
    toggleArgs.attachWidgetOffset("T", sidesScale.form, 15);
    colorPerSideToggle = ZwCreateManagedFromArgList(XmCreateToggleButton, sidesForm,
                                                    "colorPerSideToggle", toggleArgs);
    addValueChangedCallback(colorPerSideToggle, &ZwBoneDialog::toggleChanged);
    XtManageChild(sidesForm);
    XtManageChild(frame);

    radiusScale.labelText = "Radius";
    radiusScale.scaleWidth = 150;
    radiusScale.textColumns = 5;
    // Until the widgets exist setRadius changes only storedRadius, so the scale's value is brought
    // up to date here. The range is left alone, since setRadiusRange may have changed it since
    // construction.
    radiusScale.currentValue = radiusScale.toScaleUnits(storedRadius);
    radiusScale.valueChangedCallback = onRadiusChanged;
    radiusScale.userData = this;
    ZwArgList radiusArgs;
    radiusArgs.attachForm("LR");
    radiusArgs.attachWidgetOffset("T", frame, 10);
    radiusArgs.add(XmNresizePolicy, XmRESIZE_GROW);
    radiusScale.create(childArea, "radiusScaleText", radiusArgs);
    radiusScale.manage();

    ZwArgList separatorArgs;
    separatorArgs.attachForm("LR");
    separatorArgs.attachWidgetOffset("T", radiusScale.form, 5);
    ZwCreateManagedFromArgList(XmCreateSeparator, childArea, "separator", separatorArgs);
}

// Only the widget pointer is dropped. The stored settings stay, and the next createContents starts
// from them.
void ZwBoneDialog::forgetContents() { colorPerSideToggle = nullptr; }

void ZwBoneDialog::toggleChanged() {
    storedColorPerSide = XmToggleButtonGetState(colorPerSideToggle);
    reportChange();
}

void ZwBoneDialog::reportChange() {
    if (changedCallback)
        changedCallback(this, hookData);
}

void ZwBoneDialog::onSidesChanged(ZwScaleText* scale, void* self) {
    // userData was set from a ZwBoneDialog pointer, so it must be cast back to exactly that type;
    // with two base classes, a cast to a base could give a wrong address.
    auto* d = static_cast<ZwBoneDialog*>(self);
    d->storedSides = scale->currentValue;
    d->reportChange();
}

void ZwBoneDialog::onRadiusChanged(ZwScaleText* scale, void* self) {
    auto* d = static_cast<ZwBoneDialog*>(self);
    d->storedRadius = scale->valueFloat();
    d->reportChange();
}
