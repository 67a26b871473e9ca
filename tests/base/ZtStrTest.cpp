/*
 * Checks a string class whose copies share one reference-counted text block and whose start can
 * move forward inside that block. The tests look at the text through bytesOf and chars(), and at
 * the storage behind it through rep(), offset() and refs(), so lost sharing or a needless new
 * buffer fails even where the text is still right. Larger groups of cases sit in tables that pair
 * an edit or a ready result with the expected text. The collation tests go through runInChild,
 * because they change the locale and the environment of the whole process.
 */
#include "base/ZtStr.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

using vtest::bytesOf;

using vtest::refs;

}  // namespace

// Null is a state of its own: a null string equals another null string or a null pointer, and
// nothing else. Both operand orders are tried, since a C string on the left uses a different
// operator.
TEST(ZtStr, NullDiffersFromEmpty) {
    ZtStr null1, null2, empty(""), fromNullPtr(static_cast<const char*>(nullptr));
    EXPECT_TRUE(null1.isNull());
    EXPECT_TRUE(fromNullPtr.isNull());
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(empty.length(), 0);

    EXPECT_TRUE(null1 == null2);
    EXPECT_FALSE(null1 == empty);
    EXPECT_FALSE(empty == null1);
    EXPECT_TRUE(null1 != empty);
    EXPECT_FALSE(null1 == "");
    EXPECT_FALSE("" == null1);
    EXPECT_TRUE(null1 == static_cast<const char*>(nullptr));
    EXPECT_FALSE(empty == static_cast<const char*>(nullptr));
    EXPECT_TRUE(empty == "");

    // Assigning a null pointer makes a filled string null rather than empty, and copying a null
    // string keeps it null.
    ZtStr s("abc");
    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.isNull());
    ZtStr copyOfNull(null1);
    EXPECT_TRUE(copyOfNull.isNull());
    // Reading a null string is harmless even though callers test first.
    EXPECT_STREQ(null1.chars(), "");
}

TEST(ZtStr, CopiesShareUntilOneChanges) {
    ZtStr a("hello");
    {
        ZtStr b(a);
        ZtStr c;
        c = b;
        // Three strings, a, b and c, now hold one block, so its count is 3.
        EXPECT_EQ(a.rep(), b.rep());
        EXPECT_EQ(refs(a), 3);
        // Writing through c gives it a block of its own with a count of 1, which leaves a and b on
        // the old one with a count of 2.
        c.toUpper();
        EXPECT_EQ(bytesOf(c), "HELLO");
        EXPECT_EQ(bytesOf(a), "hello");
        EXPECT_EQ(refs(a), 2);
        EXPECT_EQ(refs(c), 1);
        // The count is 1 here, so an assignment that let go of the old block before taking the new
        // one would free the very text it is about to keep.
        c = *&c;  // self-assignment keeps the string
        EXPECT_EQ(bytesOf(c), "HELLO");
        EXPECT_EQ(refs(c), 1);
    }
    // The end of the scope destroyed b and c, and b gave back its share of the block.
    EXPECT_EQ(refs(a), 1);

    // Every in-place writer un-shares; the source keeps its text.
    struct Case {
        const char* name;
        // A lambda without captures converts to a plain function pointer, so the table needs no
        // std::function.
        void (*edit)(ZtStr&);
        const char* result;
    };
    // The toLower row expects a new block although "hello" has no letter to change. The
    // stripTrailing row first turns "hello" into "hell ", so that there is a blank to strip.
    const Case cases[] = {
        {"setChar", [](ZtStr& s) { s.setChar(0, 'J'); }, "Jello"},
        {"toLower", [](ZtStr& s) { s.toLower(); }, "hello"},
        {"insert", [](ZtStr& s) { s.insert(1, "XY"); }, "hXYello"},
        {"remove inside", [](ZtStr& s) { s.remove(1, 2); }, "hlo"},
        {"replace", [](ZtStr& s) { s.replace(0, 1, "j"); }, "jello"},
        {"append", [](ZtStr& s) { s += "!"; }, "hello!"},
        {"setLength", [](ZtStr& s) { s.setLength(2); }, "he"},
        {"truncate", [](ZtStr& s) { s.truncate(3); }, "hel"},
        {"stripTrailing", [](ZtStr& s) { s.setChar(4, ' ').stripTrailing(); }, "hell"},
        {"replaceAll", [](ZtStr& s) { s.replaceAll("l", "L"); }, "heLLo"},
        {"prependFill", [](ZtStr& s) { s.prependFill(2, '-'); }, "--hello"},
    };
    // The copy raises the count of a's block to 2 and the edit has to bring it back to 1 while the
    // copy is still alive. That shows the copy let go of the block, rather than a being the one
    // that moved.
    for (const Case& c : cases) {
        ZtStr copy(a);
        c.edit(copy);
        EXPECT_EQ(bytesOf(copy), c.result) << c.name;
        EXPECT_EQ(bytesOf(a), "hello") << c.name;
        EXPECT_EQ(refs(a), 1) << c.name;
        EXPECT_NE(copy.rep(), a.rep()) << c.name;
    }
}

