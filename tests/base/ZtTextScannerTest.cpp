// The text scanner must read exactly what the stream extraction reads: the
// same values, the same failures, and the same "reached the end" state, so
// that readers written against a stream keep their behaviour on it.
#include "base/ZtTextScanner.h"

#include <gtest/gtest.h>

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

}  // namespace

TEST(ZtTextScanner, DoublesReadAsTheStreamReadsThem) {
    const char* const texts[] = {
        "1 2 3",       " \t\n1.5\n",  "-0.25e-3 +4 .5 5.",   "1e5x",        "1e",
        "1e x",        "1e+",         "--1",                 "+-1",         "-",
        ".",           "..5",         "1.2.3",               "inf",         "nan 1",
        "1e999",       "-1e999 2",    "1e-400",              "0x1p3",       "4,5",
        "",            "   ",         "12345678901234567890", "3.14159265358979323846",
    };
    for (const char* text : texts) {
        std::istringstream in(text);
        std::string s(text);
        ZtTextScanner scan(s.data(), s.data() + s.size());
        for (int step = 0; step < 4; ++step) {
            std::string expected = streamRead<double>(in);
            EXPECT_EQ(scannerDouble(scan), expected) << '"' << text << "\" read " << step;
            if (expected.compare(0, 4, "fail") == 0)
                break;   // the stream stops at its first failure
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
