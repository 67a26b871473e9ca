/*
 * Checks a matcher that takes either a file name pattern or a raw regular expression and tests
 * names against it. The second argument of setPattern chooses between the two, the third makes
 * matching ignore case. A file name pattern is first translated into an anchored expression, which
 * pattern() shows; a raw one is stored unchanged. Matching depends on the last setPattern call
 * having compiled, and fails for every name tried otherwise.
 */
#include "base/ZtStrMatcher.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MatchCase {
    const char* pattern;
    const char* name;
    bool matches;
};

}  // namespace

TEST(ZtStrMatcher, FileNamePatterns) {
    const MatchCase cases[] = {
        // wildcards; the whole name must match
        {"*.dof", "x.dof", true},
        {"*.dof", "x.dof.gz", false},
        {"*.dof", "x.DOF", false},
        {"*.dof", "xdof", false},
        {"*.dof", ".dof", true},
        {"a?c", "abc", true},
        {"a?c", "abbc", false},
        {"a?c", "ac", false},
        {"*", "", true},
        {"*", "anything at all", true},
        {"x", "xx", false},
        // alternatives
        {"*.mdl|*.mdl.gz", "m.mdl", true},
        {"*.mdl|*.mdl.gz", "m.mdl.gz", true},
        {"*.mdl|*.mdl.gz", "m.mdlx", false},
        {"*.mdl|*.mdl.gz", "x.gz", false},
        {"a|b", "ab", false},
        // bracket expressions and braces keep their meaning
        {"[ab]*.dof", "a1.dof", true},
        {"[ab]*.dof", "b.dof", true},
        {"[ab]*.dof", "c.dof", false},
        {"[0-9][0-9].dof", "12.dof", true},
        {"[0-9][0-9].dof", "1a.dof", false},
        {"[!a].txt", "!.txt", true},
        {"a{2}.txt", "aa.txt", true},
        {"a{2}.txt", "a{2}.txt", false},
        // characters that stand for themselves
        {"(1).dof", "(1).dof", true},
        {"(1).dof", "1.dof", false},
        {"a+b.txt", "a+b.txt", true},
        {"a+b.txt", "aab.txt", false},
        {"$HOME", "$HOME", true},
        {"^x", "^x", true},
        {"a.c", "abc", false},
        {"a.c", "a.c", true},
    };
    for (const MatchCase& c : cases) {
        ZtStrMatcher m;
        m.setPattern(c.pattern, true, false);
        // A pattern that does not compile matches nothing, so without this check the rows
        // expecting false would pass for the wrong reason.
        ASSERT_TRUE(m.isCompiled()) << c.pattern;
        EXPECT_EQ(m.match(c.name), c.matches) << c.pattern << " on " << c.name;
    }
}

TEST(ZtStrMatcher, Translation) {
    ZtStrMatcher m;
    // Each alternative gets its own ^ and $, because | binds weakest in an expression: a single
    // pair around the whole would anchor only the start of the first alternative and the end of
    // the last.
    m.setPattern("*.dof|*.DOF", true, false);
    EXPECT_STREQ(m.pattern().chars(), "^.*\\.dof$|^.*\\.DOF$");
    m.setPattern("a?(b)+$^", true, false);
    EXPECT_STREQ(m.pattern().chars(), "^a.\\(b\\)\\+\\$\\^$");
    // A raw expression is stored as given.
    m.setPattern("d.f$", false, false);
    EXPECT_STREQ(m.pattern().chars(), "d.f$");
}

TEST(ZtStrMatcher, RawExpressionsAndCase) {
    const MatchCase raw[] = {
        {"dof$", "x.dof", true},  // a raw expression may match inside
        {"^a", "cab", false},
        {"o+", "foo", true},
        {"^(ab)+$", "abab", true},
    };
    for (const MatchCase& c : raw) {
        ZtStrMatcher m;
        m.setPattern(c.pattern, false, false);
        EXPECT_EQ(m.match(c.name), c.matches) << c.pattern << " on " << c.name;
    }
    ZtStrMatcher m;
    m.setPattern("*.dof", true, true);
    EXPECT_TRUE(m.match("X.DOF"));
    // The same matcher is set again, so the case flag of the call before must not linger.
    m.setPattern("*.dof", true, false);
    EXPECT_FALSE(m.match("X.DOF"));
}

TEST(ZtStrMatcher, InvalidPatternsMatchNothing) {
    for (const char* bad : {"[ab", "*.[", "a{1", "[z-a]"}) {
        ZtStrMatcher m;
        // Starts from a pattern that matches any name, even the empty one, so that the empty name
        // below would still match if the failed call had kept the old expression.
        m.setPattern("*", true, false);
        ASSERT_TRUE(m.isCompiled());
        m.setPattern(bad, true, false);   // the earlier expression is gone too
        EXPECT_FALSE(m.isCompiled()) << bad;
        EXPECT_FALSE(m.match("[ab")) << bad;
        EXPECT_FALSE(m.match("")) << bad;
    }
    ZtStrMatcher fresh;
    EXPECT_FALSE(fresh.isCompiled());
    EXPECT_TRUE(fresh.pattern().isNull());
    EXPECT_FALSE(fresh.match("x"));
    fresh.setPattern(nullptr, true, false);
    EXPECT_FALSE(fresh.match("x"));
    fresh.setPattern("*", true, false);
    // A null name is not taken as an empty one, which "*" would match.
    EXPECT_FALSE(fresh.match(nullptr));
}

TEST(ZtStrMatcher, EscapeRegexChars) {
    ZtStr s("a.b+c$d^e*f?g(h)i[j]\\k");
    EXPECT_STREQ(ZtEscapeRegexChars(s).chars(), "a\\.b\\+c\\$d\\^e\\*f\\?g\\(h\\)i[j]\\k");
    // A literal name made into an expression matches itself only.
    ZtStr name("img(2).v1+.tif");
    // The anchors are needed because a raw expression may match inside a name.
    ZtStr expr = "^" + ZtEscapeRegexChars(name) + "$";
    ZtStrMatcher m;
    m.setPattern(expr.chars(), false, false);
    EXPECT_TRUE(m.match("img(2).v1+.tif"));
    // Unescaped, the expression would match this name: (2) is a group matching 2, the dot takes
    // the x, and 1+ takes 11.
    EXPECT_FALSE(m.match("img2xv11.tif"));
    ZtStr empty("");
    EXPECT_STREQ(ZtEscapeRegexChars(empty).chars(), "");
}
