// The body interface: one node of a skeleton as the body-map evaluation and
// the motion code see it (name, id, parent and children, rest coordinate
// system relative to the parent, scale). It holds no data; the skeleton
// bodies of the model library implement it.
#pragma once

#include "base/ZtStr.h"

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
