// ZtStr: the string of the whole system. A two-word value that refers to a
// shared, reference-counted text block plus a start offset into it; copies
// share the block, a change first takes a private copy, and a null string
// (no block) is a different value from the empty string.
#pragma once

#include <cstdint>
#include <cstring>
#include <iosfwd>

template <class T> class ZtDArray;
template <class T> class ZtList;
class ZtPoint;
class ZtErrorState;
extern ZtErrorState ZtGlobalErrorState;
class ZtAbstractEnv;

// The shared text block. The buffer holds a zero-terminated text and has room
// for size rounded up to a multiple of 4 bytes; the capacity is derived from
// size and never stored.
class ZtStrRep {
public:
    char* text() const { return text_; }
    int64_t size() const { return size_; }
    int refCount() const { return count_; }

private:
    friend class ZtStr;
    char* text_ = nullptr;  // zero-terminated text; dead space before a string's offset
    int64_t size_ = 0;      // bytes in use from the buffer start, terminator included
    int32_t count_ = 0;     // number of ZtStr values referring to this block
    int8_t blockClass_ = -1;  // size class of an allocation shared with the first buffer; -1 none
};

class ZtStr {
public:
    // --- Construction, assignment, destruction
    ZtStr() = default;
    ZtStr(const char* s);  // NOLINT: implicit by design, a null pointer gives a null string
    ZtStr(const char* s, int n) {
        if (s) rep_ = newRep(s, n);
    }
    ZtStr(const ZtStr& other) : rep_(other.rep_), offset_(other.offset_) {
        if (rep_) ++rep_->count_;
    }
    ~ZtStr() { release(); }
    ZtStr& operator=(const ZtStr& other);
    ZtStr& operator=(const char* s);
    // Makes the string the n characters at p. When p lies inside this
    // string's own block and the n characters run exactly to its terminator,
    // only the offset moves.
    ZtStr& assign(const char* p, int n);

    // --- Access
    bool isNull() const { return rep_ == nullptr; }
    int64_t length() const { return rep_ ? rep_->size_ - offset_ - 1 : 0; }
    int64_t byteSize() const { return length() + 1; }
    // The characters; a null string gives "" (callers test isNull first).
    const char* chars() const { return rep_ ? rep_->text_ + offset_ : ""; }
    bool isValidIndex(int i) const { return i >= 0 && i < length(); }
    ZtStr& setChar(int i, char c);
    // A new[]-allocated copy of the text, freed by the caller with delete[].
    char* dupChars() const;
    std::ostream& print(std::ostream& os) const;
    // Reads at most n - 1 characters up to (not including) delim.
    std::istream& read(std::istream& is, int n, char delim = '\n');
    const ZtStrRep* rep() const { return rep_; }
    int64_t offset() const { return offset_; }

    // --- Comparison (byte order unless stated)
    bool operator==(const ZtStr& other) const;
    bool operator==(const char* s) const;
    bool operator!=(const ZtStr& other) const { return !(*this == other); }
    bool operator!=(const char* s) const { return !(*this == s); }
    bool operator<(const ZtStr& other) const;
    bool operator>(const ZtStr& other) const;
    bool operator<=(const ZtStr& other) const;
    bool operator>=(const ZtStr& other) const;
    bool operator<(const char* s) const;
    bool operator>(const char* s) const;
    bool operator<=(const char* s) const;
    bool operator>=(const char* s) const;
    int compare(const char* s) const;
    int compareN(const char* s, int n) const;
    int comparePrefix(const char* s) const;  // 0 when the text starts with s
    // Case-insensitive over at most n characters of s: -1, 0 or 1.
    int compareNoCaseN(const char* s, int n) const;
    int compareNoCase(const char* s) const;
    int comparePrefixNoCase(const char* s) const;
    // strcoll after the one-time collation set-up (ZtInitCollation).
    int collate(const char* s) const;
    bool endsWith(const ZtStr& s) const;

    // --- Search (indices relative to the string's own start)
    bool find(const char* pattern, int* pos = nullptr) const;
    bool findChar(char c, int* pos = nullptr) const {
        if (!rep_ || c == '\0') return false;
        const char* t = chars();
        const char* at = std::strchr(t, c);
        if (!at) return false;
        if (pos) *pos = static_cast<int>(at - t);
        return true;
    }
    bool findNth(char c, int n, int* pos = nullptr) const;  // n counted from 1
    bool findLastChar(char c, int* pos = nullptr) const;
    int lastIndexOf(char c) const;  // 2147483647 when c does not occur
    int countChar(char c) const;

