// Glyph bitmaps for OpenGL text: ZtFont renders the 96 printable characters
// 32..127 of one embedded TrueType face (ZtFontData.h) at one pixel size
// with FreeType, monochrome (one bit per pixel) or with 256 grey levels.
// Fonts live in a process-wide list, built on first use and kept until the
// process ends. The OpenGL side (display lists per context and size, the
// text functions of the wrapper layer) is in ZgFontText.h.
//
// Point sizes are pixels: FreeType's default resolution is 72 dpi.
#pragma once

#include "base/ZtArray.h"

#include <cstdint>
#include <iosfwd>

class ZtFont {
public:
    // One rendered character.
    struct GlyphBitmap {
        int left = 0;                    // bitmap offset from the pen position, pixels
        int top = 0;                     // top row of the bitmap above the baseline
        int advanceX = 0, advanceY = 0;  // pen advance in whole pixels
        ZtDArray<unsigned char> data;    // rows * pitch bytes from the top row; may be empty
        int rows = 0, width = 0;         // bitmap height and width in pixels
        int pitch = 0;                   // bytes per row
        uint16_t greyLevels = 0;         // FreeType's grey levels of the bitmap
    };

    static constexpr int FirstChar = 32;
    static constexpr int CharCount = 96;

    // --- The key
    bool monochrome = true;   // one bit per pixel, or 256 grey levels
    int style = 0;            // 0 regular, 1 bold, 2 italic, 3 bold italic
    int pointSize = 0;        // em size in pixels
    bool monospaced = false;  // Liberation Mono instead of Liberation Sans
    // --- Filled by build
    int ascent = 0;         // greatest glyph top of the glyphs with pixels
    int descent = 0;        // greatest glyph height minus the ascent
    int maxGlyphWidth = 0;  // pixels
    int maxGlyphPitch = 0;  // bytes per row
    int maxGlyphRows = 0;
    ZtArray<GlyphBitmap*> glyphs;  // entry c - 32; null until rendered; owned

    ZtFont(bool monochrome, int style, int pointSize, bool monospaced);
    ZtFont(const ZtFont&) = delete;
    ZtFont& operator=(const ZtFont&) = delete;
    ~ZtFont();

    // The font of the process-wide list with exactly these keys, built and
    // appended when missing. A font that cannot be built is not kept: its
    // messages stay in the global error state, a block on standard error
    // names its keys, and the result is false with font null.
    static bool find(bool monochrome, int style, int pointSize, bool monospaced, ZtFont*& font);
    // The fonts of the process-wide list, in the order built.
    static const ZtDArray<ZtFont*>& all();

    // Renders the 96 glyphs and sets the metrics; false, with a message in
    // the global error state, when FreeType fails. Point sizes below 5
    // render at 5 pixels (the key stays).
    bool build();
    // Deletes every glyph; the entries become null.
    void clearGlyphs();
    // The glyph of a character code, null outside 32..127 or when not
    // rendered.
    const GlyphBitmap* glyph(int code) const;
    // The sum of the advances of the characters of a C string; a byte
    // outside 32..127 counts as a space, a glyph not rendered as 0.
    int stringWidth(const char* text) const;

    // Compiles one display list per character, count characters from
    // firstChar into consecutive lists from firstList: a glBitmap of the
    // glyph at the raster position that moves it by the advance. Needs a
    // monochrome font and a current OpenGL context; the unpack pixel-store
    // state is restored.
    void makeBitmapLists(int firstChar, int count, unsigned firstList) const;
    // Uploads one luminance-alpha texture per character (to textureNames[i])
    // and compiles one display list per character that draws it as a quad
    // at the origin and translates by the advance. Needs a current context.
    void makeTextureLists(int firstChar, int count, unsigned firstList,
                          const unsigned* textureNames) const;
};

// --- Choosing a font for the wrapper layer's text state (ZgGL.h)

// The pixel sizes of the font size indices 0..6.
constexpr int ZgFontSizeTable[7] = {12, 18, 24, 30, 36, 48, 64};

// The monospaced font for the current size index and text scaling: pixels =
// floor(scaling * size + 0.5); bold from 24 pixels up; point size 1 and
// regular for 0 pixels or less. Null, with the global error state cleared,
// when it cannot be built.
ZtFont* ZtCurrentGLFont(bool monochrome);
// The point size and style ZtCurrentGLFont chooses for a size index and a
// scaling.
void ZgGLFontChoice(int sizeIndex, float scaling, int& pointSize, int& style);

// The size of the table nearest to size (the smaller on a tie), its index,
// and the seven sizes.
int ZtFontNearestSize(int size);
int ZtFontSizeIndex(int size);
void ZtFontSizes(ZtArray<int>& sizes);

// A diagnostic: the outline of glyph 36 of the regular proportional face at
// 50 points, per contour "\nContour <n>:\n" and per point
// "Point <i>: X=<x> Y=<y> Flag=<on-curve bit>\n". A failing FreeType step
// writes its label, ": ", the error code, "\n" and "program halted\n" and
// ends the process with status 1.
void ZtFontDumpOutline(std::ostream& os);
