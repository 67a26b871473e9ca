/*
 * Builds the Motif widgets of the six edit panels and turns button presses and typed numbers into
 * calls of the callbacks set on each panel. Every create makes the form first, then the children,
 * with handlers as activate callbacks, and manages the form last. A handler does nothing while
 * shown is false; otherwise it stores the choice or the number, if there is one, in the panel's
 * own fields and then calls the callback, which gets only the panel and its userData. Typed
 * numbers pass through readSysVarId and readReal, which change the stored value only when the text
 * is accepted.
 */
#include "app/EditPanels.h"

#include "bodymap/ZaMapping.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwTextField.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWidgetUtils.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <cfloat>

namespace {

// --- Widgets every panel makes

Widget makeLabel(Widget parent, const char* name, const char* text, ZwArgList& args) {
    args.add(XmNlabelString, args.addXmString(text));
    return ZwCreateManagedFromArgList(XmCreateLabel, parent, name, args);
}

// args arrives with the caller's attachments and user data, and the label and thicknesses are
// appended to it, so every button needs a list of its own.
Widget makeButton(Widget parent, const char* name, const char* text, ZwArgList& args) {
    args.add(XmNlabelString, args.addXmString(text));
    args.add(XmNshadowThickness, ZwShadowThickness());
    args.add(XmNhighlightThickness, ZwHighlightThickness());
    return ZwCreateManagedFromArgList(XmCreatePushButton, parent, name, args);
}

// A field that also applies when it loses the focus.
Widget makeField(Widget parent, const char* name, int columns, ZwArgList& args) {
    args.add(XmNcolumns, columns);
    args.add(XmNshadowThickness, ZwShadowThickness());
    args.add(XmNhighlightThickness, ZwHighlightThickness());
    Widget field = ZwCreateManagedFromArgList(XmCreateTextField, parent, name, args);
    ZwActivateOnLosingFocus(field, nullptr);
    return field;
}

// --- Reading typed numbers: the value, or the bell and the last one back

// Only an id that the DOF file holds is taken (from first, which is
// ZaMinSimpleSysVarId or ZaMinTermSysVarId, to ZaMaxSysVarId): the save
// would refuse the whole document for any other.
bool readSysVarId(Widget field, int* stored, int first) {
    // Parsed into a local, so that a refused text leaves *stored alone and it can be written back:
    // with 7 stored and "abc" typed, the field shows 7 again and the caller gets false.
    int value = 0;
    if (ZwGetTextInt(field, nullptr, &value, first, ZaMaxSysVarId)) {
        *stored = value;
        return true;
    }
    XBell(XtDisplay(field), 100);
    ZwSetTextInt(field, *stored);
    return false;
}

// Any finite float: the file holds it with six significant digits. The
// text of a NaN, an infinity or a number beyond the float range is no
// number here.
bool readReal(Widget field, float* stored) {
    float value = 0.0f;
    // The lower bound is -FLT_MAX, not FLT_MIN: FLT_MIN is the smallest positive normal float and
    // would shut out zero and the negative numbers. A typed 1e39 lies above FLT_MAX and is
    // refused.
    if (ZwGetTextFloat(field, nullptr, &value, -FLT_MAX, FLT_MAX)) {
        *stored = value;
        return true;
    }
    XBell(XtDisplay(field), 100);
    ZwSetTextFloat(field, nullptr, *stored);
    return false;
}

// XmNuserData is a pointer-sized resource and Xt writes it through the address given, so the
// variable must be an XtPointer; a smaller type would be overrun. Callers that stored a number
// cast it back.
XtPointer userDataOf(Widget widget) {
    XtPointer data = nullptr;
    XtVaGetValues(widget, XmNuserData, &data, nullptr);
    return data;
}

}  // namespace

// --- UnMappedBodyPanel

void UnMappedBodyPanel::create(Widget parent, const char* name) {
    // Has to come first: the widgets made below take form as their parent.
    createForm(parent, name);
    ZwArgList args;
    args.attachForm("TL");
    addActivateCallback(makeButton(form, "addBodyMapBtn", "Add Body Map", args),
                        &UnMappedBodyPanel::addPressed);
    // Managed after its children, so that the form lays them out together and not again for each
    // one added.
    manageForm();
}

void UnMappedBodyPanel::addPressed() {
    // A callback that was never set is allowed; the press is then dropped.
    if (shown && addBodyMap)
        addBodyMap(this, userData);
}

