// Value parsing off the front of a string.
#include "base/ZtStr.h"

#include "base/ZtErrorState.h"
#include "base/ZtList.h"
#include "base/ZtPoint.h"
#include "base/ZtTimecode.h"
#include "tests/support/ErrorStateSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace {

using vtest::messagesOf;

// Messages written "first | second" in a table, as messagesOf gives them.
std::string asMessages(const std::string& joined) {
    // Ends each message with a newline: "a | b" becomes "a\nb\n", and an empty string stays empty,
    // meaning no messages. After the last message start lands past the end, which stops the loop.
    std::string s;
    for (size_t start = 0; start < joined.size();) {
        size_t bar = joined.find(" | ", start);
        if (bar == std::string::npos)
            bar = joined.size();
        s += joined.substr(start, bar - start) + "\n";
        start = bar + 3;
    }
    return s;
}

// Keeps a null string apart from an empty one, as the parsers differ here: parseToken leaves null
// once it has used up the input, while parseInt leaves an empty string.
std::string shownOrNull(const ZtStr& s) { return s.isNull() ? "(null)" : s.chars(); }

// A stream prints six significant digits by default, so the largest float appears in the table as
// 3.40282e+38 and 1.5e2 as 150.
template <class T>
std::string num(T v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

// Each operation runs on the string with a given state and describes its
// result: "false" on failure, otherwise the value read.
using Op = std::function<std::string(ZtStr&, ZtErrorState&)>;

// The start value -99 reveals a failed parse that still wrote to its output: the text "false,
// value changed" then matches no row of the table.
Op parseInt() {
    return [](ZtStr& s, ZtErrorState& es) {
        int v = -99;
        bool ok = s.parseInt(&v, es);
        return ok ? num(v) : v == -99 ? "false" : "false, value changed";
    };
}
Op parseLong() {
    return [](ZtStr& s, ZtErrorState& es) {
        long v = 0;
        return s.parseLong(&v, es) ? num(v) : "false";
    };
}
// This parser takes no error state and reports on the global one, so the state passed in goes
// unused and the rows for it set global to true. The same holds for the other operations here that
// leave that parameter unnamed.
Op parseULong() {
    return [](ZtStr& s, ZtErrorState&) {
        unsigned long v = 0;
        return s.parseULong(&v) ? num(v) : "false";
    };
}
Op parseUInt() {
    return [](ZtStr& s, ZtErrorState&) {
        unsigned v = 0;
        return s.parseUInt(&v) ? num(v) : "false";
    };
}
// The flag is captured by value because the returned operation outlives this call. With report
// false a failure leaves no message, as the "double unreported" rows expect.
Op parseDouble(bool report) {
    return [report](ZtStr& s, ZtErrorState& es) {
        double v = -99;
        bool ok = s.parseDouble(&v, report, es);
        return ok ? num(v) : v == -99 ? "false" : "false, value changed";
    };
}
Op parseFloat() {
    return [](ZtStr& s, ZtErrorState& es) {
        float v = -99;
        return s.parseFloat(&v, es) ? num(v) : v == -99 ? "false" : "false, value changed";
    };
}
// There is no success flag to look at: a failed parse shows itself by returning a null string.
Op parseIdentifier() {
    return [](ZtStr& s, ZtErrorState& es) { return shownOrNull(s.parseIdentifier(es)); };
}
Op parseBool() {
    return [](ZtStr& s, ZtErrorState&) {
        int v = -1;
        return s.parseBool(&v) ? num(v) : v == -1 ? "false" : "false, value changed";
    };
}
Op parseColor() {
    return [](ZtStr& s, ZtErrorState&) {
        int v = -1;
        // Both returns are made std::string because the lambda's return type is deduced from them
        // and they must agree.
        if (!s.parseColor(&v))
            return std::string(v == -1 ? "false" : "false, value changed");
        char buf[16];
        // Padding to six digits keeps leading zeros visible, so 0xff reads 0000ff.
        std::snprintf(buf, sizeof buf, "%06x", v);
        return std::string(buf);
    };
}
// The output starts as "unchanged" and is shown on failure too, which proves that a missing quote
// at either end leaves it alone. An empty quoted string must give an empty result, not a null one.
Op parseQuoted() {
    return [](ZtStr& s, ZtErrorState& es) {
        ZtStr out("unchanged");
        return s.parseQuoted(&out, es) ? shownOrNull(out) : "false " + shownOrNull(out);
    };
}
Op parseSingleQuoted() {
    return [](ZtStr& s, ZtErrorState&) {
        ZtStr out;
        return s.parseSingleQuoted(&out) ? shownOrNull(out) : "false";
    };
}
// All three values are shown on failure as well: for "1 2 x" the table expects -1 -1 -1, so the 1
// and 2 already read must not reach the caller's array.
Op parseXYZ() {
    return [](ZtStr& s, ZtErrorState& es) {
        float xyz[3] = {-1, -1, -1};
        bool ok = s.parseXYZ(xyz, es);
        std::string v = num(xyz[0]) + " " + num(xyz[1]) + " " + num(xyz[2]);
        return ok ? v : "false " + v;
    };
}
// Only the pointer is captured, so delims must outlive the operation; the string literals in the
// table do. Unlike parseQuoted, a failed parse does change its output: ", ," leaves it empty.
Op parseToken(const char* delims) {
    return [delims](ZtStr& s, ZtErrorState& es) {
        ZtStr out("unchanged");
        return s.parseToken(delims, &out, es) ? shownOrNull(out) : "false " + shownOrNull(out);
    };
}
// The character searched for stays in the string: "key=value" gives "key" and leaves "=value". If
// it is not found, neither the string nor the output changes.
Op parseUntil(char c) {
    return [c](ZtStr& s, ZtErrorState&) {
        ZtStr out("unchanged");
        return s.parseUntil(c, &out) ? shownOrNull(out) : "false " + shownOrNull(out);
    };
}
Op expect(const char* word) {
    return [word](ZtStr& s, ZtErrorState& es) { return s.expect(word, es) ? "true" : "false"; };
}
// The value is shown on failure because it can change even then: "29.970 x" fails yet gives 11,
// while a blank string leaves the -1.
Op parseTimecodeRate() {
    return [](ZtStr& s, ZtErrorState& es) {
        int r = -1;
        bool ok = s.parseTimecodeRate(&r, es);
        return (ok ? "" : "false ") + num(r);
    };
}

struct ParseCase {
    const char* name;
    Op op;
    const char* input;
    const char* result;
    // What the operation leaves in the string, with "(null)" for a null one. It pins down where a
    // failed parse stops: "1 2 x" read as three floats leaves "x", and an unclosed quoted string
    // has lost its opening quote.
    const char* rest;
    const char* messages;   // oldest first
    bool global;            // the operation reports on the global state
};

}  // namespace