    // --- In-place editing (each returns *this)
    ZtStr& toUpper();
    ZtStr& toLower();
    // Removing from the front usually only moves the offset.
    ZtStr& remove(int pos, int n) {
        // The usual case of consuming text from the front, inline: a shared
        // block, or a new start still in the first half of the buffer.
        if (pos == 0 && n > 0 && rep_ && n < length() &&
            (rep_->count_ > 1 ||
             static_cast<uint64_t>(offset_ + n) < static_cast<uint64_t>(rep_->size_ - 1) / 2)) {
            offset_ += n;
            return *this;
        }
        return removeAny(pos, n);
    }
    ZtStr& removeAt(int pos) { return remove(pos, 1); }
    ZtStr& removeRange(int a, int b) { return remove(a, b - a); }
    ZtStr& removeFirst(const char* pattern);
    ZtStr& replace(int pos, int n, const char* s);
    ZtStr& replaceFirst(const char* pattern, const char* s);
    ZtStr& replaceAll(const char* pattern, const char* s);
    ZtStr& insert(int pos, const char* s);
    ZtStr& insert(int pos, const char* s, int n);
    ZtStr& insertChar(int pos, char c);
    ZtStr& operator+=(const char* s);
    ZtStr& operator+=(const ZtStr& s) { return *this += s.chars(); }
    // printf-style into a 1024-byte buffer: at most 1023 characters.
    ZtStr& appendf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    ZtStr& sprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    ZtStr& appendPadded(const char* s, int width);
    ZtStr& appendFill(int n, char c);
    ZtStr& prependFill(int n, char c);
    ZtStr& setLength(int n);  // cut, or pad with blanks
    ZtStr& truncate(int n);
    ZtStr& stripLeading(bool stopAtNewline = false);
    ZtStr& stripTrailing();
    ZtStr& removeWhiteSpace();

    // --- New strings (the source is unchanged)
    ZtStr left(int n) const;
    ZtStr right(int n) const;  // shares the block
    ZtStr dropFirst(int n) const;
    ZtStr dropLast(int n) const;
    ZtStr substr(int pos, int n) const {
        // A piece that ends before the end of the text: a private copy, as
        // cutting the shared tail would give, made directly.
        if (n >= 1 && rep_ && pos >= 0 && pos + static_cast<int64_t>(n) < length())
            return ZtStr(chars() + pos, n);
        return substrAny(pos, n);
    }
    ZtStr mid(int pos, int n) const;
    ZtStr withRemoved(int pos, int n) const;
    ZtStr operator+(const char* s) const;
    ZtStr operator+(const ZtStr& s) const;

    // --- Value parsing off the front (ZtStrParse.cpp). Each parse skips
    // leading white space, removes what it read and returns true; a failure
    // adds one message to the error state (the global one unless given) and
    // removes nothing more.
    // Length of the identifier at the very start: [A-Za-z_][A-Za-z_0-9]*.
    int identifierLength() const;
    ZtStr parseIdentifier(ZtErrorState& es = ZtGlobalErrorState);  // null on failure
    bool parseLong(long* value, ZtErrorState& es = ZtGlobalErrorState);
    bool parseInt(int* value, ZtErrorState& es = ZtGlobalErrorState);
    // Base 0: "0x" reads hexadecimal, a leading 0 octal.
    bool parseULong(unsigned long* value);
    bool parseUInt(unsigned int* value);
    // "#rrggbb" or "0x" and hex digits, in text order.
    bool parseColor(int* rgb);
    // A word of letters and digits read as a boolean word; *value 1 or 0.
    bool parseBool(int* value);
    // Finite values only; the message only when report is true.
    bool parseDouble(double* value, bool report, ZtErrorState& es = ZtGlobalErrorState);
    // A value a float holds as a finite value; one beyond the float range
    // fails with "Floating point value out of range." (ZtFitsFloat).
    bool parseFloat(float* value, ZtErrorState& es = ZtGlobalErrorState);
    // Three numbers as parseFloat reads them, stored only when all three
    // are read.
    bool parseXYZ(float xyz[3], ZtErrorState& es = ZtGlobalErrorState);
    bool parseXYZList(ZtList<ZtPoint>& list);
    bool parseToken(const char* delims, ZtStr* out, ZtErrorState& es = ZtGlobalErrorState);
    // The text before the first c; c stays at the front.
    bool parseUntil(char c, ZtStr* out);
    bool expect(const char* word, ZtErrorState& es = ZtGlobalErrorState);
    // A string in double (single) quotes; a backslash escapes the quote and
    // itself.
    bool parseQuoted(ZtStr* out, ZtErrorState& es = ZtGlobalErrorState);
    bool parseSingleQuoted(ZtStr* out);
    // A frame-rate name ("29.97df"); *rate becomes ZtTimecodeRateNone for an
    // unknown one.
    bool parseTimecodeRate(int* rate, ZtErrorState& es = ZtGlobalErrorState);
    // Removes through the first newline; without one the string becomes "".
    ZtStr& skipLine();
    ZtStr& skipSpaceAndComments(bool skipComments, bool stopAtNewline = false);
    // Starts with '-' and is not a number: "-model", not "-1.5".
    bool isOptionWord() const;

