// The distinct (vertex, texture coordinates or none, normal) keys of a
// drawable body's static skin, each with its slot in the body's client
// arrays: slots are numbered from 0 in the order the keys were first added.
// Keys are added in one go and then sorted once, so that building the map
// for many keys costs one sort, and a look-up is a binary search.
//
// Keys order by vertex address, then a key without texture coordinates
// before one with them, then s, t, and the normal's x, y, z; floats compare
// exactly, 0 equal to -0 and NaN after every number, so the order holds
// whatever a model carries.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtPoint.h"
#include "model/ZaTexture.h"

#include <vector>

class ZagVertex;

struct ZagVertexKey {
    const ZagVertex* vertex;
    bool hasTexCoords;
    float s, t;  // 0, 0 without texture coordinates
    ZtPoint normal;

    ZagVertexKey(const ZagVertex* v, const ZaTextureCoords* tc, const ZtPoint& n)
        : vertex(v), hasTexCoords(tc != nullptr), s(tc ? tc->s : 0), t(tc ? tc->t : 0), normal(n) {}
    bool operator<(const ZagVertexKey& other) const;
    bool operator==(const ZagVertexKey& other) const;
};

class ZagVertexKeyMap {
public:
    // The pair of corner k of an element's texture coordinates, or none
    // when it has no pair for it.
    static const ZaTextureCoords* pairAt(const ZtArray<ZaTextureCoords>& pairs, int k) {
        return k < pairs.count ? pairs.items + k : nullptr;
    }

    // Empty and finished.
    ZagVertexKeyMap() = default;

    // Queues a key; a key queued before keeps its first slot. Look-ups wait
    // for finish().
    void add(const ZagVertex* v, const ZaTextureCoords* tc, const ZtPoint& normal);
    // Sorts the queued keys and numbers the distinct ones.
    void finish();
    // The slot of the key; -1 when the map does not hold it.
    int find(const ZagVertex* v, const ZaTextureCoords* tc, const ZtPoint& normal) const;
    // The number of distinct keys.
    int count() const { return static_cast<int>(slots_.size()); }
    // The key in slot i.
    const ZagVertexKey& key(int i) const { return sorted_[slots_[static_cast<size_t>(i)]].key; }

private:
    struct Entry {
        ZagVertexKey key;
        int slot;  // while queued: the order of adding
    };
    std::vector<Entry> sorted_;  // distinct keys in key order once finished
    std::vector<int> slots_;     // slot -> index into sorted_
    bool finished_ = true;
};
