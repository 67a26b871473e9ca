#include "base/ZtReadTag.h"

#include "base/ZtErrorState.h"
#include "base/ZtStream.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Reads entries as the callers do (tag and value made null before each
// call) and describes them: "TAG:[value]" for a colon entry, "TAG{value}" for
// a block, then "END", or "ERROR <message> tag=<tag>" at the first failure,
// with " line=<n>" when the reader tells the line of a fault past the tag's.
// The text is read as a file hands it out, a few bytes at a time; a stream
// that counts no lines must read it the same, without the line.
//
// With inPlace, the text is read from memory and every block may be taken
// where it stands; such a block is described by its lines without the
// blanks and tabs that start them (with blankRunsAsOne a run of empty lines
// as one), which must
// be the value the copying reader gives, and *inPlace counts them. With
// blankRunsAsOne a run of blank and comment lines in a block is one empty
// line of its value.
std::string readAllFrom(std::istream& in, int* inPlace, bool blankRunsAsOne);

std::string readAll(const std::string& text, int* inPlace = nullptr, bool blankRunsAsOne = false) {
    if (inPlace) {
        ZtISStream inMemory(text.data(), text.size());
        return readAllFrom(inMemory, inPlace, blankRunsAsOne);
    }
    ZtTextStream asFile(text);
    const std::string read = readAllFrom(asFile, nullptr, blankRunsAsOne);
    std::istringstream plain(text);
    const size_t line = read.rfind(" line=");
    EXPECT_EQ(readAllFrom(plain, nullptr, blankRunsAsOne),
              line == std::string::npos ? read : read.substr(0, line));
    return read;
}

