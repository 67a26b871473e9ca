// Files compiled into the program as text. An embedded file is a table of
// C-string lines in the uuencode format, ended by a null pointer:
//
//     begin 644 LiberationMono-Regular.ttf    "begin", octal permission, name
//     M<60 characters>                        body lines: count character
//     ...                                     32 + n (n bytes, 0..45), then
//     &<8 characters>                         4 characters per 3 bytes, each
//                                             giving 6 bits as (c - 32) & 63,
//                                             so that "`" stands for 0
//     `                                       a line of zero bytes
//     end
//
// Decoding turns a table back into the file's bytes in memory (the OpenGL
// text opens its TrueType faces that way); extracting writes a table out as
// a file. The tables themselves are generated at build time from the font
// files (graphics/tools/ZgEmbedFonts.cpp).
#pragma once

#include "base/ZtByteBuffer.h"
#include "base/ZtStr.h"

// The most bytes one body line carries.
constexpr int ZgUuLineMaxBytes = 45;

// Decodes one body line into out (room for ZgUuLineMaxBytes bytes) and
// returns the number of bytes written: the count its first character gives,
// at most 45. A count of 0 and an empty line write nothing. A line shorter
// than its count promises is read up to its end, the missing characters
// taken as 0: nothing past the terminating null is read.
int ZtUudecodeLine(const char* line, unsigned char* out);

// Sets name to the third word of the header line and appends the decoded
// bytes of every body line to bytes; a line that is exactly "end" is passed
// over. False, with an error in the global state, for a table without a
// header line.
bool ZtDecodeEmbeddedFile(ZtStr& name, ZtByteBuffer& bytes, const char* const* table);

// Writes the decoded file under the name of its header line, relative to the
// current directory, creating missing directories of the name. A name ending
// in ".gz" is written as it is and, with decompress, unpacked in memory into
// the name without ".gz", which is then made readable by all; the packed
// file is removed. An existing file of the target name is never replaced:
// false (with the readability check's message when it cannot be read).
// Failures go to the global error state (the last one, on the permissions,
// as a warning).
bool ZtExtractEmbeddedFile(const char* const* table, bool decompress);
