#include "base/ZtNumberReader.h"

#include "base/ZtCLocale.h"
#include "base/ZtStream.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <string>

// The steps below follow the stream's own extraction in the "C" locale
// character by character: the same characters are consumed, and a number
// that the stream would refuse or clamp is refused or clamped the same way.
//
//   int:   [white space] [+|-] digits            digits beyond the int range:
//                                                INT_MAX or INT_MIN, failbit
//   float: [white space] [+|-] [digits] [. [digits]] [(e|E) [+|-] digits]
//          at least one digit before an exponent; text that does not make a
//          number gives 0 and failbit, beyond the float range +-FLT_MAX and
//          failbit
//
// Reaching the end of the input while reading sets eofbit.

namespace {

using Traits = std::char_traits<char>;

bool isSpace(int c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(int c) { return c >= '0' && c <= '9'; }

// The characters of a float as the stream collects them, in a buffer on the
// stack while they fit.
class FloatText {
public:
    void add(char c) {
        if (n_ < kRoom)
            buf_[n_++] = c;
        else if (static_cast<int64_t>(more_.size()) < ZtMaxTextLine)
            more_ += c;
        else
            tooLong_ = true;  // a number no file holds: the rest is not kept
    }
    bool tooLong() const { return tooLong_; }
    // Zero-terminated.
    const char* chars() {
        if (more_.empty()) {
            buf_[n_] = '\0';
            return buf_;
        }
        more_.insert(0, buf_, static_cast<size_t>(n_));
        n_ = 0;
        return more_.c_str();
    }
    size_t length() const { return static_cast<size_t>(n_) + more_.size(); }

private:
    static const int kRoom = 63;
    char buf_[kRoom + 1];
    int n_ = 0;
    std::string more_;
    bool tooLong_ = false;
};

// The stream's conversion of the collected text: strtof in the "C" locale,
// the whole text used, infinities clamped with failbit. std::from_chars
// gives the same correctly rounded value for a normal float and is taken
// first; zero, subnormal and out-of-range results, and any text it does not
// take whole, go to strtof.
void convertFloat(FloatText& text, float& v, std::ios_base::iostate& err) {
    const size_t n = text.length();
    const char* s = text.chars();
    const char* digits = s[0] == '+' ? s + 1 : s;   // from_chars takes no '+'
    float quick = 0;
    auto [end, ec] = std::from_chars(digits, s + n, quick, std::chars_format::general);
    if (ec == std::errc() && end == s + n && digits != s + n && std::isnormal(quick)) {
        v = quick;
        return;
    }
    char* sanity = nullptr;
    v = strtof_l(s, &sanity, ZtCLocale());
    if (sanity == s || *sanity != '\0') {
        v = 0.0f;
        err = std::ios_base::failbit;
    } else if (v == std::numeric_limits<float>::infinity()) {
        v = std::numeric_limits<float>::max();
        err = std::ios_base::failbit;
    } else if (v == -std::numeric_limits<float>::infinity()) {
        v = -std::numeric_limits<float>::max();
        err = std::ios_base::failbit;
    }
}

}  // namespace

ZtNumberReader::ZtNumberReader(std::istream& is) : is_(is) {
    const std::ios_base::fmtflags flags = is.flags();
    direct_ = is.rdbuf() && (flags & std::ios_base::skipws) &&
              (flags & std::ios_base::basefield) == std::ios_base::dec &&
              is.exceptions() == std::ios_base::goodbit && is.getloc() == std::locale::classic();
}

bool ZtNumberReader::start(int* first) {
    if (!is_.good()) {
        is_.setstate(std::ios_base::failbit);
        return false;
    }
    if (std::ostream* tied = is_.tie())
        tied->flush();
    std::streambuf* sb = is_.rdbuf();
    int c = sb->sgetc();
    while (c != Traits::eof() && isSpace(c))
        c = sb->snextc();
    if (c == Traits::eof()) {
        is_.setstate(std::ios_base::eofbit | std::ios_base::failbit);
        return false;
    }
    *first = c;
    return true;
}

bool ZtNumberReader::finish(int next, std::ios_base::iostate err) {
    if (next == Traits::eof())
        err |= std::ios_base::eofbit;
    if (err)
        is_.setstate(err);
    return !(err & std::ios_base::failbit);
}

template <class T>
bool ZtNumberReader::readByStream(T& v) {
    is_ >> v;
    return !is_.fail();
}

bool ZtNumberReader::read(int& v) {
    int c;
    if (!direct_)
        return readByStream(v);
    if (!start(&c))
        return false;
    std::streambuf* sb = is_.rdbuf();
    const int eof = Traits::eof();
    const bool negative = c == '-';
    if (negative || c == '+')
        c = sb->snextc();
    // The value as the stream's long would take it, clamped to the int range
    // once it is out of that range (the stream then clamps it the same way).
    bool anyDigit = false;
    bool beyond = false;
    long long magnitude = 0;
    while (c != eof && isDigit(c)) {
        anyDigit = true;
        if (!beyond) {
            magnitude = magnitude * 10 + (c - '0');
            beyond = magnitude > static_cast<long long>(INT_MAX) + 1;
        }
        c = sb->snextc();
    }
    std::ios_base::iostate err = std::ios_base::goodbit;
    if (!anyDigit) {
        v = 0;
        err = std::ios_base::failbit;
    } else if (negative) {
        if (beyond || magnitude > static_cast<long long>(INT_MAX) + 1) {
            v = INT_MIN;
            err = std::ios_base::failbit;
        } else {
            v = static_cast<int>(-magnitude);
        }
    } else if (beyond || magnitude > INT_MAX) {
        v = INT_MAX;
        err = std::ios_base::failbit;
    } else {
        v = static_cast<int>(magnitude);
    }
    return finish(c, err);
}

bool ZtNumberReader::read(float& v) {
    int c;
    if (!direct_)
        return readByStream(v);
    if (!start(&c))
        return false;
    std::streambuf* sb = is_.rdbuf();
    const int eof = Traits::eof();
    FloatText text;
    if (c == '+' || c == '-') {
        text.add(static_cast<char>(c));
        c = sb->snextc();
    }
    // Leading zeros count once.
    bool mantissa = false;
    while (c == '0') {
        if (!mantissa)
            text.add('0');
        mantissa = true;
        c = sb->snextc();
    }
    bool point = false, exponent = false;
    while (c != eof) {
        if (isDigit(c)) {
            text.add(static_cast<char>(c));
            mantissa = true;
        } else if (c == '.' && !point && !exponent) {
            text.add('.');
            point = true;
        } else if ((c == 'e' || c == 'E') && !exponent && mantissa) {
            text.add('e');
            exponent = true;
            c = sb->snextc();
            if (c == eof)
                break;
            if (c != '+' && c != '-')
                continue;
            text.add(static_cast<char>(c));
        } else {
            break;
        }
        c = sb->snextc();
    }
    std::ios_base::iostate err = std::ios_base::goodbit;
    if (text.tooLong()) {
        ZtAddTextTooLong("Number", text.chars(), text.length());
        v = 0;
        err = std::ios_base::failbit;
    } else {
        convertFloat(text, v, err);
    }
    return finish(c, err);
}
