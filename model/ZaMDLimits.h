// The bounds the model-file readers put on what a file can make them hold.
// Each lies far above any real model; a file that goes past one is refused
// with an error instead of making the reader allocate or index beyond
// reason. Nothing is ever allocated for a count before the data that fills
// it has been read.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtErrorState.h"
#include "bodymap/ZaMapping.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <type_traits>

// The most entries one list of a model file may hold: the points of a
// VERTICES section, the weights or vectors of one effect, the texture
// coordinates of a GEOMETRY section, the indices of one primitive list.
const int ZaMDMaxListLength = 100000000;

// Body ids of a model file lie between 1 and this (body 0 is the reference
// body every model has); the same bound as the mapping document's.
const int ZaMDMaxBodyId = ZaMaxBodyId;

// Appends deep copies of from's records to to, null slots kept, growing to
// once: appending one by one reallocates the whole array each time.
template <class T>
void ZaMDAppendCopies(ZtDArray<T*>& to, const ZtDArray<T*>& from) {
    const int old = to.count;
    to.setSizeFill(old + from.count, nullptr);
    for (int i = 0; i < from.count; ++i)
        if (from.items[i])
            to.items[old + i] = new T(*from.items[i]);
}

// How much of a list's storage is made ready ahead of the values written
// into it (see ZaMDPrepareStorage).
const size_t ZaMDPreparedBytes = size_t(256) << 10;

// Asks the system to fault in, writable, the pages of the bytes at p, all
// in one call, ahead of the values a list is about to write there: fresh
// storage for a large list would otherwise take one page fault per page as
// it fills, each dear compared with the few values it holds. A hint: where
// the system does not offer it (or for a small range) the pages come one
// by one as before. The contents do not change.
void ZaMDPrepareStorage(void* p, size_t bytes);

// Appends to a ZtArray of records with geometric growth and trims the
// storage to the exact count at the end, so that a list of n entries costs
// O(n) however it arrives. While filling, the array's count is its capacity
// and the slots past the ones appended are raw memory: nothing else may use
// the array until finish() (or the filler's end). Trimming destroys
// nothing, so records whose destructor matters beyond their fields (none of
// the model records) do not belong here.
template <class T>
class ZaMDArrayFiller {
    static_assert(ZtBitwiseMovable<T>::value, "records the array may move");

public:
    // Starts empty: whatever the array held is dropped.
    explicit ZaMDArrayFiller(ZtArray<T>& array) : array_(array) { array_.setSize(0); }
    // Appends after what the array holds.
    struct Append {};
    ZaMDArrayFiller(ZtArray<T>& array, Append)
        : array_(array), next_(array.items + array.count), ready_(next_) {}
    ~ZaMDArrayFiller() { finish(); }
    ZaMDArrayFiller(const ZaMDArrayFiller&) = delete;
    ZaMDArrayFiller& operator=(const ZaMDArrayFiller&) = delete;

    // Room for every entry a text of textBytes bytes can hold when each
    // takes at least bytesPerEntry of them, separator included (up to the
    // list bound), taken at once: the list then never moves while it grows.
    // Pages never written are never touched, and finish() gives back what
    // was not used.
    void reserveFor(size_t textBytes, size_t bytesPerEntry) {
        reserve(textBytes / bytesPerEntry + 1);
    }
    // Room for `more` entries after those appended (up to the list bound),
    // taken at once, as reserveFor.
    void reserve(size_t more) {
        const int used = count();
        const size_t most = static_cast<size_t>(ZaMDMaxListLength - used);
        const size_t room = std::min(most, more);
        // At least twice the storage, so that many short blocks appended
        // to one list one after the other still cost O(n) in all.
        if (room > static_cast<size_t>(array_.count - used)) {
            resize(static_cast<int>(std::max(static_cast<size_t>(used) + room,
                                             std::min(static_cast<size_t>(ZaMDMaxListLength),
                                                      2 * static_cast<size_t>(array_.count)))));
            ready_ = next_;  // the storage may have moved
        }
    }
    // False, with nothing stored, when the list is already at its bound.
    bool append(const T& value) {
        if (next_ >= ready_ && !makeReady())
            return false;
        new (static_cast<void*>(next_++)) T(value);
        return true;
    }
    int count() const { return static_cast<int>(next_ - array_.items); }
    // Forgets the values appended after the first n.
    void truncate(int n) {
        if (n < count())
            next_ = array_.items + n;
    }
    // The array's count becomes the number of values appended.
    void finish() {
        const int used = count();
        if (array_.count != used)
            resize(used);
        ready_ = next_;
    }

private:
    // Reallocates the storage to n slots, the appended values kept.
    void resize(int n) {
        const int used = count();
        array_.reallocStorage(n);
        next_ = array_.items + used;
    }
    // Room for the next value: the storage grows when it is full, and the
    // pages the next values go to are made ready ahead of them. False at
    // the list bound.
    bool makeReady() {
        const int used = count();
        if (used >= ZaMDMaxListLength)
            return false;
        if (used == array_.count)
            resize(std::min(ZaMDMaxListLength, std::max(16, array_.count * 2)));
        const int ahead = static_cast<int>(std::max<size_t>(1, ZaMDPreparedBytes / sizeof(T)));
        ready_ = next_ + std::min(ahead, array_.count - used);
        ZaMDPrepareStorage(next_, static_cast<size_t>(ready_ - next_) * sizeof(T));
        return true;
    }

    ZtArray<T>& array_;
    // The write position and the end of the storage made ready, as
    // pointers: a stored value (an int, say) cannot then be taken for a
    // change of the position, which stays in a register while a list fills.
    T* next_ = nullptr;
    T* ready_ = nullptr;  // the slots below it are in storage made ready
};

// The most copies of one warning text a model file adds while it is read
// (or its model data is built): a file of many thousand cleaned lines would
// otherwise fill the error state, and whoever reads it, with as many copies
// of the same sentence. The first copies still say what kind of cleaning
// happened.
const int ZaMDMaxRepeatedWarnings = 100;

// Counts the warnings added through ZaMDWarning while it lives. Scopes nest:
// the outermost one counts for the whole read, includes and all.
class ZaMDWarningScope {
public:
    ZaMDWarningScope();
    ~ZaMDWarningScope();
    ZaMDWarningScope(const ZaMDWarningScope&) = delete;
    ZaMDWarningScope& operator=(const ZaMDWarningScope&) = delete;

private:
    std::map<std::string, int, std::less<>> counts_;  // times each text was added
    bool outermost_ = false;
};

// Adds the warning to the global error state, unless a scope is open and
// the same text was already added ZaMDMaxRepeatedWarnings times under it.
void ZaMDWarning(const char* format, ...) ZT_PRINTF_FORMAT(1, 2);
