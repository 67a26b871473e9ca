// A motion group: a tree of motions, each node holding at most one motion
// and any number of sub-groups. The scene records the motions of a tree of
// animations in one (a group per animation, a sub-group per child). A group
// owns everything below it: copying a group copies the whole tree and every
// motion in it.
#pragma once

#include "base/ZtArray.h"
#include "bodymap/ZaMotion.h"

class ZaMotionGroup;

// Owns one group; a reference always holds one (a new empty group when
// made by the default constructor), so arrays of references never hold a
// null group.
class ZaMotionGroupRef {
public:
    ZaMotionGroup* group;   // owned, never null

    ZaMotionGroupRef();
    explicit ZaMotionGroupRef(const ZaMotionGroup& g);
    ZaMotionGroupRef(const ZaMotionGroupRef& r);
    ~ZaMotionGroupRef();
    // Holds a new copy of g.
    ZaMotionGroupRef& operator=(const ZaMotionGroup& g);
    // The held group's content is replaced by a copy of r's.
    ZaMotionGroupRef& operator=(const ZaMotionGroupRef& r);
};
// A reference is one owning pointer: it survives a bitwise move.
ZT_BITWISE_MOVABLE(ZaMotionGroupRef);

class ZaMotionGroup {
public:
    ZaMotion* motion = nullptr;              // owned; null for none
    ZtDArray<ZaMotionGroupRef> subGroups;    // in order

    ZaMotionGroup() = default;
    ZaMotionGroup(const ZaMotionGroup& other);
    ~ZaMotionGroup();
    ZaMotionGroup& operator=(const ZaMotionGroup& other);

    // Replaces the motion by a copy of m; returns the copy.
    ZaMotion* setMotion(const ZaMotion& m);
    void clearMotion();
    // No motion and no sub-groups.
    void clear();
    // Makes this group's motion a copy of other's and its sub-groups copies
    // of other's, reusing the references already there. Meant for a group
    // without motion.
    void assign(const ZaMotionGroup& other);
};
