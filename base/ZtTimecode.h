// Video timecodes (hours, minutes, seconds, frames at a nominal whole-frame
// rate): the record, its packed int form, 29.97 drop-frame arithmetic, the
// text form and its parser, fractional timecodes, the continuous timecode
// stripe of a motion, and the table of standard frame rates.
//
// Packed form: ((hours*565200 + minutes*9420 + seconds*157 + frames)*158 + rate),
// frames 0-156 and rate 0-157 (0 = unspecified). Packed values with equal
// parts but different rates differ, so comparisons of timecodes compare the
// parts (ZtComparePackedTimecodes) or clear the rates first.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtStr.h"

// Parts are numbered 1 hours, 2 minutes, 3 seconds, 4 frames; the field
// index of a part is one less.
enum {
    ZtTimecodeHourPart = 1,
    ZtTimecodeMinutePart = 2,
    ZtTimecodeSecondPart = 3,
    ZtTimecodeFramePart = 4,
};
// The largest rate the packed form holds.
const int ZtTimecodeMaxRate = 157;

int ZtTimecodePartIndex(int part);
int ZtTimecodePartOfIndex(int index);

struct ZtTimecode {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;    // 0 to rate-1; 0-156 when the rate is 0
    int rate = 0;      // nominal whole frames per second, 0 = unspecified

    // Field by index 0-4 (hours, minutes, seconds, frames, rate).
    int& field(int index);
    int field(int index) const;

    double toSeconds(int fps) const;
    // Frames since 00:00:00:00; drop frame counts at fps 30 and skips two
    // frame numbers each minute except every tenth.
    int toFrames(int fps, bool dropFrame) const;
    // Sets all five fields, the rate to fps. A negative count first gets one
    // day added; the hours are not wrapped. Does nothing when fps < 1.
    void setFromFrames(int frames, int fps, bool dropFrame);
    void setFromSeconds(int fps, double seconds);
    void increment(int fps);
    void decrement(int fps);
    // Carries overflowing fields upwards once each; the hours' carry is dropped.
    void normalize(int rate);
    bool isPartValid(int part) const;
    bool isValid() const;
    void pack(int* out) const;
};

// Position inside a frame: the timecode and how far (0 to below 1) towards
// the next one.
struct ZtFractionalTimecode {
    int packed = 0;
    float fraction = 0;
};
bool operator<(const ZtFractionalTimecode& a, const ZtFractionalTimecode& b);
bool operator>(const ZtFractionalTimecode& a, const ZtFractionalTimecode& b);
bool operator==(const ZtFractionalTimecode& a, const ZtFractionalTimecode& b);
bool operator!=(const ZtFractionalTimecode& a, const ZtFractionalTimecode& b);

// One frame of a motion that carries a timecode.
struct ZtTimecodeFrame {
    int packed = 0;
    int frameId = 0;
};

int ZtPackTimecode(int hours, int minutes, int seconds, int frames, int rate);
void ZtUnpackTimecode(const int* packed, ZtTimecode* out);
int ZtPackedTimecodeRate(const int* packed);
void ZtPackedTimecodeSetRate(int* packed, int rate);

// Part 1 gives 23, 2 and 3 give 59, 4 gives rate-1 (156 at rate 0); part 0
// is fatal; parts above 4 give 0.
int ZtTimecodePartMax(int part, int rate);
const char* ZtTimecodePartName(int part);

// "01:02:03:04" (";" before the frames for drop frame), ".5000" when the
// fraction is not -1, "/30" when withRate and the rate is positive.
ZtStr ZtTimecodeToStr(const ZtTimecode& tc, bool dropFrame, bool withRate, float fraction);
ZtStr ZtTimecodeToStr(const ZtTimecode& tc, bool withRate);
ZtStr ZtPackedTimecodeToStr(int packed, bool dropFrame, bool withRate, float fraction);
ZtStr ZtPackedTimecodeToStr(int packed, bool withRate);

// Reads "hh:mm:ss:ff" with an optional ";" before the frames (drop frame), an
// optional ".fraction" and an optional "/rate". Failures add one message to
// the global error state when report is true; out keeps the parts read.
bool ZtParseTimecode(const char* text, ZtTimecode* out, float* fraction, bool* dropFrame,
                     bool report);
