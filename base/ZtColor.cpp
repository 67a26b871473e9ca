/*
 * Converts colours between floats, packed ints and text. The GL-order functions share packChannels
 * and byteOf, with red lowest; the split, join and text functions put red highest, so a value
 * passed from one group to the other has red and blue swapped. Parsing is scanning plus a check of
 * the reported offsets.
 */
#include "base/ZtColor.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::ostream& ZtFColor::print(std::ostream& os) const {
    return os << "[ " << red << ", " << green << ", " << blue << " ]";
}

std::ostream& operator<<(std::ostream& os, const ZtFColor& c) { return c.print(os); }

namespace {

// Channel bits shifted into place with unsigned arithmetic, so that an
// out-of-range channel spills into its neighbour instead of being undefined.
unsigned channelBits(int value, int shift) { return static_cast<unsigned>(value) << shift; }

int packChannels(int r, int g, int b) {
    return static_cast<int>(channelBits(r, 0) | channelBits(g, 8) | channelBits(b, 16));
}

float byteOf(int packed, int shift) {
    return static_cast<float>((static_cast<unsigned>(packed) >> shift) & 0xffu) / 255.0f;
}

float clamp01(float v) {
    if (v > 1.0f)
        return 1.0f;
    if (v < 0.0f)
        return 0.0f;
    return v;
}

}  // namespace

// Adding 0.5 before the cast rounds to the nearest step: a channel of 0.5 gives 127.5 + 0.5 = 128.
int ZtPackColor(float red, float green, float blue) {
    return packChannels(static_cast<int>(red * 255.0f + 0.5f),
                        static_cast<int>(green * 255.0f + 0.5f),
                        static_cast<int>(blue * 255.0f + 0.5f));
}

void ZtUnpackColor(float* red, float* green, float* blue, int packed) {
    *red = byteOf(packed, 0);
    *green = byteOf(packed, 8);
    *blue = byteOf(packed, 16);
}

void ZtBlendPackedColors(float out[3], int a, int b, float t) {
    for (int i = 0; i < 3; ++i)
        out[i] = clamp01(byteOf(a, 8 * i) * (1.0f - t) + byteOf(b, 8 * i) * t);
}

// Truncates where ZtPackColor rounds: 0 and 0xffffff at t = 0.5 give 127.5 per channel, cut to
// 127, so the result is 0x7f7f7f.
int ZtBlendPackedColorsToPacked(int a, int b, float t) {
    float c[3];
    ZtBlendPackedColors(c, a, b, t);
    return packChannels(static_cast<int>(c[0] * 255.0f), static_cast<int>(c[1] * 255.0f),
                        static_cast<int>(c[2] * 255.0f));
}

ZtFColor ZtBlendColor(const ZtFColor& a, const ZtFColor& b, float t) {
    auto blend = [t](float x, float y) {
        float v = x * (1.0f - t) + y * t;
        // The negated comparison holds for NaN, so a NaN channel becomes 1 and never reaches the
        // test below.
        if (!(v < 1.0f))   // NaN too
            return 1.0f;
        if (!(v > 0.0f))
            return 0.0f;
        return v;
    };
    return ZtFColor(blend(a.red, b.red), blend(a.green, b.green), blend(a.blue, b.blue));
}

// The casts keep eight bits each, so bits 24-31 are dropped: 0xff102030 gives 0x10, 0x20, 0x30.
void ZtSplitRGB(unsigned char* first, unsigned char* second, unsigned char* third,
                unsigned packed) {
    *first = static_cast<unsigned char>(packed >> 16);
    *second = static_cast<unsigned char>(packed >> 8);
    *third = static_cast<unsigned char>(packed);
}

void ZtJoinRGB(int* out, unsigned char first, unsigned char second, unsigned char third) {
    *out = static_cast<int>((unsigned(first) << 16) | (unsigned(second) << 8) | unsigned(third));
}

ZtStr ZtColorToStr(const int* packed) {
    unsigned char r, g, b;
    ZtSplitRGB(&r, &g, &b, static_cast<unsigned>(*packed));
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", r, g, b);
    return ZtStr(buf);
}

// Writes its outputs only on success: " #ff8000 x" gives 0xff8000 with start 1 and end 8.
bool ZtScanColor(int* out, int* start, int* end, const char* text) {
    const char* p = text;
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* first = p;
    bool hash;
    if (*p == '#') {
        hash = true;
        ++p;
    } else if (p[0] == '0' && p[1] == 'x') {
        hash = false;
        p += 2;
    } else {
        return false;   // end of text, "0X" or anything else
    }
    const char* digits = p;
    while (*p && std::isxdigit(static_cast<unsigned char>(*p)))
        ++p;
    long n = p - digits;
    // The "#" form is read below as three pairs, so it needs exactly six digits; "0x" takes one or
    // more.
    if (hash ? n != 6 : n < 1)
        return false;
    if (*p && !std::isspace(static_cast<unsigned char>(*p)))
        return false;

    if (hash) {
        unsigned r, g, b;
        if (std::sscanf(digits, "%02x%02x%02x", &r, &g, &b) != 3)
            return false;
        *out = static_cast<int>((r << 16) | (g << 8) | b);
    } else {
        // Any length; the value is cut to an int.
        *out = static_cast<int>(std::strtoul(first, nullptr, 16));
    }
    *start = static_cast<int>(first - text);
    *end = static_cast<int>(p - text);
    return true;
}

// Leading or trailing space makes the span shorter than the text: " #ff8000" spans 7 of 8
// characters and is refused, though out has already been written by then.
bool ZtParseColor(int* out, const char* text) {
    int start, end;
    if (!ZtScanColor(out, &start, &end, text))
        return false;
    return end - start == static_cast<int>(std::strlen(text));
}
