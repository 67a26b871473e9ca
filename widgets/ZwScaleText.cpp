/*
 * Keeps a Motif scale and a text field in step with one stored integer, currentValue. Motif's
 * callbacks arrive in the static on... functions, which hand them to scaleMoved, scaleDragged or
 * textCommitted; these store the new number, bring the other widget up to date and call the
 * caller's hooks. Calls from the program, such as setRange and setValue, store the number first
 * and touch the widgets only once create has built them. The label, the title, the orientation and
 * the sizes are read in create alone, so they must be set before it.
 */
#include "widgets/ZwScaleText.h"

#include "widgets/ZuIntConversion.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwTextField.h"
#include "widgets/ZwTextLook.h"
#include "widgets/ZwWidgetBuilders.h"

#include "base/ZtCString.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/Scale.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZwScaleText::~ZwScaleText() {
    // The four widget pointers are cleared together when the form is destroyed, so a non-null form
    // means the scale and the text field exist too.
    if (form) {
        XtRemoveCallback(form, XmNdestroyCallback, onFormDestroyed, this);
        XtRemoveCallback(scale, XmNvalueChangedCallback, onValueChanged, this);
        XtRemoveCallback(scale, XmNdragCallback, onDrag, this);
        XtRemoveCallback(textField, XmNactivateCallback, onCommit, this);
        // Xt ignores the removal of a callback that is not on the list, so commitOnLosingFocus
        // need not be tested here.
        XtRemoveCallback(textField, XmNlosingFocusCallback, onCommit, this);
    }
    form = label = scale = textField = nullptr;
    scaleWidth.reset();
    scaleHeight.reset();
    decimalPoints.reset();
    textColumns.reset();
    textMarginHeight.reset();
    labelText = ZtStr();
    title = ZtStr();
}

// --- Conversions

float ZwScaleText::powerOfTen() const {
    // Unset or zero decimalPoints leave the factor at 1; 2 places give 100.
    float p = 1;
    int d = decimalPoints.isEmpty() ? 0 : decimalPoints.value();
    for (int i = 0; i < d; ++i)
        p *= 10;
    return p;
}

// Beyond the two limit integers every real is one of the ends.
int ZwScaleText::toScaleUnits(float real) const {
    // The two ends are matched exactly before any arithmetic, since FLT_MAX times the factor is
    // far outside the range of int.
    if (real == -FLT_MAX)
        return intMinusInfinity;
    if (real == FLT_MAX)
        return intPlusInfinity;
    // The product is formed in double. With 2 places 0.15 becomes 15, and 0.156 becomes 15.6 and
    // then 16.
    int units = ZuRoundHalfUp(static_cast<double>(powerOfTen()) * real);
    return std::max(intMinusInfinity, std::min(units, intPlusInfinity));
}

float ZwScaleText::toReal(int units) const {
    if (units == intMinusInfinity)
        return -FLT_MAX;
    if (units == intPlusInfinity)
        return FLT_MAX;
    // Without decimal places a unit is the real itself; with 2 places 15 units give 0.15.
    if (decimalPoints.isEmpty())
        return static_cast<float>(units);
    return static_cast<float>(units / static_cast<double>(powerOfTen()));
}

ZtStr ZwScaleText::textOf(int units) const {
    // Room for FLT_MAX in full with its places; longer texts are cut.
    char text[128];
    // Without decimal places the limit integers are printed as plain numbers; with them they go
    // through toReal and appear as FLT_MAX written out.
    if (decimalPoints.isEmpty())
        ZtSnprintf(text, sizeof text, "%d", units);
    else
        ZtSnprintf(text, sizeof text, "%.*f", decimalPoints.value(),
                   static_cast<double>(toReal(units)));
    return text;
}

int ZwScaleText::scaleMultipleOf(int min, int max) {
    // The difference is taken in long long because two distant ints can overflow int. A range of 0
    // to 9 gives 1, and 0 to 10 gives 10.
    return static_cast<long long>(max) - min > 9 ? 10 : 1;
}

