#include "model/ZaBodyVertexTable.h"

#include "base/ZtIdTable.h"
#include "model/ZaBody.h"
#include "model/ZaTMesh.h"

#include <cmath>
#include <cstring>
#include <utility>

bool ZaPointLess::less(float a, float b) {
    // A NaN equals another NaN and follows every number; numbers keep their
    // own order, in which 0 and -0 are equal.
    return a < b || (!std::isnan(a) && std::isnan(b));
}

bool ZaPointLess::operator()(const ZtPoint& a, const ZtPoint& b) const {
    if (less(a.x, b.x))
        return true;
    if (less(b.x, a.x))
        return false;
    if (less(a.y, b.y))
        return true;
    if (less(b.y, a.y))
        return false;
    return less(a.z, b.z);
}

// ---------------------------------------------------------------------------
// Exact index of float keys

template <int N>
uint32_t ZaExactFloatIndex<N>::bitsOf(float f) {
    // The classes of ZaPointLess: 0 and -0 are one value, as are all NaNs.
    if (f == 0)
        return 0;
    if (std::isnan(f))
        return 0x7fc00000u;
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

template <int N>
void ZaExactFloatIndex<N>::keyOf(const float* key, uint32_t* bits) const {
    for (int i = 0; i < N; ++i)
        bits[i] = bitsOf(key[i]);
}

template <int N>
uint64_t ZaExactFloatIndex<N>::hashOf(const uint32_t* bits) {
    uint64_t h = 0;
    for (int i = 0; i < N; ++i)
        h = (h ^ bits[i]) * 0x9e3779b97f4a7c15u;
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9u;
    h ^= h >> 32;
    return h;
}

template <int N>
size_t ZaExactFloatIndex<N>::slotOf(const uint32_t* bits) const {
    const size_t mask = slots_.size() - 1;
    size_t at = static_cast<size_t>(hashOf(bits)) & mask;
    while (slots_[at].value >= 0 && std::memcmp(slots_[at].key, bits, sizeof slots_[at].key) != 0)
        at = (at + 1) & mask;
    return at;
}

template <int N>
void ZaExactFloatIndex<N>::rehash(size_t slots) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.resize(slots);
    used_ = 0;
    for (const Slot& slot : old)
        if (slot.value >= 0) {
            slots_[slotOf(slot.key)] = slot;
            ++used_;
        }
}

template <int N>
void ZaExactFloatIndex<N>::grow() {
    rehash(slots_.empty() ? 64 : slots_.size() * 2);
}

template <int N>
void ZaExactFloatIndex<N>::reserve(size_t n) {
    size_t slots = slots_.empty() ? 64 : slots_.size();
    while (slots < 2 * n)
        slots *= 2;
    if (slots > slots_.size())
        rehash(slots);
}

template <int N>
int ZaExactFloatIndex<N>::find(const float* key) const {
    if (slots_.empty())
        return -1;
    uint32_t bits[N];
    keyOf(key, bits);
    return slots_[slotOf(bits)].value;
}

template <int N>
int& ZaExactFloatIndex<N>::place(const float* key) {
    if (2 * (used_ + 1) > slots_.size())
        grow();
    uint32_t bits[N];
    keyOf(key, bits);
    Slot& slot = slots_[slotOf(bits)];
    if (slot.value < 0) {
        std::memcpy(slot.key, bits, sizeof slot.key);
        ++used_;  // counted even when it stays free: it only makes growth come sooner
    }
    return slot.value;
}

template class ZaExactFloatIndex<2>;
template class ZaExactFloatIndex<3>;

// ---------------------------------------------------------------------------
// Vertex table

bool ZaBodyVertexTable::mergeEqualPositions = true;

