/*
 * Exercises ZaFrame both as a holder of values, timecodes and tags and as a text record. Most
 * reading tests build their input with written() and feed it to readText, which is told how many
 * values to expect, or to readTextAnyLength, which finds the end itself. Value ids count from 1,
 * in selectValues as in the id column of the text. Writing reports into an error state passed by
 * the caller, while reading reports into ZtGlobalErrorState.
 */
#include "bodymap/ZaFrame.h"

#include "base/ZtStream.h"
#include "base/ZtTimecode.h"

#include "tests/bodymap/FrameSupport.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vtest::frameOf;
using vtest::messagesOf;
using vtest::valuesOf;

// A failed write is recorded by the EXPECT but does not stop the test: whatever text was produced
// is still returned. The messages go to a local error state, apart from the global one that the
// reading tests compare.
std::string written(const ZaFrame& f) {
    ZtErrorState es;
    ZtOSStream os;
    EXPECT_TRUE(f.writeText(os, es));
    EXPECT_FALSE(es.hasMessages()) << messagesOf(es);
    return os.str().chars();
}

// The readers take no error state of their own, so messages left over from an earlier test would
// spoil the exact comparisons made here.
class ZaFrameRead : public vtest::GlobalErrorsCleared {};

const int kTc = ZtPackTimecode(1, 2, 3, 4, 0);

}  // namespace

TEST(ZaFrame, NewFrameAndValues) {
    ZaFrame f;
    EXPECT_EQ(f.numValues(), 0);
    EXPECT_EQ(f.frameId, 0);
    EXPECT_EQ(f.tags, nullptr);
    EXPECT_TRUE(f.masterTimecode.isEmpty());
    EXPECT_TRUE(f.isBlank());
    f.setNumValues(3);
    // Three zeros are enough to end blankness: the number of values counts, not what they hold.
    EXPECT_FALSE(f.isBlank());
    EXPECT_EQ(valuesOf(f), (std::vector<float>{0, 0, 0}));
    f.setAllValues(2);
    // Growing keeps the three 2s and fills the new place with 0; shrinking to 1 below cuts from
    // the end.
    f.setNumValues(4);
    EXPECT_EQ(valuesOf(f), (std::vector<float>{2, 2, 2, 0}));
    f.setNumValues(1);
    EXPECT_EQ(valuesOf(f), (std::vector<float>{2}));

    ZaFrame g = frameOf({10, 20, 30}, 5);
    ZtDArray<int> ids;
    ids.append(3);
    ids.append(1);
    // The list is rebuilt in the order of the ids: from 10, 20, 30 the ids 3 and 1 pick 30 and
    // then 10.
    g.selectValues(ids);
    EXPECT_EQ(valuesOf(g), (std::vector<float>{30, 10}));
    ids.append(0);
    ids.append(9);
    // The ids are now 3, 1, 0, 9 and apply to the two values left by the first call, so 3 is past
    // the end as well and only id 1 finds something, the 30.
    g.selectValues(ids);   // ids outside the frame give 0
    EXPECT_EQ(valuesOf(g), (std::vector<float>{0, 30, 0, 0}));

    f.copyValues(g);
    EXPECT_EQ(valuesOf(f), valuesOf(g));
    f.masterTimecode = kTc;
    EXPECT_FALSE(f.isBlank());
    f.clearValues();
    EXPECT_TRUE(f.isBlank());
    EXPECT_EQ(f.frameId, 0);
}

TEST(ZaFrame, EqualityAndDeepCopies) {
    ZaFrame a = frameOf({1, 2}, 2);
    ZaFrame b = a;
    b.masterFraction = 0.5f;
    EXPECT_TRUE(a == b);   // the fraction is not compared
    b.masterTimecode = kTc;
    EXPECT_FALSE(a == b);
    a.masterTimecode = kTc;
    EXPECT_TRUE(a == b);
    ZaSetTag(a.tags, "n", "1");
    EXPECT_FALSE(a == b);

    ZaFrame c(a);
    ZaFrame d;
    d = a;
    // Changing the source after both copies shows that the copy constructor and the assignment
    // each clone the tag list. A shared pointer would make c and d read "2".
    ZaSetTag(a.tags, "n", "2");
    a.values.items[0] = 9;
    EXPECT_EQ(ZaTagValue(*c.tags, "n"), "1");
    EXPECT_EQ(ZaTagValue(*d.tags, "n"), "1");
    EXPECT_EQ(c.values.items[0].value, 1.0f);
    EXPECT_EQ(d.masterTimecode.value(), kTc);
    // Assigning a frame to itself must not free its tags before copying them; the comparison with
    // c would then fail.
    d = *&d;
    EXPECT_TRUE(c == d);
    ZaFrame e = frameOf({1, 2}, 2);
    e.masterTimecode = kTc;
    d = e;   // tags of a frame without tags: none
    EXPECT_EQ(d.tags, nullptr);
    // Values compare as floats, so a NaN makes two otherwise identical frames unequal. Comparing
    // the bytes would call them equal.
    EXPECT_FALSE(frameOf({NAN}, 1) == frameOf({NAN}, 1));
}