TEST(ZtStrParse, ParserMessages) {
    // Number bases differ between the parsers: parseLong reads 017 as decimal 17, while parseULong
    // reads it as octal 15 and also takes 0x1F as 31. Leading space is used up even when the parse
    // then fails, so " zz" leaves "zz".
    const ParseCase cases[] = {
        {"int", parseInt(), "12abc", "12", "abc", "", false},
        {"int", parseInt(), "abc", "false", "abc", "Invalid integer value.", false},
        {"int", parseInt(), "  -7 x", "-7", " x", "", false},
        {"int", parseInt(), "   ", "false", "", "Invalid integer value.", false},
        {"long", parseLong(), "017", "17", "", "", false},
        {"ulong", parseULong(), "0x1F", "31", "", "", true},
        {"ulong", parseULong(), "017", "15", "", "", true},
        {"ulong", parseULong(), " zz", "false", "zz", "Invalid integer value.", true},
        {"uint", parseUInt(), " 42,", "42", ",", "", true},
        {"double", parseDouble(true), "   ", "false", "", "No value given.", false},
        {"double", parseDouble(true), "inf", "false", "inf", "Invalid floating point value.",
         false},
        {"double", parseDouble(true), " nan", "false", "nan", "Invalid floating point value.",
         false},
        {"double", parseDouble(true), " 1.5e2x", "150", "x", "", false},
        {"double", parseDouble(true), "-.25", "-0.25", "", "", false},
        {"double unreported", parseDouble(false), "abc", "false", "abc", "", false},
        {"double unreported", parseDouble(false), "", "false", "", "", false},
        {"float", parseFloat(), "1e999", "false", "1e999", "Invalid floating point value.", false},
        {"float", parseFloat(), "2.5 3", "2.5", " 3", "", false},
        // A double that no float holds as a finite value is refused where it
        // stands; the largest float and what rounds down to it are taken.
        {"float", parseFloat(), "1e39 x", "false", "1e39 x", "Floating point value out of range.",
         false},
        {"float", parseFloat(), " -3.5e38", "false", "-3.5e38",
         "Floating point value out of range.", false},
        {"float", parseFloat(), "3.40282347e+38", "3.40282e+38", "", "", false},
        {"float", parseFloat(), "3.4028235e+38", "3.40282e+38", "", "", false},
        {"float", parseFloat(), "3.402823568e+38", "false", "3.402823568e+38",
         "Floating point value out of range.", false},
        {"float", parseFloat(), "1e-50", "0", "", "", false},
        {"identifier", parseIdentifier(), "_a1 b", "_a1", " b", "", false},
        {"identifier", parseIdentifier(), "  Body_2(", "Body_2", "(", "", false},
        {"identifier", parseIdentifier(), "1a", "(null)", "1a", "Invalid identifier.", false},
        {"identifier", parseIdentifier(), "  ", "(null)", "", "Expecting identifier.", false},
        {"bool", parseBool(), "yes,", "1", ",", "", true},
        {"bool", parseBool(), " Off rest", "0", " rest", "", true},
        {"bool", parseBool(), "1", "1", "", "", true},
        {"bool", parseBool(), "maybe", "false", "maybe", "Invalid boolean value.", true},
        {"bool", parseBool(), "-1", "false", "-1", "Invalid boolean value.", true},
        {"color", parseColor(), " #a0b1c2 next", "a0b1c2", " next", "", true},
        {"color", parseColor(), "0xff", "0000ff", "", "", true},
        {"color", parseColor(), "#12345", "false", "#12345", "Invalid color value.", true},
        {"color", parseColor(), "#a0b1c2,", "false", "#a0b1c2,", "Invalid color value.", true},
        {"quoted", parseQuoted(), R"( "a\"b\\c" rest)", R"(a"b\c)", " rest", "", false},
        {"quoted", parseQuoted(), R"("" x)", "", " x", "", false},
        {"quoted", parseQuoted(), R"("a\\" x")", R"(a\)", " x\"", "", false},
        {"quoted", parseQuoted(), R"("abc)", "false unchanged", "abc", "No closing '\"' found.",
         false},
        {"quoted", parseQuoted(), R"("abc\")", "false unchanged", R"(abc\")",
         "No closing '\"' found.", false},
        {"quoted", parseQuoted(), "abc", "false unchanged", "abc", "'\"' expected.", false},
        {"single quoted", parseSingleQuoted(), R"('it\'s' x)", "it's", " x", "", true},
        {"single quoted", parseSingleQuoted(), R"("x")", "false", R"("x")", "''' expected.", true},
        {"xyz", parseXYZ(), "1 2 3 4", "1 2 3", " 4", "", false},
        {"xyz", parseXYZ(), "1 2 x", "false -1 -1 -1", "x",
         "Invalid floating point value. | Invalid Z component", false},
        {"xyz", parseXYZ(), "1", "false -1 -1 -1", "", "No value given. | Invalid Y component",
         false},
        {"xyz", parseXYZ(), "a", "false -1 -1 -1", "a",
         "Invalid floating point value. | Invalid X component", false},
        {"xyz", parseXYZ(), "1e39 0 0", "false -1 -1 -1", "1e39 0 0",
         "Floating point value out of range. | Invalid X component", false},
        {"xyz", parseXYZ(), "0 0 -1e300 Z", "false -1 -1 -1", "-1e300 Z",
         "Floating point value out of range. | Invalid Z component", false},
        {"token", parseToken(" ,"), " ,a,,b", "a", ",b", "", false},
        {"token", parseToken(" ,"), "last", "last", "(null)", "", false},
        {"token", parseToken(" ,"), ", ,", "false ", "(null)", "Expecting token.", false},
        {"until", parseUntil('='), "key=value", "key", "=value", "", true},
        {"until", parseUntil('='), "=v", "", "=v", "", true},
        {"until", parseUntil('='), "key", "false unchanged", "key", "'=' expected.", true},
        {"expect", expect("END"), "  END;", "true", ";", "", false},
        {"expect", expect("END"), "  ENS", "false", "ENS", "'END' expected.", false},
        {"timecode rate", parseTimecodeRate(), " 29.97df rest", "4", " rest", "", false},
        {"timecode rate", parseTimecodeRate(), "60\tx", "9", "\tx", "", false},
        {"timecode rate", parseTimecodeRate(), "29.970 x", "false 11", "29.970 x",
         "Unsupported timecode rate.", false},
        {"timecode rate", parseTimecodeRate(), "  ", "false -1", "", "Unsupported timecode rate.",
         false},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on '" + c.input + "'");
        // The global state outlives each case, so messages left by one row would be counted
        // against the next.
        ZtGlobalErrorState.clear();
        ZtErrorState es;
        ZtStr s(c.input);
        // This has to come before the check of the rest, since the operation removes what it reads
        // from s.
        EXPECT_EQ(c.op(s, es), c.result);
        EXPECT_EQ(shownOrNull(s), c.rest);
        const ZtErrorState& used = c.global ? ZtGlobalErrorState : es;
        const ZtErrorState& other = c.global ? es : ZtGlobalErrorState;
        EXPECT_EQ(messagesOf(used), asMessages(c.messages));
        // A message must not turn up in the other state either, which catches an operation that
        // reports in the wrong place or in both.
        EXPECT_FALSE(other.hasMessages());
    }
    ZtGlobalErrorState.clear();
}