// --- BodyPanel

void BodyPanel::makeDofRow(Widget parent, const char* label, const ZaDofType* dofs,
                           const char* const* names, const char* const* labels) {
    // The row is a chain: the label at the left edge, then each button attached to the widget
    // before it. dofs, names and labels must hold three entries each, in the same order.
    ZwArgList labelArgs;
    labelArgs.attachForm("LTB");
    Widget previous = makeLabel(parent, "label", label, labelArgs);
    for (int i = 0; i < 3; ++i) {
        ZwArgList args;
        args.attachWidgetOffset("L", previous, 5);
        args.attachForm("TB");
        // The button carries its DOF, so that the one handler dofPressed serves all six buttons.
        args.add(XmNuserData, static_cast<XtArgVal>(dofs[i]));
        Widget button = makeButton(parent, names[i], labels[i], args);
        addActivateCallback(button, &BodyPanel::dofPressed);
        // Indexed by the DOF and not by i, so the translation and the rotation row fill different
        // entries of the same array.
        dofButtons[dofs[i]] = button;
        previous = button;
    }
}

// The parts are made in the order in which they hang on each other: the rotation row below the
// translation row, the toggle beside it, the separator below it and the remove buttons below the
// separator. A widget must exist before another can be attached to it.
void BodyPanel::create(Widget parent, const char* name) {
    createForm(parent, name);

    ZwArgList transArgs;
    transArgs.attachFormOffset("LT", 5);
    Widget transForm = ZwCreateFromArgList(XmCreateForm, form, "transForm", transArgs);
    const ZaDofType translations[3] = {ZaDofTX, ZaDofTY, ZaDofTZ};
    const char* const transNames[3] = {"pushButtonTX", "pushButtonTY", "pushButtonTZ"};
    const char* const transLabels[3] = {" TX ", " TY ", " TZ "};
    makeDofRow(transForm, "Add Translation:", translations, transNames, transLabels);
    XtManageChild(transForm);

    ZwArgList rotArgs;
    rotArgs.attachFormOffset("L", 5);
    rotArgs.attachWidgetOffset("T", transForm, 5);
    Widget rotForm = ZwCreateFromArgList(XmCreateForm, form, "rotForm", rotArgs);
    const ZaDofType rotations[3] = {ZaDofRX, ZaDofRY, ZaDofRZ};
    const char* const rotNames[3] = {"pushButtonRX", "pushButtonRY", "pushButtonRZ"};
    const char* const rotLabels[3] = {" RX ", " RY ", " RZ "};
    makeDofRow(rotForm, "Add Rotation:", rotations, rotNames, rotLabels);
    XtManageChild(rotForm);
    // The two rows' labels line up: the narrower takes the wider's width.
    Widget transLabel = ZwWidgetByName(transForm, "label");
    // Both rows name their label "label", so each is looked up from its own row's form and not
    // from the panel's.
    Widget rotLabel = ZwWidgetByName(rotForm, "label");
    // XmNwidth is a Dimension, and Xt copies just that many bytes; an int here would be filled
    // only in part.
    Dimension transWidth = 0, rotWidth = 0;
    XtVaGetValues(transLabel, XmNwidth, &transWidth, nullptr);
    XtVaGetValues(rotLabel, XmNwidth, &rotWidth, nullptr);
    Widget narrower = transWidth < rotWidth ? transLabel : rotLabel;
    // With widths 110 and 90, rotLabel is set to 110; with equal widths it gets the width it
    // already has. Without XmNrecomputeSize False the label could shrink back to its text, and
    // since labels centre their text by default, the alignment keeps it at the left edge.
    XtVaSetValues(narrower, XmNrecomputeSize, False, XmNwidth,
                  transWidth < rotWidth ? rotWidth : transWidth, XmNalignment,
                  XmALIGNMENT_BEGINNING, nullptr);

    // Top at the panel's top and bottom level with the rotation row's, so the box spans both rows.
    ZwArgList typeArgs;
    typeArgs.attachForm("T");
    typeArgs.attachWidgetOffset("L", rotForm, 20);
    typeArgs.attachOppositeWidget("B", rotForm);
    typeSpringBox.create(form, "typeSpringBox", typeArgs);
    ZwArgList toggleArgs;
    toggleArgs.add(XmNlabelString, toggleArgs.addXmString("Linear Combination"));
    toggleArgs.add(XmNhighlightThickness, ZwHighlightThickness());
    combinationToggle = ZwCreateManagedFromArgList(XmCreateToggleButton, typeSpringBox.widget,
                                                   "toggleButton", toggleArgs);
    typeSpringBox.manage();

    ZwArgList sepArgs;
    sepArgs.attachFormOffset("LR", 15);
    sepArgs.attachWidgetOffset("T", rotForm, 5);
    sepArgs.add(XmNorientation, XmHORIZONTAL);
    Widget sep = ZwCreateManagedFromArgList(XmCreateSeparator, form, "sep", sepArgs);

    ZwArgList removeArgs;
    removeArgs.attachForm("LR");
    removeArgs.attachWidgetOffset("T", sep, 5);
    removeSpringBox.create(form, "removeSpringBox", removeArgs);
    Widget removeForm = ZwCreateNoArgs(XmCreateForm, removeSpringBox.widget, "removeForm");
    ZwArgList removeButtonArgs;
    removeButtonArgs.attachForm("LTB");
    removeButtonArgs.add(XmNuserData, static_cast<XtArgVal>(0));
    Widget removeButton =
        makeButton(removeForm, "removeButton", "Remove Body Map", removeButtonArgs);
    addActivateCallback(removeButton, &BodyPanel::removePressed);
    ZwArgList descArgs;
    descArgs.attachWidgetOffset("L", removeButton, 10);
    descArgs.attachForm("TB");
    // Greyed out until setDescendantsAllowed(true) is called.
    descArgs.add(XmNsensitive, False);
    descArgs.add(XmNuserData, static_cast<XtArgVal>(1));
    removeDescendantsButton =
        makeButton(removeForm, "removeDescButton", "Remove Body Map and Descendants", descArgs);
    addActivateCallback(removeDescendantsButton, &BodyPanel::removePressed);
    XtManageChild(removeForm);
    removeSpringBox.manage();

    manageForm();
}

