/*
 * Checks colours as they pass between floats from 0 to 1, packed ints and text. Two byte orders
 * meet here: packing, unpacking and packed blending keep red in the low byte, while splitting,
 * joining, printing and scanning hex text keep red above green and blue. The same int therefore
 * means different colours to the two groups. Blends move from the first colour to the second by a
 * fraction and stay within range.
 */
#include "base/ZtColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

TEST(ZtColor, PackAndUnpackInGlOrder) {
    // 0.5 * 255 = 127.5 rounds to 128, and 255 + 128 * 256 = 33023.
    int p = ZtPackColor(1.0f, 0.5f, 0.0f);
    EXPECT_EQ(p, 33023);   // red 255, green 128 (rounded), blue 0
    EXPECT_EQ(ZtPackColor(0.0f, 0.0f, 1.0f), 0xff0000);
    // The channels become 0x33, 0x66 and 0x99, with blue in the highest place.
    EXPECT_EQ(ZtPackColor(0.2f, 0.4f, 0.6f), 0x996633);
    float r, g, b;
    ZtUnpackColor(&r, &g, &b, p);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(b, 0.0f);
    // The high byte is not a channel.
    ZtUnpackColor(&r, &g, &b, static_cast<int>(0xff0000ffu));
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(b, 0.0f);
}

TEST(ZtColor, BlendPackedColors) {
    const int black = 0, white = 0xffffff, red = 0xff;
    float c[3];
    ZtBlendPackedColors(c, black, white, 0.6f);
    for (float v : c)
        EXPECT_FLOAT_EQ(v, 0.6f);
    ZtBlendPackedColors(c, black, white, 1.5f);
    for (float v : c)
        EXPECT_FLOAT_EQ(v, 1.0f);
    ZtBlendPackedColors(c, black, white, -0.5f);
    for (float v : c)
        EXPECT_FLOAT_EQ(v, 0.0f);
    // Red sits in the low byte, so it is full at both ends and c[0] stays 1, while green runs from
    // 0 to 1.
    ZtBlendPackedColors(c, red, white, 0.5f);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], 0.5f);

    // Truncated, where rounding would give 128.
    EXPECT_EQ(ZtBlendPackedColorsToPacked(black, white, 0.5f), 0x7f7f7f);
    EXPECT_EQ(ZtBlendPackedColorsToPacked(black, white, 2.0f), 0xffffff);
    EXPECT_EQ(ZtBlendPackedColorsToPacked(red, black, 0.0f), red);
}

TEST(ZtColor, BlendFloatColorsClamps) {
    ZtFColor a(0.0f, 0.5f, 1.0f), b(1.0f, 0.5f, 0.0f);
    ZtFColor m = ZtBlendColor(a, b, 0.25f);
    EXPECT_FLOAT_EQ(m.red, 0.25f);
    EXPECT_FLOAT_EQ(m.green, 0.5f);
    EXPECT_FLOAT_EQ(m.blue, 0.75f);
    // Unclamped, a + 2 * (b - a) would give red 2 and blue -1.
    ZtFColor over = ZtBlendColor(a, b, 2.0f);
    EXPECT_EQ(over.red, 1.0f);
    EXPECT_EQ(over.blue, 0.0f);
    // Ordered comparisons with NaN are false, so the way the clamp compares decides the result:
    // here 1, not NaN.
    ZtFColor nan = ZtBlendColor(ZtFColor(std::nanf(""), 0, 0), b, 0.5f);
    EXPECT_EQ(nan.red, 1.0f);
}

TEST(ZtColor, TextOrderAndText) {
    unsigned char r, g, b;
    ZtSplitRGB(&r, &g, &b, 0xa0b1c2u);
    EXPECT_EQ(r, 0xa0);
    EXPECT_EQ(g, 0xb1);
    EXPECT_EQ(b, 0xc2);
    int joined;
    ZtJoinRGB(&joined, 160, 177, 194);
    EXPECT_EQ(joined, 0xa0b1c2);
    EXPECT_STREQ(ZtColorToStr(&joined).chars(), "#a0b1c2");
    int small = 0x000a01;
    EXPECT_STREQ(ZtColorToStr(&small).chars(), "#000a01");
}

TEST(ZtColor, ScanAndParse) {
    // start and end bound the colour token, end exclusive. Parsing succeeds only if that span is
    // the whole text: two leading blanks shift it to 2 and 9, so the text scans but does not
    // parse.
    struct Case {
        const char* text;
        bool scans;
        int value, start, end;
        bool parses;
    };
    const Case cases[] = {
        {"#A0b1C2", true, 0xa0b1c2, 0, 7, true},
        {"  #A0b1C2  ", true, 0xa0b1c2, 2, 9, false},
        {"#a0b1c2 rest", true, 0xa0b1c2, 0, 7, false},
        {"\t#000000", true, 0, 1, 8, false},
        {"0xff", true, 255, 0, 4, true},
        {"0x123456789", true, 0x23456789, 0, 11, true},   // cut to an int
        {"#12345", false, 0, 0, 0, false},
        {"#1234567", false, 0, 0, 0, false},
        {"#12345g", false, 0, 0, 0, false},
        {"#a0b1c2,", false, 0, 0, 0, false},
        {"0XFF", false, 0, 0, 0, false},
        {"0x", false, 0, 0, 0, false},
        {"#", false, 0, 0, 0, false},
        {"ff0000", false, 0, 0, 0, false},
        {"   ", false, 0, 0, 0, false},
        {"", false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        int v = -1, start = -1, end = -1;
        EXPECT_EQ(ZtScanColor(&v, &start, &end, c.text), c.scans);
        if (c.scans) {
            EXPECT_EQ(v, c.value);
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(end, c.end);
        } else {
            // A failed scan must leave the caller's value alone.
            EXPECT_EQ(v, -1);
        }
        int p = -1;
        EXPECT_EQ(ZtParseColor(&p, c.text), c.parses);
        if (c.scans) {
            EXPECT_EQ(p, c.value);   // set even when only the span test fails
        }
    }
}

TEST(ZtColor, PrintUsesTheStreamFormat) {
    std::ostringstream os;
    os << ZtFColor(1.0f, 0.5f, 0.0f);
    EXPECT_EQ(os.str(), "[ 1, 0.5, 0 ]");
    std::ostringstream fixed;
    fixed.setf(std::ios::fixed);
    fixed.precision(2);
    // 0.125 is exact in binary, so two decimals make it a tie, which goes to the even digit: 0.12.
    ZtFColor(0.25f, 1.0f, 0.125f).print(fixed);
    EXPECT_EQ(fixed.str(), "[ 0.25, 1.00, 0.12 ]");
}
