// The motion's properties (frame and timecode rates among them) and the
// operations on the timecodes its frames carry.
#include "bodymap/ZaMotion.h"

#include "base/ZtTimecode.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const kFrameRateKey = "FRAME_RATE";
const char* const kTimecodeRateKey = "TIMECODE_RATE";
const char* const kMaster = "master";

// "%f" of the decimal the float stands for: the shortest text that reads
// back as the same float (29.97, not 29.9699993), so 29.97 is stored as
// 29.970000.
ZtStr formatRate(float rate) {
    // Nine significant digits identify any finite float, so the loop finds a match by then; a NaN
    // equals nothing and keeps the initial value. For 29.97 the tries give 3e+01, 30, 30 and then
    // 29.97, which reads back as the same float and stops the loop at four digits.
    double shortest = rate;
    for (int digits = 1; digits <= 9; ++digits) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(rate));
        if (std::strtof(buf, nullptr) == rate) {
            shortest = std::strtod(buf, nullptr);
            break;
        }
    }
    ZtStr s;
    s.sprintf("%f", shortest);
    return s;
}

// Restriping counts timecodes in frames at a whole rate that the packed
// form holds, and steps frame ids at a rate the stripe arithmetic holds.
const float kMaxStripeFrameRate = 1.0e6f;

}  // namespace

// ---------------------------------------------------------------------------
// Properties

ZtStr ZaMotion::property(const ZtStr& key) const {
    // A missing key and a key stored with an empty value look the same to the caller.
    auto it = properties_.find(key);
    return it == properties_.end() ? ZtStr("") : it->second;
}

void ZaMotion::setProperty(const ZtStr& key, const ZtStr& value) { properties_[key] = value; }

// Returns true only for a parsed value from 0.001 to FLT_MAX, which rules out zero, negatives,
// infinity and NaN. An absent or unparsable value leaves out untouched, but a parsed value outside
// the range is still written to it, so callers must go by the result and not by out.
bool ZaMotionFloatProperty(float* out, const char* key, const ZaMotionProperties& properties) {
    auto it = properties.find(ZtStr(key));
    if (it == properties.end() || it->second.isNull()) return false;
    float v;
    if (!it->second.toFloat(&v)) return false;
    *out = v;
    return v >= 0.001f && v <= FLT_MAX;
}

bool ZaMotion::frameRate(float* out) const {
    return ZaMotionFloatProperty(out, kFrameRateKey, properties_);
}

bool ZaMotion::timecodeRate(float* out) const {
    return ZaMotionFloatProperty(out, kTimecodeRateKey, properties_);
}

// Zero, a negative rate or NaN fails the comparison and removes the property, so the motion then
// has no frame rate.
void ZaMotion::setFrameRate(float rate) {
    if (rate > 0)
        properties_[ZtStr(kFrameRateKey)] = formatRate(rate);
    else
        removeFrameRate();
}

void ZaMotion::setTimecodeRate(float rate) { properties_[ZtStr(kTimecodeRateKey)] = formatRate(rate); }

void ZaMotion::removeFrameRate() { properties_.erase(ZtStr(kFrameRateKey)); }

void ZaMotion::removeTimecodeRate() { properties_.erase(ZtStr(kTimecodeRateKey)); }

// ---------------------------------------------------------------------------
// Timecodes

bool ZaMotion::hasNamedTimecode(const ZtStr& name) const {
    // The master timecode needs its own scan: timecodeNames lists it for any motion with frames,
    // whether or not a frame carries one.
    if (name == kMaster) {
        for (int i = 0; i < frames_.count; ++i)
            if (!frames_.items[i]->masterTimecode.isEmpty()) return true;
        return false;
    }
    std::set<ZtStr> names;
    timecodeNames(names);
    return names.count(name) != 0;
}

void ZaMotion::timecodeNames(std::set<ZtStr>& names) const {
    if (frames_.count == 0) return;
    // Every frame names "master"; only frames with tags name more.
    names.insert(ZtStr(kMaster));
    for (int i = 0; i < frames_.count; ++i)
        if (frames_.items[i]->tags) frames_.items[i]->timecodeNames(names);
}

