// Body motion editing of the animated model: a body's local matrices (its
// body map evaluated at each frame) changed, blended, smoothed or
// interpolated as matrices and solved back into the frames' sysvar values
// (ZaSolveFrame), over ranges of frame numbers; and the splicing of two
// motions with a cross-fade.
//
// Frame numbers that name no stored frame are passed over wherever a frame
// would be read or written: a range may start on such a number, and the
// caller's motions may have gaps.
#include "scene/ZagAnim.h"

#include "base/ZtQuaternion.h"
#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaFrameSolver.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaMotionEdit.h"
#include "bodymap/ZtCatmullRomSpline.h"
#include "bodymap/ZtInterpCurve.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagModel.h"
#include "model/ZaAnim.h"

#include <algorithm>

namespace {

// The solver's options for every write-back here: no check, both
// tolerances 0.1.
const ZaSolveOptions kSolveOptions = {false, true, 0.1f};
const float kTranslationTolerance = 0.1f;

// Without a curve the parameter passes through unchanged, which makes the blend linear.
float eased(const ZtInterpCurve* easing, float t) { return easing ? easing->value(t) : t; }

ZaWritableBodyMapHandle handleOf(const ZaWritableBodyMapWrapper& ref) {
    return ZaWritableBodyMapHandle(ref);
}

// The body's map in a mapping, with the locks of the animation's own
// mapping when that is the one given.
ZaWritableBodyMapWrapper mapIn(const ZaMapping* mapping, const ZaLockableMapping* own,
                               const ZagBody* body) {
    // An empty wrapper is the sign for "no map", and callers test its bodyMap before using it.
    // Locks are attached only if both pointers name the same mapping, so passing null as own gives
    // a map without locks.
    if (!mapping || !body)
        return ZaWritableBodyMapWrapper();
    const ZaSysVarLocks* locks = mapping == own ? &own->sysVarLocks : nullptr;
    return ZaWritableBodyMapWrapper(mapping->bodyMap(body->id()), locks);
}

// A missing callback means carry on. A false result asks the running operation to stop, and the
// callers pass it up as their own false.
bool report(ZagAnim::MotionProgress callback, ZagAnim* anim, ZaMotion& out, void* data, int frame) {
    return !callback || callback(anim, out, data, frame);
}

// A copy of the frame with the value count of the motion it joins.
ZaFrame* appendResized(ZaMotion& out, const ZaFrame& frame, int id) {
    ZaFrame copy(frame);
    copy.frameId = id;
    copy.setNumValues(out.numSysVars());
    return out.appendFrame(copy);
}

// The walk of the range operations: first (stored or not), then each next
// stored number while it is not above last; returns the number after the
// last one visited (-1 when none).
template <class Visit>
int walkRange(const ZagAnim& anim, int first, int last, Visit visit) {
    // The first number is visited before any test, even when it lies above last, so visitors must
    // cope with a number that has no frame. With stored frames 3, 5, 9 and the range 4 to 6, the
    // walk visits 4 and 5 and returns 9.
    int n = first;
    do {
        visit(n);
        n = anim.nextStoredFrame(n);
    } while (n != -1 && n <= last);
    return n;
}

}  // namespace

bool ZagAnim::callProgressCallback(const ProgressRecord* record, ZaMotion& motion, int frame) {
    // A missing record or function counts as consent to go on.
    if (!record || !record->function)
        return true;
    return record->function(record->clientData, motion, record->extra, frame);
}

// --- Matrix changes over frame ranges

void ZagAnim::solveBodyFrame(ZagBody* body, const ZtCoordSystem& desired, int n, bool usePrevious) {
    // Writes into frame n the values with which the body's map gives the desired local matrix. The
    // solver also receives a second frame as its previous one: frame n itself, or with usePrevious
    // the stored frame before it where there is one. Nothing happens if the frame or the body's
    // map is missing.
    ZaFrame* frame = frameByNumber(n);
    const ZaWritableBodyMapWrapper ref = mapIn(bodyMaps_, bodyMaps_, body);
    if (!frame || !ref.bodyMap)
        return;
    const ZaFrame* previous = frame;
    if (usePrevious) {
        const int p = previousStoredFrame(n);
        if (p != -1 && frameByNumber(p))
            previous = frameByNumber(p);
    }
    ZaSolveFrame(desired, *frame, handleOf(ref), previous, kSolveOptions, kTranslationTolerance);
}

