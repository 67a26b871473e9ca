// Reading and writing Motif text fields (XmTextField) and texts (XmText) as
// strings, integers and reals. The validated reads check the text against a
// range and show what is wrong in an error box on the field's parent:
//
//     int count;
//     if (!ZwGetTextInt(field, "Count", &count, 1, INT_MAX)) return;   // box shown
//
// INT_MIN / INT_MAX and -FLT_MAX / FLT_MAX leave a side of the range open. A
// null value name shows no box; the read only fails.
#pragma once

#include "base/ZtStr.h"
#include "base/ZtTextValidator.h"

#include <X11/Intrinsic.h>

// A validator whose complaints show in an error box on parent. Lives on the
// stack of one call.
class MotifValidator : public ZtTextValidator {
public:
    MotifValidator(const char* name, Widget parent) : ZtTextValidator(name), parent(parent) {}
    void report(const ZtStr& message) override;

    Widget parent;
};

// ---------------------------------------------------------------------------
// [SECTION] Text fields

// The value without trailing white space.
ZtStr ZwGetText(Widget textField);
// Sets the value, with the insertion point at its end, unless the field
// already shows it (as ZwGetText reads it).
void ZwSetText(Widget textField, const char* text);
void ZwSetTextInt(Widget textField, int value);
// format null means "%g"; a value that shows as zero is written as plain
// zero, never "-0".
void ZwSetTextFloat(Widget textField, const char* format, float value);
// True and *value set when the text is a number within the range.
bool ZwGetTextInt(Widget textField, const char* name, int* value, int minimum, int maximum);
bool ZwGetTextFloat(Widget textField, const char* name, float* value, float minimum,
                    float maximum);
// The same for a hexadecimal number (an optional 0x prefix); the range
// messages show the bounds in hexadecimal.
bool ZwGetTextHex(Widget textField, const char* name, int* value, int minimum, int maximum);
void ZwSelectAllText(Widget textField);
ZtStr ZwGetTextSelection(Widget textField);
void ZwClearTextSelection(Widget textField);
// Leaving the field calls its activate callbacks, as Return does.
void ZwActivateOnLosingFocus(Widget textField, XtPointer clientData);

// ---------------------------------------------------------------------------
// [SECTION] Multi-line texts: the same operations on an XmText

ZtStr ZwGetMultiLineText(Widget text);
void ZwSetMultiLineText(Widget text, const char* value);
void ZwSetMultiLineTextInt(Widget text, int value);
void ZwSetMultiLineTextFloat(Widget text, const char* format, float value);
bool ZwGetMultiLineTextInt(Widget text, const char* name, int* value, int minimum, int maximum);
bool ZwGetMultiLineTextFloat(Widget text, const char* name, float* value, float minimum,
                             float maximum);
ZtStr ZwGetMultiLineSelection(Widget text);
void ZwClearMultiLineSelection(Widget text);

// The complaint of a hexadecimal read for the text: "" when the text is a
// number within the range (stored in *value).
ZtStr ZwHexComplaint(const char* name, const ZtStr& text, int* value, int minimum, int maximum);
