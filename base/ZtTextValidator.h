// ZtTextValidator checks a number typed as text against a range and hands
// each complaint, already worded with the element's name, to report(). The
// widget library shows the message in an error box; TextValidator is the
// silent one for callers that only want the value. Also the float-to-text
// formatting of text fields, so that a value and its display agree.
#pragma once

#include "base/ZtStr.h"

class ZtTextValidator {
public:
    // name: the element as messages name it; null builds and reports nothing.
    explicit ZtTextValidator(const char* name) : name(name) {}

    // The whole text must be a finite number within min..max (inclusive);
    // -FLT_MAX as min and FLT_MAX as max leave that side open. out is written
    // only on success.
    bool validateFloat(const ZtStr& text, float* out, float min, float max);
    // The same for a decimal integer; INT_MIN and INT_MAX leave a side open.
    bool validateInt(const ZtStr& text, int* out, int min, int max);

    ZtStr noValueMessage() const;
    ZtStr invalidInputMessage() const;
    ZtStr rangeMessage(float min, float max) const;
    ZtStr minMessage(float min) const;
    ZtStr maxMessage(float max) const;

    // Receives each complaint; the base keeps it to itself.
    virtual void report(const ZtStr& message);

    const char* name;

protected:
    // Validators are plain values built for one check, never deleted through
    // a base pointer.
    ~ZtTextValidator() = default;
    ZtTextValidator(const ZtTextValidator&) = default;
    ZtTextValidator& operator=(const ZtTextValidator&) = default;

private:
    void complain(const ZtStr& message);
};

// A validator that keeps its complaints to itself.
class TextValidator : public ZtTextValidator {
public:
    explicit TextValidator(const char* name = "Dummy Name") : ZtTextValidator(name) {}
    void report(const ZtStr&) override {}
};

// The value in the format (null: "%g"), with a negative zero shown as zero:
// -0.001 at "%.2f" gives 0.00. The format must print the number alone.
ZtStr ZtFloatToStr(const char* format, float value);
// a differs from b as b shows at the format (a NaN always differs).
bool ZtFloatDiffersAtFormat(const char* format, float a, float b);
// The number in text (0 when there is none) differs from value as value shows
// at the format: the text does not show the value.
bool ZtTextDiffersFromFloat(const ZtStr& text, const char* format, float value);
