/*
 * Creates a form with a fixed choice of push buttons and hands them to a ZwButtonRow for sizing
 * and placing. The button kind picks the labels in create, and the same kind later tells the role
 * getters which position holds which button. Labels, help and growOnly are read during create, so
 * they must be set before it, while callbacks can be added only after it, when the buttons exist.
 */
#include "widgets/ZwButtonBox.h"

#include "widgets/ZwAccelerator.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"

#include <Xm/Form.h>
#include <Xm/PushB.h>

ZwButtonBox::ZwButtonBox(int kind) : buttonKind(kind) {}

// The left attachment made here only chains the buttons in order; the row replaces it with
// computed offsets when it lays the form out.
Widget ZwButtonBox::addButton(const ZtStr& label, Widget leftNeighbour) {
    bool compact = ZwCompactDialogs() != 0;
    ZwArgList args;
    args.add(XmNlabelString, args.addXmString(label.chars()));
    args.add(XmNmarginWidth, compact ? 5 : 10);
    args.add(XmNmarginHeight, compact ? 0 : 2);
    args.add(XmNshadowThickness, ZwShadowThickness());
    args.add(XmNhighlightThickness, ZwHighlightThickness());
    if (leftNeighbour) args.attachWidget("L", leftNeighbour);
    ZtStr name = label + "Btn";
    Widget b = XmCreatePushButton(form, const_cast<char*>(name.chars()), args.args(),
                                  static_cast<Cardinal>(args.count()));
    XtManageChild(b);
    buttons.append(b);
    return b;
}

void ZwButtonBox::create(Widget parent, const char* name, Widget topWidget, Dimension topOffset) {
    ZwArgList args;
    args.attachForm("LRB");
    if (topWidget) args.attachWidgetOffset("T", topWidget, topOffset);
    if (growOnly)
        args.add(XmNresizePolicy, XmRESIZE_GROW);
    else
        args.add(XmNresizable, False);
    form = XmCreateForm(parent, const_cast<char*>(name), args.args(), static_cast<Cardinal>(args.count()));

    // Slots the kind does not use stay null and are skipped below. Kind 0 or an unknown kind
    // leaves all three null, so the form is empty unless help is set.
    const ZtStr* labels[3] = {};
    switch (buttonKind) {
    case 1: labels[0] = &okLabel; break;
    case 2: labels[0] = &okLabel; labels[1] = &cancelLabel; break;
    case 3: labels[0] = &closeLabel; break;
    case 4: labels[0] = &okLabel; labels[1] = &applyLabel; labels[2] = &cancelLabel; break;
    case 5: labels[0] = &applyLabel; labels[1] = &cancelLabel; break;
    default: break;
    }
    Widget last = nullptr;
    for (const ZtStr* label : labels)
        if (label) last = addButton(*label, last);
    if (help) addButton(helpLabel, last);

    // The row must hold all buttons before widthNeeded is called, since that measures them and
    // gives them their common width.
    for (int i = 0; i < buttons.count; ++i) row.add(buttons.items[i]);
    // The box starts at least as wide as its buttons with their margins and
    // gaps, so that a dialog whose other content is narrower still shows
    // the buttons apart (the box refuses to resize itself later).
    Dimension width = 0, needed = row.widthNeeded();
    XtVaGetValues(form, XmNwidth, &width, nullptr);
    if (needed > width)
        XtVaSetValues(form, XmNwidth, needed, nullptr);
    // This has to follow the creation of the buttons, because cancelButton looks them up by
    // position and gives null before that.
    if (Widget cancel = cancelButton()) ZwAddAccelerator(cancel, "<Key>Esc");
}

void ZwButtonBox::manage() {
    if (form) XtManageChild(form);
}

void ZwButtonBox::unmanage() {
    if (form) XtUnmanageChild(form);
}

void ZwButtonBox::addCallbacks(XtCallbackProc first, XtPointer clientData) {
    addCallbacks(first, nullptr, nullptr, clientData);
}

void ZwButtonBox::addCallbacks(XtCallbackProc first, XtCallbackProc second, XtPointer clientData) {
    addCallbacks(first, second, nullptr, clientData);
}

// Functions are matched by position, not by role: for kind 4 they go to OK, Apply and Cancel, for
// kind 5 the first goes to Apply. Help counts as a position too, so with kind 2 and help set the
// third function lands on Help.
void ZwButtonBox::addCallbacks(XtCallbackProc first, XtCallbackProc second, XtCallbackProc third,
                               XtPointer clientData) {
    XtCallbackProc procs[3] = {first, second, third};
    for (int i = 0; i < 3; ++i)
        if (procs[i] && button(i)) XtAddCallback(button(i), XmNactivateCallback, procs[i], clientData);
}

// Picks the last button of the row, which is Help when help was set before create.
void ZwButtonBox::addHelpCallback(XtCallbackProc callback, XtPointer clientData) {
    if (buttons.count > 0 && callback)
        XtAddCallback(buttons.items[buttons.count - 1], XmNactivateCallback, callback, clientData);
}

void ZwButtonBox::setButtonsSensitive(bool sensitive) {
    for (int i = 0; i < buttons.count; ++i) XtSetSensitive(buttons.items[i], sensitive);
}

Widget ZwButtonBox::okButton() const {
    return buttonKind == 1 || buttonKind == 2 || buttonKind == 4 ? button(0) : nullptr;
}

Widget ZwButtonBox::applyButton() const {
    if (buttonKind == 4) return button(1);
    if (buttonKind == 5) return button(0);
    return nullptr;
}

// These positions mirror the label order in create; a change to one needs the same change in the
// other and in okButton and applyButton.
Widget ZwButtonBox::cancelButton() const {
    switch (buttonKind) {
    case 2: case 5: return button(1);
    case 4: return button(2);
    case 3: return button(0);
    default: return nullptr;
    }
}

Widget ZwButtonBox::helpButton() const {
    return help && buttons.count > 0 ? buttons.items[buttons.count - 1] : nullptr;
}