TEST(ZaFrame, NamedTimecodes) {
    ZaFrame f;
    int tc = ZtPackTimecode(1, 0, 0, 0, 0);
    // A named timecode lives in a tag with the prefix "$$tc_", its fraction appended with four
    // decimals. The first one creates the tag list.
    f.setNamedTimecode("edit", &tc, 0.5f);
    ASSERT_NE(f.tags, nullptr);
    EXPECT_EQ(ZaTagValue(*f.tags, "$$tc_edit"), "01:00:00:00.5000");
    EXPECT_TRUE(f.hasNamedTimecode("edit"));
    EXPECT_FALSE(f.hasNamedTimecode("master"));
    EXPECT_EQ(f.namedTimecode("edit"), tc);
    EXPECT_EQ(f.namedTimecodeFraction("edit"), 0.5f);
    EXPECT_EQ(f.namedTimecodeFraction("other"), 0.0f);

    // The name "master" is special: it goes to masterTimecode and masterFraction and not to a tag.
    f.setNamedTimecode("master", &kTc, 0.25f);
    EXPECT_TRUE(f.hasNamedTimecode("master"));
    int packed = 0;
    float fraction = 0;
    EXPECT_TRUE(f.getNamedTimecode("master", &packed, &fraction));
    EXPECT_EQ(packed, kTc);
    EXPECT_EQ(fraction, 0.25f);

    std::set<ZtStr> names;
    f.timecodeNames(names);
    EXPECT_EQ(names, (std::set<ZtStr>{"edit", "master"}));

    // A tag without a fraction gives -1; an unreadable one is not a timecode.
    ZaSetTag(f.tags, "$$tc_plain", "10:00:00:01");
    EXPECT_TRUE(f.getNamedTimecode("plain", &packed, &fraction));
    EXPECT_EQ(fraction, -1.0f);
    ZaSetTag(f.tags, "$$tc_bad", "later");
    // The 7 marks the output, so the check below shows that an unreadable tag leaves it alone.
    packed = 7;
    EXPECT_FALSE(f.hasNamedTimecode("bad"));
    EXPECT_FALSE(f.getNamedTimecode("bad", &packed, &fraction));
    EXPECT_EQ(packed, 7);
    // A null value takes the tag off the list. Both extra tags must go, or removing "edit" would
    // not leave the frame without a list.
    ZaSetTag(f.tags, "$$tc_bad", ZtStr());
    ZaSetTag(f.tags, "$$tc_plain", ZtStr());

    // Only the timecode is emptied; the fraction stays at 0.25 and means nothing until a timecode
    // is set again.
    f.removeNamedTimecode("master");
    EXPECT_TRUE(f.masterTimecode.isEmpty());
    EXPECT_EQ(f.masterFraction, 0.25f);
    f.removeNamedTimecode("edit");   // the only tag: the list goes
    EXPECT_EQ(f.tags, nullptr);
    // "master" is listed although its timecode was just removed, so a listed name does not prove
    // that a timecode is set; hasNamedTimecode tells that.
    f.timecodeNames(names = {});
    EXPECT_EQ(names, (std::set<ZtStr>{"master"}));
}

