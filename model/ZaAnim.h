// One animation without any drawing: a body-level model, the mapping that
// poses it, the motion that drives it, a placement in the world (position,
// rotations, scale), a frame rate and child animations; with the retiming of
// its motion into another motion. Beside it stand the functions that compute
// where a body is in the world, posed for a frame of sysvar values or at
// rest, and their use on points and rotations.
//
// The record does not own its model, mapping or motion; it owns its
// children. The drawing library builds its animated model on top of it.
#pragma once

#include "base/ZtList.h"
#include "base/ZtPoint.h"
#include "base/ZtStr.h"

class ZaFrame;
class ZaGenericBody;
class ZaLockableMapping;
class ZaMapping;
class ZaModel;
class ZaMotion;
class ZaWritableBodyMapWrapper;
class ZtCoordSystem;
class ZtInterpCurve;
class ZtMatrix3;

class ZaAnim;

// Called before each generated frame of a retiming with the record, the
// target motion, the caller's data and the id of the frame about to be
// made; false stops the retiming.
using ZaRetimeCallback = bool (*)(ZaAnim& anim, ZaMotion& target, void* data, int frameId);

class ZaAnim {
public:
    static constexpr int kMagic = 0xA89634;

    int magic = kMagic;                    // kMagic while alive, 0 after destruction
    void* reserved1 = nullptr;             // not used by the operations here
    ZaModel* model = nullptr;              // not owned
    ZaLockableMapping* mapping = nullptr;  // not owned; body maps by body id
    ZaMotion* motion = nullptr;            // not owned
    void* reserved2 = nullptr;             // not used here
    ZtPoint position{0, 0, 0};             // placement translation
    ZtPoint rotation{0, 0, 0};             // placement rotations about X, Y, Z (radians)
    ZtPoint scale{1, 1, 1};                // placement scale per axis
    float frameRate = -1;                  // frames per second; -1 without a motion
    ZtStr label;                           // a text of the animation, not used here
    bool flag1 = true;                     // not used here
    int value1 = 0;                        // not used here
    bool flag2 = true;                     // not used here
    int value2 = 0;                        // not used here
    int value3 = 0;                        // not used here
    ZtList<ZaAnim*> children;              // child animations, owned

    ZaAnim() = default;
    // Deletes the children (each deleting its own first); magic 0.
    ~ZaAnim();
    ZaAnim(const ZaAnim&) = delete;
    ZaAnim& operator=(const ZaAnim&) = delete;

    // --- [SECTION] Frames and rate
    void setMapping(ZaLockableMapping* m) { mapping = m; }
    // With a motion: its "FRAME_RATE" when that is a valid rate, else the
    // rate stays; without a motion: -1.
    void updateFrameRate();
    // -1 without a motion or frames.
    int firstFrameId() const;
    int lastFrameId() const;
    // The next stored id after id; -1 without a motion or past the end.
    int nextFrameId(int id) const;

    // --- [SECTION] Placement and world matrices
    // T(position) x Rz x Ry x Rx x S(scale).
    void placement(ZtCoordSystem& out) const;
    // The world matrix of the model's body with that id: posed for the
    // motion's frame frameId when model, mapping and motion are all set
    // (the identity when the motion has no such frame), else the rest
    // pose. Without a model or a body of that id: an error, the identity
    // and false.
    bool bodyWorldMatrix(ZtCoordSystem& out, int bodyId, int frameId) const;

    // --- [SECTION] Retiming (ZaAnimRetime.cpp)
    // The stretch of the record's motion from frame start to frame end
    // regenerated as count frames into target, with the frames before and
    // after copied around it (the later ones renumbered, their gaps kept):
    //   count >= 2: frames up to start, count - 2 in-between frames,
    //               the end frame as start + count - 1, then the rest;
    //   count 1:    frames before start, the frame halfway as start, the rest;
    //   count 0:    frames before start, the rest from start.
    // The curve maps the parameter of each in-between frame to its weight
    // (none: the weight is the parameter). In-between frames blend the two
    // stored frames around their position, rotations of the mapping's
    // bodies as rotations.
    //
    // True when it ran to the end; false when the callback stopped it (the
    // target then holds the frames made so far) or when it was refused with
    // an error: no motion, a target that is not empty, end before start, a
    // frame missing between start and end, a negative count, or frame ids
    // that would pass ZaMaxFrameId.
    bool retime(int start, int end, int count, ZaMotion& target, const ZtInterpCurve* curve,
                ZaRetimeCallback callback, void* data);
    // The same for a fractional count of at least 1: frames start + k for
    // k = 1 up to count - 1 at parameters k / (count - 1); the frames after
    // end follow from start + count (truncated).
    bool retimeLinear(int start, int end, ZaMotion& target, const ZtInterpCurve* curve,
                      ZaRetimeCallback callback, void* data, float count);
    // retime with an easing curve that starts at startSpeed and ends at
    // endSpeed (source frames per generated frame).
    bool retimeWithSpeeds(int start, int end, int count, ZaMotion& target,
                          ZaRetimeCallback callback, float startSpeed, float endSpeed, void* data);
    // retimeWithSpeeds with the count the two speeds imply.
    bool retimeBySpeeds(int start, int end, ZaMotion& target, ZaRetimeCallback callback, void* data,
                        float startSpeed, float endSpeed);

private:
    // The checks every retiming makes before it writes: false after an error.
    bool checkRetime(int start, int end, long long lastTargetId, const ZaMotion& target) const;
};