// Runs of frames sharing one timecode: the average run length sets the step
// between the fractions of a run's frames, centred in their timecode frame.
// The first run may have begun before the motion and the last may go on
// after it, so neither counts towards the average. When a run is longer or
// shorter than the average the step stretches so the fractions stay inside
// 0 to 1.
void ZaMotion::updateTimecodeFractions(const ZtStr& name) {
    int n = frames_.count;
    // The frames' timecodes, looked up once.
    ZtDArray<int> packed;
    ZtDArray<char> has;
    packed.setSizeFill(n, 0);
    has.setSizeFill(n, 0);
    for (int i = 0; i < n; ++i) {
        float fraction;
        has.items[i] = frames_.items[i]->getNamedTimecode(name, &packed.items[i], &fraction);
    }

    // prev is the index where the current run began, or -1 while no run is open. The run length is
    // the distance from prev to the frame that ends it.
    int prev = -1, runs = 0;
    long long total = 0;
    bool firstChange = true;
    for (int i = 0; i < n; ++i) {
        if (!has.items[i]) {
            if (prev != -1) {
                total += i - prev;
                ++runs;
                prev = -1;
            }
        } else if (prev == -1) {
            prev = i;
        } else if (packed.items[i] != packed.items[prev]) {
            if (firstChange) {
                firstChange = false;
            } else {
                total += i - prev;
                ++runs;
            }
            prev = i;
        }
    }
    // Without a counted run there is no average to derive a step from, so the fractions stay as
    // they are.
    if (runs == 0) return;

    // With counted runs of four frames the step is 0.25 and the start 0.125, giving 0.125, 0.375,
    // 0.625 and 0.875. The next value, 1.125, drops by one at the timecode change and starts the
    // new run at 0.125 again.
    float step = 1.0f / (static_cast<float>(total) / static_cast<float>(runs));
    float f = step * 0.5f;
    int previous = 0;
    bool first = true;
    for (int i = 0; i < n; ++i) {
        // A frame without the timecode neither advances the fraction nor counts as a change of
        // timecode.
        if (!has.items[i]) continue;
        if (!first && packed.items[i] != previous) f -= 1.0f;
        // A run shorter than the average arrives here at or below zero. With a step of 0.25, a
        // change after three frames gives 0.875 - 1 = -0.125, so the step grows to 0.3125 and the
        // fraction restarts at 0.01. A fifth frame in one run reaches 1.125 instead, so the step
        // shrinks to 0.1875 and the fraction is held at 0.99. The changed step carries on into the
        // following frames.
        if (f <= 0.0f) {
            step -= f * 0.5f;
            f = 0.01f;
        } else if (f >= 1.0f) {
            step -= (f - 1.0f) * 0.5f;
            f = 0.99f;
        }
        first = false;
        previous = packed.items[i];
        frames_.items[i]->setNamedTimecode(name, &packed.items[i], f);
        f += step;
    }
}

void ZaMotion::updateAllTimecodeFractions() {
    std::set<ZtStr> names;
    timecodeNames(names);
    for (const ZtStr& name : names) updateTimecodeFractions(name);
}

// Scans in frame order, ignoring frames without a master timecode: the first one at or after
// fromTimecode gives the start, and the last one at or before toTimecode gives the end, both
// inclusive. If frames 1 to 4 carry timecodes 5 to 8, asking for 6 to 7 gives frames 2 to 3. The
// result is empty when either end finds no frame.
ZtOptional<ZaFrameIdRange> ZaMotion::timecodeFrameRange(int fromTimecode, int toTimecode) const {
    ZtOptional<ZaFrameIdRange> result;
    bool haveStart = false, haveEnd = false;
    ZaFrameIdRange range;
    for (int i = 0; i < frames_.count; ++i) {
        const ZaFrame& f = *frames_.items[i];
        if (f.masterTimecode.isEmpty()) continue;
        int tc = f.masterTimecode.value();
        if (!haveStart && ZtComparePackedTimecodes(tc, fromTimecode) >= 0) {
            range.first = f.frameId;
            haveStart = true;
        }
        if (ZtComparePackedTimecodes(tc, toTimecode) <= 0) {
            range.last = f.frameId;
            haveEnd = true;
        }
    }
    if (haveStart && haveEnd) result = range;
    return result;
}

