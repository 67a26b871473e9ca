#include "bodymap/ZaBodyMapEval.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtFatal.h"
#include "base/ZtMatrix3.h"
#include "base/ZtPoint.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaGenericBody.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaUnlockedBodyMap.h"

#include <cstring>
#include <math.h>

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

// The four columns of a coordinate system as vectors of four floats: an
// edit then takes a few vector instructions, each lane doing exactly what
// the element-by-element code of ZtCoordSystem does to that element.
typedef float Column __attribute__((vector_size(16)));
// The same for reading and writing the sixteen floats where they stand (a
// vector of floats may alias floats).
typedef float ColumnAt __attribute__((vector_size(16), aligned(4)));

typedef int ColumnBits __attribute__((vector_size(16)));

// The column with its bottom element made +0. The bottom row of axis columns
// 0-2 is 0 in the identity that posing starts from, and no local edit
// changes it (the turns work on rows 0-2 only); so the turns below may leave
// anything there, as long as every read of those columns and the result
// see the +0 the element-by-element edits keep.
inline Column bottomZero(Column c) {
    const ColumnBits rows012 = {-1, -1, -1, 0};
    return reinterpret_cast<Column>(reinterpret_cast<ColumnBits>(c) & rows012);
}

// A frame's values as the posing loop reads them, the array and its count
// taken once; an id outside 1 to count is not held (as in ZaFrame).
struct FrameValues {
    const ZaVar* items;
    unsigned count;

    bool hasSysVar(int id) const { return static_cast<unsigned>(id) - 1u < count; }
    float value(int id) const { return items[id - 1].value; }
};

}  // namespace

void ZaLocalTransform(ZtCoordSystem& out, const ZaFrame& frame, ZaReadOnlyBodyMapHandle handle) {
    // Each transform's apply, dispatched here by its kind (which fixes its
    // class) and applied as it comes, every element getting the same
    // arithmetic as in ZtCoordSystem's local edits (translateLocalX to
    // rotateLocalZ; the cosine and sine taken once per angle in single
    // precision, as there). The time goes into the instructions of the walk
    // itself, so each transform takes one short path: the columns stay in a
    // small array that the edits read and write (a call to sincosf would
    // make the compiler save and restore them around it if they were held in
    // registers), and one rotation path turns the two columns that a table
    // names for the axis.
    static const unsigned char kTurned[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    Column m[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    if (const ZaUnlockedBodyMap* map = handle->bodyMap) {
        const FrameValues values{frame.values.items, static_cast<unsigned>(frame.values.count)};
        ZaUnlockedTransform* const* it = map->items;
        ZaUnlockedTransform* const* const end = it + map->count;
        for (; it != end; ++it) {
            const ZaUnlockedTransform* t = *it;
            const ZaTransformKind kind = t->kind;
            if (static_cast<unsigned>(kind) > static_cast<unsigned>(ZaKindCombRotation))
                ZtFatal("ZaLocalTransform: a transform of unknown kind %d.\n",
                        static_cast<int>(kind));
            const bool rotation = kind == ZaKindRotation || kind == ZaKindCombRotation;
            float v;
            if (kind == ZaKindTranslation || kind == ZaKindRotation) {
                const int id = rotation ? static_cast<const ZaRotation*>(t)->sysVarId
                                        : static_cast<const ZaTranslation*>(t)->sysVarId;
                if (id == 0)
                    continue;
                v = values.hasSysVar(id) ? values.value(id) : 0.0f;
            } else if (rotation) {
                v = static_cast<const ZaCombRotation*>(t)->valueIn(values);
            } else {
                v = static_cast<const ZaCombTranslation*>(t)->valueIn(values);
            }
            const unsigned axis = static_cast<unsigned>(t->axis);
            if (axis > static_cast<unsigned>(ZtZAxis))
                continue;  // applies nothing
            if (rotation) {
                // rotateLocalX/Y/Z: with (p, q) the turned columns (1, 2),
                // (2, 0) or (0, 1), p' = c p + s q and q' = c q - s p.
                float c, sn;
                ::sincosf(v, &sn, &c);
                Column& P = m[kTurned[axis][0]];
                Column& Q = m[kTurned[axis][1]];
                const Column p = P, q = Q;
                P = c * p + sn * q;
                Q = c * q - sn * p;
            } else {
                // translateLocalX/Y/Z: column 3 += v x the axis column.
                m[3] = m[3] + v * bottomZero(m[axis]);
            }
        }
    }
    ColumnAt* columns = reinterpret_cast<ColumnAt*>(out.s);
    columns[0] = bottomZero(m[0]);
    columns[1] = bottomZero(m[1]);
    columns[2] = bottomZero(m[2]);
    columns[3] = m[3];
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
