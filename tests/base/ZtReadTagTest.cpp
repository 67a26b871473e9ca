#include "base/ZtReadTag.h"

#include "base/ZtErrorState.h"
#include "base/ZtStream.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Reads entries as the callers do (tag and value made null before each
// call) and describes them: "TAG:[value]" for a colon entry, "TAG{value}" for
// a block, then "END", or "ERROR <message> tag=<tag>" at the first failure.
std::string readAll(const std::string& text) {
    ZtGlobalErrorState.clear();
    std::istringstream in(text);
    std::string out;
    for (int guard = 0; guard < 100; ++guard) {
        ZtStr tag, value;
        bool colon = true;
        bool ok = ZtReadTag(in, tag, value, &colon);
        if (!out.empty())
            out += " ";
        if (!ok) {
            EXPECT_FALSE(colon);
            ZtErrorMessage* m = ZtGlobalErrorState.message();
            out += std::string("ERROR ") + (m ? m->text().chars() : "(none)") +
                   " tag=" + (tag.isNull() ? "(null)" : tag.chars());
            EXPECT_TRUE(m && !m->hasNext());
            ZtGlobalErrorState.clear();
            return out;
        }
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
        if (tag.isNull())
            return out + "END";
        out += std::string(tag.chars()) + (colon ? ":[" : "{") + value.chars() + (colon ? "]" : "}");
    }
    return out + " (no end)";
}

}  // namespace