bool ZtParseTimecode(const char* text, ZtTimecode* out, bool report);
bool ZtParsePackedTimecode(const char* text, int* packed, float* fraction, bool* dropFrame,
                           bool report);
bool ZtParsePackedTimecode(const char* text, int* packed, bool report);

// n frames later (or earlier) at the timecode's own rate, without drop frame,
// on a 24-hour clock. A timecode without a rate is returned unchanged.
int ZtPackedTimecodeAddFrames(const int* packed, int n);
// Seconds of a minus seconds of b, the shorter way round a 24-hour clock.
double ZtPackedTimecodeDiff(const int* a, const int* b, int fps);
double ZtPackedTimecodeDiff(const int* a, const int* b);
// -1, 0 or 1 on hours, minutes, seconds, frames; the rates are ignored.
int ZtComparePackedTimecodes(int a, int b);
void ZtBlendFractionalTimecode(int* outPacked, float* outFraction, const int* packedA,
                               const int* packedB, float fractionA, float fractionB, float t);
// The timecode of frameId given the timecode text of knownFrameId.
int ZtTimecodeAtFrame(const char* text, bool dropFrame, int knownFrameId, int frameId,
                      float* fraction, float timecodeRate, float frameRate);

// A continuous timecode track: anchor is the timecode at anchorFrameId.
struct ZtTimecodeStripe {
    ZtTimecodeStripe(float timecodeRate, float frameRate, const ZtFractionalTimecode& anchor,
                     int anchorFrameId)
        : timecodeRate(timecodeRate), frameRate(frameRate), anchor(anchor),
          anchorFrameId(anchorFrameId) {}

    ZtFractionalTimecode timecodeAt(int frameId) const;
    // Pairs whose timecode (rates ignored) differs from the stripe's.
    int countMismatches(const ZtArray<ZtTimecodeFrame>& pairs) const;

    float timecodeRate;
    float frameRate;
    ZtFractionalTimecode anchor;
    int anchorFrameId;
};

ZtDArray<ZtFractionalTimecode> ZtStripeAnchorCandidates(const ZtArray<ZtTimecodeFrame>& pairs,
                                                        float timecodeRate, float frameRate);
// The candidate anchor (at frame id 1) with the fewest mismatches; the later
// one among equals. The pair list must not be empty.
ZtFractionalTimecode ZtBestStripeAnchor(const ZtArray<ZtTimecodeFrame>& pairs,
                                        float timecodeRate, float frameRate);

// ---------------------------------------------------------------------------
// Standard frame rates: an index into the table
//   0 "23.976"  1 "24"  2 "25"  3 "29.97"  4 "29.97df" (drop frame)  5 "30"
//   6 "47.952"  7 "48"  8 "59.94"  9 "60"

using ZtTimecodeRate = int;
const ZtTimecodeRate ZtTimecodeRate29_97 = 3;
const ZtTimecodeRate ZtTimecodeRate29_97DF = 4;
const ZtTimecodeRate ZtTimecodeRateCount = 10;   // the table size; not a rate
const ZtTimecodeRate ZtTimecodeRateNone = 11;    // a failed lookup

// A null string above the table.
ZtStr ZtTimecodeRateName(ZtTimecodeRate rate);
// 0 above the table.
float ZtTimecodeRateValue(ZtTimecodeRate rate);
void ZtTimecodeRateInfo(float* value, bool* dropFrame, ZtTimecodeRate rate);
ZtTimecodeRate ZtTimecodeRateFromName(const ZtStr& name);
// The rate within 0.0001 of value (only the drop-frame entry when dropFrame,
// every other entry otherwise); failing that, unless exactOnly, the largest
// listed rate below value; else ZtTimecodeRateNone.
ZtTimecodeRate ZtFindTimecodeRate(bool dropFrame, bool exactOnly, float value);
// value when it is a listed rate, else the standard rate to use for it.
float ZtStandardTimecodeRate(bool dropFrame, float value);