TEST(ZaFrame, MergeTagsRenamesCollisions) {
    ZaFrame into, from;
    ZaSetTag(into.tags, "note", "b");
    ZaSetTag(into.tags, "note2", "c");
    ZaSetTag(from.tags, "note", "a");
    ZaSetTag(from.tags, "skip", "s");
    ZaSetTag(from.tags, "new", "n");
    std::set<ZtStr> excluded = {"skip"};
    // The suffix counts up from 2 to the first free name: "note" and "note2" are taken, so the
    // incoming "note" becomes "note3". Existing tags keep their names and values.
    into.mergeTags(from, &excluded);
    EXPECT_EQ(ZaFormatTags(into.tags, false),
              "note \"b\"  note2 \"c\"  note3 \"a\"  new \"n\"");

    ZaFrame empty;
    empty.mergeTags(from, nullptr);
    EXPECT_EQ(ZaFormatTags(empty.tags, false), "note \"a\"  skip \"s\"  new \"n\"");

    // Source and target are the same list, which grows during the merge, so the merge has to stop
    // after the three tags it began with. Each collides with itself and gets the suffix 2.
    empty.mergeTags(empty, nullptr);   // into itself: each tag once more
    EXPECT_EQ(ZaFormatTags(empty.tags, false),
              "note \"a\"  skip \"s\"  new \"n\"  note2 \"a\"  skip2 \"s\"  new2 \"n\"");
}

TEST(ZaFrame, ValueLines) {
    struct Row {
        float value;
        int id;
        const char* line;
    };
    // The value is right-aligned in 13 columns, followed by a space and the id in at least three.
    // Id 1000 overflows its column, yet the space still separates the two numbers.
    const Row rows[] = {
        {0.5f, 3, "          0.5   3\n"},
        {-2.0f, 12, "           -2  12\n"},
        {3.14159274f, 1, "    3.1415927   1\n"},
        {1e-7f, 1000, "        1e-07 1000\n"},
    };
    for (const Row& r : rows) {
        std::ostringstream os;
        // With these settings 0.5 would print as 0.50 and 1e-7f as 0.00, so the expected lines
        // also show that the writer brings its own number format.
        os.setf(std::ios::fixed);
        os.precision(2);
        ZtErrorState es;
        EXPECT_TRUE(ZaWriteValueLine(ZaVar(r.value), os, r.id, es));
        EXPECT_EQ(os.str(), r.line);
        // The caller's settings are restored.
        EXPECT_EQ(os.precision(), 2);
        EXPECT_TRUE(os.flags() & std::ios::fixed);
    }
}

TEST(ZaFrame, TextRecordLayout) {
    ZaFrame f = frameOf({0.5f, -2}, 7);
    EXPECT_EQ(written(f),
              " Results for frame    7\n"
              "    Value      #   Description\n"
              "          0.5   1\n"
              "           -2   2\n");
    f.masterTimecode = kTc;
    ZaSetTag(f.tags, "n", "1");
    ZaSetTag(f.tags, "m", "x y");
    // The tag line takes the place of the column headings, so the values start on the third line
    // in both layouts.
    EXPECT_EQ(written(f),
              " Results for frame    7 01:02:03:04\n"
              ":n \"1\"  :m \"x y\"\n"
              "          0.5   1\n"
              "           -2   2\n");
}

TEST_F(ZaFrameRead, TextRecordRoundTrips) {
    ZaFrame f = frameOf({0.5f, -2, 1.23456789e10f, 3e-9f}, 7);
    std::vector<ZaFrame> frames;
    frames.push_back(f);
    // This is the largest id a record may have; TextRecordErrors has 10000001 refused.
    f.frameId = 10000000;
    f.masterTimecode = kTc;
    f.masterFraction = 0.75f;
    // Unescaped, the inner quote would end the value early when the tag line is read back.
    ZaSetTag(f.tags, "quote", "a\"b\\c");
    ZaSetTag(f.tags, "$$tc_edit", "01:00:00:00.5000");
    frames.push_back(f);

    for (const ZaFrame& original : frames) {
        std::istringstream in(written(original));
        ZaFrame back;
        back.masterFraction = 0.125f;
        EXPECT_TRUE(back.readText(in, original.numValues()));
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
        // Equality leaves out masterFraction, so this holds although the original has 0.75 and the
        // frame read back has 0.125.
        EXPECT_TRUE(back == original) << written(back);
        EXPECT_EQ(back.masterFraction, 0.125f);   // not stored, not changed
        if (!back.masterTimecode.isEmpty()) {
            EXPECT_EQ(ZtPackedTimecodeRate(&back.masterTimecode.value()), 0);
        }
    }
}

