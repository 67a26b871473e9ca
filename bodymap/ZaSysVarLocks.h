// Locked system variables: a locked sysvar keeps its value when solvers and
// editing operations write transform values back into a frame. The lock
// record of a mapping is not passed around alone: a transform is wrapped
// with it in a ZaTransformWrapper, a body map in a ZaWritableBodyMapWrapper.
// A sysvar id is locked when the record exists, is enabled and holds the id.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtStr.h"
#include "bodymap/ZtWrapperPtr.h"

#include <set>

class ZaFrame;
class ZaUnlockedBodyMap;
class ZaUnlockedTransform;

class ZaSysVarLocks {
public:
    bool enabled = false;     // the locks apply only while this is true
    std::set<int> lockedIds;

    bool isLocked(int id) const { return enabled && lockedIds.count(id) != 0; }
};

// The lock test through a record that may be absent.
inline bool ZaIsLocked(const ZaSysVarLocks* locks, int id) { return locks && locks->isLocked(id); }

// A transform seen through the lock record of its mapping.
class ZaTransformWrapper {
public:
    static const int kMagic = 1039529;

    int magic = kMagic;
    const ZaUnlockedTransform* transform = nullptr;   // not owned
    const ZaSysVarLocks* locks = nullptr;             // not owned; may be null

    ZaTransformWrapper() = default;
    ZaTransformWrapper(const ZaUnlockedTransform* transform, const ZaSysVarLocks* locks)
        : transform(transform), locks(locks) {}

    // True, with *out the id, for a simple transform driven by an unlocked id
    // of 1 or more; false for a combination, an id of 0 or below, a locked id.
    bool freeSimpleSysVarId(int* out) const;
    // The kind name; a simple transform whose sysvar is locked is named as
    // the combination of its class.
    ZtStr kindName(bool abbreviated) const;
    // The transform's sysvar ids that are not locked, in order.
    ZtDArray<int> freeSysVarIds() const;
    bool usesFreeSysVar(int id) const;
    // Writes the value into the frame leaving locked sysvars unchanged: a
    // simple transform whose sysvar is locked changes nothing, a combination
    // moves only its unlocked terms' sysvars.
    void setValue(ZaFrame& frame, float value) const;
};

// A body map seen through the lock record of its mapping.
class ZaWritableBodyMapWrapper {
public:
    ZaUnlockedBodyMap* bodyMap = nullptr;   // not owned
    const ZaSysVarLocks* locks = nullptr;   // not owned; may be null

    ZaWritableBodyMapWrapper() = default;
    ZaWritableBodyMapWrapper(ZaUnlockedBodyMap* bodyMap, const ZaSysVarLocks* locks)
        : bodyMap(bodyMap), locks(locks) {}

    // An absent record equals one without ids; otherwise the same ids and
    // the same enabled flag.
    bool sameLocks(const ZaWritableBodyMapWrapper& other) const;
    // Append the unlocked ids of all transforms, of the translations, of the
    // rotations, in list and term order, repeats included.
    void freeSysVarIds(ZtDArray<int>& out) const;
    void freeTranslationSysVarIds(ZtDArray<int>& out) const;
    void freeRotationSysVarIds(ZtDArray<int>& out) const;

private:
    void appendFreeIds(ZtDArray<int>& out, int which) const;
};
