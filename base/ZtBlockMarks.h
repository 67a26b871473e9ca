// The search for block marks: the characters that make a line of a tagged
// block more than text copied as it stands (a brace, a comment mark, a
// carriage return, a backslash, a zero byte). ZtReadTag passes over the
// plain lines of a large block in memory with it, many bytes at a time.
//
// ZtFindBlockMark takes the widest search the processor offers, chosen
// once. The searches for each processor feature are offered as well, so
// that tests can hold every one this machine runs to the bytewise search.
#pragma once

// Whether c is a block mark.
inline bool ZtIsBlockMark(char c) {
    return c == '{' || c == '}' || c == '#' || c == '\r' || c == '\\' || c == '\0';
}

// The first block mark from p on, or end when p up to end holds none.
const char* ZtFindBlockMark(const char* p, const char* end);

// The same search a byte at a time.
const char* ZtFindBlockMarkBytewise(const char* p, const char* end);

// The search sixteen bytes at a time with SSE2, and 64 bytes at a time
// with AVX2; null where the build or the processor lacks the feature.
using ZtBlockMarkSearch = const char* (*)(const char* p, const char* end);
ZtBlockMarkSearch ZtBlockMarkSearchSse2();
ZtBlockMarkSearch ZtBlockMarkSearchAvx2();
