// ZtStrMatcher: a name pattern compiled into a POSIX extended regular
// expression and tested against texts. A file-name pattern such as
// *.dof|*.DOF is first translated: '*' any run, '?' one character, '|'
// between alternatives, the whole name must match, and '.', '+', '$', '^',
// '(' and ')' stand for themselves; brackets ([abc], [0-9]), braces and '\'
// keep their regular-expression meaning.
#pragma once

#include "base/ZtStr.h"

#include <regex.h>

class ZtStrMatcher {
public:
    ZtStrMatcher() = default;
    ZtStrMatcher(const ZtStrMatcher&) = delete;
    ZtStrMatcher& operator=(const ZtStrMatcher&) = delete;
    virtual ~ZtStrMatcher();

    // Stores the pattern (translated when fileNamePattern) and compiles it;
    // a pattern that does not compile (or a null one) leaves no compiled
    // expression.
    void setPattern(const char* pattern, bool fileNamePattern, bool ignoreCase);
    // Whether the compiled expression matches somewhere in text (a
    // translated file-name pattern only matches whole names). Without a
    // compiled expression nothing matches.
    virtual bool match(const char* text);
    // Rewrites the stored file-name pattern into the regular expression.
    void convertFileNamePattern();

    bool isCompiled() const { return compiled_ != nullptr; }
    const ZtStr& pattern() const { return pattern_; }

private:
    void freeCompiled();

    ZtStr pattern_;                 // as last set, after translation; null until set
    regex_t* compiled_ = nullptr;   // owned; null when none or compiling failed
};

// In place: a '\' before every '.', '+', '$', '^', '*', '?', '(' and ')', so
// that a literal name can be part of a raw expression. Returns text.
ZtStr& ZtEscapeRegexChars(ZtStr& text);
