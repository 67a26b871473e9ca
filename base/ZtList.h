// The system's doubly linked list of item pointers, its typed face ZtList<T>,
// and the cursors that walk it. Lists never own what their items point to.
//
// A node that a cursor stands on ("pins") is only marked deleted when its
// item is removed; it stays in the chain until the last cursor leaves it.
// Walking code therefore never sees a node freed under its feet, and loops
// may remove the item they are visiting.
#pragma once

#include "base/ZtBlockPool.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <ostream>

struct ZtDLListNode {
    void* data = nullptr;
    bool deleted = false;        // removed while pinned; unlinked when unpinned
    int32_t pins = 0;            // cursors standing on the node
    ZtDLListNode* next = nullptr;
    ZtDLListNode* prev = nullptr;

    explicit ZtDLListNode(void* d) : data(d) {}

    // Nodes come from the block pool: a list of many items (a tree of
    // 100,000 rows) would otherwise take a heap block, and fresh pages
    // touched one at a time, for each.
    static void* operator new(size_t size) { return ZtBlockPool::allocate(size); }
    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block, size_t size) { ZtBlockPool::release(block, size); }
};

class ZtDoubleLinkedList {
public:
    ZtDoubleLinkedList() = default;
    ZtDoubleLinkedList(const ZtDoubleLinkedList&) = delete;
    ZtDoubleLinkedList& operator=(const ZtDoubleLinkedList&) = delete;
    virtual ~ZtDoubleLinkedList();

    ZtDLListNode* append(void* data);
    ZtDLListNode* prepend(void* data);
    // Returns the node's data; a pinned node is only marked deleted.
    void* remove(ZtDLListNode* node);
    // The last live node, or null.
    ZtDLListNode* last() const;
    // The node of the i-th live item, or null past the end; *reached gets
    // the live index reached.
    ZtDLListNode* nodeAt(int i, int* reached = nullptr) const;
    void* operator[](int i) const;
    void* removeAt(int i);
    void appendAll(const ZtDoubleLinkedList& other);

    int count() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    // Exchanges the chains of the two lists, allocating nothing; no cursor
    // may stand on either.
    void swapNodes(ZtDoubleLinkedList& other);
    // The ends of the chain itself, deleted nodes included.
    ZtDLListNode* firstNode() const { return first_; }
    ZtDLListNode* lastNode() const { return last_; }

private:
    friend class Zt_DLListCursor;
    friend class ZtDLListReadCursor;
    friend class ZtDLListCursor;

    ZtDLListNode* newNode(void* data);
    // Takes the node out of the chain, moving the ends when needed.
    void unlink(ZtDLListNode* node);
    void insertBetween(ZtDLListNode* node, ZtDLListNode* before, ZtDLListNode* after);

    ZtDLListNode* first_ = nullptr;
    ZtDLListNode* last_ = nullptr;
    int32_t count_ = 0;          // live nodes only
};

std::ostream& operator<<(std::ostream& os, const ZtDoubleLinkedList& list);

// ---------------------------------------------------------------------------
// Cursors

class Zt_DLListCursor {
public:
    Zt_DLListCursor(const Zt_DLListCursor&) = delete;
    Zt_DLListCursor& operator=(const Zt_DLListCursor&) = delete;
    virtual ~Zt_DLListCursor() = default;

    virtual const ZtDoubleLinkedList* list() const = 0;

    // The current item; reading a deleted node is fatal.
    void* data() const;
    ZtDLListNode* node() const { return node_; }
    bool isDone() const { return done_; }

    void next();
    ZtDLListNode* previousNode() const;
    void previous();
    void toFirst();
    void toLast();
    void toIndex(int i);
    // Position of the current node among the live nodes (the count when done).
    int index() const;

    static void swapData(Zt_DLListCursor& a, Zt_DLListCursor& b);

protected:
    Zt_DLListCursor() = default;
    // Stands on the first live node, or is done on an empty list.
    void start();
    // Unpins the current node (which may free it) and stands on nothing.
    void leave();
    void standOn(ZtDLListNode* node);

    void pin(ZtDLListNode* node) { ++node->pins; }
    void unpin(ZtDLListNode* node);
    virtual void freeNode(ZtDLListNode* node) = 0;

    ZtDLListNode* node_ = nullptr;   // pinned while the cursor stands on it
    bool done_ = false;              // moved past the end, or the list was empty

    [[noreturn]] static void deletedNodeFatal();
};

class ZtDLListReadCursor : public Zt_DLListCursor {
public:
    explicit ZtDLListReadCursor(const ZtDoubleLinkedList& list);
    // A cursor that stands past the end (the end of a foreach range).
    struct AtEnd {};
    ZtDLListReadCursor(const ZtDoubleLinkedList& list, AtEnd);
    ~ZtDLListReadCursor() override;

