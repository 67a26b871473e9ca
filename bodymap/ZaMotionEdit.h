// Motion editing through the body maps: in-between frames whose mapped
// rotations blend as rotations (ZaBlendBodyMap, ZaFrame::interpolate, in
// ZaMotionEdit.cpp), and the motion of one body (optionally with its
// descendants) given to a body of another motion over a range of frames,
// either as whole local poses through the frame solver or as the values of
// selected degrees of freedom matched by how the two mappings use their
// sysvars, optionally as a delta on top of a base motion.
//
// Locked sysvars of a lockable mapping or a writable handle are never
// changed. The operations that can fail report to the global error state
// and are judged by its newest message: callers clear it first.
#pragma once

#include "base/ZtArray.h"
#include "bodymap/ZaDofType.h"
#include "bodymap/ZaFrameSolver.h"

#include <map>
#include <vector>

class ZaFrame;
class ZaGenericBody;
class ZaLockableMapping;
class ZaMapping;
class ZaMotion;
class ZaTransformWrapper;

// Selected degrees of freedom: codes 0 TX, 1 TY, 2 TZ, 3 RX, 4 RY, 5 RZ.
using ZaDofSelection = ZtDArray<int>;

// One use of a sysvar by a transform.
struct ZaSysVarUsage {
    int sysVarId = 0;
    ZaDofType dofType = ZaDofRX;  // of the transform
    float coefficient = 1.0f;     // 1 for a simple transform, else the term's
    int bodyId = -1;
};

// Sysvar id (ascending) -> its usages in collection order.
using ZaSysVarUsageMap = std::map<int, std::vector<ZaSysVarUsage>>;
// Source body id -> target body id.
using ZaBodyCorrespondence = std::map<int, int>;

// Which target sysvars each source sysvar feeds: parallel arrays, a source
// id listed once with all its targets.
struct ZaSysVarPairs {
    ZtDArray<int> sourceIds;
    ZtArray<ZtDArray<int>> targetIds;
};

// --- In-between frames
// Sets into out the body map's transforms blended a fraction t of the way
// from frame a to frame b: translations, scale and typed attributes
// linearly; rotations as a true rotation interpolation when the map has
// three active rotations, else each angle linearly.
void ZaBlendBodyMap(float t, ZaFrame& out, const ZaFrame& a, const ZaFrame& b,
                    ZaWritableBodyMapHandle map);

// --- Changing the motion of a body
// Target frames firstTargetId..lastTargetId get the motion of the source
// body from the source frame firstSourceId on (frame ids paired by their
// offset). With a selection only the selected degrees of freedom are
// copied, sysvar by sysvar; with a base motion the result is applied as a
// delta of deltaType onto the base motion's frame of the same id. Nothing
// changes when a check fails.
void ZaChangeBodyMotion(const ZaGenericBody& targetBody, const ZaLockableMapping& targetMapping,
                        ZaMotion& targetMotion, const ZaGenericBody& sourceBody,
                        const ZaMapping& sourceMapping, const ZaMotion& sourceMotion,
                        int firstTargetId, int lastTargetId, int firstSourceId,
                        bool withDescendants, const ZaMotion* baseMotion, int deltaType,
                        const ZaDofSelection* selection);

// Adds the usages of the unlocked sysvars of the body's active, selected
// transforms (and, when asked, of its descendants').
void ZaCollectSysVarUsages(ZaSysVarUsageMap& usages, const ZaGenericBody& body,
                           const ZaLockableMapping& mapping, bool withDescendants,
                           const ZaDofSelection& selection);
// Maps the source body's id to the target's (a mapped id keeps its first
// target) and, with descendants, child i to child i; false when two matched
// bodies have different numbers of children.
bool ZaMatchBodyTrees(ZaBodyCorrespondence& correspondence, const ZaGenericBody& targetBody,
                      const ZaGenericBody& sourceBody, bool withDescendants);
// With descendants: false, with an error, when the two trees differ in
// their numbers of children at some level.
bool ZaCheckChildCounts(const ZaGenericBody& sourceBody, const ZaGenericBody& targetBody,
                        bool withDescendants);
// Pairs the sysvars of simple transforms at equal positions of the two body
// maps (and, when asked, of their descendants'); errors for maps that do
// not correspond.
void ZaPairSysVarsByPosition(ZaSysVarPairs& pairs, const ZaGenericBody& destinationBody,
                             const ZaLockableMapping& destinationMapping,
                             const ZaGenericBody& sourceBody, const ZaMapping& sourceMapping,
                             bool withDescendants, const ZaDofSelection& selection);
void ZaAddSysVarPair(ZaSysVarPairs& pairs, int sourceId, int destinationId);
// Whether the code of the transform (its axis, plus 3 for a rotation) is
// selected.
bool ZaTransformSelected(const ZaDofSelection& selection, const ZaTransformWrapper& transform,
                         bool isTranslation);