TEST(ZtStr, FrontRemovalMovesTheOffset) {
    // Shared: the offset moves and the block stays shared.
    ZtStr a("abcdef");
    ZtStr b(a);
    // b now starts two characters into the block that a still reads from its beginning, so neither
    // text had to be copied.
    b.remove(0, 2);
    EXPECT_EQ(bytesOf(b), "cdef");
    EXPECT_EQ(bytesOf(a), "abcdef");
    EXPECT_EQ(a.rep(), b.rep());
    EXPECT_EQ(refs(a), 2);

    // Private, eight characters (size 9): removing 3 only moves the offset
    // because the new start stays in the first half (3 < 4).
    ZtStr p("abcdefgh");
    // The raw buffer address is kept to show that the next removal neither moves the text nor
    // allocates.
    const char* buffer = p.rep()->text();
    p.remove(0, 3);
    EXPECT_EQ(bytesOf(p), "defgh");
    EXPECT_EQ(p.offset(), 3);
    EXPECT_EQ(p.rep()->text(), buffer);
    // Past the middle (5 >= 4) the rest is brought down to the buffer start.
    p.remove(0, 2);
    EXPECT_EQ(bytesOf(p), "fgh");
    EXPECT_EQ(p.offset(), 0);
    // The size counts the terminator: three characters plus one. The dead characters in front are
    // gone from it too.
    EXPECT_EQ(p.rep()->size(), 4);
    EXPECT_EQ(p.chars(), p.rep()->text());

    // Removing everything from the front leaves the empty string, not null.
    ZtStr all("xyz");
    all.remove(0, 3);
    EXPECT_FALSE(all.isNull());
    EXPECT_EQ(bytesOf(all), "");
}

TEST(ZtStr, ConsumingFromTheFrontKeepsTheText) {
    // Many small removals from the front, as the value readers do.
    std::string expected;
    // The numbers 0 to 1999, each with a blank after it, make 20 + 270 + 3600 + 5000 = 8890
    // characters.
    for (int i = 0; i < 2000; ++i) expected += std::to_string(i) + " ";
    ZtStr s(expected.c_str());
    size_t consumed = 0;
    while (s.length() > 0) {
        // pos has no value yet. ASSERT_TRUE leaves the test when no blank is found, before pos is
        // read, and every number ends in a blank, so the loop always gets shorter and ends.
        int pos;
        ASSERT_TRUE(s.findChar(' ', &pos));
        ASSERT_EQ(std::string(s.chars(), static_cast<size_t>(pos)),
                  expected.substr(consumed, static_cast<size_t>(pos)));
        s.remove(0, pos + 1);
        consumed += static_cast<size_t>(pos) + 1;
        ASSERT_EQ(bytesOf(s), expected.substr(consumed));
        // The buffer never holds more than twice the remaining text.
        ASSERT_LE(s.rep()->size() - 1, 2 * s.length() + 16);
    }
}

