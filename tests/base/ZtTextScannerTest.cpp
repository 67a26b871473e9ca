// The text scanner must read exactly what the stream extraction reads: the
// same values, the same failures, and the same "reached the end" state, so
// that readers written against a stream keep their behaviour on it.
#include "base/ZtTextScanner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One read by each side, described as "value", "fail" or "fail+end", with
// "+end" after a value that reached the end.
template <class T>
std::string streamRead(std::istringstream& in) {
    T v{};
    if (!(in >> v))
        return in.eof() ? "fail+end" : "fail";
    std::ostringstream os;
    os.precision(17);
    os << v << (in.eof() ? "+end" : "");
    return os.str();
}

std::string scannerDouble(ZtTextScanner& s) {
    double v = 0;
    ZtTextScanner::Result r = s.readDouble(&v);
    if (r != ZtTextScanner::Ok)
        return s.hitEnd() ? "fail+end" : "fail";
    std::ostringstream os;
    os.precision(17);
    os << v << (s.hitEnd() ? "+end" : "");
    return os.str();
}

std::string scannerInt(ZtTextScanner& s) {
    int v = 0;
    if (s.readInt(&v) != ZtTextScanner::Ok)
        return s.hitEnd() ? "fail+end" : "fail";
    return std::to_string(v) + (s.hitEnd() ? "+end" : "");
}

// Reads line as a line of plain ints and checks the outcome against readInt
// number by number: refused with nothing moved, or the same values up to
// the line's end. The line as the list reader gives it: with room, a line
// end and more text after it that may be looked at (enough for a short
// line to be judged in one look); without, the end of the text itself.
// readPlainInts' count.
int plainIntsAsReadInt(const std::string& line, bool room) {
    const std::string memory = line + (room ? "\n99 99 99 99" + std::string(40, ' ') : "");
    const char* end = memory.data() + line.size();
    ZtTextScanner plain(memory.data(), end, memory.data() + memory.size());
    int values[32];
    const int n = plain.readPlainInts(values, 32);
    ZtTextScanner single(memory.data(), end, memory.data() + memory.size());
    if (n < 0) {
        EXPECT_EQ(plain.position(), memory.data()) << '"' << line << '"';
        return n;
    }
    for (int i = 0; i < n; ++i) {
        int v = 0;
        EXPECT_EQ(single.readInt(&v), ZtTextScanner::Ok) << '"' << line << "\" " << i;
        EXPECT_EQ(values[i], v) << '"' << line << "\" " << i;
    }
    int v = 0;
    EXPECT_EQ(single.readInt(&v), ZtTextScanner::End) << '"' << line << '"';
    EXPECT_EQ(plain.position(), end);
    EXPECT_TRUE(plain.hitEnd());
    return n;
}

}  // namespace

TEST(ZtTextScanner, DoublesReadAsTheStreamReadsThem) {
    const char* const texts[] = {
        "1 2 3",       " \t\n1.5\n",  "-0.25e-3 +4 .5 5.",   "1e5x",        "1e",
        "1e x",        "1e+",         "--1",                 "+-1",         "-",
        ".",           "..5",         "1.2.3",               "inf",         "nan 1",
        "1e999",       "-1e999 2",    "1e-400",              "0x1p3",       "4,5",
        "",            "   ",         "12345678901234567890", "3.14159265358979323846",
    };
    // Each text as it is and followed by blanks: a number near the end of
    // the text and one with text after it are read by different paths.
    std::vector<std::string> padded;
    for (const char* text : texts) {
        padded.push_back(text);
        padded.push_back(std::string(text) + std::string(32, ' '));
    }
    for (const std::string& s : padded) {
        const char* text = s.c_str();
        std::istringstream in(s);
        ZtTextScanner scan(s.data(), s.data() + s.size());
        for (int step = 0; step < 4; ++step) {
            std::string expected = streamRead<double>(in);
            EXPECT_EQ(scannerDouble(scan), expected) << '"' << text << "\" read " << step;
            if (expected.compare(0, 4, "fail") == 0)
                break;   // the stream stops at its first failure
        }
    }
}