int ZagAnim::preMultiplyOverRange(ZagBody* body, const ZtCoordSystem& delta, int first, int last,
                                  bool usePrevious) {
    // Replaces each local matrix by delta x local. The walk goes upwards, so with usePrevious a
    // later frame is solved against a neighbour that this call has already changed. The result is
    // the number after the last one visited, or -1.
    return walkRange(*this, first, last, [&](int n) {
        if (const ZaFrame* frame = frameByNumber(n); frame && bodyMaps_) {
            ZtCoordSystem local;
            localTransform(local, *frame, *bodyMaps_, body);
            local.setConcatenation(local, delta);
            solveBodyFrame(body, local, n, usePrevious);
        }
    });
}

int ZagAnim::applyWorldDeltaOverRange(ZagBody* body, const ZtCoordSystem& worldDelta, int first,
                                      int last, bool usePrevious) {
    // Turns a change given in world terms into one that can be applied to the local matrix, by
    // conjugating it with B, the body's rest root matrix. The converted delta is the same for the
    // whole range, so it is computed once.
    ZtCoordSystem b;
    bodyRestRootMatrix(b, body);
    // The body's scale is divided out of B, so a scale of 2 shrinks it by 0.5. A null body or a
    // scale of zero uses 1, which avoids a division by zero.
    const float s = body && body->scale() != 0 ? body->scale() : 1;
    b.scaleLocal(1 / s, 1 / s, 1 / s);
    ZtCoordSystem inverse;
    inverse.setAffineInverse(b);
    ZtCoordSystem delta;
    delta.setConcatenation(b, worldDelta);   // worldDelta x B
    delta.setConcatenation(delta, inverse);  // B^-1 x worldDelta x B
    return preMultiplyOverRange(body, delta, first, last, usePrevious);
}

int ZagAnim::postMultiplyOverRange(ZagBody* body, const ZtCoordSystem& m, int first, int last) {
    // The counterpart of preMultiplyOverRange with the order swapped: each frame gets local x m.
    // The solve is given the previous stored frame in every case.
    return walkRange(*this, first, last, [&](int n) {
        if (const ZaFrame* frame = frameByNumber(n); frame && bodyMaps_) {
            ZtCoordSystem local;
            localTransform(local, *frame, *bodyMaps_, body);
            local.setConcatenation(m, local);
            solveBodyFrame(body, local, n, true);
        }
    });
}

// --- Blends between key frames

void ZagAnim::blendBodyMapFrames(ZaMotion& motion, int startId, int endId,
                                 const ZaWritableBodyMapWrapper& ref, const ZtInterpCurve* easing) {
    // Rewrites one body's values in the frames strictly between the two keys; the key frames are
    // read and stay as they are. Both keys must exist in the motion, otherwise nothing changes.
    const ZaFrame* start = motion.findFrame(startId);
    const ZaFrame* end = motion.findFrame(endId);
    if (!start || !end || !ref.bodyMap)
        return;
    for (int d = motion.stepFrameId(startId, 1); d != -1 && d < endId;
         d = motion.stepFrameId(d, 1)) {
        ZaFrame* frame = motion.findFrame(d);
        if (!frame)
            continue;
        // The parameter comes from frame numbers and not from the count of stored frames, so gaps
        // keep their timing: between 10 and 20, frame 15 gets 0.5 before easing.
        const float t = eased(easing, static_cast<float>(d - startId) / (endId - startId));
        ZaBlendBodyMap(t, *frame, *start, *end, handleOf(ref));
    }
}

// The motion and mapping may belong to something other than this animation; the locks apply only
// when the mapping is its own. A body without a map is skipped, but its children are still
// visited.
void ZagAnim::blendBodySubtree(ZagBody* body, ZaMotion& motion, const ZaMapping* mapping,
                               int startId, int endId, bool recursive,
                               const ZtInterpCurve* easing) {
    if (!body)
        return;
    const ZaWritableBodyMapWrapper ref = mapIn(mapping, bodyMaps_, body);
    if (ref.bodyMap)
        blendBodyMapFrames(motion, startId, endId, ref, easing);
    if (recursive)
        for (int i = 0; i < body->children.count; ++i)
            blendBodySubtree(body->children.items[i], motion, mapping, startId, endId, true,
                             easing);
}

