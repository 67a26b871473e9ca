// The frame solver and the pose operations built on it: a wanted local
// rotation and translation of a body written back into a frame as sysvar
// values, as closely as the body map's degrees of freedom allow, with locked
// sysvars held fixed; a body's pose copied between mappings; the motion of a
// body between two frames measured, stored in a frame and re-applied.
//
// Every write goes through the lock-aware ZaTransformWrapper::setValue and
// touches only the sysvars of the body map's transforms. The solver reports
// only when asked to check its result; the other operations report nothing.
#pragma once

#include "bodymap/ZaSysVarLocks.h"
#include "bodymap/ZtWrapperPtr.h"

class ZaFrame;
class ZaGenericBody;
class ZaLockableMapping;
class ZaMapping;
class ZaUnlockedBodyMap;
class ZtCoordSystem;
class ZtMatrix3;
class ZtPoint;

// A body map with the lock record of its mapping (null: nothing locked).
using ZaWritableBodyMapHandle = ZtWrapperPtr<ZaWritableBodyMapWrapper>;

inline ZaWritableBodyMapHandle ZaWritableBodyMap(ZaUnlockedBodyMap* map,
                                                 const ZaSysVarLocks* locks) {
    return ZaWritableBodyMapHandle(ZaWritableBodyMapWrapper(map, locks));
}

struct ZaSolveOptions {
    bool check = false;              // verify the result and report a mismatch
    bool failOnMismatch = true;      // not read by the solver: for callers that
                                     // decide whether a failed check stays an error
    float rotationTolerance = 0.1f;  // radians
};

// What the pose and delta operations solve with.
const ZaSolveOptions ZaDefaultSolveOptions = {false, true, 0.1f};
const float ZaDefaultTranslationTolerance = 0.1f;   // inches

// The rotation order the solver decomposes in: the axis numbers (1 X, 2 Y,
// 3 Z) of the map's rotation transforms in list order, active or not. A map
// without exactly one rotation per axis keeps the first one of each axis,
// and the axes it lacks follow in the default chain Z, Y, X.
void ZaSolverRotationOrder(const ZaUnlockedBodyMap& map, int order[3]);

// --- Solving
// Writes the sysvar values that make the map reproduce the rotation part and
// origin of the desired local matrix. previous (may be null) keeps the
// angles continuous with an earlier frame. True unless a requested check
// found the result further from the wish than a tolerance (strictly); the
// values stay written and the messages are in the global error state.
bool ZaSolveFrame(const ZtCoordSystem& desired, ZaFrame& out, ZaWritableBodyMapHandle map,
                  const ZaFrame* previous, ZaSolveOptions options, float translationTolerance);
bool ZaSolveRotationTranslation(const ZtMatrix3& rotation, const ZtPoint& translation,
                                ZaFrame& out, ZaWritableBodyMapHandle map,
                                const ZaFrame* previous, ZaSolveOptions options,
                                float translationTolerance);

// --- Per-axis values: each active rotation (translation) in list order gets
// the value of its axis; inactive transforms and the other kind are skipped.
void ZaSetRotationValues(ZaFrame& out, ZaWritableBodyMapHandle map, float x, float y, float z);
void ZaSetRotationValuesFromArray(ZaFrame& out, ZaWritableBodyMapHandle map,
                                  const float angles[3]);
void ZaSetTranslationValues(ZaFrame& out, ZaWritableBodyMapHandle map, float x, float y,
                            float z);

// --- Motion deltas (type 1: the change in the parent's axes; type 2: in the
// body's own axes; any other type: the rotation as type 2 and the
// translation as type 1, as ZaBodyMotionDelta measures them)
// Solves into out the base frame's local pose with the delta applied.
void ZaApplyBodyMotionDelta(ZaFrame& out, ZaWritableBodyMapHandle map, const ZtMatrix3& rotation,
                            const ZtPoint& translation, const ZaFrame& base, int type);
// Stores in out, as this map's pose, the motion from the second frame to the
// first. A map without active rotations about all three axes stores the
// per-axis angle differences instead of a rotation.
void ZaCopyBodyMotionDelta(ZaFrame& out, ZaWritableBodyMapHandle map, const ZaFrame& first,
                           const ZaFrame& second, int type);
// Applies a delta stored by ZaCopyBodyMotionDelta to the base frame.
void ZaApplyBodyMotionDeltaFrame(ZaFrame& out, ZaWritableBodyMapHandle map,
                                 const ZaFrame& delta, const ZaFrame& base, int type);
// The same for the body when the mapping maps it and, when asked, for all
// its descendants in child order.
void ZaApplyBodyMotionDeltaToTree(ZaFrame& out, const ZaGenericBody& body,
                                  const ZaLockableMapping& mapping, const ZaFrame& delta,
                                  const ZaFrame& base, int type, bool withDescendants);

// --- Pose transfer
// Solves the source body's local matrix at the source frame into out for the
// target body's map, when both mappings map their body; with descendants the
// children are paired by position, as far as both bodies have children.
void ZaCopyBodyPose(const ZaGenericBody& sourceBody, const ZaMapping& sourceMapping,
                    const ZaFrame& sourceFrame, const ZaGenericBody& targetBody,
                    const ZaLockableMapping& targetMapping, ZaFrame& out, bool withDescendants);