TEST_F(ZaFrameRead, ReadsSuccessiveRecordsAndTheLastLineWithoutNewline) {
    ZaFrame a = frameOf({1, 2}, 1), b = frameOf({3, 4}, 2);
    std::string text = written(a) + written(b);
    // The last number now ends at the end of the file, and reaching that end while reading it must
    // not count as a failure.
    text.pop_back();
    std::istringstream in(text);
    ZaFrame ra, rb;
    // The first read has to stop right behind its second value line, or the next one would not
    // start at a title.
    EXPECT_TRUE(ra.readText(in, 2));
    EXPECT_TRUE(rb.readText(in, 2));
    EXPECT_TRUE(ra == a);
    EXPECT_TRUE(rb == b);
}

TEST_F(ZaFrameRead, TextRecordErrors) {
    const char* head = " Results for frame    3\n    Value      #   Description\n";
    struct Row {
        std::string text;
        int numValues;
        const char* messages;
    };
    // The id due on a value line is its position, so a 5 on the second line is an invalid id for
    // variable 2. A failure on a later line also names the last id that was read well; on the
    // first line there is none to name.
    const Row rows[] = {
        {std::string(head) + "     1   1\n     2   5\n", 2,
         "Invalid id for system variable 2.\n"
         "Unable to the read system variable after system variable id 1.\n"},
        {std::string(head) + "     1   2\n", 2,
         "Invalid id for system variable 1.\nUnable to read first system variable.\n"},
        {std::string(head) + "     1   1\n", 3,
         "Error reading file\nUnable to the read system variable after system variable id 1.\n"},
        {std::string(head) + "     x   1\n", 1,
         "Error reading file\nUnable to read first system variable.\n"},
        {" Results for frame    0\n", 0, "Invalid frame id 0.\n"},
        {" Results for frame 10000001\n", 0, "Invalid frame id 10000001.\n"},
        {" Results for frame   -4\n", 0, "Invalid frame id -4.\n"},
        {" Results for frame abc\n", 0, "Error reading file.\n"},
        {" Results", 0, "Error reading file.\n"},
        {" Results for frame    3 soon\nx\n", 0, "Unable to convert \"soon\" to timecode.\n"},
        {" Results for frame    3\n", 0, "Unexpected end of file encountered.\n"},
        {" Results for frame    3\n:a \"open\n     1   1\n", 1,
         "No closing '\"' found.\nUnable to read value for tag \"a\".\n"
         "Unable to read tag value pair.\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        ZtGlobalErrorState.clear();
        std::istringstream in(r.text);
        // The frame starts with two values and a timecode, so the checks below show that a failed
        // read empties it and keeps neither old nor half-read content.
        ZaFrame f = frameOf({5, 6}, 9);
        f.masterTimecode = kTc;
        EXPECT_FALSE(f.readText(in, r.numValues));
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), r.messages);
        EXPECT_EQ(f.numValues(), 0);
        EXPECT_TRUE(f.masterTimecode.isEmpty());
    }
}

TEST_F(ZaFrameRead, WrongIdLineStillStoresItsValue) {
    std::istringstream in("   2.5   4\n");
    ZaVar v;
    // The value is stored before the id is compared, so the caller has to go by the return value
    // and not by whether v changed.
    EXPECT_FALSE(ZaReadValueLine(&v, in, 1));
    EXPECT_EQ(v.value, 2.5f);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Invalid id for system variable 1.\n");
}

