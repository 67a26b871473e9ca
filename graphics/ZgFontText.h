// OpenGL text drawn with the embedded TrueType faces (ZtFont.h): two sets of
// the wrapper layer's six text functions (ZgGL.h). The bitmap set, which the
// OpenGL widget installs, draws monochrome glyphs with glBitmap at the
// current raster position; the textured set draws anti-aliased glyphs as
// blended textured quads at the raster position last set through the layer.
// Both use the monospaced face at the size the layer's size index and text
// scaling choose (ZtCurrentGLFont).
//
// For each OpenGL context, size index and scaling that draws text, the
// glyphs are compiled once into 256 display lists, one per byte value (the
// lists of bytes outside 32..127 are empty, so such bytes draw nothing), and
// kept in a record until the context is destroyed (the module listens for
// that: ZgxAddContextDestroyedListener).
// Without a font or without a current context the functions draw nothing
// and measure 0.
#pragma once

#include "graphics/ZgGL.h"

#include <GL/glx.h>

// --- The bitmap set (monochrome glyphs)
void ZtBitmapTextDraw(const char* text);
int ZtBitmapTextHeight();  // ascent + descent
int ZtBitmapTextWidth(const char* text);
int ZtBitmapTextMaxAscent();  // ascent
int ZtBitmapTextAscent();     // ascent
int ZtBitmapTextDescent();
ZgTextCallbacks ZgBitmapTextCallbacks();

// --- The textured set (grey glyphs)
void ZtTextureTextDraw(const char* text);
int ZtTextureTextHeight();
int ZtTextureTextWidth(const char* text);
int ZtTextureTextMaxAscent();
int ZtTextureTextAscent();
int ZtTextureTextDescent();
ZgTextCallbacks ZgTextureTextCallbacks();

// The first display list of the record of a context, size index and exact
// scaling (the list of byte b is first + b); 0 when that context has drawn
// no text of that kind at that size.
GLuint ZgGLFontFirstList(GLXContext context, int sizeIndex, float scaling, bool textured);
// Drops the records of a context that is being destroyed, deleting their
// lists and textures when it is the current context (the only time they
// can be reached); otherwise they go with the context's share group. The
// module's context-destroyed listener.
void ZgForgetGLFontRecords(GLXContext context);