std::string readAllFrom(std::istream& in, int* inPlace, bool blankRunsAsOne) {
    ZtGlobalErrorState.clear();
    std::string out;
    for (int guard = 0; guard < 100; ++guard) {
        ZtStr tag, value;
        bool colon = true;
        std::string_view block;
        ZtReadTagOptions options;
        if (inPlace) {
            options.inPlace = [](const ZtStr&) { return true; };
            options.block = &block;
        }
        options.blankRunsAsOne = blankRunsAsOne;
        int64_t faultLine = -1;
        options.faultLine = &faultLine;
        bool ok = ZtReadTag(in, tag, value, &colon, options);
        EXPECT_TRUE(ok ? faultLine == 0 : faultLine >= 0) << faultLine;
        if (block.data()) {
            EXPECT_TRUE(value.isNull());
            ++*inPlace;
            std::string lines;
            for (size_t pos = 0; pos < block.size();) {
                size_t eol = block.find('\n', pos);
                pos = block.find_first_not_of(" \t", pos);
                const bool empty = pos == eol;
                const bool afterEmpty =
                    lines == "\n" ||
                    (lines.size() >= 2 && lines.compare(lines.size() - 2, 2, "\n\n") == 0);
                if (!(blankRunsAsOne && empty && afterEmpty))
                    lines.append(block.substr(pos, eol + 1 - pos));
                pos = eol + 1;
            }
            value = ZtStr(lines.c_str());
        }
        if (!out.empty())
            out += " ";
        if (!ok) {
            EXPECT_FALSE(colon);
            ZtErrorMessage* m = ZtGlobalErrorState.message();
            out += std::string("ERROR ") + (m ? m->text().chars() : "(none)") +
                   " tag=" + (tag.isNull() ? "(null)" : tag.chars());
            if (faultLine > 0)
                out += " line=" + std::to_string(faultLine);
            EXPECT_TRUE(m && !m->hasNext());
            ZtGlobalErrorState.clear();
            return out;
        }
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
        if (tag.isNull())
            return out + (in.eof() ? "END" : "END (no eof)");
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
        int inPlace = 0;
        EXPECT_EQ(readAll(c.input, &inPlace), c.entries);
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

// Blank lines are passed in bulk however many there are; inside a block
// each still gives an empty line of its value (the directory history counts
// them), and for readers that ask, a run of blank and comment lines gives
// one, so that it costs the value nothing. Neither changes what a reader
// that skips empty lines reads.
TEST(ZtReadTag, RunsOfBlankLines) {
    struct Case {
        const char* name;
        std::string input;
        std::string entries, asOne;
    };
    const std::string manyBlanks(100000, '\n');
    const Case cases[] = {
        {"blank lines in a block", "B {\n x\n\n  \n\t\n y\n}\n", "B{x\n\n\n\ny\n} END",
         "B{x\n\ny\n} END"},
        {"blank and comment lines mixed", "B {\n\n # a\n\n# b\n x\n}\n", "B{\n\n\n\nx\n} END",
         "B{\nx\n} END"},
        {"carriage returns of blank lines", "B {\r\n x\r\n\r\n\r\n y\r\n}\r\n", "B{x\n\n\ny\n} END",
         "B{x\n\ny\n} END"},
        {"a continuation ended by a blank line", "B {\n V: a\\\n\n\n W: b\n}\n",
         "B{V: a\\\n\n\nW: b\n} END", "B{V: a\\\n\nW: b\n} END"},
        {"a long run", "A: 1\n" + manyBlanks + "B {\n x" + manyBlanks + " y\n}\n" + manyBlanks,
         "A:[1] B{x\n" + std::string(99999, '\n') + "y\n} END", "A:[1] B{x\n\ny\n} END"},
        {"blanks and form feeds before a tag", " \t\f\v\r\n  A: 1\n", "A:[1] END", "A:[1] END"},
        {"a form feed starting a block line stays text", "B {\n\f}\n}\n", "B{\f}\n} END",
         "B{\f}\n} END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAll(c.input), c.entries);
        EXPECT_EQ(readAll(c.input, nullptr, true), c.asOne);
        int inPlace = 0;
        EXPECT_EQ(readAll(c.input, &inPlace), c.entries);
        EXPECT_EQ(readAll(c.input, &inPlace, true), c.asOne);
    }
}

// A block whose runs of blank and comment lines became one empty line
// still tells the line of the input each place of its value came from:
// every line "xN" of the blocks stands on line N.
TEST(ZtReadTag, TheLinesOfABlockWhoseBlankRunsBecameOne) {
    const std::string text =
        "B {\n\n\n x4\n x5\n\n # c\n\t\n x9\n#\n x11 \\\nx12\n\n\n S {\n\n  x17\n }\n x19\n\n}\n"
        "B {\n x23\n}\n";
    ZtTextStream in(text, 5);
    ZtBlockLines lines;
    int found = 0;
    for (int64_t tagLine : {1, 22}) {
        ZtStr tag, value;
        ZtReadTagOptions options;
        options.blankRunsAsOne = true;
        options.blockLines = &lines;
        ASSERT_TRUE(ZtReadTag(in, tag, value, nullptr, options));
        const std::string_view v(value.chars(), static_cast<size_t>(value.length()));
        for (size_t at = v.find('x'); at != std::string_view::npos; at = v.find('x', at + 1)) {
            EXPECT_EQ(
                std::to_string(tagLine + 1 + lines.lineOf(v, at)),
                std::string(v.substr(at + 1, v.find_first_not_of("0123456789", at + 1) - at - 1)))
                << v;
            ++found;
        }
    }
    EXPECT_EQ(found, 8);
}

// A line, or a value joined from continuation lines, longer than any file
// holds is refused with the line's start: the reader never gathers more of
// it than the bound.
TEST(ZtReadTag, LinesLongerThanTheBoundAreRefused) {
    const std::string huge(ZtMaxTextLine + 10, 'x');
    std::string joined;
    for (int i = 0; i < 70; ++i)
        joined += std::string(65536, 'j') + "\\\n";
    const std::string start = std::string(40, 'x');
    struct Case {
        const char* name;
        std::string input, result;
    };
    const Case cases[] = {
        {"a comment line", "COMMENT: " + huge + "\n",
         "ERROR Line longer than 4194304 characters: \"COMMENT: " + std::string(31, 'x') +
             "...\". tag=(null)"},
        {"a tag line without its end", "A: 1\n" + huge,
         "A:[1] ERROR Line longer than 4194304 characters: \"" + start + "...\". tag=(null)"},
        {"continuation lines", "V: " + joined + "end\n",
         "ERROR Line longer than 4194304 characters: \" " + std::string(39, 'j') +
             "...\". tag=V line=64"},
        {"continuation lines in a block", "B {\n  V: " + joined + "end\n}\n",
         "ERROR Line longer than 4194304 characters: \"V: " + std::string(37, 'j') +
             "...\". tag=B line=65"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAll(c.input), c.result);
        int inPlace = 0;
        EXPECT_EQ(readAll(c.input, &inPlace), c.result);
    }
    // A line of a block: the copying reader refuses it; a block in memory
    // that holds it is handed over whole, its reader meets the line.
    const std::string inBlock = "B {\n  NAME: " + huge + "\n}\n";
    EXPECT_EQ(readAll(inBlock), "ERROR Line longer than 4194304 characters: \"NAME: " +
                                    std::string(34, 'x') + "...\". tag=B line=2");
    int inPlace = 0;
    EXPECT_EQ(readAll(inBlock, &inPlace), "B{NAME: " + huge + "\n} END");
    // A line just at the bound is read.
    const std::string atBound(ZtMaxTextLine - 3, 'y');
    EXPECT_EQ(readAll("A: " + atBound + "\n"), "A:[" + atBound + "] END");
}

// The line an entry's tag stands on, for the readers' messages, from a
// text in memory and from a stream alike.
TEST(ZtReadTag, TheLineOfEachEntry) {
    const std::string text = "# comment\n\nA: 1\nB {\n  x\n\n  y\n}\n\n\n  C: 2\\\n3\nD: 4";
    const int64_t lines[] = {3, 4, 11, 13};
    ZtISStream in(text.data(), text.size());
    std::vector<ZtStreamPlace> places;
    for (int64_t expected : lines) {
        ZtStr tag, value;
        bool colon = false;
        std::string_view block;
        ZtStreamPlace place;
        ZtReadTagOptions options;
        options.inPlace = [](const ZtStr&) { return true; };
        options.block = &block;
        options.entryPlace = &place;
        ASSERT_TRUE(ZtReadTag(in, tag, value, &colon, options));
        places.push_back(place);
        EXPECT_EQ(place.line(), expected) << tag.chars();
    }
    // Places noted in a text in memory are counted when asked, in any
    // order, while the text is read on.
    for (size_t i = places.size(); i-- > 0;)
        EXPECT_EQ(places[i].line(), lines[i]);
    // A stream that counts lines as it loads them tells the line at once.
    ZtTextStream loaded(text, 5);
    for (int64_t expected : lines) {
        ZtStr tag, value;
        ZtStreamPlace place;
        ZtReadTagOptions options;
        options.entryPlace = &place;
        ASSERT_TRUE(ZtReadTag(loaded, tag, value, nullptr, options));
        EXPECT_EQ(place.line(), expected) << tag.chars();
    }
    std::istringstream other(text);
    ZtStr tag, value;
    ZtStreamPlace place;
    ZtReadTagOptions options;
    options.entryPlace = &place;
    ASSERT_TRUE(ZtReadTag(other, tag, value, nullptr, options));
    EXPECT_EQ(place.line(), 0) << "a stream that counts no lines";
    EXPECT_EQ(ZtStreamPlace().line(), 0) << "nothing noted";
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
        // A refused line of a block is named, past blank and comment lines,
        // with any line end, and as the input's last line.
        {"B {\n x\n} y\n", "ERROR Invalid character ('y') trailing '}' for 'B'. tag=B line=3"},
        {"B {\n S {\n }; \n}\n",
         "ERROR Invalid character (';') trailing '}' for 'B'. tag=B line=3"},
        {"\n# c\nA: 1\nB {\n\n # c\n\n S {\n  x\n }x\n}\n",
         "A:[1] ERROR Invalid character ('x') trailing '}' for 'B'. tag=B line=10"},
        {"B {\r\n x\r\n S {\r\n }x\r\n}\r\n",
         "ERROR Invalid character ('x') trailing '}' for 'B'. tag=B line=4"},
        {"B {\n x\n}y", "ERROR Invalid character ('y') trailing '}' for 'B'. tag=B line=3"},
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
        int inPlace = 0;
        EXPECT_EQ(readAll(c.input, &inPlace), c.result);
    }
}

// A block read from memory is taken where it stands only when its lines
// differ from its value by their leading blanks alone; every other block
// is copied. Either way the entries read are those of the copying reader.
TEST(ZtReadTag, BlocksTakenInPlaceReadAsCopiedOnes) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string input;
        int inPlace;  // blocks taken in place
    };
    const Case cases[] = {
        {"indented lines", "B {\n  1 2 3\n\t4 5 6\n}\nC: 1\n", 1},
        {"blank lines and trailing blanks", "B {\n\n   \n x  \n}\n", 1},
        {"nested blocks", "B {\n  S {\n    T {\n      x\n    }\n  }\n}\n", 1},
        {"a brace followed by a comment nests", "B {\n S { # c\n  y\n }\n}\n", 1},
        {"a brace followed by text does not nest", "B {\n f(x) { y\n}\n", 1},
        {"a brace inside a line is text", "B {\n a } b\n}\n", 1},
        {"comment after the closing brace", "B {\n x\n}  # done\nC: 2\n", 1},
        {"closing line without a newline", "B {\n x\n}", 1},
        {"empty block", "B {\n}\n", 1},
        {"two blocks", "A {\n 1\n}\nB {\n 2\n}\n", 2},
        {"comment line: copied", "B {\n x\n # c\n}\n", 0},
        {"comment line in a nested block: copied", "B {\n S {\n  # c\n }\n x\n}\n", 0},
        {"carriage return: copied", "B {\n x\r\n}\n", 0},
        {"two carriage returns: copied", "B {\n x\r\r\n}\n", 0},
        {"continued line: copied", "B {\n a \\\n   b\n}\n", 0},
        {"text after an inner brace: copied", "B {\n S {\n }  \n}\n", 0},
        {"zero byte: copied", "B {\n a\0b\n}\nC: 1\n"s, 0},
        {"zero byte after the block", "B {\n a\n}\nC: \0\n"s, 1},
        {"error after the closing brace", "B {\n x\n} y\n", 0},
        {"no closing brace", "B {\n x\n", 0},
        {"no newline before the end", "B {\n x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int inPlace = 0;
        EXPECT_EQ(readAll(c.input, &inPlace), readAll(c.input));
        EXPECT_EQ(inPlace, c.inPlace);
    }
}

namespace {

// Reads a text and every block inside it, depth first: "TAG:[value]" for a
// colon entry, "TAG{...}" for a block with its own entries inside, or
// "ERROR" at a failure. In place: from memory, every block taken where it
// stands where it can be (its inner entries read from there too).
std::string readTree(std::istream& in, bool inPlace) {
    std::string out;
    for (int guard = 0; guard < 100; ++guard) {
        ZtStr tag, value;
        bool colon = false;
        std::string_view block;
        if (!ZtReadTag(
                in, tag, value, &colon, [](const ZtStr&) { return true; },
                inPlace ? &block : nullptr)) {
            ZtGlobalErrorState.clear();
            return out + "ERROR";
        }
        if (tag.isNull())
            return out;
        if (colon) {
            out += std::string(tag.chars()) + ":[" + value.chars() + "] ";
            continue;
        }
        std::string inner;
        if (block.data()) {
            ZtISStream blockIn(block.data(), block.size());
            inner = readTree(blockIn, true);
        } else {
            std::string copy(value.chars());
            ZtISStream valueIn(copy.data(), copy.size());
            std::istringstream copyIn(copy);
            inner = inPlace ? readTree(valueIn, true) : readTree(copyIn, false);
        }
        out += std::string(tag.chars()) + "{" + inner + "} ";
    }
    return out + "(no end)";
}

std::string readTreeInPlace(std::string_view text) {
    ZtISStream in(text.data(), text.size());
    ZtReadTagBufferScope scope(in);
    return readTree(in, true);
}

std::string readTreeCopying(const std::string& text) {
    std::istringstream in(text);
    return readTree(in, false);
}

}  // namespace

// The search for the end of a block passes over its lines several bytes at
// a time: a line that keeps a block from being taken in place, or that
// nests or closes one, must be found wherever it falls among those bytes.
TEST(ZtReadTag, LinesThatMatterAreFoundAtEveryPlace) {
    using namespace std::string_literals;
    struct Case {
        std::string line;
        int inPlace;  // the block is taken where it stands
    };
    const Case cases[] = {
        {"# comment", 0},       {"x\r", 0},      {"a \\\n b", 0}, {"a\0b"s, 0}, {"S {\n y\n }", 1},
        {"S { # c\n y\n }", 1}, {"f(x) { y", 1}, {"a } b", 1},    {"}", 1},
    };
    for (const Case& c : cases)
        for (int before = 0; before <= 140; ++before)
            for (int indent : {0, 3, 17}) {
                // Lines of numbers before and after, so that the line starts
                // at every place relative to the bytes taken at once.
                const std::string text = "B {\n" + std::string(static_cast<size_t>(before), '1') +
                                         "\n" + std::string(static_cast<size_t>(indent), ' ') +
                                         c.line + "\n 2 3 4 5 6 7 8 9 10 11 12 13 14\n}\nC: 1\n";
                SCOPED_TRACE(text);
                int inPlace = 0;
                EXPECT_EQ(readAll(text, &inPlace), readAll(text));
                EXPECT_EQ(inPlace, c.inPlace);
            }
}

// Every byte value, at every place of the 64 bytes the search passes over
// at once, is either passed over as text or found: a block in memory reads
// as the copied one, and a byte that is no block mark leaves it in place.
TEST(ZtReadTag, EveryByteValueAtEveryPlaceOfALine) {
    const std::string marks("{}#\r\\\0", 6);
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        if (byte == '\n')
            continue;
        for (int before = 0; before < 70; ++before) {
            std::string text = "B {\n" + std::string(static_cast<size_t>(before), '1');
            text += byte;
            text +=
                " 2 3\n 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26\n}\nC: 1\n";
            SCOPED_TRACE(testing::Message() << "byte " << value << " after " << before);
            int inPlace = 0;
            ASSERT_EQ(readAll(text, &inPlace), readAll(text));
            if (marks.find(byte) == std::string::npos) {
                ASSERT_EQ(inPlace, 1);
            }
        }
    }
}

