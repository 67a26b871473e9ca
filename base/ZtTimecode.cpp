/*
 * Converts video timecodes between a five-field record, one packed int, a frame count and text,
 * and fits a continuous timecode track to frames that carry timecodes. The record is the hub:
 * packed values are unpacked into it, arithmetic goes through toFrames and setFromFrames, and the
 * result is packed again. setFromFrames leaves the hours unwrapped, so the packed arithmetic first
 * reduces its count to one day. The stripe code builds on that arithmetic and works at the nominal
 * whole rate stored in the packed value. The rate table at the end relies on its order for
 * lookups.
 */
#include "base/ZtTimecode.h"

#include "base/ZtErrorState.h"
#include "base/ZtFatal.h"
#include "base/ZtOptional.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void invalidPart() { ZtFatal("Invalid timecode part.\n"); }

// The slots are the digit sizes of a mixed-radix number. The largest valid value, 23:59:59:156 at
// rate 157, packs to 2143238399, just under the 2147483647 of a 32-bit int, so neither size can
// grow noticeably.
const int kFrameSlots = 157;                  // frames 0-156
const int kRateSlots = 158;                   // rates 0-157
const int kSecondSlots = 60 * kFrameSlots;    // 9420
const int kMinuteSlots = 60 * kSecondSlots;   // 565200

// A day's frame count at fps (drop frame counts at fps 30).
int framesPerDay(int fps, bool dropFrame) {
    // Letting toFrames count 24 hours keeps the day length consistent with its drop-frame rule:
    // 2592000 frames at 30, or 2589408 with drop frame.
    ZtTimecode day;
    day.hours = 24;
    return day.toFrames(fps, dropFrame);
}

// A frame count wrapped into one day.
int wrapToDay(int64_t n, int fps, bool dropFrame) {
    // fps must be at least 1, or the day is zero and the remainder divides by zero; callers check
    // this first. The remainder keeps the sign of n, so -1 stays -1 until one day is added.
    int64_t day = framesPerDay(fps, dropFrame);
    n %= day;
    if (n < 0)
        n += day;
    return static_cast<int>(n);
}

}  // namespace

int ZtTimecodePartIndex(int part) {
    if (part < 1 || part > 4)
        invalidPart();
    return part - 1;
}

int ZtTimecodePartOfIndex(int index) {
    if (index < 0 || index > 3)
        invalidPart();
    return index + 1;
}

int ZtTimecodePartMax(int part, int rate) {
    switch (part) {
    case 1: return 23;
    case 2:
    case 3: return 59;
    case 4: return rate == 0 ? kFrameSlots - 1 : rate - 1;
    default:
        if (part < 1)
            invalidPart();
        return 0;
    }
}

const char* ZtTimecodePartName(int part) {
    static const char* const names[] = {"hour", "minute", "second", "frame"};
    return names[ZtTimecodePartIndex(part)];
}

// ---------------------------------------------------------------------------
// ZtTimecode

int& ZtTimecode::field(int index) {
    // The order is relied upon elsewhere: indices 0-3 match the part numbers less one, run from
    // the largest unit to the smallest, and leave the rate last so that loops over the parts can
    // stop before it.
    int* f[] = {&hours, &minutes, &seconds, &frames, &rate};
    if (index < 0 || index > 4)
        invalidPart();
    return *f[index];
}

int ZtTimecode::field(int index) const { return const_cast<ZtTimecode*>(this)->field(index); }

double ZtTimecode::toSeconds(int fps) const {
    double s = hours * 3600 + minutes * 60 + seconds;
    // Without a rate the frames cannot be placed in the second.
    if (fps > 0)
        s += static_cast<double>(frames) / fps;
    return s;
}

// At 30 fps a minute has 1800 frame numbers and ten minutes have 18000, so two are taken off per
// minute and given back each tenth. 00:01:00;02 is 1802 by number and gives 1800, directly after
// 1799 for 00:00:59;29; 00:10:00;00 gives 17982.
int ZtTimecode::toFrames(int fps, bool dropFrame) const {
    int n = ((hours * 60 + minutes) * 60 + seconds) * fps + frames;
    if (dropFrame)
        n = n - 2 * (n / 1800) + 2 * (n / 18000);
    return n;
}

