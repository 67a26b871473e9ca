// Text utilities on ZtStr that are not members: splitting a text into
// lines, the natural order of names with numbers (file2 before file10) and
// incrementing a numeric suffix. The member utilities (tokens, line and word
// reading, word wrap, dedent) are declared in ZtStr.h.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtStr.h"

// The pieces between newlines; the piece after the last newline is included
// even when empty. A null text gives no pieces.
ZtDArray<ZtStr> ZtSplitLines(const ZtStr& text);

// Negative, 0 or positive as a sorts before, with or after b, runs of digits
// at the same place comparing by value.
int ZtStrNaturalCompare(const ZtStr& a, const ZtStr& b);

// src with its numeric suffix increased by one (abc -> abc2, a9 -> a10).
ZtStr ZtIncrementSuffix(const ZtStr& src);