// Inside a scope opened for a text in memory, the blocks inside a block
// taken in place are found from the lines the search for the outer block
// noted: every level must read as the copying reader reads it.
TEST(ZtReadTag, BlocksInsideABlockTakenInPlaceReadAsCopiedOnes) {
    const char* const cases[] = {
        "A {\n  B {\n    C {\n      1 2\n    }\n    D: 3\n  }\n  E {\n  }\n}\nF {\n  G {\n x\n }\n}\n",
        "A {\n  B {\n    # note\n    1\n  }\n  C {\n    2\n  }\n}\n",
        "A {\n  B { # open\n    f(x) { y\n    a } b\n  }\n  C {\n  } # shut\n}\n",
        "A {\n  B {\n    1\n  } junk\n}\n",
        "A {\n  B {\n    C {\n    1\n  }\n}\n",
        "A {\n  B {\n\n  \t\n    x \\\n    y\n  }\n}\nA {\n B {\n  2\n }\n}\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(readTreeInPlace(text), readTreeCopying(text));
    }
}

// What a scope noted about its text goes with it: another text later at the
// same place, here the inside of a block where the first text had one,
// reads as itself.
TEST(ZtReadTag, NotedLinesDoNotOutliveTheirScope) {
    const std::string first = "A {\nB {\n 1111\n 2\n }\nD: 3\n}\n";
    const std::string second = "A {\nB {\n C { \n 2\n }\nD: 3\n}\n";
    ASSERT_EQ(first.size(), second.size());
    std::string buffer = first;
    EXPECT_EQ(readTreeInPlace(buffer), readTreeCopying(first));
    buffer.replace(0, buffer.size(), second);
    const std::string_view inside = std::string_view(buffer).substr(4, buffer.size() - 6);
    EXPECT_EQ(readTreeInPlace(inside), readTreeCopying(std::string(inside)));
}