    const ZtDoubleLinkedList* list() const override { return list_; }

protected:
    void freeNode(ZtDLListNode* node) override;

private:
    const ZtDoubleLinkedList* list_;
};

class ZtDLListCursor : public Zt_DLListCursor {
public:
    explicit ZtDLListCursor(ZtDoubleLinkedList& list);
    ~ZtDLListCursor() override;

    const ZtDoubleLinkedList* list() const override { return list_; }

    // Marks the current node deleted and returns its data; the node is
    // freed when the cursor leaves it.
    void* remove();
    ZtDLListNode* insertBefore(void* data);
    ZtDLListNode* insertAfter(void* data);
    void setData(void* data);

protected:
    void freeNode(ZtDLListNode* node) override;

private:
    ZtDoubleLinkedList* list_;
};

// The foreach walk: each step takes the current item and advances before
// the loop body runs, so the body may remove the item it got.
//     for (void* item : ZtDLListReadRange(list)) ...
class ZtDLListReadRange {
public:
    explicit ZtDLListReadRange(const ZtDoubleLinkedList& list)
        : end_(list, ZtDLListReadCursor::AtEnd()), current_(list) {}
    ZtDLListReadRange(const ZtDLListReadRange&) = delete;
    ZtDLListReadRange& operator=(const ZtDLListReadRange&) = delete;

    class iterator {
    public:
        explicit iterator(ZtDLListReadCursor* c) : c_(c) {}
        // An item removed by the body while the cursor stood on it is
        // skipped (and freed) here rather than read.
        bool operator!=(const iterator&) const {
            if (c_->node() && c_->node()->deleted)
                c_->next();
            return !c_->isDone();
        }
        // Reading the item is the step: the cursor moves on at once.
        void* operator*() {
            void* d = c_->data();
            c_->next();
            return d;
        }
        iterator& operator++() { return *this; }

    private:
        ZtDLListReadCursor* c_;
    };

    iterator begin() { return iterator(&current_); }
    iterator end() { return iterator(&end_); }

private:
    // Destroyed in reverse order: the current cursor, then the end cursor.
    ZtDLListReadCursor end_;
    ZtDLListReadCursor current_;
};

// ---------------------------------------------------------------------------
// ZtList<T>: each element is a heap copy of a T owned by the list (when T is
// a pointer, the list owns the copy of the pointer, not what it points to).

template <class T>
class ZtListReadRange;

template <class T>
class ZtList : public ZtDoubleLinkedList {
public:
    ZtList() = default;
    ZtList(const ZtList& other) : ZtDoubleLinkedList() { appendList(other); }
    ZtList& operator=(const ZtList& other) {
        if (this != &other) {
            clear();
            appendList(other);
        }
        return *this;
    }
    ~ZtList() override { clear(); }

    ZtList& append(const T& value) {
        ZtDoubleLinkedList::append(new T(value));
        return *this;
    }
    ZtList& appendList(const ZtList& other);
    // Removes every element, last first, destroying the copies.
    void clear() {
        while (count() > 0)
            delete static_cast<T*>(remove(last()));
    }

    // The i-th live element, or null (with the base class's message).
    T* operator[](int i) const { return static_cast<T*>(ZtDoubleLinkedList::operator[](i)); }
    T* lastItem() const {
        ZtDLListNode* n = last();
        return n ? static_cast<T*>(n->data) : nullptr;
    }

    //     for (T& item : list.items()) ...
    ZtListReadRange<T> items() const { return ZtListReadRange<T>(*this); }
};

template <class T>
class ZtListReadRange {
public:
    explicit ZtListReadRange(const ZtList<T>& list) : range_(list) {}

    class iterator {
    public:
        explicit iterator(ZtDLListReadRange::iterator it) : it_(it) {}
        bool operator!=(const iterator& o) const { return it_ != o.it_; }
        T& operator*() { return *static_cast<T*>(*it_); }
        iterator& operator++() { return *this; }

    private:
        ZtDLListReadRange::iterator it_;
    };

    iterator begin() { return iterator(range_.begin()); }
    iterator end() { return iterator(range_.end()); }

private:
    ZtDLListReadRange range_;
};

template <class T>
ZtList<T>& ZtList<T>::appendList(const ZtList& other) {
    // Counted walk so that appending a list to itself copies it once.
    int n = other.count();
    ZtDLListReadCursor c(other);
    for (int i = 0; i < n && !c.isDone(); ++i, c.next())
        append(*static_cast<T*>(c.data()));
    return *this;
}
