// ZtArray<T> and ZtDArray<T>: the growable arrays of the whole system. The
// storage holds exactly `count` elements and lives in malloc/realloc/free
// memory, so elements move bitwise when it grows; a failed allocation is fatal
// (or, within refusable work, a read or a command that is refused then,
// std::bad_alloc, the array left as it was).
// The arrays never own what pointer elements point to.
#pragma once

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

class ZtStr;
template <class T> class ZtArray;
template <class T> class ZtDArray;

// ---------------------------------------------------------------------------
// ZtBitwiseMovable<T>: may a T be moved by copying its bytes to a new address
// (realloc), the old bytes then being forgotten without a destructor call?
//
// Trivially copyable types (numbers, pointers, plain records) are detected.
// Other types opt in, at global scope after their definition:
//     ZT_BITWISE_MOVABLE(ZaVar);
//     template <class U> struct ZtBitwiseMovable<ZtWrapperPtr<U>> : std::true_type {};
// Opt in only a type that holds no pointer into itself and whose address no
// other object remembers: ZtStr (two plain words), the arrays below, records
// made of such fields. std::string (its short text lives inside the object),
// std::map, std::set and std::list (nodes point back at the header), and any
// class that registers `this` somewhere must never be stored in a ZtArray:
// storing one is a compile-time error.
template <class T> struct ZtBitwiseMovable : std::is_trivially_copyable<T> {};

#define ZT_BITWISE_MOVABLE(...) \
    template <> struct ZtBitwiseMovable<__VA_ARGS__> : std::true_type {}

ZT_BITWISE_MOVABLE(ZtStr);
template <class T> struct ZtBitwiseMovable<ZtArray<T>> : std::true_type {};
template <class T> struct ZtBitwiseMovable<ZtDArray<T>> : std::true_type {};

// The allocator refused the storage: within refusable work (a read that
// refuses its file, a command that ends with nothing changed),
// std::bad_alloc; else the "Unable to allocate memory!" report on standard
// error and an abort (ZtMemoryRefused).
[[noreturn]] void ZtArrayAllocFailure(long long count, long long bytes);

// From this size on, the storage of an array asks for huge pages: a large
// array is then faulted in a few hundred times instead of tens of thousands
// (a page fault costs tens of microseconds on a virtual machine).
const size_t ZtArrayHugePageBytes = size_t(2) << 20;
// Advises the kernel to back the whole huge pages inside the bytes at p
// with huge pages (a hint: without them all still works).
void ZtArrayAdviseHugePages(void* p, size_t bytes);

// ---------------------------------------------------------------------------
template <class T>
class ZtArray {
public:
    T* items = nullptr;  // the storage, null when the array is empty
    int count = 0;       // number of elements

    ZtArray() = default;
    ZtArray(const ZtArray& other) { copyConstructFrom(other); }
    virtual ~ZtArray() { freeStorage(); }
    ZtArray& operator=(const ZtArray& other);

    // Sets count and reallocates the storage to n elements; constructs and
    // destroys nothing.
    void reallocStorage(int n);
    // Destroys the elements past n; new slots past the old count are raw
    // memory that the caller fills (by copy-constructing into them).
    void setSize(int n);
    // setSize, then each new slot default-constructed.
    void resize(int n);
    // setSize, then value copied into each new slot.
    void setSizeFill(int n, const T& value);
    // Destroys every element, frees the storage, empties the array.
    void freeStorage();
    // Exchanges the storage of the two arrays, allocating nothing.
    void swapStorage(ZtArray& other) {
        std::swap(items, other.items);
        std::swap(count, other.count);
    }

    // Quicksort of first..last; direction 0 ascending, 1 descending by
    // compare (negative: before). Equal elements keep no particular order.
    void sort(int (*compare)(const T*, const T*), int direction, int first, int last);
    // The same sort by the elements' own < (direction 0) or > (direction 1),
    // repeating every swap on the parallel int array (for string arrays).
    void sortWithIndices(ZtArray<int>& indices, int direction, int first, int last);
    // Removes each element equal to the one before it (for string arrays).
    void unique();

