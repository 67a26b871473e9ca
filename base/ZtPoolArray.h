// ZtPoolArray<T>: a short array of plain values whose storage is a block of
// the block pool (ZtBlockPool), for the arrays a large model holds one of
// per element (a polygon's corners). A million polygons then cost no heap
// block each: their corners lie in the pool's chunks next to the elements,
// and a body built again takes the blocks the last one gave back instead of
// heap memory the allocator handed back to the kernel in between.
//
// The fields read like ZtArray's (items, count); the storage holds exactly
// count elements and is never shared. Only for trivially copyable element
// types of an alignment the pool gives (pointers, numbers, plain records);
// the array itself moves bitwise.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtBlockPool.h"

#include <cstring>
#include <new>
#include <type_traits>

template <class T>
class ZtPoolArray {
    static_assert(std::is_trivially_copyable<T>::value,
                  "ZtPoolArray copies its elements bytewise: use ZtArray for this type");
    static_assert(alignof(T) <= ZtBlockPool::kAlignment,
                  "the block pool does not align blocks for this type");

public:
    T* items = nullptr;  // the storage, null when the array is empty
    int count = 0;       // number of elements

    ZtPoolArray() = default;
    ZtPoolArray(const ZtPoolArray& other) { assign(other.items, other.count); }
    ~ZtPoolArray() { freeStorage(); }
    ZtPoolArray& operator=(const ZtPoolArray& other) {
        assign(other.items, other.count);
        return *this;
    }
    ZtPoolArray& operator=(const ZtArray<T>& other) {
        assign(other.items, other.count);
        return *this;
    }

    // count becomes n (0 for a negative n); the first elements are kept,
    // new slots are raw for the caller to write.
    void setSize(int n);
    // The array becomes a copy of the n elements at from, which may lie in
    // this array's own storage.
    void assign(const T* from, int n);
    void append(const T& value);
    // Gives the storage back to the pool; the array is empty.
    void freeStorage();

private:
    static size_t bytesOf(int n) { return static_cast<size_t>(n) * sizeof(T); }
    // Storage for n elements (n > 0); failure is fatal, as in ZtArray.
    static T* allocateStorage(int n);
};

template <class T>
struct ZtBitwiseMovable<ZtPoolArray<T>> : std::true_type {};

// ---------------------------------------------------------------------------
// Implementation

template <class T>
T* ZtPoolArray<T>::allocateStorage(int n) {
    try {
        return static_cast<T*>(ZtBlockPool::allocate(bytesOf(n)));
    } catch (const std::bad_alloc&) {
        ZtArrayAllocFailure(n, static_cast<long long>(bytesOf(n)));
    }
}

template <class T>
void ZtPoolArray<T>::freeStorage() {
    if (items)
        ZtBlockPool::release(items, bytesOf(count));
    items = nullptr;
    count = 0;
}

template <class T>
void ZtPoolArray<T>::setSize(int n) {
    if (n <= 0) {
        freeStorage();
        return;
    }
    if (n == count)
        return;
    T* storage = allocateStorage(n);
    if (count > 0)
        std::memcpy(static_cast<void*>(storage), static_cast<const void*>(items),
                    bytesOf(count < n ? count : n));
    freeStorage();
    items = storage;
    count = n;
}

template <class T>
void ZtPoolArray<T>::assign(const T* from, int n) {
    if (n <= 0) {
        freeStorage();
        return;
    }
    if (from == items && n <= count) {
        setSize(n);
        return;
    }
    if (n == count && (from + n <= items || from >= items + count)) {
        std::memcpy(static_cast<void*>(items), static_cast<const void*>(from), bytesOf(n));
        return;
    }
    T* storage = allocateStorage(n);
    std::memcpy(static_cast<void*>(storage), static_cast<const void*>(from), bytesOf(n));
    freeStorage();
    items = storage;
    count = n;
}

template <class T>
void ZtPoolArray<T>::append(const T& value) {
    const T copy(value);  // value may lie in the storage setSize gives back
    setSize(count + 1);
    items[count - 1] = copy;
}
