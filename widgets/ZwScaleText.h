// ZwScaleText: one number edited with a Motif scale and a text field side
// by side (or one above the other), with an optional label and title.
// Dragging the scale rewrites the text; typing a number and pressing Return
// (or leaving the field, when asked) moves the scale. It works on integers,
// or with decimalPoints on fixed-point reals that the scale holds as
// integers: with d places a real x is held as floor(10^d x + 0.5).
// intMinusInfinity and intPlusInfinity stand for -FLT_MAX and FLT_MAX in
// both directions; every real converts into that range.
//
//     ZwScaleText radius;
//     radius.labelText = "Radius";
//     radius.decimalPoints = 2;
//     radius.setRangeFloat(0.01f, 3.0f, 0.15f);
//     radius.create(form, "radiusScaleText", args);
//     radius.manage();
#pragma once

#include "base/ZtOptional.h"
#include "base/ZtStr.h"

#include <X11/Intrinsic.h>

#include <cfloat>

class ZwArgList;

class ZwScaleText {
public:
    static constexpr int intMinusInfinity = -536870911;
    static constexpr int intPlusInfinity = 536870911;
    static constexpr float floatMinusInfinity = -FLT_MAX;
    static constexpr float floatPlusInfinity = FLT_MAX;

    using Callback = void (*)(ZwScaleText* scaleText, void* userData);

    ZwScaleText() = default;
    ZwScaleText(const ZwScaleText&) = delete;
    ZwScaleText& operator=(const ZwScaleText&) = delete;
    // Takes its callbacks off the widgets that still exist; the widgets
    // belong to the parent's tree.
    ~ZwScaleText();

    // --- Building
    // The form stays unmanaged; the caller's arguments go to it.
    void create(Widget parent, const char* name, const ZwArgList& args);
    void create(Widget parent, const char* name);
    // The scale to the value, the text rewritten, the form managed.
    void manage();
    void unmanage();

    // --- Value and range, in scale units unless the name says Float
    void setRange(int min, int max, int value);
    void setRangeFloat(float min, float max, float value);
    // Nothing when equal to the stored value. With notify (and widgets) the
    // value-changed callback runs.
    void setValue(int value, bool notify);
    void setValueFloat(float value);
    void getRange(int* min, int* max, int* value) const;
    void getRangeFloat(float* min, float* max, float* value) const;
    // The scale's current value (the stored one before create).
    int value() const;
    float valueFloat() const;
    void setSensitive(bool sensitive);
    // The real as the text field would show it.
    void realAsShown(float real, float* shown) const;

    // --- Conversions
    int toScaleUnits(float real) const;
    float toReal(int units) const;
    // "%d", or the real with the decimal places.
    ZtStr textOf(int units) const;
    // "scaleMultiple" of a range: 10 when it spans more than 9, else 1.
    static int scaleMultipleOf(int min, int max);

    // --- Fields
    Widget form = nullptr;  // null before create and once destroyed
    Widget label = nullptr;
    Widget scale = nullptr;
    Widget textField = nullptr;
    ZtStr labelText;  // null: no label
    ZtStr title;      // the scale's "titleString"; null: none
    bool commitOnLosingFocus = false;
    // Values beyond the range widen it instead of being limited to it.
    bool extendRange = false;
    int minimum = 0;
    int maximum = 100;
    int currentValue = 0;  // the stored value, in scale units
    int horizontal = 1;
    ZtOptional<int> scaleWidth;
    ZtOptional<int> scaleHeight;
    ZtOptional<int> decimalPoints;
    ZtOptional<int> textColumns;
    ZtOptional<int> textMarginHeight;
    bool dragging = false;
    bool committedOnFocusLoss = false;  // the last commit came from leaving the field
    Callback dragStartCallback = nullptr;
    Callback commitCallback = nullptr;
    Callback valueChangedCallback = nullptr;
    void* userData = nullptr;

private:
    float powerOfTen() const;
    void writeText();
    // "minimum", "maximum" and "value" of the scale in one go, the range
    // widened to the value with extendRange.
    void setScale(int value);
    void scaleMoved(int value);
    void scaleDragged(int value);
    void textCommitted(bool losingFocus);
    void call(Callback callback);

    static void onValueChanged(Widget, XtPointer self, XtPointer callData);
    static void onDrag(Widget, XtPointer self, XtPointer callData);
    static void onCommit(Widget, XtPointer self, XtPointer callData);
    static void onFormDestroyed(Widget, XtPointer self, XtPointer);
};
