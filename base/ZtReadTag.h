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

#include <cstdint>
#include <istream>
#include <string_view>
#include <utility>
#include <vector>

class ZtStreamPlace;

// Where the value of a block read with blankRunsAsOne (ZtReadTagOptions)
// lost lines: each run of blank and comment lines that gave fewer empty
// lines than it had, by the place in the value where the lines went. Only
// a message asks it for the input's line of a place in the value, so a
// block pays for it only where a run was shortened.
class ZtBlockLines {
public:
    void clear() { dropped_.clear(); }
    // n lines were dropped at offset of the value.
    void drop(size_t offset, int64_t n) { dropped_.emplace_back(offset, n); }
    // The line of the character at offset in the value, counted from the
    // block's first line (the one after its tag's) as 0.
    int64_t lineOf(std::string_view value, size_t offset) const;

private:
    std::vector<std::pair<size_t, int64_t>> dropped_;  // offset in the value, lines dropped
};

// Reads the next entry. True with tag and value set for an entry (colonForm
// tells which form), true with tag untouched at the end of the input, false
// with a message on the global error state for a malformed entry. Callers make
// tag null before each call: a null tag after a true result is the end.
bool ZtReadTag(std::istream& in, ZtStr& tag, ZtStr& value, bool* colonForm);

// What a reader asks of ZtReadTag beyond the entry.
struct ZtReadTagOptions {
    // A block whose tag inPlace accepts, read from a ZtISStream, may be
    // handed over where it stands in the input instead of copied: *block
    // then holds its lines as the input has them (from the line after the
    // '{' line up to the start of the closing line), value stays as it
    // was, and the stream continues after the closing line. That happens
    // only when those lines differ from the value the block would be given
    // by the blanks and tabs that start them (and, with blankRunsAsOne, by
    // runs of empty lines taken as one): none is a comment line or ends
    // with '\' or a carriage return, an inner '}' stands alone on its line,
    // and no zero byte occurs. A reader that takes such a text must read it
    // the same with or without those blanks and tabs. Otherwise *block is
    // made empty (null data) and the entry read as above. A line of the
    // block longer than ZtMaxTextLine is not looked for: a block that holds
    // one is handed over, and the reader of its text meets the line (a
    // copied block fails on it).
    bool (*inPlace)(const ZtStr& tag) = nullptr;
    std::string_view* block = nullptr;
    // The place of the entry's tag is noted here, for a reader's messages
    // that name its line (ZtStreamPlace::line: 0 when the stream cannot
    // tell).
    ZtStreamPlace* entryPlace = nullptr;
    // A run of blank and comment lines inside a block gives one empty line
    // of its value instead of one per line, so that a run of any length
    // costs the value nothing: for readers that skip empty lines anyway.
    bool blankRunsAsOne = false;
    // With blankRunsAsOne, where a copied block's value lost lines (emptied
    // for each entry), for a reader's messages that name the line of a
    // place in the value.
    ZtBlockLines* blockLines = nullptr;
    // For an entry refused for a fault past its tag's line (a line of its
    // block, a continuation line), the line of the input where the reader
    // met it, as ZtStreamLine counts: for a reader's message that names
    // it. 0 for a fault on the tag's line, for a block the input ends in
    // (the tag's line tells which block is not closed), and when the
    // stream cannot tell.
    int64_t* faultLine = nullptr;
};

// As above, with the options. Lines longer than ZtMaxTextLine, a value
// joined from continuation lines included, fail with the error of
// ZtReadLine; runs of blank lines are passed in bulk.
bool ZtReadTag(std::istream& in, ZtStr& tag, ZtStr& value, bool* colonForm,
               const ZtReadTagOptions& options);
// The options inPlace and block alone.
bool ZtReadTag(std::istream& in, ZtStr& tag, ZtStr& value, bool* colonForm,
               bool (*inPlace)(const ZtStr& tag), std::string_view* block);

// While an object of this class lives, ZtReadTag keeps the buffer in which
// it gathers a block's text from one block to the next on this thread
// (it is freed when the last scope ends). A reader of large files opens
// one for the whole file: a large block and the blocks inside it then reuse
// memory already in use instead of each growing a new buffer.
//
// Opened for an input that a ZtISStream reads from memory, the scope also
// keeps, for the last block taken in place from that text, where the lines
// of the block that the search for its end had to look at lie; the search
// for the end of a block inside it then goes from one of those lines to the
// next instead of reading the text between them again. The input's text
// must stay unchanged while the scope lives.
class ZtReadTagBufferScope {
public:
    ZtReadTagBufferScope();
    explicit ZtReadTagBufferScope(std::istream& input);
    ~ZtReadTagBufferScope();
    ZtReadTagBufferScope(const ZtReadTagBufferScope&) = delete;
    ZtReadTagBufferScope& operator=(const ZtReadTagBufferScope&) = delete;

private:
    bool ownsMarks_ = false;
    const char* outerRoot_ = nullptr;  // the enclosing scope's text
    const char* outerRootEnd_ = nullptr;
};