void ZtTimecode::setFromFrames(int n, int fps, bool dropFrame) {
    if (fps < 1)
        return;
    if (n < 0)
        n += fps * 86400;
    // Puts the skipped numbers back, the inverse of toFrames. Ten minutes hold 17982 real frames
    // and a shortened minute 1798; the first minute of each ten keeps all 1800, hence m - 2. Count
    // 1800 gives d = 0 and 1798 / 1798 = 1, so n becomes 1802, or 00:01:00;02. For m of 0 or 1 the
    // division truncates to zero and adds nothing.
    if (dropFrame) {
        int d = n / 17982;
        int m = n % 17982;
        n = n + 18 * d + 2 * ((m - 2) / 1798);
    }
    rate = fps;
    frames = n % fps;
    int s = n / fps;
    hours = s / 3600;
    minutes = (s % 3600) / 60;
    seconds = s % 60;
}

void ZtTimecode::setFromSeconds(int fps, double secs) {
    // floor keeps a time inside a frame on that frame, also below zero: -0.01 s at 30 fps is frame
    // -1, which setFromFrames turns into 23:59:59:29.
    setFromFrames(static_cast<int>(std::floor(fps * secs)), fps, false);
}

// Each early return ends the carry at the first field that does not overflow. The limit is the
// argument, not the rate field, and no drop-frame numbers are skipped.
void ZtTimecode::increment(int fps) {
    if (++frames < fps)
        return;
    frames = 0;
    if (++seconds <= 59)
        return;
    seconds = 0;
    if (++minutes <= 59)
        return;
    minutes = 0;
    if (++hours > 23)
        hours = 0;
}

// The borrow mirrors increment: 00:00:00:00 at 30 fps becomes 23:59:59:29.
void ZtTimecode::decrement(int fps) {
    if (--frames >= 0)
        return;
    frames = fps - 1;
    if (--seconds >= 0)
        return;
    seconds = 59;
    if (--minutes >= 0)
        return;
    minutes = 59;
    if (--hours < 0)
        hours = 23;
}

// Runs from frames up to hours so that each carry reaches the next larger unit. At 30, 00:00:59:35
// leaves 5 frames and carries, 60 seconds become 0 and carry again, giving 00:01:00:05. Only one
// span is taken off per field, so 65 frames would still be 35; negative fields and the rate field
// are not adjusted.
void ZtTimecode::normalize(int r) {
    if (r < 1)
        return;
    const int limits[] = {23, 59, 59, r - 1};
    int carry = 0;
    for (int i = 3; i >= 0; --i) {
        int v = field(i) + carry;
        if (v > limits[i]) {
            v -= limits[i] + 1;
            carry = 1;
        } else {
            carry = 0;
        }
        field(i) = v;
    }
}

// The frame limit comes from the record's own rate, so the same frame number can be valid at rate
// 0 and invalid at rate 30. The rate itself is not checked.
bool ZtTimecode::isPartValid(int part) const {
    int v = field(ZtTimecodePartIndex(part));
    return v >= 0 && v <= ZtTimecodePartMax(part, rate);
}

bool ZtTimecode::isValid() const {
    for (int part = 1; part <= 4; ++part)
        if (!isPartValid(part))
            return false;
    return true;
}

void ZtTimecode::pack(int* out) const { *out = ZtPackTimecode(hours, minutes, seconds, frames, rate); }

// ---------------------------------------------------------------------------
// Packed form

int ZtPackTimecode(int hours, int minutes, int seconds, int frames, int rate) {
    // 64-bit so that a record out of range (hours above 24) wraps instead
    // of overflowing.
    int64_t p = (int64_t(hours) * kMinuteSlots + int64_t(minutes) * kSecondSlots +
                 int64_t(seconds) * kFrameSlots + frames) * kRateSlots + rate;
    // Going through uint32_t keeps the low 32 bits by modular arithmetic, where a signed int sum
    // could overflow.
    return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(p)));
}

