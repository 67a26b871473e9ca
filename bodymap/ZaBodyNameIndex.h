// The first body of each name in slot order (the smallest id), as a
// model's bodyByName finds it, for the steps that look bodies up once per
// record: a model of a million bodies is then linked in one pass instead of
// a search of the body table per body. The index keeps pointers to the
// bodies' names, so a body must keep its name while it is indexed. Body is
// any body class with name() and id() (ZaGenericBody's).
#pragma once

#include "base/ZtNameIndex.h"
#include "base/ZtStr.h"

#include <cstddef>

template <class Body>
class ZaBodyNameIndex {
public:
    // A body added later comes first when its slot lies before the other's;
    // a body without a name is not indexed.
    void add(Body* body) {
        if (body->name().isNull())
            return;
        first_.add(body->name(), body, [](const Body* added, const Body* before) {
            return added->id() < before->id();
        });
    }
    Body* find(const char* name) const { return name ? first_.find(name) : nullptr; }
    Body* find(const ZtStr& name) const { return name.isNull() ? nullptr : find(name.chars()); }
    void reserve(size_t bodies) { first_.reserve(bodies); }

private:
    ZtNameIndex<Body> first_;
};
