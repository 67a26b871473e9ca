#include "base/ZtTextScanner.h"

#include "base/ZtCLocale.h"
#include "base/ZtStr.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

ZtTextScanner::ZtTextScanner(const ZtStr& text)
    : pos_(text.chars()), end_(text.chars() + text.length()), limit_(end_) {}

bool ZtTextScanner::skipSpaceToEnd() { return !skipSpace(); }

ZtTextScanner::FullRead ZtTextScanner::readFullDouble(const char* p, const char* end,
                                                      double* value) {
    // The characters the stream would gather: sign, digits, one point,
    // then an exponent mark after at least one digit, its sign and digits.
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    // The digits as one integer while they fit (at most 19), and the power
    // of ten that scales it: most numbers of a file are read from these
    // alone below.
    uint64_t mantissa = 0;
    int mantissaDigits = 0, scale = 0;
    bool exact = true;
    auto gather = [&](int scaleStep) {
        const char* from = p;
        for (; p < end && isDigit(*p); ++p) {
            if (mantissaDigits == 19) {
                exact = false;
                continue;
            }
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
            ++mantissaDigits;
            scale -= scaleStep;
        }
        return p != from;
    };
    bool digits = gather(0);
    if (p < end && *p == '.') {
        ++p;
        digits = gather(1) || digits;
    }
    if (digits && p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        const char* exponentStart = p;
        int exponent = 0;
        while (p < end && isDigit(*p)) {
            if (exponent < 10000)
                exponent = exponent * 10 + (*p - '0');
            ++p;
        }
        exact = exact && p != exponentStart;
        scale += negative ? -exponent : exponent;
    }
    const char* first = *start == '+' ? start + 1 : start;
    if (!digits)
        return {Bad, p};
    if (exact && mantissa <= (uint64_t(1) << 53) && scale >= -22 && scale <= 22) {
        // Both the integer and the power of ten are exact doubles, so one
        // multiplication or division rounds once: the correctly rounded
        // value that the full conversion below would give.
        double m = static_cast<double>(mantissa);
        double v = scale < 0 ? m / kExactPowersOfTen[-scale] : m * kExactPowersOfTen[scale];
        *value = *start == '-' ? -v : v;
        return {Ok, p};
    }
    double v = 0;
    std::from_chars_result r = std::from_chars(first, p, v, std::chars_format::general);
    if (r.ptr != p)
        return {Bad, p};  // an exponent mark without digits
    if (r.ec == std::errc::result_out_of_range) {
        // Too large fails; too small reads as the nearest double, as strtod gives it.
        std::string token(first, p);
        v = strtod_l(token.c_str(), nullptr, ZtCLocale());
        if (!std::isfinite(v))
            return {Bad, p};
    } else if (r.ec != std::errc()) {
        return {Bad, p};
    }
    *value = v;
    return {Ok, p};
}

ZtTextScanner::FullRead ZtTextScanner::readFullInt(const char* p, const char* end, int* value) {
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const char* digitsStart = p;
    long long v = 0;
    bool overflow = false;
    while (p < end && isDigit(*p)) {
        if (!overflow) {
            v = v * 10 + (*p - '0');
            if (v > static_cast<long long>(INT_MAX) + 1)
                overflow = true;
        }
        ++p;
    }
    if (p == digitsStart)
        return {Bad, p};
    if (negative)
        v = -v;
    if (overflow || v > INT_MAX || v < INT_MIN)
        return {Bad, p};
    *value = static_cast<int>(v);
    return {Ok, p};
}

ZtTextScanner::Result ZtTextScanner::readChar(char* c) {
    if (!skipSpace())
        return End;
    *c = *pos_++;
    hitEnd_ = false;
    return Ok;
}
