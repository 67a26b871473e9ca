#include "bodymap/ZtCatmullRomSpline.h"

#include "base/ZtQuaternion.h"
#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaMotion.h"

#include <algorithm>

void ZtCatmullRomSpline<ZtCoordSystem>::adjustBlend(ZtCoordSystem&, float) const {}

void ZtCatmullRomSpline<ZtCoordSystem>::forwardBlendHook(const ZtCatmullRomSpline& spline,
                                                         ZtCoordSystem& value, float t) {
    spline.adjustBlend(value, t);
}

void ZtCatmullRomSpline<ZtCoordSystem>::evaluateSegment(
    float k0, float k1, float k2, float k3, float t, ZtCoordSystem& out, const ZtCoordSystem& p0,
    const ZtCoordSystem& p1, const ZtCoordSystem& p2, const ZtCoordSystem& p3,
    BlendHook hook) const {
    if (t < k1) {
        ZtBlendCoordSystems(out, p0, p1, p2, k0, k1, k2, t);
        return;
    }
    if (t > k2) {
        ZtBlendCoordSystems(out, p1, p2, p3, k1, k2, k3, t);
        return;
    }
    ZtCoordSystem a, b;
    ZtBlendCoordSystems(a, p0, p1, p2, k0, k1, k2, t);
    if (hook)
        hook(*this, a, t);
    ZtBlendCoordSystems(b, p1, p2, p3, k1, k2, k3, t);
    if (hook)
        hook(*this, b, t);
    ZtInterpolateCoordSystems(out, a, b, (t - k1) / (k2 - k1));
}

void ZtCatmullRomSpline<ZtCoordSystem>::segment(int first, float t, ZtCoordSystem& out) const {
    const float* k = knots.items + first;
    const ZtCoordSystem* p = points->items + first;
    evaluateSegment(k[0], k[1], k[2], k[3], t, out, p[0], p[1], p[2], p[3], forwardBlendHook);
}

void ZtCatmullRomSpline<ZtCoordSystem>::evaluate(float t, ZtCoordSystem& out) const {
    // Only keys that have both a knot and a point take part.
    const int n = knots.count < points->count ? knots.count : points->count;
    const float* k = knots.items;
    const ZtCoordSystem* p = points->items;
    switch (n) {
    case 0: return;
    case 1: out = p[0]; return;
    case 2: ZtInterpolateCoordSystems(out, p[0], p[1], (t - k[0]) / (k[1] - k[0])); return;
    case 3: ZtBlendCoordSystems(out, p[0], p[1], p[2], k[0], k[1], k[2], t); return;
    default: break;
    }
    if (t <= k[2]) {
        segment(0, t, out);
        return;
    }
    if (t >= k[n - 3]) {
        segment(n - 4, t, out);
        return;
    }
    // The spans [k(j), k(j+1)], j from 2 to n-4, that hold t form one run of
    // ascending j; each is evaluated in turn, so at a shared knot the later
    // span writes last (both give the key). The run starts at the first j
    // whose upper knot reaches t.
    // (Only six knots and more have spans between the end segments; a NaN
    // parameter falls through to here and is in none.)
    if (n < 6)
        return;
    const float* first = std::lower_bound(k + 3, k + n - 3, t);
    for (int j = static_cast<int>(first - k) - 1; j <= n - 4 && k[j] <= t; ++j)
        if (t <= k[j + 1])
            segment(j - 1, t, out);
}

// ---------------------------------------------------------------------------
// Key-frame in-betweening

void ZaSplineBodyMotion(ZaMotion& motion, const ZtDArray<int>& keyFrameIds,
                        ZaWritableBodyMapHandle map) {
    ZtDArray<float> knots;
    ZtDArray<ZtCoordSystem> points;
    ZtDArray<int> keys;
    for (int i = 0; i < keyFrameIds.count; ++i) {
        const int id = keyFrameIds.items[i];
        const ZaFrame* frame = motion.findFrame(id);
        if (!frame || (keys.count > 0 && id <= keys.items[keys.count - 1]))
            continue;
        ZtCoordSystem local;
        ZaLocalTransform(local, *frame, ZaReadOnlyBodyMap(map->bodyMap));
        keys.append(id);
        knots.append(static_cast<float>(id));
        points.append(local);
    }
    if (keys.count == 0)
        return;
    const ZtCatmullRomSpline<ZtCoordSystem> spline(knots, points);

    // Only stored frames can change, so the walk goes over them rather than
    // over every id of the range.
    const int lastKey = keys.items[keys.count - 1];
    const ZaFrame* previous = nullptr;
    int k = 0;
    for (int i = motion.lowerBound(keys.items[0]); i < motion.numFrames(); ++i) {
        ZaFrame* frame = motion.frameAt(i);
        if (frame->frameId > lastKey)
            break;
        while (k < keys.count && keys.items[k] < frame->frameId)
            ++k;
        if (k < keys.count && keys.items[k] == frame->frameId) {
            ++k;
        } else {
            ZtCoordSystem M;
            spline.evaluate(static_cast<float>(frame->frameId), M);
            ZaSolveFrame(M, *frame, map, previous, ZaDefaultSolveOptions,
                         ZaDefaultTranslationTolerance);
        }
        previous = frame;
    }
}
