// The number reader against the stream's own operator>>: for every input
// the same value (bit for bit), the same stream state and the same text
// left to read, whether the stream hands out its text at once or a
// character at a time.
#include "base/ZtNumberReader.h"

#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "tests/support/ErrorStateSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// A stream buffer over a text that refills its get area one character at a
// time, so that every number crosses buffer ends.
class TrickleBuf : public std::streambuf {
public:
    explicit TrickleBuf(const std::string& text) : text_(text) {}

protected:
    int_type underflow() override {
        if (pos_ >= text_.size()) return traits_type::eof();
        char* p = &text_[pos_++];
        setg(p, p, p + 1);
        return traits_type::to_int_type(*p);
    }

private:
    std::string text_;
    size_t pos_ = 0;
};

struct Outcome {
    std::string value;   // the bits of the value, or "untouched"
    std::ios_base::iostate state;
    std::string rest;    // what a plain read of characters finds afterwards
    bool result;         // the reader's own answer
};

template <class T>
std::string bitsOf(const T& v, const T& untouched) {
    if (std::memcmp(&v, &untouched, sizeof v) == 0) return "untouched";
    static_assert(sizeof(T) == sizeof(uint32_t), "ints and floats of 32 bits");
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", u);
    return buf;
}

std::string restOf(std::istream& is) {
    is.clear();
    return std::string(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>());
}

// Reads `count` numbers of type T one after the other, with operator>> or
// with the reader, and records each outcome.
template <class T>
std::vector<Outcome> readAll(std::istream& is, int count, bool withReader) {
    std::vector<Outcome> out;
    ZtNumberReader reader(is);
    // A value no input gives, so that a read that leaves it alone shows.
    T untouched;
    std::memset(&untouched, 0x5a, sizeof untouched);
    for (int i = 0; i < count; ++i) {
        T v = untouched;
        bool ok;
        if (withReader) {
            ok = reader.read(v);
        } else {
            is >> v;
            ok = !is.fail();
        }
        out.push_back(Outcome{bitsOf(v, untouched), is.rdstate(), "", ok});
    }
    out.back().rest = restOf(is);
    return out;
}

template <class T>
void expectSame(const std::string& text, int count = 1) {
    for (bool trickle : {false, true}) {
        std::istringstream plainIn(text), readerIn(text);
        TrickleBuf plainBuf(text), readerBuf(text);
        std::istream plainTrickle(&plainBuf), readerTrickle(&readerBuf);
        std::istream& plain = trickle ? plainTrickle : static_cast<std::istream&>(plainIn);
        std::istream& viaReader = trickle ? readerTrickle : static_cast<std::istream&>(readerIn);
        std::vector<Outcome> want = readAll<T>(plain, count, false);
        std::vector<Outcome> got = readAll<T>(viaReader, count, true);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE("input \"" + text + "\", number " + std::to_string(i) +
                         (trickle ? ", a character at a time" : ""));
            EXPECT_EQ(got[i].value, want[i].value);
            EXPECT_EQ(got[i].state, want[i].state);
            EXPECT_EQ(got[i].result, want[i].result);
        }
        EXPECT_EQ(got.back().rest, want.back().rest) << "input \"" << text << "\"";
    }
}

const char* const kIntCases[] = {
    "", " ", "\t\n\v\f\r ", "0", "7", "-7", "+7", "  42  ", "42x", "x42", "-", "+", "- 1",
    "+-1", "--1", "007", "-000", "0x1f", "0X1F", "1.5", ".5", "1e3", "2147483647",
    "2147483648", "-2147483648", "-2147483649", "99999999999999999999",
    "-99999999999999999999", "9223372036854775807", "9223372036854775808",
    "18446744073709551616", "00000000000000000000000000012", "12 34", "12\n-3\n",
    "\n\n5", "1,000", "٣", "12\0003",
};

const char* const kFloatCases[] = {
    "", " ", "0", "-0", "+0", "0.0", "-0.0", "00.000", "1", "-1", "+1", "0.5", "-0.25",
    ".5", "5.", ".", "-.", "+.", "-", "+", "e5", ".e5", "1e5", "1E5", "1e+5", "1e-5",
    "1e", "1e+", "1e-", "1ee5", "1e5e5", "1.5.5", "1..5", "1e5.5", "0e0", "0x1p3",
    "inf", "-inf", "nan", "NaN", "infinity", "3.40282347e38", "3.40282357e38", "3.5e38",
    "1e39", "-1e39", "1e300", "1e-38", "1.17549435e-38", "1.17549421e-38", "1e-40",
    "1.4e-45", "7e-46", "1e-50", "-1e-50", "0.1", "0.2", "0.3", "16777217",
    "3.14159265358979323846264338327950288", "1.00000005960464477539062",
    "1.0000000596046447753906250000000001", "0.000000000000000000000000000000000001",
    "123456789012345678901234567890", "-0.001 7", "12abc", "1,5", " \t42.5\n",
    "1.5 2.5 3.5", "0000000000000000000000000000000000000000000000000000000000001.5",
    "1.0000000000000000000000000000000000000000000000000000000000000000000001",
};

