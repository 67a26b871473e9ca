#include "bodymap/ZaBodyMapEval.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtMatrix3.h"
#include "base/ZtPoint.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaGenericBody.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaUnlockedBodyMap.h"

namespace {

// The value of a sysvar, 0 for an id the frame does not hold.
float frameValue(const ZaFrame& frame, int id) {
    return frame.hasSysVar(id) ? frame.value(id) : 0.0f;
}

// out[axis] = value of each active transform of the kind, in list order.
void activeValues(ZtPoint& out, const ZaFrame& frame, const ZaUnlockedBodyMap* map,
                  bool rotations) {
    out = ZtPoint(0, 0, 0);
    if (!map)
        return;
    for (int i = 0; i < map->count; ++i) {
        const ZaUnlockedTransform* t = map->items[i];
        if (t->isRotation() != rotations || !t->isActive())
            continue;
        if (t->axis >= ZtXAxis && t->axis <= ZtZAxis)
            out[t->axis] = t->value(frame);
    }
}

}  // namespace

void ZaLocalTransform(ZtCoordSystem& out, const ZaFrame& frame, ZaReadOnlyBodyMapHandle handle) {
    out = ZtCoordSystem();
    const ZaUnlockedBodyMap* map = handle->bodyMap;
    if (!map)
        return;
    for (int i = 0; i < map->count; ++i)
        map->items[i]->apply(frame, out);
}

void ZaLocalRotationAndTranslation(ZtMatrix3& rotation, ZtPoint& translation,
                                   const ZaFrame& frame, ZaReadOnlyBodyMapHandle handle) {
    ZtCoordSystem local;
    ZaLocalTransform(local, frame, handle);
    local.getRotation(rotation);
    local.getTranslation(translation);
}

void ZaLocalRotation(ZtMatrix3& out, const ZaFrame& frame, ZaReadOnlyBodyMapHandle handle) {
    out = ZtMatrix3();
    const ZaUnlockedBodyMap* map = handle->bodyMap;
    if (!map)
        return;
    for (int i = 0; i < map->count; ++i) {
        const ZaUnlockedTransform* t = map->items[i];
        if (!t->isRotation() || !t->isActive())
            continue;
        // The matrix rotations turn the stored rows as the coordinate
        // system's local rotations turn its axis columns.
        float v = t->value(frame);
        switch (t->axis) {
        case ZtXAxis: out.rotateX(v); break;
        case ZtYAxis: out.rotateY(v); break;
        case ZtZAxis: out.rotateZ(v); break;
        default: break;
        }
    }
}

void ZaRotationAngles(ZtPoint& out, const ZaFrame& frame, ZaReadOnlyBodyMapHandle handle) {
    activeValues(out, frame, handle->bodyMap, true);
}

void ZaTranslationValues(const ZaFrame& frame, ZaReadOnlyBodyMapHandle handle, ZtPoint& out) {
    activeValues(out, frame, handle->bodyMap, false);
}

void ZaScaleValues(const ZaFrame& frame, ZaReadOnlyBodyMapHandle handle, ZtPoint& out) {
    out = ZtPoint(1, 1, 1);
    const ZaUnlockedBodyMap* map = handle->bodyMap;
    if (!map)
        return;
    for (int axis = 0; axis < 3; ++axis)
        if (map->scaleSysVarIds[axis] > 0)
            ZaScaleFromSysVar(frame, map->scaleSysVarIds[axis], out[axis]);
}

void ZaSetScaleValues(ZaFrame& frame, ZaReadOnlyBodyMapHandle handle, const ZtPoint& scale) {
    const ZaUnlockedBodyMap* map = handle->bodyMap;
    if (!map)
        return;
    for (int axis = 0; axis < 3; ++axis)
        if (map->scaleSysVarIds[axis] > 0)
            ZaSetScaleSysVar(frame, map->scaleSysVarIds[axis], scale[axis]);
}

void ZaScaleFromSysVar(const ZaFrame& frame, int sysVarId, float& out) {
    out = 1.0f + frameValue(frame, sysVarId);
}

void ZaSetScaleSysVar(ZaFrame& frame, int sysVarId, float scale) {
    if (frame.hasSysVar(sysVarId))
        frame.setValue(sysVarId, scale - 1.0f);
}

void ZaBodyMotionDelta(ZtMatrix3& rotation, ZtPoint& translation, ZaReadOnlyBodyMapHandle handle,
                       const ZaFrame& first, const ZaFrame& second, int type) {
    ZtMatrix3 r1, r2;
    ZtPoint t1, t2;
    ZaLocalRotationAndTranslation(r1, t1, first, handle);
    ZaLocalRotationAndTranslation(r2, t2, second, handle);
    ZtMatrix3 r2t;
    r2t.setTranspose(r2);

    if (r1 == r2)
        rotation = ZtMatrix3();
    else if (type == 1)
        rotation.setProduct(r2t, r1);
    else
        rotation.setProduct(r1, r2t);

    translation = t1 - t2;
    if (type == 2)
        ZtMatrix3::vectorTimes(translation, translation, r2t);
}

void ZaGlobalTransform(ZtCoordSystem& out, const ZaGenericBody& body) {
    out = ZtCoordSystem();
    ZtCoordSystem rest;
    for (const ZaGenericBody* b = &body; b && b->id() != 0; b = b->parent())
        out.transformBy(b->getCoordSystem(rest));
}

void ZaPosedGlobalTransform(ZtCoordSystem& out, const ZaGenericBody& body,
                            const ZaMapping& mapping, const ZaFrame& frame) {
    out = ZtCoordSystem();
    ZtCoordSystem m;
    for (const ZaGenericBody* b = &body; b && b->id() != 0; b = b->parent()) {
        if (const ZaUnlockedBodyMap* map = mapping.bodyMap(b->id())) {
            ZaLocalTransform(m, frame, ZaReadOnlyBodyMap(map));
            out.transformBy(m);
        }
        out.transformBy(b->getCoordSystem(m));
    }
}