    // --- Numeric conversion: the whole text must be used; *out always
    // receives the value read.
    bool toDouble(double* out, bool allowInfNan = false) const;
    bool toFloat(float* out, bool allowInfNan = false) const;
    bool toLong(long* out) const;
    bool toInt(int* out) const;
    bool toHex(int* out) const;

    // --- Text utilities (ZtStrText.cpp; free functions in ZtStrText.h)
    // "1", "0", or TRUE/ON/YES, FALSE/OFF/NO in any case; false (out
    // untouched) for anything else.
    bool toBool(bool* out) const;
    // The first run of characters not in delims: *start and *end point at
    // it in this string's text; no token: *start null.
    void findToken(const char* delims, const char** start, const char** end) const;
    ZtStr firstToken(const char* delims) const;  // null when there is none
    // Removes and returns the first token and the one delimiter after it;
    // the source becomes null when the token ends the text.
    ZtStr popToken(const char* delims);
    // Removes and returns the text up to the first newline; without one the
    // whole text, the source then becoming null.
    ZtStr popLine();
    // Reads one line; a carriage return before the newline is dropped. At
    // end of input with nothing read the string becomes null.
    std::istream& getLine(std::istream& is);
    // Reads one word delimited by white space.
    std::istream& readWord(std::istream& is);
    // The text broken into lines of at most width columns at blanks, tabs and
    // newlines; a word longer than the width stays whole.
    static ZtStr wordWrap(const ZtStr& text, int width, int tabWidth);
    ZtStr wordWrap(int width, int tabWidth) const { return wordWrap(*this, width, tabWidth); }
    // Removes the indentation common to all non-empty lines.
    ZtStr& dedent();
    bool findFirstDigit(int* pos) const;
    // strtol base 10 from the start; *end = index where the number stopped.
    // False when the number does not fit an int.
    bool parseLeadingInt(int* value, int* end) const;
    // This string becomes src without its trailing digits and *n their value
    // (1 when there are none).
    ZtStr& splitNumericSuffix(int* n, const ZtStr& src);
    int countTrailingSlashes() const;

    // --- Paths (base/ZtFiles.cpp, base/ZtPathVariables.cpp)
    bool isAbsolutePath() const;
    // $NAME references (the name runs to '/', a blank, tab, form feed,
    // newline or the end) replaced by the values of the variables that are
    // set, in place; env null: the process environment. The path form first
    // removes the trailing '/' characters of each value.
    ZtStr& expandVariables(ZtAbstractEnv* env = nullptr);
    ZtStr& expandPathVariables(ZtAbstractEnv* env = nullptr);
    static ZtStr expandedVariables(const ZtStr& s, ZtAbstractEnv* env = nullptr);
    // When the path lies under the variable's value (at a component
    // boundary), replaces that prefix by "$" + varName; returns whether it did.
    bool contractVariable(const ZtStr& varName, ZtAbstractEnv* env = nullptr);

private:
    friend class ZtChunkBuffer;
    // Makes the string a new private block of n characters that the caller
    // writes (already terminated); returns the buffer.
    char* startFill(int64_t n);
    static ZtStrRep* newRep(const char* p, int64_t n);
    static void freeRep(ZtStrRep* r);
    // The block's buffer becomes buf (a char array); the old one is freed.
    void replaceBuffer(char* buf);
    // Drops the reference to the block (freed with its last one); the
    // string becomes null.
    void release() {
        if (rep_ && --rep_->count_ == 0)
            freeRep(rep_);
        rep_ = nullptr;
        offset_ = 0;
    }
    // Gives this string a private block. When the block is shared, the new
    // one holds at most `keep` characters of the text (for callers that are
    // about to cut it anyway).
    void unshare(int64_t keep = INT64_MAX);
    // A null string becomes "" so that text can be added to it.
    void materialize();
    // Sets the block's size; reallocates when the rounded capacity changes.
    void setRepSize(int64_t newSize);
    // Opens a gap of n characters at pos (private block, n >= 0).
    char* openGap(int pos, int64_t n);
    int clampPos(int pos) const;
    ZtStr& removeAny(int pos, int n);
    ZtStr substrAny(int pos, int n) const;

    ZtStrRep* rep_ = nullptr;
    int64_t offset_ = 0;
};

bool operator==(const char* s, const ZtStr& t);
bool operator!=(const char* s, const ZtStr& t);
bool operator<(const char* s, const ZtStr& t);
bool operator>(const char* s, const ZtStr& t);
bool operator<=(const char* s, const ZtStr& t);
bool operator>=(const char* s, const ZtStr& t);
ZtStr operator+(const char* s, const ZtStr& t);
std::ostream& operator<<(std::ostream& os, const ZtStr& s);
std::istream& operator>>(std::istream& is, ZtStr& s);  // ZtStr::readWord

// Once per process: when LANG is set, switch the C library to the POSIX
// locale (byte-order collation) and set LANG to its name.
void ZtInitCollation();