ZaBodyVertexTable::ZaBodyVertexTable(const ZaBody& body) : bodyId_(body.id()) {
    // The lists take their room at once, from the number of elements
    // alone (looking at each would cost a pass over them all): grown one
    // doubling at a time, each move copied them whole (on a heap that keeps
    // its memory, a large one is copied, not remapped). Most elements are
    // triangles and quads, and most positions of a mesh are corners of
    // about as many elements as an element has corners.
    size_t elements = 0;
    auto room = [this, &elements](const auto& list, Kind kind) {
        corners_[kind].reserve(4 * static_cast<size_t>(list.count()));
        elements += static_cast<size_t>(list.count());
    };
    room(body.polygons, Polygons);
    room(body.texturedPolygons, TexturedPolygons);
    room(body.lines, Lines);
    filler_.reserve(elements);
    positions_.reserve(elements);

    auto addCorners = [this](const auto& list, Kind kind) {
        std::vector<int>& out = corners_[kind];
        for (const auto* e : list)
            for (int k = 0; k < e->vertices.count; ++k)
                out.push_back(add(e->vertices.items[k]));
    };
    // A mesh's vertices are visited triangle by triangle; each keeps the
    // first index at its position, whichever triangle reaches it.
    auto addTriangles = [this](const auto& list, Kind kind) {
        std::vector<int>& out = corners_[kind];
        for (const ZaTMesh* mesh : list) {
            if (mesh->vertices.count < 3)
                continue;
            const size_t first = out.size();
            out.resize(first + static_cast<size_t>(mesh->vertices.count), -1);
            int corner[3];
            for (ZaTMeshTriangleWalker walk(*mesh); !walk.done();) {
                walk.next(corner[0], corner[1], corner[2]);
                for (int i : corner)
                    out[first + static_cast<size_t>(i)] = add(mesh->vertices.items[i]);
            }
        }
    };
    addCorners(body.polygons, Polygons);
    addCorners(body.texturedPolygons, TexturedPolygons);
    addTriangles(body.tmeshes, TMeshes);
    addTriangles(body.texturedTMeshes, TexturedTMeshes);
    addCorners(body.lines, Lines);
}

ZaBodyVertexTable::ZaBodyVertexTable(int bodyId, const ZtArray<ZaVertex>& entries,
                                     std::unordered_map<const ZaVertex*, int> cornerEntries)
    : bodyId_(bodyId), given_(true), cornerEntries_(std::move(cornerEntries)) {
    for (int i = 0; i < entries.count && complete_; ++i) {
        if (!filler_.append(entries.items[i])) {
            complete_ = false;
            break;
        }
        const float position[3] = {entries.items[i].x, entries.items[i].y, entries.items[i].z};
        int& first = positions_.place(position);
        if (first < 0)
            first = i;
    }
}

int ZaBodyVertexTable::indexOfCorner(const ZaVertex& corner) const {
    if (given_) {
        auto found = cornerEntries_.find(&corner);
        return found == cornerEntries_.end() ? -1 : found->second;
    }
    return indexOf(corner);
}

int ZaBodyVertexTable::effectIndex(int i) const {
    return given_ ? i : firstAt_[static_cast<size_t>(i)];
}

int ZaBodyVertexTable::add(const ZaVertex& v) {
    const float position[3] = {v.x, v.y, v.z};
    int& first = positions_.place(position);
    if (first >= 0 && mergeEqualPositions)
        return first;
    const int index = filler_.count();
    if (!filler_.append(v)) {
        complete_ = false;
        return first;
    }
    if (first < 0)  // a position keeps the index of its first vertex
        first = index;
    firstAt_.push_back(first);
    return first;
}

int ZaBodyVertexTable::addVertex(const ZaVertex& v) {
    const int before = filler_.count();
    const int first = add(v);
    return filler_.count() > before ? before : mergeEqualPositions ? first : -1;
}

int ZaBodyVertexTable::indexOf(const ZtPoint& p) const {
    const float position[3] = {p.x, p.y, p.z};
    return positions_.find(position);
}

// ---------------------------------------------------------------------------
// Texture coordinates

int ZaTextureCoordTable::add(const ZaTextureCoords& st) {
    const float pair[2] = {st.s, st.t};
    int& place = places_.place(pair);
    if (place < 0) {
        place = pairs_.count;
        pairs_.append(ZaTextureCoords(st.s, st.t));
    }
    return place;
}

// ---------------------------------------------------------------------------
// Triangle walk

bool ZaTMeshTriangleWalker::done() const { return index_[2] >= mesh_.vertices.count; }

void ZaTMeshTriangleWalker::next(int& a, int& b, int& c) {
    a = index_[0];
    b = index_[1];
    c = index_[2];
    bool second = replaceSecond_;
    if (c < mesh_.swapFlags.count && mesh_.swapFlags.items[c] != 0)
        second = !second;
    index_[second ? 1 : 0] = c;
    index_[2] = c + 1;
    replaceSecond_ = !second;
}

// ---------------------------------------------------------------------------
// Material ids

void ZaBodyMaterialIds(const ZaBody& body, ZtDArray<int>& ids) {
    // The ids listed, so that a body of many materials is not searched
    // through once per element.
    ZtIdTable<bool> seen(static_cast<size_t>(ids.count));
    for (int i = 0; i < ids.count; ++i)
        seen.add(ids.items[i], true);
    auto collect = [&ids, &seen](const auto& list) {
        for (const auto* e : list)
            if (seen.add(e->materialId, true).second)
                ids.append(e->materialId);
    };
    collect(body.bones);
    collect(body.polygons);
    collect(body.texturedPolygons);
    collect(body.tmeshes);
    collect(body.texturedTMeshes);
    collect(body.lines);
}
