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
    Result readDouble(double* value) {
        if (!skipSpace())
            return End;
        return readShortDouble(value) ? Ok : readFullDouble(value);
    }
    // A double as readDouble reads it that a float holds as a finite value
    // (ZtFitsFloat), rounded to the nearest float; a larger one is Bad.
    Result readFloat(float* value) {
        double v = 0;
        const Result r = readDouble(&v);
        if (r != Ok)
            return r;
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
        return readShortInt(value) ? Ok : readFullInt(value);
    }
    // A text of plain ints only, read in one go: unsigned numbers of one to
    // seven digits separated by blanks and tabs, up to the end of the text
    // (the line of a list, say). Their count, each in values as readInt
    // reads it, with the position at the end; or -1, with nothing moved,
    // for a text that holds anything else (a sign, a longer number, any
    // other character, more than maxValues numbers), which readInt then
    // reads number by number.
    int readPlainInts(int* values, int maxValues) {
        const char* p = pos_;
        int n = 0;
        for (;;) {
            while (end_ - p >= 8) {
                const uint64_t notBlank = load8(p) ^ kEightBytes * ' ';
                if (notBlank != 0) {
                    p += __builtin_ctzll(notBlank) >> 3;
                    break;
                }
                p += 8;
            }
            while (p < end_ && (*p == ' ' || *p == '\t'))
                ++p;
            if (p == end_)
                break;
            // The number and the character that ends it lie within reach.
            if (n == maxValues || limit_ - p < 8)
                return -1;
            const uint64_t bytes = load8(p);
            const int digits = digitRun(bytes);
            if (digits == 0 || digits == 8 || digits > end_ - p)
                return -1;
            values[n++] = static_cast<int>(digitsValue(bytes, digits));
            p += digits;
            if (p < end_ && *p != ' ' && *p != '\t')
                return -1;
        }
        pos_ = p;
        hitEnd_ = true;
        return n;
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

    // Skips white space; false (with hitEnd set) at the end.
    bool skipSpace() {
        // Runs of blanks (indentation, separators) eight at a time: the
        // first byte that is not a blank ends the run; any other white
        // space is passed one character at a time.
        while (pos_ < end_) {
            if (end_ - pos_ >= 8) {
                const uint64_t notBlank = load8(pos_) ^ kEightBytes * ' ';
                if (notBlank == 0) {
                    pos_ += 8;
                    continue;
                }
                pos_ += __builtin_ctzll(notBlank) >> 3;
            }
            if (!isSpace(*pos_))
                break;
            ++pos_;
        }
        hitEnd_ = pos_ == end_;
        return !hitEnd_;
    }

    static constexpr uint64_t kEightBytes = 0x0101010101010101u;

    // The eight bytes at p, the first in the lowest byte (the scanner
    // runs on little-endian machines only).
    static uint64_t load8(const char* p) {
        uint64_t bytes;
        std::memcpy(&bytes, p, 8);
        return bytes;
    }
    // How many of the eight bytes, from the lowest on, are decimal digits
    // before the first one that is not (8 when all are). A byte is a digit
    // when its high nibble and that of the byte plus 6 are both 3; the
    // carry of a byte of 0xfa and above only reaches bytes after it, past
    // the first non-digit.
    static int digitRun(uint64_t bytes) {
        const uint64_t high = kEightBytes * 0xf0;
        const uint64_t nibbles = (bytes & high) | (((bytes + kEightBytes * 6) & high) >> 4);
        const uint64_t notDigit = nibbles ^ kEightBytes * 0x33;
        return notDigit ? __builtin_ctzll(notDigit) >> 3 : 8;
    }
    // The value of the first n (1 to 8) bytes, all digits: moved up to the
    // top of the word, the bytes below them read as leading zeros; then
    // pairs, quadruples and the halves are joined by one multiplication
    // each.
    static uint64_t digitsValue(uint64_t bytes, int n) {
        uint64_t v = (bytes << (8 * (8 - n))) & kEightBytes * 0x0f;
        v = (v * (10 * 256 + 1)) >> 8;
        v = ((v & 0x00ff00ff00ff00ffu) * (100 * 65536 + 1)) >> 16;
        return ((v & 0x0000ffff0000ffffu) * (10000 * (uint64_t(1) << 32) + 1)) >> 32;
    }

    // The number at the position when it has the form most numbers of a
    // file have: a sign, at most 19 digits with at most one point among
    // them, no exponent, an integer of its digits no larger than 2^53, and
    // room to look past it. Both that integer and the power of ten of its
    // fraction are then exact doubles, so one division rounds once and
    // gives the correctly rounded value, the value readFullDouble gives.
    // False, with nothing moved, for every other number.
    bool readShortDouble(double* value) {
        // A sign, 19 digits and a point, then the character that ends them.
        if (limit_ - pos_ <= 21)
            return false;
        const char* p = pos_;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        uint64_t mantissa = 0;
        int digits = 0, fraction = 0;
        // Up to seven digits before the point and seven after it (most
        // numbers of a file) are taken eight bytes at a time; more go one
        // by one. Either way at most 19 digits, the room checked above.
        const uint64_t whole = load8(p);
        const int wholeDigits = digitRun(whole);
        if (wholeDigits < 8) {
            if (wholeDigits > 0)
                mantissa = digitsValue(whole, wholeDigits);
            p += wholeDigits;
            digits = wholeDigits;
            if (*p == '.') {
                const uint64_t part = load8(++p);
                fraction = digitRun(part);
                if (fraction < 8) {
                    if (fraction > 0)
                        mantissa = mantissa * kPowersOfTen[fraction] + digitsValue(part, fraction);
                    p += fraction;
                } else {
                    p = scanDigits(p, p + (19 - digits), &mantissa, &fraction);
                }
                digits += fraction;
            }
        } else {
            p = scanDigits(p, p + 19, &mantissa, &digits);
            if (*p == '.') {
                p = scanDigits(p + 1, p + 1 + (19 - digits), &mantissa, &fraction);
                digits += fraction;
            }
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
    // Any number, after white space was skipped.
    Result readFullDouble(double* value);

    // An int of a sign and at most nine digits; false, with nothing moved,
    // for any other.
    bool readShortInt(int* value) {
        // A sign, nine digits, then the character that ends them.
        if (limit_ - pos_ <= 10)
            return false;
        const char* p = pos_;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        // Up to seven digits at once, eight or nine one by one.
        const uint64_t bytes = load8(p);
        const int n = digitRun(bytes);
        int v = 0;
        if (n < 8) {
            if (n == 0)
                return false;
            v = static_cast<int>(digitsValue(bytes, n));
            p += n;
        } else {
            for (const char* stop = p + 9; p < stop && isDigit(*p); ++p)
                v = v * 10 + (*p - '0');
        }
        if (p > end_ || isDigit(*p))
            return false;
        *value = negative ? -v : v;
        pos_ = p;
        hitEnd_ = p == end_;
        return true;
    }
    Result readFullInt(int* value);

    // Adds the digits from p on (up to stop) to *mantissa and counts them
    // in *count; the position after them.
    static const char* scanDigits(const char* p, const char* stop, uint64_t* mantissa, int* count) {
        const char* const start = p;
        for (; p < stop && isDigit(*p); ++p)
            *mantissa = *mantissa * 10 + static_cast<uint64_t>(*p - '0');
        *count = static_cast<int>(p - start);
        return p;
    }

    static constexpr uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

    // The powers of ten a double holds exactly.
    static constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

    const char* pos_;
    const char* end_;
    const char* limit_;  // the end of what may be looked at
    bool hitEnd_ = false;
};
