// Colour values: the float RGB colour ZtFColor (no alpha), colours packed
// into one int, blending, and the text form "#RRGGBB".
//
// Two packings are in use: GL order (red in bits 0-7, green 8-15, blue
// 16-23) for drawing, and text order (red in bits 16-23, green 8-15, blue
// 0-7), the order of "#RRGGBB".
#pragma once

#include "base/ZtStr.h"

#include <ostream>

class ZtFColor {
public:
    ZtFColor() = default;
    ZtFColor(float r, float g, float b) : red(r), green(g), blue(b) {}
    virtual ~ZtFColor() = default;

    // Writes "[ r, g, b ]" in the stream's current floating-point format.
    std::ostream& print(std::ostream& os) const;

    float red = 0;
    float green = 0;
    float blue = 0;
};

std::ostream& operator<<(std::ostream& os, const ZtFColor& c);

// GL order. Channels are rounded and neither clamped nor masked: callers pass
// values from 0 to 1.
int ZtPackColor(float red, float green, float blue);
void ZtUnpackColor(float* red, float* green, float* blue, int packed);
// out = a*(1 - t) + b*t per channel (0..1), clamped to 0..1.
void ZtBlendPackedColors(float out[3], int a, int b, float t);
// The clamped blend packed again, channels truncated.
int ZtBlendPackedColorsToPacked(int a, int b, float t);
ZtFColor ZtBlendColor(const ZtFColor& a, const ZtFColor& b, float t);

// Text order.
void ZtSplitRGB(unsigned char* first, unsigned char* second, unsigned char* third,
                unsigned packed);
void ZtJoinRGB(int* out, unsigned char first, unsigned char second, unsigned char third);
// "#rrggbb" in lower-case hex.
ZtStr ZtColorToStr(const int* packed);
// Finds a colour ("#" and six hex digits, or "0x" and hex digits) after
// leading white space; it must end at the end of the text or at white space.
// start and end are offsets into text.
bool ZtScanColor(int* out, int* start, int* end, const char* text);
// ZtScanColor, and the colour spans the whole text.
bool ZtParseColor(int* out, const char* text);
