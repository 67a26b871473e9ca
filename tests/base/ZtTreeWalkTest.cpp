/*
 * Checks a tree walk that gets the shape of the tree from two callbacks, a child count and a child
 * by index, and calls a visitor on entering and on leaving each node. What the entering visitor
 * returns steers the walk: into the children, past them, or to an end. One test compares traces on
 * a small tree, the other walks a very deep chain.
 */
#include "base/ZtTreeWalk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Node {
    char name;
    std::vector<Node*> children;
};

int childCount(const Node* n) { return static_cast<int>(n->children.size()); }
Node* childAt(const Node* n, int i) { return n->children[static_cast<size_t>(i)]; }

// a(b(d e) c(f)) with a null child under c, which the walk passes by.
struct SmallTree {
    Node d{'d', {}}, e{'e', {}}, f{'f', {}};
    Node b{'b', {&d, &e}}, c{'c', {nullptr, &f}};
    Node a{'a', {&b, &c}};
};

TEST(ZtTreeWalkTest, EachStepOfTheVisitShapesTheWalk) {
    struct Case {
        // Here and in stop, 0 matches no node name and so turns the setting off.
        char over;  // the node whose children are passed by
        char stop;  // the node that ends the walk
        const char* trace;
        bool finished;
    };
    // Entering writes the name, leaving writes it upper-case.
    const Case cases[] = {
        {0, 0, "abdDeEBcfFCA", true}, {'b', 0, "abcfFCA", true}, {'a', 0, "a", true},
        {0, 'e', "abdDe", false},     {0, 'a', "a", false},
    };
    for (const Case& c : cases) {
        SmallTree t;
        std::string trace;
        const bool finished = ZtWalkTree(
            &t.a, childCount, childAt,
            [&](Node* n) {
                trace += n->name;
                return n->name == c.stop   ? ZtWalkStep::Stop
                       : n->name == c.over ? ZtWalkStep::Over
                                           : ZtWalkStep::Into;
            },
            [&](Node* n) { trace += static_cast<char>(n->name - 'a' + 'A'); });
        EXPECT_EQ(trace, c.trace) << "over " << c.over << ", stop " << c.stop;
        EXPECT_EQ(finished, c.finished) << trace;
    }
}

TEST(ZtTreeWalkTest, AChainAMillionLevelsDeepIsWalkedWithoutTheCallStack) {
    const int depth = 1000000;
    // Created at full size, so the pointers between the nodes stay valid; growing the vector would
    // move them.
    std::vector<Node> chain(depth);
    for (int i = 0; i + 1 < depth; ++i)
        chain[static_cast<size_t>(i)].children.push_back(&chain[static_cast<size_t>(i) + 1]);
    int entered = 0, left = 0, deepest = 0, open = 0;
    ZtWalkTree(
        &chain[0], childCount, childAt,
        [&](Node*) {
            ++entered;
            // Counts nodes entered but not yet left. It reaches the full depth only if a node is
            // left after its children.
            deepest = std::max(deepest, ++open);
            return ZtWalkStep::Into;
        },
        [&](Node*) {
            ++left;
            --open;
        });
    EXPECT_EQ(entered, depth);
    EXPECT_EQ(left, depth);
    EXPECT_EQ(deepest, depth);
}

}  // namespace