// Most numbers are read from their digits and one exact power of ten; the
// ones at the edges of that (digits past 2^53 or 19 places, powers past
// 1e22, long exponents, leading zeros) must still read bit for bit as the
// stream reads them, as must random decimals of every width, near the end
// of the text and with room after them.
TEST(ZtTextScanner, DoublesAtTheEdgesOfTheShortFormReadAsTheStreamReadsThem) {
    std::vector<std::string> texts = {
        "9007199254740992 9007199254740993 9007199254740991.5",
        "1e22 1e23 1e-22 1e-23 4.5e22 4.5e-22 123e20 123e-25",
        "1234567890123456789 12345678901234567890 1234567890123456789e-19",
        "0000000000000000000001.5 0.00000000000000000000015 1.000000000000000000001",
        "-0 -0.0 +0.0e5 0e-400 -0e999 .5e1 5.e-1 1e+0022 1e-0000000000022",
        "0.1 0.2 0.30000000000000004 2.2250738585072014e-308 1.7976931348623157e308",
        "3.0517578125e-05 6.103515625e-05 8.673617379884035e-19 1e15 1e16 1e17",
        "123456789012345678.9 1234567890123456789.5 .1234567890123456789 0.1234567890123456789",
        "-.5 +5. 9007199254740993.0 900719925474099.3 900719925474099.25 1.2.3 4.5x -7,5",
        "12/3 45:6 0.25/7 1234567\xfa 7654321.1234567\xff 12345678.5 1.12345678 0.0000000",
    };
    // Random decimals: 1 to 20 digits, a point anywhere, an exponent or not.
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int t = 0; t < 200; ++t) {
        std::string text;
        for (int k = 0; k < 20; ++k) {
            std::string number = next() % 2 ? "-" : "";
            int digits = 1 + static_cast<int>(next() % 20);
            int point = static_cast<int>(next() % (digits + 1));
            for (int d = 0; d < digits; ++d) {
                if (d == point)
                    number += '.';
                number += static_cast<char>('0' + next() % 10);
            }
            if (next() % 3 == 0)
                number += "e" + std::to_string(static_cast<int>(next() % 61) - 30);
            text += number + " ";
        }
        texts.push_back(text);
    }
    for (size_t i = 0, n = texts.size(); i < n; ++i)
        texts.push_back(texts[i] + std::string(32, '\t'));
    for (const std::string& text : texts) {
        std::istringstream in(text);
        ZtTextScanner scan(text.data(), text.data() + text.size());
        for (int step = 0;; ++step) {
            std::string expected = streamRead<double>(in);
            ASSERT_EQ(scannerDouble(scan), expected) << '"' << text << "\" read " << step;
            if (expected.compare(0, 4, "fail") == 0)
                break;
        }
    }
}

TEST(ZtTextScanner, IntsReadAsTheStreamReadsThem) {
    const char* const texts[] = {
        "1 -2 +3", "4/5",  "2147483647 -2147483648", "2147483648", "-2147483649",
        "99999999999999999999", "1.5", "x", "", "  7", "-", "+ 1", "007",
    };
    for (const char* text : texts) {
        std::istringstream in(text);
        std::string s(text);
        ZtTextScanner scan(s.data(), s.data() + s.size());
        for (int step = 0; step < 3; ++step) {
            std::string expected = streamRead<int>(in);
            EXPECT_EQ(scannerInt(scan), expected) << '"' << text << "\" read " << step;
            if (expected.compare(0, 4, "fail") == 0)
                break;
        }
    }
}