void ZwScaleText::realAsShown(float real, float* shown) const {
    // Going through the text gives the same rounding the user sees: with 2 places 0.154 becomes 15
    // units, then "0.15", then the float nearest to that.
    ZtStr text = textOf(toScaleUnits(real));
    *shown = std::strtof(text.chars(), nullptr);
}

// --- Building

void ZwScaleText::create(Widget parent, const char* name) { create(parent, name, ZwArgList()); }

void ZwScaleText::create(Widget parent, const char* name, const ZwArgList& args) {
    form = ZwCreateFromArgList(XmCreateForm, parent, name, args);
    // The form goes away with its parent's tree, so this callback is what keeps the pointers from
    // outliving the widgets.
    XtAddCallback(form, XmNdestroyCallback, onFormDestroyed, this);
    Pixel background = 0;
    XtVaGetValues(form, XmNbackground, &background, nullptr);

    // The text field and the label are made before the scale, because the scale's attachments name
    // them as its neighbours.
    ZwArgList textArgs;
    if (!textColumns.isEmpty())
        textArgs.add(XmNcolumns, textColumns.value());
    if (!textMarginHeight.isEmpty())
        textArgs.add(XmNmarginHeight, textMarginHeight.value());
    textArgs.add(XmNshadowThickness, ZwShadowThickness());
    textArgs.add(XmNhighlightThickness, ZwHighlightThickness());
    textArgs.attachForm(horizontal ? "RT" : "LRB");
    textField = ZwCreateManagedFromArgList(XmCreateTextField, form, "text", textArgs);
    ZwSetTextEditable(textField, 1);
    XtAddCallback(textField, XmNactivateCallback, onCommit, this);
    if (commitOnLosingFocus)
        XtAddCallback(textField, XmNlosingFocusCallback, onCommit, this);

    if (!labelText.isNull()) {
        ZwArgList labelArgs;
        labelArgs.add(XmNlabelString, labelArgs.addXmString(labelText.chars()));
        labelArgs.attachForm(horizontal ? "LTB" : "LRT");
        label = ZwCreateManagedFromArgList(XmCreateLabel, form, "label", labelArgs);
    }

    // With extendRange a stored 120 in a range of 0 to 100 opens the scale at 0 to 120.
    int low = extendRange ? std::min(minimum, currentValue) : minimum;
    int high = extendRange ? std::max(maximum, currentValue) : maximum;
    ZwArgList scaleArgs;
    if (!title.isNull())
        scaleArgs.add(XmNtitleString, scaleArgs.addXmString(title.chars()));
    if (horizontal) {
        scaleArgs.add(XmNorientation, XmHORIZONTAL);
        if (!scaleWidth.isEmpty())
            scaleArgs.add(XmNwidth, scaleWidth.value());
    } else {
        scaleArgs.add(XmNorientation, XmVERTICAL);
        if (!scaleHeight.isEmpty())
            scaleArgs.add(XmNheight, scaleHeight.value());
    }
    scaleArgs.add(XmNshadowThickness, ZwShadowThickness());
    scaleArgs.add(XmNhighlightThickness, ZwHighlightThickness());
    // The widget needs a value inside a non-empty range, whatever is stored.
    high = std::max(high, low + 1);
    scaleArgs.add(XmNminimum, low);
    scaleArgs.add(XmNmaximum, high);
    scaleArgs.add(XmNscaleMultiple, scaleMultipleOf(low, high));
    // Only the widget's value is limited; currentValue stays as stored. Without extendRange, 120
    // in a range of 0 to 100 puts the scale at 100 while the text reads 120.
    scaleArgs.add(XmNvalue, std::max(low, std::min(currentValue, high)));
    // The form's own background is passed on, so a colour given in the caller's arguments reaches
    // the scale as well.
    scaleArgs.add(XmNbackground, background);
    if (horizontal) {
        if (label)
            scaleArgs.attachWidgetOffset("L", label, 5);
        else
            scaleArgs.attachForm("L");
        scaleArgs.attachWidgetOffset("R", textField, 5);
        // Without a title the scale hangs from the top only, at an offset of 7 or the text margin
        // plus 2, so a margin of 3 gives 5. With a title it is attached at the top and the bottom.
        if (title.isNull()) {
            scaleArgs.attachFormOffset(
                "T", textMarginHeight.isEmpty() ? 7 : textMarginHeight.value() + 2);
        } else {
            scaleArgs.attachForm("TB");
        }
    } else {
        if (label)
            scaleArgs.attachWidgetOffset("T", label, 5);
        else
            scaleArgs.attachForm("T");
        scaleArgs.attachForm("R");
        scaleArgs.attachWidgetOffset("B", textField, 5);
    }
    scale = ZwCreateManagedFromArgList(XmCreateScale, form, "scale", scaleArgs);
    XtAddCallback(scale, XmNvalueChangedCallback, onValueChanged, this);
    XtAddCallback(scale, XmNdragCallback, onDrag, this);
}

