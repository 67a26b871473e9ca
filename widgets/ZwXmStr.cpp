#include "widgets/ZwXmStr.h"

namespace {
XmString copyOf(XmString s) { return s ? XmStringCopy(s) : nullptr; }
XmString create(const char* text) {
    return text ? XmStringCreate(const_cast<char*>(text), const_cast<char*>(XmFONTLIST_DEFAULT_TAG))
                : nullptr;
}
}  // namespace

ZwXmStr::ZwXmStr(XmString s) : string_(copyOf(s)) {}
ZwXmStr::ZwXmStr(const ZwXmStr& other) : string_(copyOf(other.string_)) {}
ZwXmStr::ZwXmStr(const char* text) : string_(create(text)) {}
ZwXmStr::ZwXmStr(const ZtStr& text) : string_(create(text.isNull() ? nullptr : text.chars())) {}

ZwXmStr::~ZwXmStr() { clear(); }

void ZwXmStr::hold(XmString s) {
    if (string_) XmStringFree(string_);
    string_ = s;
}

// The copy is made before the old string is freed, so that a handle given
// its own string keeps it.
ZwXmStr& ZwXmStr::operator=(const ZwXmStr& other) {
    if (this != &other) hold(copyOf(other.string_));
    return *this;
}
ZwXmStr& ZwXmStr::operator=(XmString s) {
    if (s != string_) hold(copyOf(s));
    return *this;
}
ZwXmStr& ZwXmStr::operator=(const char* text) {
    hold(create(text));
    return *this;
}
ZwXmStr& ZwXmStr::operator=(const ZtStr& text) {
    hold(create(text.isNull() ? nullptr : text.chars()));
    return *this;
}

void ZwXmStr::clear() { hold(nullptr); }

ZtStr ZwXmStr::text() const {
    char* text = nullptr;
    if (!string_ ||
        !XmStringGetLtoR(string_, const_cast<char*>(XmFONTLIST_DEFAULT_TAG), &text) || !text)
        return ZtStr();
    ZtStr result(text);
    XtFree(text);
    return result;
}
