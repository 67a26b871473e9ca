// The vertices of one body ordered by position, so that every element of
// the body shares one vertex per distinct position: the first vertex met at
// a position wins (with its effects), a later one is deleted. Positions
// compare exactly in a total order (model/ZaBodyVertexTable.h's
// ZaPointLess), so a coordinate that is not a number can never break the
// tree. The vertices the tree took in are its own until the body takes
// them (takeAdded); those left are deleted with the tree.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtRBTree.h"

#include <vector>

class ZagVertex;

class ZagVertexTree {
public:
    ZagVertexTree() = default;
    ZagVertexTree(const ZagVertexTree&) = delete;
    ZagVertexTree& operator=(const ZagVertexTree&) = delete;
    // Deletes the vertices not taken.
    ~ZagVertexTree();

    // The vertex already at v's position (v is deleted), or v itself, which
    // the tree then holds.
    ZagVertex* share(ZagVertex* v);
    // The vertex at exactly that position, or null.
    ZagVertex* find(const ZagVertex& at);
    // The vertices taken in since the last call, in order; the caller owns
    // them from now on. They stay in the tree for sharing.
    void takeAdded(ZtDArray<ZagVertex*>& out);
    // Appends every vertex the tree holds, in position order.
    void appendInOrder(ZtDArray<ZagVertex*>& out);
    // Forgets every vertex (none is deleted; those not taken stay owned and
    // are deleted with the tree).
    void clear() { tree_.clear(); }
    int count() const { return tree_.count; }

private:
    ZtRBTree tree_;
    std::vector<ZagVertex*> added_;  // owned until taken
};