TEST(ZtStrParse, FormsWithoutAStateUseTheGlobalOne) {
    ZtGlobalErrorState.clear();
    ZtStr s("x");
    // Neither variable needs a start value, as both parses fail and nothing reads them. The
    // failures also leave "x" in place for parseIdentifier, whose success adds no message.
    int i;
    float f;
    EXPECT_FALSE(s.parseInt(&i));
    EXPECT_FALSE(s.parseFloat(&f));
    EXPECT_TRUE(s.parseIdentifier() == "x");
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Invalid integer value.\nInvalid floating point value.\n");
    ZtGlobalErrorState.clear();
}

TEST(ZtStrParse, XYZList) {
    ZtGlobalErrorState.clear();
    ZtList<ZtPoint> points;
    // A newline separates values like any other space, and the space after the last value does not
    // count as the start of a third point.
    ZtStr s("1 2 3\n  4 5 6 ");
    EXPECT_TRUE(s.parseXYZList(points));
    ASSERT_EQ(points.count(), 2);
    EXPECT_EQ(points[1]->x, 4);
    EXPECT_EQ(points[1]->z, 6);

    ZtList<ZtPoint> partial;
    ZtStr bad("1 2 3 4 5");
    EXPECT_FALSE(bad.parseXYZList(partial));
    // The point completed before the failure stays in the list; the second, which has 4 and 5 but
    // no z, is not added.
    EXPECT_EQ(partial.count(), 1);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "No value given.\nInvalid Z component\n");
    ZtGlobalErrorState.clear();
}