// The source pointer lies inside the string's own block, so that block must not be released or
// overwritten before the characters have been taken from it.
TEST(ZtStr, AssignFromOwnText) {
    ZtStr s("abcdef");
    const ZtStrRep* rep = s.rep();
    s.assign(s.chars() + 3, 3);  // exactly the tail: only the offset moves
    EXPECT_EQ(s.rep(), rep);
    EXPECT_EQ(s.offset(), 3);
    EXPECT_EQ(bytesOf(s), "def");

    ZtStr t("abcdef");
    // Text reached by moving the offset runs up to the block's terminator, which here would give
    // "def". Two characters therefore need a block of their own, starting at offset 0.
    t.assign(t.chars() + 3, 2);  // not up to the terminator: a copy
    EXPECT_NE(t.rep(), nullptr);
    EXPECT_EQ(t.offset(), 0);
    EXPECT_EQ(bytesOf(t), "de");

    ZtStr u("hello");
    u = u.chars() + 1;  // operator= goes through assign
    EXPECT_EQ(bytesOf(u), "ello");
}

// Room is rounded up to a multiple of four: size 5 gets 8 bytes, so size 7 still fits and size 10
// does not.
TEST(ZtStr, BufferGrowsInStepsOfFour) {
    ZtStr s("abcd");  // size 5, room for 8
    const char* buffer = s.rep()->text();
    s += "ab";  // size 7: same buffer
    EXPECT_EQ(s.rep()->text(), buffer);
    EXPECT_EQ(s.rep()->size(), 7);
    // buffer is not compared after this append, since the block it pointed into may be gone.
    s += "xyz";  // size 10: a new buffer
    EXPECT_EQ(bytesOf(s), "abcdabxyz");
    EXPECT_EQ(s.rep()->size(), 10);
}

TEST(ZtStr, NewStringsAtAndPastTheEnds) {
    const ZtStr abc("abc");
    struct Case {
        const char* name;
        // The results are computed while the table is built, so each row holds a finished string
        // and the loop only compares.
        ZtStr result;
        const char* expected;
    };
    // left and substr fill up with blanks past the end: left(5) of three characters adds two.
    // right, mid and dropFirst give only what is there, and mid starting at or past the end gives
    // the empty string. substr with a count of 0 returns the whole text, even though the start
    // here is 1.
    const Case cases[] = {
        {"left(5)", abc.left(5), "abc  "},
        {"left(2)", abc.left(2), "ab"},
        {"left(0)", abc.left(0), ""},
        {"right(0)", abc.right(0), ""},
        {"right(2)", abc.right(2), "bc"},
        {"right(7)", abc.right(7), "abc"},
        {"substr(1,0)", abc.substr(1, 0), "abc"},
        {"substr(1,1)", abc.substr(1, 1), "b"},
        {"substr(1,5)", abc.substr(1, 5), "bc   "},
        {"mid(1,5)", abc.mid(1, 5), "bc"},
        {"mid(0,2)", abc.mid(0, 2), "ab"},
        {"mid(3,2)", abc.mid(3, 2), ""},
        {"mid(9,2)", abc.mid(9, 2), ""},
        {"dropFirst(1)", abc.dropFirst(1), "bc"},
        {"dropFirst(3)", abc.dropFirst(3), ""},
        {"dropLast(1)", abc.dropLast(1), "ab"},
        {"withRemoved(1,1)", abc.withRemoved(1, 1), "ac"},
        {"withRemoved(0,2)", abc.withRemoved(0, 2), "c"},
        {"+ C string", abc + "de", "abcde"},
        {"+ ZtStr", abc + ZtStr("XY"), "abcXY"},
        {"C string +", "<" + abc, "<abc"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.result.isNull()) << c.name;
        EXPECT_EQ(bytesOf(c.result), c.expected) << c.name;
    }
    // None of the calls above may have touched the source string.
    EXPECT_EQ(bytesOf(abc), "abc");
    // right() and dropFirst() share the source's block.
    EXPECT_EQ(abc.right(2).rep(), abc.rep());
    // A tail can share the block because it ends at the same terminator. The temporary string
    // lives until the end of the statement, so its block pointer is still good when compared.
    EXPECT_EQ(abc.dropFirst(1).rep(), abc.rep());
}

