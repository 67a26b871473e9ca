/*
 * Turns plain text into Motif compound strings and back, and manages the one string a ZwXmStr
 * holds. Constructors and assignments get a string of their own through copyOf or create, which
 * both pass null through, and the assignments hand it to hold, which frees the old one. Reading
 * back goes through ZwUnparseXmString, while ZwShownText only shortens overlong lines of plain
 * text.
 */
#include "widgets/ZwXmStr.h"

#include "widgets/ZwWidgetUtils.h"

#include <cstring>
#include <string>

namespace {
XmString copyOf(XmString s) { return s ? XmStringCopy(s) : nullptr; }
XmString create(const char* text) { return text ? ZwCreateXmString(text) : nullptr; }
}  // namespace

ZtStr ZwShownText(const char* text) {
    if (!text)
        return ZtStr();
    static const char kEllipsis[] = "...";
    // Room is left for the dots, so a cut line ends exactly at the limit: with 4000, a line of
    // 4001 bytes becomes its first 3997 plus "...", while one of 4000 stays whole.
    const int64_t keep = ZwMaxShownLine - (sizeof kEllipsis - 1);
    std::string shown;
    bool cut = false;
    for (const char* line = text;;) {
        const char* end = std::strchr(line, '\n');
        const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
        if (length > static_cast<size_t>(ZwMaxShownLine)) {
            shown.append(line, static_cast<size_t>(keep)).append(kEllipsis);
            cut = true;
        } else {
            shown.append(line, length);
        }
        if (!end)
            break;
        // Put back only when a break was found, so a text ending in a break keeps it, followed by
        // an empty last line.
        shown += '\n';
        line = end + 1;
    }
    return cut ? ZtStr(shown.c_str()) : ZtStr(text);
}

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
        // The mapping has its own copy of the separator by now; the table itself is kept for later
        // calls and must not be freed.
        XmStringFree(separator);
    }
    return static_cast<char*>(
        XmStringUnparse(string, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, table, 1, XmOUTPUT_ALL));
}
