/*
 * Checks the parts of the string class that take text apart and lay it out: words, tokens, lines,
 * wrapping, indentation and numbers inside names. The difference between a null and an empty
 * string carries meaning throughout, with null standing for nothing left and empty for a piece
 * without characters. The show helper makes that difference visible, so tables can compare plain
 * std::string values. Inputs are sized around the chunks in which lines are read, and beyond the
 * int range, to reach the edge cases.
 */
#include "base/ZtStrText.h"

#include "base/ZtStream.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// "<null>" for a null string, so that tables can expect it.
std::string show(const ZtStr& s) {
    return s.isNull() ? "<null>" : std::string(s.chars(), static_cast<size_t>(s.length()));
}

// Collects lines until getLine gives a null string. Testing for null and not for length lets empty
// lines through without ending the loop.
std::vector<std::string> readLines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    ZtStr line;
    for (line.getLine(in); !line.isNull(); line.getLine(in)) {
        // This holds for a last line without a newline too: the end of the input may only show in
        // the next call, the one that returns null.
        EXPECT_TRUE(in.good());
        lines.push_back(show(line));
    }
    return lines;
}

}  // namespace

TEST(ZtStrText, ToBool) {
    struct Case {
        const char* text;
        bool ok, value;
    };
    // The words match in any mix of case but only as a whole: nothing is trimmed, "y" is not short
    // for yes, and "01" is not read as a number.
    const Case cases[] = {
        {"1", true, true},      {"0", true, false},    {"Yes", true, true},  {"on", true, true},
        {"TRUE", true, true},   {"tRuE", true, true},  {"FALSE", true, false}, {"off", true, false},
        {"No", true, false},    {"y", false, false},   {"2", false, false},  {" 1", false, false},
        {"1 ", false, false},   {"", false, false},    {"yess", false, false}, {"01", false, false},
    };
    for (const Case& c : cases) {
        // out starts as the opposite of the value in the table, so a successful call has to write
        // it and a failed one has to leave it alone.
        bool out = !c.value;
        const bool untouched = out;
        EXPECT_EQ(ZtStr(c.text).toBool(&out), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(out, c.ok ? c.value : untouched) << '"' << c.text << '"';
    }
    bool out = true;
    EXPECT_FALSE(ZtStr().toBool(&out));
}

TEST(ZtStrText, PopTokenConsumesOneDelimiter) {
    ZtStr s("a,,b");
    // Taking "a" uses up only the first comma, so the rest is ",b". The next call skips delimiters
    // in front of its token and still finds "b".
    EXPECT_EQ(show(s.popToken(" ,")), "a");
    EXPECT_EQ(show(s), ",b");
    EXPECT_EQ(show(s.popToken(" ,")), "b");
    // No delimiter followed "b", so the rest is null. In the next block a tab follows "34", so the
    // rest is empty first and null only after one more call.
    EXPECT_TRUE(s.isNull());
    EXPECT_EQ(show(s.popToken(" ,")), "<null>");

    ZtStr t("  12 34\t");
    EXPECT_EQ(show(t.popToken(" \t")), "12");
    EXPECT_EQ(show(t), "34\t");
    EXPECT_EQ(show(t.popToken(" \t")), "34");
    EXPECT_EQ(show(t), "");  // a delimiter followed the token
    EXPECT_EQ(show(t.popToken(" \t")), "<null>");
    EXPECT_TRUE(t.isNull());

    ZtStr blanks("   ");
    EXPECT_EQ(show(blanks.popToken(" ")), "<null>");
    EXPECT_TRUE(blanks.isNull());

    // The token owns its text: changing the source later leaves it alone.
    ZtStr src("alpha beta");
    ZtStr tok = src.popToken(" ");
    src.setChar(0, 'B');
    EXPECT_EQ(show(tok), "alpha");
    EXPECT_EQ(show(src), "Beta");
}

TEST(ZtStrText, FirstAndFindToken) {
    const ZtStr s(" ,key, value");
    EXPECT_EQ(show(s.firstToken(" ,")), "key");
    EXPECT_EQ(show(s), " ,key, value");
    EXPECT_EQ(show(ZtStr(" , ").firstToken(" ,")), "<null>");
    EXPECT_EQ(show(ZtStr().firstToken(" ,")), "<null>");
    const char *start, *end;
    // The two pointers lie inside the text of s: the key starts at index 2, and the end is one
    // past its last character, at 5.
    s.findToken(" ,", &start, &end);
    EXPECT_EQ(start, s.chars() + 2);
    EXPECT_EQ(end, s.chars() + 5);
    // The temporary string is gone after this statement, so only the null test of start is
    // meaningful and end is not looked at.
    ZtStr(",,").findToken(",", &start, &end);
    EXPECT_EQ(start, nullptr);
}

TEST(ZtStrText, PopLineAndSplitLines) {
    ZtStr s("one\ntwo\n");
    EXPECT_EQ(show(s.popLine()), "one");
    // A newline was taken after "two", so an empty last line remains. It is handed out once before
    // the string becomes null.
    EXPECT_EQ(show(s.popLine()), "two");
    EXPECT_EQ(show(s), "");
    EXPECT_EQ(show(s.popLine()), "");
    EXPECT_TRUE(s.isNull());
    EXPECT_EQ(show(s.popLine()), "<null>");

    ZtStr t("\nx");
    EXPECT_EQ(show(t.popLine()), "");
    EXPECT_EQ(show(t.popLine()), "x");
    EXPECT_TRUE(t.isNull());

    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    // There is one piece more than there are newlines, so the empty string gives one empty piece,
    // while a null string gives none.
    const Case cases[] = {
        {"a\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b", ""}},
        {"", {""}},
        {"\n\n", {"", "", ""}},
    };
    for (const Case& c : cases) {
        ZtDArray<ZtStr> lines = ZtSplitLines(c.text);
        std::vector<std::string> got;
        for (int i = 0; i < lines.count; ++i) got.push_back(show(lines.items[i]));
        EXPECT_EQ(got, c.pieces) << '"' << c.text << '"';
    }
    EXPECT_EQ(ZtSplitLines(ZtStr()).count, 0);
}

