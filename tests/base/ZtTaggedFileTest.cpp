/*
 * Checks two helpers for writing tagged text against the code that reads it. Quoted strings go
 * back through parseQuoted, and ZtFitsInBlock's verdict on a line is held against a real ZtReadTag
 * pass over a small block. A change to either side alone therefore shows up as a disagreement.
 */
#include "base/ZtTaggedFile.h"

#include "base/ZtErrorState.h"
#include "base/ZtReadTag.h"
#include "base/ZtStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the reader makes of line as the only line of a block, followed by
// another entry: the block's text and the tag after it, or "<error>".
std::string readBack(const std::string& line) {
    std::string file = "BLOCK {\n" + line + "\n}\nNEXT: 1\n";
    ZtISStream in(file.c_str());
    ZtStr tag, value;
    bool colon = false;
    if (!ZtReadTag(in, tag, value, &colon) || tag != "BLOCK") {
        // The error state is global, so a failed case would otherwise carry its error into the
        // next one.
        ZtGlobalErrorState.clear();
        return "<error>";
    }
    std::string text = value.chars();
    // Emptied so that the isNull check speaks of the second read, not of the BLOCK left by the
    // first.
    tag = ZtStr();
    if (!ZtReadTag(in, tag, value, &colon) || tag.isNull()) {
        ZtGlobalErrorState.clear();
        return "<error>";
    }
    return text + "|" + tag.chars();
}

std::string withoutIndent(const std::string& s) {
    size_t i = s.find_first_not_of(" \t");
    return i == std::string::npos ? "" : s.substr(i);
}

}  // namespace

TEST(ZtTaggedFile, QuotedTextReadsBack) {
    for (const char* text : {"plain", "say \"hi\"", "back\\slash", "end\\", "\\\"", "\"", "\\\\\"x",
                             "", "\\\\", "a\\\"b\\\\c\"", "tab\there"}) {
        ZtStr quoted = ZtQuoted(text);
        ZtStr back;
        ASSERT_TRUE(quoted.parseQuoted(&back)) << quoted.chars();
        EXPECT_STREQ(back.chars(), text) << quoted.chars();
        EXPECT_EQ(quoted.length(), 0) << "nothing left after the closing quote";
    }
    // The round trip would also pass with another escape shared by both sides, so this pins the
    // written form: a backslash before each quote and backslash.
    EXPECT_STREQ(ZtQuoted("a\"b\\c").chars(), "\"a\\\"b\\\\c\"");
}

TEST(ZtTaggedFile, FitsInBlockAgreesWithTheReader) {
    struct Case {
        const char* line;
        bool fits;
    } cases[] = {
        {"    /home/u/data", true},
        {"  \"name\"", true},
        {"    /a/{b}", true},
        {"    /a/{ x", true},
        {"  \"open{\"", true},
        {"    C:\\dir\\x", true},
        {"    ", true},
        {"", true},
        {"    }", false},
        {"  }x", false},
        {"    # not a dir", false},
        {"    /a/b {", false},
        {"    /a/b{   ", false},
        {"    /a/b { # comment", false},
        {"  \"x{ #\"", false},
        {"    /a/b\\", false},
        {"    two\nlines", false},
        {"    cr\r", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZtFitsInBlock(c.line), c.fits) << c.line;
        std::string line = c.line;
        // Tested apart from the read-back, because a text with a line break could come back whole
        // and still not be one line.
        bool oneLine = line.find_first_of("\r\n") == std::string::npos;
        bool readAsItself = readBack(line) == withoutIndent(line) + "\n|NEXT";
        EXPECT_EQ(oneLine && readAsItself, c.fits) << c.line;
    }
}