TEST(ZtStrParse, SkippingAndWords) {
    // With comments set, text from # to the end of its line is skipped like space; without it the
    // # stops the skipping. With stopAtNewline set, " \n  x" loses only its first space and keeps
    // the newline.
    struct Skip {
        const char* input;
        bool comments, stopAtNewline;
        const char* rest;
    };
    const Skip skips[] = {
        {"  # c1\n# c2\n  value", true, false, "value"},
        {"  # c1\n# c2\n  value", false, false, "# c1\n# c2\n  value"},
        {"# only a comment", true, false, ""},
        {" \n  x", false, true, "\n  x"},
        {"#c\n \n# d\n y", true, false, "y"},
    };
    for (const Skip& k : skips) {
        SCOPED_TRACE(k.input);
        ZtStr s(k.input);
        s.skipSpaceAndComments(k.comments, k.stopAtNewline);
        EXPECT_EQ(shownOrNull(s), k.rest);
    }

    ZtStr line("a\nb\nc");
    // Each call removes one line with its newline and goes on from where the last stopped, so the
    // order matters. The final line has no newline and leaves an empty string, not null.
    EXPECT_EQ(shownOrNull(line.skipLine()), "b\nc");
    EXPECT_EQ(shownOrNull(line.skipLine()), "c");
    EXPECT_EQ(shownOrNull(line.skipLine()), "");

    EXPECT_EQ(ZtStr("_a1 b").identifierLength(), 3);
    EXPECT_EQ(ZtStr("a").identifierLength(), 1);
    // Counting starts at the very first character: leading space gives 0 here, whereas
    // parseIdentifier skips it.
    EXPECT_EQ(ZtStr(" a").identifierLength(), 0);
    EXPECT_EQ(ZtStr("9").identifierLength(), 0);
    EXPECT_EQ(ZtStr("").identifierLength(), 0);

    struct Option {
        ZtStr word;
        bool option;
    };
    // A word is an option when it starts with a minus and is not a number as a whole: -1.5 is a
    // value, but -1x is an option because of the x. A lone minus counts as an option, empty and
    // null words do not.
    const Option options[] = {{"-model", true}, {"-", true},      {"-1.5", false},
                              {"-2", false},    {"model", false}, {"", false},
                              {ZtStr(), false}, {"-1x", true}};
    for (const Option& o : options) {
        SCOPED_TRACE(shownOrNull(o.word));
        EXPECT_EQ(o.word.isOptionWord(), o.option);
    }
}