// Peels the digits off from the lowest, the rate, upwards. 24836 gives rate 30 and quotient 157,
// which is one second and no frames. The parts come back as packed only if each was within its
// slots; 157 frames would return as one second.
void ZtUnpackTimecode(const int* packed, ZtTimecode* out) {
    int p = *packed;
    out->rate = p % kRateSlots;
    int q = p / kRateSlots;
    out->hours = q / kMinuteSlots;
    int r = q - out->hours * kMinuteSlots;
    out->minutes = r / kSecondSlots;
    r -= out->minutes * kSecondSlots;
    out->seconds = r / kFrameSlots;
    out->frames = r % kFrameSlots;
}

int ZtPackedTimecodeRate(const int* packed) { return *packed % kRateSlots; }

// The rate must be 0-157; a larger one would spill into the frames when packed. Setting 0 on both
// sides lets two packed values be compared by their parts alone.
void ZtPackedTimecodeSetRate(int* packed, int rate) {
    ZtTimecode tc;
    ZtUnpackTimecode(packed, &tc);
    tc.rate = rate;
    tc.pack(packed);
}

// ---------------------------------------------------------------------------
// Text form

ZtStr ZtTimecodeToStr(const ZtTimecode& tc, bool dropFrame, bool withRate, float fraction) {
    ZtStr s;
    s.sprintf("%02d:%02d:%02d%c%02d", tc.hours, tc.minutes, tc.seconds, dropFrame ? ';' : ':',
              tc.frames);
    // Exactly -1 means no fraction, the same marker the parser stores when the text has none.
    if (fraction != -1.0f) {
        char buf[64];
        // Formatted as a whole number and then cut at the point: 0.5 prints as "0.5000" and
        // ".5000" is appended.
        std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(fraction));
        if (const char* dot = std::strchr(buf, '.'))
            s += dot;
    }
    if (withRate && tc.rate > 0)
        s.appendf("/%d", tc.rate);
    return s;
}

ZtStr ZtTimecodeToStr(const ZtTimecode& tc, bool withRate) {
    return ZtTimecodeToStr(tc, false, withRate, -1.0f);
}

ZtStr ZtPackedTimecodeToStr(int packed, bool dropFrame, bool withRate, float fraction) {
    ZtTimecode tc;
    ZtUnpackTimecode(&packed, &tc);
    return ZtTimecodeToStr(tc, dropFrame, withRate, fraction);
}

ZtStr ZtPackedTimecodeToStr(int packed, bool withRate) {
    return ZtPackedTimecodeToStr(packed, false, withRate, -1.0f);
}

// ---------------------------------------------------------------------------
// Parser
//
//   hh:mm:ss:ff        parts 0-23, 0-59, 0-59, 0 to rate-1 (0-156 without a rate)
//   hh:mm:ss;ff        drop frame
//   ...ff.25           fraction of a frame
//   .../30             nominal rate 1-157