TEST(ZtStrText, GetLine) {
    const std::string longLine(600, 'x');
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A carriage return is dropped only in front of a newline, so "mid\rdle" keeps its own. A
    // final newline starts no further line, unlike in ZtSplitLines. With 255 characters before
    // "\r\n" the line end falls outside the first chunk and must still be recognised.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"", {}},
        {"last", {"last"}},
        {longLine + "\r\nnext\n", {longLine, "next"}},
        // Lines that exactly fill the 255-character chunks.
        {std::string(255, 'y') + "\r\nz\n", {std::string(255, 'y'), "z"}},
        {std::string(510, 'y') + "\nz", {std::string(510, 'y'), "z"}},
        {std::string(255, 'y'), {std::string(255, 'y')}},
        {"mid\rdle\n", {"mid\rdle"}},
        // Lines of many chunks, gathered whole.
        {std::string(100000, 'q') + "\r\n" + std::string(70000, 'r'),
         {std::string(100000, 'q'), std::string(70000, 'r')}},
    };
    // Only the first 20 characters go into the message, as some inputs are over 100000 long.
    for (const Case& c : cases) EXPECT_EQ(readLines(c.text), c.lines) << c.text.substr(0, 20);

    // An empty line gives the empty string also when the string was null.
    std::istringstream in("\n");
    ZtStr s;
    s.getLine(in);
    EXPECT_FALSE(s.isNull());
    EXPECT_EQ(s.length(), 0);
    s.getLine(in);
    EXPECT_TRUE(s.isNull());

    // Reading a section text again through an input string stream.
    ZtISStream is("k: v\n  # c\n");
    ZtStr line;
    line.getLine(is);
    EXPECT_EQ(show(line), "k: v");
    line.getLine(is);
    EXPECT_EQ(show(line), "  # c");
    line.getLine(is);
    EXPECT_TRUE(line.isNull());
}

