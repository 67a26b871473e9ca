/*
 * Turns a name pattern into a POSIX regular expression and tests texts against it. setPattern
 * stores the text, translates it if asked, drops the former expression and compiles the new one;
 * match only reads that result, so a pattern has to be set before anything can match.
 */
#include "base/ZtStrMatcher.h"

#include <cstdlib>
#include <initializer_list>

ZtStrMatcher::~ZtStrMatcher() { freeCompiled(); }

void ZtStrMatcher::freeCompiled() {
    if (!compiled_)
        return;
    regfree(compiled_);
    std::free(compiled_);
    compiled_ = nullptr;
}

void ZtStrMatcher::setPattern(const char* pattern, bool fileNamePattern, bool ignoreCase) {
    pattern_ = pattern;
    if (fileNamePattern)
        convertFileNamePattern();
    // Dropped before the checks below, so a null or invalid pattern cannot leave the former
    // expression matching.
    freeCompiled();
    if (pattern_.isNull())
        return;
    auto* re = static_cast<regex_t*>(std::malloc(sizeof(regex_t)));
    if (!re)
        return;
    int flags = REG_EXTENDED | REG_NOSUB | (ignoreCase ? REG_ICASE : 0);
    if (regcomp(re, pattern_.chars(), flags) != 0) {
        std::free(re);
        return;
    }
    compiled_ = re;
}

bool ZtStrMatcher::match(const char* text) {
    if (!compiled_ || !text)
        return false;
    return regexec(compiled_, text, 0, nullptr, 0) != REG_NOMATCH;
}

void ZtStrMatcher::convertFileNamePattern() {
    if (pattern_.isNull())
        return;
    // The order matters: the dots escaped first are left alone by the later
    // steps, while the '.' that '*' and '?' bring stays a wildcard.
    static const char* const steps[][2] = {
        {".", "\\."}, {"+", "\\+"}, {"$", "\\$"}, {"^", "\\^"}, {"*", ".*"},
        {"?", "."},   {"(", "\\("}, {")", "\\)"}, {"|", "$|^"},
    };
    // *.dof|*.DOF ends up as ^.*\.dof$|^.*\.DOF$: the '|' step anchors the inner ends, the two
    // lines after the loop the outer ones.
    for (const auto& step : steps)
        pattern_.replaceAll(step[0], step[1]);
    pattern_.insert(0, "^");
    pattern_ += "$";
}

ZtStr& ZtEscapeRegexChars(ZtStr& text) {
    for (const char* c : {".", "+", "$", "^", "*", "?", "(", ")"}) {
        char escaped[3] = {'\\', *c, 0};
        text.replaceAll(c, escaped);
    }
    return text;
}
