#include "base/ZtNumberWriter.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale>

namespace {

// 10^-34 .. 10^51 as the nearest doubles: every power a float's six
// digits need, with one to spare at each end.
const int kLowestPower = -34;
const double kPowersOfTen[] = {
    1e-34, 1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22,
    1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,
    1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,
    1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,
    1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,
    1e31,  1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40,  1e41,  1e42,  1e43,
    1e44,  1e45,  1e46,  1e47,  1e48,  1e49,  1e50,  1e51};

// The six significant digits of a positive finite float a, rounded to
// nearest as printf rounds them (digits in 100000..999999 and the power of
// ten of the first, so that a ~ digits x 10^(exponent - 5)), from one
// scaled double. False when the scaled value lies too near the middle of
// two integers for its small error to leave the rounding certain: ties,
// which printf breaks by the exact value, are among those.
bool sixDigits(double a, int& digits, int& exponent) {
    // The power of ten of a, or one less: floor(e2 x log10(2)) for the
    // binary exponent e2 of a (a double: the float's subnormals are
    // normal here).
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const int e2 = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    int k = (e2 * 78913) >> 18;
    double s = a * kPowersOfTen[5 - k - kLowestPower];
    if (s >= 1e6) {
        ++k;
        s = a * kPowersOfTen[5 - k - kLowestPower];
    }
    // The power and the product each round once: s < 10^6 lies within
    // 10^6 x 3 x 2^-53 of a x 10^(5 - k); a margin a hundred times wider
    // leaves nothing near a half to chance.
    const int whole = static_cast<int>(s);
    const double fraction = s - whole;
    if (fraction > 0.5 - 1e-7 && fraction < 0.5 + 1e-7)
        return false;
    int n = whole + (fraction > 0.5 ? 1 : 0);
    if (n >= 1000000) {  // 999999.5 and above round to the next power
        n = 100000;
        ++k;
    }
    if (n < 100000)
        return false;
    digits = n;
    exponent = k;
    return true;
}

// "%.6g" of the six digits with the power of ten of the first: plain
// notation for powers -4 to 5, else d.ddddde+XX; trailing zeros of the
// fraction and a point without a fraction left out.
char* sixDigitText(char* p, int digits, int exponent) {
    char d[6];
    for (int i = 5; i >= 0; --i) {
        d[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    int last = 5;  // the last digit written: trailing zeros go
    while (last > 0 && d[last] == '0')
        --last;
    if (exponent < -4 || exponent >= 6) {
        *p++ = d[0];
        if (last > 0) {
            *p++ = '.';
            for (int i = 1; i <= last; ++i)
                *p++ = d[i];
        }
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        const int e = exponent < 0 ? -exponent : exponent;
        if (e >= 100)
            *p++ = static_cast<char>('0' + e / 100);
        *p++ = static_cast<char>('0' + e / 10 % 10);
        *p++ = static_cast<char>('0' + e % 10);
        return p;
    }
    if (exponent < 0) {
        *p++ = '0';
        *p++ = '.';
        for (int i = exponent; i < -1; ++i)
            *p++ = '0';
        for (int i = 0; i <= last; ++i)
            *p++ = d[i];
        return p;
    }
    for (int i = 0; i <= exponent; ++i)
        *p++ = d[i];
    if (last > exponent) {
        *p++ = '.';
        for (int i = exponent + 1; i <= last; ++i)
            *p++ = d[i];
    }
    return p;
}

}  // namespace

char* ZtFloatText(char* p, float v) {
    // The stream prints the float as a double with "%.6g". Most values
    // take the short way; a value near a tie, and one not finite, the
    // library's exact one.
    const double d = v;
    if (!std::isfinite(d))
        return p + std::snprintf(p, ZtLongestNumberText, "%.*g", 6, d);
    if (d == 0) {
        if (std::signbit(d))
            *p++ = '-';
        *p++ = '0';
        return p;
    }
    int digits, exponent;
    if (sixDigits(std::fabs(d), digits, exponent)) {
        if (d < 0)
            *p++ = '-';
        return sixDigitText(p, digits, exponent);
    }
    return std::to_chars(p, p + ZtLongestNumberText, d, std::chars_format::general, 6).ptr;
}

ZtNumberWriter::ZtNumberWriter(std::ostream& os) : os_(os) {
    const std::ios_base::fmtflags format =
        std::ios_base::basefield | std::ios_base::floatfield | std::ios_base::showpos |
        std::ios_base::showpoint | std::ios_base::uppercase;
    direct_ = os.rdbuf() && (os.flags() & format) == std::ios_base::dec && os.width() == 0 &&
              os.precision() == 6 && os.exceptions() == std::ios_base::goodbit &&
              os.getloc() == std::locale::classic();
}

char* ZtNumberWriter::reserve(int n) {
    if (used_ + n > kRoom)
        writeOut();
    return buf_ + used_;
}

void ZtNumberWriter::writeOut() {
    if (used_ > 0)
        os_.write(buf_, used_);
    used_ = 0;
}

ZtNumberWriter& ZtNumberWriter::operator<<(int v) {
    if (!direct_) {
        os_ << v;
        return *this;
    }
    char* p = reserve(kLongestNumber);
    used_ += static_cast<int>(std::to_chars(p, p + kLongestNumber, v).ptr - p);
    return *this;
}

ZtNumberWriter& ZtNumberWriter::operator<<(float v) {
    if (!direct_) {
        os_ << v;
        return *this;
    }
    char* p = reserve(kLongestNumber);
    used_ += static_cast<int>(ZtFloatText(p, v) - p);
    return *this;
}

ZtNumberWriter& ZtNumberWriter::operator<<(char c) {
    if (!direct_) {
        os_ << c;
        return *this;
    }
    *reserve(1) = c;
    ++used_;
    return *this;
}

ZtNumberWriter& ZtNumberWriter::operator<<(const char* s) {
    if (!direct_) {
        os_ << s;
        return *this;
    }
    const size_t n = std::strlen(s);
    if (n > static_cast<size_t>(kRoom)) {
        writeOut();
        os_.write(s, static_cast<std::streamsize>(n));
        return *this;
    }
    std::memcpy(reserve(static_cast<int>(n)), s, n);
    used_ += static_cast<int>(n);
    return *this;
}

void ZtNumberWriter::flush() {
    writeOut();
    os_.flush();
}
