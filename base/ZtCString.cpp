/*
 * Helpers over the C string functions, with buffer sizes passed as int and zero or negative sizes
 * handled before they become size_t. ZtStrCat appends through ZtStrCpy, ZtSnprintf formats through
 * ZtVsnprintf, and both case-blind comparisons run caseCompare. ZtStrDup and ZtStrCatRealloc
 * return heap memory to be given back with free, while the strip functions edit the string in
 * place.
 */
#include "base/ZtCString.h"

#include "base/ZtCLocale.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char* ZtStrCpy(char* dst, int size, const char* src) {
    if (!dst || size <= 0) return dst;
    // At most size - 1 characters are taken: size 4 and "abcdef" leave "abc" with the terminator
    // in dst[3].
    size_t n = src ? strnlen(src, static_cast<size_t>(size) - 1) : 0;
    if (n) std::memcpy(dst, src, n);
    dst[n] = '\0';
    return dst;
}

char* ZtStrCat(char* dst, int size, const char* src) {
    if (!dst || size <= 0) return dst;
    size_t used = strnlen(dst, static_cast<size_t>(size));
    if (used >= static_cast<size_t>(size)) return dst;  // no terminator inside: leave it
    ZtStrCpy(dst + used, size - static_cast<int>(used), src);
    return dst;
}

char* ZtStrNCpy(char* dst, int size, const char* src, int n) {
    if (!dst || !src) return dst;
    if (n > size) n = size;
    if (n <= 0) return dst;
    // Unlike ZtStrCpy, this writes no terminator when src has n or more characters, and fills up
    // with zeros when it has fewer.
    return std::strncpy(dst, src, static_cast<size_t>(n));
}

int ZtVsnprintf(char* buf, int size, const char* format, va_list ap) {
    if (size < 0) size = 0;
    ZtCLocaleScope cLocale;
    // The result is the length of the full text, so a value of size or more means it was cut.
    return std::vsnprintf(buf, static_cast<size_t>(size), format, ap);
}

int ZtSnprintf(char* buf, int size, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = ZtVsnprintf(buf, size, format, ap);
    va_end(ap);
    return n;
}

char* ZtStrDup(const char* s) {
    if (!s) return nullptr;
    size_t n = std::strlen(s) + 1;
    char* d = static_cast<char*>(std::malloc(n));
    if (d) std::memcpy(d, s, n);
    return d;
}

char* ZtStrCatRealloc(char* s, const char* t) {
    size_t ls = s ? std::strlen(s) : 0;
    size_t lt = t ? std::strlen(t) : 0;
    // A null s makes this a plain allocation. On failure s stays allocated and still belongs to
    // the caller.
    char* p = static_cast<char*>(std::realloc(s, ls + lt + 1));
    if (!p) return nullptr;
    if (lt) std::memcpy(p + ls, t, lt);
    p[ls + lt] = '\0';
    return p;
}

char* ZtStrRChr(const char* s, int c) {
    if (!s || c == '\0') return nullptr;
    return const_cast<char*>(std::strrchr(s, c));
}

namespace {
// The cast keeps negative char values out of isspace, which is undefined for them.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
int upper(char c) { return std::toupper(static_cast<unsigned char>(c)); }
}  // namespace

char* ZtStripTrailingSpace(char* s) {
    if (!s) return s;
    size_t n = std::strlen(s);
    while (n > 0 && isSpace(s[n - 1])) --n;
    s[n] = '\0';
    return s;
}

char* ZtStripLeadingSpace(char* s) {
    if (!s) return s;
    size_t k = 0;
    while (s[k] && isSpace(s[k])) ++k;
    // The ranges overlap, hence memmove; the + 1 carries the terminator along.
    if (k > 0) std::memmove(s, s + k, std::strlen(s + k) + 1);
    return s;
}

char* ZtStripSpace(char* s) { return ZtStripLeadingSpace(ZtStripTrailingSpace(s)); }

namespace {
int caseCompare(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        int d = upper(a[i]) - upper(b[i]);
        // Equal characters that are both the terminator end the loop, so even SIZE_MAX as the
        // limit never reads past the strings.
        if (d != 0 || a[i] == '\0') return d;
    }
    return 0;
}
}  // namespace

int ZtStrNCaseCmp(const char* a, const char* b, int n) {
    return n <= 0 ? 0 : caseCompare(a, b, static_cast<size_t>(n));
}

int ZtStrCaseCmp(const char* a, const char* b) { return caseCompare(a, b, SIZE_MAX); }