TEST(ZtStr, Search) {
    // Positions count from 0: the dots are at 1 and 3, the slash at 5.
    const ZtStr s("a.b.c/d");
    int pos = -1;
    EXPECT_TRUE(s.find("b.c", &pos));
    EXPECT_EQ(pos, 2);
    EXPECT_FALSE(s.find("x", &pos));
    EXPECT_TRUE(s.findChar('.', &pos));
    EXPECT_EQ(pos, 1);
    // findNth counts occurrences from 1, so the second dot is at 3. Asking for number 0, or for a
    // third dot, fails.
    EXPECT_TRUE(s.findNth('.', 2, &pos));
    EXPECT_EQ(pos, 3);
    EXPECT_FALSE(s.findNth('.', 3, &pos));
    EXPECT_FALSE(s.findNth('.', 0, &pos));
    EXPECT_TRUE(s.findLastChar('.', &pos));
    EXPECT_EQ(pos, 3);
    EXPECT_FALSE(ZtStr("").findLastChar('.', &pos));
    EXPECT_EQ(s.lastIndexOf('/'), 5);
    // A missing character gives the largest int, not -1, so a caller that tests for a negative
    // result would take it for a position.
    EXPECT_EQ(s.lastIndexOf('z'), 2147483647);
    EXPECT_EQ(s.countChar('.'), 2);
    EXPECT_TRUE(s.find("c"));  // the position is optional

    // Indices are relative to the string's own start, not the block's.
    ZtStr t = s.dropFirst(2);
    // t reads "b.c/d", so 'c' is at 2, although it is at 4 in the text of s.
    EXPECT_TRUE(t.findChar('c', &pos));
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(t.lastIndexOf('.'), 1);
}

TEST(ZtStr, Comparisons) {
    const ZtStr abc("abc");
    // The versions that ignore case return exactly -1, 0 or 1 here, while for compare() only the
    // sign is checked.
    EXPECT_EQ(abc.compareNoCase("ABC"), 0);
    EXPECT_EQ(abc.comparePrefixNoCase("AB"), 0);
    EXPECT_EQ(abc.compareNoCase("AB"), 1);
    EXPECT_EQ(abc.compareNoCase("ABCD"), -1);
    EXPECT_EQ(abc.compareNoCase("ABD"), -1);
    EXPECT_EQ(abc.compareNoCase("ABB"), 1);
    // Only two characters are compared, so the X is never reached. A count of 0 makes any two
    // texts equal.
    EXPECT_EQ(abc.compareNoCaseN("ABX", 2), 0);
    EXPECT_EQ(abc.compareNoCaseN("zzz", 0), 0);
    // The codes of '[' and '{' are 91 and 123, which differ by 32 just as 'A' and 'a' do. Folding
    // case by changing that one bit without first testing for a letter would make the two equal.
    EXPECT_EQ(ZtStr("a[").compareNoCase("A{"), -1);  // '[' < '{' ('{' is not a letter)
    EXPECT_EQ(ZtStr("").compareNoCase(""), 0);

    // The argument has to be the start of the string in full, so the longer "abcd" does not match
    // "abc".
    EXPECT_EQ(abc.comparePrefix("ab"), 0);
    EXPECT_NE(abc.comparePrefix("abcd"), 0);
    EXPECT_NE(abc.comparePrefix("AB"), 0);
    // The wanted text is exactly 25 characters long, so the " v2" after it is left out of the
    // comparison.
    EXPECT_EQ(ZtStr("Zelk Graphic Mapping File v2").compareN("Zelk Graphic Mapping File", 25), 0);
    EXPECT_LT(abc.compare("abd"), 0);
    EXPECT_GT(abc.compare("ab"), 0);

    EXPECT_TRUE(abc < ZtStr("abd"));
    EXPECT_TRUE(ZtStr("B") < abc);  // byte order: upper case first
    EXPECT_TRUE(abc > "ab");
    EXPECT_TRUE(abc <= "abc");
    EXPECT_TRUE(abc >= ZtStr("abc"));
    // With the C string on the left these go through operators of their own, and a mirrored one
    // that forgot to turn its result round would show here.
    EXPECT_TRUE("abb" < abc);
    EXPECT_TRUE("abd" > abc);
    EXPECT_TRUE("abc" <= abc && "abc" >= abc);
    EXPECT_TRUE(abc != "abd");
    EXPECT_TRUE("abc" == abc);

    EXPECT_TRUE(ZtStr("body.dof").endsWith(".dof"));
    EXPECT_FALSE(ZtStr("body.dof").endsWith(".doc"));
    // The suffix has four characters and the string three, so the answer must be false without
    // looking before the start of the text.
    EXPECT_FALSE(ZtStr("dof").endsWith(".dof"));
    EXPECT_TRUE(ZtStr("x").endsWith(""));
}

