/*
 * Keeps one raw integer in step with a wheel and a text field. Numbers set by the owner pass
 * through toRaw into value and, once the widgets exist, sync brings both displays up to date.
 * Wheel changes arrive through the handlers that connectWheel installs; wheelDragged turns them
 * into steps, limits the result and rewrites the text. wheelBase records how much of the wheel's
 * turning has already been counted, so it must be reset whenever value is set from outside.
 */
#include "widgets/ZuThumbWheelText.h"

#include "widgets/ZuIntConversion.h"

#include "base/ZtCString.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

ZuThumbWheelText::ZuThumbWheelText(const Settings& settings)
    : label(settings.label),
      columns(settings.columns),
      width(settings.width),
      commitOnLosingFocus(settings.commitOnLosingFocus),
      minimum(INT_MIN),
      maximum(INT_MAX),
      decimalPlaces(settings.decimalPlaces) {}

ZuThumbWheelText::~ZuThumbWheelText() {
    columns.reset();
    width.reset();
    decimalPlaces.reset();
    magic = 0;
    label = ZtStr();
}

int ZuThumbWheelText::unboundedMin() { return INT_MIN; }
int ZuThumbWheelText::unboundedMax() { return INT_MAX; }
float ZuThumbWheelText::unboundedMinFloat() { return -FLT_MAX; }
float ZuThumbWheelText::unboundedMaxFloat() { return FLT_MAX; }

int ZuThumbWheelText::decimals() const {
    return decimalPlaces.isEmpty() ? 0 : decimalPlaces.value();
}

// Single precision, like the reals it scales; no decimal places give 1.
float ZuThumbWheelText::powerOfTen() const {
    float p = 1;
    for (int i = 0; i < decimals(); ++i)
        p *= 10;
    return p;
}

int ZuThumbWheelText::toRaw(float real) const {
    if (real == -FLT_MAX)
        return INT_MIN;
    if (real == FLT_MAX)
        return INT_MAX;
    // With two places, 1.25 becomes 125; toReal divides by the same power to get 1.25 back.
    float product = powerOfTen() * real;
    return ZuRoundHalfUp(static_cast<double>(product));
}

bool ZuThumbWheelText::rawHolds(float real) const {
    if (real == -FLT_MAX || real == FLT_MAX)
        return true;
    // The product and its rounding as toRaw makes them; comparisons with a
    // NaN are false.
    const float product = powerOfTen() * real;
    // The ends themselves are excluded below, since as raw values they mean unbounded. The rounded
    // number is compared as a double, before any clamping could hide an overflow.
    const double rounded = std::floor(static_cast<double>(product) + 0.5);
    return rounded > static_cast<double>(INT_MIN) && rounded < static_cast<double>(INT_MAX);
}

float ZuThumbWheelText::toReal(int raw) const {
    if (raw == INT_MIN)
        return -FLT_MAX;
    if (raw == INT_MAX)
        return FLT_MAX;
    if (decimals() == 0)
        return static_cast<float>(raw);
    return static_cast<float>(raw) / powerOfTen();
}

ZtStr ZuThumbWheelText::textOf(int raw) const {
    // Room for FLT_MAX in full with its places; longer texts are cut.
    char text[128];
    // Unset and zero places differ at the ends: unset prints INT_MIN as an integer, while zero
    // places go through toReal and print -FLT_MAX in full.
    if (decimalPlaces.isEmpty()) {
        ZtSnprintf(text, sizeof text, "%d", raw);
    } else {
        double real = toReal(raw);
        if (wholeSteps)
            ZtSnprintf(text, sizeof text, "%.0f", std::floor(real + 0.5));
        else
            ZtSnprintf(text, sizeof text, "%.*f", decimals(), real);
    }
    return text;
}

float ZuThumbWheelText::displayedValue(float real) const {
    char text[128];
    // With two places, 1.237 becomes raw 124, is written as "1.24" and read back as 1.24.
    ZtSnprintf(text, sizeof text, "%.*f", decimals(), static_cast<double>(toReal(toRaw(real))));
    return std::strtof(text, nullptr);
}

void ZuThumbWheelText::setValue(int raw) {
    // The raw value is stored as given, without limiting it to the range. Before creation there is
    // no wheel or field to update, so the value waits for a later sync.
    value = wheelBase = raw;
    if (isCreated())
        sync();
}

void ZuThumbWheelText::setValueFloat(float real) { setValue(toRaw(real)); }

