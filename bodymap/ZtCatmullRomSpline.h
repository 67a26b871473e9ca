// A Catmull-Rom curve through rigid transforms given at increasing
// parameter values (knots), in the pyramid form: every point is built from
// blends of three neighbouring keys, so rotations stay rotations and the
// curve passes through every key. The first and last spans (and parameters
// outside the knots) follow the one three-key blend of the first or last
// three keys. Used for key-frame in-betweening of a body's motion
// (ZaSplineBodyMotion).
#pragma once

#include "base/ZtArray.h"
#include "base/ZtCoordSystem.h"
#include "bodymap/ZaFrameSolver.h"

class ZaMotion;

template <class T> class ZtCatmullRomSpline;

template <>
class ZtCatmullRomSpline<ZtCoordSystem> {
public:
    // Forwards an intermediate blend to the virtual hook of the spline.
    using BlendHook = void (*)(const ZtCatmullRomSpline& spline, ZtCoordSystem& value, float t);

    ZtArray<float> knots;                    // own copy; ascending is the caller's duty
    const ZtArray<ZtCoordSystem>* points;    // the caller's, one per knot; not owned

    // The point array must outlive the spline and stay unchanged while it
    // is used.
    ZtCatmullRomSpline(const ZtArray<float>& knots, const ZtArray<ZtCoordSystem>& points)
        : knots(knots), points(&points) {}
    virtual ~ZtCatmullRomSpline() = default;

    // Called with each of the two three-key blends of an interior span and
    // the parameter, before they are interpolated; does nothing here.
    virtual void adjustBlend(ZtCoordSystem& value, float t) const;

    // out = the curve at t; left unchanged when there are no knots.
    void evaluate(float t, ZtCoordSystem& out) const;
    // One four-key segment: below k1 and above k2 the three-key blend of the
    // first or last three keys, in between the interpolation of both blends.
    void evaluateSegment(float k0, float k1, float k2, float k3, float t, ZtCoordSystem& out,
                         const ZtCoordSystem& p0, const ZtCoordSystem& p1,
                         const ZtCoordSystem& p2, const ZtCoordSystem& p3,
                         BlendHook hook) const;
    static void forwardBlendHook(const ZtCatmullRomSpline& spline, ZtCoordSystem& value,
                                 float t);

private:
    void segment(int first, float t, ZtCoordSystem& out) const;
};

// Solves every frame strictly between the key frames from the spline
// through the body map's local matrices at the keys (frame ids as knots),
// each continuing the angles of the frame before it. Key frames and ids
// without a frame stay as they are; no frame is added. Key ids are taken
// in ascending order without repeats; ids that break the order or name no
// frame are passed over.
void ZaSplineBodyMotion(ZaMotion& motion, const ZtDArray<int>& keyFrameIds,
                        ZaWritableBodyMapHandle map);
