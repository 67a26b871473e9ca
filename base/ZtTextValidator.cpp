/*
 * Checks entered text against float or int bounds, and tells whether a float differs from what a
 * text or a format shows. A validation fails on empty text, then on text that does not convert,
 * then on a value out of range; each failure returns false and leaves *out as it was. With a name
 * set, the failure also builds a message that goes through complain to report, whose body here is
 * empty. The comparisons at the end reuse validateFloat to turn shown text back into a number.
 */
#include "base/ZtTextValidator.h"

#include <cfloat>
#include <climits>

namespace {

// Keeps a null name from reaching %s or the string concatenation, since the message builders do
// not test name themselves.
const char* nameText(const char* name) {
    return name ? name : "";
}

// The number a text shows for the comparisons below: 0 when it shows none.
float shownNumber(const ZtStr& text) {
    TextValidator reader;
    float value = 0;
    if (!reader.validateFloat(text, &value, -FLT_MAX, FLT_MAX)) value = 0;
    return value;
}

}  // namespace

void ZtTextValidator::report(const ZtStr&) {}

void ZtTextValidator::complain(const ZtStr& message) {
    if (name) report(message);
}

ZtStr ZtTextValidator::noValueMessage() const {
    return ZtStr("No value entered for ") + nameText(name) + ".";
}

ZtStr ZtTextValidator::invalidInputMessage() const {
    return ZtStr("Invalid input for ") + nameText(name) + ".";
}

ZtStr ZtTextValidator::rangeMessage(float min, float max) const {
    ZtStr s;
    s.sprintf("The valid range for %s is %.3f - %.3f.", nameText(name), static_cast<double>(min),
              static_cast<double>(max));
    return s;
}

ZtStr ZtTextValidator::minMessage(float min) const {
    ZtStr s;
    s.sprintf("The value of %s must be greater than or equal to %.3f.", nameText(name),
              static_cast<double>(min));
    return s;
}

ZtStr ZtTextValidator::maxMessage(float max) const {
    ZtStr s;
    s.sprintf("The value of %s must be less than or equal to %.3f.", nameText(name),
              static_cast<double>(max));
    return s;
}

bool ZtTextValidator::validateFloat(const ZtStr& text, float* out, float min, float max) {
    if (text.length() == 0) {
        // complain tests name too; testing it here avoids building a message that would be
        // dropped.
        if (name) complain(noValueMessage());
        return false;
    }
    double value = 0;
    if (!text.toDouble(&value)) {
        if (name) complain(invalidInputMessage());
        return false;
    }
    // The test is made in double so that a value just beyond a bound is not
    // rounded onto it.
    if (value >= static_cast<double>(min) && value <= static_cast<double>(max)) {
        *out = static_cast<float>(value);
        return true;
    }
    if (!name) return false;
    // -FLT_MAX and FLT_MAX mean an open bound, and the open side picks the wording: 0 with FLT_MAX
    // gives minMessage, 0 with 10 gives rangeMessage. With both open, a value such as 1e39 still
    // fails and gets maxMessage.
    if (min != -FLT_MAX)
        complain(max != FLT_MAX ? rangeMessage(min, max) : minMessage(min));
    else
        complain(maxMessage(max));
    return false;
}

bool ZtTextValidator::validateInt(const ZtStr& text, int* out, int min, int max) {
    if (text.length() == 0) {
        if (name) complain(noValueMessage());
        return false;
    }
    int value = 0;
    if (!text.toInt(&value)) {
        if (name) complain(invalidInputMessage());
        return false;
    }
    if (value >= min && value <= max) {
        *out = value;
        return true;
    }
    if (!name) return false;
    ZtStr message;
    // INT_MIN and INT_MAX play the part of the open bounds here. name is known to be set by now,
    // so it goes to %s directly.
    if (min == INT_MIN)
        message.sprintf("The value of %s must be less than or equal to %d.", name, max);
    else if (max == INT_MAX)
        message.sprintf("The value of %s must be greater than or equal to %d.", name, min);
    else
        message.sprintf("The valid range for %s is %d - %d.", name, min, max);
    complain(message);
    return false;
}

ZtStr ZtFloatToStr(const char* format, float value) {
    if (!format) format = "%g";
    ZtStr text;
    text.sprintf(format, static_cast<double>(value));
    // Read the shown number back (text after it is ignored) and print that,
    // so a value that rounds to a negative zero prints as a plain zero.
    float shown = 0;
    text.toFloat(&shown);
    // With "%.1f", -0.04 first prints as "-0.0"; that reads back as negative zero, which equals 0,
    // so the second print gives "0.0".
    text.sprintf(format, shown == 0 ? 0.0 : static_cast<double>(shown));
    return text;
}

bool ZtFloatDiffersAtFormat(const char* format, float a, float b) {
    float shown = shownNumber(ZtFloatToStr(format, b));
    // Only b goes through the format; a is compared as it stands. With "%.2f", a = 0.33 and b =
    // 0.333 do not differ, but swapped they do. The negated equality makes a NaN in a count as
    // different.
    return !(a == shown);
}

bool ZtTextDiffersFromFloat(const ZtStr& text, const char* format, float value) {
    // Text that is empty or does not convert counts as 0, so it does not differ from a value the
    // format shows as zero.
    return ZtFloatDiffersAtFormat(format, shownNumber(text), value);
}
