// ZtTextScanner: reads numbers and single characters off a text in place,
// the way the standard stream extraction (`is >> d`, `is >> i`, `is >> c`)
// reads them in the "C" locale, but without a stream, a sentry or a copy per
// number. The keyword readers of large lists (points, weights, indices) use
// it on the text of one entry; what it accepts, what it refuses and where it
// leaves the position are those of the stream extraction, so a reader
// written against a stream behaves the same on it.
//
// Not for text that must outlive the scanner: it points into the caller's
// text, which must stay alive and unchanged.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

class ZtStr;

// Whether v, rounded to the nearest float, is a finite float: not NaN and
// below 2^128 - 2^103 in magnitude, the point from which rounding gives an
// infinity (a value between the largest float and it rounds down to the
// largest float, as the text a writer makes of that float does). Readers
// that read a number as a double and keep a float refuse any other.
inline bool ZtFitsFloat(double v) { return std::fabs(v) < 0x1.ffffffp+127; }

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "ZtTextScanner reads eight characters at a time as a little-endian word");

class ZtTextScanner {
public:
    // The text runs from text to end (a zero byte inside it is an ordinary
    // character that no number contains).
    ZtTextScanner(const char* text, const char* end) : pos_(text), end_(end), limit_(end) {}
    // The same, where the caller's memory goes on to readable (>= end):
    // the scanner may look at characters past end there, which reads the
    // numbers near the end of the text faster, but reads nothing else.
    ZtTextScanner(const char* text, const char* end, const char* readable)
        : pos_(text), end_(end), limit_(readable) {}
    explicit ZtTextScanner(const ZtStr& text);

    // One read's outcome. End: only white space was left (the stream's
    // failbit with eofbit, nothing consumed but the white space). Bad:
    // something that is not a number stands there (failbit).
    enum Result { Ok, End, Bad };

