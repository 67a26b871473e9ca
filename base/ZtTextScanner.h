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

#include <cstddef>

class ZtStr;

class ZtTextScanner {
public:
    // The text runs from text to end (a zero byte inside it is an ordinary
    // character that no number contains).
    ZtTextScanner(const char* text, const char* end) : pos_(text), end_(end) {}
    explicit ZtTextScanner(const ZtStr& text);

    // One read's outcome. End: only white space was left (the stream's
    // failbit with eofbit, nothing consumed but the white space). Bad:
    // something that is not a number stands there (failbit).
    enum Result { Ok, End, Bad };

    // A double as `is >> d` reads it: white space skipped, then the longest
    // run of sign, digits, one point and an exponent; the run must be a whole
    // number (not "1e", ".", "-") and finite. Infinity and NaN are never
    // read. A value too small for a double reads as its nearest one.
    Result readDouble(double* value);
    // A base-10 int as `is >> i` reads it: optional sign and digits; a value
    // outside int is Bad.
    Result readInt(int* value);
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
    // Skips white space; false (with hitEnd set) at the end.
    bool skipSpace();

    const char* pos_;
    const char* end_;
    bool hitEnd_ = false;
};