bool ZtParseTimecode(const char* text, ZtTimecode* out, float* fraction, bool* dropFrame,
                     bool report) {
    // Set before anything can fail, so callers find defined values here even after a failed parse.
    if (fraction)
        *fraction = -1.0f;
    if (dropFrame)
        *dropFrame = false;

// The do/while wrapper makes the macro a single statement, so it can follow an if without braces.
// It leaves the function, which is why a failure reports one message at most.
#define ZT_TC_FAIL(...)                 \
    do {                                \
        if (report)                     \
            ZtError(__VA_ARGS__);       \
        return false;                   \
    } while (0)

    // The rate stands last in the text but is read first, because the upper limit of the frames
    // depends on it: "/30" allows 0-29, no rate allows 0-156.
    int rate = 0;
    ZtStr body(text);
    if (const char* slash = std::strchr(text, '/')) {
        ZtStr rateText(slash + 1);
        if (rateText.length() == 0)
            ZT_TC_FAIL("No value given for timecode frame rate.");
        long r = 0;
        if (!rateText.toLong(&r) || r <= 0)
            ZT_TC_FAIL("Invalid value \"%s\" given for timecode frame rate.", rateText.chars());
        if (r > ZtTimecodeMaxRate)
            ZT_TC_FAIL("The timecode frame rate cannot be greater than %d.", ZtTimecodeMaxRate);
        rate = static_cast<int>(r);
        body = ZtStr(text, static_cast<int>(slash - text));
    }

    const char* p = body.chars();
    for (int part = 1; part <= 4; ++part) {
        const char* name = ZtTimecodePartName(part);
        if (*p == '\0')
            ZT_TC_FAIL("No value given for %s.", name);
        // strtol would skip leading white space by itself, so it has to be refused here. The cast
        // is needed because isspace is undefined for negative char values.
        if (std::isspace(static_cast<unsigned char>(*p)))
            ZT_TC_FAIL("Invalid character ' ' in timecode.");
        char* end = nullptr;
        errno = 0;
        long v = std::strtol(p, &end, 10);
        // No digits were read. The message quotes the text up to the next colon; in "01::03:04"
        // that is empty, so the minute is reported as having no value.
        if (end == p) {
            const char* colon = std::strchr(p, ':');
            ZtStr bad(p, colon ? static_cast<int>(colon - p) : static_cast<int>(std::strlen(p)));
            if (bad.length() == 0)
                ZT_TC_FAIL("No value given for %s.", name);
            ZT_TC_FAIL("Invalid value (%s) for %s.", bad.chars(), name);
        }
        p = end;
        // Clamping instead of a plain cast keeps huge numbers out of range. Where long has 64
        // bits, 4294967297 would otherwise turn into 1 and pass the check.
        int value = static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
        // Stored ahead of the range check, so after a failure out also holds the number that was
        // refused, while later parts keep what they had.
        out->field(ZtTimecodePartIndex(part)) = value;
        int max = ZtTimecodePartMax(part, rate);
        if (value < 0 || value > max)
            ZT_TC_FAIL("Invalid value (%d) for %s.  Valid range of value is 0-%d.", value, name,
                       max);

        if (part < 4) {
            // The next pass finds the end of the text and names the missing part: "01:02" fails
            // with no value given for second.
            if (*p == '\0')
                continue;
            if (*p == ':' || (part == 3 && *p == ';')) {
                if (*p == ';' && dropFrame)
                    *dropFrame = true;
                ++p;
            } else {
                ZT_TC_FAIL("Expecting separator character '%c' after %s.", *p, name);
            }
        } else if (*p == '.') {
            // The leading 0 turns ".25" into "0.25" for the conversion. All remaining text belongs
            // to the fraction, so p then moves to the end and the check for extra characters finds
            // none.
            ZtStr number("0");
            number += p;
            float f = 0;
            if (!number.toFloat(&f))
                ZT_TC_FAIL("Invalid value \"%s\" for timecode fraction.", p);
            if (fraction)
                *fraction = f;
            p += std::strlen(p);
        }
    }
    if (*p != '\0')
        ZT_TC_FAIL("Unexpected extra characters \"%s\" in timecode.", p);
#undef ZT_TC_FAIL

    // Written on success only; a failed parse leaves the caller's rate as it was.
    out->rate = rate;
    return true;
}

bool ZtParseTimecode(const char* text, ZtTimecode* out, bool report) {
    return ZtParseTimecode(text, out, nullptr, nullptr, report);
}

// packed is written only when the whole text parses, whereas fraction and dropFrame are reset in
// any case.
bool ZtParsePackedTimecode(const char* text, int* packed, float* fraction, bool* dropFrame,
                           bool report) {
    ZtTimecode tc;
    if (!ZtParseTimecode(text, &tc, fraction, dropFrame, report))
        return false;
    tc.pack(packed);
    return true;
}

bool ZtParsePackedTimecode(const char* text, int* packed, bool report) {
    return ZtParsePackedTimecode(text, packed, nullptr, nullptr, report);
}

// ---------------------------------------------------------------------------
// Arithmetic on packed timecodes

int ZtPackedTimecodeAddFrames(const int* packed, int n) {
    ZtTimecode tc;
    ZtUnpackTimecode(packed, &tc);
    int rate = tc.rate;
    // Without a rate there is no frame count for a day, and wrapToDay would divide by zero.
    if (rate < 1)
        return *packed;
    // The sum is made in 64 bits so that a large n cannot overflow, then wrapped before the hours
    // are set. 23:59:59:29 at 30 plus 1 is 2592000, which wraps to 00:00:00:00.
    tc.setFromFrames(wrapToDay(int64_t(tc.toFrames(rate, false)) + n, rate, false), rate, false);
    int out;
    tc.pack(&out);
    return out;
}

