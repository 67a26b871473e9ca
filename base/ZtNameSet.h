// ZtNameSet: a set of names as a std::set<ZtStr> holds them (texts compared
// byte for byte up to the first zero byte, the null name the same as the
// empty one), for the checks a reader makes once per record (a parent
// body, a material, a name given twice). The names are found through a
// ZtNameIndex, in constant time, so that a file of many records is checked
// as quickly per record as a small one. The set holds its own copies of
// the names.
#pragma once

#include "base/ZtNameIndex.h"
#include "base/ZtStr.h"

#include <cstddef>
#include <vector>

class ZtNameSet {
public:
    ZtNameSet() = default;
    // Room for n names without growing.
    explicit ZtNameSet(size_t n);

    // False when the set holds the name already.
    bool insert(const ZtStr& name);
    bool contains(const ZtStr& name) const { return index_.find(name.chars()) != nullptr; }
    size_t size() const { return names_.size(); }

private:
    std::vector<ZtStr> names_;       // the copies, whose texts the index points at
    ZtNameIndex<const char> index_;  // each name's text for itself
};
