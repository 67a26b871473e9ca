/*
 * Exercises timecodes as a five-field record, as a single packed int and as text, then the
 * arithmetic, stripe and frame-rate calls built on them. Small helpers build records without
 * checking them and turn results back into one string, so a single comparison covers hours,
 * minutes, seconds, frames and rate. Most tests walk a table of cases, with a trace naming the
 * failing row. Calls expected to end the process run in a child, whose signal is checked. Parser
 * messages land in the global error state, which is shared between tests, so whoever causes
 * messages has to clear them.
 */
#include "base/ZtTimecode.h"

#include "base/ZtErrorState.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Does no range check, so tests can build records such as hour 24, minute -1 or frame 30 at rate
// 30 and hand them to isValid and normalize. A rate of 0 means the record carries none.
ZtTimecode tc(int h, int m, int s, int f, int rate = 0) {
    ZtTimecode t;
    t.hours = h;
    t.minutes = m;
    t.seconds = s;
    t.frames = f;
    t.rate = rate;
    return t;
}

int packed(int h, int m, int s, int f, int rate = 0) { return ZtPackTimecode(h, m, s, f, rate); }

// "hh:mm:ss:ff/rate" of all five fields, for comparing records in one go.
std::string fields(const ZtTimecode& t) {
    char buf[80];
    // The widths are minimums: frame 156 prints as three digits and hour -1 as "-1". Five ints of
    // at most 11 characters, four separators and the terminator need 60 bytes, so 80 cannot
    // truncate.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%02d/%d", t.hours, t.minutes, t.seconds,
                  t.frames, t.rate);
    return buf;
}

// Takes the value by copy because ZtUnpackTimecode wants an address; this way the result of a call
// can be passed straight in.
std::string fieldsOf(int p) {
    ZtTimecode t;
    ZtUnpackTimecode(&p, &t);
    return fields(t);
}

// Gives "" when there is no message, so a missing message shows up as a failed comparison and not
// as a null access.
std::string newestMessage() {
    ZtErrorMessage* m = ZtGlobalErrorState.message();
    return m ? m->text().chars() : "";
}

}  // namespace

TEST(ZtTimecode, PackedForm) {
    // The first record has the highest value each field may take; the second is all zero. Both
    // ends have to survive the round trip.
    const ZtTimecode cases[] = {tc(23, 59, 59, 156, 157), tc(0, 0, 0, 0, 0), tc(1, 2, 3, 4, 30),
                                tc(12, 0, 59, 0, 25)};
    for (const ZtTimecode& t : cases) {
        int p;
        t.pack(&p);
        EXPECT_EQ(p, ZtPackTimecode(t.hours, t.minutes, t.seconds, t.frames, t.rate));
        EXPECT_EQ(fieldsOf(p), fields(t));
        EXPECT_EQ(ZtPackedTimecodeRate(&p), t.rate);
    }
    EXPECT_EQ(packed(0, 0, 0, 0, 0), 0);
    // One frame is worth 158 in the packed int, a slot for each rate from 0 to 157, so frame 1 at
    // rate 2 gives 1 * 158 + 2 = 160.
    EXPECT_EQ(packed(0, 0, 0, 1, 2), 160);
    // Packed without gaps, a day takes 86400 seconds * 157 frame values * 158 rate values =
    // 2143238400 codes, just below the 32-bit limit of 2147483647. Raising the frame and rate
    // limits by even one would pass it and turn late timecodes negative.
    EXPECT_GT(packed(23, 59, 59, 156, 157), 0);   // no overflow

    int p = packed(1, 2, 3, 4, 30);
    // Only the rate is replaced; frame 4 stays frame 4 and is not rescaled from 30 to 25.
    ZtPackedTimecodeSetRate(&p, 25);
    EXPECT_EQ(fieldsOf(p), "01:02:03:04/25");
    // The rate takes part in the packed order but not in the comparison.
    EXPECT_NE(packed(1, 2, 3, 4, 30), packed(1, 2, 3, 4, 25));
    EXPECT_EQ(ZtComparePackedTimecodes(packed(1, 2, 3, 4, 30), packed(1, 2, 3, 4, 25)), 0);
    // The closest neighbours with different frames: 4 * 158 + 157 = 789 against 5 * 158 + 0 = 790.
    // Even the highest rate does not carry into the frame field, so the order of the time fields
    // holds.
    EXPECT_EQ(ZtComparePackedTimecodes(packed(1, 2, 3, 4, 157), packed(1, 2, 3, 5, 0)), -1);
    EXPECT_EQ(ZtComparePackedTimecodes(packed(2, 0, 0, 0), packed(1, 59, 59, 29)), 1);
}

