// The list a body keeps of the elements of one kind attached to it: pointers
// into the model's elements, never owned. Elements occupy places 0 to
// count() - 1 in the order they were added; removing one moves the last
// element into its place. Storage grows geometrically (by at least the
// list's step), so attaching n elements one at a time costs O(n); compact()
// gives the spare room back once a model is built.
#pragma once

#include "base/ZtArray.h"

#include <cstdlib>
#include <vector>

template <class T>
class ZaElementList {
public:
    explicit ZaElementList(int step) : step_(step) {}
    ~ZaElementList() { std::free(slots_); }
    ZaElementList(const ZaElementList&) = delete;
    ZaElementList& operator=(const ZaElementList&) = delete;

    int count() const { return used_; }
    bool isEmpty() const { return used_ == 0; }
    // Room allocated, in elements.
    int capacity() const { return capacity_; }
    T* operator[](int i) const { return slots_[i]; }
    T* const* begin() const { return slots_; }
    T* const* end() const { return slots_ + used_; }
    // The place of the first slot holding the element, or -1.
    int indexOf(const T* element) const {
        for (int i = 0; i < used_; ++i)
            if (slots_[i] == element)
                return i;
        return -1;
    }

    void add(T* element) {
        reserve(used_ + 1);
        slots_[used_++] = element;
    }
    void append(const std::vector<T*>& elements) {
        reserve(used_ + static_cast<int>(elements.size()));
        for (T* e : elements)
            slots_[used_++] = e;
    }
    // The list becomes exactly the sequence, without spare room.
    void set(const std::vector<T*>& elements) {
        used_ = 0;
        resizeStorage(static_cast<int>(elements.size()));
        append(elements);
    }
    // Empty; the storage stays for reuse.
    void clear() { used_ = 0; }
    // The last element moves into place i (0 <= i < count()).
    void removeAt(int i) {
        slots_[i] = slots_[used_ - 1];
        slots_[--used_] = nullptr;
    }
    // Removes the first slot holding the element; false when none does.
    bool remove(const T* element) {
        int i = indexOf(element);
        if (i < 0)
            return false;
        removeAt(i);
        return true;
    }
    // Removes every element for which gone(element) is true; the others
    // keep their order. The number removed.
    template <class Pred>
    int removeIf(Pred gone) {
        int kept = 0;
        for (int i = 0; i < used_; ++i)
            if (!gone(slots_[i]))
                slots_[kept++] = slots_[i];
        int removed = used_ - kept;
        for (int i = kept; i < used_; ++i)
            slots_[i] = nullptr;
        used_ = kept;
        return removed;
    }
    // The storage shrinks to the used count.
    void compact() { resizeStorage(used_); }

private:
    void reserve(int n) {
        if (n <= capacity_)
            return;
        int grown = capacity_ + step_;
        if (grown < 2 * capacity_)
            grown = 2 * capacity_;
        if (grown < n)
            grown = n + step_ - 1 - (n - 1) % step_;   // a whole number of steps
        resizeStorage(grown);
    }
    void resizeStorage(int n) {
        if (n == capacity_)
            return;
        if (n == 0) {
            std::free(slots_);
            slots_ = nullptr;
            capacity_ = 0;
            return;
        }
        size_t bytes = static_cast<size_t>(n) * sizeof(T*);
        void* p = std::realloc(static_cast<void*>(slots_), bytes);
        if (!p)
            ZtArrayAllocFailure(n, static_cast<long long>(bytes));
        slots_ = static_cast<T**>(p);
        for (int i = capacity_; i < n; ++i)
            slots_[i] = nullptr;
        capacity_ = n;
    }

    T** slots_ = nullptr;
    int used_ = 0;
    int capacity_ = 0;
    int step_;
};
