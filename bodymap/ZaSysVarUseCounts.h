// ZaSysVarUseCounts: how often each sysvar id from 1 up is used by the body
// maps and blend-effect sliders of a document, so that the document's sysvar
// count (ZaMapping::recountSysVars, the highest id it weighs) follows a
// change of a few body maps without a walk over all the others. Ids below
// 1 are not kept: they never raise the count above 0.
#pragma once

#include <map>

class ZaMapping;
class ZaUnlockedBodyMap;

class ZaSysVarUseCounts {
public:
    // The uses of the whole document, the earlier ones forgotten.
    void assign(const ZaMapping& mapping);
    void add(const ZaUnlockedBodyMap& map);
    // Takes away the uses of a map added before (or counted by assign).
    void remove(const ZaUnlockedBodyMap& map);
    // What recountSysVars finds for the counted maps: the highest id in
    // use, 0 for none.
    int highest() const { return uses_.empty() ? 0 : uses_.rbegin()->first; }
    // Exchanges the counts of the two, allocating nothing.
    void swap(ZaSysVarUseCounts& other) { uses_.swap(other.uses_); }

private:
    void count(int id, int by);

    std::map<int, int> uses_;  // id -> uses; only ids in use
};