void BodyPanel::setDofSensitive(ZaDofType dof, bool sensitive) {
    // The range is tested before the lookup, which would otherwise leave the six entries. An entry
    // is null before create and after forgetWidgets.
    if (dof < 0 || dof > 5 || !dofButtons[dof])
        return;
    XtSetSensitive(dofButtons[dof], sensitive);
}

// The value is not kept: a call before create has no effect, so it must be repeated once the
// button exists.
void BodyPanel::setDescendantsAllowed(bool allowed) {
    if (removeDescendantsButton)
        XtSetSensitive(removeDescendantsButton, allowed);
}

// Only drops the pointers and destroys nothing. Afterwards the null tests in setDofSensitive,
// setDescendantsAllowed and linearCombination hold until create fills the pointers again.
void BodyPanel::forgetWidgets() {
    for (Widget& button : dofButtons)
        button = nullptr;
    combinationToggle = removeDescendantsButton = nullptr;
}

// The toggle itself holds the state and has no callback here, so a change is noticed only by
// asking. Without a toggle the answer is false.
bool BodyPanel::linearCombination() const {
    return combinationToggle && XmToggleButtonGetState(combinationToggle);
}

void BodyPanel::dofPressed() {
    if (!shown)
        return;
    // Undoes the cast in makeDofRow, going through XtArgVal, an integer wide enough for a pointer.
    // It must be stored before addTransform runs, which finds the DOF in the panel.
    chosenDofType = static_cast<ZaDofType>(reinterpret_cast<XtArgVal>(userDataOf(callbackWidget)));
    if (addTransform)
        addTransform(this, userData);
}

void BodyPanel::removePressed() {
    if (!shown)
        return;
    // Set on every press, to true or false, so that an earlier removal with descendants does not
    // carry over to a plain one.
    withDescendants = callbackWidget == removeDescendantsButton;
    if (removeBodyMap)
        removeBodyMap(this, userData);
}

// --- SimplePanel