TEST(ZtNumberReader, IntsReadAsTheStreamReadsThem) {
    for (const char* text : kIntCases) expectSame<int>(text, 2);
    // A zero byte is a character like any other to the stream.
    expectSame<int>(std::string("12\0" "3", 4), 2);
}

TEST(ZtNumberReader, FloatsReadAsTheStreamReadsThem) {
    for (const char* text : kFloatCases) expectSame<float>(text, 2);
    // Longer than the reader's buffer on the stack.
    expectSame<float>(std::string(200, '1') + ".5e-190 3");
    expectSame<float>("0." + std::string(100, '0') + "1e100 2");
}

// Random texts over the characters that numbers are made of.
TEST(ZtNumberReader, RandomTextsReadAsTheStreamReadsThem) {
    const std::string alphabet = "0123456789+-.eE \n0011.-x";
    std::mt19937 rng(1234);
    for (int i = 0; i < 4000; ++i) {
        std::string text;
        const int n = static_cast<int>(rng() % 14);
        for (int k = 0; k < n; ++k) text += alphabet[rng() % alphabet.size()];
        expectSame<int>(text, 3);
        expectSame<float>(text, 3);
    }
}

// Random decimal numbers of up to 12 digits with exponents across the float
// range: the quick conversion must round as strtof does.
TEST(ZtNumberReader, RandomFloatsRoundAsTheStreamRounds) {
    std::mt19937_64 rng(99);
    for (int i = 0; i < 20000; ++i) {
        std::string text = std::to_string(rng() % 1000000000000ULL);
        text.insert(rng() % (text.size() + 1), ".");
        text += "e" + std::to_string(static_cast<int>(rng() % 100) - 55);
        expectSame<float>(text);
    }
}

TEST(ZtNumberReader, StreamsSetUpOtherwiseAreReadByTheStream) {
    for (const char* text : {"1f 20", "  -0x10", "077", "1.5"}) {
        SCOPED_TRACE(text);
        for (int setUp = 0; setUp < 3; ++setUp) {
            std::istringstream plain(text), viaReader(text);
            for (std::istream* is : {&plain, &viaReader}) {
                if (setUp == 0) *is >> std::hex;
                if (setUp == 1) is->unsetf(std::ios_base::basefield);
                if (setUp == 2) *is >> std::noskipws;
            }
            int a = -1, b = -1;
            plain >> a;
            ZtNumberReader reader(viaReader);
            reader.read(b);
            EXPECT_EQ(a, b);
            EXPECT_EQ(plain.rdstate(), viaReader.rdstate());
            EXPECT_EQ(restOf(plain), restOf(viaReader));
        }
    }
}

// A number of more characters than any file holds is refused after the
// bound, with a message; the reader never gathers more of it.
TEST(ZtNumberReader, ANumberLongerThanAnyFileHoldsIsRefused) {
    ZtGlobalErrorState.clear();
    const std::string digits = "1." + std::string(ZtMaxTextLine + 100, '5');
    std::istringstream in(digits + " 7");
    ZtNumberReader reader(in);
    float v = 3;
    EXPECT_FALSE(reader.read(v));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState),
              "Number longer than 4194304 characters: \"1." + std::string(38, '5') + "...\".\n");
    ZtGlobalErrorState.clear();
    // A long number within the bound reads as the stream reads it.
    std::istringstream fits("0." + std::string(100000, '5') + " 7");
    ZtNumberReader fitsReader(fits);
    EXPECT_TRUE(fitsReader.read(v));
    EXPECT_FLOAT_EQ(v, 0.5555556f);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

TEST(ZtNumberReader, AFailedStreamReadsNothing) {
    std::istringstream in("12");
    in.setstate(std::ios_base::eofbit);
    ZtNumberReader reader(in);
    int v = 77;
    EXPECT_FALSE(reader.read(v));
    EXPECT_EQ(v, 77);
    EXPECT_EQ(in.rdstate(), std::ios_base::eofbit | std::ios_base::failbit);
}

}  // namespace
