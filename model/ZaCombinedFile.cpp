#include "model/ZaCombinedFile.h"

#include "base/ZtErrorState.h"
#include "base/ZtEuler.h"
#include "base/ZtFiles.h"
#include "base/ZtSafeFileWriter.h"
#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaSysVarFile.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"
#include "model/ZaScaling.h"

#include <sstream>
#include <string>

// The combined file: the sections one after the other, each starting with
// its own format's header line; no header of its own.
//
//     Zelk Graphic Model File          the model data as a model file
//     v2.00
//     ...
//     END:
//     Zelk Graphic Mapping File        the mapping as a DOF file
//     ...
//     END:
//     <sysvar file header>             the motion as a text sysvar file
//     ...
//     END:                             only when a scaling section follows:
//     Zelk Graphic Scaling File        the scaling, when it holds a body
//     ...                              scaling or an INCLUDE record

namespace {

bool hasScalingSection(const ZaScaling& scaling) {
    if (scaling.includes.count() > 0)
        return true;
    for (int i = 0; i < scaling.scalings.count; ++i)
        if (scaling.scalings.items[i])
            return true;
    return false;
}

// The sections' text; false after the failing section's message.
bool combinedText(std::ostream& os, const ZaModelData& modelData, const ZaMapping& mapping,
                  ZaMotion& motion, const ZaScaling& scaling) {
    {
        ZtErrorMark mark;
        if (!modelData.write(os) || mark.errorAdded()) {
            ZtError("Unable to write model.");
            return false;
        }
    }
    {
        ZtErrorMark mark;
        os << "END:\n";
        if (!mapping.write(os) || !os || mark.errorAdded()) {
            ZtError("Unable to write mapping.");
            return false;
        }
    }
    {
        ZtErrorMark mark;
        os << "END:\n";
        ZaWriteSysVarFileHeader(os, ZaSysVarTextFile, ZtGlobalErrorState);
        if (!mark.errorAdded())
            motion.writeTextBody(os, ZtGlobalErrorState);
        if (!os || mark.errorAdded()) {
            ZtError("Unable to write motion.");
            return false;
        }
    }
    if (hasScalingSection(scaling)) {
        ZtErrorMark mark;
        os << "END:\n";
        if (!scaling.write(os) || mark.errorAdded()) {
            ZtError("Unable to write scaling.");
            return false;
        }
    }
    return true;
}

}  // namespace

bool ZaWriteCombinedFile(const char* path, const ZaModelData& modelData, const ZaMapping& mapping,
                         ZaMotion& motion, const ZaScaling& scaling) {
    if (!ZtCheckWritable(path))
        return false;
    std::ostringstream text;
    if (!combinedText(text, modelData, mapping, motion, scaling))
        return false;
    const std::string bytes = text.str();
    ZtSafeFileWriter file;
    if (!file.open(path) || !file.write(bytes.data(), bytes.size()) || !file.commit()) {
        ZtAddError(file.failure());
        ZtError("Unable to create \"%s\".", path);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Six-axis motion

void ZaActiveTransformsByCode(ZaUnlockedTransform* slots[6], const ZaUnlockedBodyMap* map) {
    for (int i = 0; i < 6; ++i) {
        ZaUnlockedTransform* t = map ? map->findByCode(i + 1) : nullptr;
        slots[i] = t && t->isActive() ? t : nullptr;
    }
}

namespace {

// The body's rest frame in the world: its parent's global transform times
// its local transform.
ZtCoordSystem restWorld(const ZaBody& body) {
    ZtCoordSystem parent;
    if (const ZaGenericBody* p = body.parent())
        ZaGlobalTransform(parent, *p);
    ZtCoordSystem world;
    world.setConcatenation(body.coordSystem(), parent);
    return world;
}

}  // namespace

void ZaMakeSixAxisMapping(ZaMapping& out, ZaMotion& outMotion, const ZaModel& target,
                          const ZaModel& source, const ZaMapping& sourceMapping,
                          const ZaMotion& sourceMotion) {
    outMotion = sourceMotion;
    outMotion.setNumSysVars(0);
    int next = 0;
    static const int kEulerOrder[3] = {3, 2, 1};
    for (const ZaBody* a : target.bodies) {
        if (!a)
            continue;
        const ZaBody* b = source.body(a->id());
        if (!b)
            continue;
        // X carries coordinates of a's frame into b's.
        ZtCoordSystem x, inverse;
        inverse.setScaledInverse(restWorld(*b));
        x.setConcatenation(restWorld(*a), inverse);
        const ZaUnlockedBodyMap* s = sourceMapping.bodyMap(a->id());
        ZtMatrix3 turn;
        x.getRotation(turn);
        ZtMatrix3 identity;
        identity.setDiagonal(1);
        if (!s && turn == identity)
            continue;

        ZaUnlockedTransform* active[6];
        ZaActiveTransformsByCode(active, s);
        bool translations = active[0] || active[1] || active[2];
        ZaExtBodyMap map;
        map.bodyId = a->id();
        for (int code : {1, 2, 3})
            map.appendSimple(code, translations ? ++next : 0);
        for (int code : {6, 5, 4})
            map.appendSimple(code, ++next);
        outMotion.setNumSysVars(next);

        ZtCoordSystem xInverse;
        xInverse.setScaledInverse(x);
        for (int j = 0; j < sourceMotion.numFrames(); ++j) {
            const ZaFrame* in = sourceMotion.frameAt(j);
            ZaFrame* frame = outMotion.frameAt(j);
            if (!in || !frame)
                continue;
            ZtCoordSystem local, m;
            ZaLocalTransform(local, *in, ZaReadOnlyBodyMap(s));
            m.setConcatenation(local, x);
            m.setConcatenation(xInverse, m);
            if (translations) {
                ZtPoint t = m.translation();
                map.items[0]->setValue(*frame, t.x);
                map.items[1]->setValue(*frame, t.y);
                map.items[2]->setValue(*frame, t.z);
            }
            ZtMatrix3 r;
            m.getRotation(r);
            float angles[3] = {0, 0, 0};
            ZtMatrix3ToEuler(angles, kEulerOrder, r);
            map.findByCode(4)->setValue(*frame, angles[0]);
            map.findByCode(5)->setValue(*frame, angles[1]);
            map.findByCode(6)->setValue(*frame, angles[2]);
        }
        out.addBodyMap(map);
    }
}