// Replaces the master timecodes with one even stripe fitted to those already present. Every check
// comes before the first write, so a reported error leaves the motion unchanged. A frameRate of 0
// means the motion's own property, and a negative closeness skips the comparison with the old
// timecodes.
void ZaMotion::restripeTimecode(int closeness, ZtErrorState& errors, float timecodeRate,
                                float frameRate) {
    if (frameRate == 0.0f && !this->frameRate(&frameRate)) {
        errors.error("Unable to determine the frame rate of the motion.");
        return;
    }
    // Written as a negated range test so that NaN is rejected too.
    if (!(frameRate > 0.0f && frameRate <= kMaxStripeFrameRate)) {
        errors.error("Invalid frame rate %g.", static_cast<double>(frameRate));
        return;
    }
    // Timecodes are counted at the nearest whole rate, so 29.97 becomes 30, while the anchor
    // search and the stripe still get the exact rate. The range is tested before the conversion to
    // int, which is undefined for values that do not fit.
    double rounded = std::floor(static_cast<double>(timecodeRate) + 0.5);
    if (!(rounded >= 1 && rounded <= ZtTimecodeMaxRate)) {
        errors.error("Invalid timecode rate %g.", static_cast<double>(timecodeRate));
        return;
    }
    const int rate = static_cast<int>(rounded);

    ZtDArray<ZtTimecodeFrame> pairs;
    for (int i = 0; i < frames_.count; ++i) {
        const ZaFrame& f = *frames_.items[i];
        if (!f.masterTimecode.isEmpty()) {
            ZtTimecodeFrame p;
            p.packed = f.masterTimecode.value();
            p.frameId = f.frameId;
            pairs.append(p);
        }
    }
    if (pairs.count == 0) {
        errors.error("At least one frame of the motion must have timecode.");
        return;
    }

    ZtFractionalTimecode anchor = ZtBestStripeAnchor(pairs, timecodeRate, frameRate);
    ZtPackedTimecodeSetRate(&anchor.packed, rate);
    ZtTimecodeStripe stripe(timecodeRate, frameRate, anchor, 1);

    // A closeness limit needs an old timecode on every frame to compare with, whereas fitting the
    // anchor needs just one in the whole motion.
    if (closeness >= 0) {
        for (int i = 0; i < frames_.count; ++i) {
            const ZaFrame& f = *frames_.items[i];
            if (f.masterTimecode.isEmpty()) {
                errors.error("Frame %d must already have timecode.", f.frameId);
                errors.error("Restripe timecode failed closeness requirement of %d timecode "
                             "frame(s).",
                             closeness);
                return;
            }
            int own = f.masterTimecode.value();
            int striped = stripe.timecodeAt(f.frameId).packed;
            // own is a local copy, so giving it the whole rate for the comparison does not touch
            // the frame.
            ZtPackedTimecodeSetRate(&own, rate);
            ZtTimecode a, b;
            ZtUnpackTimecode(&own, &a);
            ZtUnpackTimecode(&striped, &b);
            // Subtracted as long long so the difference cannot overflow an int. If the old
            // timecode counts 30 frames and the striped one 32, a closeness of 1 refuses the
            // stripe and a closeness of 2 accepts it.
            long long diff = static_cast<long long>(a.toFrames(rate, false)) - b.toFrames(rate, false);
            if (std::llabs(diff) > closeness) {
                errors.error("Restripe timecode failed closeness requirement of %d timecode "
                             "frame(s).",
                             closeness);
                return;
            }
        }
    }

    // Frames that had no master timecode receive one here as well.
    for (int i = 0; i < frames_.count; ++i) {
        ZaFrame& f = *frames_.items[i];
        f.masterTimecode = stripe.timecodeAt(f.frameId).packed;
    }
    // Has to follow the whole loop, because the fractions depend on the lengths of the runs that
    // the new timecodes form.
    updateTimecodeFractions(ZtStr(kMaster));
}
