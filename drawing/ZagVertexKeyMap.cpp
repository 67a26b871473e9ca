#include "drawing/ZagVertexKeyMap.h"

#include "model/ZaBodyVertexTable.h"

#include <algorithm>
#include <functional>

namespace {

// -1, 0 or 1 in the exact float order of ZaPointLess.
int compareFloat(float a, float b) {
    if (ZaPointLess::less(a, b))
        return -1;
    return ZaPointLess::less(b, a) ? 1 : 0;
}

int compareKeys(const ZagVertexKey& a, const ZagVertexKey& b) {
    if (a.vertex != b.vertex)
        return std::less<const ZagVertex*>()(a.vertex, b.vertex) ? -1 : 1;
    if (a.hasTexCoords != b.hasTexCoords)
        return a.hasTexCoords ? 1 : -1;
    int c = 0;
    if (a.hasTexCoords && ((c = compareFloat(a.s, b.s)) || (c = compareFloat(a.t, b.t))))
        return c;
    if ((c = compareFloat(a.normal.x, b.normal.x)) || (c = compareFloat(a.normal.y, b.normal.y)))
        return c;
    return compareFloat(a.normal.z, b.normal.z);
}

}  // namespace

bool ZagVertexKey::operator<(const ZagVertexKey& other) const {
    return compareKeys(*this, other) < 0;
}

bool ZagVertexKey::operator==(const ZagVertexKey& other) const {
    return compareKeys(*this, other) == 0;
}

void ZagVertexKeyMap::add(const ZagVertex* v, const ZaTextureCoords* tc, const ZtPoint& normal) {
    if (finished_ && !sorted_.empty()) {
        // Adding to a finished map: its keys queue again in slot order, so
        // that they keep their slots.
        std::vector<Entry> queued;
        queued.reserve(slots_.size());
        for (size_t i = 0; i < slots_.size(); ++i)
            queued.push_back({sorted_[static_cast<size_t>(slots_[i])].key, static_cast<int>(i)});
        sorted_.swap(queued);
    }
    finished_ = false;
    sorted_.push_back({ZagVertexKey(v, tc, normal), static_cast<int>(sorted_.size())});
}

void ZagVertexKeyMap::finish() {
    if (finished_)
        return;
    finished_ = true;
    // Equal keys end next to each other, the first added first.
    std::sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) {
        int c = compareKeys(a.key, b.key);
        return c != 0 ? c < 0 : a.slot < b.slot;
    });
    size_t distinct = 0;
    for (size_t i = 0; i < sorted_.size(); ++i)
        if (distinct == 0 || !(sorted_[distinct - 1].key == sorted_[i].key))
            sorted_[distinct++] = sorted_[i];
    sorted_.erase(sorted_.begin() + static_cast<long>(distinct), sorted_.end());
    // Slots follow the order of first adding.
    slots_.resize(distinct);
    for (size_t i = 0; i < distinct; ++i)
        slots_[i] = static_cast<int>(i);
    std::sort(slots_.begin(), slots_.end(), [this](int a, int b) {
        return sorted_[static_cast<size_t>(a)].slot < sorted_[static_cast<size_t>(b)].slot;
    });
    for (size_t i = 0; i < distinct; ++i)
        sorted_[static_cast<size_t>(slots_[i])].slot = static_cast<int>(i);
}

int ZagVertexKeyMap::find(const ZagVertex* v, const ZaTextureCoords* tc,
                          const ZtPoint& normal) const {
    if (!finished_)
        return -1;
    ZagVertexKey key(v, tc, normal);
    auto at = std::lower_bound(sorted_.begin(), sorted_.end(), key,
                               [](const Entry& e, const ZagVertexKey& k) { return e.key < k; });
    return at != sorted_.end() && at->key == key ? at->slot : -1;
}
