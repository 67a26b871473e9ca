// Small helpers on zero-terminated char arrays: bounded copies and
// formatting, malloc'ed duplicates, in-place space stripping and
// case-insensitive equality, for code that talks to C interfaces.
#pragma once

#include <cstdarg>
#include <cstddef>

// Copy or append src into dst, whose capacity is size bytes; the result is
// cut to fit and always terminated.
char* ZtStrCpy(char* dst, int size, const char* src);
char* ZtStrCat(char* dst, int size, const char* src);
// strncpy of at most n characters (never more than size), padded with zero
// bytes to n.
char* ZtStrNCpy(char* dst, int size, const char* src, int n);

// vsnprintf / snprintf bounded by size, numbers in the "C" locale.
int ZtVsnprintf(char* buf, int size, const char* format, va_list ap)
    __attribute__((format(printf, 3, 0)));
int ZtSnprintf(char* buf, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// A malloc'ed copy (null for null).
char* ZtStrDup(const char* s);
// Reallocates the malloc'ed s to hold t appended; returns the new pointer
// (null when memory runs out, s then unchanged).
char* ZtStrCatRealloc(char* s, const char* t);
// The last c before the terminator, or null.
char* ZtStrRChr(const char* s, int c);

// Remove white space in place (leading space by moving the text down); return s.
char* ZtStripTrailingSpace(char* s);
char* ZtStripLeadingSpace(char* s);
char* ZtStripSpace(char* s);

// 0 when equal ignoring case (toupper); non-zero otherwise, with no order.
int ZtStrCaseCmp(const char* a, const char* b);
int ZtStrNCaseCmp(const char* a, const char* b, int n);

// Passes a constant text to a C interface that takes a writable pointer.
inline char* ZtUnconst(const char* s) { return const_cast<char*>(s); }
