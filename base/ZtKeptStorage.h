// ZtKeptStorage: the storage of large arrays kept for the next array of
// about its size instead of going back to the allocator. A large body's
// render arrays are made again whenever the body is built or its materials
// change; the C library gives large freed blocks back to the kernel
// (unmapped, or trimmed off the top of the heap), and fresh memory is then
// faulted in page by page, at tens of microseconds a page on a virtual
// machine. A kept block stays faulted in.
//
// Only blocks of kMinBytes and more are kept, at most kMaxBlocks of them
// and kMaxBytes in all (the smallest go first when a larger one comes); a
// kept block serves an array that needs at least half of it. The blocks
// are ordinary heap blocks (a ZtArray may grow or free storage it got from
// here). Per thread; a thread's blocks are freed when it ends.
#pragma once

#include "base/ZtArray.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

class ZtKeptStorage {
public:
    static constexpr size_t kMinBytes = size_t(1) << 20;
    static constexpr int kMaxBlocks = 16;
    static constexpr size_t kMaxBytes = size_t(256) << 20;

    // The array's storage is kept (when large) or freed; the array is
    // empty. Elements are not destroyed: for trivially destructible types.
    template <class T>
    static void release(ZtArray<T>& a);
    // The array (its storage released first) gets n raw slots, in a kept
    // block when one fits.
    template <class T>
    static void setSize(ZtArray<T>& a, int n);
    // The array grows to n slots (n at least its count), its elements kept
    // and the new slots raw; in a kept block when one fits, its old
    // storage then kept or freed.
    template <class T>
    static void grow(ZtArray<T>& a, int n);

    // A kept heap block of at least `bytes` (and at most twice as large),
    // no longer kept; null when none fits.
    static void* take(size_t bytes);
    // Keeps a heap block (malloc's) or frees it.
    static void give(void* block);
    // Bytes of the blocks kept by this thread.
    static size_t keptBytes();
    // Frees every kept block of this thread.
    static void freeAll();
};

template <class T>
void ZtKeptStorage::release(ZtArray<T>& a) {
    static_assert(std::is_trivially_destructible<T>::value,
                  "kept storage is released without destroying its elements");
    if (a.items)
        give(static_cast<void*>(a.items));
    a.items = nullptr;
    a.count = 0;
}

template <class T>
void ZtKeptStorage::setSize(ZtArray<T>& a, int n) {
    release(a);
    if (n <= 0)
        return;
    if (void* block = take(static_cast<size_t>(n) * sizeof(T))) {
        a.items = static_cast<T*>(block);
        a.count = n;
        return;
    }
    a.setSize(n);
}

template <class T>
void ZtKeptStorage::grow(ZtArray<T>& a, int n) {
    static_assert(std::is_trivially_copyable<T>::value,
                  "kept storage takes over elements bytewise");
    if (n <= a.count)
        return;
    void* block = take(static_cast<size_t>(n) * sizeof(T));
    if (!block) {
        a.setSize(n);
        return;
    }
    if (a.count > 0)
        std::memcpy(block, static_cast<const void*>(a.items),
                    static_cast<size_t>(a.count) * sizeof(T));
    release(a);
    a.items = static_cast<T*>(block);
    a.count = n;
}