    // A double as `is >> d` reads it: white space skipped, then the longest
    // run of sign, digits, one point and an exponent; the run must be a whole
    // number (not "1e", ".", "-") and finite. Infinity and NaN are never
    // read. A value too small for a double reads as its nearest one.
    // Inlined into the readers of lists, like the short forms it tries
    // first, so that the scanner stays in registers between numbers.
    __attribute__((always_inline)) Result readDouble(double* value) {
        if (!skipSpace())
            return End;
        if (readShortDouble(value))
            return Ok;
        const FullRead read = readFullDouble(pos_, end_, value);
        pos_ = read.next;
        hitEnd_ = read.next == end_;
        return read.result;
    }
    // A double as readDouble reads it that a float holds as a finite value
    // (ZtFitsFloat), rounded to the nearest float; a larger one is Bad.
    __attribute__((always_inline)) Result readFloat(float* value) {
        if (!skipSpace())
            return End;
        double v = 0;
        // A short number is at most 2^53 in magnitude: a float holds it,
        // and the test of the range (which would wait for the division)
        // is left to the full read.
        if (readShortDouble(&v)) {
            *value = static_cast<float>(v);
            return Ok;
        }
        const FullRead read = readFullDouble(pos_, end_, &v);
        pos_ = read.next;
        hitEnd_ = read.next == end_;
        if (read.result != Ok)
            return read.result;
        if (!ZtFitsFloat(v))
            return Bad;
        *value = static_cast<float>(v);
        return Ok;
    }
    // A base-10 int as `is >> i` reads it: optional sign and digits; a value
    // outside int is Bad.
    Result readInt(int* value) {
        if (!skipSpace())
            return End;
        if (readShortInt(value))
            return Ok;
        const FullRead read = readFullInt(pos_, end_, value);
        pos_ = read.next;
        hitEnd_ = read.next == end_;
        return read.result;
    }
    // A line of plain ints only, read in one go: unsigned numbers of one
    // to seven digits separated by blanks and tabs, up to the line end
    // ('\n', which is left for the caller) or the end of the text. Their
    // count, each in values as readInt reads it, with the position at the
    // line end; or -1, with nothing moved, for a line that holds anything
    // else (a sign, a longer number, any other character, more than
    // maxValues numbers), which readInt then reads number by number.
    __attribute__((always_inline)) int readPlainInts(int* values, int maxValues) {
        const char* p = skipIndent(pos_);
        // A line end within 32 characters, with eight more that may be
        // looked at: the whole line is judged from two looks at sixteen
        // characters, with no branch on its characters (a number starts
        // where a digit follows a character that is not one, and ends at
        // the next that is not), and the digits of each number are then
        // taken eight at a time.
        if (limit_ - p >= 40) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            const uint32_t lineEnds = charMask(first, second, '\n');
            const int lineEnd = lineEnds ? __builtin_ctz(lineEnds) : 32;
            if (lineEnd < 32 && p + lineEnd < end_) {
                const uint32_t line = (uint32_t(1) << lineEnd) - 1;
                const uint32_t digits = digitMask(first, second) & line;
                const uint32_t blanks =
                    charMask(first, second, ' ') | charMask(first, second, '\t');
                if (((digits | blanks) & line) != line)
                    return -1;
                int count = 0;
                for (uint32_t rest = digits & ~(digits << 1); rest != 0; rest &= rest - 1) {
                    const int start = __builtin_ctz(rest);
                    const int stop = __builtin_ctz(~digits & (~uint32_t(0) << start));
                    if (stop - start > 7 || count == maxValues)
                        return -1;
                    values[count++] = static_cast<int>(digitsValue(load8(p + start), stop - start));
                }
                pos_ = p + lineEnd;
                hitEnd_ = false;
                return count;
            }
        }
        int n = 0;
        for (;;) {
            p = skipBlanks(p);
            if (p == end_ || *p == '\n')
                break;
            if (n == maxValues || !isDigit(*p))
                return -1;
            int v = 0;
            if (end_ - p >= 8) {
                // Eight characters at a time (the first is a digit).
                const uint64_t word = load8(p);
                const int digits = digitRun(word);
                if (digits == 8)
                    return -1;
                v = static_cast<int>(digitsValue(word, digits));
                p += digits;
            } else {
                for (const char* const start = p; p < end_ && isDigit(*p); ++p) {
                    if (p - start == 7)
                        return -1;
                    v = v * 10 + (*p - '0');
                }
            }
            values[n++] = v;
            if (p < end_ && *p != ' ' && *p != '\t' && *p != '\n')
                return -1;
        }
        pos_ = p;
        hitEnd_ = p == end_;
        return n;
    }

    // A line of plain index pairs only, read in one go: "v/t" with
    // unsigned numbers of one to seven digits and a '/' between them, the
    // pairs separated by blanks and tabs, up to the line end ('\n', left
    // for the caller) or the end of the text. Their count, each pair's two
    // numbers in values (two ints a pair) as readInt reads them, with the
    // position at the line end; or -1, with nothing moved, for a line that
    // holds anything else (another delimiter, blanks around it, a sign, a
    // longer number, more than maxPairs pairs), which is then read entry by
    // entry.
    __attribute__((always_inline)) int readPlainPairs(int* values, int maxPairs) {
        const char* p = skipIndent(pos_);
        int n = 0;
        for (;;) {
            p = skipBlanks(p);
            if (p == end_ || *p == '\n')
                break;
            if (n == maxPairs || !readPlainNumber(&p, values + 2 * n) || p == end_ || *p != '/')
                return -1;
            ++p;
            if (!readPlainNumber(&p, values + 2 * n + 1))
                return -1;
            ++n;
            if (p < end_ && *p != ' ' && *p != '\t' && *p != '\n')
                return -1;
        }
        pos_ = p;
        hitEnd_ = p == end_;
        return n;
    }

    // Moves past a line end at the position and the indentation after it
    // (reads nothing: the next read skips white space anyway, but one
    // character at a time).
    __attribute__((always_inline)) void skipLineEnd() {
        if (pos_ < end_ && *pos_ == '\n')
            pos_ = skipIndent(pos_ + 1);
    }

    // One character after white space, as `is >> c`.
    Result readChar(char* c);

    // Whether the last read ran into the end of the text, as the stream's
    // eofbit would tell after it: true after End, and after a number whose
    // characters reach the last one of the text.
    bool hitEnd() const { return hitEnd_; }
    // Skips white space; true when nothing else is left.
    bool skipSpaceToEnd();
    const char* position() const { return pos_; }
    const char* end() const { return end_; }

