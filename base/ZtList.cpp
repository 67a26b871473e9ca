/*
 * Keeps untyped item pointers in a doubly linked list that can be changed while cursors walk it. A
 * cursor pins the node it stands on; removing a pinned node only marks it deleted and counts it
 * out, and it is freed once no cursor holds it, at the list's ends sometimes later. Look-ups
 * therefore skip marked nodes, though links and end pointers may still lead to them. The shared
 * cursor code moves and pins, while the two cursor kinds each free nodes in their own way.
 */
#include "base/ZtList.h"

#include "base/ZtFatal.h"
#include "base/ZtMemoryRefusal.h"

#include <cstdio>
#include <new>
#include <utility>

// ---------------------------------------------------------------------------
// ZtDoubleLinkedList

ZtDoubleLinkedList::~ZtDoubleLinkedList() {
    // Frees marked nodes too and pays no heed to pins, so every cursor has to be gone before its
    // list is.
    ZtDLListNode* n = first_;
    while (n) {
        ZtDLListNode* next = n->next;
        delete n;
        n = next;
    }
    first_ = last_ = nullptr;
}

void* ZtDLListNode::operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return ZtBlockPool::allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

ZtDLListNode* ZtDoubleLinkedList::newNode(void* data) {
    ZtDLListNode* n = new (std::nothrow) ZtDLListNode(data);
    if (!n)
        ZtMemoryRefused(1, static_cast<long long>(sizeof(ZtDLListNode)));
    return n;
}

void ZtDoubleLinkedList::insertBetween(ZtDLListNode* node, ZtDLListNode* before,
                                       ZtDLListNode* after) {
    node->prev = before;
    node->next = after;
    if (before)
        before->next = node;
    else
        first_ = node;
    if (after)
        after->prev = node;
    else
        last_ = node;
    ++count_;
}

ZtDLListNode* ZtDoubleLinkedList::append(void* data) {
    ZtDLListNode* n = newNode(data);
    insertBetween(n, last_, nullptr);
    return n;
}

ZtDLListNode* ZtDoubleLinkedList::prepend(void* data) {
    ZtDLListNode* n = newNode(data);
    insertBetween(n, nullptr, first_);
    return n;
}

// Leaves count_ as it is: whoever removed or marked the node has already counted it out.
void ZtDoubleLinkedList::unlink(ZtDLListNode* node) {
    if (node->prev)
        node->prev->next = node->next;
    else
        first_ = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        last_ = node->prev;
    node->next = node->prev = nullptr;
}

void* ZtDoubleLinkedList::remove(ZtDLListNode* node) {
    if (node->deleted) {
        // Removing twice would count the item out twice.
        ZtFatalTo(stdout, "ZtDoubleLinkedList::remove(): node already removed.\n");
    }
    void* data = node->data;
    --count_;
    // A cursor on the node still needs its links to move on, so a pinned node stays in the chain
    // until unpin() frees it.
    if (node->pins > 0) {
        node->deleted = true;
    } else {
        unlink(node);
        delete node;
    }
    return data;
}

ZtDLListNode* ZtDoubleLinkedList::last() const {
    ZtDLListNode* n = last_;
    while (n && n->deleted)
        n = n->prev;
    return n;
}

// Counts live nodes only: with A, a deleted B and C, index 1 gives C. On a miss, reached gets the
// number of live nodes, here 2.
ZtDLListNode* ZtDoubleLinkedList::nodeAt(int i, int* reached) const {
    int k = 0;
    for (ZtDLListNode* n = first_; n; n = n->next) {
        if (n->deleted)
            continue;
        if (k == i) {
            if (reached)
                *reached = k;
            return n;
        }
        ++k;
    }
    if (reached)
        *reached = k;
    return nullptr;
}

void* ZtDoubleLinkedList::operator[](int i) const {
    ZtDLListNode* n = i >= 0 ? nodeAt(i) : nullptr;
    if (!n) {
        std::printf("ZtDoubleLinkedList::operator [] (int) : element %d not found!\n", i);
        std::fflush(stdout);
        return nullptr;
    }
    return n->data;
}

void* ZtDoubleLinkedList::removeAt(int i) {
    ZtDLListCursor c(*this);
    c.toIndex(i);
    if (!c.node())
        return nullptr;
    // The cursor's own pin means remove() only marks the node; the cursor's destructor then frees
    // it, unless another cursor stands there.
    return c.remove();
}

// A cursor stays tied to its list object while the nodes change hands, so one held across the swap
// would count and unlink in the wrong list.
void ZtDoubleLinkedList::swapNodes(ZtDoubleLinkedList& other) {
    std::swap(first_, other.first_);
    std::swap(last_, other.last_);
    std::swap(count_, other.count_);
}

void ZtDoubleLinkedList::appendAll(const ZtDoubleLinkedList& other) {
    // Counted so that appending a list to itself copies it once.
    int n = other.count();
    ZtDLListReadCursor c(other);
    for (int i = 0; i < n && !c.isDone(); ++i, c.next())
        append(c.data());
}

std::ostream& operator<<(std::ostream& os, const ZtDoubleLinkedList& list) {
    os << "[" << std::endl;
    if (list.isEmpty()) {
        os << "Empty" << std::endl;
    } else {
        for (ZtDLListNode* n = list.firstNode(); n; n = n->next)
            if (!n->deleted)
                os << "   " << n->data << std::endl;
    }
    return os << "]";
}

// ---------------------------------------------------------------------------
// Zt_DLListCursor

void Zt_DLListCursor::deletedNodeFatal() {
    ZtFatalTo(stdout, "Zt_DLListCursor::data(): retrieving data from deleted node.\n");
}