void SimplePanel::create(Widget parent, const char* name) {
    createForm(parent, name);
    ZwArgList labelArgs;
    labelArgs.attachFormOffset("LTB", 5);
    Widget label = makeLabel(form, "label", "SysVar ID:", labelArgs);
    ZwArgList fieldArgs;
    fieldArgs.attachWidgetOffset("L", label, 5);
    fieldArgs.attachFormOffset("T", 5);
    textField = makeField(form, "textField", 5, fieldArgs);
    // setSysVarId may have been called before the field existed; the id it kept is shown now.
    ZwSetTextInt(textField, sysVarId);
    addActivateCallback(textField, &SimplePanel::textActivated);
    ZwArgList removeArgs;
    removeArgs.attachWidgetOffset("L", textField, 20);
    removeArgs.attachFormOffset("T", 5);
    Widget remove = makeButton(form, "removeButton", "Remove Transform", removeArgs);
    addActivateCallback(remove, &SimplePanel::removePressed);
    ZwArgList convertArgs;
    convertArgs.attachWidgetOffset("L", remove, 5);
    convertArgs.attachFormOffset("T", 5);
    Widget convert = makeButton(form, "convertButton", "Convert to Combination", convertArgs);
    addActivateCallback(convert, &SimplePanel::convertPressed);
    manageForm();
}

// The id is not checked against the range for typed ids and sysVarIdChanged is not called.
// Whatever is set here is also what a refused text is replaced with.
void SimplePanel::setSysVarId(int id) {
    sysVarId = id;
    if (textField)
        ZwSetTextInt(textField, id);
}

void SimplePanel::textActivated() {
    // shown is tested first, so a field that loses the focus once the panel counts as hidden is
    // neither read nor rewritten, and no bell rings.
    if (!shown || !readSysVarId(textField, &sysVarId, ZaMinSimpleSysVarId))
        return;
    // Called for every accepted text, even if the number did not change: Return pressed twice on
    // 12 reports 12 twice.
    if (sysVarIdChanged)
        sysVarIdChanged(this, userData);
}

void SimplePanel::removePressed() {
    // The callback comes last and the handler reads nothing from the panel after it, so the
    // callback may change or hide the panel.
    if (shown && removeTransform)
        removeTransform(this, userData);
}

void SimplePanel::convertPressed() {
    if (shown && convertToCombination)
        convertToCombination(this, userData);
}

// --- CombPanel

void CombPanel::create(Widget parent, const char* name) {
    createForm(parent, name);
    // The position in these arrays becomes the button's user data and must match the order of
    // callbacks in buttonPressed: 0 adds a term, 1 converts, 2 removes.
    const char* const names[3] = {"addButton", "convertButton", "removeButton"};
    const char* const labels[3] = {"Add SysVar Term", "Convert to Simple", "Remove Combination"};
    // Null marks the first button, which is attached to the form; the others are attached to the
    // button before them.
    Widget previous = nullptr;
    for (int i = 0; i < 3; ++i) {
        ZwArgList args;
        if (previous)
            args.attachWidgetOffset("L", previous, 5);
        else
            args.attachFormOffset("L", 5);
        args.attachFormOffset("T", 5);
        args.add(XmNuserData, static_cast<XtArgVal>(i));
        previous = makeButton(form, names[i], labels[i], args);
        addActivateCallback(previous, &CombPanel::buttonPressed);
    }
    manageForm();
}

void CombPanel::buttonPressed() {
    if (!shown)
        return;
    // Built anew on each press, so callbacks set or changed after create count. The order is that
    // of the buttons, not that of the declarations in the class, where removeCombination comes
    // before convertToSimple.
    Callback callbacks[3] = {addTerm, convertToSimple, removeCombination};
    const XtArgVal which = reinterpret_cast<XtArgVal>(userDataOf(callbackWidget));
    // The index is checked before it is used, and a button whose callback is unset does nothing.
    if (which < 0 || which > 2 || !callbacks[which])
        return;
    callbacks[which](this, userData);
}

// --- SVTermPanel

