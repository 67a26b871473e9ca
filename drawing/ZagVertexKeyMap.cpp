#include "drawing/ZagVertexKeyMap.h"

#include <cstdint>

namespace {

// Equal floats: 0 equal to -0, NaN equal to NaN.
bool sameFloat(float a, float b) { return a == b || (a != a && b != b); }

bool sameKey(const ZagVertexKey& a, const ZagVertexKey& b) {
    return a.hasTexCoords == b.hasTexCoords &&
           (!a.hasTexCoords || (sameFloat(a.s, b.s) && sameFloat(a.t, b.t))) &&
           sameFloat(a.normal.x, b.normal.x) && sameFloat(a.normal.y, b.normal.y) &&
           sameFloat(a.normal.z, b.normal.z);
}

}  // namespace

// Vertices made one after the other lie near each other in memory, and an
// element's corners are mostly such vertices: the address itself (less its
// alignment bits) keeps their buckets near each other too.
size_t ZagVertexKeyMap::bucketOf(const ZagVertex* v) const {
    const uint64_t a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(v)) >> 4;
    return static_cast<size_t>(a ^ (a >> 24)) & (buckets_.size() - 1);
}

void ZagVertexKeyMap::reserveVertices(int n) {
    if (n <= 0)
        return;
    keys_.reserve(static_cast<size_t>(n));
    nextOfVertex_.reserve(static_cast<size_t>(n));
    size_t wanted = 16;
    while (wanted < 2 * static_cast<size_t>(n))
        wanted *= 2;
    if (wanted > buckets_.size())
        rehash(wanted);
}

void ZagVertexKeyMap::grow() { rehash(buckets_.empty() ? 16 : 2 * buckets_.size()); }

void ZagVertexKeyMap::rehash(size_t size) {
    std::vector<Bucket> old;
    old.swap(buckets_);
    buckets_.assign(size, Bucket());
    for (const Bucket& b : old) {
        if (!b.vertex)
            continue;
        size_t i = bucketOf(b.vertex);
        while (buckets_[i].vertex)
            i = (i + 1) & (buckets_.size() - 1);
        buckets_[i] = b;
    }
}

int ZagVertexKeyMap::findFrom(int first, const ZagVertexKey& key) const {
    for (int slot = first; slot >= 0; slot = nextOfVertex_[static_cast<size_t>(slot)])
        if (sameKey(keys_[static_cast<size_t>(slot)], key))
            return slot;
    return -1;
}

int ZagVertexKeyMap::add(const ZagVertex* v, const ZaTextureCoords* tc, const ZtPoint& normal) {
    if (2 * (usedBuckets_ + 1) > buckets_.size())
        grow();
    const ZagVertexKey key(v, tc, normal);
    const int slot = count();
    size_t i = bucketOf(v);
    while (buckets_[i].vertex && buckets_[i].vertex != v)
        i = (i + 1) & (buckets_.size() - 1);
    Bucket& b = buckets_[i];
    if (!b.vertex) {
        b.vertex = v;
        b.first = slot;
        ++usedBuckets_;
    } else {
        int last = b.first;
        for (int at = b.first; at >= 0; at = nextOfVertex_[static_cast<size_t>(at)]) {
            if (sameKey(keys_[static_cast<size_t>(at)], key))
                return at;
            last = at;
        }
        nextOfVertex_[static_cast<size_t>(last)] = slot;
    }
    keys_.push_back(key);
    nextOfVertex_.push_back(-1);
    return slot;
}

int ZagVertexKeyMap::find(const ZagVertex* v, const ZaTextureCoords* tc,
                          const ZtPoint& normal) const {
    if (buckets_.empty())
        return -1;
    size_t i = bucketOf(v);
    while (buckets_[i].vertex && buckets_[i].vertex != v)
        i = (i + 1) & (buckets_.size() - 1);
    return buckets_[i].vertex ? findFrom(buckets_[i].first, ZagVertexKey(v, tc, normal)) : -1;
}