namespace {

// One correction is enough because two times of day differ by less than a day. 23:59:59 minus
// 00:00:01 is 86398 and becomes -2; a difference of exactly 12 hours keeps its sign.
double shorterWayRound(double d) {
    if (d > 43200)
        d -= 86400;
    else if (d < -43200)
        d += 86400;
    return d;
}

}  // namespace

double ZtPackedTimecodeDiff(const int* a, const int* b, int fps) {
    ZtTimecode ta, tb;
    ZtUnpackTimecode(a, &ta);
    ZtUnpackTimecode(b, &tb);
    return shorterWayRound(ta.toSeconds(fps) - tb.toSeconds(fps));
}

// Each side's frames are scaled by its own rate, so timecodes of different rates can be
// subtracted. A side without a rate counts whole seconds only.
double ZtPackedTimecodeDiff(const int* a, const int* b) {
    ZtTimecode ta, tb;
    ZtUnpackTimecode(a, &ta);
    ZtUnpackTimecode(b, &tb);
    return shorterWayRound(ta.toSeconds(ta.rate) - tb.toSeconds(tb.rate));
}

int ZtComparePackedTimecodes(int a, int b) {
    ZtTimecode ta, tb;
    ZtUnpackTimecode(&a, &ta);
    ZtUnpackTimecode(&b, &tb);
    for (int i = 0; i < 4; ++i) {
        if (ta.field(i) < tb.field(i))
            return -1;
        if (ta.field(i) > tb.field(i))
            return 1;
    }
    return 0;
}

void ZtBlendFractionalTimecode(int* outPacked, float* outFraction, const int* packedA,
                               const int* packedB, float fractionA, float fractionB, float t) {
    // Differing timecodes are taken to be neighbours, b one frame after a, whatever their real
    // distance. With fractions 0.5 and 0.25, t = 0.5 gives 0.875 within a, and t = 0.75 gives
    // 1.0625, which is 0.0625 within b.
    float fb = *packedA == *packedB ? fractionB : fractionB + 1.0f;
    float f = (1.0f - t) * fractionA + t * fb;
    if (f >= 1.0f) {
        *outPacked = *packedB;
        *outFraction = f - 1.0f;
    } else {
        *outPacked = *packedA;
        *outFraction = f;
    }
}

int ZtTimecodeAtFrame(const char* text, bool dropFrame, int knownFrameId, int frameId,
                      float* fraction, float timecodeRate, float frameRate) {
    // The distance in timecode frames; frameRate must not be zero. At 30 over 120, three frames on
    // give 0.75: the same timecode with fraction 0.75. floor keeps the fraction from going
    // negative for earlier frames, so -0.25 is one timecode back plus 0.75.
    float x = static_cast<float>(frameId - knownFrameId) * (timecodeRate / frameRate);
    float n = std::floor(x);
    // A text that does not parse contributes the parts read before the fault.
    ZtTimecode tc;
    ZtParseTimecode(text, &tc, false);
    int rate = static_cast<int>(std::floor(timecodeRate + 0.5f));
    // Replaces any rate given in the text, since the count below and the packed result must use
    // the nominal rate, 30 for 29.97.
    tc.rate = rate;
    if (rate >= 1) {
        int64_t count = static_cast<int64_t>(n) + tc.toFrames(rate, dropFrame);
        tc.setFromFrames(wrapToDay(count, rate, dropFrame), rate, dropFrame);
    }
    if (fraction)
        *fraction = x - n;
    int out;
    tc.pack(&out);
    return out;
}

// ---------------------------------------------------------------------------
// Fractional timecodes and the stripe

bool operator<(const ZtFractionalTimecode& a, const ZtFractionalTimecode& b) {
    // The rate is the lowest digit of the packed value, so this order follows time only between
    // timecodes of equal rate.
    return a.packed < b.packed || (a.packed == b.packed && a.fraction < b.fraction);
}
bool operator>(const ZtFractionalTimecode& a, const ZtFractionalTimecode& b) { return b < a; }
bool operator==(const ZtFractionalTimecode& a, const ZtFractionalTimecode& b) {
    return a.packed == b.packed && a.fraction == b.fraction;
}
bool operator!=(const ZtFractionalTimecode& a, const ZtFractionalTimecode& b) { return !(a == b); }

