// Helpers for the readers and writers of tagged text files (see
// ZtReadTag.h): the walk over a file's entries, values that the reader
// takes back as they were, and lines that stay one line of their block.
#pragma once

#include "base/ZtStr.h"

#include <functional>
#include <istream>

// Reads entries until the input ends, handing each to onEntry (the tag, its
// value). False when the reader fails (its message is on the global error
// state) or as soon as onEntry gives false.
bool ZtForEachTag(std::istream& in,
                  const std::function<bool(const ZtStr& tag, const ZtStr& value)>& onEntry);

// text in double quotes with '\' and '"' escaped by a '\', which is what
// ZtStr::parseQuoted undoes.
ZtStr ZtQuoted(const ZtStr& text);

// Whether line, written inside a block, is read back as that one line of
// the block's text: it holds no line break, does not start (after blanks)
// with the '}' that would close the block or the '#' of a comment, has no
// '{' followed only by blanks or a comment (which would open a nested
// block), and does not end with the '\' that joins the next line.
bool ZtFitsInBlock(const ZtStr& line);