// Walks the bodies as blendBodySubtree does, but runs a spline through the given key frames
// instead of blending between two of them.
void ZagAnim::splineBodySubtree(ZagBody* body, ZaMotion& motion, const ZaMapping* mapping,
                                const ZtArray<int>& keyIds, bool recursive) {
    if (!body)
        return;
    const ZaWritableBodyMapWrapper ref = mapIn(mapping, bodyMaps_, body);
    if (ref.bodyMap) {
        ZtDArray<int> keys(keyIds);
        ZaSplineBodyMotion(motion, keys, handleOf(ref));
    }
    if (recursive)
        for (int i = 0; i < body->children.count; ++i)
            splineBodySubtree(body->children.items[i], motion, mapping, keyIds, true);
}

// --- Another motion onto this animation

void ZagAnim::blendMotionOffset(const ZaMotion& source, int a, int b,
                                const ZaWritableBodyMapWrapper& ref, int type,
                                const ZtInterpCurve* easing) {
    // Lays the source's motion for one body over the frames between a and b while still meeting
    // this animation's own poses at both ends. The difference between own and source is measured
    // at a and at b, interpolated in between, and applied to the source frame of the same number.
    // All four end frames must be stored.
    const ZaFrame* ownA = frameByNumber(a);
    const ZaFrame* ownB = frameByNumber(b);
    const ZaFrame* sourceA = source.findFrame(a);
    const ZaFrame* sourceB = source.findFrame(b);
    if (!ref.bodyMap || !ownA || !ownB || !sourceA || !sourceB || b <= a)
        return;
    const ZaReadOnlyBodyMapHandle map = ZaReadOnlyBodyMap(ref.bodyMap);
    ZtMatrix3 r1, r2;
    ZtPoint t1, t2;
    ZaBodyMotionDelta(r1, t1, map, *ownA, *sourceA, type);
    ZaBodyMotionDelta(r2, t2, map, *ownB, *sourceB, type);
    const ZtPoint zero;
    // With no difference at either end the method returns here and leaves the frames between
    // untouched.
    if (r1 == ZtIdentityMatrix3 && r2 == ZtIdentityMatrix3 && t1 == zero && t2 == zero)
        return;
    if (a >= lastFrameNumber())
        return;
    // Frames a and b are not written, since they already hold the poses that the offsets were
    // measured from. A number missing in the source is passed over.
    for (int d = nextStoredFrame(a); d != -1 && d < b; d = nextStoredFrame(d)) {
        ZaFrame* own = frameByNumber(d);
        const ZaFrame* from = source.findFrame(d);
        if (!own || !from)
            continue;
        const float t = eased(easing, static_cast<float>(d - a) / (b - a));
        ZtMatrix3 r;
        ZtInterpolateRotation(r, r1, r2, t);
        // A linear mix of the two end offsets: with x values 2 and 6 and t = 0.25 the shift is 3.
        const ZtPoint shift(t2.x * t + t1.x * (1 - t), t2.y * t + t1.y * (1 - t),
                            t2.z * t + t1.z * (1 - t));
        ZaApplyBodyMotionDelta(*own, handleOf(ref), r, shift, *from, type);
    }
}

void ZagAnim::blendMotionOffsetAllBodies(const ZaMotion& source, int a, int b, int type,
                                         const ZtInterpCurve* easing) {
    if (!bodyMaps_ || !model_)
        return;
    // Goes through the maps and not the body tree, so each map whose body the model knows is
    // handled once, with the animation's locks.
    for (ZaUnlockedBodyMap* map : bodyMaps_->bodyMaps.items())
        if (map && model_->body(map->bodyId))
            blendMotionOffset(source, a, b, ZaWritableBodyMapWrapper(map, &bodyMaps_->sysVarLocks),
                              type, easing);
}

