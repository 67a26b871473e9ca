#include "base/ZtRBTree.h"

#include "base/ZtFatal.h"

namespace {

bool isRed(const ZtRBTreeNode* n) { return n && n->red; }

bool goesSmaller(const void* item, const ZtRBTreeNode* n, ZtRBTreeCompare compare) {
    return compare(item, n->item) < 0;
}

// Lifts a's child on the item's side above a: that child's inner subtree
// (the one facing a) moves under a, and the child takes a's slot in a's
// parent. a always has a parent here (the head node stands above the root).
void rotate(ZtRBTreeNode* a, const void* item, ZtRBTreeCompare compare) {
    ZtRBTreeNode* up = a->parent;
    ZtRBTreeNode* c;
    if (goesSmaller(item, a, compare)) {
        c = a->smaller;
        a->smaller = c->greater;
        if (c->greater) c->greater->parent = a;
        c->greater = a;
    } else {
        c = a->greater;
        a->greater = c->smaller;
        if (c->smaller) c->smaller->parent = a;
        c->smaller = a;
    }
    a->parent = c;
    c->parent = up;
    if (up->smaller == a)
        up->smaller = c;
    else
        up->greater = c;
}

// x and its parent are both red: rotate so that the red pair hangs under a
// black node. x lies on the new item's path.
void fixUp(ZtRBTreeNode* x, const void* item, ZtRBTreeCompare compare) {
    ZtRBTreeNode* p = x->parent;
    ZtRBTreeNode* g = p->parent;
    g->red = 1;
    if (goesSmaller(item, g, compare) != goesSmaller(item, p, compare)) {
        rotate(p, item, compare);   // x above p
        rotate(g, item, compare);   // x above g
        x->red = 0;
    } else {
        rotate(g, item, compare);   // p above g
        p->red = 0;
    }
}

ZtRBTreeNode* smallestUnder(ZtRBTreeNode* n) {
    while (n->smaller) n = n->smaller;
    return n;
}

}  // namespace

ZtRBTree::ZtRBTree() : iteratorCount(new int(0)) {}

ZtRBTree::~ZtRBTree() {
    clear();
    delete iteratorCount;
}

void* ZtRBTree::findOrInsert(void* item, ZtRBTreeCompare compare) {
    if (ZtRBTreeNode* found = findNode(root, item, compare)) return found->item;
    ZtRBTreeNode* node = new ZtRBTreeNode;
    node->item = item;
    insertNode(node, compare);
    ++count;
    return item;
}

ZtRBTreeNode* ZtRBTree::findNode(ZtRBTreeNode* start, const void* key, ZtRBTreeCompare compare) {
    ZtRBTreeNode* n = start;
    while (n) {
        int c = compare(key, n->item);
        if (c == 0) return n;
        n = c < 0 ? n->smaller : n->greater;
    }
    return nullptr;
}

// Top-down insertion: every node on the way down whose two children are red
// is split (a colour flip, with a rotation when that makes a red pair), so
// the new red leaf never needs more than one fix-up at its parent.
void ZtRBTree::insertNode(ZtRBTreeNode* node, ZtRBTreeCompare compare) {
    const void* item = node->item;
    ZtRBTreeNode head;   // black; the root is its greater child during the walk
    head.greater = root;
    if (root) root->parent = &head;

    ZtRBTreeNode* last = &head;
    bool smallerSide = false;
    for (ZtRBTreeNode* x = root; x;) {
        if (isRed(x->smaller) && isRed(x->greater)) {
            x->red = 1;
            x->smaller->red = 0;
            x->greater->red = 0;
            if (x->parent->red) fixUp(x, item, compare);
            head.greater->red = 0;
        }
        last = x;
        smallerSide = goesSmaller(item, x, compare);
        x = smallerSide ? x->smaller : x->greater;
    }

    node->smaller = nullptr;
    node->greater = nullptr;
    node->red = 1;
    node->parent = last;
    if (last == &head)
        head.greater = node;
    else if (smallerSide)
        last->smaller = node;
    else
        last->greater = node;
    if (last->red) fixUp(node, item, compare);

    root = head.greater;
    root->red = 0;
    root->parent = nullptr;
}

void ZtRBTree::destroyNodes(ZtRBTreeNode* node, ZtRBTreeFreeFunc callback, void* argument) {
    if (!node) return;
    destroyNodes(node->smaller, callback, argument);
    destroyNodes(node->greater, callback, argument);
    if (callback) callback(node->item, argument);
    delete node;
}

namespace {
struct FreeThrough {
    ZtRBTreeFreeFunc func;
    void* data;
};
void freeThroughOwner(void* item, void* argument) {
    const FreeThrough* f = static_cast<const FreeThrough*>(argument);
    if (f->func) f->func(item, f->data);
}
}  // namespace

void ZtRBTree::clear() {
    if (*iteratorCount != 0) {
        // An active iterator stands on one of the nodes about to be freed.
        ZtFatal("ZtRBTree cleared while %d iterator(s) are active.\n", *iteratorCount);
    }
    FreeThrough owner{freeFunc, freeData};
    destroyNodes(root, freeThroughOwner, &owner);
    root = nullptr;
    count = 0;
}

ZtRBTreeIterator::ZtRBTreeIterator(ZtRBTree& t) {
    if (!t.root) return;
    tree = &t;
    ++*tree->iteratorCount;
    node = smallestUnder(t.root);
}

ZtRBTreeIterator::~ZtRBTreeIterator() {
    if (tree) finish();
}

void ZtRBTreeIterator::finish() {
    --*tree->iteratorCount;
    tree = nullptr;
    node = nullptr;
}

void* ZtRBTreeIterator::next() {
    if (!node) return nullptr;
    void* item = node->item;
    if (node->greater) {
        node = smallestUnder(node->greater);
    } else {
        ZtRBTreeNode* n = node;
        while (n->parent && n->parent->greater == n) n = n->parent;
        node = n->parent;   // null past the largest item
    }
    if (!node) finish();
    return item;
}