// A scanner may be allowed to look past the end of its text (a line of a
// larger text): what it reads must still be what the text alone holds,
// wherever the end cuts a number.
TEST(ZtTextScanner, NumbersCutByTheEndOfTheTextReadAsTheTextAloneHolds) {
    const std::string full =
        "12 -345 6.25 +7e2 1234567 12345678 0.5.5 -0 9007199254740993 "
        "123/45 1.5e 7.0000001 .5 -.25 ";
    const std::string memory = full + std::string(40, '7');  // digits past every cut
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        const std::string text = full.substr(0, cut);
        for (int kind = 0; kind < 2; ++kind) {
            std::istringstream in(text);
            ZtTextScanner scan(memory.data(), memory.data() + cut, memory.data() + memory.size());
            for (int step = 0;; ++step) {
                std::string expected = kind ? streamRead<int>(in) : streamRead<double>(in);
                ASSERT_EQ(kind ? scannerInt(scan) : scannerDouble(scan), expected)
                    << '"' << text << "\" read " << step << (kind ? " as ints" : " as doubles");
                if (expected.compare(0, 4, "fail") == 0)
                    break;
            }
        }
    }
}

TEST(ZtTextScanner, CharactersAfterWhiteSpace) {
    std::string s = " 4 / 2\t,";
    ZtTextScanner scan(s.data(), s.data() + s.size());
    int i = 0;
    char c = 0;
    EXPECT_EQ(scan.readInt(&i), ZtTextScanner::Ok);
    EXPECT_EQ(scan.readChar(&c), ZtTextScanner::Ok);
    EXPECT_EQ(c, '/');
    EXPECT_EQ(scan.readInt(&i), ZtTextScanner::Ok);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(scan.readChar(&c), ZtTextScanner::Ok);
    EXPECT_EQ(c, ',');
    EXPECT_EQ(scan.readChar(&c), ZtTextScanner::End);
    EXPECT_TRUE(scan.hitEnd());
}

// Numbers are taken several characters at a time: every count of digits
// before and after the point (on both sides of eight), with and without a
// sign, ended by every kind of character that can follow a number (and by
// the end of the text), must read as the stream reads it.
TEST(ZtTextScanner, NumbersOfEveryWidthAndEndingReadAsTheStreamReadsThem) {
    const std::string endings[] = {
        " ",    "\n",   "\t", ":", "/", ".", "e", "E", "x", "-", std::string(1, '\0'),
        "\xfa", "\xff", ""};
    const char* const signs[] = {"", "-", "+"};
    std::vector<std::string> numbers;
    for (int whole = 0; whole <= 12; ++whole)
        for (int fraction = -1; fraction <= 12; ++fraction)
            for (const char* sign : signs) {
                std::string n = sign;
                for (int d = 0; d < whole; ++d)
                    n += static_cast<char>('1' + (d * 7) % 9);
                if (fraction >= 0) {
                    n += '.';
                    for (int d = 0; d < fraction; ++d)
                        n += static_cast<char>('0' + (d * 3 + 5) % 10);
                }
                numbers.push_back(n);
            }
    for (const std::string& number : numbers)
        for (const std::string& ending : endings)
            for (bool room : {false, true}) {
                // With room, more text follows; without, the text ends there.
                const std::string text =
                    number + ending + (room ? std::string(" 7") + std::string(30, ' ') : "");
                for (int kind = 0; kind < 2; ++kind) {
                    std::istringstream in(text);
                    ZtTextScanner scan(text.data(), text.data() + text.size());
                    for (int step = 0; step < 3; ++step) {
                        std::string expected = kind ? streamRead<int>(in) : streamRead<double>(in);
                        ASSERT_EQ(kind ? scannerInt(scan) : scannerDouble(scan), expected)
                            << '"' << text << "\" read " << step
                            << (kind ? " as int" : " as double");
                        if (expected.compare(0, 4, "fail") == 0)
                            break;
                    }
                }
            }
}

// White space is passed over several blanks at a time: runs of every length,
// with tabs and line ends at every place in them, between numbers and up to
// the end of the text.
TEST(ZtTextScanner, RunsOfWhiteSpaceOfEveryLengthAreSkipped) {
    std::vector<std::string> runs;
    for (int length = 0; length <= 20; ++length) {
        runs.push_back(std::string(static_cast<size_t>(length), ' '));
        for (int at = 0; at < length; ++at)
            for (char other : {'\t', '\n', '\r', '\v', '\f'}) {
                std::string run(static_cast<size_t>(length), ' ');
                run[static_cast<size_t>(at)] = other;
                runs.push_back(run);
            }
    }
    for (const std::string& run : runs)
        for (const std::string& text :
             {"1" + run + "-2.5" + run, run + "3" + run + "4", run, "5" + run + "x"}) {
            for (int kind = 0; kind < 2; ++kind) {
                std::istringstream in(text);
                ZtTextScanner scan(text.data(), text.data() + text.size());
                for (int step = 0; step < 4; ++step) {
                    std::string expected = kind ? streamRead<int>(in) : streamRead<double>(in);
                    ASSERT_EQ(kind ? scannerInt(scan) : scannerDouble(scan), expected)
                        << '"' << text << "\" read " << step << (kind ? " as int" : " as double");
                    if (expected.compare(0, 4, "fail") == 0)
                        break;
                }
            }
        }
}

