/*
 * Works out which sysvar ids of a transform or body map may still change under a lock record, and
 * writes transform values into a frame accordingly. Ids are gathered from the wrapped object in
 * its own order and then filtered through ZaIsLocked, so an absent or disabled record lets them
 * all through. A write takes one of three ways: a locked simple transform is skipped, a
 * combination goes through a ZaSysVarComb, and any other simple transform writes directly.
 */
#include "bodymap/ZaSysVarLocks.h"

#include "bodymap/ZaFrame.h"
#include "bodymap/ZaSysVarComb.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "bodymap/ZaUnlockedTransform.h"

namespace {

enum { kAllIds, kTranslationIds, kRotationIds };

// A simple transform driven by a locked sysvar (id 0, not driven, is never
// locked).
bool isLockedSimple(const ZaUnlockedTransform& t, const ZaSysVarLocks* locks) {
    int id = t.simpleSysVarId();
    return !t.isCombination() && id >= 1 && ZaIsLocked(locks, id);
}

// Appends without clearing out or dropping repeats: ids 4, 2, 4 with 2 locked add 4, 4.
void appendUnlocked(ZtDArray<int>& out, const ZtArray<int>& ids, const ZaSysVarLocks* locks) {
    for (int i = 0; i < ids.count; ++i)
        if (!ZaIsLocked(locks, ids.items[i]))
            out.append(ids.items[i]);
}

}  // namespace

// ---------------------------------------------------------------------------
// Transform wrapper

bool ZaTransformWrapper::freeSimpleSysVarId(int* out) const {
    if (transform->isCombination())
        return false;
    // Read after the combination test, as a combination has no single id to give; *out is left
    // untouched on every false return.
    int id = transform->simpleSysVarId();
    if (id < 1 || ZaIsLocked(locks, id))
        return false;
    *out = id;
    return true;
}

ZtStr ZaTransformWrapper::kindName(bool abbreviated) const {
    if (isLockedSimple(*transform, locks))
        return ZaTransformKindName(transform->isRotation() ? ZaKindCombRotation
                                                           : ZaKindCombTranslation,
                                   abbreviated);
    return transform->kindName(abbreviated);
}

ZtDArray<int> ZaTransformWrapper::freeSysVarIds() const {
    ZtDArray<int> out;
    appendUnlocked(out, ZaTransformSysVarIds(*transform), locks);
    return out;
}

bool ZaTransformWrapper::usesFreeSysVar(int id) const {
    // A simple transform with id 0 is driven by no sysvar, so the answer is no even when id 0
    // itself is asked about.
    if (!transform->isCombination() && transform->simpleSysVarId() == 0)
        return false;
    ZtDArray<int> ids = freeSysVarIds();
    for (int i = 0; i < ids.count; ++i)
        if (ids.items[i] == id)
            return true;
    return false;
}

void ZaTransformWrapper::setValue(ZaFrame& frame, float value) const {
    if (isLockedSimple(*transform, locks))
        return;
    if (transform->isCombination()) {
        // The comb is built from this wrapper, not the bare transform, so that the locks reach it.
        ZaSysVarComb folded(*this, transform->combination(), frame);
        folded.setValue(frame, value);
        return;
    }
    transform->setValue(frame, value);
}

// ---------------------------------------------------------------------------
// Body-map wrapper

bool ZaWritableBodyMapWrapper::sameLocks(const ZaWritableBodyMapWrapper& other) const {
    const ZaSysVarLocks* a = locks;
    const ZaSysVarLocks* b = other.locks;
    // A record without ids locks nothing whatever its enabled flag says, so the flag is compared
    // only once ids exist.
    if (!a || a->lockedIds.empty())
        return !b || b->lockedIds.empty();
    return b && a->lockedIds == b->lockedIds && a->enabled == b->enabled;
}

void ZaWritableBodyMapWrapper::appendFreeIds(ZtDArray<int>& out, int which) const {
    if (!bodyMap)
        return;
    // Gathered apart from out, so that the filter leaves alone what the caller already had there.
    ZtDArray<int> ids;
    switch (which) {
    case kTranslationIds: bodyMap->translationSysVarIds(ids); break;
    case kRotationIds: bodyMap->rotationSysVarIds(ids); break;
    default: bodyMap->sysVarIds(ids); break;
    }
    appendUnlocked(out, ids, locks);
}

void ZaWritableBodyMapWrapper::freeSysVarIds(ZtDArray<int>& out) const { appendFreeIds(out, kAllIds); }
void ZaWritableBodyMapWrapper::freeTranslationSysVarIds(ZtDArray<int>& out) const {
    appendFreeIds(out, kTranslationIds);
}
void ZaWritableBodyMapWrapper::freeRotationSysVarIds(ZtDArray<int>& out) const {
    appendFreeIds(out, kRotationIds);
}
