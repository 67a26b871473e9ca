/*
 * Lets one number be edited through a Motif text field and an unbounded thumb wheel, both children
 * of one form. create makes the text field first, then the wheel, then the label, because each of
 * the later two is attached to the widget made before it. A commit in the field sets the wheel's
 * position, value and wheelBase together, rewrites the field from value and then runs the
 * callbacks. When the form is destroyed its callback nulls the widget pointers, which tells the
 * later calls and the destructor that there is nothing left to touch.
 */
#include "widgets/ZwThumbWheelText.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwTextField.h"
#include "widgets/ZwTextLook.h"
#include "widgets/ZwWidgetBuilders.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cfloat>
#include <climits>

ZwThumbWheelText::ZwThumbWheelText(const Settings& settings) : ZuThumbWheelText(settings) {}

ZwThumbWheelText::~ZwThumbWheelText() {
    if (form) {
        // Xt may finish the destruction after this object is gone, so the callbacks that carry
        // this come off first.
        XtRemoveCallback(form, XmNdestroyCallback, onFormDestroyed, this);
        XtRemoveCallback(textField, XmNactivateCallback, onCommit, this);
        // Added only with commitOnLosingFocus; Xt ignores the removal of a callback that is not in
        // the list.
        XtRemoveCallback(textField, XmNlosingFocusCallback, onCommit, this);
    }
    // The wheel's widgets go with the form; the wheel takes its own
    // callbacks off when its destructor runs first (a destruction that Xt
    // defers to the end of the event being dispatched).
    if (form)
        XtDestroyWidget(form);
    form = labelWidget = textField = nullptr;
}

void ZwThumbWheelText::setText(const ZtStr& text) {
    if (textField)
        ZwSetText(textField, text.chars());
}

// Passes the whole int range as limits and leaves minimum and maximum to textCommitted, which
// skips them when unclamped. False without a text field.
bool ZwThumbWheelText::getTextInt(int& v) {
    return textField && ZwGetTextInt(textField, nullptr, &v, INT_MIN, INT_MAX);
}

// The lower limit is -FLT_MAX because FLT_MIN is the smallest positive normal float, not the most
// negative one.
bool ZwThumbWheelText::getTextFloat(float& v) {
    return textField && ZwGetTextFloat(textField, nullptr, &v, -FLT_MAX, FLT_MAX);
}

void ZwThumbWheelText::create(Widget parent, const char* name) {
    create(parent, name, ZwArgList());
}

void ZwThumbWheelText::create(Widget parent, const char* name, const ZwArgList& args) {
    form = ZwCreateFromArgList(XmCreateForm, parent, name, args);
    XtAddCallback(form, XmNdestroyCallback, onFormDestroyed, this);
    Pixel background = 0;
    XtVaGetValues(form, XmNbackground, &background, nullptr);

    ZwArgList textArgs;
    if (!columns.isEmpty())
        textArgs.add(XmNcolumns, columns.value());
    textArgs.attachForm("RT");
    textArgs.add(XmNshadowThickness, ZwShadowThickness());
    textArgs.add(XmNhighlightThickness, ZwHighlightThickness());
    textField = ZwCreateManagedFromArgList(XmCreateTextField, form, "text", textArgs);
    ZwSetTextEditable(textField, 1);
    XtAddCallback(textField, XmNactivateCallback, onCommit, this);
    if (commitOnLosingFocus)
        XtAddCallback(textField, XmNlosingFocusCallback, onCommit, this);

    // An empty range: unbounded, the wheel's value is its position.
    wheel_.minimum = wheel_.maximum = 1;
    wheel_.position = wheel_.positionOf(value);
    wheel_.hasHomeButton = false;
    ZwArgList wheelArgs;
    if (!width.isEmpty())
        wheelArgs.add(XmNwidth, width.value());
    wheelArgs.add(XmNbackground, background);
    wheelArgs.attachWidgetOffset("R", textField, 5);
    wheelArgs.attachForm("TB");
    wheel_.create(form, "thumbWheel", wheelArgs);
    wheel_.manage();

    if (!label.isNull()) {
        ZwArgList labelArgs;
        labelArgs.add(XmNlabelString, labelArgs.addXmString(label.chars()));
        labelArgs.add(XmNalignment, XmALIGNMENT_BEGINNING);
        labelArgs.attachForm("L");
        labelArgs.attachWidget("R", wheel_.form);
        labelArgs.attachForm("TB");
        labelWidget = ZwCreateManagedFromArgList(XmCreateLabel, form, "label", labelArgs);
    }
    connectWheel();
    // Base and wheel position both stand for value from here on, as they do after each number read
    // from the field.
    wheelBase = value;
}

void ZwThumbWheelText::manage() {
    if (!form)
        return;
    sync();
    XtManageChild(form);
}

void ZwThumbWheelText::unmanage() {
    if (!form)
        return;
    // Only the form is unmanaged below, so the wheel's own unmanage does not run and the drag has
    // to be ended here.
    wheel_.endDrag();
    XtUnmanageChild(form);
}

// value and wheelBase change only after a successful read, so updateText(value) shows the limited
// number after a good text and brings the old one back after a refused one. With a range of 0 to
// 10 and unclamped off, typing 15 leaves 10 in value, wheel and field.
void ZwThumbWheelText::textCommitted() {
    bool read = false;
    if (decimalPlaces.isEmpty()) {
        int number = 0;
        read = getTextInt(number);
        if (read) {
            if (!unclamped)
                number = std::max(minimum, std::min(number, maximum));
            wheel_.position = wheel_.positionOf(number);
            value = wheelBase = number;
        }
    } else {
        float real = 0;
        read = getTextFloat(real);
        // minimum and maximum are raw units and are converted before the comparison. The limit
        // comes before rawHolds, which therefore tests the limited number.
        if (read && !unclamped)
            real = std::max(toReal(minimum), std::min(real, toReal(maximum)));
        // A number beyond the raw units would become an unbounded end, a
        // float limit the user never typed: it is refused.
        read = read && rawHolds(real);
        if (read) {
            setWheelFromFloat(real);
            value = wheelBase = toRaw(real);
        }
    }
    // A refused text rings the bell and the value comes back, as in the
    // editor's other number fields.
    if (!read && textField)
        XBell(XtDisplay(textField), 100);
    updateText(value);
    // A refused text reports no change, yet committedCallback runs either way. Typing the old
    // value again does report a change, as nothing compares the two.
    if (read)
        call(valueChangedCallback);
    call(committedCallback);
}

void ZwThumbWheelText::onCommit(Widget, XtPointer self, XtPointer) {
    auto* entry = static_cast<ZwThumbWheelText*>(self);
    if (entry->magic == kMagic)
        entry->textCommitted();
}

// Also runs when a parent takes the form down; the null form then makes the destructor skip its
// widget calls.
void ZwThumbWheelText::onFormDestroyed(Widget, XtPointer self, XtPointer) {
    auto* entry = static_cast<ZwThumbWheelText*>(self);
    entry->form = entry->labelWidget = entry->textField = nullptr;
}
