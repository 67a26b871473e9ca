// ZtNameIndex: the first item of each name, in the order the items were
// added, found by name in constant time, for the steps that look a name up
// once per record (the materials, vertex sets and slider groups a model's
// records name) instead of searching a list each time. Names compare as
// ZtStr's == compares them: byte for byte up to the first zero byte, letter
// case counting, and the null name a key of its own, apart from every text
// (the empty one too). The index keeps pointers to the names' characters,
// so a name must stay as it is while the index is used.
//
// The names sit in one flat table (open addressing, each slot holding the
// name's hash, its characters and its item): a look-up touches the slot
// and the name it compares, and the index is one block to make and to
// give back, which keeps a model of many names as quick per name as a
// small one.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtStr.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The hash of a zero-terminated name, as ZtNameIndex keys it.
uint64_t ZtNameHash(const char* chars);

template <class T>
class ZtNameIndex {
public:
    ZtNameIndex() = default;
    // Every item of the array under its `name` member, in array order;
    // null entries are skipped.
    explicit ZtNameIndex(const ZtArray<T*>& items) {
        reserve(items.count);
        for (int i = 0; i < items.count; ++i)
            if (items.items[i])
                add(items.items[i]->name, items.items[i]);
    }

    // The item stands for its name unless an item added before has that
    // name. A null item is not added. True when the item stands for the
    // name.
    bool add(const ZtStr& name, T* item) {
        return add(name, item, [](const T*, const T*) { return false; });
    }
    // The item stands for its name unless one added before has that name
    // and prefer(item, that one) is false.
    template <class Prefer>
    bool add(const ZtStr& name, T* item, Prefer prefer) {
        if (!item)
            return false;
        if (name.isNull()) {
            if (firstUnnamed_ && !prefer(item, firstUnnamed_))
                return false;
            firstUnnamed_ = item;
            return true;
        }
        if (2 * (count_ + 1) > slots_.size())
            reserve(count_ + 1 > count_ * 2 ? count_ + 1 : count_ * 2);
        const char* chars = name.chars();
        const uint64_t hash = ZtNameHash(chars);
        Slot& slot = slots_[indexOf(chars, hash)];
        if (!slot.item)
            ++count_;
        else if (!prefer(item, slot.item))
            return false;
        slot = Slot{hash, chars, item};
        return true;
    }
    // The item standing for the name; null when none has it.
    T* find(const ZtStr& name) const { return name.isNull() ? firstUnnamed_ : find(name.chars()); }
    // The same for a name given as a text (not the null name).
    T* find(const char* chars) const {
        if (slots_.empty())
            return nullptr;
        return slots_[indexOf(chars, ZtNameHash(chars))].item;
    }
    // Room for n names without growing.
    void reserve(size_t n) {
        size_t size = 16;
        while (size < 2 * n)
            size *= 2;
        if (size <= slots_.size())
            return;
        std::vector<Slot> old(size);
        old.swap(slots_);
        for (const Slot& s : old)
            if (s.item)
                slots_[indexOf(s.chars, s.hash)] = s;
    }

private:
    struct Slot {
        uint64_t hash = 0;
        const char* chars = nullptr;
        T* item = nullptr;  // null: the slot is free
    };

    // The slot holding the name, or the free slot where it would go; at
    // least half the slots are free, so a search ends within a few.
    size_t indexOf(const char* chars, uint64_t hash) const {
        const size_t mask = slots_.size() - 1;
        for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (!s.item || (s.hash == hash && std::strcmp(s.chars, chars) == 0))
                return i;
        }
    }

    std::vector<Slot> slots_;    // a power of two of them, or none
    size_t count_ = 0;           // named items in the slots
    T* firstUnnamed_ = nullptr;  // the first item with the null name
};
