// Value parsing off the front of a ZtStr: the keyword-file readers hold the
// rest of a line or block in a string and take values off it one by one.
#include "base/ZtStr.h"

#include "base/ZtCLocale.h"
#include "base/ZtColor.h"
#include "base/ZtErrorState.h"
#include "base/ZtList.h"
#include "base/ZtPoint.h"
#include "base/ZtTextScanner.h"
#include "base/ZtTimecode.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The cast matters: isalpha is undefined for a negative char, which bytes above 127 can be.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }

bool isIdentChar(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || (c >= '0' && c <= '9');
}

}  // namespace

// Counts from the very first character, so callers strip leading space beforehand. "_a1-b" gives
// 3, "1a" gives 0.
int ZtStr::identifierLength() const {
    const char* t = chars();
    if (!isIdentStart(t[0]))
        return 0;
    int n = 1;
    while (isIdentChar(t[n]))
        ++n;
    return n;
}

ZtStr ZtStr::parseIdentifier(ZtErrorState& es) {
    stripLeading();
    if (length() == 0) {
        es.error("Expecting identifier.");
        return ZtStr();
    }
    int n = identifierLength();
    if (n == 0) {
        es.error("Invalid identifier.");
        return ZtStr();
    }
    ZtStr id = left(n);
    remove(0, n);
    return id;
}

// Base 10 only: "010" gives 10, and "0x1F" gives 0 and leaves "x1F". On failure *value is
// untouched and only leading space is gone.
bool ZtStr::parseLong(long* value, ZtErrorState& es) {
    stripLeading();
    const char* t = chars();
    char* end = nullptr;
    long v = std::strtol(t, &end, 10);
    if (end == t) {
        es.error("Invalid integer value.");
        return false;
    }
    *value = v;
    remove(0, static_cast<int>(end - t));
    return true;
}

bool ZtStr::parseInt(int* value, ZtErrorState& es) {
    long v = 0;
    if (!parseLong(&v, es))
        return false;
    *value = static_cast<int>(v);
    return true;
}

// Base 0 lets the prefix choose, unlike parseLong: "0x1F" gives 31 and "010" gives 8.
bool ZtStr::parseULong(unsigned long* value) {
    stripLeading();
    const char* t = chars();
    char* end = nullptr;
    unsigned long v = std::strtoul(t, &end, 0);
    if (end == t) {
        ZtError("Invalid integer value.");
        return false;
    }
    *value = v;
    remove(0, static_cast<int>(end - t));
    return true;
}

bool ZtStr::parseUInt(unsigned int* value) {
    unsigned long v = 0;
    if (!parseULong(&v))
        return false;
    *value = static_cast<unsigned int>(v);
    return true;
}

bool ZtStr::parseColor(int* rgb) {
    stripLeading();
    int start = 0, end = 0, v = 0;
    if (!ZtScanColor(&v, &start, &end, chars())) {
        ZtError("Invalid color value.");
        return false;
    }
    *rgb = v;
    remove(0, end);
    return true;
}

bool ZtStr::parseBool(int* value) {
    stripLeading();
    const char* t = chars();
    int n = 0;
    // The whole alphanumeric run is judged, so "ONE" is not taken as "ON" with an "E" left over;
    // "yes,1" leaves ",1".
    while (std::isalnum(static_cast<unsigned char>(t[n])))
        ++n;
    bool b = false;
    if (n == 0 || !ZtStr(t, n).toBool(&b)) {
        ZtError("Invalid boolean value.");
        return false;
    }
    *value = b ? 1 : 0;
    remove(0, n);
    return true;
}

bool ZtStr::parseDouble(double* value, bool report, ZtErrorState& es) {
    stripLeading();
    if (length() == 0) {
        if (report)
            es.error("No value given.");
        return false;
    }
    const char* t = chars();
    char* end = nullptr;
    // Read in the C locale, so the decimal point is '.' whatever the global locale.
    double v = strtod_l(t, &end, ZtCLocale());
    // strtod also accepts "inf" and "nan" and gives infinity for "1e999"; the finite check refuses
    // them all before any text is removed.
    if (end == t || !std::isfinite(v)) {
        if (report)
            es.error("Invalid floating point value.");
        return false;
    }
    *value = v;
    remove(0, static_cast<int>(end - t));
    return true;
}

namespace {

// A double off the front of s that a float holds as a finite value; a
// larger one fails with a message and is left in place.
bool parseFloatValue(ZtStr& s, double* value, ZtErrorState& es) {
    s.stripLeading();
    // Taken after the strip and before parseDouble, which removes the number it reads: "1e39" is a
    // fine double but too large for a float, and has to be put back.
    const ZtStr before = s;
    if (!s.parseDouble(value, true, es))
        return false;
    if (!ZtFitsFloat(*value)) {
        s = before;
        es.error("Floating point value out of range.");
        return false;
    }
    return true;
}

}  // namespace

bool ZtStr::parseFloat(float* value, ZtErrorState& es) {
    double v = 0;
    if (!parseFloatValue(*this, &v, es))
        return false;
    *value = static_cast<float>(v);
    return true;
}