TEST(ZtTimecode, Parts) {
    // Parts are numbered from 1 (hour) to 4 (frame), while indexes run from 0 to 3; the two calls
    // convert between them.
    EXPECT_EQ(ZtTimecodePartIndex(1), 0);
    EXPECT_EQ(ZtTimecodePartIndex(4), 3);
    EXPECT_EQ(ZtTimecodePartOfIndex(0), 1);
    EXPECT_EQ(ZtTimecodePartOfIndex(3), 4);
    EXPECT_EQ(ZtTimecodePartMax(1, 30), 23);
    EXPECT_EQ(ZtTimecodePartMax(2, 30), 59);
    EXPECT_EQ(ZtTimecodePartMax(3, 30), 59);
    // The highest frame is one below the rate. With rate 0 there is nothing to derive it from, so
    // the limit is the largest frame that can be packed, 156.
    EXPECT_EQ(ZtTimecodePartMax(4, 30), 29);
    EXPECT_EQ(ZtTimecodePartMax(4, 0), 156);
    // Part 5 still returns, with 0, whereas part 0 ends the process in the child run below.
    EXPECT_EQ(ZtTimecodePartMax(5, 30), 0);
    EXPECT_STREQ(ZtTimecodePartName(1), "hour");
    EXPECT_STREQ(ZtTimecodePartName(4), "frame");

    // Validity depends on the record's own rate: frame 156 passes here with no rate, but frame 30
    // fails at rate 30, where 29 is the last.
    EXPECT_TRUE(tc(23, 59, 59, 156).isValid());
    EXPECT_TRUE(tc(23, 59, 59, 29, 30).isValid());
    EXPECT_FALSE(tc(23, 59, 59, 30, 30).isValid());
    EXPECT_FALSE(tc(24, 0, 0, 0).isValid());
    // isPartValid looks at one part alone: the bad minute fails as part 2, and the hour of the
    // same record still passes as part 1.
    EXPECT_FALSE(tc(0, -1, 0, 0).isPartValid(2));
    EXPECT_TRUE(tc(0, -1, 0, 0).isPartValid(1));

    // Part numbers outside 1-4 are programming errors.
    auto partMax0 = vtest::runInChild([] { return ZtTimecodePartMax(0, 30); });
    EXPECT_NE(partMax0.signal, 0);
    EXPECT_EQ(partMax0.output, "Invalid timecode part.\n");
    EXPECT_NE(vtest::runInChild([] { return ZtTimecodePartIndex(5); }).signal, 0);
    EXPECT_NE(vtest::runInChild([] { return ZtTimecodePartOfIndex(4); }).signal, 0);
    // Adding 0 promotes the character to int, so the lambda returns a number as the others do and
    // not a pointer.
    EXPECT_NE(vtest::runInChild([] { return ZtTimecodePartName(0)[0] + 0; }).signal, 0);
}