void ZwScaleText::manage() {
    if (!form)
        return;
    // The fields are public, so a range or value assigned directly since create is taken up here
    // before the form appears.
    setScale(currentValue);
    writeText();
    XtManageChild(form);
}

void ZwScaleText::unmanage() {
    if (form)
        XtUnmanageChild(form);
}

// --- Value and range

void ZwScaleText::writeText() {
    if (textField)
        ZwSetText(textField, textOf(currentValue).chars());
}

void ZwScaleText::setScale(int v) {
    if (!scale)
        return;
    // The range is worked out afresh from minimum and maximum, so an earlier widening does not
    // stick: in 0 to 100 the value 120 gives 0 to 120, and a later 50 gives 0 to 100 again.
    int low = extendRange ? std::min(minimum, v) : minimum;
    int high = extendRange ? std::max(maximum, v) : maximum;
    // A range of 5 to 5 is handed over as 5 to 6, because the scale needs its maximum above its
    // minimum.
    high = std::max(high, low + 1);
    XtVaSetValues(scale, XmNminimum, low, XmNmaximum, high, XmNvalue,
                  std::max(low, std::min(v, high)), nullptr);
}

// The value is stored without being limited to the range, and no callback runs.
void ZwScaleText::setRange(int min, int max, int v) {
    minimum = min;
    maximum = max;
    currentValue = v;
    if (!form)
        return;
    setScale(v);
    writeText();
}

void ZwScaleText::setRangeFloat(float min, float max, float v) {
    setRange(toScaleUnits(min), toScaleUnits(max), toScaleUnits(v));
}

void ZwScaleText::setValue(int v, bool notify) {
    if (v == currentValue)
        return;
    currentValue = v;
    // Before create the new value is only stored, and the callback does not run even with notify.
    if (!form)
        return;
    setScale(v);
    writeText();
    if (notify) {
        // Both flags are cleared before the call, so a callback that reads them does not take this
        // change for a drag or for leaving the field.
        dragging = false;
        committedOnFocusLoss = false;
        call(valueChangedCallback);
    }
}

void ZwScaleText::setValueFloat(float v) {
    // The comparison is made in scale units: with 2 places 0.151 and 0.15 are both 15, so going
    // from one to the other changes nothing.
    int units = toScaleUnits(v);
    if (units != currentValue)
        setValue(units, false);
}

// The third number is the stored value, which can differ from value() when it lies outside the
// range.
void ZwScaleText::getRange(int* min, int* max, int* v) const {
    *min = minimum;
    *max = maximum;
    *v = currentValue;
}

void ZwScaleText::getRangeFloat(float* min, float* max, float* v) const {
    *min = toReal(minimum);
    *max = toReal(maximum);
    *v = toReal(currentValue);
}

int ZwScaleText::value() const {
    if (!scale)
        return currentValue;
    int v = 0;
    XmScaleGetValue(scale, &v);
    return v;
}