void ZagAnim::replaceBodiesMotion(const ZaMotion& source, const ZtArray<int>& frameIds,
                                  const ZtArray<ZagBody*>& bodies, int type) {
    if (!frames_ || !bodyMaps_ || frameIds.count == 0)
        return;
    // The ids are expected in ascending order, because the range is taken from the first and last
    // entries alone.
    const int firstId = frameIds.items[0];
    const int lastId = frameIds.items[frameIds.count - 1];
    if (lastId < firstId)
        return;
    // The work is done in a scratch motion with one frame for each number in the range. Its frames
    // are moved by firstId - 1 to match: keys 10, 15, 20 give 11 frames shifted by 9, so they
    // cover 10 to 20.
    ZaMotion temp(frames_->numSysVars(), lastId - firstId + 1);
    temp.shiftFrameIds(1, lastId - firstId + 1, firstId - 1);
    for (int k = 0; k < bodies.count; ++k) {
        const ZaWritableBodyMapWrapper ref = mapIn(bodyMaps_, bodyMaps_, bodies.items[k]);
        if (!ref.bodyMap)
            continue;
        // Only the key frames are filled at this stage. A key that is missing in this animation or
        // in the source is skipped.
        for (int i = 0; i < frameIds.count; ++i) {
            const int f = frameIds.items[i];
            ZaFrame* out = temp.findFrame(f);
            const ZaFrame* own = frameByNumber(f);
            const ZaFrame* from = source.findFrame(f);
            if (out && own && from)
                ZaCopyBodyMotionDelta(*out, handleOf(ref), *own, *from, type);
        }
    }
    // The spline fills the numbers between the keys, so it has to run after the key frames of the
    // scratch motion have been written.
    ZtDArray<int> keys(frameIds);
    for (int k = 0; k < bodies.count; ++k) {
        const ZaWritableBodyMapWrapper ref = mapIn(bodyMaps_, bodyMaps_, bodies.items[k]);
        if (ref.bodyMap)
            ZaSplineBodyMotion(temp, keys, handleOf(ref));
    }
    // The finished scratch motion is now applied to the real frames, which up to this point have
    // only been read.
    for (int k = 0; k < bodies.count; ++k) {
        const ZagBody* body = bodies.items[k];
        if (body)
            ZaChangeBodyMotion(*body, *bodyMaps_, *frames_, *body, *bodyMaps_, temp, firstId,
                               lastId, firstId, false, &source, type, nullptr);
    }
}

// --- Smoothing

void ZagAnim::smoothBodyMotion(ZaMotion& out, const ZaMotion& in, int first, int last,
                               const ZaWritableBodyMapWrapper& ref) {
    if (!ref.bodyMap)
        return;
    // A sliding window of five transforms centred on frame k: m[0] belongs to k - 2, m[2] to k and
    // m[4] to k + 2. The first four are loaded here, and a missing number among them ends the work
    // before any write.
    ZtCoordSystem m[5];
    for (int i = 0; i < 4; ++i) {
        const ZaFrame* f = in.findFrame(first + i);
        if (!f)
            return;
        bodyMapTransform(m[i], *f, ref);
    }
    // The two frames at each end of the range serve only as neighbours: for 1 to 10, frames 3 to 8
    // are smoothed. A range of fewer than five numbers changes nothing, and a gap ahead stops the
    // walk at that point.
    for (int k = first + 2; k + 1 < last; ++k) {
        const ZaFrame* ahead = in.findFrame(k + 2);
        if (!ahead)
            return;
        bodyMapTransform(m[4], *ahead, ref);
        ZtCoordSystem e1, e2, p, q, s, x;
        // Builds an estimate for frame k from its neighbours alone: q is the midpoint of the inner
        // pair, p that of the two reflected transforms, and s lies a third of the way from q to p.
        // The target x is halfway between s and the frame's present transform, so one pass goes
        // only part of the way and further passes smooth more.
        reflectTransform(e1, m[0], m[1]);
        reflectTransform(e2, m[4], m[3]);
        ZtInterpolateCoordSystems(p, e1, e2, 0.5f);
        ZtInterpolateCoordSystems(q, m[1], m[3], 0.5f);
        ZtInterpolateCoordSystems(s, q, p, 0.33333334f);
        ZtInterpolateCoordSystems(x, s, m[2], 0.5f);
        // Reads come from in and writes go to out, so a frame smoothed earlier does not influence
        // the next ones within the same pass.
        ZaFrame* target = out.findFrame(k);
        const ZaFrame* guide = in.findFrame(k);
        if (target)
            ZaSolveFrame(x, *target, handleOf(ref), guide, kSolveOptions, kTranslationTolerance);
        for (int i = 0; i < 4; ++i)
            m[i] = m[i + 1];
    }
}

bool ZagAnim::smoothBodyPass(ZaMotion& out, ZagBody* body, bool recursive, int first, int last,
                             int pass, MotionProgress callback, void* data) {
    if (!body)
        return true;
    const ZaWritableBodyMapWrapper ref = mapIn(bodyMaps_, bodyMaps_, body);
    if (ref.bodyMap && frames_)
        smoothBodyMotion(out, *frames_, first, last, ref);
    // The callback receives the pass number here, not a frame number, and is called once per body,
    // including bodies without a map. A false result ends the whole walk.
    if (!report(callback, this, out, data, pass))
        return false;
    if (recursive)
        for (int i = 0; i < body->children.count; ++i)
            if (!smoothBodyPass(out, body->children.items[i], true, first, last, pass, callback,
                                data))
                return false;
    return true;
}