TEST(ZtTimecode, FrameCounts) {
    struct Case {
        int frames, fps;
        bool dropFrame;
        const char* text;
    };
    // Drop-frame counting skips labels, not frames. Minute 0 has 1800 labels and minute 1 has
    // 1798, so minute 2 starts at count 3598. Ten minutes hold 10 * 1800 - 9 * 2 = 17982 frames,
    // and an hour 6 * 17982 = 107892. Without dropping, an hour at 25 is 90000 and the last frame
    // of the day 86400 * 25 - 1 = 2159999.
    const Case cases[] = {
        {0, 30, true, "00:00:00:00/30"},
        {1799, 30, true, "00:00:59:29/30"},
        {1800, 30, true, "00:01:00:02/30"},   // 00 and 01 skipped
        {3598, 30, true, "00:02:00:02/30"},
        {17981, 30, true, "00:09:59:29/30"},
        {17982, 30, true, "00:10:00:00/30"},  // every tenth minute keeps them
        {17983, 30, true, "00:10:00:01/30"},
        {107892, 30, true, "01:00:00:00/30"},
        {1800, 30, false, "00:01:00:00/30"},
        {90000, 25, false, "01:00:00:00/25"},
        {2159999, 25, false, "23:59:59:24/25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZtTimecode t;
        t.setFromFrames(c.frames, c.fps, c.dropFrame);
        EXPECT_EQ(fields(t), c.text);
        // The inverse has to give back the same count, which also shows that no two counts in the
        // table share a label.
        EXPECT_EQ(t.toFrames(c.fps, c.dropFrame), c.frames);
    }

    ZtTimecode t;
    // Negative counts wrap backwards from midnight, so -1 is the last frame of the day; counts
    // past the end of the day do not wrap, as the next check shows.
    t.setFromFrames(-1, 30, false);
    EXPECT_EQ(fields(t), "23:59:59:29/30");
    t.setFromFrames(30 * 86400 + 30, 30, false);   // the hours are not wrapped
    EXPECT_EQ(fields(t), "24:00:01:00/30");
    // Starts from a record with every field set, rate 7 included, to show that a zero frame rate
    // leaves all five untouched.
    t = tc(1, 2, 3, 4, 7);
    t.setFromFrames(100, 0, false);                // no rate: nothing to count by
    EXPECT_EQ(fields(t), "01:02:03:04/7");

    // 1.5 seconds at 30 is 45 frames, that is 1 second and 15 frames.
    t.setFromSeconds(30, 1.5);
    EXPECT_EQ(fields(t), "00:00:01:15/30");
    EXPECT_DOUBLE_EQ(tc(0, 1, 0, 15).toSeconds(30), 60.5);
    // With no rate the 15 frames have no length in seconds, so they are left out and only the
    // whole minute counts.
    EXPECT_DOUBLE_EQ(tc(0, 1, 0, 15).toSeconds(0), 60.0);
}

TEST(ZtTimecode, StepAndNormalize) {
    struct Case {
        ZtTimecode from;
        const char* op;   // "+", "-" or "n" (normalize)
        int rate;
        const char* to;
    };
    // The rate is an argument of the step and is not stored, which is why the results still end in
    // "/0". Increment and decrement wrap at midnight. Normalize takes one rate's worth off the
    // frames and carries one second: 65 at 30 becomes 1 second and 35 frames, which is still out
    // of range. Callers with larger excesses cannot rely on a single call.
    const Case cases[] = {
        {tc(23, 59, 59, 29), "+", 30, "00:00:00:00/0"},
        {tc(1, 0, 59, 29), "+", 30, "01:01:00:00/0"},
        {tc(1, 2, 3, 4), "+", 30, "01:02:03:05/0"},
        {tc(1, 1, 0, 0), "-", 30, "01:00:59:29/0"},
        {tc(0, 0, 0, 0), "-", 30, "23:59:59:29/0"},
        {tc(0, 0, 0, 0), "-", 25, "23:59:59:24/0"},
        {tc(0, 0, 59, 30), "n", 30, "00:01:00:00/0"},
        {tc(23, 59, 59, 30), "n", 30, "00:00:00:00/0"},   // the carry out of the hours is dropped
        {tc(0, 0, 0, 65), "n", 30, "00:00:01:35/0"},      // each field reduced once only
        {tc(1, 61, 0, 0), "n", 30, "02:01:00:00/0"},
        {tc(1, 2, 3, 4), "n", 0, "01:02:03:04/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fields(c.from) + " " + c.op);
        // The step changes the record in place, so it works on a copy of the constant table row.
        ZtTimecode t = c.from;
        if (c.op[0] == '+')
            t.increment(c.rate);
        else if (c.op[0] == '-')
            t.decrement(c.rate);
        else
            t.normalize(c.rate);
        EXPECT_EQ(fields(t), c.to);
    }
}

TEST(ZtTimecode, TextForm) {
    ZtTimecode t = tc(1, 2, 3, 4, 30);
    // In the long form the first flag picks ';' before the frames and the second appends the rate.
    // A fraction of zero or more is printed with four decimals, even 0.0 as ".0000"; the negative
    // value in the next check leaves it out.
    EXPECT_STREQ(ZtTimecodeToStr(t, false, true, 0.5f).chars(), "01:02:03:04.5000/30");
    EXPECT_STREQ(ZtTimecodeToStr(t, true, false, -1.0f).chars(), "01:02:03;04");
    EXPECT_STREQ(ZtTimecodeToStr(t, false, false, 0.0f).chars(), "01:02:03:04.0000");
    EXPECT_STREQ(ZtTimecodeToStr(t, false, false, 0.25f).chars(), "01:02:03:04.2500");
    // The two-argument form reads its flag differently: true here appends the rate, while true in
    // the same place of the long form selects ';'. Adding arguments to such a call therefore
    // changes its meaning.
    EXPECT_STREQ(ZtTimecodeToStr(t, true).chars(), "01:02:03:04/30");
    // The rate is asked for, but a record with rate 0 has none to show, so no "/0" appears.
    EXPECT_STREQ(ZtTimecodeToStr(tc(1, 2, 3, 4, 0), false, true, 0.5f).chars(),
                 "01:02:03:04.5000");
    EXPECT_STREQ(ZtTimecodeToStr(tc(10, 20, 30, 120), false).chars(), "10:20:30:120");
    int p = packed(23, 59, 59, 24, 25);
    EXPECT_STREQ(ZtPackedTimecodeToStr(p, true).chars(), "23:59:59:24/25");
    EXPECT_STREQ(ZtPackedTimecodeToStr(p, true, false, 0.125f).chars(), "23:59:59;24.1250");
}

TEST(ZtTimecode, ParserMessages) {
    struct Case {
        const char* text;
        const char* message;   // "" for success
        const char* record;    // the record afterwards (starting from zero)
        // A text without '.' yields -1, so callers can tell it from a bare "." at the end, which
        // yields 0.
        float fraction;
        bool dropFrame;
    };
    // The records show the order of parsing. A bad rate leaves the record all zero, so the rate is
    // examined before any part is stored; it also sets the frame limit, as "01:02:03:30/30" is
    // refused with 0-29. Parts are stored from left to right, and a number out of range is stored
    // before it is refused, while text that is no number is not. On these failures the rate field
    // stays 0. A ';' counts only before the frames, where it marks drop-frame.
    const Case cases[] = {
        {"01:02:03:04", "", "01:02:03:04/0", -1, false},
        {"01:02:03;04.25/30", "", "01:02:03:04/30", 0.25f, true},
        {"1:2:3:4", "", "01:02:03:04/0", -1, false},
        {"01:02:03:156", "", "01:02:03:156/0", -1, false},
        {"01:02:03:04.", "", "01:02:03:04/0", 0, false},
        {"23:59:59:29/30", "", "23:59:59:29/30", -1, false},
        {"01:02:03:30/30", "Invalid value (30) for frame.  Valid range of value is 0-29.",
         "01:02:03:30/0", -1, false},
        {"01:02:03:157", "Invalid value (157) for frame.  Valid range of value is 0-156.",
         "01:02:03:157/0", -1, false},
        {"24:00:00:00", "Invalid value (24) for hour.  Valid range of value is 0-23.",
         "24:00:00:00/0", -1, false},
        {"01:60:00:00", "Invalid value (60) for minute.  Valid range of value is 0-59.",
         "01:60:00:00/0", -1, false},
        {"-1:00:00:00", "Invalid value (-1) for hour.  Valid range of value is 0-23.",
         "-1:00:00:00/0", -1, false},
        {"01:02", "No value given for second.", "01:02:00:00/0", -1, false},
        {"01:02:03", "No value given for frame.", "01:02:03:00/0", -1, false},
        {"", "No value given for hour.", "00:00:00:00/0", -1, false},
        {"01::03:04", "No value given for minute.", "01:00:00:00/0", -1, false},
        {"aa:00:00:00", "Invalid value (aa) for hour.", "00:00:00:00/0", -1, false},
        {"01:02:x", "Invalid value (x) for second.", "01:02:00:00/0", -1, false},
        {"01;02:03:04", "Expecting separator character ';' after hour.", "01:00:00:00/0", -1,
         false},
        {"01:02;03:04", "Expecting separator character ';' after minute.", "01:02:00:00/0", -1,
         false},
        {"01:02:03-04", "Expecting separator character '-' after second.", "01:02:03:00/0", -1,
         false},
        {" 01:02:03:04", "Invalid character ' ' in timecode.", "00:00:00:00/0", -1, false},
        {"01:\t02:03:04", "Invalid character ' ' in timecode.", "01:00:00:00/0", -1, false},
        {"01:02:03:04 ", "Unexpected extra characters \" \" in timecode.", "01:02:03:04/0", -1,
         false},
        {"01:02:03:04:05", "Unexpected extra characters \":05\" in timecode.", "01:02:03:04/0",
         -1, false},
        {"01:02:03:04.x", "Invalid value \".x\" for timecode fraction.", "01:02:03:04/0", -1,
         false},
        {"01:02:03:04.5.5", "Invalid value \".5.5\" for timecode fraction.", "01:02:03:04/0", -1,
         false},
        {"01:02:03:04/", "No value given for timecode frame rate.", "00:00:00:00/0", -1, false},
        {"01:02:03:04/200", "The timecode frame rate cannot be greater than 157.",
         "00:00:00:00/0", -1, false},
        {"01:02:03:04/0", "Invalid value \"0\" given for timecode frame rate.", "00:00:00:00/0",
         -1, false},
        {"01:02:03:04/3x", "Invalid value \"3x\" given for timecode frame rate.",
         "00:00:00:00/0", -1, false},
        {"01:02:03:04/25/", "Invalid value \"25/\" given for timecode frame rate.",
         "00:00:00:00/0", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        bool ok = *c.message == '\0';
        // Each text is parsed with and without reporting. The return value and the record have to
        // be the same both times; only the message may differ.
        for (bool report : {true, false}) {
            // Without this, messages of the previous pass would be taken for messages of this
            // call.
            ZtGlobalErrorState.clear();
            ZtTimecode t;
            // No successful case expects 7, so an unwritten fraction is noticed. The flag starts
            // as true for the same reason: most successful cases expect false.
            float fraction = 7;
            bool dropFrame = true;
            EXPECT_EQ(ZtParseTimecode(c.text, &t, &fraction, &dropFrame, report), ok);
            EXPECT_EQ(fields(t), c.record);
            // The fraction and flag are compared only after a success; nothing is fixed here about
            // their values after a failure.
            if (ok) {
                EXPECT_EQ(fraction, c.fraction);
                EXPECT_EQ(dropFrame, c.dropFrame);
            }
            if (report && !ok) {
                EXPECT_EQ(newestMessage(), c.message);
                // One fault gives exactly one message, not a chain of follow-ups from the
                // remaining parts.
                EXPECT_FALSE(ZtGlobalErrorState.message()->hasNext());
            } else {
                EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
            }
        }
    }
    ZtGlobalErrorState.clear();

    // A recognisable start value: unlike ZtParseTimecode, which leaves the parts it has read, the
    // packed form leaves its output alone on failure.
    int p = 99;
    EXPECT_FALSE(ZtParsePackedTimecode("01:02", &p, false));
    EXPECT_EQ(p, 99);   // stored only on success
    EXPECT_TRUE(ZtParsePackedTimecode("01:02:03:04/30", &p, false));
    EXPECT_EQ(p, packed(1, 2, 3, 4, 30));
}

TEST(ZtTimecode, PackedArithmetic) {
    int a = packed(23, 59, 59, 29, 30);
    EXPECT_EQ(fieldsOf(ZtPackedTimecodeAddFrames(&a, 1)), "00:00:00:00/30");
    int b = packed(0, 0, 0, 0, 30);
    EXPECT_EQ(fieldsOf(ZtPackedTimecodeAddFrames(&b, -1)), "23:59:59:29/30");
    // The call returns the sum and does not change b, which is still zero here; had the -1 above
    // been stored, the result would be frame 4. Whole days drop out, so two days and 5 frames give
    // 00:00:00:05.
    EXPECT_EQ(fieldsOf(ZtPackedTimecodeAddFrames(&b, 2 * 30 * 86400 + 5)), "00:00:00:05/30");
    EXPECT_EQ(fieldsOf(ZtPackedTimecodeAddFrames(&b, -3 * 30 * 86400 - 1)), "23:59:59:29/30");
    int noRate = packed(1, 0, 0, 0, 0);
    // Without a rate, frames cannot be carried into seconds, so the value comes back unchanged.
    EXPECT_EQ(ZtPackedTimecodeAddFrames(&noRate, 10), noRate);

    int x = packed(0, 0, 1, 0), y = packed(23, 59, 59, 0);
    // The difference goes the short way round midnight: 1 - 86399 = -86398 seconds, plus a day of
    // 86400, gives 2. Swapping the operands flips the sign.
    EXPECT_DOUBLE_EQ(ZtPackedTimecodeDiff(&x, &y, 30), 2.0);
    EXPECT_DOUBLE_EQ(ZtPackedTimecodeDiff(&y, &x, 30), -2.0);
    int h12 = packed(12, 0, 0, 0), zero = packed(0, 0, 0, 0);
    // Exactly half a day is equally far both ways; the result is the positive one.
    EXPECT_DOUBLE_EQ(ZtPackedTimecodeDiff(&h12, &zero, 30), 43200.0);
    int q = packed(0, 0, 0, 15, 30), r = packed(0, 0, 0, 0, 25);
    EXPECT_DOUBLE_EQ(ZtPackedTimecodeDiff(&q, &r), 0.5);   // each at its own rate

    int outP;
    float outF;
    int pa = packed(1, 0, 0, 0, 30), pb = packed(1, 0, 0, 1, 30);
    // The blend runs over timecode and fraction together, with the last argument as weight. Here
    // both timecodes are equal, so only the fractions 0.2 and 0.6 meet halfway at 0.4.
    ZtBlendFractionalTimecode(&outP, &outF, &pa, &pa, 0.2f, 0.6f, 0.5f);
    EXPECT_EQ(outP, pa);
    EXPECT_FLOAT_EQ(outF, 0.4f);
    // Measured in frames from pa, the ends are 0.8 and 1.4. Their middle, 1.1, passes a whole
    // frame, so the timecode moves on to pb and 0.1 remains.
    ZtBlendFractionalTimecode(&outP, &outF, &pa, &pb, 0.8f, 0.4f, 0.5f);
    EXPECT_EQ(outP, pb);
    EXPECT_FLOAT_EQ(outF, 0.1f);
    // Here the ends are 0.2 and 1.0; the middle, 0.6, stays within the first frame.
    ZtBlendFractionalTimecode(&outP, &outF, &pa, &pb, 0.2f, 0.0f, 0.5f);
    EXPECT_EQ(outP, pa);
    EXPECT_FLOAT_EQ(outF, 0.6f);

    // The timecode decides first and the fraction only between equal timecodes, so f3 sorts last
    // although its fraction is the smallest.
    ZtFractionalTimecode f1{pa, 0.5f}, f2{pa, 0.75f}, f3{pb, 0.0f};
    EXPECT_TRUE(f1 < f2);
    EXPECT_TRUE(f2 < f3);
    EXPECT_TRUE(f3 > f1);
    EXPECT_TRUE(f1 != f2);
}

TEST(ZtTimecode, TimecodeAtFrame) {
    struct Case {
        const char* text;
        bool dropFrame;
        // The frame number at which the text's timecode applies, and the frame number whose
        // timecode is wanted.
        int known, frame;
        float tcRate, frameRate;
        const char* result;
        float fraction;
    };
    // The distance frame - known is scaled by tcRate / frameRate. One frame at 60 is half a
    // timecode frame at 30, hence the fraction 0.5, and two make a whole one. Distances may be
    // negative and wrap at midnight. A rate of 29.97 is packed as 30.
    const Case cases[] = {
        {"01:00:00:00", false, 1, 31, 30, 30, "01:00:01:00/30", 0},
        {"01:00:00:00", false, 1, 2, 30, 60, "01:00:00:00/30", 0.5f},
        {"01:00:00:00", false, 1, 3, 30, 60, "01:00:00:01/30", 0},
        {"00:00:59;29", true, 0, 1, 29.97f, 29.97f, "00:01:00:02/30", 0},
        {"00:00:00:00", false, 10, 9, 25, 25, "23:59:59:24/25", 0},
        {"23:59:59:29", false, 0, 2, 30, 30, "00:00:00:01/30", 0},
        {"01:xx", false, 0, 5, 30, 30, "01:00:00:05/30", 0},   // the parts read before the fault
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float fraction = -5;
        int p = ZtTimecodeAtFrame(c.text, c.dropFrame, c.known, c.frame, &fraction, c.tcRate,
                                  c.frameRate);
        EXPECT_EQ(fieldsOf(p), c.result);
        EXPECT_FLOAT_EQ(fraction, c.fraction);
    }
    // The faulty text in the last row must not report anything. The state is not cleared at the
    // start of this test, so messages left by an earlier one would fail it too.
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

TEST(ZtTimecode, Stripe) {
    const float ntsc = ZtTimecodeRateValue(ZtTimecodeRate29_97);
    // The stripe ties frame 1 to 01:00:00:00, so frame n lies n - 1 frames on: frame 10 gives :09
    // and frame 0 falls one frame before the hour.
    ZtFractionalTimecode anchor{packed(1, 0, 0, 0, 30), 0};
    ZtTimecodeStripe s(ntsc, ntsc, anchor, 1);
    struct Case {
        int frameId;
        const char* result;
        float fraction;
    };
    const Case same[] = {{10, "01:00:00:09/30", 0}, {1, "01:00:00:00/30", 0},
                         {0, "00:59:59:29/30", 0}, {31, "01:00:01:00/30", 0}};
    for (const Case& c : same) {
        ZtFractionalTimecode t = s.timecodeAt(c.frameId);
        EXPECT_EQ(fieldsOf(t.packed), c.result);
        EXPECT_FLOAT_EQ(t.fraction, c.fraction);
    }

    // 30 timecode frames a second over 60 frames a second: half steps.
    ZtTimecodeStripe half(30, 60, anchor, 1);
    EXPECT_EQ(fieldsOf(half.timecodeAt(2).packed), "01:00:00:00/30");
    EXPECT_FLOAT_EQ(half.timecodeAt(2).fraction, 0.5f);
    // Frame 0 is half a timecode frame before the anchor. The timecode is rounded down and the
    // fraction stays positive: frame 29 plus 0.5, not the hour minus 0.5.
    EXPECT_EQ(fieldsOf(half.timecodeAt(0).packed), "00:59:59:29/30");
    EXPECT_FLOAT_EQ(half.timecodeAt(0).fraction, 0.5f);
    // 29.97 timecode over 30 frames: each frame advances 30000/30030 of a
    // timecode frame, exactly, whatever the distance.
    ZtTimecodeStripe drift(ntsc, 30, anchor, 1);
    // 1000 frames on: 1000 * 30000 / 30030 is 999 with a remainder of 30. 999 frames are 33
    // seconds and 9 frames, and the remainder gives the fraction 30/30030.
    EXPECT_EQ(fieldsOf(drift.timecodeAt(1001).packed), "01:00:33:09/30");
    EXPECT_FLOAT_EQ(drift.timecodeAt(1001).fraction, 30.0f / 30030);
    EXPECT_EQ(fieldsOf(drift.timecodeAt(1000).packed), "01:00:33:08/30");
    EXPECT_FLOAT_EQ(drift.timecodeAt(1000).fraction, 60.0f / 30030);
    EXPECT_EQ(fieldsOf(drift.timecodeAt(30031).packed), "01:16:40:00/30");   // 30000 on
    // 30030 frames on is exactly 30000 timecode frames, so the comparison is for an exact zero.
    // Adding up a rounded step per frame could leave a small residue here.
    EXPECT_EQ(drift.timecodeAt(30031).fraction, 0.0f);
    ZtFractionalTimecode halfAnchor{anchor.packed, 0.5f};
    // The anchor's own fraction is carried along: two whole frames further on it is still 0.5.
    EXPECT_FLOAT_EQ(ZtTimecodeStripe(30, 30, halfAnchor, 1).timecodeAt(3).fraction, 0.5f);
}

TEST(ZtTimecode, StripeAnchorSearch) {
    ZtDArray<ZtTimecodeFrame> pairs;
    pairs.append({packed(1, 0, 0, 0, 30), 1});
    pairs.append({packed(1, 0, 0, 10, 30), 11});
    pairs.append({packed(1, 0, 0, 5, 30), 7});   // one frame off the others

    ZtDArray<ZtFractionalTimecode> c = ZtStripeAnchorCandidates(pairs, 30, 30);
    // Each pair is walked back to the timecode it implies for frame 1. The first two agree on
    // 01:00:00:00; the third, frame 5 less 6 frames, gives 00:59:59:29. Duplicates are merged and
    // the result is in ascending order, not in the order of the pairs.
    ASSERT_EQ(c.count, 2);
    EXPECT_EQ(fieldsOf(c.items[0].packed), "00:59:59:29/30");
    EXPECT_EQ(fieldsOf(c.items[1].packed), "01:00:00:00/30");

    ZtTimecodeStripe s(30, 30, c.items[1], 1);
    EXPECT_EQ(s.countMismatches(pairs), 1);
    // Rates do not count as a mismatch.
    ZtDArray<ZtTimecodeFrame> noRates;
    noRates.append({packed(1, 0, 0, 2), 3});
    EXPECT_EQ(s.countMismatches(noRates), 0);

    // The anchor with the fewest mismatches wins: 01:00:00:00 misses one pair, while 00:59:59:29
    // misses two.
    ZtFractionalTimecode best = ZtBestStripeAnchor(pairs, 30, 30);
    EXPECT_EQ(fieldsOf(best.packed), "01:00:00:00/30");
    EXPECT_EQ(best.fraction, 0);

    // Equal counts: the later candidate wins.
    ZtDArray<ZtTimecodeFrame> tie;
    // The later timecode is appended first, so the result shows that the order of the candidates
    // decides, not that of the pairs.
    tie.append({packed(2, 0, 0, 0, 30), 1});
    tie.append({packed(1, 0, 0, 0, 30), 1});
    EXPECT_EQ(fieldsOf(ZtBestStripeAnchor(tie, 30, 30).packed), "02:00:00:00/30");

    // Fractions are raised to hundredths: 30 over 90 frames a second.
    ZtDArray<ZtTimecodeFrame> third;
    // Frame 2 is one frame past frame 1, which at 90 is a third of a timecode frame. Walking back
    // gives 00:59:59:29 plus 0.6667, raised to 0.67.
    third.append({packed(1, 0, 0, 0, 0), 2});
    ZtDArray<ZtFractionalTimecode> t = ZtStripeAnchorCandidates(third, 30, 90);
    ASSERT_EQ(t.count, 1);
    EXPECT_EQ(fieldsOf(t.items[0].packed), "00:59:59:29/30");
    EXPECT_FLOAT_EQ(t.items[0].fraction, 0.67f);
}

TEST(ZtTimecode, FrameRateTable) {
    EXPECT_STREQ(ZtTimecodeRateName(0).chars(), "23.976");
    EXPECT_STREQ(ZtTimecodeRateName(4).chars(), "29.97df");
    EXPECT_STREQ(ZtTimecodeRateName(9).chars(), "60");
    EXPECT_TRUE(ZtTimecodeRateName(ZtTimecodeRateNone).isNull());
    EXPECT_EQ(ZtTimecodeRateValue(ZtTimecodeRateNone), 0.0f);
    // Compared for exact equality, so the table value has to come from this same float division
    // and not from a rounded decimal such as 23.976.
    EXPECT_EQ(ZtTimecodeRateValue(0), 24.0f / 1.001f);
    EXPECT_EQ(ZtTimecodeRateValue(6), 48.0f / 1.001f);
    EXPECT_NEAR(ZtTimecodeRateValue(8), 59.940056f, 1e-5);
    float v;
    bool df;
    // Indexes 3 and 4 are both found for 29.97; the drop-frame flag is what tells them apart.
    ZtTimecodeRateInfo(&v, &df, 4);
    EXPECT_NEAR(v, 29.970028f, 1e-5);
    EXPECT_TRUE(df);
    ZtTimecodeRateInfo(&v, &df, 3);
    EXPECT_FALSE(df);
    EXPECT_NE(vtest::runInChild([] { return ZtTimecodeRateName(10).isNull() ? 1 : 2; }).signal,
              0);
    EXPECT_NE(vtest::runInChild([] { return int(ZtTimecodeRateValue(10)); }).signal, 0);

    EXPECT_EQ(ZtTimecodeRateFromName("29.97df"), 4);
    EXPECT_EQ(ZtTimecodeRateFromName("30"), 5);
    // Names are matched as text, not as numbers: a further zero or a leading space is enough to
    // find nothing.
    EXPECT_EQ(ZtTimecodeRateFromName("29.970"), ZtTimecodeRateNone);
    EXPECT_EQ(ZtTimecodeRateFromName(" 30"), ZtTimecodeRateNone);
    EXPECT_EQ(ZtTimecodeRateFromName(ZtStr()), ZtTimecodeRateNone);

    struct Find {
        bool dropFrame, exactOnly;
        float value;
        ZtTimecodeRate rate;
    };
    // An exact search allows a small tolerance, so 29.97 and 29.9701 both find the rate 30 /
    // 1.001. Otherwise a near rate will do: 26 gets index 2 and 100 gets 9, but 10 still finds
    // none, which is 11 here. The drop-frame flag must match as well, so an exact 30 with
    // drop-frame has no entry.
    const Find finds[] = {
        {false, true, 29.97f, 3}, {true, true, 29.97f, 4},   {false, true, 29.9701f, 3},
        {false, true, 26, 11},    {false, false, 26, 2},     {false, false, 10, 11},
        {false, false, 100, 9},   {true, false, 31, 4},      {true, true, 30, 11},
        {false, true, 24, 1},     {false, false, 29.98f, 3},
    };
    for (const Find& f : finds) {
        SCOPED_TRACE(f.value);
        EXPECT_EQ(ZtFindTimecodeRate(f.dropFrame, f.exactOnly, f.value), f.rate);
    }

    struct Standard {
        bool dropFrame;
        float value, result;
    };
    // In these rows the value goes up to the next standard rate, not to the nearest: 24.5 gives 25
    // and 26 gives 29.97, where the loose search above settles on index 2. Values above 60 come
    // down to 60. With drop-frame set, 25 becomes 29.97.
    const Standard standards[] = {
        {false, 26, 30 / 1.001f}, {false, 29.98f, 30}, {false, 12, 24 / 1.001f},
        {false, 75, 60},          {true, 25, 30 / 1.001f}, {false, 25, 25},
        {false, 24.5f, 25},       {false, 59.95f, 60}, {false, 47, 47.952045f},
    };
    for (const Standard& s : standards) {
        SCOPED_TRACE(s.value);
        EXPECT_FLOAT_EQ(ZtStandardTimecodeRate(s.dropFrame, s.value), s.result);
    }
}
