// Merges included files' model data, one after the other, into one model
// data (ZaModelData::mergeSubModel says what a merge does). What a merge
// looks up in the including data (its materials, converted once and found
// by their content, its material names, body names and ids) is gathered
// once and kept up to date by the merges, so that many merges into a large
// model cost what they add, not what the model already holds. While a
// merger lives, the model data changes only through it.
#pragma once

#include <memory>

class ZaModelData;

class ZaMDMerger {
public:
    explicit ZaMDMerger(ZaModelData& including);
    ~ZaMDMerger();
    ZaMDMerger(const ZaMDMerger&) = delete;
    ZaMDMerger& operator=(const ZaMDMerger&) = delete;

    // ZaModelData::mergeSubModel into the including data.
    bool merge(const ZaModelData& sub, int bodyIdOffset, const char* bodyNameSuffix);

private:
    struct Index;
    ZaModelData& md_;
    std::unique_ptr<Index> index_;
};
