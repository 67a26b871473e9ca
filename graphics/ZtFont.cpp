/*
 * Renders the characters of a built-in face with FreeType into per-glyph bitmaps and turns these
 * into OpenGL display lists. ZtFont::find returns the listed font with the wanted attributes or
 * builds and lists a new one; the list owns its fonts until the process exits. A monochrome font
 * holds one bit per pixel, for makeBitmapLists, and any other one byte per pixel, for
 * makeTextureLists; both need a current OpenGL context, while building and measuring do not. The
 * functions after them choose a point size and style from the size table, and the last one prints
 * a glyph's outline.
 */
#include "graphics/ZtFont.h"

#include "base/ZtByteBuffer.h"
#include "base/ZtErrorState.h"
#include "graphics/ZgGL.h"
#include "graphics/ZtFontData.h"

#include <GL/gl.h>
#include <freetype/freetype.h>
#include <freetype/ftglyph.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

namespace {

// FreeType's table of error texts, made from its own error list.
struct FreeTypeError {
    int code;
    const char* text;
};
#undef FTERRORS_H_
// With the include guard undefined above, fterrors.h can be read again, and these macros turn each
// error it lists into a {code, text} pair of the array.
#define FT_ERROR_START_LIST const FreeTypeError freeTypeErrors[] = {
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_END_LIST \
    { 0, nullptr }        \
    }                     \
    ;
#include <freetype/fterrors.h>

// The text of a general FreeType error (codes 0 to 99); "" for others.
const char* freeTypeErrorText(int code) {
    if (code < 0 || code > 99)
        return "";
    // The end is told by the null text and not by the code, since 0 is also the code of a real
    // entry, the one for success.
    for (const FreeTypeError* e = freeTypeErrors; e->text; ++e)
        if (e->code == code)
            return e->text;
    return "";
}

// The process-wide font list. Its destructor runs at exit: every font's
// glyphs, then the font, then the list's storage.
struct FontList {
    ZtDArray<ZtFont*> fonts;
    ~FontList() {
        for (int i = 0; i < fonts.count; ++i)
            delete fonts.items[i];
    }
};

// Made on the first call, so that code running before main can use the list too.
FontList& fontList() {
    static FontList list;
    return list;
}