// A line of plain ints is read in one go, or refused with nothing moved:
// what it reads must be what readInt reads number by number, up to the end.
TEST(ZtTextScanner, PlainIntsReadInOneGoAsReadIntReadsThem) {
    struct Case {
        std::string line;
        bool plain;  // read in one go (with room after the line)
    };
    std::string many;
    for (int i = 1; i <= 40; ++i)
        many += std::to_string(i) + " ";
    const Case cases[] = {
        {"1 2 66 65", true},
        {"            1 2 66 65", true},
        {" \t 12\t7   0 0000001 1234567  ", true},
        {"", true},
        {"          ", true},
        {"        ", true},
        {"        1 2", true},
        {"                7", true},
        {"        \t 3 4", true},
        {"        -1", false},
        {"                 x", false},
        {"1 -2", false},
        {"+1 2", false},
        {"1/2 3/4", false},
        {"12345678 1", false},
        {"1 123456789", false},
        {"1.5 2", false},
        {"1 x", false},
        {"1 2\r", false},
        {"1\v2", false},
        {many, false},
    };
    for (const Case& c : cases)
        for (bool room : {true, false}) {
            const int n = plainIntsAsReadInt(c.line, room);
            if (room) {
                EXPECT_EQ(n >= 0, c.plain) << '"' << c.line << '"';
            }
        }
    // More numbers than asked for refuse the line, however it is judged.
    for (const std::string& room : {std::string(), "\n" + std::string(40, ' ')}) {
        const std::string text = "1 2 3" + room;
        int values[2];
        ZtTextScanner three(text.data(), text.data() + text.size());
        EXPECT_EQ(three.readPlainInts(values, 2), -1) << room.size();
        EXPECT_EQ(three.position(), text.data());
        ZtTextScanner two(text.data() + 2, text.data() + text.size());
        EXPECT_EQ(two.readPlainInts(values, 2), 2) << room.size();
        EXPECT_EQ(values[1], 3);
    }
}

// A float is kept only when it holds the number as a finite value: a
// number past the float range is refused where a double would take it, as
// the stream's float extraction refuses it.
TEST(ZtTextScanner, FloatsBeyondTheFloatRangeAreRefused) {
    struct Case {
        const char* text;
        const char* read;  // the value as the stream writes a float, or "fail"
    };
    const Case cases[] = {
        {"1.5 ", "1.5"},   {"-2e3", "-2000"},  {"3.4028235e38", "3.40282e+38"},
        {"1e39", "fail"},  {"-1e39 ", "fail"}, {"3.402823568e+38", "fail"},
        {"1e300", "fail"}, {"1e999", "fail"},  {"1e-50", "0"},
    };
    for (const Case& c : cases) {
        ZtTextScanner scan(c.text, c.text + std::strlen(c.text));
        float v = -7;
        const ZtTextScanner::Result r = scan.readFloat(&v);
        std::ostringstream os;
        os << v;
        EXPECT_EQ(r == ZtTextScanner::Ok ? os.str() : "fail", c.read) << c.text;
        if (r != ZtTextScanner::Ok) {
            EXPECT_EQ(v, -7) << c.text;
        }
        float streamValue = 0;
        std::istringstream in(c.text);
        if (std::strcmp(c.text, "1e-50") != 0) {
            EXPECT_EQ(static_cast<bool>(in >> streamValue), r == ZtTextScanner::Ok) << c.text;
        }
    }
}

