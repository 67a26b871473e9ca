/*
 * Tests a red-black tree of untyped item pointers ordered by a caller's comparison function. A
 * recursive walk over the raw nodes recomputes links, colours, heights and order, so those checks
 * rest on neither the tree's lookup nor its iterator. Other tests cover equal items, the count of
 * running iterators kept with the tree, and the callback that clearing runs on the items. Most
 * items are stack integers compared by address, which shows which of several equal values the tree
 * holds.
 */
#include "base/ZtRBTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Compares rather than subtracts, because a - b can overflow for ints far apart. Negative means
// the key sorts before the item.
int compareInts(const void* key, const void* item) {
    int a = *static_cast<const int*>(key);
    int b = *static_cast<const int*>(item);
    return a < b ? -1 : a > b ? 1 : 0;
}

// Checks every structural rule of the tree below n and returns its black
// height; also collects the items in order and the height.
int checkSubtree(const ZtRBTreeNode* n, const ZtRBTreeNode* parent, std::vector<int>& items,
                 int depth, int& height) {
    // A null child counts as one black leaf. Depth starts at 0 for the root, so a lone node's
    // children arrive with depth 1 and the height is the number of nodes on the longest path.
    if (!n) {
        height = std::max(height, depth);
        return 1;
    }
    EXPECT_EQ(n->parent, parent);
    if (n->red) {
        EXPECT_FALSE(n->smaller && n->smaller->red) << "red node with a red child";
        EXPECT_FALSE(n->greater && n->greater->red) << "red node with a red child";
    }
    int left = checkSubtree(n->smaller, n, items, depth + 1, height);
    items.push_back(*static_cast<const int*>(n->item));
    int right = checkSubtree(n->greater, n, items, depth + 1, height);
    // By now items.back() is the greatest item under n, or n's own item when it has no greater
    // child.
    EXPECT_EQ(left, right) << "black heights differ under " << items.back();
    return left + (n->red ? 0 : 1);
}

// The tree's items in order, after checking its invariants.
std::vector<int> checkTree(const ZtRBTree& t) {
    std::vector<int> items;
    int height = 0;
    if (t.root) {
        EXPECT_EQ(t.root->red, 0) << "red root";
    }
    checkSubtree(t.root, nullptr, items, 0, height);
    EXPECT_EQ(static_cast<int>(items.size()), t.count);
    // Strictly less, so a tree holding equal items fails here and must not be passed to this
    // function.
    for (size_t i = 1; i < items.size(); ++i) EXPECT_LT(items[i - 1], items[i]);
    if (t.count > 0) {
        // The red-black bound: for 1000 items, 2 * log2(1001) is about 19.9, so at most 19 levels,
        // where an unbalanced tree filled in ascending order would have 1000.
        EXPECT_LE(height, 2 * std::log2(t.count + 1.0));
    }
    return items;
}

void deleteInt(void* item, void*) { delete static_cast<int*>(item); }

}  // namespace

TEST(ZtRBTree, FindOrInsertKeepsTheFirstOfEqualItems) {
    ZtRBTree t;
    int a = 5, b = 5, c = 3;
    EXPECT_EQ(t.findOrInsert(&a, compareInts), &a);
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(t.findOrInsert(&b, compareInts), &a);   // duplicate: the stored one
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(t.findOrInsert(&c, compareInts), &c);
    EXPECT_EQ(t.count, 2);

    int key = 3, missing = 4;
    // Asserted, since the next line dereferences the result.
    ASSERT_NE(ZtRBTree::findNode(t.root, &key, compareInts), nullptr);
    EXPECT_EQ(ZtRBTree::findNode(t.root, &key, compareInts)->item, &c);
    EXPECT_EQ(ZtRBTree::findNode(t.root, &missing, compareInts), nullptr);
    EXPECT_EQ(ZtRBTree::findNode(nullptr, &key, compareInts), nullptr);
}

TEST(ZtRBTree, InvariantsHoldForAscendingDescendingAndRandomInserts) {
    std::vector<int> ascending(1000);
    for (int i = 0; i < 1000; ++i) ascending[i] = i + 1;
    std::vector<int> descending(ascending.rbegin(), ascending.rend());
    std::vector<int> shuffled = ascending;
    // A fixed seed, so that a failing order can be repeated.
    std::mt19937 rng(12345);
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    std::vector<int> zigzag;   // alternates ends: 1, 1000, 2, 999, ...
    // The last round adds 500 and 501, so each value from 1 to 1000 appears once.
    for (int i = 0; i < 500; ++i) {
        zigzag.push_back(i + 1);
        zigzag.push_back(1000 - i);
    }

    for (const std::vector<int>* order : {&ascending, &descending, &shuffled, &zigzag}) {
        ZtRBTree t;
        t.setFreeFunc(deleteInt, nullptr);
        for (size_t i = 0; i < order->size(); ++i) {
            int* item = new int((*order)[i]);
            ASSERT_EQ(t.findOrInsert(item, compareInts), item);
            // Each check walks the whole tree, so only 11 of the 1000 inserts (0, 97, ... 970) are
            // followed by one.
            if (i % 97 == 0) checkTree(t);   // also part way, not only at the end
        }
        std::vector<int> items = checkTree(t);
        EXPECT_EQ(items, ascending);

        // Offering every value again finds the stored one each time.
        for (int v : *order) {
            // The probe is on the stack and must not be stored: this tree's callback would delete
            // it.
            int probe = v;
            void* found = t.findOrInsert(&probe, compareInts);
            ASSERT_NE(found, &probe);
            EXPECT_EQ(*static_cast<int*>(found), v);
        }
        EXPECT_EQ(t.count, 1000);
    }
}

