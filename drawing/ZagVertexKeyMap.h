// The distinct (vertex, texture coordinates or none, normal) keys of a
// drawable body's static skin, each with its slot in the body's client
// arrays: slots are numbered from 0 in the order the keys were first added.
// The keys of one vertex are chained behind a hash on the vertex's address,
// so adding and finding a key costs about one probe plus a walk over the
// few keys of that vertex.
//
// Two keys are equal when they name the same vertex, both have texture
// coordinates or neither, and their floats are equal exactly, 0 equal to -0
// and every NaN equal to every other NaN (the equality of ZaPointLess), so
// that the map holds whatever a model carries.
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
};

class ZagVertexKeyMap {
public:
    // The pair of corner k of an element's texture coordinates, or none
    // when it has no pair for it.
    static const ZaTextureCoords* pairAt(const ZtArray<ZaTextureCoords>& pairs, int k) {
        return k < pairs.count ? pairs.items + k : nullptr;
    }

    ZagVertexKeyMap() = default;

    // Room for the keys of n vertices (one each) without growing.
    void reserveVertices(int n);
    // The key's slot; a key added before keeps its first slot.
    int add(const ZagVertex* v, const ZaTextureCoords* tc, const ZtPoint& normal);
    // The slot of the key; -1 when the map does not hold it.
    int find(const ZagVertex* v, const ZaTextureCoords* tc, const ZtPoint& normal) const;
    // The number of distinct keys.
    int count() const { return static_cast<int>(keys_.size()); }
    // The key in slot i.
    const ZagVertexKey& key(int i) const { return keys_[static_cast<size_t>(i)]; }

private:
    struct Bucket {
        const ZagVertex* vertex = nullptr;  // null: free
        int first = -1;                     // the vertex's first slot
    };
    size_t bucketOf(const ZagVertex* v) const;
    // The slot of key among the keys of its vertex, starting at slot first.
    int findFrom(int first, const ZagVertexKey& key) const;
    void grow();
    // The buckets again, size of them (a power of two).
    void rehash(size_t size);

    std::vector<ZagVertexKey> keys_;  // by slot
    std::vector<int> nextOfVertex_;   // by slot: the vertex's next slot, -1 at the end
    std::vector<Bucket> buckets_;     // a power of two of them, at most half used
    size_t usedBuckets_ = 0;
};
