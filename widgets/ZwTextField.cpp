/*
 * Reads and writes the contents of single-line and multi-line text widgets through one set of
 * helpers. Each helper takes a TextOps table, and the paired public functions pick fieldOps or
 * textOps, so a change to a helper affects both kinds of widget. Numbers are written as formatted
 * strings through setText and read back through getText and a validator built for that one call.
 * The hexadecimal read takes its own path: ZwHexComplaint judges the text without touching a
 * widget, and ZwGetTextHex shows the result.
 */
#include "widgets/ZwTextField.h"

#include "widgets/ZwMessageBox.h"

#include <Xm/Text.h>
#include <Xm/TextF.h>

#include <climits>
#include <cstring>

void MotifValidator::report(const ZtStr& message) { ZwShowErrorOk(parent, message.chars()); }

namespace {

// The operations that differ between XmTextField and XmText.
struct TextOps {
    char* (*getString)(Widget);
    void (*setString)(Widget, char*);
    void (*setInsertionPosition)(Widget, XmTextPosition);
    char* (*getSelection)(Widget);
    void (*clearSelection)(Widget, Time);
};

// The entries follow the order of the members in TextOps. getString and getSelection have the same
// type, so swapping them would still compile.
const TextOps fieldOps = {XmTextFieldGetString, XmTextFieldSetString,
                          XmTextFieldSetInsertionPosition, XmTextFieldGetSelection,
                          XmTextFieldClearSelection};
const TextOps textOps = {XmTextGetString, XmTextSetString, XmTextSetInsertionPosition,
                         XmTextGetSelection, XmTextClearSelection};

// Takes a Motif copy and frees it.
ZtStr takeString(char* chars) {
    // chars can be null, since Motif returns null when nothing is selected; XtFree accepts that.
    ZtStr s(chars);
    XtFree(chars);
    return s;
}

ZtStr getText(const TextOps& ops, Widget w) {
    ZtStr s = takeString(ops.getString(w));
    if (s.isNull()) s = "";
    s.stripTrailing();
    return s;
}

// Setting a Motif text runs its value-changed callbacks, so equal text is left alone. The
// comparison uses the stripped text: a field holding "12 " already counts as "12" and keeps its
// blank. Null text clears the field.
void setText(const TextOps& ops, Widget w, const char* text) {
    if (!text) text = "";
    if (getText(ops, w) == text) return;
    ops.setString(w, const_cast<char*>(text));
    ops.setInsertionPosition(w, static_cast<XmTextPosition>(std::strlen(text)));
}

void setInt(const TextOps& ops, Widget w, int value) {
    ZtStr s;
    s.sprintf("%d", value);
    setText(ops, w, s.chars());
}

void setFloat(const TextOps& ops, Widget w, const char* format, float value) {
    setText(ops, w, ZtFloatToStr(format, value).chars());
}

bool getInt(const TextOps& ops, Widget w, const char* name, int* value, int minimum, int maximum) {
    MotifValidator validator(name, XtParent(w));
    return validator.validateInt(getText(ops, w), value, minimum, maximum);
}

bool getFloat(const TextOps& ops, Widget w, const char* name, float* value, float minimum,
              float maximum) {
    MotifValidator validator(name, XtParent(w));
    return validator.validateFloat(getText(ops, w), value, minimum, maximum);
}

ZtStr getSelection(const TextOps& ops, Widget w) {
    ZtStr s = takeString(ops.getSelection(w));
    return s.isNull() ? ZtStr("") : s;
}

// Passes the focus event's call data straight to the activate callbacks. The client data given at
// registration is not used here; each activate callback gets the data it was added with.
void onLosingFocus(Widget w, XtPointer, XtPointer callData) {
    XtCallCallbacks(w, XmNactivateCallback, callData);
}

}  // namespace

// ---------------------------------------------------------------------------
// Text fields

ZtStr ZwGetText(Widget textField) { return getText(fieldOps, textField); }
void ZwSetText(Widget textField, const char* text) { setText(fieldOps, textField, text); }
void ZwSetTextInt(Widget textField, int value) { setInt(fieldOps, textField, value); }

