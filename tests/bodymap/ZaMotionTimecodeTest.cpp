/*
 * Checks the timecode side of ZaMotion: rates kept as text properties, named timecodes, fractions
 * for frames that share a timecode, lookup of frames by timecode, and restriping, which recomputes
 * timecodes from the rates. The motions are small with ids from 1, so index i is frame i + 1.
 * Where restriping must refuse, the tests compare the whole error text, and mostly also the motion
 * with an earlier copy. An error state gathers messages, hence the clear() before it is used
 * again.
 */
#include "bodymap/ZaMotion.h"

#include "base/ZtTimecode.h"

#include "tests/bodymap/FrameSupport.h"
#include "tests/support/ErrorStateSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using vtest::messagesOf;

const int kNone = -1;

// Frames 1, 2, ... carrying the given master timecodes (seconds:frames at
// one hour, rate 0); kNone leaves a frame without one.
ZaMotion motionWithTimecodes(const std::vector<int>& frameNumbers) {
    ZaMotion m;
    for (size_t i = 0; i < frameNumbers.size(); ++i) {
        ZaFrame f(static_cast<int>(i) + 1, 1);
        if (frameNumbers[i] != kNone) f.masterTimecode = ZtPackTimecode(1, 0, 0, frameNumbers[i], 0);
        m.appendFrame(f);
    }
    return m;
}

std::vector<float> masterFractions(const ZaMotion& m) {
    std::vector<float> v;
    for (int i = 0; i < m.numFrames(); ++i) v.push_back(m.frameAt(i)->masterFraction);
    return v;
}

void expectNear(const std::vector<float>& got, const std::vector<float>& expected) {
    // Both lists are indexed by the length of got, so a size difference must stop here. The
    // assertion leaves only this function; the caller goes on.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-5) << "frame " << i + 1;
}

}  // namespace

TEST(ZaMotionProperties, RatesAndValues) {
    ZaMotion m;
    EXPECT_EQ(m.property("FRAME_RATE"), "");
    EXPECT_FALSE(m.property("FRAME_RATE").isNull());

    m.setFrameRate(29.97f);
    EXPECT_EQ(m.property("FRAME_RATE"), "29.970000");
    float rate = 0;
    EXPECT_TRUE(m.frameRate(&rate));
    EXPECT_FLOAT_EQ(rate, 29.97f);
    // A frame rate of 0 removes the property, while the timecode rate below stores 0 and -5 as
    // text and the reading side refuses the 0.
    m.setFrameRate(0);
    EXPECT_EQ(m.properties().count("FRAME_RATE"), 0u);
    m.setFrameRate(24);
    m.removeFrameRate();
    EXPECT_FALSE(m.frameRate(&rate));

    m.setTimecodeRate(0);
    EXPECT_EQ(m.property("TIMECODE_RATE"), "0.000000");
    EXPECT_FALSE(m.timecodeRate(&rate));
    m.setTimecodeRate(-5);
    EXPECT_EQ(m.property("TIMECODE_RATE"), "-5.000000");
    m.removeTimecodeRate();
    EXPECT_EQ(m.properties().count("TIMECODE_RATE"), 0u);

    struct Case {
        const char* text;
        bool valid;
        // out is written once the text parses, even if the value is then refused: 0.0005 returns
        // false but ends up in out. Text that is no number, or 1e39, which exceeds the float
        // range, leaves the 7.
        float stored;   // what out holds afterwards (start value 7)
    } cases[] = {
        {"abc", false, 7},     {"0.0005", false, 0.0005f}, {"0.001", true, 0.001f},
        {"1e39", false, 7},    {"25", true, 25},           {"", false, 7},
        {"-3", false, -3},
    };
    for (const Case& c : cases) {
        ZaMotionProperties p;
        p[ZtStr("FRAME_RATE")] = ZtStr(c.text);
        float out = 7;
        EXPECT_EQ(ZaMotionFloatProperty(&out, "FRAME_RATE", p), c.valid) << c.text;
        EXPECT_FLOAT_EQ(out, c.stored) << c.text;
    }
    ZaMotionProperties nullValue;
    nullValue[ZtStr("FRAME_RATE")] = ZtStr();
    EXPECT_FALSE(ZaMotionFloatProperty(&rate, "FRAME_RATE", nullValue));

    ZaMotionProperties all;
    all[ZtStr("b")] = ZtStr("2");
    m.setProperties(all);
    EXPECT_EQ(m.properties().size(), 1u);
    m.setProperty("b", "3");
    EXPECT_EQ(m.property("b"), "3");
}

TEST(ZaMotionTimecodes, NamesAndPresence) {
    ZaMotion empty;
    std::set<ZtStr> names;
    empty.timecodeNames(names);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(empty.hasNamedTimecode("master"));

    ZaMotion m = motionWithTimecodes({kNone, kNone});
    EXPECT_FALSE(m.hasNamedTimecode("master"));
    // A motion with frames lists master even if no frame carries a master timecode; the motion
    // without frames listed nothing.
    m.timecodeNames(names);
    EXPECT_EQ(names, (std::set<ZtStr>{"master"}));
    int tc = ZtPackTimecode(1, 0, 0, 0, 0);
    m.frameAt(1)->setNamedTimecode("edit", &tc, 0);
    EXPECT_TRUE(m.hasNamedTimecode("edit"));
    EXPECT_FALSE(m.hasNamedTimecode("other"));
    m.frameAt(0)->masterTimecode = tc;
    EXPECT_TRUE(m.hasNamedTimecode("master"));
}

