// Merging another mapping document into this one: its body maps are copied
// with their body ids moved by an offset and their sysvar ids moved behind
// the ones this document uses (or by a given offset), without clashes.
#include "bodymap/ZaMapping.h"

#include "base/ZtErrorState.h"

void ZaMapping::merge(const ZaMapping& other, int bodyIdOffset, int sysVarIdOffset) {
    if (&other == this) {
        const ZaMapping copy(other);
        merge(copy, bodyIdOffset, sysVarIdOffset);
        return;
    }
    if (sysVarIdOffset < 0)
        sysVarIdOffset = numSysVars;
    const int count = other.numSysVars > 0 ? other.numSysVars : 0;
    if (count > 0 && sysVarIdOffset + 1LL <= numSysVars) {
        ZtError("The resulting mapping would have overlapping system variable ids.");
        return;
    }
    if (sysVarIdOffset + static_cast<long long>(count) > ZaMaxSysVarId) {
        ZtError("The resulting mapping would have system variable ids beyond %d.", ZaMaxSysVarId);
        return;
    }
    // Sysvar k of the other document becomes sysVarIdOffset + k.
    ZtDArray<int> table;
    table.setSize(count);
    for (int k = 1; k <= count; ++k)
        table.items[k - 1] = sysVarIdOffset + k;

    for (ZaUnlockedBodyMap*& source : other.bodyMaps.items()) {
        const long long newId = static_cast<long long>(bodyIdOffset) + source->bodyId;
        if (newId < 1 || newId > ZaMaxBodyId) {
            if (newId > ZaMaxBodyId)
                ZtError("Body ids cannot exceed %d.", ZaMaxBodyId);
            ZtError("The resulting body id %lld would be invalid.", newId);
            return;
        }
        if (bodyMap(static_cast<int>(newId))) {
            ZtError("The resulting mapping would contain two mappings for body id %lld.", newId);
            return;
        }
        // Attributes and scale ids keep their values.
        ZaUnlockedBodyMap* copy = new ZaUnlockedBodyMap(*source);
        copy->bodyId = static_cast<int>(newId);
        copy->renumberSysVars(table);
        insertBodyMap(copy);
    }
    recountSysVars();
}

void ZaMapping::assignMerged(const ZaMapping& a, const ZaMapping& b, int bodyIdOffset,
                             int sysVarIdOffset) {
    if (&b == this) {
        const ZaMapping copy(b);
        assignMerged(a, copy, bodyIdOffset, sysVarIdOffset);
        return;
    }
    *this = a;
    clearIncludes();
    merge(b, bodyIdOffset, sysVarIdOffset);
}
