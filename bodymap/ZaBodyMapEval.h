// Body-map evaluation: a body map and a frame of sysvar values turned into
// the body's local matrix, its rotation and translation parts, the raw
// per-axis values, the scale, the motion between two frames, and global
// matrices composed along the body's parent chain.
//
// L = E1 x E2 x ... x En, the transforms in list order applied onto the
// identity (the first is outermost, nearest the parent); a posed body's
// frame is parent x C x L with C the body's rest coordinate system. The
// animated scene evaluates every mapped body per redraw, so nothing here
// allocates, reports or changes a body map; each function writes only its
// outputs. A sysvar id outside the frame reads as 0 and is never written.
#pragma once

#include "bodymap/ZtWrapperPtr.h"

class ZaFrame;
class ZaGenericBody;
class ZaMapping;
class ZaUnlockedBodyMap;
class ZtCoordSystem;
class ZtMatrix3;
class ZtPoint;

// The read-only handle content: one body map, not owned. A null map
// evaluates as an empty one.
class ZaReadOnlyBodyMapWrapper {
public:
    const ZaUnlockedBodyMap* bodyMap = nullptr;

    ZaReadOnlyBodyMapWrapper() = default;
    explicit ZaReadOnlyBodyMapWrapper(const ZaUnlockedBodyMap* map) : bodyMap(map) {}
};

using ZaReadOnlyBodyMapHandle = ZtWrapperPtr<ZaReadOnlyBodyMapWrapper>;

inline ZaReadOnlyBodyMapHandle ZaReadOnlyBodyMap(const ZaUnlockedBodyMap* map) {
    return ZaReadOnlyBodyMapHandle(ZaReadOnlyBodyMapWrapper(map));
}

// --- The local matrix and its parts
void ZaLocalTransform(ZtCoordSystem& out, const ZaFrame& frame, ZaReadOnlyBodyMapHandle map);
// The rotation part of L (row j = axis column j) and its origin.
void ZaLocalRotationAndTranslation(ZtMatrix3& rotation, ZtPoint& translation,
                                   const ZaFrame& frame, ZaReadOnlyBodyMapHandle map);
// The rotation part of L from the active rotations alone.
void ZaLocalRotation(ZtMatrix3& out, const ZaFrame& frame, ZaReadOnlyBodyMapHandle map);
// The value of the active rotation about each axis (a later one on the same
// axis wins), 0 where there is none; no matrix is formed.
void ZaRotationAngles(ZtPoint& out, const ZaFrame& frame, ZaReadOnlyBodyMapHandle map);
// The same for the active translations.
void ZaTranslationValues(const ZaFrame& frame, ZaReadOnlyBodyMapHandle map, ZtPoint& out);

// --- Scale: a scale sysvar holds the scale's offset from 1
// 1 + the value of each axis's scale id above 0; 1 for the other axes.
void ZaScaleValues(const ZaFrame& frame, ZaReadOnlyBodyMapHandle map, ZtPoint& out);
// The value of each axis's scale id above 0 becomes scale - 1.
void ZaSetScaleValues(ZaFrame& frame, ZaReadOnlyBodyMapHandle map, const ZtPoint& scale);
void ZaScaleFromSysVar(const ZaFrame& frame, int sysVarId, float& out);
void ZaSetScaleSysVar(ZaFrame& frame, int sysVarId, float scale);

// --- Motion between two frames
// The rotation and translation that carry the local transform at the second
// frame to that at the first. Type 1: R1 = R2 x D, the change in the
// parent's axes. Type 2: R1 = D x R2 and t1 = t2 + d x R2, in the body's own
// axes at the second frame. Other types: the rotation as type 2, the
// translation as type 1. Equal rotations give exactly the identity.
void ZaBodyMotionDelta(ZtMatrix3& rotation, ZtPoint& translation, ZaReadOnlyBodyMapHandle map,
                       const ZaFrame& first, const ZaFrame& second, int type);

// --- Global matrices along the parent chain (the body with id 0 is the
// reference system and never included; the walk also ends after a body
// without a parent)
// C(bk) x ... x C(b0) for the body b0 and its ancestors.
void ZaGlobalTransform(ZtCoordSystem& out, const ZaGenericBody& body);
// C(bk) x L(bk) x ... x C(b0) x L(b0), L left out for a body that the
// mapping has no body map for.
void ZaPosedGlobalTransform(ZtCoordSystem& out, const ZaGenericBody& body,
                            const ZaMapping& mapping, const ZaFrame& frame);