void* Zt_DLListCursor::data() const {
    if (!node_)
        return nullptr;
    if (node_->deleted)
        deletedNodeFatal();
    return node_->data;
}

void Zt_DLListCursor::unpin(ZtDLListNode* node) {
    if (--node->pins == 0 && node->deleted)
        freeNode(node);
}

void Zt_DLListCursor::leave() {
    ZtDLListNode* old = node_;
    node_ = nullptr;
    if (old)
        unpin(old);
}

void Zt_DLListCursor::standOn(ZtDLListNode* n) {
    // Deleted nodes passed on the way are pinned and unpinned, which frees
    // those that no other cursor holds.
    while (n && n->deleted) {
        pin(n);
        ZtDLListNode* next = n->next;
        unpin(n);
        n = next;
    }
    node_ = n;
    if (n) {
        pin(n);
        done_ = false;
    } else {
        done_ = true;
    }
}

// For a cursor that holds no node yet, since standOn() drops no earlier pin; toFirst() leaves the
// old node first.
void Zt_DLListCursor::start() { standOn(list()->first_); }

void Zt_DLListCursor::next() {
    // Taken before leave(), which may free the node. From no node the walk begins again at the
    // front, even after the end was reached.
    ZtDLListNode* from = node_ ? node_->next : list()->first_;
    leave();
    standOn(from);
}

ZtDLListNode* Zt_DLListCursor::previousNode() const {
    ZtDLListNode* n = done_ || !node_ ? list()->last_ : node_->prev;
    while (n && n->deleted)
        n = n->prev;
    return n;
}

void Zt_DLListCursor::previous() {
    // With no live node before it the cursor stays where it is, still pinned; from past the end it
    // steps to the last live node.
    ZtDLListNode* n = previousNode();
    if (!n)
        return;
    pin(n);
    leave();
    node_ = n;
    done_ = false;
}

void Zt_DLListCursor::toFirst() {
    leave();
    standOn(list()->first_);
}

void Zt_DLListCursor::toLast() {
    leave();
    ZtDLListNode* n = list()->last();
    node_ = n;
    done_ = n == nullptr;
    if (n)
        pin(n);
}

void Zt_DLListCursor::toIndex(int i) {
    leave();
    ZtDLListNode* n = i >= 0 ? list()->nodeAt(i) : nullptr;
    node_ = n;
    done_ = n == nullptr;
    if (n)
        pin(n);
}

// A cursor on no node gets the live count. One on a deleted node gets the index of the live node
// after it: on a deleted B between A and C it is 1, the same as C's.
int Zt_DLListCursor::index() const {
    int k = 0;
    for (ZtDLListNode* n = list()->first_; n && n != node_; n = n->next)
        if (!n->deleted)
            ++k;
    return k;
}

void Zt_DLListCursor::swapData(Zt_DLListCursor& a, Zt_DLListCursor& b) {
    if (a.index() == b.index())
        return;
    if (!a.node_ || !b.node_)
        return;
    if (a.node_->deleted || b.node_->deleted)
        deletedNodeFatal();
    void* d = a.node_->data;
    a.node_->data = b.node_->data;
    b.node_->data = d;
}

// ---------------------------------------------------------------------------
// ZtDLListReadCursor

ZtDLListReadCursor::ZtDLListReadCursor(const ZtDoubleLinkedList& list) : list_(&list) {
    start();
}

ZtDLListReadCursor::ZtDLListReadCursor(const ZtDoubleLinkedList& list, AtEnd) : list_(&list) {
    done_ = true;
}

// Done here and not in the base, whose destructor could no longer reach this class's freeNode().
ZtDLListReadCursor::~ZtDLListReadCursor() { leave(); }

void ZtDLListReadCursor::freeNode(ZtDLListNode* node) {
    // A read-only cursor may relink inner nodes but leaves the list's own
    // end pointers alone; a deleted end node waits for the list's destructor.
    if (node == list_->first_ || node == list_->last_)
        return;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    delete node;
}

// ---------------------------------------------------------------------------
// ZtDLListCursor

ZtDLListCursor::ZtDLListCursor(ZtDoubleLinkedList& list) : list_(&list) { start(); }

ZtDLListCursor::~ZtDLListCursor() { leave(); }

void ZtDLListCursor::freeNode(ZtDLListNode* node) {
    list_->unlink(node);
    delete node;
}

void* ZtDLListCursor::remove() {
    if (!node_)
        return nullptr;
    if (node_->deleted)
        deletedNodeFatal();
    // The cursor's own pin keeps the node, so next() and previous() still work from it, while
    // data() or a second remove() ends in deletedNodeFatal().
    node_->deleted = true;
    --list_->count_;
    return node_->data;
}

ZtDLListNode* ZtDLListCursor::insertBefore(void* data) {
    // From no node, as after the end, the item goes to the back; insertAfter() puts it at the
    // front instead.
    if (!node_)
        return list_->append(data);
    if (node_ == list_->first_)
        return list_->prepend(data);
    ZtDLListNode* n = list_->newNode(data);
    list_->insertBetween(n, node_->prev, node_);
    return n;
}

ZtDLListNode* ZtDLListCursor::insertAfter(void* data) {
    if (!node_)
        return list_->prepend(data);
    if (node_ == list_->last_)
        return list_->append(data);
    ZtDLListNode* n = list_->newNode(data);
    // The following node may be one marked deleted; the new node is linked in before it all the
    // same.
    list_->insertBetween(n, node_, node_->next);
    return n;
}

void ZtDLListCursor::setData(void* data) {
    if (node_)
        node_->data = data;
}
