// ZtRBTree: a balanced (red-black) search tree of item pointers, used as a
// find-or-insert set. The tree does not store its ordering: every operation is
// given the comparison, which must be the same for all calls on one tree. It
// holds each item at most once and has no removal of single items; items are
// only freed through the callback the owner installs before clearing.
#pragma once

struct ZtRBTreeNode {
    ZtRBTreeNode* greater = nullptr;   // subtree of items ordering after this one
    ZtRBTreeNode* smaller = nullptr;   // subtree of items ordering before this one
    ZtRBTreeNode* parent = nullptr;    // null for the root
    int red = 0;                       // 1 red, 0 black
    void* item = nullptr;              // not owned by the node
};

// Negative when key orders before the stored item, zero when equal, positive
// after.
using ZtRBTreeCompare = int (*)(const void* key, const void* item);
// Called on each item when the tree is cleared, with the tree's data.
using ZtRBTreeFreeFunc = void (*)(void* item, void* data);

class ZtRBTree {
public:
    ZtRBTreeNode* root = nullptr;       // null when the tree is empty
    int count = 0;                      // number of items
    int* iteratorCount;                 // active iterators; allocated with the tree
    ZtRBTreeFreeFunc freeFunc = nullptr;
    void* freeData = nullptr;           // second argument of freeFunc

    ZtRBTree();
    ZtRBTree(const ZtRBTree&) = delete;
    ZtRBTree& operator=(const ZtRBTree&) = delete;
    // clear(), then frees the iterator counter.
    ~ZtRBTree();

    // The stored item equal to item, or, when there is none, item itself after
    // storing it. A caller tells a duplicate by comparing the result with what
    // it offered; the offered duplicate is not stored.
    void* findOrInsert(void* item, ZtRBTreeCompare compare);
    // The node under start (the root for the whole tree) whose item equals
    // key, or null.
    static ZtRBTreeNode* findNode(ZtRBTreeNode* start, const void* key, ZtRBTreeCompare compare);
    // Attaches a node whose item is set and rebalances; an item equal to a
    // stored one goes to the greater side (no test for duplicates). The count
    // is the caller's.
    void insertNode(ZtRBTreeNode* node, ZtRBTreeCompare compare);
    // Frees a subtree, children before parents; callback (when not null) gets
    // each item with argument just before its node is freed.
    static void destroyNodes(ZtRBTreeNode* node, ZtRBTreeFreeFunc callback, void* argument);
    // Frees every node, passing each item to freeFunc when one is set; the
    // tree is then empty. Clearing while an iterator is active is fatal.
    void clear();
    void setFreeFunc(ZtRBTreeFreeFunc func, void* data) {
        freeFunc = func;
        freeData = data;
    }
};

// In-order walk over a tree's items, smallest first:
//     for (ZtRBTreeIterator it(tree); !it.isOver();) use(it.next());
class ZtRBTreeIterator {
public:
    ZtRBTree* tree = nullptr;          // null once the iteration is over
    ZtRBTreeNode* node = nullptr;      // the current node

    explicit ZtRBTreeIterator(ZtRBTree& tree);
    ZtRBTreeIterator(const ZtRBTreeIterator&) = delete;
    ZtRBTreeIterator& operator=(const ZtRBTreeIterator&) = delete;
    // An iterator that is not over gives its count back.
    ~ZtRBTreeIterator();

    bool isOver() const { return node == nullptr; }
    // The current item, then a step to its in-order successor; null when the
    // iteration is already over.
    void* next();

private:
    void finish();
};
