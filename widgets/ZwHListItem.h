// ZwHListItem: a node of the item tree that the hierarchical list
// (ZwHList2) shows, one row per item. Applications derive their items from
// it and supply the row's text (label), optionally a pixmap with its mask,
// and a factory that copies a child (copyChild). An item knows its parent
// and its ordered children and carries the two display states the list
// mirrors into its rows: expanded, and leaf (a row without an expand
// control, whatever its children).
//
// The child list holds pointers only: removing a child never deletes it;
// deleteChildren deletes a whole subtree. The tree is changed through the
// list's operations once the items are shown (they keep rows and items in
// step); the item operations below are for building a tree before it is
// shown and for the list itself.
#pragma once

#include "base/ZtBlockPool.h"
#include "base/ZtList.h"
#include "base/ZtStr.h"
#include "base/ZtTreeWalk.h"

#include <X11/X.h>

#include <cstddef>
#include <cstdint>

class ZwHList2;

class ZwHListItem {
public:
    static constexpr int64_t kMagic = 9879876;

    // Items come from the block pool: a tree of 50,000 body maps has
    // 100,000 of them, made at once when a file is opened.
    static void* operator new(size_t size) { return ZtBlockPool::allocate(size); }
    static void operator delete(void* block, size_t size) { ZtBlockPool::release(block, size); }

    // Collapsed, not a leaf, unmarked, no parent, no children.
    ZwHListItem();
    // Clears the flags, the parent and the magic word and frees the child
    // list's nodes; the children themselves are not deleted.
    virtual ~ZwHListItem();
    ZwHListItem(const ZwHListItem&) = delete;
    // Appends one copy of each of the other's children (made by this item's
    // copyChild; the copies' parent pointers are not set), then takes the
    // other's parent pointer and its expanded, leaf and marked flags. The
    // present children stay; the magic word is not copied. Assigning an
    // item to itself changes nothing.
    ZwHListItem& operator=(const ZwHListItem& other);

    // --- What the row shows
    virtual ZtStr label() const = 0;
    // The pixmap before the text and its depth-1 clip mask; both the Motif
    // value for an unspecified pixmap (2) unless overridden.
    virtual Pixmap pixmap() const;
    virtual Pixmap mask() const;
    // A new item that copies child (used by the copy assignment).
    virtual ZwHListItem* copyChild(const ZwHListItem* child) = 0;

    // --- The tree
    ZwHListItem* parent() const { return parent_; }
    ZtList<ZwHListItem*>& children() { return children_; }
    const ZtList<ZwHListItem*>& constChildren() const { return children_; }
    int childCount() const { return children_.count(); }
    // The i-th child, or null past the end.
    ZwHListItem* child(int i) const;
    // The last child, or null; found from the list's end, so that walking
    // to the last of many children stays cheap.
    ZwHListItem* lastChild() const;
    // Sets the child's parent to this item and appends it.
    void addChild(ZwHListItem* child);
    // Sets the child's parent and inserts it before the child at index
    // (0-based); index == childCount() appends. A larger or negative index
    // is a broken invariant.
    void insertChild(ZwHListItem* child, int index);
    // Unlinks every occurrence of child; true when there was one. The
    // child's parent pointer and its subtree stay as they are.
    bool removeChild(ZwHListItem* child);
    // Unlinks every child at once, in one walk; the children keep their
    // parent pointers and subtrees, as with removeChild.
    void removeAllChildren();
    // Unlinks, in one walk, every child for which leaves(child) holds;
    // the others keep their order.
    template <class Leaves>
    void removeChildrenIf(Leaves leaves);
    // The position among the parent's children, -1 when the parent does not
    // list the item (or there is no parent).
    int index() const;
    // The items below this one at any depth, not counting itself.
    int descendantCount() const;
    bool hasDescendant(const ZwHListItem* item) const;
    // Deletes the whole subtree below the item, the last child first (each
    // child's own subtree before the child), and empties the child list.
    void deleteChildren();
    // Depth-first walk over this item and the items below it (ZtWalkTree's
    // steps): enter before an item's children, leave after them. However
    // deep the tree, the path is never on the call stack. The tree must not
    // change during the walk.
    template <class Enter, class Leave>
    bool walkSubtree(Enter enter, Leave leave);
    template <class Enter>
    bool walkSubtree(Enter enter) {
        return walkSubtree(enter, [](ZwHListItem*) {});
    }

    // --- Display states
    bool isExpanded() const { return expanded_; }
    // Stores the flag only: ZwHList2::updateItem refreshes the row.
    void setExpanded(bool expanded) { expanded_ = expanded; }
    // Set by the list's ancestor highlight while the row has the highlight
    // background.
    bool isMarked() const { return marked_; }

    // A leaf row never gets an expand control. Set directly by the code
    // that builds the items.
    bool leaf = false;
    int64_t magic = kMagic;

private:
    friend class ZwHList2;

    ZtList<ZwHListItem*> children_;
    ZwHListItem* parent_ = nullptr;
    bool expanded_ = false;
    bool marked_ = false;
    // Set by the list while it takes many items out of their parents at
    // once (ZwHList2::removeItems).
    bool leaving_ = false;
    // The list's last known row of the item, -1 for none: a hint that the
    // list checks against its row vector before it trusts it.
    int listRow_ = -1;
};

template <class Enter, class Leave>
bool ZwHListItem::walkSubtree(Enter enter, Leave leave) {
    // The cursor is the node of the next child, deleted nodes passed by.
    return ZtWalkTreeWith(
        this, [](ZwHListItem* item) { return item->children_.firstNode(); },
        [](ZtDLListNode*& node) -> ZwHListItem* {
            while (node && node->deleted)
                node = node->next;
            if (!node)
                return nullptr;
            ZwHListItem* child = *static_cast<ZwHListItem**>(node->data);
            node = node->next;
            return child;
        },
        enter, leave);
}

template <class Leaves>
void ZwHListItem::removeChildrenIf(Leaves leaves) {
    ZtDLListCursor cursor(children_);
    for (; !cursor.isDone(); cursor.next())
        if (leaves(*static_cast<ZwHListItem**>(cursor.data())))
            delete static_cast<ZwHListItem**>(cursor.remove());
}

// The invisible root of each list, above the top-level items; it never has
// a row of its own.
class ZwHList2_RootItem : public ZwHListItem {
public:
    ZtStr label() const override;  // "$$ ROOT HLIST ITEM $$"
    ZwHListItem* copyChild(const ZwHListItem*) override { return nullptr; }
};