// --- [SECTION] World matrices of a body (the chain ends at the body with
// id 0, the model's reference body; a parent loop ends it after each body
// of the loop was used once)

// The product, from the root side, of C(b) x L(b) x S(b) for the body and
// each ancestor: rest coordinate system, the body map evaluated for the
// frame (left out without one) and the body's uniform scale.
void ZaScaledPosedWorldMatrix(ZtCoordSystem& out, const ZaFrame& frame, const ZaMapping& mapping,
                              const ZaGenericBody& body);
// The product of the rest coordinate systems alone; the identity for the
// body with id 0.
void ZaRestWorldMatrix(ZtCoordSystem& out, const ZaGenericBody& body);

void ZaPosedPointToWorld(ZtPoint& out, const ZaFrame& frame, const ZaMapping& mapping,
                         const ZaGenericBody& body, const ZtPoint& p);
void ZaRestPointToWorld(ZtPoint& out, const ZaGenericBody& body, const ZtPoint& p);
// A world point in the body's own frame (the scaled inverse of the world
// matrix).
void ZaPosedPointToBody(ZtPoint& out, const ZaFrame& frame, const ZaMapping& mapping,
                        const ZaGenericBody& body, const ZtPoint& p);
void ZaRestPointToBody(ZtPoint& out, const ZaGenericBody& body, const ZtPoint& p);
// out = r x R' with R' the inverse of the world matrix's rotation part (row
// convention, as ZtCoordSystem::getRotation gives it).
void ZaDivideByPosedWorldRotation(ZtMatrix3& out, const ZaFrame& frame, const ZaMapping& mapping,
                                  const ZaGenericBody& body, const ZtMatrix3& r);
void ZaDivideByRestWorldRotation(ZtMatrix3& out, const ZaGenericBody& body, const ZtMatrix3& r);

// --- [SECTION] Local matrices through the lock record
// Each transform of the body map, in list order, applied to m for the
// frame; m is not reset first.
void ZaApplyBodyMap(ZtCoordSystem& m, const ZaFrame& frame, const ZaWritableBodyMapWrapper& w);
// The identity, then ZaApplyBodyMap.
void ZaWrapperLocalTransform(ZtCoordSystem& out, const ZaFrame& frame,
                             const ZaWritableBodyMapWrapper& w);
// The local matrix of the mapping's body map for the body's id, the
// identity when it has none.
void ZaBodyLocalTransform(ZtCoordSystem& out, const ZaFrame& frame,
                          const ZaLockableMapping& mapping, const ZaGenericBody& body);

// --- [SECTION] Retiming helpers (ZaAnimRetime.cpp)
// (end - start) / mean speed + 1.5, truncated: the number of frames that
// play the stretch at speeds easing from startSpeed to endSpeed. A mean
// speed of 0 or below, end before start, or a count above ZaMaxFrameId is
// refused with an error and -1.
int ZaRetimeFrameCount(int start, int end, float startSpeed, float endSpeed);
// The frame at parameter t of the stretch start..end of the source: the
// curve's weight (t without a curve) gives a position between the two ids;
// out is the stored frame at its whole part (id included), blended towards
// the next by the fraction. A position outside start..end is held to it.
// The source holds every id from start to end.
void ZaInterpolateMotionFrame(ZaFrame& out, const ZaMotion& source, const ZaMapping& mapping,
                              int start, int end, const ZtInterpCurve* curve, float t);
// From the stored frame sourceId to the end of the source: each frame is
// appended to the target with id targetId, which then moves on by the gap
// to the next stored id. Ends with sourceId -1. A sourceId that is not
// stored appends nothing.
void ZaAppendRenumbered(int& sourceId, const ZaMotion& source, int& targetId, ZaMotion& target);