float ZwScaleText::valueFloat() const { return toReal(value()); }

void ZwScaleText::setSensitive(bool sensitive) {
    if (textField)
        ZwSetTextEditable(textField, sensitive);
    if (scale)
        XtSetSensitive(scale, sensitive);
}

// --- What the widgets report

void ZwScaleText::call(Callback callback) {
    if (callback)
        callback(this, userData);
}

void ZwScaleText::scaleMoved(int v) {
    dragging = false;
    committedOnFocusLoss = false;
    // When a drag ends, scaleDragged has already stored this value, so the value-changed callback
    // does not run a second time for it.
    if (v != currentValue) {
        currentValue = v;
        writeText();
        call(valueChangedCallback);
    }
    // The range is fitted again only after the move; scaleDragged leaves it alone, so it does not
    // change under the pointer. currentValue is used instead of v because the callback may have
    // stored another number.
    if (extendRange)
        setScale(currentValue);
}

void ZwScaleText::scaleDragged(int v) {
    // The start hook runs before the flag and the value change, so it still finds the number from
    // before the drag in currentValue.
    if (!dragging)
        call(dragStartCallback);
    dragging = true;
    committedOnFocusLoss = false;
    currentValue = v;
    writeText();
    call(valueChangedCallback);
}

void ZwScaleText::textCommitted(bool losingFocus) {
    dragging = false;
    committedOnFocusLoss = losingFocus;
    bool read = false;
    if (decimalPoints.isEmpty()) {
        int number = 0;
        read = ZwGetTextInt(textField, nullptr, &number, minimum, maximum);
        if (read) {
            setScale(number);
            currentValue = number;
            call(valueChangedCallback);
        }
    } else {
        float real = 0;
        // Any real is accepted and then limited here. With 2 places and a range of 1 to 300 units,
        // a typed 5 becomes 3.0 and is stored as 300; with extendRange it stays 5 and is stored as
        // 500.
        read = ZwGetTextFloat(textField, nullptr, &real, -FLT_MAX, FLT_MAX);
        if (read) {
            if (!extendRange)
                real = std::max(toReal(minimum), std::min(real, toReal(maximum)));
            int units = toScaleUnits(real);
            setScale(units);
            currentValue = units;
            // The text is rewritten to show what was stored, so a typed 0.154 turns into 0.15 with
            // 2 places.
            writeText();
            call(valueChangedCallback);
        }
    }
    // Unreadable input rings the bell and puts the stored value back into the field; currentValue
    // is not touched.
    if (!read) {
        XBell(XtDisplay(textField), 100);
        writeText();
    }
    // The commit hook runs after a failed read as well, and always after the value-changed hook.
    call(commitCallback);
}

void ZwScaleText::onValueChanged(Widget, XtPointer self, XtPointer callData) {
    static_cast<ZwScaleText*>(self)->scaleMoved(
        static_cast<XmScaleCallbackStruct*>(callData)->value);
}

void ZwScaleText::onDrag(Widget, XtPointer self, XtPointer callData) {
    static_cast<ZwScaleText*>(self)->scaleDragged(
        static_cast<XmScaleCallbackStruct*>(callData)->value);
}

void ZwScaleText::onCommit(Widget, XtPointer self, XtPointer callData) {
    auto* cbs = static_cast<XmAnyCallbackStruct*>(callData);
    // One function serves both callbacks, and the reason tells leaving the field from Return.
    static_cast<ZwScaleText*>(self)->textCommitted(cbs && cbs->reason == XmCR_LOSING_FOCUS);
}

void ZwScaleText::onFormDestroyed(Widget, XtPointer self, XtPointer) {
    auto* s = static_cast<ZwScaleText*>(self);
    // With form null the destructor skips its XtRemoveCallback calls, which would otherwise reach
    // destroyed widgets.
    s->form = s->label = s->scale = s->textField = nullptr;
}