bool ZtStr::parseXYZ(float xyz[3], ZtErrorState& es) {
    static const char* const names[] = {"Invalid X component", "Invalid Y component",
                                        "Invalid Z component"};
    double v[3];
    for (int i = 0; i < 3; ++i) {
        if (!parseFloatValue(*this, &v[i], es)) {
            // Added after the message that gives the reason, to name the component. Components
            // already read stay removed from the text.
            es.error("%s", names[i]);
            return false;
        }
    }
    // Copied only once all three are read, so a failure leaves xyz as it was.
    for (int i = 0; i < 3; ++i)
        xyz[i] = static_cast<float>(v[i]);
    return true;
}

bool ZtStr::parseXYZList(ZtList<ZtPoint>& list) {
    while (length() > 0) {
        float xyz[3];
        if (!parseXYZ(xyz))
            return false;
        list.append(ZtPoint(xyz[0], xyz[1], xyz[2]));
        // Without this, trailing space would keep the loop going and fail as a missing X
        // component.
        stripLeading();
    }
    return true;
}

// popToken skips leading delimiters and also removes the one that ends the token: "a,b" with ","
// gives "a" and leaves "b". When no token is left, *out becomes an empty string rather than a null
// one.
bool ZtStr::parseToken(const char* delims, ZtStr* out, ZtErrorState& es) {
    *out = popToken(delims);
    if (out->isNull()) {
        es.error("Expecting token.");
        *out = "";
        return false;
    }
    return true;
}

// The text stops before c, which stays in the string for the caller to take: "ab]c" with ']' gives
// "ab" and leaves "]c".
bool ZtStr::parseUntil(char c, ZtStr* out) {
    int pos = 0;
    if (!findChar(c, &pos)) {
        ZtError("'%c' expected.", c);
        return false;
    }
    *out = left(pos);
    remove(0, pos);
    return true;
}

// Compares a prefix, with no check for a word end: expecting "end" on "endless" succeeds and
// leaves "less".
bool ZtStr::expect(const char* word, ZtErrorState& es) {
    stripLeading();
    size_t n = std::strlen(word);
    if (std::strncmp(chars(), word, n) != 0) {
        es.error("'%s' expected.", word);
        return false;
    }
    remove(0, static_cast<int>(n));
    return true;
}

namespace {

// "quoted \" text" with q the quote character.
bool parseQuotedWith(ZtStr& s, char q, ZtStr* out, ZtErrorState& es) {
    const char quote[2] = {q, '\0'};
    if (!s.expect(quote, es))
        return false;
    const char* t = s.chars();
    int close = -1;
    for (int i = 0; t[i]; ++i) {
        if (t[i] == '\\') {
            if (!t[i + 1])
                break;
            ++i;
        } else if (t[i] == q) {
            close = i;
            break;
        }
    }
    if (close < 0) {
        es.error("No closing '%c' found.", q);
        return false;
    }
    ZtStr text = s.left(close);
    s.remove(0, close);
    const char escapedQuote[3] = {'\\', q, '\0'};
    // Only the escaped quote and the doubled backslash are undone; another pair such as \n keeps
    // its backslash.
    text.replaceAll(escapedQuote, quote);
    text.replaceAll("\\\\", "\\");
    *out = text;
    // The text now starts with the closing quote found above, so this just removes it.
    s.expect(quote, es);
    return true;
}

}  // namespace

bool ZtStr::parseQuoted(ZtStr* out, ZtErrorState& es) { return parseQuotedWith(*this, '"', out, es); }

bool ZtStr::parseSingleQuoted(ZtStr* out) {
    return parseQuotedWith(*this, '\'', out, ZtGlobalErrorState);
}

bool ZtStr::parseTimecodeRate(int* rate, ZtErrorState& es) {
    stripLeading();
    const char* t = chars();
    int n = static_cast<int>(std::strcspn(t, " \t\n\r"));
    if (n > 0) {
        ZtTimecodeRate r = ZtTimecodeRateFromName(ZtStr(t, n));
        *rate = r;
        // An unknown name leaves the word in the text, though *rate has already been set to
        // ZtTimecodeRateNone.
        if (r != ZtTimecodeRateNone) {
            remove(0, n);
            return true;
        }
    }
    es.error("Unsupported timecode rate.");
    return false;
}

ZtStr& ZtStr::skipLine() {
    int pos = 0;
    if (findChar('\n', &pos))
        remove(0, pos + 1);
    else
        *this = "";
    return *this;
}

// Each round drops one comment line with its newline, even under stopAtNewline, then strips again:
// "# a\n# b\nx" leaves "x".
ZtStr& ZtStr::skipSpaceAndComments(bool skipComments, bool stopAtNewline) {
    stripLeading(stopAtNewline);
    while (skipComments && length() > 0 && chars()[0] == '#') {
        skipLine();
        stripLeading(stopAtNewline);
    }
    return *this;
}

// A leading '-' is not enough, since negative numbers have it too: "-size" is an option word,
// "-2.5" is a value.
bool ZtStr::isOptionWord() const {
    if (isNull() || length() == 0 || chars()[0] != '-')
        return false;
    float f;
    return !toFloat(&f);
}