void SVTermPanel::create(Widget parent, const char* name) {
    createForm(parent, name);
    ZwArgList topArgs;
    topArgs.attachFormOffset("LT", 5);
    Widget topForm = ZwCreateFromArgList(XmCreateForm, form, "topForm", topArgs);
    ZwArgList topLabelArgs;
    topLabelArgs.attachForm("LTB");
    // Needed because the label is widened below: centred text, the default, would move away from
    // the left edge.
    topLabelArgs.add(XmNalignment, XmALIGNMENT_BEGINNING);
    Widget topLabel = makeLabel(topForm, "label", "SysVar ID:", topLabelArgs);
    ZwArgList idArgs;
    idArgs.attachWidgetOffset("L", topLabel, 5);
    idArgs.attachForm("TRB");
    sysVarIdField = makeField(topForm, "textField", 8, idArgs);
    XtManageChild(topForm);

    ZwArgList bottomArgs;
    bottomArgs.attachFormOffset("L", 5);
    bottomArgs.attachWidgetOffset("T", topForm, 5);
    Widget bottomForm = ZwCreateFromArgList(XmCreateForm, form, "bottomForm", bottomArgs);
    ZwArgList bottomLabelArgs;
    bottomLabelArgs.attachForm("LTB");
    Widget bottomLabel = makeLabel(bottomForm, "label", "Coefficient:", bottomLabelArgs);
    ZwArgList coefficientArgs;
    coefficientArgs.attachWidgetOffset("L", bottomLabel, 5);
    coefficientArgs.attachForm("TRB");
    coefficientField = makeField(bottomForm, "textField", 8, coefficientArgs);
    XtManageChild(bottomForm);
    // The fields line up: the first label is as wide as the second.
    Dimension width = 0;
    XtVaGetValues(bottomLabel, XmNwidth, &width, nullptr);
    // Works one way only: the first label takes the second's width, say 75 in place of 60. If its
    // text ever became the longer one, it would be cut off, and the wider of the two would have to
    // be chosen as in BodyPanel::create.
    XtVaSetValues(topLabel, XmNrecomputeSize, False, XmNwidth, width, nullptr);

    // Both fields are filled at once, because textActivated reads both whichever one was edited.
    ZwSetTextInt(sysVarIdField, sysVarId);
    ZwSetTextFloat(coefficientField, nullptr, coefficient);
    addActivateCallback(sysVarIdField, &SVTermPanel::textActivated);
    addActivateCallback(coefficientField, &SVTermPanel::textActivated);

    ZwArgList springArgs;
    springArgs.attachWidgetOffset("L", topForm, 20);
    springArgs.attachForm("T");
    springArgs.attachOppositeWidget("B", bottomForm);
    removeSpringBox.create(form, "removeSpringBox", springArgs);
    ZwArgList removeArgs;
    Widget remove = makeButton(removeSpringBox.widget, "removeButton", "Remove Term", removeArgs);
    addActivateCallback(remove, &SVTermPanel::removePressed);
    removeSpringBox.setVertical(true);
    removeSpringBox.manage();
    manageForm();
}

void SVTermPanel::setSysVarId(int id) {
    sysVarId = id;
    if (sysVarIdField)
        ZwSetTextInt(sysVarIdField, id);
}

// Only the coefficient changes. To show another term, call setSysVarId as well, since the next
// edit reports both values together.
void SVTermPanel::setCoefficient(float value) {
    coefficient = value;
    if (coefficientField)
        ZwSetTextFloat(coefficientField, nullptr, value);
}

void SVTermPanel::textActivated() {
    if (!shown)
        return;
    // The id is read first and stored as soon as it passes. If 4 is changed to 9 while the
    // coefficient reads "x", sysVarId becomes 9, the old coefficient is written back and
    // termChanged is not called; it runs once both pass in the same call.
    if (!readSysVarId(sysVarIdField, &sysVarId, ZaMinTermSysVarId))
        return;
    if (!readReal(coefficientField, &coefficient))
        return;
    if (termChanged)
        termChanged(this, userData);
}

void SVTermPanel::removePressed() {
    if (shown && removeTerm)
        removeTerm(this, userData);
}

// --- ConstPanel

void ConstPanel::create(Widget parent, const char* name) {
    createForm(parent, name);
    ZwArgList labelArgs;
    labelArgs.attachFormOffset("LTB", 5);
    Widget label = makeLabel(form, "label", "Constant:", labelArgs);
    ZwArgList fieldArgs;
    fieldArgs.attachWidgetOffset("L", label, 10);
    fieldArgs.attachFormOffset("T", 5);
    textField = makeField(form, "textField", 10, fieldArgs);
    // Shows the value kept from a setConstant before create, or the initial 0.
    ZwSetTextFloat(textField, nullptr, constant);
    addActivateCallback(textField, &ConstPanel::textActivated);
    manageForm();
}

// Stores the value unchecked and does not call constantChanged, which reports typed values only.
void ConstPanel::setConstant(float value) {
    constant = value;
    if (textField)
        ZwSetTextFloat(textField, nullptr, value);
}

void ConstPanel::textActivated() {
    if (!shown || !readReal(textField, &constant))
        return;
    if (constantChanged)
        constantChanged(this, userData);
}
