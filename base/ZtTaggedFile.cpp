/*
 * Walks the entries of a tagged text stream for readers, and prepares or checks text for writers
 * so that it survives being read back. The walk keeps nothing between entries; the two writer
 * helpers depend only on their argument.
 */
#include "base/ZtTaggedFile.h"

#include "base/ZtReadTag.h"

#include <cstring>

bool ZtForEachTag(std::istream& in,
                  const std::function<bool(const ZtStr& tag, const ZtStr& value)>& onEntry) {
    for (;;) {
        ZtStr tag, value;
        bool colonForm = false;
        if (!ZtReadTag(in, tag, value, &colonForm))
            return false;
        // A successful read with a null tag marks the end of the input, so it is tested before
        // onEntry could see it.
        if (tag.isNull())
            return true;
        if (!onEntry(tag, value))
            return false;
    }
}

ZtStr ZtQuoted(const ZtStr& text) {
    ZtStr out("\"");
    for (const char* p = text.chars(); *p; ++p) {
        // c is the escaped pair and c + 1 the character alone, so a"b comes out as "a\"b".
        char c[3] = {'\\', *p, 0};
        out += (*p == '"' || *p == '\\') ? c : c + 1;
    }
    out += "\"";
    return out;
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

bool ZtFitsInBlock(const ZtStr& line) {
    const char* s = line.chars();
    size_t n = std::strlen(s);
    if (std::strpbrk(s, "\n\r"))
        return false;
    size_t i = 0;
    while (i < n && isBlank(s[i]))
        ++i;
    if (i < n && (s[i] == '}' || s[i] == '#'))
        return false;
    if (n > 0 && s[n - 1] == '\\')
        return false;
    // Every '{' is tried, not just the first: "a {b} {" fails at the second one, while "a {b}"
    // passes.
    for (size_t k = i; k < n; ++k) {
        if (s[k] != '{')
            continue;
        size_t j = k + 1;
        while (j < n && isBlank(s[j]))
            ++j;
        if (j == n || s[j] == '#')
            return false;
    }
    return true;
}