    // For arrays of pointers: drop the nulls at the end.
    void trimTrailingNulls();
    // For arrays of pointers: delete every non-null element, then empty.
    void deleteAll();

protected:
    // True when p points at one of our own elements (which a reallocation
    // would move away from under the caller).
    bool holds(const T* p) const { return count > 0 && p >= items && p < items + count; }

private:
    void swapItems(int a, int b);
    void copyConstructFrom(const ZtArray& other);
    template <class Before, class OnSwap>
    void quicksort(int first, int last, Before before, OnSwap onSwap);
};

template <class T>
class ZtDArray : public ZtArray<T> {
public:
    ZtDArray() = default;
    ZtDArray(const ZtArray<T>& other) : ZtArray<T>(other) {}
    ZtDArray(const ZtDArray& other) : ZtArray<T>(other) {}
    ~ZtDArray() override = default;
    ZtDArray& operator=(const ZtArray<T>& other) {
        ZtArray<T>::operator=(other);
        return *this;
    }
    ZtDArray& operator=(const ZtDArray& other) {
        ZtArray<T>::operator=(other);
        return *this;
    }

    void append(const T& value);
    // Inserts n copies of value before index.
    void insert(int index, int n, const T& value);
};

// ---------------------------------------------------------------------------
// Implementation

template <class T>
void ZtArray<T>::reallocStorage(int n) {
    static_assert(ZtBitwiseMovable<T>::value,
                  "ZtArray moves its elements with realloc: this element type does not "
                  "survive a bitwise move (mark a safe type with ZT_BITWISE_MOVABLE)");
    if (n <= 0) {
        std::free(static_cast<void*>(items));
        items = nullptr;
        count = 0;
        return;
    }
    size_t bytes = static_cast<size_t>(n) * sizeof(T);
    const size_t oldBytes = static_cast<size_t>(count) * sizeof(T);
    void* p = items ? std::realloc(static_cast<void*>(items), bytes) : std::malloc(bytes);
    if (!p && bytes < oldBytes) {
        // A smaller block refused keeps the larger one: shrinking never fails
        // (a destructor trims an array as a refused read unwinds).
        count = n;
        return;
    }
    if (!p) ZtArrayAllocFailure(n, static_cast<long long>(bytes));
    // Once for new storage and once for each huge page an array growing in
    // place reaches, not for every element appended.
    if (bytes >= ZtArrayHugePageBytes &&
        (p != items || bytes / ZtArrayHugePageBytes != oldBytes / ZtArrayHugePageBytes))
        ZtArrayAdviseHugePages(p, bytes);
    items = static_cast<T*>(p);
    count = n;
}

template <class T>
void ZtArray<T>::freeStorage() {
    if (!items) {
        count = 0;
        return;
    }
    if constexpr (!std::is_trivially_destructible<T>::value) {
        for (int i = 0; i < count; ++i) items[i].~T();
    }
    std::free(static_cast<void*>(items));
    items = nullptr;
    count = 0;
}

template <class T>
void ZtArray<T>::setSize(int n) {
    if (n < 0) n = 0;
    if (n == count) return;
    if (n == 0) {
        freeStorage();
        return;
    }
    if (n < count) {
        if constexpr (!std::is_trivially_destructible<T>::value) {
            for (int i = n; i < count; ++i) items[i].~T();
        }
    }
    reallocStorage(n);
}

template <class T>
void ZtArray<T>::resize(int n) {
    int old = count;
    setSize(n);
    for (int i = old; i < count; ++i) new (static_cast<void*>(items + i)) T();
}

template <class T>
void ZtArray<T>::setSizeFill(int n, const T& value) {
    if (holds(&value)) {
        T copy(value);
        setSizeFill(n, copy);
        return;
    }
    int old = count;
    setSize(n);
    for (int i = old; i < count; ++i) new (static_cast<void*>(items + i)) T(value);
}