// Digits are taken eight characters at a time: a run of 1 to 20 digits
// (before the point, after it, after a sign) ended by each of the 256
// characters, with digits again after that one inside the same eight, must
// read as the stream reads it, with room after the text and at its end;
// a line of such runs must read in one go only as readInt reads it.
TEST(ZtTextScanner, DigitRunsEndedByAnyCharacterReadAsTheStreamReadsThem) {
    const char* const forms[] = {"", "-", "0.", "+12.", "-.", "7"};
    for (int run = 1; run <= 20; ++run) {
        std::string digits;
        for (int d = 0; d < run; ++d)
            digits += static_cast<char>('1' + (d * 5) % 9);
        for (int c = 0; c < 256; ++c) {
            const std::string after = std::string(1, static_cast<char>(c)) + "345678";
            for (const char* form : forms)
                for (bool room : {false, true}) {
                    const std::string text =
                        form + digits + (room ? after + " 7" + std::string(30, ' ') : "");
                    for (int kind = 0; kind < 2; ++kind) {
                        std::istringstream in(text);
                        ZtTextScanner scan(text.data(), text.data() + text.size());
                        for (int step = 0; step < 3; ++step) {
                            std::string expected =
                                kind ? streamRead<int>(in) : streamRead<double>(in);
                            ASSERT_EQ(kind ? scannerInt(scan) : scannerDouble(scan), expected)
                                << '"' << text << "\" read " << step
                                << (kind ? " as int" : " as double");
                            if (expected.compare(0, 4, "fail") == 0)
                                break;
                        }
                    }
                }
            if (c != '\n') {  // a line of ints ends there
                plainIntsAsReadInt("3 " + digits + after + " 5", true);
                plainIntsAsReadInt(digits + after, false);
            }
        }
    }
}

// Decimals whose nearest double or float is easily missed (halfway cases,
// the float range's edges, runs of nines, leading zeros, many digits) read
// bit for bit as strtod reads them, with room after them and at the end of
// the text; a float is the double rounded, or refused past the float range.
TEST(ZtTextScanner, TrickyDecimalsReadBitForBitAsStrtod) {
    struct Case {
        const char* text;
        bool fitsFloat;
    };
    const Case cases[] = {
        {"0.1", true},
        {"0.3", true},
        {"2.675", true},
        {"1.0000001", true},
        {"0.9999999", true},
        {"9999999.9999999", true},
        {"1234567.7654321", true},
        {"0.0000001", true},
        {"0000000.0000000", true},
        {"-0.0000000", true},
        {"8388607.5", true},
        {"8388608.5", true},
        {"16777217", true},
        {"16777217.5", true},
        {"0.30000001192092896", true},
        {"3.1415927", true},
        {"99999999", true},
        {"9007199254740993", true},
        {"1.17549435e-38", true},
        {"1.4e-45", true},
        {"7e-46", true},
        {"3.4028235e38", true},
        {"340282356779733600000000000000000000000", true},
        {"340282356779733661637539395458142568448", false},
        {"3.4028236e38", false},
        {"1e39", false},
        {"-1e300", false},
    };
    for (const Case& c : cases)
        for (bool room : {false, true}) {
            const std::string text = std::string(c.text) + (room ? std::string(30, ' ') : "");
            const double expected = std::strtod(c.text, nullptr);
            ZtTextScanner scan(text.data(), text.data() + text.size());
            double v = 0;
            ASSERT_EQ(scan.readDouble(&v), ZtTextScanner::Ok) << c.text;
            EXPECT_EQ(std::memcmp(&v, &expected, sizeof v), 0)
                << c.text << ": " << v << " against " << expected;
            ZtTextScanner floats(text.data(), text.data() + text.size());
            float f = 0;
            ASSERT_EQ(floats.readFloat(&f) == ZtTextScanner::Ok, c.fitsFloat) << c.text;
            const float expectedFloat = static_cast<float>(expected);
            if (c.fitsFloat) {
                EXPECT_EQ(std::memcmp(&f, &expectedFloat, sizeof f), 0) << c.text;
            }
        }
}
