// Helpers for the writers of tagged text files (see ZtReadTag.h): values
// that the reader takes back as they were, and lines that stay one line of
// their block.
#pragma once

#include "base/ZtStr.h"

// text in double quotes with '\' and '"' escaped by a '\', which is what
// ZtStr::parseQuoted undoes.
ZtStr ZtQuoted(const ZtStr& text);

// Whether line, written inside a block, is read back as that one line of
// the block's text: it holds no line break, does not start (after blanks)
// with the '}' that would close the block or the '#' of a comment, has no
// '{' followed only by blanks or a comment (which would open a nested
// block), and does not end with the '\' that joins the next line.
bool ZtFitsInBlock(const ZtStr& line);