ZtFractionalTimecode ZtTimecodeStripe::timecodeAt(int frameId) const {
    // Scaled by 1001 the 1.001 rates become whole: 29.97 -> 30000, 30 -> 30030.
    int64_t T = static_cast<int64_t>(std::floor(1001.0 * timecodeRate + 0.5));
    int64_t F = static_cast<int64_t>(std::floor(1001.0 * frameRate + 0.5));
    if (F < 1)
        return anchor;
    // The position in units of 1/F timecode frame. Whole numbers keep long tracks from drifting as
    // float sums would. At 30 over 120, T is 30030 and F 120120: five frames on gives 150150, so q
    // = 1 and fraction 0.25; one frame back gives q = -1 and fraction 0.75.
    int64_t N = (int64_t(frameId) - anchorFrameId) * T +
                static_cast<int64_t>(anchor.fraction * static_cast<float>(F));
    int64_t q = N / F;
    if (N % F != 0 && N < 0)
        --q;   // floor division
    int64_t r = N - q * F;
    ZtFractionalTimecode out;
    // Whole days drop out on the 24-hour clock; keeps q within an int.
    int64_t day = int64_t(86400) * std::max(1, ZtPackedTimecodeRate(&anchor.packed));
    out.packed = ZtPackedTimecodeAddFrames(&anchor.packed, static_cast<int>(q % day));
    out.fraction = static_cast<float>(r) / static_cast<float>(F);
    return out;
}

int ZtTimecodeStripe::countMismatches(const ZtArray<ZtTimecodeFrame>& pairs) const {
    int count = 0;
    for (int i = 0; i < pairs.count; ++i) {
        int mine = timecodeAt(pairs.items[i].frameId).packed;
        int theirs = pairs.items[i].packed;
        // The pairs may carry another rate than the stripe, or none, and would then differ as ints
        // despite equal parts. Fractions play no part in the comparison.
        ZtPackedTimecodeSetRate(&mine, 0);
        ZtPackedTimecodeSetRate(&theirs, 0);
        if (mine != theirs)
            ++count;
    }
    return count;
}

ZtDArray<ZtFractionalTimecode> ZtStripeAnchorCandidates(const ZtArray<ZtTimecodeFrame>& pairs,
                                                        float timecodeRate, float frameRate) {
    int rate = static_cast<int>(std::floor(timecodeRate + 0.5f));
    ZtDArray<ZtFractionalTimecode> out;
    for (int i = 0; i < pairs.count; ++i) {
        ZtFractionalTimecode anchor;
        anchor.packed = pairs.items[i].packed;
        ZtPackedTimecodeSetRate(&anchor.packed, rate);
        ZtTimecodeStripe stripe(timecodeRate, frameRate, anchor, pairs.items[i].frameId);
        // Moves each pair's anchor to frame 1, so that pairs lying on the same stripe yield the
        // same candidate and can be merged.
        ZtFractionalTimecode c = stripe.timecodeAt(1);
        // Rounding up keeps the pair's own frame from falling short of its timecode. At 30 over
        // 90, a pair at frame 3 gives 0.3333 at frame 1; 0.34 plus 2/3 passes 1 and reaches the
        // timecode again, 0.33 would stop at the one before.
        c.fraction = std::ceil(100.0f * c.fraction) / 100.0f;
        bool seen = false;
        for (int k = 0; k < out.count && !seen; ++k)
            seen = out.items[k] == c;
        if (!seen)
            out.append(c);
    }
    std::sort(out.items, out.items + out.count);
    return out;
}

ZtFractionalTimecode ZtBestStripeAnchor(const ZtArray<ZtTimecodeFrame>& pairs,
                                        float timecodeRate, float frameRate) {
    ZtDArray<ZtFractionalTimecode> candidates =
        ZtStripeAnchorCandidates(pairs, timecodeRate, frameRate);
    ZtOptional<ZtFractionalTimecode> best;
    int bestCount = 0;
    for (int i = 0; i < candidates.count; ++i) {
        // Frame 1 must match the frame at which the candidates were computed. Every candidate is
        // tested against all pairs, so the work grows with the product of the two counts.
        ZtTimecodeStripe stripe(timecodeRate, frameRate, candidates.items[i], 1);
        int n = stripe.countMismatches(pairs);
        if (best.isEmpty() || n < bestCount || (n == bestCount && candidates.items[i] > best.value())) {
            best = candidates.items[i];
            bestCount = n;
        }
    }
    return best.isEmpty() ? ZtFractionalTimecode() : best.value();
}

