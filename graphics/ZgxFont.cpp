/*
 * Draws and measures text with X server fonts at the current size index. Drawing looks up the
 * glyph lists of the current context and size in fontListCache and makes them on a miss; measuring
 * needs only the XFontStruct, which all contexts share through fonts. A GLX context must be
 * current when text is drawn, and the process display must be set before a font is first loaded,
 * as a null display ends the process like a missing font.
 */
#include "graphics/ZgxFont.h"

#include "base/ZtFatal.h"
#include "graphics/ZgxGLContext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const fontNames[7] = {
    "-adobe-helvetica-medium-r-normal-*-*-120-*-*-*-*-*-*",
    "-adobe-helvetica-bold-r-normal-*-*-180-*-*-*-*-*-*",
    "-adobe-helvetica-bold-r-normal-*-*-240-*-*-*-*-*-*",
    "-*-helvetica-bold-r-normal-*-*-300-*-*-*-*-*-*",
    "-*-helvetica-bold-r-normal-*-*-360-*-*-*-*-*-*",
    "-*-helvetica-bold-r-normal-*-*-480-*-*-*-*-*-*",
    "-*-helvetica-bold-r-normal-*-*-640-*-*-*-*-*-*",
};

XFontStruct* fonts[7] = {};

// Glyph lists of one context and size: the list of character code c is
// base + c.
struct FontLists {
    GLXContext context;
    int sizeIndex;
    GLuint base;
    GLsizei count;
    FontLists* next;
};

FontLists* fontListCache = nullptr;   // newest first

FontLists* findLists(GLXContext context, int sizeIndex) {
    for (FontLists* e = fontListCache; e; e = e->next)
        if (e->context == context && e->sizeIndex == sizeIndex) return e;
    return nullptr;
}

void forgetLists(GLXContext context, void*) { ZgxForgetFontLists(context); }

}  // namespace

const char* ZgxFontName(int sizeIndex) {
    return sizeIndex >= 0 && sizeIndex < 7 ? fontNames[sizeIndex] : nullptr;
}

XFontStruct* ZgxLoadFontOrExit(Display* display, const char* name) {
    XFontStruct* font = display ? XLoadQueryFont(display, name) : nullptr;
    if (!font) {
        std::fprintf(stderr, "Font not found: %s\n", name);
        std::fputs("No font found for GL\n", stderr);
        std::fflush(stderr);
        std::exit(1);
    }
    return font;
}

XFontStruct* ZgxFont() {
    int size = ZgFontSize();
    // ZgFontSize must give 0 to 6, the range of both arrays.
    if (!fonts[size]) fonts[size] = ZgxLoadFontOrExit(ZgxDisplay(), fontNames[size]);
    return fonts[size];
}

void ZgxDrawText(const char* text) {
    GLXContext context = glXGetCurrentContext();
    int size = ZgFontSize();
    FontLists* lists = findLists(context, size);
    if (!lists) {
        XFontStruct* font = ZgxFont();
        // Lists are reserved from code 0 so that a byte of text is its own offset: a font with
        // characters 32 to 255 takes 256 lists and fills 224 of them, from base + 32 on; the first
        // 32 stay empty and draw nothing.
        GLsizei count = static_cast<GLsizei>(font->max_char_or_byte2) + 1;
        GLuint base = glGenLists(count);
        if (base == 0) ZtFatal("Out of display lists for GL font\n");
        GLsizei first = static_cast<GLsizei>(font->min_char_or_byte2);
        glXUseXFont(font->fid, first, count - first, static_cast<int>(base) + first);
        // Without the listener, a later context with the same handle would find entries whose
        // lists went with the old one.
        ZgxAddContextDestroyedListener(forgetLists);
        lists = new FontLists{context, size, base, count, fontListCache};
        fontListCache = lists;
    }
    glPushAttrib(GL_LIST_BIT);
    glListBase(lists->base);
    glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
    glPopAttrib();
}

int ZgxTextHeight() {
    XFontStruct* font = ZgxFont();
    return font->ascent + font->descent;
}

int ZgxTextWidth(const char* text) {
    return XTextWidth(ZgxFont(), text, static_cast<int>(std::strlen(text)));
}

int ZgxTextMaxAscent() { return ZgxFont()->ascent; }

int ZgxTextAscent() {
    // The smallest font's full ascent leaves a visible gap above the text.
    return ZgxFont()->ascent - (ZgFontSize() == 0 ? 2 : 0);
}

int ZgxTextDescent() { return ZgxFont()->descent; }

ZgTextCallbacks ZgxTextCallbacks() {
    return {ZgxDrawText, ZgxTextHeight, ZgxTextWidth, ZgxTextMaxAscent, ZgxTextAscent, ZgxTextDescent};
}

// Looks only and never builds; 0 cannot be a real base, since ZgxDrawText stops the program on it.
GLuint ZgxFontListBase(GLXContext context, int sizeIndex) {
    FontLists* lists = findLists(context, sizeIndex);
    return lists ? lists->base : 0;
}

void ZgxForgetFontLists(GLXContext context) {
    // Display lists can only be deleted through a current context of their
    // share group; deleting through another current context would delete
    // that context's lists of the same numbers.
    bool current = context == glXGetCurrentContext();
    // link is the pointer that leads to e, so the first entry is unlinked like any other; after an
    // unlink it stays put, as it already leads to the next.
    FontLists** link = &fontListCache;
    while (FontLists* e = *link) {
        if (e->context == context) {
            if (current) glDeleteLists(e->base, e->count);
            *link = e->next;
            delete e;
        } else {
            link = &e->next;
        }
    }
}
