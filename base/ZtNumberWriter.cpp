#include "base/ZtNumberWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale>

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
    // The stream prints the float as a double with "%.6g".
    const double d = v;
    if (std::isfinite(d))
        used_ += static_cast<int>(
            std::to_chars(p, p + kLongestNumber, d, std::chars_format::general, 6).ptr - p);
    else
        used_ += std::snprintf(p, kLongestNumber, "%.*g", 6, d);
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