// A block the caller does not accept, and any block of a stream that is not
// in memory, is copied.
TEST(ZtReadTag, OnlyAcceptedBlocksOfMemoryStreamsAreTakenInPlace) {
    const std::string text = "A {\n 1\n}\nB {\n 2\n}\n";
    auto onlyB = [](const ZtStr& tag) { return tag == "B"; };
    ZtISStream inMemory(text.c_str());
    ZtTextStream copying(text);
    for (std::istream* in :
         {static_cast<std::istream*>(&inMemory), static_cast<std::istream*>(&copying)}) {
        ZtStr tag, value;
        std::string_view block("stale");
        ASSERT_TRUE(ZtReadTag(*in, tag, value, nullptr, onlyB, &block));
        EXPECT_EQ(tag, "A");
        EXPECT_EQ(value, "1\n");
        EXPECT_EQ(block.data(), nullptr);
        tag = value = nullptr;
        ASSERT_TRUE(ZtReadTag(*in, tag, value, nullptr, onlyB, &block));
        EXPECT_EQ(tag, "B");
        if (in == &inMemory) {
            EXPECT_EQ(block, " 2\n");
            EXPECT_TRUE(value.isNull());
        } else {
            EXPECT_EQ(block.data(), nullptr);
            EXPECT_EQ(value, "2\n");
        }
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
