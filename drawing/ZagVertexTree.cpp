/*
 * Keeps one vertex per exact position, using the tree for lookup and order and a separate list for
 * ownership. A vertex that enters the tree also enters the list, and leaves it when the body takes
 * it.
 */
#include "drawing/ZagVertexTree.h"

#include "base/ZtKeptStorage.h"
#include "drawing/ZagVertex.h"
#include "model/ZaBodyVertexTable.h"

#include <algorithm>

namespace {

// Both pointers must have been ZagVertex pointers when they became void pointers, since the casts
// back are unchecked. Two calls of the order give the three-way result: neither less means the
// same position.
int comparePositions(const void* key, const void* item) {
    const ZtPoint& a = *static_cast<const ZagVertex*>(key);
    const ZtPoint& b = *static_cast<const ZagVertex*>(item);
    ZaPointLess less;
    if (less(a, b))
        return -1;
    return less(b, a) ? 1 : 0;
}

}  // namespace

ZagVertexTree::~ZagVertexTree() {
    for (ZagVertex* v : added_)
        delete v;
}

ZagVertex* ZagVertexTree::share(ZagVertex* v) {
    auto* stored = static_cast<ZagVertex*>(tree_.findOrInsert(v, comparePositions));
    if (stored != v) {
        // The caller's pointer dies here, so it must go on with the returned one.
        delete v;
        return stored;
    }
    added_.push_back(v);
    return v;
}

ZagVertex* ZagVertexTree::find(const ZagVertex& at) {
    ZtRBTreeNode* node = ZtRBTree::findNode(tree_.root, &at, comparePositions);
    return node ? static_cast<ZagVertex*>(node->item) : nullptr;
}

void ZagVertexTree::takeAdded(ZtDArray<ZagVertex*>& out) {
    // One growth of the array for all of them.
    const int old = out.count;
    ZtKeptStorage::grow(out, old + static_cast<int>(added_.size()));
    std::copy(added_.begin(), added_.end(), out.items + old);
    // Gives up ownership only; entries left here would be deleted by the destructor although the
    // caller now owns them.
    added_.clear();
}

void ZagVertexTree::appendInOrder(ZtDArray<ZagVertex*>& out) {
    for (ZtRBTreeIterator it(tree_); !it.isOver();)
        out.append(static_cast<ZagVertex*>(it.next()));
}
