// The body interface: one node of a skeleton as the body-map evaluation and
// the motion code see it (name, id, parent and children, rest coordinate
// system relative to the parent, scale). It holds no data; the skeleton
// bodies of the model library implement it.
#pragma once

#include "base/ZtStr.h"
#include "base/ZtTreeWalk.h"

#include <algorithm>

class ZtCoordSystem;

class ZaGenericBody {
public:
    virtual ~ZaGenericBody() = default;

    virtual const ZtStr& name() const = 0;
    // The parent's body id; -1 for none.
    virtual int parentId() const = 0;
    // 0 for the model's reference body, the root that ends every parent
    // chain; -1 for a body never given an id.
    virtual int id() const = 0;
    // Null for a body without a parent.
    virtual ZaGenericBody* parent() const = 0;
    virtual int numChildren() const = 0;
    // Children in their stored order, i from 0 to numChildren() - 1.
    virtual ZaGenericBody* child(int i) const = 0;
    // Copies the rest coordinate system (relative to the parent) into out
    // and returns out.
    virtual ZtCoordSystem& getCoordSystem(ZtCoordSystem& out) const = 0;
    // Uniform scale factor, 1 for a new body.
    virtual float scale() const = 0;

protected:
    ZaGenericBody() = default;
    ZaGenericBody(const ZaGenericBody&) = default;
    ZaGenericBody& operator=(const ZaGenericBody&) = default;
};

// Depth-first walks over a body and its subtree through the interface
// (ZtWalkTree): enter answers a ZtWalkStep for each body, null children are
// passed by, and however deep the tree the path is never on the call stack.
template <class Enter>
bool ZaWalkBodies(const ZaGenericBody& root, Enter enter) {
    return ZtWalkTree(
        &root, [](const ZaGenericBody* b) { return b->numChildren(); },
        [](const ZaGenericBody* b, int i) -> const ZaGenericBody* { return b->child(i); }, enter);
}

// Two bodies walked side by side: child i of one with child i of the
// other, as far as both have children; a pair with a null child is passed
// by. enter(pair) answers a ZtWalkStep.
struct ZaBodyPair {
    const ZaGenericBody* first;
    const ZaGenericBody* second;
    explicit operator bool() const { return first && second; }
};
template <class Enter>
bool ZaWalkBodyPairs(const ZaGenericBody& first, const ZaGenericBody& second, Enter enter) {
    return ZtWalkTree(
        ZaBodyPair{&first, &second},
        [](const ZaBodyPair& p) {
            return std::min(p.first->numChildren(), p.second->numChildren());
        },
        [](const ZaBodyPair& p, int i) {
            return ZaBodyPair{p.first->child(i), p.second->child(i)};
        },
        enter);
}