// Replacing changes only this string, never a copy sharing its text, and
// does not search the text it puts in; many matches in a long text are all
// replaced (they were once replaced one by one, moving the rest each time).
TEST(ZtStr, ReplaceAllOnSharedAndLongTexts) {
    // The three texts keep, lengthen and shorten the one-character match. With "--" the text
    // "x-y-" becomes "x--y--".
    for (const char* by : {"+", "--", ""}) {
        SCOPED_TRACE(by);
        const ZtStr original("x-y-");
        ZtStr copy(original);
        copy.replaceAll("-", by);
        EXPECT_STREQ(original.chars(), "x-y-");
        EXPECT_EQ(std::string(copy.chars()), "x" + std::string(by) + "y" + by);
    }
    // Two matches of two characters each become four, so the length goes from 4 to 8.
    ZtStr grow("abab");
    grow.replaceAll("ab", "abab");
    EXPECT_STREQ(grow.chars(), "abababab");

    // plain has 40000 characters and escaped 60000, with 20000 matches. Going there and back
    // covers both the growing and the shrinking replacement on one string.
    std::string plain, escaped;
    for (int i = 0; i < 20000; ++i) {
        plain += "a\"";
        escaped += "a\\\"";
    }
    ZtStr s(plain.c_str());
    s.replaceAll("\"", "\\\"");
    EXPECT_EQ(std::string(s.chars()), escaped);
    s.replaceAll("\\\"", "\"");
    EXPECT_EQ(std::string(s.chars()), plain);
}

