// ZuThumbWheelText: the logic of a number entry made of an optional label,
// an unbounded thumb wheel and a text field. Dragging the wheel changes the
// value step by step, typing a number and pressing Return sets it, and the
// two stay in step. The value is kept in raw units: the shown number times
// ten to the power of the decimal places (the number itself without decimal
// places); INT_MIN and INT_MAX stand for -FLT_MAX and +FLT_MAX, the
// unbounded ends. ZwThumbWheelText builds the Motif widgets.
//
// The object exists before its widgets: set the value and the options,
// then create and manage.
#pragma once

#include "widgets/ZuThumbWheel.h"

#include "base/ZtOptional.h"
#include "base/ZtStr.h"

class ZuThumbWheelText {
public:
    static constexpr int kMagic = 16773411;

    struct Settings {
        ZtStr label;                    // null: no label
        ZtOptional<int> columns;        // of the text field
        ZtOptional<int> width;          // of the wheel
        ZtOptional<int> decimalPlaces;  // unset: a whole number
        bool commitOnLosingFocus = false;
    };

    using Callback = void (*)(ZuThumbWheelText* entry, void* clientData);
    struct Handler {
        Callback function = nullptr;  // null: no call
        void* clientData = nullptr;
    };

    explicit ZuThumbWheelText(const Settings& settings);
    ZuThumbWheelText(const ZuThumbWheelText&) = delete;
    ZuThumbWheelText& operator=(const ZuThumbWheelText&) = delete;
    virtual ~ZuThumbWheelText();

    // --- What the toolkit does
    virtual bool isCreated() const = 0;
    virtual ZuThumbWheel* wheel() = 0;
    virtual const ZuThumbWheel* wheel() const = 0;
    virtual void setText(const ZtStr& text) = 0;
    // The field's number; false (and the value untouched) when it is none.
    virtual bool getTextInt(int& value) = 0;
    virtual bool getTextFloat(float& value) = 0;

    // --- The unbounded ends
    static int unboundedMin();
    static int unboundedMax();
    static float unboundedMinFloat();
    static float unboundedMaxFloat();

    // --- Conversions between shown numbers and raw units
    // The decimal places, 0 when unset.
    int decimals() const;
    // -FLT_MAX and +FLT_MAX give the ends; otherwise floor(10^d x + 0.5),
    // clamped to the int range (a number too large for it is an end).
    int toRaw(float real) const;
    // Raw units hold the real: an end (-FLT_MAX, +FLT_MAX), or a finite
    // number that toRaw turns into an int strictly between the ends. A
    // number that toRaw would make an end, a NaN and an infinity are not
    // held.
    bool rawHolds(float real) const;
    float toReal(int raw) const;
    // The real as the text field would show it: converted to raw units and
    // back, written with the decimal places and read again.
    float displayedValue(float real) const;
    // The text for a raw value: "%d" without decimal places; with them the
    // real with d places, or rounded to a whole number with whole steps.
    ZtStr textOf(int raw) const;

    // --- Value and range. None of these calls a callback.
    void setValue(int raw);
    void setValueFloat(float real);
    float valueFloat() const { return toReal(value); }
    float minFloat() const { return toReal(minimum); }
    float maxFloat() const { return toReal(maximum); }
    void setRange(int min, int max, int raw);
    void setRangeFloat(float min, float max, float real);
    // The wheel to the value's position (the picture stays) and the text.
    void sync();
    void updateText(int raw);

    // --- What the wheel and the text field report
    // Each change of the wheel's value during a drag.
    void wheelDragged(const ZuThumbWheelCallbackStruct& data);
    // With whole steps the value snaps to a whole shown unit; then the
    // drag-end callback.
    void wheelDragEnded();
    // Routes the wheel's drag start, value changes and drag end here.
    void connectWheel();
    // The wheel turned to the raw value of a real.
    void setWheelFromFloat(float real);

    // --- Fields
    ZtStr label;
    ZtOptional<int> columns;
    ZtOptional<int> width;
    int value = 0;  // raw units
    bool commitOnLosingFocus = false;
    int magic = kMagic;
    int minimum;             // raw units; INT_MIN: unbounded
    int maximum;             // raw units; INT_MAX: unbounded
    int wheelBase = 0;       // the wheel's value at the last synchronisation
    bool unclamped = false;  // typed values are not limited to the range
    float scale = 1;         // raw units per wheel step
    float shiftFactor = 1;
    float controlFactor = 1;
    ZtOptional<int> decimalPlaces;
    bool wholeSteps = false;  // steps and text in whole shown units
    Handler committedCallback;
    Handler dragStartCallback;
    Handler dragEndCallback;
    Handler valueChangedCallback;

protected:
    void call(const Handler& handler);

private:
    float powerOfTen() const;
    static void onWheelDragStart(ZuThumbWheel*, void* self, ZuThumbWheelCallbackStruct*);
    static void onWheelChanged(ZuThumbWheel*, void* self, ZuThumbWheelCallbackStruct* data);
    static void onWheelDragEnd(ZuThumbWheel*, void* self, ZuThumbWheelCallbackStruct*);
};