template <class T>
void ZtArray<T>::copyConstructFrom(const ZtArray& other) {
    setSize(other.count);
    for (int i = 0; i < count; ++i) new (static_cast<void*>(items + i)) T(other.items[i]);
}

template <class T>
ZtArray<T>& ZtArray<T>::operator=(const ZtArray& other) {
    if (this == &other) return *this;
    if (other.count <= count) {
        setSize(other.count);
        for (int i = 0; i < count; ++i) items[i] = other.items[i];
    } else {
        setSize(0);
        copyConstructFrom(other);
    }
    return *this;
}

template <class T>
void ZtArray<T>::swapItems(int a, int b) {
    if (a == b) return;
    alignas(T) unsigned char tmp[sizeof(T)];
    std::memcpy(tmp, static_cast<void*>(items + a), sizeof(T));
    std::memcpy(static_cast<void*>(items + a), static_cast<void*>(items + b), sizeof(T));
    std::memcpy(static_cast<void*>(items + b), tmp, sizeof(T));
}

template <class T>
template <class Before, class OnSwap>
void ZtArray<T>::quicksort(int first, int last, Before before, OnSwap onSwap) {
    auto swapBoth = [&](int a, int b) {
        swapItems(a, b);
        onSwap(a, b);
    };
    if (last >= count) last = count - 1;
    while (last >= 0 && first < count && first < last) {
        swapBoth((first + last) / 2, first);
        int m = first;
        for (int i = first + 1; i <= last; ++i)
            if (before(items[i], items[first])) swapBoth(++m, i);
        swapBoth(first, m);
        quicksort(first, m - 1, before, onSwap);
        first = m + 1;
    }
}

template <class T>
void ZtArray<T>::sort(int (*compare)(const T*, const T*), int direction, int first, int last) {
    quicksort(
        first, last,
        [&](const T& a, const T& pivot) {
            int c = compare(&a, &pivot);
            return direction == 0 ? c < 0 : c > 0;
        },
        [](int, int) {});
}

template <class T>
void ZtArray<T>::sortWithIndices(ZtArray<int>& indices, int direction, int first, int last) {
    quicksort(
        first, last,
        [&](const T& a, const T& pivot) { return direction == 0 ? a < pivot : a > pivot; },
        [&](int a, int b) {
            if (a == b || a >= indices.count || b >= indices.count) return;
            int t = indices.items[a];
            indices.items[a] = indices.items[b];
            indices.items[b] = t;
        });
}

template <class T>
void ZtArray<T>::unique() {
    if (count == 0) return;
    int kept = 0;
    for (int i = 1; i < count; ++i)
        if (items[i] != items[kept]) {
            ++kept;
            if (kept != i) items[kept] = items[i];
        }
    resize(kept + 1);
}

template <class T>
void ZtArray<T>::trimTrailingNulls() {
    int n = count;
    while (n > 0 && items[n - 1] == nullptr) --n;
    setSize(n);
}

template <class T>
void ZtArray<T>::deleteAll() {
    for (int i = 0; i < count; ++i)
        if (items[i]) delete items[i];
    setSize(0);
}

template <class T>
void ZtDArray<T>::append(const T& value) {
    if (this->holds(&value)) {
        T copy(value);
        append(copy);
        return;
    }
    this->reallocStorage(this->count + 1);
    new (static_cast<void*>(this->items + this->count - 1)) T(value);
}

template <class T>
void ZtDArray<T>::insert(int index, int n, const T& value) {
    if (n <= 0) return;
    if (this->holds(&value)) {
        T copy(value);
        insert(index, n, copy);
        return;
    }
    int old = this->count;
    if (index < 0) index = 0;
    if (index > old) index = old;
    this->reallocStorage(old + n);
    T* items = this->items;
    std::memmove(static_cast<void*>(items + index + n), static_cast<void*>(items + index),
                 static_cast<size_t>(old - index) * sizeof(T));
    for (int i = index; i < index + n; ++i) new (static_cast<void*>(items + i)) T(value);
}