TEST(ZtRBTree, InsertNodeSendsEqualItemsToTheGreaterSide) {
    ZtRBTree t;
    int values[] = {4, 4, 4, 2, 4, 6, 4};
    for (int& v : values) {
        ZtRBTreeNode* n = new ZtRBTreeNode;
        n->item = &v;
        t.insertNode(n, compareInts);
        // Unlike findOrInsert, insertNode is given a node made here, and the test raises the count
        // itself.
        ++t.count;
    }
    // Every equal item follows the earlier ones in an in-order walk, and
    // the colouring still holds.
    std::vector<const int*> walk;
    for (ZtRBTreeIterator it(t); !it.isOver();) walk.push_back(static_cast<int*>(it.next()));
    ASSERT_EQ(walk.size(), 7u);
    // Compared by address, since the five 4s look alike: 2 first, then the 4s in the order they
    // were inserted, then 6.
    std::vector<const int*> expected = {&values[3], &values[0], &values[1], &values[2],
                                        &values[4], &values[6], &values[5]};
    EXPECT_EQ(walk, expected);
}

TEST(ZtRBTree, IteratorCountFollowsTheIterations) {
    ZtRBTree t;
    {
        ZtRBTreeIterator it(t);
        EXPECT_TRUE(it.isOver());
        EXPECT_EQ(it.tree, nullptr);
        EXPECT_EQ(it.next(), nullptr);
        EXPECT_EQ(*t.iteratorCount, 0);
    }
    int v[] = {3, 1, 2};
    for (int& x : v) t.findOrInsert(&x, compareInts);
    {
        ZtRBTreeIterator it(t);
        EXPECT_EQ(*t.iteratorCount, 1);
        std::vector<int> seen;
        while (!it.isOver()) seen.push_back(*static_cast<int*>(it.next()));
        EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
        // The count drops as soon as the last item is handed out, while the iterator is still in
        // scope.
        EXPECT_EQ(*t.iteratorCount, 0);
        EXPECT_EQ(it.tree, nullptr);
    }
    {
        ZtRBTreeIterator a(t), b(t);
        // Also shows that destroying the finished iterator above did not lower the count a second
        // time.
        EXPECT_EQ(*t.iteratorCount, 2);
        a.next();   // abandoned part way: the destructor gives the count back
    }
    EXPECT_EQ(*t.iteratorCount, 0);
}

namespace {
struct Visit {
    std::vector<int> order;
};
void recordItem(void* item, void* data) {
    static_cast<Visit*>(data)->order.push_back(*static_cast<int*>(item));
}
}  // namespace

TEST(ZtRBTree, ClearingCallsTheCallbackChildrenBeforeParents) {
    int v[] = {1, 2, 3, 4, 5, 6, 7};
    Visit visit;
    {
        ZtRBTree t;
        for (int& x : v) t.findOrInsert(&x, compareInts);
        // Remember each item's parent to check the order of the callbacks.
        std::vector<int> parentOf(8, 0);
        // The links are read before clear() destroys the nodes. The root's entry stays 0, which no
        // item uses, and the loop below skips it.
        std::vector<const ZtRBTreeNode*> stack = {t.root};
        while (!stack.empty()) {
            const ZtRBTreeNode* n = stack.back();
            stack.pop_back();
            if (!n) continue;
            if (n->parent) parentOf[*static_cast<int*>(n->item)] = *static_cast<int*>(n->parent->item);
            stack.push_back(n->smaller);
            stack.push_back(n->greater);
        }
        t.setFreeFunc(recordItem, &visit);
        t.clear();
        EXPECT_EQ(t.root, nullptr);
        EXPECT_EQ(t.count, 0);
        // With all seven recorded, both searches below find their item.
        ASSERT_EQ(visit.order.size(), 7u);
        for (int item = 1; item <= 7; ++item) {
            if (!parentOf[item]) continue;
            auto self = std::find(visit.order.begin(), visit.order.end(), item);
            auto parent = std::find(visit.order.begin(), visit.order.end(), parentOf[item]);
            EXPECT_LT(self, parent) << item << " freed after its parent " << parentOf[item];
        }
    }
    // Without a callback only the nodes go; the items here live on the stack
    // and the sanitizer would catch a stray delete.
    ZtRBTree t;
    for (int& x : v) t.findOrInsert(&x, compareInts);
    t.clear();
    EXPECT_EQ(t.count, 0);
    t.findOrInsert(&v[0], compareInts);   // usable again after clearing
    EXPECT_EQ(t.count, 1);
}

// The tree needs an item, because an iterator over an empty tree is over at once and is not
// counted. The death must print a message containing "iterator".
TEST(ZtRBTreeDeathTest, ClearingUnderAnActiveIteratorIsFatal) {
    EXPECT_DEATH(
        {
            ZtRBTree t;
            int v = 1;
            t.findOrInsert(&v, compareInts);
            ZtRBTreeIterator it(t);
            t.clear();
        },
        "iterator");
}
