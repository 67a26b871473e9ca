// The distinct (vertex, texture coordinates or none, normal) keys of a
// drawable body's static skin, each with its slot in the body's client
// arrays: slots are numbered from 0 in the order the keys were first added.
// The keys of one vertex are chained from the first one's slot, which the
// vertex itself holds while the map lives: adding and finding a key costs
// a look at the vertex (which its normal is read from anyway) and a walk
// over the few keys of that vertex, with no index whose probes would land
// anywhere in memory however the vertices lie. A vertex holds one such
// mark per lane: two maps may live over the same vertices at once when
// they use different lanes (a body's static keys and its moving ones). A
// vertex must outlive the maps made over it.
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

    // The lanes of the vertices' marks.
    enum Lane { Static = 0, Moving = 1, kLanes = 2 };

    // A map marking the vertices in the lane; it takes the storage the
    // last map of this thread left.
    explicit ZagVertexKeyMap(Lane lane = Static);
    // Gives the vertices their marks back and leaves its storage to the
    // next map: a body's render elements are built again whenever its
    // materials or colours change, and fresh storage for the keys of a
    // large body would be faulted in page by page each time.
    ~ZagVertexKeyMap();
    ZagVertexKeyMap(const ZagVertexKeyMap&) = delete;
    ZagVertexKeyMap& operator=(const ZagVertexKeyMap&) = delete;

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
    // The first slot of v's keys in this map; -1 when it has none. Aborts
    // when the vertex is marked by another map of the lane.
    int firstSlotOf(const ZagVertex* v) const;

    Lane lane_;
    std::vector<ZagVertexKey> keys_;  // by slot
    std::vector<int> nextOfVertex_;   // by slot: the vertex's next slot, -1 at the end
};