void ZwSetTextFloat(Widget textField, const char* format, float value) {
    setFloat(fieldOps, textField, format, value);
}

bool ZwGetTextInt(Widget textField, const char* name, int* value, int minimum, int maximum) {
    return getInt(fieldOps, textField, name, value, minimum, maximum);
}

bool ZwGetTextFloat(Widget textField, const char* name, float* value, float minimum,
                    float maximum) {
    return getFloat(fieldOps, textField, name, value, minimum, maximum);
}

// The checks run from empty to unreadable to out of range, and the first that fails gives the
// message; *value is written only when they all pass. With bounds 0x10 and 0xff, "1ff" reads as
// 511, is above 255 and gets the message with the range "10 - ff".
ZtStr ZwHexComplaint(const char* name, const ZtStr& text, int* value, int minimum, int maximum) {
    const char* n = name ? name : "";
    if (text.length() == 0) return ZtStr("No value entered for ") + n + ".";
    int v = 0;
    if (!text.toHex(&v)) return ZtStr("Invalid input for ") + n + ".";
    ZtStr message;
    if (v < minimum || v > maximum) {
        // With an open lower side only the upper bound can have failed, and the other way round,
        // so the message names one bound. A negative bound prints as its unsigned pattern: -1
        // shows as ffffffff.
        if (minimum == INT_MIN)
            message.sprintf("The value of %s must be less than or equal to %x.", n,
                            static_cast<unsigned>(maximum));
        else if (maximum == INT_MAX)
            message.sprintf("The value of %s must be greater than or equal to %x.", n,
                            static_cast<unsigned>(minimum));
        else
            message.sprintf("The valid range for %s is %x - %x.", n, static_cast<unsigned>(minimum),
                            static_cast<unsigned>(maximum));
        return message;
    }
    *value = v;
    return "";
}

bool ZwGetTextHex(Widget textField, const char* name, int* value, int minimum, int maximum) {
    ZtStr complaint = ZwHexComplaint(name, ZwGetText(textField), value, minimum, maximum);
    if (complaint.length() == 0) return true;
    if (name) ZwShowErrorOk(XtParent(textField), complaint.chars());
    return false;
}

// The selection runs from 0 to the position after the last character. X selections are owned from
// a server time, and with no event at hand here, the time of the last one Xt handled is used.
void ZwSelectAllText(Widget textField) {
    XmTextFieldSetSelection(textField, 0, XmTextFieldGetLastPosition(textField),
                            XtLastTimestampProcessed(XtDisplay(textField)));
}

ZtStr ZwGetTextSelection(Widget textField) { return getSelection(fieldOps, textField); }

void ZwClearTextSelection(Widget textField) {
    fieldOps.clearSelection(textField, XtLastTimestampProcessed(XtDisplay(textField)));
}

void ZwActivateOnLosingFocus(Widget textField, XtPointer clientData) {
    XtAddCallback(textField, XmNlosingFocusCallback, onLosingFocus, clientData);
}

// ---------------------------------------------------------------------------
// Multi-line texts

ZtStr ZwGetMultiLineText(Widget text) { return getText(textOps, text); }
void ZwSetMultiLineText(Widget text, const char* value) { setText(textOps, text, value); }
void ZwSetMultiLineTextInt(Widget text, int value) { setInt(textOps, text, value); }

void ZwSetMultiLineTextFloat(Widget text, const char* format, float value) {
    setFloat(textOps, text, format, value);
}

bool ZwGetMultiLineTextInt(Widget text, const char* name, int* value, int minimum, int maximum) {
    return getInt(textOps, text, name, value, minimum, maximum);
}

bool ZwGetMultiLineTextFloat(Widget text, const char* name, float* value, float minimum,
                             float maximum) {
    return getFloat(textOps, text, name, value, minimum, maximum);
}

ZtStr ZwGetMultiLineSelection(Widget text) { return getSelection(textOps, text); }

void ZwClearMultiLineSelection(Widget text) {
    textOps.clearSelection(text, XtLastTimestampProcessed(XtDisplay(text)));
}
