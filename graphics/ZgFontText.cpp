/*
 * Draws and measures text with the current ZtFont, in a bitmap and a textured variant that share
 * one list of records. A draw call asks currentRecord for the display lists matching the current
 * context, size index and scaling; the first request compiles them, later ones find them again.
 * callLists then plays one list per byte of the text. The measuring functions go straight to the
 * font and touch no record. Records live until ZgForgetGLFontRecords unlinks those of a context,
 * which forgetRecords does when the context is destroyed.
 */
#include "graphics/ZgFontText.h"

#include "base/ZtFatal.h"
#include "graphics/ZgxGLContext.h"
#include "graphics/ZtFont.h"

#include <GL/gl.h>

#include <cstring>

namespace {

constexpr int ListCount = 256;  // one per byte value

// The lists (and, for the textured set, the glyph textures) of one context,
// size index and scaling.
struct GLFontRecord {
    GLXContext context;
    int sizeIndex;
    float scaling;
    bool textured;
    GLuint firstList;
    // Filled for the textured set; a bitmap record leaves them 0.
    GLuint textureNames[ZtFont::CharCount];
    GLFontRecord* next;
};

GLFontRecord* records = nullptr;  // newest first

// The scaling is compared exactly, so two scalings that differ in the last bit get separate lists.
GLFontRecord* findRecord(GLXContext context, int sizeIndex, float scaling, bool textured) {
    for (GLFontRecord* r = records; r; r = r->next)
        if (r->context == context && r->sizeIndex == sizeIndex && r->scaling == scaling &&
            r->textured == textured)
            return r;
    return nullptr;
}

void forgetRecords(GLXContext context, void*) { ZgForgetGLFontRecords(context); }

// The pending OpenGL errors, which may say why, follow the message.
[[noreturn]] void outOfLists(const char* label) {
    ZtFatal("Out of display lists for GL font\n%s", ZgTakeGLErrors(label).chars());
}

// The record of the current context, size and scaling, made on first use;
// null without a current context or without a font.
GLFontRecord* currentRecord(bool textured) {
    GLXContext context = glXGetCurrentContext();
    if (!context)
        return nullptr;
    const int sizeIndex = ZgFontSize();
    const float scaling = ZgTextScale();
    if (GLFontRecord* r = findRecord(context, sizeIndex, scaling, textured))
        return r;

    ZtFont* font = ZtCurrentGLFont(!textured);
    if (!font)
        return nullptr;
    const char* label = textured ? "Error converting string to texture font"
                                 : "Error converting string to bitmap font";
    // Errors left by earlier OpenGL calls are reported and cleared first, so that the message of
    // outOfLists shows just those raised by the allocation.
    ZgReportGLErrors(textured ? "Before creating texture font display lists"
                              : "Before creating bitmap font display lists");
    GLuint first = glGenLists(ListCount);
    if (first == 0)
        outOfLists(label);
    ZgxAddContextDestroyedListener(forgetRecords);
    // The new record already points to the old head but joins the list only after its glyphs are
    // compiled.
    auto* r = new GLFontRecord{context, sizeIndex, scaling, textured, first, {}, records};
    // Every byte value selects a list of the record: the printable
    // characters their glyph, all others an empty list.
    for (int b = 0; b < ListCount; ++b) {
        if (b >= ZtFont::FirstChar && b < ZtFont::FirstChar + ZtFont::CharCount)
            continue;
        glNewList(first + static_cast<GLuint>(b), GL_COMPILE);
        glEndList();
    }
    // The glyph lists start at the first printable character's own byte value, so that byte b
    // needs no translation: "A" is list first + 65.
    const GLuint firstGlyphList = first + ZtFont::FirstChar;
    if (textured) {
        glGenTextures(ZtFont::CharCount, r->textureNames);
        font->makeTextureLists(ZtFont::FirstChar, ZtFont::CharCount, firstGlyphList,
                               r->textureNames);
    } else {
        font->makeBitmapLists(ZtFont::FirstChar, ZtFont::CharCount, firstGlyphList);
    }
    records = r;
    return r;
}

void callLists(const GLFontRecord* r, const char* text) {
    // OpenGL adds the base to each byte of the text. Reading the bytes as unsigned keeps codes
    // above 127 at 128..255, inside the record's 256 lists. The base stays changed, so callers
    // save it with GL_LIST_BIT.
    glListBase(r->firstList);
    glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
}

int ascentOf(bool monochrome) {
    const ZtFont* f = ZtCurrentGLFont(monochrome);
    return f ? f->ascent : 0;
}

int descentOf(bool monochrome) {
    const ZtFont* f = ZtCurrentGLFont(monochrome);
    return f ? f->descent : 0;
}

int widthOf(bool monochrome, const char* text) {
    const ZtFont* f = ZtCurrentGLFont(monochrome);
    return f ? f->stringWidth(text) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The bitmap set

void ZtBitmapTextDraw(const char* text) {
    if (!text)
        return;
    // The record flag says textured while the measuring helpers take monochrome, so the bitmap set
    // passes false here and true there.
    const GLFontRecord* r = currentRecord(false);
    if (!r)
        return;
    glPushAttrib(GL_LIST_BIT);
    callLists(r, text);
    glPopAttrib();
}

int ZtBitmapTextHeight() { return ascentOf(true) + descentOf(true); }
int ZtBitmapTextWidth(const char* text) { return widthOf(true, text); }
int ZtBitmapTextMaxAscent() { return ascentOf(true); }
int ZtBitmapTextAscent() { return ascentOf(true); }
int ZtBitmapTextDescent() { return descentOf(true); }

ZgTextCallbacks ZgBitmapTextCallbacks() {
    return {ZtBitmapTextDraw,      ZtBitmapTextHeight, ZtBitmapTextWidth,
            ZtBitmapTextMaxAscent, ZtBitmapTextAscent, ZtBitmapTextDescent};
}

// ---------------------------------------------------------------------------
// The textured set

void ZtTextureTextDraw(const char* text) {
    if (!text)
        return;
    const GLFontRecord* r = currentRecord(true);
    if (!r)
        return;
    float x = 0, y = 0, z = 0;
    // This is the position remembered by ZgRasterPos2 and ZgRasterPos3, in the coordinates they
    // were given, so the translation below puts the quads there under the current model-view
    // matrix.
    ZgGetRasterPos(x, y, z);
    uint16_t depth = ZgPushMatrix();
    glPushAttrib(GL_CURRENT_BIT | GL_TRANSFORM_BIT | GL_ENABLE_BIT | GL_LIST_BIT);
    // Lighting would replace the current colour of the glyphs, and the depth test could hide the
    // text behind geometry already drawn.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTranslatef(x, y, z);
    callLists(r, text);
    // The attributes go back first, the matrix mode among them, so that ZgPopMatrix works on the
    // stack ZgPushMatrix used.
    glPopAttrib();
    ZgPopMatrix(depth);
}

int ZtTextureTextHeight() { return ascentOf(false) + descentOf(false); }
int ZtTextureTextWidth(const char* text) { return widthOf(false, text); }
int ZtTextureTextMaxAscent() { return ascentOf(false); }
int ZtTextureTextAscent() { return ascentOf(false); }
int ZtTextureTextDescent() { return descentOf(false); }

ZgTextCallbacks ZgTextureTextCallbacks() {
    return {ZtTextureTextDraw,      ZtTextureTextHeight, ZtTextureTextWidth,
            ZtTextureTextMaxAscent, ZtTextureTextAscent, ZtTextureTextDescent};
}

// ---------------------------------------------------------------------------
// Records

GLuint ZgGLFontFirstList(GLXContext context, int sizeIndex, float scaling, bool textured) {
    const GLFontRecord* r = findRecord(context, sizeIndex, scaling, textured);
    // 0 is free to mean "none", since a record is not made when glGenLists returns 0.
    return r ? r->firstList : 0;
}

void ZgForgetGLFontRecords(GLXContext context) {
    // glDeleteLists and glDeleteTextures act on the current context; with another one current they
    // would hit that context's lists of the same numbers.
    const bool current = context == glXGetCurrentContext();
    // link holds the address of the pointer leading to r, so the head and later records are
    // unlinked alike. After a removal it stays put, because it already leads to the next record.
    GLFontRecord** link = &records;
    while (GLFontRecord* r = *link) {
        if (r->context == context) {
            if (current) {
                glDeleteLists(r->firstList, ListCount);
                if (r->textured)
                    glDeleteTextures(ZtFont::CharCount, r->textureNames);
            }
            *link = r->next;
            delete r;
        } else {
            link = &r->next;
        }
    }
}