TEST(ZtStrText, ReadWord) {
    std::istringstream in("  alpha\tbeta\n\n" + std::string(600, 'w') + " end");
    ZtStr w("old");
    in >> w;
    EXPECT_EQ(show(w), "alpha");
    EXPECT_EQ(in.peek(), '\t');  // the ending blank is put back
    // readWord does the same as the operator: it skips the tab put back before and stops at the
    // newline after "beta".
    w.readWord(in);
    EXPECT_EQ(show(w), "beta");
    in >> w;
    EXPECT_EQ(show(w), std::string(600, 'w'));
    in >> w;
    EXPECT_EQ(show(w), "end");
    std::istringstream longWord(" " + std::string(100000, 'v') + "\tafter");
    longWord >> w;
    EXPECT_EQ(show(w), std::string(100000, 'v'));
    longWord >> w;
    EXPECT_EQ(show(w), "after");
    // Clearing the flags makes sure that the failure seen below comes from the next read and is
    // not left over from reading "end".
    in.clear();
    EXPECT_TRUE(in.good());  // the end of input shows on the next read
    in >> w;
    EXPECT_TRUE(in.fail());
    // Running out of input empties the string, whereas a stream that had already failed before the
    // call leaves it as it was.
    EXPECT_EQ(show(w), "");

    // A failed stream leaves the string unchanged.
    std::istringstream bad("x");
    bad.setstate(std::ios_base::failbit);
    ZtStr kept("kept");
    bad >> kept;
    EXPECT_EQ(show(kept), "kept");
}

