/*
 * Stores the keys in two parallel arrays indexed by slot: the key itself and the slot of the same
 * vertex's next key. Adding and finding both start at the mark in the vertex and follow that
 * chain, so their cost depends on the keys of one vertex and not on the size of the map. The marks
 * are state shared with the vertices: the first key of a vertex sets its mark, and the destructor
 * resets it before handing the arrays to the thread's next map.
 */
#include "drawing/ZagVertexKeyMap.h"

#include "base/ZtFatal.h"
#include "drawing/ZagVertex.h"

namespace {

// Equal floats: 0 equal to -0, NaN equal to NaN.
bool sameFloat(float a, float b) { return a == b || (a != a && b != b); }

// Leaves the vertex out: the callers walk the chain of a single vertex, so both keys name the same
// one.
bool sameKey(const ZagVertexKey& a, const ZagVertexKey& b) {
    return a.hasTexCoords == b.hasTexCoords &&
           (!a.hasTexCoords || (sameFloat(a.s, b.s) && sameFloat(a.t, b.t))) &&
           sameFloat(a.normal.x, b.normal.x) && sameFloat(a.normal.y, b.normal.y) &&
           sameFloat(a.normal.z, b.normal.z);
}

}  // namespace

namespace {

// The storage the last map of the thread left (empty, capacity kept).
thread_local std::vector<ZagVertexKey> spareKeys;
thread_local std::vector<int> spareNexts;

}  // namespace

ZagVertexKeyMap::ZagVertexKeyMap(Lane lane) : lane_(lane) {
    // The swap leaves the spare empty, so a second map living at the same time starts with storage
    // of its own.
    keys_.swap(spareKeys);
    nextOfVertex_.swap(spareNexts);
}

ZagVertexKeyMap::~ZagVertexKeyMap() {
    // Has to run before the keys are cleared, as they are the only record of which vertices were
    // marked.
    for (const ZagVertexKey& key : keys_)
        key.vertex->keySlot_[lane_] = -1;
    // The larger storage is kept.
    keys_.clear();
    nextOfVertex_.clear();
    if (keys_.capacity() > spareKeys.capacity())
        keys_.swap(spareKeys);
    if (nextOfVertex_.capacity() > spareNexts.capacity())
        nextOfVertex_.swap(spareNexts);
}

void ZagVertexKeyMap::reserveVertices(int n) {
    if (n <= 0)
        return;
    keys_.reserve(static_cast<size_t>(n));
    nextOfVertex_.reserve(static_cast<size_t>(n));
}

int ZagVertexKeyMap::firstSlotOf(const ZagVertex* v) const {
    const int first = v->keySlot_[lane_];
    // A mark is accepted when its slot exists here and holds a key of v; with 3 keys in the map, a
    // mark of 5 aborts.
    if (first >= 0 && (first >= count() || keys_[static_cast<size_t>(first)].vertex != v))
        ZtFatal("A vertex is marked by another key map.");
    return first;
}

int ZagVertexKeyMap::add(const ZagVertex* v, const ZaTextureCoords* tc, const ZtPoint& normal) {
    const ZagVertexKey key(v, tc, normal);
    const int slot = count();
    const int first = firstSlotOf(v);
    if (first < 0) {
        v->keySlot_[lane_] = slot;
    } else {
        // Ends as the tail of the chain. With the vertex's keys in slots 2 and 7, a third distinct
        // key in slot 9 turns the next slot of 7 from -1 into 9.
        int last = first;
        for (int at = first; at >= 0; at = nextOfVertex_[static_cast<size_t>(at)]) {
            if (sameKey(keys_[static_cast<size_t>(at)], key))
                return at;
            last = at;
        }
        nextOfVertex_[static_cast<size_t>(last)] = slot;
    }
    // The mark or link set above already names this slot, so both arrays must grow together here.
    keys_.push_back(key);
    nextOfVertex_.push_back(-1);
    return slot;
}

int ZagVertexKeyMap::find(const ZagVertex* v, const ZaTextureCoords* tc,
                          const ZtPoint& normal) const {
    const ZagVertexKey key(v, tc, normal);
    for (int at = firstSlotOf(v); at >= 0; at = nextOfVertex_[static_cast<size_t>(at)])
        if (sameKey(keys_[static_cast<size_t>(at)], key))
            return at;
    return -1;
}
