/*
 * Keeps a tree of list items as child lists of bare pointers plus a parent pointer in each item,
 * and copies, edits, searches and deletes that tree. Each list node holds a small heap cell with
 * the item's pointer in it, so code that unlinks a node gets the cell back and deletes it,
 * separately from the item. Counts and searches over a subtree go through walkSubtree, while edits
 * work on one item's own list.
 */
#include "widgets/ZwHListItem.h"

#include "base/ZtFatal.h"

#include <Xm/Xm.h>

#include <vector>

static_assert(alignof(ZwHListItem) <= ZtBlockPool::kAlignment,
              "list items come from the block pool, which aligns to 8 bytes");

ZwHListItem::ZwHListItem() = default;

// Does not unlink the item from its parent's list, so a caller removes it there first or empties
// that list afterwards, as deleteChildren does.
ZwHListItem::~ZwHListItem() {
    expanded_ = false;
    leaf = false;
    parent_ = nullptr;
    magic = 0;
    children_.clear();
}

ZwHListItem& ZwHListItem::operator=(const ZwHListItem& other) {
    if (&other == this)
        return *this;
    // Counted, so that copying an item whose children include this one
    // copies each child once.
    int n = other.children_.count();
    for (int i = 0; i < n; ++i)
        children_.append(copyChild(other.child(i)));
    // Only the pointer is taken: the parent's list is not changed, so index() gives -1 until that
    // parent lists this item.
    parent_ = other.parent_;
    expanded_ = other.expanded_;
    leaf = other.leaf;
    marked_ = other.marked_;
    return *this;
}

Pixmap ZwHListItem::pixmap() const { return XmUNSPECIFIED_PIXMAP; }
Pixmap ZwHListItem::mask() const { return XmUNSPECIFIED_PIXMAP; }

ZwHListItem* ZwHListItem::child(int i) const {
    ZtDLListNode* node = i >= 0 ? children_.nodeAt(i) : nullptr;
    return node ? *static_cast<ZwHListItem**>(node->data) : nullptr;
}

ZwHListItem* ZwHListItem::lastChild() const {
    ZtDLListNode* node = children_.last();
    return node ? *static_cast<ZwHListItem**>(node->data) : nullptr;
}

void ZwHListItem::addChild(ZwHListItem* child) {
    child->parent_ = this;
    children_.append(child);
}

void ZwHListItem::insertChild(ZwHListItem* child, int index) {
    int n = children_.count();
    if (index < 0 || index > n)
        ZtFatal("ZwHListItem::insertChild: index %d outside 0..%d\n", index, n);
    child->parent_ = this;
    if (index == n) {
        children_.append(child);
        return;
    }
    ZtDLListCursor cursor(children_);
    cursor.toIndex(index);
    cursor.insertBefore(new ZwHListItem*(child));
}

bool ZwHListItem::removeChild(ZwHListItem* child) {
    bool found = false;
    // The predicate does not stop at the first match, so a child listed twice loses both nodes.
    removeChildrenIf([&](ZwHListItem* each) {
        found |= each == child;
        return each == child;
    });
    return found;
}

int ZwHListItem::index() const {
    if (!parent_)
        return -1;
    int i = 0;
    for (ZwHListItem* sibling : parent_->children_.items()) {
        if (sibling == this)
            return i;
        ++i;
    }
    return -1;
}

int ZwHListItem::descendantCount() const {
    int n = -1;  // not counting this item
    // The walk enters this item too: with two children, one of which has a child, four visits take
    // n from -1 to 3.
    const_cast<ZwHListItem*>(this)->walkSubtree([&](ZwHListItem*) {
        ++n;
        return ZtWalkStep::Into;
    });
    return n;
}

bool ZwHListItem::hasDescendant(const ZwHListItem* item) const {
    const ZwHListItem* self = this;
    return !const_cast<ZwHListItem*>(this)->walkSubtree([&](ZwHListItem* each) {
        return each != self && each == item ? ZtWalkStep::Stop : ZtWalkStep::Into;
    });
}

void ZwHListItem::removeAllChildren() {
    while (ZtDLListNode* node = children_.last())
        delete static_cast<ZwHListItem**>(children_.remove(node));
}

void ZwHListItem::deleteChildren() {
    // Backwards through the items in tree order: the last child first, and
    // every item after the items below it. Each item is emptied before it
    // is deleted, as if its own subtree had been deleted by this call.
    std::vector<ZwHListItem*> below;
    // Pointers are gathered first because the tree must not change during a walk. With children A
    // and B, and A1 below A, the vector holds A, A1, B and the deletions run B, A1, A.
    walkSubtree([&](ZwHListItem* item) {
        if (item != this)
            below.push_back(item);
        return ZtWalkStep::Into;
    });
    for (auto it = below.rbegin(); it != below.rend(); ++it) {
        (*it)->removeAllChildren();
        delete *it;
    }
    removeAllChildren();
}

ZtStr ZwHList2_RootItem::label() const { return ZtStr("$$ ROOT HLIST ITEM $$"); }