// Several rows pass a pointer into the string being edited, such as insert(1, s.chars()). The
// inserted text must be read as it was before the edit moved anything: "abc" gives "aabcbc".
TEST(ZtStr, EditingInPlace) {
    struct Case {
        const char* start;
        void (*edit)(ZtStr&);
        const char* result;
    };
    // Counts that reach too far are cut, as in remove(4, 10) on six characters, and fills of zero
    // or less do nothing. removeRange leaves out its end index: 1 to 3 removes "bc". Matches do
    // not overlap, so "aaaa" holds "aa" twice, and an empty search text changes nothing.
    // stripLeading(true) stops at line ends, while stripLeading(false) removes them too. Setting a
    // character to zero ends the string there.
    const Case cases[] = {
        {"aXa", [](ZtStr& s) { s.replaceAll("a", "aa"); }, "aaXaa"},
        {"aXa", [](ZtStr& s) { s.replaceAll("a", ""); }, "X"},
        {"a-b-c", [](ZtStr& s) { s.replaceAll("-", "+"); }, "a+b+c"},
        {"aaaa", [](ZtStr& s) { s.replaceAll("aa", "b"); }, "bb"},
        {"abc", [](ZtStr& s) { s.replaceAll("", "x"); }, "abc"},
        {"one two one", [](ZtStr& s) { s.replaceFirst("one", "1"); }, "1 two one"},
        {"one two one", [](ZtStr& s) { s.replaceFirst("one", "ONE"); }, "ONE two one"},
        {"one two", [](ZtStr& s) { s.replaceFirst("six", "6"); }, "one two"},
        {"abcdef", [](ZtStr& s) { s.replace(1, 2, "XYZW"); }, "aXYZWdef"},
        {"abcdef", [](ZtStr& s) { s.replace(1, 4, "-"); }, "a-f"},
        {"abcdef", [](ZtStr& s) { s.removeFirst("cd"); }, "abef"},
        {"abcdef", [](ZtStr& s) { s.removeAt(5); }, "abcde"},
        {"abcdef", [](ZtStr& s) { s.removeRange(1, 3); }, "adef"},
        {"abcdef", [](ZtStr& s) { s.remove(4, 10); }, "abcd"},
        {"abc", [](ZtStr& s) { s.insert(0, ">"); }, ">abc"},
        {"abc", [](ZtStr& s) { s.insert(3, "de"); }, "abcde"},
        {"abc", [](ZtStr& s) { s.insert(1, "xyz", 2); }, "axybc"},
        {"abc", [](ZtStr& s) { s.insert(1, s.chars()); }, "aabcbc"},
        {"abc", [](ZtStr& s) { s.insert(0, s.chars() + 1, 2); }, "bcabc"},
        {"abcdef", [](ZtStr& s) { s.replace(0, 2, s.chars() + 3); }, "defcdef"},
        {"abc", [](ZtStr& s) { s.insertChar(1, '_'); }, "a_bc"},
        {"ab", [](ZtStr& s) { s.appendPadded("xyz", 5); }, "abxyz  "},
        {"ab", [](ZtStr& s) { s.appendPadded("xyz", 2); }, "abxy"},
        {"ab", [](ZtStr& s) { s.appendFill(3, '.'); }, "ab..."},
        {"ab", [](ZtStr& s) { s.appendFill(0, '.'); }, "ab"},
        {"ab", [](ZtStr& s) { s.prependFill(2, '0'); }, "00ab"},
        {"ab", [](ZtStr& s) { s.prependFill(-1, '0'); }, "ab"},
        {"abc", [](ZtStr& s) { s.setLength(5); }, "abc  "},
        {"abc", [](ZtStr& s) { s.setLength(1); }, "a"},
        {"abc", [](ZtStr& s) { s.setLength(3); }, "abc"},
        {"  \t x y ", [](ZtStr& s) { s.stripLeading(); }, "x y "},
        {" \r\n x", [](ZtStr& s) { s.stripLeading(true); }, "\r\n x"},
        {" \r\n x", [](ZtStr& s) { s.stripLeading(false); }, "x"},
        {" x y \t\n", [](ZtStr& s) { s.stripTrailing(); }, " x y"},
        {" \t ", [](ZtStr& s) { s.stripTrailing(); }, ""},
        {" a b\t\tc \n", [](ZtStr& s) { s.removeWhiteSpace(); }, "abc"},
        {"Mixed Case 42!", [](ZtStr& s) { s.toUpper(); }, "MIXED CASE 42!"},
        {"Mixed Case 42!", [](ZtStr& s) { s.toLower(); }, "mixed case 42!"},
        {"abc", [](ZtStr& s) { s.setChar(1, 'B'); }, "aBc"},
        {"abc", [](ZtStr& s) { s.setChar(1, '\0'); }, "a"},
        {"ab", [](ZtStr& s) { s += "cd"; }, "abcd"},
        {"ab", [](ZtStr& s) { s += ZtStr("cd"); }, "abcd"},
    };
    for (const Case& c : cases) {
        ZtStr s(c.start);
        c.edit(s);
        // bytesOf shows the text as seen from the offset. The check after it measures the whole
        // buffer, so an edit that gets the text right but leaves a stale size still fails.
        EXPECT_EQ(bytesOf(s), c.result) << '"' << c.start << '"';
        // The block's size always matches the text it holds.
        EXPECT_EQ(static_cast<int64_t>(std::strlen(s.rep()->text())) + 1, s.rep()->size())
            << '"' << c.start << '"';
    }
}

TEST(ZtStr, EditsOnAStringThatLostItsFront) {
    // Text after the dead space before the offset is what edits work on.
    ZtStr s("0123456789abcdefghij");
    // Four of twenty characters are less than half, so only the offset moves and the four stay in
    // the buffer as dead space. The assertion below makes sure the test really starts from that
    // state.
    s.remove(0, 4);
    ASSERT_GT(s.offset(), 0);
    // Each edit returns the string, so they run from left to right: "456789..." becomes
    // "45__6789...", then "X5__6789...", and removing "_6" gives "X5_789...".
    s.insert(2, "__").replace(0, 1, "X").remove(3, 2);
    EXPECT_EQ(bytesOf(s), "X5_789abcdefghij");
    s += "+";
    s.truncate(4);
    EXPECT_EQ(bytesOf(s), "X5_7");
}

// A null string has no text to add to, so both kinds of append must start one.
TEST(ZtStr, AppendingToANullStringStartsIt) {
    ZtStr s;
    s += "abc";
    EXPECT_EQ(bytesOf(s), "abc");
    ZtStr t;
    t.appendf("%d", 7);
    EXPECT_EQ(bytesOf(t), "7");
}

// Cutting a text short by writing a terminator into the shared block would cut a as well.
TEST(ZtStr, TruncatingASharedCopyLeavesTheOthers) {
    ZtStr a("abcdef");
    ZtStr b(a);
    b.truncate(2);
    EXPECT_EQ(bytesOf(b), "ab");
    EXPECT_EQ(bytesOf(a), "abcdef");
}