// ---------------------------------------------------------------------------
// Frame-rate table

namespace {

struct RateEntry {
    const char* name;
    float value;
};

// Order matters: the rate constants are indices into this table, and the values must not decrease,
// because the search keeps the last entry below a value and the rounding steps to the next one.
const RateEntry kRates[ZtTimecodeRateCount] = {
    {"23.976", 24.0f / 1.001f}, {"24", 24.0f},      {"25", 25.0f},
    {"29.97", 30.0f / 1.001f},  {"29.97df", 30.0f / 1.001f}, {"30", 30.0f},
    {"47.952", 48.0f / 1.001f}, {"48", 48.0f},      {"59.94", 60.0f / 1.001f},
    {"60", 60.0f},
};

[[noreturn]] void tableSizeAsRate() { ZtFatal("Invalid timecode rate.\n"); }

}  // namespace

ZtStr ZtTimecodeRateName(ZtTimecodeRate rate) {
    // The table size is treated as a programming error and ends the program, while a failed
    // lookup, which lies above it, gets an empty result.
    if (rate == ZtTimecodeRateCount)
        tableSizeAsRate();
    if (rate < 0 || rate > ZtTimecodeRateCount)
        return ZtStr();
    return ZtStr(kRates[rate].name);
}

float ZtTimecodeRateValue(ZtTimecodeRate rate) {
    if (rate == ZtTimecodeRateCount)
        tableSizeAsRate();
    if (rate < 0 || rate > ZtTimecodeRateCount)
        return 0.0f;
    return kRates[rate].value;
}

void ZtTimecodeRateInfo(float* value, bool* dropFrame, ZtTimecodeRate rate) {
    *value = ZtTimecodeRateValue(rate);
    *dropFrame = rate == ZtTimecodeRate29_97DF;
}

ZtTimecodeRate ZtTimecodeRateFromName(const ZtStr& name) {
    for (int i = 0; i < ZtTimecodeRateCount; ++i)
        if (name == kRates[i].name)
            return i;
    return ZtTimecodeRateNone;
}

ZtTimecodeRate ZtFindTimecodeRate(bool dropFrame, bool exactOnly, float value) {
    ZtTimecodeRate below = ZtTimecodeRateNone;
    for (int i = 0; i < ZtTimecodeRateCount; ++i) {
        // Both 29.97 entries have the same value, so only the flag can tell them apart.
        if ((i == ZtTimecodeRate29_97DF) != dropFrame)
            continue;
        // The tolerance lets a decimal such as 29.97 match the stored 30/1.001, about 29.97003.
        if (std::fabs(kRates[i].value - value) <= 0.0001f)
            return i;
        if (kRates[i].value < value)
            below = i;
    }
    return exactOnly ? ZtTimecodeRateNone : below;
}

// Unlisted rates go up to the next listed one: 27 gives 29.97 and 50 gives 59.94. Drop frame has
// the single rate 29.97, and values outside the table go to its nearest end.
float ZtStandardTimecodeRate(bool dropFrame, float value) {
    if (ZtFindTimecodeRate(dropFrame, true, value) != ZtTimecodeRateNone)
        return value;
    if (dropFrame)
        return kRates[ZtTimecodeRate29_97].value;
    if (value > 60.0f)
        return 60.0f;
    ZtTimecodeRate i = ZtFindTimecodeRate(false, false, value);
    if (i == ZtTimecodeRateNone)
        return kRates[0].value;
    // The following entry is drop frame with the same value, so 29.98 has to skip it to reach 30.
    if (i == ZtTimecodeRate29_97)
        return kRates[5].value;
    // The index stays inside the table: values above 60 have returned already and 60 itself is a
    // match, so i is at most 8.
    return kRates[i + 1].value;
}
