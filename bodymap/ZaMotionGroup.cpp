/*
 * Copies and destroys motion trees by mutual recursion: a reference copies or deletes its group,
 * and a group copies or drops its references, down to the leaves. Assigning to a group, or a new
 * group to a reference, builds the complete copy before the old tree is released, so the source
 * may be part of the tree being replaced.
 */
#include "bodymap/ZaMotionGroup.h"

#include <utility>

// ---------------------------------------------------------------------------
// ZaMotionGroupRef

ZaMotionGroupRef::ZaMotionGroupRef() : group(new ZaMotionGroup) {}

ZaMotionGroupRef::ZaMotionGroupRef(const ZaMotionGroup& g) : group(new ZaMotionGroup(g)) {}

ZaMotionGroupRef::ZaMotionGroupRef(const ZaMotionGroupRef& r) : group(new ZaMotionGroup(*r.group)) {}

ZaMotionGroupRef::~ZaMotionGroupRef() { delete group; }

ZaMotionGroupRef& ZaMotionGroupRef::operator=(const ZaMotionGroup& g) {
    // Copied before the old group goes: g may lie inside it.
    ZaMotionGroup* copy = new ZaMotionGroup(g);
    delete group;
    group = copy;
    return *this;
}

// Keeps the held group object and replaces only its content, so pointers to that group stay valid.
ZaMotionGroupRef& ZaMotionGroupRef::operator=(const ZaMotionGroupRef& r) {
    if (this != &r) *group = *r.group;
    return *this;
}

// ---------------------------------------------------------------------------
// ZaMotionGroup

ZaMotionGroup::ZaMotionGroup(const ZaMotionGroup& other) { assign(other); }

ZaMotionGroup::~ZaMotionGroup() { clear(); }

ZaMotionGroup& ZaMotionGroup::operator=(const ZaMotionGroup& other) {
    if (this == &other) return *this;
    // The copy is made first, then takes this group's place: other may lie
    // inside this tree, which clearing would delete.
    ZaMotionGroup fresh(other);
    clear();
    // After the swaps fresh holds only the emptied members, so its destructor leaves the adopted
    // tree alone.
    std::swap(motion, fresh.motion);
    std::swap(subGroups.items, fresh.subGroups.items);
    std::swap(subGroups.count, fresh.subGroups.count);
    return *this;
}

// Copying before deleting lets m be the motion already held here.
ZaMotion* ZaMotionGroup::setMotion(const ZaMotion& m) {
    ZaMotion* copy = new ZaMotion(m);
    delete motion;
    motion = copy;
    return copy;
}

void ZaMotionGroup::clearMotion() {
    delete motion;
    motion = nullptr;
}

void ZaMotionGroup::clear() {
    clearMotion();
    subGroups.setSize(0);
}

void ZaMotionGroup::assign(const ZaMotionGroup& other) {
    if (this == &other) return;
    if (other.motion) setMotion(*other.motion);
    int n = subGroups.count, m = other.subGroups.count;
    if (m > n) {
        subGroups.setSize(0);
        subGroups.setSize(m);
        for (int i = 0; i < m; ++i)
            new (static_cast<void*>(subGroups.items + i)) ZaMotionGroupRef(*other.subGroups.items[i].group);
        return;
    }
    // Existing references are enough here: with three present and two needed, one is dropped and
    // two are overwritten.
    subGroups.setSize(m);
    for (int i = 0; i < m; ++i) subGroups.items[i] = other.subGroups.items[i];
}
