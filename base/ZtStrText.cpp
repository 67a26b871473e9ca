#include "base/ZtStrText.h"

#include "base/ZtStream.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <string>
#include <vector>

namespace {

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// ---------------------------------------------------------------------------
// Boolean words and tokens

bool ZtStr::toBool(bool* out) const {
    if (isNull()) return false;
    static const char* const words[][3] = {{"FALSE", "OFF", "NO"}, {"TRUE", "ON", "YES"}};
    for (int value = 0; value < 2; ++value) {
        bool match = *this == (value ? "1" : "0");
        for (const char* w : words[value]) match = match || compareNoCase(w) == 0;
        if (match) {
            *out = value != 0;
            return true;
        }
    }
    return false;
}

void ZtStr::findToken(const char* delims, const char** start, const char** end) const {
    *start = nullptr;
    *end = nullptr;
    if (isNull()) return;
    const char* p = chars();
    p += std::strspn(p, delims);
    if (*p == '\0') return;
    *start = p;
    *end = p + std::strcspn(p, delims);
}

ZtStr ZtStr::firstToken(const char* delims) const {
    const char *start, *end;
    findToken(delims, &start, &end);
    if (!start) return ZtStr();
    return ZtStr(start, static_cast<int>(end - start));
}

ZtStr ZtStr::popToken(const char* delims) {
    if (isNull()) return ZtStr();
    const char *start, *end;
    if (delims[0] != '\0' && delims[1] == '\0') {
        // One delimiter, the usual case: the same token found without the
        // set scans.
        const char d = delims[0];
        const char* p = chars();
        while (*p == d) ++p;
        start = *p ? p : nullptr;
        end = *p ? strchrnul(p, d) : nullptr;
    } else {
        findToken(delims, &start, &end);
    }
    if (!start) {
        release();
        return ZtStr();
    }
    const char* text = chars();
    ZtStr token;
    if (*end == '\0') {
        // The token runs to the end: it takes over this string's reference
        // to the block, as the shared tail that substr gives would.
        token.rep_ = rep_;
        token.offset_ = offset_ + (start - text);
        rep_ = nullptr;
        offset_ = 0;
        return token;
    }
    // A piece before the end: a private copy, as substr makes.
    token.rep_ = newRep(start, end - start);
    remove(0, static_cast<int>(end - text) + 1);  // usually only moves the offset
    return token;
}

ZtStr ZtStr::popLine() {
    if (isNull()) return ZtStr();
    int pos;
    if (!findChar('\n', &pos)) {
        ZtStr line(*this);
        release();
        return line;
    }
    ZtStr line(chars(), pos);
    remove(0, pos + 1);
    return line;
}

ZtDArray<ZtStr> ZtSplitLines(const ZtStr& text) {
    ZtDArray<ZtStr> lines;
    if (text.isNull()) return lines;
    // The array is sized once: it reallocates on every change of its count.
    const char* p = text.chars();
    int n = 1;
    for (const char* q = p; (q = std::strchr(q, '\n')); ++q) ++n;
    lines.resize(n);
    for (int i = 0;; ++i) {
        const char* nl = std::strchr(p, '\n');
        if (!nl) {
            lines.items[i] = ZtStr(p);
            break;
        }
        lines.items[i] = ZtStr(p, static_cast<int>(nl - p));
        p = nl + 1;
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Stream reading

std::istream& ZtStr::getLine(std::istream& is) {
    std::string line;
    switch (ZtReadLine(is, line)) {
    case ZtLineRead::TooLong: release(); return is;
    case ZtLineRead::Last:
        if (line.empty()) {
            release();
            return is;
        }
        // The end shows on the next read.
        is.clear(is.rdstate() & ~std::ios_base::eofbit);
        break;
    case ZtLineRead::Line: break;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // The string ends at a zero byte, as its text does.
    assign(line.data(), static_cast<int>(::strnlen(line.data(), line.size())));
    return is;
}

std::istream& ZtStr::readWord(std::istream& is) {
    is >> std::ws;
    if (is.fail()) return is;
    // The word is gathered in one buffer and the string set once.
    std::string word;
    bool readAny = false;
    for (;;) {
        char c;
        if (!is.get(c)) {
            if (readAny) is.clear();  // the end shows on the next read
            break;
        }
        if (isSpace(c)) {
            is.unget();
            break;
        }
        readAny = true;
        word += c;
        if (static_cast<int64_t>(word.size()) > ZtMaxTextLine) {
            ZtAddTextTooLong("Word", word.data(), word.size());
            is.setstate(std::ios_base::failbit);
            release();
            return is;
        }
    }
    assign(word.data(), static_cast<int>(word.size()));
    return is;
}

std::istream& operator>>(std::istream& is, ZtStr& s) { return s.readWord(is); }

// ---------------------------------------------------------------------------
// Layout of text

ZtStr ZtStr::wordWrap(const ZtStr& text, int width, int tabWidth) {
    // The result is gathered in one buffer: appending each line to a string
    // would copy the result once per line.
    std::string result;
    const char* t = text.chars();
    const int64_t len = text.length();
    if (tabWidth < 1) tabWidth = 1;
    int64_t i = 0;
    for (;;) {
        // Scan one output line; b is the last break point seen.
        int64_t k = i, b = i;
        int j = 0;
        for (; k < len; ++k) {
            char c = t[k];
            if (c == ' ' || c == '\t' || c == '\n') b = k;
            j = c == '\t' ? tabWidth * (j / tabWidth + 1) : j + 1;
            // A word longer than the width stays whole, and a newline at the
            // start of a line does not end it.
            if (!((c != '\n' && j <= width) || b == i)) break;
        }
        if (k >= len) {
            result.append(t + i, static_cast<size_t>(len - i));
            return ZtStr(result.data(), static_cast<int>(result.size()));
        }
        result.append(t + i, static_cast<size_t>(b - i));
        result += '\n';
        i = b;
        while (i < len && (t[i] == ' ' || t[i] == '\t')) ++i;
        if (i < len && t[i] == '\n') ++i;
    }
}

ZtStr& ZtStr::dedent() {
    // The lines as pieces of the text, cut by moving their starts: no copy
    // of a line is made, so a text of many short lines costs no more than
    // its length.
    struct Piece {
        int64_t start, length;
    };
    std::vector<Piece> lines;
    const char* t = isNull() ? "" : chars();
    if (!isNull()) {
        const int64_t len = length();
        lines.reserve(static_cast<size_t>(std::count(t, t + len, '\n')) + 1);
        int64_t start = 0;
        for (int64_t i = 0; i <= len; ++i)
            if (i == len || t[i] == '\n') {
                lines.push_back(Piece{start, i - start});
                start = i + 1;
            }
    }
    std::vector<size_t> nonEmpty;
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k].length > 0)
            nonEmpty.push_back(k);

    for (;;) {
        // The indentation common to all non-empty lines, counted in one
        // character: the first indentation character seen in this pass.
        char indent = '\0';
        int64_t m = -1;
        for (size_t k : nonEmpty) {
            const Piece& line = lines[k];
            int64_t n = 0;
            for (const char* p = t + line.start; n < line.length && isSpace(*p); ++p, ++n) {
                if (indent == '\0') indent = *p;
                if (*p != indent) break;
            }
            if (m < 0 || n < m) m = n;
        }
        if (m <= 0) break;
        size_t kept = 0;
        for (size_t k : nonEmpty) {
            lines[k].start += m;
            lines[k].length -= m;
            if (lines[k].length > 0)
                nonEmpty[kept++] = k;
        }
        nonEmpty.resize(kept);
    }

    std::string joined;
    joined.reserve(static_cast<size_t>(length()));
    for (const Piece& line : lines) {
        if (!joined.empty()) joined += '\n';
        joined.append(t + line.start, static_cast<size_t>(line.length));
    }
    return assign(joined.data(), static_cast<int>(joined.size()));
}

// ---------------------------------------------------------------------------
// Numbers inside text

bool ZtStr::findFirstDigit(int* pos) const {
    const char* t = chars();
    for (const char* p = t; *p; ++p)
        if (isDigit(*p)) {
            *pos = static_cast<int>(p - t);
            return true;
        }
    return false;
}

bool ZtStr::parseLeadingInt(int* value, int* end) const {
    const char* t = chars();
    char* stop = nullptr;
    errno = 0;
    long v = std::strtol(t, &stop, 10);
    *end = static_cast<int>(stop - t);
    bool inRange = errno != ERANGE && v >= INT_MIN && v <= INT_MAX;
    *value = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
    return !isNull() && inRange;
}

int ZtStrNaturalCompare(const ZtStr& a, const ZtStr& b) {
    if (a == b) return 0;
    ZtStr q(a), r(b);
    for (;;) {
        int dq, dr;
        if (!q.findFirstDigit(&dq) || !r.findFirstDigit(&dr) || dq != dr) break;
        int c = std::strncmp(q.chars(), r.chars(), static_cast<size_t>(dq));
        if (c != 0) return c;
        q = q.dropFirst(dq);
        r = r.dropFirst(dr);
        int vq, eq, vr, er;
        if (!q.parseLeadingInt(&vq, &eq) || !r.parseLeadingInt(&vr, &er)) break;
        if (vq != vr) return vq < vr ? -1 : 1;
        q = q.dropFirst(eq);
        r = r.dropFirst(er);
        if (q.length() == 0 || r.length() == 0)
            return q.length() == 0 ? (r.length() == 0 ? 0 : -1) : 1;
    }
    return std::strcmp(q.chars(), r.chars());
}

ZtStr& ZtStr::splitNumericSuffix(int* n, const ZtStr& src) {
    int64_t len = src.length(), k = len;
    const char* t = src.chars();
    while (k > 0 && isDigit(t[k - 1])) --k;
    if (k == len) {
        *n = 1;
        return *this = src;
    }
    src.dropFirst(static_cast<int>(k)).toInt(n);
    return *this = src.left(static_cast<int>(k));
}

ZtStr ZtIncrementSuffix(const ZtStr& src) {
    int n;
    ZtStr prefix;
    prefix.splitNumericSuffix(&n, src);
    prefix.appendf("%lld", static_cast<long long>(n) + 1);
    return prefix;
}

int ZtStr::countTrailingSlashes() const {
    int n = 0;
    for (int64_t k = length(); k > 0 && chars()[k - 1] == '/'; --k) ++n;
    return n;
}