TEST(ZtStr, Formatting) {
    ZtStr s("old");
    // sprintf replaces the old text, while appendf adds to it.
    s.sprintf("%s=%d", "n", 42);
    EXPECT_EQ(bytesOf(s), "n=42");
    s.appendf(" %.2f%c", 1.5, '!');
    EXPECT_EQ(bytesOf(s), "n=42 1.50!");

    // Output longer than the 1023 characters of the buffer is cut.
    std::string big(2000, 'x');
    s.sprintf("%s", big.c_str());
    EXPECT_EQ(s.length(), 1023);
    ZtStr t("ab");
    t.appendf("%s", big.c_str());
    // The limit applies to the formatted piece alone, so the two characters already there come on
    // top.
    EXPECT_EQ(t.length(), 2 + 1023);

    // A string formatted from itself.
    ZtStr u("self");
    // The argument points at the text being replaced, so the output has to be complete before the
    // old text goes.
    u.sprintf("[%s]", u.chars());
    EXPECT_EQ(bytesOf(u), "[self]");
}

TEST(ZtStr, NumericConversion) {
    struct IntCase {
        const char* text;
        bool ok;
        int value;
    };
    // Leading blanks are accepted but nothing may follow the number: "12 " fails. A failed
    // conversion still stores what it read, which is 12 for "12x", 0 without digits and the
    // nearest limit when out of range.
    const IntCase ints[] = {
        {"12", true, 12},       {" 12", true, 12},   {"-7", true, -7},
        {"+3", true, 3},        {"12x", false, 12},  {"", false, 0},
        {"x", false, 0},        {"12 ", false, 12},  {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        // Out of the int range: fails instead of wrapping round.
        {"2147483648", false, INT_MAX}, {"4294967297", false, INT_MAX},
        {"-99999999999999999999", false, INT_MIN},
    };
    for (const IntCase& c : ints) {
        // No case expects -12345, so finding it afterwards would mean that a failed conversion
        // stored nothing.
        int v = -12345;
        EXPECT_EQ(ZtStr(c.text).toInt(&v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    long l = 0;
    EXPECT_TRUE(ZtStr("-9000000000").toLong(&l));
    // The value does not fit in 32 bits, so this needs a platform with a 64-bit long.
    EXPECT_EQ(l, -9000000000L);
    EXPECT_FALSE(ZtStr("99999999999999999999").toLong(&l));
    EXPECT_FALSE(ZtStr().toLong(&l));

    struct HexCase {
        const char* text;
        bool ok;
        int value;
    };
    // Eight hex digits fill all 32 bits, so "ffffffff" is taken as -1 rather than refused. A ninth
    // digit is out of range and gives INT_MAX, and "fg" stops after the f with 15.
    const HexCase hexes[] = {
        {"ff", true, 255}, {"0x1F", true, 31}, {"-a", true, -10},
        {"ffffffff", true, -1}, {"1ffffffff", false, INT_MAX}, {"fg", false, 15},
    };
    for (const HexCase& c : hexes) {
        int v = 0;
        EXPECT_EQ(ZtStr(c.text).toHex(&v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }

    // Infinity and NaN are refused unless the second argument is true, but the value is stored
    // either way. The ordinary numbers used here are exact in binary, so comparing with == is
    // right.
    double d = 0;
    EXPECT_TRUE(ZtStr("2.5").toDouble(&d));
    EXPECT_EQ(d, 2.5);
    EXPECT_TRUE(ZtStr(" -1e3").toDouble(&d));
    EXPECT_EQ(d, -1000.0);
    EXPECT_FALSE(ZtStr("2.5cm").toDouble(&d));
    EXPECT_EQ(d, 2.5);  // the value is stored even when the text fails
    EXPECT_FALSE(ZtStr("").toDouble(&d));
    EXPECT_FALSE(ZtStr("inf").toDouble(&d));
    EXPECT_TRUE(std::isinf(d));
    EXPECT_TRUE(ZtStr("inf").toDouble(&d, true));
    EXPECT_FALSE(ZtStr("nan").toDouble(&d));
    EXPECT_TRUE(ZtStr("nan").toDouble(&d, true));
    EXPECT_TRUE(std::isnan(d));
    EXPECT_FALSE(ZtStr("1e999").toDouble(&d));

    float f = 0;
    EXPECT_TRUE(ZtStr("0.25").toFloat(&f));
    EXPECT_EQ(f, 0.25f);
    // Finite as a double but beyond the float range.
    EXPECT_FALSE(ZtStr("1e39").toFloat(&f));
    // The largest float is about 3.4e38, so 1e39 becomes infinite and passes only when infinity is
    // allowed.
    EXPECT_TRUE(ZtStr("1e39").toFloat(&f, true));
}

TEST(ZtStr, StreamsAndCopies) {
    std::istringstream in("first line\nsecond");
    ZtStr s("x");
    // The limit counts the terminator, so 6 leaves room for "first".
    s.read(in, 6, '\n');  // at most five characters
    EXPECT_EQ(bytesOf(s), "first");
    s.read(in, 100, '\n');
    EXPECT_EQ(bytesOf(s), " line");
    // The read stops in front of the newline and leaves it in the stream. Unless it is taken out
    // here, the next read would meet it at once and get nothing.
    in.get();
    s.read(in, 100, '\n');
    EXPECT_EQ(bytesOf(s), "second");
    // Reading "second" ran into the end of the input, so the state flags are cleared before trying
    // once more.
    in.clear();
    s.read(in, 100, '\n');  // nothing left: the empty string
    EXPECT_FALSE(s.isNull());
    EXPECT_EQ(bytesOf(s), "");

    std::ostringstream out;
    ZtStr("abc").dropFirst(1).print(out);
    out << ZtStr("!");
    EXPECT_EQ(out.str(), "bc!");

    ZtStr t("copy me");
    // The caller owns the copy and must free it with delete[].
    char* d = t.dupChars();
    EXPECT_STREQ(d, "copy me");
    EXPECT_NE(d, t.chars());
    delete[] d;
    // Seven characters and the terminator make 8 bytes, while the valid indices are 0 to 6.
    EXPECT_EQ(t.byteSize(), 8);
    EXPECT_TRUE(t.isValidIndex(6));
    EXPECT_FALSE(t.isValidIndex(7));
    EXPECT_FALSE(t.isValidIndex(-1));
    EXPECT_EQ(bytesOf(ZtStr("abcdef", 3)), "abc");
}

// The first collation switches both the locale and LANG to "C", whatever was set before. In byte
// order 'B' (66) comes before 'a' (97), where a dictionary order would put "a" first.
TEST(ZtStr, CollationSetUpWithLang) {
    auto r = vtest::runInChild([] {
        setenv("LANG", "en_US.UTF-8", 1);
        std::setlocale(LC_ALL, "C.UTF-8");
        int c = ZtStr("B").collate("a");  // byte order: 'B' < 'a'
        // Passing a null pointer only asks for the current locale and changes nothing.
        const char* now = std::setlocale(LC_ALL, nullptr);
        std::printf("%d %s %s", c < 0 ? -1 : 1, now, std::getenv("LANG"));
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "-1 C C");
}

TEST(ZtStr, CollationSetUpWithoutLang) {
    auto r = vtest::runInChild([] {
        unsetenv("LANG");
        // If C.UTF-8 is not installed, setlocale fails and the locale stays "C", so the expected
        // output would not match.
        std::setlocale(LC_ALL, "C.UTF-8");
        ZtStr("a").collate("b");
        ZtStr("a").collate("b");  // the set-up runs once
        std::printf("%s", std::setlocale(LC_ALL, nullptr));
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0);
    // The message appears once for two comparisons, and the locale is left as it was.
    EXPECT_EQ(r.output, "LANG environment variable is not defined!\nC.UTF-8");
}

// A LANG value that begins with a dot leaves both the locale and the variable alone. The set-up is
// called directly here, without a comparison to trigger it.
TEST(ZtStr, CollationSetUpWithLangStartingWithADot) {
    auto r = vtest::runInChild([] {
        setenv("LANG", ".UTF-8", 1);
        std::setlocale(LC_ALL, "C.UTF-8");
        ZtInitCollation();
        std::printf("%s %s", std::setlocale(LC_ALL, nullptr), std::getenv("LANG"));
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "C.UTF-8 .UTF-8");
}
