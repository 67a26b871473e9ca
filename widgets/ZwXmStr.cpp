#include "widgets/ZwXmStr.h"

namespace {
XmString copyOf(XmString s) { return s ? XmStringCopy(s) : nullptr; }
// Line breaks become separators, so that a text of several lines (a wrapped
// message) shows as lines, not as one line with the breaks drawn as glyphs.
XmString create(const char* text) {
    return text ? XmStringCreateLtoR(const_cast<char*>(text), const_cast<char*>(XmFONTLIST_DEFAULT_TAG))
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
    char* text = ZwUnparseXmString(string_);
    if (!text) return ZtStr();
    ZtStr result(text);
    XtFree(text);
    return result;
}

char* ZwUnparseXmString(XmString string) {
    if (!string) return nullptr;
    // One mapping, made once: a separator reads back as a line break.
    static XmParseTable table = nullptr;
    if (!table) {
        XmString separator = XmStringSeparatorCreate();
        Arg args[3];
        XtSetArg(args[0], XmNincludeStatus, XmINSERT);
        XtSetArg(args[1], XmNsubstitute, separator);
        XtSetArg(args[2], XmNpattern, const_cast<char*>("\n"));
        table = reinterpret_cast<XmParseTable>(XtMalloc(sizeof(XmParseMapping)));
        table[0] = XmParseMappingCreate(args, 3);
        XmStringFree(separator);
    }
    return static_cast<char*>(
        XmStringUnparse(string, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, table, 1, XmOUTPUT_ALL));
}
