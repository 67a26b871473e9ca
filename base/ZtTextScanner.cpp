#include "base/ZtTextScanner.h"

#include "base/ZtCLocale.h"
#include "base/ZtStr.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

ZtTextScanner::ZtTextScanner(const ZtStr& text)
    : pos_(text.chars()), end_(text.chars() + text.length()) {}

bool ZtTextScanner::skipSpace() {
    while (pos_ < end_ && isSpace(*pos_))
        ++pos_;
    hitEnd_ = pos_ == end_;
    return !hitEnd_;
}

bool ZtTextScanner::skipSpaceToEnd() { return !skipSpace(); }

ZtTextScanner::Result ZtTextScanner::readDouble(double* value) {
    if (!skipSpace())
        return End;
    // The characters the stream would gather: sign, digits, one point,
    // then an exponent mark after at least one digit, its sign and digits.
    const char* p = pos_;
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    bool digits = false, point = false;
    while (p < end_ && (isDigit(*p) || (*p == '.' && !point))) {
        if (*p == '.')
            point = true;
        else
            digits = true;
        ++p;
    }
    if (digits && p < end_ && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end_ && (*p == '+' || *p == '-'))
            ++p;
        while (p < end_ && isDigit(*p))
            ++p;
    }
    pos_ = p;
    hitEnd_ = p == end_;
    const char* first = *start == '+' ? start + 1 : start;
    if (!digits)
        return Bad;
    double v = 0;
    std::from_chars_result r = std::from_chars(first, p, v, std::chars_format::general);
    if (r.ptr != p)
        return Bad;   // an exponent mark without digits
    if (r.ec == std::errc::result_out_of_range) {
        // Too large fails; too small reads as the nearest double, as strtod gives it.
        std::string token(first, p);
        v = strtod_l(token.c_str(), nullptr, ZtCLocale());
        if (!std::isfinite(v))
            return Bad;
    } else if (r.ec != std::errc()) {
        return Bad;
    }
    *value = v;
    return Ok;
}

ZtTextScanner::Result ZtTextScanner::readInt(int* value) {
    if (!skipSpace())
        return End;
    const char* p = pos_;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const char* digitsStart = p;
    long long v = 0;
    bool overflow = false;
    while (p < end_ && isDigit(*p)) {
        if (!overflow) {
            v = v * 10 + (*p - '0');
            if (v > static_cast<long long>(INT_MAX) + 1)
                overflow = true;
        }
        ++p;
    }
    pos_ = p;
    hitEnd_ = p == end_;
    if (p == digitsStart)
        return Bad;
    if (negative)
        v = -v;
    if (overflow || v > INT_MAX || v < INT_MIN)
        return Bad;
    *value = static_cast<int>(v);
    return Ok;
}

ZtTextScanner::Result ZtTextScanner::readChar(char* c) {
    if (!skipSpace())
        return End;
    *c = *pos_++;
    hitEnd_ = false;
    return Ok;
}
