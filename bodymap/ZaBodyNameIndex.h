// The first body of each name in slot order (the smallest id), as a
// model's bodyByName finds it, for the steps that look bodies up once per
// record: a model of a million bodies is then linked in one pass instead of
// a search of the body table per body. The index keeps views of the bodies'
// names, so a body must keep its name while it is indexed. Body is any body
// class with name() and id() (ZaGenericBody's).
#pragma once

#include "base/ZtStr.h"

#include <string_view>
#include <unordered_map>

template <class Body>
class ZaBodyNameIndex {
public:
    // A body added later comes first when its slot lies before the other's;
    // a body without a name is not indexed.
    void add(Body* body) {
        if (body->name().isNull())
            return;
        auto it = first_.emplace(std::string_view(body->name().chars()), body).first;
        if (body->id() < it->second->id())
            it->second = body;
    }
    Body* find(const char* name) const {
        if (!name)
            return nullptr;
        auto it = first_.find(std::string_view(name));
        return it == first_.end() ? nullptr : it->second;
    }
    Body* find(const ZtStr& name) const { return name.isNull() ? nullptr : find(name.chars()); }
    void reserve(size_t bodies) { first_.reserve(bodies); }

private:
    std::unordered_map<std::string_view, Body*> first_;
};
