// Depth-first walks over a tree, with the path from the root kept on a
// stack of the walk's own instead of the call stack: a chain as deep as
// memory allows (a million bodies, each the parent of the next) is walked
// like a shallow tree. Not for trees that change while they are walked.
#pragma once

#include <vector>

// What the visit of a node tells the walk.
enum class ZtWalkStep {
    Into,  // visit the node's children, then leave the node
    Over,  // pass its children by; the node is not left
    Stop,  // end the walk at once; no open node is left
};

// The path stacks of walks that ended, kept per thread for the next walk of
// the same kind: walks made frame after frame (posing, drawing, the shadow
// passes) allocate nothing once the first frames grew the stacks. A walk
// started inside another takes a stack of its own.
template <class Open>
class ZtWalkStack {
public:
    ZtWalkStack() {
        std::vector<std::vector<Open>>& kept = spare();
        if (!kept.empty()) {
            path = std::move(kept.back());
            kept.pop_back();
        }
    }
    ~ZtWalkStack() {
        path.clear();
        spare().push_back(std::move(path));
    }
    ZtWalkStack(const ZtWalkStack&) = delete;
    ZtWalkStack& operator=(const ZtWalkStack&) = delete;

    std::vector<Open> path;

private:
    static std::vector<std::vector<Open>>& spare() {
        static thread_local std::vector<std::vector<Open>> kept;
        return kept;
    }
};

// Visits root and its descendants, each node before its children and the
// children in order: enter(node) for every node, and leave(node) once the
// children of a node that enter answered Into are done. The children come
// from a cursor: first(node) makes one that stands before the node's first
// child, next(cursor) returns the child it passes and moves on, or a Node
// that tests false once there is none. False when a visit stopped the walk.
template <class Node, class First, class Next, class Enter, class Leave>
bool ZtWalkTreeWith(Node root, First first, Next next, Enter enter, Leave leave) {
    using Cursor = decltype(first(root));
    struct Open {
        Node node;
        Cursor children;
    };
    if (!root)
        return true;
    switch (enter(root)) {
    case ZtWalkStep::Stop: return false;
    case ZtWalkStep::Over: return true;
    case ZtWalkStep::Into: break;
    }
    ZtWalkStack<Open> stack;
    std::vector<Open>& path = stack.path;
    path.push_back({root, first(root)});
    while (!path.empty()) {
        Node child = next(path.back().children);
        if (!child) {
            Node done = path.back().node;
            path.pop_back();
            leave(done);
            continue;
        }
        switch (enter(child)) {
        case ZtWalkStep::Stop: return false;
        case ZtWalkStep::Over: break;
        case ZtWalkStep::Into: path.push_back({child, first(child)}); break;
        }
    }
    return true;
}

// The same over children listed by index: childCount(node) and
// childAt(node, i); a child that tests false (a null pointer) is passed by.
template <class Node, class ChildCount, class ChildAt, class Enter, class Leave>
bool ZtWalkTree(Node root, ChildCount childCount, ChildAt childAt, Enter enter, Leave leave) {
    struct Cursor {
        Node parent;
        int index;
    };
    return ZtWalkTreeWith(
        root,
        [](const Node& node) {
            return Cursor{node, 0};
        },
        [&](Cursor& c) {
            while (c.index < childCount(c.parent))
                if (Node child = childAt(c.parent, c.index++))
                    return child;
            return Node{};
        },
        enter, leave);
}

// Without a leave step.
template <class Node, class ChildCount, class ChildAt, class Enter>
bool ZtWalkTree(Node root, ChildCount childCount, ChildAt childAt, Enter enter) {
    return ZtWalkTree(root, childCount, childAt, enter, [](const Node&) {});
}
