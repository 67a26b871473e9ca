// The tagged text syntax of the keyword files, read one entry at a time:
//
//   # a comment line, and blank lines, are skipped
//   TAG: value                      colon form; the first ':' splits
//   TAG: first line \               a value ending in '\' goes on with
//   second line                       the next line (joined by a newline)
//   TAG {                           block form: the inner lines without
//       inner text                    their indentation, each ended by '\n',
//       SUB {                         nested braces included, comment lines
//           more                      reduced to empty lines
//       }
//   }
//
// A '{' opens a level only when nothing but blanks and a comment follow it
// on its line; a '}' closes one only as the first thing on its line.
#pragma once

#include "base/ZtStr.h"

#include <istream>

// Reads the next entry. True with tag and value set for an entry (colonForm
// tells which form), true with tag untouched at the end of the input, false
// with a message on the global error state for a malformed entry. Callers make
// tag null before each call: a null tag after a true result is the end.
bool ZtReadTag(std::istream& in, ZtStr& tag, ZtStr& value, bool* colonForm);

// While an object of this class lives, ZtReadTag keeps the buffer in which
// it gathers a block's text from one block to the next on this thread
// (it is freed when the last scope ends). A reader of large files opens
// one for the whole file: a large block and the blocks inside it then reuse
// memory already in use instead of each growing a new buffer.
class ZtReadTagBufferScope {
public:
    ZtReadTagBufferScope();
    ~ZtReadTagBufferScope();
    ZtReadTagBufferScope(const ZtReadTagBufferScope&) = delete;
    ZtReadTagBufferScope& operator=(const ZtReadTagBufferScope&) = delete;
};