bool ZagAnim::smoothBodySubtree(ZaMotion& out, ZagBody* body, bool recursive, int first, int last,
                                int passes, MotionProgress callback, void* data) {
    if (!frames_)
        return true;
    // out starts as a full copy, so frames and bodies that the smoothing does not reach keep their
    // values. With no passes asked for, the copy is the result.
    out = *frames_;
    if (passes <= 0)
        return true;
    bool result = smoothBodyPass(out, body, recursive, first, last, 1, callback, data);
    if (!result || passes == 1)
        return result;
    // Each later pass reads the result of the one before as the frame set.
    ZaMotion* own = frames_;
    for (int pass = 2; pass <= passes && result; ++pass) {
        ZaMotion previous(out);
        // smoothBodyPass reads from frames_, so the pointer is lent to the copy for one pass. It
        // must be put back before previous goes out of scope, and that happens even when the
        // callback stops the pass. During these passes a callback sees the copy as this
        // animation's frame set.
        frames_ = &previous;
        result = smoothBodyPass(out, body, recursive, first, last, pass, callback, data);
        frames_ = own;
    }
    return result;
}

bool ZagAnim::smoothMotion(ZaMotion& out, int first, int last, int passes, MotionProgress callback,
                           void* data) {
    // Without a model there are no bodies to walk, so out receives the unchanged frames and the
    // call succeeds.
    if (!model_) {
        if (frames_)
            out = *frames_;
        return true;
    }
    return smoothBodySubtree(out, model_->body(0), true, first, last, passes, callback, data);
}

// --- In-betweens and resampling

bool ZagAnim::interpolateBodyFrames(ZaMotion& out, ZagBody* body, bool recursive, int b, int c,
                                    const ZtInterpCurve* easing, MotionProgress callback,
                                    void* data) {
    // Fills the frames of out strictly between b and c from this animation's frames at an eased
    // position. A null body means whole frames; otherwise one body's map is blended, and its
    // children follow if asked. The frames must already exist in out, since none are added.
    ZaWritableBodyMapWrapper ref;
    if (body) {
        ref = mapIn(bodyMaps_, nullptr, body);  // no lock record
    }
    // A body without a map skips the frame loop and its callbacks, but its children are still
    // handled below.
    if (!body || ref.bodyMap) {
        const ZaMapping none;
        const ZaMapping& mapping = bodyMaps_ ? static_cast<const ZaMapping&>(*bodyMaps_) : none;
        for (int i = 1; i <= c - b - 1; ++i) {
            const int e = b + i;
            if (!report(callback, this, out, data, e))
                return false;
            const float t = eased(easing, static_cast<float>(i) / (c - b));
            // The easing moves the point of reading, not the frame written. For b = 10, c = 20 and
            // i = 5, an eased t of 0.25 gives pos 12.5, so frame 15 is written from frames 12 and
            // 13 with u = 0.5.
            const float pos = b + t * (c - b);
            const int h = static_cast<int>(pos);
            const float u = pos - h;
            ZaFrame* q = out.findFrame(e);
            const ZaFrame* from = frameByNumber(h);
            // At a whole position the second frame is not needed, so a gap after h does no harm.
            const ZaFrame* to = u > 0 ? frameByNumber(h + 1) : from;
            if (!q || !from || !to)
                continue;
            if (body)
                ZaBlendBodyMap(u, *q, *from, *to, handleOf(ref));
            else if (u > 0)
                q->interpolate(*from, *to, mapping, false, u);
            else
                q->copyValues(*from);
        }
    }
    if (body && recursive)
        for (int i = 0; i < body->children.count; ++i)
            if (!interpolateBodyFrames(out, body->children.items[i], true, b, c, easing, callback,
                                       data))
                return false;
    return true;
}

