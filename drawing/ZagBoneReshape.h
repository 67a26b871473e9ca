// A change of the shape of every bone of a model (the number of sides of
// its prism and the radius, ZagBoneRadius) that memory refused part way
// can take back: each bone's new prism is made on a copy and takes the
// bone's place once whole, and undo() makes the changed bones' old prisms
// again. For a command run as refusable work (ZtRunRefusingMemory): apply()
// within it, undo() as its undo.
#pragma once

#include "base/ZtArray.h"

#include <cstdint>

class ZagModel;

class ZagBoneReshape {
public:
    explicit ZagBoneReshape(ZagModel& model) : model_(model) {}

    // Sets ZagBoneRadius and rebuilds every bone with `sides` sides (one
    // whose prism would come out the same stays); the bones lose their
    // override material, as a rebuild drops it. What the new prisms take
    // beyond the old ones is checked first (ZtRequireMemory). Memory
    // refused on the way (std::bad_alloc, which goes on to the caller)
    // leaves the bones before it with their new prisms.
    void apply(int sides, float radius);
    // At most what apply(sides, ...) takes: the new prisms beyond the old
    // ones and the record of the old shapes; for sizing the command first.
    uint64_t memoryToApply(int sides) const;
    // Puts the radius back and rebuilds every bone apply() changed as it
    // was, each new prism made beside the bone as well; the bounds follow.
    void undo();

private:
    ZagModel& model_;
    float oldRadius_ = 0;
    ZtDArray<int> oldSides_;  // of every bone, in body and bone order
    int changed_ = 0;         // bones apply() gave their new prism
    bool started_ = false;    // whether apply() was called
};