void ZuThumbWheelText::setRange(int min, int max, int raw) {
    minimum = min;
    maximum = max;
    value = wheelBase = raw;
    if (isCreated())
        sync();
}

void ZuThumbWheelText::setRangeFloat(float min, float max, float real) {
    setRange(toRaw(min), toRaw(max), toRaw(real));
}

void ZuThumbWheelText::sync() {
    ZuThumbWheel* w = wheel();
    // Assigning the position directly bypasses the wheel's callbacks, so this cannot come back as
    // a drag.
    w->position = w->positionOf(value);
    updateText(value);
}

void ZuThumbWheelText::updateText(int raw) { setText(textOf(raw)); }

void ZuThumbWheelText::setWheelFromFloat(float real) {
    ZuThumbWheel* w = wheel();
    w->position = w->positionOf(toRaw(real));
}

void ZuThumbWheelText::call(const Handler& handler) {
    if (handler.function)
        handler.function(this, handler.clientData);
}

void ZuThumbWheelText::wheelDragged(const ZuThumbWheelCallbackStruct& data) {
    // Only the turning since wheelBase counts. With scale 2, a wheel going from 0 to 3 gives 6
    // steps.
    double steps = std::floor((static_cast<double>(data.value) - wheelBase) * scale + 0.5);
    double factor = 1;
    // With two places a whole step is 100 raw units, which is 1.00 as shown.
    if (!decimalPlaces.isEmpty() && wholeSteps)
        factor = std::floor(powerOfTen() + 0.5);
    // A factor applies when its modifier is held alone; Shift with Control, or either with Alt,
    // leaves the step as it is.
    if (data.shift && !data.control && !data.alt)
        factor *= shiftFactor;
    else if (data.control && !data.shift && !data.alt)
        factor *= controlFactor;

    int old = value;
    int moved = ZuFloorToInt(static_cast<double>(old) + std::floor(factor * steps + 0.5));
    // Advances in wheel units, without the factor: 6 steps at scale 2 add 3. It advances even when
    // the value is stopped at a limit, so turning back takes effect at once.
    wheelBase = ZuFloorToInt(static_cast<double>(wheelBase) + std::floor(steps / scale));

    // A value outside the range may move back toward it, never further out.
    if (moved < minimum) {
        if (old >= minimum)
            moved = minimum;
        else if (moved < old)
            moved = old;
    }
    // With a maximum of 100, a value of 98 moved to 105 stops at 100. A value already at 120 may
    // go to 110, but a move to 125 leaves it at 120.
    if (moved > maximum) {
        if (old <= maximum)
            moved = maximum;
        else if (moved > old)
            moved = old;
    }
    if (moved == old)
        return;
    value = moved;
    updateText(moved);
    call(valueChangedCallback);
}

void ZuThumbWheelText::wheelDragEnded() {
    // With two places, raw 125 is 1.25 and snaps to 1, raw 100. The unbounded ends are left out so
    // that they stay ends. Snapping comes before the callback, which therefore sees the final
    // value.
    if (!decimalPlaces.isEmpty() && wholeSteps && value != INT_MIN && value != INT_MAX)
        setValueFloat(std::floor(toReal(value) + 0.5f));
    call(dragEndCallback);
}

void ZuThumbWheelText::connectWheel() {
    ZuThumbWheel* w = wheel();
    // The wheel keeps a plain pointer to this entry, so the entry must outlive the wheel's calls.
    // The value-set handler is left as it is.
    w->dragStartCallback = {onWheelDragStart, this};
    w->valueChangedCallback = {onWheelChanged, this};
    w->dragEndCallback = {onWheelDragEnd, this};
}

void ZuThumbWheelText::onWheelDragStart(ZuThumbWheel*, void* self, ZuThumbWheelCallbackStruct*) {
    auto* entry = static_cast<ZuThumbWheelText*>(self);
    entry->call(entry->dragStartCallback);
}

void ZuThumbWheelText::onWheelChanged(ZuThumbWheel*, void* self, ZuThumbWheelCallbackStruct* data) {
    static_cast<ZuThumbWheelText*>(self)->wheelDragged(*data);
}

void ZuThumbWheelText::onWheelDragEnd(ZuThumbWheel*, void* self, ZuThumbWheelCallbackStruct*) {
    static_cast<ZuThumbWheelText*>(self)->wheelDragEnded();
}