TEST(ZtStrText, WordWrap) {
    struct Case {
        const char* text;
        int width;
        const char* wrapped;
    };
    // A line break takes the place of one blank. "the quick" has 9 columns and " brown" would pass
    // 10, so the line ends there. A word longer than the width is kept whole on its own line.
    const Case cases[] = {
        {"the quick brown fox jumps", 10, "the quick\nbrown fox\njumps"},
        {"abcdefghijklmnopqrstuvwxy end", 10, "abcdefghijklmnopqrstuvwxy\nend"},
        {"para one\n\npara two", 20, "para one\n\npara two"},
        {"short", 80, "short"},
        {"", 10, ""},
        {"ends\n", 10, "ends\n"},
        // The break is the last blank seen: blanks before it stay on the line.
        {"a  b    c", 3, "a \nb  \nc"},
        {"\tab cd", 10, "\tab\ncd"},  // the tab counts as eight columns
        {"x\ty", 10, "x\ty"},
        {"one two", 3, "one\ntwo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(ZtStr::wordWrap(c.text, c.width, 8)), c.wrapped) << '"' << c.text << '"';
    EXPECT_EQ(show(ZtStr("a b c").wordWrap(1, 8)), "a\nb\nc");

    // Every line of a wrapped text fits the width unless it is one word.
    ZtStr message("An error occurred while reading the model file: the body with id 12 "
                  "refers to a parent 40 that does not exist in the hierarchy of bodies.");
    ZtDArray<ZtStr> lines = ZtSplitLines(message.wordWrap(30, 8));
    // Without this the loop below would also pass if nothing had been split into lines.
    EXPECT_GT(lines.count, 3);
    for (int i = 0; i < lines.count; ++i) EXPECT_LE(lines.items[i].length(), 30) << i;
}

TEST(ZtStrText, Dedent) {
    struct Case {
        const char* text;
        const char* result;
    };
    // The indentation shared by all lines goes and the rest stays: with 4, 6 and 4 blanks, the
    // middle line keeps 2. In the mixed case, taking the tab off leaves "  a" and " b", and taking
    // one blank off gives " a" and "b".
    const Case cases[] = {
        {"    a\n      b\n    c", "a\n  b\nc"},
        {"  a\n\n  b\n", "a\n\nb\n"},
        {"\n\n  a\n  b", "a\nb"},  // empty lines before the first text go
        {"a\n  b", "a\n  b"},
        {"\t\ta\n\t\t\tb", "a\n\tb"},
        // Mixed indentation: one pass counts one character (the tab), the
        // next pass the blanks that remain.
        {"\t  a\n\t b", " a\nb"},
        // A blank line counts as indentation and, once empty, is dropped
        // before the first text.
        {"  \n    x", "x"},
        {"", ""},
        {"\n", ""},
    };
    for (const Case& c : cases) {
        ZtStr s(c.text);
        EXPECT_EQ(show(s.dedent()), c.result) << '"' << c.text << '"';
    }
}

TEST(ZtStrText, NumbersInsideText) {
    int pos = -1;
    EXPECT_TRUE(ZtStr("body12").findFirstDigit(&pos));
    EXPECT_EQ(pos, 4);
    EXPECT_FALSE(ZtStr("body").findFirstDigit(&pos));

    int value = 0, end = 0;
    EXPECT_TRUE(ZtStr("42abc").parseLeadingInt(&value, &end));
    EXPECT_EQ(value, 42);
    // The end is the index just past the digits. A number outside the int range fails instead of
    // being cut to the limit.
    EXPECT_EQ(end, 2);
    EXPECT_FALSE(ZtStr("99999999999999999999x").parseLeadingInt(&value, &end));
    EXPECT_FALSE(ZtStr("5000000000").parseLeadingInt(&value, &end));

    struct Order {
        const char* a;
        const char* b;
        int sign;
    };
    // Runs of digits compare as numbers, so "file2" comes before "file10" although '1' sorts
    // before '2'. A result of 0 does not mean the same text: "file07" and "file7" are equal here.
    const Order orders[] = {
        {"file2", "file10", -1}, {"file10", "file2", 1}, {"file07", "file7", 0},
        {"file7", "file7", 0},   {"file", "file1", -1},  {"a1b2", "a1b10", -1},
        {"a1", "a1b", -1},       {"a1b", "a1", 1},       {"x10", "y2", -1},
        {"abc", "abd", -1},      {"a1", "ab1", -1},      {"img9.tif", "img10.tif", -1},
        // Digit runs beyond the int range fall back to byte order.
        {"n5000000000", "n6000000000", -1},
    };
    // Only the sign of the comparison is checked, so its size may change freely.
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const Order& o : orders)
        EXPECT_EQ(sign(ZtStrNaturalCompare(o.a, o.b)), o.sign) << o.a << " vs " << o.b;

    struct Suffix {
        const char* src;
        const char* next;
    };
    // A name without a number gets 2, as if it had been the first, and leading zeros are lost:
    // "007" becomes "8". A number too big for an int gives 2147483648, one past the largest int,
    // so the addition must not wrap round.
    const Suffix suffixes[] = {
        {"abc", "abc2"}, {"a9", "a10"}, {"file007", "file8"}, {"7", "8"}, {"", "2"},
        {"x99999999999", "x2147483648"},
    };
    for (const Suffix& s : suffixes) EXPECT_EQ(show(ZtIncrementSuffix(s.src)), s.next) << s.src;

    ZtStr prefix;
    int n = 0;
    // The string receives the part before the digits of the second argument. Without digits the
    // number is 1, which agrees with the 2 that ZtIncrementSuffix adds to such names.
    prefix.splitNumericSuffix(&n, "take12");
    EXPECT_EQ(show(prefix), "take");
    EXPECT_EQ(n, 12);
    prefix.splitNumericSuffix(&n, "none");
    EXPECT_EQ(show(prefix), "none");
    EXPECT_EQ(n, 1);

    EXPECT_EQ(ZtStr("/a/b//").countTrailingSlashes(), 2);
    EXPECT_EQ(ZtStr("/a/b").countTrailingSlashes(), 0);
    EXPECT_EQ(ZtStr("").countTrailingSlashes(), 0);
}