TEST(ZtReadTag, Entries) {
    struct Case {
        const char* name;
        std::string input;
        std::string entries;
    };
    const Case cases[] = {
        {"only blank and comment lines", "# comment\n\n   \n\t# more\n", "END"},
        {"empty input", "", "END"},
        {"colon entries", "A: 1\n  B : two  words \n", "A:[1] B:[two  words] END"},
        {"the first colon splits", "FILE_NAME: /path/x:y\n", "FILE_NAME:[/path/x:y] END"},
        {"continuation keeps inner blanks", "V: a\\\n  b\nW: c\n", "V:[a\n  b] W:[c] END"},
        {"two continuations", "V: a\\\nb\\\nc\n", "V:[a\nb\nc] END"},
        {"blank after the backslash ends the value", "V: a\\ \nb: 2\n", "V:[a\\] b:[2] END"},
        {"continuation on the last line", "V: a\\", "V:[a] END"},
        {"continuation then end of input", "V: a\\\n", "V:[a] END"},
        {"continuation with a final line", "V: a\\\nb", "V:[a\nb] END"},
        {"colon entry without a final newline", "A: 1", "A:[1] END"},
        {"colon wins over a brace", "A: {\n", "A:[{] END"},
        {"empty tag and value", ":\n", ":[] END"},
        {"nested block",
         "BLOCK {\n  a 1\n  # c\n  SUB {\n    b 2\n  }\n}\nNEXT: x\n",
         "BLOCK{a 1\n\nSUB {\nb 2\n}\n} NEXT:[x] END"},
        {"closing line without a newline", "B {\n x\n}", "B{x\n} END"},
        {"empty block", "B {\n}\nC: 3\n", "B{} C:[3] END"},
        {"a brace that is not first on its line is text", "B {\n a } b\n}\n", "B{a } b\n} END"},
        {"a brace followed by text does not nest", "B {\n f(x) { y\n}\n", "B{f(x) { y\n} END"},
        {"a brace followed by a comment nests", "B {\n S { # c\n }\n}\n",
         "B{S { # c\n}\n} END"},
        {"comments after the braces", "B { # comment\n x\n} # done\n", "B{x\n} END"},
        {"backslash continues a block line as it is", "B {\n  a \\\n    } b\n}\n",
         "B{a \\\n    } b\n} END"},
        {"carriage returns dropped", "A: 1\r\nB {\r\n x\r\n}\r\n", "A:[1] B{x\n} END"},
        {"any byte is text", "B {\n \xff\x01\n}\n", "B{\xff\x01\n} END"},
        {"long lines are read whole", "B {\n" + std::string(300, 'x') + "\n}\nA:" +
                                          std::string(600, 'y') + "\n",
         "B{" + std::string(300, 'x') + "\n} A:[" + std::string(600, 'y') + "] END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAll(c.input), c.entries);
    }
}

// The continuation lines of a long value are joined whole and in order (they
// were once appended one by one, copying the value each time).
TEST(ZtReadTag, ValueContinuedOverManyLines) {
    std::string input = "V: first\\\n", value = "first";
    for (int i = 0; i < 5000; ++i) {
        input += "  line " + std::to_string(i) + "\\\n";
        value += "\n  line " + std::to_string(i);
    }
    input += "last\nW: 2\n";
    value += "\nlast";
    EXPECT_EQ(readAll(input), "V:[" + value + "] W:[2] END");
}

TEST(ZtReadTag, ErrorMessages) {
    struct Case {
        std::string input;
        std::string result;
    };
    const Case cases[] = {
        {"JUNK line\n", "ERROR No ':' or '{' following tag 'JUNK line'. tag=(null)"},
        {"A: 1\n  %n%s x\n", "A:[1] ERROR No ':' or '{' following tag '%n%s x'. tag=(null)"},
        {"B { x\n}\n", "ERROR Invalid characters trailing '{' for 'B'. tag=B"},
        {"B {}\n", "ERROR Invalid characters trailing '{' for 'B'. tag=B"},
        {"B {\n x\n} y\n", "ERROR Invalid character ('y') trailing '}' for 'B'. tag=B"},
        {"B {\n S {\n }; \n}\n", "ERROR Invalid character (';') trailing '}' for 'B'. tag=B"},
        {"B {\n x\n", "ERROR Hit end of file without reading '}' for tag B tag=B"},
        {"B {\n S {\n }\n", "ERROR Hit end of file without reading '}' for tag B tag=B"},
        {"B {\n x", "ERROR Hit end of file without reading '}' for tag B tag=B"},
        {"B {\n x \\", "ERROR Hit end of file without reading '}' for tag B tag=B"},
        {"B {\n x \\\n}", "ERROR Hit end of file without reading '}' for tag B tag=B"},
        {"B {\n # }", "ERROR Hit end of file without reading '}' for tag B tag=B"},
        {"100%s {\n", "ERROR Hit end of file without reading '}' for tag 100%s tag=100%s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(readAll(c.input), c.result);
    }
}

TEST(ZtReadTag, NullColonFormPointerAndUntouchedOutputsAtEnd) {
    std::istringstream in("A: 1\n");
    ZtStr tag, value;
    EXPECT_TRUE(ZtReadTag(in, tag, value, nullptr));
    EXPECT_STREQ(tag.chars(), "A");
    // At the end nothing is touched: a caller that forgets to reset the tag
    // sees the previous entry again.
    bool colon = true;
    EXPECT_TRUE(ZtReadTag(in, tag, value, &colon));
    EXPECT_STREQ(tag.chars(), "A");
    EXPECT_TRUE(colon);
}

// A block of several megabytes (its lines read in bulk from the stream's
// buffer) gives the same value from either kind of stream, and the entry
// after it is read as usual.
TEST(ZtReadTag, LargeBlockFromMemoryAndFromAStream) {
    std::string text = "POINTS {\n";
    std::string expected;
    for (int i = 0; i < 200000; ++i) {
        std::string line = std::to_string(i) + " " + std::to_string(i * 7) + " -1.5";
        text += "    " + line + "\n";
        expected += line + "\n";
        if (i == 100000) {
            text += "  # a comment\n  INNER {\n      x\n  }\n";
            expected += "\nINNER {\nx\n}\n";
        }
    }
    text += "}\nNEXT: 1\n";

    ZtISStream inMemory(text.c_str());
    std::istringstream inStream(text);
    for (std::istream* in : {static_cast<std::istream*>(&inMemory), static_cast<std::istream*>(&inStream)}) {
        ZtStr tag, value;
        ASSERT_TRUE(ZtReadTag(*in, tag, value, nullptr));
        EXPECT_EQ(tag, "POINTS");
        EXPECT_EQ(std::string(value.chars()), expected);
        ZtStr next, nextValue;
        ASSERT_TRUE(ZtReadTag(*in, next, nextValue, nullptr));
        EXPECT_EQ(next, "NEXT");
    }
}

// Inside a buffer scope the block buffer is reused: a shorter block after a
// longer one, and a block after a failed one, still read exactly.
TEST(ZtReadTag, BlocksReadWhileTheBufferIsKept) {
    std::string big(300000, 'x');
    std::string text = "A {\n" + big + "\n}\nB {\n  short\n}\nC {\n  open\n";
    ZtReadTagBufferScope scope;
    std::istringstream in(text);
    ZtStr tag, value;
    ASSERT_TRUE(ZtReadTag(in, tag, value, nullptr));
    EXPECT_EQ(value.length(), 300001);
    ASSERT_TRUE(ZtReadTag(in, tag, value, nullptr));
    EXPECT_EQ(value, "short\n");
    EXPECT_FALSE(ZtReadTag(in, tag, value, nullptr));
    ZtGlobalErrorState.clear();
    std::istringstream again("D {\n  d\n}\n");
    ASSERT_TRUE(ZtReadTag(again, tag, value, nullptr));
    EXPECT_EQ(value, "d\n");
}
