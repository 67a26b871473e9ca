// OpenGL text drawn with X server fonts: a set of the wrapper layer's six
// text functions (ZgGL.h) built on glXUseXFont, one helvetica font per font
// size index. The editor installs the font module's set instead; this one
// needs nothing but the X server.
//
// Glyph display lists are built once per GLX context and size index, the
// first time text of that size is drawn in that context, and live as long
// as the context: the module listens for destroyed contexts
// (ZgxAddContextDestroyedListener). Loaded X fonts are never freed.
#pragma once

#include "graphics/ZgGL.h"

#include <GL/glx.h>

// The X logical font name of a size index (0..6).
const char* ZgxFontName(int sizeIndex);
// The X font of the current font size index (ZgFontSize), loaded on the
// process display (ZgxSetDisplay) on first use.
XFontStruct* ZgxFont();
// Loads the named font; when the server has no such font, writes
// "Font not found: <name>" and "No font found for GL" to standard error and
// ends the process with status 1: no text could ever be drawn.
XFontStruct* ZgxLoadFontOrExit(Display* display, const char* name);

// The six text functions, in the order of ZgTextCallbacks.
void ZgxDrawText(const char* text);   // at the current raster position
int ZgxTextHeight();                  // ascent plus descent
int ZgxTextWidth(const char* text);   // XTextWidth
int ZgxTextMaxAscent();               // ascent
int ZgxTextAscent();                  // ascent, 2 less at size index 0
int ZgxTextDescent();
// The six as one record for ZgSetTextCallbacks.
ZgTextCallbacks ZgxTextCallbacks();

// The display-list base of the glyphs built for the context and size index,
// 0 when none were built.
GLuint ZgxFontListBase(GLXContext context, int sizeIndex);
// Drops the font-list cache entries of a context that is being destroyed,
// deleting their display lists when the context is current (the module's
// context-destroyed listener).
void ZgxForgetFontLists(GLXContext context);
