// Retiming of an animation's motion: the stretch between two frame ids
// regenerated as a chosen number of frames, evenly, along a weight curve, or
// easing between two speeds; the frames around the stretch are copied.
#include "model/ZaAnim.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZtInterpCurve.h"

#include <climits>
#include <cmath>

namespace {

void errorEndBeforeStart(int start, int end) {
    ZtError("Cannot retime frames %d to %d: the end comes before the start.", start, end);
}

// The index of the first stored frame after every frame with the id.
int indexAfter(const ZaMotion& motion, int id) {
    return id == INT_MAX ? motion.numFrames() : motion.lowerBound(id + 1);
}

// The id of the first stored frame above id, -1 for none.
int nextStoredIdAfter(const ZaMotion& motion, int id) {
    const int i = indexAfter(motion, id);
    return i < motion.numFrames() ? motion.frameAt(i)->frameId : -1;
}

int clampToInt(long long v) {
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers

int ZaRetimeFrameCount(int start, int end, float startSpeed, float endSpeed) {
    if (end < start) {
        errorEndBeforeStart(start, end);
        return -1;
    }
    const float meanSpeed = (startSpeed + endSpeed) * 0.5f;
    if (!(meanSpeed > 0.0f)) {
        ZtError("Cannot retime at the speeds %g and %g: their mean must be above 0.",
                static_cast<double>(startSpeed), static_cast<double>(endSpeed));
        return -1;
    }
    // A mean speed near 0 gives a count far beyond any motion; it is refused
    // before anything is sized by it.
    const float count = static_cast<float>(static_cast<long long>(end) - start) / meanSpeed + 1.5f;
    if (!(count <= static_cast<float>(ZaMaxFrameId))) {
        ZtError("Retiming frames %d to %d at the speeds %g and %g would make more than %d frames.",
                start, end, static_cast<double>(startSpeed), static_cast<double>(endSpeed),
                ZaMaxFrameId);
        return -1;
    }
    return static_cast<int>(count);
}

void ZaInterpolateMotionFrame(ZaFrame& out, const ZaMotion& source, const ZaMapping& mapping,
                              int start, int end, const ZtInterpCurve* curve, float t) {
    const float w = curve ? curve->value(t) : t;
    float e = static_cast<float>(start) + static_cast<float>(end - start) * w;
    // A curve whose weight leaves 0..1 (or is not a number) would point at
    // frames outside the stretch, which the source need not hold.
    if (!(e >= static_cast<float>(start)))
        e = static_cast<float>(start);
    if (e > static_cast<float>(end))
        e = static_cast<float>(end);
    int f = static_cast<int>(e);
    float fraction = e - static_cast<float>(f);
    if (f < start || f >= end || fraction < 0.0f) {
        // Ids past float precision: the whole part is kept inside the stretch.
        f = f < start ? start : f > end ? end : f;
        fraction = 0.0f;
    }
    const ZaFrame* a = source.findFrame(f);
    if (!a)
        return;
    out = *a;
    if (fraction > 0.0f)
        if (const ZaFrame* b = source.findFrame(f + 1))
            out.interpolate(*a, *b, mapping, false, fraction);
}

void ZaAppendRenumbered(int& sourceId, const ZaMotion& source, int& targetId, ZaMotion& target) {
    if (sourceId == -1)
        return;
    int i = source.lowerBound(sourceId);
    const int n = source.numFrames();  // taken first: the target may be the source
    if (i >= n || source.frameAt(i)->frameId != sourceId) {
        sourceId = -1;
        return;
    }
    // Walked by index, so that repeated ids move on too.
    ZaFrame copy;
    for (; i < n; ++i) {
        copy = *source.frameAt(i);
        copy.frameId = targetId;
        target.appendFrame(copy);
        const int next = i + 1 < n ? source.frameAt(i + 1)->frameId : -1;
        targetId = clampToInt(static_cast<long long>(targetId) + next - sourceId);
        sourceId = next;
    }
}

// ---------------------------------------------------------------------------
// The record's retiming

bool ZaAnim::checkRetime(int start, int end, long long lastStretchId,
                         const ZaMotion& target) const {
    if (!motion) {
        ZtError("The animation has no motion to retime.");
        return false;
    }
    if (target.numFrames() != 0) {
        ZtError("Retiming needs an empty target motion; the target holds %d frames.",
                target.numFrames());
        return false;
    }
    if (end < start) {
        errorEndBeforeStart(start, end);
        return false;
    }
    // Every id from start to end is stored (the blending reads f and f + 1
    // anywhere in between). The walk ends at the first gap.
    long long expected = start;
    for (int i = motion->lowerBound(start); i < motion->numFrames(); ++i) {
        const int id = motion->frameAt(i)->frameId;
        if (id > end || id > expected)
            break;
        if (id == expected)
            ++expected;
    }
    if (expected <= end) {
        ZtError("Cannot retime frames %d to %d: the motion has no frame %lld.", start, end,
                expected);
        return false;
    }
    // The frames after the stretch keep their gaps behind its new end.
    const long long lastId = lastStretchId + (static_cast<long long>(motion->lastFrameId()) - end);
    if (lastId > ZaMaxFrameId || lastStretchId > ZaMaxFrameId) {
        ZtError("Cannot retime frames %d to %d: the frames would get ids above %d.", start, end,
                ZaMaxFrameId);
        return false;
    }
    return true;
}

bool ZaAnim::retime(int start, int end, int count, ZaMotion& target, const ZtInterpCurve* curve,
                    ZaRetimeCallback callback, void* data) {
    if (count < 0) {
        ZtError("Cannot retime frames %d to %d into %d frames.", start, end, count);
        return false;
    }
    if (!checkRetime(start, end, static_cast<long long>(start) + count - 1, target))
        return false;
    const ZaMotion& source = *motion;
    const ZaMapping noMapping;
    const ZaMapping& guide = mapping ? static_cast<const ZaMapping&>(*mapping) : noMapping;

    target.appendFramesFrom(source, source.firstFrameId(), count < 2 ? start - 1 : start);
    ZaFrame frame;
    if (count == 1) {
        ZaInterpolateMotionFrame(frame, source, guide, start, end, curve, 0.5f);
        frame.frameId = start;
        target.appendFrame(frame);
    }
    for (int i = 1; i <= count - 2; ++i) {
        const int id = start + i;
        if (callback && !callback(*this, target, data, id))
            return false;
        const float t = static_cast<float>(i) / static_cast<float>(count - 1);
        ZaInterpolateMotionFrame(frame, source, guide, start, end, curve, t);
        frame.frameId = id;
        target.appendFrame(frame);
    }
    int sourceId, targetId;
    if (count >= 2) {
        sourceId = end;
        targetId = start + count - 1;
    } else {
        sourceId = nextStoredIdAfter(source, end);
        targetId = start + count;
    }
    ZaAppendRenumbered(sourceId, source, targetId, target);
    return true;
}

bool ZaAnim::retimeLinear(int start, int end, ZaMotion& target, const ZtInterpCurve* curve,
                          ZaRetimeCallback callback, void* data, float count) {
    // Below 1 the frames after the stretch would take ids that the copied
    // start frame already has.
    if (!(count >= 1.0f) || !std::isfinite(count)) {
        ZtError("Cannot retime frames %d to %d into %g frames: the count must be at least 1.",
                start, end, static_cast<double>(count));
        return false;
    }
    const float lastPosition = static_cast<float>(start) + count - 1.0f;
    if (!(lastPosition <= static_cast<float>(ZaMaxFrameId))) {
        ZtError("Cannot retime frames %d to %d: the frames would get ids above %d.", start, end,
                ZaMaxFrameId);
        return false;
    }
    const int lastStretchId = static_cast<int>(lastPosition);
    if (!checkRetime(start, end, lastStretchId, target))
        return false;
    const ZaMotion& source = *motion;
    const ZaMapping noMapping;
    const ZaMapping& guide = mapping ? static_cast<const ZaMapping&>(*mapping) : noMapping;

    target.appendFramesFrom(source, source.firstFrameId(), start);
    const float m = count - 1.0f;
    ZaFrame frame;
    for (int k = 1; static_cast<float>(k) <= m; ++k) {
        const int id = start + k;
        if (callback && !callback(*this, target, data, id))
            return false;
        ZaInterpolateMotionFrame(frame, source, guide, start, end, curve,
                                 static_cast<float>(k) / m);
        frame.frameId = id;
        target.appendFrame(frame);
    }
    int sourceId = nextStoredIdAfter(source, end);
    if (sourceId != -1) {
        int targetId = clampToInt(static_cast<long long>(lastStretchId) + sourceId - end);
        ZaAppendRenumbered(sourceId, source, targetId, target);
    }
    return true;
}

bool ZaAnim::retimeWithSpeeds(int start, int end, int count, ZaMotion& target,
                              ZaRetimeCallback callback, float startSpeed, float endSpeed,
                              void* data) {
    if (count < 2)
        return retime(start, end, count, target, nullptr, callback, data);
    // The eased progress p over d generated frames: a cubic from 0 to D with
    // slope startSpeed at the start and endSpeed at the end. Samples hold 1
    // minus the progress as a part of D, at 100 equal steps.
    const int n = 100;
    ZtDArray<float> samples;
    samples.setSizeFill(n, 0.0f);
    const float D = static_cast<float>(static_cast<long long>(end) - start);
    const float d = static_cast<float>(count - 1);
    const float S0 = startSpeed, S1 = endSpeed;
    const float E = (-2.0f * D / d + S0 + S1) / d;
    const float F = 3.0f * D / d - 2.0f * S0 - S1;
    samples.items[0] = 1.0f;
    samples.items[n - 1] = 0.0f;
    for (int i = 1; i < n - 1; ++i) {
        const float x = static_cast<float>(i) * d / static_cast<float>(n - 1);
        float p = ((x * E + F) * x / d + S0) * x;
        if (!(p > 0.0f))
            p = 0.0f;  // also for speeds that are not numbers
        if (p > D)
            p = D;
        // A stretch of one frame has nowhere to go: every weight is 0.
        samples.items[i] = D > 0.0f ? 1.0f - p / D : 1.0f;
    }
    const ZtInterpFloatArrayCurve curve(samples);
    return retime(start, end, count, target, &curve, callback, data);
}

bool ZaAnim::retimeBySpeeds(int start, int end, ZaMotion& target, ZaRetimeCallback callback,
                            void* data, float startSpeed, float endSpeed) {
    const int count = ZaRetimeFrameCount(start, end, startSpeed, endSpeed);
    if (count < 0)
        return false;
    return retimeWithSpeeds(start, end, count, target, callback, startSpeed, endSpeed, data);
}
