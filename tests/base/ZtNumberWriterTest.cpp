// The number writer against the stream's own operator<<: the same text for
// every int and float, on a stream of the default format (written directly)
// and on streams set up otherwise (passed to the stream).
#include "base/ZtNumberWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

float fromBits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

const float kFloats[] = {
    0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.25f, 0.1f, 0.2f, 1.0f / 3, 2.0f / 3, 1e-5f, 1e-4f,
    0.0001234567f, 123456.0f, 999999.0f, 999999.5f, 1e6f, 1234567.0f, 9.999995e5f, 9.9999949e5f,
    1e10f, 1e-10f, 3.14159265f, FLT_MAX, -FLT_MAX, FLT_MIN, -FLT_MIN, FLT_EPSILON,
    fromBits(1), fromBits(0x80000001), fromBits(0x007fffff), 16777217.0f, 100.0f, 1e-38f,
    std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
    std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
};

// Exact ties at the sixth digit, which printf breaks by the exact value (to
// even), and their neighbours.
const float kTies[] = {100000.5f,  100001.5f,  999999.5f,  10000.25f,  10000.75f,  1000005.0f,
                       1000015.0f, 8388605.0f, -100000.5f, -999999.5f, 100000.51f, 100000.49f};

const int kInts[] = {0, 1, -1, 7, -42, 1000000, INT_MAX, INT_MIN, INT_MIN + 1};

// Writes the values through a writer and with operator<< on two streams set
// up alike; the texts must match.
template <class T>
void expectSameText(const std::vector<T>& values, void (*setUp)(std::ostream&)) {
    std::ostringstream viaWriter, plain;
    setUp(viaWriter);
    setUp(plain);
    {
        ZtNumberWriter w(viaWriter);
        for (T v : values) w << v << ' ';
        w << "end" << '\n';
    }
    for (T v : values) plain << v << ' ';
    plain << "end" << '\n';
    EXPECT_EQ(viaWriter.str(), plain.str());
}

void defaultFormat(std::ostream&) {}

void (*const kOtherSetUps[])(std::ostream&) = {
    [](std::ostream& os) { os.precision(9); },
    [](std::ostream& os) { os << std::fixed; },
    [](std::ostream& os) { os << std::showpos; },
    [](std::ostream& os) { os << std::uppercase << std::scientific; },
    [](std::ostream& os) { os << std::hex << std::showbase; },
    [](std::ostream& os) { os << std::setw(12); },
};

TEST(ZtNumberWriter, FloatsAndIntsWriteAsTheStreamWritesThem) {
    expectSameText(std::vector<float>(std::begin(kFloats), std::end(kFloats)), defaultFormat);
    expectSameText(std::vector<float>(std::begin(kTies), std::end(kTies)), defaultFormat);
    expectSameText(std::vector<int>(std::begin(kInts), std::end(kInts)), defaultFormat);
}

TEST(ZtNumberWriter, RandomFloatsWriteAsTheStreamWritesThem) {
    std::mt19937 rng(7);
    std::vector<float> values;
    for (int i = 0; i < 100000; ++i) values.push_back(fromBits(static_cast<uint32_t>(rng())));
    // Values at and around every power of ten a float reaches, where
    // rounding to six digits carries into the next power, %g may change
    // its form, and the first digit's power changes.
    for (int e = -45; e <= 38; ++e) {
        const float power = std::pow(10.0f, static_cast<float>(e));
        for (float towards : {0.0f, std::numeric_limits<float>::infinity()}) {
            float f = power;
            for (int k = 0; k < 64; ++k) {
                values.push_back(f);
                values.push_back(-f);
                f = std::nextafter(f, towards);
            }
        }
    }
    expectSameText(values, defaultFormat);
}

TEST(ZtNumberWriter, StreamsSetUpOtherwiseFormatAsTheStreamDoes) {
    for (auto setUp : kOtherSetUps) {
        expectSameText(std::vector<float>(std::begin(kFloats), std::end(kFloats)), setUp);
        expectSameText(std::vector<int>(std::begin(kInts), std::end(kInts)), setUp);
    }
}

TEST(ZtNumberWriter, LongTextsAndManyItemsPassThroughInOrder) {
    std::ostringstream viaWriter;
    std::string expected;
    {
        ZtNumberWriter w(viaWriter);
        const std::string longText(5000, 'x');
        for (int i = 0; i < 500; ++i) {
            w << i << ' ';
            expected += std::to_string(i) + " ";
            if (i % 100 == 0) {
                w << longText.c_str();
                expected += longText;
            }
        }
        w.flush();
        EXPECT_EQ(viaWriter.str(), expected);
    }
}

}  // namespace