private:
    static bool isSpace(char c) {
        return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
    }
    static bool isDigit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

    // Skips white space; false (with hitEnd set) at the end. One character
    // at a time, here and in every loop of the scanner: the position then
    // never waits for the characters it passes, only the branches do, and
    // the texts of a file (indentation, digits per number) let them be
    // foreseen.
    __attribute__((always_inline)) bool skipSpace() {
        while (pos_ < end_ && isSpace(*pos_))
            ++pos_;
        hitEnd_ = pos_ == end_;
        return !hitEnd_;
    }
    // Past the runs of eight blanks from p on (up to the end), eight at a
    // time: the indentation of the lines of a large list is most of its
    // blanks.
    const char* skipIndent(const char* p) const {
        uint64_t word;
        while (end_ - p >= 8 && (std::memcpy(&word, p, 8), word == 0x2020202020202020ull))
            p += 8;
        return p;
    }
    // The first character from p on (up to the end) that is neither a
    // blank nor a tab.
    const char* skipBlanks(const char* p) const {
        while (p < end_ && (*p == ' ' || *p == '\t'))
            ++p;
        return p;
    }

    // The number at the position when it has the form most numbers of a
    // file have: a sign, at most 19 digits with at most one point among
    // them, no exponent, an integer of its digits no larger than 2^53, and
    // room to look past it. Both that integer and the power of ten of its
    // fraction are then exact doubles, so one division rounds once and
    // gives the correctly rounded value, the value readFullDouble gives.
    // False, with nothing moved, for every other number.
    __attribute__((always_inline)) bool readShortDouble(double* value) {
        // A sign, 19 digits and a point, then the character that ends them.
        if (limit_ - pos_ <= 21)
            return false;
        const char* p = pos_;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        uint64_t mantissa = 0;
        int digits = 0, fraction = 0;
        p = scanDigits(p, p + 19, &mantissa, &digits);
        if (*p == '.') {
            p = scanDigits(p + 1, p + 1 + (19 - digits), &mantissa, &fraction);
            digits += fraction;
        }
        // A number that runs on past the end of the text, or up to a
        // character at the end that would have continued it, is read in
        // full within the text.
        if (digits == 0 || p > end_ || isDigit(*p) || *p == 'e' || *p == 'E' ||
            mantissa > (uint64_t(1) << 53))
            return false;
        const double m = static_cast<double>(mantissa);
        const double v = fraction ? m / kExactPowersOfTen[fraction] : m;
        *value = negative ? -v : v;
        pos_ = p;
        hitEnd_ = p == end_;
        return true;
    }
    // What a read of any number from p on (after white space) found, and
    // the position after what it took. Static, so that a reader's scanner
    // never has its address taken and stays in registers.
    struct FullRead {
        Result result;
        const char* next;
    };
    static FullRead readFullDouble(const char* p, const char* end, double* value);

    // One to seven digits from *p on (within the text), taken eight
    // characters at a time where eight can be looked at: their value, *p
    // moved past them; false for none or more.
    __attribute__((always_inline)) bool readPlainNumber(const char** at, int* value) const {
        const char* p = *at;
        if (p == end_ || !isDigit(*p))
            return false;
        if (limit_ - p >= 8) {
            const uint64_t word = load8(p);
            const int digits = digitRun(word);
            // Digits the text's end cuts off are not its own.
            if (digits == 8 || p + digits > end_)
                return false;
            *value = static_cast<int>(digitsValue(word, digits));
            *at = p + digits;
            return true;
        }
        int v = 0;
        for (const char* const start = p; p < end_ && isDigit(*p); ++p) {
            if (p - start == 7)
                return false;
            v = v * 10 + (*p - '0');
        }
        *value = v;
        *at = p;
        return true;
    }

    // An int of a sign and at most eight digits, taken eight characters at
    // a time; false, with nothing moved, for any other.
    bool readShortInt(int* value) {
        // A sign, eight digits, then the character that ends them.
        if (limit_ - pos_ <= 10)
            return false;
        const char* p = pos_;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        const uint64_t word = load8(p);
        const int digits = digitRun(word);
        if (digits == 0)
            return false;
        p += digits;
        if (p > end_ || isDigit(*p))
            return false;
        const int v = static_cast<int>(digitsValue(word, digits));
        *value = negative ? -v : v;
        pos_ = p;
        hitEnd_ = p == end_;
        return true;
    }
    static FullRead readFullInt(const char* p, const char* end, int* value);

    // Adds the digits from p on (up to stop) to *mantissa and counts them
    // in *count; the position after them.
    static const char* scanDigits(const char* p, const char* stop, uint64_t* mantissa, int* count) {
        const char* const start = p;
        for (; p < stop && isDigit(*p); ++p)
            *mantissa = *mantissa * 10 + static_cast<uint64_t>(*p - '0');
        *count = static_cast<int>(p - start);
        return p;
    }

    // --- Eight characters at a time

    // The eight characters from p on as one word, the first in its lowest
    // byte.
    static uint64_t load8(const char* p) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        return word;
    }
    // The characters of the 32 in first and second that are c (charMask)
    // or digits (digitMask), as the bits of a word, the first character in
    // the lowest bit.
    static uint32_t charMask(__m128i first, __m128i second, char c) {
        const __m128i wanted = _mm_set1_epi8(c);
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, wanted))) |
               static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(second, wanted))) << 16;
    }
    static uint32_t digitMask(__m128i first, __m128i second) {
        // A character less '0' is a digit when it is at most 9 unsigned.
        const __m128i zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9);
        const __m128i a = _mm_sub_epi8(first, zero), b = _mm_sub_epi8(second, zero);
        return static_cast<uint32_t>(
                   _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(a, nine), nine))) |
               static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(b, nine), nine)))
                   << 16;
    }
    // How many of the characters of word are digits before the first that
    // is not one: 0 to 8. Each byte less '0' is a digit when it is below
    // 10; a byte below '0' sets its top bit by the subtraction, one above
    // '9' by adding 0x76. A borrow or carry runs only towards later
    // characters, so it may spoil the bytes after the first non-digit but
    // never the ones before it.
    static int digitRun(uint64_t word) {
        const uint64_t v = word - 0x3030303030303030ull;
        const uint64_t notDigit = (v | (v + 0x7676767676767676ull)) & 0x8080808080808080ull;
        return notDigit ? __builtin_ctzll(notDigit) >> 3 : 8;
    }
    // The value of the first count (1 to 8) characters of word, all digits:
    // the others are shifted out and zero digits come in ahead of them, then
    // neighbours are combined pairwise (digit pairs, then pairs of those,
    // then the two halves), each by one multiplication.
    static uint64_t digitsValue(uint64_t word, int count) {
        uint64_t v = ((word & 0x0f0f0f0f0f0f0f0full) << (8 * (8 - count)));
        v = (v * (10 * 256 + 1)) >> 8;
        v = ((v & 0x00ff00ff00ff00ffull) * (100 * 65536 + 1)) >> 16;
        return ((v & 0x0000ffff0000ffffull) * (10000 * (uint64_t(1) << 32) + 1)) >> 32;
    }

    // The powers of ten a double holds exactly.
    static constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

    const char* pos_;
    const char* end_;
    const char* limit_;  // the end of what may be looked at
    bool hitEnd_ = false;
};
