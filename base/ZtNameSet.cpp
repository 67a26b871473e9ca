#include "base/ZtNameSet.h"

ZtNameSet::ZtNameSet(size_t n) {
    names_.reserve(n);
    index_.reserve(n);
}

bool ZtNameSet::insert(const ZtStr& name) {
    // The null name is kept as the empty text, which it equals here. The
    // copy shares the name's text, which stays where it is as long as a
    // copy holds it.
    names_.push_back(name.isNull() ? ZtStr("") : name);
    const ZtStr& kept = names_.back();
    if (index_.add(kept, kept.chars()))
        return true;
    names_.pop_back();
    return false;
}
