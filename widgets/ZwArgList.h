// Lists of Xt resource/value pairs through which the library creates and
// configures widgets. ZwArgList is the growable list a widget class fills
// before it calls a Motif creation function: pairs one by one, attachments
// to the sides of an XmForm given as side letters ("LRTB"), and the
// compound strings made for it, which it owns and frees with itself.
// ZwVarArgList is the magic-guarded list that the variadic helpers build
// from their null-terminated name/value arguments.
//
// Resource names are not copied: pass constants or strings that outlive the
// list. Values are XtArgVal words; add() converts integers, enums and
// pointers, so callers need no casts.
#pragma once

#include "base/ZtArray.h"

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include <cstdarg>
#include <iosfwd>
#include <type_traits>

class ZwXmStr;

// The resource names of one side of a form attachment: side letter T or t
// (top), B or b (bottom), L or l (left), R or r (right) gives
// "<side>Attachment", "<side>Widget", "<side>Offset" and "<side>Position".
// Each out pointer may be null. Any other letter writes "invalid direction"
// on standard error and aborts.
void ZwAttachmentResourceNames(char side, const char** attachment, const char** widget,
                               const char** offset, const char** position);

// A value as the XtArgVal word Xt expects.
template <class T>
XtArgVal ZwArgValue(T value) {
    static_assert(!std::is_floating_point<T>::value,
                  "Xt passes floating-point resources by address, never by value");
    if constexpr (std::is_null_pointer<T>::value)
        return 0;
    else if constexpr (std::is_pointer<T>::value)
        return reinterpret_cast<XtArgVal>(value);
    else
        return static_cast<XtArgVal>(value);
}

class ZwArgList {
public:
    ZwArgList() = default;
    // The pairs of a null-terminated list: name, value, name, value, ...,
    // nullptr. Values are read as XtArgVal words, as Xt's own variadic
    // functions read them.
    ZwArgList(const char* name, ...) __attribute__((sentinel));
    // Copies the pairs, never the owned strings.
    ZwArgList(const ZwArgList& other);
    // One pair "labelString" holding the label's string (not owned).
    explicit ZwArgList(const ZwXmStr& label);
    ~ZwArgList();
    // assign().
    ZwArgList& operator=(const ZwArgList& other);

    // --- Pairs
    // n equal to the count changes nothing; 0 frees the array; otherwise the
    // array holds n pairs (new ones unset).
    void resize(int n);
    Arg* addValue(const char* name, XtArgVal value);
    template <class T>
    Arg* add(const char* name, T value) { return addValue(name, ZwArgValue(value)); }
    void addArgs(const Arg* args, int n);
    void append(const ZwArgList& other);
    // The pairs become a copy of the other list's pairs; owned strings stay.
    void assign(const ZwArgList& other);
    // Frees the pairs and deletes the owned strings.
    void clear();

    // --- Form attachments. The widget forms take the first letter of side;
    // the sides forms take every letter in order ("LRTB").
    void attachWidget(const char* side, Widget widget);
    void attachOppositeWidget(const char* side, Widget widget);
    void attachWidgetOffset(const char* side, Widget widget, int offset);
    void attachOppositeWidgetOffset(const char* side, Widget widget, int offset);
    void attachForm(const char* sides);
    void attachFormOffset(const char* sides, int offset);
    void attachOppositeForm(const char* sides);
    void attachOppositeFormOffset(const char* sides, int offset);
    void attachPosition(const char* sides, int position);
    void attachPositionOffset(const char* sides, int position, int offset);

    // --- Use
    int count() const { return count_; }
    Arg* args() const { return args_; }
    // XtSetValues with all pairs, when there is at least one.
    void setValues(Widget widget) const;
    // The first pair named name: 1 and its value (value may be null), or 0.
    int find(const char* name, XtArgVal* value) const;
    // The first value named name, or 0.
    XtArgVal lookupValue(const char* name) const;
    // A compound string of the text, owned by the list, for use as a value.
    XmString addXmString(const char* text);

private:
    void attachSides(const char* sides, unsigned char attachment, const int* position,
                     const int* offset);
    void attachSide(const char* side, unsigned char attachment, Widget widget, const int* offset);

    Arg* args_ = nullptr;               // malloc'ed, in insertion order
    int count_ = 0;
    ZtDArray<ZwXmStr*> ownedStrings_;   // deleted with the list
};

// "ZwArgList: [", one line per pair (name and value), "]"; for debugging.
std::ostream& operator<<(std::ostream& os, const ZwArgList& list);

// The list the variadic helpers build. Every operation first checks the
// magic word; a list that fails the check (destroyed, or never made)
// writes "ArgList has invalid magic number" on standard output and aborts.
class ZwVarArgList {
public:
    static constexpr unsigned kMagic = 2573669053u;

    ZwVarArgList();
    // Reads name/value pairs up to the first null name.
    explicit ZwVarArgList(va_list args);
    ~ZwVarArgList();
    ZwVarArgList(const ZwVarArgList&) = delete;
    ZwVarArgList& operator=(const ZwVarArgList&) = delete;

    void push(const char* name, XtArgVal value);
    void append(const Arg* args, int n);
    void append(const ZwVarArgList& other);
    Arg* args() const;
    int count() const;
    // Frees the items; the list stays usable.
    void clear();
    // clear(), then the magic word is cleared: the list is no longer usable.
    void destroy();

private:
    void check() const;
    void pushArgs(va_list args);

    unsigned magic_ = kMagic;
    Arg* items_ = nullptr;   // malloc'ed
    int count_ = 0;
};
