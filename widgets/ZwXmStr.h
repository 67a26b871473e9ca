// ZwXmStr: owns one Motif compound string (or none). Copies copy the
// string, destruction frees it; xmString() lends it out, e.g. as the value of
// a "labelString" resource, which Motif copies.
#pragma once

#include "base/ZtStr.h"

#include <Xm/Xm.h>

class ZwXmStr {
public:
    ZwXmStr() = default;
    // A copy of the given string (none for null).
    explicit ZwXmStr(XmString s);
    ZwXmStr(const ZwXmStr& other);
    // Made with the default font-list tag, line breaks as separators; none
    // for a null text.
    ZwXmStr(const char* text);  // NOLINT: implicit like ZtStr's
    ZwXmStr(const ZtStr& text);  // NOLINT
    ~ZwXmStr();

    // Each frees the held string and holds a copy or a new string. Giving
    // the handle its own string (or itself) keeps the string.
    ZwXmStr& operator=(const ZwXmStr& other);
    ZwXmStr& operator=(XmString s);
    ZwXmStr& operator=(const char* text);
    ZwXmStr& operator=(const ZtStr& text);

    void clear();
    bool isNull() const { return string_ == nullptr; }
    // The text read back, separators as line breaks; null when none can be
    // read.
    ZtStr text() const;
    // The held string, still owned by the handle.
    XmString xmString() const { return string_; }

private:
    void hold(XmString s);   // frees the present string, then takes s

    XmString string_ = nullptr;
};

// The text of a compound string, separators as line breaks (XtMalloc'ed,
// freed with XtFree); null for a null string.
char* ZwUnparseXmString(XmString string);

// --- Texts the server draws
// A line of a compound string is drawn with one request, and the server
// refuses a request of more than about 256 KB (BadLength): a row showing a
// combination of 25,000 terms would end the program. The compound strings
// the library makes from texts (labels, list items, tree rows) hold lines
// of at most ZwMaxShownLine bytes; a longer line is cut and ends in "...".
// The full text stays with whoever keeps it (the panels show it).
constexpr int ZwMaxShownLine = 4000;
// The text with each line cut to ZwMaxShownLine bytes; null for null.
ZtStr ZwShownText(const char* text);