// Frames sharing a timecode are spread over it by a step of 1 / average run length, starting half
// a step in: runs of 4 give 0.125, 0.375, 0.625, 0.875. Fractions are held within 0.01 and 0.99.
// After a first run of 2, the next frame would get 0.375 + 0.25 - 1 = -0.375 and is set to 0.01.
// The step is then 0.4375, so 0.4475 and 0.885 follow, and 1.3225 is cut to 0.99.
TEST(ZaMotionTimecodes, FractionsOfSharedTimecodes) {
    struct Case {
        const char* what;
        std::vector<int> timecodes;
        std::vector<float> fractions;
    } cases[] = {
        {"four runs of four", {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3},
         {0.125f, 0.375f, 0.625f, 0.875f, 0.125f, 0.375f, 0.625f, 0.875f, 0.125f, 0.375f,
          0.625f, 0.875f, 0.125f, 0.375f, 0.625f, 0.875f}},
        // The first run (2) and the open last one are not counted: the
        // average is 4, and the short first run pushes the next timecode
        // below 0, which stretches the step.
        {"runs of 2, 4, 4, 4", {0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3},
         {0.125f, 0.375f, 0.01f, 0.4475f, 0.885f, 0.99f, 0.26625f, 0.5425f, 0.81875f, 0.99f,
          0.21875f, 0.4475f, 0.67625f, 0.905f}},
        // A frame without timecode ends (and counts) the run before it and
        // leaves the fractions' progress alone.
        {"gap ends a run", {0, 0, 1, 1, 1, 1, kNone, 2, 2},
         {0.125f, 0.375f, 0.01f, 0.4475f, 0.885f, 0.99f, 0.5f, 0.26625f, 0.5425f}},
        {"one change counts no run", {0, 0, 0, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
        {"one frame per timecode", {0, 1, 2, 3}, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZaMotion m = motionWithTimecodes(c.timecodes);
        // The preset 0.5 shows which frames were left alone: the one in the gap, and those of the
        // row where no complete run gives an average.
        for (int i = 0; i < m.numFrames(); ++i) m.frameAt(i)->masterFraction = 0.5f;
        m.updateTimecodeFractions("master");
        expectNear(masterFractions(m), c.fractions);
    }
}

TEST(ZaMotionTimecodes, FractionsOfNamedTimecodesGoIntoTheirTags) {
    ZaMotion m = motionWithTimecodes({kNone, kNone, kNone, kNone, kNone, kNone});
    // Only the middle run has a change on both sides; its length 2 gives a step of 0.5 and a start
    // of 0.25.
    int tcs[] = {0, 0, 1, 1, 2, 2};
    for (int i = 0; i < 6; ++i) {
        int tc = ZtPackTimecode(2, 0, 0, tcs[i], 0);
        m.frameAt(i)->setNamedTimecode("edit", &tc, -1);
    }
    m.updateAllTimecodeFractions();
    std::vector<float> got;
    for (int i = 0; i < 6; ++i) got.push_back(m.frameAt(i)->namedTimecodeFraction("edit"));
    expectNear(got, {0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f});
    EXPECT_EQ(ZaTagValue(*m.frameAt(1)->tags, "$$tc_edit"), "02:00:00:00.7500");
    EXPECT_TRUE(m.frameAt(0)->masterTimecode.isEmpty());   // master untouched
}

TEST(ZaMotionTimecodes, FrameRangeOfTimecodes) {
    ZaMotion m = motionWithTimecodes({1, kNone, 3, 5, 7});
    auto tc = [](int frames) { return ZtPackTimecode(1, 0, 0, frames, 25); };   // rates ignored
    // Frames 3 and 4 carry 3 and 5, which lie within 2 to 6; frame 2 has no timecode and is passed
    // over.
    ZtOptional<ZaFrameIdRange> r = m.timecodeFrameRange(tc(2), tc(6));
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.value().first, 3);
    EXPECT_EQ(r.value().last, 4);
    r = m.timecodeFrameRange(tc(0), tc(9));
    EXPECT_EQ(r.value().first, 1);
    EXPECT_EQ(r.value().last, 5);
    // Timecode 4 falls between two frames: the first at or after it is frame 4, the last at or
    // before it frame 3. A result that is not empty can thus still have first above last, and
    // callers must allow for that.
    r = m.timecodeFrameRange(tc(4), tc(4));   // start after end
    EXPECT_EQ(r.value().first, 4);
    EXPECT_EQ(r.value().last, 3);
    EXPECT_TRUE(m.timecodeFrameRange(tc(8), tc(9)).isEmpty());
    EXPECT_TRUE(m.timecodeFrameRange(tc(0), tc(0)).isEmpty());
}

TEST(ZaMotionTimecodes, Restriping) {
    // Frames 1 to 5 at 30 frames per second with 30 fps timecode; frame 3
    // lacks one and frame 5 carries a wrong one.
    auto tc = [](int frames) { return ZtPackTimecode(1, 0, 0, frames, 30); };
    auto build = [&]() {
        ZaMotion m;
        const int frames[] = {0, 1, kNone, 3, 9};
        for (int i = 0; i < 5; ++i) {
            ZaFrame f(i + 1, 1);
            if (frames[i] != kNone) f.masterTimecode = tc(frames[i]);
            m.appendFrame(f);
        }
        return m;
    };

    ZtErrorState es;
    ZaMotion m = build();
    ZaMotion before = m;
    // A frame rate argument of 0 asks for the FRAME_RATE property, which this motion lacks.
    m.restripeTimecode(0, es, 30, 0);
    EXPECT_EQ(messagesOf(es), "Unable to determine the frame rate of the motion.\n");
    EXPECT_TRUE(m == before);

    es.clear();
    // Counting from frame 1, frame 5 belongs at timecode 4 but carries 9, so it is 5 off and fails
    // a closeness of 0. The missing timecode of frame 3 is reported as well.
    m.restripeTimecode(0, es, 30, 30);
    EXPECT_EQ(messagesOf(es),
              "Frame 3 must already have timecode.\n"
              "Restripe timecode failed closeness requirement of 0 timecode frame(s).\n");
    EXPECT_TRUE(m == before);

    es.clear();
    // Even a negative closeness needs one timecode to place the stripe by.
    ZaMotion noTimecode = motionWithTimecodes({kNone, kNone});
    noTimecode.restripeTimecode(-1, es, 30, 30);
    EXPECT_EQ(messagesOf(es), "At least one frame of the motion must have timecode.\n");

    // Every frame but the wrong one agrees with the stripe; with closeness
    // 5 the wrong one (5 frames off) still passes, with 4 it does not.
    es.clear();
    ZaMotion filled = build();
    filled.frameAt(2)->masterTimecode = tc(2);
    ZaMotion strict = filled;
    strict.restripeTimecode(4, es, 30, 30);
    EXPECT_EQ(messagesOf(es), "Restripe timecode failed closeness requirement of 4 timecode frame(s).\n");
    EXPECT_TRUE(strict == filled);
    es.clear();
    filled.restripeTimecode(5, es, 30, 30);
    EXPECT_FALSE(es.hasMessages()) << messagesOf(es);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(filled.frameAt(i)->masterTimecode.value(), tc(i)) << i;

    // A negative closeness fills in the frames without timecode; the frame
    // rate may come from the property.
    ZaMotion open = build();
    open.setFrameRate(30);
    open.restripeTimecode(-1, es, 30, 0);
    EXPECT_FALSE(es.hasMessages()) << messagesOf(es);
    // Present timecodes are rewritten too: frame 5 goes from 9 to 4, while frame 3 gets the
    // missing 2.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(open.frameAt(i)->masterTimecode.value(), tc(i)) << i;
    expectNear(masterFractions(open), {0.5f, 0.5f, 0.5f, 0.5f, 0.5f});

    // Two frames per timecode frame: frame rate 60, timecode rate 30.
    ZaMotion twice = motionWithTimecodes({kNone, kNone, kNone, kNone});
    twice.frameAt(0)->masterTimecode = tc(0);
    // Each frame advances 30 / 60 = 0.5 timecode frames, so the positions 0, 0.5, 1, 1.5 are cut
    // to 0, 0, 1, 1.
    twice.restripeTimecode(-1, es, 30, 60);
    EXPECT_FALSE(es.hasMessages()) << messagesOf(es);
    std::vector<int> expected = {tc(0), tc(0), tc(1), tc(1)};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(twice.frameAt(i)->masterTimecode.value(), expected[i]) << i;
}

// Each row pairs one bad rate with a good one, so the message shows which was refused. 3.0e38f is
// still a finite float, so a check for infinity alone would let it through.
TEST(ZaMotionTimecodes, RestripingRefusesRatesItCannotCount) {
    struct Case {
        float timecodeRate, frameRate;
        const char* message;
    } cases[] = {
        {0, 30, "Invalid timecode rate 0.\n"},
        {-30, 30, "Invalid timecode rate -30.\n"},
        {1000, 30, "Invalid timecode rate 1000.\n"},
        {3.0e38f, 30, "Invalid timecode rate 3e+38.\n"},
        {30, -1, "Invalid frame rate -1.\n"},
        {30, 3.0e38f, "Invalid frame rate 3e+38.\n"},
    };
    for (const Case& c : cases) {
        // Frame 2 has no timecode, so with closeness -1 an accepted call would fill it in and the
        // motion would differ from the copy.
        ZaMotion m = motionWithTimecodes({0, kNone});
        ZaMotion before = m;
        ZtErrorState es;
        m.restripeTimecode(-1, es, c.timecodeRate, c.frameRate);
        EXPECT_EQ(messagesOf(es), c.message);
        EXPECT_TRUE(m == before);
    }
}