TEST_F(ZaFrameRead, AnyLengthReadsUpToTheNextRecord) {
    ZaFrame a = frameOf({}, 4), b = frameOf({9}, 5);
    a.setNumValues(120);
    // Quarters up to 29.75 are exact as floats and short in decimal, so the values can be compared
    // exactly after the trip through text.
    for (int i = 0; i < 120; ++i)
        a.values.items[i] = float(i) / 4;
    a.masterTimecode = kTc;
    ZaSetTag(a.tags, "n", "1");
    std::istringstream in(written(a) + written(b));
    ZaFrame back;
    EXPECT_TRUE(back.readTextAnyLength(in));
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
    EXPECT_EQ(back.frameId, 4);
    EXPECT_EQ(valuesOf(back), valuesOf(a));
    // Neither timecode nor tags are read.
    EXPECT_TRUE(back.masterTimecode.isEmpty());
    EXPECT_EQ(back.tags, nullptr);

    // The "x" on the second line draws no message, because this reader passes over whatever stands
    // in the place of the headings or tags. The first complaint is about id 3 where 2 is due.
    std::istringstream bad(" Results for frame    2\nx\n     1   1\n     2   3\n");
    EXPECT_FALSE(back.readTextAnyLength(bad));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Invalid id for system variable 2.\n"
              "Unable to the read system variable after system variable id 1.\n");
    EXPECT_EQ(back.numValues(), 0);

    for (const char* text : {" Results for frame    0\n", " Results for frame 9"}) {
        ZtGlobalErrorState.clear();
        std::istringstream in2(text);
        EXPECT_FALSE(back.readTextAnyLength(in2));
        EXPECT_TRUE(ZtGlobalErrorState.isError());
    }
}

// The value list of a file whose read fails part way ends at the failure:
// the values before it were taken for the frame and the report of the
// failed read was cleared with the message that ends the list.
TEST_F(ZaFrameRead, AnyLengthStopsAtAFailedRead_ItTookThePartForTheFrame) {
    const std::string text = written(frameOf({1, 2, 3, 4}, 6));
    // The last "3" in the text is the id on the third value line, so the stream delivers two whole
    // lines and a value without its id before it fails.
    vtest::ReadFailsAfter in(text.substr(0, text.rfind("3")), "p.svp", &ZtGlobalErrorState);
    ZaFrame back;
    EXPECT_FALSE(back.readTextAnyLength(in));
    EXPECT_EQ(back.numValues(), 0);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Connection reset by peer\nUnable to read \"p.svp\".\n");
}

TEST_F(ZaFrameRead, TagsThatCannotBeReadBackAreRefused) {
    ZaFrame f = frameOf({1}, 3);
    ZaSetTag(f.tags, "ok", "1");
    // Tags share one line of the record, so a reader would meet an opening quote without its
    // closing one, an error in TextRecordErrors.
    ZaSetTag(f.tags, "note", "first line\nsecond line");
    ZtOSStream os;
    ZtErrorState es;
    EXPECT_FALSE(f.writeText(os, es));
    EXPECT_EQ(messagesOf(es),
              "Unable to write frame 3: The tag \"note\" has a value that holds a line break and "
              "cannot be written on one line.\n");
    EXPECT_EQ(os.str(), "");   // nothing of the record is written

    // Through the other form, the tags given are checked, not the frame's.
    ZtErrorState es2;
    ZtOSStream os2;
    EXPECT_TRUE(f.writeText(os2, nullptr, es2));
    EXPECT_FALSE(es2.hasMessages());
}

TEST(ZaFrame, FailedStreamIsReported) {
    std::ostringstream os;
    // A stream that is already bad ignores all output, so the failure shows at the first thing
    // written, the title with the frame number.
    os.setstate(std::ios::badbit);
    ZtErrorState es;
    EXPECT_FALSE(frameOf({1}, 1).writeText(os, es));
    EXPECT_EQ(messagesOf(es), "Unable to write frame number.\n");
}

TEST(ZaFrame, FramesMoveInsideGrowingArrays) {
    ZtDArray<ZaFrame> frames;
    // Forty appends make the array grow with frames in it, while each local f is destroyed at the
    // end of its pass. Every stored frame therefore needs its own tag list, and it must survive
    // the moves.
    for (int i = 1; i <= 40; ++i) {
        ZaFrame f = frameOf({float(i), float(-i)}, i);
        ZaSetTag(f.tags, "n", ZtStr("x") + ZtStr(std::to_string(i).c_str()));
        f.masterTimecode = ZtPackTimecode(0, 0, 1, i, 0);
        frames.append(f);
    }
    for (int i = 1; i <= 40; ++i) {
        const ZaFrame& f = frames.items[i - 1];
        EXPECT_EQ(f.frameId, i);
        EXPECT_EQ(valuesOf(f), (std::vector<float>{float(i), float(-i)}));
        EXPECT_EQ(ZaTagValue(*f.tags, "n"), ZtStr(("x" + std::to_string(i)).c_str()));
        EXPECT_EQ(f.masterTimecode.value(), ZtPackTimecode(0, 0, 1, i, 0));
    }
}