// A FreeType library and face over the decoded face data, released on every
// road out of build.
class FaceSession {
public:
    // The face goes before the library it belongs to. The member data is destroyed only after this
    // body has run, so the face has its bytes to the last.
    ~FaceSession() {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    // Releases face and library with the messages of a failure; false when
    // either failed.
    bool finish() {
        // A failure to release the face does not keep the library from being released. Both
        // pointers end null, which leaves the destructor nothing to release a second time.
        bool ok = true;
        if (face && FT_Done_Face(face) != 0) {
            ZtError("Unable to deallocate font.");
            ok = false;
        }
        face = nullptr;
        if (library && FT_Done_FreeType(library) != 0) {
            ZtError("Unable to de-init Freetype.");
            ok = false;
        }
        library = nullptr;
        return ok;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ZtByteBuffer data;  // must outlive the face
};

}  // namespace

// ---------------------------------------------------------------------------
// The font

ZtFont::ZtFont(bool monochrome, int style, int pointSize, bool monospaced)
    : monochrome(monochrome), style(style), pointSize(pointSize), monospaced(monospaced) {
    // One slot per character, null until build fills it, so that glyph and clearGlyphs work on a
    // font that was never built.
    glyphs.setSizeFill(CharCount, nullptr);
}

ZtFont::~ZtFont() { clearGlyphs(); }

const ZtDArray<ZtFont*>& ZtFont::all() { return fontList().fonts; }

// The size is compared as it was asked for, not as it was built: 3 and 4 give two fonts, though
// build makes both at 5 points. Only a font that was built is listed, so a failed request is tried
// in full again the next time. The caller must not delete the font it gets.
bool ZtFont::find(bool monochrome, int style, int pointSize, bool monospaced, ZtFont*& font) {
    ZtDArray<ZtFont*>& fonts = fontList().fonts;
    for (int i = 0; i < fonts.count; ++i) {
        ZtFont* f = fonts.items[i];
        if (f->monochrome == monochrome && f->style == style && f->pointSize == pointSize &&
            f->monospaced == monospaced) {
            font = f;
            return true;
        }
    }
    auto* created = new ZtFont(monochrome, style, pointSize, monospaced);
    if (created->build()) {
        fonts.append(created);
        font = created;
        return true;
    }
    std::fprintf(stderr,
                 "Unable to create font!!\n  monochrome=%d\n  style=%d\n  point_size=%d\n"
                 "  monospaced=%d\n",
                 monochrome ? 1 : 0, style, pointSize, monospaced ? 1 : 0);
    delete created;
    font = nullptr;
    return false;
}

// On failure the glyphs made so far stay in their slots and go with the font, which find then
// deletes.
bool ZtFont::build() {
    FaceSession session;
    if (FT_Init_FreeType(&session.library) != 0) {
        // Nulled so that the session's destructor does not release a library that was never set
        // up; the face is treated the same way below.
        session.library = nullptr;
        ZtError("Unable to init Freetype.");
        return false;
    }
    if (!ZtFontData(style, monospaced, session.data) ||
        FT_New_Memory_Face(session.library, reinterpret_cast<const FT_Byte*>(session.data.begin),
                           static_cast<FT_Long>(session.data.size()), 0, &session.face) != 0) {
        session.face = nullptr;
        ZtError("Unable to create new Font from data.");
        return false;
    }
    // FreeType counts sizes in 64ths of a point: 12 points give 768, and whatever is below 5 is
    // raised to 320, which is 5 points. With the resolution left at 0 it takes 72 dots per inch,
    // so that a point is a pixel.
    FT_F26Dot6 height = pointSize < 5 ? 320 : static_cast<FT_F26Dot6>(pointSize) * 64;
    if (FT_Set_Char_Size(session.face, 0, height, 0, 0) != 0) {
        ZtError("Unable to set font pixel size.");
        session.finish();
        return false;
    }

    clearGlyphs();
    maxGlyphWidth = maxGlyphPitch = maxGlyphRows = 0;
    int greatestTop = 0;
    for (int c = FirstChar; c < FirstChar + CharCount; ++c) {
        // A character the face lacks gives index 0, the face's missing-glyph shape, and so still
        // fills its slot.
        FT_UInt index = FT_Get_Char_Index(session.face, static_cast<FT_ULong>(c));
        if (FT_Load_Glyph(session.face, index, FT_LOAD_FORCE_AUTOHINT) != 0) {
            ZtError("Unable to load font glyph.");
            session.finish();
            return false;
        }
        FT_GlyphSlot slot = session.face->glyph;
        // This choice fixes the layout of the stored data: eight pixels to a byte for monochrome,
        // one coverage byte per pixel otherwise.
        FT_Error e =
            FT_Render_Glyph(slot, monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL);
        if (e != 0) {
            ZtError("Unable to render font glyph for character %d: error code %d: %s.", c, e,
                    freeTypeErrorText(e));
            session.finish();
            return false;
        }
        auto* g = new GlyphBitmap;
        const FT_Bitmap& bitmap = slot->bitmap;
        g->left = slot->bitmap_left;
        g->top = slot->bitmap_top;
        // Advances come in 64ths of a pixel too, and the shift drops the fraction: 467 becomes 7.
        g->advanceX = static_cast<int>(slot->advance.x >> 6);
        g->advanceY = static_cast<int>(slot->advance.y >> 6);
        g->rows = static_cast<int>(bitmap.rows);
        g->width = static_cast<int>(bitmap.width);
        g->pitch = std::abs(bitmap.pitch);
        g->greyLevels = static_cast<uint16_t>(bitmap.num_grays);
        // A blank glyph such as the space has no pixels: it keeps its advance but gets no data and
        // has no part in the maxima.
        if (g->rows * g->pitch != 0 && bitmap.buffer) {
            g->data.setSize(g->rows * g->pitch);
            // Row by row with FreeType's pitch, so that rows come from the
            // top whichever way the bitmap flows.
            for (int row = 0; row < g->rows; ++row)
                std::memcpy(g->data.items + row * g->pitch, bitmap.buffer + row * bitmap.pitch,
                            static_cast<size_t>(g->pitch));
            if (g->width > maxGlyphWidth)
                maxGlyphWidth = g->width;
            if (g->pitch > maxGlyphPitch)
                maxGlyphPitch = g->pitch;
            if (g->rows > maxGlyphRows)
                maxGlyphRows = g->rows;
            if (g->top > greatestTop)
                greatestTop = g->top;
        }
        glyphs.items[c - FirstChar] = g;
    }
    if (!session.finish())
        return false;
    ascent = greatestTop;
    // Taken from the tallest bitmap, not from the glyph that reaches lowest: with 14 rows at most
    // and a greatest top of 11, descent is 3.
    descent = maxGlyphRows - ascent;
    return true;
}

// The slots are nulled, not removed, so the array keeps its length and a second call, as from the
// destructor after build, deletes nothing twice.
void ZtFont::clearGlyphs() {
    for (int i = 0; i < glyphs.count; ++i) {
        delete glyphs.items[i];
        glyphs.items[i] = nullptr;
    }
}

const ZtFont::GlyphBitmap* ZtFont::glyph(int code) const {
    if (code < FirstChar || code >= FirstChar + CharCount)
        return nullptr;
    return glyphs.items[code - FirstChar];
}

// Adds up whole-pixel advances, without kerning. A byte outside the font's range counts as a
// space, and null text is 0 wide.
int ZtFont::stringWidth(const char* text) const {
    if (!text)
        return 0;
    int width = 0;
    for (const char* p = text; *p; ++p) {
        // Without the cast, bytes above 127 would be negative codes where char is signed.
        const GlyphBitmap* g = glyph(static_cast<unsigned char>(*p));
        if (!g)
            g = glyph(' ');
        if (g)
            width += g->advanceX;
    }
    return width;
}

// ---------------------------------------------------------------------------
// Display lists

void ZtFont::makeBitmapLists(int firstChar, int count, unsigned firstList) const {
    // The caller's unpack settings are put back at the end. The first five are set to 0; the
    // alignment stands last because 0 is not allowed for it, and 1 makes rows follow each other
    // without padding.
    const GLenum store[6] = {GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST,   GL_UNPACK_ROW_LENGTH,
                             GL_UNPACK_SKIP_ROWS,  GL_UNPACK_SKIP_PIXELS, GL_UNPACK_ALIGNMENT};
    GLint saved[6];
    for (int i = 0; i < 6; ++i)
        glGetIntegerv(store[i], &saved[i]);
    for (int i = 0; i < 5; ++i)
        glPixelStorei(store[i], 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // The scratch bitmap holds a glyph bottom row first, in rows of the
    // length glBitmap reads for the widest glyph.
    const int rowLength = (maxGlyphWidth + 7) / 8;
    // The extra byte keeps the buffer from being empty when no glyph has pixels.
    std::vector<GLubyte> scratch(static_cast<size_t>(maxGlyphRows) * maxGlyphPitch + 1);
    for (int i = 0; i < count; ++i) {
        glNewList(firstList + static_cast<unsigned>(i), GL_COMPILE);
        // A code outside the font leaves its list empty: calling it draws nothing and does not
        // move the raster position.
        const GlyphBitmap* g = glyph(firstChar + i);
        if (g) {
            // Each glyph is drawn at the full size of the largest one, so bits left from the glyph
            // before would show beside or above a smaller one.
            std::fill(scratch.begin(), scratch.end(), 0);
            if (g->width > 0 && g->rows > 0 && g->data.count > 0) {
                const int bytes = (g->width + 7) / 8;
                for (int row = 0; row < g->rows; ++row)
                    std::memcpy(&scratch[static_cast<size_t>(g->rows - 1 - row) * rowLength],
                                g->data.items + row * g->pitch, static_cast<size_t>(bytes));
            }
            // The origin puts the glyph on the baseline: 9 rows with a top of 6 give 3, so three
            // rows hang below it. A blank glyph makes the call as well, for the advance alone.
            // OpenGL copies the bits while the list is compiled, so scratch can be used again at
            // once.
            glBitmap(maxGlyphWidth, maxGlyphRows, static_cast<GLfloat>(-g->left),
                     static_cast<GLfloat>(g->rows - g->top), static_cast<GLfloat>(g->advanceX), 0,
                     scratch.data());
        }
        glEndList();
    }
    for (int i = 0; i < 6; ++i)
        glPixelStorei(store[i], saved[i]);
}

namespace {

// 5 gives 8 and 8 stays 8; 0 gives 1, so that a blank glyph still has a valid texture of one
// texel.
int powerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

}  // namespace

// Needs a font that is not monochrome, since a byte is read for each pixel, and count texture
// names from the caller. The unpack alignment is restored, but the last glyph's texture stays
// bound.
void ZtFont::makeTextureLists(int firstChar, int count, unsigned firstList,
                              const unsigned* textureNames) const {
    GLint savedAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &savedAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < count; ++i) {
        const GlyphBitmap* g = glyph(firstChar + i);
        // Defined empty first, so that a code without a glyph has a list as well; for the others
        // it is replaced below.
        glNewList(firstList + static_cast<unsigned>(i), GL_COMPILE);
        glEndList();
        if (!g)
            continue;
        const int texWidth = powerOfTwoAtLeast(g->width);
        const int texHeight = powerOfTwoAtLeast(g->rows);
        std::vector<GLubyte> image(static_cast<size_t>(texWidth) * texHeight * 2, 0);
        for (int row = 0; row < texHeight; ++row)
            for (int column = 0; column < texWidth; ++column) {
                GLubyte* texel = &image[(static_cast<size_t>(row) * texWidth + column) * 2];
                // Luminance is full everywhere and the coverage goes into alpha, so that under
                // GL_MODULATE the text takes the current colour. Texels beyond the glyph keep
                // alpha 0.
                texel[0] = 255;
                if (row < g->rows && column < g->width && g->data.count > 0)
                    texel[1] = g->data.items[row * g->pitch + column];
            }
        // The upload stands outside glNewList, so it is carried out now and the list only has to
        // bind the texture.
        glBindTexture(GL_TEXTURE_2D, textureNames[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texWidth, texHeight, 0, GL_LUMINANCE_ALPHA,
                     GL_UNSIGNED_BYTE, image.data());

        // Only the part of the texture the glyph fills is mapped: a width of 5 in a texture of 8
        // gives s = 0.625.
        const float s = static_cast<float>(g->width) / static_cast<float>(texWidth);
        const float t = static_cast<float>(g->rows) / static_cast<float>(texHeight);
        const float w = static_cast<float>(g->pitch);
        const float h = static_cast<float>(g->rows);
        glNewList(firstList + static_cast<unsigned>(i), GL_COMPILE);
        glBindTexture(GL_TEXTURE_2D, textureNames[i]);
        // The push and pop confine the glyph's own offset to its quad. A top of 6 with 9 rows
        // moves the quad down by 3, which puts the baseline at y = 0. Image row 0 is the glyph's
        // top, hence t = 0 at height h.
        glPushMatrix();
        glTranslatef(static_cast<float>(g->left), 0, 0);
        glTranslatef(0, static_cast<float>(g->top - g->rows), 0);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, h);
        glTexCoord2f(0, t);
        glVertex2f(0, 0);
        glTexCoord2f(s, t);
        glVertex2f(w, 0);
        glTexCoord2f(s, 0);
        glVertex2f(w, h);
        glEnd();
        glPopMatrix();
        // Stands after the pop on purpose: the advance stays in the matrix and places the next
        // glyph, so whoever calls the lists has to save and restore the matrix around the text.
        glTranslatef(static_cast<float>(g->advanceX), 0, 0);
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, savedAlignment);
}

// ---------------------------------------------------------------------------
// Choosing fonts

void ZgGLFontChoice(int sizeIndex, float scaling, int& pointSize, int& style) {
    if (sizeIndex < 0)
        sizeIndex = 0;
    if (sizeIndex > 6)
        sizeIndex = 6;
    // Rounds to the nearest whole size, halves upward: 17.5 gives 18. It stays a double until it
    // has been limited, as converting a huge value to int would be undefined.
    const double pixels = std::floor(scaling * ZgFontSizeTable[sizeIndex] + 0.5);
    // Written as a negation so that a NaN from the scaling ends up here too, along with zero and
    // negative sizes.
    if (!(pixels > 0)) {
        pointSize = 1;
        style = 0;
        return;
    }
    // Far beyond any screen: a size no glyph table could be made for.
    pointSize = pixels > 10000 ? 10000 : static_cast<int>(pixels);
    // 23 still gets style 0, 24 is the first with style 1.
    style = pointSize > 23 ? 1 : 0;
}

// Asks for a monospaced font at the current size and text scale. A failure is no error to the
// caller: the error state is cleared and null returned, so null must be expected.
ZtFont* ZtCurrentGLFont(bool monochrome) {
    int pointSize = 1, style = 0;
    ZgGLFontChoice(ZgFontSize(), ZgTextScale(), pointSize, style);
    ZtFont* font = nullptr;
    if (!ZtFont::find(monochrome, style, pointSize, true, font)) {
        ZtGlobalErrorState.clear();
        return nullptr;
    }
    return font;
}

int ZtFontNearestSize(int size) { return ZgFontSizeTable[ZtFontSizeIndex(size)]; }

// Sizes beyond either end of the table get the nearest entry. The comparison is strict, so a tie
// goes to the lower index: between neighbours 10 and 12, a size of 11 picks the one that comes
// first.
int ZtFontSizeIndex(int size) {
    int best = 0;
    for (int i = 1; i < 7; ++i)
        if (std::abs(ZgFontSizeTable[i] - size) < std::abs(ZgFontSizeTable[best] - size))
            best = i;
    return best;
}

void ZtFontSizes(ZtArray<int>& sizes) {
    sizes.setSize(7);
    for (int i = 0; i < 7; ++i)
        sizes.items[i] = ZgFontSizeTable[i];
}

// ---------------------------------------------------------------------------
// The outline diagnostic

namespace {

// std::exit does not unwind the stack, so a FaceSession in the caller is not released here and its
// memory goes with the process; the stream is flushed first so that the message gets out.
[[noreturn]] void halt(std::ostream& os, const char* label, int code) {
    os << label << ": " << code << "\n"
       << "program halted\n";
    os.flush();
    std::exit(1);
}

}  // namespace

void ZtFontDumpOutline(std::ostream& os) {
    FaceSession session;
    if (FT_Error e = FT_Init_FreeType(&session.library)) {
        session.library = nullptr;
        halt(os, "error initializing FT lib", e);
    }
    if (!ZtFontData(0, false, session.data) ||
        FT_New_Memory_Face(session.library, reinterpret_cast<const FT_Byte*>(session.data.begin),
                           static_cast<FT_Long>(session.data.size()), 0, &session.face) != 0) {
        session.face = nullptr;
        halt(os, "error initializing FT lib", 0);
    }
    // 3200 is 50 points in 64ths.
    if (FT_Error e = FT_Set_Char_Size(session.face, 0, 3200, 0, 0))
        halt(os, "error setting char size", e);
    // 36 is a glyph's position in the face, not a character code, as no character map is
    // consulted.
    if (FT_Error e = FT_Load_Glyph(session.face, 36, FT_LOAD_FORCE_AUTOHINT))
        halt(os, "error loading glyph", e);
    FT_Glyph glyph = nullptr;
    if (FT_Error e = FT_Get_Glyph(session.face->glyph, &glyph))
        halt(os, "error getting glyph", e);
    // The cast below holds only for an outline glyph, so the format is checked first.
    if (glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        FT_Done_Glyph(glyph);
        halt(os, "error getting outline", 0);
    }
    const FT_Outline& outline = reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    // Runs on across the contours, as contours[] holds the index of each one's last point: ends of
    // 3 and 7 give points 0 to 3, then 4 to 7. The printed flag is 1 for a point on the curve and
    // 0 for a control point.
    int point = 0;
    for (int contour = 0; contour < outline.n_contours; ++contour) {
        os << "\nContour " << contour << ":\n";
        for (; point <= outline.contours[contour]; ++point)
            os << "Point " << point << ": X=" << outline.points[point].x
               << " Y=" << outline.points[point].y << " Flag=" << (outline.tags[point] & 1) << "\n";
    }
    // FT_Get_Glyph made a copy of its own, which has to go before the session closes the library.
    FT_Done_Glyph(glyph);
}
