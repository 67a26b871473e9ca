// The TrueType faces of the OpenGL text, embedded in the program: Liberation
// Sans and Liberation Mono, each regular, bold, italic and bold italic, as
// tables of uuencoded lines (ZgEmbeddedFile.h). The tables are generated at
// build time from Debian's fonts-liberation by graphics/tools/ZgEmbedFonts.cpp
// into a source file of the build tree.
//
// Faces by style and spacing:
//   style            proportional                     monospaced
//   0 regular        "LiberationSans-Regular.ttf"     "LiberationMono-Regular.ttf"
//   1 bold           "LiberationSans-Bold.ttf"        "LiberationMono-Bold.ttf"
//   2 italic         "LiberationSans-Italic.ttf"      "LiberationMono-Italic.ttf"
//   3 bold italic    "LiberationSans-BoldItalic.ttf"  "LiberationMono-BoldItalic.ttf"
#pragma once

#include "base/ZtByteBuffer.h"

// The generated tables: the four proportional faces by style, then the four
// monospaced ones.
extern const char* const* const ZgEmbeddedFontTables[];
extern const int ZgEmbeddedFontTableCount;

// The table of a face; null for a style outside 0..3.
const char* const* ZgEmbeddedFontTable(int style, bool monospaced);

// Replaces bytes by the decoded TrueType data of a face. False, with an
// error in the global state, for a style outside 0..3.
bool ZtFontData(int style, bool monospaced, ZtByteBuffer& bytes);