bool ZagAnim::resampleInto(int start, int end, ZaMotion& out, const ZtInterpCurve* easing,
                           MotionProgress callback, void* data) {
    if (!frames_ || frames_->numFrames() == 0)
        return true;
    const ZaMapping none;
    const ZaMapping& mapping = bodyMaps_ ? static_cast<const ZaMapping&>(*bodyMaps_) : none;
    auto appendStored = [&](int n) {
        if (const ZaFrame* f = frameByNumber(n))
            out.appendFrame(*f);
    };
    // Frames before start are copied as they are. When the stored frames end before start is
    // reached, the copy is complete. out is appended to and not cleared, so the caller decides
    // what it holds beforehand.
    int a = frames_->firstFrameId();
    while (a < start) {
        appendStored(a);
        a = nextStoredFrame(a);
        if (a == -1)
            return true;
    }
    if (a < end) {
        // prev and next are the stored numbers around a. With frames 3, 5, 9 and the range 3 to 9,
        // frame 4 is made halfway between 3 and 5, and frames 6, 7, 8 at 0.25, 0.5 and 0.75
        // between 5 and 9.
        int next = a, prev = a;
        for (; a < end; ++a) {
            if (a == next) {
                appendStored(a);
                prev = a;
                next = nextStoredFrame(a);
                continue;
            }
            // Without a stored frame on both sides there is nothing to
            // interpolate: the number stays empty.
            const ZaFrame* from = frameByNumber(prev);
            const ZaFrame* to = next != -1 ? frameByNumber(next) : nullptr;
            if (!from || !to)
                continue;
            if (!report(callback, this, out, data, a))
                return false;
            // The parameter runs from one stored frame to the next, so the easing starts anew in
            // each gap.
            const float x = eased(easing, static_cast<float>(a - prev) / (next - prev));
            ZaFrame f(*from);
            f.frameId = a;
            f.interpolate(*from, *to, mapping, false, x);
            out.appendFrame(f);
        }
    }
    // nextStoredFrame looks past a, so a frame stored at a itself has to be tested for first or it
    // would be lost.
    for (a = frameByNumber(a) ? a : nextStoredFrame(a); a != -1; a = nextStoredFrame(a))
        appendStored(a);
    return true;
}

bool ZagAnim::crossFadeMotions(const ZaMotion& A, int a, int end, const ZaMotion& B, int b,
                               const ZaMapping& mapping, ZaMotion& out, MotionProgress callback,
                               ZagAnim* animation, void* data, const ZtInterpCurve* easing) {
    // Takes the larger value count of the two motions, so neither loses values; every appended
    // frame is brought to this size.
    out.setNumSysVars(std::max(A.numSysVars(), B.numSysVars()));
    int d = A.firstFrameId();
    if (d != -1 && a >= d)
        for (; d != -1 && d <= a; d = A.stepFrameId(d, 1))
            if (const ZaFrame* f = A.findFrame(d))
                appendResized(out, *f, d);
    // B joins with the frame after b. If there is none, the result is the part of A up to a.
    int e = B.stepFrameId(b, 1);
    if (e == -1)
        return true;
    if (d != -1 && d < end) {
        const float span = static_cast<float>(end - a);
        // Both motions advance one stored frame at a time, and the result keeps A's numbers.
        // Without gaps, a = 10, end = 14 and b = 3 blend 11 with 4, 12 with 5 and 13 with 6 at
        // 0.25, 0.5 and 0.75; B's frame 7 then becomes 14.
        do {
            if (!report(callback, animation, out, data, d))
                return false;
            const ZaFrame* fromA = A.findFrame(d);
            const ZaFrame* fromB = B.findFrame(e);
            if (fromA && fromB) {
                ZaFrame f(d, out.numSysVars());
                const float x = eased(easing, (d - a) / span);
                f.interpolate(*fromA, *fromB, mapping, true, x);
                f.frameId = d;
                f.setNumValues(out.numSysVars());
                out.appendFrame(f);
            }
            d = A.stepFrameId(d, 1);
            e = B.stepFrameId(e, 1);
            // When B runs out during the fade, the result ends with the last blended frame and A
            // is not resumed.
            if (e == -1)
                return true;
        } while (d != -1 && d < end);
    }
    // The rest of B follows the last frame kept when A has no number left.
    if (d == -1)
        d = std::max(out.lastFrameId(), a) + 1;
    while (true) {
        if (const ZaFrame* f = B.findFrame(e))
            appendResized(out, *f, d);
        const int e2 = B.stepFrameId(e, 1);
        if (e2 == -1)
            break;
        // Advances by B's own spacing, so its gaps survive the renumbering: if 7 became 14, a
        // following frame 10 becomes 17.
        d += e2 - e;
        e = e2;
    }
    return true;
}

int ZagAnim::retimeFrameCount(int a, int b, float s0, float s1) {
    return ZaRetimeFrameCount(a, b, s0, s1);
}
